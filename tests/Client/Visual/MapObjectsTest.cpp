// The map objects over writer-made placement and model sets served from memory: the object
// list's records built with their boxes, size classes and nodes and released with the list, and
// the dynamic objects created, switched, faded and removed by id. Parts need models, which these
// tests do not load (the resources answer none); PlacedObjectDrawTest builds them on a device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Base/RootTask.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Field/MapObjects.h"
#include "Client/Visual/Field/PlacedObjectResources.h"
#include "Support/GroundFixture.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

// No model loads; the ids asked for are kept.
class CNoModels : public IPlacedObjectResources {
public:
    // Refuses the model but records the id first, so a test can tell a part that asked for its
    // model from one rejected earlier. The reference is left untouched.
    bool AcquireModel(std::uint32_t id, CResourceRef&) override
    {
        models.push_back(id);
        return false;
    }
    bool AcquireTexture(std::uint32_t, int, CResourceRef&) override { return false; }
    qel2::CDX9TexContext* CreateTextureSet(std::uint32_t) override { return nullptr; }
    bool AcquireRenderState(std::uint32_t, CResourceRef&) override { return false; }
    int GetTextureLevel() const override { return 0; }
    // Ids in the order they were asked for, repeats included.
    std::vector<std::uint32_t> models;
};

// The one set number under which SetUp stores both the model set and the placement set. Other
// numbers have no file behind them.
constexpr std::uint32_t kSet = 3;

// Placements: 1 a door (state 2 is key 2, state 3 has no key, an auxiliary word); 2 its open
// form; 3 a small box; 4 a flat mark of type 7; 5 a large box with a part whose model record
// lies outside the model set; 6 a part whose record claims more textures than the set holds; 7 a
// part naming the set's one model record.
tools::Bytes Placements(std::uint32_t outside, std::uint32_t tooMany, std::uint32_t valid)
{
    std::vector<tools::S_OPF_ENTRY_DESC> e(7);
    // The common form is a box of 4 by 4 by 4 whose first state key is the entry itself. The
    // assignments below change only what sets an entry apart.
    for (std::uint32_t i = 0; i < e.size(); ++i) {
        e[i].nKey = i + 1;
        e[i].boxMin = {-2.0f, 0.0f, -2.0f};
        e[i].boxMax = {2.0f, 4.0f, 2.0f};
        e[i].stateKeys[0] = i + 1;
    }
    // State keys are indexed by state minus one, so this is state 2. The slots left at zero are
    // the states without a form.
    e[0].stateKeys[1] = 2;
    e[0].nAux = 5;
    // The open form repeats the door's two keys. After a switch to entry 2 the next state is
    // looked up there, and without these keys the door could not close again.
    e[1].stateKeys[0] = 1;
    e[1].stateKeys[1] = 2;
    e[3].nType = 7;
    // With top and bottom both at 0 the box has no volume, yet the size class test expects the
    // large class for it.
    e[3].boxMax = {2.0f, 0.0f, 2.0f};
    // 200 units along each axis give 8,000,000 cubic units, far above the 64 of the common box.
    e[4].boxMin = {-100.0f, 0.0f, -100.0f};
    e[4].boxMax = {100.0f, 200.0f, 100.0f};
    e[4].parts.push_back({outside, 0});
    e[5].parts.push_back({tooMany, 0});
    e[6].parts.push_back({valid, 0});
    return tools::BuildOpf(e);
}

class MapObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The field task has to hang under the root task before a test creates field object nodes
        // on it. TearDown detaches it again, since both are globals.
        g_RootTask.AddChild(&g_FieldTask);
        m_pPrevious = SetPlacedObjectResources(&m_Resources);
        SetPlacedObjectBuilder(&g_MapObjects);
        const tools::Bytes models = tools::BuildMpf({{1, {2}}});
        m_Ground.Files()[kMpfGroup + kSet] = models;
        // Offset 12 reads the model-table offset word at 16 as its texture count (its model
        // table stands at 20): 80 bytes of texture words from 20, more than the set holds.
        ASSERT_LT(models.size(), 100u);
        // The first offset lies 64 bytes past the end of the model set, the second is the 12
        // explained above, and the third is the real offset of the set's only model record.
        m_Ground.Files()[kOpfGroup + kSet] = Placements(static_cast<std::uint32_t>(models.size() + 64), 12,
                                                                tools::MpfModelOffset({{1, {2}}}, 0));
        // Building an object takes its fade from the current view, so a view left by another test
        // would change the expected values.
        g_FieldRenderState = S_FIELD_RENDER_STATE();
    }
    void TearDown() override
    {
        // Objects and list records go first, while their nodes still exist, because releasing a
        // record also clears the pointer its node holds. Only then are the nodes destroyed and the
        // resources put back.
        g_MapObjects.RemoveAllMapObjects();
        g_ObjectListCache.Clear();
        g_FieldTask.DestroyChildren(1);
        g_FieldTask.Detach();
        SetPlacedObjectBuilder(nullptr);
        SetPlacedObjectResources(m_pPrevious);
        // Serials continue from this global counter. Starting again from 0 is what makes the first
        // auxiliary record of a test number 1.
        g_MapObjects.SetAuxSerialCounter(0);
        g_FieldRenderState = S_FIELD_RENDER_STATE();
    }
    static const float* Identity()
    {
        static const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return m;
    }

    testing_support::CGroundFixture m_Ground;
    CNoModels m_Resources;
    IPlacedObjectResources* m_pPrevious = nullptr;
};

TEST_F(MapObjectsTest, TheBoxIsRebuiltThroughTheTransformAndTheObjectHangsOnItsNode)
{
    // BuildPlacedObject attaches to a node that already exists, so the node for id 40 is made
    // first.
    ASSERT_EQ(1, g_FieldTask.CreateFieldObject(40, 1));
    S_OBJECT_RECORD record = {};
    // Scaled by 2, turned a quarter about y, moved to (10, 20, 30).
    const float turned[16] = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 10, 20, 30, 1};
    ASSERT_EQ(1, CMapObjects::BuildPlacedObject(40, 3, kSet, kSet, turned, record, true, false));
    const float boxMin[3] = {6, 20, 26}, boxMax[3] = {14, 28, 34}, centre[3] = {10, 24, 30};
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(boxMin[c], record.afBoxMin[c]) << c;
        EXPECT_FLOAT_EQ(boxMax[c], record.afBoxMax[c]) << c;
        EXPECT_FLOAT_EQ(centre[c], record.afCentre[c]) << c;
    }
    // The rebuilt box is 8 units on each side, so its diagonal is the root of 3 * 64 = 192.
    EXPECT_NEAR(std::sqrt(192.0f) * 0.5f, record.fHalfDiagonal, 1e-4f);
    EXPECT_EQ(40u, record.nObjectId);
    EXPECT_EQ(3u, record.nPlacementKey);
    EXPECT_FLOAT_EQ(30.0f, record.afTransform[14]);
    ASSERT_NE(nullptr, record.pObject);
    // The object points back at the record it was built into, so the record must stay at its
    // address for as long as the object lives.
    EXPECT_EQ(&record, record.pObject->GetSource());
    EXPECT_EQ(kSizeClassSmall, record.pObject->GetSizeClass()) << "512 cubic units";
    CFieldObjectTask* node = FindFieldObjectNode(40);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(&record, node->m_pAttachedRecord);
    // The lookup goes from the id to the node and on through the attached record to the model, so
    // it depends on the attachment checked just before.
    EXPECT_EQ(&record.pObject->GetFieldModel(), g_FieldTask.ResolveBlockObject({40, 0}));
    EXPECT_EQ(nullptr, g_FieldTask.ResolveBlockObject({41, 0})) << "no node";
    // Releasing undoes both links: the record loses its object, and the node loses its pointer to
    // the record, which here is a local about to go out of scope.
    CMapObjects::ReleaseObjectRecord(record);
    EXPECT_EQ(nullptr, record.pObject);
    EXPECT_EQ(nullptr, node->m_pAttachedRecord);
}

TEST_F(MapObjectsTest, MissingSetsOrEntriesBuildNothing)
{
    S_OBJECT_RECORD record = {};
    // Four ways to fail: set number 0 in either place, a set with no file, and a key the
    // placements do not hold. Each returns 0, and the record is left without an object.
    EXPECT_EQ(0, CMapObjects::BuildPlacedObject(1, 3, 0, kSet, Identity(), record, true, false));
    EXPECT_EQ(0, CMapObjects::BuildPlacedObject(1, 3, kSet, 0, Identity(), record, true, false));
    EXPECT_EQ(0, CMapObjects::BuildPlacedObject(1, 3, kSet + 7, kSet, Identity(), record, true, false));
    EXPECT_EQ(0, CMapObjects::BuildPlacedObject(1, 99, kSet, kSet, Identity(), record, true, false));
    EXPECT_EQ(nullptr, record.pObject);
}

TEST_F(MapObjectsTest, SizeClassesAndTheFadeAtBuildComeFromTheCurrentView)
{
    // View 2 is both selected and filled, so a build that read another view's entry would not find
    // these values.
    g_FieldRenderState.nCurrentView = 2;
    g_FieldRenderState.aViews[2] = {0.0f, 0.0f, 40000.0f};
    const struct {
        std::uint32_t key;
        float x;
        bool dynamic;
        std::int32_t sizeClass;
        float fade;
    } cases[] = {
        {3, 10450.0f, false, kSizeClassSmall, 0.5132f},
        {3, 500.0f, false, kSizeClassSmall, 1.0f},
        {4, 500.0f, false, kSizeClassLarge, 1.0f},    // flat
        {5, 10450.0f, false, kSizeClassLarge, 1.0f},  // 8,000,000 cubic units
        {3, 10450.0f, true, kSizeClassLarge, 1.0f},   // dynamic objects keep the large class
    };
    for (const auto& c : cases) {
        float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.x, 0, 0, 1};
        S_OBJECT_RECORD record = {};
        ASSERT_EQ(1, CMapObjects::BuildPlacedObject(50, c.key, kSet, kSet, at, record, true, c.dynamic));
        ASSERT_NE(nullptr, record.pObject);
        EXPECT_EQ(c.sizeClass, record.pObject->GetSizeClass()) << c.key << " " << c.x;
        EXPECT_NEAR(c.fade, record.pObject->GetFadeValue(), 0.001f) << "no fade-in at build";
        // Value and target being equal means the object starts at its final fade, with nothing
        // left to animate.
        EXPECT_FLOAT_EQ(record.pObject->GetFadeTarget(), record.pObject->GetFadeValue());
        CMapObjects::ReleaseObjectRecord(record);
    }
}

TEST_F(MapObjectsTest, AnUnattachedTypeHangsOnNoNodeAndBadPartsLeaveTheObjectWithoutParts)
{
    // The node exists on purpose. Without it the null attachment below would not show that the
    // type was the reason.
    ASSERT_EQ(1, g_FieldTask.CreateFieldObject(60, 1));
    S_OBJECT_RECORD mark = {};
    ASSERT_EQ(1, CMapObjects::BuildPlacedObject(60, 4, kSet, kSet, Identity(), mark, true, false));
    EXPECT_EQ(nullptr, FindFieldObjectNode(60)->m_pAttachedRecord) << "type 7";
    EXPECT_EQ(0, mark.pObject->GetPartCount());

    S_OBJECT_RECORD outside = {};
    // Ids 61 to 63 have no node, and a build still returns 1. A bad part likewise costs only the
    // part, not the object.
    ASSERT_EQ(1, CMapObjects::BuildPlacedObject(61, 5, kSet, kSet, Identity(), outside, true, false));
    EXPECT_EQ(0, outside.pObject->GetPartCount()) << "the record lies outside the set";
    S_OBJECT_RECORD tooMany = {};
    ASSERT_EQ(1, CMapObjects::BuildPlacedObject(62, 6, kSet, kSet, Identity(), tooMany, true, false));
    EXPECT_EQ(0, tooMany.pObject->GetPartCount()) << "its textures run past the set";
    S_OBJECT_RECORD unloaded = {};
    ASSERT_EQ(1, CMapObjects::BuildPlacedObject(63, 7, kSet, kSet, Identity(), unloaded, true, false));
    EXPECT_EQ(0, unloaded.pObject->GetPartCount()) << "its model did not load";
    // Comparing the whole vector also shows that the two bad records were rejected before any
    // model was requested.
    EXPECT_EQ(std::vector<std::uint32_t>{0x02070001u}, m_Resources.models) << "only a record inside the set asks";
    for (S_OBJECT_RECORD* r : {&mark, &outside, &tooMany, &unloaded})
        CMapObjects::ReleaseObjectRecord(*r);
}

TEST_F(MapObjectsTest, TheObjectListBuildsItsRecordsOnLoadAndDetachesThemOnRelease)
{
    tools::S_ODF_RECORD_DESC a, b;
    a.nObjectId = 70;
    a.nPlacementKey = 3;
    b.nObjectId = 71;
    b.nPlacementKey = 1;
    b.transform[12] = 100.0f;
    m_Ground.Files()[kOdfGroup + 9] = tools::BuildOdf({a, b});
    // Nodes and current set numbers both come before the load, because the records are built and
    // attached while the list loads and take their sets from the current map numbers.
    ASSERT_EQ(1, g_FieldTask.CreateFieldObject(70, 1));
    ASSERT_EQ(1, g_FieldTask.CreateFieldObject(71, 1));
    g_CurrentMapNumbers.nObjectModelSet = kSet;
    g_CurrentMapNumbers.nObjectPlacementSet = kSet;
    ASSERT_NE(nullptr, GetOdfResource(9));
    auto* first = static_cast<S_OBJECT_RECORD*>(GetOdfPlacedObject(9, 0));
    auto* second = static_cast<S_OBJECT_RECORD*>(GetOdfPlacedObject(9, 1));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first, FindFieldObjectNode(70)->m_pAttachedRecord);
    EXPECT_EQ(second, FindFieldObjectNode(71)->m_pAttachedRecord);
    // The local box is centred on x = 0, so moving it by 100 puts the centre at 100.
    EXPECT_FLOAT_EQ(100.0f, second->afCentre[0]);
    ASSERT_NE(nullptr, second->pObject);
    // The records belong to the cached list. After this, first and second must not be read, so
    // only the nodes are looked at.
    g_ObjectListCache.Clear();
    EXPECT_EQ(nullptr, FindFieldObjectNode(70)->m_pAttachedRecord);
    EXPECT_EQ(nullptr, FindFieldObjectNode(71)->m_pAttachedRecord);
}

TEST_F(MapObjectsTest, ADuplicateCreateKeepsTheFirstRecordOnItsNode)
{
    EXPECT_EQ(0, g_MapObjects.CreateMapObject(80, 99, kSet, kSet, Identity())) << "no entry";
    EXPECT_EQ(0, g_MapObjects.CreateMapObject(80, 3, kSet, 0, Identity())) << "no placement set";
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(80, 3, kSet, kSet, Identity()));
    S_OBJECT_RECORD* first = g_MapObjects.FindMapObject(80);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1u, first->nState);
    // Unlike BuildPlacedObject, CreateMapObject makes the node itself; no test step created one
    // for id 80.
    ASSERT_NE(nullptr, FindFieldObjectNode(80));
    EXPECT_EQ(first, FindFieldObjectNode(80)->m_pAttachedRecord);
    // A repeated id counts as success but builds nothing new. The unchanged record, node and drawn
    // count show that no second object slipped in.
    EXPECT_EQ(1, g_MapObjects.CreateMapObject(80, 3, kSet, kSet, Identity()));
    EXPECT_EQ(first, g_MapObjects.FindMapObject(80));
    EXPECT_EQ(first, FindFieldObjectNode(80)->m_pAttachedRecord);
    EXPECT_EQ(1u, g_MapObjects.GetDrawnObjectCount());
    EXPECT_EQ(first->pObject, g_MapObjects.GetDrawnObject(0));
    EXPECT_EQ(&first->pObject->GetFieldModel(), g_FieldTask.GetObjectModel(0));
}

TEST_F(MapObjectsTest, AuxiliaryRecordsTakeSerialsWhileTheCounterRuns)
{
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(90, 1, kSet, kSet, Identity()));
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(91, 1, kSet, kSet, Identity()));
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(92, 3, kSet, kSet, Identity()));
    ASSERT_NE(nullptr, g_MapObjects.FindAuxRecord(90));
    ASSERT_NE(nullptr, g_MapObjects.FindAuxRecord(91));
    EXPECT_EQ(nullptr, g_MapObjects.FindAuxRecord(92)) << "its entry has no auxiliary word";
    const S_AUX_RECORD& aux = *g_MapObjects.FindAuxRecord(90);
    // The counter is raised before it is used, so a start at 0 gives serials 1 and 2 to the first
    // two ids.
    EXPECT_EQ(1u, aux.nSerial);
    EXPECT_EQ(2u, g_MapObjects.FindAuxRecord(91)->nSerial);
    EXPECT_EQ(5u, aux.nEntryWord);
    EXPECT_EQ(1u, aux.nOne);
    // The height of the entry's box, from 0 to 4.
    EXPECT_FLOAT_EQ(4.0f, aux.afExtent[1]);
    EXPECT_EQ(1, g_MapObjects.CreateMapObject(90, 1, kSet, kSet, Identity()));
    EXPECT_EQ(1u, g_MapObjects.FindAuxRecord(90)->nSerial) << "a known id keeps its record";
    // This value switches numbering off. The next serial is then 0 rather than a wrapped count,
    // and objects are still created, only without an auxiliary record.
    g_MapObjects.SetAuxSerialCounter(0xFFFFFFFFu);
    EXPECT_EQ(0u, g_MapObjects.NextAuxSerial());
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(93, 1, kSet, kSet, Identity()));
    EXPECT_EQ(nullptr, g_MapObjects.FindAuxRecord(93)) << "the counter is off";
    S_AUX_RECORD* mine = new S_AUX_RECORD();
    // A refused record stays with the caller, which is why the same pointer can be offered again
    // for id 94. Once accepted it is kept by the map objects and is not deleted here.
    EXPECT_EQ(0, g_MapObjects.AddMapObjectAux(90, mine)) << "the id is taken";
    EXPECT_EQ(1, g_MapObjects.AddMapObjectAux(94, mine));
    EXPECT_EQ(mine, g_MapObjects.FindAuxRecord(94));
}

TEST_F(MapObjectsTest, StatesRebuildFromTheirKeysAndAKeyOfZeroLeavesTheObjectRemoved)
{
    // SetMapObjectState is given no set numbers, so the dynamic sets of the current map have to be
    // in place before a state changes.
    g_CurrentMapNumbers.nDynamicModelSet = kSet;
    g_CurrentMapNumbers.nDynamicPlacementSet = kSet;
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(100, 1, kSet, kSet, Identity()));
    // The record keeps its address through state changes while the object inside it is replaced.
    // Read pObject again after each switch; closed is good for comparison only until then.
    S_OBJECT_RECORD* record = g_MapObjects.FindMapObject(100);
    CPlacedObject* closed = record->pObject;
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(1, g_MapObjects.SetMapObjectState(100, 1));
    EXPECT_EQ(closed, record->pObject) << "the current state rebuilds nothing";
    // States 0 and 8 are out of range and change nothing, so the switch to 2 below still starts
    // from state 1.
    EXPECT_EQ(0, g_MapObjects.SetMapObjectState(100, 0));
    EXPECT_EQ(0, g_MapObjects.SetMapObjectState(100, 8));
    EXPECT_EQ(0, g_MapObjects.SetMapObjectState(101, 2)) << "unknown id";
    EXPECT_EQ(1, g_MapObjects.SetMapObjectState(100, 2));
    EXPECT_EQ(2u, record->nState);
    EXPECT_EQ(2u, record->nPlacementKey) << "the open form";
    ASSERT_NE(nullptr, record->pObject);
    EXPECT_EQ(1, g_MapObjects.SetMapObjectState(100, 1));
    EXPECT_EQ(1u, record->nPlacementKey) << "closed again";
    // A state with no key is still a successful switch: the old object is removed, while the
    // record stays on its node and can take a later state.
    EXPECT_EQ(1, g_MapObjects.SetMapObjectState(100, 3));
    EXPECT_EQ(nullptr, record->pObject) << "state 3 has no key";
    EXPECT_EQ(record, FindFieldObjectNode(100)->m_pAttachedRecord);
    EXPECT_EQ(0u, g_MapObjects.GetDrawnObjectCount());
}

TEST_F(MapObjectsTest, AlphaFlagsAndPartFlagsNeedAnObject)
{
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(110, 3, kSet, kSet, Identity()));
    CPlacedObject* object = g_MapObjects.FindMapObject(110)->pObject;
    // Alpha is given in percent. With a last argument of 0 value and target both jump to 0.5; with
    // 1 only the target moves, so the object fades from 0.5 towards 0.2.
    EXPECT_EQ(1, g_MapObjects.SetMapObjectAlpha(110, 50, 0));
    EXPECT_FLOAT_EQ(0.5f, object->GetFadeTarget());
    EXPECT_FLOAT_EQ(0.5f, object->GetFadeValue());
    EXPECT_EQ(1, g_MapObjects.SetMapObjectAlpha(110, 20, 1));
    EXPECT_FLOAT_EQ(0.2f, object->GetFadeTarget());
    EXPECT_FLOAT_EQ(0.5f, object->GetFadeValue()) << "kept";
    EXPECT_EQ(0, g_MapObjects.SetMapObjectAlpha(111, 20, 1));
    EXPECT_EQ(0u, g_MapObjects.GetMapObjectFlag(110)) << "no part uses codes 13 or 14";
    EXPECT_EQ(0u, g_MapObjects.GetMapObjectFlag(111));
    // An unknown id has to be passed over quietly; returning from the call is all that is checked.
    g_MapObjects.SetMapObjectPartFlags(111, 3);
}

TEST_F(MapObjectsTest, AFadedRemovalKeepsTheObjectUntilEverythingIsRemoved)
{
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(120, 1, kSet, kSet, Identity()));
    ASSERT_NE(nullptr, FindFieldObjectNode(120));
    // A faded removal moves the record from the live objects to the fading ones. Node and
    // auxiliary record go at once, and only the drawn object stays behind.
    g_MapObjects.RemoveMapObject(120, 1);
    EXPECT_EQ(nullptr, g_MapObjects.FindMapObject(120));
    S_OBJECT_RECORD* fading = g_MapObjects.FindFadingObject(120);
    ASSERT_NE(nullptr, fading);
    ASSERT_NE(nullptr, fading->pObject);
    EXPECT_FLOAT_EQ(0.0f, fading->pObject->GetFadeTarget());
    EXPECT_EQ(nullptr, FindFieldObjectNode(120)) << "its node is destroyed";
    EXPECT_EQ(nullptr, g_MapObjects.FindAuxRecord(120));
    EXPECT_EQ(1u, g_MapObjects.GetDrawnObjectCount()) << "still drawn while it fades";

    // The id again, removed again while the first record still fades: the older one goes.
    ASSERT_EQ(1, g_MapObjects.CreateMapObject(120, 1, kSet, kSet, Identity()));
    g_MapObjects.RemoveMapObject(120, 1);
    EXPECT_EQ(1u, g_MapObjects.GetFadingCount());
    // The old pointer is compared as an address only, since the record it named has been removed.
    EXPECT_NE(fading, g_MapObjects.FindFadingObject(120));
    EXPECT_EQ(1u, g_MapObjects.GetDrawnObjectCount());

    ASSERT_EQ(1, g_MapObjects.CreateMapObject(121, 3, kSet, kSet, Identity()));
    g_MapObjects.RemoveMapObject(121, 0);
    EXPECT_EQ(nullptr, g_MapObjects.FindFadingObject(121)) << "without fade it goes at once";
    g_MapObjects.RemoveAllMapObjects();
    EXPECT_EQ(0u, g_MapObjects.GetFadingCount());
    EXPECT_EQ(0u, g_MapObjects.GetDrawnObjectCount());
}

TEST_F(MapObjectsTest, AddedRecordsFadeInAndTakenIdsAreRefused)
{
    // The record is made on the heap because a successful AddMapObject keeps it. The build alone
    // would leave the fade at 1; adding it restarts the value at 0 with target 1.
    auto* record = new S_OBJECT_RECORD();
    record->nObjectId = 130;
    ASSERT_EQ(1, CMapObjects::BuildPlacedObject(130, 3, kSet, kSet, Identity(), *record, true, true));
    ASSERT_EQ(1, g_MapObjects.AddMapObject(record));
    EXPECT_FLOAT_EQ(0.0f, record->pObject->GetFadeValue());
    EXPECT_FLOAT_EQ(1.0f, record->pObject->GetFadeTarget());
    S_OBJECT_RECORD second = {};
    second.nObjectId = 130;
    // A refused record is not taken over, so a local can be used here.
    EXPECT_EQ(0, g_MapObjects.AddMapObject(&second));
    EXPECT_EQ(record, g_MapObjects.FindMapObject(130));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
