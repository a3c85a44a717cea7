#pragma once
// The skill controllers' neighbours in the running program: the bag cells a skill item or a
// target action keeps busy go to the hub's inventory controller, and a bag cell's item is read
// from the own inventory.
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"

class CGameSkillSlotNeighbours : public ISkillSlotNeighbours {
public:
    void MarkSlotInUse(int32_t bagSlot) override;
    void ClearSlotInUse(int32_t bagSlot) override;
    void SetPendingSlot(int32_t bagSlot) override;
    void ClearPendingSlot(bool recount) override;
    void RefreshSlot(int32_t bagSlot) override;
    void RecountQuickItems() override;
    void ShowResultError(int32_t code) override;
    bool GetBagItem(int32_t bagSlot, int32_t& kindWord) override;
    void MarkAllSlotsBusy(bool busy) override;
    void RefreshMoney() override;
};
