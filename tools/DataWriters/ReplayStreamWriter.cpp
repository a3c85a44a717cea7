/*
 * Builds a replay byte stream in memory: the constructor puts the player id at the front, then
 * record calls append to m_bytes, so call order is stream order. Each record starts with a 32-bit
 * delay and a kind byte, followed by the fields of that kind.
 */
#include "tools/DataWriters/ReplayStreamWriter.h"

namespace tools {

CReplayStreamWriter::CReplayStreamWriter(uint32_t recordedPlayerId)
{
    Put32(recordedPlayerId);
}

void CReplayStreamWriter::Put32(uint32_t v)
{
    // Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

CReplayStreamWriter& CReplayStreamWriter::Raw(uint32_t delay, uint8_t kind, const std::vector<uint8_t>& payload)
{
    Put32(delay);
    m_bytes.push_back(kind);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

CReplayStreamWriter& CReplayStreamWriter::Received(uint32_t delay, const std::vector<uint8_t>& record)
{
    Put32(delay);
    m_bytes.push_back(0);
    // The length goes in front of the data here; Raw adds none for its payload.
    Put32(static_cast<uint32_t>(record.size()));
    m_bytes.insert(m_bytes.end(), record.begin(), record.end());
    return *this;
}

CReplayStreamWriter& CReplayStreamWriter::ActorValue(uint32_t delay, uint8_t kind, uint32_t actorId)
{
    Put32(delay);
    m_bytes.push_back(kind);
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
    Put32(delay);
    m_bytes.push_back(6);
    m_bytes.push_back(129);
    m_bytes.push_back(51);
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    Put32(area);
    // The casts keep the two's complement bits, so -1 is stored as FF FF FF FF.
    Put32(static_cast<uint32_t>(x));
    Put32(static_cast<uint32_t>(y));
    Put32(static_cast<uint32_t>(z));
    m_bytes.push_back(direction);
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    return *this;
}

} // namespace tools
