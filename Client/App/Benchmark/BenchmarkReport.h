#pragma once
// What the benchmark windows tell an unattended run: the screen rectangles of their buttons and
// the shown result, one line each on the debug output (and on the standard output when
// CALYXO_PRINT_UI_RECTS is set, beside the menus' rectangles), so a script can click them and
// read the score without guessing.
//   ui-rect <name> <x> <y> <width> <height>
//   benchmark-score <shown score> <frame count>
#include <cstdint>

class CBenchmarkFinishWindow;
class CUIElement;

void ReportBenchmarkRect(const char* name, const CUIElement* element);
void ReportFinishWindow(const CBenchmarkFinishWindow& window, uint32_t frameCount);
// "benchmark-run N" as run N (1..4) starts, so that a driver can time its screenshots by it.
void ReportBenchmarkRun(int run);
