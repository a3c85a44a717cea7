// The score and finish windows drawn on a real device with the sample UI sheet: both numbers in
// the corner, the finish window's lit rating and its result digits; the frame is kept as a BMP
// (its path is printed) for a look. A question left open on the score window when the last run
// ends stays on top of the finish window and answers real clicks.
#include "Client/App/Benchmark/BenchmarkFinishWindow.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/App/Benchmark/BenchmarkScoreWindow.h"
#include "Client/Data/TextTables.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "../../UI/UIDeviceTestSupport.h"
#include "../../UI/Windows/MenuTestSupport.h"
#include "Support/NullReplayHost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// The replay as far as the end of the runs reaches the score: the fourth run's end opens the
// finish window unless the loop flag is set, and a reset leaves the world.
class CFinishingReplayHost : public testing_support::CNullReplayHost {
public:
    bool IsReplayLoopEnabled() override { return ::IsReplayLoopEnabled() != 0; }
    void ShowBenchmarkFinishWindow() override { ::ShowBenchmarkFinishWindow(); }
    void LeaveWorld() override { ++nResets; }
    int nResets = 0;
};

enum class EQuestion { End, Loop };

struct S_OPEN_QUESTION_CASE {
    const char* pszName;
    EQuestion question;
    int nAnswer;          // the box button clicked: 0 Yes, 1 No
    int nResetsAnswered;  // resets once the question is answered
    int32_t nLoopAfter;   // the loop flag then
};

void PrintTo(const S_OPEN_QUESTION_CASE& c, std::ostream* os)
{
    *os << c.pszName;
}

class FinishUnderOpenQuestionTest : public BenchmarkWindowsDeviceTest,
                                    public ::testing::WithParamInterface<S_OPEN_QUESTION_CASE> {
protected:
    void SetUp() override
    {
        BenchmarkWindowsDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(LoadTestTable(1, 450, {}));
        SetReplayLoopEnabled(0);
        CPacketRecorder::Instance().SetHost(nullptr);
        CPacketRecorder::Instance().ResetBenchmark();
        CPacketRecorder::Instance().SetHost(&host);
    }
    void TearDown() override
    {
        CPacketRecorder::Instance().SetHost(nullptr);
        CPacketRecorder::Instance().ResetBenchmark();
        SetReplayLoopEnabled(0);
        UnloadTextTable1();
        BenchmarkWindowsDeviceTest::TearDown();
    }
    // Whether a is drawn after b, so over it: a later layer, or later in the same layer's list.
    bool IsDrawnOver(CUIElement* a, CUIElement* b)
    {
        std::vector<CUIElement*> layers[UI_DRAW_LAYER_COUNT];
        manager.CollectLayers(layers);
        int order = 0, orderA = -1, orderB = -1;
        for (const auto& layer : layers)
            for (CUIElement* p : layer) {
                orderA = p == a ? order : orderA;
                orderB = p == b ? order : orderB;
                ++order;
            }
        return orderA >= 0 && orderB >= 0 && orderA > orderB;
    }

    CFinishingReplayHost host;
};

} // namespace

TEST_P(FinishUnderOpenQuestionTest, AQuestionOpenAtTheLastRunsEndStaysOnTopAndAnswers)
{
    const S_OPEN_QUESTION_CASE& c = GetParam();
    StartBenchmarkRun();
    const S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    ASSERT_NE(nullptr, s.pScoreWindow);
    Frames(3);
    // The question as a user opens it during the fourth run: Escape or the loop button.
    if (c.question == EQuestion::End)
        PostKey(VK_ESCAPE);
    else
        PostClick(PointIn(s.pLoopButton, 0.5f, 0.5f));
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(s.pScoreWindow);
    ASSERT_EQ(1u, boxes.size()) << "no question opened";
    CUIMessageBox* question = boxes[0];
    EXPECT_EQ(std::wstring(GetText1(c.question == EQuestion::End ? 440 : 442)), BoxText(question));

    for (int run = 0; run < 4; ++run)
        NextReplayStream();
    CBenchmarkFinishWindow* finish = s.pFinishWindow;
    ASSERT_NE(nullptr, finish) << "the fourth run's end opened no finish window";
    Frames(3);
    ASSERT_EQ(1u, MessageBoxesOf(s.pScoreWindow).size()) << "the finish window closed the question";
    EXPECT_TRUE(IsDrawnOver(question, finish)) << "the question lies under the finish window";
    if (c.nAnswer == 0 && c.question == EQuestion::End)
        std::printf("question over the finish window: %ls\n",
                    SaveArtefact(ReadBackBuffer(), L"finish-under-end-question.bmp").c_str());

    // While it waits, the finish window's end button does nothing.
    const CUIPoint onEnd = PointIn(finish->GetEndButton(), 0.5f, 0.5f);
    ASSERT_FALSE(question->ContainsPoint(question->ConvertPoint(onEnd, nullptr)));
    PostClick(onEnd);
    EXPECT_EQ(0, host.nResets) << "the finish window ended the benchmark under an open question";
    EXPECT_EQ(1u, MessageBoxesOf(s.pScoreWindow).size());

    PostClick(PointIn(question->GetButton(c.nAnswer), 0.5f, 0.5f));
    EXPECT_EQ(c.nResetsAnswered, host.nResets) << "the answer did not do what it says";
    EXPECT_EQ(c.nLoopAfter, IsReplayLoopEnabled());
    EXPECT_EQ(std::wstring(GetText1(c.nLoopAfter ? 433 : 432)), s.pLoopButton->GetCaptionText());
    if (c.nResetsAnswered != 0)
        return;
    EXPECT_TRUE(MessageBoxesOf(s.pScoreWindow).empty()) << "the answer left the question open";
    PostClick(onEnd);
    EXPECT_EQ(1, host.nResets) << "the finish window's end button did not end the benchmark once answered";
}

INSTANTIATE_TEST_SUITE_P(
    Questions, FinishUnderOpenQuestionTest,
    ::testing::Values(S_OPEN_QUESTION_CASE{"EndNo", EQuestion::End, 1, 0, 0},
                      S_OPEN_QUESTION_CASE{"EndYes", EQuestion::End, 0, 1, 0},
                      S_OPEN_QUESTION_CASE{"LoopYes", EQuestion::Loop, 0, 0, 1},
                      S_OPEN_QUESTION_CASE{"LoopNo", EQuestion::Loop, 1, 0, 0}),
    [](const ::testing::TestParamInfo<S_OPEN_QUESTION_CASE>& info) { return std::string(info.param.pszName); });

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
