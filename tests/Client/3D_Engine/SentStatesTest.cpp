// Every kind of Direct3D state the device sends, through the counting wrapper: a value the device
// already holds is not sent again, a changed one once; after a reset, or after state was changed
// behind the device (a state block) and the device sent its states again, every kind holds the
// value last set.
#include "DeviceFixture.h"
#include "Support/ShaderFiles.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

// The two layouts share their first element and differ in the type and usage of the second, so the
// declarations made from them cannot be taken for one another.
const S_DX9_VERTEX_ELEMENT kPositionColour[2] = {{0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
                                                 {0, 12, 14, 0, D3DDECLUSAGE_COLOR, 0}};
const S_DX9_VERTEX_ELEMENT kPositionUv[2] = {{0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
                                             {0, 12, 1, 0, D3DDECLUSAGE_TEXCOORD, 0}};

// No component is zero and no component repeats, so a register that was left cleared or holds the
// other row fails the byte compare in the check.
const float kConstants[2][4] = {{1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}};
// Integer registers of four ints, and two boolean registers: neither value is Direct3D's default.
const int kIntConstants[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
// The rows are opposite in both registers, so a set that reached only one of the two registers
// matches neither row.
const BOOL kBoolConstants[2][2] = {{TRUE, FALSE}, {FALSE, TRUE}};

// Fixture with two objects of each resource type, so that a test can switch every kind of state
// between value 0 and value 1. The kinds are listed as data in Kinds(), and each test runs its own
// sequence of sets and checks over that list.
class SentStatesTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here before the device is used.
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // The results go straight into the members. When an assertion stops SetUp halfway, the
        // test framework still runs TearDown, which then releases whatever was already made.
        for (int i = 0; i < 2; ++i) {
            m_apTextures[i] = m_pDevice->CreateTexture(4, 4, 1, FORMAT_A8R8G8B8, 0);
            // Index 0 gets the colour layout and index 1 the texture-coordinate layout; both have
            // two elements.
            m_apDeclarations[i] = m_pDevice->CreateVertexDeclaration(i ? kPositionUv : kPositionColour, 2);
            m_apStreams[i] = m_pDevice->CreateVertexStream(nullptr, 256, 1);
            m_apIndices[i] = m_pDevice->CreateIndexStream(nullptr, 64, 2, 1);
            ASSERT_NE(m_apTextures[i], nullptr);
            ASSERT_NE(m_apDeclarations[i], nullptr);
            ASSERT_NE(m_apStreams[i], nullptr);
            ASSERT_NE(m_apIndices[i], nullptr);
        }
        // The order matters: entries 0 and 1 are the vertex shaders, and entries 2 and 3 are the
        // pixel shaders that the loop below picks with 2 + i.
        std::vector<uint32_t> code[4] = {testing_support::LoadBuiltShader("DrawVS"),
                                          testing_support::LoadBuiltShader("BlockVS"),
                                          testing_support::LoadBuiltShader("DrawPS"),
                                          testing_support::LoadBuiltShader("StatePS")};
        // A shader that could not be loaded stops the test here, before the data pointer of an
        // empty vector could be handed to the device.
        for (const auto& c : code)
            ASSERT_FALSE(c.empty());
        for (int i = 0; i < 2; ++i) {
            m_apVertexShaders[i] = m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(code[i].data()));
            m_apPixelShaders[i] = m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(code[2 + i].data()));
            ASSERT_NE(m_apVertexShaders[i], nullptr);
            ASSERT_NE(m_apPixelShaders[i], nullptr);
        }
    }

    void TearDown() override
    {
        // The device is missing when the base SetUp failed. Otherwise every slot the kinds put a
        // fixture object into is cleared first (texture 0, stream 1 and the rest), so that nothing
        // released below is still set on the device.
        if (m_pDevice) {
            m_pDevice->SetTexContext(0, nullptr);
            m_pDevice->SetVertexDeclaration(nullptr);
            m_pDevice->SetVertexStream(1, nullptr, 0, 0);
            m_pDevice->SetIndexStream(nullptr);
            m_pDevice->SetVertexShader(nullptr);
            m_pDevice->SetPixelShader(nullptr);
        }
        // The fixture's own references go before the base TearDown, while the device that made
        // these objects is still there.
        for (int i = 0; i < 2; ++i) {
            ReleaseRef(m_apTextures[i]);
            ReleaseRef(m_apDeclarations[i]);
            ReleaseRef(m_apStreams[i]);
            ReleaseRef(m_apIndices[i]);
            ReleaseRef(m_apVertexShaders[i]);
            ReleaseRef(m_apPixelShaders[i]);
        }
        DeviceTest::TearDown();
    }

    // Takes the pointer by reference, so the member itself becomes null and a second call does
    // nothing. Null is accepted, which covers objects a stopped SetUp never made.
    template <class T> static void ReleaseRef(T*& p)
    {
        if (p)
            p->Release();
        p = nullptr;
    }

    // One kind of state: sets value 0 or 1 (neither is Direct3D's default), tells whether the
    // real device holds value v, and names the device call that sends it.
    struct S_KIND {
        // Only used in failure messages, to tell which kind failed inside a loop.
        const char* name;
        // Goes through the device's own setters, so the filtering of repeated values is part of
        // what is tested.
        std::function<void(int)> set;
        // Gets the real device as a parameter and asks it directly, so the answer does not depend
        // on what the caches believe.
        std::function<bool(IDirect3DDevice9*, int)> holds;
        // The key for the counting wrapper's Calls(). Two kinds share "SetRenderState", so a count
        // only means something if the counts are reset just before the kind is exercised.
        const char* call;
    };

    // Builds the table the tests loop over. The lambdas capture the fixture or its device pointer,
    // so the list must not outlive the test. Those comparing resources ask the wrapper object for
    // its Direct3D pointer at the moment of the check, not when the list is built; a list made
    // before a reset therefore still compares with the pointer that is current afterwards.
    std::vector<S_KIND> Kinds()
    {
        CDX9GraphicsDevice* d = m_pDevice;
        return {
            {"render state through its cached setter", [d](int v) { d->SetCullMode(v ? D3DCULL_CW : D3DCULL_CCW); },
             [](IDirect3DDevice9* r, int v) {
                 // Zero is not a valid cull mode, so a read that fails and leaves x alone cannot
                 // pass for either value. The other state reads below start from zero for the same
                 // reason.
                 DWORD x = 0;
                 r->GetRenderState(D3DRS_CULLMODE, &x);
                 return x == static_cast<DWORD>(v ? D3DCULL_CW : D3DCULL_CCW);
             },
             "SetRenderState"},
            {"render state in Direct3D values",
             [d](int v) { d->GetSentStates().SetRenderState(D3DRS_TEXTUREFACTOR, v ? 0x11223344u : 0x55667788u); },
             [](IDirect3DDevice9* r, int v) {
                 DWORD x = 0;
                 r->GetRenderState(D3DRS_TEXTUREFACTOR, &x);
                 return x == (v ? 0x11223344u : 0x55667788u);
             },
             "SetRenderState"},
            {"texture-stage state",
             [d](int v) { d->GetSentStates().SetTextureStageState(1, D3DTSS_COLOROP, v ? D3DTOP_MODULATE : D3DTOP_ADD); },
             [](IDirect3DDevice9* r, int v) {
                 DWORD x = 0;
                 r->GetTextureStageState(1, D3DTSS_COLOROP, &x);
                 return x == static_cast<DWORD>(v ? D3DTOP_MODULATE : D3DTOP_ADD);
             },
             "SetTextureStageState"},
            {"sampler state",
             [d](int v) { d->GetSentStates().SetSamplerState(2, D3DSAMP_MAGFILTER, v ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC); },
             [](IDirect3DDevice9* r, int v) {
                 DWORD x = 0;
                 r->GetSamplerState(2, D3DSAMP_MAGFILTER, &x);
                 return x == static_cast<DWORD>(v ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC);
             },
             "SetSamplerState"},
            {"texture", [this](int v) { m_pDevice->SetTexContext(0, &m_apTextures[v]->GetEntry()); },
             [this](IDirect3DDevice9* r, int v) {
                 // GetTexture adds a reference to what it returns. It is given back at once, and
                 // the pointer is afterwards only compared, so the check leaves the reference
                 // count as it found it. The shader, declaration and buffer checks below do the
                 // same.
                 IDirect3DBaseTexture9* t = nullptr;
                 r->GetTexture(0, &t);
                 if (t)
                     t->Release();
                 return t == m_apTextures[v]->GetEntry().pTexture;
             },
             "SetTexture"},
            {"vertex shader", [this](int v) { m_pDevice->SetVertexShader(m_apVertexShaders[v]); },
             [this](IDirect3DDevice9* r, int v) {
                 IDirect3DVertexShader9* s = nullptr;
                 r->GetVertexShader(&s);
                 if (s)
                     s->Release();
                 return s == m_apVertexShaders[v]->GetShader();
             },
             "SetVertexShader"},
            {"pixel shader", [this](int v) { m_pDevice->SetPixelShader(m_apPixelShaders[v]); },
             [this](IDirect3DDevice9* r, int v) {
                 IDirect3DPixelShader9* s = nullptr;
                 r->GetPixelShader(&s);
                 if (s)
                     s->Release();
                 return s == m_apPixelShaders[v]->GetShader();
             },
             "SetPixelShader"},
            {"vertex constant register",
             [d](int v) { d->GetSentStates().SetVertexShaderConstantF(10, kConstants[v], 1); },
             [](IDirect3DDevice9* r, int v) {
                 // The count of 1 means one register of four floats, so sixteen bytes are
                 // compared. An untouched zero array matches neither row.
                 float x[4] = {};
                 r->GetVertexShaderConstantF(10, x, 1);
                 return std::memcmp(x, kConstants[v], sizeof(x)) == 0;
             },
             "SetVertexShaderConstantF"},
            {"pixel constant register as D3DX's constant tables set it",
             [d](int v) { d->GetStateDevice()->SetPixelShaderConstantF(3, kConstants[v], 1); },
             [](IDirect3DDevice9* r, int v) {
                 // This kind is set through GetStateDevice() instead of GetSentStates(); repeats
                 // have to be dropped on that route too.
                 float x[4] = {};
                 r->GetPixelShaderConstantF(3, x, 1);
                 return std::memcmp(x, kConstants[v], sizeof(x)) == 0;
             },
             "SetPixelShaderConstantF"},
            {"vertex integer register",
             [d](int v) { d->GetSentStates().SetVertexShaderConstantI(2, kIntConstants[v], 1); },
             [](IDirect3DDevice9* r, int v) {
                 int x[4] = {};
                 r->GetVertexShaderConstantI(2, x, 1);
                 return std::memcmp(x, kIntConstants[v], sizeof(x)) == 0;
             },
             "SetVertexShaderConstantI"},
            {"pixel integer register as D3DX's constant tables set it",
             [d](int v) { d->GetStateDevice()->SetPixelShaderConstantI(1, kIntConstants[v], 1); },
             [](IDirect3DDevice9* r, int v) {
                 int x[4] = {};
                 r->GetPixelShaderConstantI(1, x, 1);
                 return std::memcmp(x, kIntConstants[v], sizeof(x)) == 0;
             },
             "SetPixelShaderConstantI"},
            {"vertex boolean registers as D3DX's constant tables set them",
             [d](int v) { d->GetStateDevice()->SetVertexShaderConstantB(4, kBoolConstants[v], 2); },
             [](IDirect3DDevice9* r, int v) {
                 // Boolean registers hold one value each, so the count of 2 covers registers 4 and
                 // 5, where an integer count of 1 already covers four ints. Two FALSE values match
                 // neither row.
                 BOOL x[2] = {};
                 r->GetVertexShaderConstantB(4, x, 2);
                 return std::memcmp(x, kBoolConstants[v], sizeof(x)) == 0;
             },
             "SetVertexShaderConstantB"},
            {"pixel boolean registers",
             [d](int v) { d->GetSentStates().SetPixelShaderConstantB(0, kBoolConstants[v], 2); },
             [](IDirect3DDevice9* r, int v) {
                 BOOL x[2] = {};
                 r->GetPixelShaderConstantB(0, x, 2);
                 return std::memcmp(x, kBoolConstants[v], sizeof(x)) == 0;
             },
             "SetPixelShaderConstantB"},
            {"vertex declaration", [this](int v) { m_pDevice->SetVertexDeclaration(m_apDeclarations[v]); },
             [this](IDirect3DDevice9* r, int v) {
                 // In Direct3D 9 a declaration and a vertex format replace each other, so the
                 // vertex format kind that follows displaces this one. Each is therefore checked
                 // right after its own set, never after the whole list has run.
                 IDirect3DVertexDeclaration9* x = nullptr;
                 r->GetVertexDeclaration(&x);
                 if (x)
                     x->Release();
                 return x == m_apDeclarations[v]->GetDeclaration();
             },
             "SetVertexDeclaration"},
            {"vertex format",
             [d](int v) { d->GetSentStates().SetFVF(v ? D3DFVF_XYZ | D3DFVF_DIFFUSE : D3DFVF_XYZ | D3DFVF_TEX1); },
             [](IDirect3DDevice9* r, int v) {
                 DWORD x = 0;
                 r->GetFVF(&x);
                 return x == static_cast<DWORD>(v ? D3DFVF_XYZ | D3DFVF_DIFFUSE : D3DFVF_XYZ | D3DFVF_TEX1);
             },
             "SetFVF"},
            {"vertex stream", [this](int v) { m_pDevice->SetVertexStream(1, m_apStreams[v], 16, 0); },
             [this](IDirect3DDevice9* r, int v) {
                 // Both values use stride 16, so it is the buffer that tells them apart; the
                 // stride check shows that it was sent along with the buffer.
                 IDirect3DVertexBuffer9* b = nullptr;
                 UINT offset = 0, stride = 0;
                 r->GetStreamSource(1, &b, &offset, &stride);
                 if (b)
                     b->Release();
                 return b == m_apStreams[v]->GetBuffer() && stride == 16;
             },
             "SetStreamSource"},
            {"index buffer", [this](int v) { m_pDevice->SetIndexStream(m_apIndices[v]); },
             [this](IDirect3DDevice9* r, int v) {
                 IDirect3DIndexBuffer9* b = nullptr;
                 r->GetIndices(&b);
                 if (b)
                     b->Release();
                 return b == m_apIndices[v]->GetBuffer();
             },
             "SetIndices"},
        };
    }

    // In each of these arrays, index v is the object for value v of its kind. All start as null so
    // that TearDown can run after an incomplete SetUp.
    CDX9Texture* m_apTextures[2] = {};
    CDX9VertexDeclaration* m_apDeclarations[2] = {};
    CDX9VertexStream* m_apStreams[2] = {};
    CDX9IndexStream* m_apIndices[2] = {};
    CDX9HLVertexShader* m_apVertexShaders[2] = {};
    CDX9HLPixelShader* m_apPixelShaders[2] = {};
};

} // namespace

TEST_F(SentStatesTest, AValueSetTwiceReachesTheDeviceOnceForEveryKind)
{
    for (const S_KIND& k : Kinds()) {
        // Puts the kind into a known state, so that the value 1 that follows is certainly a change
        // whatever earlier kinds left behind. The counts are reset only after it.
        k.set(0);
        m_pCounting->ResetCounts();
        k.set(1);
        k.set(1);
        EXPECT_EQ(m_pCounting->Calls(k.call), 1) << k.name;
        EXPECT_TRUE(k.holds(m_pCounting->Real(), 1)) << k.name;
        // Value 0 was sent before, but it is no longer the one held, so going back to it must cost
        // a second call.
        k.set(0);
        EXPECT_EQ(m_pCounting->Calls(k.call), 2) << k.name << ": a changed value";
        EXPECT_TRUE(k.holds(m_pCounting->Real(), 0)) << k.name;
    }
}

TEST_F(SentStatesTest, AfterAResetEveryKindHoldsItsValueAgainAndTheNextChangeReachesTheDevice)
{
    // One list serves both sides of the reset, so the values set before it and those checked after
    // it belong to the same objects.
    const std::vector<S_KIND> kinds = Kinds();
    for (const S_KIND& k : kinds)
        k.set(1);
    ASSERT_TRUE(m_pDevice->Reset(m_Present, false));
    for (const S_KIND& k : kinds) {
        // The reset put Direct3D's defaults back; what the device's caches hold is sent again, and
        // what was set in Direct3D values is no longer taken as held.
        m_pCounting->ResetCounts();
        // Setting the same value again may cost no call, if the reset already restored it, or one
        // call, if it is no longer taken as held. Both are right, hence the upper limit of 1
        // instead of an exact count.
        k.set(1);
        EXPECT_TRUE(k.holds(m_pCounting->Real(), 1)) << k.name;
        EXPECT_LE(m_pCounting->Calls(k.call), 1) << k.name;
        // A real change has to arrive as well, which shows that the cache follows the device again
        // after the reset.
        k.set(0);
        EXPECT_TRUE(k.holds(m_pCounting->Real(), 0)) << k.name;
    }
}

TEST_F(SentStatesTest, AfterAStateBlockTheDeviceSendsItsStatesAgainAndTheNextSetOfEveryKindHolds)
{
    const std::vector<S_KIND> kinds = Kinds();
    for (const S_KIND& k : kinds)
        k.set(1);
    // A state block captured now and applied after the values changed puts value 1 back behind
    // the device's caches; the device is then told to send its states again.
    IDirect3DStateBlock9* block = nullptr;
    // The block is made on the real device, so neither its capture nor its Apply passes through
    // the wrapper or the caches. D3DSBT_ALL captures the current state on creation, which is value
    // 1 for the kinds set above.
    ASSERT_EQ(m_pCounting->Real()->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    // The caches now hold value 0, while Apply below returns the device to value 1.
    for (const S_KIND& k : kinds)
        k.set(0);
    ASSERT_EQ(block->Apply(), D3D_OK);
    block->Release();
    // Without this call the caches would still take 0 as held, the set(0) in the loop would be
    // dropped as a repeat, and the device would keep value 1.
    m_pDevice->ApplyAllStates();
    for (const S_KIND& k : kinds) {
        m_pCounting->ResetCounts();
        k.set(0);
        EXPECT_TRUE(k.holds(m_pCounting->Real(), 0)) << k.name;
        EXPECT_LE(m_pCounting->Calls(k.call), 1) << k.name;
    }
}

}  // namespace CALYXO_TEST_FILE
