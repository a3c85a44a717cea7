#pragma once
// The program's effect families behind IEffectFamilies: the attachment-point map, the item-glow
// table, the actor effect tree, the beams, the decals, the object sounds and the placed emitters, driven by the effect-command task's
// hooks and commands.
#include "Client/Visual/Effects/ActorEffectTree.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/BeamTable.h"
#include "Client/Visual/Effects/DecalFamily.h"
#include "Client/Visual/Effects/EffectFamilies.h"
#include "Client/Visual/Effects/ItemGlowTable.h"
#include "Client/Visual/Effects/ObjectSoundFamily.h"

class CGameEffectFamilies : public IEffectFamilies {
public:
    CGameEffectFamilies() : m_ActorEffects(m_Points, m_Glows), m_Beams(m_Points) {}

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
        m_Beams.SetTask(task);
        m_Decals.SetTask(task);
        m_ObjectSounds.SetTask(task);
    }
    void SetActors(IEffectActors* actors)
    {
        m_Points.SetActors(actors);
        m_ActorEffects.SetActors(actors);
        m_Beams.SetActors(actors);
        m_ObjectSounds.SetActors(actors);
    }

    CAttachmentPointMap& GetPoints() { return m_Points; }
    CItemGlowTable& GetItemGlows() { return m_Glows; }
    CActorEffectTree& GetActorEffects() { return m_ActorEffects; }
    CBeamTable& GetBeams() { return m_Beams; }
    CDecalFamily& GetDecals() { return m_Decals; }
    CObjectSoundFamily& GetObjectSounds() { return m_ObjectSounds; }

private:
    CAttachmentPointMap m_Points;
    CItemGlowTable m_Glows;
    CActorEffectTree m_ActorEffects;
    CBeamTable m_Beams;
    CDecalFamily m_Decals;
    CObjectSoundFamily m_ObjectSounds;
    // The data files of the last reset, which the init hooks read.
    IFileDataManager* m_pFiles = nullptr;
};
