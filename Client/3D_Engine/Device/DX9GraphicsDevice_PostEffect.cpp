// Render-target format selection and the array forms of the pixel- and vertex-constant setters
// of CDX9GraphicsDevice, used by the post-effect passes, the shader parameter blocks and the
// effect primitives.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

namespace qel2 {

namespace {

bool InRange(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

} // namespace

int CDX9GraphicsDevice::SelectRenderTargetFormat(int f)
{
    // Entries 9 to 13 and 16 to 18 of the format table name variants with no Direct3D format of
    // their own: one the device does not take falls back to its plain format (9, or from 16 on
    // 10, entries lower).
    if (InRange(f, 9, 13) || InRange(f, 16, 18)) {
        if (!CheckRenderTargetFormat(0, f, 0))
            f -= InRange(f, 9, 13) ? 9 : 10;
    }
    if (CheckRenderTargetFormat(0, f, 0))
        return f;
    if (f == FORMAT_A8B8G8R8 && CheckRenderTargetFormat(0, FORMAT_A8R8G8B8, 0))
        return FORMAT_A8R8G8B8;
    return kFormatNotInTable;
}

HRESULT CDX9GraphicsDevice::SetPixelShaderFloat2(D3DXHANDLE handle, const float v[2])
{
    if (!m_pPixelShader || !m_pPixelShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pPixelShader->m_pConstantTable->SetValue(&m_SentDevice, handle, v, 8);
}

HRESULT CDX9GraphicsDevice::SetPixelShaderFloat2Array(D3DXHANDLE handle, uint32_t count, const float* v)
{
    if (!m_pPixelShader || !m_pPixelShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pPixelShader->m_pConstantTable->SetValue(&m_SentDevice, handle, v, count * 8);
}

HRESULT CDX9GraphicsDevice::SetPixelShaderFloatArray(D3DXHANDLE handle, uint32_t count, const float* v)
{
    if (!m_pPixelShader || !m_pPixelShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pPixelShader->m_pConstantTable->SetFloatArray(&m_SentDevice, handle, v, count);
}

HRESULT CDX9GraphicsDevice::SetPixelShaderVectorArray(D3DXHANDLE handle, uint32_t count, const float* v)
{
    if (!m_pPixelShader || !m_pPixelShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pPixelShader->m_pConstantTable->SetVectorArray(&m_SentDevice, handle,
                                                            reinterpret_cast<const D3DXVECTOR4*>(v), count);
}

HRESULT CDX9GraphicsDevice::SetVertexShaderFloatArray(D3DXHANDLE handle, uint32_t count, const float* v)
{
    if (!m_pVertexShader || !m_pVertexShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pVertexShader->m_pConstantTable->SetFloatArray(&m_SentDevice, handle, v, count);
}

HRESULT CDX9GraphicsDevice::SetVertexShaderVectorArray(D3DXHANDLE handle, uint32_t count, const float* v)
{
    if (!m_pVertexShader || !m_pVertexShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pVertexShader->m_pConstantTable->SetVectorArray(&m_SentDevice, handle,
                                                             reinterpret_cast<const D3DXVECTOR4*>(v), count);
}

HRESULT CDX9GraphicsDevice::SetVertexShaderFloat(D3DXHANDLE handle, float v)
{
    if (!m_pVertexShader || !m_pVertexShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pVertexShader->m_pConstantTable->SetFloat(&m_SentDevice, handle, v);
}

HRESULT CDX9GraphicsDevice::SetVertexShaderFloat2Array(D3DXHANDLE handle, uint32_t count, const float* v)
{
    if (!m_pVertexShader || !m_pVertexShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pVertexShader->m_pConstantTable->SetValue(&m_SentDevice, handle, v, count * 8);
}

} // namespace qel2
