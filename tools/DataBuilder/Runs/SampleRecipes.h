#pragma once
// The sample recipes of the target action's recipe window: two production skills of mode 1
// (table 0x3BF21986) with their skill and text rows, three recipes using the sample herb and
// potion (table 0x28D36947, one of them needing 20 herbs), the window's texts of table 3 and the
// three result codes of its runs with their table-4 texts. The own player learns the first skill
// with the skill slot reply (SampleReplay).
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

constexpr int32_t kSampleRecipeSkill = 4001;     // learned
constexpr int32_t kSampleRecipeSkill2 = 4002;    // not learned
constexpr int32_t kSampleRecipeCategory = 31;
constexpr int32_t kSampleRecipeCategory2 = 32;

// The skill table's and the skill text table's rows of the two skills.
std::vector<DataRow> SampleRecipeSkillRows();
std::vector<DataRow> SampleRecipeSkillTextRows();
// Tables 0x3BF21986 and 0x28D36947 (ids with their images).
bool AddSampleRecipeTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);
// Texts 906 and 907 of table 3, result codes 5605, 5610 and 5612 with their table-4 texts; ids
// already there are kept.
void AddRecipeTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index);

} // namespace tools
