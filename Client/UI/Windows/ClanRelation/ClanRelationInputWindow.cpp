/*
 * Puts one edit field in a small window; Build must have made the field before Open can fill,
 * focus and show it.
 */
#include "Client/UI/Windows/ClanRelation/ClanRelationInputWindow.h"

#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationControllerSource.h"

#include <new>

void CClanRelationInputWindow::Build()
{
    SetSize(CUIPoint(180.0f, 40.0f));
    m_pName = new (std::nothrow) CUIEditBox();
    if (m_pName == nullptr)
        return;
    AddChild(m_pName);
    m_pName->Create(kTextUnits);
    m_pName->SetPosition(CUIPoint(8.0f, 10.0f));
    m_pName->SetSize(CUIPoint(164.0f, 20.0f));
    m_pName->Show();
}

void CClanRelationInputWindow::Open()
{
    // Without the field nothing is shown, since there would be nothing to type in.
    if (m_pName == nullptr)
        return;
    m_pName->SetEditText(GetClanRelationControllerSource().GetText());
    CUIElement::SetFocus(m_pName, true);
    Show();
}
