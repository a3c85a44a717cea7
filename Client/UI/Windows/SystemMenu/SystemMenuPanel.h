#pragma once
// The system menu's panel (8, 3): five command buttons (options, more options, key
// configuration, gamepad tool, a confirmed action) and a close button, centred on the screen.
// Its buttons and the panel itself close it when DisplaySystemMenu is pressed again.
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIWindow.h"

class CSystemMenuButton : public CUITextButton {
public:
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
};

class CSystemMenuPanel : public CUIWindow {
public:
    static constexpr int kButtonCount = 5;
    static constexpr int kCaptionList = 141;

    CSystemMenuPanel();
    ~CSystemMenuPanel() override;

    bool Build();

    // ---- Virtual slots ----
    void Show() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;

    CUITextButton* GetButton(int i) const { return (i >= 0 && i <= kButtonCount) ? m_apButtons[i] : nullptr; }
    // The command of button i (0..4) from the menu's table.
    static int32_t GetButtonCommand(int i);

private:
    void Centre();
    // With the pointer on the panel, a focus outside the menu (beneath the panel) comes to it.
    void TakeFocusUnderPointer();

    CUITextButton* m_apButtons[kButtonCount + 1] = {};
};

// A press of DisplaySystemMenu while the panel is visible: consumed, and the panel closes.
bool CloseSystemMenuPanelOnKey(CUIElement* pPanel, S_UI_INPUT_EVENT& ev);
