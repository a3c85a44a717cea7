// The 2D batch of CDX9GraphicsDevice: screen-space quads and triangles collected in one dynamic
// vertex and index buffer and drawn with one call per run of equal state.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include "Client/3D_Engine/Device/DX9GraphicsDeviceLocal.h"

namespace qel2 {

namespace {

// Highest start position at which a quad or a triangle may still be appended. A quad started at
// 1018 fills vertices 1018 to 1021 and a triangle started at 1021 fills 1021 to 1023, so indices
// stay below 1024.
constexpr uint32_t kQuadVertexLimit = 1018;
constexpr uint32_t kTriangleVertexLimit = 1021;
// From this position on, Lock2D starts again at vertex 0 with a discard lock. It lies below both
// limits, so a batch flushed for lack of room restarts at 0.
constexpr uint32_t kRecycleVertex = 960;

// Packs the channels as a D3DCOLOR, alpha in the top byte: a = 255, r = 16, g = 32, b = 48 gives
// 0xFF102030.
uint32_t ColorFromBytes(const S_DX9_COLOR_BYTES& c)
{
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) |
           c.b;
}

} // namespace

// Returns false before touching any state when no targets are set, no device exists or a 2D pass
// is already open, so passes cannot nest. After a success End2D must follow, because it puts back
// the shaders, depth, cull and clip states changed here.
bool CDX9GraphicsDevice::Begin2D()
{
    if (!m_pCurrentTargets || m_b2D || !m_pD3DDevice)
        return false;
    m_b2D = true;
    m_nFirstVertex = 0;
    m_nFirstIndex = 0;
    m_b2DBindBuffers = true;

    // The 3D shaders are held with a reference each while the pass replaces them; End2D binds them
    // again.
    ReleaseRef(m_pSaved2DVertexShader);
    ReleaseRef(m_pSaved2DPixelShader);
    m_pSaved2DVertexShader = m_pVertexShader;
    if (m_pSaved2DVertexShader)
        m_pSaved2DVertexShader->AddRef();
    m_pSaved2DPixelShader = m_pPixelShader;
    if (m_pSaved2DPixelShader)
        m_pSaved2DPixelShader->AddRef();
    if (m_pPixelShader) {
        FlushBatch();
        ReleaseRef(m_pPixelShader);
        m_Sent.SetPixelShader(nullptr);
    }
    m_pApplied2DPixelShader = nullptr;

    m_b2DRestoreZEnable = false;
    m_b2DRestoreZWrite = false;
    // The restore flags are set only for depth states that were on, so End2D does not turn on
    // anything the 3D code had off.
    if (GetCurrentDepthTarget()) {
        if (m_States.bZEnable) {
            m_Sent.SetRenderState(D3DRS_ZENABLE, FALSE);
            m_States.bZEnable = 0;
            m_States.bAppliedZEnable = 0;
            m_b2DRestoreZEnable = true;
        }
        if (m_States.bZWrite) {
            m_Sent.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            m_States.bZWrite = 0;
            m_States.bAppliedZWrite = 0;
            m_b2DRestoreZWrite = true;
        }
    }
    // Culling and clip planes change on the device only. m_States keeps the 3D values, and End2D
    // sends them again from there.
    if (m_States.nCullMode != D3DCULL_NONE)
        m_Sent.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (m_States.nClipWord != 0)
        m_Sent.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);

    // Only the arguments are fixed here; Apply2DPixelFunction picks the operations that combine
    // texture and diffuse colour at flush time.
    m_Sent.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Sent.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_Sent.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_Sent.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    // With a 2D vertex shader the layout is known at once. Without one the choice waits for the
    // next flush, where Choose2DDeclaration looks at the viewport in force then.
    SetVertexShader(m_p2DVertexShader);
    if (m_p2DVertexShader) {
        m_Sent.SetVertexDeclaration(m_p2DDeclTransformed);
        m_b2DChooseDecl = false;
    } else {
        m_b2DChooseDecl = true;
    }
    return true;
}

void CDX9GraphicsDevice::End2D()
{
    if (!m_b2D)
        return;
    // Pending primitives must be drawn while the 2D states are still in force, so this comes
    // before anything is restored.
    FlushBatch();
    if (m_States.nClipWord != 0) {
        DWORD packed = 0;
        // The clip word has four bits per plane, D3DRS_CLIPPLANEENABLE one. The value 2 in field k
        // lands on bit k: a word of 0x22 gives 1 for k = 0 and 2 for k = 1, packed 3.
        for (uint32_t k = 0; k < 6; ++k) {
            const uint32_t field = (m_States.nClipWord >> (4 * k)) & 0xF;
            packed |= (k == 0) ? (field >> 1) : (field << (k - 1));
        }
        m_Sent.SetRenderState(D3DRS_CLIPPLANEENABLE, packed);
    }
    if (m_b2DRestoreZEnable) {
        // With targets but no depth target, only the wanted value is recorded; bAppliedZEnable
        // stays 0 because the device still has depth testing off.
        if (!m_pCurrentTargets || GetCurrentDepthTarget()) {
            m_Sent.SetRenderState(D3DRS_ZENABLE, TRUE);
            m_States.bZEnable = 1;
            m_States.bAppliedZEnable = 1;
        } else {
            m_States.bZEnable = 1;
        }
        m_b2DRestoreZEnable = false;
    }
    if (m_b2DRestoreZWrite) {
        SetZWriteEnable(true);
        m_b2DRestoreZWrite = false;
    }
    if (m_States.nCullMode != D3DCULL_NONE)
        m_Sent.SetRenderState(D3DRS_CULLMODE, m_States.nCullMode);
    // A custom 2D pixel shader is bound behind the cache; take it off again.
    if (m_pApplied2DPixelShader) {
        m_Sent.SetPixelShader(nullptr);
        m_pApplied2DPixelShader = nullptr;
    }
    // The pass sent its own layout and buffers without changing the members that describe the 3D
    // bindings, so those members are the source for the restore.
    m_Sent.SetVertexDeclaration(m_pDeclaration ? m_pDeclaration->m_pDecl : nullptr);
    const S_DX9_STREAM_BINDING& s0 = m_aStreams[0];
    m_Sent.SetStreamSource(0, s0.pStream ? s0.pStream->m_pBuffer : nullptr, s0.nOffset, s0.nStride);
    m_Sent.SetIndices(m_pIndexStream ? m_pIndexStream->m_pBuffer : nullptr);

    m_b2D = false;
    // The 3D bindings are back: a later flush must bind the 2D buffers and layout again.
    m_b2DBindBuffers = true;
    m_b2DChooseDecl = true;
    SetVertexShader(m_pSaved2DVertexShader);
    SetPixelShader(m_pSaved2DPixelShader);
    ReleaseRef(m_pSaved2DVertexShader);
    ReleaseRef(m_pSaved2DPixelShader);
}

// Records the shader and holds a reference to it. Begin2D binds it and chooses the vertex layout
// by whether it is null.
void CDX9GraphicsDevice::Set2DVertexShader(CDX9HLVertexShader* shader)
{
    if (shader == m_p2DVertexShader)
        return;
    if (shader)
        shader->AddRef();
    ReleaseRef(m_p2DVertexShader);
    m_p2DVertexShader = shader;
}

// Functions 0 to 4 select fixed texture stage operations, 5 the custom shader; larger values are
// ignored. Pending primitives are flushed before a change, so they are drawn with the function
// they were added under. A null custom shader keeps the earlier one.
void CDX9GraphicsDevice::SetPixelFunction(uint32_t function, CDX9HLPixelShader* custom)
{
    if (function > 5)
        return;
    if (m_States.nPixelFunction2D != function) {
        FlushBatch();
        m_States.nPixelFunction2D = static_cast<uint8_t>(function);
    }
    if (custom && custom != m_pCustom2DPixelShader) {
        FlushBatch();
        custom->AddRef();
        ReleaseRef(m_pCustom2DPixelShader);
        m_pCustom2DPixelShader = custom;
    }
}

// Direct3D does not shift pretransformed vertices by the viewport origin, so that layout is used
// only when the viewport starts at 0,0 or there is none. Otherwise the fixed-function transform
// places positions relative to the viewport.
void CDX9GraphicsDevice::Choose2DDeclaration()
{
    m_b2DChooseDecl = false;
    const CDX9Surface* s = m_pViewportSurface;
    if (!s || (s->m_Viewport.nX == 0 && s->m_Viewport.nY == 0)) {
        m_Sent.SetVertexDeclaration(m_p2DDeclPretransformed);
        return;
    }
    m_Sent.SetVertexDeclaration(m_p2DDeclTransformed);
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    // Maps pixels to clip space with y pointing down. At width 800, x = 0 gives -1, x = 400 gives
    // 0 and x = 800 gives 1; y runs from 1 at the top to -1 at the full height.
    D3DMATRIX world = {};
    world._11 = 2.0f / static_cast<float>(s->m_Viewport.nWidth);
    world._22 = -2.0f / static_cast<float>(s->m_Viewport.nHeight);
    world._33 = 1.0f;
    world._41 = -1.0f;
    world._42 = 1.0f;
    world._44 = 1.0f;
    m_pD3DDevice->SetTransform(D3DTS_VIEW, &identity);
    m_pD3DDevice->SetTransform(D3DTS_PROJECTION, &identity);
    m_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
    m_Sent.SetRenderState(D3DRS_VERTEXBLEND, 0);
    m_Sent.SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Sent.SetRenderState(D3DRS_COLORVERTEX, TRUE);
}

void CDX9GraphicsDevice::Apply2DPixelFunction()
{
    const uint32_t f = m_States.nPixelFunction2D;
    // m_pApplied2DPixelShader remembers what was bound, so an unchanged shader is not sent again
    // and End2D knows whether there is one to take off.
    if (f == 5) {
        IDirect3DPixelShader9* ps = m_pCustom2DPixelShader ? m_pCustom2DPixelShader->m_pShader : nullptr;
        if (ps != m_pApplied2DPixelShader) {
            m_Sent.SetPixelShader(ps);
            m_pApplied2DPixelShader = ps;
        }
        return;
    }
    if (m_pApplied2DPixelShader) {
        m_Sent.SetPixelShader(nullptr);
        m_pApplied2DPixelShader = nullptr;
    }
    // Indexed by function. 0 disables the stage, leaving the diffuse colour; 1 and 2 multiply
    // colour by texture, 2 with doubling; 3 and 4 do the same for colour and alpha.
    static const DWORD kColorOps[5] = {D3DTOP_DISABLE, D3DTOP_MODULATE, D3DTOP_MODULATE2X, D3DTOP_MODULATE,
                                       D3DTOP_MODULATE2X};
    static const DWORD kAlphaOps[5] = {D3DTOP_DISABLE, D3DTOP_DISABLE, D3DTOP_DISABLE, D3DTOP_MODULATE,
                                       D3DTOP_MODULATE2X};
    m_Sent.SetTextureStageState(0, D3DTSS_COLOROP, kColorOps[f]);
    m_Sent.SetTextureStageState(0, D3DTSS_ALPHAOP, kAlphaOps[f]);
}

// Keeps both buffers locked from the first primitive of a batch until FlushBatch, so later
// primitives are only copied. The limit bounds the position where the next primitive starts, not
// where it ends.
bool CDX9GraphicsDevice::Lock2D(uint32_t vertices, uint32_t limit)
{
    (void)vertices;
    if (m_nFirstVertex + m_nBatchVertices > limit || m_nBatchType != D3DPT_TRIANGLELIST) {
        FlushBatch();
        m_nBatchType = D3DPT_TRIANGLELIST;
    }
    if (m_pLockedVertices)
        return true;
    if (!m_p2DVertexBuffer || !m_p2DIndexBuffer)
        return false;
    void* pv = nullptr;
    void* pi = nullptr;
    // Earlier draws may still read the vertices before m_nFirstVertex, so the tail is locked with
    // NOOVERWRITE, a promise to leave them alone. At 0, or from 960 on, DISCARD asks for fresh
    // storage and both positions return to 0.
    if (m_nFirstVertex > 0 && m_nFirstVertex < kRecycleVertex) {
        const UINT vOff = m_nFirstVertex * sizeof(S_DX9_VERTEX_2D);
        const UINT iOff = m_nFirstIndex * 2;
        if (FAILED(m_p2DVertexBuffer->Lock(vOff, k2DVertexBufferBytes - vOff, &pv, D3DLOCK_NOOVERWRITE)))
            return false;
        if (FAILED(m_p2DIndexBuffer->Lock(iOff, k2DIndexBufferBytes - iOff, &pi, D3DLOCK_NOOVERWRITE))) {
            // Either both buffers are locked or neither is: FlushBatch takes a set
            // m_pLockedVertices to mean that both need unlocking.
            m_p2DVertexBuffer->Unlock();
            return false;
        }
    } else {
        m_nFirstVertex = 0;
        m_nFirstIndex = 0;
        if (FAILED(m_p2DVertexBuffer->Lock(0, 0, &pv, D3DLOCK_DISCARD)))
            return false;
        if (FAILED(m_p2DIndexBuffer->Lock(0, 0, &pi, D3DLOCK_DISCARD))) {
            m_p2DVertexBuffer->Unlock();
            return false;
        }
    }
    m_pLockedVertices = static_cast<S_DX9_VERTEX_2D*>(pv);
    m_pLockedIndices = static_cast<uint16_t*>(pi);
    return true;
}

bool CDX9GraphicsDevice::Append2D(const S_DX9_VERTEX_2D* v, uint32_t count, bool quad)
{
    if (!Lock2D(count, quad ? kQuadVertexLimit : kTriangleVertexLimit))
        return false;
    // Index values count from the start of the buffer, but the locked pointers already begin at
    // the batch. With 8 vertices drawn earlier and 4 pending, base is 12 while the copy starts at
    // element 4.
    const uint16_t base = static_cast<uint16_t>(m_nFirstVertex + m_nBatchVertices);
    S_DX9_VERTEX_2D* dv = m_pLockedVertices + m_nBatchVertices;
    uint16_t* di = m_pLockedIndices + m_nBatchIndices;
    for (uint32_t i = 0; i < count; ++i)
        dv[i] = v[i];
    if (quad) {
        // Corners come as top left, top right, bottom left, bottom right. A base of 12 gives the
        // triangles 12, 14, 15 and 12, 15, 13, which share a diagonal.
        di[0] = base;
        di[1] = static_cast<uint16_t>(base + 2);
        di[2] = static_cast<uint16_t>(base + 3);
        di[3] = base;
        di[4] = static_cast<uint16_t>(base + 3);
        di[5] = static_cast<uint16_t>(base + 1);
        m_nBatchVertices += 4;
        m_nBatchIndices += 6;
        m_nBatchTriangles += 2;
    } else {
        di[0] = base;
        di[1] = static_cast<uint16_t>(base + 1);
        di[2] = static_cast<uint16_t>(base + 2);
        m_nBatchVertices += 3;
        m_nBatchIndices += 3;
        m_nBatchTriangles += 1;
    }
    return true;
}

// Draws the collected primitives and starts the next batch behind them. With nothing locked it
// returns at once, so state changes can call it without a check.
void CDX9GraphicsDevice::FlushBatch()
{
    if (!m_pLockedVertices)
        return;
    ApplyTargets();
    Apply2DPixelFunction();
    // The buffers must be unlocked before the draw reads them. Clearing the pointers makes the
    // next Append2D lock again.
    m_p2DVertexBuffer->Unlock();
    m_p2DIndexBuffer->Unlock();
    m_pLockedVertices = nullptr;
    m_pLockedIndices = nullptr;
    if (m_b2DChooseDecl)
        Choose2DDeclaration();
    if (m_b2DBindBuffers) {
        m_Sent.SetIndices(m_p2DIndexBuffer);
        m_Sent.SetStreamSource(0, m_p2DVertexBuffer, 0, sizeof(S_DX9_VERTEX_2D));
        m_b2DBindBuffers = false;
    }
    // The indices are absolute, so the base vertex is 0 and m_nFirstVertex only names the lowest
    // vertex used.
    if (m_nBatchTriangles > 0)
        m_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, m_nFirstVertex, m_nBatchVertices, m_nFirstIndex,
                                           m_nBatchTriangles);
    m_nFirstVertex += m_nBatchVertices;
    m_nFirstIndex += m_nBatchIndices;
    m_nBatchVertices = 0;
    m_nBatchIndices = 0;
    m_nBatchTriangles = 0;
    ++m_nBatchFlushes;
}

// Takes positions unshifted and colours already in D3DCOLOR order; the other quad methods do both
// conversions before calling it.
bool CDX9GraphicsDevice::DrawQuad2D(const S_DX9_POINT2 pos[4], const S_DX9_POINT2 uv[4], const uint32_t argb[4],
                                    float z)
{
    S_DX9_VERTEX_2D v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {pos[i].x, pos[i].y, z, 1.0f, argb[i], uv[i].x, uv[i].y};
    return Append2D(v, 4, true);
}

bool CDX9GraphicsDevice::DrawRect2D(const S_DX9_RECTF& rect, const S_DX9_RECTF& uv, uint32_t abgr, float z)
{
    // Direct3D 9 puts pixel centres on whole coordinates, so half a pixel is taken off to line
    // texels up with pixels: edges 0 and 64 become -0.5 and 63.5.
    const S_DX9_POINT2 pos[4] = {{rect.fLeft - 0.5f, rect.fTop - 0.5f},
                                 {rect.fRight - 0.5f, rect.fTop - 0.5f},
                                 {rect.fLeft - 0.5f, rect.fBottom - 0.5f},
                                 {rect.fRight - 0.5f, rect.fBottom - 0.5f}};
    const S_DX9_POINT2 tc[4] = {{uv.fLeft, uv.fTop}, {uv.fRight, uv.fTop}, {uv.fLeft, uv.fBottom}, {uv.fRight, uv.fBottom}};
    const uint32_t c = SwapRedBlue(abgr);
    const uint32_t colors[4] = {c, c, c, c};
    return DrawQuad2D(pos, tc, colors, z);
}

bool CDX9GraphicsDevice::DrawQuadCorners2D(const S_DX9_POINT2 pos[4], const S_DX9_POINT2 uv[4], uint32_t abgr, float z)
{
    S_DX9_POINT2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {pos[i].x - 0.5f, pos[i].y - 0.5f};
    const uint32_t c = SwapRedBlue(abgr);
    const uint32_t colors[4] = {c, c, c, c};
    return DrawQuad2D(p, uv, colors, z);
}

bool CDX9GraphicsDevice::DrawQuadColors2D(const S_DX9_POINT2 pos[4], const S_DX9_POINT2 uv[4],
                                          const S_DX9_COLOR_BYTES colors[4], float z)
{
    S_DX9_POINT2 p[4];
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = {pos[i].x - 0.5f, pos[i].y - 0.5f};
        c[i] = ColorFromBytes(colors[i]);
    }
    return DrawQuad2D(p, uv, c, z);
}

bool CDX9GraphicsDevice::DrawTriangle2D(const S_DX9_POINT2 pos[3], const S_DX9_POINT2 uv[3],
                                        const S_DX9_COLOR_BYTES colors[3], float z)
{
    S_DX9_VERTEX_2D v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = {pos[i].x - 0.5f, pos[i].y - 0.5f, z, 1.0f, ColorFromBytes(colors[i]), uv[i].x, uv[i].y};
    return Append2D(v, 3, false);
}

} // namespace qel2
