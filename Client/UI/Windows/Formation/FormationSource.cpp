/*
 * Keeps the one slot through which the formation controllers reach the game state, starting with a
 * default source that answers "nothing there".
 */
#include "Client/UI/Windows/Formation/FormationSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IFormationSource s_Default;
CServiceSlot<IFormationSource> s_Slot(s_Default);
} // namespace

IFormationSource& GetFormationSource()
{
    return s_Slot.Get();
}

IFormationSource* SetFormationSource(IFormationSource* source)
{
    return s_Slot.Install(source);
}
