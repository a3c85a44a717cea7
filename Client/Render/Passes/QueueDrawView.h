#pragma once
// The view a render queue draws into: the shaders of its pass slots (a queue entry's slot is
// (key offset + pass key) x stride + base), the shader now begun, the cull mode the range
// started with, the default and current light contexts, the fog switch, and what the item state
// last sent to the shader state (material colour, light mode, fog flag), so that each is sent
// only when it changes. Drawing: RenderQueue_Draw.cpp.
#include <cstdint>

#include "Client/3D_Engine/Shaders/LightSet.h"

namespace qel2 {
class CDX9GraphicsDevice;
class CSceneContext;
class CShader;
class CShaderStateManager;
}  // namespace qel2

constexpr int32_t kQueueViewSlots = 64;

// What the view sent to the shader state (for tests and benches).
struct S_QUEUE_VIEW_SENDS {
    uint32_t nColours;
    uint32_t nLightModes;
    uint32_t nFogFlags;
    uint32_t nContexts;
};

class CQueueDrawView {
public:
    CQueueDrawView(qel2::CDX9GraphicsDevice* device, qel2::CShaderStateManager* manager);
    ~CQueueDrawView();
    CQueueDrawView(const CQueueDrawView&) = delete;
    CQueueDrawView& operator=(const CQueueDrawView&) = delete;

    // Holds a reference on the shader (null empties the slot); slots outside 0..63 are refused.
    bool SetShader(int32_t slot, qel2::CShader* shader);
    qel2::CShader* GetShader(int32_t slot) const;
    void SetSlotMapping(int32_t stride, int32_t base)
    {
        m_nStride = stride;
        m_nBase = base;
    }
    // The shader of an entry, or null.
    qel2::CShader* ShaderFor(int32_t keyOffset, uint32_t key) const;

    // The shader now begun; ending it clears it.
    qel2::CShader* GetCurrentShader() const { return m_pCurrentShader; }
    void SetCurrentShader(qel2::CShader* shader) { m_pCurrentShader = shader; }
    void EndCurrentShader();

    // Light contexts: the default one (the view's own lights) and the one now applied. Setting
    // the default makes its lights current: the view's light set (the state manager's current
    // one copied, with the context's lights) becomes the set the manager reads, until the view
    // is destroyed. Fixed lights leave both alone while items draw.
    void SetDefaultContext(qel2::CSceneContext* context);
    qel2::CSceneContext* GetDefaultContext() const { return m_pDefaultContext; }
    qel2::CSceneContext* GetCurrentContext() const { return m_pCurrentContext; }
    void SetCurrentContext(qel2::CSceneContext* context) { m_pCurrentContext = context; }
    void SetLightsFixed(bool fixed) { m_bLightsFixed = fixed; }
    bool AreLightsFixed() const { return m_bLightsFixed; }
    qel2::S_LIGHT_SET& GetLightScratch() { return m_Lights; }

    void SetFogSwitch(bool on) { m_bFogSwitch = on; }
    bool GetFogSwitch() const { return m_bFogSwitch; }
    // The fog the view re-applies when the fog flag changes (without one, the manager's own).
    void SetFog(const qel2::S_FOG& fog)
    {
        m_Fog = fog;
        m_bHaveFog = true;
    }
    const qel2::S_FOG& GetFog() const { return m_Fog; }

    uint32_t GetDefaultCull() const { return m_nDefaultCull; }
    void SetDefaultCull(uint32_t cull) { m_nDefaultCull = cull; }

    qel2::CDX9GraphicsDevice* GetDevice() const { return m_pDevice; }
    qel2::CShaderStateManager* GetStateManager() const { return m_pManager; }

    // Item state as last sent: the material colour scale, light mode and fog flag.
    bool SetMaterialColour(const float colour[4]);
    bool SetLightMode(int32_t mode);
    bool SetFogFlag(bool on);
    const float* GetMaterialColour() const { return m_afColour; }
    int32_t GetLightMode() const { return m_nLightMode; }
    // Forgets what was sent (after the shader state was changed behind the view's back).
    void ResetItemState();
    const S_QUEUE_VIEW_SENDS& GetSends() const { return m_Sends; }
    void CountContextSwitch() { ++m_Sends.nContexts; }

private:
    qel2::CDX9GraphicsDevice* m_pDevice;
    qel2::CShaderStateManager* m_pManager;
    qel2::CShader* m_apShaders[kQueueViewSlots] = {};
    int32_t m_nStride = 1;
    int32_t m_nBase = 0;
    qel2::CShader* m_pCurrentShader = nullptr;
    uint32_t m_nDefaultCull = 1;
    qel2::CSceneContext* m_pDefaultContext = nullptr;
    qel2::CSceneContext* m_pCurrentContext = nullptr;
    bool m_bLightsFixed = false;
    bool m_bFogSwitch = true;
    bool m_bFogFlag = true;
    bool m_bFogSent = false;
    qel2::S_FOG m_Fog = {};
    bool m_bHaveFog = false;
    qel2::S_LIGHT_SET m_Lights = {};
    const qel2::S_LIGHT_SET* m_pPreviousLights = nullptr;
    bool m_bLightsBound = false;
    float m_afColour[4] = {1, 1, 1, 1};
    bool m_bColourSent = false;
    int32_t m_nLightMode = -1;
    S_QUEUE_VIEW_SENDS m_Sends = {0, 0, 0, 0};
};
