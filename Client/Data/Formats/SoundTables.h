#pragma once
// The sound manager's tables: the bank records ("SBRT"), the indexed tables of bank sets per
// area ("ZBT ") and bank rows per volume group ("PCF "), and the area music table ("ZBF ").
// Every count is checked against the image before anything is allocated or read.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class IFileDataManager;

constexpr uint32_t kSbrtFileId = 0x06000002u;
constexpr uint32_t kBankSetFileId = 0x06000003u;
constexpr uint32_t kVolumeGroupFileId = 0x06000004u;
constexpr uint32_t kAreaMusicFileId = 0x0404000Fu;
constexpr uint32_t kSbrtHeaderSize = 8;
constexpr uint32_t kSbrtRecordSize = 16;
// More bank records than this are refused, whatever the file says: the table is allocated from the
// header's count before the file's size is checked against it, so a count alone could otherwise
// ask for about 4 GB.
constexpr uint32_t kSbrtMaxRecords = 65536;
constexpr uint32_t kIndexedTableHeaderSize = 12;
constexpr uint32_t kAreaMusicHeaderSize = 12;
constexpr uint32_t kAreaMusicRecordSize = 28;

// A bank record: the bank's two files (0x06000000 + index mod 65536) and its bank-table cell.
struct S_SBRT_RECORD {
    uint32_t nHeaderIndex; // +0
    uint32_t nDataIndex;   // +4
    uint32_t nRow;         // +8
    uint32_t nColumn;      // +12
};
static_assert(sizeof(S_SBRT_RECORD) == 16, "bank record is four words");

class CSbrtTable {
public:
    // Count zeroed records; refused (false, nothing kept) for 2^28 or more.
    bool Alloc(uint32_t count);
    // Reads the file whole and parses it; the image is not kept.
    bool Load(IFileDataManager& files, uint32_t fileId = kSbrtFileId);
    // A count the image does not hold leaves that many zero records (up to the cap).
    bool Parse(const uint8_t* image, size_t size);
    void Free();

    uint32_t GetCount() const { return static_cast<uint32_t>(m_Records.size()); }
    const S_SBRT_RECORD* GetRecord(uint32_t n) const { return n < m_Records.size() ? &m_Records[n] : nullptr; }

private:
    std::vector<S_SBRT_RECORD> m_Records;
};

// "ZBT " and "PCF " (version "0100"): entries {id, n, n words}, looked up from the last.
class CIndexedTableFile {
public:
    struct S_ENTRY {
        uint32_t nId;
        uint32_t nCount;
        const uint8_t* pValues; // nCount little-endian words inside the kept image
        uint32_t Value(uint32_t i) const
        {
            return uint32_t(pValues[4 * i]) | uint32_t(pValues[4 * i + 1]) << 8 | uint32_t(pValues[4 * i + 2]) << 16 |
                   uint32_t(pValues[4 * i + 3]) << 24;
        }
    };

    void Free();
    bool LoadZbt(IFileDataManager& files, uint32_t fileId = kBankSetFileId);
    bool LoadPcf(IFileDataManager& files, uint32_t fileId = kVolumeGroupFileId);
    bool ParseZbt(const uint8_t* image, size_t size) { return Parse(image, size, "ZBT "); }
    bool ParsePcf(const uint8_t* image, size_t size) { return Parse(image, size, "PCF "); }
    // The entry nearest the file's end with that id; false when none or nothing is loaded.
    bool FindEntry(uint32_t id, S_ENTRY& out) const;
    bool IsLoaded() const { return m_bLoaded; }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    bool Load(IFileDataManager& files, uint32_t fileId, const char* magic);
    bool Parse(const uint8_t* image, size_t size, const char* magic);

    std::vector<uint8_t> m_Image;
    std::vector<size_t> m_Entries; // byte offsets of the entries in the image, in file order
    bool m_bLoaded = false;
};

// An area's music record: the six words after the area id.
struct S_AREA_MUSIC {
    uint32_t nMusic;        // slot-0 music
    uint32_t nAlternative1; // first time-of-day alternative
    uint32_t nAlternative2; // second alternative
    uint32_t nEventMusic;
    uint32_t nKind;         // kinds 4 and 5 keep event and effect music off
    uint32_t nEntryValue;   // handed to the effect-command task on entry
};

// "ZBF " version "0101": count, then records of seven words {area id, S_AREA_MUSIC}; a later
// record of an id replaces the earlier one. False for a short or foreign image, a negative count
// or a count the image does not hold; the records read before the one that did not fit stay.
bool ParseAreaMusicTable(const uint8_t* image, size_t size, std::map<uint32_t, S_AREA_MUSIC>& map);
