#include "tools/DataBuilder/SampleEntryTracker.h"

#include "tools/DataBuilder/SampleItems.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Tables/EntryTrackerTableWriters.h"

namespace tools {

namespace {

// Rows 2 and 3 of the entry table ("Lost net", "Missing crate"); both belong to group 7.
constexpr int16_t kNetId = static_cast<int16_t>(0xC002);
constexpr int16_t kCrateId = static_cast<int16_t>(0xC003);
constexpr int32_t kEntryGroup = 7;
// The errands come two lines after the choice prompt, are announced and change on the next two.
constexpr int kAddLine = 5;
constexpr int kAnnounceLine = 6;
constexpr int kChangeLine = 7;
// The points the player knows besides point 3, which the board's closing already names and
// makes the current one.
constexpr uint8_t kKnownPoints[] = {1, 2, 4};

} // namespace

bool AddSampleEntryTrackerTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    std::vector<uint8_t> t;
    if (!WriteEntryKindTable({{1, u"Errands", 1}, {2, u"Favours", 2}}, t, error))
        return false;
    tables.emplace_back(kEntryKindTableId, t);
    // Step 1 of the harbour group marks the crates on field 1.
    if (!WriteEntryStepTable({{1, 1, kEntryGroup, {kSampleEntryTargetKey}}}, t, error))
        return false;
    tables.emplace_back(kEntryStepTableId, t);
    if (!WriteDestinationTable({{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}}, t, error))
        return false;
    tables.emplace_back(kDestinationTableId, t);
    if (!WriteDestinationNameTable({{1, u"North harbour"}, {2, u"Mill landing"}, {3, u"Village pier"},
                                    {4, u"Lake ferry"}, {5, u"Pine ridge"}},
                                   t, error))
        return false;
    tables.emplace_back(kDestinationNameTableId, t);
    // From the current point 3: the run's own player carries no money, so the fare to point 2
    // equals it.
    if (!WriteDestinationFareTable({{1, 3, 1, 120}, {2, 3, 2, 0}, {3, 3, 4, 250}, {4, 3, 5, 80}, {5, 1, 3, 120}},
                                   t, error))
        return false;
    tables.emplace_back(kDestinationFareTableId, t);
    return true;
}

void AddSampleEntryLine(CReplayStreamWriter& w, int line)
{
    if (line == kAddLine) {
        w.Received(0, WriteEntryNotice(18, kNetId));
        w.Received(0, WriteEntryNotice(18, kCrateId));
        // Three potions in the bag, and a flag the server sets.
        w.Received(0, WriteConditionsNotice(kNetId, {{"Potions", 20, kSamplePotion, 3}, {"Net mended", 30, 0, 1}}));
        w.Received(0, WriteSlotNotice(true, kNetId, 0, 1, 0));
    }
    if (line == kAnnounceLine)
        w.Received(0, WriteEntryDetailNotice(kNetId, 1, 1, "Lost net", "Find the fisher's net.",
                                             "Bring it to the pier.", {{1, 10}}, {{2, 20}}));
    if (line == kChangeLine)
        w.Received(0, WriteSlotNotice(true, kNetId, 1, 1, 1));
}

void AddSampleEntryClosing(CReplayStreamWriter& w)
{
    w.Received(0, WriteEntryNotice(2, kNetId));
    for (uint8_t point : kKnownPoints)
        w.Received(0, WriteByteNotice(53, point));
}

} // namespace tools
