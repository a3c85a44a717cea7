#pragma once
#include "Client/UI/UIController.h"

// The controller of 0x50008 and 0x50016: it answers every command with 1 and fills nothing, and
// holds those ids in the controller table and their binding-id ranges.
class CController50008 : public CUIController {
public:
    explicit CController50008(int32_t controllerId);

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override {}
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
};

// The factory the application registers for both ids.
CUIController* MakeController50008(int32_t controllerId);
