// The graphics task's render-target binding for passes that draw into lent targets (cloud
// pre-pass, glare, shadow map, water): every bind pushes a target set on the device's stack,
// and RestoreRenderTargets pops it, so the targets bound before come back.
#include "Client/Render/GraphicsTask.h"

#include "Client/3D_Engine/Device/DX9Texture.h"

namespace {
// The first level's surface of a lent render-target texture, or null.
qel2::CDX9Surface* FirstSurface(const CResourceRef& texture)
{
    const qel2::CDX9Texture* t = texture.As<qel2::CDX9Texture>();
    return t ? t->GetLevelSurface(0) : nullptr;
}
} // namespace

bool CGraphicsTask::BindRenderTargets(qel2::CDX9Surface* const* colours, const CResourceRef& depthRef, uint32_t count,
                                      uint32_t clearFlags, uint32_t colour, float z, uint32_t stencil)
{
    if (!m_pDevice || !colours || !colours[0])
        return false;
    return m_pDevice->BeginTarget(colours, depthRef.As<qel2::CDX9Surface>(), count, true, clearFlags, colour, z,
                                  stencil);
}

bool CGraphicsTask::BindRenderTargetTexture(S_RENDER_TARGET& target, const CResourceRef& depthRef, uint32_t count,
                                            uint32_t clearFlags, uint32_t colour, float z, uint32_t stencil)
{
    target.pSurface = FirstSurface(target.texture);
    if (!target.pSurface || depthRef.IsEmpty())
        return false;
    return BindRenderTargets(&target.pSurface, depthRef, count, clearFlags, colour, z, stencil);
}

bool CGraphicsTask::BindColourTarget(S_RENDER_TARGET& target, uint32_t count, uint32_t clearFlags, uint32_t colour)
{
    target.pSurface = FirstSurface(target.texture);
    if (!m_pDevice || !target.pSurface)
        return false;
    // The depth surface bound now stays bound: the current set's, else the device's own.
    qel2::CDX9Surface* depth = m_pDevice->GetCurrentDepthTarget();
    if (!depth)
        depth = m_pDevice->GetDefaultDepthSurface();
    return m_pDevice->BeginTarget(&target.pSurface, depth, count, true, clearFlags & 0xF, colour, 1.0f, 0);
}

int CGraphicsTask::RestoreRenderTargets()
{
    if (!m_pDevice)
        return 0;
    m_pDevice->PopTargets();
    return 1;
}
