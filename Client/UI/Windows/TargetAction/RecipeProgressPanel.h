#pragma once
// The progress panel of the recipe window: the icon and name of the item being made, the count
// still to make, a gauge and the button that stops the run.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIGauge;
class CUIIconButton;
class CUILabel;
class CUITextButton;

class CRecipeProgressPanel : public CUIWindow {
public:
    static constexpr int kNameUnits = 32;

    CRecipeProgressPanel(int32_t classCode, int32_t id);

    // Builds the controls as children; the caller places the panel.
    void Build();

    // The gauge at 100 of 100.
    void SetFull();
    // The gauge from the running action's total and progress; the count label from text 906.
    void ShowState();
    // The item's icon (hidden when the item has no row) and its name.
    void ShowItem(int32_t itemId);

    CUIIconButton* GetIcon() const { return m_pIcon; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetCountLabel() const { return m_pCount; }
    CUIGauge* GetGauge() const { return m_pGauge; }
    CUITextButton* GetProgressButton() const { return m_pButton; }

private:
    CUIIconButton* m_pIcon = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pCount = nullptr;
    CUIGauge* m_pGauge = nullptr;
    CUITextButton* m_pButton = nullptr;
};
