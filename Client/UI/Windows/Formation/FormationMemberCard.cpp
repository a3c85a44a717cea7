/*
 * Builds a card from a name label, a rank number, an icon and a check box, and switches it between
 * three looks: a full member, a single line of text, or nothing. m_nMemberId records whose name
 * the label holds and m_bPartsHidden that the parts are already hidden, so repeated refreshes can
 * skip work.
 */
#include "Client/UI/Windows/Formation/FormationMemberCard.h"

#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"

#include <new>

CFormationMemberCard::CFormationMemberCard()
{
    SetTypeCode(UI_CONTROL_MEMBER_CARD);
    // A failed nothrow allocation leaves that part null and the card carries on without it, so
    // later uses test each pointer first.
    m_pName = new (std::nothrow) CUILabel();
    if (m_pName != nullptr) {
        AddChild(m_pName);
        m_pName->SetPosition(CUIPoint(34.0f, 2.0f));
    }
    m_pRank = new (std::nothrow) CUINumberLabel();
    if (m_pRank != nullptr) {
        AddChild(m_pRank);
        m_pRank->SetPosition(CUIPoint(34.0f, 16.0f));
    }
    m_pIcon = new (std::nothrow) CUIImageButton();
    if (m_pIcon != nullptr) {
        AddChild(m_pIcon);
        m_pIcon->SetPosition(CUIPoint(0.0f, 0.0f));
    }
    m_pCheck = new (std::nothrow) CUICheckBox();
    if (m_pCheck != nullptr) {
        AddChild(m_pCheck);
        m_pCheck->SetPosition(CUIPoint(110.0f, 8.0f));
        m_pCheck->SetSize(CUIPoint(12.0f, 12.0f));
    }
}

void CFormationMemberCard::SetPartsVisible(bool name, bool rest)
{
    if (m_pName != nullptr)
        m_pName->SetVisible(name);
    // The casts give the list a single element type, as the three parts are of different classes.
    for (CUIElement* part : {static_cast<CUIElement*>(m_pRank), static_cast<CUIElement*>(m_pIcon),
                             static_cast<CUIElement*>(m_pCheck)})
        if (part != nullptr)
            part->SetVisible(rest);
}

void CFormationMemberCard::ShowMember(int32_t memberId, const wchar_t* name, CColor32 nameColour, int32_t rank,
                                      int iconImage, bool ticked)
{
    m_bPartsHidden = false;
    if (m_pName != nullptr) {
        m_pName->SetTextColour(nameColour);
        // The name is rewritten only when the id changes, while colour, rank, icon and tick are
        // refreshed on every call.
        if (memberId != m_nMemberId)
            m_pName->SetText(name != nullptr ? name : L"");
    }
    m_nMemberId = memberId;
    if (m_pRank != nullptr) {
        m_pRank->SetValue(rank);
        m_pRank->SetTextColour(CColor32(255, 255, 255, 255));
    }
    if (m_pIcon != nullptr)
        m_pIcon->SetIconById(iconImage, 30.0f, 28.0f);
    // The box only mirrors the ticked list here: ticking is the box's own action.
    if (m_pCheck != nullptr)
        m_pCheck->SetCheckedQuiet(ticked);
    SetPartsVisible(true, true);
}

void CFormationMemberCard::ShowLine(const wchar_t* text, CColor32 colour)
{
    m_bPartsHidden = false;
    if (m_pName != nullptr) {
        m_pName->SetText(text != nullptr ? text : L"");
        m_pName->SetTextColour(colour);
    }
    // Id 0 makes the next ShowMember with a non-zero id replace this line with the member's name.
    m_nMemberId = 0;
    SetPartsVisible(true, false);
}

void CFormationMemberCard::Clear()
{
    m_bSelected = false;
    m_nMemberId = 0;
    // Selection and id are reset even when the parts are already hidden; only the visibility calls
    // are skipped.
    if (m_bPartsHidden)
        return;
    SetPartsVisible(false, false);
    m_bPartsHidden = true;
}
