#pragma once
// A character's name as actors and several client records keep it: 25 UTF-16 units (at most 21
// used, zero-terminated) made of a first and a second part, and the first part's length.
#include <cstdint>

struct S_CHAR_NAME
{
    static constexpr int kUnits = 25;
    static constexpr int kMaxUsed = 21;
    static constexpr int kPartBytes = 29;

    wchar_t text[kUnits];
    int16_t firstCount;   // units of the first part

    S_CHAR_NAME();
    // Zeroes the text; the first part's count is kept. Returns 0.
    int ClearText();
    // Builds the name from two UTF-8 parts (at most 29 bytes of each are read): the first part
    // converted to at most 24 units of which at most 21 are kept, then as much of the second part
    // as fits in 21 units.
    void SetFromParts(const char* first, int firstLength, const char* second, int secondLength);
    // Stores a name from two UTF-16 parts: the family part cut to 21 units, then as much of the
    // given part as fits in 21 units in all; the family part's length goes into the count.
    void Set(const wchar_t* familyPart, const wchar_t* givenPart);
    // Copies the first part into a destination of capacity units: at most capacity - 1 units
    // and a terminator. A count above kMaxUsed (or below 0) is refused: the destination is left
    // empty and false returned.
    bool CopyFirstPart(wchar_t* dest, int capacity) const;
    // Each writes a zeroed 29-byte destination whose last byte stays 0.
    void FirstPartToUtf8(char* dest) const;
    void SecondPartToUtf8(char* dest) const;
};
static_assert(sizeof(wchar_t) == 2, "names are UTF-16");

// Zeroes a 33-byte destination and converts a whole zero-terminated UTF-16 text into it.
void WideTextToUtf8(const wchar_t* text, char* dest);

// Kind-byte predicates of the character data decoders.
inline bool IsKindOneOrTwo(int kind)
{
    return kind == 1 || kind == 2;
}

inline bool IsKindFourOrFive(int kind)
{
    return kind == 4 || kind == 5;
}
