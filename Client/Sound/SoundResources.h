#pragma once
// The resource manager's sound objects: bank halves (types 4 and 5) built by the engine sound
// device from the file's bytes, and music (type 8): a stream set over the file's bytes, whose
// one stream starts at the file's first byte.
#include "Client/3D_Engine/Resource.h"
#include "Client/Data/Files/RefBuffer.h"

#include <cstdint>

class CResourceRef;
namespace qel2 {
class CSoundStreamPlayer;
class CSoundStreamset;
} // namespace qel2

constexpr int kResourceTypeSoundHeader = 4;
constexpr int kResourceTypeSoundData = 5;
constexpr int kResourceTypeStreamSet = 8;

class CStreamSetResource : public qel2::CResource {
public:
    // From the engine system's allocator, count 1; null without the engine system.
    static CStreamSetResource* Create();
    // Needs the sound device; a one-stream set header over the buffer. True when the set exists.
    bool Load(CRefBuffer& buffer);
    void Destroy() override;

    qel2::CSoundStreamset* GetStreamset() const { return m_pStreamset; }

private:
    CStreamSetResource() = default;
    ~CStreamSetResource() override = default;
    CRefBuffer m_Buffer;
    qel2::CSoundStreamset* m_pStreamset = nullptr;
};

// Builders the resource manager's factories call: (whole file, argument) -> object or null.
qel2::CResource* BuildSoundBankHeader(CRefBuffer& buffer, int arg);
qel2::CResource* BuildSoundBankData(CRefBuffer& buffer, int arg);
qel2::CResource* BuildStreamSetResource(CRefBuffer& buffer, int arg);

// Plays stream `index` of the stream set the reference holds; false for an empty reference.
bool PlayStreamResource(const CResourceRef& ref, qel2::CSoundStreamPlayer* player, uint32_t index, bool loop,
                        uint32_t fadeInMs);
