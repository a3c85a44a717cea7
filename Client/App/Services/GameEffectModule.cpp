/*
 * Extends the effect render module so that its built-in shader programs also serve the global post
 * effects. Init lends the programs, sets up the post effects and readies the effect model
 * registry; Release undoes this before the base class lets its programs go.
 */
#include "Client/App/Services/GameEffectModule.h"

#include <new>

#include "Client/Actor/Models/EffectModel.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Effects/EffectCommandTask.h"

CGameWorldEffectModule::~CGameWorldEffectModule()
{
    // Covers destruction without a Release, which would leave the global pointing at a dead
    // object. The flag keeps a module that never ran Init from clearing another's programs.
    if (m_bInstalled)
        g_WorldPostEffects.SetPrograms(nullptr);
}

bool CGameWorldEffectModule::Init()
{
    // A failure here does not stop the steps below; it is only reported at the end.
    const bool ok = CGameEffectRenderModule::Init();
    // The post effects take the programs when they are set up, so they are installed first.
    g_WorldPostEffects.SetPrograms(this);
    m_bInstalled = true;
    if (qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice())
        g_WorldPostEffects.InitPostEffects(device, 0, 0);
    if (!g_EffectModelRegistry.IsReady())
        g_EffectModelRegistry.Init();
    return ok;
}

void CGameWorldEffectModule::Release()
{
    // The post effects hold the programs this module is about to let go.
    g_WorldPostEffects.ReleaseAllPostEffects();
    g_WorldPostEffects.SetPrograms(nullptr);
    m_bInstalled = false;
    g_EffectModelRegistry.Shutdown();
    CGameEffectRenderModule::Release();
}

bool CGameWorldEffectModule::AreEffectShadersAvailable()
{
    return g_EffectCommandTask.GetEffectList().AreEffectShadersAvailable();
}

bool CGameWorldEffectModule::GetPrograms(S_SCREEN_QUAD_PROGRAMS& out)
{
    const CBuiltinProgram* quad = GetScreenQuadProgram();
    const CBuiltinProgram* colour = GetColorPixelProgram();
    const CBuiltinProgram* texture = GetTexturePixelProgram();
    // Leaves out untouched when a program is missing, whereas a false from the last check comes
    // after its fields were written.
    if (!quad || !colour || !texture)
        return false;
    out.pQuadVertex = quad->GetVertexShader();
    out.pColourPixel = colour->GetPixelShader();
    out.hColour = colour->GetHandle(PIXEL_COLOR);
    out.pTexturePixel = texture->GetPixelShader();
    return out.pQuadVertex && out.pColourPixel && out.hColour && out.pTexturePixel;
}

CRenderModule* CreateGameWorldEffectModule(bool shaders)
{
    return new (std::nothrow) CGameWorldEffectModule(shaders);
}
