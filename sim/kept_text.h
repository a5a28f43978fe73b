// A short text told again at the address it was seen at, without measuring
// it: the host keeps the texts gauges hand it every frame (named variables'
// names, sound identifiers) and only needs to know whether the text there is
// still the one it kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tovrix::host {

// A text of up to 15 characters, kept with its terminator. The text at an
// address is the kept one when its bytes, the terminator included, are the
// kept ones: strcmp compares them, reading nothing past the end of a text
// grown shorter since.
struct KeptText {
    static constexpr size_t longest = 15;
    uint32_t bytes = 0;  // with the terminator; 0 when nothing is kept
    char text[longest + 1] = {};

    // Whether the text at `at` (a text up to its terminator) is the kept one.
    bool holds(const char* at) const { return bytes != 0 && std::strcmp(at, text) == 0; }

    // Keeps `text` (it must hold no terminator); false, keeping nothing, for
    // one longer than `longest`.
    bool keep(std::string_view kept)
    {
        bytes = 0;
        if (kept.size() > longest) return false;
        std::memcpy(text, kept.data(), kept.size());
        text[kept.size()] = '\0';
        bytes = static_cast<uint32_t>(kept.size() + 1);
        return true;
    }
};

// The slot of `bits` bits an address falls on, the address scattered
// (Fibonacci hashing): the texts kept by address are a module's literals,
// any distance apart.
inline size_t address_slot(const void* at, unsigned bits)
{
    return static_cast<size_t>((uint64_t{reinterpret_cast<uintptr_t>(at)} * 0x9e3779b97f4a7c15u) >> (64 - bits));
}

}  // namespace tovrix::host
