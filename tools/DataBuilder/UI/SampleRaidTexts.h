#pragma once
// The raid's texts of text table 3: the raid window's lines, the formation lines and the move
// lines the party manager shows.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"

namespace tools {

void AddRaidTexts(SampleTexts& table3);

} // namespace tools
