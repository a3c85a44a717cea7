#pragma once
// What the effect-command task and its instances need of the engine: the shared effect texture
// set, effect objects made from effect data files, the effect draw buffer, the scene context
// that lights the effects and the effect system's copy of the camera. The program's answers go
// through the graphics task; tests install their own.
#include <cstdint>

#include "Client/Data/Resources/ResourceRef.h"

class CGameCamera;
struct S_GRAPHICS_EFFECT_OBJECT;
namespace qel2 {
class CDX9EffectDisplayList;
} // namespace qel2

class IEffectGraphics {
public:
    virtual ~IEffectGraphics() = default;
    virtual bool HasEffectSystem() = 0;
    virtual bool AcquireTextureSet(uint32_t fileId, CResourceRef& out) = 0;
    // An effect object from effect data file fileId with the texture set; false when the data
    // or the object cannot be made.
    virtual bool MakeEffectObject(uint32_t fileId, const CResourceRef& textures, S_GRAPHICS_EFFECT_OBJECT& out) = 0;
    // The effect draw buffer (size 61440, one buffer); false when it cannot be made.
    virtual bool CreateDrawBuffer(qel2::CDX9EffectDisplayList*& out) = 0;
    virtual bool AcquireSceneContext(int32_t key, CResourceRef& out) = 0;
    virtual void SetEffectSystemCamera(CGameCamera& camera) = 0;
};

IEffectGraphics& GetGameEffectGraphics();
