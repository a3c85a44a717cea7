/*
 * Reads three kinds of table from file images: fixed records copied into a vector, variable-length
 * entries indexed inside a kept copy of the image, and area records entered in the caller's map.
 * The Load methods free the old table, fetch the file whole and pass it to Parse. They treat a
 * short body differently: the first keeps zeroed records, the second drops everything, and the
 * third keeps what it had read.
 */
#include "Client/Data/Formats/SoundTables.h"

#include "Client/Data/Files/WholeFileRead.h"

#include <cstring>

namespace {

uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

bool CSbrtTable::Alloc(uint32_t count)
{
    Free();
    if (count >= (1u << 28) || count > kSbrtMaxRecords)
        return false;
    m_Records.assign(count, S_SBRT_RECORD{});
    return true;
}

bool CSbrtTable::Load(IFileDataManager& files, uint32_t fileId)
{
    Free();
    std::vector<uint8_t> image;
    if (!ReadWholeDataFile(files, fileId, image))
        return false;
    return Parse(image.data(), image.size());
}

// A bad header returns before Alloc frees anything, so a direct call then leaves the former
// records in place; Load has already freed them.
bool CSbrtTable::Parse(const uint8_t* image, size_t size)
{
    if (!image || size < kSbrtHeaderSize || std::memcmp(image, "SBRT", 4) != 0)
        return false;
    const uint32_t count = U32At(image + 4);
    if (!Alloc(count))
        return false;
    // The records are filled all or not at all. Three need 8 + 3 x 16 = 56 bytes; with 55 all
    // three stay zero and the result is still true.
    if ((size - kSbrtHeaderSize) / kSbrtRecordSize >= count && size >= kSbrtHeaderSize + uint64_t(count) * kSbrtRecordSize) {
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* r = image + kSbrtHeaderSize + size_t(i) * kSbrtRecordSize;
            m_Records[i] = {U32At(r), U32At(r + 4), U32At(r + 8), U32At(r + 12)};
        }
    }
    return true;
}

void CSbrtTable::Free()
{
    m_Records.clear();
    // clear alone keeps the capacity; this asks for the memory to be given back.
    m_Records.shrink_to_fit();
}

void CIndexedTableFile::Free()
{
    m_Image.clear();
    m_Image.shrink_to_fit();
    m_Entries.clear();
    m_Entries.shrink_to_fit();
    m_bLoaded = false;
}

bool CIndexedTableFile::LoadZbt(IFileDataManager& files, uint32_t fileId)
{
    return Load(files, fileId, "ZBT ");
}

bool CIndexedTableFile::LoadPcf(IFileDataManager& files, uint32_t fileId)
{
    return Load(files, fileId, "PCF ");
}

bool CIndexedTableFile::Load(IFileDataManager& files, uint32_t fileId, const char* magic)
{
    Free();
    std::vector<uint8_t> image;
    if (!ReadWholeDataFile(files, fileId, image))
        return false;
    return Parse(image.data(), image.size(), magic);
}

bool CIndexedTableFile::Parse(const uint8_t* image, size_t size, const char* magic)
{
    Free();
    if (!image || size < kIndexedTableHeaderSize || std::memcmp(image, magic, 4) != 0 ||
        std::memcmp(image + 4, "0100", 4) != 0)
        return false;
    const uint32_t count = U32At(image + 8);
    // Every entry takes at least its two header words.
    if (count > (size - kIndexedTableHeaderSize) / 8)
        return false;
    // The copy lets the caller drop its buffer. S_ENTRY::pValues points into it, so entries handed
    // out by FindEntry are invalid after the next Free, Load or Parse.
    m_Image.assign(image, image + size);
    m_Entries.reserve(count);
    uint64_t at = kIndexedTableHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 8 > size) {
            Free();
            return false;
        }
        const uint32_t n = U32At(image + at + 4);
        // 64-bit arithmetic keeps a huge n from wrapping past the check. An entry at 12 with n = 3
        // ends at 12 + 8 + 12 = 32.
        const uint64_t next = at + 8 + uint64_t(n) * 4;
        if (next > size) {
            Free();
            return false;
        }
        m_Entries.push_back(static_cast<size_t>(at));
        at = next;
    }
    m_bLoaded = true;
    return true;
}

bool CIndexedTableFile::FindEntry(uint32_t id, S_ENTRY& out) const
{
    if (!m_bLoaded)
        return false;
    // Runs from the last index down to 0; the test precedes the decrement, so an empty list never
    // enters the loop. Going backwards makes the last of several equal ids win.
    for (size_t i = m_Entries.size(); i-- > 0;) {
        const uint8_t* e = m_Image.data() + m_Entries[i];
        if (U32At(e) == id) {
            out.nId = id;
            out.nCount = U32At(e + 4);
            out.pValues = e + 8;
            return true;
        }
    }
    return false;
}

bool ParseAreaMusicTable(const uint8_t* image, size_t size, std::map<uint32_t, S_AREA_MUSIC>& map)
{
    // Cleared before the checks, so a refused image also empties the caller's map.
    map.clear();
    if (!image || size < kAreaMusicHeaderSize || std::memcmp(image, "ZBF ", 4) != 0 ||
        std::memcmp(image + 4, "0101", 4) != 0)
        return false;
    const int32_t count = static_cast<int32_t>(U32At(image + 8));
    if (count < 0)
        return false;
    // Records are taken one by one; those read before a record that does not fit stay. The
    // loop ends at the image's end, whatever the count promises.
    size_t at = kAreaMusicHeaderSize;
    for (int32_t i = 0; i < count; ++i) {
        // at never exceeds size, so the subtraction cannot wrap. A 68-byte image with count 3
        // yields two records (12 + 2 x 28 = 68) and then false.
        if (size - at < kAreaMusicRecordSize)
            return false;
        const uint8_t* r = image + at;
        map[U32At(r)] = {U32At(r + 4), U32At(r + 8), U32At(r + 12), U32At(r + 16), U32At(r + 20), U32At(r + 24)};
        at += kAreaMusicRecordSize;
    }
    return true;
}
