// The post-effect chains on a real device: format selection and its fallbacks forced through the
// counting Direct3D, the texture-rectangle arithmetic, the shared quads' counts, release and
// re-creation around a reset, pass outputs against a processor-side model of their formulas,
// frames through both chains (kept as images) and the exposure adaptation from frame to frame.
#include "Client/3D_Engine/PostEffect/PostEffectBloomStar.h"
#include "Client/3D_Engine/PostEffect/PostEffectHDR.h"
#include "BmpFile.h"
#include "DeviceFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

namespace {

// One texel as floats. 8-bit formats give 0 to 1, while half floats can go beyond that range.
struct S_RGBA {
    float r, g, b, a;
};

// Splits a half float into 1 sign, 5 exponent and 10 mantissa bits. For 0x3C00 the exponent is 15
// and the mantissa 0, so the result is 1024 * 2^(15 - 25) = 1.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1;
    const int32_t exp = (h >> 10) & 0x1F;
    const uint32_t mant = h & 0x3FF;
    float v;
    // Exponent 0 has no implied leading bit, so the mantissa counts steps of 2^-24; this also
    // covers zero.
    if (exp == 0)
        v = std::ldexp(static_cast<float>(mant), -24);
    else if (exp == 31)
        v = mant ? NAN : INFINITY;
    else
        v = std::ldexp(static_cast<float>(mant | 0x400), exp - 25);
    return sign ? -v : v;
}

// The top level of a render texture as floats (8-bit channels / 255, half floats decoded).
std::vector<S_RGBA> ReadTexture(IDirect3DDevice9* dev, CDX9Texture* t)
{
    // The result stays empty when there is no surface or when the copy or lock fails, so a caller
    // has to check the size before it relies on the texels.
    std::vector<S_RGBA> out;
    IDirect3DSurface9* level = TopSurface(t) ? TopSurface(t)->GetSurface() : nullptr;
    if (!level)
        return out;
    D3DSURFACE_DESC d;
    level->GetDesc(&d);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format, hence the
    // copy is made from the level's own description.
    if (FAILED(dev->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)))
        return out;
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(dev->GetRenderTargetData(level, copy)) && SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        out.resize(d.Width * d.Height);
        for (UINT y = 0; y < d.Height; ++y) {
            // Rows are stepped by the pitch because the driver may pad them beyond the width times
            // the texel size.
            const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch;
            for (UINT x = 0; x < d.Width; ++x) {
                S_RGBA& p = out[y * d.Width + x];
                // Four half floats take 8 bytes a texel; every other format is read as 4 bytes.
                if (d.Format == D3DFMT_A16B16G16R16F) {
                    uint16_t h[4];
                    std::memcpy(h, row + x * 8, 8);
                    p = {HalfToFloat(h[0]), HalfToFloat(h[1]), HalfToFloat(h[2]), HalfToFloat(h[3])};
                } else {
                    const uint8_t* b = row + x * 4;
                    // In memory A8R8G8B8 and X8R8G8B8 start with blue, while the remaining case is
                    // read with red first. Exchanging bytes 0 and 2 gives the callers one channel
                    // order.
                    const bool bgra = d.Format == D3DFMT_A8R8G8B8 || d.Format == D3DFMT_X8R8G8B8;
                    // The X8 byte carries no defined value, so alpha is reported as 1.
                    p = {(bgra ? b[2] : b[0]) / 255.0f, b[1] / 255.0f, (bgra ? b[0] : b[2]) / 255.0f,
                         d.Format == D3DFMT_X8R8G8B8 ? 1.0f : b[3] / 255.0f};
                }
            }
        }
        copy->UnlockRect();
    }
    copy->Release();
    return out;
}

// An allocator over the engine's main heap that counts what it hands out.
class CCountingAllocator : public IMemoryAllocator {
public:
    // Requests are forwarded unchanged to the inner allocator, which is held by reference and must
    // outlive this object. The two counters let a test compare totals before and after a step.
    explicit CCountingAllocator(IMemoryAllocator& inner) : m_Inner(inner) {}
    uint32_t GetLargestFreeBlock() override { return m_Inner.GetLargestFreeBlock(); }
    uint32_t GetUsedSize() override { return m_Inner.GetUsedSize(); }
    uint32_t GetCapacity() override { return m_Inner.GetCapacity(); }
    void* AllocAligned(uint32_t size, uint32_t alignment) override
    {
        ++m_nAllocs;
        return m_Inner.AllocAligned(size, alignment);
    }
    void* Alloc(uint32_t size) override
    {
        ++m_nAllocs;
        return m_Inner.Alloc(size);
    }
    void* ReallocAligned(void* p, uint32_t size, uint32_t alignment) override
    {
        // A reallocation counts as an allocation with no matching free, even when it resizes a
        // block. Comparing allocations with frees therefore balances only where nothing was
        // reallocated this way.
        ++m_nAllocs;
        return m_Inner.ReallocAligned(p, size, alignment);
    }
    void* Realloc(void* p, uint32_t size) override
    {
        ++m_nAllocs;
        return m_Inner.Realloc(p, size);
    }
    void Free(void* p) override
    {
        ++m_nFrees;
        m_Inner.Free(p);
    }
    int32_t CountAllocations() override { return m_Inner.CountAllocations(); }
    int m_nAllocs = 0;
    int m_nFrees = 0;

private:
    IMemoryAllocator& m_Inner;
};

constexpr uint32_t kDark = 0xFF202020;   // 0xAABBGGRR
constexpr uint32_t kBright = 0xFFFFFFFF;
// With red in the lowest byte this is red 0xFF, green 0xC0 and blue 0x40. The unequal channels
// show up a red and blue exchange that the greys would hide.
constexpr uint32_t kOrange = 0xFF40C0FF;

// Fixture that runs a chain over a known picture. DrawDots paints it on the device and DotsAt
// answers the same colours on the processor, so the two must be changed together. The frame
// helpers wrap creation of the source, drawing and rendering, and check that Render neither
// allocates nor leaves targets pushed.
class PostEffectTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so without this test the next
        // line could use a system that was not made.
        if (HasFatalFailure())
            return;
        m_pAllocator = std::make_unique<CCountingAllocator>(m_pSystem->GetMainHeap());
    }
    void TearDown() override
    {
        // The allocator refers to the main heap, so it goes before the base class tears the system
        // down. Chains free their memory through it and must be released before this point.
        m_pAllocator.reset();
        DeviceTest::TearDown();
    }

    // A dark image with a few bright dots, drawn into the current target with the 2D batch.
    void DrawDots(uint32_t background = kDark)
    {
        ASSERT_TRUE(m_pDevice->Begin2D());
        m_pDevice->SetPixelFunction(0, nullptr);
        const S_DX9_RECTF full = {0, 0, 1, 1};
        // The rectangles exclude their right and bottom edges. The first dot covers 4 of the 16
        // pixels in quarter-size pixel (2, 2), the orange one fills (6, 12) exactly, and the last
        // is a single pixel.
        m_pDevice->DrawRect2D({0, 0, 64, 64}, full, background, 0.0f);
        m_pDevice->DrawRect2D({10, 10, 12, 12}, full, kBright, 0.0f);
        m_pDevice->DrawRect2D({40, 20, 42, 22}, full, kBright, 0.0f);
        m_pDevice->DrawRect2D({24, 48, 28, 52}, full, kOrange, 0.0f);
        m_pDevice->DrawRect2D({55, 55, 56, 56}, full, kBright, 0.0f);
        m_pDevice->End2D();
    }
    // The same image on the processor.
    static S_RGBA DotsAt(int x, int y, uint32_t background = kDark)
    {
        // Half-open bounds match the pixels DrawRect2D covers: 10 to 12 means pixels 10 and 11.
        auto in = [&](int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
        uint32_t c = background;
        if (in(10, 10, 12, 12) || in(40, 20, 42, 22) || in(55, 55, 56, 56))
            c = kBright;
        else if (in(24, 48, 28, 52))
            c = kOrange;
        // The constants are unpacked from the low byte upwards, red first. Alpha is given as 1
        // whatever the background's top byte holds.
        return {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, 1.0f};
    }

    // Grey fills only: Wine was seen to clear A8B8G8R8 targets with red and blue exchanged.
    void FillTarget(CDX9Texture* t, uint32_t argb)
    {
        CDX9Surface* colors[1] = {TopSurface(t)};
        // The clear done by BeginTarget is the whole fill; popping at once gives back the target
        // that was current before.
        ASSERT_TRUE(m_pDevice->BeginTarget(colors, m_pDevice->GetCurrentDepthTarget(), 1, true, 15, argb, 1.0f, 0));
        m_pDevice->PopTargets();
    }

    // Runs one frame and must be called between BeginScene and EndScene. The source has to exist
    // before Begin can make it the target, and the dots have to be drawn before Render reads them.
    bool BloomStarFrame(CPostEffectBloomStar* chain, const S_BLOOM_STAR_PARAMS& params, uint32_t background = kDark)
    {
        if (!chain->CreateSource())
            return false;
        // Taken before Begin, so that the comparison after Render also covers the target set that
        // Begin pushes.
        const uint32_t depth = m_pDevice->GetStackDepth();
        if (!chain->Begin(0, 0, 1.0f, 0))
            return false;
        DrawDots(background);
        // Both counts are taken after the drawing, so that allocations made by the 2D batch are
        // not charged to Render.
        const int allocs = m_pAllocator->m_nAllocs;
        const int32_t pool = m_pDevice->GetPool().CountAllocations();
        const bool ok = chain->Render(params);
        EXPECT_EQ(m_pAllocator->m_nAllocs, allocs) << "no engine allocation inside Render";
        // Shaders an earlier chain left bound may be freed when these replace them; nothing new.
        EXPECT_LE(m_pDevice->GetPool().CountAllocations(), pool);
        EXPECT_EQ(m_pDevice->GetStackDepth(), depth) << "every pushed target set is popped";
        return ok;
    }

    // The HDR counterpart of BloomStarFrame. Here CreateSource needs the presentation format, and
    // Begin is called on the implementation object instead of the chain.
    bool HdrFrame(CPostEffectHDR* chain, const S_HDR_PARAMS& params, uint32_t background = kDark)
    {
        if (!chain->CreateSource(static_cast<int>(m_Present.nFormat)))
            return false;
        // As in the other frame helper, the depth from before Begin is the one that Render has to
        // restore.
        const uint32_t depth = m_pDevice->GetStackDepth();
        if (!chain->GetImplement()->Begin(0, 0, 1.0f, 0))
            return false;
        DrawDots(background);
        const int allocs = m_pAllocator->m_nAllocs;
        const int32_t pool = m_pDevice->GetPool().CountAllocations();
        const bool ok = chain->Render(params);
        EXPECT_EQ(m_pAllocator->m_nAllocs, allocs) << "no engine allocation inside Render";
        // Shaders an earlier chain left bound may be freed when these replace them; nothing new.
        EXPECT_LE(m_pDevice->GetPool().CountAllocations(), pool);
        EXPECT_EQ(m_pDevice->GetStackDepth(), depth) << "every pushed target set is popped";
        return ok;
    }

    void SaveFrame(const char* name)
    {
        // The pixels are written as kWidth by kHeight, so the back buffer must still have that
        // size when this is called.
        const std::vector<uint32_t> px = ReadBackBuffer();
        // The path is taken from the working directory and made absolute so that the printed line
        // shows where the image went.
        const std::filesystem::path artefact = std::filesystem::absolute(std::string("artefacts/") + name + ".bmp");
        ASSERT_TRUE(test3d::SaveBmp(artefact, px, kWidth, kHeight));
        std::printf("post-effect frame saved to %s\n", artefact.string().c_str());
    }

    // Asks about the HAL device with an X8R8G8B8 display format. The usage matters: a format may
    // be a render target and still not support blending after the pixel shader.
    bool Supports(D3DFORMAT f, DWORD usage, D3DRESOURCETYPE type)
    {
        return SUCCEEDED(m_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, f));
    }

    std::unique_ptr<CCountingAllocator> m_pAllocator;
};

} // namespace

TEST_F(PostEffectTest, ReportsFormatSupportAndSelectsTargetFormats)
{
    // The real support is queried before any format is refused below, because the expected values
    // of the first selections depend on it.
    const bool abgr = Supports(D3DFMT_A8B8G8R8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE);
    const bool half = Supports(D3DFMT_A16B16G16R16F, D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                               D3DRTYPE_TEXTURE);
    const bool depth = Supports(D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE);
    std::printf("render-target textures: A8B8G8R8 %s, A16B16G16R16F with post-pixel-shader blending %s; "
                "D24S8 depth textures %s\n",
                abgr ? "yes" : "no", half ? "yes" : "no", depth ? "yes" : "no");

    EXPECT_EQ(m_pDevice->SelectRenderTargetFormat(9), abgr ? FORMAT_A8B8G8R8 : FORMAT_A8R8G8B8);
    EXPECT_EQ(m_pDevice->SelectRenderTargetFormat(FORMAT_A8R8G8B8), FORMAT_A8R8G8B8);
    // A compressed format cannot be a render target, and there is no substitute for it.
    EXPECT_EQ(m_pDevice->SelectRenderTargetFormat(FORMAT_DXT1), kFormatNotInTable);

    // Forced: A8B8G8R8 refused makes 9 resolve to A8R8G8B8; A16B16G16R16F refused makes 12 none.
    m_pD3D->m_RefusedFormats = {D3DFMT_A8B8G8R8, D3DFMT_A16B16G16R16F};
    EXPECT_EQ(m_pDevice->SelectRenderTargetFormat(9), FORMAT_A8R8G8B8);
    EXPECT_EQ(m_pDevice->SelectRenderTargetFormat(0), FORMAT_A8R8G8B8);
    EXPECT_EQ(m_pDevice->SelectRenderTargetFormat(12), kFormatNotInTable);
    // Shows that the selections did ask Direct3D, so the refusals above had a call to act on.
    EXPECT_GT(m_pD3D->Calls("CheckDeviceFormat"), 0);

    // The chains follow: 8-bit targets in A8R8G8B8, no floating-point source, and no HDR chain on
    // a refused luminance format but one on A8R8G8B8.
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 64, 64, 0);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->GetImplement()->GetBright()->GetEntry().GetFormat(), FORMAT_A8R8G8B8);
    // A floating-point source has no 8-bit fallback: Create answers null while A16B16G16R16F is
    // refused.
    EXPECT_EQ(CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 64, 64, 1), nullptr);
    EXPECT_EQ(CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true, FORMAT_A16B16G16R16F),
              nullptr);
    CPostEffectHDR* hdr =
        CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true, FORMAT_A8R8G8B8);
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->GetImplement()->GetLuminance(0)->GetEntry().GetFormat(), FORMAT_A8R8G8B8);

    // The HDR chain on an 8-bit luminance format still runs its frame.
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    EXPECT_TRUE(HdrFrame(hdr, S_HDR_PARAMS()));
    m_pDevice->EndScene();
    hdr->Release();
    bs->Release();
    // The refusals are lifted only after both chains are released, so the frame above ran entirely
    // under them.
    m_pD3D->m_RefusedFormats.clear();
    // With both chains gone the shared quad has no holder left and must have been destroyed.
    EXPECT_EQ(CPostEffectVS::Peek(), nullptr);
}

TEST_F(PostEffectTest, TexCoordRectMapsPixelRectanglesOntoEachOther)
{
    // Source and destination differ in size, so a division by the wrong one gives a visibly wrong
    // coordinate.
    CDX9Texture* src = m_pDevice->CreateRenderTargetTexture(16, 16, 1, FORMAT_A8R8G8B8);
    CDX9Texture* dst = m_pDevice->CreateRenderTargetTexture(10, 10, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    // Leaves a margin of one pixel on each side of the 10-pixel destination, which is 0.1 of its
    // width.
    const S_PIXEL_RECT inner = {1, 1, 9, 9};
    const S_PIXEL_RECT part = {2, 4, 14, 12};
    // A null rectangle stands for the whole texture. In the last case the source part gives 2 / 16
    // = 0.125 to 14 / 16 = 0.875, and the margin widens it by 0.1 at each end, to 0.025 and 0.975.
    // The margin is a fraction of the destination and is not scaled by the width of the part.
    struct Case {
        const S_PIXEL_RECT* r;
        const S_PIXEL_RECT* q;
        S_TEX_RECT expected;
    } const cases[] = {
        {nullptr, nullptr, {0.0f, 0.0f, 1.0f, 1.0f}},
        {nullptr, &inner, {-0.1f, -0.1f, 1.1f, 1.1f}},
        {&part, nullptr, {0.125f, 0.25f, 0.875f, 0.75f}},
        {&part, &inner, {0.025f, 0.15f, 0.975f, 0.85f}},
    };
    for (const Case& c : cases) {
        // Starting from 9 makes a field that the call leaves unwritten fail its comparison.
        S_TEX_RECT out = {9, 9, 9, 9};
        CalcTexCoordRect(out, src, c.r, dst, c.q);
        EXPECT_NEAR(out.uMin, c.expected.uMin, 1e-6f);
        EXPECT_NEAR(out.vMin, c.expected.vMin, 1e-6f);
        EXPECT_NEAR(out.uMax, c.expected.uMax, 1e-6f);
        EXPECT_NEAR(out.vMax, c.expected.vMax, 1e-6f);
    }
    S_TEX_RECT untouched = {7, 7, 7, 7};
    // Without a source there is no size to divide by, and the rectangle passed in keeps its
    // values.
    CalcTexCoordRect(untouched, nullptr, nullptr, dst, &inner);
    EXPECT_EQ(untouched.uMin, 7.0f);
    EXPECT_EQ(untouched.vMax, 7.0f);
    src->Release();
    dst->Release();
}

TEST_F(PostEffectTest, SharedQuadsAreCountedAndFreedWithBothChains)
{
    // SetUp makes a new allocator for each test, so both counters start from zero here and the
    // closing balance covers just these two chains.
    const int frees = m_pAllocator->m_nFrees;
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 64, 64, 0);
    ASSERT_NE(bs, nullptr);
    ASSERT_NE(CPostEffectVS::Peek(), nullptr);
    // Peek adds no reference of its own: the count is 1, the chain's, although Peek was called
    // just before.
    EXPECT_EQ(CPostEffectVS::Peek()->GetRefCount(), 1);
    // The bloom and star chain on an 8-bit source does not bring in the 16-point quad; the HDR
    // chain below does.
    EXPECT_EQ(CPostEffectVS_16Point::Peek(), nullptr);
    CPostEffectHDR* hdr = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true,
                                                 FORMAT_A8R8G8B8);
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(CPostEffectVS::Peek()->GetRefCount(), 2);
    ASSERT_NE(CPostEffectVS_16Point::Peek(), nullptr);
    ASSERT_NE(CPostEffectVS_8Point::Peek(), nullptr);
    EXPECT_EQ(CPostEffectVS_16Point::Peek()->GetRefCount(), 1);
    EXPECT_EQ(CPostEffectVS_8Point::Peek()->GetRefCount(), 1);
    bs->Release();
    // The first release takes away one reference only, since the HDR chain still uses the quad.
    EXPECT_EQ(CPostEffectVS::Peek()->GetRefCount(), 1);
    hdr->Release();
    EXPECT_EQ(CPostEffectVS::Peek(), nullptr);
    EXPECT_EQ(CPostEffectVS_16Point::Peek(), nullptr);
    EXPECT_EQ(CPostEffectVS_8Point::Peek(), nullptr);
    // Compares totals, so a chain that kept even one block after its release fails here.
    EXPECT_EQ(m_pAllocator->m_nAllocs, m_pAllocator->m_nFrees - frees) << "every engine object's memory returned";
}

TEST_F(PostEffectTest, ReducedTargetsComeFromTheMultipleOfEightSize)
{
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 1366, 768, 0);
    ASSERT_NE(bs, nullptr);
    CDX9PostEffectBloomStar* b = bs->GetImplement();
    // 1366 is rounded down to a multiple of 8: 170 * 8 = 1360. A quarter of that is 340 and an
    // eighth is 170. The targets of 342 and 172 add a frame of one pixel on each side. The height
    // 768 is already a multiple, giving 192, 194 and 96.
    EXPECT_EQ(b->GetReducedWidth(), 1360);
    EXPECT_EQ(b->GetQuarterScene()->GetEntry().nWidth, 340);
    EXPECT_EQ(b->GetQuarterScene()->GetEntry().nHeight, 192);
    EXPECT_EQ(b->GetBright()->GetEntry().nWidth, 342);
    EXPECT_EQ(b->GetBlurredBright()->GetEntry().nHeight, 194);
    EXPECT_EQ(b->GetBloomA()->GetEntry().nWidth, 172);
    EXPECT_EQ(b->GetBloomResult()->GetEntry().nWidth, 170);
    EXPECT_EQ(b->GetBloomResult()->GetEntry().nHeight, 96);
    ASSERT_TRUE(bs->CreateSource());
    // Only the reduced targets use the rounded size; the source keeps the full width of the frame.
    EXPECT_EQ(b->GetSource()->GetEntry().nWidth, 1366);
    bs->Release();

    CPostEffectHDR* hdr = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 1366, 768, true, false, true,
                                                 FORMAT_A8R8G8B8);
    ASSERT_NE(hdr, nullptr);
    CDX9PostEffectHDRImplement* h = hdr->GetImplement();
    EXPECT_EQ(h->GetStarSource()->GetEntry().nWidth, 342);
    EXPECT_EQ(h->GetBloomSource()->GetEntry().nWidth, 172);
    EXPECT_EQ(h->GetBloomResult()->GetEntry().nWidth, 170);
    EXPECT_EQ(h->GetStarResult()->GetEntry().nWidth, 340);
    // The luminance targets do not follow the frame size: level 3 is 64 wide and level 0 is a
    // single texel.
    EXPECT_EQ(h->GetLuminance(3)->GetEntry().nWidth, 64);
    EXPECT_EQ(h->GetLuminance(0)->GetEntry().nWidth, 1);
    ASSERT_TRUE(hdr->CreateSource(static_cast<int>(m_Present.nFormat)));
    EXPECT_EQ(h->GetQuarterScene()->GetEntry().nWidth, 340);
    hdr->Release();
}

TEST_F(PostEffectTest, ChainsReleasedBeforeAResetAreMadeAgainAtTheNewSize)
{
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 64, 64, 0);
    CPostEffectHDR* hdr = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true,
                                                 FORMAT_A8R8G8B8);
    ASSERT_NE(bs, nullptr);
    ASSERT_NE(hdr, nullptr);
    // What the device-lost resolver does before every reset.
    bs->Release();
    // Direct3D 9 refuses a reset while resources in the default pool, such as render targets, are
    // alive, so both chains have to go first.
    hdr->Release();
    EXPECT_EQ(CPostEffectVS::Peek(), nullptr);
    m_Present.nWidth = 96;
    m_Present.nHeight = 80;
    // The depth size is changed along with the back buffer so that the two still fit each other.
    m_Present.nDepthWidth = 96;
    m_Present.nDepthHeight = 80;
    ASSERT_TRUE(m_pDevice->Reset(m_Present, true));
    // A reset puts the device's render states back to Direct3D's defaults, so the engine's own
    // have to be set again before drawing.
    m_pDevice->SetDefaultRenderStates();
    bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 96, 80, 0);
    ASSERT_NE(bs, nullptr);
    // 96 and 80 are multiples of 8 already, so a quarter is exactly 24 by 20.
    EXPECT_EQ(bs->GetImplement()->GetQuarterScene()->GetEntry().nWidth, 24);
    EXPECT_EQ(bs->GetImplement()->GetQuarterScene()->GetEntry().nHeight, 20);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    EXPECT_TRUE(BloomStarFrame(bs, S_BLOOM_STAR_PARAMS()));
    m_pDevice->EndScene();
    bs->Release();
}

// The parameter goes to Create as its last argument: 0 asks for an 8-bit source and 1 for a
// floating-point one.
class PostEffectSourceTest : public PostEffectTest, public ::testing::WithParamInterface<uint32_t> {};

// Over an 8-bit source (4 bilinear taps per block) and a floating-point one (16 point taps).
TEST_P(PostEffectSourceTest, BloomStarPassesMatchTheirFormulas)
{
    const uint32_t floatSource = GetParam();
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 64, 64, floatSource);
    // Only the floating-point case may be skipped. A null chain for the 8-bit source goes on to
    // fail the assertion below.
    if (floatSource && !bs)
        GTEST_SKIP() << "no A16B16G16R16F render-target textures here";
    ASSERT_NE(bs, nullptr);
    CDX9PostEffectBloomStar* b = bs->GetImplement();
    EXPECT_EQ(b->UseLinearDownScale(), floatSource == 0);
    if (floatSource) {
        // The source is made early here so that its format can be read; BloomStarFrame asks for it
        // again.
        ASSERT_TRUE(bs->CreateSource());
        EXPECT_EQ(b->GetSource()->GetEntry().GetFormat(), FORMAT_A16B16G16R16F);
        EXPECT_EQ(b->GetQuarterScene()->GetEntry().GetFormat(), FORMAT_A16B16G16R16F);
        EXPECT_NE(b->GetBright()->GetEntry().GetFormat(), FORMAT_A16B16G16R16F);
    }
    S_BLOOM_STAR_PARAMS p;
    p.fBrightScale = 0.7f;
    p.fBrightThreshold = 0.15f;
    p.fBloomScale = 0.15f;
    p.fStarScale = 0.01f;
    // With bloom and star off, the back buffer holds just the scaled scene. The down-scale and the
    // bright pass are still expected to run, as their textures are checked below.
    p.bBloom = 0;
    p.bStar = 0;
    p.fSceneScale = 0.5f;
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(BloomStarFrame(bs, p));
    m_pDevice->EndScene();
    // Read-back goes to the real device beneath the counting one.
    IDirect3DDevice9* dev = m_pCounting->Real();

    // Down-scale: each quarter pixel is the mean of its 4 x 4 block (4 bilinear taps).
    const std::vector<S_RGBA> quarter = ReadTexture(dev, b->GetQuarterScene());
    ASSERT_EQ(quarter.size(), 256u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Quarter pixel (2, 2) holds 4 white and 12 dark pixels: (4 * 1 + 12 * 0.1255) / 16 =
            // 0.344. The tolerance of 2.5 steps leaves room for 8-bit rounding.
            S_RGBA m = {0, 0, 0, 0};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const S_RGBA s = DotsAt(4 * x + i, 4 * y + j);
                    m.r += s.r / 16;
                    m.g += s.g / 16;
                    m.b += s.b / 16;
                }
            const S_RGBA& q = quarter[y * 16 + x];
            ASSERT_NEAR(q.r, m.r, 2.5f / 255) << x << "," << y;
            ASSERT_NEAR(q.g, m.g, 2.5f / 255) << x << "," << y;
            ASSERT_NEAR(q.b, m.b, 2.5f / 255) << x << "," << y;
        }

    // Bright pass over the bright texture's interior; the frame keeps the clear's 0.
    const std::vector<S_RGBA> bright = ReadTexture(dev, b->GetBright());
    // 16 pixels of image and one pixel of frame on each side.
    ASSERT_EQ(bright.size(), 18u * 18u);
    S_TEX_RECT rect = {0, 0, 1, 1};
    const S_PIXEL_RECT whole = {0, 0, 16, 16};
    const S_PIXEL_RECT inner = {1, 1, 17, 17};
    // The same rectangle the pass should use: the one-pixel margin of an 18-pixel target gives
    // -1/18 to 1 + 1/18.
    CalcTexCoordRect(rect, b->GetQuarterScene(), &whole, b->GetBright(), &inner);
    int lit = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            const S_RGBA& o = bright[y * 18 + x];
            // The frame has to stay at zero, alpha included.
            if (x == 0 || y == 0 || x == 17 || y == 17) {
                ASSERT_EQ(o.r + o.g + o.b + o.a, 0.0f) << "border " << x << "," << y;
                continue;
            }
            // Finds the source texel that point sampling hits at the pixel's centre. Pixel 1 lands
            // at 0.59 and pixel 16 at 15.41, so the floor gives texels 0 and 15.
            const int sx = static_cast<int>(std::floor((rect.uMin + (x + 0.5f) / 18 * (rect.uMax - rect.uMin)) * 16));
            const int sy = static_cast<int>(std::floor((rect.vMin + (y + 0.5f) / 18 * (rect.vMax - rect.vMin)) * 16));
            const S_RGBA c = quarter[sy * 16 + sx];
            const float len = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
            // 0.57735026 is 1 / sqrt(3), which makes white measure 1. White gives (1 - 0.15) * 0.7
            // = 0.595, while the dark background at 0.1255 is below the threshold and gives 0.
            const float f = std::max(0.0f, 0.57735026f * len - p.fBrightThreshold) * p.fBrightScale;
            ASSERT_NEAR(o.r, c.r * f, 2.5f / 255) << x << "," << y;
            ASSERT_NEAR(o.g, c.g * f, 2.5f / 255) << x << "," << y;
            ASSERT_NEAR(o.b, c.b * f, 2.5f / 255) << x << "," << y;
            // Alpha is passed on without the brightness factor.
            ASSERT_NEAR(o.a, c.a, 2.5f / 255);
            lit += f > 0.0f;
        }
    // Needed because a black texture would satisfy the loop if no pixel had passed the threshold.
    EXPECT_GT(lit, 0);

    // Both flags off: the scene scaled, limited to 1.
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), kWidth * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const S_RGBA s = DotsAt(x, y);
            const uint32_t o = px[y * kWidth + x];
            // Back buffer pixels hold red in bits 16 to 23 and blue in the lowest byte, unlike the
            // colour constants above.
            ASSERT_NEAR(((o >> 16) & 0xFF) / 255.0f, std::min(1.0f, s.r * 0.5f), 2.5f / 255) << x << "," << y;
            ASSERT_NEAR((o & 0xFF) / 255.0f, std::min(1.0f, s.b * 0.5f), 2.5f / 255) << x << "," << y;
        }
    // Each parameter saves under its own name, so the second run does not overwrite the first
    // image.
    SaveFrame(floatSource ? "PostEffectBloomStarFloatScene" : "PostEffectBloomStarScene");
    bs->Release();
}

// Each value makes a separate run with its own device and chain.
INSTANTIATE_TEST_SUITE_P(Sources, PostEffectSourceTest, ::testing::Values(0u, 1u));

TEST_F(PostEffectTest, BloomStarFlagsChooseTheComposition)
{
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 64, 64, 0);
    ASSERT_NE(bs, nullptr);
    CDX9PostEffectBloomStar* b = bs->GetImplement();
    // bBloom is left at the struct's default in both halves of this test; only bStar is changed.
    S_BLOOM_STAR_PARAMS p;
    p.fBrightScale = 0.7f;
    p.fBrightThreshold = 0.15f;
    p.fBloomScale = 1.0f;
    p.fStarScale = 1.0f;
    IDirect3DDevice9* dev = m_pCounting->Real();

    // Bloom on, star off: the star result is never drawn and the bloom adds light near the dots.
    p.bStar = 0;
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(bs->CreateSource());
    // A marker colour: if the star pass drew anything over the first texel, the check after the
    // frame would no longer find 0x30.
    FillTarget(b->GetStarResult(), 0xFF303030);
    ASSERT_TRUE(BloomStarFrame(bs, p));
    m_pDevice->EndScene();
    const std::vector<S_RGBA> star = ReadTexture(dev, b->GetStarResult());
    ASSERT_FALSE(star.empty());
    // Half an 8-bit step of tolerance accepts 0x30 and no neighbouring value.
    EXPECT_NEAR(star[0].r, 0x30 / 255.0f, 0.5f / 255);
    EXPECT_NEAR(star[0].g, 0x30 / 255.0f, 0.5f / 255);
    std::vector<uint32_t> px = ReadBackBuffer();
    const uint32_t dark = 0x20;
    int brighter = 0;
    for (uint32_t i = 0; i < px.size(); ++i) {
        // Bloom is added to the scene, so no pixel may end up darker than the background, apart
        // from one step of rounding.
        ASSERT_GE((px[i] >> 8) & 0xFF, dark - 1);
        brighter += ((px[i] >> 8) & 0xFF) > dark + 4;
    }
    EXPECT_GT(brighter, 20) << "the bloom spreads around the dots";
    // The composition must not leave a texture bound at sampler 1 once the frame is over.
    EXPECT_EQ(m_pDevice->GetSamplerCache(1).pTexture, nullptr);
    SaveFrame("PostEffectBloomOnly");

    // Both on: streaks as well.
    p.bStar = 1;
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(BloomStarFrame(bs, p));
    m_pDevice->EndScene();
    const std::vector<S_RGBA> streaks = ReadTexture(dev, b->GetStarResult());
    float peak = 0.0f;
    for (const S_RGBA& s : streaks)
        peak = std::max(peak, s.g);
    EXPECT_GT(peak, 0.0f) << "streaks drawn from the bright parts";
    SaveFrame("PostEffectBloomStar");
    bs->Release();
}

namespace {

// The adaptation target of the exposure from a measurement m and the key values k.
float TargetExposure(const S_RGBA& m, const S_HDR_PARAMS& p)
{
    // The deviation relative to the mean. The small constant, here and in the roots below, keeps a
    // black picture from dividing by zero.
    const float cv = m.g / (m.r + 0.0001f);
    float e1 = p.fKeyValue / std::sqrt(m.b + 0.0001f);
    // An even picture pulls the key exposure towards 1: with no deviation the exponent is 0 and e1
    // becomes exactly 1.
    if (cv < 1.0f)
        e1 = std::pow(e1, cv * cv);
    // The second candidate falls as the mean and the weighted deviation rise. For a grey of 0.502
    // with no deviation it is 1 / sqrt(0.5021) = 1.41.
    const float e2 = 1.0f / std::sqrt(m.r + p.fDeviationFactor * m.g + 0.0001f);
    // When the second candidate is at most 1 the larger value wins, otherwise the smaller. For the
    // even grey above, e1 = 1 and e2 = 1.41 give 1.
    float e = e2 <= 1.0f ? std::max(e1, e2) : std::min(e1, e2);
    // The lower limit is applied first, so the maximum decides if the two limits ever cross.
    return std::min(std::max(e, p.fMinExposure), p.fMaxExposure);
}

S_RGBA AdaptedTargets(const S_RGBA& m, float x, const S_HDR_PARAMS& p)
{
    // q is held at 1 or more. While m.a * x does not exceed 1, the third component is therefore 0
    // and the fourth is 1. The second is close to x * sqrt(m.b), with the constant guarding
    // against black.
    const float q = std::max(1.0f, m.a * x);
    return {x, x * m.b / std::sqrt(m.b + 0.0001f), (q - 1.0f) * (0.1f * p.fContrastOffset),
            std::pow(q, -2.0f * p.fContrastExponent)};
}

float Rate(float tau)
{
    // The share of the remaining gap closed in one step of 1/60 second. A time constant of 0 would
    // divide by zero, so it is answered as the full gap.
    return tau == 0.0f ? 1.0f : 1.0f - std::exp(-(1.0f / 60.0f) / tau);
}

} // namespace

TEST_F(PostEffectTest, HdrExposureAdaptsAtOnceThenByTheRatePerFrame)
{
    // The measured and adapted values are compared as floats with small tolerances, so the test
    // needs the floating-point luminance format.
    if (!Supports(D3DFMT_A16B16G16R16F, D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                  D3DRTYPE_TEXTURE))
        GTEST_SKIP() << "no A16B16G16R16F render-target textures with blending here";
    CPostEffectHDR* hdr = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true,
                                                 FORMAT_A16B16G16R16F);
    ASSERT_NE(hdr, nullptr);
    CDX9PostEffectHDRImplement* h = hdr->GetImplement();
    IDirect3DDevice9* dev = m_pCounting->Real();
    S_HDR_PARAMS p;
    // On the first frame there is no earlier exposure to move from, and the chain takes the target
    // at once.
    EXPECT_TRUE(h->IsFirstFrame());

    // A uniform grey: mean and RMS are its luminance, the deviation 0.
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    // The steps of HdrFrame are written out because the frame has to be an even grey instead of
    // the dots.
    ASSERT_TRUE(hdr->CreateSource(static_cast<int>(m_Present.nFormat)));
    ASSERT_TRUE(h->Begin(0, 0, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->Begin2D());
    m_pDevice->SetPixelFunction(0, nullptr);
    m_pDevice->DrawRect2D({0, 0, 64, 64}, {0, 0, 1, 1}, 0xFF808080, 0.0f);
    m_pDevice->End2D();
    ASSERT_TRUE(hdr->Render(p));
    m_pDevice->EndScene();
    EXPECT_FALSE(h->IsFirstFrame());
    const float grey = 128.0f / 255.0f;
    std::vector<S_RGBA> m = ReadTexture(dev, h->GetLuminance(0));
    // The last luminance level is one texel that carries the measurement of the whole picture.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NEAR(m[0].r, grey, 0.003f);
    EXPECT_NEAR(m[0].g, 0.0f, 0.02f);
    EXPECT_NEAR(m[0].b, grey * grey, 0.003f);
    EXPECT_NEAR(m[0].a, grey, 0.01f);
    std::vector<S_RGBA> a = ReadTexture(dev, h->GetAdapted());
    ASSERT_EQ(a.size(), 16u);
    // No rate enters here: the first frame is expected to reach its targets directly.
    S_RGBA expected = AdaptedTargets(m[0], TargetExposure(m[0], p), p);
    EXPECT_NEAR(a[0].r, expected.r, 0.004f);
    // A different texel from the line before, which also checks that the pass fills more than the
    // first one.
    EXPECT_NEAR(a[5].g, expected.g, 0.004f);

    // Nothing of the grey passes the bright passes, so the final pass tone-maps the exposed scene
    // with the blue shift of the adapted values.
    {
        const S_RGBA ad = a[0];
        const float g[4] = {p.fBlueShiftB * 0.25f, -0.25f, p.fBlueShiftA, 1.0f / p.fGammaDivisor};
        float c[3] = {grey * ad.r, grey * ad.r, grey * ad.r};
        // The floor keeps the division by l below defined for black.
        const float l = std::max(c[0] * 0.298912f + c[1] * 0.586611f + c[2] * 0.114478f, 0.000001f);
        const float t = l * std::sqrt(l) * (ad.b + std::sqrt(l)) / (ad.b + l);
        // For this grey the exposure is about 1, ad.b about 0 and ad.a about 1. Then t reduces to
        // l and ld to t, so the curve leaves the colour as it is and the blue shift is the
        // remaining difference.
        const float ld = t * (1.0f + ad.a * t) / (1.0f + t);
        // The three channels are equal, so the weights can be added up and applied to one value.
        const float sh = std::min(1.0f, std::max(0.0f, grey * ad.r * (-0.11315f + 0.522248f + 0.42959f)));
        // The shift weakens as the adapted value ad.g grows and reaches 0 once ad.g is equal to
        // fBlueShiftB.
        const float f = std::min(1.0f, std::max(0.0f, (g[1] * ad.g + g[0]) / (ad.g + g[0])));
        const float tint[3] = {1.05f, 0.97f, 1.27f};
        const std::vector<uint32_t> px = ReadBackBuffer();
        ASSERT_EQ(px.size(), kWidth * kHeight);
        const uint32_t o = px[32 * kWidth + 32];
        const float out[3] = {((o >> 16) & 0xFF) / 255.0f, ((o >> 8) & 0xFF) / 255.0f, (o & 0xFF) / 255.0f};
        for (int k = 0; k < 3; ++k) {
            // The scene colour keeps its hue by being scaled with ld / l, then the tint is added.
            // Its strength sh / (sh + g[2]) levels off for brighter pixels.
            const float model = std::min(1.0f, c[k] * ld / l + f * sh * tint[k] / (sh + g[2]));
            EXPECT_NEAR(out[k], model, 3.0f / 255) << "channel " << k;
        }
        // An even picture must come out even, so the corner has to equal the centre exactly.
        EXPECT_EQ(px[0], px[32 * kWidth + 32]);
    }

    // Then dark dots: each component closes its rate's share of the gap per frame, with the
    // adaptation step, not the real frame time; a time constant of 0 adapts at once.
    p.fTimeConstantZ = 0.0f;
    for (int frame = 0; frame < 2; ++frame) {
        // Copied before the frame replaces the adapted values, because each expected value starts
        // from the previous frame's result.
        const S_RGBA before = a[0];
        ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
        ASSERT_TRUE(HdrFrame(hdr, p));
        m_pDevice->EndScene();
        m = ReadTexture(dev, h->GetLuminance(0));
        a = ReadTexture(dev, h->GetAdapted());
        // The exposure is moved first, and the other targets are then worked out from the moved
        // value x instead of from its target.
        const float x = before.r + Rate(p.fTimeConstantX) * (TargetExposure(m[0], p) - before.r);
        const S_RGBA t = AdaptedTargets(m[0], x, p);
        EXPECT_NEAR(a[0].r, x, 0.004f) << "frame " << frame;
        EXPECT_NEAR(a[0].g, before.g + Rate(p.fTimeConstantY) * (t.g - before.g), 0.003f) << "frame " << frame;
        // The time constant set to 0 belongs to this component, so it is compared with its target
        // without any rate.
        EXPECT_NEAR(a[0].b, t.b, 0.003f) << "frame " << frame;
        EXPECT_NEAR(a[0].a, before.a + Rate(p.fTimeConstantW) * (t.a - before.a), 0.003f) << "frame " << frame;
    }
    // 1 - exp(-1 / 30) = 0.0328: a time constant of half a second closes about 3 percent of the
    // gap in a frame.
    EXPECT_NEAR(Rate(0.5f), 0.0328f, 0.0001f);
    SaveFrame("PostEffectHdr");
    hdr->Release();
}

TEST_F(PostEffectTest, HdrStarFlagAndGatesDecideWhatIsDrawn)
{
    const bool half = Supports(D3DFMT_A16B16G16R16F, D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                               D3DRTYPE_TEXTURE);
    // Falls back to the 8-bit luminance format so that the test runs on devices without blendable
    // half floats.
    const int lum = half ? FORMAT_A16B16G16R16F : FORMAT_A8R8G8B8;
    IDirect3DDevice9* dev = m_pCounting->Real();

    // Without the star flag there are no star textures; the frame still completes.
    CPostEffectHDR* plain = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, false, false, true, lum);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetImplement()->GetStarResult(), nullptr);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    EXPECT_TRUE(HdrFrame(plain, S_HDR_PARAMS()));
    m_pDevice->EndScene();
    SaveFrame("PostEffectHdrNoStar");
    plain->Release();

    // A star type whose gates are not both positive skips the bloom as well as the star.
    CPostEffectHDR* hdr = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true, lum);
    ASSERT_NE(hdr, nullptr);
    CDX9PostEffectHDRImplement* h = hdr->GetImplement();
    h->SetStarType(0);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(hdr->CreateSource(static_cast<int>(m_Present.nFormat)));
    // The two results get different marker greys after CreateSource and before the frame, so a
    // pass that draws over either one can be noticed.
    FillTarget(h->GetBloomResult(), 0xFF404040);
    FillTarget(h->GetStarResult(), 0xFF505050);
    EXPECT_TRUE(HdrFrame(hdr, S_HDR_PARAMS()));
    m_pDevice->EndScene();
    // The marker is still there, which shows that type 0 left the bloom result undrawn too.
    EXPECT_NEAR(ReadTexture(dev, h->GetBloomResult())[0].b, 0x40 / 255.0f, 0.5f / 255);
    EXPECT_NEAR(ReadTexture(dev, h->GetStarResult())[0].r, 0x50 / 255.0f, 0.5f / 255);

    // With star type 4 both are drawn over those colours.
    h->SetStarType(kStarTypeInUse);
    // The star type was changed on the same chain, which takes effect in the next frame without
    // making the chain again.
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    EXPECT_TRUE(HdrFrame(hdr, S_HDR_PARAMS()));
    m_pDevice->EndScene();
    // These targets still held their markers from the skipped frame, so a changed first texel
    // means that the pass has drawn.
    EXPECT_NE(ReadTexture(dev, h->GetBloomResult())[0].b, 0x40 / 255.0f);
    EXPECT_NE(ReadTexture(dev, h->GetStarResult())[0].r, 0x50 / 255.0f);
    SaveFrame("PostEffectHdrStar");
    hdr->Release();
}

TEST_F(PostEffectTest, BeginWithoutASourceLeavesTheTargetStackAsItWas)
{
    CPostEffectHDR* hdr = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true,
                                                 FORMAT_A8R8G8B8);
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(m_pDevice, m_pAllocator.get(), 64, 64, 0);
    ASSERT_NE(hdr, nullptr);
    ASSERT_NE(bs, nullptr);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    // CreateSource is left out on purpose for both chains, so Begin has no texture to make the
    // target.
    const uint32_t depth = m_pDevice->GetStackDepth();
    EXPECT_FALSE(hdr->GetImplement()->Begin(0, 0, 1.0f, 0));
    EXPECT_FALSE(bs->Begin(0, 0, 1.0f, 0));
    // A failed Begin must push nothing, because its caller returns at once and pops nothing.
    EXPECT_EQ(m_pDevice->GetStackDepth(), depth);
    m_pDevice->EndScene();
    hdr->Release();
    bs->Release();
}

TEST_F(PostEffectTest, HdrFrameWhoseStepCannotTargetAnswersFalseWithNothingLeftPushed)
{
    CPostEffectHDR* hdr = CPostEffectHDR::Create(m_pDevice, m_pAllocator.get(), 64, 64, true, false, true,
                                                 FORMAT_A8R8G8B8);
    ASSERT_NE(hdr, nullptr);
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    ASSERT_TRUE(hdr->CreateSource(static_cast<int>(m_Present.nFormat)));
    // Measured before Begin: after the failed Render the set that Begin pushed has to be gone as
    // well.
    const uint32_t depth = m_pDevice->GetStackDepth();
    ASSERT_TRUE(hdr->GetImplement()->Begin(0, 0, 1.0f, 0));
    // Inside the 2D batch no target can be begun, so the first step fails.
    ASSERT_TRUE(m_pDevice->Begin2D());
    // Render has to unwind on its failure path too, although its first step could not start.
    EXPECT_FALSE(hdr->Render(S_HDR_PARAMS()));
    // The batch was opened by the test, so the test closes it before the scene ends.
    m_pDevice->End2D();
    EXPECT_EQ(m_pDevice->GetStackDepth(), depth);
    m_pDevice->EndScene();
    hdr->Release();
}

}  // namespace CALYXO_TEST_FILE
