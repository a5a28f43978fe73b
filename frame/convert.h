// Defined conversions of host values to whole numbers.
//
// The host may deliver any 64-bit value, NaN and infinities included. These
// truncate toward zero like a plain cast for every value in range; NaN gives 0
// and values beyond the range clamp to its ends.
#pragma once

#include <cstdint>

inline int32_t truncate_to_int32(double value)
{
    // Strictly between -2^31 - 1 and 2^31 the cast is defined (NaN is not);
    // two tests for the values the gauges meet.
    if (value > -2147483649.0 && value < 2147483648.0) [[likely]]
        return static_cast<int32_t>(value);
    if (!(value == value)) return 0;
    return value > 0 ? INT32_MAX : INT32_MIN;
}

inline uint32_t truncate_to_uint32(double value)
{
    // Likewise strictly between -1 and 2^32.
    if (value > -1.0 && value < 4294967296.0) [[likely]]
        return static_cast<uint32_t>(value);
    return value > 0.0 ? UINT32_MAX : 0;  // NaN and everything up to -1: 0
}
