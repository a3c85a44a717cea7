// The view-volume helpers of the game camera: plane normalising and the plane sign code.
#include "Client/Visual/Cameras/GameCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

TEST(FrustumPlaneTest, SignCodesCountMinusZeroAsNotBelowZero)
{
    const struct {
        float a, b, c;
        int32_t code;
    } cases[] = {
        {0.0f, -1.0f, 2.0f, 5}, {-0.0f, -0.0f, -0.0f, 7}, {-1.0f, -1.0f, -1.0f, 0},
        {1.0f, 1.0f, 1.0f, 7},  {-1.0f, 2.0f, -3.0f, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, PlaneSignCode(c.a, c.b, c.c)) << c.a << " " << c.b << " " << c.c;
}

TEST(FrustumPlaneTest, NormalisingDividesTheWholePlaneByTheNormalsLength)
{
    float plane[4] = {0.0f, 3.0f, 4.0f, 10.0f};
    NormalizePlane(plane);
    EXPECT_FLOAT_EQ(0.0f, plane[0]);
    EXPECT_FLOAT_EQ(0.6f, plane[1]);
    EXPECT_FLOAT_EQ(0.8f, plane[2]);
    EXPECT_FLOAT_EQ(2.0f, plane[3]);

    // A plane without a normal stays as it is instead of turning into NaNs.
    float flat[4] = {0.0f, 0.0f, 0.0f, 5.0f};
    NormalizePlane(flat);
    EXPECT_EQ(0.0f, flat[0]);
    EXPECT_EQ(5.0f, flat[3]);
    EXPECT_FALSE(std::isnan(flat[1]));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
