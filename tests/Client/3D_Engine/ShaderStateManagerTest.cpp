// The shader state manager on the real device, over a shader file packed by ShaderBuild: rows
// derived and set through the manager, committed, and read back from the constant registers.
#include "DeviceFixture.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Support/ShaderFiles.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

// Builds the manager, the packed file's two programs and a constant map for each, then lets the
// tests set values through the manager or its blocks, call Commit and read the registers back. The
// reads go to the real device beneath the counting wrapper, so they show what arrived there, while
// the wrapper's call counts show what was sent. Before a Commit there must be a current shader and
// programs, which Bind or the test itself supplies. TearDown unbinds them from the manager before
// the maps are destroyed.
class StateManagerTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so this one has
        // to stop by itself.
        if (HasFatalFailure())
            return;
        m_Bytes = testing_support::LoadBuiltShaderFile("StateShader");
        ASSERT_FALSE(m_Bytes.empty()) << "shader file was not packed";
        CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Open(m_Bytes.data(), 0, static_cast<uint32_t>(m_Bytes.size())));
        m_pFile = CShaderFile::Load(&stream, &m_pDevice->GetPool());
        ASSERT_NE(m_pFile, nullptr);
        m_pManager = CShaderStateManager::Create(m_pDevice, nullptr);
        ASSERT_NE(m_pManager, nullptr);

        CDX9HLVertexShader* vs = m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(m_pFile->GetVertexProgramCode(0)));
        ASSERT_NE(vs, nullptr);
        m_pVMap = CShaderConstMap::Create(m_pManager->CountVertexHandles(m_pFile), vs, &m_pDevice->GetPool());
        // Given up before the map is checked, so that a failed ASSERT below does not leave the
        // local reference behind.
        vs->Release();
        ASSERT_NE(m_pVMap, nullptr);
        ASSERT_TRUE(m_pManager->BindVertexHandles(m_pVMap, m_pFile));
        CDX9HLPixelShader* ps = m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(m_pFile->GetPixelProgramCode(0)));
        ASSERT_NE(ps, nullptr);
        m_pPMap = CShaderConstMap::Create(m_pManager->CountPixelHandles(m_pFile), ps, &m_pDevice->GetPool());
        ps->Release();
        ASSERT_NE(m_pPMap, nullptr);
        ASSERT_TRUE(m_pManager->BindPixelHandles(m_pPMap, m_pFile));

        m_Camera = {};
        m_Camera.vEye = {1, 2, 3, 1};
        m_Camera.fNear = 1;
        m_Camera.fFar = 101;
        // Elements count from 1 to 16 along the rows, so row 0 is (1, 2, 3, 4) and column 3 is (4,
        // 8, 12, 16); a transposed matrix would show in the results.
        for (int i = 0; i < 16; ++i)
            m_Camera.mViewProjection.m[i / 4][i % 4] = float(i + 1);
        m_Lights = {};
        m_Lights.pCamera = &m_Camera;
        m_Lights.vAmbient = {0.1f, 0.2f, 0.3f, 1};
    }

    void TearDown() override
    {
        // SetUp may have stopped early, so each member is checked. The manager lets go of the maps
        // and the shader tag before the maps are destroyed and its own last reference is dropped.
        if (m_pManager) {
            m_pManager->SetVertexProgram(nullptr);
            m_pManager->SetPixelProgram(nullptr);
            m_pManager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
        }
        if (m_pVMap)
            m_pVMap->Destroy(&m_pDevice->GetPool());
        if (m_pPMap)
            m_pPMap->Destroy(&m_pDevice->GetPool());
        if (m_pFile)
            m_pFile->Release();
        if (m_pManager) {
            EXPECT_EQ(m_pManager->Release(), 0);
        }
        EXPECT_EQ(CShaderStateManager::GetInstance(), nullptr);
        DeviceTest::TearDown();
    }

    // Makes the file's programs current, as a shader's Begin and SetPass do.
    void Bind()
    {
        // The address of an int serves as a non-null identity for the current shader. There is no
        // CShader behind it, so a call through this pointer would be undefined.
        m_pManager->SetCurrentShader(reinterpret_cast<CShader*>(&m_nShaderTag), nullptr, nullptr, nullptr,
                                     m_pFile->GetRowMask());
        m_pManager->SetVertexProgram(m_pVMap);
        m_pManager->SetPixelProgram(m_pPMap);
    }

    std::vector<float> VsF(UINT reg, UINT count = 1)
    {
        // The filler -999 shows up in a comparison when the read fails, where zeros could pass for
        // a result.
        std::vector<float> v(4 * count, -999.0f);
        m_pCounting->Real()->GetVertexShaderConstantF(reg, v.data(), count);
        return v;
    }
    std::vector<float> PsF(UINT reg, UINT count = 1)
    {
        std::vector<float> v(4 * count, -999.0f);
        m_pCounting->Real()->GetPixelShaderConstantF(reg, v.data(), count);
        return v;
    }
    int VsI(UINT reg)
    {
        int v[4] = {-1, -1, -1, -1};
        m_pCounting->Real()->GetVertexShaderConstantI(reg, v, 1);
        return v[0];
    }
    int PsI(UINT reg)
    {
        int v[4] = {-1, -1, -1, -1};
        m_pCounting->Real()->GetPixelShaderConstantI(reg, v, 1);
        return v[0];
    }
    std::vector<BOOL> PsB(UINT reg, UINT count)
    {
        std::vector<BOOL> v(count, 7);
        m_pCounting->Real()->GetPixelShaderConstantB(reg, v.data(), count);
        return v;
    }
    const float* Row(uint32_t block, int32_t row) { return m_pManager->GetBlock(block)->GetRow(row)->value.f; }
    // Writes past the manager and the call counts, to plant values that a later send must replace
    // or leave alone.
    void FillVS(UINT reg, UINT count, float value)
    {
        std::vector<float> v(4 * count, value);
        m_pCounting->Real()->SetVertexShaderConstantF(reg, v.data(), count);
    }

    std::vector<uint8_t> m_Bytes;
    CShaderFile* m_pFile = nullptr;
    CShaderStateManager* m_pManager = nullptr;
    CShaderConstMap* m_pVMap = nullptr;
    CShaderConstMap* m_pPMap = nullptr;
    S_CAMERA m_Camera;
    S_LIGHT_SET m_Lights;
    int m_nShaderTag = 0;
};

std::vector<float> V4(float x, float y, float z, float w) { return {x, y, z, w}; }

} // namespace

TEST_F(StateManagerTest, ASecondCreateReturnsTheSameManagerWithTwoReferences)
{
    CShaderStateManager* again = CShaderStateManager::Create(m_pDevice, nullptr);
    EXPECT_EQ(again, m_pManager);
    EXPECT_EQ(m_pManager->GetRefCount(), 2);
    // Brings the count back to 1, which TearDown needs for its Release to reach 0.
    again->Release();
    EXPECT_EQ(m_pManager->GetRefCount(), 1);
}

TEST_F(StateManagerTest, TheSameViewProjectionSetTwiceMarksTheRowDirtyOnce)
{
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    EXPECT_TRUE(m_pManager->GetBlock(SSB_TRANSFORMS)->GetDirtyMask() & (1u << TR_W2P));
    m_pManager->Commit();
    EXPECT_EQ(VsF(8, 1), V4(1, 2, 3, 4));
    m_pManager->SetLightSet(&m_Lights);
    EXPECT_FALSE(m_pManager->GetBlock(SSB_TRANSFORMS)->GetDirtyMask() & (1u << TR_W2P));
    // Eye and depth rows come from the camera.
    m_pManager->Commit();
    EXPECT_EQ(VsF(27), V4(1, 2, 3, 1));
    // Near 1 and far 101 give 1 / (101 - 1) = 0.01, then -1 x 0.01, then the range 100.
    EXPECT_EQ(VsF(28), V4(0.01f, -0.01f, 100, 1));
}

TEST_F(StateManagerTest, MainDirectionalLightWithThreeOwnAndTwoExtraLightsCountsFour)
{
    S_VECTOR4 own[3 * 2] = {}, extra[2 * 2] = {};
    m_Lights.nDirCount = 3;
    m_Lights.pDirLights = own;
    Bind();
    m_pManager->SetMainLightKind(1);
    m_pManager->SetLightSet(&m_Lights);
    m_pManager->SetExtraDirLights(2, extra);
    m_pManager->Commit();
    // 3 + 2 lights, less the main one, make 4.
    EXPECT_EQ(VsI(0), 4);
    EXPECT_EQ(PsI(1), 4);
    // Leaving the directional main light gives the full count back; no light of the main kind
    // never counts below 0.
    m_pManager->SetMainLightKind(0);
    m_pManager->Commit();
    EXPECT_EQ(VsI(0), 5);
    m_pManager->SetExtraDirLights(0, nullptr);
    m_Lights.nDirCount = 0;
    m_pManager->SetMainLightKind(1);
    m_pManager->SetLightSet(&m_Lights);
    m_pManager->Commit();
    EXPECT_EQ(VsI(0), 0);
    // Main-light kinds outside 0 to 3 count as none.
    m_pManager->SetMainLightKind(9);
    EXPECT_EQ(m_pManager->GetMainLightKind(), 0);
}

TEST_F(StateManagerTest, LightDirectionsFillUpToTheProgramsCapacity)
{
    S_VECTOR4 dirs[3 * 2] = {{1, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 1, 0}, {2, 2, 2, 2}, {0, -1, 0, 0}, {3, 3, 3, 3}};
    m_Lights.nDirCount = 3;
    m_Lights.pDirLights = dirs;
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    // Marks registers 32 to 35, so the test can see which of them PackLights leaves alone.
    FillVS(32, 4, -5);
    // Capacity 2 for three lights drops the third. The array alternates direction and colour;
    // packing splits it into directions from register 32 and colours from register 36, and
    // register 34 keeps its -5.
    m_pManager->PackLights(2, 0, 0, 0);
    m_pManager->Commit();
    EXPECT_EQ(VsF(32, 3), (std::vector<float>{1, 0, 0, 0, 0, 0, 1, 0, -5, -5, -5, -5}));
    EXPECT_EQ(VsF(36, 2), (std::vector<float>{1, 1, 1, 1, 2, 2, 2, 2}));

    m_Lights.nDirCount = 1;
    m_pManager->SetLightSet(&m_Lights);
    m_pManager->PackLights(2, 0, 0, 0);
    // No Commit comes between, so PackLights has written the registers itself. The free second
    // place holds the direction (0, 1, 0, 0).
    EXPECT_EQ(VsF(32, 2), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0}));
    // Capacities beyond the row never assemble more than it holds, nor more than the program takes.
    m_pManager->OnDirLightsChanged(0, 1);
    m_pManager->PackLights(1000, 1000, 1000, 1000);
    EXPECT_EQ(VsF(32), V4(1, 0, 0, 0));
    // Unchanged lights are not packed again.
    m_pCounting->ResetCounts();
    m_pManager->PackLights(2, 0, 0, 0);
    EXPECT_EQ(m_pCounting->Calls("SetVertexShaderConstantF"), 0);
}

TEST_F(StateManagerTest, FogRowAndDeviceFogFollowModeAndVariant)
{
    // log2(0.05) is about -4.32, so an exponential fog with this exponent at the end distance
    // leaves 5% visible there.
    const float q = std::log2(0.05f);
    m_Lights.fog.nEnable = 1;
    m_Lights.fog.fStart = 10;
    m_Lights.fog.fEnd = 110;
    m_Lights.fog.afColor[0] = 1;
    m_Lights.fog.afColor[1] = 0.5f;
    m_Lights.fog.afColor[3] = 1;
    const float f = 0.01f;
    // x and y are the factors of x * z + y. Linear fog with variant 1 gives 0 at z = 10 and 1 at z
    // = 110; variant 0 runs the other way, from 1 to 0. Mode 3 with variant 0 works on the squared
    // distance, hence 110 * 110 - 10 * 10 = 12000. Device fog is expected for variant 0 with modes
    // 1 to 3 alone.
    struct Case {
        int mode, variant;
        float x, y;
        DWORD fogEnable;
    } cases[] = {
        {0, 1, 0, 0, 0},
        {1, 1, f, -10 * f, 0},
        {2, 1, -q * f, -10 * -q * f, 0},
        {3, 1, std::sqrt(-q) * f, -10 * std::sqrt(-q) * f, 0},
        {4, 1, f, -10 * f, 0},
        {0, 0, 0, 0, 0},
        {1, 0, -f, f * 110, TRUE},
        {2, 0, f * q, -10 * f * q, TRUE},
        {3, 0, q / (110 * 110 - 10 * 10), -100 * (q / (110 * 110 - 10 * 10)), TRUE},
        {4, 0, f, -f * 10, 0},
        {7, 0, 0, 0, 0}, // modes outside 0 to 4 count as none
    };
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " variant " << c.variant);
        m_pManager->SetFogMode(c.mode, c.variant);
        // Read without a Commit: SetFogMode derives the row and sets the fog render states at
        // once.
        const float* row = Row(SSB_LIGHTING, LR_FOG);
        EXPECT_FLOAT_EQ(row[0], c.x);
        EXPECT_FLOAT_EQ(row[1], c.y);
        DWORD enable = 99;
        m_pCounting->Real()->GetRenderState(D3DRS_FOGENABLE, &enable);
        EXPECT_EQ(enable, c.fogEnable);
        if (c.fogEnable) {
            DWORD colour = 0;
            m_pCounting->Real()->GetRenderState(D3DRS_FOGCOLOR, &colour);
            // The colour (1, 0.5, 0, 1) as ARGB; 0.5 x 255 = 127.5 is cut down to 0x7F.
            EXPECT_EQ(colour, 0xFFFF7F00u);
        }
    }
    // Fog off with variant 0 and the linear mode keeps y = 1.
    m_Lights.fog.nEnable = 0;
    m_pManager->ApplyFog(&m_Lights.fog);
    m_pManager->SetFogMode(1, 0);
    EXPECT_EQ(Row(SSB_LIGHTING, LR_FOG)[1], 1.0f);
    // End at or before start: f is the largest float instead of a division by zero.
    m_Lights.fog.nEnable = 1;
    // Start is still 10, so the fog range becomes 0.
    m_Lights.fog.fEnd = 10;
    m_pManager->ApplyFog(&m_Lights.fog);
    m_pManager->SetFogMode(1, 1);
    EXPECT_EQ(Row(SSB_LIGHTING, LR_FOG)[0], FLT_MAX);
    m_pManager->Commit();
    EXPECT_EQ(VsF(30)[0], FLT_MAX);
}

TEST_F(StateManagerTest, ShadowSamplingModesSetTheSamplingRows)
{
    struct Case {
        int mode;
        BOOL x, y, z;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 1, 0, 1}, {6, 1, 1, 1}, {8, 1, 1, 1}};
    Bind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_pManager->SetShadowSampling(c.mode);
        m_pManager->Commit();
        EXPECT_EQ(PsB(0, 3), (std::vector<BOOL>{c.x, c.y, c.z}));
        // Modes 6 and 8 set the same three flags, so for mode 6 the integer and float rows are
        // checked as well.
        if (c.mode == 6) {
            EXPECT_EQ(PsI(0), 20);
            EXPECT_EQ(PsF(8), V4(1, 1, 1.0f / 48, 1));
        }
    }
}

TEST_F(StateManagerTest, TextureBlendOfTwoLayersWithThePairOneFour)
{
    Bind();
    const S_TEXTURE_BLEND_PAIR layers[2] = {{0, 0}, {1, 4}};
    m_pManager->SetTextureBlend(2, layers);
    m_pManager->Commit();
    // The second layer's pair (1, 4) sets the first component of the first vector and the last
    // component of the third.
    EXPECT_EQ(PsF(2, 3), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // The same pairs again send nothing; operations outside 0 to 5 read as 0.
    m_pCounting->ResetCounts();
    m_pManager->UpdateTextureBlend(2, layers);
    m_pManager->Commit();
    EXPECT_EQ(m_pCounting->Calls("SetPixelShaderConstantF"), 0);
    const S_TEXTURE_BLEND_PAIR odd[2] = {{0, 0}, {77, -3}};
    m_pManager->UpdateTextureBlend(2, odd);
    m_pManager->Commit();
    // 77 and -3 both count as operation 0, which sets the first two components of the second
    // vector instead.
    EXPECT_EQ(PsF(2, 3), (std::vector<float>{0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StateManagerTest, ScatteringConstantsFollowTheirFormulas)
{
    S_VECTOR4 dir[2] = {{0, -1, 0, 0}, {2, 2, 2, 1}};
    S_VECTOR4 hemi[3] = {{0, 1, 0, 0}, {1, 1, 1, 1}, {0.5f, 0.25f, 0, 0}};
    m_Lights.nDirCount = 1;
    m_Lights.pDirLights = dir;
    m_Lights.nHemiCount = 1;
    m_Lights.pHemiLights = hemi;
    m_Lights.fog.nEnable = 1;
    m_Lights.fog.fStart = 0;
    m_Lights.fog.fEnd = 100;
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    const float R[3] = {0.5f, 1, 2}, M[3] = {0.5f, 1, 2};
    m_pManager->SetScatteringInputs(R, M, 0.5f, 4, 2, 9);
    m_pManager->SetFogMode(4, 1);
    m_pManager->Commit();
    // Four registers of four floats: s[0] starts register 40, s[4] register 41, s[8] register 42
    // and s[12] register 43. The factor 0.059683103 is 3 / (16 pi) and 0.07957747 is 1 / (4 pi).
    std::vector<float> s = VsF(40, 4);
    // E = R + M = (1, 2, 4); s = k / E x light colour = (8, 4, 2).
    EXPECT_FLOAT_EQ(s[0], 8 * 0.5f * 0.059683103f);
    EXPECT_FLOAT_EQ(s[2], 2 * 2 * 0.059683103f);
    // This is -2g with g = 0.5; the same g gives (1 - g)^2 = 0.25 in s[4] and 1 + g^2 = 1.25 in
    // s[7].
    EXPECT_FLOAT_EQ(s[3], -1);
    EXPECT_FLOAT_EQ(s[4], 8 * 0.5f * 0.25f * 0.07957747f);
    EXPECT_FLOAT_EQ(s[7], 1.25f);
    EXPECT_EQ((std::vector<float>(s.begin() + 8, s.begin() + 12)), V4(-1, -2, -4, 9));
    // Twice the sum of the ambient red and the red in the hemisphere light's third vector: 2 x
    // (0.1 + 0.5) = 1.2.
    EXPECT_FLOAT_EQ(s[12], 2 * (0.1f + 0.5f));
    EXPECT_FLOAT_EQ(s[13], 2 * (0.2f + 0.25f));
    EXPECT_FLOAT_EQ(s[15], 1);
    DWORD enable = 99;
    m_pCounting->Real()->GetRenderState(D3DRS_FOGENABLE, &enable);
    EXPECT_EQ(enable, 0u);
}

TEST_F(StateManagerTest, ShadowPlaneIsTheDepthColumnOverTheShadowRange)
{
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    m_pManager->SetShadowDepthRange(0, 3500);
    // The range and the light set have to be in place first, since the plane is worked out from
    // both.
    m_pManager->UpdateShadowPlane();
    m_pManager->Commit();
    // Column 3 of the view-projection (4, 8, 12, 16), scaled by -1/3500, w less the far distance;
    // the first "mW2S" is the identity.
    const float s = -1.0f / 3500;
    std::vector<float> p = PsF(9);
    EXPECT_FLOAT_EQ(p[0], 4 * s);
    EXPECT_FLOAT_EQ(p[1], 8 * s);
    EXPECT_FLOAT_EQ(p[2], 12 * s);
    EXPECT_FLOAT_EQ(p[3], (16 - 3500) * s);
    m_pManager->SetShadowDepthRange(5, 5);
    m_pManager->UpdateShadowPlane();
    m_pManager->Commit();
    // A range of 0 cannot be divided by, so the plane falls back to a constant 1.
    EXPECT_EQ(PsF(9), V4(0, 0, 0, 1));
}

TEST_F(StateManagerTest, DerivedTransformsFollowTheLocalMatrixAndKeepTheNormalMatrixWhenSingular)
{
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    CParamBlock* t = m_pManager->GetBlock(SSB_TRANSFORMS);
    // Local-to-world scale 2 with translation (10, 20, 30), packed as three columns.
    const float l2w[12] = {2, 0, 0, 10, 0, 2, 0, 20, 0, 0, 2, 30};
    // Written straight into the block; the matrices that depend on it are worked out in the Commit
    // that follows.
    t->SetVectorArray(TR_L2W, 0, 3, l2w);
    m_pManager->Commit();
    std::vector<float> l2p = VsF(20, 4);
    // Row 0 of L x W2P is 2 x row 0 of W2P; row 3 is (10, 20, 30, 1) x W2P.
    EXPECT_EQ((std::vector<float>(l2p.begin(), l2p.begin() + 4)), V4(2, 4, 6, 8));
    // 10 + 100 + 270 + 13 = 393.
    EXPECT_FLOAT_EQ(l2p[12], 10 * 1 + 20 * 5 + 30 * 9 + 13);
    EXPECT_EQ(VsF(24, 3), (std::vector<float>{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0}));
    // Scale 0.001 has the determinant 1e-9, small enough to count as singular, so the inverse
    // scale 1000 must not appear.
    const float singular[12] = {1e-3f, 0, 0, 0, 0, 1e-3f, 0, 0, 0, 0, 1e-3f, 0};
    t->SetVectorArray(TR_L2W, 0, 3, singular);
    m_pManager->Commit();
    EXPECT_EQ(VsF(24, 3), (std::vector<float>{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0}));
}

TEST_F(StateManagerTest, CommitSendsOnlyRowsThatAreDirtyAndUsed)
{
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    m_pManager->Commit();
    m_pCounting->ResetCounts();
    m_pManager->Commit();
    EXPECT_EQ(m_pCounting->Calls("SetVertexShaderConstantF") + m_pCounting->Calls("SetPixelShaderConstantF") +
                  m_pCounting->Calls("SetVertexShaderConstantI") + m_pCounting->Calls("SetPixelShaderConstantB"),
              0);

    const float red[4] = {1, 0, 0, 1};
    EXPECT_TRUE(m_pManager->SetDiffuseColour(red));
    EXPECT_FALSE(m_pManager->SetDiffuseColour(red));
    const float spec[4] = {0.5f, 0.5f, 0.5f, 1};
    m_pManager->GetBlock(SSB_MATERIAL)->SetVector(MR_SPEC, spec); // no program declares "cSpec"
    const float timer[4] = {1, 2, 3, 4};
    m_pManager->GetBlock(SSB_CONTROL)->SetVector(CR_TIMER, timer); // a row of no stage
    m_pManager->Commit();
    // One call for each stage, both for the diffuse colour; the specular and timer rows add none.
    EXPECT_EQ(m_pCounting->Calls("SetVertexShaderConstantF"), 1);
    EXPECT_EQ(m_pCounting->Calls("SetPixelShaderConstantF"), 1);
    EXPECT_EQ(VsF(31), V4(1, 0, 0, 1));
    EXPECT_EQ(PsF(0), V4(1, 0, 0, 1));
    // The colour scale applies to the remembered colours.
    const float half[4] = {0.5f, 0.5f, 0.5f, 1};
    m_pManager->SetColourScale(half);
    m_pManager->Commit();
    EXPECT_EQ(VsF(31), V4(0.5f, 0, 0, 1));
}

TEST_F(StateManagerTest, RebindingAfterASceneBeginSendsEveryUsedRowAgain)
{
    Bind();
    m_pManager->SetLightSet(&m_Lights);
    m_pManager->Commit();
    // Written behind the device's record of what it holds, which is then told to forget, as
    // after a state block: only the rebind makes the row go out again.
    FillVS(31, 1, -3);
    m_pDevice->GetSentStates().Forget();
    m_pManager->RequestRebind();
    // The map is the one already set; the request before it makes this count as a new binding.
    m_pManager->SetVertexProgram(m_pVMap);
    m_pManager->Commit();
    // This test sets no diffuse colour, so the row's starting value (1, 1, 1, 1) comes back.
    EXPECT_EQ(VsF(31), V4(1, 1, 1, 1));
}

TEST_F(StateManagerTest, AShadersExtraBlockBindsBehindTheManagersRows)
{
    static const S_PARAM_ROW_DESC rows[] = {{"xTint", kParamStageVertex, PARAM_FLOAT4, 0}};
    static const S_PARAM_BLOCK_DESC desc = {nullptr, 0, 1, rows};
    CParamBlock* extra = CParamBlock::Create(&m_pDevice->GetPool(), &desc);
    ASSERT_NE(extra, nullptr);
    // The manager's rows take handles 0 to own - 1 and the extra block's single row takes handle
    // own, hence the capacity of own + 1.
    const uint32_t own = m_pManager->CountVertexHandles(m_pFile);
    CShaderConstMap* map = CShaderConstMap::Create(own + 1, m_pVMap->GetProgram(), &m_pDevice->GetPool());
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(m_pManager->BindVertexHandles(map, m_pFile));
    ASSERT_TRUE(extra->FillVertexHandles(map, own, ~uint64_t(0)));

    const float tint[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    extra->SetVector(0, tint);
    m_pManager->SetCurrentShader(reinterpret_cast<CShader*>(&m_nShaderTag), nullptr, extra, nullptr, m_pFile->GetRowMask());
    EXPECT_EQ(m_pManager->GetBlock(SSB_EXTRA0), extra);
    m_pManager->SetVertexProgram(map);
    m_pManager->SetPixelProgram(m_pPMap);
    m_pManager->Commit();
    EXPECT_EQ(VsF(44), V4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(VsF(31), V4(1, 1, 1, 1)) << "the manager's own rows still bind where they did";

    // The manager must let go of the map and the block before the map is destroyed and the block's
    // Release is expected to reach 0.
    m_pManager->SetVertexProgram(nullptr);
    m_pManager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(m_pManager->GetBlock(SSB_EXTRA0), nullptr);
    map->Destroy(&m_pDevice->GetPool());
    EXPECT_EQ(extra->Release(), 0);
}

}  // namespace CALYXO_TEST_FILE
