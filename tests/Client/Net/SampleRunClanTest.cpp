// The fourth run's clan records, played through the game socket into the category handlers:
// after each reply and notice the clan manager holds what the run says (the member list page by
// page, online states, ranks, joins and departures), the list's page requests go out as the
// replies ask, and the invitation, which arrives without a message window, goes out as request
// 9/6 with the client's answer 254 into the replay's queue.
#include "SampleRunSupport.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Base/ClanRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "Client/Replay/PacketRecorder.h"
#include "tools/DataBuilder/Runs/SampleClan.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// What the clan held right after one clan record.
struct S_CLAN_SNAPSHOT
{
    int category;
    int id;
    int32_t clanId;
    int32_t rank;
    int members;
    int32_t online;
    int32_t complete;
    std::map<int32_t, int> ranks;
    std::map<int32_t, int> states;
    std::wstring infoName;
};

class CClanRunApp : public INetEventSink, public ICategoryHandler {
public:
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), player,
                                         *this);
        return 0;
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        const int result = table.HandleCategory(type, category, id, status, record);
        if (category == 9 || category == 136) {
            const CClanManager& clan = game->GetClanManager();
            S_CLAN_SNAPSHOT s{category, id, clan.GetClanId(), clan.GetRank(), clan.GetMemberCount(),
                              clan.GetOnlineCount(), clan.IsListComplete(), {}, {}, clan.GetInfoName()};
            for (int i = 0; i < clan.GetMemberCount(); ++i) {
                s.ranks[clan.GetListEntry(i)->nId] = clan.GetListEntry(i)->nRank;
                s.states[clan.GetListEntry(i)->nId] = clan.GetListEntry(i)->nStatus;
            }
            snapshots.push_back(s);
        }
        return result;
    }
    const S_CLAN_SNAPSHOT* After(int category, int id) const
    {
        for (const S_CLAN_SNAPSHOT& s : snapshots)
            if (s.category == category && s.id == id)
                return &s;
        return nullptr;
    }
    CGameStateTask* game = nullptr;
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable table;
    std::vector<S_CLAN_SNAPSHOT> snapshots;
};

// The router of the run: counts as connected and notes the clan requests it is asked to send.
class CClanRouter : public CNetRequestTask {
public:
    bool RequireConnection() override { return true; }
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        const CRequestBlock* block = RequestBlockOf(msg);
        if (msg.nKind == TASK_KIND_DATA && block) {
            if (msg.nSubId == kClanRequestDecline)
                declined.push_back(block->LowByte(1));
            if (msg.nSubId == kClanRequestDetailPage || msg.nSubId == kClanRequestStatusPage)
                pages.push_back({msg.nSubId, block->Word(2)});
        }
        const int result = CNetRequestTask::HandleMessage(msg);
        if (msg.nSubId == kClanRequestDecline)
            queuedSerial = CPacketRecorder::Instance().TakePendingSerial(9, 6);
        return result;
    }
    std::vector<uint8_t> declined;
    std::vector<std::pair<int32_t, int>> pages;
    uint16_t queuedSerial = 0;
};

} // namespace

TEST(SampleRunClan, FourthRunLoadsItsClanAndFollowsItsNotices)
{
    CGameStateTask game;
    IActorWorld* previousWorld = SetActorWorld(&game);
    CPendingRequests pending;
    CAppPacketPlayerLink link;
    CClanRunApp app;
    app.game = &game;
    app.player = &link;
    app.table.GetContext().pGameState = &game;
    app.table.GetContext().pPending = &pending;
    CCapturingClientSocket socket;
    ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
    CClanRouter router;
    testing_support::AttachRunRouter(router, socket, pending);
    const int32_t own = static_cast<int32_t>(testing_support::PlaySampleRun(tools::kSampleClanRun, game, socket));
    testing_support::DetachRunRouter(router);
    ASSERT_NE(0u, static_cast<uint32_t>(own));

    // The records in the run's order.
    std::vector<std::pair<int, int>> order;
    for (const S_CLAN_SNAPSHOT& s : app.snapshots)
        order.push_back({s.category, s.id});
    const std::vector<std::pair<int, int>> expected = {{9, 19}, {9, 20}, {9, 22}, {9, 21}, {136, 5},
                                                       {136, 13}, {136, 8}, {136, 6}, {136, 36}, {136, 10}};
    EXPECT_EQ(expected, order);
    ASSERT_EQ(expected.size(), app.snapshots.size());

    // The own player leads clan 7 from the world entry on.
    const S_CLAN_SNAPSHOT& ids = *app.After(9, 19);
    EXPECT_EQ(tools::kSampleClanId, ids.clanId);
    EXPECT_EQ(1, ids.rank);
    EXPECT_EQ(0, ids.members);
    // One details page of the eight members: the talkers and one absent member online.
    const S_CLAN_SNAPSHOT& details = *app.After(9, 20);
    EXPECT_EQ(tools::kSampleClanMemberCount, details.members);
    EXPECT_EQ(4, details.online);
    EXPECT_EQ(1, details.complete);
    // The status pass: one absent member went offline, another came online.
    const S_CLAN_SNAPSHOT& status = *app.After(9, 21);
    EXPECT_EQ(4, status.online);
    EXPECT_EQ(1, status.complete);
    EXPECT_NE(details.states, status.states);
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{kClanRequestDetailPage, 8}, {kClanRequestStatusPage, 8}}),
              router.pages);

    // The invitation changed nothing and was declined by the client with 254, in the replay's queue.
    EXPECT_EQ(status.members, app.After(136, 5)->members);
    ASSERT_EQ(1u, router.declined.size());
    EXPECT_EQ(254, router.declined[0]);
    EXPECT_NE(0, router.queuedSerial);

    // The visitor joins with rank 3, online.
    const S_CLAN_SNAPSHOT& joined = *app.After(136, 13);
    EXPECT_EQ(9, joined.members);
    EXPECT_EQ(5, joined.online);
    EXPECT_EQ(std::wstring(L"Hallvard"), joined.infoName);
    // The second talker becomes an officer.
    const S_CLAN_SNAPSHOT& raised = *app.After(136, 8);
    int officers = 0;
    for (const auto& r : raised.ranks)
        officers += r.second == 2 ? 1 : 0;
    EXPECT_EQ(2, officers);
    EXPECT_EQ(std::wstring(L"Welda"), app.After(136, 6)->infoName);
    EXPECT_EQ(std::wstring(L"Ysolde"), app.After(136, 36)->infoName);
    // An absent member leaves.
    const S_CLAN_SNAPSHOT& left = *app.After(136, 10);
    EXPECT_EQ(8, left.members);
    EXPECT_EQ(0u, left.ranks.count(tools::SampleClanLeavingMember()));
    EXPECT_EQ(std::wstring(L"Orrin"), left.infoName);
    EXPECT_EQ(1, left.rank);

    SetActorWorld(previousWorld);
    socket.Close();
}

}  // namespace CALYXO_TEST_FILE
