#pragma once
// What the popup windows read of the game state: characters by id, the own player's level byte
// as its requirement byte, and the game state's skill book.
#include "Client/UI/Windows/Popups/PopupGameSource.h"

class CGamePopupSource : public IPopupGameSource {
public:
    bool FindCharacter(int32_t id, S_POPUP_CHARACTER& out) override;
    bool GetOwnRequirementByte(uint8_t& value) override;
    const CSkillBook* GetSkillBook() override;
    bool GetOwnCodeByte(int32_t category, uint8_t& value) override;
    bool GetOwnSkillRate(int32_t& percent) override;
};

// Installs the source and the popup windows' maker for the popup host (and removes them again).
void InstallGamePopupWindows();
void RemoveGamePopupWindows();
