// The shader table on a real device: its 49 rows built from a Data folder whose shader files are
// copies of the sample files (one file for every row, some left out per case), and from the
// sample Data folder itself.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShadowMapShader.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/ScatteringShader.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Render/Shaders/TextureFactorShader.h"
#include "Support/DevicePixels.h"
#include "Support/SmallDevice.h"
#include "Support/TestInputs.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kId = 0x04010000u;

// The slots whose creators share slot 19's depth-range block.
const std::set<int32_t> kDependsOnSlot19 = {9, 10, 12, 13, 15, 21, 24, 26, 28, 29, 31, 32, 36, 45, 46};
// The slots the field draws with: terrain, objects, trunks, leaves, far scenery and water.
const int32_t kFieldSlots[] = {9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};

class ShaderTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_Gpu.Open(16, why, 16u * 1048576u, 12u * 1048576u)) << why;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::filesystem::path(temp) / (L"calyxo_shadertable_" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override
    {
        m_Table.Release();
        m_pFiles.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // A new folder for each Data folder a test writes.
    std::string NextFolder() { return (m_Root / std::to_wstring(m_nFolders++)).string(); }

    // A folder holding a file for every row: the sample files where they exist, else a copy of
    // a sample file of the same kind; the files in omit are left out.
    void WriteFixture(const std::set<uint32_t>& omit)
    {
        tools::CDataFolderWriter samples(NextFolder());
        tools::AddSampleShaders(samples);
        tools::CDataFolderWriter writer(NextFolder());
        auto add = [&](uint32_t index, uint32_t from) {
            if (omit.count(index) || writer.HasFile(kId | index))
                return;
            const tools::Bytes* bytes = samples.FindFile(kId | index);
            if (!bytes)
                bytes = samples.FindFile(kId | from);
            ASSERT_NE(bytes, nullptr) << index;
            writer.AddFile(kId | index, *bytes);
        };
        for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows) {
            if (row.nKind == SHADER_KIND_MATERIAL) {
                // Fixed-function rows copy a fixed-function file; slot 12's row gets a file with
                // a single lighting entry.
                const bool fixed = row.nCreator == 1 || row.nCreator == 19;
                add(row.nFileIndex, row.nSlot == 12 ? 48 : (fixed ? 29 : 28));
            } else {
                if (row.nVertexFile)
                    add(row.nVertexFile, 8);
                if (row.nPixelFile)
                    add(row.nPixelFile, 2);
            }
        }
        Finish(writer);
    }
    void WriteSampleFolder()
    {
        tools::CDataFolderWriter writer(NextFolder());
        tools::AddSampleShaders(writer);
        Finish(writer);
    }
    void Finish(tools::CDataFolderWriter& writer)
    {
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        m_pFiles = std::make_unique<CFileDataManager>();
        ASSERT_TRUE(m_pFiles->OpenIndexTables(std::filesystem::path(m_Root / std::to_wstring(m_nFolders - 1)).wstring()));
        m_Table.SetSources(m_Gpu.System(), m_Gpu.Device(), m_pFiles.get());
    }

    testing_support::SmallDevice m_Gpu;
    std::filesystem::path m_Root;
    int m_nFolders = 0;
    std::unique_ptr<CFileDataManager> m_pFiles;
    CShaderTable m_Table;
};

} // namespace

TEST_F(ShaderTableTest, BuildsEveryRowAndLeavesTheDependantsOfAMissingSlotEmpty)
{
    const struct {
        const char* name;
        std::set<uint32_t> omit;
        std::set<int32_t> empty; // material slots left without a shader
    } cases[] = {
        {"every file present", {}, {}},
        {"slot 19's file missing", {41}, [] {
             std::set<int32_t> s = kDependsOnSlot19;
             s.insert(19);
             return s;
         }()},
        {"slot 20's file missing", {48}, {20, 22, 25, 27}},
        {"the trunk file missing", {40}, {24, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFixture(c.omit);
        ASSERT_TRUE(m_Table.Build());
        for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows) {
            const S_SHADER_SLOT* slot = m_Table.GetSlot(row.nSlot);
            ASSERT_NE(slot, nullptr) << row.nSlot;
            if (row.nKind == SHADER_KIND_PAIR) {
                EXPECT_EQ(slot->pShader, nullptr) << row.nSlot;
                ASSERT_NE(slot->pPair, nullptr) << row.nSlot;
                EXPECT_EQ(slot->pPair->pVertex != nullptr, row.nVertexFile != 0) << row.nSlot;
                EXPECT_EQ(slot->pPair->pPixel != nullptr, row.nPixelFile != 0) << row.nSlot;
                continue;
            }
            EXPECT_EQ(slot->pPair, nullptr) << row.nSlot;
            EXPECT_EQ(slot->pShader == nullptr, c.empty.count(row.nSlot) != 0) << row.nSlot;
            if (slot->pShader) {
                EXPECT_EQ(slot->nShadowVariant, row.nShadowVariant) << row.nSlot;
            }
        }
        EXPECT_EQ(m_Table.GetSlot(47), nullptr);
        m_Table.Release();
    }
}

TEST_F(ShaderTableTest, RowsNamingTheSameProgramShareItAndOneProgramPairsKeepTheOtherEmpty)
{
    WriteFixture({});
    ASSERT_TRUE(m_Table.Build());
    // Slots 0 and 1 both name vertex program 8; slot 1 has no pixel program.
    ASSERT_NE(m_Table.GetVertexProgram(0), nullptr);
    EXPECT_EQ(m_Table.GetVertexProgram(0), m_Table.GetVertexProgram(1));
    EXPECT_NE(m_Table.GetPixelProgram(0), nullptr);
    EXPECT_EQ(m_Table.GetPixelProgram(1), nullptr);
    EXPECT_EQ(m_Table.GetPixelProgram(40), m_Table.GetPixelProgram(4)); // pixel program 4
    // Slots 43 and 44: pixel programs only.
    for (int32_t slot : {43, 44}) {
        EXPECT_EQ(m_Table.GetVertexProgram(slot), nullptr) << slot;
        EXPECT_NE(m_Table.GetPixelProgram(slot), nullptr) << slot;
    }
    // One program object per distinct file index.
    std::set<uint32_t> vertex, pixel;
    for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows) {
        if (row.nVertexFile)
            vertex.insert(row.nVertexFile);
        if (row.nPixelFile)
            pixel.insert(row.nPixelFile);
    }
    EXPECT_EQ(m_Table.GetCachedVertexProgramCount(), vertex.size());
    EXPECT_EQ(m_Table.GetCachedPixelProgramCount(), pixel.size());
    EXPECT_EQ(m_Table.LoadVertexShader(8), m_Table.GetVertexProgram(0));
    EXPECT_EQ(m_Table.LoadVertexShader(0), nullptr);
}

TEST_F(ShaderTableTest, SharedBlocksReachEveryShaderThatNamesThem)
{
    WriteFixture({});
    ASSERT_TRUE(m_Table.Build());
    CParamBlock* range19 = m_Table.GetDepthRangeBlock(19);
    CParamBlock* range20 = m_Table.GetDepthRangeBlock(20);
    ASSERT_NE(range19, nullptr);
    ASSERT_NE(range20, nullptr);
    EXPECT_NE(range19, range20);
    for (int32_t slot : {21, 24, 26})
        EXPECT_EQ(m_Table.GetDepthRangeBlock(slot), range19) << slot;
    for (int32_t slot : {22, 25, 27})
        EXPECT_EQ(m_Table.GetDepthRangeBlock(slot), range20) << slot;
    // Creators 0, 3 and 5 take the block too.
    for (int32_t slot : {9, 13, 45})
        EXPECT_EQ(m_Table.GetDepthRangeBlock(slot), range19) << slot;
    ASSERT_NE(m_Table.GetWavingBlock(24), nullptr);
    EXPECT_EQ(m_Table.GetWavingBlock(26), m_Table.GetWavingBlock(24));
    EXPECT_EQ(m_Table.GetWavingBlock(27), m_Table.GetWavingBlock(25));
    EXPECT_NE(m_Table.GetWavingBlock(24), m_Table.GetWavingBlock(25));
    // The file with an accessory entry gives the accessory variant.
    EXPECT_NE(m_Table.GetShader(19)->FindAccessory("TexAnimationColor0"), nullptr);
    EXPECT_EQ(m_Table.GetShader(20)->FindAccessory("TexAnimationColor0"), nullptr);
    // Slot 42 draws for the table's mapper, through the mapper's own block.
    auto* caster = static_cast<qel2::CShadowMapShader*>(m_Table.GetShader(42));
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(m_Table.GetShadowMapper(), nullptr);
    EXPECT_EQ(caster->GetShadowMapper(), m_Table.GetShadowMapper());
    EXPECT_EQ(caster->FindExtraBlock(m_Table.GetShadowMapper()->GetParamBlock()->GetChain()),
              m_Table.GetShadowMapper()->GetParamBlock());
}

TEST_F(ShaderTableTest, ShadowVariantSwitchesOnlyFlaggedSlotsWhoseFileOffersTheEntry)
{
    WriteFixture({});
    ASSERT_TRUE(m_Table.Build());
    qel2::CShader* flagged = m_Table.GetShader(10);   // the terrain: two lighting entries, flagged
    qel2::CShader* single = m_Table.GetShader(12);    // flagged, one lighting entry
    qel2::CShader* unflagged = m_Table.GetShader(20); // not flagged
    ASSERT_TRUE(flagged && single && unflagged);
    ASSERT_EQ(flagged->GetFile()->GetSetCount(0), 2u);
    ASSERT_EQ(single->GetFile()->GetSetCount(0), 1u);
    m_Table.SelectShadowVariant(true);
    EXPECT_EQ(flagged->GetSelectedIndex(0), 1);
    EXPECT_EQ(single->GetSelectedIndex(0), 0);
    EXPECT_EQ(unflagged->GetSelectedIndex(0), 0);
    m_Table.SelectShadowVariant(false);
    EXPECT_EQ(flagged->GetSelectedIndex(0), 0);
}

TEST_F(ShaderTableTest, ReleaseAfterAPartialBuildFreesExactlyWhatWasMadeAndIsHarmlessTwice)
{
    const uint32_t poolStart = m_Gpu.Device()->GetPool().GetUsedSize();
    const uint32_t heapStart = m_Gpu.System()->GetMainHeap().GetUsedSize();
    WriteFixture({41, 8, 20, 55});
    ASSERT_TRUE(m_Table.Build());
    EXPECT_EQ(m_Table.GetShader(13), nullptr);
    EXPECT_NE(m_Table.GetShader(11), nullptr);
    EXPECT_EQ(m_Table.GetVertexProgram(0), nullptr);
    EXPECT_EQ(m_Table.GetShader(42), nullptr);
    EXPECT_EQ(m_Table.GetShader(49), nullptr);
    // A row rebuilt in place replaces the slot's record.
    EXPECT_TRUE(m_Table.BuildSlot(g_aShaderBuildRows[10])); // slot 20 again
    EXPECT_FALSE(m_Table.BuildSlot({50, SHADER_KIND_MATERIAL, 1, 29, 0, 0, 0}));
    EXPECT_FALSE(m_Table.BuildSlot({30, SHADER_KIND_MATERIAL, 20, 29, 0, 0, 0}));
    EXPECT_EQ(m_Table.GetShader(30), nullptr);
    EXPECT_FALSE(m_Table.BuildSlot({30, 2, 0, 0, 0, 0, 0}));
    m_Table.Release();
    for (int32_t slot = 0; slot < kShaderSlotCount; ++slot)
        EXPECT_EQ(m_Table.GetSlot(slot), nullptr) << slot;
    EXPECT_EQ(m_Table.GetShadowMapper(), nullptr);
    EXPECT_EQ(m_Table.GetCachedVertexProgramCount(), 0u);
    EXPECT_EQ(m_Gpu.Device()->GetPool().GetUsedSize(), poolStart);
    EXPECT_EQ(m_Gpu.System()->GetMainHeap().GetUsedSize(), heapStart);
    m_Table.Release();
    EXPECT_EQ(m_Gpu.Device()->GetPool().GetUsedSize(), poolStart);
}

TEST_F(ShaderTableTest, DamagedProgramAndShaderFilesLeaveTheirSlotsEmpty)
{
    tools::CDataFolderWriter samples(NextFolder());
    tools::AddSampleShaders(samples);
    tools::CDataFolderWriter writer(NextFolder());
    // Vertex program 8 cut before its end token, pixel program 2 a vertex program, shader file
    // 41 with a broken magic, shader file 48 cut short.
    tools::Bytes cut = *samples.FindFile(kId | 8);
    cut.resize(cut.size() - 8);
    writer.AddFile(kId | 8, cut);
    writer.AddFile(kId | 2, *samples.FindFile(kId | 7));
    tools::Bytes magic = *samples.FindFile(kId | 41);
    magic[0] ^= 0xFF;
    writer.AddFile(kId | 41, magic);
    tools::Bytes shortFile = *samples.FindFile(kId | 48);
    shortFile.resize(shortFile.size() / 2);
    writer.AddFile(kId | 48, shortFile);
    writer.AddFile(kId | 31, *samples.FindFile(kId | 31));
    Finish(writer);
    ASSERT_TRUE(m_Table.Build());
    EXPECT_EQ(m_Table.GetVertexProgram(0), nullptr);
    EXPECT_EQ(m_Table.GetPixelProgram(0), nullptr);
    EXPECT_EQ(m_Table.GetShader(19), nullptr);
    EXPECT_EQ(m_Table.GetShader(20), nullptr);
    // Slot 10's creator needs slot 19: it stays empty although its own file is sound.
    EXPECT_EQ(m_Table.GetShader(10), nullptr);
}

TEST_F(ShaderTableTest, TheSampleDataBuildsEverySlotTheFieldDrawsWithAndEachDraws)
{
    WriteSampleFolder();
    ASSERT_TRUE(m_Table.Build());
    for (int32_t slot = 0; slot <= 5; ++slot)
        EXPECT_NE(m_Table.GetVertexProgram(slot), nullptr) << slot;
    EXPECT_NE(m_Table.GetShader(SHADER_SLOT_SHADOW_CASTER), nullptr);

    qel2::CDX9GraphicsDevice* device = m_Gpu.Device();
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    ASSERT_TRUE(SUCCEEDED(d3d->BeginScene()));
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const Vertex tri[3] = {{-1, -1, 0.5f, 0, 1, 0, 0, 0}, {0, 1, 0.5f, 0, 1, 0, 0, 0}, {1, -1, 0.5f, 0, 1, 0, 0, 0}};
    for (int32_t slot : kFieldSlots) {
        qel2::CShader* s = m_Table.GetShader(slot);
        ASSERT_NE(s, nullptr) << slot;
        s->GetPassCount();
        ASSERT_TRUE(s->Begin()) << slot;
        ASSERT_TRUE(s->SetPass(0)) << slot;
        s->Commit();
        EXPECT_NE(device->GetCurrentVertexShader(), nullptr) << slot;
        d3d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        EXPECT_TRUE(SUCCEEDED(d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(Vertex)))) << slot;
        s->End();
    }
    d3d->EndScene();
    m_Table.Release();
}

// Every program and material file the build list names is in the sample Data folder, so every
// row fills its slot; the programs of the effects' pairs carry the constants their users look up.
TEST_F(ShaderTableTest, TheSampleDataHoldsEveryFileTheBuildListNamesAndFillsEverySlot)
{
    WriteSampleFolder();
    for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows)
        for (uint32_t index : {row.nKind == SHADER_KIND_MATERIAL ? row.nFileIndex : 0u, row.nVertexFile, row.nPixelFile}) {
            if (!index)
                continue;
            CSizedInputStream* stream = m_pFiles->Open(kId | index);
            EXPECT_NE(stream, nullptr) << "slot " << row.nSlot << " file " << index;
            if (stream)
                m_pFiles->Close(stream);
        }
    ASSERT_TRUE(m_Table.Build());
    for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows) {
        if (row.nKind == SHADER_KIND_MATERIAL) {
            EXPECT_NE(m_Table.GetShader(row.nSlot), nullptr) << row.nSlot;
            continue;
        }
        EXPECT_EQ(m_Table.GetVertexProgram(row.nSlot) != nullptr, row.nVertexFile != 0) << row.nSlot;
        EXPECT_EQ(m_Table.GetPixelProgram(row.nSlot) != nullptr, row.nPixelFile != 0) << row.nSlot;
    }
    const struct {
        int32_t slot;
        std::vector<const char*> constants;
    } users[] = {
        {8, {"g_matW2C", "g_matL2W", "g_vColor", "g_vTexMove", "g_vInfo"}},                           // beams
        {38, {"g_matW2C", "g_afData", "g_matL2W"}},                                                  // streaks
        {39, {"g_matW2C", "g_afData", "g_matL2W"}},
        {40, {"g_matW2C", "g_afData", "g_matL2W", "g_vCameraPos", "g_vAlphaDist", "g_vColor"}},       // flakes
        {41, {"g_matW2C", "g_afData", "g_matL2W", "g_vCameraPos", "g_vAlphaDist", "g_vColor"}},
    };
    for (const auto& u : users) {
        qel2::CDX9HLVertexShader* program = m_Table.GetVertexProgram(u.slot);
        ASSERT_NE(program, nullptr) << u.slot;
        for (const char* name : u.constants)
            EXPECT_NE(program->GetConstantByName(name), nullptr) << u.slot << " " << name;
    }
}

TEST_F(ShaderTableTest, TheSampleScatteringClassesWithoutRowsOfTheirOwnWriteTheScatteringRowsIntoTheirAccessoryRows)
{
    WriteSampleFolder();
    ASSERT_TRUE(m_Table.Build());
    S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    const S_ENVIRONMENT_SHADING saved = shading;
    shading.fFogDensity = 0.5f;
    shading.fInScatterStrength = 2.0f;
    shading.vInScatterColour = {0.2f, 0.4f, 0.6f, 1.0f};
    shading.vScatterFogColour = {0.1f, 0.2f, 0.3f, 0.5f};
    shading.aDirLights[0].vDirection = {0.3f, -0.8f, -0.5f, 0.0f};
    shading.nScattering = 1;
    // No camera is current: the view-depth row is 0.
    const S_SCATTERING_VALUES expected = ComputeScatteringValues(shading, nullptr);
    const float* threes[4] = {expected.afLightDir, expected.afInScatter, expected.afFog, expected.afParams};
    // Trunks and leaves (the waving class's eight rows, then five from the file's accessories)
    // write rows 8 to 12; the actors' class without rows writes rows 0 to 4 of its accessories.
    const struct {
        int32_t slot;
        uint32_t rows;
        int32_t first;
    } cases[] = {{SHADER_SLOT_TRUNK, 13, 8}, {SHADER_SLOT_LEAF, 13, 8}, {48, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        qel2::CShader* s = m_Table.GetShader(c.slot);
        ASSERT_NE(s, nullptr);
        CParamBlock* block = s->GetAccessoryBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetRowCount(), c.rows);
        ASSERT_TRUE(s->Begin());
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(block->GetRow(c.first)->value.f[k], 0.0f) << "view depth " << k;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(block->GetRow(c.first + 1 + r)->value.f[k], threes[r][k]) << "row " << r << " " << k;
        s->End();
    }
    shading = saved;
    m_Table.Release();
}

TEST_F(ShaderTableTest, TheSampleTintFlashMaterialDrawsItsColourAsTheTextureFactor)
{
    WriteSampleFolder();
    ASSERT_TRUE(m_Table.Build());
    auto* tint = dynamic_cast<CTextureFactorShader*>(m_Table.GetShader(34));
    ASSERT_NE(tint, nullptr);
    qel2::CDX9GraphicsDevice* device = m_Gpu.Device();
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    // A white texture on stage 0, whose alpha the flash keeps.
    IDirect3DTexture9* white = nullptr;
    ASSERT_TRUE(SUCCEEDED(d3d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr)));
    D3DLOCKED_RECT locked = {};
    ASSERT_TRUE(SUCCEEDED(white->LockRect(0, &locked, nullptr, 0)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFFFFFFu;
    white->UnlockRect(0);

    tint->SetColour(1.0f, 0.5f, 0.0f, 1.0f);
    ASSERT_TRUE(SUCCEEDED(d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0)));
    ASSERT_TRUE(SUCCEEDED(d3d->BeginScene()));
    tint->GetPassCount();
    ASSERT_TRUE(tint->Begin());
    ASSERT_TRUE(tint->SetPass(0));
    tint->Commit();
    // The file has no pixel programs: the fixed-function stages make the colour.
    IDirect3DPixelShader9* pixel = nullptr;
    d3d->GetPixelShader(&pixel);
    EXPECT_EQ(pixel, nullptr);
    if (pixel)
        pixel->Release();
    DWORD factor = 0, op = 0;
    d3d->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    d3d->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(factor, 0xFFFF7F00u);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_SELECTARG2));
    // A screen-covering quad of transformed vertices over the material's stage states.
    d3d->SetVertexShader(nullptr);
    d3d->SetTexture(0, white);
    d3d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d3d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d3d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Vertex {
        float x, y, z, rhw, u, v;
    };
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {63.5f, -0.5f, 0.5f, 1, 1, 0},
                            {-0.5f, 63.5f, 0.5f, 1, 0, 1}, {63.5f, 63.5f, 0.5f, 1, 1, 1}};
    d3d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    EXPECT_TRUE(SUCCEEDED(d3d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex))));
    tint->End();
    d3d->EndScene();
    d3d->SetTexture(0, nullptr);
    white->Release();
    const testing_support::S_TARGET_PIXELS image = testing_support::ReadBackBufferPixels(d3d);
    ASSERT_GT(image.nWidth, 32u);
    const uint32_t p = image.At(32, 32) & 0xFFFFFFu;
    EXPECT_EQ(p >> 16, 0xFFu) << std::hex << p;
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x7F, 1) << std::hex << p;
    EXPECT_EQ(p & 0xFF, 0u) << std::hex << p;
    m_Table.Release();
}

namespace {

// Serves one program's bytes as every file, as the robustness runner's program format does.
class CProgramFiles : public IFileDataManager {
public:
    explicit CProgramFiles(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    int Load(uint32_t, IFileRequest*) override { return 0; }
    CSizedInputStream* Open(uint32_t) override
    {
        return new CMemoryBlockInputStream(m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size()));
    }
    void Close(CSizedInputStream* stream) override { delete stream; }

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace

// Programs that Direct3D's own walkers read past their end or differently from the table's check
// (a version minor byte of 255, a renamed constant table with an instruction word whose low half
// is 0xFFFE): each is refused as a vertex and as a pixel program before the device sees it.
TEST_F(ShaderTableTest, DamagedProgramsThatDirect3DWouldReadPastTheirEndAreRefused)
{
    const char* const inputs[] = {
        "runner-program-467683.bin", "runner-program-471106.bin", "program-467683.bin", "program-471106.bin",
        "program-537430.bin",        "program-891468.bin",        "program-1093380.bin", "program-1106246.bin",
        "program-1126570.bin",
    };
    for (const char* name : inputs) {
        const std::vector<uint8_t> bytes = testing_support::ReadTestInput(name);
        ASSERT_GE(bytes.size(), 8u) << name;
        for (const bool pixel : {false, true}) {
            const char* reason = nullptr;
            EXPECT_EQ(qel2::MeasureProgramTokens(bytes.data(), bytes.size(), pixel, 0, &reason), 0u) << name;
            EXPECT_NE(reason, nullptr) << name;
            CProgramFiles files(bytes);
            CShaderTable table;
            table.SetSources(m_Gpu.System(), m_Gpu.Device(), &files);
            if (pixel)
                EXPECT_EQ(table.LoadPixelShader(1), nullptr) << name << " as a pixel program";
            else
                EXPECT_EQ(table.LoadVertexShader(1), nullptr) << name << " as a vertex program";
            EXPECT_EQ(table.GetCachedVertexProgramCount() + table.GetCachedPixelProgramCount(), 0u) << name;
            table.Release();
        }
    }
    // The same loading takes a sound program.
    tools::CDataFolderWriter samples(NextFolder());
    tools::AddSampleShaders(samples);
    CProgramFiles files(*samples.FindFile(kId | 8));
    CShaderTable table;
    table.SetSources(m_Gpu.System(), m_Gpu.Device(), &files);
    EXPECT_NE(table.LoadVertexShader(1), nullptr);
    table.Release();
}

}  // namespace CALYXO_TEST_FILE
