#pragma once
// Records received server messages to "PacketDump.rec" and replays recorded streams into the
// game socket's receive entry at their recorded times. A benchmark is four runs, each a stream
// paired with a scene script. Requests the client makes while a stream plays are answered
// here: they are queued by (category, id) with their serials, and some recorded replies are
// held back until the matching request has been made.
//
// One process-wide instance; everything runs on the main thread from the network step.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

class IPacketReplayHost;

class CPacketRecorder {
public:
    enum Mode { MODE_IDLE = 0, MODE_ARMED = 1, MODE_RECORDING = 2, MODE_PLAYING = 3 };

    static constexpr uint32_t kFirstStreamId = 0x05020065;
    static constexpr uint32_t kFirstScriptId = 0x05020066;
    static constexpr uint32_t kPreloadListId = 0x05020064;
    static constexpr int kRunCount = 4;

    CPacketRecorder() = default;
    ~CPacketRecorder();
    CPacketRecorder(const CPacketRecorder&) = delete;
    CPacketRecorder& operator=(const CPacketRecorder&) = delete;

    // Asked for every actor lookup (the replay's player id maps to the own player), so the
    // accessor is inline.
    static CPacketRecorder& Instance()
    {
        static CPacketRecorder s_Instance;
        return s_Instance;
    }

    void SetHost(IPacketReplayHost* host) { m_pHost = host; }
    // Where a recording is written ("PacketDump.rec" in the current folder by default).
    void SetRecordingPath(const std::string& path) { m_RecordPath = path; }

    // Queries.
    bool IsPlaying() const { return m_nMode == MODE_PLAYING; }
    int GetMode() const { return m_nMode; }
    uint32_t GetReplayPlayerId() const { return m_nRecordedPlayerId; }
    bool IsFinished() const { return m_nFinished != 0; }
    bool IsAbortRequested() const { return m_nAbortRequested != 0; }
    bool IsLastRun() const { return m_nRunIndex == kRunCount - 1; }
    int GetRunIndex() const { return m_nRunIndex; }
    bool IsOwnPlayerListedAsOther() const { return m_nOwnListedAsOther != 0; }
    void SetOwnPlayerListedAsOther(int flag) { m_nOwnListedAsOther = flag; }
    void Freeze() { m_nFrozen = 1; }
    bool IsFrozen() const { return m_nFrozen != 0; }
    // The run's stream is over but its world has not been shown yet: the run ends once it has.
    bool IsEndPending() const { return m_nEndPending != 0; }
    size_t GetPosition() const { return m_nPosition; }

    // Recording.
    void Arm();
    void OpenRecording();
    void StartRecording();
    void RecordReceivedPacket(const uint8_t* data, int length);
    void RecordValueKind2(uint32_t value);
    void RecordValueKind3or4(int selector, uint32_t value);
    void RecordValueKind10(uint32_t value);
    void RecordBlockKind6(const uint8_t* block24);
    void StopRecording();

    // Playback.
    int StartPlayback();
    // 1 when the first run's stream plays; 0 when it cannot be read, and then the world is left
    // as it was.
    int StartBenchmark();
    void Step();
    void NextStream();
    void StopPlayback();
    void ResetBenchmark();
    void Abort();
    void LoadSceneScriptOfRun();
    void Preload();
    void FreeStreams();
    void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id);
    uint16_t TakePendingSerial(uint8_t category, uint8_t id);

    // The fourth run moves three actors to fixed destinations. Returns true when the actor is
    // one of them; x, y, z and direction are updated in place.
    bool AdjustLastRunTarget(uint32_t actorId, int32_t& x, int32_t& y, int32_t& z, uint8_t& direction) const;

    // While a stream plays (mode 3), the server positions of up to three fixed actors are
    // replaced by fixed positions, for recordings whose actors stood where a later map moved
    // them. The sessions this program ships need no correction, so the table starts empty; an
    // entry with id 0 is unused. Returns true when the actor's position was replaced.
    struct S_REPLAY_ACTOR_POSITION {
        uint32_t nActorId = 0;
        int32_t anPosition[3] = {0, 0, 0};
    };
    static constexpr int kReplayActorPositions = 3;
    bool AdjustReplayActorPosition(uint32_t actorId, int32_t position[3]) const;
    // Sets entry 0..2 of the table; false for another entry number.
    bool SetReplayActorPosition(int entry, const S_REPLAY_ACTOR_POSITION& position);

private:
    uint32_t NowTenths() const;
    // Writes fail together: the first one that does not reach the file ends the recording.
    bool WriteRecordHead(uint8_t kind);
    bool WriteU32(uint32_t value);
    bool WriteBytes(const void* data, size_t size);
    void FailRecording();
    bool IsHeldBack(const uint8_t* record, uint32_t length) const;

    IPacketReplayHost* m_pHost = nullptr;
    int m_nRunIndex = 0;
    int m_nMode = MODE_IDLE;
    uint32_t m_nAccumulator = 0;
    uint32_t m_nLastSample = 0;
    FILE* m_pRecordFile = nullptr;
    std::string m_RecordPath = "PacketDump.rec";
    std::vector<uint8_t> m_Stream;
    size_t m_nPosition = 0;
    int m_nHoldBackArmed = 0;
    uint32_t m_nRecordedPlayerId = 0;
    int m_nFinished = 0;
    int m_nFrozen = 0;
    int m_nEndPending = 0;
    int m_nPreloaded = 0;
    int m_nAbortRequested = 0;
    int m_nOwnListedAsOther = 1;
    std::map<uint16_t, std::deque<uint16_t>> m_RequestQueue;
    int m_nDotIndex = 0;
    int m_nDrawnDotIndex = -1;
    uint32_t m_nDotChangedMs = 0;
    S_REPLAY_ACTOR_POSITION m_aReplayActorPositions[kReplayActorPositions];
};

// The module's entry points, as the rest of the program calls them.
bool IsPacketPlaying();
inline uint32_t GetReplayPlayerId()
{
    return CPacketRecorder::Instance().GetReplayPlayerId();
}
bool IsBenchmarkFinished();
bool IsReplayAbortRequested();
bool IsLastReplayRun();
bool AdjustReplayActorPosition(uint32_t actorId, int32_t position[3]);
// The fourth run's destinations of its three scripted actors (x, y, z and the direction byte,
// changed in place); false for every other actor or run.
bool AdjustLastRunActorTarget(uint32_t actorId, int32_t destination[3], uint8_t& direction);
bool IsOwnPlayerListedAsOther();
void SetOwnPlayerListedAsOther(int flag);
void FreezePacketStream();
void ArmPacketRecording();
void OpenPacketRecording();
void StartPacketRecording();
void RecordReceivedPacket(const uint8_t* data, int length);
void RecordValueKind2(uint32_t value);
void RecordValueKind3or4(int selector, uint32_t value);
void RecordValueKind10(uint32_t value);
void RecordBlockKind6(const uint8_t* block24);
void StopPacketRecording();
int StartPacketPlayback();
// 1 when the benchmark's first run plays, 0 when its stream cannot be read.
int StartBenchmarkReplay();
void StepPacketReplay();
void NextReplayStream();
void StopPacketPlayback();
void ResetBenchmarkReplay();
void AbortReplay();
void LoadReplaySceneScript();
void PreloadReplayFiles();
void FreeReplayStreams();
void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id);
uint16_t TakePendingRequestSerial(uint8_t category, uint8_t id);
