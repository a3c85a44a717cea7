#pragma once
// One entry of the category-12 state: an entry id, what its row of the entry table gives (name,
// two table values and the group key), the server's detail texts and pair lists, and up to eight
// conditions with their progress.
#include <cstdint>

// The entry table: rows keyed by (entry id - 0xC000); column 0 and 1 values, column 2 the name,
// column 3 the group key.
constexpr uint32_t kCategory12EntryTableId = 0x395E9CA6u;
constexpr int32_t kCategory12TableIdBase = 0xC000;

class CDataTable;
class CInventory;
struct CTableRowRef;

// The server's details of an entry (notice 139/1 and reply 12/8) as plain values; texts are
// UTF-8 with their byte lengths.
struct S_CATEGORY12_DETAIL
{
    int32_t entryId;
    int32_t valueA;
    int32_t valueB;
    const char* text0;
    int32_t length0;
    const char* text1;
    int32_t length1;
    const char* text2;
    int32_t length2;
    // The pair lists, taken only when the caller says they came.
    bool bWithPairs;
    int32_t countA;
    int32_t anFirstA[3];
    int32_t anSecondA[3];
    int32_t countB;
    int32_t anFirstB[3];
    int32_t anSecondB[3];
};

// One condition of an entry as notice 139/46 lists it.
struct S_CATEGORY12_CONDITION
{
    const char* text;
    int32_t length;
    uint8_t kind;
    int32_t value;
    uint8_t target;
};

struct S_CATEGORY12_ENTRY
{
    static constexpr int kNameUnits = 128;
    static constexpr int kText0Units = 128;
    static constexpr int kTextUnits = 1024;
    static constexpr int kPairs = 3;
    static constexpr int kConditions = 8;
    static constexpr int kConditionTextUnits = 40;

    uint32_t entryId;
    int32_t tableValue0;
    uint8_t byteA;
    uint8_t byteB;
    int32_t value1;
    wchar_t name[kNameUnits + 1];
    int32_t value2;
    int32_t groupKey;
    wchar_t text0[kText0Units + 1];
    wchar_t text1[kTextUnits + 1];
    wchar_t text2[kTextUnits + 1];
    int32_t values[16];
    int32_t firstA[kPairs];
    int32_t secondA[kPairs];
    int32_t firstB[kPairs];
    int32_t secondB[kPairs];
    int32_t value3;
    int32_t countB;
    int32_t countA;
    uint8_t conditionFlags;
    int32_t conditionCount;
    wchar_t conditionTexts[kConditions][kConditionTextUnits + 1];
    uint8_t conditionKinds[kConditions];
    int32_t conditionValues[kConditions];
    uint8_t conditionProgress[kConditions];
    uint8_t conditionTargets[kConditions];
    float fValue;
    int32_t tableValue1;
    int32_t fillState;

    S_CATEGORY12_ENTRY() { Reset(); }

    // Every field 0 and empty; the float -1.
    void Reset();
    // Entry id - 0xC000, 0 below that.
    int32_t GetTableKey() const;
    // The id, and what the entry table's row gives when table and row exist; fill state 0.
    void FillFromTable(uint16_t id, const CDataTable* table);
    // The notice's details when its id is the entry's: texts, bytes; the pair lists only when
    // both bytes are equal.
    void ApplyNotice(const S_CATEGORY12_DETAIL& detail);
    // The reply's details whatever its id, the pair lists always; fill state 2.
    void ApplyReply(const S_CATEGORY12_DETAIL& detail);
    // Replaces the conditions with at most eight of the list (walked from the last to the first).
    void SetConditions(const S_CATEGORY12_CONDITION* conditions, int count);
    // The progress of condition index (below 8); a met flag sets bit 7 - index.
    void SetConditionProgress(int32_t index, uint8_t progress, uint8_t met);
    // Whether every condition is met: kinds 1 to 4 by their flag bit, 10 to 12 by their progress,
    // 20 by the count of the item in the inventory's bag pages; other kinds always are.
    bool CheckConditions(const CInventory& inventory) const;

private:
    void ApplyTexts(const S_CATEGORY12_DETAIL& detail);
    void CopyPairs(const S_CATEGORY12_DETAIL& detail);
};

// The row of an entry table key, or no row.
CTableRowRef FindCategory12Row(const CDataTable* table, int32_t key);
