#pragma once
// Item codes of the packed run (first byte 253): the codes of the received-record table's rows
// (1 to 40 and 46 to 74 so far); every other code is refused and ends the run.
#include <cstdint>

bool IsPackedItemCode(uint8_t code);
