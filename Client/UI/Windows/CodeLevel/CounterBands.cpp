/*
 * Answers band questions by linear scans of the band table; the name lookup runs the band search
 * first and uses the key it finds in the name table. Tables are fetched again on each call, and a
 * missing one gives 0 or an empty string.
 */
#include "Client/UI/Windows/CodeLevel/CounterBands.h"

#include "Client/Data/DataTableRegistry.h"

int32_t FindCounterBand(int32_t value)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kCounterBandTable);
    if (table == nullptr)
        return 0;
    for (uint32_t row = 0; row < table->GetRowCount(); ++row) {
        const CTableRowRef cells{table, static_cast<int32_t>(row)};
        if (cells.GetInt(0) <= value && value <= cells.GetInt(1))
            return table->GetKey(row, 0);
    }
    return 0;
}

std::wstring GetCounterBandName(int32_t value)
{
    const CDataTable* names = g_DataTableRegistry.GetTable(kCounterBandNameTable);
    // The search reads as many keys as the table has key columns: only a one-key table fits.
    if (names == nullptr || names->GetKeyColumnCount() != 1)
        return std::wstring();
    // A value in no band gives key 0, which is still looked up; the name is empty as long as no
    // row has that key.
    const int32_t band = FindCounterBand(value);
    const CTableRowRef row = names->FindRow(&band);
    return row.IsValid() ? row.GetText(0) : std::wstring();
}

uint32_t GetCounterBandMax()
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kCounterBandTable);
    uint32_t most = 0;
    if (table == nullptr)
        return most;
    for (uint32_t row = 0; row < table->GetRowCount(); ++row) {
        // The cast makes a negative bound rank as a huge one: -1 becomes 4294967295 and wins over
        // 100.
        const uint32_t upper = static_cast<uint32_t>(CTableRowRef{table, static_cast<int32_t>(row)}.GetInt(1));
        if (upper > most)
            most = upper;
    }
    return most;
}
