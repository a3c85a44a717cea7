/*
 * Stands in for IDirect3DDevice9 so that code which sets states through a device pointer goes
 * through the same record as calls made on CDX9SentStates itself. Two borrowed pointers do the
 * work: forwarded calls go to the real device, and the setters named in the class go to the
 * record, which compares the value and calls the device only when it differs or is unknown. Attach
 * has to come before the other calls. Getters read the real device, so what they return does not
 * depend on what the record has learned so far.
 */
#pragma once
// The Direct3D device as D3DX's constant tables and the other helpers that take a device see it:
// every call goes on to the real device, except the state setters (states, textures, shaders,
// declarations, streams, indices and float, integer and boolean constants), which go through the
// device's record of what it holds (CDX9SentStates), so that a helper setting a held value sends
// nothing and the record stays true. Owned by the graphics device; not reference counted.
// The pass-through list follows the interface declaration of the Direct3D 9 headers.
#include "Client/3D_Engine/Device/DX9SentStates.h"

#include <d3d9.h>

namespace qel2 {

// Implements every method of the interface, since one pure virtual left over would make the class
// abstract. The override on each method makes the compiler reject a signature that differs from
// the Direct3D headers, and a0, a1 and so on stand for the interface's parameters in their order.
// Whether a method is recorded is decided in its body alone, by which of the two pointers it
// calls.
class CDX9SentDevice final : public IDirect3DDevice9 {
public:
    // Stores both pointers as given. It takes no reference on the device and neither attaches nor
    // clears the record, which has its own Attach for that. Both objects have to outlive the use
    // of this one.
    void Attach(IDirect3DDevice9* real, CDX9SentStates* sent)
    {
        m_pReal = real;
        m_pSent = sent;
    }
    // A state set on the returned pointer changes the device without the record learning of it.
    // With 1 held in the record and 2 set directly, a later set of 1 through the record is skipped
    // and the device stays at 2, so such a caller has to follow up with CDX9SentStates::Forget.
    IDirect3DDevice9* GetReal() const { return m_pReal; }

    // Answered by the real device, so an interface obtained here is the real object's and not this
    // one: its setters do not pass through the record, and the reference it adds counts on the
    // real device.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return m_pReal->QueryInterface(riid, object);
    }
    // Lives as long as the graphics device that owns it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    // Returns the same constant as AddRef, so a helper's calls never bring a count to zero and
    // nothing is deleted. The call does not reach the real device either, whose references remain
    // the business of its owner.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // The forwarded calls hand back the real device's return code unchanged, so a lost device
    // shows itself to the caller here just as it would on the real pointer.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return m_pReal->TestCooperativeLevel(); }
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return m_pReal->GetAvailableTextureMem(); }
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override { return m_pReal->EvictManagedResources(); }
    // Direct3D adds a reference to the object it hands out here and the caller has to release it.
    // Unlike the count of this class, that one is real.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** a0) override { return m_pReal->GetDirect3D(a0); }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* a0) override { return m_pReal->GetDeviceCaps(a0); }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT a0, D3DDISPLAYMODE* a1) override
    {
        return m_pReal->GetDisplayMode(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* a0) override
    {
        return m_pReal->GetCreationParameters(a0);
    }
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT a0, UINT a1, IDirect3DSurface9* a2) override
    {
        return m_pReal->SetCursorProperties(a0, a1, a2);
    }
    void STDMETHODCALLTYPE SetCursorPosition(int a0, int a1, DWORD a2) override
    {
        m_pReal->SetCursorPosition(a0, a1, a2);
    }
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL a0) override { return m_pReal->ShowCursor(a0); }
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* a0, IDirect3DSwapChain9** a1) override
    {
        return m_pReal->CreateAdditionalSwapChain(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT a0, IDirect3DSwapChain9** a1) override
    {
        return m_pReal->GetSwapChain(a0, a1);
    }
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override { return m_pReal->GetNumberOfSwapChains(); }
    // Goes to the device alone and leaves the record as it is. A successful reset puts the
    // device's states back to their defaults, so the record has to be emptied with
    // CDX9SentStates::Forget before its entries are relied on again.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* a0) override { return m_pReal->Reset(a0); }
    HRESULT STDMETHODCALLTYPE Present(const RECT* a0, const RECT* a1, HWND a2, const RGNDATA* a3) override
    {
        return m_pReal->Present(a0, a1, a2, a3);
    }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT a0, UINT a1, D3DBACKBUFFER_TYPE a2, IDirect3DSurface9** a3) override
    {
        return m_pReal->GetBackBuffer(a0, a1, a2, a3);
    }
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT a0, D3DRASTER_STATUS* a1) override
    {
        return m_pReal->GetRasterStatus(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL a0) override { return m_pReal->SetDialogBoxMode(a0); }
    void STDMETHODCALLTYPE SetGammaRamp(UINT a0, DWORD a1, const D3DGAMMARAMP* a2) override
    {
        m_pReal->SetGammaRamp(a0, a1, a2);
    }
    void STDMETHODCALLTYPE GetGammaRamp(UINT a0, D3DGAMMARAMP* a1) override { m_pReal->GetGammaRamp(a0, a1); }
    // Resources made here and in the other Create methods belong to the real device. Calling
    // GetDevice on one therefore gives the real device and not this object, and a state set
    // through that pointer bypasses the record.
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT a0, UINT a1, UINT a2, DWORD a3, D3DFORMAT a4, D3DPOOL a5,
                                            IDirect3DTexture9** a6, HANDLE* a7) override
    {
        return m_pReal->CreateTexture(a0, a1, a2, a3, a4, a5, a6, a7);
    }
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT a0, UINT a1, UINT a2, UINT a3, DWORD a4, D3DFORMAT a5,
                                                  D3DPOOL a6, IDirect3DVolumeTexture9** a7, HANDLE* a8) override
    {
        return m_pReal->CreateVolumeTexture(a0, a1, a2, a3, a4, a5, a6, a7, a8);
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT a0, UINT a1, DWORD a2, D3DFORMAT a3, D3DPOOL a4,
                                                IDirect3DCubeTexture9** a5, HANDLE* a6) override
    {
        return m_pReal->CreateCubeTexture(a0, a1, a2, a3, a4, a5, a6);
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT a0, DWORD a1, DWORD a2, D3DPOOL a3, IDirect3DVertexBuffer9** a4,
                                                 HANDLE* a5) override
    {
        return m_pReal->CreateVertexBuffer(a0, a1, a2, a3, a4, a5);
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT a0, DWORD a1, D3DFORMAT a2, D3DPOOL a3, IDirect3DIndexBuffer9** a4,
                                                HANDLE* a5) override
    {
        return m_pReal->CreateIndexBuffer(a0, a1, a2, a3, a4, a5);
    }
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3, DWORD a4,
                                                 WINBOOL a5, IDirect3DSurface9** a6, HANDLE* a7) override
    {
        return m_pReal->CreateRenderTarget(a0, a1, a2, a3, a4, a5, a6, a7);
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT a0, UINT a1, D3DFORMAT a2, D3DMULTISAMPLE_TYPE a3,
                                                        DWORD a4, WINBOOL a5, IDirect3DSurface9** a6,
                                                        HANDLE* a7) override
    {
        return m_pReal->CreateDepthStencilSurface(a0, a1, a2, a3, a4, a5, a6, a7);
    }
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* a0, const RECT* a1, IDirect3DSurface9* a2,
                                            const POINT* a3) override
    {
        return m_pReal->UpdateSurface(a0, a1, a2, a3);
    }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* a0, IDirect3DBaseTexture9* a1) override
    {
        return m_pReal->UpdateTexture(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* a0, IDirect3DSurface9* a1) override
    {
        return m_pReal->GetRenderTargetData(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT a0, IDirect3DSurface9* a1) override
    {
        return m_pReal->GetFrontBufferData(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* a0, const RECT* a1, IDirect3DSurface9* a2, const RECT* a3,
                                          D3DTEXTUREFILTERTYPE a4) override
    {
        return m_pReal->StretchRect(a0, a1, a2, a3, a4);
    }
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* a0, const RECT* a1, D3DCOLOR a2) override
    {
        return m_pReal->ColorFill(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT a0, UINT a1, D3DFORMAT a2, D3DPOOL a3,
                                                          IDirect3DSurface9** a4, HANDLE* a5) override
    {
        return m_pReal->CreateOffscreenPlainSurface(a0, a1, a2, a3, a4, a5);
    }
    // Render targets are not recorded, so setting the same surface twice reaches the device twice.
    // Direct3D also changes the viewport when target 0 is set; as the viewport is not recorded
    // either, no entry goes stale by it.
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD a0, IDirect3DSurface9* a1) override
    {
        return m_pReal->SetRenderTarget(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD a0, IDirect3DSurface9** a1) override
    {
        return m_pReal->GetRenderTarget(a0, a1);
    }
    // A null surface is passed on as it is; to Direct3D it means drawing without a depth buffer.
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* a0) override
    {
        return m_pReal->SetDepthStencilSurface(a0);
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** a0) override
    {
        return m_pReal->GetDepthStencilSurface(a0);
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override { return m_pReal->BeginScene(); }
    HRESULT STDMETHODCALLTYPE EndScene() override { return m_pReal->EndScene(); }
    HRESULT STDMETHODCALLTYPE Clear(DWORD a0, const D3DRECT* a1, DWORD a2, D3DCOLOR a3, float a4, DWORD a5) override
    {
        return m_pReal->Clear(a0, a1, a2, a3, a4, a5);
    }
    // Sent each time, equal or not. MultiplyTransform below changes the matrix inside the device,
    // so a record of transforms would have to follow that call as well as this one.
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE a0, const D3DMATRIX* a1) override
    {
        return m_pReal->SetTransform(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE a0, D3DMATRIX* a1) override
    {
        return m_pReal->GetTransform(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE a0, const D3DMATRIX* a1) override
    {
        return m_pReal->MultiplyTransform(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* a0) override { return m_pReal->SetViewport(a0); }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* a0) override { return m_pReal->GetViewport(a0); }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* a0) override { return m_pReal->SetMaterial(a0); }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* a0) override { return m_pReal->GetMaterial(a0); }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD a0, const D3DLIGHT9* a1) override { return m_pReal->SetLight(a0, a1); }
    HRESULT STDMETHODCALLTYPE GetLight(DWORD a0, D3DLIGHT9* a1) override { return m_pReal->GetLight(a0, a1); }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD a0, WINBOOL a1) override { return m_pReal->LightEnable(a0, a1); }
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD a0, WINBOOL* a1) override { return m_pReal->GetLightEnable(a0, a1); }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD a0, const float* a1) override { return m_pReal->SetClipPlane(a0, a1); }
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD a0, float* a1) override { return m_pReal->GetClipPlane(a0, a1); }
    // Returns D3D_OK without a device call when the record already holds this value for the state;
    // otherwise the result is the device's own. With 1 held, setting 1 sends nothing, while
    // setting 0 is sent and, if accepted, becomes the held value.
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE a0, DWORD a1) override
    {
        return m_pSent->SetRenderState(a0, a1);
    }
    // Asks the device and not the record, because the record can answer only for states accepted
    // since its last Forget, whereas the device also knows those still at their defaults. On a
    // pure device Direct3D refuses such queries, and that failure goes back to the caller.
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE a0, DWORD* a1) override
    {
        return m_pReal->GetRenderState(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE a0, IDirect3DStateBlock9** a1) override
    {
        return m_pReal->CreateStateBlock(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return m_pReal->BeginStateBlock(); }
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** a0) override { return m_pReal->EndStateBlock(a0); }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9* a0) override { return m_pReal->SetClipStatus(a0); }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* a0) override { return m_pReal->GetClipStatus(a0); }
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD a0, IDirect3DBaseTexture9** a1) override
    {
        return m_pReal->GetTexture(a0, a1);
    }
    // The first argument is a sampler number, not just a stage: the record has slots for 0 to 15
    // and for the displacement map and vertex texture samplers, and sends other numbers on
    // unrecorded. Null is compared like any pointer, so clearing a sampler already known to be
    // empty sends nothing.
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD a0, IDirect3DBaseTexture9* a1) override
    {
        return m_pSent->SetTexture(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD* a2) override
    {
        return m_pReal->GetTextureStageState(a0, a1, a2);
    }
    // Stage and state type together pick the entry, so a value held for stage 0 says nothing about
    // stage 1, which needs its own first send.
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD a0, D3DTEXTURESTAGESTATETYPE a1, DWORD a2) override
    {
        return m_pSent->SetTextureStageState(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD* a2) override
    {
        return m_pReal->GetSamplerState(a0, a1, a2);
    }
    // Recorded apart from the texture. Direct3D 9 ties filtering and addressing to the sampler and
    // not to the texture, so these entries stay true when SetTexture puts another texture on the
    // same sampler.
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD a0, D3DSAMPLERSTATETYPE a1, DWORD a2) override
    {
        return m_pSent->SetSamplerState(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* a0) override { return m_pReal->ValidateDevice(a0); }
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT a0, const PALETTEENTRY* a1) override
    {
        return m_pReal->SetPaletteEntries(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT a0, PALETTEENTRY* a1) override
    {
        return m_pReal->GetPaletteEntries(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT a0) override
    {
        return m_pReal->SetCurrentTexturePalette(a0);
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* a0) override
    {
        return m_pReal->GetCurrentTexturePalette(a0);
    }
    // The rectangle goes straight to the device, while the render state that turns the scissor
    // test on or off goes through the record.
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* a0) override { return m_pReal->SetScissorRect(a0); }
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* a0) override { return m_pReal->GetScissorRect(a0); }
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL a0) override
    {
        return m_pReal->SetSoftwareVertexProcessing(a0);
    }
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override { return m_pReal->GetSoftwareVertexProcessing(); }
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float a0) override { return m_pReal->SetNPatchMode(a0); }
    float STDMETHODCALLTYPE GetNPatchMode() override { return m_pReal->GetNPatchMode(); }
    // A draw needs no flush of the record first: the record postpones nothing, and a changed value
    // has already been sent inside its setter by the time the draw is called.
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE a0, UINT a1, UINT a2) override
    {
        return m_pReal->DrawPrimitive(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE a0, INT a1, UINT a2, UINT a3, UINT a4,
                                                   UINT a5) override
    {
        return m_pReal->DrawIndexedPrimitive(a0, a1, a2, a3, a4, a5);
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE a0, UINT a1, const void* a2, UINT a3) override
    {
        return m_pReal->DrawPrimitiveUP(a0, a1, a2, a3);
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE a0, UINT a1, UINT a2, UINT a3, const void* a4,
                                                     D3DFORMAT a5, const void* a6, UINT a7) override
    {
        return m_pReal->DrawIndexedPrimitiveUP(a0, a1, a2, a3, a4, a5, a6, a7);
    }
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT a0, UINT a1, UINT a2, IDirect3DVertexBuffer9* a3,
                                              IDirect3DVertexDeclaration9* a4, DWORD a5) override
    {
        return m_pReal->ProcessVertices(a0, a1, a2, a3, a4, a5);
    }
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* a0,
                                                      IDirect3DVertexDeclaration9** a1) override
    {
        return m_pReal->CreateVertexDeclaration(a0, a1);
    }
    // A declaration and a vertex format are two ways of setting the same thing in the device, so
    // the record drops what it knows of the one whenever the other is sent.
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* a0) override
    {
        return m_pSent->SetVertexDeclaration(a0);
    }
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** a0) override
    {
        return m_pReal->GetVertexDeclaration(a0);
    }
    // Recorded too, as it replaces the current declaration. Setting format A, then a declaration,
    // then A again sends all three; if A were still taken as held after the declaration, the third
    // call would be skipped and the device would keep the declaration.
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD a0) override { return m_pSent->SetFVF(a0); }
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* a0) override { return m_pReal->GetFVF(a0); }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* a0, IDirect3DVertexShader9** a1) override
    {
        return m_pReal->CreateVertexShader(a0, a1);
    }
    // Null selects the fixed-function vertex pipeline and is recorded like a shader, so setting
    // null repeatedly is sent once.
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* a0) override
    {
        return m_pSent->SetVertexShader(a0);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** a0) override
    {
        return m_pReal->GetVertexShader(a0);
    }
    // The arguments are the first register, the values and the number of registers, not of floats:
    // a count of 3 reads 12 floats. The record sends only the runs of registers whose bytes
    // differ, so one call here can become none, one or several calls on the device. The entries
    // outlive a change of shader, because Direct3D 9 keeps constant registers in the device and
    // not in the shader.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT a0, const float* a1, UINT a2) override
    {
        return m_pSent->SetVertexShaderConstantF(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT a0, float* a1, UINT a2) override
    {
        return m_pReal->GetVertexShaderConstantF(a0, a1, a2);
    }
    // Counted in registers of four integers, so a count of 2 reads eight of them.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT a0, const int* a1, UINT a2) override
    {
        return m_pSent->SetVertexShaderConstantI(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT a0, int* a1, UINT a2) override
    {
        return m_pReal->GetVertexShaderConstantI(a0, a1, a2);
    }
    // A boolean register is a single value, unlike the float and integer ones, so a count of 2
    // reads two values. WINBOOL and the record's BOOL have to be the same type for the pointer to
    // pass without a cast.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT a0, const WINBOOL* a1, UINT a2) override
    {
        return m_pSent->SetVertexShaderConstantB(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT a0, WINBOOL* a1, UINT a2) override
    {
        return m_pReal->GetVertexShaderConstantB(a0, a1, a2);
    }
    // Buffer, offset and stride form one entry: a change in any of the three sends the call again
    // with all of them.
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT a0, IDirect3DVertexBuffer9* a1, UINT a2, UINT a3) override
    {
        return m_pSent->SetStreamSource(a0, a1, a2, a3);
    }
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT a0, IDirect3DVertexBuffer9** a1, UINT* a2, UINT* a3) override
    {
        return m_pReal->GetStreamSource(a0, a1, a2, a3);
    }
    // The frequency goes straight to the device. The record's stream entry compares only buffer,
    // offset and stride, so changing the frequency leaves that entry true.
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT a0, UINT a1) override
    {
        return m_pReal->SetStreamSourceFreq(a0, a1);
    }
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT a0, UINT* a1) override
    {
        return m_pReal->GetStreamSourceFreq(a0, a1);
    }
    // The record compares the buffer's address and not its contents, so refilling a bound index
    // buffer does not call for setting it again.
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* a0) override { return m_pSent->SetIndices(a0); }
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** a0) override { return m_pReal->GetIndices(a0); }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* a0, IDirect3DPixelShader9** a1) override
    {
        return m_pReal->CreatePixelShader(a0, a1);
    }
    // Has an entry of its own beside the vertex shader's, so changing one shader leaves the other
    // held.
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* a0) override { return m_pSent->SetPixelShader(a0); }
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** a0) override
    {
        return m_pReal->GetPixelShader(a0);
    }
    // Pixel registers are kept in a table separate from the vertex ones: register 0 here and
    // vertex register 0 are different entries, as they are different registers in the device.
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT a0, const float* a1, UINT a2) override
    {
        return m_pSent->SetPixelShaderConstantF(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT a0, float* a1, UINT a2) override
    {
        return m_pReal->GetPixelShaderConstantF(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT a0, const int* a1, UINT a2) override
    {
        return m_pSent->SetPixelShaderConstantI(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT a0, int* a1, UINT a2) override
    {
        return m_pReal->GetPixelShaderConstantI(a0, a1, a2);
    }
    // One value per register, as with the vertex booleans.
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT a0, const WINBOOL* a1, UINT a2) override
    {
        return m_pSent->SetPixelShaderConstantB(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT a0, WINBOOL* a1, UINT a2) override
    {
        return m_pReal->GetPixelShaderConstantB(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT a0, const float* a1, const D3DRECTPATCH_INFO* a2) override
    {
        return m_pReal->DrawRectPatch(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT a0, const float* a1, const D3DTRIPATCH_INFO* a2) override
    {
        return m_pReal->DrawTriPatch(a0, a1, a2);
    }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT a0) override { return m_pReal->DeletePatch(a0); }
    // A null second argument only asks whether the query type is supported, and is passed on like
    // any other.
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE a0, IDirect3DQuery9** a1) override
    {
        return m_pReal->CreateQuery(a0, a1);
    }

private:
    // Borrowed, and null until Attach; the forwarding methods use it without a check.
    IDirect3DDevice9* m_pReal = nullptr;
    // Borrowed. The record keeps a device pointer of its own, so attaching this object to another
    // device does not redirect the recorded setters; the record has to be attached to that device
    // as well.
    CDX9SentStates* m_pSent = nullptr;
};

} // namespace qel2
