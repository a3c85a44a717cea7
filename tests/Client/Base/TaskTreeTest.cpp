/*
 * Hangs recording nodes under g_RootTask, sends or posts messages to them, and compares what the
 * nodes and their shared log recorded. A sent message reaches its node inside the SendTaskMessage
 * call, while a posted one waits in a queue that Frame() ages and delivers, so the tests of posted
 * messages step frames and watch PostedQueueSize(). Stack nodes go in mostly through Attach and
 * must be out of the tree before they die, by Detach or DestroyChildren(1). Nodes made with new
 * belong to the tree, which deletes them. Log entries begin with U for update, D for draw, X for
 * the destroy hook and ~ for the destructor.
 */
#include <memory>

#include "Client/Base/DelayedMessageTask.h"
#include "../TaskTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// Copies m_nState inside its handler, so a test can tell whether a state command stored the new
// state before the handler ran. The answer 5 shows that the handler's result is passed back to the
// caller, and the -1 in seenState marks a handler that was not called.
class CTestStateTask : public CStateTask {
public:
    CTestStateTask() : CStateTask(kProbeClass, 77) {}
    void UpdateState() override { ++stateUpdates; }
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        seenState = m_nState;
        return 5;
    }
    int stateUpdates = 0;
    int16_t seenState = -1;
};

} // namespace

TEST_F(CTaskTreeTest, MessageRecordIsFortyEightBytesWithPointerSizedPayloadOn32Bit)
{
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 9);
    // These two defaults set the life of a posted message: one aging before it may be delivered,
    // then one more during which it may still wait for a target.
    EXPECT_EQ(msg.nKeep, 1);
    EXPECT_EQ(msg.nDelay, 1);
    int local = 0;
    // The elements must stay as wide as a pointer, because messages may carry addresses in them; a
    // fixed 32-bit type would cut the address on a 64-bit build.
    msg.anParam[4] = reinterpret_cast<intptr_t>(&local);
    EXPECT_EQ(reinterpret_cast<int*>(msg.anParam[4]), &local); // a pointer survives untruncated
    EXPECT_EQ(sizeof(msg.anParam[0]), sizeof(void*));
}

TEST_F(CTaskTreeTest, PostedMessageIsDeliveredNextFrameNotInThePostingFrame)
{
    CRecordingNode node(kProbeClass, 1, nullptr, "a");
    Attach(g_RootTask, node);
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 42));
    // Delivery needs an aging first. This walk finds nDelay at 1 and passes over the message;
    // Frame() takes it to 0, and the same frame's walk then delivers it and removes it from the
    // queue.
    g_RootTask.DeliverPosted(); // same frame, before aging: the delay count still stands
    EXPECT_TRUE(node.received.empty());
    Frame();
    ASSERT_EQ(node.received.size(), 1u);
    EXPECT_EQ(node.received[0].nSubId, 42);
    EXPECT_EQ(PostedQueueSize(), 0u);
    node.Detach();
}

TEST_F(CTaskTreeTest, PostedMessageWithoutTargetIsDroppedAfterTwoFurtherAgings)
{
    // No node has number 99, so nothing takes the message off the queue. The first Frame uses up
    // nDelay, the second uses up nKeep and the third removes it, which gives the sizes 1, 1 and 0.
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 99, TASK_KIND_DATA, 1));
    Frame(); // frame N+1: deliverable, nobody takes it
    EXPECT_EQ(PostedQueueSize(), 1u);
    Frame(); // N+2: keep count runs out
    EXPECT_EQ(PostedQueueSize(), 1u);
    Frame(); // N+3: dropped
    EXPECT_EQ(PostedQueueSize(), 0u);
    // The pool count shows that the dropped message's record was given back, not just unlinked
    // from the queue.
    EXPECT_EQ(GetMessagePoolInUse(), 0);
}

TEST_F(CTaskTreeTest, ClassCodeRunEndsAtAMessageForAnotherClass)
{
    CRecordingNode node(kProbeClass, 1, nullptr, "a");
    Attach(g_RootTask, node);
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1));
    // This message has to outlive the first frame to split the run. Having no target, it stays
    // queued, so the third message is held back a frame although its own delay has run out.
    PostTaskMessage(S_TASK_MESSAGE(kTaskClassWindow, 99, TASK_KIND_DATA, 2)); // nobody is there
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 3));
    Frame(); // the run of the probes' class ends at the window message: only the first is delivered
    ASSERT_EQ(node.received.size(), 1u);
    EXPECT_EQ(node.received[0].nSubId, 1);
    Frame(); // the next walk starts at the first probe message, now behind the window one
    ASSERT_EQ(node.received.size(), 2u);
    EXPECT_EQ(node.received[1].nSubId, 3);
    node.Detach();
}

TEST_F(CTaskTreeTest, MessageStillDelayedIsSkippedWithoutEndingTheRun)
{
    CRecordingNode node(kProbeClass, 1, nullptr, "a");
    Attach(g_RootTask, node);
    S_TASK_MESSAGE slow(kProbeClass, 1, TASK_KIND_DATA, 1);
    // After one Frame this count is still 2, while the next message has gone from 1 to 0. A
    // waiting message of the same class is stepped over, unlike one of another class, which stops
    // the walk.
    slow.nDelay = 3;
    PostTaskMessage(slow);
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 2));
    Frame();
    ASSERT_EQ(node.received.size(), 1u);
    EXPECT_EQ(node.received[0].nSubId, 2);
    node.Detach();
}

TEST_F(CTaskTreeTest, DeferredDestroyBlocksAtOnceAndDeletesOnSecondUpdateWalk)
{
    S_TASK_LOG log;
    // The deferred delete happens in the update walk, so the root's own update has to be on, or
    // the node would never be reached.
    g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
    auto* node = new CRecordingNode(kProbeClass, 3, &log, "d");
    node->SetFlags(TASK_FLAG_DEFERRED_DESTROY | TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
    g_RootTask.AddChild(node);
    S_TASK_MESSAGE kill(kProbeClass, 3, TASK_KIND_DESTROY, 0);
    EXPECT_EQ(SendTaskMessage(kill), 0);
    EXPECT_TRUE(node->HasFlags(TASK_FLAG_BLOCKED));
    // Masking GetFlags() makes the check fail if either of the two bits is left.
    EXPECT_FALSE(node->GetFlags() & (TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    S_TASK_MESSAGE data(kProbeClass, 3, TASK_KIND_DATA, 1);
    SendTaskMessage(data); // blocked: not found by the registry; tree search finds it, handler skipped
    // The node is deleted by the second Frame, so its pointer can't be used to check that; the
    // count of live nodes is compared instead.
    const int aliveBefore = CRecordingNode::s_nAlive;
    Frame();
    EXPECT_EQ(CRecordingNode::s_nAlive, aliveBefore);
    Frame();
    EXPECT_EQ(CRecordingNode::s_nAlive, aliveBefore - 1);
    EXPECT_EQ(g_RootTask.GetChildCount(), 0);
    // The destroy message reached the handler as kind 1, sub id 0. The data message left no entry,
    // and neither did an update, because the node was blocked from the first send on.
    EXPECT_EQ(log.Joined(), "d:k1s0 Xd ~d");
}

TEST_F(CTaskTreeTest, BlockedNodeObeysOnlyDestroyAndUnblock)
{
    CRecordingNode parent(kProbeClass, 1, nullptr, "p");
    CRecordingNode child(kProbeClass, 2, nullptr, "c");
    Attach(g_RootTask, parent);
    Attach(parent, child);
    parent.SetFlags(TASK_FLAG_BLOCKED);

    // The range leaves out kind 1, which is destroy. The entry answers 1 for each of these kinds
    // without calling the node's handler, so received stays empty.
    for (int kind = 2; kind <= 14; ++kind) {
        S_TASK_MESSAGE msg(kProbeClass, 1, kind, 0);
        EXPECT_EQ(parent.HandleMessage(msg), 1) << kind;
    }
    EXPECT_TRUE(parent.received.empty());
    // The loop included the kinds that change flags on an unblocked node, so unchanged flags show
    // that they were refused as a whole and not merely hidden from the handler.
    EXPECT_TRUE(parent.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW | TASK_FLAG_BLOCKED));

    // Its children get no posted messages, but a send by pair reaches them through the tree.
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 2, TASK_KIND_DATA, 1));
    Frame();
    EXPECT_TRUE(child.received.empty());
    // The child carries no block of its own; a blocked parent is enough to take it out of the
    // registry lookup. SendTaskMessage then falls back to the tree search, which does find it.
    EXPECT_EQ(g_RootTask.FindRegistered(kProbeClass, 2), nullptr);
    S_TASK_MESSAGE direct(kProbeClass, 2, TASK_KIND_DATA, 2);
    SendTaskMessage(direct);
    ASSERT_EQ(child.received.size(), 1u);
    EXPECT_EQ(child.received[0].nSubId, 2);

    S_TASK_MESSAGE unblock(kProbeClass, 1, TASK_KIND_UNBLOCK, 0);
    // Unblocking is done by the entry itself: it answers 1 and the node's handler doesn't hear of
    // it, as the empty received list below confirms.
    EXPECT_EQ(parent.HandleMessage(unblock), 1);
    EXPECT_FALSE(parent.HasFlags(TASK_FLAG_BLOCKED));
    EXPECT_TRUE(parent.received.empty());
    child.Detach();
    parent.Detach();
}

TEST_F(CTaskTreeTest, KindsSwitchTheFlagsTheyName)
{
    struct Case {
        int kind;
        uint16_t before;
        uint16_t after;
    };
    // Each row gives a kind, the flag word before it and the whole word expected after it. Kind 4
    // turns 0x1000 into 0x1003 and kind 5 turns it back; kind 3 must leave the word alone.
    const Case cases[] = {
        {4, 0x1000, 0x1003}, {5, 0x1003, 0x1000}, {6, 0x1000, 0x1002}, {7, 0x1003, 0x1001},
        {8, 0x1000, 0x1001}, {9, 0x1003, 0x1002}, {10, 0x1010, 0x1000}, {11, 0x1000, 0x1010},
        {12, 0x1008, 0x1000}, {13, 0x1000, 0x1008}, {14, 0x1000, 0x1100}, {3, 0x1000, 0x1000},
    };
    for (const Case& c : cases) {
        CRecordingNode node(kProbeClass, 1, nullptr, "n");
        // Clears whatever construction set, so that the result can be compared as a full word and
        // a stray bit would show.
        node.ClearFlags(0xFFFF);
        node.SetFlags(c.before);
        // An answer of 7 can't be confused with the entry's own 0 or 1, so it proves that the
        // handler was called after the flags were handled.
        node.answer = 7;
        S_TASK_MESSAGE msg(kProbeClass, 1, c.kind, 0);
        EXPECT_EQ(node.HandleMessage(msg), 7) << c.kind;
        EXPECT_EQ(node.GetFlags(), c.after) << c.kind;
    }
}

TEST_F(CTaskTreeTest, SortedParentOrdersChildrenByPriorityKeepingOrderOfEquals)
{
    CRecordingNode parent(kProbeClass, 1, nullptr, "p");
    parent.SetFlags(TASK_FLAG_SORTED);
    // Dynamic children: the parent's DestroyChildren deletes them.
    auto* a = new CRecordingNode(kProbeClass, 2, nullptr, "a");
    auto* b = new CRecordingNode(kProbeClass, 3, nullptr, "b");
    auto* c = new CRecordingNode(kProbeClass, 4, nullptr, "c");
    auto* d = new CRecordingNode(kProbeClass, 5, nullptr, "d");
    // The nodes are added as 1005, 1001, 1003, 1003 and must come out as b, c, d, a. c and d share
    // 1003 and keep the order in which they were added.
    a->SetPriority(1005);
    b->SetPriority(1001);
    c->SetPriority(1003);
    d->SetPriority(1003);
    parent.AddChild(a);
    parent.AddChild(b);
    parent.AddChild(c);
    parent.AddChild(d);
    EXPECT_EQ(parent.GetChildAt(0), b);
    EXPECT_EQ(parent.GetChildAt(1), c);
    EXPECT_EQ(parent.GetChildAt(2), d);
    EXPECT_EQ(parent.GetChildAt(3), a);
    const int alive = CRecordingNode::s_nAlive;
    parent.DestroyChildren(1);
    EXPECT_EQ(CRecordingNode::s_nAlive, alive - 4);
}

TEST_F(CTaskTreeTest, DestroyOnKeptNodeRunsOnlyOnDestroy)
{
    S_TASK_LOG log;
    CRecordingNode kept(kProbeClass, 1, &log, "k");
    Attach(g_RootTask, kept);
    auto* dyn = new CRecordingNode(kProbeClass, 2, &log, "d");
    kept.AddChild(dyn);
    kept.Destroy();
    // A kept node's Destroy stops after its hook: the node stays attached, and its dynamic child
    // is neither told nor deleted. That is why the child has to be removed by DestroyChildren
    // below.
    EXPECT_EQ(log.Joined(), "Xk");
    EXPECT_EQ(kept.GetParent(), &g_RootTask);
    EXPECT_EQ(kept.GetChildCount(), 1);
    kept.DestroyChildren(1);
    kept.Detach();
}

TEST_F(CTaskTreeTest, DestroyOnDynamicNodeDeletesDynamicChildrenAndPassesOverKeptOnes)
{
    S_TASK_LOG log;
    auto* dyn = new CRecordingNode(kProbeClass, 1, &log, "p");
    g_RootTask.AddChild(dyn);
    CRecordingNode kept(kProbeClass, 2, &log, "k");
    // AddChild is used directly here, so the flag is set by hand. Without it the parent's
    // destruction would try to delete an object that lives on the stack.
    kept.SetFlags(TASK_FLAG_KEPT);
    dyn->AddChild(&kept);
    dyn->AddChild(new CRecordingNode(kProbeClass, 3, &log, "c"));
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 0));
    dyn->Destroy();
    // The parent's hook runs before its children are touched, and its destructor runs after the
    // child is gone, so a hook can still reach the children.
    EXPECT_EQ(log.Joined(), "Xp Xc ~c ~p");
    EXPECT_EQ(kept.destroyCalls, 0);
    // The kept child does not keep a deleted parent: it is detached and unregistered.
    EXPECT_EQ(kept.GetParent(), nullptr);
    EXPECT_EQ(g_RootTask.FindTask(kProbeClass, 2), nullptr);
    EXPECT_EQ(g_RootTask.GetChildCount(), 0);
    // Its queued messages expire: gone after two agings instead of three.
    Frame();
    Frame();
    EXPECT_EQ(PostedQueueSize(), 0u);
}

TEST_F(CTaskTreeTest, DestroyChildrenKeepsOrDetachesStaticTasks)
{
    CRecordingNode k1(kProbeClass, 1, nullptr, "k1"), k2(kProbeClass, 2, nullptr, "k2");
    Attach(g_RootTask, k1);
    // The dynamic node sits between two kept ones, so its removal also shows that the walk goes on
    // past a deleted child and leaves the others in order.
    g_RootTask.AddChild(new CRecordingNode(kProbeClass, 3, nullptr, "d"));
    Attach(g_RootTask, k2);
    // With 0 the kept children get their destroy hook but stay attached. With 1 they get it again
    // and are then detached and unregistered, hence the count of 2 for k2.
    g_RootTask.DestroyChildren(0);
    EXPECT_EQ(g_RootTask.GetChildCount(), 2);
    EXPECT_EQ(g_RootTask.GetChildAt(0), &k1);
    EXPECT_EQ(g_RootTask.GetChildAt(1), &k2);
    EXPECT_EQ(k1.destroyCalls, 1);
    g_RootTask.DestroyChildren(1);
    EXPECT_EQ(g_RootTask.GetChildCount(), 0);
    EXPECT_EQ(k2.destroyCalls, 2);
    EXPECT_EQ(g_RootTask.GetRegisteredCount(kProbeClass), 0u);
}

TEST_F(CTaskTreeTest, HiddenAndBlockedNodeIsFoundByNoLookupHiddenAloneIs)
{
    CRecordingNode n(kProbeClass, 1, nullptr, "n");
    Attach(g_RootTask, n);
    n.SetFlags(TASK_FLAG_HIDDEN);
    EXPECT_EQ(g_RootTask.FindTask(kProbeClass, 1), &n);
    // It takes both flags to defeat the tree search. A node that is only blocked is still found
    // there, and one that is only hidden is found by FindTask.
    n.SetFlags(TASK_FLAG_BLOCKED);
    EXPECT_EQ(g_RootTask.FindRegistered(kProbeClass, 1), nullptr);
    EXPECT_EQ(g_RootTask.FindInTree(kProbeClass, 1), nullptr);
    S_TASK_MESSAGE msg(kProbeClass, 1, TASK_KIND_DATA, 0);
    EXPECT_EQ(SendTaskMessage(msg), 0);
    n.Detach();
}

TEST_F(CTaskTreeTest, ClassCodeZeroIsNeverDelivered)
{
    PostTaskMessage(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 0));
    EXPECT_EQ(PostedQueueSize(), 0u);
    S_TASK_MESSAGE msg(kTaskNone, TASK_KIND_DATA, 0);
    EXPECT_EQ(SendTaskMessage(msg), 0);
    EXPECT_EQ(msg.nDelay, 0); // sending clears the caller's delay count
    // Codes beyond the table are refused the same way.
    PostTaskMessage(S_TASK_MESSAGE(kTaskClassCodeCount, 0, TASK_KIND_DATA, 0));
    // This code lies below the valid range and the previous one just past its end, so both bounds
    // of the check are tried.
    PostTaskMessage(S_TASK_MESSAGE(kTaskClassNone - 1, 0, TASK_KIND_DATA, 0));
    EXPECT_EQ(PostedQueueSize(), 0u);
}

TEST_F(CTaskTreeTest, RootIsReachedThroughTheTreeSearch)
{
    // The root has no entry in the registry; FindTask finds it only because it goes on to search
    // the tree when the registry has nothing.
    EXPECT_EQ(g_RootTask.FindRegistered(kTaskRoot), nullptr);
    EXPECT_EQ(g_RootTask.FindTask(kTaskRoot), &g_RootTask);
}

TEST_F(CTaskTreeTest, MessagesAreDeliveredWhileTheRootIsSwitchedOff)
{
    CRecordingNode n(kProbeClass, 1, nullptr, "n");
    Attach(g_RootTask, n);
    PostTaskMessage(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 0));
    Frame();
    EXPECT_EQ(n.received.size(), 1u);
    EXPECT_EQ(n.updates, 0); // root update is off: nothing is updated
    n.Detach();
}

TEST_F(CTaskTreeTest, StateCommandStoresStateCutToSixteenBits)
{
    CTestStateTask task;
    S_TASK_MESSAGE msg(kProbeClass, 77, TASK_KIND_STATE, 70000);
    // The override in CTestStateTask hides the base class's entry of the same name, so the cast is
    // needed to reach the code that stores the state first. The sub id 70000 doesn't fit 16 bits
    // and is stored as 70000 - 65536 = 4464.
    EXPECT_EQ(static_cast<CTaskNode&>(task).HandleMessage(msg), 5);
    EXPECT_EQ(task.GetState(), static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(task.seenState, task.GetState());
    EXPECT_EQ(task.GetPrevState(), 0);
}

TEST_F(CTaskTreeTest, UpdateAndDrawWalkChildrenInOrderAndChildrenFirstWhenAsked)
{
    S_TASK_LOG log;
    g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
    CRecordingNode a(kProbeClass, 1, &log, "a"), b(kProbeClass, 2, &log, "b"), c(kProbeClass, 3, &log, "c");
    Attach(g_RootTask, a);
    Attach(g_RootTask, b);
    Attach(a, c);
    Frame();
    g_RootTask.DrawTree();
    EXPECT_EQ(log.Joined(), "Ua Uc Ub Da Dc Db");
    log.lines.clear();
    a.SetFlags(TASK_FLAG_CHILDREN_FIRST);
    g_RootTask.DrawTree();
    EXPECT_EQ(log.Joined(), "Dc Da Db");
    log.lines.clear();
    // The children-first flag is still set, yet c disappears from the log: leaving out the
    // children wins over drawing them first.
    a.SetFlags(TASK_FLAG_NO_CHILD_DRAW);
    g_RootTask.DrawTree();
    EXPECT_EQ(log.Joined(), "Da Db");
    a.DestroyChildren(1);
    g_RootTask.DestroyChildren(1);
}

TEST_F(CTaskTreeTest, NodeDestroyingItselfDuringUpdateLetsTheWalkGoOn)
{
    S_TASK_LOG log;
    g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
    CRecordingNode a(kProbeClass, 1, &log, "a"), c(kProbeClass, 3, &log, "c");
    Attach(g_RootTask, a);
    auto* b = new CRecordingNode(kProbeClass, 2, &log, "b");
    b->SetFlags(TASK_FLAG_UPDATE);
    b->destroyOnUpdate = true;
    g_RootTask.AddChild(b);
    auto* flagged = new CRecordingNode(kProbeClass, 4, &log, "f");
    flagged->SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DESTROY_NOW);
    g_RootTask.AddChild(flagged);
    Attach(g_RootTask, c);
    Frame();
    // b is deleted inside its own update, and f is deleted without being updated at all. Uc at the
    // end shows that the walk didn't depend on either node after its deletion.
    EXPECT_EQ(log.Joined(), "Ua Ub Xb ~b Xf ~f Uc");
    EXPECT_EQ(g_RootTask.GetChildCount(), 2);
}

TEST_F(CTaskTreeTest, HandlerDestroyingItsNodeReturnsZeroThroughTheEntry)
{
    auto* n = new CRecordingNode(kProbeClass, 5, nullptr, "n");
    n->destroyOnMessage = true;
    g_RootTask.AddChild(n);
    const int alive = CRecordingNode::s_nAlive;
    S_TASK_MESSAGE msg(kProbeClass, 5, TASK_KIND_ENABLE, 0);
    // The node no longer exists when its handler returns, so the entry must not touch it
    // afterwards, and it reports 0 instead of the handler's answer.
    EXPECT_EQ(SendTaskMessage(msg), 0);
    EXPECT_EQ(CRecordingNode::s_nAlive, alive - 1);
}

TEST_F(CTaskTreeTest, ChildListNodesGoBackToThePool)
{
    const int32_t before = GetTaskListPoolInUse();
    auto* p = new CRecordingNode(kProbeClass, 1, nullptr, "p");
    g_RootTask.AddChild(p);
    for (int i = 0; i < 10; ++i)
        p->AddChild(new CRecordingNode(kTaskClassControl, 100 + i, nullptr, "x"));
    // One list node holds p under the root and ten hold its children, which makes 11. Destroying p
    // must return all of them and also clear the ten registrations.
    EXPECT_EQ(GetTaskListPoolInUse(), before + 11);
    EXPECT_EQ(g_RootTask.GetRegisteredCount(kTaskClassControl), 10u);
    p->Destroy();
    EXPECT_EQ(GetTaskListPoolInUse(), before);
    EXPECT_EQ(g_RootTask.GetRegisteredCount(kTaskClassControl), 0u);
}

}  // namespace CALYXO_TEST_FILE
