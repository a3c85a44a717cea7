/*
 * Formats short text lines for an outside reader and passes each to Emit, which writes it to the
 * debug output and, if asked, to standard output.
 */
#include "Client/App/Benchmark/BenchmarkReport.h"

#include "Client/App/Benchmark/BenchmarkFinishWindow.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Emit(const char* line)
{
    OutputDebugStringA(line);
    // The environment is read once, at the first line; a later change has no effect.
    static const bool s_bToStdout = std::getenv("CALYXO_PRINT_UI_RECTS") != nullptr;
    if (s_bToStdout) {
        std::fputs(line, stdout);
        // Flushed per line so that a reader on a pipe gets it at once.
        std::fflush(stdout);
    }
}

} // namespace

void ReportBenchmarkRect(const char* name, const CUIElement* element)
{
    if (name == nullptr || element == nullptr)
        return;
    const CUIPoint pos = element->GetScreenPosition();
    const CUIPoint& size = element->GetSize();
    // Without a main window the origin stays 0, 0 and the position is reported without a screen
    // offset.
    POINT origin = {0, 0};
    if (HWND window = static_cast<HWND>(GetUIServices().GetMainWindowHandle()))
        ClientToScreen(window, &origin);
    char line[160];
    std::snprintf(line, sizeof(line), "ui-rect %s %d %d %d %d\n", name, int(origin.x + pos.GetPixelX()),
                  int(origin.y + pos.GetPixelY()), int(size.GetPixelX()), int(size.GetPixelY()));
    Emit(line);
}

void ReportFinishWindow(const CBenchmarkFinishWindow& window, uint32_t frameCount)
{
    ReportBenchmarkRect("finish-end", window.GetEndButton());
    char line[96];
    // Halved as in FormatScore: 4321 frames give "benchmark-score 2160 4321".
    std::snprintf(line, sizeof(line), "benchmark-score %u %u\n", frameCount / 2u, frameCount);
    Emit(line);
}

void ReportBenchmarkRun(int run)
{
    char line[48];
    std::snprintf(line, sizeof(line), "benchmark-run %d\n", run);
    Emit(line);
}
