/*
 * Remembers what was last sent to a Direct3D 9 device and drops calls that would set the same
 * again. Each entry is a value with a known flag: a setter skips the device only if the flag is
 * set and the value equal, and otherwise sends, stores the value and sets the flag from the
 * result. Indices outside the tables go to the device unrecorded. Shader constants share one
 * routine, SetRegisters, which works on runs of registers. The record holds true only while
 * changes to these states pass through it; after any other change Forget has to be called.
 */
#include "Client/3D_Engine/Device/DX9SentStates.h"

#include <cstring>

namespace qel2 {

// Empties the record as well, since values accepted by the former device say nothing about the new
// one. After attaching null the setters return D3DERR_INVALIDCALL.
void CDX9SentStates::Attach(IDirect3DDevice9* device)
{
    m_pDevice = device;
    Forget();
}

// Clears only the known flags. The old values stay in their arrays but are not compared while
// their flag is off, so the next set of each entry reaches the device. The sizeof here relies on
// the members being arrays and not pointers.
void CDX9SentStates::Forget()
{
    std::memset(m_abRender, 0, sizeof(m_abRender));
    std::memset(m_abStage, 0, sizeof(m_abStage));
    std::memset(m_abSampler, 0, sizeof(m_abSampler));
    std::memset(m_abTexture, 0, sizeof(m_abTexture));
    std::memset(m_abStreams, 0, sizeof(m_abStreams));
    std::memset(m_abVertexConstants, 0, sizeof(m_abVertexConstants));
    std::memset(m_abPixelConstants, 0, sizeof(m_abPixelConstants));
    std::memset(m_abVertexInts, 0, sizeof(m_abVertexInts));
    std::memset(m_abPixelInts, 0, sizeof(m_abPixelInts));
    std::memset(m_abVertexBoolsKnown, 0, sizeof(m_abVertexBoolsKnown));
    std::memset(m_abPixelBoolsKnown, 0, sizeof(m_abPixelBoolsKnown));
    m_bVertexShader = m_bPixelShader = m_bDeclaration = m_bFVF = m_bIndices = false;
}

// Packs Direct3D's two ranges of sampler numbers into one table index. 0 to 15 keep their number,
// and the range from D3DDMAPSAMPLER (256) to D3DVERTEXTEXTURESAMPLER3 (260) becomes 16 to 20; 257,
// for example, gives 17. Anything else gives -1, which callers must test before indexing.
int CDX9SentStates::SamplerSlot(DWORD sampler)
{
    if (sampler < 16)
        return static_cast<int>(sampler);
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return static_cast<int>(16 + sampler - D3DDMAPSAMPLER);
    return -1;
}

HRESULT CDX9SentStates::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    const uint32_t i = static_cast<uint32_t>(state);
    if (i >= kSentRenderStates)
        return m_pDevice->SetRenderState(state, value);
    // The flag is tested first, because the stored value means nothing until a send has succeeded.
    if (m_abRender[i] && m_anRender[i] == value)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetRenderState(state, value);
    // A refused value leaves the device's value unknown.
    m_abRender[i] = SUCCEEDED(hr);
    m_anRender[i] = value;
    return hr;
}

// Answers from the record without a device call. It returns false and leaves value untouched when
// the state is outside the table, was not sent since the last Forget, or was last refused.
bool CDX9SentStates::GetRenderState(D3DRENDERSTATETYPE state, DWORD& value) const
{
    const uint32_t i = static_cast<uint32_t>(state);
    if (i >= kSentRenderStates || !m_abRender[i])
        return false;
    value = m_anRender[i];
    return true;
}

HRESULT CDX9SentStates::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    const uint32_t t = static_cast<uint32_t>(type);
    if (stage >= kSentStages || t >= kSentStageStates)
        return m_pDevice->SetTextureStageState(stage, type, value);
    if (m_abStage[stage][t] && m_anStage[stage][t] == value)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetTextureStageState(stage, type, value);
    m_abStage[stage][t] = SUCCEEDED(hr);
    m_anStage[stage][t] = value;
    return hr;
}

HRESULT CDX9SentStates::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    const int s = SamplerSlot(sampler);
    const uint32_t t = static_cast<uint32_t>(type);
    if (s < 0 || t >= kSentSamplerStates)
        return m_pDevice->SetSamplerState(sampler, type, value);
    if (m_abSampler[s][t] && m_anSampler[s][t] == value)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetSamplerState(sampler, type, value);
    m_abSampler[s][t] = SUCCEEDED(hr);
    m_anSampler[s][t] = value;
    return hr;
}

// Stores the bare address and takes no reference of its own.
HRESULT CDX9SentStates::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    const int s = SamplerSlot(sampler);
    if (s < 0)
        return m_pDevice->SetTexture(sampler, texture);
    if (m_abTexture[s] && m_apTexture[s] == texture)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetTexture(sampler, texture);
    m_abTexture[s] = SUCCEEDED(hr);
    m_apTexture[s] = texture;
    return hr;
}

HRESULT CDX9SentStates::SetVertexShader(IDirect3DVertexShader9* shader)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (m_bVertexShader && m_pVertexShader == shader)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetVertexShader(shader);
    m_bVertexShader = SUCCEEDED(hr);
    m_pVertexShader = shader;
    return hr;
}

HRESULT CDX9SentStates::SetPixelShader(IDirect3DPixelShader9* shader)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (m_bPixelShader && m_pPixelShader == shader)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetPixelShader(shader);
    m_bPixelShader = SUCCEEDED(hr);
    m_pPixelShader = shader;
    return hr;
}

HRESULT CDX9SentStates::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (m_bDeclaration && m_pDeclaration == declaration)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetVertexDeclaration(declaration);
    m_bDeclaration = SUCCEEDED(hr);
    m_pDeclaration = declaration;
    // The device's vertex format follows the declaration.
    m_bFVF = false;
    return hr;
}

// Clearing the other entry works both ways with SetVertexDeclaration, so at most one of the two is
// known at a time. It is cleared even if the device refuses the call, which costs no more than one
// extra send.
HRESULT CDX9SentStates::SetFVF(DWORD fvf)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (m_bFVF && m_nFVF == fvf)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetFVF(fvf);
    m_bFVF = SUCCEEDED(hr);
    m_nFVF = fvf;
    // Direct3D makes a declaration of its own for the format.
    m_bDeclaration = false;
    return hr;
}

HRESULT CDX9SentStates::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (stream >= kSentStreams)
        return m_pDevice->SetStreamSource(stream, buffer, offset, stride);
    // A reference into the table, so the assignment after the send updates the entry itself.
    S_SENT_STREAM& s = m_aStreams[stream];
    if (m_abStreams[stream] && s.pBuffer == buffer && s.nOffset == offset && s.nStride == stride)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetStreamSource(stream, buffer, offset, stride);
    m_abStreams[stream] = SUCCEEDED(hr);
    s = {buffer, offset, stride};
    return hr;
}

HRESULT CDX9SentStates::SetIndices(IDirect3DIndexBuffer9* indices)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (m_bIndices && m_pIndices == indices)
        return D3D_OK;
    const HRESULT hr = m_pDevice->SetIndices(indices);
    m_bIndices = SUCCEEDED(hr);
    m_pIndices = indices;
    return hr;
}

// Describes the float table to SetRegisters: the held bytes, the known flags, the number of
// registers and 16 bytes per register. The lambda uses m_pDevice unchecked, as SetRegisters tests
// it before sending.
HRESULT CDX9SentStates::SetVertexShaderConstantF(UINT first, const float* values, UINT count)
{
    const S_SENT_REGISTERS kind = {reinterpret_cast<uint8_t*>(m_afVertexConstants), m_abVertexConstants,
                                   kSentVertexConstants, 4 * sizeof(float)};
    return SetRegisters(kind, first, values, count, [this](UINT r, const float* v, UINT n) {
        return m_pDevice->SetVertexShaderConstantF(r, v, n);
    });
}

HRESULT CDX9SentStates::SetPixelShaderConstantF(UINT first, const float* values, UINT count)
{
    const S_SENT_REGISTERS kind = {reinterpret_cast<uint8_t*>(m_afPixelConstants), m_abPixelConstants,
                                   kSentPixelConstants, 4 * sizeof(float)};
    return SetRegisters(kind, first, values, count,
                        [this](UINT r, const float* v, UINT n) { return m_pDevice->SetPixelShaderConstantF(r, v, n); });
}

HRESULT CDX9SentStates::SetVertexShaderConstantI(UINT first, const int* values, UINT count)
{
    const S_SENT_REGISTERS kind = {reinterpret_cast<uint8_t*>(m_anVertexInts), m_abVertexInts, kSentIntConstants,
                                   4 * sizeof(int)};
    return SetRegisters(kind, first, values, count,
                        [this](UINT r, const int* v, UINT n) { return m_pDevice->SetVertexShaderConstantI(r, v, n); });
}

HRESULT CDX9SentStates::SetPixelShaderConstantI(UINT first, const int* values, UINT count)
{
    const S_SENT_REGISTERS kind = {reinterpret_cast<uint8_t*>(m_anPixelInts), m_abPixelInts, kSentIntConstants,
                                   4 * sizeof(int)};
    return SetRegisters(kind, first, values, count,
                        [this](UINT r, const int* v, UINT n) { return m_pDevice->SetPixelShaderConstantI(r, v, n); });
}

// The two arrays differ in meaning: m_abVertexBools holds the values, m_abVertexBoolsKnown whether
// they are known. A register here is one BOOL.
HRESULT CDX9SentStates::SetVertexShaderConstantB(UINT first, const BOOL* values, UINT count)
{
    const S_SENT_REGISTERS kind = {reinterpret_cast<uint8_t*>(m_abVertexBools), m_abVertexBoolsKnown,
                                   kSentBoolConstants, sizeof(BOOL)};
    return SetRegisters(kind, first, values, count,
                        [this](UINT r, const BOOL* v, UINT n) { return m_pDevice->SetVertexShaderConstantB(r, v, n); });
}

HRESULT CDX9SentStates::SetPixelShaderConstantB(UINT first, const BOOL* values, UINT count)
{
    const S_SENT_REGISTERS kind = {reinterpret_cast<uint8_t*>(m_abPixelBools), m_abPixelBoolsKnown, kSentBoolConstants,
                                   sizeof(BOOL)};
    return SetRegisters(kind, first, values, count,
                        [this](UINT r, const BOOL* v, UINT n) { return m_pDevice->SetPixelShaderConstantB(r, v, n); });
}

// Splits a request into runs of changed registers and sends each run with one call. With registers
// 4 to 8 requested and only 5, 6 and 8 changed, it sends 5 with a count of 2, then 8 with a count
// of 1.
template <class T, class Send>
HRESULT CDX9SentStates::SetRegisters(const S_SENT_REGISTERS& kind, UINT first, const T* values, UINT count, Send send)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    // Testing first before subtracting keeps the unsigned difference from wrapping, and avoids
    // first + count, which could overflow. With a limit of 16, first 14 and count 4, 4 exceeds 2,
    // so 14 and 15 become unknown and the whole call is sent. Null values or a zero count mark
    // nothing.
    if (!values || count == 0 || first >= kind.nLimit || count > kind.nLimit - first) {
        // Past the registers kept: sent as it is, and what it may have changed is unknown.
        for (UINT r = first; r < kind.nLimit && values && r - first < count; ++r)
            kind.pKnown[r] = false;
        return send(first, values, count);
    }
    // Elements of T per register: 16 / 4 = 4 for floats and integers, 4 / 4 = 1 for booleans. It
    // steps through values, while held steps in bytes.
    const UINT per = kind.nSize / static_cast<UINT>(sizeof(T));
    auto held = [&](UINT i) { return kind.pHeld + static_cast<size_t>(first + i) * kind.nSize; };
    // Compares bytes and not numbers, so 0.0 and -0.0 count as different and a NaN with the same
    // bits counts as equal.
    auto holds = [&](UINT i) {
        return kind.pKnown[first + i] && std::memcmp(held(i), values + per * i, kind.nSize) == 0;
    };
    HRESULT result = D3D_OK;
    UINT i = 0;
    while (i < count) {
        // Skip the registers that hold their values, then send the run of changed ones.
        while (i < count && holds(i))
            ++i;
        const UINT start = i;
        while (i < count && !holds(i))
            ++i;
        // No run was found, which happens only when the skipping loop has reached the end.
        if (i == start)
            break;
        const HRESULT hr = send(first + start, values + per * start, i - start);
        // The values are copied even after a refusal, but the flag then stays off, so the next
        // request sends these registers again.
        for (UINT r = start; r < i; ++r) {
            std::memcpy(held(r), values + per * r, kind.nSize);
            kind.pKnown[first + r] = SUCCEEDED(hr);
        }
        // Later runs are still sent after a failure; the caller gets the code of the last one that
        // failed.
        if (FAILED(hr))
            result = hr;
    }
    return result;
}

} // namespace qel2
