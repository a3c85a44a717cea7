// The target selector: selecting, cycling through the candidates, the server's lock and the
// second target, with the select requests it sends and the events it fires.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Actor/PlayerController/TargetSelector.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RootTask.h"
#include "Client/Net/NetTestSupport.h"
#include "Client/TaskTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// The world reports this id as the own player's and the fixture's local player is built with it,
// so a lookup of the own player by id finds `own`.
constexpr int32_t kOwnId = 0x00000100;

// A non-player character the camera sees, with a model.
class CSeenCharacter : public CCharacterKind3 {
public:
    explicit CSeenCharacter(int32_t id) : CCharacterKind3(id) {}
    // Fixed answers replace a loaded model and a real camera, so visibility never decides a test;
    // only distance, the targetable word, the id and the selector's own state do.
    int32_t HasVisibleModel() override { return 1; }
    int32_t IsVisibleFromCamera() override { return 1; }
};

// An object actor the camera sees, with a model.
template <class T>
class CSeenObject : public T {
public:
    explicit CSeenObject(int32_t id) : T(id) {}
    int32_t HasVisibleModel() override { return 1; }
    int32_t IsVisibleFromCamera() override { return 1; }
};

// CSeenObject does not fit here, because this base takes the kind number as well as the id.
class CSeenVehicle : public CActorKind13_15 {
public:
    explicit CSeenVehicle(int32_t id) : CActorKind13_15(13, id) {}
    int32_t HasVisibleModel() override { return 1; }
    int32_t IsVisibleFromCamera() override { return 1; }
};

// Makes itself the global actor world for as long as it lives and puts the previous one back when
// destroyed. It holds plain pointers and owns none of the actors.
class CSelectorWorld : public IActorWorld {
public:
    CSelectorWorld() { m_pPrevious = SetActorWorld(this); }
    ~CSelectorWorld() override { SetActorWorld(m_pPrevious); }
    uint32_t OwnPlayerId() const override { return kOwnId; }
    CActor* FindWorldActor(int32_t id) const override
    {
        // Linear search by id; an id that is not in the list gives null.
        for (CActor* actor : actors)
            if (actor->GetId() == id)
                return actor;
        return nullptr;
    }
    const std::vector<CActor*>* GetWorldActiveActors() const override { return &actors; }
    // Nothing is sorted: depth order is simply the order of the vector, so a test has to list the
    // nearer actor first. SetUp does so with a at 100 and b at 200.
    const std::vector<CActor*>* GetWorldDepthSortedActors() override { return &actors; }
    std::vector<CActor*> actors;

private:
    IActorWorld* m_pPrevious = nullptr;
};

class TargetSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.Pretend(2, 1);
        selector.SetSocket(&socket);
        world.actors = {&own, &a, &b};
        a.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
        b.m_vPosition = {200.0f, 0.0f, 0.0f, 1.0f};
        // The distance is set by hand and not derived from the position, so a test can move an
        // actor out of range without touching its coordinates.
        a.m_fReferenceDistance = 100.0f;
        b.m_fReferenceDistance = 200.0f;
        g_RootTask.AddChild(&events);
        // Every subscription is addressed to the class and id the recording node was built with,
        // and carries the event's own number as sub id. That number is what Events() later reads
        // back.
        for (S_EVENT_ID e : {kEventTargetSet, kEventTargetCleared, kEventSecondTargetSet, kEventSecondTargetCleared})
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, static_cast<int32_t>(e.nEvent)), 1);
    }
    void TearDown() override
    {
        // The bus and the root task are global and outlive the fixture, so the subscriptions and
        // the node must be gone before the members are destroyed.
        g_EventBus.Clear();
        events.Detach();
        socket.Close();
    }
    // Gives the event numbers in order of arrival. The list keeps growing through a test unless
    // the test empties events.received.
    std::vector<int32_t> Events() const
    {
        std::vector<int32_t> out;
        for (const S_TASK_MESSAGE& m : events.received)
            out.push_back(m.nSubId);
        return out;
    }

    // Declared first and therefore destroyed last, so the previous world returns only after the
    // selector and the actors are gone.
    CSelectorWorld world;
    CCapturingClientSocket socket;
    // Both records stand before the selector, since members are built in declaration order and the
    // selector is handed them. The tests read its results here.
    S_TARGET current;
    S_TARGET second;
    CTargetSelector selector{current, second};
    CLocalPlayer own{kOwnId};
    CSeenCharacter a{0x00000201};
    CSeenCharacter b{0x00000202};
    CRecordingNode events{kProbeClass, 1, nullptr, "events"};
};

TEST_F(TargetSelectorTest, SelectingTheCurrentTargetAgainChangesAndFiresNothing)
{
    EXPECT_EQ(1, selector.SelectActor(&a));
    EXPECT_EQ(a.GetId(), current.nId);
    EXPECT_EQ(100.0f, current.afPosition[0]);
    // Must stop the test on failure, as writes[0] is indexed next. In the expected bytes, id 0x201
    // is 0, 0, 2, 1, and x = 100.0 becomes 100000 = 0x000186A0, so 0, 1, 0x86, 0xA0, high byte
    // first. The serial is copied from the write itself and so is not checked.
    ASSERT_EQ(1u, socket.writes.size());
    // 20/1: serial, kind 1, the id, the refreshed position in thousandths.
    EXPECT_EQ((Bytes{20, 1, socket.writes[0][2], socket.writes[0][3], 1, 0, 0, 2, 1, 0, 1, 0x86, 0xA0, 0, 0, 0, 0, 0,
                     0, 0, 0}),
              socket.writes[0]);
    EXPECT_EQ((std::vector<int32_t>{15}), Events());
    EXPECT_EQ(0, selector.SelectActor(&a));
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(1u, Events().size());
}

// The final list of one 15 and one 16 shows that the clear under the lock fired nothing and only
// the one after unlocking did.
TEST_F(TargetSelectorTest, LockedTargetIgnoresClicksKeysAndClear)
{
    selector.SelectActor(&a);
    selector.SetLocked(1);
    EXPECT_EQ(0, selector.SelectActor(&b));
    EXPECT_EQ(0, selector.SelectNext(1, 0, kCandidateAll));
    selector.ClearTarget();
    EXPECT_EQ(a.GetId(), current.nId);
    selector.SetLocked(0);
    selector.ClearTarget();
    EXPECT_EQ(0, current.nId);
    EXPECT_EQ((std::vector<int32_t>{15, 16}), Events());
}

TEST_F(TargetSelectorTest, SelectNextStepsThroughTheTwoCandidatesAndWraps)
{
    struct S_CASE {
        int32_t direction;
        int32_t expected;
    };
    // From no target: the first candidate; then forward to the second, forward again wraps to
    // the first; backwards from the first wraps to the last.
    const S_CASE cases[] = {{0, 0x201}, {1, 0x202}, {1, 0x201}, {-1, 0x202}};
    // The cases share one selector with no reset, so their order matters: each starts from the
    // target the last one left. The own player is in the world's list too, yet the cycle passes
    // over it.
    for (const S_CASE& c : cases) {
        EXPECT_EQ(1, selector.SelectNext(c.direction, 0, kCandidateAll));
        EXPECT_EQ(c.expected, current.nId) << c.direction;
    }
}

TEST_F(TargetSelectorTest, FarActorsAreNoCandidates)
{
    struct S_CASE {
        int32_t mode;
        float range;
        float distance;
        size_t count;   // candidates besides the own player
    };
    // Actor a stays at 100 and always counts, so b alone decides between 1 and 2. Both limits are
    // inclusive: 10000 without an action, and the action's range with one, where 1500 of 1500
    // still counts.
    const S_CASE cases[] = {{0, 0.0f, 10000.0f, 2}, {0, 0.0f, 10001.0f, 1}, {1, 1500.0f, 1500.0f, 2},
                            {1, 1500.0f, 1600.0f, 1}};
    for (const S_CASE& c : cases) {
        // Drops the target and action of the case before, so no range carries over.
        selector.Clear();
        selector.SetPendingAction(0, 0.0f);
        if (c.mode != 0)
            selector.SetPendingAction(c.mode, c.range);
        b.m_fReferenceDistance = c.distance;
        std::vector<CActor*> list;
        selector.CollectCandidates(list, 0, kCandidateAll);
        // The own player is left out of the count, so the result holds whether or not the selector
        // lists it.
        size_t others = 0;
        for (CActor* actor : list)
            others += actor->GetId() != kOwnId ? 1 : 0;
        EXPECT_EQ(c.count, others) << c.mode << " at " << c.distance;
    }
}

TEST_F(TargetSelectorTest, AnObjectActorIsATargetByItsTargetableWordOrByItsIdClass)
{
    // Kind 12 objects are targetable from the start and lose it by the detail reply's word;
    // kind 5 objects start untargetable; class 324 objects are targets whatever their word.
    CSeenObject<CActorKind12> plain(static_cast<int32_t>(0xA4800010u));
    CSeenObject<CActorKind12> cleared(static_cast<int32_t>(0xA4800011u));
    cleared.m_nTargetable = 0;
    CSeenObject<CActorKind5> closed(static_cast<int32_t>(0xA6000012u));
    // 0xA2000013 shifted right by 23 bits is 324, the id class named above. Its word is set to 0
    // to show that the class alone is enough.
    CSeenVehicle vehicle(static_cast<int32_t>(0xA2000013u));
    vehicle.m_nTargetable = 0;
    struct S_CASE {
        CActor* actor;
        int32_t selected;
        bool candidate;
    };
    const S_CASE cases[] = {{&plain, 1, true}, {&cleared, 0, false}, {&closed, 0, false}, {&vehicle, 1, true}};
    for (const S_CASE& c : cases) {
        world.actors = {&own, c.actor};
        c.actor->m_fReferenceDistance = 50.0f;
        std::vector<CActor*> list;
        selector.CollectCandidates(list, 0, kCandidateObject);
        const bool listed = std::find(list.begin(), list.end(), c.actor) != list.end();
        EXPECT_EQ(c.candidate, listed) << std::hex << c.actor->GetId();
        events.received.clear();
        EXPECT_EQ(c.selected, selector.SelectActor(c.actor)) << std::hex << c.actor->GetId();
        EXPECT_EQ(c.selected ? c.actor->GetId() : 0, current.nId) << std::hex << c.actor->GetId();
        EXPECT_EQ(c.selected ? std::vector<int32_t>{15} : std::vector<int32_t>{}, Events());
        // Empties the record directly, not through the selector, so the next case starts without a
        // target.
        current.Clear();
    }
}

TEST_F(TargetSelectorTest, SelectingTheSecondTargetAgainClearsItWithoutAnEvent)
{
    // Setting the action already picks a second target by itself: a, first in the list and at 100
    // well within 1500.
    selector.SetPendingAction(1, 1500.0f);
    EXPECT_EQ(a.GetId(), second.nId) << "the first candidate is picked";
    // Drops whatever the pick fired, so the empty list below speaks for the repeated selection
    // alone.
    events.received.clear();
    EXPECT_EQ(0, selector.SelectSecondTarget(&a));
    EXPECT_EQ(0, second.nId);
    EXPECT_TRUE(Events().empty());
}

TEST_F(TargetSelectorTest, FailedSelectRequestRestoresThePreviousTarget)
{
    selector.SelectActor(&a);
    // Set only after a was selected, so that its request goes out and just the one for b fails.
    // The selector must then fall back to a, not to no target.
    socket.refuseWrites = true;
    socket.SetOpenFlag(0);
    selector.SelectActor(&b);
    EXPECT_EQ(a.GetId(), current.nId);
}

// The second argument picks the record: 1 the current target, 2 the second, and 3 is refused with
// 0. Unlike SelectActor, a repeat still returns 1, but it fires no second 15.
TEST_F(TargetSelectorTest, ServerSelectionSetsEitherRecordOnce)
{
    EXPECT_EQ(1, selector.SelectFromReply(b.GetId(), 1));
    EXPECT_EQ(1, selector.SelectFromReply(b.GetId(), 1));
    EXPECT_EQ(1, selector.SelectFromReply(a.GetId(), 2));
    EXPECT_EQ(0, selector.SelectFromReply(a.GetId(), 3));
    EXPECT_EQ(b.GetId(), current.nId);
    EXPECT_EQ(a.GetId(), second.nId);
    EXPECT_EQ((std::vector<int32_t>{15, 17}), Events());
}

TEST_F(TargetSelectorTest, PendingGroundActionKeepsItsPointUntilAnotherActionOrTheClear)
{
    S_VECTOR4 point = {};
    EXPECT_FALSE(selector.GetPendingGroundPoint(point));
    selector.SetPendingGroundPoint({10.0f, 2.0f, -30.0f, 0.0f});
    ASSERT_TRUE(selector.GetPendingGroundPoint(point));
    EXPECT_EQ(10.0f, point.x);
    EXPECT_EQ(2.0f, point.y);
    EXPECT_EQ(-30.0f, point.z);
    EXPECT_EQ(1.0f, point.w) << "a point, whatever w it was given";
    EXPECT_TRUE(socket.writes.empty()) << "the server hears of it only with the action";

    // An action that needs an actor replaces it, and so does the cancel (mode 0) and the clear.
    selector.SetPendingAction(1, 1500.0f);
    EXPECT_FALSE(selector.GetPendingGroundPoint(point));
    // The point is set anew before each way of dropping it; otherwise the check would pass merely
    // because the step before had removed it.
    selector.SetPendingGroundPoint({1.0f, 0.0f, 1.0f, 1.0f});
    selector.SetPendingAction(0, 0.0f);
    EXPECT_FALSE(selector.GetPendingGroundPoint(point));
    selector.SetPendingGroundPoint({1.0f, 0.0f, 1.0f, 1.0f});
    selector.Clear();
    EXPECT_FALSE(selector.GetPendingGroundPoint(point));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
