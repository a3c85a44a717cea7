/*
 * Checks how an actor's visual creates and releases its model, and how geometry entries and object
 * states are read. Characters go through the actor task, so their tests compare the messages
 * recorded in m_Spy and m_Effects. A kind-4 object is built from the elements of a geometry entry,
 * so its tests compare what the placed-objects fake recorded. The entry and the object's state
 * have to be set before Create, since the result depends on both. The last two tests use no
 * fixture and feed hand-made values straight to COgfEntry and the state functions.
 */
#include "CharacterTestSupport.h"

#include "PlacedObjectsTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// gtest builds a new fixture for each test, so the fake's entry and logs start fresh and nothing
// placed by one test shows up in the next.
class ActorVisualTest : public CActorTaskFixture {
protected:
    CFakePlacedObjects m_Objects;
};

TEST_F(ActorVisualTest, ASecondCreateOnACharacterSendsNothing)
{
    CPlayerCharacter player(7);
    player.m_Base.nLookSource = 0;
    m_World.Add(player);
    EXPECT_EQ(1, player.GetVisual().Create(player));
    // The count is taken after the first Create instead of being written as a number, so the test
    // holds however many messages a first creation sends.
    const size_t sent = m_Spy.received.size();
    EXPECT_EQ(1, player.GetVisual().Create(player));
    EXPECT_EQ(sent, m_Spy.received.size());
}

TEST_F(ActorVisualTest, ATranslucentActorIsCreatedAtThirtyOrFiftyPercentAndAnOpaqueOneGetsNoOpacityMessage)
{
    struct Case {
        uint32_t word;
        int32_t relation;
        std::vector<int32_t> subIds;
        int32_t percent;
    };
    // The two state words differ in bit 24 alone (0x01000000). With it set, relation 3 gives 30
    // percent and relation 1 gives 50; with it clear, relation 3 sends sub-id 0 and no 17. A
    // percent of 0 in a row means that no opacity message is expected.
    const Case cases[] = {
        {0x01001A00u, 3, {0, 17}, 30}, {0x01001A00u, 1, {0, 17}, 50}, {0x1A00u, 3, {0}, 0}};
    for (const Case& c : cases) {
        m_Spy.received.clear();
        CPlayerCharacter player(7);
        player.m_Base.nLookSource = 0;
        player.m_nStateWord = c.word;
        player.m_nRelation = c.relation;
        m_World.Add(player);
        ASSERT_EQ(1, player.GetVisual().Create(player));
        EXPECT_EQ(c.subIds, m_Spy.SubIds());
        if (c.percent != 0) {
            EXPECT_EQ(c.percent, static_cast<int32_t>(m_Spy.received.back().anParam[1]));
        }
        // The next row uses id 7 again, so the task has to let go of this row's model first.
        g_ActorTask.ReleaseAllModels();
    }
}

TEST_F(ActorVisualTest, ReleasingTheCurrentTargetsModelClearsTheTargetFirst)
{
    CPlayerCharacter player(7);
    player.m_Base.nLookSource = 0;
    m_World.Add(player);
    m_World.targets[0] = 7;
    ASSERT_EQ(1, player.GetVisual().Create(player));
    // The target slot holds 7, the id of the player being released, which is what makes the
    // release clear it.
    player.GetVisual().Release(player, 1);
    EXPECT_EQ(0, m_World.targets[0]);
    EXPECT_FALSE(player.GetVisual().HasModel());
    EXPECT_EQ(nullptr, g_ActorTask.FindActorModel(7));
    EXPECT_EQ((std::vector<int32_t>{41, 39}), m_Effects.SubIds());
}

// The poster lambda captures nothing, so it reaches the test's local vector through this pointer.
std::vector<int32_t>* g_pPostedConditionEffects = nullptr;

TEST_F(ActorVisualTest, ReleasingACharactersModelPostsItsConditionEffectsAfterTheRemoval)
{
    std::vector<int32_t> posted;
    g_pPostedConditionEffects = &posted;
    SetConditionEffectPoster([](int32_t id) {
        g_pPostedConditionEffects->push_back(id);
        // The poster runs after the actor task was told to drop the model.
        EXPECT_EQ(nullptr, g_ActorTask.FindActorModel(id));
    });
    CPlayerCharacter player(7);
    player.m_Base.nLookSource = 0;
    m_World.Add(player);
    EXPECT_EQ(0, player.GetVisual().Release(player, 1));   // no model yet: nothing posted
    EXPECT_TRUE(posted.empty());
    ASSERT_EQ(1, player.GetVisual().Create(player));
    EXPECT_EQ(1, player.GetVisual().Release(player, 1));
    EXPECT_EQ(std::vector<int32_t>{7}, posted);
    // The poster goes first, because it dereferences the pointer without a check.
    SetConditionEffectPoster(nullptr);
    g_pPostedConditionEffects = nullptr;
}

TEST_F(ActorVisualTest, AnObjectRegistersTheShapeOfItsStateAndShowsGroupFourOnlyInStatesFiveToSeven)
{
    m_Objects.entry = GeometryEntry({1, 0, 0, 1});
    struct Case {
        int32_t state;
        std::vector<int32_t> shapes;
        int32_t groupFourAlpha;
    };
    // The shapes agree with the slot rule tested at the end: state 2 takes slot 1 and shape 11,
    // state 5 slot 4 and shape 14, and state 9 has no slot in the table, so no shape is registered
    // at all.
    const Case cases[] = {{2, {11}, 0}, {5, {14}, 100}, {9, {}, 0}};
    for (const Case& c : cases) {
        m_Objects.shapes.clear();
        m_Objects.alphas.clear();
        CActorKind4 object(static_cast<int32_t>(0xA5000001u));
        object.m_nObjectState = c.state;
        ASSERT_EQ(1, object.m_pVisual->Create(object));
        EXPECT_EQ(c.shapes, m_Objects.shapes) << c.state;
        ASSERT_FALSE(m_Objects.alphas.empty());
        EXPECT_EQ(c.groupFourAlpha, m_Objects.alphas.back()[1]) << c.state;
        object.m_pVisual->Release(object, 0);
    }
}

TEST_F(ActorVisualTest, GroupSixIsNeverPlacedAndReleaseAlwaysFades)
{
    // The numbers are element counts for groups 1 to 7. Groups 1 and 7 give 2 + 1 = 3 placed
    // parts, and the three elements of group 6 are left out. An element's type id is 500 plus its
    // group, hence 506 below.
    m_Objects.entry = GeometryEntry({2, 0, 0, 0, 0, 3, 1});
    CActorKind4 object(static_cast<int32_t>(0xA5000001u));
    object.m_nObjectState = 1;
    ASSERT_EQ(1, object.m_pVisual->Create(object));
    ASSERT_EQ(3u, m_Objects.placed.size());
    for (const auto& p : m_Objects.placed)
        EXPECT_NE(506, p.second);
    EXPECT_EQ(1, object.m_pVisual->Create(object));   // a second create places nothing
    EXPECT_EQ(3u, m_Objects.placed.size());
    object.m_pVisual->Release(object, 0);
    ASSERT_EQ(3u, m_Objects.released.size());
    // The fade argument arrives as 1 although Release was called with 0.
    for (const auto& r : m_Objects.released)
        EXPECT_EQ(1, r.second);
    EXPECT_TRUE(object.m_PlacedParts.empty());
    EXPECT_FALSE(object.m_pVisual->HasModel());
}

TEST_F(ActorVisualTest, AFailedPlacementTakesBackThePartsOfThatCallAndTheNextCreatePlacesEachElementOnce)
{
    // Both rows fail on the third of three elements, once by a refusal and once by a zero handle,
    // and -1 turns a failure off. The two parts already placed, handles 1 and 2, must then be
    // given back in that order.
    struct S_CASE {
        const char* why;
        int32_t failAfter;
        int32_t zeroHandleAt;
    } cases[] = {{"a placement refused", 2, -1}, {"no handle left", -1, 2}};
    for (const S_CASE& c : cases) {
        // A new fake for each row starts its handles at 1 again, which the released handles below
        // rely on.
        CFakePlacedObjects objects;
        objects.entry = GeometryEntry({3});
        objects.failAfter = c.failAfter;
        objects.zeroHandleAt = c.zeroHandleAt;
        CActorKind4 object(static_cast<int32_t>(0xA5000001u));
        EXPECT_EQ(0, object.m_pVisual->Create(object)) << c.why;
        EXPECT_TRUE(object.m_PlacedParts.empty()) << c.why;
        ASSERT_EQ(2u, objects.released.size()) << c.why;
        EXPECT_EQ(1, objects.released[0].first) << c.why;
        EXPECT_EQ(2, objects.released[1].first) << c.why;
        EXPECT_FALSE(object.m_pVisual->HasModel()) << c.why;

        // The next detail reply creates again: every element stands once.
        objects.failAfter = -1;
        objects.zeroHandleAt = -1;
        // Clearing the log leaves the second Create's placements alone in it, so a count of 3
        // means no element was placed twice.
        objects.placed.clear();
        EXPECT_EQ(1, object.m_pVisual->Create(object)) << c.why;
        EXPECT_EQ(3u, object.m_PlacedParts.size()) << c.why;
        EXPECT_EQ(3u, objects.placed.size()) << c.why;
    }
}

TEST_F(ActorVisualTest, StartingAStateEffectWhileOneRunsStopsTheOldOneFirst)
{
    m_Effects.answer = 1;
    CActorKind4 object(static_cast<int32_t>(0xA5000001u));
    // A non-zero handle stands for an effect that is already running.
    object.m_nStateEffectHandle = 33;
    EXPECT_EQ(1, object.m_pVisual->StartStateEffect(object, 1, 2));
    ASSERT_EQ(2u, m_Effects.received.size());
    // The first parameter tells the messages apart: 0 stops the effect whose handle follows, 1
    // starts the new one.
    EXPECT_EQ(0, static_cast<int32_t>(m_Effects.received[0].anParam[0]));
    EXPECT_EQ(33, static_cast<int32_t>(m_Effects.received[0].anParam[1]));
    EXPECT_EQ(1, static_cast<int32_t>(m_Effects.received[1].anParam[0]));
}

TEST(OgfEntryTest, GroupsAndElementsAreCheckedAgainstTheEntrysBytes)
{
    std::vector<uint8_t> bytes = GeometryEntry({2, 1});
    const COgfEntry entry(bytes.data(), bytes.size());
    S_OGF_ELEMENT element;
    // Groups are numbered from 1, so 0 and 8 are refused, while elements count from 0: index 1 in
    // group 2, which has one element, copies nothing.
    EXPECT_EQ(2, entry.GetElementCount(1));
    EXPECT_EQ(-1, entry.GetElementCount(0));
    EXPECT_EQ(-1, entry.GetElementCount(8));
    EXPECT_EQ(1, entry.CopyElement(0, 2, &element));
    EXPECT_EQ(502, element.nTypeId);
    EXPECT_EQ(0, entry.CopyElement(1, 2, &element));
    EXPECT_EQ(203, entry.GetElementValue(0, 2, 3));
    EXPECT_EQ(0, entry.GetElementValue(0, 2, 8));

    // A first index that puts the group past the entry's end answers -1 and copies nothing.
    const int32_t farFirst = 1000;
    // First indexes are four bytes each, so an offset of 4 reaches the one of group 2.
    std::memcpy(&bytes[kOgfGroupFirstOffset + 4], &farFirst, 4);
    const COgfEntry broken(bytes.data(), bytes.size());
    EXPECT_EQ(-1, broken.GetElementCount(2));
    EXPECT_EQ(0, broken.CopyElement(0, 2, &element));
    // An entry cut short of its tables.
    const COgfEntry cut(bytes.data(), 400);
    EXPECT_EQ(-1, cut.GetElementCount(1));
}

TEST(ObjectStateTest, ShapesAndSlotsFollowTheState)
{
    const int32_t table[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    struct Case {
        int32_t state, shape, slot;
    };
    // States 0 and 2 share slot 1; from 3 on the slot is the state less one. State 9 gives slot 8,
    // one past the eight-entry table, so its shape is 0 instead of a read beyond the end.
    const Case cases[] = {{0, 11, 1}, {2, 11, 1}, {3, 12, 2}, {5, 14, 4}, {8, 17, 7}, {9, 0, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.shape, GetObjectStateShape(table, c.state)) << c.state;
        EXPECT_EQ(c.slot, GetObjectStateSlot(c.state)) << c.state;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
