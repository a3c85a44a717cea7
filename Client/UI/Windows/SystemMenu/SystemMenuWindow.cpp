#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/Options/KeyConfigWindow.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/Options/OptionWindow.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuPanel.h"

#include <cstring>
#include <new>

namespace {
constexpr int kConfirmText = 426;
constexpr int kConfirmTitle = 427;
constexpr int kPadToolMissingText = 1463;
constexpr int kWorldState = 5;
// The menu and the windows it opens draw, and are hit, over the start screen, the main-menu
// windows and the HUD (layer 2) whatever their order among the panel's children: a window that
// raises itself behind an open menu (a preset's summary shown on hover) stays below it.
constexpr uint8_t kMenuLayer = 8;

bool IsShownChild(const CUIElement* child)
{
    return child != nullptr && !child->IsOwnHidden() && !(child->GetStateBits() & UI_STATE_CLOSED);
}

// Whether a shown modal element (a message box or another question) lies in the tree below p,
// leaving out the subtree of except.
bool HasOpenQuestionBelow(const CUIElement* p, const CUIElement* except)
{
    for (int32_t i = 0; i < p->GetChildCount(); ++i) {
        const auto* child = dynamic_cast<const CUIElement*>(p->GetChildAt(i));
        if (!IsShownChild(child) || child == except)
            continue;
        if ((child->GetStateWord() & (UI_WORD_MODAL4 | UI_WORD_MODAL8)) || HasOpenQuestionBelow(child, except))
            return true;
    }
    return false;
}

// Whether any window of the UI (but the subtree of except) waits for the answer to a box it
// opened.
bool IsQuestionOpen(const CUIElement* from, const CUIElement* except = nullptr)
{
    const CUIElement* top = from;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    return HasOpenQuestionBelow(top, except);
}

// Closes every shown modal element in the tree below p without answering it: closing sends
// none of a box's button commands.
void CloseQuestionsBelow(CUIElement* p)
{
    for (int32_t i = 0; i < p->GetChildCount(); ++i) {
        auto* child = dynamic_cast<CUIElement*>(p->GetChildAt(i));
        if (!IsShownChild(child))
            continue;
        if (child->GetStateWord() & (UI_WORD_MODAL4 | UI_WORD_MODAL8))
            child->Close();
        else
            CloseQuestionsBelow(child);
    }
}
} // namespace

CSystemMenuWindow::CSystemMenuWindow() : CUIWindow(kTaskSystemMenu)
{
    AddStyle(UI_STYLE_NO_HISTORY | UI_STYLE_MODAL_HOST | UI_STYLE_KEY_LISTENER);
    // The collapse option is taken as a plain bit: the menu is an invisible container without a
    // title bar, so no title-bar button is made for it (SetWindowOptions would make one).
    m_nOptions |= UI_WINDOW_COLLAPSE_BUTTON;
    SetDrawLayer(kMenuLayer);
}

CSystemMenuWindow::~CSystemMenuWindow() = default;

void CSystemMenuWindow::Build()
{
    m_pPanel = new (std::nothrow) CSystemMenuPanel();
    if (m_pPanel != nullptr) {
        AddChild(m_pPanel);
        if (!m_pPanel->Build()) {
            m_pPanel->Destroy();
            m_pPanel = nullptr;
        } else {
            m_pPanel->Hide();
        }
    }
    // The whole block, not more: the backup is the block's own size.
    std::memcpy(&m_Backup, &g_UserOptions, sizeof(S_USER_OPTIONS));
    CreateOptionWindows();
}

void CSystemMenuWindow::CreateOptionWindows()
{
    const bool inWorld = g_RootTask.GetState() == kWorldState;
    if (m_pOptions5 == nullptr) {
        m_pOptions5 = new (std::nothrow) COptionWindow(
            kTaskDisplayOptions, inWorld ? COptionWindow::KIND_DISPLAY : COptionWindow::KIND_GRAPHICS, &m_Backup);
        if (m_pOptions5 != nullptr) {
            AddChild(m_pOptions5);
            if (!m_pOptions5->Build()) {
                m_pOptions5->Destroy();
                m_pOptions5 = nullptr;
            }
        }
    }
    if (inWorld && m_pOptions4 == nullptr) {
        m_pOptions4 = new (std::nothrow) COptionWindow(kTaskGeneralOptions, COptionWindow::KIND_GENERAL, &m_Backup);
        if (m_pOptions4 != nullptr) {
            AddChild(m_pOptions4);
            if (!m_pOptions4->Build()) {
                m_pOptions4->Destroy();
                m_pOptions4 = nullptr;
            }
        }
    }
}

void CSystemMenuWindow::Show()
{
    CUIWindow::Show();
    if (m_pPanel != nullptr && g_RootTask.GetState() == kWorldState)
        m_pPanel->Show();
}

void CSystemMenuWindow::Hide()
{
    // A hidden menu keeps no box of its own or of its windows: shown again, the menu would bring
    // the box back beneath its panel, dimming the panel so that it takes no focus, while keys
    // went on to whatever the user last pointed at under the menu. The box goes unanswered, as
    // the menu closes over it (another window's question, the exit screen, the close command).
    CloseQuestionsBelow(this);
    if (m_pPanel != nullptr)
        m_pPanel->Hide();
    CUIWindow::Hide();
}

void CSystemMenuWindow::UpdateState()
{
    CUIWindow::UpdateState();
    // A box that another window opened while the menu is up lies under the menu's layer, unseen,
    // yet it dims its window and takes the keys: the menu steps aside so the question shows.
    // (DisplaySystemMenu opens it again once the question is answered.)
    if (IsOwnHidden() || !IsQuestionOpen(this, this))
        return;
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (IsShownChild(dynamic_cast<const CUIElement*>(GetChildAt(i)))) {
            Hide();
            return;
        }
}

void CSystemMenuWindow::OpenOptionWindow(COptionWindow* pWindow)
{
    if (pWindow == nullptr)
        return;
    pWindow->HandleMessage(S_TASK_MESSAGE(pWindow->GetAddress(), TASK_KIND_DATA, OPTWIN_REBIND));
    pWindow->RequestShow();
}

int CSystemMenuWindow::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    // A listener keeps hearing keys while hidden: DisplaySystemMenu opens the panel, unless a
    // box waits for an answer somewhere: the menu would cover the question and leave it unseen.
    if (m_pPanel != nullptr && m_pPanel->IsOwnHidden() && CUIInput::IsActionPressed(ev, kDisplayMenuAction) &&
        !IsQuestionOpen(this)) {
        g_UIInput.MarkHandled(ev);
        HandleMessage(S_TASK_MESSAGE(kTaskSystemMenu, TASK_KIND_DATA, SYSMENU_SHOW_PANEL));
        return 1;
    }
    return CUIWindow::OnKeyInput(ev);
}

int CSystemMenuWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case SYSMENU_HIDE:
        Hide();
        return 1;
    case SYSMENU_SHOW_PANEL:
        if (m_pPanel != nullptr && m_pPanel->IsOwnHidden()) {
            if (IsOwnHidden())
                CUIWindow::Show();
            m_pPanel->Show();
        }
        return 1;
    case SYSMENU_OPTIONS:
        OpenOptionWindow(m_pOptions4);
        return 1;
    case SYSMENU_MORE_OPTIONS:
        OpenOptionWindow(m_pOptions5);
        return 1;
    case SYSMENU_KEYS:
        if (m_pKeys == nullptr) {
            m_pKeys = new (std::nothrow) CKeyConfigWindow();
            if (m_pKeys != nullptr) {
                AddChild(m_pKeys);
                if (!m_pKeys->Build()) {
                    m_pKeys->Destroy();
                    m_pKeys = nullptr;
                }
            }
        }
        if (m_pKeys != nullptr) {
            m_pKeys->OpenForActiveSet();
            m_pKeys->RequestShow();
        }
        return 1;
    case SYSMENU_CONFIRM:
        // The run driver answers the question by its first button, printed like the menu's entries.
        if (const CUIMessageBox* box = ShowConfirmBox(GetText1(kConfirmTitle), GetText1(kConfirmText),
                                                      SYSMENU_CONFIRMED, -1))
            PrintMenuRect("sysmenu-confirm-ok", box->GetButton(0));
        return 1;
    case SYSMENU_PAD_TOOL:
        if (!GetMainMenuServices().StartPadTool()) {
            // The run driver answers the box by its OK button, printed like the menu's entries.
            if (const CUIMessageBox* box = OpenMessageBox(nullptr, GetText3(kPadToolMissingText), -1, 255))
                PrintMenuRect("sysmenu-box-ok", box->GetButton(0));
        }
        return 1;
    case SYSMENU_CONFIRMED:
        return 1;
    default:
        // The close command (DisplaySystemMenu on the open panel) closes the menu like any
        // window: hidden with its panel, with the closing sound.
        return CUIWindow::HandleMessage(msg);
    }
}
