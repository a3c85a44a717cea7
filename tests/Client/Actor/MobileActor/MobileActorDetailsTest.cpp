// The movement block of the character details, carriers, the server's corrections and the two
// timers through which moving actors ask where they are.
#include "Client/Actor/CharacterTestSupport.h"

#include "Client/Actor/MobileActor/ActorMovements.h"
#include "Client/Actor/MobileActor/SplinePath.h"
#include "Client/Net/Messages/Category33.h"

namespace CALYXO_TEST_FILE {

namespace {

// The top bit is set, so the value is negative as int32_t, and the checks on recorded queries cast
// it back to uint32_t before comparing.
constexpr int32_t kNpcId = static_cast<int32_t>(0x81000100u);
constexpr int32_t kCarrierId = static_cast<int32_t>(0xA2000010u);   // class 324

class MobileActorDetailsTest : public CActorTaskFixture {
protected:
    // Fills the fields of every movement kind at once, so the kind passed in is the only thing
    // that decides which of them take effect. The base x, y, z and the second point x2, y2, z2 are
    // in thousandths of a unit, while dx, dy, dz are whole units: 100000 + 3 x 1000 gives 103000,
    // and 50000 - 2 x 1000 gives 48000.
    static S_RES_2_75 MovementBlock(uint8_t kind)
    {
        S_RES_2_75 reply = Reply(1u << 20);
        reply.x = 100000;
        reply.y = 2000;
        reply.z = 50000;
        reply.dx = 3;
        reply.dy = 0;
        reply.dz = -2;
        reply.value20 = 300;
        reply.direction = 20;
        reply.moveKind = kind;
        reply.moveValue = 40;   // step length
        reply.moveByte = 30;    // step direction
        reply.kind2Byte = 6;    // step turn
        reply.kind3Value = 0x1234;
        reply.kind3A = 10;
        reply.kind3B = 4;
        reply.x2 = 7000;
        reply.y2 = 0;
        reply.z2 = 9000;
        return reply;
    }
};

TEST_F(MobileActorDetailsTest, TheMovementBlockPlacesTheCharacterAndStartsItsMovement)
{
    struct Case {
        uint8_t kind;
        int32_t mode;
        // A value of -1 means the destination is not compared. Kinds 3 and 6 use it because they
        // set no destination this test could predict.
        int32_t destinationX, destinationZ;
    };
    const Case cases[] = {
        {0, 4, 103000, 48000},    // stands at base + offsets
        {1, 8, 103000, 48000},    // straight steps from there
        {2, 9, 103000, 48000},    // curved steps
        {3, 11, -1, -1},          // engages the target actor
        {4, 14, 7000, 9000},      // chases the point
        {5, 14, 7000, 9000},
        {6, 4, -1, -1},           // unknown kinds only place
    };
    for (const Case& c : cases) {
        // A new character in each pass keeps the mode, destination and step values of one kind
        // from passing the checks of the next.
        CCharacterKind3 npc(kNpcId);
        int32_t changed = 0;
        npc.ApplyCharacterDetails(MovementBlock(c.kind), changed);
        EXPECT_EQ(c.mode, npc.m_nMovementMode) << int(c.kind);
        // The server position keeps the bare base, without the offsets. The current position has
        // them added, and m_vPosition is that same point in whole units.
        EXPECT_EQ(100000, npc.m_ServerPosition.x) << int(c.kind);
        EXPECT_EQ(103000, npc.m_Position.x) << int(c.kind);
        EXPECT_EQ(48000, npc.m_Position.z) << int(c.kind);
        EXPECT_FLOAT_EQ(103.0f, npc.m_vPosition.x) << int(c.kind);
        EXPECT_EQ(300u, npc.m_nMoveSpeed) << int(c.kind);
        EXPECT_EQ(0, npc.m_nCarrierId) << int(c.kind);
        if (c.destinationX >= 0) {
            EXPECT_EQ(c.destinationX, npc.m_Destination.x) << int(c.kind);
            EXPECT_EQ(c.destinationZ, npc.m_Destination.z) << int(c.kind);
        }
        if (c.kind == 1 || c.kind == 2) {
            EXPECT_EQ(40, npc.m_nStepLength) << int(c.kind);
        }
        if (c.kind == 2) {
            EXPECT_EQ(6, npc.m_nStepTurn);
            EXPECT_EQ(27, npc.m_nStepDirection);   // 30 less half the turn
        }
        // Kind 3 reuses the block's remaining values as the actor to engage and the two distances
        // to it, which are kept in whole units.
        if (c.kind == 3) {
            EXPECT_EQ(0x1234, npc.m_nTargetActorId);
            EXPECT_EQ(10, npc.m_nApproachRange);
            EXPECT_EQ(4, npc.m_nInnerRange);
        }
    }
}

TEST_F(MobileActorDetailsTest, ARiderIsPlacedOnItsCarrierOnlyWhenTheCarrierIsLoaded)
{
    CActorKind13_15 carrier(13, kCarrierId);
    carrier.m_Position = {10000, 2000, 0};
    carrier.m_nHeading = 0;
    m_World.Add(carrier);

    // The unloaded pass has to come first: the carrier is shared by both passes and stays loaded
    // once it has been marked. It is in the world both times, so being found there is not enough
    // to place a rider.
    for (bool loaded : {false, true}) {
        if (loaded)
            carrier.m_Tracker.SetLoaded();
        CCharacterKind3 npc(kNpcId);
        // Kind 0 only places the character, so any difference between the two positions comes from
        // the carrier. Its own point, 103000 in x, doubles as the fallback.
        S_RES_2_75 reply = MovementBlock(0);
        reply.pathValue = kCarrierId;
        reply.px = 0;
        reply.py = 1;
        reply.pz = 3;
        reply.pathByte1 = 5;
        reply.pathByte2 = 7;
        int32_t changed = 0;
        npc.ApplyCharacterDetails(reply, changed);
        // The carrier's id, offset and value are stored even while it is not loaded. Only the
        // placement depends on that. The offset comes in whole units, so pz = 3 is kept as 3000.
        EXPECT_EQ(kCarrierId, npc.m_nCarrierId);
        EXPECT_EQ(3000, npc.m_CarrierOffset.z);
        EXPECT_EQ(7, npc.m_nCarrierValue);
        EXPECT_EQ(4, npc.m_nMovementMode);
        if (loaded) {
            // Heading 0 turns the offset's z onto z: (10, 2 + 1, 3).
            EXPECT_EQ(10000, npc.m_Position.x);
            EXPECT_EQ(3000, npc.m_Position.y);
            EXPECT_EQ(3000, npc.m_Position.z);
            // The rider's heading is the carrier's plus pathByte1: 0 + 5.
            EXPECT_EQ(5, npc.m_nHeading);
        } else {
            // With the carrier not loaded the rider stands at its own point from the block, 100000
            // + 3 x 1000.
            EXPECT_EQ(103000, npc.m_Position.x);
        }
    }
}

TEST_F(MobileActorDetailsTest, AnObjectDetailPositionPlacesTheActorAtRest)
{
    CActorKind4 object(0x2001);
    // A chase mode and a face target are set beforehand, so that the reset to standing and to no
    // face target can be seen.
    object.m_nMovementMode = 14;
    object.m_nFaceTargetId = 5;
    S_RES_33_19 reply;
    // Zeroing the whole reply keeps the fields not set below out of play. The spline mark q10 is
    // one of them: left set, it would put the actor into mode 17 instead of 4.
    std::memset(static_cast<void*>(&reply), 0, sizeof(reply));
    reply.status = 1;
    reply.flags = 0x1 | 0x8;
    reply.x = 4000;
    reply.y = 500;
    reply.z = -3000;
    reply.r1 = 12;
    reply.r2 = 34;
    int32_t changed = 0;
    object.ApplyObjectDetails(reply, changed);
    // Current, server and start position all take the same point. Each is checked on a different
    // axis, which also catches swapped coordinates.
    EXPECT_EQ(4000, object.m_Position.x);
    EXPECT_EQ(-3000, object.m_ServerPosition.z);
    EXPECT_EQ(500, object.m_StartPosition.y);
    EXPECT_EQ(4, object.m_nMovementMode);
    EXPECT_EQ(0, object.m_nFaceTargetId);
    EXPECT_EQ(12, object.m_nModelKey);
    EXPECT_EQ(34, object.m_nClassKey);
}

// The details' spline byte: an actor without a path waits in mode 17 and asks for its path
// (query 128), filing the question under its id; one that walks a path already, or details
// without the mark, ask nothing. The mark needs no position in the details.
TEST_F(MobileActorDetailsTest, TheSplineMarkAsksForThePathOfAnActorWithoutOne)
{
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t mark;
        bool walking;
        size_t queries;
        int32_t mode;
    };
    const Case cases[] = {
        {"marked, with a position", 0x1, 1, false, 1, 17},
        {"marked, without a position", 0x8, 1, false, 1, 17},
        {"marked, walking already", 0x1, 1, true, 0, 4},
        {"not marked", 0x1, 0, false, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The world's records outlive a pass, so they are emptied first and the counts below
        // belong to this case alone.
        m_World.positionQueries.clear();
        m_World.filed.clear();
        CActorKind4 object(0x2001);
        // Mode 4 is the starting point, so a 17 afterwards can only come from the spline mark, and
        // a 4 shows that the details left the mode alone.
        object.m_nMovementMode = 4;
        // The path gets no points here. Having a path object at all is enough for the actor to
        // count as walking and to ask nothing.
        if (c.walking)
            object.SetSplinePath(std::make_unique<CSplinePath>(&object));
        S_RES_33_19 reply;
        std::memset(static_cast<void*>(&reply), 0, sizeof(reply));
        reply.status = 1;
        reply.flags = c.flags;
        reply.q10 = c.mark;
        int32_t changed = 0;
        object.ApplyObjectDetails(reply, changed);
        EXPECT_EQ(c.mode, object.m_nMovementMode);
        // ASSERT rather than EXPECT, because the checks further down read element 0 and must not
        // run on an empty list.
        ASSERT_EQ(c.queries, m_World.positionQueries.size());
        ASSERT_EQ(c.queries, m_World.filed.size());
        if (c.queries == 0)
            continue;
        EXPECT_EQ(128, m_World.positionQueries[0].first);
        EXPECT_EQ(0x2001u, m_World.positionQueries[0].second);
        EXPECT_EQ(30, m_World.filed[0].first);
        EXPECT_EQ(0x2001u, m_World.filed[0].second);
    }
}

// The ticks bracket the limit: 3.9 s asks nothing, 4.1 s asks, and 4.3 s must not ask a second
// time while the answer is still out.
TEST_F(MobileActorDetailsTest, AMovingCharacterAsksForItsPositionOnceAfterFourQuietSeconds)
{
    struct Case {
        const char* what;
        int32_t mode;
        int32_t id;
        size_t queries;
    };
    const Case cases[] = {
        {"stepping", 8, kNpcId, 1},
        {"standing", 4, kNpcId, 0},
        {"moving to a point", 10, kNpcId, 0},
        {"not a character id", 8, static_cast<int32_t>(0xA1000100u), 0},
    };
    for (const Case& c : cases) {
        m_World.positionQueries.clear();
        m_World.filed.clear();
        CCharacterKind3 npc(c.id);
        npc.m_nMovementMode = c.mode;
        // Set beforehand to show that asking also drops a pending secondary point.
        npc.m_nSecondaryFlag = 1;
        npc.UpdateStaleTimer(3.9f);
        EXPECT_TRUE(m_World.positionQueries.empty()) << c.what;
        npc.UpdateStaleTimer(0.2f);
        npc.UpdateStaleTimer(0.2f);
        ASSERT_EQ(c.queries, m_World.positionQueries.size()) << c.what;
        if (c.queries == 0)
            continue;
        EXPECT_EQ(26, m_World.positionQueries[0].first);
        EXPECT_EQ(static_cast<uint32_t>(c.id), m_World.positionQueries[0].second);
        ASSERT_EQ(1u, m_World.filed.size());
        EXPECT_EQ(30, m_World.filed[0].first);
        EXPECT_EQ(0, npc.m_nSecondaryFlag);
        // A position from the server restarts the wait.
        npc.OnPositionUpdate(npc.m_Position, 0);
        // One tick of exactly 4.0 s is expected to ask again, so reaching the limit counts, not
        // just passing it. The first query is still in the list, hence two.
        npc.UpdateStaleTimer(4.0f);
        EXPECT_EQ(2u, m_World.positionQueries.size());
    }
}

// Both characters get the same block and their ids differ by one, so the only reason for different
// results is the id under which the replay position is stored.
TEST_F(MobileActorDetailsTest, TheReplaysFixedPositionReplacesTheServerPositionOfItsActorOnly)
{
    m_World.replayPositions[static_cast<uint32_t>(kNpcId)] = {500000, 1000, 600000};
    CCharacterKind3 fixed(kNpcId);
    CCharacterKind3 other(kNpcId + 1);
    int32_t changed = 0;
    fixed.ApplyCharacterDetails(MovementBlock(0), changed);
    other.ApplyCharacterDetails(MovementBlock(0), changed);
    EXPECT_EQ(500000, fixed.m_ServerPosition.x);
    EXPECT_EQ(1000, fixed.m_ServerPosition.y);
    EXPECT_EQ(600000, fixed.m_ServerPosition.z);
    // The record's offsets (3, 0, -2) stay relative to the replaced server position.
    EXPECT_EQ(503000, fixed.m_Position.x);
    // The offset of -2 units is applied to the replaced point: 600000 - 2 x 1000.
    EXPECT_EQ(598000, fixed.m_Position.z);
    EXPECT_EQ(503000, fixed.m_StartPosition.x);
    EXPECT_FLOAT_EQ(503.0f, fixed.m_vPosition.x);
    EXPECT_EQ(100000, other.m_ServerPosition.x);
    EXPECT_EQ(103000, other.m_Position.x);
}

TEST_F(MobileActorDetailsTest, PartyMembersOutsideTheListingUnderTheOwnLocationTickTheirRefreshTimers)
{
    // The first case meets all three conditions, and each later one breaks exactly one of them:
    // not listed, same location code as the player, and in the party.
    struct Case {
        const char* what;
        bool listed;
        uint32_t location;
        bool member;
        size_t queries;
    } cases[] = {
        {"an unlisted member here", false, 0x300000, true, 1},
        {"a listed member", true, 0x300000, true, 0},
        {"a member elsewhere", false, 0x400000, true, 0},
        {"not a member", false, 0x300000, false, 0},
    };
    m_World.ownLocation = 0x300000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_World.positionQueries.clear();
        CPlayerCharacter member(0x01000300);
        member.m_nFlags = c.listed ? ACTOR_FLAG_LISTED : 0;
        member.m_nLocationCode = c.location;
        m_World.Add(member);
        // The first id in the party has no actor in the world, so the tick also has to cope with a
        // member it cannot find.
        m_World.partyIds = c.member ? std::vector<int32_t>{0x01000301, member.GetId()} : std::vector<int32_t>{};
        // Three ticks add up to 4.5 s, enough for the timer to run out once but not twice.
        for (int i = 0; i < 3; ++i)
            TickPartyRefreshTimers(m_World, 1.5f);
        // The member dies at the end of this pass, so the world's actors are cleared before that.
        // It happens ahead of ASSERT_EQ because a failing ASSERT leaves the test at once.
        m_World.actors.clear();
        ASSERT_EQ(c.queries, m_World.positionQueries.size());
        if (c.queries) {
            EXPECT_EQ(48, m_World.positionQueries[0].first);
        }
    }
}

TEST_F(MobileActorDetailsTest, AnUnlistedActorAsksForItsAbsolutePositionWhenItsRefreshTimerRunsOut)
{
    for (bool listed : {false, true}) {
        m_World.positionQueries.clear();
        CCharacterKind3 npc(kNpcId);
        npc.m_nFlags = listed ? ACTOR_FLAG_LISTED : 0;
        // The ticks reach 3.5, 4.0 and 4.5 s. One query in total shows that the timer starts again
        // after asking instead of firing on each further tick.
        npc.TickRefreshTimer(3.5f);
        npc.TickRefreshTimer(0.5f);
        npc.TickRefreshTimer(0.5f);
        ASSERT_EQ(listed ? 0u : 1u, m_World.positionQueries.size());
        if (!listed) {
            EXPECT_EQ(48, m_World.positionQueries[0].first);
        }
    }
}

TEST_F(MobileActorDetailsTest, TheServersCorrectionBlendsNearPointsAndRestartsTheRunningStepFromFarOnes)
{
    CCharacterKind3 npc(kNpcId);
    // Blending and restarting are for listed actors only. Without this flag the first update would
    // already move the character.
    npc.m_nFlags = ACTOR_FLAG_LISTED;
    npc.SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    npc.StartChase({5000000, 0, 0});
    // The point is only noted as the secondary point and the position stays at 0, so the character
    // does not jump.
    npc.OnPositionUpdate({900000, 0, 0}, 0);   // 900 units away: blended later
    EXPECT_EQ(1, npc.m_nSecondaryFlag);
    EXPECT_EQ(0, npc.m_Position.x);
    EXPECT_EQ(900000, npc.m_SecondaryPoint.x);

    // A jump this far drops the secondary point noted before and moves the character at once, but
    // keeps the mode and the chase's destination. The two distances bracket the limit without
    // fixing its exact value.
    npc.OnPositionUpdate({2000000, 0, 0}, 0);   // 2000 units: the chase restarts from there
    EXPECT_EQ(0, npc.m_nSecondaryFlag);
    EXPECT_EQ(2000000, npc.m_Position.x);
    EXPECT_EQ(14, npc.m_nMovementMode);
    EXPECT_EQ(5000000, npc.m_Destination.x);

    npc.m_nFlags = 0;   // an actor outside the listing takes any point as it is
    npc.OnPositionUpdate({100, 0, 0}, 12);
    EXPECT_EQ(100, npc.m_Position.x);
    EXPECT_EQ(12, npc.m_nHeading);
}

TEST_F(MobileActorDetailsTest, AnEngagingCharacterRunsTowardsItsPointAndEndsItsMoveMotionWithinRange)
{
    CCharacterKind3 npc(kNpcId);
    npc.SetPositions({0, 0, 0}, {0, 0, 0}, 0);
    npc.m_nMoveSpeed = 300;
    npc.StartEngagePoint({100000, 0, 0}, 10, 4, 0);
    // This tick uses up the wait and moves nothing. The next one gives a full step of its own: 300
    // units per second x 0.1 s = 30 units, or 30000.
    npc.UpdateEngage(1.6f);   // the wait before the approach
    EXPECT_EQ(0, npc.m_Position.x);
    npc.UpdateEngage(0.1f);
    EXPECT_NEAR(30000, npc.m_Position.x, 50);
    EXPECT_EQ(2, npc.m_nMoveMotionCode) << "runs above a speed of 250";
    // Steps of 30 units pass 60 and come to 90, where the point is 10 units off, the approach
    // range. Unchecked, ten steps would run far beyond it, so the bounds below show that the
    // character stops in range and short of the point.
    for (int i = 0; i < 10; ++i)
        npc.UpdateEngage(0.1f);
    EXPECT_EQ(0, npc.m_nMoveMotionCode) << "the move motion ends within range";
    EXPECT_GE(npc.m_Position.x, 90000);
    EXPECT_LT(npc.m_Position.x, 100000);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
