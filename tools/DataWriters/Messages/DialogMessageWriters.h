#pragma once
// The dialog and marker-board records of categories 12 and 139 as they travel: requests
// (category, id, serial, then fields), replies (category, id, serial, status, then the fields
// when the status is 1) and notices (category, id, then fields from offset 2). Integers are
// big-endian; texts and byte blocks carry their count first. Comments give each field's offset
// from the record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_MARKER_ENTRY_DESC
{
    uint8_t entryId;
    int16_t x;
    int16_t y;
    uint8_t kind;
    uint8_t link1;
    uint8_t link2;
    std::string label;
    std::string name;
};

struct S_PAIR_DESC
{
    int32_t first;
    int32_t second;
};

// ---- Requests (serial at +2) ----
// Any request whose fields are written by the caller: returns the head (category 12, id, serial).
std::vector<uint8_t> WriteDialogRequestHead(uint8_t id, uint16_t serial);
// One int16, int32 or uint8 at +4.
std::vector<uint8_t> WriteDialogRequestI16(uint8_t id, uint16_t serial, int16_t value);
std::vector<uint8_t> WriteDialogRequestI32(uint8_t id, uint16_t serial, int32_t value);
std::vector<uint8_t> WriteDialogRequestU8(uint8_t id, uint16_t serial, uint8_t value);
// int16 values from +4, two bytes apart.
std::vector<uint8_t> WriteDialogRequestI16s(uint8_t id, uint16_t serial, const std::vector<int16_t>& values);
// Request 36: entry id +4, value2 +5, label from +6, then the name.
std::vector<uint8_t> WriteBoardEntryTextRequest(uint16_t serial, uint8_t entryId, uint8_t value2,
                                                const std::string& label, const std::string& name);
// Request 10: the text from +4.
std::vector<uint8_t> WriteTypedAnswerRequest(uint16_t serial, const std::string& text);
// Request 32: count +4, 5-byte positions from +8, then the byte.
std::vector<uint8_t> WritePositionsRequest(uint16_t serial, const std::vector<S_MARKER_ENTRY_DESC>& positions,
                                           uint8_t value1);
// Requests 31 and 35: byte +4, int16 +5, int16 +7.
std::vector<uint8_t> WriteByteAndPointRequest(uint8_t id, uint16_t serial, uint8_t value1, int16_t value2,
                                              int16_t value3);

// ---- Replies (serial +2, status +4, fields from +6) ----
std::vector<uint8_t> WriteDialogStatusReply(uint8_t id, uint16_t serial, int16_t status);
// Reply 8: entry id +6, value2 +8, value3 +12, three texts from +16; the pair lists follow when
// value2 >= value3 (unsigned).
std::vector<uint8_t> WriteEntryDetailReply(uint16_t serial, int16_t status, int16_t entryId, int32_t value2,
                                           int32_t value3, const std::string& text1, const std::string& text2,
                                           const std::string& text3, const std::vector<S_PAIR_DESC>& pairsA,
                                           const std::vector<S_PAIR_DESC>& pairsB);
// Reply 48: value1 +6, value2 +10, count +12, entries from +16.
std::vector<uint8_t> WriteBoardReply(uint16_t serial, int16_t status, int32_t value1, int16_t value2,
                                     const std::vector<S_MARKER_ENTRY_DESC>& entries);

// ---- Notices of category 139 (fields from +2) ----
// 2, 3, 18: entry id +2.
std::vector<uint8_t> WriteEntryNotice(uint8_t id, int16_t entryId);
// 1: as reply 8 from +2; the pair lists follow when value2 equals value3.
std::vector<uint8_t> WriteEntryDetailNotice(int16_t entryId, int32_t value2, int32_t value3,
                                            const std::string& text1, const std::string& text2,
                                            const std::string& text3, const std::vector<S_PAIR_DESC>& pairsA,
                                            const std::vector<S_PAIR_DESC>& pairsB);
// 9, 12 (two texts), 10, 11 (one text) from +2.
std::vector<uint8_t> WritePromptNotice(uint8_t id, const std::string& text1, const std::string& text2);
std::vector<uint8_t> WritePromptTextNotice(uint8_t id, const std::string& text);
// 13: two texts, then the byte.
std::vector<uint8_t> WriteMessageNotice(const std::string& text1, const std::string& text2, uint8_t value);
// 14: value +2, text +6.
std::vector<uint8_t> WriteValueTextNotice(int32_t value, const std::string& text);
// 15 and 29: the header only.
std::vector<uint8_t> WriteHeaderNotice(uint8_t id);
// 16, 33, 51 to 54: one byte +2.
std::vector<uint8_t> WriteByteNotice(uint8_t id, uint8_t value);
// 17: byte +2, int32 +3.
std::vector<uint8_t> WriteAnswerNotice(uint8_t value1, int32_t value2);
// 19 to 26: the int16 values from +2 (as many as given).
std::vector<uint8_t> WriteShortsNotice(uint8_t id, const std::vector<int16_t>& values);
// 27: three int32 at +2, +6, +10; 28 and 38: one int32 +2.
std::vector<uint8_t> WriteIntsNotice(uint8_t id, const std::vector<int32_t>& values);
// 30: value1 +2, value2 +6, count +8, entries from +12.
std::vector<uint8_t> WriteBoardNotice(int32_t value1, int16_t value2, const std::vector<S_MARKER_ENTRY_DESC>& entries);
// 31, 35: byte +2, int16 +3, int16 +5.
std::vector<uint8_t> WriteByteAndPointNotice(uint8_t id, uint8_t value1, int16_t value2, int16_t value3);
// 32: count +2, positions (id, x, y) from +6, the byte when withValue.
std::vector<uint8_t> WritePositionsNotice(const std::vector<S_MARKER_ENTRY_DESC>& positions, bool withValue,
                                          uint8_t value);
// 34: the block from +2.
std::vector<uint8_t> WriteBlockNotice(const std::vector<uint8_t>& block);
// 36: entry id +2, value2 +3, label from +4, then the name.
std::vector<uint8_t> WriteOneRowNotice(uint8_t entryId, uint8_t value2, const std::string& label,
                                       const std::string& name);
// 40: text from +2, value1, count, then {text, int32} items.
std::vector<uint8_t> WriteTextListNotice(const std::string& text, int32_t value1,
                                         const std::vector<std::pair<std::string, int32_t>>& items);
// 43: value1 +2, text +4, the eight values (counted), count and pairs, then value2 and value3.
std::vector<uint8_t> WriteValueSheetNotice(int16_t value1, const std::string& text, const std::vector<int32_t>& values,
                                           const std::vector<S_PAIR_DESC>& pairs, int32_t value2, int32_t value3);
// 44: text from +2, count, pairs.
std::vector<uint8_t> WritePairListNotice(const std::string& text, const std::vector<S_PAIR_DESC>& pairs);
// 45: entry id +2, value2 +4, value3 +5, value4 +6 (header only when empty).
std::vector<uint8_t> WriteSlotNotice(bool withFields, int16_t entryId, uint8_t value2, uint8_t value3, uint8_t value4);
// 46: entry id +2, int32 count +4, rows from +8: {text, code byte, int32 value, target byte}.
struct S_CONDITION_DESC
{
    std::string text;
    uint8_t code;
    int32_t value;
    uint8_t target;
};
std::vector<uint8_t> WriteConditionsNotice(int16_t entryId, const std::vector<S_CONDITION_DESC>& rows);
// 49: value +2, int16 count and ids from +6.
std::vector<uint8_t> WriteFinishedIdsNotice(int32_t key, const std::vector<int16_t>& ids);

} // namespace tools
