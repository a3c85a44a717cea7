// The scene's motion-file aspect: "_A1G" files read whole into one pool block, checked once.
#include <cstring>
#include <new>

#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/Files/InputStream.h"

namespace qel2 {

namespace {

// The object sits after the file bytes, at a 16-byte boundary.
constexpr uint32_t kMotionObjectBytes = (sizeof(CMotionData) + 15) & ~15u;

}  // namespace

CMotionData* CScene::LoadMotionData(IInputStream* stream)
{
    if (!stream)
        return nullptr;
    S_MOTION_HEADER header;
    if (stream->Read(&header, 0, sizeof(header)) != sizeof(header))
        return nullptr;
    if (std::memcmp(header.acMagic, "_A1G", 4) != 0 || std::memcmp(header.acVersion, "2400", 4) != 0)
        return nullptr;
    header.fDuration -= kMotionDurationEpsilon;
    if (header.fDuration < 0.0f)
        return nullptr;
    // The whole file must hold its header and fit the stream and the pool's 32-bit sizes.
    const uint64_t size = uint64_t(header.nUnits) * kMotionUnit;
    if (size < kMotionHeaderBytes || size + kMotionObjectBytes > 0xFFFFFFFFu)
        return nullptr;
    uint64_t left = 0;
    if (stream->GetBytesLeft(&left) && left < size - kMotionHeaderBytes)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(m_Pool.AllocAligned(uint32_t(size) + kMotionObjectBytes, 16));
    if (!block)
        return nullptr;
    CMotionData* motion = new (block + size) CMotionData(this, block);
    motion->SetRefCount(1);
    const uint32_t rest = uint32_t(size - kMotionHeaderBytes);
#if defined(_WIN64)
    header.nBlock = 0; // an address does not fit the word; the object keeps it
#else
    header.nBlock = uint32_t(reinterpret_cast<uintptr_t>(block));
#endif
    std::memcpy(block, &header, sizeof(header));
    if (stream->Read(block, kMotionHeaderBytes, rest) != rest || !CheckMotionBlock(block, size)) {
        DestroyMotionData(motion);
        return nullptr;
    }
    return motion;
}

void CScene::DestroyMotionData(CMotionData* motion)
{
    if (!motion)
        return;
    uint8_t* block = motion->m_pBlock;
    motion->~CMotionData();
    m_Pool.Free(block);
}

}  // namespace qel2
