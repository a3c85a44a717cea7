// The effect data tables: definitions, effect sets, groups and "VECP" categories, loaded by the
// effect-command task's tables and looked up over every id the seeds name; the " MBM"
// attachment-point map and the item glows, read by the effect families; and a table file read
// through the data manager with a size its index claims.
#include "RobustnessFormats.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/EffectDataTables.h"
#include "Client/Visual/Effects/ItemGlowTable.h"
#include "tools/DataWriters/Effects/EffectTableWriters.h"

namespace robust {

namespace {

// Serves four table kinds with one run body, since the loader comes in as a pointer to a member
// function. Each case gets tables of its own, so the lookups meet only what this one input left
// behind, and the kinds that were not loaded are asked as well.
SFormat Table(const char* name, Bytes seed, std::vector<SField> fields,
              int (CEffectDataTables::*load)(const uint8_t*, size_t))
{
    SFormat f;
    f.name = name;
    f.copiesInput = true;
    f.seeds.push_back({std::move(seed), std::move(fields)});
    f.run = [load](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CEffectDataTables tables;
        result.accepted = (tables.*load)(p, n) != 0;
        // The lookups run whether or not the load was accepted, so a refused image must leave the
        // tables able to answer. The value 7 is the id of the definition and set seeds; 0 and
        // 0xFFFFFFFF are the ends of the id range.
        for (uint32_t id : {0u, 1u, 7u, 2081u, 0xFFFFFFFFu}) {
            (void)tables.FindDefinition(id);
            (void)tables.FindEffectSet(id);
            for (const S_EFFECT_GROUP_ENTRY* e : tables.FindGroup(id))
                (void)e->nDefinition;
        }
        // GetCategory returns a reference, so even -1 and 1000000 must yield some category whose
        // index can be checked.
        for (int32_t id : {-1, 0, 1, 2, 3, 1000000}) {
            const S_EFFECT_CATEGORY& c = tables.GetCategory(id);
            // The index is tested at both ends: 0 and 5 pass, -1 and 6 fail the case.
            if (c.nIndex < 0 || c.nIndex > 5) {
                result.ok = false;
                result.problem = "a category outside the six counters";
            }
        }
    };
    return f;
}

// One effect table file opened through the data manager, whose index claims a size of its own:
// the input's first word is the claim, the rest the bytes the pack holds.
class CClaimedSizeFile : public IFileDataManager {
public:
    // Only the reported size is replaced. The base class still gets the true byte count n, so a
    // loader that trusts GetSize can ask for more, or less, than the stream has.
    class CStream : public CMemoryBlockInputStream {
    public:
        CStream(const uint8_t* p, uint32_t n, uint32_t claim) : CMemoryBlockInputStream(p, n), m_nClaim(claim) {}
        uint32_t GetSize() override { return m_nClaim; }

    private:
        uint32_t m_nClaim;
    };

    // Needs at least 4 bytes, or n - 4 would wrap; the run returns early on shorter input. The
    // bytes are borrowed, not copied, so the input must outlive this object and its streams.
    CClaimedSizeFile(const uint8_t* p, size_t n) : m_pBytes(p + 4), m_nSize(static_cast<uint32_t>(n - 4)), m_nClaim(U32At(p)) {}
    int Load(uint32_t, IFileRequest*) override { return 0; }
    // The file id is ignored: whichever table is asked for, the case's bytes are what comes back.
    // The stream belongs to this manager until Close deletes it.
    CSizedInputStream* Open(uint32_t) override
    {
        ++m_nOpen;
        return new CStream(m_pBytes, m_nSize, m_nClaim);
    }
    void Close(CSizedInputStream* stream) override
    {
        --m_nOpen;
        delete stream;
    }
    int OpenCount() const { return m_nOpen; }

private:
    const uint8_t* m_pBytes;
    uint32_t m_nSize;
    uint32_t m_nClaim;
    // Zero means that opens and closes balance. A stream left open makes it positive and one
    // closed twice negative, and the run's test for nonzero catches both.
    int m_nOpen = 0;
};

SFormat ClaimedSizeFormat(const Bytes& table)
{
    SFormat f;
    f.name = "effectfile";
    Bytes seed(4);
    // The size goes in low byte first: 300 bytes (0x12C) become 2C 01 00 00. The unmutated seed
    // thus claims exactly what it holds.
    for (int i = 0; i < 4; ++i)
        seed[i] = static_cast<uint8_t>(table.size() >> (8 * i));
    seed.insert(seed.end(), table.begin(), table.end());
    // The claimed size and the table's record count.
    f.seeds.push_back({seed, {{0, 4, false}, {4, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        if (n < 4)
            return;
        CClaimedSizeFile files(p, n);
        CEffectDataTables tables;
        result.accepted = tables.LoadDefinitions(files) != 0;
        (void)tables.FindDefinition(7);
        // Checked after refused loads too, since an early return in the loader is where a Close is
        // easily missed.
        if (files.OpenCount() != 0) {
            result.ok = false;
            result.problem = "the file was left open";
        }
    };
    return f;
}

SFormat AttachmentPointFormat()
{
    using tools::AttachKey;
    SFormat f;
    f.name = "mbm";
    f.copiesInput = true;
    tools::S_ATTACH_BLOCK_DESC a, b;
    a.nKey = AttachKey(0, 98, 1);
    a.points = {{3, 0.0f, 5.0f, 0.0f}, {13, 1.0f, 0.0f, 0.0f}};
    b.nKey = AttachKey(912, 3, 5);
    // Block a's two points of 16 bytes each fill offsets 20 to 51, which puts block b's key at 52
    // and its entry count at 56. Adding a point to a moves both field offsets below.
    b.points = {{3, 0.0f, 0.0f, 0.0f}};
    // The key count, both blocks' keys and entry counts.
    f.seeds.push_back({tools::BuildAttachmentPointMap({a, b}), {{8, 4, false}, {12, 4, false}, {16, 4, false},
                                                                {52, 4, false}, {56, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CAttachmentPointMap map;
        result.accepted = map.Parse(p, n);
        size_t points = 0;
        // These are the keys of the two seed blocks. A mutation that changes a key in the file
        // only makes its lookup miss.
        for (uint32_t key : {AttachKey(0, 98, 1), AttachKey(912, 3, 5)}) {
            if (const CAttachmentPointMap::PointList* list = map.FindKey(key)) {
                // Comparing nBone reads every listed point through its pointer, and the sum keeps
                // the comparison from being idle.
                for (const auto& point : *list)
                    points += static_cast<size_t>(point->nBone != 0x7FFFFFFF);
            }
        }
        // Every point read lies inside the file.
        if (points * sizeof(S_ATTACH_POINT) > n) {
            result.ok = false;
            result.problem = "more points than the file holds";
        }
    };
    return f;
}

SFormat ItemGlowFormat()
{
    SFormat f;
    f.name = "itemglow";
    f.copiesInput = true;
    f.seeds.push_back({tools::BuildItemGlowTable({{1, 40, 30, 0, 0}, {2, 10, 20, 12, 22}}), {{0, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CItemGlowTable table;
        result.accepted = table.LoadImage(p, n);
        for (uint32_t id : {0u, 1u, 2u, 0xFFFFFFFFu}) {
            if (const S_ITEM_GLOW* glow = table.Find(id))
                (void)glow->nLeftSize;
        }
        // The 4 is the count word ahead of the records. An empty table is exempt because a refused
        // input of, say, 2 bytes would otherwise fail on that word alone.
        if (table.GetCount() * sizeof(S_ITEM_GLOW) + 4 > n && table.GetCount() != 0) {
            result.ok = false;
            result.problem = "more glows than the file holds";
        }
    };
    return f;
}

} // namespace

std::vector<SFormat> EffectTableFormats()
{
    tools::S_EFFECT_DEFINITION_DESC d;
    d.nId = 7;
    tools::S_EFFECT_SET_DESC s;
    s.nId = 7;
    s.nStartTime = 2200;
    s.nEndTime = 400;
    // The definition and set seeds repeat one record, so their loaders meet a duplicate id without
    // any mutation. The category fields at 12 and 24 are the first words of the first two records,
    // each three words long.
    return {
        Table("effectdef", tools::BuildEffectDefinitionTable({d, d}), {{0, 4, false}},
              &CEffectDataTables::LoadDefinitionImage),
        Table("effectset", tools::BuildEffectSetTable({s, s}), {{0, 4, false}}, &CEffectDataTables::LoadEffectSetImage),
        Table("effectgroup", tools::BuildEffectGroupTable({{1, 7, 5}, {1, 8, 6}}), {{0, 4, false}},
              &CEffectDataTables::LoadGroupImage),
        Table("vecp", tools::BuildEffectCategoryTable({{0, 0, 10}, {5, 2, 3}, {2, 1, 4}}),
              {{8, 4, false}, {12, 4, false}, {24, 4, false}}, &CEffectDataTables::LoadCategoryImage),
        AttachmentPointFormat(),
        ItemGlowFormat(),
        ClaimedSizeFormat(tools::BuildEffectDefinitionTable({d, d})),
    };
}

} // namespace robust
