#pragma once
// STAND-IN for the actor task (4, 4), the owner of the actors' visual models. The actor models
// are not built yet: what other code reads of a model by actor id (its reference point and its
// turned facing) is kept here in a small registry that the actor code will own and fill from
// its models. Until then nothing in the program fills it (tests do), so every lookup finds no
// model and the follow camera stays where it is.
#include <cstdint>
#include <map>

#include "Client/StateTask.h"
#include "Client/VectorMath.h"

// What the cameras read of an actor model.
struct S_ACTOR_MODEL_POSE {
    S_VECTOR4 vReferencePoint; // the point cameras look at (position + height offset)
    S_VECTOR4 vTurnedFacing;   // the facing direction with the model's turn applied (w = 0)
};

class CActorTask : public CStateTask {
public:
    CActorTask() : CStateTask(4, 4) {}
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE&) override { return 1; }

    // The model of an actor id, or null for id 0 and ids without a model.
    const S_ACTOR_MODEL_POSE* FindModel(int32_t actorId) const;

    // The registry that stands in for the actor models.
    void SetModelPose(int32_t actorId, const S_VECTOR4& referencePoint, const S_VECTOR4& turnedFacing);
    void RemoveModel(int32_t actorId);
    void ClearModels();

private:
    std::map<int32_t, S_ACTOR_MODEL_POSE> m_Models;
};

extern CActorTask g_ActorTask;
