#pragma once
// The tooltip popup, popup kind 3 of the popup host: one floating panel with item window A (the
// item pointed at), item window B (the item worn in the same equipment slot, beside A for
// comparison) and the skill window (for items that carry a skill). The controllers that own
// item slots fill it when the pointer rests on a slot; how much it shows follows the
// TooltipMode option.
#include "Client/UI/UIPanel.h"

#include <cstdint>
#include <memory>

class ITooltipItemRecord;
class ITooltipItemWindow;
class ITooltipSkillWindow;

class CTooltipPopup : public CUIPanel {
public:
    static constexpr int kPopupKind = 3;
    static constexpr float kTextSize = 14.0f;
    static constexpr int32_t kTitleText = 266;
    static constexpr int32_t kCompareTitleText = 267;
    static constexpr int32_t kWindowA = 0x30065;
    static constexpr int32_t kWindowB = 0x3009F;
    static constexpr int32_t kSkillWindow = 0x300CD;
    static constexpr int32_t kKindItemId = 8;       // the id is an item id; the popup builds the record
    static constexpr int32_t kSkillCategory = 57;
    static constexpr int kTooltipModeOption = 46;   // 0 none, 1 name only, 2 basic, 3 detailed
    static constexpr int kTooltipCompareOption = 48;
    static constexpr float kWindowGap = 3.0f;
    static constexpr float kTitleGap = 5.0f;
    static constexpr uint32_t kEquipmentSlots = 11;  // inventory slots 0..10 are equipment

    CTooltipPopup();
    ~CTooltipPopup() override;

    // Builds windows A, B and the skill window and the copy record; 1 when the copy record
    // exists. A window that cannot be made is left out.
    int Create(float fontSize);

    // Fills and shows the tooltip for the caller's kind and id; the record is copied, never kept.
    // For kind 8 the id is an item id and no record is needed. `compare` lets window B show the
    // item worn in the same slot.
    int ShowTooltip(int kind, uint32_t id, const ITooltipItemRecord* record, int compare);
    // Only the item's name in window A, whatever layout 1 to 3 is chosen.
    int ShowNameTooltip(int kind, int id, const ITooltipItemRecord* record);
    // The content of inventory slot `slot` changed: window B is rebuilt when it compares that slot.
    void RefreshComparison(uint32_t slot, const ITooltipItemRecord* newItem);

    int GetKind() const { return m_nKind; }
    uint32_t GetId() const { return m_uId; }
    int GetComparedSlot() const { return m_nComparedSlot; }
    ITooltipItemWindow* GetItemWindowA() const { return m_pItemA; }
    ITooltipItemWindow* GetItemWindowB() const { return m_pItemB; }
    ITooltipSkillWindow* GetSkillWindow() const { return m_pSkill; }

    void OnDestroy() override;
    void Draw() override {}
    void Hide() override;

    // The popup host's kind-3 popup, or null.
    static CTooltipPopup* Find();
    // What an item slot's owner calls on the slot's notification 0: the tooltip with the user's
    // TooltipCompare option. 0 when there is no popup or nothing is shown.
    static int ShowItemTooltip(int kind, uint32_t id, const ITooltipItemRecord* record);

private:
    static int GetMode();
    bool RefillIdBuilt(uint32_t itemId);
    // Shows both titles and lifts each frame by its title height + 5; A's growth is applied once
    // per body so that a refreshed comparison does not lift A again.
    float ShowTitlesAndEqualise(float naturalHeightA);

    ITooltipItemWindow* m_pItemA = nullptr;
    ITooltipItemWindow* m_pItemB = nullptr;
    ITooltipSkillWindow* m_pSkill = nullptr;
    int32_t m_nKind = 0;
    uint32_t m_uId = 0;
    int32_t m_nComparedSlot = -1;
    std::unique_ptr<ITooltipItemRecord> m_pIdBuilt;
    std::unique_ptr<ITooltipItemRecord> m_pCopy;
    float m_fNaturalHeightA = 0.0f;  // A's frame height as its last equipment body left it
};
