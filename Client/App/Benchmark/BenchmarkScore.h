#pragma once
// The benchmark's result on screen: the score window that stays up while the recorded runs
// replay (logo, best and current score, an end and a loop button), the finish window after the
// fourth run, and the loop flag. The frame count itself is kept by the scene render (it counts
// every drawn world frame); the numbers shown are half of it.
#include <cstdint>

class CBenchmarkFinishWindow;
class CBenchmarkScoreWindow;
class CScoreButtonListener;
class CUIImage;
class CUITextButton;

struct S_BENCHMARK_SCORE_STATE {
    int32_t nLoop = 0;        // the four runs start over after the fourth instead of finishing
    int32_t nScoresShown = 0; // set once the score window is complete; the numbers draw only then
    int32_t nRunShown = 0;    // the current run has started (its world entry completed)
    float afBestPos[2] = {};  // screen pixels of the two numbers
    float afCurrentPos[2] = {};
    CBenchmarkScoreWindow* pScoreWindow = nullptr;
    CBenchmarkFinishWindow* pFinishWindow = nullptr;
    CScoreButtonListener* pListener = nullptr;
    CUIImage* pLogo = nullptr;
    CUIImage* pBestLabel = nullptr;
    CUIImage* pCurrentLabel = nullptr;
    CUIImage* pBottomStrip = nullptr;
    CUITextButton* pEndButton = nullptr;
    CUITextButton* pLoopButton = nullptr;
};

// The one state of the module (read by the windows and tests).
S_BENCHMARK_SCORE_STATE& GetBenchmarkScoreState();

// Counting on or off (the world entry switches it on once a run's entry completes).
void SetFrameCounting(int32_t on);
void ResetFrameCount();
int32_t IsReplayLoopEnabled();
void SetReplayLoopEnabled(int32_t on);
bool HasScoreWindow();
// Whether the current run has started: set by StartBenchmarkRun, cleared with the score window.
bool IsBenchmarkRunShown();

// Builds and shows the score window; a requested abort turns it into a reset of the benchmark.
// The world entry calls it as the start of each run.
void StartBenchmarkRun();
// Opens the finish window over the score window (after the fourth run).
void ShowBenchmarkFinishWindow();
// Closes the score window and everything on it.
void FreeScoreWindowParts();

// The number drawn for a frame count: half of it, "%04d".
void FormatScore(uint32_t frameCount, wchar_t (&text)[255]);
// The rating index 0..3 of a raw frame count (below 2000, 4000, 6000, and the rest).
int GetScoreRating(uint32_t frameCount);

// Makes the scene render's frame-counter draw show this module's numbers.
void InstallBenchmarkScoreDrawer();
