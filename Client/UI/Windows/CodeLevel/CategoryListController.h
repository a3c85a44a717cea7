#pragma once
// The category-list controller (7, 0x5001A): a combo box of the categories 1-4 fills paged lists
// with the row keys of data table 0xC9179539 that belong to the chosen category; its slot control
// is a band-gauge panel that the controller refreshes.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"

#include <cstdint>

class CCategoryListController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskCategoryListController.nId;
    static constexpr uint32_t kCategoryTable = 0xC9179539u;
    static constexpr int kMaxEntries = 25;
    static constexpr int32_t CMD_VALUES_CHANGED = 0x60002;

    CCategoryListController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
};

CUIController* MakeCategoryListController(int32_t controllerId);
