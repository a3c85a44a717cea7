/*
 * Keeps one shared slot over a default object, which is declared first because the slot is built
 * from it.
 */
#include "Client/Visual/Cameras/CharacterMakeStages.h"

#include "Client/Base/ServiceSlot.h"

namespace {

ICharacterMakeStages s_NoStages;
CServiceSlot<ICharacterMakeStages> s_Stages(s_NoStages);

} // namespace

ICharacterMakeStages& GetCharacterMakeStages()
{
    return s_Stages.Get();
}

ICharacterMakeStages* SetCharacterMakeStages(ICharacterMakeStages* pStages)
{
    return s_Stages.Install(pStages);
}
