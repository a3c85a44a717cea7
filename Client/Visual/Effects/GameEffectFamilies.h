#pragma once
// The program's effect families behind IEffectFamilies: the attachment-point map, the item-glow
// table, the actor effect tree, markers, effect sets, character effects, state and ground
// effects, beams, decals, object sounds and the placed emitters, driven by the effect-command
// task's hooks and commands.
#include "Client/Visual/Effects/ActorEffectTree.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/BeamTable.h"
#include "Client/Visual/Effects/CharacterEffects.h"
#include "Client/Visual/Effects/DecalFamily.h"
#include "Client/Visual/Effects/EffectFamilies.h"
#include "Client/Visual/Effects/EffectSetFamily.h"
#include "Client/Visual/Effects/ItemGlowTable.h"
#include "Client/Visual/Effects/MarkerFamily.h"
#include "Client/Visual/Effects/ObjectSoundFamily.h"
#include "Client/Visual/Effects/StateAndGroundEffects.h"

class CGameEffectFamilies : public IEffectFamilies {
public:
    CGameEffectFamilies() : m_ActorEffects(m_Points, m_Glows), m_EffectSets(m_Points), m_Beams(m_Points) {}

    int LoadAttachmentPointMap(IFileDataManager* files) override;
    void InitAll() override;
    void UpdateAll(float dt) override;
    void ClearAll() override;
    void ReleaseAll() override;
    void RemoveActor(int32_t actorId) override;
    void OnCommand(S_TASK_MESSAGE& msg) override;
    void DrawBeams(qel2::CDX9GraphicsDevice* device, const qel2::CCamera& camera) override;

    // The task the families' instances belong to and the actors they read (the program's by
    // default; tests install their own).
    void SetTask(CEffectCommandTask* task)
    {
        m_ActorEffects.SetTask(task);
        m_Markers.SetTask(task);
        m_EffectSets.SetTask(task);
        m_CharacterEffects.SetTask(task);
        m_StateEffects.SetTask(task);
        m_Beams.SetTask(task);
        m_Decals.SetTask(task);
        m_ObjectSounds.SetTask(task);
    }
    void SetActors(IEffectActors* actors)
    {
        m_Points.SetActors(actors);
        m_ActorEffects.SetActors(actors);
        m_EffectSets.SetActors(actors);
        m_CharacterEffects.SetActors(actors);
        m_StateEffects.SetActors(actors);
        m_Beams.SetActors(actors);
        m_ObjectSounds.SetActors(actors);
    }
    void SetMarkerWorld(IMarkerWorld* world)
    {
        m_Markers.SetWorld(world);
        m_StateEffects.SetWorld(world);
    }

    CAttachmentPointMap& GetPoints() { return m_Points; }
    CItemGlowTable& GetItemGlows() { return m_Glows; }
    CActorEffectTree& GetActorEffects() { return m_ActorEffects; }
    CMarkerFamily& GetMarkers() { return m_Markers; }
    CEffectSetFamily& GetEffectSets() { return m_EffectSets; }
    CCharacterEffects& GetCharacterEffects() { return m_CharacterEffects; }
    CStateAndGroundEffects& GetStateEffects() { return m_StateEffects; }
    CBeamTable& GetBeams() { return m_Beams; }
    CDecalFamily& GetDecals() { return m_Decals; }
    CObjectSoundFamily& GetObjectSounds() { return m_ObjectSounds; }

private:
    CAttachmentPointMap m_Points;
    CItemGlowTable m_Glows;
    CActorEffectTree m_ActorEffects;
    CMarkerFamily m_Markers;
    CEffectSetFamily m_EffectSets;
    CCharacterEffects m_CharacterEffects;
    CStateAndGroundEffects m_StateEffects;
    CBeamTable m_Beams;
    CDecalFamily m_Decals;
    CObjectSoundFamily m_ObjectSounds;
    // The data files of the last reset, which the init hooks read.
    IFileDataManager* m_pFiles = nullptr;
};
