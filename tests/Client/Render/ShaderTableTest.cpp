// The shader table on a real device: its 49 rows built from a Data folder whose shader files are
// copies of the sample files (one file for every row, some left out per case), and from the
// sample Data folder itself.
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Shader.h"
#include "Client/3D_Engine/DX9System.h"
#include "Client/3D_Engine/SceneServices.h"
#include "Client/3D_Engine/Shader.h"
#include "Client/3D_Engine/ShadowMapShader.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Render/ShaderTable.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
        ASSERT_TRUE(m_gpu.Open(16, why, 16u * 1048576u, 12u * 1048576u)) << why;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_root = std::filesystem::path(temp) / (L"calyxo_shadertable_" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override
    {
        m_table.Release();
        m_files.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // A new folder for each Data folder a test writes.
    std::string NextFolder() { return (m_root / std::to_wstring(m_nFolders++)).string(); }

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
        m_files = std::make_unique<CFileDataManager>();
        ASSERT_TRUE(m_files->OpenIndexTables(std::filesystem::path(m_root / std::to_wstring(m_nFolders - 1)).wstring()));
        m_table.SetSources(m_gpu.System(), m_gpu.Device(), m_files.get());
    }

    testing_support::SmallDevice m_gpu;
    std::filesystem::path m_root;
    int m_nFolders = 0;
    std::unique_ptr<CFileDataManager> m_files;
    CShaderTable m_table;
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
        ASSERT_TRUE(m_table.Build());
        for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows) {
            const S_SHADER_SLOT* slot = m_table.GetSlot(row.nSlot);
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
        EXPECT_EQ(m_table.GetSlot(47), nullptr);
        m_table.Release();
    }
}

TEST_F(ShaderTableTest, RowsNamingTheSameProgramShareItAndOneProgramPairsKeepTheOtherEmpty)
{
    WriteFixture({});
    ASSERT_TRUE(m_table.Build());
    // Slots 0 and 1 both name vertex program 8; slot 1 has no pixel program.
    ASSERT_NE(m_table.GetVertexProgram(0), nullptr);
    EXPECT_EQ(m_table.GetVertexProgram(0), m_table.GetVertexProgram(1));
    EXPECT_NE(m_table.GetPixelProgram(0), nullptr);
    EXPECT_EQ(m_table.GetPixelProgram(1), nullptr);
    EXPECT_EQ(m_table.GetPixelProgram(40), m_table.GetPixelProgram(4)); // pixel program 4
    // Slots 43 and 44: pixel programs only.
    for (int32_t slot : {43, 44}) {
        EXPECT_EQ(m_table.GetVertexProgram(slot), nullptr) << slot;
        EXPECT_NE(m_table.GetPixelProgram(slot), nullptr) << slot;
    }
    // One program object per distinct file index.
    std::set<uint32_t> vertex, pixel;
    for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows) {
        if (row.nVertexFile)
            vertex.insert(row.nVertexFile);
        if (row.nPixelFile)
            pixel.insert(row.nPixelFile);
    }
    EXPECT_EQ(m_table.GetCachedVertexProgramCount(), vertex.size());
    EXPECT_EQ(m_table.GetCachedPixelProgramCount(), pixel.size());
    EXPECT_EQ(m_table.LoadVertexShader(8), m_table.GetVertexProgram(0));
    EXPECT_EQ(m_table.LoadVertexShader(0), nullptr);
}

TEST_F(ShaderTableTest, SharedBlocksReachEveryShaderThatNamesThem)
{
    WriteFixture({});
    ASSERT_TRUE(m_table.Build());
    CParamBlock* range19 = m_table.GetDepthRangeBlock(19);
    CParamBlock* range20 = m_table.GetDepthRangeBlock(20);
    ASSERT_NE(range19, nullptr);
    ASSERT_NE(range20, nullptr);
    EXPECT_NE(range19, range20);
    for (int32_t slot : {21, 24, 26})
        EXPECT_EQ(m_table.GetDepthRangeBlock(slot), range19) << slot;
    for (int32_t slot : {22, 25, 27})
        EXPECT_EQ(m_table.GetDepthRangeBlock(slot), range20) << slot;
    // Creators 0, 3 and 5 take the block too.
    for (int32_t slot : {9, 13, 45})
        EXPECT_EQ(m_table.GetDepthRangeBlock(slot), range19) << slot;
    ASSERT_NE(m_table.GetWavingBlock(24), nullptr);
    EXPECT_EQ(m_table.GetWavingBlock(26), m_table.GetWavingBlock(24));
    EXPECT_EQ(m_table.GetWavingBlock(27), m_table.GetWavingBlock(25));
    EXPECT_NE(m_table.GetWavingBlock(24), m_table.GetWavingBlock(25));
    // The file with an accessory entry gives the accessory variant.
    EXPECT_NE(m_table.GetShader(19)->FindAccessory("TexAnimationColor0"), nullptr);
    EXPECT_EQ(m_table.GetShader(20)->FindAccessory("TexAnimationColor0"), nullptr);
    // Slot 42 draws for the table's mapper, through the mapper's own block.
    auto* caster = static_cast<qel2::CShadowMapShader*>(m_table.GetShader(42));
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(m_table.GetShadowMapper(), nullptr);
    EXPECT_EQ(caster->GetShadowMapper(), m_table.GetShadowMapper());
    EXPECT_EQ(caster->FindExtraBlock(m_table.GetShadowMapper()->GetParamBlock()->GetChain()),
              m_table.GetShadowMapper()->GetParamBlock());
}

TEST_F(ShaderTableTest, ShadowVariantSwitchesOnlyFlaggedSlotsWhoseFileOffersTheEntry)
{
    WriteFixture({});
    ASSERT_TRUE(m_table.Build());
    qel2::CShader* flagged = m_table.GetShader(10);   // the terrain: two lighting entries, flagged
    qel2::CShader* single = m_table.GetShader(12);    // flagged, one lighting entry
    qel2::CShader* unflagged = m_table.GetShader(20); // not flagged
    ASSERT_TRUE(flagged && single && unflagged);
    ASSERT_EQ(flagged->GetFile()->GetSetCount(0), 2u);
    ASSERT_EQ(single->GetFile()->GetSetCount(0), 1u);
    m_table.SelectShadowVariant(true);
    EXPECT_EQ(flagged->GetSelectedIndex(0), 1);
    EXPECT_EQ(single->GetSelectedIndex(0), 0);
    EXPECT_EQ(unflagged->GetSelectedIndex(0), 0);
    m_table.SelectShadowVariant(false);
    EXPECT_EQ(flagged->GetSelectedIndex(0), 0);
}

TEST_F(ShaderTableTest, ReleaseAfterAPartialBuildFreesExactlyWhatWasMadeAndIsHarmlessTwice)
{
    const uint32_t poolStart = m_gpu.Device()->GetPool().GetUsedSize();
    const uint32_t heapStart = m_gpu.System()->GetMainHeap().GetUsedSize();
    WriteFixture({41, 8, 20, 55});
    ASSERT_TRUE(m_table.Build());
    EXPECT_EQ(m_table.GetShader(13), nullptr);
    EXPECT_NE(m_table.GetShader(11), nullptr);
    EXPECT_EQ(m_table.GetVertexProgram(0), nullptr);
    EXPECT_EQ(m_table.GetShader(42), nullptr);
    EXPECT_EQ(m_table.GetShader(49), nullptr);
    // A row rebuilt in place replaces the slot's record.
    EXPECT_TRUE(m_table.BuildSlot(g_aShaderBuildRows[10])); // slot 20 again
    EXPECT_FALSE(m_table.BuildSlot({50, SHADER_KIND_MATERIAL, 1, 29, 0, 0, 0}));
    EXPECT_FALSE(m_table.BuildSlot({30, SHADER_KIND_MATERIAL, 20, 29, 0, 0, 0}));
    EXPECT_EQ(m_table.GetShader(30), nullptr);
    EXPECT_FALSE(m_table.BuildSlot({30, 2, 0, 0, 0, 0, 0}));
    m_table.Release();
    for (int32_t slot = 0; slot < kShaderSlotCount; ++slot)
        EXPECT_EQ(m_table.GetSlot(slot), nullptr) << slot;
    EXPECT_EQ(m_table.GetShadowMapper(), nullptr);
    EXPECT_EQ(m_table.GetCachedVertexProgramCount(), 0u);
    EXPECT_EQ(m_gpu.Device()->GetPool().GetUsedSize(), poolStart);
    EXPECT_EQ(m_gpu.System()->GetMainHeap().GetUsedSize(), heapStart);
    m_table.Release();
    EXPECT_EQ(m_gpu.Device()->GetPool().GetUsedSize(), poolStart);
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
    ASSERT_TRUE(m_table.Build());
    EXPECT_EQ(m_table.GetVertexProgram(0), nullptr);
    EXPECT_EQ(m_table.GetPixelProgram(0), nullptr);
    EXPECT_EQ(m_table.GetShader(19), nullptr);
    EXPECT_EQ(m_table.GetShader(20), nullptr);
    // Slot 10's creator needs slot 19: it stays empty although its own file is sound.
    EXPECT_EQ(m_table.GetShader(10), nullptr);
}

TEST_F(ShaderTableTest, TheSampleDataBuildsEverySlotTheFieldDrawsWithAndEachDraws)
{
    WriteSampleFolder();
    ASSERT_TRUE(m_table.Build());
    for (int32_t slot = 0; slot <= 5; ++slot)
        EXPECT_NE(m_table.GetVertexProgram(slot), nullptr) << slot;
    EXPECT_NE(m_table.GetShader(SHADER_SLOT_SHADOW_CASTER), nullptr);

    qel2::CDX9GraphicsDevice* device = m_gpu.Device();
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    ASSERT_TRUE(SUCCEEDED(d3d->BeginScene()));
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const Vertex tri[3] = {{-1, -1, 0.5f, 0, 1, 0, 0, 0}, {0, 1, 0.5f, 0, 1, 0, 0, 0}, {1, -1, 0.5f, 0, 1, 0, 0, 0}};
    for (int32_t slot : kFieldSlots) {
        qel2::CShader* s = m_table.GetShader(slot);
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
    m_table.Release();
}
