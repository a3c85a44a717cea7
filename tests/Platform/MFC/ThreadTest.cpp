// Threads: a worker thread posting to the user-interface thread's window, a user-interface
// thread created by class with its own message loop, and clean shut-down by WM_QUIT.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Sent to a window, with the number in wParam.
constexpr UINT WM_WORKER_RESULT = WM_APP + 10;
// Sent to a thread's queue with no window, so it needs an ON_THREAD_MESSAGE entry.
constexpr UINT WM_THREAD_WORK = WM_APP + 20;

// Filled only by the frame's handler, which runs on the thread that owns the window, so no lock is
// needed. The two vectors grow together, one entry per message.
struct WorkerResults {
    std::vector<int> values;
    std::vector<DWORD> threads;
};
WorkerResults g_results;

class CWorkerFrame : public CFrameWnd {
public:
    afx_msg LRESULT OnWorkerResult(WPARAM wp, LPARAM)
    {
        g_results.values.push_back(static_cast<int>(wp));
        g_results.threads.push_back(GetCurrentThreadId());
        // 3 is the last number WorkerProc posts. If that loop changes, this test has to change
        // with it, or the window stays open and the message loop never ends.
        if (wp == 3)
            DestroyWindow(); // the main window going away ends the loop
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkerFrame, CFrameWnd)
    ON_MESSAGE(WM_WORKER_RESULT, OnWorkerResult)
END_MESSAGE_MAP()

struct WorkerParams {
    // Stored by InitInstance before the worker is resumed. The other two fields are written by the
    // worker and read by the test only after the thread has ended.
    HWND target;
    CWinThread* seenAsCurrent;
    HWND seenAsMainWindow;
};

UINT AFX_CDECL WorkerProc(LPVOID param)
{
    WorkerParams* p = static_cast<WorkerParams*>(param);
    p->seenAsCurrent = AfxGetThread();
    // A new thread sees the application's main window as its own.
    CWnd* main = AfxGetMainWnd();
    p->seenAsMainWindow = main ? main->GetSafeHwnd() : nullptr;
    // Posting returns at once, so the worker does not depend on the loop having started. Posted
    // messages keep their order, which makes 3 the last to arrive.
    for (int i = 1; i <= 3; ++i)
        main->PostMessage(WM_WORKER_RESULT, static_cast<WPARAM>(i), 0);
    // The return value becomes the thread's exit code, which the test reads back.
    return 1234;
}

class CWorkerApp : public CWinApp {
public:
    // The worker receives a pointer to this member, so the application object has to outlive the
    // thread; the test waits for the thread before it lets the object go.
    WorkerParams m_Params = {};
    CWinThread* m_pWorker = nullptr;
    BOOL InitInstance() override
    {
        CWorkerFrame* frame = new CWorkerFrame;
        if (!frame->Create(nullptr, _T("Worker test")))
            return FALSE;
        // Set before the worker exists, because the worker looks up its target through
        // AfxGetMainWnd.
        m_pMainWnd = frame;
        m_Params.target = frame->GetSafeHwnd();
        m_pWorker = AfxBeginThread(WorkerProc, &m_Params, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (!m_pWorker)
            return FALSE;
        // Cleared while the thread is still suspended. Once running, the worker could finish and
        // delete its object before the flag was changed, leaving m_pWorker dangling.
        m_pWorker->m_bAutoDelete = FALSE;
        m_pWorker->ResumeThread();
        return TRUE;
    }
};

TEST(Threads, WorkerThreadPostsToTheMainWindowAndTheLoopEndsWithTheWindow)
{
    // The results are global, so an earlier run in the same process would otherwise leave its
    // numbers in them.
    g_results = WorkerResults();
    CWorkerApp app;
    // Runs InitInstance and the message loop, and returns once the third message has destroyed the
    // frame.
    int code = AfxWinMain(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(_T("")), SW_HIDE);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_results.values, (std::vector<int>{1, 2, 3}));
    for (DWORD id : g_results.threads)
        EXPECT_EQ(id, GetCurrentThreadId());
    ASSERT_NE(app.m_pWorker, nullptr);
    // The loop can end while the worker is still between its last post and its return, so the exit
    // code and the fields are read only after this wait.
    ASSERT_EQ(WaitForSingleObject(app.m_pWorker->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeThread(app.m_pWorker->m_hThread, &exitCode);
    EXPECT_EQ(exitCode, 1234u);
    EXPECT_EQ(app.m_Params.seenAsCurrent, app.m_pWorker);
    EXPECT_EQ(app.m_Params.seenAsMainWindow, app.m_Params.target);
    EXPECT_EQ(app.m_pWorker->m_pMainWnd, nullptr);
    // With auto-delete off, the object and its thread handle stay valid after the thread's end and
    // belong to the test.
    delete app.m_pWorker;
}

// Counts destructor runs. It is atomic because an auto-deleting thread object is destroyed on its
// own thread while the test reads the count from another.
std::atomic<int> g_deleted{0};

class CTestUIThread : public CWinThread {
    DECLARE_DYNCREATE(CTestUIThread)
public:
    ~CTestUIThread() override { ++g_deleted; }
    // Static, since the framework creates the object from its class. A test must set it before
    // starting the thread, because InitInstance signals it.
    static HANDLE s_started;
    // This and the members below are written on the new thread; the test reads them after a wait
    // has shown that the writes are done.
    std::vector<int> m_Work;
    int m_nTimers = 0;
    DWORD m_nRunningOn = 0;
    BOOL m_bExited = FALSE;

    BOOL InitInstance() override
    {
        m_nRunningOn = GetCurrentThreadId();
        // Signalled after the thread id is stored, so a waiting test can rely on m_nRunningOn.
        SetEvent(s_started);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Timer messages are taken here and never dispatched, as the sound thread does.
        if (pMsg->message == WM_TIMER) {
            ++m_nTimers;
            // TRUE tells the message loop that the message is dealt with.
            return TRUE;
        }
        return CWinThread::PreTranslateMessage(pMsg);
    }
    int ExitInstance() override
    {
        m_bExited = TRUE;
        // The base supplies the exit code from WM_QUIT, so its result has to be passed on.
        return CWinThread::ExitInstance();
    }
    afx_msg void OnWork(WPARAM wp, LPARAM) { m_Work.push_back(static_cast<int>(wp)); }
    DECLARE_MESSAGE_MAP()
};
HANDLE CTestUIThread::s_started = nullptr;

IMPLEMENT_DYNCREATE(CTestUIThread, CWinThread)
BEGIN_MESSAGE_MAP(CTestUIThread, CWinThread)
    ON_THREAD_MESSAGE(WM_THREAD_WORK, OnWork)
END_MESSAGE_MAP()

TEST(Threads, UserInterfaceThreadHandlesThreadMessagesAndEndsOnQuitWithItsCode)
{
    // An auto-reset event that starts unsignalled: the wait below succeeds only after InitInstance
    // has run.
    CTestUIThread::s_started = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    CTestUIThread* thread = static_cast<CTestUIThread*>(
        AfxBeginThread(RUNTIME_CLASS(CTestUIThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->IsKindOf(RUNTIME_CLASS(CTestUIThread)));
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(CTestUIThread::s_started, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(thread->m_nRunningOn, thread->m_nThreadID);
    EXPECT_NE(thread->m_nRunningOn, GetCurrentThreadId());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(thread->PostThreadMessage(WM_THREAD_WORK, static_cast<WPARAM>(i), 0));
        EXPECT_TRUE(thread->PostThreadMessage(WM_TIMER, 0, 0));
    }
    // It queues behind the six messages above, so those are handled first. Its wParam, 5, becomes
    // the exit code.
    EXPECT_TRUE(thread->PostThreadMessage(WM_QUIT, 5, 0));
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeThread(thread->m_hThread, &exitCode);
    EXPECT_EQ(exitCode, 5u);
    EXPECT_TRUE(thread->m_bExited);
    EXPECT_EQ(thread->m_Work, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(thread->m_nTimers, 3);
    int before = g_deleted;
    delete thread;
    EXPECT_EQ(g_deleted, before + 1);
    CloseHandle(CTestUIThread::s_started);
}

TEST(Threads, AutoDeletingThreadObjectGoesAwayWhenItsThreadEnds)
{
    CTestUIThread::s_started = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    int before = g_deleted;
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CTestUIThread));
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(CTestUIThread::s_started, 5000), WAIT_OBJECT_0);
    // The id is read while the object surely exists: the thread stays in its loop until WM_QUIT is
    // posted.
    DWORD id = thread->m_nThreadID;
    // The object will delete itself, so its own handle cannot be waited on. This separate handle
    // remains valid until the test closes it.
    HANDLE h = OpenThread(SYNCHRONIZE, FALSE, id);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_EQ(g_deleted, before + 1);
    CloseHandle(CTestUIThread::s_started);
}

// A worker that wraps a window and a menu in temporary objects of its own thread, then ends.
UINT WrapAndEnd(LPVOID)
{
    // Handles without a permanent object get a temporary wrapper in the calling thread's map, so
    // this leaves entries behind for the thread's end to deal with.
    CWnd* desktop = CWnd::FromHandle(::GetDesktopWindow());
    HMENU menu = ::CreateMenu();
    CMenu* wrapped = CMenu::FromHandle(menu);
    const UINT ok = desktop != nullptr && wrapped != nullptr ? 0 : 1;
    ::DestroyMenu(menu);
    return ok;
}

// Threads that used temporary wrappers end without the runtime tearing their maps down in
// thread storage it has already freed. Wine's heap checks (warn+heap) fill every freed block, so
// such a teardown faults at once; the threads therefore run in a child process of this program
// that has the checks on (the variable marks the child), and the parent checks its exit code.
TEST(Threads, ThreadsThatWrappedWindowsEndCleanlyUnderHeapChecks)
{
    // A result of 0 means the variable is unset, so this is the parent. The child finds "1", gets
    // a non-zero size and skips to the loop below.
    if (GetEnvironmentVariableW(L"CALYXO_THREAD_HEAP_CHILD", nullptr, 0) == 0) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // The quotes keep a path with spaces in one piece, and the filter limits the child to this
        // one test.
        std::wstring line = L"\"" + std::wstring(self) +
                            L"\" --gtest_filter=Threads.ThreadsThatWrappedWindowsEndCleanlyUnderHeapChecks";
        // CreateProcessW may modify the command line, so it needs a writable buffer with its own
        // terminator.
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(0);
        wchar_t debug[256] = {};
        const DWORD hadDebug = GetEnvironmentVariableW(L"WINEDEBUG", debug, 256);
        SetEnvironmentVariableW(L"CALYXO_THREAD_HEAP_CHILD", L"1");
        SetEnvironmentVariableW(L"WINEDEBUG", L"-all,warn+heap");
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        const BOOL started =
            CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        // The child took its copy of the environment when it was created, so both variables can be
        // put back at once. This happens before the assertion, which could leave the function
        // early.
        SetEnvironmentVariableW(L"CALYXO_THREAD_HEAP_CHILD", nullptr);
        SetEnvironmentVariableW(L"WINEDEBUG", hadDebug != 0 ? debug : nullptr);
        ASSERT_TRUE(started);
        const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
        // A child that hangs is ended so that it does not outlive the test.
        if (waited != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 2);
        // Starts as a failure, so an exit code that could not be read does not pass for success.
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_EQ(WAIT_OBJECT_0, waited) << "the child did not end";
        EXPECT_EQ(0u, code) << "a thread's end failed in the child (its output is above)";
        // Without this return the parent would run the threads itself, without the heap checks.
        return;
    }
    // Each thread has ended completely before the next one starts.
    for (int round = 0; round < 4; ++round) {
        CWinThread* thread = AfxBeginThread(WrapAndEnd, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(thread, nullptr);
        thread->m_bAutoDelete = FALSE;
        thread->ResumeThread();
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread->m_hThread, 10000));
        DWORD code = 1;
        GetExitCodeThread(thread->m_hThread, &code);
        EXPECT_EQ(0u, code);
        delete thread;
    }
}

TEST(Threads, ThreadClassesThatAreNotThreadsAreRefused)
{
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CFrameWnd)), nullptr);
    // The cast selects the overload that takes a procedure; a bare null would not say which one is
    // meant.
    EXPECT_EQ(AfxBeginThread(static_cast<AFX_THREADPROC>(nullptr), nullptr), nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
