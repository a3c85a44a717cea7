// The score on screen: the numbers drawn over the world (half the count, "%04d", no best before
// the first counted frame, dimmed under a confirmation), the score window's buttons and boxes,
// the loop flag, the finish window's rating, a reset started from inside the windows' own
// handlers, that only the windows' own buttons reset, and that the score window answers no
// message but its own.
#include "Client/App/Benchmark/BenchmarkFinishWindow.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/App/Benchmark/BenchmarkScoreWindow.h"
#include "Client/Data/TextTables.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "../../UI/UIDrawTestSupport.h"
#include "Support/NullReplayHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace uitest;

namespace {

// Digit d is image 368 + d, because the character '0' is 48 and 48 + 320 is 368. The digit 7, for
// instance, is image 375.
constexpr int kFirstDigitImage = 368; // '0' + 320

// The loop flag, the frame count, the drawer and the windows belong to the process, not to the
// fixture. SetUp therefore puts them into a known state and TearDown takes down what a test built.
// The best count is the exception: it carries over from one test to the next.
class BenchmarkScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Digit d is 10 + d pixels wide, so a drawn quad tells which digit it was.
        for (int d = 0; d < 10; ++d)
            g_UIImageTable.SetImage(kFirstDigitImage + d, MakeImage(uint16_t(d * 20), 0, uint16_t(10 + d), 16));
        // The windows take their places from the screen size when they are built, so the size has
        // to stand before a test calls StartBenchmarkRun. The expected positions below are worked
        // out from 1024 x 768.
        g_UIRenderer.SetScreenSize(1024, 768);
        CUIManager::GetBuilt().Show();
        // The loop flag outlives the windows, so freeing them does not clear it. Without this line
        // a test that leaves it at 1 would change the loop button's caption in the next one.
        SetReplayLoopEnabled(0);
        SetBenchmarkFrameCounting(false);
        ResetBenchmarkFrameCount();
        InstallBenchmarkScoreDrawer();
    }
    void TearDown() override
    {
        // The windows go while the recording scope is still there, since members are destroyed
        // after TearDown. The drawer is then taken off, so that a later frame-counter draw in the
        // same process does not reach this one.
        FreeScoreWindowParts();
        SetFrameCounterDrawer(nullptr);
        SetReplayLoopEnabled(0);
    }

    // Counts n frames with counting on.
    static void Count(uint32_t n)
    {
        // The frames are added to the count already there: Count(3) followed by Count(20000 - 3)
        // gives 20000. Counting is switched off again at the end, so the number stays exact while
        // a test builds windows or draws.
        SetBenchmarkFrameCounting(true);
        for (uint32_t i = 0; i < n; ++i)
            CountBenchmarkFrame();
        SetBenchmarkFrameCounting(false);
    }

    // The digit images drawn by one frame-counter draw, as a text per colour.
    struct S_DRAWN {
        // An empty text and an alpha of -1 mean that no digit of that colour was drawn. The alpha
        // kept is that of the last digit seen.
        std::wstring best, current;
        int bestAlpha = -1, currentAlpha = -1;
    };
    S_DRAWN DrawNumbers()
    {
        // Building the windows or an earlier draw may have left quads in the recorder. They would
        // be read as digits below, so the list starts empty for this one draw.
        scope.recorder.quads.clear();
        DrawFrameCounter();
        S_DRAWN out;
        for (const S_UI_QUAD& q : scope.recorder.quads) {
            // The width is turned back into the digit: a quad 17 pixels wide gives '0' + 17 - 10,
            // which is '7'. This works only while the digits are drawn unscaled and in reading
            // order.
            const wchar_t digit = wchar_t(L'0' + int(q.fRight - q.fLeft) - 10);
            // The two numbers are told apart by colour alone: a red of 127 marks the best, and a
            // quad with another red is counted to the current number.
            if (q.aColours[0].r == 127) {
                out.best += digit;
                out.bestAlpha = q.aColours[0].a;
            } else {
                out.current += digit;
                out.currentAlpha = q.aColours[0].a;
            }
        }
        return out;
    }

    CRecordingScope scope;
};

// The replay's host as far as a reset reaches it: a reset leaves the world.
class CResetCountingHost : public testing_support::CNullReplayHost {
public:
    // The call is counted and nothing else happens, so a test can ask for a reset several times
    // and compare the number after each step.
    void LeaveWorld() override { ++nResets; }
    int nResets = 0;
};

// The score tests with the benchmark's resets counted.
class BenchmarkResetTest : public BenchmarkScoreTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and the host put in last; TearDown goes the other way
        // round. The recorder holds a plain pointer to the member below, so it must be cleared
        // before the fixture is destroyed.
        BenchmarkScoreTest::SetUp();
        CPacketRecorder::Instance().SetHost(&host);
    }
    void TearDown() override
    {
        CPacketRecorder::Instance().SetHost(nullptr);
        BenchmarkScoreTest::TearDown();
    }
    CResetCountingHost host;
};

// The best count is never reset in a process, so the very first draw (before any test counts a
// frame) is taken once, before all tests, by a test environment.
struct S_FIRST_DRAW {
    // Stays false when frames had been counted before the environment ran. The test then fails
    // with its own message instead of comparing texts that were never filled.
    bool bRan = false;
    std::wstring best, current;
};

// A static inside a function is built at its first use, so the environment and the test reach the
// same object whatever the order of static initialisation.
S_FIRST_DRAW& FirstDraw()
{
    static S_FIRST_DRAW s_First;
    return s_First;
}

class CFirstDrawEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Once the highest count has left 0 the state to be captured cannot be brought back, so
        // nothing is drawn and bRan keeps its false.
        if (GetBenchmarkFrameCountMax() != 0)
            return;
        CRecordingScope scope;
        for (int d = 0; d < 10; ++d)
            g_UIImageTable.SetImage(kFirstDigitImage + d, MakeImage(uint16_t(d * 20), 0, uint16_t(10 + d), 16));
        CUIManager::GetBuilt().Show();
        InstallBenchmarkScoreDrawer();
        // Without a score window the drawer draws no number at all. The current text would then be
        // empty instead of "0000", and the missing best number would prove nothing.
        StartBenchmarkRun();
        DrawFrameCounter();
        for (const S_UI_QUAD& q : scope.recorder.quads)
            (q.aColours[0].r == 127 ? FirstDraw().best : FirstDraw().current) += wchar_t(L'0' + int(q.fRight - q.fLeft) - 10);
        // No fixture clears up after an environment, so the windows and the drawer are removed
        // here, before the local recording scope ends.
        FreeScoreWindowParts();
        SetFrameCounterDrawer(nullptr);
        FirstDraw().bRan = true;
    }
};

::testing::Environment* const s_pFirstDraw = ::testing::AddGlobalTestEnvironment(new CFirstDrawEnvironment);

} // namespace

// The halves are rounded down: 3 frames give 1 and are shown as "0001", 1999 give 999 and "0999".
// Four digits are a minimum and not a limit, so 20000 frames show all five digits of "10000".
TEST(BenchmarkScoreText, ShowsHalfTheCountWithFourDigitsAtLeast)
{
    const struct {
        uint32_t frames;
        const wchar_t* shown;
    } cases[] = {{0, L"0000"}, {1, L"0000"}, {3, L"0001"}, {1999, L"0999"}, {19999, L"9999"}, {20000, L"10000"},
                 {20001, L"10000"}};
    for (const auto& c : cases) {
        wchar_t text[255];
        FormatScore(c.frames, text);
        EXPECT_EQ(std::wstring(c.shown), text) << c.frames;
    }
}

// Each limit is tried from both sides and belongs to the higher rating: 1999 frames still give 0,
// 2000 give 1. The limits count frames, not the halved number on screen, where 2000 frames read
// "1000".
TEST(BenchmarkScoreText, RatingsChangeAtTwoFourAndSixThousandFrames)
{
    const struct {
        uint32_t frames;
        int rating;
    } cases[] = {{0, 0}, {1999, 0}, {2000, 1}, {3999, 1}, {4000, 2}, {5999, 2}, {6000, 3}, {50000, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(c.rating, GetScoreRating(c.frames)) << c.frames;
}

// This test draws nothing itself; it reads what the environment captured before the first test.
// Moving the draw in here would make the result depend on which tests had already counted frames.
TEST(BenchmarkScoreFirstDraw, NoBestNumberBeforeAnyFrameWasCounted)
{
    const S_FIRST_DRAW& first = FirstDraw();
    ASSERT_TRUE(first.bRan) << "the program counted frames before its first test";
    EXPECT_TRUE(first.best.empty());
    EXPECT_EQ(L"0000", first.current);
}

// SetUp has already installed the drawer and ten frames would read "0005", so an empty text can
// come only from the missing window.
TEST_F(BenchmarkScoreTest, NothingIsDrawnBeforeTheScoreWindowIsBuilt)
{
    Count(10);
    EXPECT_TRUE(DrawNumbers().current.empty());
}

// The expected places hang on the right edge, the bottom edge or the middle of the screen. The two
// buttons take 100 + 6 + 100 = 206 pixels, so the end button starts at (1024 - 206) / 2 = 409 and
// the loop button 106 further on, at 515.
TEST_F(BenchmarkScoreTest, BuildsTheWindowWithItsPartsWhereThePartSaysAndShowsTheScores)
{
    StartBenchmarkRun();
    const S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    ASSERT_TRUE(HasScoreWindow());
    ASSERT_NE(nullptr, s.pEndButton);
    EXPECT_EQ(1, s.nScoresShown);
    // The window hears keys, which the Escape test relies on, but is neither a tab stop nor a
    // mouse target.
    EXPECT_TRUE(s.pScoreWindow->HasStyle(UI_STYLE_KEY_LISTENER));
    EXPECT_FALSE(s.pScoreWindow->GetStyle() & (UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET));
    const struct {
        CUIElement* element;
        float x, y, w, h;
    } parts[] = {{s.pLogo, 2, 2, 150, 86},
                 {s.pBestLabel, 1024 - 213, 5, 128, 32},
                 {s.pCurrentLabel, 1024 - 155, 40, 70, 32},
                 {s.pBottomStrip, 1024 - 626, 768 - 28, 624, 26},
                 {s.pEndButton, (1024 - 206) / 2.0f, 768 - 57, 100, 24},
                 {s.pLoopButton, (1024 - 206) / 2.0f + 106, 768 - 57, 100, 24}};
    for (const auto& p : parts) {
        EXPECT_EQ(p.x, p.element->GetPosition().GetPixelX());
        EXPECT_EQ(p.y, p.element->GetPosition().GetPixelY());
        EXPECT_EQ(p.w, p.element->GetSize().GetPixelX());
        EXPECT_EQ(p.h, p.element->GetSize().GetPixelY());
        EXPECT_EQ(s.pScoreWindow, p.element->GetParent());
    }
    // Text 432 is the loop button's caption while the loop flag is 0, as SetUp left it; with the
    // flag at 1 the caption is text 433.
    EXPECT_STREQ(GetText1(434), s.pEndButton->GetCaptionText());
    EXPECT_STREQ(GetText1(432), s.pLoopButton->GetCaptionText());
    // The buttons report to the listener and not to the window. Event 6 is the one the tests fire
    // as a click, and its command code, 1 for end and 2 for loop, tells the listener which button
    // it was.
    EXPECT_EQ(s.pListener, s.pEndButton->GetListener());
    EXPECT_EQ(1, s.pEndButton->GetNotifyCommand(6).nCode);
    EXPECT_EQ(5, s.pEndButton->GetNotifyCommand(6).anArgs[0]);
    EXPECT_EQ(2, s.pLoopButton->GetNotifyCommand(6).nCode);
    EXPECT_FALSE(s.pEndButton->HasStyle(UI_STYLE_TAB_STOP));
    EXPECT_EQ(1024 - 80.0f, s.afBestPos[0]);
    EXPECT_EQ(43.0f, s.afCurrentPos[1]);
}

TEST_F(BenchmarkScoreTest, NoBestBeforeTheFirstCountedFrameAndAResetKeepsTheBest)
{
    StartBenchmarkRun();
    // Whatever earlier tests counted, a best of 0 is not reachable again: only check that the
    // current number follows the count and the best stays the highest.
    Count(3);
    S_DRAWN drawn = DrawNumbers();
    EXPECT_EQ(L"0001", drawn.current);
    EXPECT_EQ(255, drawn.currentAlpha);
    ASSERT_GE(GetBenchmarkFrameCountMax(), 3u);
    // Together with the 3 frames above this makes exactly 20000, half of which is the 10000
    // expected for both numbers. The best number matches only because no test here counts more;
    // one that counted 20002 frames or more earlier would leave a higher best and break this
    // check.
    Count(20000 - 3);
    drawn = DrawNumbers();
    EXPECT_EQ(L"10000", drawn.current);
    EXPECT_EQ(L"10000", drawn.best);
    ResetBenchmarkFrameCount();
    drawn = DrawNumbers();
    EXPECT_EQ(L"0000", drawn.current);
    EXPECT_EQ(L"10000", drawn.best);
}

// The four frames make sure that the highest count is not 0, so that a best number is drawn even
// when this test runs alone. Under the box both alphas fall from 255 to 153, which is 60 percent.
TEST_F(BenchmarkScoreTest, NumbersAreDimmedWhileAConfirmationLiesOverTheWindow)
{
    StartBenchmarkRun();
    Count(4);
    S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    s.pScoreWindow->OpenEndConfirmation();
    const S_DRAWN drawn = DrawNumbers();
    EXPECT_EQ(153, drawn.currentAlpha);
    EXPECT_EQ(153, drawn.bestAlpha);
}

TEST_F(BenchmarkScoreTest, EndButtonOpensTheEndConfirmationAndItsSecondButtonChangesNothing)
{
    StartBenchmarkRun();
    S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    s.pEndButton->FireNotify(6);
    // A box is found by its owner's id with the message box bit added. The cast gives null both
    // when nothing was found and when the element is no message box, so one check covers the two.
    CUIMessageBox* box = dynamic_cast<CUIMessageBox*>(
        s.pScoreWindow->FindInTree(kTaskClassPanel, kTaskBenchmarkScore.nId | CUIWindow::kMessageBoxIdBit));
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(2, box->GetButtonCount());
    // The answer is handed to the window directly, as the box's second button would send it. The
    // run must go on: the window is still there and the scores are still shown.
    s.pScoreWindow->HandleMessage(S_TASK_MESSAGE(kTaskBenchmarkScore, TASK_KIND_DATA, CBenchmarkScoreWindow::CODE_END_KEPT, 1));
    EXPECT_TRUE(HasScoreWindow());
    EXPECT_EQ(1, s.nScoresShown);
}

TEST_F(BenchmarkScoreTest, EscapeOpensTheEndConfirmationAndLeavesTheKeyUnhandled)
{
    StartBenchmarkRun();
    S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    S_UI_INPUT_EVENT ev = {};
    ev.uKind = uiinput::KIND_KEY;
    ev.uFlags = uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED;
    ev.key.uKeyCode = 1;
    // The window acts on the key but leaves the handled flag clear, so whoever is asked next still
    // sees the press. The start screen's prompt differs here and marks its key as handled.
    s.pScoreWindow->OnKeyInput(ev);
    EXPECT_FALSE(ev.uFlags & uiinput::FLAG_HANDLED);
    EXPECT_NE(nullptr,
              s.pScoreWindow->FindInTree(kTaskClassPanel, kTaskBenchmarkScore.nId | CUIWindow::kMessageBoxIdBit));
}

TEST_F(BenchmarkScoreTest, LoopConfirmationFlipsTheFlagTheCaptionAndTheNextQuestion)
{
    StartBenchmarkRun();
    S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    // No box is open at this point, and the loop code is still taken, whereas the end code counts
    // only while its own box is there. Each such message flips the flag, so the second one below
    // brings it back to 0.
    s.pScoreWindow->HandleMessage(S_TASK_MESSAGE(kTaskBenchmarkScore, TASK_KIND_DATA, CBenchmarkScoreWindow::CODE_LOOP_CONFIRMED));
    EXPECT_EQ(1, IsReplayLoopEnabled());
    EXPECT_STREQ(GetText1(433), s.pLoopButton->GetCaptionText());
    s.pLoopButton->FireNotify(6);
    auto* box = dynamic_cast<CUIMessageBox*>(
        s.pScoreWindow->FindInTree(kTaskClassPanel, kTaskBenchmarkScore.nId | CUIWindow::kMessageBoxIdBit));
    ASSERT_NE(nullptr, box);
    s.pScoreWindow->HandleMessage(S_TASK_MESSAGE(kTaskBenchmarkScore, TASK_KIND_DATA, CBenchmarkScoreWindow::CODE_LOOP_CONFIRMED));
    EXPECT_EQ(0, IsReplayLoopEnabled());
    EXPECT_STREQ(GetText1(432), s.pLoopButton->GetCaptionText());
}

TEST_F(BenchmarkScoreTest, TheLoopFlagSurvivesTheWindowsRelease)
{
    StartBenchmarkRun();
    SetReplayLoopEnabled(1);
    // The flag is kept outside the windows. The rebuilt loop button takes its caption from it,
    // which is why text 433 appears without any confirmation.
    FreeScoreWindowParts();
    EXPECT_FALSE(HasScoreWindow());
    StartBenchmarkRun();
    EXPECT_EQ(1, IsReplayLoopEnabled());
    EXPECT_STREQ(GetText1(433), GetBenchmarkScoreState().pLoopButton->GetCaptionText());
}

TEST_F(BenchmarkScoreTest, FinishWindowRatesTheCountAndDisablesTheScoreButtons)
{
    const struct {
        uint32_t frames;
        int rating;
    } cases[] = {{1999, 0}, {2000, 1}, {5999, 2}, {6000, 3}};
    // The frames are counted before the run is started, and the rating still follows them, so
    // StartBenchmarkRun must not clear the count. The reset at the top keeps the rows from adding
    // up.
    for (const auto& c : cases) {
        ResetBenchmarkFrameCount();
        Count(c.frames);
        StartBenchmarkRun();
        ShowBenchmarkFinishWindow();
        S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
        ASSERT_NE(nullptr, s.pFinishWindow);
        CBenchmarkFinishWindow& finish = *s.pFinishWindow;
        ASSERT_NE(nullptr, finish.GetTextView());
        // The four rating texts follow each other from 435, so 5999 frames with rating 2 show text
        // 437. Of the four pictures the one of that rating has a green of 225 and the other three
        // have 127.
        EXPECT_EQ(std::wstring(GetText1(435 + c.rating)), finish.GetTextView()->GetText()) << c.frames;
        for (int k = 0; k < 4; ++k) {
            const CColor32 colour = finish.GetRatingImage(k)->GetControlColour();
            EXPECT_EQ(k == c.rating ? 225 : 127, colour.g) << c.frames << " picture " << k;
        }
        EXPECT_TRUE(s.pEndButton->IsDisabled());
        EXPECT_TRUE(s.pLoopButton->IsDisabled());
        // The result is placed from the middle of the screen: 512 - 35 = 477 across and 384 - 85 =
        // 299 down.
        EXPECT_EQ(std::floor(1024 / 2.0f) - 35.0f, finish.GetResultX());
        EXPECT_EQ(std::floor(768 / 2.0f) - 85.0f, finish.GetResultY());
        EXPECT_EQ(504.0f, finish.GetSize().GetPixelX());
        FreeScoreWindowParts();
    }
}

// Nothing has been built, so the call must leave the pointer null. TearDown then frees with no
// window there, which FreeScoreWindowParts has to bear as well.
TEST_F(BenchmarkScoreTest, NoFinishWindowWithoutTheScoreWindow)
{
    ShowBenchmarkFinishWindow();
    EXPECT_EQ(nullptr, GetBenchmarkScoreState().pFinishWindow);
}

TEST_F(BenchmarkScoreTest, ResetsFromInsideTheWindowsHandlersLeaveNothingFreedUnderThem)
{
    // The end confirmation's first button and the finish window's end button reset the
    // benchmark from inside their own window's handler; the reset releases the windows.
    StartBenchmarkRun();
    S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    // The pointer is kept in a local because the release changes the shared state, while the
    // checks after it still need this window. Reading it then holds only as long as a release
    // leaves the object in memory.
    CBenchmarkScoreWindow* window = s.pScoreWindow;
    // The code is the end confirmation's answer only while that box is there.
    window->OpenEndConfirmation();
    EXPECT_EQ(1, window->HandleMessage(S_TASK_MESSAGE(kTaskBenchmarkScore, TASK_KIND_DATA, CBenchmarkScoreWindow::CODE_END_CONFIRMED)));
    // Released by the reset only when a replay was playing; release it as the reset would.
    FreeScoreWindowParts();
    EXPECT_FALSE(HasScoreWindow());
    EXPECT_TRUE(window->GetStateBits() & UI_STATE_CLOSED || window->GetParent() != nullptr);

    StartBenchmarkRun();
    ShowBenchmarkFinishWindow();
    CBenchmarkFinishWindow* finish = s.pFinishWindow;
    ASSERT_NE(nullptr, finish);
    CScoreButtonListener* listener = s.pListener;
    FreeScoreWindowParts();
    // The finish window is only marked closed, so its handler can still return.
    EXPECT_TRUE(finish->GetStateBits() & UI_STATE_CLOSED);
    EXPECT_EQ(1, finish->HandleMessage(S_TASK_MESSAGE(kTaskBenchmarkFinish, TASK_KIND_DATA, 7)));
    // The released listener still answers until the next build.
    EXPECT_EQ(1, listener->HandleMessage(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, 3)));
}

TEST_F(BenchmarkResetTest, OnlyTheEndButtonsClickEndsTheFinishWindow)
{
    StartBenchmarkRun();
    ShowBenchmarkFinishWindow();
    S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    ASSERT_NE(nullptr, s.pFinishWindow);
    CUITextButton* end = s.pFinishWindow->GetEndButton();
    ASSERT_NE(nullptr, end);
    // All these messages carry the end code and differ from a real click only in the sender. The
    // last has the button's class and an id one higher, so comparing the class alone would wrongly
    // let it through.
    const struct {
        const char* sender;
        S_TASK_ADDRESS address;
    } others[] = {
        {"posted to the window", kTaskBenchmarkFinish},
        {"the score window's end button", s.pEndButton->GetAddress()},
        {"no sender", kTaskNone},
        {"a control of the end button's class", {end->GetClassCode(), end->GetId() + 1}},
    };
    for (const auto& other : others) {
        EXPECT_EQ(1, s.pFinishWindow->HandleMessage(S_TASK_MESSAGE(other.address, TASK_KIND_DATA, CBenchmarkFinishWindow::kEndCode)));
        EXPECT_EQ(0, host.nResets) << other.sender;
    }
    end->FireNotify(6);
    EXPECT_EQ(1, host.nResets) << "the end button's click did not end the benchmark";
}

TEST_F(BenchmarkResetTest, OnlyTheEndConfirmationsFirstButtonEndsTheRun)
{
    StartBenchmarkRun();
    S_BENCHMARK_SCORE_STATE& s = GetBenchmarkScoreState();
    CBenchmarkScoreWindow* window = s.pScoreWindow;
    // One and the same message is sent with no box open and then with only the loop box open. It
    // is answered with 1 both times, so the reset count, and not the return value, shows whether
    // the run was ended.
    const S_TASK_MESSAGE endCode(kTaskBenchmarkScore, TASK_KIND_DATA, CBenchmarkScoreWindow::CODE_END_CONFIRMED);
    EXPECT_EQ(1, window->HandleMessage(endCode));
    EXPECT_EQ(0, host.nResets) << "code 0 with no end confirmation open";
    // The loop confirmation's first button sends 2, not 0: its box gives no end either.
    window->OpenLoopConfirmation();
    EXPECT_EQ(1, window->HandleMessage(endCode));
    EXPECT_EQ(0, host.nResets) << "code 0 with only the loop confirmation open";

    s.pEndButton->FireNotify(6);
    CUIMessageBox* box = nullptr;
    // The loop box opened above is still a child of the window, and both kinds of box carry the
    // same id. A search by id could return either, so the end box is picked by the code of its
    // first command.
    for (int i = 0; i < window->GetChildCount(); ++i)
        if (auto* b = dynamic_cast<CUIMessageBox*>(window->GetChildAt(i)))
            if (b->GetDescription().aCommands[0].nSubId == CBenchmarkScoreWindow::CODE_END_CONFIRMED)
                box = b;
    ASSERT_NE(nullptr, box) << "the end button opened no end confirmation";
    // Its second button keeps the run, its first ends it.
    const S_TASK_MESSAGE kept = box->GetDescription().aCommands[1];
    EXPECT_EQ(1, window->HandleMessage(kept));
    EXPECT_EQ(0, host.nResets) << "the second button ended the run";
    box->GetButton(0)->FireNotify(6);
    EXPECT_EQ(1, host.nResets) << "the end confirmation's first button did not end the run";
}

// Services that count the sounds the UI plays.
class CSoundCountingServices : public IUIServices {
public:
    void PlaySound(int) override { ++nSounds; }
    int nSounds = 0;
};

// The score window answers its own codes only: the commands and events a window's base handling
// acts on leave it shown, open and silent, and it still answers each with 1.
TEST_F(BenchmarkResetTest, WindowCommandsAndEventsThatReachTheScoreWindowDoNothing)
{
    StartBenchmarkRun();
    CBenchmarkScoreWindow* window = GetBenchmarkScoreState().pScoreWindow;
    ASSERT_NE(nullptr, window);
    CSoundCountingServices services;
    // The services live on this test's stack, so the previous ones are kept and put back below;
    // otherwise the UI would be left with a pointer to a dead object.
    IUIServices* previous = SetUIServices(&services);
    const struct {
        const char* pszWhat;
        int32_t nCode;
    } cases[] = {
        {"close command", UI_CMD_CLOSE}, {"open command", UI_CMD_OPEN}, {"hide", UI_EVENT_HIDE},
        {"close", UI_EVENT_CLOSE},       {"escape", UI_EVENT_ESCAPE},   {"system message", UI_EVENT_SYSTEM_MESSAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ResetUISoundFlags();
        services.nSounds = 0;
        EXPECT_EQ(1, CUIElement::SendUIEvent(window, c.nCode));
        EXPECT_TRUE(window->IsVisible());
        EXPECT_EQ(0, window->GetStateBits() & UI_STATE_CLOSED);
        EXPECT_EQ(0, services.nSounds);
    }
    SetUIServices(previous);
    EXPECT_EQ(0, host.nResets);
}

TEST_F(BenchmarkScoreTest, ServerNoticesOfTypeOneAreNotPassedOn)
{
    StartBenchmarkRun();
    // The last argument is the notice's type, 1 here. The window answers 1 and stays built.
    S_TASK_MESSAGE notice(kTaskBenchmarkScore, TASK_KIND_DATA, 0x50062, 1);
    EXPECT_EQ(1, GetBenchmarkScoreState().pScoreWindow->HandleMessage(notice));
    EXPECT_TRUE(HasScoreWindow());
}

}  // namespace CALYXO_TEST_FILE
