#include "Support/CountingDirect3D.h"

namespace test3d {

CCountingDirect3D* CCountingDirect3D::Create()
{
    IDirect3D9* real = Direct3DCreate9(D3D_SDK_VERSION);
    return real ? new CCountingDirect3D(real) : nullptr;
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::RegisterSoftwareDevice(void* a0)
{
    Count("RegisterSoftwareDevice");
    return m_pReal->RegisterSoftwareDevice(a0);
}

UINT STDMETHODCALLTYPE CCountingDirect3D::GetAdapterCount()
{
    Count("GetAdapterCount");
    return m_pReal->GetAdapterCount();
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::GetAdapterIdentifier(UINT a0, DWORD a1, D3DADAPTER_IDENTIFIER9* a2)
{
    Count("GetAdapterIdentifier");
    return m_pReal->GetAdapterIdentifier(a0, a1, a2);
}

UINT STDMETHODCALLTYPE CCountingDirect3D::GetAdapterModeCount(UINT a0, D3DFORMAT a1)
{
    Count("GetAdapterModeCount");
    return m_pReal->GetAdapterModeCount(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::EnumAdapterModes(UINT a0, D3DFORMAT a1, UINT a2, D3DDISPLAYMODE* a3)
{
    Count("EnumAdapterModes");
    return m_pReal->EnumAdapterModes(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::GetAdapterDisplayMode(UINT a0, D3DDISPLAYMODE* a1)
{
    Count("GetAdapterDisplayMode");
    return m_pReal->GetAdapterDisplayMode(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CheckDeviceType(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3, WINBOOL a4)
{
    Count("CheckDeviceType");
    return m_pReal->CheckDeviceType(a0, a1, a2, a3, a4);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CheckDeviceFormat(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, DWORD a3, D3DRESOURCETYPE a4, D3DFORMAT a5)
{
    Count("CheckDeviceFormat");
    return m_pReal->CheckDeviceFormat(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CheckDeviceMultiSampleType(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, WINBOOL a3, D3DMULTISAMPLE_TYPE a4, DWORD* a5)
{
    Count("CheckDeviceMultiSampleType");
    return m_pReal->CheckDeviceMultiSampleType(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CheckDepthStencilMatch(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3, D3DFORMAT a4)
{
    Count("CheckDepthStencilMatch");
    return m_pReal->CheckDepthStencilMatch(a0, a1, a2, a3, a4);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CheckDeviceFormatConversion(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3)
{
    Count("CheckDeviceFormatConversion");
    return m_pReal->CheckDeviceFormatConversion(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::GetDeviceCaps(UINT a0, D3DDEVTYPE a1, D3DCAPS9* a2)
{
    Count("GetDeviceCaps");
    return m_pReal->GetDeviceCaps(a0, a1, a2);
}

HMONITOR STDMETHODCALLTYPE CCountingDirect3D::GetAdapterMonitor(UINT a0)
{
    Count("GetAdapterMonitor");
    return m_pReal->GetAdapterMonitor(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDirect3D::CreateDevice(UINT a0, D3DDEVTYPE a1, HWND a2, DWORD a3, D3DPRESENT_PARAMETERS* a4, struct IDirect3DDevice9** a5)
{
    Count("CreateDevice");
    IDirect3DDevice9* real = nullptr;
    const HRESULT hr = m_pReal->CreateDevice(a0, a1, a2, a3, a4, &real);
    if (FAILED(hr) || !real) {
        *a5 = nullptr;
        return hr;
    }
    m_pLastDevice = new CCountingDevice(real);
    *a5 = m_pLastDevice;
    return hr;
}

HRESULT STDMETHODCALLTYPE CCountingDevice::TestCooperativeLevel()
{
    Count("TestCooperativeLevel");
    if (m_hrCooperativeLevel != D3D_OK)
        return m_hrCooperativeLevel;
    return m_pReal->TestCooperativeLevel();
}

UINT STDMETHODCALLTYPE CCountingDevice::GetAvailableTextureMem()
{
    Count("GetAvailableTextureMem");
    return m_pReal->GetAvailableTextureMem();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::EvictManagedResources()
{
    Count("EvictManagedResources");
    return m_pReal->EvictManagedResources();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetDirect3D(IDirect3D9** a0)
{
    Count("GetDirect3D");
    return m_pReal->GetDirect3D(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetDeviceCaps(D3DCAPS9* a0)
{
    Count("GetDeviceCaps");
    const HRESULT hr = m_pReal->GetDeviceCaps(a0);
    if (SUCCEEDED(hr) && a0 && m_bFakeShaderCaps) {
        a0->VertexShaderVersion = m_nFakeVertexShaderVersion;
        a0->PixelShaderVersion = m_nFakePixelShaderVersion;
        a0->VS20Caps.Caps = m_nFakeVS20Caps;
        a0->PS20Caps.Caps = m_nFakePS20Caps;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetDisplayMode(UINT a0, D3DDISPLAYMODE* a1)
{
    Count("GetDisplayMode");
    return m_pReal->GetDisplayMode(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS * a0)
{
    Count("GetCreationParameters");
    return m_pReal->GetCreationParameters(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetCursorProperties(UINT a0, UINT a1, IDirect3DSurface9* a2)
{
    Count("SetCursorProperties");
    return m_pReal->SetCursorProperties(a0, a1, a2);
}

void STDMETHODCALLTYPE CCountingDevice::SetCursorPosition(int a0, int a1, DWORD a2)
{
    Count("SetCursorPosition");
    m_pReal->SetCursorPosition(a0, a1, a2);
}

WINBOOL STDMETHODCALLTYPE CCountingDevice::ShowCursor(WINBOOL a0)
{
    Count("ShowCursor");
    return m_pReal->ShowCursor(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* a0, IDirect3DSwapChain9** a1)
{
    Count("CreateAdditionalSwapChain");
    return m_pReal->CreateAdditionalSwapChain(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetSwapChain(UINT a0, IDirect3DSwapChain9** a1)
{
    Count("GetSwapChain");
    return m_pReal->GetSwapChain(a0, a1);
}

UINT STDMETHODCALLTYPE CCountingDevice::GetNumberOfSwapChains()
{
    Count("GetNumberOfSwapChains");
    return m_pReal->GetNumberOfSwapChains();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::Reset(D3DPRESENT_PARAMETERS* a0)
{
    Count("Reset");
    const HRESULT hr = m_pReal->Reset(a0);
    if (SUCCEEDED(hr))
        m_hrCooperativeLevel = D3D_OK;
    return hr;
}

HRESULT STDMETHODCALLTYPE CCountingDevice::Present(const RECT * a0, const RECT * a1, HWND a2, const RGNDATA * a3)
{
    Count("Present");
    if (m_nSimulatedLostPresents > 0) {
        --m_nSimulatedLostPresents;
        return D3DERR_DEVICELOST;
    }
    return m_pReal->Present(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetBackBuffer(UINT a0, UINT a1, D3DBACKBUFFER_TYPE a2, IDirect3DSurface9** a3)
{
    Count("GetBackBuffer");
    return m_pReal->GetBackBuffer(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetRasterStatus(UINT a0, D3DRASTER_STATUS* a1)
{
    Count("GetRasterStatus");
    return m_pReal->GetRasterStatus(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetDialogBoxMode(WINBOOL a0)
{
    Count("SetDialogBoxMode");
    return m_pReal->SetDialogBoxMode(a0);
}

void STDMETHODCALLTYPE CCountingDevice::SetGammaRamp(UINT a0, DWORD a1, const D3DGAMMARAMP * a2)
{
    Count("SetGammaRamp");
    m_pReal->SetGammaRamp(a0, a1, a2);
}

void STDMETHODCALLTYPE CCountingDevice::GetGammaRamp(UINT a0, D3DGAMMARAMP* a1)
{
    Count("GetGammaRamp");
    m_pReal->GetGammaRamp(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateTexture(UINT a0, UINT a1, UINT a2, DWORD a3, D3DFORMAT a4, D3DPOOL a5, IDirect3DTexture9** a6, HANDLE* a7)
{
    Count("CreateTexture");
    return m_pReal->CreateTexture(a0, a1, a2, a3, a4, a5, a6, a7);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateVolumeTexture(UINT a0, UINT a1, UINT a2, UINT a3, DWORD a4, D3DFORMAT a5, D3DPOOL a6, IDirect3DVolumeTexture9** a7, HANDLE* a8)
{
    Count("CreateVolumeTexture");
    return m_pReal->CreateVolumeTexture(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateCubeTexture(UINT a0, UINT a1, DWORD a2, D3DFORMAT a3, D3DPOOL a4, IDirect3DCubeTexture9** a5, HANDLE* a6)
{
    Count("CreateCubeTexture");
    return m_pReal->CreateCubeTexture(a0, a1, a2, a3, a4, a5, a6);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateVertexBuffer(UINT a0, DWORD a1, DWORD a2, D3DPOOL a3, IDirect3DVertexBuffer9** a4, HANDLE* a5)
{
    Count("CreateVertexBuffer");
    return m_pReal->CreateVertexBuffer(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateIndexBuffer(UINT a0, DWORD a1, D3DFORMAT a2, D3DPOOL a3, IDirect3DIndexBuffer9** a4, HANDLE* a5)
{
    Count("CreateIndexBuffer");
    return m_pReal->CreateIndexBuffer(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateRenderTarget(UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3, DWORD a4, WINBOOL a5, IDirect3DSurface9** a6, HANDLE* a7)
{
    Count("CreateRenderTarget");
    return m_pReal->CreateRenderTarget(a0, a1, a2, a3, a4, a5, a6, a7);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateDepthStencilSurface(UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3, DWORD a4, WINBOOL a5, IDirect3DSurface9** a6, HANDLE* a7)
{
    Count("CreateDepthStencilSurface");
    return m_pReal->CreateDepthStencilSurface(a0, a1, a2, a3, a4, a5, a6, a7);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::UpdateSurface(IDirect3DSurface9 * a0, const RECT * a1, IDirect3DSurface9 * a2, const POINT * a3)
{
    Count("UpdateSurface");
    return m_pReal->UpdateSurface(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::UpdateTexture(IDirect3DBaseTexture9* a0, IDirect3DBaseTexture9* a1)
{
    Count("UpdateTexture");
    return m_pReal->UpdateTexture(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetRenderTargetData(IDirect3DSurface9* a0, IDirect3DSurface9* a1)
{
    Count("GetRenderTargetData");
    return m_pReal->GetRenderTargetData(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetFrontBufferData(UINT a0, IDirect3DSurface9* a1)
{
    Count("GetFrontBufferData");
    return m_pReal->GetFrontBufferData(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::StretchRect(IDirect3DSurface9 * a0, const RECT * a1, IDirect3DSurface9 * a2, const RECT * a3, D3DTEXTUREFILTERTYPE a4)
{
    Count("StretchRect");
    return m_pReal->StretchRect(a0, a1, a2, a3, a4);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::ColorFill(IDirect3DSurface9 * a0, const RECT * a1, D3DCOLOR a2)
{
    Count("ColorFill");
    return m_pReal->ColorFill(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateOffscreenPlainSurface(UINT a0, UINT a1, D3DFORMAT a2, D3DPOOL a3, IDirect3DSurface9** a4, HANDLE* a5)
{
    Count("CreateOffscreenPlainSurface");
    return m_pReal->CreateOffscreenPlainSurface(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetRenderTarget(DWORD a0, IDirect3DSurface9* a1)
{
    Count("SetRenderTarget");
    return m_pReal->SetRenderTarget(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetRenderTarget(DWORD a0, IDirect3DSurface9** a1)
{
    Count("GetRenderTarget");
    return m_pReal->GetRenderTarget(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetDepthStencilSurface(IDirect3DSurface9* a0)
{
    Count("SetDepthStencilSurface");
    return m_pReal->SetDepthStencilSurface(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetDepthStencilSurface(IDirect3DSurface9** a0)
{
    Count("GetDepthStencilSurface");
    return m_pReal->GetDepthStencilSurface(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::BeginScene()
{
    Count("BeginScene");
    return m_pReal->BeginScene();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::EndScene()
{
    Count("EndScene");
    return m_pReal->EndScene();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::Clear(DWORD a0, const D3DRECT * a1, DWORD a2, D3DCOLOR a3, float a4, DWORD a5)
{
    Count("Clear");
    return m_pReal->Clear(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetTransform(D3DTRANSFORMSTATETYPE a0, const D3DMATRIX * a1)
{
    Count("SetTransform");
    return m_pReal->SetTransform(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetTransform(D3DTRANSFORMSTATETYPE a0, D3DMATRIX* a1)
{
    Count("GetTransform");
    return m_pReal->GetTransform(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE a0, const D3DMATRIX * a1)
{
    Count("MultiplyTransform");
    return m_pReal->MultiplyTransform(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetViewport(const D3DVIEWPORT9 * a0)
{
    Count("SetViewport");
    return m_pReal->SetViewport(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetViewport(D3DVIEWPORT9* a0)
{
    Count("GetViewport");
    return m_pReal->GetViewport(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetMaterial(const D3DMATERIAL9 * a0)
{
    Count("SetMaterial");
    return m_pReal->SetMaterial(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetMaterial(D3DMATERIAL9* a0)
{
    Count("GetMaterial");
    return m_pReal->GetMaterial(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetLight(DWORD a0, const D3DLIGHT9 * a1)
{
    Count("SetLight");
    return m_pReal->SetLight(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetLight(DWORD a0, D3DLIGHT9* a1)
{
    Count("GetLight");
    return m_pReal->GetLight(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::LightEnable(DWORD a0, WINBOOL a1)
{
    Count("LightEnable");
    return m_pReal->LightEnable(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetLightEnable(DWORD a0, WINBOOL* a1)
{
    Count("GetLightEnable");
    return m_pReal->GetLightEnable(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetClipPlane(DWORD a0, const float * a1)
{
    Count("SetClipPlane");
    return m_pReal->SetClipPlane(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetClipPlane(DWORD a0, float* a1)
{
    Count("GetClipPlane");
    return m_pReal->GetClipPlane(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetRenderState(D3DRENDERSTATETYPE a0, DWORD a1)
{
    Count("SetRenderState");
    ++m_renderStates[a0];
    return m_pReal->SetRenderState(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetRenderState(D3DRENDERSTATETYPE a0, DWORD* a1)
{
    Count("GetRenderState");
    return m_pReal->GetRenderState(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE a0, IDirect3DStateBlock9** a1)
{
    Count("CreateStateBlock");
    return m_pReal->CreateStateBlock(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::BeginStateBlock()
{
    Count("BeginStateBlock");
    return m_pReal->BeginStateBlock();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::EndStateBlock(IDirect3DStateBlock9** a0)
{
    Count("EndStateBlock");
    return m_pReal->EndStateBlock(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetClipStatus(const D3DCLIPSTATUS9 * a0)
{
    Count("SetClipStatus");
    return m_pReal->SetClipStatus(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetClipStatus(D3DCLIPSTATUS9* a0)
{
    Count("GetClipStatus");
    return m_pReal->GetClipStatus(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetTexture(DWORD a0, IDirect3DBaseTexture9** a1)
{
    Count("GetTexture");
    return m_pReal->GetTexture(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetTexture(DWORD a0, IDirect3DBaseTexture9* a1)
{
    Count("SetTexture");
    return m_pReal->SetTexture(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD* a2)
{
    Count("GetTextureStageState");
    return m_pReal->GetTextureStageState(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD a2)
{
    Count("SetTextureStageState");
    ++m_stageStates[a1];
    return m_pReal->SetTextureStageState(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD* a2)
{
    Count("GetSamplerState");
    return m_pReal->GetSamplerState(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD a2)
{
    Count("SetSamplerState");
    ++m_samplerStates[a1];
    return m_pReal->SetSamplerState(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::ValidateDevice(DWORD* a0)
{
    Count("ValidateDevice");
    return m_pReal->ValidateDevice(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetPaletteEntries(UINT a0, const PALETTEENTRY * a1)
{
    Count("SetPaletteEntries");
    return m_pReal->SetPaletteEntries(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetPaletteEntries(UINT a0, PALETTEENTRY* a1)
{
    Count("GetPaletteEntries");
    return m_pReal->GetPaletteEntries(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetCurrentTexturePalette(UINT a0)
{
    Count("SetCurrentTexturePalette");
    return m_pReal->SetCurrentTexturePalette(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetCurrentTexturePalette(UINT * a0)
{
    Count("GetCurrentTexturePalette");
    return m_pReal->GetCurrentTexturePalette(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetScissorRect(const RECT * a0)
{
    Count("SetScissorRect");
    return m_pReal->SetScissorRect(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetScissorRect(RECT* a0)
{
    Count("GetScissorRect");
    return m_pReal->GetScissorRect(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetSoftwareVertexProcessing(WINBOOL a0)
{
    Count("SetSoftwareVertexProcessing");
    return m_pReal->SetSoftwareVertexProcessing(a0);
}

WINBOOL STDMETHODCALLTYPE CCountingDevice::GetSoftwareVertexProcessing()
{
    Count("GetSoftwareVertexProcessing");
    return m_pReal->GetSoftwareVertexProcessing();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetNPatchMode(float a0)
{
    Count("SetNPatchMode");
    return m_pReal->SetNPatchMode(a0);
}

float STDMETHODCALLTYPE CCountingDevice::GetNPatchMode()
{
    Count("GetNPatchMode");
    return m_pReal->GetNPatchMode();
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawPrimitive(D3DPRIMITIVETYPE a0, UINT a1, UINT a2)
{
    Count("DrawPrimitive");
    return m_pReal->DrawPrimitive(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE a0, INT a1, UINT a2, UINT a3, UINT a4, UINT a5)
{
    Count("DrawIndexedPrimitive");
    return m_pReal->DrawIndexedPrimitive(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE a0, UINT a1, const void * a2, UINT a3)
{
    Count("DrawPrimitiveUP");
    return m_pReal->DrawPrimitiveUP(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE a0, UINT a1, UINT a2, UINT a3, const void * a4, D3DFORMAT a5, const void * a6, UINT a7)
{
    Count("DrawIndexedPrimitiveUP");
    return m_pReal->DrawIndexedPrimitiveUP(a0, a1, a2, a3, a4, a5, a6, a7);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::ProcessVertices(UINT a0, UINT a1, UINT a2, IDirect3DVertexBuffer9* a3, IDirect3DVertexDeclaration9* a4, DWORD a5)
{
    Count("ProcessVertices");
    return m_pReal->ProcessVertices(a0, a1, a2, a3, a4, a5);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9 * a0, IDirect3DVertexDeclaration9 ** a1)
{
    Count("CreateVertexDeclaration");
    return m_pReal->CreateVertexDeclaration(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* a0)
{
    Count("SetVertexDeclaration");
    return m_pReal->SetVertexDeclaration(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** a0)
{
    Count("GetVertexDeclaration");
    return m_pReal->GetVertexDeclaration(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetFVF(DWORD a0)
{
    Count("SetFVF");
    return m_pReal->SetFVF(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetFVF(DWORD* a0)
{
    Count("GetFVF");
    return m_pReal->GetFVF(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateVertexShader(const DWORD * a0, IDirect3DVertexShader9 ** a1)
{
    Count("CreateVertexShader");
    return m_pReal->CreateVertexShader(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetVertexShader(IDirect3DVertexShader9* a0)
{
    Count("SetVertexShader");
    return m_pReal->SetVertexShader(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetVertexShader(IDirect3DVertexShader9** a0)
{
    Count("GetVertexShader");
    return m_pReal->GetVertexShader(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetVertexShaderConstantF(UINT a0, const float * a1, UINT a2)
{
    Count("SetVertexShaderConstantF");
    return m_pReal->SetVertexShaderConstantF(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetVertexShaderConstantF(UINT a0, float* a1, UINT a2)
{
    Count("GetVertexShaderConstantF");
    return m_pReal->GetVertexShaderConstantF(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetVertexShaderConstantI(UINT a0, const int * a1, UINT a2)
{
    Count("SetVertexShaderConstantI");
    return m_pReal->SetVertexShaderConstantI(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetVertexShaderConstantI(UINT a0, int* a1, UINT a2)
{
    Count("GetVertexShaderConstantI");
    return m_pReal->GetVertexShaderConstantI(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetVertexShaderConstantB(UINT a0, const WINBOOL * a1, UINT a2)
{
    Count("SetVertexShaderConstantB");
    return m_pReal->SetVertexShaderConstantB(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetVertexShaderConstantB(UINT a0, WINBOOL* a1, UINT a2)
{
    Count("GetVertexShaderConstantB");
    return m_pReal->GetVertexShaderConstantB(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetStreamSource(UINT a0, IDirect3DVertexBuffer9* a1, UINT a2, UINT a3)
{
    Count("SetStreamSource");
    return m_pReal->SetStreamSource(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetStreamSource(UINT a0, IDirect3DVertexBuffer9** a1, UINT* a2, UINT* a3)
{
    Count("GetStreamSource");
    return m_pReal->GetStreamSource(a0, a1, a2, a3);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetStreamSourceFreq(UINT a0, UINT a1)
{
    Count("SetStreamSourceFreq");
    return m_pReal->SetStreamSourceFreq(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetStreamSourceFreq(UINT a0, UINT* a1)
{
    Count("GetStreamSourceFreq");
    return m_pReal->GetStreamSourceFreq(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetIndices(IDirect3DIndexBuffer9* a0)
{
    Count("SetIndices");
    return m_pReal->SetIndices(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetIndices(IDirect3DIndexBuffer9** a0)
{
    Count("GetIndices");
    return m_pReal->GetIndices(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreatePixelShader(const DWORD * a0, IDirect3DPixelShader9 ** a1)
{
    Count("CreatePixelShader");
    return m_pReal->CreatePixelShader(a0, a1);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetPixelShader(IDirect3DPixelShader9* a0)
{
    Count("SetPixelShader");
    return m_pReal->SetPixelShader(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetPixelShader(IDirect3DPixelShader9** a0)
{
    Count("GetPixelShader");
    return m_pReal->GetPixelShader(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetPixelShaderConstantF(UINT a0, const float * a1, UINT a2)
{
    Count("SetPixelShaderConstantF");
    return m_pReal->SetPixelShaderConstantF(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetPixelShaderConstantF(UINT a0, float* a1, UINT a2)
{
    Count("GetPixelShaderConstantF");
    return m_pReal->GetPixelShaderConstantF(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetPixelShaderConstantI(UINT a0, const int * a1, UINT a2)
{
    Count("SetPixelShaderConstantI");
    return m_pReal->SetPixelShaderConstantI(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetPixelShaderConstantI(UINT a0, int* a1, UINT a2)
{
    Count("GetPixelShaderConstantI");
    return m_pReal->GetPixelShaderConstantI(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::SetPixelShaderConstantB(UINT a0, const WINBOOL * a1, UINT a2)
{
    Count("SetPixelShaderConstantB");
    return m_pReal->SetPixelShaderConstantB(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::GetPixelShaderConstantB(UINT a0, WINBOOL* a1, UINT a2)
{
    Count("GetPixelShaderConstantB");
    return m_pReal->GetPixelShaderConstantB(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawRectPatch(UINT a0, const float * a1, const D3DRECTPATCH_INFO * a2)
{
    Count("DrawRectPatch");
    return m_pReal->DrawRectPatch(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DrawTriPatch(UINT a0, const float * a1, const D3DTRIPATCH_INFO * a2)
{
    Count("DrawTriPatch");
    return m_pReal->DrawTriPatch(a0, a1, a2);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::DeletePatch(UINT a0)
{
    Count("DeletePatch");
    return m_pReal->DeletePatch(a0);
}

HRESULT STDMETHODCALLTYPE CCountingDevice::CreateQuery(D3DQUERYTYPE a0, IDirect3DQuery9** a1)
{
    Count("CreateQuery");
    return m_pReal->CreateQuery(a0, a1);
}

} // namespace test3d
