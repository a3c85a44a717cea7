#pragma once
// The skill use and slot set records (category 29) as they travel on the wire. Requests: category,
// id and serial, then the fields in wire order; replies: category, id, serial and status, the
// fields only with status 1.
#include <cstdint>
#include <vector>

namespace tools {

// Requests 1, 4 and 6: one 16-bit value (a slot, or request 4's value).
std::vector<uint8_t> WriteSkillOneValueRequest(uint8_t id, uint16_t serial, int16_t value);
// Request 2: slot, then the target.
std::vector<uint8_t> WriteSkillSlotTargetRequest(uint16_t serial, int16_t slot, int32_t target);
// Request 3: slot, then the point in thousandths.
std::vector<uint8_t> WriteSkillSlotPointRequest(uint16_t serial, int16_t slot, int32_t x, int32_t y, int32_t z);
// Request 5: skill id, slot, level.
std::vector<uint8_t> WriteSkillSlotAssignRequest(uint16_t serial, int32_t skillId, int16_t slot, uint8_t level);
// Requests 7 and 26: one 32-bit value (a set, or a skill id).
std::vector<uint8_t> WriteSkillWordRequest(uint8_t id, uint16_t serial, int32_t value);
// Request 10: the two slots swapped.
std::vector<uint8_t> WriteSkillSwapRequest(uint16_t serial, int16_t slotA, int16_t slotB);
// Request 24: target, then the index of the three-entry skill table.
std::vector<uint8_t> WriteSkillIndexTargetRequest(uint16_t serial, int32_t target, int16_t index);
// Request 25: the point in thousandths, then the index.
std::vector<uint8_t> WriteSkillIndexPointRequest(uint16_t serial, int32_t x, int32_t y, int32_t z, int16_t index);
// Requests 27 (skill id, target) and 30 (target, skill id): two 32-bit values in wire order.
std::vector<uint8_t> WriteSkillTwoWordRequest(uint8_t id, uint16_t serial, int32_t first, int32_t second);
// Requests 28 (skill id, x, y, z) and 31 (x, y, z, skill id): four 32-bit values in wire order.
std::vector<uint8_t> WriteSkillFourWordRequest(uint8_t id, uint16_t serial, const int32_t (&words)[4]);
// Request 35: skill id and level.
std::vector<uint8_t> WriteSkillUnlearnRequest(uint16_t serial, int32_t skillId, uint8_t level);

// Replies 1-3 and 24-31: with status 1 the action time (tenths of a second) and the wait time.
std::vector<uint8_t> WriteSkillUseReply(uint8_t id, uint16_t serial, int16_t status, int32_t value1, int32_t value2);
// Reply 19: with status 1 one value.
std::vector<uint8_t> WriteSkillValueReply(uint16_t serial, int16_t status, int32_t value1);
// Replies 4-7, 10 and 35, and any reply cut after its status.
std::vector<uint8_t> WriteSkillStatusReply(uint8_t id, uint16_t serial, int16_t status);

} // namespace tools
