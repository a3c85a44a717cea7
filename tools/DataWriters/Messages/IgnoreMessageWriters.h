#pragma once
// The ignore-list records of category 14 as they travel: requests (category, id, serial, then
// fields) and replies (category, id, serial, status, then the fields when the status is 1).
// Integers are big-endian; a name carries its byte count first (one byte below 253) and an empty
// name is the single byte 0. Comments give each field's offset from the record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One listed character: id, then the name, then the value byte.
struct IgnoredCharacter {
    int32_t id = 0;
    std::string name;
    uint8_t value = 0;
};

// ---- Requests (serial at +2, fields from +4)
// 1: the head alone.
std::vector<uint8_t> WriteIgnoreListRequest(uint16_t serial);
// 2 and 5: character id +4, value +8.
std::vector<uint8_t> WriteIgnoreIdValueRequest(uint8_t id, uint16_t serial, int32_t characterId, uint8_t value);
// 3: the name from +4, then the value byte.
std::vector<uint8_t> WriteIgnoreNameRequest(uint16_t serial, const std::string& name, uint8_t value);
// 4: character id +4.
std::vector<uint8_t> WriteIgnoreRemoveRequest(uint16_t serial, int32_t characterId);

// ---- Replies (serial +2, status +4, fields from +6 when the status is 1)
// 1: count +6 (int32), then the characters. The count is written as given, so a test may claim
// more characters than follow.
std::vector<uint8_t> WriteIgnoreListReply(uint16_t serial, int16_t status, const std::vector<IgnoredCharacter>& list,
                                          int32_t count = -1);
// 2, 3 and 5: one character from +6.
std::vector<uint8_t> WriteIgnoreCharacterReply(uint8_t id, uint16_t serial, int16_t status,
                                               const IgnoredCharacter& character);
// 4: character id +6.
std::vector<uint8_t> WriteIgnoreRemoveReply(uint16_t serial, int16_t status, int32_t characterId);

} // namespace tools
