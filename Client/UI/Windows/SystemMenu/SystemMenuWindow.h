#pragma once
// The system menu (8, 2): an invisible container for the menu panel of command buttons (8, 3),
// the option windows (8, 4) and (8, 5) and the key configuration window (8, 6). It keeps the
// option backup, the copy of the user option block each option window restores on Cancel, and
// opens its panel when the key action DisplaySystemMenu is pressed while the panel is hidden and no
// box waits for an answer; a box that opens elsewhere while the menu shows closes the menu, and
// the menu closes its own boxes (and those of its windows) with it.
#include "Client/Data/UserOptions.h"
#include "Client/UI/UIWindow.h"

class CSystemMenuPanel;
class COptionWindow;
class CKeyConfigWindow;

enum ESystemMenuCommand : int32_t {
    SYSMENU_HIDE = 0x10003,
    SYSMENU_SHOW_PANEL = 0x60005,
    SYSMENU_OPTIONS = 0x60007,
    SYSMENU_MORE_OPTIONS = 0x60008,
    SYSMENU_KEYS = 0x60009,
    SYSMENU_CONFIRM = 0x6000A,
    SYSMENU_PAD_TOOL = 0x6000B,
    SYSMENU_CONFIRMED = 0x6000C,
};

class CSystemMenuWindow : public CUIWindow {
public:
    static constexpr int kDisplayMenuAction = 54;

    CSystemMenuWindow();
    ~CSystemMenuWindow() override;

    void Build();
    void CreateOptionWindows();

    // ---- Virtual slots ----
    void Show() override;
    // Closes the boxes of the menu and its windows unanswered, then hides the panel and the menu.
    void Hide() override;
    // Closes the menu when a box opens in another window while the menu shows.
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;

    CSystemMenuPanel* GetPanel() const { return m_pPanel; }
    COptionWindow* GetOptionWindow(int32_t id) const { return id == 4 ? m_pOptions4 : (id == 5 ? m_pOptions5 : nullptr); }
    CKeyConfigWindow* GetKeyWindow() const { return m_pKeys; }
    S_USER_OPTIONS& GetOptionBackup() { return m_Backup; }

private:
    void OpenOptionWindow(COptionWindow* pWindow);

    CSystemMenuPanel* m_pPanel = nullptr;
    COptionWindow* m_pOptions4 = nullptr;
    COptionWindow* m_pOptions5 = nullptr;
    CKeyConfigWindow* m_pKeys = nullptr;
    S_USER_OPTIONS m_Backup = {};
};
