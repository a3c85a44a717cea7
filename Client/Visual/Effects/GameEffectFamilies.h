#pragma once
// The program's effect families behind IEffectFamilies: the attachment-point map, the item-glow
// table, the actor effect tree, the projectiles and the placed emitters, driven by the effect-command task's
// hooks and commands.
#include "Client/Visual/Effects/ActorEffectTree.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/EffectFamilies.h"
#include "Client/Visual/Effects/ItemGlowTable.h"
#include "Client/Visual/Effects/ProjectileFamily.h"

class CGameEffectFamilies : public IEffectFamilies {
public:
    CGameEffectFamilies() : m_ActorEffects(m_Points, m_Glows), m_Projectiles(m_Points) {}

    int LoadAttachmentPointMap(IFileDataManager* files) override;
    void InitAll() override;
    void UpdateAll(float dt) override;
    void ClearAll() override;
    void ReleaseAll() override;
    void RemoveActor(int32_t actorId) override;
    void OnCommand(S_TASK_MESSAGE& msg) override;

    // The task the families' instances belong to and the actors they read (the program's by
    // default; tests install their own).
    void SetTask(CEffectCommandTask* task)
    {
        m_ActorEffects.SetTask(task);
        m_Projectiles.SetTask(task);
    }
    void SetActors(IEffectActors* actors)
    {
        m_Points.SetActors(actors);
        m_ActorEffects.SetActors(actors);
        m_Projectiles.SetActors(actors);
    }

    CAttachmentPointMap& GetPoints() { return m_Points; }
    CItemGlowTable& GetItemGlows() { return m_Glows; }
    CActorEffectTree& GetActorEffects() { return m_ActorEffects; }
    CProjectileFamily& GetProjectiles() { return m_Projectiles; }

private:
    CAttachmentPointMap m_Points;
    CItemGlowTable m_Glows;
    CActorEffectTree m_ActorEffects;
    CProjectileFamily m_Projectiles;
    // The data files of the last reset, which the init hooks read.
    IFileDataManager* m_pFiles = nullptr;
};
