#pragma once
// The actor model tests' fixture: a device, a scene, and a resource manager installed on the
// graphics task whose model and texture slots hold the sample models and one texture each, so
// that attachments acquire them as the program does. Also a fake camera for the actor models.
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/PoseFixture.h"
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Render/GraphicsTask.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <cstdint>
#include <map>

namespace modeltest {

constexpr int32_t kBodyId = static_cast<int32_t>(tools::kSampleBodyModelId);
constexpr int32_t kHairId = static_cast<int32_t>(tools::kSampleHairModelId);
constexpr int32_t kTextureA = 0x01020001;
constexpr int32_t kTextureB = 0x01020002;
constexpr int32_t kTextureMissing = 0x01020077;

// A file source whose background loads stay queued until the test answers them.
class CHeldLoads : public IFileDataManager {
public:
    std::map<std::uint32_t, IFileRequest*> queued;
    int Load(std::uint32_t id, IFileRequest* request) override
    {
        queued[id] = request;
        return 1;
    }
    CSizedInputStream* Open(std::uint32_t) override { return nullptr; }
    void Close(CSizedInputStream* stream) override { delete stream; }
    // The load of an id fails now: its remaining listeners hear of it.
    void Fail(std::uint32_t id)
    {
        auto it = queued.find(id);
        if (it == queued.end())
            return;
        IFileRequest* request = it->second;
        queued.erase(it);
        request->OnFailed(id, 1);
        request->Finish(id);
    }
    void FailAll()
    {
        while (!queued.empty())
            Fail(queued.begin()->first);
    }
};

// What the fixture's type slots release their objects through when the manager clears them, as
// the program's factories do (the objects here are made by the tests, never by a slot): a slot
// without a factory drops its objects unreleased, and each model's device buffers then kept the
// Direct3D device, its command thread and its GL context alive until the process ended.
class CReleasingFactory : public IResourceFactory {
public:
    qel2::CResource* Create(CRefBuffer&, int) override { return nullptr; }
};

class ModelTest : public test3d::PoseTest {
protected:
    void SetUp() override
    {
        test3d::PoseTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_Manager.Init(&m_Loads, kResourceTypeCount));
        for (int type = 0; type < kResourceTypeCount; ++type)
            m_Manager.RegisterType(type, &m_Releaser, CResourceTypeSlot::kDefaultInterval);
        g_GraphicsTask.SetResourceManager(&m_Manager);
        for (const auto& source : tools::SampleModelSources()) {
            if (source.first != tools::kSampleBodyModelId && source.first != tools::kSampleHairModelId)
                continue;
            const std::vector<uint8_t> bytes = tools::WriteM1gFile(source.second);
            qel2::CByteArrayInputStream stream;
            stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
            qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
            ASSERT_NE(nullptr, model);
            CResourceRef ref;
            m_Manager.GetSlot(kResourceTypeModel)->Insert(source.first, model, ref);
        }
        for (int32_t id : {kTextureA, kTextureB}) {
            qel2::CDX9TexContext* textures = m_pDevice->CreateTexContext(1, 1, 0);
            ASSERT_NE(nullptr, textures);
            CResourceRef ref;
            m_Manager.GetSlot(kResourceTypeTexture)->Insert(static_cast<uint32_t>(id), textures, ref);
        }
    }
    // A fixture that holds cached objects (models, attachments) lets them go before this runs.
    void TearDown() override
    {
        // One reference of our own on the real device shows whether anything made on it outlives
        // the test: it must be the last one.
        IDirect3DDevice9* device = m_pCounting ? m_pCounting->Real() : nullptr;
        if (device)
            device->AddRef();
        m_Loads.FailAll();
        m_Manager.ClearAll();
        m_Manager.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        test3d::PoseTest::TearDown();
        if (device) {
            EXPECT_EQ(0u, device->Release()) << "objects made on the Direct3D device outlived the test";
        }
    }

    // The graphics task has no scene here, so set-up makes a model no light context of its own;
    // this gives it the default context from the fixture's scene, as set-up does in the game.
    void GiveLightContext(CActorModel& model)
    {
        S_LIGHT_HANDLE handle;
        ASSERT_TRUE(CreateDefaultContext(m_pScene, handle));
        model.GetLightSet().GetContextRef() = handle.Ref;
    }

    CHeldLoads m_Loads;
    CReleasingFactory m_Releaser;
    CResourceManager m_Manager;
};

// A camera at an eye with a far distance, a slot and a view matrix.
class CFakeActorCamera : public IActorCamera {
public:
    CFakeActorCamera() { m_pPrevious = SetActorCamera(this); }
    ~CFakeActorCamera() override { SetActorCamera(m_pPrevious); }
    bool HasCamera() const override { return true; }
    S_VECTOR4 GetEye() const override { return eye; }
    float GetFarDistance() const override { return farDistance; }
    int32_t TestSphere(float, const S_VECTOR4&) const override { return 1; }
    int32_t GetCameraSlot() const override { return slot; }
    bool GetViewMatrix(S_MATRIX44& out) const override
    {
        out = view;
        return true;
    }
    bool GetViewProjection(S_MATRIX44& out) const override
    {
        out = view;
        return true;
    }

    S_VECTOR4 eye = {0.0f, 0.0f, 0.0f, 1.0f};
    float farDistance = 10000.0f;
    int32_t slot = 0;
    S_MATRIX44 view = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

private:
    IActorCamera* m_pPrevious = nullptr;
};

} // namespace modeltest
