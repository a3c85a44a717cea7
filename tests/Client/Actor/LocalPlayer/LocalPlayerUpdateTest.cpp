// The own player's frame (gate flag, nearby party members, death countdown, timer B, the place
// check of an open match area), its timers' motions, the lists it asks for again, its index,
// its leaving the view and whether it stands idle; its ground events (sub-areas and camera
// modes), its death, its rest and its sight tests.
#include "Client/Actor/CharacterTestSupport.h"

#include <map>
#include <string>
#include <tuple>

#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/LocalPlayer/OwnPlayerWindowsLog.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/TaskTestSupport.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// The top bit is set, so the id is negative as an int32_t. Comparisons with the wider message
// words therefore cast those back to int32_t first.
constexpr int32_t kOwnId = static_cast<int32_t>(0x81000500u);
// The party members and the table rows below are chosen against this code: a member at 0x400001
// counts as being elsewhere, and a state-event row needs map 3 to be found.
constexpr uint32_t kLocation = 0x300001;

// A world with an inventory, a party, an open match area and the match's listed actors, a current
// target record, and a count of the match area's resets.
class COwnWorld : public CCharacterWorld {
public:
    // Hands out the address of the member itself, so a test can fill the record beforehand and
    // read afterwards what the own player wrote into it. Indexes other than 0 have no record.
    S_TARGET* EditTargetRecord(int which) override { return which == 0 ? &current : nullptr; }
    void ResetMatchArea() override { ++matchAreaResets; }
    // An item that was never entered counts as 0. The lookup uses find because operator[] would
    // insert an entry and cannot be called in a const method.
    int32_t CountOwnItem(int32_t itemId) const override
    {
        const auto it = items.find(itemId);
        return it == items.end() ? 0 : it->second;
    }
    int32_t CountPartyMembers() const override { return static_cast<int32_t>(party.size()); }
    // Slots outside the party give null instead of reading past the vector, so an empty party has
    // no first member.
    CActor* GetPartyMemberActor(int32_t slot) const override
    {
        return slot >= 0 && slot < static_cast<int32_t>(party.size()) ? party[static_cast<size_t>(slot)] : nullptr;
    }
    // Kind and size are written even when the area is closed; the return value alone says whether
    // there is an area.
    bool GetOpenMatchArea(int32_t& kind, float& width, float& depth) const override
    {
        kind = areaKind;
        width = 200.0f;
        depth = 100.0f;
        return areaOpen;
    }
    // The position is ignored: the test names the answer in advance as an actor id, with 0 for no
    // listed actor.
    int32_t FindNearestListedActor(const S_VECTOR4&) const override { return nearest; }
    void RebuildClanNameCache() override { ++clanRebuilds; }

    std::map<int32_t, int32_t> items;
    std::vector<CActor*> party;
    bool areaOpen = false;
    int32_t areaKind = 0;
    int32_t nearest = 0;
    int clanRebuilds = 0;
    S_TARGET current;
    int matchAreaResets = 0;
};

// A party member whose details have arrived.
class CLoadedMember : public CPlayerCharacter {
public:
    // The tracker is set to loaded here because a plainly constructed CPlayerCharacter counts as
    // not loaded, which the party test uses for its unknown member.
    CLoadedMember(int32_t id, float x, float z, uint32_t location) : CPlayerCharacter(id)
    {
        m_Tracker.SetLoaded();
        m_vPosition = {x, 0.0f, z, 1.0f};
        m_nLocationCode = location;
    }
};

// Puts a standing own player into the world and hangs logs where its messages arrive: m_Events for
// the subscribed events, m_Router for list requests and m_Windows for the calls to the windows.
// Tests set fields of m_Own directly, run one frame with Step or call one method, and then read
// the logs.
class LocalPlayerUpdateTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        m_OwnWorld.ownId = static_cast<uint32_t>(kOwnId);
        m_OwnWorld.Add(m_Own);
        m_Own.m_nLocationCode = kLocation;
        m_Own.m_nStateWord = 0x200u;
        // The root task is global while the logs are members of the fixture, so TearDown has to
        // take both out of the tree again.
        g_RootTask.AddChild(&m_Events);
        g_RootTask.AddChild(&m_Router);
        // The subscribed message carries the address that m_Events was built with, so when the
        // event fires it shows up there as sub-id 13. The next subscription does the same for
        // leaving the view with sub-id 15.
        g_EventBus.Subscribe(kEventOwnTimerExpired, S_TASK_MESSAGE(kProbeClass, 7, TASK_KIND_DATA, 13), 1);
        g_EventBus.Subscribe(kEventOwnPlayerLeftView, S_TASK_MESSAGE(kProbeClass, 7, TASK_KIND_DATA, 15), 1);
    }
    void TearDown() override
    {
        // The bus, the task tree and the gate flag are global. Without this clean-up the next test
        // would inherit the subscriptions, the logs and the flag of this one.
        g_EventBus.Clear();
        m_Events.Detach();
        m_Router.Detach();
        SetGate500Flag(1);
        CActorTaskFixture::TearDown();
    }
    // The own player is both the actor being updated and the actor passed as the second argument.
    void Step(float dt) { m_Own.Update(dt, m_Own); }
    // The place effects (51 valid, 52 invalid) sent so far.
    std::vector<int32_t> PlaceEffects() const
    {
        std::vector<int32_t> out;
        for (int32_t id : m_Effects.SubIds())
            if (id == 51 || id == 52)
                out.push_back(id);
        return out;
    }

    COwnWorld m_OwnWorld;
    CLocalPlayer m_Own{kOwnId};
    CCommandLog m_Events{S_TASK_ADDRESS{kProbeClass, 7}};
    CCommandLog m_Router{kTaskRequestRouter};
    // Declared last and so destroyed first: the previously installed windows are back in place
    // while the own player still exists.
    COwnPlayerWindowsLog m_Windows;
};

TEST_F(LocalPlayerUpdateTest, TheGateFlagClosesOnlyForDetailByteOneWithTheGateItem)
{
    struct Case {
        uint32_t detailByte;
        int32_t items;
        int gate;
    };
    // The number of items matters only as none or some: detail byte 1 closes the gate with one
    // item and with three, but not with none. Detail byte 2 leaves it open although the item is
    // there.
    const Case cases[] = {{1, 1, 0}, {1, 3, 0}, {1, 0, 1}, {2, 1, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        // The flag starts at the opposite of the expected value, so a match shows that the frame
        // wrote it. For {1, 0, 1} it starts at 0 and has to become 1.
        SetGate500Flag(c.gate == 0 ? 1 : 0);
        m_Own.m_nDetailByte = c.detailByte;
        m_OwnWorld.items[7548] = c.items;
        Step(0.01f);
        EXPECT_EQ(c.gate, CanPassGate500()) << c.detailByte << " " << c.items;
    }
}

TEST_F(LocalPlayerUpdateTest, NearbyPartyMembersAreCountedWithinFifteenHundredUnitsOfTheFirst)
{
    CLoadedMember first(0x101, 100.0f, 100.0f, kLocation);
    CLoadedMember nearby(0x102, 1100.0f, 1100.0f, kLocation);      // 1414 units away
    CLoadedMember distant(0x103, 1700.0f, 100.0f, kLocation);        // 1600 units away
    CLoadedMember elsewhere(0x104, 100.0f, 200.0f, 0x400001);     // another place
    CPlayerCharacter unknown(0x105);                              // details not loaded
    // With the right place set, only the missing details are meant to keep this member out of the
    // count.
    unknown.m_nLocationCode = kLocation;
    struct Case {
        const char* why;
        int32_t wordA;
        std::vector<CActor*> party;
        uint8_t count;
    };
    // The first slot is the point of reference and counts itself. In the first row it gives 1, the
    // member 1414 units away makes 2, and the others drop out for distance, place or missing
    // details. When the first slot is not loaded the count is 0, even though two loaded members
    // close to each other follow it.
    const Case cases[] = {
        {"counted with the first", 1, {&first, &nearby, &distant, &elsewhere, &unknown}, 2},
        {"the first alone", 1, {&first}, 1},
        {"the first not loaded", 1, {&unknown, &first, &nearby}, 0},
        {"no party", 1, {}, 0},
        {"party count off: kept", 0, {&first, &nearby}, 9},
    };
    for (const Case& c : cases) {
        // No party here can produce 9, so it tells a count that was worked out as 0 from one that
        // was left alone. The last row, with the party word at 0, expects the 9 to survive.
        m_Own.m_nNearbyPartyCount = 9;
        m_Own.m_nPartyWordA = c.wordA;
        m_OwnWorld.party = c.party;
        Step(0.01f);
        EXPECT_EQ(c.count, m_Own.m_nNearbyPartyCount) << c.why;
    }
}

TEST_F(LocalPlayerUpdateTest, TheDeathCountdownFallsOnlyWhileDeadAndStopsAtZero)
{
    struct Case {
        uint32_t stateWord;
        float start, dt, left;
    };
    // The first row gives 1.0 - 0.25 = 0.75. In the second, 0.5 - 1.0 would be -0.5, which is held
    // at 0. The last two rows use the numbers of the first with another posture, so a changed
    // countdown there can come only from the posture being ignored.
    const Case cases[] = {
        {0x100u, 1.0f, 0.25f, 0.75f},   // dead
        {0x100u, 0.5f, 1.0f, 0.0f},     // never below 0
        {0x200u, 1.0f, 0.25f, 1.0f},    // standing: kept
        {0x300u, 1.0f, 0.25f, 1.0f},    // resting: kept
    };
    for (const Case& c : cases) {
        m_Own.m_nStateWord = c.stateWord;
        m_Own.m_fDeathCountdown = c.start;
        Step(c.dt);
        EXPECT_FLOAT_EQ(c.left, m_Own.m_fDeathCountdown) << std::hex << c.stateWord;
    }
}

TEST_F(LocalPlayerUpdateTest, TimerBFiresItsEventOnceWhenItRunsOut)
{
    // Sets both timers to the same value, which makes the difference between them visible: after
    // the next step B stands at 0.2 and A still at 0.5.
    m_Own.SetTimers(0.5f);
    Step(0.3f);
    EXPECT_TRUE(m_Events.received.empty());
    EXPECT_FLOAT_EQ(0.2f, m_Own.m_afTimers[1]);
    EXPECT_FLOAT_EQ(0.5f, m_Own.m_afTimers[0]) << "timer A does not count down";
    // Takes B from 0.2 past zero: it is held at 0 rather than going to -0.1, and the event fires
    // in this frame.
    Step(0.3f);
    EXPECT_EQ(std::vector<int32_t>{13}, m_Events.SubIds());
    EXPECT_FLOAT_EQ(0.0f, m_Own.m_afTimers[1]);
    // Two more frames with B already at 0 add no event, so the firing belongs to reaching zero and
    // not to being there.
    Step(0.3f);
    Step(0.3f);
    EXPECT_EQ(1u, m_Events.received.size());
}

TEST_F(LocalPlayerUpdateTest, SettingTheTimersPlaysTheirMotionUnlessTheControllerIsInMotionsThreeToFive)
{
    CScriptedController controller;
    // The controller lives on this test's stack and the own player only holds a pointer to it, so
    // it has to be taken off again at the end of the test.
    m_Own.SetActionController(&controller);
    // 2 and 6 lie directly outside the range that withholds the motion, 3 and 5 are its ends.
    for (int32_t id : {0, 2, 3, 4, 5, 6}) {
        controller.plays.clear();
        controller.id = id;
        m_Own.SetTimers(4.0f);
        EXPECT_FLOAT_EQ(4.0f, m_Own.m_afTimers[0]);
        EXPECT_FLOAT_EQ(4.0f, m_Own.m_afTimers[1]);
        // Only the motion is withheld in this range; the checks above expect both timers to be set
        // whatever the controller is doing.
        if (id >= 3 && id <= 5) {
            EXPECT_TRUE(controller.plays.empty()) << id;
        } else {
            ASSERT_EQ(1u, controller.plays.size()) << id;
            EXPECT_EQ(38, controller.plays[0].group);
            EXPECT_EQ(5, controller.plays[0].id);
            EXPECT_EQ(2, controller.plays[0].mode);
        }
    }
    m_Own.ClearTimersAndRest();
    EXPECT_FLOAT_EQ(0.0f, m_Own.m_afTimers[0]);
    EXPECT_FLOAT_EQ(0.0f, m_Own.m_afTimers[1]);
    // The loop clears the plays but not the rests, so a single entry also shows that none of the
    // SetTimers calls put the controller to rest.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{2, 0}}), controller.rests);
    m_Own.SetActionController(nullptr);
}

TEST_F(LocalPlayerUpdateTest, ListsAreAskedForAgainUnlessARequestIsOpen)
{
    struct Case {
        int32_t code;
        bool sent;
    };
    // The order of the rows matters: the second 35 is not sent because the first has left its
    // request open. 34 and 40 lie directly outside the list codes and send nothing.
    const Case cases[] = {{34, false}, {35, true}, {35, false}, {37, true}, {39, true}, {40, false}};
    for (const Case& c : cases) {
        m_Router.received.clear();
        m_Own.RequestRefresh(c.code);
        ASSERT_EQ(c.sent ? 1u : 0u, m_Router.received.size()) << c.code;
        if (c.sent) {
            // The sub-id is made from the list code, so code 35 goes out as 3107 and code 39 as
            // 3111.
            EXPECT_EQ(3072 + c.code, m_Router.received[0].nSubId);
            EXPECT_EQ(kOwnId, static_cast<int32_t>(m_Router.received[0].anParam[0]));
        }
    }
    // Answered (only the loaded bit set): asked for again only when both bits are set anew.
    m_Own.MarkListLoaded(35);
    m_Router.received.clear();
    m_Own.RequestRefresh(35);
    EXPECT_TRUE(m_Router.received.empty());
}

TEST_F(LocalPlayerUpdateTest, IndexZeroAsksForTheFiveListsAndANonzeroIndexIsOnlyStored)
{
    // Starts at 1 so that the 0 expected below must have been written by SetIndex.
    m_Own.m_nDownWhenLeaving = 1;
    m_Own.SetIndex(12);
    EXPECT_EQ(12, m_Own.m_nIndex);
    EXPECT_EQ(0, m_Own.m_nDownWhenLeaving);
    EXPECT_TRUE(m_Router.received.empty());
    m_Own.SetIndex(0);
    EXPECT_EQ(0, m_Own.m_nIndex);
    // These are 3072 plus the codes 35 to 39, in ascending order. The list also shows that no
    // request was open beforehand, since an open one would be missing here.
    EXPECT_EQ((std::vector<int32_t>{3107, 3108, 3109, 3110, 3111}), m_Router.SubIds());
}

TEST_F(LocalPlayerUpdateTest, LeavingNeverDeletesTheOwnPlayerAndRemembersLyingDown)
{
    // The motion group that decides about lying down is read from the model, so the own player
    // needs one before it leaves.
    AddWithModel(m_Own);
    CActorModel* model = m_Own.GetModel();
    ASSERT_NE(nullptr, model);
    struct Case {
        int32_t group;
        int32_t down;
    };
    // 49, 288 and 289 count as lying down. 50 is next to the first of them and must not, and going
    // from a down row to a row that is not down shows that the mark is also taken back.
    const Case cases[] = {{49, 1}, {288, 1}, {289, 1}, {50, 0}, {0, 0}};
    int leaves = 0;
    for (const Case& c : cases) {
        model->m_anMotionInfo[0] = c.group;
        m_Own.m_nStateWord = 0x300u;   // resting: leaving stands the player up
        // Starts at 1, so the 0 expected afterwards must come from Leave itself. An ordinary
        // character outside the party gets 1 from the same call.
        int32_t deleteIt = 1;
        m_Own.Leave(deleteIt);
        ++leaves;
        EXPECT_EQ(0, deleteIt) << c.group;
        EXPECT_EQ(c.down, m_Own.WasDownWhenLeaving()) << c.group;
        EXPECT_NE(3, m_Own.GetPosture()) << c.group;
        // The log is not cleared between the rows, so its size has to keep pace with the number of
        // calls: three events after the third row, and nothing else in between.
        EXPECT_EQ(leaves, static_cast<int>(m_Events.received.size())) << "event (7, 15) each time";
        EXPECT_EQ(leaves, m_OwnWorld.clanRebuilds);
    }
    EXPECT_EQ(15, m_Events.received.back().nSubId);
}

TEST_F(LocalPlayerUpdateTest, StandingIdleNeedsAStandingMotionWithNothingUnderWay)
{
    CScriptedController controller;
    struct Case {
        const char* why;
        bool withController;
        uint32_t stateWord;
        int32_t group, id;
        bool idle;
    };
    // Each row that is not idle differs from the first in a single field, so it names the one
    // condition that fails. Group 324 is still a standing motion and 325 is not. 0x8200 is the
    // standing word 0x200 with one more bit, which shows that the posture alone does not decide.
    const Case cases[] = {
        {"standing", true, 0x200u, 0, 6, true},
        {"group 42", true, 0x200u, 42, 6, true},
        {"group 324", true, 0x200u, 324, 6, true},
        {"group 325", true, 0x200u, 325, 6, false},
        {"another id", true, 0x200u, 0, 5, false},
        {"dead", true, 0x100u, 0, 6, false},
        {"resting", true, 0x300u, 0, 6, false},
        {"acting", true, 0x8200u, 0, 6, false},
        {"no controller", false, 0x200u, 0, 6, false},
    };
    for (const Case& c : cases) {
        // Null stands for an own player without a controller, which has no motion to look at and
        // so does not count as idle.
        m_Own.SetActionController(c.withController ? &controller : nullptr);
        m_Own.m_nStateWord = c.stateWord;
        controller.group = c.group;
        controller.id = c.id;
        EXPECT_EQ(c.idle, m_Own.IsStandingIdle()) << c.why;
    }
    m_Own.SetActionController(nullptr);
}

TEST_F(LocalPlayerUpdateTest, ThePlaceCheckOfAnOpenMatchAreaSendsItsEffectAndTellsTheBoard)
{
    CObjectActor object(6, static_cast<int32_t>(0xA0000010u));
    m_OwnWorld.Add(object);
    struct Case {
        const char* why;
        bool open;
        int32_t areaCode;   // from the state event of kind 0
        int32_t areaKind;   // of the area's place
        int32_t nearest;
        int32_t objectState, objectVariant;
        std::vector<int32_t> effects;
    };
    const int32_t objectId = object.GetId();
    // A place is valid when the area code equals the kind of the area's place, except for code 1,
    // which fails even with 1 against 1. Code 3 also needs a nearest listed object whose state and
    // variant fit: state 6 with variant 1 passes, state 4 fails, and so does variant 2 against the
    // own variant 1. Without an open area or an area code nothing is sent at all.
    const Case cases[] = {
        {"a plain area of the right kind", true, 2, 2, 0, 0, 1, {51}},
        {"an area of another kind", true, 2, 5, 0, 0, 1, {52}},
        {"area code 1 is never valid", true, 1, 1, 0, 0, 1, {52}},
        {"kind 3 with a shown object of the own variant", true, 3, 3, objectId, 6, 1, {51}},
        {"kind 3 with an object in state 4", true, 3, 3, objectId, 4, 1, {52}},
        {"kind 3 with an object of another variant", true, 3, 3, objectId, 7, 2, {52}},
        {"kind 3 without an object", true, 3, 3, 0, 6, 1, {52}},
        {"no open area", false, 2, 2, 0, 0, 1, {}},
        {"no area event", true, 0, 0, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        m_Effects.received.clear();
        m_Windows.placeChecks.clear();
        m_OwnWorld.areaOpen = c.open;
        m_OwnWorld.areaKind = c.areaKind;
        m_OwnWorld.nearest = c.nearest;
        object.m_nObjectState = c.objectState;
        object.m_nVariant = c.objectVariant;
        m_Own.m_nVariant = 1;
        // The code of a state event has the top bit set, and with kind 0 the low value is the area
        // code, so 0x80000003 gives 3. A row with 0 sends the end of value 2 instead, which clears
        // the 2 that the row before it left behind.
        if (c.areaCode != 0)
            m_Own.OnEventRepeat(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(c.areaCode)), nullptr, 0.0f);
        else
            m_Own.OnEventEnd(static_cast<int32_t>(0x80000000u | 2u));
        EXPECT_EQ(c.areaCode, m_Own.m_nAreaCode) << c.why;
        Step(0.01f);
        EXPECT_EQ(c.effects, PlaceEffects()) << c.why;
        // Derives what the board should have heard from the expected effects: 51 means true and 52
        // false. An empty list stays empty, so the board must not be called at all when nothing
        // was checked.
        std::vector<bool> told;
        for (int32_t e : c.effects)
            told.push_back(e == 51);
        EXPECT_EQ(told, m_Windows.placeChecks) << c.why;
    }
}

// The state-event table (0xD9ACB8A4) keyed by (map number, sub-area): column 1 the area music,
// column 2 the water level.
void LoadStateEventTable(const std::vector<std::tuple<int32_t, int32_t, int32_t, float>>& rows)
{
    // The ASSERT macros below can only be used in a function returning void, so the helper loads
    // the table itself instead of handing it back.
    tools::DataTableSpec spec;
    spec.keyColumns = 2;
    for (const auto& row : rows)
        spec.rows.push_back({{std::get<0>(row), std::get<1>(row)},
                             {tools::DataCell::MakeInt(0), tools::DataCell::MakeInt(std::get<2>(row)),
                              tools::DataCell::MakeFloat(std::get<3>(row))}});
    std::vector<uint8_t> table, master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(spec, table, error)) << error;
    // The registry is loaded from a master image, so the single table is wrapped into one under
    // the hash by which it is looked up.
    ASSERT_TRUE(tools::WriteMasterTable({{0xD9ACB8A4u, table}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
}

// Adds logs for the graphics and camera tasks, because a ground event speaks to several receivers
// at once: sounds go to the effect log, water levels to the graphics task and modes to the camera.
class LocalPlayerEventTest : public LocalPlayerUpdateTest {
protected:
    void SetUp() override
    {
        LocalPlayerUpdateTest::SetUp();
        g_RootTask.AddChild(&m_Graphics);
        g_RootTask.AddChild(&m_CameraTask);
    }
    void TearDown() override
    {
        // The registry is global too; a table left loaded would give later tests rows they did not
        // ask for. The two logs go before the base class takes down the fixture under them.
        g_DataTableRegistry.Unload();
        m_Graphics.Detach();
        m_CameraTask.Detach();
        LocalPlayerUpdateTest::TearDown();
    }
    // The effect commands of one sub-id with their first two words.
    std::vector<std::pair<intptr_t, intptr_t>> Effects(int32_t subId) const
    {
        std::vector<std::pair<intptr_t, intptr_t>> out;
        for (const S_TASK_MESSAGE& m : m_Effects.received)
            if (m.nSubId == subId)
                out.push_back({m.anParam[0], m.anParam[1]});
        return out;
    }
    std::vector<float> WaterLevels() const
    {
        std::vector<float> out;
        // Sub-id 5 sets the water level. The float travels inside an integer message word, so it
        // has to be unpacked rather than cast.
        for (const S_TASK_MESSAGE& m : m_Graphics.received)
            if (m.nSubId == 5)
                out.push_back(PayloadToFloat(m.anParam[0]));
        return out;
    }
    // Called before the begin and again before the end of an event, so that each half is checked
    // against its own commands only.
    void Clear()
    {
        m_Effects.received.clear();
        m_Graphics.received.clear();
        m_CameraTask.received.clear();
        m_Windows.subAreas = 0;
    }

    CCommandLog m_Graphics{kTaskGraphics};
    CCommandLog m_CameraTask{kTaskCamera};
};

// Sub-area events (state events of kind 2 with values 1..50): each begin tells the field map; the
// row of the own map and the sub-area starts its music (when it has one) and sets its water
// level; the end stops the music and takes the water away. Other kinds and values do none of it.
TEST_F(LocalPlayerEventTest, SubAreaEventsTellTheMapAndPlayTheirRowsMusicAndWaterLevel)
{
    // The own location 0x300001 lies on map 3.
    LoadStateEventTable({{3, 4, 17, 250.5f}, {3, 5, 0, 80.0f}, {2, 6, 9, 40.0f}});
    using Effect = std::pair<intptr_t, intptr_t>;
    struct Case {
        const char* why;
        uint32_t code;
        int subAreas;
        std::vector<Effect> beginMusic;
        std::vector<float> beginWater;
        bool ends;
    };
    // The code holds the top bit, the kind in the second byte and the value in the low byte:
    // 0x80000204 is kind 2 with value 4 and finds the row (3, 4) with music 17 and level 250.5.
    // 0x80000206 finds nothing because the row for 6 belongs to map 2. 0x32 is 50, the last
    // sub-area, and 0x33 is 51.
    const Case cases[] = {
        {"a row with music", 0x80000204u, 1, {{1, 17}}, {250.5f}, true},
        {"a row without music", 0x80000205u, 1, {}, {80.0f}, true},
        {"no row on the own map", 0x80000206u, 1, {}, {}, true},
        {"sub-area 50 without a row", 0x80000232u, 1, {}, {}, true},
        {"value 51 is no sub-area", 0x80000233u, 0, {}, {}, false},
        {"an event of kind 1", 0x80000104u, 0, {}, {}, false},
    };
    for (const Case& c : cases) {
        Clear();
        m_Own.OnEventBegin(static_cast<int32_t>(c.code), nullptr, 0.0f);
        EXPECT_EQ(c.subAreas, m_Windows.subAreas) << c.why;
        EXPECT_EQ(c.beginMusic, Effects(71)) << c.why;
        EXPECT_EQ(c.beginWater, WaterLevels()) << c.why;
        Clear();
        m_Own.OnEventEnd(static_cast<int32_t>(c.code));
        const std::vector<Effect> stopped = {{0, 0}};
        // The end needs no row: it sends the stop and the level 0 for every sub-area code here,
        // even where the begin started no music and set no water.
        EXPECT_EQ(c.ends ? stopped : std::vector<Effect>(), Effects(71)) << c.why;
        EXPECT_EQ(c.ends ? std::vector<float>{0.0f} : std::vector<float>{}, WaterLevels()) << c.why;
    }
}

// Codes 122 to 125 put the follow camera into their mode and, but for 123, turn the ambient sound
// down; their end sets the camera back (command 0) and the ambient sound up.
TEST_F(LocalPlayerEventTest, CameraModeCodesSetTheFollowCameraAndTheAmbience)
{
    using Effect = std::pair<intptr_t, intptr_t>;
    struct Case {
        int32_t code;
        std::vector<int32_t> camera;
        std::vector<Effect> ambience;
    };
    // 123 changes the camera without touching the ambient sound, and 126 lies directly after the
    // modes and does nothing.
    const Case cases[] = {
        {122, {122}, {{1, 0}}}, {123, {123}, {}}, {124, {124}, {{1, 0}}}, {125, {125}, {{1, 0}}}, {126, {}, {}},
    };
    for (const Case& c : cases) {
        Clear();
        m_Own.OnEventBegin(c.code, nullptr, 0.0f);
        EXPECT_EQ(c.camera, m_CameraTask.SubIds()) << c.code;
        EXPECT_EQ(c.ambience, Effects(5)) << c.code;
        Clear();
        m_Own.OnEventEnd(c.code);
        // Whether the end has work to do depends on the camera command alone. So the end of 123
        // also sends the ambient sound up, although its begin never turned it down.
        const bool mode = !c.camera.empty();
        EXPECT_EQ(mode ? std::vector<int32_t>{0} : std::vector<int32_t>{}, m_CameraTask.SubIds()) << c.code;
        const std::vector<Effect> ambience = {{0, 0}};
        EXPECT_EQ(mode ? ambience : std::vector<Effect>(), Effects(5)) << c.code;
    }
}

// The target ids are this base plus 0 to 3; the other character in the sight test takes an id well
// beyond them.
constexpr int32_t kTargetBase = static_cast<int32_t>(0x81000600u);
// The two probe numbers differ from each other and from the 13 and 15 of the base fixture, since
// all four events arrive in the same log.
constexpr int32_t kDiedProbe = 33;
constexpr int32_t kRestProbe = 31;

// An effect command's sub-id and its first two words.
struct S_EFFECT {
    int32_t subId;
    intptr_t w0, w1;
    // Needed so that EXPECT_EQ can compare whole vectors of commands, order included.
    bool operator==(const S_EFFECT& o) const { return subId == o.subId && w0 == o.w0 && w1 == o.w1; }
};

// Adds the events of death and rest to the base fixture and picks their sounds out of the effect
// log.
class LocalPlayerStateTest : public LocalPlayerUpdateTest {
protected:
    void SetUp() override
    {
        LocalPlayerUpdateTest::SetUp();
        g_EventBus.Subscribe(kEventOwnPlayerDied, S_TASK_MESSAGE(kProbeClass, 7, TASK_KIND_DATA, kDiedProbe), 1);
        g_EventBus.Subscribe(kEventOwnRestBegan, S_TASK_MESSAGE(kProbeClass, 7, TASK_KIND_DATA, kRestProbe), 1);
    }
    void TearDown() override
    {
        // The player control is global and the death test switches its autorun on, so it is reset
        // for the tests that follow.
        g_PlayerController.Reset();
        LocalPlayerUpdateTest::TearDown();
    }
    // The rest music (69) and jingle (70) commands sent so far.
    std::vector<S_EFFECT> Sounds() const
    {
        std::vector<S_EFFECT> out;
        for (const S_TASK_MESSAGE& m : m_Effects.received)
            if (m.nSubId == 69 || m.nSubId == 70)
                out.push_back({m.nSubId, m.anParam[0], m.anParam[1]});
        return out;
    }
};

TEST_F(LocalPlayerStateTest, DyingClearsTheTargetsAndControlsAndTellsTheSoundsTheEventTheAreaAndTheBoard)
{
    for (int i = 0; i < 4; ++i)
        m_Own.m_anTargetIds[i] = kTargetBase + i;
    // The current target is also one of the four target ids, which shows that clearing those does
    // not clear the record: its id stays and only the engagement ends.
    m_OwnWorld.current.nId = kTargetBase + 2;
    m_OwnWorld.current.nEngaged = 1;
    g_PlayerController.ToggleAutorun();
    // Checked first, because the state NONE expected after the death would prove nothing if
    // autorun had never begun.
    ASSERT_EQ(PLAYER_STATE_AUTORUN, g_PlayerController.GetState());

    m_Own.Die(nullptr);

    EXPECT_EQ(1, m_Own.GetPosture()) << "the character's death";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, m_Own.GetTargetId(i)) << "target id " << i;
    EXPECT_EQ(PLAYER_STATE_NONE, g_PlayerController.GetState()) << "the player control's state ends";
    EXPECT_EQ(kTargetBase + 2, m_OwnWorld.current.nId) << "the current target stays";
    EXPECT_EQ(0, m_OwnWorld.current.nEngaged) << "but is no longer engaged";
    // The order counts as well: the rest music is stopped before the jingle 54 is played.
    const std::vector<S_EFFECT> sounds = {{69, 0, 0}, {70, 54, 0}};
    EXPECT_EQ(sounds, Sounds()) << "the rest music stops and the death jingle plays";
    EXPECT_EQ(std::vector<int32_t>{kDiedProbe}, m_Events.SubIds()) << "the own death's event";
    EXPECT_EQ(1, m_OwnWorld.matchAreaResets) << "the match area closes";
    EXPECT_EQ(1, m_Windows.deaths) << "the match board forgets a pending leave";
}

// The rest music follows the posture after every change, with the own location; only the step
// from not resting to resting fires the rest event.
TEST_F(LocalPlayerStateTest, RestMusicFollowsThePostureAndOnlyBeginningToRestFiresItsEvent)
{
    const intptr_t location = static_cast<intptr_t>(kLocation);
    struct Case {
        const char* why;
        uint32_t stateWord;
        int32_t held;   // the server holds the rest
        int32_t resting, fromServer;
        intptr_t music;
        bool event;
    };
    // The event needs a step from not resting to resting, so resting again sends the music command
    // without it. While the server holds the rest, standing up is refused and the music stays on;
    // only a call that comes from the server ends it. A dead player does not begin to rest, so its
    // music command says 0.
    const Case cases[] = {
        {"begin to rest", 0x200u, 0, 1, 0, 1, true},
        {"rest again while resting", 0x300u, 0, 1, 0, 1, false},
        {"stand up", 0x300u, 0, 0, 0, 0, false},
        {"stand up while the server holds the rest", 0x300u, 1, 0, 0, 1, false},
        {"the server ends its rest", 0x300u, 1, 0, 1, 0, false},
        {"rest while dead", 0x100u, 0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        m_Effects.received.clear();
        m_Events.received.clear();
        // Both fields are written anew for each row, as SetResting can change the posture and the
        // next row must not start from that.
        m_Own.m_nStateWord = c.stateWord;
        m_Own.m_nRestingHeld = c.held;
        m_Own.SetResting(c.resting, c.fromServer);
        // Exactly one music command is expected for each call, even when nothing changes, and it
        // carries the location when stopping too.
        const std::vector<S_EFFECT> sounds = {{69, c.music, location}};
        EXPECT_EQ(sounds, Sounds()) << c.why;
        EXPECT_EQ(c.event ? std::vector<int32_t>{kRestProbe} : std::vector<int32_t>{}, m_Events.SubIds()) << c.why;
    }
}

// Where the character's tests fail (no camera, no own player in the world), the own player still
// counts as shown and in sight.
TEST_F(LocalPlayerStateTest, TheOwnPlayerIsAlwaysShownAndInSight)
{
    m_Camera.present = false;
    m_OwnWorld.ownId = 0;
    EXPECT_EQ(1, m_Own.IsVisibleFromCamera());
    EXPECT_EQ(1, m_Own.IsInLineOfSight());
    // The counterpart in the same world: an ordinary character fails both tests here, so the
    // answers above belong to the own player and not to the setup.
    CPlayerCharacter other(kTargetBase + 0x100);
    EXPECT_EQ(0, other.IsVisibleFromCamera());
    EXPECT_EQ(0, other.IsInLineOfSight());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
