#pragma once
// The texts the inventory controller shows: its information and error texts of table 3, and the
// result texts of the item checks (table 4 through the text index).
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <vector>

namespace tools {

// Adds the inventory's texts of table 3, its result texts to table 4 and their index records;
// ids already there are kept.
void AddInventoryTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index);

} // namespace tools
