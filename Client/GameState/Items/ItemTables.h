#pragma once
// The row lookups of the item containers: one row of a data table by a single key.
#include "Client/Data/DataTableRegistry.h"

#include <cstdint>

// The row of the key; no row without the table.
inline CTableRowRef FindItemTableRow(const CDataTable* table, int32_t key)
{
    if (!table)
        return CTableRowRef();
    const int32_t keys[1] = {key};
    return table->FindRow(keys);
}
