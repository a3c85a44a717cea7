/*
 * Adds the third run's server texts to the replay stream. SampleReplayStream adds the queued pair
 * once, ahead of the world entry's replies, and calls the line function for each talker's line;
 * both return at once for another run.
 */
#include "tools/DataBuilder/Runs/SampleNotices.h"

#include "tools/DataWriters/Messages/Category16MessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

namespace tools {

namespace {

constexpr int kNamedMessageLine = 3;
constexpr int kPlainMessageLine = 5;

} // namespace

void AddSampleQueuedTexts(CReplayStreamWriter& w, int run)
{
    if (run != kSampleNoticeRun)
        return;
    // The delay of 0 keeps the run's length unchanged.
    w.Received(0, WriteSystemChat("The lake watch lights its lamps.", true, 2));
    w.Received(0, WriteWorldChat("Rain is expected over the lake tonight."));
}

void AddSampleNoticeLine(CReplayStreamWriter& w, int run, int line)
{
    if (run != kSampleNoticeRun)
        return;
    if (line == kNamedMessageLine)
        w.Received(0, WriteNamedMessageNotice("Harbour watch", "Gates close at dusk."));
    if (line == kPlainMessageLine)
        w.Received(0, WritePlainMessageNotice("The ferry waits at the north pier."));
}

} // namespace tools
