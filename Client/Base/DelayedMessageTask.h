#pragma once
// The delayed-message task (15, 0): holds task messages with a countdown in seconds and posts
// each one in the frame in which its countdown runs out. Main thread only.
#include <cstdint>
#include <list>
#include <map>

#include "Client/Base/StateTask.h"

class CDelayedMessageTask : public CStateTask {
public:
    using Handle = void*; // opaque, nonzero while the entry is pending

    CDelayedMessageTask();
    ~CDelayedMessageTask() override;

    // Returns the handle of the new entry, or null when it could not be made.
    Handle Add(const S_TASK_MESSAGE& msg, float delaySeconds);
    // Cancels a pending entry; the caller's handle is cleared in every case.
    void Cancel(Handle& handle);
    size_t GetPendingCount() const { return m_Entries.size(); }

    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override { return 1; }
    void OnDestroy() override;

private:
    struct S_ENTRY {
        Handle hHandle;
        float fCountdown;
        S_TASK_MESSAGE msg;
    };
    void RemoveAll();

    std::list<S_ENTRY*> m_Entries;
    std::map<Handle, std::list<S_ENTRY*>::iterator> m_Index;
};

extern CDelayedMessageTask g_DelayedMessageTask;
