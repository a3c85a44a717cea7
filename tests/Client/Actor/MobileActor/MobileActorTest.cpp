/*
 * Drives actors by hand through turning, placing, stepping, forced moves, chasing, engaging and
 * riding, and checks where they end up. A test usually calls a Start method, which sets the mode,
 * destination and velocity, then feeds seconds to an Update method and reads the state back.
 * m_Position counts thousandths of a unit and m_vPosition holds the same point in whole units.
 * Headings count 180 steps to the full circle, so sums beyond the range wrap by 180. Moves that
 * arrive put the actor back into mode 4, standing. Tests that advance a position set up flat
 * terrain first, since the height is taken from the ground.
 */
#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ScheduleTestSupport.h"
#include "Support/GroundFixture.h"
#include "Support/WorldQueryFakes.h"

namespace CALYXO_TEST_FILE {

namespace {

TEST(MobileActorTest, ATurnFrom80To80BelowRunsThroughTheWrap)
{
    CCharacterKind3 actor(0x100);
    actor.m_nHeading = 80;
    // The plain difference is -80 - 80 = -160. Adding a full circle of 180 gives +20, which is
    // shorter and becomes the rate for a turn of one second.
    actor.StartTurn(-80, 1.0f);
    EXPECT_EQ(actor.m_nTurning, 1);
    EXPECT_FLOAT_EQ(actor.m_fTurnRate, 20.0f);   // the short way: +20, not -160
    EXPECT_EQ(actor.m_nMoveMotionCode, 1);       // a character starts its turning motion
    // Bit 0x4000 of the state word is set while the turn runs and must be gone once it ends.
    EXPECT_NE(actor.m_nStateWord & 0x4000u, 0u);

    actor.UpdateFacing(0.5f);
    EXPECT_EQ(actor.m_nHeading, -90);            // 90 is -90
    EXPECT_NEAR(actor.m_fHeadingFraction, 0.0f, 1e-4f);
    // Only 0.5 s of the turn is left, so the longer tick must land on the target. Without that
    // limit the heading would come to -90 + 12 = -78.
    actor.UpdateFacing(0.6f);
    EXPECT_EQ(actor.m_nHeading, -80);
    EXPECT_EQ(actor.m_nTurning, 0);
    EXPECT_EQ(actor.m_nMoveMotionCode, 0);       // the turning motion ends with the turn
    EXPECT_EQ(actor.m_nStateWord & 0x4000u, 0u);
}

TEST(MobileActorTest, TurnsTooSmallOrInstantDoNotStart)
{
    CRecordingMover actor(5);
    actor.m_nHeading = 10;
    actor.m_fHeadingFraction = 0.5f;
    actor.StartTurn(11, 1.0f);   // d = 0.5 truncates to 0
    EXPECT_EQ(actor.m_nTurning, 0);
    // A turn of no duration is not started, so no rate has to be worked out by dividing by zero.
    actor.StartTurn(40, 0.0f);
    EXPECT_EQ(actor.m_nTurning, 0);
    actor.StartTurn(40, 1.0f);
    EXPECT_EQ(actor.m_nTurning, 1);
    EXPECT_EQ(actor.m_nMoveMotionCode, 0);       // only characters play the turning motion
    // Id 0 means no face target. Clearing it jumps to the end of the running turn, so the heading
    // is 40 although no time has passed.
    actor.SetFaceTarget(0);                      // clearing the face target finishes the turn
    EXPECT_EQ(actor.m_nTurning, 0);
    EXPECT_EQ(actor.m_nHeading, 40);
}

TEST(MobileActorTest, AFaceTargetOverridesTheTurn)
{
    CFakeActorWorld world;
    CRecordingMover actor(5);
    CRecordingMover target(6);
    world.actors[6] = &target;
    // The actor stays at the origin, so the target lies straight along +x, a quarter circle away:
    // 45 of the 180 steps.
    target.m_vPosition.x = 3.0f;
    actor.StartTurn(40, 1.0f);
    actor.SetFaceTarget(6);
    actor.UpdateFacing(0.1f);
    EXPECT_EQ(actor.m_nHeading, -45);   // facing +x
    // While a face target is found, the turn's clock stands still. The turn is kept, not
    // cancelled.
    EXPECT_FLOAT_EQ(actor.m_fRemainingTurnTime, 1.0f);
    // A face target that is not in the world leaves the turn running.
    actor.SetFaceTarget(7);
    // The turn picks up where it was held: 1.0 - 0.1 = 0.9 s. Unlike id 0, an id that cannot be
    // found does not finish the turn.
    actor.UpdateFacing(0.1f);
    EXPECT_FLOAT_EQ(actor.m_fRemainingTurnTime, 0.9f);
}

TEST(MobileActorTest, TurnByWrapsIntoRange)
{
    CRecordingMover actor(5);
    actor.m_nHeading = 85;
    // 85 + 10.25 = 95.25, and less 180 that is -84.75. The whole part is cut toward zero, so the
    // heading is -84 and the fraction carries the same sign, -0.75.
    actor.TurnBy(10.25f);
    EXPECT_EQ(actor.m_nHeading, -84);
    EXPECT_NEAR(actor.m_fHeadingFraction, -0.75f, 1e-4f);
}

} // namespace

namespace {

TEST(MobileActorPlacementTest, ServerPositionsMoveOnlyUnlistedActors)
{
    CRecordingMover actor(5);
    // Lowered first, so that the return to 4 seconds is visible. It is lowered again below,
    // because the timer restarts for listed actors too.
    actor.m_fRefreshTimer = 1.0f;
    actor.SetServerPosition(S_MILLI_POINT{1500, -250, 3000}, 12);
    EXPECT_FLOAT_EQ(actor.m_fRefreshTimer, 4.0f);
    EXPECT_FLOAT_EQ(actor.m_vPosition.x, 1.5f);
    EXPECT_FLOAT_EQ(actor.m_vPosition.y, -0.25f);
    EXPECT_EQ(actor.m_nHeading, 12);

    actor.m_nFlags |= ACTOR_FLAG_LISTED;
    actor.m_fRefreshTimer = 1.0f;
    actor.SetServerPosition(S_MILLI_POINT{9000, 0, 0}, 40);
    EXPECT_FLOAT_EQ(actor.m_fRefreshTimer, 4.0f);
    // A listed actor keeps the position and heading of the first call. For it, the server's point
    // only restarts the timer.
    EXPECT_EQ(actor.m_Position.x, 1500);
    EXPECT_EQ(actor.m_nHeading, 12);
}

TEST(MobileActorPlacementTest, PlacingAndStoppingLeaveTheActorIdle)
{
    CCharacterKind3 actor(0x100);
    actor.m_nMovementMode = 8;
    actor.m_nGroundLayer = 2;
    actor.StartMoveMotion(2, 69);
    EXPECT_EQ(actor.m_nMoveMotionCode, 2);
    // Placing undoes all three things set up above: the mode goes back to standing, the ground
    // layer to 8, and the running move motion ends.
    actor.PlaceAtQuiet(S_MILLI_POINT{1, 2, 3}, -30);
    EXPECT_EQ(actor.m_nMovementMode, 4);
    EXPECT_EQ(actor.m_nGroundLayer, 8);
    EXPECT_EQ(actor.m_StartPosition.z, 3);
    EXPECT_EQ(actor.m_nMoveMotionCode, 0);

    actor.m_nMovementMode = 10;
    // Stopping takes the current position as the new start point, so a later move begins where the
    // actor really stands.
    actor.m_Position = S_MILLI_POINT{7, 8, 9};
    actor.StopMoving();
    EXPECT_EQ(actor.m_nMovementMode, 4);
    EXPECT_EQ(actor.m_StartPosition.x, 7);

    // A dead character cannot start a move motion.
    actor.m_nStateWord = 0x100;
    // The refusal shows in the return value of 0 as well as in the motion code, which stays as it
    // was.
    EXPECT_EQ(actor.StartMoveMotion(2, 69), 0);
    EXPECT_EQ(actor.m_nMoveMotionCode, 0);
}

} // namespace

namespace {

TEST(MobileActorStepTest, OnePointThreeSecondsOfStepsCrossTwoBoundaries)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(3.0f);
    CRecordingMover actor(5);
    // A step lasts half a second. The first leg covers the 1000 to the given point, so its
    // velocity is 2000 per second. Later steps are 2 units long and run at 4000.
    actor.StartStepAhead(S_MILLI_POINT{0, 0, 1000}, 0, 0, 2);
    EXPECT_EQ(actor.m_nMovementMode, 8);
    EXPECT_EQ(actor.m_Velocity.z, 2000);
    // 1.3 s splits into 0.5 + 0.5 + 0.3. The first two parts end on 1000 and 3000, and the rest
    // goes on from there: 3000 + 0.3 x 4000 = 4200, with 0.2 s of that step left. Time beyond a
    // boundary must be carried over, or long ticks would slow the actor down.
    actor.UpdateStepMove(1.3f);
    // Boundary one lands on (0, 1000), boundary two on (0, 3000); 0.3 s of the third step remain.
    EXPECT_EQ(actor.m_Destination.z, 5000);
    EXPECT_EQ(actor.m_Velocity.z, 4000);
    EXPECT_NEAR(actor.m_Position.z, 4200, 2);
    EXPECT_NEAR(actor.m_fRemainingMoveTime, 0.2f, 1e-5f);
    // The height comes from the terrain, not from the y of 0 in the requested point.
    EXPECT_EQ(actor.m_Position.y, 3000);
    EXPECT_FLOAT_EQ(actor.m_vPosition.y, 3.0f);
    EXPECT_EQ(actor.m_nMovementMode, 8);
}

TEST(MobileActorStepTest, MoveToArrivesAndStands)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    CRecordingMover actor(5);
    actor.StartMoveTo(S_MILLI_POINT{3000, 0, 0}, -45);
    // The move takes half a second, so this is the midpoint. Half of -45 is -22.5, and the whole
    // heading is cut toward zero to -22.
    actor.UpdateMovement(0.25f);
    EXPECT_NEAR(actor.m_Position.x, 1500, 2);
    EXPECT_EQ(actor.m_nHeading, -22);   // half of the turn toward -45
    // Longer than the 0.25 s left: position and heading land exactly on their targets and the
    // velocity is cleared, with no overshoot.
    actor.UpdateMovement(0.3f);
    EXPECT_EQ(actor.m_nHeading, -45);
    EXPECT_EQ(actor.m_nMovementMode, 4);
    EXPECT_EQ(actor.m_Position.x, 3000);
    EXPECT_EQ(actor.m_Velocity.x, 0);
    EXPECT_FLOAT_EQ(actor.m_fRemainingMoveTime, 0.0f);
}

TEST(MobileActorStepTest, CurvedStepsTurnTheStepDirectionEachBoundary)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    CRecordingMover actor(5);
    // The first direction is the centre less half the turn: 10 - 5 = 5.
    actor.StartStepCurve(S_MILLI_POINT{0, 0, 1000}, 0, 10, 10, 2);
    EXPECT_EQ(actor.m_nMovementMode, 9);
    EXPECT_EQ(actor.m_nStepDirection, 5);
    // Half a second is one step, so one boundary is crossed and the turn is added once: 5 + 10 =
    // 15.
    actor.UpdateStepMove(0.5f);
    EXPECT_EQ(actor.m_nStepDirection, 15);
    // Near the wrap the direction stays within -89 to 90.
    actor.m_nStepDirection = 85;
    actor.UpdateStepMove(0.5f);
    // 85 + 10 = 95, which wraps to 95 - 180 = -85.
    EXPECT_EQ(actor.m_nStepDirection, -85);
}

TEST(MobileActorStepTest, ASlideOfNoTimeLandsOnTheNextUpdate)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    CRecordingMover actor(5);
    actor.StartSlide(S_MILLI_POINT{4000, 0, 0}, 0, 0.0f);
    // With no duration there is no speed to compute, so it stays 0 and the landing is left to the
    // next update, however short.
    EXPECT_EQ(actor.m_Velocity.x, 0);
    actor.UpdateStepMove(0.016f);
    EXPECT_EQ(actor.m_nMovementMode, 4);
    EXPECT_EQ(actor.m_Position.x, 4000);

    // This slide starts from the 4000 reached above: -4000 over 2 s is -2000 per second.
    actor.StartSlide(S_MILLI_POINT{0, 0, 0}, 0, 2.0f);
    EXPECT_EQ(actor.m_nMovementMode, 7);
    EXPECT_EQ(actor.m_Velocity.x, -2000);
}

} // namespace

namespace {

TEST(MobileActorForcedMoveTest, AKnockBackMovesOnlyInsideItsLastDurationSeconds)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    CRecordingMover actor(5);
    actor.SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    // The arguments are a delay of 0.2 s and a duration of 0.3 s. The velocity is set at once,
    // 3000 / 0.3 = 10000 per second, but must not move the actor until the delay is over.
    actor.StartKnockBack(S_MILLI_POINT{0, 0, 3000}, 0.2f, 0.3f, 1);
    EXPECT_EQ(5, actor.m_nMovementMode);
    EXPECT_EQ(10000, actor.m_Velocity.z);
    const struct {
        float dt;
        int32_t z;
        int32_t mode;
    } steps[] = {
        {0.1f, 0, 5},      // still inside the delay
        {0.2f, 1000, 5},   // crosses into the window: only its first 0.1 s counts
        {0.1f, 2000, 5},
        {0.2f, 3000, 4},   // past the end: on the point, standing
    };
    for (const auto& s : steps) {
        // Of the 0.5 s in total, the ticks leave 0.4, 0.2, 0.1 and then nothing. Movement counts
        // only once less than 0.3 s remains, so the second tick adds 0.1 x 10000 = 1000.
        actor.UpdateMovement(s.dt);
        EXPECT_NEAR(s.z, actor.m_Position.z, 2);
        EXPECT_EQ(s.mode, actor.m_nMovementMode);
    }
}

TEST(MobileActorForcedMoveTest, DashesAndShortSlidesEndOnTheirPointAndStand)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    CRecordingMover dash(5);
    dash.SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    dash.StartDash(S_MILLI_POINT{1500, 0, 0}, 0.0f);
    dash.UpdateMovement(0.5f);
    // 1000 in half a second means a dash runs at 2 units per second. The second tick would reach
    // 2000, so landing on 1500 shows that it ends on its point.
    EXPECT_NEAR(1000, dash.m_Position.x, 2);
    dash.UpdateMovement(0.5f);
    EXPECT_EQ(1500, dash.m_Position.x);
    EXPECT_EQ(4, dash.m_nMovementMode);

    CRecordingMover slide(6);
    slide.SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    // Half the way in 0.25 s shows that the short slide takes half a second.
    slide.StartShortSlide(S_MILLI_POINT{0, 0, 1000}, 10);
    slide.UpdateMovement(0.25f);
    EXPECT_NEAR(500, slide.m_Position.z, 2);
    slide.UpdateMovement(0.25f);
    EXPECT_EQ(1000, slide.m_Position.z);
    EXPECT_EQ(4, slide.m_nMovementMode);
}

} // namespace

namespace {

TEST(MobileActorChaseTest, AChaseWaitsThenStepsAtItsSpeedBlendingOnePercentOfTheSecondaryPoint)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    struct S_CASE {
        int32_t secondary;   // 0: no secondary point, else its x
        int32_t x;
    } cases[] = {{0, 50000}, {-100000, 49000}};
    for (const S_CASE& k : cases) {
        CRecordingMover actor(7);
        actor.SetPositions({0, 0, 0}, {0, 0, 0}, 0);
        actor.m_nMoveSpeed = 100;
        actor.StartChase(S_MILLI_POINT{100000, 0, 0});
        if (k.secondary != 0) {
            actor.m_nSecondaryFlag = 1;
            actor.m_SecondaryPoint = {k.secondary, 0, 0};
        }
        actor.UpdateMovement(0.25f);
        EXPECT_EQ(0, actor.m_Position.x);   // the start wait of others is half a second
        // The tick in which the wait ends steps by its full length, not just by the 0.25 s left
        // after the wait. A knock-back, by contrast, counts only the part inside its window.
        actor.UpdateMovement(0.5f);        // 0.25 s of wait left, then a step of 0.5 s x 100 units
        EXPECT_NEAR(k.x, actor.m_Position.x, 2);
        EXPECT_EQ(14, actor.m_nMovementMode);
    }
}

} // namespace

namespace {

TEST(MobileActorEngageTest, AnEngageApproachesItsTargetAfterTheWaitAndHoldsWhenTheTargetIsLost)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(0.0f);
    CFakeActorWorld world;
    CRecordingMover target(0x01000040);
    target.m_Tracker.SetLoaded();
    target.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
    world.actors[target.GetId()] = &target;
    // The second id has no actor in the world. The engage then neither moves nor gives up: its
    // mode stays 11.
    struct S_CASE {
        const char* what;
        int32_t targetId;
        int32_t x;   // after the wait and one second at 40 units per second
    } cases[] = {{"present target", 0x01000040, 40000}, {"lost target", 0x01000041, 0}};
    for (const S_CASE& k : cases) {
        SCOPED_TRACE(k.what);
        CRecordingMover actor(8);
        actor.SetPositions({0, 0, 0}, {0, 0, 0}, 0);
        actor.m_nMoveSpeed = 40;
        actor.StartEngageActor(k.targetId, 30, 10, 0);
        EXPECT_EQ(11, actor.m_nMovementMode);
        actor.UpdateMovement(1.5f);   // the wait
        EXPECT_EQ(0, actor.m_Position.x);
        // 40 units per second for one second gives 40000. The target is still 60 units away,
        // outside the range of 30, so the step is not shortened.
        actor.UpdateMovement(1.0f);
        EXPECT_NEAR(k.x, actor.m_Position.x, 2);
        EXPECT_EQ(11, actor.m_nMovementMode);
    }
    // Near the target the step shortens to end five units inside the inner range (20 units).
    S_MILLI_POINT out;
    // A full step of 90000 would end 10 units from the target. It is cut to stop 20 - 5 = 15 units
    // away, at 85000, and the result 0 says that the actor still had to approach.
    EXPECT_EQ(0, ComputeApproachPoint(out, {0, 0, 0}, {100000, 0, 0}, 90000, 30, 20, 0));
    EXPECT_NEAR(85000, out.x, 2);
    // From 75000 the target is 25 units away, already within the range of 30, so the result is 1.
    EXPECT_EQ(1, ComputeApproachPoint(out, {75000, 0, 0}, {100000, 0, 0}, 90000, 30, 20, 0));
}

} // namespace

namespace {

TEST(MobileActorCarrierTest, ARiderSitsAtItsTurnedOffsetWithTheHeadingWrapped)
{
    CRecordingMover carrier(9);
    carrier.SetPositions({10000, 2000, 20000}, {10000, 2000, 20000}, 80);
    CRecordingMover rider(10);
    // Only x and z are turned by the carrier's heading. The height is simply added: 2000 + 1500 =
    // 3500.
    rider.m_CarrierOffset = {0, 1500, 3000};
    rider.m_nCarrierHeadingOffset = 20;
    rider.PlaceOnCarrier(carrier);
    // 3 units ahead in the carrier's frame, turned by heading 80 (table entry 170: -342, -940).
    EXPECT_EQ(10000 - 3 * 342, rider.m_Position.x);
    EXPECT_EQ(20000 - 3 * 940, rider.m_Position.z);
    EXPECT_EQ(3500, rider.m_Position.y);
    EXPECT_EQ(-80, rider.m_nHeading);   // 80 + 20 wraps to -80
}

} // namespace

}  // namespace CALYXO_TEST_FILE
