/*
 * Turns mouse input and interface messages on a slot into state flags, frames and numbered
 * notifications for its owner. A left press captures the mouse and records where it fell; a later
 * move can turn it into an icon drag held by the UI manager, otherwise the release ends it.
 * OnMouse collects hover, and UpdateState uses it up and sets the flag that Draw reads. The
 * setters that forward to the button do nothing until Create has made one.
 */
#include "Client/UI/Controls/UISlot.h"

#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIMode.h"

#include <cmath>
#include <new>

// Shared by all slots, since the press that drops an icon and the release after it can reach
// different slots.
int32_t CUISlot::s_nDropFlag = 0;

CUISlot::CUISlot()
{
    SetTypeCode(UI_CONTROL_SLOT);
    AddStyle(UI_STYLE_MOUSE_TARGET);
}

bool CUISlot::Create()
{
    if (m_pButton != nullptr)
        return true;
    m_pButton = new (std::nothrow) CUIImageButton();
    if (m_pButton == nullptr)
        return false;
    AddChild(m_pButton);
    m_pButton->Show();
    return true;
}

void CUISlot::OnDestroy()
{
    m_pButton = nullptr;  // a child: it goes with the tree
    CUIControl::OnDestroy();
}

void CUISlot::SetSelected(bool bSelected)
{
    m_nSlotFlags = bSelected ? (m_nSlotFlags | UI_SLOT_SELECTED) : (m_nSlotFlags & ~UI_SLOT_SELECTED);
    if (m_pButton != nullptr)
        m_pButton->SetSelected(bSelected);
}

void CUISlot::SetFocused(bool bFocused, bool bKeyboardTooltip)
{
    m_nSlotFlags = bFocused ? (m_nSlotFlags | UI_SLOT_FOCUSED) : (m_nSlotFlags & ~UI_SLOT_FOCUSED);
    if (m_pButton != nullptr)
        m_pButton->SetMarked(bFocused);
    if (bFocused && bKeyboardTooltip)
        ShowTooltipByKeyboard();
}

void CUISlot::SetHighlightSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset)
{
    if (m_pButton != nullptr)
        m_pButton->SetHighlightSkin(skin, size, offset);
}

void CUISlot::SetSelectionSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset)
{
    if (m_pButton != nullptr)
        m_pButton->SetSelectionSkin(skin, size, offset);
}

void CUISlot::SetThirdSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset)
{
    if (m_pButton != nullptr)
        m_pButton->SetThirdSkin(skin, size, offset);
}

void CUISlot::SetFrames(const S_UI_FRAME_SKIN& selection, const S_UI_FRAME_SKIN& lit, const S_UI_FRAME_SKIN& focus)
{
    m_SelectionFrame = selection;
    m_LitFrame = lit;
    m_FocusFrame = focus;
}

// The frames exclude one another in the order selected, focused, lit: flags 0xA (selected and
// focused) draw the selection frame alone. An invalid focus frame falls back to the lit frame.
void CUISlot::Draw()
{
    const CColor32 white(255, 255, 255, 255);
    if (m_OverlaySkin.IsValid())
        DrawFrameSkin(m_OverlaySkin, CUIPoint(0, 0), m_Size, white);
    if (m_nSlotFlags & UI_SLOT_SELECTED)
        DrawFrameSkin(m_SelectionFrame, CUIPoint(0, 0), m_Size, white);
    else if (m_nSlotFlags & UI_SLOT_FOCUSED)
        DrawFrameSkin(m_FocusFrame.IsValid() ? m_FocusFrame : m_LitFrame, CUIPoint(0, 0), m_Size, white);
    else if (m_nSlotFlags & UI_SLOT_LIT)
        DrawFrameSkin(m_LitFrame, CUIPoint(0, 0), m_Size, white);
}

// OnMouse raises m_nHover on each move or position event, so on an enabled slot the lit flag lasts
// only while such events keep arriving between updates. The hover notification repeats on every
// update in that time, not just on entry.
void CUISlot::UpdateState()
{
    if (IsDisabled()) {
        m_nSlotFlags |= UI_SLOT_SEEN_DISABLED;
    } else if (m_nHover) {
        m_nSlotFlags |= UI_SLOT_LIT;
        FireNotify(UI_SLOT_NOTIFY_HOVER);
    } else {
        m_nSlotFlags &= ~UI_SLOT_LIT;
    }
    if (m_pButton != nullptr)
        m_pButton->SetLit(m_nHover != 0);
    m_nHover = 0;
    CUIControl::UpdateState();
}

// The default drag kind 0 lies outside 4 to 19, so a slot starts no drag until SetDragKind is
// called with a kind in that range.
bool CUISlot::CanStartDrag() const
{
    return m_nDragKind >= kFirstDragKind && m_nDragKind <= kLastDragKind && m_pButton != nullptr &&
           !m_pButton->IsEmpty();
}

int CUISlot::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int /*nFlag*/)
{
    switch (ev.uKind) {
    case uiinput::KIND_MOVE:
    case uiinput::KIND_POSITION:
        m_nHover = 1;
        if (ev.uKind == uiinput::KIND_MOVE && GetCapture() == this && GetPressed() == this && CanStartDrag()) {
            const float dx = std::fabs(local.GetPixelX() - m_PressPoint.GetPixelX());
            const float dy = std::fabs(local.GetPixelY() - m_PressPoint.GetPixelY());
            // Each axis is tested alone and the limit is exclusive: (5, 5) starts nothing, (6, 0)
            // starts the drag.
            if (dx > kDragDistance || dy > kDragDistance) {
                g_UIManager.SetDrag(m_pButton->GetIcon(), m_nDragKind, m_nEntry, m_pButton->GetCount(), GetClassCode(),
                                    GetId());
                PlayUISound(kDragSound, false);
                FireNotify(UI_SLOT_NOTIFY_DRAG_START);
                // Capture and pressed state are given up here, so the coming release is handled as
                // a drop and not as a click.
                ReleaseMouse();
                StopBeingPressed();
            }
        }
        return 1;
    case uiinput::KIND_LEFT_DOWN:
        if (!m_nDragEnabled)
            return 1;
        // An icon is already being carried, so this press puts it down. The flag goes up before
        // the notification, so a handler can ask IsDropDone.
        if (g_UIManager.IsDragging()) {
            if (GetCapture() != nullptr && GetCapture() != this)
                return 1;
            s_nDropFlag = 1;
            FireNotify(UI_SLOT_NOTIFY_DROP);
            return 1;
        }
        SetCapture(this);
        m_PressPoint = CUIPoint(local.GetPixelX(), local.GetPixelY());
        FireNotify(UI_SLOT_NOTIFY_PRESS);
        return 1;
    case uiinput::KIND_LEFT_UP: {
        if (m_nDragEnabled) {
            if (GetCapture() == this) {
                ReleaseMouse();
                FireNotify(UI_SLOT_NOTIFY_RELEASE);
            } else if (GetCapture() == nullptr && g_UIManager.IsDragging()) {
                // With the flag down, the icon was brought here with the button held and the
                // release is the drop; with it up, the press has already dropped it.
                if (!s_nDropFlag)
                    FireNotify(UI_SLOT_NOTIFY_DROP);
                s_nDropFlag = 0;
            }
        }
        if (ContainsPoint(local) && GetPressed() == this) {
            if (m_nClickSelects) {
                StopBeingPressed();
                // Set before the notification, so a click handler already sees the slot selected.
                SetSelected(true);
                FireNotify(UI_SLOT_NOTIFY_CLICK);
            } else if (m_nModeValue != 0 && CUIMode::Get().GetMode() == m_nModeValue) {
                FireNotify(UI_SLOT_NOTIFY_MODE_RELEASE);
            }
        }
        return 1;
    }
    case uiinput::KIND_RIGHT_DOWN:
        // Without a handler for the right press, it acts as an escape to the window, even when
        // dragging is disabled.
        if (!HasNotify(UI_SLOT_NOTIFY_RIGHT_PRESS)) {
            EscapeToWindow();
            return 1;
        }
        if (m_nDragEnabled)
            FireNotify(UI_SLOT_NOTIFY_RIGHT_PRESS);
        return 1;
    case uiinput::KIND_RIGHT_UP:
        if (m_nDragEnabled)
            FireNotify(UI_SLOT_NOTIFY_RIGHT_RELEASE);
        return 1;
    default:
        return 1;
    }
}

int CUISlot::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case UI_EVENT_FOCUS_GAINED:
            SetFocused(true, true);
            FireNotify(UI_SLOT_NOTIFY_FOCUS);
            return 1;
        case UI_EVENT_FOCUS_LOST:
            SetFocused(false, false);
            // The tooltip may belong to another element by now, and then it stays up.
            if (GetTooltipElement() == this)
                HideTooltipNow();
            return 1;
        case UI_EVENT_ENTER:
            if (m_nDragEnabled)
                FireNotify(UI_SLOT_NOTIFY_ENTER);
            return 1;
        case UI_EVENT_ESCAPE:
            EscapeToWindow();
            return 1;
        case UI_EVENT_DRAG_ENDED:
            FireNotify(UI_SLOT_NOTIFY_DRAG_ENDED);
            return 1;
        default:
            break;
        }
    }
    return CUIControl::HandleMessage(msg);
}

// ---------------------------------------------------------------- icon slot

CUIIconSlot::CUIIconSlot()
{
    SetTypeCode(UI_CONTROL_ICON_SLOT);
    m_nClickSelects = 0;
    SetPopupKind(3);
    SetTooltipStarts(m_fTooltipReshowStart, 0.5f);
}

bool CUIIconSlot::Create()
{
    if (m_pButton != nullptr)
        return true;
    // The base Create is not called: it would make a plain image button, and the icon button takes
    // that place in m_pButton.
    auto* button = new (std::nothrow) CUIIconButton();
    if (button == nullptr)
        return false;
    m_pButton = button;
    AddChild(button);
    button->SetPosition(CUIPoint(4, 4));
    button->SetSize(CUIPoint(40, 40));
    button->Show();
    SetSize(CUIPoint(50, 50));
    m_OverlaySkin = g_UIImageTable.GetFrameSkin(kBackgroundSkin);
    // The highlight measures 54 = 40 + 2 x 7 pixels, so the offset of -7 leaves a 7 pixel border
    // on each side of the button.
    button->SetHighlightSkin(g_UIImageTable.GetFrameSkin(kHighlightSkin), CUIPoint(54, 54), CUIPoint(-7, -7));
    return true;
}

void CUIIconSlot::SetCentreImage(int imageId)
{
    // Changes this slot's own copy of the background skin; the piece keeps its mode.
    m_OverlaySkin.SetPiece(4, imageId, m_OverlaySkin.anModes[4]);
    m_OverlaySkin.UpdateBorders();
}

void CUIIconSlot::StartCooldown(float total, float remaining)
{
    if (m_pButton == nullptr)
        return;
    m_pButton->StartCooldown(total, remaining);
    m_pButton->EnableCooldownFlash();
}

void CUIIconSlot::Draw()
{
    CUISlot::Draw();
    // Drawn after the background and state frames, so it covers them; a negative texture id draws
    // nothing.
    if (m_Image.nTextureId >= 0)
        DrawImage(m_Image, CUIPoint(0, 0), m_Size, CColor32(255, 255, 255, 255));
}

int CUIIconSlot::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == 0x50039) {
        // The message is consumed for every drag kind, but only kinds 5 and 7 pass it on as a
        // notification.
        if (m_nDragKind == 5 || m_nDragKind == 7)
            FireNotify(UI_SLOT_NOTIFY_ICON_EVENT);
        return 1;
    }
    return CUISlot::HandleMessage(msg);
}
