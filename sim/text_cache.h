// A cache of answers keyed by a caller's text, for the texts gauges hand the
// host table every frame from the same places (named variables' names,
// GaugeSound's stop identifiers): for the text last seen at an address, the
// answer the plain computation gave for it. A kept answer is given again
// only while the text at that address is still the kept one, compared up to
// its terminator by strcmp (which reads nothing past the end of a text grown
// shorter since).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/address_slot.h"

namespace tovrix::host {

// 2^bits slots, two an address (address_slot and its neighbour): the first
// is tried inline, the second out of line, so two texts falling on one slot
// do not take it from each other every frame. A text longer than `longest`
// is not kept.
template <typename Answer, unsigned bits>
class TextCache {
public:
    static constexpr size_t longest = 15;

    // The answer kept for the text at `at` (a text up to its terminator), or
    // null.
    const Answer* find(const char* at) const
    {
        if (const Slot& first = m_slots[address_slot(at, bits)]; holds(first, at)) [[likely]]
            return &first.answer;
        return find_second(at);
    }

    // Keeps `answer` for the text at `at`, `text` being that text (without
    // its terminator): in the address's first slot, else in its second when
    // the first is another address's.
    void keep(const char* at, std::string_view text, const Answer& answer)
    {
        if (text.size() > longest) return;
        Slot& first = m_slots[address_slot(at, bits)];
        Slot& second = m_slots[address_slot(at, bits) ^ 1];
        Slot& slot = !first.at || first.at == at ? first : second;
        std::memcpy(slot.text, text.data(), text.size());
        slot.text[text.size()] = '\0';
        slot.at = at;
        slot.answer = answer;
    }

private:
    struct Slot {
        const char* at = nullptr;  // null: a free slot
        char text[longest + 1] = {};
        Answer answer{};
    };
    static bool holds(const Slot& slot, const char* at) { return slot.at == at && std::strcmp(slot.text, at) == 0; }
    [[gnu::noinline]] const Answer* find_second(const char* at) const
    {
        const Slot& second = m_slots[address_slot(at, bits) ^ 1];
        return holds(second, at) ? &second.answer : nullptr;
    }

    std::array<Slot, size_t{1} << bits> m_slots{};
};

}  // namespace tovrix::host
