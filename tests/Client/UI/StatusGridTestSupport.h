#pragma once
// The effect grids of the tests: a slot grid of status cells with the type code a window gives it,
// and a lookup that knows the kind (1 or 2 picks the grid) of a few effect skills.
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UIStatusCell.h"

#include <map>
#include <vector>

namespace statusgridtest {

class CStatusGrid : public CUISlotGrid {
public:
    CStatusGrid() = default;
    explicit CStatusGrid(int32_t typeCode) { SetTypeCode(typeCode); }
    CUISlot* CreateCell() override
    {
        auto* cell = new CUIStatusCell();
        if (!cell->Create()) {
            delete cell;
            return nullptr;
        }
        return cell;
    }
    // The effect ids of the shown cells, in cell order.
    std::vector<int32_t> ShownIds() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < GetCount(); ++i)
            if (!GetCell(i)->IsOwnHidden())
                ids.push_back(static_cast<CUIStatusCell*>(GetCell(i))->GetEffectId());
        return ids;
    }
};

// Skills by id: kind (column 4) and icon code 1 (column 2).
class CFakeEffectSkills : public IUIEffectSkills {
public:
    std::map<int32_t, int32_t> kinds;
    bool GetEffectSkill(int32_t skillId, int32_t* pKind, int32_t* pIconCode) const override
    {
        auto it = kinds.find(skillId);
        if (it == kinds.end())
            return false;
        *pKind = it->second;
        *pIconCode = 1;
        return true;
    }
};

} // namespace statusgridtest
