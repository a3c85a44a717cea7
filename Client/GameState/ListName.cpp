#include "Client/GameState/ListName.h"

#include "Shared/UString/UStringConvert.h"

#include <cstring>

namespace {

constexpr int kUtf8NameBytes = 33;
constexpr int kConvertedUnits = 24;

// A UTF-8 text's length, never past the bytes the caller vouches for.
int BoundedLength(const char* text, int length, int cap)
{
    if (!text || length < 1)
        return 0;
    const int n = length > cap ? cap : length;
    return static_cast<int>(strnlen(text, static_cast<size_t>(n)));
}

} // namespace

void SetListName(wchar_t (&name)[kListNameUnits], int16_t& firstLength, const wchar_t* text)
{
    wchar_t copy[kListNameUnits] = {};
    int n = 0;
    while (text && n < kListNameUsed && text[n] != 0) {
        copy[n] = text[n];
        ++n;
    }
    std::memcpy(name, copy, sizeof name);
    firstLength = static_cast<int16_t>(n);
}

void SetListNameFromUtf8(wchar_t (&name)[kListNameUnits], int16_t& firstLength, const char* text, int length)
{
    // One unit more than the conversion may fill, so the converted text is always terminated.
    wchar_t converted[kConvertedUnits + 1] = {};
    const int bytes = BoundedLength(text, length, kUtf8NameBytes);
    int n = bytes > 0 ? Utf8ToUtf16(converted, kConvertedUnits, text, bytes) : 0;
    if (n < 0)
        n = 0;
    if (n > kListNameUsed)
        n = kListNameUsed;
    converted[n] = 0;
    SetListName(name, firstLength, converted);
}
