#pragma once
// The destination controller (7, 0x5001B): the player picks one of up to 50 points of the
// destination table, shown as the members of a radio group; known points are enabled, the current
// point is marked, the chosen point gets a second marker and its name, picture and fare are shown
// (the fare in a warning colour when the money does not cover it). Confirming sends request
// 0x3C34 with the chosen point.
#include "Client/UI/UIController.h"
#include "Client/UI/UIPoint.h"

#include <cstdint>

class CUIElement;
class CUIRadioGroup;

class CDestinationController : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x5001B;
    // Bindings 0x190001 + b and 0x190034 + b cover destination ids 0-49.
    static constexpr int kPointBindings = 50;
    static constexpr int kMaxPoints = 50;
    static constexpr uint32_t kWarningColour = 0xFFFF6C6Cu;
    static constexpr uint32_t kPlainColour = 0xFFFFFFFFu;

    enum : int32_t {
        CMD_CONFIRM = 0x60002,
        REPLY_CONFIRM = 0x60003,
        CMD_POINTS_CHANGED = 0x60005,
    };
    enum : int32_t { REQUEST_DESTINATION = 0x3C34 };
    enum : int32_t {
        B_POINTS = 0x00,
        B_CHOSEN = 0x00,
        B_ROOT_COMMAND = 0x01,
        B_POPUP = 0x02,
        B_POINT_AVAILABLE = 0x01,
        B_POINT_UNAVAILABLE = 0x34,
        B_CURRENT_MARKER = 0x67,
        B_SELECTED_MARKER = 0x68,
        B_CURRENT_1 = 0x69,
        B_SELECTED_1 = 0x6A,
        B_CURRENT_2 = 0x6B,
        B_SELECTED_2 = 0x6C,
        B_SELECTED_3 = 0x6D,
        B_CONFIRM_ENABLE = 0x6E,
        B_CONFIRM_DISABLE = 0x6F,
        B_SHOW_WINDOW = 0x70,
        B_CLOSE_WINDOW = 0x71,
        B_CLEAR_SELECTION = 0x72,
    };
    enum { VALUE_FIRST_CLASS = 0, VALUE_FIRST_ID = 1, VALUE_1 = 4 };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CDestinationController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    int32_t GetSelectedPoint() const { return m_nSelectedPoint; }
    const CUIPoint& GetCurrentMarker() const { return m_CurrentMarker; }
    const CUIPoint& GetSelectedMarker() const { return m_SelectedMarker; }

private:
    void NotifyN(int32_t n) { Notify(Binding(n), 1); }
    void Fill(CUIElement& control, int32_t n, int force);
    void RefreshPoints(CUIRadioGroup& group);
    void ClearSelection(CUIRadioGroup& group);
    void Choose(const S_BINDING_ENTRY& entry);
    void ShowPoint(CUIElement& control, int32_t point);

    int32_t m_nSelectedPoint = 0;
    CUIPoint m_CurrentMarker;
    CUIPoint m_SelectedMarker;
};

CUIController* MakeDestinationController(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x5001B.
CDestinationController* FindDestinationController();
