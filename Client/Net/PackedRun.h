#pragma once
// Item codes of the packed run (first byte 253): 1 to 40, 46 to 74; 0, 41 to 45 and 75 and above
// are refused and end the run.
#include <cstdint>

bool IsPackedItemCode(uint8_t code);
