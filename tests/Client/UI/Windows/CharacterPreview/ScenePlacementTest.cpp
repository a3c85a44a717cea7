// Places in the select scene from its two points and the offsets of the four slot positions.
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

TEST(ScenePlacement, OffsetsAreTakenAlongAndAcrossTheGroundDirectionFromB)
{
    // A straight ahead of B along +x: depth runs along x, the lateral offset along -z.
    const float a[3] = {100.0f, 50.0f, 0.0f};
    const float b[3] = {0.0f, 7.0f, 0.0f};
    const S_SCENE_PLACE place = ComputeScenePlace(a, b, S_SCENE_OFFSET{10.0f, 20.0f, 0.0f});
    EXPECT_FLOAT_EQ(20.0f, place.x);
    EXPECT_FLOAT_EQ(7.0f, place.y);
    EXPECT_FLOAT_EQ(-10.0f, place.z);
    // u = -0 - 90 = -90: entry trunc(-45) + 90 = 45.
    EXPECT_EQ(45, place.nFacing);
}

TEST(ScenePlacement, TheFacingIsBroughtIntoTheTableRange)
{
    struct S_CASE {
        float ax, az;
        float yaw;
        int facing;
    };
    // Heading atan2(ux, uz) in whole degrees; u = -yaw - heading folded into -180..180.
    const S_CASE cases[] = {
        {0.0f, 1.0f, 0.0f, 90},     // heading 0
        {0.0f, -1.0f, 0.0f, 0},     // heading 180: u = -180, entry 0
        {0.0f, 1.0f, -170.0f, 175}, // u = 170
        {-1.0f, 0.0f, 120.0f, 75},  // heading -90: u = -30
        {0.0f, -1.0f, -90.0f, 45},  // u = 90 - 180 = -90
    };
    const float b[3] = {0.0f, 0.0f, 0.0f};
    for (const S_CASE& c : cases) {
        const float a[3] = {c.ax, 0.0f, c.az};
        EXPECT_EQ(c.facing, ComputeScenePlace(a, b, S_SCENE_OFFSET{0.0f, 0.0f, c.yaw}).nFacing)
            << c.ax << "," << c.az << " yaw " << c.yaw;
    }
}

TEST(ScenePlacement, TheSelectedPlaceStandsFiftyUnitsBehindBTowardTheRow)
{
    // Position 3 is (0, -50, 0): 50 units from B away from A, on the line A-B.
    const S_SCENE_PLACE front = GetSelectPlace(3);
    const float dx = 30445.0f - 30029.0f;
    const float dz = 20112.0f - 19895.0f;
    const float length = std::sqrt(dx * dx + dz * dz);
    EXPECT_NEAR(30029.0f - 50.0f * dx / length, front.x, 0.01f);
    EXPECT_NEAR(19895.0f - 50.0f * dz / length, front.z, 0.01f);
    EXPECT_FLOAT_EQ(285.0f, front.y);
    // The row's places lie 750 units behind B, side by side 100 units apart.
    const S_SCENE_PLACE p0 = GetSelectPlace(0);
    const S_SCENE_PLACE p1 = GetSelectPlace(1);
    EXPECT_NEAR(100.0f, std::hypot(p1.x - p0.x, p1.z - p0.z), 0.01f);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
