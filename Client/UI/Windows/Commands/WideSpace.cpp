/*
 * Scans the text up to its terminator and stops at the first blank.
 */
#include "Client/UI/Windows/Commands/WideSpace.h"

int HasWideSpace(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    for (const wchar_t* p = text; *p != 0; ++p)
        if (*p == L' ' || *p == static_cast<wchar_t>(0x3000))
            return 1;
    return 0;
}
