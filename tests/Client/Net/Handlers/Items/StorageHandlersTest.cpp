// The item storage's records through the handler table and its requests through the router's
// group 13: notices fill, change and close the storage and fire their events; replies apply the
// values kept with their requests, clear the storage on the statuses that say it is gone and
// complete the request; requests go out with their context filed.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/StorageRequests.h"
#include "Client/GameState/Items/ItemStorage.h"
#include "Client/Net/Handlers/Items/Category11Handler.h"
#include "tools/DataWriters/Messages/StorageMessageWriters.h"

#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

// Exercises the item storage held by g_GameStateTask from both sides: packets decoded into the
// handler table, and request blocks sent through the router to a capturing socket. Events and
// completed requests reach the same asker list, where an event's sub-id is its own number and a
// reply's is kReplySubId, so Events() and ResultReceived() read one list in two ways. Reply tests
// either file a request by hand or send one first and answer with the serial taken from its
// packet. The storage is global, so it is cleared before and after a test.
constexpr int32_t kReplySubId = 0x60002;
constexpr int32_t kKeeper = 77;

class StorageRecords : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        // Storage() reads g_GameStateTask, so the handlers have to write to that same object for
        // the checks to see their effect.
        table.GetContext().pGameState = &g_GameStateTask;
        // The list notice passes the notice queue, which hands it straight back.
        g_GameStateTask.GetFeatureStates().m_NoticeQueue.SetSink(&redelivery);
        Storage().Clear();
        const S_EVENT_ID events[] = {kEventTradeNoticeRefused, kEventStorageOpened, kEventStorageItemShort,
                                     kEventStorageSlotEmptied, kEventStorageClosed};
        // Using the event number as sub-id lets a test compare Events() with a plain list such as
        // {22, 32, 34, 35}.
        for (const S_EVENT_ID& e : events)
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, static_cast<int32_t>(e.nEvent)), 1);
    }
    void TearDown() override
    {
        g_EventBus.Clear();
        Storage().Clear();
        // The sink is a member of the fixture, while the global game state outlives it. Left in
        // place, the queue would keep a pointer to a destroyed object.
        g_GameStateTask.GetFeatureStates().m_NoticeQueue.SetSink(nullptr);
        CRequestGroupTest::TearDown();
    }

    static CItemStorage& Storage() { return g_GameStateTask.GetItemStorage(); }
    // Sets item and count and leaves the slot's mark and the open state alone, so a test that
    // needs an open storage calls SetOpen itself. The slot must be one that EditSlot accepts.
    void Put(int32_t slot, int32_t itemId, int32_t count)
    {
        S_ITEM_SLOT* s = Storage().EditSlot(slot);
        s->pItem = MakeItem(itemId);
        s->nCount = count;
    }
    // Returns the sub-ids of whatever arrived, completed requests included, so it suits tests that
    // receive notices alone.
    std::vector<int32_t> Events() const
    {
        std::vector<int32_t> out;
        for (const S_TASK_MESSAGE& m : asker.received)
            out.push_back(m.nSubId);
        return out;
    }
    // The reply delivered to the asker: its result word, or -1 when none came.
    int32_t ResultReceived() const
    {
        // The first match wins, so a test that loops over cases must empty asker.received before
        // each one, or it would read the previous case's result.
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId == kReplySubId)
                return static_cast<int32_t>(m.anParam[kPendingResultParam]);
        return -1;
    }
    static CRequestBlock Block(int32_t d2, int32_t d3 = 0, int32_t d4 = 0)
    {
        // The keeper goes first and unused words are sent as 0, which is why the contexts filed
        // from such a block end in zeros.
        return CRequestBlock().AddWords({kKeeper, d2, d3, d4});
    }
};

tools::S_STORED_ITEM_FIELDS Entry(uint8_t slot, int32_t itemId, int16_t count)
{
    tools::S_STORED_ITEM_FIELDS e;
    e.slot = slot;
    e.itemId = itemId;
    e.count = count;
    e.condition = 40;
    e.maxCondition = 50;
    return e;
}

} // namespace

TEST_F(StorageRecords, NoticesOpenChangeEmptyAndCloseTheStorage)
{
    Receive<S_NTF_138_22>(tools::WriteStorageListNotice(
        kKeeper, 12500, 0, 2, {Entry(0, 20001, 250), Entry(2, 20002, 3)}));
    EXPECT_TRUE(Storage().IsOpen());
    EXPECT_EQ(12500u, Storage().GetMoney());
    EXPECT_EQ(kKeeper, Storage().m_nListValue);
    EXPECT_EQ(250, Storage().GetSlot(0)->nCount);
    EXPECT_EQ(20002, Storage().GetSlot(2)->ItemId());
    EXPECT_EQ(40, Storage().GetSlot(0)->pItem->GetCondition());

    Receive<S_NTF_138_36>(tools::WriteStorageItemNotice(7, 20, 20003, {}, "", false, 0));
    EXPECT_EQ(20, Storage().GetSlot(7)->nCount);
    // The same mark that a details reply leaves: after an item notice the slot does not count as
    // waiting, which would be 2.
    EXPECT_EQ(1, Storage().GetSlot(7)->nMark);
    EXPECT_EQ(7, Storage().m_nLastChangedSlot);

    Receive<S_NTF_138_38>(tools::WriteStorageSlotEmptiedNotice(2, false, 0));
    EXPECT_EQ(0, Storage().GetSlot(2)->nCount);
    EXPECT_EQ(2, Storage().m_nLastChangedSlot);

    Receive<S_NTF_138_33>(tools::WriteStorageClosedNotice());
    EXPECT_FALSE(Storage().IsOpen());
    // Slots 0 and 7 were still occupied before the closing notice, so it is the closing that
    // empties them.
    EXPECT_EQ(0, Storage().CountOccupied());
    // Four notices give four events in the order received: the list 22, the change of slot 7 32,
    // the emptying of slot 2 34 and the closing 35. No 1, the refusal, is among them.
    EXPECT_EQ((std::vector<int32_t>{22, 32, 34, 35}), Events());
}

TEST_F(StorageRecords, RefusedNoticesFireTheFailureEvent)
{
    Receive<S_NTF_138_38>(tools::WriteStorageSlotEmptiedNotice(5, false, 0));   // an empty slot
    // Slots run from 0 to 49, so 50 is the first one outside.
    Receive<S_NTF_138_36>(tools::WriteStorageItemNotice(50, 1, 20003, {}, "", false, 0));
    // One entry outside the range refuses the notice, and the storage stays closed.
    Receive<S_NTF_138_22>(tools::WriteStorageListNotice(1, 0, 0, 1, {Entry(50, 20001, 1)}));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), Events());
    EXPECT_FALSE(Storage().IsOpen());
}

// A status that says the storage is gone clears it; another refusal changes nothing; both
// complete the request with their status.
TEST_F(StorageRecords, DetailsReplyClearsTheStorageOnlyOnAResetStatus)
{
    // 3044 is one of the statuses that mean the storage is gone, so the item in slot 4 disappears;
    // 3045 is its neighbour and must leave that item in place.
    const struct {
        int16_t status;
        int32_t occupiedAfter;
    } cases[] = {{3044, 0}, {3045, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        asker.received.clear();
        Put(4, 20001, 3);
        Storage().SetOpen(1);
        // Word 0 of the filed message is slot 4, the slot the request asked about.
        File(21, kReplySubId, 0, 4);
        Receive<S_RES_11_31>(tools::WriteStorageStatusReply(31, 21, c.status));
        EXPECT_EQ(c.occupiedAfter, Storage().CountOccupied());
        EXPECT_EQ(c.status, ResultReceived());
        Storage().Clear();
    }
    EXPECT_TRUE(IsStorageResetStatus(3043));
    EXPECT_TRUE(IsStorageResetStatus(3048));
    EXPECT_TRUE(IsStorageResetStatus(3049));
    // 3080 is what the client itself answers for a slot outside the storage. It says nothing about
    // the storage being gone, so it must not clear it.
    EXPECT_FALSE(IsStorageResetStatus(3080));
}

TEST_F(StorageRecords, DetailsReplyMarksTheSlotDetailed)
{
    Put(4, 20001, 3);
    // The reply is written without a slot number; the handler learns from filed word 0 that slot 4
    // is meant.
    File(22, kReplySubId, 0, 4);
    Receive<S_RES_11_31>(tools::WriteStorageDetailsReply(22, 1, {1, 2, 3, 4, 5}, "x", false));
    EXPECT_EQ(1, Storage().GetSlot(4)->nMark);
    EXPECT_EQ(1, ResultReceived());
}

TEST_F(StorageRecords, EachRequestIdSendsItsRequestAndFilesItsContext)
{
    // The expected packet is a function because the serial is unknown until the request has gone
    // out. The context is the three words after the keeper, as the caller gave them.
    struct S_CASE {
        const char* what;
        int32_t requestId;
        CRequestBlock block;
        std::function<Bytes(uint16_t)> expected;
        int32_t context[3];
    };
    // Inventory slots are converted for the packet but filed unconverted. For "put", slot 13 goes
    // out as 2, 0, since 13 - 11 = 2 on page 0; for "put all", slot 32 goes out as 1, 1, since 32
    // - 11 = 21 is one page of 20 plus 1.
    const S_CASE cases[] = {
        {"money in", kStorageRequestMoneyIn, Block(500), [](uint16_t s) { return tools::WriteStoragePairRequest(23, s, kKeeper, 500); }, {500, 0, 0}},
        {"money out", kStorageRequestMoneyOut, Block(600), [](uint16_t s) { return tools::WriteStoragePairRequest(24, s, kKeeper, 600); }, {600, 0, 0}},
        {"put", kStorageRequestPut, Block(13, 9, 2), [](uint16_t s) { return tools::WriteStoragePutRequest(s, kKeeper, 2, 0, 9, 2); }, {13, 9, 2}},
        {"put all", kStorageRequestPutAll, Block(32), [](uint16_t s) { return tools::WriteStoragePutAllRequest(s, kKeeper, 1, 1); }, {32, 0, 0}},
        {"take", kStorageRequestTake, Block(9, 5, 4), [](uint16_t s) { return tools::WriteStorageTakeRequest(s, kKeeper, 9, 5, 4, 4); }, {9, 5, 4}},
        {"take all", kStorageRequestTakeAll, Block(9), [](uint16_t s) { return tools::WriteStoragePairRequest(29, s, kKeeper, 9); }, {9, 0, 0}},
        {"move", kStorageRequestMove, Block(1, 2, 3), [](uint16_t s) { return tools::WriteStorageMoveRequest(s, kKeeper, 1, 2, 3); }, {1, 2, 3}},
        {"close", kStorageRequestClose, Block(0), [](uint16_t s) { return tools::WriteStorageCloseRequest(s, kKeeper); }, {0, 0, 0}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied so that the count of one below refers to this case alone.
        socket.writes.clear();
        SendBlock(c.requestId, &c.block, kReplySubId);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.context[k], static_cast<int32_t>(filed->msg.anParam[k]));
    }
}

TEST_F(StorageRecords, DetailsRequestGoesOutOnceAndMarksTheSlotAsked)
{
    Put(4, 20001, 3);
    const CRequestBlock block = Block(4);
    SendBlock(kStorageRequestDetails, &block, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteStoragePairRequest(31, SerialOf(socket.writes[0]), kKeeper, 4), socket.writes[0]);
    // The mark changes from 0 to 2 when the question is out, and a details reply later turns it
    // into 1.
    EXPECT_EQ(2, Storage().GetSlot(4)->nMark);
    // While the slot is asked (state 2) nothing more is sent or filed.
    const size_t filed = pending.GetCount();
    // Both kinds of details request obey the same mark, so a pending short question also holds
    // back the full one.
    SendBlock(kStorageRequestDetails, &block, kReplySubId);
    SendBlock(kStorageRequestFullDetails, &block, kReplySubId);
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(filed, pending.GetCount());
}

TEST_F(StorageRecords, DetailsRequestForASlotOutsideTheStorageIsRefusedWith3080)
{
    // The two values lie just outside either end of the range 0 to 49.
    for (TaskPayloadWord slot : {TaskPayloadWord{50}, TaskPayloadWord{-1}}) {
        SCOPED_TRACE(slot);
        asker.received.clear();
        const CRequestBlock block = Block(slot);
        SendBlock(kStorageRequestFullDetails, &block, kReplySubId);
        EXPECT_TRUE(socket.writes.empty());
        // Nothing is filed, since no reply will come; the asker gets 3080 directly.
        EXPECT_EQ(0u, pending.GetCount());
        EXPECT_EQ(3080, ResultReceived());
    }
}

TEST_F(StorageRecords, DetailsRequestThatFailsToGoOutLeavesTheSlotUnasked)
{
    Put(4, 20001, 3);
    socket.refuseWrites = true;
    const CRequestBlock block = Block(4);
    SendBlock(kStorageRequestDetails, &block, kReplySubId);
    // The mark stays 0 and no request remains filed, so the same question can be asked again.
    EXPECT_EQ(0, Storage().GetSlot(4)->nMark);
    EXPECT_EQ(0u, pending.GetCount());
}

// The reply applies the order that went out, even when the caller's buffer changed since.
TEST_F(StorageRecords, SortReplyAppliesTheOrderThatWentOut)
{
    Put(0, 20001, 1);
    Put(1, 20002, 2);
    // Position 0 takes slot 1's contents; every other position keeps its own.
    uint8_t order[50] = {1};
    for (int i = 1; i < 50; ++i)
        order[i] = static_cast<uint8_t>(i);
    const CRequestBlock block = CRequestBlock().AddWords({0, 50}).AddAddress(order);
    SendBlock(kStorageRequestSort, &block, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(55u, socket.writes[0].size());   // head, count byte, fifty order bytes
    // The buffer now names each position itself. Had the reply read it, slot 0 would still hold
    // 20001.
    order[0] = 0;
    Receive<S_RES_11_34>(tools::WriteStorageStatusReply(34, serial, 1));
    EXPECT_EQ(20002, Storage().GetSlot(0)->ItemId());
    EXPECT_EQ(20001, Storage().GetSlot(1)->ItemId());
}

TEST_F(StorageRecords, SortRequestOfFiftyOneBytesGoesOutEmpty)
{
    // One entry more than the storage has slots. The request still goes out, but with a count of 0
    // and no order bytes.
    uint8_t order[51] = {};
    const CRequestBlock block = CRequestBlock().AddWords({0, 51}).AddAddress(order);
    SendBlock(kStorageRequestSort, &block, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteStorageOrderRequest(SerialOf(socket.writes[0]), {}), socket.writes[0]);
    // Spelled out as well, to pin the layout independently of the writer: category 11, id 34, the
    // serial and a zero count, five bytes in all.
    EXPECT_EQ((Bytes{0x0B, 0x22, socket.writes[0][2], socket.writes[0][3], 0x00}), socket.writes[0]);
}

TEST_F(StorageRecords, CloseReplyClosesTheStorageWithoutItsRequest)
{
    Put(3, 20001, 1);
    Storage().SetOpen(1);
    // Serial 40 was not filed. Closing needs no value kept with a request, so the reply takes
    // effect all the same.
    Receive<S_RES_11_33>(tools::WriteStorageStatusReply(33, 40, 1));
    EXPECT_FALSE(Storage().IsOpen());
    EXPECT_EQ(0, Storage().CountOccupied());
}

}  // namespace CALYXO_TEST_FILE
