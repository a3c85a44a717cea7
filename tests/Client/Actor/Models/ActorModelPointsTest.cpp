// The actor model's name-plate point, its head-marker offset and its hand slots.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/ActorModelKinds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Actor/ModelTestSupport.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using modeltest::CFakeActorCamera;

// The models and the actors here share this id: a model looks its actor up under it, so an actor
// filed under another key would count as absent.
constexpr int32_t kModelId = 0x05000010;

// A look of a model type over the sample body alone.
class CTypedLook : public CActorLook {
public:
    // With a count word of 2, the one texture id in slot 0 is asked for as a single texture. A
    // part count of 0 leaves the base skin as the whole look.
    explicit CTypedLook(int32_t type) : m_nType(type)
    {
        m_Set.baseSkin.nModelId = 1;
        m_Set.baseSkin.nCountWord = 2;
        m_Set.baseSkin.anTextureIds[0] = 1;
        m_Set.nPartCount = 0;
    }
    int32_t GetModelType() const override { return m_nType; }
    const S_PART_SET* GetPartSet() const override { return &m_Set; }

private:
    int32_t m_nType;
    S_PART_SET m_Set;
};

// The actors a model finds by id.
class CActorsById : public IActorWorld {
public:
    // Installing itself on construction and putting the previous world back on destruction means
    // that nested instances must end in reverse order.
    CActorsById() { m_pPrevious = SetActorWorld(this); }
    ~CActorsById() override { SetActorWorld(m_pPrevious); }
    uint32_t OwnPlayerId() const override { return 0; }
    // An unknown id gives null, which is how a test plays a model whose actor does not exist.
    CActor* FindWorldActor(int32_t id) const override
    {
        auto it = actors.find(id);
        return it == actors.end() ? nullptr : it->second;
    }
    // The map does not own its actors. An entry must be cleared or replaced before a model asks
    // for an actor that has been destroyed.
    std::map<int32_t, CActor*> actors;

private:
    IActorWorld* m_pPrevious = nullptr;
};

// A marker module that takes the head markers of the types it is told to accept.
class CRecordingMarkers : public CMarkerRenderModule {
public:
    bool Init() override { return true; }
    void DrawMarkers(int32_t) override {}
    void Release() override {}
    bool AddHeadMarker(int32_t type, const S_VECTOR4& position) override
    {
        // The base class decides whether the marker is taken. Recording after that call keeps
        // refused markers out of the list, so its size counts accepted ones.
        const bool taken = CMarkerRenderModule::AddHeadMarker(type, position);
        if (taken)
            added.push_back({type, position});
        return taken;
    }
    std::vector<std::pair<int32_t, S_VECTOR4>> added;
};

class CMarkerSource : public IRenderModuleSource {
public:
    // Marker modules alone are built. The raw pointer kept in made lets a test read the
    // recordings, and nothing here deletes the module.
    CRenderModule* CreateModule(int32_t type) override
    {
        if (type != RENDER_MODULE_MARKER)
            return nullptr;
        made = new CRecordingMarkers;
        return made;
    }
    CShadowModule* CreateBlobShadow() override { return nullptr; }
    CWorldOverlay* CreateOverlay() override { return nullptr; }
    CRecordingMarkers* made = nullptr;
};

class ActorModelPointsTest : public modeltest::ModelTest {
protected:
    std::unique_ptr<CActorModel> MakeModel(int32_t lookType)
    {
        auto model = std::make_unique<CActorModel>(kModelId, 6);
        model->SetScale(100);
        EXPECT_TRUE(model->SetLook(new CTypedLook(lookType)));
        return model;
    }
    // Resetting the arena hands the whole block to the new frame; without it the node matrices of
    // repeated frames would pile up until the block is full. Matrix pointers taken before the call
    // must not be used after it.
    void Frame(CActorModel& model)
    {
        m_Arena.nUsed = 0;
        model.UpdateTransform(1.0f / 60.0f, m_Arena);
    }
    static float NodeY(const CActorModel& model, int32_t node)
    {
        const S_MATRIX44* m = model.GetBoneMatrix(node);
        return m ? m->m[3][1] : -1.0f;
    }

    CFakeActorCamera m_Camera;
    CActorsById m_World;
    // Must stay declared before the arena, whose initialiser takes this block's address: members
    // are initialised in declaration order.
    std::vector<uint8_t> m_Block = std::vector<uint8_t>(1u << 16);
    S_RENDER_SCRATCH m_Arena = {m_Block.data(), 0, 1u << 16};
};

// Looks of type 2 or 3 use the label bone and looks of type 0 or 1 the model's top, while a
// missing actor or bone falls back to the position plus 150. A raised height replaces the bone or
// the top when it is the higher one. The call returns 1 just where a kind 2 actor's plate stands
// over its top.
TEST_F(ActorModelPointsTest, TheNamePlateStandsOnTheLabelBoneOrAboveTheTopByActorKindAndLook)
{
    // The reference point (100, 170, 0) is 1000 from the eye:
    // f(30) = 30 x (1 + 9 x 0.000025 x 1000) = 36.75.
    m_Camera.eye = {100.0f, 170.0f, -1000.0f, 1.0f};
    struct S_CASE {
        const char* name;
        int32_t actorKind;   // 0: no actor found
        int32_t lookType;
        int32_t labelBone;
        int32_t raised;        // 1: raised far above everything, 2: raised below everything
        int32_t result;
        int32_t expect;        // 0 position + 150, 1 bone + label height, 2 raised + label height,
                               // 3 top + 25, 4 top + f(30), 5 raised + 25
    };
    // Bone 13 exists in the sample body and 99 does not. The first row keeps bone 13 and still
    // expects the fallback, so the missing actor outweighs a usable bone.
    const S_CASE cases[] = {
        {"no actor", 0, 3, 13, 0, 0, 0},
        {"type 3 on its label bone", 3, 3, 13, 0, 0, 1},
        {"type 2 on its label bone", 1, 2, 13, 0, 0, 1},
        {"type 3 raised above its bone", 3, 3, 13, 1, 0, 2},
        {"type 3 raised below its bone", 3, 3, 13, 2, 0, 1},
        {"type 2 without the bone", 3, 2, 99, 0, 0, 0},
        {"kind 2 over its top", 2, 0, 13, 0, 1, 3},
        {"kind 3 over its top", 3, 1, 13, 0, 0, 4},
        {"kind 2 raised above its top", 2, 0, 13, 1, 1, 5},
        {"kind 1 raised below its top", 1, 0, 13, 2, 0, 4},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = MakeModel(c.lookType);
        // Height 20 plus 150 gives 170, the eye's own height, and x matches too. The distance is
        // therefore the 1000 along z alone, as the formula above assumes.
        model->SetPlacement(100.0f, 20.0f, 0.0f, 0);
        model->m_nLabelBone = c.labelBone;
        model->m_fLabelHeight = 40.0f;
        Frame(*model);
        model->SetCameraDistance(m_Camera.eye, m_Camera.farDistance);
        std::unique_ptr<CCharacter> actor;
        m_World.actors.clear();
        if (c.actorKind != 0) {
            actor = std::make_unique<CCharacter>(c.actorKind, kModelId);
            // Cases 1 and 2 both switch the raised height on and differ just in its value. At
            // -5000 it has to lose against the bone or the top, so the flag by itself moves
            // nothing.
            actor->m_nRaisedLabel = c.raised != 0 ? 1 : 0;
            actor->m_fRaisedLabelHeight = c.raised == 1 ? 5000.0f : -5000.0f;
            m_World.actors[kModelId] = actor.get();
        }
        S_VECTOR4 top;
        model->GetTopPoint(top);
        const S_MATRIX44* bone = model->GetBoneMatrix(c.labelBone);
        S_VECTOR4 out = {};
        EXPECT_EQ(c.result, model->GetLabelPoint(out));
        // The vector starts as all zeros, so a w of 1 proves that the call wrote a full point,
        // whichever rule applied.
        EXPECT_FLOAT_EQ(1.0f, out.w);
        switch (c.expect) {
        case 0:
            EXPECT_FLOAT_EQ(100.0f, out.x);
            EXPECT_FLOAT_EQ(170.0f, out.y);
            break;
        case 1:
            ASSERT_NE(nullptr, bone);
            EXPECT_FLOAT_EQ(bone->m[3][0], out.x);
            EXPECT_FLOAT_EQ(bone->m[3][1] + 40.0f, out.y);
            break;
        case 2:
            ASSERT_NE(nullptr, bone);
            EXPECT_FLOAT_EQ(bone->m[3][2], out.z);
            // The raised height takes the place of the bone's and still gets the label height:
            // 5000 + 40 = 5040. The z above continues to come from the bone.
            EXPECT_FLOAT_EQ(5040.0f, out.y);
            break;
        case 3:
            EXPECT_FLOAT_EQ(top.x, out.x);
            EXPECT_FLOAT_EQ(top.y + 25.0f, out.y);
            break;
        case 4:
            EXPECT_FLOAT_EQ(top.x, out.x);
            // Kinds 1 and 3 get the gap that grows with camera distance, 30 widened to 36.75 here,
            // where kind 2 has a fixed 25.
            EXPECT_NEAR(top.y + 36.75f, out.y, 0.001f);
            break;
        case 5:
            // Over the top the fixed gap is added instead of the label height: 5000 + 25 = 5025.
            EXPECT_FLOAT_EQ(5025.0f, out.y);
            break;
        }
    }
}

// Kind 2 with a type 0 look would return 1 and stand over its top if there were a camera. Without
// one the result is 0 and the plate sits at 5 + 150 = 155.
TEST_F(ActorModelPointsTest, ANamePlateWithoutCameraStandsAboveThePosition)
{
    auto model = MakeModel(0);
    model->SetPlacement(-30.0f, 5.0f, 60.0f, 0);
    Frame(*model);
    CCharacter actor(2, kModelId);
    m_World.actors[kModelId] = &actor;
    SetActorCamera(nullptr);
    S_VECTOR4 out = {};
    EXPECT_EQ(0, model->GetLabelPoint(out));
    // The camera goes back as soon as the point is taken; the checks that follow read just the
    // stored result.
    SetActorCamera(&m_Camera);
    EXPECT_FLOAT_EQ(-30.0f, out.x);
    EXPECT_FLOAT_EQ(155.0f, out.y);
    EXPECT_FLOAT_EQ(60.0f, out.z);
}

class ActorModelMarkerTest : public ActorModelPointsTest {
protected:
    void SetUp() override
    {
        ActorModelPointsTest::SetUp();
        // The source has to be set before the command below, because the test expects the marker
        // module to have been made from it by the time it starts.
        g_SceneRenderTask.SetModuleSource(&m_Source);
        g_SceneRenderTask.OnCommand(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, 5));
        m_EffectCommands.SetFlags(TASK_FLAG_KEPT | TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        g_RootTask.AddChild(&m_EffectCommands);
    }
    void TearDown() override
    {
        // The scene task gets this command while the module source is still set; the source is
        // withdrawn afterwards.
        g_SceneRenderTask.OnCommand(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, 15));
        g_SceneRenderTask.SetModuleSource(nullptr);
        // The node is a member of the fixture, so it must leave the root task before it is
        // destroyed.
        m_EffectCommands.Detach();
        ActorModelPointsTest::TearDown();
    }

    CMarkerSource m_Source;
    // Sits in the task tree under the effect task's id, so what a model sends to that task ends up
    // in its received list.
    CRecordingNode m_EffectCommands{kTaskEffectCommands, nullptr, "effects"};
};

// Of these cases, kind 3 with marker 1 or 4 is accepted. Markers 0 and 5 are refused for kind 3,
// and kinds 1 and 2 get nothing even with marker numbers inside that range.
TEST_F(ActorModelMarkerTest, AnAcceptedHeadMarkerRaisesTheMarkerPointAndTypeFourTellsTheEffectTask)
{
    ASSERT_NE(nullptr, m_Source.made);
    struct S_CASE {
        int32_t actorKind;
        int32_t markerType;
        bool raised;
        bool told;
    };
    const S_CASE cases[] = {
        {3, 1, true, false}, {3, 4, true, true}, {3, 0, false, false},
        {3, 5, false, false}, {2, 2, false, false}, {1, 4, false, false},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.actorKind << " marker " << c.markerType);
        // The module and the recording node outlive a single case, so both lists are emptied or
        // the counts below would include earlier cases.
        m_Source.made->added.clear();
        m_EffectCommands.received.clear();
        CCharacter actor(c.actorKind, kModelId);
        actor.m_nMarkerType = c.markerType;
        // Filed before the model is made and run, so the actor can be found whenever the model
        // asks for it.
        m_World.actors[kModelId] = &actor;
        auto model = MakeModel(0);
        Frame(*model);
        S_VECTOR4 head, marker;
        model->GetHeadPoint(head);
        model->GetMarkerPoint(marker);
        // Acceptance lifts the marker point by 50 in height and leaves x alone; a refused marker
        // leaves it at the head.
        EXPECT_FLOAT_EQ(head.y + (c.raised ? 50.0f : 0.0f), marker.y);
        EXPECT_FLOAT_EQ(head.x, marker.x);
        ASSERT_EQ(c.raised ? 1u : 0u, m_Source.made->added.size());
        if (c.raised) {
            EXPECT_EQ(c.markerType, m_Source.made->added[0].first);
            // The module receives the plain head height. The 50 shows up in the model's own marker
            // point and not in what is drawn from here.
            EXPECT_FLOAT_EQ(head.y, m_Source.made->added[0].second.y);
        }
        ASSERT_EQ(c.told ? 1u : 0u, m_EffectCommands.received.size());
        if (c.told) {
            const S_TASK_MESSAGE& m = m_EffectCommands.received[0];
            EXPECT_EQ(TASK_KIND_DATA, m.nKind);
            EXPECT_EQ(48, m.nSubId);
            // The message carries the model id, then the head point as three floats, then a zero.
            EXPECT_EQ(kModelId, static_cast<int32_t>(m.anParam[0]));
            EXPECT_FLOAT_EQ(head.x, PayloadToFloat(m.anParam[1]));
            EXPECT_FLOAT_EQ(head.y, PayloadToFloat(m.anParam[2]));
            EXPECT_FLOAT_EQ(head.z, PayloadToFloat(m.anParam[3]));
            EXPECT_EQ(0, static_cast<int32_t>(m.anParam[4]));
        }
        // The actor ends with this pass of the loop, so its pointer leaves the map first.
        m_World.actors.clear();
    }
}

TEST_F(ActorModelPointsTest, WithoutItsHipAndHandNodesTheBodyCentreIsTheNamePlatePoint)
{
    // A player character's model before its first frame has no node matrices: its name plate
    // stands 25 above its top, which is 150 above its position.
    CPlayerCharacter player(kModelId);
    m_World.actors[kModelId] = &player;
    auto model = MakeModel(0);
    // No frame is run after this on purpose: running one would give the model its node matrices
    // and with them the hip and hand nodes.
    model->SetPlacement(10.0f, 20.0f, 30.0f, 0);
    S_VECTOR4 label = {}, centre = {};
    ASSERT_EQ(1, model->GetLabelPoint(label));
    model->GetBodyCenter(centre);
    EXPECT_FLOAT_EQ(10.0f, centre.x);
    // 20 + 150 + 25 = 195, the same height as the label point, which shows that the fallback
    // includes the plate's gap and not just the top.
    EXPECT_FLOAT_EQ(20.0f + 150.0f + 25.0f, centre.y);
    EXPECT_FLOAT_EQ(30.0f, centre.z);
    EXPECT_FLOAT_EQ(label.y, centre.y);
    m_World.actors.clear();
}

TEST_F(ActorModelPointsTest, HandSlotsFollowTheirBonesOnlyWhileTheModelIsNear)
{
    auto model = MakeModel(0);
    // The bones are set before the frame because the frame is what copies their positions into the
    // slots.
    model->m_HandSlots.anBones[0] = static_cast<int32_t>(tools::kSampleBodyLeftHandNode);
    model->m_HandSlots.anBones[1] = static_cast<int32_t>(tools::kSampleBodyRightHandNode);
    model->m_HandSlots.anBones[2] = 99;   // not a node of the body
    model->SetPlacement(10.0f, 0.0f, 0.0f, 0);
    Frame(*model);
    for (int i = 0; i < 2; ++i) {
        const S_MATRIX44* bone = model->GetBoneMatrix(model->m_HandSlots.anBones[i]);
        ASSERT_NE(nullptr, bone);
        EXPECT_EQ(1, model->m_HandSlots.anHeld[i]);
        EXPECT_FLOAT_EQ(bone->m[3][0], model->m_HandSlots.avPoints[i].x);
        EXPECT_FLOAT_EQ(bone->m[3][1], model->m_HandSlots.avPoints[i].y);
        EXPECT_FLOAT_EQ(1.0f, model->m_HandSlots.avPoints[i].w);
    }
    EXPECT_EQ(0, model->m_HandSlots.anHeld[2]);
    // Slot 3 was given no bone by this test and reads as not held, just like slot 2 with its
    // absent node.
    EXPECT_EQ(0, model->m_HandSlots.anHeld[3]);

    // A far model's hands stay where they were last frame.
    const S_VECTOR4 before = model->m_HandSlots.avPoints[1];
    // With the first flag set, the frame below still runs at the new position but leaves the hand
    // points alone.
    model->SetDetailFlags(1, 0);
    model->SetPlacement(500.0f, 0.0f, 0.0f, 0);
    Frame(*model);
    EXPECT_FLOAT_EQ(before.x, model->m_HandSlots.avPoints[1].x);
    model->SetDetailFlags(0, 0);
    Frame(*model);
    // The move from x = 10 to x = 500 is 490. One frame with the flag cleared catches up the whole
    // distance.
    EXPECT_NEAR(before.x + 490.0f, model->m_HandSlots.avPoints[1].x, 0.01f);
}

} // namespace

namespace {

TEST_F(ActorModelPointsTest, ASingleSkinsBodyCentreIsTheMiddleOfAllItsNodes)
{
    CSingleSkinModel model(kModelId, MODEL_KIND_SINGLE_SKIN);
    model.SetScale(100);
    ASSERT_TRUE(model.SetLook(new CTypedLook(3)));
    S_VECTOR4 centre = {};
    model.SetPlacement(100.0f, 20.0f, 0.0f, 0);
    Frame(model);
    S_VECTOR4 lo = {}, hi = {};
    // A null list with a count of 0 asks for the box around all nodes, not for an empty box.
    ASSERT_TRUE(model.GetNodeBox(lo, hi, nullptr, 0));
    model.GetBodyCenter(centre);
    EXPECT_FLOAT_EQ((lo.x + hi.x) * 0.5f, centre.x);
    EXPECT_FLOAT_EQ((lo.y + hi.y) * 0.5f, centre.y);
    EXPECT_FLOAT_EQ((lo.z + hi.z) * 0.5f, centre.z);
    // Guards the checks above: had all nodes fallen on one point, the middle would match without
    // proving anything.
    EXPECT_GT(hi.y - lo.y, 1.0f) << "the sample body spans some height";
    // A listed box skips absent nodes.
    const int32_t listed[3] = {-1, 0, 100000};
    S_VECTOR4 a = {}, b = {};
    ASSERT_TRUE(model.GetNodeBox(a, b, listed, 3));
    const S_MATRIX44* root = model.GetBoneMatrix(0);
    ASSERT_NE(nullptr, root);
    // Node 0 is the one valid entry in the list, so both corners of the box collapse onto it.
    EXPECT_FLOAT_EQ(root->m[3][1], a.y);
    EXPECT_FLOAT_EQ(root->m[3][1], b.y);
    // Without a model the character rule answers (the top point without matrices).
    CSingleSkinModel bare(kModelId, MODEL_KIND_SINGLE_SKIN);
    bare.SetPlacement(5.0f, 6.0f, 7.0f, 0);
    // No look was set, so there are no nodes to enclose and the call reports failure.
    EXPECT_FALSE(bare.GetNodeBox(a, b, nullptr, 0));
    bare.GetBodyCenter(centre);
    EXPECT_FLOAT_EQ(5.0f, centre.x);
    // 6 + 150 = 156, without the further 25 seen for the player character, as no actor is filed
    // for this model.
    EXPECT_FLOAT_EQ(6.0f + 150.0f, centre.y);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
