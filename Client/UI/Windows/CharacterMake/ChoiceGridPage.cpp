/*
 * Lays out a scrolling page of radio cells, each with a display on top: a model, a colour swatch
 * or a voice icon. The page classes at the end supply measurements and a display, and BuildGrid
 * does the rest. A click or an arrow key changes the radio group's selection, which is the page's
 * one record of the chosen entry. Clicking a cell then sends a choice command to the look choice
 * window, except on the voice page, where it plays a preview. Draw moves a single hover frame to
 * the cell under the mouse.
 */
#include "Client/UI/Windows/CharacterMake/ChoiceGridPage.h"

#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIModelViewport.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kPageSkin = 128;
constexpr int kHoverSkin = 24;
constexpr int kButtonSkin = 21;
constexpr int kButtonCheckedSkin = 22;
constexpr int kButtonBackground = 1812;
constexpr int kVoiceBackground = 1631;
constexpr int kMoveSound = UI_SOUND_FOCUS_MOVE;
constexpr float kInset = 6.0f;
// The variant characters are framed as busts on the buttons, the presets standing.
constexpr int32_t kButtonFraming = 3;
constexpr int32_t kPresetFraming = 4;
constexpr float kSwatchInset = 7.0f;
constexpr float kHoverOffsetX = 3.0f;
constexpr float kHoverOffsetY = 4.0f;

const int kArrowActions[] = {keys::ACTION_UP, keys::ACTION_DOWN, keys::ACTION_LEFT, keys::ACTION_RIGHT};

} // namespace

// The notify is fired after the base click handling, so a listener that asks for the selected
// entry, as the voice page does, asks once the radio button has dealt with the click.
void CChoiceCell::Click()
{
    CUIRadioButton::Click();
    FireNotify(UI_BUTTON_NOTIFY_CLICK);
}

CChoiceGridPage::CChoiceGridPage(int32_t id) : CUIScrollPanel(kTaskClassWindow, id)
{
    AddStyle(UI_STYLE_NO_HISTORY);
}

CUIRadioButton* CChoiceGridPage::GetCell(int32_t i) const
{
    return i >= 0 && i < GetCellCount() ? m_Cells[static_cast<size_t>(i)] : nullptr;
}

// Checked against the displays' own count: a cell is stored before its display is made, so after a
// failed build there can be one display fewer than cells.
CUIControl* CChoiceGridPage::GetDisplay(int32_t i) const
{
    return i >= 0 && i < static_cast<int32_t>(m_Displays.size()) ? m_Displays[static_cast<size_t>(i)] : nullptr;
}

// Gives -1 before the group exists; callers that need a real entry raise that to 0.
int32_t CChoiceGridPage::GetSelectedEntry() const
{
    return m_pGroup != nullptr ? m_pGroup->GetSelectedIndex() : -1;
}

void CChoiceGridPage::SelectEntry(int32_t entry)
{
    if (m_pGroup != nullptr && entry >= 0 && entry < GetCellCount())
        m_pGroup->Select(entry);
}

// Builds the page once from its measurements. Entry i gets the id firstId + i, so the ids of a
// page must run without gaps. False means a part could not be made, and the page is then left half
// built.
bool CChoiceGridPage::BuildGrid(const S_GRID_LAYOUT& layout, int32_t count, int32_t firstId)
{
    // Kept as a copy because the page classes pass a temporary, and ScrollToRow needs the row step
    // long after the build.
    m_Layout = layout;
    m_nCount = count;
    m_nFirstId = firstId;
    Create();
    if (GetContentPane() == nullptr)
        return false;
    SetSize(layout.pageSize);
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kPageSkin));
    SetInset(CUIPoint(kInset, kInset));

    // Rounds up so that a part-filled last row counts: with four columns, 9 entries give (9 + 3) /
    // 4 = 3 rows.
    const int32_t rows = (count + kColumns - 1) / kColumns;
    const float contentHeight = static_cast<float>(rows) * layout.rowStep;
    m_pGroup = new (std::nothrow) CUIRadioGroup();
    if (m_pGroup == nullptr)
        return false;
    AddContent(m_pGroup);
    m_pGroup->SetPosition(CUIPoint(0.0f, 0.0f));
    m_pGroup->SetSize(CUIPoint(layout.pageSize.GetPixelX(), contentHeight + 2.0f * kGridOrigin));
    m_pGroup->RemoveStyle(UI_STYLE_TAB_STOP);
    m_pGroup->SetListener(this);
    m_pGroup->SetNotifyCommand(CUIRadioGroup::kNotifySelection, MAKE_CMD_CELL_SELECTED);
    m_pGroup->Show();

    for (int32_t i = 0; i < count; ++i) {
        auto* cell = new (std::nothrow) CChoiceCell();
        if (cell == nullptr)
            return false;
        m_pGroup->AddChild(cell);
        m_pGroup->AddButton(cell, i);
        cell->SetCaption(L"");
        cell->SetCaptionMode(UI_CAPTION_INSIDE);
        // Entries run left to right, then down: with four columns, entry 6 lands in column 2 of
        // row 1, both counted from 0.
        cell->SetPosition(CUIPoint(kGridOrigin + layout.columnStep * static_cast<float>(i % kColumns),
                                   kGridOrigin + layout.rowStep * static_cast<float>(i / kColumns)));
        cell->SetSize(layout.cellSize);
        cell->RemoveStyle(UI_STYLE_TAB_STOP);
        cell->SetListener(this);
        cell->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, layout.cellCommand);
        // Styling comes before the display is made, so a page class can change the cell's skins
        // but finds no display yet.
        StyleCell(*cell);
        cell->Show();
        m_Cells.push_back(cell);
        CUIControl* display = MakeDisplay(*cell, i, firstId + i);
        if (display == nullptr)
            return false;
        // The display covers the cell, so the mouse has to pass through it; without this style,
        // clicks would stop at the picture and never select the cell.
        display->AddStyle(UI_STYLE_MOUSE_TO_PARENT);
        display->RemoveStyle(UI_STYLE_TAB_STOP);
        display->Show();
        m_Displays.push_back(display);
    }

    m_pHoverFrame = new (std::nothrow) CUIFrameImage();
    if (m_pHoverFrame == nullptr)
        return false;
    // The frame is a child of the group, like the cells, so Draw can place it with a cell's own
    // position and it scrolls along with them.
    m_pGroup->AddChild(m_pHoverFrame);
    m_pHoverFrame->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kHoverSkin));
    m_pHoverFrame->SetSize(layout.frameSize);
    m_pHoverFrame->AddStyle(UI_STYLE_MOUSE_TO_PARENT);
    m_pHoverFrame->Hide();

    // Everything in the pane is known now: register the cells' displays too.
    RegisterContent(m_pHoverFrame);
    SetContentHeight(contentHeight);
    SetScrollStep(layout.rowStep);
    Arrange();
    m_pGroup->Select(0);
    return true;
}

// Works out where an arrow leads without touching the page. Left and right go round within the
// row, up and down go round within the column. pResult tells a plain step from a vertical wrap,
// and MOVE_NONE with an unchanged index covers an empty grid, a current entry out of range or
// another action.
int32_t CChoiceGridPage::MoveInGrid(int32_t current, int32_t count, int action, int32_t* pResult)
{
    int32_t result = MOVE_NONE;
    int32_t next = current;
    if (count > 0 && current >= 0 && current < count) {
        const int32_t rows = (count + kColumns - 1) / kColumns;
        const int32_t row = current / kColumns;
        const int32_t column = current % kColumns;
        const int32_t rowFirst = row * kColumns;
        // The last row can be short: with four columns and 10 entries it holds 8 and 9, so right
        // from 9 returns to 8 and left from 8 goes to 9.
        const int32_t rowLast = std::min(rowFirst + kColumns - 1, count - 1);
        switch (action) {
        case keys::ACTION_RIGHT:
            next = current == rowLast ? rowFirst : current + 1;
            result = MOVE_STEP;
            break;
        case keys::ACTION_LEFT:
            next = column == 0 ? rowLast : current - 1;
            result = MOVE_STEP;
            break;
        case keys::ACTION_DOWN:
            if (current + kColumns < count) {
                next = current + kColumns;
                result = MOVE_STEP;
            } else if (row != rows - 1) {
                // The row below exists but has no cell in this column, so the move lands on the
                // last entry: with four columns and 10 entries, down from 6 gives 9.
                next = count - 1;
                result = MOVE_STEP;
            } else {
                next = column;
                result = MOVE_WRAP;
            }
            break;
        case keys::ACTION_UP:
            if (current >= kColumns) {
                next = current - kColumns;
                result = MOVE_STEP;
            } else {
                // Goes to the same column of the last row, or one row higher if that cell is
                // missing. With four columns and 10 entries, up from 1 gives 9, while up from 2
                // first gives 10 and then 6. A single row cannot go below 0, as its column is
                // already a valid entry.
                next = (rows - 1) * kColumns + column;
                if (next >= count)
                    next -= kColumns;
                result = MOVE_WRAP;
            }
            break;
        default:
            break;
        }
    }
    if (pResult != nullptr)
        *pResult = result;
    return next;
}

// Moves the selection and scrolls it into view. No choice command is sent from here, so the arrow
// keys go through the group's selection alone. True means the action was an arrow the grid could
// use, even if the entry stayed the same.
bool CChoiceGridPage::MoveSelection(int action)
{
    int32_t result = MOVE_NONE;
    const int32_t current = std::max<int32_t>(GetSelectedEntry(), 0);
    const int32_t next = MoveInGrid(current, GetCellCount(), action, &result);
    if (result == MOVE_NONE)
        return false;
    SelectEntry(next);
    ScrollToRow(next / kColumns);
    // A vertical wrap is silent; going round sideways counts as a step and does sound.
    if (result == MOVE_STEP)
        PlayUISound(kMoveSound, false);
    return true;
}

// Scrolls just far enough to show the row, and not at all if it is already in view. The model page
// has 364 - 12 = 352 pixels for rows of 176, so two fit; from the top, row 3 scrolls to 176 * (3 -
// 2 + 1) = 352.
void CChoiceGridPage::ScrollToRow(int32_t row)
{
    const float step = m_Layout.rowStep;
    if (step <= 0.0f)
        return;
    const float band = GetSize().GetPixelY() - 2.0f * GetInset().GetPixelY();
    // At least one row counts as visible; with 0, the second test would scroll one row past the
    // wanted one.
    const int32_t visible = std::max<int32_t>(1, static_cast<int32_t>(band / step));
    // Rounded to the nearest row, since the scroll position is a float and may lie between two
    // rows.
    const int32_t first = static_cast<int32_t>(std::lround(GetScrollPosition() / step));
    if (row < first)
        ScrollTo(step * static_cast<float>(row));
    else if (row >= first + visible)
        ScrollTo(step * static_cast<float>(row - visible + 1));
}

int CChoiceGridPage::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    for (int action : kArrowActions) {
        if (CUIInput::IsActionDown(ev, action)) {
            MoveSelection(action);
            // An arrow is marked handled even when the grid could not move, so it does not also
            // act elsewhere.
            ev.uFlags |= uiinput::FLAG_HANDLED;
            return 1;
        }
    }
    return CUIScrollPanel::OnKeyInput(ev);
}

int CChoiceGridPage::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case MAKE_CMD_CELL_CLICKED: {
            // The message names no entry. SelectEntry and the group keep the choice, and the
            // receiver can read it from the page.
            S_TASK_MESSAGE apply(kTaskLookChoice, TASK_KIND_DATA, MAKE_CMD_CHOICE, 0);
            SendTaskMessage(apply);
            return 1;
        }
        case MAKE_CMD_CELL_SELECTED:
            // Brings the focus to the page itself, whose OnKeyInput is what turns arrow keys into
            // moves.
            SetFocus(this, false);
            return 1;
        default:
            break;
        }
    }
    return CUIScrollPanel::HandleMessage(msg);
}

void CChoiceGridPage::Draw()
{
    CUIScrollPanel::Draw();
    if (m_pHoverFrame == nullptr)
        return;
    const CUIElement* hovered = GetHovered();
    CUIRadioButton* under = nullptr;
    // Climbs from the hovered element towards the page, so hovering a cell's display counts as
    // hovering the cell. The walk ends at the page or the root, and anything outside the cells
    // gives no match.
    for (CUIRadioButton* cell : m_Cells)
        for (const CUIElement* p = hovered; p != nullptr && p != this && under == nullptr; p = p->GetParent())
            if (p == cell)
                under = cell;
    if (under == nullptr) {
        if (m_pHoverFrame->IsVisible())
            m_pHoverFrame->Hide();
        return;
    }
    const CUIPoint& at = under->GetPosition();
    // The frame is larger than the cell and starts up and to the left of it. On the model page,
    // 104 x 178 around 100 x 172 leaves 3 pixels on the left, 4 above, 1 on the right and 2 below.
    m_pHoverFrame->SetPosition(CUIPoint(at.GetPixelX() - kHoverOffsetX, at.GetPixelY() - kHoverOffsetY));
    if (m_pHoverFrame->IsOwnHidden())
        m_pHoverFrame->Show();
}

// ---- Page classes ----

bool CModelGridPage::Build(int32_t count, int32_t firstId)
{
    // The cells touch side by side, 100 wide at a step of 100, and have 4 pixels between rows, 176
    // - 172.
    return BuildGrid({CUIPoint(430.0f, 364.0f), CUIPoint(100.0f, 172.0f), 100.0f, 176.0f, CUIPoint(104.0f, 178.0f),
                      MAKE_CMD_CELL_CLICKED},
                     count, firstId);
}

CUIControl* CModelGridPage::MakeDisplay(CUIRadioButton& cell, int32_t /*i*/, int32_t id)
{
    auto* view = new (std::nothrow) CUIModelViewport();
    if (view == nullptr)
        return nullptr;
    cell.AddChild(view);
    view->SetPosition(CUIPoint(0.0f, 0.0f));
    view->SetSize(CUIPoint(100.0f, 172.0f));
    view->SetObjectId(id);
    view->SetRenderSlot(kPresetFraming);
    return view;
}

bool CModelButtonPage::Build(int32_t count, int32_t firstId)
{
    return BuildGrid({CUIPoint(354.0f, 276.0f), CUIPoint(76.0f, 84.0f), 80.0f, 88.0f, CUIPoint(80.0f, 88.0f),
                      MAKE_CMD_CELL_CLICKED},
                     count, firstId);
}

void CModelButtonPage::StyleCell(CUIRadioButton& cell)
{
    const S_UI_FRAME_SKIN normal = g_UIImageTable.GetFrameSkin(kButtonSkin);
    const S_UI_FRAME_SKIN checked = g_UIImageTable.GetFrameSkin(kButtonCheckedSkin);
    // The third state alone gets the checked skin; the other three look alike, so hover shows
    // through the page's frame and not through the button.
    cell.SetStateSkins(normal, normal, checked, normal);
    cell.ClearFrameSkin();
}

CUIControl* CModelButtonPage::MakeDisplay(CUIRadioButton& cell, int32_t /*i*/, int32_t id)
{
    auto* background = new (std::nothrow) CUIImage();
    if (background == nullptr)
        return nullptr;
    cell.AddChild(background);
    background->SetImageById(kButtonBackground, 68.0f, 76.0f);
    background->SetPosition(CUIPoint(4.0f, 4.0f));
    // BuildGrid shows and styles just the display that is returned, so the background has to be
    // shown here. It is added before the viewport, which covers the same 68 x 76 area.
    background->Show();
    auto* view = new (std::nothrow) CUIModelViewport();
    if (view == nullptr)
        return nullptr;
    cell.AddChild(view);
    view->SetPosition(CUIPoint(4.0f, 4.0f));
    view->SetSize(CUIPoint(68.0f, 76.0f));
    view->SetObjectId(id);
    view->SetRenderSlot(kButtonFraming);
    return view;
}

bool CSwatchGridPage::Build(int32_t count, int32_t firstId)
{
    return BuildGrid({CUIPoint(220.0f, 156.0f), CUIPoint(44.0f, 44.0f), 48.0f, 48.0f, CUIPoint(48.0f, 48.0f),
                      MAKE_CMD_CELL_CLICKED},
                     count, firstId);
}

CUIControl* CSwatchGridPage::MakeDisplay(CUIRadioButton& cell, int32_t /*i*/, int32_t id)
{
    auto* swatch = new (std::nothrow) CUIImage();
    if (swatch == nullptr)
        return nullptr;
    cell.AddChild(swatch);
    swatch->SetImageById(id);
    swatch->SetPosition(CUIPoint(kSwatchInset, kSwatchInset));
    return swatch;
}

bool CVoiceIconPage::Build(int32_t count, int32_t firstId)
{
    // The cells send their own command, which keeps a click on a voice from reaching the base
    // page's case that sends the choice.
    return BuildGrid({CUIPoint(246.0f, 114.0f), CUIPoint(52.0f, 48.0f), 56.0f, 52.0f, CUIPoint(56.0f, 52.0f),
                      MAKE_CMD_VOICE_CELL},
                     count, firstId);
}

CUIControl* CVoiceIconPage::MakeDisplay(CUIRadioButton& cell, int32_t /*i*/, int32_t id)
{
    auto* background = new (std::nothrow) CUIImage();
    if (background == nullptr)
        return nullptr;
    cell.AddChild(background);
    background->SetImageById(kVoiceBackground, 52.0f, 48.0f);
    background->SetPosition(CUIPoint(0.0f, 0.0f));
    // Set here because BuildGrid gives this style to the returned icon alone, and the background
    // fills the whole cell around it.
    background->AddStyle(UI_STYLE_MOUSE_TO_PARENT);
    background->Show();
    auto* icon = new (std::nothrow) CUIImage();
    if (icon == nullptr)
        return nullptr;
    cell.AddChild(icon);
    icon->SetImageById(id);
    const CUIPoint& size = icon->GetSize();
    // Centres the icon at its own size, rounded down to whole pixels: a 33 x 30 icon in the 52 x
    // 48 cell goes to (9, 9), from 9.5 and 9.
    icon->SetPosition(CUIPoint(std::floor((52.0f - size.GetPixelX()) / 2.0f), std::floor((48.0f - size.GetPixelY()) / 2.0f)));
    return icon;
}

int CVoiceIconPage::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        if (msg.nSubId == MAKE_CMD_VOICE_CELL) {
            // Voices are numbered from 1 and entries from 0, so entry 2 plays voice 3. No
            // selection counts as the first entry and plays voice 1.
            GetCharacterMakeSource().PreviewVoice(std::max<int32_t>(GetSelectedEntry(), 0) + 1);
            return 1;
        }
    }
    return CChoiceGridPage::HandleMessage(msg);
}

int CVoiceIconPage::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    // Enter repeats what a click does, so a voice reached with the arrows can be heard; other keys
    // go on to the base page, which handles the arrows.
    if (CUIInput::IsActionDown(ev, keys::ACTION_ENTER)) {
        GetCharacterMakeSource().PreviewVoice(std::max<int32_t>(GetSelectedEntry(), 0) + 1);
        ev.uFlags |= uiinput::FLAG_HANDLED;
        return 1;
    }
    return CChoiceGridPage::OnKeyInput(ev);
}
