#include "Client/Actor/ActorTask.h"

#include "Shared/StandIn.h"

CActorTask g_ActorTask;

bool CActorTask::FindModel(int32_t actorId, S_ACTOR_MODEL_POSE& pose) const
{
    if (actorId != 0)
        CALYXO_STAND_IN("actor task: no actor models yet, a model looked up by id is not found");
    return IActorModels::FindModel(actorId, pose);
}

bool CActorTask::GetModelPosition(int32_t actorId, S_VECTOR4& position) const
{
    CALYXO_STAND_IN("actor task: no actor models yet, no model position");
    return IActorModels::GetModelPosition(actorId, position);
}

bool CActorTask::GetModelTopPoint(int32_t actorId, S_VECTOR4& point) const
{
    CALYXO_STAND_IN("actor task: no actor models yet, no model top point");
    return IActorModels::GetModelTopPoint(actorId, point);
}

bool CActorTask::GetModelBonePosition(int32_t actorId, int32_t bone, S_VECTOR4& position) const
{
    CALYXO_STAND_IN("actor task: no actor models yet, no model bones");
    return IActorModels::GetModelBonePosition(actorId, bone, position);
}
