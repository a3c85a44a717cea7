// The element's drawing helpers: local offsets become screen pixels and every colour is dimmed by
// the element's state and opacity before it reaches the renderer.
#include "Client/UI/UIElement.h"

#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Draw/UITextureCache.h"

namespace {

// Draws on behalf of an element by adding its screen position to a local offset, passing the
// colour through GetDrawColour and handing the result to g_UIRenderer. Images and frame skins go
// through Place and end up on whole pixels, while text, outlines, gradient boxes and clip
// rectangles keep their fractions. The simpler calls are built on the fuller ones, so a change to
// DrawImage or DrawGradientBox also reaches DrawImageAtOwnSize and DrawBox. The renderer's clip
// and blend settings outlive a single call and must be put back after use.
struct S_PIXEL_RECT {
    int x, y, w, h;
};

// The position is summed first and rounded once, while the size is cut down to whole pixels, so a
// width of 20.9 becomes 20.
S_PIXEL_RECT Place(const CUIElement& e, const CUIPoint& offset, const CUIPoint& size)
{
    const CUIPoint pos = e.GetScreenPosition();
    return {UIRound(pos.x + offset.GetPixelX()), UIRound(pos.y + offset.GetPixelY()), static_cast<int>(size.GetPixelX()),
            static_cast<int>(size.GetPixelY())};
}

} // namespace

void CUIElement::DrawImage(const S_UI_IMAGE& image, const CUIPoint& offset, const CUIPoint& size, CColor32 colour) const
{
    // A negative texture id ends the test before the cache is asked, and an image the cache can't
    // find draws nothing.
    if (image.nTextureId < 0 || !g_UITextureCache.Find(image))
        return;
    const S_PIXEL_RECT r = Place(*this, offset, size);
    g_UIRenderer.DrawImageRect(image, UI_AXIS_STRETCH, UI_AXIS_STRETCH, r.x, r.y, r.w, r.h, 0.0f,
                               GetDrawColour(colour));
}

void CUIElement::DrawImageAtOwnSize(const S_UI_IMAGE& image, const CUIPoint& offset, CColor32 colour) const
{
    // The texture checks are left to DrawImage.
    DrawImage(image, offset, CUIPoint(image.nWidth, image.nHeight), colour);
}

void CUIElement::DrawFrameSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& offset, const CUIPoint& size,
                               CColor32 colour) const
{
    if (!skin.IsValid())
        return;
    const S_PIXEL_RECT r = Place(*this, offset, size);
    g_UIRenderer.DrawFrameSkin(r.x, r.y, r.w, r.h, skin, 0.0f, GetDrawColour(colour));
}

void CUIElement::DrawText(const wchar_t* text, int length, CColor32 colour, const CUIPoint& offset, float size,
                          int flags) const
{
    const CUIPoint pos = GetScreenPosition();
    g_UIRenderer.DrawText(text, length, GetDrawColour(colour), pos.x + offset.GetPixelX(), pos.y + offset.GetPixelY(),
                          size, flags);
}

void CUIElement::DrawText(const wchar_t* text, CColor32 colour, const CUIPoint& offset, float size, int flags) const
{
    const CUIPoint pos = GetScreenPosition();
    g_UIRenderer.DrawText(text, GetDrawColour(colour), pos.x + offset.GetPixelX(), pos.y + offset.GetPixelY(), size,
                          flags);
}

void CUIElement::DrawOutline(const CUIPoint& offset, const CUIPoint& size, CColor32 colour) const
{
    const CUIPoint pos = GetScreenPosition();
    g_UIRenderer.DrawRectOutline(pos.x + offset.GetPixelX(), pos.y + offset.GetPixelY(), size.GetPixelX(),
                                 size.GetPixelY(), GetDrawColour(colour));
}

void CUIElement::DrawBox(const CUIPoint& offset, const CUIPoint& size, CColor32 fill, CColor32 border) const
{
    // The same fill in all four corners makes the gradient a flat colour.
    DrawGradientBox(offset, size, fill, fill, fill, fill, border);
}

void CUIElement::DrawGradientBox(const CUIPoint& offset, const CUIPoint& size, CColor32 topLeft, CColor32 topRight,
                                 CColor32 bottomLeft, CColor32 bottomRight, CColor32 border) const
{
    const CUIPoint pos = GetScreenPosition();
    float x = pos.x + offset.GetPixelX(), y = pos.y + offset.GetPixelY();
    float w = size.GetPixelX(), h = size.GetPixelY();
    // A border colour with all four channels zero means no border. Otherwise the outline takes the
    // full rectangle and the fill moves in by one pixel on each side: a 100 by 20 box at (10, 10)
    // is filled at (11, 11) with 98 by 18.
    if (border.r || border.g || border.b || border.a) {
        // Gets the raw border colour, because DrawOutline applies GetDrawColour itself; converting
        // it here would dim it twice.
        DrawOutline(offset, size, border);
        x += 1.0f;
        y += 1.0f;
        w -= 2.0f;
        h -= 2.0f;
    }
    g_UIRenderer.DrawGradientRect(x, y, w, h, GetDrawColour(topLeft), GetDrawColour(topRight), GetDrawColour(bottomLeft),
                                  GetDrawColour(bottomRight));
}

void CUIElement::DrawGlow(const CUIPoint& offset, const CUIPoint& size) const
{
    // Leaves before the blend mode is touched, so this exit has nothing to restore.
    if (!m_BackgroundSkin.IsValid())
        return;
    const CUIPoint pos = GetScreenPosition();
    // The skin is grown by 2 pixels on each side, hence 4 on width and height: a 50 by 20 area at
    // (10, 10) glows over 54 by 24 at (8, 8).
    const int x = UIRound(pos.x + offset.GetPixelX() - 2.0f), y = UIRound(pos.y + offset.GetPixelY() - 2.0f);
    g_UIRenderer.SetBlendAdditive();
    g_UIRenderer.DrawFrameSkin(x, y, static_cast<int>(size.GetPixelX() + 4.0f), static_cast<int>(size.GetPixelY() + 4.0f),
                               m_BackgroundSkin, 0.0f,
                               GetDrawColour(CColor32(255, 255, 255, g_UIHighlightPulse.GetCurrent())));
    // Without this, whatever is drawn next would still be blended additively.
    g_UIRenderer.SetBlendNormal();
}

void CUIElement::DrawGlow() const
{
    DrawGlow(CUIPoint(0, 0), GetSize());
}

// Needs a matching PopClip once the clipped drawing is done.
void CUIElement::PushClip(const CUIPoint& offset, const CUIPoint& size) const
{
    const CUIPoint pos = GetScreenPosition();
    g_UIRenderer.PushClipRect(pos.x + offset.GetPixelX(), pos.y + offset.GetPixelY(), size.GetPixelX(), size.GetPixelY());
}

void CUIElement::PopClip() const
{
    g_UIRenderer.PopClipRect();
}
