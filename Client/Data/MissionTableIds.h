#pragma once
// Name hashes of the data tables that the raid missions, the match and their windows share with
// the game state. Each is keyed by one integer.
#include <cstdint>

// The score table: a result or score entry's row (column 0 its number or points, text column 1
// its name; the match reads its message texts from the same rows).
constexpr uint32_t kScoreTableId = 0x6C2134F9u;
// The mission table, keyed by a 16-bit mission key: the side number, the numbers and badge
// classes of a mission, the list and bonus keys, and the two bytes and value that the
// category-38 list and the clan relation choice read.
constexpr uint32_t kMissionTableId = 0x5A1D3C79u;
