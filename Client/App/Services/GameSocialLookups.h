#pragma once
// What the social windows' sources (friends, ignore list) look up in the game state alike: the
// own player's name and the first selected target's character, with names copied bounded.
#include <cstdint>

class CCharacter;

// At most `most` units of a text, cut to the capacity and terminated.
void CopySocialName(wchar_t* out, int capacity, const wchar_t* text, int most);
// False without an own player; else its name (bounded, terminated).
bool GetOwnPlayerName(wchar_t* out, int capacity);
// The character of the first selected target with its id, or null.
const CCharacter* GetFirstTargetCharacter(int32_t& id);
