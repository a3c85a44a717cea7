/*
 * Declares one object that answers both the packet player and the scene script, so that the two
 * act on the same game state, socket and files. Constructing it only stores references; callbacks
 * arrive once Install has registered it. Uninstall ends that, and the destructor calls it as well.
 */
#pragma once
// Connects the packet player and the scene script to the rest of the program: data files, the
// game socket's receive entry, the task messages, the game state and the event bus.
#include "Client/Replay/PacketReplayHost.h"
#include "Client/Replay/SceneScript.h"

#include <cstdint>
#include <vector>

class IFileDataManager;
class CSizedInputStream;
class CGameClientSocket;
class CPendingRequests;

class CBenchmarkReplayHost : public IPacketReplayHost, public ISceneScriptHost {
public:
    CBenchmarkReplayHost(IFileDataManager& files, CGameClientSocket& socket, CPendingRequests& pending);
    ~CBenchmarkReplayHost() override;

    // Makes this host the one of the process's packet player and scene script.
    void Install();
    void Uninstall();

    // IPacketReplayHost
    uint32_t NowMs() override;
    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override;
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override;
    void RefreshActor(uint32_t actorId) override;
    // Returns the serial of the request, or -1 for a pair it does not know.
    int SendActorRequest(uint8_t category, uint8_t id, uint32_t actorId) override;
    int RequestActorDetails(uint32_t actorId) override;
    // Serials outside 1 to 65535 are ignored, so a failed request's -1 may be passed in.
    void AddPendingRequest(int serial, uint32_t actorId) override;
    void ClearPendingRequests() override;
    void SendStartMarkerCommand() override;
    // block24 is the decoded notice, not the raw packet, and must not be null.
    void EnterWorld(const uint8_t* block24) override;
    void ProcessChangedActors() override;
    void LeaveWorld() override;
    void PrepareBenchmarkWorld(uint32_t recordedPlayerId) override;
    void SetFrameCounting(int on) override;
    void ResetFrameCount() override;
    bool IsReplayLoopEnabled() override;
    void ShowBenchmarkFinishWindow() override;
    void FreeScoreWindowParts() override;
    bool HasScoreWindow() override;
    bool IsRunShown() override;
    void StartSceneScript(uint32_t fileId) override;
    void RunSceneScript(uint32_t elapsedTenths) override;
    void StopSceneScript() override;
    uint32_t OwnPlayerId() override;
    void DrawLoadingFrame(int dotIndex) override;
    // The stream stays open until ClosePreloadedFiles or the destructor; false means nothing was
    // kept.
    bool OpenPreloadedFile(uint32_t fileId) override;
    void ClosePreloadedFiles() override;

    // ISceneScriptHost
    bool HasSceneCamera() override;
    void GetCameraPose(S_VECTOR4& eye, S_VECTOR4& target) override;
    void SetCameraPose(const S_VECTOR4& eye, const S_VECTOR4& target) override;
    void FollowActor(int32_t actorId, float heading, float pitch, float distance) override;
    bool IsBenchmarkFinished() override;
    void NextReplayStream() override;
    void FreezePacketStream() override;
    void ActorMotion(int32_t actorId, int32_t motion) override;
    void SetSceneTime(int32_t hour, int32_t minute, int32_t weather) override;
    void ShowChat(int32_t actorId, const wchar_t* text) override;
    void RemoveActor(int32_t actorId) override;
    void PlayActorSound(int32_t actorId, int32_t sound) override;

private:
    // The three references are not owned and must outlive the host, whose destructor still closes
    // streams through m_Files. CBenchmarkApp ensures this by declaring the host after them, as
    // members are destroyed in reverse order.
    IFileDataManager& m_Files;
    CGameClientSocket& m_Socket;
    CPendingRequests& m_Pending;
    // Streams opened through m_Files and not yet closed; they go back through its Close and are
    // not deleted here.
    std::vector<CSizedInputStream*> m_Preloaded;
};
