// The third run's raid notices, played through the game socket into the category handlers: after
// each notice the raid grid holds what the run says (the three groups, the joining and leaving
// member, the second talker's move and return), the own group's formation comes and goes, and
// the formation marker commands reach the effect task in order.
#include "SampleRunSupport.h"

#include "../TaskTestSupport.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "Client/Replay/PacketRecorder.h"
#include "tools/DataBuilder/Runs/SampleRaid.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// What the raid held right after one raid notice.
struct S_RAID_SNAPSHOT
{
    int id;
    int32_t mode;
    std::vector<std::vector<int32_t>> rows;
    int32_t ownFormation;
    size_t markerCommands;   // effect commands received so far
};

class CRaidRunApp : public INetEventSink, public ICategoryHandler {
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
        if (category == 132) {
            const CPartyManager& party = game->GetPartyManager();
            S_RAID_SNAPSHOT s{id, party.GetMode(), {}, party.GetGroupFormation(0), CountMarkers()};
            for (int r = 0; r < 5; ++r) {
                std::vector<int32_t> row;
                for (int c = 0; c < 5; ++c)
                    row.push_back(party.GetGridMemberId(r, c));
                s.rows.push_back(row);
            }
            snapshots.push_back(s);
        }
        return result;
    }
    // The formation marker commands among the effect commands received so far.
    size_t CountMarkers() const
    {
        size_t n = 0;
        for (const S_TASK_MESSAGE& m : effects->received)
            n += m.nSubId == kMarkerOn || m.nSubId == kMarkerOff ? 1 : 0;
        return n;
    }
    static constexpr int32_t kMarkerOn = 59;
    static constexpr int32_t kMarkerOff = 60;
    CGameStateTask* game = nullptr;
    IPacketPlayerLink* player = nullptr;
    CRecordingNode* effects = nullptr;
    CCategoryHandlerTable table;
    std::vector<S_RAID_SNAPSHOT> snapshots;
};

} // namespace

TEST(SampleRunRaid, ThirdRunFillsMovesAndEndsItsRaid)
{
    CGameStateTask game;
    IActorWorld* previousWorld = SetActorWorld(&game);
    CPendingRequests pending;
    CAppPacketPlayerLink link;
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};
    effects.SetFlags(TASK_FLAG_KEPT);
    g_RootTask.AddChild(&effects);
    CRaidRunApp app;
    app.game = &game;
    app.player = &link;
    app.effects = &effects;
    app.table.GetContext().pGameState = &game;
    app.table.GetContext().pPending = &pending;
    CCapturingClientSocket socket;
    ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
    testing_support::CConnectedRunRouter router;
    testing_support::AttachRunRouter(router, socket, pending);
    const int32_t own = static_cast<int32_t>(testing_support::PlaySampleRun(tools::kSampleRaidRun, game, socket));
    testing_support::DetachRunRouter(router);
    ASSERT_NE(0u, static_cast<uint32_t>(own));
    g_RootTask.RemoveChild(&effects);

    // The notices in the run's order, the gauges every third line among them.
    std::vector<int> order;
    for (const S_RAID_SNAPSHOT& s : app.snapshots)
        if (s.id != 29)
            order.push_back(s.id);
    EXPECT_EQ((std::vector<int>{24, 6, 15, 21, 21, 43, 16, 44, 25}), order);
    auto after = [&](int id, int nth = 0) -> const S_RAID_SNAPSHOT* {
        for (const S_RAID_SNAPSHOT& s : app.snapshots)
            if (s.id == id && nth-- == 0)
                return &s;
        return nullptr;
    };
    const int32_t far0 = tools::kSampleRaidFarIds[0];
    const int32_t far1 = tools::kSampleRaidFarIds[1];
    const int32_t far2 = tools::kSampleRaidFarIds[2];
    const int32_t joiner = tools::kSampleRaidFarIds[3];

    // The whole raid: the own player leads group 0 with the first two talkers.
    const S_RAID_SNAPSHOT* state = after(24);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(CPartyManager::MODE_RAID, state->mode);
    EXPECT_EQ(own, state->rows[0][0]);
    const int32_t talker0 = state->rows[0][1];
    const int32_t talker1 = state->rows[0][2];
    const int32_t talker2 = state->rows[1][0];
    EXPECT_NE(0, talker0);
    EXPECT_NE(0, talker1);
    EXPECT_NE(0, talker2);
    EXPECT_EQ((std::vector<int32_t>{talker2, far0, 0, 0, 0}), state->rows[1]);
    EXPECT_EQ((std::vector<int32_t>{far1, far2, 0, 0, 0}), state->rows[2]);
    EXPECT_EQ(0, state->ownFormation);
    // The invitation's answer changes nothing; the new member joins group 2.
    EXPECT_EQ(state->rows, after(6)->rows);
    EXPECT_EQ((std::vector<int32_t>{far1, far2, joiner, 0, 0}), after(15)->rows[2]);
    // The second talker goes to group 1 and comes back.
    const S_RAID_SNAPSHOT* away = after(21, 0);
    ASSERT_NE(nullptr, away);
    EXPECT_EQ((std::vector<int32_t>{own, talker0, 0, 0, 0}), away->rows[0]);
    EXPECT_EQ((std::vector<int32_t>{talker2, far0, talker1, 0, 0}), away->rows[1]);
    const S_RAID_SNAPSHOT* back = after(21, 1);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ((std::vector<int32_t>{own, talker0, talker1, 0, 0}), back->rows[0]);
    EXPECT_EQ((std::vector<int32_t>{talker2, far0, 0, 0, 0}), back->rows[1]);
    // The own group's formation stands from 132/43 to 132/44.
    EXPECT_EQ(tools::kSampleRaidFormation, after(43)->ownFormation);
    EXPECT_EQ((std::vector<int32_t>{far1, far2, 0, 0, 0}), after(16)->rows[2]);
    EXPECT_EQ(tools::kSampleRaidFormation, after(16)->ownFormation);
    EXPECT_EQ(0, after(44)->ownFormation);
    // The raid's end empties the grid.
    const S_RAID_SNAPSHOT* end = after(25);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(CPartyManager::MODE_NONE, end->mode);
    EXPECT_EQ((std::vector<int32_t>(5, 0)), end->rows[0]);

    // The marker commands: over the own player when the formation comes, off when it goes and
    // when the raid ends.
    std::vector<std::pair<int32_t, int32_t>> markers;
    for (const S_TASK_MESSAGE& m : effects.received)
        if (m.nSubId == CRaidRunApp::kMarkerOn || m.nSubId == CRaidRunApp::kMarkerOff)
            markers.emplace_back(m.nSubId, m.nSubId == CRaidRunApp::kMarkerOn ? static_cast<int32_t>(m.anParam[0]) : 0);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{59, own}, {60, 0}, {60, 0}}), markers);
    EXPECT_EQ(0u, after(21, 1)->markerCommands);
    EXPECT_EQ(1u, after(43)->markerCommands);
    EXPECT_EQ(2u, after(44)->markerCommands);

    SetActorWorld(previousWorld);
    socket.Close();
}

}  // namespace CALYXO_TEST_FILE
