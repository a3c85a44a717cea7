// The party manager of the game state: the group array operations, the party list, joins,
// leaders, removals, gauges, locations, the notice information and the countdowns, on a game
// state of its own.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/GameClock.h"
#include "Client/GameState/PartyManager.h"

#include "GameStateTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwn = 0x01000100;
constexpr uint32_t kHere = 0x00300001;    // the own location code
constexpr uint32_t kAway = 0x00500001;    // another map's
constexpr int32_t kMemberVocation = 2;   // the members' class code

// Builds a record with fixed gauges, 50 of 100 and 20 of 40, so that tests can check each value
// apart. The record only points at the name, which must outlive it; the callers pass string
// literals.
S_PARTY_MEMBER_INFO Member(int32_t id, uint32_t location, const char* name, int32_t level = 10)
{
    S_PARTY_MEMBER_INFO m;
    m.nId = id;
    m.nNumber = level;
    m.nLocation = static_cast<int32_t>(location);
    m.nGauge1 = 50;
    m.nGauge2 = 20;
    m.nGauge1Max = 100;
    m.nGauge2Max = 40;
    m.nClassCode = kMemberVocation;
    m.pName = name;
    m.nNameLength = static_cast<int32_t>(std::string(name).size());
    return m;
}

class PartyManagerTest : public CGameStateFixture {
protected:
    // The own player's id, location and actor are set up before any party exists, because the
    // lists below contain the own player and compare the members' locations with this one.
    void SetUp() override
    {
        CGameStateFixture::SetUp();
        task->SetOwnPlayerId(kOwn);
        task->m_nOwnLocation = kHere;
        task->FindOrCreateActor(kOwn);
    }
    CPartyManager& Party() { return task->GetPartyManager(); }
    // Returns every slot with its zeros, not just the members, so that a gap or a slot that was
    // not cleared shows up in the comparison.
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const S_PARTY_SLOT& slot : task->GetPartyManager().GetOwnParty().aSlots)
            ids.push_back(slot.nId);
        return ids;
    }
    // A party of the own player (leader) and the members given.
    void Form(std::vector<S_PARTY_MEMBER_INFO> members)
    {
        // The own player goes in front because slot 0 is the leader's. A failing ASSERT leaves
        // only this helper, not the test that called it.
        members.insert(members.begin(), Member(static_cast<int32_t>(kOwn), kHere, "Own"));
        ASSERT_TRUE(Party().ApplyPartyList(members.data(), static_cast<int>(members.size())));
    }
};

// Append returns the slot it filled, or 5 when the group is full. Traced through: 7, 8 becomes 9,
// 7, 8 after the insertion, 9, 8 after the removal, and 9, 8, 1, 2, 3 once filled.
TEST(PartyGroup, InsertMovesUpRemoveMovesDownAndAppendFindsTheFirstGap)
{
    S_PARTY_GROUP g;
    // An id of 0 means an empty slot and is not stored: the next Append still gets slot 0. The
    // returned 0 therefore does not prove that something was added.
    EXPECT_EQ(0, g.Append(0, 1));
    EXPECT_EQ(0, g.Append(7, 1));
    EXPECT_EQ(1, g.Append(8, 1));
    g.InsertAt(0, 9, 1);
    EXPECT_EQ(9, g.aSlots[0].nId);
    EXPECT_EQ(7, g.aSlots[1].nId);
    EXPECT_EQ(8, g.aSlots[2].nId);
    g.RemoveAt(1);
    EXPECT_EQ(8, g.aSlots[1].nId);
    EXPECT_EQ(0, g.aSlots[4].nId);
    g.Append(1, 1);
    g.Append(2, 1);
    g.Append(3, 1);
    EXPECT_EQ(5, g.Append(4, 1));
    g.InsertAt(0, 5, 1);   // full: nothing happens
    EXPECT_EQ(9, g.aSlots[0].nId);
    // Removing the last slot has nothing behind it to move down, so the slot must be cleared
    // explicitly.
    g.RemoveAt(4);
    EXPECT_EQ(0, g.aSlots[4].nId);
}

TEST_F(PartyManagerTest, APartyListOfSixAddsOnlyTheFirstFive)
{
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    std::vector<S_PARTY_MEMBER_INFO> list;
    list.push_back(Member(static_cast<int32_t>(kOwn), kHere, "Own"));
    for (int i = 0; i < 5; ++i)
        list.push_back(Member(0x01000200 + i, kHere, names[i]));
    // The list holds the own player and five others, one more than the five slots. The call still
    // succeeds; the surplus entry is skipped.
    ASSERT_TRUE(Party().ApplyPartyList(list.data(), 6));
    EXPECT_EQ(CPartyManager::MODE_PARTY, Party().GetMode());
    EXPECT_EQ(5, Party().CountMembers());
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), 0x01000200, 0x01000201, 0x01000202, 0x01000203}), Ids());
    // The sixth entry must not leave an actor behind either, since no slot would ever release it.
    EXPECT_EQ(nullptr, task->FindActor(0x01000204));
    EXPECT_TRUE(Party().IsPlayerLeader());
    // A second list is refused while the party exists.
    EXPECT_FALSE(Party().ApplyPartyList(list.data(), 1));
}

TEST_F(PartyManagerTest, AMemberTakesTheRecordsValuesAndTheNameRule)
{
    Form({Member(0x01000201, kAway, "Bartholomew", 33)});
    CPlayerCharacter* character = Party().FindMemberActor(0x01000201);
    ASSERT_NE(nullptr, character);
    // The mark 2 stands for a plain party; raid members carry 1.
    EXPECT_EQ(2, character->GetPartyMembership());
    EXPECT_EQ(33, character->m_nLevel);
    EXPECT_EQ(kAway, character->m_nLocationCode);
    EXPECT_EQ(50, character->m_nGauge1);
    EXPECT_EQ(20, character->m_nGauge2);
    EXPECT_EQ(100, character->m_nGauge1Max);
    EXPECT_EQ(40, character->m_nGauge2Max);
    EXPECT_EQ(kMemberVocation, character->GetClassCode());
    // Ten characters are cut to nine units.
    EXPECT_EQ(std::wstring(L"Bartholom"), character->m_Name.text);
    // The list also leaves its last member as the notice subject, with the name cut by the same
    // rule.
    EXPECT_EQ(std::wstring(L"Bartholom"), Party().GetInfoName());
    EXPECT_EQ(0x01000201, Party().GetInfoId());
}

// The converted name always ends at its tenth unit, whatever the buffer held before.
TEST(PartyNames, ANoticeNameIsAlwaysTerminatedAfterNineUnits)
{
    // One unit more than the longest name, for the terminator. Filling the buffer with a visible
    // character first makes a missing terminator show as trailing marks.
    wchar_t name[CPartyManager::kNoticeNameUnits + 1];
    for (wchar_t& unit : name)
        unit = L'#';
    ConvertPartyNoticeName(name, "ABCDEFGHIJKL", 12);
    EXPECT_EQ(std::wstring(L"ABCDEFGHI"), std::wstring(name));
    // A null source gives an empty name whatever length comes with it, so the length must not be
    // trusted on its own.
    ConvertPartyNoticeName(name, nullptr, 5);
    EXPECT_EQ(std::wstring(), std::wstring(name));
}

TEST_F(PartyManagerTest, InsertingPastTheOccupiedSlotsLeavesAGapTheWalksStopAt)
{
    Form({});
    const S_PARTY_MEMBER_INFO late = Member(0x01000301, kHere, "Late");
    // Slot 3 is taken as given although slots 1 and 2 are empty; the insertion does not close up
    // to the members before it.
    ASSERT_TRUE(Party().OnPartyJoinNotice(&late, 3));
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), 0, 0, 0x01000301, 0}), Ids());
    // The search stops at the first empty slot, here slot 1, and never reaches slot 3. Its index
    // result of 0 for "not found" equals the leader's index, so only IsMember tells the two apart.
    EXPECT_FALSE(Party().IsMember(0x01000301));
    EXPECT_EQ(0, Party().GetMemberIndex(0x01000301));
    // Counting, unlike searching, goes over the gap and finds both occupied slots.
    EXPECT_EQ(2, Party().CountMembers());
    // Slots run from 0 to 4, so 5 is refused, and so is a missing record.
    EXPECT_FALSE(Party().OnPartyJoinNotice(&late, 5));
    EXPECT_FALSE(Party().OnPartyJoinNotice(nullptr, 1));
}

TEST_F(PartyManagerTest, ALeaderNotInThePartyChangesNothingAndSucceeds)
{
    Form({Member(0x01000201, kHere, "B"), Member(0x01000202, kHere, "C")});
    const std::vector<int32_t> before = Ids();
    // Success here means only that a party exists, not that the leader changed.
    EXPECT_TRUE(Party().SetPartyLeader(0x0100FFFF));
    EXPECT_EQ(before, Ids());
    EXPECT_TRUE(Party().SetPartyLeader(0x01000202));
    // The new leader trades places with the old one: C goes from slot 2 to slot 0, the own player
    // takes slot 2, and B keeps slot 1.
    EXPECT_EQ((std::vector<int32_t>{0x01000202, 0x01000201, int32_t(kOwn), 0, 0}), Ids());
    EXPECT_FALSE(Party().IsPlayerLeader());
    Party().ResetParty();
    EXPECT_FALSE(Party().SetPartyLeader(0x01000202));
}

TEST_F(PartyManagerTest, TheOwnRemovalEndsThePartyAndDropsOnlyFarMembers)
{
    Form({Member(0x01000201, kHere, "Near"), Member(0x01000202, kAway, "Far")});
    // Near shares the own location and stays as an ordinary character with its mark cleared. Far
    // has another location code, so nothing but the party kept its actor, and it is deleted.
    ASSERT_TRUE(Party().RemovePartyMember(static_cast<int32_t>(kOwn)));
    EXPECT_EQ(CPartyManager::MODE_NONE, Party().GetMode());
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0}), Ids());
    CPlayerCharacter* nearId = task->FindActorCharacter(0x01000201);
    ASSERT_NE(nullptr, nearId);
    EXPECT_EQ(0, nearId->GetPartyMembership());
    EXPECT_EQ(nullptr, task->FindActor(0x01000202));
    EXPECT_NE(nullptr, task->GetPlayer());
}

TEST_F(PartyManagerTest, AMemberLeavingKeepsItsNameAsTheSubject)
{
    Form({Member(0x01000201, kHere, "Near"), Member(0x01000202, kAway, "Far")});
    ASSERT_TRUE(Party().RemovePartyMember(0x01000202));
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), 0x01000201, 0, 0, 0}), Ids());
    // The subject name outlives the actor it came from: Far is deleted by the same call, so the
    // name has to be taken before that.
    EXPECT_EQ(std::wstring(L"Far"), Party().GetInfoName());
    EXPECT_EQ(nullptr, task->FindActor(0x01000202));
    // Removing someone who is no member changes nothing.
    EXPECT_TRUE(Party().RemovePartyMember(0x0100FFFF));
    EXPECT_EQ((std::vector<int32_t>{int32_t(kOwn), 0x01000201, 0, 0, 0}), Ids());
}

// While a recorded session plays, the own player may stand in a slot under the recorded id: a
// release never takes the own player's actor, even when its location code differs.
TEST_F(PartyManagerTest, AReleaseNeverRemovesTheOwnPlayersActor)
{
    constexpr uint32_t kRecorded = 0x01000001;
    CRecordedPlayer replay(kRecorded);
    ASSERT_TRUE(replay.started);
    // The own player is listed under the recorded id and with a foreign location, which would get
    // any other member deleted on release.
    std::vector<S_PARTY_MEMBER_INFO> list = {Member(int32_t(kRecorded), kAway, "Own"),
                                             Member(0x01000201, kAway, "Far")};
    ASSERT_TRUE(Party().ApplyPartyList(list.data(), 2));
    // The recorded id is translated to the real own id when the slot is filled.
    EXPECT_EQ(int32_t(kOwn), Ids()[0]);
    Party().ReleasePartyMembers();
    EXPECT_NE(nullptr, task->GetPlayer());
    EXPECT_EQ(nullptr, task->FindActor(0x01000201));
}

TEST_F(PartyManagerTest, ClearingTheGameStateEmptiesThePartyBeforeTheActorsGo)
{
    Form({Member(0x01000201, kAway, "Far")});
    // Clearing the whole state must reset the party with it, or the slots would go on naming
    // players that are gone.
    task->ClearGameState();
    EXPECT_EQ(CPartyManager::MODE_NONE, Party().GetMode());
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0}), Ids());
}

TEST_F(PartyManagerTest, StatusAndLocationNoticesReachTheirMember)
{
    Form({Member(0x01000201, kHere, "B"), Member(0x01000202, kHere, "C")});
    // The status record carries location 0 and a different class code on purpose. Level and gauges
    // are taken over, while location and class must stay as they were.
    S_PARTY_MEMBER_INFO status = Member(0x01000202, 0, "", 40);
    status.nGauge1 = 7;
    status.nClassCode = 9;   // ignored by the character
    ASSERT_TRUE(Party().ApplyPartyMemberStatus(&status, 1));
    CPlayerCharacter* character = Party().FindMemberActor(0x01000202);
    ASSERT_NE(nullptr, character);
    EXPECT_EQ(40, character->m_nLevel);
    EXPECT_EQ(7, character->m_nGauge1);
    EXPECT_EQ(kMemberVocation, character->GetClassCode());
    EXPECT_EQ(kHere, character->m_nLocationCode);
    // The location changes through its own notice only. C stands in slot 2, the number expected as
    // the first information value.
    ASSERT_TRUE(Party().SetPartyMemberLocation(0x01000202, static_cast<int32_t>(kAway)));
    EXPECT_EQ(kAway, character->m_nLocationCode);
    EXPECT_EQ(2, Party().GetInfoValueA());
    Party().ResetParty();
    // Once the party is reset both notices are refused, even though their id was a member a moment
    // ago.
    EXPECT_FALSE(Party().SetPartyMemberLocation(0x01000202, 0));
    EXPECT_FALSE(Party().ApplyPartyMemberStatus(&status, 1));
}

TEST_F(PartyManagerTest, CallingTheTargetWaitsTwoSeconds)
{
    // The application time is shared by the whole process, so it is saved here and put back at the
    // end. The loop uses EXPECT, which lets the restoring line run even when a case fails.
    const uint32_t saved = GetAppTimeMs();
    Party().SetLastTargetCall(10000);
    // The wait is measured from 10000: at 11999 only 1999 ms have passed, while at 12000 the full
    // 2000 are reached and the call is allowed, so the limit itself counts.
    const struct { uint32_t now; bool can; } cases[] = {{10000, false}, {11999, false}, {12000, true}};
    for (const auto& c : cases) {
        SetAppTimeMs(c.now);
        EXPECT_EQ(c.can, Party().CanCallTarget()) << c.now;
    }
    SetAppTimeMs(saved);
}

TEST_F(PartyManagerTest, RequestBitsExistOnlyForTheirCodes)
{
    for (int32_t code : {2, 7, 6, 13, 14, 15, 10, 11}) {
        Party().SetRequestPending(code);
        EXPECT_EQ(1, Party().IsRequestPending(code)) << code;
        Party().ClearRequestPending(code);
        EXPECT_EQ(0, Party().IsRequestPending(code)) << code;
    }
    // Code 3 has no bit of its own. Setting it is ignored without an error, and asking for it
    // answers 0.
    Party().SetRequestPending(3);
    EXPECT_EQ(0, Party().IsRequestPending(3));
}

TEST_F(PartyManagerTest, InvitationSubjectsComeFromTheNoticeOrTheActor)
{
    const int32_t id = 0x01000400;
    ASSERT_TRUE(Party().SetPartyInfoIdName(&id, "Verylongname", 12));
    EXPECT_EQ(id, Party().GetInfoId());
    EXPECT_EQ(std::wstring(L"Verylongn"), Party().GetInfoName());
    // An id without an actor gives no subject. An actor that exists but has no name yet is refused
    // in the same way.
    EXPECT_FALSE(Party().SetInfoFromActor(0x0100FFFF));
    CActor* actor = task->FindOrCreateActor(0x01000401);
    ASSERT_NE(nullptr, actor);
    EXPECT_FALSE(Party().SetInfoFromActor(0x01000401));   // no name yet
    actor->m_Name.Set(L"Ida", L"");
    EXPECT_TRUE(Party().SetInfoFromActor(0x01000401));
    EXPECT_EQ(std::wstring(L"Ida"), Party().GetInfoName());
    // The inviter's own name is whole: only names read from notices are cut to 9 units.
    actor->m_Name.Set(L"Aleksandrovich", L"");
    EXPECT_TRUE(Party().SetInfoFromActor(0x01000401));
    EXPECT_EQ(std::wstring(L"Aleksandrovich"), Party().GetInfoName());
    const int32_t byteId = 5;
    // This form carries a number in place of a name; it ends up in the first information value.
    EXPECT_TRUE(Party().SetPartyInfoIdByte(&byteId, 3));
    EXPECT_EQ(3, Party().GetInfoValueA());
}

TEST_F(PartyManagerTest, EveryMembersDelayFallsOncePerFrame)
{
    Form({Member(0x01000201, kHere, "B")});
    CPlayerCharacter* member = Party().FindMemberActor(0x01000201);
    ASSERT_NE(nullptr, member);
    member->m_fSkillDelay = 0.5f;
    Party().TickPartyDelays(0.2f);
    // 0.5 - 0.2 is 0.3 only within float rounding, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(0.3f, member->m_fSkillDelay);
    Party().TickPartyDelays(1.0f);
    // A step longer than the remaining 0.3 stops at 0 and does not go negative, so the exact
    // comparison is right here.
    EXPECT_EQ(0.0f, member->m_fSkillDelay);
}

TEST_F(PartyManagerTest, ThePartyListsItsMembersForThePositionRefresh)
{
    Form({Member(0x01000201, kAway, "Far")});
    int32_t ids[25] = {};
    // Members on another map are listed too. The array has room for 25 ids, a full raid of five
    // rows of five.
    ASSERT_EQ(2, task->GetPartyMemberIds(ids, 25));
    EXPECT_EQ(int32_t(kOwn), ids[0]);
    EXPECT_EQ(0x01000201, ids[1]);
    // The count returned never exceeds the capacity given: with room for one id, only one of the
    // two members is reported.
    EXPECT_EQ(1, task->GetPartyMemberIds(ids, 1));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
