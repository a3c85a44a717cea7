#pragma once
// Thin counting wrappers of IDirect3D9 and IDirect3DDevice9 for the engine's device tests: every
// call goes on to the real Direct3D of this machine and is counted by name (render, sampler and
// stage states also by state). The device wrapper can report a lost device from Present and a
// chosen answer from TestCooperativeLevel, since a real loss cannot be caused here.
// The pass-through lists were generated from the interface declarations of the mingw-w64 headers.
#include <d3d9.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

// Methods that only count their call and go on to the real interface, listed once as
// X(return type, name, (parameters), (arguments)); the classes below expand each entry into
// an override through TEST3D_COUNTED_FORWARD. The methods that do more are written out in
// the source file.
#define TEST3D_COUNTED_FORWARD(Ret, Name, Params, Args) \
    Ret STDMETHODCALLTYPE Name Params override \
    { \
        Count(#Name); \
        return m_pReal->Name Args; \
    }

#define TEST3D_DEVICE_PASS_THROUGH(X) \
    X(UINT, GetAvailableTextureMem, (), ()) \
    X(HRESULT, EvictManagedResources, (), ()) \
    X(HRESULT, GetDirect3D, (IDirect3D9** a0), (a0)) \
    X(HRESULT, GetDisplayMode, (UINT a0, D3DDISPLAYMODE* a1), (a0, a1)) \
    X(HRESULT, GetCreationParameters, (D3DDEVICE_CREATION_PARAMETERS* a0), (a0)) \
    X(HRESULT, SetCursorProperties, (UINT a0, UINT a1, IDirect3DSurface9* a2), (a0, a1, a2)) \
    X(void, SetCursorPosition, (int a0, int a1, DWORD a2), (a0, a1, a2)) \
    X(WINBOOL, ShowCursor, (WINBOOL a0), (a0)) \
    X(HRESULT, CreateAdditionalSwapChain, (D3DPRESENT_PARAMETERS* a0, IDirect3DSwapChain9** a1), (a0, a1)) \
    X(HRESULT, GetSwapChain, (UINT a0, IDirect3DSwapChain9** a1), (a0, a1)) \
    X(UINT, GetNumberOfSwapChains, (), ()) \
    X(HRESULT, GetBackBuffer, (UINT a0, UINT a1, D3DBACKBUFFER_TYPE a2, IDirect3DSurface9** a3), (a0, a1, a2, a3)) \
    X(HRESULT, GetRasterStatus, (UINT a0, D3DRASTER_STATUS* a1), (a0, a1)) \
    X(HRESULT, SetDialogBoxMode, (WINBOOL a0), (a0)) \
    X(void, SetGammaRamp, (UINT a0, DWORD a1, const D3DGAMMARAMP* a2), (a0, a1, a2)) \
    X(void, GetGammaRamp, (UINT a0, D3DGAMMARAMP* a1), (a0, a1)) \
    X(HRESULT, CreateTexture, (UINT a0, UINT a1, UINT a2, DWORD a3, D3DFORMAT a4, D3DPOOL a5, IDirect3DTexture9** a6, HANDLE* a7), (a0, a1, a2, a3, a4, a5, a6, a7)) \
    X(HRESULT, CreateVolumeTexture, (UINT a0, UINT a1, UINT a2, UINT a3, DWORD a4, D3DFORMAT a5, D3DPOOL a6, IDirect3DVolumeTexture9** a7, HANDLE* a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8)) \
    X(HRESULT, CreateCubeTexture, (UINT a0, UINT a1, DWORD a2, D3DFORMAT a3, D3DPOOL a4, IDirect3DCubeTexture9** a5, HANDLE* a6), (a0, a1, a2, a3, a4, a5, a6)) \
    X(HRESULT, CreateVertexBuffer, (UINT a0, DWORD a1, DWORD a2, D3DPOOL a3, IDirect3DVertexBuffer9** a4, HANDLE* a5), (a0, a1, a2, a3, a4, a5)) \
    X(HRESULT, CreateIndexBuffer, (UINT a0, DWORD a1, D3DFORMAT a2, D3DPOOL a3, IDirect3DIndexBuffer9** a4, HANDLE* a5), (a0, a1, a2, a3, a4, a5)) \
    X(HRESULT, CreateRenderTarget, (UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3, DWORD a4, WINBOOL a5, IDirect3DSurface9** a6, HANDLE* a7), (a0, a1, a2, a3, a4, a5, a6, a7)) \
    X(HRESULT, CreateDepthStencilSurface, (UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3, DWORD a4, WINBOOL a5, IDirect3DSurface9** a6, HANDLE* a7), (a0, a1, a2, a3, a4, a5, a6, a7)) \
    X(HRESULT, UpdateSurface, (IDirect3DSurface9* a0, const RECT* a1, IDirect3DSurface9* a2, const POINT* a3), (a0, a1, a2, a3)) \
    X(HRESULT, UpdateTexture, (IDirect3DBaseTexture9* a0, IDirect3DBaseTexture9* a1), (a0, a1)) \
    X(HRESULT, GetRenderTargetData, (IDirect3DSurface9* a0, IDirect3DSurface9* a1), (a0, a1)) \
    X(HRESULT, GetFrontBufferData, (UINT a0, IDirect3DSurface9* a1), (a0, a1)) \
    X(HRESULT, StretchRect, (IDirect3DSurface9* a0, const RECT* a1, IDirect3DSurface9* a2, const RECT* a3, D3DTEXTUREFILTERTYPE a4), (a0, a1, a2, a3, a4)) \
    X(HRESULT, ColorFill, (IDirect3DSurface9* a0, const RECT* a1, D3DCOLOR a2), (a0, a1, a2)) \
    X(HRESULT, CreateOffscreenPlainSurface, (UINT a0, UINT a1, D3DFORMAT a2, D3DPOOL a3, IDirect3DSurface9** a4, HANDLE* a5), (a0, a1, a2, a3, a4, a5)) \
    X(HRESULT, SetRenderTarget, (DWORD a0, IDirect3DSurface9* a1), (a0, a1)) \
    X(HRESULT, GetRenderTarget, (DWORD a0, IDirect3DSurface9** a1), (a0, a1)) \
    X(HRESULT, SetDepthStencilSurface, (IDirect3DSurface9* a0), (a0)) \
    X(HRESULT, GetDepthStencilSurface, (IDirect3DSurface9** a0), (a0)) \
    X(HRESULT, BeginScene, (), ()) \
    X(HRESULT, EndScene, (), ()) \
    X(HRESULT, Clear, (DWORD a0, const D3DRECT* a1, DWORD a2, D3DCOLOR a3, float a4, DWORD a5), (a0, a1, a2, a3, a4, a5)) \
    X(HRESULT, SetTransform, (D3DTRANSFORMSTATETYPE a0, const D3DMATRIX* a1), (a0, a1)) \
    X(HRESULT, GetTransform, (D3DTRANSFORMSTATETYPE a0, D3DMATRIX* a1), (a0, a1)) \
    X(HRESULT, MultiplyTransform, (D3DTRANSFORMSTATETYPE a0, const D3DMATRIX* a1), (a0, a1)) \
    X(HRESULT, SetViewport, (const D3DVIEWPORT9* a0), (a0)) \
    X(HRESULT, GetViewport, (D3DVIEWPORT9* a0), (a0)) \
    X(HRESULT, SetMaterial, (const D3DMATERIAL9* a0), (a0)) \
    X(HRESULT, GetMaterial, (D3DMATERIAL9* a0), (a0)) \
    X(HRESULT, SetLight, (DWORD a0, const D3DLIGHT9* a1), (a0, a1)) \
    X(HRESULT, GetLight, (DWORD a0, D3DLIGHT9* a1), (a0, a1)) \
    X(HRESULT, LightEnable, (DWORD a0, WINBOOL a1), (a0, a1)) \
    X(HRESULT, GetLightEnable, (DWORD a0, WINBOOL* a1), (a0, a1)) \
    X(HRESULT, SetClipPlane, (DWORD a0, const float* a1), (a0, a1)) \
    X(HRESULT, GetClipPlane, (DWORD a0, float* a1), (a0, a1)) \
    X(HRESULT, GetRenderState, (D3DRENDERSTATETYPE a0, DWORD* a1), (a0, a1)) \
    X(HRESULT, CreateStateBlock, (D3DSTATEBLOCKTYPE a0, IDirect3DStateBlock9** a1), (a0, a1)) \
    X(HRESULT, BeginStateBlock, (), ()) \
    X(HRESULT, EndStateBlock, (IDirect3DStateBlock9** a0), (a0)) \
    X(HRESULT, SetClipStatus, (const D3DCLIPSTATUS9* a0), (a0)) \
    X(HRESULT, GetClipStatus, (D3DCLIPSTATUS9* a0), (a0)) \
    X(HRESULT, GetTexture, (DWORD a0, IDirect3DBaseTexture9** a1), (a0, a1)) \
    X(HRESULT, GetTextureStageState, (DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD* a2), (a0, a1, a2)) \
    X(HRESULT, GetSamplerState, (DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD* a2), (a0, a1, a2)) \
    X(HRESULT, ValidateDevice, (DWORD* a0), (a0)) \
    X(HRESULT, SetPaletteEntries, (UINT a0, const PALETTEENTRY* a1), (a0, a1)) \
    X(HRESULT, GetPaletteEntries, (UINT a0, PALETTEENTRY* a1), (a0, a1)) \
    X(HRESULT, SetCurrentTexturePalette, (UINT a0), (a0)) \
    X(HRESULT, GetCurrentTexturePalette, (UINT* a0), (a0)) \
    X(HRESULT, SetScissorRect, (const RECT* a0), (a0)) \
    X(HRESULT, GetScissorRect, (RECT* a0), (a0)) \
    X(HRESULT, SetSoftwareVertexProcessing, (WINBOOL a0), (a0)) \
    X(WINBOOL, GetSoftwareVertexProcessing, (), ()) \
    X(HRESULT, SetNPatchMode, (float a0), (a0)) \
    X(float, GetNPatchMode, (), ()) \
    X(HRESULT, DrawPrimitiveUP, (D3DPRIMITIVETYPE a0, UINT a1, const void* a2, UINT a3), (a0, a1, a2, a3)) \
    X(HRESULT, DrawIndexedPrimitiveUP, (D3DPRIMITIVETYPE a0, UINT a1, UINT a2, UINT a3, const void* a4, D3DFORMAT a5, const void* a6, UINT a7), (a0, a1, a2, a3, a4, a5, a6, a7)) \
    X(HRESULT, ProcessVertices, (UINT a0, UINT a1, UINT a2, IDirect3DVertexBuffer9* a3, IDirect3DVertexDeclaration9* a4, DWORD a5), (a0, a1, a2, a3, a4, a5)) \
    X(HRESULT, CreateVertexDeclaration, (const D3DVERTEXELEMENT9* a0, IDirect3DVertexDeclaration9** a1), (a0, a1)) \
    X(HRESULT, SetVertexDeclaration, (IDirect3DVertexDeclaration9* a0), (a0)) \
    X(HRESULT, GetVertexDeclaration, (IDirect3DVertexDeclaration9** a0), (a0)) \
    X(HRESULT, SetFVF, (DWORD a0), (a0)) \
    X(HRESULT, GetFVF, (DWORD* a0), (a0)) \
    X(HRESULT, CreateVertexShader, (const DWORD* a0, IDirect3DVertexShader9** a1), (a0, a1)) \
    X(HRESULT, SetVertexShader, (IDirect3DVertexShader9* a0), (a0)) \
    X(HRESULT, GetVertexShader, (IDirect3DVertexShader9** a0), (a0)) \
    X(HRESULT, GetVertexShaderConstantF, (UINT a0, float* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, SetVertexShaderConstantI, (UINT a0, const int* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, GetVertexShaderConstantI, (UINT a0, int* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, SetVertexShaderConstantB, (UINT a0, const WINBOOL* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, GetVertexShaderConstantB, (UINT a0, WINBOOL* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, SetStreamSource, (UINT a0, IDirect3DVertexBuffer9* a1, UINT a2, UINT a3), (a0, a1, a2, a3)) \
    X(HRESULT, GetStreamSource, (UINT a0, IDirect3DVertexBuffer9** a1, UINT* a2, UINT* a3), (a0, a1, a2, a3)) \
    X(HRESULT, SetStreamSourceFreq, (UINT a0, UINT a1), (a0, a1)) \
    X(HRESULT, GetStreamSourceFreq, (UINT a0, UINT* a1), (a0, a1)) \
    X(HRESULT, SetIndices, (IDirect3DIndexBuffer9* a0), (a0)) \
    X(HRESULT, GetIndices, (IDirect3DIndexBuffer9** a0), (a0)) \
    X(HRESULT, CreatePixelShader, (const DWORD* a0, IDirect3DPixelShader9** a1), (a0, a1)) \
    X(HRESULT, SetPixelShader, (IDirect3DPixelShader9* a0), (a0)) \
    X(HRESULT, GetPixelShader, (IDirect3DPixelShader9** a0), (a0)) \
    X(HRESULT, SetPixelShaderConstantF, (UINT a0, const float* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, GetPixelShaderConstantF, (UINT a0, float* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, SetPixelShaderConstantI, (UINT a0, const int* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, GetPixelShaderConstantI, (UINT a0, int* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, SetPixelShaderConstantB, (UINT a0, const WINBOOL* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, GetPixelShaderConstantB, (UINT a0, WINBOOL* a1, UINT a2), (a0, a1, a2)) \
    X(HRESULT, DrawRectPatch, (UINT a0, const float* a1, const D3DRECTPATCH_INFO* a2), (a0, a1, a2)) \
    X(HRESULT, DrawTriPatch, (UINT a0, const float* a1, const D3DTRIPATCH_INFO* a2), (a0, a1, a2)) \
    X(HRESULT, DeletePatch, (UINT a0), (a0)) \

#define TEST3D_DIRECT3D_PASS_THROUGH(X) \
    X(HRESULT, RegisterSoftwareDevice, (void* a0), (a0)) \
    X(UINT, GetAdapterCount, (), ()) \
    X(HRESULT, GetAdapterIdentifier, (UINT a0, DWORD a1, D3DADAPTER_IDENTIFIER9* a2), (a0, a1, a2)) \
    X(UINT, GetAdapterModeCount, (UINT a0, D3DFORMAT a1), (a0, a1)) \
    X(HRESULT, EnumAdapterModes, (UINT a0, D3DFORMAT a1, UINT a2, D3DDISPLAYMODE* a3), (a0, a1, a2, a3)) \
    X(HRESULT, GetAdapterDisplayMode, (UINT a0, D3DDISPLAYMODE* a1), (a0, a1)) \
    X(HRESULT, CheckDeviceType, (UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3, WINBOOL a4), (a0, a1, a2, a3, a4)) \
    X(HRESULT, CheckDeviceMultiSampleType, (UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, WINBOOL a3, D3DMULTISAMPLE_TYPE a4, DWORD* a5), (a0, a1, a2, a3, a4, a5)) \
    X(HRESULT, CheckDepthStencilMatch, (UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3, D3DFORMAT a4), (a0, a1, a2, a3, a4)) \
    X(HRESULT, CheckDeviceFormatConversion, (UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, D3DFORMAT a3), (a0, a1, a2, a3)) \
    X(HRESULT, GetDeviceCaps, (UINT a0, D3DDEVTYPE a1, D3DCAPS9* a2), (a0, a1, a2)) \
    X(HMONITOR, GetAdapterMonitor, (UINT a0), (a0))

namespace test3d {

// What both wrappers share: the real interface, its own reference count (the real one is released
// with the last reference) and the calls counted by name.
template <class TInterface>
class CCountingUnknown : public TInterface {
public:
    explicit CCountingUnknown(TInterface* real) : m_pReal(real) {}
    virtual ~CCountingUnknown() = default;

    int Calls(const std::string& name) const
    {
        auto it = m_Calls.find(name);
        return it == m_Calls.end() ? 0 : it->second;
    }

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

protected:
    void Count(const char* name) { ++m_Calls[name]; }
    TInterface* m_pReal;
    ULONG m_nRef = 1;
    std::map<std::string, int> m_Calls;
};

class CCountingDevice : public CCountingUnknown<IDirect3DDevice9> {
public:
    explicit CCountingDevice(IDirect3DDevice9* real) : CCountingUnknown(real) {}

    int RenderStateCalls(D3DRENDERSTATETYPE s) const
    {
        auto it = m_RenderStates.find(s);
        return it == m_RenderStates.end() ? 0 : it->second;
    }
    int SamplerStateCalls(D3DSAMPLERSTATETYPE s) const
    {
        auto it = m_SamplerStates.find(s);
        return it == m_SamplerStates.end() ? 0 : it->second;
    }
    int StageStateCalls(D3DTEXTURESTAGESTATETYPE s) const
    {
        auto it = m_StageStates.find(s);
        return it == m_StageStates.end() ? 0 : it->second;
    }
    int TotalCalls() const
    {
        int n = 0;
        for (auto& kv : m_Calls)
            n += kv.second;
        return n;
    }
    void ResetCounts()
    {
        m_Calls.clear();
        m_RenderStates.clear();
        m_SamplerStates.clear();
        m_StageStates.clear();
    }
    IDirect3DDevice9* Real() const { return m_pReal; }

    // One draw as the device received it: indexed or not, the texture of stage 0 and the value
    // of the watched vertex constant register at that moment.
    struct S_DRAW {
        bool bIndexed;
        IDirect3DBaseTexture9* pStage0;
        std::array<float, 4> watched;
        UINT nVertices;   // vertices an indexed draw spans (0 for a plain draw)
        UINT nPrimitives;
    };
    // Draws are logged from the moment a register is watched (-1: none, nothing logged).
    void WatchVertexConstant(int registerIndex)
    {
        m_nWatched = registerIndex;
        m_Draws.clear();
    }
    const std::vector<S_DRAW>& Draws() const { return m_Draws; }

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

    // Event queries made while this is set never report their frame done (GetData answers
    // S_FALSE for ever), as a query lost in a driver would; the query itself is the real one.
    bool m_bStallEventQueries = false;

    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE a0, IDirect3DQuery9** a1) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD a0, IDirect3DBaseTexture9* a1) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE a0, UINT a1, UINT a2) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE a0, INT a1, UINT a2, UINT a3, UINT a4, UINT a5) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT a0, const float* a1, UINT a2) override;
    TEST3D_DEVICE_PASS_THROUGH(TEST3D_COUNTED_FORWARD)
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* a0) override;
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* a0) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT * a0, const RECT * a1, HWND a2, const RGNDATA * a3) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE a0, DWORD a1) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD a2) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD a2) override;

private:
    std::map<D3DRENDERSTATETYPE, int> m_RenderStates;
    std::map<D3DSAMPLERSTATETYPE, int> m_SamplerStates;
    std::map<D3DTEXTURESTAGESTATETYPE, int> m_StageStates;
    void LogDraw(bool indexed, UINT vertices, UINT primitives);
    IDirect3DBaseTexture9* m_pStage0 = nullptr; // not referenced: only compared
    std::map<UINT, std::array<float, 4>> m_VertexConstants;
    int m_nWatched = -1;
    std::vector<S_DRAW> m_Draws;
};

class CCountingDirect3D : public CCountingUnknown<IDirect3D9> {
public:
    explicit CCountingDirect3D(IDirect3D9* real) : CCountingUnknown(real) {}
    // Direct3DCreate9 wrapped; null when Direct3D is not available.
    static CCountingDirect3D* Create();

    // The wrapper of the last device made through CreateDevice (owned by its holders).
    CCountingDevice* m_pLastDevice = nullptr;
    // Formats CheckDeviceFormat refuses (D3DERR_NOTAVAILABLE) whatever the real answer, so that a
    // test can force the fallback of a format this machine supports.
    std::set<D3DFORMAT> m_RefusedFormats;
    // Formats CheckDeviceFormat refuses as textures only: surfaces of the same format still pass
    // (D24S8 must stay a depth surface for the device to come up at all).
    std::set<D3DFORMAT> m_RefusedTextureFormats;

    TEST3D_DIRECT3D_PASS_THROUGH(TEST3D_COUNTED_FORWARD)
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT a0, D3DDEVTYPE a1, D3DFORMAT a2, DWORD a3, D3DRESOURCETYPE a4,
                                                D3DFORMAT a5) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT a0, D3DDEVTYPE a1, HWND a2, DWORD a3, D3DPRESENT_PARAMETERS* a4, struct IDirect3DDevice9** a5) override;
};

} // namespace test3d
