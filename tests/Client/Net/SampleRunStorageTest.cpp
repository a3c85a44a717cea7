// The second run's storage notices, played through the game socket into the category handlers:
// after each notice the storage holds what the run says (the listed items and the money, the
// potions of slot 7, the emptied slot 2, nothing after the close), and the packed run's code
// change raises the own player's code.
#include "SampleRunSupport.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemStorage.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "Client/Replay/PacketRecorder.h"
#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataBuilder/Runs/SampleStorage.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// What the storage held right after one storage notice.
struct S_STORAGE_SNAPSHOT
{
    int id;
    bool open;
    int32_t keeper;
    uint32_t money;
    std::vector<int32_t> counts;
    std::vector<int32_t> items;
};

// The storage's list passes the game state's notice queue, which hands it back here.
class CStorageRunApp : public INetEventSink, public ICategoryHandler, public IDeferredNoticeSink {
public:
    int Redeliver(int eventType, int category, int id, int status, void* record) override
    {
        return HandleCategory(eventType, category, id, status, static_cast<S_MSG_HEADER*>(record));
    }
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
        if (category == 138) {
            const CItemStorage& storage = game->GetItemStorage();
            S_STORAGE_SNAPSHOT s{id, storage.IsOpen(), storage.m_nListValue, storage.GetMoney(), {}, {}};
            for (int32_t slot = 0; slot < CItemStorage::kSlots; ++slot) {
                s.counts.push_back(storage.GetSlot(slot)->nCount);
                s.items.push_back(storage.GetSlot(slot)->ItemId());
            }
            // The list comes back through the notice queue inside its own handling: one entry.
            if (!snapshots.empty() && snapshots.back().id == id)
                snapshots.back() = s;
            else
                snapshots.push_back(s);
        }
        if (category == 150 && game->GetPlayer())
            if (CLocalPlayer* own = AsLocalPlayer(game->GetPlayer()))
                if (own->m_nCurrentCode != 0 && changedCode == 0) {
                    changedCode = own->m_nCurrentCode;
                    changedValue = own->GetCodeByte(changedCode);
                }
        return result;
    }
    CGameStateTask* game = nullptr;
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable table;
    std::vector<S_STORAGE_SNAPSHOT> snapshots;
    int32_t changedCode = 0;
    int32_t changedValue = 0;
};

} // namespace

TEST(SampleRunStorage, SecondRunOpensChangesAndClosesTheStorage)
{
    CGameStateTask game;
    IActorWorld* previousWorld = SetActorWorld(&game);
    CPendingRequests pending;
    CAppPacketPlayerLink link;
    CStorageRunApp app;
    app.game = &game;
    app.player = &link;
    app.table.GetContext().pGameState = &game;
    app.table.GetContext().pPending = &pending;
    game.GetFeatureStates().m_NoticeQueue.SetSink(&app);
    CCapturingClientSocket socket;
    ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
    testing_support::CConnectedRunRouter router;
    testing_support::AttachRunRouter(router, socket, pending);
    const uint32_t own = testing_support::PlaySampleRun(tools::kSampleStorageRun, game, socket);
    testing_support::DetachRunRouter(router);
    ASSERT_NE(0u, static_cast<uint32_t>(own));

    std::vector<int> order;
    for (const S_STORAGE_SNAPSHOT& s : app.snapshots)
        order.push_back(s.id);
    ASSERT_EQ((std::vector<int>{22, 36, 38, 33}), order);

    // The list: open, the keeper and the money, the herbs in slot 0 and three more items.
    const S_STORAGE_SNAPSHOT& listed = app.snapshots[0];
    EXPECT_TRUE(listed.open);
    EXPECT_EQ(tools::kSampleStorageKeeper, listed.keeper);
    EXPECT_EQ(static_cast<uint32_t>(tools::kSampleStoredMoney), listed.money);
    EXPECT_EQ(tools::kSampleStoredHerbs, listed.counts[tools::kSampleStorageSlots[0]]);
    EXPECT_EQ(tools::kSampleHerb, listed.items[tools::kSampleStorageSlots[0]]);
    int occupied = 0;
    for (int32_t c : listed.counts)
        occupied += c != 0 ? 1 : 0;
    EXPECT_EQ(4, occupied);
    // The potions arrive in slot 7.
    const S_STORAGE_SNAPSHOT& arrived = app.snapshots[1];
    EXPECT_EQ(tools::kSampleStoragePotions, arrived.counts[tools::kSampleStoragePotionSlot]);
    EXPECT_EQ(tools::kSamplePotion, arrived.items[tools::kSampleStoragePotionSlot]);
    // Slot 2 is emptied; the others stay.
    const S_STORAGE_SNAPSHOT& emptied = app.snapshots[2];
    EXPECT_EQ(0, emptied.counts[tools::kSampleStorageEmptiedSlot]);
    EXPECT_EQ(tools::kSampleStoredHerbs, emptied.counts[tools::kSampleStorageSlots[0]]);
    // Closed: nothing left.
    const S_STORAGE_SNAPSHOT& closed = app.snapshots[3];
    EXPECT_FALSE(closed.open);
    EXPECT_EQ(0u, closed.money);
    for (int32_t c : closed.counts)
        EXPECT_EQ(0, c);

    // The packed run's item 39 raises code 1.
    EXPECT_EQ(tools::kSampleChangedCode, app.changedCode);
    EXPECT_EQ(tools::kSampleChangedCodeValue, app.changedValue);

    game.GetFeatureStates().m_NoticeQueue.SetSink(nullptr);
    SetActorWorld(previousWorld);
    socket.Close();
}

}  // namespace CALYXO_TEST_FILE
