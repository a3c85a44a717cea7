/*
 * Draws column boxes with captions on top and turns a left click into a flipped sort flag and
 * notification 1. SetColumn fills the per-column arrays, ColumnAt maps a position to a column for
 * both hovering and clicking, and Draw picks the skins from the hovered column. The sorting itself
 * is left to whoever receives the notification.
 */
#include "Client/UI/Lists/UIListHeader.h"

CUIListHeader::CUIListHeader()
{
    SetTypeCode(UI_CONTROL_PLAIN);
    AddStyle(UI_STYLE_MOUSE_TARGET);
}

void CUIListHeader::SetColumn(int32_t column, const wchar_t* caption, float x, float width, float captionX)
{
    if (column < 0 || column >= kMaxColumns)
        return;
    m_aCaptions[column] = caption != nullptr ? caption : L"";
    // Cuts long captions to 63 characters.
    if (m_aCaptions[column].size() > kMaxCaption - 1)
        m_aCaptions[column].resize(kMaxCaption - 1);
    m_afX[column] = x;
    m_afWidth[column] = width;
    m_afCaptionX[column] = captionX;
    // The count only grows here: setting column 4 first makes it 5, with columns 0 to 3 empty and
    // of zero width until set.
    if (column >= m_nColumns)
        m_nColumns = column + 1;
}

void CUIListHeader::SetSkinSets(const S_SKIN_SET& left, const S_SKIN_SET& middle, const S_SKIN_SET& right)
{
    m_aSets[0] = left;
    m_aSets[1] = middle;
    m_aSets[2] = right;
}

int32_t CUIListHeader::ColumnAt(float x) const
{
    // Both edges count as inside, so where two columns meet, the lower index wins.
    for (int32_t i = 0; i < m_nColumns; ++i)
        if (x >= m_afX[i] && x <= m_afX[i] + m_afWidth[i])
            return i;
    return -1;
}

int CUIListHeader::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    switch (ev.uKind) {
    case uiinput::KIND_MOVE:
        m_nHovered = ColumnAt(local.GetPixelX());
        break;
    case uiinput::KIND_LEFT_DOWN: {
        const int32_t column = ColumnAt(local.GetPixelX());
        if (column < 0)
            break;
        // The flag flips before it is sent, so argument 1 carries the new state; the flags of
        // other columns stay as they are.
        m_abSort[column] = !m_abSort[column];
        SetNotifyArg(1, 0, column);
        SetNotifyArg(1, 1, m_abSort[column] ? 1 : 0);
        if (m_aSets[1].normal.IsValid())
            PlayUISound(105, false);
        FireNotify(1);
        return 1;
    }
    case uiinput::KIND_RIGHT_DOWN:
        EscapeToWindow();
        return 1;
    default:
        break;
    }
    return CUIControl::OnMouse(ev, local, nFlag);
}

void CUIListHeader::OnMouseLeave()
{
    // Without this, the last hovered column would stay highlighted.
    m_nHovered = -1;
    CUIControl::OnMouseLeave();
}

void CUIListHeader::Draw()
{
    const CColor32 white(255, 255, 255, 255);
    const float h = GetSize().GetPixelY();
    for (int32_t i = 0; i < m_nColumns; ++i) {
        // The first column is tested before the last, so a single column uses the left set.
        const S_SKIN_SET& set = m_aSets[i == 0 ? 0 : (i == m_nColumns - 1 ? 2 : 1)];
        const S_UI_FRAME_SKIN& skin = i == m_nHovered ? set.hover : set.normal;
        if (skin.IsValid())
            DrawFrameSkin(skin, CUIPoint(m_afX[i], 0), CUIPoint(m_afWidth[i], h), white);
    }
    // Captions go in a second pass so that no later box covers a caption reaching past its column.
    for (int32_t i = 0; i < m_nColumns; ++i)
        DrawText(m_aCaptions[i].c_str(), m_CaptionColour, CUIPoint(m_afCaptionX[i], m_fCaptionY), m_fTextSize, 0);
}
