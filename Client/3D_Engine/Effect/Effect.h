#pragma once
// The base of every element of an effect container: the common 80-byte element header (local
// matrix, time, start delay, duration, flags), the sixteen operations containers and the game
// drive elements through, and the command codes every receiver inside an element shares.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstddef>
#include <cstdint>

namespace qel2 {

class IMemoryAllocator;
class IEffectEngine;
class CEffectCamera;
class CEffectContainer;
class CParticleBlockPool;

// Command code: operation in bits 0-7, target class in 8-15 (0x80 and above: the element),
// bits 16-23 ignored, target index in 24-31 (0xFF000000 and above: every object of the class).
constexpr uint32_t CommandOperation(uint32_t code) { return code & 0xFFu; }
constexpr uint32_t CommandClass(uint32_t code) { return (code >> 8) & 0xFFu; }
constexpr uint32_t CommandIndex(uint32_t code) { return code >> 24; }
constexpr bool CommandAddressesAll(uint32_t code) { return code >= 0xFF000000u; }
constexpr uint32_t kCommandClassElement = 0x80;

constexpr uint32_t kEffectFlagEnabled = 1u << 0;
constexpr uint32_t kEffectFlagRunning = 1u << 1;

// Command arguments are a value or an address: pointer-wide, so addresses stay whole.
using EffectCommandArg = uintptr_t;

class CEffect {
public:
    explicit CEffect(uint32_t kind) : m_nKind(kind) {}
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // Element memory: a 16-byte header holding the allocator, then the object; delete returns
    // the whole allocation through that allocator. Null when the allocator is out of memory.
    static void* operator new(size_t size, IMemoryAllocator* allocator) noexcept;
    static void operator delete(void* p, IMemoryAllocator* allocator) noexcept;
    static void operator delete(void* p) noexcept;

    // Slot 0: copies the common header and keeps the allocator; returns the record position
    // after it, or null when the element cannot be built.
    virtual const uint8_t* Init(const uint8_t* record, IMemoryAllocator* allocator, CParticleBlockPool* pool);
    // Slot 1.
    virtual ~CEffect() = default;
    // Slot 2: not running, time 0.
    virtual void Reset();
    virtual void Prepare() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void Draw(IEffectEngine* engine, CEffectCamera* camera) { (void)engine; (void)camera; }
    // Slot 8: codes with bit 15 set go to the base operations; others are ignored.
    virtual void Command(uint32_t code, EffectCommandArg argument);
    virtual void OnCommand2(EffectCommandArg argument) { (void)argument; }
    virtual void OnCommand3(EffectCommandArg argument) { (void)argument; }
    virtual void Emit(float count) { (void)count; }
    virtual void OnCommand5(EffectCommandArg argument) { (void)argument; }
    virtual void OnCommand6(EffectCommandArg argument) { (void)argument; }
    virtual void Stop() {}
    // Whether the element still produces output.
    virtual bool IsAlive() = 0;

    void SetEnabled(bool enabled);

    uint32_t GetKind() const { return m_nKind; }
    uint32_t GetFlags() const { return m_nFlags; }
    float GetTime() const { return m_fTime; }
    float GetStartDelay() const { return m_fStartDelay; }
    float GetDuration() const { return m_fDuration; }
    const S_MATRIX44& GetLocalMatrix() const { return m_mLocalMatrix; }
    IMemoryAllocator* GetAllocator() const { return m_pAllocator; }
    void SetOwner(CEffectContainer* container)
    {
        m_pOwner = container;
        m_pAttachment = container;
    }
    CEffectContainer* GetOwner() const { return m_pOwner; }
    CEffectContainer* GetAttachment() const { return m_pAttachment; }

protected:
    IMemoryAllocator* m_pAllocator = nullptr;
    CEffectContainer* m_pOwner = nullptr;
    CEffectContainer* m_pAttachment = nullptr;
    S_MATRIX44 m_mLocalMatrix = {};
    float m_fTime = 0.0f;
    float m_fStartDelay = 0.0f;
    float m_fDuration = -1.0f;
    uint32_t m_nFlags = kEffectFlagEnabled;
    uint32_t m_nKind;
};

} // namespace qel2
