#pragma once
// The exchange's, the lists', the skill slots' and the trade grid's records of categories 11 and
// 138 as they travel: requests (category, id, serial, then fields), replies (category, id,
// serial, status, then the fields when the status is 1) and notices (category, id, then fields
// from offset 2). Integers are big-endian; a text carries its count first and an empty one is the
// single byte 0; an item key is written high word first. Comments give each field's offset from
// the record's first byte; T is a text's count byte plus its bytes, A a counted int32 array.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One trade-grid entry of reply 11/46 (offsets within the entry): item key +0 (high word first),
// item id +8 (16 bits), count +10 (16 bits), price +12.
struct S_TRADE_GRID_FIELDS
{
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
    int16_t itemId = 0;
    int16_t count = 0;
    int32_t price = 0;
};

// ---- Requests (serial at +2) ----
// 1, 8, 9, 10, 12, 16, 17, 20, 21, 41, 46, 48: one value at +4.
std::vector<uint8_t> WriteTradeOneRequest(uint8_t id, uint16_t serial, int32_t value);
// 2, 7: a value at +4, a byte at +8.
std::vector<uint8_t> WriteTradeByteRequest(uint8_t id, uint16_t serial, int32_t value, uint8_t byte);
// 3, 6, 19: values at +4 and +8.
std::vector<uint8_t> WriteTradeTwoRequest(uint8_t id, uint16_t serial, int32_t value1, int32_t value2);
// 4: partner +4, index +8, page +12 (16 bits), count +14, offer slot +18.
std::vector<uint8_t> WriteTradeOfferRequest(uint16_t serial, int32_t partner, int32_t index, int16_t page, int32_t count,
                                            int32_t offerSlot);
// 5: partner +4, index +8, page +12 (16 bits), offer slot +14.
std::vector<uint8_t> WriteTradeOfferAllRequest(uint16_t serial, int32_t partner, int32_t index, int16_t page,
                                               int32_t offerSlot);
// 14: value1 +4, list slot +8, count +12 (16 bits).
std::vector<uint8_t> WriteTradePickRequest(uint16_t serial, int32_t value1, int32_t listSlot, int16_t count);
// 15: value1 +4, pick entry +8, mode +12.
std::vector<uint8_t> WriteTradeUnpickRequest(uint16_t serial, int32_t value1, int32_t entry, int32_t mode);
// 18: value1 +4, index +8, page +12 (16 bits), count +14 (16 bits).
std::vector<uint8_t> WriteTradeSaleRequest(uint16_t serial, int32_t value1, int32_t index, int16_t page, int16_t count);
// 40: value1 +4, skill slot +8, flag +12 (byte).
std::vector<uint8_t> WriteSkillSlotRequest(uint16_t serial, int32_t value1, int32_t skillSlot, uint8_t flag);
// 45: item key +4 (high word first), value1 +12.
std::vector<uint8_t> WriteGridPriceRequest(uint16_t serial, uint32_t keyLow, uint32_t keyHigh, int32_t value1);
// 47: value1 +4, item key +8 (high word first).
std::vector<uint8_t> WriteGridDetailsRequest(uint16_t serial, int32_t value1, uint32_t keyLow, uint32_t keyHigh);
// 49: the head alone.
std::vector<uint8_t> WriteGridEmptyRequest(uint16_t serial);
// 51: title T from +4.
std::vector<uint8_t> WriteGridTitleRequest(uint16_t serial, const std::string& title);

// ---- Replies (serial +2, status +4, fields from +6) ----
std::vector<uint8_t> WriteTradeStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 18: price +6.
std::vector<uint8_t> WriteTradeSaleReply(uint16_t serial, int16_t status, int32_t price);
// 42: value1 +6, count +10 (written as given), then pairs of 16-bit values from +14.
std::vector<uint8_t> WriteTradeCountPairsReply(uint16_t serial, int16_t status, int32_t value1, int32_t count,
                                               const std::vector<std::pair<int16_t, int16_t>>& pairs);
// 46: title T from +6, then the count (written as given) and the 16-byte entries.
std::vector<uint8_t> WriteGridReply(uint16_t serial, int16_t status, const std::string& title, int32_t count,
                                    const std::vector<S_TRADE_GRID_FIELDS>& entries);
// 47: 29 values from +6, text T from +122, then value 30 when withValue30.
std::vector<uint8_t> WriteGridDetailsReply(uint16_t serial, int16_t status, const std::vector<int32_t>& values,
                                           const std::string& text, bool withValue30, int32_t value30);

// ---- Notices (fields from +2) ----
// 1, 7, 8, 9, 10: the character +2.
std::vector<uint8_t> WriteTradeOneNotice(uint8_t id, int32_t characterId);
// 2: the character +2, the result +6 (byte).
std::vector<uint8_t> WriteTradeAnswerNotice(int32_t characterId, uint8_t result);
// 3, 6: the character +2, a value +6.
std::vector<uint8_t> WriteTradeTwoNotice(uint8_t id, int32_t characterId, int32_t value);
// 4: partner +2, offer slot +6, count +10, item id +14, nine values from +18, text T from +54.
std::vector<uint8_t> WritePartnerItemNotice(int32_t partner, int32_t offerSlot, int32_t count, int32_t itemId,
                                            const std::vector<int32_t>& values, const std::string& text);
// 11: owner +2, then four arrays A (item ids, counts, total prices, look variants).
std::vector<uint8_t> WriteOfferedListNotice(int32_t owner, const std::vector<int32_t>& itemIds,
                                            const std::vector<int32_t>& counts, const std::vector<int32_t>& prices,
                                            const std::vector<int32_t>& looks);
// 21, 41, 48, 50: the head alone.
std::vector<uint8_t> WriteTradeEmptyNotice(uint8_t id);
// 39: value1 +2, then three arrays A.
std::vector<uint8_t> WriteSkillSlotsNotice(int32_t value1, const std::vector<int32_t>& list1,
                                           const std::vector<int32_t>& list2, const std::vector<int32_t>& list3);
// 51: actor index +2 (16 bits), title T from +4.
std::vector<uint8_t> WriteGridTitleNotice(int16_t actorIndex, const std::string& title);

} // namespace tools
