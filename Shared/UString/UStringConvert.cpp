/*
 * Converts between UTF-8 and UTF-16 one unit at a time, into a caller's buffer or, with a null
 * destination, just to count. Decoding passes each unit through the substitution and encoding does
 * not, so a round trip can change text: U+2212 encoded and decoded again comes back as U+FF0D.
 * Both directions stop at a zero in the source, even when a count is given.
 */
#include "Shared/UString/UStringConvert.h"

namespace ustring {

int Utf8TrailCount(unsigned char lead)
{
    if (lead >= 0xE0)
        return 2;
    if (lead >= 0xC0)
        return 1;
    return 0;
}

wchar_t SubstituteCodePoint(wchar_t unit)
{
    if (unit == 0x301C)
        return 0xFF5E;
    if (unit == 0x2212)
        return 0xFF0D;
    return unit;
}

int Utf16ToUtf8(char* dest, int destSize, const wchar_t* src, int count)
{
    int total = 0;
    if (src) {
        for (int i = 0; count < 0 || i < count; ++i) {
            const unsigned unit = static_cast<unsigned short>(src[i]);
            if (unit == 0)
                break;
            unsigned char bytes[3];
            int n;
            if (unit <= 0x7F) {
                bytes[0] = static_cast<unsigned char>(unit);
                n = 1;
            } else if (unit <= 0x7FF) {
                bytes[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
                bytes[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
                n = 2;
            } else {
                // Splits the unit into 4, 6 and 6 bits: U+3042 becomes 0xE3 0x81 0x82.
                bytes[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
                bytes[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
                bytes[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
                n = 3;
            }
            if (dest) {
                // A sequence is written whole or not at all. Two three-byte characters into 4
                // bytes give the first one, a terminator and a result of 3.
                if (destSize - total < n)
                    break;
                for (int b = 0; b < n; ++b)
                    dest[total + b] = static_cast<char>(bytes[b]);
            }
            total += n;
        }
    }
    if (dest && total < destSize)
        dest[total] = 0;
    return total;
}

int Utf8ToUtf16(wchar_t* dest, int destSize, const char* src, int count)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    int produced = 0;
    int pos = 0;
    if (s) {
        while (count < 0 || pos < count) {
            const unsigned lead = s[pos];
            if (lead == 0)
                break;
            const int trail = (lead >= 0xC0) ? Utf8TrailCount(static_cast<unsigned char>(lead)) : 0;
            // The continuation bytes must lie before the count and before any terminator.
            bool cut = false;
            // The count is tested before the byte is read, and the scan ends at the first 0, so
            // nothing beyond either limit is touched.
            for (int k = 1; k <= trail; ++k) {
                if ((count >= 0 && pos + k >= count) || s[pos + k] == 0) {
                    cut = true;
                    break;
                }
            }
            unsigned unit;
            bool stop = false;
            if (cut) {
                unit = kReplacementUnit;
                // The position has not moved past the cut lead byte, so going on would decode it
                // again; the replacement unit is therefore the last one.
                stop = true;
            } else if (trail == 2) {
                // The final 16-bit mask removes the lead's marker bits: 0xE3 0x81 0x82 combines to
                // 0xE3042 and leaves 0x3042.
                unit = ((lead << 12) | (((s[pos + 1] - 0x80u) & 0xFF) << 6) | ((s[pos + 2] - 0x80u) & 0xFF)) & 0xFFFF;
                pos += 3;
            } else if (trail == 1) {
                unit = (((lead & 0x3F) << 6) | ((s[pos + 1] - 0x80u) & 0xFF)) & 0xFFFF;
                pos += 2;
            } else {
                // ASCII, and also a stray byte from 0x80 to 0xBF, becomes the unit of the same
                // value.
                unit = lead;
                pos += 1;
            }
            const wchar_t out = SubstituteCodePoint(static_cast<wchar_t>(unit));
            if (dest) {
                if (produced >= destSize)
                    return produced;
                dest[produced] = out;
            }
            ++produced;
            if (stop)
                break;
        }
    }
    if (dest && produced < destSize)
        dest[produced] = 0;
    return produced;
}

} // namespace ustring
