#pragma once
// The control of one stream: its own thread executes the commands a player posts (play, stop,
// pause, volumes, pitch, pan, loops), runs the four fades (master M, envelope E, volume V,
// pitch P) on the tick clock and owns the stream's source, decode ring and stream buffer.
#include "Client/3D_Engine/Sound/SndStreamBuffer.h"
#include "Client/3D_Engine/Sound/SndStreamRing.h"
#include "Client/3D_Engine/Sound/SndTypes.h"
#include "Client/3D_Engine/Sound/SndUnits.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"

#include <windows.h>

#include <cstdint>

class CSndSystem;

class CSndStreamControl {
public:
    // Thread message the stream buffer's callback posts (wParam event, lParam value).
    static constexpr UINT kBufferMessage = 0x8001;

    CSndStreamControl();
    CSndStreamControl(const CSndStreamControl&) = delete;
    CSndStreamControl& operator=(const CSndStreamControl&) = delete;
    ~CSndStreamControl();

    // -4 on any failure, with everything released.
    int Open(CSndSystem* pSystem, void* pRingMemory, uint32_t nRingSize, uint32_t nBlocks);
    void Close();
    bool IsOpen() const { return m_pDirectSound != nullptr; }
    // -3 without device; 1 when the slot is still taken and `bWait` is false.
    int PostCommand(const SND_STREAM_COMMAND& command, bool bWait);
    // -5 without out, -3 without device.
    int GetPlayInfo(SND_STREAM_PLAY_INFO* pOut, float* pLevel);
    uint32_t GetStatus();
    bool IsIdle();
    int PauseHook();
    int ResumeHook();
    void SetMute(uint8_t bOn);
    void SetOptions(uint32_t nBits);
    void Set3DAlgorithm(const GUID& algorithm);

    // The stream source used by the next plays; null restores the control's own. For sources
    // that are not Ogg Vorbis files.
    void UseSource(CSndVorbisSource* pSource);
    // For inspection: the stream buffer and the control thread's id.
    CSndStreamBuffer& GetStreamBuffer() { return m_Buffer; }
    // Ids of the control, notification and writer threads (0 where none runs).
    void GetThreadIds(DWORD aIds[3]) const
    {
        aIds[0] = m_nThreadId;
        aIds[1] = m_Buffer.GetThreadId();
        aIds[2] = m_Ring.GetThreadId();
    }

private:
    static unsigned __stdcall ControlThread(void* pControl);
    static void BufferCallback(uint32_t nEvent, uint32_t nValue, void* pContext);
    void ThreadLoop();
    void Execute(SND_STREAM_COMMAND& command, uint32_t nTick);
    // Gives back the command's use of its reader and forgets the reader.
    static void ReleaseReader(SND_STREAM_COMMAND& command);
    HRESULT PlayLocked(SND_STREAM_COMMAND& command, uint32_t nTick);
    void StopNowLocked();
    void PauseLocked();
    void ResumeLocked(uint32_t nTick);
    void WriteVolumeLocked();
    void WriteFrequencyLocked();
    bool RunFadesLocked(uint32_t nTick);
    void OnBufferMessage(WPARAM wEvent, LPARAM lValue);
    void ReleaseAll();

    CSndSystem* m_pSystem = nullptr;
    CSndStreamRing m_Ring;
    CSndVorbisSource m_OwnSource;
    CSndVorbisSource* m_pSource = &m_OwnSource;
    CSndVorbisSource* m_pActiveSource = nullptr;
    CSndStreamBuffer m_Buffer;
    IDirectSound8* m_pDirectSound = nullptr;
    CRITICAL_SECTION m_Lock;
    HANDLE m_hRequest = nullptr;
    HANDLE m_hDone = nullptr;
    HANDLE m_hReady = nullptr;
    HANDLE m_hThread = nullptr;
    unsigned m_nThreadId = 0;
    GUID m_3DAlgorithm = {};
    uint32_t m_nCreateFlags = 0x8068;
    uint32_t m_nOptions = 0;
    SND_STREAM_COMMAND m_Request = {};
    SND_FADE m_Master = {};
    SND_FADE m_Envelope = {};
    SND_FADE m_Volume = {};
    SND_FADE m_Pitch = {};
    uint8_t m_bMute = 0;
    uint32_t m_nState = 0;
    uint32_t m_nBusy = 0;
    uint32_t m_nRate = 0;
    SND_STREAM_INFO m_StreamInfo = {};
};
