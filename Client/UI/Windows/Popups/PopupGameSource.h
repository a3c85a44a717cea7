#pragma once
// What the popup windows read of the game: characters by id (the character popup), the own
// player's requirement byte (the table-entry popup) and the skill book (the skill popup). The
// program installs its source at game set-up; the default knows no character, no player and no
// skill book.
#include <cstdint>

class CSkillBook;

// A character as the character popup shows it.
struct S_POPUP_CHARACTER {
    int32_t nLevel = 0;
    int32_t bPlayer = 0;       // a player character (the own player too)
    int32_t bKind3 = 0;        // a non-player character of kind 3
    int32_t nClass = 0;        // player characters: 1..6
    int32_t nTypeByte = 0;     // kind-3 characters: the appearance byte 1..8
    int32_t nLife = 0;
    int32_t nLifeMax = 0;
    int32_t nSecond = 0;       // the second gauge pair
    int32_t nSecondMax = 0;
};

class IPopupGameSource {
public:
    virtual ~IPopupGameSource() = default;

    // False when no character has this id.
    virtual bool FindCharacter(int32_t /*id*/, S_POPUP_CHARACTER& /*out*/) { return false; }
    // False when there is no own player.
    virtual bool GetOwnRequirementByte(uint8_t& /*value*/) { return false; }
    // Null when there is none.
    virtual const CSkillBook* GetSkillBook() { return nullptr; }
    // The own player's level in a skill category code; false when there is no own player.
    virtual bool GetOwnCodeByte(int32_t /*category*/, uint8_t& /*value*/) { return false; }
    // The own player's percentage that scales a skill's first value; false without a player.
    virtual bool GetOwnSkillRate(int32_t& /*percent*/) { return false; }
};

// The source in force; never null.
IPopupGameSource& GetPopupGameSource();
// Installs the source (null restores the default); returns the previous one.
IPopupGameSource* SetPopupGameSource(IPopupGameSource* pSource);
