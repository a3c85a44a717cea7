// The main-menu panel: its build order, the command table's result texts, events, wait boxes,
// posted follow-ups, the banner, the background draw, the exit, and the login buffers.
#include "Client/Base/EventBus.h"
#include "Client/Base/TaskMessage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Windows/MainMenu/MainMenuBanner.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"
#include "MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The event spy: a task of its own that the game-state events are sent to.
constexpr S_TASK_ADDRESS kSpy{kTaskClassUnused, 0x7E1};

// Stands in for the menu's services. Four of its methods log a name into `calls`, so a test can
// compare their order as well as their presence; the others keep their argument, count their calls
// or do nothing.
class CFakeMenuServices : public IMainMenuServices {
public:
    void LoadUITextureList(bool force) override { calls.push_back(force ? "textures(force)" : "textures"); }
    void RefreshDisplayModes() override { calls.push_back("modes"); }
    void ClearAccountState() override { calls.push_back("clear account"); }
    void ClearKeepAliveRing() override { calls.push_back("clear ring"); }
    void SetAccount(const char* a, const char* p) override
    {
        // Copies both strings, so a test can measure the account in bytes after the panel's own
        // buffers have changed.
        account = a;
        password = p;
        ++accounts;
    }
    bool HasWebReplyText() override { return false; }
    void SelectWorld(TaskPayloadWord) override {}
    void SetChosenServer(TaskPayloadWord) override {}
    void SetExitAction(int32_t action) override { exitAction = action; }
    int32_t RandomInt(int32_t n) override
    {
        ++draws;
        // The answer is 0 for any n, which keeps the background choice the same in each run, while
        // `draws` counts how often the panel asked.
        return 0 * n;
    }
    CUIWindow* CreateMenuWindow(int32_t id) override
    {
        created.push_back(id);
        // The fake keeps only the id and no pointer to the window, so the window belongs to the
        // caller.
        return new CUIWindow(kTaskClassWindow, id);
    }

    std::vector<std::string> calls;
    std::vector<int32_t> created;
    std::string account, password;
    int accounts = 0;
    int32_t exitAction = -1;
    int draws = 0;
};

using CRecordingPanel = CMessageRecorder<CMainMenuPanel>;

class MainMenuPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ids in braces are the texts that take the result code as an argument. Text 61 of
        // table 2 therefore comes out as "t2:61 92004", while text 60, which is not listed, comes
        // out without a code.
        ASSERT_TRUE(LoadTestTable(1, 300, {163}));
        ASSERT_TRUE(LoadTestTable(2, 120, {61, 62, 66}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        PostedQueueClear();
        // The fake must be installed before `Build`, which already calls it. The services it
        // replaces are kept, so `TearDown` can put them back.
        previous = SetMainMenuServices(&fake);
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        panel = new CRecordingPanel(kTaskMainMenu);
        root->AddChild(panel);
        panel->Build();
        panel->Show();
        // Subscribing after `Build` and `Show` keeps events fired during construction out of the
        // counts. Each event is delivered to the spy under its own code from `SpyCode`.
        for (const S_EVENT_ID& event : kEvents)
            g_EventBus.Subscribe(event, S_TASK_MESSAGE(kSpy, TASK_KIND_DATA, SpyCode(event)), 1);
    }
    void TearDown() override
    {
        // The tree goes first, while the services and text tables its windows may use are still in
        // place. The panel is a child of this root and is not destroyed separately.
        root->Destroy();
        g_EventBus.Clear();
        PostedQueueClear();
        SetMainMenuServices(previous);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
        UnloadTextTable2();
    }
    // Sends a command straight to the panel, without the posted queue, and returns the handler's
    // answer. The result code travels in payload word 6. `word1` comes last in the parameter list
    // although it is the second payload word, so a call that needs it must pass a result first.
    int Run(int32_t code, TaskPayloadWord word0 = 0, TaskPayloadWord result = 0, TaskPayloadWord word1 = 0)
    {
        S_TASK_MESSAGE msg(kTaskMainMenu, TASK_KIND_DATA, code, word0, word1);
        msg.anParam[6] = result;
        return panel->HandleMessage(msg);
    }
    // Group and event are packed into one number; group 2 with event 3 gives 2 x 16 + 3 = 35. The
    // numbers stay distinct as long as event numbers are below 16.
    static int32_t SpyCode(S_EVENT_ID event) { return int32_t(event.nGroup * 16 + event.nEvent); }
    int Fired(S_EVENT_ID event) const { return events.Count(SpyCode(event)); }
    std::vector<S_TASK_MESSAGE> Posted(int32_t classCode, int32_t subId) const
    {
        std::vector<S_TASK_MESSAGE> out;
        // Reads the queue without removing anything, so messages from earlier commands are found
        // again until `PostedQueueClear` is called.
        for (S_POSTED_MESSAGE_NODE* n = PostedQueueBegin(); n != PostedQueueEnd(); n = n->pNext)
            if (n->msg.nClassCode == classCode && n->msg.nSubId == subId)
                out.push_back(n->msg);
        return out;
    }
    CUIMessageBox* OnlyBox()
    {
        // Null stands for no box as well as for several, so a caller's null check also catches a
        // box left over from an earlier step.
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(panel);
        return boxes.size() == 1 ? boxes[0] : nullptr;
    }
    int WaitBoxes() const
    {
        int n = 0;
        // A wait box is recognised by its id, the unique-message bit plus the panel's own id.
        // Counting the children shows a second box that `IsUniqueMessageShown` alone could not
        // tell apart.
        for (int i = 0; i < panel->GetChildCount(); ++i)
            n += panel->GetChildAt(i)->GetId() == CUIWindow::kUniqueMessageIdBit + kTaskMainMenu.nId ? 1 : 0;
        return n;
    }

    static constexpr S_EVENT_ID kEvents[] = {kEventLoginConnect,      kEventLoginAccount, kEventLoginProceed,
                                             kEventAgreementAccepted, kEventServerChosen, kEventWorldChosen};
    CTestServices services;
    CFakeMenuServices fake;
    IMainMenuServices* previous = nullptr;
    CRecordingElement* root = nullptr;
    CRecordingPanel* panel = nullptr;
    CTaskProbe events{kSpy};
};

TEST_F(MainMenuPanelTest, BuildLoadsTexturesRefreshesModesThenOpensTheSystemMenuAndTheStartScreen)
{
    EXPECT_EQ((std::vector<std::string>{"textures(force)", "modes", "clear account"}), fake.calls);
    ASSERT_EQ(1u, fake.created.size());
    EXPECT_EQ(MENU_WINDOW_START, fake.created[0]);
    ASSERT_NE(nullptr, panel->GetStartScreen());
    EXPECT_TRUE(panel->GetStartScreen()->IsVisible());
    bool systemMenu = false;
    for (int i = 0; i < panel->GetChildCount(); ++i)
        systemMenu = systemMenu || dynamic_cast<CSystemMenuWindow*>(panel->GetChildAt(i)) != nullptr;
    EXPECT_TRUE(systemMenu);
    ASSERT_NE(nullptr, panel->GetBanner());
    // The banner already exists after `Build` but stays hidden until the login window opens.
    EXPECT_TRUE(panel->GetBanner()->IsOwnHidden());
}

TEST_F(MainMenuPanelTest, LoginResultsPickTheirTextsAsListedAndEndInTheExitBox)
{
    struct S_CASE {
        int32_t result;
        std::wstring text;
    };
    const S_CASE cases[] = {
        {92001, L"t2:60"},       // a text of its own, without the code
        {92004, L"t2:61 92004"}, // shares 61 with 91007
        {91007, L"t2:61 91007"},
        {92005, L"t2:62 92005"},
        {92003, L"t1:163 92003"},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(1, Run(MENU_LOGIN_RESULT, 0, c.result));
        CUIMessageBox* box = OnlyBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(c.text, BoxText(box));
        EXPECT_EQ(MENU_EXIT, box->GetDescription().aCommands[0].nSubId);
        // The box's button runs MENU_EXIT with 0 as the exit action.
        EXPECT_EQ(0, box->GetDescription().aCommands[0].anParam[0]);
        EXPECT_EQ(5, box->GetDrawLayer());
        // `OnlyBox` accepts exactly one box, so each pass has to remove its own before the next
        // result is sent.
        box->Destroy();
    }
}

TEST_F(MainMenuPanelTest, StartFiresTheLoginEventPostsTheRootCommandAndShowsOneWaitBox)
{
    // Only the difference is compared, so draws made while the panel was being built do not
    // matter.
    const int drawsBefore = fake.draws;
    Run(MENU_START);
    EXPECT_EQ(1, Fired(kEventLoginConnect));
    ASSERT_EQ(1u, Posted(kTaskClassRoot, 2).size());
    EXPECT_EQ(TASK_KIND_STATE, Posted(kTaskClassRoot, 2)[0].nKind);
    EXPECT_EQ(nullptr, panel->GetStartScreen());
    EXPECT_EQ(1, WaitBoxes());
    EXPECT_TRUE(panel->IsUniqueMessageShown());
    // The background: image 1750 and one draw of the shared sequence.
    EXPECT_EQ(1, fake.draws - drawsBefore);
    EXPECT_TRUE(panel->GetOverlaySkin().IsValid());
    EXPECT_EQ(1750, panel->GetOverlaySkin().anPieces[4]);
    // A second wait box is never made.
    Run(MENU_PROCEED_WAIT);
    EXPECT_EQ(1, WaitBoxes());
    EXPECT_EQ(1, Fired(kEventLoginProceed));
}

TEST_F(MainMenuPanelTest, ConfirmPostsItsFollowUpTwoFramesLateOnlyAfterClosingTheWaitBox)
{
    Run(MENU_CONFIRM_40008);
    ASSERT_EQ(1u, Posted(kTaskClassWindow, MENU_CONFIRM_40008_WAIT).size());
    // With no wait box open, the follow-up is posted with a delay of 1. Below, with the box from
    // MENU_SELECT_WORLD to be closed first, the delay is 2.
    EXPECT_EQ(1, Posted(kTaskClassWindow, MENU_CONFIRM_40008_WAIT)[0].nDelay);
    // Without this the first follow-up would still be in the queue, and the later count would be
    // 2.
    PostedQueueClear();
    Run(MENU_SELECT_WORLD, 7);
    ASSERT_TRUE(panel->IsUniqueMessageShown());
    EXPECT_EQ(1, Fired(kEventWorldChosen));
    Run(MENU_CONFIRM_40008);
    ASSERT_EQ(1u, Posted(kTaskClassWindow, MENU_CONFIRM_40008_WAIT).size());
    EXPECT_EQ(2, Posted(kTaskClassWindow, MENU_CONFIRM_40008_WAIT)[0].nDelay);
}

TEST_F(MainMenuPanelTest, OpeningTheLoginWindowShowsTheBannerWithItsText)
{
    Run(MENU_OPEN_LOGIN);
    CMainMenuBanner* banner = panel->GetBanner();
    ASSERT_NE(nullptr, banner);
    EXPECT_TRUE(banner->IsVisible());
    ASSERT_NE(nullptr, banner->GetLabel());
    EXPECT_EQ(std::wstring(L"t2:69"), banner->GetLabel()->GetText());
    EXPECT_NE(nullptr, panel->GetChildWindow(MENU_WINDOW_LOGIN));
    // Opening the start screen again closes the login window and hides the banner.
    Run(MENU_SHOW_START);
    EXPECT_EQ(nullptr, panel->GetChildWindow(MENU_WINDOW_LOGIN));
    EXPECT_TRUE(banner->IsOwnHidden());
}

TEST_F(MainMenuPanelTest, ExitStoresTheActionReopensTheStartScreenAndTellsTheStartPanel)
{
    // The probe has to be registered before MENU_EXIT runs, or the message to the start panel
    // would not be counted.
    CTaskProbe startPanel(kTaskPresetChooser);
    // A background is set first, so that the invalid skin after the exit shows it was taken away
    // and not merely never set.
    Run(MENU_SET_BACKGROUND);
    Run(MENU_EXIT, 3);
    EXPECT_EQ(3, fake.exitAction);
    EXPECT_NE(nullptr, panel->GetStartScreen());
    EXPECT_FALSE(panel->GetOverlaySkin().IsValid());
    EXPECT_EQ(1, startPanel.Count(0x5003F));
}

TEST_F(MainMenuPanelTest, EnterResultOneDisablesThePanelUntilCharacterSelectionOpens)
{
    // The 1 is passed as the result in payload word 6; the first payload word stays 0.
    Run(MENU_ENTER_RESULT, 0, 1);
    EXPECT_TRUE(panel->IsDisabled());
    Run(MENU_OPEN_CHARACTER_SELECT);
    EXPECT_FALSE(panel->IsDisabled());
}

TEST_F(MainMenuPanelTest, LoginBuffersAreTerminatedAndInputThatDoesNotFitIsRefused)
{
    struct S_CASE {
        std::wstring account;
        bool accepted;
    };
    // The limit is 33 bytes of UTF-8, not 33 characters. Eleven characters of three bytes make 33
    // and fit; twelve make 36 and are refused, although 12 is far below 33.
    const S_CASE cases[] = {
        {std::wstring(33, L'a'), true},
        {std::wstring(34, L'a'), false},
        {std::wstring(11, wchar_t(0x3042)), true},  // 33 bytes of three-byte characters
        {std::wstring(12, wchar_t(0x3042)), false}, // 36 bytes: refused, never cut
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.account.size());
        const int before = fake.accounts;
        const int firedBefore = Fired(kEventLoginAccount);
        const std::wstring password = L"pw";
        // Both words carry pointers to the wide strings, which live until the end of the pass and
        // so outlast the call. The 0 between them is the unused result.
        Run(MENU_LOGIN, reinterpret_cast<TaskPayloadWord>(c.account.c_str()), 0,
            reinterpret_cast<TaskPayloadWord>(password.c_str()));
        // Refused input reaches neither the account services nor the login event, so nothing is
        // sent on with a shortened name.
        EXPECT_EQ(c.accepted ? 1 : 0, fake.accounts - before);
        EXPECT_EQ(c.accepted ? 1 : 0, Fired(kEventLoginAccount) - firedBefore);
        if (c.accepted) {
            EXPECT_EQ(33u, fake.account.size());
            EXPECT_EQ("pw", fake.password);
        } else {
            CUIMessageBox* box = OnlyBox();
            ASSERT_NE(nullptr, box);
            // The refusal box leads back to the login window through MENU_SHOW_LOGIN, unlike the
            // login result boxes, which lead to the exit.
            EXPECT_EQ(MENU_SHOW_LOGIN, box->GetDescription().aCommands[0].nSubId);
            box->Destroy();
        }
        // Leaves no unique message open, so the next pass starts from the same state whether this
        // input was accepted or refused.
        panel->CloseUniqueMessage();
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
