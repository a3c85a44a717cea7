#pragma once
// The controllers the skill controllers work with that are reached through this seam: the
// inventory controller (bag cells a skill item or a target action keeps busy) and the formation
// controller (formation skills shown as casts). The program installs the real ones; without them
// the bag calls do nothing and find no item.
#include <cstdint>

class ISkillSlotNeighbours {
public:
    virtual ~ISkillSlotNeighbours() = default;

    // Bag cells 0-70 used by a skill item.
    virtual void MarkSlotInUse(int32_t bagSlot);
    virtual void ClearSlotInUse(int32_t bagSlot);
    virtual void SetPendingSlot(int32_t bagSlot);
    // Releases the cell of an item cast; recount asks for the quick item slots to be counted again.
    virtual void ClearPendingSlot(bool recount);
    virtual void RefreshSlot(int32_t bagSlot);
    virtual void RecountQuickItems();
    virtual void ShowResultError(int32_t code);
    // False for an empty cell; else the item's kind word.
    virtual bool GetBagItem(int32_t bagSlot, int32_t& kindWord);
    // Every bag cell busy (a running target action) or released.
    virtual void MarkAllSlotsBusy(bool busy);
    // The inventory's money and fee displays are refreshed.
    virtual void RefreshMoney();

    // Formation skills (ids 10001-11000) shown as casts.
    virtual void PrepareSkillCooldown(int32_t skillId);
    virtual void MarkSkillUsable(int32_t skillId);
};

ISkillSlotNeighbours& GetSkillSlotNeighbours();
ISkillSlotNeighbours* SetSkillSlotNeighbours(ISkillSlotNeighbours* pNeighbours);
