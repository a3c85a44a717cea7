#pragma once
// One streamed sound at a time (music, ambience). Callers only write into the pending
// command; the system's service step posts it to the player's stream control, whose thread
// carries it out. Built in caller memory.
#include "Client/3D_Engine/Sound/SndStreamControl.h"
#include "Client/3D_Engine/Sound/SndTypes.h"

#include <windows.h>

#include <cstdint>

class CSndFileReader;
class CSndSystem;

class CSndStreamPlayer {
public:
    static uint32_t GetRequiredSize(const SND_STREAM_PLAYER_DESC* pDesc);
    // -5 for bad arguments, -1 without device, -2 when the system's four slots are taken, -4
    // when the stream control cannot be opened.
    static int Create(CSndStreamPlayer** ppOut, CSndSystem* pSystem, const SND_STREAM_PLAYER_DESC* pDesc, void* pBlock,
                      uint32_t nBlockSize);
    static void* Destroy(CSndStreamPlayer* pPlayer);

    int Play(CSndFileReader* pReader, uint32_t nOffset, uint8_t bLoop, uint32_t nFadeInMs);
    int PlayEx(CSndFileReader* pReader, uint32_t nOffset, const SND_STREAM_PLAY_PARAMS* pParams);
    int Stop(uint32_t nFadeOutMs);
    int SetMasterVolume(float fVolume, uint32_t nMs);
    int SetVolume(float fVolume, uint32_t nMs);
    int SetPitch(float fPitch, uint32_t nMs);
    int SetLoop(uint8_t bLoop);
    int SetLoopCount(int32_t nCount);
    int Pause();
    int Resume(uint32_t nFlags);
    int GetPlayInfo(SND_STREAM_PLAY_INFO* pOut);
    uint32_t GetStatus();
    uint32_t GetPauseCount();

    // From the system.
    void SetMute(uint8_t bOn) { m_Control.SetMute(bOn); }
    void SetOptions(uint32_t nBits) { m_Control.SetOptions(nBits); }
    void Set3DAlgorithm(const GUID& algorithm) { m_Control.Set3DAlgorithm(algorithm); }
    void ServicePass1() {}
    void ServicePass2();

    CSndStreamControl& GetControl() { return m_Control; }

private:
    CSndStreamPlayer();
    ~CSndStreamPlayer();

    CSndSystem* m_pSystem = nullptr;
    CSndStreamControl m_Control;
    CRITICAL_SECTION m_CommandLock;
    CRITICAL_SECTION m_PauseLock;
    SND_STREAM_COMMAND m_Command = {};
    uint32_t m_nPauseCount = 0;
};
