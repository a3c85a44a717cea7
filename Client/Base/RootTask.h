#pragma once
// The root of the task tree (1, 0): the registry of attached nodes by (class code, id), the
// tree reset and the system and data commands that lead the game from set-up into the world.
#include <cstdint>
#include <map>

#include "Client/Base/StateTask.h"
#include "Client/Base/TaskMessage.h"

// What the root's commands ask of the rest of the program. The application installs the real
// one at start-up; without one, each step does nothing (tests install recording fakes).
class IRootTaskServices {
public:
    virtual ~IRootTaskServices() = default;
    // Cancels every queued file load and runs the message loop until the loader is idle, with
    // the network step suspended.
    virtual void CancelAndWaitForFileLoads() {}
    virtual CTaskNode* GetUIManagerTask() { return nullptr; }
    virtual CTaskNode* GetWorldEntryTask() { return nullptr; }
    // Command 2: the mode words (camera slots) of the effect-command and scene render tasks
    // become 0.
    virtual void ResetRenderModeWords() {}
    // Data sub-command 2: the message the graphics task posts once its scene is prepared.
    virtual void SetGraphicsCompletionMessage(const S_TASK_MESSAGE& msg) {}
    virtual void ClearPendingRequests() {}
    // Data sub-command 3: switch on the environment, field and actor tasks and set the flag
    // words of the environment and scene render tasks.
    virtual void ActivateWorldTasks() {}
    virtual void ResetSceneEvents() {}
    // Starts the world music under the sound manager's lock, when that lock exists.
    virtual void StartWorldMusic() {}
    // The world clean-up's steps outside the task tree.
    virtual void ClearGameState() {}
    virtual void ClearSkillBook() {}
    virtual void StopAllSounds() {}
    // State 8: when the game socket is neither connecting nor connected, releases its
    // connection, sets the application's connection state to 0 and answers true.
    virtual bool ReleaseIdleConnection() { return false; }
};

// Registry maps take their nodes from the registry pool (heap once it is exhausted).
void* RegistryPoolAlloc(size_t size);
void RegistryPoolFree(void* p, size_t size);

template <class T>
struct CRegistryAllocator {
    using value_type = T;
    CRegistryAllocator() = default;
    template <class U>
    CRegistryAllocator(const CRegistryAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(RegistryPoolAlloc(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { RegistryPoolFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CRegistryAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const CRegistryAllocator<U>&) const { return false; }
};

class CRootTask : public CStateTask {
public:
    CRootTask();
    ~CRootTask() override;

    void Register(CTaskNode* node);
    void Unregister(CTaskNode* node);
    CTaskNode* FindRegistered(int32_t classCode, int32_t id);
    CTaskNode* FindRegistered(S_TASK_ADDRESS address) { return FindRegistered(address.nClassCode, address.nId); }
    CTaskNode* FindTask(int32_t classCode, int32_t id);
    CTaskNode* FindTask(S_TASK_ADDRESS address) { return FindTask(address.nClassCode, address.nId); }
    size_t GetRegisteredCount(int32_t classCode) const;

    void ResetTree();
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    void SetServices(IRootTaskServices* services) { m_pServices = services; }
    IRootTaskServices* GetServices() const { return m_pServices; }

private:
    void RunSystemCommand(const S_TASK_MESSAGE& msg);
    void RunDataCommand(int32_t sub);
    void CleanUpWorld();
    IRootTaskServices& Services();

    using RegistryMap = std::map<int32_t, CTaskNode*, std::less<int32_t>,
                                 CRegistryAllocator<std::pair<const int32_t, CTaskNode*>>>;
    RegistryMap m_aRegistry[kTaskClassCodeCount];
    IRootTaskServices* m_pServices = nullptr;
};

extern CRootTask g_RootTask;

// One task update: stores the frame delta, ages the posted messages, runs the delivery walk
// and then the update walk from the root.
void RunTaskUpdate(float seconds);
