#pragma once
// Place names of maps: column 0 of the map table's row for a map number, as the friend and party
// windows show where someone stands.
#include <cstdint>

// Copies the name (at most units - 1 units, always terminated); false without a row or room.
bool FindMapName(int32_t map, wchar_t* name, int units);
