#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

namespace tools {

// +0 u32 recorded player id; each record from then on: +0 u32 delay, +4 u8 kind, +5 payload.
CReplayStreamWriter::CReplayStreamWriter(uint32_t recordedPlayerId)
{
    Put32(recordedPlayerId);
}

void CReplayStreamWriter::Put32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

CReplayStreamWriter& CReplayStreamWriter::Raw(uint32_t delay, uint8_t kind, const std::vector<uint8_t>& payload)
{
    Put32(delay);
    m_Bytes.push_back(kind);
    m_Bytes.insert(m_Bytes.end(), payload.begin(), payload.end());
    return *this;
}

CReplayStreamWriter& CReplayStreamWriter::Received(uint32_t delay, const std::vector<uint8_t>& record)
{
    Put32(delay);
    m_Bytes.push_back(0);
    Put32(static_cast<uint32_t>(record.size())); // +5 u32 length n, +9 the n bytes
    m_Bytes.insert(m_Bytes.end(), record.begin(), record.end());
    return *this;
}

CReplayStreamWriter& CReplayStreamWriter::ActorValue(uint32_t delay, uint8_t kind, uint32_t actorId)
{
    Put32(delay);
    m_Bytes.push_back(kind);
    Put32(actorId);
    return *this;
}

CReplayStreamWriter& CReplayStreamWriter::StartMarker(uint32_t delay)
{
    return Raw(delay, 5);
}

CReplayStreamWriter& CReplayStreamWriter::Placement(uint32_t delay, uint32_t area, int32_t x, int32_t y, int32_t z,
                                                    uint8_t direction)
{
    // The 24-byte placement block from +5 (offsets below are within the block).
    Put32(delay);
    m_Bytes.push_back(6);
    m_Bytes.push_back(129);                  // +0 category
    m_Bytes.push_back(51);                   // +1 id
    m_Bytes.push_back(0);                    // +2 u16 serial
    m_Bytes.push_back(0);
    Put32(area);                             // +4 area value
    Put32(static_cast<uint32_t>(x));         // +8 x
    Put32(static_cast<uint32_t>(y));         // +12 y
    Put32(static_cast<uint32_t>(z));         // +16 z
    m_Bytes.push_back(direction);            // +20 direction
    m_Bytes.push_back(0);                    // +21 three unused bytes, written 0
    m_Bytes.push_back(0);
    m_Bytes.push_back(0);
    return *this;
}

} // namespace tools
