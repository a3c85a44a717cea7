/*
 * Builds a map from file ids to pack entries out of a scrambled index. The whole file is read into
 * memory and then consumed as a run of records: a group record naming a pack and its entry count,
 * followed by that pack's entry records. One keystream cursor runs through all of them, so records
 * can only be read in order from the start. The map's entries point at path strings owned by the
 * groups, which ties the lifetime of both together.
 */
#include "Client/Data/Formats/FileIndexTable.h"

#include "Client/Data/Formats/Crc32.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/Formats/DataPath.h"
#include "Client/Data/Files/FileInputStream.h"

#include <cstring>
#include <new>

namespace {

// The smallest record: a one-byte length, the CRC word and at least one body byte.
constexpr std::size_t kMinRecordSize = 1 + datafile::kIndexRecordCrcSize + 1;

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Takes n scrambled bytes from the source and unscrambles them; false when fewer are left.
bool TakeUnscrambled(S_INDEX_SOURCE& source, std::uint32_t& cursor, std::uint8_t* out, std::size_t n)
{
    if (source.size - source.position < n)
        return false;
    std::memcpy(out, source.data + source.position, n);
    source.position += n;
    UnscrambleBytes(cursor, out, n);
    return true;
}

} // namespace

// XORs the bytes with a repeating key text and leaves in cursor the position after the last byte,
// so the next call carries on where this one stopped. Splitting a run over several calls gives the
// same bytes as one call.
void UnscrambleBytes(std::uint32_t& cursor, std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t pos = cursor % datafile::kIndexKeystreamLength;
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] ^= static_cast<std::uint8_t>(datafile::kIndexKeystreamText[pos]);
        if (++pos == datafile::kIndexKeystreamLength)
            pos = 0;
    }
    cursor = pos;
}

// Decodes a count of 1, 3 or 7 bytes, where all-ones means that a wider form follows: 05 is 5, FF
// 2C 01 is 300, and FF FF FF is followed by a 32-bit value. Returns the position after the count
// and lowers remaining to match; when too few bytes remain it returns null and leaves remaining
// and value alone.
const std::uint8_t* ReadPackedCount(const std::uint8_t* bytes, std::uint32_t& remaining, std::uint32_t& value)
{
    if (!bytes || remaining < 1)
        return nullptr;
    if (bytes[0] != 0xFF) {
        value = bytes[0];
        remaining -= 1;
        return bytes + 1;
    }
    if (remaining < 3)
        return nullptr;
    const std::uint16_t word = ReadU16(bytes + 1);
    if (word != 0xFFFF) {
        value = word;
        remaining -= 3;
        return bytes + 3;
    }
    if (remaining < 7)
        return nullptr;
    value = ReadU32(bytes + 3);
    remaining -= 7;
    return bytes + 7;
}

// Reads one record: packed length, CRC word, body. The returned buffer still starts with the CRC,
// so callers skip it to reach the body, while bodyLength counts the body alone. On failure error
// is set and null returned; on success error is left as it was.
std::unique_ptr<std::uint8_t[]> ReadIndexRecord(S_INDEX_SOURCE& source, std::uint32_t& cursor,
                                                std::uint32_t& bodyLength, int& error)
{
    // Room for the longest length form, 1 + 2 + 4 bytes. Each part is taken only when the one
    // before it calls for it, since every byte taken also moves the keystream.
    std::uint8_t prefix[7];
    if (!TakeUnscrambled(source, cursor, prefix, 1)) {
        error = DATAFILE_MALFORMED;
        return nullptr;
    }
    std::uint32_t length = prefix[0];
    if (prefix[0] == 0xFF) {
        if (!TakeUnscrambled(source, cursor, prefix + 1, 2)) {
            error = DATAFILE_MALFORMED;
            return nullptr;
        }
        length = ReadU16(prefix + 1);
        if (length == 0xFFFF) {
            if (!TakeUnscrambled(source, cursor, prefix + 3, 4)) {
                error = DATAFILE_MALFORMED;
                return nullptr;
            }
            length = ReadU32(prefix + 3);
        }
    }
    // The length covers the CRC as well, so a record needs more than that to have a body; this
    // also keeps the subtraction below from wrapping.
    if (length <= datafile::kIndexRecordCrcSize) {
        error = DATAFILE_MALFORMED;
        return nullptr;
    }
    // A length past the end of the file is a short read; it is caught before allocating.
    if (source.size - source.position < length) {
        source.position = source.size;
        error = DATAFILE_READ_ERROR;
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> payload(new (std::nothrow) std::uint8_t[length]);
    if (!payload) {
        error = DATAFILE_OUT_OF_MEMORY;
        return nullptr;
    }
    // Cannot run short, as the length was checked against the bytes left above.
    TakeUnscrambled(source, cursor, payload.get(), length);
    const std::uint32_t body = length - datafile::kIndexRecordCrcSize;
    // The CRC is taken over the unscrambled body, without the CRC word itself.
    if (ReadU32(payload.get()) != CCrc32::Of(payload.get() + datafile::kIndexRecordCrcSize, body)) {
        error = DATAFILE_CRC_MISMATCH;
        return nullptr;
    }
    bodyLength = body;
    return payload;
}

// Both containers go together: the map's entries point at paths inside the groups.
void CFileIndexTable::Clear()
{
    m_IdMap.clear();
    m_Groups.clear();
}

// The result points into the map and is not the caller's to free; Clear ends its life.
const S_PACK_ENTRY_REF* CFileIndexTable::Find(std::uint32_t id) const
{
    auto it = m_IdMap.find(id);
    return it == m_IdMap.end() ? nullptr : &it->second;
}

// Clearing comes before the file is opened, so with clear set a file that cannot be opened leaves
// an empty table. An empty file is no error: it loads as an index without records.
bool CFileIndexTable::Load(const wchar_t* path, const char* packFolder, bool compact, bool clear, int* error)
{
    if (clear)
        Clear();
    CFileInputStream file;
    if (!file.OpenDenyWrite(path)) {
        if (error)
            *error = DATAFILE_CANNOT_OPEN;
        return false;
    }
    const std::uint32_t size = file.GetSize();
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size ? size : 1]);
    if (!bytes) {
        file.Close();
        if (error)
            *error = DATAFILE_OUT_OF_MEMORY;
        return false;
    }
    const std::uint32_t got = file.Read(bytes.get(), 0, size);
    file.Close();
    if (got != size) {
        if (error)
            *error = DATAFILE_READ_ERROR;
        return false;
    }
    // Passes false because any clearing has already been done above.
    return LoadFromBytes(bytes.get(), size, packFolder, compact, false, error);
}

bool CFileIndexTable::LoadFromBytes(const std::uint8_t* data, std::size_t size, const char* packFolder,
                                    bool compact, bool clear, int* error)
{
    if (clear)
        Clear();
    // Ends the folder with one backslash so that pack names can be appended directly; without a
    // folder the names stand alone.
    std::string prefix;
    if (packFolder && *packFolder) {
        prefix = packFolder;
        if (prefix.back() != '\\')
            prefix += '\\';
    }
    // Null data counts as zero bytes, which loads nothing and succeeds.
    S_INDEX_SOURCE source{data, data ? size : 0, 0};
    const int code = LoadRecords(source, prefix, compact);
    if (error)
        *error = code;
    return code == DATAFILE_OK;
}

// Adds to what the table already holds. When a record fails, the groups and ids read before it
// stay in the table.
int CFileIndexTable::LoadRecords(S_INDEX_SOURCE& source, const std::string& prefix, bool compact)
{
    // Starts at 0 for each index and is then shared by all its records.
    std::uint32_t cursor = 0;
    while (source.position < source.size) {
        std::uint32_t length = 0;
        int code = DATAFILE_OK;
        std::unique_ptr<std::uint8_t[]> record = ReadIndexRecord(source, cursor, length, code);
        if (!record)
            return code;

        const std::uint8_t* p = record.get() + datafile::kIndexRecordCrcSize;
        std::uint32_t remaining = length;
        std::uint32_t count = 0;
        std::uint32_t nameLength = 0;
        p = ReadPackedCount(p, remaining, count);
        if (p)
            p = ReadPackedCount(p, remaining, nameLength);
        // The name must fit in the bytes left of this record, or the string below would read past
        // the buffer.
        if (!p || nameLength > remaining)
            return DATAFILE_MALFORMED;
        const std::string name(reinterpret_cast<const char*>(p), nameLength);
        // The name comes from the file and is joined to the program folder: plain names only.
        if (!datapath::IsPlainRelativeName(name))
            return DATAFILE_MALFORMED;

        auto group = std::unique_ptr<S_PACK_GROUP>(new (std::nothrow) S_PACK_GROUP());
        if (!group)
            return DATAFILE_OUT_OF_MEMORY;
        group->path = prefix + name;
        group->declaredCount = count;
        // Slots beyond what the rest of the file could hold are never filled: do not
        // allocate them for a count the file cannot back.
        const std::size_t possible = (source.size - source.position) / kMinRecordSize;
        // The declared count is still kept in declaredCount; only the allocation is limited.
        const std::size_t slots = count < possible ? count : possible;
        try {
            group->entries.resize(slots);
        } catch (const std::bad_alloc&) {
            return DATAFILE_OUT_OF_MEMORY;
        }
        // Stays valid after the move and while m_Groups grows, because the group itself lives on
        // the heap and only its owner moves. The references stored below rely on this.
        S_PACK_GROUP* groupPtr = group.get();
        m_Groups.push_back(std::move(group));

        // Stops at the declared count or at the end of the data, so an index that ends early
        // between records is accepted with its remaining slots unfilled.
        for (std::uint32_t i = 0; i < count && source.position < source.size; ++i) {
            record = ReadIndexRecord(source, cursor, length, code);
            if (!record)
                return code;
            // Keeps the write to entries[i] in range, as there may be fewer slots than count.
            if (i >= groupPtr->entries.size())
                return DATAFILE_MALFORMED;
            const std::uint8_t* e = record.get() + datafile::kIndexRecordCrcSize;
            std::uint32_t left = length;
            std::uint32_t idHigh = 0;
            // Full records carry the high half of the id first; compact ones leave it out, so
            // their ids stay at or below 0xFFFF.
            if (!compact) {
                if (left < 2)
                    return DATAFILE_MALFORMED;
                idHigh = ReadU16(e);
                e += 2;
                left -= 2;
            }
            if (left < 2)
                return DATAFILE_MALFORMED;
            const std::uint32_t idLow = ReadU16(e);
            e += 2;
            left -= 2;
            std::uint32_t entryNumber = 0;
            if (!ReadPackedCount(e, left, entryNumber))
                return DATAFILE_MALFORMED;

            // High half 0x0502 and low half 0x0004 give the id 0x05020004.
            const std::uint32_t key = (idHigh << 16) | idLow;
            auto found = m_IdMap.find(key);
            if (found != m_IdMap.end()) {
                // A repeated id is accepted only within the same group and with the same entry
                // number. Paths are compared by address, so a second group with the same pack name
                // still conflicts.
                if (found->second.packPath != &groupPtr->path || found->second.entryNumber != entryNumber)
                    return DATAFILE_CONFLICTING_ID;
            }
            S_PACK_ENTRY_REF ref{entryNumber, &groupPtr->path};
            groupPtr->entries[i] = ref;
            m_IdMap[key] = ref;
        }
    }
    return DATAFILE_OK;
}
