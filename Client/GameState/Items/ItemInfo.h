#pragma once
// The information of one item as every item container of the client holds it: the columns of
// the item table row and of its kind's row, the texts of the item text and kind-name tables, and
// the instance values the server lays over them. Values are numbered 1..43 as the item records
// name them; the named accessors below give the ones the containers read.
#include <cstdint>

// An item instance's values as the server's records carry them, in the short form (values 7, 9,
// 10, 37..41, 43 and the short text) or the long form (also 15..19, 22..35 and 42). The forms of
// the detail replies carry the look variant (value 37) without values 38..41.
struct S_ITEM_DETAILS {
    int32_t anValues[44] = {};   // by value number; [0] unused
    wchar_t szShortText[25] = {};
    bool bLookVariantOnly = false;
};

struct S_ITEM_INFO {
    static constexpr int kValues = 43;
    static constexpr int kShortTextUnits = 24;
    static constexpr int kNameUnits = 33;
    static constexpr int kTextBUnits = 97;
    static constexpr int kTextAUnits = 121;
    static constexpr int kKindNameUnits = 33;

    uint32_t nInstanceLow = 0;
    uint32_t nInstanceHigh = 0;
    int32_t nItemId = 0;
    int32_t anValues[kValues + 1] = {};   // by value number; [0] unused
    uint8_t anBytes[4] = {};              // bytes 1..3 by number
    int32_t anKindValues[4] = {};         // kind values 1..3 by number
    wchar_t szShortText[kShortTextUnits + 1] = {};
    uint16_t anShortWords[2] = {};
    wchar_t szName[kNameUnits + 1] = {};
    wchar_t szTextB[kTextBUnits + 1] = {};
    wchar_t szTextA[kTextAUnits + 1] = {};
    wchar_t szKindName[kKindNameUnits + 1] = {};

    // Fills the record from the item tables for the id; every field but the short text and its
    // two words is cleared first. A missing item or kind row leaves the id and zeros.
    void Load(int32_t itemId);
    // A fresh record for the id: the name made empty, then Load.
    S_ITEM_INFO& Assign(int32_t itemId);
    // Every field of another record; the two short-text words become 0.
    void Copy(const S_ITEM_INFO& other);
    void SetName(const wchar_t* text);
    void SetTextB(const wchar_t* text);
    void SetTextA(const wchar_t* text);
    void SetKindName(const wchar_t* text);
    // The instance values of the server's records.
    void ApplyShortDetails(const S_ITEM_DETAILS& details);
    void ApplyLongDetails(const S_ITEM_DETAILS& details);
    // The seven values of an item list entry: condition, maximum condition, look id, the value
    // after it, look variant, filled count and capacity.
    void SetSlotValues(const int32_t values[7]);

    int32_t GetKindId() const { return anValues[2]; }
    bool IsStackable() const { return anValues[3] != 0; }
    uint8_t GetTradeFlag() const { return anBytes[1]; }
    uint8_t GetCombinationCode() const { return anBytes[2]; }
    // The skill an item casts when used, and its level (item-table columns 7 and 8).
    int32_t GetSkillId() const { return anValues[9]; }
    int32_t GetSkillLevel() const { return anValues[10]; }
    int32_t GetSexRestriction() const { return anValues[11]; }
    int32_t GetRequiredLevel() const { return anValues[12]; }
    int32_t GetRequiredCodeValue() const { return anValues[13]; }
    int32_t GetCompatibilityCode() const { return anValues[14]; }
    int32_t GetBagCapacity() const { return anValues[21]; }
    int32_t GetLookId() const { return anValues[36]; }
    int32_t GetLookVariant() const { return anValues[37]; }
    int32_t GetFilledCount() const { return anValues[38]; }
    int32_t GetCapacity() const { return anValues[39]; }
    int32_t GetCondition() const { return anValues[40]; }
    int32_t GetMaxCondition() const { return anValues[41]; }
    int32_t GetEquipClass() const { return anKindValues[1]; }
    int32_t GetKindCode() const { return anKindValues[2]; }
    int32_t GetKindSortKey() const { return anKindValues[3]; }
};
