#include "tools/DataBuilder/Runs/SampleDialogs.h"

#include "tools/DataBuilder/Runs/SampleEntryTracker.h"
#include "tools/DataBuilder/Runs/SampleItems.h"

#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

#include <vector>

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
    AddSampleEntryLine(w, line);
}

void AddSamplePromptLine(CReplayStreamWriter& w, int run, int line)
{
    constexpr int kFirstPromptLine = 2;
    constexpr int kPromptStep = 3;
    constexpr int kCloseAfter = 2;
    // The inventory's sample items: the pick offers the sword and the shield, the reward sheet
    // three potions and the sword.
    const std::vector<S_PAIR_DESC> pickItems = {{kSampleSword, 1}, {kSampleShield, 1}};
    const std::vector<S_PAIR_DESC> rewardItems = {{kSamplePotion, 3}, {kSampleSword, 1}};
    constexpr int kPromptsOfRun[4] = {0, 3, 2, 1};
    if (run < 1 || run > 3)
        return;
    const int slot = line - kFirstPromptLine;
    if (slot < 0 || slot / kPromptStep >= kPromptsOfRun[run])
        return;
    if (slot % kPromptStep == kCloseAfter) {
        w.Received(0, WriteHeaderNotice(15));
        return;
    }
    if (slot % kPromptStep != 0)
        return;
    const int prompt = slot / kPromptStep;
    switch (run) {
    case 1:
        if (prompt == 0)
            w.Received(0, WritePromptNotice(9, "Which way to the old mill?",
                                            "Along the stream|Over the hill|Back to town"));
        else if (prompt == 1)
            w.Received(0, WritePromptTextNotice(10, "Name the ferryman's dog."));
        else if (prompt == 2)
            w.Received(0, WritePromptTextNotice(11, "How many nets are drying on the fence?"));
        break;
    case 2:
        // List kind 3: each value's low byte keys the order table, its second byte is a code.
        if (prompt == 0)
            w.Received(0, WriteTextListNotice("Pick the errand to take on.", 3,
                                              {{"Mend the pier", 0x0701}, {"Carry the crates", 0x0B01},
                                               {"Count the fish", 0x0402}, {"Paint the boat", 0x0603}}));
        else if (prompt == 1)
            w.Received(0, WritePairListNotice("Take one of these for the road.", pickItems));
        break;
    case 3:
        // Values 1, 2 and 6 are shown (value 0 keys the reward's name, value 5 the title); the
        // sheet waits for its OK, so it comes last.
        if (prompt == 0)
            w.Received(0, WriteValueSheetNotice(0, "Your work is done. Here is your reward.",
                                                {7, 120, 3, 0, 0, 1, 2, 0}, rewardItems, 0, 0));
        break;
    default:
        break;
    }
}

int AddSampleDialogClosing(CReplayStreamWriter& w)
{
    // The board's paged text: mode 1 from its first page, then entry 2 chosen for the entry panel.
    w.Received(0, WriteByteNotice(51, 1));
    w.Received(0, WriteByteNotice(52, 2));
    w.Received(0, WriteBoardNotice(1, 2,
                                   {{1, 120, 80, 1, 0, 2, "A", "Pier"},
                                    {2, 160, 90, 2, 1, 3, "B", "Boat"},
                                    {3, 200, 60, 1, 2, 0, "C", "Sheds"}}));
    w.Received(0, WriteShortsNotice(19, {150, 75, 1}));
    w.Received(0, WriteIntsNotice(27, {1, 15000, 9000}));
    AddSampleEntryClosing(w);
    // Point 3 known and made the current one. The notice queue holds notice 54 (like 52 above)
    // while a prompt waits for the player: it takes effect when the plain prompt has been
    // answered, and stays held in a run where nobody answers it, since the server's close hands
    // nothing on. Sent before the plain prompt instead, it would leave the queue waiting and hold
    // the prompt itself.
    w.Received(0, WriteByteNotice(53, 3));
    w.Received(0, WriteByteNotice(54, 3));
    w.Received(5, WriteEntryNotice(3, kErrandId));
    return 5;
}

} // namespace tools
