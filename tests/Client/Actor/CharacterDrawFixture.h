// What the device tests that draw the sample character share: the full sample Data folder behind
// the resource manager with the game's factories, a 64 x 48 graphics task (through the counting
// Direct3D wrapper when a test refuses texture formats), a slot camera looking down -z at a model
// 400 units ahead, the real actor task under the root and models dressed with the sample look.
#pragma once
// First: the fixtures' camera has a member that the Windows headers would turn into nothing.
#include "CharacterTestSupport.h"
#include "Support/SampleDataFolder.h"
#include "Support/SampleCharacterLook.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Resources/ModelResource.h"
#include "Support/CountingDirect3D.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"

#include <filesystem>
#include <set>
#include <string>
#include <utility>

class CharacterDrawTest : public ::testing::Test {
public:
    static constexpr int kWidth = 64, kHeight = 48;

protected:
    CharacterDrawTest(const wchar_t* title, const wchar_t* folderPrefix,
                      std::set<D3DFORMAT> refusedTextureFormats = {}, int width = kWidth, int height = kHeight)
        : m_Window(width, height, title), m_nWidth(width), m_nHeight(height), m_FolderPrefix(folderPrefix),
          m_RefusedTextureFormats(std::move(refusedTextureFormats))
    {
    }

    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        std::string error;
        ASSERT_TRUE(testing_support::WriteSampleDataFolder(m_FolderPrefix, m_Root, m_Files, error)) << error;
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.models.SetBuilder(BuildModelResource);
        m_Factories.RegisterAll(g_ResourceManager);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        if (!m_RefusedTextureFormats.empty()) {
            test3d::CCountingDirect3D* d3d = test3d::CCountingDirect3D::Create();
            ASSERT_NE(nullptr, d3d) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
            d3d->m_RefusedTextureFormats = m_RefusedTextureFormats;
            m_pPreviousD3D = g_GraphicsTask.ExchangeDirect3D(d3d);
            m_bExchanged = true;
        }
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, m_nWidth, m_nHeight, 1}));
        m_SavedShading = g_GraphicsTask.GetShading();

        // The slot camera looks down -z at the model standing 400 units ahead.
        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 90.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f,
                       static_cast<float>(m_nWidth) / m_nHeight, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        g_RootTask.AddChild(&g_ActorTask);
        // The task's start, as the tree delivers it: it takes its frame arena.
        static_cast<CTaskNode&>(g_ActorTask).HandleMessage(S_TASK_MESSAGE(kTaskActors, TASK_KIND_NONE, 0));
        PostedQueueClear();
        m_Camera.eye = {0.0f, 100.0f, 0.0f, 1.0f};
    }
    // A test's own modules go before this.
    void TearDown() override
    {
        g_ActorTask.ReleaseAllModels();
        g_ActorTask.Detach();
        SetFieldCameraLookup(nullptr);
        g_GraphicsTask.Shutdown();
        // The task released the counting wrapper with the device.
        if (m_bExchanged)
            g_GraphicsTask.ExchangeDirect3D(m_pPreviousD3D);
        g_GraphicsTask.GetShading() = m_SavedShading;
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // A model with the sample look (or the one given), everything loaded at once, standing at
    // (0, 0, z).
    CActorModel* AddModel(int32_t id, float z, CActorLook* look = nullptr)
    {
        auto* model = new CActorModel(id, 6);
        model->SetLoadMode(0);
        model->SetScale(100);
        model->SetLightContext(CActorModel::kDefaultLightSet);
        model->m_vPosition = {0.0f, 0.0f, z, 1.0f};
        model->SetAlpha(1.0f);
        model->m_fOpacity = 1.0f;
        if (!g_ActorTask.InsertModel(model)) {
            delete model;
            return nullptr;
        }
        model->SetLook(look ? look : new testing_support::CSampleCharacterLook());
        return model;
    }

public:
    static inline qel2::CCamera s_Camera;

protected:
    testing_support::TestWindow m_Window;
    int m_nWidth, m_nHeight;
    std::wstring m_FolderPrefix;
    std::set<D3DFORMAT> m_RefusedTextureFormats;
    IDirect3D9* m_pPreviousD3D = nullptr;
    bool m_bExchanged = false;
    S_USER_OPTIONS m_Saved;
    S_ENVIRONMENT_SHADING m_SavedShading;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    CCharacterWorld m_World;
    CFixedCamera m_Camera;
};
