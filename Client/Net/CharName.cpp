/*
 * Builds, splits and converts two-part names held in one text. No separator is stored: firstCount
 * alone marks where the second part begins, so the text and the count must be changed together.
 * The readers clamp or refuse a count outside 0 to 21 before using it.
 */
#include "Client/Net/CharName.h"

#include "Shared/UString/UStringConvert.h"

#include <cstring>

namespace {

// A null pointer or a length below 1 counts as an empty part.
int PartLength(const char* part, int length)
{
    if (!part || length < 1)
        return 0;
    return length > S_CHAR_NAME::kPartBytes ? S_CHAR_NAME::kPartBytes : length;
}

} // namespace

S_CHAR_NAME::S_CHAR_NAME()
{
    std::memset(text, 0, sizeof text);
    firstCount = 0;
}

int S_CHAR_NAME::ClearText()
{
    std::memset(text, 0, sizeof text);
    return 0;
}

void S_CHAR_NAME::SetFromParts(const char* first, int firstLength, const char* second, int secondLength)
{
    std::memset(text, 0, sizeof text);
    wchar_t converted[kUnits] = {};
    const int firstBytes = PartLength(first, firstLength);
    int n = firstBytes > 0 ? Utf8ToUtf16(converted, 24, first, firstBytes) : 0;
    if (n > kMaxUsed)
        n = kMaxUsed;
    std::memcpy(text, converted, static_cast<size_t>(n) * sizeof(wchar_t));
    firstCount = static_cast<int16_t>(n);

    const int secondBytes = PartLength(second, secondLength);
    if (secondBytes > 0 && n < kMaxUsed) {
        wchar_t rest[kPartBytes + 1] = {};
        int m = Utf8ToUtf16(rest, kPartBytes + 1, second, secondBytes);
        if (m > kMaxUsed - n)
            m = kMaxUsed - n;
        std::memcpy(text + n, rest, static_cast<size_t>(m) * sizeof(wchar_t));
        n += m;
    }
    // At most 21 units are in use and the array has 25, so the terminator fits.
    text[n] = 0;
}

void S_CHAR_NAME::Set(const wchar_t* familyPart, const wchar_t* givenPart)
{
    int n = 0;
    while (familyPart && n < kMaxUsed && familyPart[n] != 0) {
        text[n] = familyPart[n];
        ++n;
    }
    // Taken before the given part is added. With 15 family and 10 given units the count is 15 and
    // only 6 given units are kept.
    firstCount = static_cast<int16_t>(n);
    for (int i = 0; givenPart && n < kMaxUsed && givenPart[i] != 0; ++i)
        text[n++] = givenPart[i];
    text[n] = 0;
}

bool S_CHAR_NAME::CopyFirstPart(wchar_t* dest, int capacity) const
{
    if (dest == nullptr || capacity < 1)
        return false;
    dest[0] = 0;
    if (firstCount < 0 || firstCount > kMaxUsed)
        return false;
    // A short destination cuts the part and still returns true: 5 units into a capacity of 4 copy
    // 3 and a terminator.
    const int n = firstCount < capacity - 1 ? firstCount : capacity - 1;
    std::memcpy(dest, text, static_cast<size_t>(n) * sizeof(wchar_t));
    dest[n] = 0;
    return true;
}

void S_CHAR_NAME::FirstPartToUtf8(char* dest) const
{
    std::memset(dest, 0, kPartBytes);
    const int n = firstCount < 0 ? 0 : (firstCount > kMaxUsed ? kMaxUsed : firstCount);
    if (n > 0)
        Utf16ToUtf8(dest, kPartBytes, text, n);
    dest[kPartBytes - 1] = 0;
}

void S_CHAR_NAME::SecondPartToUtf8(char* dest) const
{
    std::memset(dest, 0, kPartBytes);
    const int start = firstCount < 0 ? 0 : (firstCount > kMaxUsed ? kMaxUsed : firstCount);
    int n = 0;
    // Runs from the split to the terminator. The bound on kUnits keeps a text without a terminator
    // from being read past its end.
    while (start + n < kUnits && text[start + n] != 0 && n < kMaxUsed)
        ++n;
    if (n > 0)
        Utf16ToUtf8(dest, kPartBytes, text + start, n);
    dest[kPartBytes - 1] = 0;
}

void WideTextToUtf8(const wchar_t* text, char* dest)
{
    std::memset(dest, 0, 33);
    if (text)
        Utf16ToUtf8(dest, 33, text, -1);
}
