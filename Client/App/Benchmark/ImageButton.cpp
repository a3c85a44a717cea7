/*
 * Draws a picture for the current state over a text button and gives the button the focus when the
 * mouse comes over it. The picture follows the base button's skin state; a negative id, the
 * default for every state, draws none.
 */
#include "Client/App/Benchmark/ImageButton.h"

namespace {
constexpr int kHoverSound = 109;
} // namespace

CImageButton::CImageButton() = default;

void CImageButton::SetStateImages(int normal, int hover, int pressed, int disabled)
{
    m_anImages[UI_BUTTON_NORMAL] = normal;
    m_anImages[UI_BUTTON_HOVER] = hover;
    m_anImages[UI_BUTTON_PRESSED] = pressed;
    m_anImages[UI_BUTTON_DISABLED] = disabled;
}

void CImageButton::Draw()
{
    CUITextButton::Draw();
    const int state = GetSkinState();
    const int imageId = GetStateImage(state);
    if (imageId < 0)
        return;
    const float drop = state == UI_BUTTON_PRESSED ? 1.0f : 0.0f;
    const CUIPoint offset(m_ImageOffset.GetPixelX(), m_ImageOffset.GetPixelY() + drop);
    DrawImageAtOwnSize(g_UIImageTable.GetImage(imageId), offset, CColor32(255, 255, 255, 255));
}

void CImageButton::UpdateState()
{
    // The hover mark is cleared by the text button's update, so it is read first.
    if (IsHover() && !IsDisabled() && GetFocus() != this) {
        // Once the button has the focus the condition is false, so the sound does not repeat while
        // the mouse rests on it.
        PlayUISound(kHoverSound, true);
        SetFocus(this, false);
    }
    CUITextButton::UpdateState();
}
