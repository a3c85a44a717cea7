#pragma once
// The records of the category-37 timer as they travel: requests and replies of category 37 and
// the notices of category 156. Integers are big-endian. Comments give each field's offset from the
// record's first byte.
#include <cstdint>
#include <vector>

namespace tools {

// 37/1: value1 +4 (int32), value2 +8 (int16), value3 +10 (int32).
std::vector<uint8_t> WriteTimerStartRequest(uint16_t serial, int32_t value1, int16_t value2, int32_t value3);
// 37/3: the head alone.
std::vector<uint8_t> WriteTimerStopRequest(uint16_t serial);
// 37/1: duration +6 (uint32, seconds) with status 1.
std::vector<uint8_t> WriteTimerStartReply(uint16_t serial, int16_t status, uint32_t duration);
// 37/3: the head alone.
std::vector<uint8_t> WriteTimerStopReply(uint16_t serial, int16_t status);
// 156/2: value1 +2, value2 +6, value3 +10 (byte); value4 +11 only withValue4 (11 bytes without).
std::vector<uint8_t> WriteTimerSetNotice(int32_t value1, int32_t value2, uint8_t value3, bool withValue4,
                                         int32_t value4);
// 156/3: value +2 (int16) only withValue (2 bytes without).
std::vector<uint8_t> WriteTimerClearNotice(bool withValue, int16_t value);
// 156/4 and 156/5: the head alone.
std::vector<uint8_t> WriteTimerBareNotice(uint8_t id);

} // namespace tools
