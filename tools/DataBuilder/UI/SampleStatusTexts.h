#pragma once
// The texts of the player-status and target controllers and of the skill card, added to the
// sample text tables.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"

namespace tools {

// Adds the texts of table 1 and table 3; ids already there are kept.
void AddStatusTexts(SampleTexts& table1, SampleTexts& table3);

} // namespace tools
