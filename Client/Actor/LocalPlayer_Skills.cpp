// CLocalPlayer: the skill slot sets the player edits, what blocks a skill use, and the own skill
// uses from the request to the server's answer.
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Data/SkillBook.h"

namespace {

// Slots 0 to 9 are the ones that can block a skill use and that receive the shared countdown.
constexpr int32_t kCountedSlots = 10;
constexpr uint32_t kCountingDownFlag = 0x4;
constexpr uint32_t kRestingBits = 0x300;
constexpr uint32_t kActingBit = 0x8000;
constexpr int32_t kClassAimedSkill = 2;

enum ETargetSlot : int32_t
{
    TARGET_ENGAGED = 0,
    TARGET_LAST = 1,
    TARGET_CURRENT = 2,
    TARGET_PREVIOUS = 3,
};

} // namespace

void CLocalPlayer::SetSlotSkill(int32_t slot, int32_t skillId, uint8_t level)
{
    // Edits go to the current page, so the page is checked along with the slot before either
    // indexes the arrays.
    if (slot < 0 || slot >= kSlotsPerPage || m_nSlotPage >= kSlotPages)
        return;
    m_anSlotSkills[m_nSlotPage][slot] = skillId;
    m_anSlotLevels[m_nSlotPage][slot] = level;
}

void CLocalPlayer::SwapSlots(int32_t slotA, int32_t slotB)
{
    if (slotA < 0 || slotA >= kSlotsPerPage || slotB < 0 || slotB >= kSlotsPerPage || m_nSlotPage >= kSlotPages)
        return;
    int32_t* ids = m_anSlotSkills[m_nSlotPage];
    uint8_t* levels = m_anSlotLevels[m_nSlotPage];
    // Id and level move together, since a slot is the pair of both; equal slots simply get their
    // own values back.
    const int32_t id = ids[slotA];
    const uint8_t level = levels[slotA];
    ids[slotA] = ids[slotB];
    levels[slotA] = levels[slotB];
    ids[slotB] = id;
    levels[slotB] = level;
}

void CLocalPlayer::ClearSkillFromSlots(int32_t skillId, uint8_t level)
{
    // Zero marks an empty slot, so there is nothing to clear for it.
    if (skillId == 0 || level == 0)
        return;
    // Searches all pages, unlike the edits above, and needs both id and level to match: the same
    // skill at another level keeps its slot.
    for (int page = 0; page < kSlotPages; ++page) {
        for (int slot = 0; slot < kSlotsPerPage; ++slot) {
            if (m_anSlotSkills[page][slot] == skillId && m_anSlotLevels[page][slot] == level) {
                m_anSlotSkills[page][slot] = 0;
                m_anSlotLevels[page][slot] = 0;
            }
        }
    }
}

bool CLocalPlayer::IsAnySlotCountingDown() const
{
    IActorWorld& world = GetActorWorld();
    for (int32_t slot = 0; slot < kCountedSlots; ++slot) {
        const int32_t id = GetSlotSkillId(slot);
        if (id == 0)
            continue;
        // A slot whose skill has no record is passed over and does not block.
        if (const CSkillRecord* skill = world.FindSkill(id))
            if (skill->GetLevelEntry(GetSlotSkillLevel(slot)).nWord5 & kCountingDownFlag)
                return true;
    }
    return false;
}

int32_t CLocalPlayer::GetActionBlockCode() const
{
    // The order sets which reason wins, and both resting bits must be set: state 0x8300 gives 1,
    // while 0x8100 falls through to the slot check and then gives 7.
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
    return index >= 0 && index < 3 ? m_anGroupSkills[index] : 0;
}

void CLocalPlayer::StartCast(const S_ACTION_COMMAND& command)
{
    const CSkillRecord* skill = GetActorWorld().FindSkill(command.nActionId);
    if (!skill)
        return;
    // The table holds tenths, so 25 becomes a cast time of 2.5 below. A skill without a positive
    // cast time starts no action here.
    const int32_t castTime = skill->GetLevelRow(command.nSubId).GetInt(1);
    if (castTime <= 0)
        return;
    CCharacter::StartAction(command, 100.0f, 1);
    m_fCastTime = static_cast<float>(castTime) * 0.1f;
    // Only an aimed skill used on somebody else changes the engaged target; no target or the own
    // id leaves it alone.
    if (command.nValue != 0 && command.nValue != GetId() && skill->GetMainRow().GetInt(3) == kClassAimedSkill)
        SetEngagedTarget(command.nValue);
}

void CLocalPlayer::ApplyCastTime(const S_ACTION_COMMAND& command, int32_t time, int32_t value, int32_t mode)
{
    const S_ACTION_COMMAND cmd = Complete(command);
    // Set before the skill lookup, so the command becomes the current action even when the own
    // skill is not found.
    SetCurrentAction(cmd);
    CSkillRecord* skill = GetActorWorld().FindOwnSkill(cmd.nActionId);
    if (!skill)
        return;
    if (mode == 1 || mode == 2) {
        S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(cmd.nSubId);
        // The skill's own countdown must be written before the shared one starts, which only
        // raises lower values. With value 30 and a shared 10, this skill keeps 30, while another
        // slot's skill standing at 4 goes up to 10.
        entry.fCountdown = static_cast<float>(value);
        entry.fStart = 0.0f;
        entry.nShared = 0;
        StartSharedCountdown(static_cast<float>(skill->GetLevelRow(cmd.nSubId).GetInt(3)));
    } else if (mode == 3) {
        // Mode 3 ignores the time passed in and takes the table's cast time, the same column
        // StartCast reads.
        time = skill->GetLevelRow(cmd.nSubId).GetInt(1);
    }
    m_fCastTime = static_cast<float>(time) * 0.1f;
    m_fCastCountdown = m_fCastTime;
}

void CLocalPlayer::StartSharedCountdown(float x)
{
    if (x <= 0.0f)
        return;
    IActorWorld& world = GetActorWorld();
    for (int32_t slot = 0; slot < kCountedSlots; ++slot) {
        const int32_t id = GetSlotSkillId(slot);
        if (id == 0)
            continue;
        CSkillRecord* skill = world.FindOwnSkill(id);
        if (!skill)
            continue;
        S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(GetSlotSkillLevel(slot));
        // A longer countdown is never shortened; an entry that is raised is marked as shared,
        // which tells it from one started by its own use.
        if (x > entry.fCountdown) {
            entry.fCountdown = x;
            entry.fStart = x;
            entry.nRunning = 0;
            entry.nShared = 1;
        }
    }
}

void CLocalPlayer::SetCurrentTarget(int32_t id)
{
    // Choosing the same target again must not overwrite the previous one: with current 5 and
    // previous 3, setting 5 keeps 3, and setting 8 makes the previous 5.
    if (id != m_anTargetIds[TARGET_CURRENT])
        m_anTargetIds[TARGET_PREVIOUS] = m_anTargetIds[TARGET_CURRENT];
    m_anTargetIds[TARGET_CURRENT] = id;
    m_anTargetIds[TARGET_LAST] = id;
}

void CLocalPlayer::SetEngagedTarget(int32_t id)
{
    // An engaged target also becomes the current and last one, so all three slots agree after this
    // call.
    m_anTargetIds[TARGET_ENGAGED] = id;
    SetCurrentTarget(id);
}
