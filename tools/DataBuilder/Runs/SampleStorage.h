#pragma once
// The second run's item storage and the own player's codes: a while into the run the keeper's
// list opens the storage (the stored money and four items, one a stack of 250 herbs), a potion
// stack arrives in slot 7 some five seconds later, slot 2 is emptied, and the close notice comes
// about fifteen seconds after the list. Later in the run a packed run raises one of the own
// player's codes, which the code-level controller announces. Also the tables and texts the storage
// and code-level controllers read.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CReplayStreamWriter;

// The run (counted from 0) whose server opens the storage.
constexpr int kSampleStorageRun = 1;
// The lines (counted from 0) that carry each storage notice and the code change.
constexpr int kSampleStorageListLine = 6;
constexpr int kSampleStorageItemLine = 8;
constexpr int kSampleStorageEmptiedLine = 9;
constexpr int kSampleStorageClosedLine = 13;
constexpr int kSampleCodeChangeLine = 11;
// The keeper value, the stored money, the listed slots and the slot the potions arrive in.
constexpr int32_t kSampleStorageKeeper = 0x01000070;
constexpr int32_t kSampleStoredMoney = 12500;
constexpr int32_t kSampleStoredHerbs = 250;
constexpr uint8_t kSampleStorageSlots[4] = {0, 1, 2, 5};
constexpr int32_t kSampleStoragePotionSlot = 7;
constexpr int32_t kSampleStoragePotions = 20;
constexpr int32_t kSampleStorageEmptiedSlot = 2;
// The own player's codes (2/4): code 1 at value 3, code 2 at 2 and code 51 at 1, each with its
// progress; the packed run of kSampleCodeChangeLine raises code 1 to 4.
constexpr int32_t kSampleChangedCode = 1;
constexpr uint8_t kSampleChangedCodeValue = 4;

// The storage notices and the code change that come with a talker's line; nothing in other runs.
void AddSampleStorageLine(CReplayStreamWriter& w, int run, int line);
// The own player's code values and bytes in the order of 2/4's eighteen codes.
std::vector<int32_t> SampleCodeValues();
std::vector<uint8_t> SampleCodeBytes();
// The texts of table 3, and the result codes of the storage with their table-4 texts.
void AddStorageTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index);
// The threshold table 0xB0DD5D20 and the first-group code names 0x5D266BF6.
bool AddSampleStorageTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);

} // namespace tools
