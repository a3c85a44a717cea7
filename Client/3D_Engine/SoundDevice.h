#pragma once
// The engine's reference-counted sound objects over the sound library: the device with its
// pool, the one-shot player with its bank table, the two halves of a sound bank ("_HBW" and
// "_DBW" files), stream players and stream sets ("_L1G"). Every object but the device lives in
// the device's pool and holds a reference to the device, so the pool outlives its objects.
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndTypes.h"

#include <cstdint>

class CSndSystem;
class CSndEffectPlayer;
class CSndStreamPlayer;

namespace qel2 {

class IInputStream;
class CSoundEffectManager;
class CSoundBankHeaderData;
class CSoundBankData;
class CSoundStreamPlayer;
class CSoundStreamset;

// Container header of the bank files: magic, version "0000", total size with these 12 bytes.
constexpr uint32_t kSoundBankFileHeaderSize = 12;
// Stream-set header: magic, version, total size, header-and-table size, reserved, count.
constexpr uint32_t kStreamsetHeaderSize = 24;
// Bytes of a stream's own header that must lie inside the source behind each table offset.
constexpr uint32_t kStreamHeaderSize = 32;
// Length of the process-wide device table.
constexpr uint32_t kSoundDeviceTableSize = 4;

// What CSoundDevice::Create is given.
struct S_SOUND_DEVICE_DESC {
    CSndSystem* pSystem;     // null: the device builds its own
    void* hWindow;
    const void* pDeviceGuid; // null: the default device
    uint32_t nCoopLevel;
    uint32_t nSampleRate;
    uint16_t nChannels;
    uint16_t nBitsPerSample;
    uint32_t nPoolSize;
};

class CSoundDevice : public CResource {
public:
    // The device of table slot `index` with one more reference; a slot already holding a device
    // answers it whatever the description says. Null on failure or for an index outside the table.
    static CSoundDevice* Create(uint32_t index, const S_SOUND_DEVICE_DESC& desc, IMemoryAllocator* allocator);
    static CSoundDevice* Get(uint32_t index);

    void Destroy() override;

    CSoundEffectManager* CreateEffectManager(const SND_EFFECT_PLAYER_DESC& desc);
    CSoundBankHeaderData* LoadBankHeader(IInputStream* stream);
    CSoundBankData* LoadBankData(IInputStream* stream);
    CSoundStreamPlayer* CreateStreamPlayer();
    // `path` non-null: the reader opens that file; else `block` (size bytes) when given; else
    // the set's own data. With a block only the header and the table are read and kept.
    CSoundStreamset* LoadStreamset(IInputStream* stream, const char* path, const void* block, uint32_t blockSize);
    // Null when block is null.
    CSoundStreamset* LoadStreamsetFromMemory(IInputStream* stream, const void* block, uint32_t blockSize);

    CSndSystem* GetSystem() const { return m_pSystem; }
    CSafeMemoryAllocator& GetPool() { return m_Pool; }
    uint32_t GetIndex() const { return m_nIndex; }
    bool OwnsSystem() const { return m_bOwnsSystem != 0; }

private:
    CSoundDevice() = default;
    ~CSoundDevice() override = default;

    IMemoryAllocator* m_pAllocator = nullptr;
    CSafeMemoryAllocator m_Pool;
    CSndSystem* m_pSystem = nullptr;
    uint8_t m_nIndex = 0;
    uint8_t m_bOwnsSystem = 0;
    SND_STREAM_PLAYER_DESC m_StreamDesc = {};
};

// Base of the objects built in a device's pool.
class CSoundObject : public CResource {
public:
    CSoundDevice* GetDevice() const { return m_pDevice; }

protected:
    explicit CSoundObject(CSoundDevice* device) : m_pDevice(device) { device->AddRef(); }
    // Runs the destructor, returns `block` to the device's pool and drops the device reference.
    void FreeInPool(void* block);

    CSoundDevice* m_pDevice;
};

// The "_HBW" half of a bank; the payload (total size - 12 bytes) follows the object.
class CSoundBankHeaderData : public CSoundObject {
public:
    void Destroy() override;
    const uint8_t* GetPayload() const { return m_pPayload; }
    uint32_t GetPayloadSize() const { return m_nPayloadSize; }
    // The resource whose payload starts at p, or null.
    static CSoundBankHeaderData* FromPayload(const void* p);

private:
    friend class CSoundDevice;
    CSoundBankHeaderData(CSoundDevice* device, uint8_t* payload, uint32_t size)
        : CSoundObject(device), m_pPayload(payload), m_nPayloadSize(size)
    {
    }
    uint8_t* m_pPayload;
    uint32_t m_nPayloadSize;
};

// The "_DBW" half of a bank.
class CSoundBankData : public CSoundObject {
public:
    void Destroy() override;
    const uint8_t* GetPayload() const { return m_pPayload; }
    uint32_t GetPayloadSize() const { return m_nPayloadSize; }
    static CSoundBankData* FromPayload(const void* p);

private:
    friend class CSoundDevice;
    CSoundBankData(CSoundDevice* device, uint8_t* payload, uint32_t size)
        : CSoundObject(device), m_pPayload(payload), m_nPayloadSize(size)
    {
    }
    uint8_t* m_pPayload;
    uint32_t m_nPayloadSize;
};

// The one-shot player and its bank table.
class CSoundEffectManager : public CSoundObject {
public:
    void Destroy() override;

    // Takes references on the new pair and hands its payloads to the library; on success the
    // old pair's references go, on refusal the new ones go and the old pair stays.
    bool SetBank(uint32_t row, uint32_t column, CSoundBankHeaderData* header, CSoundBankData* data);
    bool ClearBank(uint32_t row, uint32_t column);
    void ClearAllBanks();
    bool SetMasterVolume(float volume, uint32_t fadeMs);
    bool SetRowParams(uint32_t row, const SND_ROW_PARAMS& params, uint32_t flags);
    bool Play(const SND_PLAY_PARAMS& params, uint32_t* handle);
    bool Play3D(const SND_PLAY3D_PARAMS& params, uint32_t* handle);

    CSndEffectPlayer* GetPlayer() const { return m_pPlayer; }
    const SND_EFFECT_PLAYER_DESC& GetDesc() const { return m_Desc; }

private:
    friend class CSoundDevice;
    explicit CSoundEffectManager(CSoundDevice* device) : CSoundObject(device) {}
    CSndEffectPlayer* m_pPlayer = nullptr;
    SND_EFFECT_PLAYER_DESC m_Desc = {};
};

// A stream set: its kept bytes (header, table and, without an outside block, the streams)
// follow the object; the reader reads the streams from the file, the outside block or them.
class CSoundStreamset : public CSoundObject {
public:
    void Destroy() override;
    ~CSoundStreamset() override { m_Reader.Close(); }

    uint32_t GetStreamCount() const;
    // The stream's offset in the reader's source; false for an index outside the table.
    bool GetStreamOffset(uint32_t index, uint32_t& offset) const;
    CSndFileReader& GetReader() { return m_Reader; }
    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetKeptSize() const { return m_nKept; }

private:
    friend class CSoundDevice;
    CSoundStreamset(CSoundDevice* device, uint8_t* data, uint32_t kept)
        : CSoundObject(device), m_pData(data), m_nKept(kept)
    {
    }
    uint8_t* m_pData;
    uint32_t m_nKept;
    CSndFileReader m_Reader;
};

// A stream voice: its block is the decode ring, then this object, then the library player.
class CSoundStreamPlayer : public CSoundObject {
public:
    void Destroy() override;

    // False for an index outside the set or when the library refuses.
    bool PlayStreamset(CSoundStreamset* set, uint32_t index, bool loop, uint32_t fadeInMs);
    // True when nothing played or the library stopped it.
    bool StopStreamset(uint32_t fadeOutMs);

    CSndStreamPlayer* GetPlayer() const { return m_pPlayer; }
    CSoundStreamset* GetStreamset() const { return m_pStreamset; }

private:
    friend class CSoundDevice;
    CSoundStreamPlayer(CSoundDevice* device, void* block) : CSoundObject(device), m_pBlock(block) {}
    CSndStreamPlayer* m_pPlayer = nullptr;
    void* m_pBlock;
    CSoundStreamset* m_pStreamset = nullptr;
};

} // namespace qel2
