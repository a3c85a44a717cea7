#pragma once
// What the item windows read of the game beyond the item record: the own skill book and the own
// character the requirement lines compare with. The program installs the game's at game set-up;
// until then (and in tests that install nothing) there is no skill and no own character.
#include <cstdint>

class CSkillRecord;

class IItemTooltipContext {
public:
    virtual ~IItemTooltipContext() = default;
    // The skill book's record of the skill, or null.
    virtual const CSkillRecord* FindSkill(uint32_t skillId) const = 0;
    virtual bool HasOwnCharacter() const = 0;
    // Only asked while there is an own character.
    virtual int32_t GetOwnSex() const = 0;
    virtual int32_t GetOwnClass() const = 0;
    virtual int32_t GetOwnLevel() const = 0;
    virtual uint8_t GetOwnCodeByte(uint8_t code) const = 0;
};

// Never null: the fallback (no skills, no own character) when nothing is installed.
IItemTooltipContext& GetItemTooltipContext();
// Installs the context (null puts the fallback back); returns the previous one, null for the
// fallback.
IItemTooltipContext* SetItemTooltipContext(IItemTooltipContext* context);
