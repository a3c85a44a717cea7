#include <gtest/gtest.h>

#include "Client/Actor/MobileActor/Heading.h"

namespace CALYXO_TEST_FILE {

namespace {

TEST(HeadingTest, DeltasGiveTheirFacing)
{
    struct Case {
        float dx, dz;
        float facing;
        int32_t heading;
    };
    const Case cases[] = {
        {1.0f, 0.0f, -45.0f, -45}, {0.0f, 1.0f, 0.0f, 0},   {-1.0f, 0.0f, 45.0f, 45},
        {0.0f, -1.0f, 90.0f, -90}, {1.0f, 1.0f, -22.5f, -23},   // the integer form truncates first
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DirectionFromDeltaF(c.dx, c.dz), c.facing, 1e-4f) << c.dx << "," << c.dz;
        EXPECT_EQ(HeadingFromDelta(c.dx, c.dz), c.heading) << c.dx << "," << c.dz;
    }
}

TEST(HeadingTest, LocomotionCodesFollowTheAngleBetweenFacingAndMove)
{
    struct Case {
        int32_t facing, move, code;
    };
    const Case cases[] = {
        {11, 0, 1}, {12, 0, 5}, {-12, 0, 9}, {33, 0, 5}, {34, 0, 4}, {-56, 0, 8}, {57, 0, 6},
        {-78, 0, 10}, {79, 0, 2}, {90, 0, 2}, {80, -80, 9},   // 160 wraps to -20
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocomotionCodeFromHeadings(c.facing, c.move), c.code) << c.facing << " " << c.move;
}

TEST(HeadingTest, OffsetsTurnWithTheCentresHeading)
{
    int32_t x = 0;
    int32_t z = 0;
    const S_MILLI_POINT centre{100, 0, 200};
    // Facing +z, an offset ahead stays ahead.
    RotateOffset(x, z, S_MILLI_POINT{0, 0, 2000}, centre, 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(z, 200 + 2000);
    // Facing +x, the same offset lies along +x.
    RotateOffset(x, z, S_MILLI_POINT{0, 0, 2000}, centre, -45);
    EXPECT_EQ(x, 100 + 2000);
    EXPECT_EQ(z, 200);
}

TEST(HeadingTest, HeadingsWrapIntoTheirRange)
{
    EXPECT_FLOAT_EQ(WrapHeading(95.5f), -84.5f);
    EXPECT_FLOAT_EQ(WrapHeading(-91.0f), 89.0f);
    EXPECT_FLOAT_EQ(WrapHeading(-90.0f), -90.0f);
    EXPECT_FLOAT_EQ(WrapHeading(450.0f), 90.0f - 180.0f);
}

TEST(HeadingTest, LimitedMovesStepOrArrive)
{
    S_MILLI_POINT out;
    EXPECT_EQ(MoveTowardLimited(S_MILLI_POINT{3000, 5, 0}, S_MILLI_POINT{}, out, 5000), 1);
    EXPECT_EQ(out.x, 3000);
    EXPECT_EQ(out.y, 5);
    EXPECT_EQ(MoveTowardLimited(S_MILLI_POINT{30000, 5, 0}, S_MILLI_POINT{}, out, 5000), 0);
    EXPECT_EQ(out.x, 5000);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    // Distances far beyond 32 bits when squared are compared in 64 bits.
    EXPECT_EQ(MoveTowardLimited(S_MILLI_POINT{0, 0, 2000000000}, S_MILLI_POINT{0, 0, -2000000000}, out, 1000), 0);
    EXPECT_EQ(out.z, -1999999000);
}

TEST(HeadingTest, ApproachesStopInsideTheReachRange)
{
    S_MILLI_POINT out;
    const S_MILLI_POINT from{};
    // Within the hold range nothing moves unless the flag asks for it.
    EXPECT_EQ(ComputeApproachPoint(out, from, S_MILLI_POINT{0, 0, 8000}, 2000, 10, 3, 0), 1);
    EXPECT_EQ(ComputeApproachPoint(out, from, S_MILLI_POINT{0, 0, 8000}, 2000, 10, 3, 1), 0);
    EXPECT_EQ(out.z, 2000);
    // Within the reach range nothing moves.
    EXPECT_EQ(ComputeApproachPoint(out, from, S_MILLI_POINT{0, 0, 2000}, 2000, 0, 3, 1), 1);
    // Close to the reach range the last step ends 5 units inside it.
    EXPECT_EQ(ComputeApproachPoint(out, from, S_MILLI_POINT{0, 0, 12000}, 4000, 0, 10, 1), 0);
    EXPECT_EQ(out.z, 7000);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
