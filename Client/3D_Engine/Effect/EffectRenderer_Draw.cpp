// The draw side of the effect renderer: its device objects and the batch walk of one buffer.
#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Effect/EffectShader.h"

#include <cstring>
#include <initializer_list>

namespace qel2 {

namespace {

// Engine element types and usages of the compact declaration form.
constexpr uint8_t kFloat1 = 0, kFloat2 = 1, kFloat3 = 2, kFloat4 = 3, kColor = 14;
// Usage codes for the third-last and last fields to build on: the element rows below give stream,
// byte offset, type, then usage and usage index, so the two colours share kColorUsage and differ
// only in index 0 and 1.
constexpr uint8_t kPosition = 0, kBlendWeight = 1, kTexcoord = 5, kColorUsage = 10;

// Both tables describe the same 32 bytes per vertex. This one splits the first 16 into a
// three-float position and a separate weight at offset 12. Render binds the stream with a stride
// of sizeof(S_EFFECT_VERTEX), so the offsets must follow any change to that struct.
const S_DX9_VERTEX_ELEMENT kBuiltinElements[] = {
    {0, 0, kFloat3, 0, kPosition, 0},   {0, 12, kFloat1, 0, kBlendWeight, 0}, {0, 16, kColor, 0, kColorUsage, 0},
    {0, 20, kColor, 0, kColorUsage, 1}, {0, 24, kFloat2, 0, kTexcoord, 0},
};
// Here the first 16 bytes are one four-float position; from offset 16 on the layout equals the
// built-in one.
const S_DX9_VERTEX_ELEMENT kExternalElements[] = {
    {0, 0, kFloat4, 0, kPosition, 0},
    {0, 16, kColor, 0, kColorUsage, 0},
    {0, 20, kColor, 0, kColorUsage, 1},
    {0, 24, kFloat2, 0, kTexcoord, 0},
};

} // namespace

CEffectRenderer::~CEffectRenderer()
{
    Release();
}

bool CEffectRenderer::Init(CDX9GraphicsDevice* device)
{
    if (!device)
        return false;
    // Dropping the old objects first lets Init run again on a renderer already in use. When Init
    // fails, whatever was made stays held until Release or the destructor.
    Release();
    device->AddRef();
    m_pDevice = device;
    m_pWhiteTexture = device->CreateTexture(1, 1, 1, FORMAT_A8R8G8B8, 0);
    if (m_pWhiteTexture) {
        void* bits = nullptr;
        if (m_pWhiteTexture->LockRect(&bits, 0, 2) > 0 && bits) {
            // One A8R8G8B8 texel is four bytes, so 0xFF in each gives opaque white.
            std::memset(bits, 0xFF, 4);
            m_pWhiteTexture->GetTexture2D()->UnlockRect(0);
        }
    }
    // The counts 5 and 4 are the row counts of the tables and must change with them.
    m_pBuiltinDeclaration = device->CreateVertexDeclaration(kBuiltinElements, 5);
    m_pExternalDeclaration = device->CreateVertexDeclaration(kExternalElements, 4);
    return m_pWhiteTexture && m_pBuiltinDeclaration && m_pExternalDeclaration;
}

void CEffectRenderer::Release()
{
    for (CDX9VertexDeclaration** slot : {&m_pBuiltinDeclaration, &m_pExternalDeclaration}) {
        if (!*slot)
            continue;
        if (m_pDevice && m_pDevice->GetCurrentDeclaration() == *slot)
            m_pDevice->SetVertexDeclaration(nullptr);
        ReleaseRef(*slot);
    }
    ReleaseRef(m_pWhiteTexture);
    // The device goes last because the loop above still calls it.
    ReleaseRef(m_pDevice);
}

const S_DX9_TEX_ENTRY* CEffectRenderer::GetWhiteEntry() const
{
    return m_pWhiteTexture ? &m_pWhiteTexture->GetEntry() : nullptr;
}

bool CEffectRenderer::Render(S_EFFECT_LIST_BUFFER* buffer, IEffectShader* shader, uint32_t stencilMask)
{
    if (!m_pDevice || !buffer || !buffer->pStream)
        return false;
    CDX9GraphicsDevice* d = m_pDevice;
    // A copy, taken before the first Set call, so the changes below cannot alter what is restored
    // at the end.
    const S_DX9_RENDER_STATES saved = d->GetStates();

    // The vertex layout depends only on whether a shader was passed; null selects the built-in
    // shader together with its own declaration.
    if (shader) {
        d->SetVertexDeclaration(m_pExternalDeclaration);
    } else {
        d->SetVertexDeclaration(m_pBuiltinDeclaration);
        shader = &m_BuiltinShader;
    }
    d->SetAlphaBlendEnable(0, true);
    d->SetZWriteEnable(false);
    d->SetAlphaFunc(4, 1);
    d->SetAlphaTestEnable(true);
    d->SetCullMode(D3DCULL_NONE);
    d->SetVertexStream(0, buffer->pStream, sizeof(S_EFFECT_VERTEX), 0);

    const bool ok = shader->Begin(this, buffer->camera, buffer->fog, stencilMask, buffer->anListWords[1]);
    // End is paired with a successful Begin only, while the restoring below runs either way. It
    // includes the blend mode, which this method does not set itself, but leaves the vertex
    // declaration and stream as bound here.
    if (ok) {
        DrawBatches(buffer, shader);
        shader->End(this);
    }

    d->SetZWriteEnable(saved.bZWrite != 0);
    d->SetAlphaBlendEnable(0, saved.abAlphaBlend[0] != 0);
    d->SetAlphaTestEnable(saved.bAlphaTest != 0);
    d->SetAlphaFunc(saved.nAlphaFunc, saved.nAlphaRef);
    d->SetBlendMode(saved.nBlendMode);
    d->SetCullMode(saved.nCullMode);
    return ok;
}

// Keeps the batches in build order and opens a new state only where neighbours differ. States 1,
// 1, 2 give BeginState(1), two draws, EndState, BeginState(2), one draw, EndState; states 1, 2, 1
// open three times.
void CEffectRenderer::DrawBatches(const S_EFFECT_LIST_BUFFER* buffer, IEffectShader* shader)
{
    const uint32_t n = buffer->build.nBatchCount;
    if (n == 0 || !buffer->build.pBatches)
        return;
    const S_EFFECT_BATCH* batches = buffer->build.pBatches;
    uint32_t state = batches[0].nShaderState;
    // BeginState must come before DrawBatch, since it selects the callback that DrawBatch calls.
    // Opening the first state outside the loop avoids needing a reserved "no state" value.
    shader->BeginState(this, state);
    shader->DrawBatch(this, batches[0]);
    for (uint32_t i = 1; i < n; ++i) {
        if (batches[i].nShaderState != state) {
            shader->EndState(this);
            state = batches[i].nShaderState;
            shader->BeginState(this, state);
        }
        shader->DrawBatch(this, batches[i]);
    }
    shader->EndState(this);
}

} // namespace qel2
