// The geometry helpers of actors and models against the values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "Client/Actor/Models/ModelGeometry.h"

namespace CALYXO_TEST_FILE {

namespace {

// Pins the sign and layout conventions of the yaw, rotation and look-at helpers. Yaw 0 faces +z
// and positive yaw turns toward -x, so a direction is (-sin yaw, 0, cos yaw). Matrices are
// compared row by row, with row 2 as the facing axis.
constexpr float kPi = 3.14159265f;

void ExpectRows(const S_MATRIX44& m, const float (&rows)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(rows[r][c], m.m[r][c], 1e-3f) << r << "," << c;
}

TEST(ModelGeometryTest, YawAndDirectionTurnIntoEachOther)
{
    EXPECT_NEAR(-kPi / 2.0f, YawFromDirection({1.0f, 0.0f, 0.0f, 0.0f}), 1e-5f);
    EXPECT_NEAR(0.0f, YawFromDirection({0.0f, 0.0f, 1.0f, 0.0f}), 1e-5f);
    // Straight back is pi, not -3 pi / 2.
    EXPECT_NEAR(kPi / 2.0f, YawFromDirection({-1.0f, 0.0f, 0.0f, 0.0f}), 1e-5f);
    S_VECTOR4 d;
    DirectionFromYaw(0.0f, d);
    EXPECT_NEAR(0.0f, d.x, 1e-6f);
    EXPECT_NEAR(1.0f, d.z, 1e-6f);
    EXPECT_EQ(0.0f, d.w);
    // These yaws lie between -pi and pi, so each must come back unchanged, without wrapping.
    for (float yaw : {-2.5f, -1.0f, 0.3f, 2.0f}) {
        DirectionFromYaw(yaw, d);
        EXPECT_NEAR(yaw, YawFromDirection(d), 1e-4f) << yaw;
    }
}

TEST(ModelGeometryTest, TheDirectionOfAYawIsTheThirdRowOfTheOppositeRotation)
{
    S_MATRIX44 m;
    // Row 2 of a Y rotation by a is (sin a, 0, cos a); a = -0.7 gives about (-0.644, 0, 0.765),
    // hence the negated angle.
    MatrixRotationY(m, -0.7f);
    S_VECTOR4 d;
    DirectionFromYaw(0.7f, d);
    EXPECT_NEAR(m.m[2][0], d.x, 1e-6f);
    EXPECT_NEAR(m.m[2][2], d.z, 1e-6f);
}

TEST(ModelGeometryTest, AxisRotationsPlaceSineAndCosine)
{
    S_MATRIX44 x, y, z;
    const float a = kPi / 2.0f;
    MatrixRotationX(x, a);
    MatrixRotationY(y, a);
    MatrixRotationZ(z, a);
    ExpectRows(x, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}});
    ExpectRows(y, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}});
    ExpectRows(z, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

TEST(ModelGeometryTest, LookAtMatrixKeepsTheLengthOfTheDirection)
{
    S_MATRIX44 m;
    LookAtMatrix(m, {100.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    // Row 2 is first minus second point, (100, 0, 0). Row 0 is up cross row 2, also length 100;
    // row 1 is their cross product, hence 100 * 100 = 10000.
    ExpectRows(m, {{0, 0, -100, 0}, {0, 10000, 0, 0}, {100, 0, 0, 0}, {0, 0, 0, 1}});
}

TEST(ModelGeometryTest, LookAtMatrixOfOnePointIsTheIdentity)
{
    S_MATRIX44 m;
    // Points 0.001 apart count as one; otherwise the diagonal would be nearly zero.
    LookAtMatrix(m, {5.0f, 6.0f, 7.0f, 1.0f}, {5.001f, 6.0f, 7.0f, 1.0f});
    ExpectRows(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

} // namespace

}  // namespace CALYXO_TEST_FILE
