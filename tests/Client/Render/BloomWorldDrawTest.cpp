// The bloom-and-star chain over a small world scene, drawn by the scene render task on a real
// device: a white-lit sample wall on the right, a dark one far to the left, and the black of the
// cleared sky around them. The post-effect option (byte 167) picks the chain as the game reads
// it; glare is on, as the one preset with a post effect sets it. With bloom and star the pixels
// just outside the bright wall light up, the wall itself loses nothing, and the dark wall far away
// stays as it was. The frames of modes 0, 1 and 2 are kept as bitmaps under artefacts/ beside the
// test program.
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/WorldPostEffects.h"
#include "Support/SceneDrawFixture.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataWriters/Models/BmpWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::CPlacedModel;
using testing_support::S_TARGET_PIXELS;

constexpr int kWidth = 256, kHeight = 192;
constexpr int kPostEffectOptionByte = 167;
constexpr int kGlareOptionByte = 168;

class CTwoWallField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_Models.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override
    {
        return index < m_Models.size() ? m_Models[index] : nullptr;
    }
    std::vector<IFieldModel*> m_Models;
};

int Luma(uint32_t p)
{
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
}

class BloomWorldDrawTest : public testing_support::SceneDrawTest {
protected:
    BloomWorldDrawTest() : SceneDrawTest(kWidth, kHeight, L"Calyxo bloom world", L"calyxo_bloomworld_") {}

    void SetUp() override
    {
        StartGraphics();
        if (HasFatalFailure() || IsSkipped())
            return;
        qel2::CModelData* wall = LoadSampleModel(tools::kSampleWallModelId);
        ASSERT_NE(nullptr, wall);
        qel2::CDX9TexContext* white = MakeColourTextureSet(0xFFFFFFFFu);
        ASSERT_NE(nullptr, white);
        // Dark enough that the bright pass (threshold 0.15 of white) lets none of it through.
        qel2::CDX9TexContext* dark = MakeColourTextureSet(0xFF181818u);
        ASSERT_NE(nullptr, dark);
        const struct {
            std::unique_ptr<CPlacedModel>* model;
            float x;
            qel2::CDX9TexContext* textures;
        } walls[] = {{&m_pBright, 250.0f, white}, {&m_pDark, -300.0f, dark}};
        for (const auto& w : walls) {
            *w.model = std::make_unique<CPlacedModel>(wall, S_VECTOR4{w.x, 0.0f, 0.0f, 1.0f}, w.textures);
            (*w.model)->SetBox({-100.0f, 0.0f, -10.0f, 1.0f}, {100.0f, 80.0f, 10.0f, 1.0f});
            (*w.model)->SetSphere({0.0f, 40.0f, 0.0f, 1.0f}, 110.0f);
            (*w.model)->TrackDistance();
            m_Field.m_Models.push_back(w.model->get());
        }
        // Straight in front of the two walls, far enough back that both stand whole in the frame.
        SetCamera(S_VECTOR4{0.0f, 40.0f, 900.0f, 1.0f}, S_VECTOR4{0.0f, 40.0f, 0.0f, 1.0f}, 0.9f, 10.0f, 5000.0f);
        StartTask(m_Field, m_Source, {0, 1, 2});
        // A white ambient gives every face of a wall its texture's colour.
        g_GraphicsTask.GetShading().vPointOffset0 = {1.0f, 1.0f, 1.0f, 1.0f};
        g_UserOptions.OptionBytes[kGlareOptionByte] = 1;
        m_Task.ApplyGlareOption();
    }
    void TearDown() override
    {
        StopTask({10, 11, 12});
        // The post-effect state is the program's own: the next test starts from mode 0, glare off.
        g_WorldPostEffects.SetPostEffectMode(0);
        g_WorldPostEffects.SetGlareEnabled(false);
        m_Field.m_Models.clear();
        m_pBright.reset();
        m_pDark.reset();
        StopGraphics();
    }

    // The scene with the post-effect option set to mode, as the scene render task reads it; the
    // last of frames frames.
    S_TARGET_PIXELS FrameInMode(uint8_t mode, int frames)
    {
        g_UserOptions.OptionBytes[kPostEffectOptionByte] = mode;
        m_Task.ApplyPostEffectOption();
        S_TARGET_PIXELS image;
        for (int i = 0; i < frames; ++i)
            image = Frame();
        return image;
    }

    // Keeps a frame under artefacts/ for a person to look at.
    static void SaveFrame(const S_TARGET_PIXELS& image, const std::string& name)
    {
        std::error_code ec;
        std::filesystem::create_directories("artefacts", ec);
        const std::filesystem::path path = std::filesystem::absolute("artefacts/" + name + ".bmp");
        EXPECT_TRUE(bmp::SaveBmp24(path.wstring(), image.nWidth, image.nHeight, image.pixels)) << path.string();
    }

    std::unique_ptr<CPlacedModel> m_pBright, m_pDark;
    CTwoWallField m_Field;
    testing_support::CQuietModuleSource m_Source;
};

// Where each pixel stands relative to the bright wall of the plain frame: on it, in the ring just
// outside it, in a band farther out, or far from it; only pixels left black by the plain frame
// count for the ring and the band.
enum EPlace { PLACE_ON, PLACE_RING, PLACE_BAND, PLACE_FAR, PLACE_OTHER };

struct S_DISTANCES {
    int nRing;              // the ring: 1 to nRing pixels from the wall
    int nBandFrom, nBandTo; // the band
    int nFar;               // far: at least this many
};

std::vector<EPlace> Places(const S_TARGET_PIXELS& plain, const S_DISTANCES& at)
{
    const int w = static_cast<int>(plain.nWidth), h = static_cast<int>(plain.nHeight);
    std::vector<std::pair<int, int>> bright;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Luma(plain.At(x, y)) >= 3 * 160)
                bright.emplace_back(x, y);
    std::vector<EPlace> places(static_cast<size_t>(w) * h, PLACE_OTHER);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The chessboard distance to the nearest bright pixel (the wall covers a few hundred).
            int d = 1 << 20;
            for (const auto& b : bright) {
                const int dx = std::abs(b.first - x), dy = std::abs(b.second - y);
                const int c = dx > dy ? dx : dy;
                d = c < d ? c : d;
            }
            const bool black = Luma(plain.At(x, y)) == 0;
            EPlace& place = places[static_cast<size_t>(y) * w + x];
            if (d == 0)
                place = PLACE_ON;
            else if (d <= at.nRing && black)
                place = PLACE_RING;
            else if (d >= at.nBandFrom && d <= at.nBandTo && black)
                place = PLACE_BAND;
            else if (d >= at.nFar)
                place = PLACE_FAR;
        }
    return places;
}

} // namespace

TEST_F(BloomWorldDrawTest, BloomLightsTheRimAroundTheBrightWallAndLeavesTheDarkWallFarAwayAlone)
{
    const S_TARGET_PIXELS plain = FrameInMode(0, 2);
    ASSERT_EQ(static_cast<uint32_t>(kWidth), plain.nWidth);
    ASSERT_EQ(static_cast<uint32_t>(kHeight), plain.nHeight);
    EXPECT_EQ(nullptr, g_WorldPostEffects.GetBloomEffect()) << "mode 0 makes no chain";
    const S_TARGET_PIXELS bloom = FrameInMode(1, 2);
    ASSERT_EQ(static_cast<uint32_t>(kWidth), bloom.nWidth);
    ASSERT_TRUE(g_WorldPostEffects.IsBloomAllowed()) << "the bloom-and-star chain could not be made";
    ASSERT_NE(nullptr, g_WorldPostEffects.GetBloomEffect());
    // The HDR chain adapts its exposure over frames: a few of them before the picture is kept.
    const S_TARGET_PIXELS hdr = FrameInMode(2, 4);
    std::printf("HDR chain %s\n", g_WorldPostEffects.GetHdrEffect() ? "made" : "not made on this device");
    SaveFrame(plain, "bloom_world_mode0");
    SaveFrame(bloom, "bloom_world_mode1");
    SaveFrame(hdr, "bloom_world_mode2");

    // The bloom is blurred at an eighth of the frame (32 x 24 texels here, 8 pixels each): the
    // ring is the first three pixels around the wall, the band about two bloom texels out, and
    // "far" six texels and more, where the blurs have all but run out.
    const std::vector<EPlace> places = Places(plain, {3, 12, 16, 48});
    struct S_SUM {
        long nPixels = 0, nPlain = 0, nBloom = 0, nBrighter = 0, nDarker = 0, nWorst = 0;
        void Add(uint32_t p, uint32_t b)
        {
            ++nPixels;
            nPlain += Luma(p);
            nBloom += Luma(b);
            nBrighter += Luma(b) > Luma(p);
            const long change = std::labs(static_cast<long>(Luma(b)) - Luma(p));
            nWorst = change > nWorst ? change : nWorst;
            // The final pass adds the bloom and the star to the scene at scale 1: no channel of
            // the scene may lose anything.
            for (int shift : {16, 8, 0})
                if (((b >> shift) & 0xFF) < ((p >> shift) & 0xFF)) {
                    ++nDarker;
                    break;
                }
        }
        long Gain() const { return nBloom - nPlain; }
        long Change() const { return std::labs(nBloom - nPlain); }
    } sums[PLACE_OTHER + 1];
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            sums[places[static_cast<size_t>(y) * kWidth + x]].Add(plain.At(x, y), bloom.At(x, y));
    const S_SUM &on = sums[PLACE_ON], &ring = sums[PLACE_RING], &band = sums[PLACE_BAND], &away = sums[PLACE_FAR];
    long drawnAway = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            drawnAway += places[static_cast<size_t>(y) * kWidth + x] == PLACE_FAR && Luma(plain.At(x, y)) > 0;
    std::printf("bright wall %ld px (%ld darker); ring %ld px, luma gain %ld (%ld brighter); band %ld px, luma gain "
                "%ld; far %ld px (%ld of the dark wall), luma change %ld, worst %ld\n",
                on.nPixels, on.nDarker, ring.nPixels, ring.Gain(), ring.nBrighter, band.nPixels, band.Gain(),
                away.nPixels, drawnAway, away.Change(), away.nWorst);

    // The scene is what the checks assume: a bright wall with black around it, and the dark
    // wall drawn in the region far from it.
    ASSERT_GT(on.nPixels, 200) << "the bright wall is not in the frame";
    ASSERT_GT(ring.nPixels, 100);
    ASSERT_GT(band.nPixels, 100);
    ASSERT_GT(drawnAway, 200) << "the dark wall is not in the region far from the bright one";

    EXPECT_EQ(0, on.nDarker) << "the bright wall itself is not darkened by the chain";
    EXPECT_EQ(0, ring.nDarker + band.nDarker + away.nDarker);
    // Just outside the wall the bloom shows: on average at least 4 levels in each channel, and
    // nearly every pixel of the ring gains something.
    EXPECT_GE(ring.Gain(), ring.nPixels * 3 * 4) << "the rim around the bright wall is lit by the bloom";
    EXPECT_GE(ring.nBrighter * 10, ring.nPixels * 9);
    // The glow is soft: it reaches the band farther out, weaker than at the rim.
    EXPECT_GT(band.Gain(), 0) << "the bloom spreads beyond the rim";
    EXPECT_LT(band.Gain() * ring.nPixels, ring.Gain() * band.nPixels) << "the bloom fades with the distance";
    // Far from the wall the bright pass let nothing through: the dark wall and the black around
    // it stay as they were, give or take the last texels of the blur's tail.
    EXPECT_LE(away.Change() * 4, away.nPixels * 3) << "far from the bright wall the change is under a level on average";
    EXPECT_LE(away.nWorst, 6);
}

}  // namespace CALYXO_TEST_FILE
