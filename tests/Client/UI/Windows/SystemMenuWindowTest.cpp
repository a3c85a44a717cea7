// The system menu outside the world: only option window (8, 5), of the graphics kind; the panel
// opens on 0x60005 while hidden and the close button's command hides it again; the menu key on
// the open panel closes the whole menu with the closing sound; the gamepad tool that cannot start
// says so; the menu's windows show their help texts.
#include "Client/Base/RootTask.h"
#include "Client/UI/Input/UIInputEvent.h"
#include "Client/UI/Windows/Options/KeyConfigWindow.h"
#include "Client/UI/Windows/Options/OptionListWindow.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/Options/OptionWindow.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuPanel.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"
#include "MenuTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class CNoPadTool : public IMainMenuServices {
public:
    bool StartPadTool() override
    {
        ++starts;
        return false;
    }
    int starts = 0;
};

// Services that keep the texts the help balloon was asked to show.
class CHelpServices : public CTestServices {
public:
    void ShowHelpBalloon(const wchar_t* text, float, float, float, float) override
    {
        // A null text is kept as an empty string, because a std::wstring must not be built from a
        // null pointer; the call still counts as one balloon.
        balloons.push_back(text != nullptr ? text : L"");
    }
    std::vector<std::wstring> balloons;
};

class SystemMenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel makes one button per string of list 141.
        ASSERT_TRUE(LoadTestTable(1, 300, {}, {{141, {u"options", u"more", u"keys", u"pad", u"confirm"}}}));
        // No strings are given for table 3, yet the tests expect texts of the form t3:1463, so a
        // text can be checked by its number alone.
        ASSERT_TRUE(LoadTestTable(3, 1500, {}, {}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        // The earlier services are kept so that TearDown can put them back; the fake dies with the
        // fixture and must not stay installed.
        previous = SetMainMenuServices(&fake);
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        menu = new CSystemMenuWindow();
        root->AddChild(menu);
        menu->Build();
        menu->Show();
    }
    void TearDown() override
    {
        // The tree is destroyed first, while the services and text tables it was built with are
        // still in place. The menu hangs below root, so it needs no release of its own.
        root->Destroy();
        SetMainMenuServices(previous);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
        UnloadTextTable3();
    }
    // Hands the command straight to the menu's handler, so a test can check the result on its next
    // line.
    void Send(int32_t command) { menu->HandleMessage(S_TASK_MESSAGE(kTaskSystemMenu, TASK_KIND_DATA, command)); }

    // The menu key (DisplaySystemMenu) pressed, as the key bindings hand it to the UI.
    static S_UI_INPUT_EVENT MenuKey()
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        // The action array is indexed by action number; the value-initialised event leaves the
        // other entries at zero, so this is the only action pressed.
        ev.key.abActions[CSystemMenuWindow::kDisplayMenuAction] = 1;
        return ev;
    }
    // Counts how often one sound was recorded: with 3, 7, 3 in the list, asking for 3 gives 2.
    int Sounds(int id) const
    {
        int n = 0;
        for (int s : services.sounds)
            n += s == id ? 1 : 0;
        return n;
    }

    CHelpServices services;
    CNoPadTool fake;
    IMainMenuServices* previous = nullptr;
    CRecordingElement* root = nullptr;
    CSystemMenuWindow* menu = nullptr;
};

TEST_F(SystemMenuWindowTest, OutsideTheWorldOnlyTheGraphicsOptionWindowExists)
{
    // State 5 is the world, where other windows exist, so the checks below hold only in another
    // state.
    ASSERT_NE(5, g_RootTask.GetState());
    EXPECT_EQ(nullptr, menu->GetOptionWindow(4));
    ASSERT_NE(nullptr, menu->GetOptionWindow(5));
    EXPECT_EQ(COptionWindow::KIND_GRAPHICS, menu->GetOptionWindow(5)->GetKind());
    EXPECT_EQ(4, menu->GetOptionWindow(5)->GetPageCount());
}

TEST_F(SystemMenuWindowTest, ThePanelOpensOnItsCommandAndItsCloseButtonHidesIt)
{
    ASSERT_NE(nullptr, menu->GetPanel());
    EXPECT_TRUE(menu->GetPanel()->IsOwnHidden());
    Send(SYSMENU_SHOW_PANEL);
    EXPECT_TRUE(menu->GetPanel()->IsVisible());
    // The close button sits one past the counted buttons, at index kButtonCount.
    CUITextButton* close = menu->GetPanel()->GetButton(CSystemMenuPanel::kButtonCount);
    ASSERT_NE(nullptr, close);
    close->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    EXPECT_TRUE(menu->GetPanel()->IsOwnHidden());
}

TEST_F(SystemMenuWindowTest, TheMoreOptionsButtonOpensTheOptionWindow)
{
    Send(SYSMENU_SHOW_PANEL);
    // Indices start at 0, so 1 is the button for "more", the second string of list 141.
    CUITextButton* more = menu->GetPanel()->GetButton(1);
    ASSERT_NE(nullptr, more);
    more->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    EXPECT_TRUE(menu->GetOptionWindow(5)->IsVisible());
}

TEST_F(SystemMenuWindowTest, AGamepadToolThatCannotStartShowsItsMessage)
{
    Send(SYSMENU_PAD_TOOL);
    EXPECT_EQ(1, fake.starts);
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(menu);
    // Must be an ASSERT: with no box, the next line would read past the end of an empty vector.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"t3:1463", BoxText(boxes[0]));
}

TEST_F(SystemMenuWindowTest, TheMenuKeyOnTheOpenPanelClosesTheMenuWithTheClosingSound)
{
    Send(SYSMENU_SHOW_PANEL);
    ASSERT_TRUE(menu->GetPanel()->IsVisible());
    ResetUISoundFlags();
    // Cleared after the panel has opened, so that the one closing sound counted below can only
    // come from the key press.
    services.sounds.clear();
    S_UI_INPUT_EVENT close = MenuKey();
    // The key goes to the panel, but the menu that holds it must hide as well.
    EXPECT_EQ(1, menu->GetPanel()->OnKeyInput(close));
    EXPECT_TRUE(menu->IsOwnHidden());
    EXPECT_TRUE(menu->GetPanel()->IsOwnHidden());
    EXPECT_EQ(1, Sounds(UI_SOUND_WINDOW_CLOSE));
    // One press opens it again.
    S_UI_INPUT_EVENT open = MenuKey();
    // The panel is hidden now, so the second press goes to the menu itself, which must bring back
    // both.
    EXPECT_EQ(1, menu->OnKeyInput(open));
    EXPECT_FALSE(menu->IsOwnHidden());
    EXPECT_TRUE(menu->GetPanel()->IsVisible());
}

TEST_F(SystemMenuWindowTest, TheMenusWindowsShowTheirHelpTexts)
{
    Send(SYSMENU_KEYS);
    CKeyConfigWindow* keys = nullptr;
    // The key window is found by its type among the menu's children.
    for (int32_t i = 0; i < menu->GetChildCount(); ++i)
        if (auto* k = dynamic_cast<CKeyConfigWindow*>(menu->GetChildAt(i)))
            keys = k;
    ASSERT_NE(nullptr, keys);
    // The general option window exists in the world only; built here beside the menu.
    static S_USER_OPTIONS backup;
    // The window is given a pointer to this copy and lives until TearDown, after this function has
    // returned; a plain local would leave it dangling, hence the static.
    backup = g_UserOptions;
    auto* general = new COptionWindow(kTaskGeneralOptions, COptionWindow::KIND_GENERAL, &backup);
    // As a child of root, the window is destroyed together with it in TearDown.
    root->AddChild(general);
    ASSERT_TRUE(general->Build());
    ASSERT_NE(nullptr, general->GetListWindow());
    struct S_CASE {
        CUIWindow* window;
        const wchar_t* text;
    } cases[] = {
        {general, L"t3:204"},
        {menu->GetOptionWindow(5), L"t3:205"},
        {general->GetListWindow(), L"t3:1413"},
        {keys, L"t3:191"},
    };
    for (const S_CASE& c : cases) {
        // Narrows the text character by character for the trace, which works because the expected
        // texts are plain ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        ASSERT_NE(nullptr, c.window);
        // Emptied for each window, so the count of one below covers this window's answer alone.
        services.balloons.clear();
        c.window->HandleMessage(S_TASK_MESSAGE(c.window->GetAddress(), TASK_KIND_DATA, UI_CMD_HELP));
        ASSERT_EQ(1u, services.balloons.size());
        EXPECT_EQ(std::wstring(c.text), services.balloons[0]);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
