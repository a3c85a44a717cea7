// The world entry with the program's game state and actor task, recording nodes for the
// graphics task, the UI manager, the player control, the scene events and the request router,
// and recording services for what lies above the game state.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModels.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/GameState/Category30Manager.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/WorldEntryServices.h"
#include "Client/GameState/WorldEntryTask.h"

#include "../TaskTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwn = 0x00000100u;
constexpr uint32_t kOwnLocation = (1u << 20) | 5u;
// A panel's stand-in that the events the world entry fires are sent to.
constexpr S_TASK_ADDRESS kEventProbe{kTaskClassPanel, 1};

class CRecordingServices : public IWorldEntryServices {
public:
    void SetGraphicsCompletionMessage(const S_TASK_MESSAGE& msg) override { completions.push_back(msg); }
    void ResetSceneEvents() override { calls.push_back("scene-reset"); }
    void StopActorSounds(uint32_t id) override { stoppedFor.push_back(id); }
    bool HasMainPanel() override { return mainPanel; }
    void SetWeather(int32_t w) override { calls.push_back("weather " + std::to_string(w)); }
    void SetTimeOfDay(int32_t v, int32_t h, int32_t m) override
    {
        calls.push_back("time " + std::to_string(v) + " " + std::to_string(h) + ":" + std::to_string(m));
    }
    void ActivateWorldTasks() override { calls.push_back("world-tasks"); }
    void StartBenchmarkRun() override { calls.push_back("run-start"); }
    void SetFrameCounting(int on) override { calls.push_back("counting " + std::to_string(on)); }
    void AttachFollowCamera(CActor& actor) override { followed.push_back(static_cast<uint32_t>(actor.GetId())); }

    std::vector<S_TASK_MESSAGE> completions;
    std::vector<uint32_t> stoppedFor;
    std::vector<uint32_t> followed;
    std::vector<std::string> calls;
    bool mainPanel = false;
};

class CRootServices : public IRootTaskServices {
public:
    explicit CRootServices(CTaskNode* worldEntry) : m_pWorldEntry(worldEntry) {}
    CTaskNode* GetWorldEntryTask() override { return m_pWorldEntry; }

private:
    CTaskNode* m_pWorldEntry;
};

class WorldEntryTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        g_RootTask.SetServices(&m_RootServices);
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        m_pPreviousModels = SetActorModels(&g_ActorTask);
        m_pPreviousServices = SetWorldEntryServices(&services);
        for (CTaskNode* node : {static_cast<CTaskNode*>(&g_GameStateTask), static_cast<CTaskNode*>(&entry),
                                static_cast<CTaskNode*>(&router), static_cast<CTaskNode*>(&graphics),
                                static_cast<CTaskNode*>(&ui), static_cast<CTaskNode*>(&control),
                                static_cast<CTaskNode*>(&scene), static_cast<CTaskNode*>(&events)})
            Attach(g_RootTask, *node);
        CWorldEntryTask::SubscribeEvents();
        g_EventBus.Subscribe(kEventSceneRunStarted, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, 124), 1);
        g_EventBus.Subscribe(kEventSceneEnterWorld, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, 123), 1);
        g_EventBus.Subscribe(kEventWorldTasksShown, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, 714), 1);
    }
    void TearDown() override
    {
        g_GameStateTask.ClearGameState();
        g_GameStateTask.ResetWorldValues();
        CTaskTreeTest::TearDown();
        SetWorldEntryServices(m_pPreviousServices);
        SetActorModels(m_pPreviousModels);
        SetActorWorld(m_pPreviousWorld);
    }

    CActor* MakeOwn()
    {
        g_GameStateTask.SetOwnPlayerId(kOwn);
        CActor* own = g_GameStateTask.FindOrCreateActor(kOwn);
        if (CCharacter* character = own ? AsCharacter(own) : nullptr) {
            character->m_nLocationCode = kOwnLocation;
            character->m_Base.nSexCode = 2;
            character->m_Base.nBodyType = 3;
            character->m_Base.aEquipment[9].nItemId = 77;
        }
        return own;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // The requests the router received, with their reply target words.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> out;
        for (const S_TASK_MESSAGE& m : router.received)
            if (m.nKind == TASK_KIND_DATA)
                out.push_back(std::to_string(m.nSubId) + ">" + std::to_string(m.anParam[0]) + "," +
                              std::to_string(m.anParam[1]) + "," + std::to_string(m.anParam[2]) + "," +
                              std::to_string(m.anParam[3]));
        return out;
    }

    // The router answers a request with the reply message it names.
    void Reply(int32_t requestId)
    {
        for (const S_TASK_MESSAGE& m : router.received) {
            if (m.nKind == TASK_KIND_DATA && m.nSubId == requestId) {
                S_TASK_MESSAGE reply(static_cast<int32_t>(m.anParam[0]), static_cast<int32_t>(m.anParam[1]),
                                     static_cast<int32_t>(m.anParam[2]), static_cast<int32_t>(m.anParam[3]));
                SendTaskMessage(reply);
                return;
            }
        }
        ADD_FAILURE() << "no request " << requestId;
    }

    int CountKind(const CRecordingNode& node, int32_t kind, int32_t sub = -1) const
    {
        return static_cast<int>(std::count_if(node.received.begin(), node.received.end(), [&](const S_TASK_MESSAGE& m) {
            return m.nKind == kind && (sub < 0 || m.nSubId == sub);
        }));
    }

    int DoubleNodes() const
    {
        int n = 0;
        for (int32_t i = 0; i < entry.GetChildCount(); ++i)
            if (entry.GetChildAt(i)->GetId() == CWorldEntryTask::kDoubleId)
                ++n;
        return n;
    }

    S_TASK_LOG log;
    CWorldEntryTask entry;
    CRecordingNode router{kTaskRequestRouter, &log, "router"};
    CRecordingNode graphics{kTaskGraphics, &log, "graphics"};
    CRecordingNode ui{kTaskUIManager, &log, "ui"};
    CRecordingNode control{kTaskPlayerControl, &log, "control"};
    CRecordingNode scene{kTaskSceneEvents, &log, "scene"};
    CRecordingNode events{kEventProbe, &log, "events"};
    CRecordingServices services;

private:
    CRootServices m_RootServices{&entry};
    IActorWorld* m_pPreviousWorld = nullptr;
    IActorModels* m_pPreviousModels = nullptr;
    IWorldEntryServices* m_pPreviousServices = nullptr;
};

TEST_F(WorldEntryTest, ARunEntersTheWorldAndCompletesThroughTheRouterReplies)
{
    ASSERT_NE(MakeOwn(), nullptr);
    g_GameStateTask.m_nWeather = 3;
    g_GameStateTask.SetWorldTime(9, 0, 0);

    // The placement arms the sound stop before the start marker's event starts the entry.
    g_EventBus.Fire(kEventOwnPlayerPlaced, 0);
    g_EventBus.Fire(kEventReplayPreloaded, 0);
    Frames(3);
    EXPECT_EQ(2, CountKind(control, TASK_KIND_DISABLE)) << "command 1, then the root's reset for command 5";
    ASSERT_EQ(std::vector<uint32_t>{kOwn}, services.stoppedFor);
    EXPECT_EQ(0, entry.IsSoundStopArmed());

    // Root command 5 restarts the entry at command 3; command 4 asks for the own map.
    Frames(3);
    EXPECT_EQ(1, CountKind(graphics, TASK_KIND_NONE));
    EXPECT_EQ(1, CountKind(graphics, TASK_KIND_DATA, 0));
    const auto load = std::find_if(graphics.received.begin(), graphics.received.end(),
                                   [](const S_TASK_MESSAGE& m) { return m.nKind == TASK_KIND_DATA; });
    ASSERT_NE(load, graphics.received.end());
    EXPECT_EQ(1, load->anParam[0]) << "the map of location code >> 20";
    ASSERT_EQ(1u, services.completions.size());
    EXPECT_EQ(kTaskClassWorldEntry, services.completions[0].nClassCode);
    EXPECT_EQ(TASK_KIND_STATE, services.completions[0].nKind);
    EXPECT_EQ(5, services.completions[0].nSubId);
    EXPECT_EQ("scene-reset", services.calls.at(0));

    // The graphics task's completion gives command 5: game state 43, then world entry state 5
    // asks for the main panel and the world values.
    PostTaskMessage(services.completions[0]);
    Frames(3);
    EXPECT_EQ(CGameStateTask::kWorldState, g_GameStateTask.GetState());
    EXPECT_EQ(1, CountKind(ui, TASK_KIND_DATA, 0x40001));
    // Standing in the world again, the own player asks for its lists 35 to 39 first.
    std::vector<std::string> requests = Requests();
    ASSERT_GE(requests.size(), 7u);
    for (int32_t code = 35; code <= 39; ++code)
        EXPECT_EQ(std::to_string(3072 + code) + ">" + std::to_string(kOwn) + ",0,0,0", requests[code - 35]);
    EXPECT_EQ("12290>0,0,0,0", requests[5]);
    EXPECT_EQ("32770>3,0,3,1", requests[6]);
    EXPECT_EQ(6, entry.GetState());

    Reply(32770);
    Reply(25602);
    requests = Requests();
    ASSERT_EQ(9u, requests.size());
    EXPECT_EQ("25602>3,0,3,2", requests[7]);
    EXPECT_EQ("3112>3,0,2,7", requests[8]);
    log.lines.clear();
    Reply(3112);

    // Command 7: the tasks are shown in their order, the world tasks activated,
    // kEventWorldTasksShown and kEventSceneEnterWorld fired, the double built and request 10250 sent.
    std::vector<std::string> shown;
    for (const std::string& l : log.lines)
        if (l.find(":k4s0") != std::string::npos || l.find("events:") == 0 || l.find("router:k3") == 0)
            shown.push_back(l);
    const std::vector<std::string> expected = {"router:k4s0", "control:k4s0", "scene:k4s0", "graphics:k4s0",
                                               "ui:k4s0", "events:k3s714", "events:k3s123", "router:k3s10250"};
    EXPECT_EQ(expected, shown);
    EXPECT_TRUE(g_GameStateTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "weather 3"), services.calls.end());
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "world-tasks"), services.calls.end());
    EXPECT_EQ(std::vector<uint32_t>{kOwn}, services.followed) << "the follow camera takes the own player";
    EXPECT_EQ(1, DoubleNodes());
    CCharacter* twin = g_GameStateTask.FindCharacter(CWorldEntryTask::kDoubleId);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(2, twin->GetKind());
    EXPECT_EQ(2, twin->m_Base.nSexCode);
    EXPECT_EQ(3, twin->m_Base.nBodyType);
    EXPECT_EQ(77u, twin->m_Base.aEquipment[9].nItemId);
    EXPECT_EQ(0, twin->m_Base.nLookSource);
    EXPECT_EQ(100, twin->m_Base.nBodyValue);
    EXPECT_EQ(0x1A00u, twin->m_nStateWord);

    // Command 7 again keeps one double.
    S_TASK_MESSAGE again(kTaskWorldEntry, TASK_KIND_STATE, 7);
    SendTaskMessage(again);
    EXPECT_EQ(1, DoubleNodes());

    // Command 9 starts the benchmark run.
    S_TASK_MESSAGE start(kTaskWorldEntry, TASK_KIND_STATE, 9);
    SendTaskMessage(start);
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "run-start"), services.calls.end());
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "counting 1"), services.calls.end());
    EXPECT_EQ(1, CountKind(events, TASK_KIND_DATA, 124));

    // The sounds were stopped once; the double's actor goes with its node.
    Frames(3);
    EXPECT_EQ(1u, services.stoppedFor.size());
    entry.DestroyChildren(0);
    EXPECT_EQ(nullptr, g_GameStateTask.FindActor(CWorldEntryTask::kDoubleId));
}

TEST_F(WorldEntryTest, WithoutTheOwnActorNoCompletionIsStoredAndNothingIsAsked)
{
    S_TASK_MESSAGE map(kTaskWorldEntry, TASK_KIND_STATE, 4);
    SendTaskMessage(map);
    EXPECT_TRUE(services.completions.empty());
    EXPECT_EQ(0, CountKind(graphics, TASK_KIND_DATA));

    // Command 5 moves the game state to 43 all the same; state 5 waits for the own actor.
    S_TASK_MESSAGE world(kTaskWorldEntry, TASK_KIND_STATE, 5);
    SendTaskMessage(world);
    Frames(3);
    EXPECT_EQ(CGameStateTask::kWorldState, g_GameStateTask.GetState());
    EXPECT_TRUE(router.received.empty());
    EXPECT_EQ(5, entry.GetState());

    // Command 7 without the own actor still shows the tasks; the double's character is made
    // but takes no look.
    S_TASK_MESSAGE complete(kTaskWorldEntry, TASK_KIND_STATE, 7);
    SendTaskMessage(complete);
    EXPECT_EQ(1, CountKind(graphics, TASK_KIND_ENABLE));
    const CCharacter* twin = g_GameStateTask.FindCharacter(CWorldEntryTask::kDoubleId);
    ASSERT_NE(nullptr, twin);
    EXPECT_EQ(5, twin->m_Base.nLookSource);
}

TEST_F(WorldEntryTest, StateTwoStopsTheSoundsOnlyWhenArmed)
{
    ASSERT_NE(MakeOwn(), nullptr);
    S_TASK_MESSAGE command1(kTaskWorldEntry, TASK_KIND_STATE, 1);
    SendTaskMessage(command1);
    Frames(4);
    EXPECT_EQ(2, entry.GetState());
    EXPECT_TRUE(services.stoppedFor.empty());

    // Control 0 arms it; the next frame in state 2 stops the sounds once.
    S_TASK_MESSAGE arm(kTaskWorldEntry, TASK_KIND_DATA, 0);
    SendTaskMessage(arm);
    EXPECT_EQ(1, entry.IsSoundStopArmed());
    Frame();
    Frame();
    EXPECT_EQ(1u, services.stoppedFor.size());
}

TEST_F(WorldEntryTest, CommandsOutsideOneToTenAnswerZero)
{
    const struct {
        int32_t command;
        int answer;
    } cases[] = {{0, 0}, {2, 1}, {6, 1}, {8, 1}, {10, 1}, {11, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, entry.OnCommand(S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_STATE, c.command))) << c.command;
    // Controls 3 and others do nothing and answer 1.
    EXPECT_EQ(1, entry.OnControl(S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_DATA, 3)));
    EXPECT_EQ(1, entry.OnControl(S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_DATA, 99)));
    EXPECT_TRUE(router.received.empty());
}

// The reset of command 3 starts the match record afresh but keeps the match's entry table, which
// the server may have sent before the map change.
TEST_F(WorldEntryTest, TheWorldResetKeepsTheMatchEntryTable)
{
    CCategory30Manager& match = g_GameStateTask.GetFeatureStates().m_Category30;
    match.BeginEntries();
    ASSERT_TRUE(match.AddEntry(41, 1, 2, 3));
    ASSERT_TRUE(match.AddEntry(42, 4, 5, 6));
    match.m_nPhase = 3;
    match.m_nKind = 2;
    ASSERT_TRUE(match.AppendId(7));
    g_GameStateTask.GetFeatureStates().m_Category30Session.m_nState = 2;

    S_TASK_MESSAGE reset(kTaskWorldEntry, TASK_KIND_STATE, 3);
    SendTaskMessage(reset);

    ASSERT_EQ(2, match.GetEntryCount());
    EXPECT_EQ(41, match.GetEntry(0)->nEntryId);
    EXPECT_EQ(42, match.GetEntry(1)->nEntryId);
    EXPECT_EQ(0, match.m_nPhase);
    EXPECT_EQ(0, match.m_nKind);
    EXPECT_EQ(0, match.GetIdCount());
    EXPECT_EQ(0, g_GameStateTask.GetFeatureStates().m_Category30Session.m_nState);
    EXPECT_EQ(2, g_GameStateTask.GetFeatureStates().m_Category30Session.m_nMode);
}

// The end of the entry (command 9) tells the queued notice texts to come again.
TEST_F(WorldEntryTest, TheEndOfTheEntryDeliversTheQueuedNoticeTexts)
{
    CRecordingNode texts{kTaskNoticeText, nullptr, "notice-texts"};
    Attach(g_GameStateTask, texts);
    S_TASK_MESSAGE end(kTaskWorldEntry, TASK_KIND_STATE, 9);
    SendTaskMessage(end);
    ASSERT_EQ(1, CountKind(texts, TASK_KIND_DATA));
    EXPECT_EQ(0, texts.received.back().nSubId);
    texts.Detach();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
