// The first run's errands and points, played through the game socket into the category handlers
// and on to the entry tracker and the destination controller as the events would bring them:
// the category-12 state holds the entries the run adds, details, changes and removes, the
// destination state the known points and the current one, and with no control bound to their
// bindings the controllers show no banner, play no music and mark nothing.
#include "SampleRunSupport.h"

#include "Client/App/GameDestinationSource.h"
#include "Client/App/GameEntryTrackerSource.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Dialogs/Category12State.h"
#include "Client/GameState/Dialogs/Category139States.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Destination/DestinationController.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerController.h"
#include "tools/DataBuilder/SampleEntryTracker.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class CRecordingEntrySource : public CGameEntryTrackerSource {
public:
    explicit CRecordingEntrySource(CGameStateTask* game) : CGameEntryTrackerSource(game) {}
    void ShowBanner(int32_t imageId) override { banners.push_back(imageId); }
    void PlayMusicLocked(int32_t track) override { music.push_back(track); }
    std::vector<int32_t> banners;
    std::vector<int32_t> music;
};

// What the entry with id 0xC003 looked like after each of its notices.
struct S_NET_SNAPSHOT {
    int id;
    bool present;
    int32_t conditions;
    uint8_t step;
    uint8_t flags;
};

class CEntriesRunApp : public testing_support::CSampleRunApp {
public:
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        const int result = table.HandleCategory(type, category, id, status, record);
        if (category != 139)
            return result;
        CCategory12State& state = game->GetFeatureStates().m_Category12;
        const bool entryNotice = id == 18 || id == 1 || id == 2 || id == 45 || id == 46;
        const S_CATEGORY12_ENTRY* net = state.FindEntry(0xC003);
        if (entryNotice && net != nullptr)
            snapshots.push_back({id, true, net->conditionCount, net->byteA, net->conditionFlags});
        else if (entryNotice && id == 2)
            snapshots.push_back({id, false, 0, 0, 0});
        // The commands the controllers subscribe to, as the events of the notices send them.
        static const std::map<int, int32_t> kTrackerCommands = {
            {18, CEntryTrackerController::CMD_ENTRY_ADDED},     {1, CEntryTrackerController::CMD_ENTRY_ANNOUNCED},
            {2, CEntryTrackerController::CMD_ENTRY_REMOVED_2},  {3, CEntryTrackerController::CMD_ENTRY_REMOVED_3},
            {45, CEntryTrackerController::CMD_ENTRY_PROGRESS},  {46, CEntryTrackerController::CMD_ENTRY_CONDITIONS},
            {49, CEntryTrackerController::CMD_GROUPS_CHANGED},
        };
        auto it = kTrackerCommands.find(id);
        if (it != kTrackerCommands.end() && tracker != nullptr)
            tracker->OnCommand(S_TASK_MESSAGE(tracker->GetAddress(), TASK_KIND_DATA, it->second));
        if (id == 54 && destination != nullptr)
            destination->OnCommand(
                S_TASK_MESSAGE(destination->GetAddress(), TASK_KIND_DATA, CDestinationController::CMD_POINTS_CHANGED));
        return result;
    }
    CEntryTrackerController* tracker = nullptr;
    CDestinationController* destination = nullptr;
    std::vector<S_NET_SNAPSHOT> snapshots;
};

void LoadEntryTables()
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    ASSERT_TRUE(tools::AddSampleEntryTrackerTables(tables, error)) << error;
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
}

} // namespace

TEST(SampleRunEntries, FirstRunFillsTheEntriesAndPointsAndNothingShowsWithoutABoundControl)
{
    LoadEntryTables();
    CGameStateTask game;
    IActorWorld* previousWorld = SetActorWorld(&game);
    CRecordingEntrySource entries(&game);
    CGameDestinationSource points(&game);
    IEntryTrackerSource* previousEntries = SetEntryTrackerSource(&entries);
    IDestinationSource* previousPoints = SetDestinationSource(&points);
    g_UIControllerManager.RegisterControllerFactory(CEntryTrackerController::kControllerId, MakeEntryTrackerController);
    g_UIControllerManager.RegisterControllerFactory(CDestinationController::kControllerId, MakeDestinationController);
    g_UIControllerManager.RegisterControllers();

    CPendingRequests pending;
    CAppPacketPlayerLink link;
    CEntriesRunApp app;
    app.Attach(game, pending, link);
    app.tracker = FindEntryTrackerController();
    app.destination = FindDestinationController();
    ASSERT_NE(nullptr, app.tracker);
    ASSERT_NE(nullptr, app.destination);
    app.tracker->Activate();
    CCapturingClientSocket socket;
    ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
    ASSERT_NE(0u, testing_support::PlaySampleRun(0, game, socket));
    app.Detach();

    // The entry notices from the crate's arrival: added, with the sail, its two conditions, its progress, its details (step 1), its change
    // (the second condition met), then removed by notice 2.
    std::vector<int> order;
    for (const S_NET_SNAPSHOT& s : app.snapshots)
        order.push_back(s.id);
    ASSERT_EQ((std::vector<int>{18, 18, 46, 45, 1, 45, 2}), order);
    EXPECT_EQ(2, app.snapshots[2].conditions);
    EXPECT_EQ(1, app.snapshots[4].step);
    EXPECT_EQ(0x40, app.snapshots[5].flags);
    EXPECT_FALSE(app.snapshots[6].present);

    // The errand and the crate are gone; the own player's net and the sail stay. The ids the
    // notices named wait for a bound control to take them.
    const CCategory12State& state = game.GetFeatureStates().m_Category12;
    EXPECT_EQ(nullptr, state.FindEntry(0xC001));
    EXPECT_NE(nullptr, state.FindEntry(0xC002));
    EXPECT_EQ(nullptr, state.FindEntry(0xC003));
    EXPECT_NE(nullptr, state.FindEntry(0xC004));
    EXPECT_EQ(0xC004, state.m_nLastAdded);
    EXPECT_EQ(0xC003, state.m_nLastFinished);
    EXPECT_EQ(0xC001, state.m_nLastRemoved);
    EXPECT_EQ(0, state.m_nFocusedEntry);

    // Points 1 to 4 are known. Notice 54, which makes point 3 the current one, waits in the
    // notice queue behind the run's unanswered prompt; as it would, point 3 is made current
    // here. The fare to point 4 then equals the own money.
    for (int32_t p = 1; p <= 5; ++p)
        EXPECT_EQ(p != 5, points.IsPointKnown(p)) << p;
    EXPECT_EQ(0, points.GetCurrentPoint());
    game.GetFeatureStates().m_Category139Flags.SetCurrent(3);
    int64_t money = -1;
    ASSERT_TRUE(points.GetOwnMoney(money));
    EXPECT_EQ(250, money);
    EXPECT_EQ(money, points.GetFare(4));
    EXPECT_EQ(60, points.GetFare(2));
    EXPECT_EQ(-1, points.GetFare(3));

    EXPECT_TRUE(entries.banners.empty());
    EXPECT_TRUE(entries.music.empty());
    EXPECT_EQ(0, app.destination->GetSelectedPoint());

    g_UIControllerManager.RegisterControllerFactory(CEntryTrackerController::kControllerId, nullptr);
    g_UIControllerManager.RegisterControllerFactory(CDestinationController::kControllerId, nullptr);
    g_UIControllerManager.RegisterControllers();
    SetDestinationSource(previousPoints);
    SetEntryTrackerSource(previousEntries);
    SetActorWorld(previousWorld);
    g_DataTableRegistry.Unload();
}
