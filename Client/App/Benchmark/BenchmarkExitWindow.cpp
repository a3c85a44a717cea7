/*
 * Shows a picture on a full-screen box and ends the application when a timed grey fade has run
 * out. Build has to come first to make the two controls; UpdateState then adds up the frame times,
 * asks FadeLevel for the grey value and colours both controls with it.
 */
#include "Client/App/Benchmark/BenchmarkExitWindow.h"

#include "Client/App/AppHelpers.h"
#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UIColorBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Platform/MFC/Afx.h"

#include <new>

namespace {
constexpr int kLargePicture = 1752;
constexpr int kSmallPicture = 1753;
} // namespace

CBenchmarkExitWindow::CBenchmarkExitWindow() : CUIWindow(kTaskBenchmarkExit) {}

void CBenchmarkExitWindow::Build()
{
    m_pBox = new (std::nothrow) CUIColorBox();
    if (m_pBox == nullptr)
        return;
    AddChild(m_pBox);
    m_pBox->SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));
    m_pBox->SetColour(CColor32(0, 0, 0, 255));

    m_pPicture = new (std::nothrow) CUIImage();
    if (m_pPicture == nullptr)
        return;
    AddChild(m_pPicture);
    // As the screen is judged here, the height is what is compared with 800 (and the width
    // with 600): 1024 x 768 shows the small picture.
    const bool large = g_UIRenderer.GetScreenHeight() > 800 && g_UIRenderer.GetScreenWidth() > 600;
    m_pPicture->SetImageById(large ? kLargePicture : kSmallPicture);
    // Starts black, matching level 0 of the first second.
    m_pPicture->SetControlColour(CColor32(0, 0, 0, 255));
    m_pPicture->SetPositionAligned(CUIPoint(0.5f, 0.5f, CUIPoint::UNIT_SCREEN), 0.5f, 0.5f);
    SetSize(m_pBox->GetSize());
}

int CBenchmarkExitWindow::FadeLevel(float t)
{
    if (t < 1.0f)
        return 0;
    if (t < 2.5f)
        return static_cast<int>((t - 1.0f) / 1.5f * 255.0f + 0.5f);
    if (t < 6.5f)
        return 255;
    if (t < 8.0f)
        return static_cast<int>((1.0f - (t - 6.5f) / 1.5f) * 255.0f + 0.5f);
    if (t < 9.0f)
        return 0;
    return -1;
}

void CBenchmarkExitWindow::UpdateState()
{
    m_fElapsed += g_afFrameDelta[0];
    const int level = FadeLevel(m_fElapsed);
    if (level < 0) {
        // Posted, not sent, so the exit is handled after this update has returned.
        if (CWnd* main = GetThreadMainWindow())
            main->PostMessage(WM_COMMAND, kAppExitCommand, 0);
        return;
    }
    const uint8_t c = static_cast<uint8_t>(level);
    const CColor32 colour(c, c, c, 255);
    if (m_pPicture != nullptr)
        m_pPicture->SetControlColour(colour);
    if (m_pBox != nullptr)
        m_pBox->SetColour(colour);
    CUIWindow::UpdateState();
}
