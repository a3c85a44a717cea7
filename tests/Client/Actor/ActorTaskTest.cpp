/*
 * Exercises the actor task from outside: tests insert models or send command messages, run a
 * frame, then read back the draw list, the detail flags, the picks and the models' own state. A
 * frame measures each model against the fixture's camera, sorts and caps the list, and deletes
 * released models that have faded out. Most tests use a stand-alone model whose shape and position
 * are set by hand, while those about looks and creation go through characters registered in the
 * fixture's world. The task, world hooks and look factory are shared by the whole process, so
 * whatever a test replaces there it must put back.
 */
#include "CharacterTestSupport.h"

#include "Client/Actor/Models/ModelBehaviour.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Base/EffectCommandBuilders.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace CALYXO_TEST_FILE {

namespace {

// A model with a pick shape and model data of its own.
class CShapedModel : public CActorModel {
public:
    // The distance becomes the z position, and shape kind 0 is the box, which is described by vMin
    // and vMax.
    CShapedModel(int32_t id, float distance) : CActorModel(id, 4)
    {
        m_vPosition = {0.0f, 0.0f, distance, 1.0f};
        shape.nKind = 0;
    }
    // The shape is copied out in either case; the return value alone says whether it counts.
    bool BuildPickShape(S_PICK_SHAPE& out) override
    {
        out = shape;
        return hasShape;
    }
    bool GetNode1Position(S_VECTOR4& out) const override
    {
        out = node1;
        return hasNode1;
    }
    // Only height 1 has a value, so code that asks for another one gets 0.
    float GetHeight(int32_t which) const override { return which == 1 ? height : 0.0f; }
    S_PICK_SHAPE shape;
    bool hasShape = true;
    S_VECTOR4 node1 = {0.0f, 0.0f, 0.0f, 1.0f};
    bool hasNode1 = false;
    float height = 0.0f;
};

// The name plates on screen: one rectangle per actor id.
struct S_NAME_PLATE {
    int32_t nId, nLeft, nTop, nRight, nBottom;
};
// Read by the hit test below, so a test fills it before installing that function.
std::vector<S_NAME_PLATE> s_NamePlates;
// Left and top belong to the plate, right and bottom do not: a plate from 300 to 360 is hit at x =
// 359 but not at 360. The id has to match as well, so the task asks about one model at a time.
bool HitNamePlate(int32_t x, int32_t y, int32_t actorId)
{
    for (const S_NAME_PLATE& r : s_NamePlates)
        if (r.nId == actorId && x >= r.nLeft && x < r.nRight && y >= r.nTop && y < r.nBottom)
            return true;
    return false;
}

// Builds a data message for the actor task. In the commands that concern one model w0 is the actor
// id, and the meaning of the later words depends on subId.
S_TASK_MESSAGE Command(int32_t subId, int32_t w0, int32_t w1 = 0, int32_t w2 = 0, int32_t w3 = 0, int32_t w4 = 0,
                       int32_t w5 = 0)
{
    return S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, subId, w0, w1, w2, w3, w4, w5);
}

// Copies ids instead of pointers, so the result stays usable after the models have been released.
std::vector<int32_t> ListedIds()
{
    std::vector<int32_t> ids;
    for (const CActorModel* m : g_ActorTask.GetDrawList())
        ids.push_back(m->GetActorId());
    return ids;
}

// Models at camera distances 1, 2, ... n along +z (ids 20000 + i, outside the special range).
void AddRow(int n, int32_t firstId = 20000)
{
    // An inserted model belongs to the task, which is why no test deletes one.
    for (int i = 0; i < n; ++i)
        g_ActorTask.InsertModel(new CShapedModel(firstId + i, static_cast<float>(i + 1)));
}

class ActorTaskTest : public CActorTaskFixture {};

// A released model is still counted while it fades, but FindActorModel no longer returns it. A new
// create for the same id therefore succeeds and takes its place, leaving the count at 1.
TEST_F(ActorTaskTest, ACreateWhileTheReleasedModelFadesReplacesItAtOnceAndALiveOneIsKept)
{
    CPlayerCharacter player(5);
    player.m_Base.nLookSource = 0;
    m_World.Add(player);

    // The last word asks for a fade-in; the create further down passes 0 and expects full opacity
    // at once.
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(0, 5, 0, 10, 0, 20, 1)));
    CActorModel* first = g_ActorTask.FindActorModel(5);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(6, first->m_nModelKind);
    EXPECT_EQ(0, g_ActorTask.OnModelCommand(Command(0, 5)));   // a live model stays
    EXPECT_EQ(first, g_ActorTask.FindActorModel(5));

    // Word 1 set to 1 asks for a fade, so the model is not deleted on the spot.
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(1, 5, 1)));
    EXPECT_EQ(nullptr, g_ActorTask.FindActorModel(5));
    EXPECT_EQ(1u, g_ActorTask.GetModelCount());   // fading, still held

    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(0, 5, 0, 10, 0, 20, 0)));
    CActorModel* second = g_ActorTask.FindActorModel(5);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(MODEL_LIFE_NEW, second->GetLifeState());
    EXPECT_FLOAT_EQ(1.0f, second->m_fOpacity);   // no fade-in asked
    EXPECT_EQ(1u, g_ActorTask.GetModelCount());
}

// Look source 0 gives kind 6, or kind 7 when the id is the own player's; 1 and 2 give kind 4, and
// 3 gives kind 5. Source 5 has no class, so the command answers 0 and nothing can be found.
TEST_F(ActorTaskTest, TheModelClassFollowsTheLookSourceAndAnUnknownLookMakesNone)
{
    struct Case {
        int32_t lookSource;
        uint32_t ownId;
        int result;
        int32_t kind;
    };
    const Case cases[] = {{0, 0, 1, 6}, {0, 5, 1, 7}, {1, 0, 1, 4}, {2, 0, 1, 4}, {3, 0, 1, 5}, {5, 0, 0, 0}};
    for (const Case& c : cases) {
        CPlayerCharacter player(5);
        player.m_Base.nLookSource = c.lookSource;
        m_World.Add(player);
        // Has to be set before the create command, because the model's class is chosen then.
        m_World.ownId = c.ownId;
        EXPECT_EQ(c.result, g_ActorTask.OnModelCommand(Command(0, 5))) << c.lookSource;
        const CActorModel* model = g_ActorTask.FindActorModel(5);
        EXPECT_EQ(c.kind, model ? model->m_nModelKind : 0) << c.lookSource;
        // Without this the next round's create would meet a live model for id 5 and answer 0.
        g_ActorTask.ReleaseAllModels();
    }
}

TEST_F(ActorTaskTest, ACharacterWhoseLookCannotBeMadeGetsNoModelAndAnotherActorSetsNoneUp)
{
    // Without look tables the program's look fails its initialisation.
    IActorLookFactory* kept = SetActorLookFactory(nullptr);
    CPlayerCharacter player(5);
    player.m_Base.nLookSource = 0;
    m_World.Add(player);
    // A failed create must leave nothing behind, so both the lookup and the count are checked.
    EXPECT_EQ(0, g_ActorTask.OnModelCommand(Command(0, 5, 0, 10, 0, 20, 1)));
    EXPECT_EQ(nullptr, g_ActorTask.FindActorModel(5));
    EXPECT_EQ(0u, g_ActorTask.GetModelCount());
    // The factory is global; later tests need it back.
    SetActorLookFactory(kept);

    // Id 0xA4800010 belongs to kind 12, which is no character, so Setup refuses it even with the
    // factory restored.
    CActorKind12 object(static_cast<int32_t>(0xA4800010u));
    CActorModel model(object.GetId(), 6);
    EXPECT_EQ(0, model.Setup(object, 2048, 100, nullptr, 0, 100));
}

// The row holds ids 20000 to 20500 at distances 1 to 501, one more than the cap of 500 allows.
// Cutting the last leaves 20499 at the end. In the third case 20500 is cut too but then appended
// as the target, which makes 501 entries.
TEST_F(ActorTaskTest, WithFiveHundredAndOneVisibleModelsTheCapDropsTheFarthestUnlessItIsTheTargetOfAListedOwnPlayer)
{
    struct Case {
        uint32_t ownId;     // the own player's model is the nearest when set
        int32_t target;
        size_t listed;
        int32_t last;
    };
    const Case cases[] = {
        {0, 20500, 500, 20499},        // no own player: the farthest goes, target or not
        {20000, 0, 500, 20499},        // own player listed, no target: the farthest goes
        {20000, 20500, 501, 20500},    // own player listed: the target is appended again
    };
    for (const Case& c : cases) {
        AddRow(501);
        m_World.ownId = c.ownId;
        m_World.targets[0] = c.target;
        g_ActorTask.RunFrame(0.0f);
        const std::vector<int32_t> ids = ListedIds();
        EXPECT_EQ(c.listed, ids.size());
        EXPECT_EQ(c.last, ids.back());
        g_ActorTask.ReleaseAllModels();
    }
}

// Models 301, 20000 and 20002 all lie at 5.0 and come out in that id order, although 301 was
// inserted last.
TEST_F(ActorTaskTest, TheListIsNearestFirstAndEqualDistancesKeepTheIdOrder)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Model {
        int32_t id;
        float distance;
    };
    // Ties, zero, a denormal, distances of very different size, and (special ids, never out of
    // range) an infinite one.
    const Model models[] = {{20000, 5.0f}, {20001, 2.0f}, {20002, 5.0f}, {20003, 0.0f}, {20004, 1e-20f},
                            {20005, 2.0f}, {20006, 30000.0f}, {20007, 5.5f}, {300, inf}, {301, 5.0f}};
    // The special ids are inserted after the others, so their place at the front of the list
    // without a camera shows that ids decide there and not the order of insertion.
    for (const Model& m : models)
        g_ActorTask.InsertModel(new CShapedModel(m.id, m.distance));
    g_ActorTask.RunFrame(0.0f);
    EXPECT_EQ((std::vector<int32_t>{20003, 20004, 20001, 20005, 301, 20000, 20002, 20007, 20006, 300}), ListedIds());

    // Without a camera every distance is the largest float: the id order stays.
    m_Camera.present = false;
    g_ActorTask.RunFrame(0.0f);
    EXPECT_EQ((std::vector<int32_t>{300, 301, 20000, 20001, 20002, 20003, 20004, 20005, 20006, 20007}), ListedIds());
}

// NaN compares false with every number, so a sort that relies on plain comparison could lose or
// repeat entries. The model has a special id, which keeps it from being dropped as out of range.
TEST_F(ActorTaskTest, ANaNDistanceStillListsEveryModelOnce)
{
    AddRow(6);
    g_ActorTask.InsertModel(new CShapedModel(302, std::numeric_limits<float>::quiet_NaN()));
    g_ActorTask.RunFrame(0.0f);
    std::vector<int32_t> ids = ListedIds();
    // Where the NaN model ends up is not promised, so the ids are sorted before they are compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int32_t>{302, 20000, 20001, 20002, 20003, 20004, 20005}), ids);
}

// 20015 and 20016 share the distance 1600, so their different opaque flags come from the list
// position: 15 still passes, 16 does not. For the far flag the limit itself is still near: 3200
// gives 0 and 3200.5 gives 1.
TEST_F(ActorTaskTest, DetailFlagsFollowTheFarDistanceAndTheListPosition)
{
    // Positions 0..14 near the camera, 15 and 16 at exactly half the far distance, one at
    // exactly the far distance and one just past it.
    for (int i = 0; i < 15; ++i)
        g_ActorTask.InsertModel(new CShapedModel(20000 + i, 10.0f + i));
    g_ActorTask.InsertModel(new CShapedModel(20015, 1600.0f));
    g_ActorTask.InsertModel(new CShapedModel(20016, 1600.0f));
    g_ActorTask.InsertModel(new CShapedModel(20017, 3200.0f));
    g_ActorTask.InsertModel(new CShapedModel(20018, 3200.5f));
    g_ActorTask.InsertModel(new CShapedModel(300, 5000.0f));   // special ids are drawn in full
    g_ActorTask.RunFrame(0.0f);

    struct Case {
        int32_t id;
        int32_t farFlag, opaquePass;
    };
    const Case cases[] = {{20000, 0, 1}, {20015, 0, 1}, {20016, 0, 0}, {20017, 0, 0}, {20018, 1, 0}, {300, 0, 1}};
    for (const Case& c : cases) {
        // Looked up in the task and not in the draw list, so the flags can be read whether or not
        // the model is listed.
        const CActorModel* model = g_ActorTask.FindActorModel(c.id);
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(c.farFlag, model->m_nFar) << c.id;
        EXPECT_EQ(c.opaquePass, model->m_nOpaquePass) << c.id;
    }
}

// Positions count from 0. The distances 1 to 42 are far too small to set the flag, so 20041 at
// position 41 is far through its position alone.
TEST_F(ActorTaskTest, ListPositionsPastFortyAreFar)
{
    AddRow(42);
    g_ActorTask.RunFrame(0.0f);
    EXPECT_EQ(0, g_ActorTask.FindActorModel(20040)->m_nFar);
    EXPECT_EQ(1, g_ActorTask.FindActorModel(20041)->m_nFar);
}

// At distance 0 the held-aside model would sort first. Instead the row is cut to 30 and the model
// is added after it, giving 31 entries, and it keeps full detail at a position where others lose
// the opaque pass.
TEST_F(ActorTaskTest, TheHeldAsideModelIsNeverCutByTheCapAndComesLast)
{
    AddRow(40);
    g_ActorTask.InsertModel(new CShapedModel(kHeldAsideModelId, 0.0f));
    g_ActorTask.SetDrawCap(30);
    g_ActorTask.RunFrame(0.0f);
    const std::vector<int32_t> ids = ListedIds();
    ASSERT_EQ(31u, ids.size());
    EXPECT_EQ(kHeldAsideModelId, ids.back());
    const CActorModel* held = g_ActorTask.FindActorModel(kHeldAsideModelId);
    EXPECT_EQ(0, held->m_nFar);
    EXPECT_EQ(1, held->m_nOpaquePass);
}

// Four models go in. 20001 is released before it was ever visible, so the frame deletes it, while
// 20100 is merely unlisted and still counts among the three that remain.
TEST_F(ActorTaskTest, ModelsOutOfRangeOrOutsideTheFrustumAreNotListedAndAFadedReleaseIsDeleted)
{
    m_Camera.farDistance = 50.0f;
    AddRow(2);                                                        // in range
    g_ActorTask.InsertModel(new CShapedModel(20100, 60.0f));          // beyond the far distance
    g_ActorTask.InsertModel(new CShapedModel(300, 60.0f));            // special: never out of range
    g_ActorTask.OnModelCommand(Command(1, 20001, 1));                 // released with fade
    g_ActorTask.FindActorModel(20000)->m_fOpacity = 1.0f;
    g_ActorTask.RunFrame(0.0f);
    EXPECT_EQ((std::vector<int32_t>{20000, 300}), ListedIds());
    EXPECT_EQ(3u, g_ActorTask.GetModelCount());   // the released, fully transparent model is gone
}

TEST_F(ActorTaskTest, APickHitsTheNearerModelByCameraDistanceEvenWhenTheRayMeetsTheFartherOneFirst)
{
    // The ray starts at the eye, at the height of the boxes.
    m_Camera.eye = {0.0f, 0.0f, 0.0f, 1.0f};
    // The nearer model (by camera distance) has its box farther along the ray.
    auto* nearer = new CShapedModel(20001, 100.0f);
    // The boxes are in world space and independent of the model's position, which is how the
    // nearer model can have the farther box.
    nearer->shape.vMin = {-1.0f, -1.0f, 300.0f, 1.0f};
    nearer->shape.vMax = {1.0f, 1.0f, 310.0f, 1.0f};
    auto* farther = new CShapedModel(20002, 200.0f);
    farther->shape.vMin = {-1.0f, -1.0f, 50.0f, 1.0f};
    farther->shape.vMax = {1.0f, 1.0f, 60.0f, 1.0f};
    g_ActorTask.InsertModel(nearer);
    g_ActorTask.InsertModel(farther);
    g_ActorTask.RunFrame(0.0f);

    int32_t id = 0;
    S_VECTOR4 point = {};
    // The first argument is the point on screen, not the start of the ray; the ray leaves from the
    // camera's eye along the second argument.
    ASSERT_EQ(1, g_ActorTask.PickModel({0, 0, 0, 1}, {0.0f, 0.0f, 1.0f, 0.0f}, id, point));
    EXPECT_EQ(20001, id);
    EXPECT_FLOAT_EQ(300.0f, point.z);

    // PickModels is given no array size, so both arrays must have room for kMaxPicks entries.
    int32_t ids[kMaxPicks] = {};
    S_VECTOR4 points[kMaxPicks] = {};
    uint32_t count = 0;
    ASSERT_EQ(1, g_ActorTask.PickModels({0, 0, 0, 1}, {0.0f, 0.0f, 1.0f, 0.0f}, ids, count, points));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(20001, ids[0]);
    EXPECT_EQ(20002, ids[1]);

    // Without a camera there is no eye to start from, and the pick answers 0 although the boxes
    // are still there.
    m_Camera.present = false;
    EXPECT_EQ(0, g_ActorTask.PickModel({0, 0, 0, 1}, {0.0f, 0.0f, 1.0f, 0.0f}, id, point));
}

// Names are tried before shapes. A name hit needs node 1, and its point takes x and z from that
// node and y from the model's position plus height 1: 10 + 180 = 190. The own player's box lies on
// the ray in every case, yet it counts only in selector mode 2.
TEST_F(ActorTaskTest, AClickOnANamePicksItsModelAndTheOwnPlayerIsPickedOnlyWhenFriendlyPlayersAreSought)
{
    m_Camera.eye = {0.0f, 0.0f, 0.0f, 1.0f};
    m_World.ownId = 20001;
    // The own player's box and, beside it, a named model whose box the ray misses.
    auto* own = new CShapedModel(20001, 100.0f);
    own->shape.vMin = {-1.0f, -1.0f, 100.0f, 1.0f};
    own->shape.vMax = {1.0f, 1.0f, 110.0f, 1.0f};
    auto* named = new CShapedModel(20002, 50.0f);
    named->m_vPosition = {40.0f, 10.0f, 50.0f, 1.0f};
    named->shape.vMin = {39.0f, -1.0f, 50.0f, 1.0f};
    named->shape.vMax = {41.0f, 1.0f, 52.0f, 1.0f};
    named->node1 = {41.0f, 90.0f, 52.0f, 1.0f};
    named->height = 180.0f;
    g_ActorTask.InsertModel(own);
    g_ActorTask.InsertModel(named);
    g_ActorTask.RunFrame(0.0f);
    s_NamePlates = {{20002, 300, 200, 360, 214}};
    SetModelNameHitTest(HitNamePlate);

    struct S_CASE {
        int32_t mode;
        S_VECTOR4 screen;
        bool hasNode1;
        int32_t id;
        float x, y, z;
    };
    const S_CASE cases[] = {
        {0, {320, 207, 0, 0}, true, 20002, 41.0f, 190.0f, 52.0f},   // on the name: the top above node 1
        {0, {320, 207, 0, 0}, false, 0, 0, 0, 0},                   // no node 1: the shapes decide
        {0, {10, 10, 0, 0}, true, 0, 0, 0, 0},                      // off the name: the own box is not hit
        {2, {10, 10, 0, 0}, true, 20001, 0.0f, 0.0f, 100.0f},       // friendly players sought: it is
        {1, {10, 10, 0, 0}, true, 0, 0, 0, 0},
        {3, {10, 10, 0, 0}, true, 0, 0, 0, 0},
    };
    for (const S_CASE& c : cases) {
        m_World.selectorMode = c.mode;
        // The model now belongs to the task but stays alive throughout the loop, so it can still
        // be changed through this pointer.
        named->hasNode1 = c.hasNode1;
        int32_t id = 0;
        S_VECTOR4 point = {};
        EXPECT_EQ(c.id != 0 ? 1 : 0, g_ActorTask.PickModel(c.screen, {0.0f, 0.0f, 1.0f, 0.0f}, id, point))
            << c.mode << " at " << c.screen.x;
        // On a miss the id and the point are left unchecked.
        if (c.id == 0)
            continue;
        EXPECT_EQ(c.id, id);
        EXPECT_FLOAT_EQ(c.x, point.x);
        EXPECT_FLOAT_EQ(c.y, point.y);
        EXPECT_FLOAT_EQ(c.z, point.z);
        EXPECT_FLOAT_EQ(1.0f, point.w);
    }
    // The hit test is a global hook and would otherwise stay installed for the tests that follow.
    SetModelNameHitTest(nullptr);
}

// A ride is recorded in three places: the object's list of linked models, the rider's parent link
// and the rider's body. All three must be cleared together, or the rider would go on being placed
// by an object that is leaving.
TEST_F(ActorTaskTest, RemovingAnObjectModelUnlinksTheModelsRidingOnIt)
{
    const int32_t objectId = static_cast<int32_t>(0xA2000001u);   // id class 324
    auto* object = new CShapedModel(objectId, 10.0f);
    auto* rider = new CShapedModel(20000, 10.0f);
    object->m_anLinkedModels[0] = rider->GetActorId();
    rider->m_nParentLink = objectId;
    rider->GetBody().SetParentLink(&object->GetBody(), 3);
    g_ActorTask.InsertModel(object);
    g_ActorTask.InsertModel(rider);

    // Released with a fade, so the object is still held and its list may be read below.
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(1, objectId, 1)));
    EXPECT_EQ(0, object->m_anLinkedModels[0]);
    EXPECT_EQ(0, rider->m_nParentLink);
    EXPECT_EQ(nullptr, rider->GetBody().GetParentLink()) << "the rider is no longer placed by the object";
    EXPECT_EQ(-1, rider->GetBody().GetParentNode());
}

// The box is hit where the ray enters all its slabs, at z = 10 from the origin. The ellipsoid is
// hit at its centre less its half size, 100 - 10 = 90, and missed from x = 6 because its half
// width is 5.
TEST(PickShapeTest, BoxesAndEllipsoidsAnswerTheRayParameterOfTheirFirstHit)
{
    S_PICK_SHAPE box;
    box.nKind = 0;
    box.vMin = {-1.0f, -1.0f, 10.0f, 1.0f};
    box.vMax = {1.0f, 1.0f, 12.0f, 1.0f};
    S_PICK_SHAPE ellipsoid;
    ellipsoid.nKind = 1;
    ellipsoid.vCentre = {0.0f, 0.0f, 100.0f, 1.0f};
    ellipsoid.vHalfSizes = {5.0f, 5.0f, 10.0f, 0.0f};
    struct Case {
        const S_PICK_SHAPE* shape;
        S_VECTOR4 origin, direction;
        bool hit;
        float z;
    };
    const Case cases[] = {
        {&box, {0, 0, 0, 1}, {0, 0, 1, 0}, true, 10.0f},
        {&box, {0, 0, 11, 1}, {0, 0, 1, 0}, true, 11.0f},   // an origin inside is the hit
        {&box, {0, 0, 20, 1}, {0, 0, 1, 0}, false, 0.0f},   // the box lies behind
        {&box, {5, 0, 0, 1}, {0, 0, 1, 0}, false, 0.0f},    // outside the other slabs
        {&ellipsoid, {0, 0, 0, 1}, {0, 0, 1, 0}, true, 90.0f},
        {&ellipsoid, {6, 0, 0, 1}, {0, 0, 1, 0}, false, 0.0f},
    };
    for (const Case& c : cases) {
        // Compared only after a hit, since a miss gives no point to rely on.
        S_VECTOR4 hit = {};
        EXPECT_EQ(c.hit, IntersectPickShape(*c.shape, c.origin, c.direction, hit)) << c.origin.x << "," << c.origin.z;
        if (c.hit) {
            EXPECT_NEAR(c.z, hit.z, 1e-4f);
        }
    }
}

// The pairs mark the last index accepted and the first refused: 44 for sub id 12, 24 for 11 and 32
// for 13. The -1 row shows that a negative index is refused and does not wrap round to a large
// one.
TEST_F(ActorTaskTest, ColourIndexesOutsideTheirTablesAreRefused)
{
    g_ActorTask.InsertModel(new CShapedModel(20000, 1.0f));
    struct Case {
        int32_t subId, index, result;
    };
    const Case cases[] = {{12, 44, 1}, {12, 45, 0}, {12, -1, 0}, {11, 24, 1}, {11, 25, 0}, {13, 32, 1}, {13, 33, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.result, g_ActorTask.OnModelCommand(Command(c.subId, 20000, c.index))) << c.subId << " " << c.index;
}

// The opacity arrives in hundredths, so 50 sets a target of 0.5, and the message also moves a new
// model to the shown state.
TEST_F(ActorTaskTest, OpacityMessagesShowANewModelAndUnknownIdsAnswerZero)
{
    g_ActorTask.InsertModel(new CShapedModel(20000, 1.0f));
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(17, 20000, 50)));
    const CActorModel* model = g_ActorTask.FindActorModel(20000);
    EXPECT_EQ(MODEL_LIFE_SHOWN, model->GetLifeState());
    EXPECT_FLOAT_EQ(0.5f, model->m_fTargetOpacity);
    EXPECT_EQ(0, g_ActorTask.OnModelCommand(Command(17, 20001, 50)));
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(22, 20001)));   // answers 1 regardless
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(23, 20000)));
}

TEST_F(ActorTaskTest, TheAttachPresetSwitchSkipsAReleasedModelAndTheHeldAsideOne)
{
    CPlayerCharacter live(5);
    CPlayerCharacter released(6);
    CPlayerCharacter heldAside(kHeldAsideModelId);
    for (CPlayerCharacter* player : {&live, &released, &heldAside})
        AddWithModel(*player);
    // The pointers are taken before the release, because FindActorModel would answer null for id 6
    // afterwards.
    CActorModel* models[3] = {g_ActorTask.FindActorModel(5), g_ActorTask.FindActorModel(6),
                              g_ActorTask.FindActorModel(kHeldAsideModelId)};
    for (const CActorModel* model : models)
        ASSERT_NE(nullptr, model);
    ASSERT_EQ(1, g_ActorTask.OnModelCommand(Command(1, 6, 1)));   // fading out, still held
    ASSERT_EQ(3u, g_ActorTask.GetModelCount());
    struct Case {
        int32_t id, flag, result;
        int32_t presets[3];
    };
    // Flag 1 selects preset 3 and flag 0 preset 2. Each row checks all three models, so the last
    // three rows also prove that a refused command leaves the live model's 2 alone. Id 7 has no
    // model.
    const Case cases[] = {{5, 1, 1, {3, 0, 0}},
                          {5, 0, 1, {2, 0, 0}},
                          {6, 1, 0, {2, 0, 0}},
                          {kHeldAsideModelId, 1, 0, {2, 0, 0}},
                          {7, 1, 0, {2, 0, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, g_ActorTask.OnModelCommand(Command(6, c.id, c.flag))) << c.id;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.presets[i], models[i]->m_nAttachPreset) << c.id << " model " << i;
    }
}

// The trail's length in seconds travels as a float packed into the second payload word.
TEST_F(ActorTaskTest, AKnockBackStartsTheTrailOfTheModelsBehaviour)
{
    g_ActorTask.InsertModel(new CShapedModel(20000, 1.0f));
    CActorModel* model = g_ActorTask.FindActorModel(20000);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(0, model->GetBehaviour().IsTrailActive());
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(
                     S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, 21, 20000, FloatToPayload(0.5f))));
    EXPECT_EQ(1, model->GetBehaviour().IsTrailActive());
    // The first frame of the trail only takes the reference point.
    EXPECT_FLOAT_EQ(-1.0f, model->GetBehaviour().GetStepTimer());
}

TEST_F(ActorTaskTest, ADashNoticeGivesTheModelsTrailHalfASecond)
{
    CPlayerCharacter player(5);
    AddWithModel(player);
    CActorModel* model = g_ActorTask.FindActorModel(5);
    ASSERT_NE(nullptr, model);
    // Drops the messages from making the model, so what is counted below comes from the dash.
    m_Spy.received.clear();
    CPlayerController controller;
    const int32_t point[3] = {3000, 0, 0};
    controller.OnDashNotice(&player, point);
    std::vector<S_TASK_MESSAGE> trails;
    std::copy_if(m_Spy.received.begin(), m_Spy.received.end(), std::back_inserter(trails),
                 [](const S_TASK_MESSAGE& m) { return m.nSubId == 21; });
    ASSERT_EQ(1u, trails.size());
    const S_TASK_MESSAGE& trail = trails[0];
    EXPECT_EQ(5, static_cast<int32_t>(trail.anParam[0]));
    EXPECT_FLOAT_EQ(0.5f, PayloadToFloat(trail.anParam[1]));
    // The trail lasts for the frames of half a second and ends with the next one.
    S_BEHAVIOUR_FRAME frame;
    frame.nActorId = 5;
    // 29 frames of 1/60 make about 0.483 seconds, still inside the half second. The next step of
    // 2/60 brings it to about 0.517, clearly past the end, so the result does not hang on rounding
    // at exactly 0.5.
    for (int i = 0; i < 29; ++i) {
        model->GetBehaviour().Update(frame, 1.0f / 60.0f);
        ASSERT_EQ(1, model->GetBehaviour().IsTrailActive()) << "frame " << i;
    }
    model->GetBehaviour().Update(frame, 2.0f / 60.0f);
    EXPECT_EQ(0, model->GetBehaviour().IsTrailActive());
}

// The character's visual keeps its own note of having a model. It has to be told when command 19
// removes them all, or it would go on referring to one that is gone.
TEST_F(ActorTaskTest, ReleasingAllModelsTellsEveryHolder)
{
    CPlayerCharacter player(5);
    player.m_Base.nLookSource = 0;
    m_World.Add(player);
    ASSERT_EQ(1, player.GetVisual().Create(player));
    ASSERT_TRUE(player.GetVisual().HasModel());
    EXPECT_EQ(1, g_ActorTask.OnModelCommand(Command(19, 0)));
    EXPECT_FALSE(player.GetVisual().HasModel());
    EXPECT_EQ(0u, g_ActorTask.GetModelCount());
}

} // namespace

namespace {

class PlaceActorModelTest : public CActorTaskFixture {};

// Id 0 answers 1 although no such model was inserted, while the unknown id 20001 answers 0. A
// successful call marks the model as placed and sets its target opacity to 1, so placing also
// brings it into view.
TEST_F(PlaceActorModelTest, PlacesAnExistingModelAndAnswersZeroWithoutOne)
{
    g_ActorTask.InsertModel(new CActorModel(20000, 4));
    EXPECT_EQ(1, PlaceActorModel(0, {1, 2, 3, 1}, {0, 0, 1, 1}));
    EXPECT_EQ(0, PlaceActorModel(20001, {1, 2, 3, 1}, {0, 0, 1, 1}));
    EXPECT_EQ(1, PlaceActorModel(20000, {10, 20, 30, 1}, {1, 0, 0, 1}));
    const CActorModel* model = g_ActorTask.FindActorModel(20000);
    EXPECT_EQ(1, model->m_nPlaced);
    EXPECT_FLOAT_EQ(1.0f, model->m_fTargetOpacity);
    EXPECT_FLOAT_EQ(10.0f, model->m_vPosition.x);
    EXPECT_FLOAT_EQ(20.0f, model->m_vPosition.y);   // no terrain: the given height stays
    EXPECT_FLOAT_EQ(1.0f, model->m_vFacing.x);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
