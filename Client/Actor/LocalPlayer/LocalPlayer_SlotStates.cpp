// CLocalPlayer: the states of the own skill slots that the slot windows and the skill checks
// read from each skill's level entry (its countdown and its flag byte).
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Data/SkillBook.h"

namespace {

constexpr int32_t kCountedSlots = 10;

// Column 6 of a skill's main row: whom the skill is aimed at.
constexpr uint8_t kAimSelf = 1;
constexpr uint8_t kAimFriend = 2;
constexpr uint8_t kAimHostile = 3;
// The share of the skill's range within which the current target counts as in range.
constexpr float kRangeShare = 0.8f;
// The second class code that lets a skill pass on its class column alone.
constexpr int32_t kSecondKindForClass7 = 7;

// Object ids of this class are measured to their collision block's nearest edge, which the
// target record keeps; other targets by the distance the actor keeps to the own player.
bool IsEdgeMeasured(int32_t id)
{
    return (static_cast<uint32_t>(id) & 0xBF800000u) == 0xA5000000u;
}

void SetFlag(uint32_t& word, uint32_t flag, bool on)
{
    if (on)
        word |= flag;
    else
        word &= ~flag;
}

} // namespace

void CLocalPlayer::UpdateSlotStates(float dt)
{
    for (int32_t slot = 0; slot < kCountedSlots; ++slot) {
        const int32_t id = GetSlotSkillId(slot);
        const uint8_t level = GetSlotSkillLevel(slot);
        if (id != 0 && level != 0)
            UpdateSlotState(dt, id, level);
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (m_anGroupSkills[i] != 0)
            UpdateSlotState(dt, m_anGroupSkills[i], 1);
    }
}

void CLocalPlayer::UpdateSlotState(float dt, int32_t skillId, uint8_t level)
{
    IActorWorld& world = GetActorWorld();
    CSkillRecord* skill = world.FindOwnSkill(skillId);
    if (!skill)
        return;
    S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(level);
    uint32_t& flags = entry.nWord5;

    const bool counting = entry.nRunning != 0 && entry.fCountdown > 0.0f;
    if (counting) {
        entry.fCountdown -= dt;
        if (entry.fCountdown < 0.0f)
            entry.fCountdown = 0.0f;
    }
    SetFlag(flags, kSkillFlagCountingDown, counting);

    const CTableRowRef& main = skill->GetMainRow();
    SetFlag(flags, kSkillFlagGaugeLow, m_nGauge2 < ScaleCost(skill->GetLevelRow(level).GetInt(0)));
    flags &= ~kSkillFlagOutOfRange;

    const uint8_t aim = main.GetByteCol6();
    if (aim != kAimSelf) {
        const S_TARGET* target = world.GetTargetRecord(0);
        const CActor* actor = target && target->nId != 0 ? world.FindWorldActor(target->nId) : nullptr;
        if (actor && ((actor->IsHostile() && aim == kAimHostile) || (!actor->IsHostile() && aim == kAimFriend))) {
            const float distance = IsEdgeMeasured(target->nId) ? target->fDistance : actor->m_fReferenceDistance;
            if (distance > skill->GetCol1WithBonus() * kRangeShare)
                flags |= kSkillFlagOutOfRange;
        }
    }
    flags &= ~kSkillFlagRefused;

    if (main.IsCol3In101To105()) {
        SetFlag(flags, kSkillFlagTypeDisabled, m_anBytes5[main.GetInt(3) - 101] == 0);
        return;
    }
    flags |= kSkillFlagUnusable;
    // A class may use the levels up to the byte of its column (9 + class code). A level that
    // class 7's column (16) also allows needs the second class code 7 besides.
    const int32_t secondClass = GetSecondClassCode();
    if (main.GetByte(16) < level || secondClass == kSecondKindForClass7) {
        const int32_t classCode = GetClassCode();
        const int32_t column = 9 + (classCode >= 1 && classCode <= 7 ? classCode : 0);
        if (main.GetByte(column) >= level)
            flags &= ~kSkillFlagUnusable;
    }
}
