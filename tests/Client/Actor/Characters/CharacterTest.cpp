/*
 * Drives character objects through the calls that change them, such as server replies, status
 * words, posture and death, then checks what a reader of the character or its model sees. The
 * usual path is a reply built with Reply(mask), handed to ApplyCharacterDetails and read back
 * through the GetEffective getters. Side effects are read from message lists: m_Spy holds the
 * model commands and m_Effects the effect and sound ones, while m_World answers for the
 * surrounding world. The table registry and the actor task are globals, so tables loaded here are
 * unloaded again, and tests that reuse an id for new models release the old ones first.
 */
#include "Client/Actor/CharacterTestSupport.h"

#include <array>
#include <vector>

#include "Client/Actor/ActorEventSchedule.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "Support/WorldQueryFakes.h"

namespace CALYXO_TEST_FILE {

namespace {

class CharacterTest : public CActorTaskFixture {
protected:
    // Counts the messages with sub-id 0, the command that makes a model, over everything m_Spy
    // still holds. A test with several cases must clear m_Spy.received before each one, or earlier
    // creations are counted again.
    int ModelCreates() const
    {
        int n = 0;
        for (const auto& m : m_Spy.received)
            n += m.nSubId == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(CharacterTest, EachAppearanceVariantSetsItsLookSourceEquipmentAndScale)
{
    // One reply fills the fields of every form at once, so a variant that read another variant's
    // form would show the wrong numbers: item 700 with value 3 belongs to variant 1, 701 with 4 to
    // variant 2, and 703 with 6 to variant 4.
    struct Case {
        uint8_t variant;
        int32_t lookSource;
        uint32_t entry4Id, entry4Value;
        uint16_t shapeWeight, bodyValue;
    };
    // Without a model table the two percentages are the scale; variant 3 computes the body
    // value from body type 1 and sex 1.
    const Case cases[] = {
        {1, 3, 700, 3, 90, 110},
        {2, 1, 701, 4, 90, 110},
        {3, 0, 0, 0, 90, 102},
        {4, 2, 703, 6, 90, 110},
        {9, 5, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        // A fresh character for each case keeps equipment set by one variant from showing up in
        // the next, which matters for variants 3 and 9, where entry 4 must stay 0.
        CCharacterKind3 npc(static_cast<int32_t>(0x81000100u));
        S_RES_2_75 reply = Reply(0x1);
        // The two percentages differ so that a swap would show: 90 must come back as the shape
        // weight and 110 as the body value. For variant 3 the 110 goes through the body type table
        // instead and gives 102.
        reply.lookValue1 = 90;
        reply.lookValue2 = 110;
        reply.lookValue3 = 35;
        reply.appearanceKind = c.variant;
        reply.form1A = 700;
        reply.form1B = 3;
        reply.form2A = 701;
        reply.form2Bytes[0] = 4;
        reply.form2Bytes[7] = 77;
        reply.form4A = 703;
        reply.form4B = 6;
        reply.form3Bytes[0] = 1;   // sex
        reply.form3Bytes[8] = 1;   // body type
        int32_t changed = 0;
        npc.ApplyCharacterDetails(reply, changed);
        EXPECT_EQ(c.lookSource, npc.GetEffectiveLookSource()) << int(c.variant);
        EXPECT_EQ(c.entry4Id, npc.m_Base.aEquipment[4].nItemId) << int(c.variant);
        EXPECT_EQ(c.entry4Value, npc.m_Base.aEquipment[4].nValue) << int(c.variant);
        // Scale and radius are compared for variants 1 to 4; for variant 9 the look source and
        // equipment entry 4 are what counts.
        if (c.variant <= 4) {
            EXPECT_EQ(c.shapeWeight, npc.GetEffectiveShapeWeight()) << int(c.variant);
            EXPECT_EQ(c.bodyValue, npc.GetEffectiveBodyValue()) << int(c.variant);
            EXPECT_EQ(35, npc.GetRadius());
        }
        if (c.variant == 2) {
            EXPECT_EQ(77, npc.m_Base.nLookByteA);
        }
    }
}

TEST_F(CharacterTest, TheGuestOfTheFourthRunTakesTheFixedLookAndRests)
{
    // The same id and reply run twice, first with the world flag off as a control. Then the
    // reply's own values hold: source 3, item 700, body value 70, posture 2 and an empty name.
    // With the flag on, the fixed look replaces them although the reply still carries them.
    for (bool fourthRun : {false, true}) {
        m_World.fourthRun = fourthRun;
        CCharacterKind3 guest(static_cast<int32_t>(0x818026C7u));
        S_RES_2_75 reply = Reply(0x1 | 0x40000);
        reply.appearanceKind = 1;
        reply.form1A = 700;
        // Neither percentage is 100, so a body value of 100 in the second round can only come from
        // the fixed look and not from the reply.
        reply.lookValue1 = 60;
        reply.lookValue2 = 70;
        reply.stateWord = 0x1A00;
        int32_t changed = 0;
        guest.ApplyCharacterDetails(reply, changed);
        EXPECT_EQ(fourthRun ? 2 : 3, guest.GetEffectiveLookSource());
        EXPECT_EQ(fourthRun ? 912u : 700u, guest.GetEffectiveEquipId(4));
        EXPECT_EQ(fourthRun ? 686u : 0u, guest.GetEffectiveEquipId(0));
        EXPECT_EQ(fourthRun ? 100 : 70, guest.GetEffectiveBodyValue());
        EXPECT_EQ(fourthRun ? 3 : 2, guest.GetPosture());
        EXPECT_EQ(fourthRun, guest.m_Name.text[0] != 0);
    }
}

TEST_F(CharacterTest, RecordPercentagesOutsideSixteenBitsAreClampedInsteadOfWrapping)
{
    CCharacterKind3 npc(static_cast<int32_t>(0x81000100u));
    S_RES_2_75 reply = Reply(0x1);
    // Variant 4 without a model table uses the percentages directly as the scale, so the negative
    // numbers reach the 16-bit fields unscaled. A bare cast would turn -5 into 65531 and -1 into
    // 65535; both must end at 0.
    reply.appearanceKind = 4;
    reply.lookValue1 = -5;
    reply.lookValue2 = -1;
    int32_t changed = 0;
    npc.ApplyCharacterDetails(reply, changed);
    EXPECT_EQ(0, npc.GetEffectiveShapeWeight());
    EXPECT_EQ(0, npc.GetEffectiveBodyValue());
}

// The model table scales the record's percentages for variants 1, 2 and 4, and the item table
// turns item codes into item ids.
TEST_F(CharacterTest, TheModelTableScalesThePercentagesAndTheItemTableNamesTheItems)
{
    using tools::DataCell;
    std::string error;
    std::vector<uint8_t> models, items, master;
    tools::DataTableSpec modelSpec;
    // The row key 700 matches form1A below. Its third and fourth cells are the percentages applied
    // to the record: 50 * 80 / 100 = 40 for the shape weight and 200 * 120 / 100 = 240 for the
    // body value.
    modelSpec.rows = {{{700}, {DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(80), DataCell::MakeInt(120)}}};
    ASSERT_TRUE(tools::WriteDataTable(modelSpec, models, error)) << error;
    tools::DataTableSpec itemSpec;
    // The item id is read from the cell at index 32, so 32 zero cells have to come before it. Item
    // code 5 then gives id 4101, while code 6 has no row and gives 0.
    std::vector<DataCell> cells(32, DataCell::MakeInt(0));
    cells.push_back(DataCell::MakeInt(4101));
    itemSpec.rows = {{{5}, cells}};
    ASSERT_TRUE(tools::WriteDataTable(itemSpec, items, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0xB1773F98u, models}, {0x03433C54u, items}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));

    CCharacterKind3 npc(static_cast<int32_t>(0x81000100u));
    S_RES_2_75 reply = Reply(0x1);
    reply.appearanceKind = 1;
    reply.form1A = 700;
    reply.form1C = 5;   // entry 1
    reply.form1D = 6;   // entry 0: no row
    reply.lookValue1 = 50;
    reply.lookValue2 = 200;
    int32_t changed = 0;
    npc.ApplyCharacterDetails(reply, changed);
    EXPECT_EQ(40, npc.GetEffectiveShapeWeight());
    EXPECT_EQ(240, npc.GetEffectiveBodyValue());
    EXPECT_EQ(4101u, npc.GetEffectiveEquipId(1));
    EXPECT_EQ(0u, npc.GetEffectiveEquipId(0));
    // The registry is global and other tests count on there being no model table: with this one
    // still loaded, a record with form1A 700 would have its percentages scaled by 80 and 120.
    g_DataTableRegistry.Unload();
}

TEST(BodyValueTest, TheTableGivesTheScaleAndOtherInputsGiveZero)
{
    struct Case {
        int32_t bodyType, sex, percent;
        uint16_t value;
    };
    // Body type 5 and sex 3 lie outside the table and give 0 rather than a neighbouring entry. In
    // the wrapping case, 65450 is what -86 becomes in 16 unsigned bits, so the clamp has to come
    // before the narrowing.
    const Case cases[] = {
        {1, 1, 100, 101}, {4, 2, 0, 80}, {4, 1, 50, 98}, {5, 1, 50, 0}, {2, 3, 50, 0},
        {1, 1, -1000, 0},        // would wrap to 65450 as a bare 16-bit cast
        {1, 1, 400000, 65535},   // would wrap as well
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ComputeBodyValue(c.bodyType, c.sex, c.percent)) << c.bodyType << c.sex << c.percent;
    // The reverse lookup undoes the first case above, 101 back to 100 percent, and likewise
    // answers 0 for a body type without an entry.
    EXPECT_EQ(100, ComputeBodyPercent(1, 1, 101));
    EXPECT_EQ(0, ComputeBodyPercent(5, 1, 101));
}

TEST_F(CharacterTest, EquipmentWordsApplyOnlyForLookSourceZero)
{
    // Look source 2 must ignore the equipment block completely. For source 0, word i lands in
    // entry i, so checking entries 0 and 7 (100 and 107) covers both ends of the eight words and
    // would show a shift by one.
    for (int32_t lookSource : {0, 2}) {
        CPlayerCharacter player(7);
        player.m_Base.nLookSource = lookSource;
        S_RES_2_75 reply = Reply(0x400);
        reply.equipment.count = 8;
        for (int i = 0; i < 8; ++i)
            reply.equipment.values[i] = static_cast<int16_t>(100 + i);
        int32_t changed = 0;
        player.ApplyCharacterDetails(reply, changed);
        EXPECT_EQ(lookSource == 0 ? 107u : 0u, player.GetEffectiveEquipId(7)) << lookSource;
        EXPECT_EQ(lookSource == 0 ? 100u : 0u, player.GetEffectiveEquipId(0)) << lookSource;
    }
}

TEST_F(CharacterTest, TheOverrideBlockAnswersEveryEffectiveGetterWhileTheFlagIsSet)
{
    CPlayerCharacter player(7);
    player.m_Base.nLookSource = 0;
    player.m_Base.nSexCode = 1;
    player.m_Base.nBodyType = 1;
    // Each field checked below differs from its base value, so a getter that still read the base
    // block while the flag is set would fail.
    player.m_Override.nLookSource = 3;
    player.m_Override.nSexCode = 2;
    player.m_Override.nBodyType = 4;
    player.m_Override.nBodyValue = 77;
    player.m_Override.nLookByteB = 9;
    player.m_Override.aEquipment[3].nItemId = 55;
    player.SetAppearanceOverride(1);
    EXPECT_EQ(3, player.GetEffectiveLookSource());
    EXPECT_EQ(2, player.GetEffectiveSex());
    EXPECT_EQ(4, player.GetEffectiveBodyType());
    EXPECT_EQ(77, player.GetEffectiveBodyValue());
    EXPECT_EQ(9, player.GetEffectiveLookByte());
    EXPECT_EQ(55u, player.GetEffectiveEquipId(3));
    EXPECT_EQ(0u, player.GetEffectiveEquipId(11));
    // Clearing the flag must bring the base values back, which shows that the override stands
    // beside the base block and does not overwrite it.
    player.SetAppearanceOverride(0);
    EXPECT_EQ(0, player.GetEffectiveLookSource());
    EXPECT_EQ(1, player.GetEffectiveSex());
}

TEST_F(CharacterTest, DeathFallsBackToTheDeathMotionAfterTwoSecondsOrWhenTheScheduleVanished)
{
    // Two ways lead to the fallback: the killer's schedule is still there but two seconds pass, or
    // the killer is destroyed and its schedule with it. In the second case a single short update
    // must be enough.
    for (bool vanish : {false, true}) {
        CPlayerCharacter victim(7);
        victim.m_Tracker.SetLoaded();
        CScriptedController controller;
        victim.SetActionController(&controller);
        m_World.Add(victim);
        // Held by pointer so that the test can destroy the killer between the death and the next
        // update.
        auto killer = std::make_unique<CPlayerCharacter>(8);
        auto* holder = new CActorDelayedEvents();
        // The holder has to name the victim's id 7 as its target; that is how Die finds a schedule
        // to wait for and sets m_nDeathScheduleId to something other than 0.
        holder->m_nTarget = 7;
        killer->AddDelayedEvents(holder);

        victim.Die(killer.get());
        ASSERT_NE(0u, victim.m_nDeathScheduleId);
        EXPECT_EQ(7, victim.m_nDeathMotionId);
        if (vanish)
            killer.reset();
        // After 1.5 seconds nothing may have played yet; the further 0.6 brings the wait to 2.1,
        // just past the limit of two seconds. With the schedule gone, 0.1 seconds suffices.
        victim.Update(vanish ? 0.1f : 1.5f, victim);
        if (!vanish) {
            EXPECT_TRUE(controller.plays.empty());
            victim.Update(0.6f, victim);
        }
        ASSERT_EQ(1u, controller.plays.size()) << vanish;
        EXPECT_EQ(49, controller.plays[0].group);
        EXPECT_EQ(7, controller.plays[0].id);
        EXPECT_EQ(0u, victim.m_nDeathScheduleId);
        // The controller is declared after the victim and so is destroyed before it; detaching it
        // here keeps the victim from holding a dangling pointer while it is torn down.
        victim.SetActionController(nullptr);
    }
}

// Without a killer's schedule to carry them, the fall, its effect and the death sound go out at
// once.
TEST_F(CharacterTest, ADyingCharacterSendsItsFallEffectAndDeathSoundAtOnce)
{
    CPlayerCharacter victim(7);
    victim.m_Tracker.SetLoaded();
    CScriptedController controller;
    victim.SetActionController(&controller);
    m_World.Add(victim);
    victim.Die(nullptr);
    // Each message is reduced to its sub-id and first two parameters, so that one comparison
    // checks the values, the order and that nothing else was sent.
    std::vector<std::array<int32_t, 3>> commands;
    for (const S_TASK_MESSAGE& m : m_Effects.received)
        commands.push_back({m.nSubId, static_cast<int32_t>(m.anParam[0]), static_cast<int32_t>(m.anParam[1])});
    const std::vector<std::array<int32_t, 3>> expected = {{42, 7, 0}, {65, 8, 7}};
    EXPECT_EQ(expected, commands);
    victim.SetActionController(nullptr);
}

// Diagonal and sideways moves turn the model's upper body and lean its head; straight moves and
// standing turn them back; codes above 9 leave them as they are.
TEST_F(CharacterTest, SidewaysAndDiagonalMovesTurnTheModelsBodyAndLeanItsHead)
{
    CPlayerCharacter player(7);
    AddWithModel(player);
    CActorModel* model = player.GetVisual().GetModel();
    ASSERT_NE(nullptr, model);
    // The order of the steps matters. Code 12 follows 6 and must keep the 44 degrees that 6 set,
    // which shows that codes above 9 change nothing. Codes 9 and 8 each start from a straight
    // body, so their turn cannot be left over from the step before.
    const struct {
        int32_t direction;
        float degrees;
        bool leaning;
    } steps[] = {{6, 44.0f, true}, {12, 44.0f, true}, {7, -44.0f, true}, {1, 0.0f, false}, {9, 44.0f, true},
                 {0, 0.0f, false}, {8, -44.0f, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.direction);
        player.SetMoveDirection(step.direction);
        // The model keeps the angle in radians, so 44 degrees is about 0.768.
        EXPECT_NEAR(step.degrees * 0.017453292f, model->m_fTurnAngle, 1e-5f);
        // A node of -1 in bone slot 3 means that the head is not leaning.
        EXPECT_EQ(step.leaning, model->GetBoneController().GetSlotNode(3) != -1);
    }
}

TEST_F(CharacterTest, TheServerHeldRestingPostureIsKeptUntilTheServerReleasesIt)
{
    CPlayerCharacter player(7);
    // The first argument asks for rest or for standing up, the second says whether the server is
    // the one asking. A local request to stand up (0, 0) is refused while the server holds the
    // posture at 3; only (0, 1) brings it back to 2.
    player.SetResting(1, 1);
    player.SetResting(0, 0);
    EXPECT_EQ(3, player.GetPosture());
    player.SetResting(0, 1);
    EXPECT_EQ(2, player.GetPosture());
    player.Die(nullptr);
    // Death sets posture 1, and from then on not even the server's request to rest may change it.
    player.SetResting(1, 1);
    EXPECT_EQ(1, player.GetPosture());
}

TEST_F(CharacterTest, TranslucentCharactersAreDrawnAtThirtyOrFiftyPercent)
{
    struct Case {
        uint32_t word;
        int32_t relation;
        bool condition;
        uint8_t alpha;
    };
    // The first two words differ from the last two only in bit 24, which makes a character
    // translucent; relation 2 then gets 30 percent and relation 1 gets 50. The last case shows
    // that condition 9007 has the same effect without that bit.
    const Case cases[] = {
        {0x01001A00u, 2, false, 30}, {0x01001A00u, 1, false, 50}, {0x1A00u, 2, false, 100}, {0x1A00u, 1, true, 50}};
    for (const Case& c : cases) {
        CPlayerCharacter player(7);
        player.m_nRelation = c.relation;
        player.m_nStateWord = c.word;
        if (c.condition)
            player.m_Conditions.Add(0, 9007, 1, 10);
        EXPECT_EQ(c.alpha, player.GetVisualAlpha()) << c.word << " " << c.relation;
    }
}

TEST_F(CharacterTest, AHostileCharacterTurningTranslucentIsDroppedAsTargetAndItsModelFades)
{
    CPlayerCharacter player(7);
    player.m_Base.nLookSource = 0;
    player.m_nRelation = 2;
    m_World.Add(player);
    m_World.targets[0] = 7;
    // The model has to exist before the flags arrive, since the fade is a target opacity set on
    // it. The 0.3 expected below is the 30 percent a translucent character of relation 2 is drawn
    // at.
    ASSERT_EQ(1, player.GetVisual().Create(player));
    const uint32_t word = 0x01001A00u;
    player.ApplyStatusFlags(0, &word);
    EXPECT_EQ(0, m_World.targets[0]);
    EXPECT_FLOAT_EQ(0.3f, g_ActorTask.FindActorModel(7)->m_fTargetOpacity);
}

// Another character is in the own player's sight only over a loaded terrain grid that does not
// cut the line between their heads.
TEST_F(CharacterTest, AnotherCharacterIsInSightOnlyOverALoadedTerrainGridThatLeavesTheLineFree)
{
    CFakeMapCollision map;
    CPlayerCharacter own(5);
    CPlayerCharacter other(7);
    m_World.ownId = 5;
    m_World.Add(own);
    m_World.Add(other);
    own.m_ServerPosition = {0, 0, 0};
    // Server positions are a thousand times finer than the terrain's heights: 200000 is y 200, and
    // 150 for the head gives 350. Terrain at 250 therefore cuts the line halfway, and terrain at 0
    // stays below it.
    other.m_ServerPosition = {1000000, 200000, 0};   // the line of sight rises from y 150 to 350
    const struct {
        const char* name;
        float terrainY;
        int32_t inSight;
    } cases[] = {
        {"no terrain grid", CFakeMapCollision::kNone, 0},
        {"a grid below the line", 0.0f, 1},
        {"a grid across the line", 250.0f, 0},
    };
    for (const auto& c : cases) {
        map.terrainY = c.terrainY;
        EXPECT_EQ(c.inSight, other.IsInLineOfSight()) << c.name;
    }
}

TEST_F(CharacterTest, ALoadedCharacterGetsItsModelFromTheDetailsUnlessItsNameMarksItAsHidden)
{
    struct Case {
        wchar_t first;
        int creates;
    };
    // The two hidden marks are the fullwidth letters S and G (U+FF33 and U+FF27), which are
    // different characters from the plain Latin ones.
    const Case cases[] = {{L'A', 1}, {wchar_t(0xFF33), 0}, {wchar_t(0xFF27), 0}};
    for (const Case& c : cases) {
        m_Spy.received.clear();
        CPlayerCharacter player(7);
        player.m_Tracker.SetLoaded();
        player.m_Name.text[0] = c.first;
        player.m_Name.text[1] = 0;
        m_World.Add(player);
        S_RES_2_75 reply = Reply(0x1);
        reply.appearanceKind = 3;
        reply.form3Bytes[0] = 1;
        reply.form3Bytes[8] = 1;
        int32_t changed = 0;
        player.ApplyCharacterDetails(reply, changed);
        EXPECT_EQ(c.creates, ModelCreates()) << int(c.first);
        EXPECT_EQ(c.creates == 1, player.GetVisual().HasModel()) << int(c.first);
        // Every case uses id 7 again, so the model of this one must be gone before the next
        // character asks for its own.
        g_ActorTask.ReleaseAllModels();
    }
}

// The gate events the character stands in begin again once its model is made, so that the
// seated preset reaches the new model.
TEST_F(CharacterTest, TheGateEventsBeginAgainOnTheModelTheDetailsMake)
{
    CPlayerCharacter player(7);
    player.m_Tracker.SetLoaded();
    player.m_Name.text[0] = L'A';
    player.m_Name.text[1] = 0;
    // The character already stands in gate 122, one of the codes that switch the seated preset,
    // before it has any model to show it on.
    player.m_Touch.Add(122, 0, 0);
    m_World.Add(player);
    S_RES_2_75 reply = Reply(0x1);
    reply.appearanceKind = 3;
    reply.form3Bytes[0] = 1;
    reply.form3Bytes[8] = 1;
    int32_t changed = 0;
    player.ApplyCharacterDetails(reply, changed);
    ASSERT_TRUE(player.GetVisual().HasModel());
    std::vector<std::array<int32_t, 3>> commands;
    for (const S_TASK_MESSAGE& m : m_Spy.received)
        if (m.nSubId == 0 || m.nSubId == 6)
            commands.push_back({m.nSubId, static_cast<int32_t>(m.anParam[0]),
                                m.nSubId == 6 ? static_cast<int32_t>(m.anParam[1]) : 0});
    // The creation must come before the preset, because a preset sent first would find no model to
    // act on. The creation's third number is filled with 0 above, so its second parameter is not
    // compared.
    const std::vector<std::array<int32_t, 3>> expected = {{0, 7, 0}, {6, 7, 1}};
    EXPECT_EQ(expected, commands);
    // Beginning the gate events again must not enter gate 122 a second time in the touch list.
    EXPECT_EQ(1, player.m_Touch.nCount);
    g_ActorTask.ReleaseAllModels();
}

TEST_F(CharacterTest, DetailsAreRequestedOnlyForAnotherCharacterSeenHere)
{
    CPlayerCharacter other(7);
    m_World.ownId = 9;
    m_World.ownLocation = 0x100000;
    // The map is the location code shifted right by 20 bits, so this character is on map 2 and the
    // own player on map 1. No request may go out until both are on the same map.
    other.m_nLocationCode = 0x200000;
    EXPECT_EQ(0x100000u, other.RequestDetails(0x80000));
    other.m_nLocationCode = 0x100000;
    EXPECT_EQ(20u, other.RequestDetails(0x80000));
    ASSERT_EQ(1u, m_World.requests.size());
    EXPECT_EQ(0x80000u, m_World.requests[0].second);
    CPlayerCharacter own(9);
    own.m_nLocationCode = 0x100000;
    EXPECT_EQ(9u, own.RequestDetails(0x80000));
    // The own character's call leaves the count at the one request made for the other character.
    EXPECT_EQ(1u, m_World.requests.size());
}

} // namespace

namespace {

TEST(FixedLookTest, TheBenchmarksOwnLookStandsStillAndRecomputesTheBodyValueFromTheOneHeld)
{
    CPlayerCharacter own(9);
    // A speed other than 0 to begin with, so that the 0 expected below shows the fixed look really
    // stopped the character.
    own.m_nMoveSpeed = 300;
    own.SetFixedLook();
    EXPECT_EQ(0u, own.m_nMoveSpeed);
    EXPECT_EQ(1, own.GetEffectiveSex());
    EXPECT_EQ(1, own.GetEffectiveBodyType());
    EXPECT_EQ(50, own.GetEffectiveShapeWeight());
    EXPECT_EQ(101, own.GetEffectiveBodyValue());   // 100 % of body type 1, sex 1
}

} // namespace

}  // namespace CALYXO_TEST_FILE
