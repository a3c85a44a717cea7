/*
 * Hands out sound devices from a fixed table and builds, in each device's own memory pool, the
 * objects that hold and play sound. Bank headers, bank data and stream sets are read from input
 * streams; effect managers and stream players share a pool block with the library player they
 * wrap. Managers hold references to the banks in their slots, and stream players to the set last
 * given to PlayStreamset. Objects are reference counted, and their teardown returns the memory to
 * the pool before it releases the device.
 */
#include "Client/3D_Engine/SoundDevice.h"

#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/Data/Files/InputStream.h"

#include <cstring>
#include <new>

namespace qel2 {

namespace {

// Create fills an entry and Destroy empties it, both under the engine lock.
CSoundDevice* s_apDevices[kSoundDeviceTableSize] = {};

constexpr uint32_t RoundUp16(uint64_t n)
{
    // Rounds up to a multiple of 16, so 16 stays 16 and 17 becomes 32. Object sizes pass through
    // here so that what follows an object in its block is 16-byte aligned too.
    return static_cast<uint32_t>((n + 15) & ~uint64_t(15));
}

uint32_t U32At(const uint8_t* p)
{
    // Assembled byte by byte, so the value is little-endian and p needs no alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Holds the engine lock while the device table changes (no lock before the engine exists).
class CEngineLockScope {
public:
    // The system is looked up once and kept, so the destructor leaves the same lock that was
    // entered, on every return path of the scope.
    CEngineLockScope() : m_pSystem(CDX9System::GetInstance())
    {
        if (m_pSystem)
            m_pSystem->EnterEngineLock();
    }
    ~CEngineLockScope()
    {
        if (m_pSystem)
            m_pSystem->LeaveEngineLock();
    }

private:
    CDX9System* m_pSystem;
};

// Reads a bank container's 12-byte header and its payload into a new pool block that leaves
// `objectRoom` bytes in front for the resource object. Null on any mismatch or short read.
uint8_t* ReadBankContainer(CSafeMemoryAllocator& pool, IInputStream* stream, const char* magic, uint32_t objectRoom,
                           uint32_t& payloadSize)
{
    if (!stream)
        return nullptr;
    uint8_t head[kSoundBankFileHeaderSize];
    if (stream->Read(head, 0, sizeof(head)) != sizeof(head))
        return nullptr;
    if (std::memcmp(head, magic, 4) != 0 || std::memcmp(head + 4, "0000", 4) != 0)
        return nullptr;
    const uint32_t total = U32At(head + 8);
    // The size counts the 12 header bytes; below that "total - 12" would wrap.
    if (total < kSoundBankFileHeaderSize)
        return nullptr;
    const uint32_t payload = total - kSoundBankFileHeaderSize;
    uint64_t left = 0;
    // A stream that cannot tell how much is left skips this test; the length check on the read
    // below still catches a short one. Where the size is known, a false one is refused before it
    // costs a pool block.
    if (stream->GetBytesLeft(&left) && payload > left)
        return nullptr;
    if (uint64_t(objectRoom) + payload > 0xFFFFFFF0u)
        return nullptr;
    auto* block = static_cast<uint8_t*>(pool.AllocAlignedZeroed(objectRoom + payload, 16));
    if (!block)
        return nullptr;
    // An empty payload is valid and gives a block with only the object's room. A total of 4108
    // means 4096 payload bytes, placed straight after that room.
    if (payload != 0 && stream->Read(block + objectRoom, 0, payload) != payload) {
        pool.Free(block);
        return nullptr;
    }
    payloadSize = payload;
    return block;
}

} // namespace

CSoundDevice* CSoundDevice::Create(uint32_t index, const S_SOUND_DEVICE_DESC& desc, IMemoryAllocator* allocator)
{
    if (index >= kSoundDeviceTableSize)
        return nullptr;
    // The lock covers the lookup as well as the insertion, so two callers asking for the same
    // index cannot both build a device.
    CEngineLockScope lock;
    // An index already in use returns its device with one more reference; the description and the
    // allocator passed in are then ignored.
    if (CSoundDevice* existing = s_apDevices[index]) {
        existing->AddRef();
        return existing;
    }
    if (!allocator)
        return nullptr;

    SND_SYSTEM_DESC systemDesc = {};
    systemDesc.hWindow = desc.hWindow;
    systemDesc.pDeviceGuid = desc.pDeviceGuid;
    systemDesc.nCoopLevel = desc.nCoopLevel;
    systemDesc.nSampleRate = desc.nSampleRate;
    systemDesc.nChannels = desc.nChannels;
    systemDesc.nBitsPerSample = desc.nBitsPerSample;
    const uint32_t systemSize = desc.pSystem ? 0 : RoundUp16(CSndSystem::GetRequiredSize(&systemDesc));
    const uint64_t deviceSize = RoundUp16(uint64_t(RoundUp16(sizeof(CSoundDevice))) + desc.nPoolSize);
    if (deviceSize + systemSize > 0xFFFFFFF0u)
        return nullptr;
    // One block carries the device object, then its pool, then the sound system if the device
    // makes its own. Freeing the block therefore ends all of them together.
    void* block = allocator->AllocAlignedZeroed(static_cast<uint32_t>(deviceSize + systemSize), 16);
    if (!block)
        return nullptr;

    auto* device = new (block) CSoundDevice;
    device->m_pAllocator = allocator;
    device->m_nIndex = static_cast<uint8_t>(index);
    uint8_t* poolBytes = static_cast<uint8_t*>(block) + RoundUp16(sizeof(CSoundDevice));
    device->m_Pool.Init(poolBytes, desc.nPoolSize, kPoolAlignShift, kPoolMinClassShift, kPoolBucketCount);

    if (systemSize > 0) {
        CSndSystem* system = nullptr;
        uint8_t* systemBytes = static_cast<uint8_t*>(block) + deviceSize;
        if (CSndSystem::Create(&system, &systemDesc, systemBytes, systemSize) != SND_OK || !system) {
            // The object was made by placement new, so its destructor is called by hand, and the
            // pool is reset before that while the member still exists.
            device->m_Pool.Reset();
            device->~CSoundDevice();
            allocator->Free(block);
            return nullptr;
        }
        device->m_pSystem = system;
        device->m_bOwnsSystem = 1;
    } else {
        device->m_pSystem = desc.pSystem;
        device->m_bOwnsSystem = 0;
    }

    // This is the reference the caller receives and has to release.
    device->AddRef();
    device->m_StreamDesc = {};
    // 524288 bytes, taken from the device's pool anew for each stream player, so the pool size has
    // to allow for it. It is a multiple of 16, which keeps what CreateStreamPlayer puts behind the
    // ring aligned.
    device->m_StreamDesc.nRingSize = 0x80000;
    device->m_StreamDesc.nBlockCount = 8;
    device->m_StreamDesc.anReserved[3] = 4;
    s_apDevices[index] = device;
    return device;
}

CSoundDevice* CSoundDevice::Get(uint32_t index)
{
    // No reference is added, unlike Create: the caller borrows the pointer.
    return index < kSoundDeviceTableSize ? s_apDevices[index] : nullptr;
}

void CSoundDevice::Destroy()
{
    // An own system lives in this device's block, so it must be destroyed before the block is
    // freed. A system passed in through the description is left running.
    if (m_bOwnsSystem && m_pSystem)
        CSndSystem::Destroy(m_pSystem);
    m_pSystem = nullptr;
    {
        CEngineLockScope lock;
        // The entry is emptied only if it still names this device, so another device under the
        // same index would stay registered.
        if (s_apDevices[m_nIndex] == this)
            s_apDevices[m_nIndex] = nullptr;
    }
    m_Pool.Reset();
    // The allocator is copied out first, because the member must not be read once the destructor
    // has run.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CSoundDevice();
    allocator->Free(this);
}

void CSoundObject::FreeInPool(void* block)
{
    // The device pointer is saved before the destructor ends this object. Release comes last,
    // since it may destroy the device and with it the pool the block is returned to. The block is
    // a parameter because an object need not lie at its start: a stream player sits behind its
    // ring.
    CSoundDevice* device = m_pDevice;
    this->~CSoundObject();
    device->GetPool().Free(block);
    device->Release();
}

CSoundEffectManager* CSoundDevice::CreateEffectManager(const SND_EFFECT_PLAYER_DESC& desc)
{
    const uint32_t libraryRoom = CSndEffectPlayer::GetRequiredSize(&desc);
    if (libraryRoom == 0)
        return nullptr;
    const uint32_t objectRoom = RoundUp16(sizeof(CSoundEffectManager));
    if (uint64_t(objectRoom) + libraryRoom > 0xFFFFFFF0u)
        return nullptr;
    // The manager comes first and the library player's memory directly behind it, so one Free
    // returns both.
    void* block = m_Pool.AllocAlignedZeroed(objectRoom + libraryRoom, 16);
    if (!block)
        return nullptr;
    auto* manager = new (block) CSoundEffectManager(this);
    CSndEffectPlayer* player = nullptr;
    if (CSndEffectPlayer::Create(&player, m_pSystem, &desc, static_cast<uint8_t*>(block) + objectRoom, libraryRoom) !=
            SND_OK ||
        !player) {
        // FreeInPool, not a bare pool Free, so that the manager is destroyed and the device
        // reference is released as in a normal teardown.
        manager->FreeInPool(block);
        return nullptr;
    }
    manager->m_pPlayer = player;
    // ClearAllBanks later takes its row and column counts from this copy.
    manager->m_Desc = desc;
    manager->AddRef();
    return manager;
}

void CSoundEffectManager::Destroy()
{
    // The banks go first: their references can be found only through the library player's slots.
    // The player is destroyed next, while its memory in this block still exists, and the block is
    // freed last.
    ClearAllBanks();
    if (m_pPlayer)
        CSndEffectPlayer::Destroy(m_pPlayer);
    m_pPlayer = nullptr;
    FreeInPool(this);
}

CSoundBankHeaderData* CSoundDevice::LoadBankHeader(IInputStream* stream)
{
    constexpr uint32_t room = RoundUp16(sizeof(CSoundBankHeaderData));
    uint32_t size = 0;
    uint8_t* block = ReadBankContainer(m_Pool, stream, "_HBW", room, size);
    if (!block)
        return nullptr;
    // The payload starts exactly `room` bytes after the object. FromPayload subtracts the same
    // distance, so the two must change together.
    auto* object = new (block) CSoundBankHeaderData(this, block + room, size);
    object->AddRef();
    return object;
}

CSoundBankData* CSoundDevice::LoadBankData(IInputStream* stream)
{
    constexpr uint32_t room = RoundUp16(sizeof(CSoundBankData));
    uint32_t size = 0;
    uint8_t* block = ReadBankContainer(m_Pool, stream, "_DBW", room, size);
    if (!block)
        return nullptr;
    auto* object = new (block) CSoundBankData(this, block + room, size);
    object->AddRef();
    return object;
}

void CSoundBankHeaderData::Destroy()
{
    FreeInPool(this);
}

void CSoundBankData::Destroy()
{
    FreeInPool(this);
}

CSoundBankHeaderData* CSoundBankHeaderData::FromPayload(const void* p)
{
    if (!p)
        return nullptr;
    // Steps back from the payload to the object in front of it. This works only for payloads laid
    // out by LoadBankHeader; a null payload, as in an empty slot, gives null.
    return reinterpret_cast<CSoundBankHeaderData*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) -
                                                   RoundUp16(sizeof(CSoundBankHeaderData)));
}

CSoundBankData* CSoundBankData::FromPayload(const void* p)
{
    if (!p)
        return nullptr;
    // The same step back for blocks laid out by LoadBankData; the room is that of this class, so
    // the two kinds of payload must not be mixed up.
    return reinterpret_cast<CSoundBankData*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) -
                                             RoundUp16(sizeof(CSoundBankData)));
}

CSoundStreamset* CSoundDevice::LoadStreamset(IInputStream* stream, const char* path, const void* block,
                                             uint32_t blockSize)
{
    if (!stream)
        return nullptr;
    uint8_t head[kStreamsetHeaderSize];
    if (stream->Read(head, 0, sizeof(head)) != sizeof(head))
        return nullptr;
    if (std::memcmp(head, "_L1G", 4) != 0 || std::memcmp(head + 4, "0000", 4) != 0)
        return nullptr;
    const uint32_t total = U32At(head + 8);
    const uint32_t tableEnd = U32At(head + 12);
    const uint32_t count = U32At(head + 20);
    // With an outside block the streams lie in the block (or in the file the path names): only
    // the header and the table are kept. Without one the set keeps its whole bytes.
    const uint32_t kept = block ? tableEnd : total;
    // The kept bytes must hold the header and the whole offset table, and lie within the set.
    if (uint64_t(kStreamsetHeaderSize) + uint64_t(count) * 4 > kept || kept > total)
        return nullptr;
    if (!path) {
        uint64_t left = 0;
        if (stream->GetBytesLeft(&left) && kept - kStreamsetHeaderSize > left)
            return nullptr;
    }
    constexpr uint32_t room = RoundUp16(sizeof(CSoundStreamset));
    if (uint64_t(room) + kept > 0xFFFFFFF0u)
        return nullptr;
    // This block is not zeroed: the header copy and the read below fill all the kept bytes, or the
    // load fails.
    auto* bytes = static_cast<uint8_t*>(m_Pool.AllocAligned(room + kept, 16));
    if (!bytes)
        return nullptr;
    auto* set = new (bytes) CSoundStreamset(this, bytes + room, kept);
    // The header was already consumed from the stream, so it is copied in and the read goes on
    // behind it.
    std::memcpy(set->m_pData, head, sizeof(head));
    bool ok = true;
    if (kept > kStreamsetHeaderSize)
        ok = stream->Read(set->m_pData + kStreamsetHeaderSize, 0, kept - kStreamsetHeaderSize) ==
             kept - kStreamsetHeaderSize;
    if (ok) {
        // A path wins over a block. With neither, the reader works on the set's own bytes, and
        // kept equals total in that case.
        if (path)
            ok = set->m_Reader.OpenFile(path) == SND_OK;
        else if (block)
            ok = set->m_Reader.OpenMemory(block, blockSize) == SND_OK;
        else
            ok = set->m_Reader.OpenMemory(set->m_pData, total) == SND_OK;
    }
    // Every stream's header must lie inside the reader's source.
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t offset = 0;
        // The result needs no test: i stays below the count, which GetStreamOffset reads from the
        // same header bytes.
        set->GetStreamOffset(i, offset);
        ok = uint64_t(offset) + kStreamHeaderSize <= set->m_Reader.GetSize();
    }
    if (!ok) {
        set->FreeInPool(bytes);
        return nullptr;
    }
    set->AddRef();
    return set;
}

CSoundStreamset* CSoundDevice::LoadStreamsetFromMemory(IInputStream* stream, const void* block, uint32_t blockSize)
{
    // A null block would make LoadStreamset take the whole set from the stream, so it is refused
    // here.
    if (!block)
        return nullptr;
    return LoadStreamset(stream, nullptr, block, blockSize);
}

void CSoundStreamset::Destroy()
{
    m_Reader.Close();
    FreeInPool(this);
}

uint32_t CSoundStreamset::GetStreamCount() const
{
    return U32At(m_pData + 20);
}

bool CSoundStreamset::GetStreamOffset(uint32_t index, uint32_t& offset) const
{
    if (index >= GetStreamCount())
        return false;
    // The table of 32-bit offsets follows the header directly, so entry 3 lies 12 bytes into it.
    offset = U32At(m_pData + kStreamsetHeaderSize + 4 * index);
    return true;
}

CSoundStreamPlayer* CSoundDevice::CreateStreamPlayer()
{
    const uint32_t ring = m_StreamDesc.nRingSize;
    constexpr uint32_t room = RoundUp16(sizeof(CSoundStreamPlayer));
    SND_STREAM_PLAYER_DESC desc = m_StreamDesc;
    const uint32_t libraryRoom = CSndStreamPlayer::GetRequiredSize(&desc);
    if (libraryRoom == 0 || uint64_t(ring) + room + libraryRoom > 0xFFFFFFF0u)
        return nullptr;
    // The block holds the ring first, then the player object, then the library player's memory.
    auto* block = static_cast<uint8_t*>(m_Pool.AllocAligned(ring + room + libraryRoom, 16));
    if (!block)
        return nullptr;
    m_StreamDesc.pRingMemory = block;
    desc.pRingMemory = block;
    // The object is given the start of the block, which Destroy needs for freeing because `this`
    // points behind the ring.
    auto* player = new (block + ring) CSoundStreamPlayer(this, block);
    CSndStreamPlayer* library = nullptr;
    if (CSndStreamPlayer::Create(&library, m_pSystem, &desc, block + ring + room, libraryRoom) != SND_OK || !library) {
        // Here too the start of the block is passed, not the player's address.
        player->FreeInPool(block);
        return nullptr;
    }
    player->m_pPlayer = library;
    player->AddRef();
    return player;
}

void CSoundStreamPlayer::Destroy()
{
    if (m_pStreamset) {
        if (m_pPlayer)
            m_pPlayer->Stop(0);
    }
    if (m_pPlayer)
        CSndStreamPlayer::Destroy(m_pPlayer);
    m_pPlayer = nullptr;
    // The library let go of the reader when its player went; now the set can go.
    ReleaseRef(m_pStreamset);
    FreeInPool(m_pBlock);
}

bool CSoundStreamPlayer::PlayStreamset(CSoundStreamset* set, uint32_t index, bool loop, uint32_t fadeInMs)
{
    uint32_t offset = 0;
    // The index is checked before anything changes, so a bad one leaves the current set attached.
    if (!set || !m_pPlayer || !set->GetStreamOffset(index, offset))
        return false;
    // The new reference is taken before the old one is dropped. Playing the attached set again
    // could otherwise release its last reference and destroy it just before use.
    set->AddRef();
    ReleaseRef(m_pStreamset);
    m_pStreamset = set;
    // If the library refuses, the set stays attached until the next PlayStreamset, StopStreamset
    // or Destroy releases it.
    return m_pPlayer->Play(&set->GetReader(), offset, loop ? 1 : 0, fadeInMs) == SND_OK;
}

bool CSoundStreamPlayer::StopStreamset(uint32_t fadeOutMs)
{
    // With no set attached there is nothing to stop, which counts as success.
    if (!m_pStreamset)
        return true;
    const int r = m_pPlayer ? m_pPlayer->Stop(fadeOutMs) : SND_OK;
    ReleaseRef(m_pStreamset);
    return r == SND_OK;
}

bool CSoundEffectManager::SetBank(uint32_t row, uint32_t column, CSoundBankHeaderData* header, CSoundBankData* data)
{
    SND_BANK_PAIR old = {};
    // The old pair is read before it is overwritten, because the payload pointers in the library's
    // slot are the manager's only record of which banks it holds.
    if (!m_pPlayer || m_pPlayer->GetBank(row, column, &old) != SND_OK)
        return false;
    if (header)
        header->AddRef();
    if (data)
        data->AddRef();
    SND_BANK_PAIR pair = {};
    // The library sees plain payload pointers and sizes; a missing header or data object becomes a
    // null pointer with size 0.
    pair.pHeader = header ? header->GetPayload() : nullptr;
    pair.pData = data ? data->GetPayload() : nullptr;
    pair.nHeaderSize = header ? header->GetPayloadSize() : 0;
    pair.nDataSize = data ? data->GetPayloadSize() : 0;
    // On refusal the references just taken are given back and the old banks keep theirs.
    if (m_pPlayer->SetBank(row, column, &pair) != SND_OK) {
        if (header)
            header->Release();
        if (data)
            data->Release();
        return false;
    }
    // The old banks are released only after the slot has changed. Setting the same bank again adds
    // one reference and drops one, so its count ends where it began.
    if (CSoundBankHeaderData* oldHeader = CSoundBankHeaderData::FromPayload(old.pHeader))
        oldHeader->Release();
    if (CSoundBankData* oldData = CSoundBankData::FromPayload(old.pData))
        oldData->Release();
    return true;
}

bool CSoundEffectManager::ClearBank(uint32_t row, uint32_t column)
{
    SND_BANK_PAIR old = {};
    // A slot that cannot be read holds nothing to release, so this also counts as cleared.
    if (!m_pPlayer || m_pPlayer->GetBank(row, column, &old) != SND_OK)
        return true;
    // The slot is emptied before the references go, since a release may free the payload it
    // pointed to.
    m_pPlayer->ClearBank(row, column);
    if (CSoundBankHeaderData* oldHeader = CSoundBankHeaderData::FromPayload(old.pHeader))
        oldHeader->Release();
    if (CSoundBankData* oldData = CSoundBankData::FromPayload(old.pData))
        oldData->Release();
    return true;
}

void CSoundEffectManager::ClearAllBanks()
{
    // Visits the whole grid, empty slots included; for those FromPayload gives null and nothing is
    // released.
    for (uint32_t row = 0; row < m_Desc.nBankRows; ++row)
        for (uint32_t column = 0; column < m_Desc.nBanksPerRow; ++column)
            ClearBank(row, column);
}

bool CSoundEffectManager::SetMasterVolume(float volume, uint32_t fadeMs)
{
    // False means either that there is no library player or that it refused the call; the
    // forwarding methods below report in the same way.
    return m_pPlayer && m_pPlayer->SetMasterVolume(volume, fadeMs) == SND_OK;
}

bool CSoundEffectManager::SetRowParams(uint32_t row, const SND_ROW_PARAMS& params, uint32_t flags)
{
    return m_pPlayer && m_pPlayer->SetRowParams(row, &params, flags) == SND_OK;
}

bool CSoundEffectManager::Play(const SND_PLAY_PARAMS& params, uint32_t* handle)
{
    return m_pPlayer && m_pPlayer->Play(&params, handle) == SND_OK;
}

bool CSoundEffectManager::Play3D(const SND_PLAY3D_PARAMS& params, uint32_t* handle)
{
    return m_pPlayer && m_pPlayer->Play3D(&params, handle) == SND_OK;
}

} // namespace qel2
