/*
 * Shows a timed run of image ids in a child image while its own alpha follows a pulse. SetFrames
 * fills the list and Create makes the child; either may come first, since both call
 * ShowCurrentFrame, which does nothing until child and frames exist. UpdateState advances the
 * frame clock and the pulse, and Draw uses the pulse's value as alpha.
 */
#include "Client/UI/Controls/UIAnimatedImage.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Draw/UIRenderer.h"

#include <algorithm>

// The child: an image drawn additively when asked.
class CUIAnimatedImage::CFrameImage : public CUIImage {
public:
    void Draw() override
    {
        // Blending is shared renderer state, so it is set back after the draw.
        if (m_bAdditive)
            g_UIRenderer.SetBlendAdditive();
        CUIImage::Draw();
        if (m_bAdditive)
            g_UIRenderer.SetBlendNormal();
    }
    bool m_bAdditive = false;
};

CUIAnimatedImage::CUIAnimatedImage() : m_Blink(255, 255, 1.0f, 1)
{
}

bool CUIAnimatedImage::Create()
{
    if (m_pChild != nullptr)
        return true;
    m_pChild = new CFrameImage();
    m_pChild->m_bAdditive = m_nChildAdditive != 0;
    AddChild(m_pChild);
    m_pChild->Show();
    ShowCurrentFrame();
    return true;
}

CUIImage* CUIAnimatedImage::GetChildImage() const
{
    return m_pChild;
}

bool CUIAnimatedImage::SetFrames(float period, int firstImageId, int lastImageId)
{
    if (firstImageId > lastImageId)
        return false;
    // Counted in 64 bits, since the span of two ints can overflow 32. Ids 100 to 130 make 31 and
    // are cut to 20.
    const int64_t wanted = int64_t(lastImageId) - int64_t(firstImageId) + 1;
    m_nFrameCount = static_cast<int32_t>(std::min<int64_t>(wanted, kMaxFrames));
    for (int i = 0; i < m_nFrameCount; ++i)
        m_anFrames[i] = firstImageId + i;
    m_fPeriod = std::max(period, 0.0f);
    m_nCurrentFrame = 0;
    m_fTime = 0.0f;
    ShowCurrentFrame();
    return true;
}

void CUIAnimatedImage::SetChildPosition(const CUIPoint& point)
{
    if (m_pChild != nullptr)
        m_pChild->SetPosition(point);
}

void CUIAnimatedImage::SetChildSize(const CUIPoint& point)
{
    if (m_pChild != nullptr)
        m_pChild->SetSize(point);
}

void CUIAnimatedImage::SetAdditive(bool self, bool child)
{
    m_nAdditive = self ? 1 : 0;
    m_nChildAdditive = child ? 1 : 0;
    if (m_pChild != nullptr)
        m_pChild->m_bAdditive = child;
}

void CUIAnimatedImage::ShowCurrentFrame()
{
    if (m_pChild == nullptr || m_nFrameCount <= 0)
        return;
    const CUIPoint size = m_pChild->GetSize();
    // A size already set on the child is passed on with each frame; without one, -1 goes in for
    // both.
    const bool sized = size.GetPixelX() > 0.0f || size.GetPixelY() > 0.0f;
    m_pChild->SetImageById(m_anFrames[m_nCurrentFrame], sized ? size.GetPixelX() : -1.0f,
                           sized ? size.GetPixelY() : -1.0f);
}

void CUIAnimatedImage::UpdateState()
{
    if (m_nFrameCount > 0) {
        m_fTime += g_afFrameDelta[0];
        // A period of 2 s with 4 frames gives 0.5 s each; a period of 0 changes the frame at every
        // update. At most one frame passes per update, and leftover time is dropped.
        const float frameTime = m_fPeriod / float(m_nFrameCount);
        if (m_fTime >= frameTime) {
            m_nCurrentFrame = (m_nCurrentFrame + 1) % m_nFrameCount;
            m_fTime = 0.0f;
            ShowCurrentFrame();
        }
    }
    m_Blink.Step();
    CUIImage::UpdateState();
}

void CUIAnimatedImage::Draw()
{
    // The pulse replaces the alpha only while drawing; the saved colour comes back below.
    const CColor32 tint = m_ControlColour;
    m_ControlColour.a = m_Blink.GetCurrent();
    if (m_nAdditive)
        g_UIRenderer.SetBlendAdditive();
    CUIImage::Draw();
    if (m_nAdditive)
        g_UIRenderer.SetBlendNormal();
    m_ControlColour = tint;
}
