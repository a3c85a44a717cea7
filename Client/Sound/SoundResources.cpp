/*
 * Turns a sound file's bytes into the objects the resource manager holds. Bank headers and bank
 * data share one helper, which wraps the bytes in a stream and hands it to a loader of the sound
 * device. Music becomes a resource that keeps the bytes in its own buffer and lays a stream set
 * over them, described by a header built in memory. Without a sound device, or with an empty
 * buffer, the builders return null.
 */
#include "Client/Sound/SoundResources.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "Client/Data/Resources/ResourceRef.h"

#include <cstring>
#include <new>

namespace {

// Reads one half of a bank from the whole file through the device's loader; null without a
// sound device.
template <class LOAD>
qel2::CResource* BuildBankHalf(CRefBuffer& buffer, LOAD load)
{
    qel2::CSoundDevice* device = qel2::CSoundDevice::Get(0);
    if (!device || buffer.IsEmpty())
        return nullptr;
    qel2::CByteArrayInputStream stream;
    if (!stream.Open(buffer.GetData(), 0, buffer.GetSize()))
        return nullptr;
    return (device->*load)(&stream);
}

void PutU32(uint8_t* p, uint32_t v)
{
    // Lowest byte first, whatever the machine's byte order: 28 is written as 1C 00 00 00.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

qel2::CResource* BuildSoundBankHeader(CRefBuffer& buffer, int)
{
    return BuildBankHalf(buffer, &qel2::CSoundDevice::LoadBankHeader);
}

qel2::CResource* BuildSoundBankData(CRefBuffer& buffer, int)
{
    return BuildBankHalf(buffer, &qel2::CSoundDevice::LoadBankData);
}

qel2::CResource* BuildStreamSetResource(CRefBuffer& buffer, int)
{
    CStreamSetResource* resource = CStreamSetResource::Create();
    if (!resource)
        return nullptr;
    if (!resource->Load(buffer)) {
        // Create set the count to 1, so this gives up the only reference.
        resource->Release();
        return nullptr;
    }
    return resource;
}

CStreamSetResource* CStreamSetResource::Create()
{
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    if (!system)
        return nullptr;
    void* memory = system->GetMainHeap().AllocAligned(sizeof(CStreamSetResource), 16);
    if (!memory)
        return nullptr;
    auto* resource = new (memory) CStreamSetResource;
    resource->SetRefCount(1);
    return resource;
}

bool CStreamSetResource::Load(CRefBuffer& buffer)
{
    qel2::CSoundDevice* device = qel2::CSoundDevice::Get(0);
    if (!device || buffer.IsEmpty() || m_pStreamset)
        return false;
    // One stream at the start of the file's bytes.
    uint8_t header[28] = {'_', 'L', '1', 'G', '0', '0', '0', '0'};
    PutU32(header + 8, 28);
    PutU32(header + 12, 28);
    PutU32(header + 16, 0);
    PutU32(header + 20, 1);
    PutU32(header + 24, 0);
    qel2::CByteArrayInputStream stream;
    stream.Open(header, 0, sizeof(header));
    // The stream set is laid over m_Buffer's bytes, so the buffer is filled first and must outlive
    // the set. On failure it is released again.
    m_Buffer.Assign(buffer);
    m_pStreamset = device->LoadStreamsetFromMemory(&stream, m_Buffer.GetData(), m_Buffer.GetSize());
    if (!m_pStreamset) {
        m_Buffer.Release();
        return false;
    }
    return true;
}

void CStreamSetResource::Destroy()
{
    // The set goes before the bytes it lies over. The destructor is called by hand because Create
    // built the object in heap memory, so it must not be deleted the usual way.
    qel2::ReleaseRef(m_pStreamset);
    m_Buffer.Release();
    this->~CStreamSetResource();
    if (qel2::CDX9System* system = qel2::CDX9System::GetInstance())
        system->GetMainHeap().Free(this);
}

bool PlayStreamResource(const CResourceRef& ref, qel2::CSoundStreamPlayer* player, uint32_t index, bool loop,
                        uint32_t fadeInMs)
{
    if (ref.IsEmpty() || !player)
        return false;
    auto* resource = ref.As<CStreamSetResource>();
    return player->PlayStreamset(resource->GetStreamset(), index, loop, fadeInMs);
}
