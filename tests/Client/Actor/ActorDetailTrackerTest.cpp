// The detail tracker asks for each group the actor's class wants, once or at every refresh, and
// knows when all have arrived.
#include "Client/Actor/ActorDetailTracker.h"

#include "ActorTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// A group goes from W to R when a request is sent and to A on a successful reply; a failed reply
// or a rearm brings it back to W. A group without a mask stays at 0.
constexpr int W = CActorDetailTracker::GROUP_WANTED;
constexpr int R = CActorDetailTracker::GROUP_REQUESTED;
constexpr int A = CActorDetailTracker::GROUP_ANSWERED;

// The two masks share no bit, so the mask of a sent request shows which groups it carried:
// 0x3CFFFD is both together.
CActorDetailTracker TwoGroups(uint32_t id)
{
    CActorDetailTracker t(id);
    t.SetMask(0, 0x105);
    t.SetMask(1, 0x3CFEF8);
    t.FoldMasks();
    return t;
}

TEST(ActorDetailTracker, OneReplyAnswersBothGroupsOfOneRequest)
{
    CScriptedActorWorld world;
    CActorDetailTracker t = TwoGroups(42);
    EXPECT_EQ(t.SendRequests(), 1);
    ASSERT_EQ(world.sent.size(), 1u);
    EXPECT_FALSE(world.sent[0].objectRequest);
    EXPECT_EQ(world.sent[0].mask, 0x105u | 0x3CFEF8u);
    ASSERT_EQ(world.filed.size(), 1u);
    // The request is filed as serial and actor id. The scripted world hands out serials from 10,
    // which is why the replies in these tests use 10, 11 and 12.
    EXPECT_EQ(world.filed[0], std::make_pair(uint16_t(10), uint32_t(42)));
    EXPECT_EQ(t.GetState(0), R);
    EXPECT_EQ(t.GetState(1), R);
    // Both groups were sent under serial 10, so this single reply answers both.
    t.OnReply(10, 1);
    EXPECT_TRUE(t.IsLoaded());
    // Both answered: a refresh asks for the second group only.
    t.SendRequests();
    ASSERT_EQ(world.sent.size(), 2u);
    EXPECT_EQ(world.sent[1].mask, 0x3CFEF8u);
    EXPECT_EQ(t.GetState(0), A);
    EXPECT_EQ(t.GetState(1), R);
}

TEST(ActorDetailTracker, RefusedSendLeavesTheGroupsWanted)
{
    CScriptedActorWorld world;
    world.refuse = true;
    CActorDetailTracker t = TwoGroups(42);
    // The result is 0 for a refused send; the own-player test shows 1 coming back even when
    // nothing is sent.
    EXPECT_EQ(t.SendRequests(), 0);
    EXPECT_EQ(t.GetState(0), W);
    EXPECT_EQ(t.GetState(1), W);
    EXPECT_TRUE(world.filed.empty());
    world.refuse = false;
    // No rearm is needed, since the refusal left both groups wanted.
    t.SendRequests();
    EXPECT_EQ(t.GetState(0), R);
}

TEST(ActorDetailTracker, SuccessForOneGroupWhileTheOtherWaitsLeavesItUnloaded)
{
    CScriptedActorWorld world;
    CActorDetailTracker t(0xA0000000);
    t.SetMask(0, 1);
    t.SendRequests();   // serial 10 covers group 0
    // This id is asked for as an object, unlike id 42 above.
    EXPECT_TRUE(world.sent[0].objectRequest);
    t.SetMask(1, 2);
    t.SendRequests();   // serial 11 covers group 1
    t.OnReply(10, 1);
    EXPECT_EQ(t.GetState(0), A);
    // Group 1 still waits for serial 11, and one waiting group is enough to hold back the loaded
    // flag.
    EXPECT_FALSE(t.IsLoaded());
    t.OnReply(11, 0);   // a failure: wanted again
    EXPECT_EQ(t.GetState(1), W);
    t.SendRequests();
    t.OnReply(12, 1);
    EXPECT_TRUE(t.IsLoaded());
}

TEST(ActorDetailTracker, WithoutGroupsAnyReplyLoads)
{
    CScriptedActorWorld world;
    CActorDetailTracker t(5);
    // Serial 99 was never issued and 0 reports failure, yet with no group to wait for the tracker
    // counts as loaded.
    t.OnReply(99, 0);
    EXPECT_TRUE(t.IsLoaded());
}

TEST(ActorDetailTracker, FirstRequestOnlyForIdsWithBothTopBits)
{
    CScriptedActorWorld world;
    CActorDetailTracker plain = TwoGroups(0x80000001);
    // Only the top bit is set in 0x80000001, so the call reports 1 without sending.
    EXPECT_EQ(plain.SendFirstRequest(), 1);
    EXPECT_TRUE(world.sent.empty());

    CActorDetailTracker both = TwoGroups(0xC0000001);
    EXPECT_EQ(both.GetMask(0), 0x105u | 0x3CFEF8u);
    both.SendFirstRequest();
    ASSERT_EQ(world.sent.size(), 1u);
    EXPECT_EQ(world.sent[0].mask, 0x105u | 0x3CFEF8u);
    // The folded mask covers both groups in one request, so they share its serial and one reply
    // loads them.
    EXPECT_EQ(both.GetSerial(1), both.GetSerial(0));
    both.OnReply(10, 1);
    EXPECT_TRUE(both.IsLoaded());
    // Leaving the view keeps the loaded flag of such ids, but not of others.
    both.RearmSecond();
    EXPECT_TRUE(both.IsLoaded());
    EXPECT_EQ(both.GetState(1), W);
    plain.OnReply(0, 1);
    plain.SendRequests();
    // Serial 10 went to the other tracker: the counter belongs to the world and not to each
    // tracker.
    plain.OnReply(11, 1);
    ASSERT_TRUE(plain.IsLoaded());
    plain.RearmSecond();
    EXPECT_FALSE(plain.IsLoaded());
}

TEST(ActorDetailTracker, OwnPlayerNeverSendsOrRearms)
{
    CScriptedActorWorld world;
    CActorDetailTracker t = TwoGroups(world.ownId);
    // Set by hand, because the own player sends no request and so gets no reply that could set it.
    // Rearm must then leave it alone, although it clears the flag for id 7 in the next test.
    t.SetLoaded();
    EXPECT_EQ(t.SendRequests(), 1);
    EXPECT_EQ(t.Rearm(), 1);
    EXPECT_EQ(t.RearmSecond(), 1);
    EXPECT_TRUE(world.sent.empty());
    EXPECT_TRUE(t.IsLoaded());
    EXPECT_EQ(t.GetState(0), W);
}

TEST(ActorDetailTracker, RearmWantsEveryUsedGroupAgain)
{
    CScriptedActorWorld world;
    CActorDetailTracker t(7);
    t.SetMask(1, 8);
    t.SendRequests();
    t.OnReply(10, 1);
    t.Rearm();
    // Group 0 never had a mask, so the rearm leaves it unused instead of wanting it.
    EXPECT_EQ(t.GetState(0), 0);
    EXPECT_EQ(t.GetState(1), W);
    EXPECT_EQ(t.GetSerial(1), 0);
    EXPECT_FALSE(t.IsLoaded());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
