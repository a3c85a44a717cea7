#pragma once
// Index tables ("0001.tbl" .. "0006.tbl"): scrambled, CRC-checked records that say which file
// id is which numbered entry of which pack file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Result codes of the index-table and descriptor readers.
enum EDataFileResult {
    DATAFILE_OK = 0,
    DATAFILE_OUT_OF_MEMORY = 1,
    DATAFILE_CANNOT_OPEN = 2,
    DATAFILE_READ_ERROR = 3,
    DATAFILE_MALFORMED = 4,
    DATAFILE_CRC_MISMATCH = 5,
    DATAFILE_CONFLICTING_ID = 6,
};

struct S_PACK_ENTRY_REF {
    std::uint32_t entryNumber = 0;
    const std::string* packPath = nullptr;   // shared with the group, not copied
};

struct S_PACK_GROUP {
    std::string path;                         // relative to the program folder ("Data\name")
    std::uint32_t declaredCount = 0;
    std::vector<S_PACK_ENTRY_REF> entries;    // slot i = the group's i-th entry record
};

// Sequential reader over a table file's bytes; the position plays the file position.
struct S_INDEX_SOURCE {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

// XORs count bytes with the keystream from cursor on; the cursor advances and wraps.
void UnscrambleBytes(std::uint32_t& cursor, std::uint8_t* bytes, std::size_t count);

// Decodes an escaped count; null when the remaining bytes do not hold it. remaining is
// reduced by the bytes used.
const std::uint8_t* ReadPackedCount(const std::uint8_t* bytes, std::uint32_t& remaining,
                                    std::uint32_t& value);

// Reads and checks one record; returns its payload (CRC word first) or null with a code.
// bodyLength is the payload length minus the CRC word.
std::unique_ptr<std::uint8_t[]> ReadIndexRecord(S_INDEX_SOURCE& source, std::uint32_t& cursor,
                                                std::uint32_t& bodyLength, int& error);

class CFileIndexTable {
public:
    // Reads the table file at path. packFolder prefixes every pack name ("Data" gives
    // "Data\name"); compact records leave out the id's high word. Records read before a
    // failure stay in the table.
    bool Load(const wchar_t* path, const char* packFolder, bool compact, bool clear, int* error);
    bool LoadFromBytes(const std::uint8_t* data, std::size_t size, const char* packFolder,
                       bool compact, bool clear, int* error);
    void Clear();

    const S_PACK_ENTRY_REF* Find(std::uint32_t id) const;
    const std::vector<std::unique_ptr<S_PACK_GROUP>>& GetGroups() const { return m_Groups; }
    std::size_t GetIdCount() const { return m_IdMap.size(); }
    const std::unordered_map<std::uint32_t, S_PACK_ENTRY_REF>& GetIdMap() const { return m_IdMap; }

private:
    int LoadRecords(S_INDEX_SOURCE& source, const std::string& prefix, bool compact);

    std::vector<std::unique_ptr<S_PACK_GROUP>> m_Groups;
    std::unordered_map<std::uint32_t, S_PACK_ENTRY_REF> m_IdMap;
};
