#pragma once
// One-shot sounds out of banks in a table of rows and columns, played on pools of 2-D and 3-D
// voices. Each started voice becomes a chain of DirectSound buffers, one per layer of its
// sound; rows limit how many of their sounds sound at once, and a full buffer pool steals from
// lower priorities. Callers only record changes: they reach DirectSound in the two passes of
// the system's service step. Built in caller memory, without heap use of its own.
#include "Client/3D_Engine/Sound/SndBank.h"
#include "Client/3D_Engine/Sound/SndTypes.h"
#include "Client/3D_Engine/Sound/SndUnits.h"

#include <windows.h>

#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

class CSndSystem;

// Intrusive doubly linked list through the records' pNext/pPrev.
template <typename T>
struct CSndList {
    T* pHead = nullptr;
    T* pTail = nullptr;
    uint32_t nCount = 0;

    void PushBack(T* p)
    {
        p->pNext = nullptr;
        p->pPrev = pTail;
        if (pTail)
            pTail->pNext = p;
        else
            pHead = p;
        pTail = p;
        ++nCount;
    }
    void Remove(T* p)
    {
        if (p->pPrev)
            p->pPrev->pNext = p->pNext;
        else
            pHead = p->pNext;
        if (p->pNext)
            p->pNext->pPrev = p->pPrev;
        else
            pTail = p->pPrev;
        p->pNext = p->pPrev = nullptr;
        --nCount;
    }
    T* PopFront()
    {
        T* p = pHead;
        if (p)
            Remove(p);
        return p;
    }
};

// The voice's current values.
struct SND_VOICE_PARAMS {
    uint32_t nVoice;
    uint8_t nRow, nColumn, nSound, nTag;
    float fVolume;
    float fPitch;
    float fPan; // 2-D voices
    SND_VECTOR vPosition; // 3-D voices from here
    SND_VECTOR vVelocity;
    float fMinDistance;
    float fMaxDistance;
};

struct CSndVoice {
    enum : uint16_t { FLAG_PLAYING = 0x01, FLAG_3D = 0x20, FLAG_HELD = 0x40, FLAG_ALLOCATED = 0x80 };
    enum : uint16_t {
        PEND_VOLUME = 0x01,
        PEND_PITCH = 0x02,
        PEND_PAN = 0x04,
        PEND_POSITION = 0x08,
        PEND_VELOCITY = 0x10,
        PEND_MIN_DISTANCE = 0x20,
        PEND_MAX_DISTANCE = 0x40,
        PEND_START = 0x4000,
        PEND_STOP = 0x8000,
    };
    CSndVoice* pNext;
    CSndVoice* pPrev;
    uint32_t nHandle;
    uint16_t nFlags;
    uint16_t nPending;
    uint32_t nStopMode;
    uint32_t nStopTime;
    SND_VOICE_PARAMS params;
};

// One DirectSound buffer; the first slot of a chain carries the chain's key, priority, state
// and fade.
struct CSndBufferSlot {
    enum : uint32_t { STATE_IDLE = 0, STATE_FADING = 1, STATE_FADE_REQUESTED = 2, STATE_PREPARED = 3, STATE_PLAYING = 4 };
    enum : uint8_t { PEND_VOLUME = 0x1, PEND_FREQUENCY = 0x2, PEND_PAN = 0x4 };
    CSndBufferSlot* pNext;
    CSndBufferSlot* pPrev;
    CSndBufferSlot* pChainNext;
    uint32_t nChainLength;
    IDirectSoundBuffer8* pBuffer;
    IDirectSound3DBuffer* p3DBuffer;
    uint32_t nBufferSize;
    uint32_t nCreateFlags;
    S_SND_LAYER_INFO layer;
    uint32_t nDataSize; // PCM bytes of the layer as the buffer holds them
    // Loop streaming: the loop region is streamed over the intro once the intro has played.
    const uint8_t* pLoopSource;
    uint32_t nLoopLength;
    uint32_t nToStream;
    uint32_t nLoopRead;
    uint32_t nWritePos;
    uint32_t nLeadIn;
    int32_t nVolumeOffset;
    int32_t nPanOffset;
    uint32_t nRate;
    uint32_t nPlayFlags;
    SND_FADE fade;
    int32_t nBaseVolume;
    uint8_t nRow, nColumn, nSound, nTag;
    uint32_t nVoice;
    uint32_t nState;
    int32_t nVoiceVolume;
    int32_t nPan;
    uint32_t nPitchFactor;
    uint16_t nPriority;
    uint8_t nPending;
};

struct CSndBankRow {
    uint8_t nIndex;
    uint8_t nPriority;
    uint8_t nVoiceLimit;
    uint8_t nSounding;
    float fVolume;
    int32_t nVolume; // hundredths of dB
    int32_t nMaster; // hundredths of dB
    SND_BANK_PAIR* pPairs;
    uint8_t nColumns;
    uint8_t nDirty;
};

class CSndEffectPlayer {
public:
    static uint32_t GetRequiredSize(const SND_EFFECT_PLAYER_DESC* pDesc);
    static int Create(CSndEffectPlayer** ppOut, CSndSystem* pSystem, const SND_EFFECT_PLAYER_DESC* pDesc,
                      void* pBlock, uint32_t nBlockSize);
    // Detaches the player, releases its buffers and answers the block (null is ignored).
    static void* Destroy(CSndEffectPlayer* pPlayer);

    int SetBank(uint32_t nRow, uint32_t nColumn, const SND_BANK_PAIR* pPair);
    int GetBank(uint32_t nRow, uint32_t nColumn, SND_BANK_PAIR* pOut);
    int ClearBank(uint32_t nRow, uint32_t nColumn);
    int SetMasterVolume(float fVolume, uint32_t nMs);
    int GetMasterVolume(float* pVolume);
    int SetRowParams(uint32_t nRow, const SND_ROW_PARAMS* pParams, uint32_t nFlags);
    int GetRowParams(uint32_t nRow, SND_ROW_PARAMS* pOut);
    int Play(const SND_PLAY_PARAMS* pRecord, uint32_t* pHandle);
    int Play3D(const SND_PLAY3D_PARAMS* pRecord, uint32_t* pHandle);
    int Stop(uint32_t nHandle, uint32_t nMode, uint32_t nMs);
    int StopAll(uint32_t nMode, uint32_t nMs);
    int StopRow(uint32_t nRow, uint32_t nMode, uint32_t nMs);
    int SetVolume(uint32_t nHandle, float fVolume);
    int SetPitch(uint32_t nHandle, float fPitch);
    int SetPan(uint32_t nHandle, float fPan);
    int SetPosition(uint32_t nHandle, float x, float y, float z);
    int SetPositionVelocity(uint32_t nHandle, float x, float y, float z, float vx, float vy, float vz);
    int Set3DParams(uint32_t nHandle, const SND_3D_PARAMS* pParams, uint32_t nFlags);
    int ReleaseHandle(uint32_t nHandle);
    int ReleaseAllHandles();
    int GetStatus(uint32_t nHandle, uint32_t* pStatus);
    int GetSoundLength(uint32_t nRow, uint32_t nColumn, uint32_t nSound, uint32_t nReserved, int32_t* pLength);
    int SetReservedLevel(uint32_t nIndex, float fValue);

    // From the system, under its lock.
    int ServicePass1();
    int ServicePass2();
    void SetMute(uint8_t bOn);
    void SetOptions(uint32_t nBits);
    void Set3DAlgorithm(const GUID& guid);

    // Layer `nLayer`'s buffer of the chain that plays the voice of `nHandle` (a reference
    // added), or null; for inspection.
    IDirectSoundBuffer8* GetVoiceBuffer(uint32_t nHandle, uint32_t nLayer);
    // Bytes of loop material still to stream into that buffer.
    uint32_t GetVoiceBytesToStream(uint32_t nHandle, uint32_t nLayer);

private:
    CSndEffectPlayer() = default;
    ~CSndEffectPlayer() = default;

    int Init(CSndSystem* pSystem, const SND_EFFECT_PLAYER_DESC& desc, uint8_t* pMemory);
    void Reset();
    CSndVoice* FindVoice(uint32_t nHandle);
    CSndVoice* TakeVoice(bool b3D);
    void RequestStop(CSndVoice* pVoice, uint32_t nMode, uint32_t nMs);
    void CancelBankVoices(uint32_t nRow, uint32_t nColumn);
    void SweepVoices();
    void RecycleVoices();

    // Chains and buffers (SndEffectEngine.cpp).
    int StartVoice(CSndVoice* pVoice);
    int PrepareChain(CSndBufferSlot* pChain, const CSndVoice& voice, const SND_BANK_PAIR& pair,
                     const S_SND_SOUND_INFO& sound, uint16_t nPriority);
    HRESULT CreateLayerBuffer(CSndBufferSlot* pSlot, bool b3D);
    HRESULT FillBuffer(CSndBufferSlot* pSlot, bool bAfterLoss);
    void WriteLoopMaterial(CSndBufferSlot* pSlot, uint8_t* pDest, uint32_t nBytes);
    void TopUp(CSndBufferSlot* pSlot);
    uint32_t ChainPlayFlags(const CSndBufferSlot* pChain) const;
    void PlayChain(CSndBufferSlot* pChain);
    void StopChain(CSndBufferSlot* pChain, uint32_t nFadeMs);
    void StopChainNow(CSndBufferSlot* pChain);
    void FreeChain(CSndBufferSlot* pChain);
    void TickChains(uint32_t nTick);
    void RecountRows();
    void WriteChainVolume(CSndBufferSlot* pChain, bool bWithFade);
    void ApplyMaster();
    void EngineStep(uint32_t nTick);
    int32_t MasterHundredths() const;
    CSndBufferSlot* FindChain(const CSndVoice& voice);

    CSndSystem* m_pSystem = nullptr;
    CRITICAL_SECTION m_Lock;
    SND_EFFECT_PLAYER_DESC m_Desc = {};
    CSndList<CSndVoice> m_Free2D;
    CSndList<CSndVoice> m_Free3D;
    CSndList<CSndVoice> m_Active;
    CSndVoice* m_pVoices = nullptr;
    uint8_t* m_pActivity = nullptr;
    uint32_t m_nVoiceCount = 0;

    // The engine: buffer slots, bank rows and DirectSound.
    CSndBufferSlot* m_pSlots = nullptr;
    uint32_t m_nSlotCount = 0;
    CSndBankRow* m_pRows = nullptr;
    uint32_t m_nRowCount = 0;
    IDirectSound8* m_pDirectSound = nullptr;
    GUID m_3DAlgorithm = {};
    uint32_t m_nCreateFlagsBase = DSBCAPS_GLOBALFOCUS;
    uint32_t m_nPlayFlags2D = 0;
    uint32_t m_nPlayFlags3D = 0;
    uint8_t m_bMute = 0;
    SND_FADE m_MasterFade = {};
    CSndList<CSndBufferSlot> m_FreeSlots;
    CSndList<CSndBufferSlot> m_ActiveChains;
};
