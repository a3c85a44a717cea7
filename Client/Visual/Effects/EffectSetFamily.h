#pragma once
// Effect sets: a group of effects from the effect group table placed on an actor's model under a
// key, each on the first point of its point set, and kept until the next set under the same key
// replaces it, the actor's effects are removed or every effect ends. The sets outlast their
// model: while it is gone or out of view they are only not drawn.
#include <cstdint>
#include <map>
#include <vector>

#include "Client/Base/TaskMessage.h"

class CAttachmentPointMap;
class CEffectCommandTask;
class IEffectActors;

class CEffectSetFamily {
public:
    using Handles = std::vector<uint32_t>;

    explicit CEffectSetFamily(CAttachmentPointMap& points) : m_pPoints(&points) {}

    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetActors(IEffectActors* actors) { m_pActors = actors; }

    // Command 44: p0 key, p1 group key, p2 actor; false for any other command.
    bool OnCommand(const S_TASK_MESSAGE& msg);

    void SetEffectSet(uint32_t key, uint32_t groupKey, int32_t actorId);
    void AddEffectSet(uint32_t key, uint32_t groupKey, int32_t actorId);
    void RemoveEffectSet(uint32_t key, int32_t actorId);
    void RemoveActorEffectSets(int32_t actorId);

    // Hooks: init empties the table; clear and reset end every set at once.
    void Init() { Clear(); }
    void Update(float dt);
    void Clear();

    // The handles of the set under (actor, key); null when there is none.
    const Handles* Find(int32_t actorId, uint32_t key) const;
    size_t GetActorCount() const { return m_Sets.size(); }

private:
    void DestroyHandles(const Handles& handles);
    CEffectCommandTask& Task() const;
    IEffectActors& Actors() const;

    std::map<int32_t, std::map<uint32_t, Handles>> m_Sets;
    CAttachmentPointMap* m_pPoints;
    CEffectCommandTask* m_pTask = nullptr;
    IEffectActors* m_pActors = nullptr;
};
