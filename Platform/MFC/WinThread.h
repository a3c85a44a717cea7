#pragma once
// CWinThread: a thread with the framework's message loop (user-interface threads) or a plain
// controlling function (worker threads), started through AfxBeginThread.
//
// The loop (Run) alternates an idle phase and a pumping phase: while no message waits it calls
// OnIdle(0), OnIdle(1), ... until OnIdle returns FALSE; then it pumps messages (PumpMessage)
// while any wait. After a message that IsIdleMessage accepts, the next idle phase starts again
// at count 0. PumpMessage returns FALSE on WM_QUIT, and Run returns ExitInstance().
#include "Platform/MFC/CmdTarget.h"
#include "Platform/MFC/Geometry.h"

class CWnd;
class CWinThread;
class CException;

typedef UINT(AFX_CDECL* AFX_THREADPROC)(LPVOID);

// Per-thread framework state: the message being pumped and the one being handled.
struct _AFX_THREAD_STATE {
    MSG m_msgCur = {};       // the last message taken by the pump (or seen by its peek)
    MSG m_lastSentMsg = {};  // the message the current window handler runs for
    CPoint m_ptCursorLast;   // last mouse-move position, to drop repeated moves from idle resets
    UINT m_nMsgLast = 0;     // last message checked by IsIdleMessage
    CWnd* m_pWndInit = nullptr; // window being created, attached by the creation hook
    HHOOK m_hHookOldCbtFilter = nullptr;
    HHOOK m_hHookOldMsgFilter = nullptr;
    CWinThread* m_pCurrentWinThread = nullptr;
    int m_nTempMapLock = 0;
};
_AFX_THREAD_STATE* AFXAPI AfxGetThreadState();

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    // Starts the thread (user-interface thread when no controlling function was given).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    CWnd* m_pMainWnd = nullptr;   // the thread's main window; the loop ends when it is destroyed
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;     // delete the object when the thread ends
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    operator HANDLE() const { return m_hThread; }

    int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::PostThreadMessage(m_nThreadID, message, wParam, lParam); }

    virtual CWnd* GetMainWnd();

    // Overridables of the loop.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
    // Called by the thread's message-filter hook for messages of modal loops that Windows runs
    // (menus, dialogs, moving and sizing); TRUE when the message was handled.
    virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
    virtual void Delete();

    // Thread messages posted to this thread (hwnd null) go to its ON_THREAD_MESSAGE entries.
    BOOL DispatchThreadMessageEx(MSG* pMsg);

    // Used internally by the thread start: the controlling function and its argument.
    LPVOID m_pThreadParams = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void CommonConstruct();
    static unsigned __stdcall ThreadEntry(void* param);
};

// Starts a worker thread running pfnThreadProc(pParam), or a user-interface thread of the given
// run-time class (created by class, then InitInstance and Run on the new thread). Null on
// failure. With CREATE_SUSPENDED the caller resumes it with ResumeThread.
CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling framework thread with an exit code (deleting its object when auto-delete).
[[noreturn]] void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The framework thread object of the calling thread (the application on the main thread).
CWinThread* AFXAPI AfxGetThread();
// One pass of the standard pump: take a message, pre-translate, dispatch. FALSE on WM_QUIT.
BOOL AFXAPI AfxPumpMessage();
BOOL AFXAPI AfxInternalPumpMessage();
BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg);
void AFXAPI AfxPostQuitMessage(int nExitCode);
// Installs the thread's window-creation and message-filter hooks (done by the thread start
// and by AfxWinInit for the main thread).
void AFXAPI AfxInitThread();
void AFXAPI AfxTermThread();
