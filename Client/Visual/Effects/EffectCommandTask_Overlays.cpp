// The screen fade and the screen image: advanced in the task's update while a camera exists,
// drawn over every finished frame after the brightness overlay.
#include "Client/Visual/Effects/EffectCommandTask.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"

#include <algorithm>

namespace {

// The device's 2D pixel functions: a flat colour, and texture x colour in colour and alpha.
constexpr uint32_t kPixelFlatColour = 0;
constexpr uint32_t kPixelTextureTimesColour = 3;
// The longest step the screen fade takes in one frame. A frame that took longer is the one in
// which a run's world was loaded and first drawn (seconds on a slow machine): taken whole, it
// ended the run's 2.5-second fade-in before one faded frame was shown, and the run opened on its
// first unsettled frames (the exposure still adapting, the camera before its first key).
constexpr float kLongestFadeStep = 0.5f;

} // namespace

void CEffectCommandTask::StartScreenFade(int red, int green, int blue, float duration, float to)
{
    m_FadeTimer.SetDuration(duration);
    m_fFadeFrom = m_fFadeAlpha;
    m_abFadeColour[0] = static_cast<uint8_t>(red);
    m_abFadeColour[1] = static_cast<uint8_t>(green);
    m_abFadeColour[2] = static_cast<uint8_t>(blue);
    m_fFadeTo = to;
}

void CEffectCommandTask::FadeScreenIn(int red, int green, int blue, float duration, const S_TASK_MESSAGE& message)
{
    StartScreenFade(red, green, blue, duration, 0.0f);
    m_nFadeOn = 0;
    m_FadeTimer.Start(message);
}

void CEffectCommandTask::FadeScreenOut(int red, int green, int blue, float duration, const S_TASK_MESSAGE& message)
{
    StartScreenFade(red, green, blue, duration, 1.0f);
    m_nFadeOn = 1;
    m_FadeTimer.Start(message);
}

void CEffectCommandTask::ShowScreenImage(const CResourceRef& image, float centreX, float centreY, int32_t width,
                                         int32_t height, float holdTime, float fadeTime)
{
    m_fCentreX = centreX;
    m_fCentreY = centreY;
    m_nImageWidth = width;
    m_nImageHeight = height;
    m_fImageHoldTime = holdTime;
    m_fImageFadeTime = fadeTime;
    m_nImageOn = 1;
    m_ImageRef = image;
    m_nImagePhase = 1;
    m_ImageTimer.SetDuration(fadeTime);
    m_fImageAlphaFrom = 0.0f;
    m_fImageAlphaTo = 1.0f;
    m_ImageTimer.Restart();
}

void CEffectCommandTask::EndScreenImage()
{
    m_nImageOn = 0;
    m_ImageRef.Release();
    m_ImageTimer.Complete();
}

void CEffectCommandTask::UpdateOverlays(float dt)
{
    if (m_nImageOn && !m_ImageTimer.Advance(dt)) {
        // The timer ended in an earlier frame: the next phase.
        ++m_nImagePhase;
        if (m_nImagePhase == 2) {
            m_fImageAlphaFrom = m_fImageAlphaTo = 1.0f;
            m_ImageTimer.SetDuration(m_fImageHoldTime);
            m_ImageTimer.Restart();
        } else if (m_nImagePhase == 3) {
            m_fImageAlphaFrom = 1.0f;
            m_fImageAlphaTo = 0.0f;
            m_ImageTimer.SetDuration(m_fImageFadeTime);
            m_ImageTimer.Restart();
        } else {
            EndScreenImage();
        }
    }
    if ((m_nFadeOn || m_FadeTimer.IsActive()) && m_FadeTimer.Advance(std::min(dt, kLongestFadeStep))) {
        const float p = m_FadeTimer.GetProgress();
        m_fFadeAlpha = (1.0f - p) * m_fFadeFrom + p * m_fFadeTo;
    }
}

void CEffectCommandTask::GetImageRect(uint32_t width, uint32_t height, int32_t rect[4]) const
{
    rect[0] = static_cast<int32_t>(m_fCentreX * static_cast<float>(width) - static_cast<float>(m_nImageWidth) * 0.5f);
    rect[1] = static_cast<int32_t>(m_fCentreY * static_cast<float>(height) - static_cast<float>(m_nImageHeight) * 0.5f);
    rect[2] = rect[0] + m_nImageWidth;
    rect[3] = rect[1] + m_nImageHeight;
}

void CEffectCommandTask::DrawScreenOverlays(qel2::CDX9GraphicsDevice* device)
{
    if (!device || !device->Begin2D())
        return;
    uint32_t width = 0, height = 0;
    const qel2::S_DX9_PRESENT_DESC& present = device->GetPresentDesc();
    width = present.nWidth;
    height = present.nHeight;
    const qel2::S_DX9_RECTF uv = {0.0f, 0.0f, 1.0f, 1.0f};
    const auto* image = m_ImageRef.As<qel2::CDX9TexContext>();
    if (m_nImageOn && image && image->GetEntry(0)) {
        int32_t r[4];
        GetImageRect(width, height, r);
        const float p = m_ImageTimer.GetProgress();
        const uint32_t alpha = static_cast<uint32_t>(((1.0f - p) * m_fImageAlphaFrom + p * m_fImageAlphaTo) * 255.0f);
        device->SetPixelFunction(kPixelTextureTimesColour, nullptr);
        device->SetAlphaBlendEnable(0, true);
        device->SetTexContext(0, nullptr);
        device->SetTexContext(0, image->GetEntry(0));
        const qel2::S_DX9_RECTF rect = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                                        static_cast<float>(r[3])};
        device->DrawRect2D(rect, uv, (alpha & 0xFFu) << 24 | 0x00FFFFFFu, 0.0f);
    }
    if (m_nFadeOn || m_FadeTimer.IsActive()) {
        m_abFadeColour[3] = static_cast<uint8_t>(static_cast<uint32_t>(m_fFadeAlpha * 255.0f));
        device->SetPixelFunction(kPixelFlatColour, nullptr);
        device->SetAlphaBlendEnable(0, true);
        device->SetTexContext(0, nullptr);
        const uint32_t abgr = uint32_t(m_abFadeColour[3]) << 24 | uint32_t(m_abFadeColour[2]) << 16 |
                              uint32_t(m_abFadeColour[1]) << 8 | m_abFadeColour[0];
        const qel2::S_DX9_RECTF rect = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
        device->DrawRect2D(rect, uv, abgr, 0.0f);
    }
    device->End2D();
}
