/*
 * Adds the market run's two timer notices to the replay stream, each at its own line; other runs
 * and lines add nothing.
 */
#include "tools/DataBuilder/Runs/SampleTimer.h"

#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/TimerMessageWriters.h"

namespace tools {

void AddSampleTimerLine(CReplayStreamWriter& w, int run, int k)
{
    if (run != kSampleTimerRun)
        return;
    if (k == kSampleTimerSetLine)
        w.Received(0, WriteTimerSetNotice(1, 2, 3, true, 5));
    if (k == kSampleTimerClearLine)
        w.Received(0, WriteTimerClearNotice(true, 9));
}

} // namespace tools
