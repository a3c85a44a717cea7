/*
 * Allocates elements through a caller's allocator, loads their common header from a record and
 * turns command codes into virtual calls. The allocator pointer is stored in front of each object,
 * so a plain delete needs no other context. Init must run before the element is used, since it
 * fills the matrix, timing and flags that the other methods change.
 */
#include "Client/3D_Engine/Effect/Effect.h"

#include "Client/3D_Engine/MemoryAllocator.h"

#include <cstring>

namespace qel2 {

namespace {

constexpr size_t kElementHeaderBytes = 16;

} // namespace

void* CEffect::operator new(size_t size, IMemoryAllocator* allocator) noexcept
{
    // Alloc takes a 32-bit size, so a sum that would not fit is refused before the cast can
    // shorten it.
    if (!allocator || size > 0xFFFFFFFFu - kElementHeaderBytes)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(allocator->Alloc(static_cast<uint32_t>(size + kElementHeaderBytes)));
    if (!block)
        return nullptr;
    std::memcpy(block, &allocator, sizeof(allocator));
    return block + kElementHeaderBytes;
}

// The language calls this form when a constructor throws after the matching new; the allocator is
// still at hand, so the header is not read.
void CEffect::operator delete(void* p, IMemoryAllocator* allocator) noexcept
{
    if (p)
        allocator->Free(static_cast<uint8_t*>(p) - kElementHeaderBytes);
}

void CEffect::operator delete(void* p) noexcept
{
    if (!p)
        return;
    uint8_t* block = static_cast<uint8_t*>(p) - kElementHeaderBytes;
    IMemoryAllocator* allocator;
    std::memcpy(&allocator, block, sizeof(allocator));
    allocator->Free(block);
}

const uint8_t* CEffect::Init(const uint8_t* record, IMemoryAllocator* allocator, CParticleBlockPool*)
{
    std::memcpy(&m_mLocalMatrix, record, 64);
    std::memcpy(&m_fTime, record + 64, 4);
    std::memcpy(&m_fStartDelay, record + 68, 4);
    std::memcpy(&m_fDuration, record + 72, 4);
    std::memcpy(&m_nFlags, record + 76, 4);
    m_pAllocator = allocator;
    return record + 80;
}

void CEffect::Reset()
{
    m_nFlags &= ~kEffectFlagRunning;
    m_fTime = 0.0f;
}

void CEffect::SetEnabled(bool enabled)
{
    if (enabled)
        m_nFlags |= kEffectFlagEnabled;
    else
        m_nFlags &= ~kEffectFlagEnabled;
}

void CEffect::Command(uint32_t code, EffectCommandArg argument)
{
    if (!(code & 0x8000u))
        return;
    switch (CommandOperation(code)) {
    case 0:
        SetEnabled(argument != 0);
        break;
    case 1:
        Reset();
        break;
    case 2:
        OnCommand2(argument);
        break;
    case 3:
        OnCommand3(argument);
        break;
    // The argument's low 32 bits are a float's bit pattern, not an integer: 0x3F800000 emits 1.0.
    case 4: {
        const uint32_t bits = static_cast<uint32_t>(argument);
        float count;
        std::memcpy(&count, &bits, 4);
        Emit(count);
        break;
    }
    case 5:
        OnCommand5(argument);
        break;
    case 6:
        OnCommand6(argument);
        break;
    default:
        break;
    }
}

} // namespace qel2
