#pragma once
// Writes text table files (UTF-16 strings behind index entries {string number, parameter},
// optionally stamped and scrambled) and the text index file of 12-byte records.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct TextTableEntry {
    uint16_t stringNumber = 0;
    uint16_t param = 0;
};

struct TextTableSpec {
    std::vector<std::u16string> strings;
    std::vector<TextTableEntry> entries;
    bool scrambled = true;
    bool stamped = true;      // version 0x10000 with the 16-byte stamp, else version 0xFFFF
    uint32_t stamp[4] = {0, 0, 0, 0};
};

// The file image of a text table.
std::vector<uint8_t> WriteTextTable(const TextTableSpec& spec);

// A spec with one string per index entry (entry i names string i, parameter 0), stamped with
// the program's stamp of table number 1..4 and scrambled.
TextTableSpec MakeTextTableSpec(int table, const std::vector<std::u16string>& texts);

struct TextIndexRecord {
    int32_t messageId = 0;
    int32_t textNumber = 0;
    int32_t kind = 1;
};

// The text index file: the records, then one record with message id -1.
std::vector<uint8_t> WriteTextIndex(const std::vector<TextIndexRecord>& records);

} // namespace tools
