// The clan manager of the game state: its rights and checks, the clan-name cache, the member list
// with its paging requests to the request router, the own clan's beginning and end, and the notice
// information, on a game state of its own.
#include "Client/Actor/ActorClasses.h"
#include "Client/Base/ClanRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Fits a signed 32-bit integer, so the casts to int32_t for member ids keep its value.
constexpr uint32_t kOwn = 0x01000100;

// What reached the request router: the request id and, for a page request, its ids.
struct S_SENT_REQUEST
{
    int32_t requestId = 0;
    TaskPayloadWord count = 0;
    std::vector<int32_t> ids;
    // Word 1 of the block. For a clan-name request this is the clan id; for a page request the
    // same word holds the address of the ids.
    TaskPayloadWord d1 = 0;
};

// Stands at the request router's address and copies each request's block while it is alive.
class CRouterCapture : public CTaskNode {
public:
    // Takes the class code and id of the real request router, so requests sent to that address
    // arrive here.
    CRouterCapture() : CTaskNode(kTaskRequestRouter.nClassCode, kTaskRequestRouter.nId) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        S_SENT_REQUEST sent;
        sent.requestId = msg.nSubId;
        if (const CRequestBlock* block = RequestBlockOf(msg)) {
            sent.count = block->Count();
            sent.d1 = block->Word(1);
            // Only the two page requests carry an id array, with its address in word 1 and its
            // length in word 2. In other requests word 1 is a plain value and must not be read
            // through as an address.
            if (msg.nSubId == kClanRequestDetailPage || msg.nSubId == kClanRequestStatusPage) {
                const int32_t* ids = block->Address<int32_t>(1);
                sent.ids.assign(ids, ids + block->Word(2));
            }
        }
        // A message without a block is recorded too, with its id and zero defaults, so the size of
        // requests counts every message received.
        requests.push_back(sent);
        return 1;
    }
    std::vector<S_SENT_REQUEST> requests;
};

// The name is not copied: the result points at the caller's text, which must outlive it. String
// literals do. Ranks run from 1 for the head to 3, and status 2 means online.
S_CLAN_MEMBER_INFO Member(int32_t id, const char* name, uint8_t rank, uint8_t status)
{
    S_CLAN_MEMBER_INFO m;
    m.nId = id;
    m.nValue = id * 2;
    m.nByteValue = 1;
    m.nRank = rank;
    m.nStatus = status;
    m.pName = name;
    m.nNameLength = static_cast<int32_t>(std::string(name).size());
    return m;
}

S_CLAN_NAME_ENTRY NameEntry(const wchar_t* name, int32_t known)
{
    S_CLAN_NAME_ENTRY entry;
    // Copies up to the terminator or kNameUnits characters, whichever comes first; an empty name
    // copies nothing. A known value of 0 makes the entry pending and 1 makes it confirmed.
    for (int i = 0; name[i] != 0 && i < S_CLAN_NAME_ENTRY::kNameUnits; ++i)
        entry.szName[i] = name[i];
    entry.nKnown = known;
    return entry;
}

class ClanManagerTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        task = std::make_unique<CGameStateTask>();
        // The fixture's own game state becomes the actor world, and the former one is kept for
        // TearDown. The actor created below is the one that Own() looks up.
        m_pPrevious = SetActorWorld(task.get());
        task->SetOwnPlayerId(kOwn);
        task->FindOrCreateActor(kOwn);
        Attach(g_RootTask, router);
    }
    void TearDown() override
    {
        // The former world goes back before the game state is destroyed, otherwise the world
        // pointer would refer to a deleted object.
        SetActorWorld(m_pPrevious);
        task.reset();
        CTaskTreeTest::TearDown();
    }
    CClanManager& Clan() { return task->GetClanManager(); }
    CLocalPlayer* Own() { return AsLocalPlayer(task->FindActor(kOwn)); }

    // The own player leads clan 7 ("Harbourwatch") with the members given, loaded through the
    // member ids and one details page.
    void Lead(const std::vector<S_CLAN_MEMBER_INFO>& members, uint8_t rank = 1)
    {
        const char name[] = "Harbourwatch";
        Clan().ApplyOwnPlayerInfo(7, name, 12, 2, rank);
        std::vector<int32_t> ids;
        for (const S_CLAN_MEMBER_INFO& m : members)
            ids.push_back(m.nId);
        // The ids come first because they create the list that the entries then fill. All entries
        // are handed over in one call, whatever the page size, so a test with 49 members needs no
        // paging loop.
        Clan().ApplyMemberIds(1, 2, ids.data(), static_cast<int>(ids.size()));
        Clan().ApplyMemberEntries(members.data(), static_cast<int>(members.size()));
        // Loading the list sends requests of its own. Dropping them lets a test count only what
        // its own calls send.
        router.requests.clear();
    }

    std::unique_ptr<CGameStateTask> task;
    CRouterCapture router;

private:
    IActorWorld* m_pPrevious = nullptr;
};

TEST(ClanRights, RanksHoldTheirActionRanges)
{
    // The rows sit on the edges of the ranges: rank 1 starts at action 1, rank 2 at 7 and rank 3
    // at 16. Actions 0 and 26 are refused even for rank 1, and ranks 0 and 4 hold no rights.
    struct S_CASE { int action; int rank; bool allowed; } cases[] = {
        {1, 1, true},   {6, 1, true},   {25, 1, true},  {1, 2, false}, {7, 2, true},  {15, 2, true},
        {16, 2, true},  {15, 3, false}, {16, 3, true},  {25, 3, true}, {0, 1, false}, {26, 1, false},
        {7, 0, false},  {7, 4, false},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " rank " + std::to_string(c.rank));
        EXPECT_EQ(c.allowed, CClanManager::HasPermission(c.action, c.rank));
    }
}

TEST_F(ClanManagerTest, EveryCheckAnswersNoClanWithoutAClan)
{
    // Having no clan is tested before the rights and the member id, so all these checks give the
    // same code although member 5 is listed nowhere.
    EXPECT_EQ(1020, Clan().CheckListRoom());
    EXPECT_EQ(1020, Clan().CheckMultipleMembers());
    EXPECT_EQ(1020, Clan().CheckAction7());
    EXPECT_EQ(1020, Clan().CheckMemberAction1(5));
    EXPECT_EQ(1020, Clan().CheckMemberAction2(5));
    EXPECT_EQ(1020, Clan().CheckMemberAction3(5));
    EXPECT_EQ(1020, Clan().CheckMemberAction11(5));
}

TEST_F(ClanManagerTest, MemberChecksTestRightSelfRankAndListingInThatOrder)
{
    Lead({Member(static_cast<int32_t>(kOwn), "Own", 1, 2), Member(5, "Ama", 2, 2), Member(6, "Bo", 3, 1)});
    // A result of 1 permits the action and other values are refusal codes. The order shows in
    // "promote self": the own player has rank 1, which would also fail the rank test, yet the
    // answer is 1042 for self and not 1043.
    struct S_CASE { const char* what; int (CClanManager::*check)(int32_t) const; int32_t id; int expected; } cases[] = {
        {"promote self", &CClanManager::CheckMemberAction1, static_cast<int32_t>(kOwn), 1042},
        {"promote rank 2", &CClanManager::CheckMemberAction1, 5, 1043},
        {"promote unknown", &CClanManager::CheckMemberAction1, 99, 1044},
        {"promote rank 3", &CClanManager::CheckMemberAction1, 6, 1},
        {"demote rank 3", &CClanManager::CheckMemberAction2, 6, 1047},
        {"demote unknown", &CClanManager::CheckMemberAction2, 99, 1048},
        {"hand over offline", &CClanManager::CheckMemberAction3, 6, 1039},
        {"hand over unknown", &CClanManager::CheckMemberAction3, 99, 1040},
        {"hand over online", &CClanManager::CheckMemberAction3, 5, 1},
        {"expel self", &CClanManager::CheckMemberAction11, static_cast<int32_t>(kOwn), 1049},
        {"expel unknown", &CClanManager::CheckMemberAction11, 99, 1051},
        {"expel rank 2 as head", &CClanManager::CheckMemberAction11, 5, 1},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls the check through its member pointer. The table's type demands const members
        // taking one id, so checks without a parameter cannot be added to it.
        EXPECT_EQ(c.expected, (Clan().*c.check)(c.id));
    }
}

// A rank-2 player may expel rank-3 members only; a rank-3 player has no right below 16.
TEST_F(ClanManagerTest, RankTwoUsesRightElevenOnRankThreeMembersOnly)
{
    Lead({Member(static_cast<int32_t>(kOwn), "Own", 2, 2), Member(5, "Ama", 2, 2), Member(6, "Bo", 3, 1),
          Member(8, "Cy", 1, 2)},
         2);
    // Member 5 has the same rank as the own player and member 8 is the head; both are refused with
    // the same code.
    EXPECT_EQ(1052, Clan().CheckMemberAction11(5));
    EXPECT_EQ(1052, Clan().CheckMemberAction11(8));
    EXPECT_EQ(1, Clan().CheckMemberAction11(6));
    // Member 6 would qualify by rank, but promotion is action 1 and the rights of rank 2 begin at
    // 7, so the missing right is reported first.
    EXPECT_EQ(1041, Clan().CheckMemberAction1(6));

    Lead({Member(static_cast<int32_t>(kOwn), "Own", 3, 2), Member(6, "Bo", 3, 1)}, 3);
    // The answer is 1050 for the missing right, not the 1052 given above for the target's rank.
    EXPECT_EQ(1050, Clan().CheckMemberAction11(6));
    EXPECT_EQ(5406, Clan().CheckAction7());
    EXPECT_EQ(5421, Clan().CheckAction15());
}

TEST_F(ClanManagerTest, RoomAndCreationChecks)
{
    // No creation offer has been set yet, and the check passes without any money being given to
    // the player.
    EXPECT_EQ(1, Clan().CheckCreate());
    Clan().SetCreationOffer(3, 500);
    // One below the cost of 500 is refused and exactly 500 is enough, so the comparison includes
    // the cost itself.
    Own()->m_nMoney = 499;
    EXPECT_EQ(1030, Clan().CheckCreate());
    Own()->m_nMoney = 500;
    EXPECT_EQ(1, Clan().CheckCreate());

    Lead({Member(static_cast<int32_t>(kOwn), "Own", 1, 2)});
    // The money still suffices, so this code comes from already having a clan. With one member the
    // list has room, but the check for multiple members fails.
    EXPECT_EQ(1031, Clan().CheckCreate());
    EXPECT_EQ(1056, Clan().CheckMultipleMembers());
    EXPECT_EQ(1, Clan().CheckListRoom());
}

TEST_F(ClanManagerTest, APendingEntryNeverReplacesAndAConfirmedNameReplacesAPendingOne)
{
    // A pending entry does create a cache record, with an empty name and nKnown 0, when none
    // exists for the clan.
    Clan().UpdateMember(4, NameEntry(L"", 0));
    ASSERT_NE(nullptr, Clan().FindMember(4));
    EXPECT_EQ(0, Clan().FindMember(4)->nKnown);

    Clan().ApplyClanNameReply(4, "Reef", 4);
    EXPECT_STREQ(L"Reef", Clan().FindMember(4)->szName);
    EXPECT_EQ(1, Clan().FindMember(4)->nKnown);

    // Later replies and pending entries leave a confirmed entry as it is.
    Clan().ApplyClanNameReply(4, "Other", 5);
    // An update with an empty pending entry must not wipe a name already confirmed; the entry
    // still reads "Reef" afterwards.
    Clan().UpdateMember(4, NameEntry(L"", 0));
    EXPECT_STREQ(L"Reef", Clan().FindMember(4)->szName);
    EXPECT_EQ(0, Clan().GetNameReplyFlag());
}

TEST_F(ClanManagerTest, ConfirmingASecondClanOfTheSameNameErasesTheFirst)
{
    Clan().UpdateMember(4, NameEntry(L"Reef", 1));
    // A confirmed name belongs to one clan at a time. Clan 9 takes over "Reef" and the record of
    // clan 4 goes, which keeps the lookup by name unambiguous. That lookup answers 0 when no clan
    // matches.
    Clan().UpdateMember(9, NameEntry(L"Reef", 1));
    EXPECT_EQ(nullptr, Clan().FindMember(4));
    ASSERT_NE(nullptr, Clan().FindMember(9));
    EXPECT_EQ(9, Clan().FindClanIdByName(L"Reef"));
    EXPECT_EQ(0, Clan().FindClanIdByName(L"Nothing"));
}

TEST_F(ClanManagerTest, AskingForAClanNameSendsOnlyForAnUnknownClan)
{
    Clan().UpdateMember(4, NameEntry(L"Reef", 1));
    // The name is already in the cache, so nothing is sent. Clan 5 has no record and causes one
    // request.
    Clan().RequestClanName(4);
    EXPECT_TRUE(router.requests.empty());
    Clan().RequestClanName(5);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestClanName, router.requests[0].requestId);
    EXPECT_EQ(5, router.requests[0].d1);
}

// 23 ids give detail requests of 10, 10 and 3 ids; after the third page the list is complete and
// the online count recounted.
TEST_F(ClanManagerTest, TwentyThreeIdsPageAsTenTenAndThree)
{
    Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= 23; ++i)
        ids.push_back(100 + i);
    // Sets the pending flag by hand, as no list request is sent here. It has to be clear again
    // once the last page is in.
    Clan().SetListRequestPending(1);
    Clan().ApplyMemberIds(3, 4, ids.data(), 23);
    // The list counts as loaded as soon as the ids are in, while it is complete only after the
    // details of all pages have arrived.
    EXPECT_EQ(1, Clan().IsListLoaded());
    std::vector<size_t> pages;
    for (int page = 0; page < 3; ++page) {
        // ApplyMemberIds sends the first page request and each reply triggers the next, so a
        // request is already waiting when a round begins.
        ASSERT_EQ(static_cast<size_t>(page + 1), router.requests.size());
        // Refers into the router's vector. It must not be used after ApplyMemberEntries, which can
        // append a request and move the elements.
        const S_SENT_REQUEST& sent = router.requests.back();
        EXPECT_EQ(kClanRequestDetailPage, sent.requestId);
        pages.push_back(sent.ids.size());
        std::vector<S_CLAN_MEMBER_INFO> entries;
        for (int32_t id : sent.ids)
            entries.push_back(Member(id, "M", 3, id % 2 == 0 ? 2 : 1));
        EXPECT_EQ(0, Clan().IsListComplete());
        Clan().ApplyMemberEntries(entries.data(), static_cast<int>(entries.size()));
    }
    EXPECT_EQ((std::vector<size_t>{10, 10, 3}), pages);
    // The third reply finds no ids left and sends nothing more.
    EXPECT_EQ(3u, router.requests.size());
    EXPECT_EQ(1, Clan().IsListComplete());
    EXPECT_EQ(0, Clan().IsListRequestPending());
    EXPECT_EQ(23, Clan().GetMemberCount());
    EXPECT_EQ(11, Clan().GetOnlineCount());   // the even ids 102..122
    EXPECT_EQ(101, Clan().GetListEntry(0)->nId);
    EXPECT_EQ(nullptr, Clan().GetListEntry(23));
}

TEST_F(ClanManagerTest, AStatusPassWalksTheListedMembersTwentyAtATime)
{
    std::vector<S_CLAN_MEMBER_INFO> members;
    for (int32_t i = 0; i < 25; ++i)
        members.push_back(Member(200 + i, "M", 3, 1));
    Lead(members);
    // With a first argument of 0 the page values are stored but no status pass starts; the same
    // call with 1 starts one.
    Clan().ApplyMemberPageInfo(0, 5, 6);
    EXPECT_TRUE(router.requests.empty());
    EXPECT_EQ(5, Clan().GetPageValueA());

    Clan().ApplyMemberPageInfo(1, 5, 6);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestStatusPage, router.requests[0].requestId);
    // Status pages hold 20 ids, not the 10 of detail pages, so 25 members need pages of 20 and 5.
    EXPECT_EQ(20u, router.requests[0].ids.size());
    S_CLAN_MEMBER_INFO online = Member(203, "", 0, 2);
    // One record answers a page of 20 ids. The pass still moves on to the next page, so a reply
    // need not cover every id asked for.
    Clan().ApplyMemberStatus(&online, 1);
    ASSERT_EQ(2u, router.requests.size());
    EXPECT_EQ(5u, router.requests[1].ids.size());
    // An empty reply with a null pointer is accepted and also counts as the page's answer. It ends
    // the pass, and the recount finds only member 203 online.
    Clan().ApplyMemberStatus(nullptr, 0);
    EXPECT_EQ(1, Clan().IsListComplete());
    EXPECT_EQ(1, Clan().GetOnlineCount());
    EXPECT_EQ(2, Clan().FindListEntry(203)->nStatus);
}

TEST_F(ClanManagerTest, NamesMatchInTheirFirstEightUnits)
{
    Lead({Member(5, "Abcdefghij", 3, 2)});
    // The member's name keeps nine units and its terminator.
    EXPECT_STREQ(L"Abcdefghi", Clan().FindListEntry(5)->szName);
    // The names differ from the ninth unit on, which is not compared. The seven-unit name below
    // fails because it ends where the member's name has its eighth unit.
    EXPECT_NE(nullptr, Clan().FindListEntryByName(L"AbcdefghXYZ"));
    EXPECT_EQ(nullptr, Clan().FindListEntryByName(L"Abcdefg"));
    EXPECT_EQ(nullptr, Clan().FindListEntryByName(nullptr));
}

// Names of 9 and 11 units fill their buffers whole and stay terminated.
TEST_F(ClanManagerTest, FullLengthNamesStayTerminated)
{
    // The member name is cut from 12 to 9 units and the clan name from 15 to 11. The clan-name
    // cache applies the same limit of 11.
    Clan().SetInvitation("Abcdefghijkl", 12, "Harbourwatchers", 15);
    EXPECT_STREQ(L"Abcdefghi", Clan().GetInfoName());
    EXPECT_STREQ(L"Harbourwatc", Clan().GetPendingClanName());
    Clan().ApplyClanNameReply(3, "Harbourwatchers", 15);
    EXPECT_STREQ(L"Harbourwatc", Clan().FindMember(3)->szName);
}

TEST_F(ClanManagerTest, EndingTheClanKeepsTheLastNameAndTheListsRoomButEmptiesTheList)
{
    Lead({Member(static_cast<int32_t>(kOwn), "Own", 1, 2), Member(5, "Ama", 3, 2)});
    // Set by hand so that the 0 expected at the end shows a real change on the actor.
    Own()->m_nClanId = 7;
    const size_t capacity = Clan().GetListCapacity();
    // The argument comes back through GetInfoValue.
    Clan().OnClanStateNotice(1);
    EXPECT_EQ(0, Clan().HasClan());
    EXPECT_EQ(0, Clan().GetClanId());
    // The own-player information keeps ten characters of the clan name.
    EXPECT_STREQ(L"Harbourwat", Clan().GetLastClanName());
    EXPECT_EQ(0, Clan().GetMemberCount());
    // The list is emptied without giving up its capacity.
    EXPECT_EQ(capacity, Clan().GetListCapacity());
    // Ending the clan this way also erases its cached name, unlike the removal of the own player
    // in the next test.
    EXPECT_EQ(nullptr, Clan().FindMember(7));
    EXPECT_EQ(1, Clan().GetInfoValue());
    EXPECT_EQ(0, Own()->m_nClanId);
}

TEST_F(ClanManagerTest, BeingRemovedEndsTheClanAndNamesTheOwnPlayer)
{
    Own()->m_Name.Set(L"Own", L"");
    Lead({Member(static_cast<int32_t>(kOwn), "Own", 3, 2), Member(5, "Ama", 1, 2)}, 3);
    // The removed id is the own player's, so the whole clan ends for this client instead of one
    // list entry going.
    Clan().OnMemberRemovedNotice(static_cast<int32_t>(kOwn));
    EXPECT_EQ(0, Clan().HasClan());
    EXPECT_STREQ(L"Own", Clan().GetInfoName());
    // The cache keeps the own clan's name.
    EXPECT_NE(nullptr, Clan().FindMember(7));
}

TEST_F(ClanManagerTest, CreatingAndJoiningTakeThePendingNameAndAskForTheMembers)
{
    Own()->m_nMoney = 1000;
    Clan().SetCreationOffer(3, 400);
    Clan().SetPendingClanName(L"Harbourwatch");
    Clan().ApplyCreateReply(7, 2);
    EXPECT_EQ(1, Clan().HasClan());
    EXPECT_EQ(1, Clan().GetRank());
    // The pending name keeps eleven units.
    EXPECT_STREQ(L"Harbourwatc", Clan().GetClanName());
    // The offered cost of 400 is deducted when the reply arrives, 1000 - 400 = 600, and the offer
    // is cleared so that the cost reads 0.
    EXPECT_EQ(600, Own()->m_nMoney);
    EXPECT_EQ(7, Own()->m_nClanId);
    EXPECT_EQ(0, Clan().GetCreationCost());
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestMemberIds, router.requests[0].requestId);

    // Leaves the first clan so that the join starts without one. The creator got rank 1, while a
    // joining player gets rank 3.
    Clan().LeaveClan();
    Clan().SetPendingClanName(L"Reef");
    Clan().ApplyJoinReply(9, 1);
    EXPECT_EQ(3, Clan().GetRank());
    EXPECT_STREQ(L"Reef", Clan().FindMember(9)->szName);
    // One request came from creating and one from joining, since the router was not cleared in
    // between.
    EXPECT_EQ(2u, router.requests.size());
}

TEST_F(ClanManagerTest, RankAndHeadChangesMoveTheRanks)
{
    Lead({Member(static_cast<int32_t>(kOwn), "Own", 1, 2), Member(5, "Ama", 2, 2), Member(6, "Bo", 3, 2)});
    // The notice information takes the member's name and the new rank as its value.
    Clan().ApplyRankNotice(6, 2);
    EXPECT_EQ(2, Clan().FindListEntry(6)->nRank);
    EXPECT_STREQ(L"Bo", Clan().GetInfoName());
    EXPECT_EQ(2, Clan().GetInfoValue());

    // The own player steps down to rank 2 both in the manager's own rank and in the list entry.
    // The two are stored apart and must change together.
    Clan().ApplyHeadChange(5);
    EXPECT_EQ(2, Clan().GetRank());
    EXPECT_EQ(2, Clan().FindListEntry(static_cast<int32_t>(kOwn))->nRank);
    EXPECT_EQ(1, Clan().FindListEntry(5)->nRank);
    EXPECT_EQ(5, Clan().GetHeadId());

    // Handing the lead back lowers the former head, member 5, to rank 2.
    Clan().ApplyHeadNotice(static_cast<int32_t>(kOwn));
    EXPECT_EQ(1, Clan().GetRank());
    EXPECT_EQ(2, Clan().FindListEntry(5)->nRank);
}

TEST_F(ClanManagerTest, AJoinedMemberIsAddedUntilFiftyAndALeavingOneTakesItsOnlineState)
{
    std::vector<S_CLAN_MEMBER_INFO> members;
    // 49 offline members leave exactly one place below the limit of 50.
    for (int32_t i = 0; i < 49; ++i)
        members.push_back(Member(300 + i, "M", 3, 1));
    Lead(members);
    // The notice carries rank 0, but the new member is listed with rank 3.
    Clan().OnMemberJoinedNotice(Member(400, "Nu", 0, 2));
    EXPECT_EQ(50, Clan().GetMemberCount());
    EXPECT_EQ(3, Clan().FindListEntry(400)->nRank);
    EXPECT_EQ(1, Clan().GetOnlineCount());
    EXPECT_EQ(1019, Clan().CheckListRoom());
    // With 50 listed the newcomer is not added, although the notice information still takes the
    // name.
    Clan().OnMemberJoinedNotice(Member(401, "Xi", 0, 2));
    EXPECT_EQ(50, Clan().GetMemberCount());
    EXPECT_STREQ(L"Xi", Clan().GetInfoName());

    // Member 400 was the only one online, so the online count falls to 0 together with the
    // removal.
    Clan().OnMemberLeftNotice(400);
    EXPECT_EQ(49, Clan().GetMemberCount());
    EXPECT_EQ(0, Clan().GetOnlineCount());
    EXPECT_STREQ(L"Nu", Clan().GetInfoName());
    // An id not in the list clears the notice name, so "Nu" from the previous notice does not
    // linger.
    Clan().OnMemberLeftNotice(999);
    EXPECT_STREQ(L"", Clan().GetInfoName());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
