#pragma once
// The base of every top-level window, panel and page of the UI: a frame (the element's overlay
// skin) with two header images and a title label, up to four title-bar buttons (close, pin,
// collapse, help), moving by dragging and resizing by the edges within a minimum and maximum
// size, a blinking highlight frame, the window commands 0x30001.. that buttons, keys and
// controllers send to it, and helpers that open message boxes, a unique wait message and labels.
#include "Client/UI/UIElement.h"

class CUILabel;
class CUIMessageBox;
class CUITextButton;

enum EUIWindowOption : int32_t {
    UI_WINDOW_CLOSE_BUTTON = 0x1,
    UI_WINDOW_PIN_BUTTON = 0x2,
    UI_WINDOW_COLLAPSE_BUTTON = 0x4,
    UI_WINDOW_HELP_BUTTON = 0x8,
    UI_WINDOW_BRING_TO_FRONT = 0x10,
    UI_WINDOW_FOCUS_ON_SHOW = 0x40,
};

enum EUIWindowState : int32_t {
    UI_WINDOW_COLLAPSED = 0x1,
    UI_WINDOW_PINNED = 0x4,
};

enum EUIWindowCommand : int32_t {
    UI_CMD_COLLAPSE = 0x30001,
    UI_CMD_RESTORE = 0x30002,
    UI_CMD_CLOSE = 0x30006,
    UI_CMD_OPEN = 0x30007,
    UI_CMD_PIN = 0x30008,
    UI_CMD_UNPIN = 0x30009,
    UI_CMD_MESSAGE_BOX_BUTTON = 0x3000A,
    UI_CMD_HELP = 0x3000B,
};

// Resize edges (bits as the element's hit test reports them).
enum EUIResizeEdge : int32_t {
    UI_EDGE_TOP = 0x2,
    UI_EDGE_BOTTOM = 0x4,
    UI_EDGE_RIGHT = 0x8,
    UI_EDGE_LEFT = 0x10,
};

class CUIWindow : public CUIElement {
public:
    static constexpr int kNotifyCount = 15;

    CUIWindow(int32_t classCode, int32_t id);
    explicit CUIWindow(S_TASK_ADDRESS address) : CUIWindow(address.nClassCode, address.nId) {}
    ~CUIWindow() override;

    void InitDefaults();

    // ---- Virtual slots ----
    void OnDestroy() override;
    void Draw() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void FitToScreen() override;
    void Show() override;
    void Hide() override;
    int GetNotifyCount() const override { return kNotifyCount; }
    void OnClosed() override {}
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;

    // ---- Configuration ----
    void SetWindowOptions(int32_t options);
    int32_t GetWindowOptions() const { return m_nOptions; }
    int32_t GetWindowState() const { return m_nWindowState; }
    void SetHeaderImages(const S_UI_IMAGE& image1, const CUIPoint& offset1, const S_UI_IMAGE& image2,
                         const CUIPoint& offset2);
    void SetHeaderImage(const S_UI_IMAGE& image1);
    void SetMaxSize(const CUIPoint& size) { m_MaxSize = size; }
    void SetMinSize(const CUIPoint& size) { m_MinSize = size; }
    const CUIPoint& GetMaxSize() const { return m_MaxSize; }
    const CUIPoint& GetMinSize() const { return m_MinSize; }
    // Where a collapsed window returns to.
    const CUIPoint& GetRestoreSize() const { return m_RestoreSize; }
    const CUIPoint& GetRestorePos() const { return m_RestorePos; }
    void SetSizeStep(const CUIPoint& step) { m_SizeStep = step; }
    void SetTitlePosition(const CUIPoint& pos) { m_TitlePos = pos; }
    void SetHelpText(const wchar_t* text) { m_pszHelp = text; }
    void SetHighlight(float seconds, bool hold) { m_fHighlightLeft = seconds; m_nHighlightHold = hold ? 1 : 0; }
    float GetHighlightLeft() const { return m_fHighlightLeft; }
    int32_t GetResizeEdges() const { return m_nResizeEdges; }

    void RequestShow();
    void RequestClose();

    void SnapSizeToStep();
    void DrawHighlight();

    // ---- Title, title-bar buttons and labels ----
    // Title-bar button slots, in option-bit order.
    enum : int { TITLE_CLOSE = 0, TITLE_PIN = 1, TITLE_COLLAPSE = 2, TITLE_HELP = 3, TITLE_BUTTON_COUNT = 4 };
    void SetTitle(const wchar_t* text);
    void SetTitleEx(const wchar_t* text, const CUIPoint& pos, CColor32 colour, float fontSize, uint16_t labelFlags);
    // The title label's text, or the empty string.
    const wchar_t* GetTitle() const;
    CUILabel* GetTitleLabel() const { return m_pTitle; }
    CUITextButton* GetTitleButton(int slot) const
    {
        return (slot >= 0 && slot < TITLE_BUTTON_COUNT) ? m_apTitleButtons[slot] : nullptr;
    }
    void UpdateTitleButtons();
    void LayoutTitleButtons();
    // A new label child at (x, y) in pixels; label flag 1 makes it refer to the caller's text.
    // A tab index other than UI_TAB_INDEX_NONE enters it in the tab order.
    CUILabel* AddLabelEx(const wchar_t* text, float x, float y, float fontSize, int32_t tabIndex, uint16_t labelFlags);
    CUILabel* AddLabel(const wchar_t* text, float x, float y, int32_t tabIndex, uint16_t labelFlags);

    // ---- Message boxes and messages ----
    // Boxes are modal children in screen coordinates with id (this id | 0x10000000); a command
    // below 0 leaves a button's default 0x3000A. Draw layer 255 inherits.
    CUIMessageBox* OpenMessageBox(const wchar_t* title, const wchar_t* text, int32_t command, uint8_t drawLayer);
    CUIMessageBox* OpenMessageBoxEx(const wchar_t* title, const wchar_t* text, int buttonCount,
                                    const wchar_t* const* buttonTexts, int commandCount, const int32_t* commands);
    void ShowMessageBox(const wchar_t* text, int32_t command, uint8_t drawLayer);
    // A Yes / No box (texts 162 and 163); the box is returned for a caller that reports it.
    CUIMessageBox* ShowConfirmBox(const wchar_t* title, const wchar_t* text, int32_t command1, int32_t command2);
    CUIMessageBox* ShowConfirmBox(const wchar_t* text, int32_t command1, int32_t command2)
    {
        return ShowConfirmBox(nullptr, text, command1, command2);
    }
    void ShowError(const wchar_t* text, int type, bool asBox);
    void ShowInfo(const wchar_t* text, int type, bool asBox);
    // The one wait message of this window, id (this id | 0x18000000); null text: an empty marker.
    void ShowUniqueMessage(const wchar_t* text);
    bool IsUniqueMessageShown() const;
    void CloseUniqueMessage();
    int32_t GetUniqueMessageId() const { return GetId() | kUniqueMessageIdBit; }

    static constexpr int32_t kMessageBoxIdBit = 0x10000000;
    static constexpr int32_t kUniqueMessageIdBit = 0x18000000;

protected:
    bool SendSelf(int32_t command, int32_t argument = 0);
    CUIElement* FindUniqueMessage() const;
    void RestoreFromCollapse();

    CUIPoint m_RestoreSize;
    CUIPoint m_RestorePos;
    CUIPoint m_TitlePos;
    int32_t m_nOptions;
    int32_t m_nWindowState;
    int32_t m_nResizeEdges;
    CUIPoint m_MaxSize;
    CUIPoint m_MinSize;
    CUIPoint m_ResizeStartSize;
    CUIPoint m_ResizePress;
    CUIPoint m_SizeStep;
    S_UI_IMAGE m_HeaderImage1;
    S_UI_IMAGE m_HeaderImage2;
    CUIPoint m_HeaderOffset1;
    CUIPoint m_HeaderOffset2;
    const wchar_t* m_pszHelp;
    float m_fHighlightLeft;
    int32_t m_nHighlightHold;
    CUILabel* m_pTitle = nullptr;
    CUITextButton* m_apTitleButtons[TITLE_BUTTON_COUNT] = {};
};
