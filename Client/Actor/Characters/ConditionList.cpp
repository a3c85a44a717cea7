/*
 * Keeps an actor's timed conditions in a fixed array whose index is the slot. Lookups, ticking and
 * class counts stop at the count, so an entry at or past it is not seen by them. Running out of
 * time does not remove a condition: Tick leaves it at 0 until Remove is called. Returned pointers
 * lead into the array, so a later Add or Remove can put another condition behind them.
 */
#include "Client/Actor/Characters/ConditionList.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Data/SkillBook.h"

void CConditionList::Clear()
{
    for (S_CONDITION& entry : m_aEntries)
        entry = S_CONDITION();
    m_nCount = 0;
}

void CConditionList::Add(uint32_t slot, int32_t skillId, uint8_t level, int16_t duration)
{
    if (slot >= static_cast<uint32_t>(kCapacity))
        return;
    S_CONDITION& entry = m_aEntries[slot];
    const bool inUse = entry.nSkillId != 0;
    if (!inUse && m_nCount >= kCapacity)
        return;
    entry = S_CONDITION();
    entry.nSkillId = skillId;
    entry.fRemaining = static_cast<float>(duration);
    entry.nLevel = level;
    if (!inUse)
        ++m_nCount;
}

void CConditionList::Remove(uint8_t slot)
{
    const int index = slot & 0x7F;
    if (index >= kCapacity || m_nCount == 0)
        return;
    // Lowered first so that it indexes the last entry: with 5 in use, removing slot 1 copies entry
    // 4 into 1 and frees 4. The moved condition answers to a new slot from then on.
    --m_nCount;
    if ((slot & 0x80) == 0) {
        m_aEntries[index] = m_aEntries[m_nCount];
        m_aEntries[m_nCount] = S_CONDITION();
        m_aEntries[m_nCount].nFreeMarker = 255;
    } else {
        m_aEntries[index] = S_CONDITION();
        m_aEntries[index].nFreeMarker = 255;
    }
}

S_CONDITION* CConditionList::Find(int32_t skillId)
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_aEntries[i].nSkillId == skillId)
            return &m_aEntries[i];
    return nullptr;
}

S_CONDITION* CConditionList::GetEntry(int32_t index)
{
    return index >= 0 && index < m_nCount ? &m_aEntries[index] : nullptr;
}

S_CONDITION* CConditionList::GetEntryBySlot(int32_t slot)
{
    const int index = slot & 0x7F;
    return index < kCapacity && index < m_nCount ? &m_aEntries[index] : nullptr;
}

void CConditionList::Tick(float seconds)
{
    for (int i = 0; i < m_nCount; ++i) {
        S_CONDITION& entry = m_aEntries[i];
        // An entry that starts at 0 or below is left as it is.
        if (entry.fRemaining > 0.0f) {
            entry.fRemaining -= seconds;
            if (entry.fRemaining < 0.0f)
                entry.fRemaining = 0.0f;
        }
    }
}

int32_t CConditionList::CountClass(int32_t value) const
{
    const IActorWorld& world = GetActorWorld();
    int32_t count = 0;
    for (int i = 0; i < m_nCount; ++i) {
        if (m_aEntries[i].nSkillId == 0)
            continue;
        const CSkillRecord* skill = world.FindSkill(m_aEntries[i].nSkillId);
        if (skill && skill->GetMainRow().IsValid() && skill->GetMainRow().GetInt(4) == value)
            ++count;
    }
    return count;
}
