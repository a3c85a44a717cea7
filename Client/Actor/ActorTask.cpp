#include "Client/Actor/ActorTask.h"

#include "Client/StandIn.h"

CActorTask g_ActorTask;

const S_ACTOR_MODEL_POSE* CActorTask::FindModel(int32_t actorId) const
{
    if (actorId == 0)
        return nullptr;
    const auto it = m_Models.find(actorId);
    if (it == m_Models.end()) {
        CALYXO_STAND_IN("actor task: no actor models yet, a model looked up by id is not found");
        return nullptr;
    }
    return &it->second;
}

void CActorTask::SetModelPose(int32_t actorId, const S_VECTOR4& referencePoint, const S_VECTOR4& turnedFacing)
{
    m_Models[actorId] = S_ACTOR_MODEL_POSE{referencePoint, turnedFacing};
}

void CActorTask::RemoveModel(int32_t actorId)
{
    m_Models.erase(actorId);
}

void CActorTask::ClearModels()
{
    m_Models.clear();
}
