#pragma once
// What the main-menu panel asks of the application and the game state around it: the texture
// list and the display modes it refreshes at build, the account and login flow, the exit action,
// the shared random sequence, and the windows it opens (the benchmark start screen and the
// pre-game windows), which live above this folder or are not built yet. The program installs its
// services at game set-up; tests install fakes; the defaults answer "nothing there".
#include "Client/Base/TaskMessage.h"

#include <cstdint>

class CUIWindow;

class IMainMenuServices {
public:
    virtual ~IMainMenuServices() = default;

    // Build step: the UI texture list read again with its force flag, then the display modes.
    virtual void LoadUITextureList(bool /*force*/) {}
    virtual void RefreshDisplayModes();

    virtual void ClearAccountState() {}
    virtual void ClearKeepAliveRing() {}
    // Account and password as terminated UTF-8 (each at most 33 bytes before the terminator).
    virtual void SetAccount(const char* account, const char* password);
    virtual bool HasWebReplyText();
    virtual bool IsNoticeListEmpty() { return true; }
    virtual bool IsWebEntryListEmpty() { return true; }
    virtual int32_t GetLastWebStatus() { return 0; }
    virtual void SelectWorld(TaskPayloadWord entry);
    virtual void SetChosenServer(TaskPayloadWord entry);
    // The application's account test (the keys page notes when it fails).
    virtual bool HasAccount() { return true; }
    virtual void SetExitAction(int32_t /*action*/) {}
    // One number of the shared random sequence, 0..n.
    virtual int32_t RandomInt(int32_t n);

    // Starts the gamepad configuration tool from the program's folder; false when it is missing
    // or cannot start.
    virtual bool StartPadTool() { return false; }

    // The window (8, id) the panel opens, constructed but not built; null when there is none.
    virtual CUIWindow* CreateMenuWindow(int32_t id);
    // Runs that window's build with its argument (the notice window and character make take
    // one); false when the build failed.
    virtual bool BuildMenuWindow(CUIWindow* window, int32_t id, TaskPayloadWord argument);
};

// The services in force; never null.
IMainMenuServices& GetMainMenuServices();
// Installs the services (null restores the defaults); returns the previous ones.
IMainMenuServices* SetMainMenuServices(IMainMenuServices* pServices);
