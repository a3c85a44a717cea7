/*
 * Keeps the state of an icon button and turns it into a stack of drawing layers. Setters store
 * images, colours and timers; UpdateState moves blink, fade and cooldown on by the frame time, and
 * the const drawing steps only read the result. The cooldown sweep rests on a table of nine border
 * points, rebuilt when the size changes, and on a speed in border length per second. The icon
 * button draws with the same steps in another order and without the frame image.
 */
#include "Client/UI/Controls/UIImageButton.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Draw/UIRenderer.h"

#include <cmath>
#include <cwchar>

CUIImageButton::CUIImageButton()
    : m_OverlayImage(g_EmptyUIImage), m_Tint(), m_IconDisabledColour(255, 255, 255, 255), m_nEmpty(1),
      m_Icon(g_EmptyUIImage), m_FrameImage(g_EmptyUIImage), m_FrameColour(255, 255, 255, 255), m_nSelected(0),
      m_nLit(0), m_nMarked(0), m_fFadeElapsed(0.0f), m_fFadeDuration(0.0f), m_fFadeSpare1(0.0f),
      m_fFadeSpare2(0.0f), m_fFadeStart(0.0f), m_fFadeEnd(0.0f), m_nBlinkOn(0), m_BlinkB(), m_BlinkA(),
      m_fBlinkTime(0.0f), m_fBlinkPhase(0.0f),
      m_fBlinkPeriod(0.0f), m_nFlashFrames(0), m_FlashColour(255, 255, 255, 255), m_nCount(-1), m_awcCount{},
      m_nFlashArmed(0), m_afSweepDistances{}, m_fSweepSpeed(0.0f), m_fSweepRemaining(0.0f),
      m_fCooldownRemaining(0.0f)
{
    SetTypeCode(UI_CONTROL_IMAGE_BUTTON);
    // Fills the sweep table for the size the base class starts with, so it holds real points
    // before the first SetSize.
    ComputeSweepPoints();
}

// ---------------------------------------------------------------- icon and count

void CUIImageButton::SetIcon(const S_UI_IMAGE& image, float w, float h)
{
    m_Icon = image;
    // An image without a texture still replaces the icon, but the button keeps its size.
    if (image.nTextureId < 0)
        return;
    SetSize(CUIPoint(w < 0.0f ? static_cast<float>(image.nWidth) : w, h < 0.0f ? static_cast<float>(image.nHeight) : h));
    ComputeSweepPoints();
}

void CUIImageButton::SetIconById(int imageId, float w, float h)
{
    SetIcon(g_UIImageTable.GetImage(imageId), w, h);
}

void CUIImageButton::SetSkillIcon(int32_t skillId, int32_t count)
{
    if (skillId >= 1) {
        SetIcon(g_UIImageTable.GetImage(GetIconImageC(skillId)));
        m_nEmpty = 0;
        SetCount(count);
    } else {
        ClearIcon();
        m_nEmpty = 1;
        SetCount(-1);
    }
}

void CUIImageButton::SetCount(int32_t n)
{
    // The text is emptied first, so a count that is negative or too long leaves no old digits
    // behind.
    m_awcCount[0] = 0;
    if (n < 0) {
        m_nCount = -1;
        return;
    }
    m_nCount = n;
    wchar_t text[16];
    const int length = std::swprintf(text, 16, L"%i", n);
    // The buffer holds four characters and the terminator: 9999 is shown, while 10000 stays in
    // m_nCount without a text.
    if (length > 0 && length <= 4)
        std::wmemcpy(m_awcCount, text, static_cast<size_t>(length) + 1);
}

void CUIImageButton::SetFrameKind(int32_t kind)
{
    // Kinds not listed below keep -1, which removes the frame image.
    int image = -1;
    CUIPoint size, offset;
    switch (kind) {
    case 3: case 13: case 15: case 18: case 19:
        image = 1853; size = CUIPoint(38, 38); offset = CUIPoint(-3, -3);
        break;
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 16:
        image = 1855; size = CUIPoint(42, 42); offset = CUIPoint(-1, -1);
        break;
    case 12: case 14:
        image = 1854; size = CUIPoint(32, 30); offset = CUIPoint(-3, -3);
        break;
    default:
        break;
    }
    if (image >= 0)
        SetFrameImage(g_UIImageTable.GetImage(image), size, offset);
    else
        SetFrameImage(g_EmptyUIImage, CUIPoint(), CUIPoint());
    // Both bits are written on each call, so a slot that changes its kind also drops the count
    // mode of the old one.
    const bool bHide = kind == 12 || kind == 14;
    const bool bDigits = kind == 13 || kind == 15;
    SetControlStateBits(UI_IMAGE_BUTTON_HIDE_COUNT, bHide);
    SetControlStateBits(UI_IMAGE_BUTTON_DIGIT_COUNT, bDigits);
}

void CUIImageButton::SetFrameImage(const S_UI_IMAGE& image, const CUIPoint& size, const CUIPoint& offset)
{
    m_FrameImage = image;
    m_FrameSize = size;
    m_FrameOffset = offset;
}

void CUIImageButton::SetOverlayImage(const S_UI_IMAGE& image, const CUIPoint& size, const CUIPoint& offset)
{
    m_OverlayImage = image;
    m_OverlaySize = size;
    m_OverlayOffset = offset;
}

void CUIImageButton::SetHighlightSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset)
{
    m_Highlight = S_UI_STATE_SKIN{skin, size, offset};
}

void CUIImageButton::SetSelectionSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset)
{
    m_Selection = S_UI_STATE_SKIN{skin, size, offset};
}

void CUIImageButton::SetThirdSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset)
{
    m_Third = S_UI_STATE_SKIN{skin, size, offset};
}

// ---------------------------------------------------------------- fade, blink, cooldown

void CUIImageButton::StartFade(float duration, float spare1, float spare2, float startAlpha, float endAlpha)
{
    // A negative duration keeps the stored settings and only restarts the clock. UpdateState
    // zeroes the duration when a fade ends, so this restarts a running fade but not a finished
    // one.
    if (duration >= 0.0f) {
        m_fFadeDuration = duration;
        m_fFadeSpare1 = spare1;
        m_fFadeSpare2 = spare2;
        m_fFadeStart = startAlpha;
        m_fFadeEnd = endAlpha;
    }
    m_fFadeElapsed = 0.0f;
}

void CUIImageButton::StartBlink(float period, CColor32 colourA, CColor32 colourB)
{
    m_nBlinkOn = 1;
    m_fBlinkTime = 0.0f;
    m_fBlinkPhase = 0.0f;
    // With a period of 0 or less UpdateState leaves the phase at 0, and the image is drawn
    // steadily in colourA.
    m_fBlinkPeriod = period;
    m_BlinkA = colourA;
    m_BlinkB = colourB;
}

void CUIImageButton::StopBlink()
{
    m_nBlinkOn = 0;
    m_fBlinkPeriod = 0.0f;
}

void CUIImageButton::SetCooldownTime(float total)
{
    // A 40 x 40 button with a total of 8 seconds gets 160 / 8 = 20 units of border per second. The
    // speed uses the size at this moment and does not follow a later resize, so set the size
    // first.
    const float perimeter = 2.0f * (m_Size.GetPixelX() + m_Size.GetPixelY());
    m_fSweepSpeed = total > 0.0f ? perimeter / total : 0.0f;
}

void CUIImageButton::StartCooldown(float total, float remaining)
{
    // A total of 0 or less only hides the sweep by zeroing its speed. A cooldown that is already
    // running keeps counting down and can still set off an armed flash.
    if (total <= 0.0f) {
        m_fSweepSpeed = 0.0f;
        return;
    }
    SetCooldownTime(total);
    m_fCooldownRemaining = remaining;
    // Makes the sweep visible without waiting for the next UpdateState. A remaining time of 0 or
    // less sets off an armed flash right here.
    UpdateSweep();
}

void CUIImageButton::StopCooldown()
{
    // UpdateSweep is not called, so stopping fires no flash and an armed one stays armed.
    m_fSweepSpeed = 0.0f;
    m_fSweepRemaining = 0.0f;
    m_fCooldownRemaining = 0.0f;
}

void CUIImageButton::UpdateSweep()
{
    // Drawing reads this clamped copy, because the last time step can take the cooldown itself
    // below 0.
    m_fSweepRemaining = m_fCooldownRemaining > 0.0f ? m_fCooldownRemaining : 0.0f;
    if (m_nFlashArmed != 0 && m_fSweepRemaining <= 0.0f) {
        m_nFlashFrames = 2;
        m_FlashColour = CColor32::FromArgb(kFlashColour);
        // Disarming makes the flash fire once for each EnableCooldownFlash.
        m_nFlashArmed = 0;
    }
}

void CUIImageButton::ComputeSweepPoints()
{
    // The points start at the top middle, and that point is repeated at the end so that the last
    // distance is the whole perimeter. For 40 x 40 the distances are 0, 20, 40 and so on up to
    // 160. Points and distances must keep the same order, since DrawSweep uses one index for both.
    const float w = m_Size.GetPixelX(), h = m_Size.GetPixelY();
    const CUIPoint points[kSweepPoints] = {CUIPoint(w / 2, 0), CUIPoint(w, 0),     CUIPoint(w, h / 2),
                                           CUIPoint(w, h),     CUIPoint(w / 2, h), CUIPoint(0, h),
                                           CUIPoint(0, h / 2), CUIPoint(0, 0),     CUIPoint(w / 2, 0)};
    const float distances[kSweepPoints] = {0.0f,  w / 2,         w / 2 + h / 2,         w / 2 + h,        w + h,
                                           w + h + w / 2, w + h + w / 2 + h / 2, w + 2 * h + w / 2, 2 * (w + h)};
    for (int i = 0; i < kSweepPoints; ++i) {
        m_aSweepPoints[i] = points[i];
        m_afSweepDistances[i] = distances[i];
    }
}

void CUIImageButton::SetSize(const CUIPoint& size)
{
    CUIControl::SetSize(size);
    // Must follow the base call, because the points are worked out from m_Size.
    ComputeSweepPoints();
}

void CUIImageButton::UpdateState()
{
    const float dt = g_afFrameDelta[0];
    // Counted down before the cooldown step below, so a flash started in this call keeps both of
    // its frames.
    if (m_nFlashFrames > 0)
        --m_nFlashFrames;
    if (m_nBlinkOn != 0 && m_fBlinkPeriod > 0.0f) {
        // The remainder is carried into the next round, so uneven frame times do not shift the
        // rhythm. With a period of 2, times 0.5 and 1.5 both give phase 0.25; as the peak is 0.5,
        // the blend goes at most half way to colour B.
        m_fBlinkTime = std::fmod(m_fBlinkTime + dt, m_fBlinkPeriod);
        // A triangle from 0 up to 0.5 and back.
        m_fBlinkPhase = m_fBlinkTime <= m_fBlinkPeriod / 2 ? m_fBlinkTime / m_fBlinkPeriod
                                                            : 1.0f - m_fBlinkTime / m_fBlinkPeriod;
    }
    if (m_fFadeDuration > 0.0f) {
        m_fFadeElapsed += dt;
        // A duration of 0 marks the fade as over and keeps DrawIcon from dividing by it. The icon
        // then returns to its normal alpha, not to m_fFadeEnd.
        if (m_fFadeElapsed > m_fFadeDuration)
            m_fFadeDuration = 0.0f;
    }
    if (m_fCooldownRemaining > 0.0f) {
        m_fCooldownRemaining -= dt;
        // Also runs on the step that reaches 0, which is the one that fires the flash; after that
        // the block is skipped.
        UpdateSweep();
    }
    CUIControl::UpdateState();
}

// ---------------------------------------------------------------- drawing

CColor32 CUIImageButton::BlendColour(CColor32 a, CColor32 b, float phase)
{
    // The signed difference lets a channel fall as well as rise: from 200 to 100 at phase 0.5
    // gives 200 - 50 = 150. A phase within 0..1 keeps the result in byte range.
    auto mix = [phase](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(static_cast<int>(x) + static_cast<int>((static_cast<int>(y) - static_cast<int>(x)) * phase));
    };
    return CColor32(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

const S_UI_IMAGE& CUIImageButton::GetMainImage() const
{
    return m_OverlayImage.nTextureId >= 0 ? m_OverlayImage : m_Icon;
}

void CUIImageButton::DrawMainImage(CColor32 colour) const
{
    // An overlay with a texture stands in for the icon in the tint, mark and blink passes, at its
    // own place and size. DrawIcon does not use it and draws the icon itself.
    if (m_OverlayImage.nTextureId >= 0)
        DrawImage(m_OverlayImage, m_OverlayOffset, m_OverlaySize, colour);
    else
        DrawImage(m_Icon, CUIPoint(0, 0), m_Size, colour);
}

void CUIImageButton::DrawIcon() const
{
    CColor32 colour = IsDisabled() ? m_IconDisabledColour : CColor32(255, 255, 255, 255);
    if (m_fFadeDuration > 0.0f) {
        // Linear between the two alphas: from 0 to 1 at half the duration gives 127.5, stored as
        // 127. The clamp keeps alphas outside 0..1 from leaving the byte's range. The result
        // replaces the alpha of the disabled colour too.
        float alpha = (m_fFadeStart + (m_fFadeEnd - m_fFadeStart) * m_fFadeElapsed / m_fFadeDuration) * 255.0f;
        alpha = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
        colour.a = static_cast<uint8_t>(alpha);
    }
    DrawImage(m_Icon, CUIPoint(0, 0), m_Size, colour);
}

void CUIImageButton::DrawTinted() const
{
    // A transparent tint (the normal state) leaves nothing to see.
    if (m_Tint.a != 0)
        DrawMainImage(m_Tint);
}

void CUIImageButton::DrawSweep() const
{
    if (m_fSweepRemaining <= 0.0f)
        return;
    // The shaded length shrinks back towards the top middle as time runs out: at speed 20 with 3
    // seconds left it is 60, which on a 40 x 40 button reaches the lower right corner. A remaining
    // time longer than the total is cut to one full round.
    float length = m_fSweepSpeed * m_fSweepRemaining;
    const float perimeter = m_afSweepDistances[kSweepPoints - 1];
    if (length > perimeter)
        length = perimeter;
    if (length <= 0.0f)
        return;
    // The triangles take screen coordinates, so the button's position is added to each point.
    const CUIPoint origin = GetScreenPosition();
    const float ox = origin.x, oy = origin.y;
    const float cx = ox + m_Size.GetPixelX() / 2, cy = oy + m_Size.GetPixelY() / 2;
    const CColor32 shade(0, 0, 0, 128);
    int piece = 0;
    // Fills the pieces that the sweep covers completely and stops at index 7 at the latest, so the
    // last triangle has a valid start and direction. On 40 x 40 a length of 50 fills pieces 0 and
    // 1, then goes 10 down from (40, 20) in piece 2.
    for (; piece < kSweepPoints - 2 && m_afSweepDistances[piece + 1] < length; ++piece) {
        const CUIPoint& a = m_aSweepPoints[piece];
        const CUIPoint& b = m_aSweepPoints[piece + 1];
        g_UIRenderer.FillTriangle(cx, cy, ox + a.x, oy + a.y, ox + b.x, oy + b.y, shade);
    }
    // The piece the sweep ends in: first and last move in +x, then +y, -x, -y two pieces each.
    static const float s_afDirX[8] = {1, 0, 0, -1, -1, 0, 0, 1};
    static const float s_afDirY[8] = {0, 1, 1, 0, 0, -1, -1, 0};
    const CUIPoint& start = m_aSweepPoints[piece];
    const float along = length - m_afSweepDistances[piece];
    g_UIRenderer.FillTriangle(cx, cy, ox + start.x, oy + start.y, ox + start.x + s_afDirX[piece] * along,
                              oy + start.y + s_afDirY[piece] * along, shade);
}

void CUIImageButton::DrawBlinkFlashAndSkin() const
{
    if (GetMainImage().nTextureId >= 0 && m_nBlinkOn != 0)
        DrawMainImage(BlendColour(m_BlinkA, m_BlinkB, m_fBlinkPhase));
    if (m_nFlashFrames > 0)
        DrawBox(CUIPoint(0, 0), m_Size, m_FlashColour, CColor32());
    // At most one state skin is drawn. Selection comes before lit, and lit before marked; a
    // selected button whose selection skin has no size falls back to the highlight when lit, but
    // not to the third skin.
    const S_UI_STATE_SKIN* pSkin = nullptr;
    if (m_nSelected != 0)
        pSkin = m_Selection.IsDrawable() ? &m_Selection : (m_nLit != 0 ? &m_Highlight : nullptr);
    else if (m_nLit != 0)
        pSkin = &m_Highlight;
    else if (m_nMarked != 0)
        pSkin = &m_Third;
    const CColor32 white(255, 255, 255, 255);
    if (pSkin != nullptr && pSkin->IsDrawable())
        DrawFrameSkin(pSkin->skin, pSkin->offset, pSkin->size, white);
}

void CUIImageButton::DrawCount() const
{
    if (HasControlState(UI_IMAGE_BUTTON_HIDE_COUNT) || m_nCount < 0)
        return;
    if (HasControlState(UI_IMAGE_BUTTON_DIGIT_COUNT)) {
        // A count of 7 uses image 1972 + 7 = 1979. Larger counts draw nothing in this mode, and
        // the text is not used instead.
        if (m_nCount <= 9)
            DrawImageAtOwnSize(g_UIImageTable.GetImage(kFirstDigitImage + m_nCount), CUIPoint(-4, -4),
                               CColor32(255, 255, 255, 255));
        return;
    }
    if (m_awcCount[0] == 0)
        return;
    // The element's draw colour already takes alpha to 153 (x 0.6) while the button takes no input.
    const CColor32 colour = GetDrawColour(CColor32(255, 255, 255, 255));
    const CUIPoint pos = GetScreenPosition();
    g_UIRenderer.DrawTextAligned(m_awcCount, -1, colour, kCountTextSize, 0x22, UIRound(pos.x),
                                 UIRound(pos.y), static_cast<int>(m_Size.GetPixelX()) - 3,
                                 static_cast<int>(m_Size.GetPixelY()));
}

void CUIImageButton::Draw()
{
    // Drawn from back to front: the frame lies under the icon, and the count comes last so that
    // neither the sweep nor a state skin covers it.
    if (m_FrameImage.nTextureId >= 0)
        DrawImage(m_FrameImage, m_FrameOffset, m_FrameSize, m_FrameColour);
    DrawIcon();
    DrawTinted();
    DrawSweep();
    DrawBlinkFlashAndSkin();
    DrawCount();
}

// ---------------------------------------------------------------- icon button

CUIIconButton::CUIIconButton() : m_nItemIconId(0), m_nMark(0)
{
    SetTypeCode(UI_CONTROL_ICON_BUTTON);
    // The size must be set before the first icon, because SetItemIconEx fits the icon to the
    // current size.
    SetSize(CUIPoint(40, 40));
}

void CUIIconButton::SetItemIcon(int32_t itemIconId, int32_t count, int32_t flagA, int32_t flagB, bool alwaysShowCount)
{
    SetItemIconEx(itemIconId, count, (flagB >= 1 && flagA == 0) ? 1 : 0, alwaysShowCount);
}

void CUIIconButton::SetItemIconEx(int32_t itemIconId, int32_t count, int32_t mark, bool alwaysShowCount)
{
    m_nItemIconId = itemIconId;
    SetCount(alwaysShowCount || count != 0 ? count : -1);
    m_nMark = mark;
    // Count and mark are already stored here, so they stay with an empty slot; ClearItemIcon
    // resets them.
    if (itemIconId == 0) {
        ClearIcon();
        m_nEmpty = 1;
        return;
    }
    // Ids 1 to 609 become images 415 to 1023. Any other id, negative ones included, gets
    // kUnknownItemImage, which is also the image of id 1.
    const int image = (itemIconId >= 1 && itemIconId <= kLastItemIcon) ? itemIconId + kItemIconBase : kUnknownItemImage;
    // Passing the current size keeps the slot's dimensions whatever the image measures.
    SetIcon(g_UIImageTable.GetImage(image), m_Size.GetPixelX(), m_Size.GetPixelY());
    m_nEmpty = 0;
}

void CUIIconButton::ClearItemIcon()
{
    SetCount(-1);
    m_nItemIconId = 0;
    ClearIcon();
    // Without speed the sweep is hidden, though the remaining time runs on; disarming below keeps
    // its end from flashing over the empty slot.
    m_fSweepSpeed = 0.0f;
    m_nMark = 0;
    m_nEmpty = 1;
    m_nFlashArmed = 0;
}

void CUIIconButton::Draw()
{
    DrawIcon();
    const CColor32 mark = CColor32::FromArgb(kMarkColour);
    // When the tint already is the mark colour, DrawTinted lays it over the icon, so the mark is
    // left out to avoid a double layer.
    if (m_nMark != 0 && m_Tint.NotEquals(mark))
        DrawMainImage(mark);
    // Drawn before the tint and the sweep, unlike in the base class, so both of them shade the
    // count as well.
    DrawCount();
    DrawTinted();
    DrawSweep();
    DrawBlinkFlashAndSkin();
}
