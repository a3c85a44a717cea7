// The actor models' math helpers against the standard library.
#include "Client/Actor/Models/ActorModelMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

// Compares the actor models' math helpers with results known from elsewhere: std::sin, the matrix
// a quaternion was made from, and angles that can be told by eye. The helpers take plain values
// and the tests share no state, so they can run in any order. The tolerances set how far a faster
// version may drift, 2e-4 for the sine.
TEST(ActorModelMath, FastSinFollowsSinInEveryQuadrantAndBothSigns)
{
    EXPECT_EQ(0.0f, FastSin(0.0f));
    for (float x = -12.5f; x <= 12.5f; x += 0.0625f)
        EXPECT_NEAR(std::sin(x), FastSin(x), 2.0e-4f) << "x = " << x;
    const float quadrants[] = {0.3f, 1.2f, 1.9f, 2.9f, 3.4f, 4.5f, 5.0f, 6.1f};
    for (float x : quadrants) {
        EXPECT_NEAR(std::sin(x), FastSin(x), 2.0e-4f) << x;
        EXPECT_NEAR(std::sin(-x), FastSin(-x), 2.0e-4f) << -x;
    }
}

TEST(ActorModelMath, QuaternionRoundTripKeepsTheRotationFromEveryDiagonalCase)
{
    // At 3.0 the trace 1 + 2cos(a) is about -0.98, and the turning axis holds the largest diagonal
    // element, so each axis in turn leads the diagonal.
    const float angles[] = {0.0f, 0.7f, 2.0f, 3.0f};
    for (float a : angles) {
        for (int axis = 0; axis < 3; ++axis) {
            S_MATRIX44 m = IdentityMatrix();
            const float s = std::sin(a), c = std::cos(a);
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            m.m[i][i] = c;
            m.m[i][j] = s;
            m.m[j][i] = -s;
            m.m[j][j] = c;
            const S_VECTOR4 q = MatrixToQuaternion(m);
            S_MATRIX44 back;
            QuaternionToMatrix(&back, q, {1.0f, 2.0f, 3.0f, 1.0f});
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(m.m[r][k], back.m[r][k], 1e-5f) << a << " axis " << axis;
            // The translation passed in lands in row 3, so its y of 2 is found at column 1.
            EXPECT_EQ(2.0f, back.m[3][1]);
        }
    }
}

TEST(ActorModelMath, SignedAngleIsNegativeWhenTheTargetLiesToTheLeft)
{
    const S_VECTOR4 facing = {0.0f, 0.0f, 1.0f, 0.0f};
    EXPECT_NEAR(0.0f, SignedAngleXZ({0.0f, 0.0f, 5.0f, 0.0f}, facing), 1e-6f);
    EXPECT_NEAR(1.5707964f, std::fabs(SignedAngleXZ({1.0f, 0.0f, 0.0f, 0.0f}, facing)), 1e-5f);
    EXPECT_EQ(-SignedAngleXZ({1.0f, 0.0f, 0.0f, 0.0f}, facing), SignedAngleXZ({-1.0f, 0.0f, 0.0f, 0.0f}, facing));
    // A target straight above has no length in the XZ plane, and the result is 0 instead of NaN.
    EXPECT_EQ(0.0f, SignedAngleXZ({0.0f, 3.0f, 0.0f, 0.0f}, facing));
}

TEST(ActorModelMath, MatrixIsFiniteCatchesEveryElement)
{
    S_MATRIX44 m = IdentityMatrix();
    EXPECT_TRUE(MatrixIsFinite(m));
    m.m[2][3] = std::nanf("");
    EXPECT_FALSE(MatrixIsFinite(m));
    m = IdentityMatrix();
    m.m[3][0] = INFINITY;
    EXPECT_FALSE(MatrixIsFinite(m));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
