#pragma once
// The game table set: the eight tagged tables that character appearance and the actor code
// look things up in, the index of the built-in id list, and the EIT10001 block of the table
// cache. Main thread only.
#include "Client/Data/Formats/MotionInterruptRules.h"
#include "Client/Data/Formats/TaggedTable.h"

#include <cstdint>
#include <map>

struct S_RESOURCE_BLOB;
struct S_MODEL_DATA_BLOCK;

// One entry of the built-in id list.
struct S_BUILTIN_ID {
    uint16_t nId;
    int32_t nKind; // 1..14 (0 in the first entry)
    int32_t nFlag; // 0 or 1
    int32_t nValue;
};

constexpr int32_t kBuiltInIdCount = 339;
// The built-in id list, in program order.
const S_BUILTIN_ID* GetBuiltInIdList();

// ((flag != 0) x 16 + (kind AND 15)) x 65536 + the id as 16 bits.
constexpr uint32_t PackIdKey(uint16_t id, int32_t kind, int32_t flag)
{
    return ((flag != 0 ? 16u : 0u) + (static_cast<uint32_t>(kind) & 15u)) * 65536u + id;
}

class CGameTableSet {
public:
    CGameTableSet() = default;
    ~CGameTableSet() { Unload(); }
    CGameTableSet(const CGameTableSet&) = delete;
    CGameTableSet& operator=(const CGameTableSet&) = delete;

    // The whole model data set in its order: the BODT image (resource 43) with its BODF blocks
    // (a missing image fails before any table is read), the id index, the eight tables (the
    // first that does not load fails), the motion interruption rules (a file that cannot be
    // read leaves none; one that is malformed fails), then the WAPT image (resource 26). 1 when
    // all loaded.
    int32_t Load(IFileDataManager& files);
    // Empties the tables, frees the WAPT image, then the BODT image's BODF blocks and the image.
    void Unload();
    const S_MODEL_DATA_BLOCK* GetBodt() const { return m_pBodt; }
    const S_MODEL_DATA_BLOCK* GetWapt() const { return m_pWapt; }

    // Enters each entry of the built-in id list under its packed key, keeping the first
    // position of a key.
    void BuildIdIndex();
    // The same over another list of count entries.
    void BuildIdIndex(const S_BUILTIN_ID* list, int32_t count);
    // The list position of the first entry with this packed key, or -1.
    int32_t FindIdIndex(uint32_t packedKey) const;

    // Reads the eight tables, stopping at the first failure (tables already read stay):
    // SKT10001, CMT10001, MTRT0001, PCP10001, PCT10001, MST10001, NPC20001, NPCT0001.
    // 1 when all eight loaded, else 0.
    int LoadTables(IFileDataManager& files);
    // Clears the eight tables and the index.
    void UnloadTables();
    // Reads the motion interruption rules: 1 when read or when the file cannot be read (no
    // rules then), 0 for a malformed file.
    int LoadInterruptRules(IFileDataManager& files);

    CTaggedTable m_Skt;
    CTaggedTable m_Cmt;
    CTaggedTable m_Mtrt;
    CTaggedTable m_Pcp;
    CTaggedTable m_Pct;
    CTaggedTable m_Mst;
    CTaggedTable m_Npc2;
    CTaggedTable m_Npct;
    CMotionInterruptRules m_InterruptRules;

private:
    std::map<uint32_t, int32_t> m_IdIndex;
    S_MODEL_DATA_BLOCK* m_pBodt = nullptr;
    S_MODEL_DATA_BLOCK* m_pWapt = nullptr;
};

// The actor code calls the set its model data set.
using CActorModelDataSet = CGameTableSet;

// The EIT10001 block (file 0x01050016).
constexpr uint32_t kEitFileId = 0x01050016u;
constexpr uint32_t kEitHeaderSize = 16;

// Load callback of the table cache for the EIT10001 block: refuses a block with a wrong tag
// or an offset table past its end (it is then treated as missing).
bool LoadEitBlock(S_RESOURCE_BLOB& blob);
inline bool OnTable01050016Loaded(S_RESOURCE_BLOB& blob) { return LoadEitBlock(blob); }
// The EIT10001 block from the table cache, read on first use; null when it cannot be loaded.
const S_RESOURCE_BLOB* GetTable01050016();
// The number of entry offsets in the block.
int32_t GetEitEntryCount(const S_RESOURCE_BLOB* block);
// Entry i of the block and the bytes from it to the block's end; null for an offset of 0 or
// at or beyond the block size, or an index outside the table.
const uint8_t* GetEitEntry(const S_RESOURCE_BLOB* block, int32_t i, uint32_t* room = nullptr);
