#pragma once
// The sound library's root object: the DirectSound 8 device with its primary format, the 3-D
// listener, the device description and kind, and the slots of the players it drives in its
// service step (one effect player, four stream players, one track player). Built in caller memory; nothing reaches DirectSound from the callers'
// threads except at creation: changes wait for the next service step.
#include "Client/3D_Engine/Sound/SndString.h"
#include "Client/3D_Engine/Sound/SndTypes.h"

#include <windows.h>

#include <mmsystem.h>
#include <dsound.h>
#include <mmreg.h>

#include <cstdint>

class CSndEffectPlayer;
class CSndStreamPlayer;
class CSndTrackPlayer;

// Silent looping buffer that keeps a WDM mixer running in the primary format.
struct CSndKeepAliveBuffer {
    IDirectSoundBuffer* pBuffer;
    uint8_t nFill;
};

class CSndSystem {
public:
    enum EDeviceKind : uint32_t { KIND_NONE = 0, KIND_EMULATED = 1, KIND_VXD = 2, KIND_WDM = 3 };

    static uint32_t GetRequiredSize(const SND_SYSTEM_DESC* pDesc);
    static int Create(CSndSystem** ppOut, const SND_SYSTEM_DESC* pDesc, void* pBlock, uint32_t nBlockSize);
    // Stops the device and tears the object down; answers the block (null is ignored).
    static void* Destroy(CSndSystem* pSystem);

    int Service();
    int SetListener(const SND_LISTENER* pListener, uint32_t nFlags);
    int GetListener(SND_LISTENER* pOut);
    int SetMute(uint8_t bOn);
    int SetOptions(uint32_t nBits);
    int Set3DAlgorithm(uint32_t nNumber);
    IDirectSound8* GetDirectSound();
    IDirectSound3DListener* GetListenerInterface();
    void GetDeviceGuid(GUID* pOut);
    uint32_t GetDeviceDescription(char* pText, uint32_t nMax);
    uint32_t GetDeviceKind();
    uint8_t IsDefaultDevice();

    // Used by the players (never while they hold their own lock).
    int AttachEffectPlayer(CSndEffectPlayer* pPlayer);
    int DetachEffectPlayer(CSndEffectPlayer* pPlayer);
    int AttachStreamPlayer(CSndStreamPlayer* pPlayer);
    int DetachStreamPlayer(CSndStreamPlayer* pPlayer);
    int AttachTrackPlayer(CSndTrackPlayer* pPlayer);
    int DetachTrackPlayer(CSndTrackPlayer* pPlayer);
    uint32_t GetOptions();
    GUID Get3DAlgorithm();

    // What the device was opened with, for inspection.
    void GetPrimaryFormat(WAVEFORMATEXTENSIBLE* pOut);
    IDirectSoundBuffer* GetKeepAliveBuffer();

private:
    CSndSystem();
    ~CSndSystem();

    int Start(const SND_SYSTEM_DESC& desc);
    void Stop();
    HRESULT OpenDevice(const SND_SYSTEM_DESC& desc);
    void CloseDevice();
    int Select3DAlgorithm(uint32_t nNumber);
    void ApplyListener();
    HRESULT CreateKeepAlive();
    HRESULT FillKeepAlive();
    void ReleaseKeepAlive();

    CRITICAL_SECTION m_Lock;
    SND_LISTENER m_Listener;
    uint32_t m_nListenerDirty = 0;
    GUID m_DeviceGuid;
    IDirectSound8* m_pDirectSound = nullptr;
    IDirectSound3DListener* m_pListener = nullptr;
    CSndString m_Description;
    uint32_t m_nDeviceKind = KIND_NONE;
    uint32_t m_nOptions = 0;
    GUID m_3DAlgorithm;
    CSndEffectPlayer* m_pEffectPlayer = nullptr;
    static constexpr uint32_t kStreamSlots = 4;
    CSndStreamPlayer* m_apStreamPlayers[kStreamSlots] = {};
    CSndTrackPlayer* m_pTrackPlayer = nullptr;
    CSndKeepAliveBuffer m_KeepAlive = {nullptr, 0};
    WAVEFORMATEXTENSIBLE m_PrimaryFormat;
};
