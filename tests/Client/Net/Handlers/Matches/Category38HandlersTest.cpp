// The category-38 state through its replies and notices: the id list paged ten at a time, the
// member entries of notice 152/38, the registration states, the raid reset, CheckRegister and
// the request router's group 34.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/Matches/Category38Handlers.h"
#include "Client/Net/Handlers/Matches/MatchRequests.h"
#include "Client/Net/Handlers/Matches/MatchWindows.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/Messages/Category132.h"
#include "Client/Net/Messages/Category152.h"
#include "Client/Net/Messages/Category38.h"
#include "tools/DataWriters/Messages/MatchMessageWriters.h"
#include "tools/DataWriters/Messages/RaidMessageWriters.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Request ids of group 34 start at 34 * 1024 = 34816. The literal ids filed below belong to it:
// 34818 is kGroup34 + 2 (request 38/3) and 34822 is kGroup34 + 6 (request 38/5).
constexpr int32_t kGroup34 = 34 * 1024;
constexpr int32_t kReplySubId = 66;

// The request router as the state sees it: keeps each page of ids it is sent.
class CPageRouter : public CTaskNode {
public:
    // Takes the class code and id of the real router, so that messages addressed to
    // kTaskRequestRouter find this node once it is attached.
    CPageRouter() : CTaskNode(kTaskRequestRouter.nClassCode, kTaskRequestRouter.nId) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // The block holds the address of the ids at position 1 and their number at position 2. The
        // ids are copied during the call, so later changes to the sender's array do not alter a
        // recorded page.
        const CRequestBlock* block = RequestBlockOf(msg);
        std::vector<int32_t> page;
        if (msg.nSubId == CCategory38State::kPageRequestId && block) {
            const int32_t* ids = block->Address<int32_t>(1);
            page.assign(ids, ids + block->Word(2));
        }
        // A message with another sub id or without a block is kept as an empty page, so a stray
        // message shows up as a wrong page count.
        pages.push_back(page);
        return 1;
    }
    std::vector<std::vector<int32_t>> pages;
};

// The board controller (0x50017): the member entries it is told of.
class CBoardRecorder : public IMatchWindows {
public:
    void OnMemberAdded(int32_t id) override { ids.push_back(id); }
    std::vector<int32_t> ids;
};

tools::S_RAID_MEMBER_FIELDS RaidEntry(uint8_t position, int32_t id, const char* name)
{
    tools::S_RAID_MEMBER_FIELDS m;
    m.position = position;
    m.id = id;
    m.name = name;
    return m;
}

class Category38Handlers : public CRequestGroupTest {
protected:
    // The state the handlers change, in the fixture's own game state. The router under test works
    // on g_GameStateTask instead, which is why the group 34 test looks there.
    CCategory38State& State() { return game->GetFeatureStates().m_Category38; }
    std::vector<int32_t> Range(int32_t first, int n)
    {
        std::vector<int32_t> v;
        for (int i = 0; i < n; ++i)
            v.push_back(first + i);
        return v;
    }
    // All n entries are equal, key 3 included. The tests that count them rely on the list
    // appending entries without merging equal keys.
    static std::vector<tools::RegistrationPageEntry> PageOf(int n)
    {
        return std::vector<tools::RegistrationPageEntry>(static_cast<size_t>(n), {1, 3, "P", 1});
    }
};

} // namespace

TEST_F(Category38Handlers, IdListIsAskedForTenAtATime)
{
    // One page goes out on reply 38/1 and the next after each reply 38/2. With 23 ids the second
    // 38/2 reply brings out the last page of 3 and already marks the list complete, before that
    // page is answered. With 20 ids the same reply finds nothing left to ask for.
    const struct {
        int ids;
        std::vector<size_t> pages;
        int completeAfter;   // the reply after which the list is complete (0: the id list itself)
    } cases[] = {
        {23, {10, 10, 3}, 2},
        {20, {10, 10}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        CPageRouter router;
        Attach(g_RootTask, router);
        // Sending the id list request clears this flag, but here the reply arrives without a
        // request, so the test clears it by hand.
        State().m_nListComplete = 0;
        Receive<S_RES_38_1>(tools::WriteRegistrationIdListReply(1, 1, Range(100, c.ids)));
        for (int page = 1; page <= 2; ++page) {
            // Checked before each page reply: with completeAfter 2 the flag must still be 0 after
            // the id list and after the first page.
            EXPECT_EQ(page > c.completeAfter ? 1 : 0, State().m_nListComplete) << page;
            Receive<S_RES_38_2>(tools::WriteRegistrationPageReply(0, 1, PageOf(1)));
        }
        EXPECT_EQ(1, State().m_nListComplete);
        ASSERT_EQ(c.pages.size(), router.pages.size());
        for (size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(c.pages[i], router.pages[i].size());
        EXPECT_EQ(Range(100, 10), router.pages[0]);
        // Two replies of one entry each. The second case expects 2 as well although the state is
        // not cleared between cases, so a new id list has to start the entries afresh.
        EXPECT_EQ(2u, State().GetListCount());
    }
}

// Key 77 has no table row here, so the byte falls back to 0 and the value to 1. The stored name is
// cut to nine characters: "Anselm the Tall" becomes "Anselm th".
TEST_F(Category38Handlers, PageEntriesTakeTheTableDefaultsWithoutARow)
{
    Receive<S_RES_38_2>(tools::WriteRegistrationPageReply(0, 1, {{5, 77, "Anselm the Tall", 4}}));
    const S_CAT38_LIST_ENTRY* entry = State().GetListEntry(0);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(77, entry->nKey);
    EXPECT_EQ(0, entry->nTableByte1);
    EXPECT_EQ(1, entry->nTableValue);
    EXPECT_EQ(std::wstring(L"Anselm th"), std::wstring(entry->szName));
    EXPECT_EQ(4, entry->nValue);
}

// The second notice brings 8, 7 and 9. Entry 8 is new and is added, 7 is already listed and ends
// the reading, so 9 is dropped although it is new. The board hears of additions only, hence 7 and
// 8.
TEST_F(Category38Handlers, MembersNoticeStopsAtTheFirstListedEntry)
{
    CBoardRecorder board;
    InstallMatchWindows(&board);
    Receive<S_NTF_152_38>(tools::WriteRegistrationMembersNotice({{0, 7, 1, 0, 0, 0}}));
    Receive<S_NTF_152_38>(tools::WriteRegistrationMembersNotice({{0, 8, 1, 0, 0, 0}, {0, 7, 1, 0, 0, 0}, {0, 9, 1, 0, 0, 0}}));
    ASSERT_EQ(2u, State().GetEntryCount());
    EXPECT_EQ(8, State().GetEntry(1)->nId);
    InstallMatchWindows(nullptr);
    EXPECT_EQ(std::vector<int32_t>({7, 8}), board.ids);
    // Notice 152/39 finds its entry by id, not by position: id 8 stands at index 1.
    Receive<S_NTF_152_39>(tools::WriteRegistrationMemberNotice(8, 3));
    EXPECT_EQ(3, State().GetEntry(1)->nState);
}

// Every notice may add entries: the member entries and the list stop at their bounds.
TEST_F(Category38Handlers, MemberEntriesAndListStopAtTheirBounds)
{
    // Sixty notices of 20 members offer 1200 ids, 1000 to 2199. They must all differ, because an
    // id already listed would end its notice early and the bound might not be reached.
    for (int n = 0; n < 60; ++n) {
        std::vector<tools::RegistrationMember> members(20);
        for (int i = 0; i < 20; ++i)
            members[i].id = 1000 + n * 20 + i;
        Receive<S_NTF_152_38>(tools::WriteRegistrationMembersNotice(members));
    }
    EXPECT_EQ(CCategory38State::kMaxMemberEntries, State().GetEntryCount());
    // Twelve pages of 10 offer 120 entries, and no id list comes in between that would start the
    // list again.
    for (int n = 0; n < 12; ++n)
        Receive<S_RES_38_2>(tools::WriteRegistrationPageReply(0, 1, PageOf(10)));
    EXPECT_EQ(CCategory38State::kMaxListEntries, State().GetListCount());
}

// A dissolved raid (notice 132/25) takes a registration made in it along: with a state set, the
// member entries go and the whole registration record starts afresh; without one it stays.
TEST_F(Category38Handlers, ADissolvedRaidClearsARegistrationMadeInIt)
{
    const struct {
        const char* name;
        bool registered;
    } cases[] = {{"registered", true}, {"not registered", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same state object, so the second must not inherit what the first left
        // behind.
        State().Clear();
        Receive<S_NTF_152_38>(tools::WriteRegistrationMembersNotice({{0, 7, 1, 0, 0, 0}}));
        Receive<S_RES_38_1>(tools::WriteRegistrationIdListReply(1, 1, Range(100, 5)));
        Receive<S_NTF_152_42>(tools::WriteRegistrationValuesNotice(31, 32, 33));
        if (c.registered) {
            // A reply 38/5 with status 1 puts the state at 2, which is what marks the registration
            // as made.
            File(3, kReplySubId, 34822);
            Receive<S_RES_38_5>(tools::WriteMatchStatusReply(38, 5, 3, 1));
            ASSERT_EQ(2, State().m_nState);
        }
        // Each field gets a value that differs from the one a fresh record has, so a reset and an
        // untouched record can be told apart. A fresh record has 1 in m_anWords[1] and
        // m_nListComplete, so these two are set to 0.
        State().m_nValue = 12;
        State().m_anWords[1] = 0;
        State().m_nBlockId = 44;
        State().m_nListComplete = 0;

        Receive<S_NTF_132_25>(tools::WriteRaidHeadNotice(25));

        // Zero in both cases: the reset puts it back in the first, and it was never set in the
        // second.
        EXPECT_EQ(0, State().m_nState);
        EXPECT_EQ(c.registered ? 0u : 1u, State().GetEntryCount());
        EXPECT_EQ(c.registered ? 0 : 5, State().m_nIdCount);
        EXPECT_EQ(c.registered ? 0u : 100u, State().m_anIds[0]);
        EXPECT_EQ(c.registered ? 1 : 0, State().m_nListComplete);
        EXPECT_EQ(c.registered ? 0 : 12, State().m_nValue);
        EXPECT_EQ(c.registered ? 1 : 0, State().m_anWords[1]);
        EXPECT_EQ(c.registered ? 0 : 31, State().m_anNoticeValues[0]);
        EXPECT_EQ(c.registered ? 0 : 44, State().m_nBlockId);
    }
}

// Only the raid leader may register: the raid's own grid answers, and a leadership notice that
// hands the head of the raid to another member takes the right away.
TEST_F(Category38Handlers, CheckRegisterAsksTheRaidForItsLeader)
{
    constexpr int32_t kOwn = 0x01000100;
    constexpr int32_t kMate = 0x01000201;
    const CPartyManager& party = game->GetPartyManager();
    ASSERT_NE(nullptr, MakeOwn(kOwn));
    EXPECT_EQ(CCategory38State::kNotRaidLeader, State().CheckRegister(party)) << "outside a raid";
    ASSERT_EQ(1, Receive<S_NTF_132_24>(tools::WriteRaidStateNotice(
                     0, 2, {RaidEntry(0, kOwn, "Own"), RaidEntry(1, kMate, "Mate")}, {0, 0, 0, 0, 0})));
    EXPECT_EQ(CCategory38State::kRegisterAllowed, State().CheckRegister(party));
    // The player still leads the raid here, so the changed answer comes from the registration
    // state alone. It goes back to 0 below so that the last answer can come only from the lost
    // leadership.
    State().m_nState = 1;
    EXPECT_EQ(CCategory38State::kAlreadyRegistered, State().CheckRegister(party));
    State().m_nState = 0;
    ASSERT_EQ(1, Receive<S_NTF_132_18>(tools::WriteRaidIdByteNotice(18, kMate, 1)));
    EXPECT_EQ(CCategory38State::kNotRaidLeader, State().CheckRegister(party));
}

// A reply completes with its status; only an operation the state refuses completes with 6000.
TEST_F(Category38Handlers, RepliesCompleteWithTheirStatusOrWithTheRefusal)
{
    // The cases build on each other, so their order matters: the state goes to 2, stays 2 when
    // status 3 arrives, then goes to 4 and to 3. The last case must leave that 3 alone.
    const struct {
        const char* what;
        Bytes reply;
        bool withState;
        int32_t result;
        int32_t state;
    } cases[] = {
        {"38/5", tools::WriteMatchStatusReply(38, 5, 4, 1), true, 1, 2},
        {"38/4 refused by the server", tools::WriteMatchStatusReply(38, 4, 4, 3), true, 3, 2},
        {"38/4", tools::WriteMatchStatusReply(38, 4, 4, 1), true, 1, 4},
        {"38/14", tools::WriteRegistrationStateReply(4, 1, 3, 12, 0), true, 1, 3},
        {"38/5 without a state", tools::WriteMatchStatusReply(38, 5, 4, 1), false, CCategory38Handler::kRefused, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asker.received.clear();
        // Every case files the same request id, also for replies 38/4 and 38/14: the reply finds
        // its request by serial 4. It is filed anew each time because the reply completes it.
        File(4, kReplySubId, 34822);
        table.GetContext().pGameState = c.withState ? game.get() : nullptr;
        // Receive needs the message type at compile time, so the second byte of the reply, its
        // number within category 38, picks the call.
        if (c.reply[1] == 5)
            Receive<S_RES_38_5>(c.reply);
        else if (c.reply[1] == 4)
            Receive<S_RES_38_4>(c.reply);
        else
            Receive<S_RES_38_14>(c.reply);
        // Put back before the checks, so that a failing assertion cannot leave the context without
        // its game state.
        table.GetContext().pGameState = game.get();
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(c.result, static_cast<int32_t>(asker.received[0].anParam[6]));
        EXPECT_EQ(c.state, State().m_nState);
    }
}

// The request was filed with 321 and the reply carries 999. The state keeps 321, so the filed
// context has to hold the value that was asked for.
TEST_F(Category38Handlers, RegisterReplyTakesTheValueOfItsRequest)
{
    File(5, kReplySubId, 34818, 321);
    Receive<S_RES_38_3>(tools::WriteMatchValueReply(38, 3, 5, 1, 999));
    EXPECT_EQ(1, State().m_nState);
    EXPECT_EQ(321, State().m_nValue);
}

TEST_F(Category38Handlers, StateNoticeZeroEmptiesTheEntries)
{
    Receive<S_NTF_152_38>(tools::WriteRegistrationMembersNotice({{0, 7, 1, 0, 0, 0}}));
    Receive<S_NTF_157_3>(tools::WriteRegistrationNotice3(true, 44));
    EXPECT_EQ(1, State().m_nState);
    EXPECT_EQ(44, State().m_nValue);
    Receive<S_NTF_157_15>(tools::WriteRegistrationStateNotice(0));
    EXPECT_EQ(0, State().m_nState);
    EXPECT_EQ(0u, State().GetEntryCount());
}

// The block notice (152/40) keeps its block id and, as the first notice value, the number of its
// values; the values notice (152/42) keeps its two 16-bit values as unsigned numbers.
TEST_F(Category38Handlers, BlockAndValuesNoticesFillTheNoticeValues)
{
    tools::RegistrationBlock block;
    block.value = 5;
    block.values = {70, 80, 90};
    Receive<S_NTF_152_40>(tools::WriteRegistrationBlockNotice(block));
    EXPECT_EQ(5, State().m_nBlockId);
    EXPECT_EQ(3, State().m_anNoticeValues[0]);
    EXPECT_EQ(90, State().m_anBlockValues[2]);

    // The 16-bit values must be widened without their sign: -2 is stored as 0xFFFE (65534) and
    // -32768 as 0x8000 (32768). The 31 also replaces the count of 3 that the block notice left in
    // the first notice value.
    const struct {
        int16_t value2, value3;
        int32_t stored2, stored3;
    } cases[] = {{2, 3, 2, 3}, {-2, -32768, 0xFFFE, 0x8000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value2);
        Receive<S_NTF_152_42>(tools::WriteRegistrationValuesNotice(31, c.value2, c.value3));
        EXPECT_EQ(31, State().m_anNoticeValues[0]);
        EXPECT_EQ(c.stored2, State().m_anNoticeValues[1]);
        EXPECT_EQ(c.stored3, State().m_anNoticeValues[2]);
    }
}

TEST_F(Category38Handlers, Group34SendsEachRequest)
{
    const int32_t ids[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The words are cut to the width of their field: 0x10005 goes out as the 16-bit value 5 and
    // 0x102 as the byte 2. Eleven ids are over the page size of ten, so that request still goes
    // out but with an empty list. The page requests file no context.
    const struct {
        const char* what;
        int32_t requestId;
        CRequestBlock block;
        Bytes (*expected)(uint16_t serial);
        bool filed;
    } cases[] = {
        {"38/3", kGroup34 + 2, CRequestBlock().AddWords({0x10005, 0, 0}), [](uint16_t s) { return tools::WriteRegistrationValueRequest(s, 5); }, true},
        {"38/1", kGroup34 + 3, CRequestBlock().AddWords({0x102, 0, 0}), [](uint16_t s) { return tools::WriteRegistrationByteRequest(s, 2); }, true},
        {"38/2 of two ids", kGroup34 + 4, CRequestBlock().AddAddress(ids).AddWords({2, 0}),
         [](uint16_t s) { return tools::WriteRegistrationPageRequest(s, {1, 2}); }, false},
        {"38/2 of eleven ids", kGroup34 + 4, CRequestBlock().AddAddress(ids).AddWords({11, 0}),
         [](uint16_t s) { return tools::WriteRegistrationPageRequest(s, {}); }, false},
        {"38/4", kGroup34 + 5, CRequestBlock(), [](uint16_t s) { return tools::WriteMatchEmptyRequest(38, 4, s); }, true},
        {"38/5", kGroup34 + 6, CRequestBlock(), [](uint16_t s) { return tools::WriteMatchEmptyRequest(38, 5, s); }, true},
        {"38/14", kGroup34 + 8, CRequestBlock(), [](uint16_t s) { return tools::WriteMatchEmptyRequest(38, 14, s); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        socket.writes.clear();
        // Emptied for each case, so that an entry filed by an earlier request cannot be found
        // under this one's serial.
        pending.Clear();
        SendBlock(c.requestId, &c.block, kReplySubId);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        EXPECT_EQ(c.filed, pending.Find(serial) != nullptr);
    }
    // The router asks for the id list on the program's game state.
    EXPECT_EQ(0, g_GameStateTask.GetFeatureStates().m_Category38.m_nListComplete);
    socket.writes.clear();
    router.connected = false;
    socket.Pretend(0, 0);
    // Request 38/4 carries no values, so it needs no block. Without a connection nothing may reach
    // the socket.
    SendBlock(kGroup34 + 5, nullptr, kReplySubId);
    EXPECT_TRUE(socket.writes.empty());
}

}  // namespace CALYXO_TEST_FILE
