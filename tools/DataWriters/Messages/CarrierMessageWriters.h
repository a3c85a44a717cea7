#pragma once
// The records of the seated objects as they travel: the requests and replies of category 33 (the
// detail reply 33/19 is in Models/ActorDetailWriters.h) and the notices 153/5 to 153/17.
// Requests: category, id, serial, then fields; replies: category, id, serial, status, then the
// fields when the status is 1; notices: category, id, then fields from offset 2. Integers are
// big-endian. Comments give each field's offset from the record's first byte.
#include <cstdint>
#include <vector>

namespace tools {

// ---- Requests (serial at +2, fields from +4)
// 33/7 and 33/12: the head alone.
std::vector<uint8_t> WriteCarrierEmptyRequest(uint8_t id, uint16_t serial);
// 33/8 and 33/11: value +4 (int32).
std::vector<uint8_t> WriteCarrierValueRequest(uint8_t id, uint16_t serial, int32_t value);
// 33/17: value1 +4, value2 +8, value3 +12.
std::vector<uint8_t> WriteCarrierSetOffRequest(uint16_t serial, int32_t value1, int32_t value2, int32_t value3);

// ---- Replies (serial +2, status +4, fields from +6 with status 1)
// 33/7: phase value +6.
std::vector<uint8_t> WriteCarrierPhase2Reply(uint16_t serial, int16_t status, int32_t phaseValue);
// 33/8: value1 +6, phase value +10.
std::vector<uint8_t> WriteCarrierPhase4Reply(uint16_t serial, int16_t status, int32_t value1, int32_t phaseValue);
// 33/11 and 33/12: the head alone.
std::vector<uint8_t> WriteCarrierStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 33/17: x +6, y +10, z +14 (thousandths), t +18 (ms), phase value +22.
std::vector<uint8_t> WriteCarrierSetOffReply(uint16_t serial, int16_t status, int32_t x, int32_t y, int32_t z,
                                             int32_t t, int32_t phaseValue);

// ---- Notices of category 153 (fields from +2)
// 5: actor id +2, value +6.
std::vector<uint8_t> WriteActorFlagValueNotice(int32_t actorId, int32_t value);
// 8: object id +2, value1 +6, value2 +10, phase value +14.
std::vector<uint8_t> WriteCarrierPhase4Notice(int32_t objectId, int32_t value1, int32_t value2, int32_t phaseValue);

struct CarrierEntry {
    int32_t objectId = 0;
    int32_t value1 = 0, value2 = 0;
    uint8_t slot = 0, seat = 0;
    int16_t value3 = 0;
    bool withTail = true;   // false: the record ends after value3 (18 bytes)
    int32_t time1 = 0, time2 = 0;
    uint8_t value4 = 0;
};
// 9: object id +2, value1 +6, value2 +10, slot +14, seat +15, value3 +16 (int16); with the tail
// time1 +18, time2 +22, value4 +26.
std::vector<uint8_t> WriteCarrierEntryNotice(const CarrierEntry& entry);
// 10: object id +2, actor id +6, seat +10.
std::vector<uint8_t> WriteCarrierSeatNotice(int32_t objectId, int32_t actorId, uint8_t seat);
// 11: occupant id +2.
std::vector<uint8_t> WriteCarrierOccupantNotice(int32_t occupantId);
// 12: object id +2, actor id +6, value1 +10, value2 +14, value3 +18, value4 +22 (byte).
std::vector<uint8_t> WriteCarrierLeaveNotice(int32_t objectId, int32_t actorId, int32_t value1, int32_t value2,
                                             int32_t value3, uint8_t value4);
// 13: object id +2, phase value +6.
std::vector<uint8_t> WriteCarrierPhase2Notice(int32_t objectId, int32_t phaseValue);
// 14 (phase 3) and 15 (phase 1): object id +2.
std::vector<uint8_t> WriteCarrierObjectNotice(uint8_t id, int32_t objectId);
// 16: value1 +2, value2 +6.
std::vector<uint8_t> WriteCarrierHitNotice(int32_t value1, int32_t value2);
// 17: object id +2, x +6, y +10, z +14 (thousandths), t +18 (ms), phase value +22.
std::vector<uint8_t> WriteCarrierSetOffNotice(int32_t objectId, int32_t x, int32_t y, int32_t z, int32_t t,
                                              int32_t phaseValue);

} // namespace tools
