// The second run's party notices, played through the game socket into the category handlers:
// after each notice the party holds what the run says (members in slot order, the leader, the
// far member's location code, the gauges), and the visitor's invitation, which arrives without a
// message window, goes out as request 4/3 with the client's answer 254 into the replay's queue.
#include "SampleRunSupport.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Handlers/PartyRaid/PartyHandlers.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "Client/Replay/PacketRecorder.h"
#include "tools/DataBuilder/Runs/SampleParty.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// What the party held right after one party notice.
struct S_PARTY_SNAPSHOT
{
    int id;
    int32_t mode;
    std::vector<int32_t> slots;
    uint32_t farLocation;
    int32_t firstMemberGauge;
};

// Received records go through the replay route into the handler table; after each party notice
// the party is noted.
class CPartyRunApp : public INetEventSink, public ICategoryHandler {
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
        if (category == 131) {
            const CPartyManager& party = game->GetPartyManager();
            S_PARTY_SNAPSHOT s{id, party.GetMode(), {}, 0, 0};
            for (const S_PARTY_SLOT& slot : party.GetOwnParty().aSlots)
                s.slots.push_back(slot.nId);
            if (const CPlayerCharacter* farMember = party.FindMemberActor(tools::kSampleFarMemberId))
                s.farLocation = farMember->m_nLocationCode;
            if (const CPlayerCharacter* first = party.GetMemberActor(1))
                s.firstMemberGauge = first->m_nGauge1;
            snapshots.push_back(s);
        }
        return result;
    }
    CGameStateTask* game = nullptr;
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable table;
    std::vector<S_PARTY_SNAPSHOT> snapshots;
};

// The router of the run: counts as connected and notes the declines it is asked to send.
class CDeclineRouter : public CNetRequestTask {
public:
    bool RequireConnection() override { return true; }
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nKind == TASK_KIND_DATA && msg.nSubId == PARTY_REQUEST_DECLINE && msg.anParam[4] != 0) {
            const CRequestBlock* block = RequestBlockOf(msg);
            declined.push_back({block->Word(1), block->LowByte(2)});
        }
        const int result = CNetRequestTask::HandleMessage(msg);
        if (msg.nSubId == PARTY_REQUEST_DECLINE)
            queuedSerial = CPacketRecorder::Instance().TakePendingSerial(4, 3);
        return result;
    }
    std::vector<std::pair<int32_t, uint8_t>> declined;
    uint16_t queuedSerial = 0;
};

} // namespace

TEST(SampleRunParty, SecondRunFormsChangesAndEndsItsParty)
{
    CGameStateTask game;
    IActorWorld* previousWorld = SetActorWorld(&game);
    CPendingRequests pending;
    CAppPacketPlayerLink link;
    CPartyRunApp app;
    app.game = &game;
    app.player = &link;
    app.table.GetContext().pGameState = &game;
    app.table.GetContext().pPending = &pending;
    CCapturingClientSocket socket;
    ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
    CDeclineRouter router;
    testing_support::AttachRunRouter(router, socket, pending);
    const int32_t own = static_cast<int32_t>(testing_support::PlaySampleRun(tools::kSamplePartyRun, game, socket));
    testing_support::DetachRunRouter(router);
    ASSERT_NE(0, own);

    // The notices in the run's order, the gauges every other line among them.
    std::vector<int> order;
    for (const S_PARTY_SNAPSHOT& s : app.snapshots)
        if (s.id != 12)
            order.push_back(s.id);
    EXPECT_EQ((std::vector<int>{5, 1, 7, 11, 9, 8}), order);
    ASSERT_FALSE(app.snapshots.empty());

    const int32_t farId = tools::kSampleFarMemberId;
    auto after = [&](int id) -> const S_PARTY_SNAPSHOT* {
        for (const S_PARTY_SNAPSHOT& s : app.snapshots)
            if (s.id == id)
                return &s;
        return nullptr;
    };
    // Formed: the own player leads, the first two talkers and the far member follow.
    const S_PARTY_SNAPSHOT* formed = after(5);
    ASSERT_NE(nullptr, formed);
    EXPECT_EQ(1, formed->mode);
    ASSERT_EQ(5u, formed->slots.size());
    EXPECT_EQ(own, formed->slots[0]);
    EXPECT_EQ(farId, formed->slots[3]);
    EXPECT_EQ(0, formed->slots[4]);
    EXPECT_EQ(tools::kSampleFarMemberLocation, formed->farLocation);
    const int32_t talker0 = formed->slots[1];
    const int32_t talker1 = formed->slots[2];
    // The invitation changed nothing.
    EXPECT_EQ(formed->slots, after(1)->slots);
    // The third talker joins at slot 3, before the far member.
    const S_PARTY_SNAPSHOT* joined = after(7);
    EXPECT_EQ(farId, joined->slots[4]);
    EXPECT_NE(0, joined->slots[3]);
    const int32_t talker2 = joined->slots[3];
    // The far member moves to another map.
    EXPECT_EQ(tools::kSampleFarMemberMovedLocation, after(11)->farLocation);
    // The first talker leads: it changes places with the own player.
    EXPECT_EQ((std::vector<int32_t>{talker0, own, talker1, talker2, farId}), after(9)->slots);
    // The second talker leaves.
    EXPECT_EQ((std::vector<int32_t>{talker0, own, talker2, farId, 0}), after(8)->slots);
    // The gauges change from one status notice to the next.
    std::vector<int32_t> gauges;
    for (const S_PARTY_SNAPSHOT& s : app.snapshots)
        if (s.id == 12)
            gauges.push_back(s.firstMemberGauge);
    ASSERT_GE(gauges.size(), 3u);
    EXPECT_NE(gauges[0], gauges[1]);
    EXPECT_GT(gauges[0], 0);

    // The visitor's invitation: declined by the client with 254, the request in the replay's queue.
    ASSERT_EQ(1u, router.declined.size());
    EXPECT_EQ(254, router.declined[0].second);
    EXPECT_NE(0, router.declined[0].first);
    EXPECT_NE(0, router.queuedSerial);
    EXPECT_EQ(0u, pending.GetCount());

    SetActorWorld(previousWorld);
    socket.Close();
}

}  // namespace CALYXO_TEST_FILE
