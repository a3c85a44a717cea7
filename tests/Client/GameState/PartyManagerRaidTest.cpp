// The raid half of the party manager: the grid's slot primitives, invitations, moves and their
// lines, the formation marker commands sent to the effect task, leaving and the refusals, on a
// game state of its own with a recording effect task.
#include "Client/Actor/ActorClasses.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/PartyManager.h"
#include "Client/GameState/RaidServices.h"

#include "../TaskTestSupport.h"
#include "GameStateTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The own id is unsigned while the member ids below are signed, so the tests cast it to int32_t
// wherever it stands among them. The value fits in 31 bits, so the cast does not change it.
constexpr uint32_t kOwn = 0x01000100;
constexpr uint32_t kHere = 0x00300001;
constexpr uint32_t kAway = 0x00500001;
constexpr int32_t kA = 0x01000201;
constexpr int32_t kB = 0x01000202;
constexpr int32_t kC = 0x01000203;
constexpr int32_t kD = 0x01000204;
constexpr int32_t kE = 0x01000205;

// Records the texts the raid code asks for instead of showing them. The three lists run in
// parallel: index i of each belongs to the same call, so they must always be filled together.
class CTextRecorder : public IRaidServices {
public:
    void ShowGroupText(int32_t textId, const wchar_t* name, int32_t groupNumber) override
    {
        texts.push_back(textId);
        // A null name is kept as an empty string, because building a std::wstring from a null
        // pointer is undefined.
        names.push_back(name ? std::wstring(name) : std::wstring());
        groups.push_back(groupNumber);
    }
    std::vector<int32_t> texts;
    std::vector<std::wstring> names;
    std::vector<int32_t> groups;
};

// One member in short form. The position is a flat index over rows of five places: the row is
// position / 5 and the place is position % 5, so position 6 is row 1, place 1.
struct S_MEMBER
{
    int position;
    int32_t id;
    const char* name;
};

class PartyManagerRaidTest : public CTaskTreeTest {
protected:
    // Puts this test's game state and text recorder in place of the global world and raid
    // services, keeping the previous pointers for TearDown. The effect recorder hangs under the
    // root task so that commands addressed to the effect task arrive there.
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        task = std::make_unique<CGameStateTask>();
        m_pPreviousWorld = SetActorWorld(task.get());
        m_pPreviousServices = SetRaidServices(&texts);
        task->SetOwnPlayerId(kOwn);
        task->m_nOwnLocation = kHere;
        task->FindOrCreateActor(kOwn);
        Attach(g_RootTask, effects);
    }
    // Both global pointers are put back before the game state is destroyed, otherwise the actor
    // world would still point at a deleted object. The base class comes last, mirroring SetUp.
    void TearDown() override
    {
        SetRaidServices(m_pPreviousServices);
        SetActorWorld(m_pPreviousWorld);
        task.reset();
        CTaskTreeTest::TearDown();
    }
    CPartyManager& Party() { return task->GetPartyManager(); }

    // A raid state of the members given (the own player among them), the raid leader at 0.
    bool Raid(const std::vector<S_MEMBER>& members, std::vector<int32_t> formations = {0, 0, 0, 0, 0},
              uint32_t location = kHere)
    {
        std::vector<S_RAID_MEMBER_INFO> entries;
        for (const S_MEMBER& m : members) {
            S_RAID_MEMBER_INFO e;
            e.nPosition = m.position;
            e.nId = m.id;
            e.nLocation = static_cast<int32_t>(location);
            e.nNumber = 10;
            e.pName = m.name;
            // The length excludes the terminator. The name pointer itself is only borrowed from
            // the S_MEMBER entry.
            e.nNameLength = static_cast<int32_t>(std::string(m.name).size());
            entries.push_back(e);
        }
        const bool applied = Party().ApplyRaidState(0, entries.data(), static_cast<int>(entries.size()),
                                                    formations.data(), static_cast<int>(formations.size()));
        // Forgets whatever was sent while the raid was built, so that a test sees only the
        // commands of its own steps. A test about the commands of the raid state itself has to
        // call ApplyRaidState directly.
        effects.received.clear();
        return applied;
    }
    // The standard raid: own, A and B in group 0, C and D in group 1, E in group 2.
    void StandardRaid(std::vector<int32_t> formations = {0, 0, 0, 0, 0})
    {
        // Positions 0 to 2 fall into row 0, 5 and 6 into row 1, and 10 into row 2. A failing
        // ASSERT here leaves only this helper; the calling test runs on with the failure recorded.
        ASSERT_TRUE(Raid({{0, int32_t(kOwn), "Own"}, {1, kA, "A"}, {2, kB, "B"}, {5, kC, "C"}, {6, kD, "D"},
                          {10, kE, "E"}},
                         formations));
    }
    std::vector<int32_t> Row(int row)
    {
        std::vector<int32_t> ids;
        for (int c = 0; c < 5; ++c)
            ids.push_back(Party().GetGridMemberId(row, c));
        return ids;
    }
    // The slot states of one row as the tests below expect them: 0 for an empty place, 1 for a
    // member, 3 for an invited player and 4 for a place held for the rest of the invited party.
    std::vector<int32_t> States(int row)
    {
        std::vector<int32_t> states;
        for (int c = 0; c < 5; ++c)
            states.push_back(Party().GetRaidSlotState(row, c));
        return states;
    }
    // The effect commands sent, each as command and first word.
    std::vector<std::pair<int32_t, int32_t>> Markers()
    {
        // Reading also empties the record, so a second call reports only what was sent after the
        // first. Command 59 puts the marker over the player whose id it carries; 60 takes it away
        // and carries 0.
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const S_TASK_MESSAGE& m : effects.received)
            out.emplace_back(m.nSubId, static_cast<int32_t>(m.anParam[0]));
        effects.received.clear();
        return out;
    }

    std::unique_ptr<CGameStateTask> task;
    CTextRecorder texts;
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};

private:
    IActorWorld* m_pPreviousWorld = nullptr;
    IRaidServices* m_pPreviousServices = nullptr;
};

TEST_F(PartyManagerRaidTest, ARaidStateFillsTheGridAndMarksItsMembers)
{
    StandardRaid();
    EXPECT_EQ(CPartyManager::MODE_RAID, Party().GetMode());
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), kA, kB, 0, 0}), Row(0));
    EXPECT_EQ((std::vector<int32_t>{kC, kD, 0, 0, 0}), Row(1));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 0, 0}), States(0));
    EXPECT_EQ(6, Party().GetRaidTotal());
    EXPECT_EQ(0, Party().GetLeaderRow());
    EXPECT_TRUE(Party().IsPlayerRaidPartyLeader());
    // Both outputs start at -1, a value no valid place has, so the checks below prove that the
    // search wrote them.
    int row = -1;
    int place = -1;
    CPlayerCharacter* d = Party().FindRaidMember(kD, row, place);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1, row);
    EXPECT_EQ(1, place);
    // The membership mark is 1 for a raid member and 2 for a member of a plain party.
    EXPECT_EQ(1, d->GetPartyMembership());
    EXPECT_EQ(std::wstring(L"D"), d->m_Name.text);
    int column = -1;
    // The column is found only for members of the own player's row: B stands there at place 2,
    // while D is in the raid but in row 1 and is refused.
    EXPECT_TRUE(Party().GetOwnGroupColumn(kB, column));
    EXPECT_EQ(2, column);
    EXPECT_FALSE(Party().GetOwnGroupColumn(kD, column));
}

TEST_F(PartyManagerRaidTest, ASecondRaidStateIsRefused)
{
    StandardRaid();
    // The refusal must come before anything is written: position 3 is free in the standing raid,
    // and E must not appear there.
    EXPECT_FALSE(Raid({{3, kE, "E"}}));
    EXPECT_EQ(0, Party().GetGridMemberId(0, 3));
}

TEST_F(PartyManagerRaidTest, AnInvitedPartyReservesItsPlacesAndGoesWithItsInvitation)
{
    StandardRaid();
    task->FindOrCreatePlayerCharacter(0x01000300);
    // Position 7 is row 1, place 2, and the party has three players. The invited one takes place 2
    // with state 3, and places 3 and 4 are held with state 4, which fills the row exactly.
    ASSERT_TRUE(Party().ApplyInvite(7, 3, 0x01000300));
    EXPECT_EQ((std::vector<int32_t>{kC, kD, 0x01000300, 0, 0}), Row(1));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 3, 4, 4}), States(1));
    // Removing the invited player's place also frees the two places held behind it. The size and
    // total afterwards count the real members only: C and D in the row, six in the raid.
    EXPECT_TRUE(Party().RemoveInvitation(1, 2));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 0, 0, 0}), States(1));
    EXPECT_EQ(2, Party().GetGroupSize(1));
    EXPECT_EQ(6, Party().GetRaidTotal());
}

// The raid leader is offered the leader's menu on a party character (relation 1), a member the
// member's; the leadership moving to another member changes the menu with it.
TEST_F(PartyManagerRaidTest, TheRaidLeaderGetsTheLeadersMenu)
{
    StandardRaid();
    CPlayerCharacter* a = task->FindActorCharacter(kA);
    ASSERT_NE(nullptr, a);
    a->m_nRelation = 1;
    int32_t codes[16] = {};
    int32_t n = a->GetMenuCommands(codes, 16);
    EXPECT_EQ((std::vector<int32_t>{4, 3, 7, 5, 6, 9}), std::vector<int32_t>(codes, codes + n));
    // A stands at position 1 and takes over the leadership, so the own player is now an ordinary
    // member. Code 7 drops out of the menu and the other codes keep their order.
    ASSERT_TRUE(Party().OnRaidLeaderNotice(kA, 1));
    n = a->GetMenuCommands(codes, 16);
    EXPECT_EQ((std::vector<int32_t>{4, 3, 5, 6, 9}), std::vector<int32_t>(codes, codes + n));
}

// A character that stands in the raid grid stays known when it leaves the view, even without the
// member mark (an invited player); one outside the grid is deleted.
TEST_F(PartyManagerRaidTest, ARaidGridCharacterIsKeptWhenItLeavesTheView)
{
    constexpr uint32_t kInvited = 0x01000300;
    constexpr uint32_t kStranger = 0x01000301;
    StandardRaid();
    task->FindOrCreatePlayerCharacter(kInvited);
    task->FindOrCreatePlayerCharacter(kStranger);
    ASSERT_TRUE(Party().ApplyInvite(7, 1, kInvited));
    // Pins the premise of the test: without the member mark, only the place in the grid can be
    // what keeps this character.
    ASSERT_EQ(0, task->FindActorCharacter(kInvited)->GetPartyMembership());
    task->OnActorLeft(static_cast<int32_t>(kInvited));
    task->OnActorLeft(static_cast<int32_t>(kStranger));
    EXPECT_NE(nullptr, task->FindActor(kInvited));
    EXPECT_EQ(nullptr, task->FindActor(kStranger));
}

TEST_F(PartyManagerRaidTest, InsertionsIntoAFullRowOrBeyondTheGridFail)
{
    StandardRaid();
    // The grid has 5 rows of 5 places, so positions run from 0 to 24 and 25 is the first one
    // outside.
    EXPECT_FALSE(Party().InsertRaidSlot(kE, 25, 1));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Party().InsertRaidSlot(0x01000400 + i, 7, 2));
    // Row 1 began with C and D and took three more, 2 + 3 = 5, so a sixth entry is refused and the
    // size stays at 5.
    EXPECT_FALSE(Party().InsertRaidSlot(0x01000410, 7, 2));
    EXPECT_EQ(5, Party().GetGroupSize(1));
}

TEST_F(PartyManagerRaidTest, RemovingTheRaidLeadersPlaceLeavesNoRaidLeader)
{
    StandardRaid();
    // The own player leads the raid from this place. A and B move down to close the gap, but A
    // does not inherit the leadership by arriving at place 0: the leader row becomes -1.
    ASSERT_TRUE(Party().RemoveRaidSlot(0, 0, true));
    EXPECT_EQ(-1, Party().GetLeaderRow());
    EXPECT_FALSE(Party().IsPlayerRaidPartyLeader());
    EXPECT_EQ((std::vector<int32_t>{kA, kB, 0, 0, 0}), Row(0));
}

TEST_F(PartyManagerRaidTest, AMoveOntoAMemberSwapsAndOntoAnEmptyPlaceAppends)
{
    StandardRaid();
    ASSERT_TRUE(Party().MoveRaidMember(2, 0, 1, 4));   // E onto an empty place of group 1
    // E was sent to place 4 but stands at place 2, the first free one behind C and D. An append
    // ignores the exact empty place asked for, so the row stays without gaps.
    EXPECT_EQ((std::vector<int32_t>{kC, kD, kE, 0, 0}), Row(1));
    EXPECT_EQ(0, Party().GetGroupSize(2));
    ASSERT_TRUE(Party().MoveRaidMember(1, 2, 0, 1));   // E onto A
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), kE, kB, 0, 0}), Row(0));
    EXPECT_EQ((std::vector<int32_t>{kC, kD, kA, 0, 0}), Row(1));
    EXPECT_EQ(1, Party().GetInfoValueA());
    EXPECT_EQ(0, Party().GetInfoValueB());
}

TEST_F(PartyManagerRaidTest, TheOwnMoveByNoticeKeepsTheGridWhileThePartyFollowsTheNewGroup)
{
    StandardRaid();
    ASSERT_EQ(3, Party().CountMembers());
    // The target 7 is row 1, place 2. In the grid only the own player changes rows, yet the own
    // party is rebuilt from the new row.
    ASSERT_TRUE(Party().OnMemberMovedNotice(int32_t(kOwn), 0, 0, 7));
    EXPECT_EQ((std::vector<int32_t>{kA, kB, 0, 0, 0}), Row(0));
    EXPECT_EQ((std::vector<int32_t>{kC, kD, int32_t(kOwn), 0, 0}), Row(1));
    // The count is 3 before and after by coincidence: first own, A and B, then C, D and own. Only
    // the ids below show that the party was exchanged.
    EXPECT_EQ(3, Party().CountMembers());
    EXPECT_EQ(kC, Party().GetMemberId(0));
    EXPECT_EQ(int32_t(kOwn), Party().GetMemberId(2));
    EXPECT_EQ(int32_t(kOwn), Party().GetInfoId());
}

TEST_F(PartyManagerRaidTest, LeavingTheRaidKeepsTheOwnGroupAsAParty)
{
    StandardRaid();
    ASSERT_TRUE(Party().LeaveRaid());
    EXPECT_EQ(CPartyManager::MODE_PARTY, Party().GetMode());
    EXPECT_EQ(3, Party().CountMembers());
    EXPECT_EQ(int32_t(kOwn), Party().GetMemberId(0));
    EXPECT_EQ(kA, Party().GetMemberId(1));
    EXPECT_EQ(kB, Party().GetMemberId(2));
    CPlayerCharacter* a = Party().FindMemberActor(kA);
    ASSERT_NE(nullptr, a);
    // The mark changes from 1 to 2, since A is now a party member and no longer a raid member.
    EXPECT_EQ(2, a->GetPartyMembership());
    EXPECT_EQ(0, Party().GetGridMemberId(1, 0));
    // The marker is taken down on leaving even though no group had a formation here.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{60, 0}}), Markers());
}

// A formation names one of five groups: a group byte of 5 is refused and changes nothing.
TEST_F(PartyManagerRaidTest, AFormationForAGroupBeyondTheFifthIsRefused)
{
    StandardRaid();
    // The formation comes first and the group second. Groups run from 0 to 4, so 5 is the first
    // invalid one.
    EXPECT_FALSE(Party().SetGroupFormation(1, 5));
    EXPECT_FALSE(Party().ClearGroupFormation(5));
    EXPECT_EQ(0, Party().GetInfoValueA());
    EXPECT_TRUE(Markers().empty());
}

TEST_F(PartyManagerRaidTest, TheOwnGroupsFormationStandsOverItsLeader)
{
    StandardRaid();
    ASSERT_TRUE(Party().SetGroupFormation(3, 1));   // another group: no marker
    EXPECT_TRUE(Markers().empty());
    ASSERT_TRUE(Party().SetGroupFormation(1, 0));
    EXPECT_EQ(1, Party().GetGroupFormation(0));
    // The marker goes over the player at place 0 of the own group, here the own player.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{59, int32_t(kOwn)}}), Markers());
    ASSERT_TRUE(Party().ClearGroupFormation(0));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{60, 0}}), Markers());
    // A raid state with a formation for the own group puts the marker up at once.
    Party().DisbandRaid();
    // Drops what disbanding may have sent, so that the last check sees the new raid state's
    // commands alone.
    effects.received.clear();
    std::vector<S_RAID_MEMBER_INFO> entries(1);
    entries[0].nPosition = 0;
    entries[0].nId = int32_t(kOwn);
    const int32_t formations[5] = {2, 0, 0, 0, 0};
    // Called directly and not through Raid, which would clear the record and lose the very command
    // checked here.
    ASSERT_TRUE(Party().ApplyRaidState(0, entries.data(), 1, formations, 5));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{59, int32_t(kOwn)}}), Markers());
}

// A member whose actor is gone leaves with an empty name and its place is still freed.
TEST_F(PartyManagerRaidTest, AMemberWithoutItsActorIsStillRemoved)
{
    ASSERT_TRUE(Raid({{0, int32_t(kOwn), "Own"}, {1, kA, "A"}, {5, kC, "Cy"}}, {0, 0, 0, 0, 0}, kAway));
    // Plants an old subject name, so that the empty name expected below proves the removal
    // overwrote it.
    Party().SetInfoNameValues(0, 0, "Old", 3);
    task->RemoveActor(static_cast<uint32_t>(kC));
    // The actor is already gone, so the member can only be found by its id and position; 5 is row
    // 1, place 0.
    ASSERT_TRUE(Party().RemoveRaidMember(kC, 5));
    EXPECT_EQ(std::wstring(), Party().GetInfoName());
    EXPECT_EQ(0, Party().GetGridMemberId(1, 0));
    EXPECT_EQ(0, Party().GetGroupSize(1));
}

// One move from (row, place) to (row2, place2), with the marker commands and the text ids it must
// cause, both in the order they are sent.
struct S_MOVE_CASE
{
    const char* what;
    bool ownAtPlaceOne;            // own player at (0, 1) behind A instead of leading group 0
    int row, place, row2, place2;
    std::vector<std::pair<int32_t, int32_t>> markers;
    std::vector<int32_t> texts;
};

// The fixture combined with the parameter interface, as TEST_P requires; each case runs on a fresh
// game state.
class MoveMarkers : public PartyManagerRaidTest, public ::testing::WithParamInterface<S_MOVE_CASE> {};

TEST_P(MoveMarkers, FollowTheOwnGroupsLeader)
{
    const S_MOVE_CASE& c = GetParam();
    // With A at position 0, A leads both the raid and group 0, and the own player follows it. In
    // both layouts group 0 has formation 1, group 1 has formation 2 and group 2 has none.
    if (c.ownAtPlaceOne)
        ASSERT_TRUE(Raid({{0, kA, "A"}, {1, int32_t(kOwn), "Own"}, {2, kB, "B"}, {5, kC, "C"}, {6, kD, "D"},
                          {10, kE, "E"}},
                         {1, 2, 0, 0, 0}));
    else
        StandardRaid({1, 2, 0, 0, 0});
    ASSERT_TRUE(Party().MoveRaidMember(c.row, c.place, c.row2, c.place2));
    EXPECT_EQ(c.markers, Markers());
    // The texts are not cleared after the raid is built, so an empty list also shows that building
    // it displayed nothing.
    EXPECT_EQ(c.texts, texts.texts);
}

// In the third case, for example, the own player at (0, 0) trades places with D at (1, 1). The old
// marker is removed with 60, and 59 then names C, who leads the new row. The names are built from
// the index because gtest allows only letters, digits and underscores in them, and the
// descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    PartyManagerRaid, MoveMarkers,
    ::testing::Values(
        S_MOVE_CASE{"another groups member to a third group", false, 1, 1, 2, 3, {}, {}},
        S_MOVE_CASE{"a member of the own group away, the own leader stays", false, 0, 1, 1, 4, {}, {1069}},
        S_MOVE_CASE{"the own leader swaps into another group's second place", false, 0, 0, 1, 1,
                    {{60, 0}, {59, kC}}, {1071, 1068}},
        S_MOVE_CASE{"the own leader swaps within its group", false, 0, 0, 0, 2, {}, {1071, 1068}},
        S_MOVE_CASE{"the own leader swaps with another group's leader", false, 0, 0, 1, 0, {{60, 0}}, {1071, 1070}},
        S_MOVE_CASE{"the own player becomes its group's leader", true, 0, 1, 0, 0, {{60, 0}}, {1069, 1070}},
        S_MOVE_CASE{"the own group's leader leaves for another group", true, 0, 0, 1, 1, {{60, 0}}, {1071, 1069}}),
    [](const ::testing::TestParamInfo<S_MOVE_CASE>& info) { return "Case" + std::to_string(info.index); });

} // namespace

}  // namespace CALYXO_TEST_FILE
