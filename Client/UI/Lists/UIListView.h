/*
 * Each row is known by its index; the control keeps only indices, layout numbers and a scroll
 * offset, while row count, cells, enabled state and drag data come from the attached source.
 * Mouse, key and UI-event handlers change the selected, hovered, tooltip and dragged rows, and
 * Draw() turns offset and pitch into a range of visible rows. Results leave through numbered
 * notifies, mostly fired by FireRow(). A source should be attached and columns set before anything
 * can appear in the cells.
 */
#pragma once
// The toolkit's multi-column list: rows from a data source, columns drawn as text, image or
// both, scrolling by whole rows with a scroll bar, one selected and one hovered row, a tooltip
// row, drags of rows and drops on them, and keyboard navigation with wrap and paging.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <cstdint>

class CUIListHeader;
class CUIScrollBar;
class IUIDataSource;
class CUITextListSource;

// Control-state bits of lists.
enum EUIListState : uint16_t {
    // Stops row navigation only: the four navigation actions are still consumed by OnKeyInput().
    UI_LIST_NO_KEYS = 0x2,
    UI_LIST_SNAP = 0x8,
    // Lets up and down pass the ends, but only when IsActionDown() holds as well as
    // IsActionPressed().
    UI_LIST_WRAP = 0x20,
    UI_LIST_NO_END_CLAMP = 0x40,
    // Without this bit, moving the mouse over an enabled row selects it at once; with it, hover is
    // kept apart and gets its own frame.
    UI_LIST_SEPARATE_HOVER = 0x80,
    UI_LIST_NOTIFY_SELECTION = 0x100,
    UI_LIST_NO_BAR = 0x200,
    UI_LIST_BACKGROUND = 0x400,
    UI_LIST_SEPARATORS = 0x800,
    UI_LIST_NO_SELECTION_FRAME = 0x1000,
    UI_LIST_BAR_OUTSIDE = 0x2000,
    UI_LIST_DRAG_DROP = 0x4000,
    // Also keeps a right press in the list when notify 9 is not bound; otherwise such a press
    // escapes to the window.
    UI_LIST_RIGHT_SELECTS = 0x8000,
};

// UI events of lists.
constexpr int32_t UI_LIST_EVENT_SELECTION = 0x20004;
constexpr int32_t UI_LIST_EVENT_HEADER = 0x20006;
constexpr int32_t UI_LIST_NO_ENTRY = static_cast<int32_t>(0x80000000u);

// The colour here is a fallback: StyleColour() uses it when a cell's style word is outside 1 to 6.
struct S_UI_TEXT_RENDERER {
    float fTextSize = 14.0f;
    int32_t nFontStyle = 0;
    CColor32 colour = CColor32(255, 255, 255, 255);
};

class CUIListView : public CUIControl {
public:
    static constexpr int kMaxColumns = 16;
    // Must be exceeded on one axis: a move of 5 starts no drag, a move of 6 does.
    static constexpr int kDragDistance = 5;
    static constexpr int kSeparatorSkin = 90;
    static constexpr int kSelectionSkin = 100;
    static constexpr int kHoverSkin = 101;
    // Text id of the label on the first visible row; the following visible rows use 277, 278 and
    // so on.
    static constexpr int kFirstRowLabel = 276;

    CUIListView();
    ~CUIListView() override;

    virtual bool Create();
    virtual CUIPoint GetClientSize() const;

    // ---- Data ----
    void SetDataSource(IUIDataSource* pSource) { m_pSource = pSource; }
    IUIDataSource* GetDataSource() const { return m_pSource; }
    int32_t GetItemCount() const;
    int32_t GetEntryId(int32_t row) const;
    int32_t GetSelectedEntryId() const { return GetEntryId(m_nSelected); }
    void AddRow(int32_t entryId, const wchar_t* text);
    void InsertRow(int32_t entryId, int32_t index, const wchar_t* text);
    void SetRowText(int32_t row, const wchar_t* text);
    void RemoveRow(int32_t row);
    const wchar_t* GetRowText(int32_t row) const;
    void Clear();
    void Reset();

    // ---- Layout and look ----
    void SetColumns(int32_t count, const float* xs, const float* widths, float padding);
    void SetColumnAlignment(int32_t column, int32_t alignment);
    void SetRowInsetLeft(float v) { m_fInsetLeft = v; }
    void SetRowInsetRight(float v) { m_fInsetRight = v; }
    void SetMargins(float left, float top, float right, float bottom);
    void SetRowHeight(float h) { m_fRowHeight = h; }
    void SetRowGap(float g) { m_fRowGap = g; }
    void SetTextSize(float size) { m_fTextSize = size; }
    void SetTextColour(CColor32 colour);
    void SetTextStyle(int32_t style);
    void SetSelectionFrame(const S_UI_FRAME_SKIN& skin) { m_SelectionFrame = skin; }
    void SetHoverFrame(const S_UI_FRAME_SKIN& skin) { m_HoverFrame = skin; }
    void SetRowLabels(bool on) { m_nRowLabels = on ? 1 : 0; }
    // 0 turns notify 17 off; any other value lets a left release fire it while CUIMode reports
    // that same mode.
    void SetModeValue(int32_t mode) { m_nModeValue = mode; }
    // Distance from one row's top to the next, 18 + 1 = 19 by default. It can be 0, so code that
    // divides by it tests for that first.
    float GetPitch() const { return m_fRowHeight + m_fRowGap; }
    float GetRowHeight() const { return m_fRowHeight; }
    float GetRowGap() const { return m_fRowGap; }
    float GetMarginTop() const { return m_fMarginTop; }
    float GetMarginBottom() const { return m_fMarginBottom; }
    float GetTextSize() const { return m_fTextSize; }

    // ---- Scroll bar ----
    void AttachScrollBar(bool bAttach);
    void SetTrackSkins(const S_UI_FRAME_SKIN& thumb, const S_UI_FRAME_SKIN& track, int pair);
    void SetUpArrowSkin(const S_UI_FRAME_SKIN& skin, int state);
    void SetDownArrowSkin(const S_UI_FRAME_SKIN& skin, int state);
    void SetScrollBarEnabled(bool bEnabled);
    void LayoutScrollBar();
    void UpdateScrollBar();
    CUIScrollBar* GetScrollBar() const { return m_pScrollBar; }
    CUIListHeader* GetHeader() const { return m_pHeader; }

    // ---- Selection and scrolling ----
    bool SetSelection(int32_t row, int32_t value, bool bNotify);
    void SelectAndScroll(int32_t row, bool bEnsure, bool bNotify);
    void SelectRow(int32_t row) { SelectAndScroll(row, true, true); }
    void ScrollToRow(int32_t row);
    float SetScrollOffset(float y);
    void EnsureVisible(bool bWholeRow);
    float GetScrollOffset() const { return m_fOffset; }
    int32_t GetSelectedRow() const { return m_nSelected; }
    int32_t GetHoverRow() const { return m_nHover; }
    int32_t GetDraggedRow() const { return m_nDraggedRow; }
    // The row a point (list coordinates) lies on, -1 for none.
    int32_t RowAt(const CUIPoint& local) const;
    float RowTop(int32_t row) const;
    bool IsRowEnabled(int32_t row) const;

    // The colour of a text cell of the given style word.
    static CColor32 StyleColour(int32_t style, CColor32 rendererColour, bool bDimmed);

    // ---- Virtual slots ----
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    void SetSize(const CUIPoint& size) override;
    void OnDestroy() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_LIST; }

protected:
    CUITextListSource* TextSource() const;
    // n is the notify number. Enter (2) and a right press (9) ask for the rectangle too.
    void FireRow(int n, int32_t row, bool bWithRect);
    void PlaceTooltipAtRow(int32_t row);
    // The tooltip of a row in the visible range, shown as the keyboard shows it: it stays on
    // that row until the mouse moves.
    void ShowRowTooltipByKeyboard(int32_t row);
    bool CanDragRow(int32_t row) const;
    void DrawCells();

    // Scroll distance in the units of the row height, not in rows: with a pitch of 19, an offset
    // of 38 puts row 2 at the top.
    float m_fOffset = 0.0f;
    int32_t m_nSelected = 0;
    int32_t m_nHover = 0;
    CUIScrollBar* m_pScrollBar = nullptr;
    CUIListHeader* m_pHeader = nullptr;
    float m_fRowHeight = 18.0f;
    float m_fTextSize = 14.0f;
    float m_fRowGap = 1.0f;
    float m_fMarginLeft = 1.0f, m_fMarginRight = 1.0f, m_fMarginTop = 1.0f, m_fMarginBottom = 1.0f;
    float m_fInsetLeft = 0.0f, m_fInsetRight = 0.0f;
    // Column arrays have room for 16 entries, so DrawCells() caps the source's column count before
    // indexing them.
    float m_afColumnX[kMaxColumns];
    float m_afColumnWidth[kMaxColumns];
    int32_t m_anAlignment[kMaxColumns] = {};
    float m_fPadding = 0.0f;
    // Compared with the source's count on each Draw(), which is how rows added or removed directly
    // in the source reach the scroll bar.
    int32_t m_nCachedCount = 0;
    IUIDataSource* m_pSource = nullptr;
    S_UI_TEXT_RENDERER m_TextRenderer;
    S_UI_TEXT_RENDERER m_TextImageRenderer;
    int32_t m_nRowLabels = 0;
    // Row the tooltip was last fired for, -1 before the first; notify 0 is sent only when it
    // changes.
    int32_t m_nTooltipRow = -1;
    S_UI_FRAME_SKIN m_HoverFrame = GetDefaultFrameSkin();
    S_UI_FRAME_SKIN m_SelectionFrame = GetDefaultFrameSkin();
    CUIPoint m_PressPoint;
    // Set once a drag has begun and put back to -1 after notify 12 has reported its end.
    int32_t m_nDraggedRow = -1;
    // Last enabled row pressed with the left button. It outlives the release, so a drag also needs
    // the capture and the pressed state.
    int32_t m_nClickedRow = -1;
    int32_t m_nModeValue = 0;
    // 1 while the mouse decides the tooltip row, 0 after the keyboard has chosen one.
    int32_t m_nTooltipFollowsMouse = 1;
};
