/*
 * Turns a sound-set image into two keyed maps. Load has ReadHeader check the image and take the
 * record counts, then passes the rest to Parse, which enters the sound records and then the groups
 * that follow them. Parse adds to whatever the maps already hold; Clear empties both.
 */
#include "Client/Data/Formats/SoundSetTable.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

int CKeyVec3Map::Find(uint32_t key, SoundGroupValues& out) const
{
    const auto it = m_Map.find(key);
    if (it == m_Map.end())
        return 0;
    out = it->second;
    return 1;
}

const uint8_t* CKeyRecordMaps::Parse(const uint8_t* body, size_t bytesLeft, uint32_t soundCount,
                                     uint32_t groupCount)
{
    if (!body)
        return nullptr;
    // Counts are compared with the bytes left, never added to pointers first.
    if (soundCount > bytesLeft / kSoundRecordSize)
        return nullptr;
    const uint8_t* p = body;
    for (uint32_t i = 0; i < soundCount; ++i, p += kSoundRecordSize) {
        SoundRecordData data;
        // The record's first word is the key, so only the 28 bytes after it are stored.
        std::memcpy(data.data(), p + 4, data.size());
        m_Sounds[ReadU32(p)] = data;
    }
    // Cannot wrap, since the sound list was checked to fit. With 80 bytes and 2 sounds, 80 - 64 =
    // 16 bytes remain, room for one group.
    const size_t left = bytesLeft - static_cast<size_t>(soundCount) * kSoundRecordSize;
    if (groupCount > left / kSoundGroupSize)
        return nullptr;
    for (uint32_t i = 0; i < groupCount; ++i, p += kSoundGroupSize)
        m_Groups.Set(ReadU32(p), {ReadU32(p + 4), ReadU32(p + 8), ReadU32(p + 12)});
    // Two zero counts return body itself, which is not null, so Load counts an empty table as
    // success.
    return p;
}

int CKeyRecordMaps::FindRecord(uint32_t key, SoundRecordData& out) const
{
    const auto it = m_Sounds.find(key);
    if (it == m_Sounds.end())
        return 0;
    out = it->second;
    return 1;
}

void CKeyRecordMaps::Clear()
{
    m_Sounds.clear();
    m_Groups.Clear();
}

bool CSoundSetTable::ReadHeader(const uint8_t* data, size_t size)
{
    if (size < 4)
        return false;
    // Magic and version are stored before they are compared, so after a refusal they may hold the
    // rejected bytes. The three words below change only once the whole header is accepted.
    std::memcpy(m_szMagic, data, 4);
    if (std::memcmp(m_szMagic, "SET ", 4) != 0 || size < 8)
        return false;
    std::memcpy(m_szVersion, data + 4, 4);
    if (std::memcmp(m_szVersion, "0103", 4) != 0 || size < kSoundSetHeaderSize)
        return false;
    m_nKept = ReadU32(data + 8);
    m_nSoundCount = ReadU32(data + 12);
    m_nGroupCount = ReadU32(data + 16);
    return true;
}

int CSoundSetTable::Load(const uint8_t* data, size_t size)
{
    if (!data || !ReadHeader(data, size))
        return 0;
    return m_Maps.Parse(data + kSoundSetHeaderSize, size - kSoundSetHeaderSize, m_nSoundCount, m_nGroupCount) ? 1
                                                                                                             : 0;
}
