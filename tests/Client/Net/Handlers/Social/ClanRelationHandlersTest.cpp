// The clan relation replies of category 36 and notices of category 155 through the handler
// table: what each leaves in the relation state, which group-31 events it fires, what the asking
// task receives, and the automatic requests the state sends through the router.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/ClanRelationRequests.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/Net/Handlers/Social/ClanRelationHandlers.h"
#include "Client/Net/Messages/Category155.h"
#include "Client/Net/Messages/Category36.h"
#include "Client/Net/Messages/Category9.h"
#include "tools/DataWriters/Messages/ClanMessageWriters.h"
#include "tools/DataWriters/Messages/ClanRelationMessageWriters.h"

#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Feeds encoded server messages of categories 36 and 155 to the handler table and checks the
// effects. The fixture subscribes one asker task to the relation events and gives it the replies
// to filed requests as well, so a single message list shows what was fired and in which order. A
// router on a capturing socket records the requests that the relation state or a test sends. Many
// tests first put a known relation in place and empty the asker's list, then deliver one message
// and compare state, events and pending requests. The clan and relation state live in the global
// game state task, so each test must clear them when it ends.
constexpr uint32_t kOwn = 0x01000100;
// Lies far outside the range of 900 plus an event number, so a test can tell a reply to a request
// from a fired event in the same message list.
constexpr int32_t kReplySubId = 0x60005;
// Event 7, for example, reaches the asker as sub-id 907, and the refusal, event 1, as 901.
constexpr int32_t kEventBase = 900;   // the asker receives 900 + event for the relation events

// SetUp subscribes the asker to exactly these events. One missing here would not reach the asker,
// and a test that expects it, or that expects no other event, would no longer see it.
const S_EVENT_ID kRelationEvents[] = {
    kEventRelationRefused,   kEventRelationMemberKey,  kEventRelationLoaded,     kEventRelationSummaries,
    kEventRelationDeclared,  kEventRelationCancelled,  kEventRelationAnswered,   kEventRelationWithdrawn,
    kEventRelationTextCleared, kEventRelationValue,    kEventRelationEnded,      kEventRelationCounts,
    kEventRelationState,     kEventRelationNamed,      kEventRelationRefusedBy,  kEventRelationNamedState3,
    kEventRelationCleared,
};

// Fixture with an own player in clan 7, one listed clan member, and a router whose socket keeps
// the bytes of every accepted write. Tests reach the relation through State and the member list
// through Clan.
class ClanRelationHandlers : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        MakeOwn(kOwn)->m_Name.Set(L"Own", L"");
        // The event number is added to the base, so the sub-id alone identifies the event and no
        // payload has to be read.
        for (S_EVENT_ID e : kRelationEvents)
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kEventBase + int32_t(e.nEvent)), 1);
        // The router must be reachable as a task and have its socket, pending table and request
        // groups before a message arrives, because some handlers send a request of their own while
        // they apply a reply.
        Attach(g_RootTask, router);
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        socket.Pretend(2, 1);
        // Clan 7 with one listed member, 0x01000207 "Nils".
        Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
        // The member list is filled through the real replies, first the ids and then the page with
        // the names. Notices that carry only a member key can then be resolved to "Nils".
        tools::S_CLAN_MEMBER_FIELDS nils;
        nils.id = 0x01000207;
        nils.name = "Nils";
        Receive<S_RES_9_19>(tools::WriteClanMemberIdsReply(3, 1, 1, 1, {nils.id}));
        Receive<S_RES_9_20>(tools::WriteClanMemberPageReply(4, 1, 1, {nils}));
        // Drops whatever the preparation itself caused, so that each test counts messages and
        // writes from zero.
        asker.received.clear();
        socket.writes.clear();
    }
    void TearDown() override
    {
        // The relation state and the clan manager belong to a global task and outlive the fixture.
        // Without this cleanup the next test would start with this one's relation, members and own
        // clan.
        pending.Clear();
        g_GameStateTask.GetFeatureStates().m_ClanRelation.Destroy();
        g_GameStateTask.GetClanManager().ClearMemberList();
        g_GameStateTask.GetClanManager().Reset();
        CHandlerTest::TearDown();
    }
    CClanManager& Clan() { return game->GetClanManager(); }
    CClanRelationState& State() { return game->GetFeatureStates().m_ClanRelation; }
    // Returns the sub-ids in order of arrival and empties the list, so a second call reports only
    // what came after the first.
    std::vector<int32_t> Received()
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& m : asker.received)
            ids.push_back(m.nSubId);
        // Emptying here lets a loop compare each case with its own events only.
        asker.received.clear();
        return ids;
    }
    // A relation with "Oak" in the given state, as reply 36/7 sets it.
    void Relate(uint8_t state)
    {
        // Each value differs from the others, so a field stored in the wrong place shows up in a
        // check. Clan 33 is also not the own clan, 7.
        tools::RelationInfo r;
        r.state = state;
        r.clanName = "Oak";
        r.clanId = 33;
        r.value1 = 9;
        r.value2 = 4;
        r.value3 = 3;
        r.value4 = 6;
        Receive<S_RES_36_7>(tools::WriteRelationReply(40, 1, r));
        // The reply fires the loaded event, 907. It is removed here so that the caller sees only
        // the events of the message under test.
        asker.received.clear();
    }

    // The serial of a written request (its bytes 2 and 3, high first).
    static uint16_t SerialOf(const Bytes& w) { return static_cast<uint16_t>((w[2] << 8) | w[3]); }

    CConnectedRouter router;
    CCapturingClientSocket socket;

public:
    // Public, unlike the members above, so that function objects created outside the fixture, such
    // as those from As, can deliver a message through a plain reference to it.
    template <class R>
    int ReceiveFor(const Bytes& bytes)
    {
        return Receive<R>(bytes);
    }
};

// Turns a message type into a value. The case table can then hold handlers for different message
// types in one field of the same type.
template <class R>
std::function<int(ClanRelationHandlers&, const Bytes&)> As()
{
    return [](ClanRelationHandlers& t, const Bytes& b) { return t.template ReceiveFor<R>(b); };
}

// One row of the notice table: the relation state to start from, the notice to deliver, the one
// event expected and the check of the resulting state.
struct S_NOTICE_CASE
{
    const char* what;
    uint8_t stateBefore;
    // A function and not finished bytes, so the notice is encoded only when its row is run.
    std::function<Bytes()> bytes;
    std::function<int(ClanRelationHandlers&, const Bytes&)> receive;
    S_EVENT_ID event;
    std::function<void(const CClanRelationState&)> check;
};

TEST_F(ClanRelationHandlers, EachNoticeChangesTheRelationAndFiresItsEvent)
{
    // Four different numbers make the order visible. The last two change places on the way in:
    // values 1, 2, 3, 4 are read back as 1, 2, 4, 3 at indexes 0 to 3.
    const int32_t counts[4] = {1, 2, 3, 4};
    // Several rows differ only in what they leave behind. Notices 13, 15 and 17 set state 0 but
    // store the clan name they carry, state notice 0 keeps the old name "Oak", and the end notice
    // moves its name to the previous clan and empties the target.
    const S_NOTICE_CASE cases[] = {
        {"counts", 1, [&] { return tools::WriteRelationCountsNotice(counts); }, As<S_NTF_155_2>(), kEventRelationCounts,
         [](const CClanRelationState& s) {
             EXPECT_EQ(1, s.GetInfoValue(0));
             EXPECT_EQ(2, s.GetInfoValue(1));
             EXPECT_EQ(4, s.GetInfoValue(2));
             EXPECT_EQ(3, s.GetInfoValue(3));
         }},
        {"member key", 1, [] { return tools::WriteRelationValueNotice(3, 0x01000207); }, As<S_NTF_155_3>(),
         kEventRelationMemberKey,
         [](const CClanRelationState& s) {
             // The notice holds only the key 0x01000207. The name comes from the member list that
             // SetUp loaded; the next row uses a key that is not in the list, and there the name
             // is empty though the event still fires.
             EXPECT_STREQ(L"Nils", s.GetMemberName());
             EXPECT_EQ(1, s.GetTextChanged());
         }},
        {"unlisted member", 1, [] { return tools::WriteRelationValueNotice(3, 0x01000999); }, As<S_NTF_155_3>(),
         kEventRelationMemberKey, [](const CClanRelationState& s) { EXPECT_STREQ(L"", s.GetMemberName()); }},
        {"text cleared", 1, [] { return tools::WriteRelationTextClearedNotice(); }, As<S_NTF_155_6>(),
         kEventRelationTextCleared, [](const CClanRelationState& s) { EXPECT_EQ(0, s.GetTextFlag()); }},
        {"state 1", 0, [] { return tools::WriteRelationStateNotice(1); }, As<S_NTF_155_8>(), kEventRelationState,
         [](const CClanRelationState& s) {
             EXPECT_EQ(1, s.GetState());
             // The display state is a value of its own and does not equal the state: state 1 is
             // displayed as 2, and the next row ends with state 3 and display 1.
             EXPECT_EQ(2, s.GetDisplayState());
             EXPECT_EQ(1, s.GetStateFlag());
         }},
        {"state 3 keeps the display", 2, [] { return tools::WriteRelationStateNotice(3); }, As<S_NTF_155_8>(),
         kEventRelationState,
         [](const CClanRelationState& s) {
             EXPECT_EQ(3, s.GetState());
             // The row starts from state 2 and not from 1, because state 1 has the display value 2
             // and could not show that 1 is kept.
             EXPECT_EQ(1, s.GetDisplayState());
         }},
        {"state 0", 1, [] { return tools::WriteRelationStateNotice(0); }, As<S_NTF_155_8>(), kEventRelationState,
         [](const CClanRelationState& s) {
             // Relate stored 33 as the target value, so 0 here proves that the notice cleared it,
             // while the name "Oak" stays.
             EXPECT_EQ(0, s.GetTargetValue());
             EXPECT_EQ(0, s.GetStateFlag());
             EXPECT_STREQ(L"Oak", s.GetTargetClanName());
         }},
        {"declared", 0, [] { return tools::WriteRelationKeyClanNotice(11, 0x01000207, "Elm"); }, As<S_NTF_155_11>(),
         kEventRelationDeclared,
         [](const CClanRelationState& s) {
             EXPECT_STREQ(L"Nils", s.GetMemberName());
             EXPECT_STREQ(L"Elm", s.GetTargetClanName());
         }},
        {"cancelled", 2, [] { return tools::WriteRelationKeyClanNotice(13, 0x01000207, "Elm"); }, As<S_NTF_155_13>(),
         kEventRelationCancelled,
         [](const CClanRelationState& s) {
             EXPECT_EQ(0, s.GetState());
             EXPECT_EQ(0, s.GetTargetValue());
             EXPECT_STREQ(L"Elm", s.GetTargetClanName());
         }},
        {"named state 3", 1, [] { return tools::WriteRelationNamesNotice(14, "Ivo", "Elm"); }, As<S_NTF_155_14>(),
         kEventRelationNamedState3,
         [](const CClanRelationState& s) {
             EXPECT_STREQ(L"Ivo", s.GetPlayerName());
             // Notice 14 moves the relation to state 3. Notice 16 has the same layout of player
             // and clan name but leaves the state as it was, which its own row checks with state
             // 1.
             EXPECT_EQ(3, s.GetState());
         }},
        {"cleared", 1, [] { return tools::WriteRelationClanNotice(15, "Elm"); }, As<S_NTF_155_15>(),
         kEventRelationCleared,
         [](const CClanRelationState& s) {
             EXPECT_EQ(0, s.GetState());
             EXPECT_STREQ(L"Elm", s.GetTargetClanName());
         }},
        {"named", 1, [] { return tools::WriteRelationNamesNotice(16, "Ivo", "Elm"); }, As<S_NTF_155_16>(),
         kEventRelationNamed,
         [](const CClanRelationState& s) {
             EXPECT_STREQ(L"Ivo", s.GetPlayerName());
             EXPECT_EQ(1, s.GetState());
         }},
        {"refused by", 1, [] { return tools::WriteRelationClanNotice(17, "Elm"); }, As<S_NTF_155_17>(),
         kEventRelationRefusedBy,
         [](const CClanRelationState& s) {
             EXPECT_EQ(0, s.GetState());
             EXPECT_STREQ(L"Elm", s.GetTargetClanName());
         }},
        {"answered", 1, [] { return tools::WriteRelationKeyClanNotice(18, 0x01000207, "Elm"); }, As<S_NTF_155_18>(),
         kEventRelationAnswered, [](const CClanRelationState& s) { EXPECT_EQ(3, s.GetState()); }},
        {"withdrawn", 2, [] { return tools::WriteRelationKeyClanNotice(19, 0x01000207, "Elm"); }, As<S_NTF_155_19>(),
         kEventRelationWithdrawn, [](const CClanRelationState& s) { EXPECT_EQ(0, s.GetState()); }},
        {"value", 1, [] { return tools::WriteRelationValueNotice(20, 5); }, As<S_NTF_155_20>(), kEventRelationValue,
         [](const CClanRelationState& s) {
             // A value other than 0 is stored and leaves state 1 alone. The same notice with value
             // 0 ends the relation, as the next row shows.
             EXPECT_EQ(5, s.GetRelationValue());
             EXPECT_EQ(1, s.GetState());
         }},
        {"value 0", 1, [] { return tools::WriteRelationValueNotice(20, 0); }, As<S_NTF_155_20>(), kEventRelationValue,
         [](const CClanRelationState& s) { EXPECT_EQ(0, s.GetState()); }},
        {"ended", 2, [] { return tools::WriteRelationEndNotice("Elm", true, 5431); }, As<S_NTF_155_21>(),
         kEventRelationEnded,
         [](const CClanRelationState& s) {
             // The state before the end, 2, is saved before the current one becomes 0, so both can
             // be read afterwards.
             EXPECT_EQ(2, s.GetPreviousState());
             EXPECT_EQ(0, s.GetState());
             EXPECT_STREQ(L"Elm", s.GetPreviousClanName());
             // The name in the notice goes to the previous clan only. The target name is emptied,
             // unlike after the notices that cancel, clear or refuse.
             EXPECT_STREQ(L"", s.GetTargetClanName());
             EXPECT_EQ(5431, s.GetEndCode());
         }},
    };
    for (const S_NOTICE_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a fresh relation with "Oak", so the result of one row cannot carry
        // a later one.
        Relate(c.stateBefore);
        EXPECT_EQ(1, c.receive(*this, c.bytes()));
        // Compares the whole list, so a second event or a wrong one fails as surely as a missing
        // one.
        EXPECT_EQ(std::vector<int32_t>{kEventBase + int32_t(c.event.nEvent)}, Received());
        c.check(State());
    }
}

TEST_F(ClanRelationHandlers, NoticesWithoutAGameStateFireTheRefusal)
{
    // With no game state in the context a notice has nothing to change. The handler still returns
    // 1, and event 1 is fired in place of the event for the state.
    table.GetContext().pGameState = nullptr;
    EXPECT_EQ(1, Receive<S_NTF_155_8>(tools::WriteRelationStateNotice(1)));
    EXPECT_EQ(std::vector<int32_t>{kEventBase + 1}, Received());
}

TEST_F(ClanRelationHandlers, TheRelationReplyStoresTheRelationOnlyOnSuccess)
{
    // Files a request under serial 41, the serial of the reply below, so that the asker also
    // receives a reply and not just the event.
    File(41, kReplySubId);
    tools::RelationInfo r;
    r.state = 1;
    r.clanName = "Millford Guard";
    r.clanId = 33;
    r.value1 = 9;
    r.value2 = 4;
    r.value3 = 3;
    r.value4 = 6;
    Receive<S_RES_36_7>(tools::WriteRelationReply(41, 1, r));
    EXPECT_EQ(1, State().GetState());
    // The name has 14 characters and the state keeps 11, so "Millford Guard" is cut to "Millford
    // Gu" in both the target and the previous name.
    EXPECT_STREQ(L"Millford Gu", State().GetTargetClanName());
    EXPECT_STREQ(L"Millford Gu", State().GetPreviousClanName());
    EXPECT_EQ(33, State().GetTargetValue());
    // The getters do not follow the order of the reply: value3 is the first target value, value1
    // the second and value2 the third. value4 is the second byte.
    EXPECT_EQ(3, State().GetFirstTargetValue());
    EXPECT_EQ(9, State().GetSecondTargetValue());
    EXPECT_EQ(4, State().GetThirdTargetValue());
    EXPECT_EQ(6, State().GetSecondByte());
    ASSERT_EQ(2u, asker.received.size());
    // The order matters: subscribers hear that the relation was loaded before the requester gets
    // its result.
    EXPECT_EQ(kEventBase + 7, asker.received[0].nSubId);
    EXPECT_EQ(kReplySubId, asker.received[1].nSubId);
    EXPECT_EQ(1, asker.received[1].anParam[kPendingResultParam]);
    asker.received.clear();

    File(42, kReplySubId);
    r.state = 2;
    // Result 2 is not success. The reply offers state 2, yet state 1 stays, no event is fired, and
    // the requester alone is told the result.
    Receive<S_RES_36_7>(tools::WriteRelationReply(42, 2, r));
    EXPECT_EQ(1, State().GetState());
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(2, asker.received[0].anParam[kPendingResultParam]);
}

TEST_F(ClanRelationHandlers, AnOverviewWithAStateAsksForTheRelation)
{
    const int32_t values[4] = {5, 6, 7, 8};
    // State byte 0x00 means there is no relation to ask for, so nothing may be written.
    Receive<S_RES_36_1>(tools::WriteRelationOverviewReply(1, 1, values, 0x00, "Calm"));
    EXPECT_TRUE(socket.writes.empty());
    // 0x81 carries two things: the low part gives state 1 and the top bit gives text flag 1.
    // Because the state is not 0, request 36/7 follows by itself.
    Receive<S_RES_36_1>(tools::WriteRelationOverviewReply(2, 1, values, 0x81, "Calm"));
    EXPECT_EQ(1, State().GetState());
    EXPECT_EQ(1, State().GetTextFlag());
    EXPECT_STREQ(L"Calm", State().GetText());
    // The last two values change places here as in the counts notice, so index 2 holds 8, the
    // fourth value sent.
    EXPECT_EQ(8, State().GetInfoValue(2));
    ASSERT_EQ(1u, socket.writes.size());
    // The router picks the serial, so it is read from the written bytes and put into the expected
    // request. The comparison then covers all other bytes.
    EXPECT_EQ(tools::WriteRelationRequest(7, SerialOf(socket.writes[0])), socket.writes[0]);
    // No reply target: nothing is filed for it.
    EXPECT_EQ(nullptr, pending.Find(SerialOf(socket.writes[0])));
}

// 25 ids: summary requests of 10, 10 and 5 ids, then the list is complete and the flag clear.
TEST_F(ClanRelationHandlers, TwentyFiveIdsLoadInPagesOfTenTenAndFive)
{
    // Normally the list request sets this flag. The test delivers the id reply directly, so it
    // sets the flag itself to watch when it is cleared.
    State().SetListRequestPending(1);
    std::vector<int32_t> ids;
    for (int i = 0; i < 25; ++i)
        ids.push_back(100 + i);
    // The ids run from 100 to 124. Their arrival alone triggers the first summary request.
    Receive<S_RES_36_9>(tools::WriteRelationIdsReply(5, 1, ids));
    const size_t pages[] = {10, 10, 5};
    size_t first = 0;
    for (size_t n : pages) {
        // Exactly one page is outstanding at a time: the next request goes out only after the
        // summaries of the previous page have arrived.
        ASSERT_EQ(1u, socket.writes.size());
        const std::vector<int32_t> page(ids.begin() + first, ids.begin() + first + n);
        EXPECT_EQ(tools::WriteRelationPageRequest(SerialOf(socket.writes[0]), page), socket.writes[0]);
        EXPECT_EQ(0, State().IsListComplete());
        EXPECT_EQ(1, State().IsListRequestPending());
        // Must be emptied before the summaries are delivered, since that delivery writes the next
        // page request, which the next round expects at index 0.
        socket.writes.clear();
        std::vector<tools::RelationSummary> summaries;
        for (int32_t id : page)
            summaries.push_back({id, "C" + std::to_string(id), 1, 2, 3, 4, "t"});
        // The three replies all use serial 6, and the list still advances with each of them.
        Receive<S_RES_36_10>(tools::WriteRelationSummariesReply(6, 1, summaries));
        first += n;
    }
    // After 10 + 10 + 5 ids nothing is left, so the last page causes no further request.
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(1, State().IsListComplete());
    EXPECT_EQ(0, State().IsListRequestPending());
    EXPECT_EQ(25, State().GetEntryCount());
    EXPECT_EQ(124, State().FindListIdByName(L"C124"));
    // 99 lies just below the first id, so "C99" is not in the list, and an unknown name gives 0.
    EXPECT_EQ(0, State().FindListIdByName(L"C99"));
    // One summaries event, number 9, for each of the three pages.
    EXPECT_EQ(std::vector<int32_t>(3, kEventBase + 9), Received());
}

TEST_F(ClanRelationHandlers, AFailedSummaryPageEndsTheFetchAndCompletesNothing)
{
    File(6, kReplySubId);
    State().SetListRequestPending(1);
    // Result 0 ends the fetch by clearing the flag, so a later list request is not held back. The
    // request filed under serial 6 stays pending, and the asker hears neither an event nor a
    // reply.
    Receive<S_RES_36_10>(tools::WriteRelationStatusReply(10, 6, 0));
    EXPECT_EQ(0, State().IsListRequestPending());
    EXPECT_NE(nullptr, pending.Find(6));
    EXPECT_TRUE(Received().empty());
}

TEST_F(ClanRelationHandlers, KeptRepliesApplyWhatTheRequestKeptAndFreeIt)
{
    // 36/3: the kept text.
    const std::wstring text = L"Calm";
    const CRequestBlock setText = CRequestBlock().AddAddress(text.c_str());
    // The block holds only the address of the text, so both must live until HandleMessage returns.
    // The router makes its own copy for the reply.
    router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kRelationRequestSetText, kAsker.nClassCode,
                                        kAsker.nId, kReplySubId, 1, reinterpret_cast<TaskPayloadWord>(&setText)));
    ASSERT_EQ(1u, socket.writes.size());
    uint16_t serial = SerialOf(socket.writes[0]);
    // Reply 36/3 carries only a result. The text "Calm" can therefore come only from the copy
    // filed under this serial.
    Receive<S_RES_36_3>(tools::WriteRelationStatusReply(3, serial, 1));
    EXPECT_STREQ(L"Calm", State().GetText());
    EXPECT_EQ(1, State().GetTextFlag());
    EXPECT_EQ(nullptr, pending.Find(serial));

    // 36/12: the kept name and values; the clan-name cache learns the clan.
    const std::wstring name = L"Elm";
    const CRequestBlock byName = CRequestBlock().AddAddress(name.c_str()).AddWords({9, 4, 3});
    router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kRelationRequestByName, kAsker.nClassCode,
                                        kAsker.nId, kReplySubId, 1, reinterpret_cast<TaskPayloadWord>(&byName)));
    // The writes are not emptied in between, so the second request stands at index 1.
    serial = SerialOf(socket.writes[1]);
    Receive<S_RES_36_12>(tools::WriteRelationByNameReply(serial, 1, 44, true, 2));
    EXPECT_EQ(2, State().GetState());
    EXPECT_EQ(1, State().GetDisplayState());
    EXPECT_STREQ(L"Elm", State().GetTargetClanName());
    // The kept words 9, 4, 3 become the second, third and first target value, the same mapping as
    // in reply 36/7. The second byte, 2, comes from the reply.
    EXPECT_EQ(3, State().GetFirstTargetValue());
    EXPECT_EQ(9, State().GetSecondTargetValue());
    EXPECT_EQ(4, State().GetThirdTargetValue());
    EXPECT_EQ(2, State().GetSecondByte());
    ASSERT_NE(nullptr, Clan().FindMember(44));
    EXPECT_STREQ(L"Elm", Clan().FindMember(44)->szName);
    EXPECT_EQ(1, Clan().FindMember(44)->nKnown);
    EXPECT_EQ(0u, pending.GetCount());

    // A kept reply without its pending request changes nothing.
    State().EndRelation();
    // EndRelation has set state 0 and no request is filed under 99, so any state other than 0
    // could come only from this reply.
    Receive<S_RES_36_11>(tools::WriteRelationByIdReply(99, 1, true, 1));
    EXPECT_EQ(0, State().GetState());
}

// The serial of a kept reply is the server's: under a serial that another request left pending
// (whose payload words are its own, here word 0 a text that is not a kept copy), the kept reply
// applies nothing and the requester hears 5400.
TEST_F(ClanRelationHandlers, KeptRepliesUnderTheSerialOfAnotherRequestApplyNothing)
{
    const struct {
        const char* what;
        std::function<void(ClanRelationHandlers&, uint16_t)> receive;
    } cases[] = {
        {"36/3 under the overview's serial",
         [](ClanRelationHandlers& t, uint16_t serial) {
             t.ReceiveFor<S_RES_36_3>(tools::WriteRelationStatusReply(3, serial, 1));
         }},
        {"36/11 under the overview's serial",
         [](ClanRelationHandlers& t, uint16_t serial) {
             t.ReceiveFor<S_RES_36_11>(tools::WriteRelationByIdReply(serial, 1, true, 1));
         }},
        {"36/12 under the overview's serial",
         [](ClanRelationHandlers& t, uint16_t serial) {
             t.ReceiveFor<S_RES_36_12>(tools::WriteRelationByNameReply(serial, 1, 44, true, 2));
         }},
    };
    // Serves as bait in payload word 0. A handler that took the word for a kept text without
    // checking would store "Wrong".
    static const wchar_t kNotKept[] = L"Wrong";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr uint16_t kSerial = 61;
        S_TASK_MESSAGE reply(kAsker, TASK_KIND_DATA, kReplySubId, reinterpret_cast<TaskPayloadWord>(kNotKept), 5, 6, 7, 8);
        // The request is filed as an overview and without a kept copy, which is what the handler
        // has to notice before it uses the payload words.
        pending.AddWithMessage(kSerial, static_cast<uint32_t>(kRelationRequestOverview), reply, 1);
        c.receive(*this, kSerial);
        EXPECT_STREQ(L"", State().GetText());
        EXPECT_EQ(0, State().GetState());
        EXPECT_STREQ(L"", State().GetTargetClanName());
        // 36/12 would otherwise enter clan 44 in the name cache, so the cache must be untouched as
        // well.
        EXPECT_EQ(nullptr, Clan().FindMember(44));
        // The request is used up although nothing was applied, so it cannot be answered a second
        // time.
        EXPECT_EQ(nullptr, pending.Find(kSerial));
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(kReplySubId, asker.received[0].nSubId);
        EXPECT_EQ(CCategory36Handler::kNotApplied, static_cast<int32_t>(asker.received[0].anParam[kPendingResultParam]));
        asker.received.clear();
    }
}

TEST_F(ClanRelationHandlers, ReplyAndNoticeWithoutTheirOptionalFieldsStillApply)
{
    // 36/11 of six bytes: the state moves on, the byte stays 0. The router checks the target
    // against the program's own clan.
    g_GameStateTask.GetClanManager().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    socket.writes.clear();
    const std::wstring name = L"Elm";
    const CRequestBlock byId = CRequestBlock().AddWord(33).AddAddress(name.c_str()).AddWords({9, 4, 3});
    router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kRelationRequestById, kAsker.nClassCode,
                                        kAsker.nId, kReplySubId, 1, reinterpret_cast<TaskPayloadWord>(&byId)));
    ASSERT_EQ(1u, socket.writes.size());
    // The flag false leaves out the optional byte. The reply still counts as a success, and the
    // clan, 33, comes from the kept request.
    Receive<S_RES_36_11>(tools::WriteRelationByIdReply(SerialOf(socket.writes[0]), 1, false, 0));
    EXPECT_EQ(2, State().GetState());
    EXPECT_EQ(33, State().GetTargetValue());
    EXPECT_EQ(0, State().GetSecondByte());

    // An end notice without its code still ends the relation, and the code reads 0.
    Receive<S_NTF_155_21>(tools::WriteRelationEndNotice("Elm", false, 0));
    EXPECT_EQ(0, State().GetState());
    EXPECT_EQ(0, State().GetEndCode());
}

TEST_F(ClanRelationHandlers, TheNoticesOfARefusalAndOfAClearingChangeTheStateAlike)
{
    Relate(1);
    Receive<S_NTF_155_17>(tools::WriteRelationClanNotice(17, "Elm"));
    // Copied into a string of its own, because the next Relate overwrites the name in the state.
    const std::wstring after17 = State().GetTargetClanName();
    const int state17 = State().GetState();
    EXPECT_EQ(std::vector<int32_t>{kEventBase + 21}, Received());
    // Restores the same starting point, so the two notices are compared from equal states.
    Relate(1);
    Receive<S_NTF_155_15>(tools::WriteRelationClanNotice(15, "Elm"));
    EXPECT_EQ(after17, State().GetTargetClanName());
    EXPECT_EQ(state17, State().GetState());
    EXPECT_EQ(0, State().GetState());
    // Only the event tells the two notices apart: 921 after the refusal, 923 after the clearing.
    EXPECT_EQ(std::vector<int32_t>{kEventBase + 23}, Received());
}

TEST_F(ClanRelationHandlers, LeavingTheClanClearsTheRelation)
{
    Relate(2);
    // The clan manager, not a server message, clears the relation here.
    Clan().LeaveClan();
    EXPECT_EQ(0, State().GetState());
    EXPECT_STREQ(L"", State().GetTargetClanName());
    // The previous clan name survives the clearing.
    EXPECT_STREQ(L"Oak", State().GetPreviousClanName());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
