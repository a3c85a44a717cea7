/*
 * Checks the table that pairs a request's serial with what to do when its reply comes. A record is
 * added with or without a message; Complete looks it up by serial, puts the result into the
 * message, delivers that and removes the record. Delivery goes either through the global posted
 * queue or straight to the node registered under the message's address, depending on the last
 * argument of AddWithMessage.
 */
#include "Client/Net/PendingRequests.h"

#include "Client/Base/RootTask.h"
#include "Client/Base/TaskNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The reply target of these tests: an id in the preview's class that no program task uses.
constexpr S_TASK_ADDRESS kReplyTarget{kTaskClassCharacterPreview, 0x7701};

// Registers itself for its own lifetime, so a message sent to kReplyTarget finds it while the
// object is in scope.
class CRecordingNode : public CTaskNode {
public:
    CRecordingNode() : CTaskNode(kReplyTarget) { g_RootTask.Register(this); }
    ~CRecordingNode() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return 1;
    }
    std::vector<S_TASK_MESSAGE> received;
};

std::vector<S_TASK_MESSAGE> QueuedMessages()
{
    std::vector<S_TASK_MESSAGE> out;
    for (S_POSTED_MESSAGE_NODE* n = PostedQueueBegin(); n != PostedQueueEnd(); n = n->pNext)
        out.push_back(n->msg);
    return out;
}

class PendingRequestsTest : public ::testing::Test {
protected:
    // The posted queue is global and outlives a test, so it is emptied on both sides; a leftover
    // message would upset the counts.
    void SetUp() override { PostedQueueClear(); }
    void TearDown() override { PostedQueueClear(); }
    CPendingRequests requests;
};

TEST_F(PendingRequestsTest, AReplyWithoutAMessageJustRemovesTheRecord)
{
    EXPECT_EQ(9, requests.Add(9, 0x1234));
    ASSERT_NE(nullptr, requests.Find(9));
    EXPECT_EQ(0x1234u, requests.Find(9)->nValue);
    // A record added without a message carries class kTaskClassNone, and its completion posts
    // nothing.
    EXPECT_EQ(kTaskClassNone, requests.Find(9)->msg.nClassCode);
    EXPECT_EQ(1, requests.Find(9)->msg.nKeep);
    EXPECT_EQ(1, requests.Find(9)->msg.nDelay);
    requests.Complete(9, 5);
    EXPECT_EQ(nullptr, requests.Find(9));
    EXPECT_TRUE(QueuedMessages().empty());
}

TEST_F(PendingRequestsTest, APostedMessageCarriesTheResultInItsSeventhWord)
{
    // The 7 in the last place is overwritten by the result, while the 6 before it must come
    // through unchanged.
    S_TASK_MESSAGE msg(kReplyTarget, TASK_KIND_DATA, 0x60001, 1, 2, 3, 4, 5, 6, 7);
    requests.AddWithMessage(0x8001, 0x900, msg, 0);
    requests.Complete(0x8001, -3);
    const std::vector<S_TASK_MESSAGE> q = QueuedMessages();
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(0x60001, q[0].nSubId);
    EXPECT_EQ(6, q[0].anParam[5]);
    EXPECT_EQ(-3, q[0].anParam[6]);
    EXPECT_EQ(0u, requests.GetCount());
}

TEST_F(PendingRequestsTest, ASendNowMessageReachesItsNodeAtOnce)
{
    CRecordingNode node;
    // The final 1 asks for direct delivery, so the node has the message when Complete returns and
    // the queue stays empty.
    requests.AddWithMessage(3, 0, S_TASK_MESSAGE(kReplyTarget, TASK_KIND_DATA, 2), 1);
    requests.Complete(3, 77);
    ASSERT_EQ(1u, node.received.size());
    EXPECT_EQ(77, node.received[0].anParam[6]);
    EXPECT_TRUE(QueuedMessages().empty());
}

TEST_F(PendingRequestsTest, AMessageWithSubIdZeroIsNotDeliveredButTheRecordGoes)
{
    requests.AddWithMessage(4, 0, S_TASK_MESSAGE(kReplyTarget, TASK_KIND_DATA, 0), 0);
    requests.Complete(4, 1);
    EXPECT_TRUE(QueuedMessages().empty());
    EXPECT_EQ(nullptr, requests.Find(4));
}

// The second registration replaces the record instead of joining it, so one completion delivers
// 222 alone.
TEST_F(PendingRequestsTest, TheLaterRegistrationOfASerialWins)
{
    requests.AddWithMessage(5, 1, S_TASK_MESSAGE(kReplyTarget, TASK_KIND_DATA, 111), 0);
    requests.AddWithMessage(5, 2, S_TASK_MESSAGE(kReplyTarget, TASK_KIND_DATA, 222), 0);
    EXPECT_EQ(1u, requests.GetCount());
    requests.Complete(5, 0);
    const std::vector<S_TASK_MESSAGE> q = QueuedMessages();
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(222, q[0].nSubId);
}

TEST_F(PendingRequestsTest, UnknownSerialsCompleteNothingAndLookupsAreExact)
{
    requests.Add(0x8000, 1);
    requests.Add(0x0001, 2);
    // No record has serial 2, so both others must stay, each with its own value.
    requests.Complete(0x0002, 0);
    EXPECT_EQ(2u, requests.GetCount());
    EXPECT_EQ(2u, requests.Find(0x0001)->nValue);
    EXPECT_EQ(1u, requests.Find(0x8000)->nValue);
    requests.Remove(0x8000);
    EXPECT_EQ(nullptr, requests.Find(0x8000));
    requests.Clear();
    EXPECT_EQ(0u, requests.GetCount());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
