/*
 * Holds the source the skill-slot controller reads game state from, starting with a default that
 * has no character or book.
 */
#include "Client/UI/Windows/SkillSlots/SkillSlotSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
ISkillSlotControllerSource s_Default;
CServiceSlot<ISkillSlotControllerSource> s_Slot(s_Default);
} // namespace

ISkillSlotControllerSource& GetSkillSlotControllerSource()
{
    return s_Slot.Get();
}

ISkillSlotControllerSource* SetSkillSlotControllerSource(ISkillSlotControllerSource* pSource)
{
    return s_Slot.Install(pSource);
}
