/*
 * Finds a table row by one integer, passing its address as a one-element key array.
 */
#include "Client/UI/Windows/KeyedTableRow.h"


CTableRowRef FindKeyedTableRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    return table->FindRow(&key);
}
