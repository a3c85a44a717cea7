#pragma once
// The select screen's small panel (window 0x4000E) with the chosen character's map and number.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUILabel;
class CUINumberLabel;

class CCharacterInfoPanel : public CUIWindow {
public:
    CCharacterInfoPanel();

    bool Build();
    // The map name of the character's location (kept when the map-name table has no row for
    // it) and the number the character keeps after its location code.
    void Fill(uint32_t characterId);

    CUILabel* GetMapLabel() const { return m_pMap; }
    CUINumberLabel* GetNumberLabel() const { return m_pNumber; }

private:
    CUILabel* m_pMap = nullptr;
    CUINumberLabel* m_pNumber = nullptr;
};
