// The benchmark's four generated runs played inside the real application: its main window,
// message loop, frame pacing, network steps, task tree and game socket. The replay is started as
// the start screen starts it, and the runs play through to the finished flag within their
// recorded time, without any network connection. Keys typed on the desktop (sent by xdotool, as
// a user would type them) move and turn the own player in the first run's scene. A program of its
// own, so that the application starts in a fresh process as the real one does.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Data/UserOptions.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/ObjectModel.h"
#include "Client/Actor/MobileActor/SplinePath.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/Drawing/ActorRenderModule.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Collision/CollisionBlocks.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/GameMapCollision.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/WorldEntryTask.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Sound/SoundManager.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Base/EventBus.h"
#include "Client/Replay/SceneScript.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Effects/EffectInstance.h"
#include "Client/Visual/Effects/GameEffectFamilies.h"
#include "Client/Visual/Effects/MarkerFamily.h"
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/GameState/PartyManager.h"
#include "tools/DataBuilder/Runs/SampleRaid.h"
#include "Client/Visual/Cameras/FollowCamera.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Field/PlacedEmitters.h"
#include "Client/Visual/Field/PlacedObject.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/World/SampleField997.h"
#include "tools/DataBuilder/Runs/SampleMovement.h"
#include "tools/DataBuilder/Runs/SamplePathWalker.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataBuilder/World/SampleVillage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

uint32_t RecordedTenths(const std::vector<uint8_t>& s)
{
    // Sum of the record delays: the stream's length in tenths of a second.
    uint32_t total = 0;
    size_t pos = 4;
    while (pos + 5 <= s.size()) {
        total += static_cast<uint32_t>(s[pos] | s[pos + 1] << 8 | s[pos + 2] << 16 | s[pos + 3] << 24);
        const uint8_t kind = s[pos + 4];
        size_t size = 5;
        if (kind == 0)
            size = 9 + static_cast<size_t>(s[pos + 5] | s[pos + 6] << 8 | s[pos + 7] << 16 | s[pos + 8] << 24);
        else if (kind == 6)
            size = 29;
        else if (kind == 7)
            size = 17;
        else if (kind != 5)
            size = 9;
        pos += size;
    }
    return total;
}

// The day fraction (0 at 06:00) of the run's time as its scene script sets it.
float RunDayFraction(int run)
{
    const tools::SampleRunSky sky = tools::SampleRunSkyOf(run);
    const int hour = (sky.hour + 18) % 24;
    return (hour + sky.minute / 60.0f) / 24.0f;
}

class CReplayRunApp : public CBenchmarkApp {
public:
    explicit CReplayRunApp(std::wstring root) : m_Root(std::move(root))
    {
        const std::string script = tools::SampleReplayScript(0);
        const size_t at = script.find(",SET,");
        m_fFirstKeyX = at == std::string::npos ? 0.0f : std::stof(script.substr(at + 5));
    }

    const char* GetMutexName() override { return m_Mutex.c_str(); }
    const char* GetMainWindowClassName() override { return "Calyxo Replay Run Test MainFrame"; }
    bool OpenIndexTables() override { return m_Files.OpenIndexTables(m_Root); }
    void SaveProfile() override {}
    void ReportBootError(int code) override { m_nBootError = code; }

    BOOL OnIdleHook(LONG lCount) override
    {
        const BOOL more = CBenchmarkApp::OnIdleHook(lCount);
        const DWORD now = GetTickCount();
        // Once the start screen's zone 997 is entered: its listed objects have their nodes, the
        // field culls for camera slot 6 in the draw walk and finds zone 997's hillside in front of
        // the viewpoint, and the hillside's terrain pairs resolve to pieces of the field's meshes.
        if (!m_bFieldSeen && g_GraphicsTask.GetState() == 2 && ++m_nFramesInZone > 30) {
            m_bFieldSeen = true;
            const std::vector<tools::S_ODF_RECORD_DESC> listed = tools::SampleField997Objects();
            const std::vector<tools::S_SAMPLE_FIELD_KIND> kinds = tools::SampleFieldKinds();
            m_bFieldNodes = !listed.empty();
            // Each listed object hangs on its node, built with every model part of its kind.
            for (const tools::S_ODF_RECORD_DESC& o : listed) {
                const auto id = static_cast<int32_t>(o.nObjectId);
                m_bFieldNodes = m_bFieldNodes && g_RootTask.FindInTree(kTaskClassPlacedObject, id) != nullptr;
                const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const tools::S_SAMPLE_FIELD_KIND& k) {
                    return k.nKey == o.nPlacementKey;
                });
                const CFieldObjectTask* node = FindFieldObjectNode(id);
                const S_OBJECT_RECORD* record = node ? node->m_pAttachedRecord : nullptr;
                m_nBuiltObjects += kind != kinds.end() && record && record->pObject &&
                                   record->pObject->GetPartCount() == static_cast<int32_t>(kind->models.size());
            }
            m_nFieldSlot = g_FieldTask.GetCameraSlot();
            m_bFieldVisible = g_FieldTask.IsVisible();
            m_nStartBlocks = g_FieldTask.GetVisibleBlockCount();
            m_nStartLayers = VisibleBaseLayers();
            // The root's set-up after the entry: the world tasks run and the tint is on; the
            // scene draws for slot 6, which holds a camera, but nothing counts frames yet.
            m_nStartSceneSlot = g_SceneRenderTask.GetCameraSlot();
            m_bSlot6Camera = g_CameraTask.GetCamera(6) != nullptr;
            m_nStartTint = g_SceneRenderTask.GetTintOverlay();
            m_bWorldTasksOn = g_GraphicsTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW) &&
                              g_FieldTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
            m_nStartCount = static_cast<int32_t>(GetBenchmarkFrameCount());
            // The UI sheet's texture loads from the Data folder's archive.
            m_bUISheetLoads = g_UITextureCache.Load(0x03000000) && g_UITextureCache.FindById(0x03000000);
        }
        // The game set-up runs on the first posted message; the replay starts after it, once the
        // start screen is up (as its start button would start it).
        if (!m_bStarted && m_bFieldSeen && now - m_dwCreated > 500) {
            m_bStarted = true;
            m_dwStarted = now;
            StartBenchmarkReplay();
            m_bPlayingAfterStart = IsPacketPlaying();
            // The recorded player is the own player, found under the recorded id.
            CActor* own = g_GameStateTask.GetPlayer();
            m_nOwnKind = own ? own->GetKind() : 0;
            m_bOwnUnderRecordedId = own && g_GameStateTask.FindActor(GetReplayPlayerId()) == own;
            // Another actor of the first run, to be purged when the next run starts.
            m_bOtherCreated = g_GameStateTask.FindOrCreateActor(kOtherActor) != nullptr;
        }
        // Each run's world entry: command 5 moves the game state to 43 (a frame later) and the
        // entry's state 5 posts request 32770 to the router; the held-back replies of the stream
        // answer it and the entry goes on to its end.
        if (m_bStarted && !m_bDone && IsPacketPlaying()) {
            const int run = CPacketRecorder::Instance().GetRunIndex();
            if (run >= 0 && run < 4 && m_adwRunSeen[run] == 0)
                m_adwRunSeen[run] = now;
            const std::string step = std::to_string(run) + ":" + std::to_string(g_WorldEntryTask.GetState()) + "/" +
                                     std::to_string(g_GameStateTask.GetState());
            if (m_Steps.empty() || m_Steps.back() != step)
                m_Steps.push_back(step);
            const int16_t entry = g_WorldEntryTask.GetState();
            if (run >= 0 && run < 4 && entry >= 5 && g_GameStateTask.GetState() == CGameStateTask::kWorldState)
                m_abInWorld[run] = true;
            if (run >= 0 && run < 4)
                WatchRun(run, entry);
            for (S_POSTED_MESSAGE_NODE* q = PostedQueueBegin(); q != PostedQueueEnd(); q = q->pNext) {
                const S_TASK_MESSAGE& m = q->msg;
                if (m.GetTarget() == kTaskRequestRouter && m.nKind == TASK_KIND_DATA &&
                    m.nSubId == CWorldEntryTask::kRequestWorldValues && run >= 0 && run < 4) {
                    if (!m_abWorldValuesAsked[run])
                        m_adwAsked[run] = now;
                    m_abWorldValuesAsked[run] = true;
                }
            }
        }
        // The transitions are timed on the game's own clock: the sample taken at the start of the
        // last frame, which the frame's time step is measured from. A wall-clock reading taken after
        // the frame would shorten an interval by however long a loading frame took to run.
        const DWORD frameAt = static_cast<DWORD>(GetLoop().GetLastFrameTime());
        m_dwFrameStep = m_dwLastFrameAt && frameAt != m_dwLastFrameAt ? frameAt - m_dwLastFrameAt : 0;
        m_dwLastFrameAt = frameAt;
        if (m_bStarted && CPacketRecorder::Instance().GetRunIndex() == 0)
            TrackRunTransitions(frameAt);
        if (m_bStarted && !m_dwRun1At && CPacketRecorder::Instance().GetRunIndex() == 1) {
            m_dwRun1At = now;
            m_fLastAlpha = g_EffectCommandTask.GetFadeAlpha();
            m_nLastSlot = g_EffectCommandTask.GetCameraSlot();
        }
        if (m_bStarted && CPacketRecorder::Instance().GetRunIndex() == tools::kSampleRaidRun)
            WatchFormationMarker();
        if (m_bStarted && !m_bSwitchSeen && CPacketRecorder::Instance().GetRunIndex() == 1) {
            m_bSwitchSeen = true;
            m_bOtherPurged = g_GameStateTask.FindActor(kOtherActor) == nullptr;
            m_bOwnKept = g_GameStateTask.GetPlayer() != nullptr && g_GameStateTask.GetActorMap().GetCount() == 1;
        }
        if (m_bStarted && !m_bDone && (IsBenchmarkFinished() || RunsOverdue(now))) {
            m_bDone = true;
            m_dwFinished = now;
            m_bFinished = IsBenchmarkFinished();
            NextPhase(now);
            PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 0, tools::kSampleRunZone, 6));
        }
        if (m_nPhase > 0)
            RunAfterTheRuns(now);
        return more;
    }

    // The runs are given up once they have taken a minute longer than their recorded time and the
    // time the world entries held the stream back, the hold still going on included: on a loaded
    // machine a run's map loads slowly, and the stream waits for it.
    bool RunsOverdue(DWORD now) const
    {
        const int current = CPacketRecorder::Instance().GetRunIndex();
        DWORD held = 0;
        for (int run = 0; run < 4; ++run) {
            if (m_abWorldValuesAsked[run])
                held += m_adwAsked[run] - m_adwRunSeen[run];
            else if (run == current && m_adwRunSeen[run])
                held += now - m_adwRunSeen[run];
        }
        return now - m_dwStarted > m_dwRecordedMs + held + 60000;
    }

    // While the own group's formation stands in the raid run, the formation marker stands over the
    // own player: a live effect 100 units above it, updated by the effect task's frames.
    void WatchFormationMarker()
    {
        if (g_GameStateTask.GetPartyManager().GetGroupFormation(0) == 0)
            return;
        ++m_nFormationFrames;
        const CMarkerFamily& markers = static_cast<CGameEffectFamilies&>(GetGameEffectFamilies()).GetMarkers();
        CEffectInstance* marker = g_EffectCommandTask.FindEffect(markers.GetLinkHandle());
        CActor* own = g_GameStateTask.GetPlayer();
        qel2::CEffectObject* object = marker ? marker->GetObject() : nullptr;
        const qel2::CEffectContainer* container = object ? object->GetContainer(0) : nullptr;
        if (!own || !container || !marker->IsAlive() || markers.GetLinkedActor() != own->GetId())
            return;
        // The marker follows in the effect task's frame step; a step of the player after it in
        // the same frame may leave it that step behind.
        const S_MATRIX44& m = container->GetLocalMatrix();
        const float kStep = 30.0f;
        if (std::fabs(m.m[3][0] - own->m_vPosition.x) < kStep &&
            std::fabs(m.m[3][1] - (own->m_vPosition.y + 100.0f)) < kStep && std::fabs(m.m[3][2] - own->m_vPosition.z) < kStep)
            ++m_nMarkerFrames;
    }

    // What a run shows as it plays: the world entry's end (command 9 posts command 10), the
    // run's clock and weather change from the stream, the talkers' names, details and models,
    // and a chat line naming its sender.
    void WatchRun(int run, int16_t entry)
    {
        // The runs' hours and weather changes as the sample streams carry them.
        const tools::SampleRunSky sky = tools::SampleRunSkyOf(run);
        if (entry == 10)
            m_abEntered[run] = true;
        if (g_GameStateTask.GetGameHour() == sky.hour && g_GameStateTask.GetClockDay() == 120 + run)
            m_abClock[run] = true;
        if (g_GameStateTask.m_nWeather == sky.laterWeather)
            m_abWeather[run] = true;
        WatchSky(run);
        WatchMusic(run);
        WatchCharactersInView(run);
        WatchPlacedEmitters(run);
        WatchObjectActors(run);
        if (run == 0)
            WatchSeatedTalker();
        for (int i = 0; i < 3; ++i) {
            const uint32_t id = 0x01000010u + 4u * static_cast<uint32_t>(run) + static_cast<uint32_t>(i);
            CCharacter* talker = g_GameStateTask.FindCharacter(id);
            if (talker && talker->m_Name.text[0] != 0 && talker->AreDetailsLoaded() && talker->GetModel())
                m_anTalkersShown[run] |= 1 << i;
        }
        const S_CHAT_LINE& line = GetCategoryHandlers().GetChatLine();
        const uint32_t sender = static_cast<uint32_t>(line.senderId);
        if (line.kind == 3 && line.senderName.text[0] != 0 && sender >= 0x01000010u + 4u * run &&
            sender < 0x01000013u + 4u * run)
            m_abChatNamed[run] = true;
    }

    // The first run's third talker sits down (packed item 54) and stands up again (item 55):
    // while the server holds it seated it plays the resting motion (action 42, variant 6, flag
    // 1), whose hips stand well below those of the standing idle, and it stays in the picture.
    void WatchSeatedTalker()
    {
        CCharacter* talker = g_GameStateTask.FindCharacter(kThirdTalker);
        const CActorModel* model = talker ? talker->GetModel() : nullptr;
        S_VECTOR4 hips;
        if (!model || !model->HasModelData() || !model->GetNode1Position(hips))
            return;
        const float height = hips.y - model->m_vPosition.y;
        const int32_t* info = model->m_anMotionInfo;
        if (talker->m_nRestingHeld == 0) {
            if (m_bSeatSeen)
                m_bStoodAfterSeat = true;
            else if (info[0] == 42 && info[1] == 6 && info[2] == 0)
                m_fStandingHips = std::max(m_fStandingHips, height);
            return;
        }
        m_bSeatSeen = true;
        ++m_nSeatedFrames;
        // Measured against the standing idle seen before it sat down.
        if (height < 0.5f * m_fStandingHips)
            ++m_nLowFrames;
        if (info[0] == 42 && info[1] == 6 && info[2] == 1) {
            ++m_nSitMotionFrames;
        } else {
            std::snprintf(m_szSeatNote, sizeof(m_szSeatNote), "motion %d/%d/%d, posture %d, mode %d", info[0], info[1],
                          info[2], talker->GetPosture(), talker->m_nMovementMode);
        }
        const int32_t slot = g_SceneRenderTask.GetCameraSlot();
        const CGameCamera* camera = g_CameraTask.GetCamera(slot);
        if (camera && camera->TestSphere(40.0f, hips) == FRUSTUM_INSIDE)
            ++m_nSeatedInView;
    }

    // The run's object actors: the chest's state and its model's level once the server opens it,
    // and the path walker driven by its path in mode 17, how far it gets from where it starts
    // and how far it ever strays from the line through the path's points (horizontal units),
    // and its turn in place (mode 16) once it has halted.
    void WatchObjectActors(int run)
    {
        if (run == tools::kSampleChestRun) {
            CActor* actor = g_GameStateTask.FindActor(tools::kSampleChestActorId);
            CObjectActor* chest = actor ? AsObjectActor(actor) : nullptr;
            if (chest && chest->m_nObjectState == tools::kSampleChestOpenState) {
                m_bChestOpened = true;
                const auto* model = dynamic_cast<const CObjectModel*>(chest->GetModel());
                m_nOpenChestLevel = model ? model->GetLevel() : -1;
                m_bOpenChestDrawn = model && model->HasModelData();
            }
        }
        if (run != tools::kSamplePathRun)
            return;
        CActor* actor = g_GameStateTask.FindActor(tools::kSamplePathWalkerId);
        CMobileActor* walker = actor ? AsActorKinds1To17(actor) : nullptr;
        if (walker && walker->m_nMovementMode == 16)
            m_bWalkerTurned = true;
        if (!walker || !walker->GetSplinePath() || walker->m_nMovementMode != 17)
            return;
        m_bWalkerOnPath = true;
        const tools::SampleRunPlace at = tools::SampleRunPlaceOf(run);
        const tools::SampleMovementPlace place = {at.x, at.y, at.z, {}, 0};
        float points[tools::kSamplePathPoints][2];
        for (int i = 0; i < tools::kSamplePathPoints; ++i) {
            const tools::SampleSpot p = tools::SamplePathPoint(place, i);
            points[i][0] = p.x * 0.001f;
            points[i][1] = p.z * 0.001f;
        }
        const float x = walker->m_vPosition.x, z = walker->m_vPosition.z;
        m_fWalkerReach = std::max(m_fWalkerReach, std::hypot(x - points[1][0], z - points[1][1]));
        float nearest = 1e9f;
        for (int i = 0; i + 1 < tools::kSamplePathPoints; ++i) {
            const float ex = points[i + 1][0] - points[i][0], ez = points[i + 1][1] - points[i][1];
            float t = ((x - points[i][0]) * ex + (z - points[i][1]) * ez) / (ex * ex + ez * ez);
            t = std::min(1.0f, std::max(0.0f, t));
            nearest = std::min(nearest, std::hypot(x - points[i][0] - t * ex, z - points[i][1] - t * ez));
        }
        m_fWalkerStray = std::max(m_fWalkerStray, nearest);
        if (const CActorModel* model = walker->GetModel()) {
            m_bWalkerModel = true;
            m_fWalkerModelGap = std::max(m_fWalkerModelGap, std::hypot(model->m_vPosition.x - x, model->m_vPosition.z - z));
            m_fWalkerModelReach = std::max(m_fWalkerModelReach, std::hypot(model->m_vPosition.x - points[1][0],
                                                                           model->m_vPosition.z - points[1][1]));
        }
    }

    // The map's sound-and-effect points near the run's place: once the environment holds the
    // run's time, the lasting ones kept in the object table whose pooled effect instance exists
    // and is alive, each run's most at once.
    void WatchPlacedEmitters(int run)
    {
        if (std::fabs(g_EnvironmentTask.GetDayFraction() - RunDayFraction(run)) > 0.01f)
            return;
        int alive = 0;
        for (const auto& entry : GetGamePlacedEmitters().GetObjectTable()) {
            const CEffectInstance* instance = g_EffectCommandTask.FindEffect(entry.second.nEffectHandle);
            alive += instance != nullptr && instance->IsAlive();
        }
        m_anEmittersAlive[run] = std::max(m_anEmittersAlive[run], alive);
    }

    // While the follow camera takes the own player, the server's move carries the view: from the
    // frame the move starts, how far the own player's model and the camera's eye went.
    void WatchOwnPlayerMove(const CGameCamera& camera)
    {
        CActor* own = g_GameStateTask.GetPlayer();
        CMobileActor* mobile = own ? AsActorKinds1To17(own) : nullptr;
        const CActorModel* model = mobile ? mobile->GetModel() : nullptr;
        if (!model || !g_PlayerController.IsForcedMoveActive())
            return;
        if (!m_bOwnMoveSeen) {
            m_bOwnMoveSeen = true;
            m_vOwnMoveFrom = model->m_vPosition;
            m_vOwnMoveEye = camera.vEye;
        }
        auto apart = [](const S_VECTOR4& a, const S_VECTOR4& b) { return std::hypot(a.x - b.x, a.z - b.z); };
        m_fOwnMoved = std::max(m_fOwnMoved, apart(model->m_vPosition, m_vOwnMoveFrom));
        m_fEyeCarried = std::max(m_fEyeCarried, apart(camera.vEye, m_vOwnMoveEye));
    }

    // The people of the run in the picture: while the run's scene script drives the camera, the
    // follow camera follows the own player, and the actor render module collected this frame's
    // models; those of the run's talkers that are dressed (a look with its body model) and lie
    // whole inside the view frustum of the camera the scene draws with (a sphere of 90 units
    // around the middle of a figure 180 units tall) are counted, each run's best frame kept.
    void WatchCharactersInView(int run)
    {
        if (!GetSceneScript().IsRunning())
            return;
        auto* module = dynamic_cast<CGameActorRenderModule*>(g_SceneRenderTask.GetActorRenderer());
        const int32_t slot = g_SceneRenderTask.GetCameraSlot();
        const CGameCamera* camera = g_CameraTask.GetCamera(slot);
        if (!module || !camera)
            return;
        const CFollowCamera* follow = g_CameraTask.GetFollowCamera();
        if (follow && static_cast<uint32_t>(follow->GetTargetId()) == GetReplayPlayerId()) {
            m_abFollowsOwn[run] = true;
            WatchOwnPlayerMove(*camera);
        }
        int inView = 0;
        for (int32_t i = 0; i < module->GetCollectedCount(); ++i) {
            const CActorModel* model = module->GetCollected()[i].pModel;
            const uint32_t id = static_cast<uint32_t>(model->GetActorId());
            if (id == tools::kSampleChestActorId && model->HasModelData()) {
                S_VECTOR4 top;
                model->GetReferencePoint(top);
                m_abChestInView[run] = m_abChestInView[run] || camera->TestSphere(30.0f, top) == FRUSTUM_INSIDE;
            }
            const bool talker = id >= 0x01000010u + 4u * run && id < 0x01000013u + 4u * run;
            if (!talker || !model->GetLook() || !model->HasModelData())
                continue;
            S_VECTOR4 top;
            model->GetReferencePoint(top);
            const S_VECTOR4 middle = {top.x, top.y - 60.0f, top.z, 1.0f};
            inView += camera->TestSphere(90.0f, middle) == FRUSTUM_INSIDE;
        }
        m_anPeopleInView[run] = std::max(m_anPeopleInView[run], inView);
        if (inView == 0) {
            char note[200];
            std::snprintf(note, sizeof(note), "slot %d, eye (%.0f %.0f %.0f), target (%.0f %.0f %.0f), %d collected",
                          slot, camera->vEye.x, camera->vEye.y, camera->vEye.z, camera->vTarget.x, camera->vTarget.y,
                          camera->vTarget.z, module->GetCollectedCount());
            m_aViewNotes[run] = note;
        }
    }

    // The sky the run's scene script asks for: once the environment task holds the script's time
    // and weather, the brightness of the upper sky in that weather's gradient at that hour and
    // the weather's cloud cover.
    // The zone's time-of-day music: the main music stream takes up the night piece in slot 1
    // when the sun sets, and the area music (slot 0) again once the piece has played.
    void WatchMusic(int run)
    {
        CBgmPlayer& music = g_SoundManager.GetMusic();
        m_bMusicPlayer = m_bMusicPlayer || music.GetMainPlayer() != nullptr;
        const uint32_t id = music.GetMainMusicId();
        if (music.GetCurrentSlot() == 1 && id == tools::kSampleNightMusic)
            m_abNightPiece[run] = true;
        else if (music.GetCurrentSlot() == 1 && id == tools::kSampleDayMusic)
            m_abDayPiece[run] = true;
        else if (m_abNightPiece[run] && music.GetCurrentSlot() == 0 && id == tools::kSampleRunZoneMusic && music.GetSlot(1) == 0)
            m_abAreaMusicBack[run] = true;
    }

    void WatchSky(int run)
    {
        const int32_t kind = tools::SampleRunSkyOf(run).weather;
        const CEnvironmentTask& env = g_EnvironmentTask;
        if (m_abSkySeen[run] || env.GetWeatherKind() != kind || std::fabs(env.GetDayFraction() - RunDayFraction(run)) > 0.002f)
            return;
        m_abSkySeen[run] = true;
        uint32_t texels[32 * 32];
        BuildGradientTexels(env.GetTable(), texels, kind - 1);
        const int row = static_cast<int>(env.GetDayFraction() * 24.0f);
        float sum = 0.0f;
        for (int c = 0; c < 12; ++c) {
            const uint32_t t = texels[row * 32 + c];
            sum += 0.3f * ((t >> 16) & 0xFF) + 0.59f * ((t >> 8) & 0xFF) + 0.11f * (t & 0xFF);
        }
        m_afSkyLuma[run] = sum / 12.0f;
        m_afCloudCover[run] = env.GetTable().GetWeatherRow(0, kind - 1);
    }

    // The first run's transitions through the effect-command task: the start marker's command
    // 11 fades to black over one second (read back from the frame just drawn), command 12
    // follows 1.2 s after it and fires (7, 27) (the world entry's subscription posts its command
    // 4); then the world entry, once the world is entered, fires (12, 3): the picture fades in
    // over 2.5 s, the world entry gets state 9 once, and the run's scene script
    // runs and puts its first camera key on the follow camera.
    // Each interval also keeps the longest frame step among the frames from the one that saw it
    // begin to the one that saw it end: a fade or delay ends in the first frame whose step takes it
    // past its time, so its end is seen up to a frame or two after that time.
    void TrackRunTransitions(DWORD now)
    {
        const CFadeTimer& fade = g_EffectCommandTask.GetFadeTimer();
        if (m_nTransition >= 1 && !m_dwBlackAt)
            m_dwFadeOutStep = std::max(m_dwFadeOutStep, m_dwFrameStep);
        if (m_nTransition >= 1 && !m_dwCommand12At)
            m_dwCommand12Step = std::max(m_dwCommand12Step, m_dwFrameStep);
        if (m_nTransition >= 3 && !m_dwPictureAt)
            m_dwFadeInStep = std::max(m_dwFadeInStep, m_dwFrameStep);
        bool stateNine = false;
        for (S_POSTED_MESSAGE_NODE* q = PostedQueueBegin(); q != PostedQueueEnd(); q = q->pNext) {
            const S_TASK_MESSAGE& m = q->msg;
            if (m.GetTarget() == kTaskWorldEntry && m.nKind == TASK_KIND_DATA && m.nSubId == 4 && !m_dwCommand12At)
                m_dwCommand12At = now;
            stateNine = stateNine || (m.GetTarget() == kTaskWorldEntry && m.nKind == TASK_KIND_STATE && m.nSubId == 9);
        }
        m_nStateNinePosts += stateNine && !m_bStateNineQueued;
        m_bStateNineQueued = stateNine;
        // The script's first row is a camera key of no duration: some frame shows the follow
        // camera's eye on it before the next key moves it on (how many frames that lasts depends
        // on the machine, so every frame of the script's camera mode is looked at).
        if (!m_bKeySeen && m_nTransition >= 2 && GetSceneScript().IsRunning() &&
            GetSceneScript().GetCameraMode() == 0 && g_CameraTask.GetCamera(0)) {
            const S_VECTOR4 eye = g_CameraTask.GetCamera(0)->vEye;
            if (std::fabs(eye.x - m_fFirstKeyX) < 1e-3f) {
                m_bKeySeen = true;
                m_vFirstKeyEye = eye;
            }
        }
        switch (m_nTransition) {
        case 0: // the start marker's fade to black
            if (g_EffectCommandTask.IsFadeOn() && fade.IsActive()) {
                // When the fade began, from its own clock (a busy machine may see it late).
                m_dwFadeOutAt = now - static_cast<DWORD>(fade.GetElapsed() * 1000.0f);
                m_dwFadeOutStep = m_dwCommand12Step = m_dwFrameStep;
                ++m_nTransition;
            }
            break;
        case 1:
            if (!fade.IsActive() && g_EffectCommandTask.GetFadeAlpha() == 1.0f) {
                m_dwBlackAt = now;
                m_nBlackPixel = ReadBackCentre();
                ++m_nTransition;
            }
            break;
        case 2: // command 12 came, the world was entered and its completion fired (12, 3)
            if (m_dwCommand12At && fade.IsActive()) {
                m_dwFadeInAt = now - static_cast<DWORD>(fade.GetElapsed() * 1000.0f);
                m_dwFadeInStep = m_dwFrameStep;
                ++m_nTransition;
            }
            break;
        case 3:
            if (g_EffectCommandTask.GetFadeAlpha() == 0.0f && !fade.IsActive() && now - m_dwFadeInAt > 100) {
                m_dwPictureAt = now;
                m_bScriptRunning = GetSceneScript().IsRunning();
                ++m_nTransition;
            }
            break;
        default:
            break;
        }
    }
    // The centre pixel of the frame just drawn (not yet presented), 0xRRGGBB; -1 when unread.
    static int64_t ReadBackCentre()
    {
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        IDirect3DDevice9* dev = device ? device->GetD3DDevice() : nullptr;
        if (!dev)
            return -1;
        IDirect3DSurface9* back = nullptr;
        if (FAILED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return -1;
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        int64_t pixel = -1;
        IDirect3DSurface9* copy = nullptr;
        if (SUCCEEDED(dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr)) &&
            SUCCEEDED(dev->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
                const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + (desc.Height / 2) * lr.Pitch;
                pixel = *reinterpret_cast<const uint32_t*>(row + (desc.Width / 2) * 4) & 0xFFFFFF;
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        return pixel;
    }

    // After the runs, in the same loop: the runs' zone is entered for camera slot 6 and its
    // collision blocks answer; then frames count only while counting runs and the scene's slot
    // holds a camera.
    void RunAfterTheRuns(DWORD now)
    {
        const int32_t count = static_cast<int32_t>(GetBenchmarkFrameCount());
        const bool waited = now - m_dwPhase > 400;
        switch (m_nPhase) {
        case 1: // the runs' zone entry: state 1, then 2
            if (g_GraphicsTask.GetState() == 1)
                m_bRunZoneLoading = true;
            if ((m_bRunZoneLoading && g_GraphicsTask.GetState() == 2) || now - m_dwPhase > 20000) {
                m_bRunZoneReady = g_GraphicsTask.GetState() == 2;
                CheckRunZoneCollision();
                // The runs' zone entry here is not a world entry: switch the graphics task and its
                // scene on as a completed entry would, so that the scene draws.
                g_GraphicsTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
                g_SceneRenderTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
                g_SceneRenderTask.SetCameraSlot(6);
                m_nCountAtFinish = static_cast<int32_t>(GetBenchmarkFrameCount());
                SetBenchmarkFrameCounting(true);
                NextPhase(now);
            }
            break;
        case 2: // counting, slot 6
            if (waited) {
                m_nCountedOn = count - m_nCountAtFinish;
                m_DrawState = "graphics state " + std::to_string(g_GraphicsTask.GetState()) + " flags " +
                              std::to_string(g_GraphicsTask.GetFlags()) + ", scene flags " +
                              std::to_string(g_SceneRenderTask.GetFlags()) + " slot " +
                              std::to_string(g_SceneRenderTask.GetCameraSlot()) + ", root flags " +
                              std::to_string(g_RootTask.GetFlags()) + ", camera 6 " +
                              std::to_string(g_CameraTask.GetCamera(6) != nullptr);
                SetBenchmarkFrameCounting(false);
                NextPhase(now);
            }
            break;
        case 3: // not counting
            if (waited) {
                m_nCountedOff = count - m_nCountAtFinish - m_nCountedOn;
                SetBenchmarkFrameCounting(true);
                g_SceneRenderTask.SetCameraSlot(7);
                NextPhase(now);
            }
            break;
        case 4: // counting, no camera
            if (waited) {
                m_nCountedNoCamera = count - m_nCountAtFinish - m_nCountedOn - m_nCountedOff;
                SetBenchmarkFrameCounting(false);
                g_SceneRenderTask.SetCameraSlot(6);
                m_nPhase = 0;
                // The replay is reset only after the program's exit (below): stopping a stream
                // that still plays then finds no score window parts left to close.
                PostQuitMessage(0);
            }
            break;
        default:
            break;
        }
    }
    void NextPhase(DWORD now)
    {
        ++m_nPhase;
        m_dwPhase = now;
    }
    void CheckRunZoneCollision()
    {
        CMapCollision* main = g_MapCollisionManager.MainSet();
        CMapCollision* second = g_MapCollisionManager.SecondSet();
        m_bBothSets = main && second && main->BlockCount() > 0 && second->BlockCount() > 0;
        // The deck beside the first run's place, 10 units above the terrain.
        const float x = tools::kSampleDeckX, z = tools::kSampleDeckZ;
        m_fDeck = tools::SampleFieldGroundAt(int32_t(x * 1000), int32_t(z * 1000)) / 1000.0f + 10.0f;
        S_COLLISION_HIT hit = {};
        S_VECTOR4 normal = {};
        m_fDeckGround = g_MapCollision.GetGroundHeight({x, m_fDeck + 49.5f, z, 1.0f}, 0, 1, hit, &normal);
        m_nDeckPiece = hit.nPiece;
    }

    // The base layers of the terrain pieces in the field task's visible blocks.
    static uint32_t VisibleBaseLayers()
    {
        uint32_t layers = 0;
        for (uint32_t b = 0; b < g_FieldTask.GetVisibleBlockCount(); ++b) {
            uint32_t count = 0;
            const S_FIELD_BLOCK_ENTRY* pieces = g_FieldTask.GetVisibleBlockPieces(b, count);
            for (uint32_t k = 0; pieces && k < count; ++k) {
                if (const S_TERRAIN_PIECE* piece = g_FieldTask.ResolveTerrainPiece(pieces[k]))
                    layers += piece->base.nLayerCount;
            }
        }
        return layers;
    }

    std::wstring m_Root;
    std::string m_Mutex = "Calyxo Replay Run Test Mutex " + std::to_string(GetCurrentProcessId());
    DWORD m_dwCreated = GetTickCount();
    DWORD m_dwStarted = 0;
    DWORD m_dwFinished = 0;
    DWORD m_dwRecordedMs = 0;   // the four streams' recorded length
    bool m_bFieldSeen = false;
    int m_nFramesInZone = 0;
    bool m_bFieldNodes = false;
    int m_nBuiltObjects = 0;
    bool m_bFieldVisible = false;
    bool m_bUISheetLoads = false;
    uint32_t m_nStartBlocks = 0;
    uint32_t m_nStartLayers = 0;
    int32_t m_nFieldSlot = -1;
    bool m_bStarted = false;
    bool m_bDone = false;
    bool m_bFinished = false;
    bool m_bPlayingAfterStart = false;
    static constexpr uint32_t kOtherActor = 0x01000010u;
    int32_t m_nOwnKind = 0;
    bool m_bOwnUnderRecordedId = false;
    bool m_bOtherCreated = false;
    bool m_bSwitchSeen = false;
    bool m_bOtherPurged = false;
    bool m_bOwnKept = false;
    int m_nBootError = 0;
    int32_t m_nStartSceneSlot = -1;
    bool m_bSlot6Camera = false;
    int m_nStartTint = 0;
    bool m_bWorldTasksOn = false;
    int32_t m_nStartCount = -1;
    int m_nPhase = 0;
    DWORD m_dwPhase = 0;
    int32_t m_nCountAtFinish = 0;
    std::string m_DrawState; // what the scene's draw depends on, while counting
    int32_t m_nCountedOn = 0;
    int32_t m_nCountedOff = -1;
    int32_t m_nCountedNoCamera = -1;
    bool m_bRunZoneLoading = false;
    bool m_bRunZoneReady = false;
    bool m_bBothSets = false;
    float m_fDeck = 0.0f;
    float m_fDeckGround = 0.0f;
    int m_nDeckPiece = -1;
    bool m_abWorldValuesAsked[4] = {};
    int m_nTransition = 0;
    DWORD m_dwRun1At = 0;
    float m_fLastAlpha = -1.0f;
    int32_t m_nLastSlot = -1;
    DWORD m_dwFadeOutAt = 0;
    DWORD m_dwBlackAt = 0;
    DWORD m_dwCommand12At = 0;
    DWORD m_dwFadeInAt = 0;
    DWORD m_dwPictureAt = 0;
    DWORD m_dwLastFrameAt = 0;   // the start of the last frame seen
    DWORD m_dwFrameStep = 0;     // its step from the frame before; 0 when no frame ran since
    DWORD m_dwFadeOutStep = 0;   // the longest frame steps of the fade out, of the delay to command 12
    DWORD m_dwCommand12Step = 0;
    DWORD m_dwFadeInStep = 0;    // and of the fade in
    int64_t m_nBlackPixel = -1;
    int m_nStateNinePosts = 0;
    bool m_bStateNineQueued = false;
    bool m_bScriptRunning = false;
    bool m_bKeySeen = false;
    S_VECTOR4 m_vFirstKeyEye = {};
    float m_fFirstKeyX = 0.0f;
    std::vector<std::string> m_Steps;   // run:world entry state/game state, as they changed
    bool m_abInWorld[4] = {};
    // When each run was first seen playing and when its world entry asked for the world values:
    // the stream stands still in between, held back until the entry's requests come.
    DWORD m_adwRunSeen[4] = {};
    DWORD m_adwAsked[4] = {};
    bool m_abEntered[4] = {};
    bool m_abClock[4] = {};
    bool m_abWeather[4] = {};
    bool m_abSkySeen[4] = {};
    bool m_bMusicPlayer = false;
    bool m_abNightPiece[4] = {};
    bool m_abDayPiece[4] = {};
    bool m_abAreaMusicBack[4] = {};
    float m_afSkyLuma[4] = {};
    float m_afCloudCover[4] = {};
    int m_anTalkersShown[4] = {};
    int m_anPeopleInView[4] = {};
    bool m_abChestInView[4] = {};   // the object actor of the run, drawn with its model
    static constexpr uint32_t kThirdTalker = 0x01000012u;
    bool m_bSeatSeen = false;
    bool m_bStoodAfterSeat = false;
    int m_nSeatedFrames = 0;
    int m_nSitMotionFrames = 0;
    int m_nSeatedInView = 0;
    float m_fStandingHips = 0.0f;
    int m_nLowFrames = 0;
    char m_szSeatNote[120] = "";
    bool m_bChestOpened = false;
    int32_t m_nOpenChestLevel = 0;
    bool m_bOpenChestDrawn = false;
    bool m_bWalkerOnPath = false;
    bool m_bWalkerTurned = false;
    int m_nFormationFrames = 0;
    int m_nMarkerFrames = 0;
    float m_fWalkerReach = 0.0f;
    float m_fWalkerStray = 0.0f;
    bool m_bWalkerModel = false;
    float m_fWalkerModelGap = 0.0f;
    float m_fWalkerModelReach = 0.0f;
    bool m_abFollowsOwn[4] = {};
    bool m_bOwnMoveSeen = false;
    S_VECTOR4 m_vOwnMoveFrom = {};
    S_VECTOR4 m_vOwnMoveEye = {};
    float m_fOwnMoved = 0.0f;
    float m_fEyeCarried = 0.0f;
    std::string m_aViewNotes[4];   // the camera when the view last held none of the talkers
    bool m_abChatNamed[4] = {};
    int m_anEmittersAlive[4] = {};
};

} // namespace

namespace {

// The first run's scene once the world is entered (the server moves the own player only in the
// second run): keys typed on the X display go through Wine to the main window, the UI's key
// input and the player control, and the own player walks and turns, with either of the two
// steering routines the options page offers (option 0: 0 the keys walk and turn the player
// themselves, 1 they steer relative to the camera).
class CKeyRunApp : public CBenchmarkApp {
public:
    CKeyRunApp(std::wstring root, uint8_t steering) : m_Root(std::move(root)), m_nSteering(steering) {}

    const char* GetMutexName() override { return m_Mutex.c_str(); }
    const char* GetMainWindowClassName() override { return "Calyxo Key Run Test MainFrame"; }
    bool OpenIndexTables() override { return m_Files.OpenIndexTables(m_Root); }
    void SaveProfile() override {}
    void ReportBootError(int code) override { m_nBootError = code; }

    BOOL OnIdleHook(LONG lCount) override
    {
        const BOOL more = CBenchmarkApp::OnIdleHook(lCount);
        const DWORD now = GetTickCount();
        const uint32_t frameAt = GetLoop().GetLastFrameTime();
        m_nFrames += frameAt != m_nLastFrameAt;
        m_nLastFrameAt = frameAt;
        if (!m_bStarted && g_GraphicsTask.GetState() == 2 && ++m_nFramesInZone > 30 && now - m_dwCreated > 500) {
            m_bStarted = true;
            m_dwStarted = now;
            m_nStartedFrame = m_nFrames;
            StartBenchmarkReplay();
        }
        CActor* own = m_bStarted ? g_GameStateTask.GetPlayer() : nullptr;
        CMobileActor* mobile = own ? AsActorKinds1To17(own) : nullptr;
        // A second after the world entry's end the keys are typed.
        if (!m_dwEnteredAt && mobile && g_WorldEntryTask.GetState() == 10 &&
            g_GameStateTask.GetState() == CGameStateTask::kWorldState)
            m_dwEnteredAt = now;
        if (m_dwEnteredAt && !m_dwTypedAt && now - m_dwEnteredAt > 1000 && mobile) {
            g_UserOptions.OptionBytes[0] = m_nSteering;
            m_vStart = mobile->GetModel() ? mobile->GetModel()->m_vPosition : mobile->m_vPosition;
            m_nStartHeading = mobile->m_nHeading;
            m_nStartFacing = g_PlayerController.GetFacing();
            m_dwTypedAt = now;
            m_bTyping = StartKeyStep(0, now);
        }
        if (m_dwTypedAt) {
            m_nInputSeen |= g_PlayerController.GetInputFlags();
            m_nControlFlags = g_PlayerController.GetFlags();
            m_bSuspended = g_PlayerController.AreControlsSuspended();
            if (mobile) {
                m_nMode = mobile->m_nMovementMode;
                m_bModel = mobile->GetModel() != nullptr;
                m_nCarrierValue = mobile->m_nCarrierValue;
                const CCharacter* character = AsCharacter(mobile);
                m_nStateWord = character ? character->m_nStateWord : 0;
                m_bSameOwn = g_GameStateTask.FindActor(static_cast<uint32_t>(GetActorWorld().OwnPlayerId())) == mobile;
            }
        }
        // The drawn model is what the player sees walk, measured while the forward key is the one
        // typed (with camera-relative steering the turn key walks to the side); the heading the
        // controller steers by turns with the turn key.
        if (m_dwTypedAt && mobile && mobile->GetModel()) {
            const S_VECTOR4& p = mobile->GetModel()->m_vPosition;
            const float dx = p.x - m_vStart.x;
            const float dz = p.z - m_vStart.z;
            if (m_nKeyStep == 0)
                m_fMoved = std::max(m_fMoved, std::sqrt(dx * dx + dz * dz));
            if (mobile->m_nHeading != m_nStartHeading || g_PlayerController.GetFacing() != m_nStartFacing)
                m_bTurned = true;
        }
        if (m_dwTypedAt && !m_bQuit)
            StepKeys(now);
        if (!m_bQuit && m_dwStarted && !m_dwTypedAt && GaveUp(now, m_dwStarted, m_nStartedFrame, 60000)) {
            m_bQuit = true;
            PostQuitMessage(0);
        }
        return more;
    }

    // The keys are typed in steps, each by one run of xdotool: W down (forward), then W up and A
    // down (turn left), then both up. A step goes on until the frames' keyboard polls have seen
    // it (the player control's input bits) and the own player did what the key asks, walked or
    // turned, or, for the last one, until no key is seen held; the next step starts only once
    // this step's xdotool has ended. On a loaded machine a frame can take over a second, so a key
    // held for a fixed time may reach one frame's poll or none. A step that never comes to that is
    // given up after its limit, so that a broken key path fails the checks rather than the test's
    // time limit; the last step releases both keys whatever came before.
    void StepKeys(DWORD now)
    {
        const uint8_t held = g_PlayerController.GetInputFlags();
        m_nStepSeen |= held;
        const DWORD since = now - m_dwKeyStepAt;
        if (!m_bTyping || (!KeyStepEnded(m_nKeyStep) && since > kXdotoolLimitMs)) {
            Quit();   // xdotool could not be started, or never ended
            return;
        }
        if (!KeyStepEnded(m_nKeyStep))
            return;
        bool reached = false;
        switch (m_nKeyStep) {
        case 0: reached = (m_nStepSeen & kInputForward) && m_fMoved > 100.0f; break;
        case 1: reached = (m_nStepSeen & kInputTurnLeft) && m_bTurned; break;
        default: reached = (held & kMoveKeyBits) == 0; break;
        }
        if (!reached && !GaveUp(now, m_dwKeyStepAt, m_nKeyStepFrame, kKeyStepLimitMs))
            return;
        if (m_nKeyStep + 1 < kKeySteps)
            m_bTyping = StartKeyStep(m_nKeyStep + 1, now);
        else
            Quit();
    }
    // A wait is given up only once both its time and a number of frames have passed: on a loaded
    // machine, whose frames can each take over a second, the game gets as many frames as on an idle
    // one before the test stops waiting.
    bool GaveUp(DWORD now, DWORD since, uint32_t sinceFrame, DWORD limitMs) const
    {
        return now - since > limitMs && m_nFrames - sinceFrame > kGiveUpFrames;
    }
    void Quit()
    {
        for (int step = 0; step < kKeySteps; ++step)
            DeleteFileW(MarkerPath(step).c_str());
        m_bQuit = true;
        PostQuitMessage(0);
    }

    // xdotool is a program of the X display; Wine starts it without a handle to wait on, so a
    // shell runs it and then leaves a marker file that the step waits for. The first step gives
    // the desktop window the keyboard. `timeout` ends an xdotool that cannot do its work, so that
    // its keys cannot come after a later step's.
    bool StartKeyStep(int step, DWORD now)
    {
        static const char* const kKeys[kKeySteps] = {
            "search --name 'Wine desktop' windowfocus --sync keydown w", "keyup w keydown a", "keyup w keyup a"};
        m_nKeyStep = step;
        m_dwKeyStepAt = now;
        m_nKeyStepFrame = m_nFrames;
        m_nStepSeen = 0;
        DeleteFileW(MarkerPath(step).c_str());
        const std::string command = "Z:\\bin\\sh -c \"/usr/bin/timeout " + std::to_string(kXdotoolLimitMs / 2000) +
                                    " /usr/bin/xdotool " + kKeys[step] + "; /usr/bin/touch " + MarkerUnixPath(step) +
                                    "\"";
        std::wstring wide(command.begin(), command.end());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return false;
        if (process.hThread)
            CloseHandle(process.hThread);
        if (process.hProcess)
            CloseHandle(process.hProcess);
        return true;
    }
    bool KeyStepEnded(int step) const { return GetFileAttributesW(MarkerPath(step).c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::string MarkerUnixPath(int step) const
    {
        return "/tmp/calyxo-keys-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(m_nSteering) + "-" +
               std::to_string(step);
    }
    std::wstring MarkerPath(int step) const
    {
        std::string path = "Z:" + MarkerUnixPath(step);
        std::replace(path.begin(), path.end(), '/', '\\');
        return std::wstring(path.begin(), path.end());
    }

    static constexpr int kKeySteps = 3;
    static constexpr DWORD kKeyStepLimitMs = 20000;
    static constexpr uint32_t kGiveUpFrames = 300;
    // How long one xdotool may take: twice what `timeout` gives it, for the shell around it.
    static constexpr DWORD kXdotoolLimitMs = 60000;
    static constexpr uint8_t kMoveKeyBits =
        kInputForward | kInputBackward | kInputLeft | kInputRight | kInputTurnLeft | kInputTurnRight;

    std::wstring m_Root;
    uint8_t m_nSteering = 0;
    std::string m_Mutex = "Calyxo Key Run Test Mutex " + std::to_string(GetCurrentProcessId());
    DWORD m_dwCreated = GetTickCount();
    DWORD m_dwStarted = 0;
    DWORD m_dwEnteredAt = 0;
    DWORD m_dwTypedAt = 0;
    uint32_t m_nFrames = 0;   // frames run so far
    uint32_t m_nLastFrameAt = 0;
    uint32_t m_nStartedFrame = 0;
    int m_nKeyStep = 0;
    DWORD m_dwKeyStepAt = 0;
    uint32_t m_nKeyStepFrame = 0;
    uint8_t m_nStepSeen = 0;   // the input bits the frames saw during the current key step
    int m_nFramesInZone = 0;
    int m_nBootError = 0;
    bool m_bStarted = false;
    bool m_bTyping = false;
    bool m_bTurned = false;
    bool m_bQuit = false;
    float m_fMoved = 0.0f;
    uint8_t m_nInputSeen = 0;
    uint16_t m_nControlFlags = 0;
    bool m_bSuspended = false;
    int32_t m_nMode = 0;
    bool m_bModel = false;
    int32_t m_nCarrierValue = 0;
    uint32_t m_nStateWord = 0;
    bool m_bSameOwn = false;
    S_VECTOR4 m_vStart = {};
    int8_t m_nStartHeading = 0;
    uint8_t m_nStartFacing = 0;
};

} // namespace

TEST(BenchmarkReplayRun, KeysTypedOnTheDesktopMoveAndTurnTheOwnPlayer)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"calyxo-keys-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(root);
    std::string error;
    ASSERT_TRUE(tools::BuildSampleData(std::filesystem::path(root).string(), error)) << error;
    const S_USER_OPTIONS savedOptions = g_UserOptions;
    // Key steering, then the default camera-relative steering.
    for (uint8_t steering : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(steering == 0 ? "key steering (option 0 = 0)" : "camera-relative steering (option 0 = 1)");
        CKeyRunApp app(root, steering);
        app.m_hInstance = GetModuleHandle(nullptr);
        ASSERT_TRUE(app.InitInstance()) << "boot error " << app.m_nBootError;
        app.Run();
        EXPECT_TRUE(app.m_bStarted) << "the replay never started";
        EXPECT_NE(0u, app.m_dwTypedAt) << "the first run's world entry never ended";
        EXPECT_TRUE(app.m_bTyping) << "xdotool could not be started";
        EXPECT_GT(app.m_fMoved, 100.0f) << "the own player did not walk on the forward key (input bits seen "
                                         << int(app.m_nInputSeen) << ", control task flags " << app.m_nControlFlags
                                         << ", controls taken "
                                         << app.m_bSuspended << ", mode " << app.m_nMode << ", model "
                                         << app.m_bModel << ", carrier value " << app.m_nCarrierValue << ", state "
                                         << app.m_nStateWord << ", own found " << app.m_bSameOwn << ")";
        EXPECT_TRUE(app.m_bTurned) << "the own player did not turn on the turn key";
        ResetBenchmarkReplay();
        // The run may have begun counting frames, and its world entry may have posted messages
        // still waiting for delivery; the next program starts from none of either.
        PostedQueueClear();
        SetBenchmarkFrameCounting(false);
        ResetBenchmarkFrameCount();
    }
    g_UserOptions = savedOptions;
    std::filesystem::remove_all(root);
}

TEST(BenchmarkReplayRun, FourGeneratedRunsPlayThroughInTheProgramLoop)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"calyxo-replay-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(root);
    std::string error;
    ASSERT_TRUE(tools::BuildSampleData(std::filesystem::path(root).string(), error)) << error;

    uint32_t recorded = 0;
    for (int run = 0; run < 4; ++run)
        recorded += RecordedTenths(tools::SampleReplayStream(run));

    {
        CReplayRunApp app(root);
        app.m_dwRecordedMs = recorded * 100u;
        app.m_hInstance = GetModuleHandle(nullptr);
        ASSERT_TRUE(app.InitInstance()) << "boot error " << app.m_nBootError;
        app.Run();
        EXPECT_TRUE(app.m_bFieldNodes);
        EXPECT_EQ(static_cast<int>(tools::SampleField997Objects().size()), app.m_nBuiltObjects)
            << "zone 997's objects with their models";
        EXPECT_EQ(6, app.m_nFieldSlot);
        EXPECT_TRUE(app.m_bFieldVisible) << "the field task draws the field";
        EXPECT_TRUE(app.m_bUISheetLoads) << "the UI textures load from the archive";
        EXPECT_GT(app.m_nStartBlocks, 0u) << "the start screen's cull saw no block of zone 997's field";
        EXPECT_EQ(2u, app.m_nStartLayers) << "the hillside's ground and path layers";
        EXPECT_EQ(6, app.m_nStartSceneSlot);
        EXPECT_TRUE(app.m_bSlot6Camera);
        EXPECT_EQ(1, app.m_nStartTint) << "the root's set-up ran after zone 997's entry";
        EXPECT_TRUE(app.m_bWorldTasksOn);
        EXPECT_EQ(0, app.m_nStartCount) << "no frame counts before counting runs";
        EXPECT_GT(app.m_nCountedOn, 0) << "counting with a camera in slot 6: " << app.m_DrawState;
        EXPECT_EQ(0, app.m_nCountedOff) << "counting off";
        EXPECT_EQ(0, app.m_nCountedNoCamera) << "no camera in the scene's slot";
        EXPECT_TRUE(app.m_bRunZoneLoading) << "the runs' zone entry never began";
        EXPECT_TRUE(app.m_bRunZoneReady) << "the runs' zone entry reached state 2";
        EXPECT_TRUE(app.m_bBothSets) << "the runs' zone loads its main and second collision";
        EXPECT_NEAR(app.m_fDeck + 0.5f, app.m_fDeckGround, 1e-3f) << "the deck's height, not the terrain's";
        EXPECT_EQ(0, app.m_nDeckPiece) << "the deck's piece";
        EXPECT_TRUE(app.m_bPlayingAfterStart);
        EXPECT_EQ(app.m_nOwnKind, 1);
        EXPECT_TRUE(app.m_bOwnUnderRecordedId);
        EXPECT_TRUE(app.m_bOtherCreated);
        EXPECT_TRUE(app.m_bSwitchSeen);
        EXPECT_TRUE(app.m_bOtherPurged);
        EXPECT_TRUE(app.m_bOwnKept);
        EXPECT_TRUE(app.m_bFinished) << "the benchmark did not finish";
        // The first run's transitions.
        EXPECT_EQ(4, app.m_nTransition) << "the run's fades did not all happen: fade out at " << app.m_dwFadeOutAt
                                        << ", black at " << app.m_dwBlackAt << ", command 12 at " << app.m_dwCommand12At
                                        << ", fade in at " << app.m_dwFadeInAt << ", run 1 at " << app.m_dwRun1At
                                        << ", alpha " << app.m_fLastAlpha << ", slot " << app.m_nLastSlot;
        EXPECT_GE(app.m_dwBlackAt - app.m_dwFadeOutAt, 900u) << "the fade to black takes one second";
        // The fades and the delay run on the game's frame time: each ends in the first frame whose
        // step takes it past its time, and what it sets shows in that frame or the next, so a few of
        // the interval's longest frame step bound how late it may be seen. A bound on the wall
        // clock would fail on a loaded machine, whose frames can each take over a second.
        EXPECT_LE(app.m_dwBlackAt - app.m_dwFadeOutAt, 1000u + 2 * app.m_dwFadeOutStep)
            << "longest frame step " << app.m_dwFadeOutStep << " ms";
        EXPECT_EQ(0, app.m_nBlackPixel) << "the covered frame is black";
        EXPECT_GE(app.m_dwCommand12At - app.m_dwFadeOutAt, 1100u) << "command 12 comes 1.2 s after command 11";
        EXPECT_LE(app.m_dwCommand12At - app.m_dwFadeOutAt, 1200u + 3 * app.m_dwCommand12Step)
            << "longest frame step " << app.m_dwCommand12Step << " ms";
        EXPECT_GE(app.m_dwPictureAt - app.m_dwFadeInAt, 2400u) << "the picture fades in over 2.5 s";
        EXPECT_LE(app.m_dwPictureAt - app.m_dwFadeInAt, 2500u + 2 * app.m_dwFadeInStep)
            << "longest frame step " << app.m_dwFadeInStep << " ms";
        EXPECT_EQ(1, app.m_nStateNinePosts) << "the world entry gets its state 9 once";
        EXPECT_TRUE(app.m_bScriptRunning) << "the run's scene script runs";
        {
            // The script's first row is a camera key of no duration: the follow camera takes it.
            const std::string script = tools::SampleReplayScript(0);
            const size_t at = script.find(",SET,");
            ASSERT_NE(std::string::npos, at);
            // The key's eye: its first three values.
            float eye[3] = {};
            size_t from = at + 5;
            for (float& v : eye) {
                size_t used = 0;
                v = std::stof(script.substr(from), &used);
                from += used + 1;
            }
            EXPECT_TRUE(app.m_bKeySeen) << "no frame showed the follow camera on the first camera key";
            EXPECT_NEAR(eye[0], app.m_vFirstKeyEye.x, 1e-3f) << "the first camera key reaches the follow camera";
            EXPECT_NEAR(eye[1], app.m_vFirstKeyEye.y, 1e-2f);
            EXPECT_NEAR(eye[2], app.m_vFirstKeyEye.z, 1e-2f);
        }
        EXPECT_TRUE(app.m_bMusicPlayer) << "the sound manager made no music player";
        for (int run = 0; run < 4; ++run) {
            EXPECT_TRUE(app.m_abWorldValuesAsked[run]) << "run " << run << " sent no request 32770";
            EXPECT_TRUE(app.m_abInWorld[run]) << "run " << run << " did not reach game state 43";
            EXPECT_TRUE(app.m_abEntered[run]) << "run " << run << ": the world entry did not reach command 9";
            EXPECT_TRUE(app.m_abClock[run]) << "run " << run << ": the clock did not follow the stream";
            EXPECT_TRUE(app.m_abWeather[run]) << "run " << run << ": the weather change did not arrive";
            EXPECT_TRUE(app.m_abSkySeen[run]) << "run " << run << ": the run's time and weather did not reach the sky";
            // The sun sets only in the dusk run, whose sky follows the server's clock: the night
            // piece plays there and hands back to the area music; the other runs keep theirs.
            EXPECT_EQ(run == tools::kSampleDuskRun, app.m_abNightPiece[run]) << "run " << run << ": the night piece";
            EXPECT_EQ(run == tools::kSampleDuskRun, app.m_abAreaMusicBack[run])
                << "run " << run << ": the area music after the night piece";
            EXPECT_FALSE(app.m_abDayPiece[run]) << "run " << run << ": a day piece played without a sunrise";
            EXPECT_EQ(7, app.m_anTalkersShown[run]) << "run " << run << ": talkers with name, details and model";
            EXPECT_TRUE(app.m_abChatNamed[run]) << "run " << run << ": no chat line named its sender";
            // The scripted cameras, applied by the follow camera while it follows the own player,
            // show the run's talkers: at least two of them dressed and whole in the picture.
            EXPECT_TRUE(app.m_abFollowsOwn[run]) << "run " << run << ": the follow camera never took the own player";
            if (run == 1) {
                // The forest run's server move (300 units, ending 50 short) while the camera
                // follows the own player: the view travels with it.
                EXPECT_TRUE(app.m_bOwnMoveSeen) << "the server did not move the own player while the camera followed it";
                EXPECT_GT(app.m_fOwnMoved, 200.0f);
                EXPECT_GT(app.m_fEyeCarried, 150.0f) << "the view stayed behind";
            }
            EXPECT_GE(app.m_anPeopleInView[run], 2) << "run " << run << ": " << app.m_aViewNotes[run];
            EXPECT_EQ(run == tools::kSampleChestRun, app.m_abChestInView[run])
                << "run " << run << ": the chest's details build its model and a camera shows it";
            // A sound-and-effect point of the map plays beside each dry run's place; in the rain
            // run the lasting ones are silent.
            const tools::SampleRunSky sky = tools::SampleRunSkyOf(run);
            const bool rain = sky.weather >= 3 && sky.weather <= 6 && sky.laterWeather >= 3 && sky.laterWeather <= 6;
            if (rain)
                EXPECT_EQ(app.m_anEmittersAlive[run], 0) << "run " << run << ": a lasting effect plays in the rain";
            else
                EXPECT_GE(app.m_anEmittersAlive[run], 1) << "run " << run << ": no placed effect alive near the camera";
        }
        // The first run's third talker sits between the server's items 54 and 55, low on the
        // ground, in the picture.
        EXPECT_TRUE(app.m_bSeatSeen) << "the third talker never sat down";
        EXPECT_TRUE(app.m_bStoodAfterSeat) << "the third talker never stood up again";
        // A frame or two may pass between the item and the motion's start.
        EXPECT_GE(app.m_nSitMotionFrames * 10, app.m_nSeatedFrames * 9)
            << "seated without the resting motion: " << app.m_szSeatNote;
        EXPECT_GT(app.m_fStandingHips, 0.0f) << "the third talker never stood idle";
        EXPECT_GE(app.m_nLowFrames * 10, app.m_nSeatedFrames * 9) << "seated, the hips stand as high as when standing";
        EXPECT_GT(app.m_nSeatedInView, 0) << "the seated talker never was in the picture";
        std::printf("seated talker: %d frames seated, %d with the sit motion, %d with the hips low, %d in view\n",
                    app.m_nSeatedFrames, app.m_nSitMotionFrames, app.m_nLowFrames, app.m_nSeatedInView);
        // The village's chest opens: its state reaches the level-4 look, still drawn.
        EXPECT_TRUE(app.m_bChestOpened) << "the chest never took the opened state";
        EXPECT_EQ(4, app.m_nOpenChestLevel) << "the opened chest's model level";
        EXPECT_TRUE(app.m_bOpenChestDrawn);
        // The lakeside's walker follows its server path: it gets well away from its start and
        // keeps to the path, its model with it.
        EXPECT_TRUE(app.m_bWalkerOnPath) << "the walker never got its path";
        EXPECT_GT(app.m_fWalkerReach, 300.0f) << "the walker did not walk its path";
        EXPECT_LT(app.m_fWalkerStray, 25.0f) << "the walker left its path";
        // Its drawn model goes with it: the path places both in the same step.
        EXPECT_TRUE(app.m_bWalkerModel) << "the walker had no model on its path";
        EXPECT_LT(app.m_fWalkerModelGap, 1.0f) << "the walker's model did not follow it";
        EXPECT_GT(app.m_fWalkerModelReach, 300.0f) << "the walker's model stayed at its start";
        EXPECT_TRUE(app.m_bWalkerTurned) << "the walker did not turn in place";
        // The raid run's formation marker stands over the own player in every frame of the
        // formation.
        EXPECT_GT(app.m_nFormationFrames, 0) << "the own group's formation never stood";
        EXPECT_EQ(app.m_nFormationFrames, app.m_nMarkerFrames) << "frames without the formation marker over the own player";
        // The third run's rainy night shows a darker, more clouded sky than the first run's clear
        // midday.
        EXPECT_LT(app.m_afSkyLuma[2], app.m_afSkyLuma[0]);
        EXPECT_GT(app.m_afCloudCover[2], app.m_afCloudCover[0]);
        std::string steps;
        for (const std::string& s : app.m_Steps)
            steps += s + " ";
        if (HasFailure())
            std::printf("world entry steps: %s\n", steps.c_str());
        const DWORD tookMs = app.m_dwFinished - app.m_dwStarted;
        // Every record waits for its time, so the runs cannot end early; the world entry's
        // replies wait for its requests (the entry first loads the run's map), and frame pacing
        // and the 200 ms network step may add a little.
        DWORD heldBack = 0;
        for (int run = 0; run < 4; ++run)
            if (app.m_abWorldValuesAsked[run])
                heldBack += app.m_adwAsked[run] - app.m_adwRunSeen[run];
        EXPECT_GE(tookMs + 300, recorded * 100u);
        EXPECT_LE(tookMs, recorded * 100u + heldBack + 8000u) << "held back " << heldBack << " ms";
        EXPECT_EQ(GetReplayPlayerId(), 0x01000001u);
        ResetBenchmarkReplay();
    }
    std::filesystem::remove_all(root);
}

}  // namespace CALYXO_TEST_FILE
