#pragma once
// The character-name rule of the social lists (friends and ignored characters): 25 UTF-16 units
// of which at most 21 are used, always terminated, with the first part's length beside them.
// A UTF-8 name of the wire is read for at most 33 bytes and converted into at most 24 units
// before it is cut to 21.
#include <cstdint>

constexpr int kListNameUnits = 25;
constexpr int kListNameUsed = 21;

// Writes text (cut to 21 units, terminated, the rest zeroed) into name and its length into
// firstLength.
void SetListName(wchar_t (&name)[kListNameUnits], int16_t& firstLength, const wchar_t* text);
// The same from UTF-8 bytes; length is what the record says the text holds.
void SetListNameFromUtf8(wchar_t (&name)[kListNameUnits], int16_t& firstLength, const char* text, int length);
