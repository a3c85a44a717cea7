/*
 * Carries out what the packet player and the scene script ask for by handing their calls to the
 * socket, the game state, the task messages or a free function of the program. Recorded packets
 * enter through DeliverReceivedRecord and go to the socket's OnData, while the request methods
 * return a serial, or -1 when nothing was sent. World calls act on g_GameStateTask, and the camera
 * calls on the scene camera functions. The only state kept here is the list of preloaded streams.
 * Install registers the object with both callers, and Uninstall stops them before it takes the
 * registration back.
 */
#include "Client/App/BenchmarkReplayHost.h"

#include "Client/App/Benchmark/BenchmarkReport.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/App/LoadingFrame.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/WholeFileRead.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Visual/Overlay/FloatingTexts.h"

#include <cstring>
#include <mmsystem.h>

namespace {

// The chat type of the scene script's CHAT lines.
constexpr int32_t kScriptChatType = 3;

} // namespace

CBenchmarkReplayHost::CBenchmarkReplayHost(IFileDataManager& files, CGameClientSocket& socket,
                                           CPendingRequests& pending)
    : m_Files(files), m_Socket(socket), m_Pending(pending)
{
}

CBenchmarkReplayHost::~CBenchmarkReplayHost()
{
    // Both steps need this object whole: the streams go back through m_Files, and stopping
    // playback may call the overrides of this class. Neither can be left to the base class
    // destructors, which run after the members are gone.
    ClosePreloadedFiles();
    Uninstall();
}

void CBenchmarkReplayHost::Install()
{
    // Both callers are given the bare pointer, so the host must stay at its address until
    // Uninstall has run.
    CPacketRecorder::Instance().SetHost(this);
    GetSceneScript().SetHost(this);
}

void CBenchmarkReplayHost::Uninstall()
{
    // Playback reaches the host while it stops, so stop before the host goes away.
    CPacketRecorder::Instance().StopPlayback();
    CPacketRecorder::Instance().SetHost(nullptr);
    // The script is also stopped while its host is still set, and loses it only afterwards.
    GetSceneScript().Stop();
    GetSceneScript().SetHost(nullptr);
}

// timeGetTime counts milliseconds in 32 bits and wraps to 0 after about 49.7 days, so take the
// difference of two readings in uint32_t, which stays right across the wrap.
uint32_t CBenchmarkReplayHost::NowMs()
{
    return timeGetTime();
}

bool CBenchmarkReplayHost::ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes)
{
    return ReadWholeDataFile(m_Files, fileId, bytes);
}

void CBenchmarkReplayHost::DeliverReceivedRecord(const uint8_t* data, uint32_t length)
{
    m_Socket.OnData(data, static_cast<int>(length));
}

void CBenchmarkReplayHost::RefreshActor(uint32_t actorId)
{
    g_GameStateTask.RefreshActor(actorId);
}

// Pairs other than 6/26 and 6/48 send nothing. The -1 they return can go straight to
// AddPendingRequest, which drops it.
int CBenchmarkReplayHost::SendActorRequest(uint8_t category, uint8_t id, uint32_t actorId)
{
    // The position queries of an actor: relative (6/26) or absolute (6/48); the serial, or -1.
    if (category != 6)
        return -1;
    const int32_t actor = static_cast<int32_t>(actorId);
    if (id == 26)
        return m_Socket.Request_6_26(actor);
    if (id == 48)
        return m_Socket.Request_6_48(actor);
    return -1;
}

int CBenchmarkReplayHost::RequestActorDetails(uint32_t actorId)
{
    // The character-detail request with an empty mask; a serial with bit 15 set was not sent.
    const uint16_t serial = g_GameStateTask.SendDetailRequest(false, actorId, 0);
    // The result is an int so that -1 stays apart from every 16-bit serial: 0x0012 comes back as
    // 18, while 0x8012 has bit 15 set and comes back as -1.
    return (serial & 0x8000u) ? -1 : serial;
}

void CBenchmarkReplayHost::AddPendingRequest(int serial, uint32_t actorId)
{
    // The range is tested before the cast to 16 bits; without it a failed request's -1 would be
    // filed as serial 65535. Serial 0 is dropped too.
    if (serial >= 1 && serial <= 0xFFFF)
        m_Pending.Add(static_cast<uint16_t>(serial), actorId);
}

void CBenchmarkReplayHost::ClearPendingRequests()
{
    m_Pending.Clear();
}

void CBenchmarkReplayHost::SendStartMarkerCommand()
{
    // Effect command 11 of the effect-command task.
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 11);
    SendTaskMessage(msg);
}

void CBenchmarkReplayHost::EnterWorld(const uint8_t* block24)
{
    // The placement notice as the client holds it decoded (little-endian): category, id,
    // serial, location word at 4, x, y, z at 8, 12, 16 and the direction byte at 20.
    uint32_t location = 0;
    S_MILLI_POINT point = {};
    // memcpy reads the fields without asking for an aligned block24. The bytes are taken in the
    // machine's own order, which fits only because the block is already little-endian. The highest
    // offset read is 20, so 21 bytes must be readable.
    std::memcpy(&location, block24 + 4, 4);
    std::memcpy(&point.x, block24 + 8, 4);
    std::memcpy(&point.y, block24 + 12, 4);
    std::memcpy(&point.z, block24 + 16, 4);
    g_GameStateTask.EnterWorld(location, point, block24[20]);
    // Fired after the game state has entered the world, so that handlers of the event find the
    // player already placed.
    g_EventBus.Fire(kEventOwnPlayerPlaced, 0);
}

void CBenchmarkReplayHost::ProcessChangedActors()
{
    g_GameStateTask.PurgeActors();
}

void CBenchmarkReplayHost::LeaveWorld()
{
    g_GameStateTask.LeaveWorld();
}

// Each row of targets is task, message kind and command. Tasks 2 and 3 get commands 0 and 4, task
// 6 only command 4.
void CBenchmarkReplayHost::PrepareBenchmarkWorld(uint32_t recordedPlayerId)
{
    // Enable update and draw of the game state, the UI manager and the world-entry task.
    const int32_t targets[5][3] = {{2, 0, 0}, {2, 0, 4}, {6, 0, 4}, {3, 0, 0}, {3, 0, 4}};
    for (const auto& t : targets) {
        S_TASK_MESSAGE msg(t[0], t[1], t[2], 0);
        SendTaskMessage(msg);
    }
    g_GameStateTask.GetFeatureStates().m_Category30.Reset();
    g_GameStateTask.GetSkillBook().Build();
    // The recorded player becomes the own player, with the benchmark's fixed look.
    g_GameStateTask.SetOwnPlayerId(recordedPlayerId);
    // The actor must be created before the lookup below, since a run may start without it.
    // FindCharacter can still give null, and then the fixed look is skipped.
    g_GameStateTask.FindOrCreateActor(recordedPlayerId);
    if (CCharacter* own = g_GameStateTask.FindCharacter(recordedPlayerId))
        own->SetFixedLook();
}

// The leading :: here and in the methods below picks the free function of the same name. Without
// it the name would find this member, which would call itself without end.
void CBenchmarkReplayHost::SetFrameCounting(int on)
{
    ::SetFrameCounting(on);
}

void CBenchmarkReplayHost::ResetFrameCount()
{
    ::ResetFrameCount();
}

bool CBenchmarkReplayHost::IsReplayLoopEnabled()
{
    return ::IsReplayLoopEnabled() != 0;
}

void CBenchmarkReplayHost::ShowBenchmarkFinishWindow()
{
    ::ShowBenchmarkFinishWindow();
}

void CBenchmarkReplayHost::FreeScoreWindowParts()
{
    ::FreeScoreWindowParts();
}

bool CBenchmarkReplayHost::HasScoreWindow()
{
    return ::HasScoreWindow();
}

bool CBenchmarkReplayHost::IsRunShown()
{
    return IsBenchmarkRunShown();
}

// Script ids lie two apart, so half the distance from the first id gives the run: kFirstScriptId
// is run 1, kFirstScriptId + 2 is run 2 and kFirstScriptId + 4 is run 3. The subtraction is
// unsigned, so an id below the first would give a huge distance.
void CBenchmarkReplayHost::StartSceneScript(uint32_t fileId)
{
    // Each run starts its scene script: the run's number goes out with it.
    ReportBenchmarkRun(static_cast<int>((fileId - CPacketRecorder::kFirstScriptId) / 2u) + 1);
    ::StartSceneScript(fileId);
}

void CBenchmarkReplayHost::RunSceneScript(uint32_t elapsedTenths)
{
    ::RunSceneScript(elapsedTenths);
}

void CBenchmarkReplayHost::StopSceneScript()
{
    ::StopSceneScript();
}

uint32_t CBenchmarkReplayHost::OwnPlayerId()
{
    return g_GameStateTask.GetOwnPlayerId();
}

// Without a graphics device the call does nothing, so the player can ask for a frame at any time.
void CBenchmarkReplayHost::DrawLoadingFrame(int dotIndex)
{
    if (qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice())
        ::DrawLoadingFrame(*device, dotIndex);
}

bool CBenchmarkReplayHost::OpenPreloadedFile(uint32_t fileId)
{
    CSizedInputStream* stream = m_Files.Open(fileId);
    if (!stream)
        return false;
    // Each successful open adds its own entry, even for a file id opened before, so that every
    // Open is matched by one Close.
    m_Preloaded.push_back(stream);
    return true;
}

void CBenchmarkReplayHost::ClosePreloadedFiles()
{
    for (CSizedInputStream* stream : m_Preloaded)
        m_Files.Close(stream);
    // Emptying the list makes a second call harmless, such as the destructor's after the player
    // has already closed the files.
    m_Preloaded.clear();
}

bool CBenchmarkReplayHost::HasSceneCamera()
{
    return ::HasSceneCamera();
}

void CBenchmarkReplayHost::GetCameraPose(S_VECTOR4& eye, S_VECTOR4& target)
{
    GetSceneCameraPose(eye, target);
}

void CBenchmarkReplayHost::SetCameraPose(const S_VECTOR4& eye, const S_VECTOR4& target)
{
    SetSceneCameraPose(eye, target);
}

void CBenchmarkReplayHost::FollowActor(int32_t actorId, float heading, float pitch, float distance)
{
    FollowSceneActor(actorId, heading, pitch, distance);
}

bool CBenchmarkReplayHost::IsBenchmarkFinished()
{
    return ::IsBenchmarkFinished();
}

void CBenchmarkReplayHost::NextReplayStream()
{
    ::NextReplayStream();
}

void CBenchmarkReplayHost::FreezePacketStream()
{
    ::FreezePacketStream();
}

// A motion for an actor that is not there, is no character or has no action controller is ignored.
void CBenchmarkReplayHost::ActorMotion(int32_t actorId, int32_t motion)
{
    CCharacter* character = g_GameStateTask.FindCharacter(static_cast<uint32_t>(actorId));
    if (IActionController* controller = character ? character->GetActionController() : nullptr)
        controller->Play(motion, 6, 2, 0);
}

void CBenchmarkReplayHost::SetSceneTime(int32_t hour, int32_t minute, int32_t weather)
{
    // The environment task: weather first, then the time of day.
    S_TASK_MESSAGE weatherMsg(kTaskEnvironment, TASK_KIND_DATA, 3, weather);
    SendTaskMessage(weatherMsg);
    S_TASK_MESSAGE timeMsg(kTaskEnvironment, TASK_KIND_DATA, 5, hour, minute, 0);
    SendTaskMessage(timeMsg);
}

void CBenchmarkReplayHost::ShowChat(int32_t actorId, const wchar_t* text)
{
    // The script names actors by their recorded ids; the balloon goes to the actor they map to.
    const CActor* actor = g_GameStateTask.FindActor(static_cast<uint32_t>(actorId));
    // If no actor is found, the line is still added under the recorded id.
    g_FloatingTexts.AddChatLine(actor ? actor->GetId() : actorId, text, kScriptChatType, 0);
}

void CBenchmarkReplayHost::RemoveActor(int32_t actorId)
{
    g_GameStateTask.RemoveActorFromView(static_cast<uint32_t>(actorId));
}

void CBenchmarkReplayHost::PlayActorSound(int32_t actorId, int32_t sound)
{
    // The sound manager takes the sound first and the actor second, the reverse of this method.
    // Both are plain integers, so the compiler would not notice a swap.
    GetSoundManager().PlayActorSound(static_cast<uint32_t>(sound), static_cast<uint32_t>(actorId));
}
