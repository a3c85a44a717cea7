/*
 * Keeps two independent services, the map-object creator and the field effects, each in its own
 * slot with a default that does nothing, so callers need no null check.
 */
#include "Client/Data/FieldServices.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

namespace {
// Each default is defined before the slot that is constructed from it.
IMapObjectCreator s_NoCreator;
CServiceSlot<IMapObjectCreator> s_CreatorSlot(s_NoCreator);
IFieldEffects s_NoEffects;
CServiceSlot<IFieldEffects> s_EffectSlot(s_NoEffects);
} // namespace

std::int32_t IMapObjectCreator::CreateMapObject(std::int32_t, const std::uint8_t*, std::uint32_t, std::uint32_t,
                                               std::uint32_t)
{
    // Nothing installed (tests of the field alone): no object is created.
    return 0;
}

// Leaves range and repeat untouched, so a caller must test the result before reading them.
bool IFieldEffects::FindEffectSetEntry(std::uint32_t, std::uint32_t&, std::int32_t&)
{
    return false;
}

IMapObjectCreator& GetMapObjectCreator()
{
    return s_CreatorSlot.Get();
}

IMapObjectCreator* SetMapObjectCreator(IMapObjectCreator* pCreator)
{
    return s_CreatorSlot.Install(pCreator);
}

IFieldEffects& GetFieldEffects()
{
    return s_EffectSlot.Get();
}

IFieldEffects* SetFieldEffects(IFieldEffects* pEffects)
{
    return s_EffectSlot.Install(pEffects);
}
