#pragma once
// The road of a notice through the game state's deferred notice queue: what the queue reads of a
// record (the byte its condition tests, an empty text) and the whole copy it keeps, handed back
// to the dispatch as the record's own type.
#include "Client/GameState/Dialogs/DeferredNoticeQueue.h"
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category139.h"

#include <memory>
#include <new>

template <class R>
class CDeferredRecordOf : public CDeferredRecord {
public:
    explicit CDeferredRecordOf(const R& record) : m_Record(record) {}
    void* GetRecord() override { return static_cast<S_MSG_HEADER*>(&m_Record); }

private:
    R m_Record;
};

template <class R>
S_DEFERRED_FACTS DeferredFacts(const R&)
{
    return {};
}
inline S_DEFERRED_FACTS DeferredFacts(const S_NTF_139_13& n)
{
    return {n.value, false};
}
inline S_DEFERRED_FACTS DeferredFacts(const S_NTF_139_16& n)
{
    return {n.value, false};
}
inline S_DEFERRED_FACTS DeferredFacts(const S_NTF_139_17& n)
{
    return {n.value1, false};
}
inline S_DEFERRED_FACTS DeferredFacts(const S_NTF_139_39& n)
{
    return {n.value4, n.text.length <= 0};
}

// True when the queue keeps a copy of the notice to hand it on later; the caller then leaves
// it. A notice the queue is handing on, or one it does not list, is handled at once.
template <class R>
bool HoldBack(CDeferredNoticeQueue& queue, const S_RECEIVED& received, const R& record)
{
    const S_DEFERRED_FACTS facts = DeferredFacts(record);
    if (!queue.ShouldDefer(received.category, received.id, facts))
        return false;
    std::unique_ptr<CDeferredRecord> copy(new (std::nothrow) CDeferredRecordOf<R>(record));
    return queue.Enqueue(received.eventType, received.category, received.id, received.status, facts,
                         std::move(copy));
}
