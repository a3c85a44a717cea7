#pragma once
// The records of categories 16, 17 and 142 as they travel: requests (category, id, serial, then
// fields), replies (category, id, serial, status, then the fields when the status is 1) and
// notices (category, id, then fields from offset 2). Integers are big-endian; texts carry their
// count first (one byte below 253, else 0xFD and four bytes) and an empty text is the single
// byte 0. Comments give each field's offset from the record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// ---- Category 16 requests (serial at +2) ----
// 1: value1 +4, text1 from +8, then text2.
std::vector<uint8_t> WriteCategory16ValueTextsRequest(uint16_t serial, int32_t value1, const std::string& text1,
                                                      const std::string& text2);
// 3 and 5: the text from +4.
std::vector<uint8_t> WriteCategory16TextRequest(uint8_t id, uint16_t serial, const std::string& text);
// 2 and 4: the head alone.
std::vector<uint8_t> WriteCategory16EmptyRequest(uint8_t id, uint16_t serial);

// ---- Category 16 replies (serial +2, status +4, fields from +6) ----
// 1: value1 +6, value2 +10, value3 +14, text from +18.
std::vector<uint8_t> WriteCategory16ValuesReply(uint16_t serial, int16_t status, int32_t value1, int32_t value2,
                                                int32_t value3, const std::string& text);
// 4: the value at +6.
std::vector<uint8_t> WriteCategory16ValueReply(uint16_t serial, int16_t status, int32_t value);
// 2, 3 and 5, or any reply cut after its status.
std::vector<uint8_t> WriteCategory16StatusReply(uint8_t id, uint16_t serial, int16_t status);

// ---- Category 142 notices (fields from +2) ----
// 5: the name, then the text.
std::vector<uint8_t> WriteNamedMessageNotice(const std::string& name, const std::string& text);
// 6: the text.
std::vector<uint8_t> WritePlainMessageNotice(const std::string& text);

// ---- Category 17 ----
// Request 1: the text from +4.
std::vector<uint8_t> WriteCategory17TextRequest(uint16_t serial, const std::string& text);
// Reply 1: serial and status only.
std::vector<uint8_t> WriteCategory17Reply(uint16_t serial, int16_t status);

} // namespace tools
