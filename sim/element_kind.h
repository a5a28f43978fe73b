// The element kinds as one visit: the host reads and updates elements by
// their own record type, in one switch over the kind number.
#pragma once

#include <type_traits>

#include "frame/gauge.h"
#include "sim/overloaded.h"

namespace tovrix::host {

// Calls `visit` with the element as its own record (ELEMENT_STATIC_IMAGE,
// ELEMENT_NEEDLE, ELEMENT_STRING, ELEMENT_ICON or ELEMENT_MOVING_IMAGE, const
// if the header is). An element of another kind (a slider, a sprite, a
// number no kind has) is not visited: the result is false.
template <typename Header, typename Visitor>
requires std::is_same_v<std::remove_const_t<Header>, ELEMENT_HEADER>
bool visit_element(Header* element, Visitor&& visit)
{
    auto as = [element]<typename Record>(Record*) {
        using Same = std::conditional_t<std::is_const_v<Header>, const Record, Record>;
        return reinterpret_cast<Same*>(element);
    };
    switch (element->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: visit(*as(static_cast<ELEMENT_STATIC_IMAGE*>(nullptr))); return true;
        case ELEMENT_TYPE_NEEDLE: visit(*as(static_cast<ELEMENT_NEEDLE*>(nullptr))); return true;
        case ELEMENT_TYPE_STRING: visit(*as(static_cast<ELEMENT_STRING*>(nullptr))); return true;
        case ELEMENT_TYPE_ICON: visit(*as(static_cast<ELEMENT_ICON*>(nullptr))); return true;
        case ELEMENT_TYPE_MOVING_IMAGE: visit(*as(static_cast<ELEMENT_MOVING_IMAGE*>(nullptr))); return true;
        default: return false;
    }
}

}  // namespace tovrix::host
