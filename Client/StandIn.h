#pragma once
// Stand-ins for parts of the program that are not built yet announce themselves once on the
// debug output (grep "stand-in:") and return the harmless value their interface documents.
#include <string>

#include <windows.h>

inline void NoteStandIn(bool& said, const char* text)
{
    if (said)
        return;
    said = true;
    const std::string line = std::string("stand-in: ") + text + "\n";
    OutputDebugStringA(line.c_str());
}

#define CALYXO_STAND_IN(text)           \
    do {                                \
        static bool s_bSaid = false;    \
        NoteStandIn(s_bSaid, text);     \
    } while (0)
