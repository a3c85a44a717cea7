// The object holders' placed objects on the field side: an object actor's geometry entry comes
// from the map's object geometry resource, its elements become dynamic map objects under handles
// from the field task's counter, on their own nodes, and the holder's state, alpha and release
// reach those objects. Placement and geometry sets are writer-made and served from memory; no
// model loads, so the objects have no parts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Actor/PlayerController/TargetSelector.h"
#include "Client/Data/Formats/OgfEntry.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Base/RootTask.h"
#include "Client/Visual/Field/FieldPlacedObjects.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Field/MapObjects.h"
#include "Client/Visual/Field/PlacedObjectResources.h"
#include "Support/GroundFixture.h"
#include "tools/DataWriters/World/FieldDataWriters.h"
#include "tools/DataWriters/Models/ObjectGeometryWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// Every acquire fails and no texture set is made, yet placed objects still get a pObject: that
// rests on the map's model set number, not on a loaded model. The tests can therefore check
// records, nodes and fade values without a device.
class CNoModels : public IPlacedObjectResources {
public:
    bool AcquireModel(std::uint32_t, CResourceRef&) override { return false; }
    bool AcquireTexture(std::uint32_t, int, CResourceRef&) override { return false; }
    qel2::CDX9TexContext* CreateTextureSet(std::uint32_t) override { return nullptr; }
    bool AcquireRenderState(std::uint32_t, CResourceRef&) override { return false; }
    int GetTextureLevel() const override { return 0; }
};

// The model set and the placement set share number 4; they stay apart because each file key adds
// its own group base to the number.
constexpr std::uint32_t kSet = 4;
constexpr std::uint32_t kGeometry = 6;
// Id 22 has to stay unused, because the lookup test asks for kEntryId + 1 and expects a miss.
constexpr std::uint16_t kEntryId = 21;
constexpr std::uint16_t kDoorEntryId = 30;
constexpr std::uint16_t kLampEntryId = 31;

// Placements: 10 a gate leaf whose state 2 is key 11 and whose state 3 has no object; 11 the
// open leaf; 12 a lamp.
tools::Bytes Placements()
{
    std::vector<tools::S_OPF_ENTRY_DESC> e(3);
    for (std::uint32_t i = 0; i < e.size(); ++i) {
        // Keys run 10, 11, 12, and stateKeys[0] first names the entry itself, so state 1 of a new
        // object shows its own key. The box spans y 0 to 3, which gives an untransformed centre of
        // (0, 1.5, 0).
        e[i].nKey = 10 + i;
        e[i].boxMin = {-1.0f, 0.0f, -1.0f};
        e[i].boxMax = {1.0f, 3.0f, 1.0f};
        e[i].stateKeys[0] = 10 + i;
    }
    // stateKeys is indexed by state - 1: state 2 of key 10 reads stateKeys[1] and gets 11. Index 2
    // is left unset, which is what makes state 3 a state without an object.
    e[0].stateKeys[1] = 11;
    // The open leaf names the same pair of keys as the closed one, so state 1 leads back to 10 and
    // state 2 stays at 11.
    e[1].stateKeys[0] = 10;
    e[1].stateKeys[1] = 11;
    return tools::BuildOpf(e);
}

// A geometry entry with two gate leaves in group 1 (type 10, state slot 2 naming state 2) and a
// lamp in group 4 (type 12); a door of one leaf whose state slot 3 names state 3, which has no
// object; a lamp alone.
tools::Bytes Geometry()
{
    tools::ObjectGeometryEntry entry;
    entry.id = kEntryId;
    tools::ObjectGeometryElement leaf;
    leaf.typeId = 10;
    for (int s = 0; s < 7; ++s)
        leaf.stateValues[s] = 1;
    // Object state 3 reads this value and object state 4 reads stateValues[2]. Here state 3 gives
    // placement state 2, which key 10 turns into key 11.
    leaf.stateValues[1] = 2;
    leaf.matrix[12] = 5.0f;
    entry.groups[0] = {leaf, leaf};
    // Element 12 of the matrix is the x translation. Opposite signs put the two leaves on either
    // side of the actor, so a test can tell by position which one was placed first.
    entry.groups[0][1].matrix[12] = -5.0f;
    tools::ObjectGeometryElement lamp;
    lamp.typeId = 12;
    entry.groups[3] = {lamp};
    tools::ObjectGeometryEntry door;
    door.id = kDoorEntryId;
    tools::ObjectGeometryElement single;
    single.typeId = 10;
    // Only object state 4 reaches this value. It names placement state 3, so the leaf stays placed
    // but loses its object.
    single.stateValues[2] = 3;
    door.groups[0] = {single};
    tools::ObjectGeometryEntry lampAlone;
    lampAlone.id = kLampEntryId;
    lampAlone.groups[3] = {lamp};
    return tools::BuildOgf({{kEntryId, tools::ObjectGeometryEntryTail(entry)},
                            {kDoorEntryId, tools::ObjectGeometryEntryTail(door)},
                            {kLampEntryId, tools::ObjectGeometryEntryTail(lampAlone)}});
}

// A world whose active actors are the listed ones.
class CListedWorld : public IActorWorld {
public:
    // The world installs itself for its own lifetime and puts the previous one back when
    // destroyed, so instances must be destroyed in the reverse order of their creation.
    CListedWorld() { m_pPrevious = SetActorWorld(this); }
    ~CListedWorld() override { SetActorWorld(m_pPrevious); }
    const std::vector<CActor*>* GetWorldActiveActors() const override { return &actors; }
    // These are borrowed pointers: whoever fills the list must empty it before the actors are
    // destroyed.
    std::vector<CActor*> actors;

private:
    IActorWorld* m_pPrevious = nullptr;
};

class FieldPlacedObjectsTest : public ::testing::Test {
protected:
    // The file entries and the map numbers go together: an object is found only if the current
    // number names a file that was written here. Tests switch a set off by zeroing its number and
    // leave the file in place.
    void SetUp() override
    {
        g_RootTask.AddChild(&g_FieldTask);
        m_pPreviousResources = SetPlacedObjectResources(&m_Resources);
        m_pPreviousObjects = SetPlacedObjects(&m_Objects);
        m_Ground.Files()[kMpfGroup + kSet] = tools::BuildMpf({{1, {2}}});
        m_Ground.Files()[kOpfGroup + kSet] = Placements();
        m_Ground.Files()[kOgfGroup + kGeometry] = Geometry();
        g_CurrentMapNumbers.nDynamicModelSet = kSet;
        g_CurrentMapNumbers.nDynamicPlacementSet = kSet;
        // anDefaults[2] holds the number of the object geometry resource; with 0 there, every
        // entry lookup returns null.
        g_FieldState.anDefaults[2] = static_cast<int32_t>(kGeometry);
        // The counter is advanced before it is handed out, so the first handle is 301. The fixed
        // handles in these tests start at 400 to keep clear of it.
        g_FieldState.nNextObjectIdA = 300;
    }
    // Map objects and the field task's child nodes are removed while the fixture's resources are
    // still installed. The previous interfaces come back afterwards, before m_Resources and
    // m_Objects are destroyed.
    void TearDown() override
    {
        g_MapObjects.RemoveAllMapObjects();
        g_FieldTask.DestroyChildren(1);
        g_FieldTask.Detach();
        SetPlacedObjects(m_pPreviousObjects);
        SetPlacedObjectResources(m_pPreviousResources);
        g_MapObjects.SetAuxSerialCounter(0);
        g_FieldState = S_FIELD_STATE();
    }
    // The array is static, so the returned pointer stays valid after the call. Translation sits in
    // elements 12 to 14, as in the moved matrices below.
    static const float* Identity()
    {
        static const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return m;
    }

    testing_support::CGroundFixture m_Ground;
    CNoModels m_Resources;
    CFieldPlacedObjects m_Objects{g_MapObjects};
    IPlacedObjectResources* m_pPreviousResources = nullptr;
    IPlacedObjects* m_pPreviousObjects = nullptr;
};

TEST_F(FieldPlacedObjectsTest, GeometryEntriesComeFromTheMapsObjectGeometryBoundedByItsEnd)
{
    size_t size = 0;
    const uint8_t* entry = m_Objects.FindGeometryEntry(kEntryId, size);
    ASSERT_NE(nullptr, entry);
    const COgfEntry geometry(entry, size);
    EXPECT_EQ(2, geometry.GetElementCount(1));
    EXPECT_EQ(1, geometry.GetElementCount(4));
    // A miss must also write the size: it still holds the length from the successful lookup above
    // and has to come back as 0.
    EXPECT_EQ(nullptr, m_Objects.FindGeometryEntry(kEntryId + 1, size));
    EXPECT_EQ(0u, size);
    g_FieldState.anDefaults[2] = 0;
    EXPECT_EQ(nullptr, m_Objects.FindGeometryEntry(kEntryId, size)) << "no geometry resource";
}

TEST_F(FieldPlacedObjectsTest, HandlesComeFromTheFieldCounterUntilItIsExhausted)
{
    EXPECT_EQ(301, m_Objects.NextObjectId());
    EXPECT_EQ(302, m_Objects.NextObjectId());
    // An exhausted counter yields 0, the same value that CreatePlacedObject refuses as a handle,
    // so a caller that passes the result straight on creates nothing.
    g_FieldState.nNextObjectIdA = -1;
    EXPECT_EQ(0, m_Objects.NextObjectId());
}

TEST_F(FieldPlacedObjectsTest, APlacedObjectIsADynamicMapObjectOnItsOwnNode)
{
    // The translation is (40, 0, 60). The entry's box is centred on x = 0 and z = 0, so the
    // record's centre must land on exactly 40 and 60.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40.0f, 0, 60.0f, 1};
    ASSERT_TRUE(m_Objects.CreatePlacedObject(400, 10, moved));
    S_OBJECT_RECORD* record = g_MapObjects.FindMapObject(400);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(10u, record->nPlacementKey);
    EXPECT_EQ(1u, record->nState);
    EXPECT_FLOAT_EQ(40.0f, record->afCentre[0]) << "the box follows the world matrix";
    EXPECT_FLOAT_EQ(60.0f, record->afCentre[2]);
    ASSERT_NE(nullptr, FindFieldObjectNode(400));
    EXPECT_EQ(record, FindFieldObjectNode(400)->m_pAttachedRecord);

    struct Case {
        int32_t handle;
        int32_t type;
        const char* why;
    };
    // Each row breaks a single condition and keeps the rest valid: type 12 exists, 401 is a free
    // handle, and type 10 was accepted just above.
    const Case refused[] = {{400, 12, "the handle is in use"}, {401, 99, "no such type entry"}, {0, 10, "no handle"}};
    for (const Case& c : refused)
        EXPECT_FALSE(m_Objects.CreatePlacedObject(c.handle, c.type, Identity())) << c.why;
    // A refused duplicate must leave the first object's record in place, and a refused type must
    // not leave a record behind for handle 401.
    EXPECT_EQ(record, g_MapObjects.FindMapObject(400));
    EXPECT_EQ(nullptr, g_MapObjects.FindMapObject(401));
    g_CurrentMapNumbers.nDynamicPlacementSet = 0;
    EXPECT_FALSE(m_Objects.CreatePlacedObject(402, 10, Identity())) << "no placement set";
}

TEST_F(FieldPlacedObjectsTest, StateAlphaAndReleaseReachTheMapObject)
{
    ASSERT_TRUE(m_Objects.CreatePlacedObject(410, 10, Identity()));
    S_OBJECT_RECORD* record = g_MapObjects.FindMapObject(410);
    m_Objects.SetPlacedObjectState(410, 2);
    // nPlacementKey follows the state rather than the type given at creation: the object was made
    // with key 10, whose stateKeys[1] is 11.
    EXPECT_EQ(11u, record->nPlacementKey) << "state 2 is the open leaf";
    ASSERT_NE(nullptr, record->pObject);
    // Alpha is a percentage, so 40 becomes 0.4. With a last argument of 1 only the fade target
    // moves; with 0, as in the next call, the current value jumps to 0.7 at once.
    m_Objects.SetPlacedObjectAlpha(410, 40, 1);
    EXPECT_FLOAT_EQ(0.4f, record->pObject->GetFadeTarget());
    EXPECT_FLOAT_EQ(1.0f, record->pObject->GetFadeValue()) << "fading keeps the current value";
    m_Objects.SetPlacedObjectAlpha(410, 70, 0);
    EXPECT_FLOAT_EQ(0.7f, record->pObject->GetFadeValue());
    // Release takes the object out of the live lookup and keeps it among the fading ones with
    // target 0, while its field node goes immediately. From here on it has to be looked up with
    // FindFadingObject.
    m_Objects.ReleasePlacedObject(410, 1);
    EXPECT_EQ(nullptr, g_MapObjects.FindMapObject(410));
    ASSERT_NE(nullptr, g_MapObjects.FindFadingObject(410));
    ASSERT_NE(nullptr, g_MapObjects.FindFadingObject(410)->pObject);
    EXPECT_FLOAT_EQ(0.0f, g_MapObjects.FindFadingObject(410)->pObject->GetFadeTarget());
    EXPECT_EQ(nullptr, FindFieldObjectNode(410));
}

// Each frame the field task deletes the removed objects whose fade out has ended; an object whose
// fade in has ended has equal fade values too, and stays.
TEST_F(FieldPlacedObjectsTest, TheFieldTaskDeletesObjectsWhoseFadeOutEndedAndKeepsFadedInOnes)
{
    struct Case {
        int32_t handle;
        bool released;
        float value;
        bool live, fading;
        const char* why;
    };
    // Handles 420 and 422 both end with value equal to target (1 and 1, 0 and 0), so equality
    // alone cannot decide deletion. What separates them is that 422 was released.
    const Case cases[] = {{420, false, 1.0f, true, false, "faded in"},
                          {421, false, 0.5f, true, false, "fading in"},
                          {422, true, 0.0f, false, false, "faded out"},
                          {423, true, 0.4f, false, true, "fading out"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_Objects.CreatePlacedObject(c.handle, 10, Identity())) << c.why;
        S_OBJECT_RECORD* record = g_MapObjects.FindMapObject(static_cast<std::uint32_t>(c.handle));
        ASSERT_NE(nullptr, record);
        ASSERT_NE(nullptr, record->pObject);
        // This target stands for the live objects; releasing an object afterwards replaces it with
        // 0, so the order of the two calls matters.
        record->pObject->SetFadeTarget(1.0f);
        if (c.released) {
            m_Objects.ReleasePlacedObject(c.handle, 1);
            // The record is fetched again because a released object is no longer found by
            // FindMapObject.
            record = g_MapObjects.FindFadingObject(static_cast<std::uint32_t>(c.handle));
            ASSERT_NE(nullptr, record) << c.why;
        }
        record->pObject->SetFadeValue(c.value);
    }
    CFieldMapObjectCreator creator(g_MapObjects);
    // The creator is a local object, so it is installed only around the update and the previous
    // one is restored before the checks.
    IMapObjectCreator* previous = SetMapObjectCreator(&creator);
    g_FieldTask.UpdateState();
    SetMapObjectCreator(previous);
    for (const Case& c : cases) {
        const auto id = static_cast<std::uint32_t>(c.handle);
        EXPECT_EQ(c.live, g_MapObjects.FindMapObject(id) != nullptr) << c.why;
        EXPECT_EQ(c.fading, g_MapObjects.FindFadingObject(id) != nullptr) << c.why;
    }
    // Only 423 is left fading. The drawn count covers live and fading objects together: 420, 421
    // and 423 make 3.
    EXPECT_EQ(1u, g_MapObjects.GetFadingCount());
    EXPECT_EQ(3u, g_MapObjects.GetDrawnObjectCount()) << "the deleted object is drawn no more";
}

TEST_F(FieldPlacedObjectsTest, AnObjectActorPlacesItsElementsAndTakesThemBackOnRelease)
{
    CObjectActor gate(6, static_cast<int32_t>(0xA0000010u));
    // The model key selects the geometry entry. Entry 21 has two elements in group 1 and one in
    // group 4, hence three placed parts, each with a handle of its own from the field counter.
    gate.m_nModelKey = kEntryId;
    gate.m_nObjectState = 1;
    gate.m_vPosition = {100.0f, 0.0f, 200.0f, 1.0f};
    ASSERT_EQ(1, gate.m_pVisual->Create(gate));
    ASSERT_EQ(3u, gate.m_PlacedParts.size());
    for (const auto& part : gate.m_PlacedParts)
        EXPECT_NE(nullptr, g_MapObjects.FindMapObject(static_cast<std::uint32_t>(part.nHandle)));
    // Element n of group 1 sits 5 units along x (n = 0) or -5 units (n = 1) from the actor.
    const S_OBJECT_RECORD* first = g_MapObjects.FindMapObject(static_cast<std::uint32_t>(gate.m_PlacedParts[0].nHandle));
    // The second leaf has x offset -5, and 100 - 5 = 95. Part order is therefore not element order
    // within a group, which matters to code that indexes m_PlacedParts.
    EXPECT_FLOAT_EQ(95.0f, first->afCentre[0]) << "the last element of group 1 is placed first";
    EXPECT_FLOAT_EQ(200.0f, first->afCentre[2]);

    // State 3 (slot 2) opens the leaves; the lamp of group 4 stays hidden outside states 5..7.
    gate.m_nObjectState = 3;
    // Writing m_nObjectState only changes the actor; ApplyState carries it to the parts. For state
    // 3 both leaves go from key 10 to key 11.
    static_cast<CObjectVisual*>(gate.m_pVisual)->ApplyState(gate, gate);
    for (const auto& part : gate.m_PlacedParts) {
        const S_OBJECT_RECORD* r = g_MapObjects.FindMapObject(static_cast<std::uint32_t>(part.nHandle));
        ASSERT_NE(nullptr, r);
        ASSERT_NE(nullptr, r->pObject);
        // The leaves answer a state change with another placement key, whereas the lamp is hidden
        // through its fade target and keeps its object.
        if (part.nGroup == 1)
            EXPECT_EQ(11u, r->nPlacementKey);
        else
            EXPECT_FLOAT_EQ(0.0f, r->pObject->GetFadeTarget());
    }

    // The actor forgets its parts at once, but the three map objects live on in the fading list,
    // even with a second argument of 0.
    gate.m_pVisual->Release(gate, 0);
    EXPECT_TRUE(gate.m_PlacedParts.empty());
    EXPECT_EQ(3u, g_MapObjects.GetFadingCount()) << "released objects always fade out";
}

// Tab reaches an object only while one of its placed parts has a model standing in the field: a
// state whose placement has no object, or a missing model set, leaves the parts placed with
// nothing to see. A part faded to alpha 0 still stands.
TEST_F(FieldPlacedObjectsTest, AnObjectIsATabCandidateOnlyWhileAPlacedPartHasAModel)
{
    // The field visible serves two checks: it is the expected HasVisibleModel result and also the
    // expected number of candidates, since the world lists one actor.
    struct Case {
        std::uint16_t entry;
        int32_t state;
        std::uint32_t modelSet;
        int32_t visible;
        const char* why;
    };
    const Case cases[] = {
        {kDoorEntryId, 1, kSet, 1, "the closed door stands"},
        {kDoorEntryId, 4, kSet, 0, "state 4 switches the leaf to a placement state without an object"},
        {kDoorEntryId, 1, 0, 0, "without the model set nothing is built"},
        {kLampEntryId, 2, kSet, 1, "a lamp faded to alpha 0 still stands"},
    };
    CListedWorld world;
    S_TARGET current, second;
    CTargetSelector selector(current, second);
    for (const Case& c : cases) {
        // The model set number must be in place before Create, because the parts are built during
        // that call.
        g_CurrentMapNumbers.nDynamicModelSet = c.modelSet;
        CObjectActor object(6, static_cast<int32_t>(0xA0000010u));
        object.m_nModelKey = c.entry;
        object.m_nObjectState = c.state;
        object.m_fReferenceDistance = 100.0f;
        ASSERT_EQ(1, object.m_pVisual->Create(object)) << c.why;
        // All four cases place a part, including those with nothing to see, so counting parts
        // cannot stand in for HasVisibleModel.
        ASSERT_EQ(1u, object.m_PlacedParts.size()) << c.why;
        EXPECT_EQ(c.visible, object.HasVisibleModel()) << c.why;
        world.actors = {&object};
        std::vector<CActor*> candidates;
        selector.CollectCandidates(candidates, 0, kCandidateObject);
        EXPECT_EQ(static_cast<size_t>(c.visible), candidates.size()) << c.why;
        object.m_pVisual->Release(object, 0);
        EXPECT_EQ(0, object.HasVisibleModel()) << "released: " << c.why;
        // The actor dies at the end of this pass, so the world must let go of its pointer first.
        world.actors.clear();
    }
}

} // namespace

TEST_F(FieldPlacedObjectsTest, TheMapObjectCreatorMakesSceneryObjectsOnTheirNodesUntilTheMapChanges)
{
    CFieldMapObjectCreator creator(g_MapObjects);
    g_FieldState.nPlacementId = static_cast<int32_t>(kSet);
    // The field task's default template: the identity, the object stands where its entry puts it.
    const float* identity = Identity();
    // The creator takes the transform as raw bytes: 16 floats laid out like the matrices passed to
    // CreatePlacedObject.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(identity);
    // Success returns the id that was passed in and refusal returns 0, which is why 0 cannot serve
    // as an id.
    EXPECT_EQ(500, creator.CreateMapObject(500, bytes, kSet, 77, 12));
    S_OBJECT_RECORD* record = g_MapObjects.FindMapObject(500);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(12u, record->nPlacementKey);
    EXPECT_FLOAT_EQ(0.0f, record->afCentre[0]);
    EXPECT_FLOAT_EQ(1.5f, record->afCentre[1]) << "the entry's box, untransformed";
    ASSERT_NE(nullptr, FindFieldObjectNode(500));
    EXPECT_EQ(record, FindFieldObjectNode(500)->m_pAttachedRecord);

    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40.0f, 0, 60.0f, 1};
    EXPECT_EQ(501, creator.CreateMapObject(501, reinterpret_cast<const std::uint8_t*>(moved), kSet, 77, 10));
    ASSERT_NE(nullptr, g_MapObjects.FindMapObject(501));
    EXPECT_FLOAT_EQ(40.0f, g_MapObjects.FindMapObject(501)->afCentre[0]) << "a template transform places it";

    struct Case {
        int32_t id;
        std::uint32_t typeTable, key;
        const char* why;
    };
    const Case refused[] = {{500, kSet, 10, "the id is in use"},
                            {502, kSet, 99, "no such type entry"},
                            {503, kSet + 1, 10, "no such type table"},
                            {0, kSet, 10, "no id"}};
    for (const Case& c : refused)
        EXPECT_EQ(0, creator.CreateMapObject(c.id, bytes, c.typeTable, 77, c.key)) << c.why;
    EXPECT_EQ(record, g_MapObjects.FindMapObject(500)) << "the first object keeps its record";
    // Only 500 and 501 are recorded. A refused id must not enter this list, least of all 500 a
    // second time, because ClearObjects works on what the creator made.
    EXPECT_EQ(2u, creator.GetCreatedIds().size());

    // A map change clears what the creator made, and only that.
    ASSERT_TRUE(m_Objects.CreatePlacedObject(600, 10, Identity()));
    creator.ClearObjects();
    EXPECT_EQ(nullptr, g_MapObjects.FindMapObject(500));
    EXPECT_EQ(nullptr, g_MapObjects.FindMapObject(501));
    EXPECT_EQ(nullptr, FindFieldObjectNode(500));
    // Object 600 came from the object holders' side and lives in the same g_MapObjects, so
    // clearing must go by the creator's own ids and not empty the whole container.
    EXPECT_NE(nullptr, g_MapObjects.FindMapObject(600));
    EXPECT_TRUE(creator.GetCreatedIds().empty());
}

}  // namespace CALYXO_TEST_FILE
