// The first run's errands and points, played through the game socket into the category handlers
// and on to the entry tracker and the destination controller as the events would bring them:
// the category-12 state holds the entries the run adds, details, changes and removes, the
// destination state the known points and the current one, and with no control bound to their
// bindings the controllers show no banner, play no music and mark nothing. Notice 139/54 is one
// the notice queue holds while a prompt waits: it takes effect when the run's plain prompt is
// answered, as the benchmark's unattended user answers it, and waits while nobody does.
#include "SampleRunSupport.h"

#include "Client/App/Sources/GameDestinationSource.h"
#include "Client/App/Sources/GameEntryTrackerSource.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Dialogs/Category12State.h"
#include "Client/GameState/Dialogs/Category139States.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Destination/DestinationController.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerController.h"
#include "tools/DataBuilder/Runs/SampleEntryTracker.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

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

constexpr S_TASK_ADDRESS kPointsProbe{kTaskClassPanel, 4};

// Takes the event of notice 139/54 (the current point changed) and hands the destination
// controller the command it subscribes to it.
class CPointsEventProbe : public CTaskNode {
public:
    CPointsEventProbe() : CTaskNode(kPointsProbe.nClassCode, kPointsProbe.nId)
    {
        g_RootTask.Register(this);
        g_EventBus.Subscribe(kEventNoticeCurrent, S_TASK_MESSAGE(kPointsProbe, TASK_KIND_DATA, 1), 1);
    }
    ~CPointsEventProbe() override
    {
        g_EventBus.Unsubscribe(kEventNoticeCurrent, kPointsProbe);
        g_RootTask.Unregister(this);
    }
    int OnMessage(const S_TASK_MESSAGE&) override
    {
        ++events;
        if (destination != nullptr)
            destination->OnCommand(
                S_TASK_MESSAGE(destination->GetAddress(), TASK_KIND_DATA, CDestinationController::CMD_POINTS_CHANGED));
        return 1;
    }
    CDestinationController* destination = nullptr;
    int events = 0;
};

class CEntriesRunApp : public testing_support::CSampleRunApp {
public:
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        CDeferredNoticeQueue& queue = game->GetFeatureStates().m_NoticeQueue;
        // The player presses the plain prompt's OK between two records, which hands on what the
        // queue held behind it.
        if (answerPrompt && promptShown && !queue.IsDelivering()) {
            promptShown = false;
            queue.Deliver();
        }
        const bool handedOn = queue.IsDelivering();
        const int result = table.HandleCategory(type, category, id, status, record);
        if (category == 139 && id == 13 && handedOn)
            promptShown = true;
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
        return result;
    }
    CEntryTrackerController* tracker = nullptr;
    std::vector<S_NET_SNAPSHOT> snapshots;
    bool answerPrompt = false;
    bool promptShown = false;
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

class SampleRunEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadEntryTables();
        m_pPreviousWorld = SetActorWorld(&game);
        m_pPreviousEntries = SetEntryTrackerSource(&entries);
        m_pPreviousPoints = SetDestinationSource(&points);
        g_UIControllerManager.RegisterControllerFactory(CEntryTrackerController::kControllerId,
                                                        MakeEntryTrackerController);
        g_UIControllerManager.RegisterControllerFactory(CDestinationController::kControllerId,
                                                        MakeDestinationController);
        g_UIControllerManager.RegisterControllers();
    }
    void TearDown() override
    {
        g_UIControllerManager.RegisterControllerFactory(CEntryTrackerController::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllerFactory(CDestinationController::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        SetDestinationSource(m_pPreviousPoints);
        SetEntryTrackerSource(m_pPreviousEntries);
        SetActorWorld(m_pPreviousWorld);
        g_DataTableRegistry.Unload();
    }
    // Plays the first run with the controllers active; the plain prompt is answered when told.
    void Play(bool answerPrompt)
    {
        CPendingRequests pending;
        CAppPacketPlayerLink link;
        app.answerPrompt = answerPrompt;
        app.Attach(game, pending, link);
        app.tracker = FindEntryTrackerController();
        probe.destination = FindDestinationController();
        ASSERT_NE(nullptr, app.tracker);
        ASSERT_NE(nullptr, probe.destination);
        app.tracker->Activate();
        CCapturingClientSocket socket;
        ASSERT_TRUE(testing_support::OpenRunSocket(socket, app, link));
        ASSERT_NE(0u, testing_support::PlaySampleRun(0, game, socket));
        app.Detach();
        socket.Close();
    }
    // The notices the queue still holds.
    int Held() { return game.GetFeatureStates().m_NoticeQueue.GetCount(); }

    CGameStateTask game;
    CRecordingEntrySource entries{&game};
    CGameDestinationSource points{&game};
    CEntriesRunApp app;
    CPointsEventProbe probe;

private:
    IActorWorld* m_pPreviousWorld = nullptr;
    IEntryTrackerSource* m_pPreviousEntries = nullptr;
    IDestinationSource* m_pPreviousPoints = nullptr;
};

} // namespace

TEST_F(SampleRunEntries, FirstRunFillsTheEntriesAndPointsAndNothingShowsWithoutABoundControl)
{
    ASSERT_NO_FATAL_FAILURE(Play(true));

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

    // Once the plain prompt is answered the queue lets the later notices through: nothing is
    // left held, notice 54 makes point 3 the current one and its event reaches the destination
    // controller. Points 1 to 4 are known, and the fare to point 4 equals the own money.
    EXPECT_EQ(0, Held());
    EXPECT_EQ(1, probe.events);
    for (int32_t p = 1; p <= 5; ++p)
        EXPECT_EQ(p != 5, points.IsPointKnown(p)) << p;
    EXPECT_EQ(3, points.GetCurrentPoint());
    int64_t money = -1;
    ASSERT_TRUE(points.GetOwnMoney(money));
    EXPECT_EQ(250, money);
    EXPECT_EQ(money, points.GetFare(4));
    EXPECT_EQ(60, points.GetFare(2));
    EXPECT_EQ(-1, points.GetFare(3));

    // Without bound controls nothing is shown, played or chosen.
    EXPECT_TRUE(entries.banners.empty());
    EXPECT_TRUE(entries.music.empty());
    EXPECT_EQ(0, probe.destination->GetSelectedPoint());
}

TEST_F(SampleRunEntries, WhileThePlainPromptWaitsNotice54WaitsBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(Play(false));

    // The server closes the prompt itself, which hands nothing on: the choice prompt, notice 52
    // and notice 54 stay held, so no point is current; notice 53, which the queue does not
    // hold, made the four points known all the same.
    EXPECT_EQ(3, Held());
    EXPECT_EQ(0, probe.events);
    EXPECT_EQ(0, points.GetCurrentPoint());
    for (int32_t p = 1; p <= 5; ++p)
        EXPECT_EQ(p != 5, points.IsPointKnown(p)) << p;
    EXPECT_EQ(-1, points.GetFare(4));
}

}  // namespace CALYXO_TEST_FILE
