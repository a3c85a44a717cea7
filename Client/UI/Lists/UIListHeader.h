/*
 * Holds the column data in parallel arrays indexed by column number, with m_nColumns as the limit
 * for drawing and hit testing. The owner sets columns and skins, then reads the sort flags or
 * listens for notification 1.
 */
#pragma once
// The clickable column header of a list: captions over skinned column boxes, a hovered column
// and a sort flag per column that flips on each click.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <cstdint>
#include <string>

class CUIListHeader : public CUIControl {
public:
    static constexpr int kMaxColumns = 16;
    static constexpr int kMaxCaption = 64;

    struct S_SKIN_SET {
        S_UI_FRAME_SKIN normal = GetDefaultFrameSkin();
        S_UI_FRAME_SKIN hover = GetDefaultFrameSkin();
        S_UI_FRAME_SKIN third = GetDefaultFrameSkin();
    };

    CUIListHeader();

    void SetColumn(int32_t column, const wchar_t* caption, float x, float width, float captionX);
    // Clamps to 0..16, so 20 becomes 16. Lowering the count hides columns but keeps their
    // captions, places and sort flags.
    void SetColumnCount(int32_t n) { m_nColumns = n < 0 ? 0 : (n > kMaxColumns ? kMaxColumns : n); }
    void SetSkinSets(const S_SKIN_SET& left, const S_SKIN_SET& middle, const S_SKIN_SET& right);
    void SetCaptionY(float y) { m_fCaptionY = y; }
    int32_t GetHoveredColumn() const { return m_nHovered; }
    // Checks against the array size, not the current count; an index outside it reads as false.
    bool GetSortFlag(int32_t column) const { return column >= 0 && column < kMaxColumns && m_abSort[column]; }
    int32_t ColumnAt(float x) const;

    void Draw() override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    void OnMouseLeave() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_LIST_HEADER; }

private:
    int32_t m_nColumns = 0;
    std::wstring m_aCaptions[kMaxColumns];
    float m_afX[kMaxColumns] = {};
    float m_afWidth[kMaxColumns] = {};
    float m_afCaptionX[kMaxColumns] = {};
    bool m_abSort[kMaxColumns] = {};
    float m_fCaptionY = 0.0f;
    float m_fTextSize = 14.0f;
    CColor32 m_CaptionColour = CColor32(255, 255, 255, 255);
    // Left, middle and right boxes, in that order.
    S_SKIN_SET m_aSets[3];
    // -1 while the pointer is over no column.
    int32_t m_nHovered = -1;
};
