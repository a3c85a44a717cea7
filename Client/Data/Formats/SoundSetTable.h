#pragma once
// The sound-set table ("SET " version "0103"): 32-byte sound records and 16-byte group records,
// each keyed by a 32-bit number, turned into two maps that own copies of their values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

constexpr uint32_t kSoundSetFileBase = 0x06000000u;
constexpr uint32_t kSoundSetHeaderSize = 20;
constexpr uint32_t kSoundRecordSize = 32;
constexpr uint32_t kSoundGroupSize = 16;

using SoundRecordData = std::array<uint8_t, 28>;
using SoundGroupValues = std::array<uint32_t, 3>;

// Group key -> three 32-bit values.
class CKeyVec3Map {
public:
    // Copies the three values of key; 1 when found, 0 when not.
    int Find(uint32_t key, SoundGroupValues& out) const;
    void Set(uint32_t key, const SoundGroupValues& values) { m_Map[key] = values; }
    void Clear() { m_Map.clear(); }
    size_t GetCount() const { return m_Map.size(); }

private:
    std::map<uint32_t, SoundGroupValues> m_Map;
};

class CKeyRecordMaps {
public:
    // Fills the two maps from body (bytesLeft bytes): N1 sound records, then N2 group records;
    // the last record with a key wins. Returns the address after the last group record, or null
    // when either list runs past the end (sound records already entered stay).
    const uint8_t* Parse(const uint8_t* body, size_t bytesLeft, uint32_t soundCount, uint32_t groupCount);
    // Copies the 28-byte record of a sound key; 1 when found, 0 when not.
    int FindRecord(uint32_t key, SoundRecordData& out) const;
    const CKeyVec3Map& GetGroups() const { return m_Groups; }
    size_t GetSoundCount() const { return m_Sounds.size(); }
    void Clear();

private:
    std::map<uint32_t, SoundRecordData> m_Sounds;
    CKeyVec3Map m_Groups;
};

class CSoundSetTable {
public:
    // 1 when the header is valid and the body parses, else 0 (maps keep what went in).
    int Load(const uint8_t* data, size_t size);

    const CKeyRecordMaps& GetMaps() const { return m_Maps; }
    uint32_t GetKeptWord() const { return m_nKept; }
    uint32_t GetSoundCount() const { return m_nSoundCount; }
    uint32_t GetGroupCount() const { return m_nGroupCount; }

private:
    // Copies the header words; false for a wrong magic or version or a short header.
    bool ReadHeader(const uint8_t* data, size_t size);

    char m_szMagic[4] = {};
    char m_szVersion[4] = {};
    uint32_t m_nKept = 0;
    uint32_t m_nGroupCount = 0;
    uint32_t m_nSoundCount = 0;
    CKeyRecordMaps m_Maps;
};
