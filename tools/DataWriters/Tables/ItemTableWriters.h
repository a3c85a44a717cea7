#pragma once
// Rows of the item tables: the item table (keyed by item id), the item-kind table (by kind id),
// the item text table (by item id) and the kind-name table (by kind id). Each field goes into
// the column the tables give it.
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <cstdint>
#include <string>

namespace tools {

struct S_ITEM_ROW_DESC {
    int32_t itemId = 0;
    int32_t icon = 0;            // column 0
    int32_t kindId = 0;          // column 1
    int32_t stackable = 0;       // column 2
    int32_t value4 = 0;          // column 3
    uint8_t tradeFlag = 0;       // column 4 (byte)
    uint8_t byte3 = 0;           // column 5 (byte)
    int32_t sexRestriction = 3;  // column 9 (byte)
    int32_t requiredLevel = 0;   // column 10
    int32_t requiredCode = 0;    // column 11
    int32_t compatibility = 0;   // column 12
    int32_t bagCapacity = 0;     // column 17
    int32_t lookId = 0;          // column 32
    uint8_t combination = 0;     // column 33 (byte)
    int32_t capacity = 0;        // column 34 (filled count's capacity)
    int32_t condition = 0;       // column 36
    int32_t lookChange = 0;      // column 42
    int32_t value6 = 0;          // column 6
    int32_t skillId = 0;         // column 7
    int32_t skillLevel = 0;      // column 8
    int32_t stats[15] = {};      // columns 17..31, the stat columns; a non-zero stats[0] replaces
                                 // the bag capacity of column 17
    int32_t filled = 0;          // column 35, beside the capacity
    int32_t effectKey = 0;       // column 37, the key of table 0x4C99D785
    int32_t effectArgs[4] = {};  // columns 38..41
};
DataRow ItemRow(const S_ITEM_ROW_DESC& item);

struct S_ITEM_KIND_ROW_DESC {
    int32_t kindId = 0;
    int32_t equipClass = 0;       // column 0
    int32_t kindCode = 0;         // column 1
    int32_t cooldownGroup = 0;    // column 2
    int32_t cooldownLength = 0;   // column 3
    int32_t sortKey = 0;          // column 4
};
DataRow ItemKindRow(const S_ITEM_KIND_ROW_DESC& kind);

// Text columns 0 (name), 1 (text A) and 2 (text B).
DataRow ItemTextRow(int32_t itemId, const std::u16string& name, const std::u16string& textA,
                    const std::u16string& textB);
DataRow KindNameRow(int32_t kindId, const std::u16string& name);

} // namespace tools
