// The party replies of category 4 and notices of category 131 through the handler table: what
// each leaves in the party manager, which party events it fires and what the asking task receives.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/Handlers/PartyRaid/PartyHandlers.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/Messages/Category131.h"
#include "Client/Net/Messages/Category4.h"
#include "Client/Net/NetRequestTask.h"
#include "tools/DataWriters/Messages/PartyMessageWriters.h"

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Delivers written notice and reply bytes to the party handlers, then checks the party slots, the
// fired events and the messages that reach the asking task. The fixture subscribes that task to
// the party events under sub-ids made from the event numbers, so one list shows what fired and in
// which order. Form() gives a test its three-member party; a list is refused while a party exists,
// so a test that forms one again releases and resets the old one first. Replies find their
// requester by serial, so the reply tests file a pending record beforehand.
constexpr uint32_t kOwn = 0x01000100;
constexpr uint32_t kHere = 0x00300001;
constexpr uint32_t kAway = 0x00500001;
constexpr int32_t kReplySubId = 71;
constexpr int32_t kEventBase = 900;   // the asker receives 900 + event for the party events

// Builds one member entry for the notice writers. Only the id, location and name differ between
// members, so a test that looks at gauges or level sees the fixed values set here.
tools::S_PARTY_MEMBER_FIELDS Fields(int32_t id, uint32_t location, const char* name)
{
    tools::S_PARTY_MEMBER_FIELDS m;
    m.id = id;
    m.level = 20;
    m.location = static_cast<int32_t>(location);
    m.gauge1 = 60;
    m.gauge2 = 10;
    m.gauge1Max = 90;
    m.gauge2Max = 30;
    m.classCode = 4;
    m.name = name;
    return m;
}

// The fixture puts the own player into the world, connects the router to the fixture's socket and
// pending list, and makes the asking task the single observer of the events.
class PartyHandlers : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        MakeOwn(kOwn);
        game->m_nOwnLocation = kHere;
        // Each event arrives as 900 plus its number: an invitation, event 2, is received as 902. A
        // party event missing from this list would go unnoticed by the tests.
        for (S_EVENT_ID e : {kEventPartyRefused, kEventPartyInvited, kEventPartyInviteRefused, kEventPartyInviteWithdrawn,
                             kEventPartyFormed, kEventPartyDissolved, kEventPartyMemberJoined, kEventPartyMemberLeft,
                             kEventPartyLeaderChanged, kEventPartyMemberRemoved, kEventPartyStatus,
                             kEventPartyMemberMoved})
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kEventBase + int32_t(e.nEvent)), 1);
        // The leadership events get 721 and 722, outside the 900 range, so a list of sub-ids shows
        // where a leadership change falls among the party events.
        g_EventBus.Subscribe(kEventOwnLeadershipOn, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 721), 1);
        g_EventBus.Subscribe(kEventOwnLeadershipOff, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 722), 1);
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
    CPartyManager& Party() { return game->GetPartyManager(); }
    // Returns the sub-ids in order of arrival and empties the record, so each call reports only
    // what came since the previous one.
    std::vector<int32_t> Received()
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& m : asker.received)
            ids.push_back(m.nSubId);
        asker.received.clear();
        return ids;
    }
    // Lists the slots in order with empty ones as 0, so a comparison covers both the order of the
    // members and the unused places.
    std::vector<int32_t> Ids()
    {
        std::vector<int32_t> ids;
        for (const S_PARTY_SLOT& slot : Party().GetOwnParty().aSlots)
            ids.push_back(slot.nId);
        return ids;
    }
    // Leaves own, near and far in slots 0, 1 and 2, with the own player leading from slot 0. Needs
    // a manager without a party, and drops the messages that forming causes so that a test sees
    // only its own.
    void Form()
    {
        const int n = Receive<S_NTF_131_5>(tools::WritePartyListNotice(
            3, {Fields(int32_t(kOwn), kHere, "Own"), Fields(0x01000201, kHere, "Near"), Fields(0x01000202, kAway, "Far")}));
        // A failed assertion here returns from Form() alone; the calling test runs on without its
        // party.
        ASSERT_EQ(1, n);
        asker.received.clear();
    }

    // The router (12, 0) in the tree: the auto-decline is sent to it at once.
    CConnectedRouter router;
    CCapturingClientSocket socket;
};

TEST_F(PartyHandlers, AListFormsThePartyAndTellsTheOwnLeadership)
{
    Receive<S_NTF_131_5>(tools::WritePartyListNotice(
        2, {Fields(int32_t(kOwn), kHere, "Own"), Fields(0x01000201, kAway, "Far")}));
    EXPECT_EQ(CPartyManager::MODE_PARTY, Party().GetMode());
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), 0x01000201, 0, 0, 0}), Ids());
    // The own player stands in slot 0 and so leads: 721 comes first, then the formed event as 906.
    EXPECT_EQ((std::vector<int32_t>{721, kEventBase + 6}), Received());
    // The second member is in another location, yet the list alone gives it an actor with its
    // location and name.
    CPlayerCharacter* farMember = Party().FindMemberActor(0x01000201);
    ASSERT_NE(nullptr, farMember);
    EXPECT_EQ(kAway, farMember->m_nLocationCode);
    EXPECT_EQ(std::wstring(L"Far"), farMember->m_Name.text);
    // A second list while the party exists: (9, 1).
    Receive<S_NTF_131_5>(tools::WritePartyListNotice(0, {}));
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 1}), Received());
}

// One notice with the complete slot row and the complete event list expected after it, so an
// unwanted extra change or event fails the case as well.
struct S_NOTICE_CASE {
    const char* what;
    uint8_t id;
    Bytes bytes;
    std::vector<int32_t> slots;
    std::vector<int32_t> events;
};

TEST_F(PartyHandlers, EachPartyNoticeChangesThePartyAndFiresItsEvent)
{
    const int32_t nearId = 0x01000201;
    const int32_t farId = 0x01000202;
    const int32_t own = int32_t(kOwn);
    // All cases start from {own, near, far, 0, 0}. A join at slot 1 pushes near and far back one
    // place, a departure closes the gap, and a new leader trades places with slot 0: far leading
    // gives {far, near, own}. The own player loses the lead there, so 722 comes before 910.
    const S_NOTICE_CASE cases[] = {
        {"131/7 joins at slot 1", 7, tools::WritePartyJoinNotice(1, Fields(0x01000203, kHere, "New")),
         {own, 0x01000203, nearId, farId, 0}, {kEventBase + 8}},
        {"131/8 a member left", 8, tools::WritePartyIdNotice(8, nearId), {own, farId, 0, 0, 0}, {kEventBase + 9}},
        {"131/9 a new leader", 9, tools::WritePartyIdNotice(9, farId), {farId, nearId, own, 0, 0},
         {722, kEventBase + 10}},
        {"131/10 a member removed", 10, tools::WritePartyIdNotice(10, farId), {own, nearId, 0, 0, 0},
         {kEventBase + 11}},
        {"131/11 a member moved", 11, tools::WritePartyLocationNotice(nearId, 0x00700001), {own, nearId, farId, 0, 0},
         {kEventBase + 13}},
        {"131/12 gauges", 12, tools::WritePartyStatusNotice(1, {Fields(farId, 0, "")}), {own, nearId, farId, 0, 0},
         {kEventBase + 12}},
        // The own player's membership ends with the party: the local player fires (7, 21).
        {"131/6 dissolved", 6, tools::WritePartyDissolvedNotice(), {0, 0, 0, 0, 0}, {721, kEventBase + 7}},
    };
    for (const S_NOTICE_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's party has to be gone, or the list in Form() would be refused.
        // Messages these two calls may cause are dropped by Form() too.
        Party().ReleasePartyMembers();
        Party().ResetParty();
        Form();
        int result = 0;
        switch (c.id) {
        case 7: result = Receive<S_NTF_131_7>(c.bytes); break;
        case 8: result = Receive<S_NTF_131_8>(c.bytes); break;
        case 9: result = Receive<S_NTF_131_9>(c.bytes); break;
        case 10: result = Receive<S_NTF_131_10>(c.bytes); break;
        case 11: result = Receive<S_NTF_131_11>(c.bytes); break;
        case 12: result = Receive<S_NTF_131_12>(c.bytes); break;
        // The remaining id is 6, the dissolving notice.
        default: result = Receive<S_NTF_131_6>(c.bytes); break;
        }
        EXPECT_EQ(1, result);
        EXPECT_EQ(c.slots, Ids());
        EXPECT_EQ(c.events, Received());
    }
    // The moved member's location and its slot as value A.
    Party().ReleasePartyMembers();
    Party().ResetParty();
    Form();
    Receive<S_NTF_131_11>(tools::WritePartyLocationNotice(0x01000202, 0x00700001));
    EXPECT_EQ(0x00700001u, Party().FindMemberActor(0x01000202)->m_nLocationCode);
    // The far member was listed third, so its slot is 2.
    EXPECT_EQ(2, Party().GetInfoValueA());
}

TEST_F(PartyHandlers, NoticesWithoutAPartyFireTheRefusal)
{
    Receive<S_NTF_131_8>(tools::WritePartyIdNotice(8, 5));
    Receive<S_NTF_131_9>(tools::WritePartyIdNotice(9, 5));
    Receive<S_NTF_131_11>(tools::WritePartyLocationNotice(5, 1));
    Receive<S_NTF_131_12>(tools::WritePartyStatusNotice(0, {}));
    Receive<S_NTF_131_7>(tools::WritePartyJoinNotice(0, Fields(0x01000203, kHere, "New")));
    // Parentheses matter here: they build five copies of 901, one for each notice, while braces
    // would build a list of the two numbers.
    EXPECT_EQ((std::vector<int32_t>(5, kEventBase + 1)), Received());
}

TEST_F(PartyHandlers, InvitationsWithTheGameUiKeepTheirSubject)
{
    // Notice 131/1 carries only an id, so the inviter's name has to come from an actor that exists
    // before the notice arrives.
    CActor* inviter = game->FindOrCreateActor(0x01000301);
    inviter->m_Name.Set(L"Ida", L"");
    Receive<S_NTF_131_1>(tools::WritePartyIdNotice(1, 0x01000301));
    EXPECT_EQ(std::wstring(L"Ida"), Party().GetInfoName());
    EXPECT_EQ(0x01000301, Party().GetInfoId());
    Receive<S_NTF_131_2>(tools::WritePartyNamedInviteNotice(0x01000302, "Olafsdottir"));
    // The eleven letters sent are cut to the first nine.
    EXPECT_EQ(std::wstring(L"Olafsdott"), Party().GetInfoName());
    Receive<S_NTF_131_3>(tools::WritePartyIdCodeNotice(3, 0x01000303, 4));
    EXPECT_EQ(4, Party().GetInfoValueA());
    Receive<S_NTF_131_4>(tools::WritePartyIdCodeNotice(4, 0x01000304, 2));
    // Both forms of invitation fire the same event 902; the two id and code notices fire 904 and
    // 905.
    EXPECT_EQ((std::vector<int32_t>{kEventBase + 2, kEventBase + 2, kEventBase + 4, kEventBase + 5}), Received());
    EXPECT_TRUE(socket.writes.empty());
}

// Without the game UI, or for an inviter the manager cannot name, the client declines at once:
// request 4/3 with answer 254 and no reply kept; no event.
TEST_F(PartyHandlers, InvitationsWithoutTheGameUiAreDeclinedAtOnce)
{
    host.messageWindow = false;
    Receive<S_NTF_131_1>(tools::WritePartyIdNotice(1, 0x01000301));
    // This notice brings the name along, so the closed message window is the only ground for
    // declining it.
    Receive<S_NTF_131_2>(tools::WritePartyNamedInviteNotice(0x01000302, "Ida"));
    host.messageWindow = true;
    Receive<S_NTF_131_1>(tools::WritePartyIdNotice(1, 0x0100FFFF));   // no such actor
    ASSERT_EQ(3u, socket.writes.size());
    const int32_t inviters[] = {0x01000301, 0x01000302, 0x0100FFFF};
    for (size_t i = 0; i < 3; ++i) {
        // The serial is chosen when the request is sent, so it is read back from bytes 2 and 3,
        // high byte first: 0x01 and 0x05 give 0x0105. The expected bytes are then built with that
        // same serial.
        const uint16_t serial = static_cast<uint16_t>((socket.writes[i][2] << 8) | socket.writes[i][3]);
        EXPECT_EQ(tools::WritePartyDeclineRequest(serial, inviters[i], 254), socket.writes[i]);
    }
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(0u, pending.GetCount());
}

// The id is the reply's number within category 4, the status the value that must reach the
// requester unchanged.
struct S_STATUS_CASE {
    uint8_t id;
    int16_t status;
};

TEST_F(PartyHandlers, StatusRepliesCompleteWithTheirStatus)
{
    const S_STATUS_CASE cases[] = {{1, 1}, {3, 1}, {4, 2405}, {7, 2421}};
    for (const S_STATUS_CASE& c : cases) {
        SCOPED_TRACE(int(c.id));
        // The record is filed under serial 5 and the reply below carries 5, which is how the reply
        // finds the asker. Every case can use 5 again because only one record is filed per round.
        File(5, kReplySubId);
        const Bytes bytes = tools::WritePartyStatusReply(c.id, 5, c.status);
        switch (c.id) {
        case 1: Receive<S_RES_4_1>(bytes); break;
        case 3: Receive<S_RES_4_3>(bytes); break;
        case 4: Receive<S_RES_4_4>(bytes); break;
        default: Receive<S_RES_4_7>(bytes); break;
        }
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(c.status, asker.received[0].anParam[kPendingResultParam]);
        asker.received.clear();
    }
}

// The party is gone before the requester hears of the reply.
TEST_F(PartyHandlers, LeavingEmptiesThePartyBeforeTheRequesterHears)
{
    // The typed braces keep the list elements uint8_t. Replies 4/8 and 4/6 must both end the party
    // in the same order.
    for (uint8_t id : {uint8_t{8}, uint8_t{6}}) {
        SCOPED_TRACE(int(id));
        Form();
        // Samples the party inside the delivery itself. A check after Receive() would pass even if
        // the requester had been told before the party was emptied.
        struct CWatcher : CTaskNode {
            CWatcher(CPartyManager& party) : CTaskNode(kTaskClassPanel, 2), m_Party(party) {}
            int OnMessage(const S_TASK_MESSAGE&) override
            {
                modeSeen = m_Party.GetMode();
                firstSlotSeen = m_Party.GetMemberId(0);
                return 1;
            }
            CPartyManager& m_Party;
            int32_t modeSeen = -1;
            // Starts at a value the test does not expect, so a message that never arrives fails
            // the check for 0.
            int32_t firstSlotSeen = -1;
        };
        auto watcher = std::make_unique<CWatcher>(Party());
        Attach(g_RootTask, *watcher);
        pending.AddWithMessage(6, 0, S_TASK_MESSAGE(kTaskClassPanel, 2, TASK_KIND_DATA, kReplySubId), 1);
        if (id == 8)
            Receive<S_RES_4_8>(tools::WritePartyStatusReply(8, 6, 1));
        else
            Receive<S_RES_4_6>(tools::WritePartyStatusReply(6, 6, 1));
        EXPECT_EQ(CPartyManager::MODE_NONE, watcher->modeSeen);
        EXPECT_EQ(0, watcher->firstSlotSeen);
        // The far member's actor leaves the world together with the party.
        EXPECT_EQ(nullptr, game->FindActor(0x01000202));
        // The watcher is freed at the end of this round, so it leaves the tree first; the root
        // must not keep a child that is gone.
        g_RootTask.RemoveChild(watcher.get());
        Party().ReleasePartyMembers();
        Party().ResetParty();
    }
}

TEST_F(PartyHandlers, ALeaderReplyAppliesOnlyInAParty)
{
    // No party: 2400.
    File(7, kReplySubId, 0, 0x01000202);
    Receive<S_RES_4_9>(tools::WritePartyStatusReply(9, 7, 1));
    ASSERT_EQ(1u, asker.received.size());
    // The reply itself reports status 1, but without a party the requester gets the handler's own
    // code in its place.
    EXPECT_EQ(CCategory4Handler::kNotApplied, asker.received[0].anParam[kPendingResultParam]);
    asker.received.clear();
    Form();
    // In the party: 1, also for an id not among the slots.
    for (int32_t member : {0x0100FFFF, 0x01000202}) {
        // The last argument is the member the request was about. The reply carries only a status,
        // so this kept id decides who becomes leader.
        File(8, kReplySubId, 0, member);
        Receive<S_RES_4_9>(tools::WritePartyStatusReply(9, 8, 1));
        ASSERT_FALSE(asker.received.empty());
        EXPECT_EQ(1, asker.received.back().anParam[kPendingResultParam]);
        asker.received.clear();
    }
    // Only the second id is a member, and it has moved from slot 2 to slot 0.
    EXPECT_EQ(0x01000202, Party().GetMemberId(0));
}

// The removed member's name comes with the reply, read while the reply is delivered.
TEST_F(PartyHandlers, AKickReplyCarriesTheRemovedMembersName)
{
    Form();
    // The payload word holds the address of the name, not its text, so the reader copies it into a
    // string while the message is being delivered.
    struct CNameReader : CTaskNode {
        CNameReader() : CTaskNode(kTaskClassPanel, 3) {}
        int OnMessage(const S_TASK_MESSAGE& msg) override
        {
            name = reinterpret_cast<const wchar_t*>(msg.anParam[1]);
            result = static_cast<int32_t>(msg.anParam[kPendingResultParam]);
            return 1;
        }
        std::wstring name;
        int32_t result = 0;
    };
    auto reader = std::make_unique<CNameReader>();
    Attach(g_RootTask, *reader);
    // Posted by its flag, the reply would outlive the name: it is sent at once.
    pending.AddWithMessage(9, 0, S_TASK_MESSAGE(kTaskClassPanel, 3, TASK_KIND_DATA, kReplySubId, 0x01000202), 0);
    Receive<S_RES_4_10>(tools::WritePartyStatusReply(10, 9, 1));
    EXPECT_EQ(std::wstring(L"Far"), reader->name);
    EXPECT_EQ(1, reader->result);
    // The far member's slot is emptied as well, although its name still reached the reader.
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), 0x01000201, 0, 0, 0}), Ids());
    EXPECT_EQ(0u, pending.GetCount());
    g_RootTask.RemoveChild(reader.get());
}

TEST_F(PartyHandlers, AnInviteByNameReplyNamesTheCharacterAndFreesTheKeptName)
{
    CActor* invited = game->FindOrCreateActor(0x01000401);
    ASSERT_NE(nullptr, invited);
    // Ten zeroed units hold nine letters and a terminator, so the copied name stays terminated.
    std::unique_ptr<wchar_t[]> kept(new wchar_t[10]());
    std::wcscpy(kept.get(), L"Ingrid");
    // The move gives the text to the pending record, which frees it when the reply completes the
    // request.
    pending.AddWithOwnedText(10, 0, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kReplySubId), 0, std::move(kept));
    Receive<S_RES_4_2>(tools::WritePartyInviteByNameReply(10, 1, 0x01000401));
    // The actor was created without a name; it takes the one kept with the request, as the reply
    // brings only the id.
    EXPECT_EQ(std::wstring(L"Ingrid"), invited->m_Name.text);
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(0x01000401, asker.received[0].anParam[1]);
    EXPECT_EQ(1, asker.received[0].anParam[kPendingResultParam]);
    EXPECT_EQ(0u, pending.GetCount());
    // A reply nobody waits for changes nothing.
    Receive<S_RES_4_2>(tools::WritePartyInviteByNameReply(11, 1, 0x01000401));
    // Serial 11 was never filed. The record of messages was not cleared, so the count of 1 is
    // still the earlier reply.
    EXPECT_EQ(1u, asker.received.size());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
