/*
 * Opens a DirectSound device and drives the players registered with it: one effect player, one
 * track player and a few stream players. Start opens the device and sets the listener defaults,
 * after which players can attach. Setters for the listener only store values and mark them dirty;
 * the regular Service call writes them to DirectSound, runs the players' two passes and looks
 * after the keep-alive buffer. Mute, options and the 3D algorithm go straight to the attached
 * players instead. m_Lock guards all of this state, and Service holds it for its whole run.
 */
#include "Client/3D_Engine/Sound/SndSystem.h"

#include "Client/3D_Engine/Sound/SndDevicePlatform.h"
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/Sound/SndTrackPlayer.h"
#include "Client/3D_Engine/Sound/SndWaveFormat.h"

#include <cfloat>
#include <cstring>
#include <new>

namespace {

// Indexed by the algorithm number callers pass in; Select3DAlgorithm checks the range, so a new
// entry needs its limit raised as well.
const GUID k3DAlgorithms[4] = {
    {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}}, // no virtualisation
    {0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}}, // HRTF full
    {0xC2413342, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}}, // HRTF light
};
// DSDEVID_DefaultPlayback
const GUID kDefaultPlayback = {0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};
const GUID kNullGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Capabilities that a driver must report in full, unless it is an emulated one.
constexpr DWORD kCapsRequired = DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT | DSCAPS_SECONDARYMONO |
                                DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY16BIT; // 0xB0A

// Mirrors z, because DirectSound uses a left-handed system with z pointing away from the viewer.
// The default front of (0, 0, -1) set in Start thus reaches DirectSound as (0, 0, 1). The fourth
// component is dropped.
D3DVECTOR ToDirectSound(const SND_VECTOR& v)
{
    return D3DVECTOR{v.x, v.y, -v.z};
}

} // namespace

CSndSystem::CSndSystem()
{
    InitializeCriticalSection(&m_Lock);
    std::memset(&m_Listener, 0, sizeof(m_Listener));
    m_DeviceGuid = kNullGuid;
    m_3DAlgorithm = kNullGuid;
    std::memset(&m_PrimaryFormat, 0, sizeof(m_PrimaryFormat));
    m_Description.Assign("");
}

// Stop takes m_Lock, so it has to run before the lock is deleted. It also copes with a system
// whose Start failed, since CloseDevice checks each pointer.
CSndSystem::~CSndSystem()
{
    Stop();
    DeleteCriticalSection(&m_Lock);
}

uint32_t CSndSystem::GetRequiredSize(const SND_SYSTEM_DESC*)
{
    return sizeof(CSndSystem);
}

// Builds the system inside the caller's block. When Start fails the object is destroyed in place,
// *ppOut stays null and the block is still the caller's to free.
int CSndSystem::Create(CSndSystem** ppOut, const SND_SYSTEM_DESC* pDesc, void* pBlock, uint32_t nBlockSize)
{
    if (!ppOut)
        return SND_ERR_ARGUMENT;
    *ppOut = nullptr;
    if (!pBlock || !pDesc || nBlockSize < GetRequiredSize(pDesc))
        return SND_ERR_ARGUMENT;
    CSndSystem* system = new (pBlock) CSndSystem();
    const int result = system->Start(*pDesc);
    if (result != SND_OK) {
        system->~CSndSystem();
        return result;
    }
    *ppOut = system;
    return SND_OK;
}

// Returns the block so that the caller can free it. Stream players have to be destroyed earlier,
// because CSndStreamPlayer::Destroy still calls DetachStreamPlayer on this system.
void* CSndSystem::Destroy(CSndSystem* pSystem)
{
    if (!pSystem)
        return nullptr;
    pSystem->~CSndSystem();
    return pSystem;
}

int CSndSystem::Start(const SND_SYSTEM_DESC& desc)
{
    CSndLock lock(m_Lock);
    if (m_pDirectSound)
        return SND_ERR_TAKEN;
    m_nOptions = desc.nOptions;
    // Checked before the device is opened, so a bad number fails with nothing to undo.
    const int result = Select3DAlgorithm(desc.n3DAlgorithm);
    if (result != SND_OK)
        return result;
    // OpenDevice returns at the first failure and leaves behind what it had created so far;
    // CloseDevice releases that.
    if (FAILED(OpenDevice(desc))) {
        CloseDevice();
        return SND_ERR_DEVICE;
    }
    m_Listener.vPosition = SND_VECTOR{0, 0, 0, 0};
    m_Listener.vVelocity = SND_VECTOR{0, 0, 0, 0};
    m_Listener.vFront = SND_VECTOR{0, 0, -1, 0};
    m_Listener.vTop = SND_VECTOR{0, 1, 0, 0};
    m_Listener.fDistanceFactor = 1.0f;
    m_Listener.fRolloffFactor = 1.0f;
    m_Listener.fDopplerFactor = 1.0f;
    ApplyListener();
    // ApplyListener only writes deferred settings; without this commit the defaults would wait for
    // the first Service.
    m_pListener->CommitDeferredSettings();
    m_nListenerDirty = 0;
    return SND_OK;
}

// Only forgets the players and does not destroy them. A player that detaches afterwards gets
// SND_ERR_ARGUMENT.
void CSndSystem::Stop()
{
    CSndLock lock(m_Lock);
    m_pEffectPlayer = nullptr;
    for (CSndStreamPlayer*& slot : m_apStreamPlayers)
        slot = nullptr;
    m_pTrackPlayer = nullptr;
    CloseDevice();
}

// Only stores the choice; passing it on to the players is left to Set3DAlgorithm. Both callers
// hold m_Lock.
int CSndSystem::Select3DAlgorithm(uint32_t nNumber)
{
    if (nNumber > 3)
        return SND_ERR_ARGUMENT;
    m_3DAlgorithm = k3DAlgorithms[nNumber];
    return SND_OK;
}

// Works in a fixed order: device, capabilities, cooperative level, driver type, primary format,
// then the listener. The driver type decides whether a keep-alive buffer is made or the primary
// buffer's format is set.
HRESULT CSndSystem::OpenDevice(const SND_SYSTEM_DESC& desc)
{
    ISndDevicePlatform& platform = SndDevicePlatform();
    const GUID* guid = static_cast<const GUID*>(desc.pDeviceGuid);
    HRESULT hr = platform.CreateDevice(guid, &m_pDirectSound);
    if (FAILED(hr))
        return hr;
    if (!m_pDirectSound)
        return E_FAIL;

    DSCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    // DirectSound reads the structure size from this field, so it must be set before the call.
    caps.dwSize = sizeof(caps);
    hr = platform.GetCaps(m_pDirectSound, &caps);
    if (FAILED(hr))
        return hr;
    // An emulated driver is accepted only when the caller asked for it, and then the capability
    // check is skipped.
    if (caps.dwFlags & DSCAPS_EMULDRIVER) {
        if (!(desc.nFlags & kSndAcceptEmulatedDriver))
            return E_FAIL;
    } else if ((caps.dwFlags & kCapsRequired) != kCapsRequired) {
        return E_FAIL;
    }

    // DirectSound expects the cooperative level before buffers are used, and setting the primary
    // format further down depends on the level chosen.
    hr = m_pDirectSound->SetCooperativeLevel(static_cast<HWND>(desc.hWindow), desc.nCoopLevel);
    if (FAILED(hr))
        return hr;

    uint32_t driverType = 0;
    hr = platform.ReadDescription(guid ? *guid : kNullGuid, &driverType, &m_Description);
    if (FAILED(hr))
        return hr;
    switch (driverType) {
    case SND_DRIVER_EMULATED: m_nDeviceKind = KIND_EMULATED; break;
    case SND_DRIVER_VXD: m_nDeviceKind = KIND_VXD; break;
    case SND_DRIVER_WDM: m_nDeviceKind = KIND_WDM; break;
    default: return E_FAIL;
    }

    // Primary format: plain PCM up to two channels, extensible with the speaker mask for 4 to 6.
    const uint32_t channels = desc.nChannels;
    if (channels <= 2) {
        SndMakePcmFormat(m_PrimaryFormat, channels, desc.nSampleRate, desc.nBitsPerSample, false, 0);
    } else {
        const uint32_t mask = SndDefaultChannelMask(channels);
        // A zero mask means there is no speaker layout for this channel count, so the open fails.
        if (mask == 0)
            return E_UNEXPECTED;
        SndMakePcmFormat(m_PrimaryFormat, channels, desc.nSampleRate, desc.nBitsPerSample, true, mask);
    }
    // The block size is 16-bit arithmetic.
    m_PrimaryFormat.Format.nBlockAlign = static_cast<WORD>(desc.nChannels * (desc.nBitsPerSample / 8));
    // Uses the block size just stored: 2 channels of 16 bits at 44100 Hz give 4 bytes a frame and
    // 176400 bytes a second.
    m_PrimaryFormat.Format.nAvgBytesPerSec = m_PrimaryFormat.Format.nBlockAlign * desc.nSampleRate;

    if (m_nDeviceKind == KIND_WDM) {
        hr = CreateKeepAlive();
        if (FAILED(hr))
            return hr;
    } else {
        DSBUFFERDESC bd;
        std::memset(&bd, 0, sizeof(bd));
        bd.dwSize = sizeof(bd);
        bd.dwFlags = DSBCAPS_PRIMARYBUFFER;
        IDirectSoundBuffer* primary = nullptr;
        hr = m_pDirectSound->CreateSoundBuffer(&bd, &primary, nullptr);
        if (FAILED(hr))
            return hr;
        // The result is not examined, so a refused format does not make the open fail.
        primary->SetFormat(&m_PrimaryFormat.Format);
        primary->Release();
    }

    m_DeviceGuid = guid ? *guid : kNullGuid;

    DSBUFFERDESC bd;
    std::memset(&bd, 0, sizeof(bd));
    bd.dwSize = sizeof(bd);
    // DirectSound hands out the listener interface only from a primary buffer created with 3D
    // control, hence this second request.
    bd.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    hr = m_pDirectSound->CreateSoundBuffer(&bd, &primary, nullptr);
    if (FAILED(hr))
        return hr;
    hr = primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_pListener));
    // Released on success and failure alike; the listener holds its own reference.
    primary->Release();
    if (FAILED(hr)) {
        m_pListener = nullptr;
        return hr;
    }
    return S_OK;
}

// Each pointer is tested and then nulled, so this works on a half-opened device and may run twice,
// as it does when Start fails and the destructor follows.
void CSndSystem::CloseDevice()
{
    // The keep-alive buffer goes first, while its device still exists.
    ReleaseKeepAlive();
    if (m_pListener) {
        m_pListener->Release();
        m_pListener = nullptr;
    }
    if (m_pDirectSound) {
        m_pDirectSound->Release();
        m_pDirectSound = nullptr;
    }
    m_DeviceGuid = kNullGuid;
    m_Description.Assign("");
    m_nDeviceKind = KIND_NONE;
}

// Loops a quarter second of silence in a software buffer for as long as the device is open. If
// filling or playing fails, the buffer stays in m_KeepAlive and CloseDevice releases it.
HRESULT CSndSystem::CreateKeepAlive()
{
    WAVEFORMATEXTENSIBLE format = m_PrimaryFormat;
    const uint32_t align = format.Format.nBlockAlign;
    DSBUFFERDESC bd;
    std::memset(&bd, 0, sizeof(bd));
    bd.dwSize = sizeof(bd);
    bd.dwFlags = DSBCAPS_LOCSOFTWARE;
    // A quarter second rounded down to whole frames. For 16-bit mono at 22050 Hz, 2 * 22050 / 4 is
    // 11025 bytes, which becomes 11024. A zero block size gives 0 and avoids the division.
    bd.dwBufferBytes = align ? (align * format.Format.nSamplesPerSec / 4u) / align * align : 0;
    bd.lpwfxFormat = &format.Format;
    HRESULT hr = m_pDirectSound->CreateSoundBuffer(&bd, &m_KeepAlive.pBuffer, nullptr);
    if (FAILED(hr)) {
        m_KeepAlive.pBuffer = nullptr;
        return hr;
    }
    // 8-bit PCM is unsigned with its middle at 0x80; wider samples are signed, so their silence is
    // 0.
    m_KeepAlive.nFill = format.Format.wBitsPerSample == 8 ? 0x80 : 0;
    // Only a lost buffer is worth another try, up to ten times with 100 ms between. Success or
    // another error ends the loop at once.
    for (int attempt = 0; attempt < 10; ++attempt) {
        hr = FillKeepAlive();
        if (SUCCEEDED(hr))
            hr = m_KeepAlive.pBuffer->Play(0, 0, DSBPLAY_LOOPING);
        if (hr != DSERR_BUFFERLOST)
            break;
        Sleep(100);
    }
    return hr;
}

// Fills the whole buffer with the silence byte. A lost buffer is restored and locked once more; if
// that fails too, the error goes back to the caller.
HRESULT CSndSystem::FillKeepAlive()
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = m_KeepAlive.pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    if (hr == DSERR_BUFFERLOST) {
        m_KeepAlive.pBuffer->Restore();
        hr = m_KeepAlive.pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    }
    if (FAILED(hr))
        return hr;
    if (p1)
        std::memset(p1, m_KeepAlive.nFill, n1);
    // Lock may return the range in two parts, and the second pointer is null when one part covers
    // it.
    if (p2)
        std::memset(p2, m_KeepAlive.nFill, n2);
    return m_KeepAlive.pBuffer->Unlock(p1, n1, p2, n2);
}

// Waits only when there is a buffer to release. Start and Stop reach this with m_Lock held, so
// other callers are kept out during the wait.
void CSndSystem::ReleaseKeepAlive()
{
    if (!m_KeepAlive.pBuffer)
        return;
    Sleep(100);
    m_KeepAlive.pBuffer->Stop();
    m_KeepAlive.pBuffer->Release();
    m_KeepAlive.pBuffer = nullptr;
}

// Sends the complete stored listener, whichever parts have changed. The values are deferred and
// become audible at the next CommitDeferredSettings, which both Start and Service call afterwards.
// m_pListener must exist.
void CSndSystem::ApplyListener()
{
    DS3DLISTENER l;
    std::memset(&l, 0, sizeof(l));
    l.dwSize = sizeof(l);
    m_pListener->GetAllParameters(&l);
    l.vPosition = ToDirectSound(m_Listener.vPosition);
    l.vVelocity = ToDirectSound(m_Listener.vVelocity);
    l.vOrientFront = ToDirectSound(m_Listener.vFront);
    l.vOrientTop = ToDirectSound(m_Listener.vTop);
    l.flDistanceFactor = m_Listener.fDistanceFactor;
    l.flRolloffFactor = m_Listener.fRolloffFactor;
    l.flDopplerFactor = m_Listener.fDopplerFactor;
    m_pListener->SetAllParameters(&l, DS3D_DEFERRED);
}

// The order matters: listener changes and whatever the players defer in pass 1 take effect
// together in one commit, and pass 2 runs after it. For stream players pass 1 is empty and pass 2
// posts the pending command.
int CSndSystem::Service()
{
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return SND_ERR_NO_DEVICE;
    if (m_nListenerDirty) {
        ApplyListener();
        m_nListenerDirty = 0;
    }
    if (m_pEffectPlayer)
        m_pEffectPlayer->ServicePass1();
    for (CSndStreamPlayer* player : m_apStreamPlayers)
        if (player)
            player->ServicePass1();
    if (m_pTrackPlayer)
        m_pTrackPlayer->ServicePass1();
    m_pListener->CommitDeferredSettings();
    if (m_pEffectPlayer)
        m_pEffectPlayer->ServicePass2();
    for (CSndStreamPlayer* player : m_apStreamPlayers)
        if (player)
            player->ServicePass2();
    if (m_pTrackPlayer)
        m_pTrackPlayer->ServicePass2();

    if (m_KeepAlive.pBuffer) {
        DWORD status = 0;
        const HRESULT hr = SndDevicePlatform().GetBufferStatus(m_KeepAlive.pBuffer, &status);
        if (hr == DSERR_BUFFERLOST) {
            // The buffer is gone for good; the device plays on without it.
            m_KeepAlive.pBuffer->Stop();
            m_KeepAlive.pBuffer->Release();
            m_KeepAlive.pBuffer = nullptr;
        } else if (SUCCEEDED(hr) && (status & DSBSTATUS_BUFFERLOST)) {
            // Restoring brings back the buffer's memory but not its contents, so the silence is
            // written again.
            m_KeepAlive.pBuffer->Restore();
            FillKeepAlive();
        }
    }
    return SND_OK;
}

// All checks come before the first write, so a rejected call leaves the stored listener unchanged.
// Accepted values wait for the next Service.
int CSndSystem::SetListener(const SND_LISTENER* pListener, uint32_t nFlags)
{
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return SND_ERR_NO_DEVICE;
    // Unknown bits are ignored. With nothing left to set, the call succeeds even for a null
    // pListener.
    nFlags &= SND_LISTENER_ALL;
    if (nFlags == 0)
        return SND_OK;
    if (!pListener)
        return SND_ERR_ARGUMENT;
    // The negated range test also rejects NaN. The lower limit FLT_MIN keeps out zero and denormal
    // factors.
    if ((nFlags & SND_LISTENER_DISTANCE) &&
        !(pListener->fDistanceFactor >= FLT_MIN && pListener->fDistanceFactor <= FLT_MAX))
        return SND_ERR_ARGUMENT;
    if ((nFlags & SND_LISTENER_ROLLOFF) && !(pListener->fRolloffFactor >= 0.0f && pListener->fRolloffFactor <= 10.0f))
        return SND_ERR_ARGUMENT;
    if ((nFlags & SND_LISTENER_DOPPLER) && !(pListener->fDopplerFactor >= 0.0f && pListener->fDopplerFactor <= 10.0f))
        return SND_ERR_ARGUMENT;
    if (nFlags & SND_LISTENER_POSITION)
        m_Listener.vPosition = pListener->vPosition;
    if (nFlags & SND_LISTENER_VELOCITY)
        m_Listener.vVelocity = pListener->vVelocity;
    if (nFlags & SND_LISTENER_FRONT)
        m_Listener.vFront = pListener->vFront;
    if (nFlags & SND_LISTENER_TOP)
        m_Listener.vTop = pListener->vTop;
    if (nFlags & SND_LISTENER_DISTANCE)
        m_Listener.fDistanceFactor = pListener->fDistanceFactor;
    if (nFlags & SND_LISTENER_ROLLOFF)
        m_Listener.fRolloffFactor = pListener->fRolloffFactor;
    if (nFlags & SND_LISTENER_DOPPLER)
        m_Listener.fDopplerFactor = pListener->fDopplerFactor;
    m_nListenerDirty |= nFlags;
    return SND_OK;
}

// Returns the stored values, including changes Service has not sent yet, with z as the caller gave
// it.
int CSndSystem::GetListener(SND_LISTENER* pOut)
{
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return SND_ERR_NO_DEVICE;
    if (pOut)
        *pOut = m_Listener;
    return SND_OK;
}

// Reaches only the players attached now; the state is not stored, so a player attached later is
// not told.
int CSndSystem::SetMute(uint8_t bOn)
{
    CSndLock lock(m_Lock);
    if (m_pEffectPlayer)
        m_pEffectPlayer->SetMute(bOn);
    for (CSndStreamPlayer* player : m_apStreamPlayers)
        if (player)
            player->SetMute(bOn);
    if (m_pTrackPlayer)
        m_pTrackPlayer->SetMute(bOn);
    return SND_OK;
}

// Unlike mute, the bits are also stored, and GetOptions returns them.
int CSndSystem::SetOptions(uint32_t nBits)
{
    CSndLock lock(m_Lock);
    m_nOptions = nBits;
    if (m_pEffectPlayer)
        m_pEffectPlayer->SetOptions(nBits);
    for (CSndStreamPlayer* player : m_apStreamPlayers)
        if (player)
            player->SetOptions(nBits);
    if (m_pTrackPlayer)
        m_pTrackPlayer->SetOptions(nBits);
    return SND_OK;
}

int CSndSystem::Set3DAlgorithm(uint32_t nNumber)
{
    CSndLock lock(m_Lock);
    // A bad number returns before anything changes, so the system and its players keep the
    // previous algorithm.
    const int result = Select3DAlgorithm(nNumber);
    if (result != SND_OK)
        return result;
    if (m_pEffectPlayer)
        m_pEffectPlayer->Set3DAlgorithm(m_3DAlgorithm);
    for (CSndStreamPlayer* player : m_apStreamPlayers)
        if (player)
            player->Set3DAlgorithm(m_3DAlgorithm);
    if (m_pTrackPlayer)
        m_pTrackPlayer->Set3DAlgorithm(m_3DAlgorithm);
    return SND_OK;
}

// Adds a reference for the caller, who must release it. The result is null while no device is
// open.
IDirectSound8* CSndSystem::GetDirectSound()
{
    CSndLock lock(m_Lock);
    if (m_pDirectSound)
        m_pDirectSound->AddRef();
    return m_pDirectSound;
}

// Follows the same rule as GetDirectSound: the caller releases what it gets, and null means no
// listener.
IDirectSound3DListener* CSndSystem::GetListenerInterface()
{
    CSndLock lock(m_Lock);
    if (m_pListener)
        m_pListener->AddRef();
    return m_pListener;
}

void CSndSystem::GetDeviceGuid(GUID* pOut)
{
    CSndLock lock(m_Lock);
    if (pOut)
        *pOut = m_DeviceGuid;
}

// Without a buffer it returns the full length, not counting the terminator, so a complete copy
// needs one byte more. With a buffer it returns the characters copied: a 20-character text and
// nMax 8 give 7 characters, a terminator and the result 7.
uint32_t CSndSystem::GetDeviceDescription(char* pText, uint32_t nMax)
{
    CSndLock lock(m_Lock);
    const uint32_t length = m_Description.Length();
    if (!pText || nMax == 0)
        return length;
    const uint32_t n = length < nMax - 1 ? length : nMax - 1;
    std::memcpy(pText, m_Description.Text(), n);
    pText[n] = 0;
    return n;
}

uint32_t CSndSystem::GetDeviceKind()
{
    CSndLock lock(m_Lock);
    return m_nDeviceKind;
}

// A device opened without a GUID is held as kNullGuid and counts as the default, as does one
// opened by the default playback GUID.
uint8_t CSndSystem::IsDefaultDevice()
{
    CSndLock lock(m_Lock);
    return (IsEqualGUID(m_DeviceGuid, kNullGuid) || IsEqualGUID(m_DeviceGuid, kDefaultPlayback)) ? 1 : 0;
}

// Needs an open device, and a second player is refused until the first detaches. The system keeps
// a plain pointer, so the player must detach before its memory goes away.
int CSndSystem::AttachEffectPlayer(CSndEffectPlayer* pPlayer)
{
    if (!pPlayer)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return SND_ERR_NO_DEVICE;
    if (m_pEffectPlayer)
        return SND_ERR_TAKEN;
    m_pEffectPlayer = pPlayer;
    return SND_OK;
}

int CSndSystem::DetachEffectPlayer(CSndEffectPlayer* pPlayer)
{
    CSndLock lock(m_Lock);
    // The null test matters: with no player attached, a null argument would otherwise match the
    // empty pointer and report success.
    if (!pPlayer || m_pEffectPlayer != pPlayer)
        return SND_ERR_ARGUMENT;
    m_pEffectPlayer = nullptr;
    return SND_OK;
}

// Takes the first free slot, so a slot emptied by a detach is used again. Service visits the
// players in slot order, not in the order they attached.
int CSndSystem::AttachStreamPlayer(CSndStreamPlayer* pPlayer)
{
    if (!pPlayer)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return SND_ERR_NO_DEVICE;
    for (CSndStreamPlayer*& slot : m_apStreamPlayers) {
        if (!slot) {
            slot = pPlayer;
            return SND_OK;
        }
    }
    return SND_ERR_TAKEN;
}

// Waits for m_Lock, so once this returns no Service call is still using the player.
int CSndSystem::DetachStreamPlayer(CSndStreamPlayer* pPlayer)
{
    CSndLock lock(m_Lock);
    for (CSndStreamPlayer*& slot : m_apStreamPlayers) {
        // A null argument would match an empty slot, so it is ruled out first.
        if (pPlayer && slot == pPlayer) {
            slot = nullptr;
            return SND_OK;
        }
    }
    return SND_ERR_ARGUMENT;
}

// Keeps to the same rules as the effect player: an open device, and one player at a time.
int CSndSystem::AttachTrackPlayer(CSndTrackPlayer* pPlayer)
{
    if (!pPlayer)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return SND_ERR_NO_DEVICE;
    if (m_pTrackPlayer)
        return SND_ERR_TAKEN;
    m_pTrackPlayer = pPlayer;
    return SND_OK;
}

int CSndSystem::DetachTrackPlayer(CSndTrackPlayer* pPlayer)
{
    CSndLock lock(m_Lock);
    if (!pPlayer || m_pTrackPlayer != pPlayer)
        return SND_ERR_ARGUMENT;
    m_pTrackPlayer = nullptr;
    return SND_OK;
}

uint32_t CSndSystem::GetOptions()
{
    CSndLock lock(m_Lock);
    return m_nOptions;
}

GUID CSndSystem::Get3DAlgorithm()
{
    CSndLock lock(m_Lock);
    return m_3DAlgorithm;
}

// Gives the format built from the start description, not one read back from the device. Closing
// the device does not reset it.
void CSndSystem::GetPrimaryFormat(WAVEFORMATEXTENSIBLE* pOut)
{
    CSndLock lock(m_Lock);
    if (pOut)
        *pOut = m_PrimaryFormat;
}

// No reference is added here, unlike in GetDirectSound, so the caller must not release it. The
// pointer is null on devices other than WDM, and Service or closing the device can end its life.
IDirectSoundBuffer* CSndSystem::GetKeepAliveBuffer()
{
    CSndLock lock(m_Lock);
    return m_KeepAlive.pBuffer;
}
