#pragma once
// The own player's ignore list in the first run: after the world entry the recorded list reply
// brings four characters (two absent ones, the visitor and one of kind 1); during the run the
// server adds a fifth and switches the kind of one. Both arrive as replies the client did not ask
// for, which apply without a pending request. Also the texts of the ignore list and the macros.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools {

class CReplayStreamWriter;

// The run whose server sends them (counted from 0).
constexpr int kSampleIgnoreRun = 0;
constexpr int kSampleIgnoreListed = 4;
// The lines (counted from 0) after which the added character and the kind switch come.
constexpr int kSampleIgnoreAddLine = 3;
constexpr int kSampleIgnoreKindLine = 5;

struct SampleIgnored {
    int32_t id;
    const char* name;
    uint8_t kind;
};
// Entry i of the final list: the four of the list reply, then the added one.
SampleIgnored SampleIgnoredAt(int i, uint32_t visitor);
// The character whose kind the run switches, and its kind afterwards.
int32_t SampleIgnoreSwitched();
constexpr uint8_t kSampleIgnoreSwitchedKind = 1;

// The list reply, after the world entry; nothing in other runs.
void AddSampleIgnoreList(CReplayStreamWriter& w, int run, uint32_t visitor);
// The replies that come after a line; nothing in other runs.
void AddSampleIgnoreLine(CReplayStreamWriter& w, int run, int line);

using SampleTextLists1 = std::map<int, std::vector<std::u16string>>;
// Table 1: the macro command characters (165) and the words a macro line may not start with
// (lists 206 and 207); table 3: the ignore list's and the macros' messages; table 4 and the text
// index: the ignore list's result codes.
void AddIgnoreAndMacroTexts(SampleTexts& table1, SampleTextLists1& lists1, SampleTexts& table3, SampleTexts& table4,
                            std::vector<TextIndexRecord>& index);

} // namespace tools
