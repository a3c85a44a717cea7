#pragma once
// The event bus: for each event key (group << 16 | id) a chain of subscribed task messages,
// sent at once or posted when the event fires. Main thread only.
#include <cstdint>
#include <map>

#include "Client/Base/EventIds.h"
#include "Client/Base/TaskMessage.h"

struct S_EVENT_SUBSCRIPTION {
    S_TASK_MESSAGE msg;            // the subscribed message (its stored copy is what is sent)
    int32_t nSendAtOnce;           // nonzero: sent at once
    uint32_t nKey;                 // group << 16 | id
    S_EVENT_SUBSCRIPTION* pNext;   // next entry of the chain, in subscribing order
    int32_t nRemoved;              // removed while a fire was walking; freed after it
};

class CEventBus {
public:
    CEventBus() = default;
    ~CEventBus();
    CEventBus(const CEventBus&) = delete;
    CEventBus& operator=(const CEventBus&) = delete;

    static uint32_t MakeKey(uint32_t group, uint32_t id) { return (group << 16) | id; }

    void Subscribe(uint32_t group, uint32_t id, const S_TASK_MESSAGE& msg, int32_t sendAtOnce);
    void Fire(uint32_t group, uint32_t id, TaskPayloadWord parameter);
    void Unsubscribe(uint32_t group, uint32_t id, int32_t classCode, int32_t targetId);
    void RemoveEvent(uint32_t group, uint32_t id);
    void Clear();

    // The same under a named key (Client/Base/EventIds.h).
    static uint32_t MakeKey(S_EVENT_ID event) { return MakeKey(event.nGroup, event.nEvent); }
    void Subscribe(S_EVENT_ID event, const S_TASK_MESSAGE& msg, int32_t sendAtOnce)
    {
        Subscribe(event.nGroup, event.nEvent, msg, sendAtOnce);
    }
    void Fire(S_EVENT_ID event, TaskPayloadWord parameter) { Fire(event.nGroup, event.nEvent, parameter); }
    void Unsubscribe(S_EVENT_ID event, S_TASK_ADDRESS target)
    {
        Unsubscribe(event.nGroup, event.nEvent, target.nClassCode, target.nId);
    }
    void RemoveEvent(S_EVENT_ID event) { RemoveEvent(event.nGroup, event.nEvent); }

    // Live subscriptions under a key (for callers and tests that inspect the bus).
    int32_t CountSubscriptions(uint32_t group, uint32_t id) const;
    int32_t CountSubscriptions(S_EVENT_ID event) const { return CountSubscriptions(event.nGroup, event.nEvent); }
    size_t CountEvents() const;

private:
    // Handlers run inside Fire may unsubscribe, remove the event or clear the bus. While a fire
    // is walking, entries are only marked; the outermost fire frees them when it ends.
    void Release(S_EVENT_SUBSCRIPTION* entry);
    void Sweep();

    std::map<uint32_t, S_EVENT_SUBSCRIPTION*> m_Chains;
    int32_t m_nFireDepth = 0;
    bool m_bSweepPending = false;
};

extern CEventBus g_EventBus;
