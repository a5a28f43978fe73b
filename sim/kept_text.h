// A short text told again at the address it was seen at, without measuring
// it: the host keeps the texts gauges hand it every frame (named variables'
// names, sound identifiers) and only needs to know whether the text there is
// still the one it kept.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tovrix::host {

// A text of up to 15 characters, kept with its terminator as two 8-byte
// words: its first eight bytes and its last eight (the same ones for a text
// of up to seven characters, `mask` keeping only the text's bytes and the
// terminator; all ones otherwise). Between them they cover the whole text,
// so the text at an address is the kept one when the two words read there
// are the kept ones. They are read only where their span (`reach` bytes)
// lies on the page of the address: the bytes read beyond a text grown
// shorter since are on a page it is readable on (the word-at-a-time reading
// C libraries do in strlen and strcmp, which is why it is not instrumented
// for the address sanitizer).
struct KeptText {
    // 8, or the text's length with its terminator; beyond any page when
    // nothing is kept (nothing yet, or a longer text).
    static constexpr uint32_t not_kept = 8192;
    static constexpr size_t longest = 15;
    uint32_t reach = not_kept;
    uint64_t first = 0, last = 0, mask = 0;

    // Whether the text at `at` (a text up to its terminator) is the kept one.
    [[gnu::no_sanitize_address]] bool holds(const char* at) const
    {
        constexpr uintptr_t page = 4096;
        if ((reinterpret_cast<uintptr_t>(at) % page) + reach > page) return false;
        uint64_t head, tail;
        std::memcpy(&head, at, sizeof head);
        std::memcpy(&tail, at + reach - 8, sizeof tail);
        return (head & mask) == first && (tail & mask) == last;
    }

    // Keeps `text` (it must hold no terminator); false, keeping nothing, for
    // one longer than `longest`.
    bool keep(std::string_view text)
    {
        const size_t bytes = text.size() + 1;  // with the terminator
        reach = not_kept;
        if (text.size() > longest) return false;
        unsigned char value[16] = {}, marked[16] = {};
        std::memcpy(value, text.data(), text.size());
        std::memset(marked, 0xff, bytes < 8 ? bytes : 8);
        reach = static_cast<uint32_t>(bytes < 8 ? 8 : bytes);
        std::memcpy(&first, value, sizeof first);
        std::memcpy(&last, value + reach - 8, sizeof last);
        std::memcpy(&mask, marked, sizeof mask);
        return true;
    }
};

}  // namespace tovrix::host
