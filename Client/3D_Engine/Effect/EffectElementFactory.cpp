/*
 * Makes effect elements through a table of maker functions indexed by kind, which one function
 * changes and the other calls.
 */
#include "Client/3D_Engine/Effect/EffectElementFactory.h"

#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/ParticleEffect.h"

namespace qel2 {

namespace {

EffectElementMaker g_Makers[kEffectElementMakerCount] = {nullptr, CParticleEffect::Make};

} // namespace

void SetEffectElementMaker(uint32_t kind, EffectElementMaker maker)
{
    // Kind 0 and kinds past the table are ignored, so slot 0 stays null.
    if (kind > 0 && kind < kEffectElementMakerCount)
        g_Makers[kind] = maker || kind != kElementKindParticles ? maker : CParticleEffect::Make;
}

CEffect* CreateEffectElement(uint32_t kind, IMemoryAllocator* allocator)
{
    if (!allocator || kind == 0 || kind >= kEffectElementMakerCount)
        return nullptr;
    return g_Makers[kind] ? g_Makers[kind](allocator) : nullptr;
}

} // namespace qel2
