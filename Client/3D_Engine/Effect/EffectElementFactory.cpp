#include "Client/3D_Engine/Effect/EffectElementFactory.h"

#include "Client/3D_Engine/Effect/EffectData.h"
#include "Shared/StandIn.h"

namespace qel2 {

namespace {

EffectElementMaker g_Makers[kEffectElementMakerCount] = {};

} // namespace

void SetEffectElementMaker(uint32_t kind, EffectElementMaker maker)
{
    if (kind > 0 && kind < kEffectElementMakerCount)
        g_Makers[kind] = maker;
}

CEffect* CreateEffectElement(uint32_t kind, IMemoryAllocator* allocator)
{
    if (!allocator || kind == 0 || kind >= kEffectElementMakerCount)
        return nullptr;
    if (!g_Makers[kind]) {
        if (kind == kElementKindParticles)
            CALYXO_STAND_IN("particle effects: kind-1 elements are not built, effects holding them are not created");
        return nullptr;
    }
    return g_Makers[kind](allocator);
}

} // namespace qel2
