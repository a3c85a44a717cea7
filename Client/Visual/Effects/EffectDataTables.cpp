/*
 * Turns the raw bytes of four effect files into lookup tables without copying records: each table
 * keeps its file image, and the maps and the category pointer lead straight into it. A load
 * empties the old table, reads the file and passes the bytes to the matching Adopt method, which
 * indexes them; the image loads join at that same step. Record pointers and references into a
 * table therefore last only until that table is loaded again or released. Afterwards the Find
 * methods and GetCategory only read.
 */
#include "Client/Visual/Effects/EffectDataTables.h"

#include <cstring>
#include <new>
#include <utility>

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/InputStream.h"

// Returned by reference for every category id without a usable record, so it has static storage:
// counter 0, no priority offset, a limit of 300.
const S_EFFECT_CATEGORY CEffectDataTables::kDefaultCategory = {0, 0, 300};

// Checks the claimed size against the stream, then allocates, then reads, each step running only
// if the one before succeeded. All paths after a successful open meet at the single Close. A file
// of size 0 counts as a success with an empty result.
bool ReadWholeEffectFile(IFileDataManager& files, uint32_t fileId, std::vector<uint8_t>& out)
{
    out.clear();
    CSizedInputStream* stream = files.Open(fileId);
    if (!stream)
        return false;
    const uint32_t size = stream->GetSize();
    // A damaged index may claim up to 4 GB: a size the stream cannot deliver is a short read
    // before anything is allocated for it.
    uint64_t left = 0;
    // When the stream cannot tell how many bytes are left, the claimed size is accepted here and
    // the length check on the read has to catch a short file.
    bool ok = !stream->GetBytesLeft(&left) || size <= left;
    if (ok) {
        try {
            out.resize(size);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ok = ok && (size == 0 || stream->Read(out.data(), 0, size) == size);
    files.Close(stream);
    if (!ok) {
        // clear alone keeps the capacity; shrinking asks for the memory of a possibly large failed
        // read to be given back too.
        out.clear();
        out.shrink_to_fit();
    }
    return ok;
}

namespace {

// Copies the bytes instead of dereferencing a cast pointer, so p needs no alignment. The value is
// taken in the machine's own byte order.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The record count of a table that starts with a uint32 count, bounded by the records the image
// really holds.
uint32_t BoundedCount(const std::vector<uint8_t>& image, size_t header, size_t recordSize)
{
    // Without this test the subtraction below would wrap around for a tiny image. The header must
    // be at least 4 bytes, since the count is read from the start of the image.
    if (image.size() < header)
        return 0;
    const uint64_t promised = ReadU32(image.data());
    // Whole records only: a 70-byte image with a 4-byte header and 28-byte records holds 66 / 28 =
    // 2, so a promised count of 5 becomes 2 and the 10 trailing bytes are ignored.
    const uint64_t held = (image.size() - header) / recordSize;
    return static_cast<uint32_t>(promised < held ? promised : held);
}

} // namespace

bool IsEffectSetTimeActive(const S_EFFECT_SET_ENTRY& set, int32_t hhmm)
{
    if (set.nStartTime == 0 || set.nEndTime == 0)
        return true;
    if (set.nStartTime <= set.nEndTime)
        return hhmm >= set.nStartTime && hhmm <= set.nEndTime;
    // A window over midnight needs only one side to hold: with 2200 to 600, 2330 passes the first
    // test, 300 passes the second, and 1200 fails both.
    return hhmm >= set.nStartTime || hhmm <= set.nEndTime;
}

int CEffectDataTables::LoadDefinitions(IFileDataManager& files)
{
    // Released before the read, so a failed load leaves an empty table rather than the previous
    // one.
    ReleaseDefinitions();
    std::vector<uint8_t> image;
    if (!ReadWholeEffectFile(files, kEffectDefinitionFileId, image))
        return 0;
    return AdoptDefinitionImage(std::move(image));
}

int CEffectDataTables::LoadDefinitionImage(const uint8_t* data, size_t size)
{
    return AdoptDefinitionImage(std::vector<uint8_t>(data, data + size));
}

int CEffectDataTables::AdoptDefinitionImage(std::vector<uint8_t>&& image)
{
    // Needed although LoadDefinitions has already released: LoadDefinitionImage comes here
    // directly, and emplace would otherwise keep stale entries of the old image.
    ReleaseDefinitions();
    m_DefinitionImage = std::move(image);
    const uint32_t n = BoundedCount(m_DefinitionImage, 4, sizeof(S_EFFECT_DEFINITION));
    for (uint32_t i = 0; i < n; ++i) {
        // The literal 28 must stay equal to the record size asserted in the header. The structs
        // are packed to 1 byte, so a record may be read at any offset.
        const auto* record = reinterpret_cast<const S_EFFECT_DEFINITION*>(m_DefinitionImage.data() + 4 + size_t(i) * 28);
        m_Definitions.emplace(record->nId, record); // the first record of an id stays
    }
    return 1;
}

int CEffectDataTables::LoadEffectSets(IFileDataManager& files)
{
    ReleaseEffectSets();
    std::vector<uint8_t> image;
    if (!ReadWholeEffectFile(files, kEffectSetFileId, image))
        return 0;
    return AdoptEffectSetImage(std::move(image));
}

int CEffectDataTables::LoadEffectSetImage(const uint8_t* data, size_t size)
{
    return AdoptEffectSetImage(std::vector<uint8_t>(data, data + size));
}

// The image is moved into the member before any record address is taken, because the map stores
// addresses inside that buffer. An image too short for its count gives an empty table and still
// returns 1.
int CEffectDataTables::AdoptEffectSetImage(std::vector<uint8_t>&& image)
{
    ReleaseEffectSets();
    m_SetImage = std::move(image);
    const uint32_t n = BoundedCount(m_SetImage, 4, sizeof(S_EFFECT_SET_ENTRY));
    for (uint32_t i = 0; i < n; ++i) {
        const auto* record = reinterpret_cast<const S_EFFECT_SET_ENTRY*>(m_SetImage.data() + 4 + size_t(i) * 48);
        m_Sets[record->nId] = record; // the last record of an id stays
    }
    return 1;
}

int CEffectDataTables::LoadGroups(IFileDataManager& files)
{
    ReleaseGroups();
    std::vector<uint8_t> image;
    if (!ReadWholeEffectFile(files, kEffectGroupFileId, image))
        return 0;
    return AdoptGroupImage(std::move(image));
}

int CEffectDataTables::LoadGroupImage(const uint8_t* data, size_t size)
{
    return AdoptGroupImage(std::vector<uint8_t>(data, data + size));
}

// One key may own many records; they are appended in file order, so a group lists its entries as
// the file does.
int CEffectDataTables::AdoptGroupImage(std::vector<uint8_t>&& image)
{
    ReleaseGroups();
    m_GroupImage = std::move(image);
    const uint32_t n = BoundedCount(m_GroupImage, 4, sizeof(S_EFFECT_GROUP_ENTRY));
    for (uint32_t i = 0; i < n; ++i) {
        const auto* record = reinterpret_cast<const S_EFFECT_GROUP_ENTRY*>(m_GroupImage.data() + 4 + size_t(i) * 12);
        m_Groups[record->nGroupKey].push_back(record);
    }
    return 1;
}

int CEffectDataTables::LoadCategories(IFileDataManager& files)
{
    ReleaseCategories();
    std::vector<uint8_t> image;
    if (!ReadWholeEffectFile(files, kEffectCategoryFileId, image))
        return 0;
    return AdoptCategoryImage(std::move(image));
}

int CEffectDataTables::LoadCategoryImage(const uint8_t* data, size_t size)
{
    return AdoptCategoryImage(std::vector<uint8_t>(data, data + size));
}

// Unlike the other tables this one has a checked 12-byte header (tag, version, count) and no map:
// ids are positions in the record array.
int CEffectDataTables::AdoptCategoryImage(std::vector<uint8_t>&& image)
{
    ReleaseCategories();
    // Taken before the move, since the record count below still needs it.
    const size_t size = image.size();
    if (size <= 11)
        return 0;
    // The bytes are held even if the header check then fails, but m_pCategories stays null, so
    // GetCategory answers with the default entry.
    m_CategoryImage = std::move(image);
    const uint8_t* data = m_CategoryImage.data();
    if (std::memcmp(data, "VECP", 4) != 0 || std::memcmp(data + 4, "0100", 4) != 0)
        return 0;
    int32_t count;
    std::memcpy(&count, data + 8, sizeof(count));
    const uint64_t held = (size - 12) / sizeof(S_EFFECT_CATEGORY);
    // A zero or negative count gives an empty table that still counts as loaded. Otherwise the
    // smaller number wins: 48 bytes hold (48 - 12) / 12 = 3 records, so a count of 5 becomes 3.
    m_nCategoryCount = count <= 0 ? 0 : static_cast<uint32_t>(uint64_t(count) < held ? uint64_t(count) : held);
    m_pCategories = reinterpret_cast<const S_EFFECT_CATEGORY*>(m_CategoryImage.data() + 12);
    return 1;
}

const S_EFFECT_DEFINITION* CEffectDataTables::FindDefinition(uint32_t id) const
{
    const auto it = m_Definitions.find(id);
    return it == m_Definitions.end() ? nullptr : it->second;
}

const S_EFFECT_SET_ENTRY* CEffectDataTables::FindEffectSet(uint32_t id) const
{
    const auto it = m_Sets.find(id);
    return it == m_Sets.end() ? nullptr : it->second;
}

const CEffectDataTables::Group& CEffectDataTables::FindGroup(uint32_t key) const
{
    // One shared empty group lets the method return a reference for a missing key without
    // inserting into the map.
    static const Group s_Empty;
    const auto it = m_Groups.find(key);
    return it == m_Groups.end() ? s_Empty : it->second;
}

const S_EFFECT_CATEGORY& CEffectDataTables::GetCategory(int32_t id) const
{
    // Ids start at 1. With 4 records, id 4 reads record 3 and id 5 takes the default. Testing id
    // <= 0 first keeps a negative id from turning into a huge unsigned number.
    if (id <= 0 || !m_pCategories || static_cast<uint32_t>(id) > m_nCategoryCount)
        return kDefaultCategory;
    const S_EFFECT_CATEGORY& record = m_pCategories[id - 1];
    // The index selects one of the six counters: any other value takes the default entry.
    if (record.nIndex < 0 || record.nIndex >= kEffectCategoryCount)
        return kDefaultCategory;
    return record;
}

// The index and the image go together, since the entries point into the image's buffer; the other
// release methods keep the same rule.
void CEffectDataTables::ReleaseDefinitions()
{
    m_Definitions.clear();
    m_DefinitionImage.clear();
    m_DefinitionImage.shrink_to_fit();
}

void CEffectDataTables::ReleaseEffectSets()
{
    m_Sets.clear();
    m_SetImage.clear();
    m_SetImage.shrink_to_fit();
}

void CEffectDataTables::ReleaseGroups()
{
    m_Groups.clear();
    m_GroupImage.clear();
    m_GroupImage.shrink_to_fit();
}

void CEffectDataTables::ReleaseCategories()
{
    m_pCategories = nullptr;
    m_nCategoryCount = 0;
    m_CategoryImage.clear();
    m_CategoryImage.shrink_to_fit();
}

void CEffectDataTables::ReleaseAll()
{
    ReleaseGroups();
    ReleaseDefinitions();
    ReleaseEffectSets();
    ReleaseCategories();
}
