#pragma once
// What the Direct3D device holds, as this program last sent it: every render, texture-stage and
// sampler state, texture, shader, declaration, vertex format, stream, index buffer and float,
// integer and boolean constant register. Each setter compares with its copy and calls Direct3D only when the value
// changes, so the device's typed caches, the fixed-function shaders, the 2D batch and the
// post effects can all set Direct3D values without sending one the device already holds.
// After a reset (or anything else that changes the device behind these setters) Forget makes
// every value unknown, and the next set of each reaches the device.
// Objects are compared by address: Direct3D keeps a reference to every bound texture, buffer,
// shader and declaration, so a bound one cannot be freed and its address given to another.
#include <d3d9.h>

#include <cstdint>

namespace qel2 {

constexpr uint32_t kSentRenderStates = 256;
constexpr uint32_t kSentStages = 8;
constexpr uint32_t kSentStageStates = 33;
// Pixel samplers 0 to 15, then the displacement-map sampler and the four vertex samplers.
constexpr uint32_t kSentSamplers = 21;
constexpr uint32_t kSentSamplerStates = 14;
constexpr uint32_t kSentStreams = 16;
constexpr uint32_t kSentVertexConstants = 256;
constexpr uint32_t kSentPixelConstants = 224;
// Integer (four ints each) and boolean registers of either stage.
constexpr uint32_t kSentIntConstants = 16;
constexpr uint32_t kSentBoolConstants = 16;

class CDX9SentStates {
public:
    // The device the values go to; every value starts unknown.
    void Attach(IDirect3DDevice9* device);
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }
    // Every value unknown: the next set of each reaches the device.
    void Forget();

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture);
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader);
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader);
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    HRESULT SetFVF(DWORD fvf);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices);
    // Only the registers whose four floats changed are sent, each run of them in one call.
    HRESULT SetVertexShaderConstantF(UINT first, const float* values, UINT count);
    HRESULT SetPixelShaderConstantF(UINT first, const float* values, UINT count);
    // The same for integer registers (four ints each) and boolean registers (one BOOL each).
    HRESULT SetVertexShaderConstantI(UINT first, const int* values, UINT count);
    HRESULT SetPixelShaderConstantI(UINT first, const int* values, UINT count);
    HRESULT SetVertexShaderConstantB(UINT first, const BOOL* values, UINT count);
    HRESULT SetPixelShaderConstantB(UINT first, const BOOL* values, UINT count);

    // The value held for a render state, false when unknown.
    bool GetRenderState(D3DRENDERSTATETYPE state, DWORD& value) const;

private:
    static int SamplerSlot(DWORD sampler);
    // One kind of constant register: the held copies (size bytes each), whether each is known,
    // and the Direct3D call that sends a run of them.
    struct S_SENT_REGISTERS {
        uint8_t* pHeld;
        bool* pKnown;
        UINT nLimit;
        UINT nSize;
    };
    template <class T, class Send>
    HRESULT SetRegisters(const S_SENT_REGISTERS& kind, UINT first, const T* values, UINT count, Send send);

    IDirect3DDevice9* m_pDevice = nullptr;

    DWORD m_anRender[kSentRenderStates] = {};
    bool m_abRender[kSentRenderStates] = {};
    DWORD m_anStage[kSentStages][kSentStageStates] = {};
    bool m_abStage[kSentStages][kSentStageStates] = {};
    DWORD m_anSampler[kSentSamplers][kSentSamplerStates] = {};
    bool m_abSampler[kSentSamplers][kSentSamplerStates] = {};
    IDirect3DBaseTexture9* m_apTexture[kSentSamplers] = {};
    bool m_abTexture[kSentSamplers] = {};

    IDirect3DVertexShader9* m_pVertexShader = nullptr;
    bool m_bVertexShader = false;
    IDirect3DPixelShader9* m_pPixelShader = nullptr;
    bool m_bPixelShader = false;
    // A declaration and a vertex format replace each other on the device.
    IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
    bool m_bDeclaration = false;
    DWORD m_nFVF = 0;
    bool m_bFVF = false;

    struct S_SENT_STREAM {
        IDirect3DVertexBuffer9* pBuffer;
        UINT nOffset;
        UINT nStride;
    };
    S_SENT_STREAM m_aStreams[kSentStreams] = {};
    bool m_abStreams[kSentStreams] = {};
    IDirect3DIndexBuffer9* m_pIndices = nullptr;
    bool m_bIndices = false;

    float m_afVertexConstants[kSentVertexConstants][4] = {};
    bool m_abVertexConstants[kSentVertexConstants] = {};
    float m_afPixelConstants[kSentPixelConstants][4] = {};
    bool m_abPixelConstants[kSentPixelConstants] = {};
    int m_anVertexInts[kSentIntConstants][4] = {};
    bool m_abVertexInts[kSentIntConstants] = {};
    int m_anPixelInts[kSentIntConstants][4] = {};
    bool m_abPixelInts[kSentIntConstants] = {};
    BOOL m_abVertexBools[kSentBoolConstants] = {};
    bool m_abVertexBoolsKnown[kSentBoolConstants] = {};
    BOOL m_abPixelBools[kSentBoolConstants] = {};
    bool m_abPixelBoolsKnown[kSentBoolConstants] = {};
};

} // namespace qel2
