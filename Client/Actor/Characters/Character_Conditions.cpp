// CCharacter: the conditions lying on a character, their effects and the motions they hold. The
// effects are timed to the source's motion when its schedule for the skill still runs.
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/MobileActor/ActionMotions.h"
#include "Client/Actor/ActorClassRow.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"

namespace {

constexpr uint32_t kSkillEffectTableId = 0xCCCDE191u;
constexpr float kEffectTime = 60.0f;
constexpr uint16_t kTranslucencyCondition = 9007;

// SkillRow hands FindRow the address of a single int32_t as the key, so a table with any other
// number of key columns is treated as absent.
const CDataTable* SkillTable()
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kSkillEffectTableId);
    return table && table->GetKeyColumnCount() == 1 ? table : nullptr;
}

CTableRowRef SkillRow(int32_t skillId)
{
    const CDataTable* table = SkillTable();
    return table ? table->FindRow(&skillId) : CTableRowRef();
}

// Turns a column counted in sixtieths into seconds: 90 gives 1.5. A missing row gives 0, so a
// skill without a class row still gets its effects, at time 0. The cast to unsigned makes a
// negative value a very late time, not an early one.
float TimingOf(const CTableRowRef& row, int col)
{
    if (!row.IsValid())
        return 0.0f;
    return static_cast<float>(static_cast<uint32_t>(row.GetInt(col))) / 60.0f;
}

// Column 17 here belongs to the skill book's main row, not to the effect table that SkillRow
// reads. A skill the book does not know hides nothing. The flag holds back only the commands built
// by MakeEffectCommand32.
bool SkillHidesEffects(int32_t skillId)
{
    const CSkillRecord* skill = GetActorWorld().FindSkill(skillId);
    return skill && skill->GetMainRow().GetInt(17) != 0;
}

CCharacter* FindCharacterById(int32_t id)
{
    CActor* actor = id != 0 ? GetActorWorld().FindWorldActor(id) : nullptr;
    return actor ? AsCharacter(actor) : nullptr;
}

// Runs the message at once and takes its like out of what the source still holds.
void RunAndForget(S_TASK_MESSAGE& msg, CActorEventSchedule* schedule, CActorDelayedEvents* delayed)
{
    ExecuteScheduledMessage(msg, 1);
    if (schedule)
        schedule->RemoveEffectCommands(msg);
    if (delayed)
        delayed->RemoveEffectCommands(msg);
}

} // namespace

// The base class runs first on an add and last on a removal. The motion helpers look the
// condition's entry up by slot, and the release needs the token stored in that entry, so it must
// come before the base class takes the condition off.
void CCharacter::SetConditions(int32_t sourceId, const int32_t* slots, const uint16_t* skillIds,
                               const uint8_t* levels, const uint16_t* values, uint32_t count, int32_t type,
                               int32_t add)
{
    if (add)
        CMobileActor::SetConditions(sourceId, slots, skillIds, levels, values, count, type, add);
    // Until the details are loaded only the base class is told; no effect, motion or opacity is
    // touched.
    if (!AreDetailsLoaded()) {
        if (!add)
            CMobileActor::SetConditions(sourceId, slots, skillIds, levels, values, count, type, add);
        return;
    }
    if (!SkillTable()) {
        if (!add)
            CMobileActor::SetConditions(sourceId, slots, skillIds, levels, values, count, type, add);
    } else if (!add) {
        for (uint32_t i = 0; i < count; ++i)
            RemoveConditionEffects(sourceId, GetId(), skillIds[i]);
        if (count > 0)
            ReleaseConditionMotion(skillIds[0], slots ? slots[0] : 0);
        CMobileActor::SetConditions(sourceId, slots, skillIds, levels, values, count, type, add);
    } else if (type != 12 && count > 0) {
        CActorDelayedEvents* delayed = nullptr;
        CActorEventSchedule* running = nullptr;
        // Only a single condition with a source can follow that source's timing. Delayed events
        // for the skill win; failing those, the schedule found is used only when its key is this
        // very skill, since another skill's timing would not fit.
        if (sourceId != 0 && count == 1) {
            if (CCharacter* source = FindCharacterById(sourceId)) {
                delayed = source->FindDelayedEvents(skillIds[0]);
                CActorEventSchedule* first = delayed ? nullptr : source->FindSchedule(0);
                if (first && first->m_nKey == skillIds[0])
                    running = first;
            }
        }
        if (delayed || running) {
            for (uint32_t i = 0; i < count; ++i)
                AddConditionEffects(running, GetId(), skillIds[i], static_cast<float>(values[i]), type, 0, 0,
                                    delayed);
        } else {
            // There is nothing to follow, so the character becomes source and target of its own
            // schedule. It is filled first and started afterwards.
            auto* e = new CActorEventSchedule;
            e->m_nSource = GetId();
            e->m_nTarget = GetId();
            for (uint32_t i = 0; i < count; ++i)
                AddConditionEffects(e, GetId(), skillIds[i], static_cast<float>(values[i]), type, 0, 1, nullptr);
            StartAndQueue(e);
        }
        if (slots) {
            if (delayed || running) {
                // Here count is 1, because delayed and running are set in no other case, so the
                // first skill is the whole list.
                AddConditionMotion(skillIds[0], slots[0], running, delayed);
            } else {
                auto* e = new CActorEventSchedule;
                e->m_nSource = GetId();
                e->m_nTarget = GetId();
                StartAndQueue(e);
                AddConditionMotion(skillIds[0], slots[0], e, nullptr);
            }
        } else {
            auto* e = new CActorEventSchedule;
            e->m_nSource = GetId();
            e->m_nTarget = GetId();
            // Without slot numbers the position in the array serves as the slot: skillIds[2]
            // stores its motion token in the entry at slot 2.
            for (uint32_t i = 0; i < count; ++i)
                AddConditionMotion(skillIds[i], static_cast<int32_t>(i), e, nullptr);
            StartAndQueue(e);
        }
    }
    m_Visual.SetOpacity(*this, GetVisualAlpha());
}

// Builds the commands named by the skill's row and places them in the delayed events or the
// schedule, at times read from two class rows. Message data is rebuilt in the same msg each time,
// and a builder that returns false places nothing.
void CCharacter::AddConditionEffects(CActorEventSchedule* schedule, int32_t actorId, uint16_t skillId, float time,
                                     int32_t type, uint8_t flagByte, int32_t isNew, CActorDelayedEvents* delayed)
{
    if (!schedule && !delayed)
        return;
    const CTableRowRef s = SkillRow(skillId);
    if (!s.IsValid())
        return;
    const CTableRowRef t1 = FindActorClassRow(s.GetInt(0), GetId());
    const CTableRowRef t2 = FindActorClassRow(s.GetInt(4), GetId());
    // A nonzero flagByte overrides the message's own delay: RebuildConditionEffects passes 2,
    // while SetConditions passes 0 and leaves the builder's value.
    const auto place = [&](float at, S_TASK_MESSAGE& msg, int32_t sendFlag) {
        if (flagByte != 0)
            msg.nDelay = flagByte;
        Place(delayed, schedule, isNew, at, msg, sendFlag);
    };
    S_TASK_MESSAGE msg;
    if (!SkillHidesEffects(skillId)) {
        if (MakeEffectCommand32(actorId, skillId, s.GetInt(5), 1, s.GetInt(6), time, msg))
            place(TimingOf(t2, 0), msg, 0);
        // Unlike the command before it, which gets the caller's time, this one gets the fixed
        // kEffectTime.
        if (MakeEffectCommand32(actorId, skillId, s.GetInt(20), 1, s.GetInt(21), kEffectTime, msg))
            place(TimingOf(t2, 4), msg, 0);
    }
    // Column 7 is also what RemoveConditionEffects gives to MakeEffectCommand64, so the two must
    // keep using the same column.
    if (MakeEffectCommand63(actorId, s.GetInt(7), 30, msg))
        place(TimingOf(t2, 3), msg, 1);
    // The commands below belong to types 1 and 11 only, each type with its own set of columns. A
    // rebuild passes type 2 and stops here, so it does not repeat them.
    if (type != 1 && type != 11)
        return;
    const bool first = type == 1;
    if (MakeEffectCommand33(actorId, s.GetInt(first ? 1 : 9), s.GetInt(first ? 2 : 10), 5.0f, 0.0f, 0.0f, msg))
        place(TimingOf(t1, 0), msg, 0);
    if (MakeEffectCommand33(actorId, s.GetInt(first ? 14 : 15), s.GetInt(first ? 16 : 17), 5.0f, 0.0f, 0.0f, msg))
        place(TimingOf(t1, 4), msg, 0);
    if (MakeEffectCommand63(actorId, s.GetInt(first ? 3 : 11), 30, msg))
        place(TimingOf(t1, 3), msg, 1);
    if (MakeEffectCommand63(actorId, s.GetInt(first ? 18 : 19), 30, msg))
        place(TimingOf(t1, 3), msg, 1);
}

// Requests the skill's action motion under a fresh owner token. The token and the serial of
// whatever carries the request are kept in the condition's entry, where ReleaseConditionMotion
// reads them back; without them the request could not be named again.
void CCharacter::AddConditionMotion(uint16_t skillId, int32_t slot, CActorEventSchedule* schedule,
                                    CActorDelayedEvents* delayed)
{
    if (!schedule && !delayed)
        return;
    S_CONDITION* entry = m_Conditions.GetEntryBySlot(slot);
    const CTableRowRef s = SkillRow(skillId);
    if (!entry || !s.IsValid())
        return;
    // Group 0 with id 0 means the skill has no motion; the entry then keeps its old values.
    const S_ACTION_MOTION motion = GetActionMotion(s.GetInt(4));
    if (motion.nGroup == 0 && motion.nId == 0)
        return;
    const uint32_t token = NextMotionOwnerToken();
    S_TASK_MESSAGE msg(kTaskActors, TASK_KIND_DATA, 5, GetId(), motion.nGroup, motion.nId, 1,
                       static_cast<TaskPayloadWord>(token));
    entry->nValue1 = static_cast<int32_t>(token);
    if (delayed) {
        entry->nValue2 = delayed->m_nSerial;
        delayed->AppendCopy(msg);
    } else {
        entry->nValue2 = schedule->m_nSerial;
        schedule->ScheduleAtKeys(msg, 2, 0.0f);
    }
}

// Undoes the lasting effects: each off command runs at once, and RunAndForget also takes matching
// commands out of the source's schedule and delayed events. Otherwise an effect still waiting
// there could start after its condition had ended. The result is true only for
// kTranslucencyCondition, even when the skill has no row.
bool CCharacter::RemoveConditionEffects(int32_t sourceId, int32_t actorId, uint16_t skillId)
{
    const CTableRowRef s = SkillRow(skillId);
    if (s.IsValid()) {
        CCharacter* source = FindCharacterById(sourceId);
        CActorEventSchedule* schedule = source ? source->FindSchedule(skillId) : nullptr;
        CActorDelayedEvents* delayed = source ? source->FindDelayedEvents(skillId) : nullptr;
        S_TASK_MESSAGE msg;
        if (!SkillHidesEffects(skillId)) {
            // The fourth argument is 0 here and 1 in AddConditionEffects; that is what makes this
            // the off command.
            if (MakeEffectCommand32(actorId, skillId, s.GetInt(5), 0, s.GetInt(6), kEffectTime, msg))
                RunAndForget(msg, schedule, delayed);
            if (MakeEffectCommand32(actorId, skillId, s.GetInt(20), 0, 0, kEffectTime, msg))
                RunAndForget(msg, schedule, delayed);
        }
        if (MakeEffectCommand64(actorId, s.GetInt(7), msg))
            RunAndForget(msg, schedule, delayed);
        if (MakeEffectCommand64(actorId, s.GetInt(22), msg))
            RunAndForget(msg, schedule, delayed);
    }
    return skillId == kTranslucencyCondition;
}

// Must run while the condition still has its entry. Returns false when the entry or the skill's
// row is missing, or when column 4 names no motion.
bool CCharacter::ReleaseConditionMotion(uint16_t skillId, int32_t slot)
{
    S_CONDITION* entry = m_Conditions.GetEntryBySlot(slot);
    const CTableRowRef s = SkillRow(skillId);
    if (!entry || !s.IsValid() || s.GetInt(4) == 0)
        return false;
    const S_ACTION_MOTION motion = GetActionMotion(s.GetInt(4));
    return ReleaseMotion(motion.nGroup, motion.nId, 2, 0, static_cast<uint32_t>(entry->nValue1), entry->nValue2);
}

void CCharacter::RebuildConditionEffects()
{
    if (!SkillTable())
        return;
    auto* e = new CActorEventSchedule;
    e->m_nSource = GetId();
    e->m_nTarget = GetId();
    // Old requests go first, because AddConditionMotion overwrites the tokens in the entries and
    // requests made under the old ones could no longer be released through them.
    ClearMotionRequests();
    for (int32_t i = 0; i < m_Conditions.GetCount(); ++i) {
        const S_CONDITION* entry = m_Conditions.GetEntry(i);
        if (!entry)
            continue;
        const uint16_t skillId = static_cast<uint16_t>(entry->nSkillId);
        // The cast drops the fraction, so 12.7 seconds left are passed on as 12.
        const float remaining = static_cast<float>(static_cast<int16_t>(entry->fRemaining));
        AddConditionEffects(e, GetId(), skillId, remaining, 2, 2, 1, nullptr);
        // The index doubles as the slot, since GetEntryBySlot returns the same entry for an index
        // below the count.
        AddConditionMotion(skillId, i, e, nullptr);
    }
    m_Visual.SetOpacity(*this, GetVisualAlpha());
    StartAndQueue(e);
}
