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
    CALYXO_STAND_IN("effect families: markers, effect sets and character effects keep nothing");
    m_Glows.Load(m_pFiles);
    m_ActorEffects.Init();
    m_Decals.InitDecals();
    ClearPlacedEmitters();
    m_Beams.DestroyAllBeams();
}

void CGameEffectFamilies::UpdateAll(float dt)
{
    m_ActorEffects.Update(dt);
    m_Beams.UpdateBeams(dt);
    GetGamePlacedEmitters().UpdatePlacedEmitters(dt);
    m_ObjectSounds.UpdateObjectLoopSounds();
}

void CGameEffectFamilies::ClearAll()
{
    m_Beams.DestroyAllBeams();
    ClearPlacedEmitters();
    m_Decals.ClearDecals();
    m_ActorEffects.Clear();
}

void CGameEffectFamilies::ReleaseAll()
{
    m_ActorEffects.Clear();
    m_Glows.Reset();
    m_Decals.ResetDecals();
    ClearPlacedEmitters();
    m_Beams.DestroyAllBeams();
    m_Points.Clear();
}

void CGameEffectFamilies::RemoveActor(int32_t actorId)
{
    m_ActorEffects.RemoveActor(actorId);
}

void CGameEffectFamilies::OnCommand(S_TASK_MESSAGE& msg)
{
    if (m_ActorEffects.OnCommand(msg) || m_Beams.OnCommand(msg) || m_Decals.OnCommand(msg) ||
        m_ObjectSounds.OnCommand(msg))
        return;
    CALYXO_STAND_IN("effect families: projectile, marker and set commands start nothing");
}

void CGameEffectFamilies::DrawBeams(qel2::CDX9GraphicsDevice* device, const qel2::CCamera& camera)
{
    m_Beams.DrawBeams(device, camera);
}

IEffectFamilies& GetGameEffectFamilies()
{
    static CGameEffectFamilies s_Families;
    return s_Families;
}
