// Lists: offset limits and snapping, keyboard wrap on a first press only, disabled rows,
// re-selecting the selected row, the row drag threshold, the text colours of style words, and
// the row tooltip between the keyboard and a resting pointer.
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Lists/UITableDataSource.h"
#include "Client/UI/Lists/UITextList.h"
#include "UIControlTestSupport.h"
#include "UIDrawTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class CDraggableSource : public CUITextListSource {
public:
    int32_t GetDragData(int32_t) override { return 7; }
};

class UIListViewTest : public UIControlTestBase {
protected:
    CUITextList* MakeList(int rows, float height = 100.0f)
    {
        CUITextList* list = Add(new CUITextList(), 10, 10, 200, height);
        EXPECT_TRUE(list->Create());
        list->SetMargins(1, 0, 1, 0);
        list->SetSize(CUIPoint(200, height));
        for (int i = 0; i < rows; ++i)
            list->AddRow(100 + i, L"row");
        list->Show();
        return list;
    }
    static void Key(CUIElement* target, int action, bool bFirstPress)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | (bFirstPress ? uiinput::FLAG_FIRST_PRESS : 0);
        ev.key.abActions[action] = 1;
        target->OnKeyInput(ev);
    }
};

TEST_F(UIListViewTest, OffsetsAreLimitedToTheContentAndSnappedAfterwards)
{
    CUITextList* list = MakeList(10);
    ASSERT_FLOAT_EQ(list->GetPitch(), 19.0f);
    struct S_CASE {
        bool snap;
        float asked;
        float result;
    };
    const S_CASE cases[] = {
        {false, 100, 90}, {false, -5, 0}, {true, 30, 38}, {true, 28, 19}, {true, 100, 95},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.asked);
        list->SetControlStateBits(UI_LIST_SNAP, c.snap);
        EXPECT_FLOAT_EQ(list->SetScrollOffset(c.asked), c.result);
        EXPECT_FLOAT_EQ(list->GetScrollOffset(), c.result);
    }
}

TEST_F(UIListViewTest, DownOnTheLastRowWrapsOnAFirstPressButNotOnARepeat)
{
    CUITextList* list = MakeList(5);
    list->SetSelection(4, 0, false);
    Key(list, 40, false);
    EXPECT_EQ(list->GetSelectedRow(), 4);
    Key(list, 40, true);
    EXPECT_EQ(list->GetSelectedRow(), 0);
    Key(list, 39, false);
    EXPECT_EQ(list->GetSelectedRow(), 0);
    Key(list, 39, true);
    EXPECT_EQ(list->GetSelectedRow(), 4);
}

TEST_F(UIListViewTest, DisabledRowsAreSkippedAndCannotBeClicked)
{
    CUITextList* list = MakeList(5);
    list->GetTextSource()->SetRowEnabled(1, false);
    list->SetSelection(0, 0, false);
    Key(list, 40, true);
    EXPECT_EQ(list->GetSelectedRow(), 2);
    Mouse(list, uiinput::KIND_LEFT_DOWN, 20, 1 * 19 + 5);  // row 1
    EXPECT_EQ(list->GetSelectedRow(), 2);
    Mouse(list, uiinput::KIND_LEFT_UP, 20, 1 * 19 + 5);
    Mouse(list, uiinput::KIND_LEFT_DOWN, 20, 3 * 19 + 5);  // row 3
    EXPECT_EQ(list->GetSelectedRow(), 3);
}

TEST_F(UIListViewTest, SelectingTheSelectedRowAgainFiresSixteenThenTheSelectionEvent)
{
    CUITextList* list = MakeList(5);
    list->SetControlStateBits(UI_LIST_NOTIFY_SELECTION, true);
    list->SetNotifyCommand(16, 0x616);
    list->SetSelection(2, 0, false);
    listener->events.clear();
    EXPECT_FALSE(list->SetSelection(2, 5, true));
    ASSERT_EQ(listener->events.size(), 2u);
    EXPECT_EQ(listener->events[0].nSubId, 0x616);
    EXPECT_EQ(listener->events[0].anParam[0], 2);
    EXPECT_EQ(listener->events[1].nSubId, UI_LIST_EVENT_SELECTION);
    EXPECT_EQ(listener->events[1].anParam[0], 2);
    EXPECT_EQ(listener->events[1].anParam[1], 2);
    EXPECT_EQ(listener->events[1].anParam[2], 5);
    EXPECT_FALSE(list->SetSelection(7, 0, true));  // outside the rows
    EXPECT_EQ(list->GetSelectedRow(), 2);
}

TEST_F(UIListViewTest, ARowDragStartsOnlyBeyondFivePixels)
{
    for (float move : {5.0f, 6.0f}) {
        SCOPED_TRACE(move);
        CUITextList* list = MakeList(0);
        CDraggableSource source;
        source.AddRow(1, L"a");
        source.AddRow(2, L"b");
        list->SetDataSource(&source);
        list->SetControlStateBits(UI_LIST_DRAG_DROP, true);
        list->AddStyle(UI_STYLE_MOUSE_TARGET);  // as the owning window makes its lists
        list->SetNotifyCommand(11, 0x611);
        listener->events.clear();
        Mouse(list, uiinput::KIND_LEFT_DOWN, 20, 19 + 5);
        Mouse(list, uiinput::KIND_MOVE, 20, 19 + 5 + move);
        EXPECT_EQ(listener->Count(0x611), move > 5.0f ? 1 : 0);
        EXPECT_EQ(list->GetDraggedRow(), move > 5.0f ? 1 : -1);
        Mouse(list, uiinput::KIND_LEFT_UP, 20, 19 + 5 + move);
        CUIElement::ReleaseMouse();
        list->SetDataSource(nullptr);
        root->RemoveChild(list);
        list->Destroy();
    }
}

TEST(UIListViewColourTest, StyleWordsPickTheirColourAndDisabledRowsHalveTheAlpha)
{
    const CColor32 renderer = CColor32::FromArgb(0xFF123456u);
    EXPECT_EQ(CUIListView::StyleColour(3, renderer, false).ToArgb(), 0xFFFF6C6Cu);
    EXPECT_EQ(CUIListView::StyleColour(3, renderer, true).ToArgb(), 0x80FF6C6Cu);
    EXPECT_EQ(CUIListView::StyleColour(0, renderer, false).ToArgb(), 0xFF123456u);
    EXPECT_EQ(CUIListView::StyleColour(7, renderer, true).ToArgb(), 0x80123456u);
}

TEST_F(UIListViewTest, EntryIdsOfMissingRowsAreTheNoEntryValue)
{
    CUITextList* list = MakeList(2);
    EXPECT_EQ(list->GetEntryId(1), 101);
    EXPECT_EQ(list->GetEntryId(2), UI_LIST_NO_ENTRY);
    EXPECT_EQ(list->GetEntryId(-1), UI_LIST_NO_ENTRY);
    list->Clear();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectedEntryId(), UI_LIST_NO_ENTRY);
}

// One row whose only column shows a text and an image: the cell points to both.
class CTextImageSource : public IUIDataSource {
public:
    int32_t GetCount() override { return 1; }
    int32_t GetColumnCount() override { return 1; }
    int32_t GetColumnKind(int32_t) override { return 2; }
    intptr_t GetCell(int32_t, int32_t, int32_t* pStyle) override
    {
        *pStyle = 0;
        return reinterpret_cast<intptr_t>(&cell);
    }
    S_UI_TEXT_IMAGE_CELL cell{L"Sword", 61};
};

// A text-and-image cell draws its text and then its image, at the image's own size, 10 pixels
// right of the cell's x and 2 pixels above the row's top.
TEST_F(UIListViewTest, TheRowTooltipStandsBesideItsRowAndFollowsItWhenTheListScrolls)
{
    uitest::CRecordingScope scope;
    CUITextList* list = MakeList(10);
    list->SetPopupKind(3);
    g_afFrameDelta[0] = 1.0f;  // the pointer has rested long enough for the tooltip
    Mouse(list, uiinput::KIND_POSITION, 20, 2 * 19 + 5);
    ASSERT_EQ(CUIElement::GetTooltipElement(), list);
    // The list stands at (10, 10), 200 wide, without a top margin: row 2 starts 38 below its top.
    EXPECT_FLOAT_EQ(services.lastX, 210.0f);
    EXPECT_FLOAT_EQ(services.lastY, 48.0f);
    list->SetScrollOffset(19.0f);
    list->Draw();
    EXPECT_FLOAT_EQ(services.lastX, 210.0f);
    EXPECT_FLOAT_EQ(services.lastY, 29.0f);
}

// Once the keyboard has moved the row tooltip, the pointer resting over another row (a position
// refresh every frame) leaves the chosen row's tooltip where it is; a move of the pointer hands
// the tooltip back to the mouse.
TEST_F(UIListViewTest, ARestingPointerLeavesTheRowTooltipTheKeyboardChose)
{
    constexpr int32_t kRowEvent = 0x10777;
    CUITextList* list = MakeList(10);
    list->SetPopupKind(3);
    list->SetNotifyCommand(0, kRowEvent);
    auto tooltipRow = [&] {
        const S_TASK_MESSAGE* m = listener->Last(kRowEvent);
        return m != nullptr ? int(m->anParam[0]) : -1;
    };
    g_afFrameDelta[0] = 1.0f;  // the pointer has rested long enough for the tooltip
    const float restY = 2 * 19 + 5;  // on row 2
    Mouse(list, uiinput::KIND_MOVE, 20, restY);
    Mouse(list, uiinput::KIND_POSITION, 20, restY);
    ASSERT_EQ(CUIElement::GetTooltipElement(), list);
    ASSERT_EQ(2, tooltipRow());

    CUIElement::SetFocus(list, false);
    Key(list, 40, true);
    ASSERT_EQ(1, list->GetSelectedRow());
    ASSERT_EQ(1, tooltipRow());
    EXPECT_FLOAT_EQ(services.lastY, 10.0f + 19.0f);
    for (int frame = 0; frame < 3; ++frame)
        Mouse(list, uiinput::KIND_POSITION, 20, restY);
    EXPECT_EQ(1, tooltipRow()) << "the resting pointer pulled the tooltip back to its row";
    EXPECT_FLOAT_EQ(services.lastY, 10.0f + 19.0f);
    EXPECT_EQ(1, list->GetSelectedRow());

    Mouse(list, uiinput::KIND_MOVE, 20, 4 * 19 + 5);
    EXPECT_EQ(4, tooltipRow());
    EXPECT_FLOAT_EQ(services.lastY, 10.0f + 4 * 19.0f);
}

// Gaining the focus shows the selected row's tooltip beside that row when the row is in view,
// and nothing when it is scrolled away (rows 0 to 5 of the 100-pixel list are in view).
TEST_F(UIListViewTest, GainingTheFocusShowsTheSelectedRowsTooltipWhenTheRowIsInView)
{
    constexpr int32_t kRowEvent = 0x10777;
    constexpr int32_t kFocusEvent = 0x10778;
    struct S_CASE {
        int32_t selected;
        bool shown;
    } cases[] = {{3, true}, {0, true}, {5, true}, {8, false}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.selected);
        CUITextList* list = MakeList(10);
        list->SetPopupKind(3);
        list->SetNotifyCommand(0, kRowEvent);
        list->SetNotifyCommand(4, kFocusEvent);
        list->SetSelection(c.selected, 0, false);
        listener->events.clear();
        CUIElement::SetFocus(list, false);
        ASSERT_EQ(1, listener->Count(kFocusEvent));
        EXPECT_EQ(c.shown, services.IsPopupShown(3));
        EXPECT_EQ(c.shown, CUIElement::GetTooltipElement() == list);
        if (c.shown) {
            const S_TASK_MESSAGE* row = listener->Last(kRowEvent);
            ASSERT_NE(nullptr, row);
            EXPECT_EQ(c.selected, int(row->anParam[0]));
            EXPECT_FLOAT_EQ(services.lastY, 10.0f + 19.0f * float(c.selected));
            // Notification 4 comes first.
            EXPECT_EQ(kFocusEvent, listener->events.front().nSubId);
        }
        CUIElement::KillFocus();
        services.HidePopup(3);
        list->Destroy();
        Frame();
    }
}

TEST_F(UIListViewTest, ATextAndImageCellDrawsItsImageBesideTheText)
{
    uitest::CRecordingScope scope;
    g_UIImageTable.SetImage(61, uitest::MakeImage(0, 0, 12, 9));
    CTextImageSource source;
    auto* list = Add(new CUIListView(), 10, 10, 200, 100);
    ASSERT_TRUE(list->Create());
    list->SetMargins(1, 4, 1, 0);
    list->SetDataSource(&source);
    const float xs[1] = {0.0f};
    const float widths[1] = {150.0f};
    list->SetColumns(1, xs, widths, 4.0f);
    list->Show();
    list->Draw();
    std::vector<uitest::S_RECORDED_RECT> images;
    for (const uitest::S_RECORDED_RECT& r : scope.recorder.Rects())
        if (r.r - r.l == 12 && r.b - r.t == 9)
            images.push_back(r);
    // x = list 10 + margin 1 + padding 4, plus 10; y = list 10 + top margin 4, less 2.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0], (uitest::S_RECORDED_RECT{25, 12, 37, 21}));
    list->SetDataSource(nullptr);
}

} // namespace

namespace {

TEST(UITableDataSourceTest, RowsAreAppendedOneAtATimeAndTextsCutAtTheirCapacity)
{
    CUITableDataSource source;
    const int32_t kinds[4] = {0, 1, 3, 9};
    const int32_t capacities[4] = {4, 1, 600, 1};
    source.SetColumns(4, kinds, capacities);
    EXPECT_EQ(source.GetColumnCount(), 2);  // the 1200-byte text column stops the table
    EXPECT_EQ(source.GetCellPointer(1, 0), nullptr);  // two past the end
    source.SetCellText(0, 0, L"abcdef");
    EXPECT_EQ(source.GetCount(), 1);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(source.GetCell(0, 0, nullptr)), L"abc");
    EXPECT_EQ(source.GetCell(0, 1, nullptr), 0);  // value kinds are the owner's to answer
    EXPECT_EQ(source.GetCellPointer(0, 2), nullptr);
    EXPECT_EQ(source.GetColumnKind(7), 0);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
