/*
 * Copies a table image into the control and draws it stretched over the control's rectangle, while
 * the frame variant draws a skin there instead. A negative texture id marks an image that is not
 * drawn.
 */
#include "Client/UI/Controls/UIImage.h"

CUIImage::CUIImage() : m_Image(g_EmptyUIImage)
{
    SetTypeCode(UI_CONTROL_IMAGE);
    AddStyle(UI_STYLE_MOUSE_TO_PARENT);
}

int CUIImage::SetImage(const S_UI_IMAGE& image, float w, float h)
{
    m_Image = image;
    // Each side falls back alone: (-1, 20) on a 64 x 32 image gives 64 x 20.
    SetSize(CUIPoint(w < 0.0f ? static_cast<float>(image.nWidth) : w, h < 0.0f ? static_cast<float>(image.nHeight) : h));
    return 1;
}

bool CUIImage::SetImageById(int imageId, float w, float h)
{
    const S_UI_IMAGE& image = g_UIImageTable.GetImage(imageId);
    if (image.nTextureId < 0)
        return false;
    SetImage(image, w, h);
    return true;
}

void CUIImage::Draw()
{
    if (HasImage())
        DrawImage(m_Image, CUIPoint(0, 0), m_Size, m_ControlColour);
}

void CUIFrameImage::Draw()
{
    if (GetOverlaySkin().IsValid())
        DrawFrameSkin(GetOverlaySkin(), CUIPoint(0, 0), m_Size, m_ControlColour);
}
