#pragma once
// The effect display list: for one view and one frame it collects the items effect elements
// register, sorts them far to near with a logarithmic depth bucket sort, lets the renderer build
// them into the current buffer's dynamic vertex stream and draws that buffer. Every call comes
// from the main thread; a call out of order (Begin twice, Draw before End) is refused rather
// than waited on.
#include "Client/3D_Engine/Effect/EffectCamera.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectRenderer.h"
#include "Client/3D_Engine/Effect/EffectShader.h"
#include "Client/3D_Engine/Resource.h"

#include <windows.h>

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;
class CEffectObject;
class CEffectSystem;
class CSceneContext;
class IMemoryAllocator;
struct S_FOG;

// Piecewise-linear log2: 2m + e - 2 for x = m 2^e with m in [0.5, 1), exact at powers of two;
// -128 for x <= 0.
float FastLog2(float x);

// One registered item: the node the renderer walks, and its bucket position.
struct S_EFFECT_REGISTRATION {
    S_EFFECT_PRIMITIVE_NODE node;
    float t;
};

class CDX9EffectDisplayList : public CResource {
public:
    class CEffectRegister : public IEffectEngine {
    public:
        void Register(const S_EFFECT_PRIMITIVE* item, float depth, const void* extra) override;
        CDX9EffectDisplayList* m_pList = nullptr;
    };

    // Releases the shader, the vertex streams (unbinding one the device still has on stream 0)
    // and returns the block.
    void Destroy() override;

    // Starts a frame: n Ends are expected. False when the list is already begun, the camera
    // has no usable depth range, the next buffer is still in use or its stream cannot be locked.
    bool Begin(uint32_t n, const S_CAMERA& camera, const S_FOG* fog, CSceneContext* context);
    void Register(const S_EFFECT_PRIMITIVE* item, float depth);
    // Lets every container of the object draw into the list, its items tagged with the object's
    // texture set.
    void DrawEffectObject(CEffectObject* object);
    // The last of the announced Ends joins the buckets and builds the current buffer.
    bool End(CEffectRenderer* renderer);
    // Draws the current buffer when it has been built; false (nothing drawn) otherwise.
    bool Draw(CEffectRenderer* renderer, uint32_t stencilMask);

    IEffectEngine* GetEngine() { return &m_Register; }
    CEffectCamera* GetCamera() { return &m_Camera; }
    IEffectShader* GetShader() const { return m_pShader; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    uint32_t GetBucketCount() const { return m_nBucketCount; }
    uint32_t GetRecordsUsed() const { return m_nUsed; }
    uint32_t GetHighestBucket() const { return m_nHighest; }
    float GetDepthScale() const { return m_fDepthScale; }
    uint32_t GetBeginCount() const { return m_nBeginCount; }
    // Registrations of a bucket, latest first.
    const S_EFFECT_REGISTRATION* GetBucket(uint32_t b) const { return b < m_nBucketCount ? m_ppBuckets[b] : nullptr; }
    S_EFFECT_LIST_BUFFER* GetCurrentBuffer() { return &m_pBuffers[m_nCurrent]; }
    uint32_t GetBufferCount() const { return m_nBufferCount; }
    // The far-to-near chain End built (valid until the next Begin).
    const S_EFFECT_REGISTRATION* GetChain() const { return m_pChain; }

private:
    friend CDX9EffectDisplayList* CreateEffectDisplayList(CEffectSystem*, CDX9GraphicsDevice*, uint32_t, uint32_t,
                                                          uint32_t, IEffectShader*, IMemoryAllocator*);
    CDX9EffectDisplayList() = default;
    ~CDX9EffectDisplayList() override = default;
    void SetLights(S_EFFECT_DRAW_STATE& state, const CSceneContext* context) const;

    CEffectRegister m_Register;
    IMemoryAllocator* m_pAllocator = nullptr;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    IEffectShader* m_pShader = nullptr;
    S_EFFECT_REGISTRATION* m_pRecords = nullptr;
    uint32_t m_nCapacity = 0;
    uint32_t m_anListWords[2] = {0, 255};
    uint32_t m_nBufferCount = 0;
    uint32_t m_nCurrent = 0;
    S_EFFECT_LIST_BUFFER* m_pBuffers = nullptr;
    S_EFFECT_REGISTRATION** m_ppBuckets = nullptr;
    S_EFFECT_REGISTRATION** m_ppTails = nullptr;  // each bucket's first registration, valid while it has one
    uint32_t m_nBucketCount = 0;
    uint32_t m_nHighest = 0;
    float m_fDepthScale = 0.0f;
    uint32_t m_nUsed = 0;
    uint32_t m_nBeginCount = 0;
    const void* m_pTag = nullptr;
    S_EFFECT_REGISTRATION* m_pChain = nullptr;
    CEffectCamera m_Camera;
    CRITICAL_SECTION m_Lock;
};

// One block from the allocator holding the list, its buffers, records, batch records and bucket
// heads; one dynamic vertex stream per buffer. Null when anything is missing or cannot be made.
CDX9EffectDisplayList* CreateEffectDisplayList(CEffectSystem* system, CDX9GraphicsDevice* device, uint32_t capacity,
                                               uint32_t vertexCapacity, uint32_t bufferCount, IEffectShader* shader,
                                               IMemoryAllocator* allocator);

} // namespace qel2
