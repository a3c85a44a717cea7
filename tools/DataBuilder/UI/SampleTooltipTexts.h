#pragma once
// The texts of the item tooltip and the item preview window (captions, value formats, the
// restriction, class and skill-level lists), added to sample text table 3.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"

namespace tools {

// Adds the item windows' texts of table 3 and its lists; ids already there are kept.
void AddItemTooltipTexts(SampleTexts& table3, SampleTextLists& lists3);

} // namespace tools
