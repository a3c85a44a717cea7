#pragma once
// The one marker of a placeholder: code that stands in for a part of the program that is not
// built yet calls CALYXO_STAND_IN("what it stands in for") where it answers. The text goes once to
// the debug output (grep "stand-in:"), and the stand-in returns the harmless value its interface
// documents. Every area may use it, so `grep -rn CALYXO_STAND_IN` lists every placeholder.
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

// The flag is tested in place, so a stand-in on a busy path costs one test after its first note.
#define CALYXO_STAND_IN(text)           \
    do {                                \
        static bool s_bSaid = false;    \
        if (!s_bSaid)                   \
            NoteStandIn(s_bSaid, text); \
    } while (0)
