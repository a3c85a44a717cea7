/*
 * Puts the account's agreement text before the player and turns the answer into one command for
 * the main-menu panel. Build makes the controls and leaves the view empty; Show loads the text
 * each time. HandleMessage receives the button notices: accept goes to the menu directly, while
 * decline passes through a confirm box whose answer returns to the same handler.
 */
#include "Client/UI/Windows/PreGame/AgreementWindow.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"

#include <new>

namespace {
constexpr int kTitle = 108;
constexpr int kAcceptCaption = 92;
constexpr int kDeclineCaption = 93;
constexpr int kDeclineQuestion = 94;
} // namespace

CAgreementWindow::CAgreementWindow() : CUIWindow(kTaskMenuAgreement) {}

bool CAgreementWindow::Build()
{
    using namespace pregame;
    const CUIImageTable& table = g_UIImageTable;
    SetOverlaySkin(table.GetFrameSkin(kPageSkin));
    if (AddHeaderStrip(this, 690.0f, 18.0f, 22.0f, Text2(kTitle)) == nullptr)
        return false;

    m_pView = AddPageView(this, 16.0f, 48.0f, 690.0f, 432.0f, 674.0f, 416.0f);
    if (m_pView == nullptr)
        return false;
    AddToTabOrder(m_pView);
    // The two buttons form a centred pair: 249 + 110 + a gap of 4 + 110 ends at 473, which leaves
    // 249 up to the window's width of 722.
    m_pAccept = AddButton(this, Text2(kAcceptCaption), 249.0f, 486.0f, 110.0f, 24.0f, kAccept);
    m_pDecline = AddButton(this, Text2(kDeclineCaption), 363.0f, 486.0f, 110.0f, 24.0f, kDecline);
    SetSize(CUIPoint(722.0f, 522.0f));
    CentreOnScreen(this);
    return true;
}

void CAgreementWindow::Show()
{
    CUIWindow::Show();
    PrintMenuRect("agreement-accept", m_pAccept);
    PrintMenuRect("agreement-decline", m_pDecline);
    if (m_pView != nullptr) {
        const wchar_t* text = GetPreGameSource().GetAgreementText();
        m_pView->SetText(text != nullptr ? text : L"");
        m_pView->ScrollToLine(0);
    }
    if (m_pDecline != nullptr)
        SetFocus(m_pDecline, true);
}

int CAgreementWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case kAccept:
        pregame::SendToMenu(kAcceptCommand);
        return 1;
    case kDecline:
    // Closing the window alone would leave the login waiting for an answer: Escape asks the
    // decline question instead.
    case UI_EVENT_ESCAPE:
        // kDeclineWithdrawn has no case of its own and goes to the base handler, so taking the
        // decline back sends nothing to the menu.
        ShowConfirmBox(pregame::Text2(kDeclineQuestion), kDeclineConfirmed, kDeclineWithdrawn);
        return 1;
    case kDeclineConfirmed:
        pregame::SendToMenu(kDeclineCommand);
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
