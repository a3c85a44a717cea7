#pragma once
// Everything the packet recorder and player reaches outside itself: the clock, data files, the
// game socket's receive entry, request senders, the game state, the event bus, the frame
// counter and score windows, and the scene script. The application supplies the real one;
// tests supply a recording fake.
#include <cstdint>
#include <vector>

class IPacketReplayHost {
public:
    virtual ~IPacketReplayHost() = default;

    // Milliseconds of the game clock (timeGetTime).
    virtual uint32_t NowMs() = 0;
    // Reads a data file whole by file id; false when it does not exist or cannot be read.
    virtual bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) = 0;

    // The game socket's receive entry, as if the bytes had come from the network.
    virtual void DeliverReceivedRecord(const uint8_t* data, uint32_t length) = 0;
    // The game state refreshes the actor.
    virtual void RefreshActor(uint32_t actorId) = 0;
    // Sends request (category, id) carrying the actor id through the player controller;
    // returns its serial.
    virtual int SendActorRequest(uint8_t category, uint8_t id, uint32_t actorId) = 0;
    // Sends request (2, 75) with (actor id, 0); returns its serial (negative on failure).
    virtual int RequestActorDetails(uint32_t actorId) = 0;
    // Pending requests: serial to reply context.
    virtual void AddPendingRequest(int serial, uint32_t actorId) = 0;
    virtual void ClearPendingRequests() = 0;
    // The start marker: effect command 11 (task message (4, 5) kind 3 sub-id 11), sent at once.
    virtual void SendStartMarkerCommand() = 0;
    // The own-player placement (24 bytes as the client holds the decoded notice), then event (7, 28).
    virtual void EnterWorld(const uint8_t* block24) = 0;
    // Clears the world's actor lists for the next stream.
    virtual void ProcessChangedActors() = 0;
    virtual void LeaveWorld() = 0;

    // Benchmark start (after the stream is loaded): the five enabling task messages, the
    // category-30 reset, the skill book and the own player set up as the recorded player.
    virtual void PrepareBenchmarkWorld(uint32_t recordedPlayerId) = 0;

    // Frame counter and score windows.
    virtual void SetFrameCounting(int on) = 0;
    virtual void ResetFrameCount() = 0;
    virtual bool IsReplayLoopEnabled() = 0;
    virtual void ShowBenchmarkFinishWindow() = 0;
    virtual void FreeScoreWindowParts() = 0;
    virtual bool HasScoreWindow() = 0;
    // The current run's world entry has completed and its run has started (the world entry's
    // start of the run, which builds the score window); a run's stream ends only after that.
    virtual bool IsRunShown() = 0;

    // The scene script of a run.
    virtual void StartSceneScript(uint32_t fileId) = 0;
    virtual void RunSceneScript(uint32_t elapsedTenths) = 0;
    virtual void StopSceneScript() = 0;

    // Recording: the own player's id for the header of a new recording.
    virtual uint32_t OwnPlayerId() = 0;

    // Preloading keeps opened files until exit; draws a loading frame with the dot index.
    virtual void DrawLoadingFrame(int dotIndex) = 0;
    virtual bool OpenPreloadedFile(uint32_t fileId) = 0;
    virtual void ClosePreloadedFiles() = 0;
};
