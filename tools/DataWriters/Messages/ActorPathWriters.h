#pragma once
// The records that walk an actor along a server path and change an object actor's state, as the
// server sends them (category, id, serial and status for a reply, then the fields big-endian):
// the path reply 6/128 to the client's path query, the path's further points (133/128 is written
// by WritePathPointNotice) and its go-ahead 133/129, and the object state notice 153/6.
#include <cstdint>
#include <vector>

namespace tools {

// Reply 6/128 (status 1 only carries fields): +6 x, +27 y, +48 z (each a one-byte count 5 and
// five int32), +69 curve flags, +70 start speed, +72 corner speed, +74 curvature limit, +76
// curvature weight (int16 each), +78 time already walked in tenths (uint16).
struct PathStart {
    int32_t points[5][3] = {};   // thousandths
    uint8_t curveFlags = 0;      // bit s + 1: segment s starts from rest; else bit s + 2: it slows down
    int16_t parameters[4] = {};
    uint16_t timeTenths = 0;
};
std::vector<uint8_t> WritePathStartReply(uint16_t serial, int16_t status, const PathStart& path);

// Notice 133/129: actor index +2.
std::vector<uint8_t> WritePathGoNotice(int16_t index);

// Notice 153/6: actor id +2, state +6, variant +7.
std::vector<uint8_t> WriteObjectStateNotice(int32_t actorId, uint8_t state, uint8_t variant);

} // namespace tools
