/*
 * Holds the one slot through which skill use handling reaches the skill windows, backed by a
 * do-nothing default object.
 */
#include "Client/Net/Handlers/TargetsSkills/SkillUseServices.h"

#include "Client/Base/ServiceSlot.h"

namespace {
ISkillUseServices s_Default;
CServiceSlot<ISkillUseServices> s_Slot(s_Default);
} // namespace

ISkillUseServices& GetSkillUseServices()
{
    return s_Slot.Get();
}

ISkillUseServices* SetSkillUseServices(ISkillUseServices* services)
{
    return s_Slot.Install(services);
}
