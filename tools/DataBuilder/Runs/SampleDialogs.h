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
// The server prompts of runs 2 to 4 (run 1..3), each with one of the talkers' lines: one prompt
// every third line (6 s apart), each closed by the server two lines (4 s) later unless answered.
// Run 2: a choice list, a text and a number entry; run 3: a table of errands and an item pick;
// run 4: the value sheet, which waits for its OK.
void AddSamplePromptLine(CReplayStreamWriter& w, int run, int line);
// The board's values and the errand dropped; returns the tenths they take.
int AddSampleDialogClosing(CReplayStreamWriter& w);

} // namespace tools
