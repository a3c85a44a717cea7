/*
 * Checks how the device gathers 2D quads into a locked vertex batch and which changes send that
 * batch to Direct3D. A drawing test goes through BeginScene, Begin2D, the choice of pixel
 * function, the draw calls, End2D and EndScene in that order. Quads wait in the batch until it is
 * full or a flush comes, so the tests look at the flush counters and the lock, at the calls
 * counted on their way to Direct3D, or at pixels read from the back buffer after the frame.
 */
#include "BmpFile.h"
#include "DeviceFixture.h"
#include "Support/ShaderFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

using test3d::SaveBmp;

// Vertex colours hold red in the lowest byte, while texels and read-back pixels hold blue there. A
// quad drawn with 0xFF0000FF is therefore expected back as 0xFF0000.
constexpr uint32_t kRed = 0xFF0000FF; // 0xAABBGGRR
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;

} // namespace

// Every shape has its own area of the picture, so that one frame can be probed for all of them at
// the end.
TEST_F(DeviceTest, FrameDrawnWithThe2DBatchReadsBackAsExpected)
{
    // A 2 x 2 texture: red, green / blue, white.
    CDX9Texture* tex = m_pDevice->CreateTexture(2, 2, 1, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(tex, nullptr);
    void* bits = nullptr;
    const int pitch = tex->LockRect(&bits, 0, 2);
    ASSERT_GT(pitch, 0);
    auto* row0 = static_cast<uint32_t*>(bits);
    // The second row is found by the pitch in bytes, which may be larger than the 8 bytes that two
    // texels take.
    auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + pitch);
    row0[0] = 0xFFFF0000;
    row0[1] = 0xFF00FF00;
    row1[0] = 0xFF0000FF;
    row1[1] = 0xFFFFFFFF;
    tex->GetTexture2D()->UnlockRect(0);
    tex->GetEntry().nFilter = 0x00; // point sampling

    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->Begin2D());
    EXPECT_FALSE(m_pDevice->Begin2D());
    const S_DX9_RECTF full = {0, 0, 1, 1};

    // Right after Begin2D, 255 one-pixel quads fit into one batch; the 256th flushes them first.
    m_pDevice->SetPixelFunction(0, nullptr);
    // The count is taken after the pixel function is set, so a flush caused by that change would
    // not be mistaken for one caused by the quads.
    const uint32_t flushesAtRun = m_pDevice->GetBatchFlushes();
    // The quads fill the picture 64 to a row from y = 40. The last one, i = 254, lands on (62,
    // 43), which leaves (63, 43) for the 256th.
    for (uint32_t i = 0; i < 255; ++i) {
        const float x = static_cast<float>(i % 64), y = static_cast<float>(40 + i / 64);
        ASSERT_TRUE(m_pDevice->DrawRect2D({x, y, x + 1, y + 1}, full, kGreen, 0.0f));
    }
    EXPECT_EQ(m_pDevice->GetBatchFlushes(), flushesAtRun);
    // 255 quads of four vertices each make 1020. After the flush below, the new batch holds only
    // the four vertices of the 256th quad.
    EXPECT_EQ(m_pDevice->GetBatchVertexCount(), 1020u);
    ASSERT_TRUE(m_pDevice->DrawRect2D({63, 43, 64, 44}, full, kGreen, 0.0f));
    EXPECT_EQ(m_pDevice->GetBatchFlushes(), flushesAtRun + 1);
    EXPECT_EQ(m_pDevice->GetBatchVertexCount(), 4u);
    EXPECT_EQ(m_pDevice->GetBatchFirstVertex(), 0u); // 1020 is past the recycle point: discard

    // Untextured: the vertex colour alone.
    ASSERT_TRUE(m_pDevice->DrawRect2D({0, 0, 10, 10}, full, kRed, 0.0f));
    const uint32_t flushesBefore = m_pDevice->GetBatchFlushes();

    // Textured with the standard function: a vertex colour of 0x80 leaves the texture as it is.
    m_pDevice->SetTexContext(0, &tex->GetEntry());
    EXPECT_EQ(m_pDevice->GetBatchFlushes(), flushesBefore + 1); // the texture change flushed the rect
    m_pDevice->SetPixelFunction(4, nullptr);
    // Two texels across 16 pixels give flat blocks of 8 x 8, so the probes at x = 20 and x = 28
    // read one pure texel each.
    ASSERT_TRUE(m_pDevice->DrawRect2D({16, 0, 32, 16}, full, 0x80808080, 0.0f));
    m_pDevice->SetTexContext(0, nullptr);
    m_pDevice->SetPixelFunction(0, nullptr);

    // A viewport that does not start at (0, 0) goes through the transformed declaration.
    m_pDevice->FlushBatch();
    CDX9Surface* bb = m_pDevice->GetBackBufferSurface(0);
    // The last two numbers are the viewport's corner: the quad from (0, 0) to (4, 4) is expected
    // at pixels (40, 16) to (43, 19).
    bb->SetViewport({16, 8, 40, 16});
    m_pDevice->ApplyViewport();
    ASSERT_TRUE(m_pDevice->DrawRect2D({0, 0, 4, 4}, full, kBlue, 0.0f));
    // The blue quad has to go out while the shifted viewport is still applied; the flush before
    // the change did the same for earlier quads.
    m_pDevice->FlushBatch();
    bb->ResetViewport();
    m_pDevice->ApplyViewport();

    // A triangle with one colour per corner (all yellow).
    const S_DX9_POINT2 tri[3] = {{48, 48}, {64, 48}, {48, 64}};
    const S_DX9_POINT2 uv[3] = {};
    const S_DX9_COLOR_BYTES yellow[3] = {{255, 255, 0, 255}, {255, 255, 0, 255}, {255, 255, 0, 255}};
    ASSERT_TRUE(m_pDevice->DrawTriangle2D(tri, uv, yellow, 0.0f));
    m_pDevice->End2D();
    EXPECT_FALSE(m_pDevice->Is2D());
    m_pDevice->EndScene();
    // Five batches at least: the 255 quads, the 256th with the red rect, the textured quad, the
    // blue quad and the triangle.
    EXPECT_GE(m_pDevice->GetLastFrameBatchFlushes(), 5u);

    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), kWidth * kHeight);
    const std::filesystem::path artefact = std::filesystem::absolute("artefacts/Batch2DFrame.bmp");
    // The picture is saved before the probes run, so it is there to look at when one of them
    // fails.
    ASSERT_TRUE(SaveBmp(artefact, px, kWidth, kHeight));
    std::printf("2D batch frame saved to %s\n", artefact.string().c_str());

    auto at = [&](uint32_t x, uint32_t y) { return px[y * kWidth + x]; };
    // Many probes come in pairs on both sides of an edge: a rect ending at 10 covers pixel 9 but
    // not 10. The triangle's long side runs along x + y = 112, so (50, 50) is inside and (62, 62)
    // is outside. Pixels are compared whole, so their top byte must be 0.
    struct Probe {
        uint32_t x, y, rgb;
    } probes[] = {
        {0, 0, 0xFF0000},   {9, 9, 0xFF0000},    {10, 10, 0x000000}, {10, 5, 0x000000}, // rect (0,0)-(10,10)
        {20, 4, 0xFF0000},  {28, 4, 0x00FF00},   {20, 12, 0x0000FF}, {28, 12, 0xFFFFFF}, // textured quad
        {0, 40, 0x00FF00},  {63, 42, 0x00FF00},  {62, 43, 0x00FF00}, {63, 43, 0x00FF00}, // 256 quads
        {0, 44, 0x000000},
        {40, 16, 0x0000FF}, {43, 19, 0x0000FF},  {44, 19, 0x000000}, {39, 16, 0x000000}, // viewport at (40,16)
        {50, 50, 0xFFFF00}, {62, 62, 0x000000},                                         // triangle
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.rgb) << "pixel (" << p.x << ", " << p.y << ")";
    tex->Release();
}

TEST_F(DeviceTest, Begin2DNeedsATargetSet)
{
    // Without BeginScene there is no target yet, so 2D mode is refused.
    EXPECT_FALSE(m_pDevice->Begin2D());
    m_pDevice->End2D(); // nothing outside 2D mode
    EXPECT_FALSE(m_pDevice->Is2D());
}

TEST_F(DeviceTest, End2DTurnsDepthTestBackOnOnlyWhenBegin2DTurnedItOff)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    m_pCounting->ResetCounts();
    ASSERT_TRUE(m_pDevice->Begin2D());
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ZENABLE), 1);
    m_pDevice->End2D();
    // The counts run on from Begin2D: one call turned the depth test off and a second turned it
    // back on.
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ZENABLE), 2);
    EXPECT_EQ(m_pDevice->GetStates().bZEnable, 1);
    EXPECT_EQ(m_pDevice->GetStates().bZWrite, 1);

    // With the depth test already off, Begin2D has nothing to change and End2D must not turn it
    // on.
    m_pDevice->SetZEnable(false);
    m_pCounting->ResetCounts();
    ASSERT_TRUE(m_pDevice->Begin2D());
    m_pDevice->End2D();
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_ZENABLE), 0);
    EXPECT_EQ(m_pDevice->GetStates().bZEnable, 0);
    m_pDevice->EndScene();
}

TEST_F(DeviceTest, ChangingThePixelFunctionFlushesTheQuadBeforeIt)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->Begin2D());
    const S_DX9_RECTF r = {0, 0, 4, 4}, uv = {0, 0, 1, 1};
    m_pDevice->SetPixelFunction(1, nullptr);
    ASSERT_TRUE(m_pDevice->DrawRect2D(r, uv, kRed, 0.0f));
    m_pCounting->ResetCounts();
    // Setting the same function again is no change: nothing reaches Direct3D and the batch stays
    // open for more quads.
    m_pDevice->SetPixelFunction(1, nullptr);
    EXPECT_EQ(m_pCounting->TotalCalls(), 0);
    EXPECT_TRUE(m_pDevice->IsBatchLocked());
    m_pDevice->SetPixelFunction(3, nullptr);
    EXPECT_FALSE(m_pDevice->IsBatchLocked());
    EXPECT_EQ(m_pCounting->Calls("DrawIndexedPrimitive"), 1);
    // The flushed quad was drawn with the old function (MODULATE, alpha from the vertex).
    DWORD op = 0;
    m_pCounting->Real()->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
    m_pDevice->End2D();
    m_pDevice->EndScene();
}

TEST_F(DeviceTest, PushingATargetFlushesQuadsDrawnForThePreviousOne)
{
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    CDX9Texture* rt = m_pDevice->CreateRenderTargetTexture(16, 16, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(rt, nullptr);
    ASSERT_TRUE(m_pDevice->Begin2D());
    m_pDevice->SetPixelFunction(0, nullptr);
    ASSERT_TRUE(m_pDevice->DrawRect2D({0, 0, 8, 8}, {0, 0, 1, 1}, kRed, 0.0f));
    CDX9Surface* level = rt->GetLevelSurface(0);
    // The red quad is still waiting here. Were it flushed only after the push, it would land in
    // the 16 x 16 texture and leave the back buffer black at (3, 3).
    ASSERT_TRUE(m_pDevice->PushColorTargets(&level, 1, true));
    EXPECT_FALSE(m_pDevice->IsBatchLocked());
    m_pDevice->PopTargets();
    m_pDevice->End2D();
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[3 * kWidth + 3], 0xFF0000u); // drawn into the back buffer, not the pushed target
    rt->Release();
}

TEST_F(DeviceTest, CustomPixelFunctionDrawsWithTheHeldShaderAndUnbindsItAfterwards)
{
    const std::vector<uint32_t> code = testing_support::LoadBuiltShader("SmokeModulate");
    ASSERT_FALSE(code.empty());
    CDX9HLPixelShader* ps = m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(code.data()));
    ASSERT_NE(ps, nullptr);
    // The shader multiplies the vertex colour by c2: white times (0, 1, 0) gives green.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    m_pCounting->Real()->SetPixelShaderConstantF(2, green, 1);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->Begin2D());
    m_pDevice->SetPixelFunction(5, ps);
    // One reference is the test's own, the other is the device's for as long as it holds the
    // shader.
    EXPECT_EQ(ps->GetRefCount(), 2);
    ASSERT_TRUE(m_pDevice->DrawRect2D({0, 0, 8, 8}, {0, 0, 1, 1}, 0xFFFFFFFF, 0.0f));
    // The change sends the first quad out with the shader still bound; the second is drawn without
    // it and stays white.
    m_pDevice->SetPixelFunction(0, nullptr);
    ASSERT_TRUE(m_pDevice->DrawRect2D({8, 0, 16, 8}, {0, 0, 1, 1}, 0xFFFFFFFF, 0.0f));
    m_pDevice->End2D();
    IDirect3DPixelShader9* bound = nullptr;
    m_pCounting->Real()->GetPixelShader(&bound);
    EXPECT_EQ(bound, nullptr);
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[4 * kWidth + 4], 0x00FF00u);
    EXPECT_EQ(px[4 * kWidth + 12], 0xFFFFFFu);
    // SetDefaultRenderStates gives the held shader back.
    m_pDevice->SetDefaultRenderStates();
    // Only the test's own reference is left, which the Release below gives up.
    EXPECT_EQ(ps->GetRefCount(), 1);
    ps->Release();
}

}  // namespace CALYXO_TEST_FILE
