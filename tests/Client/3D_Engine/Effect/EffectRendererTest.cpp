// Building display-list items into vertices and batch records: reservation and commit, the
// quad and vertex-list builders, callbacks and transforms, and the items Build skips.
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

// Feeds hand-made effect items through CEffectRenderer::Build and checks the vertices and packed
// batch records it writes. The fixture owns the vertex array, the batch array and the node chain;
// Prepare lays the build buffer over the first two, and Build links the items in order and hands
// the renderer the first node. A second Build starts again at vertex 0 and batch 0. Callback slots
// live outside the fixture, so a test that fills one empties it again.
S_MATRIX44 Identity()
{
    S_MATRIX44 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

S_MATRIX44 Translation(float x, float y, float z)
{
    S_MATRIX44 m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

S_MATRIX44 Scale(float s)
{
    S_MATRIX44 m = Identity();
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    return m;
}

// The opcode stays 0 from the zeroed record, which is the billboard's. One width serves both
// sides, so the default 2 puts the edges one unit from the centre, and width 0 collapses all four
// corners onto it.
S_EFFECT_BILLBOARD Billboard(float x, float width = 2.0f)
{
    S_EFFECT_BILLBOARD b = {};
    b.quad.header.nDrawMode = 0;
    b.quad.header.nTextureIndex = 0x123;
    b.quad.header.nBlendIndex = 2;
    b.quad.nColor = 0xFF102030u;
    b.quad.fWidth = width;
    b.quad.fHeight = width;
    b.quad.fRight = 1.0f;
    b.quad.fBottom = 1.0f;
    b.position = {x, 0.0f, 0.0f, 1.0f};
    return b;
}

class EffectRendererBuild : public ::testing::Test {
protected:
    void SetUp() override { Prepare(64, true); }
    // Reassigning the vectors may move them, so the buffer's pointers are set afresh here, and a
    // test that wants another size calls this before Build. An unmapped buffer has a null vertex
    // pointer but still states its full size.
    void Prepare(uint32_t vertices, bool mapped)
    {
        m_Vertices.assign(vertices, S_EFFECT_VERTEX{});
        m_Batches.assign(64, S_EFFECT_BATCH{});
        std::memset(&m_Buffer, 0, sizeof(m_Buffer));
        m_Buffer.pVertices = mapped ? m_Vertices.data() : nullptr;
        m_Buffer.nStreamBytes = vertices * 32;
        m_Buffer.pBatches = m_Batches.data();
        m_Buffer.viewProjection = Identity();
        m_Buffer.drawState.Init();
        // Axes along x, y and z make a billboard's corners its centre plus or minus half its size
        // in x and y.
        m_Buffer.drawState.cameraRight = {1, 0, 0, 0};
        m_Buffer.drawState.cameraUp = {0, 1, 0, 0};
        m_Buffer.drawState.cameraBack = {0, 0, 1, 0};
        m_Buffer.drawState.eye = {0, 0, 10, 1};
    }
    void Build(std::vector<const S_EFFECT_PRIMITIVE*> items, uint32_t maxBatches = 64)
    {
        // Full size before the loop: each node holds the address of the next, which a growing
        // vector could move.
        m_Nodes.assign(items.size(), S_EFFECT_PRIMITIVE_NODE{});
        for (size_t i = 0; i < items.size(); ++i)
            m_Nodes[i] = {items[i], &m_nTextureSet, i + 1 < items.size() ? &m_Nodes[i + 1] : nullptr};
        m_Renderer.Build(m_Nodes.empty() ? nullptr : m_Nodes.data(), &m_Buffer, maxBatches);
    }

    int m_nTextureSet = 0;
    std::vector<S_EFFECT_VERTEX> m_Vertices;
    std::vector<S_EFFECT_BATCH> m_Batches;
    std::vector<S_EFFECT_PRIMITIVE_NODE> m_Nodes;
    S_EFFECT_BUILD_BUFFER m_Buffer;
    CEffectRenderer m_Renderer;
};

TEST(EffectBatch, FieldsAreMaskedToTheirWidths)
{
    int set = 0;
    // Every packed argument is too wide: the first two keep 3 bits, the third 2 and the next two
    // 12. The first vertex has a word of its own, so 70000 stays whole.
    const S_EFFECT_BATCH b = PackEffectBatch(0xF, 0xF, 0x7, 0x1FFF, 0x1FFF, 70000, 19 | kBatchClipSpace, &set);
    EXPECT_EQ(b.nPacked, 7u | 7u << 3 | 3u << 6 | 0xFFFu << 8 | 0xFFFu << 20);
    EXPECT_EQ(b.nFirstVertex, 70000u);
    EXPECT_EQ(b.nShaderState, 19u | kBatchClipSpace);
    EXPECT_EQ(b.pTextureSet, &set);
    EXPECT_EQ(PackEffectBatch(4, 2, 1, 5, 4, 0, 0, nullptr).nPacked, 4u | 2u << 3 | 1u << 6 | 5u << 8 | 4u << 20);
}

TEST_F(EffectRendererBuild, AnEmptyListWritesNothing)
{
    Build({});
    EXPECT_EQ(m_Buffer.nBatchCount, 0u);
    EXPECT_EQ(m_Renderer.GetUsed(), 0u);
}

TEST_F(EffectRendererBuild, ABillboardIsAFourVertexStripWithItsBatch)
{
    const S_EFFECT_BILLBOARD b = Billboard(5.0f);
    const S_EFFECT_BILLBOARD zero = Billboard(-1.0f, 0.0f);
    Build({&b.quad.header, &zero.quad.header});
    ASSERT_EQ(m_Buffer.nBatchCount, 2u);
    // Centre 5 and half width 1 give x from 4 to 6. The strip runs top left, bottom left, top
    // right, bottom right, with v = 0 at the top.
    const float xs[4] = {4, 4, 6, 6}, ys[4] = {1, -1, 1, -1}, us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m_Vertices[k].x, xs[k]);
        EXPECT_EQ(m_Vertices[k].y, ys[k]);
        EXPECT_EQ(m_Vertices[k].w, 1.0f);
        EXPECT_EQ(m_Vertices[k].u, us[k]);
        EXPECT_EQ(m_Vertices[k].v, vs[k]);
        EXPECT_EQ(m_Vertices[k].nColor0, 0xFF102030u);
        // A billboard of size 0 still writes its four vertices, all at its centre.
        EXPECT_EQ(m_Vertices[4 + k].x, -1.0f);
        EXPECT_EQ(m_Vertices[4 + k].y, 0.0f);
    }
    // From bit 0 up: primitive, blend index 2 at bit 3, texture index 0x123 at bit 8 and the
    // vertex count 4 at bit 20.
    EXPECT_EQ(m_Batches[0].nPacked, 4u | 2u << 3 | 0x123u << 8 | 4u << 20);
    EXPECT_EQ(m_Batches[0].nFirstVertex, 0u);
    EXPECT_EQ(m_Batches[0].nShaderState, 0u);
    EXPECT_EQ(m_Batches[0].pTextureSet, &m_nTextureSet);
    EXPECT_EQ(m_Batches[1].nFirstVertex, 4u);
}

TEST_F(EffectRendererBuild, AFullBufferRefusesTheItemWithoutChangingAnything)
{
    Prepare(10, true);
    const S_EFFECT_BILLBOARD b = Billboard(0);
    // Two quads take 8 of the 10 vertices; the third would need 12, so it must leave batch count,
    // used count and cursor as they were.
    Build({&b.quad.header, &b.quad.header, &b.quad.header});
    EXPECT_EQ(m_Buffer.nBatchCount, 2u);
    EXPECT_EQ(m_Renderer.GetUsed(), 8u);
    EXPECT_EQ(m_Renderer.GetNextCursor(), m_Vertices.data() + 8);
}

TEST_F(EffectRendererBuild, AnUnmappedBufferCountsVerticesButRecordsNoBatch)
{
    Prepare(64, false);
    const S_EFFECT_BILLBOARD b = Billboard(0);
    Build({&b.quad.header, &b.quad.header});
    EXPECT_EQ(m_Buffer.nBatchCount, 0u);
    EXPECT_EQ(m_Renderer.GetUsed(), 8u);
}

TEST_F(EffectRendererBuild, ItemsOutsideTheFixedTablesAreSkipped)
{
    S_EFFECT_BILLBOARD op = Billboard(0), mode = Billboard(0), blend = Billboard(0);
    // Each of these items breaks one index, and the good one comes last: skipping must not end the
    // walk or reserve vertices, so 4 are used, not 16.
    op.quad.header.nOpcode = 8;
    mode.quad.header.nDrawMode = 30;
    blend.quad.header.nBlendIndex = 5;
    const S_EFFECT_BILLBOARD good = Billboard(0);
    Build({&op.quad.header, &mode.quad.header, &blend.quad.header, &good.quad.header});
    EXPECT_EQ(m_Buffer.nBatchCount, 1u);
    EXPECT_EQ(m_Renderer.GetUsed(), 4u);
}

// A callback item and the matrix its callback last received.
// The matrix a callback was handed: the pointer only to tell null from not (it points into the
// renderer's own frame, gone once the build returns), the value copied during the call.
const S_MATRIX44* g_pSeenMatrix = nullptr;
S_MATRIX44 g_SeenMatrix = {};
int g_nCalls = 0;
bool RecordMatrix(const S_EFFECT_PRIMITIVE*, CEffectRenderer*, const S_MATRIX44* matrix)
{
    ++g_nCalls;
    g_pSeenMatrix = matrix;
    if (matrix)
        g_SeenMatrix = *matrix;
    return true;
}

struct STransformed {
    S_EFFECT_PRIMITIVE outer;
    S_EFFECT_PRIMITIVE inner;
    S_EFFECT_CALLBACK_ITEM callback;
    S_EFFECT_BILLBOARD billboard;
    S_MATRIX44 outerMatrix;
    S_MATRIX44 innerMatrix;
};

// Clearing comes first, since it would wipe the link and the matrix set after it. A record can be
// passed again to link it anew, even to itself.
void MakeTransform(S_EFFECT_PRIMITIVE* t, const S_EFFECT_PRIMITIVE* inner, const S_MATRIX44* m)
{
    std::memset(t, 0, sizeof(*t));
    t->nOpcode = 7;
    RefSet(t->nInner, inner);
    SetTransformMatrix(t, m);
}

TEST_F(EffectRendererBuild, TransformsReachCallbacksAndNestOuterFirst)
{
    auto* s = new STransformed();
    s->callback = {};
    s->callback.header.nOpcode = 6;
    s->callback.nCallback = 3;
    SetEffectDrawCallback(3, RecordMatrix);
    s->outerMatrix = Scale(2.0f);
    s->innerMatrix = Translation(1.0f, 0.0f, 0.0f);
    MakeTransform(&s->outer, &s->callback.header, &s->outerMatrix);
    g_nCalls = 0;
    Build({&s->outer});
    ASSERT_EQ(g_nCalls, 1);
    ASSERT_NE(g_pSeenMatrix, nullptr);
    EXPECT_EQ(g_SeenMatrix.m[0][0], 2.0f);

    // Outer (scale 2) applies before inner (move 1): the billboard at x = 1 lands at 3.
    s->billboard = Billboard(1.0f, 0.0f);
    MakeTransform(&s->inner, &s->billboard.quad.header, &s->innerMatrix);
    MakeTransform(&s->outer, &s->inner, &s->outerMatrix);
    Build({&s->outer});
    ASSERT_EQ(m_Buffer.nBatchCount, 1u);
    // Width 0 puts the vertex on the centre: 1 x 2 + 1 = 3. The other order would give (1 + 1) x 2
    // = 4.
    EXPECT_EQ(m_Vertices[0].x, 3.0f);

    // A transform naming itself stops after a few levels.
    MakeTransform(&s->outer, &s->outer, &s->outerMatrix);
    Build({&s->outer});
    EXPECT_EQ(m_Buffer.nBatchCount, 0u);
    SetEffectDrawCallback(3, nullptr);
    delete s;
}

TEST_F(EffectRendererBuild, MaxBatchesZeroRunsNoHandler)
{
    S_EFFECT_CALLBACK_ITEM c = {};
    c.header.nOpcode = 6;
    c.nCallback = 4;
    SetEffectDrawCallback(4, RecordMatrix);
    g_nCalls = 0;
    // A limit of 0 keeps even a callback from running, though this one writes no batch. With 1 it
    // runs once and gets a null matrix, having no transform above it.
    Build({&c.header}, 0);
    EXPECT_EQ(g_nCalls, 0);
    Build({&c.header}, 1);
    EXPECT_EQ(g_nCalls, 1);
    EXPECT_EQ(g_pSeenMatrix, nullptr);
    SetEffectDrawCallback(4, nullptr);
}

TEST_F(EffectRendererBuild, AnAxisPointingAtTheEyeUsesTheFramesWidthAxis)
{
    S_EFFECT_FRAMED_QUAD q = {};
    q.quad.header.nOpcode = 3;
    q.quad.fWidth = 2.0f;
    q.quad.fHeight = 2.0f;
    q.frame = Identity();
    q.frame.m[0][0] = 0.0f;
    q.frame.m[0][2] = 1.0f;   // width axis along z
    q.frame.m[1][1] = 0.0f;
    q.frame.m[1][2] = 1.0f;   // turning axis straight at the eye (0, 0, 10)
    // Both rows now point along z, so up x (eye - centre) is zero and gives no side; the builder
    // falls back on row 0 for the width.
    Build({&q.quad.header});
    ASSERT_EQ(m_Buffer.nBatchCount, 1u);
    EXPECT_EQ(m_Vertices[0].z, -1.0f + 1.0f);   // -w x row 0 + h x row 1
    EXPECT_EQ(m_Vertices[3].z, 1.0f - 1.0f);
    EXPECT_EQ(m_Vertices[2].z, 2.0f);
    // An upright axis turns the quad to face the eye: width along x.
    q.frame = Identity();
    Build({&q.quad.header});
    EXPECT_FLOAT_EQ(m_Vertices[0].x, -1.0f);   // side = up x (eye - centre) = +x; vertex 0 lies at -side
}

TEST_F(EffectRendererBuild, VertexListsAreBuiltInClipSpaceAndMarked)
{
    // The points must follow the list record directly, as the item is given a count but no pointer
    // to them.
    struct {
        S_EFFECT_VERTEX_LIST list;
        S_EFFECT_LIST_POINT points[2];
    } item = {};
    item.list.header.nOpcode = 5;
    item.list.header.nDrawMode = 1;
    item.list.matrix = Translation(0, 0, 1);
    item.list.nCount = 2;
    item.points[0] = {1, 2, 3, 0xFFFFFFFFu, 0.5f, 0.25f, {0, 0}};
    item.points[1] = {0, 0, 0, 0x80FF0000u, 0, 0, {0, 0}};
    m_Buffer.viewProjection = Scale(2.0f);
    Build({&item.list.header});
    ASSERT_EQ(m_Buffer.nBatchCount, 1u);
    EXPECT_EQ(m_Batches[0].nPacked & 7u, kEffectLineList);
    EXPECT_EQ(m_Batches[0].nPacked >> 20, 2u);
    EXPECT_EQ(m_Batches[0].nShaderState, kBatchClipSpace | 0u);
    EXPECT_EQ(m_Vertices[0].x, 2.0f);
    EXPECT_EQ(m_Vertices[0].z, 8.0f);   // (3 + 1) x 2
    EXPECT_EQ(m_Vertices[0].w, 1.0f);
    EXPECT_EQ(m_Vertices[0].u, 0.5f);
    EXPECT_EQ(m_Vertices[0].nColor0, 0xFFFEFEFEu);   // tinted by white: 255 -> 254
    EXPECT_EQ(m_Vertices[0].nColor1, 0x80000000u);
    // n = 0 still records a batch of no vertices; more than 4095 does not fit one.
    item.list.nCount = 0;
    Build({&item.list.header});
    ASSERT_EQ(m_Buffer.nBatchCount, 1u);
    EXPECT_EQ(m_Batches[0].nPacked >> 20, 0u);
    // Room for 5000 rules out a full buffer as the cause. In the 12-bit count 4096 would become 0,
    // and the item holds just two points, so the refusal has to come before they are read.
    Prepare(5000, true);
    item.list.nCount = 4096;
    Build({&item.list.header});
    EXPECT_EQ(m_Buffer.nBatchCount, 0u);
    EXPECT_EQ(m_Renderer.GetUsed(), 0u);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
