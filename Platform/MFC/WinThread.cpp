#include "Platform/MFC/WinThread.h"

#include "Platform/MFC/Exception.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/MFC/Wnd.h"

#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

void AFXAPI AfxRemoveCreateHook();

_AFX_THREAD_STATE* AFXAPI AfxGetThreadState()
{
    static thread_local _AFX_THREAD_STATE state;
    return &state;
}

namespace {

// The message-filter hook: messages of modal loops that Windows runs itself (menus, message
// boxes, moving and sizing) are offered to the thread's ProcessMessageFilter.
LRESULT CALLBACK MsgFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (code < 0)
        return ::CallNextHookEx(state->m_hHookOldMsgFilter, code, wParam, lParam);
    CWinThread* thread = AfxGetThread();
    if (thread && thread->ProcessMessageFilter(code, reinterpret_cast<LPMSG>(lParam)))
        return 1;
    return ::CallNextHookEx(state->m_hHookOldMsgFilter, code, wParam, lParam);
}

// What the creator hands to a starting thread.
struct ThreadStartup {
    CWinThread* pThread;
    HANDLE hStarted; // set by the new thread once its state exists
    HANDLE hGo;      // set by the creator when the thread may run
    BOOL bError;
};

} // namespace

void AFXAPI AfxInitThread()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (!state->m_hHookOldMsgFilter)
        state->m_hHookOldMsgFilter = ::SetWindowsHookEx(WH_MSGFILTER, MsgFilterHook, nullptr, ::GetCurrentThreadId());
    // Make sure the thread has a message queue, so that messages posted to it right after its
    // start are not lost.
    MSG msg;
    ::PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

void AFXAPI AfxTermThread()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_hHookOldMsgFilter) {
        ::UnhookWindowsHookEx(state->m_hHookOldMsgFilter);
        state->m_hHookOldMsgFilter = nullptr;
    }
    AfxRemoveCreateHook();
    CWnd::FreeTempMaps();
}

CWinThread* AFXAPI AfxGetThread()
{
    CWinThread* t = AfxGetThreadState()->m_pCurrentWinThread;
    if (t)
        return t;
    // The main thread answers with the application object.
    return AfxGetApp();
}

void CWinThread::CommonConstruct()
{
    m_pMainWnd = nullptr;
    m_pActiveWnd = nullptr;
    m_bAutoDelete = TRUE;
    m_hThread = nullptr;
    m_nThreadID = 0;
}

CWinThread::CWinThread()
{
    CommonConstruct();
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
{
    CommonConstruct();
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_pCurrentWinThread == this)
        state->m_pCurrentWinThread = nullptr;
}

unsigned __stdcall CWinThread::ThreadEntry(void* param)
{
    ThreadStartup* startup = static_cast<ThreadStartup*>(param);
    CWinThread* pThread = startup->pThread;
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    state->m_pCurrentWinThread = pThread;
    AfxInitThread();
    HANDLE hGo = startup->hGo;
    ::SetEvent(startup->hStarted); // startup may be gone from here on
    ::WaitForSingleObject(hGo, INFINITE);
    ::CloseHandle(hGo);

    // The thread sees the application's main window as its own until it sets another; the
    // wrapper is not entered in the handle map, which keeps the application's object there.
    CWnd threadWnd;
    CWinApp* pApp = AfxGetApp();
    if (pApp && !pThread->m_pMainWnd && pApp->m_pMainWnd && pApp->m_pMainWnd->GetSafeHwnd()) {
        threadWnd.m_hWnd = pApp->m_pMainWnd->GetSafeHwnd();
        pThread->m_pMainWnd = &threadWnd;
    }

    UINT nResult = 0;
    try {
        if (pThread->m_pfnThreadProc) {
            nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
        } else if (!pThread->InitInstance()) {
            nResult = static_cast<UINT>(pThread->ExitInstance());
        } else {
            nResult = static_cast<UINT>(pThread->Run());
        }
    } catch (CException* e) {
        e->Delete();
        nResult = static_cast<UINT>(-1);
    }
    if (pThread->m_pMainWnd == &threadWnd)
        pThread->m_pMainWnd = nullptr;
    if (pThread->m_pActiveWnd == &threadWnd)
        pThread->m_pActiveWnd = nullptr;
    threadWnd.m_hWnd = nullptr;
    AfxEndThread(nResult);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    ThreadStartup startup = {this, ::CreateEvent(nullptr, TRUE, FALSE, nullptr), ::CreateEvent(nullptr, TRUE, FALSE, nullptr), FALSE};
    if (!startup.hStarted || !startup.hGo) {
        if (startup.hStarted)
            ::CloseHandle(startup.hStarted);
        if (startup.hGo)
            ::CloseHandle(startup.hGo);
        return FALSE;
    }
    unsigned id = 0;
    m_hThread = reinterpret_cast<HANDLE>(
        _beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, &startup, 0, &id));
    if (!m_hThread) {
        ::CloseHandle(startup.hStarted);
        ::CloseHandle(startup.hGo);
        return FALSE;
    }
    m_nThreadID = id;
    HANDLE hGo = startup.hGo;
    ::WaitForSingleObject(startup.hStarted, INFINITE);
    ::CloseHandle(startup.hStarted);
    // The new thread now waits for hGo: suspend it first when the caller asked for that.
    if (dwCreateFlags & CREATE_SUSPENDED)
        ::SuspendThread(m_hThread);
    ::SetEvent(hGo);
    return TRUE;
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd)
        return m_pActiveWnd;
    return m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
    // A user-interface thread class must say what it does when it starts.
    return FALSE;
}

int CWinThread::Run()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // Idle phase: while no message waits and OnIdle asks for more.
        while (bIdle && !::PeekMessage(&state->m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        // Pumping phase: while messages wait.
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&state->m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&state->m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    return AfxInternalPumpMessage();
}

BOOL AFXAPI AfxInternalPumpMessage()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (!::GetMessage(&state->m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (state->m_msgCur.message != WM_KICKIDLE && !AfxPreTranslateMessage(&state->m_msgCur)) {
        ::TranslateMessage(&state->m_msgCur);
        ::DispatchMessage(&state->m_msgCur);
    }
    return TRUE;
}

BOOL AFXAPI AfxPumpMessage()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->PumpMessage() : AfxInternalPumpMessage();
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg)
{
    CWinThread* thread = AfxGetThread();
    if (thread)
        return thread->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // Thread messages go to the thread's own map.
    if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg))
        return TRUE;
    // Window messages: the target window and its parents up to the main window.
    CWnd* pMainWnd = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr, pMsg))
        return TRUE;
    // A window outside the main window's tree still lets the main window see it.
    if (pMainWnd && pMsg->hwnd) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        CWnd* top = target ? target->GetTopLevelParent() : nullptr;
        if (top && top->GetSafeHwnd() != pMainWnd->GetSafeHwnd())
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map->lpEntries, pMsg->message, 0, 0);
        if (e && e->nSig == AfxSig_vwl_thread) {
            (this->*reinterpret_cast<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn))(pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // A mouse move to where the mouse already was, a paint or the caret's blink timer does
    // not start a new idle phase.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (state->m_ptCursorLast == pMsg->pt && pMsg->message == state->m_nMsgLast)
            return FALSE;
        state->m_ptCursorLast = pMsg->pt;
        state->m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        // Count 0: the main window refreshes its idle state (frame titles).
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd && pMainWnd->GetSafeHwnd() && pMainWnd->IsWindowVisible())
            AfxCallWndProc(pMainWnd, pMainWnd->GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    } else {
        // Later counts: temporary window and menu wrappers are freed.
        if (AfxGetThreadState()->m_nTempMapLock == 0)
            CWnd::DeleteTempMap();
    }
    return lCount < 0;
}

int CWinThread::ExitInstance()
{
    // The exit code is the one carried by WM_QUIT.
    return static_cast<int>(AfxGetThreadState()->m_msgCur.wParam);
}

LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_CREATE) {
        e->Delete();
        return -1; // creation fails
    }
    e->Delete();
    return 0;
}

BOOL CWinThread::ProcessMessageFilter(int code, LPMSG lpMsg)
{
    if (!lpMsg)
        return FALSE;
    // Messages of modal dialogs and menus still get the main window's pre-translation
    // (accelerators); everything else is left to Windows.
    if (code == MSGF_DIALOGBOX || code == MSGF_MENU) {
        CWnd* pMainWnd = AfxGetMainWnd();
        if (pMainWnd && lpMsg->message >= WM_KEYFIRST && lpMsg->message <= WM_KEYLAST)
            return CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), lpMsg);
    }
    return FALSE;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    CWinThread* pThread = state->m_pCurrentWinThread;
    if (pThread && bDelete) {
        state->m_pCurrentWinThread = nullptr;
        pThread->Delete();
    }
    AfxTermThread();
    _endthreadex(nExitCode);
    for (;;) {
    }
}

void AFXAPI AfxPostQuitMessage(int nExitCode)
{
    ::PostQuitMessage(nExitCode);
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        pThread->Delete();
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    CWinThread* pThread = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!pThread)
        return nullptr;
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        pThread->Delete();
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}
