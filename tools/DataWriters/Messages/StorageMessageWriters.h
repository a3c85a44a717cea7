#pragma once
// The item storage's records of categories 11 and 138 as they travel: requests (category, id,
// serial, then fields), replies (category, id, serial, status, then the fields when the status is
// 1) and notices (category, id, then fields from offset 2). Integers are big-endian; a text or
// byte string carries its count first and an empty one is the single byte 0. Comments give each
// field's offset from the record's first byte; T is a text's count byte plus its bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One stored item of notice 138/22 (offsets within the entry): item key +0 (high word first),
// count +8 (16 bits), storage slot +10 (byte), item id +11, condition +15, maximum +19, look id
// +23, the value after it +27, look variant +31 (byte), then, when withPair, filled count +32
// and capacity +36.
struct S_STORED_ITEM_FIELDS
{
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
    int16_t count = 0;
    uint8_t slot = 0;
    int32_t itemId = 0;
    int32_t condition = 0;
    int32_t maxCondition = 0;
    int32_t lookId = 0;
    int32_t lookValue = 0;
    uint8_t lookVariant = 0;
    bool withPair = true;
    int32_t filled = 0;
    int32_t capacity = 0;
};

// ---- Requests (serial at +2) ----
// 23, 24, 29, 31, 32: value1 +4, second value +8.
std::vector<uint8_t> WriteStoragePairRequest(uint8_t id, uint16_t serial, int32_t value1, int32_t value2);
// 26: value1 +4, index +8, page +12 (16 bits), storage slot +14, count +18.
std::vector<uint8_t> WriteStoragePutRequest(uint16_t serial, int32_t value1, int32_t index, int16_t page,
                                            int32_t storageSlot, int32_t count);
// 27: value1 +4, index +8, page +12 (16 bits).
std::vector<uint8_t> WriteStoragePutAllRequest(uint16_t serial, int32_t value1, int32_t index, int16_t page);
// 28: value1 +4, storage slot +8, index +12, page +16 (16 bits), count +18.
std::vector<uint8_t> WriteStorageTakeRequest(uint16_t serial, int32_t value1, int32_t storageSlot, int32_t index,
                                             int16_t page, int32_t count);
// 30: value1 +4, from +8, to +12, count +16.
std::vector<uint8_t> WriteStorageMoveRequest(uint16_t serial, int32_t value1, int32_t from, int32_t to, int32_t count);
// 33: value1 +4.
std::vector<uint8_t> WriteStorageCloseRequest(uint16_t serial, int32_t value1);
// 34: the order's count and bytes from +4.
std::vector<uint8_t> WriteStorageOrderRequest(uint16_t serial, const std::vector<uint8_t>& order);

// ---- Replies (serial +2, status +4, fields from +6) ----
// 23, 24, 26..30, 33, 34.
std::vector<uint8_t> WriteStorageStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 31: five values +6..+22, text T from +26, then (withTail) values 6 and 7.
std::vector<uint8_t> WriteStorageDetailsReply(uint16_t serial, int16_t status, const std::vector<int32_t>& values,
                                              const std::string& text, bool withTail);

// ---- Notices (fields from +2) ----
// 22: value1 +2, money +6, value2 +10, count +14 (written as given), the entries from +18.
std::vector<uint8_t> WriteStorageListNotice(int32_t value1, int32_t money, int32_t value2, int32_t count,
                                            const std::vector<S_STORED_ITEM_FIELDS>& entries);
// 33: the head alone.
std::vector<uint8_t> WriteStorageClosedNotice();
// 36: slot +2, count +6, item id +10, nine values from +14, text T from +50, then value 10
// (16 bits) when withValue10.
std::vector<uint8_t> WriteStorageItemNotice(int32_t slot, int32_t count, int32_t itemId,
                                            const std::vector<int32_t>& values, const std::string& text,
                                            bool withValue10, int16_t value10);
// 38: slot +2, then value 1 (16 bits) at +6 when withValue1.
std::vector<uint8_t> WriteStorageSlotEmptiedNotice(int32_t slot, bool withValue1, int16_t value1);

} // namespace tools
