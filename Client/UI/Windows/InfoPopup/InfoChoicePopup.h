#pragma once
// Kind 1 of the info popup: the prompt over one button per choice of the record's choice string
// (at most eight, at least 180 wide) and a Cancel button of the same size.
#include "Client/UI/Windows/InfoPopup/InfoPopupContent.h"

class CInfoChoicePopup : public CInfoPopupContent {
public:
    static constexpr int kMaxChoices = 8;
    static constexpr int32_t kCommandChoice = 0x40013;

    CInfoChoicePopup(int32_t classCode, int32_t id) : CInfoPopupContent(classCode, id) {}
    bool Fill(IInfoPopupSource& source) override;
    void PrintRects() const override;
    void OnDestroy() override;

    int GetChoiceCount() const { return m_nChoices; }
    CUITextButton* GetChoiceButton(int i) const { return i >= 0 && i < m_nChoices ? m_apButtons[i] : nullptr; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

private:
    int m_nChoices = 0;
    CUITextButton* m_apButtons[kMaxChoices] = {};
    CUITextButton* m_pCancel = nullptr;
};
