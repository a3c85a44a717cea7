// CCharacter: actions and their results. The server decides every action; a character turns
// each decision into motions for its action controller and effect commands for the effect-command
// task, timed by its event schedules so that effects and hit reactions appear when the acting
// motion reaches its key frames.
#include "Client/Actor/ActorClasses.h"

#include <algorithm>
#include <cstdlib>

#include "Client/Actor/MobileActor/ActionMotions.h"
#include "Client/Actor/ActorClassRow.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Models/ActorModels.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Net/Messages/Category2.h"

namespace {

// Turns action decisions into schedules of timed commands. StartAction, OnActionStart and
// ShowSkillResult each fill a schedule on the acting character and queue it. OnActionHit and
// OnSkillHit then search the attacker for delayed events or a schedule of the same action, and put
// the target's reaction there; a hit that finds neither shows at once, so the action has to be
// handled before its hits. Apart from this, PlayAction and ReleaseMotion share one current motion
// request and a queue of waiting ones, both with owner lists.
constexpr uint32_t kActionTableId = 0x6620AE8Eu;
constexpr uint32_t kSkillEffectTableId = 0xCCCDE191u;
constexpr uint32_t kActionGroupTableId = 0xA86EF228u;
constexpr float kEffectTime = 60.0f;
// Characters of this class code send their blows as projectiles (effect command 29).
constexpr int32_t kProjectileProfession = 4;

// FindRow gets the address of a single integer, so a table whose key has more than one column is
// refused. A missing table gives the same invalid row, which callers test with IsValid.
CTableRowRef FindKeyedRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    if (!table || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    return table->FindRow(&key);
}

// Column n of a timing row counts 1/60 s frames; 0 without the row.
float TimingOf(const CTableRowRef& row, int col)
{
    if (!row.IsValid())
        return 0.0f;
    // A cell of 90 gives 1.5 seconds. The cell is read as unsigned, so the time is never negative.
    return static_cast<float>(static_cast<uint32_t>(row.GetInt(col))) / 60.0f;
}

// Id 0 stands for nobody and is not looked up. Callers must expect null, also for an actor that
// has left the world.
CCharacter* FindCharacterById(int32_t id)
{
    CActor* actor = id != 0 ? GetActorWorld().FindWorldActor(id) : nullptr;
    return actor ? AsCharacter(actor) : nullptr;
}

void RunAtOnce(S_TASK_MESSAGE& msg)
{
    ExecuteScheduledMessage(msg, 1);
}

// Returns true in every case so that the hit-motion builders can return it directly; they decide
// beforehand whether there is a motion.
bool MakeActorMotion(int32_t actorId, int32_t group, int32_t id, S_TASK_MESSAGE& out)
{
    out = S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, 5, actorId, group, id);
    return true;
}

// A hit's two commands on the target: its motion and its flash, each when there is one. They go
// to the attacker's delayed events or schedule when those belong to this hit, else run at once.
struct S_HIT_COMMANDS {
    bool bMotion = false;
    S_TASK_MESSAGE motion;
    bool bFlash = false;
    S_TASK_MESSAGE flash;

    // The result kind and value are stored even when the hit has neither motion nor flash. The
    // value keeps its 16 bits but loses its sign: -1 is stored as 65535.
    void AppendTo(CActorDelayedEvents& holder, int32_t resultKind, int16_t value)
    {
        holder.m_nResultKind = resultKind;
        holder.m_nValue = static_cast<uint16_t>(value);
        if (bMotion)
            holder.AppendCopy(motion);
        if (bFlash)
            holder.AppendCopy(flash);
    }
    void ScheduleOn(CActorEventSchedule& schedule)
    {
        if (bMotion)
            schedule.ScheduleAtKeys(motion, 0, 0.0f);
        if (bFlash)
            schedule.ScheduleAtKeys(flash, 2, 0.0f);
    }
    void RunNow()
    {
        if (bMotion)
            RunAtOnce(motion);
        if (bFlash)
            RunAtOnce(flash);
    }
};

} // namespace

// Plain playing without ownership: options and owner are ignored here, and CCharacter's override
// handles them. Returns 0 when there is no controller.
int32_t CMobileActor::PlayAction(int32_t group, int32_t id, int32_t mode, int32_t flags, int32_t /*options*/,
                                 int32_t /*owner*/)
{
    IActionController* controller = GetActionController();
    return controller ? controller->Play(group, id, mode, flags) : 0;
}

// Delayed events win over a schedule, and time and sendFlag do not matter for them. For a
// schedule, isNew chooses between a fixed time and the motion's keys. With neither holder the
// message is dropped.
void CCharacter::Place(CActorDelayedEvents* delayed, CActorEventSchedule* schedule, int32_t isNew, float time,
                       const S_TASK_MESSAGE& msg, int32_t sendFlag)
{
    if (delayed)
        delayed->AppendCopy(msg);
    else if (!schedule)
        return;
    else if (isNew)
        schedule->Schedule(time, msg, sendFlag);
    else
        schedule->ScheduleAtKeys(msg, 0, time);
}

// The motion is started only when no other schedule is waiting, so the count has to be read before
// this one is queued.
void CCharacter::StartAndQueue(CActorEventSchedule* schedule)
{
    if (GetScheduleCount() == 0)
        schedule->ScheduleFromMotion(1);
    QueueSchedule(schedule);
}

void CCharacter::StartAction(const S_ACTION_COMMAND& command, float /*time*/, int32_t variant)
{
    // Recorded before the row lookup, so an action without a table row still becomes the current
    // one, though it gets no state bit, motion or schedule.
    m_CurrentAction.Clear();
    m_CurrentAction.SetType2(command.nActionId, command.nSubId, command.nValue);
    const int32_t actionId = command.nActionId;
    const CTableRowRef a = FindKeyedRow(kActionTableId, actionId);
    if (!a.IsValid())
        return;
    // This row may be invalid; TimingOf then returns 0 and the effects below start without delay.
    const CTableRowRef t = FindActorClassRow(a.GetInt(0), GetId());
    // Marks an action in progress; EndAction clears the same bit.
    m_nStateWord |= 0x8000u;
    if (IActionController* controller = GetActionController()) {
        const S_ACTION_MOTION motion = GetActionMotion(a.GetInt(0));
        // Group 0 with id 0 means the action has no motion.
        if (motion.nGroup != 0 || motion.nId != 0)
            controller->Play(motion.nGroup, motion.nId, 2, 0);
    }

    auto* e = new CActorEventSchedule;
    e->m_nKey = actionId;
    e->m_nSource = GetId();
    e->m_nTarget = command.nValue;
    S_TASK_MESSAGE msg;
    // The builder's result guards each Schedule call, so a command that could not be built is left
    // out and the rest still go in.
    if (MakeEffectCommand32(GetId(), actionId, a.GetInt(1), 1, a.GetInt(2), kEffectTime, msg))
        e->Schedule(TimingOf(t, 0), msg, 1);
    if (MakeEffectCommand32(GetId(), actionId, a.GetInt(10), 1, a.GetInt(11), kEffectTime, msg))
        e->Schedule(TimingOf(t, 4), msg, 1);

    const int32_t groupKey = FindActionGroup(actionId);
    const CTableRowRef g = groupKey != 0 ? FindKeyedRow(kActionGroupTableId, groupKey) : CTableRowRef();
    // The variant doubles as the column number: variant 2 reads column 2 of the group row, variant
    // 3 reads column 3. Other variants have no end effect.
    if (g.IsValid() && (variant == 2 || variant == 3)) {
        const int32_t effect = g.GetInt(variant);
        // The action is kept together with its effect so that EndAction can tell whether the
        // action now ending is the one that started it.
        m_nPendingEndAction = static_cast<uint32_t>(actionId);
        m_nPendingEndEffect = static_cast<uint32_t>(effect);
        if (MakeEffectCommand32(GetId(), actionId, effect, 1, 6, kEffectTime, msg))
            e->Schedule(0.0f, msg, 1);
    }
    if (MakeEffectCommand63(GetId(), a.GetInt(3), 30, msg))
        e->Schedule(TimingOf(t, 3), msg, 1);
    // Columns 3 and 12 share timing column 3, so both commands go out at the same moment.
    if (MakeEffectCommand63(GetId(), a.GetInt(12), 30, msg))
        e->Schedule(TimingOf(t, 3), msg, 1);
    if (!IsSpecialActionId(actionId) && MakeEffectCommand65(GetId(), 4, msg))
        e->Schedule(0.0f, msg, 1);
    StartAndQueue(e);
}

// Mode 1 is the end that comes with a result: the state bits for resting stay as they are and no
// rest motion is played. Any other mode sends a living character back to rest.
void CCharacter::EndAction(const S_ACTION_COMMAND& command, int32_t mode)
{
    m_CurrentAction.Clear();
    m_nStateWord &= ~0x8000u;
    if (mode != 1 && !IsDead()) {
        m_nStateWord = (m_nStateWord & ~0x400u) | 0x800u | 0x1000u;
        if (IActionController* controller = GetActionController())
            controller->PlayRest(2, 0);
    }
    const int32_t actionId = command.nActionId;
    // The state has already changed at this point; a missing row only skips the commands that stop
    // effects.
    const CTableRowRef a = FindKeyedRow(kActionTableId, actionId);
    if (!a.IsValid())
        return;
    S_TASK_MESSAGE msg;
    // Columns 1 and 10 are the effects StartAction started, now sent with 0 where it passed 1.
    // They run at once instead of through a schedule.
    if (MakeEffectCommand32(GetId(), actionId, a.GetInt(1), 0, 0, kEffectTime, msg))
        RunAtOnce(msg);
    if (MakeEffectCommand32(GetId(), actionId, a.GetInt(10), 0, 0, kEffectTime, msg))
        RunAtOnce(msg);
    // Only the action that prepared the end effect stops and forgets it. The end of another
    // action keeps it on purpose: forgetting it there would leave that effect running when its
    // own action ends later.
    const int32_t endEffect =
        m_nPendingEndAction == static_cast<uint32_t>(actionId) ? static_cast<int32_t>(m_nPendingEndEffect) : 0;
    if (MakeEffectCommand32(GetId(), actionId, endEffect, 0, 6, kEffectTime, msg))
        RunAtOnce(msg);
    if (endEffect != 0) {
        m_nPendingEndAction = 0;
        m_nPendingEndEffect = 0;
    }
    // Matches the command 63 that StartAction scheduled from columns 3 and 12.
    if (MakeEffectCommand64(GetId(), a.GetInt(3), msg))
        RunAtOnce(msg);
    if (MakeEffectCommand64(GetId(), a.GetInt(12), msg))
        RunAtOnce(msg);
}

void CCharacter::ApplyActionResult(const S_ACTION_COMMAND& command, int32_t, int32_t, int32_t, int32_t)
{
    // The character's own end: a local player's end runs its slot countdowns only when the
    // server ends the action, not with its result.
    CCharacter::EndAction(command, 1);
    m_CurrentAction.Clear();
}

void CPlayerCharacter::ApplyActionResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c,
                                         int32_t duration)
{
    // The base ends the running action first, so its effects are stopped before the result's own
    // schedule is built.
    CCharacter::ApplyActionResult(command, a, b, c, duration);
    ShowSkillResult(command, a, b, c, duration, false);
}

// Builds one schedule for the whole result. The motion and its key times are set first, because
// the later steps read the keys: ScheduleAtKeys places commands on them and the loop below makes
// one delayed holder for each. The nonPlayer flag lets special ids flash and removes the wait
// before the follow-up.
void CCharacter::ShowSkillResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c, int32_t duration,
                                 bool nonPlayer)
{
    const int32_t skillId = command.nActionId;
    const int32_t target = command.nValue;
    const CTableRowRef row = FindKeyedRow(kActionTableId, skillId);
    if (!row.IsValid())
        return;
    auto* e = new CActorEventSchedule;
    e->m_nKey = skillId;
    e->m_nSource = GetId();
    e->m_nTarget = target;
    // For an area skill these three words are the point that commands 35, 37 and 66 receive
    // further down.
    e->m_anFillWords[0] = a;
    e->m_anFillWords[1] = b;
    e->m_anFillWords[2] = c;
    const CTableRowRef t = FindActorClassRow(row.GetInt(19), GetId());
    const S_ACTION_MOTION motion = GetActionMotion(row.GetInt(19));
    if (motion.nGroup != 0 || motion.nId != 0)
        e->SetMotion(GetId(), motion.nGroup, motion.nId, 2);
    // Read once, since it decides both how the schedule is prepared and which motion length
    // command 33 carries.
    const bool first = GetScheduleCount() == 0;
    // A schedule that waits behind others still learns its key times, so that what is placed at
    // its keys keeps to the motion it will play.
    e->ScheduleFromMotion(first ? 1 : 0);

    S_TASK_MESSAGE msg;
    // A non-player character flashes for every skill, the special ranges included.
    if (nonPlayer || !IsSpecialActionId(skillId)) {
        const CCharacter* targetCharacter = FindCharacterById(target);
        // 6 needs a target that is found and is not hostile; a target that is missing or not a
        // character counts as 5.
        const int32_t kind = targetCharacter && !targetCharacter->IsHostile() ? 6 : 5;
        if (MakeEffectCommand65(GetId(), kind, msg))
            e->Schedule(0.0f, msg, 1);
    }
    // A schedule waiting behind others passes 0, as its motion does not begin now.
    const float motionValue = first ? e->m_fMotionLength : 0.0f;
    if (MakeEffectCommand33(GetId(), row.GetInt(4), row.GetInt(20), motionValue, TimingOf(t, 0), TimingOf(t, 1), msg))
        Place(nullptr, e, 1, TimingOf(t, 0), msg, 1);
    if (MakeEffectCommand33(GetId(), row.GetInt(14), row.GetInt(13), motionValue, TimingOf(t, 4), TimingOf(t, 5),
                            msg))
        Place(nullptr, e, 1, TimingOf(t, 4), msg, 1);
    if (MakeEffectCommand63(GetId(), row.GetInt(5), 30, msg))
        e->Schedule(TimingOf(t, 3), msg, 1);
    if (MakeEffectCommand63(GetId(), row.GetInt(15), 30, msg))
        e->Schedule(TimingOf(t, 3), msg, 1);

    const CSkillRecord* skill = GetActorWorld().FindSkill(skillId);
    const CTableRowRef s = FindKeyedRow(kSkillEffectTableId, skillId);
    // Column 17 of the skill's main row switches the follow-up on; a skill without a record has
    // none.
    if (skill && skill->GetMainRow().GetInt(17) != 0) {
        // A non-player character's follow-up starts with the result, not after the key times of
        // its motion (400, 6).
        float w = 0.0f;
        S_MOTION_TIMING timing;
        // The wait is the sum of the positive key times, not the last of them: keys 0.4, 0.7 and 0
        // give 1.1 seconds. Without timing data it stays 0.
        if (!nonPlayer && GetActorModels().FindMotionTiming(GetId(), 400, 6, 1, timing))
            for (float key : timing.afKeys[0])
                if (key > 0.0f)
                    w += key;
        if (s.IsValid()) {
            // Command 45 is sent right away and carries the wait inside it, while command 32 stays
            // in the schedule until the wait is over.
            S_EFFECT_COMMAND45 block = {{GetId(), target, row.GetInt(6), s.GetInt(5), row.GetInt(8), 5}, w, 1};
            SendEffectCommand45(block);
            if (MakeEffectCommand32(GetId(), skillId, s.GetInt(20), 1, s.GetInt(21), kEffectTime, msg))
                e->Schedule(w, msg, 1);
        }
    }

    // The low 16 bits count tenths of a second: 25 means 2.5 seconds. With 0 no delayed events are
    // created, so OnSkillHit looks to the schedule itself.
    const int32_t tenths = duration & 0xFFFF;
    const bool areaSkill = skill && skill->GetMainRow().GetByteCol6() == 4;
    if (tenths != 0) {
        const CTableRowRef u = FindActorClassRow(row.GetInt(16), GetId());
        const float r = TimingOf(u, 0);
        const float seconds = static_cast<float>(tenths) * 0.1f;
        bool built = false;
        if (areaSkill) {
            // One copy of the message goes out at every key still ahead (or one at once without
            // keys); the point is kept for each of those deliveries.
            const int32_t point[3] = {a, b, c};
            const int32_t effect[3] = {row.GetInt(6), row.GetInt(7), row.GetInt(8)};
            // Keys already passed are not counted: with 3 keys and index 1, two are ahead.
            const int32_t ahead = e->m_nKeyCount - e->m_nKeyIndex;
            built = MakeEffectCommand35(GetId(), point, effect, ahead > 0 ? static_cast<uint32_t>(ahead) : 1u, seconds,
                                        msg);
        } else {
            // Other skills aim at the target actor instead of a point, so no count of deliveries
            // is needed.
            const int32_t words[6] = {GetId(), target, row.GetInt(6), row.GetInt(7), row.GetInt(8), 0};
            built = MakeEffectCommand34(words, seconds, msg);
        }
        if (built)
            e->ScheduleAtKeys(msg, 0, r);
        if (MakeEffectCommand63(GetId(), row.GetInt(9), 30, msg))
            e->ScheduleAtKeys(msg, 0, TimingOf(u, 3));
        // Each key still ahead gets a holder that waits for the hit. Its timer adds duration,
        // start offset and key time: 2.5 + 0.2 + 0.6 gives 3.3 seconds. OnSkillHit finds it by
        // skill, source and target, so all three must be filled in.
        for (int32_t k = e->m_nKeyIndex; k < e->m_nKeyCount; ++k) {
            auto* holder = new CActorDelayedEvents;
            holder->m_nKey = skillId;
            holder->m_nSource = GetId();
            holder->m_nTarget = target;
            holder->m_fTimer = seconds + r + e->m_afKeyTimes[k];
            AddDelayedEvents(holder);
        }
    }
    // Stands outside the duration block, so an area skill shows these effects at its point even
    // when the duration is 0.
    if (areaSkill && s.IsValid()) {
        if (MakeEffectCommand37(a, b, c, s.GetInt(1), msg))
            e->ScheduleAtKeys(msg, 0, 0.0f);
        if (MakeEffectCommand66(a, b, c, s.GetInt(3), msg))
            e->ScheduleAtKeys(msg, 0, 0.0f);
        if (MakeEffectCommand37(a, b, c, s.GetInt(14), msg))
            e->ScheduleAtKeys(msg, 0, 0.0f);
        if (MakeEffectCommand66(a, b, c, s.GetInt(18), msg))
            e->ScheduleAtKeys(msg, 0, 0.0f);
    }
    // Queued after every command is in place. The schedule was created with new and is handed over
    // here; this method does not touch it again.
    QueueSchedule(e);
}

// Starts a plain blow. The delay is in tenths of a second and, when not 0, is the time between the
// motion's key and the hit.
void CCharacter::OnActionStart(int32_t actionId, int32_t targetId, int32_t delay)
{
    auto* e = new CActorEventSchedule;
    e->m_nKey = actionId;
    e->m_nSource = GetId();
    e->m_nTarget = targetId;
    const uint16_t wait = static_cast<uint16_t>(delay & 0xFFFF);
    // A value other than 0 keeps OnActionHit from using this schedule, because such a hit comes
    // later than the motion's keys.
    e->m_nHitFlag = wait;
    // The index formula gives 0 for drawn values up to 16383 and 1 from 16384 on. Even 32767 gives
    // 65534 / 32768 = 1, so it stays within the two entries.
    static const int32_t s_anAttackGroups[2] = {349, 350};
    // One of the two blows at random, as RandomInt (1) draws it: rand scaled to 0..1.
    const int32_t group = s_anAttackGroups[((std::rand() & 0x7FFF) * 2) / 32768];
    e->SetMotion(GetId(), group, 6, 1);
    e->ScheduleFromMotion(GetScheduleCount() == 0 ? 1 : 0);

    float flashTime = 0.0f;
    const int32_t profession = GetClassCode();
    // Characters of kind 3 join in only with a delay; the projectile class does so even when the
    // delay is 0.
    if (profession == kProjectileProfession || (GetKind() == 3 && wait != 0)) {
        S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 29, GetId(), targetId, 1, 0, 1,
                           FloatToPayload(static_cast<float>(wait) * 0.1f));
        for (int32_t k = e->m_nKeyIndex; k < e->m_nKeyCount; ++k) {
            // Key times count from the start of the motion, so the part already played is taken
            // off: key 0.8 with 0.3 elapsed is sent in 0.5 seconds.
            e->Schedule(e->m_afKeyTimes[k] - e->m_fElapsed, msg, 1);
            auto* holder = new CActorDelayedEvents;
            holder->m_nKey = actionId;
            holder->m_nSource = GetId();
            holder->m_nTarget = targetId;
            // With a delay of 12 and a key at 0.5 the holder waits 1.2 + 0.5 = 1.7 seconds.
            // OnActionHit puts the target's reaction into it when the hit arrives before then.
            holder->m_fTimer = static_cast<float>(wait) * 0.1f + e->m_afKeyTimes[k];
            AddDelayedEvents(holder);
        }
        // The flash moves to the first key, together with the projectile; a blow without
        // projectile or keys flashes at time 0.
        if (e->m_nKeyCount > 0)
            flashTime = e->m_afKeyTimes[0];
    }
    S_TASK_MESSAGE flash;
    if (MakeEffectCommand65(GetId(), group == 350 ? 2 : 1, flash))
        e->Schedule(flashTime, flash, 1);
    QueueSchedule(e);
}

// Reaction of this character to a plain blow. The result kind picks the group and the motion id is
// 6 throughout; false means that the result shows no motion.
bool CCharacter::MakeHitMotionCommand(int32_t resultKind, S_TASK_MESSAGE& out) const
{
    int32_t group = 0;
    switch (resultKind) {
    case 1: group = 284; break;
    case 5: group = 280; break;
    case 19: group = 295; break;
    case 20: group = 264; break;
    case 36: group = 291; break;
    default: return false;
    }
    return MakeActorMotion(GetId(), group, 6, out);
}

bool CCharacter::MakeSkillHitMotionCommand(int32_t resultKind, int32_t skillId, S_TASK_MESSAGE& out) const
{
    // Kinds 1, 4 and 5 take their motion from the skill's own row. Kinds 19, 20 and 36 use the
    // same groups as a plain blow, but with id 0 instead of 6.
    switch (resultKind) {
    case 1:
    case 4:
    case 5: {
        const CTableRowRef s = FindKeyedRow(kSkillEffectTableId, skillId);
        const S_ACTION_MOTION motion = GetActionMotion(s.IsValid() ? s.GetInt(0) : 0);
        // The group alone decides whether there is a motion; an id of 0 is accepted.
        if (motion.nGroup == 0)
            return false;
        return MakeActorMotion(GetId(), motion.nGroup, motion.nId, out);
    }
    case 19: return MakeActorMotion(GetId(), 295, 0, out);
    case 20: return MakeActorMotion(GetId(), 264, 0, out);
    case 36: return MakeActorMotion(GetId(), 291, 0, out);
    default: return false;
    }
}

void CCharacter::OnActionHit(int32_t actionId, int32_t attackerId, int32_t resultKind, int16_t value)
{
    // The base handles the hit even for a dead character; what follows is only the visible
    // reaction, which the dead do not show.
    CMobileActor::OnActionHit(actionId, attackerId, resultKind, value);
    if (IsDead())
        return;
    S_HIT_COMMANDS hit;
    hit.bMotion = MakeHitMotionCommand(resultKind, hit.motion);
    // A plain blow flashes for result 5 alone, while a skill flashes for several kinds.
    hit.bFlash = resultKind == 5 && MakeEffectCommand65(GetId(), 7, hit.flash);
    if (CCharacter* attacker = FindCharacterById(attackerId)) {
        CActorDelayedEvents* holder = attacker->FindDelayedEvents(actionId);
        // Source and target are compared as well, since the lookup goes by action id only and the
        // attacker may have used the same action on someone else.
        if (holder && holder->m_nSource == attackerId && holder->m_nTarget == GetId()) {
            hit.AppendTo(*holder, resultKind, value);
            // Returning here keeps the reaction from being shown a second time by the schedule or
            // by RunNow.
            return;
        }
        CActorEventSchedule* last = attacker->GetNewestSchedule();
        // A blow with a delay has a hit flag other than 0 and is passed over, so its reaction
        // would not play at the motion's keys.
        if (last && last->m_nKey == actionId && last->m_nTarget == GetId() && last->m_nHitFlag == 0) {
            hit.ScheduleOn(*last);
            return;
        }
    }
    hit.RunNow();
}

void CCharacter::OnSkillHit(int32_t skillId, int32_t casterId, int32_t useType, int32_t resultKind, int16_t value)
{
    CMobileActor::OnSkillHit(skillId, casterId, useType, resultKind, value);
    // Unlike a plain blow, a skill without a row in the effect table shows no reaction at all,
    // neither motion nor flash.
    if (IsDead() || !g_DataTableRegistry.GetTable(kSkillEffectTableId) || !FindKeyedRow(kSkillEffectTableId, skillId).IsValid())
        return;
    S_HIT_COMMANDS hit;
    hit.bMotion = MakeSkillHitMotionCommand(resultKind, skillId, hit.motion);
    // Special ids never flash on the target, and state bit 0x20000000 suppresses the flash while
    // leaving the motion.
    const bool flashes = (resultKind == 1 || resultKind == 2 || resultKind == 3 || resultKind == 5) &&
                         !IsSpecialActionId(skillId) && (m_nStateWord & 0x20000000u) == 0;
    hit.bFlash = flashes && MakeEffectCommand65(GetId(), 7, hit.flash);
    // Use type 2 is not tied to the caster's motion: its reaction runs at once even when a
    // matching schedule exists.
    if (useType != 2) {
        if (CCharacter* caster = FindCharacterById(casterId)) {
            CActorDelayedEvents* holder = caster->FindDelayedEvents(skillId);
            if (holder && holder->m_nSource == casterId && holder->m_nTarget == GetId()) {
                hit.AppendTo(*holder, resultKind, value);
                return;
            }
            CActorEventSchedule* first = caster->FindSchedule(0);
            // Looks at schedule 0, where a plain blow looks at the newest. Use type 11 accepts a
            // schedule aimed at another target, so several characters can react to one cast; the
            // delayed events above still need the exact target.
            if (first && first->m_nKey == skillId && (first->m_nTarget == GetId() || useType == 11)) {
                hit.ScheduleOn(*first);
                return;
            }
        }
    }
    hit.RunNow();
}

// Motions held by owners -----------------------------------------------------------------------

void CCharacter::QueueRequest(const S_MOTION_REQUEST& request)
{
    // Each motion has at most one entry in the queue. A repeated request adds its owners to that
    // entry and keeps its place.
    for (S_MOTION_REQUEST& queued : m_QueuedRequests) {
        if (queued.nGroup == request.nGroup && queued.nId == request.nId) {
            // Duplicates are not filtered: an owner that asked twice is listed twice and has to
            // release twice.
            queued.owners.insert(queued.owners.end(), request.owners.begin(), request.owners.end());
            return;
        }
    }
    // New motions go to the back and ReleaseMotion takes from the front, so they play in the order
    // they were asked for.
    m_QueuedRequests.push_back(request);
}

int32_t CCharacter::PlayAction(int32_t group, int32_t id, int32_t mode, int32_t flags, int32_t options,
                               int32_t owner)
{
    // Bit 0 of the options asks for ownership. Without it the motion is simply played and leaves
    // the request lists alone.
    if ((options & 1) == 0)
        return CMobileActor::PlayAction(group, id, mode, flags, options, owner);
    IActionController* controller = GetActionController();
    if (!controller)
        return 0;
    const uint32_t token = static_cast<uint32_t>(owner);
    if (controller->Play(group, id, mode, flags)) {
        // A second owner of the motion playing joins the first; another motion moves the
        // current one behind it with its owners.
        if (m_CurrentRequest.nGroup != group || m_CurrentRequest.nId != id) {
            // A request with group or id 0 counts as empty and is not moved to the queue.
            if (m_CurrentRequest.nGroup != 0 && m_CurrentRequest.nId != 0)
                QueueRequest(m_CurrentRequest);
            m_CurrentRequest = S_MOTION_REQUEST();
            m_CurrentRequest.nGroup = group;
            m_CurrentRequest.nId = id;
        }
        m_CurrentRequest.owners.push_back(token);
        return 1;
    }
    // The controller refused the motion, so it waits with its owner. The 0 returned means not
    // playing yet; ReleaseMotion may start it later, and the owner still has to release it.
    S_MOTION_REQUEST request;
    request.nGroup = group;
    request.nId = id;
    request.owners.push_back(token);
    QueueRequest(request);
    return 0;
}

// Gives up one owner's hold. The motion is looked for as the current one, then in the queue, then
// among the commands of the schedule named by scheduleKey. If it is nowhere, all requests are
// dropped and the character goes to rest.
bool CCharacter::ReleaseMotion(int32_t group, int32_t id, int32_t /*mode*/, int32_t /*flags*/, uint32_t owner,
                               int32_t scheduleKey)
{
    IActionController* controller = GetActionController();
    if (m_CurrentRequest.nGroup == group && m_CurrentRequest.nId == id) {
        std::vector<uint32_t>& owners = m_CurrentRequest.owners;
        const auto it = std::find(owners.begin(), owners.end(), owner);
        const bool found = it != owners.end();
        if (found)
            owners.erase(it);
        // While another owner remains, the motion plays on and nothing else changes.
        if (owners.empty()) {
            if (controller)
                controller->PlayRest(2, 1);
            // Cleared before the queued play is tried: if that play is refused, an ownerless
            // request would stay current and be replayed later with nobody to release it.
            m_CurrentRequest = S_MOTION_REQUEST();
            if (!m_QueuedRequests.empty() && controller) {
                const S_MOTION_REQUEST next = m_QueuedRequests.front();
                // Only the front entry is tried. If it is refused it stays in the queue, and the
                // next release that empties the current motion tries it again.
                if (controller->Play(next.nGroup, next.nId, 2, 2)) {
                    m_CurrentRequest = next;
                    m_QueuedRequests.erase(m_QueuedRequests.begin());
                }
            }
        }
        // False tells the caller that the motion was current but this owner did not hold it.
        return found;
    }
    for (auto it = m_QueuedRequests.begin(); it != m_QueuedRequests.end(); ++it) {
        if (it->nGroup != group || it->nId != id)
            continue;
        const auto at = std::find(it->owners.begin(), it->owners.end(), owner);
        if (at != it->owners.end())
            it->owners.erase(at);
        // Erasing invalidates the iterator, so the loop must not go on after this; the return
        // below ends it.
        if (it->owners.empty())
            m_QueuedRequests.erase(it);
        return true;
    }
    // Here the motion has not been requested yet and exists only as a command in a schedule. Key 0
    // means the caller has no schedule to search.
    if (const S_SCHEDULE_RECORD* record = scheduleKey != 0 ? FindActorSchedule(scheduleKey) : nullptr) {
        const bool removed =
            record->nKind == 0
                ? static_cast<CActorEventSchedule*>(record->pSchedule)->RemoveMotionCommand(group, id, GetId())
                : static_cast<CActorDelayedEvents*>(record->pSchedule)->RemoveMotionCommand(group, id, GetId());
        if (removed)
            return true;
    }
    ClearMotionRequests();
    if (controller)
        controller->PlayRest(2, 1);
    return false;
}

// Forgets the requests without touching the controller, so a caller that wants the motion to stop
// must also play the rest, as ReleaseMotion does.
void CCharacter::ClearMotionRequests()
{
    m_CurrentRequest = S_MOTION_REQUEST();
    m_QueuedRequests.clear();
}

// Pending effects ------------------------------------------------------------------------------

void CCharacter::KeepPendingEffect(const S_RES_2_75& reply)
{
    if (!reply.Has(21) || reply.linkFlag == 0)
        return;
    const uint32_t index = static_cast<uint32_t>(reply.linkedIndex);
    // Index 4000 is still looked up; 4001 gives id 0 and ends the method below.
    const int32_t targetId = index > 4000 ? 0 : static_cast<int32_t>(GetActorWorld().GetActorIdFromIndex(index));
    CActor* target = targetId != 0 ? GetActorWorld().FindWorldActor(targetId) : nullptr;
    // Only a target that is in the world but still lacks its details needs the effect kept for
    // later.
    if (!target || target->AreDetailsLoaded())
        return;
    S_PENDING_EFFECT effect;
    // The entry is stored under the target's id with this character as the source;
    // PlayPendingEffect runs on the target and takes it by its own id.
    effect.nActionId = static_cast<uint32_t>(reply.linkValue);
    effect.nSourceId = static_cast<uint32_t>(GetId());
    AddPendingEffect(targetId, effect);
}

void CCharacter::PlayPendingEffect()
{
    S_PENDING_EFFECT effect;
    if (!TakePendingEffect(GetId(), effect))
        return;
    const int32_t actionId = static_cast<int32_t>(effect.nActionId);
    const CTableRowRef a = FindKeyedRow(kActionTableId, actionId);
    const CTableRowRef s = FindKeyedRow(kSkillEffectTableId, actionId);
    // The entry is used up either way; without both rows there is no effect to show.
    if (!a.IsValid() || !s.IsValid())
        return;
    // The same block that ShowSkillResult sends for a follow-up, with the stored source, this
    // character as the target and no wait.
    S_EFFECT_COMMAND45 block = {
        {static_cast<int32_t>(effect.nSourceId), GetId(), a.GetInt(6), s.GetInt(5), a.GetInt(8), 5}, 0.0f, 1};
    SendEffectCommand45(block);
}
