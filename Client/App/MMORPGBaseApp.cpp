/*
 * Takes the application from the single-instance test through the boot checks to shut-down, and
 * keeps the network served in between. FrameTick is called from idle passes, from the empty-queue
 * pause and before each message is translated, so that neither a quiet nor a busy queue holds it
 * up. The connection methods fetch the socket anew on each call and accept that there is none. A
 * failed start is marked and reported by FailBoot, and ExitInstance turns the mark into its own
 * exit code.
 */
#include "Client/App/MMORPGBaseApp.h"

#include <cstdio>
#include <string>

#include <shellapi.h>

#include "Client/App/AppHelpers.h"
#include "Client/Data/FileLoader.h"
#include "Client/Net/WemiDizizoGameBaseSocket.h"
#include "Client/App/WinsockLoader.h"

IMPLEMENT_DYNAMIC(CMMORPGBaseApp, CGameWinApp)

BEGIN_MESSAGE_MAP(CMMORPGBaseApp, CGameWinApp)
END_MESSAGE_MAP()

namespace {

// Each byte becomes one character of the same value. Without the unsigned step 0xE9 would widen to
// 0xFFE9 instead of 0x00E9. Null gives an empty string.
std::wstring Widen(const char* text)
{
    std::wstring out;
    for (; text && *text; ++text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
}

} // namespace

CMMORPGBaseApp::CMMORPGBaseApp() = default;

CMMORPGBaseApp::~CMMORPGBaseApp()
{
    // Released only here because the framework's resource handle points at this library from
    // InitInstance on.
    if (m_hResourceLibrary)
        FreeLibrary(m_hResourceLibrary);
}

BOOL CMMORPGBaseApp::InitInstance()
{
    m_Loop.SampleClock();

    if (!m_nMultiInstance) {
        if (FindRunningInstance(GetMutexName(), GetMainWindowClassName())) {
            // MFC calls ExitInstance even after a FALSE from here; the flag keeps it from saving a
            // window position over the running instance's.
            m_bSecondInstance = true;
            return FALSE; // the running instance was brought forward; end without a message
        }
        m_Mutex.Create(GetMutexName());
        if (m_Mutex.AlreadyExisted()) {
            // Another instance created the mutex between the test and this creation.
            FindRunningInstance(GetMutexName(), GetMainWindowClassName());
            // Closed at once so that this process does not keep the mutex name alive.
            m_Mutex.Close();
            m_bSecondInstance = true;
            return FALSE;
        }
    }

    SetThreadLocale(GetSystemDefaultLCID());

    // Done before the window class and the boot checks, so that resources loaded through the
    // framework from here on come from the library. A null name keeps the program's own resources.
    if (const wchar_t* library = GetResourceLibraryName()) {
        std::wstring path;
        BuildProgramPath(library, path);
        m_hResourceLibrary = LoadLibraryW(path.c_str());
        if (!m_hResourceLibrary) {
            FailBoot(BOOT_ERROR_RESOURCE_LIBRARY);
            return FALSE;
        }
        AfxSetResourceHandle(m_hResourceLibrary);
    }

    if (!RegisterMainWindowClass()) {
        FailBoot(BOOT_ERROR_WINDOW_CLASS);
        return FALSE;
    }

    const int code = RunBootChecks();
    if (code != 0) {
        FailBoot(code);
        return FALSE;
    }
    return CGameWinApp::InitInstance();
}

BOOL CMMORPGBaseApp::RegisterMainWindowClass()
{
    const std::wstring name = Widen(GetMainWindowClassName());
    return RegisterWindowClassIfAbsent(name.c_str(), GetWindowClassStyle(), GetWindowClassCursor(),
                                       GetWindowClassBackground(), GetWindowClassIcon(),
                                       GetWindowClassSmallIcon())
               ? TRUE
               : FALSE;
}

int CMMORPGBaseApp::InitGameSocket()
{
    CWemiDizizoGameBaseSocket* socket = GetConnection();
    // No connection counts as a failure, which RunBootChecks reports as BOOT_ERROR_GAME_SOCKET.
    return socket ? socket->Init() : 0;
}

int CMMORPGBaseApp::StartWinsock()
{
    const int code = LoadWinsock(nullptr);
    // Remembered so that ShutDownNetwork unloads Winsock only after a successful load.
    m_bWinsockLoaded = (code == 0);
    return code;
}

int CMMORPGBaseApp::RunBootChecks()
{
    // The socket's Init runs before StartWinsock, so it cannot count on Winsock having been loaded
    // by that call.
    if (!InitGameSocket())
        return BOOT_ERROR_GAME_SOCKET;
    if (StartWinsock() != 0)
        return BOOT_ERROR_WINSOCK;
    return 0;
}

void CMMORPGBaseApp::FailBoot(int code)
{
    MarkStartFailed();
    ReportBootError(code);
}

void CMMORPGBaseApp::ReportBootError(int code)
{
    wchar_t text[64];
    swprintf(text, 64, L"Boot Error[%d]", code);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

void CMMORPGBaseApp::FrameTick()
{
    m_Loop.FrameTick();
}

void CMMORPGBaseApp::ArmLoopTimers()
{
    m_Loop.ArmLoopTimers(GetFrameInterval(), GetNetworkStepInterval());
}

void CMMORPGBaseApp::StopHeartbeat()
{
    m_Loop.ArmHeartbeat(0);
}

void CMMORPGBaseApp::CloseSocket()
{
    if (CWemiDizizoGameBaseSocket* socket = GetConnection())
        socket->Close();
}

void CMMORPGBaseApp::ArmHeartbeat()
{
    m_Loop.ArmHeartbeat(GetHeartbeatInterval());
}

BOOL CMMORPGBaseApp::OnIdleHook(LONG lCount)
{
    if (CFileLoader* loader = GetFileLoader())
        loader->DispatchCompleted();
    // OnIdle keeps passes 0 and 1 for MFC. Pass 2 ticks and returns TRUE to ask for pass 3, which
    // steps a frame and ends the idle round with FALSE.
    if (lCount == 2)
        FrameTick();
    else if (lCount == 3)
        StepFrame();
    return lCount < 3;
}

void CMMORPGBaseApp::OnNoMessage()
{
    // A cleared current message makes the loop treat the next pass as idle.
    AfxGetThreadState()->m_msgCur = MSG{};
    // The same short pause whether or not the main window is minimised: the frame tick runs the
    // network steps and the heartbeat, which must keep their pace while nothing is drawn.
    SleepEx(static_cast<DWORD>(m_nIdleSleepMs), TRUE);
    // The sleep before this is alertable, so asynchronous calls queued to this thread run there
    // and may end the pause early.
    FrameTick();
}

BOOL CMMORPGBaseApp::PreTranslateMessage(MSG* pMsg)
{
    // Idle passes come only when the queue is empty; ticking here keeps the network going under a
    // stream of messages.
    FrameTick();
    return CGameWinApp::PreTranslateMessage(pMsg);
}

BOOL CMMORPGBaseApp::OnWaitIdle(LONG lCount)
{
    if (lCount < 2)
        return CGameWinApp::OnWaitIdle(lCount);
    // The same work as OnIdleHook without StepFrame, and FALSE at once, since no further pass is
    // needed.
    if (CFileLoader* loader = GetFileLoader())
        loader->DispatchCompleted();
    FrameTick();
    return FALSE;
}

// Runs a message loop of its own until the loader is idle or gone, so that its result messages are
// still delivered during the wait.
void CMMORPGBaseApp::WaitForFileLoaderIdle(int keepNetworkSteps)
{
    const uint32_t saved = m_Loop.GetNetworkStepInterval();
    // Interval 0 holds the network steps for the wait; every way out of the loop passes the line
    // that restores the saved value.
    if (!keepNetworkSteps)
        m_Loop.SetNetworkStepInterval(0);
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    LONG count = 0;
    for (;;) {
        CFileLoader* loader = GetFileLoader();
        if (!loader || loader->IsIdle())
            break;
        if (!::PeekMessage(&state->m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            // On the first empty queue passes 0, 1 and 2 run and the count stands at 3; later
            // rounds make one pass each until a message resets it.
            while (OnWaitIdle(count++)) {
            }
        }
        bool quit = false;
        while (::PeekMessage(&state->m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!PumpMessage()) {
                ::PostQuitMessage(static_cast<int>(state->m_msgCur.wParam));
                // PumpMessage has already removed WM_QUIT, so it is posted again for the outer
                // loop, and the flag ends this wait as well.
                quit = true;
                break;
            }
            // Messages the framework does not count as activity, such as WM_PAINT, leave the count
            // as it is.
            if (IsIdleMessage(&state->m_msgCur))
                count = 0;
        }
        if (quit)
            break;
    }
    m_Loop.SetNetworkStepInterval(saved);
}

int CMMORPGBaseApp::IsConnectionActive()
{
    // The qualified name picks the sink's own version; a plain call would call this method again
    // without end.
    return CNetworkEventSink::IsConnectionActive();
}

void CMMORPGBaseApp::SendHeartbeat()
{
    if (CWemiDizizoGameBaseSocket* socket = GetConnection())
        socket->SendHeartbeat();
}

void CMMORPGBaseApp::FlushConnection()
{
    if (CWemiDizizoGameBaseSocket* socket = GetConnection())
        socket->Flush();
}

void CMMORPGBaseApp::PollConnection(uint32_t count)
{
    if (CWemiDizizoGameBaseSocket* socket = GetConnection())
        socket->Poll(static_cast<int>(count));
}

bool CMMORPGBaseApp::HasUrgentSend()
{
    CWemiDizizoGameBaseSocket* socket = GetConnection();
    return socket && socket->IsSentThisTick();
}

void CMMORPGBaseApp::ShutDownNetwork()
{
    // The socket is closed and the web fetches finished before Winsock is unloaded. Clearing the
    // flag lets a second call pass without unloading twice.
    if (CWemiDizizoGameBaseSocket* socket = GetConnection())
        socket->Close();
    m_WebFetches.FinishAllWebFetches();
    // Nothing sends the account any more.
    ClearAccount();
    if (m_bWinsockLoaded) {
        UnloadWinsock();
        m_bWinsockLoaded = false;
    }
}

int CMMORPGBaseApp::OpenWebPage(const wchar_t* address)
{
    wchar_t program[MAX_PATH] = {};
    const INT_PTR found = reinterpret_cast<INT_PTR>(FindExecutableW(address, nullptr, program));
    // Only a missing association goes to the fallback; other lookup errors still try the shell.
    // The result 1 says that the shell was asked, not that a page opened.
    if (found == SE_ERR_NOASSOC) {
        OpenWebPageFailed(address);
        return 0;
    }
    ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
    return 1;
}

int CMMORPGBaseApp::ExitInstance()
{
    if (!m_bSecondInstance)
        SaveProfile();
    // The network goes down first; the base class then stops the file loader and gives the normal
    // exit code.
    ShutDownNetwork();
    const int code = CGameWinApp::ExitInstance();
    return m_bStartFailed ? kStartFailedExitCode : code;
}
