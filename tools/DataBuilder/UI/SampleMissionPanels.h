#pragma once
// The sample data of the mission panels: the result grades, the link list's titles (texts 1264
// and 1265 of table 3, list 387 of table 1) and the pages of the paged text window (the list at
// text 1178 of table 3).
#include "tools/DataBuilder/UI/SamplePopupTexts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

bool AddSampleMissionPanelTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);
// Ids already there are kept.
void AddMissionPanelTexts(SampleTexts& table3, SampleTextLists& lists3, SampleTextLists& lists1);

} // namespace tools
