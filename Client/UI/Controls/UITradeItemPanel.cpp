/*
 * Holds the five controls of a row, handed over by SetParts, and switches their state and colour
 * as one group.
 */
#include "Client/UI/Controls/UITradeItemPanel.h"

#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"

void CUITradeItemPanel::SetParts(CUISlot* slot, CUILabel* name, CUILabel* detail, CUILabel* fourth,
                                 CUINumberLabel* count)
{
    m_pSlot = slot;
    m_pName = name;
    m_pDetail = detail;
    m_pFourth = fourth;
    m_pCount = count;
}

// A single missing part leaves the whole row untouched, while SetLabelColour skips just the
// missing labels. Mode 0 also puts kTextColour back, so a colour set through SetLabelColour has to
// be set again afterwards.
void CUITradeItemPanel::SetGreyed(int32_t mode)
{
    if (!m_pSlot || !m_pName || !m_pDetail || !m_pFourth || !m_pCount || (mode != 0 && mode != 1))
        return;
    const bool grey = mode == 1;
    m_pSlot->SetDisabled(grey);
    CUILabel* labels[] = {m_pName, m_pDetail, m_pFourth, m_pCount};
    for (CUILabel* label : labels) {
        label->SetDisabled(grey);
        label->SetControlColour(grey ? kGreyColour : kTextColour);
    }
}

void CUITradeItemPanel::SetLabelColour(uint32_t colour)
{
    CUILabel* labels[] = {m_pName, m_pDetail, m_pFourth, m_pCount};
    for (CUILabel* label : labels)
        if (label)
            label->SetControlColour(colour);
}
