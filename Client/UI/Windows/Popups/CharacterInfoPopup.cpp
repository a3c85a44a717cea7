/*
 * Keeps a small character card in step with the game. Build creates the icon, the level label and
 * two gauges, and sets the size that SetPosition reads to keep the card on the screen. While the
 * popup is not hidden and an id is set, UpdateState runs Refresh, which copies the character's
 * current values into the controls that exist. A failed lookup clears the id and so ends the
 * refreshing until another id is stored.
 */
#include "Client/UI/Windows/Popups/CharacterInfoPopup.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"

#include <new>

namespace {

CUIGauge* MakeGauge(CUIElement& parent, float y, int overlaySkin)
{
    auto* gauge = new (std::nothrow) CUIGauge();
    if (gauge == nullptr)
        return nullptr;
    parent.AddChild(gauge);
    gauge->SetSizeAndLayout(CUIPoint(80, 6));
    gauge->SetPosition(CUIPoint(37, y));
    gauge->SetFrameSkin(g_UIImageTable.GetFrameSkin(CCharacterInfoPopup::kGaugeFillSkin));
    gauge->SetOverlaySkin(g_UIImageTable.GetFrameSkin(overlaySkin));
    // The gauge starts full and stays so until Refresh brings the character's own values.
    gauge->SetMax(100);
    gauge->SetValue(100);
    gauge->SetTextVisible(0);
    return gauge;
}

// A gauge takes a maximum above 0 and a value inside 0..maximum; anything else leaves it.
void ShowPair(CUIGauge* gauge, int32_t value, int32_t maximum)
{
    if (gauge == nullptr)
        return;
    // The maximum goes first because the value is checked against it: 150 of 200 would be refused
    // while the gauge still held its initial 100.
    if (maximum > 0)
        gauge->SetMax(maximum);
    if (value >= 0 && float(value) <= gauge->GetMaximum())
        gauge->SetValue(value);
}

} // namespace

CCharacterInfoPopup::CCharacterInfoPopup() = default;

int CCharacterInfoPopup::Build()
{
    m_pIcon = new (std::nothrow) CUIImageButton();
    if (m_pIcon != nullptr) {
        AddChild(m_pIcon);
        m_pIcon->SetPosition(CUIPoint(5, 7));
        m_pIcon->SetIconById(kDefaultIcon, 30, 28);
        m_pIcon->SetSize(CUIPoint(30, 28));
    }
    m_pLevel = new (std::nothrow) CUILabel();
    if (m_pLevel != nullptr) {
        AddChild(m_pLevel);
        m_pLevel->SetPosition(CUIPoint(37, 5));
        m_pLevel->SetTextSize(14.0f);
    }
    m_pFirstGauge = MakeGauge(*this, 20, kFirstGaugeOverlaySkin);
    m_pSecondGauge = MakeGauge(*this, 27, kSecondGaugeOverlaySkin);
    SetSize(CUIPoint(kWidth, kHeight));
    return 1;
}

void CCharacterInfoPopup::SetPosition(const CUIPoint& pos)
{
    const IUIServices& services = GetUIServices();
    const float width = GetSize().GetPixelX(), height = GetSize().GetPixelY();
    const float screenWidth = float(services.GetScreenWidth()), screenHeight = float(services.GetScreenHeight());
    float x = pos.GetPixelX();
    // For a popup of 120 by 38 on a screen of 800 by 600, a point at x 750 would end at 870, so x
    // becomes 679.
    if (x + width > screenWidth)
        x = screenWidth - width - 1.0f;
    float y = pos.GetPixelY() + 25.0f;
    // On that screen a point at y 560 gives 585, and 585 + 38 + 26 = 649 is too low, so the popup
    // goes above the point at 516.
    if (y + height + 26.0f > screenHeight)
        y = pos.GetPixelY() - height - 6.0f;
    CUIPanel::SetPosition(CUIPoint(x, y));
}

void CCharacterInfoPopup::Refresh()
{
    S_POPUP_CHARACTER c;
    if (!GetPopupGameSource().FindCharacter(m_nCharacterId, c)) {
        // The character left: nothing more to follow; the panel update hides the popup once
        // the element it serves is gone.
        m_nCharacterId = 0;
        return;
    }
    if (m_pLevel != nullptr) {
        wchar_t text[64];
        FormatText(text, GetText3(kLevelText), c.nLevel);
        m_pLevel->SetText(text);
        m_pLevel->FitToText();
    }
    if (m_pIcon != nullptr) {
        // Classes 1 to 6 give icons 240 to 245 and kind-3 bytes 1 to 8 give 1555 to 1562; a
        // character that is neither a player nor of kind 3 keeps the icon already shown.
        if (c.bPlayer)
            m_pIcon->SetIconById(c.nClass >= 1 && c.nClass <= 6 ? kClassIconBase + c.nClass : kOtherClassIcon, 30, 28);
        else if (c.bKind3 && c.nTypeByte >= 1 && c.nTypeByte <= 8)
            m_pIcon->SetIconById(kAppearanceIconBase + c.nTypeByte, 30, 28);
        else if (c.bKind3)
            m_pIcon->ClearIcon();
    }
    ShowPair(m_pFirstGauge, c.nLife, c.nLifeMax);
    ShowPair(m_pSecondGauge, c.nSecond, c.nSecondMax);
}

void CCharacterInfoPopup::UpdateState()
{
    if (!IsOwnHidden() && m_nCharacterId != 0)
        Refresh();
    CUIPanel::UpdateState();
}
