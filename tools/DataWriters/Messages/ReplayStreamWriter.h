#pragma once
// Writes replay streams: a uint32 recorded player id, then records of a uint32 delay (tenths of
// a second since the previous record), a kind byte and the kind's payload, little-endian.
#include <cstdint>
#include <vector>

namespace tools {

class CReplayStreamWriter {
public:
    explicit CReplayStreamWriter(uint32_t recordedPlayerId);

    // Kind 0: one received protocol record (first byte category, second byte id).
    CReplayStreamWriter& Received(uint32_t delay, const std::vector<uint8_t>& record);
    // Kinds 2, 3, 4 and 10: an actor id.
    CReplayStreamWriter& ActorValue(uint32_t delay, uint8_t kind, uint32_t actorId);
    // Kind 5: the start marker.
    CReplayStreamWriter& StartMarker(uint32_t delay);
    // Kind 6: the own-player placement (category 129, id 51 as the client holds it decoded).
    CReplayStreamWriter& Placement(uint32_t delay, uint32_t area, int32_t x, int32_t y, int32_t z, uint8_t direction);
    // Any kind with raw payload bytes (for kind 1, 7 and malformed fixtures).
    CReplayStreamWriter& Raw(uint32_t delay, uint8_t kind, const std::vector<uint8_t>& payload = {});

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    void Put32(uint32_t v);
    std::vector<uint8_t> m_Bytes;
};

} // namespace tools
