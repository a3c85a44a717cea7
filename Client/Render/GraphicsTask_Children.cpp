// The graphics task's kept children, its messages and the zone-entry states.
#include <cstring>

#include "Client/Render/GraphicsTask.h"
#include "Client/TaskMessage.h"
#include "Shared/StandIn.h"

namespace {

// A world task not built yet: it accepts every message so that the set-up and the zone entry go
// on, and draws nothing.
class CWorldTaskStandIn : public CStateTask {
public:
    CWorldTaskStandIn(int32_t classCode, int32_t id) : CStateTask(classCode, id) {}
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE&) override
    {
        CALYXO_STAND_IN("world tasks: the field (4, 3), environment (4, 2) and scene render (4, 7) tasks accept their messages and draw nothing");
        return 1;
    }
};

CWorldTaskStandIn s_FieldTask(4, 3);
CWorldTaskStandIn s_EnvironmentTask(4, 2);
CWorldTaskStandIn s_SceneRenderTask(4, 7);

} // namespace

void CGraphicsTask::AttachRenderTasks()
{
    if (!m_apChildren[CHILD_FIELD])
        m_apChildren[CHILD_FIELD] = &s_FieldTask;
    if (!m_apChildren[CHILD_ENVIRONMENT])
        m_apChildren[CHILD_ENVIRONMENT] = &s_EnvironmentTask;
    if (!m_apChildren[CHILD_SCENE])
        m_apChildren[CHILD_SCENE] = &s_SceneRenderTask;
    static const int16_t kPriorities[CHILD_COUNT] = {3, 1001, 1002, 1004, 1005, 1007};
    for (int i = 0; i < CHILD_COUNT; ++i) {
        CTaskNode* child = m_apChildren[i];
        if (!child)
            continue;
        child->SetFlags(TASK_FLAG_KEPT);
        child->SetPriority(kPriorities[i]);
        if (child->GetParent() != this)
            AddChild(child);
    }
}

int CGraphicsTask::SendToChild(int child, int kind)
{
    CTaskNode* node = m_apChildren[child];
    if (!node)
        return 1;
    return node->HandleMessage(S_TASK_MESSAGE(node->GetClassCode(), node->GetId(), kind, 0));
}

int CGraphicsTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    switch (msg.nKind) {
    case TASK_KIND_NONE: {
        AttachRenderTasks();
        const int scene = SendToChild(CHILD_SCENE, TASK_KIND_NONE);
        const int camera = SendToChild(CHILD_CAMERA, TASK_KIND_NONE);
        const int effect = SendToChild(CHILD_EFFECT, TASK_KIND_NONE);
        static_cast<CTaskNode&>(*this).HandleMessage(S_TASK_MESSAGE(4, 0, TASK_KIND_STATE, 0));
        return scene && camera && effect;
    }
    case TASK_KIND_STATE:
        // Zone loading (1) has nothing to load until the zone table is read: the zone is ready
        // at once, and whoever asked for it hears so.
        if (m_nState == 1) {
            CALYXO_STAND_IN("zone entry: no zone table or field is loaded, the zone is ready at once");
            static_cast<CTaskNode&>(*this).HandleMessage(S_TASK_MESSAGE(4, 0, TASK_KIND_STATE, 2));
        } else if (m_nState == 2 && m_ZoneReadyMessage.nClassCode != 0) {
            PostTaskMessage(m_ZoneReadyMessage);
        }
        return 1;
    case TASK_KIND_DATA:
        if (msg.nSubId == 0) {
            static_cast<CTaskNode&>(*this).HandleMessage(S_TASK_MESSAGE(4, 0, TASK_KIND_STATE, 1));
        } else if (msg.nSubId == 5) {
            // The raw payload word is the water level's float bits.
            const uint32_t bits = static_cast<uint32_t>(msg.anParam[0]);
            std::memcpy(&m_fWaterLevel, &bits, sizeof(m_fWaterLevel));
        }
        return 1;
    case TASK_KIND_ENABLE:
        SendToChild(CHILD_SCENE, TASK_KIND_ENABLE);
        SendToChild(CHILD_CAMERA, TASK_KIND_ENABLE);
        SendToChild(CHILD_EFFECT, TASK_KIND_ENABLE);
        return 1;
    default:
        return 1;
    }
}

void CGraphicsTask::OnDestroy()
{
    SendToChild(CHILD_ENVIRONMENT, TASK_KIND_DISABLE);
    SendToChild(CHILD_FIELD, TASK_KIND_DISABLE);
    SendToChild(CHILD_ACTOR, TASK_KIND_DISABLE);
    SendToChild(CHILD_SCENE, TASK_KIND_DISABLE);
    SendToChild(CHILD_CAMERA, TASK_KIND_DISABLE);
    SendToChild(CHILD_EFFECT, TASK_KIND_DISABLE);
    DestroyChildren(1);
    static_cast<CTaskNode&>(*this).HandleMessage(S_TASK_MESSAGE(4, 0, TASK_KIND_STATE, 0));
}

void CGraphicsTask::ResetModeWords()
{
    CALYXO_STAND_IN("scene render task: no mode words to reset");
}

void CGraphicsTask::SetWorldFlagWords()
{
    CALYXO_STAND_IN("scene render task: no flag words to set");
}

bool ActivateEnvironmentTask()
{
    return s_EnvironmentTask.CTaskNode::HandleMessage(S_TASK_MESSAGE(4, 2, TASK_KIND_ENABLE, 0)) != 0;
}

bool ActivateFieldTask()
{
    return s_FieldTask.CTaskNode::HandleMessage(S_TASK_MESSAGE(4, 3, TASK_KIND_ENABLE, 0)) != 0;
}

bool ActivateActorTask()
{
    CALYXO_STAND_IN("actor task: no actor models, nothing to switch on");
    return false;
}
