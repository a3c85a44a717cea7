#pragma once
// The first run's server dialog: an errand on the marker board, a plain prompt, then a choice
// prompt that waits until the first is answered, a few board values, and the errand dropped near
// the run's end.
#include <cstdint>

namespace tools {

class CReplayStreamWriter;

// The records after the greeting; returns the tenths of a second they take.
int AddSampleDialogOpening(CReplayStreamWriter& w);
// The board's values and the errand dropped; returns the tenths they take.
int AddSampleDialogClosing(CReplayStreamWriter& w);

} // namespace tools
