#pragma once
// The window that asks for an amount inside a range: its OK button is enabled only while the
// typed amount lies in the range, which a label shows as a pair. Its owner builds the parts.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUINumberEditBox;
class CUINumberLabel;

class CUIAmountWindow : public CUIWindow {
public:
    using CUIWindow::CUIWindow;

    void SetParts(CUINumberEditBox* field, CUIElement* okButton, CUINumberLabel* rangeLabel);
    // A maximum below the minimum becomes the minimum.
    void SetRange(uint32_t minimum, uint32_t maximum);
    void CheckAmount();
    void SetAmount(int32_t n);

    uint32_t GetMinimum() const { return m_nMinimum; }
    uint32_t GetMaximum() const { return m_nMaximum; }

private:
    CUINumberEditBox* m_pField = nullptr;
    CUIElement* m_pOk = nullptr;
    CUINumberLabel* m_pRange = nullptr;
    uint32_t m_nMinimum = 0;
    uint32_t m_nMaximum = 0;
};
