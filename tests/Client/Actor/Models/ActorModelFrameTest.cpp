// The actor model's frame: the fade rule, the level code of special ids, the hit shake, the
// ground fit and the submission of a model with parts within a render-queue budget.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Client/Actor/ModelTestSupport.h"
#include "Client/Actor/ModelVisualTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using modeltest::CFakeActorCamera;

constexpr int32_t kOtherId = 0x05000002;

// A look with a part set of the sample body and, when asked, the hair part.
class CFakeLook : public CActorLook {
public:
    explicit CFakeLook(bool withPart, int32_t type = 0) : m_nType(type)
    {
        m_Set.baseSkin.nModelId = 1;
        m_Set.baseSkin.nCountWord = 2;
        m_Set.baseSkin.anTextureIds[0] = 1;
        m_Part.nAttachKind = ATTACH_ROOT;
        m_Part.skin.nModelId = 2;
        m_Part.skin.nCountWord = 2;
        m_Part.skin.anTextureIds[0] = 2;
        m_Part.nFlags = kPartPresent | kPartShown;
        m_Set.nPartCount = withPart ? 1 : 0;
        m_Set.pParts = &m_Part;
    }
    int32_t GetModelType() const override { return m_nType; }
    const S_PART_SET* GetPartSet() const override { return &m_Set; }

private:
    int32_t m_nType;
    S_PART_SET m_Set;
    S_PART_RECORD m_Part;
};

class ActorModelFrameTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        m_nShowAll = g_nShowAllActors;
    }
    void TearDown() override
    {
        g_nShowAllActors = m_nShowAll;
        modeltest::ModelTest::TearDown();
    }
    // A model of another character wearing the fake look, at the origin facing +z.
    std::unique_ptr<CActorModel> MakeModel(bool withPart)
    {
        auto model = std::make_unique<CActorModel>(kOtherId, 6);
        model->SetScale(100);
        EXPECT_TRUE(model->SetLook(new CFakeLook(withPart)));
        return model;
    }
    void Frame(CActorModel& model, float dt)
    {
        m_Arena.nUsed = 0;
        model.UpdateTransform(dt, m_Arena);
    }

    CFakeActorCamera m_Camera;
    std::vector<uint8_t> m_Block = std::vector<uint8_t>(1u << 16);
    S_RENDER_SCRATCH m_Arena = {m_Block.data(), 0, 1u << 16};
    int32_t m_nShowAll = 1;
};

TEST_F(ActorModelFrameTest, ThePlainlySeenModelFadesNearTheCameraExceptInTheFixedCameraSlots)
{
    struct S_CASE {
        int32_t slot;
        float distance;
        float opacity;   // expected after the rule
        float target;
    } cases[] = {
        {5, 149.0f, 0.0f, 0.0f},
        {5, 225.0f, 0.4f, 0.4f},    // half of the base alpha 0.8
        {5, 300.0f, 0.3f, 0.8f},    // at the fade distance only the target returns: no jump
        {5, 2000.0f, 0.3f, 0.8f},
        {2, 149.0f, 0.3f, 0.8f},    // fixed camera slots do not fade
    };
    for (const S_CASE& c : cases) {
        auto model = MakeModel(false);
        model->SetLifeState(MODEL_LIFE_SHOWN);
        model->SetAlpha(0.8f);
        model->m_fOpacity = 0.3f;
        model->m_fCameraDistance = c.distance;
        m_Camera.slot = c.slot;
        Frame(*model, 0.0f);
        EXPECT_NEAR(c.opacity, model->m_fOpacity, 1e-6f) << c.slot << " " << c.distance;
        EXPECT_NEAR(c.target, model->m_fTargetOpacity, 1e-6f) << c.slot << " " << c.distance;
    }
}

TEST_F(ActorModelFrameTest, WithShowAllClearedAnotherCharacterDrawsHalfTransparentInPassThreeOnly)
{
    g_nShowAllActors = 0;
    auto model = MakeModel(false);
    model->m_fCameraDistance = 1000.0f;
    Frame(*model, 0.016f);
    // A new model becomes live and heads for its base alpha; from then on it stays at 0.5.
    EXPECT_EQ(MODEL_LIFE_SHOWN, model->GetLifeState());
    Frame(*model, 0.016f);
    EXPECT_EQ(0.5f, model->m_fOpacity);
    EXPECT_EQ(0.5f, model->m_fTargetOpacity);

    CRenderQueue queue;
    ASSERT_TRUE(queue.Init(&m_pScene->GetPool(), 1024, 64, 64));
    for (int32_t pass : {1, 3, 4, 8}) {
        ASSERT_TRUE(queue.Begin(-1, -1));
        int32_t budget = 64;
        EXPECT_EQ(1, model->Draw(pass, budget, queue));
        EXPECT_EQ(pass == 3 ? 2 : 0, queue.GetOpenItems()) << "pass " << pass;
        queue.End();
    }
    EXPECT_EQ(0.5f, model->GetBody().m_fDrawAlpha);
    queue.Release();
}

TEST_F(ActorModelFrameTest, ASolidModelDrawsInPassOneWithTheOpaquePassFlagAndInPassEightWithout)
{
    auto model = MakeModel(false);
    Frame(*model, 0.016f);
    model->m_fOpacity = 1.0f;
    CRenderQueue queue;
    ASSERT_TRUE(queue.Init(&m_pScene->GetPool(), 1024, 64, 64));
    struct S_CASE {
        int32_t opaquePass;
        int32_t pass;
        bool drawn;
    } cases[] = {{1, 1, true}, {1, 8, false}, {0, 1, false}, {0, 8, true}};
    for (const S_CASE& c : cases) {
        model->SetDetailFlags(0, c.opaquePass);
        ASSERT_TRUE(queue.Begin(-1, -1));
        int32_t budget = 64;
        EXPECT_EQ(1, model->Draw(c.pass, budget, queue));
        EXPECT_EQ(c.drawn, queue.GetOpenItems() > 0) << "flag " << c.opaquePass << ", pass " << c.pass;
        queue.End();
    }
    queue.Release();
}

TEST_F(ActorModelFrameTest, WithoutItsEngineModelOrLightContextAModelKeepsItsState)
{
    // No body: neither the update nor the transform moves the fade or the life state.
    CActorModel bare(kOtherId, 6);
    GiveLightContext(bare);
    bare.m_fOpacity = 0.25f;
    bare.m_fCameraDistance = 1000.0f;
    bare.Update(0.5f);
    Frame(bare, 0.5f);
    EXPECT_EQ(0.25f, bare.m_fOpacity);
    EXPECT_EQ(MODEL_LIFE_NEW, bare.GetLifeState());

    // A body without the light set's context: the update fades nothing.
    auto model = MakeModel(false);
    model->GetLightSet().GetContextRef().Release();
    model->m_fOpacity = 0.25f;
    model->Update(0.5f);
    EXPECT_EQ(0.25f, model->m_fOpacity);
    // With the context the fade moves towards its target.
    GiveLightContext(*model);
    model->Update(0.5f);
    EXPECT_GT(model->m_fOpacity, 0.25f);
}

// The own player, the actors by id and the own current target.
class CLookWorld : public IActorWorld {
public:
    CLookWorld() { m_pPrevious = SetActorWorld(this); }
    ~CLookWorld() override { SetActorWorld(m_pPrevious); }
    uint32_t OwnPlayerId() const override { return ownId; }
    CActor* FindWorldActor(int32_t id) const override
    {
        for (CActor* actor : actors)
            if (actor->GetId() == id)
                return actor;
        return nullptr;
    }
    const S_TARGET* GetTargetRecord(int which) const override { return which == 0 ? &target : nullptr; }
    uint32_t ownId = 0;
    std::vector<CActor*> actors;
    S_TARGET target;

private:
    IActorWorld* m_pPrevious = nullptr;
};

TEST_F(ActorModelFrameTest, ANonPlayerTurnsItsHeadToTheOwnPlayerAndTheOwnPlayerOnlyToACharacterTarget)
{
    constexpr int32_t kOwnId = 0x100;
    constexpr int32_t kNpcId = static_cast<int32_t>(0x82000010u);
    constexpr int32_t kPlayerId = 0x200;
    constexpr int32_t kObjectId = static_cast<int32_t>(0xA4800010u);
    CLookWorld world;
    world.ownId = kOwnId;
    CLocalPlayer own(kOwnId);
    CCharacterKind3 npc(kNpcId);
    CPlayerCharacter player(kPlayerId);
    CActorKind12 object(kObjectId);
    // The own player stands 20 along +z and 5 aside, facing -z; the others at the origin facing
    // +z: each sees the other 14 degrees off its facing.
    auto makeAt = [this](int32_t id, float x, float z, int8_t heading) {
        auto model = std::make_unique<CActorModel>(id, 6);
        model->SetScale(100);
        EXPECT_TRUE(model->SetLook(new CFakeLook(false, 0)));
        model->SetPlacement(x, 0.0f, z, heading);
        model->m_CurrentMotion.nGroup = 42;
        return model;
    };
    auto ownModel = makeAt(kOwnId, 5.0f, 20.0f, 90);
    auto npcModel = makeAt(kNpcId, 0.0f, 0.0f, 0);
    auto playerModel = makeAt(kPlayerId, 0.0f, 0.0f, 0);
    auto objectModel = makeAt(kObjectId, 0.0f, 0.0f, 0);
    CModelVisual ownHeld(ownModel.get()), npcHeld(npcModel.get()), playerHeld(playerModel.get()),
        objectHeld(objectModel.get());
    own.m_pVisual = &ownHeld;
    npc.m_pVisual = &npcHeld;
    player.m_pVisual = &playerHeld;
    object.m_pVisual = &objectHeld;
    world.actors = {&own, &npc, &player, &object};

    struct S_CASE {
        const char* what;
        CActorModel* model;
        int32_t targetId;   // the own current target
        bool turns;
    };
    const S_CASE cases[] = {
        {"a non-player looks at the own player", npcModel.get(), 0, true},
        {"another player looks at nobody", playerModel.get(), kOwnId, false},
        {"the own player looks at its character target", ownModel.get(), kNpcId, true},
        {"the own player does not look at an object target", ownModel.get(), kObjectId, false},
        {"the own player without a target", ownModel.get(), 0, false},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        c.model->m_fHeadYaw = 0.0f;
        // A target left over from before is not kept.
        c.model->SetLookAtTarget(kNpcId, 1);
        world.target.Clear();
        if (c.targetId != 0)
            world.target.Set(c.targetId);
        Frame(*c.model, 1.0f);
        const CBoneController& bones = c.model->GetBoneController();
        if (c.turns) {
            EXPECT_EQ(10, bones.GetSlotNode(4)) << "the head node of a 60-node body";
            EXPECT_NEAR(0.2449787f, std::fabs(c.model->m_fHeadYaw), 1e-4f);
        } else {
            EXPECT_EQ(-1, bones.GetSlotNode(4));
            EXPECT_EQ(0.0f, c.model->m_fHeadYaw);
        }
    }
    for (CActor* actor : world.actors)
        actor->m_pVisual = nullptr;
}

TEST_F(ActorModelFrameTest, SpecialIdsTakeLevelCodeZeroAtAnyDistance)
{
    struct S_CASE {
        int32_t id;
        uint32_t level;
    } cases[] = {{255, 512}, {256, 0}, {9000, 0}, {16385, 0}, {16386, 512}};
    for (const S_CASE& c : cases) {
        CActorModel model(c.id, 6);
        model.m_vPosition = {0.0f, -150.0f, 5000.0f, 1.0f};   // reference point 5000 away
        model.SetCameraDistance({0.0f, 0.0f, 0.0f, 1.0f}, 10000.0f);
        EXPECT_EQ(5000.0f, model.m_fCameraDistance);
        EXPECT_EQ(c.level, model.m_nDistanceLevel) << c.id;
    }
}

TEST_F(ActorModelFrameTest, AHitShakePushesTenTimesSidewaysWithAlternatingSignLargestHalfwayThenRests)
{
    auto model = MakeModel(false);
    model->StartHitShake(10.0f, 0, 1.0f, 0.1f);
    std::vector<float> offsets;
    for (int frame = 0; frame < 12; ++frame) {
        Frame(*model, 0.1f);
        const CBoneController& bones = model->GetBoneController();
        if (bones.GetSlotNode(0) == 0)
            offsets.push_back(bones.GetSlotMatrix(0)->m[3][0]);
    }
    ASSERT_EQ(10u, offsets.size());
    size_t largest = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (i > 0 && std::fabs(offsets[i]) > 1e-3f) {
            EXPECT_LT(offsets[i] * offsets[i - 1], 0.0f) << i;
        }
        if (std::fabs(offsets[i]) > std::fabs(offsets[largest]))
            largest = i;
    }
    EXPECT_EQ(4u, largest);   // the fifth push, half a second in
    EXPECT_NEAR(10.0f, std::fabs(offsets[largest]), 1e-3f);
    EXPECT_EQ(-1, model->GetBoneController().GetSlotNode(0));
    EXPECT_EQ(0, model->m_nShakeActive);
}

TEST_F(ActorModelFrameTest, AModelScaledToZeroShakesWithoutAnOffset)
{
    auto model = MakeModel(false);
    model->SetScale(0);
    model->StartHitShake(10.0f, 0, 1.0f, 0.1f);
    Frame(*model, 0.1f);
    ASSERT_EQ(0, model->GetBoneController().GetSlotNode(0));
    const S_MATRIX44* offset = model->GetBoneController().GetSlotMatrix(0);
    EXPECT_EQ(0.0f, offset->m[3][0]);
    EXPECT_TRUE(MatrixIsFinite(*offset));
}

TEST_F(ActorModelFrameTest, APartedModelShortOfBudgetPushesNothingNotEvenItsBody)
{
    auto model = MakeModel(true);
    Frame(*model, 0.016f);
    model->m_fOpacity = 1.0f;
    ASSERT_NE(nullptr, model->GetPart(0));
    ASSERT_TRUE(model->GetPart(0)->HasNodeMatrices());
    CRenderQueue queue;
    ASSERT_TRUE(queue.Init(&m_pScene->GetPool(), 1024, 64, 64));
    // The body's three items (body, head, the cape's item, which has no submeshes and queues
    // nothing) and the part's one take four of the budget; three entries reach the queue.
    struct S_CASE {
        int32_t budget;
        int32_t result;
        int32_t pushed;
        int32_t left;
    } cases[] = {{3, 0, 0, 3}, {0, 0, 0, 0}, {4, 1, 3, 0}, {10, 1, 3, 6}};
    for (const S_CASE& c : cases) {
        ASSERT_TRUE(queue.Begin(-1, -1));
        int32_t budget = c.budget;
        EXPECT_EQ(c.result, model->Draw(1, budget, queue)) << c.budget;
        EXPECT_EQ(c.pushed, queue.GetOpenItems()) << c.budget;
        EXPECT_EQ(c.left, budget);
        queue.End();
    }
    queue.Release();
}

// A look whose one part (the hair model) hangs on the chest (node 3) by a weighted link with
// the weights the test sets, as a weapon hangs on the grip nodes with its motion's link weights.
class CWeightedLinkLook : public CActorLook {
public:
    CWeightedLinkLook()
    {
        m_Set.baseSkin.nModelId = 1;
        m_Set.baseSkin.nCountWord = 2;
        m_Set.baseSkin.anTextureIds[0] = 1;
        m_Part.nAttachKind = ATTACH_WEIGHTED;
        m_Part.nParam1 = 1;
        m_Part.pBones = m_anBones;
        m_Part.pPositionWeights = afPosition;
        m_Part.pRotationWeights = afRotation;
        m_Part.skin.nModelId = 2;
        m_Part.skin.nCountWord = 2;
        m_Part.skin.anTextureIds[0] = 2;
        m_Part.nFlags = kPartPresent | kPartShown;
        m_Set.nPartCount = 1;
        m_Set.pParts = &m_Part;
    }
    const S_PART_SET* GetPartSet() const override { return &m_Set; }

    float afPosition[1] = {0.0f};
    float afRotation[1] = {0.0f};

private:
    int32_t m_anBones[1] = {3};
    S_PART_SET m_Set;
    S_PART_RECORD m_Part;
};

TEST_F(ActorModelFrameTest, APartOnAWeightedLinkWithoutWeightIsNotDrawnUntilTheLinkWeighsSomething)
{
    auto model = std::make_unique<CActorModel>(kOtherId, 6);
    model->SetScale(100);
    auto* look = new CWeightedLinkLook();
    ASSERT_TRUE(model->SetLook(look));
    CRenderQueue queue;
    ASSERT_TRUE(queue.Init(&m_pScene->GetPool(), 1024, 64, 64));
    struct S_CASE {
        float position, rotation;
        bool placed;
        int32_t pushed;   // the body's two drawn items, and the part's one when it is placed
    } cases[] = {
        {0.0f, 0.0f, false, 2}, // before a motion gave link weights
        {1.0f, 0.0f, false, 2},
        {0.0f, 1.0f, false, 2},
        {1.0f, 1.0f, true, 3},
        {0.5f, 2.0f, true, 3},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.rotation);
        look->afPosition[0] = c.position;
        look->afRotation[0] = c.rotation;
        Frame(*model, 0.016f);
        model->m_fOpacity = 1.0f;
        const CDeferredAttachment* part = model->GetPart(0);
        ASSERT_NE(nullptr, part);
        EXPECT_EQ(c.placed, part->HasNodeMatrices());
        const S_MATRIX44* chest = model->GetBoneMatrix(3);
        ASSERT_NE(nullptr, chest);
        if (c.placed) {
            // The part's root stands on the chest, 130 units up (the weight's size does not matter).
            EXPECT_NEAR(chest->m[3][1], part->GetWorldMatrix().m[3][1], 1e-3f);
            EXPECT_NEAR(130.0f, part->GetWorldMatrix().m[3][1], 1e-3f);
        }
        ASSERT_TRUE(queue.Begin(-1, -1));
        int32_t budget = 64;
        EXPECT_EQ(1, model->Draw(1, budget, queue));
        EXPECT_EQ(c.pushed, queue.GetOpenItems());
        queue.End();
    }
    queue.Release();
}

// Ground: a plane y = slope x, a raised block for x > step, and a bridge deck at 400.
class CFakeGround : public IMapCollision {
public:
    CFakeGround() { m_pPrevious = SetMapCollision(this); }
    ~CFakeGround() override { SetMapCollision(m_pPrevious); }
    float GetGroundHeight(const S_VECTOR4& p, int32_t, int32_t, S_COLLISION_HIT&, S_VECTOR4* normal) override
    {
        if (normal)
            *normal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (bridge && p.y >= 400.0f)
            return 400.0f;
        return p.x > step ? 100.0f : slope * p.x;
    }
    float slope = 0.0f;
    float step = 1.0e9f;
    bool bridge = false;

private:
    IMapCollision* m_pPrevious = nullptr;
};

TEST(ActorGroundFit, CornersGiveHeightAndNormalAndTooFewOrAFlatRectangleAreRefused)
{
    CFakeGround ground;
    const S_GROUND_RECT square = {{0.0f, 0.0f}, {35.0f, 0.0f}, {0.0f, 35.0f}};
    float height = -1.0f;
    S_VECTOR4 normal = {};

    ground.slope = 0.1f;
    ASSERT_TRUE(CActorModel::FitGround(square, 250.0f, 0.0f, 50.0f, height, normal));
    EXPECT_NEAR(0.0f, height, 1e-4f);
    const float n = std::sqrt(1.0f + 0.01f);
    EXPECT_NEAR(-0.1f / n, normal.x, 1e-4f);
    EXPECT_NEAR(1.0f / n, normal.y, 1e-4f);
    EXPECT_NEAR(0.0f, normal.z, 1e-4f);

    // Two corners on a block 100 higher are dropped: fewer than three remain.
    ground.slope = 0.0f;
    ground.step = 0.0f;
    EXPECT_FALSE(CActorModel::FitGround(square, 250.0f, 0.0f, 50.0f, height, normal));

    // Under a bridge: the probes start below its deck and find the ground.
    ground.step = 1.0e9f;
    ground.bridge = true;
    ASSERT_TRUE(CActorModel::FitGround(square, 250.0f, 0.0f, 50.0f, height, normal));
    EXPECT_EQ(0.0f, height);
    EXPECT_NEAR(1.0f, normal.y, 1e-5f);

    const S_GROUND_RECT flat = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 5.0f}};
    EXPECT_FALSE(CActorModel::FitGround(flat, 250.0f, 0.0f, 50.0f, height, normal));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
