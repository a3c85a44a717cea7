// The sample terrain shader file read back through the data folder: it loads, its lighting
// entries select the plain and the shadowed pixel program, and its programs carry the rows the
// state manager binds by name.
#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Shader.h"
#include "Client/3D_Engine/DX9System.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/ShaderConstMap.h"
#include "Client/3D_Engine/ShaderFile.h"
#include "Client/3D_Engine/ShaderStateManager.h"
#include "Support/TestWindow.h"
#include "Client/Data/FileDataManager.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Builds a data folder holding the sample shaders in the temp directory, opens it and lends a
// small heap, so that both tests load one and the same shader file through the ordinary data path.
// The first test stays on the CPU: it looks up lighting keys, follows the found sets to their
// pixel programs and searches the compiled code for constant names. The second creates a real
// device, binds the programs of set 1 through a state manager, feeds it camera and light values
// and reads the shader registers back. The registers are read only after Commit, and the teardown
// there unbinds and destroys in a fixed order.
class SampleShadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at the same time out of each other's
        // folders. Clearing the folder first removes what an earlier process with the same id may
        // have left.
        m_root = std::filesystem::path(temp) / (L"calyxo_shaders_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
        tools::CDataFolderWriter writer(m_root.string());
        tools::AddSampleShaders(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_files.OpenIndexTables(m_root.wstring()));
        m_buffer.resize(1u << 20);
        // The heap works inside m_buffer, 1 << 20 = 1048576 bytes, so the vector must not be
        // resized after this. It is declared before m_heap and is therefore destroyed after it.
        ASSERT_TRUE(m_heap.Init(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), 4, 4, 16));
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // Looks the name up in the constant table embedded in the compiled program. The compiler lists
    // only constants the program uses, so true means more than a declaration in the source. Code
    // without a readable table gives false.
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
    // Closed before the result is checked, so the stream is given back even when loading failed.
    // From here on the shader file has to manage without it.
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
    // Word 8 is the only difference between the two keys, so it alone moves the lookup from set 0
    // to set 1.
    key.aWord[8] = 1;
    const int32_t shadowed = f->FindParamSet0(key, &exact);
    EXPECT_EQ(shadowed, 1);
    EXPECT_TRUE(exact);
    // The first argument is the set index found above: set 0 leads to pixel program 0 and set 1 to
    // pixel program 1.
    EXPECT_EQ(f->GetPassEntry(0, 0, 0, 0, 0, 0, 0)->nPixelProgram, 0);
    EXPECT_EQ(f->GetPassEntry(1, 0, 0, 0, 0, 0, 0)->nPixelProgram, 1);

    for (const char* row : {"mW2P", "mL2W", "ambLit", "fog", "vEye", "litDir", "litCol", "mW2S", "nDirLit"})
        EXPECT_TRUE(Declares(f->GetVertexProgramCode(0), row)) << row;
    EXPECT_TRUE(Declares(f->GetPixelProgramCode(0), "cDiff"));
    EXPECT_TRUE(Declares(f->GetPixelProgramCode(1), "sdplane"));
    EXPECT_TRUE(Declares(f->GetPixelProgramCode(1), "bSM"));
    f->Release();
    // Load took its memory from this heap, so a count above zero here means that Release left
    // something behind.
    EXPECT_EQ(m_heap.CountAllocations(), 0);
}

TEST_F(SampleShadersTest, TerrainProgramsTakeTheStateManagersRowsOnTheDevice)
{
    testing_support::TestWindow window(64, 64);
    std::vector<uint8_t> block(8u * 1048576u);
    qel2::CDX9System* system = qel2::CDX9System::Create(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_NE(system, nullptr);
    qel2::S_DX9_DEVICE_DESC desc;
    desc.hFocusWindow = window.Handle();
    desc.hDeviceWindow = window.Handle();
    desc.bWindowed = 1;
    desc.nPoolSize = 4u * 1048576u;
    desc.nQuadCount = 16;
    qel2::CDX9GraphicsDevice* device = qel2::CDX9GraphicsDevice::Create(system, &desc, nullptr);
    ASSERT_NE(device, nullptr);
    const qel2::S_DX9_PRESENT_DESC present = {64, 64, 1, qel2::FORMAT_X8R8G8B8, 5, 0, 0, 0, 64, 64, 0};
    ASSERT_TRUE(device->Reset(present, true));

    CSizedInputStream* stream = m_files.Open(0x04010019);
    ASSERT_NE(stream, nullptr);
    // Loaded from the device's pool this time, not the fixture's heap, so the file has to be
    // released before the device.
    qel2::CShaderFile* f = qel2::CShaderFile::Load(stream, &device->GetPool());
    m_files.Close(stream);
    ASSERT_NE(f, nullptr);
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::Create(device, nullptr);
    ASSERT_NE(manager, nullptr);
    const qel2::S_SHADER_PASS_ENTRY* pass = f->GetPassEntry(1, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(pass, nullptr);
    qel2::CDX9HLVertexShader* vs =
        device->CreateVertexShader(reinterpret_cast<const DWORD*>(f->GetVertexProgramCode(pass->nVertexProgram)));
    qel2::CDX9HLPixelShader* ps =
        device->CreatePixelShader(reinterpret_cast<const DWORD*>(f->GetPixelProgramCode(pass->nPixelProgram)));
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    // Each map is created for the number of handles the manager counts for this file, so counting
    // comes before creating and creating before binding.
    qel2::CShaderConstMap* vmap = qel2::CShaderConstMap::Create(manager->CountVertexHandles(f), vs, &device->GetPool());
    qel2::CShaderConstMap* pmap = qel2::CShaderConstMap::Create(manager->CountPixelHandles(f), ps, &device->GetPool());
    // Gives up the test's own references. The programs are still needed at Commit, so from here
    // they depend on what the maps hold.
    vs->Release();
    ps->Release();
    ASSERT_TRUE(manager->BindVertexHandles(vmap, f));
    ASSERT_TRUE(manager->BindPixelHandles(pmap, f));

    qel2::S_CAMERA camera = {};
    camera.fNear = 1;
    camera.fFar = 100;
    // The one non-zero element of the matrix; it comes back below as the first component of
    // register 0.
    camera.mViewProjection.m[0][0] = 2;
    // Direction first, colour second. The y of -1 is expected in register 10 and the green of 0.9
    // in register 12.
    S_VECTOR4 sun[2] = {{0, -1, 0, 0}, {1, 0.9f, 0.8f, 1}};
    qel2::S_LIGHT_SET lights = {};
    lights.nDirCount = 1;
    lights.pDirLights = sun;
    lights.pCamera = &camera;
    int tag = 0;
    // The address of tag only gives the manager a non-null shader identity. There is no CShader
    // behind it, so no call made while it is set may read through the pointer.
    manager->SetCurrentShader(reinterpret_cast<qel2::CShader*>(&tag), nullptr, nullptr, nullptr, f->GetRowMask());
    manager->SetMainLightKind(1);
    manager->SetLightSet(&lights);
    manager->SetShadowSampling(2);
    manager->SetVertexProgram(vmap);
    manager->SetPixelProgram(pmap);
    manager->PackLights(1, 0, 0, 0);
    manager->Commit();

    IDirect3DDevice9* d3d = device->GetD3DDevice();
    // Each read asks for one register, which fills the first four floats.
    float v[8] = {};
    d3d->GetVertexShaderConstantF(0, v, 1); // "mW2P" row 0
    EXPECT_EQ(v[0], 2.0f);
    d3d->GetVertexShaderConstantF(10, v, 1); // "litDir" 0
    EXPECT_EQ(v[1], -1.0f);
    d3d->GetVertexShaderConstantF(12, v, 1); // "litCol" 0
    EXPECT_FLOAT_EQ(v[1], 0.9f);
    // Starts at -1 so that a read that writes nothing cannot pass for the expected 0. One integer
    // register fills all four elements.
    int count[4] = {-1, -1, -1, -1};
    d3d->GetVertexShaderConstantI(0, count, 1); // "nDirLit": the main light is not counted
    EXPECT_EQ(count[0], 0);
    BOOL sm[3] = {};
    d3d->GetPixelShaderConstantB(0, sm, 3); // "bSM" of sampling mode 2
    EXPECT_TRUE(sm[0]);
    EXPECT_TRUE(sm[1]);
    EXPECT_FALSE(sm[2]);

    // The manager lets go of both maps and of the stand-alone tag before the maps are destroyed.
    // Each map goes back to the pool it was created from, which is why the device is released
    // later.
    manager->SetVertexProgram(nullptr);
    manager->SetPixelProgram(nullptr);
    manager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
    vmap->Destroy(&device->GetPool());
    pmap->Destroy(&device->GetPool());
    f->Release();
    EXPECT_EQ(manager->Release(), 0);
    device->Release();
    if (desc.pD3D)
        desc.pD3D->Release();
    system->Release();
}
