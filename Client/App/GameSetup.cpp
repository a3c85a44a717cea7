#include "Client/App/GameSetup.h"

#include "Client/App/Services/GameDialogLinks.h"
#include "Client/App/Sources/GameInventorySource.h"
#include "Client/App/Sources/GameCodeLevelSource.h"
#include "Client/App/Sources/GameStorageSource.h"
#include "Client/App/Sources/GameTradeSource.h"
#include "Client/App/Sources/GameClanSource.h"
#include "Client/App/Sources/GameClanRelationSource.h"
#include "Client/App/Sources/GamePartySource.h"
#include "Client/App/Services/GameRaidServices.h"
#include "Client/App/Sources/GameFormationSource.h"
#include "Client/App/Sources/GameMatchSource.h"
#include "Client/App/Sources/GameRaidMissionSource.h"
#include "Client/App/Sources/GameSearchSource.h"
#include "Client/App/Sources/GameDestinationSource.h"
#include "Client/App/Sources/GameEntryTrackerSource.h"
#include "Client/App/Sources/GameFieldMapSource.h"
#include "Client/App/Sources/GameMatchMapSource.h"
#include "Client/App/Services/GameAccountProfile.h"
#include "Client/App/Sources/GameCharacterPreviewSource.h"
#include "Client/App/Sources/GameCharacterMakeSource.h"
#include "Client/App/Sources/GameFriendSource.h"
#include "Client/App/Sources/GameIgnoreSource.h"
#include "Client/App/Sources/GamePopupSource.h"
#include "Client/App/Sources/GameTooltipSources.h"
#include "Client/App/Sources/GameSkillSlotSource.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModelKinds.h"
#include "Client/Actor/Models/ResourceMotionEngine.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/Drawing/BlobShadowModule.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Drawing/GameActorDrawHost.h"
#include "Client/Actor/Drawing/GameMarkerDrawHost.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/GameMapCollision.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/Drawing/ShadowMapModule.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/App/Benchmark/PresetChooserWindow.h"
#include "Client/App/Benchmark/ScreenshotWriter.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/EventBus.h"
#include "Client/App/Services/GameEnvironmentHost.h"
#include "Client/App/Services/GameMenuServices.h"
#include "Client/App/Services/GameLoginFlowHost.h"
#include "Client/App/Sources/GamePreGameSource.h"
#include "Client/App/Services/GameModelScene.h"
#include "Client/App/Services/GameOwnPlayerWindows.h"
#include "Client/App/Services/GameOverlayWorld.h"
#include "Client/App/Services/GameSceneEventWorld.h"
#include "Client/App/Services/GameSoundWorld.h"
#include "Client/App/Services/GameSkillBookPlayer.h"
#include "Client/App/Sources/GamePlayerStatusSource.h"
#include "Client/App/Sources/GameTargetSource.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/WorldEntryServices.h"
#include "Client/GameState/WorldEntryTask.h"
#include "Client/Net/Handlers/Items/InventoryHandlers.h"
#include "Client/Net/Handlers/PartyRaid/PartyMemberDirectory.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/Handlers/SocketGameConnection.h"
#include "Client/Net/Handlers/TargetsSkills/TargetRequests.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/RootTask.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Sound/SoundWorld.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Base/StartupSwitches.h"
#include "Client/App/AppHelpers.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"
#include "Client/UI/Windows/TargetAction/Controller50005.h"
#include "Client/UI/Windows/Formation/FormationController.h"
#include "Client/UI/Windows/Formation/FormationSkillController.h"
#include "Client/UI/Windows/Match/Controller50017.h"
#include "Client/UI/Windows/RaidMission/Controller5001D.h"
#include "Client/UI/Windows/Search/Controller50011.h"
#include "Client/UI/Windows/Search/Controller5001F.h"
#include "Client/UI/Windows/MatchMap/Controller5001C.h"
#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/Destination/DestinationController.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerController.h"
#include "Client/UI/UIManagerServices.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/Target/TargetController.h"
#include "Client/UI/Input/UIImeWindow.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/CodeLevel/CategoryListController.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelController.h"
#include "Client/UI/Windows/CodeLevel/EquipmentValueController.h"
#include "Client/UI/Windows/Clan/ClanController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationController.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/Windows/Storage/StorageController.h"
#include "Client/UI/Windows/Trade/TradeController.h"
#include "Client/Visual/Cameras/ActorCameraView.h"
#include "Client/Visual/Field/FieldPlacedObjects.h"
#include "Client/Visual/Field/MapObjects.h"
#include "Client/Visual/Field/PlacedEmitters.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/App/Services/GameEffectModule.h"
#include "Client/Visual/Effects/EffectRenderModule.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/GameScreenPicking.h"
#include "Client/Visual/Overlay/FloatingTexts.h"
#include "Client/Visual/Overlay/WorldOverlay.h"
#include "Client/UI/Windows/Friend/Controller50008.h"
#include "Client/UI/Windows/Friend/FriendController.h"
#include "Client/UI/Windows/Ignore/IgnoreController.h"
#include "Client/UI/Windows/Macro/MacroController.h"

#include <initializer_list>
#include <optional>

// Position of the screen brightness (1 to 100, 50 draws no overlay) in the user option block.
constexpr int kBrightnessOption = 165;

// The request router (12, 0), one of the program's static tasks.
CNetRequestTask g_NetRequestTask;

namespace {

class CRootTaskServices : public IRootTaskServices {
public:
    void CancelAndWaitForFileLoads() override
    {
        if (CBenchmarkApp* app = GetBenchmarkApp()) {
            app->CancelAllFileLoads();
            app->WaitForFileLoaderIdle(0);
        }
    }
    CTaskNode* GetUIManagerTask() override { return &g_UIManager; }
    CTaskNode* GetWorldEntryTask() override { return &g_WorldEntryTask; }
    void ResetRenderModeWords() override { g_GraphicsTask.ResetModeWords(); }
    void SetGraphicsCompletionMessage(const S_TASK_MESSAGE& msg) override { g_GraphicsTask.SetCompletionMessage(msg); }
    void ClearPendingRequests() override
    {
        // The application's pending requests, which the request router registers serials in.
        if (CPendingRequests* pending = g_NetRequestTask.GetPendingRequests())
            pending->Clear();
    }
    void ActivateWorldTasks() override
    {
        ActivateEnvironmentTask();
        ActivateFieldTask();
        ActivateActorTask();
        g_GraphicsTask.SetWorldFlagWords();
    }
    void ResetSceneEvents() override { CSceneEventTask::Reset(); }
    void StartWorldMusic() override
    {
        if (GetSoundManager().HasLock())
            GetSoundManager().EnterWorldMusic();
    }
    void ClearGameState() override { g_GameStateTask.ClearGameState(); }
    void ClearSkillBook() override { g_GameStateTask.GetSkillBook().ClearRecords(); }
    void StopAllSounds() override { GetSoundManager().StopAll(); }
    bool ReleaseIdleConnection() override
    {
        CBenchmarkApp* app = GetBenchmarkApp();
        if (!app)
            return false;
        CGameClientSocket& socket = app->GetSocket();
        const int state = socket.GetConnectionState();
        if (state == 1 || state == 2)
            return false;
        socket.ReleaseContext();
        // The session is over: the application's connection state goes back to none.
        app->SetConnectionState(0);
        return true;
    }
};

CRootTaskServices s_RootServices;

// Where the game state's actors send their detail requests and position queries.
CSocketGameConnection s_GameConnection;
// Party chat lines name their sender from the party manager.
CPartyMemberDirectory s_PartyMembers(g_GameStateTask);

// What the world entry asks of the graphics, sound, UI and benchmark parts.
class CWorldEntryServices : public IWorldEntryServices {
public:
    void SetGraphicsCompletionMessage(const S_TASK_MESSAGE& msg) override { g_GraphicsTask.SetCompletionMessage(msg); }
    void ResetSceneEvents() override { CSceneEventTask::Reset(); }
    void StopActorSounds(uint32_t actorId) override { GetSoundManager().StopActorSounds(actorId); }
    void StopAllActorSounds() override { GetSoundManager().StopAllActorSounds(); }
    // The UI's main panel is the HUD root: until a HUD sets it, the entry asks for it.
    bool HasMainPanel() override { return g_UIManager.GetHudRoot() != nullptr; }
    void SetWeather(int32_t weather) override { g_EnvironmentTask.SetWeather(weather); }
    void SetTimeOfDay(int32_t day, int32_t hour, int32_t minute) override { g_EnvironmentTask.SetDate(day, hour, minute); }
    void ActivateWorldTasks() override
    {
        ActivateEnvironmentTask();
        ActivateFieldTask();
        ActivateActorTask();
    }
    void StartBenchmarkRun() override { ::StartBenchmarkRun(); }
    void SetFrameCounting(int on) override { SetBenchmarkFrameCounting(on != 0); }
    void AttachFollowCamera(CActor& actor) override { ::AttachFollowCamera(actor); }
    // The character preview's places are its select scene's: 0 to 2 the row, 3 the place in
    // front where the world-entry double stands. Other indexes name no place.
    bool GetPreviewPlacement(int32_t index, S_VECTOR4& position, S_VECTOR4& direction) override
    {
        if (index < 0 || index >= kSelectPlaceCount)
            return false;
        GetScenePlaceVectors(GetSelectPlace(index), position, direction);
        return true;
    }
};

CWorldEntryServices s_WorldEntryServices;

// What the UI asks of the program around it, answered through the UI manager; a frame being shot
// without the interface leaves the UI tree undrawn.
class CGameUIServices : public CUIManagerServices {
public:
    using CUIManagerServices::CUIManagerServices;
    bool IsScreenshotWithoutUI() const override { return ::IsScreenshotWithoutUI(); }
    // The pick cursor follows the game state's target selector: its mode 2 (friendly players)
    // and 3 (hostile characters) choose the two target shapes.
    int GetTargetSelectorState() const override { return g_GameStateTask.m_TargetSelector.GetMode(); }
};
CGameUIServices s_UIServices(g_UIManager);
CGameSoundWorld s_SoundWorld;
CGameSceneEventWorld s_SceneEventWorld;
CGameSkillBookPlayer s_SkillBookPlayer;
CGameOverlayWorld s_OverlayWorld;
CGameModelScene s_ModelScene;
CGameOwnPlayerWindows s_OwnPlayerWindows;
CFieldPlacedObjects s_FieldPlacedObjects(g_MapObjects);
CFieldMapObjectCreator s_MapObjectCreator(g_MapObjects);
CResourceMotionEngine s_MotionEngine;

// The neighbours that the cameras query, installed for the game and taken back at shut-down.
void InstallWorldQueries()
{
    SetActorModels(&g_ActorTask);
    SetActorLookTables(&g_ActorTask);
    SetMotionEngine(&s_MotionEngine);
    SetActorCamera(&g_ActorCameraView);
    SetActorLookup(&g_GameStateTask);
    SetActorWorld(&g_GameStateTask);
    SetMapCollision(&g_MapCollision);
    SetGraphicsState(&g_GraphicsTask);
    SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return g_CameraTask.GetCamera(slot); });
    SetFieldScene(&g_FieldTask);
    SetPlacedObjectBuilder(&g_MapObjects);
    SetPlacedObjects(&s_FieldPlacedObjects);
    SetPlacedEmitters(&GetGamePlacedEmitters());
    SetFieldEffects(&GetGamePlacedFieldEffects());
    SetMapObjectCreator(&s_MapObjectCreator);
    InstallSoundWorld(&s_SoundWorld);
    g_SceneEventTask.SetWorld(&s_SceneEventWorld);
    SetConditionEffectPoster([](int32_t actorId) { g_SceneEventTask.ApplyAllSkillEffects(actorId); });
    SetOwnPlayerWindows(&s_OwnPlayerWindows);
    SetSkillBookPlayer(&s_SkillBookPlayer);
    SetOverlayWorld(&s_OverlayWorld);
    SetWorldOverlayCreator(CreateWorldOverlay);
    SetActorModuleCreator(CreateGameActorModule);
    SetMarkerModuleCreator(CreateGameMarkerModule);
    SetEffectModuleCreator(CreateGameWorldEffectModule);
    SetShadowModuleCreators(CreateGameShadowMapModule, CreateGameBlobShadowModule);
    SetUIModelScene(&s_ModelScene);
    SetActorCueSoundHook([](uint32_t soundId, uint32_t actorId) { GetSoundManager().PlayActorSound(soundId, actorId); });
    SetActorSlotTargetHook([](int32_t slot, int32_t actorId) {
        if (CGameCamera* camera = g_CameraTask.GetCamera(slot))
            camera->SetTarget(actorId, 0);
    });
    // A click on an actor's name picks the actor.
    SetModelNameHitTest([](int32_t x, int32_t y, int32_t actorId) { return g_FloatingTexts.HitTestName(x, y, actorId); });
    S_FLOATING_TEXT_HOOKS hooks = g_FloatingTexts.GetHooks();
    hooks.pfnRandom = RandomInt;
    g_FloatingTexts.SetHooks(hooks);
}

void RemoveWorldQueries()
{
    SetActorModels(nullptr);
    SetActorLookTables(nullptr);
    SetActorCamera(nullptr);
    SetActorLookup(nullptr);
    SetActorWorld(nullptr);
    SetMapCollision(nullptr);
    SetGraphicsState(nullptr);
    SetFieldCameraLookup(nullptr);
    SetFieldScene(nullptr);
    SetPlacedObjects(nullptr);
    SetPlacedEmitters(nullptr);
    SetFieldEffects(nullptr);
    s_MapObjectCreator.ClearObjects();
    SetMapObjectCreator(nullptr);
    // The placed objects let their models and textures go while their builder and the device
    // are still there.
    g_MapObjects.RemoveAllMapObjects();
    g_ObjectListCache.Clear();
    SetPlacedObjectBuilder(nullptr);
    InstallSoundWorld(nullptr);
    g_SceneEventTask.SetWorld(nullptr);
    SetConditionEffectPoster(nullptr);
    SetOwnPlayerWindows(nullptr);
    SetSkillBookPlayer(nullptr);
    SetWorldOverlayCreator(nullptr);
    SetActorModuleCreator(nullptr);
    SetMarkerModuleCreator(nullptr);
    SetEffectModuleCreator(nullptr);
    SetShadowModuleCreators(nullptr, nullptr);
    SetUIModelScene(nullptr);
    SetActorSlotTargetHook(nullptr);
    SetActorCueSoundHook(nullptr);
    SetModelNameHitTest(nullptr);
    SetOverlayWorld(nullptr);
    g_FloatingTexts.Clear();
    // Last: the map objects and models let go of their motions through it above.
    SetMotionEngine(nullptr);
}

} // namespace

// What the graphics task asks of the camera, the cursor and the main window around a reset.
void InstallGraphicsHooks()
{
    S_GRAPHICS_HOOKS hooks;
    hooks.pfnSetCameraAspects = [](float aspect) { g_CameraTask.SetAspect(aspect); };
    hooks.pfnOnDeviceLost = [] { g_UICursor.Release(); };
    hooks.pfnOnDeviceReset = [] { g_UICursor.Load(200); };
    hooks.pfnPrepareWindow = [](int fullScreen, int width, int height) {
        if (CBenchmarkApp* app = GetBenchmarkApp())
            app->SetWindowMode(app->m_pMainWnd, fullScreen, width, height);
    };
    hooks.pfnRestoreWindow = [](int fullScreen, int width, int height) {
        if (CBenchmarkApp* app = GetBenchmarkApp())
            app->RestoreWindowMode(app->m_pMainWnd, fullScreen, width, height);
    };
    hooks.pfnSaveWindowPosition = [] {
        if (CBenchmarkApp* app = GetBenchmarkApp())
            app->SaveWindowPosition(app->m_pMainWnd);
    };
    hooks.pfnLoadMapBlocks = [](uint32_t terrainBlockSet, uint32_t objectBlockSet) {
        g_MapCollisionManager.Clear();
        if (g_MapCollisionManager.LoadMainCollision(terrainBlockSet))
            g_MapCollisionManager.LoadSecondCollision(objectBlockSet);
    };
    hooks.pfnUpdateSound = [](float frames) { GetSoundManager().Update(frames); };
    hooks.pfnEnterSoundArea = [](uint32_t zone) { GetSoundManager().EnterArea(zone); };
    hooks.pfnStopSound = [] { GetSoundManager().Stop(); };
    hooks.pfnReleaseSound = [] { GetSoundManager().Shutdown(); };
    g_GraphicsTask.SetHooks(hooks);
    g_EnvironmentTask.SetServices(&GetGameEnvironmentHost());
    g_SceneRenderTask.SetCameraLookup([](int slot) -> qel2::CCamera* { return g_CameraTask.GetCamera(slot); });
}

namespace {

// The window controllers built so far, one row each: a window's feature adds the row of its
// controller class here. The controller hub makes them when the UI manager builds its table;
// every other id keeps the stand-in.
struct S_WINDOW_CONTROLLER {
    int32_t nId;
    UIControllerFactory pfnMake;
};

void RegisterWindowControllers()
{
    const std::initializer_list<S_WINDOW_CONTROLLER> controllers = {
        {CInventoryController::kControllerId, MakeInventoryController},
        {CPlayerStatusController::kId, &MakePlayerStatusController},
        {CTargetController::kId, &MakeTargetController},
        {kTaskTargetAction.nId, MakeController50005},
        {kTaskSkillSlots.nId, MakeSkillSlotController},
        {CPartyController::kId, &MakePartyController},
        {CClanController::kId, &MakeClanController},
        {CClanRelationController::kId, &MakeClanRelationController},
        {kTaskFriendController.nId, &MakeFriendController},
        {kTaskController50008.nId, &MakeController50008},
        {kTaskController50016.nId, &MakeController50008},
        {CStorageController::kControllerId, &MakeStorageController},
        {CTradeController::kControllerId, &MakeTradeController},
        {kTaskCodeLevelController.nId, &MakeCodeLevelController},
        {kTaskEquipmentValueController.nId, &MakeEquipmentValueController},
        {kTaskCategoryListController.nId, &MakeCategoryListController},
        {kTaskMacroController.nId, &MakeMacroController},
        {CIgnoreController::kControllerId, &MakeIgnoreController},
        {CFormationSkillController::kControllerId, &MakeFormationSkillController},
        {CFormationController::kControllerId, &MakeFormationController},
        {CController5001D::kControllerId, &MakeController5001D},
        {CController5001C::kControllerId, &MakeController5001C},
        {CFieldMapController::kId, &MakeFieldMapController},
        {CController50017::kControllerId, &MakeController50017},
        {CController50011::kControllerId, &MakeController50011},
        {CController5001F::kControllerId, &MakeController5001F},
        {CEntryTrackerController::kControllerId, &MakeEntryTrackerController},
        {CDestinationController::kControllerId, &MakeDestinationController},
    };
    for (const S_WINDOW_CONTROLLER& controller : controllers)
        g_UIControllerManager.RegisterControllerFactory(controller.nId, controller.pfnMake);
}

void Attach(CTaskNode& task)
{
    task.SetFlags(TASK_FLAG_KEPT);
    g_RootTask.AddChild(&task);
}

} // namespace

int InitUIFont()
{
    return g_UIFont.Init() ? 1 : 0;
}

void LoadUIImages(IFileDataManager& files)
{
    std::wstring folder;
    GetProgramFolder(folder);
    // The UI textures are archive entries: the cache's default source reads them from the
    // same archive as the image tables.
    g_UITextureCache.SetFileDataManager(&files);
    g_UIImageTable.Load(&files);
    g_UIImageTable.LoadTextureList(&files, false, folder, g_UITextureCache);
}

void ReleaseUIRendererCaches()
{
    g_UIRenderer.ReleaseCaches();
}

IUICursorContext& GetGameCursorContext()
{
    return s_UIServices;
}

IRootTaskServices& GetRootTaskServices()
{
    return s_RootServices;
}

int GetBrightnessOption()
{
    return g_UserOptions.OptionBytes[kBrightnessOption];
}

void StepScreenshot()
{
    GetScreenshotWriter().Step();
}

int BuildGameTaskTree(int& error)
{
    CBenchmarkApp* app = GetBenchmarkApp();
    if (!app)
        return 0;
    g_NetRequestTask.SetSocket(&app->GetSocket());
    g_NetRequestTask.SetPendingRequests(&app->GetPendingRequests());
    InstallRequestGroups(g_NetRequestTask);
    InstallItemMessages();
    SetChatMemberDirectory(&s_PartyMembers);
    s_GameConnection.SetSocket(&app->GetSocket());
    s_GameConnection.SetPendingRequests(&app->GetPendingRequests());
    g_GameStateTask.SetConnection(&s_GameConnection);
    // The login flow and the login requests reach the application here; only the UI's login
    // events start the flow.
    // Both hold the application they serve, so they are made anew for each application that is
    // set up (a test process sets up one after another); a static bound to the first would call
    // into a destroyed one.
    static std::optional<CGameLoginFlowHost> s_LoginHost;
    static std::optional<CGamePreGameSource> s_PreGameSource;
    s_PreGameSource.reset();
    s_LoginHost.emplace(*app);
    SetLoginFlowHost(&*s_LoginHost);
    SetRequestGroupHost(&*s_LoginHost);
    s_PreGameSource.emplace(*app, *s_LoginHost);
    SetPreGameSource(&*s_PreGameSource);
    g_PlayerController.SetConnection(&app->GetSocket(), &app->GetPendingRequests());
    g_PlayerController.SetTargetRefresher([] { RefreshTargetPosition(g_NetRequestTask, g_GameStateTask); });
    g_GameStateTask.m_TargetSelector.SetSocket(&app->GetSocket());
    return BuildGameTaskTreeWith(app->GetFileDataManager(), error);
}

int BuildGameTaskTreeWith(IFileDataManager& files, int& error)
{
    g_RootTask.SetServices(&s_RootServices);
    g_RootTask.DestroyChildren(1);
    g_CameraTask.SetFileDataManager(&files);
    g_GraphicsTask.SetCameraTask(&g_CameraTask);
    g_GraphicsTask.SetFieldTask(&g_FieldTask);
    g_GraphicsTask.SetScreenPicking(&g_GameScreenPicking);
    InstallGraphicsHooks();
    InstallWorldQueries();

    if (!InitUIFont()) {
        error = 17;
        return 0;
    }
    // The text tables' results are not checked: a missing table leaves its texts empty.
    LoadTextTable1(files);
    LoadTextTable2(files);
    LoadTextTable3(files);
    LoadTextTable4(files);
    LoadTextIndex(files);
    g_DataTableRegistry.Load(files);

    Attach(g_NetRequestTask);
    Attach(g_GameStateTask);
    g_GameStateTask.SubscribeEvents();
    g_GameStateTask.SetNoticeTextTask(&g_NetRequestTask.GetNoticeTexts());
    g_NetRequestTask.GetNoticeTexts().SetSink(&GetGameNoticeRedelivery());
    // The world-entry task joins the tree at the root's first reset.
    SetWorldEntryServices(&s_WorldEntryServices);
    CWorldEntryTask::SubscribeEvents();

    Attach(g_PlayerController);
    const S_TASK_MESSAGE start(kTaskPlayerControl, TASK_KIND_NONE, 0);
    if (static_cast<CTaskNode&>(g_PlayerController).HandleMessage(start) == 0)
        return 0;

    Attach(g_SceneEventTask);
    // The preview task idles (state 0, switched off) until the root's command 3 opens the select
    // scene.
    Attach(g_CharacterPreviewTask);
    g_EventBus.Subscribe(kEventOwnPlayerPlaced,
                         S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_TO_WORLD), 0);

    Attach(g_GraphicsTask);
    g_GraphicsTask.SetActorTask(&g_ActorTask);
    g_GraphicsTask.SetEffectTask(&g_EffectCommandTask, &g_EffectCommandTask);
    g_EffectCommandTask.SetFileDataManager(&files);
    PrepareActorTask(&files);
    CEffectCommandTask::SubscribeEvents();

    if (g_GraphicsTask.HasDevice()) {
        g_UICursor.Configure(&files, UseHardwareCursor() == 1, &s_UIServices);
        if (!g_UICursor.Load(200)) {
            error = 18;
            return 0;
        }
        g_UICursor.SetShape(1, 1, nullptr);
    }
    LoadUIImages(files);
    // The start screen's buttons are its only controls: Data that cannot give their pictures
    // leaves the game unable to run, as an unreadable index table does.
    if (g_GraphicsTask.HasDevice() && !CPresetChooserWindow::LoadButtonImages()) {
        error = 0;
        return 0;
    }

    if (CBenchmarkApp* app = GetBenchmarkApp())
        s_UIServices.SetMainWindow(app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr);
    s_UIServices.SetSoundPlayer([](int soundId) { GetSoundManager().PlayInterfaceSound(static_cast<uint32_t>(soundId)); });
    SetUIServices(&s_UIServices);
    InstallGameMenuServices();
    InstallGameDialogLinks();
    InstallGamePopupWindows();
    InstallGameInventorySource();
    InstallGameStorageSource();
    InstallGameTradeSource();
    InstallGameCodeLevelSource();
    InstallGamePlayerStatus();
    InstallGameTargetSource();
    InstallGameTooltipSources();
    InstallGameSkillWindows();
    InstallGamePartySource();
    InstallGameRaidServices();
    InstallGameFormationSource();
    InstallGameRaidMissionSource();
    InstallGameSearchSource();
    InstallGameMatchMapSource();
    InstallGameFieldMapSource();
    InstallGameEntryTrackerSource();
    InstallGameDestinationSource();
    InstallGameMatchSource();
    InstallGameClanSource();
    InstallGameClanRelationSource();
    InstallGameFriendSource();
    InstallGameIgnoreSource();
    InstallGameCharacterPreviewSource();
    InstallGameCharacterMakeSource();
    InstallGameAccountData(&files);
    InstallBenchmarkScoreDrawer();
    RegisterWindowControllers();
    Attach(g_UIManager);
    g_UIManager.BuildUI();
    g_UIManager.Show();
    // The game UI is up: the inventory controller runs from here, its cooldown sweeps each frame.
    // The raid's three controllers and the match controller have no window to open them, so they
    // run from here as well: the grid refresh, the offer list and blink, the formation skills'
    // per-frame step, the raid mission's clock and the match's message line.
    for (int32_t id : {CInventoryController::kControllerId, CFormationController::kControllerId,
                       CFormationSkillController::kControllerId, CController5001D::kControllerId,
                       CController50017::kControllerId})
        if (CUIController* controller = g_UIControllerManager.GetController(id))
            controller->Activate();
    CUIImeWindow::Build();

    GetSoundManager().LoadTables();

    g_DelayedMessageTask.SetFlags(TASK_FLAG_KEPT);
    g_DelayedMessageTask.SetPriority(1008);
    g_RootTask.AddChild(&g_DelayedMessageTask);

    PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, 1));
    return 1;
}

void UnloadGameData()
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->CancelAllFileLoads();
    // The actors go now, as the world's clean-up lets them go, while everything they reach is
    // still there: the schedule map is built after the game state and so is destroyed before
    // it, and an actor left for the game state's destructor would erase from a map that is gone.
    g_GameStateTask.ClearGameState();
    g_DataTableRegistry.Unload();
    g_UICursor.Release();
    g_EventBus.Clear();
    // The score window's parts live in the UI tree that goes with the task tree: let them go
    // first, so that nothing keeps pointing at them.
    FreeScoreWindowParts();
    g_RootTask.DestroyChildren(1);
    g_CameraTask.SetFileDataManager(nullptr);
    g_UITextureCache.SetFileDataManager(nullptr);
    InstallGameAccountData(nullptr);
    RemoveWorldQueries();
    RemoveGameDialogLinks();
    RemoveGameTooltipSources();
    RemoveGamePopupWindows();
    RemoveGameSkillWindows();
    RemoveGameInventorySource();
    RemoveGameStorageSource();
    RemoveGameTradeSource();
    RemoveGameCodeLevelSource();
    RemoveGamePlayerStatus();
    RemoveGameTargetSource();
    RemoveGamePartySource();
    RemoveGameRaidServices();
    RemoveGameFormationSource();
    RemoveGameCharacterPreviewSource();
    RemoveGameCharacterMakeSource();
    RemoveGameRaidMissionSource();
    RemoveGameSearchSource();
    RemoveGameMatchMapSource();
    RemoveGameFieldMapSource();
    RemoveGameEntryTrackerSource();
    RemoveGameDestinationSource();
    RemoveGameMatchSource();
    RemoveGameClanSource();
    RemoveGameClanRelationSource();
    RemoveGameFriendSource();
    RemoveGameIgnoreSource();
    g_NetRequestTask.GetNoticeTexts().SetSink(nullptr);
    SetWorldEntryServices(nullptr);
    UnloadTextTable1();
    UnloadTextTable2();
    UnloadTextTable3();
    UnloadTextTable4();
}
