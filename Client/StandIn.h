#pragma once
// Stand-ins for parts of the program that are not built yet announce themselves once on the
// debug output (grep "stand-in:") and return the harmless value their interface documents.
#include <windows.h>

inline void NoteStandIn(bool& said, const char* text)
{
    if (said)
        return;
    said = true;
    OutputDebugStringA("stand-in: ");
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
}

#define CALYXO_STAND_IN(text)           \
    do {                                \
        static bool s_bSaid = false;    \
        NoteStandIn(s_bSaid, text);     \
    } while (0)
