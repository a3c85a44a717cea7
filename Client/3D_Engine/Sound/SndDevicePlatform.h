#pragma once
// The few DirectSound calls whose answers depend on the sound hardware: device creation, the
// capabilities, the driver's description and type, the keep-alive buffer's status and a voice
// buffer's status and cursors. The library always goes through the installed platform; the
// default one calls DirectSound, and tests install a derived one to reach drivers, losses and
// cursor positions this machine does not give on demand.
#include <windows.h>

#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

class CSndString;

// Driver types of the private property set.
enum ESndDriverType : uint32_t { SND_DRIVER_EMULATED = 0, SND_DRIVER_VXD = 1, SND_DRIVER_WDM = 2 };

class ISndDevicePlatform {
public:
    virtual ~ISndDevicePlatform() = default;
    // CoCreateInstance of DirectSound 8, then Initialize with the GUID (null: default device).
    virtual HRESULT CreateDevice(const GUID* pGuid, IDirectSound8** ppOut);
    virtual HRESULT GetCaps(IDirectSound8* pDs, DSCAPS* pCaps);
    // Description text and driver type of the device, through dsound.dll's private property set.
    virtual HRESULT ReadDescription(const GUID& guid, uint32_t* pDriverType, CSndString* pText);
    virtual HRESULT GetBufferStatus(IDirectSoundBuffer* pBuffer, DWORD* pStatus);
    // Status of a voice's buffer (lost buffers are refilled by the effect player).
    virtual HRESULT GetVoiceBufferStatus(IDirectSoundBuffer8* pBuffer, DWORD* pStatus);
    // Play and write cursors of a voice's buffer (a loop-streaming voice is topped up by them).
    virtual HRESULT GetVoiceBufferPosition(IDirectSoundBuffer8* pBuffer, DWORD* pPlay, DWORD* pWrite);
};

// The installed platform; SndSetDevicePlatform(nullptr) restores the default one.
ISndDevicePlatform& SndDevicePlatform();
void SndSetDevicePlatform(ISndDevicePlatform* pPlatform);
