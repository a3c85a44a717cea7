#pragma once
// The application's road for a decoded record (events 4 and 5): renumbering of replayed replies
// to the serials of this run's requests, then the category handler. The application's network
// event switch calls DispatchServerMessage; the packet player keeps a CReplayRequestQueue.
#include "Client/Net/Messages/MsgHeader.h"

#include <cstdint>
#include <deque>
#include <map>

// The category handlers (HandleCategory<N>), implemented by the application's category switch.
class ICategoryHandler
{
public:
    virtual ~ICategoryHandler() = default;
    // Categories without a handler are ignored by the implementation.
    virtual void HandleCategory(int eventType, int category, int id, int status, S_MSG_HEADER* record) = 0;
};

// Serials of the requests a replay intercepted, oldest first under (category << 8 | id).
class CReplayRequestQueue
{
public:
    void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id);
    // The oldest queued serial of (category, id), removed; 0 when none.
    uint16_t TakePendingRequestSerial(uint8_t category, uint8_t id);
    size_t GetQueuedCount() const;
    void Clear() { m_queues.clear(); }

private:
    std::map<uint16_t, std::deque<uint16_t>> m_queues;
};

// Ignores a null record (0). While a stream plays, a record of category 1..40 first takes the
// oldest intercepted serial of its (category, id), or 0. Then the category handler runs.
int DispatchServerMessage(int eventType, int category, int id, int status, S_MSG_HEADER* record, bool playing,
                          CReplayRequestQueue* queue, ICategoryHandler& handler);
