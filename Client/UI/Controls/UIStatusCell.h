#pragma once
// The cells of the grids that show effect lists (buffs and debuffs): slot cells that remember
// the effect id and the value they show, filled from the effect list the game state keeps.
#include "Client/UI/Controls/UISlot.h"

#include <cstddef>
#include <cstdint>

class CSkillBook;

// The effect list as the game state keeps it: 30 entries of 20 bytes, then the count.
struct S_UI_EFFECT_ENTRY {
    int32_t nEffectId;   // +0 a skill id of the skill book
    float fValue;        // +4
    uint8_t abRest[12];  // +8
};
static_assert(sizeof(S_UI_EFFECT_ENTRY) == 20, "an effect entry is 20 bytes");

struct S_UI_EFFECT_LIST {
    static constexpr int32_t kCapacity = 30;
    S_UI_EFFECT_ENTRY aEntries[kCapacity];  // +0
    int32_t nCount;                         // +600, filled by the server: not trusted
};
static_assert(offsetof(S_UI_EFFECT_LIST, nCount) == 600, "the count follows the 30 entries");

// What the fill reads of an effect's skill: column 4 of its main row (1 or 2 selects the grid)
// and column 2 (its icon code). False when the skill book has no such skill.
class IUIEffectSkills {
public:
    virtual ~IUIEffectSkills() = default;
    virtual bool GetEffectSkill(int32_t skillId, int32_t* pKind, int32_t* pIconCode) const = 0;
};

// The lookup over the program's skill book.
class CSkillBookEffectSkills : public IUIEffectSkills {
public:
    explicit CSkillBookEffectSkills(const CSkillBook& book) : m_Book(book) {}
    bool GetEffectSkill(int32_t skillId, int32_t* pKind, int32_t* pIconCode) const override;

private:
    const CSkillBook& m_Book;
};

class CUIStatusCell : public CUISlot {
public:
    int32_t GetEffectId() const { return m_nEffectId; }
    void SetEffectId(int32_t id) { m_nEffectId = id; }
    int32_t GetShownValue() const { return m_nShownValue; }
    void SetShownValue(int32_t value) { m_nShownValue = value; }

private:
    int32_t m_nEffectId = 0;
    int32_t m_nSpare = 0;
    int32_t m_nShownValue = 0;
};
