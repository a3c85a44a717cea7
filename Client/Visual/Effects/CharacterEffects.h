#pragma once
// Character effects: the small lasting effects the effect point table lists for a character's
// model key and type, each on one bone of the model, kept until the actor's effects are removed,
// every effect ends, or the first frame after the model has gone.
#include <cstdint>
#include <map>
#include <vector>

#include "Client/Base/TaskMessage.h"
#include "Client/Data/Formats/EffectPointTable.h"

class CEffectCommandTask;
class IEffectActors;
class IFileDataManager;

class CCharacterEffects {
public:
    using Handles = std::vector<uint32_t>;

    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetActors(IEffectActors* actors) { m_pActors = actors; }

    // Command 41: p0 key, p1 type, p2 actor; false for any other command.
    bool OnCommand(const S_TASK_MESSAGE& msg);

    // The table index a type reads: 2 for types 1 and 2, 1 for type 3, else 0.
    static int32_t IndexOfType(int32_t type);
    void AddCharacterEffects(int32_t key, int32_t type, int32_t actorId);
    void RemoveCharacterEffects(int32_t actorId);

    // Init loads the effect point table (files null: it stays as it is) and empties the map;
    // reset ends every effect and lets the table go.
    void Init(IFileDataManager* files);
    void Update(float dt);
    void Clear();
    void Reset();

    CEffectPointTable& GetTable() { return m_Table; }
    const Handles* Find(int32_t actorId) const;

private:
    void DestroyHandles(const Handles& handles);
    CEffectCommandTask& Task() const;
    IEffectActors& Actors() const;

    CEffectPointTable m_Table;
    std::map<int32_t, Handles> m_Effects;
    CEffectCommandTask* m_pTask = nullptr;
    IEffectActors* m_pActors = nullptr;
};
