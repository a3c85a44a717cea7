#pragma once
// The party window's texts: the info texts of text table 3 that report invitations and party
// changes, the confirmation captions and messages, and the party's error texts (text table 4,
// reached through the result-code index).
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

namespace tools {

// Adds the party's texts to tables 3 and 4 and its result codes to the index; ids already there
// are kept.
void AddPartyTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index);

} // namespace tools
