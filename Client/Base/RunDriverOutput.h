#pragma once
// Lines for the benchmark's run driver: its script waits on the standard output for a few of
// the program's events (a target's status arriving, a match picture going up) to take its
// screenshots. They are printed only while CALYXO_PRINT_UI_RECTS is set, the switch under which
// the windows also print their rectangles; without it the program prints nothing there.

// Whether the switch was set when the program first asked.
bool IsRunDriverOutputOn();
// Prints the formatted line and flushes, only while the switch is on.
void PrintRunDriverLine(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
