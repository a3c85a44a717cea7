#pragma once
// The panel the category-list controller (0x5001A) refreshes under its slot binding: one of the
// own player's 25 counters with the name of the band that holds its value, a gauge scaled to the
// largest band bound, and the pair value / maximum. It carries the slot type code, which is what
// the controller looks for. The owner builds the three parts (children it has created).
#include "Client/UI/UIControl.h"

#include <cstdint>

class CUIGauge;
class CUILabel;
class CUINumberLabel;

class CBandGaugePanel : public CUIControl {
public:
    static constexpr int kCounters = 25;

    CBandGaugePanel();

    void SetParts(CUILabel* name, CUIGauge* gauge, CUINumberLabel* number);
    // 0 = none; the low byte names the counter, 1..25.
    void SetCounterIndex(int32_t index) { m_nCounterIndex = index; }
    int32_t GetCounterIndex() const { return m_nCounterIndex; }

    // Shows the counter the index names (0 for a low byte outside 1..25); nothing for index 0 or
    // without the own player.
    void Refresh();
    // Nothing unless all three parts exist.
    void ShowValue(int32_t value);

private:
    CUILabel* m_pName = nullptr;
    CUIGauge* m_pGauge = nullptr;
    CUINumberLabel* m_pNumber = nullptr;
    int32_t m_nCounterIndex = 0;
};
