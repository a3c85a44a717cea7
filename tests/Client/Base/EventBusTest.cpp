/*
 * Exercises the global event bus and the delayed-message task through recording nodes attached
 * under g_RootTask. A subscription stores a message under an event key; firing that key either
 * sends the message inside the call or puts it in the posted queue, which a later frame delivers.
 * The delayed task holds messages for a time in seconds and then posts them into the same queue.
 * Bus, root and queue are shared globals, and the attached nodes live on the stack, so each test
 * that attaches one takes it off the root before it returns.
 */
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/GameClock.h"
#include "../TaskTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// The keys of these tests; no code of the program fires them.
constexpr S_EVENT_ID kTestEvent{3, 4};
// Same group as kTestEvent and one event number higher, so an operation that matched by group
// alone would show up here.
constexpr S_EVENT_ID kNeighbourEvent{3, 5};
// Never subscribed to, which makes it the key for the calls on an absent event.
constexpr S_EVENT_ID kUnusedEvent{3, 99};

// A node whose handler runs an action on the bus while a fire walks the chain.
class CBusActionNode : public CRecordingNode {
public:
    // The class code is fixed to kProbeClass, so the id alone tells these nodes apart; action
    // picks the case that OnMessage runs.
    CBusActionNode(int32_t id, S_TASK_LOG* log, const char* name, int action)
        : CRecordingNode(kProbeClass, id, log, name), m_nAction(action)
    {
    }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // Recording comes first, so the delivery is in the log even when the action then removes
        // the entry being delivered.
        const int r = CRecordingNode::OnMessage(msg);
        // Fire is still on the call stack here, so each case changes the chain that it is walking.
        switch (m_nAction) {
        case 1: g_EventBus.Unsubscribe(kTestEvent, GetAddress()); break;
        case 2: g_EventBus.RemoveEvent(kTestEvent); break;
        case 3: g_EventBus.Clear(); break;
        case 4: g_EventBus.Unsubscribe(kTestEvent, {kProbeClass, 2}); break; // the entry after this one
        default: break;
        }
        return r;
    }

private:
    int m_nAction;
};

} // namespace

using CEventBusTest = CTaskTreeTest;

TEST_F(CEventBusTest, SameSubscriptionTwiceLeavesOneEntryOtherFlagGivesTwo)
{
    const S_TASK_MESSAGE msg(kProbeClass, 1, TASK_KIND_DATA, 5, 1, 2);
    g_EventBus.Subscribe(kTestEvent, msg, 0);
    // Two entries count as the same when address, kind, sub-id, payload words and flag agree;
    // nKeep may differ, so the count stays at 1.
    S_TASK_MESSAGE again = msg;
    again.nKeep = 9; // the counts are not compared
    g_EventBus.Subscribe(kTestEvent, again, 0);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent), 1);
    // The last argument belongs to the identity: the same message with flag 1 instead of 0 is a
    // second entry.
    g_EventBus.Subscribe(kTestEvent, msg, 1);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent), 2);
    S_TASK_MESSAGE other = msg;
    // A difference in payload word 6 alone is enough for a new entry, which takes the count from 2
    // to 3.
    other.anParam[6] = 1;
    g_EventBus.Subscribe(kTestEvent, other, 0);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent), 3);
}

TEST_F(CEventBusTest, SendAtOnceRunsHandlerBeforeFireReturnsPostedWaitsForNextFrame)
{
    CRecordingNode a(kProbeClass, 1, nullptr, "a"), b(kProbeClass, 2, nullptr, "b");
    Attach(g_RootTask, a);
    Attach(g_RootTask, b);
    // Flag 1 asks for a send inside Fire, flag 0 for a post; the two nodes differ in it, so one
    // Fire shows both paths.
    g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 10), 1);
    g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 2, TASK_KIND_DATA, 20), 0);
    g_EventBus.Fire(kTestEvent, 0);
    EXPECT_EQ(a.received.size(), 1u);
    EXPECT_TRUE(b.received.empty());
    EXPECT_EQ(PostedQueueSize(), 1u);
    // The posted message reaches b only here, when the frame delivers the queue.
    Frame();
    ASSERT_EQ(b.received.size(), 1u);
    EXPECT_EQ(b.received[0].nSubId, 20);
    g_RootTask.DestroyChildren(1);
}

TEST_F(CEventBusTest, ParameterIsDeliveredInWordZeroAndClearedAfterwards)
{
    CRecordingNode a(kProbeClass, 1, nullptr, "a");
    Attach(g_RootTask, a);
    // The subscribed word 9 never reaches the node: the first Fire overwrites it with 5, and the
    // word is 0 after that send.
    g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 10, 9), 0);
    g_EventBus.Fire(kTestEvent, 5); // a parameter forces a send at once
    ASSERT_EQ(a.received.size(), 1u);
    EXPECT_EQ(a.received[0].anParam[0], 5);
    g_EventBus.Fire(kTestEvent, 0); // the stored word is 0 now; posted with delay 0
    EXPECT_EQ(a.received.size(), 1u);
    ASSERT_EQ(PostedQueueSize(), 1u);
    EXPECT_EQ(PostedQueueBegin()->msg.anParam[0], 0);
    EXPECT_EQ(PostedQueueBegin()->msg.nDelay, 0);
    g_RootTask.DeliverPosted(); // deliverable in the same frame: the stored entry was sent once
    ASSERT_EQ(a.received.size(), 2u);
    EXPECT_EQ(a.received[1].anParam[0], 0);
    a.Detach();
}

TEST_F(CEventBusTest, ParameterCarriesAPointerWhole)
{
    CRecordingNode a(kProbeClass, 1, nullptr, "a");
    Attach(g_RootTask, a);
    g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 10), 1);
    static int target;
    // The parameter has the width of a pointer. If it passed through 32 bits on a 64-bit build,
    // the upper half would be lost and the comparison below would fail.
    g_EventBus.Fire(kTestEvent, reinterpret_cast<intptr_t>(&target));
    ASSERT_EQ(a.received.size(), 1u);
    EXPECT_EQ(reinterpret_cast<int*>(a.received[0].anParam[0]), &target);
    a.Detach();
}

TEST_F(CEventBusTest, HandlersMayChangeTheBusWhileAFireWalksIt)
{
    // The delivered text lists the log lines in order as name, kind and sub-id: "a:k3s1" is node a
    // receiving kind 3, sub-id 1. The left field is the number of entries remaining under the key
    // after the fire.
    struct Case {
        int action;
        const char* delivered;
        int left;
    };
    const Case cases[] = {
        {1, "a:k3s1 b:k3s2 c:k3s3", 2}, // unsubscribes itself
        {2, "a:k3s1", 0},               // removes the whole event
        {3, "a:k3s1", 0},               // clears the bus
        {4, "a:k3s1 c:k3s3", 2},        // unsubscribes the next entry
    };
    for (const Case& c : cases) {
        S_TASK_LOG log;
        CBusActionNode a(1, &log, "a", c.action);
        CRecordingNode b(kProbeClass, 2, &log, "b"), n3(kProbeClass, 3, &log, "c");
        Attach(g_RootTask, a);
        Attach(g_RootTask, b);
        Attach(g_RootTask, n3);
        // All three entries use flag 1, so every delivery happens within the one Fire and the log
        // order is the order of the chain.
        g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 1);
        g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 2, TASK_KIND_DATA, 2), 1);
        g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 3, TASK_KIND_DATA, 3), 1);
        g_EventBus.Fire(kTestEvent, 0);
        EXPECT_EQ(log.Joined(), c.delivered) << c.action;
        EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent), c.left) << c.action;
        // Actions 1 and 4 leave two entries behind. Without this, action 2 would start with b and
        // c already in the chain, a would be added after them, and the expected order would no
        // longer hold.
        g_EventBus.Clear();
        // The nodes are locals of the loop body and must be off the root before this pass ends.
        g_RootTask.DestroyChildren(1);
    }
    EXPECT_EQ(g_EventBus.CountEvents(), 0u);
}

TEST_F(CEventBusTest, UnsubscribeRemovesEveryEntryOfThePairAndEmptyKeys)
{
    // The two entries differ in sub-id and flag but share the address, and Unsubscribe matches by
    // address alone, so one call removes both.
    g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 1);
    g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 2), 0);
    g_EventBus.Subscribe(kNeighbourEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 3), 0);
    g_EventBus.Unsubscribe(kTestEvent, {kProbeClass, 1});
    EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent), 0);
    // The emptied key is gone as well; the one event left is kNeighbourEvent, whose entry has the
    // same address but another key.
    EXPECT_EQ(g_EventBus.CountEvents(), 1u);
    g_EventBus.Unsubscribe(kUnusedEvent, {kProbeClass, 1}); // absent: nothing
    g_EventBus.RemoveEvent(kUnusedEvent);
    g_EventBus.Fire(kUnusedEvent, 0);
    EXPECT_EQ(PostedQueueSize(), 0u);
}

TEST_F(CEventBusTest, KeyShiftsGroupSixteenBits)
{
    // Group 7 and event 27 give 7 * 65536 + 27 = 458779.
    EXPECT_EQ(CEventBus::MakeKey(kEventReplayPreloaded), (7u << 16) | 27u);
    EXPECT_EQ(CEventBus::MakeKey(kTestEvent), CEventBus::MakeKey(kTestEvent.nGroup, kTestEvent.nEvent));
}

TEST_F(CEventBusTest, ANamedKeyAndItsNumbersReachTheSameChain)
{
    CRecordingNode a(kProbeClass, 1, nullptr, "a");
    Attach(g_RootTask, a);
    // One entry is added by numbers and one by the named key. Their sub-ids differ, so the second
    // is not dropped as a duplicate, and the received order shows which came first.
    g_EventBus.Subscribe(kTestEvent.nGroup, kTestEvent.nEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 1);
    g_EventBus.Subscribe(kTestEvent, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 2), 1);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent), 2);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent.nGroup, kTestEvent.nEvent), 2);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kNeighbourEvent), 0);
    g_EventBus.Fire(kTestEvent, 0);
    ASSERT_EQ(a.received.size(), 2u);
    EXPECT_EQ(a.received[0].nSubId, 1);
    EXPECT_EQ(a.received[1].nSubId, 2);
    g_EventBus.Unsubscribe(kTestEvent, a.GetAddress());
    EXPECT_EQ(g_EventBus.CountSubscriptions(kTestEvent.nGroup, kTestEvent.nEvent), 0);
    a.Detach();
}

using CDelayedMessageTest = CTaskTreeTest;

// 0.5 s at 1/60 s a frame is 30 frames, but the sum of rounded float steps can fall just short of
// 0.5, so frame 31 is accepted too.
TEST_F(CDelayedMessageTest, HalfSecondAtSixtyFramesPostsInThirtiethOrThirtyFirstFrame)
{
    CDelayedMessageTask task;
    Attach(g_RootTask, task);
    g_RootTask.SetFlags(TASK_FLAG_UPDATE);
    StoreFrameDelta(1.0f / 60.0f);
    task.Add(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 0.5f);
    int postedIn = 0;
    // The limit of 40 ends the loop if nothing is ever posted; postedIn then stays 0 and the check
    // fails.
    for (int frame = 1; frame <= 40 && !postedIn; ++frame) {
        Frame(1.0f / 60.0f);
        if (PostedQueueSize() == 1)
            postedIn = frame;
    }
    EXPECT_TRUE(postedIn == 30 || postedIn == 31) << postedIn;
    EXPECT_EQ(task.GetPendingCount(), 0u);
    task.Detach();
}

TEST_F(CDelayedMessageTest, CancelClearsTheHandleAndASecondCancelDoesNothing)
{
    // The task is not attached and no frame runs, so no delay elapses and only Cancel can lower
    // the count.
    CDelayedMessageTask task;
    CDelayedMessageTask::Handle h = task.Add(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 1.0f);
    ASSERT_NE(h, nullptr);
    CDelayedMessageTask::Handle other = task.Add(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 2), 1.0f);
    task.Cancel(h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(task.GetPendingCount(), 1u);
    // Cancel has set h to null, so this call finds no entry to remove and the other one stays
    // pending.
    task.Cancel(h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(task.GetPendingCount(), 1u);
    EXPECT_NE(other, nullptr);
}

TEST_F(CDelayedMessageTest, ZeroDelayAddedBeforeTheTaskUpdatesIsPostedThatFrame)
{
    CDelayedMessageTask task;
    CRecordingNode early(kProbeClass, 9, nullptr, "e");
    CRecordingNode target(kProbeClass, 1, nullptr, "t");
    Attach(g_RootTask, early);
    Attach(g_RootTask, task);
    Attach(g_RootTask, target);
    g_RootTask.SetFlags(TASK_FLAG_UPDATE);
    StoreFrameDelta(1.0f / 60.0f);
    task.Add(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 0.0f);
    // The first frame only moves the message from the task to the posted queue; the target
    // receives it in the second frame.
    Frame(1.0f / 60.0f);
    EXPECT_EQ(PostedQueueSize(), 1u);
    EXPECT_TRUE(target.received.empty());
    Frame(1.0f / 60.0f);
    EXPECT_EQ(target.received.size(), 1u);
    g_RootTask.DestroyChildren(1);
}

TEST_F(CDelayedMessageTest, ResetDropsEveryPendingEntry)
{
    CDelayedMessageTask task;
    // The kept flag lets the task stay attached through DestroyChildren(0), so the test can tell
    // dropped entries from a removed task.
    task.SetFlags(TASK_FLAG_KEPT);
    g_RootTask.AddChild(&task);
    task.Add(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 3.0f);
    g_RootTask.DestroyChildren(0);
    EXPECT_EQ(task.GetPendingCount(), 0u);
    EXPECT_EQ(task.GetParent(), &g_RootTask);
    task.Detach();
}

}  // namespace CALYXO_TEST_FILE
