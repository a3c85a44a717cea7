// An actor model in the program's loop: the sample Data folder on a real device with the file
// loader running, a character of the real game state given a model by the real actor task
// through a detail reply, a fake look that dresses it with the sample body and the sword, and
// frames of the actor task's pass followed by the render submission of passes 1 and 3. The
// model fades in on a fixture ground at its position, the sword is loaded in the background and
// then follows the right hand node, and the follow camera and the model's own points frame it.
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Looks/NpcLook.h"
#include "Client/Actor/Models/ObjectModel.h"
#include "Client/Actor/Models/ResourceMotionEngine.h"
#include "Client/Actor/Looks/PlayerLook.h"
#include "Client/Actor/Looks/SingleSkinLook.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/GameState/ActorLookup.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/RecordCodec.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Resources/ModelResource.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Client/Base/RootTask.h"
#include "Client/Visual/Cameras/FollowCamera.h"
#include "Support/SampleDataFolder.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kPlayerId = 0x05000001u;
constexpr int kWidth = 64, kHeight = 48;
constexpr float kGround = 20.0f;

// The body with the sword in the right hand, loaded in the background.
class CSwordLook : public CActorLook {
public:
    CSwordLook()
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

class CSwordLooks : public IActorLookFactory {
public:
    CActorLook* CreateLook(CActor&, CActorModel&) override { return new CSwordLook(); }
};

// Flat fixture ground at kGround.
class CFixtureGround : public IMapCollision {
public:
    float GetGroundHeight(const S_VECTOR4&, int32_t, int32_t, S_COLLISION_HIT&, S_VECTOR4* normal) override
    {
        if (normal)
            *normal = {0.0f, 1.0f, 0.0f, 0.0f};
        return kGround;
    }
};

// The current camera as the actor models see it: the follow camera's eye.
class CFollowView : public IActorCamera {
public:
    explicit CFollowView(const CFollowCamera& camera) : m_Camera(camera) {}
    bool HasCamera() const override { return true; }
    S_VECTOR4 GetEye() const override { return m_Camera.vEye; }
    float GetFarDistance() const override { return 20000.0f; }
    int32_t TestSphere(float, const S_VECTOR4&) const override { return 1; }
    int32_t GetCameraSlot() const override { return 0; }

private:
    const CFollowCamera& m_Camera;
};

struct S_FRAME {
    float opacity;
    int32_t pass1Items;
    int32_t pass3Items;
    float drawAlpha;
    int32_t pass8Items;   // the opaque pass of solid models away from the camera
};

class ActorModelLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        std::string error;
        ASSERT_TRUE(testing_support::WriteSampleDataFolder(L"calyxo_actormodelloop_", m_Root, m_Files, error)) << error;
        ASSERT_TRUE(m_Files.GetFileLoader().Start(m_Window.Handle(), CFileLoader::kResultMessage, 10, 100));
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.models.SetBuilder(BuildModelResource);
        m_Factories.RegisterAll(g_ResourceManager);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));

        m_pWorld = SetActorWorld(&m_State);
        m_pLookup = SetActorLookup(&m_State);
        m_pModels = SetActorModels(&g_ActorTask);
        m_pLooks = SetActorLookFactory(&m_Looks);
        m_pGround = SetMapCollision(&m_Ground);
        m_pCamera = SetActorCamera(&m_View);
        g_RootTask.AddChild(&g_ActorTask);
        // The task's start, as the tree delivers it: it takes its frame arena.
        static_cast<CTaskNode&>(g_ActorTask).HandleMessage(S_TASK_MESSAGE(kTaskActors, TASK_KIND_NONE, 0));
        PostedQueueClear();
        ASSERT_TRUE(m_Queue.Init(&g_GraphicsTask.GetScene()->GetPool(), 1024, 256, 64));
    }
    void TearDown() override
    {
        m_Queue.Release();
        g_ActorTask.ReleaseAllModels();
        g_ActorTask.Detach();
        SetActorCamera(m_pCamera);
        SetMapCollision(m_pGround);
        SetActorLookFactory(m_pLooks);
        SetActorModels(m_pModels);
        SetActorLookup(m_pLookup);
        SetActorWorld(m_pWorld);
        Pump(2000);
        m_Files.GetFileLoader().Stop();
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // The loader's answers, delivered on this thread as the main window's handler does.
    void Pump(DWORD waitMs)
    {
        const DWORD start = GetTickCount();
        do {
            MSG msg;
            while (PeekMessageW(&msg, m_Window.Handle(), CFileLoader::kResultMessage, CFileLoader::kResultMessage,
                                PM_REMOVE))
                m_Files.OnFileLoaded(msg.lParam, static_cast<int>(msg.wParam));
            m_Files.GetFileLoader().DispatchCompleted();
            if (m_Files.GetFileLoader().IsIdle() && g_ResourceManager.CountPendingLoads() == 0)
                return;
            Sleep(1);
        } while (GetTickCount() - start < waitMs);
    }

    // One frame: the actor task steps its models, the actor passes submit.
    S_FRAME Frame(CActorModel& model, float dt)
    {
        g_ActorTask.RunFrame(dt);
        S_FRAME out = {model.m_fOpacity, 0, 0, 0.0f, 0};
        for (int32_t pass : {1, 3, 8}) {
            EXPECT_TRUE(m_Queue.Begin(-1, -1));
            int32_t budget = m_Queue.GetEntryCapacity();
            for (CActorModel* listed : g_ActorTask.GetDrawList())
                EXPECT_EQ(1, listed->Draw(pass, budget, m_Queue));
            (pass == 1 ? out.pass1Items : pass == 3 ? out.pass3Items : out.pass8Items) = m_Queue.GetOpenItems();
            m_Queue.End();
        }
        out.drawAlpha = model.GetBody().m_fDrawAlpha;
        return out;
    }

    CActorModel* MakeCharacter()
    {
        CActor* actor = m_State.FindOrCreateActor(kPlayerId);
        if (!actor || !AsCharacter(actor))
            return nullptr;
        actor->m_Tracker.SetLoaded();
        actor->m_vPosition = {300.0f, 0.0f, 400.0f, 1.0f};
        tools::ActorDetails details;
        details.mask = 0x1 | 0x4;
        details.look[0] = 100;
        details.look[1] = 100;
        details.appearanceKind = 3;
        details.formBytes[0] = 1;
        details.formBytes[8] = 3;
        details.nameFirst = "Ann";
        const std::vector<uint8_t> bytes = tools::WriteActorDetailsReply(details);
        S_RES_2_75 reply;
        if (DecodeRecord(reply, bytes.data(), static_cast<int>(bytes.size())) != MSG_OK)
            return nullptr;
        int32_t changed = 0;
        actor->ApplyCharacterDetails(reply, changed);
        return g_ActorTask.FindActorModel(static_cast<int32_t>(kPlayerId));
    }

    testing_support::TestWindow m_Window{kWidth, kHeight, L"Calyxo actor model loop test"};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    CGameStateTask m_State;
    CSwordLooks m_Looks;
    CFixtureGround m_Ground;
    CFollowCamera m_Follow{0.0f, 700.0f};
    CFollowView m_View{m_Follow};
    CRenderQueue m_Queue;
    IActorWorld* m_pWorld = nullptr;
    IActorLookup* m_pLookup = nullptr;
    IActorModels* m_pModels = nullptr;
    IActorLookFactory* m_pLooks = nullptr;
    IMapCollision* m_pGround = nullptr;
    IActorCamera* m_pCamera = nullptr;
};

TEST_F(ActorModelLoopTest, TheCharacterFadesInOnTheGroundWithItsSwordInHandAndTheCamerasFrameIt)
{
    CActorModel* model = MakeCharacter();
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, model->GetLook());
    ASSERT_TRUE(model->HasModelData());
    ASSERT_EQ(1, model->GetPartCount());
    // Stand on the ground by the corner fit, and start transparent as a model that fades in.
    model->m_nPlacementMode = 1;
    model->m_fOpacity = 0.0f;
    m_Follow.SetTarget(static_cast<int32_t>(kPlayerId), 0);

    // The sword is still on its way from the loader thread: the body draws alone.
    std::vector<S_FRAME> frames;
    frames.push_back(Frame(*model, 0.1f));
    Pump(5000);
    ASSERT_FALSE(model->GetPart(0)->HasPendingRequests());
    ASSERT_TRUE(model->GetPart(0)->HasModel());
    for (int i = 0; i < 14; ++i)
        frames.push_back(Frame(*model, 0.1f));

    // Fading in: alpha rises frame by frame and draws in the alpha pass, then turns solid and
    // moves to the opaque pass with the body (2 groups) and the sword (1 group).
    EXPECT_EQ(2, frames[0].pass3Items);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i].opacity, frames[i - 1].opacity);
    EXPECT_GT(frames[3].opacity, 0.0f);
    EXPECT_LT(frames[3].opacity, 1.0f);
    EXPECT_EQ(3, frames[3].pass3Items);
    EXPECT_EQ(0, frames[3].pass1Items);
    EXPECT_NEAR(frames[3].opacity, frames[3].drawAlpha, 1e-6f);
    EXPECT_EQ(1.0f, frames.back().opacity);
    EXPECT_EQ(3, frames.back().pass1Items);
    EXPECT_EQ(0, frames.back().pass3Items);

    // On the fixture ground at its position.
    const S_MATRIX44* root = model->GetBoneMatrix(0);
    ASSERT_NE(nullptr, root);
    EXPECT_NEAR(300.0f, root->m[3][0], 1e-3f);
    EXPECT_NEAR(kGround, root->m[3][1], 1e-3f);
    EXPECT_NEAR(400.0f, root->m[3][2], 1e-3f);

    // The sword's grip is the right hand node.
    const S_MATRIX44* hand = model->GetBoneMatrix(static_cast<int32_t>(tools::kSampleBodyRightHandNode));
    ASSERT_NE(nullptr, hand);
    const S_MATRIX44& sword = model->GetPart(0)->GetWorldMatrix();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(hand->m[3][c], sword.m[3][c], 1e-3f);
    const S_MATRIX44* grip = model->GetPart(0)->FindNodeMatrix(0);
    ASSERT_NE(nullptr, grip);
    EXPECT_NEAR(hand->m[3][1], grip->m[3][1], 1e-3f);

    // The follow camera looks at the model's reference point; the top point is the model's.
    EXPECT_FLOAT_EQ(300.0f, m_Follow.vTarget.x);
    EXPECT_NEAR(150.0f, m_Follow.vTarget.y, 1e-3f);
    S_VECTOR4 top;
    model->GetTopPoint(top);
    EXPECT_NEAR(300.0f, top.x, 1e-3f);
    EXPECT_GT(top.y, kGround + 150.0f);
    S_ACTOR_MODEL_POSE pose;
    ASSERT_TRUE(GetActorModels().FindModel(static_cast<int32_t>(kPlayerId), pose));
    EXPECT_NEAR(0.0f, pose.vTurnedFacing.w, 1e-6f);
}

} // namespace

namespace {

// The same loop with the program's own looks: the actor task loads the sample model data and
// body-shape tables and serves them to the looks, which dress the runs' kinds of people.
class ActorLookLoopTest : public ActorModelLoopTest {
protected:
    void SetUp() override
    {
        ActorModelLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        SetActorLookFactory(nullptr);
        m_pTables = SetActorLookTables(&g_ActorTask);
        // The item table comes through the table cache, as in the program.
        SetBlobCacheFiles(&m_Files);
        ASSERT_TRUE(g_ActorTask.LoadData(&m_Files));
        // The program's motions: a started motion gives the weapons their link weights.
        m_Factories.motions.SetBuilder(BuildMotionResource);
        m_pEngine = SetMotionEngine(&m_Engine);
    }
    void TearDown() override
    {
        // The models let their motions go through the engine before it is taken away.
        g_ActorTask.ReleaseAllModels();
        SetMotionEngine(m_pEngine);
        m_Factories.motions.SetBuilder(nullptr);
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
        SetActorLookTables(m_pTables);
        ActorModelLoopTest::TearDown();
    }

    CActorModel* MakePerson(uint32_t id, const tools::ActorDetails& look)
    {
        CActor* actor = m_State.FindOrCreateActor(id);
        if (!actor || !AsCharacter(actor))
            return nullptr;
        actor->m_Tracker.SetLoaded();
        actor->m_vPosition = {300.0f, 0.0f, 400.0f, 1.0f};
        tools::ActorDetails details = look;
        details.mask |= 0x1 | 0x4;
        details.look[0] = 100;
        details.look[1] = 100;
        details.nameFirst = "Bo";
        const std::vector<uint8_t> bytes = tools::WriteActorDetailsReply(details);
        S_RES_2_75 reply;
        if (DecodeRecord(reply, bytes.data(), static_cast<int>(bytes.size())) != MSG_OK)
            return nullptr;
        int32_t changed = 0;
        actor->ApplyCharacterDetails(reply, changed);
        return g_ActorTask.FindActorModel(static_cast<int32_t>(id));
    }

    IActorLookTables* m_pTables = nullptr;
    CResourceMotionEngine m_Engine;
    IMotionEngine* m_pEngine = nullptr;
};

TEST_F(ActorLookLoopTest, ThePlayerTheTemplateCharacterAndTheCreatureAreDressedFromTheSampleTables)
{
    tools::ActorDetails player;
    player.appearanceKind = 3;
    player.formBytes[0] = 1;   // sex: gender index 0
    player.formBytes[1] = 1;   // hair item and colour
    player.formBytes[2] = 1;
    player.formBytes[3] = 1;   // face colour and item
    player.formBytes[4] = 1;
    player.formBytes[6] = 1;   // look byte
    player.formBytes[8] = 3;   // body type
    player.mask = 1u << 10;
    player.equipment = {tools::kSampleSwordItem, tools::kSampleShieldItem, tools::kSampleCapItem, 0,
                        tools::kSampleArmourItem, 0, 0, 0};
    CActorModel* model = MakePerson(kPlayerId, player);
    ASSERT_NE(nullptr, model);
    auto* look = dynamic_cast<CPlayerLook*>(model->GetLook());
    ASSERT_NE(nullptr, look);
    EXPECT_TRUE(model->HasModelData());
    EXPECT_EQ(13, model->GetPartCount());
    for (int32_t part : {PART_HAIR, PART_FACE, PART_BODY, PART_LEFT_WEAPON, PART_RIGHT_WEAPON, PART_CAP, PART_HAND,
                         PART_LEG, PART_HAND_HALF, PART_LEG_HALF})
        EXPECT_TRUE(look->IsPartShown(part)) << part;
    EXPECT_EQ(tools::kSampleWeaponModelId & 0xFFFF, look->GetPartRecord(PART_RIGHT_WEAPON).skin.nModelId);
    EXPECT_EQ(25, look->GetLeftWeaponKind());
    EXPECT_EQ(62u, model->m_BodyScales.size());   // body type 3: the 60 bones and the two moved
    EXPECT_TRUE(model->FindMotion(42, 6, 1));

    tools::ActorDetails templ;
    templ.appearanceKind = 4;
    templ.formShort1 = static_cast<int16_t>(tools::kSampleTemplate);
    templ.formShort2 = 1;
    CActorModel* npc = MakePerson(kPlayerId + 1, templ);
    ASSERT_NE(nullptr, npc);
    auto* npcLook = dynamic_cast<CNpcLook*>(npc->GetLook());
    ASSERT_NE(nullptr, npcLook);
    EXPECT_EQ(6, npc->GetPartCount());
    EXPECT_TRUE(npcLook->IsPartShown(2));
    EXPECT_TRUE(npc->FindMotion(42, 6, 1));

    tools::ActorDetails creature;
    creature.appearanceKind = 1;
    creature.formShort1 = static_cast<int16_t>(tools::kSampleCreatureTemplate);
    CActorModel* beast = MakePerson(kPlayerId + 2, creature);
    ASSERT_NE(nullptr, beast);
    ASSERT_NE(nullptr, dynamic_cast<CSingleSkinLook*>(beast->GetLook()));
    EXPECT_TRUE(beast->HasModelData());

    // The parts arrive from the loader thread; the sword follows the right hand's link.
    Pump(5000);
    EXPECT_TRUE(model->GetPart(PART_RIGHT_WEAPON)->HasModel());
    EXPECT_TRUE(model->GetPart(PART_BODY)->HasModel());
    for (int i = 0; i < 3; ++i)
        Frame(*model, 0.1f);
    EXPECT_NE(nullptr, model->GetBoneMatrix(0));
}

TEST_F(ActorLookLoopTest, AnObjectActorOfTheSampleKindStandsAsItsLevelOnePieceOnTheSampleBody)
{
    constexpr uint32_t kObjectId = 0xA2000020u;   // class 324
    CActor* actor = m_State.FindOrCreateActor(kObjectId);
    CActorKind13_15* object = actor ? AsActorKind13_15(actor) : nullptr;
    ASSERT_NE(nullptr, object);
    object->m_vPosition = {300.0f, 0.0f, 400.0f, 1.0f};
    object->m_nModelKey = static_cast<uint16_t>(tools::kSampleObjectType);
    object->m_nObjectState = 2;   // level word 2: level 1
    ASSERT_NE(nullptr, actor->m_pVisual);
    ASSERT_EQ(1, actor->m_pVisual->Create(*actor));
    auto* model = dynamic_cast<CObjectModel*>(g_ActorTask.FindActorModel(static_cast<int32_t>(kObjectId)));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(tools::kSampleObjectKind, model->GetObjectKind());
    EXPECT_EQ(1, model->GetLevel());
    EXPECT_TRUE(model->HasModelData()) << "the sample body is its skeleton";
    const CDeferredAttachment* piece = model->GetPart(0);
    ASSERT_NE(nullptr, piece);
    EXPECT_TRUE(piece->HasModel()) << "the iron bands of level 1";
    EXPECT_TRUE(piece->HasTexture());
    for (int i = 0; i < 3; ++i)
        Frame(*model, 0.1f);
    EXPECT_NE(nullptr, piece->FindNodeMatrix(0)) << "the piece is placed on the body each frame";
    S_VECTOR4 reference = {};
    model->GetReferencePoint(reference);
    EXPECT_NEAR(model->m_vPosition.y + 50.0f, reference.y, 0.01f) << "raised by the height of the level-1 piece";

    // Another type word names no kind: that object gets no model.
    constexpr uint32_t kOtherId = 0xA2000021u;
    CActor* other = m_State.FindOrCreateActor(kOtherId);
    ASSERT_NE(nullptr, other);
    AsActorKind13_15(other)->m_nModelKey = 246;
    EXPECT_EQ(0, other->m_pVisual->Create(*other));
    EXPECT_EQ(nullptr, g_ActorTask.FindActorModel(static_cast<int32_t>(kOtherId)));
}

// The carrier's type word names the cart kind: the cart's bed on its body row, the whole cart on
// its wheels as the level-1 piece, and its reference point on top of the seat board.
TEST_F(ActorLookLoopTest, ACarrierOfTheCartTypeStandsAsTheCartOnItsWheels)
{
    constexpr uint32_t kCarrierId = 0xA2000022u;   // class 324
    CActor* actor = m_State.FindOrCreateActor(kCarrierId);
    CActorKind13_15* object = actor ? AsActorKind13_15(actor) : nullptr;
    ASSERT_NE(nullptr, object);
    object->m_vPosition = {300.0f, 0.0f, 400.0f, 1.0f};
    object->m_nModelKey = static_cast<uint16_t>(tools::kSampleCarrierObjectType);
    object->m_nObjectState = 2;
    ASSERT_NE(nullptr, actor->m_pVisual);
    ASSERT_EQ(1, actor->m_pVisual->Create(*actor));
    auto* model = dynamic_cast<CObjectModel*>(g_ActorTask.FindActorModel(static_cast<int32_t>(kCarrierId)));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(tools::kSampleCarrierObjectKind, model->GetObjectKind());
    EXPECT_EQ(1, model->GetLevel());
    EXPECT_TRUE(model->HasModelData()) << "the cart's bed is its body";
    const CDeferredAttachment* piece = model->GetPart(0);
    ASSERT_NE(nullptr, piece);
    EXPECT_TRUE(piece->HasModel());
    EXPECT_TRUE(piece->HasTexture());
    S_VECTOR4 reference = {};
    model->GetReferencePoint(reference);
    EXPECT_NEAR(model->m_vPosition.y + tools::kSampleCartHeight, reference.y, 0.01f) << "raised by the cart's height";
}

} // namespace

namespace {

// The centre of a part's drawn vertices, skinned: each vertex through the bone of its first
// palette entry (the body's node and inverse bind for entries of the body, bit 31).
bool PartCentre(CActorModel& model, int32_t part, S_VECTOR4& centre)
{
    CDeferredAttachment* attachment = model.GetPart(part);
    const qel2::CModelData* data = attachment ? attachment->GetModelData() : nullptr;
    const qel2::CModelData* body = model.GetBody().GetModelData();
    if (!data || !body || data->GetVertexBufferCount() == 0)
        return false;
    uint32_t entries = 0;
    const uint32_t* palette = data->GetPalette(0, &entries);
    IDirect3DVertexBuffer9* vb = data->GetVertexStream(0)->GetBuffer();
    void* p = nullptr;
    if (!palette || vb->Lock(0, 0, &p, D3DLOCK_READONLY) != D3D_OK)
        return false;
    D3DVERTEXBUFFER_DESC desc;
    vb->GetDesc(&desc);
    const uint32_t stride = data->GetVertexStride(0), count = desc.Size / stride;
    double sum[3] = {};
    for (uint32_t v = 0; v < count; ++v) {
        const uint8_t* at = static_cast<const uint8_t*>(p) + size_t(v) * stride;
        float pos[3];
        std::memcpy(pos, at, 12);
        const uint32_t e = at[32] < entries ? at[32] : 0;
        const uint32_t node = palette[3 * e + 2] & 0x7FFFFFFFu, ref = palette[3 * e] & 0x7FFFFFFFu;
        const S_MATRIX44* world = model.GetBoneMatrix(static_cast<int32_t>(node));
        if (!world || ref >= body->GetMatrixCount()) {
            vb->Unlock();
            return false;
        }
        S_MATRIX44 bone;
        MatrixMultiply(&bone, *world, body->GetMatrices()[ref]);
        for (int c = 0; c < 3; ++c)
            sum[c] += pos[0] * bone.m[0][c] + pos[1] * bone.m[1][c] + pos[2] * bone.m[2][c] + bone.m[3][c];
    }
    vb->Unlock();
    centre = {float(sum[0] / count), float(sum[1] / count), float(sum[2] / count), 1.0f};
    return true;
}

} // namespace

TEST_F(ActorLookLoopTest, EverySampleOutfitDrawsItsShownPartsOnTheBody)
{
    for (int outfit = 0; outfit < tools::SampleOutfitCount(); ++outfit) {
        tools::ActorDetails person;
        tools::DressSamplePerson(person, outfit);
        const uint32_t id = kPlayerId + 10 + static_cast<uint32_t>(outfit);
        CActorModel* model = MakePerson(id, person);
        ASSERT_NE(nullptr, model) << "outfit " << outfit;
        model->m_fOpacity = 1.0f;
        // Standing, as the runs' people do: the motion hangs the weapons on the grip nodes.
        EXPECT_EQ(1, model->PlayActionMotion(42, 6, 0, 0)) << "outfit " << outfit;
        Pump(5000);
        Frame(*model, 0.1f);
        Pump(5000);
        const S_FRAME frame = Frame(*model, 0.1f);
        auto* look = dynamic_cast<CPlayerLook*>(model->GetLook());
        ASSERT_NE(nullptr, look);
        // A weapon stands on its hand's grip node: 33 on the right, 36 on the left (gender 0),
        // 35 and 38 (gender 1).
        const bool man = person.formBytes[0] == 1;
        const int32_t grips[2] = {man ? 36 : 38, man ? 33 : 35};
        for (int32_t hand : {0, 1}) {
            const int32_t part = hand == 0 ? PART_LEFT_WEAPON : PART_RIGHT_WEAPON;
            if (!look->IsPartShown(part))
                continue;
            const S_MATRIX44* grip = model->GetBoneMatrix(grips[hand]);
            ASSERT_NE(nullptr, grip);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(grip->m[3][c], model->GetPart(part)->GetWorldMatrix().m[3][c], 1e-2f)
                    << "outfit " << outfit << " part " << part;
        }
        int32_t shown = 0;
        for (int32_t part = 0; part < model->GetPartCount(); ++part) {
            if (!look->IsPartShown(part))
                continue;
            CDeferredAttachment* attachment = model->GetPart(part);
            ASSERT_NE(nullptr, attachment);
            EXPECT_TRUE(attachment->HasModel()) << "outfit " << outfit << " part " << part;
            EXPECT_TRUE(attachment->HasTexture()) << "outfit " << outfit << " part " << part;
            ++shown;
            if (part == PART_LEFT_WEAPON || part == PART_RIGHT_WEAPON || part == PART_HAIR)
                continue;
            // A part skinned to the body lies on the body: its centre within the body's box.
            S_VECTOR4 c;
            ASSERT_TRUE(PartCentre(*model, part, c)) << "outfit " << outfit << " part " << part;
            EXPECT_NEAR(300.0f, c.x, 30.0f) << "outfit " << outfit << " part " << part;
            EXPECT_NEAR(400.0f, c.z, 30.0f) << "outfit " << outfit << " part " << part;
            EXPECT_GT(c.y, kGround) << "outfit " << outfit << " part " << part;
            EXPECT_LT(c.y, kGround + 190.0f) << "outfit " << outfit << " part " << part;
        }
        EXPECT_GE(shown, 3) << "outfit " << outfit; // at least hair, face and body
        // The body draws no skin of its own; every shown part goes to an opaque pass (the person
        // stands far from the camera here, so the later one).
        EXPECT_GE(frame.pass1Items + frame.pass8Items, shown) << "outfit " << outfit;
    }
}

}  // namespace CALYXO_TEST_FILE
