#include "Client/Visual/Effects/GameEffectFamilies.h"

#include "Client/Visual/Field/PlacedEmitters.h"
#include "Shared/StandIn/StandIn.h"

namespace {

// The placed emitters end at once, and the field's effect entries are numbered afresh.
void ClearPlacedEmitters()
{
    GetGamePlacedEmitters().ClearPlacedEmitters();
    GetGamePlacedFieldEffects().Clear();
}

} // namespace

int CGameEffectFamilies::LoadAttachmentPointMap(IFileDataManager* files)
{
    m_pFiles = files;
    // A map that cannot be read still leaves every lookup the one fallback point.
    return m_Points.Load(files) ? 1 : 0;
}

void CGameEffectFamilies::InitAll()
{
    CALYXO_STAND_IN("effect families: markers, decals, effect sets, character effects and beams keep nothing");
    m_Glows.Load(m_pFiles);
    m_ActorEffects.Init();
    ClearPlacedEmitters();
}

void CGameEffectFamilies::UpdateAll(float dt)
{
    m_ActorEffects.Update(dt);
    GetGamePlacedEmitters().UpdatePlacedEmitters(dt);
}

void CGameEffectFamilies::ClearAll()
{
    ClearPlacedEmitters();
    m_ActorEffects.Clear();
    m_Projectiles.Clear();
}

void CGameEffectFamilies::ReleaseAll()
{
    m_ActorEffects.Clear();
    m_Projectiles.Clear();
    m_Glows.Reset();
    ClearPlacedEmitters();
    m_Points.Clear();
}

void CGameEffectFamilies::RemoveActor(int32_t actorId)
{
    m_ActorEffects.RemoveActor(actorId);
}

void CGameEffectFamilies::OnCommand(S_TASK_MESSAGE& msg)
{
    if (m_ActorEffects.OnCommand(msg) || m_Projectiles.OnCommand(msg))
        return;
    CALYXO_STAND_IN("effect families: beam, marker, decal, set and object-sound commands start nothing");
    if (msg.nSubId == 50 && msg.anParam[0] != 0)
        msg.anParam[0] = 0; // no decal was made
}

IEffectFamilies& GetGameEffectFamilies()
{
    static CGameEffectFamilies s_Families;
    return s_Families;
}
