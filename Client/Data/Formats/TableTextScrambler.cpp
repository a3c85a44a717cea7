/*
 * Decodes table text one unit at a time, in place when src is null.
 */
#include "Client/Data/Formats/TableTextScrambler.h"

int UnscrambleTableText(wchar_t* dst, uint32_t start, const wchar_t* src, int count)
{
    if (!dst)
        return 0;
    if (!src)
        src = dst;
    const int limit = (count <= 0) ? 65535 : count;
    int n = 0;
    while (n < limit) {
        const uint16_t stored = static_cast<uint16_t>(src[n]);
        // A key unit is never zero, so a stored zero would not decode to a terminator and has to
        // end the text here.
        if (stored == 0)
            break;
        const uint16_t plain = static_cast<uint16_t>(stored ^ tabletext::KeyUnit(start, static_cast<uint32_t>(n)));
        if (plain == 0)
            break;
        dst[n] = static_cast<wchar_t>(plain);
        ++n;
    }
    dst[n] = 0;
    return n;
}
