// The programmable effect shader on a real Direct3D 9 device under Wine: its programs are in the
// program and load; the states the fixed-function shader draws come out the same through it;
// the states only it draws put something sensible on screen.
#include "BmpFile.h"
#include "DeviceFixture.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Effect/EffectColorModes.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Effect/Shader/DX9ProgrammableEffectShader.h"
#include "Client/3D_Engine/Effect/Shader/EffectShaderCode.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

constexpr float kPi = 3.14159265f;
constexpr uint32_t kBackground = 0x406080u;
constexpr float kCell = 4.0f;  // world units per grid cell; the camera sees -10..10

uint32_t Channel(uint32_t c, int shift)
{
    return (c >> shift) & 0xFFu;
}

// One drawable item of any kind: a billboard, an oriented quad or a clip-space strip.
struct S_TEST_ITEM {
    union {
        S_EFFECT_BILLBOARD billboard;
        S_EFFECT_FRAMED_QUAD framed;
        struct {
            S_EFFECT_VERTEX_LIST header;
            S_EFFECT_LIST_POINT points[4];
        } strip;
    };
    bool bTextured;
    S_EFFECT_PRIMITIVE* Header() { return &billboard.quad.header; }
};

float CellX(size_t i)
{
    return -8.0f + kCell * float(i % 5);
}
float CellY(size_t i)
{
    return 8.0f - kCell * float(i / 5);
}

S_EFFECT_QUAD Quad(uint32_t opcode, uint16_t mode, uint16_t blend, uint32_t color, uint16_t texture)
{
    S_EFFECT_QUAD q = {};
    q.header.nOpcode = opcode;
    q.header.nBlendIndex = blend;
    q.header.nDrawMode = mode;
    q.header.nTextureIndex = texture;
    q.header.nSecondAlpha = 0xFF;
    q.header.nPage = 0;
    q.nColor = color;
    q.fWidth = 2.5f;
    q.fHeight = 2.5f;
    q.fAngle = 0.6f;
    q.fRight = 1.0f;
    q.fBottom = 1.0f;
    return q;
}

S_TEST_ITEM BillboardAt(size_t cell, uint16_t mode, uint16_t blend, uint32_t color, int texture = -1)
{
    S_TEST_ITEM t;
    std::memset(&t, 0, sizeof(t));
    t.billboard.quad = Quad(0, mode, blend, color, uint16_t(texture < 0 ? 0 : texture));
    t.billboard.position = {CellX(cell), CellY(cell), 0.0f, 1.0f};
    t.bTextured = texture >= 0;
    return t;
}

// A quad in the plane z = 0 facing the camera, with its frame rows x, y, normal and centre.
S_TEST_ITEM FramedAt(size_t cell, uint16_t mode, uint32_t color)
{
    S_TEST_ITEM t;
    std::memset(&t, 0, sizeof(t));
    t.framed.quad = Quad(2, mode, 0, color, 0);
    t.framed.frame.m[0][0] = 1.0f;
    t.framed.frame.m[1][1] = 1.0f;
    t.framed.frame.m[2][2] = 1.0f;
    t.framed.frame.m[3][0] = CellX(cell);
    t.framed.frame.m[3][1] = CellY(cell);
    t.framed.frame.m[3][3] = 1.0f;
    return t;
}

// A red strip of four points, which the renderer projects itself and draws from clip space.
S_TEST_ITEM ClipStripAt(size_t cell)
{
    S_TEST_ITEM t;
    std::memset(&t, 0, sizeof(t));
    t.strip.header.header.nOpcode = 4;
    for (int i = 0; i < 4; ++i)
        t.strip.header.matrix.m[i][i] = 1.0f;
    t.strip.header.nCount = 4;
    const float sx[4] = {-1.25f, -1.25f, 1.25f, 1.25f}, sy[4] = {1.25f, -1.25f, 1.25f, -1.25f};
    for (int k = 0; k < 4; ++k)
        t.strip.points[k] = {CellX(cell) + sx[k], CellY(cell) + sy[k], 0.0f, 0xFFC00000u, 0.0f, 0.0f, {0, 0}};
    return t;
}

class ProgrammableEffectShader : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const S_EFFECT_SYSTEM_PARAMS params = {1024, 512u * 1024u, 64u * 1024u, 64u * 1024u};
        m_pEffects = CreateEffectSystem(m_pDevice, &params, nullptr);
        ASSERT_NE(m_pEffects, nullptr);
        m_Camera.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 2, 1.0f, 1024.0f, 1.0f, 1.0f);
        m_pScene = CreateScene(m_pDevice, 65536, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        m_pContext = m_pScene->CreateContext(0x9002);
        ASSERT_NE(m_pContext, nullptr);
        // The light runs away from the viewer, slightly sideways so the lit programs shade.
        const S_VECTOR4 light[2] = {{0.3f, 0.0f, -0.954f, 0}, {0.5f, 0.25f, 0.0f, 1.0f}};
        m_pContext->SetDirectionalLights(1, light);
        m_pContext->SetAmbient({0.25f, 0.25f, 0.5f, 1.0f});
        m_pShader = CreateProgrammableEffectShader(m_pDevice);
        ASSERT_NE(m_pShader, nullptr) << "the device runs no 2.0 programs";
        MakeTextureSet();
        ASSERT_FALSE(HasFatalFailure());
    }
    void TearDown() override
    {
        if (m_pObject)
            m_pObject->Release();
        if (m_pData)
            m_pData->Release();
        if (m_pSet)
            m_pSet->Release();
        if (m_pShader)
            m_pShader->Release();
        if (m_pContext)
            m_pContext->Release();
        if (m_pScene)
            m_pScene->Release();
        if (m_pEffects)
            m_pEffects->Release();
        DeviceTest::TearDown();
    }

    // Textures in a set, carried by an effect object of no
    // containers: items registered after it draws take the set.
    void MakeTextureSet()
    {
        m_pSet = m_pDevice->CreateTexContext(3, 3, 0);
        ASSERT_NE(m_pSet, nullptr);
        // The third is two texels wide: red on the left, blue on the right.
        const uint32_t texels[3][2] = {{0xFF8040C0u}, {0x800000FFu}, {0xFFFF0000u, 0xFF0000FFu}};
        for (uint32_t i = 0; i < 3; ++i) {
            CDX9Texture* t = m_pDevice->CreateTexture(i == 2 ? 2 : 1, 1, 1, FORMAT_A8R8G8B8, 0);
            ASSERT_NE(t, nullptr);
            void* bits = nullptr;
            ASSERT_GT(t->LockRect(&bits, 0, 2), 0);
            std::memcpy(bits, texels[i], i == 2 ? 8 : 4);
            t->GetTexture2D()->UnlockRect(0);
            *m_pSet->GetEntry(i) = t->GetEntry();
            m_pSet->GetEntry(i)->pTexture->AddRef();
            t->Release();
        }
        m_File = tools::WriteXf1gFile(tools::S_XF1G_FILE{});
        CByteArrayInputStream stream;
        stream.Open(m_File.data(), 0, uint32_t(m_File.size()));
        m_pData = LoadEffectData(&stream, &m_pEffects->GetPoolB());
        ASSERT_NE(m_pData, nullptr);
        m_pObject = CreateEffectObject(m_pData, m_pSet, &m_pEffects->GetPoolA(), m_pEffects->GetParticlePool(), 0);
        ASSERT_NE(m_pObject, nullptr);
    }

    // One frame of the items through a list with the given shader (null: the fixed-function
    // one), read back; the frame is kept as an artefact.
    std::vector<uint32_t> DrawFrame(std::vector<S_TEST_ITEM>& items, IEffectShader* shader, const char* name,
                                    const S_FOG* fog = nullptr)
    {
        CDX9EffectDisplayList* list = m_pEffects->CreateDisplayList(64, 1, shader, nullptr, 0);
        EXPECT_NE(list, nullptr);
        if (!list)
            return {};
        EXPECT_TRUE(m_pEffects->BeginDisplayList(list, &m_Camera, fog, m_pContext));
        const float depth = 10.0f / 1024.0f;
        for (S_TEST_ITEM& item : items)
            if (!item.bTextured)
                list->GetEngine()->Register(item.Header(), depth, nullptr);
        list->DrawEffectObject(m_pObject);
        for (S_TEST_ITEM& item : items)
            if (item.bTextured)
                list->GetEngine()->Register(item.Header(), depth, nullptr);
        EXPECT_TRUE(m_pEffects->EndDisplayList());
        EXPECT_EQ(list->GetCurrentBuffer()->build.nBatchCount, items.size());
        EXPECT_TRUE(m_pDevice->BeginScene(63, CDX9GraphicsDevice::SwapRedBlue(0xFF000000u | kBackground), 1.0f, 0));
        EXPECT_TRUE(m_pEffects->DrawDisplayList(list, 0));
        m_pDevice->EndScene();
        list->Release();
        std::vector<uint32_t> px = ReadBackBuffer();
        EXPECT_EQ(px.size(), size_t(kWidth * kHeight));
        const std::filesystem::path artefact = std::filesystem::absolute(std::string("artefacts/") + name + ".bmp");
        EXPECT_TRUE(test3d::SaveBmp(artefact, px, kWidth, kHeight));
        std::printf("frame saved to %s\n", artefact.string().c_str());
        return px;
    }

    // The pixel at the centre of a grid cell.
    static uint32_t At(const std::vector<uint32_t>& px, size_t cell)
    {
        const int x = int((CellX(cell) + 10.0f) * kWidth / 20.0f);
        const int y = int((10.0f - CellY(cell)) * kHeight / 20.0f);
        return px[size_t(y) * kWidth + size_t(x)];
    }

    CEffectSystem* m_pEffects = nullptr;
    CScene* m_pScene = nullptr;
    CSceneContext* m_pContext = nullptr;
    CDX9ProgrammableEffectShader* m_pShader = nullptr;
    CDX9TexContext* m_pSet = nullptr;
    std::vector<uint8_t> m_File;
    CEffectData* m_pData = nullptr;
    CEffectObject* m_pObject = nullptr;
    CCamera m_Camera;
};

TEST_F(ProgrammableEffectShader, EveryProgramIsCarriedInTheProgramAndEveryStateHasOneUpToTheLast)
{
    for (const S_EFFECT_PROGRAM_CODE& p : g_aEffectVertexPrograms) {
        ASSERT_GT(p.nWords, 2u) << p.pszName;
        EXPECT_EQ(p.pCode[0], 0xFFFE0200u) << p.pszName << " is a vs_2_0 program";
        EXPECT_EQ(p.pCode[p.nWords - 1], 0x0000FFFFu) << p.pszName;
    }
    for (const S_EFFECT_PROGRAM_CODE& p : g_aEffectPixelPrograms) {
        ASSERT_GT(p.nWords, 2u) << p.pszName;
        EXPECT_EQ(p.pCode[0], 0xFFFF0200u) << p.pszName << " is a ps_2_0 program";
        EXPECT_EQ(p.pCode[p.nWords - 1], 0x0000FFFFu) << p.pszName;
    }
    for (uint32_t s = 0; s < CDX9ProgrammableEffectShader::kStateCount; ++s) {
        EXPECT_LT(CDX9ProgrammableEffectShader::s_aStatePrograms[s].nVertexProgram, uint32_t(kEffVertexProgramCount));
        EXPECT_LT(CDX9ProgrammableEffectShader::s_aStatePrograms[s].nPixelProgram, uint32_t(kEffPixelProgramCount));
    }
    EXPECT_TRUE(CanUseProgrammableEffectShader(m_pDevice));
    EXPECT_FALSE(CanUseProgrammableEffectShader(nullptr));
    EXPECT_EQ(CreateProgrammableEffectShader(nullptr), nullptr);
}

TEST_F(ProgrammableEffectShader, IsCountedByTheListsThatHoldIt)
{
    CDX9EffectDisplayList* list = m_pEffects->CreateDisplayList(8, 1, m_pShader, nullptr, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_pShader->AddRef(), 3);
    EXPECT_EQ(m_pShader->Release(), 2);
    list->Release();
    EXPECT_EQ(m_pShader->AddRef(), 2);
    EXPECT_EQ(m_pShader->Release(), 1);
}

TEST_F(ProgrammableEffectShader, ModesTheFixedFunctionShaderDrawsComeOutTheSame)
{
    // Modes 0-8 (states 0-4) with every blend, the lit modes 17 and 18, textured items (one in
    // state 1, whose fixed-function texture sits in stage 1) and a clip-space strip.
    struct Case {
        uint16_t mode, blend;
        uint32_t color;
        int texture;
    } cases[] = {
        {0, 0, 0xFF20C040u, -1}, {1, 0, 0x80FFFFFFu, -1}, {2, 1, 0xFF808080u, -1}, {3, 2, 0xFF404040u, -1},
        {4, 0, 0xFF8080FFu, -1}, {5, 3, 0xFF202020u, -1}, {6, 0, 0xFF4080C0u, -1}, {7, 4, 0xFF101010u, -1},
        {8, 0, 0xC0804020u, -1}, {17, 0, 0xFFFFFFFFu, -1}, {18, 1, 0x80C0C0C0u, -1}, {0, 0, 0xFF80FF80u, 0},
        {4, 0, 0xFF4040FFu, 1},  {6, 2, 0xFF808080u, 1},  {8, 0, 0xFF208040u, 0},
    };
    std::vector<S_TEST_ITEM> items;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        items.push_back(BillboardAt(i, cases[i].mode, cases[i].blend, cases[i].color, cases[i].texture));
    const size_t strip = items.size();
    items.push_back(ClipStripAt(strip));

    const std::vector<uint32_t> fixed = DrawFrame(items, nullptr, "EffectFixedFunction");
    const std::vector<uint32_t> programmable = DrawFrame(items, m_pShader, "EffectProgrammable");
    // The programs are unbound again, so later fixed-function drawing is not disturbed.
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    EXPECT_EQ(m_pCounting->Real()->GetVertexShader(&vs), D3D_OK);
    EXPECT_EQ(m_pCounting->Real()->GetPixelShader(&ps), D3D_OK);
    EXPECT_EQ(vs, nullptr);
    EXPECT_EQ(ps, nullptr);
    ASSERT_EQ(fixed.size(), programmable.size());
    ASSERT_FALSE(fixed.empty());
    // Every cell drew something in the fixed-function frame, so the comparison means something.
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_NE(At(fixed, i), kBackground) << "cell " << i;
    EXPECT_EQ(At(programmable, strip), 0xC00000u);
    int worst = 0;
    size_t worstAt = 0;
    for (size_t p = 0; p < fixed.size(); ++p)
        for (int shift : {16, 8, 0}) {
            const int d = std::abs(int(Channel(fixed[p], shift)) - int(Channel(programmable[p], shift)));
            if (d > worst) {
                worst = d;
                worstAt = p;
            }
        }
    EXPECT_LE(worst, 3) << "at pixel " << worstAt % kWidth << "," << worstAt / kWidth << std::hex << ": fixed "
                        << fixed[worstAt] << ", programmable " << programmable[worstAt];
}

TEST_F(ProgrammableEffectShader, FogOfEveryModeMatchesTheFixedFunctionFog)
{
    // Items ten units away: linear fog from 5 to 20 leaves two thirds of their colour. States 3
    // and 4 fade into black, the others into the fog colour.
    std::vector<S_TEST_ITEM> items;
    const uint16_t modes[] = {0, 2, 3, 4, 6, 8};
    for (size_t i = 0; i < sizeof(modes) / sizeof(modes[0]); ++i)
        items.push_back(BillboardAt(i, modes[i], 0, 0xFF30C090u));
    struct Case {
        int32_t nMode;
        float fStart, fEnd;
    } cases[] = {{1, 5.0f, 20.0f}, {2, 5.0f, 20.0f}, {3, 5.0f, 20.0f}, {2, 20.0f, 5.0f}};
    for (const Case& c : cases) {
        S_FOG fog = {};
        fog.Set(c.nMode, c.fStart, c.fEnd, {0.9f, 0.1f, 0.1f, 1.0f});
        const std::vector<uint32_t> fixed = DrawFrame(items, nullptr, "EffectFogFixedFunction", &fog);
        const std::vector<uint32_t> programmable = DrawFrame(items, m_pShader, "EffectFogProgrammable", &fog);
        ASSERT_EQ(fixed.size(), programmable.size());
        if (c.nMode == 1) {
            // The fog shows: red pulls mode 0 (0x30 red) up, black pulls mode 8 (white) down.
            EXPECT_NEAR(int(Channel(At(fixed, 0), 16)), 0x30 * 2 / 3 + 230 / 3, 6) << std::hex << At(fixed, 0);
            EXPECT_NEAR(int(Channel(At(fixed, 5), 8)), 255 * 2 / 3, 6) << std::hex << At(fixed, 5);
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const uint32_t f = At(fixed, i), p = At(programmable, i);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(int(Channel(f, shift)), int(Channel(p, shift)), 4)
                    << "fog mode " << c.nMode << " draw mode " << modes[i] << std::hex << ": fixed " << f
                    << ", programmable " << p;
        }
    }
}

TEST_F(ProgrammableEffectShader, ModesOnlyItDrawsPutTheirItemsOnScreen)
{
    // Billboards of modes 9-16 (angle) and 19-25 (sizes, corner normals, axes, keys) and
    // oriented quads of modes 26-29 (normals).
    std::vector<S_TEST_ITEM> items;
    std::vector<uint16_t> modes;
    for (uint16_t m = 9; m <= 16; ++m)
        modes.push_back(m);
    for (uint16_t m = 19; m <= 29; ++m)
        modes.push_back(m);
    for (size_t i = 0; i < modes.size(); ++i)
        items.push_back(modes[i] >= 26 ? FramedAt(i, modes[i], 0xFF40C080u)
                                       : BillboardAt(i, modes[i], 0, 0xFFC08040u));
    // A half-turned angle sprite over the red-and-blue texture shows it mirrored.
    const size_t turned = items.size();
    items.push_back(BillboardAt(turned, 9, 0, 0xFFFFFFFFu, 2));
    items.back().billboard.quad.fAngle = kPi;
    const std::vector<uint32_t> fixed = DrawFrame(items, nullptr, "EffectFixedFunctionSkips");
    const std::vector<uint32_t> programmable = DrawFrame(items, m_pShader, "EffectProgrammableStates");
    ASSERT_FALSE(fixed.empty());
    ASSERT_FALSE(programmable.empty());
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(At(fixed, i), kBackground) << "mode " << modes[i] << " is skipped by the fixed-function shader";
        const uint32_t got = At(programmable, i);
        EXPECT_NE(got, kBackground) << "mode " << modes[i];
        EXPECT_NE(got, 0u) << "mode " << modes[i];
    }
    // The key decodes to the item's colour: mode 24 over a white texture with alpha 255.
    const size_t keyed = size_t(std::find(modes.begin(), modes.end(), uint16_t(24)) - modes.begin());
    const uint32_t key = At(programmable, keyed);
    EXPECT_NEAR(int(Channel(key, 16)), 0xC0, 3) << std::hex << key;
    EXPECT_NEAR(int(Channel(key, 8)), 0x80, 3) << std::hex << key;
    EXPECT_NEAR(int(Channel(key, 0)), 0x40, 3) << std::hex << key;
    const size_t centre = size_t((10.0f - CellY(turned)) * kHeight / 20.0f) * kWidth +
                          size_t((CellX(turned) + 10.0f) * kWidth / 20.0f);
    const uint32_t left = programmable[centre - 2], right = programmable[centre + 2];
    EXPECT_GT(Channel(left, 0), Channel(left, 16)) << std::hex << left;
    EXPECT_GT(Channel(right, 16), Channel(right, 0)) << std::hex << right;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
