#pragma once
// The market run's timed state: a while into the run the server sets the category-37 timer with
// a timer id (it runs from the duration it keeps) and two lines later clears it.
namespace tools {

class CReplayStreamWriter;

constexpr int kSampleTimerRun = 3;
constexpr int kSampleTimerSetLine = 12;
constexpr int kSampleTimerClearLine = 14;

// What the server sends about the timer after line k of the run.
void AddSampleTimerLine(CReplayStreamWriter& w, int run, int k);

} // namespace tools
