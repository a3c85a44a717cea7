#include "Launcher/LauncherApp.h"

#include <cstdlib>

#include "Launcher/LauncherIds.h"
#include "Launcher/MainFrame.h"
#include "Shared/AppStart/ProgramFolder.h"

using namespace launcher;

bool ClaimSingleInstance(CNamedMutex& mutex)
{
    // Creating first closes the gap in which two launchers started together would both find
    // no mutex: exactly one of them creates it.
    if (!mutex.Create(kMutexName))
        return false;
    if (mutex.AlreadyExisted()) {
        mutex.Close();
        FindRunningInstance(kMutexName, kFrameClassNameA);
        return false;
    }
    return true;
}

CMainFrame* CLauncherApp::CreateMainFrame()
{
    return new CMainFrame;
}

void CLauncherApp::ShowStartupMessage(UINT id)
{
    AfxMessageBox(id, MB_ICONEXCLAMATION | MB_OK);
}

BOOL CLauncherApp::InitInstance()
{
    free(const_cast<LPTSTR>(m_pszAppName));
    m_pszAppName = _tcsdup(kAppName);

    if (!ClaimSingleInstance())
        return FALSE;

    m_hSmallIcon = static_cast<HICON>(::LoadImageW(m_hInstance ? m_hInstance : AfxGetInstanceHandle(),
                                                   MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, LR_SHARED));
    HICON largeIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);

    if (!RegisterWindowClassIfAbsent(kFrameClassName, 0, arrow, nullptr, largeIcon, m_hSmallIcon)) {
        ShowStartupMessage(IDS_INIT_FAILED);
        return FALSE;
    }

    std::wstring skin;
    GetProgramFilePath(kSkinDllName, skin);
    if (!LoadResourceModule(skin.c_str())) {
        ShowStartupMessage(IDS_INIT_FAILED);
        return FALSE;
    }

    CMainFrame* frame = CreateMainFrame();
    m_pMainWnd = frame;
    // A frame that cannot be made would leave a process without a window: say so and end.
    if (!frame || !frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
        m_pMainWnd = nullptr;
        ShowStartupMessage(IDS_INIT_FAILED);
        return FALSE;
    }
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
}

int CLauncherApp::ExitInstance()
{
    return CGameWinApp::ExitInstance();
}
