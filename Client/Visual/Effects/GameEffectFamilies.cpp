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
    CALYXO_STAND_IN("effect families: decals and beams keep nothing");
    m_StateEffects.Init();
    m_Glows.Load(m_pFiles);
    m_ActorEffects.Init();
    m_Markers.InitAreaMarker();
    ClearPlacedEmitters();
    m_CharacterEffects.Init(m_pFiles);
    m_EffectSets.Init();
    m_Markers.Init();
}

void CGameEffectFamilies::UpdateAll(float dt)
{
    m_StateEffects.Update(dt);
    m_ActorEffects.Update(dt);
    m_Markers.UpdateAreaMarker(dt);
    GetGamePlacedEmitters().UpdatePlacedEmitters(dt);
    m_CharacterEffects.Update(dt);
    m_EffectSets.Update(dt);
    m_Markers.Update(dt);
}

void CGameEffectFamilies::ClearAll()
{
    // The actor lights end first, in the task, before this.
    m_StateEffects.Clear();
    ClearPlacedEmitters();
    m_CharacterEffects.Clear();
    m_EffectSets.Clear();
    m_Markers.Clear();
    m_ActorEffects.Clear();
}

void CGameEffectFamilies::ReleaseAll()
{
    m_StateEffects.Clear();
    m_StateEffects.Reset();
    m_ActorEffects.Clear();
    m_Markers.ResetAreaMarker();
    m_Glows.Reset();
    ClearPlacedEmitters();
    m_CharacterEffects.Reset();
    m_EffectSets.Clear();
    m_Markers.Reset();
    m_Points.Clear();
}

void CGameEffectFamilies::RemoveActor(int32_t actorId)
{
    m_EffectSets.RemoveActorEffectSets(actorId);
    m_CharacterEffects.RemoveCharacterEffects(actorId);
    m_ActorEffects.RemoveActor(actorId);
    m_StateEffects.RemoveActor(actorId);
}

void CGameEffectFamilies::OnCommand(S_TASK_MESSAGE& msg)
{
    if (m_ActorEffects.OnCommand(msg) || m_Markers.OnCommand(msg) || m_EffectSets.OnCommand(msg) ||
        m_CharacterEffects.OnCommand(msg) || m_StateEffects.OnCommand(msg))
        return;
    CALYXO_STAND_IN("effect families: projectile, beam, decal and object-sound commands start nothing");
    if (msg.nSubId == 50 && msg.anParam[0] != 0)
        msg.anParam[0] = 0; // no decal was made
}

IEffectFamilies& GetGameEffectFamilies()
{
    static CGameEffectFamilies s_Families;
    return s_Families;
}
