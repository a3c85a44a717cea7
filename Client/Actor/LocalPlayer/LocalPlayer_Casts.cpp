// CLocalPlayer: the own player's casts, their countdowns and the slot countdowns they start.
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/MobileActor/ActionMotions.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Base/EventBus.h"
#include "Client/Data/SkillBook.h"

namespace {

constexpr int32_t kCountedSlots = 10;
constexpr uint32_t kCountingDownFlag = 0x4;

} // namespace

// Both bounds are exclusive: ids 20001 to 20999 match, 20000 and 21000 do not.
bool CActiveActor::HasConditionIn20000s() const
{
    for (int32_t i = 0; i < m_Conditions.GetCount(); ++i) {
        const S_CONDITION* entry = m_Conditions.GetEntry(i);
        if (entry && entry->nSkillId > 20000 && entry->nSkillId < 21000)
            return true;
    }
    return false;
}

// The same test for ids 25001 to 25999.
bool CActiveActor::HasConditionIn25000s() const
{
    for (int32_t i = 0; i < m_Conditions.GetCount(); ++i) {
        const S_CONDITION* entry = m_Conditions.GetEntry(i);
        if (entry && entry->nSkillId > 25000 && entry->nSkillId < 26000)
            return true;
    }
    return false;
}

// A zero field in a command means "as in the current action". With current action id 300 and sub
// id 2, a command with id 0 and sub id 5 comes out as 300 and 5.
S_ACTION_COMMAND CLocalPlayer::Complete(const S_ACTION_COMMAND& command) const
{
    S_ACTION_COMMAND out = command;
    const S_ACTION_COMMAND& current = GetCurrentAction();
    if (out.nType == 0)
        out.nType = current.nType;
    if (out.nActionId == 0)
        out.nActionId = current.nActionId;
    if (out.nSubId == 0)
        out.nSubId = current.nSubId;
    return out;
}

// Clears the countdowns of the counted slots, except the slot with this very skill and level. The
// same skill at another level is a different entry and is cleared too.
void CLocalPlayer::ResetOtherSlots(int32_t skillId, uint8_t level)
{
    IActorWorld& world = GetActorWorld();
    for (int32_t slot = 0; slot < kCountedSlots; ++slot) {
        const int32_t id = GetSlotSkillId(slot);
        const uint8_t slotLevel = GetSlotSkillLevel(slot);
        if (id == 0 || (id == skillId && slotLevel == level))
            continue;
        CSkillRecord* skill = world.FindOwnSkill(id);
        if (!skill)
            continue;
        S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(slotLevel);
        // An entry whose flag says it is already counting down is kept, so only countdowns still
        // held back are dropped.
        if ((entry.nWord5 & kCountingDownFlag) == 0) {
            entry.fCountdown = 0.0f;
            entry.fStart = 0.0f;
            entry.nShared = 0;
        }
    }
}

// Releases the countdowns that StartSharedCountdown set but held with nRunning at 0;
// UpdateSlotState lowers a countdown only while nRunning is set.
void CLocalPlayer::RunOtherSlots(int32_t skillId, uint8_t level)
{
    IActorWorld& world = GetActorWorld();
    for (int32_t slot = 0; slot < kCountedSlots; ++slot) {
        const int32_t id = GetSlotSkillId(slot);
        const uint8_t slotLevel = GetSlotSkillLevel(slot);
        if (id == 0 || (id == skillId && slotLevel == level))
            continue;
        if (CSkillRecord* skill = world.FindOwnSkill(id))
            skill->GetLevelEntry(slotLevel).nRunning = 1;
    }
}

// The base class starts the action only for special action ids and variants 2 and 3. For an own
// skill the cast countdown is then armed from m_fCastTime, which ApplyCastTime or StartCast has
// set before.
void CLocalPlayer::StartAction(const S_ACTION_COMMAND& command, float time, int32_t variant)
{
    const S_ACTION_COMMAND cmd = Complete(command);
    if (IsSpecialActionId(cmd.nActionId) || variant == 2 || variant == 3)
        CCharacter::StartAction(cmd, time, variant);
    if (CSkillRecord* skill = GetActorWorld().FindOwnSkill(cmd.nActionId)) {
        m_fCastCountdown = m_fCastTime;
        // The skill's own countdown is held during the cast; EndAction or ApplyActionResult lets
        // it run.
        skill->GetLevelEntry(cmd.nSubId).nRunning = 0;
    }
}

void CLocalPlayer::EndAction(const S_ACTION_COMMAND& command, int32_t mode)
{
    // Completed before the base call, so the steps below keep the same ids even if the base
    // changes the current action.
    const S_ACTION_COMMAND cmd = Complete(command);
    CCharacter::EndAction(cmd, mode);
    m_fCastTime = 0.0f;
    m_fCastCountdown = 0.0f;
    // Commands of type 4 leave the skill countdowns alone; the cast timers are cleared either way.
    CSkillRecord* skill = cmd.nType == 4 ? nullptr : GetActorWorld().FindOwnSkill(cmd.nActionId);
    if (skill) {
        // ResetOtherSlots skips this skill and level, so its entry is cleared separately below.
        // The reset comes before RunOtherSlots, so countdowns held for this cast are dropped
        // rather than started.
        ResetOtherSlots(cmd.nActionId, cmd.nSubId);
        S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(cmd.nSubId);
        entry.fCountdown = 0.0f;
        entry.fStart = 0.0f;
        entry.nShared = 0;
        RunOtherSlots(cmd.nActionId, cmd.nSubId);
        entry.nRunning = 1;
        g_EventBus.Fire(kEventSkillActionEnded, 0);
    }
    FinishOwnAction(cmd.nActionId);
}

void CLocalPlayer::ApplyActionResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c,
                                     int32_t duration)
{
    const S_ACTION_COMMAND cmd = Complete(command);
    CPlayerCharacter::ApplyActionResult(cmd, a, b, c, duration);
    if (CSkillRecord* skill = GetActorWorld().FindOwnSkill(cmd.nActionId)) {
        const int32_t type = skill->GetMainRow().GetInt(3);
        // Skills whose main column 3 is 51 to 57 do not release any countdown here; the cast
        // timers still end.
        if (type < 51 || type > 57) {
            RunOtherSlots(cmd.nActionId, cmd.nSubId);
            skill->GetLevelEntry(cmd.nSubId).nRunning = 1;
        }
    }
    m_fCastTime = 0.0f;
    m_fCastCountdown = 0.0f;
    FinishOwnAction(cmd.nActionId);
    g_EventBus.Fire(kEventSkillActionChanged, 0);
}

void CLocalPlayer::FinishOwnAction(int32_t actionId)
{
    // The player control goes on from the action (an engaged attack-follows again), and an item
    // use waiting for this skill is over, so the next item may be used.
    g_PlayerController.OnActionMoveEnded();
    GetActorWorld().TakeOwnPendingUse(actionId);
}

// Puts the same countdown on the skills in the counted slots, held until RunOtherSlots releases
// it.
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
        // A shared countdown only lengthens: with x = 5, an entry at 3 goes to 5 and one at 8
        // stays untouched.
        if (x > entry.fCountdown) {
            entry.fCountdown = x;
            entry.fStart = x;
            entry.nRunning = 0;
            entry.nShared = 1;
        }
    }
}

void CLocalPlayer::ApplyCastTime(const S_ACTION_COMMAND& command, int32_t time, int32_t value, int32_t mode)
{
    const S_ACTION_COMMAND cmd = Complete(command);
    // Stored first, so that later commands with zero fields are completed from this action.
    SetCurrentAction(cmd);
    if (CSkillRecord* skill = GetActorWorld().FindOwnSkill(cmd.nActionId)) {
        const CTableRowRef level = skill->GetLevelRow(cmd.nSubId);
        if (mode == 1 || mode == 2) {
            S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(cmd.nSubId);
            entry.fCountdown = static_cast<float>(value);
            entry.fStart = 0.0f;
            entry.nShared = 0;
            // This runs after the own entry is set because it visits this skill's slot as well,
            // and the longer countdown wins: a value of 4 with a shared 6 in column 3 ends at 6.
            StartSharedCountdown(static_cast<float>(level.GetInt(3)));
        } else if (mode == 3) {
            // Mode 3 ignores the time passed in and takes the one from the level row.
            time = level.GetInt(1);
        }
    }
    // The time comes in tenths: 25 gives a cast time of 2.5.
    m_fCastTime = static_cast<float>(time) * 0.1f;
    m_fCastCountdown = m_fCastTime;
}

// Begins a cast locally from the level row's time in tenths. An unknown skill or a time of 0 or
// less starts nothing. The command is used as given, without filling zero fields from the current
// action.
void CLocalPlayer::StartCast(const S_ACTION_COMMAND& command)
{
    CSkillRecord* skill = GetActorWorld().FindOwnSkill(command.nActionId);
    if (!skill)
        return;
    const int32_t tenths = skill->GetLevelRow(command.nSubId).GetInt(1);
    if (tenths <= 0)
        return;
    CCharacter::StartAction(command, 100.0f, 1);
    m_fCastTime = static_cast<float>(tenths) * 0.1f;
    const int32_t target = command.nValue;
    // Only a target other than the own player, for a skill with 2 in main column 3, becomes the
    // engaged target.
    if (target != 0 && target != GetId() && skill->GetMainRow().GetInt(3) == 2) {
        // Only the ids: the target record's engaged word is left to the attack itself.
        m_anTargetIds[TARGET_ENGAGED] = target;
        SetCurrentTarget(target);
    }
}

void CLocalPlayer::SetConditions(int32_t sourceId, const int32_t* slots, const uint16_t* skillIds,
                                 const uint8_t* levels, const uint16_t* values, uint32_t count, int32_t type,
                                 int32_t add)
{
    CPlayerCharacter::SetConditions(sourceId, slots, skillIds, levels, values, count, type, add);
    // Only the first id of the list is tested, and only when conditions are added.
    if (add && count > 0 && skillIds && IsSpecialActionId(skillIds[0]))
        g_PlayerController.RequestPositionSync();
}

// Choosing 7 and then 9 leaves current and last at 9 and previous at 7. Choosing 9 again changes
// nothing, as an unchanged id must not overwrite the previous target.
void CLocalPlayer::SetCurrentTarget(int32_t id)
{
    const int32_t old = m_anTargetIds[TARGET_CURRENT];
    m_anTargetIds[TARGET_CURRENT] = id;
    m_anTargetIds[TARGET_LAST] = id;
    if (id != old)
        m_anTargetIds[TARGET_PREVIOUS] = old;
}

void CLocalPlayer::SetEngagedTarget(int32_t id)
{
    m_anTargetIds[TARGET_ENGAGED] = id;
    SetCurrentTarget(id);
    S_TARGET* current = GetActorWorld().EditTargetRecord(0);
    // The target record may still describe another actor, so it is marked only when its id
    // matches.
    if (current && current->nId == id)
        current->nEngaged = 1;
}

// The current and previous targets stay selected; only the engaged and last ids are dropped.
void CLocalPlayer::ClearEngagedTarget()
{
    m_anTargetIds[TARGET_ENGAGED] = 0;
    m_anTargetIds[TARGET_LAST] = 0;
    if (S_TARGET* current = GetActorWorld().EditTargetRecord(0))
        current->nEngaged = 0;
}
