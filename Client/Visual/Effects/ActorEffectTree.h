#pragma once
// The effects that belong to one actor: looping effects kept alive by repeated commands until
// their time runs out or a stop comes (an aura, a buff glow), and timed effects played once (a
// hit flash, a burst, a weapon glow). Each is one instance per attachment point, on the bones of
// the actor's model or, for an object actor without one, in the world at the actor's position
// and heading. They are updated, and so drawn, only while the model is loaded and in view, and
// effects on a hand only while that hand's item is shown.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"

class CAttachmentPointMap;
class CEffectCommandTask;
class CItemGlowTable;
class IEffectActors;
struct S_EFFECT_ACTOR;

struct S_EFFECT_GROUP {
    float fTimeLeft = 0.0f;
    std::vector<uint32_t> handles; // effect-command task handles, one per instance
    int32_t nUsesLeftHand = 0;
    int32_t nUsesRightHand = 0;
};

struct S_ACTOR_EFFECTS {
    int32_t nRestartPending = 1;
    int32_t nOnModel = 0;
    std::map<uint32_t, S_EFFECT_GROUP> looping; // group << 16 | definition & 0xFFFF
    std::list<S_EFFECT_GROUP> timed;
};

class CActorEffectTree {
public:
    static constexpr uint32_t kHeightScaledDefinition = 2121;
    static constexpr int32_t kGlowPointSet = 7;
    static constexpr float kTimedSeconds = 10.0f;
    static constexpr float kFinishedSeconds = 2.0f;

    CActorEffectTree(CAttachmentPointMap& points, CItemGlowTable& glows) : m_pPoints(&points), m_pGlows(&glows) {}

    // The task whose instances the effects are and the actors they stand on (the program's by
    // default).
    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetActors(IEffectActors* actors) { m_pActors = actors; }

    // The commands of this family: 26, 27, 28, 32, 33, 46 and 47; false for any other.
    bool OnCommand(const S_TASK_MESSAGE& msg);

    S_ACTOR_EFFECTS* GetOrCreate(int32_t actorId);
    void AddLooping(int32_t actorId, int32_t group, int32_t definitionId, int32_t pointSet, float seconds);
    void RemoveLooping(int32_t actorId, int32_t group, int32_t definitionId);
    void AddTimed(int32_t actorId, int32_t definitionId, int32_t pointSet, float seconds);
    void AddHitEffect(int32_t actorId, int32_t flag);
    void LookUpItemGlow(int32_t actorId);

    // Hooks of the effect-command task.
    void Init();
    void Update(float dt);
    // Destroys every record's instances at once and empties the map.
    void Clear();
    void RemoveActor(int32_t actorId);

    const std::map<int32_t, S_ACTOR_EFFECTS>& GetActors() const { return m_Actors; }
    const S_ACTOR_EFFECTS* Find(int32_t actorId) const;

private:
    // Handles of instances placed on the model's points (or one on bone 0 without points); empty
    // when the model is missing or an instance cannot be made.
    std::vector<uint32_t> PlaceEffectsOnModel(int32_t actorId, int32_t definitionId, int32_t pointSet);
    std::vector<uint32_t> PlaceEffectsInWorld(const S_EFFECT_ACTOR& actor, int32_t definitionId, int32_t pointSet);
    bool ReplaceEffectsOnModel(S_EFFECT_GROUP& group, int32_t actorId, int32_t pointSet);
    bool ReplaceEffectsInWorld(S_EFFECT_GROUP& group, const S_EFFECT_ACTOR& actor, int32_t pointSet);
    std::vector<uint32_t> CreateEquipmentGlow(int32_t actorId, int32_t definitionId);
    std::vector<uint32_t> CreateHeightScaledEffect(int32_t actorId);
    void ReleaseEffectHandles(std::vector<uint32_t>& handles, bool fade);
    void ReleaseAll(S_ACTOR_EFFECTS& record);
    // Category 2 for the own player's effects, 3 for everyone else's.
    int32_t CategoryOf(int32_t actorId);
    // The actor's heading and position as a world matrix.
    static S_MATRIX44 WorldFrame(const S_EFFECT_ACTOR& actor);
    static bool IsPlacedOnModel(const S_EFFECT_ACTOR& actor);

    CEffectCommandTask& Task() const;
    IEffectActors& Actors() const;

    std::map<int32_t, S_ACTOR_EFFECTS> m_Actors;
    CAttachmentPointMap* m_pPoints;
    CItemGlowTable* m_pGlows;
    CEffectCommandTask* m_pTask = nullptr;
    IEffectActors* m_pActors = nullptr;
};
