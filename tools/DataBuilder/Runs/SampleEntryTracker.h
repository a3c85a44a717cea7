#pragma once
// The first run's entries for the entry tracker and the points of the destination controller:
// two more errands (one with an item-count and a flag condition), the announcement and change of
// one, its removal near the end, four known points and the current one; and the tables that
// name the entries' kinds, their steps' targets, the points, their names and fares.
#include "tools/DataBuilder/World/SampleField.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CReplayStreamWriter;

// The target the errands' first step marks: its key is the run's map, whose map-table row leads
// to field 1's board, and it lies on that board.
constexpr int32_t kSampleEntryTargetKey = static_cast<int32_t>(kSampleRunZone);

// The entry-kind, step, destination, destination-name and fare tables.
bool AddSampleEntryTrackerTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);
// The errands' records with one of the talkers' lines (counted from 0).
void AddSampleEntryLine(CReplayStreamWriter& w, int line);
// The errand removed and the points, before the board's closing records.
void AddSampleEntryClosing(CReplayStreamWriter& w);

} // namespace tools
