#include "Client/Net/ServerMessageRoute.h"

void CReplayRequestQueue::OnReplaySend(uint16_t serial, uint8_t category, uint8_t id)
{
    m_queues[static_cast<uint16_t>(category << 8 | id)].push_back(serial);
}

uint16_t CReplayRequestQueue::TakePendingRequestSerial(uint8_t category, uint8_t id)
{
    auto it = m_queues.find(static_cast<uint16_t>(category << 8 | id));
    if (it == m_queues.end() || it->second.empty())
        return 0;
    const uint16_t serial = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        m_queues.erase(it);
    return serial;
}

size_t CReplayRequestQueue::GetQueuedCount() const
{
    size_t n = 0;
    for (const auto& q : m_queues)
        n += q.second.size();
    return n;
}

int DispatchServerMessage(int eventType, int category, int id, int status, S_MSG_HEADER* record, bool playing,
                          CReplayRequestQueue* queue, ICategoryHandler& handler)
{
    if (!record)
        return 0;
    if (playing && queue && category >= 1 && category <= 40)
        record->serial = queue->TakePendingRequestSerial(static_cast<uint8_t>(category), static_cast<uint8_t>(id));
    handler.HandleCategory(eventType, category, id, status, record);
    return 0;
}
