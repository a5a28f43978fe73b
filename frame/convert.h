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
    if (!(value > 0.0)) return 0;  // NaN and everything up to 0
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}
