#pragma once
// Writers of the sound manager's tables: bank records ("SBRT"), the indexed tables of bank
// sets and volume groups ("ZBT " and "PCF ", version "0100") and the area music table ("ZBF ",
// version "0101"). Every field goes at the offset the format gives.
#include "tools/DataWriters/DataFileWriters.h"

#include <cstdint>
#include <vector>

namespace tools {

// "SBRT", the record count at 4, then 16-byte records: header file index, data file index,
// bank row, bank column.
struct S_BANK_RECORD_DESC {
    std::uint32_t nHeaderIndex = 0;
    std::uint32_t nDataIndex = 0;
    std::uint32_t nRow = 0;
    std::uint32_t nColumn = 0;
};
Bytes BuildBankRecordTable(const std::vector<S_BANK_RECORD_DESC>& records);

// Magic, "0100", the entry count at 8, then entries {id, value count, values}.
struct S_INDEXED_ENTRY_DESC {
    std::uint32_t nId = 0;
    std::vector<std::uint32_t> values;
};
Bytes BuildIndexedTable(const char magic[4], const std::vector<S_INDEXED_ENTRY_DESC>& entries);
inline Bytes BuildBankSetTable(const std::vector<S_INDEXED_ENTRY_DESC>& entries)
{
    return BuildIndexedTable("ZBT ", entries);
}
inline Bytes BuildVolumeGroupTable(const std::vector<S_INDEXED_ENTRY_DESC>& entries)
{
    return BuildIndexedTable("PCF ", entries);
}

// "ZBF ", "0101", the record count at 8, then 28-byte records: area id, slot-0 music, first and
// second alternative, event music, area kind, entry value.
struct S_AREA_MUSIC_DESC {
    std::uint32_t nArea = 0;
    std::uint32_t nMusic = 0;
    std::uint32_t nAlternative1 = 0;
    std::uint32_t nAlternative2 = 0;
    std::uint32_t nEventMusic = 0;
    std::uint32_t nKind = 0;
    std::uint32_t nEntryValue = 0;
};
Bytes BuildAreaMusicTable(const std::vector<S_AREA_MUSIC_DESC>& records);

} // namespace tools
