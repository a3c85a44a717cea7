// The application's message loop under Wine with real windows and messages: the idle-count
// sequence, the order in which a message meets pre-translation and the message map, default
// processing of unhandled messages, and the exit code.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Exercises the framework's application loop and message maps by letting small applications and
// windows record what happens to them. Most loop tests build a CWinApp object on the stack and
// enter through RunApp. InitInstance then creates a CTestFrame, OnIdle posts the next messages,
// and handlers append words to the shared g_log, which is compared as one string at the end. The
// message map tests run no application loop and send messages straight to a window instead. Since
// g_log outlives each test, a test that reads it clears it first. Messages left in the thread's
// queue also carry over, so some tests drain it.
constexpr UINT WM_TEST_FIRST = WM_APP + 1;
constexpr UINT WM_TEST_SECOND = WM_APP + 2;
// Neither CTestFrame nor CPlainWnd has a map entry for this one, so it can only end in default
// processing.
constexpr UINT WM_TEST_UNHANDLED = WM_APP + 3;
// CTestFrame does have a handler for this message, so that a failure to stop it in pre-translation
// would show in the log.
constexpr UINT WM_TEST_CONSUMED = WM_APP + 4;
// The next id, ID_TEST_COMMAND + 1, must stay without a map entry, because a test sends it as the
// unknown command.
constexpr UINT ID_TEST_COMMAND = 0x1234;

// What happened, in order, as short words (so a failure prints the whole sequence).
std::vector<std::string> g_log;

void Log(const std::string& s)
{
    g_log.push_back(s);
}

// A window class whose own procedure records what reaches default processing.
LRESULT CALLBACK RecordingClassProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only this message is logged. Creating and destroying a window sends many others, which would
    // make the sequence unpredictable.
    if (msg == WM_TEST_UNHANDLED)
        Log("default:" + std::to_string(wp));
    return ::DefWindowProc(hWnd, msg, wp, lp);
}

// Registers the class on the first call and afterwards just returns its name, so that several
// tests can use it in any order within one process.
LPCTSTR RecordingClassName()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = RecordingClassProc;
        wc.hInstance = ::GetModuleHandle(nullptr);
        wc.lpszClassName = _T("CalyxoMfcTestRecording");
        ::RegisterClass(&wc);
        registered = true;
    }
    return _T("CalyxoMfcTestRecording");
}

// Instances are made with new and never deleted by the tests, because the frame deletes itself
// when its window is destroyed. A pointer to it must not be used after that.
class CTestFrame : public CFrameWnd {
public:
    // The results 11 and 22 differ from each other and from the 0 of default processing, so a
    // sender can tell which handler answered.
    afx_msg LRESULT OnFirst(WPARAM wp, LPARAM) { Log("first:" + std::to_string(wp)); return 11; }
    afx_msg LRESULT OnSecond(WPARAM wp, LPARAM) { Log("second:" + std::to_string(wp)); return 22; }
    afx_msg LRESULT OnConsumed(WPARAM, LPARAM) { Log("consumed-dispatched"); return 0; }
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) { Log("kick-dispatched"); return 0; }
    afx_msg void OnTestCommand() { Log("command"); }
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        Log("create");
        // The base class result is passed on, since -1 from WM_CREATE would cancel the window.
        return CFrameWnd::OnCreate(cs);
    }
    afx_msg void OnDestroy()
    {
        Log("destroy");
        CFrameWnd::OnDestroy();
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // The limit keeps system messages such as painting and activation out of the log; their
        // number and order vary.
        if (pMsg->message >= WM_APP)
            Log("frame-pretranslate");
        return CFrameWnd::PreTranslateMessage(pMsg);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_TEST_FIRST, OnFirst)
    ON_MESSAGE(WM_TEST_SECOND, OnSecond)
    ON_MESSAGE(WM_TEST_CONSUMED, OnConsumed)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_COMMAND(ID_TEST_COMMAND, OnTestCommand)
END_MESSAGE_MAP()

// An application that records its idle calls and posts the next step of a script whenever an
// idle phase ends.
class CIdleApp : public CWinApp {
public:
    // Idle phases end when OnIdle answers FALSE; after `phases` phases the app closes its frame.
    int m_nPhases = 3;
    // With 1 an idle phase has the counts 0 and 1; with 4 it has 0 to 4, five calls, the last of
    // which answers FALSE.
    LONG m_nIdleLimit = 1; // OnIdle answers TRUE below this count
    // Number of idle phases finished so far. It is also sent as the wParam of the next message,
    // which gives "first:1" and then "first:2".
    int m_nPhase = 0;

    BOOL InitInstance() override
    {
        CTestFrame* frame = new CTestFrame;
        if (!frame->Create(nullptr, _T("Idle test"), WS_OVERLAPPEDWINDOW))
            return FALSE;
        // OnIdle posts to this window and finally destroys it, so it must be set before the loop
        // starts.
        m_pMainWnd = frame;
        return TRUE;
    }
    BOOL OnIdle(LONG lCount) override
    {
        Log("idle:" + std::to_string(lCount));
        // The base class still gets its idle call, but its answer is dropped so that the limit
        // alone decides the length of a phase.
        CWinApp::OnIdle(lCount);
        BOOL more = lCount < m_nIdleLimit;
        if (!more) {
            ++m_nPhase;
            // With three phases, the first two post messages 1 and 2 and the third destroys the
            // frame. Either way something is queued before FALSE is returned, so the loop does not
            // wait forever.
            if (m_nPhase < m_nPhases)
                m_pMainWnd->PostMessage(WM_TEST_FIRST, static_cast<WPARAM>(m_nPhase));
            else
                m_pMainWnd->DestroyWindow();
        }
        return more;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message >= WM_APP)
            Log("app-pretranslate");
        if (pMsg->message == WM_TEST_CONSUMED)
            return TRUE;
        // The base class passes the message on to the frame, which is why "app-pretranslate" comes
        // before "frame-pretranslate".
        return CWinApp::PreTranslateMessage(pMsg);
    }
    int ExitInstance() override
    {
        Log("exit");
        return CWinApp::ExitInstance();
    }
};

// AfxWinMain takes no application argument; it runs the one whose constructor last made it
// current. The parameter only makes callers have such an object alive.
int RunApp(CWinApp& app)
{
    (void)app;
    return AfxWinMain(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(_T("")), SW_SHOWNOACTIVATE);
}

// Puts a space after every word, the last included, so expectations written as literals must end
// in a space, as in "exit ".
std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& e : v)
        s += e + " ";
    return s;
}

TEST(AppLoop, IdleCountRestartsAtZeroAfterEachPostedMessage)
{
    g_log.clear();
    CIdleApp app;
    // Constructing the object is enough to make it the current application, and RunApp relies on
    // this.
    ASSERT_EQ(AfxGetApp(), &app);
    int code = RunApp(app);
    EXPECT_EQ(code, 0);
    // Three idle phases of counts 0 and 1; a message between them restarts the count at 0; the
    // frame's destruction posts WM_QUIT (exit code 0).
    std::vector<std::string> expected = {"create",   "idle:0",  "idle:1", "app-pretranslate", "frame-pretranslate",
                                         "first:1",  "idle:0",  "idle:1", "app-pretranslate", "frame-pretranslate",
                                         "first:2",  "idle:0",  "idle:1", "destroy",           "exit"};
    EXPECT_EQ(Join(g_log), Join(expected));
    // The frame has deleted itself by now, so the framework must have cleared the pointer rather
    // than leave it dangling.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// Two phases with a limit of 4: one message lies between them, and the count climbs to 4 both
// times.
TEST(AppLoop, IdleCountGrowsWhileOnIdleAsksForMore)
{
    g_log.clear();
    CIdleApp app;
    app.m_nPhases = 2;
    app.m_nIdleLimit = 4;
    RunApp(app);
    std::vector<std::string> expected = {"create", "idle:0", "idle:1", "idle:2", "idle:3", "idle:4",
                                         "app-pretranslate", "frame-pretranslate", "first:1",
                                         "idle:0", "idle:1", "idle:2", "idle:3", "idle:4", "destroy", "exit"};
    EXPECT_EQ(Join(g_log), Join(expected));
}

// An application that drives itself by a script of posted messages, for routing tests.
class CRoutingApp : public CWinApp {
public:
    std::vector<UINT> m_Script;
    // The count returns to 0 after a message is handled, so without this flag the script would be
    // posted again.
    bool m_bPosted = false;
    int m_nQuitCode = 0;

    BOOL InitInstance() override
    {
        CTestFrame* frame = new CTestFrame;
        if (!frame->Create(nullptr, _T("Routing test"), WS_OVERLAPPEDWINDOW))
            return FALSE;
        m_pMainWnd = frame;
        return TRUE;
    }
    BOOL OnIdle(LONG lCount) override
    {
        CWinApp::OnIdle(lCount);
        if (lCount == 0 && !m_bPosted) {
            m_bPosted = true;
            // Windows hands out WM_QUIT only when no posted messages remain, so the whole script
            // is handled before the loop ends. The 5 reappears in "second:5".
            for (UINT msg : m_Script)
                m_pMainWnd->PostMessage(msg, 5);
            ::PostQuitMessage(m_nQuitCode);
        }
        return lCount < 1;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message >= WM_APP)
            Log("app-pretranslate");
        if (pMsg->message == WM_KICKIDLE)
            Log("kick-pretranslated");
        // Returning TRUE without calling the base class means the frame is not asked and the
        // message is not dispatched.
        if (pMsg->message == WM_TEST_CONSUMED)
            return TRUE;
        return CWinApp::PreTranslateMessage(pMsg);
    }
};

TEST(AppLoop, PreTranslationRunsBeforeTheMessageMapAndCanConsumeAMessage)
{
    g_log.clear();
    CRoutingApp app;
    // The kick-idle message only wakes the loop: it is neither pre-translated nor dispatched.
    app.m_Script = {WM_KICKIDLE, WM_TEST_CONSUMED, WM_TEST_SECOND};
    app.m_nQuitCode = 42;
    int code = RunApp(app);
    EXPECT_EQ(code, 42);
    // The first "app-pretranslate" is the consumed message, which leaves no further trace. The
    // other three words after it belong to WM_TEST_SECOND. "exit" is absent because this
    // application does not override ExitInstance.
    std::vector<std::string> expected = {"create", "app-pretranslate", "app-pretranslate", "frame-pretranslate",
                                         "second:5"};
    EXPECT_EQ(Join(g_log), Join(expected));
    // The loop ended on WM_QUIT with the frame still open; the test closes it.
    ASSERT_NE(app.m_pMainWnd, nullptr);
    app.m_pMainWnd->DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    // Destroying the main frame posts another WM_QUIT. It has to be removed here, or the next loop
    // on this thread would end at once.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// SendMessage calls the window procedure directly, past any loop, so no pre-translation words
// appear although the messages lie above WM_APP.
TEST(MessageMap, SentMessagesReachTheirHandlerAndReturnItsResult)
{
    g_log.clear();
    CTestFrame* frame = new CTestFrame;
    ASSERT_TRUE(frame->Create(nullptr, _T("Dispatch test")));
    // The handle is kept in a local because the frame object is gone by the time the last checks
    // need it.
    HWND hWnd = frame->GetSafeHwnd();
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), frame);
    EXPECT_EQ(::SendMessage(hWnd, WM_TEST_FIRST, 3, 0), 11);
    EXPECT_EQ(::SendMessage(hWnd, WM_TEST_SECOND, 4, 0), 22);
    // A menu command (no control) reaches ON_COMMAND.
    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(ID_TEST_COMMAND, 0), 0);
    // A command id with no entry is left alone.
    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(ID_TEST_COMMAND + 1, 0), 0);
    std::vector<std::string> expected = {"create", "first:3", "second:4", "command"};
    EXPECT_EQ(Join(g_log), Join(expected));
    frame->DestroyWindow(); // the frame deletes itself
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

// Lives on the stack, unlike CTestFrame, so it must be destroyed as a window while the object
// still exists.
class CPlainWnd : public CWnd {
public:
    afx_msg LRESULT OnFirst(WPARAM wp, LPARAM) { Log("plain-first:" + std::to_string(wp)); return 1; }
    // Stops the timer on its first message so that it is logged once.
    afx_msg void OnTimer(UINT_PTR id) { Log("timer:" + std::to_string(id)); KillTimer(id); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPlainWnd, CWnd)
    ON_MESSAGE(WM_TEST_FIRST, OnFirst)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(MessageMap, UnhandledMessagesReachTheWindowClassProcedure)
{
    g_log.clear();
    CPlainWnd wnd;
    // The window class has its own procedure, so the framework has to put itself in front of it
    // and forward what the map does not handle.
    ASSERT_TRUE(wnd.CreateEx(0, RecordingClassName(), _T("plain"), WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    ::SendMessage(wnd.GetSafeHwnd(), WM_TEST_FIRST, 1, 0);
    ::SendMessage(wnd.GetSafeHwnd(), WM_TEST_UNHANDLED, 2, 0);
    // A real timer message, dispatched by the loop, to the ON_WM_TIMER handler.
    wnd.SetTimer(77, 1);
    MSG msg;
    DWORD start = ::GetTickCount();
    // Ends at the third log entry or after five seconds. The unsigned subtraction stays right when
    // the tick count wraps, and PeekMessage does not block, so the deadline is kept.
    while (g_log.size() < 3 && ::GetTickCount() - start < 5000) {
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        } else {
            ::Sleep(1);
        }
    }
    std::vector<std::string> expected = {"plain-first:1", "default:2", "timer:77"};
    EXPECT_EQ(Join(g_log), Join(expected));
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
}

TEST(MessageMap, WindowClassesWithTheFrameworkProcedureNeedNoSubclassing)
{
    g_log.clear();
    WNDCLASS wc = {};
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = ::GetModuleHandle(nullptr);
    wc.lpszClassName = _T("CalyxoMfcTestFrameworkClass");
    EXPECT_TRUE(AfxRegisterClass(&wc));
    EXPECT_TRUE(AfxRegisterClass(&wc)); // already there: still fine
    CTestFrame* frame = new CTestFrame;
    ASSERT_TRUE(frame->Create(wc.lpszClassName, _T("framework class")));
    HWND hWnd = frame->GetSafeHwnd();
    // The class already names AfxWndProc, so the window must still have it unchanged, with no
    // other procedure put in front.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(hWnd, GWLP_WNDPROC)), AfxWndProc);
    EXPECT_EQ(::SendMessage(hWnd, WM_TEST_SECOND, 9, 0), 22);
    // Default processing still answers (DefWindowProc keeps the text).
    ::SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(_T("renamed")));
    TCHAR text[32] = {};
    ::GetWindowText(hWnd, text, 32);
    EXPECT_STREQ(text, _T("renamed"));
    frame->DestroyWindow();
    EXPECT_EQ(Join(g_log), "create second:9 destroy ");

    // Generated classes are registered once per parameter set.
    LPCTSTR a = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    LPCTSTR b = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    LPCTSTR c = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    // This compares addresses, not text: equal parameters must give back the very same name. The
    // next check compares contents, so the names really differ.
    EXPECT_EQ(a, b);
    EXPECT_NE(CString(a), CString(c));
    WNDCLASS info = {};
    EXPECT_TRUE(GetClassInfo(::GetModuleHandle(nullptr), a, &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
}

TEST(MessageMap, FromHandleWrapsForeignWindowsTemporarily)
{
    // Created through the plain Windows call, so the framework has no object of its own for this
    // window.
    HWND hWnd = ::CreateWindow(RecordingClassName(), _T("foreign"), WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                               ::GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(hWnd, nullptr);
    CWnd* temp = CWnd::FromHandle(hWnd);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->GetSafeHwnd(), hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    // Until the temporary map is cleared, asking again yields the same wrapper. After
    // DeleteTempMap, temp must not be used.
    EXPECT_EQ(CWnd::FromHandle(hWnd), temp);
    CWnd::DeleteTempMap();
    EXPECT_TRUE(::IsWindow(hWnd)); // freeing the wrapper leaves the window alone
    ::DestroyWindow(hWnd);
}

// Closes the first message box that appears with the given caption, after reading its text.
struct MessageBoxCloser {
    // Must be set before the thread starts, because Run reads it at once.
    CString caption;
    // Written by the thread and read by the test only after the thread has ended, so no lock is
    // needed.
    CString seenText;
    HANDLE thread = nullptr;
    static DWORD WINAPI Run(LPVOID p)
    {
        MessageBoxCloser* self = static_cast<MessageBoxCloser*>(p);
        // 500 tries, 10 ms apart, give about five seconds, well inside the ten seconds the test
        // waits for the thread.
        for (int i = 0; i < 500; ++i) {
            // "#32770" is the window class Windows uses for dialogs, message boxes included.
            HWND box = ::FindWindow(_T("#32770"), self->caption);
            if (box) {
                TCHAR text[256] = {};
                ::GetDlgItemText(box, 0xFFFF, text, 256);
                // The text is taken before OK is posted, since the box and its controls vanish
                // afterwards.
                self->seenText = text;
                ::PostMessage(box, WM_COMMAND, IDOK, 0);
                return 0;
            }
            ::Sleep(10);
        }
        return 1;
    }
};

TEST(AppLoop, MessageBoxesCarryTheApplicationNameAsCaption)
{
    class CNamedApp : public CWinApp {
    public:
        CNamedApp() : CWinApp(_T("Calyxo MFC Test App")) {}
    };
    CNamedApp app;
    // No AfxWinMain runs here, so the test does the framework's start-up itself and matches it
    // with AfxWinTerm.
    AfxWinInit(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(_T("")), SW_HIDE);
    EXPECT_EQ(CString(AfxGetAppName()), _T("Calyxo MFC Test App"));
    MessageBoxCloser closer;
    closer.caption = AfxGetAppName();
    // AfxMessageBox blocks this thread until the box is closed, so the closing has to come from
    // another one.
    closer.thread = ::CreateThread(nullptr, 0, MessageBoxCloser::Run, &closer, 0, nullptr);
    CString text;
    text.Format(_T("Boot Error[%d]"), 4);
    EXPECT_EQ(AfxMessageBox(text, MB_OK | MB_ICONSTOP), IDOK);
    // The thread holds a pointer to closer, a local variable, so it must have ended before the
    // test reads or leaves it.
    ASSERT_EQ(::WaitForSingleObject(closer.thread, 10000), WAIT_OBJECT_0);
    DWORD found = 1;
    ::GetExitCodeThread(closer.thread, &found);
    ::CloseHandle(closer.thread);
    EXPECT_EQ(found, 0u) << "no message box with the application's name appeared";
    EXPECT_EQ(closer.seenText, _T("Boot Error[4]"));
    AfxWinTerm();
}

TEST(AppLoop, FailedInitInstanceRunsExitInstanceWithoutTheLoop)
{
    class CFailingApp : public CWinApp {
    public:
        BOOL InitInstance() override { return FALSE; }
        BOOL OnIdle(LONG) override { Log("idle"); return FALSE; }
        // The 3 must come back as the exit code, which shows that ExitInstance decides it even
        // when the loop never ran.
        int ExitInstance() override { Log("exit"); return 3; }
    };
    g_log.clear();
    CFailingApp app;
    EXPECT_EQ(RunApp(app), 3);
    EXPECT_EQ(Join(g_log), "exit ");
}

} // namespace

namespace {

// Modal loops that Windows runs itself (here a dialog box) offer their messages to the thread's
// ProcessMessageFilter; a timer of the main window keeps arriving there.
constexpr UINT_PTR kModalTimer = 0x131A2A2;

// Counts the main window's timer messages as the dialog's own loop offers them, and closes the
// dialog at the third.
class CModalApp : public CWinApp {
public:
    int m_nTimerMessages = 0;
    // Null until the dialog receives WM_INITDIALOG, which happens before its modal loop starts.
    HWND m_hDialog = nullptr;
    BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override
    {
        if (code == MSGF_DIALOGBOX && lpMsg && lpMsg->message == WM_TIMER && lpMsg->wParam == kModalTimer) {
            // The count is compared with exactly 3, so EndDialog is called once even if more timer
            // messages follow.
            if (++m_nTimerMessages == 3 && m_hDialog)
                EndDialog(m_hDialog, 7);
            // TRUE marks the message as handled, so the dialog loop does not dispatch it to the
            // frame.
            return TRUE;
        }
        return CWinApp::ProcessMessageFilter(code, lpMsg);
    }
};

// DialogBoxIndirect passes no user value to the dialog procedure, so the application object
// reaches it this way. It is valid only while the test runs.
CModalApp* g_modalApp = nullptr;

INT_PTR CALLBACK ModalDialogProc(HWND hDlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        g_modalApp->m_hDialog = hDlg;
        return TRUE;
    }
    return FALSE;
}

TEST(AppLoop, ModalLoopsHandTheirMessagesToProcessMessageFilter)
{
    CModalApp app;
    g_modalApp = &app;
    AfxWinInit(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(_T("")), SW_HIDE);
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, _T("Modal test")));
    app.m_pMainWnd = frame;
    frame->SetTimer(kModalTimer, 10);

    // An empty dialog template: style, no items, position and size, no menu, class or title.
    struct {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tmpl = {};
    tmpl.t.style = WS_POPUP | WS_CAPTION;
    tmpl.t.cx = 50;
    tmpl.t.cy = 20;
    // Blocks until the filter calls EndDialog, whose second argument, 7, becomes the result.
    INT_PTR result = DialogBoxIndirect(::GetModuleHandle(nullptr), &tmpl.t, frame->GetSafeHwnd(), ModalDialogProc);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(app.m_nTimerMessages, 3);
    frame->KillTimer(kModalTimer);
    frame->DestroyWindow();
    MSG msg;
    // The frame was the main window, so a WM_QUIT may be waiting and must not reach a later test.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    AfxWinTerm();
    g_modalApp = nullptr;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
