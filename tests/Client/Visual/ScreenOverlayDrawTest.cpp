// The effect-command task's screen overlays drawn on a real device of 800 x 600 and read back:
// the screen image's rectangle and the screen fade's colour.
#include "EffectTaskSupport.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Base/GameClock.h"
#include "Support/DevicePixels.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 600;
// Pixels are compared with six-digit values, so the read-back must leave the top byte zero
// although the clear passes alpha 0xFF.
constexpr uint32_t kGreen = 0x00FF00; // the clear colour (the same in either byte order)

// Drives the effect-command task by hand. A test starts an overlay, steps time with Frame, then
// reads the result with Draw. Overlay state changes only in Frame, so drawing twice without a
// Frame between shows the same moment.
class ScreenOverlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_Gpu.Open(64, why)) << why;
        m_pDevice = m_Gpu.Device();
        m_BackBuffer.width = kWidth;
        m_BackBuffer.height = kHeight;
        m_Cameras.SetFileDataManager(&m_Files);
        static_cast<CTaskNode&>(m_Cameras).HandleMessage(S_TASK_MESSAGE(kTaskCamera, TASK_KIND_NONE, 0));
        m_Task.SetCameraTask(&m_Cameras);
        m_Task.SetSounds(&m_Sounds);
        m_Task.SetCameraSlot(0);
    }
    void TearDown() override
    {
        // The camera and effect tasks are wound down while the device is still open. The posted
        // queue outlives the fixture, so it is emptied to keep leftover messages out of the next
        // test.
        m_Cameras.OnDestroy();
        m_Task.StopAmbientEffects();
        m_Gpu.Close();
        m_pDevice = nullptr;
        PostedQueueClear();
    }
    // A white texture set of one 4 x 4 texture.
    CResourceRef WhiteImage()
    {
        // With every texel the same white, stretching 4 x 4 texels over a larger rectangle cannot
        // tint its edges, so edge pixels can be compared exactly.
        std::vector<tools::S_RGBA> pixels(16, tools::S_RGBA{255, 255, 255, 255});
        std::vector<tools::S_GT1G_TEXTURE> textures(1);
        std::string error;
        EXPECT_TRUE(tools::MakeGt1gTexture2D(tools::GT1G_A8R8G8B8, pixels, 2, 2, 1, textures[0], error)) << error;
        std::vector<uint8_t> file;
        EXPECT_TRUE(tools::WriteGt1gFile(textures, 500, file, error)) << error;
        qel2::CByteArrayInputStream stream;
        stream.Open(file.data(), 0, static_cast<uint32_t>(file.size()));
        CResourceRef ref;
        ref.Attach(nullptr, 0, m_pDevice->LoadTextureFile(&stream, 0, 10));
        return ref;
    }
    void Frame(float dt)
    {
        // The step is written straight into the frame-time table, so a fade's length depends on
        // the test's numbers and not on the real clock.
        g_afFrameDelta[0] = dt;
        m_Task.UpdateState();
    }
    std::vector<uint32_t> Draw()
    {
        // If the scene cannot begin, nothing is drawn but the back buffer is still read, so the
        // pixel checks then judge whatever it held.
        if (m_pDevice->BeginScene(63, 0xFF00FF00u, 1.0f, 0)) {
            m_Task.DrawScreenOverlays(m_pDevice);
            m_pDevice->EndScene();
        }
        return testing_support::ReadBackBufferPixels(m_pDevice->GetD3DDevice()).pixels;
    }
    // Rows run from the top without padding: (799, 599) is index 599 * 800 + 799 = 479,999, the
    // last of 480,000. The caller must check that the vector is filled first.
    static uint32_t At(const std::vector<uint32_t>& px, uint32_t x, uint32_t y) { return px[size_t(y) * kWidth + x]; }

    testing_support::SmallDevice m_Gpu{L"Calyxo screen overlays", kWidth, kHeight};
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr; // m_Gpu's device while it is open
    CFakeGraphicsState m_BackBuffer;
    CMemoryFiles m_Files;
    CFakeSounds m_Sounds;
    CCameraTask m_Cameras;
    // Declared last and so destroyed first, while the camera task and sounds it was given pointers
    // to still exist.
    CEffectCommandTask m_Task;
};

} // namespace

TEST_F(ScreenOverlays, AnImageOf256By64AtTheUsualCentreCovers272_208To528_272)
{
    m_Task.ShowScreenImage(WhiteImage(), 0.5f, 0.4f, 256, 64, 2.0f, 0.0f);
    int32_t rect[4];
    m_Task.GetImageRect(kWidth, kHeight, rect);
    // The centre is a fraction of the screen: 0.5 * 800 = 400 and 0.4 * 600 = 240. Half of 256 x
    // 64 on either side gives 272 to 528 and 208 to 272.
    EXPECT_EQ((std::vector<int32_t>{272, 208, 528, 272}), (std::vector<int32_t>(rect, rect + 4)));
    Frame(0.016f); // the fade-in of no length ends at full alpha
    const std::vector<uint32_t> px = Draw();
    ASSERT_EQ(size_t(kWidth) * kHeight, px.size());
    EXPECT_EQ(0xFFFFFFu, At(px, 272, 208));
    // Right and bottom edges are exclusive: 527 and 271 are the last covered column and row, 528
    // and 272 the first clear ones.
    EXPECT_EQ(0xFFFFFFu, At(px, 527, 271));
    EXPECT_EQ(0xFFFFFFu, At(px, 400, 240));
    EXPECT_EQ(kGreen, At(px, 271, 208));
    EXPECT_EQ(kGreen, At(px, 272, 207));
    EXPECT_EQ(kGreen, At(px, 528, 271));
    EXPECT_EQ(kGreen, At(px, 527, 272));
}

TEST_F(ScreenOverlays, TheImageFadesInHoldsAndFadesOutOverItsPhases)
{
    m_Task.ShowScreenImage(WhiteImage(), 0.5f, 0.4f, 256, 64, 2.0f, 2.0f);
    int frames = 0;
    // The cap ends the loop if the image never switches off; the upper bound below then fails.
    while (m_Task.IsImageOn() && frames < 1000) {
        Frame(0.1f);
        ++frames;
    }
    // 2 s in, 2 s held, 2 s out: each phase change one frame after its timer ended.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 66);
    const std::vector<uint32_t> px = Draw();
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(kGreen, At(px, 400, 240));
}

TEST_F(ScreenOverlays, ACoveredScreenIsTheFadeColourAndAHalfFadeBlendsIt)
{
    S_TASK_MESSAGE covered(kTaskEffectCommands, TASK_KIND_DATA, 10, 255, 0, 0);
    m_Task.HandleMessage(covered);
    std::vector<uint32_t> px = Draw();
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(0xFF0000u, At(px, 0, 0));
    EXPECT_EQ(0xFF0000u, At(px, 799, 599));
    // Black replaces the red cover and fades away over 1 s.
    m_Task.FadeScreenIn(0, 0, 0, 1.0f, S_TASK_MESSAGE());
    Frame(0.25f);
    Frame(0.25f);
    Frame(0.25f); // alpha 0.5 (the progress lags one frame)
    EXPECT_FLOAT_EQ(0.5f, m_Task.GetFadeAlpha());
    px = Draw();
    const uint32_t red = (At(px, 400, 300) >> 16) & 0xFF, green = (At(px, 400, 300) >> 8) & 0xFF;
    // Half black over green gives 0.5 * 255, about 128. Red near 0 shows that nothing of the
    // earlier red cover is left.
    EXPECT_NEAR(0, int(red), 2);
    EXPECT_NEAR(128, int(green), 3);
    for (int i = 0; i < 3; ++i)
        Frame(0.25f);
    // Six steps of 0.25 s make 1.5 s, enough for the 1 s fade even with its lag.
    EXPECT_FALSE(m_Task.GetFadeTimer().IsActive());
    px = Draw();
    EXPECT_EQ(kGreen, At(px, 400, 300));
}

}  // namespace CALYXO_TEST_FILE
