/*
 * Fills one fixed-size entry from the data table and from server details, and judges whether its
 * conditions are met. FillFromTable sets the id and table values with fill state 0, ApplyReply
 * adds texts and pairs and raises it to 2, and ApplyNotice refreshes an entry whose id matches.
 * SetConditions loads the conditions and wipes earlier progress, so SetConditionProgress has to
 * follow it; CheckConditions then reads both, along with the inventory.
 */
#include "Client/GameState/Dialogs/Category12Entry.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Items/Inventory.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

// A bounded copy of a table text into a field of units + 1.
void CopyTableText(wchar_t* field, int units, const std::wstring& text)
{
    const size_t n = std::min(text.size(), static_cast<size_t>(units));
    std::wmemcpy(field, text.data(), n);
    field[n] = 0;
}

// A UTF-8 text of the given byte length into a cleared field of units + 1.
void CopyServerText(wchar_t* field, int units, const char* text, int32_t length)
{
    // With the whole field zeroed, the text ends where the conversion stops, even if it is shorter
    // than the one before.
    std::wmemset(field, 0, static_cast<size_t>(units) + 1);
    if (text && length > 0)
        Utf8ToUtf16(field, units, text, length);
    field[units] = 0;
}

int32_t ClampPairCount(int32_t count)
{
    // Keeps the stored counts within the pair arrays, so loops over them can't run past the end.
    return std::max(0, std::min(count, S_CATEGORY12_ENTRY::kPairs));
}

} // namespace

CTableRowRef FindCategory12Row(const CDataTable* table, int32_t key)
{
    // No table, or one not yet relocated, gives an empty row reference; callers test IsValid
    // before reading.
    if (!table || !table->IsRelocated())
        return {};
    return table->FindRow(&key);
}

void S_CATEGORY12_ENTRY::Reset()
{
    // Wiping the bytes works only while the struct holds plain data; a string or vector member
    // would be corrupted. fValue is the one field that doesn't start at zero.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    fValue = -1.0f;
}

int32_t S_CATEGORY12_ENTRY::GetTableKey() const
{
    // The base itself gives key 0 and base + 5 gives 5; ids below the base also fall to 0 instead
    // of a negative key.
    const int32_t key = static_cast<int32_t>(entryId) - kCategory12TableIdBase;
    return key < 0 ? 0 : key;
}

void S_CATEGORY12_ENTRY::FillFromTable(uint16_t id, const CDataTable* table)
{
    // Must be set before GetTableKey, which reads it. Without a valid row the name and table
    // values stay as they were.
    entryId = id;
    const CTableRowRef row = FindCategory12Row(table, GetTableKey());
    if (row.IsValid()) {
        CopyTableText(name, kNameUnits, row.GetText(2));
        groupKey = row.GetInt(3);
        tableValue1 = row.GetInt(1);
        tableValue0 = row.GetInt(0);
    }
    fillState = 0;
}

void S_CATEGORY12_ENTRY::ApplyTexts(const S_CATEGORY12_DETAIL& detail)
{
    // Only the low byte is kept, so 300 becomes 44.
    byteA = static_cast<uint8_t>(detail.valueA);
    byteB = static_cast<uint8_t>(detail.valueB);
    CopyServerText(text0, kText0Units, detail.text0, detail.length0);
    CopyServerText(text1, kTextUnits, detail.text1, detail.length1);
    CopyServerText(text2, kTextUnits, detail.text2, detail.length2);
    std::fill(std::begin(values), std::end(values), 0);
    value3 = 0;
}

void S_CATEGORY12_ENTRY::CopyPairs(const S_CATEGORY12_DETAIL& detail)
{
    countA = ClampPairCount(detail.countA);
    countB = ClampPairCount(detail.countB);
    // All slots are copied whatever the counts say; only those below countA and countB are meant
    // to be read.
    for (int i = 0; i < kPairs; ++i) {
        firstA[i] = detail.anFirstA[i];
        secondA[i] = detail.anSecondA[i];
        firstB[i] = detail.anFirstB[i];
        secondB[i] = detail.anSecondB[i];
    }
}

void S_CATEGORY12_ENTRY::ApplyNotice(const S_CATEGORY12_DETAIL& detail)
{
    // Ids are compared by their low 16 bits, and a notice for another entry changes nothing.
    if (static_cast<uint16_t>(detail.entryId) != static_cast<uint16_t>(entryId))
        return;
    ApplyTexts(detail);
    // ApplyTexts has just written both bytes, so this compares the new values. ApplyReply takes
    // the pairs without this test, and only it changes the fill state.
    if (byteA == byteB && detail.bWithPairs)
        CopyPairs(detail);
}

void S_CATEGORY12_ENTRY::ApplyReply(const S_CATEGORY12_DETAIL& detail)
{
    ApplyTexts(detail);
    if (detail.bWithPairs)
        CopyPairs(detail);
    fillState = 2;
}

void S_CATEGORY12_ENTRY::SetConditions(const S_CATEGORY12_CONDITION* conditions, int count)
{
    conditionFlags = 0;
    conditionCount = 0;
    std::memset(conditionTexts, 0, sizeof conditionTexts);
    std::memset(conditionKinds, 0, sizeof conditionKinds);
    std::memset(conditionValues, 0, sizeof conditionValues);
    std::memset(conditionProgress, 0, sizeof conditionProgress);
    std::memset(conditionTargets, 0, sizeof conditionTargets);
    if (!conditions || count <= 0)
        return;
    for (int i = count - 1; i >= 0; --i) {
        const S_CATEGORY12_CONDITION& c = conditions[i];
        if (i < kConditions) {
            CopyServerText(conditionTexts[i], kConditionTextUnits, c.text, c.length);
            conditionKinds[i] = c.kind;
            conditionValues[i] = c.value;
            conditionTargets[i] = c.target;
        }
        // Conditions without a slot are counted by the first one's kind: ten conditions with
        // non-zero kinds give a count of 10 though only eight are stored. CheckConditions walks
        // from slot 0 up to this count, which fits when zero kinds come last.
        const uint8_t kind = i < kConditions ? c.kind : conditions[0].kind;
        if (kind != 0)
            ++conditionCount;
    }
}

void S_CATEGORY12_ENTRY::SetConditionProgress(int32_t index, uint8_t progress, uint8_t met)
{
    if (index < 0 || index >= kConditions)
        return;
    conditionProgress[index] = progress;
    // Slot 0 is bit 0x80 and slot 2 is 0x20, so eight slots fill the byte. A met of 0 doesn't take
    // a set bit back; SetConditions does.
    if (met)
        conditionFlags = static_cast<uint8_t>(conditionFlags | (0x80u >> index));
}

bool S_CATEGORY12_ENTRY::CheckConditions(const CInventory& inventory) const
{
    // Every condition has to hold, and an entry without conditions passes.
    for (int32_t i = 0; i < conditionCount; ++i) {
        // Conditions past the eighth are judged by the first one's slot, its flag bit included.
        const int c = i < kConditions ? i : 0;
        switch (conditionKinds[c]) {
        case 1:
        case 2:
        case 3:
        case 4:
            if ((conditionFlags & (0x80u >> c)) == 0)
                return false;
            break;
        case 10:
        case 11:
        case 12:
            // Reaching the target is enough: 3 of 3 passes, 2 of 3 fails.
            if (conditionProgress[c] < conditionTargets[c])
                return false;
            break;
        case 20:
            // Counted in the inventory at each call, so the result can change without any server
            // message.
            if (inventory.CountItem(conditionValues[c]) < conditionTargets[c])
                return false;
            break;
        // Kinds not listed above never block the entry.
        default:
            break;
        }
    }
    return true;
}
