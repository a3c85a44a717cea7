#pragma once
// One cell of the raid formation grid as a card: the member's name, its rank, its mark icon and
// the check box that ticks it into the list. The formation controller fills the card bound to a
// cell and marks the card of the selected cell; the card remembers which member it shows.
#include "Client/UI/UIControl.h"

#include <cstdint>

class CUICheckBox;
class CUIImageButton;
class CUILabel;
class CUINumberLabel;

class CFormationMemberCard : public CUIControl {
public:
    CFormationMemberCard();

    // A member in a taken slot: name in its colour (taken over only when the card showed another
    // member), rank in white, the icon and the check box shown.
    void ShowMember(int32_t memberId, const wchar_t* name, CColor32 nameColour, int32_t rank, int iconImage,
                    bool ticked);
    // A line of text in the name's place (a reserved slot, a member of a slot not taken yet); the
    // rank, the icon and the check box are hidden.
    void ShowLine(const wchar_t* text, CColor32 colour);
    // An empty slot: the parts are hidden once and the card is unselected.
    void Clear();

    void SetCardSelected(bool selected) { m_bSelected = selected; }
    bool IsCardSelected() const { return m_bSelected; }
    int32_t GetShownMember() const { return m_nMemberId; }

    CUILabel* GetNameLabel() const { return m_pName; }
    CUINumberLabel* GetRankLabel() const { return m_pRank; }
    CUIImageButton* GetIcon() const { return m_pIcon; }
    CUICheckBox* GetCheckBox() const { return m_pCheck; }

private:
    void SetPartsVisible(bool name, bool rest);

    CUILabel* m_pName = nullptr;
    CUINumberLabel* m_pRank = nullptr;
    CUIImageButton* m_pIcon = nullptr;
    CUICheckBox* m_pCheck = nullptr;
    int32_t m_nMemberId = 0;
    bool m_bSelected = false;
    bool m_bPartsHidden = false;
};
