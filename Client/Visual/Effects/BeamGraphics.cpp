/*
 * Answers the beams' questions about the renderer from the global graphics task, asking it again
 * on each call, so a device or shader pair that has changed since the last call is picked up.
 */
#include "Client/Visual/Effects/BeamGraphics.h"

#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/ShaderTable.h"

namespace {

constexpr int32_t kBeamShaderSlot = 8;

class CGameBeamGraphics : public IBeamGraphics {
public:
    bool IsReady() override
    {
        return g_GraphicsTask.GetDevice() && g_GraphicsTask.GetEffectSystem() && g_GraphicsTask.GetScene();
    }
    qel2::CDX9GraphicsDevice* GetDevice() override { return g_GraphicsTask.GetDevice(); }
    const CShaderPair* GetBeamPair() override
    {
        const S_SHADER_SLOT* slot = g_GraphicsTask.GetShaderTable().GetSlot(kBeamShaderSlot);
        return slot ? slot->pPair : nullptr;
    }
    bool AcquireTextureSet(uint32_t fileId, CResourceRef& out) override
    {
        // Resource kind 0 of the resource manager: texture sets.
        if (!AcquireResource0(fileId, out, 0))
            out.Release();
        // The reference itself tells success: a failed load has just released it, so a false
        // return leaves no resource in the caller's hands.
        return !out.IsEmpty();
    }
};

} // namespace

IBeamGraphics& GetGameBeamGraphics()
{
    static CGameBeamGraphics s_Graphics;
    return s_Graphics;
}
