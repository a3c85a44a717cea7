// The scene render task: which frames it draws and counts, and its camera-slot command.
#include <gtest/gtest.h>

#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/SceneRenderTask.h"
#include "Client/TaskMessage.h"
#include "Support/TestWindow.h"

namespace {

bool s_bCamera = true;

class SceneRenderTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        m_Task.SetCameraQuery([](int) { return s_bCamera; });
        s_bCamera = true;
        ResetBenchmarkFrameCount();
        SetBenchmarkFrameCounting(false);
    }
    void TearDown() override
    {
        SetBenchmarkFrameCounting(false);
        ResetBenchmarkFrameCount();
        g_GraphicsTask.Shutdown();
        g_UserOptions = m_Saved;
    }
    void DrawFrame()
    {
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        m_Task.Draw();
        g_GraphicsTask.EndScene();
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo scene render test"};
    CSceneRenderTask m_Task;
    S_USER_OPTIONS m_Saved;
};

TEST_F(SceneRenderTaskTest, FramesCountOnlyWhileCountingRunsAndTheSlotHoldsACamera)
{
    const struct {
        int nSlot;
        bool bCamera;
        bool bCounting;
        int nCounted;
    } cases[] = {{7, true, true, 0}, {6, false, true, 0}, {6, true, false, 0}, {6, true, true, 1}, {0, true, true, 1}};
    for (const auto& c : cases) {
        ResetBenchmarkFrameCount();
        m_Task.SetCameraSlot(c.nSlot);
        s_bCamera = c.bCamera;
        SetBenchmarkFrameCounting(c.bCounting);
        DrawFrame();
        EXPECT_EQ(c.nCounted, GetBenchmarkFrameCount()) << "slot " << c.nSlot << " camera " << c.bCamera;
    }
    EXPECT_EQ(1, GetBenchmarkFrameCountMax());
}

TEST_F(SceneRenderTaskTest, NextCameraCommandWrapsFromSixToZero)
{
    m_Task.SetCameraSlot(5);
    S_TASK_MESSAGE next(4, 7, TASK_KIND_DATA, 21);
    static_cast<CTaskNode&>(m_Task).HandleMessage(next);
    EXPECT_EQ(6, m_Task.GetCameraSlot());
    static_cast<CTaskNode&>(m_Task).HandleMessage(next);
    EXPECT_EQ(0, m_Task.GetCameraSlot());
}

TEST_F(SceneRenderTaskTest, DetailOptionMapsToTheDisplayOfOtherCharacters)
{
    const int expected[] = {2, 0, 1};
    for (int option = 0; option < 3; ++option) {
        g_UserOptions.OptionBytes[171] = static_cast<uint8_t>(option);
        EXPECT_EQ(1, m_Task.ApplyDetailOption());
        EXPECT_EQ(expected[option], m_Task.GetDetailMode());
    }
    g_UserOptions.OptionBytes[171] = 3;
    EXPECT_EQ(0, m_Task.ApplyDetailOption());
}

} // namespace
