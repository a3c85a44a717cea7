/*
 * Turns one of the player's counters into a band name, a gauge and a value and maximum pair. The
 * owner hands over the three parts and sets the counter index; Refresh then reads the counter and
 * passes it to ShowValue.
 */
#include "Client/UI/Windows/CodeLevel/BandGaugePanel.h"

#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"
#include "Client/UI/Windows/CodeLevel/CounterBands.h"

#include <string>

CBandGaugePanel::CBandGaugePanel()
{
    SetTypeCode(UI_CONTROL_SLOT);
}

void CBandGaugePanel::SetParts(CUILabel* name, CUIGauge* gauge, CUINumberLabel* number)
{
    m_pName = name;
    m_pGauge = gauge;
    m_pNumber = number;
}

void CBandGaugePanel::Refresh()
{
    ICodeLevelSource& source = GetCodeLevelSource();
    if (m_nCounterIndex == 0 || !source.HasPlayer())
        return;
    // Bits above the low byte are ignored: 0x103 shows counter 3, while 0x11A gives 26, out of
    // range, and shows 0.
    const int32_t n = m_nCounterIndex & 0xFF;
    ShowValue(n >= 1 && n <= kCounters ? source.GetCounter(n) : 0);
}

void CBandGaugePanel::ShowValue(int32_t value)
{
    if (m_pName == nullptr || m_pGauge == nullptr || m_pNumber == nullptr)
        return;
    const std::wstring name = GetCounterBandName(value);
    m_pName->SetText(name.c_str());
    const uint32_t most = GetCounterBandMax();
    m_pGauge->SetMaxFloat(static_cast<float>(most));
    m_pGauge->SetValue(value);
    m_pNumber->SetSecondUnsigned(most);
    m_pNumber->SetUnsignedValue(static_cast<uint32_t>(value));
}
