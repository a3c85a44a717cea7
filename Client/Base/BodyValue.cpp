/*
 * Converts between a height percentage and a body value by a linear formula whose two factors
 * depend on body type and sex code.
 */
#include "Client/Base/BodyValue.h"

#include <algorithm>
#include <cmath>

namespace {

struct S_BODY_FACTORS {
    int32_t k;
    int32_t c;
};

bool FindBodyFactors(int32_t bodyType, int32_t sexCode, S_BODY_FACTORS& out)
{
    // Rows are body types 1 to 4 and columns sex codes 1 and 2. No k is zero, which the division
    // in ComputeBodyPercent relies on.
    static const S_BODY_FACTORS s_aFactors[4][2] = {
        {{17, 84}, {12, 89}},
        {{16, 90}, {12, 92}},
        {{16, 95}, {12, 95}},
        {{16, 90}, {6, 80}},
    };
    if (bodyType < 1 || bodyType > 4 || sexCode < 1 || sexCode > 2)
        return false;
    out = s_aFactors[bodyType - 1][sexCode - 1];
    return true;
}

} // namespace

uint16_t ComputeBodyValue(int32_t bodyType, int32_t sexCode, int32_t percent)
{
    S_BODY_FACTORS f;
    if (!FindBodyFactors(bodyType, sexCode, f))
        return 0;
    // Type 1, sex 1 and 50 percent give 0.5 x 17 + 84 = 92.5, stored as 92.
    const double value = static_cast<double>(percent) / 100.0 * f.k + f.c;
    // A record's percentage may be negative or huge; the scale keeps to what 16 bits hold
    // instead of wrapping to a scale near 65535 %.
    const int64_t whole = static_cast<int64_t>(std::trunc(value));
    return static_cast<uint16_t>(std::max<int64_t>(0, std::min<int64_t>(65535, whole)));
}

int32_t ComputeBodyPercent(int32_t bodyType, int32_t sexCode, int32_t bodyValue)
{
    S_BODY_FACTORS f;
    if (!FindBodyFactors(bodyType, sexCode, f))
        return 0;
    // Truncation makes the round trip inexact: 92 comes back as 47, not 50. The result is not
    // limited to 0 to 100, so a value below c gives a negative percentage.
    return static_cast<int32_t>(std::trunc(static_cast<double>(bodyValue - f.c) * 100.0 / f.k));
}

int32_t ComputeBodySliderValue(int32_t bodyType, int32_t sexCode, int32_t bodyValue)
{
    return ComputeBodyPercent(bodyType, sexCode, bodyValue);
}
