// The actor render module on a real device: a model dressed with the sample body (and the sword
// in its hand) is stepped by the real actor task, collected and drawn by the game's module into
// the slot camera, and read back; a model faded out or outside the view leaves the frame empty.
#include "Client/Actor/CharacterDrawFixture.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Actor/Drawing/GameActorDrawHost.h"
#include "Client/App/Services/GameModelScene.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/UI/UIModelScene.h"
#include "Client/UI/Controls/UIModelViewport.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Support/FieldDrawSupport.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kWidth = CharacterDrawTest::kWidth, kHeight = CharacterDrawTest::kHeight;
constexpr int32_t kActorId = 20001;

// The rows and columns the lit pixels of a picture span.
struct S_LIT_EXTENT {
    int top = -1, bottom = -1, left = -1, right = -1;
    int Height() const { return top < 0 ? 0 : bottom - top + 1; }
    int Width() const { return left < 0 ? 0 : right - left + 1; }
};

S_LIT_EXTENT LitExtent(const testing_support::S_TARGET_PIXELS& picture)
{
    S_LIT_EXTENT e;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (picture.At(x, y) == 0)
                continue;
            e.top = e.top < 0 ? y : e.top;
            e.bottom = y;
            e.left = e.left < 0 || x < e.left ? x : e.left;
            e.right = x > e.right ? x : e.right;
        }
    return e;
}

// The picture row a world point lands on through the slot camera.
float ScreenRow(const S_VECTOR4& p)
{
    const S_MATRIX44& m = CharacterDrawTest::s_Camera.mViewProjection;
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + p.w * m.m[3][c];
    return (1.0f - clip[1] / clip[3]) * 0.5f * kHeight;
}

// The body metrics of the pick tests: extents 20 x 80 x 15 and no pick node.
S_BODY_METRICS PickMetrics(float scaleY)
{
    S_BODY_METRICS row = {};
    row.afExtents[0] = 20.0f;
    row.afExtents[1] = 80.0f;
    row.afExtents[2] = 15.0f;
    row.fScaleXZ = 1.0f;
    row.fScaleY = scaleY;
    row.nPickNode = -1;
    return row;
}

class ActorRenderDrawTest : public CharacterDrawTest {
protected:
    ActorRenderDrawTest() : CharacterDrawTest(L"Calyxo actor render test", L"calyxo_actorrender_") {}

    void SetUp() override
    {
        CharacterDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        // The start-up shading lights actors from straight above only, with no ambient: seen from
        // the side their faces would be black, like the cleared target. A grey ambient, as the
        // environment's frames give, lights every face the camera sees.
        g_GraphicsTask.GetShading().vPointOffset0 = {0.5f, 0.5f, 0.5f, 1.0f};
    }
    void TearDown() override
    {
        m_pModule.reset();
        CharacterDrawTest::TearDown();
    }

    void MakeModule(EActorModuleVariant variant)
    {
        m_pModule.reset(static_cast<CGameActorRenderModule*>(CreateGameActorModule(variant)));
        ASSERT_NE(nullptr, m_pModule);
        ASSERT_TRUE(m_pModule->Init());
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
        EXPECT_GT(lit, 0);
        // The body's two groups (the figure and its cape), the head and the sword.
        EXPECT_EQ(4, m_pModule->GetQueue(0)->GetOpaqueTotal() + m_pModule->GetQueue(0)->GetAlphaTotal());
        // Every pixel drawn lies where the model stands: 44 x 176 units, 400 units ahead and a
        // little below the middle of the view.
        IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
        const testing_support::S_TARGET_PIXELS picture = testing_support::ReadBackBufferPixels(d3d);
        // The whole figure, not a part of it: it reaches from the row the camera puts the top of
        // the head (176 units up) on to the row of the feet, and is wider than the torso's 28
        // units at this distance.
        const S_LIT_EXTENT extent = LitExtent(picture);
        const float headRow = ScreenRow({0.0f, 176.0f, -400.0f, 1.0f});
        const float feetRow = ScreenRow({0.0f, 0.0f, -400.0f, 1.0f});
        EXPECT_NEAR(headRow, static_cast<float>(extent.top), 1.5f);
        EXPECT_NEAR(feetRow, static_cast<float>(extent.bottom), 1.5f);
        EXPECT_GE(extent.Width(), 4);
        EXPECT_GT(lit, static_cast<int>((feetRow - headRow) * 2.0f));
        int outside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                outside += picture.At(x, y) != 0 && (x < 26 || x >= 39 || y < 10 || y >= 38);
        EXPECT_EQ(0, outside);

        // Outside the actor camera's view: not listed, not drawn.
        m_Camera.sphere = 0;
        EXPECT_EQ(0, DrawFrame());
        EXPECT_EQ(0, m_pModule->GetCollectedCount());
        m_Camera.sphere = 1;
        EXPECT_GT(DrawFrame(), 0);

        // Faded out: not collected, nothing drawn in any pass.
        model->SetLifeState(MODEL_LIFE_SHOWN);
        model->SetAlpha(0.0f);
        model->m_fOpacity = 0.0f;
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
    EXPECT_GT(drawn.second, 0);
    EXPECT_EQ(std::make_pair(0, 0), slotFrame(kActorId, 1)); // no camera in slot 1
    EXPECT_EQ(std::make_pair(0, 0), slotFrame(-1, 0));
    EXPECT_EQ(std::make_pair(0, 0), slotFrame(kActorId + 1, 0));
}

TEST_F(ActorRenderDrawTest, AModelLitByItsOwnContextIsLitByItsPresetInPassFour)
{
    MakeModule(ACTOR_VARIANT_SM2);
    CActorModel* model = AddModel(kActorId, -400.0f);
    ASSERT_NE(nullptr, model);
    // Without a light set of its own the model draws with the context of its light key
    // (0x1000: preset 4, the first point offset as ambient), which nothing but the module fills.
    model->GetLightSet().GetContextRef().Release();
    ASSERT_NE(nullptr, model->GetLightContext());
    // A colour fade puts the model into pass 4, which draws without the light override.
    const float from[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float to[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_NE(nullptr, model->GetColorFades().Add(from, to, 10.0f));
    g_ActorTask.RunFrame(0.1f);
    IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    for (int32_t pass : {0, 4})
        EXPECT_TRUE(m_pModule->Draw(pass, 0)) << pass;
    g_GraphicsTask.EndScene();
    EXPECT_EQ(1, m_pModule->GetCollectedCount());
    EXPECT_GT(m_pModule->GetQueue(4)->GetOpaqueTotal() + m_pModule->GetQueue(4)->GetAlphaTotal(), 0);
    const int lit = testing_support::ReadBackBufferPixels(d3d).LitInRows(0, kHeight);
    EXPECT_GT(lit, 20) << "the model was drawn black";
}

TEST_F(ActorRenderDrawTest, AModelViewportShowsTheSampleCharacterThroughTheGameScene)
{
    // The game's own chain: the viewport asks the game scene, which asks the scene render task,
    // whose actor module (made by the game's creator) draws the model into the viewport.
    CActorModel* model = AddModel(kActorId, -400.0f);
    ASSERT_NE(nullptr, model);
    g_ActorTask.RunFrame(0.1f);
    model->m_fOpacity = 0.4f; // half faded in: the viewport draws it opaque all the same
    SetActorModuleCreator(CreateGameActorModule);
    g_SceneRenderTask.SetCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    constexpr int32_t kCreateActors = 2, kDestroyActors = 12; // the scene render task's commands
    g_SceneRenderTask.HandleMessage(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, kCreateActors));
    ASSERT_NE(nullptr, g_SceneRenderTask.GetActorRenderer());
    CGameModelScene scene;
    IUIModelScene* previous = SetUIModelScene(&scene);

    // A viewport over the right half of the picture, with the slot camera's view.
    CUIModelViewport viewport;
    viewport.SetPosition(CUIPoint(32, 0));
    viewport.SetSize(CUIPoint(32, 48));
    viewport.SetRenderSlot(0);
    viewport.SetObjectId(kActorId);
    g_UIRenderer.SetScreenSize(kWidth, kHeight);
    IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_TRUE(g_UIRenderer.Begin());
    viewport.Draw();
    g_UIRenderer.End();
    g_GraphicsTask.EndScene();
    const testing_support::S_TARGET_PIXELS picture = testing_support::ReadBackBufferPixels(d3d);

    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((picture.At(x, y) & 0x00FFFFFFu) != 0)
                ++(x >= 32 ? inside : outside);
    EXPECT_GT(inside, 20) << "the character does not show in the viewport";
    EXPECT_EQ(0, outside) << "the character was drawn outside the viewport";
    // Drawn opaque for the viewport, then the model's own opacity is back.
    EXPECT_FLOAT_EQ(0.4f, model->m_fOpacity);

    SetUIModelScene(previous);
    g_SceneRenderTask.HandleMessage(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, kDestroyActors));
    g_SceneRenderTask.SetCameraLookup(nullptr);
    SetActorModuleCreator(nullptr);
}

TEST_F(ActorRenderDrawTest, ACharacterIsPickedByItsBoneBoxItsMetricsEllipsoidOrItsNodeEllipsoid)
{
    CPlayerCharacter player(kActorId);
    player.m_vPosition = {0.0f, 0.0f, -400.0f, 1.0f};
    m_World.Add(player);
    S_BODY_METRICS row = PickMetrics(2.0f);
    CActorModel* model = AddModel(kActorId, -400.0f, new testing_support::CSampleCharacterLook(3, &row));
    ASSERT_NE(nullptr, model);
    g_ActorTask.RunFrame(0.1f);
    const S_MATRIX44* node0 = model->GetBoneMatrix(0);
    const S_MATRIX44* node1 = model->GetBoneMatrix(1);
    ASSERT_NE(nullptr, node0);
    ASSERT_NE(nullptr, node1);

    // Look model type 3 without a pick node: around node 1, 1.2 times the scaled extents.
    S_PICK_SHAPE shape;
    ASSERT_TRUE(model->BuildPickShape(shape));
    EXPECT_EQ(1, shape.nKind);
    EXPECT_FLOAT_EQ(node1->m[3][0], shape.vCentre.x);
    EXPECT_FLOAT_EQ(node1->m[3][1], shape.vCentre.y);
    EXPECT_FLOAT_EQ(node1->m[3][2], shape.vCentre.z);
    EXPECT_NEAR(20.0f * 1.2f, shape.vHalfSizes.x, 1e-4f);
    EXPECT_NEAR(160.0f * 1.2f, shape.vHalfSizes.y, 1e-4f);
    EXPECT_NEAR(15.0f * 1.2f, shape.vHalfSizes.z, 1e-4f);
    for (int a = 0; a < 3; ++a) {
        const S_VECTOR4& axis = shape.avAxes[a];
        EXPECT_NEAR(1.0f, axis.x * axis.x + axis.y * axis.y + axis.z * axis.z, 1e-4f);
    }
    // The pick ray from the camera through the model finds it.
    int32_t id = 0;
    S_VECTOR4 point = {};
    EXPECT_EQ(1, g_ActorTask.PickModel({0, 0, 0, 1}, {0.0f, node1->m[3][1] - 100.0f, -400.0f, 0.0f}, id, point));
    EXPECT_EQ(kActorId, id);
    EXPECT_EQ(0, g_ActorTask.PickModel({0, 0, 0, 1}, {400.0f, 0.0f, -400.0f, 0.0f}, id, point));

    // With a pick node and three half sizes: the metrics ellipsoid, scaled, around the node.
    row.nPickNode = 0;
    row.afPickHalfSize[0] = 10.0f;
    row.afPickHalfSize[1] = 50.0f;
    row.afPickHalfSize[2] = 10.0f;
    row.afPickOffset[1] = 20.0f;
    ASSERT_TRUE(model->BuildPickShape(shape));
    EXPECT_EQ(1, shape.nKind);
    EXPECT_FLOAT_EQ(node0->m[3][1], shape.vCentre.y);
    EXPECT_FLOAT_EQ(100.0f, shape.vHalfSizes.y);
    EXPECT_FLOAT_EQ(40.0f, shape.vOffset.y);
    EXPECT_FLOAT_EQ(1.0f, shape.vOffset.w);

    // Pick mode 1: the box of the bone positions.
    player.m_nStateWord = (player.m_nStateWord & ~0x300u) | 0x100u;
    ASSERT_TRUE(model->BuildPickShape(shape));
    EXPECT_EQ(0, shape.nKind);
    EXPECT_LT(shape.vMin.y, shape.vMax.y);
    EXPECT_LE(shape.vMin.x, node1->m[3][0]);
    EXPECT_GE(shape.vMax.x, node1->m[3][0]);

    // Not in view, or not a character's: no shape.
    model->m_nVisible = 0;
    EXPECT_FALSE(model->BuildPickShape(shape));
    model->m_nVisible = 1;
    m_World.actors.clear();
    EXPECT_FALSE(model->BuildPickShape(shape));
    g_ActorTask.ReleaseAllModels();
}

TEST_F(ActorRenderDrawTest, TheNodeEllipsoidOfLookTypesZeroAndOneReachesFromTheFeetToTheLabelPoint)
{
    CPlayerCharacter player(kActorId);
    player.m_vPosition = {0.0f, 0.0f, -400.0f, 1.0f};
    m_World.Add(player);
    const S_BODY_METRICS row = PickMetrics(1.0f);
    // (Type 2 takes its label point from a label bone, which the sample look does not name.)
    for (int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        CActorModel* model = AddModel(kActorId, -400.0f, new testing_support::CSampleCharacterLook(type, &row));
        ASSERT_NE(nullptr, model);
        g_ActorTask.RunFrame(0.1f);
        const S_MATRIX44* node1 = model->GetBoneMatrix(1);
        ASSERT_NE(nullptr, node1);
        S_VECTOR4 label = {}, top = {};
        model->GetLabelPoint(label);
        model->GetTopPoint(top);
        // The name plate stands above the top point of the model (of its head node, or of its
        // box), which the shape must not stop at.
        ASSERT_GT(label.y, top.y + 10.0f);

        S_PICK_SHAPE shape;
        ASSERT_TRUE(model->BuildPickShape(shape));
        EXPECT_EQ(1, shape.nKind);
        const float feet = model->m_vPosition.y;
        EXPECT_FLOAT_EQ(node1->m[3][0], shape.vCentre.x);
        EXPECT_FLOAT_EQ((feet + label.y) * 0.5f, shape.vCentre.y);
        EXPECT_FLOAT_EQ(node1->m[3][2], shape.vCentre.z);
        const S_VECTOR4 scale = model->GetScaleVector();
        EXPECT_FLOAT_EQ(scale.x * 20.0f, shape.vHalfSizes.x);
        EXPECT_FLOAT_EQ((label.y - feet) * 0.5f, shape.vHalfSizes.y);
        EXPECT_FLOAT_EQ(scale.z * 45.0f, shape.vHalfSizes.z);
        EXPECT_FLOAT_EQ(1.0f, shape.vOffset.w);
        // A ray from the camera's eye to a little under the label point, above the top of the
        // head, finds the model.
        int32_t id = 0;
        S_VECTOR4 point = {};
        const S_VECTOR4 toLabel = {node1->m[3][0], label.y - 10.0f - m_Camera.eye.y, node1->m[3][2], 0.0f};
        EXPECT_EQ(1, g_ActorTask.PickModel({0, 0, 0, 1}, toLabel, id, point));
        EXPECT_EQ(kActorId, id);
        g_ActorTask.ReleaseAllModels();
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
