#pragma once
// What the element tree needs from the rest of the user interface that lives outside it: the
// window history and popup host of the UI manager, the controller hub, the renderer's screen and
// drawing frame, and the sound manager. The UI manager installs the program's implementation; the
// defaults below answer as an empty interface would (no history, no popups, 1024 x 768).
#include <cstdint>

class CUIElement;
struct S_UI_BINDING_NOTICE;

class IUIServices {
public:
    virtual ~IUIServices() = default;

    // Screen (back-buffer) size in pixels, for fraction units and keeping elements on screen.
    virtual int GetScreenWidth() const { return 1024; }
    virtual int GetScreenHeight() const { return 768; }

    // The program's main window (clipboard owner); null when there is none.
    virtual void* GetMainWindowHandle() const { return nullptr; }

    // Window history.
    virtual void RecordWindow(CUIElement* /*window*/) {}
    // Removes the window; true when it was in the recent list.
    virtual bool RemoveWindow(CUIElement* /*window*/) { return false; }
    // The most recent remaining window that exists, takes input and is visible, and the element it
    // remembers as focused when that element still exists (else null).
    virtual CUIElement* FindWindowToRestore(CUIElement** ppFocus)
    {
        if (ppFocus) *ppFocus = nullptr;
        return nullptr;
    }
    virtual void RememberFocus(CUIElement* /*window*/, CUIElement* /*focus*/) {}

    // Popup host (tooltips).
    virtual bool IsPopupShown(int /*kind*/) const { return false; }
    virtual bool ShowPopup(int /*kind*/, float /*x*/, float /*y*/) { return false; }
    virtual void HidePopup(int /*kind*/) {}
    virtual void SetPopupText(int /*kind*/, const wchar_t* /*text*/) {}
    virtual void LayoutPopup(int /*kind*/) {}
    // The popup host asks the tooltip owner to show its popup again (contents changed).
    virtual bool IsPopupRefreshRequested() const { return false; }
    virtual void ClearPopupRefreshRequest() {}

    // Controller hub and binding registry.
    virtual void NotifyBinding(const int32_t* /*entry12*/) {}
    virtual void UnregisterBinding(CUIElement* /*element*/) {}
    virtual bool IsControllerHub(const CUIElement* /*element*/) const { return false; }

    // Windows: Escape on a window with a close button asks it to close (true when it has one).
    virtual bool RequestWindowClose(CUIElement* /*window*/) { return false; }

    // UI mode: true while a controller waits for a target pick (modes 2 and 3).
    virtual bool IsTargeting() const { return false; }

    // Drawing frame.
    virtual bool IsScreenshotWithoutUI() const { return false; }
    virtual bool BeginDraw() { return false; }
    virtual void EndDraw() {}

    // Mouse cursor: after the system cursor was warped, moves the device's cursor to it; turns the
    // cursor on or off.
    virtual void SyncCursorPosition() {}
    virtual void SetCursorEnabled(bool /*enabled*/) {}

    // Sound manager: a non-positioned interface sound.
    virtual void PlaySound(int /*soundId*/) {}

    // System messages (kinds 1..4); nonzero when one was displayed.
    virtual int ShowSystemMessage(const wchar_t* /*text*/, int /*kind*/) { return 0; }
    // The help balloon: a window's help text shown below (or beside) an anchor in pixels, and
    // hidden again only while it shows that text.
    virtual void ShowHelpBalloon(const wchar_t* /*text*/, float /*x*/, float /*y*/, float /*w*/, float /*h*/) {}
    virtual void HideHelpBalloon(const wchar_t* /*text*/) {}
};

// The services the element tree uses; never null (a default instance when none is installed).
IUIServices& GetUIServices();
// Installs the services (null restores the defaults); returns the previous ones.
IUIServices* SetUIServices(IUIServices* pServices);
