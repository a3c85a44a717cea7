#pragma once
// The third run is a match: with its first line the server sends the match record (kind 2, a
// side battle) and puts the three talkers on their sides (1, 2 and 2), so their side marks stand
// over their names; then the match begins (phase 2). Through the run the scores and second counts
// come every 20 seconds, with the match's events, entry lines and the category-38 registration's
// notices between; near the end the entry table and the result come and the match ends (phase 4).
#include "tools/DataBuilder/UI/SamplePopupTexts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CReplayStreamWriter;

// The run whose server sends them (counted from 0).
constexpr int kSampleMatchRun = 2;
// The talkers' side numbers, in talker order.
constexpr uint8_t kSampleMatchSides[3] = {1, 2, 2};
// The area keys of the area table's rows and the member table's keys.
constexpr int32_t kSampleAreaKeys[3] = {300, 301, 302};
constexpr int32_t kSampleMemberKeys[3] = {3, 42, 77};

// The match record, the talkers' sides and the start; nothing in other runs.
void AddSampleMatchOpening(CReplayStreamWriter& w, int run, const uint32_t (&talkers)[3]);
// The notices that come after a line (the first line's begin with the opening); nothing in other
// runs.
void AddSampleMatchLine(CReplayStreamWriter& w, int run, int line, const uint32_t (&talkers)[3]);
// The result and the end of the match, near the end of the run.
void AddSampleMatchClosing(CReplayStreamWriter& w, int run);

// The area table (0xF5BD1197: columns 0 and 2 values, column 7 the area kind) and the member
// table (0x5A1D3C79: two bytes and a value per key).
bool AddSampleMatchTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);
// The match controller's texts of table 3 (with the event list 1173); ids already there are kept.
void AddMatchTexts(SampleTexts& table3, SampleTextLists& lists3);
// The match's side names (0x593F9347), message texts (0x74B10920, 0x6C2134F9) and result rows
// (0xEC16E2FA).
bool AddSampleMatchTextTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);

} // namespace tools
