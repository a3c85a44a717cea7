#pragma once
// The third run's server texts: a system text and a world text that arrive during the world
// entry (queued, and shown again once the entry ends), and a named message and a plain text of
// category 142 in the middle of the run.
namespace tools {

class CReplayStreamWriter;

// The run whose server sends them (counted from 0).
constexpr int kSampleNoticeRun = 2;

// The two texts before the world entry's replies; nothing in other runs.
void AddSampleQueuedTexts(CReplayStreamWriter& w, int run);
// The category-142 notices with one of the talkers' lines (counted from 0); nothing in other runs.
void AddSampleNoticeLine(CReplayStreamWriter& w, int run, int line);

} // namespace tools
