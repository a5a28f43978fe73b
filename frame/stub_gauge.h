// A placeholder gauge: its header, its background and a callback that does
// nothing. Used for gauges whose instruments are still to be built.
#pragma once

#include "frame/standard_routines.h"

#define STUB_GAUGE(var_, name_, bitmap_)                                                          \
    namespace {                                                                                   \
    ELEMENT_STATIC_IMAGE var_##_background = {                                                    \
        {ELEMENT_TYPE_STATIC_IMAGE, bitmap_, {0, 0}, 0x83, nullptr, 0, nullptr, nullptr}};        \
    ELEMENT_HEADER* var_##_elements[] = {&var_##_background.header, nullptr};                     \
    void var_##_callback(GAUGEHDR*, int32_t, uint32_t) {}                                         \
    }                                                                                             \
    GAUGEHDR var_ = GAUGE_HEADER(name_, var_##_elements, nullptr, var_##_callback);
