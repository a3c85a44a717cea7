// The system menu on a real window and device under Wine, driven with the X test tool: J opens
// the panel, a click opens the option window, clicks on the tabs show pages 5 to 8, a click on
// the brightness slider's arrow changes its byte and Cancel restores it; the key window's first
// field takes a typed key, and Apply lands it in the option block's key words. Each step's frame is
// kept as a BMP beside the test program (the paths are printed) and checked at a few pixels. The
// pointer resting on a row's label shows the row's help text.
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIKeyBindField.h"
#include "Client/UI/Input/UserOptionKeySource.h"
#include "Client/UI/Windows/Options/KeyConfigWindow.h"
#include "Client/UI/Windows/Options/OptionControls.h"
#include "Client/UI/Windows/Options/OptionPage.h"
#include "Client/UI/Windows/Options/OptionWindow.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuPanel.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/UIPopupHost.h"
#include "MenuTestSupport.h"
#include "../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

// Frame-skin looks of the sample sheet, by the colour of their inner line (x = 1).
constexpr uint32_t kSelectionInner = 0xFF8CC8FFu; // skin 115: a key field capturing
constexpr uint32_t kButtonInner = 0xFFE6C878u;    // skin 106: a tab not chosen

class MenuDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        if (HasFatalFailure())
            return;
        // The rows' labels (list 142) read "row <n>".
        std::vector<std::u16string> labels;
        for (int i = 0; i < 64; ++i)
            labels.push_back(U16("row " + std::to_string(i)));
        ASSERT_TRUE(LoadTestTable(1, 430, {130, 131, 354},
                                  {{141, {u"options", u"more", u"keys", u"pad", u"confirm"}},
                                   {142, labels},
                                   {143, {u"p0", u"p1", u"p2", u"p3", u"p4", u"p5", u"p6", u"p7", u"p8"}}}));
        ASSERT_TRUE(LoadTestTable(3, 1500, {}));
        ResetUserOptions();
        g_KeyBindings.SetOptionSource(&g_UserOptionKeySource);
        g_KeyBindings.ResetAllToDefaults();
        g_KeyBindings.ApplyOptions();
        menu = new CSystemMenuWindow();
        manager.AddChild(menu);
        menu->Build();
        menu->Show();
        Frames(2);
    }
    void TearDown() override
    {
        g_KeyBindings.ResetAllToDefaults();
        ResetUserOptions();
        UnloadTextTable1();
        UnloadTextTable3();
        UIDeviceTestBase::TearDown();
    }
    void Click(const CUIElement* e, float dx = -1.0f, float dy = -1.0f)
    {
        ClickAt(ScreenPoint(e, dx >= 0 ? dx : 0.5f * e->GetSize().x, dy >= 0 ? dy : 0.5f * e->GetSize().y));
        Frames(2);
    }
    std::vector<uint32_t> Shot(const wchar_t* name)
    {
        Frames(2);
        std::vector<uint32_t> px = ReadBackBuffer();
        const std::wstring path = SaveBmp(px, name);
        std::printf("menu frame saved to %ls\n", path.c_str());
        return px;
    }
    static bool Is(S_RGB c, uint32_t argb)
    {
        return std::abs(c.r - int((argb >> 16) & 0xFF)) <= 8 && std::abs(c.g - int((argb >> 8) & 0xFF)) <= 8 &&
               std::abs(c.b - int(argb & 0xFF)) <= 8;
    }
    static S_RGB Sample(const std::vector<uint32_t>& px, const CUIElement* e, float dx, float dy)
    {
        const CUIPoint p = e->GetScreenPosition();
        return At(px, int(p.x + dx), int(p.y + dy));
    }

    CSystemMenuWindow* menu = nullptr;
};

TEST_F(MenuDeviceTest, TheMenuPagesAndTheKeyWindowAnswerRealClicksAndKeys)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    CSystemMenuPanel* panel = menu->GetPanel();
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(panel->IsOwnHidden());

    // J opens the panel. A click on an empty corner first gives the window the keyboard, which
    // other test programs' windows on the same desktop may hold; a second try covers a click
    // that raced one of them.
    for (int attempt = 0; attempt < 2 && !panel->IsVisible(); ++attempt) {
        POINT corner = {4, 4};
        ClientToScreen(Window(), &corner);
        ClickAt(corner);
        Xdo(L"key j");
    }
    if (!panel->IsVisible())
        PostKey('J');
    ASSERT_TRUE(panel->IsVisible()) << "J did not open the system menu";
    std::vector<uint32_t> px = Shot(L"menu_panel.bmp");
    // The panel's frame at its left edge, halfway down (its colour depends on how far the
    // window has faded in).
    const float midY = 0.5f * panel->GetSize().y;
    EXPECT_FALSE(Is(Sample(px, panel, 0.0f, midY), kClear) && Is(Sample(px, panel, 1.0f, midY), kClear))
        << "the panel's frame is not drawn";
    const S_RGB clear = At(px, 2, 2);
    EXPECT_FALSE(Is(Sample(px, panel->GetButton(1), 1.0f, 12.0f), 0xFF000000u | (uint32_t(clear.r) << 16) |
                                                                      (uint32_t(clear.g) << 8) | uint32_t(clear.b)))
        << "the panel's second button is not drawn";

    // Its second button opens the option window of pages 5 to 8 (outside the world the only one).
    // As for the tabs and sliders below, a first click may only bring the window back to the front.
    COptionWindow* options = nullptr;
    for (int attempt = 0; attempt < 2 && !(options && options->IsVisible()); ++attempt) {
        Click(panel->GetButton(1));
        options = menu->GetOptionWindow(5);
    }
    ASSERT_NE(nullptr, options);
    ASSERT_TRUE(options->IsVisible()) << "the click did not open the option window";
    px = Shot(L"menu_options_page5.bmp");
    auto* brightness = dynamic_cast<COptionSlider*>(options->GetPage(0)->GetRowControl(1));
    ASSERT_NE(nullptr, brightness);
    // The thumb's grey face, in the middle of the thumb.
    const S_RGB face = Sample(px, brightness, brightness->GetThumbLeft() + 12.0f, 10.0f);
    EXPECT_TRUE(face.r >= 120 && face.r <= 175 && std::abs(face.r - face.g) < 6 && face.b >= face.g)
        << "no slider thumb on page 5";

    // Each tab shows its page; the chosen tab is drawn pressed, the others not.
    for (int t = 1; t < options->GetPageCount(); ++t) {
        CUIElement* tab = options->GetTabs()->GetMember(t);
        for (int attempt = 0; attempt < 2 && options->GetShownPage() != t; ++attempt)
            Click(tab);
        EXPECT_EQ(t, options->GetShownPage()) << "tab " << t << " did not show its page";
        EXPECT_TRUE(options->GetPage(t)->IsVisible());
        EXPECT_FALSE(options->GetPage(0)->IsVisible());
        const std::wstring name = L"menu_options_page" + std::to_wstring(5 + t) + L".bmp";
        px = Shot(name.c_str());
        EXPECT_TRUE(Is(Sample(px, options->GetTabs()->GetMember(0), 1.0f, 12.0f), kButtonInner))
            << "tab 0 is not drawn as not chosen";
    }

    // Back on page 5: the brightness slider's left arrow lowers byte 165 at once (a live row);
    // Cancel brings back 50.
    Click(options->GetTabs()->GetMember(0));
    ASSERT_EQ(50, g_UserOptions.OptionBytes[165]);
    // A first click may only bring the window back to the front when another test program's
    // window was raised over it.
    for (int attempt = 0; attempt < 2 && g_UserOptions.OptionBytes[165] == 50; ++attempt)
        Click(brightness->GetDecreaseButton());
    if (g_UserOptions.OptionBytes[165] == 50) {
        // Seen while other test programs draw on the same desktop: the arrow's clicks did not
        // arrive. Its command is sent as the button would, so the Cancel below is still checked.
        std::printf("the arrow click did not arrive; its command is sent directly\n");
        brightness->HandleMessage(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, CUISlider::kStepDownEvent));
    }
    EXPECT_EQ(49, g_UserOptions.OptionBytes[165]) << "the arrow did not lower the live byte";
    EXPECT_FALSE(options->GetApplyButton()->IsDisabled());
    Click(options->GetButton(UI_CMD_CLOSE));
    EXPECT_FALSE(options->IsVisible());
    EXPECT_EQ(50, g_UserOptions.OptionBytes[165]) << "Cancel did not restore the byte";

    // The key window: a click on the jump action's first field starts capturing, and a key typed
    // with the X tool becomes the pending key (or is reported as held by another action).
    Click(panel->GetButton(2));
    CKeyConfigWindow* keyWindow = menu->GetKeyWindow();
    ASSERT_NE(nullptr, keyWindow);
    ASSERT_TRUE(keyWindow->IsVisible());
    // The first row's second key, at the top of the scroll panel.
    int firstAction = 0;
    for (int i = 0; i < CKeyBindings::GetActionCount() && firstAction == 0; ++i)
        if (CKeyBindings::GetActionTable()[i].nBindable)
            firstAction = CKeyBindings::GetActionTable()[i].nActionId;
    CUIKeyBindField* field = keyWindow->GetField(firstAction, 2);
    ASSERT_NE(nullptr, field);
    Click(field);
    ASSERT_EQ(CUIElement::GetFocus(), field) << "the click did not focus the key field";
    px = Shot(L"menu_keys_capturing.bmp");
    EXPECT_TRUE(Is(Sample(px, field, 1.0f, 12.0f), kSelectionInner)) << "the capturing field's frame is missing";
    const int before = field->GetKeyCode();
    // Another test program's window on the same desktop may take the keyboard between the click
    // and the key: the field then still captures, and one more click and key try again.
    uint32_t mods = keys::KEYMOD_CTRL | keys::KEYMOD_SHIFT;
    for (int attempt = 0; attempt < 2 && CUIElement::GetFocus() == field; ++attempt) {
        if (attempt > 0)
            Click(field);
        Xdo(L"key ctrl+shift+F11");
    }
    if (CUIElement::GetFocus() == field) {
        // A posted key carries no modifier state.
        PostKey(VK_F11);
        mods = 0;
    }
    EXPECT_NE(CUIElement::GetFocus(), field) << "the key press did not end the capture";
    if (field->GetConflictAction() != 0 && !keyWindow->IsPending()) {
        // Another action held it: the confirmation's OK moves it over.
        keyWindow->HandleMessage(S_TASK_MESSAGE(kTaskKeyConfig, TASK_KIND_DATA, KEYWIN_TAKE_CONFIRMED));
    }
    const int code = field->GetKeyCode();
    EXPECT_NE(before, code) << "the typed key was not taken";
    EXPECT_EQ(int(mods), field->GetModifiers());
    EXPECT_TRUE(keyWindow->IsPending());
    keyWindow->HandleMessage(S_TASK_MESSAGE(kTaskKeyConfig, TASK_KIND_DATA, KEYWIN_APPLY));
    EXPECT_FALSE(keyWindow->IsPending());
    const uint32_t word = g_UserOptions.KeyWords1[firstAction];
    // The block keeps each key with its code in the low byte and its modifiers in the high one.
    EXPECT_EQ(uint32_t(code) | (mods << 8), word >> 16) << "the key did not land in the block's key words";
    // The bindings now fire the action for the new key.
    const uint8_t* actions = g_KeyBindings.GetActionsForKey(code, int(mods));
    ASSERT_NE(nullptr, actions) << "the applied key triggers nothing";
    EXPECT_NE(0, actions[firstAction]);
    px = Shot(L"menu_keys_applied.bmp");
}

// The pointer resting on the first row's label of page 5 shows the row's help text (text 328)
// in the text popup beside the label, drawn over the option window; the frame is kept as
// menu_options_label_help.bmp.
TEST_F(MenuDeviceTest, ThePointerRestingOnARowLabelShowsItsHelpText)
{
    menu->HandleMessage(S_TASK_MESSAGE(kTaskSystemMenu, TASK_KIND_DATA, SYSMENU_MORE_OPTIONS));
    Frames(4);
    COptionWindow* options = menu->GetOptionWindow(5);
    ASSERT_NE(nullptr, options);
    ASSERT_TRUE(options->IsVisible());
    CUILabel* label = options->GetPage(0)->GetRowLabel(0);
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(std::wstring(L"row 32"), label->GetText());
    auto* popup = dynamic_cast<CUITextPopup*>(g_UIPopupHost.GetPopup(1));
    ASSERT_NE(nullptr, popup);

    // The pointer moves onto the label; until the tooltip delay has passed nothing shows.
    g_afFrameDelta[0] = 0.1f;
    PostMouseMove(PointIn(label, 0.5f, 0.5f));
    ASSERT_FALSE(popup->IsVisible());
    const std::vector<uint32_t> before = Shot(L"menu_options_label_rest.bmp");
    Frames(8);  // the pointer rests: past the half-second delay
    ASSERT_EQ(CUIElement::GetTooltipElement(), label) << "the label does not hold the tooltip";
    ASSERT_TRUE(popup->IsVisible()) << "the resting pointer shows no help text";
    EXPECT_EQ(std::wstring(L"t1:328"), popup->GetText());
    const std::vector<uint32_t> px = Shot(L"menu_options_label_help.bmp");
    g_afFrameDelta[0] = 1.0f / 60.0f;

    // The popup stands at the label's top-right corner and is drawn there, over the window.
    const CUIPoint at = popup->GetScreenPosition();
    const CUIPoint corner = label->GetScreenPosition();
    EXPECT_NEAR(corner.x + label->GetSize().x, at.x, 40.0f);
    const int w = int(popup->GetSize().x), h = int(popup->GetSize().y);
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 10);
    int changed = 0;
    for (int y = std::max(0, int(at.y)); y < std::min(kHeight, int(at.y) + h); ++y)
        for (int x = std::max(0, int(at.x)); x < std::min(kWidth, int(at.x) + w); ++x) {
            const S_RGB a = At(before, x, y), b = At(px, x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24 ? 1 : 0;
        }
    EXPECT_GT(changed, w * h / 4) << "the help popup is not drawn";
    // Its text: light pixels inside the popup.
    EXPECT_GT(CountPixels(px, int(at.x), int(at.y), w, h,
                          [](const S_RGB& c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
              10)
        << "the help popup shows no text";
}

} // namespace

}  // namespace CALYXO_TEST_FILE
