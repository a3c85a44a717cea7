#include "Client/App/Benchmark/BenchmarkFinishWindow.h"

#include "Client/App/Benchmark/BenchmarkReport.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/Data/TextTables.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"

#include <cmath>
#include <new>

namespace {

constexpr int kBackgroundSkin = 129;
constexpr int kTextSkin = 127;
constexpr int kTextSecondSkin = 128;
constexpr int kHeaderImage = 2134;
constexpr int kFirstRatingImage = 2135;
constexpr int kFirstRatingText = 435;
constexpr int kEndText = 434;
const CColor32 kRatingColour(127, 127, 127, 255);
const CColor32 kReachedColour(127, 225, 225, 255);
const CColor32 kResultColour(127, 127, 255, 255);

} // namespace

CBenchmarkFinishWindow::CBenchmarkFinishWindow() : CUIWindow(kTaskBenchmarkFinish) {}

void CBenchmarkFinishWindow::Build()
{
    const float w = static_cast<float>(g_UIRenderer.GetScreenWidth());
    const float h = static_cast<float>(g_UIRenderer.GetScreenHeight());
    m_fResultX = std::floor(w / 2.0f) - 35.0f;
    m_fResultY = std::floor(h / 2.0f) - 85.0f;

    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kBackgroundSkin));
    SetSize(CUIPoint(504.0f, 250.0f));
    SetPositionAligned(CUIPoint(0.5f, 0.5f, CUIPoint::UNIT_SCREEN), 0.5f, 0.5f);
    SetHeaderImage(g_UIImageTable.GetImage(kHeaderImage));

    for (int k = 0; k < kRatingCount; ++k) {
        CUIImage* rating = new (std::nothrow) CUIImage();
        if (rating == nullptr)
            return;
        AddChild(rating);
        rating->SetPosition(CUIPoint(50.0f + 113.0f * float(k), 70.0f));
        rating->SetImageById(kFirstRatingImage + k, 56.0f, 28.0f);
        rating->SetSize(CUIPoint(56.0f, 28.0f));
        rating->Show();
        rating->SetControlColour(kRatingColour);
        m_apRatings[k] = rating;
    }

    CUITextView* view = new (std::nothrow) CUITextView();
    if (view == nullptr)
        return;
    if (!view->CreateScrollBar(15, 0)) {
        view->Destroy();
        return;
    }
    AddChild(view);
    view->SetMargins(CUIPoint(8.0f, 8.0f));
    view->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kTextSkin));
    view->SetBackgroundMode(UI_TEXT_BACKGROUND_SKIN);
    view->SetBackgroundDrawing(true);
    view->SetFrameSkin(g_UIImageTable.GetFrameSkin(kTextSecondSkin));
    view->SetPosition(CUIPoint(16.0f, 102.0f));
    view->SetSize(CUIPoint(472.0f, 8.0f + 8.0f + 80.0f - 1.0f));
    view->SetLineSpacing(2);
    view->SetFontSize(14.0f);
    view->SetTextColour(CColor32(255, 255, 255, 255));
    m_pTextView = view;

    CUITextButton* end = new (std::nothrow) CUITextButton();
    if (end == nullptr)
        return;
    AddChild(end);
    end->SetCaption(GetText1(kEndText));
    end->SetSize(CUIPoint(96.0f, 24.0f));
    end->SetPosition(CUIPoint(204.0f, 210.0f));
    end->SetNotifyCommand(6, kEndCode);
    m_pEndButton = end;

    AddToTabOrder(end);
    AddToTabOrder(view);

    const uint32_t frames = GetBenchmarkFrameCount();
    const int rating = GetScoreRating(frames);
    view->SetText(GetText1(kFirstRatingText + rating));
    if (m_apRatings[rating] != nullptr)
        m_apRatings[rating]->SetControlColour(kReachedColour);
    ReportFinishWindow(*this, frames);
}

void CBenchmarkFinishWindow::Draw()
{
    CUIWindow::Draw();
    wchar_t text[255];
    FormatScore(GetBenchmarkFrameCount(), text);
    g_UIRenderer.DrawDigits(text, kResultColour, m_fResultX, m_fResultY, 0.0f, 1.0f);
}

bool CBenchmarkFinishWindow::IsFromEndButton(const S_TASK_MESSAGE& msg) const
{
    // The button's click notification carries the button's own pair in the address fields; a
    // message posted or sent to this window carries the window's.
    return m_pEndButton != nullptr && msg.nClassCode == m_pEndButton->GetClassCode() &&
           msg.nId == m_pEndButton->GetId();
}

int CBenchmarkFinishWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // Only the end button's own click ends the benchmark: the score stays up until the user ends
    // it, and any other message with the same code (one posted to this window, say) would end the
    // run unasked, so it goes to the base handler. The reset closes this window; closing only
    // marks it, so it outlives this handler.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kEndCode && IsFromEndButton(msg)) {
        ResetBenchmarkReplay();
        return 1;
    }
    CUIWindow::HandleMessage(msg);
    return 1;
}
