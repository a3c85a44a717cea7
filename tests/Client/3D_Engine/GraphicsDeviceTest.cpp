/*
 * Drives the graphics device on a live Direct3D 9 device through scenes, the render-target stack,
 * presents, resets and creation hooks. A counting wrapper around the Direct3D device tells how
 * many calls got through, so tests clear its counts just before the step they measure. Drawing is
 * judged by reading the back buffer after EndScene. Pushed targets wait on the engine's stack and
 * reach Direct3D at the next clear or ApplyTargets, which is why call counts are taken around
 * those two. Targets can be begun only while a scene is open.
 */
#include "DeviceFixture.h"

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

TEST_F(DeviceTest, BeginsClearsWithTheFrameFlagsEndsAndPresents)
{
    m_pCounting->ResetCounts();
    // Colour 0xAABBGGRR: opaque green-blue, which Direct3D gets as 0xAARRGGBB.
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF804020, 1.0f, 0));
    EXPECT_TRUE(m_pDevice->IsInScene());
    EXPECT_EQ(m_pCounting->Calls("Clear"), 1);
    // BeginScene pushes one set, the back buffer with the default depth surface, and EndScene
    // takes it off again, so the depth goes from 0 to 1 and back to 0.
    EXPECT_EQ(m_pDevice->GetStackDepth(), 1u);
    EXPECT_EQ(m_pDevice->GetViewportSurface(), m_pDevice->GetBackBufferSurface(0));
    m_pDevice->EndScene();
    EXPECT_FALSE(m_pDevice->IsInScene());
    EXPECT_EQ(m_pDevice->GetStackDepth(), 0u);
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), kWidth * kHeight);
    // 0xFF804020 holds blue 0x80, green 0x40 and red 0x20, which reads back as 0x204080 without
    // alpha. Checking the first and the last pixel shows that the clear reached both ends of the
    // buffer.
    EXPECT_EQ(px[0], 0x204080u);
    EXPECT_EQ(px[kWidth * kHeight - 1], 0x204080u);
    m_pDevice->Present();
    EXPECT_EQ(m_pCounting->Calls("Present"), 1);
    EXPECT_FALSE(m_pDevice->IsLost());
    EXPECT_GE(m_pDevice->GetLastPresentDuration(), 0);
}

// A refused BeginScene must leave no trace: no Direct3D call and no second target set. The scene
// opened first stays valid, so a single EndScene closes it.
TEST_F(DeviceTest, SecondBeginSceneWithoutEndIsRefused)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    m_pCounting->ResetCounts();
    EXPECT_FALSE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    EXPECT_EQ(m_pCounting->Calls("BeginScene"), 0);
    EXPECT_EQ(m_pDevice->GetStackDepth(), 1u);
    m_pDevice->EndScene();
}

TEST_F(DeviceTest, ClearWithOnlyLowFlagsStillAppliesTargetsAndPassesNoFlags)
{
    ASSERT_TRUE(m_pDevice->BeginScene(0, 0, 1.0f, 0));
    m_pCounting->ResetCounts();
    m_pDevice->Clear(0, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(m_pCounting->Calls("Clear"), 0);
    // Flags 0 above made no Direct3D call at all, while 7 makes one although none of its three low
    // bits names anything to clear. Code that counts clears must therefore not take a call as
    // proof that pixels changed.
    m_pDevice->Clear(7, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(m_pCounting->Calls("Clear"), 1);
    m_pDevice->EndScene();
    // Flags 7 cleared nothing: the frame still holds what the scene started with (no clear).
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_FALSE(px.empty());
    EXPECT_NE(px[0], 0xFFFFFFu);
}

TEST_F(DeviceTest, TargetStackPushesToItsLimitAndRefusesBeyond)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    // BeginScene's set uses 1 colour + 4 words after the bottom marker.
    EXPECT_EQ(m_pDevice->GetStackWordsUsed(), 6u);
    // This pointer is borrowed: the test never releases it. Its count already includes whatever
    // BeginScene's set holds, so only the difference from here on is checked.
    CDX9Surface* bb = m_pDevice->GetBackBufferSurface(0);
    const int32_t refsBefore = bb->GetRefCount();
    int pushes = 0;
    while (m_pDevice->PushColorTargets(&bb, 1, false))
        ++pushes;
    // The stack has 256 words and a set of one colour takes 5, so (256 - 6) / 5 = 50 pushes fit.
    // They use 6 + 250 = 256 words, which fills the stack to the last word.
    EXPECT_EQ(pushes, (256 - 6) / 5);
    EXPECT_EQ(m_pDevice->GetStackWordsUsed(), 6u + 5u * pushes);
    // Each stacked set holds one reference to its surface and PopTargets gives it back. The
    // refused push must not have taken one, or the count would be one too high here.
    EXPECT_EQ(bb->GetRefCount(), refsBefore + pushes);
    // The refused push left the current set as it was.
    EXPECT_EQ(m_pDevice->GetStackDepth(), 1u + pushes);
    EXPECT_EQ(m_pDevice->GetCurrentColorTarget(0), bb);
    // With no word left even a set that has only a depth surface is refused.
    EXPECT_FALSE(m_pDevice->PushDepthTarget(m_pDevice->GetDefaultDepthSurface(), false));
    for (int i = 0; i < pushes; ++i)
        m_pDevice->PopTargets();
    EXPECT_EQ(m_pDevice->GetStackDepth(), 1u);
    EXPECT_EQ(bb->GetRefCount(), refsBefore);
    // The colour-only sets are gone, so the depth surface of BeginScene's set is the current one
    // again.
    EXPECT_EQ(m_pDevice->GetCurrentDepthTarget(), m_pDevice->GetDefaultDepthSurface());
    m_pDevice->EndScene();
}

TEST_F(DeviceTest, PushedTargetsReachDirect3DOnceAtTheNextClear)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    CDX9Texture* rt = m_pDevice->CreateRenderTargetTexture(32, 32, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(rt, nullptr);
    // The level surface belongs to the texture, so releasing the texture at the end is enough.
    CDX9Surface* level = rt->GetLevelSurface(0);
    m_pCounting->ResetCounts();
    // Pushing alone would leave Direct3D untouched; it is the clear inside BeginColorTarget that
    // applies the new set, once for each kind of call.
    ASSERT_TRUE(m_pDevice->BeginColorTarget(&level, 1, true, 63, 0xFF0000FF));
    EXPECT_EQ(m_pCounting->Calls("SetRenderTarget"), 1);
    EXPECT_EQ(m_pCounting->Calls("SetDepthStencilSurface"), 1); // no depth in a colour-only set
    EXPECT_EQ(m_pCounting->Calls("SetViewport"), 1);
    // Depth test is forced off on the device while it stays requested.
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ZENABLE), 1);
    // The requested state has to survive the override, because it is what the device goes back to
    // once a set with a depth surface is current again.
    EXPECT_EQ(m_pDevice->GetStates().bZEnable, 1);
    m_pCounting->ResetCounts();
    // Nothing changed since the last apply, so a repeated ApplyTargets must cost no Direct3D call.
    m_pDevice->ApplyTargets();
    EXPECT_EQ(m_pCounting->TotalCalls(), 0);
    m_pDevice->PopTargets();
    // PopTargets only changes the stack. This clear sends the back buffer and its depth surface to
    // Direct3D and puts the depth test back with one render-state call.
    m_pDevice->Clear(8, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(m_pCounting->Calls("SetRenderTarget"), 1);
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ZENABLE), 1);
    m_pDevice->EndScene();
    rt->Release();
}

// BeginColorTarget and BeginDepthTarget both need an open scene and must report failure without
// one, even for a valid surface.
TEST_F(DeviceTest, BeginTargetOutsideASceneIsRefused)
{
    CDX9Surface* bb = m_pDevice->GetBackBufferSurface(0);
    EXPECT_FALSE(m_pDevice->BeginColorTarget(&bb, 1, true, 8, 0));
    EXPECT_FALSE(m_pDevice->BeginDepthTarget(nullptr, true, 16, 1.0f, 0));
}

TEST_F(DeviceTest, PresentDescriptionIsCorrectedBeforeUse)
{
    struct Case {
        uint32_t format, depth, count, depthWidth;
        D3DSWAPEFFECT swap;
        uint32_t wantFormat, wantCount, wantDepthWidth;
    } cases[] = {
        {0, 20, 1, 0, D3DSWAPEFFECT_DISCARD, 1, 1, 48},   // A8B8G8R8 is used as A8R8G8B8; depth always D24S8
        {33, 5, 0, 100, D3DSWAPEFFECT_DISCARD, 33, 2, 100}, // a count of 0 becomes 2
        {1, 5, 3, 48, D3DSWAPEFFECT_COPY, 1, 1, 48},       // COPY forces one back buffer
    };
    // Each case creates its device anew: Wine keeps the back-buffer count of a device across
    // IDirect3DDevice9::Reset (observed), while CreateDevice takes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " count " << c.count << " swap " << c.swap);
        // The device is a singleton, so the old one must go first. Otherwise Create would hand
        // back the same object and the new swap effect would not be used.
        m_pDevice->Release();
        m_Desc.eSwapEffect = c.swap;
        m_pDevice = CDX9GraphicsDevice::Create(m_pSystem, &m_Desc, nullptr);
        ASSERT_NE(m_pDevice, nullptr);
        // The depth height is given as 0 and takes the back buffer's 32. A depth width of 0
        // becomes 48 in the same way, while 100 is kept, since a depth surface may be larger than
        // its target.
        S_DX9_PRESENT_DESC d = {48, 32, c.count, c.format, c.depth, 1, 0, 0, c.depthWidth, 0, 0};
        ASSERT_TRUE(m_pDevice->Reset(d, true));
        const S_DX9_PRESENT_DESC& got = m_pDevice->GetPresentDesc();
        EXPECT_EQ(got.nFormat, c.wantFormat);
        EXPECT_EQ(got.nDepthFormat, 5u);
        EXPECT_EQ(got.nBackBufferCount, c.wantCount);
        EXPECT_EQ(got.nDepthWidth, c.wantDepthWidth);
        EXPECT_EQ(got.nDepthHeight, 32u);
        EXPECT_EQ(got.nWord6, 9u);
        // The highest valid index is the corrected count less one, so this also shows that the
        // engine wrapped as many buffers as it asked for.
        ASSERT_NE(m_pDevice->GetBackBufferSurface(c.wantCount - 1), nullptr);
        EXPECT_EQ(m_pDevice->GetBackBufferSurface(c.wantCount - 1)->GetWidth(), 48u);
        EXPECT_EQ(m_pDevice->GetDefaultDepthSurface()->GetWidth(), c.wantDepthWidth);
        D3DPRESENT_PARAMETERS pp = {};
        IDirect3DSwapChain9* chain = nullptr;
        // The swap chain tells what Direct3D itself was given, not what the engine noted down. The
        // last created device is asked because each case has built a new one, and GetSwapChain
        // adds a reference that has to be released.
        ASSERT_EQ(m_pD3D->m_pLastDevice->Real()->GetSwapChain(0, &chain), D3D_OK);
        chain->GetPresentParameters(&pp);
        chain->Release();
        EXPECT_EQ(pp.BackBufferFormat, FormatFromIndex(static_cast<int>(c.wantFormat)));
        EXPECT_EQ(pp.BackBufferCount, c.wantCount);
        EXPECT_EQ(pp.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
        EXPECT_FALSE(pp.EnableAutoDepthStencil);
    }
}

TEST_F(DeviceTest, SecondCreateSharesTheDeviceUntilBothReferencesGo)
{
    CDX9GraphicsDevice* again = CDX9GraphicsDevice::Create(m_pSystem, &m_Desc, nullptr);
    EXPECT_EQ(again, m_pDevice);
    EXPECT_EQ(m_pDevice->GetRefCount(), 2);
    // Each successful Create must be matched by one Release. The count falls from 2 to 1 here and
    // the fixture keeps the remaining reference.
    again->Release();
    EXPECT_EQ(CDX9GraphicsDevice::GetInstance(), m_pDevice);
    EXPECT_EQ(m_pDevice->GetRefCount(), 1);
}

TEST_F(DeviceTest, DeviceIsTakenFromTheSystemHeapAndHoldsTheSystem)
{
    // One reference is the fixture's and the other the device's, so the system cannot go away
    // before the device whose memory comes from its heap.
    EXPECT_EQ(m_pSystem->GetRefCount(), 2);
    EXPECT_GE(m_pSystem->GetMainHeap().GetUsedSize(), m_Desc.nPoolSize);
    // The pool's bucket table takes 64 bytes, 16 buckets of 4 bytes, before its heap begins.
    EXPECT_EQ(m_pDevice->GetPool().GetCapacity() + 64, m_Desc.nPoolSize);
}

TEST_F(DeviceTest, ResetAfterSizeChangeRebuildsDefaultPoolObjectsAndKeepsManagedOnes)
{
    const uint8_t data[64] = {1, 2, 3};
    CDX9VertexStream* dynamicStream = m_pDevice->CreateVertexStream(nullptr, 4096, 1);
    CDX9VertexStream* staticStream = m_pDevice->CreateVertexStream(data, 64, 0);
    CDX9IndexStream* dynamicIndices = m_pDevice->CreateIndexStream(nullptr, 600, 2, 1);
    CDX9Texture* rt = m_pDevice->CreateRenderTargetTexture(32, 32, 1, FORMAT_A8R8G8B8);
    CDX9Texture* managed = m_pDevice->CreateTexture(16, 16, 1, FORMAT_A8R8G8B8, 0);
    CDX9Surface* listed = m_pDevice->CreateListedSurface(16, 16, FORMAT_A8R8G8B8, 0);
    ASSERT_TRUE(dynamicStream && staticStream && dynamicIndices && rt && managed && listed);
    // The raw pointers are kept only to compare identity after the reset: managed objects must
    // still be the same Direct3D objects, not equal copies.
    IDirect3DVertexBuffer9* staticBuffer = staticStream->GetBuffer();
    IDirect3DBaseTexture9* managedTexture = managed->GetEntry().pTexture;
    // The stride comes before the offset here, whereas GetStreamSource below gives the offset
    // first.
    m_pDevice->SetVertexStream(1, dynamicStream, 16, 32);

    m_pCounting->ResetCounts();
    S_DX9_PRESENT_DESC smaller = {48, 32, 1, FORMAT_X8R8G8B8, 5, 0, 0, 0, 48, 32, 0};
    // Direct3D refuses a reset while any default-pool object is alive, so success shows that
    // everything of the default pool was released first.
    ASSERT_TRUE(m_pDevice->Reset(smaller, false));
    EXPECT_EQ(m_pCounting->Calls("Reset"), 1);
    EXPECT_EQ(m_pCounting->Calls("CreateDevice"), 0);

    ASSERT_NE(dynamicStream->GetBuffer(), nullptr);
    D3DVERTEXBUFFER_DESC vd;
    dynamicStream->GetBuffer()->GetDesc(&vd);
    EXPECT_EQ(vd.Size, 4096u);
    EXPECT_EQ(vd.Pool, D3DPOOL_DEFAULT);
    EXPECT_TRUE(dynamicStream->IsDynamic());
    // 600 bytes make 150 indices, so this kind of index takes 4 bytes.
    EXPECT_EQ(dynamicIndices->GetElementCount(), 150u);
    ASSERT_NE(dynamicIndices->GetBuffer(), nullptr);
    ASSERT_NE(rt->GetEntry().pTexture, nullptr);
    ASSERT_NE(rt->GetLevelSurface(0)->GetSurface(), nullptr);
    ASSERT_NE(listed->GetSurface(), nullptr);
    EXPECT_EQ(staticStream->GetBuffer(), staticBuffer);
    EXPECT_EQ(managed->GetEntry().pTexture, managedTexture);
    EXPECT_EQ(m_pDevice->GetBackBufferSurface(0)->GetWidth(), 48u);
    EXPECT_EQ(m_pDevice->GetDefaultDepthSurface()->GetWidth(), 48u);

    // The stream bound to slot 1 came back with its own offset and stride and its new buffer.
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0, stride = 0;
    // GetStreamSource adds a reference to the buffer, which is why it is released below.
    ASSERT_EQ(m_pCounting->Real()->GetStreamSource(1, &bound, &offset, &stride), D3D_OK);
    EXPECT_EQ(bound, dynamicStream->GetBuffer());
    EXPECT_EQ(offset, 32u);
    EXPECT_EQ(stride, 16u);
    if (bound)
        bound->Release();

    // The device draws again after the reset.
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF0000FF, 1.0f, 0));
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), 48u * 32u);
    EXPECT_EQ(px[5], 0xFF0000u);

    // The slot is emptied first so that it no longer names the stream when the stream is released.
    m_pDevice->SetVertexStream(1, nullptr, 0, 0);
    dynamicStream->Release();
    staticStream->Release();
    dynamicIndices->Release();
    rt->Release();
    managed->Release();
    listed->Release();
}

TEST_F(DeviceTest, LossReportedWhileNotResettableCallsNoResolverAndRetries)
{
    m_pCounting->m_nSimulatedLostPresents = 1;
    // D3DERR_DEVICELOST means that a reset cannot work yet, so the device must neither try one nor
    // tell the resolver. D3DERR_DEVICENOTRESET, used further down, means that it can be reset now.
    m_pCounting->m_hrCooperativeLevel = D3DERR_DEVICELOST;
    m_pDevice->Present();
    EXPECT_EQ(m_Resolver.m_nLost, 0);
    EXPECT_EQ(m_Resolver.m_nReset, 0);
    EXPECT_EQ(m_pCounting->Calls("Reset"), 0);
    // The next present still finds the device lost, now resettable.
    m_pCounting->m_nSimulatedLostPresents = 1;
    m_pCounting->m_hrCooperativeLevel = D3DERR_DEVICENOTRESET;
    m_pDevice->Present();
    EXPECT_EQ(m_Resolver.m_nLost, 1);
    EXPECT_EQ(m_Resolver.m_nReset, 1);
    EXPECT_EQ(m_pCounting->Calls("Reset"), 1);
    EXPECT_FALSE(m_pDevice->IsLost());
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    m_pDevice->EndScene();
}

TEST_F(DeviceTest, FailedResetAfterLossKeepsTheDeviceLostUntilAPresentSucceeds)
{
    // A default-pool buffer the engine does not know makes Direct3D refuse the reset.
    IDirect3DVertexBuffer9* stray = nullptr;
    ASSERT_EQ(m_pCounting->Real()->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                      &stray, nullptr),
              D3D_OK);
    m_pCounting->m_nSimulatedLostPresents = 1;
    m_pCounting->m_hrCooperativeLevel = D3DERR_DEVICENOTRESET;
    m_pDevice->Present();
    EXPECT_TRUE(m_pDevice->IsLost());
    EXPECT_EQ(m_Resolver.m_nLost, 1);
    EXPECT_EQ(m_Resolver.m_nReset, 0);
    // While the device is lost no scene may start, so callers have to check the result of
    // BeginScene.
    EXPECT_FALSE(m_pDevice->BeginScene(63, 0, 1.0f, 0));

    stray->Release();
    m_pDevice->Present();
    EXPECT_FALSE(m_pDevice->IsLost());
    // Direct3D still reports the loss from this present, so the resolver hears of it again.
    EXPECT_EQ(m_Resolver.m_nLost, 2);
    // Only the reset that worked is reported, so a resolver can hear of two losses for one reset
    // and must cope with a repeated loss call.
    EXPECT_EQ(m_Resolver.m_nReset, 1);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF00FF00, 1.0f, 0));
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[0], 0x00FF00u);
}

TEST_F(DeviceTest, CreationHooksMakeTheResetListObjects)
{
    struct Counter {
        static HRESULT VertexBuffer(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t ctx)
        {
            ++*reinterpret_cast<int*>(ctx);
            // The buffer is made in the default pool, so it has to be released and made again
            // around every reset.
            return p->pDevice->CreateVertexBuffer(p->nSize, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                                  reinterpret_cast<IDirect3DVertexBuffer9**>(out), nullptr);
        }
    };
    int calls = 0;
    m_pDevice->SetHook(HOOK_VERTEX_BUFFER, &Counter::VertexBuffer, reinterpret_cast<uintptr_t>(&calls));
    CDX9VertexStream* s = m_pDevice->CreateVertexStream(nullptr, 512, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(m_pDevice->Reset(m_Present, false));
    EXPECT_EQ(calls, 2); // re-created through the same hook
    s->Release();
    // The hook's context points at the local variable calls, so the hook must be removed before
    // the test returns and that variable is gone.
    m_pDevice->InstallDefaultHooks();
}

TEST_F(DeviceTest, RenderTargetFormatCheckRefusesOtherKindsAndFlags)
{
    EXPECT_TRUE(m_pDevice->CheckRenderTargetFormat(0, FORMAT_A8R8G8B8, 0));
    EXPECT_FALSE(m_pDevice->CheckRenderTargetFormat(2, FORMAT_A8R8G8B8, 0));
    EXPECT_FALSE(m_pDevice->CheckRenderTargetFormat(0, FORMAT_A8R8G8B8, 1));
    EXPECT_FALSE(m_pDevice->CheckRenderTargetFormat(0, 9, 0));
    EXPECT_TRUE(m_pDevice->CheckMultiSample(FORMAT_D24S8, 0));
    EXPECT_FALSE(m_pDevice->CheckMultiSample(36, 0));
}

TEST_F(DeviceTest, ScissorRectComesBackWhenItsTargetIsSetAgain)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    m_pDevice->ApplyTargets();
    // The engine takes x, y, width and height, while Direct3D keeps edges: {2, 3, 8, 9} becomes
    // right 2 + 8 = 10 and bottom 3 + 9 = 12.
    ASSERT_EQ(m_pDevice->SetScissorRect({2, 3, 8, 9}), D3D_OK);
    RECT r = {};
    m_pCounting->Real()->GetScissorRect(&r);
    EXPECT_EQ(r.right, 10);
    CDX9Texture* rt = m_pDevice->CreateRenderTargetTexture(16, 16, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(rt, nullptr);
    CDX9Surface* level = rt->GetLevelSurface(0);
    ASSERT_TRUE(m_pDevice->PushColorTargets(&level, 1, true));
    // Direct3D 9 resets the scissor rectangle to the whole surface when render target 0 changes,
    // so the engine must set the old one again after the pop.
    m_pDevice->ApplyTargets();
    m_pDevice->PopTargets();
    m_pDevice->ApplyTargets();
    m_pCounting->Real()->GetScissorRect(&r);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 12);
    m_pDevice->EndScene();
    rt->Release();
}

}  // namespace CALYXO_TEST_FILE
