// The launcher's classes inside the test program (which carries the launcher's resources and
// loads the built skin DLL): folders, frame placement, skin bitmaps, web pages through a
// recording shell, the Enter key, and the start-up's failure paths.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Launcher/LauncherApp.h"
#include "Launcher/LauncherIds.h"
#include "Launcher/MainFrame.h"
#include "Launcher/ShellActions.h"
#include "Shared/AppStart/ProgramFolder.h"

namespace CALYXO_TEST_FILE {

using namespace launcher;

namespace {

// Runs the launcher's MFC classes inside the test process, from plain path and placement functions
// up to a whole start-up. LauncherSkin loads the skin DLL into an app object, and LauncherDialog
// adds a real parent window, the dialog and a shell that records requests instead of opening
// anything. CTestLauncherApp overrides frame creation and message display, so a failed start can
// be watched without a box on screen. Pump empties the thread's message queue twenty times, 5 ms
// apart, offering each message to MFC's pretranslation first, so that posted work is done before a
// test looks at the result.
void Pump()
{
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Sleep(5);
    }
}

// The name is appended without a separator, so this relies on the program folder ending with a
// backslash.
std::wstring SkinPath()
{
    std::wstring path;
    GetProgramFolder(path);
    return path + kSkinDllName;
}

} // namespace

// Each folder keeps its last backslash, since C: without one means the current folder of that
// drive and not its root. A bare file name has an empty folder, and EnsureTrailingBackslash must
// leave that empty, because a lone backslash would point at a root.
TEST(LauncherFolders, AProgramAtADrivesRootKeepsOneBackslash)
{
    struct S_CASE {
        const wchar_t* modulePath;
        const wchar_t* folder;
    };
    const S_CASE cases[] = {
        {L"C:\\Tessaly.exe", L"C:\\"},
        {L"C:\\Games\\Bench\\Tessaly.exe", L"C:\\Games\\Bench\\"},
        {L"\\\\server\\share\\Tessaly.exe", L"\\\\server\\share\\"},
        {L"Tessaly.exe", L""},
    };
    for (const S_CASE& c : cases) {
        std::wstring folder = FolderOfPath(c.modulePath);
        EXPECT_EQ(folder, c.folder) << c.modulePath;
        EnsureTrailingBackslash(folder);
        EXPECT_EQ(folder, c.folder) << "a folder that ends with a backslash gets no second one";
    }
    // The one input that does gain a backslash.
    std::wstring bare = L"D:\\Bench";
    EnsureTrailingBackslash(bare);
    EXPECT_EQ(bare, L"D:\\Bench\\");
}

// The new rectangle shares the centre of the previous one and is then shifted, not shrunk, until
// it lies inside the work area.
TEST(LauncherFrame, ANewDialogsFrameIsCentredOnTheOldOneAndKeptInsideTheWorkArea)
{
    const CRect work(0, 0, 1280, 1000);
    struct S_CASE {
        CRect previous;
        CSize needed;
        CRect expected;
    };
    // First case: the old centre is (320, 340), so a 200 by 100 frame starts at 320 - 100 = 220
    // and 340 - 50 = 290. In the others the size stays 440 by 480, so centring changes nothing and
    // only the shift shows: the right limit gives 1280 - 440 = 840, the bottom one 1000 - 480 =
    // 520.
    const S_CASE cases[] = {
        {CRect(100, 100, 540, 580), CSize(200, 100), CRect(220, 290, 420, 390)},   // centred
        {CRect(-300, 50, 140, 530), CSize(440, 480), CRect(0, 50, 440, 530)},      // past the left
        {CRect(1000, 50, 1440, 530), CSize(440, 480), CRect(840, 50, 1280, 530)},  // past the right
        {CRect(100, -200, 540, 280), CSize(440, 480), CRect(100, 0, 540, 480)},    // past the top
        {CRect(100, 800, 540, 1280), CSize(440, 480), CRect(100, 520, 540, 1000)}, // past the bottom
    };
    for (const S_CASE& c : cases) {
        const CRect placed = PlaceFrameRect(c.previous, c.needed, work);
        EXPECT_EQ(placed.left, c.expected.left);
        EXPECT_EQ(placed.top, c.expected.top);
        EXPECT_EQ(placed.right, c.expected.right);
        EXPECT_EQ(placed.bottom, c.expected.bottom);
    }
}

TEST(LauncherStart, TheStartUpRecordHasTheTargetsOwnSize)
{
    const STARTUPINFOW record = MakeStartupRecord();
    EXPECT_EQ(record.cb, sizeof(STARTUPINFOW));
    STARTUPINFOW zero = {};
    zero.cb = record.cb;
    // Compared byte by byte with a zeroed record, so a stray flag, handle or pointer in any field
    // fails the test, not just a wrong cb.
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof(record)), 0);
}

TEST(LauncherStart, AFolderWithoutTheProgramIsNotInstalled)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::wstring empty = std::wstring(temp) + L"tessaly-empty-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(empty.c_str(), nullptr);
    EXPECT_EQ(StartMainProgram(empty), EStartResult::NotInstalled);
    RemoveDirectoryW(empty.c_str());
}

// Gives each test a fresh app object with the skin loaded as its resource module. SetUp only notes
// whether loading worked; a test that needs the skin has to assert m_bLoaded itself.
class LauncherSkin : public ::testing::Test {
protected:
    void SetUp() override { m_bLoaded = m_App.LoadResourceModule(SkinPath().c_str()); }
    CGameWinApp m_App;
    bool m_bLoaded = false;
};

TEST_F(LauncherSkin, ButtonBitmapsComeFromTheSkinAndAMissingOneIsReported)
{
    ASSERT_TRUE(m_bLoaded) << "Tessaly.dll must be built beside the tests";
    struct S_CASE {
        UINT normal, selected, focus, disabled;
        BOOL result;
        bool hasNormal, hasSelected, hasFocus;
    };
    // An id of 0 in the disabled place means that no such bitmap is wanted and still succeeds,
    // while 999 names one the skin lacks and turns the result to FALSE. FALSE therefore does not
    // mean that nothing was loaded, as the handle checks show.
    const S_CASE cases[] = {
        {134, 135, 136, 0, TRUE, true, true, true},
        {999, 135, 136, 0, FALSE, false, false, false}, // no normal bitmap: nothing else is loaded
        {134, 999, 136, 0, FALSE, true, false, true},   // no pressed bitmap: the rest is loaded
        {134, 135, 999, 0, FALSE, true, true, false},   // no hover bitmap
        {134, 135, 136, 999, FALSE, true, true, true},  // no disabled bitmap
    };
    for (const S_CASE& c : cases) {
        // A new button for each case, so that bitmaps from an earlier case cannot satisfy the
        // checks.
        CGameBitmapButton button;
        EXPECT_EQ(button.LoadBitmaps(c.normal, c.selected, c.focus, c.disabled), c.result) << c.normal << "/" << c.selected << "/" << c.focus;
        EXPECT_EQ(button.m_bitmap.GetSafeHandle() != nullptr, c.hasNormal);
        EXPECT_EQ(button.m_bitmapSel.GetSafeHandle() != nullptr, c.hasSelected);
        EXPECT_EQ(button.m_bitmapFocus.GetSafeHandle() != nullptr, c.hasFocus);
    }
    CBitmap background;
    ASSERT_TRUE(LoadSkinBitmap(background, IDB_BACKGROUND));
    BITMAP bm = {};
    background.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 440);
    EXPECT_EQ(bm.bmHeight, 480);
}

namespace {

// Stands in for the shell and notes what it was asked. Its answers follow the Win32 shell
// convention that a value above 32 is success: 42 by default, while a test sets m_nFindAnswer to
// 31 to play a failed search.
class CRecordingShell : public IShellActions {
public:
    INT_PTR FindProgramFor(const wchar_t* document, wchar_t* result) override
    {
        m_Found.push_back(document);
        // A path is written even when the answer is a failure, so a caller that looks at the path
        // instead of the number is caught. The caller's buffer must have room for it.
        lstrcpyW(result, L"C:\\browser.exe");
        return m_nFindAnswer;
    }
    INT_PTR OpenDocument(HWND, const wchar_t* verb, const wchar_t* file, int show) override
    {
        m_Opened.push_back(std::wstring(verb) + L" " + file);
        m_nShow = show;
        return 42;
    }
    INT_PTR m_nFindAnswer = 42;
    int m_nShow = 0;
    std::vector<std::wstring> m_Found;
    std::vector<std::wstring> m_Opened;
};

// Adds the dialog on a visible popup parent of the same 440 by 480 size. The app object is in the
// base class, so it is constructed before the windows and destroyed after them. As with the skin,
// tests must assert m_bCreated before they use the dialog.
class LauncherDialog : public LauncherSkin {
protected:
    void SetUp() override
    {
        LauncherSkin::SetUp();
        // The recording shell goes in before the dialog exists, so no request can reach the real
        // one.
        SetShellActions(&m_Shell);
        m_Parent.CreateEx(0, AfxRegisterWndClass(0), L"launcher dialog test", WS_POPUP | WS_VISIBLE, 50, 50, 440, 480,
                          nullptr, nullptr);
        m_bCreated = m_Dialog.Create(IDD_LAUNCHER, &m_Parent) != FALSE;
        if (m_bCreated)
            m_Dialog.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        // The shell is a member of this fixture and is about to be destroyed, so it is withdrawn
        // first.
        SetShellActions(nullptr);
        // The child goes before its parent. The handle checks let this run after a SetUp in which
        // a window was not created.
        if (m_Dialog.GetSafeHwnd())
            m_Dialog.DestroyWindow();
        if (m_Parent.GetSafeHwnd())
            m_Parent.DestroyWindow();
    }
    void Command(UINT id)
    {
        // SendMessage returns after the handler has run; Pump then deals with whatever the handler
        // posted.
        m_Dialog.SendMessage(WM_COMMAND, id, 0);
        Pump();
    }
    CRecordingShell m_Shell;
    CWnd m_Parent;
    CLauncherDlg m_Dialog;
    bool m_bCreated = false;
};

} // namespace

TEST_F(LauncherDialog, SetsItselfUpFromTheSkin)
{
    ASSERT_TRUE(m_bCreated);
    CRect client;
    m_Dialog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 440);
    EXPECT_EQ(client.Height(), 480);
    struct S_CASE {
        CLauncherButton* button;
        POINT pos;
    };
    for (const S_CASE& c : {S_CASE{&m_Dialog.GetStartButton(), kStartButtonPos}, S_CASE{&m_Dialog.GetSiteButton(), kSiteButtonPos},
                            S_CASE{&m_Dialog.GetExitButton(), kExitButtonPos}}) {
        ASSERT_NE(c.button->GetSafeHwnd(), nullptr);
        CRect rc;
        c.button->GetWindowRect(&rc);
        // GetWindowRect answers in screen coordinates, while the expected positions are relative
        // to the dialog.
        m_Dialog.ScreenToClient(&rc);
        EXPECT_EQ(rc.left, c.pos.x);
        EXPECT_EQ(rc.top, c.pos.y);
        EXPECT_EQ(rc.Width(), 228);
        EXPECT_EQ(rc.Height(), 30);
        // The active area leaves out 11 columns on the right and 9 rows at the bottom, which makes
        // it 217 by 21.
        const CRect hot = c.button->GetHotRect();
        EXPECT_EQ(hot.Width(), 228 - 11);
        EXPECT_EQ(hot.Height(), 30 - 9);
    }
    EXPECT_EQ(::GetFocus(), nullptr) << "no button has the focus when the dialog is shown";
}

TEST_F(LauncherDialog, WebPagesOpenThroughTheShellUnlessNothingIsAssociated)
{
    ASSERT_TRUE(m_bCreated);
    struct S_CASE {
        UINT command;
        const wchar_t* address;
    };
    const S_CASE cases[] = {
        {IDC_OFFICIAL_SITE, L"http://www.example.com/kav/"},
        {IDC_INFORMATION, L"http://www.example.com/kav/info/"},
        {IDC_MANUAL, L"http://www.example.com/kav/manual/"},
    };
    for (const S_CASE& c : cases) {
        // Assigning a fresh recorder empties the lists and restores the answers in place. The
        // object keeps its address, so the pointer given to SetShellActions in SetUp still holds.
        m_Shell = CRecordingShell();
        m_Shell.m_nFindAnswer = 31;
        Command(c.command);
        // The search is made once with the page's own address; a failed answer must stop the
        // dialog before it reaches OpenDocument.
        ASSERT_EQ(m_Shell.m_Found.size(), 1u);
        EXPECT_EQ(m_Shell.m_Found[0], c.address);
        EXPECT_TRUE(m_Shell.m_Opened.empty()) << "nothing opens without an associated program";

        m_Shell = CRecordingShell();
        Command(c.command);
        ASSERT_EQ(m_Shell.m_Opened.size(), 1u);
        EXPECT_EQ(m_Shell.m_Opened[0], std::wstring(L"open ") + c.address);
        EXPECT_EQ(m_Shell.m_nShow, SW_SHOWNORMAL);
    }
}

// IDOK is the command a dialog receives for the Enter key, so it is sent directly. What it does
// must depend on the focused button: nothing without one, the site's page when the site button has
// the focus.
TEST_F(LauncherDialog, EnterDoesNothingWithoutAFocusedButtonAndOpensTheSiteFromTheSiteButton)
{
    ASSERT_TRUE(m_bCreated);
    ::SetFocus(nullptr);
    Command(IDOK);
    EXPECT_TRUE(m_Shell.m_Found.empty());
    EXPECT_TRUE(m_Shell.m_Opened.empty());

    m_Dialog.GetSiteButton().SetFocus();
    ASSERT_EQ(::GetFocus(), m_Dialog.GetSiteButton().GetSafeHwnd());
    Command(IDOK);
    ASSERT_EQ(m_Shell.m_Opened.size(), 1u);
    EXPECT_EQ(m_Shell.m_Opened[0], L"open http://www.example.com/kav/");
}

namespace {

// A frame that cannot be made (as when the window cannot be created).
class CFailingFrame : public CMainFrame {
public:
    BOOL LoadFrame(UINT, DWORD, CWnd*, CCreateContext*) override
    {
        // An MFC frame deletes itself when its window cannot be created, and this one behaves the
        // same. After FALSE the caller must neither use nor delete the pointer.
        delete this;
        return FALSE;
    }
};

// Lets a test choose a frame that fails and collects the ids of start-up messages instead of
// showing them, as a modal box would block the test.
class CTestLauncherApp : public CLauncherApp {
public:
    bool m_bFailFrame = false;
    std::vector<UINT> m_Messages;

protected:
    CMainFrame* CreateMainFrame() override { return m_bFailFrame ? new CFailingFrame : CLauncherApp::CreateMainFrame(); }
    void ShowStartupMessage(UINT id) override { m_Messages.push_back(id); }
};

} // namespace

TEST(LauncherStartUp, AFrameThatCannotBeMadeShowsTheInitialisationMessageAndEnds)
{
    CTestLauncherApp app;
    app.m_bFailFrame = true;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.m_Messages, std::vector<UINT>{IDS_INIT_FAILED});
    // The failed frame has deleted itself, so a pointer left here would dangle.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// The first app stays alive for the whole test, because its hold on the mutex is what the second
// must run into. The second has to give up in InitInstance too, and without a message.
TEST(LauncherStartUp, TheInstanceMutexIsCreatedFirstAndOnlyOneLauncherGetsIt)
{
    CTestLauncherApp first;
    ASSERT_TRUE(first.ClaimSingleInstance());
    EXPECT_TRUE(first.HoldsInstanceMutex());
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
    EXPECT_NE(h, nullptr) << "the mutex exists once claimed";
    // An open handle keeps a named mutex in existence, so leaving this one open would make later
    // claims in this process fail.
    if (h)
        CloseHandle(h);

    // A launcher started meanwhile finds it at its own creation: it ends without a message.
    CTestLauncherApp second;
    EXPECT_FALSE(second.ClaimSingleInstance());
    EXPECT_FALSE(second.HoldsInstanceMutex());
    EXPECT_FALSE(second.InitInstance());
    EXPECT_TRUE(second.m_Messages.empty());
}

TEST(LauncherStartUp, StartsWithItsFrameAroundTheDialog)
{
    CTestLauncherApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    HWND frame = app.m_pMainWnd->GetSafeHwnd();
    EXPECT_EQ(FindWindowW(kFrameClassName, nullptr), frame);
    CRect rc;
    GetWindowRect(frame, &rc);
    EXPECT_EQ(rc.Width(), 440);
    EXPECT_EQ(rc.Height(), 480);
    const LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
    // The frame has no caption but keeps its system menu, so it can still be closed by the system
    // command.
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_EQ(GetMenu(frame), nullptr);
    HMENU system = GetSystemMenu(frame, FALSE);
    // GetMenuState answers -1 for an item that is not in the menu: Size and Maximize must be gone
    // and Close must remain.
    EXPECT_EQ(GetMenuState(system, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(system, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    // ID_APP_EXIT closes it.
    SendMessageW(frame, WM_COMMAND, ID_APP_EXIT, 0);
    // SendMessage waits for the handler, so the window must already be destroyed here.
    EXPECT_FALSE(IsWindow(frame));
    MSG msg;
    // Takes out whatever the closed frame left in this thread's queue, a quit message included, so
    // that it cannot reach the message loop of a later test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(LauncherDialog, TheButtonsLetThePointerThroughOnTheirStripsAndADragEndsWhenTheCaptureGoes)
{
    ASSERT_TRUE(m_bCreated);
    CLauncherButton& start = m_Dialog.GetStartButton();
    CRect rc;
    start.GetWindowRect(&rc);
    struct S_CASE {
        POINT offset;
        LRESULT expected;
    };
    // Offsets from the button's top left corner. Columns 0 to 216 and rows 0 to 20 are active: 228
    // - 11 = 217 is the first column let through, 30 - 9 = 21 the first row, and (216, 20) the
    // last active corner. HTTRANSPARENT hands the pointer to the window beneath.
    const S_CASE cases[] = {
        {{100, 10}, HTCLIENT},
        {{228 - 11, 10}, HTTRANSPARENT},
        {{228 - 1, 10}, HTTRANSPARENT},
        {{100, 30 - 9}, HTTRANSPARENT},
        {{228 - 12, 30 - 10}, HTCLIENT},
    };
    for (const S_CASE& c : cases)
        EXPECT_EQ(start.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.left + c.offset.x, rc.top + c.offset.y)), c.expected)
            << c.offset.x << "," << c.offset.y;

    m_Dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 200));
    EXPECT_TRUE(m_Dialog.IsDragging());
    EXPECT_EQ(::GetCapture(), m_Dialog.GetSafeHwnd());
    // Taking the capture sends WM_CAPTURECHANGED to the dialog, which must end the drag although
    // no button-up ever arrives.
    m_Parent.SetCapture();
    EXPECT_FALSE(m_Dialog.IsDragging()) << "the capture went to another window";
    ::ReleaseCapture();

    m_Dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 200));
    EXPECT_TRUE(m_Dialog.IsDragging());
    // The other way a drag is broken off: the system cancels the mode while the dialog still has
    // the capture.
    m_Dialog.SendMessage(WM_CANCELMODE);
    EXPECT_FALSE(m_Dialog.IsDragging());
    ::ReleaseCapture();
}

TEST(LauncherResources, MessagesAreTheJapaneseTextsOfTheStringTable)
{
    struct S_CASE {
        UINT id;
        const wchar_t* text;
    };
    const S_CASE cases[] = {
        {IDS_INIT_FAILED, L"\x30A2\x30D7\x30EA\x30B1\x30FC\x30B7\x30E7\x30F3\x3092\x521D\x671F\x5316\x3067\x304D\x307E\x305B\x3093"
                          L"\x3067\x3057\x305F\x3002"},
        {128, L"Sorvanti Dizizo Benchmark"},
    };
    for (const S_CASE& c : cases) {
        wchar_t text[512] = {};
        LoadStringW(GetModuleHandleW(nullptr), c.id, text, 512);
        EXPECT_STREQ(text, c.text) << c.id;
    }
    for (UINT id : {IDS_NOT_INSTALLED, IDS_CANNOT_START}) {
        wchar_t text[512] = {};
        // Also keeps the index below valid: with an empty string, wcslen(text) - 1 would lie
        // outside the array.
        ASSERT_GT(LoadStringW(GetModuleHandleW(nullptr), id, text, 512), 10);
        // Japanese text: every string ends with the ideographic full stop.
        EXPECT_EQ(text[wcslen(text) - 1], L'\x3002') << id;
    }
}

TEST(LauncherStartUp, OfLaunchersStartingTogetherExactlyOneClaimsTheInstance)
{
    // Two claims released at the same moment, many times: looking for the mutex before creating
    // it would let both through now and then.
    constexpr int kRounds = 200;
    // The two variables form a gate passed twice a round. Each thread adds to arrived when it
    // reaches the gate and spins until round changes: r + 1 lets the claims go, -(r + 1) lets the
    // threads move on. Counting from r + 1 keeps both values apart from the initial 0, which has
    // no distinct negative.
    std::atomic<int> arrived{0};
    std::atomic<int> round{0};
    int wins[2][kRounds] = {};
    CNamedMutex holders[2];
    // Each thread writes only its own row of wins. The main thread reads a result after both have
    // added to arrived, and that atomic step makes the plain ints visible to it.
    auto claimer = [&](int who) {
        for (int r = 0; r < kRounds; ++r) {
            ++arrived;
            while (round.load() != r + 1) {
            }
            wins[who][r] = ClaimSingleInstance(holders[who]) ? 1 : 0;
            ++arrived;
            while (round.load() != -(r + 1)) {
            }
        }
    };
    std::thread a(claimer, 0), b(claimer, 1);
    int bad = 0;
    for (int r = 0; r < kRounds; ++r) {
        while (arrived.load() != 2) {
        }
        // Reset before round changes; done afterwards, it could wipe out the arrival of a thread
        // already released.
        arrived = 0;
        round = r + 1;
        while (arrived.load() != 2) {
        }
        arrived = 0;
        // Failures are counted, not asserted here, because leaving the function with unjoined
        // threads would terminate the program.
        if (wins[0][r] + wins[1][r] != 1)
            ++bad;
        // Closed while both threads wait at the second gate, so each round starts with no holder
        // of the mutex.
        holders[0].Close();
        holders[1].Close();
        round = -(r + 1);
    }
    a.join();
    b.join();
    EXPECT_EQ(bad, 0) << "rounds in which not exactly one launcher claimed the instance";
}

}  // namespace CALYXO_TEST_FILE
