#pragma once
// "XF1G" effect files: one file read whole into one block of the effect data pool and used in
// place by every effect object built from it. The load checks the container table, the
// container records and the element entries against the image, so that effect objects walk
// only bytes that belong to it.
#include "Client/3D_Engine/Resource.h"

#include <cstdint>

namespace qel2 {

class IInputStream;
class IMemoryAllocator;

// File header (16 bytes at offset 0).
struct S_EFFECT_FILE_HEADER {
    uint32_t nMagic;          // +0  "XF1G"
    uint32_t nVersion;        // +4  "4100" or "5100"
    uint32_t nSize;           // +8  whole file, header included
    uint32_t nContainerCount; // +12
};
static_assert(sizeof(S_EFFECT_FILE_HEADER) == 16, "effect file header is four words");

constexpr uint32_t kEffectFileMagic = 0x47314658u;      // "XF1G"
constexpr uint32_t kEffectVersionFirst = 0x30303134u;   // "4100"
constexpr uint32_t kEffectVersionLast = 0x30303135u;    // "5100"

// Offsets inside a container record and an element's common header.
constexpr uint32_t kContainerMatrix = 0;
constexpr uint32_t kContainerTime = 64;
constexpr uint32_t kContainerStartDelay = 68;
constexpr uint32_t kContainerDuration = 72;
constexpr uint32_t kContainerFlags = 76;
constexpr uint32_t kContainerElementCount = 80;
constexpr uint32_t kContainerElements = 84;
constexpr uint32_t kElementHeaderSize = 80;
constexpr uint32_t kElementKindParticles = 1;

// Checks one element record of a kind: record points at the record (after the kind word),
// bytesLeft is what the image holds from there. Returns the record's length, or 0 to refuse.
using EffectElementValidator = uint32_t (*)(const uint8_t* record, uint32_t bytesLeft);
constexpr int32_t kEffectElementKindCount = 8;
// Installs the check of a kind (1 .. kEffectElementKindCount - 1); null restores the default
// (for kind 1 the common header and a whole particle-system image; none for others).
void SetEffectElementValidator(uint32_t kind, EffectElementValidator validator);
// The default check of a kind-1 record: the common header, then an image of its own size word
// that passes the particle-system check.
uint32_t ValidateParticleElement(const uint8_t* record, uint32_t bytesLeft);

class CEffectData : public CResource {
public:
    void Destroy() override;

    // The header's container count; 0 without data.
    uint32_t GetContainerCount() const;
    // The file image (header first) and its size.
    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetSize() const;
    // The file offset of a container's record (checked at load), 0 when out of range.
    uint32_t GetContainerOffset(uint32_t index) const;

private:
    friend CEffectData* LoadEffectData(IInputStream* stream, IMemoryAllocator* allocator);
    CEffectData(IMemoryAllocator* allocator, uint8_t* data) : m_pAllocator(allocator), m_pData(data) {}
    ~CEffectData() override = default;

    IMemoryAllocator* m_pAllocator;
    uint8_t* m_pData;
};

// Loads one effect file into one block of the allocator; null on any failure, with nothing
// left allocated.
CEffectData* LoadEffectData(IInputStream* stream, IMemoryAllocator* allocator);

// True when the image's containers and element entries lie inside it and every element passes
// its kind's check.
bool ValidateEffectImage(const uint8_t* image, uint32_t size);

} // namespace qel2
