/*
 * Turns a 32-bit id into four letters and four digits, with the id's top six bits choosing the
 * letter scheme. The three schemes share no first letter, so codes from different ranges cannot
 * collide. After a failure FormatIdCode may leave letters behind: IdToCode hides them behind a
 * local buffer, while FormatIdCodeWide passes them on.
 */
#include "Client/Net/IdCode.h"

#include "Shared/UString/UStringConvert.h"

namespace {

constexpr char kLetters[] = "BCDFGHKLMNPRTVWJQSXYZ";   // 21 letters
constexpr uint32_t kLetterCount = 21;

char Letter(uint32_t k)
{
    return kLetters[k % kLetterCount];
}

void Digits(uint32_t value, char* out)
{
    out[0] = static_cast<char>('0' + value / 1000 % 10);
    out[1] = static_cast<char>('0' + value / 100 % 10);
    out[2] = static_cast<char>('0' + value / 10 % 10);
    out[3] = static_cast<char>('0' + value % 10);
}

} // namespace

int FormatIdCode(uint32_t id, char* out)
{
    if (!out)
        return -1;
    out[8] = 0;
    const uint32_t h = id >> 26;
    if (h >= 1 && h <= 20) {
        // h of 1 or more puts the id at 2^26 or above, so id / 10000 is at least 6710.
        const uint32_t c = id / 10000 - 6710;
        // These are the base-21 digits of c, highest first; the modulo in Letter drops the part
        // above each digit. Id 100000000 gives c 3290, digits 0, 7, 9, 14 and the code BLNW0000.
        out[0] = Letter(c / 9261);
        out[1] = Letter(c / 441);
        out[2] = Letter(c / 21);
        out[3] = Letter(c);
        if (c / 194481 != 0)
            return -1;
        Digits(id % 10000, out + 4);
        return 0;
    }
    if (h >= 21 && h <= 30) {
        static const char kHigh[] = "JQXYZAEIOU";
        out[0] = kHigh[h - 21];
        const uint32_t c = id & 0x3FFFFFFu;
        const uint32_t x = c / 10000;
        out[1] = Letter(x / 441);
        out[2] = Letter(x / 21);
        out[3] = Letter(x);
        Digits(c % 10000, out + 4);
        return 0;
    }
    if (h >= 32 && h <= 57) {
        out[0] = 'S';
        out[1] = static_cast<char>('A' + (h - 32));
        const uint32_t m = (id >> 16) & 0x3FFu;
        out[2] = static_cast<char>('A' + m / 26);
        out[3] = static_cast<char>('A' + m % 26);
        // Ten bits reach 1023 but two letters hold only 676 values, so a larger m fails with its
        // letters already written.
        if (m >= 676)
            return -1;
        const uint32_t low = id & 0xFFFFu;
        if (low >= 10000)
            return -1;
        Digits(low, out + 4);
        return 0;
    }
    out[0] = 0;
    return -1;
}

int IdToCode(uint32_t value, char* destination)
{
    if (!destination)
        return 0;
    char code[9] = {};
    if (FormatIdCode(value, code) != 0) {
        destination[0] = 0;
        return 0;
    }
    for (int i = 0; i < 9; ++i)
        destination[i] = code[i];
    return 1;
}

int FormatIdCodeWide(uint32_t id, wchar_t* out)
{
    if (!out)
        return 0;
    // Zeroed so that letters left by a failed call are terminated, as the digits are not written
    // then.
    char code[10] = {};
    FormatIdCode(id, code);
    out[0] = L'\0';
    const int units = Utf8ToUtf16(out, 9, code, -1);
    out[8] = L'\0';
    return units > 0 && out[0] != L'\0' ? 1 : 0;
}
