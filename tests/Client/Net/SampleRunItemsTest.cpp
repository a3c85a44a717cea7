// The item records of the sample runs, played through the game socket into the category handlers
// with the sample tables loaded: the own equipment, the bag pages, the potion's cooldown and the
// long item details come out as the records say.
#include "NetTestSupport.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "Support/SampleDataFolder.h"
#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Plays the stream of run `run` as the first stream.
class CRunHost : public testing_support::CNullReplayHost {
public:
    explicit CRunHost(int run) : run(run) { nowMs = 1000; }
    CGameClientSocket* socket = nullptr;
    int run;

    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        if (fileId != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = tools::SampleReplayStream(run);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        socket->OnData(data, static_cast<int>(length));
    }
};

// The application's side: received records go through the replay route into the handler table.
class CHandlingApp : public INetEventSink {
public:
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), player,
                                         table);
        return 0;
    }
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable table;
};

// Plays run `run` into `game` with the sample tables loaded (the caller unloads them).
void PlayRun(int run, CGameStateTask& game)
{
    std::filesystem::path root;
    CFileDataManager files;
    std::string error;
    ASSERT_TRUE(testing_support::WriteSampleDataFolder(L"calyxo-run-items-", root, files, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.Load(files));

    IActorWorld* previousWorld = SetActorWorld(&game);
    CPendingRequests pending;
    CAppPacketPlayerLink link;
    CHandlingApp app;
    app.player = &link;
    app.table.GetContext().pGameState = &game;
    app.table.GetContext().pPending = &pending;
    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    socket.SetEventSink(&app);
    socket.SetPacketPlayer(&link);
    socket.Pretend(2, 2);

    CRunHost host(run);
    host.socket = &socket;
    CPacketRecorder& player = CPacketRecorder::Instance();
    player.SetHost(&host);
    ASSERT_EQ(StartPacketPlayback(), 1);
    game.SetOwnPlayerId(player.GetReplayPlayerId());
    socket.Request_24_1();
    socket.Request_34_1();
    socket.Request_2_52();
    for (int step = 0; step < 400 && IsPacketPlaying(); ++step) {
        host.nowMs += 200;
        socket.Flush();
        socket.Poll(0);
    }
    StopPacketPlayback();
    // The stream's end moved the player on to the next run: back to the first for other tests.
    player.ResetBenchmark();
    player.SetHost(nullptr);
    SetActorWorld(previousWorld);
    socket.Close();
}

} // namespace

TEST(SampleRunItems, FirstRunFillsTheEquipmentTheBagAndTheCooldown)
{
    CGameStateTask game;
    PlayRun(0, game);

    const CInventory& inventory = game.GetInventory();
    // The equipment: single items, the bag opening eight places of page 2; the sword's condition
    // dropped to 90.
    EXPECT_EQ(tools::kSampleSword, inventory.GetSlot(0).ItemId());
    EXPECT_EQ(-1, inventory.GetSlot(0).nCount);
    ASSERT_NE(nullptr, inventory.GetSlot(0).pItem);
    EXPECT_EQ(90, inventory.GetSlot(0).pItem->GetCondition());
    EXPECT_EQ(tools::kSampleShield, inventory.GetSlot(1).ItemId());
    EXPECT_EQ(tools::kSampleArmour, inventory.GetSlot(4).ItemId());
    EXPECT_EQ(tools::kSampleBag, inventory.GetSlot(9).ItemId());
    EXPECT_EQ(8, inventory.GetPageCapacity(1));
    // The bag: one potion of the first stack used, the herbs raised to 15, two more herbs and a
    // ring arrived together, three herbs on page 2 beside the listed ring.
    EXPECT_EQ(29, inventory.GetSlot(11).nCount);
    EXPECT_EQ(99, inventory.GetSlot(12).nCount);
    EXPECT_EQ(15, inventory.GetSlot(13).nCount);
    EXPECT_EQ(2, inventory.GetSlot(14).nCount);
    EXPECT_EQ(tools::kSampleRing, inventory.GetSlot(15).ItemId());
    EXPECT_EQ(tools::kSampleRing, inventory.GetSlot(31).ItemId());
    EXPECT_EQ(3, inventory.GetSlot(32).nCount);
    EXPECT_EQ(128, inventory.CountItem(tools::kSamplePotion));
    EXPECT_EQ(20, inventory.CountItem(tools::kSampleHerb));
    // The used potion started the cooldown of its group.
    EXPECT_FLOAT_EQ(30.0f, inventory.GetCooldown(1));
    // The own player's current slot set holds Slash and First Aid.
    const CLocalPlayer* own = AsLocalPlayer(game.GetPlayer());
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(0, own->m_nSlotPage);
    EXPECT_EQ(1001, own->GetSlotSkillId(0));
    EXPECT_EQ(2001, own->GetSlotSkillId(1));
    EXPECT_EQ(1, own->GetSlotSkillLevel(0));
    // The first run gives no long details: the sword has no enchant value.
    EXPECT_EQ(0, inventory.GetSlot(0).pItem->anValues[42]);

    g_DataTableRegistry.Unload();
}

// The details run follows the lists with the long details of the sword and of the first potion
// stack: the values of their item rows arrive on the items, with the sword's enchant value, and
// neither the counts nor the sword's later condition drop change.
TEST(SampleRunItems, TheDetailsRunGivesTheSwordAndThePotionTheirLongDetails)
{
    CGameStateTask game;
    PlayRun(tools::kSampleItemDetailsRun, game);

    const CInventory& inventory = game.GetInventory();
    const S_ITEM_INFO* sword = inventory.GetSlot(0).pItem.get();
    ASSERT_NE(nullptr, sword);
    EXPECT_EQ(tools::kSampleSword, sword->nItemId);
    EXPECT_EQ(-1, inventory.GetSlot(0).nCount);
    EXPECT_EQ(tools::kSampleSwordEnchant, sword->anValues[42]);
    EXPECT_EQ(90, sword->GetCondition());
    EXPECT_EQ(100, sword->GetMaxCondition());
    EXPECT_EQ(120, sword->anValues[7]);
    // Effect argument and key, speed, attack and block as the sword's row gives them.
    EXPECT_EQ(5, sword->anValues[15]);
    EXPECT_EQ(tools::kSampleSwordEffect, sword->anValues[19]);
    EXPECT_EQ(25, sword->anValues[22]);
    EXPECT_EQ(12, sword->anValues[23]);
    EXPECT_EQ(6, sword->anValues[24]);
    EXPECT_EQ(3, sword->anValues[26]);
    EXPECT_EQ(15, sword->anValues[31]);

    const S_ITEM_INFO* potion = inventory.GetSlot(11).pItem.get();
    ASSERT_NE(nullptr, potion);
    EXPECT_EQ(tools::kSamplePotion, potion->nItemId);
    EXPECT_EQ(29, inventory.GetSlot(11).nCount);
    EXPECT_EQ(25, potion->anValues[15]);
    EXPECT_EQ(tools::kSamplePotionEffect, potion->anValues[19]);
    EXPECT_EQ(110, potion->anValues[23]);
    EXPECT_EQ(95, potion->anValues[32]);
    EXPECT_EQ(0, potion->anValues[42]);
    EXPECT_EQ(128, inventory.CountItem(tools::kSamplePotion));

    g_DataTableRegistry.Unload();
}

}  // namespace CALYXO_TEST_FILE
