// The program's loop on the generated Data folder: a texture file taken through the resource
// manager after the system start carries the graphics task's texture LOD bias in every one of
// its texture entries. A program of its own, so that the application starts in a fresh process
// as the real one does.
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "tools/DataBuilder/SampleData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The sky's moon texture set of the sample data.
constexpr uint32_t kMoonTextures = 0x04040005u;

class CTextureRunApp : public CBenchmarkApp {
public:
    explicit CTextureRunApp(std::wstring root) : m_Root(std::move(root)) {}

    const char* GetMutexName() override { return m_Mutex.c_str(); }
    const char* GetMainWindowClassName() override { return "Calyxo Texture Run Test MainFrame"; }
    bool OpenIndexTables() override { return m_Files.OpenIndexTables(m_Root); }
    void SaveProfile() override {}
    void ReportBootError(int code) override { m_nBootError = code; }

    BOOL OnIdleHook(LONG lCount) override
    {
        const BOOL more = CBenchmarkApp::OnIdleHook(lCount);
        if (m_bDone)
            return more;
        m_bDone = true;
        CResourceRef ref;
        g_ResourceManager.Acquire(0, kMoonTextures, ref, 0);
        if (auto* context = ref.As<qel2::CDX9TexContext>()) {
            for (uint32_t i = 0; i < context->GetTextureCount(); ++i)
                if (qel2::S_DX9_TEX_ENTRY* entry = context->GetEntry(i))
                    m_Biases.push_back(entry->fMipLodBias);
        }
        ref.Release();
        PostQuitMessage(0);
        return more;
    }

    std::wstring m_Root;
    std::string m_Mutex = "Calyxo Texture Run Test Mutex " + std::to_string(GetCurrentProcessId());
    bool m_bDone = false;
    int m_nBootError = 0;
    std::vector<float> m_Biases;
};

} // namespace

TEST(TextureLoadRun, TexturesTakenThroughTheResourceManagerCarryTheGraphicsTaskBias)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"calyxo-texturerun-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(root);
    std::string error;
    ASSERT_TRUE(tools::BuildSampleData(std::filesystem::path(root).string(), error)) << error;
    {
        CTextureRunApp app(root);
        app.m_hInstance = GetModuleHandle(nullptr);
        ASSERT_TRUE(app.InitInstance()) << "boot error " << app.m_nBootError;
        app.Run();
        ASSERT_TRUE(app.m_bDone);
        ASSERT_FALSE(app.m_Biases.empty()) << "the texture set did not load";
        for (float bias : app.m_Biases)
            EXPECT_EQ(bias, -1.5f);
    }
    std::filesystem::remove_all(root);
}

}  // namespace CALYXO_TEST_FILE
