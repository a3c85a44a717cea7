// The actor render module on a real device: a model dressed with the sample body (and the sword
// in its hand) is stepped by the real actor task, collected and drawn by the game's module into
// the slot camera, and read back; a model faded out or outside the view leaves the frame empty.
// First: the fixtures' camera has a member that the Windows headers would turn into nothing.
#include "CharacterTestSupport.h"

#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene.h"
#include "Client/Actor/ActorLook.h"
#include "Client/Actor/GameActorDrawHost.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceFactories.h"
#include "Client/Data/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/ModelResource.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/SampleModels.h"

#include <filesystem>
#include <memory>

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int32_t kActorId = 20001;

qel2::CCamera s_Camera;

class CSampleLook : public CActorLook {
public:
    CSampleLook()
    {
        m_Set.baseSkin.nModelId = static_cast<uint16_t>(tools::kSampleBodyModelId & 0xFFFF);
        m_Set.baseSkin.nCountWord = 2;
        m_Set.baseSkin.anTextureIds[0] = static_cast<uint16_t>(tools::kSampleBodyTextureId & 0xFFFF);
        m_Sword.nAttachKind = ATTACH_NODE;
        m_Sword.nParam1 = static_cast<int32_t>(tools::kSampleBodyRightHandNode);
        m_Sword.skin.nModelId = static_cast<uint16_t>(tools::kSampleWeaponModelId & 0xFFFF);
        m_Sword.skin.nCountWord = 2;
        m_Sword.skin.anTextureIds[0] = m_Set.baseSkin.anTextureIds[0];
        m_Sword.nFlags = kPartPresent | kPartShown;
        m_Set.nPartCount = 1;
        m_Set.pParts = &m_Sword;
    }
    int32_t GetModelType() const override { return 0; }
    const S_PART_SET* GetPartSet() const override { return &m_Set; }

private:
    S_PART_SET m_Set;
    S_PART_RECORD m_Sword;
};

class ActorRenderDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_actorrender_");
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        std::string error;
        ASSERT_TRUE(tools::BuildSampleData(m_Root.string(), error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.models.SetBuilder(BuildModelResource);
        m_Factories.RegisterAll(g_ResourceManager);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));

        // The slot camera looks down -z at the model standing 400 units ahead.
        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 90.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f,
                       static_cast<float>(kWidth) / kHeight, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        g_RootTask.AddChild(&g_ActorTask);
        // The task's start, as the tree delivers it: it takes its frame arena.
        static_cast<CTaskNode&>(g_ActorTask).HandleMessage(S_TASK_MESSAGE(4, 4, TASK_KIND_NONE, 0));
        PostedQueueClear();
        m_Camera.eye = {0.0f, 100.0f, 0.0f, 1.0f};
    }
    void TearDown() override
    {
        m_pModule.reset();
        g_ActorTask.ReleaseAllModels();
        g_ActorTask.Detach();
        SetFieldCameraLookup(nullptr);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // A model with the sample look, everything loaded at once, standing at (0, 0, z).
    CActorModel* AddModel(int32_t id, float z)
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
        model->SetLook(new CSampleLook());
        return model;
    }

    void MakeModule(EActorModuleVariant variant)
    {
        m_pModule.reset(static_cast<CGameActorRenderModule*>(CreateGameActorModule(variant)));
        ASSERT_NE(nullptr, m_pModule);
    }

    // One frame of the actor passes; the pixels not black.
    int DrawFrame()
    {
        g_ActorTask.RunFrame(0.1f);
        IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        for (int32_t pass : {0, 1, 8, 3, 4})
            EXPECT_TRUE(m_pModule->Draw(pass, 0)) << pass;
        g_GraphicsTask.EndScene();
        return testing_support::ReadBackBufferPixels(d3d).LitInRows(0, kHeight);
    }

    testing_support::TestWindow m_Window{kWidth, kHeight, L"Calyxo actor render test"};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    CCharacterWorld m_World;
    CFixedCamera m_Camera;
    std::unique_ptr<CGameActorRenderModule> m_pModule;
};

TEST_F(ActorRenderDrawTest, TheModuleDrawsTheSampleCharacterWhereItStandsAndNothingOnceCulledOrFaded)
{
    for (EActorModuleVariant variant : {ACTOR_VARIANT_SM2, ACTOR_VARIANT_SM3, ACTOR_VARIANT_FIXED}) {
        SCOPED_TRACE(static_cast<int>(variant));
        g_ActorTask.ReleaseAllModels();
        MakeModule(variant);
        CActorModel* model = AddModel(kActorId, -400.0f);
        ASSERT_NE(nullptr, model);
        ASSERT_TRUE(model->HasModelData());

        const int lit = DrawFrame();
        EXPECT_EQ(1, m_pModule->GetCollectedCount());
        EXPECT_GT(lit, 20);
        // Standing in the middle of the view: the middle column is drawn, the edges are not.
        IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
        const testing_support::S_TARGET_PIXELS picture = testing_support::ReadBackBufferPixels(d3d);
        int middle = 0, edges = 0;
        for (int y = 0; y < kHeight; ++y) {
            middle += picture.At(kWidth / 2, y) != 0;
            edges += (picture.At(0, y) != 0) + (picture.At(kWidth - 1, y) != 0);
        }
        EXPECT_GT(middle, 0);
        EXPECT_EQ(0, edges);

        // Outside the actor camera's view: not listed, not drawn.
        m_Camera.sphere = 0;
        EXPECT_EQ(0, DrawFrame());
        EXPECT_EQ(0, m_pModule->GetCollectedCount());
        m_Camera.sphere = 1;
        EXPECT_GT(DrawFrame(), 20);

        // Faded out: not collected, nothing drawn in any pass.
        model->SetLifeState(MODEL_LIFE_RELEASED);
        model->m_fOpacity = 0.0f;
        model->m_fTargetOpacity = 0.0f;
        EXPECT_EQ(0, DrawFrame());
        EXPECT_EQ(0, m_pModule->GetCollectedCount());
        m_pModule.reset();
    }
}

TEST_F(ActorRenderDrawTest, DrawActorInSlotDrawsOneActorIntoTheSlotCamera)
{
    MakeModule(ACTOR_VARIANT_SM2);
    CActorModel* model = AddModel(kActorId, -400.0f);
    ASSERT_NE(nullptr, model);
    g_ActorTask.RunFrame(0.1f);
    IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
    auto slotFrame = [&](int32_t id, int32_t slot) {
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        const int drawn = m_pModule->DrawActorInSlot(id, slot);
        g_GraphicsTask.EndScene();
        return std::make_pair(drawn, testing_support::ReadBackBufferPixels(d3d).LitInRows(0, kHeight));
    };
    const auto drawn = slotFrame(kActorId, 0);
    EXPECT_EQ(1, drawn.first);
    EXPECT_GT(drawn.second, 20);
    EXPECT_EQ(std::make_pair(0, 0), slotFrame(kActorId, 1)); // no camera in slot 1
    EXPECT_EQ(std::make_pair(0, 0), slotFrame(-1, 0));
    EXPECT_EQ(std::make_pair(0, 0), slotFrame(kActorId + 1, 0));
}

} // namespace
