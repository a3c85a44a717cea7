// Render modules for fixture scenes drawn through the scene render task: a sky and actor modules
// that draw nothing (the water passes run only with both), so that frames differ by what a test
// or bench places.
#pragma once

#include <cstdint>

#include "Client/Render/Passes/RenderModules.h"

namespace testing_support {

class CQuietSky : public CSkyModule {
public:
    bool Create() override { return true; }
    void Draw(int32_t) override {}
    void DrawMoon(int32_t) override {}
};

class CQuietActors : public CActorRenderModule {
public:
    bool Init() override { return true; }
    void DrawPass(int32_t, int32_t) override {}
    int DrawActorInSlot(int32_t, int32_t) override { return 0; }
    void Release() override {}
};

// The quiet sky and actors, the factory's modules for everything else; no blob shadows and no
// overlay.
class CQuietModuleSource : public IRenderModuleSource {
public:
    CRenderModule* CreateModule(int32_t type) override
    {
        if (type == RENDER_MODULE_SKY)
            return new CQuietSky();
        if (type == RENDER_MODULE_ACTOR)
            return new CQuietActors();
        return GetFactoryModuleSource().CreateModule(type);
    }
    CShadowModule* CreateBlobShadow() override { return nullptr; }
    CWorldOverlay* CreateOverlay() override { return nullptr; }
};

} // namespace testing_support
