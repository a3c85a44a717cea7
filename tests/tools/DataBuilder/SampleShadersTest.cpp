// The sample terrain shader file read back through the data folder: it loads, its lighting
// entries select the plain and the shadowed pixel program, and its programs carry the rows the
// state manager binds by name.
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/ShaderFile.h"
#include "Client/Data/FileDataManager.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class SampleShadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_root = std::filesystem::path(temp) / (L"calyxo_shaders_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
        tools::CDataFolderWriter writer(m_root.string());
        tools::AddSampleShaders(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_files.OpenIndexTables(m_root.wstring()));
        m_buffer.resize(1u << 20);
        ASSERT_TRUE(m_heap.Init(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), 4, 4, 16));
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static bool Declares(const uint32_t* code, const char* name)
    {
        ID3DXConstantTable* table = nullptr;
        if (FAILED(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(code), &table)))
            return false;
        const bool found = table->GetConstantByName(nullptr, name) != nullptr;
        table->Release();
        return found;
    }

    std::filesystem::path m_root;
    CFileDataManager m_files;
    std::vector<uint8_t> m_buffer;
    qel2::CMemoryAllocator m_heap;
};

} // namespace

TEST_F(SampleShadersTest, TerrainShaderSelectsItsPlainAndShadowedVariants)
{
    CSizedInputStream* stream = m_files.Open(0x04010019);
    ASSERT_NE(stream, nullptr);
    qel2::CShaderFile* f = qel2::CShaderFile::Load(stream, &m_heap);
    m_files.Close(stream);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetHeader().nVertexProfile, 16u);
    EXPECT_EQ(f->GetHeader().nPixelProfile, 0x10010u);
    EXPECT_EQ(f->GetPassCount(), 1u);
    EXPECT_EQ(f->GetSetCount(0), 2u);

    qel2::S_SHADER_LIGHTING_SET key = {{0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}};
    bool exact = false;
    const int32_t plain = f->FindParamSet0(key, &exact);
    EXPECT_EQ(plain, 0);
    EXPECT_TRUE(exact);
    key.aWord[8] = 1;
    const int32_t shadowed = f->FindParamSet0(key, &exact);
    EXPECT_EQ(shadowed, 1);
    EXPECT_TRUE(exact);
    EXPECT_EQ(f->GetPassEntry(0, 0, 0, 0, 0, 0, 0)->nPixelProgram, 0);
    EXPECT_EQ(f->GetPassEntry(1, 0, 0, 0, 0, 0, 0)->nPixelProgram, 1);

    for (const char* row : {"mW2P", "mL2W", "ambLit", "fog", "vEye", "litDir", "litCol", "mW2S", "nDirLit"})
        EXPECT_TRUE(Declares(f->GetVertexProgramCode(0), row)) << row;
    EXPECT_TRUE(Declares(f->GetPixelProgramCode(0), "cDiff"));
    EXPECT_TRUE(Declares(f->GetPixelProgramCode(1), "sdplane"));
    EXPECT_TRUE(Declares(f->GetPixelProgramCode(1), "bSM"));
    f->Release();
    EXPECT_EQ(m_heap.CountAllocations(), 0);
}
