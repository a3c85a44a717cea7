// The clan replies of category 9 and notices of category 136 through the handler table: what each
// leaves in the clan manager, which clan events it fires, what the asking task receives and what
// the manager's page requests send through the router.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/ClanRequests.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/ClanManager.h"
#include "Client/Net/Handlers/Social/ClanHandlers.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/Messages/Category136.h"
#include "Client/Net/Messages/Category9.h"
#include "Client/Net/NetRequestTask.h"
#include "tools/DataWriters/Messages/ClanMessageWriters.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Each test brings the clan manager to a known state, often through Lead, which itself uses two
// reply handlers, and then feeds one record to the handler table. A reply that should reach the
// asking task needs a pending request filed under its serial beforehand; a notice needs none. Clan
// events and completed replies land in the same message list, told apart by sub id: 900 plus the
// event number against 71. Requests sent by the client end up in the capturing socket. Both lists
// keep growing until they are emptied, so the checks depend on when that happens.
constexpr uint32_t kOwn = 0x01000100;
constexpr int32_t kReplySubId = 71;
constexpr int32_t kEventBase = 900;   // the asker receives 900 + event for the clan events

// The asker subscribes to all of these for every test, so an event fired in addition to the
// expected one shows up too. An event left out of this list would go unnoticed.
const S_EVENT_ID kClanEvents[] = {
    kEventClanRefused,       kEventClanValue,         kEventClanState,       kEventClanInvited,
    kEventClanNameCode,      kEventClanName,          kEventClanMemberPage,  kEventClanStatusCheck,
    kEventClanStatusPage,    kEventClanMemberRemoved, kEventClanRankRaised,  kEventClanRankLowered,
    kEventClanHeadChanged,   kEventClanMemberLeft,    kEventClanFoundingOffer, kEventClanMemberJoined,
};

// Only id, name, rank and status matter to the checks here; the other two values are the same for
// every member.
tools::S_CLAN_MEMBER_FIELDS Fields(int32_t id, const char* name, uint8_t rank, uint8_t status)
{
    tools::S_CLAN_MEMBER_FIELDS m;
    m.id = id;
    m.value = 30;
    m.byteValue = 2;
    m.rank = rank;
    m.status = status;
    m.name = name;
    return m;
}

class ClanHandlers : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        MakeOwn(kOwn)->m_Name.Set(L"Own", L"");
        for (S_EVENT_ID e : kClanEvents)
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kEventBase + int32_t(e.nEvent)), 1);
        // Requests that the clan manager starts by itself go through this router to the capturing
        // socket, where the tests read them from socket.writes.
        Attach(g_RootTask, router);
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        socket.Pretend(2, 1);
    }
    void TearDown() override
    {
        pending.Clear();
        CHandlerTest::TearDown();
    }
    CClanManager& Clan() { return game->GetClanManager(); }
    // Returns the sub ids in order of arrival and empties the list, so a second call reports only
    // what came in between.
    std::vector<int32_t> Received()
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& m : asker.received)
            ids.push_back(m.nSubId);
        asker.received.clear();
        return ids;
    }
    // Clan 7 led by the own player, with the members given (one details page).
    void Lead(const std::vector<tools::S_CLAN_MEMBER_FIELDS>& members)
    {
        // The name is longer than the manager keeps: "Harbourwatch" has 12 letters, and a later
        // check expects the 10 of "Harbourwat".
        Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
        std::vector<int32_t> ids;
        for (const auto& m : members)
            ids.push_back(m.id);
        // The id reply has to come first: it starts the list, and the page reply after it fills in
        // name, rank and status for those ids.
        Receive<S_RES_9_19>(tools::WriteClanMemberIdsReply(3, 1, 1, 1, ids));
        Receive<S_RES_9_20>(tools::WriteClanMemberPageReply(4, 1, static_cast<int32_t>(members.size()), members));
        // Whatever the two replies fired or sent is dropped here, so a test counts only the
        // effects of its own record.
        asker.received.clear();
        socket.writes.clear();
    }

    CConnectedRouter router;
    CCapturingClientSocket socket;

public:
    // The functions made by As are not members of the fixture and need this public way to its
    // receiving method.
    template <class R>
    int ReceiveFor(const Bytes& bytes)
    {
        return Receive<R>(bytes);
    }
};

// One row of the notice table. The record is built only when its case runs, and check looks at the
// manager after the event has been compared.
struct S_NOTICE_CASE
{
    const char* what;
    std::function<Bytes()> bytes;
    std::function<int(ClanHandlers&, const Bytes&)> receive;
    S_EVENT_ID event;
    std::function<void(CClanManager&)> check;
};

// Fixes the record type at compile time and hides it behind one common function type, so that
// notices with different records fit in one table.
template <class R>
std::function<int(ClanHandlers&, const Bytes&)> As()
{
    return [](ClanHandlers& t, const Bytes& b) { return t.template ReceiveFor<R>(b); };
}

TEST_F(ClanHandlers, EachNoticeChangesTheClanAndFiresItsEvent)
{
    // Every case starts from the same three members: the own player with rank 1 and status 2, Ari
    // with rank 2 and status 2, and Bea with rank 3 and status 1.
    const S_NOTICE_CASE cases[] = {
        {"value", [] { return tools::WriteClanValueNotice(2, 5); }, As<S_NTF_136_2>(), kEventClanValue,
         [](CClanManager&) {}},
        {"offer", [] { return tools::WriteClanOfferNotice(42, 700); }, As<S_NTF_136_12>(), kEventClanFoundingOffer,
         [](CClanManager& c) {
             EXPECT_EQ(42, c.GetOfferId());
             EXPECT_EQ(700, c.GetCreationCost());
         }},
        {"joined", [] { return tools::WriteClanJoinedNotice(Fields(0x01000207, "Nils", 0, 2)); },
         As<S_NTF_136_13>(), kEventClanMemberJoined,
         [](CClanManager& c) {
             ASSERT_NE(nullptr, c.FindListEntry(0x01000207));
             // The record carries rank 0, yet the new member is listed with rank 3.
             EXPECT_EQ(3, c.FindListEntry(0x01000207)->nRank);
             EXPECT_STREQ(L"Nils", c.GetInfoName());
             // Members with status 2 count as online: the own player and Ari make two, and Nils,
             // who joins with status 2, makes three.
             EXPECT_EQ(3, c.GetOnlineCount());
         }},
        {"raised", [] { return tools::WriteClanRankNotice(8, 0x01000202, 2); }, As<S_NTF_136_8>(),
         kEventClanRankRaised,
         [](CClanManager& c) {
             // Bea goes from rank 3 to 2. The notice carries only her id and the new rank, so the
             // name in the info fields has to come from the member list.
             EXPECT_EQ(2, c.FindListEntry(0x01000202)->nRank);
             EXPECT_EQ(2, c.GetInfoValue());
             EXPECT_STREQ(L"Bea", c.GetInfoName());
         }},
        {"lowered", [] { return tools::WriteClanRankNotice(9, 0x01000202, 3); }, As<S_NTF_136_9>(),
         kEventClanRankLowered, [](CClanManager& c) { EXPECT_EQ(3, c.FindListEntry(0x01000202)->nRank); }},
        {"name and code", [] { return tools::WriteClanNameCodeNotice("Ulf", 4); }, As<S_NTF_136_6>(),
         kEventClanNameCode,
         [](CClanManager& c) {
             EXPECT_STREQ(L"Ulf", c.GetInfoName());
             EXPECT_EQ(4, c.GetInfoValue());
         }},
        {"name", [] { return tools::WriteClanNameNotice("Vera"); }, As<S_NTF_136_36>(), kEventClanName,
         [](CClanManager& c) { EXPECT_STREQ(L"Vera", c.GetInfoName()); }},
        {"head", [] { return tools::WriteClanValueNotice(4, 0x01000201); }, As<S_NTF_136_4>(), kEventClanHeadChanged,
         [](CClanManager& c) {
             // The notice names only the new head. Ari rises from 2 to 1, and the former head, the
             // own player, has to drop from 1 to 2 in the same step.
             EXPECT_EQ(1, c.FindListEntry(0x01000201)->nRank);
             EXPECT_EQ(2, c.FindListEntry(static_cast<int32_t>(kOwn))->nRank);
             EXPECT_EQ(0x01000201, c.GetHeadId());
         }},
        {"left", [] { return tools::WriteClanValueNotice(10, 0x01000202); }, As<S_NTF_136_10>(), kEventClanMemberLeft,
         [](CClanManager& c) {
             EXPECT_EQ(nullptr, c.FindListEntry(0x01000202));
             // The name outlives the entry: the notice holds only an id, so the name must be read
             // from the list before the member is removed.
             EXPECT_STREQ(L"Bea", c.GetInfoName());
             EXPECT_EQ(1, c.HasClan());
         }},
        {"removed", [] { return tools::WriteClanValueNotice(11, 0x01000201); }, As<S_NTF_136_11>(),
         kEventClanMemberRemoved, [](CClanManager& c) { EXPECT_EQ(nullptr, c.FindListEntry(0x01000201)); }},
        {"state 2", [] { return tools::WriteClanStateNotice(2); }, As<S_NTF_136_3>(), kEventClanState,
         [](CClanManager& c) {
             // State 2 is only reported through the info value and leaves the clan in place, while
             // state 1 in the next case ends it and empties the member list.
             EXPECT_EQ(1, c.HasClan());
             EXPECT_EQ(2, c.GetInfoValue());
         }},
        {"dissolved", [] { return tools::WriteClanStateNotice(1); }, As<S_NTF_136_3>(), kEventClanState,
         [](CClanManager& c) {
             EXPECT_EQ(0, c.HasClan());
             EXPECT_EQ(0, c.GetMemberCount());
         }},
    };
    for (const S_NOTICE_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The clan is rebuilt for each case, because the notices remove members, change ranks or
        // end the clan.
        Lead({Fields(static_cast<int32_t>(kOwn), "Own", 1, 2), Fields(0x01000201, "Ari", 2, 2),
              Fields(0x01000202, "Bea", 3, 1)});
        EXPECT_EQ(1, c.receive(*this, c.bytes()));
        // Comparing the whole list demands exactly one event. It also empties the list for the
        // next case.
        EXPECT_EQ(std::vector<int32_t>{kEventBase + static_cast<int32_t>(c.event.nEvent)}, Received());
        c.check(Clan());
    }
}

// The notice that removes another member ends the whole clan when it carries the own player's id.
// The clan's name survives as the last clan name, cut to ten letters.
TEST_F(ClanHandlers, TheOwnPlayerLeavingEndsTheClan)
{
    Lead({Fields(static_cast<int32_t>(kOwn), "Own", 3, 2), Fields(0x01000201, "Ari", 1, 2)});
    Receive<S_NTF_136_10>(tools::WriteClanValueNotice(10, static_cast<int32_t>(kOwn)));
    EXPECT_EQ(0, Clan().HasClan());
    EXPECT_STREQ(L"Own", Clan().GetInfoName());
    EXPECT_STREQ(L"Harbourwat", Clan().GetLastClanName());
}

// The member ids start the detail pages: the first ten go out as request 9/20 through the router.
TEST_F(ClanHandlers, MemberIdsSendTheFirstDetailPage)
{
    Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    Clan().SetListRequestPending(1);
    // Files a request under serial 3, the serial of the reply below, so that the reply finds its
    // asker.
    File(3, kReplySubId);
    std::vector<int32_t> ids;
    // Twelve ids are two more than one page holds, which shows that the request stops at ten.
    for (int32_t i = 0; i < 12; ++i)
        ids.push_back(0x01000300 + i);
    Receive<S_RES_9_19>(tools::WriteClanMemberIdsReply(3, 1, 5, 6, ids));
    EXPECT_EQ(1, Clan().IsListLoaded());
    EXPECT_EQ(5, Clan().GetPageValueA());
    ASSERT_EQ(1u, socket.writes.size());
    // The client picks the serial itself, so it is read back from bytes 2 and 3, high byte first,
    // and put into the expected record. The whole request can then be compared byte for byte.
    const uint16_t serial = static_cast<uint16_t>((socket.writes[0][2] << 8) | socket.writes[0][3]);
    EXPECT_EQ(tools::WriteClanIdsRequest(20, serial, {ids.begin(), ids.begin() + 10}), socket.writes[0]);
    // The page wants no reply of its own; the ids reply completed with its status.
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(1, asker.received[0].anParam[kPendingResultParam]);
}

// The page values A and B of the member id list (9/19) and of the status check (9/22) are unsigned
// 16-bit numbers, as the clan window shows them.
TEST_F(ClanHandlers, PageValuesAreUnsigned)
{
    Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    const struct {
        const char* reply;
        int16_t a, b;
        int32_t shownA, shownB;
    } cases[] = {
        {"9/19", 5, 6, 5, 6},
        {"9/19", -1, -32768, 65535, 32768},
        {"9/22", -2, 32767, 65534, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reply << " " << c.a);
        // The third character tells the two replies apart: '1' in "9/19" and '2' in "9/22".
        if (c.reply[2] == '1')
            Receive<S_RES_9_19>(tools::WriteClanMemberIdsReply(3, 1, c.a, c.b, {0x01000300}));
        else
            Receive<S_RES_9_22>(tools::WriteClanStatusCheckReply(6, 1, 0, c.a, c.b));
        // The bits of -1 are 0xFFFF and must read as 65535, and -2 as 65534. Widening them with
        // their sign would leave the values negative.
        EXPECT_EQ(c.shownA, Clan().GetPageValueA());
        EXPECT_EQ(c.shownB, Clan().GetPageValueB());
    }
}

// A failed page clears the list request flag, fires nothing and completes with its status.
TEST_F(ClanHandlers, AFailedPageEndsTheListRequest)
{
    // The flag is raised by hand, so finding it at 0 afterwards proves that the reply cleared it.
    Clan().SetListRequestPending(1);
    File(5, kReplySubId);
    // The first 5 is the serial that matches the filed request, the second the status that the
    // asker must receive.
    Receive<S_RES_9_20>(tools::WriteClanMemberPageReply(5, 5, 0, {}));
    EXPECT_EQ(0, Clan().IsListRequestPending());
    // A clan event would arrive as a second message, so this count also shows that none was fired.
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(kReplySubId, asker.received[0].nSubId);
    EXPECT_EQ(5, asker.received[0].anParam[kPendingResultParam]);
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(ClanHandlers, AStatusPageUpdatesTheListedMembers)
{
    // Ari starts with status 1, so only the own player is online until the status page arrives.
    Lead({Fields(static_cast<int32_t>(kOwn), "Own", 1, 2), Fields(0x01000201, "Ari", 2, 1)});
    Receive<S_RES_9_22>(tools::WriteClanStatusCheckReply(6, 1, 1, 2, 3));
    EXPECT_EQ(std::vector<int32_t>{kEventBase + static_cast<int32_t>(kEventClanStatusCheck.nEvent)}, Received());
    // The status check makes the client send one request of its own; the page below plays the
    // answer.
    ASSERT_EQ(1u, socket.writes.size());
    // The page carries an empty name and rank 0 for Ari; what is checked is the status, which goes
    // from 1 to 2 and raises the online count to two.
    Receive<S_RES_9_21>(tools::WriteClanStatusPageReply(7, 1, 1, {Fields(0x01000201, "", 0, 2)}));
    EXPECT_EQ(std::vector<int32_t>{kEventBase + static_cast<int32_t>(kEventClanStatusPage.nEvent)}, Received());
    EXPECT_EQ(2, Clan().FindListEntry(0x01000201)->nStatus);
    EXPECT_EQ(2, Clan().GetOnlineCount());
    EXPECT_EQ(1, Clan().IsListComplete());
}

// Without a message window the client declines at once: request 9/6 with 254, no event, nothing
// kept.
TEST_F(ClanHandlers, AnInvitationWithoutAMessageWindowIsDeclinedWith254)
{
    host.messageWindow = false;
    Receive<S_NTF_136_5>(tools::WriteClanInviteNotice("Ida", "Reef"));
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = static_cast<uint16_t>((socket.writes[0][2] << 8) | socket.writes[0][3]);
    EXPECT_EQ(tools::WriteClanAnswerRequest(serial, 254), socket.writes[0]);
    EXPECT_TRUE(Received().empty());
    // The refusal is sent without filing a pending request, so no answer to it is awaited.
    EXPECT_EQ(0u, pending.GetCount());

    host.messageWindow = true;
    Receive<S_NTF_136_5>(tools::WriteClanInviteNotice("Ida", "Reef"));
    // The writes were not emptied, so this one is still the earlier refusal. With a message window
    // nothing is sent; the event fires, and the names of the inviter and the clan are kept.
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(std::vector<int32_t>{kEventBase + static_cast<int32_t>(kEventClanInvited.nEvent)}, Received());
    EXPECT_STREQ(L"Ida", Clan().GetInfoName());
    EXPECT_STREQ(L"Reef", Clan().GetPendingClanName());
}

// Reply 3 answers no request of this client: it is not taken and completes nothing.
TEST_F(ClanHandlers, ReplyThreeChangesNothing)
{
    // The serial matches the reply on purpose: the request must stay pending even though its
    // serial fits.
    File(8, kReplySubId);
    EXPECT_EQ(0, Receive<S_RES_9_3>(tools::WriteClanStatusReply(3, 8, 1)));
    EXPECT_EQ(1u, pending.GetCount());
    EXPECT_TRUE(asker.received.empty());
}

TEST_F(ClanHandlers, RepliesApplyTheKeptIdOnlyOnSuccess)
{
    Lead({Fields(static_cast<int32_t>(kOwn), "Own", 1, 2), Fields(0x01000201, "Ari", 3, 2)});
    // The last argument is the member id kept with the request. The status reply carries no id, so
    // the handler can learn only from here whom it concerns.
    File(9, kReplySubId, 0, 0x01000201);
    Receive<S_RES_9_8>(tools::WriteClanStatusReply(8, 9, 1041));
    // Status 1041 is not success: Ari keeps rank 3, but the asker still receives the status. The
    // same reply with status 1 then raises him to 2.
    EXPECT_EQ(3, Clan().FindListEntry(0x01000201)->nRank);
    EXPECT_EQ(1041, asker.received.back().anParam[kPendingResultParam]);
    File(10, kReplySubId, 0, 0x01000201);
    Receive<S_RES_9_8>(tools::WriteClanStatusReply(8, 10, 1));
    EXPECT_EQ(2, Clan().FindListEntry(0x01000201)->nRank);
    // Nothing happens without a pending request.
    Receive<S_RES_9_10>(tools::WriteClanStatusReply(10, 11, 1));
    // Serial 11 was never filed, so even a successful reply has no member id to act on and Ari
    // stays listed.
    EXPECT_NE(nullptr, Clan().FindListEntry(0x01000201));
    File(12, kReplySubId, 0, 0x01000201);
    Receive<S_RES_9_10>(tools::WriteClanStatusReply(10, 12, 1));
    EXPECT_EQ(nullptr, Clan().FindListEntry(0x01000201));
}

TEST_F(ClanHandlers, AFailedNameReplyDropsThePendingEntry)
{
    // An empty entry stands for a clan whose name has been asked for. A failed reply has to remove
    // it, while a successful one fills in the name.
    Clan().UpdateMember(4, S_CLAN_NAME_ENTRY{});
    File(13, kReplySubId, 0, 4);
    Receive<S_RES_9_18>(tools::WriteClanNameReply(13, 2, ""));
    EXPECT_EQ(nullptr, Clan().FindMember(4));
    Clan().UpdateMember(5, S_CLAN_NAME_ENTRY{});
    File(14, kReplySubId, 0, 5);
    Receive<S_RES_9_18>(tools::WriteClanNameReply(14, 1, "Reef"));
    ASSERT_NE(nullptr, Clan().FindMember(5));
    EXPECT_STREQ(L"Reef", Clan().FindMember(5)->szName);
}

TEST_F(ClanHandlers, LeavingAndCreatingChangeTheOwnClan)
{
    // The founding part below relies on this first half, which leaves the player without a clan.
    Lead({Fields(static_cast<int32_t>(kOwn), "Own", 1, 2)});
    File(15, kReplySubId);
    Receive<S_RES_9_11>(tools::WriteClanStatusReply(11, 15, 1));
    EXPECT_EQ(0, Clan().HasClan());

    Clan().SetCreationOffer(3, 0);
    // The found reply brings only the new clan id, 9. The name is set beforehand, and the mark 4
    // is the value kept with the pending request.
    Clan().SetPendingClanName(L"Reef");
    File(16, kReplySubId, 0, 4);
    Receive<S_RES_9_1>(tools::WriteClanFoundReply(16, 1, 9));
    EXPECT_EQ(9, Clan().GetClanId());
    EXPECT_EQ(4, Clan().GetClanMark());
    // The founder starts with rank 1, the rank that a clan's head holds.
    EXPECT_EQ(1, Clan().GetRank());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
