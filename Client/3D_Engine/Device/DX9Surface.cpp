/*
 * Keeps a surface's size, viewport and scissor; each viewport change also replaces the scissor and
 * marks it dirty. Destruction is handed to the owning device.
 */
#include "Client/3D_Engine/Device/DX9Surface.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

namespace qel2 {

void CDX9Surface::Destroy()
{
    m_pDevice->DestroySurface(this);
}

void CDX9Surface::Init(IDirect3DSurface9* surface, int formatIndex, int multiSampleIndex)
{
    m_pSurface = surface;
    m_nFormat = formatIndex;
    m_nMultiSample = multiSampleIndex;
    D3DSURFACE_DESC desc = {};
    // A null surface or a failed GetDesc keeps the earlier size, which the viewport reset then
    // uses.
    if (surface && SUCCEEDED(surface->GetDesc(&desc))) {
        m_nWidth = desc.Width;
        m_nHeight = desc.Height;
    }
    ResetViewport();
}

void CDX9Surface::ResetViewport()
{
    m_Viewport = {0, 0, m_nWidth, m_nHeight};
    m_Scissor = m_Viewport;
    m_bScissorDirty = true;
}

void CDX9Surface::SetViewport(const S_DX9_VIEWPORT& viewport)
{
    m_Viewport = {viewport.nX, viewport.nY, viewport.nWidth, viewport.nHeight};
    m_Scissor = m_Viewport;
    m_bScissorDirty = true;
}

} // namespace qel2
