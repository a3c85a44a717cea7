// The helpers the game windows call: the amount window's range, the effect grid fill, the bag
// pages opened for a while, the trade row greyed out, the text input window and the info card.
#include "Client/UI/Dialogs/UIAmountWindow.h"
#include "Client/UI/UIBagPageOpener.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UIInfoCard.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UIStatusCell.h"
#include "Client/UI/Dialogs/UITextInputWindow.h"
#include "Client/UI/Controls/UITradeItemPanel.h"
#include "StatusGridTestSupport.h"
#include "UIControlTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

using statusgridtest::CFakeEffectSkills;
using statusgridtest::CStatusGrid;

using CRecordingWindow = CMessageRecorder<CUIWindow>;

// Each test puts a few real controls under the fixture's tree with Add, hands them to one helper
// through SetParts, SetPages or a similar call, and then reads back what the helper did to them.
// The result is read from state words, own hidden flags, colours and the commands a recording
// window has counted. The effect grid tests share MakeGrid and CountShown, and their fake skills
// object decides which effect ids match. Controls have to be created and wired before a range,
// amount or text is set, because the checks look at the wired parts and not only at the helper.
class UIWindowHelpersTest : public UIControlTestBase {
protected:
    static bool Disabled(const CUIElement* e) { return (e->GetStateWord() & UI_WORD_DISABLED) != 0; }
    CStatusGrid* MakeGrid(int cells)
    {
        auto* grid = Add(new CStatusGrid(), 0, 0, 400, 40);
        EXPECT_TRUE(grid->Create(cells, cells, 0, 0));
        grid->Show();
        return grid;
    }
    // Counts by the cells' own hidden flags, so the result does not depend on whether the grid
    // itself is shown.
    static int CountShown(const CUISlotGrid* grid)
    {
        int n = 0;
        for (int i = 0; i < grid->GetCount(); ++i)
            n += grid->GetCell(i)->IsOwnHidden() ? 0 : 1;
        return n;
    }
};

TEST_F(UIWindowHelpersTest, ARangeWithTheMaximumBelowTheMinimumHoldsOneValue)
{
    auto* window = Add(new CUIAmountWindow(kTaskClassWindow, 0x40100), 0, 0, 200, 100);
    auto* field = Add(new CUINumberEditBox(), 10, 10, 80, 20, window);
    auto* ok = Add(new CUIControl(), 10, 40, 40, 20, window);
    auto* range = Add(new CUINumberLabel(), 10, 70, 80, 20, window);
    ASSERT_TRUE(field->CreateNumber(3));
    window->SetParts(field, ok, range);
    // A maximum of 3 below the minimum of 5 is raised to 5, and the minimum is left alone. The
    // range becomes 5 to 5 and the label's second number must show the corrected maximum, not the
    // 3 passed in.
    window->SetRange(5, 3);
    EXPECT_EQ(window->GetMinimum(), 5u);
    EXPECT_EQ(window->GetMaximum(), 5u);
    EXPECT_DOUBLE_EQ(range->GetSecondNumber(), 5.0);
    window->SetAmount(5);
    EXPECT_FALSE(Disabled(ok));
    // One above the only allowed value: OK goes grey. Setting 5 again must bring it back, so the
    // state is worked out anew on each change.
    window->SetAmount(6);
    EXPECT_TRUE(Disabled(ok));
    window->SetAmount(5);
    EXPECT_FALSE(Disabled(ok));
}

TEST_F(UIWindowHelpersTest, ShowItemsFillsTheFirstCellsWithTheMatchingEffects)
{
    CStatusGrid* grid = MakeGrid(10);
    CFakeEffectSkills skills;
    // Pairs of effect id and kind. ShowItems with 1 picks kind 2 here, and with 0 picks kind 1 in
    // the next test. Effect 102 has the other kind and 999 is not in the table, so both are passed
    // over.
    skills.kinds = {{101, 2}, {102, 1}, {103, 2}, {104, 2}};
    S_UI_EFFECT_LIST list{};
    const int32_t ids[] = {101, 102, 103, 999, 104};
    for (int i = 0; i < 5; ++i) {
        list.aEntries[i].nEffectId = ids[i];
        // The values are 0.7, 10.7, 20.7, 30.7 and 40.7. Entries 0, 2 and 4 match and must show 0,
        // 20 and 40, so the fraction is dropped and not rounded.
        list.aEntries[i].fValue = 10.0f * float(i) + 0.7f;
    }
    list.nCount = 5;
    // Every cell starts with a value of 77, so a cell that ShowItems leaves untouched is noticed:
    // cells 3 to 9 must end up hidden and back at 0.
    for (int i = 0; i < 10; ++i)
        static_cast<CUIStatusCell*>(grid->GetCell(i))->SetShownValue(77);
    grid->ShowItems(list, 1, skills);
    // Matches are packed from cell 0 without gaps: list entry 2 goes to cell 1 and entry 4 to cell
    // 2.
    const int32_t shownIds[] = {101, 103, 104};
    const int32_t values[] = {0, 20, 40};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto* cell = static_cast<CUIStatusCell*>(grid->GetCell(i));
        EXPECT_EQ(cell->IsOwnHidden(), i >= 3);
        if (i < 3) {
            EXPECT_EQ(cell->GetEffectId(), shownIds[i]);
            EXPECT_EQ(cell->GetShownValue(), values[i]);
        } else {
            EXPECT_EQ(cell->GetShownValue(), 0);
        }
    }
    grid->HideAllCells();
    EXPECT_EQ(CountShown(grid), 0);
}

TEST_F(UIWindowHelpersTest, ShowItemsReadsNoMoreThanThirtyEntriesWhateverTheCount)
{
    // More cells than the 30 entries, so that the size of the grid cannot be what stops the count
    // at 30.
    CStatusGrid* grid = MakeGrid(40);
    CFakeEffectSkills skills;
    skills.kinds = {{7, 1}};
    // Every word after the list reads as a matching effect id: a count above 30 must not
    // reach them.
    struct {
        S_UI_EFFECT_LIST list;
        int32_t after[30];
    } block{};
    for (auto& e : block.list.aEntries)
        e.nEffectId = 7;
    for (int32_t& w : block.after)
        w = 7;
    // Five more than the list holds. If the count were trusted, the words in after would be read
    // as entries and more than 30 cells would show.
    block.list.nCount = 35;
    grid->ShowItems(block.list, 0, skills);
    EXPECT_EQ(CountShown(grid), 30);
    // A negative count means no entries. The thirty cells filled by the call before must be hidden
    // again too.
    block.list.nCount = -4;
    grid->ShowItems(block.list, 0, skills);
    EXPECT_EQ(CountShown(grid), 0);
}

TEST_F(UIWindowHelpersTest, RestorePagesClosesOnlyThePagesThatWereClosedBefore)
{
    CRecordingWindow* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = Add(new CRecordingWindow(kTaskClassWindow, 0x40200 + i), 0, 0, 50, 50);
        // Only the middle page is open at the start, and the opener has to remember that.
        pages[i]->SetVisible(i == 1);
    }
    auto* opener = Add(new CUIBagPageOpener(), 0, 0, 1, 1);
    opener->SetPages(pages[0], pages[1], pages[2]);
    opener->ShowPages(10, 0);  // page 2 has no cells
    EXPECT_EQ(pages[0]->Count(UI_CMD_OPEN), 1);
    // A page with cells gets the open command even when it is already visible; the earlier state
    // only matters for closing.
    EXPECT_EQ(pages[1]->Count(UI_CMD_OPEN), 1);
    EXPECT_EQ(pages[2]->Count(UI_CMD_OPEN), 0);
    // Page 0 was opened by ShowPages, so it is closed. Page 1 was open before and page 2 was never
    // opened, so neither gets a close command.
    opener->RestorePages();
    EXPECT_EQ(pages[0]->Count(UI_CMD_CLOSE), 1);
    EXPECT_EQ(pages[1]->Count(UI_CMD_CLOSE), 0);
    EXPECT_EQ(pages[2]->Count(UI_CMD_CLOSE), 0);
}

TEST_F(UIWindowHelpersTest, TheTradeRowIsGreyedAndEnabledTogether)
{
    auto* panel = Add(new CUITradeItemPanel(), 0, 0, 200, 50);
    auto* slot = Add(new CUISlot(), 0, 0, 40, 40, panel);
    CUILabel* labels[3];
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    for (auto*& l : labels)
        l = Add(new CUILabel(), 0, 0, 40, 14, panel);
    auto* count = Add(new CUINumberLabel(), 0, 0, 40, 14, panel);
    panel->SetParts(slot, labels[0], labels[1], labels[2], count);
    // Greying sets the disabled bit and the grey text colour in one call, and the call with 0
    // undoes both. The checks take different parts of the row each time.
    panel->SetGreyed(1);
    EXPECT_TRUE(Disabled(slot));
    EXPECT_EQ(count->GetControlColour().ToArgb(), 0xFFC0C0C0u);
    panel->SetGreyed(0);
    EXPECT_FALSE(Disabled(labels[2]));
    EXPECT_EQ(labels[0]->GetControlColour().ToArgb(), 0xFFFFF8D0u);
}

// The field is created, as every real one is: its label no longer takes text after that.
TEST_F(UIWindowHelpersTest, TheTextInputWindowEnablesOkOnlyWithRequiredText)
{
    auto* window = Add(new CUITextInputWindow(kTaskClassWindow, 0x40300), 0, 0, 200, 100);
    auto* field = Add(new CUIEditBox(), 10, 10, 120, 20, window);
    ASSERT_TRUE(field->Create(16));
    auto* ok = Add(new CUIControl(), 10, 40, 40, 20, window);
    // The first part, the message box, is left out on purpose; the window has to work without one.
    window->SetParts(nullptr, field, ok);
    window->SetInputRequired(1);
    window->SetInputText(L"name");
    EXPECT_FALSE(Disabled(ok));
    EXPECT_STREQ(window->GetInputText(), L"name");
    window->SetInputText(L"");
    EXPECT_TRUE(Disabled(ok));
    // There is no box to write to, so the call only has to return.
    window->ShowMessage(L"ignored without a message box");
}

TEST_F(UIWindowHelpersTest, ThePagedListReportsItsSelectedCell)
{
    auto* list = Add(new CUIPagedList(), 0, 0, 100, 100);
    // Without a selection the list reports its default entry: -1 here, so nothing is selected.
    list->SetEntries(0, nullptr, -1, true);
    EXPECT_FALSE(list->HasSelection());
    EXPECT_EQ(list->GetSelectedCell(), nullptr);
}

TEST_F(UIWindowHelpersTest, TheInfoCardIsCreatedHidden)
{
    // No size or text size is given to the card, so the 260 by 180 and the 14 checked below are
    // its own defaults.
    auto* card = new CUIInfoCard();
    root->AddChild(card);
    EXPECT_TRUE(card->IsOwnHidden());
    EXPECT_FLOAT_EQ(card->GetSize().GetPixelX(), 260.0f);
    EXPECT_FLOAT_EQ(card->GetSize().GetPixelY(), 180.0f);
    EXPECT_FLOAT_EQ(card->GetTextSize(), 14.0f);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
