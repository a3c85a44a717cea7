#pragma once
// The skill book's view of the own player: the game state's local player, its code bytes, range
// bonus and money, and the system messages of the UI manager.
#include "Client/Data/SkillBook.h"

class CGameSkillBookPlayer : public ISkillBookPlayer {
public:
    bool HasOwnPlayer() const override;
    uint8_t GetCodeByte(uint8_t category) const override;
    int16_t GetBonusValue() const override;
    // The money pays for the slot's use.
    void SubtractPoolValue(uint32_t value) override;
    // Text <number> of text table 3 with the own name and the value, as a system message.
    void PrintSystemMessage(int number, uint32_t value) override;
};
