/*
 * Finds the row of a map number in a registry table and copies its first column into the caller's
 * wide-character buffer.
 */
#include "Client/App/Services/GameMapNames.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"

#include <string>

bool FindMapName(int32_t map, wchar_t* name, int units)
{
    const CDataTable* table = g_DataTableRegistry.GetTable53F040C7();
    const CTableRowRef row = table ? table->FindRow(&map) : CTableRowRef();
    if (!row.IsValid() || name == nullptr || units < 1)
        return false;
    const std::wstring text = row.GetText(0);
    int i = 0;
    // One unit is kept for the terminator: with units 4, a six-letter name is cut to three letters
    // and a 0.
    for (; i < units - 1 && i < static_cast<int>(text.size()) && text[static_cast<size_t>(i)] != 0; ++i)
        name[i] = text[static_cast<size_t>(i)];
    name[i] = 0;
    return true;
}
