#pragma once
// The base of every control of the UI toolkit (labels, buttons, images, lists, slots, gauges,
// edit boxes, panels): an element under class code 10 with an id from a pool of 32000 control
// ids, a control colour and a word of per-class option and state bits. Also the type codes by
// which windows and controllers tell the control classes apart, and their notification counts.
#include "Client/UI/UIElement.h"

#include <cstdint>

// Control type codes (the element's type code member). Windows test a control's code before
// they fill or read it; a code that no class carries never matches.
enum EUIControlType : int32_t {
    UI_CONTROL_PLAIN = 0,           // CUIControl, CUIImage, CUIColorBox, scroll bar, panels, ...
    UI_CONTROL_IMAGE = 0,
    UI_CONTROL_IMAGE_BUTTON = 1,
    UI_CONTROL_ICON_BUTTON = 3,
    UI_CONTROL_LABEL = 4,           // also key-bind field, composition label, text popup
    UI_CONTROL_EDIT_BOX = 5,
    UI_CONTROL_TEXT_VIEW = 6,
    UI_CONTROL_NUMBER_LABEL = 8,
    UI_CONTROL_NUMBER_EDIT_BOX = 9,
    UI_CONTROL_LIST_VIEW = 10,
    UI_CONTROL_TEXT_LIST = 11,      // also the IME candidate list
    UI_CONTROL_PAGED_LIST = 12,
    UI_CONTROL_COMBO_BOX = 13,
    UI_CONTROL_GAUGE = 14,
    UI_CONTROL_SLIDER = 15,
    UI_CONTROL_TEXT_BUTTON = 16,
    UI_CONTROL_CHECK_BOX = 17,      // check boxes and radio buttons
    UI_CONTROL_RADIO_GROUP = 20,
    UI_CONTROL_TAB_CONTROL = 21,
    UI_CONTROL_SLOT = 22,
    UI_CONTROL_SLOT_GRID = 23,
    UI_CONTROL_ICON_SLOT = 24,
    UI_CONTROL_MEMBER_CARD = 30,    // a cell of the raid formation grid
    UI_CONTROL_KEYED_LIST_ITEM = 33,
    UI_CONTROL_KEYED_LIST = 34,
    UI_CONTROL_SLOT_PANEL = 35,
    UI_CONTROL_WINDOW = 36,         // every CUIWindow, the scroll panel and the controller hub
    UI_CONTROL_MESSAGE_BOX = 37,
    UI_CONTROL_BOUND_POPUP = 48,    // the one popup window bound under 0x4001A
};

// Notification slot counts of the control classes (GetNotifyCount); slots at or above the count
// take no command and no binding.
constexpr int UI_NOTIFY_COUNT_CONTROL = 1;      // plain controls, images, colour boxes, panels
constexpr int UI_NOTIFY_COUNT_IMAGE_BUTTON = 1;
constexpr int UI_NOTIFY_COUNT_LABEL = 1;
constexpr int UI_NOTIFY_COUNT_KEY_BIND_FIELD = 8;
constexpr int UI_NOTIFY_COUNT_EDIT_BOX = 8;
constexpr int UI_NOTIFY_COUNT_TEXT_VIEW = 1;
constexpr int UI_NOTIFY_COUNT_NUMBER_LABEL = 3;
constexpr int UI_NOTIFY_COUNT_LIST = 18;        // list view and text list
constexpr int UI_NOTIFY_COUNT_COMBO_BOX = 3;
constexpr int UI_NOTIFY_COUNT_GAUGE = 1;
constexpr int UI_NOTIFY_COUNT_SLIDER = 2;
constexpr int UI_NOTIFY_COUNT_SCROLL_BAR = 2;
constexpr int UI_NOTIFY_COUNT_LIST_HEADER = 2;
constexpr int UI_NOTIFY_COUNT_TEXT_BUTTON = 10;
constexpr int UI_NOTIFY_COUNT_CHECK_BOX = 10;
constexpr int UI_NOTIFY_COUNT_RADIO_BUTTON = 12;
constexpr int UI_NOTIFY_COUNT_RADIO_GROUP = 3;
constexpr int UI_NOTIFY_COUNT_SLOT = 17;
constexpr int UI_NOTIFY_COUNT_SLOT_GRID = 20;
constexpr int UI_NOTIFY_COUNT_ICON_SLOT = 18;
constexpr int UI_NOTIFY_COUNT_KEYED_LIST_ITEM = 1;
constexpr int UI_NOTIFY_COUNT_KEYED_LIST = 2;
constexpr int UI_NOTIFY_COUNT_SLOT_PANEL = 4;
constexpr int UI_NOTIFY_COUNT_WINDOW = 15;
constexpr int UI_NOTIFY_COUNT_MESSAGE_BOX = 15;

// Control-state bit shared by the checkable controls.
constexpr uint16_t UI_CONTROL_CHECKED = 0x1;

class CUIControl : public CUIElement {
public:
    // Bit k of the id map stands for control id kFirstId + k.
    static constexpr uint32_t kFirstId = 0x12001;
    static constexpr uint32_t kIdRangeFirst = 0x12000;
    static constexpr uint32_t kIdRangeLast = 0x19CFF;
    static constexpr int kIdWords = 1000;
    static constexpr int kIdBits = kIdWords * 32;

    CUIControl();
    ~CUIControl() override;

    // ---- Control-id pool ----
    // Clears every bit (the UI manager's constructor).
    static void ResetIdMap();
    // The lowest free id (0x12001 + bit index), without marking it; 0x19D00 when every usable id
    // is taken (that id lies outside the range, so the control gets id 0); 0 when the map is full.
    static uint32_t AllocateId();
    static bool IsIdInUse(uint32_t id);
    // Marks or frees one id's bit; ids without a bit are ignored. Controls do this themselves;
    // tests use it to fill the pool.
    static void MarkIdUsed(uint32_t id);
    static void FreeId(uint32_t id);

    // ---- Virtual slots ----
    void OnDestroy() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    // UI_STYLE_PARENT_MOUSE hands the event (point unchanged) to the parent's handler.
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    void Draw() override {}

    // ---- Colour and state ----
    CColor32 GetControlColour() const { return m_ControlColour; }
    void SetControlColour(CColor32 colour) { m_ControlColour = colour; }
    void SetControlColour(uint32_t argb) { m_ControlColour = CColor32::FromArgb(argb); }
    uint16_t GetControlState() const { return m_uControlState; }
    void SetControlState(uint16_t state) { m_uControlState = state; }
    bool HasControlState(uint16_t bits) const { return (m_uControlState & bits) == bits; }
    void SetControlStateBits(uint16_t bits, bool on)
    {
        m_uControlState = static_cast<uint16_t>(on ? (m_uControlState | bits) : (m_uControlState & ~bits));
    }
    bool IsChecked() const { return (m_uControlState & UI_CONTROL_CHECKED) != 0; }
    // Sets or clears the checked bit and fires notification 7 (set) or 8 (cleared).
    void SetChecked(bool checked);

protected:
    CColor32 m_ControlColour;
    uint16_t m_uControlState;

private:
    static int32_t TakeId();
    void ReleaseOwnId();

    bool m_bHoldsId = false;
};
