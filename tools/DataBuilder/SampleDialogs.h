#pragma once
// The first run's server dialog: an errand on the marker board, a plain prompt, then a choice
// prompt that waits until the first is answered, a few board values, and the errand dropped near
// the run's end.
#include <cstdint>

namespace tools {

class CReplayStreamWriter;

// The errand's records right after the greeting.
void AddSampleDialogOpening(CReplayStreamWriter& w);
// The prompts and their close, each with one of the talkers' lines (counted from 0).
void AddSampleDialogLine(CReplayStreamWriter& w, int line);
// The board's values and the errand dropped; returns the tenths they take.
int AddSampleDialogClosing(CReplayStreamWriter& w);

} // namespace tools
