/*
 * Holds the slot through which the clan relation code reaches the game state, starting with a
 * default source whose answers are all empty.
 */
#include "Client/UI/Windows/ClanRelation/ClanRelationControllerSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IClanRelationControllerSource s_NoRelation;
CServiceSlot<IClanRelationControllerSource> s_Slot(s_NoRelation);
} // namespace

IClanRelationControllerSource& GetClanRelationControllerSource()
{
    return s_Slot.Get();
}

IClanRelationControllerSource* SetClanRelationControllerSource(IClanRelationControllerSource* source)
{
    return s_Slot.Install(source);
}
