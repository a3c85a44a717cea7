/*
 * Sets up object actors and non-player characters through their fields, notices, detail replies
 * and fake world values, then checks the menu codes, cursor shapes, display values, models and
 * messages that result. The fixture puts an own player into the fake world and a log on the value
 * window's task, while effect messages land in an inherited log. Many tests walk a table of cases
 * over one fixture, so world fields and logs that outlive a case are set or cleared again on each
 * turn. Where models are involved, the placed-objects fake is created before the actor, so the
 * actor is destroyed first.
 */
#include "CharacterTestSupport.h"

#include "PlacedObjectsTestSupport.h"

#include "Client/Actor/Drawing/GameMarkerDrawHost.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category33.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

// Ids of the classes the object kinds come from.
constexpr uint32_t kClass320 = 0xA0000001u;   // kind 11
constexpr uint32_t kKind8 = 0xA0800001u;
constexpr uint32_t kKind13 = 0xA2000001u;
constexpr uint32_t kClass327 = 0xA3800001u;   // kind 11
constexpr uint32_t kClass328 = 0xA4000001u;   // kind 11
constexpr uint32_t kKind12 = 0xA4800001u;
constexpr uint32_t kKind4 = 0xA5000001u;
constexpr uint32_t kKind6 = 0xA5800001u;
constexpr uint32_t kKind5 = 0xA6000001u;
constexpr uint32_t kKind7 = 0xA6800001u;
constexpr uint32_t kKind16 = 0xA8000001u;
constexpr uint32_t kKind18 = 0xA8800001u;
constexpr int32_t kOwnId = 0x01000001;

// The caller owns the actor. In the case loops the pointer lives for one turn, so no actor carries
// state into the next case.
std::unique_ptr<CActor> Make(uint32_t id)
{
    return std::unique_ptr<CActor>(CreateActorForId(id));
}

// Copies just the codes the actor reports, in its own order, so comparing the result checks order
// and extra codes as well as presence. A count of zero or less gives an empty list; the buffer
// holds 16 codes at most.
std::vector<int32_t> MenuOf(CActor& actor)
{
    int32_t codes[16] = {};
    const int32_t n = actor.GetMenuCommands(codes);
    return std::vector<int32_t>(codes, codes + (n > 0 ? n : 0));
}

class ObjectActorTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        // The log joins the global task tree so that messages for the value window's task reach
        // it. It is a member of the fixture, so it must be detached again before the fixture is
        // destroyed.
        g_RootTask.AddChild(&m_Values);
        // The own player has to be in the world under the same id as ownId; the kind 13 menu cases
        // depend on its second variant being compared with the object's.
        m_pOwn = std::make_unique<CPlayerCharacter>(kOwnId);
        m_World.ownId = kOwnId;
        m_World.Add(*m_pOwn);
    }
    void TearDown() override
    {
        m_Values.Detach();
        // The registry is global. Unloading it here, even after tests that loaded nothing, keeps
        // one test's tables from giving values to the next.
        g_DataTableRegistry.Unload();
        CActorTaskFixture::TearDown();
    }

    // The object tables: class key 77 names value ids by variant (500 for variant 1, -1 for
    // variant 3) and 504 by second variant 1 in category-30 kind 2; value row 500 gives 100 +
    // state, row 504 gives 400 + state.
    void LoadValueTables()
    {
        std::string error;
        std::vector<uint8_t> ids, values, master;
        tools::DataTableSpec idLayout;
        // The first three cells go by variant 1 to 3 and the later ones by second variant, with
        // second variant 1 at the fifth cell. Id 501 gets no value row on purpose, which gives the
        // lookup a valid id that leads nowhere.
        idLayout.rows = {{{77},
                          {tools::DataCell::MakeInt(500), tools::DataCell::MakeInt(501), tools::DataCell::MakeInt(-1),
                           tools::DataCell::MakeInt(503), tools::DataCell::MakeInt(504),
                           tools::DataCell::MakeInt(505)}}};
        tools::DataTableSpec valueLayout;
        for (int32_t row : {500, 504}) {
            std::vector<tools::DataCell> cells;
            // A value row starts at state 2, so state s sits in cell s - 2: state 8 of row 500 is
            // cell 6 and holds 108. States 0, 1 and 9 have no cell at all.
            for (int32_t state = 2; state <= 8; ++state)
                cells.push_back(tools::DataCell::MakeInt((row == 500 ? 100 : 400) + state));
            valueLayout.rows.push_back({{row}, cells});
        }
        ASSERT_TRUE(tools::WriteDataTable(idLayout, ids, error)) << error;
        ASSERT_TRUE(tools::WriteDataTable(valueLayout, values, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{0x3D2260F2u, ids}, {0xA4F55D26u, values}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }

    CCommandLog m_Values{kTaskObjectValues};
    std::unique_ptr<CPlayerCharacter> m_pOwn;
};

// Expected lists are compared whole, so a case also fails on an extra code or a changed order.
// Each blocking rule is paired with a case that differs in one input: the hostile kind 6 offers 1
// in phase 0 and nothing in phase 4, and kind 7 in state 6 offers 11 and 12 until category33
// becomes 1.
TEST_F(ObjectActorTest, MenuCommandsFollowKindStateAndClass)
{
    struct S_CASE {
        const char* why;
        uint32_t id;
        int32_t state;
        int32_t variant;
        int32_t relation;
        int32_t category33;
        int32_t phase;
        int32_t ownSecondVariant;
        std::vector<int32_t> codes;
    } cases[] = {
        {"kind 7 in state 6: 11 before 12", kKind7, 6, 0, 0, 0, 0, 0, {11, 12}},
        {"kind 4 in state 6, variant 1: nothing after 14", kKind4, 6, 1, 0, 0, 0, 3, {12, 14}},
        {"kind 12 in state 0 ends with 18", kKind12, 0, 0, 0, 0, 0, 0, {18}},
        {"kind 12 in state 6 ends with 18", kKind12, 6, 0, 0, 0, 0, 0, {18}},
        {"class 327 offers 16", kClass327, 6, 0, 0, 0, 0, 0, {16}},
        {"class 320 offers nothing", kClass320, 6, 0, 0, 0, 0, 0, {}},
        {"class 328 offers 17", kClass328, 6, 0, 0, 0, 0, 0, {17}},
        {"kind 18 offers 16", kKind18, 6, 0, 0, 0, 0, 0, {16}},
        {"kind 8 in state 5 offers 22", kKind8, 5, 0, 0, 0, 0, 0, {22}},
        {"kind 6 in state 3 offers 19", kKind6, 3, 0, 0, 0, 0, 0, {19}},
        {"a hostile object is attacked", kKind6, 3, 0, 2, 0, 0, 0, {1}},
        {"a hostile object in phase 4 offers nothing", kKind6, 3, 0, 2, 0, 4, 0, {}},
        {"category-33 state 1 offers nothing", kKind7, 6, 0, 0, 1, 0, 0, {}},
        {"kind 13 of the own second variant offers 13", kKind13, 6, 2, 0, 0, 0, 3, {12, 13}},
        {"kind 13 of another second variant does not", kKind13, 6, 2, 0, 0, 0, 4, {12}},
    };
    for (const S_CASE& c : cases) {
        std::unique_ptr<CActor> actor = Make(c.id);
        CObjectActor* object = actor ? AsObjectActor(actor.get()) : nullptr;
        ASSERT_NE(nullptr, object) << c.why;
        object->m_nObjectState = c.state;
        object->m_nVariant = c.variant;
        object->m_nRelation = c.relation;
        // The object's second variant is 3 in every case, and the own player's decides the match:
        // with 3, kind 13 offers 12 and 13; with 4, only 12 is left.
        object->m_nSecondVariant = 3;
        m_pOwn->m_nSecondVariant = c.ownSecondVariant;
        m_World.category33 = c.category33;
        m_World.category30Phase = c.phase;
        EXPECT_EQ(c.codes, MenuOf(*actor)) << c.why;
    }
}

// The object must be the current target and its gauge strictly below the maximum: 5 of 10 passes,
// 10 of 10 does not, and 5 of 10 fails when target 0 is set instead. The pair -1 and 0 still
// passes, which pins a signed comparison that also holds for a maximum of 0.
TEST_F(ObjectActorTest, CommandTwelveInStateFiveNeedsTheTargetBelowItsMaximum)
{
    struct S_CASE {
        int32_t target;
        int32_t gauge;
        int32_t maximum;
        bool offered;
    } cases[] = {{static_cast<int32_t>(kKind6), 5, 10, true},
                 {static_cast<int32_t>(kKind6), 10, 10, false},
                 {0, 5, 10, false},
                 {static_cast<int32_t>(kKind6), -1, 0, true}};
    for (const S_CASE& c : cases) {
        CActorKind6 object(static_cast<int32_t>(kKind6));
        object.m_nObjectState = 5;
        object.m_nGauge1 = c.gauge;
        object.m_nGauge1Max = c.maximum;
        // The target is matched by actor id, and the object is built with kKind6 as its id, so the
        // same constant in the table means that this object is targeted.
        m_World.targets[0] = c.target;
        EXPECT_EQ(c.offered, object.OffersCommand12()) << c.gauge << "/" << c.maximum;
    }
}

// The first case meets two rules at once: the object is hostile, which alone would give 10, but
// category33 is 1 and its shape 1 wins. The last cases tie shape 11 to command 19, which kind 6
// offers in state 3; kind 7 in that state and kind 6 in state 5 fall back to 12.
TEST_F(ObjectActorTest, CursorShapesFollowTheFirstRuleThatApplies)
{
    struct S_CASE {
        const char* why;
        uint32_t id;
        int32_t state;
        int32_t variant;
        int32_t relation;
        int32_t category33;
        int32_t phase;
        int32_t shape;
    } cases[] = {
        {"category-33 state 1", kKind6, 3, 0, 2, 1, 0, 1},
        {"hostile outside phase 4", kKind6, 3, 0, 2, 0, 0, 10},
        {"hostile in phase 4", kKind6, 3, 0, 2, 0, 4, 12},
        {"kind 4, variant 1, state 6", kKind4, 6, 1, 0, 0, 0, 12},
        {"usable kind 6 in state 3", kKind6, 3, 0, 0, 0, 0, 11},
        {"kind 6 in state 5", kKind6, 5, 0, 0, 0, 0, 12},
        {"kind 7 offers no 19", kKind7, 3, 0, 0, 0, 0, 12},
    };
    for (const S_CASE& c : cases) {
        std::unique_ptr<CActor> actor = Make(c.id);
        CObjectActor* object = AsObjectActor(actor.get());
        object->m_nObjectState = c.state;
        object->m_nVariant = c.variant;
        object->m_nRelation = c.relation;
        m_World.category33 = c.category33;
        m_World.category30Phase = c.phase;
        EXPECT_EQ(c.shape, actor->GetCursorShape()) << c.why;
    }
}

// Death is looked at before hostility: the dead character of relation 3 gets shape 12 and only
// command 20. Within relation 4 the type byte changes the cursor alone, 13 for type 50 and 14 for
// types 11 and 99, while the commands stay 21 and 3. Friendly and category-33 cases share shape 1,
// so only their command lists tell them apart.
TEST_F(ObjectActorTest, NonPlayerCharactersOfferTheirCursorsAndCommandsByRelation)
{
    struct S_CASE {
        const char* why;
        int32_t relation;
        bool dead;
        uint8_t type;
        int32_t category33;
        int32_t shape;
        std::vector<int32_t> codes;
    } cases[] = {
        {"hostile", 2, false, 0, 0, 10, {1, 3}},
        {"hostile and dead", 3, true, 0, 0, 12, {20}},
        {"relation 4, type 11", 4, false, 11, 0, 14, {21, 3}},
        {"relation 4, type 50", 4, false, 50, 0, 13, {21, 3}},
        {"relation 4, type 99", 4, false, 99, 0, 14, {21, 3}},
        {"friendly", 1, false, 0, 0, 1, {21, 3}},
        {"another relation", 5, false, 0, 0, 1, {}},
        {"category-33 state 1", 1, false, 0, 1, 1, {}},
    };
    for (const S_CASE& c : cases) {
        CCharacterKind3 npc(static_cast<int32_t>(0x80800001u));
        npc.m_nRelation = c.relation;
        npc.m_nTypeByte = c.type;
        // The state word is what makes the character dead or alive here: 0x100 reads as dead,
        // 0x200 as living.
        npc.m_nStateWord = c.dead ? 0x100u : 0x200u;
        m_World.category33 = c.category33;
        EXPECT_EQ(c.shape, npc.GetCursorShape()) << c.why;
        EXPECT_EQ(c.codes, MenuOf(npc)) << c.why;
    }
}

TEST_F(ObjectActorTest, NonPlayerCharactersAskForTheDetailsOfTheirClass)
{
    struct S_CASE {
        uint32_t id;
        uint32_t first;
        uint32_t second;
    } cases[] = {{0x80000001u, 0, 0}, {0x80800001u, 0x207, 0x1E70F8}, {0x81800001u, 0x607, 0x1E70F8},
                 {0x82000001u, 0x207, 0x1E70F8}, {0x82800001u, 0, 0}};
    // This has to be set before the characters are built. Nothing but the constructor runs between
    // here and the checks, so that is where the location code is taken from the world.
    m_World.ownLocation = 0x00500001;
    for (const S_CASE& c : cases) {
        CCharacterKind3 npc(static_cast<int32_t>(c.id));
        EXPECT_EQ(c.first, npc.m_Tracker.GetMask(0)) << std::hex << c.id;
        EXPECT_EQ(c.second, npc.m_Tracker.GetMask(1)) << std::hex << c.id;
        // A group with an empty mask must start as unused and not as wanted, since there is
        // nothing in it to ask for. Classes 0x80000001 and 0x82800001 are the two such cases.
        EXPECT_EQ(c.first == 0 ? CActorDetailTracker::GROUP_UNUSED : CActorDetailTracker::GROUP_WANTED,
                  npc.m_Tracker.GetState(0))
            << std::hex << c.id;
        EXPECT_EQ(1, npc.m_Base.nLookByteA);
        EXPECT_EQ(0x00500001u, npc.m_nLocationCode);
    }
}

// The lookup takes two steps: class key and variant give a value id, then that id's row gives the
// cell of the state. Class key 77 with variant 1 leads to id 500, and state 2 to 102. A miss at
// either step gives 0. Variant 5 guards the column limit: counting straight across the row would
// reach id 504 and show 405.
TEST_F(ObjectActorTest, DisplayValuesComeFromTheStateColumnOfTheVariantsValueRow)
{
    LoadValueTables();
    struct S_CASE {
        const char* why;
        uint16_t classKey;
        int32_t variant;
        int32_t secondVariant;
        int32_t kind30;
        int32_t state;
        int32_t value;
    } cases[] = {
        {"state 2", 77, 1, 0, 0, 2, 102},
        {"state 8", 77, 1, 0, 0, 8, 108},
        {"state 0", 77, 1, 0, 0, 0, 0},
        {"state 1", 77, 1, 0, 0, 1, 0},
        {"state 9", 77, 1, 0, 0, 9, 0},
        {"value id -1", 77, 3, 0, 0, 5, 0},
        {"variant without a value row", 77, 2, 0, 0, 5, 0},
        {"variant 5 has no column", 77, 5, 0, 0, 5, 0},
        {"no object row", 78, 1, 0, 0, 5, 0},
        {"category-30 kind 2 goes by the second variant", 77, 3, 1, 2, 5, 405},
        {"second variant 3 has no column", 77, 1, 3, 2, 5, 0},
    };
    for (const S_CASE& c : cases) {
        CActorKind6 object(static_cast<int32_t>(kKind6));
        object.m_nClassKey = c.classKey;
        object.m_nVariant = c.variant;
        object.m_nSecondVariant = c.secondVariant;
        object.m_nObjectState = c.state;
        // Kind 2 switches the lookup from the variant to the second variant. Variant 3 alone would
        // end at id -1 and give 0, but second variant 1 leads to id 504 and so to 405 in state 5.
        m_World.category30Kind = c.kind30;
        EXPECT_EQ(c.value, object.GetDisplayValue()) << c.why;
    }
}

TEST_F(ObjectActorTest, AnObjectLeavingStateOneThroughTheNoticeGetsItsModelAndJoinsTheActiveListsOnce)
{
    CFakePlacedObjects objects;
    objects.entry = GeometryEntry({2});
    CActorKind6 object(static_cast<int32_t>(kKind6));
    // State notices are ignored until the details are loaded, so without this call none of the
    // steps below would change anything.
    object.m_Tracker.SetLoaded();
    object.m_nObjectState = 1;
    // An arbitrary nonzero handle stands for a running state effect; it must survive the first
    // notice and be 0 after the second.
    object.m_nStateEffectHandle = 33;

    S_NTF_153_6 stay = {};
    stay.actorId = object.GetId();
    stay.state = 1;
    stay.variant = 1;
    object.ApplyObjectState(stay);
    EXPECT_FALSE(object.m_pVisual->HasModel()) << "a notice that keeps state 1 builds nothing";
    EXPECT_TRUE(m_World.activeAdded.empty());
    EXPECT_EQ(33, object.m_nStateEffectHandle);

    // Differs from the first notice in the state alone, so the model, the active-list entry and
    // the ended effect can only come from leaving state 1.
    S_NTF_153_6 open = stay;
    open.state = 5;
    object.ApplyObjectState(open);
    EXPECT_TRUE(object.m_pVisual->HasModel());
    EXPECT_EQ(2u, object.m_PlacedParts.size());
    EXPECT_EQ(0, object.m_nStateEffectHandle) << "the state effect ends";
    ASSERT_EQ(1u, m_World.activeAdded.size());
    EXPECT_EQ(&object, m_World.activeAdded[0]);

    // Another notice in state 5 applies the state to the parts already placed.
    object.ApplyObjectState(open);
    EXPECT_EQ(1u, m_World.activeAdded.size());
    EXPECT_EQ(2u, object.m_PlacedParts.size());
    // The fake counts placements over the whole test. Still 2 after the repeated notice means that
    // the existing parts were reused and not placed again.
    EXPECT_EQ(2u, objects.placed.size());
    // Every notice tells the value window to forget the object's old value.
    ASSERT_EQ(3u, m_Values.received.size());
    for (const S_TASK_MESSAGE& m : m_Values.received)
        EXPECT_EQ(0x6002C, m.nSubId);
}

// The tracker is left unloaded on purpose. The state stays 0 and the variant keeps its constructed
// value 1 although the notice carries 5 and 2, and not even the message to forget the old value is
// sent.
TEST_F(ObjectActorTest, TheStateNoticeDoesNothingBeforeTheDetailsAreLoaded)
{
    CActorKind6 object(static_cast<int32_t>(kKind6));
    S_NTF_153_6 notice = {};
    notice.state = 5;
    notice.variant = 2;
    object.ApplyObjectState(notice);
    EXPECT_EQ(0, object.m_nObjectState);
    EXPECT_EQ(1, object.m_nVariant);
    EXPECT_TRUE(m_Values.received.empty());
}

// State 8 makes each of these kinds dead, but only kinds 7 and 4 send a death effect, with their
// own effect number. Kinds 5 and 6 must send none.
TEST_F(ObjectActorTest, DestroyedObjectsAnnounceTheirDeathByKind)
{
    struct S_CASE {
        uint32_t id;
        int32_t effect;   // 0: no death
    } cases[] = {{kKind7, 1006}, {kKind4, 1008}, {kKind5, 0}, {kKind6, 0}};
    for (const S_CASE& c : cases) {
        CFakePlacedObjects objects;
        std::unique_ptr<CActor> actor = Make(c.id);
        CObjectActor* object = AsObjectActor(actor.get());
        object->m_Tracker.SetLoaded();
        object->m_nObjectState = 5;
        object->m_nGauge1 = 40;
        // The log belongs to the fixture and lasts over all cases; clearing it just before the
        // notice leaves only the messages this notice causes.
        m_Effects.received.clear();
        // The actor id stays 0 here and the state is still applied: ApplyObjectState leaves it to
        // its caller to find the right object.
        S_NTF_153_6 notice = {};
        notice.state = 8;
        object->ApplyObjectState(notice);
        // Deaths are picked out by sub id 63 and the object's own id in the second parameter, so
        // other effect messages do not disturb the comparison. Collecting them in a list also
        // catches a death announced twice.
        std::vector<int32_t> deaths;
        for (const S_TASK_MESSAGE& m : m_Effects.received)
            if (m.nSubId == 63 && m.anParam[1] == object->GetId())
                deaths.push_back(static_cast<int32_t>(m.anParam[0]));
        EXPECT_EQ(c.effect == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.effect}, deaths) << std::hex << c.id;
        EXPECT_TRUE(object->m_pState->IsDead());
        // Clearing the gauge does not depend on the effect: kind 6 announces nothing and still
        // drops from 40 to 0, while kind 5 keeps its 40.
        EXPECT_EQ(c.id == kKind5 ? 40 : 0, object->m_nGauge1) << std::hex << c.id << ": Die clears the gauges";
    }
}

// The same reply is applied with two states. State 5 builds the model, reports a change and sends
// a value; state 1 builds no model, reports no change and starts the state effect instead.
TEST_F(ObjectActorTest, LoadedDetailsShowTheValueAndBuildTheModelOrTheStateEffect)
{
    LoadValueTables();
    CFakePlacedObjects objects;
    objects.entry = GeometryEntry({1});
    struct S_CASE {
        const char* why;
        uint8_t state;
        bool model;
        bool effect;
    } cases[] = {{"state 5", 5, true, false}, {"state 1", 1, false, true}};
    for (const S_CASE& c : cases) {
        m_Values.received.clear();
        m_Effects.received.clear();
        CActorKind4 object(static_cast<int32_t>(kKind4));
        // Reset for each case because the world outlives it. Only an object that builds its model
        // while this is 0 is expected to enter its id here, so state 1 must leave it at 0.
        m_World.category30ObjectId = 0;
        S_RES_33_19 reply = {};
        reply.status = 1;
        reply.flags = 0x8 | 0x10 | 0x20 | 0x40 | 0x400;
        reply.r1 = 12;
        reply.r2 = 77;
        // Becomes the class key of the value lookup, so it has to match the 77 row from
        // LoadValueTables; another key would have no object row and the value would be 0.
        reply.sideValue = 1;
        reply.q3 = 3;
        reply.mode = c.state;
        reply.marked = 9;
        reply.r3 = 4;
        reply.r4 = 5;
        int32_t changed = 0;
        object.ApplyObjectDetails(reply, changed);
        EXPECT_EQ(12, object.m_nModelKey) << c.why;
        EXPECT_EQ(1, object.m_nTargetable) << c.why;
        EXPECT_EQ(9, object.m_nExtraValue) << c.why;
        EXPECT_EQ(c.model, object.m_pVisual->HasModel()) << c.why;
        EXPECT_EQ(c.model ? 1 : 0, changed) << c.why;
        EXPECT_EQ(c.model ? object.GetId() : 0, m_World.category30ObjectId) << c.why << ": the first model";
        bool started = false;
        // The state effect's start is recognised by sub id 50 with 1 as its first parameter;
        // messages with other contents may be in the log too.
        for (const S_TASK_MESSAGE& m : m_Effects.received)
            started = started || (m.nSubId == 50 && m.anParam[0] == 1);
        EXPECT_EQ(c.effect, started) << c.why;
        if (c.state == 5) {
            ASSERT_EQ(1u, m_Values.received.size()) << c.why;
            EXPECT_EQ(0x6002B, m_Values.received[0].nSubId);
            EXPECT_EQ(object.GetId(), m_Values.received[0].anParam[0]);
            // Class key 77 and variant 1 give value id 500, and state 5 of that row is 100 + 5.
            EXPECT_EQ(105, m_Values.received[0].anParam[1]);
        } else {
            EXPECT_TRUE(m_Values.received.empty()) << c.why << ": state 1 has no value";
        }
    }
}

// Kinds 4, 6 and 7 share one pair of masks and class 320 with kinds 5, 8 and 12 another, while
// kind 13 has its own. Kind 16 asks for nothing in the first group and for a single bit in the
// second, the same bit the emitter test sets in its reply's flags.
TEST_F(ObjectActorTest, ObjectKindsAskForTheirOwnDetails)
{
    struct S_CASE {
        uint32_t id;
        uint32_t first;
        uint32_t second;
    } cases[] = {{kKind4, 0x12F, 0x98D0},   {kKind6, 0x12F, 0x98D0},    {kKind7, 0x12F, 0x98D0},
                 {kClass320, 0x1002F, 0x8A50}, {kKind5, 0x1002F, 0x8A50}, {kKind12, 0x1002F, 0x8A50},
                 {kKind8, 0x1002F, 0x8A50}, {kKind13, 0x12C, 0xF8D3},   {kKind16, 0, 0x20000}};
    for (const S_CASE& c : cases) {
        std::unique_ptr<CActor> actor = Make(c.id);
        EXPECT_EQ(c.first, actor->m_Tracker.GetMask(0)) << std::hex << c.id;
        EXPECT_EQ(c.second, actor->m_Tracker.GetMask(1)) << std::hex << c.id;
    }
}

TEST_F(ObjectActorTest, AnEmitterTakesItsCoordinatesAsUnsignedThousandths)
{
    CActorKind16 emitter(static_cast<int32_t>(kKind16));
    S_RES_33_19 reply = {};
    reply.status = 1;
    reply.flags = 0x20000;
    // As a signed number this is -1 and would give -0.001. Read as unsigned it is 4294967295,
    // which divided by 1000 gives 4294967.295.
    reply.w1 = static_cast<int32_t>(0xFFFFFFFFu);
    reply.w2 = 1500;
    reply.w3 = 0;
    reply.w4 = 12;
    int32_t changed = 0;
    emitter.ApplyObjectDetails(reply, changed);
    // A float of this size can only step by 0.5, so the stored value cannot match exactly; the
    // tolerance of 1 allows for that and still tells it from a signed reading.
    EXPECT_NEAR(4294967.295, static_cast<double>(emitter.m_vPosition.x), 1.0);
    EXPECT_FLOAT_EQ(1.5f, emitter.m_vPosition.y);
    EXPECT_FLOAT_EQ(1.0f, emitter.m_vPosition.w);
    // The fourth number is a table row and not a coordinate, so it is kept as 12 without being
    // divided.
    EXPECT_EQ(12, emitter.m_nEffectRow);
}

TEST_F(ObjectActorTest, LeavingEndsTheStateEffectReleasesTheModelAndForgetsTheValue)
{
    CFakePlacedObjects objects;
    objects.entry = GeometryEntry({1});
    CActorKind6 object(static_cast<int32_t>(kKind6));
    // Builds the model directly, without a notice, so that no earlier message is in the value log
    // when its size is checked below.
    ASSERT_EQ(1, object.m_pVisual->Create(object));
    object.m_nStateEffectHandle = 21;
    int32_t deleteIt = 0;
    object.Leave(deleteIt);
    // Leave only reports that the object may be deleted and does not delete it itself, which is
    // why an object on the stack can be used here.
    EXPECT_EQ(1, deleteIt);
    EXPECT_FALSE(object.m_pVisual->HasModel());
    EXPECT_EQ(0, object.m_nStateEffectHandle);
    EXPECT_EQ(1u, objects.released.size());
    std::vector<int32_t> subIds = m_Effects.SubIds();
    // Sub id 68 is the message that ends the effect. It is only searched for, since its place
    // among other effect messages does not matter.
    EXPECT_NE(subIds.end(), std::find(subIds.begin(), subIds.end(), 68));
    ASSERT_EQ(1u, m_Values.received.size());
    EXPECT_EQ(0x6002C, m_Values.received[0].nSubId);
    EXPECT_EQ(object.GetId(), m_Values.received[0].anParam[0]);
}

// A pick that hits nothing or hits this object's own id counts as a clear view; any other block
// hides it. Without a camera or a geometry resource the answer is 0 even though the pick is set to
// hit nothing.
TEST_F(ObjectActorTest, TheCameraTestAimsAtTheRaisedPointAndAcceptsAMissOrThisObject)
{
    CFakePlacedObjects objects;
    objects.entry = GeometryEntry({1});
    CFixedCamera camera;
    struct S_CASE {
        const char* why;
        bool present;
        bool resource;
        int32_t hit;
        int32_t block;
        int32_t visible;
    } cases[] = {
        {"nothing hit", true, true, 0, 0, 1},
        {"this object hit", true, true, 1, static_cast<int32_t>(kKind6), 1},
        {"another block hit", true, true, 1, 99, 0},
        {"no camera", false, true, 0, 0, 0},
        {"no geometry resource", true, false, 0, 0, 0},
    };
    for (const S_CASE& c : cases) {
        camera.present = c.present;
        camera.pickHit = c.hit;
        camera.pickBlock = c.block;
        // The camera is shared by all cases, so old picks must go before the size check below can
        // prove that exactly one ray was cast.
        camera.picks.clear();
        objects.resource = c.resource;
        CActorKind6 object(static_cast<int32_t>(kKind6));
        // The height is chosen for the raise: 149 + 1 = 150 brings the aimed point level with the
        // eye, so a direction with y 0 shows that the raise was applied.
        object.m_vPosition = {0.0f, 149.0f, 100.0f, 1.0f};
        EXPECT_EQ(c.visible, object.IsVisibleFromCamera()) << c.why;
        if (c.present && c.resource) {
            // The fixture entry has no box: the point is raised by 1, level with the eye.
            ASSERT_EQ(1u, camera.picks.size()) << c.why;
            EXPECT_NEAR(0.0f, camera.picks[0].y, 1e-5f) << c.why;
            EXPECT_NEAR(1.0f, camera.picks[0].z, 1e-5f) << c.why;
        }
    }
}

} // namespace

// The object's shape box (its entry of the field's object geometry) gives the marker host the
// height an object target's marker stands above it; without the entry there is no marker.
TEST_F(ObjectActorTest, TheMarkerOverAnObjectTargetStandsTheHeightOfItsShapeBoxAboveIt)
{
    // The entry has no parts, only a box, because the height needs no model. The upper and lower y
    // are given as 12 and -30, with the minimum above the maximum: GetShapeBox hands the 12 on
    // unswapped, and the host must still arrive at a positive height, 12 - (-30) = 42.
    CFakePlacedObjects objects;
    objects.entry = GeometryEntry({});
    const float boxMin[3] = {-5.0f, 12.0f, -5.0f};
    const float boxMax[3] = {5.0f, -30.0f, 5.0f};
    // The entry is raw bytes, so the corners are copied to their offsets as whole three-float
    // blocks.
    std::memcpy(&objects.entry[kOgfBoxMinOffset], boxMin, sizeof(boxMin));
    std::memcpy(&objects.entry[kOgfBoxMaxOffset], boxMax, sizeof(boxMax));
    CActorKind6 object(static_cast<int32_t>(kKind6));
    CGameMarkerDrawHost host(true);
    float height = 0.0f;
    float corners[2][3] = {};
    ASSERT_TRUE(object.GetShapeBox(corners[0], corners[1]));
    EXPECT_FLOAT_EQ(12.0f, corners[0][1]);
    ASSERT_TRUE(host.GetObjectBoxHeight(object, height));
    EXPECT_FLOAT_EQ(42.0f, height);

    CPlayerCharacter character(0x01000077);
    EXPECT_FALSE(host.GetObjectBoxHeight(character, height)) << "a character has no shape box";
    // The object reads the entry anew on each call and keeps no copy of the box, so emptying it
    // makes both the box and the height fail for the same object.
    objects.entry.clear();
    EXPECT_FALSE(object.GetShapeBox(corners[0], corners[1]));
    EXPECT_FALSE(host.GetObjectBoxHeight(object, height));
}

}  // namespace CALYXO_TEST_FILE
