#pragma once
// Scene contexts by light key and the twelve light presets that fill them from the environment
// shading record every frame, and the light set of an actor model that blends between two
// presets over time.
#include <cstdint>

#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/Environment/EnvironmentShading.h"

namespace qel2 {
class CSceneContext;
class CScene;
} // namespace qel2

// The preset kind 1..12 of a light key.
inline int32_t LightPresetOfKey(uint32_t key) { return static_cast<int32_t>((key >> 10) & 0xF); }

// A context reference with the colour offset added to the ambient by some presets.
struct S_LIGHT_HANDLE {
    CResourceRef Ref;
    float afOffset[3] = {0.0f, 0.0f, 0.0f};
};

// A context for a light key from the scene (ambient-only for kind 9, else two directional
// lights, one hemisphere light and the ambient); the handle takes key and context, no cache.
bool CreateContextForKey(qel2::CScene* scene, S_LIGHT_HANDLE& handle, uint32_t key);
bool CreateDefaultContext(qel2::CScene* scene, S_LIGHT_HANDLE& handle);

// The active count of one kind becomes min(n, that kind's capacity); the other counts stay.
void SetActiveDirectionalCount(qel2::CSceneContext& context, uint32_t n);
void SetActiveHemisphereCount(qel2::CSceneContext& context, uint32_t n);

// Fills the handle's context by the preset of its key; nothing without a context.
void ApplyLightPreset(S_LIGHT_HANDLE& handle, const S_ENVIRONMENT_SHADING& shading);
// The same for a context reference whose holder keeps no colour offset.
void ApplyLightPreset(const CResourceRef& context, const S_ENVIRONMENT_SHADING& shading);

// The lights the world itself is drawn with (terrain, placed objects and the actor module's
// default context): the ambient of the first point offset, the second hemisphere light and
// the first two directional lights (the lights of preset kind 4).
void LoadWorldLights(qel2::CSceneContext& context, const S_ENVIRONMENT_SHADING& shading);
// The shading record's fog as the engine's fog record that a scene view begins with.
qel2::S_FOG ShadingFog(const S_ENVIRONMENT_SHADING& shading);

class CModelLightSet {
public:
    CResourceRef& GetContextRef() { return m_Context; }
    // Starts a blend from the previous preset's lights to the new preset's (Update carries it).
    void SetLightPreset(int32_t preset, const S_ENVIRONMENT_SHADING& shading);
    // Advances the blend by dt seconds and fills the context.
    void Update(float dt, const S_ENVIRONMENT_SHADING& shading);

    int32_t GetPreviousPreset() const { return m_nPrevious; }
    int32_t GetCurrentPreset() const { return m_nCurrent; }
    float GetWeight() const { return m_fWeight; }
    void SetSpeed(float perSecond) { m_fSpeed = perSecond; }
    void SetAmbient(const S_VECTOR4& ambient) { m_vAmbient = ambient; }

private:
    CResourceRef m_Context;
    S_VECTOR4 m_vAmbient = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fWeight = 0.0f;
    float m_fSpeed = 1.0f;
    int32_t m_nPrevious = 2;
    int32_t m_nCurrent = 2;
    int32_t m_nEnabled = 0;
    S_HEMI_LIGHT m_HemiA = {};
    S_HEMI_LIGHT m_HemiB = {};
    S_HEMI_LIGHT m_HemiOut = {};
    S_SHADING_DIR_LIGHT m_aDirA[2] = {};
    S_SHADING_DIR_LIGHT m_aDirB[2] = {};
    S_SHADING_DIR_LIGHT m_aDirOut[2] = {};
};
