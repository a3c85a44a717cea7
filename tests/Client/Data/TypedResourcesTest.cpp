/*
 * Drives the load and release callbacks of the typed blocks the way a blob cache does, mostly on
 * images that are built in memory and then damaged word by word. CBlob copies an image, runs the
 * load callback on the copy, and later releases and frees it, so a test reads the outcome from
 * Loaded() and the relocated block. The object list test also depends on the global map numbers
 * and a global object builder, and the last test goes through the real caches; both put the shared
 * state back at the end.
 */
#include "Client/Data/Resources/TypedResources.h"

#include "Client/Data/Formats/TerrainGrid.h"
#include "ResourceTestSupport.h"
#include "Support/TestInputs.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;

// Overwrites four bytes at a byte position, which need not be aligned; at + 4 must not exceed the
// length.
void Put(Bytes& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Runs a load callback on a copy of the bytes, as the cache would, and releases it after.
class CBlob {
public:
    CBlob(const Bytes& bytes, ResourceBlobLoadFn load, ResourceBlobReleaseFn release = nullptr)
    {
        m_Blob = {1, static_cast<uint32_t>(bytes.size()), static_cast<uint8_t*>(std::malloc(bytes.size() + 1)),
                  release, nullptr};
        std::memcpy(m_Blob.pBytes, bytes.data(), bytes.size());
        m_bLoaded = load(m_Blob);
    }
    ~CBlob()
    {
        // A refused block is freed without a release. The release has to come before the free
        // because it may still read the block; a test that releases early sets pRelease to null
        // first.
        if (m_bLoaded && m_Blob.pRelease)
            m_Blob.pRelease(m_Blob);
        std::free(m_Blob.pBytes);
    }
    bool Loaded() const { return m_bLoaded; }
    uint8_t* Data() { return m_Blob.pBytes; }
    S_RESOURCE_BLOB& Blob() { return m_Blob; }

private:
    S_RESOURCE_BLOB m_Blob;
    bool m_bLoaded;
};

Bytes SmallTcf()
{
    tools::S_TCF_DESC d;
    d.nRows = d.nColumns = 1;
    d.heights = {0, 0, 0, 0};
    d.flags = {0};
    return tools::BuildTcf(d);
}

// An offset counts as inside the block only when it is smaller than the block size. With size
// itself the word at 12 stays as it was and the getter gives null; with size - 1 the table is the
// last byte of the block.
TEST(TypedResources, AnOffsetEqualToTheBlockSizeIsKeptAndOneLessIsRelocated)
{
    Bytes image = tools::BuildOlf(Bytes{1, 2, 3, 4});
    const uint32_t size = static_cast<uint32_t>(image.size());
    Put(image, 12, size);
    {
        CBlob blob(image, OnLoadOlf);
        ASSERT_TRUE(blob.Loaded());
        EXPECT_EQ(ReadBlockWord(blob.Data() + 12), size) << "left as stored";
        EXPECT_EQ(GetOlfTable(blob.Data()), nullptr);
    }
    Put(image, 12, size - 1);
    CBlob blob(image, OnLoadOlf);
    ASSERT_TRUE(blob.Loaded());
    EXPECT_EQ(GetOlfTable(blob.Data()), blob.Data() + size - 1);
}

TEST(TypedResources, MotionTreeWithoutRootLoadsWithANullRoot)
{
    // The data block is there and the node list is empty: a missing root is a valid state, so
    // readers must test for null.
    CBlob blob(tools::BuildMot(Bytes{1, 2, 3, 4}, {}), OnLoadMot);
    ASSERT_TRUE(blob.Loaded());
    EXPECT_EQ(GetMotRoot(blob.Data()), nullptr);
    EXPECT_NE(GetMotDataBlock(blob.Data()), nullptr);
}

TEST(TypedResources, MotionTreeWithACycleASharedChildOrTooDeepIsRefused)
{
    // Children are named by their index in the list passed to BuildMot, so a is 0 and b is 1.
    tools::S_MOT_NODE_DESC a, b;
    a.children[0] = 1;
    b.children[7] = 0;   // back to the root
    EXPECT_FALSE(CBlob(tools::BuildMot({}, {a, b}), OnLoadMot).Loaded()) << "cycle";

    tools::S_MOT_NODE_DESC root, leaf;
    root.children[0] = 1;
    root.children[1] = 1;   // the same child twice
    EXPECT_FALSE(CBlob(tools::BuildMot({}, {root, leaf}), OnLoadMot).Loaded()) << "shared child";

    // The chain has two nodes more than the limit, each the child in slot 3 of the one before it;
    // the loop stops early so that the last has no child.
    std::vector<tools::S_MOT_NODE_DESC> chain(kMotMaxDepth + 2);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i].children[3] = static_cast<int>(i + 1);
    EXPECT_FALSE(CBlob(tools::BuildMot({}, chain), OnLoadMot).Loaded()) << "too deep";
    chain.resize(kMotMaxDepth);
    // After the cut the last node still names a node that is gone, so its link is removed.
    chain.back().children[3] = -1;
    CBlob deep(tools::BuildMot({}, chain), OnLoadMot);
    ASSERT_TRUE(deep.Loaded()) << "as deep as allowed";
    uint8_t* node = GetMotRoot(deep.Data());
    int depth = 0;
    while (node) {
        ++depth;
        node = GetMotChild(deep.Data(), node, 3);
    }
    EXPECT_EQ(depth, static_cast<int>(kMotMaxDepth));
}

// One fault per kind of image; each is refused without touching memory outside the block.
TEST(TypedResources, BrokenImagesOfEveryKindAreRefused)
{
    tools::S_TDF_MESH_DESC mesh;
    mesh.verticesA.push_back({});
    mesh.subMeshes.push_back({1, {0, 0, 0}});
    const Bytes tdf = tools::BuildTdf({mesh});
    tools::S_MOT_NODE_DESC root;
    root.children[0] = 1;
    const Bytes mot = tools::BuildMot({}, {root, {}});
    const Bytes odf = tools::BuildOdf({{}});
    const Bytes mpf = tools::BuildMpf({{1, {2}}});
    tools::S_OPF_ENTRY_DESC entry;
    entry.parts.push_back({0, 0});
    const Bytes opf = tools::BuildOpf({entry});
    const Bytes ogf = tools::BuildOgf({{7, {}}});
    const Bytes tcf = SmallTcf();

    struct SCase {
        const char* what;
        const Bytes* image;
        ResourceBlobLoadFn load;
        std::function<void(Bytes&)> breakIt;
    };
    const uint32_t kHuge = 0x7FFFFFFF;
    // Several values are large enough to wrap in 32 bits: 0x71C71C72 x 36 comes to 8, 0x80000001 x
    // 2 to 2, and 0x10000 x 0x10000 to 0. A size check made with 32-bit products would take these
    // huge counts for tiny ones.
    const SCase cases[] = {
        {"wrong tag", &mot, OnLoadMot, [](Bytes& b) { b[7] = 'X'; }},
        {"block size beyond the bytes", &mot, OnLoadMot, [](Bytes& b) { Put(b, 8, uint32_t(b.size() + 1)); }},
        {"block size below the header", &tcf, OnLoadTcf, [](Bytes& b) { Put(b, 8, 20); }},
        {"MOT child outside", &mot, OnLoadMot, [](Bytes& b) { Put(b, 24 + 48, uint32_t(b.size())); }},
        {"MOT child overlapping the end", &mot, OnLoadMot, [](Bytes& b) { Put(b, 24 + 48, 92 + 40); }},
        {"MOT data word outside", &mot, OnLoadMot, [](Bytes& b) { Put(b, 24 + 80, 0xFFFFFFF0u); }},
        {"TDF mesh count", &tdf, OnLoadTdf, [=](Bytes& b) { Put(b, 36, kHuge); }},
        {"TDF node outside", &tdf, OnLoadTdf, [](Bytes& b) { Put(b, 44, 0xFFFFFF00u); }},
        {"TDF sub-mesh count", &tdf, OnLoadTdf, [=](Bytes& b) { Put(b, 48 + 64, kHuge); }},
        {"TDF vertex count x 36", &tdf, OnLoadTdf, [](Bytes& b) { Put(b, 120 + 8, 0x71C71C72u); }},
        {"TDF index count x 2", &tdf, OnLoadTdf, [](Bytes& b) { Put(b, 168 + 20, 0x80000001u); }},
        {"ODF record count", &odf, OnLoadOdf, [=](Bytes& b) { Put(b, 24, kHuge); }},
        {"MPF model count", &mpf, OnLoadMpf, [=](Bytes& b) { Put(b, 24, kHuge); }},
        {"MPF model outside", &mpf, OnLoadMpf, [](Bytes& b) { Put(b, 28, 0xFFFFFF00u); }},
        {"OPF entry outside", &opf, OnLoadOpf, [](Bytes& b) { Put(b, 28, 0xFFFFFF00u); }},
        {"OPF part count", &opf, OnLoadOpf, [=](Bytes& b) { Put(b, 32 + 84, kHuge); }},
        {"OGF entry outside", &ogf, OnLoadOgf, [](Bytes& b) { Put(b, 24, 0xFFFFFF00u); }},
        {"OGF entry count", &ogf, OnLoadOgf, [=](Bytes& b) { Put(b, 20, kHuge); }},
        {"TCF cells below 1000", &tcf, OnLoadTcf, [](Bytes& b) { Put(b, 36 + 4, 999); }},
        {"TCF rows", &tcf, OnLoadTcf, [](Bytes& b) { Put(b, 36 + 12, 0xFFFFFFFFu); }},
        {"TCF grid outside", &tcf, OnLoadTcf, [](Bytes& b) { Put(b, 32, uint32_t(b.size() - 4)); }},
        {"TCF coarse grid", &tcf, OnLoadTcf, [](Bytes& b) { Put(b, 24, 0x10000); Put(b, 28, 0x10000); }},
    };
    for (const SCase& c : cases) {
        // Without this control a case could pass because its image never loaded at all, whatever
        // breakIt changed.
        EXPECT_TRUE(CBlob(*c.image, c.load).Loaded()) << c.what << ": the unbroken image loads";
        Bytes broken = *c.image;
        c.breakIt(broken);
        EXPECT_FALSE(CBlob(broken, c.load).Loaded()) << c.what;
    }
}

TEST(TypedResources, StructuresThatTheFixUpWouldRewriteAfterTheirCheckAreRefused)
{
    // The first node claims 65 sub-meshes: its offset list then runs over its vertex block and
    // sub-meshes, whose counts the fix-up rewrites as it turns the list into block offsets.
    tools::S_TDF_MESH_DESC mesh;
    mesh.verticesA.assign(3, {});
    mesh.verticesB.assign(2, {});
    mesh.subMeshes.push_back({1, {0, 1, 2}});
    mesh.secondList.push_back({2, {2, 1, 0}});
    Bytes image = tools::BuildTdf({mesh, mesh});
    EXPECT_TRUE(CBlob(image, OnLoadTdf, OnReleaseTdf).Loaded());
    // Byte 64 of a node is its sub-mesh count, and with two meshes the first node starts at 56;
    // 0x41 is 65.
    Put(image, 56 + 64, 0x41);
    EXPECT_FALSE(CBlob(image, OnLoadTdf, OnReleaseTdf).Loaded());
}

namespace {

// An MPF20001 block: the words from 12 on as given.
Bytes MpfBlock(std::vector<uint32_t> words)
{
    Bytes b = {'M', 'P', 'F', '2', '0', '0', '0', '1'};
    // The words start at 12, behind the 8-byte tag and the size word at 8, so words[i] lands at 12
    // + 4i and nine words make a 48-byte block.
    b.resize(12 + 4 * words.size(), 0);
    Put(b, 8, static_cast<uint32_t>(b.size()));
    for (size_t i = 0; i < words.size(); ++i)
        Put(b, 12 + 4 * i, words[i]);
    return b;
}

} // namespace

// The model table may not overlap the header: relocating its entry 0 would rewrite the header's
// table word, and the readers would follow a table that was never relocated. What the readers
// follow after relocation is checked, not the offsets the fix-up started from.
TEST(TypedResources, ModelSetTablesOverlappingTheHeaderOrRewrittenByTheirRelocationAreRefused)
{
    // words[1], at 16, is the table's offset. The table has its model count at + 4 and its entries
    // from + 8, stored relative to the table. In the first case the table is at 20 and entry 12
    // leads to the model at 32. In the last, entry 4 leads to 24, whose texture count at 28 is the
    // entry itself: as 4 it fits, 24 + 8 + 16 = 48, but relocated to 24 it needs 128 bytes.
    const struct {
        const char* what;
        Bytes image;
        bool loads;
    } cases[] = {
        {"table right after the header", MpfBlock({0, 20, 0, 1, 12, 5, 1, 7, 0}), true},
        {"table at 8: entry 0 is the table word, which becomes 16, where entries 0x10 and 40 wait",
         MpfBlock({1, 8, 2, 0x10, 40, 0, 0, 0, 0x10000000u}), false},
        {"table at 16: its first word is the table word", MpfBlock({0, 16, 0, 0, 0, 0, 0, 0, 0}), false},
        {"table at 12", MpfBlock({0, 12, 0, 0, 0, 0, 0, 0, 0}), false},
        {"model record whose texture count is the entry word that relocation rewrites",
         MpfBlock({0, 20, 0, 1, 4, 1, 0, 0, 0}), false},
    };
    for (const auto& c : cases) {
        CBlob blob(c.image, OnLoadMpf);
        EXPECT_EQ(blob.Loaded(), c.loads) << c.what;
        if (!blob.Loaded())
            continue;
        // Every model the readers reach has its textures inside the block.
        uint8_t* block = blob.Data();
        for (int32_t i = 0; i < GetMpfModelCount(block); ++i)
            if (const uint8_t* model = GetMpfModel(block, i)) {
                uint32_t textures = 0;
                std::memcpy(&textures, model + 4, 4);
                // The sum is done in 64 bits so that a large count cannot wrap into range. For the
                // first case it is 32 + 8 + 4 = 44 of 48 bytes.
                EXPECT_LE(uint64_t(model - block) + 8 + 4 * uint64_t(textures), c.image.size()) << c.what;
            }
    }
}

// The robustness runner's model-set input, loaded as its mpf format does.
TEST(TypedResources, TheRunnersModelSetWithATableInsideTheHeaderIsRefused)
{
    const Bytes bytes = testing_support::ReadTestInput("runner-mpf-13782531.bin");
    // At least 20 bytes means the table's offset at 16 is complete.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_FALSE(CBlob(bytes, OnLoadMpf).Loaded());
}

// Writes each call down as text and hands out the address of its own member, so a release shows
// whether it got back the object that was built.
class CRecordingBuilder : public IPlacedObjectBuilder {
public:
    std::vector<std::string> calls;
    int object = 0;
    void* BuildPlacedObject(uint32_t id, uint32_t key, uint32_t placementSet, uint32_t modelSet,
                            const float transform[16]) override
    {
        calls.push_back("build " + std::to_string(id) + " " + std::to_string(key) + " " + std::to_string(placementSet)
                        + " " + std::to_string(modelSet) + " " + std::to_string(int(transform[12])));
        return &object;
    }
    void ReleasePlacedObject(uint32_t id, void* p) override
    {
        calls.push_back("release " + std::to_string(id) + (p == &object ? " object" : " none"));
    }
};

TEST(TypedResources, ObjectListBuildsItsObjectsOnlyWhileAMapIsCurrent)
{
    CRecordingBuilder builder;
    SetPlacedObjectBuilder(&builder);
    tools::S_ODF_RECORD_DESC record;
    record.nObjectId = 9;
    record.nPlacementKey = 4;
    record.nState = 2;
    record.transform[12] = 30;
    const Bytes image = tools::BuildOdf({record});

    g_CurrentMapNumbers = {};
    {
        CBlob blob(image, OnLoadOdf, OnReleaseOdf);
        ASSERT_TRUE(blob.Loaded());
        EXPECT_TRUE(builder.calls.empty()) << "no map is current";
    }
    EXPECT_EQ(builder.calls, std::vector<std::string>{"release 9 none"}) << "its field node is still detached";

    builder.calls.clear();
    g_CurrentMapNumbers.nObjectModelSet = 1;
    g_CurrentMapNumbers.nObjectPlacementSet = 3;
    {
        CBlob blob(image, OnLoadOdf, OnReleaseOdf);
        ASSERT_TRUE(blob.Loaded());
        EXPECT_EQ(builder.calls, std::vector<std::string>{"build 9 4 3 1 30"});
        uint8_t* r = GetOdfRecord(GetOdfRecordTable(blob.Data()), 0);
        EXPECT_EQ(ReadBlockWord(r + 8), 1u);
        // Releases by hand while the bytes are still allocated, so the cleared record can be
        // looked at.
        blob.Blob().pRelease(blob.Blob());
        // Keeps the destructor from releasing the block a second time.
        blob.Blob().pRelease = nullptr;
        EXPECT_EQ(builder.calls.back(), "release 9 object");
        for (int i = 0; i < 120; ++i)
            EXPECT_EQ(r[i], 0) << "the released record is cleared";
    }
    g_CurrentMapNumbers = {};
    SetPlacedObjectBuilder(nullptr);
}

TEST(TypedResources, GettersReadThroughTheirCachesAndNumberZeroGivesNull)
{
    restest::CMemoryFiles files;
    files.files[kTcfGroup + 1] = SmallTcf();
    files.files[kOpfGroup + 2] = tools::BuildOpf({{}});
    // Number 0 does have a file here, so the null below comes from the number and not from a
    // missing file.
    files.files[kTcfGroup + 0] = SmallTcf();
    SetBlobCacheFiles(&files);
    EXPECT_EQ(GetTcfResource(0), nullptr);
    EXPECT_EQ(files.opens[kTcfGroup], 0) << "number 0 is no lookup";
    EXPECT_NE(GetTcfResource(1), nullptr);
    EXPECT_EQ(GetTcfResource(1), GetTcfResource(1));
    // Three calls for number 1 open its file once.
    EXPECT_EQ(files.opens[kTcfGroup + 1], 1);
    EXPECT_EQ(g_MapDataCache.GetCount(), 1u);
    EXPECT_NE(GetOpfResource(2), nullptr);
    EXPECT_EQ(g_PlacementCache.GetCount(), 1u);
    EXPECT_EQ(GetMotResource(5), nullptr);
    // The caches are emptied and the source detached before files, a local, goes away.
    ClearBlobCaches();
    SetBlobCacheFiles(nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
