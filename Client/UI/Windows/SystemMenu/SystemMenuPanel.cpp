/*
 * Builds a column of command buttons and passes their commands on as messages instead of carrying
 * them out. Build has to run before the panel is shown, as it creates the buttons that Show
 * reports and GetButton hands out. Menu commands and close requests go up to the parent window,
 * while two event ids go to the HUD root task. A key press on the panel or on a focused button
 * runs through one shared helper, which sends the panel a close message that takes the same route
 * to the parent. Each update centres the panel again and may reclaim the focus.
 */
#include "Client/UI/Windows/SystemMenu/SystemMenuPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"

#include <new>

namespace {

struct S_MENU_ENTRY {
    int32_t nFlag; // kept from the table; nothing reads it
    int32_t nCommand;
};

// The index is shared with the caption list and the button's row, so reordering entries here also
// requires reordering the captions.
constexpr S_MENU_ENTRY kMenuTable[CSystemMenuPanel::kButtonCount] = {
    {0, SYSMENU_OPTIONS}, {1, SYSMENU_MORE_OPTIONS}, {0, SYSMENU_KEYS}, {0, SYSMENU_PAD_TOOL}, {0, SYSMENU_CONFIRM},
};

constexpr int kOverlaySkin = 129;
constexpr int kBackgroundSkin = 130;
constexpr int kHeaderImage = 341;
constexpr int kCloseText = 144;
constexpr float kWidth = 196.0f;
constexpr float kHeight = 216.0f;
constexpr int32_t kEscapeEvent = 0x10011;

// Counts root itself as within, and gives false for a null p, so a missing hover needs no separate
// test.
bool IsWithin(const CUIElement* p, const CUIElement* root)
{
    for (; p != nullptr; p = p->GetParent())
        if (p == root)
            return true;
    return false;
}

} // namespace

bool CloseSystemMenuPanelOnKey(CUIElement* pPanel, S_UI_INPUT_EVENT& ev)
{
    // A hidden panel leaves the press unhandled, so it stays available to other listeners, such as
    // the menu window that opens the panel with this same action.
    if (pPanel == nullptr || !pPanel->IsVisible() || !CUIInput::IsActionPressed(ev, CSystemMenuWindow::kDisplayMenuAction))
        return false;
    g_UIInput.MarkHandled(ev);
    pPanel->HandleMessage(S_TASK_MESSAGE(pPanel->GetClassCode(), pPanel->GetId(), TASK_KIND_DATA, UI_CMD_CLOSE));
    return true;
}

int CSystemMenuButton::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    // The parent is taken to be the panel, which holds because Build adds these buttons directly
    // to it.
    if (CloseSystemMenuPanelOnKey(CUIElement::GetParent(), ev))
        return 1;
    return CUITextButton::OnKeyInput(ev);
}

CSystemMenuPanel::CSystemMenuPanel() : CUIWindow(kTaskSystemMenuPanel) {}

CSystemMenuPanel::~CSystemMenuPanel() = default;

// Index 5, the close button, is valid for GetButton but has no table entry, so it yields 0 here.
int32_t CSystemMenuPanel::GetButtonCommand(int i)
{
    return (i >= 0 && i < kButtonCount) ? kMenuTable[i].nCommand : 0;
}

bool CSystemMenuPanel::Build()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kBackgroundSkin));
    SetHeaderImage(g_UIImageTable.GetImage(kHeaderImage));
    // The list's parameter limits how many command buttons appear. With 3, only buttons 0 to 2 and
    // the close button are made, and entries 3 and 4 of m_apButtons stay null; without the text
    // table only the close button is left.
    const int captions = IsTextTableLoaded(1) ? GetTextParam1(kCaptionList) : 0;
    for (int i = 0; i <= kButtonCount; ++i) {
        const bool close = i == kButtonCount;
        if (!close && i >= captions)
            continue;
        CSystemMenuButton* pButton = new (std::nothrow) CSystemMenuButton();
        // Buttons already added stay as children; the menu window destroys the whole panel when
        // Build fails.
        if (pButton == nullptr)
            return false;
        AddChild(pButton);
        pButton->SetSize(CUIPoint(166.0f, 24.0f));
        // Rows are 28 apart: button 0 at 40, button 4 at 152. The close button's 180 is the next
        // row, and it stays there even if command buttons were skipped.
        pButton->SetPosition(CUIPoint(16.0f, close ? 180.0f : 40.0f + 28.0f * float(i)));
        pButton->SetCaption(close ? GetText1(kCloseText) : GetListText1(kCaptionList, i));
        pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, close ? SYSMENU_HIDE : kMenuTable[i].nCommand);
        if (!close)
            AddToTabOrder(pButton);
        pButton->Show();
        m_apButtons[i] = pButton;
    }
    SetSize(CUIPoint(kWidth, kHeight));
    Centre();
    return true;
}

void CSystemMenuPanel::Centre()
{
    const IUIServices& s = GetUIServices();
    SetPositionAligned(CUIPoint(0.5f * float(s.GetScreenWidth()), 0.5f * float(s.GetScreenHeight())), 0.5f, 0.5f);
}

void CSystemMenuPanel::Show()
{
    // Placed before being shown, because the screen size may have changed while the panel was
    // hidden.
    Centre();
    CUIWindow::Show();
    for (int i = 0; i <= kButtonCount; ++i)
        PrintMenuRect("sysmenu-button", i, m_apButtons[i]);
}

void CSystemMenuPanel::UpdateState()
{
    Centre();
    CUIWindow::UpdateState();
    TakeFocusUnderPointer();
}

void CSystemMenuPanel::TakeFocusUnderPointer()
{
    // A panel just shown is hit only from its first updates on: until then the pointer resting
    // where it opened still hovers the control beneath, and a button focused by its hover (a
    // preset of the start screen) takes the focus from the panel. Once the pointer is seen on the
    // panel, a focus outside the menu lies under it, where keys would reach it unseen: the panel
    // takes it back.
    const CUIElement* pFocus = GetFocus();
    // The focus is compared with the parent, not the panel, so an option window opened by the menu
    // keeps its focus although it lies outside the panel.
    if (pFocus == nullptr || !IsVisible() || IsDisabled() || !IsWithin(GetHovered(), this) ||
        IsWithin(pFocus, CUIElement::GetParent()))
        return;
    FocusWindow(this);
}

int CSystemMenuPanel::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (CloseSystemMenuPanelOnKey(this, ev))
        return 1;
    return CUIWindow::OnKeyInput(ev);
}

int CSystemMenuPanel::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case SYSMENU_HIDE:
        case UI_CMD_CLOSE:
            // The panel does not hide itself: the parent closes the menu and hides the panel with
            // it. With no parent the message is simply consumed.
            if (CUIElement* pParent = CUIElement::GetParent())
                return pParent->HandleMessage(msg);
            return 1;
        case kEscapeEvent: {
            S_TASK_MESSAGE hud(kTaskHudRoot, TASK_KIND_DATA, 0x50026);
            SendTaskMessage(hud);
            return 1;
        }
        case 0x60003: {
            S_TASK_MESSAGE hud(kTaskHudRoot, TASK_KIND_DATA, 0x50027);
            SendTaskMessage(hud);
            return 1;
        }
        default:
            // The menu commands of the buttons go to the system menu window.
            if (msg.nSubId >= SYSMENU_SHOW_PANEL && msg.nSubId <= SYSMENU_CONFIRMED)
                if (CUIElement* pParent = CUIElement::GetParent())
                    return pParent->HandleMessage(msg);
            break;
        }
    }
    // Receives other message kinds, ids outside the menu range, and menu commands when there is no
    // parent.
    return CUIWindow::HandleMessage(msg);
}
