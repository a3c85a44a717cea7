// The UI manager on a real window and device under Wine: a test window with a check box, a radio
// group, a scroll panel, a help button and an element with a tooltip. Clicks, keys and the wheel
// come from the X test tool, go through the window's message handling into the input queue and
// are routed by the manager; every frame is drawn through the device and the last one is kept as
// a BMP beside the test program. A system message leaves the frame as it was.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/Base/GameClock.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIColorBox.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Dialogs/UIHelpBalloon.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Controls/UIScrollPanel.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "PopupTextsSupport.h"
#include "Support/TestWindow.h"
#include "UIDeviceTestSupport.h"
#include "UIDrawTestSupport.h"
#include "UIManagerTestSupport.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace uitest;

namespace {

using namespace uidevice;

class UIManagerDeviceTest : public UIDeviceTestBase {};

CUIRadioButton* StyledRadio(CUIRadioGroup* group, const wchar_t* caption, float y)
{
    CUIRadioButton* b = group->CreateButton(caption);
    b->SetPosition(CUIPoint(0, y));
    b->SetSize(CUIPoint(14, 14));
    const S_UI_FRAME_SKIN& empty = g_UIImageTable.GetFrameSkin(69);
    const S_UI_FRAME_SKIN& marked = g_UIImageTable.GetFrameSkin(71);
    b->SetStateSkins(empty, empty, marked, empty);
    b->Show();
    return b;
}

} // namespace

TEST_F(UIManagerDeviceTest, InputFromTheDisplayReachesTheControlsAndTheFrameShowsThem)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    const S_UI_FRAME_SKIN& empty = g_UIImageTable.GetFrameSkin(69);
    const S_UI_FRAME_SKIN& marked = g_UIImageTable.GetFrameSkin(71);
    ASSERT_TRUE(empty.IsValid());
    ASSERT_TRUE(marked.IsValid());

    // The test window and its controls.
    auto* window = new CUIWindow(kTaskClassWindow, 0x40040);
    manager.AddChild(window);
    window->SetPosition(CUIPoint(20, 20));
    // Narrow, so that the balloon opening below its help button leaves the controls uncovered.
    window->SetSize(CUIPoint(220, 440));
    window->SetOverlaySkin(g_UIImageTable.GetFrameSkin(119));
    window->SetWindowOptions(UI_WINDOW_HELP_BUTTON);
    window->SetHelpText(L"Each control of this window answers the mouse or the keys.");

    auto* check = new CUICheckBox();
    window->AddChild(check);
    check->SetPosition(CUIPoint(20, 40));
    check->SetSize(CUIPoint(14, 14));
    check->SetCaption(L"Check");
    check->SetStateSkins(empty, empty, marked, empty);
    window->AddToTabOrder(check);

    auto* group = new CUIRadioGroup();
    window->AddChild(group);
    group->SetPosition(CUIPoint(20, 80));
    group->SetSize(CUIPoint(120, 70));
    CUIRadioButton* radios[3] = {StyledRadio(group, L"One", 0), StyledRadio(group, L"Two", 24),
                                 StyledRadio(group, L"Three", 48)};
    window->AddToTabOrder(group);

    auto* panel = new CUIScrollPanel(kTaskClassWindow, 0x40041);
    window->AddChild(panel);
    panel->SetPosition(CUIPoint(20, 170));
    panel->SetSize(CUIPoint(150, 120));
    panel->Create();
    ASSERT_NE(panel->GetScrollBar(), nullptr);
    panel->SetScrollStep(14.0f);
    panel->SetInset(CUIPoint(0, 10));
    panel->SetScrollBarOffset(CUIPoint(2, 0));
    std::vector<CUIColorBox*> rows;
    for (int i = 0; i < 10; ++i) {
        auto* row = new CUIColorBox();
        row->SetPosition(CUIPoint(4, 10.0f + 22.0f * i));
        row->SetSize(CUIPoint(120, 20));
        row->SetColour(CColor32(230, 40, 40, 255));
        row->Show();
        panel->AddContent(row);
        rows.push_back(row);
    }
    panel->SetContentHeight(240.0f);

    auto* tip = new CUIControl();
    window->AddChild(tip);
    tip->AddStyle(UI_STYLE_MOUSE_TARGET);
    tip->SetPosition(CUIPoint(20, 320));
    tip->SetSize(CUIPoint(80, 24));
    tip->SetTooltipText(L"A tooltip");

    for (CUIElement* e : std::initializer_list<CUIElement*>{check, group, panel, tip})
        e->Show();
    window->Show();
    Frames(3);
    SetForegroundWindow(Window());

    // The check box toggles on a click.
    ClickAt(ScreenPoint(check, 7, 7));
    EXPECT_TRUE(check->IsChecked()) << "the click did not reach the check box";

    // A click on the first radio button selects it and gives the group the focus; Down moves on.
    ClickAt(ScreenPoint(radios[0], 7, 7));
    EXPECT_EQ(group->GetSelectedIndex(), 0);
    EXPECT_EQ(CUIElement::GetFocus(), group);
    Xdo(L"key Down");
    EXPECT_EQ(group->GetSelectedIndex(), 1) << "the arrow key did not reach the group";

    // The wheel over the scroll panel scrolls it one step.
    const POINT overPanel = ScreenPoint(panel, 60, 60);
    Xdo(L"mousemove " + std::to_wstring(overPanel.x) + L" " + std::to_wstring(overPanel.y));
    Xdo(L"click 5");
    EXPECT_EQ(panel->GetScrollPosition(), 14.0f) << "the wheel did not scroll the panel";

    // The help button shows the balloon.
    CUITextButton* help = window->GetTitleButton(CUIWindow::TITLE_HELP);
    ASSERT_NE(help, nullptr);
    ClickAt(ScreenPoint(help, 10, 10));
    ASSERT_NE(manager.GetHelpBalloon(), nullptr);
    EXPECT_TRUE(manager.GetHelpBalloon()->IsVisible()) << "the help button did not show the balloon";

    // Resting on the tooltip element for more than half a second shows the text popup.
    const POINT overTip = ScreenPoint(tip, 30, 12);
    Xdo(L"mousemove " + std::to_wstring(overTip.x) + L" " + std::to_wstring(overTip.y));
    Frames(40);
    CUIElement* popup = g_UIPopupHost.GetPopup(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsVisible()) << "no tooltip after 0.5 s";
    EXPECT_TRUE(m_bQueueEmptyAfterEveryFrame);

    // The last frame, kept for a look, and what it must show.
    Frame();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
    const std::wstring path = SaveBmp(px, L"ui_manager_frame.bmp");
    std::printf("UI manager frame saved to %ls\n", path.c_str());
    auto IsClear = [](S_RGB c) { return std::abs(c.r - 0x30) < 6 && std::abs(c.g - 0x30) < 6 && std::abs(c.b - 0x30) < 6; };
    auto IsRed = [](S_RGB c) { return c.r > 180 && c.g < 90 && c.b < 90; };
    // The balloon and the popup are drawn where they stand.
    if (popup->IsVisible()) {
        const CUIPoint p = popup->GetScreenPosition();
        EXPECT_FALSE(IsClear(At(px, int(p.x) + 3, int(p.y) + 3))) << "no popup drawn";
    }
    CUIHelpBalloon* balloon = manager.GetHelpBalloon();
    if (balloon->IsVisible()) {
        const CUIPoint b = balloon->GetScreenPosition();
        const int bx = std::min(kWidth - 1, std::max(0, int(b.x) + 4));
        const int by = std::min(kHeight - 1, std::max(0, int(b.y) + 4));
        EXPECT_FALSE(IsClear(At(px, bx, by))) << "no balloon drawn";
    }
    // The panel's rows are red inside the band and clipped away outside it: the band runs from
    // 10 to 110 in the panel; the first row (scrolled up by 14) straddles its top edge.
    const CUIPoint pp = panel->GetScreenPosition();
    const int px0 = int(pp.x) + 40;
    EXPECT_TRUE(IsRed(At(px, px0, int(pp.y) + 40)));
    EXPECT_FALSE(IsRed(At(px, px0, int(pp.y) + 5))) << "content drawn above the band";
    EXPECT_FALSE(IsRed(At(px, px0, int(pp.y) + 115))) << "content drawn below the band";
}

// No message window is attached, so a system message is not displayed: not even one of the
// second kind, with the option that would log those set, changes a pixel of the frame.
TEST_F(UIManagerDeviceTest, ASystemMessageOfTheSecondKindChangesNothingOnScreen)
{
    ResetUserOptions();
    ASSERT_EQ(1, g_UserOptions.OptionBytes[49]);
    ASSERT_TRUE(popuptest::LoadPopupTexts({{535, u"%s"}}));
    const std::vector<uint32_t> before = Draw();
    EXPECT_EQ(0, manager.ShowSystemMessage(L"The second kind of notice", 2));
    const std::vector<uint32_t> after = Draw();
    popuptest::UnloadPopupTexts();
    ASSERT_EQ(before.size(), after.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    EXPECT_EQ(0u, changed);
}

}  // namespace CALYXO_TEST_FILE
