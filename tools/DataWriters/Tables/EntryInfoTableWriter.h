#pragma once
// Writes the entry table (0x258D17E7) the entry panel reads: a data table keyed by the entry key
// whose rows hold the entry's name (text cell 0) and description (text cell 1).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_ENTRY_INFO_ROW_DESC {
    int32_t nKey = 0;
    std::u16string name;
    std::u16string description;
};

bool WriteEntryInfoTable(const std::vector<S_ENTRY_INFO_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error);

} // namespace tools
