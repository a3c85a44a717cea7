// The quaternion interpolation of the motion blending and the fade value.
#include <cmath>

#include <gtest/gtest.h>

#include "Client/Render/SceneHelpers.h"

namespace CALYXO_TEST_FILE {

namespace {

// Checks quaternion blending at its special cases and along a quarter-turn arc, then a linear
// fade. Each blend row carries its own tolerance, because equal inputs must come back exactly
// while the arc is only approximated.
TEST(QuatSlerp, EqualOppositeAndRightAngledQuaternionsBlendAsExpected)
{
    // h is both the sine and cosine of 45 degrees, so {0, 0, h, h} has unit length and lies midway
    // between the two right-angled inputs.
    const float h = std::sqrt(0.5f);
    const struct {
        const char* pszWhat;
        S_QUAT4 q0, q1;
        float t;
        S_QUAT4 expected;
        float tolerance;
    } cases[] = {
        {"equal: q0 itself", {0, 0, h, h}, {0, 0, h, h}, 0.7f, {0, 0, h, h}, 0.0f},
        {"opposite: linear towards -q1", {0, 0, 0, 1}, {0, 0, 0, -1}, 0.25f, {0, 0, 0, 1}, 1e-6f},
        {"opposite at t 1: -q1", {1, 0, 0, 0}, {-1, 0, 0, 0}, 1.0f, {1, 0, 0, 0}, 1e-6f},
        // The polynomial arc estimate keeps within half a percent of the true arc.
        {"right angle, halfway: on the arc", {0, 0, 0, 1}, {0, 0, 1, 0}, 0.5f, {0, 0, h, h}, 5e-3f},
        {"right angle, start", {0, 0, 0, 1}, {0, 0, 1, 0}, 0.0f, {0, 0, 0, 1}, 2e-4f},
        {"right angle, end", {0, 0, 0, 1}, {0, 0, 1, 0}, 1.0f, {0, 0, 1, 0}, 2e-4f},
    };
    for (const auto& c : cases) {
        // The nines lie far from any expected component, so one left unwritten fails.
        S_QUAT4 out = {9, 9, 9, 9};
        QuatSlerp(out, c.q0, c.q1, c.t);
        EXPECT_NEAR(c.expected.x, out.x, c.tolerance) << c.pszWhat;
        EXPECT_NEAR(c.expected.y, out.y, c.tolerance) << c.pszWhat;
        EXPECT_NEAR(c.expected.z, out.z, c.tolerance) << c.pszWhat;
        EXPECT_NEAR(c.expected.w, out.w, c.tolerance) << c.pszWhat;
    }
}

TEST(FadeValue, MovesLinearlyFromTheFirstValueToTheSecond)
{
    EXPECT_FLOAT_EQ(2.0f, FadeValue({0.0f, 2.0f, 6.0f}));
    // 2 + 0.5 * (6 - 2) = 4.
    EXPECT_FLOAT_EQ(4.0f, FadeValue({0.5f, 2.0f, 6.0f}));
    EXPECT_FLOAT_EQ(6.0f, FadeValue({1.0f, 2.0f, 6.0f}));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
