/*
 * Declares the state that a slot's mouse, focus and drawing code share, and the numbered
 * notifications through which it reports to its owner. The owner constructs a slot, calls Create
 * for the button, then sets drag kind, entry and skins; from there input changes the flags and
 * fires the notifications. CUIIconSlot keeps that flow but supplies its own button, fixed sizes
 * and extra message.
 */
#pragma once
// The cells that hold game things in windows: a slot around an image button with frames for
// hover, selection and focus, which starts icon drags and takes drops, and the 50 x 50 item
// and skill slot around a 40 x 40 icon button.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <cstdint>

class CUIImageButton;

// Bits that can be set together; Draw ranks them and shows one frame.
enum EUISlotFlag : int32_t {
    UI_SLOT_LIT = 0x1,
    UI_SLOT_SELECTED = 0x2,
    UI_SLOT_SEEN_DISABLED = 0x4,
    UI_SLOT_FOCUSED = 0x8,
};

// Notifications of a slot.
enum EUISlotNotify : int {
    // The numbers double as indexes: CUISlotGrid wires those from 1 up to commands of the same
    // number and forwards commands below 20, so a new value must stay under that and under
    // GetNotifyCount.
    UI_SLOT_NOTIFY_POPUP = 0,
    UI_SLOT_NOTIFY_CLICK = 1,
    UI_SLOT_NOTIFY_DRAG_START = 2,
    UI_SLOT_NOTIFY_DOUBLE = 4,
    UI_SLOT_NOTIFY_PRESS = 5,
    UI_SLOT_NOTIFY_DROP = 6,
    UI_SLOT_NOTIFY_RELEASE = 7,
    UI_SLOT_NOTIFY_RIGHT_PRESS = 10,
    UI_SLOT_NOTIFY_RIGHT_RELEASE = 11,
    UI_SLOT_NOTIFY_HOVER = 12,
    UI_SLOT_NOTIFY_DRAG_ENDED = 13,
    UI_SLOT_NOTIFY_MODE_RELEASE = 14,
    UI_SLOT_NOTIFY_FOCUS = 15,
    UI_SLOT_NOTIFY_ENTER = 16,
    UI_SLOT_NOTIFY_ICON_EVENT = 17,
};

class CUISlot : public CUIControl {
public:
    static constexpr int kDragDistance = 5;  // a drag starts beyond this many pixels
    static constexpr int kFirstDragKind = 4;
    static constexpr int kLastDragKind = 19;
    static constexpr int kDragSound = 128;

    CUISlot();

    // Call it after construction and before setting the skins that go to the button; false means
    // the slot has no button.
    virtual bool Create();

    // ---- Virtual slots ----
    void UpdateState() override;
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_SLOT; }
    void OnDestroy() override;

    void SetSelected(bool bSelected);
    void SetFocused(bool bFocused, bool bKeyboardTooltip);
    void SetHighlightSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset);
    void SetSelectionSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset);
    void SetThirdSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset);
    void SetFrames(const S_UI_FRAME_SKIN& selection, const S_UI_FRAME_SKIN& lit, const S_UI_FRAME_SKIN& focus);
    void SetBackgroundSkin(const S_UI_FRAME_SKIN& skin) { m_OverlaySkin = skin; }

    int32_t GetSlotFlags() const { return m_nSlotFlags; }
    void SetClickSelects(bool b) { m_nClickSelects = b ? 1 : 0; }
    void SetModeValue(int32_t mode) { m_nModeValue = mode; }
    // Gates more than dragging: press, drop, right-button and Enter notifications stop too when it
    // is off.
    void SetDragEnabled(bool b) { m_nDragEnabled = b ? 1 : 0; }
    bool IsDragEnabled() const { return m_nDragEnabled != 0; }
    void SetDragKind(int32_t kind) { m_nDragKind = kind; }
    int32_t GetDragKind() const { return m_nDragKind; }
    void SetEntry(int32_t entry) { m_nEntry = entry; }
    int32_t GetEntry() const { return m_nEntry; }
    CUIImageButton* GetButton() const { return m_pButton; }
    // The shared flag that a press already dropped what the UI manager drags.
    static bool IsDropDone() { return s_nDropFlag != 0; }

protected:
    bool CanStartDrag() const;

    int32_t m_nSlotFlags = 0;
    // Raised by OnMouse and cleared by UpdateState, so it covers one update.
    int32_t m_nHover = 0;
    // When 0, a release fires the mode notification instead of a click, and only if m_nModeValue
    // is nonzero and equals the current mode.
    int32_t m_nClickSelects = 1;
    int32_t m_nModeValue = 0;
    int32_t m_nDragEnabled = 1;
    int32_t m_nDragKind = 0;
    int32_t m_nEntry = -1;
    // Press position in the slot's own pixels, from which the drag distance is measured.
    CUIPoint m_PressPoint;
    // Null before Create and after OnDestroy; the control tree owns the button.
    CUIImageButton* m_pButton = nullptr;
    S_UI_FRAME_SKIN m_SelectionFrame = GetDefaultFrameSkin();
    S_UI_FRAME_SKIN m_LitFrame = GetDefaultFrameSkin();
    S_UI_FRAME_SKIN m_FocusFrame = GetDefaultFrameSkin();

    static int32_t s_nDropFlag;
};

class CUIIconSlot : public CUISlot {
public:
    static constexpr int kBackgroundSkin = 84;
    static constexpr int kHighlightSkin = 85;

    CUIIconSlot();

    bool Create() override;
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_ICON_SLOT; }

    void SetCentreImage(int imageId);
    void ClearImage() { m_Image = g_EmptyUIImage; }
    void SetImage(const S_UI_IMAGE& image) { m_Image = image; }
    void StartCooldown(float total, float remaining);

private:
    S_UI_IMAGE m_Image = g_EmptyUIImage;
};
