#pragma once
// The relation declaration window (type code 43): the other clan's name, two number choices and
// the relation choice between them, and a confirm button. Opening it fills the first number
// choice from the relation choice's row of data table 0x5A1D3C79 (its column 7, then five less
// each step while above 4) and the second with 40 down to 5.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIComboBox;
class CUIEditBox;
class CUITextButton;

class CClanRelationDeclareWindow : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 43;
    static constexpr int kRelationColumn = 7;
    static constexpr int kNameUnits = 11;

    CClanRelationDeclareWindow(int32_t classCode, int32_t id);

    // Builds the name field, the three choices and the confirm button as children.
    void Build();
    void Open();

    // The name entered, and the selected entry ids of the count choice A, the relation choice and
    // count choice B (0 when nothing is chosen).
    const wchar_t* GetEnteredName() const;
    int32_t GetChoiceValue(int n) const;

    CUIEditBox* GetNameField() const { return m_pName; }
    CUIComboBox* GetCountChoiceA() const { return m_pCountA; }
    CUIComboBox* GetRelationChoice() const { return m_pRelation; }
    CUIComboBox* GetCountChoiceB() const { return m_pCountB; }
    CUITextButton* GetConfirmButton() const { return m_pConfirm; }

private:
    CUIEditBox* m_pName = nullptr;
    CUIComboBox* m_pCountA = nullptr;
    CUIComboBox* m_pRelation = nullptr;
    CUIComboBox* m_pCountB = nullptr;
    CUITextButton* m_pConfirm = nullptr;
};
