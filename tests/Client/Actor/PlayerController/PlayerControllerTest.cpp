// The player control: key and camera-relative movement of the own player, the automatic states,
// the server's own-player notices and the position reports with their request bytes.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/ActionController.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Actor/PlayerController/TargetSelector.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTestSupport.h"
#include "Client/Net/NetTestSupport.h"
#include "Client/TaskTestSupport.h"
#include "Client/Actor/ModelVisualTestSupport.h"

// Reaches the controller's state fields for the checks.
class CPlayerControllerAccess {
public:
    static float Range(const CPlayerController& c) { return c.m_fRange; }
    static float RangeSquared(const CPlayerController& c) { return c.m_fRangeSquared; }
    static float InnerRangeSquared(const CPlayerController& c) { return c.m_fInnerRangeSquared; }
    static float Timer(const CPlayerController& c) { return c.m_fTimer; }
    // Writes the toggle straight into the controller, so a test can choose walk or run without
    // sending a command first.
    static void SetWalk(CPlayerController& c, int32_t walk) { c.m_nWalkToggle = walk; }
    static void SetFacing(CPlayerController& c, uint8_t facing) { c.m_nFacing = facing; }
    static int32_t Engaged(const CPlayerController& c) { return c.m_nEngaged; }
    static int32_t ModeValue(const CPlayerController& c) { return c.m_nModeValue; }
};

namespace CALYXO_TEST_FILE {

namespace {

// The actors by id, the own player, the own location and the targets.
class CControllerWorld : public IActorWorld {
public:
    // Becomes the global actor world for as long as it lives; the destructor puts the earlier one
    // back, so one test's actors do not reach the next.
    CControllerWorld() { m_pPrevious = SetActorWorld(this); }
    ~CControllerWorld() override { SetActorWorld(m_pPrevious); }
    uint32_t OwnPlayerId() const override { return ownId; }
    CActor* FindWorldActor(int32_t id) const override
    {
        // Searches in the order of adding, so the first actor with a matching id wins, and an
        // unknown id gives null.
        for (CActor* actor : actors)
            if (actor->GetId() == id)
                return actor;
        return nullptr;
    }
    int32_t GetTargetId(int which) const override { return targets[which == 0 ? 0 : 1]; }
    // Only record 0 exists here; asking for the other gives null. It is stored apart from
    // targets[0], so a test that needs both to name the same actor has to set both.
    const S_TARGET* GetTargetRecord(int which) const override { return which == 0 ? &current : nullptr; }
    S_TARGET* EditTargetRecord(int which) override { return which == 0 ? &current : nullptr; }
    // Ignores the id: each lookup gives the one record a test has installed, or null by default.
    const CSkillRecord* FindSkill(int32_t) const override { return skill; }
    bool IsOwnSlot0Shown() const override { return slot0Shown; }
    int32_t GetCategory30Kind() const override { return matchMode; }
    // Keeps a bare pointer without owning the actor. An actor local to a loop body has to be
    // popped again before it is destroyed, or the next lookup reads a dead object.
    void Add(CActor& actor) { actors.push_back(&actor); }

    const CSkillRecord* skill = nullptr;
    uint32_t ownId = 0;
    int32_t targets[2] = {0, 0};
    S_TARGET current;
    bool slot0Shown = true;
    int32_t matchMode = 0;
    std::vector<CActor*> actors;

private:
    IActorWorld* m_pPrevious = nullptr;
};

constexpr int32_t kOwnId = 0x00000100;
constexpr int32_t kOtherId = 0x00000200;
// The same length as the controller's internal sub-step, so StepOwnPlayer(kSubStep) makes one
// sub-step and the expected distances stay simple.
constexpr float kSubStep = 1.0f / 30.0f;

// Records the move motions the controller starts.
class CMoveLog : public IActionController {
public:
    int32_t PlayMove(int32_t motion) override
    {
        moves.push_back(motion);
        return 1;
    }
    // Motion numbers in call order. The last entry tells which motion was chosen, and the size
    // tells how many sub-steps asked for one.
    std::vector<int32_t> moves;
};

// A camera whose view matrix looks along a given horizontal direction (right-handed: the
// view's third column is the axis from the target back to the eye).
class CViewCamera : public IActorCamera {
public:
    CViewCamera() { m_pPrevious = SetActorCamera(this); }
    ~CViewCamera() override { SetActorCamera(m_pPrevious); }
    bool HasCamera() const override { return present; }
    bool GetViewMatrix(S_MATRIX44& out) const override
    {
        if (!present)
            return false;
        std::memset(&out, 0, sizeof(out));
        // The column holds the backward axis, hence the minus signs: looking along (-1, 0, 0)
        // stores +1 in m[0][2]. The vertical part and the other columns stay zero, as the view
        // here is horizontal.
        out.m[0][2] = -look[0];
        out.m[2][2] = -look[2];
        return true;
    }
    void FollowActor(int32_t id) override { followed = id; }
    bool present = true;
    float look[3] = {0.0f, 0.0f, 1.0f};
    int32_t followed = 0;

private:
    IActorCamera* m_pPrevious = nullptr;
};

// A map where every step query between points farther apart than a set x is blocked: a wall
// along x = wallX.
class CWallCollision : public IMapCollision {
public:
    CWallCollision() { m_pPrevious = SetMapCollision(this); }
    ~CWallCollision() override { SetMapCollision(m_pPrevious); }
    int32_t QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT&) override
    {
        ++queries;
        // Blocked when the two ends lie on different sides of wallX and at least one of them is
        // short of wallEndZ. With the wall at x 50 ending at z 150, (0, 135) to (100, 160) is
        // blocked, while (0, 160) to (100, 160) passes. The default limits of 1e9 leave the whole
        // map open.
        const bool crosses = (from.x < wallX) != (to.x < wallX) && (from.z < wallEndZ || to.z < wallEndZ);
        return crosses ? 0 : 1;
    }
    float wallX = 1.0e9f;
    float wallEndZ = 1.0e9f;
    int queries = 0;

private:
    IMapCollision* m_pPrevious = nullptr;
};

// Sets up one own player with a model, a second actor, a capturing socket and the controller under
// test. Each test starts with the own player at the origin, speed 500, no state and an empty write
// log.
class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.Pretend(2, 1);
        world.ownId = kOwnId;
        own.m_pVisual = &visual;
        own.SetActionController(&moves);
        own.m_nMoveSpeed = 500;
        world.Add(own);
        other.m_nRadius = 30;
        other.m_nFlags |= ACTOR_FLAG_LISTED;   // in view
        world.Add(other);
        controller.SetConnection(&socket, &pending);
        controller.Reset();
        // The options are global and outlive a test. Clearing them keeps a byte set by one test,
        // such as byte 0 in the camera steering test, from changing the next.
        std::memset(g_UserOptions.OptionBytes, 0, sizeof(g_UserOptions.OptionBytes));
        g_UserOptions.OptionBytes[9] = 2;
        // The first step snaps the actor to the ground; nothing below moves it.
        controller.StepOwnPlayer(0.0f);
        Place(own, 0.0f, 0.0f);
        // The first step may have left trail points and requests behind. Both are dropped so that
        // counts and writes[0] in a test refer to that test's own actions.
        controller.GetSync().nTrailCount = 0;
        socket.writes.clear();
    }
    void TearDown() override { socket.Close(); }

    static void Place(CMobileActor& actor, float x, float z)
    {
        // Actor positions are whole thousandths of a unit, while the model uses float units: 320
        // becomes 320000. Setting the start position to the same value leaves no distance waiting
        // to be reported.
        actor.m_Position = {static_cast<int32_t>(x * 1000.0f), 0, static_cast<int32_t>(z * 1000.0f)};
        actor.m_StartPosition = actor.m_Position;
        actor.SyncModel();
        // The model's own position is set too, because the movement checks read it through
        // ModelPosition(). An actor without a model skips this.
        if (CActorModel* m = actor.GetModel())
            m->m_vPosition = actor.m_vPosition;
    }
    void Input(uint8_t flags)
    {
        const S_TASK_MESSAGE msg(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_INPUT, flags);
        controller.HandleMessage(msg);
    }
    // The request writes as (category, id) pairs.
    std::vector<std::pair<int, int>> Sent() const
    {
        std::vector<std::pair<int, int>> out;
        // Bytes 0 and 1 are the category and the id, bytes 2 and 3 the serial, and fields start at
        // byte 4. Each write is taken to hold at least two bytes.
        for (const Bytes& w : socket.writes)
            out.emplace_back(w[0], w[1]);
        return out;
    }
    const S_VECTOR4& ModelPosition() const { return model.m_vPosition; }

    // The order of these members matters. The world comes first, so it is installed before the
    // actors and the controller are built and is removed after they are gone; the model precedes
    // the visual that keeps its address.
    CControllerWorld world;
    CCapturingClientSocket socket;
    CPendingRequests pending;
    CActorModel model{1, 0};
    CModelVisual visual{&model};
    CMoveLog moves;
    CLocalPlayer own{kOwnId};
    CCharacterKind3 other{kOtherId};
    CPlayerController controller;
};

// ------------------------------------------------------------------------------------------
// Key movement

TEST_F(PlayerControllerTest, KeyMovesFollowTheInputBitsAtTheirSpeeds)
{
    struct S_CASE {
        const char* name;
        uint8_t flags;
        float dx, dz;   // after one sub-step at 500 units per second
    };
    // 500 / 30 is about 16.67 units. Backward covers half of that, 8.33, and a diagonal 11.79 on
    // each axis, which again makes 16.67 along the slant.
    const float step = 500.0f * kSubStep;
    const S_CASE cases[] = {
        {"forward", kInputForward, 0.0f, step},
        {"backward at half speed", kInputBackward, 0.0f, -step * 0.5f},
        {"backward wins over forward", kInputForward | kInputBackward, 0.0f, -step * 0.5f},
        {"left and right side-step left", kInputLeft | kInputRight, step, 0.0f},
        {"right", kInputRight, -step, 0.0f},
        {"diagonal no faster than straight", kInputForward | kInputLeft, step * 0.70710678f, step * 0.70710678f},
    };
    for (const S_CASE& c : cases) {
        // Position and heading go back to the start for each case, since the expected offsets are
        // measured from the origin with the player facing +z.
        Place(own, 0.0f, 0.0f);
        own.m_nHeading = 0;
        Input(c.flags);
        controller.StepOwnPlayer(kSubStep);
        EXPECT_NEAR(c.dx, ModelPosition().x, 0.02f) << c.name;
        EXPECT_NEAR(c.dz, ModelPosition().z, 0.02f) << c.name;
        EXPECT_EQ(own.m_vPosition.x, ModelPosition().x) << c.name << ": the actor follows its model";
    }
}

TEST_F(PlayerControllerTest, RunsFromSpeed250AndWalksAt249)
{
    struct S_CASE {
        uint32_t speed;
        int32_t walk;
        int32_t motion;
    };
    // The limit is inclusive: speed 250 runs with motion 59, speed 249 walks with 69. The walk
    // toggle forces 69 even at speed 500.
    const S_CASE cases[] = {{250, 0, 59}, {249, 0, 69}, {500, 1, 69}, {500, 0, 59}};
    for (const S_CASE& c : cases) {
        own.m_nMoveSpeed = c.speed;
        CPlayerControllerAccess::SetWalk(controller, c.walk);
        moves.moves.clear();
        Input(kInputForward);
        controller.StepOwnPlayer(kSubStep);
        ASSERT_FALSE(moves.moves.empty());
        EXPECT_EQ(c.motion, moves.moves.back()) << c.speed << " walk " << c.walk;
    }
}

TEST_F(PlayerControllerTest, TwoSecondFrameIsSteppedAsHalfASecondInFifteenSubSteps)
{
    Input(kInputForward);
    controller.StepOwnPlayer(2.0f);
    // One motion is logged per sub-step. The frame is cut to 0.5 s, which makes 15 sub-steps of
    // 1/30 s and 500 x 0.5 = 250 units; an uncut frame would give 60 and 1000.
    EXPECT_EQ(15u, moves.moves.size());
    EXPECT_NEAR(250.0f, ModelPosition().z, 0.1f);
}

TEST_F(PlayerControllerTest, TurnKeyAloneTurnsInPlaceAt120DegreesPerSecond)
{
    Input(kInputTurnRight);
    controller.StepOwnPlayer(0.5f);
    // A heading unit is two degrees, so 120 degrees per second for 0.5 s is 60 degrees, or 30
    // units. The turn moves nothing: z stays exactly 0.
    EXPECT_EQ(30, own.m_nHeading);
    EXPECT_EQ(0.0f, ModelPosition().z);
    ASSERT_FALSE(moves.moves.empty());
    EXPECT_EQ(65, moves.moves.back());
}

TEST_F(PlayerControllerTest, CameraRelativeSteeringTakesAThirdOfAFastTurnPerSubStep)
{
    CViewCamera camera;
    g_UserOptions.OptionBytes[0] = 1;
    struct S_CASE {
        float look[3];
        int8_t start;
        int8_t expected;
    };
    // Looking along -x is heading 45: 45 units in a 1/30 s sub-step is far beyond 120 per
    // second, so a third (15) is taken; 3 units is 90 per second and is taken whole.
    const S_CASE cases[] = {{{-1.0f, 0.0f, 0.0f}, 0, 15}, {{-1.0f, 0.0f, 0.0f}, 42, 45}, {{0.0f, 0.0f, 1.0f}, 0, 0}};
    for (const S_CASE& c : cases) {
        std::memcpy(camera.look, c.look, sizeof(camera.look));
        own.m_nHeading = c.start;
        // The fraction carries the part of a turn below a whole unit into later steps. Without
        // clearing it, the rest of one case could shift the rounded heading of the next.
        own.m_fHeadingFraction = 0.0f;
        const S_TASK_MESSAGE msg(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_CAMERA_INPUT, kInputForward);
        controller.HandleMessage(msg);
        controller.StepOwnPlayer(kSubStep);
        EXPECT_EQ(c.expected, own.m_nHeading) << static_cast<int>(c.start);
    }
}

TEST_F(PlayerControllerTest, ReplayMovesAtFiveHundredWhateverTheActorsSpeed)
{
    // Differs from the replay's 500, so the second check cannot pass by reading the actor's own
    // speed.
    own.m_nMoveSpeed = 100;
    EXPECT_EQ(100.0f, controller.GetMoveSpeed(own));
    CRecordedPlayer replay(0x12345);
    ASSERT_TRUE(replay.started);
    EXPECT_EQ(500.0f, controller.GetMoveSpeed(own));
}

// ------------------------------------------------------------------------------------------
// States

TEST_F(PlayerControllerTest, FollowStandsWithinRadiusPlus300AndWalksToRadiusPlus200)
{
    Place(other, 0.0f, 320.0f);   // radius 30: within 330
    controller.Follow(kOtherId);
    EXPECT_EQ(PLAYER_STATE_FOLLOW, controller.GetState());
    controller.StepOwnPlayer(kSubStep);
    EXPECT_EQ(0.0f, ModelPosition().z);

    Place(other, 0.0f, 600.0f);
    // At 600 the target is beyond 330, so the player sets off and stops 230 away, at z 370. The
    // gap between the two distances keeps a small move of the target from starting a new walk. 60
    // sub-steps are 2 s, enough for 1000 units, so the loop also covers standing after arrival.
    for (int i = 0; i < 60; ++i)
        controller.StepOwnPlayer(kSubStep);
    EXPECT_NEAR(600.0f - 230.0f, ModelPosition().z, 6.0f);
    EXPECT_EQ(PLAYER_STATE_FOLLOW, controller.GetState()) << "arrival keeps following";

    controller.Follow(kOtherId);
    EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState()) << "following the followed actor again ends it";
}

TEST_F(PlayerControllerTest, GoToPointStopsTwentyFiveUnitsShort)
{
    // These coordinates are whole units, unlike the thousandths in the actor's position. A point
    // 24 units away already counts as reached, so the state ends without a step.
    controller.GoToPoint(0, 0, 24, 0.0f, 0.0f, 0.0f);
    controller.StepOwnPlayer(kSubStep);
    EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
    EXPECT_EQ(0.0f, ModelPosition().z);

    controller.GoToPoint(0, 0, 200, 0.0f, 0.0f, 0.0f);
    // 175 units at 16.67 per sub-step take 11 sub-steps. The limit of 30 ends the loop even if the
    // state never does, and the check after it then fails.
    for (int i = 0; i < 30 && controller.GetState() == PLAYER_STATE_GO_TO_POINT; ++i)
        controller.StepOwnPlayer(kSubStep);
    EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
    EXPECT_GT(ModelPosition().z, 175.0f);
}

TEST_F(PlayerControllerTest, ArrivalAtAClickedPointEndsTheRunningMotion)
{
    // A character's action controller: its move motions play with id 8.
    CCharacterActionController real;
    real.SetOwner(&own);
    own.SetActionController(&real);
    controller.GoToPoint(0, 0, 200, 0.0f, 0.0f, 0.0f);
    controller.StepOwnPlayer(kSubStep);
    ASSERT_EQ(PLAYER_STATE_GO_TO_POINT, controller.GetState());
    ASSERT_EQ(2, own.m_nMoveMotionCode) << "running forward";
    ASSERT_TRUE(own.IsMoverInState8());
    for (int i = 0; i < 30 && controller.GetState() == PLAYER_STATE_GO_TO_POINT; ++i)
        controller.StepOwnPlayer(kSubStep);
    EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
    EXPECT_EQ(0, own.m_nMoveMotionCode) << "the player stands once arrived";
    // Arrival also has to clear this bit of the state word, not just the motion code.
    EXPECT_EQ(0u, own.m_nStateWord & 0x4000u);
    // The action controller is local to this test while the own player belongs to the fixture, so
    // the player must not keep its address past this point.
    own.SetActionController(&moves);
}

TEST_F(PlayerControllerTest, GoToPointGivesUpAfterFiveSecondsStuck)
{
    own.m_nMoveSpeed = 0;   // every step moves less than 2 units
    controller.GoToPoint(0, 0, 500, 0.0f, 0.0f, 0.0f);
    // Each frame stays under the 0.5 s cut and so counts in full: ten make 4.9 s, just under the
    // limit, and the next 0.2 s brings it to 5.1. A single long frame would count as 0.5 s only.
    for (int i = 0; i < 10; ++i)
        controller.StepOwnPlayer(0.49f);
    EXPECT_EQ(PLAYER_STATE_GO_TO_POINT, controller.GetState()) << "4.9 s";
    controller.StepOwnPlayer(0.2f);
    EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
}

TEST_F(PlayerControllerTest, ApproachUsesTheDistanceOfTheTargetsIdClass)
{
    struct S_CASE {
        int32_t id;
        float range;   // radius + distance - 100
    };
    CCharacterKind3 plain{0x00000300};
    plain.m_nRadius = 30;
    world.Add(plain);
    // Ids with the top bit set do not fit a positive int32_t, hence the cast from the unsigned
    // constant.
    CActorKind4 class330{static_cast<int32_t>(0xA5000001u)};
    world.Add(class330);
    CActorKind4 class333{static_cast<int32_t>(0xA6800001u)};
    world.Add(class333);
    // The plain character uses the passed distance: 30 + 400 - 100 = 330. The other two id classes
    // ignore the 400 and get fixed ranges of 1 and 100.
    const S_CASE cases[] = {{0x00000300, 30.0f + 400.0f - 100.0f}, {static_cast<int32_t>(0xA5000001u), 1.0f},
                            {static_cast<int32_t>(0xA6800001u), 100.0f}};
    for (const S_CASE& c : cases) {
        controller.StartApproach(c.id, 400, 0);
        EXPECT_EQ(PLAYER_STATE_APPROACH, controller.GetState());
        EXPECT_FLOAT_EQ(c.range, CPlayerControllerAccess::Range(controller)) << std::hex << c.id;
    }
}

TEST_F(PlayerControllerTest, AttackFollowAsksToApproachToTwiceHundredPlusRadius)
{
    // Far outside the wanted range of 230 (2 x 100 + radius 30), so starting the attack has to ask
    // for an approach.
    Place(other, 0.0f, 1000.0f);
    controller.StartAttackFollow(kOtherId, 100.0f, 1);
    EXPECT_EQ(PLAYER_STATE_ATTACK_FOLLOW, controller.GetState());
    const auto sent = Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(std::make_pair(6, 21), sent[0]);
    // 6/21: serial, actor id, range 230, margin 100, ...
    const Bytes& r = socket.writes[0];
    // The actor id 0x00000200 takes four bytes with the highest first. The two-byte range and
    // margin after it use the same order.
    EXPECT_EQ(0x00, r[4]);
    EXPECT_EQ(0x00, r[5]);
    EXPECT_EQ(0x02, r[6]);
    EXPECT_EQ(0x00, r[7]);
    EXPECT_EQ(230, r[8] << 8 | r[9]);
    EXPECT_EQ(100, r[10] << 8 | r[11]);
    EXPECT_EQ(13, own.m_nMovementMode) << "the own actor is pulled";
    // 20/38 announces the attack on the actor with value 1.
    EXPECT_EQ(std::make_pair(20, 38), sent[1]);
    // The serial is copied from the write itself, because its value depends on how many requests
    // went before. The rest is fixed: the id 0x200 in four bytes, then the value 1 in two.
    EXPECT_EQ((Bytes{20, 38, socket.writes[1][2], socket.writes[1][3], 0, 0, 2, 0, 0, 1}), socket.writes[1]);

    // Ending it stops the attack (20/4) and the approach (6/22).
    socket.writes.clear();
    // The order of the two requests is checked as well: the attack stop goes out before the end of
    // the approach.
    controller.CancelState();
    const auto stop = Sent();
    ASSERT_EQ(2u, stop.size());
    EXPECT_EQ(std::make_pair(20, 4), stop[0]);
    EXPECT_EQ(4u, socket.writes[0].size()) << "20/4 carries no fields";
    EXPECT_EQ(std::make_pair(6, 22), stop[1]);
}

TEST_F(PlayerControllerTest, TargetChangeDuringAttackFollowRetargetsOnlyAnAttackableActor)
{
    constexpr int32_t kNextId = 0x00000300;
    struct S_CASE {
        const char* name;
        uint8_t relation;
        uint32_t stateWord;
        int32_t state;
        int32_t approachRange;   // 0: no new approach request
    };
    // A hostile target is followed with the own range bonus (0.8 x 2000 + radius 40); a friendly
    // or dead one ends the attack-follow.
    const S_CASE cases[] = {
        {"hostile", 2, 0, PLAYER_STATE_ATTACK_FOLLOW, 1640},
        {"friendly", 1, 0, PLAYER_STATE_NONE, 0},
        {"dead", 2, 0x100, PLAYER_STATE_NONE, 0},
    };
    // Chosen to tell the two ranges apart: the retarget has to ask for 0.8 x 2000 + 40 = 1640, not
    // for the range derived from the 100 passed at the start.
    own.m_nRangeBonus = 2000;
    other.m_nRelation = 2;
    Place(other, 0.0f, 1000.0f);
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CCharacterKind3 next{kNextId};
        next.m_nRadius = 40;
        next.m_nRelation = c.relation;
        next.m_nStateWord = c.stateWord;
        Place(next, 0.0f, 3000.0f);
        world.Add(next);
        controller.Reset();
        controller.StartAttackFollow(kOtherId, 100.0f, 1);
        ASSERT_EQ(PLAYER_STATE_ATTACK_FOLLOW, controller.GetState());
        // Drops the requests of the first attack, so that sent[0] below is the controller's answer
        // to the target change.
        socket.writes.clear();
        controller.OnTargetChanged(kNextId);
        EXPECT_EQ(c.state, controller.GetState());
        const auto sent = Sent();
        if (c.approachRange != 0) {
            EXPECT_EQ(kNextId, controller.GetStateTargetId());
            ASSERT_FALSE(sent.empty());
            ASSERT_EQ(std::make_pair(6, 21), sent[0]);
            EXPECT_EQ(c.approachRange, socket.writes[0][8] << 8 | socket.writes[0][9]);
            // The long approach carries a margin of 500, where the short one to 230 carried 100.
            EXPECT_EQ(500, socket.writes[0][10] << 8 | socket.writes[0][11]);
        } else {
            EXPECT_EQ(0, controller.GetStateTargetId());
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(std::make_pair(20, 4), sent[0]) << "the attack stops";
        }
        // The actor lives in the loop body, so its pointer has to leave the world before the next
        // case looks up an id. It was added last, so popping the back removes the right one.
        world.actors.pop_back();
    }
}

// An auto-attack needs the slot-0 item shown (tested first, text 412) and a match mode of 0 or 2
// (text 411); a refusal only tells the UI manager why.
TEST_F(PlayerControllerTest, AutoAttackIsRefusedWithoutTheShownItemOrInAnotherMatchMode)
{
    struct S_CASE {
        bool shown;
        int32_t mode;
        int32_t text;   // 0: allowed
    };
    // The first row breaks both conditions and still expects 412, which fixes the order of the two
    // tests.
    const S_CASE cases[] = {{false, 1, 412}, {false, 0, 412}, {true, 1, 411}, {true, 3, 411}, {true, 0, 0}, {true, 2, 0}};
    CRecordingNode ui{kTaskUIManager, nullptr, "ui"};
    // The root task is global and the node stands in for the UI manager, so the refusal text
    // arrives in its list.
    g_RootTask.AddChild(&ui);
    Place(other, 0.0f, 1000.0f);
    world.current.Set(kOtherId);
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " " << c.mode);
        controller.Reset();
        // Each case starts without an engaged target. Otherwise the target set by an allowed case
        // could be mistaken for one that a refused case had set.
        own.ResetMode();
        own.ClearEngagedTarget();
        world.slot0Shown = c.shown;
        world.matchMode = c.mode;
        socket.writes.clear();
        ui.received.clear();
        controller.StartAttackFollow(kOtherId, 100.0f, 1);
        if (c.text != 0) {
            EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
            EXPECT_TRUE(socket.writes.empty());
            ASSERT_EQ(1u, ui.received.size());
            EXPECT_EQ(TASK_KIND_DATA, ui.received[0].nKind);
            EXPECT_EQ(0x1001D, ui.received[0].nSubId);
            EXPECT_EQ(c.text, static_cast<int32_t>(ui.received[0].anParam[0]));
            EXPECT_EQ(0, own.GetTargetId(CLocalPlayer::TARGET_ENGAGED));
            EXPECT_EQ(0, world.current.nEngaged);
        } else {
            EXPECT_EQ(PLAYER_STATE_ATTACK_FOLLOW, controller.GetState());
            EXPECT_TRUE(ui.received.empty());
            EXPECT_EQ(kOtherId, own.GetTargetId(CLocalPlayer::TARGET_ENGAGED));
            EXPECT_EQ(1, world.current.nEngaged) << "the target record's third word";
        }
    }
    // The node is local to this test, and the global root would otherwise keep pointing at it.
    ui.Detach();
    world.slot0Shown = true;
    world.matchMode = 0;
}

// Every end of an attack that the player control and the target selection know of drops the own
// player's attack target: the engaged and last target ids and the target record's third word.
TEST_F(PlayerControllerTest, EveryEndOfTheAttackClearsTheAttackTarget)
{
    CSkillRecord skill;   // no table row: target type 2, which ends an engagement
    world.skill = &skill;
    world.targets[0] = kOtherId;
    S_TARGET second;
    // Works on the same record that the controller edits through the world, so clearing the target
    // here can be checked in the same place as the controller's cases.
    CTargetSelector selector{world.current, second};
    selector.SetSocket(&socket);
    const int32_t point[3] = {0, 0, 0};
    struct S_CASE {
        const char* name;
        int32_t state;   // the state the attack runs in (6: an action approach while engaged)
        std::function<void()> end;
    };
    const S_CASE cases[] = {
        {"attack-follow ended", PLAYER_STATE_ATTACK_FOLLOW, [&] { controller.CancelState(); }},
        {"action approach ended while engaged", PLAYER_STATE_ACTION, [&] { controller.CancelState(); }},
        {"action of target type 2 while engaged", PLAYER_STATE_ATTACK_FOLLOW,
         [&] { controller.StartAction(1001, 1, 300.0f, 1, 1); }},
        {"knock-back", PLAYER_STATE_ATTACK_FOLLOW, [&] { controller.OnKnockBackNotice(&own, point, 0); }},
        {"slide", PLAYER_STATE_ATTACK_FOLLOW, [&] { controller.OnSlideNotice(&own, point, 0, false); }},
        {"controls taken", PLAYER_STATE_ATTACK_FOLLOW, [&] { controller.OnControlsSuspended(); }},
        {"relocation", PLAYER_STATE_ATTACK_FOLLOW, [&] { controller.OnRelocateNotice(0, point, point, 0, 0); }},
        {"current target cleared", PLAYER_STATE_NONE, [&] { selector.ClearTarget(); }},
    };
    // Well outside the action range of 300 used below, so the action stays in its approach state.
    Place(other, 0.0f, 3000.0f);
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        controller.Reset();
        own.ResetMode();
        Place(own, 0.0f, 0.0f);
        world.current.Set(kOtherId);
        if (c.state == PLAYER_STATE_ATTACK_FOLLOW) {
            controller.StartAttackFollow(kOtherId, 100.0f, 1);
        } else if (c.state == PLAYER_STATE_ACTION) {
            controller.StartAction(1001, 1, 300.0f, 0, 1);
            // A notice that names the action's own target does not stop the attack but sets the
            // controller's engaged word, which this case needs before its end.
            controller.OnAttackNotice(kOtherId);   // the attack goes on: engaged
            ASSERT_EQ(1, CPlayerControllerAccess::Engaged(controller));
        }
        ASSERT_EQ(c.state, controller.GetState());
        // Set by hand in each case, since neither the action approach nor the stateless case does
        // it for sure. The next line proves the record follows, so the zeros after end() come from
        // that call.
        own.SetEngagedTarget(kOtherId);
        ASSERT_EQ(1, world.current.nEngaged);
        c.end();
        EXPECT_EQ(0, own.GetTargetId(CLocalPlayer::TARGET_ENGAGED));
        EXPECT_EQ(0, own.GetTargetId(CLocalPlayer::TARGET_LAST));
        EXPECT_EQ(0, world.current.nEngaged);
        if (c.state != PLAYER_STATE_NONE) {
            // The row without a state is left out, because there was nothing for it to leave.
            EXPECT_NE(c.state, controller.GetState());
        }
        const int32_t restored[3] = {0, 0, 0};
        // One of the cases takes the controls away. Giving them back after each case lets the next
        // one start its attack.
        controller.OnControlsRestored(restored);
    }
}

// The server's attack stop (notice 143/3) drops the attack target outside an attack and in an
// action approach on another actor; on the state's own target the attack goes on.
TEST_F(PlayerControllerTest, AttackStopNoticeInEachState)
{
    constexpr int32_t kElseId = 0x00000300;
    CSkillRecord skill;
    world.skill = &skill;
    world.targets[0] = kOtherId;
    Place(other, 0.0f, 3000.0f);
    struct S_CASE {
        const char* name;
        int32_t state;
        int32_t noticeId;
        int32_t engagedAfter;   // the own player's attack target afterwards
        bool stops;             // 20/4 goes out
        int32_t engagedFlag;    // the controller's engaged word afterwards
    };
    // In an attack-follow the id in the notice makes no difference and the attack goes on. In an
    // action approach it decides: the action's own target sets the engaged word to 1, another id
    // stops the attack with 20/4.
    const S_CASE cases[] = {
        {"no state", PLAYER_STATE_NONE, kOtherId, 0, true, 0},
        {"follow", PLAYER_STATE_FOLLOW, kOtherId, 0, true, 0},
        {"attack-follow, its target", PLAYER_STATE_ATTACK_FOLLOW, kOtherId, kOtherId, false, 0},
        {"attack-follow, another", PLAYER_STATE_ATTACK_FOLLOW, kElseId, kElseId, false, 0},
        {"action, its target", PLAYER_STATE_ACTION, kOtherId, kOtherId, false, 1},
        {"action, another", PLAYER_STATE_ACTION, kElseId, 0, true, 0},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        controller.Reset();
        own.ResetMode();
        world.current.Set(kOtherId);
        switch (c.state) {
        case PLAYER_STATE_FOLLOW: controller.Follow(kOtherId); break;
        case PLAYER_STATE_ATTACK_FOLLOW: controller.StartAttackFollow(kOtherId, 100.0f, 1); break;
        case PLAYER_STATE_ACTION: controller.StartAction(1001, 1, 300.0f, 0, 1); break;
        default: break;
        }
        ASSERT_EQ(c.state, controller.GetState());
        // Outside a stop the attack target is unset before the notice, so that setting it shows;
        // where the notice stops the attack it is set, so that clearing it shows.
        if (c.stops || c.noticeId != kOtherId)
            own.SetEngagedTarget(c.noticeId);
        else
            own.ClearEngagedTarget();
        // Starting the state may already have sent requests; they are dropped so that the first
        // write after the notice can be tested for 20/4.
        socket.writes.clear();
        controller.OnAttackNotice(c.noticeId);
        EXPECT_EQ(c.engagedAfter, own.GetTargetId(CLocalPlayer::TARGET_ENGAGED));
        const auto sent = Sent();
        EXPECT_EQ(c.stops, !sent.empty() && sent[0] == std::make_pair(20, 4));
        EXPECT_EQ(c.state, controller.GetState()) << "the state goes on";
        EXPECT_EQ(c.engagedFlag, CPlayerControllerAccess::Engaged(controller));
    }
}

// After an engaged action the attack-follow resumes at the own approach distance of the slot-0
// item: 800 approaches to 0.8 x 800 plus the target's radius, in steps of 200.
TEST_F(PlayerControllerTest, AttackFollowResumesAtTheOwnApproachDistance)
{
    CSkillRecord skill;
    world.skill = &skill;
    world.targets[0] = kOtherId;
    world.current.Set(kOtherId);
    Place(other, 0.0f, 3000.0f);
    own.m_nApproachDistance = 800;
    controller.StartAction(1001, 1, 300.0f, 1, 1);   // performed at once: pending
    // Comes between the start and the end of the action, so the controller is already engaged when
    // the action's move ends and has an attack to go back to.
    controller.OnAttackNotice(kOtherId);            // engaged
    socket.writes.clear();
    controller.OnActionMoveEnded();
    EXPECT_EQ(PLAYER_STATE_ATTACK_FOLLOW, controller.GetState());
    ASSERT_FALSE(socket.writes.empty());
    const Bytes& r = socket.writes[0];
    ASSERT_EQ(std::make_pair(6, 21), std::make_pair(int(r[0]), int(r[1])));
    // 0.8 x 800 is 640, and the target's radius of 30 makes 670. The 300 passed as the action's
    // range plays no part in the resumed approach.
    EXPECT_EQ(670, r[8] << 8 | r[9]);
    EXPECT_EQ(200, r[10] << 8 | r[11]);
}

// A dash during an attack-follow (movement mode 6) keeps the player facing the followed actor,
// whichever way it turned before.
TEST_F(PlayerControllerTest, DashingDuringAnAttackFollowFacesTheFollowedActor)
{
    struct S_CASE {
        float x, z;        // where the followed actor stands
        int8_t heading;
    };
    // Headings grow toward -x: an actor at +x is at -45, one at -x at 45, and +z is 0. A unit is
    // two degrees, so 45 is a quarter turn.
    const S_CASE cases[] = {{1000.0f, 0.0f, -45}, {-1000.0f, 0.0f, 45}, {0.0f, 1000.0f, 0}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
        controller.Reset();
        own.ResetMode();
        Place(own, 0.0f, 0.0f);
        Place(other, c.x, c.z);
        controller.StartAttackFollow(kOtherId, 100.0f, 1);
        ASSERT_EQ(PLAYER_STATE_ATTACK_FOLLOW, controller.GetState());
        own.StartDash(own.m_Position, 0.0f);
        // None of the expected headings is 20, so each case passes only if the step itself turns
        // the player. It is set after the dash starts, so that starting the dash cannot hide a
        // missing turn.
        own.m_nHeading = 20;
        controller.StepOwnPlayer(0.1f);
        ASSERT_EQ(6, own.m_nMovementMode);
        EXPECT_EQ(c.heading, own.m_nHeading);
    }
}

// Engaging a dead non-player character approaches its corpse with mode 20; a living one that
// cannot be attacked is approached with mode 0.
TEST_F(PlayerControllerTest, EngagingADeadCreatureApproachesItsCorpse)
{
    constexpr int32_t kCreatureId = static_cast<int32_t>(0x80000300u);
    CCharacterKind3 creature{kCreatureId};
    world.Add(creature);
    Place(creature, 0.0f, 3000.0f);
    world.targets[0] = kCreatureId;
    // The target id and the target record are separate members of the test world, so both have to
    // name the creature.
    world.current.Set(kCreatureId);
    struct S_CASE {
        uint32_t stateWord;
        int32_t mode;
    };
    // Bit 0x100 of the state word marks the dead creature. The friendly relation is the same in
    // both rows, so this bit alone makes the mode 20 or 0.
    for (const S_CASE& c : {S_CASE{0x100, 20}, S_CASE{0, 0}}) {
        controller.Reset();
        creature.m_nRelation = 1;   // friendly: no attack
        creature.m_nStateWord = c.stateWord;
        controller.EngageTarget();
        EXPECT_EQ(PLAYER_STATE_APPROACH, controller.GetState()) << c.stateWord;
        EXPECT_EQ(c.mode, CPlayerControllerAccess::ModeValue(controller)) << c.stateWord;
    }
    world.actors.pop_back();
}

TEST_F(PlayerControllerTest, ActionOutOfRangeApproachesToItsShareOfTheRange)
{
    CSkillRecord skill;
    world.skill = &skill;
    world.targets[0] = kOtherId;
    Place(other, 0.0f, 5000.0f);
    struct S_CASE {
        float range;
        int32_t approach;
        int32_t margin;
    };
    // From 200 upward the rows take 0.8 of the range, 160 and 960, without adding the target's
    // radius. The range of 150 asks for 200 and not for its share of 120. The margin is 100 for
    // the short approaches and 500 for the long one.
    const S_CASE cases[] = {{150.0f, 200, 100}, {200.0f, 160, 100}, {1200.0f, 960, 500}};
    for (const S_CASE& c : cases) {
        controller.Reset();
        own.ResetMode();
        socket.writes.clear();
        controller.StartAction(1001, 1, c.range, 0, 1);
        EXPECT_EQ(PLAYER_STATE_ACTION, controller.GetState());
        ASSERT_FALSE(socket.writes.empty()) << c.range;
        const Bytes& r = socket.writes.back();
        EXPECT_EQ(std::make_pair(6, 21), std::make_pair(int(r[0]), int(r[1])));
        EXPECT_EQ(c.approach, r[8] << 8 | r[9]) << c.range;
        EXPECT_EQ(c.margin, r[10] << 8 | r[11]) << c.range;
    }
}

// An action on the target (the skill-slot controller's sub-id 8) turns the own player toward it
// at once, the drawn model as well, in range or not: an action in range on a target behind the
// player does not start facing away.
TEST_F(PlayerControllerTest, AnActionTurnsTheOwnPlayerAndItsModelTowardTheTarget)
{
    CSkillRecord skill;
    world.skill = &skill;
    world.targets[0] = kOtherId;
    struct S_CASE {
        const char* name;
        float x, z;        // where the target stands; the own player stands at the origin facing +z
        int8_t heading;
        float facingX, facingZ;
    };
    // The diagonal is 45 degrees, or 22.5 units, and the heading drops the half to -22. The model
    // still has to face (0.70711, 0.70711): heading -22 alone would give about (0.695, 0.719), so
    // the model takes the exact direction and not the rounded one.
    const S_CASE cases[] = {
        {"behind, in range", 0.0f, -100.0f, 90, 0.0f, -1.0f},
        {"to the right, in range", 100.0f, 0.0f, -45, 1.0f, 0.0f},
        {"ahead to the right, in range", 100.0f, 100.0f, -22, 0.70711f, 0.70711f},
        {"behind, out of range", 0.0f, -5000.0f, 90, 0.0f, -1.0f},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        controller.Reset();
        own.ResetMode();
        own.m_nHeading = 0;
        own.m_fHeadingFraction = 0.0f;
        Place(own, 0.0f, 0.0f);
        Place(other, c.x, c.z);
        // Checks the start of the case: the model must face +z again, or the facing left by the
        // case before could pass for a new turn.
        ASSERT_NEAR(1.0f, model.m_vFacing.z, 1e-5f);
        // Goes through the message handler, where the range comes last, while StartAction takes it
        // third. Message parameters are integers, so the float travels as a payload value.
        controller.HandleMessage(S_TASK_MESSAGE(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_ACTION, 1001, 1, 0, 1,
                                                FloatToPayload(300.0f)));
        EXPECT_EQ(PLAYER_STATE_ACTION, controller.GetState());
        EXPECT_EQ(c.heading, own.m_nHeading);
        // The controller keeps the facing in an unsigned byte, so -45 reads back as 211. The cast
        // gives both sides the same form.
        EXPECT_EQ(static_cast<uint8_t>(c.heading), controller.GetFacing());
        EXPECT_NEAR(c.facingX, model.m_vFacing.x, 1e-4f);
        EXPECT_NEAR(c.facingZ, model.m_vFacing.z, 1e-4f);
    }
}

TEST_F(PlayerControllerTest, AutorunEndsOnForwardOrBackwardButNotWhileSteeringByCamera)
{
    controller.ToggleAutorun();
    controller.StepOwnPlayer(kSubStep);
    EXPECT_GT(ModelPosition().z, 0.0f) << "autorun forces forward";
    const S_TASK_MESSAGE steer(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_CAMERA_INPUT, kInputForward);
    controller.HandleMessage(steer);
    Input(kInputForward);
    // Both the camera bits and the forward key are set here, and the camera bits win: autorun goes
    // on. StepState is called directly to test the state alone, without the clearing that a full
    // step does.
    EXPECT_EQ(0, controller.StepState(own, model, kSubStep));
    EXPECT_EQ(PLAYER_STATE_AUTORUN, controller.GetState());
    controller.StepOwnPlayer(kSubStep);   // clears the camera flags
    // The camera bits are gone after the full step while the forward key is still held, so this
    // time the key ends autorun.
    controller.StepState(own, model, kSubStep);
    EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
}

// ------------------------------------------------------------------------------------------
// Own-player notices

TEST_F(PlayerControllerTest, PlaceNoticeForTheOwnPlayerClearsInputAndAnswers63)
{
    Input(kInputForward);
    // Notice points are in thousandths of a unit, so 1000000 puts the model at x 1000.
    const int32_t point[3] = {1000000, 0, 2000000};
    controller.OnPlaceNotice(&own, point, 10);
    EXPECT_EQ(0, controller.GetInputFlags());
    EXPECT_EQ(1000000, own.m_StartPosition.x);
    EXPECT_EQ(10, controller.GetFacing());
    ASSERT_EQ(1u, socket.writes.size());
    // The answer is the four-byte header alone: category, id and the two serial bytes, with no
    // fields.
    EXPECT_EQ((Bytes{6, 3, socket.writes[0][2], socket.writes[0][3]}), socket.writes[0]);
    EXPECT_EQ(1000.0f, ModelPosition().x);

    // Another character moves without the controller hearing of it.
    socket.writes.clear();
    Input(kInputForward);
    controller.OnPlaceNotice(&other, point, 10);
    EXPECT_EQ(kInputForward, controller.GetInputFlags());
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(PlayerControllerTest, ForcedMoveStopsFiftyUnitsShortThenAnswers610AndTurns)
{
    controller.OnForcedMoveNotice(0, 300000, 20);
    ASSERT_TRUE(controller.IsForcedMoveActive());
    // 250 units take 15 sub-steps at 500 units per second. The other 45 show that the answer goes
    // out once and is not repeated while the player stands at the end.
    for (int i = 0; i < 60; ++i)
        controller.StepOwnPlayer(kSubStep);
    EXPECT_NEAR(250.0f, ModelPosition().z, 6.0f);
    const auto sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::make_pair(6, 10), sent[0]);
    EXPECT_EQ(4u, socket.writes[0].size());
    EXPECT_EQ(20, own.m_nTargetHeading) << "the turn to the final heading started";
    controller.OnForcedMoveEnd();
    EXPECT_FALSE(controller.IsForcedMoveActive());
}

TEST_F(PlayerControllerTest, SlideNoticeFarFromTheModelSendsNo614ButEndsTheState)
{
    struct S_CASE {
        float distance;
        bool answers;
    };
    const S_CASE cases[] = {{1000.0f, false}, {100.0f, true}};
    for (const S_CASE& c : cases) {
        socket.writes.clear();
        Place(own, 0.0f, 0.0f);
        // Gives the notice a state to end. The point is far enough away that the state cannot end
        // by arrival.
        controller.GoToPoint(0, 0, 5000, 0.0f, 0.0f, 0.0f);
        const int32_t point[3] = {static_cast<int32_t>(c.distance * 1000.0f), 0, 0};
        // The distance from the model to the notice's point decides about the answer: 1000 units
        // is too far and sends nothing, 100 is answered. The slide and the end of the state do not
        // depend on it.
        controller.OnSlideNotice(&own, point, 0, false);
        EXPECT_EQ(c.answers, !socket.writes.empty()) << c.distance;
        if (c.answers) {
            EXPECT_EQ(std::make_pair(6, 14), Sent()[0]);
            // x, y, z of the model (0), the heading (0) and a value the client never sets: every
            // byte after the serial is zero.
            const Bytes& r = socket.writes[0];
            ASSERT_GT(r.size(), 17u);
            for (size_t i = 4; i < r.size(); ++i)
                EXPECT_EQ(0, r[i]) << "byte " << i;
        } else {
            EXPECT_EQ(0, own.m_StartPosition.x) << "the reported position stays";
        }
        EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
        EXPECT_EQ(7, own.m_nMovementMode) << "the slide runs";
    }
}

// Only an own player with a model answers a slide and leaves its state; without one only the
// slide runs.
TEST_F(PlayerControllerTest, SlideNoticeWithoutAModelOnlySlides)
{
    CModelVisual noModel{nullptr};
    Place(other, 0.0f, 3000.0f);
    for (const bool hasModel : {true, false}) {
        SCOPED_TRACE(hasModel);
        own.m_pVisual = hasModel ? static_cast<IActorVisual*>(&visual) : &noModel;
        controller.Reset();
        own.ResetMode();
        controller.StartAttackFollow(kOtherId, 100.0f, 1);
        ASSERT_EQ(PLAYER_STATE_ATTACK_FOLLOW, controller.GetState());
        socket.writes.clear();
        const int32_t point[3] = {1000, 0, 0};
        // With a model the notice ends the attack-follow, drops the attack target and answers.
        // Without one the state and the target stay as they were, and no 6/14 goes out.
        controller.OnSlideNotice(&own, point, 0, false);
        EXPECT_EQ(hasModel ? PLAYER_STATE_NONE : PLAYER_STATE_ATTACK_FOLLOW, controller.GetState());
        const auto sent = Sent();
        EXPECT_EQ(hasModel, !sent.empty() && sent[0] == std::make_pair(6, 14));
        EXPECT_EQ(hasModel ? 0 : kOtherId, own.GetTargetId(CLocalPlayer::TARGET_ENGAGED));
        EXPECT_EQ(7, own.m_nMovementMode) << "the slide runs";
    }
    // The empty visual is local to this test, so the player has to be pointed back at the
    // fixture's visual before it is destroyed.
    own.m_pVisual = &visual;
}

TEST_F(PlayerControllerTest, FlaggedSlideNoticeEndsAtTheProbePointInFrontOfTheModel)
{
    struct S_CASE {
        bool flag;
        int32_t modelNumber;
        int8_t heading;
        float x, z;   // where the own player ends, in units
    };
    // Entry 0 of variant 0 is (-103.23, 13.15, 45.23); entry 4 (-6.81, 15.2, -166.41) turned by
    // heading -45 puts its z onto x; an index past the table adds nothing.
    const S_CASE cases[] = {
        {false, 0, 0, 0.0f, 0.0f},
        {true, 0, 0, -103.23f, 45.23f},
        {true, 4, -45, -166.41f, 6.81f},
        {true, 11, 0, 0.0f, 0.0f},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.modelNumber << " " << int(c.heading));
        socket.writes.clear();
        // Set before Place, which syncs the model, so the model is already turned when the notice
        // arrives.
        own.m_nHeading = c.heading;
        Place(own, 0.0f, 0.0f);
        model.GetAppearance()->SetModelNumber(c.modelNumber);
        // Lies 50 units along x, yet no case expects an x of 50. The reported position is taken
        // from the model at the origin plus the probe offset, not from the slide's end point.
        const int32_t point[3] = {50000, 0, 0};
        controller.OnSlideNotice(&own, point, c.heading, c.flag);
        // The offset is computed in floats and stored as whole thousandths, so two thousandths of
        // rounding are allowed.
        EXPECT_NEAR(c.x * 1000.0f, static_cast<float>(own.m_StartPosition.x), 2.0f);
        EXPECT_NEAR(c.z * 1000.0f, static_cast<float>(own.m_StartPosition.z), 2.0f);
        ASSERT_FALSE(socket.writes.empty());
        EXPECT_EQ(std::make_pair(6, 14), Sent()[0]);
    }
}

TEST_F(PlayerControllerTest, ControlsTakenIgnoreGuardedCommandsUntilGivenBack)
{
    controller.OnControlsSuspended();
    EXPECT_TRUE(controller.AreControlsSuspended());
    const S_TASK_MESSAGE autorun(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_AUTORUN);
    // Autorun would change the state at once, so finding no state afterwards shows that the
    // command was dropped.
    controller.HandleMessage(autorun);
    EXPECT_EQ(PLAYER_STATE_NONE, controller.GetState());
    Input(kInputForward);
    controller.StepOwnPlayer(kSubStep);
    EXPECT_EQ(0.0f, ModelPosition().z) << "no step while the controls are taken";
    // Given in thousandths: the model has to stand at x 5, and the start position keeps the raw
    // 7000 in z.
    const int32_t point[3] = {5000, 0, 7000};
    controller.OnControlsRestored(point);
    EXPECT_FALSE(controller.AreControlsSuspended());
    EXPECT_EQ(5.0f, ModelPosition().x);
    EXPECT_EQ(7000, own.m_StartPosition.z);
}

// Lives outside the test because the refresher below is a lambda without captures and can reach
// only a variable like this one.
int g_nTargetRefreshes = 0;

TEST_F(PlayerControllerTest, TheTargetIsRefreshedOnlyBeforeAnActionAnEngagementOrAnApproach)
{
    g_nTargetRefreshes = 0;
    controller.SetTargetRefresher([] { ++g_nTargetRefreshes; });
    for (int i = 0; i < 5; ++i)
        controller.UpdateState();
    EXPECT_EQ(0, g_nTargetRefreshes) << "no refresh from the frame step";
    struct Case {
        int32_t subId;
        bool suspended;
        int refreshes;
    };
    // The same engage command appears with and without the controls taken: 1 refresh against 0
    // shows that the guard comes before the refresh. Following and a change of target do not
    // refresh at all.
    const Case cases[] = {
        {PLAYER_CMD_ACTION, false, 1},         {PLAYER_CMD_ENGAGE, false, 1},
        {PLAYER_CMD_APPROACH_TARGET, false, 1}, {PLAYER_CMD_ENGAGE, true, 0},
        {PLAYER_CMD_FOLLOW, false, 0},         {PLAYER_CMD_TARGET_CHANGED, false, 0},
    };
    for (const Case& c : cases) {
        g_nTargetRefreshes = 0;
        if (c.suspended)
            controller.OnControlsSuspended();
        // Sent without parameters, since the test counts refreshes and does not look at what the
        // command does afterwards.
        controller.HandleMessage(S_TASK_MESSAGE(kTaskPlayerControl, TASK_KIND_DATA, c.subId));
        EXPECT_EQ(c.refreshes, g_nTargetRefreshes) << c.subId << (c.suspended ? " suspended" : "");
        if (c.suspended) {
            const int32_t point[3] = {0, 0, 0};
            // Gives the controls back before the next row, which expects its command to be handled
            // normally.
            controller.OnControlsRestored(point);
        }
        controller.Reset();
    }
    controller.SetTargetRefresher(nullptr);
}

// ------------------------------------------------------------------------------------------
// Position reports

TEST_F(PlayerControllerTest, PendingReportNeedsMoreThanTwentyUnits)
{
    struct S_CASE {
        float distance;
        bool reported;
    };
    // The limit is strict: exactly 20 units stay unreported, 21 go out.
    const S_CASE cases[] = {{20.0f, false}, {21.0f, true}};
    for (const S_CASE& c : cases) {
        socket.writes.clear();
        Place(own, 0.0f, 0.0f);
        // Moves the actor but not its start position, which marks the place last reported. The gap
        // between the two is the distance that the report measures.
        own.m_Position.z = static_cast<int32_t>(c.distance * 1000.0f);
        controller.RequestPositionSync();
        controller.ReportOwnPosition(own, 0, 0);
        EXPECT_EQ(c.reported, !socket.writes.empty()) << c.distance;
    }
}

TEST_F(PlayerControllerTest, StraightMoveOfTenPointSixUnitsReportsOneSegmentOfTen)
{
    own.m_Position.x = 10600;
    own.m_nHeading = 5;
    controller.ReportOwnPosition(own, 0, 1);
    ASSERT_EQ(1u, socket.writes.size());
    // 6/18: direction -45 (+x), distance 10, the actor's heading, height change 0.
    EXPECT_EQ((Bytes{6, 18, socket.writes[0][2], socket.writes[0][3], 0xD3, 0, 10, 5, 0, 0}), socket.writes[0]);
    EXPECT_EQ(10600, own.m_StartPosition.x) << "the remainder below a whole unit is not reported but kept";
}

TEST_F(PlayerControllerTest, TurnInPlaceSendsTheDirectionOnce)
{
    own.m_nHeading = 12;
    controller.ReportOwnPosition(own, 1, 0);
    // The same call again with nothing changed: heading 12 has already been sent, so the log stays
    // at one write.
    controller.ReportOwnPosition(own, 1, 0);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ((Bytes{6, 1, socket.writes[0][2], socket.writes[0][3], 12}), socket.writes[0]);
}

TEST_F(PlayerControllerTest, NoEndOfMoveReportWhileARecordedStreamPlays)
{
    CRecordedPlayer replay(0x12345);
    ASSERT_TRUE(replay.started);
    // 50 units is far more than the 10.6 that are reported in the straight move above, so the
    // silence here comes from the replay and not from too short a move.
    own.m_Position.x = 50000;
    controller.ReportOwnPosition(own, 1, 1);
    EXPECT_TRUE(socket.writes.empty());
}

// A walk around the end of a wall: up +z past the wall's end, then across it to +x.
void WalkAroundWall(CPlayerController& controller, int points)
{
    S_POSITION_SYNC& sync = controller.GetSync();
    sync.nTrailCount = 0;
    for (int i = 1; i <= points; ++i) {
        // Four points give z 85, 110, 135 and 160 with x at 0. With a wall ending at z 150, only
        // the last one has a free way across to +x.
        const float p[3] = {0.0f, 0.0f, 100.0f * static_cast<float>(i) / static_cast<float>(points) + 60.0f};
        controller.AppendTrailPoint(p);
    }
}

TEST_F(PlayerControllerTest, CornerRouteReportsSegmentsAroundTheWall)
{
    CWallCollision wall;
    wall.wallX = 50.0f;
    wall.wallEndZ = 150.0f;   // the wall ends at z = 150
    WalkAroundWall(controller, 4);
    const float corner[3] = {100.0f, 0.0f, 160.0f};
    controller.AppendTrailPoint(corner);
    // The straight line from the origin to (100, 160) crosses the wall, because it starts at z 0,
    // short of the wall's end at 150. The route has to go up to z 160 first and then across, which
    // makes at least two segments.
    own.m_Position = {100000, 0, 160000};
    own.m_nHeading = 0;
    controller.ReportOwnPosition(own, 0, 1);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(std::make_pair(6, 45), Sent()[0]);
    const Bytes& r = socket.writes[0];
    EXPECT_GE(r[4], 2) << "two or more segments";
    EXPECT_EQ(100000, own.m_StartPosition.x);
    EXPECT_EQ(160000, own.m_StartPosition.z);
    // The report uses up the trail, so the next route starts with no old points.
    EXPECT_EQ(0, controller.GetSync().nTrailCount);
}

TEST_F(PlayerControllerTest, RouteOfElevenKeptPointsFallsBackToTheStraightSegment)
{
    // Every trail point is a node: a wall behind each one, so no point past it is reachable.
    class CZigZag : public IMapCollision {
    public:
        CZigZag() { m_pPrevious = SetMapCollision(this); }
        ~CZigZag() override { SetMapCollision(m_pPrevious); }
        int32_t QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT&) override
        {
            // Only steps of at most 12 units in z pass.
            return std::fabs(to.z - from.z) <= 12.0f && std::fabs(to.x - from.x) <= 12.0f ? 1 : 0;
        }

    private:
        IMapCollision* m_pPrevious = nullptr;
    } zigzag;
    struct S_CASE {
        int points;
        int expectedId;
    };
    // Nine kept points fit with their last leg; eleven do not.
    const S_CASE cases[] = {{9, 45}, {11, 18}};
    for (const S_CASE& c : cases) {
        socket.writes.clear();
        Place(own, 0.0f, 0.0f);
        controller.GetSync().nTrailCount = 0;
        for (int i = 1; i <= c.points; ++i) {
            const float p[3] = {0.0f, 0.0f, 10.0f * static_cast<float>(i)};
            controller.AppendTrailPoint(p);
        }
        // Ends 5 units past the last trail point, at z 95 or 115, so one more short leg is needed
        // after the kept points.
        own.m_Position = {0, 0, (c.points * 10 + 5) * 1000};
        controller.ReportOwnPosition(own, 0, 1);
        ASSERT_EQ(1u, socket.writes.size()) << c.points;
        // 6/45 carries a route of several segments and 6/18 a single straight one. Too many points
        // therefore still produce one report, only a simpler one.
        EXPECT_EQ(c.expectedId, socket.writes[0][1]) << c.points;
    }
}

TEST_F(PlayerControllerTest, TrailKeepsAHundredPointsAndSkipsRepeats)
{
    const float p[3] = {1.0f, 2.0f, 3.0f};
    // The result tells whether the point was stored: 1 for a new one, 0 for a repeat of the last.
    EXPECT_EQ(1, controller.AppendTrailPoint(p));
    EXPECT_EQ(0, controller.AppendTrailPoint(p));
    // With the point already stored, 121 different points are offered. The trail stops growing at
    // its capacity and does not write past it.
    for (int i = 0; i < 120; ++i) {
        const float q[3] = {static_cast<float>(i), 0.0f, 0.0f};
        controller.AppendTrailPoint(q);
    }
    EXPECT_EQ(kTrailCapacity, controller.GetSync().nTrailCount);
}

TEST_F(PlayerControllerTest, FastTurnRestartsTheTurnRing)
{
    S_POSITION_SYNC& sync = controller.GetSync();
    // Earlier steps may have left turn data behind. The last facing of 0 is the base for the first
    // case, and the 10 that this case leaves is the base for the second.
    sync.nTurnIndex = 0;
    sync.nLastFacing = 0;
    sync.fAccumulated = 0.0f;
    struct S_CASE {
        uint8_t facing;
        uint32_t count;
    };
    // 10 units in 0.2 s is 50 per second: kept; 30 more is 150 per second: the ring restarts.
    const S_CASE cases[] = {{10, 1}, {40, 0}};
    for (const S_CASE& c : cases) {
        CPlayerControllerAccess::SetFacing(controller, c.facing);
        controller.UpdatePositionSync(own, model, 0.2f);
        EXPECT_EQ(c.count, sync.nTurnCount) << static_cast<int>(c.facing);
    }
}

TEST_F(PlayerControllerTest, HeadingHelpersAgreeOnTheAxes)
{
    struct S_CASE {
        int32_t dx, dz;
        int32_t heading;
    };
    const S_CASE cases[] = {{0, 10, 0}, {10, 0, -45}, {-10, 0, 45}, {0, -10, -90}};
    for (const S_CASE& c : cases) {
        int8_t direction = 0;
        int32_t distance = 0;
        GetHeadingAndDistance(direction, distance, c.dx, c.dz);
        EXPECT_EQ(c.heading, direction) << c.dx << "," << c.dz;
        EXPECT_EQ(10, distance);
        const S_VECTOR4 v = {static_cast<float>(c.dx), 0.0f, static_cast<float>(c.dz), 0.0f};
        // Straight back is half a turn in either direction, so -90 and 90 mean the same. The two
        // helpers choose different signs for it, and this line maps one to the other.
        EXPECT_EQ(c.heading == -90 ? 90 : c.heading, HeadingOfVector(v));
    }
    // The table holds direction vectors scaled by 1000. These entries match the signs above: 0 is
    // +z, -45 is +x and 90 is -z.
    EXPECT_EQ(1000, HeadingEntry(0).z);
    EXPECT_EQ(1000, HeadingEntry(-45).x);
    EXPECT_EQ(-1000, HeadingEntry(90).z);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
