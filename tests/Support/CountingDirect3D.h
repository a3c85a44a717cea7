#pragma once
// Thin counting wrappers of IDirect3D9 and IDirect3DDevice9 for the engine's device tests: every
// call goes on to the real Direct3D of this machine and is counted by name (render, sampler and
// stage states also by state). The device wrapper can report a lost device from Present and a
// chosen answer from TestCooperativeLevel, since a real loss cannot be caused here.
// The forwarding bodies were generated from the interface declarations of the mingw-w64 headers.
#include <d3d9.h>

#include <map>
#include <string>

namespace test3d {

class CCountingDevice : public IDirect3DDevice9 {
public:
    explicit CCountingDevice(IDirect3DDevice9* real) : m_pReal(real) {}
    virtual ~CCountingDevice() = default;

    int Calls(const std::string& name) const
    {
        auto it = m_calls.find(name);
        return it == m_calls.end() ? 0 : it->second;
    }
    int RenderStateCalls(D3DRENDERSTATETYPE s) const
    {
        auto it = m_renderStates.find(s);
        return it == m_renderStates.end() ? 0 : it->second;
    }
    int SamplerStateCalls(D3DSAMPLERSTATETYPE s) const
    {
        auto it = m_samplerStates.find(s);
        return it == m_samplerStates.end() ? 0 : it->second;
    }
    int StageStateCalls(D3DTEXTURESTAGESTATETYPE s) const
    {
        auto it = m_stageStates.find(s);
        return it == m_stageStates.end() ? 0 : it->second;
    }
    int TotalCalls() const
    {
        int n = 0;
        for (auto& kv : m_calls)
            n += kv.second;
        return n;
    }
    void ResetCounts()
    {
        m_calls.clear();
        m_renderStates.clear();
        m_samplerStates.clear();
        m_stageStates.clear();
    }
    IDirect3DDevice9* Real() const { return m_pReal; }

    // The next n presents answer D3DERR_DEVICELOST without presenting.
    int m_nSimulatedLostPresents = 0;
    // Answer of TestCooperativeLevel while not D3D_OK; a successful Reset clears it.
    HRESULT m_hrCooperativeLevel = D3D_OK;
    // When set, GetDeviceCaps reports these shader versions and 2.0 caps instead of the real ones.
    bool m_bFakeShaderCaps = false;
    DWORD m_nFakeVertexShaderVersion = 0;
    DWORD m_nFakePixelShaderVersion = 0;
    DWORD m_nFakeVS20Caps = 0;
    DWORD m_nFakePS20Caps = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return m_pReal->QueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRef; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG n = --m_nRef;
        if (n == 0) {
            m_pReal->Release();
            delete this;
        }
        return n;
    }
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** a0) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* a0) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT a0, D3DDISPLAYMODE* a1) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS * a0) override;
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT a0, UINT a1, IDirect3DSurface9* a2) override;
    void STDMETHODCALLTYPE SetCursorPosition(int a0, int a1, DWORD a2) override;
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL a0) override;
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* a0, IDirect3DSwapChain9** a1) override;
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT a0, IDirect3DSwapChain9** a1) override;
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override;
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* a0) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT * a0, const RECT * a1, HWND a2, const RGNDATA * a3) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT a0, UINT a1, D3DBACKBUFFER_TYPE a2, IDirect3DSurface9** a3) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT a0, D3DRASTER_STATUS* a1) override;
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL a0) override;
    void STDMETHODCALLTYPE SetGammaRamp(UINT a0, DWORD a1, const D3DGAMMARAMP * a2) override;
    void STDMETHODCALLTYPE GetGammaRamp(UINT a0, D3DGAMMARAMP* a1) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT a0, UINT a1, UINT a2, DWORD a3, D3DFORMAT a4, D3DPOOL a5, IDirect3DTexture9** a6, HANDLE* a7) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT a0, UINT a1, UINT a2, UINT a3, DWORD a4, D3DFORMAT a5, D3DPOOL a6, IDirect3DVolumeTexture9** a7, HANDLE* a8) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT a0, UINT a1, DWORD a2, D3DFORMAT a3, D3DPOOL a4, IDirect3DCubeTexture9** a5, HANDLE* a6) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT a0, DWORD a1, DWORD a2, D3DPOOL a3, IDirect3DVertexBuffer9** a4, HANDLE* a5) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT a0, DWORD a1, D3DFORMAT a2, D3DPOOL a3, IDirect3DIndexBuffer9** a4, HANDLE* a5) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3, DWORD a4, WINBOOL a5, IDirect3DSurface9** a6, HANDLE* a7) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3, DWORD a4, WINBOOL a5, IDirect3DSurface9** a6, HANDLE* a7) override;
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9 * a0, const RECT * a1, IDirect3DSurface9 * a2, const POINT * a3) override;
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* a0, IDirect3DBaseTexture9* a1) override;
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* a0, IDirect3DSurface9* a1) override;
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT a0, IDirect3DSurface9* a1) override;
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9 * a0, const RECT * a1, IDirect3DSurface9 * a2, const RECT * a3, D3DTEXTUREFILTERTYPE a4) override;
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9 * a0, const RECT * a1, D3DCOLOR a2) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT a0, UINT a1, D3DFORMAT a2, D3DPOOL a3, IDirect3DSurface9** a4, HANDLE* a5) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD a0, IDirect3DSurface9* a1) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD a0, IDirect3DSurface9** a1) override;
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* a0) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** a0) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD a0, const D3DRECT * a1, DWORD a2, D3DCOLOR a3, float a4, DWORD a5) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE a0, const D3DMATRIX * a1) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE a0, D3DMATRIX* a1) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE a0, const D3DMATRIX * a1) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9 * a0) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* a0) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9 * a0) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* a0) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD a0, const D3DLIGHT9 * a1) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD a0, D3DLIGHT9* a1) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD a0, WINBOOL a1) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD a0, WINBOOL* a1) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD a0, const float * a1) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD a0, float* a1) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE a0, DWORD a1) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE a0, DWORD* a1) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE a0, IDirect3DStateBlock9** a1) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** a0) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9 * a0) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* a0) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD a0, IDirect3DBaseTexture9** a1) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD a0, IDirect3DBaseTexture9* a1) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD* a2) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD a2) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD* a2) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD a2) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* a0) override;
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT a0, const PALETTEENTRY * a1) override;
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT a0, PALETTEENTRY* a1) override;
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT a0) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT * a0) override;
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT * a0) override;
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* a0) override;
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL a0) override;
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override;
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float a0) override;
    float STDMETHODCALLTYPE GetNPatchMode() override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE a0, UINT a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE a0, INT a1, UINT a2, UINT a3, UINT a4, UINT a5) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE a0, UINT a1, const void * a2, UINT a3) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE a0, UINT a1, UINT a2, UINT a3, const void * a4, D3DFORMAT a5, const void * a6, UINT a7) override;
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT a0, UINT a1, UINT a2, IDirect3DVertexBuffer9* a3, IDirect3DVertexDeclaration9* a4, DWORD a5) override;
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9 * a0, IDirect3DVertexDeclaration9 ** a1) override;
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* a0) override;
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** a0) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD a0) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* a0) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD * a0, IDirect3DVertexShader9 ** a1) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* a0) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** a0) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT a0, const float * a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT a0, float* a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT a0, const int * a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT a0, int* a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT a0, const WINBOOL * a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT a0, WINBOOL* a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT a0, IDirect3DVertexBuffer9* a1, UINT a2, UINT a3) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT a0, IDirect3DVertexBuffer9** a1, UINT* a2, UINT* a3) override;
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT a0, UINT a1) override;
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT a0, UINT* a1) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* a0) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** a0) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD * a0, IDirect3DPixelShader9 ** a1) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* a0) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** a0) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT a0, const float * a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT a0, float* a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT a0, const int * a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT a0, int* a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT a0, const WINBOOL * a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT a0, WINBOOL* a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT a0, const float * a1, const D3DRECTPATCH_INFO * a2) override;
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT a0, const float * a1, const D3DTRIPATCH_INFO * a2) override;
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT a0) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE a0, IDirect3DQuery9** a1) override;

private:
    void Count(const char* name) { ++m_calls[name]; }
    IDirect3DDevice9* m_pReal;
    ULONG m_nRef = 1;
    std::map<std::string, int> m_calls;
    std::map<D3DRENDERSTATETYPE, int> m_renderStates;
    std::map<D3DSAMPLERSTATETYPE, int> m_samplerStates;
    std::map<D3DTEXTURESTAGESTATETYPE, int> m_stageStates;
};

class CCountingDirect3D : public IDirect3D9 {
public:
    explicit CCountingDirect3D(IDirect3D9* real) : m_pReal(real) {}
    virtual ~CCountingDirect3D() = default;
    // Direct3DCreate9 wrapped; null when Direct3D is not available.
    static CCountingDirect3D* Create();

    int Calls(const std::string& name) const
    {
        auto it = m_calls.find(name);
        return it == m_calls.end() ? 0 : it->second;
    }
    // The wrapper of the last device made through CreateDevice (owned by its holders).
    CCountingDevice* m_pLastDevice = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return m_pReal->QueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRef; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG n = --m_nRef;
        if (n == 0) {
            m_pReal->Release();
            delete this;
        }
        return n;
    }
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* a0) override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT a0, DWORD a1, D3DADAPTER_IDENTIFIER9* a2) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT a0, D3DFORMAT a1) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT a0, D3DFORMAT a1, UINT a2, D3DDISPLAYMODE* a3) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT a0, D3DDISPLAYMODE* a1) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3, WINBOOL a4) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, DWORD a3, D3DRESOURCETYPE a4, D3DFORMAT a5) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, WINBOOL a3, D3DMULTISAMPLE_TYPE a4, DWORD* a5) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3, D3DFORMAT a4) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT a0, D3DDEVTYPE a1, D3DCAPS9* a2) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT a0) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT a0, D3DDEVTYPE a1, HWND a2, DWORD a3, D3DPRESENT_PARAMETERS* a4, struct IDirect3DDevice9** a5) override;

private:
    void Count(const char* name) { ++m_calls[name]; }
    IDirect3D9* m_pReal;
    ULONG m_nRef = 1;
    std::map<std::string, int> m_calls;
};

} // namespace test3d
