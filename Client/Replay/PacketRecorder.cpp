/*
 * Writes received packets and other session events to a timed file, and plays such streams back
 * through the host as a chain of benchmark runs. Both sides share m_nMode, which lets only one of
 * them be active, and m_nLastSample, from which delays in tenths of a second are measured.
 * Recording goes through Arm, OpenRecording, the Record calls and StopRecording. For playback,
 * StartPlayback loads a stream, repeated Step calls play the records that are due, and NextStream
 * moves to the next run or finishes. The free functions at the end forward to the one shared
 * instance.
 */
#include "Client/Replay/PacketRecorder.h"

#include "Client/Replay/PacketReplayHost.h"

#include <windows.h>

#include <cstring>

namespace {

// Record sizes: delay (4) + kind (1) + payload.
constexpr size_t kRecordHead = 5;
// Payload of a kind 6 record, the same when written and when played: with its head such a record
// takes 29 bytes.
constexpr size_t kPlacementSize = 24;
constexpr size_t kKind7Size = 12;

// Built byte by byte because records follow each other without padding, so a value can sit at any
// address. The bytes 34 12 00 00 (hex) give 0x1234 on any host.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

CPacketRecorder::~CPacketRecorder()
{
    if (m_pRecordFile)
        std::fclose(m_pRecordFile);
}

// Whole tenths of a second: 1299 ms gives 12 and 1300 ms gives 13. Callers subtract two of these
// readings, so the part cut off is not lost but counted in a later difference.
uint32_t CPacketRecorder::NowTenths() const
{
    return m_pHost ? m_pHost->NowMs() / 100 : 0;
}

// ---- recording -------------------------------------------------------------------------------

void CPacketRecorder::Arm()
{
    // Only an idle recorder can be armed, so a running recording or playback is left as it is.
    if (m_nMode == MODE_IDLE)
        m_nMode = MODE_ARMED;
}

void CPacketRecorder::OpenRecording()
{
    if (m_nMode != MODE_ARMED || m_pRecordFile)
        return;
    m_pRecordFile = std::fopen(m_RecordPath.c_str(), "wb");
    if (!m_pRecordFile)
        return; // stays armed
    const uint32_t own = m_pHost ? m_pHost->OwnPlayerId() : 0;
    // The mode is set before the first write because a failed write puts it back to idle through
    // FailRecording. Set afterwards, it would claim a recording that has no file. The player id
    // written below is the 4-byte header StartPlayback reads back.
    m_nMode = MODE_RECORDING;
    m_nLastSample = NowTenths();
    WriteU32(own);
}

void CPacketRecorder::FailRecording()
{
    // A short write leaves a record cut off; anything written behind it would be read as garbage,
    // so the file keeps what reached it and the session goes on without a recording.
    if (m_pRecordFile)
        std::fclose(m_pRecordFile);
    // With the pointer cleared, later writes return false and the destructor does not close the
    // file a second time.
    m_pRecordFile = nullptr;
    m_nMode = MODE_IDLE;
    OutputDebugStringA("CPacketRecorder: writing the recording failed; recording stopped\n");
}

bool CPacketRecorder::WriteBytes(const void* data, size_t size)
{
    if (!m_pRecordFile)
        return false;
    // An empty block counts as written. On a short write the file is already closed when this
    // returns, so callers chain their writes with && or if and need no cleanup of their own.
    if (size > 0 && std::fwrite(data, 1, size, m_pRecordFile) != size) {
        FailRecording();
        return false;
    }
    return true;
}

bool CPacketRecorder::WriteU32(uint32_t value)
{
    // The file is little-endian whatever the host.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteBytes(bytes, sizeof(bytes));
}

// Writes the 5 bytes that open each record. The delay counts from the previous record, or from
// OpenRecording for the first: records made at tenths 123 and 140 give the second a delay of 17.
bool CPacketRecorder::WriteRecordHead(uint8_t kind)
{
    const uint32_t now = NowTenths();
    const uint32_t delay = now - m_nLastSample;
    m_nLastSample = now;
    return WriteU32(delay) && WriteBytes(&kind, 1);
}

void CPacketRecorder::StartRecording()
{
    OpenRecording();
    // Opening can fail, and so can writing the header, so the state is checked again before the
    // kind 5 record. On playback that record sends the start marker and arms the hold-back of
    // packets.
    if (m_nMode != MODE_RECORDING || !m_pRecordFile)
        return;
    WriteRecordHead(5);
}

void CPacketRecorder::RecordReceivedPacket(const uint8_t* data, int length)
{
    if (m_nMode != MODE_RECORDING || !m_pRecordFile || !data || length < 0)
        return;
    // The length goes in front of the data because packets vary in size; playback needs it to find
    // the next record. A packet of 10 bytes takes 5 + 4 + 10 = 19 bytes in the file.
    const uint32_t n = static_cast<uint32_t>(length);
    if (WriteRecordHead(0) && WriteU32(n))
        WriteBytes(data, n);
}

void CPacketRecorder::RecordValueKind2(uint32_t value)
{
    if (m_nMode != MODE_RECORDING || !m_pRecordFile)
        return;
    if (WriteRecordHead(2))
        WriteU32(value);
}

void CPacketRecorder::RecordValueKind3or4(int selector, uint32_t value)
{
    if (m_nMode != MODE_RECORDING || !m_pRecordFile)
        return;
    // Any selector other than 0 gives kind 4. In playback the two kinds differ only in the number
    // passed to SendActorRequest, 26 for kind 3 and 48 for kind 4.
    if (WriteRecordHead(selector ? 4 : 3))
        WriteU32(value);
}

void CPacketRecorder::RecordValueKind10(uint32_t value)
{
    if (m_nMode != MODE_RECORDING || !m_pRecordFile)
        return;
    if (WriteRecordHead(10))
        WriteU32(value);
}

void CPacketRecorder::RecordBlockKind6(const uint8_t* block24)
{
    if (m_nMode != MODE_RECORDING || !m_pRecordFile || !block24)
        return;
    if (WriteRecordHead(6))
        WriteBytes(block24, kPlacementSize);
}

void CPacketRecorder::StopRecording()
{
    if (m_nMode != MODE_RECORDING || !m_pRecordFile)
        return;
    // Closing writes what is still buffered, so it can fail like any write.
    const bool flushed = std::fflush(m_pRecordFile) == 0;
    // The file is closed even when the flush failed, since the handle must be released either way.
    const bool closed = std::fclose(m_pRecordFile) == 0;
    m_pRecordFile = nullptr;
    m_nMode = MODE_IDLE;
    if (!flushed || !closed)
        OutputDebugStringA("CPacketRecorder: writing the end of the recording failed\n");
}

// ---- playback --------------------------------------------------------------------------------

int CPacketRecorder::StartPlayback()
{
    // Playback starts only from idle and with no stream loaded, so a caller that wants to switch
    // streams must call StopPlayback first, as NextStream does.
    if (m_nMode != MODE_IDLE || !m_Stream.empty() || !m_pHost)
        return 0;
    std::vector<uint8_t> bytes;
    // Stream ids go up in steps of 2 from kFirstStreamId: run 0 reads the first id, run 1 the
    // first plus 2. Nothing of the object has changed yet, so a failed read leaves it idle.
    if (!m_pHost->ReadDataFile(kFirstStreamId + 2u * static_cast<uint32_t>(m_nRunIndex), bytes))
        return 0;
    // A stream shorter than its 4-byte header holds nothing to play.
    if (bytes.size() < 4)
        return 0;
    m_Stream.swap(bytes);
    // Time is counted from here, so the time spent reading the file does not make records due.
    m_nLastSample = NowTenths();
    m_nAccumulator = 0;
    m_nMode = MODE_PLAYING;
    m_nRecordedPlayerId = ReadU32(m_Stream.data());
    m_nPosition = 4;
    m_nAbortRequested = 0;
    m_nEndPending = 0;
    return 1;
}

int CPacketRecorder::StartBenchmark()
{
    m_nOwnListedAsOther = 0;
    // Without its stream nothing would ever play: the world is not prepared for a run that
    // cannot come, and the caller is told.
    if (!StartPlayback())
        return 0;
    // This must follow StartPlayback, which takes the recorded player's id from the stream header.
    if (m_pHost)
        m_pHost->PrepareBenchmarkWorld(m_nRecordedPlayerId);
    return 1;
}

// Tells whether a packet must wait because the client has not yet sent the request it belongs to.
// Only categories 24 and 34, and category 2 with id 52, can wait. They are let through once
// OnReplaySend has queued a serial under the same key that TakePendingSerial has not taken yet.
bool CPacketRecorder::IsHeldBack(const uint8_t* record, uint32_t length) const
{
    if (!m_nHoldBackArmed || length < 1)
        return false;
    const uint8_t category = record[0];
    const uint8_t id = length >= 2 ? record[1] : 0;
    const bool guarded = category == 24 || category == 34 || (category == 2 && length >= 2 && id == 52);
    if (!guarded)
        return false;
    // Category in the high byte, id in the low one, as in OnReplaySend and TakePendingSerial: 2
    // and 52 give 0x0234. All three must build the key alike or a held packet would never be
    // released.
    const uint16_t key = static_cast<uint16_t>(category << 8 | id);
    auto it = m_RequestQueue.find(key);
    return it == m_RequestQueue.end() || it->second.empty();
}

void CPacketRecorder::Step()
{
    if (m_nMode != MODE_PLAYING || m_Stream.empty() || !m_pHost)
        return;
    // After the finish the mode stays at playing and the stream stays loaded. Only the clock
    // sample moves on, until ResetBenchmark clears the flag.
    if (m_nFinished) {
        m_nLastSample = NowTenths();
        return;
    }
    if (m_nEndPending) {
        // The stream is over and waits for its world: nothing plays and time resynchronises.
        m_nLastSample = NowTenths();
        if (m_pHost->IsRunShown())
            NextStream();
        return;
    }
    const uint32_t now = NowTenths();
    const uint32_t delta = now - m_nLastSample;
    m_nLastSample = now;
    m_nAccumulator += delta;
    uint32_t sceneShare = delta;
    // A frozen stream plays no records, but its scene script still advances by the full time.
    if (m_nFrozen) {
        m_pHost->RunSceneScript(delta);
        return;
    }

    // Plays every record that is due, so one step can handle several. With 7 tenths saved up and
    // delays of 3, 2 and 4, the first two play and the third waits with 2 left over for the next
    // step.
    for (;;) {
        const size_t size = m_Stream.size();
        // The fixed part of a record must be there before anything of it is read; a short
        // record is not valid input and stops playback.
        if (m_nPosition > size || size - m_nPosition < kRecordHead) {
            StopPlayback();
            break;
        }
        uint8_t* rec = m_Stream.data() + m_nPosition;
        const uint32_t delay = ReadU32(rec);
        if (m_nAccumulator < delay)
            break;
        m_nAccumulator -= delay;
        const int8_t kind = static_cast<int8_t>(rec[4]);
        const size_t left = size - m_nPosition - kRecordHead;
        const uint8_t* payload = rec + kRecordHead;
        bool stopped = false;
        bool leave = false;
        switch (kind) {
        case 0: {
            // The test for 4 bytes comes first so that left - 4 cannot wrap. Comparing the length
            // with what is left, rather than adding to it, keeps a huge length from overflowing.
            if (left < 4 || ReadU32(payload) > left - 4) {
                StopPlayback();
                stopped = true;
                break;
            }
            const uint32_t n = ReadU32(payload);
            // Asked before m_nPosition moves, so a held record is still the current one at the
            // next step.
            if (IsHeldBack(payload + 4, n)) {
                // Retried at the next step with nothing left to wait for; replay time and the
                // scene script stand still until the client has made the request.
                std::memset(rec, 0, 4);
                m_nAccumulator = 0;
                sceneShare = 0;
                leave = true;
                break;
            }
            // The position moves on before the host is called. If the call leads to another stream
            // being started, its fresh position is not overwritten afterwards.
            m_nPosition += kRecordHead + 4 + n;
            m_pHost->DeliverReceivedRecord(payload + 4, n);
            break;
        }
        case 1:
            // The stream stands here for good. Leaving the step (rather than consuming the delay
            // again) keeps a zero delay from spinning for ever.
            leave = true;
            break;
        case 2:
        case 3:
        case 4:
        case 10: {
            if (left < 4) {
                StopPlayback();
                stopped = true;
                break;
            }
            const uint32_t actorId = ReadU32(payload);
            m_nPosition += kRecordHead + 4;
            if (kind == 2) {
                m_pHost->RefreshActor(actorId);
            } else if (kind == 10) {
                const int serial = m_pHost->RequestActorDetails(actorId);
                // The position is already past this record, so it is not tried again. Saved-up
                // time is kept, and the records behind it can play at the next step.
                if (serial < 0)
                    return; // ends the whole step; the scene script does not advance
                m_pHost->AddPendingRequest(serial, actorId);
            } else {
                const int serial = m_pHost->SendActorRequest(6, kind == 3 ? 26 : 48, actorId);
                // Unlike kind 10, a serial below 1 is just not noted and the loop goes on.
                if (serial >= 1)
                    m_pHost->AddPendingRequest(serial, actorId);
            }
            break;
        }
        case 5:
            m_nPosition += kRecordHead;
            m_pHost->SendStartMarkerCommand();
            // From here on IsHeldBack can delay packets; before the marker it lets everything
            // through.
            m_nHoldBackArmed = 1;
            break;
        case 6:
            if (left < kPlacementSize) {
                StopPlayback();
                stopped = true;
                break;
            }
            m_nPosition += kRecordHead + kPlacementSize;
            m_pHost->EnterWorld(payload);
            break;
        case 7:
            if (left < kKind7Size) {
                StopPlayback();
                stopped = true;
                break;
            }
            // The 12 bytes are stepped over without being used, but they must be present.
            m_nPosition += kRecordHead + kKind7Size;
            break;
        default:
            StopPlayback();
            stopped = true;
            break;
        }
        // A host call may have stopped playback from within, so the mode is checked again before
        // the stream is touched.
        if (stopped || leave || m_nMode != MODE_PLAYING)
            break;
        // A stream that ends exactly behind a record is caught here and leads to the next run. The
        // size check at the top of the loop therefore meets only cut-off records or a stream with
        // nothing but its header.
        if (m_nPosition >= m_Stream.size()) {
            NextStream();
            break;
        }
    }
    // Every break out of the loop ends here, also after a stop or a change of stream. The share is
    // the whole step's time, or 0 when a packet was held back.
    m_pHost->RunSceneScript(sceneShare);
}

void CPacketRecorder::NextStream()
{
    // The finish is final until the benchmark is reset: the scene script of the last run,
    // advanced in the step that finished, may still reach its end, and a second end would
    // close the finish window and load a stream that never plays.
    if (m_nFinished)
        return;
    // A run ends only once its world has been shown. The stream plays in real time while the
    // world entry waits for loads and frames, so a machine too slow to enter the world within
    // the stream's length would otherwise start the next run under an entry still in progress,
    // or finish the benchmark there: the finished benchmark's world stands still, the entry's
    // fade never completes, and the result never shows.
    if (m_nMode == MODE_PLAYING && m_pHost && !m_pHost->IsRunShown()) {
        // Step sees this flag, plays nothing more and calls NextStream again once the host reports
        // the run as shown.
        m_nEndPending = 1;
        return;
    }
    m_nEndPending = 0;
    m_nRunIndex = (m_nRunIndex + 1) % kRunCount;
    // The index is back at 0 only after the last run. Then the benchmark either finishes, or with
    // the replay loop enabled counts its frames afresh and starts over.
    if (m_nRunIndex == 0) {
        if (!m_pHost || !m_pHost->IsReplayLoopEnabled()) {
            if (m_pHost) {
                m_pHost->ShowBenchmarkFinishWindow();
                m_pHost->SetFrameCounting(0);
            }
            m_nFinished = 1;
            return;
        }
        m_pHost->ResetFrameCount();
    }
    // StartPlayback refuses to run while a stream is loaded, so the old one is stopped first. If
    // the new stream cannot be read, the recorder stays idle at the new run index.
    StopPlayback();
    StartPlayback();
}

void CPacketRecorder::StopPlayback()
{
    if (m_nMode != MODE_PLAYING)
        return;
    // Set to idle before the host is called: a nested StopPlayback then returns at once, and
    // OnReplaySend queues nothing during the cleanup. The run index and the finished flag are left
    // alone because NextStream relies on the index.
    m_nMode = MODE_IDLE;
    m_nEndPending = 0;
    // Swapping with an empty vector gives the memory back, where clear() would usually keep it. It
    // also meets the empty-stream condition of StartPlayback.
    std::vector<uint8_t>().swap(m_Stream);
    m_nPosition = 0;
    if (!m_pHost)
        return;
    m_pHost->ProcessChangedActors();
    m_RequestQueue.clear();
    m_pHost->ClearPendingRequests();
    m_pHost->SetFrameCounting(0);
    m_pHost->FreeScoreWindowParts();
    m_pHost->StopSceneScript();
}

// Works from any mode: StopPlayback does nothing unless playing, while the counters are reset and
// the world is left regardless. A finished benchmark still counts as playing, so its stream is
// freed here too.
void CPacketRecorder::ResetBenchmark()
{
    m_nRunIndex = 0;
    m_nFinished = 0;
    if (m_pHost)
        m_pHost->ResetFrameCount();
    StopPlayback();
    if (m_pHost)
        m_pHost->LeaveWorld();
}

void CPacketRecorder::Abort()
{
    if (m_nMode != MODE_PLAYING)
        return;
    // The request is noted even without a score window, in which case playback goes on.
    // StartPlayback clears the flag.
    m_nAbortRequested = 1;
    if (m_pHost && m_pHost->HasScoreWindow())
        ResetBenchmark();
}

void CPacketRecorder::LoadSceneScriptOfRun()
{
    // Script ids use the same step of 2 as the stream ids, so a run's script and stream are picked
    // by one index.
    if (m_nMode == MODE_PLAYING && m_pHost)
        m_pHost->StartSceneScript(kFirstScriptId + 2u * static_cast<uint32_t>(m_nRunIndex));
}

void CPacketRecorder::Preload()
{
    if (m_nPreloaded || !m_pHost)
        return;
    // Set before the list is read, so a missing list is not looked for again until FreeStreams
    // clears the flag.
    m_nPreloaded = 1;
    std::vector<uint8_t> list;
    if (!m_pHost->ReadDataFile(kPreloadListId, list))
        return;
    // The list is a plain row of 4-byte file ids. A remainder is ignored: 10 bytes give 2 ids.
    const size_t count = list.size() / 4;
    for (size_t i = 0; i < count; ++i) {
        if (m_nDotIndex != m_nDrawnDotIndex) {
            m_pHost->DrawLoadingFrame(m_nDotIndex);
            m_nDrawnDotIndex = m_nDotIndex;
        }
        const uint32_t now = m_pHost->NowMs();
        // The loading dots are only looked at between files, changing after more than 500 ms and
        // running 0, 1, 2, 0. A change is drawn before the next file opens. The unsigned
        // difference stays right when the millisecond counter wraps.
        if (now - m_nDotChangedMs > 500) {
            m_nDotIndex = (m_nDotIndex + 1) % 3;
            m_nDotChangedMs = now;
        }
        m_pHost->OpenPreloadedFile(ReadU32(list.data() + i * 4));
    }
}

void CPacketRecorder::FreeStreams()
{
    if (m_pHost)
        m_pHost->ClosePreloadedFiles();
    m_nPreloaded = 0;
}

void CPacketRecorder::OnReplaySend(uint16_t serial, uint8_t category, uint8_t id)
{
    if (m_nMode != MODE_PLAYING)
        return;
    // Serials of one key wait in the order they were sent, and TakePendingSerial hands out the
    // oldest first. After sending 7 and then 9, it returns 7, 9 and then 0 for none.
    m_RequestQueue[static_cast<uint16_t>(category << 8 | id)].push_back(serial);
}

uint16_t CPacketRecorder::TakePendingSerial(uint8_t category, uint8_t id)
{
    auto it = m_RequestQueue.find(static_cast<uint16_t>(category << 8 | id));
    if (it == m_RequestQueue.end() || it->second.empty())
        return 0;
    const uint16_t serial = it->second.front();
    it->second.pop_front();
    return serial;
}

bool CPacketRecorder::AdjustLastRunTarget(uint32_t actorId, int32_t& x, int32_t& y, int32_t& z,
                                          uint8_t& direction) const
{
    // Only the run index is tested, not the mode. The index is counted from 0, so the last run is
    // kRunCount - 1.
    if (m_nRunIndex != kRunCount - 1)
        return false;
    switch (actorId) {
    case 0x818026C7u:
        // A shift, not a fixed place: applying it twice to the same value moves it by 200000. The
        // other two actors get fixed coordinates, so repeating those changes nothing in x, y and
        // z.
        x += 100000;
        return true;
    case 0x818026C5u:
        x = 116746000;
        y = 1650500;
        z = 37142000;
        return true;
    case 0x818026C8u:
        x = 116746000;
        y = 1650500;
        z = 37442000;
        // Wraps within a byte, so 255 becomes 0.
        direction = static_cast<uint8_t>(direction + 1);
        return true;
    default:
        return false;
    }
}

bool CPacketRecorder::AdjustReplayActorPosition(uint32_t actorId, int32_t position[3]) const
{
    // Id 0 is refused, so a table entry with id 0 can never match. If an id is entered twice, the
    // entry with the lower index is used.
    if (m_nMode != MODE_PLAYING || actorId == 0)
        return false;
    for (const S_REPLAY_ACTOR_POSITION& entry : m_aReplayActorPositions) {
        if (entry.nActorId != actorId)
            continue;
        for (int i = 0; i < 3; ++i)
            position[i] = entry.anPosition[i];
        return true;
    }
    return false;
}

// Entries can be set in any mode, and StopPlayback leaves them, so they can be filled in before
// playback starts and serve several runs.
bool CPacketRecorder::SetReplayActorPosition(int entry, const S_REPLAY_ACTOR_POSITION& position)
{
    if (entry < 0 || entry >= kReplayActorPositions)
        return false;
    m_aReplayActorPositions[entry] = position;
    return true;
}

// ---- free entry points -----------------------------------------------------------------------

bool IsPacketPlaying() { return CPacketRecorder::Instance().IsPlaying(); }
bool AdjustLastRunActorTarget(uint32_t actorId, int32_t destination[3], uint8_t& direction)
{
    // The elements are passed by reference, so changes land directly in the caller's array.
    return CPacketRecorder::Instance().AdjustLastRunTarget(actorId, destination[0], destination[1], destination[2],
                                                           direction);
}

bool AdjustReplayActorPosition(uint32_t actorId, int32_t position[3])
{
    return CPacketRecorder::Instance().AdjustReplayActorPosition(actorId, position);
}
bool IsBenchmarkFinished() { return CPacketRecorder::Instance().IsFinished(); }
bool IsReplayAbortRequested() { return CPacketRecorder::Instance().IsAbortRequested(); }
bool IsLastReplayRun() { return CPacketRecorder::Instance().IsLastRun(); }
bool IsOwnPlayerListedAsOther() { return CPacketRecorder::Instance().IsOwnPlayerListedAsOther(); }
void SetOwnPlayerListedAsOther(int flag) { CPacketRecorder::Instance().SetOwnPlayerListedAsOther(flag); }
void FreezePacketStream() { CPacketRecorder::Instance().Freeze(); }
void ArmPacketRecording() { CPacketRecorder::Instance().Arm(); }
// Writes just the file header; StartPacketRecording opens the file too if needed and adds the
// start marker record.
void OpenPacketRecording() { CPacketRecorder::Instance().OpenRecording(); }
void StartPacketRecording() { CPacketRecorder::Instance().StartRecording(); }
void RecordReceivedPacket(const uint8_t* data, int length) { CPacketRecorder::Instance().RecordReceivedPacket(data, length); }
void RecordValueKind2(uint32_t value) { CPacketRecorder::Instance().RecordValueKind2(value); }
void RecordValueKind3or4(int selector, uint32_t value) { CPacketRecorder::Instance().RecordValueKind3or4(selector, value); }
void RecordValueKind10(uint32_t value) { CPacketRecorder::Instance().RecordValueKind10(value); }
void RecordBlockKind6(const uint8_t* block24) { CPacketRecorder::Instance().RecordBlockKind6(block24); }
void StopPacketRecording() { CPacketRecorder::Instance().StopRecording(); }
int StartPacketPlayback() { return CPacketRecorder::Instance().StartPlayback(); }
int StartBenchmarkReplay() { return CPacketRecorder::Instance().StartBenchmark(); }
void StepPacketReplay() { CPacketRecorder::Instance().Step(); }
void NextReplayStream() { CPacketRecorder::Instance().NextStream(); }
void StopPacketPlayback() { CPacketRecorder::Instance().StopPlayback(); }
void ResetBenchmarkReplay() { CPacketRecorder::Instance().ResetBenchmark(); }
void AbortReplay() { CPacketRecorder::Instance().Abort(); }
void LoadReplaySceneScript() { CPacketRecorder::Instance().LoadSceneScriptOfRun(); }
void PreloadReplayFiles() { CPacketRecorder::Instance().Preload(); }
void FreeReplayStreams() { CPacketRecorder::Instance().FreeStreams(); }
void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id) { CPacketRecorder::Instance().OnReplaySend(serial, category, id); }
uint16_t TakePendingRequestSerial(uint8_t category, uint8_t id)
{
    return CPacketRecorder::Instance().TakePendingSerial(category, id);
}
