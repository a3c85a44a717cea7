#pragma once
// Writers of the game tables: the tagged-table frame, the sound-set table, the MRT table and
// environment files with their SZF header. Every field goes at the offset the format gives.
#include "tools/DataWriters/DataFileWriters.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A tagged table: 8-character tag at 0, an unread word at 8, column count at 12, record count at
// 16, 20-byte column descriptors from 20 (16 unread bytes, then the present flag), then the
// records packed: the keys of the present columns, the element count, the elements.
struct S_TAGGED_RECORD_DESC {
    std::vector<std::int32_t> keys;   // one per present column
    std::int32_t nCount = 0;          // element count as written
    Bytes elements;                   // count x element size bytes
};
struct S_TAGGED_TABLE_DESC {
    std::string tag;                              // 8 characters
    std::uint32_t nUnread8 = 0;
    std::vector<std::uint32_t> columnFlags;       // one present flag per column
    std::vector<S_TAGGED_RECORD_DESC> records;
};
Bytes BuildTaggedTable(const S_TAGGED_TABLE_DESC& desc);

// A sound-set table: "SET " "0103", a kept word, N1, N2, 32-byte sound records (key, 28 data
// bytes), 16-byte group records (key, three values).
struct S_SOUND_RECORD_DESC {
    std::uint32_t nKey = 0;
    std::array<std::uint8_t, 28> data{};
};
struct S_SOUND_GROUP_DESC {
    std::uint32_t nKey = 0;
    std::array<std::uint32_t, 3> values{};
};
Bytes BuildSoundSet(std::uint32_t keptWord, const std::vector<S_SOUND_RECORD_DESC>& sounds,
                    const std::vector<S_SOUND_GROUP_DESC>& groups);

// An MRT table: "MRT ", the entry count, then {key, value} pairs; key = a x 65536 + b.
struct S_MRT_ENTRY_DESC {
    std::uint32_t nKey = 0;
    std::uint32_t nValue = 0;
};
Bytes BuildMrt(const std::vector<S_MRT_ENTRY_DESC>& entries);

// An environment file: "SZF " "0111", a third word, then the body.
Bytes BuildSzf(std::uint32_t word, const Bytes& body);

} // namespace tools
