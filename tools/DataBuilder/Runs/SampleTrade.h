#pragma once
// The third run's trade notices: early in the run the first talker asks the player to trade (the
// client declines for the player, so no trade window opens), a while later the second talker
// renames its sale, and later still the third talker shows an offered list of three items, which
// closes some seconds after. Also the texts the trade shows and its result codes.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CReplayStreamWriter;

// The run (counted from 0) whose talkers trade.
constexpr int kSampleTradeRun = 2;
// The lines (counted from 0) that carry each trade notice.
constexpr int kSampleTradeAskLine = 1;
constexpr int kSampleTradeTitleLine = 6;
constexpr int kSampleTradeListLine = 8;
constexpr int kSampleTradeListClosedLine = 10;
// The second talker's new sale title and the offered list's owner (the third talker).
constexpr const char* kSampleTradeTitle = "Fresh herbs";
constexpr int kSampleTradeListItems = 3;

// The trade notices that come with a talker's line; nothing in other runs. The title notice names
// the second talker by its actor index.
void AddSampleTradeLine(CReplayStreamWriter& w, int run, int line, const uint32_t (&talkers)[3],
                        int16_t secondTalkerIndex);
// The texts of table 3, and the trade's result codes with their table-4 texts.
void AddTradeTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index);

} // namespace tools
