#pragma once
// What beams need of the renderer: whether the graphics device, the engine's effect system and
// the scene are up (no beam is made before), the device their buffers live on, the program pair
// of shader slot 8 they are drawn with, and the texture set of their band. The program's answers
// go through the graphics task; tests install their own.
#include <cstdint>

#include "Client/Data/Resources/ResourceRef.h"

struct CShaderPair;
namespace qel2 {
class CDX9GraphicsDevice;
} // namespace qel2

class IBeamGraphics {
public:
    virtual ~IBeamGraphics() = default;
    virtual bool IsReady() = 0;
    // Null when there is no device (then beams keep no device resources and are not drawn).
    virtual qel2::CDX9GraphicsDevice* GetDevice() = 0;
    // The pair of shader slot 8 as it is now (the table may rebuild it); null without one.
    virtual const CShaderPair* GetBeamPair() = 0;
    virtual bool AcquireTextureSet(uint32_t fileId, CResourceRef& out) = 0;
};

IBeamGraphics& GetGameBeamGraphics();
