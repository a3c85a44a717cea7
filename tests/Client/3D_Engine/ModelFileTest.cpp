// Model files read into the scene pool on a real device: a model with every chunk and section,
// the edge cases of the format, a truncation sweep and one broken file per unsafe field. Every
// refused file must leave the scene pool at its starting free size and no engine resource of
// the device behind.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "DeviceFixture.h"
#include "Support/ModelFixtures.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

using testing_support::FloatBytes;

// One triangle, one skeleton: the smallest drawable model.
tools::S_M1G_MODEL SmallModel()
{
    // The skeleton has one node and the vertex buffer holds three positions of 12 bytes each.
    // AddTriangleDraw supplies the rest that a drawable model needs: the index buffer, the submesh
    // and a group with one item. The tests below change these by index 0, so the order of what is
    // added here matters to them.
    tools::S_M1G_MODEL m;
    tools::S_M1G_SKELETON s;
    s.table0 = {0};
    s.table1 = {-1};
    s.nodes.resize(1);
    m.skeletons.push_back(s);
    m.bGeometry = true;
    m.geometryVersion = "2000";
    tools::S_M1G_VERTEX_BUFFER vb;
    vb.nStride = 12;
    vb.nCount = 3;
    vb.data = FloatBytes({-1, -1, 0, 1, -1, 0, 0, 1, 0});
    m.vertexBuffers.push_back(vb);
    tools::S_M1G_LAYOUT layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}};
    m.layouts.push_back(layout);
    m.palettes.push_back({{0, 0, 0}});
    testing_support::AddTriangleDraw(m, {3, 0, 0, 0, 1});
    return m;
}

// Every chunk and section: two skeletons, matrices, type-1 records, texture lists, parameters,
// two palettes (one with entries of the other skeleton), a list-1 twin, cloth, a ponytail and
// collision shapes.
tools::S_M1G_MODEL FullModel()
{
    tools::S_M1G_MODEL m = SmallModel();
    // Version 1500 selects the long group header, which stores the four range numbers set further
    // down. With the 2000 of the small model they would be worked out from the palettes.
    m.geometryVersion = "1500";
    tools::S_M1G_SKELETON s2;
    s2.table0 = {0, 1, 2};
    s2.table1 = {-1, 1};    // a second chain of length 1: w5 = 3 - (1 + 1) = 1
    s2.nodes.resize(3);
    s2.nodes[1].nParent = 0;
    s2.nodes[2].nParent = 1;
    // The gap pushes the node records away from the end of the index table, so a loader that
    // assumed they follow directly would read the wrong bytes.
    s2.nGapBytes = 8;
    m.skeletons.push_back(s2);
    m.bMatrices = true;
    m.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    std::array<uint8_t, 64> r1 = {};
    r1[0] = 0xAB;
    m.records1.push_back(r1);
    m.textureLists.push_back({0, 3, 4, {{0, 1, 2}, {1, 1, 2}}});
    tools::S_M1G_PARAM p;
    p.name = "vDiffuse";
    p.nC = 1;
    p.nD = 2;
    p.value = FloatBytes({1, 0.5f, 0.25f, 1});
    tools::S_M1G_PARAM q;
    q.name = "k";
    // Three bytes are no multiple of four, so this value shows that sizes are kept exactly and not
    // rounded.
    q.value = {1, 2, 3};
    m.paramSets.push_back({p, q});
    m.vertexBuffers[0].nUsage = 0;
    m.palettes.push_back({{1, 0, 0}, {2, 0, 0}, {0x80000004u, 0, 0}});
    tools::S_M1G_SUBMESH sm2;
    // Word 2 picks the palette, here the second one with three entries.
    sm2.words[2] = 1;
    sm2.words[6] = 0;
    sm2.ranges.push_back({3, 0, 0, 0, 1});
    m.submeshes.push_back(sm2);
    m.groups[0].nSkeleton = 1;
    m.groups[0].ranges = {5, 2, 7, 3};
    tools::S_M1G_ITEM item2;
    item2.pass = "LEAF";
    item2.submeshes = {1};
    m.groups[0].items.push_back(item2);
    // The twin is a copy of the group with its LEAF item dropped. A list-1 group may have fewer
    // items than the list-0 group it mirrors, but not more.
    tools::S_M1G_GROUP twin = m.groups[0];
    twin.nList = 1;
    twin.items.pop_back();
    twin.nFirstKind = 1;
    m.groups.insert(m.groups.begin(), twin); // list 1 before list 0 in the file
    m.bCloth = true;
    tools::S_M1G_CLOTH c;
    c.positions = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    c.neighbours.assign(48, 7);
    c.mArray.assign(48, 9);
    c.indices3 = {1};
    c.indices4 = {2, 3};
    c.indices5 = {4};
    m.cloth.push_back(c);
    tools::S_M1G_PONYTAIL t;
    t.nodes.assign(64, 5);
    t.indices = {8, 9, 10};
    m.ponytails.push_back(t);
    m.bShapes = true;
    // Floats 4 to 6 hold the wanted lengths of three rows, which start at floats 8, 12 and 16. The
    // rows are given with other lengths so that the scaling done on load can be seen.
    std::array<float, 24> shape = {};
    shape[4] = 2.0f;
    shape[5] = 3.0f;
    shape[6] = 4.0f;
    shape[8] = 10.0f;  // row 0 along x, length 10 -> 2
    shape[13] = 0.5f;  // row 1 along y, length 0.5 -> 3
    shape[16] = 3.0f;  // row 2 (3, 0, 4), length 5 -> 4
    shape[18] = 4.0f;
    m.shapeGroups.push_back({77, {shape}});
    return m;
}

// Looks at every byte offset, not only aligned ones, and compares raw bytes, so a tag may contain
// zeros. Tags are given in file order, which is the reverse of their usual spelling as a number.
// The result is the first match at or after the start, or npos.
size_t FindTag(const Bytes& b, const char* tag, size_t from = 0)
{
    for (size_t i = from; i + 4 <= b.size(); i += 1)
        if (std::memcmp(&b[i], tag, 4) == 0)
            return i;
    return std::string::npos;
}

// Overwrites four bytes in the machine's own byte order. There is no bounds check: the offset must
// lie at least four bytes before the end, so a tag searched for with FindTag has to exist.
void Put32(Bytes& b, size_t at, uint32_t v)
{
    std::memcpy(&b[at], &v, 4);
}

// Stands in for a game's renaming rule: XSTD becomes STD and any other name stays as it is. The
// user value is the address of an int32_t that receives the list number on every call, renamed or
// not.
void PassFallback(char name[16], int32_t list, uintptr_t user)
{
    if (std::strcmp(name, "XSTD") == 0) {
        // The whole 16-byte field is cleared first so that no letters of the longer old name stay
        // behind the new one.
        std::memset(name, 0, 16);
        std::strcpy(name, "STD");
    }
    *reinterpret_cast<int32_t*>(user) = list;
}

// Adds a scene with its pass names to the device fixture. The two baselines, the scene pool's free
// size and the device pool's allocation count, let each test prove that a load left nothing
// behind.
class ModelFileTest : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        test3d::DeviceTest::SetUp();
        m_pScene = qel2::CreateScene(m_pDevice, 1u << 20, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        // A pass is known by its place in this table, and the tests use those numbers: STD is 0
        // and LEAF is 16.
        const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                                "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                                "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
        for (int i = 0; i < 22; ++i)
            m_pScene->SetPassName(i, passes[i]);
        // The baselines are taken last, after the scene and its pass names have used whatever
        // memory they need.
        m_nFree = m_pScene->GetPool().GetLargestFreeBlock();
        m_nDeviceObjects = m_pDevice->GetPool().CountAllocations();
    }
    void TearDown() override
    {
        // The scene goes before the device it was created on, and the check covers a SetUp that
        // failed before there was a scene.
        if (m_pScene)
            m_pScene->Release();
        test3d::DeviceTest::TearDown();
    }

    qel2::CModelData* Load(const Bytes& file)
    {
        // The stream only has to live for the call, while the returned model outlasts it and is
        // the caller's to release. The result of Open is not checked, so an empty file reaches the
        // loader as a stream with nothing to read.
        qel2::CByteArrayInputStream stream;
        stream.Open(file.data(), 0, uint32_t(file.size()));
        return m_pScene->LoadModelData(&stream, 1);
    }
    // A refused file leaves nothing behind.
    ::testing::AssertionResult Refused(const Bytes& file)
    {
        qel2::CModelData* model = Load(file);
        if (model) {
            model->Release();
            return ::testing::AssertionFailure() << "the file loaded";
        }
        // The largest free block returns to its old size only if every piece was freed and merged
        // again, so one comparison covers all allocations of the load.
        if (m_pScene->GetPool().GetLargestFreeBlock() != m_nFree)
            return ::testing::AssertionFailure() << "the scene pool did not get its block back";
        if (m_pDevice->GetPool().CountAllocations() != m_nDeviceObjects)
            return ::testing::AssertionFailure() << "device objects were left behind";
        return ::testing::AssertionSuccess();
    }

    qel2::CScene* m_pScene = nullptr;
    uint32_t m_nFree = 0;
    int32_t m_nDeviceObjects = 0;
};

}  // namespace

TEST_F(ModelFileTest, AModelWithEveryChunkAndSectionReadsBackWhole)
{
    qel2::CModelData* model = Load(tools::WriteM1gFile(FullModel()));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetMatrixCount(), 1u);
    // Row 3 of the matrix was written as 5, 6, 7, 1, so its second number is 6.
    EXPECT_EQ(model->GetMatrices()[0].m[3][1], 6.0f);
    ASSERT_EQ(model->GetRecord1Count(), 1u);
    EXPECT_EQ(model->GetRecords1()[0], 0xAB);
    ASSERT_EQ(model->GetTextureListCount(), 1u);
    EXPECT_EQ(model->GetTextureList(0)->nCount, 2);
    EXPECT_EQ(model->GetTextureList(0)->nA, 3);
    EXPECT_EQ(model->GetTextureList(0)->anItems[1][0], 1u);
    uint32_t params = 0;
    const qel2::S_MODEL_PARAM* set = model->GetParamSet(0, &params);
    ASSERT_EQ(params, 2u);
    // The name is read with its stored length, so nothing here depends on a closing zero.
    EXPECT_EQ(std::string(model->At<char>(set[0].nName), set[0].nNameLength), "vDiffuse");
    EXPECT_EQ(set[0].nValueSize, 16u);
    EXPECT_EQ(model->At<float>(set[0].nValue)[1], 0.5f);
    EXPECT_EQ(set[1].nValueSize, 3u);
    EXPECT_EQ(model->At<uint8_t>(set[1].nValue)[2], 3);

    // List 1 was first in the file but sits after list 0; it mirrors group 0 of list 0.
    ASSERT_EQ(model->GetGroupCount(0), 1u);
    ASSERT_EQ(model->GetGroupCount(1), 1u);
    const qel2::S_MODEL_GROUP* g0 = model->GetGroup(0, 0);
    const qel2::S_MODEL_GROUP* g1 = model->GetGroup(1, 0);
    EXPECT_EQ(g0->nItems0 + g0->nItems1, 2u);
    EXPECT_EQ(model->GetItem(g0, 1)->nPass, 16u) << "LEAF";
    // The group's palettes lie one after the other: the first item's has one entry, so the LEAF
    // item's starts at 1.
    EXPECT_EQ(model->GetItem(g0, 1)->nPaletteOffset, 1u);
    EXPECT_EQ(g0->nPaletteSize, 4u);
    // The twin has lost its LEAF item but still reports 1 + 3 = 4 entries, because its size comes
    // from the list-0 group and not from its own items.
    EXPECT_EQ(g1->nPaletteSize, 4u);
    EXPECT_EQ(g0->nRange0First, 5) << "the long header keeps g5..g8 as written";
    EXPECT_EQ(g0->nRange1Count, 3u);
    const qel2::S_MODEL_SKELETON* skeleton = model->At<qel2::S_MODEL_SKELETON>(g0->nSkeleton);
    EXPECT_EQ(skeleton->anWord[2], 3);
    EXPECT_EQ(skeleton->anWord[5], 1) << "the second chain's nodes get no matrices of their own";
    EXPECT_EQ(model->At<qel2::S_MODEL_NODE>(g0->nNodes)[2].nParent, 1) << "nodes found past the gap";

    ASSERT_EQ(model->GetClothCount(), 1u);
    const qel2::S_MODEL_CLOTH* cloth = model->GetCloth(0);
    EXPECT_EQ(cloth->anData[1], 2u);
    EXPECT_EQ(model->At<float>(cloth->nPositions)[4], 1.0f);
    EXPECT_EQ(model->At<uint8_t>(cloth->nNeighbours)[47], 7);
    // The two index lists 1 and 2, 3 were written apart but are stored as one run, so its third
    // entry is 3.
    EXPECT_EQ(model->At<uint32_t>(cloth->nIndices34)[2], 3u);
    EXPECT_EQ(model->At<uint32_t>(cloth->nIndices5)[0], 4u);
    ASSERT_EQ(model->GetPonytailCount(), 1u);
    EXPECT_EQ(model->At<uint32_t>(model->GetPonytail(0)->nIndices)[2], 10u);

    ASSERT_EQ(model->GetShapeGroupCount(), 1u);
    const qel2::S_MODEL_SHAPE_GROUP* shapes = model->GetShapeGroup(0);
    EXPECT_EQ(shapes->nWord0, 77u);
    const float* f = model->At<float>(shapes->nShapes);
    EXPECT_FLOAT_EQ(f[8], 2.0f);
    EXPECT_FLOAT_EQ(f[13], 3.0f);
    // The row (3, 0, 4) has length 5 and is wanted with length 4, so it is scaled by 4 / 5: 3
    // becomes 2.4 and 4 becomes 3.2.
    EXPECT_FLOAT_EQ(f[16], 2.4f);
    EXPECT_FLOAT_EQ(f[18], 3.2f);
    model->Release();
    EXPECT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), m_nFree);
    EXPECT_EQ(m_pDevice->GetPool().CountAllocations(), m_nDeviceObjects);
}

TEST_F(ModelFileTest, EveryTruncationOfAModelLoadsAsNullAndLeavesNothingBehind)
{
    // Every shorter length is tried, from the empty file up to one byte missing, so cuts that fall
    // exactly between two chunks are refused as well. The small and the full model together take
    // the cut through each chunk kind that the writer produces here.
    for (const Bytes& file : {tools::WriteM1gFile(SmallModel()), tools::WriteM1gFile(FullModel())}) {
        for (size_t n = 0; n < file.size(); ++n)
            ASSERT_TRUE(Refused(Bytes(file.begin(), file.begin() + n))) << "length " << n << " of " << file.size();
    }
}

TEST_F(ModelFileTest, EachUnsafeFieldIsRefusedWithoutACrash)
{
    using Model = tools::S_M1G_MODEL;
    // Each case starts from a model that loads and spoils a single thing. Some change the model
    // before it is written; others patch the finished bytes, for sizes and counts that the writer
    // works out by itself. For example, 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits
    // and would pass a naive size check. For w5 with one node, a last entry of 5 gives 1 - (5 + 1)
    // = -5, and -3 gives 1 - (-3 + 1) = 3, above the node count.
    const struct {
        const char* what;
        std::function<Bytes()> make;
    } cases[] = {
        {"nine skeletons", [] { Model m = SmallModel(); m.skeletons.resize(9, m.skeletons[0]); return tools::WriteM1gFile(m); }},
        {"group of a skeleton not read", [] { Model m = SmallModel(); m.groups[0].nSkeleton = 1; return tools::WriteM1gFile(m); }},
        {"group list 2", [] { Model m = SmallModel(); m.groups[0].nList = 2; return tools::WriteM1gFile(m); }},
        {"texture list of nine items", [] { Model m = SmallModel(); m.textureLists.push_back({0, 0, 0, std::vector<std::array<uint32_t, 3>>(9)}); return tools::WriteM1gFile(m); }},
        {"layout of seventeen elements", [] { Model m = SmallModel(); m.layouts[0].elements.resize(17, m.layouts[0].elements[0]); return tools::WriteM1gFile(m); }},
        {"8-bit indices", [] { Model m = SmallModel(); m.indexBuffers[0].nBits = 8; return tools::WriteM1gFile(m); }},
        {"item submesh past the table", [] { Model m = SmallModel(); m.groups[0].items[0].submeshes = {1}; return tools::WriteM1gFile(m); }},
        {"submesh palette past the table", [] { Model m = SmallModel(); m.submeshes[0].words[2] = 1; return tools::WriteM1gFile(m); }},
        {"list-1 group without a twin", [] { Model m = SmallModel(); m.groups[0].nList = 1; return tools::WriteM1gFile(m); }},
        {"list-1 group with more items than its twin", [] { Model m = SmallModel(); tools::S_M1G_GROUP g = m.groups[0]; g.nList = 1; g.items.push_back(g.items[0]); m.groups.push_back(g); return tools::WriteM1gFile(m); }},
        {"w5 below zero", [] { Model m = SmallModel(); m.skeletons[0].table1 = {-1, 5}; return tools::WriteM1gFile(m); }},
        {"w5 above the node count", [] { Model m = SmallModel(); m.skeletons[0].table1 = {-1, -3}; return tools::WriteM1gFile(m); }},
        {"negative node count", [] { Model m = SmallModel(); Bytes b = tools::WriteM1gFile(m); b[FindTag(b, "SM1G") + 20] = 0xFF; b[FindTag(b, "SM1G") + 21] = 0xFF; return b; }},
        {"node records before the index table", [] { Model m = SmallModel(); Bytes b = tools::WriteM1gFile(m); Put32(b, FindTag(b, "SM1G") + 12, 8); return b; }},
        {"vertex bytes overflowing 32 bits", [] { Model m = SmallModel(); m.vertexBuffers[0].nStride = 0x10000; m.vertexBuffers[0].nCount = 0x10000; m.vertexBuffers[0].data.clear(); return tools::WriteM1gFile(m); }},
        {"index count past the section", [] { Model m = SmallModel(); Bytes b = tools::WriteM1gFile(m); size_t s7 = 0; while ((s7 = FindTag(b, "\x07\0\0\0", s7 + 1)) != std::string::npos && b[s7 + 12] != 3) {} Put32(b, s7 + 12, 0x40000000u); return b; }},
        {"chunk size below its header", [] { Bytes b = tools::WriteM1gFile(SmallModel()); Put32(b, FindTag(b, "SM1G") + 8, 11); return b; }},
        {"chunk size past the stream", [] { Bytes b = tools::WriteM1gFile(SmallModel()); Put32(b, FindTag(b, "GM1G") + 8, 0x7FFFFFF0u); return b; }},
        {"first chunk inside the header", [] { Bytes b = tools::WriteM1gFile(SmallModel()); Put32(b, 12, 20); return b; }},
        {"counts chunk of the wrong size", [] { Bytes b = tools::WriteM1gFile(SmallModel()); Put32(b, 32, 144); return b; }},
        {"counts that do not cover the file", [] { std::array<uint32_t, 32> zero = {}; return tools::WriteM1gFile(SmallModel(), &zero); }},
        {"cloth count past the chunk", [] { Model m = FullModel(); Bytes b = tools::WriteM1gFile(m); Put32(b, FindTag(b, "ONUN") + 24, 0x01000000u); return b; }},
        {"cloth block size past the chunk", [] { Model m = FullModel(); Bytes b = tools::WriteM1gFile(m); Put32(b, FindTag(b, "ONUN") + 20, 0x7FFFFFFFu); return b; }},
        {"shape group count past the chunk", [] { Model m = FullModel(); Bytes b = tools::WriteM1gFile(m); Put32(b, FindTag(b, "LLOC") + 24, 0x10000000u); return b; }},
        {"shape count past the chunk", [] { Model m = FullModel(); Bytes b = tools::WriteM1gFile(m); Put32(b, FindTag(b, "LLOC") + 32, 0x10000000u); return b; }},
        {"shape row of length zero", [] { Model m = FullModel(); m.shapeGroups[0].shapes[0][13] = 0.0f; return tools::WriteM1gFile(m); }},
        {"parameter shorter than its name", [] { Model m = FullModel(); Bytes b = tools::WriteM1gFile(m); size_t at = FindTag(b, "vDif") - 16; Put32(b, at, 10); return b; }},
        {"unknown section shorter than its header", [] { Model m = SmallModel(); m.extraSections.push_back({77, "0000", {}}); Bytes b = tools::WriteM1gFile(m); Put32(b, b.size() - 4, 4); return b; }},
        {"unregistered pass without a fallback", [] { Model m = SmallModel(); m.groups[0].items[0].pass = "NOPE"; return tools::WriteM1gFile(m); }},
        {"second geometry chunk", [] { Model m = SmallModel(); Bytes b = tools::WriteM1gFile(m); size_t g = FindTag(b, "GM1G"); Bytes chunk(b.begin() + g, b.end()); b.insert(b.end(), chunk.begin(), chunk.end()); Put32(b, 20, 4); return b; }},
    };
    // The cases share one scene, so a refusal that left something behind would also show up in
    // those after it. The checks go on after a failure, and the text names the case.
    for (const auto& c : cases)
        EXPECT_TRUE(Refused(c.make())) << c.what;
}

TEST_F(ModelFileTest, ChunkCountOneGivesOnlyTheHead)
{
    Bytes file = tools::WriteM1gFile(SmallModel());
    // Offset 20 of the file holds the number of chunks. The remaining bytes are still there, but
    // the loader must stop after the first chunk and accept the result, with all geometry tables
    // empty.
    Put32(file, 20, 1);
    qel2::CModelData* model = Load(file);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetGroupCount(0), 0u);
    EXPECT_EQ(model->GetVertexBufferCount(), 0u);
    EXPECT_EQ(model->GetMinimum().w, 1.0f);
    model->Release();
}

TEST_F(ModelFileTest, UnknownChunksAndSectionsAreSkippedAndAnEmptyShapeChunkLetsTheNextChunkRead)
{
    tools::S_M1G_MODEL m = SmallModel();
    m.extraSections.push_back({0x1234, "0000", {1, 2, 3, 4, 5, 6}});
    tools::S_M1G_RAW unknown{0x4B4E554A, "0100", {9, 9, 9}};
    // The first four bytes are a shape count of zero and the 0xEE bytes are leftovers within the
    // chunk. The loader has to go on from the chunk's stated size and not from where it stopped
    // reading.
    tools::S_M1G_RAW emptyShapes{0x434F4C4C, "0000", {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}};
    tools::S_M1G_RAW matrices{0x47314D4D, "0000", {}};
    // A matrix count of 1 in little-endian bytes, followed by the sixteen floats 0 to 15, so that
    // the last cell of the matrix must read 15.
    matrices.body = {1, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const Bytes f = FloatBytes({float(i)});
        matrices.body.insert(matrices.body.end(), f.begin(), f.end());
    }
    // The matrices come last on purpose of the check: they can only be read correctly if both
    // chunks before them were stepped over by exactly their size.
    m.extraChunks = {unknown, emptyShapes, matrices};
    qel2::CModelData* model = Load(tools::WriteM1gFile(m));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetShapeGroupCount(), 0u);
    ASSERT_EQ(model->GetMatrixCount(), 1u);
    EXPECT_EQ(model->GetMatrices()[0].m[3][3], 15.0f);
    EXPECT_EQ(model->GetSubmeshCount(), 1u);
    model->Release();
}

TEST_F(ModelFileTest, AnUnregisteredPassLoadsOnlyWhenTheFallbackRenamesIt)
{
    tools::S_M1G_MODEL m = SmallModel();
    m.groups[0].items[0].pass = "XSTD";
    const Bytes file = tools::WriteM1gFile(m);
    EXPECT_TRUE(Refused(file));
    int32_t list = -1;
    // The scene keeps the address of the local list, so that variable must stay alive for every
    // load made while this fallback is set.
    m_pScene->SetPassNameFallback(PassFallback, reinterpret_cast<uintptr_t>(&list));
    qel2::CModelData* model = Load(file);
    ASSERT_NE(model, nullptr);
    // The value was -1 before, so 0 shows both that the fallback ran and that it was told the list
    // of the group.
    EXPECT_EQ(list, 0);
    EXPECT_EQ(model->GetItem(model->GetGroup(0, 0), 0)->nPass, 0u);
    model->Release();
    m.groups[0].items[0].pass = "YSTD";
    EXPECT_TRUE(Refused(tools::WriteM1gFile(m))) << "a rename that still matches nothing";
}

TEST_F(ModelFileTest, BothGroupHeaderFormsGiveThePaletteRanges)
{
    // Without the long header the ranges come from the palette: entries 3 and 6 span 3 to 6, so
    // first 3 and count 6 - 3 + 1 = 4. An entry with the top bit set belongs to the second range,
    // so 0x80000002 gives first 2 and count 1. The long header's 10, 1, 20, 2 are taken as they
    // stand, even though they disagree with the palette.
    for (const char* version : {"1500", "2000"}) {
        tools::S_M1G_MODEL m = SmallModel();
        m.geometryVersion = version;
        m.palettes[0] = {{3, 0, 0}, {6, 0, 0}, {0x80000002u, 0, 0}};
        m.groups[0].ranges = {10, 1, 20, 2};
        qel2::CModelData* model = Load(tools::WriteM1gFile(m));
        ASSERT_NE(model, nullptr) << version;
        const qel2::S_MODEL_GROUP* g = model->GetGroup(0, 0);
        const bool longForm = std::string(version) == "1500";
        EXPECT_EQ(g->nRange0First, longForm ? 10 : 3) << version;
        EXPECT_EQ(g->nRange0Count, longForm ? 1u : 4u) << version;
        EXPECT_EQ(g->nRange1First, longForm ? 20 : 2) << version;
        EXPECT_EQ(g->nRange1Count, longForm ? 2u : 1u) << version;
        EXPECT_EQ(g->nPaletteSize, 3u);
        model->Release();
    }
}

TEST_F(ModelFileTest, RemappingTexturesCallsEachItemShaderOncePerTextureReference)
{
    // Records each texture entry it is handed. The object lives on the stack, so its Release only
    // counts and never deletes.
    class CCountingShader : public qel2::IPassShader {
    public:
        int32_t AddRef() override { return ++m_nRefs; }
        int32_t Release() override { return --m_nRefs; }
        void EndPass() override {}
        void RemapTexture(qel2::S_DX9_TEX_ENTRY* t) override { m_Seen.push_back(t); }
        int32_t m_nRefs = 1;
        std::vector<qel2::S_DX9_TEX_ENTRY*> m_Seen;
    } shader;
    qel2::CModelData* model = Load(tools::WriteM1gFile(FullModel()));
    ASSERT_NE(model, nullptr);
    qel2::CDX9TexContext* textures = m_pDevice->CreateTexContext(2, 2, 0);
    ASSERT_NE(textures, nullptr);
    model->SetTextures(textures);
    // The model now holds its own reference, which keeps the context valid for the GetEntry calls
    // below. That is why the model is released last.
    textures->Release();
    m_pScene->SetPassShader(16, &shader); // "LEAF": only the list-0 group has an item of it
    m_pScene->RemapModelTextures(model);
    // The texture list has two items, naming textures 0 and 1, and the only LEAF item sits in list
    // 0. That gives two calls, in the order of the list.
    ASSERT_EQ(shader.m_Seen.size(), 2u);
    EXPECT_EQ(shader.m_Seen[0], textures->GetEntry(0));
    EXPECT_EQ(shader.m_Seen[1], textures->GetEntry(1));
    // The shader is taken out of the scene before the test ends, because the scene is released in
    // TearDown, when this stack object no longer exists.
    m_pScene->SetPassShader(16, nullptr);
    model->Release();
}

}  // namespace CALYXO_TEST_FILE
