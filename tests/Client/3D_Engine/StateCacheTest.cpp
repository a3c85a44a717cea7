/*
 * Checks that the Direct3D 9 device wrapper keeps a cache of its states and calls Direct3D only
 * when something really changes. The tests drive m_pDevice, while m_pCounting counts the calls
 * that get through and its Real() device tells what the runtime holds. The usual order is to bring
 * the cache to a known value, call ResetCounts, make one change and compare the counts. Further
 * tests cover what a reset sends again, how textures and streams are bound and let go, and how
 * draws are counted.
 */
#include "DeviceFixture.h"

#include <cstring>
#include <functional>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

// Asks the runtime's device and not the wrapper's cache, so a state that was only recorded is not
// mistaken for one that was sent. The odd start value keeps a failed query from passing as a real
// state.
DWORD GetState(test3d::CCountingDevice* d, D3DRENDERSTATETYPE s)
{
    DWORD v = 0xDEADBEEF;
    d->Real()->GetRenderState(s, &v);
    return v;
}

// Direct3D takes float render states as the raw bits in a DWORD, so 1.5f is compared as
// 0x3FC00000. memcpy reads the bits without breaking the aliasing rules.
DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

} // namespace

TEST_F(DeviceTest, RedundantStateSetsReachDirect3DZeroTimesAndChangedOnesOnce)
{
    // Each setter must map 0 and 1 to different states, or the second half of the check would see
    // no change. For the clip planes, 0x2 enables plane 0 and 0x20 plane 1.
    struct Case {
        const char* name;
        std::function<void(CDX9GraphicsDevice*, int)> set; // value 0 or 1
        D3DRENDERSTATETYPE state;
    } cases[] = {
        {"alpha blend", [](CDX9GraphicsDevice* d, int v) { d->SetAlphaBlendEnable(0, v != 0); }, D3DRS_ALPHABLENDENABLE},
        {"scissor", [](CDX9GraphicsDevice* d, int v) { d->SetScissorTestEnable(v != 0); }, D3DRS_SCISSORTESTENABLE},
        {"z func", [](CDX9GraphicsDevice* d, int v) { d->SetZFunc(v ? 1 : 6); }, D3DRS_ZFUNC},
        {"alpha test", [](CDX9GraphicsDevice* d, int v) { d->SetAlphaTestEnable(v != 0); }, D3DRS_ALPHATESTENABLE},
        {"cull", [](CDX9GraphicsDevice* d, int v) { d->SetCullMode(v ? D3DCULL_CW : D3DCULL_CCW); }, D3DRS_CULLMODE},
        {"fill", [](CDX9GraphicsDevice* d, int v) { d->SetFillMode(v ? D3DFILL_WIREFRAME : D3DFILL_POINT); }, D3DRS_FILLMODE},
        {"shade", [](CDX9GraphicsDevice* d, int v) { d->SetShadeMode(v ? D3DSHADE_FLAT : D3DSHADE_PHONG); }, D3DRS_SHADEMODE},
        {"stencil", [](CDX9GraphicsDevice* d, int v) { d->SetStencilEnable(v != 0); }, D3DRS_STENCILENABLE},
        {"clip", [](CDX9GraphicsDevice* d, int v) { d->SetClipPlaneEnable(v ? 0x2 : 0x20); }, D3DRS_CLIPPLANEENABLE},
        {"point size", [](CDX9GraphicsDevice* d, int v) { d->SetPointSize(v ? 3.0f : 5.0f); }, D3DRS_POINTSIZE},
        {"sprites", [](CDX9GraphicsDevice* d, int v) { d->SetPointSpriteEnable(v != 0); }, D3DRS_POINTSPRITEENABLE},
        {"z write", [](CDX9GraphicsDevice* d, int v) { d->SetZWriteEnable(v != 0); }, D3DRS_ZWRITEENABLE},
        {"z enable", [](CDX9GraphicsDevice* d, int v) { d->SetZEnable(v != 0); }, D3DRS_ZENABLE},
        {"stencil write mask", [](CDX9GraphicsDevice* d, int v) { d->SetStencilWriteMask(v ? 0xF : 0xF0); },
         D3DRS_STENCILWRITEMASK},
    };
    for (const Case& c : cases) {
        // Setting 0 and then 1 leaves the cache at value 1 whatever the device started with, so
        // the repeated 1 below is surely redundant.
        c.set(m_pDevice, 0);
        c.set(m_pDevice, 1);
        m_pCounting->ResetCounts();
        c.set(m_pDevice, 1);
        EXPECT_EQ(m_pCounting->TotalCalls(), 0) << c.name << " unchanged";
        c.set(m_pDevice, 0);
        EXPECT_EQ(m_pCounting->RenderStateCalls(c.state), 1) << c.name << " changed";
        // The total is checked beside the single state so that an extra call to some other state
        // is caught too.
        EXPECT_EQ(m_pCounting->TotalCalls(), 1) << c.name << " changed";
    }
}

TEST_F(DeviceTest, BlendModeSendsOnlyTheChangedFields)
{
    m_pCounting->ResetCounts();
    // Sends nothing because a fresh device already holds the standard mode.
    m_pDevice->SetBlendMode(kStandardBlendMode);
    EXPECT_EQ(m_pCounting->TotalCalls(), 0);
    // Destination factor 1 (ONE) instead of 5.
    m_pDevice->SetBlendMode((kStandardBlendMode & ~(0x3Fu << 20)) | (1u << 20));
    // The destination factor is the 6-bit field at bit 20; clearing it and putting in 1 leaves the
    // other fields alone, so one call is enough.
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_DESTBLEND), 1);
    EXPECT_EQ(m_pCounting->TotalCalls(), 1);
    EXPECT_EQ(GetState(m_pCounting, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    // Bits that are not sent still count as a change of the word.
    m_pCounting->ResetCounts();
    // Flips bit 0x80 only. No render state depends on it, yet the cached word must take the new
    // value in full.
    m_pDevice->SetBlendMode(((kStandardBlendMode & ~(0x3Fu << 20)) | (1u << 20)) ^ 0x80);
    EXPECT_EQ(m_pCounting->TotalCalls(), 0);
    EXPECT_EQ(m_pDevice->GetStates().nBlendMode, (((kStandardBlendMode & ~(0x3Fu << 20)) | (1u << 20)) ^ 0x80));
}

TEST_F(DeviceTest, StencilSettersSendOnlyWhatChanged)
{
    // Puts a known function in the cache first, so that the change to 2 is certain to be one.
    m_pDevice->SetStencilFunc(7, 0, 0xFFFFFFFF);
    m_pCounting->ResetCounts();
    m_pDevice->SetStencilFunc(2, 0, 0xFFFFFFFF);
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_STENCILFUNC), 1);
    EXPECT_EQ(m_pCounting->TotalCalls(), 1);
    // The engine's number is one less than Direct3D's here: 2 becomes D3DCMP_EQUAL, which is 3.
    EXPECT_EQ(GetState(m_pCounting, D3DRS_STENCILFUNC), static_cast<DWORD>(D3DCMP_EQUAL));
    m_pCounting->ResetCounts();
    // The first operation is 0 already, so only the other two are sent. They are also shifted by
    // one: 2 becomes REPLACE (3) and 3 becomes INCRSAT (4).
    m_pDevice->SetStencilOps(0, 2, 3);
    EXPECT_EQ(m_pCounting->TotalCalls(), 2);
    EXPECT_EQ(GetState(m_pCounting, D3DRS_STENCILZFAIL), static_cast<DWORD>(D3DSTENCILOP_REPLACE));
    EXPECT_EQ(GetState(m_pCounting, D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_INCRSAT));
}

TEST_F(DeviceTest, ClipWordIsPackedOneBitPerEnabledPlane)
{
    // The engine's word has four bits per plane, with the enable flag at bit 1 of each group: bits
    // 1, 13 and 21 are planes 0, 3 and 5. Direct3D wants one bit per plane, so 1 + 8 + 32 = 0x29.
    m_pDevice->SetClipPlaneEnable(0x202002); // planes 0, 3 and 5 enabled
    EXPECT_EQ(GetState(m_pCounting, D3DRS_CLIPPLANEENABLE), 0x29u);
}

TEST_F(DeviceTest, ZEnableWithoutADepthSurfaceIsOnlyRecordedUntilOneIsApplied)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    // Turned off while the normal targets are in place, so that turning it on later is a real
    // change.
    m_pDevice->SetZEnable(false);
    CDX9Texture* rt = m_pDevice->CreateRenderTargetTexture(16, 16, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(rt, nullptr);
    CDX9Surface* level = rt->GetLevelSurface(0);
    ASSERT_TRUE(m_pDevice->PushColorTargets(&level, 1, true));
    // Pushing only records the targets; applying them puts the colour target without depth into
    // use, and the next steps depend on that.
    m_pDevice->ApplyTargets();
    m_pCounting->ResetCounts();
    m_pDevice->SetZEnable(true);
    // The wrapper notes the wish, but the runtime must still say FALSE while there is no depth
    // surface.
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ZENABLE), 0);
    EXPECT_EQ(GetState(m_pCounting, D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
    // Brings back the earlier targets with their depth surface. Applying them is what sends the
    // state recorded above, once.
    m_pDevice->PopTargets();
    m_pDevice->ApplyTargets();
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ZENABLE), 1);
    EXPECT_EQ(GetState(m_pCounting, D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
    m_pDevice->EndScene();
    rt->Release();
}

TEST_F(DeviceTest, AlphaFuncFlushesThePendingBatchEvenWhenUnchanged)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->Begin2D());
    const S_DX9_RECTF r = {0, 0, 8, 8}, uv = {0, 0, 1, 1};
    // Leaves the rectangle in a locked batch that has not been drawn yet.
    ASSERT_TRUE(m_pDevice->DrawRect2D(r, uv, 0xFFFFFFFF, 0.0f));
    EXPECT_TRUE(m_pDevice->IsBatchLocked());
    m_pCounting->ResetCounts();
    // A copy of the states, so the next call passes the very values that are already set.
    const S_DX9_RENDER_STATES before = m_pDevice->GetStates();
    m_pDevice->SetAlphaFunc(before.nAlphaFunc, before.nAlphaRef);
    EXPECT_FALSE(m_pDevice->IsBatchLocked());
    // The flush draws the waiting rectangle, although neither alpha state is sent.
    EXPECT_EQ(m_pCounting->Calls("DrawIndexedPrimitive"), 1);
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ALPHAFUNC), 0);
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ALPHAREF), 0);
    m_pDevice->End2D();
    m_pDevice->EndScene();
}

TEST_F(DeviceTest, VertexStreamRebindsOnANewOffsetOnly)
{
    CDX9VertexStream* s = m_pDevice->CreateVertexStream(nullptr, 256, 0);
    ASSERT_NE(s, nullptr);
    m_pCounting->ResetCounts();
    // The first call binds the stream and takes a reference; the second has the same stream,
    // stride and offset and is dropped.
    m_pDevice->SetVertexStream(0, s, 16, 0);
    m_pDevice->SetVertexStream(0, s, 16, 0);
    EXPECT_EQ(m_pCounting->Calls("SetStreamSource"), 1);
    EXPECT_EQ(s->GetRefCount(), 2);
    // A new offset must reach Direct3D even though the stream is the same. The count stays at 2,
    // so rebinding does not pile up references.
    m_pDevice->SetVertexStream(0, s, 16, 32);
    EXPECT_EQ(m_pCounting->Calls("SetStreamSource"), 2);
    EXPECT_EQ(s->GetRefCount(), 2);
    // Clearing the slot gives back the reference it held, which leaves only the creator's.
    m_pDevice->SetVertexStream(0, nullptr, 0, 0);
    EXPECT_EQ(m_pCounting->Calls("SetStreamSource"), 2); // clearing sends nothing
    EXPECT_EQ(s->GetRefCount(), 1);
    s->Release();
}

TEST_F(DeviceTest, ApplyAllStatesAfterResetSendsTheWholeCache)
{
    // These three values are set so that the checks at the end can tell the cache's contents from
    // the runtime's defaults.
    m_pDevice->SetCullMode(D3DCULL_CW);
    m_pDevice->SetZFunc(1);
    m_pDevice->SetStencilFunc(2, 5, 0xFF);
    m_pCounting->ResetCounts();
    // A Direct3D reset puts the runtime's states back to their defaults, so the wrapper has to
    // send its whole cache again or the two would disagree.
    ASSERT_TRUE(m_pDevice->Reset(m_Present, false));
    const D3DRENDERSTATETYPE all[] = {
        D3DRS_CULLMODE,      D3DRS_FILLMODE,         D3DRS_SHADEMODE,     D3DRS_SCISSORTESTENABLE, D3DRS_STENCILFUNC,
        D3DRS_STENCILREF,    D3DRS_STENCILMASK,      D3DRS_STENCILFAIL,   D3DRS_STENCILZFAIL,      D3DRS_STENCILPASS,
        D3DRS_STENCILWRITEMASK, D3DRS_STENCILENABLE, D3DRS_ALPHAFUNC,     D3DRS_ALPHAREF,          D3DRS_ALPHATESTENABLE,
        D3DRS_ZFUNC,         D3DRS_ZENABLE,          D3DRS_ALPHABLENDENABLE, D3DRS_BLENDOP,        D3DRS_SRCBLEND,
        D3DRS_DESTBLEND,     D3DRS_ZWRITEENABLE,     D3DRS_COLORWRITEENABLE, D3DRS_SLOPESCALEDEPTHBIAS,
        D3DRS_DEPTHBIAS,     D3DRS_CLIPPLANEENABLE,  D3DRS_POINTSIZE,     D3DRS_POINTSPRITEENABLE};
    // Exactly one call per state: none would leave a default in place, and two would mean a state
    // is sent twice.
    for (D3DRENDERSTATETYPE s : all)
        EXPECT_EQ(m_pCounting->RenderStateCalls(s), 1) << "state " << s;
    // Sampler states belong to a stage, so each is sent once for every stage.
    EXPECT_EQ(m_pCounting->SamplerStateCalls(D3DSAMP_MAGFILTER), kSamplerStages);
    EXPECT_EQ(m_pCounting->SamplerStateCalls(D3DSAMP_BORDERCOLOR), kSamplerStages);
    EXPECT_EQ(m_pCounting->Calls("SetClipPlane"), 6);
    EXPECT_EQ(GetState(m_pCounting, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(GetState(m_pCounting, D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESS));
    EXPECT_EQ(GetState(m_pCounting, D3DRS_STENCILREF), 5u);
}

TEST_F(DeviceTest, DepthBiasAfterResetFollowsTheMode)
{
    // The values are stored, but in the starting mode a reset sends 0 for both.
    m_pDevice->SetDepthBias(1.5f, 0.25f);
    ASSERT_TRUE(m_pDevice->Reset(m_Present, false));
    EXPECT_EQ(GetState(m_pCounting, D3DRS_SLOPESCALEDEPTHBIAS), 0u);
    EXPECT_EQ(GetState(m_pCounting, D3DRS_DEPTHBIAS), 0u);
    // With mode 1 the same stored values are sent as float bits, with no new call to SetDepthBias.
    m_pDevice->SetDepthBiasMode(1);
    ASSERT_TRUE(m_pDevice->Reset(m_Present, false));
    EXPECT_EQ(GetState(m_pCounting, D3DRS_SLOPESCALEDEPTHBIAS), FloatBits(1.5f));
    EXPECT_EQ(GetState(m_pCounting, D3DRS_DEPTHBIAS), FloatBits(0.25f));
}

TEST_F(DeviceTest, TexContextWithNewFiltersSendsOnlyTheFilterStatesThatChanged)
{
    CDX9Texture* t = m_pDevice->CreateTexture(8, 8, 1, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(t, nullptr);
    // A reference into the texture, so the write to nFilter below changes the very entry that is
    // bound.
    S_DX9_TEX_ENTRY& e = t->GetEntry();
    EXPECT_EQ(e.nMipFilter, 0); // one level: no mip filter
    m_pDevice->SetTexContext(0, &e);
    m_pCounting->ResetCounts();
    m_pDevice->SetTexContext(0, &e);
    EXPECT_EQ(m_pCounting->TotalCalls(), 0);
    e.nFilter = 0x00; // point, point
    // The entry's address has not changed, so the cache must compare the filter values and not
    // just the pointer.
    m_pDevice->SetTexContext(0, &e);
    // The device still holds the texture and the mip filter: neither is sent again.
    EXPECT_EQ(m_pCounting->Calls("SetTexture"), 0);
    EXPECT_EQ(m_pCounting->SamplerStateCalls(D3DSAMP_MAGFILTER), 1);
    EXPECT_EQ(m_pCounting->SamplerStateCalls(D3DSAMP_MINFILTER), 1);
    EXPECT_EQ(m_pCounting->SamplerStateCalls(D3DSAMP_MIPFILTER), 0);
    EXPECT_EQ(m_pCounting->SamplerStateCalls(D3DSAMP_ADDRESSU), 0);
    EXPECT_EQ(m_pCounting->SamplerStateCalls(D3DSAMP_MIPMAPLODBIAS), 0);
    DWORD v = 0;
    m_pCounting->Real()->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
    t->Release();
}

TEST_F(DeviceTest, DestroyingATextureUnbindsItFromEveryStage)
{
    CDX9Texture* t = m_pDevice->CreateTexture(8, 8, 3, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetEntry().nMipFilter, 2); // several levels: linear
    // Binds two stages that are not neighbours, so that the release has to search past the empty
    // ones between them.
    m_pDevice->SetTexContext(0, &t->GetEntry());
    m_pDevice->SetTexContext(3, &t->GetEntry());
    // Null must not match the empty stages, or they would be counted as unbound.
    EXPECT_EQ(m_pDevice->UnbindTexture(nullptr), 0u);
    m_pCounting->ResetCounts();
    t->Release();
    // One call for each of the two stages that held the texture.
    EXPECT_EQ(m_pCounting->Calls("SetTexture"), 2);
    EXPECT_EQ(m_pDevice->GetSamplerCache(0).pTexture, nullptr);
    EXPECT_EQ(m_pDevice->GetSamplerCache(3).pTexture, nullptr);
    IDirect3DBaseTexture9* bound = nullptr;
    m_pCounting->Real()->GetTexture(3, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(DeviceTest, InstancedDrawLeavesEveryUsedStreamAtFrequencyOne)
{
    const float verts[12] = {};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    CDX9VertexStream* geometry = m_pDevice->CreateVertexStream(verts, sizeof(verts), 0);
    CDX9VertexStream* instances = m_pDevice->CreateVertexStream(verts, sizeof(verts), 0);
    CDX9IndexStream* indices = m_pDevice->CreateIndexStream(idx, sizeof(idx), 1, 0);
    ASSERT_TRUE(geometry && instances && indices);
    instances->SetFrequencyClass(0);
    // The indices use vertices 0 to 3, and four vertices of 12 bytes fill the 48-byte stream
    // exactly. Both fields have to be set by hand here before the draw.
    indices->m_nMinVertexIndex = 0;
    indices->m_nVertexCount = 4;
    // The first member is the stream number: the position comes from stream 0 and the second
    // element from stream 1, so the draw uses both slots.
    const S_DX9_VERTEX_ELEMENT el[2] = {{0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0}, {1, 0, 2, 0, D3DDECLUSAGE_TEXCOORD, 1}};
    CDX9VertexDeclaration* decl = m_pDevice->CreateVertexDeclaration(el, 2);
    ASSERT_NE(decl, nullptr);
    m_pDevice->SetVertexDeclaration(decl);
    m_pDevice->SetVertexStream(0, geometry, 12, 0);
    m_pDevice->SetVertexStream(1, instances, 12, 0);
    m_pDevice->SetIndexStream(indices);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0, 1.0f, 0));
    m_pCounting->ResetCounts();
    m_pDevice->DrawInstanced(3, 5);
    // Two calls for each of the two streams: one before the draw and one after it to put the
    // frequency back to 1. A value left behind would carry over into later draws.
    EXPECT_EQ(m_pCounting->Calls("SetStreamSourceFreq"), 4);
    EXPECT_EQ(m_pCounting->Calls("DrawIndexedPrimitive"), 1);
    EXPECT_EQ(m_pDevice->GetDrawCalls(), 1u);
    m_pDevice->EndScene();
    for (UINT slot = 0; slot < 2; ++slot) {
        UINT freq = 0;
        m_pCounting->Real()->GetStreamSourceFreq(slot, &freq);
        EXPECT_EQ(freq, 1u) << slot;
    }
    // The slots hold references of their own, so they are cleared before the creators' references
    // are released.
    m_pDevice->SetVertexDeclaration(nullptr);
    m_pDevice->SetVertexStream(0, nullptr, 0, 0);
    m_pDevice->SetVertexStream(1, nullptr, 0, 0);
    m_pDevice->SetIndexStream(nullptr);
    decl->Release();
    geometry->Release();
    instances->Release();
    indices->Release();
}

TEST(DrawHelpers, PrimitiveCountsFollowTheType)
{
    // Seven vertices give 7 points, 3 lines (7 / 2), 6 strip lines (7 - 1), 2 triangles (7 / 3)
    // and 5 strip or fan triangles (7 - 2). Left-over vertices are dropped, and an unknown type
    // gives 0.
    EXPECT_EQ(CDX9GraphicsDevice::PrimitiveCount(0, 7), 7u);
    EXPECT_EQ(CDX9GraphicsDevice::PrimitiveCount(1, 7), 3u);
    EXPECT_EQ(CDX9GraphicsDevice::PrimitiveCount(2, 7), 6u);
    EXPECT_EQ(CDX9GraphicsDevice::PrimitiveCount(3, 7), 2u);
    EXPECT_EQ(CDX9GraphicsDevice::PrimitiveCount(4, 7), 5u);
    EXPECT_EQ(CDX9GraphicsDevice::PrimitiveCount(5, 7), 5u);
    EXPECT_EQ(CDX9GraphicsDevice::PrimitiveCount(6, 7), 0u);
}

TEST(DrawHelpers, EngineColoursReachDirect3DWithRedAndBlueSwapped)
{
    EXPECT_EQ(CDX9GraphicsDevice::SwapRedBlue(0xFF0000FFu), 0xFFFF0000u);
    // Alpha and green stay in place while the outer colour bytes change over: 33 66 99 becomes 99
    // 66 33.
    EXPECT_EQ(CDX9GraphicsDevice::SwapRedBlue(0x80336699u), 0x80996633u);
}

TEST_F(DeviceTest, DrawsNeedADeclarationAndAreCounted)
{
    // Three vertices of four floats, which gives the stride of 16 used below.
    const float tri[3 * 4] = {-1, -1, 0.5f, 1, 1, -1, 0.5f, 1, 0, 1, 0.5f, 1};
    CDX9VertexStream* s = m_pDevice->CreateVertexStream(tri, sizeof(tri), 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    m_pCounting->ResetCounts();
    // A draw without a declaration is skipped but still returns D3D_OK, so callers cannot tell
    // from the result; only the counts show it.
    EXPECT_EQ(m_pDevice->Draw(3, 0, 3), D3D_OK);
    EXPECT_EQ(m_pCounting->Calls("DrawPrimitive"), 0);
    EXPECT_EQ(m_pDevice->GetDrawCalls(), 0u);
    const S_DX9_VERTEX_ELEMENT el[1] = {{0, 0, 3, 0, D3DDECLUSAGE_POSITIONT, 0}};
    CDX9VertexDeclaration* decl = m_pDevice->CreateVertexDeclaration(el, 1);
    ASSERT_NE(decl, nullptr);
    m_pDevice->SetVertexDeclaration(decl);
    m_pDevice->SetVertexStream(0, s, 16, 0);
    EXPECT_EQ(m_pDevice->Draw(3, 0, 3), D3D_OK);
    EXPECT_EQ(m_pCounting->Calls("DrawPrimitive"), 1);
    EXPECT_EQ(m_pDevice->GetDrawCalls(), 1u);
    m_pDevice->EndScene();
    // The finished frame's count stays readable after EndScene.
    EXPECT_EQ(m_pDevice->GetLastFrameDrawCalls(), 1u);
    m_pDevice->SetVertexDeclaration(nullptr);
    m_pDevice->SetVertexStream(0, nullptr, 0, 0);
    decl->Release();
    s->Release();
}

TEST_F(DeviceTest, AFreedTextureLeavesNoEntryInTheSamplerCacheEvenAfterItsDirect3DTextureWent)
{
    // A render-target texture whose Direct3D texture went in a reset that could not make it
    // again still has its entry bound; freeing the texture must take the entry out of the cache,
    // or the next reset would re-apply the stage from freed memory.
    CDX9Texture* rt = m_pDevice->CreateRenderTargetTexture(16, 16, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(nullptr, rt);
    S_DX9_TEX_ENTRY& entry = rt->GetEntry();
    ASSERT_EQ(D3D_OK, m_pDevice->SetTexContext(0, &entry));
    ASSERT_EQ(&entry, m_pDevice->GetSamplerCache(0).pEntry);
    // Takes the Direct3D texture away from the entry to imitate the lost one. The test now owns
    // that reference and has to release it itself.
    IDirect3DBaseTexture9* gone = entry.pTexture;
    entry.pTexture = nullptr;
    // The entry lives inside the texture, so it must not be used after this line.
    rt->Release();
    EXPECT_EQ(nullptr, m_pDevice->GetSamplerCache(0).pEntry);
    EXPECT_EQ(nullptr, m_pDevice->GetSamplerCache(0).pTexture);
    m_pDevice->SetTexContext(0, nullptr);
    // Goes before the reset because Direct3D refuses to reset while a render target is still
    // alive.
    gone->Release();
    EXPECT_TRUE(m_pDevice->Reset(m_Present, false));
}

}  // namespace CALYXO_TEST_FILE
