#pragma once
// The launcher application: one instance per desktop, its window class, the skin DLL and the
// frame with the start dialog.
#include "Launcher/GameWinApp.h"
#include "Shared/AppStart/NamedMutex.h"

class CMainFrame;

class CLauncherApp : public CGameWinApp {
public:
    CLauncherApp() = default;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The single-instance step: creates the mutex first; when it already existed another
    // launcher runs, which is brought to the front, and the answer is false.
    bool ClaimSingleInstance();
    bool HoldsInstanceMutex() const { return m_Mutex.IsHeld(); }

protected:
    // The frame to create (tests give another).
    virtual CMainFrame* CreateMainFrame();
    // Shows string id as an exclamation box.
    virtual void ShowStartupMessage(UINT id);

    CNamedMutex m_Mutex;
    HICON m_hSmallIcon = nullptr;
};

// The launcher's one application object.
CLauncherApp* GetLauncherApp();
