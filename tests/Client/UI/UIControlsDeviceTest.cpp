// Lists, slots, the combo box and edit boxes on a real window and device under Wine: a list
// with header, frames, separators, row labels and scroll bar, a slot grid with item icons, a
// slot panel with its pager, an open combo box, an edit box that takes text typed with the X
// test tool and copies and pastes through the system clipboard, and a number box out of range.
// The last frame is kept as a BMP beside the test program.
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Lists/UIListHeader.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UISlotPanel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UITextList.h"
#include "UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

class UIControlsDeviceTest : public UIDeviceTestBase {};

// An icon grid whose cells are the 50 x 50 item slots.
class CIconGrid : public CUISlotGrid {
public:
    CUISlot* CreateCell() override
    {
        auto* cell = new CUIIconSlot();
        if (!cell->Create()) {
            delete cell;
            return nullptr;
        }
        return cell;
    }
};

std::wstring ReadClipboard()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST_F(UIControlsDeviceTest, ListsSlotsComboAndEditBoxesAreDrawnAndTakeRealInput)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    auto* window = new CUIWindow(kTaskClassWindow, 0x40050);
    manager.AddChild(window);
    window->SetPosition(CUIPoint(10, 10));
    window->SetSize(CUIPoint(620, 460));
    window->SetOverlaySkin(g_UIImageTable.GetFrameSkin(119));

    // A list with header, background, separators, row labels and scroll bar.
    auto* list = new CUITextList();
    window->AddChild(list);
    ASSERT_TRUE(list->Create());
    list->SetPosition(CUIPoint(20, 40));
    list->SetSize(CUIPoint(180, 150));
    list->SetMargins(4, 4, 18, 4);
    list->SetControlStateBits(UI_LIST_BACKGROUND | UI_LIST_SEPARATORS, true);
    list->SetRowLabels(true);
    list->SetTextColumnX(24);
    for (int i = 0; i < 15; ++i)
        list->AddRow(i, (L"Entry " + std::to_wstring(i)).c_str());
    list->SetSelection(2, 0, false);
    CUIListHeader* header = list->GetHeader();
    ASSERT_NE(header, nullptr);
    header->SetPosition(CUIPoint(0, -20));
    header->SetSize(CUIPoint(180, 20));
    CUIListHeader::S_SKIN_SET set;
    set.normal = g_UIImageTable.GetFrameSkin(111);
    set.hover = g_UIImageTable.GetFrameSkin(112);
    header->SetSkinSets(set, set, set);
    header->SetColumn(0, L"Name", 0, 120, 6);
    header->SetColumn(1, L"No.", 120, 60, 126);
    header->Show();
    list->Show();

    // A slot grid of item slots with icons.
    auto* grid = new CIconGrid();
    window->AddChild(grid);
    grid->SetPosition(CUIPoint(230, 20));
    grid->SetCellSize(CUIPoint(50, 50));
    ASSERT_TRUE(grid->Create(6, 3, 5, 0));
    for (int i = 0; i < 6; ++i)
        static_cast<CUIIconButton*>(grid->GetCell(i)->GetButton())->SetItemIconEx(1 + i % 3, 0, 0, false);
    grid->Show();
    for (int i = 0; i < 6; ++i)
        grid->GetCell(i)->Show();

    // A slot panel of 2 x 3 cells holding 25 items: its pager shows.
    auto* slotPanel = new CUISlotPanel();
    window->AddChild(slotPanel);
    slotPanel->SetPosition(CUIPoint(230, 150));
    ASSERT_TRUE(slotPanel->Create(2, 3, 0));
    slotPanel->SetCellsBackground(g_UIImageTable.GetFrameSkin(80));
    slotPanel->SetItemCount(25);
    slotPanel->Show();

    // A combo box, opened.
    auto* combo = new CUIComboBox();
    window->AddChild(combo);
    ASSERT_TRUE(combo->Create());
    combo->SetPosition(CUIPoint(440, 40));
    combo->SetSize(CUIPoint(140, 24));
    for (const wchar_t* text : {L"Low", L"Standard", L"High", L"Highest"})
        combo->AddItem(text, -100);
    combo->Show();

    // An edit box and a number box out of its range.
    auto* edit = new CUIEditBox();
    window->AddChild(edit);
    ASSERT_TRUE(edit->Create(16));
    edit->SetPosition(CUIPoint(20, 260));
    edit->SetMode(UI_EDIT_PASTE);
    edit->Show();
    window->AddToTabOrder(edit);
    auto* number = new CUINumberEditBox();
    window->AddChild(number);
    ASSERT_TRUE(number->CreateNumber(3));
    number->SetPosition(CUIPoint(20, 320));
    number->SetRange(5, 999);
    number->Show();
    window->AddToTabOrder(number);

    window->Show();
    Frames(3);
    SetForegroundWindow(Window());

    // The number box loses its text to Delete: 0 lies below its minimum of 5.
    CUIElement::SetFocus(number, false);
    Xdo(L"key Delete");
    EXPECT_EQ(number->GetTextColour().ToArgb(), 0xFFFF0000u) << "the key did not reach the number box";

    // The combo box opens on a click on its button and closes on Escape.
    ClickAt(ScreenPoint(combo, 30, 12));
    EXPECT_TRUE(combo->IsOpen()) << "the click did not open the combo box";
    Xdo(L"key Escape");
    EXPECT_FALSE(combo->IsOpen()) << "Escape did not close the combo box";

    // Text typed into the focused edit box appears in it.
    ClickAt(ScreenPoint(edit, 20, 10));
    ASSERT_EQ(CUIElement::GetFocus(), edit) << "the click did not focus the edit box";
    Xdo(L"type --delay 60 abc");
    EXPECT_STREQ(edit->GetEditText(), L"abc") << "typed text did not reach the edit box";

    // Shift+Home selects it, Ctrl+C copies through the system clipboard, Ctrl+V pastes it back.
    Xdo(L"key shift+Home");
    EXPECT_TRUE(edit->GetBuffer().HasSelection());
    Xdo(L"key ctrl+c");
    EXPECT_EQ(ReadClipboard(), L"abc") << "Ctrl+C did not reach the clipboard";
    Xdo(L"key End");
    Xdo(L"key ctrl+v");
    EXPECT_STREQ(edit->GetEditText(), L"abcabc") << "Ctrl+V did not paste from the clipboard";
    Xdo(L"key shift+Left shift+Left");  // a selection to show
    EXPECT_TRUE(m_bQueueEmptyAfterEveryFrame);

    // For the picture, the combo list is shown open and the number box is left out of range
    // while the edit box keeps the focus.
    combo->GetList()->Show();
    S_UI_INPUT_EVENT del{};
    del.uKind = uiinput::KIND_KEY;
    del.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
    del.key.uKeyCode = 129;
    number->OnKeyInput(del);
    ASSERT_STREQ(number->GetEditText(), L"0");

    Frame();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
    const std::wstring path = SaveBmp(px, L"ui_controls_frame.bmp");
    std::printf("UI controls frame saved to %ls\n", path.c_str());

    auto Near = [](S_RGB c, S_RGB want, int tol) {
        return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol;
    };
    auto Sample = [&](const CUIElement* e, float dx, float dy) {
        const CUIPoint p = e->GetScreenPosition();
        return At(px, int(p.x + dx), int(p.y + dy));
    };
    // The list's background (dark) and its selection frame (blue) on row 2.
    const S_RGB background = Sample(list, 100, 140);
    EXPECT_LT(background.r + background.g + background.b, 3 * 80) << "no list background";
    const S_RGB selected = Sample(list, 100, 4 + 2 * 19 + 9);
    EXPECT_GT(selected.b, selected.r + 20) << "no selection frame on row 2";
    // An item icon's gem in the first slot (red) and the second (green).
    const S_RGB gem0 = Sample(grid->GetCell(0), 25, 25);
    EXPECT_TRUE(gem0.r > 150 && gem0.g < 120) << "no red gem in the first slot";
    const S_RGB gem1 = Sample(grid->GetCell(1), 25, 25);
    EXPECT_TRUE(gem1.g > 150 && gem1.r < 120) << "no green gem in the second slot";
    // The pager's upper button is shown and drawn.
    ASSERT_TRUE(slotPanel->GetUpperButton()->IsVisible());
    EXPECT_FALSE(Near(Sample(slotPanel->GetUpperButton(), 10, 10), Sample(window, 600, 440), 4)) << "no pager drawn";
    // The open combo list below the button, over the window.
    const S_RGB comboList = Sample(combo->GetList(), 60, 30);
    EXPECT_FALSE(Near(comboList, Sample(window, 600, 440), 4)) << "no open combo list drawn";
    // The edit box's selection (grey) over the last two characters.
    const float wAbc = g_UIFont.GetTextWidth(edit->GetTextSize(), L"abca", 0);
    const S_RGB selection = Sample(edit, edit->GetTextInset().GetPixelX() + wAbc + 3, edit->GetTextInset().GetPixelY() + 8);
    EXPECT_TRUE(std::abs(selection.r - selection.g) < 30 && selection.r > 60) << "no selection drawn";
    // The number box's "0" below its minimum is drawn red.
    bool bRedDigit = false;
    const CUIPoint np = number->GetScreenPosition();
    for (int y = int(np.y); y < int(np.y + number->GetSize().GetPixelY()); ++y)
        for (int x = int(np.x); x < int(np.x + number->GetSize().GetPixelX()); ++x) {
            const S_RGB c = At(px, x, y);
            bRedDigit = bRedDigit || (c.r > 180 && c.g < 70 && c.b < 70);
        }
    EXPECT_TRUE(bRedDigit) << "the number out of range is not drawn red";
}

}  // namespace CALYXO_TEST_FILE
