// Drawing of the list: background, separators, selection and hover frames, the cells through
// the three renderers, row labels, all clipped to the client area.
#include "Client/Data/TextTables.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Draw/UIRenderer.h"

#include <cmath>

// Styles 1 to 6 pick a fixed colour and other values keep the renderer's own. Dimming halves alpha
// rounding up, so 255 becomes 128, the same alpha that dimmed images get.
CColor32 CUIListView::StyleColour(int32_t style, CColor32 rendererColour, bool bDimmed)
{
    static constexpr uint32_t kStyles[6] = {0xFFFFFFFFu, 0xFFFFDB83u, 0xFFFF6C6Cu, 0xFF808080u, 0xFFFFF8D0u, 0xFF568CFFu};
    CColor32 colour = style >= 1 && style <= 6 ? CColor32::FromArgb(kStyles[style - 1]) : rendererColour;
    if (bDimmed)
        colour.a = static_cast<uint8_t>((colour.a + 1) / 2);
    return colour;
}

void CUIListView::Draw()
{
    const CColor32 white(255, 255, 255, 255);
    // Drawn before the clip rectangle is pushed, so the background covers the margins as well.
    if (HasControlState(UI_LIST_BACKGROUND)) {
        if (m_OverlaySkin.IsValid())
            DrawFrameSkin(m_OverlaySkin, CUIPoint(0, 0), m_Size, white);
        else
            DrawBox(CUIPoint(0, 0), m_Size, CColor32::FromArgb(0xC0202020u), CColor32());
    }
    // Rows can change in the source without the list being told, so the count is checked on each
    // frame before the offset is used below.
    if (GetItemCount() != m_nCachedCount)
        UpdateScrollBar();

    const CUIPoint screen = GetScreenPosition();
    const float clientW = GetClientSize().GetPixelX();
    const float clientH = GetSize().GetPixelY() - m_fMarginTop - m_fMarginBottom;
    // Partly scrolled rows are cut at the margins by this clip. It must be matched by the pop
    // below, so no early return may be added in between.
    g_UIRenderer.PushClipRect(screen.GetPixelX() + m_fMarginLeft, screen.GetPixelY() + m_fMarginTop, clientW, clientH);

    const float pitch = GetPitch();
    const int32_t count = GetItemCount();
    // Truncation keeps a partly hidden top row. With offset 30, pitch 19 and client height 100,
    // first is 1 and last is ceil(130 / 19) = 7, so rows 1 to 6 are drawn. A pitch of 0 gives an
    // empty range.
    const int32_t first = pitch > 0.0f ? static_cast<int32_t>(m_fOffset / pitch) : 0;
    const int32_t last = pitch > 0.0f ? std::min(count, static_cast<int32_t>(std::ceil((clientH + m_fOffset) / pitch))) : 0;
    const float rowX = m_fInsetLeft;
    const float rowW = GetSize().GetPixelX() - m_fInsetLeft - m_fInsetRight;

    if (HasControlState(UI_LIST_SEPARATORS)) {
        const S_UI_FRAME_SKIN& separator = g_UIImageTable.GetFrameSkin(kSeparatorSkin);
        for (int32_t row = first; row < last; ++row)
            DrawFrameSkin(separator, CUIPoint(rowX, RowTop(row) + m_fRowHeight), CUIPoint(rowW, 2), white);
    }
    // Selection may lie outside the view after scrolling, so it is tested against the visible
    // range.
    if (!HasControlState(UI_LIST_NO_SELECTION_FRAME) && m_nSelected >= first && m_nSelected < last)
        DrawFrameSkin(m_SelectionFrame, CUIPoint(rowX, RowTop(m_nSelected)), CUIPoint(rowW, m_fRowHeight), white);
    // Needed only with separate hover, since otherwise the hovered row becomes the selected one.
    // The frame vanishes when the mouse is over another control, although m_nHover keeps its
    // value.
    if (GetHovered() == this && HasControlState(UI_LIST_SEPARATE_HOVER) && m_nHover != m_nSelected && m_nHover >= first &&
        m_nHover < last)
        DrawFrameSkin(m_HoverFrame, CUIPoint(rowX, RowTop(m_nHover)), CUIPoint(rowW, m_fRowHeight), white);

    DrawCells();

    if (m_nRowLabels) {
        // k counts screen places, not rows: after scrolling to row 5, that row carries label 276.
        for (int32_t row = first, k = 0; row < last; ++row, ++k)
            DrawText(GetText1(kFirstRowLabel + k), white, CUIPoint(m_fInsetLeft, RowTop(row)), 14.0f, 0);
    }
    // Popped before the focus glow, which is therefore not cut to the client area.
    g_UIRenderer.PopClipRect();
    SetHitRect(CUIPoint(m_fMarginLeft, m_fMarginTop), CUIPoint(clientW, clientH));
    // The shown row tooltip follows its row as the list scrolls.
    PlaceTooltipAtRow(m_nTooltipRow);
    if (GetFocus() == this)
        DrawGlow();
}

// Goes column by column, because position, width and kind belong to the column, while content,
// style and enabled state are asked for per row. Kind 0 is text, 1 an image, 2 text with an image;
// other kinds draw nothing.
void CUIListView::DrawCells()
{
    if (m_pSource == nullptr)
        return;
    const float pitch = GetPitch();
    const float clientH = GetSize().GetPixelY() - m_fMarginTop - m_fMarginBottom;
    const int32_t count = GetItemCount();
    if (pitch <= 0.0f || count <= 0)
        return;
    const int32_t first = static_cast<int32_t>(m_fOffset / pitch);
    const int32_t last = std::min(count, static_cast<int32_t>(std::ceil((clientH + m_fOffset) / pitch)));
    const bool bListDimmed = IsDisabled();
    // The source may report more columns than the arrays hold; the surplus is not drawn.
    const int32_t columns = std::min(m_pSource->GetColumnCount(), static_cast<int32_t>(kMaxColumns));
    for (int32_t column = 0; column < columns; ++column) {
        const float boxX = m_fMarginLeft + m_afColumnX[column] + m_fPadding;
        // Padding is taken from both sides, so a width of 100 with padding 4 leaves 92. A column
        // with nothing left is skipped, which also makes width 0 a way to hide it.
        const float boxW = m_afColumnWidth[column] - 2.0f * m_fPadding;
        if (boxW <= 0.0f)
            continue;
        const int32_t kind = m_pSource->GetColumnKind(column);
        const float content = m_pSource->GetCellWidth(column);
        // A positive cell width centres a block of that size in the column: 32 in a box of 92
        // starts 30 from the box's left edge. Otherwise content starts at the left edge.
        const float x = content > 0.0f ? boxX + (boxW - content) / 2.0f : boxX;
        for (int32_t row = first; row < last; ++row) {
            int32_t style = 0;
            // The returned integer is a text pointer, a pair pointer or an image id depending on
            // the column's kind, so source and kind must agree or the casts below read wrong
            // memory. Style stays 0 if the source leaves it alone.
            const intptr_t cell = m_pSource->GetCell(row, column, &style);
            const bool bDimmed = bListDimmed || !m_pSource->IsRowEnabled(row);
            const float y = RowTop(row);
            auto drawText = [&](const S_UI_TEXT_RENDERER& r, const wchar_t* text) {
                if (text == nullptr)
                    return;
                // Alignment 1 and 2 measure the text and place it in the whole column box,
                // ignoring the centred block; other values keep x.
                float tx = x;
                const float width = g_UIFont.GetTextWidth(r.fTextSize, text, r.nFontStyle);
                if (m_anAlignment[column] == 1)
                    tx = boxX + (boxW - width) / 2.0f;
                else if (m_anAlignment[column] == 2)
                    tx = boxX + boxW - width;
                DrawText(text, StyleColour(style, r.colour, bDimmed), CUIPoint(tx, y), r.fTextSize, r.nFontStyle);
            };
            auto drawImage = [&](int32_t id, float ix, float iy) {
                // A negative texture id marks an image with nothing to draw.
                const S_UI_IMAGE& image = g_UIImageTable.GetImage(id);
                if (image.nTextureId >= 0)
                    DrawImageAtOwnSize(image, CUIPoint(ix, iy), CColor32(255, 255, 255, bDimmed ? 128 : 255));
            };
            if (kind == 0) {
                drawText(m_TextRenderer, reinterpret_cast<const wchar_t*>(cell));
            } else if (kind == 2) {
                // A null pair leaves the cell empty, and a null text inside a pair still lets its
                // image be drawn.
                if (const auto* pair = reinterpret_cast<const S_UI_TEXT_IMAGE_CELL*>(cell)) {
                    drawText(m_TextImageRenderer, pair->pText);
                    drawImage(pair->nImageId, x + 10.0f, y - 2.0f);
                }
            } else if (kind == 1) {
                drawImage(static_cast<int32_t>(cell), x, y);
            }
        }
    }
}
