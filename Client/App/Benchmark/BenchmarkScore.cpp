/*
 * Keeps the benchmark's score display in one static state: windows, controls, number positions and
 * the loop flag. StartBenchmarkRun can be called again for each run, because it makes only what is
 * missing and places everything anew. DrawScores, registered through InstallBenchmarkScoreDrawer,
 * then draws the numbers from the scene render's frame counts. ShowBenchmarkFinishWindow puts the
 * result over the score window, and FreeScoreWindowParts closes it all and clears the pointers so
 * that the next start builds afresh.
 */
#include "Client/App/Benchmark/BenchmarkScore.h"

#include "Client/App/Benchmark/BenchmarkFinishWindow.h"
#include "Client/App/Benchmark/BenchmarkScoreWindow.h"
#include "Client/Data/TextTables.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Controls/UITextButton.h"

#include <cwchar>
#include <memory>
#include <new>
#include <vector>

namespace {

enum : int {
    IMAGE_LOGO = 2130,
    IMAGE_BOTTOM_STRIP = 2131,
    IMAGE_BEST_LABEL = 2132,
    IMAGE_CURRENT_LABEL = 2133,
    SKIN_BUTTON_NORMAL = 74,
    SKIN_BUTTON_HOVER = 77,
    SKIN_BUTTON_PRESSED = 76,
    SKIN_BUTTON_DISABLED = 73,
    TEXT_LOOP_OFF = 432,
    TEXT_LOOP_ON = 433,
    TEXT_END = 434,
};

constexpr int32_t kEndButtonCode = 1;
constexpr int32_t kLoopButtonCode = 2;
constexpr int32_t kButtonArgument = 5;
const CColor32 kBestColour(127, 127, 255, 255);
const CColor32 kCurrentColour(255, 127, 127, 255);

// A null pointer in here means that the part is not built; creating, drawing and closing all rely
// on that.
S_BENCHMARK_SCORE_STATE s_State;
// A listener let go by FreeScoreWindowParts is deleted at the next build or release rather
// than at once: a reset can run inside a handler of the windows the listener serves.
std::unique_ptr<CScoreButtonListener> s_pRetiredListener;

// Keeps an object that already exists, so a later run reuses the parts of an earlier one. False
// means that the allocation failed and the pointer is still null.
template <typename T> bool CreateIfMissing(T*& p)
{
    if (p == nullptr)
        p = new (std::nothrow) T();
    return p != nullptr;
}

// A part reused from an earlier run already has its parent and must not be added a second time.
void AddIfOrphan(CUIElement* parent, CUIElement* child)
{
    if (child->GetParent() == nullptr)
        parent->AddChild(child);
}

void PlaceImage(CUIImage* image, float x, float y, int imageId, float w, float h)
{
    image->SetPosition(CUIPoint(x, y));
    image->SetImageById(imageId, w, h);
    image->SetSize(CUIPoint(w, h));
    image->Show();
}

void PlaceButton(CUITextButton* button, float x, float y, int textId, int32_t code)
{
    button->RemoveStyle(UI_STYLE_TAB_STOP);
    button->SetPosition(CUIPoint(x, y));
    button->SetCaption(GetText1(textId));
    button->SetSize(CUIPoint(100.0f, 24.0f));
    const S_UI_FRAME_SKIN& normal = g_UIImageTable.GetFrameSkin(SKIN_BUTTON_NORMAL);
    button->SetStateSkins(normal, g_UIImageTable.GetFrameSkin(SKIN_BUTTON_HOVER),
                          g_UIImageTable.GetFrameSkin(SKIN_BUTTON_PRESSED),
                          g_UIImageTable.GetFrameSkin(SKIN_BUTTON_DISABLED));
    // The listener has to exist by now; StartBenchmarkRun creates it together with the buttons,
    // before placing them.
    button->SetListener(s_State.pListener);
    button->SetNotifyCommand(6, code, kButtonArgument);
}

void DrawScores()
{
    const S_BENCHMARK_SCORE_STATE& s = s_State;
    if (!s.nScoresShown || s.pBestLabel == nullptr)
        return;
    // The numbers follow the label's disabled state: 153 of 255 draws them at 60 percent opacity.
    const uint8_t alpha = s.pBestLabel->IsDisabled() ? 153 : 255;
    wchar_t text[255];
    // No best number is drawn while the maximum is 0, whereas the current one is drawn from "0000"
    // on.
    if (GetBenchmarkFrameCountMax() != 0) {
        FormatScore(GetBenchmarkFrameCountMax(), text);
        g_UIRenderer.DrawDigits(text, CColor32(kBestColour.r, kBestColour.g, kBestColour.b, alpha), s.afBestPos[0],
                                s.afBestPos[1], 0.0f, 1.0f);
    }
    FormatScore(GetBenchmarkFrameCount(), text);
    g_UIRenderer.DrawDigits(text, CColor32(kCurrentColour.r, kCurrentColour.g, kCurrentColour.b, alpha),
                            s.afCurrentPos[0], s.afCurrentPos[1], 0.0f, 1.0f);
}

template <typename T> void CloseAndClear(T*& p)
{
    if (p == nullptr)
        return;
    T* element = p;
    // Cleared before Close, so that code run by the closing cannot reach the element through the
    // state.
    p = nullptr;
    element->Close();
}

// Brings the window's open message boxes back over its other children, in the order they
// stand. A question opened on the score window just before the last run ended would otherwise
// lie under the finish window added after it: unseen, unreachable by the mouse, and blocking
// the finish window until answered.
void RaiseOpenBoxes(CUIWindow* window)
{
    // Collected first and raised afterwards, because raising changes the child order that the
    // index loop walks. Raising them in the collected order keeps their order among themselves.
    std::vector<CUIMessageBox*> boxes;
    for (int32_t i = 0; i < window->GetChildCount(); ++i) {
        auto* box = dynamic_cast<CUIMessageBox*>(window->GetChildAt(i));
        if (box != nullptr && !box->IsOwnHidden() && !(box->GetStateBits() & UI_STATE_CLOSED))
            boxes.push_back(box);
    }
    for (CUIMessageBox* box : boxes)
        box->RaiseToTop();
}

} // namespace

S_BENCHMARK_SCORE_STATE& GetBenchmarkScoreState()
{
    return s_State;
}

void SetFrameCounting(int32_t on)
{
    SetBenchmarkFrameCounting(on != 0);
}

void ResetFrameCount()
{
    ResetBenchmarkFrameCount();
}

int32_t IsReplayLoopEnabled()
{
    return s_State.nLoop;
}

void SetReplayLoopEnabled(int32_t on)
{
    // Stored as exactly 0 or 1, whatever nonzero value comes in.
    s_State.nLoop = on != 0 ? 1 : 0;
}

bool HasScoreWindow()
{
    return s_State.pScoreWindow != nullptr;
}

// The half is rounded down and padded to four digits: 151 frames give "0075". From 20000 frames on
// the text simply grows to five digits.
void FormatScore(uint32_t frameCount, wchar_t (&text)[255])
{
    std::swprintf(text, 255, L"%04d", static_cast<int>(frameCount / 2u));
}

// The limits are in raw frames, twice the number shown: 3999 frames show as 1999 and rate 1, while
// 4000 show as 2000 and rate 2.
int GetScoreRating(uint32_t frameCount)
{
    if (frameCount < 2000)
        return 0;
    if (frameCount < 4000)
        return 1;
    if (frameCount < 6000)
        return 2;
    return 3;
}

void StartBenchmarkRun()
{
    // Checked before anything is built, so an aborted benchmark opens no window for this run.
    if (IsReplayAbortRequested()) {
        ResetBenchmarkReplay();
        return;
    }
    s_pRetiredListener.reset();
    S_BENCHMARK_SCORE_STATE& s = s_State;
    // The run has started even when its windows cannot be made: its stream may end now.
    s.nRunShown = 1;
    if (!CreateIfMissing(s.pScoreWindow))
        return;
    CBenchmarkScoreWindow* window = s.pScoreWindow;
    window->AddStyle(UI_STYLE_KEY_LISTENER);
    window->RemoveStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    window->SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));
    AddIfOrphan(&CUIManager::GetBuilt(), window);
    window->Show();

    // The chain stops at the first failure. Parts made up to then stay in the state, where the
    // next start completes them or FreeScoreWindowParts closes them.
    const bool made = CreateIfMissing(s.pLogo) && CreateIfMissing(s.pBestLabel) &&
                      CreateIfMissing(s.pCurrentLabel) && CreateIfMissing(s.pBottomStrip) &&
                      CreateIfMissing(s.pEndButton) && CreateIfMissing(s.pLoopButton) && CreateIfMissing(s.pListener);
    if (!made) {
        s.nScoresShown = 0;
        return;
    }
    for (CUIElement* child : {static_cast<CUIElement*>(s.pLogo), static_cast<CUIElement*>(s.pBestLabel),
                              static_cast<CUIElement*>(s.pCurrentLabel), static_cast<CUIElement*>(s.pBottomStrip),
                              static_cast<CUIElement*>(s.pEndButton), static_cast<CUIElement*>(s.pLoopButton)})
        AddIfOrphan(window, child);

    // The screen size is read at each start, so the layout follows a size changed between runs.
    const float w = static_cast<float>(g_UIRenderer.GetScreenWidth());
    const float h = static_cast<float>(g_UIRenderer.GetScreenHeight());
    PlaceImage(s.pLogo, 2.0f, 2.0f, IMAGE_LOGO, 150.0f, 86.0f);
    PlaceImage(s.pBestLabel, w - 213.0f, 5.0f, IMAGE_BEST_LABEL, 128.0f, 32.0f);
    s.pBestLabel->SetControlColour(kBestColour);
    s.afBestPos[0] = w - 80.0f;
    s.afBestPos[1] = 8.0f;
    PlaceImage(s.pCurrentLabel, w - 155.0f, 40.0f, IMAGE_CURRENT_LABEL, 70.0f, 32.0f);
    s.pCurrentLabel->SetControlColour(kCurrentColour);
    s.afCurrentPos[0] = w - 80.0f;
    s.afCurrentPos[1] = 43.0f;
    PlaceImage(s.pBottomStrip, w - 626.0f, h - 28.0f, IMAGE_BOTTOM_STRIP, 624.0f, 26.0f);
    // 206 is two buttons of 100 with a gap of 6, centred as a pair: at a width of 1024 they begin
    // at 409 and 515.
    const float left = (w - 206.0f) / 2.0f;
    PlaceButton(s.pEndButton, left, h - 57.0f, TEXT_END, kEndButtonCode);
    PlaceButton(s.pLoopButton, left + 106.0f, h - 57.0f, s.nLoop ? TEXT_LOOP_ON : TEXT_LOOP_OFF, kLoopButtonCode);
    // Set last, since DrawScores takes it as the sign that the label and both positions are ready.
    s.nScoresShown = 1;
}

void ShowBenchmarkFinishWindow()
{
    S_BENCHMARK_SCORE_STATE& s = s_State;
    // The finish window lives as a child of the score window, so without that there is nothing to
    // open it on.
    if (s.pScoreWindow == nullptr)
        return;
    if (!CreateIfMissing(s.pFinishWindow))
        return;
    AddIfOrphan(s.pScoreWindow, s.pFinishWindow);
    s.pFinishWindow->Build();
    s.pFinishWindow->Show();
    // An end or loop question left open stays the one on top: the finish window takes input
    // once it is answered.
    RaiseOpenBoxes(s.pScoreWindow);
    if (s.pEndButton != nullptr)
        s.pEndButton->SetDisabled(true);
    if (s.pLoopButton != nullptr)
        s.pLoopButton->SetDisabled(true);
}

// Closes the controls and the finish window before the score window that holds them. The loop flag
// is left alone, so the user's choice outlasts a reset.
void FreeScoreWindowParts()
{
    S_BENCHMARK_SCORE_STATE& s = s_State;
    CloseAndClear(s.pLogo);
    CloseAndClear(s.pBestLabel);
    CloseAndClear(s.pCurrentLabel);
    CloseAndClear(s.pBottomStrip);
    CloseAndClear(s.pEndButton);
    CloseAndClear(s.pLoopButton);
    if (s.pListener != nullptr) {
        // This also deletes a listener retired earlier, so at most one is waiting at a time.
        s_pRetiredListener.reset(s.pListener);
        s.pListener = nullptr;
    }
    CloseAndClear(s.pFinishWindow);
    CloseAndClear(s.pScoreWindow);
    s.nScoresShown = 0;
    // From here IsBenchmarkRunShown is false until the next StartBenchmarkRun.
    s.nRunShown = 0;
}

bool IsBenchmarkRunShown()
{
    return s_State.nRunShown != 0;
}

void InstallBenchmarkScoreDrawer()
{
    // This can be done before any window exists, as DrawScores returns at once while nScoresShown
    // is 0.
    SetFrameCounterDrawer(DrawScores);
}
