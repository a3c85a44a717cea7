/*
 * Builds and updates the record of a single item. Load clears the record and fills it from the
 * item, kind, text and kind-name tables, and Assign does the same after also clearing the short
 * text. The detail and slot-value methods then overwrite selected values with what the server
 * sent, so they must run after Load, which would wipe them. Texts go through one bounded copy that
 * cuts them to the size of their field.
 */
#include "Client/GameState/Items/ItemInfo.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Items/ItemTables.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Copies at most N - 1 units and fills the rest with zeros, so the result always ends in a zero
// and no tail of a longer old text remains. A null text clears the field.
template <size_t N>
void CopyBounded(wchar_t (&dest)[N], const wchar_t* text, size_t units)
{
    const size_t limit = std::min(units, N - 1);
    size_t n = 0;
    if (text)
        while (n < limit && text[n] != 0) {
            dest[n] = text[n];
            ++n;
        }
    std::fill(dest + n, dest + N, L'\0');
}

template <size_t N>
void CopyBounded(wchar_t (&dest)[N], const std::wstring& text, size_t units)
{
    CopyBounded(dest, text.c_str(), units);
}


// The values both detail forms carry.
constexpr int kShortValues[] = {7, 9, 10, 43};
constexpr int kLookValues[] = {37, 38, 39, 40, 41};

} // namespace

void S_ITEM_INFO::Load(int32_t itemId)
{
    nInstanceLow = 0;
    nInstanceHigh = 0;
    std::fill(std::begin(anValues), std::end(anValues), 0);
    std::fill(std::begin(anBytes), std::end(anBytes), uint8_t{0});
    std::fill(std::begin(anKindValues), std::end(anKindValues), 0);
    std::fill(std::begin(szName), std::end(szName), L'\0');
    std::fill(std::begin(szTextB), std::end(szTextB), L'\0');
    std::fill(std::begin(szTextA), std::end(szTextA), L'\0');
    std::fill(std::begin(szKindName), std::end(szKindName), L'\0');
    nItemId = itemId;
    // Id 0 stands for no item, and everything was cleared above, so this return and the two below
    // leave a record of zeros with just the id.
    if (itemId == 0)
        return;
    const CTableRowRef item = FindItemTableRow(g_DataTableRegistry.GetItemTable(), itemId);
    if (!item.IsValid())
        return;
    const int32_t kindId = item.GetInt(1);
    const CTableRowRef kind = FindItemTableRow(g_DataTableRegistry.GetItemKindTable(), kindId);
    if (!kind.IsValid())
        return;

    // Values 1 to 4 come from columns 0 to 3, so value 2, the kind id, is column 1, the same one
    // read into kindId above.
    for (int v = 1; v <= 4; ++v)
        anValues[v] = item.GetInt(v - 1);
    anBytes[1] = item.GetByte(4);
    anBytes[2] = item.GetByte(33);
    anBytes[3] = item.GetByte(5);
    anValues[7] = item.GetInt(6);
    anValues[9] = item.GetInt(7);
    anValues[10] = item.GetInt(8);
    anValues[11] = item.GetByte(9);
    anValues[12] = item.GetInt(10);
    anValues[13] = item.GetInt(11);
    anValues[14] = item.GetInt(12);
    for (int v = 15; v <= 18; ++v)
        anValues[v] = item.GetInt(38 + (v - 15));
    anValues[19] = item.GetInt(37);
    for (int v = 21; v <= 25; ++v)
        anValues[v] = item.GetInt(17 + (v - 21));
    for (int v = 26; v <= 32; ++v)
        anValues[v] = item.GetInt(23 + (v - 26));
    anValues[33] = item.GetInt(22);
    for (int v = 34; v <= 36; ++v)
        anValues[v] = item.GetInt(30 + (v - 34));
    // Values 38 and 39 both take column 34, values 40 and 41 both column 36: the later column of
    // each pair is not read.
    anValues[38] = anValues[39] = item.GetInt(34);
    anValues[40] = anValues[41] = item.GetInt(36);
    anKindValues[1] = kind.GetInt(0);
    anKindValues[2] = kind.GetInt(1);
    anKindValues[3] = kind.GetInt(4);

    const CTableRowRef text = FindItemTableRow(g_DataTableRegistry.GetItemTextTable(), itemId);
    if (text.IsValid()) {
        CopyBounded(szName, text.GetText(0), kNameUnits);
        CopyBounded(szTextA, text.GetText(1), kTextAUnits);   // "NULL" reads as empty
        CopyBounded(szTextB, text.GetText(2), kTextBUnits);
    }
    // Value 2 holds the kind id by now, so the name is found by kind and not by item.
    const CTableRowRef kindName = FindItemTableRow(g_DataTableRegistry.GetItemKindNameTable(), anValues[2]);
    if (kindName.IsValid())
        CopyBounded(szKindName, kindName.GetText(0), kKindNameUnits);
}

S_ITEM_INFO& S_ITEM_INFO::Assign(int32_t itemId)
{
    // Load leaves the short text and its two words alone, so a reused record would keep the old
    // item's text without this.
    std::fill(std::begin(szShortText), std::end(szShortText), L'\0');
    anShortWords[0] = anShortWords[1] = 0;
    Load(itemId);
    return *this;
}

void S_ITEM_INFO::Copy(const S_ITEM_INFO& other)
{
    // Copying a record onto itself skips the assignment but still resets the two words, so both
    // paths end alike.
    if (&other == this) {
        anShortWords[0] = anShortWords[1] = 0;
        return;
    }
    *this = other;
    anShortWords[0] = anShortWords[1] = 0;
}

void S_ITEM_INFO::SetName(const wchar_t* text)
{
    CopyBounded(szName, text, kNameUnits);
}

void S_ITEM_INFO::SetTextB(const wchar_t* text)
{
    CopyBounded(szTextB, text, kTextBUnits);
}

void S_ITEM_INFO::SetTextA(const wchar_t* text)
{
    CopyBounded(szTextA, text, kTextAUnits);
}

void S_ITEM_INFO::SetKindName(const wchar_t* text)
{
    CopyBounded(szKindName, text, kKindNameUnits);
}

void S_ITEM_INFO::ApplyShortDetails(const S_ITEM_DETAILS& details)
{
    for (int v : kShortValues)
        anValues[v] = details.anValues[v];
    for (int v : kLookValues) {
        // With only the look variant present, value 37 is taken and 38 to 41 keep what the record
        // had. Copying them would put the details' unset values over the item's condition.
        if (details.bLookVariantOnly && v != 37)
            continue;
        anValues[v] = details.anValues[v];
    }
    CopyBounded(szShortText, details.szShortText, kShortTextUnits);
    anShortWords[0] = anShortWords[1] = 0;
}

void S_ITEM_INFO::ApplyLongDetails(const S_ITEM_DETAILS& details)
{
    // The long form builds on the short one, so the variant-only rule holds here too. The look id,
    // value 36, is in neither form and stays as it was.
    ApplyShortDetails(details);
    for (int v = 15; v <= 19; ++v)
        anValues[v] = details.anValues[v];
    for (int v = 22; v <= 35; ++v)
        anValues[v] = details.anValues[v];
    anValues[42] = details.anValues[42];
}

void S_ITEM_INFO::SetSlotValues(const int32_t values[7])
{
    anValues[40] = values[0];
    anValues[41] = values[1];
    anValues[36] = values[2];
    anValues[37] = values[4];
    anValues[38] = values[5];
    anValues[39] = values[6];
    // values[3], the value after the look id, has no field in the item information.
}
