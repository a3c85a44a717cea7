#pragma once
// The engine's shadow mapper: renders one shadow map for one light and hands every receiving
// shader what it needs to look the map up (the shadow texture matrix, the map's texel sizes,
// the map's texture entry and the sampling offsets). It fits the light's projection to the
// casters inside the camera's view, intersected with the receivers that can catch their shadow.
// Technique 1 is a directional light with an orthographic projection; 2 a point light and 3 a
// spot light, both perspective.
//
// Split by aspect: ShadowMapper.cpp (life, targets, the map pass and the receivers' parameters)
// and ShadowMapper_Fit.cpp (light view, clipping, casters, receivers and the projection).
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

class CParamBlock;

namespace qel2 {

class CDX9Surface;
class CDX9Texture;
class IMemoryAllocator;

// A caster or receiver: a box and, when given, the world matrix it is placed by (none: the box
// is in world space).
struct S_SHADOW_BOX {
    S_VECTOR4 vMin;
    S_VECTOR4 vMax;
    const S_MATRIX44* pWorld;
};

// (tan x, tan y, nearest z, farthest z) of light-space points seen from a point or spot light.
struct S_SHADOW_EXTENT {
    float fTanX;
    float fTanY;
    float fNear;
    float fFar;
};

enum EShadowTechnique : int32_t {
    SHADOW_TECHNIQUE_DIRECTIONAL = 1,
    SHADOW_TECHNIQUE_POINT = 2,
    SHADOW_TECHNIQUE_SPOT = 3,
};

// Kinds of map formats: colour maps (0 and 3), depth maps (5), none usable.
constexpr int32_t kShadowFormatColour = 0;
constexpr int32_t kShadowFormatColourWide = 3;
constexpr int32_t kShadowFormatDepth = 5;
constexpr int32_t kShadowFormatNone = 0x7FFFFFFF;
// Where the "far" bounds start before anything grows them.
constexpr float kShadowBoundsFar = 3.3e33f;
// The engine clear flags of target, depth and stencil.
constexpr uint32_t kShadowClearAll = 63;

class CShadowMapper : public ISceneShadowMapper {
public:
    // The format kind of an engine format index.
    static int32_t FormatKindOf(int formatIndex);

    // A mapper with one reference, made from the allocator; block (may be null) is the one-row
    // "sbias" block, which the mapper takes a reference to and sets to its default. Null when
    // the allocator is null or has no room.
    static CShadowMapper* Create(IMemoryAllocator* allocator, CParamBlock* block);

    // ---- ISceneShadowMapper
    int32_t AddRef() override { return ++m_nRefCount; }
    int32_t Release() override;
    bool BeginShadowMapPass(CDX9GraphicsDevice* device, int32_t argument) override
    {
        return BeginShadowMap(device, argument);
    }
    void EndShadowMapPass(CDX9GraphicsDevice* device) override { EndShadowMap(device); }
    void SetShaderParams(CShader* shader) override;
    S_DX9_TEX_ENTRY* GetMapTexEntry() const override { return m_pMapEntry; }
    S_DX9_TEX_ENTRY* GetSecondTexEntry() const override;
    int32_t GetFormatKind() const override { return m_nFormatKind; }
    CParamBlock* GetParamBlock() const override { return m_pBlock; }

    // ---- the mapper's own operations
    // The map texture (a render-target texture) and the separate surface (a depth surface for a
    // colour map, a colour surface for a depth map), either may be null. True.
    virtual bool SetTarget(CDX9Texture* texture, CDX9Surface* surface);
    // Takes the registered casters into the light view and the caster bounds (technique 1) or
    // the caster extent (2 and 3), then empties the caster list.
    virtual void CollectCasters();
    // The shadow matrix from what the casters and receivers left; a degenerate fit keeps the
    // previous one.
    virtual void FitProjection();
    // 1 when the receiver can catch a shadow of the casters (its bounds then grow the
    // receivers'), 0 when it cannot or the technique is unknown.
    virtual int TestReceiver(const S_SHADOW_BOX& receiver);
    // Binds the map as the target, clears it and makes the shadow matrix the view-projection;
    // false (nothing bound) without a map texture, its surface or the state manager, for a map
    // under 3 texels on a side, for an index past the map count, or when the device refuses.
    virtual bool BeginShadowMap(CDX9GraphicsDevice* device, int32_t index);
    // Puts back what BeginShadowMap changed and pops the target set it pushed; false when no
    // map was begun.
    virtual bool EndShadowMap(CDX9GraphicsDevice* device);

    // ---- what the owner fills
    void SetTechnique(int32_t technique) { m_nTechnique = technique; }
    int32_t GetTechnique() const { return m_nTechnique; }
    // The light in the state manager's light-record layout (six float4).
    void SetLightRecord(const S_VECTOR4 record[6]);
    const S_VECTOR4* GetLightRecord() const { return m_aLight; }
    void SetCamera(const S_CAMERA& camera) { m_Camera = camera; }
    void SetOffsetRadius(float radius) { m_fOffsetRadius = radius; }
    void SetFilterWidth(float width) { m_fFilterWidth = width; }
    // The light axis and the two sampling offsets around it, from the light and the radius.
    void BuildOffsets();
    // The casters of this frame (the owner's list; it must live until CollectCasters).
    void SetCasters(const S_SHADOW_BOX* casters, uint32_t count);
    // Slope and depth bias; the next SetTarget copies them into "sbias".
    void SetBias(float slope, float depth);
    // Every bound and extent back to its start (the owner does this each frame).
    void ResetBounds();
    // Only the casters' bounds and extent, or only the receivers', back to their start.
    void ResetCasterBounds();
    void ResetReceiverBounds();
    // The optional second shadow texture (null releases it); a reference is taken.
    void SetSecondTexture(CDX9Texture* texture);

    // ---- state
    const S_MATRIX44& GetShadowMatrix() const { return m_mShadow; }
    const S_MATRIX44& GetLightView() const { return m_mLightView; }
    const S_VECTOR4& GetCasterMin() const { return m_aCasterBounds[0]; }
    const S_VECTOR4& GetCasterMax() const { return m_aCasterBounds[1]; }
    const S_VECTOR4& GetReceiverMin() const { return m_aReceiverBounds[0]; }
    const S_VECTOR4& GetReceiverMax() const { return m_aReceiverBounds[1]; }
    const S_SHADOW_EXTENT& GetCasterExtent() const { return m_CasterExtent; }
    const S_SHADOW_EXTENT& GetReceiverExtent() const { return m_ReceiverExtent; }
    float GetConeCosine() const { return m_fConeCosine; }
    const S_VECTOR4& GetOffsetU() const { return m_vOffsetU; }
    const S_VECTOR4& GetOffsetW() const { return m_vOffsetW; }
    const S_VECTOR4& GetLightAxis() const { return m_vLightAxis; }
    const S_VECTOR4* GetTransformedOffsets() const { return m_aTransformedOffsets; }
    uint32_t GetCasterCount() const { return m_nCasterCount; }
    CDX9Texture* GetMapTexture() const { return m_pMapTexture; }
    bool IsDepthFormat() const { return m_bDepthFormat; }
    uint32_t m_nClearFlags = kShadowClearAll;
    uint32_t m_nMapCount = 1;

    // The basis matrix of a direction, an up vector and a position (rows right, up', d, p),
    // and the up vector a direction is built with.
    static S_MATRIX44 BasisMatrix(const S_VECTOR4& direction, const S_VECTOR4& up, const S_VECTOR4& position);
    static S_VECTOR4 UpVectorFor(const S_VECTOR4& direction);

protected:
    // Owners that add lists of their own derive from the mapper and make it in their allocator.
    CShadowMapper() = default;
    ~CShadowMapper() override;
    // What Create does after construction: the allocator that frees it, the identity shadow
    // matrix, empty bounds and the block (a reference taken, set to its default).
    void Setup(IMemoryAllocator* allocator, CParamBlock* block);

private:

    void CollectDirectional();
    void CollectPerspective();
    int TestDirectionalReceiver(const S_SHADOW_BOX& receiver);
    int TestPerspectiveReceiver(const S_SHADOW_BOX& receiver);
    void FitDirectional();
    void FitPerspective();
    // The light-space corners of a box (through its world matrix when given).
    void LightSpaceCorners(const S_SHADOW_BOX& box, S_VECTOR4 out[8]) const;
    // Whether a light-space point lies within reach of a point or spot light.
    bool InReach(const S_VECTOR4& q, float farthest) const;
    float LightRange() const;

    int32_t m_nRefCount = 1;
    IMemoryAllocator* m_pAllocator = nullptr;
    int32_t m_nFormatKind = kShadowFormatNone;
    S_MATRIX44 m_mShadow = {};
    S_VECTOR4 m_vOffsetU = {};
    S_VECTOR4 m_vOffsetW = {};
    S_VECTOR4 m_vLightAxis = {};
    S_VECTOR4 m_aTransformedOffsets[3] = {};
    float m_fOffsetRadius = 1.0f;
    float m_fFilterWidth = 1.0f;
    const S_SHADOW_BOX* m_pCasters = nullptr;
    uint32_t m_nCasterCount = 0;
    CParamBlock* m_pBlock = nullptr;
    CDX9Texture* m_pSecondTexture = nullptr;
    S_DX9_TEX_ENTRY* m_pMapEntry = nullptr;
    CDX9Surface* m_pSeparateSurface = nullptr;
    CDX9Texture* m_pMapTexture = nullptr;
    int32_t m_nTechnique = SHADOW_TECHNIQUE_DIRECTIONAL;
    S_VECTOR4 m_aLight[6] = {};
    S_CAMERA m_Camera = {};
    S_MATRIX44 m_mLightView = {};
    S_VECTOR4 m_aCasterBounds[2] = {};
    S_VECTOR4 m_aReceiverBounds[2] = {};
    S_SHADOW_EXTENT m_ReceiverExtent = {};
    S_SHADOW_EXTENT m_CasterExtent = {};
    float m_fConeCosine = 0.0f;
    // Device state kept while a depth map renders.
    float m_fSavedSlopeBias = 0.0f;
    float m_fSavedDepthBias = 0.0f;
    uint32_t m_nSavedAlphaRef = 0;
    uint32_t m_nSavedAlphaFunc = 0;
    uint8_t m_nSavedBiasMode = 0;
    uint8_t m_anSavedColourWrite[2] = {};
    bool m_bDepthFormat = false;
    bool m_bBiasPending = false;
    bool m_bMapBegun = false;
    float m_afBias[2] = {};
};

} // namespace qel2
