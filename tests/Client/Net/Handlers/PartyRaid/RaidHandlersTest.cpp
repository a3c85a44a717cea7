// The raid replies of category 5, the raid notices of category 132 and the raid requests of
// router group 6: what each leaves in the raid grid, which raid events it fires, what goes out on
// the socket and what the asking task receives.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/Handlers/PartyRaid/PartyMemberDirectory.h"
#include "Client/Net/Handlers/PartyRaid/RaidHandlers.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNoticeServices.h"
#include "Client/Net/Messages/Category132.h"
#include "Client/Net/Messages/Category5.h"
#include "tools/DataWriters/Messages/RaidMessageWriters.h"

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Drives the raid notices, replies and requests against the program's own game state and compares
// the raid grid, the fired events and the bytes written to the socket. The grid has five groups of
// five places, and a position on the wire is group times five plus place. Raid() sets up four
// members in two groups for the tests that need them. Once-only requests mark their kind, the
// request id minus 6144, as pending until the reply arrives, so tests that repeat one have to
// answer it or see the send fail.
constexpr uint32_t kOwn = 0x01000100;
constexpr uint32_t kHere = 0x00300001;
constexpr int32_t kA = 0x01000201;
constexpr int32_t kB = 0x01000202;
constexpr int32_t kC = 0x01000203;
constexpr int32_t kEventBase = 1000;   // the asker receives 1000 + event for the raid events
constexpr int32_t kReplySubId = 73;

// The position fixes group and place at once: 6 is group 1, place 1, because 6 = 1 * 5 + 1.
tools::S_RAID_MEMBER_FIELDS Entry(uint8_t position, int32_t id, const char* name)
{
    tools::S_RAID_MEMBER_FIELDS m;
    m.position = position;
    m.id = id;
    m.location = static_cast<int32_t>(kHere);
    m.level = 10;
    m.name = name;
    return m;
}

// Carries no position, so the join and status notices state places separately. The gauge1Max of 80
// is the value the status check looks for later.
tools::S_PARTY_MEMBER_FIELDS Member(int32_t id, const char* name)
{
    tools::S_PARTY_MEMBER_FIELDS m;
    m.id = id;
    m.level = 12;
    m.location = static_cast<int32_t>(kHere);
    m.gauge1 = 40;
    m.gauge2 = 10;
    m.gauge1Max = 80;
    m.gauge2Max = 20;
    m.classCode = 1;
    m.name = name;
    return m;
}

// Reads the name whose address a delivered reply carries in a payload word, while it lives.
class CNameReader : public CRecordingNode {
public:
    static constexpr S_TASK_ADDRESS kAddress{kTaskClassPanel, 2};
    explicit CNameReader(int word) : CRecordingNode(kAddress, nullptr, "names"), m_nWord(word) {}
    // The address is good only during delivery, so the text is copied here. A zero word adds no
    // name, and the message is still recorded by the base class.
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        if (const wchar_t* name = reinterpret_cast<const wchar_t*>(msg.anParam[m_nWord]))
            names.emplace_back(name);
        return CRecordingNode::OnMessage(msg);
    }
    std::vector<std::wstring> names;

private:
    int m_nWord;
};

// Works on the global game state, which outlives a test, so whatever a test leaves in the raid,
// the party or the world has to be undone in TearDown().
class RaidHandlers : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        // The router's group 6 reads the program's game state: the whole test works on it.
        m_pWorld = SetActorWorld(&g_GameStateTask);
        // The handlers take their game state from the table's context, so it must point to the
        // same object the router reads. Otherwise requests and replies would work on two different
        // raids.
        table.GetContext().pGameState = &g_GameStateTask;
        g_GameStateTask.SetOwnPlayerId(kOwn);
        g_GameStateTask.FindOrCreateActor(kOwn);
        g_GameStateTask.m_nOwnLocation = kHere;
        host.messageWindow = true;
        // Each raid event reaches the asker as 1000 plus its number, so a join, event 8, is
        // received as 1008. The two party count events are subscribed as well and would show up in
        // a list if they fired.
        for (S_EVENT_ID e : {kEventRaidRefused, kEventRaidCreated, kEventRaidInvited, kEventRaidInviteEnded,
                             kEventRaidInviteInfo, kEventRaidLeft, kEventRaidMembersJoined, kEventRaidState,
                             kEventRaidMemberRemoved, kEventRaidGroupLeft, kEventRaidDissolved,
                             kEventRaidLeaderChanged, kEventRaidMemberLeft, kEventRaidGroupRemoved,
                             kEventRaidMemberMoved, kEventRaidMemberLocation, kEventPartyCountOn, kEventPartyCountOff,
                             kEventRaidOffer, kEventRaidNotice9, kEventRaidNotice10, kEventRaidNotice12,
                             kEventRaidNotice14, kEventRaidNotice41, kEventRaidNotice42, kEventRaidFormationSet,
                             kEventRaidFormationCleared, kEventRaidStatus})
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kEventBase + int32_t(e.nEvent)), 1);
        Attach(g_RootTask, router);
    }
    void TearDown() override
    {
        // The raid goes first, then the party, then the rest of the state, and only after that is
        // the world that SetUp() replaced put back.
        Party().DisbandRaid();
        Party().ReleasePartyMembers();
        Party().ResetParty();
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pWorld);
        CRequestGroupTest::TearDown();
    }
    CPartyManager& Party() { return g_GameStateTask.GetPartyManager(); }
    // Returns the sub-ids in order of arrival and clears the record, so the next call starts
    // empty.
    std::vector<int32_t> Received()
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& m : asker.received)
            ids.push_back(m.nSubId);
        asker.received.clear();
        return ids;
    }
    // Reads the five places of one group, with 0 for an empty place.
    std::vector<int32_t> Row(int row)
    {
        std::vector<int32_t> ids;
        for (int c = 0; c < 5; ++c)
            ids.push_back(Party().GetGridMemberId(row, c));
        return ids;
    }
    // Own player and A in group 0 (own leading the raid), B and C in group 1.
    void Raid()
    {
        // Positions 0 and 1 fall in group 0, positions 5 and 6 in group 1. The state notice's own
        // events are dropped, so tests see only what follows.
        ASSERT_EQ(1, Receive<S_NTF_132_24>(tools::WriteRaidStateNotice(
                         0, 4, {Entry(0, int32_t(kOwn), "Own"), Entry(1, kA, "A"), Entry(5, kB, "B"), Entry(6, kC, "C")},
                         {0, 0, 0, 0, 0})));
        asker.received.clear();
    }
    void Request(int32_t requestId, const CRequestBlock* block) { SendBlock(requestId, block, kReplySubId); }

    // The kick reply carries its name's address in payload word 2.
    CNameReader reader{2};
    IActorWorld* m_pWorld = nullptr;
};

// The steps build on one another: each notice applies to the grid the previous one left, so
// changing one step shifts the positions used after it.
TEST_F(RaidHandlers, RaidNoticesChangeTheGridAndFireTheirEvents)
{
    Raid();
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), kA, 0, 0, 0}), Row(0));
    EXPECT_EQ((std::vector<int32_t>{kB, kC, 0, 0, 0}), Row(1));

    // Position 10 is group 2, place 0; the two members take places 0 and 1 there.
    Receive<S_NTF_132_15>(tools::WriteRaidJoinNotice(10, 2, {Member(0x01000301, "Nu"), Member(0x01000302, "Xi")}));
    EXPECT_EQ((std::vector<int32_t>{0x01000301, 0x01000302, 0, 0, 0}), Row(2));
    EXPECT_EQ(1, Party().GetWholeGroup());
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 8}), Received());

    // Moves C from position 6, group 1 place 1, to position 12, group 2 place 2. The 0 is the id
    // of the member it would trade with, as the target place is empty.
    Receive<S_NTF_132_21>(tools::WriteRaidMoveNotice(kC, 0, 6, 12));
    EXPECT_EQ((std::vector<int32_t>{kB, 0, 0, 0, 0}), Row(1));
    EXPECT_EQ((std::vector<int32_t>{0x01000301, 0x01000302, kC, 0, 0}), Row(2));
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 16}), Received());

    // C is now addressed by its new position 12; position 6 has nobody in it.
    Receive<S_NTF_132_29>(tools::WriteRaidStatusNotice(1, {12}, {Member(kC, "")}));
    int row = -1;
    int place = -1;
    ASSERT_NE(nullptr, Party().FindRaidMember(kC, row, place));
    EXPECT_EQ(80, Party().FindRaidMember(kC, row, place)->m_nGauge1Max);
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 32}), Received());

    // The first value is the formation, the last byte the group it applies to.
    Receive<S_NTF_132_43>(tools::WriteRaidIdByteNotice(43, 1, 0));
    EXPECT_EQ(1, Party().GetGroupFormation(0));
    Receive<S_NTF_132_44>(tools::WriteRaidGroupNotice(0));
    EXPECT_EQ(0, Party().GetGroupFormation(0));
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 30, kEventBase + 31}), Received());

    Receive<S_NTF_132_16>(tools::WriteRaidIdByteNotice(16, 0x01000302, 11));
    // Xi stood at position 11, between the other two. Its place closes up, so C slides from place
    // 2 to place 1.
    EXPECT_EQ((std::vector<int32_t>{0x01000301, kC, 0, 0, 0}), Row(2));
    // The removed member's name can still be read from the manager after its place is gone.
    EXPECT_EQ(std::wstring(L"Xi"), Party().GetInfoName());
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 10}), Received());

    // The whole of group 2 goes, including C, which had only moved there.
    Receive<S_NTF_132_20>(tools::WriteRaidIdByteNotice(20, 0x01000301, 10));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0}), Row(2));
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 15}), Received());

    Receive<S_NTF_132_25>(tools::WriteRaidHeadNotice(25));
    EXPECT_EQ(CPartyManager::MODE_NONE, Party().GetMode());
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0}), Row(0));
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 12}), Received());
}

struct S_REFUSED_CASE
{
    const char* what;
    Bytes bytes;
};

// Valid positions run from 0 to 24 and groups from 0 to 4, so 25 and 5 are the first values past
// the end. B stands at 5, and in group 0 only positions 0 and 1 are taken.
TEST_F(RaidHandlers, NoticesThatCannotBeAppliedFireTheRefusal)
{
    Raid();
    Receive<S_NTF_132_24>(tools::WriteRaidStateNotice(0, 0, {}, {}));                  // a second raid
    Receive<S_NTF_132_16>(tools::WriteRaidIdByteNotice(16, kA, 25));                   // no such position
    Receive<S_NTF_132_21>(tools::WriteRaidMoveNotice(kB, 0, 1, 7));                    // B is not at 1
    Receive<S_NTF_132_43>(tools::WriteRaidIdByteNotice(43, 1, 5));                     // a sixth group
    Receive<S_NTF_132_29>(tools::WriteRaidStatusNotice(1, {3}, {Member(kA, "")}));    // nobody at 3
    // Five notices, five refusals: the parentheses build a list of five times 1001.
    EXPECT_EQ((std::vector<int32_t>(5, kEventBase + 1)), Received());
}

TEST_F(RaidHandlers, TheOwnIdLeavingDissolvesTheRaid)
{
    Raid();
    Receive<S_NTF_132_19>(tools::WriteRaidIdByteNotice(19, int32_t(kOwn), 0));
    EXPECT_EQ(CPartyManager::MODE_NONE, Party().GetMode());
    // The place was B's, in another group than the own player's: the whole raid ends, not just the
    // own group.
    EXPECT_EQ(0, Party().GetGridMemberId(1, 0));
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 14}), Received());
}

TEST_F(RaidHandlers, OffersAreAnsweredAtOnceWhileTheAutomaticAnswerIsOn)
{
    Party().SetRefuseInvitations(1);
    Receive<S_NTF_132_7>(tools::WriteRaidOfferNotice(0x01000309, "Rho", 1, 2));
    ASSERT_EQ(1u, socket.writes.size());
    // After the category and request number come the serial, copied from the sent bytes because it
    // is not known beforehand, the id with its high byte first, and the answer 0.
    EXPECT_EQ((Bytes{0x05, 0x0C, socket.writes[0][2], socket.writes[0][3], 0x01, 0x00, 0x03, 0x09, 0x00}),
              socket.writes[0]);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(0u, pending.GetCount());

    // Without the switch and with the game UI the offer is kept for the window.
    Party().SetRefuseInvitations(0);
    Receive<S_NTF_132_7>(tools::WriteRaidOfferNotice(0x01000309, "Rho", 1, 2));
    EXPECT_EQ(std::wstring(L"Rho"), Party().GetInfoName());
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 20}), Received());
    // Without the game UI: answered with 254.
    host.messageWindow = false;
    Receive<S_NTF_132_7>(tools::WriteRaidOfferNotice(0x01000309, "Rho", 1, 2));
    ASSERT_EQ(2u, socket.writes.size());
    // Byte 8 is the answer, following two header bytes, two serial bytes and the four of the id.
    EXPECT_EQ(0xFE, socket.writes[1][8]);
}

struct S_REQUEST_CASE
{
    const char* what;
    int32_t requestId;
    CRequestBlock block;
    Bytes expected;   // the request without its serial (bytes 2 and 3)
};

// A block of words d[1], d[2], ...; an answer is the low byte of d[2] (the byte at offset 8).
CRequestBlock Block(std::initializer_list<int32_t> words)
{
    return CRequestBlock().AddWords(words);
}

TEST_F(RaidHandlers, RouterIdsSendTheirRaidRequests)
{
    Raid();
    // Where a block gives a group and place, the request looks up the member: {1, 1} is C at
    // position 6, {0, 1} is A at position 1. A group request names its first member, B at position
    // 5. The move {0, 1, 1, 2} sends A from position 1 to position 7, with 0 for the empty target.
    // Of the answer 0x1FE only the low byte 0xFE goes out.
    const S_REQUEST_CASE cases[] = {
        {"6146 create", 6146, Block({}), {0x05, 0x01}},
        {"6147 invite", 6147, Block({0x01000305}), {0x05, 0x03, 0x01, 0x00, 0x03, 0x05}},
        {"6149 decline", 6149, Block({0x01000306, 0x1FE}), {0x05, 0x05, 0x01, 0x00, 0x03, 0x06, 0xFE}},
        {"6151 request 2", 6151, Block({}), {0x05, 0x02}},
        {"6152 accept", 6152, Block({0x01000307}), {0x05, 0x0F, 0x01, 0x00, 0x03, 0x07}},
        {"6154 dissolve at the own position", 6154, Block({}), {0x05, 0x10, 0x00}},
        {"6157 leader", 6157, Block({1, 1}), {0x05, 0x12, 0x01, 0x00, 0x02, 0x03, 0x06}},
        {"6158 kick", 6158, Block({0, 1}), {0x05, 0x13, 0x01, 0x00, 0x02, 0x01, 0x01}},
        {"6159 group", 6159, Block({1}), {0x05, 0x14, 0x01, 0x00, 0x02, 0x02, 0x05}},
        {"6160 move to an empty place", 6160, Block({0, 1, 1, 2}),
         {0x05, 0x15, 0x01, 0x00, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07}},
        {"6162 formation", 6162, Block({1}), {0x05, 0x16, 0x00, 0x00, 0x00, 0x01}},
        {"6163 no formation", 6163, Block({}), {0x05, 0x17}},
        {"6164 request 7", 6164, Block({9}), {0x05, 0x07, 0x00, 0x00, 0x00, 0x09}},
        {"6166 request 9", 6166, Block({9}), {0x05, 0x09, 0x00, 0x00, 0x00, 0x09}},
        {"6167 request 10", 6167, Block({9}), {0x05, 0x0A, 0x00, 0x00, 0x00, 0x09}},
        {"6168 request 11", 6168, Block({}), {0x05, 0x0B}},
        {"6169 offer answer", 6169, Block({7, 3}), {0x05, 0x0C, 0x00, 0x00, 0x00, 0x07, 0x03}},
        {"6170 request 13", 6170, Block({}), {0x05, 0x0D}},
    };
    for (const S_REQUEST_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        socket.writes.clear();
        // Frees the kind before sending: 6146 is kind 2, 6158 is kind 14. No case gets a reply
        // that would free it.
        Party().ClearRequestPending(c.requestId - 6144);
        Request(c.requestId, &c.block);
        ASSERT_EQ(1u, socket.writes.size());
        Bytes sent = socket.writes[0];
        // Cuts out bytes 2 and 3, the serial, which is the one part the table cannot foresee.
        sent.erase(sent.begin() + 2, sent.begin() + 4);
        EXPECT_EQ(c.expected, sent);
    }
}

TEST_F(RaidHandlers, OnceOnlyRequestsWaitForTheirReply)
{
    Party().ApplyPartyList(nullptr, 0);
    const CRequestBlock none = Block({});
    Request(6146, &none);
    // The first request is still unanswered, so this one is held back and the count stays at 1.
    Request(6146, &none);
    ASSERT_EQ(1u, socket.writes.size());
    // Reply 5/1 with status 3 completes with 3 and frees the request kind.
    Receive<S_RES_5_STATUS<1>>(tools::WriteRaidStatusReply(1, SerialOf(socket.writes[0]), 3));
    ASSERT_EQ(1u, asker.received.size());
    // The status is passed on as it came, and the kind is freed by a status other than 1 too, as
    // the next request shows.
    EXPECT_EQ(3, static_cast<int32_t>(asker.received[0].anParam[kPendingResultParam]));
    Request(6146, &none);
    EXPECT_EQ(2u, socket.writes.size());
}

// A request whose send fails leaves its kind free: the next one goes out.
TEST_F(RaidHandlers, AFailedSendDoesNotBlockItsKind)
{
    const CRequestBlock none = Block({});
    socket.refuseWrites = true;
    Request(6146, &none);
    // Kind 2 belongs to 6146. Left marked, it would wait for a reply that can never come, as
    // nothing was sent.
    EXPECT_EQ(0, Party().IsRequestPending(2));
    socket.refuseWrites = false;
    Request(6146, &none);
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(1, Party().IsRequestPending(2));
}

TEST_F(RaidHandlers, APositionWithoutAMemberSendsNothing)
{
    Raid();
    // Group 3, place 4 is position 19, which nobody holds.
    const CRequestBlock empty = Block({3, 4});
    Request(6150, &empty);
    Request(6158, &empty);
    EXPECT_TRUE(socket.writes.empty());
    // Kinds 6 and 14 belong to 6150 and 6158. A request dropped for want of a member must not
    // leave them marked.
    EXPECT_EQ(0, Party().IsRequestPending(6));
    EXPECT_EQ(0, Party().IsRequestPending(14));
}

// The kicked member's name travels with the reply; the reply is delivered at once and the name
// is a terminated copy of at most nine units.
TEST_F(RaidHandlers, AKickReplyNamesTheMemberAndFreesItsPlace)
{
    Raid();
    Attach(g_RootTask, reader);
    const CRequestBlock at = Block({1, 1});
    // Sent straight to the router so that the reply address can be the name reader's class and id;
    // the Request() helper has the reply go to the asker.
    router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, 6158, CNameReader::kAddress.nClassCode,
                                        CNameReader::kAddress.nId, kReplySubId, 1,
                                        RequestBlockWord(&at)));
    ASSERT_EQ(1u, socket.writes.size());
    // Reply 5/19 answers kick request 0x13. It brings only the serial and a status, so the member
    // comes from what was kept when the request went out.
    Receive<S_RES_5_STATUS<19>>(tools::WriteRaidStatusReply(19, SerialOf(socket.writes[0]), 1));
    EXPECT_EQ((std::vector<std::wstring>{L"C"}), reader.names);
    // C's place is empty and B stays, in a group that still exists.
    EXPECT_EQ((std::vector<int32_t>{kB, 0, 0, 0, 0}), Row(1));
    EXPECT_EQ(0, Party().IsRequestPending(14));
    EXPECT_EQ(0u, pending.GetCount());
}

// A name request keeps a terminated copy of its first nine units with the pending record and
// applies the reserved places with that name when the reply comes.
TEST_F(RaidHandlers, AnInvitationByNameKeepsItsNameWithThePendingRequest)
{
    Raid();
    const CRequestBlock byName = CRequestBlock().AddAddress(L"Ramonakarina");
    Request(6148, &byName);
    ASSERT_EQ(1u, socket.writes.size());
    // Byte 4 is the length of the name. All twelve letters are sent; only the kept copy is cut to
    // nine.
    EXPECT_EQ(0x0C, socket.writes[0][4]);
    S_PENDING_REQUEST* kept = pending.Find(SerialOf(socket.writes[0]));
    ASSERT_NE(nullptr, kept);
    ASSERT_NE(nullptr, kept->pOwnedText);
    EXPECT_EQ(std::wstring(L"Ramonakar"), kept->pOwnedText.get());
    // The reply names position 2, the first free place in group 0 after the own player and A.
    Receive<S_RES_5_4>(tools::WriteRaidReserveByNameReply(SerialOf(socket.writes[0]), 1, 0x01000310, 2, 1));
    EXPECT_EQ(0x01000310, Party().GetGridMemberId(0, 2));
    EXPECT_EQ(2, Party().GetRaidSlotState(0, 2));
    CCharacter* invited = g_GameStateTask.FindCharacter(0x01000310);
    ASSERT_NE(nullptr, invited);
    // The reply brings an id but no name, so the new character gets the kept nine letters.
    EXPECT_EQ(std::wstring(L"Ramonakar"), invited->m_Name.text);
    EXPECT_EQ(0u, pending.GetCount());
}

// Chat lines and target calls find raid members: a raid line's sender anywhere in the raid, a
// party line's and a target call's in the own group, at its place there.
TEST_F(RaidHandlers, ChatAndTargetCallsFindRaidMembers)
{
    Raid();
    CPartyMemberDirectory directory(g_GameStateTask);
    S_CHAR_NAME name;
    ASSERT_TRUE(directory.FindRaidMemberName(kC, name));
    EXPECT_EQ(std::wstring(L"C"), name.text);
    ASSERT_TRUE(directory.FindPartyMemberName(CPartyManager::MODE_RAID, kA, name));
    EXPECT_EQ(std::wstring(L"A"), name.text);
    // C is in the raid but in group 1, and the party lookup covers only the own player's group.
    EXPECT_FALSE(directory.FindPartyMemberName(CPartyManager::MODE_RAID, kC, name));
    ITargetNoticeServices services;
    int32_t slot = -1;
    ASSERT_TRUE(services.FindRaidSlot(kA, slot));
    // The slot counts within the own group: A is at place 1 of group 0. B, in group 1, has no slot
    // there.
    EXPECT_EQ(1, slot);
    EXPECT_FALSE(services.FindRaidSlot(kB, slot));
    Party().DisbandRaid();
    // The lookup goes to the current raid, so C can no longer be found once it is disbanded.
    EXPECT_FALSE(directory.FindRaidMemberName(kC, name));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
