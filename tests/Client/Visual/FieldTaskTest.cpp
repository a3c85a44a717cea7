// The field task over writer-made field resources: camera slots, map changes with the object
// nodes and id counters, the octree cull and effect walk, and the picks along a camera ray.
#include <gtest/gtest.h>

#include <cstring>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/FieldServices.h"
#include "Client/Base/RootTask.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/GameScreenPicking.h"
#include "Support/CollisionQuads.h"
#include "Support/GroundFixture.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/World/FieldDataWriters.h"
#include "tools/DataWriters/Models/ObjectGeometryWriter.h"

#include <algorithm>
#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// These tests drive the global field task through its messages and check what it does with small
// resources built in memory. The fixture attaches the task to the root task, fills the ground
// fixture's file map, installs recording fakes and sends the start message. A map change then
// loads the placement, object list and object types named by the map entry, and the cull, effect
// and pick tests work on what it loaded. The task, its state block and the camera pointer are
// globals shared by the tests, so the teardown puts them back.
class CPlainCamera : public CGameCamera {
public:
    void Rotate(float, float) override {}
    void Zoom(float, int32_t, int32_t) override {}
    int32_t SetTarget(int32_t, int32_t) override { return 0; }
};

// This does not own its camera: a test points it at one on its own stack. TestCamera ignores the
// slot number, so a filled pointer means every slot has a camera and null means none has.
CPlainCamera* s_pCamera = nullptr;
CGameCamera* TestCamera(int32_t)
{
    return s_pCamera;
}

// Map 5 names placement 3, object list 4 and object types 6; map 8 has an empty placement.
bool TestMapEntry(uint16_t key, S_ZONE_RECORD& entry)
{
    // The entry is cleared before the key is looked at, so a refused key leaves nothing behind but
    // its own id. Every key other than 5 is answered with false.
    entry = {};
    entry.nZoneId = key;
    if (key == 5) {
        entry.nPlacement = 3;
        entry.nObjectList = 4;
        entry.nObjectType = 6;
        entry.nCreationValue = 77;
        return true;
    }
    return false;
}

class CFakeCreator : public IMapObjectCreator {
public:
    int32_t CreateMapObject(int32_t id, const uint8_t* pTemplate, uint32_t objectType, uint32_t creationValue,
                            uint32_t placementKey) override
    {
        // The object type and creation value are kept beside the id so that a test can tell them
        // apart: map 5 gives 6 and 77 here.
        created.push_back({id, static_cast<int32_t>(objectType), static_cast<int32_t>(creationValue)});
        keys.push_back(placementKey);
        // The template arrives as raw bytes, so its first 16 floats are copied out instead of
        // being read through a cast pointer. Elements 0, 5, 10 and 15 are the diagonal, and an
        // identity matrix adds up to 4.
        float transform[16];
        std::memcpy(transform, pTemplate, sizeof(transform));
        templates.push_back(transform[0] + transform[5] + transform[10] + transform[15]);
        // The answer differs from the id that was asked for, so a test can see which of the two
        // the field task remembers: asked with 4, it must keep 1004.
        return id + 1000;
    }
    void SendCommand(int32_t id, int32_t command) override { commands.push_back({id, command}); }
    std::vector<std::array<int32_t, 3>> created;
    std::vector<uint32_t> keys;
    std::vector<float> templates;   // the trace of each template's transform
    std::vector<std::array<int32_t, 2>> commands;
};

class CFakeEffects : public IFieldEffects {
public:
    bool FindEffectSetEntry(uint32_t effectSet, uint32_t& range, int32_t& repeat) override
    {
        // Every set gets the range 30, which reaches the start calls squared, as 900. Only set 1
        // repeats, so it arrives at StartLooping and set 2 at StartOneShot.
        range = 30;
        repeat = effectSet == 1 ? 1 : 0;
        return true;
    }
    void StartLooping(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2) override
    {
        started.push_back({static_cast<float>(entry.nEffectSet), value, range2});
    }
    void StartOneShot(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2) override
    {
        started.push_back({static_cast<float>(entry.nEffectSet), value, range2});
    }
    // Both start calls append to this one list, so the order between looping and one-shot effects
    // can be checked too. Each element holds the effect set, the value and the squared range.
    std::vector<std::array<float, 3>> started;
};

// Answers each node by its box's min x.
class CBoxAnswers : public IFieldBoxTest {
public:
    // The answers are 0 for outside, 1 for inside and 2 for intersecting. Looking a float up by
    // exact value works because the test boxes start at small whole numbers; a box without an
    // answer counts as outside.
    std::map<float, int32_t> answers;
    int32_t TestBox(const float boxMin[3], const float[3]) const override
    {
        const auto it = answers.find(boxMin[0]);
        return it == answers.end() ? 0 : it->second;
    }
};

// The box starts at x = id, which makes the first float of a built node its name: CBoxAnswers and
// the cull test both recognise nodes by it. List A gets offset 0 and list B offset 4, so an entry
// also shows which list it came from.
tools::S_MOT_NODE_DESC Node(float id, bool listA, bool listB)
{
    tools::S_MOT_NODE_DESC n;
    n.box = {id, 0, 0, id + 1, 1, 1};
    if (listA)
        n.data[0] = tools::FieldBlockList({{static_cast<int32_t>(id), 0}});
    if (listB)
        n.data[1] = tools::FieldBlockList({{static_cast<int32_t>(id), 4}});
    return n;
}

// Root 0 (lists A and B) with children 7 (node 1, whose child 0 is node 4), 3 (node 2) and 0
// (node 3, list B only); node 4 carries a looping (set 1) and a one-shot (set 2) effect, node 2
// one far away.
tools::Bytes Octree()
{
    // A node's place in this vector is the number that the child links below use, so the order
    // must stay as it is when nodes are added.
    std::vector<tools::S_MOT_NODE_DESC> nodes = {Node(0, true, true), Node(1, true, false), Node(2, true, false),
                                                 Node(3, false, true), Node(4, true, false)};
    nodes[0].children[7] = 1;
    nodes[0].children[3] = 2;
    nodes[0].children[0] = 3;
    nodes[1].children[0] = 4;
    nodes[4].data[2] = tools::FieldEffectList({{1, 1, {4, 0, 0}}, {2, 1, {4, 0, 0}}});
    // The box moves along with the far effect. From here on the node is recognised by 5000 instead
    // of 2, and CBoxAnswers puts it outside because it has no answer for that value.
    nodes[2].box = {5000, 0, 0, 5001, 1, 1};
    nodes[2].data[2] = tools::FieldEffectList({{1, 1, {5000, 0, 0}}});
    // The counter block starts id B at 40, which the map change test reads back from the field
    // state.
    return tools::BuildMot(tools::FieldIdCounterBlock(40), nodes);
}

// Three object types cover the three ways an object can go at a map change: type 1 becomes a plain
// node, type 2 an extended node, and type 5 is handed to the map object creator.
tools::Bytes ObjectTypes()
{
    tools::S_OPF_ENTRY_DESC plain, extended, created;
    plain.nKey = 0x11;
    plain.nType = 1;
    extended.nKey = 0x12;
    extended.nType = 2;
    created.nKey = 0x15;
    created.nType = 5;
    return tools::BuildOpf({plain, extended, created});
}

class FieldTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_RootTask.AddChild(&g_FieldTask);
        g_FieldTask.SetMapEntryLookup(TestMapEntry);
        g_FieldTask.SetCameraLookup(TestCamera);
        // The resources have to be in the file map before a map change asks for them. The numbers
        // 3 and 6, and 4 in SetObjects, are the ones TestMapEntry gives for map 5.
        m_Ground.Files()[kMotGroup + 3] = Octree();
        m_Ground.Files()[kOpfGroup + 6] = ObjectTypes();
        SetObjects(3, {{100, 0x11}, {101, 0x12}, {102, 0x15}});
        SetMapObjectCreator(&m_Creator);
        SetFieldEffects(&m_Effects);
        static_cast<CTaskNode&>(g_FieldTask).HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_NONE, 0));
        // A completion message is set so that a map change has something to post; the tests count
        // it in the posted queue.
        g_FieldTask.SetCompletionMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 3, 997, 6));
        // Whatever the setup posted is dropped, so a later queue size of 1 can only come from the
        // test's own map change.
        PostedQueueClear();
    }
    void TearDown() override
    {
        // The task ends first, while the lookups, the creator and the effects of this fixture are
        // still installed. They are unhooked afterwards, before the fixture's members are
        // destroyed and the global pointers to them would dangle.
        g_FieldTask.OnDestroy();
        g_FieldTask.SetCompletionMessage(S_TASK_MESSAGE());
        g_FieldTask.SetMapEntryLookup(nullptr);
        g_FieldTask.SetCameraLookup(nullptr);
        g_FieldTask.Detach();
        // The state block outlives the fixture, so values such as the placement id or the defaults
        // written by the height test would otherwise reach the next test.
        g_FieldState = {0, 0, 0, 0, 0, {0, 0, 0}, 0, -1, -1};
        SetMapObjectCreator(nullptr);
        SetFieldEffects(nullptr);
        PostedQueueClear();
        s_pCamera = nullptr;
    }
    // The count word is given apart from the objects, because the field task uses it twice: as the
    // number of objects to read and as the last id A in use. A test can therefore make it disagree
    // with the table.
    void SetObjects(uint32_t countWord, const std::vector<std::array<uint32_t, 2>>& objects)
    {
        tools::Bytes table = tools::OlfObjectTable(objects);
        // Overwrites the table's first four bytes with the count word, lowest byte first: 3
        // becomes 03 00 00 00, and 0xFFFFFFFF becomes four bytes of FF.
        for (int i = 0; i < 4; ++i)
            table[i] = static_cast<uint8_t>(countWord >> (8 * i));
        m_Ground.Files()[kOlfGroup + 4] = tools::BuildOlf(table);
    }
    // The message is handled before the call returns, so its effects can be checked on the next
    // line. Sub id 0 steps to the next camera slot, 1 selects the slot in the word and 2 changes
    // to the map in the word.
    int Send(int32_t subId, TaskPayloadWord word = 0)
    {
        S_TASK_MESSAGE msg(kTaskField, TASK_KIND_DATA, subId, word);
        return SendTaskMessage(msg);
    }

    testing_support::CGroundFixture m_Ground;
    CFakeCreator m_Creator;
    CFakeEffects m_Effects;
};

} // namespace

TEST_F(FieldTaskTest, CameraSlotsCycleThroughTheSevenCamerasAndRefuseOthers)
{
    EXPECT_EQ(kFieldNoCameraSlot, g_FieldTask.GetCameraSlot()) << "none after the start";
    // The rows form one sequence, each starting from the slot the row before left. Stepping on
    // from 6 wraps to 0 and then reaches 1; the words 7, 8 and -1 are refused and leave 1 in
    // place; 3 is taken. A refused word still answers 1, so only the slot tells the difference.
    struct Case {
        int32_t subId;
        TaskPayloadWord word;
        int32_t slot;
    } cases[] = {{1, 6, 6}, {0, 0, 0}, {0, 0, 1}, {1, 7, 1}, {1, 8, 1}, {1, -1, 1}, {1, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(1, Send(c.subId, c.word));
        EXPECT_EQ(c.slot, g_FieldTask.GetCameraSlot()) << c.subId << " " << c.word;
    }
}

TEST_F(FieldTaskTest, AMapChangeMakesANodePerObjectAndCompletesEvenWithoutAnEntry)
{
    EXPECT_EQ(1, Send(2, 5));
    EXPECT_EQ(1u, PostedQueueSize()) << "the completion";
    EXPECT_EQ(3, g_FieldState.nPlacementId);
    // Objects of types 1 and 2 are found under the ids written in the object list, 100 and 101.
    // They take nothing from the id A counter.
    auto* plain = dynamic_cast<CFieldObjectTask*>(g_RootTask.FindInTree(kTaskClassPlacedObject, 100));
    auto* extended = dynamic_cast<CFieldObjectTask*>(g_RootTask.FindInTree(kTaskClassPlacedObject, 101));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(extended, nullptr);
    EXPECT_FALSE(plain->IsExtended());
    EXPECT_TRUE(extended->IsExtended());
    EXPECT_EQ(nullptr, g_RootTask.FindInTree(kTaskClassPlacedObject, 102)) << "type 5 goes to the creator";
    // The count word 3 is the last id A; the created object takes 4, is remembered and placed.
    ASSERT_EQ(1u, m_Creator.created.size());
    EXPECT_EQ(4, m_Creator.created[0][0]);
    EXPECT_EQ(6, m_Creator.created[0][1]);
    EXPECT_EQ(77, m_Creator.created[0][2]);
    EXPECT_EQ(0x15u, m_Creator.keys[0]) << "the list entry's key names its type entry";
    EXPECT_FLOAT_EQ(4.0f, m_Creator.templates[0]) << "the default template is the identity";
    // The task remembers the id the creator answered, 4 + 1000, and not the one it had asked for.
    EXPECT_EQ(std::vector<int32_t>{1004}, g_FieldTask.CreatedIds());
    ASSERT_EQ(1u, m_Creator.commands.size());
    EXPECT_EQ(10, m_Creator.commands[0][1]);
    EXPECT_EQ(40, g_FieldState.nNextObjectIdB);
    // The counter holds the last id given out and is raised before it is returned, so 40 in the
    // state gives 41.
    EXPECT_EQ(41, g_FieldTask.NextObjectIdB());
    // No data table is loaded here, so the kind falls back to 1.
    EXPECT_EQ(1, g_FieldTask.GetMapKind());

    // A key without an entry keeps the map and still posts the completion.
    PostedQueueClear();
    EXPECT_EQ(1, Send(2, 9));
    EXPECT_EQ(1u, PostedQueueSize());
    EXPECT_EQ(3, g_FieldState.nPlacementId);
    EXPECT_NE(nullptr, g_RootTask.FindInTree(kTaskClassPlacedObject, 100));
}

TEST_F(FieldTaskTest, AnExhaustedIdCounterCreatesNoObjectAndTheCountStopsAtTheTable)
{
    // Count word -1: id A is exhausted, and the loop runs over the three pairs the table holds.
    SetObjects(0xFFFFFFFFu, {{100, 0x11}, {101, 0x12}, {102, 0x15}});
    EXPECT_EQ(1, Send(2, 5));
    EXPECT_TRUE(m_Creator.created.empty());
    // An answer of 0 means that no id is left. The type 5 object needs such an id and is dropped,
    // while the two placed objects bring their ids from the list and still get their nodes.
    EXPECT_EQ(0, g_FieldTask.NextObjectIdA());
    EXPECT_NE(nullptr, g_RootTask.FindInTree(kTaskClassPlacedObject, 100));
    EXPECT_NE(nullptr, g_RootTask.FindInTree(kTaskClassPlacedObject, 101));
}

TEST_F(FieldTaskTest, TheCullCollectsWholeSubtreesAndWalksIntersectingChildrenSevenToZero)
{
    ASSERT_EQ(1, Send(2, 5));
    // The block can only be fetched after the map change above has loaded placement 3.
    uint8_t* block = GetMotResource(3);
    ASSERT_NE(block, nullptr);
    CBoxAnswers test;
    // Node 4 is marked as outside on purpose. It still has to appear in list A, which shows that
    // the children of a node that is inside are collected without a test of their own.
    test.answers = {{0.0f, 2}, {1.0f, 1}, {2.0f, 0}, {3.0f, 2}, {4.0f, 0}};
    g_FieldTask.CullNode(test, block, GetMotRoot(block), 0);
    std::vector<float> a, b;
    for (const uint8_t* node : g_FieldTask.ListA())
        a.push_back(reinterpret_cast<const float*>(node)[0]);
    for (const uint8_t* node : g_FieldTask.ListB())
        b.push_back(reinterpret_cast<const float*>(node)[0]);
    // Root intersects; child 7 (node 1) is inside, so its child node 4 comes along untested;
    // child 3 (node 2) is outside; child 0 (node 3) intersects and has list B only.
    EXPECT_EQ((std::vector<float>{0, 1, 4}), a);
    EXPECT_EQ((std::vector<float>{0, 3}), b);
    // The two lists hold five entries together, but the root is in both and counts once, which
    // leaves nodes 0, 1, 4 and 3.
    EXPECT_EQ(4u, g_FieldTask.GetVisibleBlockCount());
    uint32_t count = 0;
    // Block 3 is the last one reached, node 3. Its piece has offset 4, so the pieces come from
    // list B; the objects of a block come from list A.
    const S_FIELD_BLOCK_ENTRY* pieces = g_FieldTask.GetVisibleBlockPieces(3, count);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(3, pieces[0].nBlockId);
    EXPECT_EQ(4, pieces[0].nOffset);

    test.answers[0.0f] = 0;
    // CullNode appends to the lists and does not clear them. The three entries are those of the
    // first walk, so the size would grow if the outside root added anything.
    g_FieldTask.CullNode(test, block, GetMotRoot(block), 0);
    EXPECT_EQ(3u, g_FieldTask.ListA().size()) << "an outside root adds nothing";
}

// A lake at height 0 seen from 500 above, looking down at a point 1000 ahead: node 1 floats on
// the water there, node 2 stands 600 to 700 high 2000 ahead (above the view, but in the mirrored
// view, which looks up from 500 below the water), node 3 is node 2's image under the water.
tools::Bytes LakeOctree()
{
    std::vector<tools::S_MOT_NODE_DESC> nodes(4);
    // The root's box encloses the other three, from -800 to 800 in height and back to 2100 ahead,
    // so the walk gets past it to its children. It carries no blocks itself.
    nodes[0].box = {-100, -800, -2100, 100, 800, 0};
    // From the eye at 500 the line of sight falls 500 per 1000 and is at -500 when 2000 ahead:
    // node 3 lies 100 to 200 below it, node 2 lies 1100 to 1200 above. Mirrored, the line rises to
    // 500 there, and the two nodes change places.
    const std::array<float, 6> boxes[3] = {{-50, -10, -1050, 50, 10, -950},
                                           {-50, 600, -2050, 50, 700, -1950},
                                           {-50, -700, -2050, 50, -600, -1950}};
    for (int i = 1; i <= 3; ++i) {
        nodes[i].box = boxes[i - 1];
        // The block id equals the node number, so the id lists in the test can be read as lists of
        // nodes.
        nodes[i].data[0] = tools::FieldBlockList({{i, 0}});
        nodes[0].children[i - 1] = i;
    }
    return tools::BuildMot(tools::FieldIdCounterBlock(40), nodes);
}

std::vector<int32_t> VisibleBlockIds(const IFieldScene& scene)
{
    std::vector<int32_t> ids;
    for (uint32_t b = 0; b < scene.GetVisibleBlockCount(); ++b) {
        uint32_t count = 0;
        const S_FIELD_BLOCK_ENTRY* entries = scene.GetVisibleBlockObjects(b, count);
        // A visible block may have no object list, as with the lake's root, so the pointer is
        // checked before the entries are read.
        for (uint32_t k = 0; entries && k < count; ++k)
            ids.push_back(entries[k].nBlockId);
    }
    // Sorting makes the comparison independent of the order in which the cull walks the children.
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(FieldTaskTest, ARefreshForTheMirroredCameraLeavesTheBlocksThatCameraSees)
{
    // This replaces the fixture's octree under the same number, and has to happen before the map
    // change loads it.
    m_Ground.Files()[kMotGroup + 3] = LakeOctree();
    ASSERT_EQ(1, Send(2, 5));
    ASSERT_EQ(1, Send(1, 0));
    CPlainCamera camera;
    s_pCamera = &camera;
    camera.Setup(S_VECTOR4{0, 500, 0, 1}, S_VECTOR4{0, 0, -1000, 1}, S_VECTOR4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f,
                 40000.0f, 1.0f, 1.0f);
    // The matrices and then the frustum planes are built for the main view, because the cull in
    // the draw walk depends on the camera being complete.
    camera.UpdateMatrices(true, true);
    camera.UpdateFrustum(1);
    IFieldScene& scene = g_FieldTask;

    // The draw walk culls for the slot camera: the floating block and the image under the water.
    g_FieldTask.Draw();
    EXPECT_EQ((std::vector<int32_t>{1, 3}), VisibleBlockIds(scene));

    // Mirrored at the water as the reflection does it: only the matrices are rebuilt, the
    // camera's own planes still belong to the main view.
    const struct {
        const char* what;
        float eyeY, targetY, targetZ;
        std::vector<int32_t> ids;
    } cases[] = {
        {"the mirrored view sees the high block over the water", -500.0f, 0.0f, -1000.0f, {1, 2}},
        {"the view given back sees the main view's blocks again", 500.0f, 0.0f, -1000.0f, {1, 3}},
        {"a view turned away from the lake sees none", 500.0f, 0.0f, 1000.0f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row sets every value that any row changes, so no row depends on the view left by
        // the one before.
        camera.vEye.y = c.eyeY;
        camera.vTarget.y = c.targetY;
        camera.vTarget.z = c.targetZ;
        camera.Update(true, true);
        // The refresh has to take its view from the camera's matrices. If it used the planes,
        // which still describe the main view, the first row would give 1 and 3 instead of 1 and 2.
        scene.RefreshVisibility(camera);
        EXPECT_EQ(c.ids, VisibleBlockIds(scene));
    }

}

TEST_F(FieldTaskTest, EffectsStartWithinTheFarRangeAndOneShotsOnlyOnce)
{
    ASSERT_EQ(1, Send(2, 5));
    uint8_t* block = GetMotResource(3);
    ASSERT_NE(block, nullptr);
    const S_VECTOR4 eye = {0, 0, 0, 1};
    // Two walks stand for two frames. With a far range of 100 the effects of node 4, 4 units away,
    // qualify in both, and the one-shot has to remember that it has already started.
    g_FieldTask.UpdateNodeEffects(eye, 100.0f, block, GetMotRoot(block), 0);
    g_FieldTask.UpdateNodeEffects(eye, 100.0f, block, GetMotRoot(block), 0);
    // Node 4's looping effect twice, its one-shot once; node 2's effect lies 5000 away.
    ASSERT_EQ(3u, m_Effects.started.size());
    EXPECT_EQ(1.0f, m_Effects.started[0][0]);
    EXPECT_EQ(1.0f, m_Effects.started[0][1]);
    EXPECT_EQ(900.0f, m_Effects.started[0][2]) << "the range is squared once";
    EXPECT_EQ(2.0f, m_Effects.started[1][0]);
    EXPECT_EQ(60.0f, m_Effects.started[1][1]);
    EXPECT_EQ(1.0f, m_Effects.started[2][0]);
}

TEST_F(FieldTaskTest, PicksTakeTheNearerOfTheWallStepAndTheFaceSegment)
{
    // One piece (8): a floor at 0 over 0..512 and a wall edge along x = 300.
    tools::S_COLLISION_PIECE_DESC p;
    p.nIndex = 8;
    p.nDepth = 2;
    p.extent = {512.0f, 200.0f, 512.0f};
    testing_support::AddCollisionQuad(p, 0, 0, 512, 512, 0.0f, 3, 3, false);
    p.vertices.push_back({300, 0, 0});
    p.vertices.push_back({300, 0, 512});
    // The edge joins vertices 4 and 5, the two pushed just above. The numbers hold because the
    // quad, added first, has taken 0 to 3.
    p.edges.push_back({0, 4, 5, 0});
    ASSERT_TRUE(m_Ground.LoadMainCollision({p}));
    CPlainCamera camera;
    camera.vEye = {200, 100, 150, 1};
    s_pCamera = &camera;
    Send(1, 0);
    struct Case {
        const char* what;
        // From the eye at (200, 100) the slope -2 reaches the floor at x = 250, before the wall at
        // 300. The slope -0.5 would reach the floor only at 400, so the wall is hit first, at a
        // height of 50. A ray with no horizontal part finds nothing, even above the floor.
        S_VECTOR4 direction;
        int result;
        float x, nx, ny;
    } cases[] = {
        {"straight down", {0, -1, 0, 0}, 0, 0, 0, 0},
        {"the floor before the wall", {1, -2, 0, 0}, 1, 250, 0, 1},
        {"the wall before the floor", {1, -0.5f, 0, 0}, 1, 300, -1, 0},
        {"upward past the wall", {-1, 0.5f, 0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The id starts at -1, so the 0 checked below shows that a hit on the ground writes it.
        int32_t id = -1;
        S_VECTOR4 point = {}, normal = {};
        EXPECT_EQ(c.result, g_FieldTask.PickRay(c.direction, id, point, normal));
        if (c.result) {
            EXPECT_NEAR(c.x, point.x, 2.0f);
            EXPECT_NEAR(c.nx, normal.x, 1e-4f);
            EXPECT_NEAR(c.ny, normal.y, 1e-4f);
            EXPECT_EQ(0, id);
        }
    }
    // Slot 6 is a valid slot, but with the pointer cleared the lookup returns null, and the pick
    // has to answer 0 without a camera.
    Send(1, 6);
    s_pCamera = nullptr;
    int32_t id = 0;
    S_VECTOR4 point = {}, normal = {};
    EXPECT_EQ(0, g_FieldTask.PickRay({1, -2, 0, 0}, id, point, normal)) << "no camera in the slot";
}

TEST_F(FieldTaskTest, TheGamesScreenPickingTestsActorsFieldObjectsAndTheGroundAndReadsTheGroundHeight)
{
    tools::S_COLLISION_PIECE_DESC p;
    p.nIndex = 8;
    p.nDepth = 2;
    p.extent = {512.0f, 200.0f, 512.0f};
    testing_support::AddCollisionQuad(p, 0, 0, 512, 512, 20.0f, 3, 3, false);
    ASSERT_TRUE(m_Ground.LoadMainCollision({p}));
    CPlainCamera camera;
    camera.vEye = {200, 100, 150, 1};
    s_pCamera = &camera;
    Send(1, 0);
    CGameScreenPicking picking;
    picking.SetCameraLookup(TestCamera);

    // The index is the pick category. Only 0, 2 and 4 have a tester.
    const bool testers[] = {true, false, true, false, true};
    for (int32_t category = 0; category < 5; ++category)
        EXPECT_EQ(testers[category], picking.HasTester(category)) << "category " << category;

    S_SCREEN_PICK_HIT ground;
    picking.Test(PICK_GROUND, camera.vEye, {1, -2, 0, 0}, ground);
    ASSERT_TRUE(ground.bHit);
    // The floor lies 80 below the eye, and the ray moves 1 sideways for every 2 down, so it lands
    // at x = 200 + 40.
    EXPECT_NEAR(240.0f, ground.vPosition.x, 2.0f);
    EXPECT_NEAR(1.0f, ground.vNormal.y, 1e-4f);
    S_SCREEN_PICK_HIT sky;
    picking.Test(PICK_GROUND, camera.vEye, {1, 0.5f, 0, 0}, sky);
    EXPECT_FALSE(sky.bHit);
    S_SCREEN_PICK_HIT actor;
    picking.Test(PICK_ACTORS, camera.vEye, {1, -2, 0, 0}, actor);
    EXPECT_FALSE(actor.bHit) << "no actor models";
    S_SCREEN_PICK_HIT objects;
    picking.Test(PICK_FIELD_OBJECTS, camera.vEye, {1, -2, 0, 0}, objects);
    EXPECT_FALSE(objects.bHit) << "no terrain under the objects";
    // Flat terrain at 10 now lies under the collision floor at 20. The same ray drops 90 to reach
    // it and lands at x = 245. The floor above does not stop it, because this category does not
    // test the collision pieces.
    m_Ground.SetFlatTerrain(10.0f, 128);
    picking.Test(PICK_FIELD_OBJECTS, camera.vEye, {1, -2, 0, 0}, objects);
    ASSERT_TRUE(objects.bHit);
    EXPECT_NEAR(245.0f, objects.vPosition.x, 0.5f);
    EXPECT_NEAR(10.0f, objects.vPosition.y, 0.5f);
    EXPECT_FLOAT_EQ(1.0f, objects.vNormal.y);
    EXPECT_EQ(0, objects.nId);

    float height = 0.0f;
    S_VECTOR4 normal = {};
    // Asked from a height of 70, the answer is the collision floor at 20 and not the terrain at
    // 10.
    ASSERT_TRUE(picking.GetGroundHeight({240.0f, 70.0f, 150.0f, 1.0f}, height, normal));
    EXPECT_NEAR(20.0f, height, 0.6f);
    EXPECT_NEAR(1.0f, normal.y, 1e-4f);

    // A ray needs the slot's camera and a back buffer to aim through.
    S_VECTOR4 eye = {}, direction = {};
    // The lookup does return a camera for slot 6 here, so it is the missing device that makes this
    // call fail.
    EXPECT_FALSE(picking.GetPickingRay(6, 10, 10, eye, direction)) << "no device here";
    s_pCamera = nullptr;
    EXPECT_FALSE(picking.GetPickingRay(0, 10, 10, eye, direction));
    Send(1, 6);
}

TEST_F(FieldTaskTest, TheMapKindComesFromTheMapTableAndKindThreeIsTheSpecialOne)
{
    // The map table 0x6B09FF94: map 5 is of kind 3.
    tools::DataTableSpec maps;
    tools::DataRow row;
    row.keys = {5};
    row.cells = {tools::DataCell::MakeInt(3)};
    maps.rows.push_back(row);
    std::vector<uint8_t> table, master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(maps, table, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0x6B09FF94u, table}}, master, error)) << error;
    // The tables have to be loaded before the map change, which is when the task looks up the
    // kind.
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    EXPECT_EQ(1, Send(2, 5));
    EXPECT_EQ(3, g_FieldTask.GetMapKind());
    EXPECT_FALSE(g_FieldTask.IsSpecialMap()) << "kind 3 clears the world rendering's flag";
    EXPECT_EQ(1, CFieldTask::LookUpMapKind(6)) << "a map without a row is of kind 1";
    // With the table gone, a second change to the same map looks the kind up again and falls back
    // to 1, which sets the flag again. Unloading also keeps the global registry from carrying the
    // table into other tests.
    g_DataTableRegistry.Unload();
    EXPECT_EQ(1, Send(2, 5));
    EXPECT_EQ(1, g_FieldTask.GetMapKind());
    EXPECT_TRUE(g_FieldTask.IsSpecialMap());
}

namespace {

// A sound manager that only counts how often the positioned sounds are released.
class CPositionedSoundCounter : public ISoundManager {
public:
    CPositionedSoundCounter() : m_pPrevious(InstallSoundManager(this)) {}
    ~CPositionedSoundCounter() override { InstallSoundManager(m_pPrevious); }
    int Start(void* const*) override { return 1; }
    void LoadTables() override {}
    bool EnterArea(uint32_t) override { return true; }
    void Update(float) override {}
    void ApplyVolumeOptions(int) override {}
    void StopAll() override {}
    void Stop() override {}
    void Shutdown() override {}
    bool KeepsSoundInBackground() const override { return false; }
    bool HasLock() const override { return false; }
    void EnterWorldMusic() override {}
    uint32_t GetServiceThreadId() const override { return 0; }
    void PlayInterfaceSound(uint32_t) override {}
    int PlayActorSound(uint32_t, uint32_t) override { return 0; }
    void ReleasePositionedSounds() override { ++released; }

    int released = 0;

private:
    // The manager to put back. It is only borrowed and never deleted here.
    ISoundManager* m_pPrevious;
};

} // namespace

TEST_F(FieldTaskTest, ALoadedMapChangeAndTheTasksEndReleaseThePositionedSounds)
{
    CPositionedSoundCounter sound;
    EXPECT_EQ(1, Send(2, 5));
    EXPECT_EQ(1, sound.released);
    EXPECT_EQ(1, Send(2, 9)) << "no entry: the map and its sounds stay";
    EXPECT_EQ(1, sound.released);
    // The end of the task releases the sounds once more. The refused change to map 9 above
    // released nothing, so the count goes from 1 to 2.
    g_FieldTask.OnDestroy();
    EXPECT_EQ(2, sound.released);
}

TEST_F(FieldTaskTest, APlacedObjectsHeightIsItsGeometryBoxsHeight)
{
    tools::ObjectGeometryEntry geometry;
    geometry.id = 7;
    // The lower and upper corners are swapped in height on purpose. The answer has to be the
    // distance between them, 9.5 - 2 = 7.5, and not a negative number.
    geometry.boxMin[1] = 9.5f;
    geometry.boxMax[1] = 2.0f;   // corners in either order
    // The file holds entry 7 with a full box and entry 9 with just four bytes, and has no entry 8,
    // which serves the failing rows below.
    m_Ground.Files()[kOgfGroup + 5] =
        tools::BuildOgf({{7, tools::ObjectGeometryEntryTail(geometry)}, {9, tools::Bytes(4, 0)}});

    CActorKind4 object(static_cast<int32_t>(0xA0800001u));     // class 321
    CActorKind13_15 carrier(13, static_cast<int32_t>(0xA2000010u));   // class 324
    CCharacterKind3 character(static_cast<int32_t>(0x81000100u));
    struct Case {
        const char* what;
        CActor* actor;
        uint16_t geometryIndex;
        int32_t resource;
        int answer;
    };
    const Case cases[] = {
        {"object", &object, 7, 5, 1},
        {"carrier", &carrier, 7, 5, 1},
        {"no such entry", &object, 8, 5, 0},
        {"entry too short for a box", &object, 9, 5, 0},
        {"no geometry resource", &object, 7, 0, 0},
        {"character", &character, 7, 5, 0},
    };
    for (const Case& c : cases) {
        // The third default names the geometry resource to search: 5 is the file built above and 0
        // stands for none.
        g_FieldState.anDefaults[2] = c.resource;
        // A character is not an object actor, so this gives null and no model key is set; its row
        // expects the height to be refused.
        if (CObjectActor* holder = AsObjectActor(c.actor))
            holder->m_nModelKey = c.geometryIndex;
        // The -1 is a marker. A refused call has to leave the caller's height as it was, which the
        // last check compares.
        float height = -1.0f;
        EXPECT_EQ(c.answer, CFieldTask::GetPlacedObjectHeight(*c.actor, height)) << c.what;
        EXPECT_FLOAT_EQ(c.answer ? 7.5f : -1.0f, height) << c.what;
    }
}

}  // namespace CALYXO_TEST_FILE
