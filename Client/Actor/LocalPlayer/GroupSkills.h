#pragma once
// The three skills a group's formation gives the local player as its group's leader: taken from
// the action group table's row of the formation (its columns 11 to 13) and dropped again with
// their countdowns.
#include <cstdint>

class CLocalPlayer;

// Drops the skills held before, then takes those of the row keyed by the formation.
void LoadGroupSkills(CLocalPlayer& player, int32_t key);
// Drops the three skills: their level-1 countdowns end, and the set flag and ids become 0.
void ClearGroupSkills(CLocalPlayer& player);
