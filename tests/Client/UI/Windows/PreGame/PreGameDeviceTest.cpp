// The login-phase windows on a real window and device under Wine: each is opened through the
// main-menu panel's command with fixture data and driven with the X test tool (a click on OK
// turns the page, typing fills the login fields, a click on decline asks the question, clicks on
// rows choose a world and a server). Each window's frame is kept as a BMP under artefacts/ beside
// the test program (the paths are printed) and checked at a few pixels.
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/PreGame/AgreementWindow.h"
#include "Client/UI/Windows/PreGame/LoginWindow.h"
#include "Client/UI/Windows/PreGame/MessagePagesWindow.h"
#include "Client/UI/Windows/PreGame/ServerListSource.h"
#include "Client/UI/Windows/PreGame/ServerListWindow.h"
#include "Client/UI/Windows/PreGame/WorldListSource.h"
#include "Client/UI/Windows/PreGame/WorldListWindow.h"
#include "PreGameTestSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

// Looks of the sample sheet, by the colour of their inner line (x = 1).
constexpr uint32_t kButtonInner = 0xFFE6C878u;    // skin 74: a button
constexpr uint32_t kSelectionInner = 0xFF8CC8FFu; // skin 79: the selected row
constexpr uint32_t kWindowRim = 0xFFD6B25Cu;      // skin 129 and 103: the window's rim; the header plates' rim

class PreGameDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(LoadTestTable(1, 300, {163}));
        ASSERT_TRUE(LoadTestTable(2, 120, {61, 62, 66}));
        CMessagePagesWindow::ResetClosingPage();
        PostedQueueClear();
        previousServices = SetMainMenuServices(&menuServices);
        previousSource = SetPreGameSource(&source);
        panel = new CMainMenuPanel();
        manager.AddChild(panel);
        panel->Build();
        panel->Show();
        Frames(2);
    }
    void TearDown() override
    {
        PostedQueueClear();
        SetPreGameSource(previousSource);
        SetMainMenuServices(previousServices);
        CMessagePagesWindow::ResetClosingPage();
        UnloadTextTable1();
        UnloadTextTable2();
        UIDeviceTestBase::TearDown();
    }
    void Menu(int32_t code, TaskPayloadWord word0 = 0)
    {
        panel->HandleMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, code, word0));
        Frames(3);
    }
    void Click(const CUIElement* e, float dx = -1.0f, float dy = -1.0f)
    {
        ClickAt(ScreenPoint(e, dx >= 0 ? dx : 0.5f * e->GetSize().x, dy >= 0 ? dy : 0.5f * e->GetSize().y));
        Frames(3);
    }
    // Clicks until the condition holds: a first click may only bring the window back to the front
    // when another test program's window was raised over it.
    template <class F> bool ClickUntil(const CUIElement* e, F&& done, float dx = -1.0f, float dy = -1.0f)
    {
        for (int attempt = 0; attempt < 3 && !done(); ++attempt)
            Click(e, dx, dy);
        return done();
    }
    std::vector<uint32_t> Keep(const wchar_t* name)
    {
        Frames(2);
        std::vector<uint32_t> px = ReadBackBuffer();
        const std::wstring path = SaveArtefact(px, name);
        std::printf("pre-game frame saved to %ls\n", path.c_str());
        return px;
    }
    static bool Is(S_RGB c, uint32_t argb, int tolerance = 10)
    {
        return std::abs(c.r - int((argb >> 16) & 0xFF)) <= tolerance &&
               std::abs(c.g - int((argb >> 8) & 0xFF)) <= tolerance && std::abs(c.b - int(argb & 0xFF)) <= tolerance;
    }
    // A pixel of the frame at a point of the element; black outside the frame.
    static S_RGB Sample(const std::vector<uint32_t>& px, const CUIElement* e, float dx, float dy)
    {
        const CUIPoint p = e->GetScreenPosition();
        const int x = int(p.x + dx), y = int(p.y + dy);
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return S_RGB{0, 0, 0};
        return At(px, x, y);
    }
    // The header strip's brown face (skin 144), not the window's dark blue.
    static bool IsStripFace(S_RGB c) { return c.r > 110 && c.g > 70 && c.b < 90 && c.r > c.b + 50; }
    // The gold face of a button (normal or hovered) covers most of its middle row.
    static bool IsButtonFaceDrawn(const std::vector<uint32_t>& px, const CUIElement* button)
    {
        const CUIPoint p = button->GetScreenPosition();
        const int w = int(button->GetSize().x);
        const int n = CountPixels(px, int(p.x), int(p.y + 0.5f * button->GetSize().y), w, 1,
                                  [](S_RGB c) { return c.r > 150 && c.g > 100 && c.b < 110 && c.r > c.b + 60; });
        return n > w / 3;
    }
    // Pixels of the colour inside the element's rectangle.
    static int Count(const std::vector<uint32_t>& px, const CUIElement* e, uint32_t argb)
    {
        const CUIPoint p = e->GetScreenPosition();
        return CountPixels(px, int(p.x), int(p.y), int(e->GetSize().x), int(e->GetSize().y),
                           [argb](S_RGB c) { return Is(c, argb); });
    }
    // Types into the focused field with the X tool, or posts the characters when the keyboard is
    // held by another test program's window.
    void Type(CUIEditBox* field, const char* text)
    {
        Xdo(L"type --delay 20 " + std::wstring(text, text + std::strlen(text)));
        Frames(3);
        if (std::wstring(field->GetEditText()).empty()) {
            std::printf("typed keys did not arrive; the characters are posted to the window\n");
            for (const char* p = text; *p != 0; ++p)
                PostMessageW(Window(), WM_CHAR, WPARAM(*p), 1);
            Frames(4);
        }
    }

    CRecordingMenuServices menuServices;
    CFakePreGameSource source;
    IMainMenuServices* previousServices = nullptr;
    IPreGameSource* previousSource = nullptr;
    CMainMenuPanel* panel = nullptr;
};

TEST_F(PreGameDeviceTest, TheMessagePagesTurnOnAClickOnOk)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    source.hasText = true;
    source.loginText = "Welcome to the sample world.^p\r\nThe second page.";
    Menu(0x50006, 1);
    auto* pages = dynamic_cast<CMessagePagesWindow*>(panel->GetChildWindow(kTaskMenuNotice.nId));
    ASSERT_NE(nullptr, pages);
    EXPECT_EQ(L"Welcome to the sample world.", pages->GetView()->GetText());
    const std::vector<uint32_t> px = Keep(L"pregame_message_pages.bmp");
    EXPECT_TRUE(Is(Sample(px, pages, 0.0f, 0.5f * pages->GetSize().y), kWindowRim)) << "the window's rim is missing";
    EXPECT_TRUE(IsButtonFaceDrawn(px, pages->GetOkButton())) << "the OK button is not drawn";
    // The header strip behind the title.
    EXPECT_TRUE(IsStripFace(Sample(px, pages, 40.0f, 29.0f))) << "the header strip is missing";
    EXPECT_TRUE(ClickUntil(pages->GetOkButton(), [&] { return pages->GetView()->GetText() == L"The second page."; }))
        << "the click on OK did not turn the page";
}

TEST_F(PreGameDeviceTest, TheLoginWindowTakesTypedAccountAndPassword)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    Menu(0x50008);
    auto* login = dynamic_cast<CLoginWindow*>(panel->GetChildWindow(kTaskMenuLogin.nId));
    ASSERT_NE(nullptr, login);
    EXPECT_TRUE(login->GetOkButton()->IsDisabled());
    ClickUntil(login->GetAccountField(), [&] { return CUIElement::GetFocus() == login->GetAccountField(); });
    Type(login->GetAccountField(), "player");
    ClickUntil(login->GetPasswordField(), [&] { return CUIElement::GetFocus() == login->GetPasswordField(); });
    Type(login->GetPasswordField(), "secret");
    EXPECT_STREQ(L"player", login->GetAccountField()->GetEditText());
    EXPECT_STREQ(L"secret", login->GetPasswordField()->GetEditText());
    EXPECT_FALSE(login->GetOkButton()->IsDisabled()) << "OK stayed disabled with both fields filled";
    const std::vector<uint32_t> px = Keep(L"pregame_login.bmp");
    EXPECT_TRUE(Is(Sample(px, login, 0.0f, 0.5f * login->GetSize().y), kWindowRim)) << "the window's rim is missing";
    EXPECT_TRUE(Is(Sample(px, login->GetOkButton(), 1.0f, 12.0f), kButtonInner)) << "OK is not drawn enabled";
    EXPECT_TRUE(IsButtonFaceDrawn(px, login->GetOkButton()));
    // The header plate's gold rim above the inner panel.
    EXPECT_GT(CountPixels(px, int(login->GetScreenPosition().x), int(login->GetScreenPosition().y), 200, 30,
                          [](S_RGB c) { return Is(c, kWindowRim); }),
              20)
        << "no header plate";
    EXPECT_TRUE(ClickUntil(login->GetOkButton(), [&] { return menuServices.account == "player"; }))
        << "the click on OK did not hand the account over";
    EXPECT_EQ("secret", menuServices.password);
}

TEST_F(PreGameDeviceTest, TheAgreementWindowAsksBeforeDeclining)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    source.agreement = L"The sample account agreement: play fair, and enjoy the benchmark.";
    Menu(0x50010);
    auto* agreement = dynamic_cast<CAgreementWindow*>(panel->GetChildWindow(kTaskMenuAgreement.nId));
    ASSERT_NE(nullptr, agreement);
    EXPECT_EQ(CUIElement::GetFocus(), agreement->GetDeclineButton());
    const std::vector<uint32_t> px = Keep(L"pregame_agreement.bmp");
    // The window is taller than the test's 640 x 480 frame: its text and title are checked.
    EXPECT_GT(CountPixels(px, int(agreement->GetView()->GetScreenPosition().x) + 8,
                          int(agreement->GetView()->GetScreenPosition().y) + 8, 400, 20,
                          [](S_RGB c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
              10)
        << "the agreement text is not drawn";
    EXPECT_TRUE(IsStripFace(Sample(px, agreement, 40.0f, 29.0f))) << "the header strip is missing";
    // The focused decline button takes Enter: the question comes, nothing is accepted.
    Xdo(L"key Return");
    Frames(3);
    if (MessageBoxesOf(agreement).empty()) {
        std::printf("the key did not arrive; it is posted to the window\n");
        PostKey(VK_RETURN);
    }
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(agreement);
    ASSERT_EQ(1u, boxes.size()) << "Enter on the focused button asked nothing";
    EXPECT_EQ(L"t2:94", BoxText(boxes[0]));
}

TEST_F(PreGameDeviceTest, TheWorldListChoosesTheClickedWorld)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    S_WEB_WORLD_VIEW open, today, past;
    open.uId = 0x0C000001u;
    open.nYear = 2999, open.nMonth = 12, open.nDay = 31, open.nRating = 4;
    open.Name = "Sample";
    today = open;
    today.uId = 0x0C000002u, today.nYear = 2026, today.nDay = 15, today.nRating = 1, today.Name = "Today";
    past = open;
    past.uId = 0x0C000003u, past.nYear = 2020, past.nRating = 3, past.Name = "Past";
    source.worlds = {open, today, past};
    Menu(0x50016);
    auto* worlds = dynamic_cast<CWorldListWindow*>(panel->GetChildWindow(kTaskMenuWorldList.nId));
    ASSERT_NE(nullptr, worlds);
    CUIListView* list = worlds->GetList();
    EXPECT_EQ(2, list->GetSelectedRow());
    const std::vector<uint32_t> px = Keep(L"pregame_world_list.bmp");
    const CUIPoint at = list->GetScreenPosition();
    EXPECT_GT(CountPixels(px, int(at.x), int(at.y + list->RowTop(2)), int(list->GetSize().x), 24,
                          [](S_RGB c) { return Is(c, kSelectionInner); }),
              20)
        << "the selected last row has no frame";
    // The past world is red.
    EXPECT_GT(CountPixels(px, int(at.x), int(at.y + list->RowTop(2)), int(list->GetSize().x), 24,
                          [](S_RGB c) { return c.r > 200 && c.g < 140 && c.b < 140; }),
              5)
        << "the past world is not red";
    EXPECT_TRUE(ClickUntil(worlds->GetList(), [&] { return list->GetSelectedRow() == 0; }, 60.0f,
                           list->RowTop(0) + 0.5f * list->GetRowHeight()))
        << "the click did not select the first world";
    EXPECT_TRUE(ClickUntil(worlds->GetOkButton(), [&] { return !PostedMenuCommands(0x50018).empty(); }))
        << "the click on OK chose no world";
    const std::vector<S_TASK_MESSAGE> chosen = PostedMenuCommands(0x50018);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(TaskPayloadWord(open.uId), chosen[0].anParam[0]);
}

TEST_F(PreGameDeviceTest, TheServerListKeepsOkOffForAFullServer)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    auto server = [](int32_t id, int32_t state, int32_t load, const wchar_t* name) {
        S_SERVER_VIEW s;
        s.nId = id, s.nState = state, s.nLoad = load, s.nCapacity = 100, s.Name = name;
        return s;
    };
    source.servers = {server(7, 9, 10, L"Server seven"), server(3, 9, 95, L"Server three"),
                      server(5, 8, 100, L"Server five")};
    Menu(0x5001B);
    auto* servers = dynamic_cast<CServerListWindow*>(panel->GetChildWindow(kTaskMenuServerList.nId));
    ASSERT_NE(nullptr, servers);
    CUIListView* list = servers->GetList();
    EXPECT_EQ(2, list->GetSelectedRow());
    const auto rowY = [&](int row) { return list->RowTop(row) + 0.5f * list->GetRowHeight(); };
    EXPECT_TRUE(ClickUntil(list, [&] { return list->GetSelectedRow() == 1; }, 60.0f, rowY(1)))
        << "the click did not select the full server";
    EXPECT_TRUE(servers->GetOkButton()->IsDisabled());
    const std::vector<uint32_t> px = Keep(L"pregame_server_list.bmp");
    EXPECT_TRUE(Is(Sample(px, servers, 0.0f, 0.5f * servers->GetSize().y), kWindowRim)) << "the window's rim is missing";
    const CUIPoint at = list->GetScreenPosition();
    EXPECT_GT(CountPixels(px, int(at.x), int(at.y + list->RowTop(1)), int(list->GetSize().x), 24,
                          [](S_RGB c) { return Is(c, kSelectionInner); }),
              20)
        << "the selected row has no frame";
    EXPECT_TRUE(ClickUntil(list, [&] { return list->GetSelectedRow() == 0; }, 60.0f, rowY(0)));
    EXPECT_FALSE(servers->GetOkButton()->IsDisabled());
    EXPECT_TRUE(ClickUntil(servers->GetOkButton(), [&] { return !PostedMenuCommands(0x5001D).empty(); }))
        << "the click on OK chose no server";
    const std::vector<S_TASK_MESSAGE> chosen = PostedMenuCommands(0x5001D);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(TaskPayloadWord(3), chosen[0].anParam[0]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
