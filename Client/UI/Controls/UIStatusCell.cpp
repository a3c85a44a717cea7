/*
 * Reads columns 4 and 2 of a skill's main row, leaving both outputs untouched when the skill or
 * its row is missing.
 */
#include "Client/UI/Controls/UIStatusCell.h"

#include "Client/Data/SkillBook.h"

bool CSkillBookEffectSkills::GetEffectSkill(int32_t skillId, int32_t* pKind, int32_t* pIconCode) const
{
    const CSkillRecord* record = m_Book.FindSkill(static_cast<uint32_t>(skillId));
    if (record == nullptr || !record->GetMainRow().IsValid())
        return false;
    // Either pointer may be null.
    if (pKind) *pKind = record->GetMainRow().GetInt(4);
    if (pIconCode) *pIconCode = record->GetMainRow().GetInt(2);
    return true;
}
