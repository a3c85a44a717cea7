// CLocalPlayer: the skill slot sets the player edits and what blocks a skill use (the casts
// themselves are in LocalPlayer_Casts.cpp).
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Data/SkillBook.h"

namespace {

constexpr int32_t kCountedSlots = 10;
constexpr uint32_t kCountingDownFlag = 0x4;
// Both bits must be set to count as resting; one alone does not block.
constexpr uint32_t kRestingBits = 0x300;
constexpr uint32_t kActingBit = 0x8000;

} // namespace

// Writes to the current slot page only. A slot or page out of range leaves the slots unchanged.
void CLocalPlayer::SetSlotSkill(int32_t slot, int32_t skillId, uint8_t level)
{
    if (slot < 0 || slot >= kSlotsPerPage || m_nSlotPage >= kSlotPages)
        return;
    m_anSlotSkills[m_nSlotPage][slot] = skillId;
    m_anSlotLevels[m_nSlotPage][slot] = level;
}

// Id and level move together, since the pair picks the level entry that holds a slot's countdown.
void CLocalPlayer::SwapSlots(int32_t slotA, int32_t slotB)
{
    if (slotA < 0 || slotA >= kSlotsPerPage || slotB < 0 || slotB >= kSlotsPerPage || m_nSlotPage >= kSlotPages)
        return;
    int32_t* ids = m_anSlotSkills[m_nSlotPage];
    uint8_t* levels = m_anSlotLevels[m_nSlotPage];
    const int32_t id = ids[slotA];
    const uint8_t level = levels[slotA];
    ids[slotA] = ids[slotB];
    levels[slotA] = levels[slotB];
    ids[slotB] = id;
    levels[slotB] = level;
}

// Searches every page, not just the current one, and empties each slot with this exact skill and
// level. Id 0 is refused because it marks an empty slot.
void CLocalPlayer::ClearSkillFromSlots(int32_t skillId, uint8_t level)
{
    if (skillId == 0 || level == 0)
        return;
    for (int page = 0; page < kSlotPages; ++page) {
        for (int slot = 0; slot < kSlotsPerPage; ++slot) {
            if (m_anSlotSkills[page][slot] == skillId && m_anSlotLevels[page][slot] == level) {
                m_anSlotSkills[page][slot] = 0;
                m_anSlotLevels[page][slot] = 0;
            }
        }
    }
}

// Reads the flag in each level entry rather than the countdown itself, so a countdown that is held
// does not count until the flag is set.
bool CLocalPlayer::IsAnySlotCountingDown() const
{
    IActorWorld& world = GetActorWorld();
    for (int32_t slot = 0; slot < kCountedSlots; ++slot) {
        const int32_t id = GetSlotSkillId(slot);
        if (id == 0)
            continue;
        if (const CSkillRecord* skill = world.FindSkill(id))
            if (skill->GetLevelEntry(GetSlotSkillLevel(slot)).nWord5 & kCountingDownFlag)
                return true;
    }
    return false;
}

// The first reason found wins: a resting player with a skill counting down gets 1, not 6. A result
// of 0 means nothing blocks.
int32_t CLocalPlayer::GetActionBlockCode() const
{
    if ((m_nStateWord & kRestingBits) == kRestingBits)
        return 1;
    if (IsAnySlotCountingDown())
        return 6;
    if (m_nStateWord & kActingBit)
        return 7;
    return 0;
}

int32_t CLocalPlayer::GetGroupSkill(int32_t index) const
{
    // An index outside 0 to 2 gives 0, the same as an empty group skill.
    return index >= 0 && index < 3 ? m_anGroupSkills[index] : 0;
}
