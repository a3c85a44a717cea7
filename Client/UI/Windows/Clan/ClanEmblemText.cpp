/*
 * Looks up a clan emblem's row by key and joins its two shortened texts.
 */
#include "Client/UI/Windows/Clan/ClanEmblemText.h"

#include "Client/Data/DataTableRegistry.h"

namespace {
constexpr size_t kPartChars = 7;
}

bool GetClanEmblemText(int32_t key, std::wstring& text)
{
    text.clear();
    const CDataTable* table = g_DataTableRegistry.GetTable(kClanEmblemTable);
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return false;
    const int32_t keys[1] = {key};
    const CTableRowRef row = table->FindRow(keys);
    if (!row.IsValid())
        return false;
    // A shorter part is taken whole: parts of 9 and 3 characters give 7 + 3 = 10.
    text = row.GetText(0).substr(0, kPartChars) + row.GetText(1).substr(0, kPartChars);
    return true;
}
