#pragma once
// The base of every visible node of the user interface: a state task of the task tree with
// geometry, a tab order, notification slots, style and state bits, and the global pointers of
// the whole UI (focus, active window, capture, pressed, dragged, hovered and tooltip elements)
// with the rules that move them, mouse and key delivery, hit testing, stretch groups and the
// layered draw walk.
#include "Client/Base/StateTask.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Input/UIInputEvent.h"
#include "Client/UI/UIPoint.h"

#include <cstdint>
#include <string>
#include <vector>

enum EUIStyle : uint32_t {
    UI_STYLE_TAB_STOP = 0x1,
    UI_STYLE_MOUSE_TARGET = 0x2,
    UI_STYLE_MOUSE_TO_PARENT = 0x4,
    UI_STYLE_SCREEN_POS = 0x8,
    UI_STYLE_TOP_LEVEL = 0x10,
    UI_STYLE_NO_ACTIVATE = 0x20,
    UI_STYLE_ROOT = 0x40,
    UI_STYLE_MODAL_HOST = 0x80,
    UI_STYLE_KEY_LISTENER = 0x100,
    UI_STYLE_DRAGGABLE = 0x200,
    UI_STYLE_NO_DRAG_MOVE = 0x400,
    UI_STYLE_MOVE_PARENT = 0x800,
    UI_STYLE_PARENT_MOUSE = 0x1000,
    UI_STYLE_STRETCH_X = 0x2000,
    UI_STYLE_STRETCH_Y = 0x4000,
    UI_STYLE_WHEEL = 0x8000,
    UI_STYLE_NO_HISTORY = 0x20000,
    UI_STYLE_ESCAPE_NOTIFIES = 0x40000,
    UI_STYLE_ACTIVATE_EMPTY = 0x80000,
    UI_STYLE_NO_AUTO_FOCUS = 0x200000,
};

// State bits (uint8).
enum EUIStateBit : uint8_t {
    UI_STATE_INITIALISED = 0x01,
    UI_STATE_MOUSE_TRANSPARENT = 0x02,
    UI_STATE_MODAL_BLOCKED = 0x04,
    UI_STATE_HIDDEN = 0x08,
    UI_STATE_CLOSED = 0x10,
    UI_STATE_INPUT_BLOCKED = 0x20,
};

// State-word bits (uint16).
enum EUIStateWord : uint16_t {
    UI_WORD_DISABLED = 0x0001,
    UI_WORD_DISABLED2 = 0x0002,
    UI_WORD_MODAL4 = 0x0004,
    UI_WORD_MODAL8 = 0x0008,
    UI_WORD_CONSUMES_KEYS = 0x0010,
    UI_WORD_STOP_BLOCK_SEARCH = 0x0020,
    UI_WORD_ALWAYS_INPUT = 0x0040,
};

// Fade flags (uint8).
enum EUIFade : uint8_t {
    UI_FADE_OPACITY = 0x01,
    UI_FADE_HIDE_FROM_FULL = 0x02,
    UI_FADE_SLIDE_RIGHT = 0x04,
    UI_FADE_SLIDE_LEFT = 0x08,
    UI_FADE_SLIDE_BELOW = 0x10,
    UI_FADE_SLIDE_ABOVE = 0x20,
};

enum EUIEvent : int32_t {
    UI_EVENT_FIRST_UPDATE = 0x10001,
    UI_EVENT_SHOW = 0x10002,
    UI_EVENT_HIDE = 0x10003,
    UI_EVENT_DESTROY = 0x10004,
    UI_EVENT_CLOSE = 0x10005,
    UI_EVENT_RESIZED = 0x10006,
    UI_EVENT_CHILD_RESIZED = 0x10007,
    UI_EVENT_MOVED = 0x10008,
    UI_EVENT_CHILD_MOVED = 0x10009,
    UI_EVENT_FOCUS_GAINED = 0x1000A,
    UI_EVENT_FOCUS_LOST = 0x1000B,
    UI_EVENT_ACTIVATED = 0x1000C,
    UI_EVENT_DEACTIVATED = 0x1000D,
    UI_EVENT_PRESS_OUTSIDE = 0x1000E,
    UI_EVENT_HOT_CHILD = 0x1000F,
    UI_EVENT_ENTER = 0x10010,
    UI_EVENT_ESCAPE = 0x10011,
    UI_EVENT_FOCUS_MOVE = 0x10012,
    UI_EVENT_TAKE_FOCUS = 0x10013,
    UI_EVENT_CAPTURE_LOST = 0x10014,
    UI_EVENT_DRAG_ENDED = 0x10015,
    UI_EVENT_COMPOSITION_STARTED = 0x10018,
    UI_EVENT_WINDOW_ESCAPE = 0x1001B,
    UI_EVENT_SYSTEM_MESSAGE = 0x1001D,
};

constexpr int UI_DRAW_LAYER_COUNT = 11;
constexpr int UI_NOTIFY_SLOTS = 32;
constexpr int32_t UI_TAB_INDEX_NONE = static_cast<int32_t>(0x80000000u);

// Interface sounds.
constexpr int UI_SOUND_WINDOW_OPEN = 102;
constexpr int UI_SOUND_WINDOW_CLOSE = 103;
constexpr int UI_SOUND_FOCUS_MOVE = 109;
constexpr int UI_SOUND_ERROR = 112;

class CUIElement;

// Told when an element goes (its OnDestroy or its destructor), so that lists of plain element
// pointers kept outside the tree can drop it.
class IUIElementWatcher {
public:
    virtual ~IUIElementWatcher() = default;
    virtual void OnElementGone(CUIElement* pElement) = 0;
};
void AddUIElementWatcher(IUIElementWatcher* pWatcher);
void RemoveUIElementWatcher(IUIElementWatcher* pWatcher);

// Plays an interface sound; 102, 103 and 109 asked with the once flag play at most once a frame.
void PlayUISound(int nSoundId, bool bOnce);
// Clears the once-per-frame flag (start of the UI manager's update).
void ResetUISoundFlags();

class CUIElement : public CStateTask {
public:
    struct S_TAB_ENTRY {
        CUIElement* pElement;
        int32_t nIndex;
    };
    struct S_NOTIFY_SLOT {
        int32_t nCode;
        int32_t anArgs[7];
    };
    // Owner pair, binding id, nine values.
    struct S_BINDING_ENTRY {
        int32_t nOwnerClassCode;
        int32_t nOwnerId;
        int32_t nBindingId;
        int32_t anValues[9];

        // The entry from the twelve words a control's notification carries: owner class, owner
        // id, binding id, then the nine values.
        static S_BINDING_ENTRY FromWords(const int32_t* entry12)
        {
            S_BINDING_ENTRY entry;
            entry.nOwnerClassCode = entry12[0];
            entry.nOwnerId = entry12[1];
            entry.nBindingId = entry12[2];
            for (int i = 0; i < 9; ++i)
                entry.anValues[i] = entry12[3 + i];
            return entry;
        }
    };

    CUIElement(int32_t classCode, int32_t id);
    explicit CUIElement(S_TASK_ADDRESS address) : CUIElement(address.nClassCode, address.nId) {}
    ~CUIElement() override;

    void Init();

    // ---- Virtual slots (the number after each is its place in the slot order) ----
    int DrawTree() override;                                      // 1
    void OnDestroy() override;                                    // 3
    void UpdateState() override;                                  // 7
    int HandleMessage(const S_TASK_MESSAGE& msg) override;        // 8
    virtual CUIPoint GetScreenTopRight(const CUIPoint& point);    // 9
    virtual void SetPosition(const CUIPoint& pos);                // 10
    virtual void SetSize(const CUIPoint& size);                   // 11
    virtual void Layout();                                        // 12
    virtual void FitToScreen();                                   // 13
    virtual void Show();                                          // 14
    virtual void Hide();                                          // 15
    virtual void OnMouseLeave();                                  // 16
    virtual int GetNotifyCount() const { return 1; }              // 17
    virtual CUIElement* GetFocusTarget() { return this; }         // 18
    virtual int OnKeyInput(S_UI_INPUT_EVENT& ev);                 // 19
    virtual void OnKeyTick(S_UI_INPUT_EVENT& /*ev*/) {}           // 20
    virtual void OnClosed() {}                                    // 21
    // Kind 9 writes the blocking element into *ppBlocking.
    virtual int GetAnchorPoint(int nKind, CUIPoint* pOut, CUIElement** ppBlocking = nullptr); // 22
    virtual int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag); // 23
    virtual int32_t GetLinkedObject() const { return m_nLinkedObject; }        // 24
    virtual void BuildStretchGroups();                            // 25
    virtual void StretchChildren(int nDx, int nDy);               // 26
    virtual void StretchChildrenBy(const CUIPoint& delta);        // 27
    virtual void ClearStretchGroups();                            // 28

    // ---- Tree, geometry and coordinates ----
    CUIElement* GetParent() const;
    CUIElement* GetTopLevelWindow() const;
    bool IsTopLevelWindow() const;
    bool IsRoot() const { return (m_uStyle & UI_STYLE_ROOT) != 0; }
    const CUIPoint& GetPosition() const { return m_Position; }
    const CUIPoint& GetSize() const { return m_Size; }
    void SetPositionAligned(const CUIPoint& pos, float fAlignX, float fAlignY);
    void MoveBy(const CUIPoint& delta);
    CUIPoint GetOffsetPosition() const;
    // Screen positions, in pixels.
    CUIPoint GetScreenPosition() const;
    CUIPoint GetLayoutScreenPosition() const;
    CUIPoint ConvertPoint(const CUIPoint& point, const CUIElement* pFrom) const;
    void RaiseToTop();
    void SetHitRect(const CUIPoint& origin, const CUIPoint& size) { m_HitOrigin = origin; m_HitSize = size; }

    // ---- Styles and state ----
    void AddStyle(uint32_t uBits) { m_uStyle |= uBits; }
    void RemoveStyle(uint32_t uBits) { m_uStyle &= ~uBits; }
    uint32_t GetStyle() const { return m_uStyle; }
    bool HasStyle(uint32_t uBits) const { return (m_uStyle & uBits) == uBits; }
    uint8_t GetStateBits() const { return m_uState; }
    void SetStateBits(uint8_t uBits, bool bOn) { m_uState = static_cast<uint8_t>(bOn ? (m_uState | uBits) : (m_uState & ~uBits)); }
    uint16_t GetStateWord() const { return m_uStateWord; }
    void SetStateWordBits(uint16_t uBits, bool bOn) { m_uStateWord = static_cast<uint16_t>(bOn ? (m_uStateWord | uBits) : (m_uStateWord & ~uBits)); }
    void SetFadeFlags(uint8_t uFlags) { m_uFadeFlags = uFlags; }
    float GetOpacity() const { return m_fOpacity; }
    void SetOpacity(float f) { m_fOpacity = f; }
    float GetSlideProgress() const { return m_fSlideProgress; }
    void SetDrawLayer(uint8_t uLayer) { m_uDrawLayer = uLayer; }
    void SetKeyOrder(uint8_t uOrder) { m_uKeyOrder = uOrder; }
    int32_t GetTypeCode() const { return m_nTypeCode; }
    void SetTypeCode(int32_t n) { m_nTypeCode = n; }
    float GetAlphaMultiplier() const { return m_fAlphaMultiplier; }
    void SetAlphaMultiplier(float f) { m_fAlphaMultiplier = f; }
    float GetEffectiveAlpha() const;
    // The colour a drawing operation uses: alpha x 0.6 when the element takes no input, then x the
    // effective alpha, each product rounded (add 0.5, truncate).
    CColor32 GetDrawColour(CColor32 colour) const;

    // ---- Notifications and binding ----
    void SetNotifyCommand(int n, int32_t nCode, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0,
                          int32_t a4 = 0, int32_t a5 = 0, int32_t a6 = 0);
    void SetNotifyArg(int n, int i, int32_t nValue);
    const S_NOTIFY_SLOT& GetNotifyCommand(int n) const { return m_aNotify[n]; }
    bool HasNotify(int n) const;
    void SetNotifyBinding(int n, int32_t nBindingId, const int32_t* pValues9);
    void SetNotifyBindingId(int n, int32_t nBindingId);
    void SetNotifyBindingArg(int n, int i, int32_t nValue);
    const S_BINDING_ENTRY& GetNotifyBinding(int n) const { return m_aBinding[n]; }
    void SetBindingId(int32_t nId) { m_nBindingId = nId; }
    int32_t GetBindingId() const { return m_nBindingId; }
    int FireNotify(int n);
    void SetListener(CUIElement* p) { m_pListener = p; }
    CUIElement* GetListener() const { return m_pListener; }
    void SetLinkedObject(int32_t n) { m_nLinkedObject = n; }

    // ---- Visibility and life ----
    void SetVisible(bool bVisible);
    bool IsHidden() const;
    bool IsVisible() const { return !IsHidden(); }
    bool IsOwnHidden() const { return (m_uState & UI_STATE_HIDDEN) != 0; }
    void SetDisabled(bool bDisabled) { SetStateWordBits(UI_WORD_DISABLED, bDisabled); }
    void Close();
    void SetTooltipText(const wchar_t* pszText) { m_strTooltip = pszText ? pszText : L""; }
    const std::wstring& GetTooltipText() const { return m_strTooltip; }
    void SetTooltipStarts(float fReshow, float fFirstShow) { m_fTooltipReshowStart = fReshow; m_fTooltipFirstStart = fFirstShow; }
    void SetPopupKind(int32_t n) { m_nPopupKind = n; }
    int32_t GetPopupKind() const { return m_nPopupKind; }

    // ---- Clipboard (Unicode text) ----
    static bool CopyToClipboard(const void* pText, size_t nBytes);
    static size_t GetClipboardSize();
    static size_t PasteFromClipboard(wchar_t* pBuffer, size_t nBufferBytes);
    // The paste filter on its own: control characters other than line feed are dropped and tab
    // becomes a blank; returns the bytes written including the terminator.
    static size_t FilterPastedText(const wchar_t* pSource, size_t nSourceChars, wchar_t* pBuffer, size_t nBufferBytes);

    // ---- Input state ----
    int GetDisableReason() const;
    bool IsDisabled() const { return GetDisableReason() != 0; }
    void SetModalBlock(bool bSet, int nType);
    static CUIElement* GetFocus();
    static CUIElement* GetActiveWindow();
    static CUIElement* GetCapture();
    static CUIElement* GetPressed();
    static CUIElement* GetDragged();
    static CUIElement* GetRightPressed();
    static CUIElement* GetTracked();
    static CUIElement* GetHovered();
    static CUIElement* GetTooltipElement();
    static float GetTooltipTimer();
    static void SetFocus(CUIElement* pElement, bool bActivate);
    static void KillFocus();
    static bool FocusWindow(CUIElement* pWindow);
    static bool ActivateWindow(CUIElement* pWindow);
    static bool DeactivateWindow();
    static bool DeactivateActiveWindow();
    bool IsFocusWithin() const;
    void SetCapture(CUIElement* pElement);
    static void ReleaseMouse();
    bool EscapeToWindow();
    // Clears every global pointer (start-up and tests).
    static void ResetGlobals();

    // ---- Delivery (the UI manager) ----
    static int DeliverMouseEvent(CUIElement* pElement, S_UI_INPUT_EVENT& ev, const CUIPoint& local);
    static int DeliverKeyEvent(CUIElement* pElement, S_UI_INPUT_EVENT& ev);

    // ---- Tab order ----
    void AddToTabOrder(CUIElement* pChild);
    int GetTabCount() const { return static_cast<int>(m_TabOrder.size()); }
    const S_TAB_ENTRY* GetTabEntry(int nPosition) const;
    int32_t GetTabIndexOf(CUIElement* pElement) const;
    int FindTabPosition(int32_t nIndex) const;
    CUIElement* FindFirstFocusable() const;
    int HitTabChild(const CUIPoint& local) const;
    void SetHotChild(int nPosition);
    int GetHotChild() const { return m_nHotChild; }

    // ---- Tooltip ----
    bool ShowTooltip(const CUIPoint& screenPos);
    void UpdateTooltip(bool bByKeyboard, const CUIPoint& screenPos);
    void ShowTooltipByKeyboard();
    void HideTooltipNow();

    // ---- Hit testing ----
    bool ContainsPoint(const CUIPoint& local) const;
    void GetHitRect(CUIPoint* pOrigin, CUIPoint* pSize) const;
    int HitPart(const CUIPoint& local) const;
    bool IsMouseTarget() const;

    // ---- Placement ----
    void CenterInParent();
    void PlaceBeside(CUIElement* pOther);
    bool GetSubtreeBounds(CUIPoint* pTopLeft, CUIPoint* pBottomRight) const;

    // ---- Draw order ----
    int GetDrawLayer() const;
    int GetKeyOrder() const;
    // Collects the drawable subtree into the eleven layer lists (the draw walk and hit tests).
    void CollectLayers(std::vector<CUIElement*> (&aLayers)[UI_DRAW_LAYER_COUNT]);
    // The topmost element of this subtree under a screen point, searching the draw layers from 10
    // down and each layer from the last drawn: mouse targets, or wheel takers when bWheel is set.
    CUIElement* FindMouseTarget(const CUIPoint& screen, bool bWheel = false);

    // ---- Drawing helpers (UIElement_Draw.cpp): offsets are local, the screen position is added;
    // colours go through GetDrawColour.
    void SetFrameSkin(const S_UI_FRAME_SKIN& skin) { m_BackgroundSkin = skin; }
    void ClearFrameSkin() { m_BackgroundSkin = GetDefaultFrameSkin(); }
    const S_UI_FRAME_SKIN& GetFrameSkin() const { return m_BackgroundSkin; }
    void SetOverlaySkin(const S_UI_FRAME_SKIN& skin) { m_OverlaySkin = skin; }
    const S_UI_FRAME_SKIN& GetOverlaySkin() const { return m_OverlaySkin; }
    void DrawImage(const S_UI_IMAGE& image, const CUIPoint& offset, const CUIPoint& size, CColor32 colour) const;
    void DrawImageAtOwnSize(const S_UI_IMAGE& image, const CUIPoint& offset, CColor32 colour) const;
    void DrawFrameSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& offset, const CUIPoint& size, CColor32 colour) const;
    void DrawText(const wchar_t* text, int length, CColor32 colour, const CUIPoint& offset, float size, int flags) const;
    void DrawText(const wchar_t* text, CColor32 colour, const CUIPoint& offset, float size, int flags) const;
    void DrawOutline(const CUIPoint& offset, const CUIPoint& size, CColor32 colour) const;
    void DrawBox(const CUIPoint& offset, const CUIPoint& size, CColor32 fill, CColor32 border) const;
    void DrawGradientBox(const CUIPoint& offset, const CUIPoint& size, CColor32 topLeft, CColor32 topRight,
                         CColor32 bottomLeft, CColor32 bottomRight, CColor32 border) const;
    // The background skin 2 pixels outside the rectangle, white with the shared highlight pulse's
    // current value as alpha (dimmed like every colour here), additive.
    void DrawGlow(const CUIPoint& offset, const CUIPoint& size) const;
    void DrawGlow() const;
    void PushClip(const CUIPoint& offset, const CUIPoint& size) const;
    void PopClip() const;

    // Sends a UI event straight to an element's slot 8; the message carries the element's pair.
    static int SendUIEvent(CUIElement* pTarget, int32_t nEvent, intptr_t a0 = 0, intptr_t a1 = 0, intptr_t a2 = 0);

protected:
    CUIElement* GetMoveTarget();
    bool HandleFocusMove(const S_TASK_MESSAGE& msg);
    static void OnPress(CUIElement* pElement, const CUIPoint& local);
    static void OnRightPress(CUIElement* pElement);
    static void ClearGlobalsFor(CUIElement* pElement);
    // The element stops being the pressed (and dragged) element, as if its press had ended.
    void StopBeingPressed();
    void GetSubtreeBoundsInto(const CUIPoint& origin, float* pfMinX, float* pfMinY, float* pfMaxX, float* pfMaxY,
                              bool* pbAny) const;

    uint8_t m_uFadeFlags;
    float m_fOpacity;
    float m_fSlideProgress;
    CUIPoint m_Position;
    CUIPoint m_Size;
    CUIPoint m_HitOrigin;
    CUIPoint m_HitSize;
    uint8_t m_uState;
    std::vector<S_TAB_ENTRY> m_TabOrder;
    int32_t m_nHotChild;
    std::wstring m_strTooltip;
    float m_fTooltipReshowStart;
    float m_fTooltipFirstStart;
    CUIElement* m_pListener;
    S_NOTIFY_SLOT m_aNotify[UI_NOTIFY_SLOTS];
    S_BINDING_ENTRY m_aBinding[UI_NOTIFY_SLOTS];
    int32_t m_nBindingId;
    int32_t m_nTypeCode;
    int32_t m_nPopupKind;
    float m_fAlphaMultiplier;
    int32_t m_nLinkedObject;
    std::vector<CUIElement*> m_StretchX;
    std::vector<CUIElement*> m_StretchY;
    uint32_t m_uStyle;
    uint16_t m_uStateWord;
    uint8_t m_uDrawLayer;
    uint8_t m_uKeyOrder;
    S_UI_FRAME_SKIN m_BackgroundSkin = GetDefaultFrameSkin();
    S_UI_FRAME_SKIN m_OverlaySkin = GetDefaultFrameSkin();
};
