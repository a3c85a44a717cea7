#pragma once
// The program's answers to what the element tree and the cursor ask of the UI around them: the
// window history, popup host, controller hub, help balloon and system messages of the UI manager,
// the renderer's screen and drawing frame, the cursor, and interface sounds through a player the
// game set-up gives.
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/UIServices.h"

class CUIManager;

class CUIManagerServices : public IUIServices, public IUICursorContext {
public:
    using SoundPlayer = void (*)(int soundId);

    explicit CUIManagerServices(CUIManager& manager) : m_Manager(manager) {}

    void SetMainWindow(void* hWnd) { m_hWnd = hWnd; }
    void SetSoundPlayer(SoundPlayer player) { m_pfnSound = player; }

    // IUIServices
    int GetScreenWidth() const override;
    int GetScreenHeight() const override;
    void* GetMainWindowHandle() const override { return m_hWnd; }
    void RecordWindow(CUIElement* window) override;
    bool RemoveWindow(CUIElement* window) override;
    CUIElement* FindWindowToRestore(CUIElement** ppFocus) override;
    void RememberFocus(CUIElement* window, CUIElement* focus) override;
    bool IsPopupShown(int kind) const override;
    bool ShowPopup(int kind, float x, float y) override;
    void HidePopup(int kind) override;
    void SetPopupText(int kind, const wchar_t* text) override;
    void LayoutPopup(int kind) override;
    void NotifyBinding(const int32_t* entry12) override;
    void UnregisterBinding(CUIElement* element) override;
    bool IsControllerHub(const CUIElement* element) const override;
    bool RequestWindowClose(CUIElement* window) override;
    bool IsTargeting() const override;
    bool IsScreenshotWithoutUI() const override { return false; }
    bool BeginDraw() override;
    void EndDraw() override;
    void SyncCursorPosition() override;
    void SetCursorEnabled(bool enabled) override;
    void PlaySound(int soundId) override;
    int ShowSystemMessage(const wchar_t* text, int kind) override;
    void ShowHelpBalloon(const wchar_t* text, float x, float y, float w, float h) override;
    void HideHelpBalloon(const wchar_t* text) override;

    // IUICursorContext
    int GetUIMode() const override;
    int HitTestCursor(int x, int y) const override;
    HWND GetMainWindow() const override { return static_cast<HWND>(m_hWnd); }
    // The application's last clock sample, so the cursor animates with the rest of the frame.
    uint32_t GetTimeMs() const override;

private:
    CUIManager& m_Manager;
    void* m_hWnd = nullptr;
    SoundPlayer m_pfnSound = nullptr;
};
