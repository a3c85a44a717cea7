/*
 * Ties the MFC message loop to the game's frames: idle passes reach OnIdle, an empty queue reaches
 * OnNoMessage, and the modal-loop timer drives OnIdle while another loop owns the messages. Update
 * and Render pass to the main frame and give 0 while m_pMainWnd is not a CGameMainFrame. The
 * loader calls fetch the loader through GetFileLoader each time and do nothing when it is null.
 */
#include "Client/App/GameWinApp.h"

#include <cwchar>

#include "Client/Data/FileLoader.h"
#include "Client/App/MainFrame.h"
#include "Client/App/WindowGeometry.h"

IMPLEMENT_DYNAMIC(CGameWinApp, CWinApp)

BEGIN_MESSAGE_MAP(CGameWinApp, CWinApp)
END_MESSAGE_MAP()

CGameWinApp::CGameWinApp() : m_Loop(m_Clock, *this)
{
}

CGameWinApp::~CGameWinApp() = default;

CString CGameWinApp::GetAppTitle()
{
    CString title;
    title.LoadString(0xE000);
    return title;
}

BOOL CGameWinApp::OnIdle(LONG lCount)
{
    // Passes 0 and 1 belong to MFC. Its result is dropped and TRUE returned, so that the count
    // reaches 2 and the hook gets its turn.
    if (lCount < 2) {
        CWinApp::OnIdle(lCount);
        return TRUE;
    }
    return OnIdleHook(lCount);
}

BOOL CGameWinApp::PumpMessage()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // PeekMessage returns at once on an empty queue, where the framework's GetMessage would block
    // and stop the frames.
    if (::PeekMessage(&state->m_msgCur, nullptr, 0, 0, PM_REMOVE)) {
        if (state->m_msgCur.message == WM_QUIT)
            return FALSE;
        if (state->m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&state->m_msgCur)) {
            ::TranslateMessage(&state->m_msgCur);
            ::DispatchMessage(&state->m_msgCur);
        }
    } else {
        OnNoMessage();
    }
    return TRUE;
}

BOOL CGameWinApp::ProcessMessageFilter(int code, LPMSG lpMsg)
{
    // Passes run from 0 until OnIdle gives FALSE, as in the main loop. TRUE then marks the timer
    // message as handled.
    if (lpMsg && lpMsg->message == WM_TIMER && lpMsg->wParam == kModalLoopTimerId) {
        // A modal loop of Windows or of the framework runs: keep frames coming from here.
        for (LONG count = 0; OnIdle(count); ++count) {
        }
        return TRUE;
    }
    return CWinApp::ProcessMessageFilter(code, lpMsg);
}

int CGameWinApp::Update(float seconds)
{
    auto* frame = dynamic_cast<CGameMainFrame*>(m_pMainWnd);
    return frame ? frame->UpdateTasks(seconds) : 0;
}

int CGameWinApp::Render()
{
    auto* frame = dynamic_cast<CGameMainFrame*>(m_pMainWnd);
    return frame ? frame->Render() : 0;
}

int CGameWinApp::StepFrame()
{
    // The framework's step: no pacing beyond the interval, no GPU test.
    const uint32_t interval = m_Loop.GetFrameInterval();
    if (interval == 0)
        return 0;
    const uint32_t now = m_Loop.SampleClock();
    const uint32_t e = ElapsedMs(m_Loop.GetLastFrameTime(), now);
    // With an interval of 50 and 60 ms gone, Update gets 0.06; at 40 ms nothing runs, yet the
    // result is still 1.
    if (e >= interval) {
        m_Loop.SetFrameInterval(interval);
        Update(static_cast<float>(e) / 1000.0f);
        Render();
    }
    return 1;
}

bool CGameWinApp::IsMainWindowActive()
{
    // GetActiveWindow sees only the calling thread's windows, so this is false while another
    // program or one of our own dialogs is active.
    return m_pMainWnd && ::GetActiveWindow() == m_pMainWnd->GetSafeHwnd();
}

void CGameWinApp::CancelAllFileLoads()
{
    if (CFileLoader* loader = GetFileLoader())
        loader->CancelAll();
}

void CGameWinApp::OnFileLoaded(LPARAM slot, int code)
{
    if (CFileLoader* loader = GetFileLoader())
        loader->OnFileLoaded(slot, code);
}

int CGameWinApp::StartFileLoader(HWND window)
{
    CFileLoader* loader = GetFileLoader();
    if (!loader)
        return 0;
    return loader->Start(window, WM_CALYXO_FILE_LOADED, GetLoaderBatchSize(), GetLoaderBlockSize()) ? 1 : 0;
}

void CGameWinApp::StopFileLoader()
{
    if (CFileLoader* loader = GetFileLoader())
        loader->Stop();
}

BOOL CGameWinApp::OnWaitIdle(LONG lCount)
{
    // Like OnIdle, but it ends at pass 2 without calling OnIdleHook.
    if (lCount < 2) {
        CWinApp::OnIdle(lCount);
        return TRUE;
    }
    return FALSE;
}

int CGameWinApp::ExitInstance()
{
    StopFileLoader();
    return CWinApp::ExitInstance();
}

void CGameWinApp::SaveProfile()
{
    wchar_t text[96];
    // Stores left, top, width, height and the full-screen flag: edges 100 and 1124 give a width of
    // 1024. Five ints need at most 59 characters, so 96 suffice.
    swprintf(text, 96, L"%d,%d,%d,%d,%d", g_WindowGeometry.nLeft, g_WindowGeometry.nTop,
             g_WindowGeometry.nRight - g_WindowGeometry.nLeft, g_WindowGeometry.nBottom - g_WindowGeometry.nTop,
             g_WindowGeometry.nFullScreen);
    WriteProfileString(L"Window", L"MainWndPos", text);
}
