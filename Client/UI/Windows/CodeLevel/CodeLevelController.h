#pragma once
// The code-level controller (7, 0x50018): it shows the own player's value of each of the 18
// player codes, the progress towards the next value from the threshold table, and whether the
// codes 51-57 and 101-105 are available, in the controls bound under 0x160000 + n; a changed
// code is announced as a system message.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"

#include <cstdint>

class CCodeLevelController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskCodeLevelController.nId;
    enum : int32_t {
        CMD_CURRENT_ANNOUNCED = 0x60002,
        CMD_CURRENT_CHANGED = 0x60003,
        CMD_FIRST_ANNOUNCED = 0x60004,
        CMD_FIRST_CHANGED = 0x60005,
        CMD_AVAILABILITY = 0x60006,
    };

    CCodeLevelController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    int OnBoundControl(const S_BINDING_ENTRY&) override { return 1; }
    void Notify(int32_t bindingId, int force) override;

    // The binding numbers (n of 0x160000 + n) of a code's value and progress; -1 for none.
    static int32_t ValueBinding(int32_t code);
    static int32_t ProgressBinding(int32_t code);

private:
    void Announce(int32_t code, bool firstGroup);
    void RefreshCode(int32_t code);
    void RefreshFirstGroup(int32_t code);
    void FillValue(CUIElement* control, int32_t value);
    void FillProgress(CUIElement* control, int32_t code, int column);
    void FillAvailability(CUIElement* control, int32_t code, bool styleA);
};

CUIController* MakeCodeLevelController(int32_t controllerId);
