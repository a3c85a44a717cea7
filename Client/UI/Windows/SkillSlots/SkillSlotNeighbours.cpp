/*
 * Gives the skill controllers one access point to the inventory and formation controllers.
 * GetSkillSlotNeighbours returns the object held by the service slot, which starts with the
 * default built here. In that default the bag calls do nothing, while the two cooldown calls do
 * reach the formation skill controller if one exists.
 */
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/Formation/FormationSkillController.h"

namespace {
ISkillSlotNeighbours s_Default;
CServiceSlot<ISkillSlotNeighbours> s_Slot(s_Default);
} // namespace

void ISkillSlotNeighbours::MarkSlotInUse(int32_t /*bagSlot*/) {}
void ISkillSlotNeighbours::ClearSlotInUse(int32_t /*bagSlot*/) {}
void ISkillSlotNeighbours::SetPendingSlot(int32_t /*bagSlot*/) {}
void ISkillSlotNeighbours::ClearPendingSlot(bool /*recount*/) {}
void ISkillSlotNeighbours::RefreshSlot(int32_t /*bagSlot*/) {}
void ISkillSlotNeighbours::RecountQuickItems() {}
void ISkillSlotNeighbours::ShowResultError(int32_t /*code*/) {}
void ISkillSlotNeighbours::MarkAllSlotsBusy(bool /*busy*/) {}
void ISkillSlotNeighbours::RefreshMoney() {}

bool ISkillSlotNeighbours::GetBagItem(int32_t /*bagSlot*/, int32_t& kindWord)
{
    // The output is set even though the cell counts as empty, so a caller that ignores the result
    // does not read an unset word.
    kindWord = 0;
    return false;
}

// A formation skill shown as a cast: the formation skill controller keeps its cooldown and usable
// state.
void ISkillSlotNeighbours::PrepareSkillCooldown(int32_t skillId)
{
    // Looked up at each call and skipped when absent, so no pointer to the controller is kept.
    if (CFormationSkillController* skills = FindFormationSkillController())
        skills->PrepareSkillCooldown(skillId);
}

void ISkillSlotNeighbours::MarkSkillUsable(int32_t skillId)
{
    if (CFormationSkillController* skills = FindFormationSkillController())
        skills->MarkSkillUsable(skillId);
}

ISkillSlotNeighbours& GetSkillSlotNeighbours()
{
    return s_Slot.Get();
}

ISkillSlotNeighbours* SetSkillSlotNeighbours(ISkillSlotNeighbours* pNeighbours)
{
    return s_Slot.Install(pNeighbours);
}
