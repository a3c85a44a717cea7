// The own player's frame (gate flag, nearby party members, death countdown, timer B, the place
// check of an open match area), its timers' motions, the lists it asks for again, its index,
// its leaving the view and whether it stands idle.
#include "Client/Actor/CharacterTestSupport.h"

#include <map>

#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/LocalPlayer/MatchPlaceIndicators.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/TaskTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kOwnId = static_cast<int32_t>(0x81000500u);
constexpr uint32_t kLocation = 0x300001;

// A world with an inventory, a party, an open match area and the match's listed actors.
class COwnWorld : public CCharacterWorld {
public:
    int32_t CountOwnItem(int32_t itemId) const override
    {
        const auto it = items.find(itemId);
        return it == items.end() ? 0 : it->second;
    }
    int32_t CountPartyMembers() const override { return static_cast<int32_t>(party.size()); }
    CActor* GetPartyMemberActor(int32_t slot) const override
    {
        return slot >= 0 && slot < static_cast<int32_t>(party.size()) ? party[static_cast<size_t>(slot)] : nullptr;
    }
    bool GetOpenMatchArea(int32_t& kind, float& width, float& depth) const override
    {
        kind = areaKind;
        width = 200.0f;
        depth = 100.0f;
        return areaOpen;
    }
    int32_t FindNearestListedActor(const S_VECTOR4&) const override { return nearest; }
    void RebuildClanNameCache() override { ++clanRebuilds; }

    std::map<int32_t, int32_t> items;
    std::vector<CActor*> party;
    bool areaOpen = false;
    int32_t areaKind = 0;
    int32_t nearest = 0;
    int clanRebuilds = 0;
};

// A party member whose details have arrived.
class CLoadedMember : public CPlayerCharacter {
public:
    CLoadedMember(int32_t id, float x, float z, uint32_t location) : CPlayerCharacter(id)
    {
        m_Tracker.SetLoaded();
        m_vPosition = {x, 0.0f, z, 1.0f};
        m_nLocationCode = location;
    }
};

std::vector<bool>* g_pIndicators = nullptr;

class LocalPlayerUpdateTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        m_OwnWorld.ownId = static_cast<uint32_t>(kOwnId);
        m_OwnWorld.Add(m_Own);
        m_Own.m_nLocationCode = kLocation;
        m_Own.m_nStateWord = 0x200u;
        g_RootTask.AddChild(&m_Events);
        g_RootTask.AddChild(&m_Router);
        g_EventBus.Subscribe(kEventOwnTimerExpired, S_TASK_MESSAGE(kProbeClass, 7, TASK_KIND_DATA, 13), 1);
        g_EventBus.Subscribe(kEventOwnPlayerLeftView, S_TASK_MESSAGE(kProbeClass, 7, TASK_KIND_DATA, 15), 1);
        g_pIndicators = &m_Indicators;
        SetMatchPlaceIndicators([](bool valid) { g_pIndicators->push_back(valid); });
    }
    void TearDown() override
    {
        SetMatchPlaceIndicators(nullptr);
        g_pIndicators = nullptr;
        g_EventBus.Clear();
        m_Events.Detach();
        m_Router.Detach();
        SetGate500Flag(1);
        CActorTaskFixture::TearDown();
    }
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
    std::vector<bool> m_Indicators;
};

TEST_F(LocalPlayerUpdateTest, TheGateFlagClosesOnlyForDetailByteOneWithTheGateItem)
{
    struct Case {
        uint32_t detailByte;
        int32_t items;
        int gate;
    };
    const Case cases[] = {{1, 1, 0}, {1, 3, 0}, {1, 0, 1}, {2, 1, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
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
    unknown.m_nLocationCode = kLocation;
    struct Case {
        const char* why;
        int32_t wordA;
        std::vector<CActor*> party;
        uint8_t count;
    };
    const Case cases[] = {
        {"counted with the first", 1, {&first, &nearby, &distant, &elsewhere, &unknown}, 2},
        {"the first alone", 1, {&first}, 1},
        {"the first not loaded", 1, {&unknown, &first, &nearby}, 0},
        {"no party", 1, {}, 0},
        {"party count off: kept", 0, {&first, &nearby}, 9},
    };
    for (const Case& c : cases) {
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
    m_Own.SetTimers(0.5f);
    Step(0.3f);
    EXPECT_TRUE(m_Events.received.empty());
    EXPECT_FLOAT_EQ(0.2f, m_Own.m_afTimers[1]);
    EXPECT_FLOAT_EQ(0.5f, m_Own.m_afTimers[0]) << "timer A does not count down";
    Step(0.3f);
    EXPECT_EQ(std::vector<int32_t>{13}, m_Events.SubIds());
    EXPECT_FLOAT_EQ(0.0f, m_Own.m_afTimers[1]);
    Step(0.3f);
    Step(0.3f);
    EXPECT_EQ(1u, m_Events.received.size());
}

TEST_F(LocalPlayerUpdateTest, SettingTheTimersPlaysTheirMotionUnlessTheControllerIsInMotionsThreeToFive)
{
    CScriptedController controller;
    m_Own.SetActionController(&controller);
    for (int32_t id : {0, 2, 3, 4, 5, 6}) {
        controller.plays.clear();
        controller.id = id;
        m_Own.SetTimers(4.0f);
        EXPECT_FLOAT_EQ(4.0f, m_Own.m_afTimers[0]);
        EXPECT_FLOAT_EQ(4.0f, m_Own.m_afTimers[1]);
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
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{2, 0}}), controller.rests);
    m_Own.SetActionController(nullptr);
}

TEST_F(LocalPlayerUpdateTest, ListsAreAskedForAgainUnlessARequestIsOpen)
{
    struct Case {
        int32_t code;
        bool sent;
    };
    const Case cases[] = {{34, false}, {35, true}, {35, false}, {37, true}, {39, true}, {40, false}};
    for (const Case& c : cases) {
        m_Router.received.clear();
        m_Own.RequestRefresh(c.code);
        ASSERT_EQ(c.sent ? 1u : 0u, m_Router.received.size()) << c.code;
        if (c.sent) {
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
    m_Own.m_nDownWhenLeaving = 1;
    m_Own.SetIndex(12);
    EXPECT_EQ(12, m_Own.m_nIndex);
    EXPECT_EQ(0, m_Own.m_nDownWhenLeaving);
    EXPECT_TRUE(m_Router.received.empty());
    m_Own.SetIndex(0);
    EXPECT_EQ(0, m_Own.m_nIndex);
    EXPECT_EQ((std::vector<int32_t>{3107, 3108, 3109, 3110, 3111}), m_Router.SubIds());
}

TEST_F(LocalPlayerUpdateTest, LeavingNeverDeletesTheOwnPlayerAndRemembersLyingDown)
{
    AddWithModel(m_Own);
    CActorModel* model = m_Own.GetModel();
    ASSERT_NE(nullptr, model);
    struct Case {
        int32_t group;
        int32_t down;
    };
    const Case cases[] = {{49, 1}, {288, 1}, {289, 1}, {50, 0}, {0, 0}};
    int leaves = 0;
    for (const Case& c : cases) {
        model->m_anMotionInfo[0] = c.group;
        m_Own.m_nStateWord = 0x300u;   // resting: leaving stands the player up
        int32_t deleteIt = 1;
        m_Own.Leave(deleteIt);
        ++leaves;
        EXPECT_EQ(0, deleteIt) << c.group;
        EXPECT_EQ(c.down, m_Own.WasDownWhenLeaving()) << c.group;
        EXPECT_NE(3, m_Own.GetPosture()) << c.group;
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
        m_Indicators.clear();
        m_OwnWorld.areaOpen = c.open;
        m_OwnWorld.areaKind = c.areaKind;
        m_OwnWorld.nearest = c.nearest;
        object.m_nObjectState = c.objectState;
        object.m_nVariant = c.objectVariant;
        m_Own.m_nVariant = 1;
        if (c.areaCode != 0)
            m_Own.OnEventRepeat(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(c.areaCode)), nullptr, 0.0f);
        else
            m_Own.OnEventEnd(static_cast<int32_t>(0x80000000u | 2u));
        EXPECT_EQ(c.areaCode, m_Own.m_nAreaCode) << c.why;
        Step(0.01f);
        EXPECT_EQ(c.effects, PlaceEffects()) << c.why;
        std::vector<bool> told;
        for (int32_t e : c.effects)
            told.push_back(e == 51);
        EXPECT_EQ(told, m_Indicators) << c.why;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
