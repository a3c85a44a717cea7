/*
 * Reveals a row of images step by step. Adding fills the list, Show starts with the first image,
 * UpdateState turns frame time into a growing count, and Draw paints that many images.
 */
#include "Client/UI/Windows/CharacterMake/ImageStrip.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Draw/UIImageTable.h"

CImageStrip::CImageStrip()
{
    AddStyle(UI_STYLE_MOUSE_TO_PARENT);
}

bool CImageStrip::AddImage(int imageId)
{
    return AddImageAt(imageId, m_fNextX, 0.0f);
}

bool CImageStrip::AddImageAt(int imageId, float x, float y)
{
    const S_UI_IMAGE& image = g_UIImageTable.GetImage(imageId);
    if (image.nTextureId < 0)
        return false;
    m_Images.push_back({image, CUIPoint(x, y)});
    // Also sets where the next AddImage goes: an image 20 wide placed at x 50 sends the next one
    // to x 70, at y 0.
    m_fNextX = x + static_cast<float>(image.nWidth);
    return true;
}

void CImageStrip::Show()
{
    CUIControl::Show();
    m_nShown = m_Images.empty() ? 0 : 1;
    m_fElapsed = 0.0f;
}

void CImageStrip::Hide()
{
    CUIControl::Hide();
    m_nShown = 0;
    m_fElapsed = 0.0f;
}

void CImageStrip::UpdateState()
{
    CUIControl::UpdateState();
    if (m_nShown >= static_cast<int32_t>(m_Images.size()))
        return;
    // A strip that slides in starts growing once it stands at its place.
    if (GetSlideProgress() < 1.0f)
        return;
    m_fElapsed += g_afFrameDelta[0];
    // The loop catches up after a long frame: with 0.25 s gathered, two images are added and about
    // 0.05 s is carried over.
    while (m_fElapsed >= kStepSeconds && m_nShown < static_cast<int32_t>(m_Images.size())) {
        m_fElapsed -= kStepSeconds;
        ++m_nShown;
    }
}

void CImageStrip::Draw()
{
    for (int32_t i = 0; i < m_nShown && i < static_cast<int32_t>(m_Images.size()); ++i) {
        const S_PLACED_IMAGE& placed = m_Images[static_cast<size_t>(i)];
        DrawImageAtOwnSize(placed.image, placed.offset, m_ControlColour);
    }
}
