// Defined conversions of host values to whole numbers.
//
// The host may deliver any 64-bit value, NaN and infinities included. These
// truncate toward zero like a plain cast for every value in range; NaN gives 0
// and values beyond the range clamp to its ends.
#pragma once

#include <cstdint>

inline int32_t truncate_to_int32(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline uint32_t truncate_to_uint32(double value)
{
    if (!(value > 0.0)) return 0;  // NaN and everything up to 0
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}
