/*
 * Carries the sound code's hardware-dependent calls to DirectSound through one replaceable object.
 * Callers fetch it with SndDevicePlatform(), which returns the default instance until
 * SndSetDevicePlatform installs another. Most methods forward straight to the interface they are
 * given. CreateDevice builds and initializes the device in two steps, and ReadDescription loads
 * dsound.dll for the length of one call to query its property set.
 */
#include "Client/3D_Engine/Sound/SndDevicePlatform.h"

#include "Client/3D_Engine/Sound/SndString.h"

#include <dsconf.h>

#include <cstdlib>
#include <cstring>

namespace {

const GUID kClsidDirectSoundPrivate = {0x11AB3EC0, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID kPropSetDirectSoundDevice = {0x84624F82, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID kIidKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
const GUID kIidClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kClsidDirectSound8 = {0x3901CC3F, 0x84B5, 0x4FA4, {0xBA, 0x35, 0xAA, 0x81, 0x72, 0xB8, 0xA0, 0x9B}};
const GUID kIidDirectSound8 = {0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
constexpr ULONG kPropDescriptionA = 5;
// The record's size on 32-bit Windows; no answer may be shorter.
constexpr ULONG kDescriptionMinSize = 40;

using PFN_DllGetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

// dsound.dll while the description is read: loaded from the system folder only (a bare name
// would also find a DLL planted beside the program), with its exports and the property set.
class CSndDsoundLibrary {
public:
    // The order matters: both objects run code inside the DLL, so they are released before the
    // module is unloaded. The null checks cover a Load() that stopped halfway.
    ~CSndDsoundLibrary()
    {
        if (m_pProps)
            m_pProps->Release();
        if (m_pFactory)
            m_pFactory->Release();
        if (m_hModule)
            FreeLibrary(m_hModule);
    }

    // Fetches the class factory straight from the DLL's own DllGetClassObject, then asks it for
    // the property set. On failure whatever was already acquired stays in the members for the
    // destructor, so Props() may be used only after Load() answers true.
    bool Load()
    {
        char path[MAX_PATH + 16];
        const UINT n = GetSystemDirectoryA(path, MAX_PATH);
        // A result of MAX_PATH or more is the size the call would have needed, not a path. Below
        // that, at most 259 characters plus the 11 appended and the terminator fit the 276-byte
        // array.
        if (n == 0 || n >= MAX_PATH)
            return false;
        std::strcat(path, "\\dsound.dll");
        m_hModule = LoadLibraryA(path);
        if (!m_hModule)
            return false;
        m_pfnEnumerate = GetProcAddress(m_hModule, "DirectSoundEnumerateA");
        m_pfnGetDeviceId = GetProcAddress(m_hModule, "GetDeviceID");
        auto getClassObject =
            reinterpret_cast<PFN_DllGetClassObject>(GetProcAddress(m_hModule, "DllGetClassObject"));
        if (!m_pfnEnumerate || !m_pfnGetDeviceId || !getClassObject)
            return false;
        if (FAILED(getClassObject(kClsidDirectSoundPrivate, kIidClassFactory, reinterpret_cast<void**>(&m_pFactory))) ||
            !m_pFactory)
            return false;
        return SUCCEEDED(m_pFactory->CreateInstance(nullptr, kIidKsPropertySet, reinterpret_cast<void**>(&m_pProps))) &&
               m_pProps;
    }

    IKsPropertySet* Props() const { return m_pProps; }

private:
    HMODULE m_hModule = nullptr;
    FARPROC m_pfnEnumerate = nullptr;
    FARPROC m_pfnGetDeviceId = nullptr;
    IClassFactory* m_pFactory = nullptr;
    IKsPropertySet* m_pProps = nullptr;
};

ISndDevicePlatform g_DefaultPlatform;
ISndDevicePlatform* g_pPlatform = &g_DefaultPlatform;

} // namespace

HRESULT ISndDevicePlatform::CreateDevice(const GUID* pGuid, IDirectSound8** ppOut)
{
    *ppOut = nullptr;
    // CoCreateInstance needs COM initialized on the calling thread. The object is unusable until
    // Initialize succeeds, so it stays in a local until then and is released on failure, leaving
    // the caller with null.
    IDirectSound8* ds = nullptr;
    HRESULT hr = CoCreateInstance(kClsidDirectSound8, nullptr, CLSCTX_INPROC_SERVER, kIidDirectSound8,
                                  reinterpret_cast<void**>(&ds));
    if (FAILED(hr))
        return hr;
    hr = ds->Initialize(pGuid);
    if (FAILED(hr)) {
        ds->Release();
        return hr;
    }
    *ppOut = ds;
    return S_OK;
}

HRESULT ISndDevicePlatform::GetCaps(IDirectSound8* pDs, DSCAPS* pCaps)
{
    return pDs->GetCaps(pCaps);
}

// Both outputs are written only on success. The library object lives to the end of the call, so
// every return releases the property set and unloads the DLL.
HRESULT ISndDevicePlatform::ReadDescription(const GUID& guid, uint32_t* pDriverType, CSndString* pText)
{
    CSndDsoundLibrary library;
    if (!library.Load())
        return E_FAIL;

    // Start at the record's own size (56 bytes on 64-bit builds): the property set writes the
    // whole record whatever size it is handed.
    ULONG size = sizeof(DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_A_DATA);
    HRESULT hr = E_FAIL;
    // The second pass serves an answer that did not match the size asked. If 56 bytes were offered
    // and 80 reported, 80 are allocated and the query runs again; a second mismatch ends in
    // E_FAIL.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* data = static_cast<DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_A_DATA*>(std::calloc(1, size));
        if (!data)
            return E_FAIL;
        data->DataFlow = DIRECTSOUNDDEVICE_DATAFLOW_RENDER;
        data->DeviceId = guid;
        ULONG returned = 0;
        hr = library.Props()->Get(kPropSetDirectSoundDevice, kPropDescriptionA, nullptr, 0, data, size, &returned);
        if (SUCCEEDED(hr) && returned == size) {
            // The text belongs to the property set: copy it before the set is released.
            const uint32_t type = static_cast<uint32_t>(data->Type);
            pText->Assign(data->Description);
            std::free(data);
            *pDriverType = type;
            return S_OK;
        }
        std::free(data);
        if (FAILED(hr))
            return hr;
        // A bigger answer is asked again at its size; a shorter one than the record is refused.
        if (returned < kDescriptionMinSize || returned < sizeof(DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_A_DATA))
            return E_FAIL;
        size = returned;
    }
    return E_FAIL;
}

HRESULT ISndDevicePlatform::GetBufferStatus(IDirectSoundBuffer* pBuffer, DWORD* pStatus)
{
    return pBuffer->GetStatus(pStatus);
}

// PlayChain and TickChains look for DSBSTATUS_BUFFERLOST in this status, and TickChains also for
// DSBSTATUS_PLAYING.
HRESULT ISndDevicePlatform::GetVoiceBufferStatus(IDirectSoundBuffer8* pBuffer, DWORD* pStatus)
{
    return pBuffer->GetStatus(pStatus);
}

HRESULT ISndDevicePlatform::GetVoiceBufferPosition(IDirectSoundBuffer8* pBuffer, DWORD* pPlay, DWORD* pWrite)
{
    return pBuffer->GetCurrentPosition(pPlay, pWrite);
}

ISndDevicePlatform& SndDevicePlatform()
{
    return *g_pPlatform;
}

// The pointer is kept, not owned: an installed platform must outlive its use or be replaced before
// it is destroyed.
void SndSetDevicePlatform(ISndDevicePlatform* pPlatform)
{
    g_pPlatform = pPlatform ? pPlatform : &g_DefaultPlatform;
}
