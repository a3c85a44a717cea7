#pragma once
// The water module of the scene render task: once a frame it renders what the water surfaces
// show into 512 x 512 targets lent by the graphics task's caches. The reflection half draws the
// sky, the world objects and the actors seen from the camera mirrored at the water level; the
// refraction half draws the terrain below the water seen through the surface and keeps the
// refracted camera's view-projection for the water shaders. Both clip at the water plane. On
// fields of map kind 3 without reflections the reflection is a 32 x 32 target cleared to one
// colour.
// The companion step module finds the "g_step" constants of the two water-step programs.
#include <cstdint>

#include <d3d9.h>
#include <d3dx9shader.h>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/RenderTargetCache.h"

namespace qel2 {
class CCamera;
class CDX9Texture;
} // namespace qel2

// The clip plane of a half in clip space: the world plane y = h facing up (what lies above is
// kept) or down, taken through the inverse transpose of the view-projection; its fourth
// component is then lowered by 0.03 when the eye is below the water, else raised by 0.03.
void MakeWaterClipPlane(float out[4], const S_MATRIX44& viewProjection, float waterLevel, bool keepAbove,
                        bool eyeBelow);

class CGameWaterReflectionModule : public CWaterReflectionModule {
public:
    static constexpr uint32_t kTargetSize = 512;
    static constexpr uint32_t kFlatSize = 32;

    CGameWaterReflectionModule() = default;
    ~CGameWaterReflectionModule() override;
    CGameWaterReflectionModule(const CGameWaterReflectionModule&) = delete;
    CGameWaterReflectionModule& operator=(const CGameWaterReflectionModule&) = delete;

    // The halves; false when no field module is given, the water level is 0, the device has no
    // shaders, the slot has no camera or a target cannot be had.
    bool DrawReflection(int32_t cameraSlot, CSkyModule* sky, CActorRenderModule* actors, CFieldRenderModule* field);
    bool DrawRefraction(int32_t cameraSlot, CSkyModule* sky, CActorRenderModule* actors, CFieldRenderModule* field);
    // A 32 x 32 reflection cleared to the colour; false when a target cannot be had.
    bool DrawFlatReflection(uint32_t argb);
    void ReleaseReflection();
    void ReleaseRefraction();

    void RenderReflection(int32_t cameraSlot, CSkyModule* sky, CActorRenderModule* actors,
                          CFieldRenderModule* field) override
    {
        DrawReflection(cameraSlot, sky, actors, field);
    }
    void RenderRefraction(int32_t cameraSlot, CSkyModule* sky, CActorRenderModule* actors,
                          CFieldRenderModule* field) override
    {
        DrawRefraction(cameraSlot, sky, actors, field);
    }
    void FillFlatReflection(uint32_t argb) override { DrawFlatReflection(argb); }
    void ReleaseTargets() override
    {
        ReleaseReflection();
        ReleaseRefraction();
    }

    // The targets held this frame (null when the half did not render).
    qel2::CDX9Texture* GetReflectionTexture() const;
    qel2::CDX9Texture* GetRefractionTexture() const;
    const S_MATRIX44& GetRefractionViewProjection() const { return m_mRefractionViewProjection; }

private:
    struct S_HALF {
        CResourceRef depth;
        S_RENDER_TARGET colour;
    };
    // Lends a colour target and a depth surface of the size and binds them, clearing as asked.
    bool BeginHalf(S_HALF& half, uint32_t size, uint32_t clearFlags, uint32_t colour);
    // Unbinds and gives the depth surface back; the colour target stays held.
    void EndHalf(S_HALF& half);
    void ReleaseHalf(S_HALF& half);
    bool CanRender(int32_t cameraSlot, CFieldRenderModule* field, qel2::CCamera*& camera, float& level) const;
    void SetClipPlane(const qel2::CCamera& camera, float level, bool keepAbove, bool eyeBelow);
    void EndClip();

    S_HALF m_Reflection;
    S_HALF m_Refraction;
    S_MATRIX44 m_mRefractionViewProjection = {};
};

class CGameWaterStepModule : public CWaterStepModule {
public:
    // The "g_step" handles of the programs in shader-table slots 43 and 44; false when either
    // program is absent or the first lacks the constant.
    bool Setup() override;
    D3DXHANDLE GetFirstHandle() const { return m_hFirst; }
    D3DXHANDLE GetSecondHandle() const { return m_hSecond; }

private:
    D3DXHANDLE m_hFirst = nullptr;
    D3DXHANDLE m_hSecond = nullptr;
};

CRenderModule* CreateWaterReflectionModule();
CRenderModule* CreateWaterStepModule();
