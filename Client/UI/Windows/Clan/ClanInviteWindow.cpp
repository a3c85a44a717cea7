/*
 * Builds a small dialog with one edit field and two buttons and gives its owner access to the
 * typed text. Build creates the controls and leaves the window hidden; Open then starts each use
 * with an empty field. The buttons get no action here, so the owner has to bind their clicks
 * through the getters.
 */
#include "Client/UI/Windows/Clan/ClanInviteWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <new>

namespace {

constexpr int32_t kTitleText = 1476;
constexpr int32_t kSendText = 1477;
constexpr int32_t kCloseText = 1478;
constexpr int kOverlaySkin = 129;
constexpr int kFrameSkin = 130;

// Returns null when the allocation fails, so callers of the button getters must check; a missing
// caption becomes an empty string.
CUITextButton* AddButton(CUIWindow& owner, int32_t caption, float x, float y)
{
    auto* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    owner.AddChild(button);
    const wchar_t* text = GetText3(caption);
    button->SetCaption(text ? text : L"");
    button->SetPosition(CUIPoint(x, y));
    button->SetSize(CUIPoint(70.0f, 22.0f));
    button->Show();
    return button;
}

} // namespace

CClanInviteWindow::CClanInviteWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

void CClanInviteWindow::Build()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    const wchar_t* title = GetText3(kTitleText);
    SetTitle(title ? title : L"");
    SetSize(CUIPoint(180.0f, 96.0f));
    m_pName = new (std::nothrow) CUIEditBox();
    if (m_pName != nullptr) {
        AddChild(m_pName);
        m_pName->Create(kNameUnits);
        m_pName->SetPosition(CUIPoint(10.0f, 32.0f));
        m_pName->SetSize(CUIPoint(160.0f, 20.0f));
        m_pName->Show();
    }
    // Two buttons of width 70 at 16 and 94 leave 8 between them and 16 on either side of the 180
    // wide window.
    m_pSend = AddButton(*this, kSendText, 16.0f, 62.0f);
    m_pClose = AddButton(*this, kCloseText, 94.0f, 62.0f);
    Hide();
}

void CClanInviteWindow::Open()
{
    if (m_pName != nullptr)
        m_pName->Clear();
    Show();
    // The focus goes to the name field and activates this window (a hidden one takes none).
    if (m_pName != nullptr)
        SetFocus(m_pName, true);
}

void CClanInviteWindow::SetName(const wchar_t* text)
{
    if (m_pName != nullptr)
        m_pName->SetEditText(text ? text : L"");
}

const wchar_t* CClanInviteWindow::GetName() const
{
    // Without a field the result is an empty string, so callers need no separate check for that
    // case.
    return m_pName != nullptr ? m_pName->GetEditText() : L"";
}
