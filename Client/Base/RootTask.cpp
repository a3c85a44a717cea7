/*
 * Keeps the registry through which tasks are found by address, and runs the command chain that
 * resets the tree and brings the world up. A state command first resets the tree, then runs its
 * own step; a data command runs its step without a reset. System command 1 posts data command 1,
 * which posts 2, and 2 hands the graphics task a message that brings data command 3, where the
 * world's tasks are switched on. Data command 0 goes back through state 8, which waits for the
 * connection to be released before it posts state 1.
 */
#include "Client/Base/RootTask.h"

#include <utility>

#include "Client/Base/FixedPool.h"
#include "Client/Base/GameClock.h"

CRootTask g_RootTask;

namespace {

// Registry map nodes of every class code share one pool; a slot holds one red-black node.
constexpr size_t kRegistrySlot = 64;
CFixedPool<kRegistrySlot, 15000> s_RegistryPool;

// Stands in while no services are installed, so the commands can call Services() without a null
// check.
IRootTaskServices s_NoServices;

// Static tasks may be destroyed after the root at exit; they must not reach its registry then.
bool s_bRootDestroyed = false;

void Send(S_TASK_ADDRESS target, int32_t kind, int32_t sub = 0, TaskPayloadWord p0 = 0, TaskPayloadWord p1 = 0,
          TaskPayloadWord p2 = 0)
{
    S_TASK_MESSAGE msg(target, kind, sub, p0, p1, p2);
    SendTaskMessage(msg);
}

void Post(S_TASK_ADDRESS target, int32_t kind, int32_t sub = 0, TaskPayloadWord p0 = 0, TaskPayloadWord p1 = 0)
{
    PostTaskMessage(S_TASK_MESSAGE(target, kind, sub, p0, p1));
}

} // namespace

void InitRegistryPool()
{
    s_RegistryPool.Init();
}

int32_t GetRegistryPoolInUse()
{
    return s_RegistryPool.InUse();
}

void* RegistryPoolAlloc(size_t size)
{
    // Requests above 64 bytes, and all requests once the 15000 slots are used up, go to the heap.
    if (size <= kRegistrySlot) {
        if (void* p = s_RegistryPool.Alloc())
            return p;
    }
    return ::operator new(size);
}

void RegistryPoolFree(void* p, size_t size)
{
    // The pool tells its own slots from heap blocks by address.
    s_RegistryPool.Free(p);
}

CRootTask::CRootTask() : CStateTask(kTaskRoot)
{
}

CRootTask::~CRootTask()
{
    // Set before the registry maps are destroyed, so a task that outlives the root skips Register
    // and Unregister.
    s_bRootDestroyed = true;
}

IRootTaskServices& CRootTask::Services()
{
    return m_pServices ? *m_pServices : s_NoServices;
}

void CRootTask::Register(CTaskNode* node)
{
    if (s_bRootDestroyed || !node || !IsValidTaskClassCode(node->GetClassCode()))
        return;
    // A second node with the same class code and id replaces the first.
    m_aRegistry[node->GetClassCode()][node->GetId()] = node;
}

void CRootTask::Unregister(CTaskNode* node)
{
    if (s_bRootDestroyed || !node || !IsValidTaskClassCode(node->GetClassCode()))
        return;
    m_aRegistry[node->GetClassCode()].erase(node->GetId());
}

size_t CRootTask::GetRegisteredCount(int32_t classCode) const
{
    return IsValidTaskClassCode(classCode) ? m_aRegistry[classCode].size() : 0;
}

CTaskNode* CRootTask::FindRegistered(int32_t classCode, int32_t id)
{
    if (!IsValidTaskClassCode(classCode))
        return nullptr;
    const RegistryMap& map = m_aRegistry[classCode];
    auto it = map.find(id);
    if (it == map.end())
        return nullptr;
    CTaskNode* node = it->second;
    // A hidden or blocked node, or one under a blocked chain, counts as not found here; FindTask
    // then still searches the tree.
    if (node->HasFlags(TASK_FLAG_HIDDEN | TASK_FLAG_BLOCKED) || node->IsBlockedInChain())
        return nullptr;
    return node;
}

CTaskNode* CRootTask::FindTask(int32_t classCode, int32_t id)
{
    if (CTaskNode* node = FindRegistered(classCode, id))
        return node;
    return FindInTree(classCode, id);
}

void CRootTask::ResetTree()
{
    SetFlags(TASK_FLAG_SORTED);
    Services().CancelAndWaitForFileLoads();

    // The UI manager is taken out before the children are destroyed and put back afterwards, so it
    // survives the reset.
    CTaskNode* ui = Services().GetUIManagerTask();
    if (ui)
        ui->Detach();
    DestroyChildren(0);
    if (ui)
        AddChild(ui);
    CTaskNode* worldEntry = Services().GetWorldEntryTask();
    if (worldEntry && !worldEntry->GetParent())
        AddChild(worldEntry);

    // These stay disabled until a later command enables them again, as system command 2 and data
    // command 3 do for the game state, graphics and UI manager.
    static const S_TASK_ADDRESS kSwitchedOff[] = {kTaskRequestRouter, kTaskGameState,        kTaskSceneEvents,
                                                  kTaskPlayerControl, kTaskCharacterPreview, kTaskGraphics,
                                                  kTaskUIManager};
    for (const S_TASK_ADDRESS& task : kSwitchedOff)
        Send(task, TASK_KIND_DISABLE);
    Send(kTaskDelayedMessages, TASK_KIND_NONE);
    Send(kTaskDelayedMessages, TASK_KIND_ENABLE);
}

int CRootTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        RunDataCommand(msg.nSubId);
        return 1;
    }
    if (msg.nKind == TASK_KIND_STATE) {
        // The state change is already stored; the reset sees the state as before the command.
        std::swap(m_nState, m_nPrevState);
        // Going from state 8 to 1, OnMessage leaves state 1 and previous 8; the reset runs with 8
        // and 1, and the second swap restores 1 and 8.
        ResetTree();
        std::swap(m_nState, m_nPrevState);
        Post(kTaskRoot, TASK_KIND_ENABLE);
        RunSystemCommand(msg);
    }
    return 1;
}

void CRootTask::RunSystemCommand(const S_TASK_MESSAGE& msg)
{
    switch (msg.nSubId) {
    case 1:
        Post(kTaskRoot, TASK_KIND_DATA, 1);
        break;
    case 2:
        Send(kTaskGameState, TASK_KIND_NONE);
        Send(kTaskGraphics, TASK_KIND_NONE);
        Send(kTaskGameState, TASK_KIND_ENABLE);
        Send(kTaskGraphics, TASK_KIND_ENABLE);
        Services().ResetRenderModeWords();
        Send(kTaskUIManager, TASK_KIND_ENABLE);
        Send(kTaskEffectCommands, TASK_KIND_DATA, 9);
        break;
    case 3:
        Send(kTaskCharacterPreview, TASK_KIND_NONE);
        Send(kTaskCharacterPreview, TASK_KIND_ENABLE);
        Post(kTaskCharacterPreview, TASK_KIND_STATE, 1, msg.anParam[0]);
        break;
    case 4:
        Send(kTaskCharacterPreview, TASK_KIND_NONE);
        Send(kTaskCharacterPreview, TASK_KIND_ENABLE);
        Post(kTaskCharacterPreview, TASK_KIND_STATE, 27);
        break;
    case 5:
        Send(kTaskWorldEntry, TASK_KIND_NONE);
        Send(kTaskWorldEntry, TASK_KIND_ENABLE);
        Post(kTaskWorldEntry, TASK_KIND_STATE, 3);
        break;
    case 6:
        // The world's data is cleared first; state 1 then resets the tree once more and starts the
        // chain of data commands.
        CleanUpWorld();
        Post(kTaskRoot, TASK_KIND_STATE, 1);
        break;
    default:
        break; // other sub-ids only leave the new state in place
    }
}

void CRootTask::RunDataCommand(int32_t sub)
{
    switch (sub) {
    case 0:
        // Only state 5 has the world clean-up run here; from any other state the command goes
        // straight to state 8.
        if (m_nState == 5)
            CleanUpWorld();
        Post(kTaskRoot, TASK_KIND_STATE, 8);
        break;
    case 1:
        Send(kTaskGameState, TASK_KIND_NONE);
        Send(kTaskGraphics, TASK_KIND_NONE);
        Post(kTaskRoot, TASK_KIND_DATA, 2);
        break;
    case 2:
        // Must be set before the request to the graphics task, whose completion posts this message
        // and so starts data command 3.
        Services().SetGraphicsCompletionMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_DATA, 3));
        Post(kTaskGraphics, TASK_KIND_DATA, 0, 997, 6);
        break;
    case 3:
        Send(kTaskGameState, TASK_KIND_ENABLE);
        Services().ClearPendingRequests();
        Send(kTaskGraphics, TASK_KIND_ENABLE);
        Send(kTaskUIManager, TASK_KIND_ENABLE);
        Services().ActivateWorldTasks();
        Services().ResetSceneEvents();
        Send(kTaskEnvironment, TASK_KIND_DATA, 5, 7, 0, 2);
        Send(kTaskEnvironment, TASK_KIND_DATA, 4, 1);
        Send(kTaskUIManager, TASK_KIND_DATA, 0x40000);
        Send(kTaskEffectCommands, TASK_KIND_DATA, 9);
        Services().StartWorldMusic();
        break;
    default:
        break;
    }
}

void CRootTask::CleanUpWorld()
{
    Services().ClearGameState();
    Send(kTaskUIManager, TASK_KIND_DATA, 0x40003);
    Services().ClearSkillBook();
    Services().ClearPendingRequests();
    Services().ResetSceneEvents();
    Services().StopAllSounds();
}

void CRootTask::UpdateState()
{
    // Asked on each update while in state 8; the posted state 1 command ends the wait.
    if (m_nState == 8 && Services().ReleaseIdleConnection())
        Post(kTaskRoot, TASK_KIND_STATE, 1);
}

void RunTaskUpdate(float seconds)
{
    // The delta is stored first, so handlers and updates both see this frame's time. Delivery
    // comes before the update walk, so a message posted during that walk waits for a later call.
    StoreFrameDelta(seconds);
    AgePostedMessages();
    g_RootTask.DeliverPosted();
    g_RootTask.UpdateTree();
}
