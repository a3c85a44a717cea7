#pragma once
// A packet-replay host that does nothing: tests derive from it and override only the calls
// they watch. The clock is a plain member the test moves.
#include "Client/Replay/PacketReplayHost.h"

namespace testing_support {

class CNullReplayHost : public IPacketReplayHost {
public:
    uint32_t nowMs = 0;

    uint32_t NowMs() override { return nowMs; }
    bool ReadDataFile(uint32_t, std::vector<uint8_t>&) override { return false; }
    void DeliverReceivedRecord(const uint8_t*, uint32_t) override {}
    void RefreshActor(uint32_t) override {}
    int SendActorRequest(uint8_t, uint8_t, uint32_t) override { return -1; }
    int RequestActorDetails(uint32_t) override { return -1; }
    void AddPendingRequest(int, uint32_t) override {}
    void ClearPendingRequests() override {}
    void SendStartMarkerCommand() override {}
    void EnterWorld(const uint8_t*) override {}
    void ProcessChangedActors() override {}
    void LeaveWorld() override {}
    void PrepareBenchmarkWorld(uint32_t) override {}
    void SetFrameCounting(int) override {}
    void ResetFrameCount() override {}
    bool IsReplayLoopEnabled() override { return false; }
    void ShowBenchmarkFinishWindow() override {}
    void FreeScoreWindowParts() override {}
    bool HasScoreWindow() override { return false; }
    // No world entry to wait for: a stream ends when it is over.
    bool IsRunShown() override { return true; }
    void StartSceneScript(uint32_t) override {}
    void RunSceneScript(uint32_t) override {}
    void StopSceneScript() override {}
    uint32_t OwnPlayerId() override { return 0; }
    void DrawLoadingFrame(int) override {}
    bool OpenPreloadedFile(uint32_t) override { return true; }
    void ClosePreloadedFiles() override {}
};

} // namespace testing_support
