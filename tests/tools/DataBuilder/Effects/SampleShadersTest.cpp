// The sample terrain shader file read back through the data folder: it loads, its lighting
// entries select the plain and the shadowed pixel program, and its programs carry the rows the
// state manager binds by name.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/3D_Engine/Shaders/DX9FixedPixelFuncShader.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderAccessory.h"
#include "Client/3D_Engine/Shaders/ShaderAccessoryHost.h"
#include "Client/3D_Engine/Shaders/ShadowMapShader.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/WavingAnimationShader.h"
#include "Support/SmallDevice.h"
#include "Client/Data/FileDataManager.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The fixture writes the sample shader files into a temporary data folder, opens it through the
// file manager and sets up a small heap for loading them. The tests build on that in steps: header
// and variant lookup without a device, constants sent to a device through the state manager,
// material files drawn once as shader objects, and a register check over the compiled programs.
// Files, handle maps and shaders have to be given back before the manager and the pool are
// checked, so the closing reference and allocation counts show whether anything was left behind.
class SampleShadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id in the name keeps test processes that run side by side out of each
        // other's folder.
        m_Root = std::filesystem::path(temp) / (L"calyxo_shaders_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        // Clears what an aborted run with the same process id may have left. The error code
        // overload does not throw when the folder is absent.
        std::filesystem::remove_all(m_Root, ec);
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        std::string error;
        // The writer has to finish before the folder is opened, since the index tables are read
        // from what it wrote.
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        // The heap is handed a raw pointer into this 1,048,576 byte buffer, so the vector must not
        // be resized once Init has run.
        m_Buffer.resize(1u << 20);
        ASSERT_TRUE(m_Heap.Init(m_Buffer.data(), static_cast<uint32_t>(m_Buffer.size()), 4, 4, 16));
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // Looks the name up in the constant table embedded in the bytecode. Bytecode without a
    // readable table gives false, the same as a missing name, and the register behind the name is
    // not checked.
    static bool Declares(const uint32_t* code, const char* name)
    {
        ID3DXConstantTable* table = nullptr;
        if (FAILED(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(code), &table)))
            return false;
        const bool found = table->GetConstantByName(nullptr, name) != nullptr;
        // The table is a COM object of its own. The handle is compared with null before this
        // release, since it means nothing without the table.
        table->Release();
        return found;
    }

    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    // Declared before m_Heap so that it is destroyed after it; the heap's memory lies in here.
    std::vector<uint8_t> m_Buffer;
    qel2::CMemoryAllocator m_Heap;
};

} // namespace

TEST_F(SampleShadersTest, TerrainShaderSelectsItsPlainAndShadowedVariants)
{
    // The low 16 bits are the file's index: 0x19 is 25, the entry 25 in the file lists of the
    // later tests.
    CSizedInputStream* stream = m_Files.Open(0x04010019);
    ASSERT_NE(stream, nullptr);
    qel2::CShaderFile* f = qel2::CShaderFile::Load(stream, &m_Heap);
    // Closed before the null check, so a failed load does not leave the stream open.
    m_Files.Close(stream);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetHeader().nVertexProfile, 16u);
    EXPECT_EQ(f->GetHeader().nPixelProfile, 0x10010u);
    EXPECT_EQ(f->GetPassCount(), 1u);
    EXPECT_EQ(f->GetSetCount(0), 2u);

    qel2::S_SHADER_LIGHTING_SET key = {{0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0}};
    bool exact = false;
    const int32_t plain = f->FindParamSet0(key, &exact);
    EXPECT_EQ(plain, 0);
    EXPECT_TRUE(exact);
    // Word 8 is the one word that differs between the two lookups, so it alone moves the result
    // from set 0 to set 1.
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
    // The file's memory comes from m_Heap, so it has to be released before the count can be zero.
    f->Release();
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
}

namespace {

// A small device with the state manager on it; Close releases the manager, true when that was
// the last reference.
class CManagerOnDevice {
public:
    // Covers a test that an ASSERT ends early. The manager goes in the destructor body, before the
    // member m_Gpu and its device are destroyed.
    ~CManagerOnDevice() { Close(); }
    bool Open()
    {
        std::string why;
        if (!m_Gpu.Open(16, why))
            return false;
        m_pManager = qel2::CShaderStateManager::Create(m_Gpu.Device(), nullptr);
        return m_pManager != nullptr;
    }
    // With no manager there is nothing to release and the answer is true, so the destructor may
    // call this again after a test already has.
    bool Close()
    {
        if (!m_pManager)
            return true;
        const bool last = m_pManager->Release() == 0;
        m_pManager = nullptr;
        return last;
    }
    qel2::CDX9GraphicsDevice* Device() { return m_Gpu.Device(); }
    qel2::CShaderStateManager* Manager() { return m_pManager; }

private:
    testing_support::SmallDevice m_Gpu;
    qel2::CShaderStateManager* m_pManager = nullptr;
};

// One sample file's programs of a lighting entry with the state manager's handle maps, as a
// shader's pass binds them.
class CFilePrograms {
public:
    CFilePrograms(qel2::CDX9GraphicsDevice* device, qel2::CShaderStateManager* manager)
        : m_pDevice(device), m_pManager(manager) {}
    ~CFilePrograms()
    {
        // The manager may hold the maps as its current programs.
        m_pManager->SetVertexProgram(nullptr);
        m_pManager->SetPixelProgram(nullptr);
        m_pManager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
        // The maps were created from the device's pool and go back to the same pool, after the
        // manager has let go of them above.
        if (m_pVertex)
            m_pVertex->Destroy(&m_pDevice->GetPool());
        if (m_pPixel)
            m_pPixel->Destroy(&m_pDevice->GetPool());
        if (m_pFile)
            m_pFile->Release();
    }
    // A copy would destroy the same maps and release the same file a second time.
    CFilePrograms(const CFilePrograms&) = delete;
    CFilePrograms& operator=(const CFilePrograms&) = delete;

    // The pass entry of the chosen lighting entry names the two programs; entry 1 of the terrain
    // file, for example, leads to pixel program 1. A failure part way leaves the members made so
    // far to the destructor.
    bool Load(CFileDataManager& files, uint32_t fileId, uint32_t lightingEntry)
    {
        CSizedInputStream* stream = files.Open(fileId);
        if (!stream)
            return false;
        m_pFile = qel2::CShaderFile::Load(stream, &m_pDevice->GetPool());
        files.Close(stream);
        const qel2::S_SHADER_PASS_ENTRY* pass = m_pFile ? m_pFile->GetPassEntry(lightingEntry, 0, 0, 0, 0, 0, 0) : nullptr;
        if (!pass)
            return false;
        qel2::CDX9HLVertexShader* vs = m_pDevice->CreateVertexShader(
            reinterpret_cast<const DWORD*>(m_pFile->GetVertexProgramCode(pass->nVertexProgram)));
        qel2::CDX9HLPixelShader* ps =
            m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(m_pFile->GetPixelProgramCode(pass->nPixelProgram)));
        if (vs)
            m_pVertex = qel2::CShaderConstMap::Create(m_pManager->CountVertexHandles(m_pFile), vs, &m_pDevice->GetPool());
        if (ps)
            m_pPixel = qel2::CShaderConstMap::Create(m_pManager->CountPixelHandles(m_pFile), ps, &m_pDevice->GetPool());
        // The references from the create calls are dropped whether or not a map was made, so a
        // failed load keeps no program alive through them.
        if (vs)
            vs->Release();
        if (ps)
            ps->Release();
        // The null checks come first, so handles are bound only when both maps exist.
        return m_pVertex && m_pPixel && m_pManager->BindVertexHandles(m_pVertex, m_pFile) &&
               m_pManager->BindPixelHandles(m_pPixel, m_pFile);
    }

    // Makes the programs current, as a shader's Begin does (the tag stands for the shader).
    void Bind(int* tag)
    {
        // The tag is an int, not a shader, so only its address may be used, as an identity. Two
        // sets of programs need two tags to count as different shaders.
        m_pManager->SetCurrentShader(reinterpret_cast<qel2::CShader*>(tag), nullptr, nullptr, nullptr,
                                     m_pFile->GetRowMask());
        m_pManager->SetVertexProgram(m_pVertex);
        m_pManager->SetPixelProgram(m_pPixel);
    }

private:
    qel2::CDX9GraphicsDevice* m_pDevice;
    qel2::CShaderStateManager* m_pManager;
    qel2::CShaderFile* m_pFile = nullptr;
    qel2::CShaderConstMap* m_pVertex = nullptr;
    qel2::CShaderConstMap* m_pPixel = nullptr;
};

// A sun straight down, coloured (1, 0.9, 0.8), seen by a camera whose view-projection has 2 in
// its first element.
struct S_SUNLIT_SCENE {
    qel2::S_CAMERA camera = {};
    S_VECTOR4 sun[2] = {{0, -1, 0, 0}, {1, 0.9f, 0.8f, 1}};
    qel2::S_LIGHT_SET lights = {};
    S_SUNLIT_SCENE()
    {
        camera.fNear = 1;
        camera.fFar = 100;
        camera.mViewProjection.m[0][0] = 2;
        // One light takes two vectors of the array, direction then colour. The pointers set here
        // refer to members of this same object, so a copied scene would still point into the first
        // one.
        lights.nDirCount = 1;
        lights.pDirLights = sun;
        lights.pCamera = &camera;
    }
};

} // namespace

TEST_F(SampleShadersTest, TerrainProgramsTakeTheStateManagersRowsOnTheDevice)
{
    CManagerOnDevice on;
    ASSERT_TRUE(on.Open());
    qel2::CDX9GraphicsDevice* device = on.Device();
    qel2::CShaderStateManager* manager = on.Manager();
    {
        // The inner block ends the programs' life before Close, because their destructor still
        // uses the manager and the device's pool, and Close expects to drop the last reference.
        CFilePrograms terrain(device, manager);
        // Entry 1 is the shadowed variant, whose pixel program declares the "bSM" flags read back
        // below.
        ASSERT_TRUE(terrain.Load(m_Files, 0x04010019, 1));
        S_SUNLIT_SCENE scene;
        int tag = 0;
        manager->SetMainLightKind(1);
        manager->SetLightSet(&scene.lights);
        manager->SetShadowSampling(2);
        // The programs are made current before the lights are packed, and the registers are read
        // only after Commit.
        terrain.Bind(&tag);
        manager->PackLights(1, 0, 0, 0);
        manager->Commit();

        IDirect3DDevice9* d3d = device->GetD3DDevice();
        float v[8] = {};
        d3d->GetVertexShaderConstantF(0, v, 1); // "mW2P" row 0
        // The 2 sits on the matrix diagonal, so it is the first element whether the rows or the
        // columns are sent.
        EXPECT_EQ(v[0], 2.0f);
        d3d->GetVertexShaderConstantF(10, v, 1); // "litDir" 0
        EXPECT_EQ(v[1], -1.0f);
        d3d->GetVertexShaderConstantF(12, v, 1); // "litCol" 0
        EXPECT_FLOAT_EQ(v[1], 0.9f);
        // Starts at -1 so that a read that fails cannot pass for the expected zero.
        int count[4] = {-1, -1, -1, -1};
        d3d->GetVertexShaderConstantI(0, count, 1); // "nDirLit": the main light is not counted
        EXPECT_EQ(count[0], 0);
        BOOL sm[3] = {};
        d3d->GetPixelShaderConstantB(0, sm, 3); // "bSM" of sampling mode 2
        EXPECT_TRUE(sm[0]);
        EXPECT_TRUE(sm[1]);
        EXPECT_FALSE(sm[2]);
    }
    EXPECT_TRUE(on.Close());
}

TEST_F(SampleShadersTest, ProgramsThatTakeTheLightsAtOtherRegistersGetThemWithoutALightChange)
{
    // The terrain takes the light arrays at c10 (directions) and c12 (colours), the trunks at
    // c17 and c19; both are drawn in one frame with the lights set once.
    CManagerOnDevice on;
    ASSERT_TRUE(on.Open());
    qel2::CDX9GraphicsDevice* device = on.Device();
    qel2::CShaderStateManager* manager = on.Manager();
    {
        CFilePrograms terrain(device, manager), trunks(device, manager);
        ASSERT_TRUE(terrain.Load(m_Files, 0x04010019, 0));
        ASSERT_TRUE(trunks.Load(m_Files, 0x04010028, 0));
        S_SUNLIT_SCENE scene;
        // Separate tags make the manager see a change of shader when the trunks follow the
        // terrain.
        int terrainTag = 0, trunkTag = 0;
        manager->SetLightSet(&scene.lights);
        IDirect3DDevice9* d3d = device->GetD3DDevice();
        // 7 is none of the expected values, so a passing check shows that the register was written
        // in this frame.
        const float stale[4] = {7, 7, 7, 7};
        // The second round repeats the draw with lights the manager has already sent once;
        // SetLightSet is not called again, so nothing but the change of programs prompts the
        // sending.
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            for (UINT reg : {10u, 12u, 17u, 19u})
                d3d->SetVertexShaderConstantF(reg, stale, 1);
            // Written behind the device's record of what it holds, so the record forgets, as after
            // a state block.
            device->GetSentStates().Forget();
            terrain.Bind(&terrainTag);
            manager->PackLights(1, 0, 0, 1);
            manager->Commit();
            float v[4] = {};
            d3d->GetVertexShaderConstantF(10, v, 1);
            EXPECT_EQ(v[1], -1.0f);
            // The lights are the same as for the terrain, but this program reads them from c17 and
            // c19, which still hold 7. A manager that skipped unchanged lights without regard to
            // the register would fail here.
            trunks.Bind(&trunkTag);
            manager->PackLights(1, 0, 0, 1);
            manager->Commit();
            d3d->GetVertexShaderConstantF(17, v, 1); // "litDir" 0
            EXPECT_EQ(v[1], -1.0f);
            d3d->GetVertexShaderConstantF(19, v, 1); // "litCol" 0
            EXPECT_FLOAT_EQ(v[1], 0.9f);
        }
    }
    EXPECT_TRUE(on.Close());
}

namespace {

// The mapper that the shadow caster draws for, as the caster sees it.
class CSampleMapper : public qel2::ISceneShadowMapper {
public:
    // m_pCurrent already holds this object when the body runs, so whoever looks up the current
    // mapper through the pointer finds this one.
    CSampleMapper() { m_ppCurrentMapper = &m_pCurrent; }
    int32_t AddRef() override { return ++m_nRefs; }
    // Only counts and never deletes, since the mapper lives on the test's stack. The test expects
    // the count to be back at its initial 1.
    int32_t Release() override { return --m_nRefs; }
    bool BeginShadowMapPass(qel2::CDX9GraphicsDevice*, int32_t) override { return true; }
    void EndShadowMapPass(qel2::CDX9GraphicsDevice*) override {}
    void SetShaderParams(qel2::CShader*) override {}
    qel2::S_DX9_TEX_ENTRY* GetMapTexEntry() const override { return nullptr; }
    qel2::S_DX9_TEX_ENTRY* GetSecondTexEntry() const override { return nullptr; }
    int32_t GetFormatKind() const override { return 2; }
    CParamBlock* GetParamBlock() const override { return nullptr; }
    qel2::ISceneShadowMapper* m_pCurrent = this;
    int32_t m_nRefs = 1;
};

// Selects which C++ class the test builds around a loaded file.
enum EEngineClass { EC_PLAIN, EC_HOST, EC_FIXED, EC_WAVING, EC_CASTER };

} // namespace

TEST_F(SampleShadersTest, EveryMaterialFileLoadsCreatesItsProgramsAndDrawsOnce)
{
    testing_support::SmallDevice gpu;
    std::string why;
    ASSERT_TRUE(gpu.Open(16, why)) << why;
    qel2::CDX9GraphicsDevice* device = gpu.Device();
    qel2::RegisterTextureAnimationCreators();
    // Taken before the manager exists, so the comparison at the end covers the manager as well as
    // the files, shaders and programs.
    const uint32_t startUse = device->GetPool().GetUsedSize();
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::Create(device, nullptr);
    ASSERT_NE(manager, nullptr);
    qel2::S_CAMERA camera = {};
    camera.fNear = 1;
    camera.fFar = 100;
    // An identity view-projection lets the triangle's coordinates stand as clip space positions.
    for (int i = 0; i < 4; ++i)
        camera.mViewProjection.m[i][i] = 1;
    qel2::S_LIGHT_SET lights = {};
    lights.pCamera = &camera;
    manager->SetLightSet(&lights);

    // The engine class of each file's row: game classes are drawn as plain shaders.
    const struct {
        // The low 16 bits of the file id: 41 opens 0x04010029.
        uint16_t index;
        // The order of the rows counts: the first must be an EC_HOST because shaders[0] is asked
        // for its accessory, and the waving shader of 52 is made before that of 51, which receives
        // its block.
        EEngineClass kind;
    } rows[] = {{41, EC_HOST}, {48, EC_PLAIN}, {25, EC_PLAIN}, {31, EC_PLAIN}, {32, EC_PLAIN},
                {28, EC_PLAIN}, {29, EC_FIXED}, {40, EC_PLAIN}, {52, EC_WAVING}, {39, EC_PLAIN},
                {51, EC_WAVING}, {6, EC_PLAIN}, {26, EC_PLAIN}, {27, EC_FIXED}, {20, EC_CASTER},
                {42, EC_HOST}, {50, EC_PLAIN}, {58, EC_PLAIN}, {56, EC_PLAIN}, {57, EC_FIXED},
                {38, EC_PLAIN}, {49, EC_PLAIN}, {1, EC_PLAIN}, {30, EC_PLAIN}, {33, EC_FIXED},
                {54, EC_PLAIN}, {55, EC_FIXED}, {43, EC_PLAIN}, {45, EC_PLAIN}};
    CSampleMapper mapper;
    std::vector<qel2::CShader*> shaders;
    // Null for the first waving shader; the next one is created with the block taken from it.
    CParamBlock* waving = nullptr;
    for (const auto& row : rows) {
        CSizedInputStream* stream = m_Files.Open(0x04010000u | row.index);
        ASSERT_NE(stream, nullptr) << row.index;
        qel2::CShaderFile* f = qel2::CShaderFile::Load(stream, &device->GetPool());
        m_Files.Close(stream);
        ASSERT_NE(f, nullptr) << row.index;
        qel2::CShader* s = nullptr;
        switch (row.kind) {
        case EC_PLAIN: s = qel2::CShader::Create<qel2::CShader>(device, nullptr, f, manager, true); break;
        case EC_HOST:
            s = qel2::CShader::Create<qel2::CShaderAccessoryHost<qel2::CShader>>(device, nullptr, f, manager, true);
            break;
        case EC_FIXED:
            s = qel2::CShader::Create<qel2::CDX9FixedPixelFuncShader>(device, nullptr, f, manager, true);
            break;
        case EC_WAVING: {
            auto* w = qel2::CShader::Create<qel2::CWavingAnimationShader>(
                device, nullptr, f, manager, true, qel2::CWavingAnimationShader::GetMaterialDescriptor(), waving);
            if (w)
                waving = w->GetWavingBlock();
            s = w;
            break;
        }
        case EC_CASTER: {
            auto* c = qel2::CShader::Create<qel2::CShadowMapShader>(device, nullptr, f, manager, true);
            if (c)
                c->SetShadowMapper(&mapper);
            s = c;
            break;
        }
        }
        // The test gives up its own reference before checking the shader, so the file is not held
        // when creation failed.
        f->Release();
        ASSERT_NE(s, nullptr) << row.index;
        shaders.push_back(s);
    }
    if (auto* host = shaders[0]; host) {
        EXPECT_NE(host->FindAccessory("TexAnimationColor0"), nullptr);
    }

    IDirect3DDevice9* d3d = device->GetD3DDevice();
    ASSERT_TRUE(SUCCEEDED(d3d->BeginScene()));
    struct Vertex {
        // Eight floats, 32 bytes, in the order the FVF below demands: position 12, normal 12, one
        // texture coordinate pair 8.
        float x, y, z, nx, ny, nz, u, v;
    };
    const Vertex tri[3] = {{-1, -1, 0.5f, 0, 1, 0, 0, 0}, {0, 1, 0.5f, 0, 1, 0, 0, 0}, {1, -1, 0.5f, 0, 1, 0, 0, 0}};
    for (qel2::CShader* s : shaders) {
        s->GetPassCount();
        ASSERT_TRUE(s->Begin());
        ASSERT_TRUE(s->SetPass(0));
        // Commit follows SetPass, so the constants go out for the programs of that pass and before
        // the draw.
        s->Commit();
        EXPECT_NE(device->GetCurrentVertexShader(), nullptr);
        d3d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        // Checks that the device accepts the draw call; the pixels are not looked at.
        EXPECT_TRUE(SUCCEEDED(d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(Vertex))));
        s->End();
    }
    d3d->EndScene();

    for (qel2::CShader* s : shaders)
        EXPECT_EQ(s->Release(), 0);

    // The sky pairs' plain programs: created on the device with the constants their renderers
    // set by name.
    const struct {
        uint16_t index;
        bool pixel;
        // Null where only the creation of the program is checked.
        const char* constant;
    } programs[] = {{8, false, "g_vScaleFactor"}, {2, true, nullptr},          {7, false, "g_vColor"},
                    {3, true, "g_vSunPosition"},  {35, false, "g_vTexMove"},   {34, true, "g_vAnimateSpd"},
                    {9, false, "g_vSunColor"},    {4, true, nullptr}};
    for (const auto& p : programs) {
        CSizedInputStream* stream = m_Files.Open(0x04010000u | p.index);
        ASSERT_NE(stream, nullptr) << p.index;
        // These files are bare bytecode, read whole and passed straight to the device without a
        // CShaderFile.
        std::vector<uint8_t> bytes(stream->GetSize());
        ASSERT_EQ(stream->Read(bytes.data(), 0, static_cast<uint32_t>(bytes.size())), bytes.size());
        m_Files.Close(stream);
        qel2::CDX9ShaderConstTable* program =
            p.pixel ? static_cast<qel2::CDX9ShaderConstTable*>(
                          device->CreatePixelShader(reinterpret_cast<const DWORD*>(bytes.data())))
                    : device->CreateVertexShader(reinterpret_cast<const DWORD*>(bytes.data()));
        ASSERT_NE(program, nullptr) << p.index;
        if (p.constant) {
            EXPECT_NE(program->GetConstantByName(p.constant), nullptr) << p.index;
        }
        program->Release();
    }
    // The light set and its camera are locals of this test, so the manager is detached from them
    // before its release.
    manager->SetLightSet(nullptr);
    EXPECT_EQ(manager->Release(), 0);
    // The shadow caster has given back every reference it took on the mapper.
    EXPECT_EQ(mapper.m_nRefs, 1);
    EXPECT_EQ(device->GetPool().GetUsedSize(), startUse);
}

namespace {

// A register range a program claims: a constant of its table or a def instruction.
struct S_REGISTER_CLAIM {
    int nSet; // D3DXREGISTER_SET
    // The claim covers nFirst up to but not including nFirst + nCount.
    uint32_t nFirst;
    uint32_t nCount;
    std::string name;
};

// The registers a program's constant table names and its def, defi and defb instructions fill.
std::vector<S_REGISTER_CLAIM> RegisterClaims(const uint32_t* code)
{
    std::vector<S_REGISTER_CLAIM> claims;
    ID3DXConstantTable* table = nullptr;
    if (SUCCEEDED(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(code), &table))) {
        D3DXCONSTANTTABLE_DESC desc = {};
        table->GetDesc(&desc);
        for (UINT i = 0; i < desc.Constants; ++i) {
            D3DXCONSTANT_DESC c = {};
            // In and out parameter: the room for descriptions on entry, here one.
            UINT n = 1;
            if (SUCCEEDED(table->GetConstantDesc(table->GetConstant(nullptr, i), &c, &n)))
                claims.push_back({static_cast<int>(c.RegisterSet), c.RegisterIndex, c.RegisterCount, c.Name});
        }
        table->Release();
    }
    // The token stream after the version: comments carry their length in the high word, other
    // instructions (shader model 2) in bits 24 to 27; the def's first parameter is its register.
    constexpr uint32_t kEnd = 0x0000FFFF, kComment = 0xFFFE, kDef = 81, kDefI = 82, kDefB = 83;
    // Index 0 is the version token. The bound of 65536 tokens ends the walk should no end token
    // turn up.
    for (uint32_t i = 1; i < (1u << 16) && code[i] != kEnd;) {
        const uint32_t token = code[i];
        if ((token & 0xFFFF) == kComment) {
            // A comment token 0x0003FFFE has three words of content, so the walk moves on by 4.
            // The constant table itself sits in such a comment and must not be read as
            // instructions.
            i += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        const uint32_t op = token & 0xFFFF;
        if (op == kDef || op == kDefI || op == kDefB) {
            const int set = op == kDef ? D3DXRS_FLOAT4 : op == kDefI ? D3DXRS_INT4 : D3DXRS_BOOL;
            // The low 11 bits of the parameter are the register number: 0xA00F0005 gives 5. Each
            // def fills one register.
            claims.push_back({set, code[i + 1] & 0x7FF, 1, "def"});
        }
        // A float def starts with 0x05000051: opcode 81 and five parameters, the register and four
        // values, so the step is 6.
        i += 1 + ((token >> 24) & 0x0F);
    }
    return claims;
}

// "" when no two claims of a program share a register, else the first pair that does.
std::string SharedRegister(const std::vector<S_REGISTER_CLAIM>& claims)
{
    for (size_t a = 0; a < claims.size(); ++a)
        for (size_t b = a + 1; b < claims.size(); ++b) {
            const S_REGISTER_CLAIM& x = claims[a];
            const S_REGISTER_CLAIM& y = claims[b];
            // Two half-open ranges meet when each starts before the other ends. (10, 2) and (11,
            // 1) share register 11; (10, 2) and (12, 2) only touch. Different sets never clash, as
            // c0 and b0 are separate registers.
            if (x.nSet == y.nSet && x.nFirst < y.nFirst + y.nCount && y.nFirst < x.nFirst + x.nCount)
                return x.name + " (" + std::to_string(x.nFirst) + ", " + std::to_string(x.nCount) + ") and " + y.name +
                       " (" + std::to_string(y.nFirst) + ", " + std::to_string(y.nCount) + ")";
        }
    return "";
}

} // namespace

TEST_F(SampleShadersTest, NoTwoConstantsOfASampleProgramShareARegister)
{
    // The material files' programs, each file's vertex and pixel programs in turn.
    const uint16_t files[] = {1,  6,  20, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
                              41, 42, 43, 45, 48, 49, 50, 51, 52, 54, 55, 56, 57, 58};
    size_t checked = 0;
    for (uint16_t index : files) {
        CSizedInputStream* stream = m_Files.Open(0x04010000u | index);
        ASSERT_NE(stream, nullptr) << index;
        qel2::CShaderFile* f = qel2::CShaderFile::Load(stream, &m_Heap);
        m_Files.Close(stream);
        ASSERT_NE(f, nullptr) << index;
        for (uint32_t i = 0; i < f->GetVertexProgramCount(); ++i) {
            const std::vector<S_REGISTER_CLAIM> claims = RegisterClaims(f->GetVertexProgramCode(i));
            // An empty list would pass the overlap check without testing anything, so a vertex
            // program must claim at least one register. Pixel programs are not held to this.
            EXPECT_FALSE(claims.empty()) << index << " vertex " << i;
            EXPECT_EQ("", SharedRegister(claims)) << "file " << index << " vertex program " << i;
            ++checked;
        }
        for (uint32_t i = 0; i < f->GetPixelProgramCount(); ++i) {
            EXPECT_EQ("", SharedRegister(RegisterClaims(f->GetPixelProgramCode(i))))
                << "file " << index << " pixel program " << i;
            ++checked;
        }
        f->Release();
    }
    // The sky's programs are files of their own.
    for (uint16_t index : {2, 3, 4, 7, 8, 9, 34, 35, 44, 47}) {
        CSizedInputStream* stream = m_Files.Open(0x04010000u | index);
        ASSERT_NE(stream, nullptr) << index;
        // Rounds the byte size up to whole tokens: 10 bytes would need 3. The read still asks for
        // the exact byte size.
        std::vector<uint32_t> code((stream->GetSize() + 3) / 4);
        ASSERT_EQ(stream->Read(code.data(), 0, static_cast<uint32_t>(stream->GetSize())), stream->GetSize());
        m_Files.Close(stream);
        EXPECT_EQ("", SharedRegister(RegisterClaims(code.data()))) << "program file " << index;
        ++checked;
    }
    // Guards against loops that check next to nothing: 29 material files with one program each and
    // 10 sky files would make only 39.
    EXPECT_GT(checked, 40u);
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
}

}  // namespace CALYXO_TEST_FILE
