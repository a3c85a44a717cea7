#pragma once
// The popup of kind 7: a character's icon, level and two gauges (life and the second value),
// refreshed every frame from the character whose id its owner stored, and placed below (or
// above) the point it is shown at so that it stays on the screen.
#include "Client/UI/UIPanel.h"

#include <cstdint>

class CUIGauge;
class CUIImageButton;
class CUILabel;

class CCharacterInfoPopup : public CUIPanel {
public:
    static constexpr float kWidth = 120.0f;
    static constexpr float kHeight = 38.0f;
    static constexpr int kLevelText = 568;
    static constexpr int kDefaultIcon = 240;
    static constexpr int kClassIconBase = 239;      // + class 1..6
    static constexpr int kOtherClassIcon = 246;
    static constexpr int kAppearanceIconBase = 1554; // + appearance byte 1..8
    static constexpr int kGaugeFillSkin = 154;
    static constexpr int kFirstGaugeOverlaySkin = 157;
    static constexpr int kSecondGaugeOverlaySkin = 155;

    CCharacterInfoPopup();

    int Build();
    void UpdateState() override;
    // Keeps the popup on the screen: 25 pixels below the point, or above it when it would pass
    // the bottom; moved left when it would pass the right edge.
    void SetPosition(const CUIPoint& pos) override;

    void SetCharacterId(int32_t id) { m_nCharacterId = id; }
    int32_t GetCharacterId() const { return m_nCharacterId; }
    CUIImageButton* GetIcon() const { return m_pIcon; }
    CUILabel* GetLevelLabel() const { return m_pLevel; }
    CUIGauge* GetGauge(int i) const { return i == 0 ? m_pFirstGauge : i == 1 ? m_pSecondGauge : nullptr; }

private:
    void Refresh();

    int32_t m_nCharacterId = 0;
    CUIImageButton* m_pIcon = nullptr;
    CUILabel* m_pLevel = nullptr;
    CUIGauge* m_pFirstGauge = nullptr;
    CUIGauge* m_pSecondGauge = nullptr;
};
