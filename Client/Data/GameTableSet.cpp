#include "Client/Data/GameTableSet.h"

#include "Client/Data/Files/WholeFileRead.h"
#include "Client/Data/ModelDataResources.h"
#include "Client/Data/ResourceCache.h"

#include <array>
#include <cstring>

namespace {

// Entries 0, 1 and 338 are fixed. The entries between them give the ids 258..594 in turn,
// their kinds running through 1..14 and their values through 0..3, the odd positions flagged;
// the sample actors use the first of them.
std::array<S_BUILTIN_ID, kBuiltInIdCount> MakeBuiltInIds()
{
    std::array<S_BUILTIN_ID, kBuiltInIdCount> list{};
    list[0] = {0, 0, 0, 0};
    list[1] = {257, 6, 0, 2};
    for (int32_t i = 2; i < kBuiltInIdCount - 1; ++i)
        list[static_cast<size_t>(i)] = {static_cast<uint16_t>(256 + i), 1 + (i - 2) % 14, i & 1, (i - 2) % 4};
    list[kBuiltInIdCount - 1] = {44, 6, 1, 3};
    return list;
}

const std::array<S_BUILTIN_ID, kBuiltInIdCount> s_BuiltInIds = MakeBuiltInIds();

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

const S_BUILTIN_ID* GetBuiltInIdList()
{
    return s_BuiltInIds.data();
}

void CGameTableSet::BuildIdIndex()
{
    BuildIdIndex(s_BuiltInIds.data(), kBuiltInIdCount);
}

void CGameTableSet::BuildIdIndex(const S_BUILTIN_ID* list, int32_t count)
{
    m_IdIndex.clear();
    for (int32_t i = 0; list && i < count; ++i) {
        const S_BUILTIN_ID& e = list[i];
        m_IdIndex.emplace(PackIdKey(e.nId, e.nKind, e.nFlag), i); // keeps the first position
    }
}

int32_t CGameTableSet::FindIdIndex(uint32_t packedKey) const
{
    const auto it = m_IdIndex.find(packedKey);
    return it == m_IdIndex.end() ? -1 : it->second;
}

int CGameTableSet::LoadTables(IFileDataManager& files)
{
    return ReadTaggedTableFile<TaggedTag::Skt>(m_Skt, files) && ReadTaggedTableFile<TaggedTag::Cmt>(m_Cmt, files) &&
                   ReadTaggedTableFile<TaggedTag::Mtrt>(m_Mtrt, files) &&
                   ReadTaggedTableFile<TaggedTag::Pcp>(m_Pcp, files) &&
                   ReadTaggedTableFile<TaggedTag::Pct>(m_Pct, files) &&
                   ReadTaggedTableFile<TaggedTag::Mst>(m_Mst, files) &&
                   ReadTaggedTableFile<TaggedTag::Npc2>(m_Npc2, files) &&
                   ReadTaggedTableFile<TaggedTag::Npct>(m_Npct, files)
               ? 1
               : 0;
}

void CGameTableSet::UnloadTables()
{
    for (CTaggedTable* t : {&m_Skt, &m_Cmt, &m_Mtrt, &m_Pcp, &m_Pct, &m_Mst, &m_Npc2, &m_Npct})
        t->Clear();
    m_InterruptRules.Clear();
    m_IdIndex.clear();
}

int CGameTableSet::LoadInterruptRules(IFileDataManager& files)
{
    m_InterruptRules.Clear();
    std::vector<uint8_t> bytes;
    // Without the file every motion may be cut off, as before the rules were kept.
    if (!ReadWholeDataFile(files, kMotionInterruptRulesFileId, bytes))
        return 1;
    return m_InterruptRules.Load(bytes.data(), bytes.size());
}

int32_t CGameTableSet::Load(IFileDataManager& files)
{
    Unload();
    m_pBodt = LoadBodtResource(files, kBodtResourceNumber);
    if (!m_pBodt)
        return 0;
    ResolveBodtEntries(files, m_pBodt);
    BuildIdIndex();
    if (!LoadTables(files) || !LoadInterruptRules(files))
        return 0;
    m_pWapt = LoadWaptResource(files, kWaptResourceNumber);
    return m_pWapt ? 1 : 0;
}

void CGameTableSet::Unload()
{
    UnloadTables();
    if (m_pWapt) {
        FreeBodtBuffer(m_pWapt);
        m_pWapt = nullptr;
    }
    if (m_pBodt) {
        FreeBodtEntries(m_pBodt);
        FreeBodtBuffer(m_pBodt);
        m_pBodt = nullptr;
    }
}

bool LoadEitBlock(S_RESOURCE_BLOB& blob)
{
    // An image with another tag is never relocated; as its offsets cannot be trusted as entries
    // it is refused like one whose offset table does not fit.
    return HasEitTag(blob.pBytes, blob.nSize) && RelocateOffsets(blob.pBytes, blob.nSize);
}

const S_RESOURCE_BLOB* GetTable01050016()
{
    return g_TableCache.Get(kEitFileId, &LoadEitBlock, nullptr);
}

int32_t GetEitEntryCount(const S_RESOURCE_BLOB* block)
{
    if (!block || !block->pBytes || block->nSize < kEitHeaderSize)
        return 0;
    return static_cast<int32_t>(ReadU32(block->pBytes + 12));
}

const uint8_t* GetEitEntry(const S_RESOURCE_BLOB* block, int32_t i, uint32_t* room)
{
    if (i < 0 || i >= GetEitEntryCount(block))
        return nullptr;
    // Offsets count from the block's start; the stored block size may not exceed the bytes held.
    uint32_t limit = ReadU32(block->pBytes + 8);
    if (limit > block->nSize)
        limit = block->nSize;
    const uint32_t offset = ReadU32(block->pBytes + kEitHeaderSize + 4u * static_cast<uint32_t>(i));
    if (offset == 0 || offset >= limit)
        return nullptr;
    if (room)
        *room = limit - offset;
    return block->pBytes + offset;
}
