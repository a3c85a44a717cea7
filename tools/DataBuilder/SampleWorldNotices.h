#pragma once
// The market run's world notices of category 129 that speak to the player: the two session lines
// (codes 625 and 627), a mode that starts and a notice that ends it again with its line; and
// their texts of text table 3.
#include "tools/DataBuilder/SamplePopupTexts.h"

#include <cstdint>

namespace tools {

class CReplayStreamWriter;

constexpr int kSampleWorldNoticeRun = 3;
constexpr int kSampleWorldNoticeFirstLine = 9;

// The texts of text table 3 that the world notices show.
void AddWorldNoticeTexts(SampleTexts& table3);
// What the server sends after line k of the run; ownId is the recorded player.
void AddSampleWorldNoticeLine(CReplayStreamWriter& w, int run, int k, uint32_t ownId);

} // namespace tools
