#include "tools/DataBuilder/Runs/SampleEntryTracker.h"

#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Tables/EntryTrackerTableWriters.h"

namespace tools {

namespace {

// Rows 3 and 4 of the entry table ("Missing crate", "Torn sail"), both of group 7; row 2 is
// already the own player's from the world entry.
constexpr int16_t kCrateId = static_cast<int16_t>(0xC003);
constexpr int16_t kSailId = static_cast<int16_t>(0xC004);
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
    // From the current point 3: the run's own player ends with 250, so the fare to point 4 equals
    // it.
    if (!WriteDestinationFareTable({{1, 3, 1, 120}, {2, 3, 2, 60}, {3, 3, 4, 250}, {4, 3, 5, 80}, {5, 1, 3, 120}},
                                   t, error))
        return false;
    tables.emplace_back(kDestinationFareTableId, t);
    return true;
}

void AddSampleEntryLine(CReplayStreamWriter& w, int line)
{
    if (line == kAddLine) {
        w.Received(0, WriteEntryNotice(18, kCrateId));
        w.Received(0, WriteEntryNotice(18, kSailId));
        // Three potions in the bag, and a flag the server sets.
        w.Received(0, WriteConditionsNotice(kCrateId, {{"Potions", 20, kSamplePotion, 3}, {"Crate found", 30, 0, 1}}));
        w.Received(0, WriteSlotNotice(true, kCrateId, 0, 1, 0));
    }
    if (line == kAnnounceLine)
        w.Received(0, WriteEntryDetailNotice(kCrateId, 1, 1, "Missing crate", "Find the lost crate.",
                                             "Bring it to the pier.", {{1, 10}}, {{2, 20}}));
    if (line == kChangeLine)
        w.Received(0, WriteSlotNotice(true, kCrateId, 1, 1, 1));
}

void AddSampleEntryClosing(CReplayStreamWriter& w)
{
    w.Received(0, WriteEntryNotice(2, kCrateId));
    for (uint8_t point : kKnownPoints)
        w.Received(0, WriteByteNotice(53, point));
}

} // namespace tools
