/*
 * Prints formatted lines to standard output while an environment variable is set.
 */
#include "Client/Base/RunDriverOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool IsRunDriverOutputOn()
{
    // Any value counts, even 0.
    static const bool s_bOn = std::getenv("CALYXO_PRINT_UI_RECTS") != nullptr;
    return s_bOn;
}

void PrintRunDriverLine(const char* format, ...)
{
    if (!IsRunDriverOutputOn() || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Lets a script reading through a pipe see the line at once.
    std::fflush(stdout);
}
