#pragma once
// The actor task (4, 4), the owner of the actors' visual models, which it serves to other code
// through the actor-model seam (installed by the game set-up). It holds no models: every lookup
// finds nothing, so the follow camera stays where it is.
#include <cstdint>

#include "Client/Actor/ActorModels.h"
#include "Client/StateTask.h"

class CActorTask : public CStateTask, public IActorModels {
public:
    CActorTask() : CStateTask(4, 4) {}
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE&) override { return 1; }

    // No model exists for any id.
    bool FindModel(int32_t actorId, S_ACTOR_MODEL_POSE& pose) const override;
    bool GetModelPosition(int32_t actorId, S_VECTOR4& position) const override;
    bool GetModelTopPoint(int32_t actorId, S_VECTOR4& point) const override;
    bool GetModelBonePosition(int32_t actorId, int32_t bone, S_VECTOR4& position) const override;
};

extern CActorTask g_ActorTask;
