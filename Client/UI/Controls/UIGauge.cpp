/*
 * Shows a value as a filled share of a maximum, as a horizontal or vertical bar. Layout turns the
 * control's size, border and orientation into the bar rectangle that Draw uses, so it has to run
 * again when one of them changes. The float setters and the data messages store a number, then
 * clamp the value and rebuild the text through Refresh. A running countdown does the same on each
 * UpdateState, and Draw only reads the results.
 */
#include "Client/UI/Controls/UIGauge.h"

#include "Client/Data/TextTables.h"
#include "Client/Base/GameClock.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIRenderer.h"

CUIGauge::CUIGauge()
{
    m_BackgroundColour.SetWhite();
    m_Tint.SetWhite();
    m_GaugeSkin = GetDefaultFrameSkin();
    // The defaults come before Layout, which computes the bar from the border and orientation they
    // set.
    CUIGauge::InitDefaults();
    CUIGauge::Layout();
}

void CUIGauge::InitDefaults()
{
    m_fMaximum = 1.0f;
    m_fValue = 0.0f;
    m_nOrientation = 1;
    m_fCountdown = 0.0f;
    m_fBorder = 1.0f;
    m_BackgroundColour = CColor32::FromArgb(0xFFFFFFFFu);
    m_Tint = CColor32::FromArgb(0xFFFFFFFFu);
    m_fTextSize = 14.0f;
    SetControlColour(0xFF0000FFu);
    m_nTextShown = 1;
    m_awcText[0] = L'\0';
    m_nReverse = 0;
}

void CUIGauge::Layout()
{
    SetTypeCode(UI_CONTROL_GAUGE);
    const float w = GetSize().GetPixelX(), h = GetSize().GetPixelY();
    m_fBarWidth = w - 2.0f * m_fBorder;
    m_fBarHeight = h - 2.0f * m_fBorder;
    // The origin is the left edge of a horizontal bar but the bottom edge of a vertical one: with
    // height 50 and border 1 it is 49.
    m_fBarOrigin = m_nOrientation == 1 ? m_fBorder : h - m_fBorder;
}

void CUIGauge::SetSizeAndLayout(const CUIPoint& size)
{
    // The size is stored first because Layout reads it back through GetSize.
    CUIElement::SetSize(size);
    Layout();
}

void CUIGauge::FormatValueText()
{
    // A null text entry is replaced by an empty format, so the formatter is not handed a null
    // pointer.
    const wchar_t* format = GetText3(kValueText);
    FormatText(m_awcText, format != nullptr ? format : L"", static_cast<double>(m_fValue),
               static_cast<double>(m_fMaximum));
}

void CUIGauge::Refresh(bool clamp)
{
    if (clamp) {
        // The clamp overwrites the stored value: lowering the maximum to 50 turns 80 into 50, and
        // raising it again does not bring 80 back.
        if (m_fValue < 0.0f)
            m_fValue = 0.0f;
        if (m_fValue > m_fMaximum)
            m_fValue = m_fMaximum;
    }
    FormatValueText();
}

void CUIGauge::SetMaxFloat(float maximum)
{
    m_fMaximum = maximum;
    Refresh(true);
}

void CUIGauge::SetValueFloat(float value)
{
    // Set the maximum before the value: on a fresh gauge, whose maximum is 1, a value of 50 is cut
    // to 1 here.
    m_fValue = value;
    Refresh(true);
}

void CUIGauge::SetOrientation(int32_t orientation)
{
    m_nOrientation = orientation;
    Layout();
}

void CUIGauge::StartCountdown(float seconds, float maximum)
{
    m_fValue = seconds;
    m_fMaximum = maximum;
    // A positive countdown is what makes UpdateState run the gauge down; the text is rebuilt
    // there, not here.
    m_fCountdown = seconds;
}

void CUIGauge::GetValuePair(S_TASK_MESSAGE& msg) const
{
    // The casts drop the fraction, so 2.9 is reported as 2.
    msg.anParam[0] = static_cast<int32_t>(m_fValue);
    msg.anParam[1] = static_cast<int32_t>(m_fMaximum);
}

void CUIGauge::SetValuePair(int32_t value, int32_t maximum)
{
    m_fValue = static_cast<float>(value);
    m_fMaximum = static_cast<float>(maximum);
}

int CUIGauge::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // Only these two data messages are consumed, with 1 as the result; all others go on to the
    // base class.
    if (msg.nKind == TASK_KIND_DATA) {
        if (msg.nSubId == kSetValueEvent) {
            m_fValue = static_cast<float>(static_cast<int32_t>(msg.anParam[0]));
            Refresh(true);
            return 1;
        }
        if (msg.nSubId == kSetMaximumEvent) {
            m_fMaximum = static_cast<float>(static_cast<int32_t>(msg.anParam[0]));
            Refresh(true);
            return 1;
        }
    }
    return CUIControl::HandleMessage(msg);
}

void CUIGauge::UpdateState()
{
    if (m_fCountdown > 0.0f) {
        m_fCountdown -= g_afFrameDelta[0];
        // The value is copied from the countdown on each update, so one set from outside while it
        // runs is overwritten. The last step may pass zero, as 0.01 less 0.016 does; Refresh then
        // shows 0, and the test above ends the run.
        m_fValue = m_fCountdown;
        Refresh(true);
    }
    CUIElement::UpdateState();
}

void CUIGauge::Draw()
{
    // Keeps the divisions by the maximum below from meeting zero or a negative number.
    if (m_fMaximum <= 0.0f)
        return;
    const CUIPoint size = GetSize();
    if (m_GaugeSkin.IsValid())
        DrawFrameSkin(m_GaugeSkin, CUIPoint(0, 0), size, CColor32::FromArgb(0xFFFFFFFFu));
    else if (!HasControlState(kNoOutline))
        DrawOutline(CUIPoint(0, 0), size, m_BackgroundColour);

    CColor32 fillColour = m_Tint;
    // A disabled gauge uses a fixed share of the tint's alpha, 255 becoming 153, and leaves the
    // effective alpha out.
    fillColour.a = IsDisabled() ? static_cast<uint8_t>(UIRound(m_Tint.a * 0.6f))
                                : static_cast<uint8_t>(UIRound(m_Tint.a * GetEffectiveAlpha()));
    const S_UI_FRAME_SKIN& fill = GetFrameSkin();
    const bool textured = fill.IsValid();
    const CUIPoint screen = GetScreenPosition();
    const float fraction = m_fValue / m_fMaximum;
    // Passes the whole bar rectangle together with the part of it to draw, given as fractions from
    // 0 to 1. Adding 0.5 before the cast rounds screen positions to the nearest pixel. The bar
    // origin serves as x here, so this suits the horizontal bar only.
    auto drawPart = [&](float left, float top, float right, float bottom) {
        g_UIRenderer.DrawFrameSkinPart(static_cast<int>(screen.x + m_fBarOrigin + 0.5f),
                                       static_cast<int>(screen.y + m_fBorder + 0.5f), static_cast<int>(m_fBarWidth),
                                       static_cast<int>(m_fBarHeight), left, top, right, bottom, fill, 0.0f, fillColour);
    };
    const CColor32 noBorder;
    if (m_nOrientation == 1) {
        if (m_nReverse == 0) {
            if (textured)
                drawPart(0.0f, 0.0f, fraction, 1.0f);
            else
                DrawBox(CUIPoint(m_fBarOrigin, m_fBorder), CUIPoint(m_fBarWidth * fraction, m_fBarHeight),
                        m_ControlColour, noBorder);
        } else {
            // The reversed bar stays fixed to the right edge: 30 of 100 leaves 0.7 empty, so the
            // fill starts at 70% of the width and covers the last 30%.
            const float empty = (m_fMaximum - m_fValue) / m_fMaximum;
            if (textured)
                drawPart(empty, 0.0f, 1.0f, 1.0f);
            else
                DrawBox(CUIPoint(m_fBarOrigin + m_fBarWidth * empty, m_fBorder),
                        CUIPoint(m_fBarWidth * fraction, m_fBarHeight), m_ControlColour, noBorder);
        }
        // The value text takes the tint as the element draws it, dimmed and faded with it; the plain
        // tint would leave the number bright while its gauge dims or fades.
        if (m_nTextShown != 0)
            g_UIRenderer.DrawTextAligned(m_awcText, -1, GetDrawColour(m_Tint), m_fTextSize, 10,
                                         static_cast<int>(screen.x + m_fBarOrigin), static_cast<int>(screen.y + m_fBorder),
                                         static_cast<int>(m_fBarWidth), static_cast<int>(m_fBarHeight));
        return;
    }
    const float d = m_fBarHeight * fraction;
    if (textured) {
        // The bar rectangle starts at the border on both axes (the vertical bar origin is its
        // bottom edge, which would put the skin beside the control).
        g_UIRenderer.DrawFrameSkinPart(static_cast<int>(screen.x + m_fBorder + 0.5f),
                                       static_cast<int>(screen.y + m_fBorder + 0.5f), static_cast<int>(m_fBarWidth),
                                       static_cast<int>(m_fBarHeight), 0.0f, fraction, 1.0f, 1.0f, fill, 0.0f, fillColour);
    } else {
        // The box hangs from the bottom edge and grows upwards: with height 100, border 1 and a
        // fraction of 0.5, the origin is 99 and d is 49, so it runs from 50 to 99.
        DrawBox(CUIPoint(m_fBorder, m_fBarOrigin - d), CUIPoint(m_fBarWidth, d), m_ControlColour, noBorder);
    }
}
