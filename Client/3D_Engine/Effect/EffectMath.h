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

} // namespace qel2
