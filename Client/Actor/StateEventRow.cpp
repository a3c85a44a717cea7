/*
 * Finds a table row from the map part of a location code and a sub-area.
 */
#include "Client/Actor/StateEventRow.h"

#include "Client/Data/DataTableRegistry.h"

namespace {
constexpr int kLocationMapShift = 20;
} // namespace

CTableRowRef FindStateEventRow(uint32_t location, int32_t subArea)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kStateEventTable);
    // The key array below holds two values, so another key count is refused.
    if (!table || table->GetKeyColumnCount() != 2)
        return CTableRowRef();
    const int32_t keys[2] = {static_cast<int32_t>(location >> kLocationMapShift), subArea};
    return table->FindRow(keys);
}
