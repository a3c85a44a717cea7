#pragma once
// One item row of the trade window: an item slot and four labels that are greyed out together
// when the count reaches 0.
#include "Client/UI/UIControl.h"

#include <cstdint>

class CUILabel;
class CUINumberLabel;
class CUISlot;

class CUITradeItemPanel : public CUIControl {
public:
    static constexpr uint32_t kTextColour = 0xFFFFF8D0u;
    static constexpr uint32_t kGreyColour = 0xFFC0C0C0u;

    void SetParts(CUISlot* slot, CUILabel* name, CUILabel* detail, CUILabel* fourth, CUINumberLabel* count);
    // Mode 0 enables the row, mode 1 greys it out; other modes change nothing.
    void SetGreyed(int32_t mode);
    // Sets the text colour of the four labels alone, leaving them enabled.
    void SetLabelColour(uint32_t colour);

    CUISlot* GetSlotPart() const { return m_pSlot; }
    CUILabel* GetNamePart() const { return m_pName; }
    CUILabel* GetDetailPart() const { return m_pDetail; }
    CUINumberLabel* GetCountPart() const { return m_pCount; }

private:
    CUISlot* m_pSlot = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pDetail = nullptr;
    CUILabel* m_pFourth = nullptr;
    CUINumberLabel* m_pCount = nullptr;
};
