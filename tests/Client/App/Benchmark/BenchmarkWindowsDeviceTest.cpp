// The score and finish windows drawn on a real device with the sample UI sheet: both numbers in
// the corner, the finish window's lit rating and its result digits; the frame is kept as a BMP
// (its path is printed) for a look.
#include "Client/App/Benchmark/BenchmarkFinishWindow.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/UI/Controls/UIImage.h"
#include "../../UI/UIDeviceTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

using namespace uidevice;

namespace {

class BenchmarkWindowsDeviceTest : public UIDeviceTestBase {
protected:
    void TearDown() override
    {
        FreeScoreWindowParts();
        SetFrameCounterDrawer(nullptr);
        UIDeviceTestBase::TearDown();
    }
    // A frame as the program draws it: the UI tree, then the numbers as the world overlay
    // draws them.
    void ScoreFrame()
    {
        testing_support::TestWindow::PumpMessages();
        manager.UpdateTree();
        if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
            manager.DrawTree();
            if (g_UIRenderer.Begin()) {
                DrawFrameCounter();
                g_UIRenderer.End();
            }
            m_pDevice->EndScene();
        }
    }
};

} // namespace

TEST_F(BenchmarkWindowsDeviceTest, TheFinishWindowLightsTheReachedRatingOverTheScoreWindow)
{
    InstallBenchmarkScoreDrawer();
    ResetBenchmarkFrameCount();
    SetBenchmarkFrameCounting(true);
    for (int i = 0; i < 4000; ++i)
        CountBenchmarkFrame();
    SetBenchmarkFrameCounting(false);
    StartBenchmarkRun();
    ShowBenchmarkFinishWindow();
    for (int i = 0; i < 3; ++i)
        ScoreFrame();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(size_t(kWidth) * kHeight, px.size());
    const std::wstring path = SaveBmp(px, L"benchmark-finish.bmp");
    std::printf("finish window frame: %ls\n", path.c_str());

    CBenchmarkFinishWindow* finish = GetBenchmarkScoreState().pFinishWindow;
    ASSERT_NE(nullptr, finish);
    // The reached rating (4000 frames: the third picture) is drawn in (127, 225, 225), the
    // others in grey: the same picture point is greener there than red.
    auto centre = [&](int k) {
        const CUIPoint p = finish->GetRatingImage(k)->GetScreenPosition();
        return At(px, int(p.GetPixelX()) + 4, int(p.GetPixelY()) + 4);
    };
    const S_RGB lit = centre(2), grey = centre(0);
    EXPECT_GT(lit.g, lit.r + 40) << lit.r << "," << lit.g << "," << lit.b;
    EXPECT_LT(std::abs(grey.g - grey.r), 12) << grey.r << "," << grey.g << "," << grey.b;
    // The result digits are drawn at the result position, away from the clear colour.
    const S_RGB digit = At(px, int(finish->GetResultX()) + 5, int(finish->GetResultY()) + 8);
    EXPECT_NE(0x30, digit.b) << "no digit at the result position";
}

}  // namespace CALYXO_TEST_FILE
