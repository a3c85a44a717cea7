#include "Platform/VCE/VceLog.h"

#include "Platform/VCE/Vce.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kLineMax = 256;   // the kit's lines are short: a text and a few numbers

void DebuggerSink(const char* line)
{
    char text[kLineMax + 2];
    std::snprintf(text, sizeof text, "%s\n", line);
    OutputDebugStringA(text);
}

// Off by default: the program never switches it on.
bool s_bLogging = false;
vce_log_sink_t s_pSink = DebuggerSink;

} // namespace

void vce_set_logging(int on)
{
    s_bLogging = on != 0;
}

void vce_set_log_sink(vce_log_sink_t sink)
{
    s_pSink = sink ? sink : DebuggerSink;
}

void vce_log(const char* format, ...)
{
    if (!s_bLogging || !format)
        return;
    char line[kLineMax];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return;
    s_pSink(line);
}
