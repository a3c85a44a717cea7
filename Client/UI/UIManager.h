#pragma once
// The root window of the game's user interface (6, 0) and the one place where input enters it:
// each frame it drains the input queue and routes every mouse and key event to the element that
// takes it; it draws the whole tree over the frame, owns drag and drop with its icon, the help
// balloon, the full-screen overlay image, the main-menu panel and the key-listener list, and runs
// the UI-manager commands 0x40000-0x40005.
#include "Client/UI/UIWindow.h"

#include <vector>

class CUIControllerManager;
class CUIHelpBalloon;
class CUIImage;
class CUIImageButton;
class CUIInput;

enum EUIManagerCommand : int32_t {
    UI_CMD_OPEN_MAIN_MENU = 0x40000,
    UI_CMD_CLOSE_MAIN_MENU = 0x40001,
    UI_CMD_DESTROY_MAIN_MENU = 0x40002,
    UI_CMD_DESTROY_MESSAGE_WINDOW = 0x40003,
    UI_CMD_NONE = 0x40004,
    UI_CMD_MENU_CONFIRMED = 0x40005,
};

// The command the main-menu panel takes when it is (re)opened.
constexpr int32_t UI_MENU_CMD_REFRESH = 0x50001;

struct S_UI_DRAG_INFO {
    CUIImageButton* pIcon;
    int32_t nKind;
    int32_t nValue;
    int32_t nCount;
    int32_t nSourceClassCode;
    int32_t nSourceId;
};

class CUIManager : public CUIWindow {
public:
    static constexpr int kOverlayImage = 1869;
    static constexpr int kShotMarkImage = 2107;
    // The locked player's request: router (12, 0), request 0x3084 with its payload.
    static constexpr int32_t kLockRequest = 0x3084;

    CUIManager();
    ~CUIManager() override;

    void BuildUI();
    // The manager built last (the program's own until another is built).
    static CUIManager& GetBuilt();

    // ---- Virtual slots ----
    int DrawTree() override;                                 // 1
    void OnDestroy() override;                               // 3
    void UpdateState() override;                             // 7
    int HandleMessage(const S_TASK_MESSAGE& msg) override;   // 8

    // ---- Drag and drop ----
    int SetDrag(const S_UI_IMAGE& image, int32_t kind, int32_t value, int32_t count, int32_t sourceClassCode,
                int32_t sourceId);
    int CancelDrag();
    // The count of the drag in progress (a storage drag takes its slot's stored count).
    void SetDragCount(int32_t count) { m_nDragCount = count; }
    S_UI_DRAG_INFO GetDragInfo() const;
    int32_t GetDragKind() const { return m_nDragKind; }
    bool IsDragging() const { return m_nDragging != 0; }

    // ---- Messages and the help balloon ----
    // No message window is ever attached: nothing is displayed, the text is written to the debug
    // output and 0 returned.
    int ShowSystemMessage(const wchar_t* text, int kind);
    bool HasMessageWindow() const { return m_pMessageWindow != nullptr; }
    CUIWindow* GetMessageWindow() const { return m_pMessageWindow; }
    // A text id of text table 3, or a text of its own, below (or beside) an anchor in pixels.
    void ShowBalloon(int32_t textId, const CUIPoint& pos, const CUIPoint& size);
    void ShowBalloonText(const wchar_t* text, const CUIPoint& pos, const CUIPoint& size);
    // Hides the balloon only while it is visible and shows that text id (or text).
    void HideBalloonFor(int32_t textId);
    void HideBalloonForText(const wchar_t* text);

    // ---- Cursor ----
    CUIPoint GetCursorClientPos() const;
    int HitTestCursor(int x, int y);

    // ---- Keys ----
    void CollectKeyListeners();
    void OfferKeyToListeners(S_UI_INPUT_EVENT& ev, CUIElement* pExcept);
    const std::vector<CUIElement*>& GetKeyListeners() const { return m_KeyListeners; }
    // True when the release went to the element or was consumed for it.
    bool DeliverRelease(S_UI_INPUT_EVENT& ev, CUIElement* pElement);

    // The main frame lost the focus or cancelled a mode: presses and captures end.
    void OnFocusLost();

    // ---- Parts ----
    CUIWindow* GetMainMenuPanel() const { return m_pMainMenu; }
    // The HUD root panel (9, 0x30000): null until the in-game HUD is built and sets it.
    CUIWindow* GetHudRoot() const { return m_pHudRoot; }
    void SetHudRoot(CUIWindow* pHudRoot) { m_pHudRoot = pHudRoot; }
    CUIHelpBalloon* GetHelpBalloon() const { return m_pBalloon; }
    CUIImage* GetOverlayImage() const { return m_pOverlay; }
    CUIImageButton* GetDragIcon() const { return m_pDragIcon; }
    CUIElement* GetInfoPopup() const { return m_pInfoPopup; }
    CUIControllerManager* GetControllerHub() const { return m_pHub; }
    void SetKeepMenuDisabled(bool on) { m_nKeepMenuDisabled = on ? 1 : 0; }
    bool IsKeepMenuDisabled() const { return m_nKeepMenuDisabled != 0; }
    // The queue this manager drains (the program's own unless a test gives another).
    void SetInput(CUIInput* pInput) { m_pInput = pInput; }
    CUIInput& GetInput() const;

private:
    void DispatchEvent(S_UI_INPUT_EVENT& ev, bool* pbSwallowRightRelease);
    // Hands the held movement keys to the player control (11, 0) as its input flags (sub-id 0)
    // whenever they change.
    void SendMovementInput();
    // The camera move flags of the held movement keys' input flags: forward, backward and the
    // two sides (side steps and turns alike).
    static uint8_t CameraMoveFlags(uint8_t flags);
    void DispatchMouse(S_UI_INPUT_EVENT& ev, bool* pbSwallowRightRelease);
    void DispatchKey(S_UI_INPUT_EVENT& ev);
    bool FilterLockedPlayer(S_UI_INPUT_EVENT& ev);
    using LayerLists = std::vector<CUIElement*>[UI_DRAW_LAYER_COUNT];
    static CUIElement* HitTestLayers(const LayerLists& layers, const CUIPoint& screen, bool wheel);
    void ClearLayers();
    void CollectLayersFromHere();
    void OpenMainMenu();
    void ShowReplayStopMessage();
    void CloseMainMenu();
    void CollectListenersBelow(CUIElement* pElement);

    CUIWindow* m_pMessageWindow = nullptr;
    CUIWindow* m_pMainMenu = nullptr;
    CUIWindow* m_pHudRoot = nullptr;
    CUIHelpBalloon* m_pBalloon = nullptr;
    int32_t m_nCaptureMoveDone = 0;
    uint8_t m_nMoveFlags = 0;   // the input flags last sent to the player control
    int32_t m_nKeepMenuDisabled = 0;
    CUIImageButton* m_pDragIcon = nullptr;
    int32_t m_nDragKind = 0;
    int32_t m_nDragValue = 0;
    int32_t m_nDragCount = 0;
    int32_t m_nDragSourceClassCode = 0;
    int32_t m_nDragSourceId = 0;
    int32_t m_nDragging = 0;
    CUIImage* m_pOverlay = nullptr;
    CUIElement* m_pInfoPopup = nullptr;
    CUIControllerManager* m_pHub = nullptr;
    CUIInput* m_pInput = nullptr;
    std::vector<CUIElement*> m_KeyListeners;
};

// The program's UI manager, attached to the task tree by the game set-up.
extern CUIManager g_UIManager;
