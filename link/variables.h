// The live link's variable list: every simulation token the two gauge
// modules read, in increasing number, then every named variable they read.
// A datagram's entries point into it by index; both ends include this one
// list, generated from the gauges' own headers (link/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/packet.h"
#include "modules/flood_named.h"
#include "modules/flood_tokens.h"
#include "modules/main_named.h"
#include "modules/main_tokens.h"

#include "link/variable_list.inc"

inline constexpr size_t link_token_count = sizeof link_tokens / sizeof link_tokens[0];
inline constexpr size_t link_named_count = sizeof link_named / sizeof link_named[0];
inline constexpr size_t link_variable_count = link_token_count + link_named_count;

// The list's identifier (link/packet.h says how it is made).
constexpr uint32_t link_list_hash()
{
    uint32_t hash = link_hash_start;
    for (int32_t token : link_tokens) hash = link_hash_token(hash, token);
    for (const char* name : link_named) hash = link_hash_named(hash, name);
    return hash;
}
inline constexpr uint32_t link_list_id = link_list_hash();

static_assert(link_variable_count <= 65535, "an entry's index is 16 bits");

constexpr bool link_tokens_increase()
{
    for (size_t i = 1; i < link_token_count; ++i)
        if (link_tokens[i] <= link_tokens[i - 1]) return false;
    return true;
}
static_assert(link_tokens_increase(), "a token number is declared twice in the modules' headers");
