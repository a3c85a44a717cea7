#pragma once
// The fourth run's clan relation: right after the clan's member list, the recorded replies give
// the own clan's relation overview (state 1, four counts, a relation text), the relation with
// "Millford Guard" (emblem key 3, two numbers) and the relation list of 14 clans, whose summaries
// come in pages of 10 and 4. Through the run notices change the counts, set the relation value,
// put the relation back into state 1, name a character of the other clan (state 3) and, near
// the end, end the relation.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CReplayStreamWriter;
struct DataRow;

constexpr int kSampleRelationRun = 3;
constexpr const char* kSampleRelationClan = "Millford Guard";
constexpr int32_t kSampleRelationClanId = 21;
constexpr uint8_t kSampleRelationEmblemKey = 3;
constexpr int kSampleRelationListCount = 14;
// The lines (counted from 0) after which each notice comes.
constexpr int kSampleRelationCountsLine = 2;
constexpr int kSampleRelationValueLine = 4;
constexpr int kSampleRelationStateLine = 6;
constexpr int kSampleRelationNamesLine = 8;
constexpr int kSampleRelationEndLine = 13;
// The relation value notice 155/20 carries, and the end code of 155/21.
constexpr int32_t kSampleRelationValue = 3;
constexpr int16_t kSampleRelationEndCode = 5425;
// The character the names notice brings.
constexpr const char* kSampleRelationPlayer = "Edric";
// The relation choice (entry id) whose row of table 0x5A1D3C79 has column 7 = 17.
constexpr int32_t kSampleRelationChoice = 5;

// The ids of the 14 clans of the relation list.
std::vector<int32_t> SampleRelationListIds();

// The relation replies right after the clan's member list; nothing in other runs.
void AddSampleClanRelationOpening(CReplayStreamWriter& w, int run);
// The relation notices that come with a talker's line; nothing in other runs.
void AddSampleClanRelationLine(CReplayStreamWriter& w, int run, int line);
// The relation texts of tables 3 and 4 (with list 730) and its result codes in the index; ids
// already there are kept.
void AddClanRelationTexts(SampleTexts& table3, SampleTextLists& lists3, SampleTexts& table4,
                          std::vector<TextIndexRecord>& index);
// The relation row of table 0x5A1D3C79 (relation choice 5, column 7 = 17).
DataRow SampleRelationChoiceRow();
// Table 0x3099A864: the relation state names by state key.
bool AddSampleClanRelationTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);

} // namespace tools
