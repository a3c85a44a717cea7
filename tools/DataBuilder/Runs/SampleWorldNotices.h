#pragma once
// The market run's world notices of category 129: the two session lines (codes 625 and 627) and
// the message box of code 640, the own stats, a mode that starts and a notice that ends it again
// with its line, the point marker, an inspected talker, the own appearance, the own values that
// grow and cross a grade, and the sub-area notice; their texts of text table 3 and the rank and
// grade tables they name.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CReplayStreamWriter;

constexpr int kSampleWorldNoticeRun = 3;
constexpr int kSampleWorldNoticeFirstLine = 9;
// The rank names, the grade ranges of code values and the grade names.
constexpr uint32_t kSampleRankTable = 0xD4CA5DDCu;
constexpr uint32_t kSampleGradeRangeTable = 0xDF231700u;
constexpr uint32_t kSampleGradeNameTable = 0xC84CB53Du;
// Each grade spans this many values from 0; the own renown grows by kSampleRenownGrowth.
constexpr int32_t kSampleGradeStep = 10;
constexpr int16_t kSampleRenownGrowth = 4;

// The texts of text table 3 that the world notices show.
void AddWorldNoticeTexts(SampleTexts& table3);
// The rank, grade-range and grade-name tables.
bool AddWorldNoticeTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);
// What the server sends after line k of the run; ownId is the recorded player, talkerId the
// talker it inspects.
void AddSampleWorldNoticeLine(CReplayStreamWriter& w, int run, int k, uint32_t ownId, uint32_t talkerId);

} // namespace tools
