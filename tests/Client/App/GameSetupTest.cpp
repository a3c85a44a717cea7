#include "Client/Data/FileDataManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/GameClock.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/App/GameSetup.h"
#include "Client/App/Services/GameSkillBookPlayer.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/WorldEntryServices.h"
#include "Client/GameState/WorldEntryTask.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Models/ResourceMotionEngine.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/GameMapCollision.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"
#include "Client/UI/Windows/Formation/FormationController.h"
#include "Client/UI/Windows/Formation/FormationSkillController.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/RaidMission/Controller5001D.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/ResourceTestSupport.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "../TaskTestSupport.h"
#include "Client/App/Services/GameMenuServices.h"
#include "Client/Base/DisplaySettings.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Support/TestWindow.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <vector>

#include <d3d9.h>

int restest::CCountedObject::s_nDestroyed = 0;
int restest::CCountedObject::s_nCreated = 0;

namespace CALYXO_TEST_FILE {

namespace {

// A resource manager over memory files holding a zone table with zone 997 and the runs' zone,
// the table already read once so that the zone entry finds it in its slot.
class CZoneTableFixture {
public:
    CZoneTableFixture()
    {
        m_Block.resize(8u * 1048576u);
        m_pSystem = qel2::CDX9System::Create(m_Block.data(), static_cast<uint32_t>(m_Block.size()));
        m_Files.files[kZoneTableFileId] = tools::BuildZoneTable({{1, 0, 1, 0}, {997, 0, 0, 0}});
        m_Manager.Init(&m_Files, kResourceTypeCount);
        m_Factories.RegisterAll(m_Manager);
        m_Manager.Acquire(kResourceTypeRawBytes, kZoneTableFileId, m_Table, 0);
        g_GraphicsTask.SetResourceManager(&m_Manager);
    }
    ~CZoneTableFixture()
    {
        g_GraphicsTask.ReleaseZone();
        g_GraphicsTask.SetResourceManager(nullptr);
        m_Table.Release();
        m_Manager.ClearAll();
        m_Manager.Shutdown();
        if (m_pSystem)
            m_pSystem->Release();
    }
    bool HasTable() const { return !m_Table.IsEmpty(); }

private:
    std::vector<uint8_t> m_Block;
    qel2::CDX9System* m_pSystem = nullptr;
    restest::CMemoryFiles m_Files;
    CResourceManager m_Manager;
    S_RESOURCE_FACTORIES m_Factories;
    CResourceRef m_Table;
};

} // namespace

using CGameSetupTest = CTaskTreeTest;

TEST_F(CGameSetupTest, TaskTreeBuildAndFirstResetGiveTheRootChildOrder)
{
    CFileDataManager files; // no tables: the text and data tables stay empty
    CZoneTableFixture zones;
    ASSERT_TRUE(zones.HasTable());
    CPendingRequests pending;
    g_NetRequestTask.SetPendingRequests(&pending);
    pending.Add(5, 77);
    pending.Add(9, 78);
    int error = -1;
    ASSERT_EQ(BuildGameTaskTreeWith(files, error), 1);
    EXPECT_EQ(error, -1);
    // The set-up installs the game's neighbours that the cameras query.
    EXPECT_EQ(&GetActorModels(), static_cast<IActorModels*>(&g_ActorTask));
    EXPECT_EQ(&GetActorLookup(), static_cast<IActorLookup*>(&g_GameStateTask));
    EXPECT_EQ(&GetActorWorld(), static_cast<IActorWorld*>(&g_GameStateTask));
    EXPECT_EQ(&GetMapCollision(), static_cast<IMapCollision*>(&g_MapCollision));
    EXPECT_EQ(&GetGraphicsState(), static_cast<IGraphicsState*>(&g_GraphicsTask));
    // The actor models' motions are the resource manager's motions: without an engine no
    // motion would play, no character would move and no weapon would get its link weights.
    EXPECT_NE(nullptr, dynamic_cast<CResourceMotionEngine*>(&GetMotionEngine()));
    // Before the first root command the world-entry task is not in the tree.
    EXPECT_EQ(g_RootTask.FindTask(kTaskWorldEntry), nullptr);
    // The world entry, the character preview task and the search form's controller 0x50011.
    EXPECT_EQ(g_EventBus.CountSubscriptions(kEventOwnPlayerPlaced), 3);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kEventReplayPreloaded), 1);

    RunTaskUpdate(1.0f / 60.0f); // root command 1: the reset
    // The character preview task (priority 1006) is a child as well: root commands 3 and 4 reach
    // it by its address, which only an attached task has.
    const S_TASK_ADDRESS expected[] = {kTaskRequestRouter, kTaskGameState,       kTaskWorldEntry,
                                       kTaskPlayerControl, kTaskSceneEvents,     kTaskCharacterPreview,
                                       kTaskGraphics,      kTaskDelayedMessages, kTaskUIManager};
    ASSERT_EQ(g_RootTask.GetChildCount(), 9);
    for (int i = 0; i < 9; ++i) {
        CTaskNode* child = g_RootTask.GetChildAt(i);
        EXPECT_EQ(child->GetClassCode(), expected[i].nClassCode) << i;
        EXPECT_EQ(child->GetId(), expected[i].nId) << i;
    }
    EXPECT_TRUE(g_RootTask.HasFlags(TASK_FLAG_SORTED));
    // The reset switched the subsystem tasks off and the delayed-message task on.
    EXPECT_FALSE(g_UIManager.GetFlags() & TASK_FLAG_UPDATE);
    EXPECT_TRUE(g_DelayedMessageTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    EXPECT_EQ(g_RootTask.GetState(), 1);

    // The command chain goes on: data sub-commands 1 and 2, the graphics task's completion
    // message, and sub-command 3 switches the game state, graphics and UI on (world start).
    // The graphics task enters zone 997 for the start screen: it reaches state 2 and the
    // scene render task takes camera slot 6.
    for (int frame = 0; frame < 16; ++frame)
        RunTaskUpdate(1.0f / 60.0f);
    EXPECT_EQ(2, g_GraphicsTask.GetState());
    EXPECT_EQ(6, g_SceneRenderTask.GetCameraSlot());
    // The world start switched the scene render task's tint on.
    EXPECT_EQ(1, g_SceneRenderTask.GetTintOverlay());
    EXPECT_TRUE(g_RootTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    EXPECT_TRUE(g_GameStateTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    EXPECT_TRUE(g_GraphicsTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    EXPECT_TRUE(g_UIManager.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    EXPECT_FALSE(g_PlayerController.GetFlags() & TASK_FLAG_UPDATE);
    // The inventory controller is active from the game UI's build on: its per-frame step runs.
    const CUIController* inventory = g_UIControllerManager.GetController(CInventoryController::kControllerId);
    ASSERT_NE(nullptr, inventory);
    EXPECT_NE(nullptr, dynamic_cast<const CInventoryController*>(inventory));
    EXPECT_TRUE(inventory->HasFlags(TASK_FLAG_UPDATE));
    // So are the raid's controllers, which no window opens: the formation controller's lists
    // exist, so a raid offer has somewhere to go.
    const CFormationController* formation = FindFormationController();
    ASSERT_NE(nullptr, formation);
    EXPECT_TRUE(formation->HasFlags(TASK_FLAG_UPDATE));
    EXPECT_NE(nullptr, formation->GetOffers());
    EXPECT_NE(nullptr, formation->GetRequests());
    ASSERT_NE(nullptr, FindFormationSkillController());
    EXPECT_TRUE(FindFormationSkillController()->HasFlags(TASK_FLAG_UPDATE));
    ASSERT_NE(nullptr, FindController5001D());
    EXPECT_TRUE(FindController5001D()->HasFlags(TASK_FLAG_UPDATE));
    EXPECT_EQ(PostedQueueSize(), 0u);
    // Sub-command 3 dropped the requests still waiting for replies.
    EXPECT_EQ(0u, pending.GetCount());
    g_NetRequestTask.SetPendingRequests(nullptr);

    // The skill book sees the game state's own player through the set-up's answer.
    EXPECT_NE(dynamic_cast<CGameSkillBookPlayer*>(GetSkillBookPlayer()), nullptr);

    UnloadGameData();
    EXPECT_EQ(dynamic_cast<CGameSkillBookPlayer*>(GetSkillBookPlayer()), nullptr);
    EXPECT_EQ(g_RootTask.GetChildCount(), 0);
    EXPECT_EQ(g_EventBus.CountEvents(), 0u);
    EXPECT_NE(&GetActorModels(), static_cast<IActorModels*>(&g_ActorTask));
    EXPECT_NE(&GetActorLookup(), static_cast<IActorLookup*>(&g_GameStateTask));
    EXPECT_NE(&GetMapCollision(), static_cast<IMapCollision*>(&g_MapCollision));
    EXPECT_NE(&GetGraphicsState(), static_cast<IGraphicsState*>(&g_GraphicsTask));
    EXPECT_EQ(nullptr, dynamic_cast<CResourceMotionEngine*>(&GetMotionEngine()));
}

TEST(GameSetupOptions, BrightnessOverlayTakesTheScreenBrightnessOption)
{
    const uint8_t saved = g_UserOptions.OptionBytes[165];
    for (const uint8_t value : {uint8_t(50), uint8_t(1), uint8_t(100)}) {
        g_UserOptions.OptionBytes[165] = value;
        EXPECT_EQ(value, GetBrightnessOption());
    }
    g_UserOptions.OptionBytes[165] = saved;
}

TEST_F(CGameSetupTest, UpdateAndDrawVisitTheRootChildrenInTheirOrder)
{
    CFileDataManager files;
    int error = 0;
    ASSERT_EQ(BuildGameTaskTreeWith(files, error), 1);
    RunTaskUpdate(0.016f);
    // Switch every child on and record the walk order through a child of each.
    S_TASK_LOG log;
    std::vector<CRecordingNode*> probes;
    for (int i = 0; i < g_RootTask.GetChildCount(); ++i) {
        CTaskNode* child = g_RootTask.GetChildAt(i);
        child->SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        child->ClearFlags(TASK_FLAG_NO_CHILD_UPDATE | TASK_FLAG_NO_CHILD_DRAW | TASK_FLAG_BLOCKED);
        const std::string name = std::to_string(child->GetClassCode());
        auto* probe = new CRecordingNode(kProbeClass, 100 + i, &log, name.c_str());
        probe->SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        child->AddChild(probe);
        probes.push_back(probe);
    }
    g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
    log.lines.clear();
    g_RootTask.UpdateTree();
    g_RootTask.DrawTree();
    // The UI manager (6) draws its own tree by draw layers, so a plain task node below it is
    // updated but not drawn.
    EXPECT_EQ(log.Joined(), "U12 U2 U3 U11 U13 U14 U4 U15 U6 D12 D2 D3 D11 D13 D14 D4 D15");
    UnloadGameData(); // deletes the probes with the dynamic children
}

// Leaving the root's idle state 8 releases the socket's kit connection and ends the session: the
// application's connection state goes back to 0, so the game flow does not see a live session.
TEST(GameSetupRootServices, ReleasingTheIdleConnectionClearsTheConnectionState)
{
    CBenchmarkApp app;
    ASSERT_EQ(&app, GetBenchmarkApp());
    app.SetConnectionState(3);
    EXPECT_TRUE(GetRootTaskServices().ReleaseIdleConnection());
    EXPECT_EQ(0, app.GetConnectionState());
}

// The world entry asks the UI for its main panel, the HUD root: without one it sends the UI manager
// control 0x40001, which closes the main menu; once a HUD has set its root, the menu is left.
TEST_F(CGameSetupTest, WorldEntryClosesTheMainMenuOnlyWhileNoHudRootIsSet)
{
    CFileDataManager files;
    CZoneTableFixture zones;
    int error = -1;
    ASSERT_EQ(BuildGameTaskTreeWith(files, error), 1);
    constexpr uint32_t kOwn = 0x01000001u;
    g_GameStateTask.SetOwnPlayerId(kOwn);
    ASSERT_NE(g_GameStateTask.FindOrCreateActor(kOwn), nullptr);
    CUIWindow hud(kTaskHudRoot);

    const struct Case {
        const char* name;
        CUIWindow* hudRoot;
        bool menuStays;
    } cases[] = {
        {"no HUD root yet: the entry closes the main menu", nullptr, false},
        {"a HUD root: the main menu stays", &hud, true},
        {"the HUD root gone again", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_UIManager.SetHudRoot(c.hudRoot);
        EXPECT_EQ(GetWorldEntryServices().HasMainPanel(), c.hudRoot != nullptr);
        S_TASK_MESSAGE open(kTaskUIManager, TASK_KIND_DATA, UI_CMD_OPEN_MAIN_MENU);
        SendTaskMessage(open);
        CUIWindow* menu = g_UIManager.GetMainMenuPanel();
        ASSERT_NE(menu, nullptr);
        static_cast<CTaskNode&>(g_WorldEntryTask).OnMessage(S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_STATE, 5));
        ASSERT_EQ(g_WorldEntryTask.GetState(), 5);
        g_WorldEntryTask.UpdateState();
        EXPECT_EQ(g_UIManager.GetMainMenuPanel() == menu, c.menuStays);
        if (c.menuStays) {
            S_TASK_MESSAGE destroy(kTaskUIManager, TASK_KIND_DATA, UI_CMD_DESTROY_MAIN_MENU);
            SendTaskMessage(destroy);
        }
        EXPECT_EQ(g_UIManager.GetMainMenuPanel(), nullptr);
    }

    g_UIManager.SetHudRoot(nullptr);
    UnloadGameData();
    g_GameStateTask.SetOwnPlayerId(0);
    g_GameStateTask.RemoveActor(kOwn);
}

// The cursor's context is the game's: in UI mode 1 the target selector's mode picks the pick
// cursor, 2 (friendly players) shape 6 and 3 (hostile characters) shape 7.
TEST(GameSetupCursor, TheCursorReadsTheTargetSelectorsModeOfTheGameState)
{
    IUICursorContext& context = GetGameCursorContext();
    CTargetSelector& selector = g_GameStateTask.m_TargetSelector;
    for (int32_t mode : {0, 2, 3, 1, 0}) {
        SCOPED_TRACE(mode);
        selector.SetPendingAction(mode, 1500.0f);
        EXPECT_EQ(selector.GetMode(), mode);
        EXPECT_EQ(context.GetTargetSelectorState(), mode);
    }
    selector.Clear();
}

// The world entry's double stands at the character preview's place 3, the select scene's place
// in front of the row; the preview has no other places than its four.
TEST_F(CGameSetupTest, TheWorldEntryTakesTheCharacterPreviewsPlacesFromTheSelectScene)
{
    CFileDataManager files;
    CZoneTableFixture zones;
    int error = -1;
    ASSERT_EQ(BuildGameTaskTreeWith(files, error), 1);
    IWorldEntryServices& services = GetWorldEntryServices();
    for (int32_t index = -1; index <= kSelectPlaceCount; ++index) {
        SCOPED_TRACE(index);
        S_VECTOR4 position = {7.0f, 7.0f, 7.0f, 7.0f};
        S_VECTOR4 direction = position;
        const bool known = index >= 0 && index < kSelectPlaceCount;
        ASSERT_EQ(known, services.GetPreviewPlacement(index, position, direction));
        if (!known)
            continue;
        const S_SCENE_PLACE place = GetSelectPlace(index);
        EXPECT_FLOAT_EQ(position.x, place.x);
        EXPECT_FLOAT_EQ(position.z, place.z);
        EXPECT_FLOAT_EQ(position.w, 1.0f);
        // The facing's unit direction on the ground, as the preview places its actors.
        const int32_t* milli = g_anDirectionTableMilli[place.nFacing % 180];
        EXPECT_NEAR(direction.x, milli[0] / 1000.0f, 1e-3f);
        EXPECT_NEAR(direction.z, milli[2] / 1000.0f, 1e-3f);
        EXPECT_FLOAT_EQ(direction.w, 0.0f);
    }
    UnloadGameData();
}

// The UI services the set-up installs are also the cursor's context: its frame delays count the
// application's clock sample, not the system clock.
TEST_F(CGameSetupTest, TheInstalledCursorContextAnswersTheApplicationsClockSample)
{
    CFileDataManager files;
    CZoneTableFixture zones;
    int error = -1;
    ASSERT_EQ(BuildGameTaskTreeWith(files, error), 1);
    const IUICursorContext& cursor = GetGameCursorContext();
    const uint32_t saved = GetAppTimeMs();
    for (const uint32_t sample : {0u, 12345u, static_cast<uint32_t>(GetTickCount()) + 0x40000000u}) {
        SetAppTimeMs(sample);
        EXPECT_EQ(cursor.GetTimeMs(), sample);
    }
    SetAppTimeMs(saved);
    UnloadGameData();
}

// The resolution page's choice of another windowed size, with the set-up's hooks on the graphics
// task: the window comes back after the device reset where the user had moved it, not where it
// stood when the program started.
TEST(GameSetupDisplayMode, AWindowedSizeChangeKeepsTheWindowWhereTheUserMovedIt)
{
    const S_USER_OPTIONS saved = g_UserOptions;
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_UserOptions.FullScreen = 0;
    g_UserOptions.DisplayWidth = 64;
    g_UserOptions.DisplayHeight = 48;
    CBenchmarkApp app;
    ASSERT_EQ(&app, GetBenchmarkApp());
    testing_support::TestWindow window(64, 48, L"Calyxo window position test");
    CWnd frame(window.Handle());
    app.m_pMainWnd = &frame;
    ASSERT_EQ(0, g_GraphicsTask.Create({window.Handle(), 0, 64, 48, 1}));
    InstallGraphicsHooks();

    ::SetWindowPos(window.Handle(), nullptr, 130, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    testing_support::TestWindow::PumpMessages();
    IDisplayModeDevice& device = GetGraphicsDisplayDevice();
    S_DISPLAY_MODE_ENTRY first{};
    first.nWindowed = 1;
    first.nOne = 1;
    first.combo.nWidth = 64;
    first.combo.nHeight = 48;
    first.combo.nFormat = D3DFMT_X8R8G8B8;
    S_DISPLAY_MODE_ENTRY second = first;
    second.combo.nWidth = 80;
    second.combo.nHeight = 60;
    const CDisplayModeList list = {first, second};
    BuildDisplayModeOptions(list, &device);
    g_DisplayModeOptions.nSelected = 1;
    ApplyDisplayModeOption(list, &device);
    g_GraphicsTask.UpdateState();
    testing_support::TestWindow::PumpMessages();

    EXPECT_FALSE(g_GraphicsTask.IsResetPending());
    RECT rc = {};
    ASSERT_TRUE(::GetWindowRect(window.Handle(), &rc));
    EXPECT_EQ(130, rc.left);
    EXPECT_EQ(70, rc.top);

    g_GraphicsTask.Shutdown();
    g_GraphicsTask.SetHooks(S_GRAPHICS_HOOKS{});
    FreeDisplayModeOptions();
    app.m_pMainWnd = nullptr;
    g_UserOptions = saved;
}

}  // namespace CALYXO_TEST_FILE
