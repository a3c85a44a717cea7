#pragma once
// The row of a data table keyed by one integer: no row when the table is missing or is keyed
// another way (a search reads as many keys as the table has key columns).
#include "Client/Data/DataTableRegistry.h"

#include <cstdint>

CTableRowRef FindKeyedTableRow(uint32_t tableId, int32_t key);
