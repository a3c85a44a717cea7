#pragma once
// The full-screen panel (8, 0x40000) under which every screen before the world lives: the
// benchmark start screen and the pre-game windows. It takes the main-menu codes 0x50001..0x50030
// from the game state, the start screen, the pre-game windows and the UI manager, and in answer
// opens and closes its child windows, shows wait and error boxes, stores the account, fires the
// events that start the next game state and, at the end, starts the program's exit.
#include "Client/UI/UIWindow.h"

class CMainMenuBanner;

enum EMainMenuCode : int32_t {
    MENU_SHOW_START = 0x50001,
    MENU_CLOSE_START = 0x50002,
    MENU_START = 0x50003,
    MENU_RESET = 0x50004,
    MENU_LOGIN_RESULT = 0x50005,
    MENU_OPEN_NOTICE = 0x50006,
    MENU_CLOSE_NOTICE = 0x50007,
    MENU_OPEN_LOGIN = 0x50008,
    MENU_CLOSE_LOGIN = 0x50009,
    MENU_LOGIN = 0x5000A,
    MENU_RETRY_LOGIN = 0x5000B,
    MENU_WEB_RESULT = 0x5000C,
    MENU_SHOW_LOGIN = 0x5000D,
    MENU_PROCEED = 0x5000E,
    MENU_PROCEED_WAIT = 0x5000F,
    MENU_OPEN_40008 = 0x50010,
    MENU_CONFIRM_40008 = 0x50011,
    MENU_CONFIRM_40008_WAIT = 0x50012,
    MENU_CANCEL_40008 = 0x50013,
    MENU_SECURE_ERROR = 0x50014,
    MENU_SECURE_ERROR_LIST = 0x50015,
    MENU_OPEN_WORLD_LIST = 0x50016,
    MENU_CLOSE_WORLD_LIST = 0x50017,
    MENU_SELECT_WORLD = 0x50018,
    MENU_BACK_SERVER_LIST = 0x50019,
    MENU_LIST_RESULT = 0x5001A,
    MENU_OPEN_SERVER_LIST = 0x5001B,
    MENU_CLOSE_SERVER_LIST = 0x5001C,
    MENU_ENTER = 0x5001D,
    MENU_LIST_OK = 0x5001E,
    MENU_ENTER_RESULT = 0x5001F,
    MENU_OPEN_CHARACTER_SELECT = 0x50020,
    MENU_CLOSE_CHARACTER_SELECT = 0x50021,
    MENU_DELETE_CHARACTER = 0x50022,
    MENU_DELETE_RESULT = 0x50023,
    MENU_SELECT_CHARACTER = 0x50024,
    MENU_CHARACTER_MADE = 0x50025,
    MENU_SELECT_RESULT = 0x50026,
    MENU_PREVIEW_BACK = 0x50027,
    MENU_OPEN_MAKE = 0x50028,
    MENU_CLOSE_MAKE = 0x50029,
    MENU_PREVIEW_CREATE = 0x5002A,
    MENU_PREVIEW_LEAVE = 0x5002B,
    MENU_CREATE_RESULT = 0x5002C,
    MENU_SET_BACKGROUND = 0x5002D,
    MENU_CLEAR_BACKGROUND = 0x5002E,
    MENU_EXIT = 0x5002F,
    MENU_ERROR = 0x50030,
};

// The ids of the windows the panel opens (class code kTaskClassWindow).
enum EMainMenuWindow : int32_t {
    MENU_WINDOW_START = kTaskBenchmarkStart.nId,
    MENU_WINDOW_START_PANEL = kTaskPresetChooser.nId,
    MENU_WINDOW_NOTICE = kTaskMenuNotice.nId,
    MENU_WINDOW_LOGIN = kTaskMenuLogin.nId,
    MENU_WINDOW_40008 = kTaskMenuAgreement.nId,
    MENU_WINDOW_WORLD_LIST = kTaskMenuWorldList.nId,
    MENU_WINDOW_SERVER_LIST = kTaskMenuServerList.nId,
    MENU_WINDOW_CHARACTER_SELECT = kTaskMenuCharacterSelect.nId,
    MENU_WINDOW_CHARACTER_MAKE = kTaskMenuCharacterMake.nId,
    MENU_WINDOW_BANNER = kTaskMenuBanner.nId,
};

class CMainMenuPanel : public CUIWindow {
public:
    static constexpr int kBackgroundImage = 1750;
    // The account and password buffers handed to the application: 33 bytes and a terminator.
    static constexpr int kAccountBytes = 34;

    CMainMenuPanel(int32_t classCode = kTaskMainMenu.nClassCode, int32_t id = kTaskMainMenu.nId);
    ~CMainMenuPanel() override;

    // Called once by the UI manager after creating the panel.
    void Build();

    // ---- Virtual slots ----
    void OnDestroy() override;
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUIWindow* GetStartScreen() const { return m_pStartScreen; }
    CUIWindow* GetChildWindow(int32_t windowId) const;
    CMainMenuBanner* GetBanner() const { return m_pBanner; }

private:
    int RunCode(const S_TASK_MESSAGE& msg);
    void HandleNow(int32_t code, TaskPayloadWord word0 = 0, TaskPayloadWord result = 0);
    void Post(int32_t code, TaskPayloadWord word0 = 0, TaskPayloadWord result = 0, uint8_t delay = 1);
    void CloseAll();
    CUIWindow*& Slot(int32_t windowId);
    void Open(int32_t windowId, TaskPayloadWord argument);
    void OpenWithBanner(int32_t windowId, int32_t bannerText);
    void CloseWindow(int32_t windowId);
    void DestroyWindow(int32_t windowId);
    void WaitBox();
    void ErrorBox(const wchar_t* text, int32_t followUp, int layer);
    void Preview(int32_t kind, int32_t sub, TaskPayloadWord word0, bool post);
    void Login(const S_TASK_MESSAGE& msg);
    void SetBackground(bool on);

    CUIWindow* m_pStartScreen = nullptr;
    CUIWindow* m_pNotice = nullptr;
    CUIWindow* m_pLogin = nullptr;
    CUIWindow* m_pWindow40008 = nullptr;
    CUIWindow* m_pWorldList = nullptr;
    CUIWindow* m_pServerList = nullptr;
    CUIWindow* m_pCharacterMake = nullptr;
    CUIWindow* m_pCharacterSelect = nullptr;
    CMainMenuBanner* m_pBanner = nullptr;
    CUIWindow* m_pNone = nullptr;
};
