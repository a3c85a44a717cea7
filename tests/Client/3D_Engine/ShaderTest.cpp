// The material shader on the real device, over a shader file packed by ShaderBuild: variant
// selection, passes and samplers, constant sets, draw inputs, read back from the constant
// registers and bound textures, and one drawn frame.
#include "BmpFile.h"
#include "DeviceFixture.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Shaders/DX9FixedPixelFuncShader.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderAccessory.h"
#include "Client/3D_Engine/Shaders/ShaderAccessoryHost.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/3D_Engine/Shaders/ShadowMapShader.h"
#include "Client/3D_Engine/Shaders/WavingAnimationShader.h"
#include "Support/ShaderFiles.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

// A shader whose constant sets accept only a request of the same first byte.
class CByteMatchShader : public CShader {
public:
    CByteMatchShader() = default;
    // Stands for a lighting entry of another shadow mode.
    void SetShadowMode(uint32_t mode)
    {
        m_LightingSet.aWord[8] = mode;
        ComputeStageLayout();
    }
    uint32_t GetShadowMode() const { return m_LightingSet.aWord[8]; }
    bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested) override
    {
        return constantSet[0] == requested[0];
    }
    void OnNoConstantSetMatch() override { ++m_nNoMatch; }
    int m_nNoMatch = 0;
};

const S_PARAM_ROW_DESC kAccessoryRows[] = {{"xTint", kParamStageVertex, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kAccessoryChain = {nullptr, 0, 1, kAccessoryRows};

class ShaderTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_nStartUse = m_pDevice->GetPool().GetUsedSize();
        m_Bytes = testing_support::LoadBuiltShaderFile("DrawShader");
        ASSERT_FALSE(m_Bytes.empty()) << "shader file was not packed";
        m_pFile = LoadFile(m_Bytes);
        ASSERT_NE(m_pFile, nullptr);
        m_pManager = CShaderStateManager::Create(m_pDevice, nullptr);
        ASSERT_NE(m_pManager, nullptr);
        m_pShader = CShader::Create<CByteMatchShader>(m_pDevice, nullptr, m_pFile, m_pManager, true);
        ASSERT_NE(m_pShader, nullptr);

        m_Camera = {};
        m_Camera.vEye = {0, 0, 0, 1};
        m_Camera.fNear = 1;
        m_Camera.fFar = 101;
        for (int i = 0; i < 4; ++i)
            m_Camera.mViewProjection.m[i][i] = 1;
        m_Lights = {};
        m_Lights.pCamera = &m_Camera;
        m_pManager->SetLightSet(&m_Lights);
    }

    void TearDown() override
    {
        if (m_pShader) {
            EXPECT_EQ(m_pShader->Release(), 0);
        }
        if (m_pTextures)
            m_pTextures->Release();
        if (m_pFile) {
            EXPECT_EQ(m_pFile->Release(), 0);
        }
        if (m_pManager) {
            m_pManager->SetLightSet(nullptr);
            EXPECT_EQ(m_pManager->Release(), 0);
        }
        EXPECT_EQ(CShaderStateManager::GetInstance(), nullptr);
        if (m_pDevice) {
            m_pDevice->SetTexContext(0, nullptr);
            EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), m_nStartUse);
        }
        DeviceTest::TearDown();
    }

    CShaderFile* LoadFile(const std::vector<uint8_t>& bytes)
    {
        CByteArrayInputStream stream;
        if (!stream.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size())))
            return nullptr;
        return CShaderFile::Load(&stream, &m_pDevice->GetPool());
    }

    // One 2 x 2 texture of one colour in a texture set of one texture.
    void MakeTextures(D3DCOLOR colour)
    {
        IDirect3DTexture9* t = nullptr;
        ASSERT_TRUE(SUCCEEDED(m_pCounting->Real()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t,
                                                                 nullptr)));
        D3DLOCKED_RECT r;
        ASSERT_TRUE(SUCCEEDED(t->LockRect(0, &r, nullptr, 0)));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = colour;
        t->UnlockRect(0);
        m_pTextures = m_pDevice->CreateTexContext(1, 1, 0);
        ASSERT_NE(m_pTextures, nullptr);
        S_DX9_TEX_ENTRY* e = m_pTextures->GetEntry(0);
        ASSERT_NE(e, nullptr);
        e->pTexture = t;
        e->nFilter = 0x22;
        e->nMipFilter = 0;
        e->nWidth = 2;
        e->nHeight = 2;
        e->nDepth = 1;
    }

    std::vector<float> VsF(UINT reg, UINT count = 1)
    {
        std::vector<float> v(4 * count, -999.0f);
        m_pCounting->Real()->GetVertexShaderConstantF(reg, v.data(), count);
        return v;
    }
    std::vector<float> PsF(UINT reg)
    {
        std::vector<float> v(4, -999.0f);
        m_pCounting->Real()->GetPixelShaderConstantF(reg, v.data(), 1);
        return v;
    }
    int VsI(UINT reg)
    {
        int v[4] = {-1, -1, -1, -1};
        m_pCounting->Real()->GetVertexShaderConstantI(reg, v, 1);
        return v[0];
    }
    std::vector<BOOL> VsB(UINT reg, UINT count)
    {
        std::vector<BOOL> v(count, 7);
        m_pCounting->Real()->GetVertexShaderConstantB(reg, v.data(), count);
        return v;
    }
    IDirect3DBaseTexture9* BoundTexture(DWORD stage)
    {
        IDirect3DBaseTexture9* t = nullptr;
        m_pCounting->Real()->GetTexture(stage, &t);
        if (t)
            t->Release();
        return t;
    }

    // One drawing state up to the first commit.
    void BeginPass(uint32_t pass = 0)
    {
        ASSERT_TRUE(m_pShader->Begin());
        ASSERT_TRUE(m_pShader->SetPass(static_cast<int32_t>(pass)));
        m_pShader->Commit();
    }

    std::vector<uint8_t> m_Bytes;
    uint32_t m_nStartUse = 0;
    CShaderFile* m_pFile = nullptr;
    CShaderStateManager* m_pManager = nullptr;
    CByteMatchShader* m_pShader = nullptr;
    CDX9TexContext* m_pTextures = nullptr;
    S_CAMERA m_Camera;
    S_LIGHT_SET m_Lights;
};

std::vector<float> V4(float x, float y, float z, float w) { return {x, y, z, w}; }

S_SHADER_TEXTURE_LAYERS Layers(uint16_t count, uint16_t fixed, uint16_t kind)
{
    S_SHADER_TEXTURE_LAYERS l = {};
    l.nCount = count;
    l.nFixed = fixed;
    l.nExtraLayer = -1;
    l.aLayers[0].nSlot2 = kind;
    return l;
}

} // namespace

TEST_F(ShaderTest, CreationTakesTheFirstEntryOfEverySetAndNoPass)
{
    // Annotation items of a record whose tenth word points at its text.
    struct {
        uint32_t words[10];
        char text[16];
    } record = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 40}, "ab;cde;"};
    char item[8];
    EXPECT_EQ(m_pShader->GetAnnotationCount(&record), 2);
    EXPECT_EQ(m_pShader->GetAnnotationItem(item, sizeof(item), &record, 1), 3);
    EXPECT_STREQ(item, "cde");
    EXPECT_EQ(m_pShader->GetAnnotationItem(item, 2, &record, 1), 3);
    EXPECT_STREQ(item, "");
    EXPECT_EQ(m_pShader->GetAnnotationItem(item, sizeof(item), &record, 3), 0);

    EXPECT_EQ(m_pShader->GetRefCount(), 1);
    EXPECT_EQ(m_pFile->GetRefCount(), 2);
    EXPECT_EQ(m_pShader->GetCurrentPass(), -1);
    EXPECT_EQ(m_pShader->GetStageSet().nStageCount, 3u);
    EXPECT_EQ(m_pShader->GetCurrentConstantSet()[0], 0);
    EXPECT_EQ(m_pShader->GetRequestedConstantSet()[0], 0);
    // The first lighting entry asks for a shadow: shadow stage right after the three stages.
    EXPECT_EQ(m_pShader->GetShadowStage(), 3);
    EXPECT_EQ(m_pShader->GetNamedStageBase(), 4);
    EXPECT_EQ(m_pShader->GetPassCount(), 2u);
    ASSERT_NE(m_pShader->GetVertexMap(0), nullptr);
    ASSERT_NE(m_pShader->GetPixelMap(0), nullptr);
    EXPECT_EQ(m_pShader->GetVertexMap(0)->GetCapacity(), m_pManager->CountVertexHandles(m_pFile));
    // The sampler table binds slot 1 at relative stage 0 and coordinate slot 0.
    const S_SHADER_BINDING_TABLE& b = m_pShader->GetBindingTable();
    EXPECT_EQ(b.nEmpty, 0);
    EXPECT_EQ(b.nHighestCoord, 1);
    EXPECT_EQ(b.aPrimary[1].nRelativeStage, 0);
    EXPECT_EQ(b.aPrimary[1].nCoordSlot, 0);
    EXPECT_EQ(b.aPrimary[2].nRelativeStage, 8);
}

TEST_F(ShaderTest, AnExactLightingEntryWinsOverACheaperInexactOne)
{
    S_SHADER_LIGHTING_SET key = {};
    key.aWord[1] = 1;
    EXPECT_TRUE(m_pShader->SelectParamSet0(key));
    EXPECT_EQ(m_pShader->GetSelectedIndex(0), 1);
    EXPECT_EQ(m_pShader->GetLightingSet().aWord[1], 3u);
    EXPECT_EQ(m_pShader->GetFlags() & 0x18u, 0x18u);
    // No shadow any more: the named stages follow the three texture stages directly.
    EXPECT_EQ(m_pShader->GetShadowStage(), -1);
    EXPECT_EQ(m_pShader->GetNamedStageBase(), 3);
    // The capacity of three directional lights reaches the programs at the next commit.
    BeginPass();
    EXPECT_EQ(VsI(1), 0);
    m_pShader->End();
}

TEST_F(ShaderTest, TheSecondPassSharingTheSamplerTableBindsNothingAgain)
{
    MakeTextures(0xFF00FF00);
    S_SHADER_TEXTURE_LAYERS l = Layers(2, 0, 0);
    l.aLayers[1] = {0, 5, 1, 0, 0, 0};
    m_pShader->SetTextureLayers(&l, m_pTextures, 0);
    BeginPass(0);
    // The named layer sits at the named stage base (4) and its coordinate at slot 3.
    EXPECT_EQ(BoundTexture(4), m_pTextures->GetEntry(0)->pTexture);
    EXPECT_EQ(m_pShader->GetStageCoordinate(3), 5.0f);
    const S_SHADER_SAMPLER_TABLE* table = m_pShader->GetSamplerTable();
    const int samplers = m_pCounting->Calls("SetSamplerState");
    const S_SHADER_BINDING_TABLE before = m_pShader->GetBindingTable();
    ASSERT_TRUE(m_pShader->SetPass(1));
    EXPECT_EQ(m_pShader->GetCurrentPass(), 1);
    EXPECT_EQ(m_pShader->GetSamplerTable(), table);
    EXPECT_EQ(m_pShader->GetFlags() & kShaderApplyBindings, 0u);
    m_pShader->Commit();
    EXPECT_EQ(std::memcmp(&before, &m_pShader->GetBindingTable(), sizeof(before)), 0);
    EXPECT_EQ(m_pCounting->Calls("SetSamplerState"), samplers);
    EXPECT_EQ(BoundTexture(4), m_pTextures->GetEntry(0)->pTexture);
    m_pShader->End();
}

TEST_F(ShaderTest, ConstantSetRequestsPickTheFirstAcceptingSetOrFallBack)
{
    BeginPass();
    // A request for set word 1 is accepted by the second set.
    m_pShader->GetRequestedConstantSet()[0] = 1;
    m_pShader->RequestConstantSet();
    m_pShader->Commit();
    EXPECT_EQ(m_pShader->GetSelectedIndex(6), 1);
    EXPECT_EQ(m_pShader->GetCurrentConstantSet()[0], 1);
    // Back to word 0.
    m_pShader->GetRequestedConstantSet()[0] = 0;
    m_pShader->RequestConstantSet();
    m_pShader->Commit();
    EXPECT_EQ(m_pShader->GetSelectedIndex(6), 0);
    // No set accepts 5: the current one stays and overwrites the request.
    m_pShader->GetRequestedConstantSet()[0] = 5;
    m_pShader->RequestConstantSet();
    m_pShader->Commit();
    EXPECT_EQ(m_pShader->GetSelectedIndex(6), 0);
    EXPECT_EQ(m_pShader->GetRequestedConstantSet()[0], 0);
    EXPECT_EQ(m_pShader->m_nNoMatch, 1);
    m_pShader->End();
}

TEST_F(ShaderTest, AFailedBeginLeavesNoAccessoryBlockBound)
{
    // A shader with an accessory block whose programs are made on first use from a pool too
    // small to hold their constant maps.
    CByteMatchShader* lazy =
        CShader::Create<CByteMatchShader>(m_pDevice, nullptr, m_pFile, m_pManager, false, &kAccessoryChain);
    ASSERT_NE(lazy, nullptr);
    ASSERT_NE(lazy->GetAccessoryBlock(), nullptr);
    // It binds fine while memory lasts.
    ASSERT_TRUE(lazy->Begin());
    EXPECT_EQ(m_pManager->GetBlock(SSB_ACCESSORY), lazy->GetAccessoryBlock());
    ASSERT_NE(lazy->GetVertexMap(0), nullptr);
    // Its vertex map holds the accessory row after the manager's rows.
    EXPECT_EQ(lazy->GetVertexMap(0)->GetCapacity(), m_pManager->CountVertexHandles(m_pFile) + 1);
    // Owners' cached handles are looked up again by name.
    S_SHADER_PARAM_HANDLE handles[2] = {{5, 0, "xTint"}, {0, 0, "noSuchRow"}};
    lazy->ResolveParamHandles(2, handles);
    EXPECT_EQ(handles[0].nHandle, lazy->GetAccessoryBlock()->FindRowByName("xTint"));
    EXPECT_GE(handles[0].nHandle, 0);
    EXPECT_EQ(handles[1].nHandle, -1);
    EXPECT_EQ(lazy->Release(), 0);
    EXPECT_EQ(m_pManager->GetBlock(SSB_ACCESSORY), nullptr);

    lazy = CShader::Create<CByteMatchShader>(m_pDevice, nullptr, m_pFile, m_pManager, false, &kAccessoryChain);
    ASSERT_NE(lazy, nullptr);
    // Take the pool's memory away so that the first program's map cannot be made.
    std::vector<void*> hogs;
    for (;;) {
        const uint32_t largest = m_pDevice->GetPool().GetLargestFreeBlock();
        if (largest < 64)
            break;
        void* p = m_pDevice->GetPool().Alloc(largest - 32);
        if (!p)
            break;
        hogs.push_back(p);
    }
    EXPECT_FALSE(lazy->Begin());
    EXPECT_EQ(m_pManager->GetBlock(SSB_ACCESSORY), nullptr);
    for (void* p : hogs)
        m_pDevice->GetPool().Free(p);
    EXPECT_EQ(lazy->Release(), 0);
}

TEST_F(ShaderTest, ProfilesAreCheckedAgainstTheDeviceCapabilities)
{
    struct Case {
        DWORD vs, ps, vs20, ps20;
        uint32_t vertexCode, pixelCode;
        bool ok;
    };
    const Case cases[] = {
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), 0, 0, 1, 0x10001, true},
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), 0, 0, 16, 0x10001, false},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(1, 3), 0, 0, 16, 0x10005, false},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(1, 4), 0, 0, 16, 0x10005, true},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 0, 0, 17, 0x10010, false},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 1, 0, 17, 0x10010, true},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 1, 0, 17, 0x10011, false},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 1, 1, 19, 0x10014, true},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(3, 0), 0, 0, 32, 0x1002F, false},
        {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 0, 0, 47, 0x10020, true},
        {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 0, 0, 0, 0, true},
        {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 0, 0, 2, 0, false},
        {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 0, 0, 0, 0x10004, false},
    };
    m_pCounting->m_bFakeShaderCaps = true;
    for (const Case& c : cases) {
        m_pCounting->m_nFakeVertexShaderVersion = c.vs;
        m_pCounting->m_nFakePixelShaderVersion = c.ps;
        m_pCounting->m_nFakeVS20Caps = c.vs20;
        m_pCounting->m_nFakePS20Caps = c.ps20;
        D3DCAPS9 caps = {};
        ASSERT_TRUE(SUCCEEDED(m_pCounting->GetDeviceCaps(&caps)));
        EXPECT_EQ(CShader::CheckProfiles(caps, c.vertexCode, c.pixelCode, true, true), c.ok)
            << "vertex " << c.vertexCode << " pixel " << std::hex << c.pixelCode;
    }
    // A code that does not apply (no programs of that kind) is never checked.
    D3DCAPS9 none = {};
    EXPECT_TRUE(CShader::CheckProfiles(none, 99, 99, false, false));
    // A shader file asking ps_2_0 on a 1.4 device makes no shader and leaves no memory used.
    m_pCounting->m_nFakeVertexShaderVersion = D3DVS_VERSION(2, 0);
    m_pCounting->m_nFakePixelShaderVersion = D3DPS_VERSION(1, 4);
    const uint32_t used = m_pDevice->GetPool().GetUsedSize();
    EXPECT_EQ(CShader::Create<CByteMatchShader>(m_pDevice, nullptr, m_pFile, m_pManager, true), nullptr);
    EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), used);
    m_pCounting->m_bFakeShaderCaps = false;
}

TEST_F(ShaderTest, BlendWeightsSetTheSkinningControls)
{
    BeginPass();
    m_pManager->SetBlendWeights(2);
    m_pShader->Commit();
    EXPECT_EQ(VsB(0, 2), std::vector<BOOL>({1, 0}));
    EXPECT_EQ(VsI(0), 2);
    EXPECT_EQ(VsF(12), V4(1, 1, 0, 0));
    m_pManager->SetBlendWeights(0);
    m_pShader->Commit();
    EXPECT_EQ(VsB(0, 2), std::vector<BOOL>({0, 0}));
    EXPECT_EQ(VsI(0), 0);
    EXPECT_EQ(VsF(12), V4(0, 0, 0, 0));
    m_pShader->End();
}

TEST_F(ShaderTest, SkinningSizesTheBoneRowsAndTheMaterialIndexFlag)
{
    BeginPass();
    struct Case {
        uint32_t weights, bones;
        uint32_t elements;
        float matIdx;
        int32_t entry;
    };
    // 2 weights unindexed: 3 x (2 + 1); 20 bones pick the indexed entry: 3 x 20; 80 bones are
    // more than any entry takes and stop at its 20.
    const Case cases[] = {{2, 0, 9, 0.0f, 0}, {2, 20, 60, 1.0f, 1}, {2, 0, 9, 0.0f, 0}, {2, 80, 60, 1.0f, 1}};
    for (const Case& c : cases) {
        const bool exact = m_pShader->SetSkinning(c.weights, c.bones, 0, 0);
        EXPECT_EQ(exact, c.bones <= 20);
        EXPECT_EQ(m_pShader->GetSelectedIndex(2), c.entry);
        EXPECT_EQ(m_pManager->GetBlock(SSB_TRANSFORMS)->GetRow(TR_L2W)->nElements, c.elements);
        ASSERT_TRUE(m_pShader->SetPass(0));
        m_pShader->Commit();
        EXPECT_EQ(VsF(16)[0], c.matIdx);
    }
    m_pShader->End();
}

TEST_F(ShaderTest, NoFixedLayersOnThreeStagesBindNoTexturesAndCountTheCoordinates)
{
    MakeTextures(0xFFFFFFFF);
    ASSERT_TRUE(m_pShader->Begin());
    // Stage textures left from an earlier draw.
    for (uint32_t s = 0; s < 3; ++s)
        m_pDevice->SetTexContext(s, m_pTextures->GetEntry(0));
    S_SHADER_TEXTURE_LAYERS l = Layers(0, 0, 0);
    EXPECT_TRUE(m_pShader->SetTextureLayers(&l, m_pTextures, 0));
    ASSERT_TRUE(m_pShader->SetPass(0));
    m_pShader->Commit();
    EXPECT_EQ(m_pShader->GetStageCount(), 3);
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(BoundTexture(s), nullptr) << "stage " << s;
    EXPECT_EQ(VsF(14, 2), std::vector<float>({0, 1, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(VsF(13)[0], 0.0f);
    m_pShader->End();
}

TEST_F(ShaderTest, AnAlphaMapOfKindFourReachesThePixelProgram)
{
    MakeTextures(0xFFFFFFFF);
    ASSERT_TRUE(m_pShader->Begin());
    S_SHADER_TEXTURE_LAYERS l = Layers(1, 1, 4);
    EXPECT_TRUE(m_pShader->SetTextureLayers(&l, m_pTextures, 0));
    ASSERT_TRUE(m_pShader->SetPass(0));
    m_pShader->Commit();
    EXPECT_EQ(PsF(0), V4(-128.0f / 127.0f, 255.0f / 128.0f, 0, 255.0f / 127.0f));
    EXPECT_EQ(VsF(13)[0], 1.0f);
    // Two layers with their own operations pick the second texture-stage entry.
    l = Layers(2, 2, 0);
    l.aLayers[1].nColourOp = 4;
    l.aLayers[1].nAlphaOp = 4;
    EXPECT_TRUE(m_pShader->SetTextureLayers(&l, m_pTextures, 0));
    EXPECT_EQ(m_pShader->GetSelectedIndex(4), 1);
    m_pShader->End();
}

TEST_F(ShaderTest, ALayerPastTheTextureSetAndSlotsOutsideTheTableBindNothing)
{
    MakeTextures(0xFFFFFFFF);
    ASSERT_TRUE(m_pShader->Begin());
    S_SHADER_TEXTURE_LAYERS l = Layers(3, 1, 0);
    l.aLayers[0].nTexture = 7;           // past the set's one texture
    l.aLayers[1] = {0, 9, 300, 77, 0, 0}; // slot ids outside 0-7 and 128-135
    l.aLayers[2] = {0, 2, 6, 0, 0, 0};    // a slot the sampler table does not bind
    m_pShader->SetTextureLayers(&l, m_pTextures, 0);
    ASSERT_TRUE(m_pShader->SetPass(0));
    m_pShader->Commit();
    EXPECT_EQ(BoundTexture(0), nullptr);
    // The unbound slot stores into the never-bound entries past the named stages; the named
    // stage itself is left as it is.
    EXPECT_EQ(m_pShader->GetStageTexture(4 + 8), m_pTextures->GetEntry(0));
    EXPECT_EQ(m_pShader->GetStageCoordinate(3 + 8), 2.0f);
    EXPECT_EQ(m_pShader->GetStageTexture(4), CShader::kStageUnchanged);
    m_pShader->End();
}

TEST_F(ShaderTest, ASlotBoundBelowTheNamedStagesGetsItsTextureOnTheExtraStage)
{
    // The pass uses one stage beyond its three texture stages; the sampler table puts slot 5
    // one stage below the named stages, on that extra stage.
    const std::vector<uint8_t> bytes = testing_support::LoadBuiltShaderFile("BelowBaseShader");
    ASSERT_FALSE(bytes.empty()) << "shader file was not packed";
    CShaderFile* file = LoadFile(bytes);
    ASSERT_NE(file, nullptr);
    CShader* shader = CShader::Create<CByteMatchShader>(m_pDevice, nullptr, file, m_pManager, true);
    ASSERT_NE(shader, nullptr);
    MakeTextures(0xFFFFFFFF);
    ASSERT_TRUE(shader->Begin());
    S_SHADER_TEXTURE_LAYERS l = Layers(2, 1, 0);
    l.aLayers[1] = {0, 0, 5, 0, 0, 0};
    shader->SetTextureLayers(&l, m_pTextures, 0);
    ASSERT_TRUE(shader->SetPass(0));
    shader->Commit();
    EXPECT_EQ(shader->GetNamedStageBase(), 4);
    EXPECT_EQ(shader->GetStageTexture(3), m_pTextures->GetEntry(0));
    EXPECT_EQ(BoundTexture(3), m_pTextures->GetEntry(0)->pTexture);
    shader->End();
    m_pDevice->SetTexContext(3, nullptr);
    EXPECT_EQ(shader->Release(), 0);
    EXPECT_EQ(file->Release(), 0);
}

TEST_F(ShaderTest, ALitTexturedQuadAndASkinnedOneAreDrawnThroughTheShaders)
{
    MakeTextures(0xFF4080C0);
    std::vector<uint8_t> skinBytes = testing_support::LoadBuiltShaderFile("SkinShader");
    ASSERT_FALSE(skinBytes.empty());
    CShaderFile* skinFile = LoadFile(skinBytes);
    ASSERT_NE(skinFile, nullptr);
    CShader* skin = CShader::Create<CShader>(m_pDevice, nullptr, skinFile, m_pManager, true);
    ASSERT_NE(skin, nullptr);
    skinFile->Release();

    IDirect3DDevice9* dev = m_pCounting->Real();
    m_pDevice->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(SUCCEEDED(dev->BeginScene()));
    // Linear white fog from depth 0 to 1: the quad at depth 0.5 is half fogged.
    m_Lights.fog.afColor[0] = m_Lights.fog.afColor[1] = m_Lights.fog.afColor[2] = m_Lights.fog.afColor[3] = 1;
    m_Lights.fog.nEnable = 1;
    m_Lights.fog.fStart = 0;
    m_Lights.fog.fEnd = 1;
    // The lit, fogged, textured quad on the left half.
    ASSERT_TRUE(m_pShader->Begin());
    S_SHADER_TEXTURE_LAYERS l = Layers(1, 1, 0);
    ASSERT_TRUE(m_pShader->SetTextureLayers(&l, m_pTextures, 0));
    m_pShader->SetSkinning(0, 0, 0, 0);
    const float colours[4][4] = {{0.5f, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    m_pShader->SetMaterialSources(0x11, colours);
    ASSERT_TRUE(m_pShader->SetPass(0));
    m_pShader->Commit();
    struct Vertex {
        float x, y, z, u, v;
    };
    const Vertex quad[4] = {{-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {0, -1, 0.5f, 1, 1}, {0, 1, 0.5f, 1, 0}};
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_TRUE(SUCCEEDED(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex))));
    m_pShader->End();

    // The skinned quad: laid out on the left half too, moved right by bone 1.
    ASSERT_TRUE(skin->Begin());
    ASSERT_TRUE(skin->SetTextureLayers(&l, m_pTextures, 0));
    EXPECT_TRUE(skin->SetSkinning(2, 20, 0, 0));
    EXPECT_EQ(m_pManager->GetBlock(SSB_TRANSFORMS)->GetRow(TR_L2W)->nElements, 60u);
    const float bones[6][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    m_pManager->GetBlock(SSB_TRANSFORMS)->SetVectorArray(TR_L2W, 0, 6, &bones[0][0]);
    const float tint[4][4] = {{1, 0.5f, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    skin->SetMaterialSources(0x11, tint);
    ASSERT_TRUE(skin->SetPass(0));
    skin->Commit();
    EXPECT_EQ(VsF(65)[0], 1.0f); // "bMatIdx"
    struct SkinVertex {
        float x, y, z, u, v, index;
    };
    const SkinVertex skinQuad[4] = {
        {-1, -1, 0.5f, 0, 1, 1}, {-1, 1, 0.5f, 0, 0, 1}, {0, -1, 0.5f, 1, 1, 1}, {0, 1, 0.5f, 1, 0, 1}};
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 20, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_TRUE(SUCCEEDED(dev->CreateVertexDeclaration(elements, &decl)));
    dev->SetVertexDeclaration(decl);
    ASSERT_TRUE(SUCCEEDED(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, skinQuad, sizeof(SkinVertex))));
    skin->End();
    dev->EndScene();
    dev->SetVertexDeclaration(nullptr);
    decl->Release();
    EXPECT_EQ(skin->Release(), 0);

    const std::vector<uint32_t> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    const std::filesystem::path artefact = std::filesystem::absolute("artefacts/ShaderQuadFrame.bmp");
    EXPECT_TRUE(test3d::SaveBmp(artefact, pixels, kWidth, kHeight));
    // Texture (0x40, 0x80, 0xC0) times the diffuse colour: (0.5, 1, 1) left, half way to the
    // white fog; (1, 0.5, 1) right, without fog.
    const struct {
        uint32_t x;
        int r, g, b;
    } expected[] = {{kWidth / 4, 0x8F, 0xBF, 0xDF}, {3 * kWidth / 4, 0x40, 0x40, 0xC0}};
    for (const auto& e : expected) {
        const uint32_t p = pixels[kWidth * (kHeight / 2) + e.x];
        EXPECT_NEAR(int((p >> 16) & 0xFF), e.r, 3) << e.x;
        EXPECT_NEAR(int((p >> 8) & 0xFF), e.g, 3) << e.x;
        EXPECT_NEAR(int(p & 0xFF), e.b, 3) << e.x;
    }
}

// ---------------------------------------------------------------------------------------------
// Built-in shader classes

namespace {

// A shadow mapper: a current-mapper pointer shared by all mappers, a format kind, a parameter
// block and two texture entries; its shader parameters are one vertex vector ("wmask") that the
// test shader's vertex program reads.
class CFakeMapper : public ISceneShadowMapper {
public:
    CFakeMapper(ISceneShadowMapper** current, int32_t kind, CParamBlock* block) : m_nKind(kind), m_pBlock(block)
    {
        m_ppCurrentMapper = current;
    }
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    bool BeginShadowMapPass(CDX9GraphicsDevice*, int32_t) override { return true; }
    void EndShadowMapPass(CDX9GraphicsDevice*) override {}
    void SetShaderParams(CShader* shader) override
    {
        m_Seen.push_back(shader);
        CShaderStateManager::GetInstance()->GetBlock(SSB_CONTROL)->SetVector(CR_WMASK, m_afParams);
    }
    S_DX9_TEX_ENTRY* GetMapTexEntry() const override { return m_pMap; }
    S_DX9_TEX_ENTRY* GetSecondTexEntry() const override { return m_pSecond; }
    int32_t GetFormatKind() const override { return m_nKind; }
    CParamBlock* GetParamBlock() const override { return m_pBlock; }
    int32_t m_nKind;
    CParamBlock* m_pBlock;
    int32_t m_nRefs = 1;
    S_DX9_TEX_ENTRY* m_pMap = nullptr;
    S_DX9_TEX_ENTRY* m_pSecond = nullptr;
    float m_afParams[4] = {0.25f, 0.5f, 4, 2};
    std::vector<CShader*> m_Seen;
};

const S_PARAM_ROW_DESC kMapperRows[] = {{"scSM", kParamStagePixel, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kMapperChain = {nullptr, 0, 1, kMapperRows};

class BuiltInShaderTest : public ShaderTest {
protected:
    void TearDown() override
    {
        for (CShader* s : m_Others)
            EXPECT_EQ(s->Release(), 0);
        for (CShaderFile* f : m_Files)
            EXPECT_EQ(f->Release(), 0);
        ShaderTest::TearDown();
    }
    CShaderFile* Load(const char* name)
    {
        std::vector<uint8_t> bytes = testing_support::LoadBuiltShaderFile(name);
        CShaderFile* f = bytes.empty() ? nullptr : LoadFile(bytes);
        if (f)
            m_Files.push_back(f);
        return f;
    }
    template <class T> T* Keep(T* shader)
    {
        if (shader)
            m_Others.push_back(shader);
        return shader;
    }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        DWORD v = 0xDEAD;
        m_pCounting->Real()->GetTextureStageState(stage, type, &v);
        return v;
    }
    DWORD RenderState(D3DRENDERSTATETYPE type)
    {
        DWORD v = 0xDEAD;
        m_pCounting->Real()->GetRenderState(type, &v);
        return v;
    }
    std::vector<CShader*> m_Others;
    std::vector<CShaderFile*> m_Files;
};

std::vector<float> Row4(CParamBlock* b, int32_t row)
{
    const float* f = b->GetRow(row)->value.f;
    return {f[0], f[1], f[2], f[3]};
}

} // namespace

TEST_F(BuiltInShaderTest, WavingConstantsFollowTheClockWindAndOwnerRows)
{
    CShaderFile* file = Load("WavingShader");
    ASSERT_NE(file, nullptr);
    auto* w = Keep(CShader::Create<CWavingAnimationShader>(m_pDevice, nullptr, file, m_pManager, true,
                                                           CWavingAnimationShader::GetMaterialDescriptor()));
    ASSERT_NE(w, nullptr);
    CParamBlock* m = w->GetAccessoryBlock();
    CParamBlock* wb = w->GetWavingBlock();
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(w->FindExtraBlock(CWavingAnimationShader::GetWavingDescriptor()), wb);
    EXPECT_EQ(Row4(m, WMR_TRNK), V4(1, 0.3f, 0.01f, 1));
    // Clock row (x, y, z, w) = (1, 2, 3, 0).
    const float t[4] = {1, 2, 3, 0};
    m_pManager->GetBlock(SSB_CONTROL)->SetVector(CR_TIMER, t);
    ASSERT_TRUE(w->Begin());
    ASSERT_TRUE(w->SetPass(0));

    // waCycle 0: the phase keeps its value, a new wind gives no wave numbers.
    wb->SetFloat(WBR_CYCLE, 0);
    wb->SetFloat(WBR_PHASE, 7);
    const float wind[4] = {2, 0, 0, 1};
    wb->SetVector(WBR_WIND, wind);
    w->Commit();
    EXPECT_EQ(wb->GetRow(WBR_PHASE)->value.f[0], 7.0f);
    EXPECT_EQ(Row4(m, WMR_WNUM), V4(0, 0, 0, 0));
    // Cycle 2: phase frac(3 / 2) x 2 + 1 / 2 = 1.5; wave numbers wind / (2 x 4).
    wb->SetFloat(WBR_CYCLE, 2);
    w->Commit();
    EXPECT_EQ(wb->GetRow(WBR_PHASE)->value.f[0], 1.5f);
    EXPECT_EQ(Row4(m, WMR_WNUM), V4(0.25f, 0, 0, 0.125f));

    // Word 1: texture and leaves only.
    w->ApplyConstantSet(1);
    const float tex[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    m->SetVector(WMR_TEX, tex);
    m->SetFloat3(WMR_LEAF, 2, 0.5f, 4);
    const float trunk[4] = {2, 0.25f, 3, 0};
    m->SetVector(WMR_TRNK, trunk);
    const std::vector<float> tatt = Row4(m, WMR_TATT);
    w->Commit();
    EXPECT_EQ(Row4(m, WMR_UV), V4(0.5f, 0.5f, 0, 0));
    const float* latt = m->GetRow(WMR_LATT)->value.f;
    EXPECT_EQ(std::vector<float>(latt, latt + 3), std::vector<float>({1.5f, 0.5f, 1.0f}));
    EXPECT_EQ(Row4(m, WMR_TATT), tatt);

    // Word 0: the trunk only; d = 0 leaves (phase, b, 0, 0).
    w->ApplyConstantSet(0);
    const float tex2[4] = {0, 0, 3, 4};
    m->SetVector(WMR_TEX, tex2);
    m->SetVector(WMR_TRNK, trunk);
    m->SetDirtyMask(m->GetDirtyMask() | (uint64_t(1) << WMR_TRNK));
    w->Commit();
    EXPECT_EQ(Row4(m, WMR_TATT), V4(1.5f, 0.25f, 0, 0));
    EXPECT_EQ(Row4(m, WMR_UV), V4(0.5f, 0.5f, 0, 0));
    // Word 2: everything; the texture sway direction is normalised.
    w->ApplyConstantSet(2);
    m->SetVector(WMR_TEX, tex2);
    m->SetDirtyMask(m->GetDirtyMask() | (uint64_t(1) << WMR_TEX));
    const float trunk2[4] = {0, 1, 8, 2};
    m->SetVector(WMR_TRNK, trunk2);
    w->Commit();
    EXPECT_EQ(Row4(m, WMR_UV), V4(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(Row4(m, WMR_TATT), V4(0, 1, 1, 8.0f / 48.0f));
    w->End();

    // A second waving shader shares the block it is given.
    auto* w2 = Keep(CShader::Create<CWavingAnimationShader>(m_pDevice, nullptr, file, m_pManager, true,
                                                            CWavingAnimationShader::GetMaterialDescriptor(), wb));
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(w2->GetWavingBlock(), wb);
    EXPECT_EQ(wb->GetRefCount(), 4);
    // Without the eight material rows a waving shader cannot be made.
    EXPECT_EQ(CShader::Create<CWavingAnimationShader>(m_pDevice, nullptr, file, m_pManager, true), nullptr);
}

TEST_F(BuiltInShaderTest, AShadowMapDrawWithoutAlphaBindsNoTexture)
{
    CShaderFile* file = Load("CasterShader");
    ASSERT_NE(file, nullptr);
    MakeTextures(0xFFFFFFFF);
    CParamBlock* ownBlock = CParamBlock::Create(&m_pDevice->GetPool(), &kMapperChain);
    CParamBlock* otherBlock = CParamBlock::Create(&m_pDevice->GetPool(), &kMapperChain);
    ISceneShadowMapper* current = nullptr;
    CFakeMapper own(&current, 1, ownBlock), other(&current, 5, otherBlock);
    auto* s = Keep(CShader::Create<CShadowMapShader>(m_pDevice, nullptr, file, m_pManager, true, nullptr, ownBlock));
    ASSERT_NE(s, nullptr);
    s->SetShadowMapper(&own);
    EXPECT_EQ(own.m_nRefs, 2);

    // No current mapper: nothing is drawn.
    EXPECT_FALSE(s->Begin());
    current = &own;
    m_pDevice->SetAlphaTestEnable(false);
    m_pDevice->SetAlphaBlendEnable(0, false);
    EXPECT_EQ(s->GetPassCount(), 1u);
    ASSERT_TRUE(s->Begin());
    // The map's format kind reaches the second word of the request.
    uint32_t words[2];
    std::memcpy(words, s->GetRequestedConstantSet(), 8);
    EXPECT_EQ(words[1], 1u);
    S_SHADER_TEXTURE_LAYERS l = Layers(1, 1, 1);
    s->SetTextureLayers(&l, m_pTextures, 0);
    ASSERT_TRUE(s->SetPass(0));
    m_pDevice->SetTexContext(0, nullptr);
    const int textures = m_pCounting->Calls("SetTexture");
    s->Commit();
    EXPECT_EQ(s->GetSelectedIndex(6), 0);
    EXPECT_EQ(m_pCounting->Calls("SetTexture"), textures);
    EXPECT_EQ(BoundTexture(0), nullptr);
    s->End();

    // Alpha testing: the second constant set, the alpha layer on stage 0, one stage selected.
    m_pDevice->SetAlphaTestEnable(true);
    EXPECT_EQ(s->GetPassCount(), 1u);
    ASSERT_TRUE(s->Begin());
    s->SetTextureLayers(&l, m_pTextures, 0);
    ASSERT_TRUE(s->SetPass(0));
    s->Commit();
    EXPECT_EQ(s->GetSelectedIndex(6), 1);
    EXPECT_EQ(BoundTexture(0), m_pTextures->GetEntry(0)->pTexture);
    EXPECT_EQ(Row4(m_pManager->GetBlock(SSB_CONTROL), CR_SA_MAP), V4(1, 1, 0, 0));
    EXPECT_EQ(m_pManager->GetBlock(SSB_CONTROL)->GetRow(CR_STAGE_NUM)->value.f[0], 1.0f);
    s->End();
    m_pDevice->SetAlphaTestEnable(false);

    // Another mapper current: its parameters are bound, the shader keeps its own block.
    current = &other;
    ASSERT_TRUE(s->Begin());
    EXPECT_EQ(m_pManager->GetBlock(SSB_EXTRA0), otherBlock);
    EXPECT_EQ(s->FindExtraBlock(&kMapperChain), ownBlock);
    s->End();

    m_Others.clear();
    EXPECT_EQ(s->Release(), 0);
    EXPECT_EQ(own.m_nRefs, 1);
    m_pManager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(ownBlock->Release(), 0);
    EXPECT_EQ(otherBlock->Release(), 0);
}

TEST_F(BuiltInShaderTest, FixedFunctionStagesFollowTheLayersAndTheDeviceCaps)
{
    CShaderFile* file = Load("FixedShader");
    ASSERT_NE(file, nullptr);
    MakeTextures(0xFFFFFFFF);
    auto* f = Keep(CShader::Create<CDX9FixedPixelFuncShader>(m_pDevice, nullptr, file, m_pManager, true));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetStageSet().nFlags, 0x10Bu);
    EXPECT_EQ(f->GetShadowStage(), -1);
    EXPECT_EQ(f->GetNamedStageBase(), 8);

    // Linear fog of the light set, programmed as fixed-function fog.
    m_Lights.fog.afColor[0] = 1;
    m_Lights.fog.afColor[1] = 0.5f;
    m_Lights.fog.afColor[2] = 0;
    m_Lights.fog.afColor[3] = 1;
    m_Lights.fog.nEnable = 1;
    m_Lights.fog.fStart = 10;
    m_Lights.fog.fEnd = 50;
    m_pManager->SetLightSet(&m_Lights);

    struct Case {
        bool multiplyAdd;
        uint32_t blendStages;
        int16_t op1;
        DWORD colourOp0, colourOp1, colourOp3, colourOp4;
    };
    // Three MODULATE layers: three stages, the fourth disabled. A MULTIPLYADD layer without
    // multiply-add: BLENDTEXTUREALPHA and a fourth stage for the vertex colour; on a device of
    // three blend stages that stage is left out.
    const Case cases[] = {
        {true, 8, 4, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_DISABLE, 0xBEEF},
        {false, 8, 5, D3DTOP_SELECTARG1, D3DTOP_BLENDTEXTUREALPHA, D3DTOP_MODULATE, D3DTOP_DISABLE},
        {false, 3, 5, D3DTOP_SELECTARG1, D3DTOP_BLENDTEXTUREALPHA, 0xBEEF, 0xBEEF},
    };
    for (const Case& c : cases) {
        for (DWORD st = 3; st < 5; ++st)
            m_pCounting->Real()->SetTextureStageState(st, D3DTSS_COLOROP, 0xBEEF);
        f->LimitCaps(8, c.blendStages, c.multiplyAdd);
        ASSERT_TRUE(f->Begin());
        S_SHADER_TEXTURE_LAYERS l = Layers(3, 3, 0);
        for (int i = 0; i < 3; ++i)
            l.aLayers[i] = {0, uint16_t(i), 0, 0, 4, 4};
        l.aLayers[1].nColourOp = c.op1;
        f->SetTextureLayers(&l, m_pTextures, 0);
        ASSERT_TRUE(f->SetPass(0));
        f->Commit();
        EXPECT_EQ(StageState(0, D3DTSS_COLOROP), c.colourOp0);
        EXPECT_EQ(StageState(1, D3DTSS_COLOROP), c.colourOp1);
        EXPECT_EQ(StageState(2, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(StageState(3, D3DTSS_COLOROP), c.colourOp3);
        EXPECT_EQ(StageState(4, D3DTSS_COLOROP), c.colourOp4);
        EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), 2u);
        f->End();
    }
    EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0xFFFF7F00u);
    EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_LINEAR));
    float start = 0;
    const DWORD startBits = RenderState(D3DRS_FOGSTART);
    std::memcpy(&start, &startBits, 4);
    EXPECT_EQ(start, 10.0f);
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), DWORD(TRUE));
    // A layer list asking more stages than the device has is cut down and answers false.
    f->LimitCaps(2, 8, true);
    S_SHADER_STAGE_SET key = {};
    key.nStageCount = 3;
    EXPECT_FALSE(f->SelectParamSet4(key));
    EXPECT_EQ(f->GetStageSet().nStageCount, 2u);
}

// A shader drawn without texture layers and without sampler bindings, as the terrain's layer
// shaders are, still maps its stages and uploads its own coordinate indices at its first commit,
// over those an earlier draw left in the shared rows.
TEST_F(BuiltInShaderTest, AFreshShadersFirstCommitMapsItsStagesAndReplacesTheCoordinatesLeftBefore)
{
    CShaderFile* file = Load("FixedShader");
    ASSERT_NE(file, nullptr);
    CShader* fresh = Keep(CShader::Create<CShader>(m_pDevice, nullptr, file, m_pManager, true));
    ASSERT_NE(fresh, nullptr);
    MakeTextures(0xFFFFFFFF);
    ASSERT_TRUE(m_pShader->Begin());
    S_SHADER_TEXTURE_LAYERS l = Layers(0, 0, 0);
    EXPECT_TRUE(m_pShader->SetTextureLayers(&l, m_pTextures, 0));
    ASSERT_TRUE(m_pShader->SetPass(0));
    m_pShader->Commit();
    ASSERT_EQ(VsF(14, 2), std::vector<float>({0, 1, 2, 0, 0, 0, 0, 0}));
    m_pShader->End();

    ASSERT_TRUE(fresh->Begin());
    ASSERT_TRUE(fresh->SetPass(0));
    fresh->Commit();
    EXPECT_EQ(fresh->GetStageCount(), 3);
    EXPECT_EQ(VsF(14, 2), std::vector<float>(8, 0.0f));
    fresh->End();
}

// ---------------------------------------------------------------------------------------------
// Accessories and texture animation

namespace {

class CNamedAccessory : public CShaderAccessory {};

// A creator for tests: made accessories declare no rows.
class CTestCreator : public CShaderAccessoryCreator {
public:
    explicit CTestCreator(const char* name) : CShaderAccessoryCreator(name) {}
    uint32_t GetObjectSize(const S_SHADER_ACCESSORY_ENTRY*) const override { return sizeof(CNamedAccessory); }
    CShaderAccessory* Create(void* memory, const S_SHADER_ACCESSORY_ENTRY*) const override
    {
        return new (memory) CNamedAccessory();
    }
};

int CountCreators()
{
    int n = 0;
    for (CShaderAccessoryCreator* c = CShaderAccessoryCreator::GetFirst(); c; c = c->GetNext())
        ++n;
    return n;
}

} // namespace

TEST(ShaderAccessoryCreators, AreSortedByHashAndMatchedByTheWholeName)
{
    const int before = CountCreators();
    {
        // "Ab" and "BG" hash alike (65 x 27 + 98 = 66 x 27 + 71).
        ASSERT_EQ(ShaderNameHash("Ab"), ShaderNameHash("BG"));
        CTestCreator ab("Ab"), bg("BG"), z("zzzzzz");
        EXPECT_EQ(CShaderAccessoryCreator::Find("BG", ShaderNameHash("BG")), &bg);
        EXPECT_EQ(CShaderAccessoryCreator::Find("Ab", ShaderNameHash("Ab")), &ab);
        EXPECT_EQ(CShaderAccessoryCreator::Find("AB", ShaderNameHash("AB")), nullptr);
        uint32_t last = 0;
        for (CShaderAccessoryCreator* c = CShaderAccessoryCreator::GetFirst(); c; c = c->GetNext()) {
            EXPECT_LE(last, c->GetHash());
            last = c->GetHash();
        }
        EXPECT_EQ(CountCreators(), before + 3);
    }
    EXPECT_EQ(CountCreators(), before);
    // The nine texture animations register once.
    RegisterTextureAnimationCreators();
    const int registered = CountCreators();
    RegisterTextureAnimationCreators();
    EXPECT_EQ(CountCreators(), registered);
    EXPECT_NE(CShaderAccessoryCreator::Find("TexAnimationShader3", ShaderNameHash("TexAnimationShader3")), nullptr);
}

TEST_F(BuiltInShaderTest, TextureAnimationsScrollTheirCoordinateSlots)
{
    RegisterTextureAnimationCreators();
    // A required accessory that no creator knows: no shader, no memory kept.
    CShaderFile* required = Load("RequiredShader");
    ASSERT_NE(required, nullptr);
    const uint32_t used = m_pDevice->GetPool().GetUsedSize();
    EXPECT_EQ(CShader::Create<CShaderAccessoryHost<CShader>>(m_pDevice, nullptr, required, m_pManager, true), nullptr);
    EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), used);

    CShaderFile* file = Load("AnimShader");
    ASSERT_NE(file, nullptr);
    uint32_t rows = 0, bytes = 0;
    ASSERT_TRUE(file->MeasureAccessories(&rows, &bytes));
    EXPECT_EQ(rows, 3u);
    auto* s = Keep(CShader::Create<CShaderAccessoryHost<CShader>>(m_pDevice, nullptr, file, m_pManager, true));
    ASSERT_NE(s, nullptr);
    auto* colour0 = static_cast<CTexAnimationAccessoryBase*>(s->FindAccessory("TexAnimationColor0"));
    auto* colour2 = static_cast<CTexAnimationAccessoryBase*>(s->FindAccessory("TexAnimationColor2"));
    auto* named = static_cast<CTexAnimationAccessoryBase*>(s->FindAccessory("TexAnimationShader0"));
    ASSERT_NE(colour0, nullptr);
    ASSERT_NE(colour2, nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(s->FindAccessory("NoCreatorForThis"), nullptr);
    // Rows in chain order; named slot 128 sits at coordinate slot 2 after the three stages.
    EXPECT_EQ(colour0->GetRow(), 0);
    EXPECT_EQ(named->GetRow(), 2);
    EXPECT_EQ(named->GetCoordSlot(), 5);

    CParamBlock* acc = s->GetAccessoryBlock();
    CParamBlock* control = m_pManager->GetBlock(SSB_CONTROL);
    const float t[4] = {0.25f, 1, 3, 0};
    control->SetVector(CR_TIMER, t);
    const float keep[4] = {9, 9, 9, 9};
    control->SetVector(CR_TX_TRS23, keep);
    ASSERT_TRUE(s->Begin());
    ASSERT_TRUE(s->SetPass(0));
    const float speed[4] = {0.5f, 0, 0, 0};
    acc->SetVector(colour0->GetRow(), speed);
    acc->SetVector(colour2->GetRow(), speed);
    const float named4[4] = {0, 0.5f, 0.25f, 0};
    acc->SetVector(named->GetRow(), named4);
    s->Commit();
    // u = frac(frac(3 x 0.5) x 1 + 0 + 0.25 x 0.5) = 0.625 in the first half of "txTrs01".
    EXPECT_EQ(VsF(0), V4(0.625f, 0, 0, 0));
    // Slot 5: v = frac(0.5 + 0 + 0.125) in the second half of "txTrs45"; u is the offset 0.25.
    EXPECT_EQ(VsF(1), V4(0, 0, 0.25f, 0.625f));
    // "txTrs23" is read by no program: left as it was.
    EXPECT_EQ(Row4(control, CR_TX_TRS23), V4(9, 9, 9, 9));
    s->End();
}

TEST_F(ShaderTest, AShadowReceiverTakesTheMappersParametersAndShadowTextures)
{
    IDirect3DTexture9* made[2] = {};
    S_DX9_TEX_ENTRY entries[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(SUCCEEDED(m_pCounting->Real()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                                 &made[i], nullptr)));
        entries[i].pTexture = made[i];
        entries[i].nFilter = 0x22;
        entries[i].nWidth = 2;
        entries[i].nHeight = 2;
        entries[i].nDepth = 1;
    }
    CFakeMapper mapper(nullptr, 0, nullptr);
    mapper.m_pMap = &entries[0];
    m_Lights.pShadowMapper = &mapper;
    // One drawing state without layers: every stage is left alone but for the shadow stages.
    const auto draw = [&] {
        ASSERT_TRUE(m_pShader->Begin());
        S_SHADER_TEXTURE_LAYERS l = Layers(0, 0, 0);
        m_pShader->SetTextureLayers(&l, nullptr, 0);
        ASSERT_TRUE(m_pShader->SetPass(0));
        m_pShader->Commit();
    };

    // The first lighting entry asks for a plain shadow: the mapper writes its parameters at
    // Begin and its map goes to the shadow stage; the stage after it is a named stage.
    m_pDevice->SetTexContext(3, nullptr);
    m_pDevice->SetTexContext(4, &entries[1]);
    draw();
    EXPECT_EQ(mapper.m_Seen, std::vector<CShader*>({m_pShader}));
    EXPECT_EQ(VsF(12), V4(0.25f, 0.5f, 4, 2));
    EXPECT_EQ(BoundTexture(3), made[0]);
    EXPECT_EQ(m_pShader->GetStageTexture(4), CShader::kStageUnchanged);
    EXPECT_EQ(BoundTexture(4), made[1]);
    m_pShader->End();

    // The map is read from the mapper at every commit, not only when the layers are set: a
    // later frame's loan (another entry) reaches the stage, and a light set without the mapper
    // leaves the stage to the device instead of a kept entry.
    ASSERT_TRUE(m_pShader->Begin());
    ASSERT_TRUE(m_pShader->SetPass(0));
    mapper.m_pMap = &entries[1];
    m_pShader->Commit();
    EXPECT_EQ(BoundTexture(3), made[1]);
    m_Lights.pShadowMapper = nullptr;
    m_pShader->Commit();
    EXPECT_EQ(m_pShader->GetStageTexture(3), CShader::kStageUnchanged);
    m_Lights.pShadowMapper = &mapper;
    m_pShader->Commit();
    EXPECT_EQ(m_pShader->GetStageTexture(3), &entries[1]);
    // A lighting entry without shadow (the plain variant of the same shader) takes the map off
    // its stage, without waiting for new layers.
    const uint32_t shadowMode = m_pShader->GetShadowMode();
    m_pShader->SetShadowMode(0);
    m_pShader->Commit();
    EXPECT_EQ(m_pShader->GetShadowStage(), -1);
    EXPECT_EQ(m_pShader->GetStageTexture(3), CShader::kStageUnchanged);
    m_pShader->SetShadowMode(shadowMode);
    m_pShader->End();
    mapper.m_pMap = &entries[0];

    // Filtered shadow modes (bit 0x04) also bind the mapper's second texture after the map.
    const struct {
        uint32_t mode;
        S_DX9_TEX_ENTRY* second;
        IDirect3DTexture9* bound;
    } filtered[] = {{5, &entries[1], made[1]}, {4, nullptr, nullptr}};
    for (const auto& c : filtered) {
        m_pShader->SetShadowMode(c.mode);
        mapper.m_pSecond = c.second;
        m_pDevice->SetTexContext(3, nullptr);
        m_pDevice->SetTexContext(4, &entries[0]);
        draw();
        EXPECT_EQ(m_pShader->GetShadowStage(), 3) << c.mode;
        EXPECT_EQ(m_pShader->GetNamedStageBase(), 5) << c.mode;
        EXPECT_EQ(BoundTexture(3), made[0]) << c.mode;
        EXPECT_EQ(BoundTexture(4), c.bound) << c.mode;
        m_pShader->End();
    }

    // No shadow in the lighting entry, or no mapper in the light set: the mapper is not asked
    // and the stages keep what they had.
    const struct {
        uint32_t mode;
        ISceneShadowMapper* named;
    } without[] = {{0, &mapper}, {1, nullptr}};
    for (const auto& c : without) {
        m_pShader->SetShadowMode(c.mode);
        m_Lights.pShadowMapper = c.named;
        mapper.m_Seen.clear();
        mapper.m_afParams[0] = 9;
        m_pDevice->SetTexContext(3, &entries[1]);
        draw();
        EXPECT_TRUE(mapper.m_Seen.empty()) << c.mode;
        EXPECT_NE(VsF(12)[0], 9.0f) << c.mode;
        EXPECT_EQ(m_pShader->GetStageTexture(3), CShader::kStageUnchanged) << c.mode;
        EXPECT_EQ(BoundTexture(3), made[1]) << c.mode;
        m_pShader->End();
    }

    m_Lights.pShadowMapper = nullptr;
    for (uint32_t s = 0; s < 8; ++s)
        m_pDevice->SetTexContext(s, nullptr);
    for (IDirect3DTexture9* t : made)
        EXPECT_EQ(t->Release(), 0u);
}

}  // namespace CALYXO_TEST_FILE
