#pragma once
// The launcher application: one instance per desktop, its window class, the skin DLL and the
// frame with the start dialog.
#include "Launcher/GameWinApp.h"
#include "Shared/AppStart/NamedMutex.h"

class CMainFrame;

// The single-instance rule on a mutex holder: creates the launcher's mutex first; when it
// already existed another launcher runs, which is brought to the front, the holder is left
// empty and the answer is false.
bool ClaimSingleInstance(CNamedMutex& mutex);

class CLauncherApp : public CGameWinApp {
public:
    CLauncherApp() = default;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The single-instance step on the application's own mutex holder.
    bool ClaimSingleInstance() { return ::ClaimSingleInstance(m_Mutex); }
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
