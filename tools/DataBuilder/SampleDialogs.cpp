#include "tools/DataBuilder/SampleDialogs.h"

#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

namespace tools {

namespace {

// The errand: row 1 of the board's entry table ("Harbour errand").
constexpr int16_t kErrandId = static_cast<int16_t>(0xC001);
// The plain prompt comes with the talkers' fourth line, once the run's opening has faded in, the
// choice prompt with the fifth, and the server closes what is open with the ninth.
constexpr int kPromptLine = 3;
constexpr int kChoiceLine = 4;
constexpr int kCloseLine = 8;

} // namespace

void AddSampleDialogOpening(CReplayStreamWriter& w)
{
    w.Received(0, WriteEntryNotice(18, kErrandId));
    w.Received(0, WriteEntryDetailNotice(kErrandId, 1, 1, "Harbour errand", "Help at the harbour.",
                                         "Talk to the harbour master.", {{1, 10}}, {{2, 20}}));
}

void AddSampleDialogLine(CReplayStreamWriter& w, int line)
{
    // A plain prompt whose value has bit 0 clear waits its turn in the notice queue and shows at
    // once; the choice prompt is held back until the plain one is answered.
    if (line == kPromptLine)
        w.Received(0, WriteMessageNotice("The harbour master waves you over.", "", 0));
    if (line == kChoiceLine)
        w.Received(0, WritePromptNotice(12, "Will you help unload the boat?", "Yes|Not now"));
    // The recorded player answered; a run without clicks finds the prompt closed by the server.
    if (line == kCloseLine) {
        w.Received(0, WriteDialogStatusReply(12, 0, 1));
        w.Received(0, WriteHeaderNotice(15));
    }
}

int AddSampleDialogClosing(CReplayStreamWriter& w)
{
    w.Received(0, WriteBoardNotice(1, 2,
                                   {{1, 120, 80, 1, 0, 2, "A", "Pier"},
                                    {2, 160, 90, 2, 1, 3, "B", "Boat"},
                                    {3, 200, 60, 1, 2, 0, "C", "Sheds"}}));
    w.Received(0, WriteShortsNotice(19, {150, 75, 1}));
    w.Received(0, WriteIntsNotice(27, {1, 15000, 9000}));
    w.Received(0, WriteByteNotice(53, 3));
    w.Received(0, WriteByteNotice(54, 3));
    w.Received(5, WriteEntryNotice(3, kErrandId));
    return 5;
}

} // namespace tools
