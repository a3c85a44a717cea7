/*
 * Serialises sound descriptors into byte images by appending fields strictly in order, so a
 * field's offset depends on everything appended before it. The three builders share no state; each
 * writes a header holding the element count, then the elements in input order. An empty list
 * yields just the header.
 */
#include "tools/DataWriters/Tables/SoundTableWriters.h"

namespace tools {

Bytes BuildBankRecordTable(const std::vector<S_BANK_RECORD_DESC>& records)
{
    Bytes out;
    AppendBytes(out, "SBRT", 4);                              // +0 magic
    AppendU32(out, static_cast<std::uint32_t>(records.size())); // +4 record count
    // There is no version field here, so record i starts at 8 + 16 * i.
    for (const S_BANK_RECORD_DESC& r : records) {               // +8 records
        AppendU32(out, r.nHeaderIndex);                         //   +0 header file index
        AppendU32(out, r.nDataIndex);                           //   +4 data file index
        AppendU32(out, r.nRow);                                 //   +8 bank row
        AppendU32(out, r.nColumn);                              //   +12 bank column
    }
    return out;
}

// Entries vary in length, 8 + 4 * value count bytes, so a reader must step through them in turn.
// With two values in the first entry and none in the second, they start at 12 and 28 and the image
// ends at 36.
Bytes BuildIndexedTable(const char magic[4], const std::vector<S_INDEXED_ENTRY_DESC>& entries)
{
    Bytes out;
    AppendBytes(out, magic, 4);                                 // +0 magic
    AppendBytes(out, "0100", 4);                                // +4 version
    AppendU32(out, static_cast<std::uint32_t>(entries.size())); // +8 entry count
    for (const S_INDEXED_ENTRY_DESC& e : entries) {             // +12 entries
        AppendU32(out, e.nId);                                  //   +0 id
        AppendU32(out, static_cast<std::uint32_t>(e.values.size())); // +4 value count
        for (std::uint32_t v : e.values)                        //   +8 values
            AppendU32(out, v);
    }
    return out;
}

Bytes BuildAreaMusicTable(const std::vector<S_AREA_MUSIC_DESC>& records)
{
    Bytes out;
    AppendBytes(out, "ZBF ", 4);                                // +0 magic
    AppendBytes(out, "0101", 4);                                // +4 version
    AppendU32(out, static_cast<std::uint32_t>(records.size())); // +8 record count
    // Seven 32-bit fields put record i at 12 + 28 * i, so record 2 starts at 68.
    for (const S_AREA_MUSIC_DESC& r : records) {                // +12 records
        AppendU32(out, r.nArea);                                //   +0 area id
        AppendU32(out, r.nMusic);                               //   +4 slot-0 music
        AppendU32(out, r.nAlternative1);                        //   +8 first alternative
        AppendU32(out, r.nAlternative2);                        //   +12 second alternative
        AppendU32(out, r.nEventMusic);                          //   +16 event music
        AppendU32(out, r.nKind);                                //   +20 area kind
        AppendU32(out, r.nEntryValue);                          //   +24 entry value
    }
    return out;
}

} // namespace tools
