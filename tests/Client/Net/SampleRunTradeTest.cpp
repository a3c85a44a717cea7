// The third run's trade notices, played through the game socket into the category handlers and
// the real trade state: the first talker's request to trade is declined on the player's behalf
// (request 11/2 with answer 0, whose reply leaves no exchange open), the second talker's sale
// takes its new title, and the third talker's offered list passes the notice queue, is applied
// with its three items and is closed again.
#include "SampleRunSupport.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/GameState/Category11State.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/TradeGrid.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Messages/Category138Trade.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Replay/PacketRecorder.h"
#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataBuilder/Runs/SampleTrade.h"
#include "tools/DataWriters/Messages/TradeMessageWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// What the trade state held right after one trade notice.
struct S_TRADE_SNAPSHOT
{
    int id;
    uint32_t inviter;
    bool invitationPending;
    bool active;
    uint32_t listOwner;
    std::vector<int32_t> listItems;
    std::wstring renamedTitle;   // 138/51: the title the named sale carries now
};

// The requests the handlers made while the stream played, as the replay takes them over.
class CRecordingLink : public CAppPacketPlayerLink {
public:
    struct S_SEND
    {
        uint16_t serial;
        uint8_t category;
        uint8_t id;
    };
    void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id) override
    {
        sends.push_back(S_SEND{serial, category, id});
        CAppPacketPlayerLink::OnReplaySend(serial, category, id);
    }
    std::vector<S_SEND> sends;
};

// The offered list passes the game state's notice queue, which hands it back here.
class CTradeRunApp : public testing_support::CSampleRunApp {
public:
    int Redeliver(int eventType, int category, int id, int status, void* record) override
    {
        if (category == 138)
            redelivered.push_back(id);
        return CSampleRunApp::Redeliver(eventType, category, id, status, record);
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        const int result = table.HandleCategory(type, category, id, status, record);
        if (category == 138) {
            const CCategory11State& trade = game->GetCategory11State();
            S_TRADE_SNAPSHOT s{id, trade.GetInviterId(), trade.IsInvitationPending(), trade.IsActive(),
                               trade.GetListOwnerId(), {}, {}};
            for (int32_t p = 0; p < CCategory11State::kListPositions; ++p)
                if (trade.GetListSlot(p)->ItemId() != 0)
                    s.listItems.push_back(trade.GetListSlot(p)->ItemId());
            if (id == 51 && record != nullptr) {
                const auto* notice = static_cast<const S_NTF_138_51*>(record);
                if (const CPlayerCharacter* named = AsPlayerCharacter(game->FindActorByIndex(
                        static_cast<uint32_t>(static_cast<uint16_t>(notice->value1)))))
                    s.renamedTitle = named->GetTitle();
            }
            // A held notice comes back through the queue inside its own handling: one entry.
            if (!snapshots.empty() && snapshots.back().id == id)
                snapshots.back() = s;
            else
                snapshots.push_back(s);
        }
        return result;
    }
    std::vector<S_TRADE_SNAPSHOT> snapshots;
    std::vector<int> redelivered;
};

} // namespace

TEST(SampleRunTrade, ThirdRunDeclinesTheTradeRenamesTheSaleAndShowsAndClosesTheOfferedList)
{
    CGameStateTask game;
    IActorWorld* previousWorld = SetActorWorld(&game);
    CPendingRequests pending;
    CRecordingLink link;
    CTradeRunApp app;
    app.Attach(game, pending, link);
    CCapturingClientSocket socket;
    ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
    testing_support::CConnectedRunRouter router;
    testing_support::AttachRunRouter(router, socket, pending);
    const uint32_t own = testing_support::PlaySampleRun(tools::kSampleTradeRun, game, socket);
    ASSERT_NE(0u, own);

    std::vector<int> order;
    for (const S_TRADE_SNAPSHOT& s : app.snapshots)
        order.push_back(s.id);
    ASSERT_EQ((std::vector<int>{1, 51, 11, 21}), order);

    // The request to trade: its sender waits for an answer, and no exchange opens.
    const S_TRADE_SNAPSHOT& asked = app.snapshots[0];
    ASSERT_NE(0u, asked.inviter);
    EXPECT_TRUE(asked.invitationPending);
    EXPECT_FALSE(asked.active);
    // The client answered at once with a refusal: request 11/2 carrying answer 0.
    const CRecordingLink::S_SEND* answer = nullptr;
    for (const CRecordingLink::S_SEND& s : link.sends)
        if (s.category == 11 && s.id == 2)
            answer = answer == nullptr ? &s : answer;
    ASSERT_NE(nullptr, answer);
    S_PENDING_REQUEST* kept = pending.Find(answer->serial);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(0, static_cast<int32_t>(kept->msg.anParam[0]));

    // The second talker's sale carries its new title, cut to the ten units a title holds.
    std::wstring title;
    for (const char* c = tools::kSampleTradeTitle; *c != 0 && title.size() < size_t(CTradeGrid::kTitleUnits); ++c)
        title += static_cast<wchar_t>(*c);
    EXPECT_EQ(L"Fresh herb", title);
    EXPECT_EQ(title, app.snapshots[1].renamedTitle);

    // The offered list went through the notice queue and holds the third talker's three items.
    EXPECT_EQ((std::vector<int>{11}), app.redelivered);
    const S_TRADE_SNAPSHOT& listed = app.snapshots[2];
    EXPECT_NE(0u, listed.listOwner);
    EXPECT_NE(asked.inviter, listed.listOwner);
    EXPECT_EQ((std::vector<int32_t>{tools::kSamplePotion, tools::kSampleHerb, tools::kSampleRing}), listed.listItems);
    // ... and the close empties it.
    const S_TRADE_SNAPSHOT& closed = app.snapshots[3];
    EXPECT_EQ(0u, closed.listOwner);
    EXPECT_TRUE(closed.listItems.empty());

    // The server's answer to the refusal: the asker becomes the last partner, nothing opens.
    const std::vector<uint8_t> reply = tools::WriteTradeStatusReply(2, answer->serial, 1);
    socket.OnData(reply.data(), static_cast<int>(reply.size()));
    const CCategory11State& trade = game.GetCategory11State();
    EXPECT_EQ(static_cast<int32_t>(asked.inviter), trade.GetLastPartner());
    EXPECT_FALSE(trade.IsActive());
    EXPECT_FALSE(trade.IsInvitationPending());
    EXPECT_EQ(0u, trade.GetPartnerId());

    testing_support::DetachRunRouter(router);
    app.Detach();
    SetActorWorld(previousWorld);
    socket.Close();
}

}  // namespace CALYXO_TEST_FILE
