#pragma once
// What the tooltip popup and its item windows read of the game state: item records filled from
// the item tables (S_ITEM_INFO), the items worn in the own equipment slots, the own skill book and
// the own character the requirement lines compare with. The windows themselves are the built-in
// ones of the tooltip folder.
#include "Client/UI/Windows/Tooltip/ItemTooltipContext.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <memory>

struct S_ITEM_INFO;

// An item information record seen through the tooltip's record interface.
class CGameTooltipItemRecord : public ITooltipItemRecord {
public:
    CGameTooltipItemRecord();
    explicit CGameTooltipItemRecord(const S_ITEM_INFO& item);
    ~CGameTooltipItemRecord() override;

    uint32_t GetItemId() const override;
    int32_t GetCategory() const override { return GetColumn(1); }
    uint32_t GetSkillId() const override { return static_cast<uint32_t>(GetColumn(7)); }
    int32_t GetEquipmentType() const override { return GetDetailColumn(0); }
    void Load(uint32_t itemId) override;
    void CopyFrom(const ITooltipItemRecord& other) override;
    int32_t GetColumn(int column) const override;
    int32_t GetPairValue(int column, int part) const override;
    int32_t GetDetailColumn(int column) const override;
    int32_t GetFlagWord() const override;
    const wchar_t* GetText(EText which) const override;

    const S_ITEM_INFO& GetItem() const { return *m_pItem; }
    S_ITEM_INFO& GetItem() { return *m_pItem; }

private:
    std::unique_ptr<S_ITEM_INFO> m_pItem;
};

class CGameTooltipSources : public ITooltipSources, public IItemTooltipContext {
public:
    ITooltipItemWindow* CreateItemWindow(float fontSize, int32_t titleText, int32_t windowId) override;
    ITooltipSkillWindow* CreateSkillWindow(float fontSize, int32_t titleText, int32_t windowId) override;
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override;
    const ITooltipItemRecord* GetWornItem(int32_t slot, int32_t* stateWord) override;
    bool HasSkill(uint32_t skillId) override;

    const CSkillRecord* FindSkill(uint32_t skillId) const override;
    bool HasOwnCharacter() const override;
    int32_t GetOwnSex() const override;
    int32_t GetOwnClass() const override;
    int32_t GetOwnLevel() const override;
    uint8_t GetOwnCodeByte(uint8_t code) const override;

private:
    // The worn item last asked for, as a record the popup may keep pointing at until the next ask.
    CGameTooltipItemRecord m_Worn;
};

void InstallGameTooltipSources();
void RemoveGameTooltipSources();
