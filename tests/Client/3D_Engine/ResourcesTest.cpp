/*
 * Exercises the resource objects a graphics device hands out: vertex declarations, index and
 * vertex streams, shaders, render-target textures and texture contexts. The tests share the
 * fixture's device, m_pDevice, and most check three things: what a create call returns, what the
 * object reports about itself, and how reference counts move. Two outside views back this up:
 * m_pCounting, which counts the calls that reach Direct3D, and the device's pool, whose allocation
 * count shows what was kept or freed. Call counts are reset just before the step they judge, so
 * creation done earlier does not show up in them.
 */
#include "DeviceFixture.h"
#include "Support/ShaderFiles.h"

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

// A packed vertex on stream 0: three floats fill bytes 0 to 11, the four-byte colour fills 12 to
// 15, and the texture coordinate starts at 16.
const S_DX9_VERTEX_ELEMENT kThreeElements[3] = {
    {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0}, {0, 12, 14, 0, D3DDECLUSAGE_COLOR, 0}, {0, 16, 1, 0, D3DDECLUSAGE_TEXCOORD, 0}};

} // namespace

TEST_F(DeviceTest, SameElementListSharesOneDeclaration)
{
    CDX9VertexDeclaration* a = m_pDevice->CreateVertexDeclaration(kThreeElements, 3);
    ASSERT_NE(a, nullptr);
    // Reset after the first creation, so the zero expected below speaks for the second call alone.
    m_pCounting->ResetCounts();
    CDX9VertexDeclaration* b = m_pDevice->CreateVertexDeclaration(kThreeElements, 3);
    EXPECT_EQ(a, b);
    // Each create call hands its caller a reference, even when the object is shared, which is why
    // both a and b are released at the end.
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(m_pCounting->Calls("CreateVertexDeclaration"), 0);
    EXPECT_EQ(a->GetStreams()[0], 0);
    // 0xFF ends the stream list. Three elements on stream 0 give one entry, so the end mark
    // already stands at index 1.
    EXPECT_EQ(a->GetStreams()[1], 0xFF);
    b->Release();
    a->Release();
}

TEST_F(DeviceTest, ElementListsWithTheSameHashGetTheirOwnDeclarations)
{
    // Lowering one byte by 31 and raising the next by 1 keeps the hash: the unread byte goes
    // from 31 to 0 while the usage goes from TEXCOORD (5) to TANGENT (6).
    S_DX9_VERTEX_ELEMENT first[2] = {{0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0}, {0, 12, 1, 31, D3DDECLUSAGE_TEXCOORD, 0}};
    // The change cancels when the later byte weighs 31 times the earlier one: 31 less at weight w
    // against 1 more at weight 31w.
    S_DX9_VERTEX_ELEMENT second[2] = {{0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0}, {0, 12, 1, 0, D3DDECLUSAGE_TANGENT, 0}};
    // Without equal hashes the rest would pass without ever meeting a collision, so this is a
    // precondition of the test.
    ASSERT_EQ(CDX9GraphicsDevice::HashVertexElements(first, 2), CDX9GraphicsDevice::HashVertexElements(second, 2));
    CDX9VertexDeclaration* a = m_pDevice->CreateVertexDeclaration(first, 2);
    CDX9VertexDeclaration* b = m_pDevice->CreateVertexDeclaration(second, 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // A count of 1 shows that the second request did not take a reference on the first
    // declaration.
    EXPECT_EQ(a->GetRefCount(), 1);
    // Room for the two elements and the end marker Direct3D appends, with one entry to spare.
    D3DVERTEXELEMENT9 got[4];
    UINT n = 4;
    ASSERT_EQ(b->GetDeclaration()->GetDeclaration(got, &n), D3D_OK);
    EXPECT_EQ(got[1].Usage, D3DDECLUSAGE_TANGENT);
    a->Release();
    b->Release();
}

TEST_F(DeviceTest, DeclarationRefusesUnsupportedTypesAndTooManyElements)
{
    // The baseline for the last check: a refused declaration must leave no pool allocation behind.
    const int32_t before = m_pDevice->GetPool().CountAllocations();
    for (uint8_t type : {4, 8, 9, 12, 15}) {
        S_DX9_VERTEX_ELEMENT e[1] = {{0, 0, type, 0, D3DDECLUSAGE_POSITION, 0}};
        EXPECT_EQ(m_pDevice->CreateVertexDeclaration(e, 1), nullptr) << int(type);
    }
    S_DX9_VERTEX_ELEMENT many[17] = {};
    EXPECT_EQ(m_pDevice->CreateVertexDeclaration(many, 17), nullptr);
    EXPECT_EQ(m_pDevice->GetPool().CountAllocations(), before);
}

TEST_F(DeviceTest, DeclarationListsItsStreamsInOrder)
{
    // Stream 3 is named first and twice, stream 1 in between. The expected list 1, 3, 0xFF is
    // therefore both sorted and free of repeats.
    const S_DX9_VERTEX_ELEMENT e[3] = {{3, 0, 2, 0, D3DDECLUSAGE_POSITION, 0}, {1, 0, 14, 0, D3DDECLUSAGE_COLOR, 0},
                                       {3, 12, 1, 0, D3DDECLUSAGE_TEXCOORD, 0}};
    CDX9VertexDeclaration* d = m_pDevice->CreateVertexDeclaration(e, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetStreams()[0], 1);
    EXPECT_EQ(d->GetStreams()[1], 3);
    EXPECT_EQ(d->GetStreams()[2], 0xFF);
    d->Release();
}

TEST_F(DeviceTest, IndexStreamsCheckTheirFormat)
{
    // The third argument selects the index format. 0 and 3 are refused, while 2 gives 32-bit
    // indices, so 600 bytes hold 600 / 4 = 150 of them.
    EXPECT_EQ(m_pDevice->CreateIndexStream(nullptr, 600, 0, 0), nullptr);
    EXPECT_EQ(m_pDevice->CreateIndexStream(nullptr, 600, 3, 0), nullptr);
    CDX9IndexStream* s = m_pDevice->CreateIndexStream(nullptr, 600, 2, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetElementCount(), 150u);
    EXPECT_EQ(s->GetElementSize(), 4u);
    EXPECT_EQ(s->GetFormat(), D3DFMT_INDEX32);
    s->Release();
}

TEST_F(DeviceTest, StaticStreamHoldsItsInitialData)
{
    const uint32_t data[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    CDX9VertexStream* s = m_pDevice->CreateVertexStream(data, sizeof(data), 0);
    ASSERT_NE(s, nullptr);
    void* p = nullptr;
    // Offset 0 and size 0 lock the whole buffer. Reading the last of the four words shows that the
    // data arrived to its end.
    ASSERT_EQ(s->GetBuffer()->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(p)[3], 0x44444444u);
    s->GetBuffer()->Unlock();
    EXPECT_FALSE(s->IsDynamic());
    s->Release();
}

TEST_F(DeviceTest, ShadersKeepTheirConstantTables)
{
    const std::vector<uint32_t> vs = testing_support::LoadBuiltShader("SmokeTint");
    const std::vector<uint32_t> ps = testing_support::LoadBuiltShader("SmokeModulate");
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());
    CDX9HLVertexShader* v = m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()));
    CDX9HLPixelShader* p = m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(p, nullptr);
    D3DXHANDLE tint = v->GetConstantByName("g_vTint");
    ASSERT_NE(tint, nullptr);
    // Constants go through the bound shader only.
    const float value[4] = {1, 2, 3, 4};
    // The shader exists but is not bound yet, so setting its constant has to fail.
    EXPECT_NE(m_pDevice->SetVertexShaderVector(tint, value), D3D_OK);
    m_pDevice->SetVertexShader(v);
    m_pDevice->SetPixelShader(p);
    // Binding holds a reference of its own beside the creator's; unbinding below brings the count
    // back to 1.
    EXPECT_EQ(v->GetRefCount(), 2);
    EXPECT_EQ(m_pDevice->SetVertexShaderVector(tint, value), D3D_OK);
    float back[4] = {};
    // Read from the real device, past the counting layer: the tint occupies register 4 and must
    // hold the values set through the handle.
    m_pCounting->Real()->GetVertexShaderConstantF(4, back, 1);
    EXPECT_EQ(back[2], 3.0f);
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    EXPECT_EQ(v->GetRefCount(), 1);
    v->Release();
    p->Release();
    // Code without a constant table is refused.
    const DWORD bare[] = {0xFFFE0200, 0x0000FFFF};
    EXPECT_EQ(m_pDevice->CreateVertexShader(bare), nullptr);
}

// Programs read from outside are walked before the device sees them, and only versions the
// device reports are run: every refusal below comes without a call to the device.
TEST_F(DeviceTest, ProgramsTheDeviceCannotRunAreRefusedBeforeItIsCalled)
{
    const std::vector<uint32_t> vs = testing_support::LoadBuiltShader("SmokeTint");
    const std::vector<uint32_t> ps = testing_support::LoadBuiltShader("SmokeModulate");
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());
    D3DCAPS9 caps = {};
    ASSERT_EQ(m_pCounting->Real()->GetDeviceCaps(&caps), D3D_OK);
    // The caps' own version counts as runnable from 1.1 up, compared on the low word: 3.0 is
    // 0x0300, which is above 0x0101.
    EXPECT_EQ(m_pDevice->RunsProgramVersion(caps.VertexShaderVersion), (caps.VertexShaderVersion & 0xFFFF) >= 0x0101);
    EXPECT_EQ(m_pDevice->RunsProgramVersion(caps.PixelShaderVersion), (caps.PixelShaderVersion & 0xFFFF) >= 0x0101);
    EXPECT_FALSE(m_pDevice->RunsProgramVersion(caps.VertexShaderVersion + 1)) << "one minor version above the caps";
    // Minor version 255 makes 0x01FF, which lies between 0x0101 and 0x0300, so a plain range
    // comparison would let it through.
    EXPECT_FALSE(m_pDevice->RunsProgramVersion(0xFFFE01FFu));
    EXPECT_FALSE(m_pDevice->RunsProgramVersion(0xFFFF02FFu));
    // The low word reads 2.0, but the high word marks neither a vertex nor a pixel program.
    EXPECT_FALSE(m_pDevice->RunsProgramVersion(0x00000200u));

    // Works on a copy and replaces the version word alone, so a refusal can be put down to the
    // version.
    auto vertexVersion = [&](uint32_t version) {
        std::vector<uint32_t> c = vs;
        c[0] = version;
        return c;
    };
    // Changing the tag in word 2 keeps the program's length and instructions, but its constant
    // table can no longer be recognised.
    std::vector<uint32_t> renamed = vs;
    ASSERT_EQ(renamed[2], 0x42415443u) << "the constant table comes first";
    renamed[2] = 0x42415444u;
    // The byte count is kept apart from the code so that it can disagree with it: one case states
    // a word less than the vector holds, another states zero.
    const struct {
        const char* name;
        std::vector<uint32_t> code;
        uint64_t bytes;
        bool pixel;
    } cases[] = {
        {"version 1.255", vertexVersion(0xFFFE01FFu), 4 * uint64_t(vs.size()), false},
        {"version past the caps", vertexVersion(caps.VertexShaderVersion + 1), 4 * uint64_t(vs.size()), false},
        {"end token outside the bytes", vs, 4 * uint64_t(vs.size() - 1), false},
        {"no bytes", vs, 0, false},
        {"no constant table", renamed, 4 * uint64_t(renamed.size()), false},
        {"a vertex program as a pixel program", vs, 4 * uint64_t(vs.size()), true},
        {"a pixel program of version 2.255", [&] { std::vector<uint32_t> c = ps; c[0] = 0xFFFF02FFu; return c; }(),
         4 * uint64_t(ps.size()), true},
    };
    for (const auto& c : cases) {
        // Reset for each case, and both create calls are summed, so a call of the wrong kind is
        // noticed too.
        m_pCounting->ResetCounts();
        const DWORD* code = reinterpret_cast<const DWORD*>(c.code.data());
        if (c.pixel)
            EXPECT_EQ(m_pDevice->CreatePixelShader(code, c.bytes), nullptr) << c.name;
        else
            EXPECT_EQ(m_pDevice->CreateVertexShader(code, c.bytes), nullptr) << c.name;
        EXPECT_EQ(m_pCounting->Calls("CreateVertexShader") + m_pCounting->Calls("CreatePixelShader"), 0) << c.name;
    }
    // The version check holds for the programs built into the executable too.
    m_pCounting->ResetCounts();
    // The temporary vector lives until the end of the full expression, so its data stays valid for
    // the whole call.
    EXPECT_EQ(m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(vertexVersion(0xFFFE01FFu).data())), nullptr);
    EXPECT_EQ(m_pCounting->Calls("CreateVertexShader"), 0);

    // The unaltered programs with their true sizes are accepted, which ties the refusals above to
    // what each case changed.
    CDX9HLVertexShader* v = m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()), 4 * vs.size());
    CDX9HLPixelShader* p = m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()), 4 * ps.size());
    // Expectations that do not return, with null checks after them, so that one failed creation
    // still lets the other shader be released.
    EXPECT_NE(v, nullptr);
    EXPECT_NE(p, nullptr);
    if (v)
        v->Release();
    if (p)
        p->Release();
}

TEST_F(DeviceTest, RenderTargetTextureLevelsBelongToTheTexture)
{
    // A level count of 0 asks for the full chain: 32x16, 16x8, 8x4, 4x2, 2x1 and 1x1, six levels.
    CDX9Texture* t = m_pDevice->CreateRenderTargetTexture(32, 16, 0, FORMAT_A8R8G8B8);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsRenderTarget());
    EXPECT_EQ(t->GetLevelCount(), 6u);
    CDX9Surface* level1 = t->GetLevelSurface(1);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->GetWidth(), 16u);
    EXPECT_EQ(level1->GetHeight(), 8u);
    EXPECT_TRUE(level1->IsPartOfTexture());
    // Dropping a level surface's last reference leaves it with the texture.
    level1->Release();
    EXPECT_EQ(level1->GetRefCount(), 1);
    EXPECT_NE(level1->GetSurface(), nullptr);
    t->Release();
}

TEST_F(DeviceTest, TexContextPointsAtItsListEntries)
{
    CDX9TexContext* c = m_pDevice->CreateTexContext(3, 3, 40);
    ASSERT_NE(c, nullptr);
    S_DX9_GD_TEX_CTX_LIST* list = c->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetEntryCount(), 3u);
    EXPECT_EQ(c->GetEntry(2), &list->GetEntries()[2]);
    // Valid entries are 0 to 2; the index one past the end yields null.
    EXPECT_EQ(c->GetEntry(3), nullptr);
    EXPECT_EQ(list->GetExtraSize(), 40u);
    // The 40 extra bytes begin directly after the third entry, in the same block as the list.
    EXPECT_EQ(list->GetExtraArea(), reinterpret_cast<uint8_t*>(list->GetEntries() + 3));
    const int32_t allocations = m_pDevice->GetPool().CountAllocations();
    c->Release();
    // Releasing the context gives back two pool allocations, so what it owns goes with it.
    EXPECT_EQ(m_pDevice->GetPool().CountAllocations(), allocations - 2);
}

}  // namespace CALYXO_TEST_FILE
