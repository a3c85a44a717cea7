// Slots, slot grids and slot panels: when a drag starts, keyboard focus moves with their wraps,
// visible cells, the pager, hover notifications and a grid without columns.
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UISlotPanel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "UIControlTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// The tests send input straight to a slot, grid or panel and check its state and the commands the
// shared listener received. Command numbers such as 0x777 are arbitrary, chosen per test so that
// one notification can be counted apart from the others.
class UISlotTest : public UIControlTestBase {
protected:
    // Makes a shown slot under the root that reports drag starts to the listener as 0x777.
    // Creation is checked with EXPECT because the ASSERT macros need a function that returns void.
    // Without an item the button stays empty, which is enough to prevent a drag.
    CUIIconSlot* MakeIconSlot(int32_t dragKind, bool withItem)
    {
        auto* slot = new CUIIconSlot();
        root->AddChild(slot);
        EXPECT_TRUE(slot->Create());
        slot->SetPosition(CUIPoint(100, 100));
        slot->SetListener(listener);
        slot->SetNotifyCommand(UI_SLOT_NOTIFY_DRAG_START, 0x777);
        slot->SetDragKind(dragKind);
        slot->SetEntry(42);
        slot->Show();
        if (withItem)
            static_cast<CUIIconButton*>(slot->GetButton())->SetItemIconEx(3, 1, 0, false);
        return slot;
    }
    // Delivers one key action as a fresh press directly to the target, so the result doesn't
    // depend on how input is routed. The event starts zeroed, leaving the given action as the only
    // one set.
    static void Key(CUIElement* target, int action)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        ev.key.abActions[action] = 1;
        target->OnKeyInput(ev);
    }
};

TEST_F(UISlotTest, ADragStartsOnlyBeyondFivePixelsFromAFilledSlotOfADraggableKind)
{
    struct S_CASE {
        const char* name;
        int32_t kind;
        bool item;
        float move;
        int drags;
    };
    // The distance must exceed five pixels, so exactly five does nothing. Kinds 5 and 19 can be
    // dragged, while 3 and 20 cannot, even with an item and enough movement.
    const S_CASE cases[] = {
        {"six pixels", 5, true, 6, 1},
        {"five pixels", 5, true, 5, 0},
        {"an empty button", 5, false, 6, 0},
        {"kind 3", 3, true, 6, 0},
        {"kind 20", 20, true, 6, 0},
        {"kind 19", 19, true, 6, 1},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CUIIconSlot* slot = MakeIconSlot(c.kind, c.item);
        // The listener is shared by all cases; without clearing, the drag counted in the first
        // would still be there in the second, which expects none.
        listener->events.clear();
        Mouse(slot, uiinput::KIND_LEFT_DOWN, 10, 10);
        Mouse(slot, uiinput::KIND_MOVE, 10 + c.move, 10);
        EXPECT_EQ(listener->Count(0x777), c.drags);
        // The press captures the mouse for the slot, and a drag that starts gives the capture up.
        // A move that starts no drag leaves it in place.
        EXPECT_EQ(CUIElement::GetCapture() == slot, c.drags == 0);
        Mouse(slot, uiinput::KIND_LEFT_UP, 10 + c.move, 10);
        // The capture and the slot are both removed so that the next case starts clean; every slot
        // is placed at the same point.
        CUIElement::ReleaseMouse();
        root->RemoveChild(slot);
        slot->Destroy();
    }
}

TEST_F(UISlotTest, HoveringASlotFiresItsHoverNotificationEveryFrame)
{
    CUIIconSlot* slot = MakeIconSlot(5, true);
    slot->SetNotifyCommand(UI_SLOT_NOTIFY_HOVER, 0x555);
    for (int frame = 0; frame < 3; ++frame) {
        // The hover lasts only for the frame that follows a position event, so the event is sent
        // again each time round.
        Mouse(slot, uiinput::KIND_POSITION, 5, 5);
        Frame();
    }
    EXPECT_EQ(listener->Count(0x555), 3);
    EXPECT_TRUE(slot->GetSlotFlags() & UI_SLOT_LIT);
    // With no position event before this frame the count stays at 3 and the slot loses its light.
    Frame();
    EXPECT_EQ(listener->Count(0x555), 3);
    EXPECT_FALSE(slot->GetSlotFlags() & UI_SLOT_LIT);
}

TEST_F(UISlotTest, AGridOfTenInFourColumnsWrapsWithinItsColumnsAndRows)
{
    CUISlotGrid* grid = Add(new CUISlotGrid(), 0, 0, 10, 10);
    ASSERT_TRUE(grid->Create(10, 4, 0, 100));
    // Ten cells in fours make rows of 4, 4 and 2. Entries count up from 100, so cell 9 holds 109,
    // and row 2, column 1 is 2 * 4 + 1 = 9.
    EXPECT_EQ(grid->GetRows(), 3);
    EXPECT_EQ(grid->GetCell(9)->GetEntry(), 109);
    EXPECT_EQ(grid->GetCellAt(2, 1), grid->GetCell(9));
    struct S_MOVE {
        int32_t from;
        int action;
        int32_t to;
    };
    const S_MOVE moves[] = {
        {9, 40, 1},  // Down from the last row wraps to the top of the column
        {1, 39, 9},  // Up from the top wraps to the bottom of the column
        {4, 41, 7},  // Left from the first of a row goes to its last
        {8, 41, 9},  // ... which in the short last row is the last visible cell
        {7, 42, 4},  // Right from the last of a row goes to its first
        {9, 42, 8},  // ... and from the last visible cell too
        {5, 40, 9},
    };
    for (const S_MOVE& m : moves) {
        SCOPED_TRACE(m.from);
        grid->SetFocusCell(m.from);
        Key(grid, m.action);
        EXPECT_EQ(grid->GetFocusedCell(), m.to);
        EXPECT_TRUE(grid->GetCell(m.to)->GetSlotFlags() & UI_SLOT_FOCUSED);
        // A move that ended where it began would rightly keep its focus flag, so the old cell is
        // checked only when the focus has left it.
        if (m.to != m.from) {
            EXPECT_FALSE(grid->GetCell(m.from)->GetSlotFlags() & UI_SLOT_FOCUSED);
        }
    }
}

TEST_F(UISlotTest, FewerVisibleCellsHideTheRestAndDropTheirFocus)
{
    CUISlotGrid* grid = Add(new CUISlotGrid(), 0, 0, 10, 10);
    grid->Show();
    ASSERT_TRUE(grid->Create(10, 4, 0, 0));
    grid->SetFocusCell(7);
    // Cells 0 to 5 stay visible. The focused cell 7 is among those hidden, and the focus is
    // dropped to -1 instead of moving to a visible cell.
    grid->SetVisibleCount(6);
    EXPECT_EQ(grid->GetFocusedCell(), -1);
    EXPECT_FALSE(grid->GetCell(7)->GetSlotFlags() & UI_SLOT_FOCUSED);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(grid->GetCell(i)->IsVisible(), i < 6) << i;
    // Cells are laid out with the spacing before each column and row.
    EXPECT_FLOAT_EQ(grid->GetCell(5)->GetPosition().GetPixelX(), 1 * 2 + 16 * 1);
    EXPECT_FLOAT_EQ(grid->GetCell(5)->GetPosition().GetPixelY(), 1 * 2 + 16 * 1);
    // Valid indices end at 9, and a refused one is reported by the return value.
    EXPECT_FALSE(grid->SetFocusCell(10));
}

TEST_F(UISlotTest, AGridWithoutColumnsIsRefused)
{
    CUISlotGrid* grid = Add(new CUISlotGrid(), 0, 0, 10, 10);
    // A row count cannot be worked out from zero columns, so Create fails and leaves the grid
    // empty. The calls that follow check that such a grid still copes with a key, a draw and a
    // visible count of 0.
    EXPECT_FALSE(grid->Create(10, 0, 0, 0));
    EXPECT_EQ(grid->GetCount(), 0);
    EXPECT_EQ(grid->GetCell(0), nullptr);
    grid->SetVisibleCount(0);
    Key(grid, 40);
    grid->Draw();
    EXPECT_EQ(grid->GetFocusedCell(), -1);
}

TEST_F(UISlotTest, ThePagerShowsOnlyWhileTheItemsFillMoreThanOnePage)
{
    CUISlotPanel* panel = Add(new CUISlotPanel(), 0, 0, 10, 10);
    panel->Show();
    ASSERT_TRUE(panel->Create(3, 4, 3));
    EXPECT_EQ(panel->GetCell(11)->GetPopupKind(), 3);
    // A page holds 3 * 4 = 12 cells, so 25 items need three pages, the last with a single item.
    // Exactly 12 items fill one page and need no pager.
    panel->SetItemCount(25);
    EXPECT_EQ(panel->GetPageCount(), 3);
    EXPECT_TRUE(panel->GetUpperButton()->IsVisible());
    EXPECT_TRUE(panel->GetPageLabel()->IsVisible());
    panel->SetItemCount(12);
    EXPECT_EQ(panel->GetPageCount(), 1);
    EXPECT_FALSE(panel->GetUpperButton()->IsVisible());
    EXPECT_FALSE(panel->GetLowerButton()->IsVisible());
    EXPECT_FALSE(panel->Create(3, 4, 3));  // one grid only
}

TEST_F(UISlotTest, AClickedPanelCellIsSelectedAndTheOldOneReleased)
{
    CUISlotPanel* panel = Add(new CUISlotPanel(), 0, 0, 10, 10);
    panel->Show();
    ASSERT_TRUE(panel->Create(2, 2, 0));
    panel->SetNotifyCommand(1, 0x601);
    panel->SetNotifyCommand(3, 0x603);
    CUISlot* cell = panel->GetCell(2);
    cell->SetSelected(true);
    cell->FireNotify(UI_SLOT_NOTIFY_CLICK);  // as a click on the cell does
    EXPECT_EQ(panel->GetSelectedCell(), 2);
    EXPECT_EQ(listener->Count(0x601), 1);
    ASSERT_NE(listener->Last(0x603), nullptr);
    // Command 0x603 carries the cell selected before the click: -1 the first time, as there was
    // none, and 2 after the next click.
    EXPECT_EQ(listener->Last(0x603)->anParam[0], -1);
    // Cell 1 is notified without being marked selected first; what matters here is that the panel
    // takes the mark off cell 2.
    panel->GetCell(1)->FireNotify(UI_SLOT_NOTIFY_CLICK);
    EXPECT_EQ(panel->GetSelectedCell(), 1);
    EXPECT_FALSE(cell->GetSlotFlags() & UI_SLOT_SELECTED);
    EXPECT_EQ(listener->Last(0x603)->anParam[0], 2);
}

} // namespace

namespace {

TEST_F(UISlotTest, APagedListOfThirteenEntriesInFourColumnsEndsOnAPageFromEntryEight)
{
    CUISlotGrid* grid = Add(new CUISlotGrid(), 0, 0, 10, 10);
    ASSERT_TRUE(grid->Create(8, 4, 0, 0));
    std::vector<CUISlot*> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back(grid->GetCell(i));
    CUIPagedList* paged = Add(new CUIPagedList(), 0, 0, 10, 10);
    // The list makes no cells of its own: it pages its entries through the grid's eight, arranged
    // as two rows of four.
    paged->Configure(cells, 2, 4, true, nullptr);
    std::vector<int32_t> ids;
    for (int i = 0; i < 13; ++i)
        ids.push_back(500 + i);
    paged->SetEntries(13, ids.data(), -1, true);
    EXPECT_EQ(paged->GetRowsUsed(), 2);
    // Thirteen entries fill four rows, and with two rows on view the last page starts at row 2,
    // entry 2 * 4 = 8. Its five entries take one full row and one cell of the next.
    paged->ShowPage(false, 8, -1);
    EXPECT_EQ(paged->GetFirstIndex(), 8);
    EXPECT_EQ(paged->GetRowsUsed(), 2);
    EXPECT_EQ(paged->GetCellsOnLastRow(), 1);  // entries 8 to 12
    paged->Select(12, false);
    // Ids start at 500, so entry 12 has id 512; it is shown in the page's cell 12 - 8 = 4.
    EXPECT_EQ(paged->GetSelectedEntry(), 512);
    EXPECT_TRUE(paged->GetCellOfEntry(12)->GetSlotFlags() & UI_SLOT_SELECTED);
    // Kept on a refill that leaves the page where it is: limited to the last page's start.
    paged->SetEntries(13, ids.data(), -1, false);
    EXPECT_EQ(paged->GetFirstIndex(), 8);
    EXPECT_EQ(paged->GetSelectedIndex(), 12);
    std::vector<int32_t> tooMany(500, 1);
    // 500 entries are more than the list accepts. It ends up empty with nothing selected, and does
    // not keep the thirteen it had.
    paged->SetEntries(500, tooMany.data(), -1, true);
    EXPECT_EQ(paged->GetEntryCount(), 0);
    EXPECT_EQ(paged->GetSelectedEntry(), -1);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
