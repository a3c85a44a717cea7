// Categories 12 and 139 through the application's handler table: the marker board's entries with
// their lines of text table 3, the replies' results, the prompt notices and the deferred notice
// queue that holds them back behind an open prompt.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/Net/Handlers/Dialogs/Category12Handler.h"
#include "Client/Net/Handlers/Dialogs/Category139Handler.h"
#include "Client/UI/UIServices.h"
#include "Client/Net/Messages/Category143.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include "Client/Net/Handlers/HandlerTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Subscriptions below address these two task addresses, one for the event recorder and one for the
// kind reader. The probes must keep different ids so that a message for one never reaches the
// other.
constexpr S_TASK_ADDRESS kEventProbe{kTaskClassPanel, 2};
constexpr S_TASK_ADDRESS kKindProbe{kTaskClassPanel, 3};
// As int16_t these ids are negative: 0xC001 becomes -16383. Board lookups therefore use the
// unsigned form, as in FindEntry(0xC001). In the fixture's table, 0xC001 resolves to row 1 and
// 0xC005 to row 5.
constexpr int16_t kErrand = static_cast<int16_t>(0xC001);
constexpr int16_t kNet = static_cast<int16_t>(0xC005);

// Reads the notice-kind byte while the event of notice 139/17 runs.
class CKindReader : public CTaskNode {
public:
    CKindReader() : CTaskNode(kKindProbe.nClassCode, kKindProbe.nId) {}
    int OnMessage(const S_TASK_MESSAGE&) override
    {
        // The node is attached to the task tree before SetUp gives it a state, so a message
        // without one is answered but not recorded.
        if (state)
            seen.push_back(state->GetModeByte());
        return 1;
    }
    const CCategory12State* state = nullptr;
    std::vector<int> seen;
};

// Hands a held notice back through the handler table, as the application's dispatch does; a
// notice to receive while one is handed on can be given.
class CRecordingRedelivery : public IDeferredNoticeSink {
public:
    int Redeliver(int eventType, int category, int id, int status, void* record) override
    {
        // Category and id share one number: notice 139/13 is recorded as 139013 and 143/45 as
        // 143045. The entry is made before any handling, so the list shows the order of hand-over,
        // not of completion.
        delivered.push_back(category * 1000 + id);
        if (during) {
            // The callback is moved to a local before it runs, and it runs before the held notice
            // reaches the table. A notice received inside it is therefore handled completely
            // before the outer one.
            auto inner = std::move(during);
            inner();
        }
        return table->HandleCategory(eventType, category, id, status, static_cast<S_MSG_HEADER*>(record));
    }
    CCategoryHandlerTable* table = nullptr;
    std::vector<int> delivered;
    std::function<void()> during;
};

// Runs each notice through the real handler table against a small data table and text table. It
// observes three outputs: shown lines, raised events and, through File and asker, the results that
// requesters get. The queue's sink leads back into the same table, so held notices take the normal
// handling path.
class DialogHandlers : public CHandlerTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because State() and Queue() below reach through game.
        CHandlerTest::SetUp();
        std::string error;
        std::vector<uint8_t> entries, master;
        tools::DataTableSpec spec;
        // Each row has its key, then two numbers, the name and a group. Row 5 gives an entry
        // tableValue0 10 and groupKey 7. Both rows share group 7, which lets the finishing test
        // tell whose id was added to that group.
        spec.rows = {{{1}, {tools::DataCell::MakeInt(20), tools::DataCell::MakeInt(1),
                            tools::DataCell::MakeText(u"Harbour errand"), tools::DataCell::MakeInt(7)}},
                     {{5}, {tools::DataCell::MakeInt(10), tools::DataCell::MakeInt(2),
                            tools::DataCell::MakeText(u"Lost net"), tools::DataCell::MakeInt(7)}}};
        ASSERT_TRUE(tools::WriteDataTable(spec, entries, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{kCategory12EntryTableId, entries}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        // The vector has 1454 elements so that 1453 is its last valid index. Only the four board
        // lines are filled in; each takes the entry's name for %s.
        std::vector<std::u16string> texts(1454);
        texts[1450] = u"New %s";
        texts[1451] = u"Details %s";
        texts[1452] = u"Done %s";
        texts[1453] = u"Dropped %s";
        ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts))));
        // The replaced services are kept for TearDown, since lines belongs to this fixture and
        // must not stay installed after it.
        m_pPreviousServices = SetUIServices(&lines);
        recording.table = &table;
        Queue().SetSink(&recording);
        Attach(g_RootTask, events);
        Attach(g_RootTask, kindReader);
        kindReader.state = &State();
        // Each event's number is also the sub-id of its message, which is what Events() reads
        // back. Event 16 is left out of the recorder, so answer notices are observed through the
        // kind reader instead.
        for (uint32_t e = 1; e <= 54; ++e)
            if (e != 16)
                g_EventBus.Subscribe(kEventGroupBoardNotice, e, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, int32_t(e)),
                                     1);
        g_EventBus.Subscribe(kEventNoticeKind, S_TASK_MESSAGE(kKindProbe, TASK_KIND_DATA, 16), 1);
    }
    void TearDown() override
    {
        // Both nodes are members of the fixture, so they leave the global task tree before the
        // fixture is destroyed.
        events.Detach();
        kindReader.Detach();
        SetUIServices(m_pPreviousServices);
        UnloadTextTable3();
        g_DataTableRegistry.Unload();
        CHandlerTest::TearDown();
    }

    CCategory12State& State() { return game->GetFeatureStates().m_Category12; }
    CDeferredNoticeQueue& Queue() { return game->GetFeatureStates().m_NoticeQueue; }
    // Returns the recorded event numbers in the order they arrived, so comparisons check order and
    // repeats as well as presence.
    std::vector<int> Events() const
    {
        std::vector<int> ids;
        for (const S_TASK_MESSAGE& m : events.received)
            ids.push_back(m.nSubId);
        return ids;
    }

    CSystemMessageLines lines;
    CRecordingRedelivery recording;
    CRecordingNode events{kEventProbe, nullptr, "events"};
    CKindReader kindReader;
    IUIServices* m_pPreviousServices = nullptr;
};

// Notice 139/18 carries only an id; name, value and group come from table row 5. The handler
// returns 1 for the refused repeat too, so only the event tells them apart: 2 for an added entry,
// 1 for a refusal.
TEST_F(DialogHandlers, AddingATableEntryShowsItsNameOnceAndRefusesTheSameIdAgain)
{
    EXPECT_EQ(1, Receive<S_NTF_139_18>(tools::WriteEntryNotice(18, kNet)));
    const S_CATEGORY12_ENTRY* entry = State().FindEntry(0xC005);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(std::wstring(L"Lost net"), entry->name);
    EXPECT_EQ(10, entry->tableValue0);
    EXPECT_EQ(7, entry->groupKey);
    EXPECT_EQ(lines.shown, (std::vector<std::wstring>{L"1 New Lost net"}));
    EXPECT_EQ(Events(), (std::vector<int>{2}));

    EXPECT_EQ(1, Receive<S_NTF_139_18>(tools::WriteEntryNotice(18, kNet)));
    EXPECT_EQ(lines.shown.size(), 1u);
    EXPECT_EQ(Events(), (std::vector<int>{2, 1}));
    EXPECT_EQ(1, State().GetEntryCount());
}

// The shown line uses the table's name, "Harbour errand", not the "Harbour" that the notice
// carries. Pairs are split into parallel arrays, so the second pair {2, 20} puts 20 in secondA[1].
TEST_F(DialogHandlers, DetailNoticeFillsTheEntryAndShowsItsLine)
{
    Receive<S_NTF_139_18>(tools::WriteEntryNotice(18, kErrand));
    EXPECT_EQ(1, Receive<S_NTF_139_1>(tools::WriteEntryDetailNotice(kErrand, 1, 1, "Harbour", "Help out.", "Ask.",
                                                                    {{1, 10}, {2, 20}}, {{3, 30}})));
    const S_CATEGORY12_ENTRY* entry = State().FindEntry(0xC001);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(std::wstring(L"Help out."), entry->text1);
    EXPECT_EQ(2, entry->countA);
    EXPECT_EQ(20, entry->secondA[1]);
    EXPECT_EQ(1, entry->countB);
    EXPECT_EQ(lines.shown.back(), L"1 Details Harbour errand");
    // Unknown entry: refused.
    EXPECT_EQ(1, Receive<S_NTF_139_1>(tools::WriteEntryDetailNotice(9, 1, 1, "", "", "", {}, {})));
    EXPECT_EQ(Events(), (std::vector<int>{2, 3, 1}));
}

TEST_F(DialogHandlers, RemoveReplyDropsTheRequestedEntryOrAnswersNothingToApply)
{
    Receive<S_NTF_139_18>(tools::WriteEntryNotice(18, kErrand));
    lines.shown.clear();
    // The status reply names only its serial and status, so the id of the entry to remove has to
    // come from the request filed here.
    File(21, 7, 0, 0xC001);
    EXPECT_EQ(1, Receive<S_RES_12_STATUS<3>>(tools::WriteDialogStatusReply(3, 21, 1)));
    EXPECT_EQ(nullptr, State().FindEntry(0xC001));
    EXPECT_EQ(lines.shown, (std::vector<std::wstring>{L"1 Dropped Harbour errand"}));
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(1, asker.received[0].anParam[kPendingResultParam]);

    // The same id is requested again after its entry has gone. The reply's status is 1 as before,
    // but the requester gets kBoardNothingToApply and no second line is shown.
    File(22, 7, 0, 0xC001);
    Receive<S_RES_12_STATUS<3>>(tools::WriteDialogStatusReply(3, 22, 1));
    EXPECT_EQ(lines.shown.size(), 1u);
    ASSERT_EQ(2u, asker.received.size());
    EXPECT_EQ(kBoardNothingToApply, asker.received[1].anParam[kPendingResultParam]);
}

TEST_F(DialogHandlers, RefusedBoardReplyLeavesTheBoardAndTheRequestWaiting)
{
    Receive<S_NTF_139_30>(tools::WriteBoardNotice(4, 2, {{1, 10, 20, 1, 0, 0, "A", "Pier"}}));
    File(23, 9);
    // Status 5 refuses the reply. Neither the row from the earlier notice nor the request under
    // serial 23 is touched, so a later reply with the same serial can still complete it.
    EXPECT_EQ(1, Receive<S_RES_12_48>(tools::WriteBoardReply(23, 5, 0, 0, {})));
    const CCategory12List& list = game->GetFeatureStates().m_Category12List;
    EXPECT_EQ(1, list.m_nRowCount);
    EXPECT_EQ(1, list.m_anA[0]);
    EXPECT_TRUE(asker.received.empty());
    EXPECT_NE(nullptr, pending.Find(23));

    // An accepted reply replaces the rows rather than adding to them: one old row and two new ones
    // leave a count of 2, not 3.
    EXPECT_EQ(1, Receive<S_RES_12_48>(tools::WriteBoardReply(23, 1, 9, 3, {{2, 5, 6, 1, 0, 0, "B", "Boat"},
                                                                             {3, 7, 8, 1, 2, 0, "C", "Shed"}})));
    EXPECT_EQ(2, list.m_nRowCount);
    EXPECT_EQ(std::wstring(L"Shed"), list.m_szName[1]);
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(1, asker.received[0].anParam[kPendingResultParam]);
}

// The label and name copies of an entry text request go with the request's record; the status
// reaches the requester at once, while they still exist.
TEST_F(DialogHandlers, EntryTextReplyDeliversItsStatusAtOnceBeforeTheCopiesGo)
{
    std::unique_ptr<wchar_t[]> label(new wchar_t[3]{L'A', 0, 0});
    std::unique_ptr<wchar_t[]> name(new wchar_t[4]{L'P', L'i', 0, 0});
    // The raw address is taken before ownership moves to the pending record. Once the reply has
    // removed that record the pointer may only be compared, as below, and not read through.
    const wchar_t* labelAddress = label.get();
    // 15394 is 15 * 1024 + 34, the request id that group 15 uses for its entry text request,
    // sub-id 34.
    pending.AddWithOwnedTexts(31, 15394, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 40), 0, std::move(label),
                              std::move(name));
    EXPECT_EQ(1, Receive<S_RES_12_STATUS<36>>(tools::WriteDialogStatusReply(36, 31, 4)));
    ASSERT_EQ(1u, asker.received.size());   // sent, not posted, although the request asked to post
    EXPECT_EQ(4, asker.received[0].anParam[kPendingResultParam]);
    EXPECT_EQ(reinterpret_cast<TaskPayloadWord>(labelAddress), asker.received[0].anParam[2]);
    EXPECT_EQ(0u, pending.GetCount());
}

// Notice 139/2 for an id without an entry takes the name from table row 5 and still raises event
// 4. Group 7 ends up with 0xC001 alone, which shows that finishing 0xC005 added nothing to it
// although its row names the same group.
TEST_F(DialogHandlers, FinishingAnIdWithoutEntryShowsItsTableRowAndChangesNoEntry)
{
    Receive<S_NTF_139_18>(tools::WriteEntryNotice(18, kErrand));
    lines.shown.clear();
    EXPECT_EQ(1, Receive<S_NTF_139_2>(tools::WriteEntryNotice(2, kNet)));
    EXPECT_EQ(lines.shown, (std::vector<std::wstring>{L"1 Done Lost net"}));
    EXPECT_EQ(1, State().GetEntryCount());
    EXPECT_EQ(Events().back(), 4);
    // The entry's own finishing adds its id to its group.
    EXPECT_EQ(1, Receive<S_NTF_139_2>(tools::WriteEntryNotice(2, kErrand)));
    EXPECT_EQ(0, State().GetEntryCount());
    const std::vector<uint16_t>* finished = State().GetFinishedIds(7);
    ASSERT_NE(nullptr, finished);
    EXPECT_EQ(*finished, (std::vector<uint16_t>{0xC001}));
}

TEST_F(DialogHandlers, SlotNoticeBeyondTheEighthSlotChangesNothing)
{
    Receive<S_NTF_139_18>(tools::WriteEntryNotice(18, kErrand));
    // Slot 9 lies outside the eight slots, so progress and flags stay as they were. The notice is
    // still answered with 1 and still raises event 43, which is why that event appears twice at
    // the end.
    EXPECT_EQ(1, Receive<S_NTF_139_45>(tools::WriteSlotNotice(true, kErrand, 9, 4, 1)));
    const S_CATEGORY12_ENTRY* entry = State().FindEntry(0xC001);
    EXPECT_EQ(0, entry->conditionFlags);
    Receive<S_NTF_139_45>(tools::WriteSlotNotice(true, kErrand, 2, 4, 1));
    EXPECT_EQ(4, entry->conditionProgress[2]);
    EXPECT_EQ(0x20, entry->conditionFlags);
    EXPECT_EQ(Events(), (std::vector<int>{2, 43, 43}));
}

// A conditions notice longer than the eight conditions an entry holds fills them from its first
// eight rows; the ninth is dropped.
TEST_F(DialogHandlers, ConditionsNoticeOfNineRowsFillsTheEntryFromItsFirstEight)
{
    Receive<S_NTF_139_18>(tools::WriteEntryNotice(18, kErrand));
    std::vector<tools::S_CONDITION_DESC> rows;
    for (int i = 0; i < 9; ++i)
        rows.push_back({"c", uint8_t(10 + i), 100 + i, 1});
    EXPECT_EQ(1, Receive<S_NTF_139_46>(tools::WriteConditionsNotice(kErrand, rows)));
    const S_CATEGORY12_ENTRY* entry = State().FindEntry(0xC001);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(8, entry->conditionCount);
    // The kinds are sorted before the comparison, so the test fixes which rows were taken but not
    // the order the entry keeps them in. Rows carry kinds 10 to 18, and 18 is the one left out.
    std::vector<int> kinds(entry->conditionKinds, entry->conditionKinds + 8);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}), kinds);
}

TEST_F(DialogHandlers, AnswerNoticeShowsItsKindOnlyWhileItsEventRuns)
{
    EXPECT_EQ(1, Receive<S_NTF_139_17>(tools::WriteAnswerNotice(1, 77)));
    EXPECT_EQ(kindReader.seen, (std::vector<int>{1}));
    EXPECT_EQ(1, State().GetModeByte());
    // Kind 5 differs from the byte's resting value of 1, so this notice proves that the byte is
    // set for the event and put back afterwards. The first notice, of kind 1, could not show that.
    Receive<S_NTF_139_17>(tools::WriteAnswerNotice(5, 78));
    EXPECT_EQ(kindReader.seen, (std::vector<int>{1, 5}));
    EXPECT_EQ(1, State().GetModeByte());
    // The second notice's word 78 has replaced the unread 77. Taking the word also clears it, so a
    // second take gives 0.
    EXPECT_EQ(78, State().TakeAnswerWord());
    EXPECT_EQ(0, State().TakeAnswerWord());
}

// A plain prompt with bit 0 set is applied without the queue; with bit 0 clear it passes through
// the idle queue at once, and the choice prompt after it waits until the prompt is answered.
TEST_F(DialogHandlers, ChoicePromptWaitsBehindTheOpenPlainPrompt)
{
    Receive<S_NTF_139_13>(tools::WriteMessageNotice("Now", "", 1));
    EXPECT_TRUE(recording.delivered.empty());
    EXPECT_EQ(Events(), (std::vector<int>{12}));

    Receive<S_NTF_139_13>(tools::WriteMessageNotice("Waves", "", 0));
    EXPECT_EQ(recording.delivered, (std::vector<int>{139013}));
    EXPECT_EQ(std::wstring(L"Waves"), State().GetHeaderText());
    // Handing on the plain prompt leaves the queue waiting, and this state is what holds back the
    // choice prompt below.
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_WAITING, Queue().GetState());

    Receive<S_NTF_139_12>(tools::WritePromptNotice(12, "Help?", "Yes|No"));
    EXPECT_EQ(std::wstring(L"Waves"), State().GetHeaderText());
    EXPECT_EQ(1, Queue().GetCount());
    EXPECT_EQ(Events(), (std::vector<int>{12, 12}));

    // Only now is the choice prompt applied, with its texts and event 11. Unlike the plain prompt
    // it leaves the queue idle, so the next notice would not be held behind it.
    Queue().Deliver();   // the plain prompt was answered
    EXPECT_EQ(std::wstring(L"Help?"), State().GetHeaderText());
    EXPECT_EQ(std::wstring(L"Yes|No"), State().GetSecondText());
    EXPECT_EQ(Events(), (std::vector<int>{12, 12, 11}));
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_IDLE, Queue().GetState());
}

// A notice that arrives while a held one is handed on is handled at once, not held and lost.
TEST_F(DialogHandlers, NoticeArrivingDuringARedeliveryIsHandled)
{
    // The inner notice arrives while 139/9 is in the sink. It does not pass through the sink
    // itself, so only 139009 is recorded. Its event 9 comes before the outer event 8, and the
    // outer text is the header at the end.
    recording.during = [this] { Receive<S_NTF_139_10>(tools::WritePromptTextNotice(10, "Meanwhile")); };
    Receive<S_NTF_139_9>(tools::WritePromptNotice(9, "First", ""));
    EXPECT_EQ(recording.delivered, (std::vector<int>{139009}));
    EXPECT_EQ(Events(), (std::vector<int>{9, 8}));
    EXPECT_EQ(0, Queue().GetCount());
    EXPECT_EQ(std::wstring(L"First"), State().GetHeaderText());
}

TEST_F(DialogHandlers, ServerTextIsHeldWhileAPromptWaits)
{
    Receive<S_NTF_139_13>(tools::WriteMessageNotice("Waves", "", 0));
    // Category 143 shares the queue with category 139, so an open prompt holds its text too. The
    // result is 1 even though the notice is only held at this point.
    EXPECT_EQ(1, Receive<S_NTF_143_45>(tools::WriteServerTextNotice("Later")));
    EXPECT_EQ(1, Queue().GetCount());
    Queue().Deliver();
    EXPECT_EQ(recording.delivered, (std::vector<int>{139013, 143045}));
    EXPECT_EQ(0, Queue().GetCount());
}

TEST_F(DialogHandlers, SmallValueNoticesFillTheirStates)
{
    const CFeatureStates& states = game->GetFeatureStates();
    Receive<S_NTF_139_51>(tools::WriteByteNotice(51, 6));
    Receive<S_NTF_139_52>(tools::WriteByteNotice(52, 9));
    Receive<S_NTF_139_53>(tools::WriteByteNotice(53, 3));
    // Value 51 sets no flag, yet the notice raises event 50 just as the accepted value 3 does, so
    // listeners cannot take the event as proof of a change.
    Receive<S_NTF_139_53>(tools::WriteByteNotice(53, 51));
    Receive<S_NTF_139_54>(tools::WriteByteNotice(54, 3));
    EXPECT_EQ(6, states.m_Category139Values.m_nIndex);
    EXPECT_EQ(9, states.m_Category139Values.m_nValue);
    EXPECT_TRUE(states.m_Category139Flags.IsSet(3));
    EXPECT_FALSE(states.m_Category139Flags.IsSet(51));
    EXPECT_EQ(3, states.m_Category139Flags.GetCurrent());
    EXPECT_EQ(Events(), (std::vector<int>{48, 49, 50, 50, 51}));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
