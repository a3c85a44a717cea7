/*
 * Loads effect point records from a stream into lists held in a map, and hands those lists out by
 * group and index. Loading clears the table, checks the record count against the stream, reads the
 * records in one block and then decodes them one by one. Loading and lookup must build the map key
 * in the same way.
 */
#include "Client/Data/Formats/EffectPointTable.h"

#include "Client/Data/Files/IFileDataManager.h"

#include <cstring>
#include <new>

namespace {
// Assembles the value from little-endian bytes, so neither alignment nor the host's byte order
// matters.
int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Shared result for absent keys, so that Find can return a reference in either case.
const std::vector<S_EFFECT_POINT> s_NoPoints;
} // namespace

bool CEffectPointTable::Load(IFileDataManager& files)
{
    // Cleared here too, so that a file that fails to open does not leave the earlier records in
    // place.
    Clear();
    CSizedInputStream* stream = files.Open(kEffectPointFileId);
    if (!stream)
        return false;
    const bool loaded = Load(*stream);
    files.Close(stream);
    return loaded;
}

bool CEffectPointTable::Load(qel2::IInputStream& stream)
{
    Clear();
    uint8_t countBytes[4];
    if (stream.Read(countBytes, 0, 4) != 4)
        return false;
    const int32_t count = ReadI32(countBytes);
    uint64_t left = 0;
    // When the stream knows its length, the count is checked before memory is taken for it: 100
    // bytes left hold at most 3 records, so a count of 4 is refused.
    const bool sized = stream.GetBytesLeft(&left);
    if (count < 0 || (sized && static_cast<uint64_t>(count) > left / kEffectPointRecordSize))
        return false;
    std::vector<uint8_t> records;
    try {
        records.resize(static_cast<size_t>(count) * kEffectPointRecordSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(records.size());
    if (length != 0 && stream.Read(records.data(), 0, length) != length)
        return false;
    try {
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* r = records.data() + static_cast<size_t>(i) * kEffectPointRecordSize;
            S_EFFECT_POINT point;
            point.nGroup = ReadI32(r);
            point.nIndex = ReadI32(r + 4);
            point.nEffectId = ReadI32(r + 8);
            point.nBone = ReadI32(r + 12);
            for (int c = 0; c < 3; ++c)
                point.afOffset[c] = static_cast<float>(ReadI32(r + 16 + 4 * c));
            point.nSkip = ReadI32(r + 28);
            // Shifted as unsigned so that large or negative groups are well defined. Group 3,
            // index 5 gives 0x305; indexes 0 to 255 stay clear of the group's bits.
            const int32_t key = static_cast<int32_t>((static_cast<uint32_t>(point.nGroup) << 8) |
                                                     static_cast<uint32_t>(point.nIndex));
            m_Points[key].push_back(point);
        }
    } catch (const std::bad_alloc&) {
        // Drops the lists filled so far, so a failed load leaves no partial table.
        Clear();
        return false;
    }
    return true;
}

// The reference points into the table: do not keep it across a Load or Clear.
const std::vector<S_EFFECT_POINT>& CEffectPointTable::Find(int32_t group, int32_t index) const
{
    const int32_t key =
        static_cast<int32_t>((static_cast<uint32_t>(group) << 8) | static_cast<uint32_t>(index));
    auto it = m_Points.find(key);
    return it != m_Points.end() ? it->second : s_NoPoints;
}

void CEffectPointTable::Clear()
{
    m_Points.clear();
}
