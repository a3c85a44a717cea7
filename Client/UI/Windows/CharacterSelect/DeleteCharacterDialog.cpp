/*
 * Builds a small modal dialog that takes a typed character name and lets it through only when it
 * is neither empty nor holds a space. Build makes the controls and Show prepares them for each
 * opening. Enter in the field and the OK button send the same command to the dialog itself, where
 * HandleMessage checks the text; an accepted name hides the dialog and the command goes on to the
 * parent. Cancel reports straight to the parent, so the dialog must be attached to its parent
 * before Build runs.
 */
#include "Client/UI/Windows/CharacterSelect/DeleteCharacterDialog.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectCommands.h"
#include "Client/UI/Windows/Commands/WideSpace.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <new>

namespace {

constexpr int kFrameSkin = 119;
constexpr int kTextFrameSkin = 127;
constexpr uint32_t kTextColour = 0xFFFFDB83u;
constexpr int32_t kTitleText = 91;   // table 2
constexpr int32_t kPromptText = 50;  // table 2
constexpr int32_t kEmptyText = 51;   // table 2
constexpr int32_t kSpaceText = 33;   // table 2
constexpr int32_t kOkText = 0;       // table 1
constexpr int32_t kCancelText = 1;   // table 1
constexpr int kEditNotifyEnter = 3;

const wchar_t* Text(const wchar_t* text)
{
    return text != nullptr ? text : L"";
}

} // namespace

CDeleteCharacterDialog::CDeleteCharacterDialog() : CUIWindow(kTaskClassWindow, kTaskMenuCharacterSelect.nId + 4) {}

bool CDeleteCharacterDialog::Build()
{
    const IUIServices& screen = GetUIServices();
    SetSize(CUIPoint(234.0f, 146.0f));
    // Half of the space the dialog leaves free on each axis centres it: on a 1024 by 768 screen
    // the corner lies at (395, 311).
    SetPosition(CUIPoint(0.5f * (float(screen.GetScreenWidth()) - 234.0f), 0.5f * (float(screen.GetScreenHeight()) - 146.0f)));
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    SetTitle(Text(GetText2(kTitleText)));
    SetTitlePosition(CUIPoint(2.0f, 4.0f));

    auto* frame = new (std::nothrow) CUIFrameImage();
    if (frame == nullptr)
        return false;
    AddChild(frame);
    frame->SetPosition(CUIPoint(8.0f, 32.0f));
    frame->SetSize(CUIPoint(218.0f, 76.0f));
    frame->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kTextFrameSkin));
    frame->Show();

    auto* view = new (std::nothrow) CUITextView();
    if (view == nullptr)
        return false;
    AddChild(view);
    view->SetPosition(CUIPoint(8.0f, 32.0f));
    view->SetMargins(CUIPoint(18.0f, 10.0f));
    // The frame's width of 218 less the margin of 18 on both sides gives 182; a change of frame or
    // margin has to change this too.
    view->SetClientWidth(182);
    view->SetFontSize(14.0f);
    view->SetTextColour(CColor32::FromArgb(kTextColour));
    view->SetBackgroundDrawing(false);
    view->SetFollowEnd(true);
    view->RemoveStyle(UI_STYLE_TAB_STOP);
    view->SetText(Text(GetText2(kPromptText)));
    view->Show();

    m_pName = new (std::nothrow) CUIEditBox();
    if (m_pName == nullptr)
        return false;
    AddChild(m_pName);
    m_pName->Create(kNameUnits);
    m_pName->SetPosition(CUIPoint(40.0f, 78.0f));
    m_pName->SetSize(CUIPoint(154.0f, 22.0f));
    m_pName->SetListener(this);
    // Enter raises the command that a click on OK raises, so both ways of confirming pass through
    // the one check in HandleMessage.
    m_pName->SetNotifyCommand(kEditNotifyEnter, SELECT_CMD_DELETE_NAME);
    m_pName->AddStyle(UI_STYLE_TAB_STOP);
    AddToTabOrder(m_pName);
    m_pName->Show();

    struct S_BUTTON {
        CUITextButton** ppButton;
        const wchar_t* pszCaption;
        float fX;
        int32_t nCommand;
    };
    const S_BUTTON buttons[] = {{&m_pOk, GetText1(kOkText), 48.0f, SELECT_CMD_DELETE_NAME},
                                {&m_pCancel, GetText1(kCancelText), 120.0f, SELECT_CMD_DELETE_CANCEL}};
    for (const S_BUTTON& b : buttons) {
        auto* button = new (std::nothrow) CUITextButton();
        if (button == nullptr)
            return false;
        AddChild(button);
        button->SetCaption(Text(b.pszCaption));
        button->SetPosition(CUIPoint(b.fX, 114.0f));
        button->SetSize(CUIPoint(68.0f, 24.0f));
        button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, b.nCommand);
        button->AddStyle(UI_STYLE_TAB_STOP);
        AddToTabOrder(button);
        button->Show();
        *b.ppButton = button;
    }
    // The listeners differ, so they are set outside the loop: OK has to come back here for the
    // check, while cancel has nothing to check. Without a parent the cast gives null and cancel
    // has no listener.
    m_pOk->SetListener(this);
    m_pCancel->SetListener(dynamic_cast<CUIElement*>(GetParent()));
    return true;
}

void CDeleteCharacterDialog::Show()
{
    // Show also runs again after a refused name, so the field starts empty both on a new opening
    // and on a retry.
    if (m_pName != nullptr)
        m_pName->Clear();
    SetStateWordBits(UI_WORD_MODAL4, true);
    CUIWindow::Show();
    if (m_pName != nullptr)
        SetFocus(m_pName, true);
    PrintMenuRect("delete-name", m_pName);
    PrintMenuRect("delete-ok", m_pOk);
    PrintMenuRect("delete-cancel", m_pCancel);
}

const wchar_t* CDeleteCharacterDialog::GetName() const
{
    return m_pName != nullptr ? m_pName->GetEditText() : L"";
}

int CDeleteCharacterDialog::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == SELECT_CMD_DELETE_NAME) {
        const wchar_t* name = GetName();
        if (name == nullptr || name[0] == 0) {
            // The box gets SELECT_CMD_DELETE_AGAIN as its command; when that command arrives here,
            // the branch below opens the dialog again with an empty field.
            ShowMessageBox(Text(GetText2(kEmptyText)), SELECT_CMD_DELETE_AGAIN, 255);
        } else if (HasWideSpace(name)) {
            ShowMessageBox(Text(GetText2(kSpaceText)), SELECT_CMD_DELETE_AGAIN, 255);
        } else {
            // Hiding leaves the field's text alone, so GetName still returns the checked name
            // while the parent handles the command that follows.
            Hide();
            if (CUIElement* parent = dynamic_cast<CUIElement*>(GetParent()))
                parent->HandleMessage(S_TASK_MESSAGE(parent->GetAddress(), TASK_KIND_DATA, SELECT_CMD_DELETE_NAME));
        }
        return 1;
    }
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == SELECT_CMD_DELETE_AGAIN) {
        Show();
        return 1;
    }
    return CUIWindow::HandleMessage(msg);
}
