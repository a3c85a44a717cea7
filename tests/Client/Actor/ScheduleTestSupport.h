/*
 * Replaces the global actor world and model source with fakes for as long as they live. Each fake
 * installs itself on construction, keeps the one it displaced and puts that one back on
 * destruction, so overlapping fakes of one kind must be destroyed in reverse order. Movers log the
 * motions played on them, and the fake models read the last log entry to answer what is playing
 * now.
 */
#pragma once
// A world of fake mobile actors (of an object kind, so that no character cast applies) that
// record the motions played on them, and models that answer fixed key times.
#include <map>
#include <vector>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModels.h"
#include "Client/Actor/ActorWorld.h"

struct S_PLAYED_MOTION {
    int32_t group, id, mode, flag;
};

class CRecordingMover : public CMobileActor {
public:
    explicit CRecordingMover(int32_t id, int32_t answer = 1) : CMobileActor(4, id), m_nAnswer(answer) {}
    int32_t PlayAction(int32_t group, int32_t id, int32_t mode, int32_t flag, int32_t, int32_t) override
    {
        played.push_back({group, id, mode, flag});
        return m_nAnswer;
    }
    std::vector<S_PLAYED_MOTION> played;

private:
    int32_t m_nAnswer;
};

class CFakeActorWorld : public IActorWorld {
public:
    CFakeActorWorld() { m_pPrevious = SetActorWorld(this); }
    ~CFakeActorWorld() override { SetActorWorld(m_pPrevious); }
    CActor* FindWorldActor(int32_t id) const override
    {
        const auto it = actors.find(id);
        return it == actors.end() ? nullptr : it->second;
    }
    // Ids up to 999 are known and 1000 upwards are not, so a test picks the answer by the id
    // alone.
    bool KnowsSkill(int32_t skillId) const override { return skillId < 1000; }

    // These pointers are not owned; an actor must outlive its entry here.
    std::map<int32_t, CActor*> actors;

private:
    IActorWorld* m_pPrevious = nullptr;
};

// Models that play whatever motion was last started on a recording mover with fixed timing.
class CFakeTimingModels : public IActorModels {
public:
    CFakeTimingModels() { m_pPrevious = SetActorModels(this); }
    ~CFakeTimingModels() override { SetActorModels(m_pPrevious); }
    bool GetCurrentMotionTiming(int32_t actorId, S_MOTION_TIMING& out) const override
    {
        if (!hasModel || !mover || mover->GetId() != actorId || mover->played.empty())
            return false;
        out = timing;
        out.nGroup = mover->played.back().group;
        // With playsOther the id comes back one too high: after a motion with id 7 was started,
        // the answer names 8.
        out.nId = mover->played.back().id + (playsOther ? 1 : 0);
        return true;
    }
    bool FindMotionTiming(int32_t, int32_t group, int32_t id, int32_t, S_MOTION_TIMING& out) const override
    {
        if (!hasModel)
            return false;
        out = timing;
        out.nGroup = group;
        out.nId = id;
        return true;
    }

    bool hasModel = true;
    bool playsOther = false;
    const CRecordingMover* mover = nullptr;
    S_MOTION_TIMING timing;

private:
    IActorModels* m_pPrevious = nullptr;
};

inline S_TASK_MESSAGE MotionCommand(int32_t actorId, int32_t group, int32_t id)
{
    return S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, 5, actorId, group, id);
}
