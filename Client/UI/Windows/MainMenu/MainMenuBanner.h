#pragma once
// The banner (8, 0x40027) at the bottom of the main menu: one picture with a centred label that
// names the pre-game window in front (login, world list, server list).
#include "Client/UI/UIWindow.h"

class CUILabel;

class CMainMenuBanner : public CUIWindow {
public:
    static constexpr int kImage = 1751;
    static constexpr float kRaise = 56.0f;

    CMainMenuBanner();
    ~CMainMenuBanner() override;

    void Build();
    // Bottom-centre on the screen's bottom centre, raised by kRaise pixels.
    void Place();
    // Text id of text table 2.
    void SetText(int textId);
    CUILabel* GetLabel() const { return m_pLabel; }

private:
    CUILabel* m_pLabel = nullptr;
};
