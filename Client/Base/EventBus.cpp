/*
 * Keeps a linked chain of subscribed messages per event key and delivers them when the event
 * fires. Handlers may call back into the bus during a fire, so removal happens in two steps:
 * Unsubscribe, RemoveEvent and Clear only mark entries, and Sweep frees them once no fire is
 * running. The fire depth and the pending flag, shared by all chains, decide when that is.
 */
#include "Client/Base/EventBus.h"

#include <cstring>
#include <new>

CEventBus g_EventBus;

namespace {

bool SameSubscription(const S_EVENT_SUBSCRIPTION& e, const S_TASK_MESSAGE& m, int32_t sendAtOnce)
{
    // Keep and delay counts are not compared.
    if (e.msg.nClassCode != m.nClassCode || e.msg.nId != m.nId || e.msg.nKind != m.nKind ||
        e.msg.nSubId != m.nSubId || e.nSendAtOnce != sendAtOnce)
        return false;
    for (int i = 0; i < 7; ++i) {
        if (e.msg.anParam[i] != m.anParam[i])
            return false;
    }
    return true;
}

} // namespace

CEventBus::~CEventBus()
{
    // With the depth at zero, Clear sweeps at once and every entry is freed.
    m_nFireDepth = 0;
    Clear();
}

void CEventBus::Subscribe(uint32_t group, uint32_t id, const S_TASK_MESSAGE& msg, int32_t sendAtOnce)
{
    const uint32_t key = MakeKey(group, id);
    // Creates an empty chain for a new key, which is why a failed allocation below has to erase it
    // again.
    S_EVENT_SUBSCRIPTION*& head = m_Chains[key];
    S_EVENT_SUBSCRIPTION** link = &head;
    for (S_EVENT_SUBSCRIPTION* e = head; e; e = e->pNext) {
        // Entries marked as removed don't count as duplicates, so a handler can unsubscribe and
        // subscribe again within one fire. The new entry goes to the end of the chain, where a
        // running walk of the same event still reaches it.
        if (!e->nRemoved && SameSubscription(*e, msg, sendAtOnce))
            return;
        link = &e->pNext;
    }
    auto* entry = new (std::nothrow) S_EVENT_SUBSCRIPTION{msg, sendAtOnce, key, nullptr, 0};
    if (!entry) {
        if (!head)
            m_Chains.erase(key);
        return;
    }
    *link = entry;
}

void CEventBus::Fire(uint32_t group, uint32_t id, TaskPayloadWord parameter)
{
    auto it = m_Chains.find(MakeKey(group, id));
    if (it == m_Chains.end())
        return;
    // While the depth is above zero nothing is erased or freed, so the iterator and the current
    // entry stay valid through nested calls.
    ++m_nFireDepth;
    for (S_EVENT_SUBSCRIPTION* e = it->second; e; e = e->pNext) {
        if (e->nRemoved || e->msg.nClassCode == kTaskClassNone)
            continue;
        // A nonzero parameter forces an immediate send even for a posted subscription. It occupies
        // the first payload word only for that send, and the word is 0 afterwards.
        if (e->nSendAtOnce || parameter != 0) {
            if (parameter != 0)
                e->msg.anParam[0] = parameter;
            SendTaskMessage(e->msg); // the handler may mark this entry removed; it stays allocated
            if (parameter != 0)
                e->msg.anParam[0] = 0;
        } else {
            PostTaskMessage(e->msg);
        }
    }
    // A nested fire ends at a depth above zero and leaves the sweep to the outermost one.
    if (--m_nFireDepth == 0 && m_bSweepPending)
        Sweep();
}

void CEventBus::Release(S_EVENT_SUBSCRIPTION* entry)
{
    delete entry;
}

void CEventBus::Sweep()
{
    m_bSweepPending = false;
    for (auto it = m_Chains.begin(); it != m_Chains.end();) {
        // Pointing at the link instead of the entry lets the head and later entries be unlinked
        // the same way.
        S_EVENT_SUBSCRIPTION** link = &it->second;
        while (S_EVENT_SUBSCRIPTION* e = *link) {
            if (e->nRemoved) {
                *link = e->pNext;
                Release(e);
            } else {
                link = &e->pNext;
            }
        }
        if (!it->second)
            it = m_Chains.erase(it);
        else
            ++it;
    }
}

void CEventBus::Unsubscribe(uint32_t group, uint32_t id, int32_t classCode, int32_t targetId)
{
    auto it = m_Chains.find(MakeKey(group, id));
    if (it == m_Chains.end())
        return;
    for (S_EVENT_SUBSCRIPTION* e = it->second; e; e = e->pNext) {
        // Matches by target address alone, so all messages to that task under this event go,
        // whatever their kind, sub-id or payload.
        if (e->msg.nClassCode == classCode && e->msg.nId == targetId)
            e->nRemoved = 1;
    }
    m_bSweepPending = true;
    if (m_nFireDepth == 0)
        Sweep();
}

void CEventBus::RemoveEvent(uint32_t group, uint32_t id)
{
    auto it = m_Chains.find(MakeKey(group, id));
    if (it == m_Chains.end())
        return;
    for (S_EVENT_SUBSCRIPTION* e = it->second; e; e = e->pNext)
        e->nRemoved = 1;
    m_bSweepPending = true;
    if (m_nFireDepth == 0)
        Sweep();
}

void CEventBus::Clear()
{
    for (auto& chain : m_Chains) {
        // Marking also stops a running fire from delivering to the rest of its chain.
        for (S_EVENT_SUBSCRIPTION* e = chain.second; e; e = e->pNext)
            e->nRemoved = 1;
    }
    m_bSweepPending = true;
    if (m_nFireDepth == 0)
        Sweep();
}

int32_t CEventBus::CountSubscriptions(uint32_t group, uint32_t id) const
{
    auto it = m_Chains.find(MakeKey(group, id));
    if (it == m_Chains.end())
        return 0;
    int32_t n = 0;
    for (const S_EVENT_SUBSCRIPTION* e = it->second; e; e = e->pNext)
        n += e->nRemoved ? 0 : 1;
    return n;
}

// Counts keys with at least one live entry; a chain whose entries are all marked but not yet swept
// is left out.
size_t CEventBus::CountEvents() const
{
    size_t n = 0;
    for (const auto& chain : m_Chains) {
        for (const S_EVENT_SUBSCRIPTION* e = chain.second; e; e = e->pNext) {
            if (!e->nRemoved) {
                ++n;
                break;
            }
        }
    }
    return n;
}
