#pragma once
// Writers of the item records: the replies of category 28 and the item notices of category 149,
// laid out field by field as they travel (the item lists of category 2 are in
// WorldMessageWriters.h).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One item of notices 149/6 and 149/14: key, index, page, count, item id, nine values, text.
struct S_BAG_ITEM_DESC {
    uint32_t keyLow = 0, keyHigh = 0;
    uint8_t index = 0, page = 0;
    int16_t count = 0;
    int32_t itemId = 0;
    int32_t values[9] = {};
    std::string text;
};

std::vector<uint8_t> WriteEquipmentChangeNotice(int32_t actorId, int32_t itemId, int32_t variant, int32_t remove,
                                                int32_t slot);                                       // 149/1
// 149/6; the source kind follows only when withSource is set.
std::vector<uint8_t> WriteBagItemNotice(const S_BAG_ITEM_DESC& item, bool withSource, int16_t source);
// 149/7: the bag item's nine values followed by 19 more (values 10..28), value29 and the source.
std::vector<uint8_t> WriteLongItemNotice(const S_BAG_ITEM_DESC& item, const std::vector<int32_t>& more, int32_t value29,
                                         int16_t source);
std::vector<uint8_t> WriteItemRemovalNotice(int32_t index, int16_t page, int16_t count, int16_t kind);   // 149/8
// 149/14: the count is written as given, then the items and the source kind.
std::vector<uint8_t> WriteItemGroupNotice(int32_t count, const std::vector<S_BAG_ITEM_DESC>& items, int16_t source);
std::vector<uint8_t> WriteItemConditionNotice(int32_t page, int32_t index, int32_t value1, int32_t value2); // 149/15

// Replies of category 28 that carry only serial and status.
std::vector<uint8_t> WriteItemStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 28/12: five values and the text, then value6 and value7 only when withTail is set.
std::vector<uint8_t> WriteItemDetailsReply(uint16_t serial, int16_t status, const int32_t (&values)[5],
                                           const std::string& text, bool withTail, int32_t value6 = 0,
                                           int32_t value7 = 0);
std::vector<uint8_t> WriteItemValueReply(uint16_t serial, int16_t status, uint8_t value1, uint8_t value2); // 28/19

} // namespace tools
