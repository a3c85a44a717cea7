#pragma once
// One container of a playing effect: the elements of one container record of the effect file,
// placed by the container's local matrix on a node of its parent attachment (a model, a camera,
// another container) or in world space. Elements take their world matrices from it.
#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CEffect;
class CEffectCamera;
class CParticleBlockPool;
class IEffectEngine;
class IMemoryAllocator;

class CEffectContainer : public IModelAttachment {
public:
    static constexpr uint32_t kUserSlotCount = 12;
    static constexpr uint32_t kFlagEnabled = 1u << 0;
    static constexpr uint32_t kFlagStarted = 1u << 1;

    CEffectContainer();
    ~CEffectContainer() override;
    CEffectContainer(const CEffectContainer&) = delete;
    CEffectContainer& operator=(const CEffectContainer&) = delete;

    // Reads the container record (checked at load) and builds its elements; returns the record
    // position after the last element, or null when an element cannot be made (the elements
    // made so far stay until Clear).
    const uint8_t* Init(const uint8_t* record, IMemoryAllocator* allocator, CParticleBlockPool* pool);

    S_MATRIX44* GetNodeMatrix(int32_t node, S_MATRIX44* out) override;
    S_MATRIX44* GetNodeInverseMatrix(int32_t node, S_MATRIX44* out) override;
    S_MATRIX44* TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local) override;
    S_MATRIX44* GetNodeRestMatrix(int32_t node, S_MATRIX44* out) override;
    const S_MATRIX44* FindNodeMatrix(int32_t node) override;

    void Update(float dt);
    void Draw(IEffectEngine* engine, CEffectCamera* camera);
    bool IsFinished();
    void Restart();
    void StopElements();
    // Deletes every element and the element array.
    void Clear();

    // Null past the element count.
    CEffect* GetElement(uint32_t n) const { return n < m_nElementCount ? m_ppElements[n] : nullptr; }
    uint32_t GetElementCount() const { return m_nElementCount; }
    // Out-of-range slots read 0 and ignore writes.
    void SetUserValue(uint32_t n, uintptr_t value);
    uintptr_t GetUserValue(uint32_t n) const { return n < kUserSlotCount ? m_anUserValues[n] : 0; }

    // Sends every element the value of one of the particle effect's generators (ids 3, 9, 10, 11).
    void SetGeneratorValue3(float x) { SetGeneratorValue(3, x); }
    void SetGeneratorValue9(float x) { SetGeneratorValue(9, x); }
    void SetGeneratorValue10(float x) { SetGeneratorValue(10, x); }
    void SetGeneratorValue11(float x) { SetGeneratorValue(11, x); }

    void SetParent(IModelAttachment* parent, int32_t nodeOffset)
    {
        m_pParent = parent;
        m_nNodeOffset = nodeOffset;
    }
    IModelAttachment* GetParent() const { return m_pParent; }
    const S_MATRIX44& GetLocalMatrix() const { return m_mLocalMatrix; }
    void SetLocalMatrix(const S_MATRIX44& m) { m_mLocalMatrix = m; }
    float GetTime() const { return m_fTime; }
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    uint32_t GetDrawFlags() const { return m_nDrawFlags; }
    void SetDrawFlags(uint32_t flags) { m_nDrawFlags = flags; }

private:
    void SetGeneratorValue(uint32_t id, float x);

    IModelAttachment* m_pParent = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    int32_t m_nNodeOffset = 0;
    float m_fTime = 0.0f;
    float m_fStartDelay = 0.0f;
    float m_fDuration = 0.0f;
    uint32_t m_nFlags = 0;
    S_MATRIX44 m_mLocalMatrix = {};
    uint32_t m_nReserved = 0;
    uint32_t m_nDrawFlags = 3;
    CEffect** m_ppElements = nullptr;
    uint32_t m_nElementCount = 0;
    uintptr_t m_anUserValues[kUserSlotCount] = {};
};

} // namespace qel2
