// Projectiles on a real effect-command task whose heads are made by the fake engine access, with
// actors, models and the world from fakes: launches and what cancels them, the flight time from
// distance, the arc, the phases, homing and its end, scatter, the clear command and the point
// table of command 35.
#include "EffectFamilyFixture.h"

#include "Client/Actor/Models/EffectModel.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/LaunchPointTable.h"
#include "Client/Base/GameClock.h"
#include "Client/Data/UserOptions.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/GameEffectFamilies.h"
#include "Client/Visual/Effects/ProjectileWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

// Drives CProjectileFamily through effect commands and checks the projectiles, their head effects,
// body models and driver records frame by frame. CShotActors and CShotWorld answer the family's
// questions about positions, ground, scatter and trails, and record the messages it sends. A test
// places actors, launches with Shoot or a raw Command, advances time with Frame and looks at the
// projectile through Only. Most checks also count drivers, live effects and registered models,
// because a shot owns one of each and has to give them all back when it ends. Command 25 clears
// the shots between cases.
constexpr int32_t kOwn = kFakeOwnPlayer;
constexpr int32_t kOther = 0x01000022;
constexpr int32_t kTarget = 0x01000033;
constexpr int32_t kObject = static_cast<int32_t>(0xA5000004u); // kind 4, not followed
// The head definition that SetUp writes into the tables, so a launch with this number finds its
// effect; 4444 in a later test does not.
constexpr uint32_t kHead = 2009;

// Actors stand where their model's reference point is; no bone has a matrix, so every point of
// the fallback list (bone 0, no offset) resolves to the reference point.
class CShotActors : public CFakeActors {
public:
    bool FindModel(int32_t id, S_EFFECT_ACTOR_MODEL& out) override
    {
        const auto it = actors.find(id);
        // An actor can be known and still have no model: erasing its id from withModel makes this
        // fail while the actor stays in the map.
        if (it == actors.end() || !withModel.count(id))
            return false;
        out = S_EFFECT_ACTOR_MODEL();
        out.target.nActorId = id;
        out.nLoaded = 1;
        out.vPosition = it->second.vPosition;
        out.vReferencePoint = it->second.vPosition;
        return true;
    }

    // Creates the actor or, for a known id, overwrites its place, which is how tests move a target
    // in flight.
    void Place(int32_t id, int32_t kind, float x, float y, float z, int8_t heading = 0)
    {
        S_EFFECT_ACTOR& a = actors[id];
        a.nId = id;
        a.nKind = kind;
        a.vPosition = {x, y, z, 1.0f};
        a.nHeading = heading;
        withModel.insert(id);
    }
    void Remove(int32_t id)
    {
        // Both entries go, so neither the actor lookup nor the model lookup finds the id any more.
        actors.erase(id);
        withModel.erase(id);
    }

    std::set<int32_t> withModel;
};

// Stands in for the world: the aim point is the actor's own position, the ground is flat at
// fGround, and sent messages are kept for the test to read.
class CShotWorld : public IProjectileWorld {
public:
    bool GetAimPoint(int32_t, int32_t targetId, S_VECTOR4& out) override
    {
        const auto it = pActors->actors.find(targetId);
        if (it == pActors->actors.end())
            return false;
        out = it->second.vPosition;
        return true;
    }
    float GetGroundHeight(float, float, float) override { return fGround; }
    int32_t RandomScatter() override
    {
        // Queued numbers are handed out in order. With none left it returns 5000, the middle of
        // the range, which means no scatter.
        const int32_t r = randoms.empty() ? 5000 : randoms.front();
        if (!randoms.empty())
            randoms.pop_front();
        return r;
    }
    void GetTrail(int32_t, int32_t& model, int32_t& texture) override
    {
        model = 0;
        texture = 0;
    }
    void Send(S_TASK_MESSAGE& msg) override { sent.push_back(msg); }

    CShotActors* pActors = nullptr;
    float fGround = 7.0f;
    std::deque<int32_t> randoms;
    // Grows with each message; a test that counts messages clears it before the launch.
    std::vector<S_TASK_MESSAGE> sent;
};

// The shooter is the own player (the fakes' own id).
class Projectiles : public EffectTaskFixture<CShotActors> {
protected:
    void SetUp() override
    {
        // The tables, files, world and point table are in place before StartTask, so the task
        // finds them when it starts.
        WriteTables({kHead}, {{0, 0, 100}, {4, 0, 100}, {5, 0, 100}});
        // An empty point map: every actor's points are the one fallback point.
        m_Files.files[kAttachmentPointFileId] = tools::BuildAttachmentPointMap({});
        m_Files.files[kItemGlowFileId] = tools::BuildItemGlowTable({});
        m_World.pActors = &m_Actors;
        Shots().SetWorld(&m_World);
        Shots().SetPointTable(&m_Points);
        StartTask(true, false);
        m_Actors.Place(kOwn, 2, 0.0f, 0.0f, 0.0f);
        m_Actors.Place(kOther, 2, 0.0f, 0.0f, 100.0f);
        m_Actors.Place(kTarget, 2, 1000.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        EffectTaskFixture::TearDown();
        // The model registry is global and outlives the fixture, so bodies left by one test would
        // otherwise be counted in the next.
        g_EffectModelRegistry.Shutdown();
    }
    CProjectileFamily& Shots() { return m_Families.GetProjectiles(); }
    // Command 34: head, body number and a flight time; point set 2 of the shooter.
    void Shoot(int32_t shooter, int32_t target, uint32_t head, int32_t body, float seconds)
    {
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 34, shooter, target, head, body, 2, 0,
                               FloatToPayload(seconds)));
    }
    // The one projectile in flight (null when there is not exactly one).
    S_PROJECTILE* Only()
    {
        return Shots().GetProjectiles().size() == 1 ? *Shots().GetProjectiles().begin() : nullptr;
    }
    // Looked up by key at each call instead of being held, since the model leaves the registry
    // when the shot ends.
    CEffectModel* Body(const S_PROJECTILE& p) { return g_EffectModelRegistry.Find(p.nBodyKey); }
    // Each projectile is driven by one active type-0 record, so this count should match the number
    // of projectiles; a higher one means a record was left behind.
    uint32_t Drivers() { return m_Task.GetEffectList().CountActive(0); }

    CShotWorld m_World;
    CLaunchPointTable m_Points;
};

} // namespace

// The time is the squared distance over 3000 squared, held between 0.05 and 1 second. A distance
// of 1500 gives 0.25, 300 would give 0.01 and is raised to 0.05, and 6000 would give 4 and is cut
// to 1.
TEST_F(Projectiles, TheBoltsFlightTimeFollowsTheSquaredDistanceAndIsReportedToTheSceneEvents)
{
    const struct {
        float distance;
        float seconds;
    } cases[] = {{300.0f, 0.05f}, {1500.0f, 0.25f}, {3000.0f, 1.0f}, {6000.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // The shooter stands at z 100 too, so the distance between them is exactly the number in
        // the case.
        m_Actors.Place(kTarget, 2, c.distance, 0.0f, 100.0f); // along x from the shooter
        m_World.sent.clear();
        // The 9 seconds in the last word must not show up in the result, since the time of this
        // command comes from the distance.
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 30, kOther, kTarget, 0, 77, 1,
                               FloatToPayload(9.0f)));
        S_PROJECTILE* p = Only();
        ASSERT_NE(nullptr, p);
        EXPECT_FLOAT_EQ(c.seconds, p->fFlightTime);
        ASSERT_EQ(1u, m_World.sent.size());
        const S_TASK_MESSAGE& report = m_World.sent[0];
        EXPECT_EQ(kTaskClassSceneEvents, report.nClassCode);
        EXPECT_EQ(0, report.nId);
        EXPECT_EQ(TASK_KIND_DATA, report.nKind);
        EXPECT_EQ(1, report.nSubId);
        // The 77 from the command comes back beside the flight time, so a receiver can tell which
        // launch is meant.
        EXPECT_EQ(77, report.anParam[0]);
        EXPECT_FLOAT_EQ(c.seconds, PayloadToFloat(report.anParam[1]));
        // The bolt carries head 2009 and body 1; another player's shot is of category 3, which
        // counts on counter 5.
        ASSERT_NE(nullptr, m_Task.FindEffect(p->nHead));
        EXPECT_EQ(5, m_Task.FindEffect(p->nHead)->m_nCategory);
        ASSERT_NE(nullptr, Body(*p));
        // Clears the shot, because Only returns null as soon as a second one is in flight.
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));
    }
}

// A refused launch must leave nothing behind, so each case checks all four places where a
// half-made shot could remain: the projectile set, the drivers, the live effects and the models.
TEST_F(Projectiles, ALaunchWithAMissingPieceLaunchesNothing)
{
    const struct {
        const char* name;
        int32_t shooter;
        int32_t target;
        uint32_t head;
        int32_t body;
    } cases[] = {
        {"neither head nor body", kOwn, kTarget, 0, 0},
        {"shooter unknown", 0x01000099, kTarget, kHead, 1},
        {"target unknown", kOwn, 0x01000099, kHead, 1},
        {"head definition unknown and no body", kOwn, kTarget, 4444, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shoot(c.shooter, c.target, c.head, c.body, 1.0f);
        EXPECT_TRUE(Shots().GetProjectiles().empty());
        EXPECT_EQ(0u, Drivers());
        EXPECT_EQ(0u, m_Task.GetLiveCount());
        EXPECT_EQ(0u, g_EffectModelRegistry.GetCount());
    }
    // A shooter whose model is not shown launches nothing either.
    m_Actors.withModel.erase(kOwn);
    // The shooter is still a known actor here; just its model lookup fails, and that is enough to
    // refuse the launch.
    Shoot(kOwn, kTarget, kHead, 1, 1.0f);
    EXPECT_TRUE(Shots().GetProjectiles().empty());
}

// Checks the arc as a plain calculation first and then on a launched shot. The rise fits 2 *
// height * t * (1 - t): for height 50 it is 25 at t = 0.5, 18.75 at t = 0.25, and zero at both
// ends.
TEST_F(Projectiles, TheArcRisesHalfItsHeightAboveTheLineAtItsMiddle)
{
    const S_VECTOR4 start = {0.0f, 10.0f, 0.0f, 1.0f};
    const S_VECTOR4 end = {1000.0f, 10.0f, 0.0f, 1.0f};
    const struct {
        float height;
        float t;
        float x;
        float y;
    } cases[] = {{0.0f, 0.5f, 500.0f, 10.0f}, {0.0f, 0.25f, 250.0f, 10.0f}, {50.0f, 0.5f, 500.0f, 35.0f},
                 {50.0f, 0.0f, 0.0f, 10.0f},  {50.0f, 1.0f, 1000.0f, 10.0f}, {50.0f, 0.25f, 250.0f, 28.75f}};
    for (const auto& c : cases) {
        S_VECTOR4 position, direction;
        // The fifth argument is the previous position and the sixth the previous direction, which
        // is used when the shot has not moved.
        CProjectileFamily::ArcPosition(start, end, c.height, c.t, start, {1.0f, 0.0f, 0.0f, 0.0f}, position,
                                       direction);
        EXPECT_FLOAT_EQ(c.x, position.x) << c.height << " " << c.t;
        EXPECT_FLOAT_EQ(c.y, position.y) << c.height << " " << c.t;
        EXPECT_FLOAT_EQ(0.0f, position.z);
    }
    // Equal positions keep the previous direction.
    S_VECTOR4 position, direction;
    // At t = 0 the new position equals the previous one, so there is no movement to take a
    // direction from and the z direction passed in must come back.
    CProjectileFamily::ArcPosition(start, end, 50.0f, 0.0f, start, {0.0f, 0.0f, 1.0f, 0.0f}, position, direction);
    EXPECT_FLOAT_EQ(1.0f, direction.z);

    // A launch over 1000 with arc factor 0.05 rises 25 above the line at mid-flight.
    Shoot(kOwn, kTarget, kHead, 1, 1.0f);
    S_PROJECTILE* p = Only();
    ASSERT_NE(nullptr, p);
    EXPECT_FLOAT_EQ(50.0f, p->fArcHeight);
    // Two frames are needed for half a second of flight: the first update leaves the shot at its
    // start, and the second places it where the first frame's 0.5 seconds bring it, halfway to
    // 1000.
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(500.0f, p->vPosition.x);
    EXPECT_FLOAT_EQ(25.0f, p->vPosition.y);
    EXPECT_FLOAT_EQ(500.0f, Body(*p)->m_vPosition.x);
    // The own player's shots are of category 2, which counts on counter 4.
    EXPECT_EQ(4, m_Task.FindEffect(p->nHead)->m_nCategory);
}

// Follows one shot through flight, arrival and fade. On arrival the head goes at once, while the
// body and its driver stay for another second as the opacity falls to zero.
TEST_F(Projectiles, AShotArrivesLosesItsHeadAndFadesItsBodyForASecond)
{
    Shoot(kOther, kTarget, kHead, 1, 0.5f);
    S_PROJECTILE* p = Only();
    ASSERT_NE(nullptr, p);
    const S_EFFECT_OBJ* driver = p->pDriver;
    // The numbers fit a flight that counts the frames before the current update: 0.3 seconds at
    // the second one, still under 0.5, and 0.6 at the third, which is therefore the arrival.
    Frame(0.3f);
    Frame(0.3f);
    EXPECT_EQ(1, CProjectileFamily::GetPhase(driver));
    Frame(0.1f);
    EXPECT_EQ(2, CProjectileFamily::GetPhase(driver));
    EXPECT_EQ(0u, p->nHead);
    EXPECT_EQ(0u, m_Task.GetLiveCount());
    EXPECT_FLOAT_EQ(1000.0f, p->vPosition.x);
    // The fade takes one second and counts this frame in full: 1 - 0.25 = 0.75, and 0.5 after the
    // next quarter.
    Frame(0.25f);
    EXPECT_FLOAT_EQ(0.75f, Body(*p)->m_fOpacity);
    // Phase 2 keeps the body on a target that moves.
    m_Actors.Place(kTarget, 2, 1200.0f, 5.0f, 40.0f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(0.5f, Body(*p)->m_fOpacity);
    EXPECT_FLOAT_EQ(1200.0f, Body(*p)->m_vPosition.x);
    EXPECT_FLOAT_EQ(40.0f, Body(*p)->m_vPosition.z);
    // More than the half second that remains, so the shot ends in this frame and releases its body
    // and driver.
    Frame(0.6f);
    EXPECT_TRUE(Shots().GetProjectiles().empty());
    EXPECT_EQ(0u, g_EffectModelRegistry.GetCount());
    EXPECT_EQ(0u, Drivers());
}

// Even without flight time the shot gets one update at its start before it arrives; a launch does
// not jump to the target in its first frame.
TEST_F(Projectiles, AFlightTimeOfZeroStartsAtTheStartAndArrivesInTheNextUpdate)
{
    Shoot(kOther, kTarget, kHead, 1, 0.0f);
    S_PROJECTILE* p = Only();
    ASSERT_NE(nullptr, p);
    Frame(0.016f);
    EXPECT_FLOAT_EQ(0.0f, p->vPosition.x);
    EXPECT_FLOAT_EQ(100.0f, p->vPosition.z);
    EXPECT_EQ(1, CProjectileFamily::GetPhase(p->pDriver));
    Frame(0.016f);
    EXPECT_FLOAT_EQ(1000.0f, p->vPosition.x);
    EXPECT_FLOAT_EQ(0.0f, p->vPosition.z);
    EXPECT_EQ(2, CProjectileFamily::GetPhase(p->pDriver));
}

// Unlike an arrival, losing the target skips the fade: head, body and driver are all gone after
// the same frame.
TEST_F(Projectiles, AHomingShotWhoseTargetDiesVanishesInThatFrame)
{
    Shoot(kOther, kTarget, kHead, 1, 1.0f);
    ASSERT_NE(nullptr, Only());
    // A target id other than zero marks a homing shot; shots at a fixed place carry zero.
    EXPECT_EQ(kTarget, Only()->nTargetId);
    Frame(0.2f);
    m_Actors.Remove(kTarget);
    Frame(0.2f);
    EXPECT_TRUE(Shots().GetProjectiles().empty());
    EXPECT_EQ(0u, m_Task.GetLiveCount());
    EXPECT_EQ(0u, g_EffectModelRegistry.GetCount());
    EXPECT_EQ(0u, Drivers());
}

// Covers two kinds of fixed destination, an object that is not followed and a point scattered
// around the target. In both the target id is zero, so the shot does not home.
TEST_F(Projectiles, AnObjectTargetGivesAFixedDestinationAndAScatteredBoltLandsOnTheGroundNearby)
{
    m_Actors.Place(kObject, 4, 800.0f, 30.0f, 0.0f);
    Shoot(kOther, kObject, kHead, 1, 1.0f);
    ASSERT_NE(nullptr, Only());
    EXPECT_EQ(0, Only()->nTargetId);
    EXPECT_FLOAT_EQ(800.0f, Only()->vDestination.x);
    Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));

    // The offset is (number - 5000) / 100, which spans -50 to 50. A draw of 2500 gives -25 and
    // 7550 gives 25.5.
    const struct {
        int32_t rx;
        int32_t rz;
        float dx;
        float dz;
    } cases[] = {{0, 10000, -50.0f, 50.0f}, {5000, 5000, 0.0f, 0.0f}, {10000, 0, 50.0f, -50.0f}, {2500, 7550, -25.0f, 25.5f}};
    for (const auto& c : cases) {
        // The first number drawn is used for x and the second for z, so the order in this queue
        // matters.
        m_World.randoms = {c.rx, c.rz};
        // Command 29 with p4 = 0 lands near the target instead of on it.
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 29, kOther, kTarget, 0, 0, 0, FloatToPayload(0.0f)));
        S_PROJECTILE* p = Only();
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0, p->nTargetId);
        EXPECT_NEAR(1000.0f + c.dx, p->vDestination.x, 0.001f);
        EXPECT_NEAR(c.dz, p->vDestination.z, 0.001f);
        // The height is that of the ground from the fake world, 7, and not the target's own height
        // of 0.
        EXPECT_FLOAT_EQ(7.0f, p->vDestination.y);
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));
    }
}

// Clears two shots in flight and checks that everything they owned was given back, once directly
// and once by using up the record pool.
TEST_F(Projectiles, ClearingMidFlightLeavesNoBodyHeadOrRecord)
{
    Shoot(kOther, kTarget, kHead, 1, 1.0f);
    Shoot(kOwn, kTarget, kHead, 1, 1.0f);
    Frame(0.1f);
    ASSERT_EQ(2u, Shots().GetProjectiles().size());
    ASSERT_EQ(2u, g_EffectModelRegistry.GetCount());
    ASSERT_EQ(2u, m_Task.GetLiveCount());
    Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));
    EXPECT_TRUE(Shots().GetProjectiles().empty());
    EXPECT_EQ(0u, g_EffectModelRegistry.GetCount());
    EXPECT_EQ(0u, m_Task.GetLiveCount());
    EXPECT_EQ(0u, Drivers());
    // One more frame after the clear shows that no driver record is still being run or comes back.
    Frame(0.1f);
    EXPECT_EQ(0u, Drivers());
    // The lists hand out all their type-0 records again.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(nullptr, m_Task.GetEffectList().GetEffectObj(0));
    // The pool holds 100 type-0 records. Had either cleared driver not been returned, the loop
    // above would have run out early.
    EXPECT_EQ(nullptr, m_Task.GetEffectList().GetEffectObj(0));
}

// Shots with different flight times end in different updates, each removing its own record while
// the list is being run. The others must neither be skipped nor lost.
TEST_F(Projectiles, ShotsEndingInTheirOwnCallbacksLeaveTheRestFlying)
{
    for (float seconds : {0.0f, 0.3f, 0.0f, 0.6f})
        Shoot(kOther, kTarget, kHead, 1, seconds);
    ASSERT_EQ(4u, Drivers());
    float elapsed = 0.0f;
    // The longest shot needs 0.6 seconds of flight and one of fading, so the limit of 5 seconds
    // just keeps a shot that never ends from hanging the test.
    while (!Shots().GetProjectiles().empty() && elapsed < 5.0f) {
        Frame(0.25f);
        elapsed += 0.25f;
        // Checked after every frame, so a record lost or left over shows up in the step where it
        // happens.
        EXPECT_EQ(Shots().GetProjectiles().size(), Drivers());
    }
    EXPECT_TRUE(Shots().GetProjectiles().empty());
    EXPECT_EQ(0u, g_EffectModelRegistry.GetCount());
}

// The second release has to be ignored. If it put the record on the free list again, two later
// callers would receive the same record.
TEST_F(Projectiles, ARecordReleasedTwiceGoesBackToItsFreeListOnce)
{
    CEffectList& lists = m_Task.GetEffectList();
    S_EFFECT_OBJ* record = lists.GetEffectObj(0);
    S_EFFECT_OBJ* other = lists.GetEffectObj(0);
    lists.ReleaseEffectObj(record, 0);
    lists.ReleaseEffectObj(record, 0);
    EXPECT_EQ(1u, lists.CountActive(0));
    EXPECT_EQ(other, lists.GetActiveHead(0));
    // A set, so a record handed out twice is counted once: one still active and 99 new ones must
    // make 100 different addresses.
    std::set<S_EFFECT_OBJ*> handedOut = {other};
    for (int i = 0; i < 99; ++i) {
        S_EFFECT_OBJ* r = lists.GetEffectObj(0);
        ASSERT_NE(nullptr, r);
        handedOut.insert(r);
    }
    EXPECT_EQ(100u, handedOut.size());
    EXPECT_EQ(nullptr, lists.GetEffectObj(0));
}

// The message carries a handle to a stored point, and the table gives the point out as many times
// as it was stored for, here twice.
TEST_F(Projectiles, AShotAtAPointLaunchesOncePerDeliveryItWasStoredFor)
{
    S_TASK_MESSAGE msg;
    // Coordinates are whole thousandths of a unit, so 500000 arrives as 500.0, -2000 as -2.0 and
    // 250500 as 250.5.
    ASSERT_TRUE(MakeEffectCommand35(kOther, {500000, -2000, 250500}, {static_cast<int32_t>(kHead), 1, 2}, 2, 1.0f, msg));
    // Scheduled copies arrive queued; the point is in the table, not at an address.
    msg.nQueued = 1;
    S_TASK_MESSAGE first = msg, second = msg, third = msg;
    // The builder stored the point in the program's table; this family reads the test's one.
    int32_t point[3];
    ASSERT_TRUE(GetLaunchPointTable().Take(static_cast<uint32_t>(msg.anParam[1]), point));
    EXPECT_EQ(500000, point[0]);
    // Moves the point into the table that the fixture gave the family, again for two deliveries,
    // and all three message copies then share the new handle.
    const uint32_t handle = m_Points.Store(point[0], point[1], point[2], 2);
    first.anParam[1] = second.anParam[1] = third.anParam[1] = static_cast<TaskPayloadWord>(handle);

    Command(first);
    ASSERT_EQ(1u, Shots().GetProjectiles().size());
    const S_PROJECTILE* p = *Shots().GetProjectiles().begin();
    EXPECT_FLOAT_EQ(500.0f, p->vDestination.x);
    EXPECT_FLOAT_EQ(-2.0f, p->vDestination.y);
    EXPECT_FLOAT_EQ(250.5f, p->vDestination.z);
    EXPECT_EQ(0, p->nTargetId);
    Command(second);
    EXPECT_EQ(2u, Shots().GetProjectiles().size());
    // A delivery beyond those it was stored for finds nothing.
    Command(third);
    EXPECT_EQ(2u, Shots().GetProjectiles().size());
    Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));

    // Stale and made-up handles launch nothing, and no payload word is taken for an address.
    const uint32_t stale = m_Points.Store(1000, 0, 0, 1);
    for (uint32_t i = 0; i < CLaunchPointTable::kSlotCount; ++i)
        m_Points.Store(0, 0, 0, 1);
    int32_t local[3] = {1, 2, 3};
    // Four words that match no stored point: an outdated handle, zero, an arbitrary number and the
    // address of a local array. The last would yield a usable point if the family read through it.
    for (TaskPayloadWord word : {static_cast<TaskPayloadWord>(stale), static_cast<TaskPayloadWord>(0),
                                 static_cast<TaskPayloadWord>(0x7FFFFFC0), reinterpret_cast<TaskPayloadWord>(local)}) {
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 35, kOther, word, kHead, 1, 2, 0,
                               FloatToPayload(1.0f)));
        EXPECT_TRUE(Shots().GetProjectiles().empty());
    }
    EXPECT_EQ(1, local[0]);
}

// Calls the family directly instead of sending a command. The body is left unset, so the shot is
// made of its head alone and no model is registered.
TEST_F(Projectiles, APointShotWithoutABodyPlacesItsHeadAlongItsFlight)
{
    float seconds = 1.0f;
    S_PROJECTILE_LAUNCH launch;
    launch.nHeadDefinition = kHead;
    launch.nPointSet = 3;
    launch.fArcFactor = 0.5f;
    ASSERT_TRUE(Shots().LaunchProjectileAtPoint(kOther, 0.0f, 0.0f, 600.0f, launch, seconds));
    S_PROJECTILE* p = Only();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, p->nBodyKey);
    // The shooter stands at z 100 and the point at z 600, so the arc height is 500 * 0.5 = 250.
    EXPECT_FLOAT_EQ(250.0f, p->fArcHeight);
    Frame(0.5f);
    Frame(0.5f);
    // Half of the one-second flight: z is midway between 100 and 600, and y has risen by half the
    // arc height, 125.
    EXPECT_FLOAT_EQ(350.0f, p->vPosition.z);
    EXPECT_FLOAT_EQ(125.0f, p->vPosition.y);
    EXPECT_EQ(0u, g_EffectModelRegistry.GetCount());
}

}  // namespace CALYXO_TEST_FILE
