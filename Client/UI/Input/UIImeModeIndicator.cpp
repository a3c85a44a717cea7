/*
 * Turns the input method's open state, conversion bits and language into one mode number and shows
 * that mode's name in a label at the bottom-right corner of the screen. UpdateMode stores the mode
 * and UpdateText looks up the text for the stored value, so UpdateMode has to run first. Until
 * Build has created the label, UpdateText and Draw do nothing.
 */
#include "Client/UI/Input/UIImeModeIndicator.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Input/UIIme.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/UIServices.h"

namespace {

constexpr uint16_t kJapanese = 0x11;
constexpr uint32_t kNative = 0x1;
constexpr uint32_t kKatakana = 0x2;
constexpr uint32_t kFullShape = 0x8;
constexpr uint32_t kRoman = 0x10;

} // namespace

int32_t CUIImeModeIndicator::ComputeMode(bool bOpen, uint32_t conversion, uint16_t language, bool* pRoman)
{
    // Set before the language test, so roman can be reported while the mode is off.
    if (pRoman != nullptr)
        *pRoman = bOpen && (conversion & kRoman) != 0;
    // The low ten bits are the primary language, so 0x411 gives 0x11 whatever the sublanguage.
    if (!bOpen || (language & 0x3FF) != kJapanese)
        return UI_IME_MODE_OFF;
    conversion &= ~kRoman;
    const bool bNative = (conversion & kNative) != 0;
    const bool bKatakana = (conversion & kKatakana) != 0;
    // For Japanese, 0x19 loses the roman bit, leaves 0x9 and gives hiragana; 0x3 gives half-width
    // katakana. Katakana without the native bit counts as alphanumeric.
    if (conversion & kFullShape) {
        if (bNative && bKatakana)
            return UI_IME_MODE_FULL_KATAKANA;
        return bNative ? UI_IME_MODE_HIRAGANA : UI_IME_MODE_FULL_ALPHANUMERIC;
    }
    return bNative && bKatakana ? UI_IME_MODE_HALF_KATAKANA : UI_IME_MODE_HALF_ALPHANUMERIC;
}

int CUIImeModeIndicator::ModeTextId(int32_t mode)
{
    static constexpr int kIds[] = {280, 278, 279, 282, 281};
    // Hiragana (1) gives 278; off, unset and out-of-range values share 277.
    return mode >= 0 && mode < 5 ? kIds[mode] : 277;
}

bool CUIImeModeIndicator::Build()
{
    AddStyle(UI_STYLE_SCREEN_POS);
    SetSize(CUIPoint(140, 18));
    m_pLabel = new CUILabel();
    AddChild(m_pLabel);
    m_pLabel->SetSize(CUIPoint(140, 18));
    m_pLabel->SetFontStyle(1);
    m_pLabel->SetTextColour(CColor32(255, 255, 255, 255));
    m_pLabel->SetBackgroundColour(CColor32(0, 0, 0, 179));
    m_pLabel->SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
    m_pLabel->Show();
    return true;
}

void CUIImeModeIndicator::UpdateMode(CUIIme& ime)
{
    const bool bOpen = ime.IsOpen();
    uint32_t conversion = 0;
    if (bOpen) {
        ime.RefreshConversionStatus();
        ime.GetConversionStatus(&conversion, nullptr);
    }
    bool bRoman = false;
    m_nMode = ComputeMode(bOpen, conversion, ime.GetLanguage(), &bRoman);
    m_nRoman = bRoman ? 1 : 0;
}

void CUIImeModeIndicator::UpdateText(CUIIme& ime)
{
    if (m_pLabel == nullptr)
        return;
    if (!ime.HasContext()) {
        m_pLabel->ClearText();
        return;
    }
    m_pLabel->SetText(GetText3(ModeTextId(m_nMode)));
}

void CUIImeModeIndicator::Show()
{
    const IUIServices& services = GetUIServices();
    // Worked out at each Show: a 1920 by 1080 screen and a 140 by 18 pixel box give (1780, 1062).
    SetPosition(CUIPoint(float(services.GetScreenWidth()) - GetSize().GetPixelX(),
                         float(services.GetScreenHeight()) - GetSize().GetPixelY()));
    CUIControl::Show();
}

void CUIImeModeIndicator::Draw()
{
    if (m_pLabel != nullptr && m_pLabel->IsVisible())
        DrawBox(m_pLabel->GetPosition(), m_pLabel->GetSize(), CColor32(192, 192, 192, 192), CColor32());
}
