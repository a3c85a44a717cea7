// What the device tests that draw a fixture field through the scene render task share: a sky and
// actor modules that draw nothing, placed models of the sample data, one-colour textures, and
// the graphics task brought up over a data folder of the sample shaders and models (through the
// counting Direct3D wrapper when a test wants to refuse formats) and taken down again.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/CountingDirect3D.h"
#include "Support/DevicePixels.h"
#include "Support/FieldDrawSupport.h"
#include "Support/PlacedModel.h"
#include "Support/QuietModules.h"
#include "Support/TestWindow.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace testing_support {

// The graphics task over a per-process folder of the sample shaders and models, a window of the
// fixture's size and the scene render task driving the test's field through camera slot 0.
class SceneDrawTest : public ::testing::Test {
protected:
    SceneDrawTest(int width, int height, const wchar_t* title, const wchar_t* folderPrefix)
        : m_nWidth(width), m_nHeight(height), m_Window(width, height, title), m_FolderPrefix(folderPrefix)
    {
    }

    // Brings the graphics task up; refusedTextureFormats are refused as textures by the counting
    // wrapper the device is then made through. Skips without shader model 2.
    void StartGraphics(std::initializer_list<D3DFORMAT> refusedTextureFormats = {})
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = ProcessTempFolder(m_FolderPrefix);
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleModels(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        g_GraphicsTask.SetResourceManager(&m_Resources);
        if (refusedTextureFormats.size() != 0) {
            m_pD3D = test3d::CCountingDirect3D::Create();
            ASSERT_NE(nullptr, m_pD3D) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
            m_pD3D->m_RefusedTextureFormats = refusedTextureFormats;
            m_pPreviousD3D = g_GraphicsTask.ExchangeDirect3D(m_pD3D);
            m_bExchanged = true;
        }
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, m_nWidth, m_nHeight, 1}));
        m_SavedShading = g_GraphicsTask.GetShading();
        m_bShadingSaved = true;
        S_GRAPHICS_CAPS caps = {};
        ASSERT_TRUE(g_GraphicsTask.GetCaps(caps));
        if (caps.nVsLevel < 3 || caps.nPsLevel < 3)
            GTEST_SKIP() << "the device has no shader model 2";
    }

    // One model of the sample folder, destroyed with the graphics task.
    qel2::CModelData* LoadSampleModel(uint32_t id)
    {
        qel2::CModelData* data = nullptr;
        if (CSizedInputStream* s = m_Files.Open(id)) {
            data = g_GraphicsTask.GetScene()->LoadModelData(s, 1);
            m_Files.Close(s);
        }
        if (data)
            m_Data.push_back(data);
        return data;
    }

    // A 4 x 4 texture of one colour in a texture set of its own; both go with the graphics task.
    qel2::CDX9TexContext* MakeColourTextureSet(uint32_t argb)
    {
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        qel2::CDX9Texture* texture = device->CreateTexture(4, 4, 1, qel2::FORMAT_A8R8G8B8, 0);
        if (!texture)
            return nullptr;
        m_Textures.push_back(texture);
        void* bits = nullptr;
        const int pitch = texture->LockRect(&bits, 0, 2);
        if (!bits)
            return nullptr;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = argb;
        texture->GetTexture2D()->UnlockRect(0);
        qel2::CDX9TexContext* set = device->CreateTexContext(1, 1, 0);
        if (!set)
            return nullptr;
        // The set releases its entry's texture when it goes: it holds a reference of its own.
        *set->GetEntry(0) = texture->GetEntry();
        texture->GetEntry().pTexture->AddRef();
        m_Sets.push_back(set);
        return set;
    }

    // The camera of slot 0 looks from eye at target (field of view fov, near and far as given),
    // the field is the test's, and the task runs the create commands with the module source.
    void StartTask(IFieldScene& field, IRenderModuleSource& source, std::initializer_list<int32_t> creates)
    {
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_pPreviousField = SetFieldScene(&field);
        m_pField = &field;
        m_Task.SetModuleSource(&source);
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_Task.SetCameraSlot(0);
        for (int32_t create : creates)
            m_Task.OnCommand(DataCommand(create));
        m_bTaskStarted = true;
    }
    void SetCamera(const S_VECTOR4& eye, const S_VECTOR4& target, float fov, float nearZ, float farZ)
    {
        s_Camera.Setup(eye, target, S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, fov, nearZ, farZ,
                       static_cast<float>(m_nWidth) / static_cast<float>(m_nHeight), 1.0f);
    }

    // The task's destroy commands and what StartTask set. The test's placed models go after this
    // and before StopGraphics, which destroys the model data they draw.
    void StopTask(std::initializer_list<int32_t> destroys)
    {
        if (m_bTaskStarted) {
            for (int32_t destroy : destroys)
                m_Task.OnCommand(DataCommand(destroy));
            m_Task.SetModuleSource(nullptr);
            m_Task.SetCameraLookup(nullptr);
            m_Task.SetCameraSlot(7);
            if (m_pPreviousField != m_pField)
                SetFieldScene(m_pPreviousField);
            SetFieldCameraLookup(nullptr);
            m_bTaskStarted = false;
        }
    }
    void StopGraphics()
    {
        for (qel2::CModelData* data : m_Data)
            if (g_GraphicsTask.GetScene())
                g_GraphicsTask.GetScene()->DestroyModelData(data);
        m_Data.clear();
        for (qel2::CDX9TexContext* set : m_Sets)
            set->Release();
        m_Sets.clear();
        for (qel2::CDX9Texture* texture : m_Textures)
            texture->Release();
        m_Textures.clear();
        if (m_bShadingSaved)
            g_GraphicsTask.GetShading() = m_SavedShading;
        g_GraphicsTask.Shutdown();
        // The task released the counting wrapper with the device.
        if (m_bExchanged)
            g_GraphicsTask.ExchangeDirect3D(m_pPreviousD3D);
        m_pD3D = nullptr;
        g_GraphicsTask.SetResourceManager(nullptr);
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    S_TARGET_PIXELS Frame()
    {
        DrawSceneFrame(m_Task);
        return ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice());
    }

    static inline qel2::CCamera s_Camera;
    const int m_nWidth, m_nHeight;
    TestWindow m_Window;
    std::wstring m_FolderPrefix;
    S_USER_OPTIONS m_Saved;
    S_ENVIRONMENT_SHADING m_SavedShading;
    bool m_bShadingSaved = false;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    test3d::CCountingDirect3D* m_pD3D = nullptr;
    IDirect3D9* m_pPreviousD3D = nullptr;
    bool m_bExchanged = false;
    std::vector<qel2::CModelData*> m_Data;
    std::vector<qel2::CDX9Texture*> m_Textures;
    std::vector<qel2::CDX9TexContext*> m_Sets;
    IFieldScene* m_pField = nullptr;
    IFieldScene* m_pPreviousField = nullptr;
    bool m_bTaskStarted = false;
    CSceneRenderTask& m_Task = g_SceneRenderTask; // the field host finds the modules there
};

} // namespace testing_support
