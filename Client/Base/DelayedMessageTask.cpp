/*
 * Holds messages until their delay has run out and then posts them. A list owns the waiting
 * entries, and an index maps each handle to its list position so that Cancel need not search; both
 * must change together.
 */
#include "Client/Base/DelayedMessageTask.h"

#include <new>

#include "Client/Base/GameClock.h"

CDelayedMessageTask g_DelayedMessageTask;

CDelayedMessageTask::CDelayedMessageTask() : CStateTask(kTaskDelayedMessages)
{
}

CDelayedMessageTask::~CDelayedMessageTask()
{
    RemoveAll();
}

CDelayedMessageTask::Handle CDelayedMessageTask::Add(const S_TASK_MESSAGE& msg, float delaySeconds)
{
    // The current frame's time is added because UpdateState subtracts a whole frame: a 1.0 second
    // delay added in a 0.02 second frame starts at 1.02.
    auto* entry = new (std::nothrow) S_ENTRY{nullptr, delaySeconds + g_afFrameDelta[0], msg};
    if (!entry)
        return nullptr;
    entry->hHandle = entry;
    auto where = m_Entries.insert(m_Entries.end(), entry);
    m_Index[entry->hHandle] = where;
    return entry->hHandle;
}

void CDelayedMessageTask::Cancel(Handle& handle)
{
    auto it = m_Index.find(handle);
    if (it != m_Index.end()) {
        delete *it->second;
        m_Entries.erase(it->second);
        m_Index.erase(it);
    }
    // A handle no longer in the index is simply cleared.
    handle = nullptr;
}

void CDelayedMessageTask::UpdateState()
{
    const float dt = g_afFrameDelta[0];
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        S_ENTRY* entry = *it;
        if (dt < entry->fCountdown) {
            entry->fCountdown -= dt;
            ++it;
            continue;
        }
        // Posted before the entry is deleted, since the message lives inside it.
        PostTaskMessage(entry->msg);
        m_Index.erase(entry->hHandle);
        it = m_Entries.erase(it);
        delete entry;
    }
}

// Messages still waiting are dropped, not posted.
void CDelayedMessageTask::RemoveAll()
{
    for (S_ENTRY* entry : m_Entries)
        delete entry;
    m_Entries.clear();
    m_Index.clear();
}

void CDelayedMessageTask::OnDestroy()
{
    RemoveAll();
    DestroyChildren(0);
}
