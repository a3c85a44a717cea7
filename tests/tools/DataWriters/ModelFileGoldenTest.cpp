// Golden image of the smallest model file: one root node, one vertex buffer of three 32-byte
// vertices, three 16-bit indices with their padding, one layout, one palette entry, one submesh
// and one list-0 mesh group with an item of pass "STD"; read back through a real device.
#include "GoldenImage.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/ModelFixtures.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <cstring>
#include <memory>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

#define F_0 0x00, 0x00, 0x00, 0x00
#define F_1 0x00, 0x00, 0x80, 0x3F
#define F_M1 0x00, 0x00, 0x80, 0xBF
#define F_HALF 0x00, 0x00, 0x00, 0x3F
#define W(n) n, 0x00, 0x00, 0x00

const Bytes kModelFile = {
    '_', 'M', '1', 'G',           // 0   magic
    '2', '3', '0', '0',           // 4   version
    0x80, 0x02, 0x00, 0x00,       // 8   file size 640
    W(24),                        // 12  first chunk at 24
    W(0),                         // 16  reserved
    W(3),                         // 20  three chunks
    'F', 'M', '1', 'G',           // 24  counts chunk
    '0', '0', '0', '0',           // 28  version
    W(140),                       // 32  size 140
    W(1), W(1), W(1), W(0),       // 36  f0 index entries (first kind) 1, f1 largest skeleton 1 node,
                                  //     f2 one skeleton, f3 no type-1 records
    W(0), W(0), W(1), W(1),       // 52  f4 no matrices, f5 no texture lists, f6 one vertex buffer,
                                  //     f7 one mesh-group item
    W(0), W(0), W(0), W(1),       // 68  f8 f9 no parameter bytes, f10 no parameter sets, f11 one palette entry
    W(1), W(1), W(1), W(1),       // 84  f12 one layout buffer index, f13 one palette, f14 one layout,
                                  //     f15 one index buffer
    W(1), W(1), W(1), W(0),       // 100 f16 one mesh group, f17 one range, f18 one submesh, f19 no parameters
    W(1), W(0), W(0), W(0),       // 116 f20 one item submesh index, f21 f22 no shapes, f23 no ponytails
    W(0), W(0), W(0), W(0),       // 132 f24 f25 f26 f27
    W(0), W(0), W(0), W(1),       // 148 f28 f29 f30, f31 index entries (second kind) 1
    'S', 'M', '1', 'G',           // 164 skeleton chunk
    '0', '0', '0', '0',           // 168 version
    W(80),                        // 172 size 80
    W(32),                        // 176 node records at chunk offset 32
    0x00, 0x00, 0x00, 0x00,       // 180 w0 0, w1 0
    0x01, 0x00, 0x01, 0x00,       // 184 w2 one node, w3 one entry
    0x01, 0x00, 0x00, 0x00,       // 188 w4 one entry, w5 0 (recomputed)
    0x00, 0x00, 0xFF, 0xFF,       // 192 index table: 0, -1
    F_1, F_1, F_1,                // 196 node 0: scale (1, 1, 1)
    0xFF, 0xFF, 0xFF, 0xFF,       // 208 parent -1 (root)
    F_0, F_0, F_0, F_1,           // 212 rotation (0, 0, 0, 1)
    F_0, F_0, F_0,                // 228 translation (0, 0, 0)
    F_0,                          // 240 one more float
    'G', 'M', '1', 'G',           // 244 geometry chunk
    '2', '0', '0', '0',           // 248 version "2000": no usage words, short group header
    0x8C, 0x01, 0x00, 0x00,       // 252 size 396
    W(0), W(0),                   // 256 two words not used
    F_M1, F_M1, F_0,              // 264 bounds minimum (-1, -1, 0)
    F_1, F_1, F_0,                // 276 bounds maximum (1, 1, 0)
    W(6),                         // 288 six sections
    W(4), W(120),                 // 292 section 4 (vertex buffers), 120 bytes
    W(1),                         // 300 one buffer
    W(0), W(32), W(3),            // 304 word not used, stride 32, three vertices
    F_M1, F_M1, F_0, F_0, F_0, F_1, F_0, F_1,   // 316 (-1, -1, 0) normal (0, 0, 1) uv (0, 1)
    F_1, F_M1, F_0, F_0, F_0, F_1, F_1, F_1,    // 348 (1, -1, 0) normal (0, 0, 1) uv (1, 1)
    F_0, F_1, F_0, F_0, F_0, F_1, F_HALF, F_0,  // 380 (0, 1, 0) normal (0, 0, 1) uv (0.5, 0)
    W(5), W(40),                  // 412 section 5 (layouts), 40 bytes
    W(1),                         // 420 one layout
    W(1), W(0),                   // 424 one vertex buffer: 0
    W(2),                         // 432 two elements
    0x00, 0x00, 0x00, 0x00,       // 436 stream 0, offset 0
    0x02, 0x00, 0x00, 0x00,       // 440 FLOAT3, byte not read, POSITION, index 0
    0x00, 0x00, 0x18, 0x00,       // 444 stream 0, offset 24
    0x01, 0x00, 0x05, 0x00,       // 448 FLOAT2, byte not read, TEXCOORD, index 0
    W(6), W(28),                  // 452 section 6 (palettes), 28 bytes
    W(1),                         // 460 one palette
    W(1), W(0), W(0), W(0),       // 464 one entry: node 0, 0, 0
    W(7), W(28),                  // 480 section 7 (index buffers), 28 bytes
    W(1),                         // 488 one buffer
    W(3), W(16),                  // 492 three 16-bit indices
    0x00, 0x00, 0x01, 0x00,       // 500 indices 0, 1
    0x02, 0x00, 0x00, 0x00,       // 504 index 2, two padding bytes
    W(8), W(68),                  // 508 section 8 (submeshes), 68 bytes
    W(1),                         // 516 one submesh
    W(0), W(0), W(0), W(0),       // 520 words 0-3: flags, layout 0, palette 0, word 3
    W(0), W(0), W(0), W(0),       // 536 words 4-7: word 4, parameter set 0, material 0, index buffer 0
    W(1),                         // 552 one range
    W(3), W(0), W(0), W(0), W(1), // 556 triangle list, base 0, minimum 0, start 0, one triangle
    W(9), W(64),                  // 576 section 9 (mesh groups), 64 bytes
    W(1),                         // 584 one group
    W(0), W(0), W(6), W(1), W(0), // 588 skeleton 0, list 0, material kind 6 (a decal), one item of the
                                  //     first kind, none of the second
    'S', 'T', 'D', 0x00,          // 608 pass name "STD", zero-padded to 16
    W(0), W(0), W(0),             // 612
    W(0), W(0),                   // 624 i4 0, i5 0
    W(1), W(0),                   // 632 one submesh: 0
};

#undef F_0
#undef F_1
#undef F_M1
#undef F_HALF
#undef W

using testing_support::FloatBytes;

tools::S_M1G_MODEL GoldenModel()
{
    tools::S_M1G_MODEL m;
    tools::S_M1G_SKELETON s;
    s.table0 = {0};
    s.table1 = {-1};
    s.nodes.resize(1);
    m.skeletons.push_back(s);
    m.bGeometry = true;
    m.geometryVersion = "2000";
    m.boundsMin = {-1.0f, -1.0f, 0.0f};
    m.boundsMax = {1.0f, 1.0f, 0.0f};
    tools::S_M1G_VERTEX_BUFFER vb;
    vb.nStride = 32;
    vb.nCount = 3;
    vb.data = FloatBytes({-1, -1, 0, 0, 0, 1, 0, 1, 1, -1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0.5f, 0});
    m.vertexBuffers.push_back(vb);
    tools::S_M1G_LAYOUT layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}, {0, 24, 1, 0, 5, 0}};
    m.layouts.push_back(layout);
    m.palettes.push_back({{0, 0, 0}});
    testing_support::AddTriangleDraw(m, {3, 0, 0, 0, 1});
    m.groups.back().nWord2 = 6;
    return m;
}

class ModelDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_Device.Open(16, why)) << why;
        m_pDevice = m_Device.Device();
        m_pScene = qel2::CreateScene(m_pDevice, 1u << 20, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        m_pScene->SetPassName(0, "STD");
    }

    void TearDown() override
    {
        if (m_pScene)
            m_pScene->Release();
        m_Device.Close();
    }

    testing_support::SmallDevice m_Device;
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    qel2::CScene* m_pScene = nullptr;
};

template <class BUFFER> Bytes BufferBytes(BUFFER* buffer, uint32_t size)
{
    Bytes out;
    void* p = nullptr;
    if (FAILED(buffer->Lock(0, 0, &p, D3DLOCK_READONLY)))
        return out;
    out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
    buffer->Unlock();
    return out;
}

} // namespace

TEST(ModelFileGolden, WriterLaysOutEveryChunkAndSectionAsTheHandMadeImage)
{
    EXPECT_TRUE(SameBytes(kModelFile, tools::WriteM1gFile(GoldenModel())));
}

TEST_F(ModelDevice, ReaderTakesEveryFieldOfTheHandMadeImage)
{
    qel2::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Open(kModelFile.data(), 0, uint32_t(kModelFile.size())));
    qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(stream.GetRemaining(), 0u);

    EXPECT_EQ(model->GetMinimum().x, -1.0f);
    EXPECT_EQ(model->GetMinimum().w, 1.0f);
    EXPECT_EQ(model->GetMaximum().y, 1.0f);

    ASSERT_EQ(model->GetVertexBufferCount(), 1u);
    EXPECT_EQ(model->GetVertexStride(0), 32u);
    ASSERT_NE(model->GetVertexStream(0), nullptr);
    EXPECT_TRUE(SameBytes(Bytes(kModelFile.begin() + 316, kModelFile.begin() + 412),
                          BufferBytes(model->GetVertexStream(0)->GetBuffer(), 96)));

    ASSERT_EQ(model->GetIndexBufferCount(), 1u);
    qel2::CDX9IndexStream* ib = model->GetIndexStream(0);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib->GetFormat(), D3DFMT_INDEX16);
    EXPECT_TRUE(SameBytes(Bytes(kModelFile.begin() + 500, kModelFile.begin() + 506), BufferBytes(ib->GetBuffer(), 6)));

    ASSERT_EQ(model->GetLayoutCount(), 1u);
    uint32_t buffers = 0;
    EXPECT_EQ(model->GetLayoutBuffers(0, &buffers)[0], 0u);
    EXPECT_EQ(buffers, 1u);
    qel2::CDX9VertexDeclaration* decl = model->GetLayoutDeclaration(0);
    ASSERT_NE(decl, nullptr);
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = MAXD3DDECLLENGTH;
    ASSERT_EQ(decl->GetDeclaration()->GetDeclaration(elements, &count), D3D_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(elements[0].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(elements[0].Usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(elements[1].Offset, 24);
    EXPECT_EQ(elements[1].Type, D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(elements[1].Usage, D3DDECLUSAGE_TEXCOORD);

    ASSERT_EQ(model->GetPaletteCount(), 1u);
    uint32_t entries = 0;
    EXPECT_EQ(model->GetPalette(0, &entries)[0], 0u);
    EXPECT_EQ(entries, 1u);
    ASSERT_EQ(model->GetSubmeshCount(), 1u);
    EXPECT_EQ(model->GetSubmesh(0)->anWord[8], 1u);
    EXPECT_EQ(model->GetSubmesh(0)->GetItems()[0], 3u);
    EXPECT_EQ(model->GetSubmesh(0)->GetItems()[4], 1u);

    ASSERT_EQ(model->GetGroupCount(0), 1u);
    EXPECT_EQ(model->GetGroupCount(1), 0u);
    const qel2::S_MODEL_GROUP* group = model->GetGroup(0, 0);
    EXPECT_EQ(group->nItems0, 1u);
    EXPECT_EQ(group->nItems1, 0u);
    EXPECT_EQ(group->nPaletteSize, 1u);
    // The short header's ranges come from the palette: node 0 only, none of the other skeleton.
    EXPECT_EQ(group->nRange0First, 0);
    EXPECT_EQ(group->nRange0Count, 1u);
    EXPECT_EQ(group->nRange1First, -1);
    EXPECT_EQ(group->nRange1Count, 0u);
    EXPECT_EQ(group->nMaterialKind, 6u);
    const qel2::S_MODEL_SKELETON* skeleton = model->At<qel2::S_MODEL_SKELETON>(group->nSkeleton);
    EXPECT_EQ(skeleton->anWord[2], 1);
    EXPECT_EQ(skeleton->anWord[5], 1) << "w5 is recomputed from the node count and the second table";
    EXPECT_EQ(skeleton->GetIndexTable()[1], -1);
    const qel2::S_MODEL_NODE* node = model->At<qel2::S_MODEL_NODE>(group->nNodes);
    EXPECT_EQ(node->nParent, -1);
    EXPECT_EQ(node->afRotation[3], 1.0f);
    const qel2::S_MODEL_ITEM* item = model->GetItem(group, 0);
    EXPECT_EQ(item->nPass, 0u);
    EXPECT_EQ(item->nPaletteOffset, 0u);
    EXPECT_EQ(item->nSubmeshCount, 1u);
    EXPECT_EQ(item->GetSubmeshes()[0], 0u);
    model->Release();
}

TEST_F(ModelDevice, EveryTruncationOfTheHandMadeImageLoadsAsNullAndLeavesNothingBehind)
{
    const uint32_t free = m_pScene->GetPool().GetLargestFreeBlock();
    const int32_t objects = m_pDevice->GetPool().CountAllocations();
    for (size_t n = 0; n < kModelFile.size(); ++n) {
        qel2::CByteArrayInputStream stream;
        stream.Open(kModelFile.data(), 0, uint32_t(n));
        qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
        EXPECT_EQ(model, nullptr) << "length " << n;
        if (model)
            model->Release();
        ASSERT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), free) << "length " << n;
        ASSERT_EQ(m_pDevice->GetPool().CountAllocations(), objects) << "length " << n;
    }
}

}  // namespace CALYXO_TEST_FILE
#undef F_0
#undef F_1
#undef F_M1
#undef F_HALF
#undef W
