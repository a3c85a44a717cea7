#pragma once
// The shared full-screen quad of the post effects with its vertex program: one object of each
// class per device, shared by every chain that holds it and destroyed with the last holder.
#include "Client/3D_Engine/PostEffect/PostEffectCommon.h"

namespace qel2 {

class CPostEffectVS : public CResource {
public:
    // The device's object with one more reference, made when there is none; null when it cannot
    // be made. Under the engine lock. Holders let go with ReleaseLocked.
    static CPostEffectVS* Get(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    // The device's current object, or null (not a reference).
    static CPostEffectVS* Peek() { return s_pShared; }

    void Destroy() override;
    virtual void SetExtraConstants() {}

    // Draws the full quad into the current target with the texture rectangle.
    void DrawQuad(float offsetX, float offsetY, const S_TEX_RECT& rect);
    void DrawQuadRect(const S_TEX_RECT& rect) { DrawQuad(0.0f, 0.0f, rect); }
    void DrawQuadUV(float uMin, float vMin, float uMax, float vMax)
    {
        DrawQuad(0.0f, 0.0f, {uMin, vMin, uMax, vMax});
    }

    CPostEffectVS() = default;
    ~CPostEffectVS() override;

protected:
    // Stream, declaration, program and handles; false at the first failure.
    bool Build(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t program, const char* variantName);
    template <class T> static T* GetShared(T*& slot, CDX9GraphicsDevice* device, IMemoryAllocator* allocator,
                                           uint32_t program, const char* variantName);
    virtual void ClearShared();

    CDX9GraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    CDX9VertexStream* m_pQuad = nullptr;
    CDX9VertexDeclaration* m_pDeclaration = nullptr;
    CDX9HLVertexShader* m_pShader = nullptr;
    D3DXHANDLE m_hPosOffset = nullptr;
    D3DXHANDLE m_hTexParam = nullptr;
    D3DXHANDLE m_hVariant = nullptr;

private:
    static CPostEffectVS* s_pShared;
};

// Adds the four diagonal neighbours of the texture coordinate, g_vecTexScale apart.
class CPostEffectVS_16Point : public CPostEffectVS {
public:
    static CPostEffectVS_16Point* Get(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    static CPostEffectVS_16Point* Peek() { return s_pShared16; }
    void SetExtraConstants() override;
    void SetTexScale(float x, float y);

private:
    friend class CPostEffectVS;
    void ClearShared() override;
    float m_afTexScale[4] = {};
    static CPostEffectVS_16Point* s_pShared16;
};

// Adds eight offset texture coordinates (g_vecTexOffset_8).
class CPostEffectVS_8Point : public CPostEffectVS {
public:
    static constexpr uint32_t kOffsetCount = 13;
    static CPostEffectVS_8Point* Get(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    static CPostEffectVS_8Point* Peek() { return s_pShared8; }
    void SetExtraConstants() override;
    // Copies count (at most 13) four-component vectors.
    void SetOffsets(uint32_t count, const float* vectors);

private:
    friend class CPostEffectVS;
    void ClearShared() override;
    float m_afOffsets[kOffsetCount][4] = {};
    static CPostEffectVS_8Point* s_pShared8;
};

} // namespace qel2
