/*
 * Collects an account id and a password and hands both to the main-menu panel in one command. The
 * edit fields report to the window: each change notice recomputes whether OK is enabled, and Enter
 * arrives as the same command as the OK button, told apart by its argument. Build prefills the
 * account from the application's stored id, and Show then puts the focus where typing is still
 * needed. Leaving the program goes through a question box whose answers come back to
 * HandleMessage.
 */
#include "Client/UI/Windows/PreGame/LoginWindow.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"
#include "Shared/UString/UStringConvert.h"

#include <windows.h>

#include <new>

namespace {

constexpr int kHeaderImage = 348;
constexpr int kAccountLabel = 4;
constexpr int kPasswordLabel = 5;
constexpr int kExitCaption = 6;
constexpr int kExitQuestion = 7;
constexpr int kOkCaption = 0;
constexpr int kCancelCaption = 1;
constexpr int kYesCaption = 2;
constexpr int kNoCaption = 3;
constexpr int kEditEnterSlot = 3;
constexpr int kEditChangedSlot = 5;
// The application keeps the account id as UTF-8 of up to 33 bytes.
constexpr int kAccountBytes = 34;

// A field that was not made counts as empty. Only the first character is tested, so a single space
// already counts as text.
bool HoldsText(const CUIEditBox* field)
{
    return field != nullptr && field->GetEditText()[0] != 0;
}

// Makes one row of the form. The enterArgument comes back in anParam[0] with kOk, 1 for the
// account and 2 for the password, so the handler knows where Enter was pressed.
CUIEditBox* AddField(CUIElement* panel, CUIWindow* window, float y, uint8_t mode, int32_t enterArgument)
{
    auto* field = new (std::nothrow) CUIEditBox();
    if (field == nullptr)
        return nullptr;
    panel->AddChild(field);
    if (!field->Create(CLoginWindow::kMaxChars)) {
        // The field is already a child of the panel here, so it is taken down through Destroy and
        // not by a plain delete.
        field->Destroy();
        return nullptr;
    }
    field->SetMode(mode);
    field->SetPosition(CUIPoint(94.0f, y));
    field->SetSize(CUIPoint(256.0f, 22.0f));
    // The fields' notices go to the window, not to the inner panel.
    field->SetListener(window);
    field->SetNotifyCommand(kEditEnterSlot, CLoginWindow::kOk, enterArgument);
    field->SetNotifyCommand(kEditChangedSlot, CLoginWindow::kChanged);
    window->AddToTabOrder(field);
    field->Show();
    return field;
}

} // namespace

CLoginWindow::CLoginWindow() : CUIWindow(kTaskMenuLogin) {}

bool CLoginWindow::Build()
{
    using namespace pregame;
    const CUIImageTable& table = g_UIImageTable;
    DressWindow(this, kHeaderImage);

    auto* panel = new (std::nothrow) CUIWindow(kTaskClassWindow, kInnerPanelId);
    if (panel == nullptr)
        return false;
    AddChild(panel);
    panel->AddStyle(UI_STYLE_NO_ACTIVATE);
    panel->SetOverlaySkin(table.GetFrameSkin(kInsetSkin));
    panel->SetPosition(CUIPoint(14.0f, 40.0f));
    panel->SetSize(CUIPoint(366.0f, 80.0f));
    panel->Show();

    AddCaption(panel, Text2(kAccountLabel), 12.0f, 16.0f, 14.0f, kCaptionColour);
    // Only the account field gets the paste flag. Both fields need change notices, because those
    // alone switch the OK button after Build.
    m_pAccount = AddField(panel, this, 12.0f, UI_EDIT_PASTE | UI_EDIT_CHANGE_NOTICES, 1);
    if (m_pAccount == nullptr)
        return false;
    AddCaption(panel, Text2(kPasswordLabel), 12.0f, 46.0f, 14.0f, kCaptionColour);
    m_pPassword = AddField(panel, this, 42.0f, UI_EDIT_CHANGE_NOTICES, 2);
    if (m_pPassword == nullptr)
        return false;
    m_pPassword->SetControlStateBits(UI_LABEL_PASSWORD, true);

    m_pExit = AddButton(this, Text2(kExitCaption), 18.0f, 126.0f, 96.0f, 24.0f, kExit);
    // Argument 0 marks the button itself, so it matches neither of the field arguments 1 and 2.
    // The button starts disabled because the password starts empty.
    m_pOk = AddButton(this, Text1(kOkCaption), 181.0f, 126.0f, 96.0f, 24.0f, kOk, 0);
    if (m_pOk != nullptr)
        m_pOk->SetDisabled(true);
    m_pCancel = AddButton(this, Text1(kCancelCaption), 280.0f, 126.0f, 96.0f, 24.0f, UI_EVENT_ESCAPE);

    // The width follows from the inner panel: 14 + 366 + 14 = 394.
    SetSize(CUIPoint(394.0f, 162.0f));
    CentreOnScreen(this);

    char stored[kAccountBytes] = {};
    GetPreGameSource().GetAccountId(stored, kAccountBytes);
    // The conversion below is called with length -1 and reads up to a terminator, so the last of
    // the 34 bytes is forced to zero whatever the source wrote.
    stored[kAccountBytes - 1] = 0;
    wchar_t account[kMaxChars + 1] = {};
    Utf8ToUtf16(account, kMaxChars + 1, stored, -1);
    account[kMaxChars] = 0;
    // The buffer is not read again, so a plain memset could be optimised away; this call is not.
    SecureZeroMemory(stored, sizeof(stored));
    m_pAccount->SetEditText(account);
    m_pPassword->SetEditText(L"");
    return true;
}

bool CLoginWindow::BothHoldText() const
{
    return HoldsText(m_pAccount) && HoldsText(m_pPassword);
}

void CLoginWindow::Show()
{
    CUIWindow::Show();
    PrintRects();
    if (m_pAccount == nullptr || m_pPassword == nullptr)
        return;
    // With a prefilled account the player can type the password at once; otherwise the account
    // comes first.
    SetFocus(HoldsText(m_pAccount) ? m_pPassword : m_pAccount, true);
}

void CLoginWindow::PrintRects() const
{
    PrintMenuRect("login-account", m_pAccount);
    PrintMenuRect("login-password", m_pPassword);
    PrintMenuRect("login-exit", m_pExit);
    PrintMenuRect("login-ok", m_pOk);
    PrintMenuRect("login-cancel", m_pCancel);
}

int CLoginWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case kOk:
        if (m_pAccount == nullptr || m_pPassword == nullptr)
            return 1;
        if (BothHoldText()) {
            // The two words are pointers to the fields' own text, not copies. The command must
            // therefore be sent and not posted, and the wipe must stay after it, or the panel
            // would read an emptied password.
            pregame::SendToMenu(kLoginCommand, reinterpret_cast<TaskPayloadWord>(m_pAccount->GetEditText()),
                                reinterpret_cast<TaskPayloadWord>(m_pPassword->GetEditText()));
            // The panel has taken the password at once: it does not stay in the field under the
            // wait box, nor for the next try after a failure (OK waits for it to be typed again).
            m_pPassword->Wipe();
        } else if (msg.anParam[0] == 1) {
            // With a text missing nothing is sent, and the focus goes to the field whose Enter was
            // pressed. A click, with argument 0, changes nothing.
            SetFocus(m_pAccount, true);
        } else if (msg.anParam[0] == 2) {
            SetFocus(m_pPassword, true);
        }
        return 1;
    case kChanged:
        if (m_pAccount != nullptr && m_pPassword != nullptr && m_pOk != nullptr)
            m_pOk->SetDisabled(!BothHoldText());
        return 1;
    case kExit: {
        const wchar_t* texts[2] = {pregame::Text1(kYesCaption), pregame::Text1(kNoCaption)};
        const int32_t commands[2] = {kExitConfirmed, kExitDeclined};
        // Captions and commands are parallel arrays: Yes answers with kExitConfirmed, No with
        // kExitDeclined. An edit to one needs the same order in the other.
        OpenMessageBoxEx(nullptr, pregame::Text2(kExitQuestion), 2, texts, 2, commands);
        return 1;
    }
    case kExitConfirmed:
        pregame::HandToMenu(this, kExitCommand, kExitAction);
        return 1;
    case kExitDeclined:
        // Showing the window again also sets the focus anew, by the same rule as the first time.
        Show();
        return 1;
    case UI_EVENT_ESCAPE:
        pregame::PostToMenu(kBackCommand);
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
