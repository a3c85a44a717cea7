/*
 * Loads an effect file into a single block that holds both the CEffectData object and the file
 * image behind it. LoadEffectData checks the header, allocates, reads the rest and runs
 * ValidateEffectImage before the object is constructed, so the getters can read the table without
 * checking it again. Element records are checked through a table of validators, one per kind, and
 * each reports how many bytes its record takes. Destroy gives back object and image together.
 */
#include "Client/3D_Engine/Effect/EffectData.h"

#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"

#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/Data/Files/InputStream.h"

#include <cstring>
#include <new>

namespace qel2 {

namespace {

// The object sits at the block start, the image after it at a 16-byte boundary.
constexpr uint32_t kObjectBytes = (sizeof(CEffectData) + 15u) & ~15u;

EffectElementValidator g_Validators[kEffectElementKindCount] = {};

uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

EffectElementValidator ValidatorOf(uint32_t kind)
{
    if (kind >= uint32_t(kEffectElementKindCount))
        return nullptr;
    // An installed validator takes precedence over the built-in one. Kind 0 cannot be installed
    // and has no default, so an image containing it is refused.
    if (g_Validators[kind])
        return g_Validators[kind];
    return kind == kElementKindParticles ? ValidateParticleElement : nullptr;
}

} // namespace

void SetEffectElementValidator(uint32_t kind, EffectElementValidator validator)
{
    if (kind > 0 && kind < uint32_t(kEffectElementKindCount))
        g_Validators[kind] = validator;
}

uint32_t ValidateParticleElement(const uint8_t* record, uint32_t bytesLeft)
{
    if (bytesLeft < kElementHeaderSize + 4)
        return 0;
    const uint32_t imageSize = U32At(record + kElementHeaderSize);
    // The subtraction cannot wrap, because at least 84 bytes were required above. The image's size
    // word counts itself, so a particle image of 200 bytes gives a record of 280.
    if (imageSize < 4 || imageSize > bytesLeft - kElementHeaderSize)
        return 0;
    if (!ValidateParticleSystem(record + kElementHeaderSize, imageSize))
        return 0;
    return kElementHeaderSize + imageSize;
}

bool ValidateEffectImage(const uint8_t* image, uint32_t size)
{
    if (size < sizeof(S_EFFECT_FILE_HEADER) || U32At(image + 8) != size)
        return false;
    const uint64_t count = U32At(image + 12);
    // Dividing the space after the header by 4 bounds the count before the table is read.
    if (count > (uint64_t(size) - 16) / 4)
        return false;
    for (uint64_t c = 0; c < count; ++c) {
        const uint64_t at = U32At(image + 16 + 4 * c);
        // The record must not overlap the header or the table.
        if (at < 16 + 4 * count || at + kContainerElements > size)
            return false;
        const int32_t elements = static_cast<int32_t>(U32At(image + at + kContainerElementCount));
        if (elements < 0)
            return false;
        uint64_t pos = at + kContainerElements;
        for (int32_t e = 0; e < elements; ++e) {
            if (pos + 4 > size)
                return false;
            const EffectElementValidator check = ValidatorOf(U32At(image + pos));
            // A kind without a check cannot be built into any effect object.
            if (!check)
                return false;
            pos += 4;
            const uint32_t used = check(image + pos, static_cast<uint32_t>(size - pos));
            // Each accepted element moves pos on by at least 5 bytes, so an excessive element
            // count runs out of image and is refused.
            if (used == 0 || used > size - pos)
                return false;
            pos += used;
        }
    }
    return true;
}

void CEffectData::Destroy()
{
    // The allocator pointer is a member, so it has to be copied out before the destructor ends the
    // object's life.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CEffectData();
    allocator->Free(this);
}

uint32_t CEffectData::GetContainerCount() const
{
    return m_pData ? U32At(m_pData + 12) : 0;
}

uint32_t CEffectData::GetSize() const
{
    return m_pData ? U32At(m_pData + 8) : 0;
}

uint32_t CEffectData::GetContainerOffset(uint32_t index) const
{
    // The load accepts no record inside the header, so 0 cannot be mistaken for a real offset.
    if (index >= GetContainerCount())
        return 0;
    return U32At(m_pData + 16 + 4 * index);
}

CEffectData* LoadEffectData(IInputStream* stream, IMemoryAllocator* allocator)
{
    if (!stream || !allocator)
        return nullptr;
    S_EFFECT_FILE_HEADER header;
    if (stream->Read(&header, 0, sizeof(header)) != sizeof(header))
        return nullptr;
    // Read as numbers, the two version words are neighbours, so this range admits just those two.
    if (header.nMagic != kEffectFileMagic || header.nVersion < kEffectVersionFirst ||
        header.nVersion > kEffectVersionLast)
        return nullptr;
    // The size counts the header; a smaller one, or one past what the stream still holds, is
    // refused before anything is allocated.
    if (header.nSize < sizeof(header))
        return nullptr;
    const uint32_t body = header.nSize - uint32_t(sizeof(header));
    uint64_t left = 0;
    // If the stream cannot tell how much is left, this test is skipped and the length check on the
    // read catches a short file.
    if (stream->GetBytesLeft(&left) && body > left)
        return nullptr;
    const uint64_t blockBytes = uint64_t(kObjectBytes) + header.nSize;
    if (blockBytes > 0xFFFFFFFFu)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(allocator->Alloc(static_cast<uint32_t>(blockBytes)));
    if (!block)
        return nullptr;
    uint8_t* image = block + kObjectBytes;
    std::memcpy(image, &header, sizeof(header));
    if ((body && stream->Read(image, sizeof(header), body) != body) || !ValidateEffectImage(image, header.nSize)) {
        // No object exists in the block yet, so it is freed directly and no destructor runs.
        allocator->Free(block);
        return nullptr;
    }
    CEffectData* data = new (block) CEffectData(allocator, image);
    // The caller receives the first reference.
    data->SetRefCount(1);
    return data;
}

} // namespace qel2
