// The world list: the rows over state, flags A and B, the account flag F and the date rating R;
// whether each may be entered and what OK says; the id codes and names; filling on every Show;
// the last row selected; the choice handed to the panel; the empty list's box.
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/PreGame/WorldListSource.h"
#include "Client/UI/Windows/PreGame/WorldListWindow.h"
#include "PreGameTestSupport.h"

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kA = kWorldFlagA;
constexpr uint32_t kB = kWorldFlagB;
constexpr uint32_t kClear = kWorldFlagClear;

// The date is fixed because the row tests compare with 2026/12/15, and the name is left unset so
// that the first column holds the code alone.
S_WEB_WORLD_VIEW World(uint32_t id, int32_t state, uint32_t flags, int32_t rating)
{
    S_WEB_WORLD_VIEW w;
    w.uId = id;
    w.nState = state;
    w.uFlags = flags;
    w.nRating = rating;
    w.nYear = 2026;
    w.nMonth = 12;
    w.nDay = 15;
    return w;
}

// The first four fields are the input, the rest the expected row. The cases are filled by
// position, so the order of the fields must match the table.
struct S_ROW_CASE {
    int32_t state;
    uint32_t flags;
    bool f;
    int32_t rating;
    int32_t kind, status, style;
    bool noDate;
    bool selectable;
};

class WorldListWindowTest : public PreGameTest {
protected:
    // Fill source.worlds and source.accountFlag before calling this, as the window lists them when
    // it opens.
    CWorldListWindow* Open()
    {
        Menu(0x50016);
        return Child<CWorldListWindow>(kTaskMenuWorldList.nId);
    }
};

TEST_F(WorldListWindowTest, RowsFollowStateFlagsAccountFlagAndRating)
{
    // With state 0 and no flags the rating sets the kind: 0 to 4 stay as they are and 5 becomes 7.
    // Rating 3 may be entered only with F, which also turns its status from 3 to 0. Flag A closes
    // the row only with F and flag B only without it; B with F and rating 3 gives kind 0, so the
    // rating no longer counts. State 1 gives kind 6 and state 2 kind 7; state 3 keeps kind 0 but
    // may not be entered.
    const S_ROW_CASE cases[] = {
        // state, flags, F, R -> kind, status, style, "--.--.--", may be entered
        {0, 0, false, 0, 0, 0, 1, false, true},   {0, 0, true, 0, 0, 0, 1, true, true},
        {0, 0, false, 1, 1, 1, 2, false, true},   {0, 0, true, 1, 1, 1, 1, true, true},
        {0, 0, false, 2, 2, 2, 2, false, true},   {0, 0, true, 2, 2, 2, 1, true, true},
        {0, 0, false, 3, 3, 3, 3, false, false},  {0, 0, true, 3, 3, 0, 1, true, true},
        {0, 0, false, 4, 4, 4, 1, true, true},    {0, 0, true, 4, 4, 4, 1, true, true},
        {0, 0, false, 5, 7, 7, 4, true, false},   {0, 0, true, 5, 7, 7, 4, true, false},
        {0, kA, true, 1, 1, 1, 4, true, false},   {0, kA, false, 1, 1, 1, 2, false, true},
        {1, 0, false, 0, 6, 6, 4, false, false},  {2, 0, false, 0, 7, 7, 4, false, false},
        {3, 0, false, 0, 0, 0, 1, false, false},  {3, kA, true, 0, 0, 0, 4, false, false},
        {0, kB, false, 0, 0, 0, 4, true, false},  {0, kB, true, 3, 0, 0, 1, true, true},
        {0, kB | kA, true, 0, 0, 0, 4, true, false},
        // Bit 30 turns A and B off.
        {0, kB | kClear, false, 1, 1, 1, 2, false, true}, {0, kA | kClear, true, 1, 1, 1, 1, true, true},
    };
    for (const S_ROW_CASE& c : cases) {
        // The id must not be 0 here: without a code the date would stay empty and the date check
        // would fail.
        const S_WORLD_LIST_ROW row = BuildWorldRow(World(1234, c.state, c.flags, c.rating), c.f, source);
        const std::string name = "state " + std::to_string(c.state) + " flags " + std::to_string(c.flags) + " F " +
                                 std::to_string(c.f) + " R " + std::to_string(c.rating);
        EXPECT_EQ(c.kind, row.nKind) << name;
        EXPECT_EQ(c.status, row.nStatus) << name;
        EXPECT_EQ(c.style, row.nStyle) << name;
        EXPECT_EQ(c.noDate ? std::wstring(L"--.--.--") : std::wstring(L"2026/12/15"), row.awcDate) << name;
        EXPECT_EQ(c.selectable, CWorldListSource::IsSelectable(row, c.f)) << name;
    }
}

TEST_F(WorldListWindowTest, StatusTextsFollowTheStatus)
{
    // Statuses 0, 1 and 4 share text 12, while 3, 6 and 7 have texts of their own.
    const std::pair<int32_t, int> cases[] = {{0, 12}, {1, 12}, {3, 13}, {4, 12}, {6, 14}, {7, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(Txt(2, c.second), CWorldListSource::StatusText(c.first)) << "status " << c.first;
    // An unknown status gives an empty string, not null.
    EXPECT_STREQ(L"", CWorldListSource::StatusText(8));
}

TEST_F(WorldListWindowTest, TheFirstColumnIsTheCodeWithTheNameAndTheKindFollowsTheFlags)
{
    S_WEB_WORLD_VIEW named = World(1234, 0, 0, 0);
    named.Name = "Alpha";
    EXPECT_EQ(L"CD1234(Alpha)", std::wstring(BuildWorldRow(named, false, source).awcName));
    struct S_KIND_CASE {
        uint32_t id;
        uint32_t flags;
        int text; // 0: empty
    };
    // Flag A reads 116 for an id with the top bit set and 109 for 1234. The clear flag gives 111
    // with or without B, and no flag at all leaves the column empty.
    const S_KIND_CASE kinds[] = {
        {0x80000001u, kA, 116}, {1234, kA, 109}, {1234, kB, 110}, {1234, kB | kClear, 111}, {1234, kClear, 111},
        {1234, 0, 0},
    };
    for (const S_KIND_CASE& k : kinds) {
        const S_WORLD_LIST_ROW row = BuildWorldRow(World(k.id, 0, k.flags, 0), false, source);
        // 0 needs its own branch, as Txt(2, 0) would give t2:0 and not an empty text.
        EXPECT_EQ(k.text != 0 ? Txt(2, k.text) : std::wstring(), row.awcKind) << "flags " << k.flags;
    }
}

TEST_F(WorldListWindowTest, AnIdWithoutCodeKeepsEmptyTextsAndAFullCodeStaysTerminated)
{
    // The fake forms no code for id 0, so the three texts stay empty, yet the state is still
    // judged: state 1 gives kind 6.
    const S_WORLD_LIST_ROW none = BuildWorldRow(World(0, 1, 0, 0), false, source);
    EXPECT_STREQ(L"", none.awcName);
    EXPECT_STREQ(L"", none.awcDate);
    EXPECT_STREQ(L"", none.awcKind);
    EXPECT_EQ(6, none.nKind);
    // The converter filled all nine units: eight are kept.
    const S_WORLD_LIST_ROW full = BuildWorldRow(World(1, 0, 0, 0), false, source);
    EXPECT_EQ(L"XXXXXXXX", std::wstring(full.awcName));
}

TEST_F(WorldListWindowTest, OkEntersOrExplainsByKindAndFlags)
{
    struct S_OK_CASE {
        S_WEB_WORLD_VIEW world;
        bool f;
        int box;      // text of the box shown, 0 none
        bool chosen;  // posted 0x50018 at once
    };
    // Rating 1 brings box 17 without F but enters at once with it. Rating 3 without F gives 18;
    // state 1 and rating 5 both give 20. Flag A with F gives 113 and flag B without F gives 112.
    // World 19 has state 3 and gets neither a box nor a choice.
    const S_OK_CASE cases[] = {
        {World(11, 0, 0, 1), false, 17, false}, {World(12, 0, 0, 1), true, 0, true},
        {World(13, 0, 0, 0), false, 0, true},   {World(14, 0, 0, 3), false, 18, false},
        {World(15, 1, 0, 0), false, 20, false}, {World(16, 0, 0, 5), false, 20, false},
        {World(17, 0, kA, 0), true, 113, false}, {World(18, 0, kB, 0), false, 112, false},
        {World(19, 3, 0, 0), false, 0, false},
    };
    for (const S_OK_CASE& c : cases) {
        // A single world is also the last row, so it is the selected one and OK acts on it without
        // a SelectRow.
        source.worlds = {c.world};
        source.accountFlag = c.f;
        // A choice posted in an earlier round would still be waiting and spoil the count below.
        PostedQueueClear();
        CWorldListWindow* window = Open();
        ASSERT_NE(nullptr, window);
        Command(window, CWorldListWindow::kOk);
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(window);
        const std::string name = "world " + std::to_string(c.world.uId);
        if (c.box != 0) {
            ASSERT_EQ(1u, boxes.size()) << name;
            EXPECT_EQ(Txt(2, c.box), BoxText(boxes[0])) << name;
        } else {
            EXPECT_TRUE(boxes.empty()) << name;
        }
        const std::vector<S_TASK_MESSAGE> chosen = PostedToMenu(0x50018);
        // Checked for boxes too: a box that explains or asks must not have posted the choice
        // already.
        ASSERT_EQ(c.chosen ? 1u : 0u, chosen.size()) << name;
        if (c.chosen) {
            EXPECT_EQ(TaskPayloadWord(c.world.uId), chosen[0].anParam[0]) << name;
        }
    }
}

TEST_F(WorldListWindowTest, ThreeWorldsListOnceWithTheLastSelectedEvenWhenShownAgain)
{
    // World 23 has rating 3 without F and may not be entered, but as the last row it is selected
    // all the same.
    source.worlds = {World(21, 0, 0, 0), World(22, 0, 0, 1), World(23, 0, 0, 3)};
    CWorldListWindow* window = Open();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(3, window->GetSource()->GetCount());
    EXPECT_EQ(2, window->GetList()->GetSelectedRow());
    // Show fills the list again, so the old rows must be dropped first: the count has to stay 3
    // and not become 6.
    window->Show();
    EXPECT_EQ(3, window->GetSource()->GetCount());
    EXPECT_EQ(23, window->GetSource()->GetEntryId(2));
    window->GetList()->SelectRow(0);
    // Sends the choice itself and not OK; it posts the id of the row selected now, world 21 in row
    // 0.
    Command(window, CWorldListWindow::kChosen);
    const std::vector<S_TASK_MESSAGE> chosen = PostedToMenu(0x50018);
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(TaskPayloadWord(21), chosen[0].anParam[0]);
}

TEST_F(WorldListWindowTest, AnEmptyListOffersTheWebExitOrTheLoginWindow)
{
    CWorldListWindow* window = Open();
    ASSERT_NE(nullptr, window);
    // The box is there as soon as the window opens; no command has been sent to it yet.
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(window);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Txt(2, 59), BoxText(boxes[0]));
    // Escape goes back through the panel's queue, whereas the confirmed web exit below calls the
    // services directly.
    Command(window, UI_EVENT_ESCAPE);
    EXPECT_EQ(1u, PostedToMenu(0x5000B).size());
    Command(window, CWorldListWindow::kWebExitConfirmed);
    // The recorder starts at -1, so 3 can only come from the confirmed command or an earlier step
    // of this test.
    EXPECT_EQ(3, menuServices.exitAction);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
