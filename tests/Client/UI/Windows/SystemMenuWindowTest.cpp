// The system menu outside the world: only option window (8, 5), of the graphics kind; the panel
// opens on 0x60005 while hidden and the close button's command hides it again; the gamepad tool
// that cannot start says so.
#include "Client/Base/RootTask.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/Options/OptionWindow.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuPanel.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"
#include "MenuTestSupport.h"

#include <gtest/gtest.h>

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

class SystemMenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel makes one button per string of list 141.
        ASSERT_TRUE(LoadTestTable(1, 300, {}, {{141, {u"options", u"more", u"keys", u"pad", u"confirm"}}}));
        ASSERT_TRUE(LoadTestTable(3, 1500, {}, {}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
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
        root->Destroy();
        SetMainMenuServices(previous);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
        UnloadTextTable3();
    }
    void Send(int32_t command) { menu->HandleMessage(S_TASK_MESSAGE(kTaskSystemMenu, TASK_KIND_DATA, command)); }

    CTestServices services;
    CNoPadTool fake;
    IMainMenuServices* previous = nullptr;
    CRecordingElement* root = nullptr;
    CSystemMenuWindow* menu = nullptr;
};

TEST_F(SystemMenuWindowTest, OutsideTheWorldOnlyTheGraphicsOptionWindowExists)
{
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
    CUITextButton* close = menu->GetPanel()->GetButton(CSystemMenuPanel::kButtonCount);
    ASSERT_NE(nullptr, close);
    close->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    EXPECT_TRUE(menu->GetPanel()->IsOwnHidden());
}

TEST_F(SystemMenuWindowTest, TheMoreOptionsButtonOpensTheOptionWindow)
{
    Send(SYSMENU_SHOW_PANEL);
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
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"t3:1463", BoxText(boxes[0]));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
