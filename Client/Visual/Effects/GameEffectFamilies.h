#pragma once
// The program's effect families behind IEffectFamilies: the attachment-point map, the item-glow
// table, the actor effect tree, projectiles, markers, effect sets, character effects, state and
// ground effects, beams, decals, object sounds and the placed emitters, driven by the
// effect-command task's hooks and commands.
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
#include "Client/Visual/Effects/ProjectileFamily.h"
#include "Client/Visual/Effects/StateAndGroundEffects.h"

// The special objects' shots fly as projectiles launched at a point.
class CProjectileShotLauncher : public IObjectShotLauncher {
public:
    explicit CProjectileShotLauncher(CProjectileFamily& projectiles) : m_Projectiles(projectiles) {}
    void LaunchProjectileAtPoint(int32_t shooterId, const S_VECTOR4& point, uint32_t headDefinition, int32_t bodyNumber,
                                 int32_t shooterPointSet, float flightSeconds, float arcFactor) override
    {
        S_PROJECTILE_LAUNCH launch;
        launch.nHeadDefinition = static_cast<int32_t>(headDefinition);
        launch.nBodyNumber = bodyNumber;
        launch.nPointSet = shooterPointSet;
        launch.fArcFactor = arcFactor;
        float flightTime = flightSeconds;
        m_Projectiles.LaunchProjectileAtPoint(shooterId, point.x, point.y, point.z, launch, flightTime);
    }

private:
    CProjectileFamily& m_Projectiles;
};

class CGameEffectFamilies : public IEffectFamilies {
public:
    CGameEffectFamilies()
        : m_ActorEffects(m_Points, m_Glows), m_EffectSets(m_Points), m_Beams(m_Points), m_Projectiles(m_Points),
          m_ShotLauncher(m_Projectiles)
    {
        m_ObjectSounds.SetLauncher(&m_ShotLauncher);
    }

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
        m_Projectiles.SetTask(task);
    }
    void SetActors(IEffectActors* actors)
    {
        m_Points.SetActors(actors);
        m_ActorEffects.SetActors(actors);
        m_Projectiles.SetActors(actors);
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
    CProjectileFamily& GetProjectiles() { return m_Projectiles; }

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
    CProjectileFamily m_Projectiles;
    CProjectileShotLauncher m_ShotLauncher;
    // The data files of the last reset, which the init hooks read.
    IFileDataManager* m_pFiles = nullptr;
};
