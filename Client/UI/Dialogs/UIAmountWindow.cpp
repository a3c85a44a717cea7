/*
 * Keeps an inclusive range and switches the OK button by comparing the field's number with it.
 * SetRange does not recheck the amount, so CheckAmount or SetAmount has to follow it.
 */
#include "Client/UI/Dialogs/UIAmountWindow.h"

#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UINumberLabel.h"

void CUIAmountWindow::SetParts(CUINumberEditBox* field, CUIElement* okButton, CUINumberLabel* rangeLabel)
{
    m_pField = field;
    m_pOk = okButton;
    m_pRange = rangeLabel;
}

void CUIAmountWindow::SetRange(uint32_t minimum, uint32_t maximum)
{
    m_nMinimum = minimum;
    m_nMaximum = maximum < minimum ? minimum : maximum;
    if (m_pRange != nullptr) {
        m_pRange->SetUnsignedValue(m_nMinimum);
        m_pRange->SetSecondUnsigned(m_nMaximum);
    }
}

void CUIAmountWindow::CheckAmount()
{
    if (m_pOk == nullptr)
        return;
    // The comparison runs on signed 64-bit values: as a uint32_t, -1 would become 4294967295 and
    // pass a minimum of 0. Without a field the amount counts as 0.
    const int64_t n = m_pField != nullptr ? m_pField->GetInt() : 0;
    const bool inRange = int64_t(m_nMinimum) <= n && n <= int64_t(m_nMaximum);
    if (inRange) {
        if (m_pOk->GetStateWord() & UI_WORD_DISABLED)
            m_pOk->SetDisabled(false);
    } else {
        m_pOk->SetDisabled(true);
    }
}

void CUIAmountWindow::SetAmount(int32_t n)
{
    if (m_pField == nullptr)
        return;
    m_pField->SetInt(n);
    CheckAmount();
}
