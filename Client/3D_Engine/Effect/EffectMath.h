#pragma once
// Small numeric helpers of the effect code.
#include <cstdint>

namespace qel2 {

// Truncation toward zero; NaN and values outside the 32-bit range give 0x80000000, as the
// processor's own conversion does, instead of undefined behaviour.
inline int32_t TruncateToInt(float v)
{
    if (!(v > -2147483904.0f && v < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The same for a 64-bit result: out of range gives the lowest 64-bit integer.
inline int64_t TruncateToInt64(float v)
{
    if (!(v > -9.2233720e18f && v < 9.2233720e18f))
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

} // namespace qel2
