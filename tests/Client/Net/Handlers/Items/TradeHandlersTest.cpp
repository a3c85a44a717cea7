// The exchange's, the lists' and the trade grid's records through the handler table and their
// requests through the router's group 13: a trade request from another character is refused on
// the player's behalf, answers and partner notices change the exchange only for the right
// character, the offered list passes the notice queue, list replies close the list on the
// statuses that say it is gone, and requests go out with their context filed.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TradeRequests.h"
#include "Client/GameState/Category11State.h"
#include "Client/Net/Handlers/Items/Category11Handler.h"
#include "Client/Net/Messages/Category139.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/TradeMessageWriters.h"

#include <cstring>
#include <functional>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kReplySubId = 0x60003;
constexpr uint32_t kAsking = 0x01000020u;
constexpr uint32_t kStranger = 0x01000021u;

class TradeRecords : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        // The router reads the exchange of the game state the handlers change.
        table.GetContext().pGameState = &g_GameStateTask;
        g_GameStateTask.GetFeatureStates().m_NoticeQueue.SetSink(&redelivery);
        Trade().Clear();
        const S_EVENT_ID events[] = {kEventTradeNoticeRefused, kEventTradeAsked, kEventTradeAnswered,
                                     kEventTradePartnerItemRemoved, kEventTradeCancelled, kEventOfferedListArrived,
                                     kEventOfferedListClosed};
        for (const S_EVENT_ID& e : events)
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, static_cast<int32_t>(e.nEvent)), 1);
        Attach(g_RootTask, routerNode);
    }
    void TearDown() override
    {
        g_EventBus.Clear();
        Trade().Clear();
        g_GameStateTask.GetFeatureStates().m_NoticeQueue.SetSink(nullptr);
        CRequestGroupTest::TearDown();
    }

    static CCategory11State& Trade() { return g_GameStateTask.GetCategory11State(); }
    std::vector<int32_t> Events() const
    {
        std::vector<int32_t> out;
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId < 0x100)
                out.push_back(m.nSubId);
        return out;
    }
    int32_t ResultReceived() const
    {
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId == kReplySubId)
                return static_cast<int32_t>(m.anParam[kPendingResultParam]);
        return -1;
    }
    // Hands what the handlers sent to the request router on to the router under test.
    void PassRouterMessages()
    {
        for (const S_TASK_MESSAGE& m : routerNode.received)
            router.HandleMessage(m);
        routerNode.received.clear();
    }

    CRecordingNode routerNode{kTaskRequestRouter, nullptr, "router"};
};

} // namespace

// Without the message window, or for a requester that is no known character, the request is
// declined for the player: request 11/2 with answer 0 goes out, and its reply opens nothing.
TEST_F(TradeRecords, ATradeRequestIsDeclinedWithoutAskingThePlayer)
{
    const struct {
        const char* what;
        bool messageWindow;
    } cases[] = {{"no message window", false}, {"unknown requester", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        socket.writes.clear();
        asker.received.clear();
        host.messageWindow = c.messageWindow;
        Receive<S_NTF_138_1>(tools::WriteTradeOneNotice(1, static_cast<int32_t>(kAsking)));
        EXPECT_TRUE(Events().empty());
        EXPECT_TRUE(Trade().IsInvitationPending());
        ASSERT_EQ(1u, routerNode.received.size());
        EXPECT_EQ(kTradeRequestAnswer, routerNode.received[0].nSubId);
        EXPECT_EQ(0, routerNode.received[0].anParam[2]);   // no reply wanted
        PassRouterMessages();
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(tools::WriteTradeByteRequest(2, serial, static_cast<int32_t>(kAsking), 0), socket.writes[0]);
        Receive<S_RES_11_2>(tools::WriteTradeStatusReply(2, serial, 1));
        EXPECT_FALSE(Trade().IsActive());
        EXPECT_FALSE(Trade().IsInvitationPending());
        EXPECT_EQ(0u, Trade().GetPartnerId());
        EXPECT_EQ(static_cast<int32_t>(kAsking), Trade().GetLastPartner());
    }
}

TEST_F(TradeRecords, AnAnswerCountsOnlyFromTheCharacterAsked)
{
    Trade().SetOwnRequest(kAsking);
    Receive<S_NTF_138_2>(tools::WriteTradeAnswerNotice(static_cast<int32_t>(kStranger), 2));
    EXPECT_FALSE(Trade().IsActive());
    Receive<S_NTF_138_2>(tools::WriteTradeAnswerNotice(static_cast<int32_t>(kAsking), 2));
    EXPECT_TRUE(Trade().IsActive());
    EXPECT_EQ(kAsking, Trade().GetPartnerId());
    EXPECT_EQ((std::vector<int32_t>{1, 3}), Events());
}

// Notice 138/9 from the partner ends an open trade; from anyone else it is refused. Without an
// open trade it withdraws what that character left waiting: the inviter's request (the inviter
// becomes the last partner and nothing is pending) or the player's request to the character
// asked (who becomes the last partner; the waiting-invitation flag is cleared as well), each
// leaving the other id in place; from a third character it changes nothing.
TEST_F(TradeRecords, ACancelNoticeEndsTheTradeOrWithdrawsTheRequestsOfItsSender)
{
    constexpr uint32_t kThird = 0x01000022u;
    const struct {
        const char* what;
        bool open;
        uint32_t askedBefore;
        uint32_t inviterBefore;
        uint32_t from;
        std::vector<int32_t> events;
        bool active;
        uint32_t asked;
        uint32_t inviter;
        bool incoming;
        uint32_t lastPartner;
    } cases[] = {
        {"open, the partner", true, kAsking, kStranger, kAsking, {10}, false, 0, kStranger, false, kAsking},
        {"open, another character", true, kAsking, kStranger, kStranger, {1}, true, kAsking, kStranger, true, 0},
        {"not open, the inviter", false, kAsking, kStranger, kStranger, {10}, false, kAsking, 0, false, kStranger},
        {"not open, the character asked", false, kAsking, kStranger, kAsking, {10}, false, 0, kStranger, false, kAsking},
        {"not open, the character asked, no invitation", false, kAsking, 0, kAsking, {10}, false, 0, 0, false, kAsking},
        {"not open, a third character", false, kAsking, kStranger, kThird, {10}, false, kAsking, kStranger, true, 0},
        {"not open, asked and inviting", false, kAsking, kAsking, kAsking, {10}, false, 0, 0, false, kAsking},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Trade().Clear();
        asker.received.clear();
        // The player asks first (and in the open cases that character accepts), then is asked.
        Trade().SetOwnRequest(c.askedBefore);
        if (c.open) {
            ASSERT_EQ(1, Trade().SetAnswer(c.askedBefore, 2));
        }
        if (c.inviterBefore != 0)
            Trade().SetInvitation(c.inviterBefore);
        Receive<S_NTF_138_9>(tools::WriteTradeOneNotice(9, static_cast<int32_t>(c.from)));
        EXPECT_EQ(c.events, Events());
        EXPECT_EQ(c.active, Trade().IsActive());
        EXPECT_EQ(c.asked, Trade().GetRequestTargetId());
        EXPECT_EQ(c.inviter, Trade().GetInviterId());
        EXPECT_EQ(c.incoming, Trade().IsInvitationPending());
        EXPECT_EQ(static_cast<int32_t>(c.lastPartner), Trade().GetLastPartner());
    }
}

TEST_F(TradeRecords, ATakenBackOfferSlotOutsideTheOfferIsRecordedOnly)
{
    Trade().SetOwnRequest(kAsking);
    Trade().SetAnswer(kAsking, 2);
    Receive<S_NTF_138_6>(tools::WriteTradeTwoNotice(6, static_cast<int32_t>(kAsking), 12));
    EXPECT_EQ(12, Trade().GetLastPartnerSlot());
    EXPECT_EQ((std::vector<int32_t>{7}), Events());
}

// An offer reply keeps the offered inventory slot in word 0 and puts the slot that the offer
// entry held before (-1 when it was free) into word 3 of the message that reaches the requester.
TEST_F(TradeRecords, AnOfferReplyReportsTheSlotTheEntryHeldBefore)
{
    CInventory& inventory = g_GameStateTask.GetInventory();
    inventory.EditSlot(13)->nCount = 5;
    inventory.EditSlot(14)->nCount = 4;
    const struct {
        uint16_t serial;
        int32_t slot;
        int32_t before;
    } cases[] = {{41, 13, -1}, {42, 14, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        asker.received.clear();
        // The kept context: inventory slot, count, offer entry 2.
        pending.AddWithMessage(c.serial, 0, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kReplySubId, c.slot, 2, 2), 1);
        Receive<S_RES_11_4>(tools::WriteTradeStatusReply(4, c.serial, 1));
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(c.slot, static_cast<int32_t>(asker.received[0].anParam[0]));
        EXPECT_EQ(c.before, static_cast<int32_t>(asker.received[0].anParam[3]));
        EXPECT_EQ(c.slot, Trade().GetOwnOffer(2).nIndex);
    }
    Trade().Clear();
    inventory.EditSlot(13)->Empty();
    inventory.EditSlot(14)->Empty();
}

TEST_F(TradeRecords, TheOfferedListPassesTheNoticeQueueAndCloses)
{
    Receive<S_NTF_138_11>(tools::WriteOfferedListNotice(static_cast<int32_t>(kAsking), {}, {}, {}, {}));
    EXPECT_EQ(kAsking, Trade().GetListOwnerId());
    EXPECT_TRUE(Trade().IsActive());
    Receive<S_NTF_138_21>(tools::WriteTradeEmptyNotice(21));
    EXPECT_FALSE(Trade().IsActive());
    EXPECT_EQ(0u, Trade().GetListOwnerId());
    EXPECT_EQ((std::vector<int32_t>{12, 21}), Events());
}

TEST_F(TradeRecords, APickReplyWithAListResetStatusClosesTheList)
{
    const struct {
        int16_t status;
        bool open;
    } cases[] = {{3029, false}, {3030, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        asker.received.clear();
        S_OFFERED_LIST list;
        list.nOwnerId = kAsking;
        Trade().SetOfferedList(list);
        File(31, kReplySubId, 0, 0);
        Receive<S_RES_11_14>(tools::WriteTradeStatusReply(14, 31, c.status));
        EXPECT_EQ(c.open, Trade().IsActive());
        EXPECT_EQ(c.status, ResultReceived());
        Trade().Clear();
    }
    EXPECT_TRUE(IsShopResetStatus(3027));
    EXPECT_TRUE(IsShopResetStatus(3039));
    EXPECT_TRUE(IsShopResetStatus(3040));
    EXPECT_FALSE(IsShopResetStatus(3043));
}

TEST_F(TradeRecords, EachRequestIdSendsItsRequestAndFilesItsContext)
{
    struct S_CASE {
        const char* what;
        int32_t requestId;
        CRequestBlock block;
        std::function<Bytes(uint16_t)> expected;
        int32_t context[3];
    };
    const S_CASE cases[] = {
        {"ask", kTradeRequestAsk, CRequestBlock().AddWords({0x01000020}), [](uint16_t s) { return tools::WriteTradeOneRequest(1, s, 0x01000020); }, {0x01000020, 0, 0}},
        {"offer", kTradeRequestOffer, CRequestBlock().AddWords({13, 5, 2}), [](uint16_t s) { return tools::WriteTradeOfferRequest(s, 0, 2, 0, 5, 2); }, {13, 5, 2}},
        {"offer all", kTradeRequestOfferAll, CRequestBlock().AddWords({32, 4}), [](uint16_t s) { return tools::WriteTradeOfferAllRequest(s, 0, 1, 1, 4); }, {32, -1, 4}},
        {"sale of 0xFFFD", 13330, CRequestBlock().AddWords({9, 12, 0xFFFD}), [](uint16_t s) { return tools::WriteTradeSaleRequest(s, 9, 1, 0, 3); }, {12, -3, 0}},
        {"pick", 13326, CRequestBlock().AddWords({9, 4, 0x10007}), [](uint16_t s) { return tools::WriteTradePickRequest(s, 9, 4, 7); }, {4, 7, 0}},
        {"grid", kTradeRequestSaleList, CRequestBlock().AddWords({0x01000020}), [](uint16_t s) { return tools::WriteTradeOneRequest(46, s, 0x01000020); }, {0x01000020, 0, 0}},
        {"skill slot", 13350, CRequestBlock().AddWords({9, 3, 0x101}), [](uint16_t s) { return tools::WriteSkillSlotRequest(s, 9, 3, 1); }, {9, 3, 1}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        socket.writes.clear();
        SendBlock(c.requestId, &c.block, kReplySubId);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.context[k], static_cast<int32_t>(filed->msg.anParam[k]));
    }
}

// Request 13356 sends the second value of the last notice 139/17, which the game state keeps
// after the notice's event and after the prompt took its answer word.
TEST_F(TradeRecords, TheNoticeValueRequestSendsTheValueOfTheLastAnswerNotice)
{
    EXPECT_EQ(1, Receive<S_NTF_139_17>(tools::WriteAnswerNotice(5, 0x12345)));
    g_GameStateTask.GetFeatureStates().m_Category12.TakeAnswerWord();
    const CRequestBlock unused;
    SendBlock(13356, &unused, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteTradeOneRequest(48, SerialOf(socket.writes[0]), 0x12345), socket.writes[0]);
    g_GameStateTask.m_nNoticeValue = 0;
}

TEST_F(TradeRecords, SubIdsWithoutATradeRequestSendNothing)
{
    const CRequestBlock block = CRequestBlock().AddWords({1, 1, 1, 1});
    for (int32_t requestId : {13324, 13312, 13346, 13361}) {
        SCOPED_TRACE(requestId);
        SendBlock(requestId, &block, kReplySubId);
    }
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(0u, pending.GetCount());
}

// The price reply applies the key that went out, whatever the requester's memory holds later.
TEST_F(TradeRecords, APriceRequestKeepsACopyOfItsItemKey)
{
    uint32_t key[2] = {0x11, 0x2};
    const CRequestBlock block = CRequestBlock().AddAddress(key).AddWord(500);
    SendBlock(kTradeRequestSalePrice, &block, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(tools::WriteGridPriceRequest(serial, 0x11, 2, 500), socket.writes[0]);
    key[0] = 0x99;
    const S_PENDING_REQUEST* filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    uint32_t kept[2] = {};
    std::memcpy(kept, filed->anList, sizeof(kept));
    EXPECT_EQ(0x11u, kept[0]);
    EXPECT_EQ(2u, kept[1]);
}

}  // namespace CALYXO_TEST_FILE
