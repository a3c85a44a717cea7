#pragma once
// The texts of the popup host's windows (skill, status values, character and table-entry popups,
// the information card and the recent-message lines), added to the sample text tables.
#include <map>
#include <string>
#include <vector>

namespace tools {

using SampleTexts = std::map<int, std::u16string>;
using SampleTextLists = std::map<int, std::vector<std::u16string>>;

// Adds the popups' texts of table 1 and of table 3 with its lists; ids already there are kept.
void AddPopupTexts(SampleTexts& table1, SampleTexts& table3, SampleTextLists& lists3);

} // namespace tools
