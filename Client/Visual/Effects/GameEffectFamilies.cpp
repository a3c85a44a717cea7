#include "Client/Visual/Effects/GameEffectFamilies.h"

#include "Client/Visual/Field/PlacedEmitters.h"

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
    // The item glows, the markers, the actor effects with the area marker, the decals with the
    // placement markers, the effect sets, the character effects; then the placed emitters and
    // the beams start empty.
    m_Glows.Load(m_pFiles);
    m_Markers.Init();
    m_ActorEffects.Init();
    m_Markers.InitAreaMarker();
    m_Decals.InitDecals();
    m_StateEffects.Init();
    m_EffectSets.Init();
    m_CharacterEffects.Init(m_pFiles);
    ClearPlacedEmitters();
    m_Beams.DestroyAllBeams();
}

void CGameEffectFamilies::UpdateAll(float dt)
{
    // The state sounds finish the actor lights' turn (the task runs the lights just before);
    // the actor effects come last, their area marker first.
    m_StateEffects.Update(dt);
    m_Beams.UpdateBeams(dt);
    GetGamePlacedEmitters().UpdatePlacedEmitters(dt);
    m_ObjectSounds.UpdateObjectLoopSounds();
    m_EffectSets.Update(dt);
    m_CharacterEffects.Update(dt);
    m_Markers.Update(dt);
    m_Markers.UpdateAreaMarker(dt);
    m_ActorEffects.Update(dt);
}

void CGameEffectFamilies::ClearAll()
{
    // The actor lights end first, in the task, before this; then every family in its turn.
    m_StateEffects.Clear();
    m_Beams.DestroyAllBeams();
    ClearPlacedEmitters();
    m_CharacterEffects.Clear();
    m_EffectSets.Clear();
    m_Decals.ClearDecals();
    m_Markers.Clear();
    m_ActorEffects.Clear();
    m_Projectiles.Clear();
}

void CGameEffectFamilies::ReleaseAll()
{
    // The task ends the actor lights first; then the state sounds, the beams, the placed
    // emitters, the character effects, the effect sets, the decals with the placement markers,
    // the item glows, the markers, and last the actor effects with the projectiles and the
    // area marker.
    m_StateEffects.Clear();
    m_Beams.DestroyAllBeams();
    ClearPlacedEmitters();
    m_CharacterEffects.Reset();
    m_EffectSets.Clear();
    m_Decals.ResetDecals();
    m_StateEffects.Reset();
    m_Glows.Reset();
    m_Markers.Reset();
    m_ActorEffects.Clear();
    m_Projectiles.Clear();
    m_Markers.ResetAreaMarker();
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
    if (m_ActorEffects.OnCommand(msg) || m_Projectiles.OnCommand(msg) || m_Markers.OnCommand(msg) ||
        m_EffectSets.OnCommand(msg) || m_CharacterEffects.OnCommand(msg) || m_StateEffects.OnCommand(msg) ||
        m_Beams.OnCommand(msg) || m_Decals.OnCommand(msg) || m_ObjectSounds.OnCommand(msg))
        return;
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
