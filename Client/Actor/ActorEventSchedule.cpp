/*
 * Holds task messages and runs them later, either each on its own delay (kind 0) or as one batch
 * behind a single timer (kind 1). Schedules enter themselves in a shared map under a serial when
 * built and leave it when destroyed. Due messages go through ExecuteScheduledMessage, which plays
 * motion commands directly on the actor and hands the rest to the task system. In kind 0,
 * SetMotion names the motion and clears the lifetime, and ScheduleFromMotion with a nonzero start
 * plays it and sets the lifetime without which Update does nothing.
 */
#include "Client/Actor/ActorEventSchedule.h"

#include <map>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Models/ActorModels.h"
#include "Client/Actor/ActorWorld.h"

namespace {

std::map<int32_t, S_SCHEDULE_RECORD>& ScheduleMap()
{
    // Built on first use, so a schedule constructed during static initialisation still finds a
    // working map.
    static std::map<int32_t, S_SCHEDULE_RECORD> s_Map;
    return s_Map;
}

int32_t s_nSerialCounter = 0;

// Serials are never 0: an increment that gives 0 restarts the counter at 1. The counter wraps
// through unsigned arithmetic so that passing the largest value is defined.
int32_t NextSerial()
{
    s_nSerialCounter = static_cast<int32_t>(static_cast<uint32_t>(s_nSerialCounter) + 1u);
    if (s_nSerialCounter == 0)
        s_nSerialCounter = 1;
    return s_nSerialCounter;
}

bool IsEffectCommandLike(const S_TASK_MESSAGE& held, const S_TASK_MESSAGE& given)
{
    // Held messages are matched by the effect task's id alone.
    if (held.nId != kTaskEffectCommands.nId || held.nKind != TASK_KIND_DATA)
        return false;
    // The held message's sub id decides how much must agree. Held parameters 7, 3, 9 match a given
    // 7, 3, 1 under sub id 64, but not under 32, which compares the third as well.
    if (held.nSubId == 32)
        return held.anParam[0] == given.anParam[0] && held.anParam[1] == given.anParam[1] &&
               held.anParam[2] == given.anParam[2];
    if (held.nSubId == 64)
        return held.anParam[0] == given.anParam[0] && held.anParam[1] == given.anParam[1];
    return false;
}

bool NamesMotion(const S_TASK_MESSAGE& msg, int32_t group, int32_t id, int32_t actorId)
{
    return IsActorMotionCommand(msg) && msg.anParam[0] == actorId && msg.anParam[1] == group &&
           msg.anParam[2] == id;
}

} // namespace

bool IsActorMotionCommand(const S_TASK_MESSAGE& msg)
{
    return msg.GetTarget() == kTaskActors && msg.nKind == TASK_KIND_DATA &&
           (msg.nSubId == 4 || msg.nSubId == 5);
}

int ExecuteScheduledMessage(S_TASK_MESSAGE& msg, int32_t sendFlag)
{
    if (IsActorMotionCommand(msg)) {
        CActor* actor = GetActorWorld().FindWorldActor(static_cast<int32_t>(msg.anParam[0]));
        CMobileActor* mobile = actor ? AsActorKinds1To17(actor) : nullptr;
        // A motion command whose actor is gone or outside kinds 1 to 17 is dropped here and does
        // not reach the task system.
        if (!mobile)
            return 0;
        return mobile->PlayAction(static_cast<int32_t>(msg.anParam[1]), static_cast<int32_t>(msg.anParam[2]), 2,
                                  1, static_cast<int32_t>(msg.anParam[3]), static_cast<int32_t>(msg.anParam[4]));
    }
    if (sendFlag)
        return SendTaskMessage(msg);
    // Posting gives no result, so 0 on this path does not mean failure.
    PostTaskMessage(msg);
    return 0;
}

const S_SCHEDULE_RECORD* FindActorSchedule(int32_t serial)
{
    const auto it = ScheduleMap().find(serial);
    return it == ScheduleMap().end() ? nullptr : &it->second;
}

size_t CountActorSchedules()
{
    return ScheduleMap().size();
}

void SetActorScheduleSerialCounter(int32_t value)
{
    s_nSerialCounter = value;
}

CActorScheduleBase::CActorScheduleBase(int32_t kind) : m_nSerial(NextSerial())
{
    ScheduleMap()[m_nSerial] = {kind, this};
}

CActorScheduleBase::~CActorScheduleBase()
{
    const auto it = ScheduleMap().find(m_nSerial);
    // After the counter wraps or is set back, a newer schedule may have taken over this serial.
    // Its entry has to stay, hence the pointer check.
    if (it != ScheduleMap().end() && it->second.pSchedule == this)
        ScheduleMap().erase(it);
}

// Kind 0 -------------------------------------------------------------------------------------

CActorEventSchedule::CActorEventSchedule() : CActorScheduleBase(0) {}

void CActorEventSchedule::SetMotion(int32_t actorId, int32_t group, int32_t id, int32_t variant)
{
    m_Motion = S_MOTION_STATE();
    m_Motion.nGroup = group;
    m_Motion.nId = id;
    m_Motion.nVariant = variant;
    m_nMotionActor = actorId;
    m_nMotionMode = 1;
    m_fLifetime = 0.0f;
}

void CActorEventSchedule::Schedule(float delay, const S_TASK_MESSAGE& msg, int32_t sendFlag)
{
    // Only a delay of exactly 0 runs at once. The copy is needed because ExecuteScheduledMessage
    // takes a non-const reference.
    if (delay == 0.0f) {
        S_TASK_MESSAGE copy = msg;
        ExecuteScheduledMessage(copy, sendFlag);
        return;
    }
    S_TIMED_MESSAGE timed;
    timed.fDelay = delay;
    timed.nSendFlag = sendFlag;
    timed.msg = msg;
    m_TimedMessages.push_back(timed);
}

void CActorEventSchedule::ScheduleAtKeys(const S_TASK_MESSAGE& msg, int32_t type, float offset)
{
    const auto add = [&](int32_t key) {
        S_TIMED_MESSAGE timed;
        // Key times count from the start of the motion, delays from now. With a key at 1.2, 0.6
        // elapsed and an offset of 0.1, the message waits 0.7.
        timed.fDelay = m_afKeyTimes[key] - m_fElapsed + offset;
        timed.nSendFlag = 1;
        timed.msg = msg;
        m_TimedMessages.push_back(timed);
    };
    // While keys remain, type 0 queues the message for each of them, type 1 for the first key if
    // none has passed, and type 2 for the last.
    if (m_nKeyIndex < m_nKeyCount) {
        if (type == 0) {
            for (int32_t key = m_nKeyIndex; key < m_nKeyCount; ++key)
                add(key);
            return;
        }
        if (type == 1 && m_nKeyIndex == 0) {
            add(0);
            return;
        }
        if (type == 2) {
            add(m_nKeyCount - 1);
            return;
        }
        // Type 1 after its first key has passed goes on to immediate execution, as does any type
        // once no keys are left. Unknown types are dropped while keys remain.
        if (type != 1)
            return;
    }
    S_TASK_MESSAGE copy = msg;
    ExecuteScheduledMessage(copy, 1);
}

bool CActorEventSchedule::IsIdle() const
{
    // Executed entries stay in the list with a delay of -1, so the sign of the delay, not the size
    // of the list, tells whether work is pending.
    for (const S_TIMED_MESSAGE& timed : m_TimedMessages)
        if (timed.fDelay >= 0.0f)
            return false;
    return true;
}

void CActorEventSchedule::FireMotionCommands()
{
    for (S_TIMED_MESSAGE& timed : m_TimedMessages)
        if (timed.fDelay >= 0.0f && IsActorMotionCommand(timed.msg))
            ExecuteScheduledMessage(timed.msg, timed.nSendFlag);
}

bool CActorEventSchedule::RemoveMotionCommand(int32_t group, int32_t id, int32_t actorId)
{
    // Removes the first match only; duplicates need further calls. Returning right after the erase
    // also avoids using the invalidated iterator.
    for (auto it = m_TimedMessages.begin(); it != m_TimedMessages.end(); ++it) {
        if (NamesMotion(it->msg, group, id, actorId)) {
            m_TimedMessages.erase(it);
            return true;
        }
    }
    return false;
}

bool CActorEventSchedule::RemoveEffectCommands(const S_TASK_MESSAGE& msg)
{
    const size_t before = m_TimedMessages.size();
    std::vector<S_TIMED_MESSAGE> kept;
    for (const S_TIMED_MESSAGE& timed : m_TimedMessages)
        if (!IsEffectCommandLike(timed.msg, msg))
            kept.push_back(timed);
    m_TimedMessages.swap(kept);
    return m_TimedMessages.size() != before;
}

// Copies a timing table up to its first entry that is not above 0; the second table is read
// only when the first gives nothing.
void CActorEventSchedule::ReadKeyTimes(const float (&tables)[2][16])
{
    m_nKeyCount = 0;
    m_nKeyIndex = 0;
    // A table of 0.4, 0.9, 0, 1.5 yields two keys, since reading stops at the 0. A first table
    // that starts with 0 yields none and lets the second be read.
    for (int table = 0; table < 2 && m_nKeyCount == 0; ++table) {
        for (int i = 0; i < kMaxKeys && tables[table][i] > 0.0f; ++i)
            m_afKeyTimes[m_nKeyCount++] = tables[table][i];
    }
}

void CActorEventSchedule::ScheduleFromMotion(int32_t start)
{
    S_MOTION_TIMING timing;
    // Without a start, only the key times are loaded, which lets ScheduleAtKeys place messages
    // before the motion plays. The lifetime is left alone.
    if (!start) {
        if (GetActorModels().FindMotionTiming(m_nMotionActor, m_Motion.nGroup, m_Motion.nId, m_Motion.nVariant,
                                              timing))
            ReadKeyTimes(timing.afKeys);
        return;
    }
    bool started = false;
    if (m_Motion.nId != 0) {
        CActor* actor = GetActorWorld().FindWorldActor(m_nMotionActor);
        CMobileActor* mobile = actor ? AsActorKinds1To17(actor) : nullptr;
        if (mobile)
            started = mobile->PlayAction(m_Motion.nGroup, m_Motion.nId, 2, 1, 0, 0) != 0;
    }
    // The current motion must be the one asked for, or its key times would belong to something
    // else. In that case the stored motion is reset, but the messages below still run.
    if (started && GetActorModels().GetCurrentMotionTiming(m_nMotionActor, timing) &&
        timing.nGroup == m_Motion.nGroup && timing.nId == m_Motion.nId) {
        ReadKeyTimes(timing.afKeys);
        m_fMotionLength = timing.fLength;
    } else {
        m_Motion.Reset();
    }
    for (S_TIMED_MESSAGE& timed : m_TimedMessages) {
        if (timed.fDelay <= 0.0f) {
            ExecuteScheduledMessage(timed.msg, timed.nSendFlag);
            // Marked as executed: Update still counts a delay of exactly 0 as pending and would
            // run the message a second time.
            timed.fDelay = -1.0f;
        }
    }
    // Limits how long Update keeps working. With steps of 0.1, a message delayed by 8 is still
    // pending when the lifetime ends.
    m_fLifetime = 5.0f;
}

void CActorEventSchedule::Update(float dt)
{
    if (!(m_fLifetime > 0.0f))
        return;
    for (S_TIMED_MESSAGE& timed : m_TimedMessages) {
        if (timed.fDelay < 0.0f)
            continue;
        timed.fDelay -= dt;
        if (timed.fDelay <= 0.0f) {
            ExecuteScheduledMessage(timed.msg, timed.nSendFlag);
            timed.fDelay = -1.0f;
        }
    }
    m_fElapsed += dt;
    // At most one key passes per update, and only once the elapsed time is above it. If a long
    // step crosses two keys, the second is passed in the next update.
    if (m_nKeyCount > 0 && m_nKeyIndex < m_nKeyCount) {
        const float key = m_afKeyTimes[m_nKeyIndex];
        if (key > 0.0f && key < m_fElapsed)
            ++m_nKeyIndex;
    }
    m_fLifetime -= dt;
    // IsFinished looks for a lifetime below 0, so an expired schedule gets -1; a plain 0, as
    // SetMotion leaves it, would read as not started.
    if (m_fLifetime <= 0.0f)
        m_fLifetime = -1.0f;
}

// An expired lifetime finishes the schedule even if messages are still pending.
bool CActorEventSchedule::IsFinished() const
{
    // Without a motion there are no key times either, so both readings of "done" are covered
    // by every key having passed with nothing pending.
    return (m_nKeyIndex >= m_nKeyCount && IsIdle()) || m_fLifetime < 0.0f;
}

// Kind 1 -------------------------------------------------------------------------------------

CActorDelayedEvents::CActorDelayedEvents() : CActorScheduleBase(1) {}

void CActorDelayedEvents::Update(float dt)
{
    if (!(m_fTimer > 0.0f))
        return;
    m_fTimer -= dt;
    // Reaching exactly 0 counts as due. With the timer at 0.25, a step of 0.25 releases the whole
    // batch in the order held.
    if (m_fTimer > 0.0f)
        return;
    for (S_TASK_MESSAGE& msg : m_HeldMessages)
        ExecuteScheduledMessage(msg, 1);
    m_HeldMessages.clear();
    // Keeps later updates from doing anything until the timer is set above 0 again.
    m_fTimer = -1.0f;
}

void CActorDelayedEvents::FireMotionCommands()
{
    // Narrower than kind 0, which also fires sub id 4; here those commands wait for the timer.
    // Fired messages remain in the list.
    for (S_TASK_MESSAGE& msg : m_HeldMessages)
        if (IsActorMotionCommand(msg) && msg.nSubId == 5)
            ExecuteScheduledMessage(msg, 1);
}

bool CActorDelayedEvents::RemoveMotionCommand(int32_t group, int32_t id, int32_t actorId)
{
    for (auto it = m_HeldMessages.begin(); it != m_HeldMessages.end(); ++it) {
        if (NamesMotion(*it, group, id, actorId)) {
            m_HeldMessages.erase(it);
            return true;
        }
    }
    return false;
}

// The timer is not touched, so if this empties the list, Update still runs the timer out and then
// executes nothing.
bool CActorDelayedEvents::RemoveEffectCommands(const S_TASK_MESSAGE& msg)
{
    const size_t before = m_HeldMessages.size();
    std::vector<S_TASK_MESSAGE> kept;
    for (const S_TASK_MESSAGE& held : m_HeldMessages)
        if (!IsEffectCommandLike(held, msg))
            kept.push_back(held);
    m_HeldMessages.swap(kept);
    return m_HeldMessages.size() != before;
}
