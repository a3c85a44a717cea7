// The fourth run's clan relation records, played through the game socket into the category
// handlers: after each reply and notice the relation state holds what the run says, and the
// requests the state makes itself (the relation after an overview with a state, the summary pages
// after the id list and each page) go out into the replay's request queue.
#include "SampleRunSupport.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "tools/DataBuilder/Runs/SampleClanRelation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The application's link, noting each relation request the client queues for a recorded reply.
class CNotingLink : public CAppPacketPlayerLink {
public:
    void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id) override
    {
        if (category == 36)
            sent.push_back(id);
        CAppPacketPlayerLink::OnReplaySend(serial, category, id);
    }
    std::vector<int> sent;
};

// The relation as one record of category 36 or 155 left it, with the requests queued so far.
struct S_RELATION_SNAPSHOT
{
    int category = 0;
    int id = 0;
    int state = 0;
    int display = 0;
    std::wstring target;
    std::wstring previous;
    int32_t counts[4] = {};
    int entries = 0;
    int listComplete = 0;
    int32_t value = 0;
    std::wstring player;
    int16_t endCode = 0;
    std::vector<int> sent;
};

class CRelationRunApp : public INetEventSink, public ICategoryHandler {
public:
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), link,
                                         *this);
        return 0;
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        const int result = table.HandleCategory(type, category, id, status, record);
        if (category == 36 || category == 155) {
            const CClanRelationState& s = game->GetFeatureStates().m_ClanRelation;
            S_RELATION_SNAPSHOT snap;
            snap.category = category;
            snap.id = id;
            snap.state = s.GetState();
            snap.display = s.GetDisplayState();
            snap.target = s.GetTargetClanName();
            snap.previous = s.GetPreviousClanName();
            for (int i = 0; i < 4; ++i)
                snap.counts[i] = s.GetInfoValue(i);
            snap.entries = s.GetEntryCount();
            snap.listComplete = s.IsListComplete();
            snap.value = s.GetRelationValue();
            snap.player = s.GetPlayerName();
            snap.endCode = s.GetEndCode();
            snap.sent = link->sent;
            snapshots.push_back(snap);
        }
        return result;
    }
    CGameStateTask* game = nullptr;
    CNotingLink* link = nullptr;
    CCategoryHandlerTable table;
    std::vector<S_RELATION_SNAPSHOT> snapshots;
};

} // namespace

TEST(SampleRunClanRelation, FourthRunSetsTheRelationLoadsTheListAndEndsTheRelation)
{
    CGameStateTask game;
    IActorWorld* previousWorld = SetActorWorld(&game);
    CPendingRequests pending;
    CNotingLink link;
    CRelationRunApp app;
    app.game = &game;
    app.link = &link;
    app.table.GetContext().pGameState = &game;
    app.table.GetContext().pPending = &pending;
    CCapturingClientSocket socket;
    ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
    testing_support::CConnectedRunRouter router;
    testing_support::AttachRunRouter(router, socket, pending);
    const uint32_t own = testing_support::PlaySampleRun(tools::kSampleRelationRun, game, socket);
    testing_support::DetachRunRouter(router);
    ASSERT_NE(0u, own);

    const std::vector<std::pair<int, int>> expectedOrder = {
        {36, 1}, {36, 7}, {36, 9}, {36, 10}, {36, 10}, {155, 2}, {155, 20}, {155, 8}, {155, 14}, {155, 21}};
    std::vector<std::pair<int, int>> order;
    for (const S_RELATION_SNAPSHOT& s : app.snapshots)
        order.emplace_back(s.category, s.id);
    ASSERT_EQ(expectedOrder, order);
    const std::vector<S_RELATION_SNAPSHOT>& r = app.snapshots;
    const std::wstring clan = L"Millford Gu";

    // 36/1: state 1 and the four counts (stored first, second, fourth, third), and the relation
    // request 36/7 at once.
    EXPECT_EQ(1, r[0].state);
    EXPECT_EQ(2, r[0].display);
    EXPECT_EQ(4, r[0].counts[0]);
    EXPECT_EQ(2, r[0].counts[1]);
    EXPECT_EQ(3, r[0].counts[2]);
    EXPECT_EQ(1, r[0].counts[3]);
    EXPECT_EQ(std::vector<int>{7}, r[0].sent);
    // 36/7: the relation with the other clan.
    EXPECT_EQ(clan, r[1].target);
    EXPECT_EQ(clan, r[1].previous);
    EXPECT_EQ(1, r[1].state);
    // 36/9 asks for the first ten summaries at once, the first page for the last four.
    EXPECT_EQ((std::vector<int>{7, 10}), r[2].sent);
    EXPECT_EQ(10, r[3].entries);
    EXPECT_EQ(0, r[3].listComplete);
    EXPECT_EQ((std::vector<int>{7, 10, 10}), r[3].sent);
    EXPECT_EQ(tools::kSampleRelationListCount, r[4].entries);
    EXPECT_EQ(1, r[4].listComplete);
    EXPECT_EQ((std::vector<int>{7, 10, 10}), r[4].sent);
    EXPECT_EQ(tools::kSampleRelationClanId, game.GetFeatureStates().m_ClanRelation.FindListIdByName(L"Millford Gu"));
    // The notices: new counts, the relation value, state 1 again, a named character (state 3,
    // display kept), then the end with its code.
    EXPECT_EQ(5, r[5].counts[0]);
    EXPECT_EQ(tools::kSampleRelationValue, r[6].value);
    EXPECT_EQ(1, r[6].state);
    EXPECT_EQ(1, r[7].state);
    EXPECT_EQ(3, r[8].state);
    EXPECT_EQ(2, r[8].display);
    EXPECT_EQ(L"Edric", r[8].player);
    EXPECT_EQ(0, r[9].state);
    EXPECT_EQ(0, r[9].display);
    EXPECT_EQ(L"", r[9].target);
    EXPECT_EQ(clan, r[9].previous);
    EXPECT_EQ(tools::kSampleRelationEndCode, r[9].endCode);
    EXPECT_EQ((std::vector<int>{7, 10, 10}), r[9].sent);

    SetActorWorld(previousWorld);
    socket.Close();
}

}  // namespace CALYXO_TEST_FILE
