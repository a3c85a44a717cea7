// The graphics task's kept children, its messages and the zone-entry states.
#include <cstring>

#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"

// The pending load of the zone table: on completion the task takes the table and goes on with
// the zone entry.
class CZoneTableRequest : public CResourceRequestSet {
public:
    CZoneTableRequest(CGraphicsTask& task, uint32_t zone, int32_t slot) : m_Task(task), m_nZone(zone), m_nSlot(slot) {}
    void OnComplete() override
    {
        // The same choice of manager as in RequestZoneTable. Both must agree, because the table is
        // acquired here from the manager that was asked to load it.
        CResourceManager* manager = m_Task.m_pResources ? m_Task.m_pResources : &g_ResourceManager;
        manager->Acquire(kResourceTypeRawBytes, kZoneTableFileId, m_Task.m_ZoneTable, 0);
        // Also without a table: the next step then ends the entry as failed rather than leaving
        // it waiting for ever.
        PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 2, m_nZone, m_nSlot));
    }

private:
    // The task owns this request through m_pZoneRequest, so the reference stays valid for as long
    // as the request lives.
    CGraphicsTask& m_Task;
    // Zone and slot travel with the request, so that step 2 receives the values this entry was
    // started with.
    uint32_t m_nZone;
    int32_t m_nSlot;
};

// Can run again on every start message: filled slots are left as they are, and a child already
// under this task is not added a second time. Slots for the field, camera, actor and effect tasks
// stay empty unless their setters filled them.
void CGraphicsTask::AttachRenderTasks()
{
    if (!m_apChildren[CHILD_ENVIRONMENT])
        m_apChildren[CHILD_ENVIRONMENT] = &g_EnvironmentTask;
    if (!m_apChildren[CHILD_SCENE])
        m_apChildren[CHILD_SCENE] = &g_SceneRenderTask;
    // Indexed by the CHILD_ enum, so both must change together: field 3, camera 1001, environment
    // 1002, actor 1004, effect 1005, scene 1007.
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

// Calls the child's handler directly and returns its answer. The address in the message is
// replaced by the child's own class code and id, which is why callers pass kTaskNone. An empty
// slot answers 1, so a child that was not installed does not count as a failure.
int CGraphicsTask::SendToChild(int child, const S_TASK_MESSAGE& msg)
{
    CTaskNode* node = m_apChildren[child];
    if (!node)
        return 1;
    S_TASK_MESSAGE addressed = msg;
    addressed.nClassCode = node->GetClassCode();
    addressed.nId = node->GetId();
    return node->HandleMessage(addressed);
}

int CGraphicsTask::SendToChild(int child, int kind)
{
    return SendToChild(child, S_TASK_MESSAGE(kTaskNone, kind, 0));
}

int CGraphicsTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    switch (msg.nKind) {
    case TASK_KIND_NONE: {
        AttachRenderTasks();
        // The three answers are collected before they are combined, so one refusing child does not
        // keep the others from being started.
        const int scene = SendToChild(CHILD_SCENE, TASK_KIND_NONE);
        const int camera = SendToChild(CHILD_CAMERA, TASK_KIND_NONE);
        const int effect = SendToChild(CHILD_EFFECT, TASK_KIND_NONE);
        static_cast<CTaskNode&>(*this).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_STATE, 0));
        return scene && camera && effect;
    }
    case TASK_KIND_STATE:
        return OnStateEntered(msg);
    case TASK_KIND_DATA:
        return OnCommand(msg);
    case TASK_KIND_ENABLE:
        SendToChild(CHILD_SCENE, TASK_KIND_ENABLE);
        SendToChild(CHILD_CAMERA, TASK_KIND_ENABLE);
        SendToChild(CHILD_EFFECT, TASK_KIND_ENABLE);
        return 1;
    default:
        return 1;
    }
}

// State 1 begins a zone entry by posting command 1 with the zone and slot that came with the state
// message. State 2 ends it by posting the message given to SetCompletionMessage, if one was set.
int CGraphicsTask::OnStateEntered(const S_TASK_MESSAGE& msg)
{
    switch (m_nState) {
    case 0:
        return 1;
    case 1:
        PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 1, msg.anParam[0], msg.anParam[1]));
        return 1;
    case 2:
        if (m_ZoneReadyMessage.nClassCode != kTaskClassNone)
            PostTaskMessage(m_ZoneReadyMessage);
        return 1;
    default:
        return 0;
    }
}

// A zone entry runs as a chain of messages: command 0 checks the request and posts state 1, which
// posts command 1 (request the table), then follow 2 (table arrived, field started), 3
// (environment) and 4 (finish), which enters state 2. Command 5 stands apart and only sets the
// water level.
int CGraphicsTask::OnCommand(const S_TASK_MESSAGE& msg)
{
    const intptr_t p0 = msg.anParam[0];
    const intptr_t p1 = msg.anParam[1];
    switch (msg.nSubId) {
    case 0:
        // Accepts zones 0 to 65534 and slots 0 to 6. Slot 7, which FinishZoneEntry treats as no
        // camera, is refused on this path.
        if (p1 < 0 || p1 >= 7 || p0 < 0 || p0 >= 0xffff)
            return 0;
        PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_STATE, 1, p0, p1));
        return 1;
    case 1:
    case 2:
    case 3:
    case 4: {
        // Steps count only while an entry is running. One that arrives in state 0 or 2 is dropped
        // and still answered with 1.
        if (m_nState != 1)
            return 1;
        const uint32_t zone = static_cast<uint32_t>(p0);
        const int32_t slot = static_cast<int32_t>(p1);
        if (msg.nSubId == 1)
            return RequestZoneTable(zone, slot);
        if (msg.nSubId == 2)
            return OnZoneTableLoaded(zone, slot);
        if (msg.nSubId == 3)
            return LoadZoneEnvironment(zone, slot);
        return FinishZoneEntry(zone, slot);
    }
    case 5: {
        // The raw payload word is the water level's float bits.
        const uint32_t bits = static_cast<uint32_t>(p0);
        // The bits are copied, not converted: 1.0 travels as 0x3f800000, and a plain cast would
        // turn that into 1065353216.0.
        std::memcpy(&m_Shading.fWaterLevel, &bits, sizeof(m_Shading.fWaterLevel));
        return 1;
    }
    default:
        return 1;
    }
}

void CGraphicsTask::DeleteZoneRequest()
{
    if (!m_pZoneRequest)
        return;
    // Withdrawn from the manager first, so that no load still pending can reach it.
    m_pZoneRequest->Cancel();
    delete m_pZoneRequest;
    m_pZoneRequest = nullptr;
}

// Any earlier request is withdrawn first, so at most one can complete into m_ZoneTable. The
// failure flag is cleared here, which makes it describe the latest entry only.
int CGraphicsTask::RequestZoneTable(uint32_t zone, int32_t slot)
{
    DeleteZoneRequest();
    m_bZoneEntryFailed = false;
    m_pZoneRequest = new CZoneTableRequest(*this, zone, slot);
    CZoneTableRequest* request = m_pZoneRequest;
    request->Begin(m_pResources ? m_pResources : &g_ResourceManager);
    request->Request(kResourceTypeRawBytes, kZoneTableFileId);
    request->Close();
    return 1;
}

bool CGraphicsTask::FindZoneRecord(uint32_t zone, S_ZONE_RECORD& out) const
{
    if (m_ZoneTable.IsEmpty())
        return false;
    const auto* raw = m_ZoneTable.As<CBufferResource>();
    // The leading :: is needed because the member of the same name hides the free function. Only
    // the low 16 bits of the zone are looked up, so 0x10005 finds the record of zone 5.
    return ::FindZoneRecord(raw->GetData(), raw->GetSize(), static_cast<uint16_t>(zone), out);
}

// Three ways on: without a table the entry ends as failed, a zone without a record skips the field
// and goes straight to step 3, and otherwise the field is started and given step 3 as the message
// to post when its map change is done.
int CGraphicsTask::OnZoneTableLoaded(uint32_t zone, int32_t slot)
{
    if (m_ZoneTable.IsEmpty()) {
        DeleteZoneRequest();
        m_bZoneEntryFailed = true;
        return 0;
    }
    int result = 1;
    S_ZONE_RECORD record;
    if (!FindZoneRecord(zone, record)) {
        PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 3, zone, slot));
    } else if (!SendToChild(CHILD_FIELD, TASK_KIND_NONE)) {
        // No step 3 is posted on this path, so the entry ends here and HasZoneEntryFailed is the
        // only lasting sign of it.
        result = 0;
        m_bZoneEntryFailed = true;
    } else {
        const S_TASK_MESSAGE done(kTaskGraphics, TASK_KIND_DATA, 3, zone, slot);
        // The completion message is set before the field is told to change its map, otherwise the
        // field could finish with the message of an earlier entry.
        if (m_pFieldTask != nullptr && m_apChildren[CHILD_FIELD] == m_pFieldTask)
            m_pFieldTask->SetCompletionMessage(done);
        PostTaskMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_DATA, 2, static_cast<uint16_t>(zone)));
    }
    // The request has done its work on each of these paths. It is freed in this step and not in
    // its own OnComplete, which would delete the object while its method is running. The table
    // itself stays in m_ZoneTable for the later steps.
    DeleteZoneRequest();
    return result;
}

int CGraphicsTask::LoadZoneEnvironment(uint32_t zone, int32_t slot)
{
    int result = 1;
    S_ZONE_RECORD record;
    if (FindZoneRecord(zone, record)) {
        // Start, load and enable in that order. The first refusal skips the rest, so the
        // environment is not enabled when its load command was refused.
        if (!SendToChild(CHILD_ENVIRONMENT, TASK_KIND_NONE) ||
            !SendToChild(CHILD_ENVIRONMENT, S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 2, record.nEnvironment)) ||
            !SendToChild(CHILD_ENVIRONMENT, TASK_KIND_ENABLE))
            result = 0;
    }
    // Posted whatever the result: a zone without a record or with a refusing environment still
    // reaches the last step.
    PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 4, zone, slot));
    return result;
}

// A refusal by a child only turns the return value into 0. The remaining work is still done and
// state 2 is entered all the same.
int CGraphicsTask::FinishZoneEntry(uint32_t zone, int32_t slot)
{
    int result = SendToChild(CHILD_ACTOR, TASK_KIND_NONE);
    // Evaluation stops at the first refusal, so the commands after it are not sent.
    if (!SendToChild(CHILD_SCENE, S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 19)) ||
        !SendToChild(CHILD_SCENE, S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 20)) ||
        !SendToChild(CHILD_EFFECT, S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 25)))
        result = 0;
    S_TASK_MESSAGE control(kTaskPlayerControl, TASK_KIND_DATA, 9);
    SendTaskMessage(control);
    // The field, the environment and the effect commands follow the camera of the slot the zone
    // was entered with; slot 7 (no camera) leaves them on theirs, while the scene always takes it.
    if (slot != 7) {
        SendToChild(CHILD_FIELD, S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 1, slot));
        if (m_apChildren[CHILD_ENVIRONMENT] == &g_EnvironmentTask)
            g_EnvironmentTask.SetCameraSlot(slot);
        if (m_pEffectHost)
            m_pEffectHost->SetCameraSlot(slot);
    }
    if (m_apChildren[CHILD_SCENE] == &g_SceneRenderTask)
        g_SceneRenderTask.SetCameraSlot(slot);
    S_ZONE_RECORD record;
    if (FindZoneRecord(zone, record) && m_Hooks.pfnLoadMapBlocks)
        m_Hooks.pfnLoadMapBlocks(record.nTerrainBlockSet, record.nObjectBlockSet);
    // The zone table's header carries the water level of its zones: command 5 sets it (0 draws
    // no water).
    float water = 0.0f;
    if (const auto* raw = m_ZoneTable.As<CBufferResource>())
        water = GetZoneWaterLevel(raw->GetData(), raw->GetSize());
    uint32_t waterBits = 0;
    std::memcpy(&waterBits, &water, sizeof(waterBits));
    // Called directly instead of posted, so the water level is in place before state 2 announces
    // that the zone is ready.
    OnCommand(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 5, static_cast<TaskPayloadWord>(waterBits)));
    SendToChild(CHILD_CAMERA, S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 126, zone));
    // Entering state 2 posts the zone-ready message, so it comes after the map blocks, the water
    // level and the camera command.
    static_cast<CTaskNode&>(*this).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_STATE, 2));
    if (m_Hooks.pfnEnterSoundArea)
        m_Hooks.pfnEnterSoundArea(zone);
    return result;
}

void CGraphicsTask::ReleaseZone()
{
    // The request goes before the table, because a load completing in between would fill
    // m_ZoneTable again.
    DeleteZoneRequest();
    m_ZoneTable.Release();
    m_bZoneEntryFailed = false;
}

void CGraphicsTask::OnDestroy()
{
    SendToChild(CHILD_ENVIRONMENT, TASK_KIND_DISABLE);
    SendToChild(CHILD_FIELD, TASK_KIND_DISABLE);
    SendToChild(CHILD_ACTOR, TASK_KIND_DISABLE);
    SendToChild(CHILD_SCENE, TASK_KIND_DISABLE);
    SendToChild(CHILD_CAMERA, TASK_KIND_DISABLE);
    SendToChild(CHILD_EFFECT, TASK_KIND_DISABLE);
    m_ZoneTable.Release();
    DestroyChildren(1);
    DeleteZoneRequest();
    // Back in state 0, any zone step still to arrive is ignored by the state check in OnCommand.
    static_cast<CTaskNode&>(*this).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_STATE, 0));
}

void CGraphicsTask::ResetModeWords()
{
    // The camera slots the last zone entry gave the effect-command and scene render tasks: slot
    // 0 until the next entry hands them one.
    if (m_pEffectHost)
        m_pEffectHost->SetCameraSlot(0);
    g_SceneRenderTask.SetCameraSlot(0);
}

void CGraphicsTask::SetWorldFlagWords()
{
    // The scene render task tints the world from now on; the sky leaves out its moon and, with
    // shaders, its sun glow until the next area entry.
    if (m_apChildren[CHILD_SCENE] == &g_SceneRenderTask)
        g_SceneRenderTask.SetTintOverlay(1);
    if (m_apChildren[CHILD_ENVIRONMENT] == &g_EnvironmentTask)
        g_EnvironmentTask.SetSkySuppressed(1);
}

bool CGraphicsTask::IsEnvironmentVisible() const
{
    const CTaskNode* environment = m_apChildren[CHILD_ENVIRONMENT];
    return environment && environment->HasFlags(TASK_FLAG_DRAW);
}

bool ActivateEnvironmentTask()
{
    // The qualified call is bound to CTaskNode's own handler and passes by any override in the
    // task's class. The two functions below do the same.
    return g_EnvironmentTask.CTaskNode::HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_ENABLE, 0)) != 0;
}

bool ActivateFieldTask()
{
    CWorldTask* field = g_GraphicsTask.GetFieldTask();
    return field != nullptr && field->CTaskNode::HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_ENABLE, 0)) != 0;
}

bool ActivateActorTask()
{
    // Looked up in the task tree and not in the graphics task's child slot, so the result is false
    // while no actor task can be found there.
    CTaskNode* task = g_RootTask.FindTask(kTaskActors);
    return task != nullptr && task->CTaskNode::HandleMessage(S_TASK_MESSAGE(kTaskActors, TASK_KIND_ENABLE, 0)) != 0;
}
