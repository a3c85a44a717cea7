// The game state's dialog parts on their own: the deferred notice queue's delivery modes and
// panel unlocks, the category-12 state's orders (texts of sort mode 3, finished ids) and pair
// look-ups, the board list's bounds and the small states of category 139.
#include "Client/Data/Formats/DataTable.h"
#include "Client/GameState/FeatureStates.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Checks the dialog parts of the feature states without a game state around them. For the notice
// queue, fakes stand in for the record, the receiver and the panels: a notice enters through
// Hold(), the queue refuses it, keeps it or passes it to the sink, and the integer tag in its
// record shows which notices came out and in what order. The dialog tests build small data tables
// in memory, because the orders of texts and finished ids depend on table rows. ClearAll or Reset
// is what returns the parts to their starting values.
class CFakeRecord : public CDeferredRecord {
public:
    explicit CFakeRecord(int tag) : m_nTag(tag) {}
    void* GetRecord() override { return &m_nTag; }

private:
    int m_nTag;
};

// Reads the tag back through the record pointer, which works because CFakeRecord hands out the
// address of its integer.
class CRecordingSink : public IDeferredNoticeSink {
public:
    int Redeliver(int, int category, int id, int, void* record) override
    {
        delivered.push_back(category * 1000 + id);
        tags.push_back(*static_cast<int*>(record));
        return 1;
    }
    std::vector<int> delivered;
    std::vector<int> tags;
};

// Writes every call down as text in one list, so a comparison covers the order of the calls as
// well as their arguments.
class CFakePanels : public IHudPanelSwitch {
public:
    void SetPanelDisabled(int32_t panelId, bool disabled) override
    {
        calls.push_back((disabled ? "off " : "on ") + std::to_string(panelId));
    }
    void SetHudChildrenDisabled(bool disabled) override { calls.push_back(disabled ? "children off" : "children on"); }
    bool NotifyHudRoot() override
    {
        calls.push_back("hud");
        return true;
    }
    std::vector<std::string> calls;
};

class DeferredQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue.SetSink(&sink);
        queue.SetHudPanels(&panels);
    }
    // True means that the queue took the record, whether it still waits or has already gone to the
    // sink. False means that the notice was not taken and will not be delivered later. The
    // record's ownership moves to the queue with the call.
    bool Hold(int category, int id, int tag, uint8_t conditionByte = 0, bool emptyText = false)
    {
        S_DEFERRED_FACTS facts;
        facts.conditionByte = conditionByte;
        facts.bEmptyText = emptyText;
        return queue.Enqueue(4, category, id, 1, facts, std::make_unique<CFakeRecord>(tag));
    }

    CFeatureStates states;
    CDeferredNoticeQueue& queue = states.m_NoticeQueue;
    CRecordingSink sink;
    CFakePanels panels;
};

TEST_F(DeferredQueue, ThreeNoticesThatLetTheNextFollowGoInOneDelivery)
{
    ASSERT_TRUE(Hold(139, 13, 1));   // a prompt: delivered at once, then the queue waits
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_WAITING, queue.GetState());
    ASSERT_TRUE(Hold(139, 16, 2));
    ASSERT_TRUE(Hold(143, 45, 3));
    ASSERT_TRUE(Hold(139, 52, 4));
    EXPECT_EQ(3, queue.GetCount());
    EXPECT_EQ(sink.tags, (std::vector<int>{1}));
    // Each of the three waiting notices lets the next one follow, so a single call empties the
    // queue. The last one does so too, which is why the queue ends idle and not waiting as it did
    // after 139/13.
    queue.Deliver();
    EXPECT_EQ(sink.tags, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(0, queue.GetCount());
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_IDLE, queue.GetState());
}

TEST_F(DeferredQueue, ConditionsDecideWhichNoticesWait)
{
    struct Case {
        int category, id;
        uint8_t byte;
        bool waits;
    };
    // The condition byte is read differently for each id: 139/13 waits at 0 and not at 1, while
    // 139/39 waits at 1 and not at 0. The id counts as well, since 152/24 and 152/25 differ with
    // the same byte.
    const Case cases[] = {
        {139, 16, 3, false}, {139, 16, 2, true}, {139, 17, 1, false}, {139, 13, 1, false}, {139, 13, 0, true},
        {139, 39, 1, true},  {139, 39, 0, false}, {139, 15, 0, false}, {152, 24, 0, true}, {152, 25, 0, false},
        {136, 12, 0, true},  {138, 22, 0, true},
    };
    for (const Case& c : cases) {
        // ShouldDefer only answers the question and queues nothing, so the sink must still be
        // empty after the whole table.
        S_DEFERRED_FACTS facts;
        facts.conditionByte = c.byte;
        EXPECT_EQ(c.waits, queue.ShouldDefer(c.category, c.id, facts)) << c.category << "/" << c.id;
    }
    EXPECT_FALSE(Hold(139, 16, 9, 3));   // an odd code is handled at once
    EXPECT_TRUE(sink.tags.empty());
}

TEST_F(DeferredQueue, AnswerNoticeStopsTheQueueUntilTheStateIsCleared)
{
    ASSERT_TRUE(Hold(139, 17, 1));
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_STOPPED, queue.GetState());
    // A stopped queue refuses the notice instead of keeping it: tag 2 doesn't turn up even after
    // the state has been cleared.
    EXPECT_FALSE(Hold(139, 12, 2));
    EXPECT_EQ(sink.tags, (std::vector<int>{1}));
    states.ClearAll();
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_IDLE, queue.GetState());
    EXPECT_TRUE(Hold(139, 12, 3));
    EXPECT_EQ(sink.tags, (std::vector<int>{1, 3}));
}

TEST_F(DeferredQueue, SceneNoticeWithEmptyTextLetsTheNextFollow)
{
    ASSERT_TRUE(Hold(139, 13, 1));
    ASSERT_TRUE(Hold(139, 39, 2, 1, true));
    ASSERT_TRUE(Hold(139, 39, 3, 1, false));
    ASSERT_TRUE(Hold(139, 10, 4));
    // Tag 2 has an empty text and lets tag 3 follow. Tag 3 has a text, so the run ends there with
    // the queue waiting, and tag 4 needs a second call.
    queue.Deliver();
    EXPECT_EQ(sink.tags, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_WAITING, queue.GetState());
    queue.Deliver();
    EXPECT_EQ(sink.tags, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DeferredQueue, PanelUnlockCodesSwitchTheirPanels)
{
    queue.ApplyPanelUnlock(7);
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"children on", "off " + std::to_string(0x3004E)}));
    panels.calls.clear();
    queue.ApplyPanelUnlock(6);
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"on " + std::to_string(0x300BC), "on " + std::to_string(0x300BB)}));
    panels.calls.clear();
    // Codes 4 and 9 touch no panel. The UI flag is 0 after these calls, and its cleared value is
    // 1, not 0.
    queue.ApplyPanelUnlock(4);
    queue.ApplyPanelUnlock(9);
    EXPECT_TRUE(panels.calls.empty());
    EXPECT_EQ(0, queue.GetUiFlag());
    states.ClearAll();
    EXPECT_EQ(1, queue.GetUiFlag());
}

TEST_F(DeferredQueue, HudIsToldOnceAfterANoticeWasHeld)
{
    queue.NotifyHud(0);
    EXPECT_TRUE(panels.calls.empty());
    // This notice is delivered at once, yet it still counts as held for the HUD. The call with 1
    // doesn't use that up; the first call with 0 tells the HUD and the second finds nothing left
    // to tell.
    ASSERT_TRUE(Hold(139, 13, 1));
    queue.NotifyHud(1);
    EXPECT_TRUE(panels.calls.empty());
    queue.NotifyHud(0);
    queue.NotifyHud(0);
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"hud"}));
}

// ---- The category-12 state ----

class DialogState : public ::testing::Test {
protected:
    // A table keyed by one integer: {key, column 0, column 1, column 2}.
    void MakeTable(CDataTable& table, std::vector<uint8_t>& image, const std::vector<std::vector<int32_t>>& rows)
    {
        // Each row must have four values: the key and then the three columns, which are all
        // written as integers.
        tools::DataTableSpec spec;
        for (const auto& r : rows)
            spec.rows.push_back({{r[0]},
                                 {tools::DataCell::MakeInt(r[1]), tools::DataCell::MakeInt(r[2]),
                                  tools::DataCell::MakeInt(r[3])}});
        std::string error;
        ASSERT_TRUE(tools::WriteDataTable(spec, image, error)) << error;
        // The image belongs to the caller and is declared beside the table, so the bytes handed
        // over here last as long as the test uses the table.
        ASSERT_TRUE(table.Relocate(image.data(), image.size()));
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> out;
        for (int i = 0; i < state.GetTextCount(); ++i)
            out.push_back(state.GetText(i));
        return out;
    }

    CFeatureStates states;
    CCategory12State& state = states.m_Category12;
};

TEST_F(DialogState, SortModeThreeOrdersCodesOfTheOpenGroup)
{
    CDataTable order;
    std::vector<uint8_t> image;
    MakeTable(order, image, {{1, 0, -1, 0}});
    const int32_t codes[] = {11, 4, 7, 6, 2};
    const char* names[] = {"eleven", "four", "seven", "six", "two"};
    S_CATEGORY12_TEXT_ITEM items[5];
    // The code sits in the second byte and the low byte is 1 for all five items, so code 7 becomes
    // 0x701. With equal low bytes only the codes can tell the items apart: 7 comes first, then 11,
    // and 4, 6 and 2 stay as received.
    for (int i = 0; i < 5; ++i)
        items[i] = {names[i], static_cast<int32_t>(std::strlen(names[i])), codes[i] << 8 | 1};
    state.SetTexts("Pick", 4, 3, items, 5, &order);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"seven", L"eleven", L"four", L"six", L"two"}));
    // The text now shown first was the third one received, so its position is 2.
    EXPECT_EQ(2, state.GetPosition(0));
    // The value is masked and then moved down to the mask's lowest bit: 0x701 under 0xFF00 gives
    // 7, under 0xFF it gives 1 and under 0xF0 it gives 0.
    EXPECT_EQ(7, state.GetValue(0, 3, 0xFF00));
    EXPECT_EQ(1, state.GetValue(0, 3, 0xFF));
    EXPECT_EQ(0, state.GetValue(0, 3, 0xF0));
    EXPECT_EQ(std::wstring(L"Pick"), state.GetHeaderText());
    // Another mode keeps the received order.
    state.SetTexts("Pick", 4, 1, items, 5, &order);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"eleven", L"four", L"seven", L"six", L"two"}));
}

TEST_F(DialogState, SortModeThreePutsRowsFirstAndKeepsTiesInOrder)
{
    CDataTable order;
    std::vector<uint8_t> image;
    // The row with -1 in column 1 goes first. Rows 1 and 2 tie at 5 there, so column 2 decides and
    // 3 comes before 9. Items 40 and 41 have no row and follow at the end in the order received.
    MakeTable(order, image, {{1, 0, 5, 9}, {2, 0, 5, 3}, {3, 0, -1, 0}});
    S_CATEGORY12_TEXT_ITEM items[] = {{"none a", 6, 40}, {"late", 4, 1}, {"none b", 6, 41}, {"early", 5, 2},
                                      {"open", 4, 3}};
    state.SetTexts("", 0, 3, items, 5, &order);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"open", L"early", L"late", L"none a", L"none b"}));
    // Index 9 lies beyond the five texts and gives an empty text.
    EXPECT_EQ(std::wstring(L""), state.GetText(9));
}

TEST_F(DialogState, FinishedIdsPutIdsWithoutRowsFirstThenTheLargerColumnZero)
{
    CDataTable entries;
    std::vector<uint8_t> image;
    MakeTable(entries, image, {{1, 5, 0, 0}, {2, 9, 0, 0}, {3, 9, 0, 0}});
    state.AddGroup(7);
    // 0xC001 is matched with the row of key 1, so the upper bits don't belong to the key. 0x0010
    // has no row and goes first, 0xC002 and 0xC003 follow with 9 in column 0, and 0xC001 comes
    // last with 5. Adding 0xC001 again changes nothing.
    for (uint16_t id : {0xC001, 0xC003, 0xC002, 0x0010, 0xC001})
        state.AddFinishedId(7, id, &entries);
    EXPECT_EQ(*state.GetFinishedIds(7), (std::vector<uint16_t>{0x0010, 0xC002, 0xC003, 0xC001}));
    state.AddFinishedId(8, 0xC001, &entries);   // no such group
    EXPECT_EQ(nullptr, state.GetFinishedIds(8));
    // Adding single ids leaves the group's flag at 0; handing over a whole list with
    // SetFinishedIds sets it to 1.
    EXPECT_EQ(0, state.GetFinishedFlag(7));
}

TEST_F(DialogState, FinishedIdListKeepsItsFirstHundredIds)
{
    state.AddGroup(3);
    std::vector<int16_t> ids;
    for (int i = 1; i <= 120; ++i)
        ids.push_back(static_cast<int16_t>(i));
    state.SetFinishedIds(3, ids.data(), static_cast<int>(ids.size()), nullptr);
    const std::vector<uint16_t>& list = *state.GetFinishedIds(3);
    // The list holds the first hundred ids and one 0. The ids sent start at 1, so that 0 was put
    // there by the list itself. Code that walks the list must expect it.
    EXPECT_EQ(101u, list.size());
    EXPECT_EQ(1, state.GetFinishedFlag(3));
    EXPECT_EQ(1, std::count(list.begin(), list.end(), uint16_t{0}));
}

TEST_F(DialogState, PairLookUpsAnswerFromTheResetPairs)
{
    // A reset pair holds 0 as its first value and -1 as its second, so looking up either one finds
    // the other. These are the same answers a caller would take for nothing found.
    EXPECT_EQ(-1, state.FindSecondByFirst(0));
    EXPECT_EQ(0, state.FindFirstBySecond(-1));
    EXPECT_EQ(-1, state.FindIndexByFirst(5));
    state.SetTablePair(3, 5, 50);
    EXPECT_EQ(3, state.FindIndexByFirst(5));
    EXPECT_EQ(50, state.FindSecondByFirst(5));
    EXPECT_EQ(3, state.FindIndexBySecond(50));
    EXPECT_EQ(5, state.FindFirstBySecond(50));
    state.Reset();
    EXPECT_EQ(-1, state.FindIndexByFirst(5));
}

TEST_F(DialogState, PairsCountTheirNonZeroFirstValuesThenTheExtraPair)
{
    const int32_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two of the three first values are not 0, so the count is 2 and the extra pair goes to place
    // 2, which raises the count to 3. The places then hold 4, 0 and 9: the 6 is gone, and a 0 can
    // lie within the count.
    state.SetPairs(values, {4, 0, 6}, {40, 0, 60}, 9, 90);
    EXPECT_EQ(3, state.GetPairCount());
    EXPECT_EQ(9, state.GetPairFirst(2));   // written over the third place at the count 2
    EXPECT_EQ(8, state.GetPairValue(7));
    const int32_t first[6] = {1, 2, 3, 4, 5, 6};
    const int32_t second[6] = {};
    state.SetPairList(first, second, 9);
    EXPECT_EQ(6, state.GetPairCount());
}

TEST_F(DialogState, BoardBytesKeepAtMostTheSixtyFourRows)
{
    CCategory12List& list = states.m_Category12List;
    std::vector<uint8_t> bytes(100, 5);
    // Only 64 of the 100 bytes are taken, so index 63 is the last row that is filled.
    list.SetBytes(bytes.data(), 100);
    EXPECT_EQ(64, list.m_nRowCount);
    EXPECT_EQ(5, list.m_anA[63]);
    const uint8_t a[] = {1, 2, 3};
    const int16_t b[] = {10, 20, 30};
    list.SetRowChain(3, a, b, b, 9);
    EXPECT_EQ(0, list.m_anE[0]);
    EXPECT_EQ(1, list.m_anE[1]);
    EXPECT_EQ(3, list.m_anF[1]);
    EXPECT_EQ(0, list.m_anF[2]);
    EXPECT_EQ(9, list.m_nG);
}

TEST_F(DialogState, SmallStatesTakeOnlyTheirIds)
{
    CCategory139Flags& flags = states.m_Category139Flags;
    // Flags run from 1 to 50. Ids 0 and 51 are ignored, and 50 is the last one accepted.
    flags.SetFlag(0);
    flags.SetFlag(51);
    flags.SetFlag(50);
    EXPECT_FALSE(flags.IsSet(0));
    EXPECT_FALSE(flags.IsSet(51));
    EXPECT_TRUE(flags.IsSet(50));
    const int32_t ids[] = {3, 60, 4};
    // The list replaces the flags set before, so 50 is cleared. The 60 in the middle is out of
    // range but doesn't keep the 4 after it from being set.
    flags.SetFromPlayerInfo(ids, 3);
    EXPECT_FALSE(flags.IsSet(50));
    EXPECT_TRUE(flags.IsSet(3));
    EXPECT_TRUE(flags.IsSet(4));
    CCategory139Values& values = states.m_Category139Values;
    // The first value stays until the state is cleared, so the later 6 is ignored. ClearAll
    // returns it to 0.
    values.SetFirstOnce(4);
    values.SetFirstOnce(6);
    EXPECT_EQ(4, values.m_nFirst);
    states.ClearAll();
    EXPECT_EQ(0, values.m_nFirst);
    EXPECT_FALSE(flags.IsSet(3));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
