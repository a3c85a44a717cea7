/*
 * Serves an item record from two stored values, set by the constructor, Load or CopyFrom, with
 * category and skill id fixed at 0.
 */
#pragma once
// A tooltip item record for controller tests: it keeps its item id and equipment type.
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <cstdint>

class CFakeTooltipRecord : public ITooltipItemRecord {
public:
    CFakeTooltipRecord(uint32_t id, int32_t equipmentType) : m_uId(id), m_nEquipmentType(equipmentType) {}
    uint32_t GetItemId() const override { return m_uId; }
    int32_t GetCategory() const override { return 0; }
    uint32_t GetSkillId() const override { return 0; }
    int32_t GetEquipmentType() const override { return m_nEquipmentType; }
    // Loading drops the equipment type given earlier, so a test that needs one must construct or
    // copy the record.
    void Load(uint32_t id) override
    {
        m_uId = id;
        m_nEquipmentType = 0;
    }
    void CopyFrom(const ITooltipItemRecord& other) override
    {
        m_uId = other.GetItemId();
        m_nEquipmentType = other.GetEquipmentType();
    }

private:
    uint32_t m_uId;
    int32_t m_nEquipmentType;
};
