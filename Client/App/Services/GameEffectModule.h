#pragma once
// The game's effect render module: the effect module of the world-drawing code, which also lends
// its built-in screen-quad programs to the world's post effects, sets the post effects up on its
// device and takes the effect models' frame arena while its shaders live.

#include "Client/Render/Passes/WorldPostEffects.h"
#include "Client/Visual/Effects/EffectRenderModule.h"

class CRenderModule;

class CGameWorldEffectModule : public CGameEffectRenderModule, public IScreenQuadPrograms {
public:
    explicit CGameWorldEffectModule(bool shaders) : CGameEffectRenderModule(shaders) {}
    ~CGameWorldEffectModule() override;

    bool Init() override;
    void Release() override;

    bool AreEffectShadersAvailable() override;
    bool GetPrograms(S_SCREEN_QUAD_PROGRAMS& out) override;

private:
    bool m_bInstalled = false;
};

// The factory's maker (installed with SetEffectModuleCreator).
CRenderModule* CreateGameWorldEffectModule(bool shaders);
