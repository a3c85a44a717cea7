// CActiveActor: gauges, conditions and the two queues of event schedules.
#include <algorithm>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category33.h"

// The actor owns every schedule and delayed-event holder in its two containers, so whatever is
// still queued is deleted here. A pointer obtained from one of the Find methods must not outlive
// the actor.
CActiveActor::~CActiveActor()
{
    for (CActorEventSchedule* schedule : m_Schedules)
        delete schedule;
    for (CActorDelayedEvents* holder : m_DelayedEvents)
        delete holder;
}

// Only the front schedule advances in a frame; those behind it wait, so queued actions play one
// after another. The delayed-event holders, in contrast, all run their timers side by side.
void CActiveActor::Update(float frameTime, CActor& reference)
{
    CActor::Update(frameTime, reference);
    if (m_Conditions.GetCount() > 0)
        m_Conditions.Tick(frameTime);

    if (!m_Schedules.empty()) {
        CActorEventSchedule* oldest = m_Schedules.front();
        oldest->Update(frameTime);
        if (oldest->IsFinished()) {
            // The commands must fire before PopSchedule, which deletes the object that oldest
            // points to.
            oldest->FireMotionCommands();
            PopSchedule();
            // A dead actor plays no further motions, so the remaining schedules are flushed in
            // queue order within this same frame. A living one starts the next schedule from its
            // motion instead.
            if (m_pState && m_pState->IsDead()) {
                while (!m_Schedules.empty()) {
                    m_Schedules.front()->FireMotionCommands();
                    PopSchedule();
                }
            } else if (!m_Schedules.empty()) {
                m_Schedules.front()->ScheduleFromMotion(1);
            }
        }
    }

    // Holders whose timer ran out have released their messages and go.
    for (size_t i = 0; i < m_DelayedEvents.size();) {
        CActorDelayedEvents* holder = m_DelayedEvents[i];
        holder->Update(frameTime);
        if (holder->m_fTimer < 0.0f) {
            // After the erase the next holder slides into place i, so the index stays. With
            // holders A, B, C and B running out at i = 1, C moves to 1 and is updated in the same
            // pass.
            m_DelayedEvents.erase(m_DelayedEvents.begin() + static_cast<std::ptrdiff_t>(i));
            delete holder;
        } else {
            ++i;
        }
    }
}

// Each field is taken only when the reply carries it, so a partial reply leaves the other values
// as they were.
void CActiveActor::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    CActor::ApplyObjectDetails(reply, changed);
    if (reply.status != 1)
        return;
    if (reply.Has(7))
        m_nGauge1 = reply.g1;
    if (reply.Has(8))
        m_nGauge1Max = reply.g2;
    // The received conditions replace the old list rather than merge with it. An empty set
    // therefore still clears the list and marks it changed.
    if (reply.Has(12)) {
        m_nConditionsKnown = 1;
        m_nConditionsChanged = 1;
        m_Conditions.Clear();
        // The three arrays are read together, so only the entries all three carry count.
        const int32_t n = std::max(0, std::min({reply.conditionIds.count, reply.conditionValues.count,
                                                reply.conditionBytes.length, CConditionList::kCapacity}));
        // The count n is capped at kCapacity, which keeps the loop inside these arrays. With 5
        // ids, 4 values and 6 bytes, n is 4 and the surplus is ignored.
        uint16_t skillIds[CConditionList::kCapacity] = {};
        uint16_t durations[CConditionList::kCapacity] = {};
        for (int32_t i = 0; i < n; ++i) {
            skillIds[i] = static_cast<uint16_t>(reply.conditionIds.values[i]);
            durations[i] = static_cast<uint16_t>(reply.conditionValues.values[i]);
        }
        if (n > 0)
            SetConditions(0, nullptr, skillIds, reply.conditionBytes.data, durations, static_cast<uint32_t>(n), 0, 1);
    }
}

void CActiveActor::ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed)
{
    CActor::ApplyCharacterDetails(reply, changed);
    if (reply.Has(5))
        m_nGauge1 = reply.value3;
    if (reply.Has(4))
        m_nGauge1Max = reply.value5;
    if (reply.Has(7))
        m_nGauge2 = reply.value4;
    if (reply.Has(6))
        m_nGauge2Max = reply.value6;
}

void CActiveActor::RemoveFromView(int32_t& done)
{
    CActor::RemoveFromView(done);
    m_nConditionsKnown = 0;
}

// Without slots the entry's own index is its slot. Levels and durations are read only when adding,
// so they may be missing for a removal, but skillIds must always hold count entries.
void CActiveActor::SetConditions(int32_t /*sourceId*/, const int32_t* slots, const uint16_t* skillIds,
                                 const uint8_t* levels, const uint16_t* durations, uint32_t count, int32_t /*value*/,
                                 int32_t add)
{
    for (uint32_t i = 0; i < count; ++i) {
        // A skipped skill does not shift the others: if entry 1 is unknown, entry 2 still goes to
        // slot 2.
        if (!GetActorWorld().KnowsSkill(skillIds[i]))
            continue;
        const uint32_t slot = slots ? static_cast<uint32_t>(slots[i]) : i;
        if (add)
            m_Conditions.Add(slot, skillIds[i], levels[i], static_cast<int16_t>(durations[i]));
        else
            m_Conditions.Remove(static_cast<uint8_t>(slot));
        m_nConditionsChanged = 1;
    }
}

// The event schedules stay queued here; Update flushes them once the state reports dead and the
// front one finishes.
void CActiveActor::Die(CActor* /*killer*/)
{
    m_nGauge1 = 0;
    m_nGauge2 = 0;
    m_nConditionsChanged = 1;
    m_Conditions.Clear();
}

// Key 0 asks for the schedule now playing, the front one. For any other key the oldest match wins
// when several share it.
CActorEventSchedule* CActiveActor::FindSchedule(int32_t key) const
{
    if (m_Schedules.empty())
        return nullptr;
    if (key == 0)
        return m_Schedules.front();
    for (CActorEventSchedule* schedule : m_Schedules)
        if (schedule->m_nKey == key)
            return schedule;
    return nullptr;
}

// Ownership passes to the actor, and PopSchedule or the destructor deletes the schedule later.
// Null is ignored.
void CActiveActor::QueueSchedule(CActorEventSchedule* schedule)
{
    if (schedule)
        m_Schedules.push_back(schedule);
}

void CActiveActor::PopSchedule()
{
    if (m_Schedules.empty())
        return;
    CActorEventSchedule* oldest = m_Schedules.front();
    m_Schedules.pop_front();
    delete oldest;
}

CActorDelayedEvents* CActiveActor::FindDelayedEvents(int32_t key) const
{
    for (CActorDelayedEvents* holder : m_DelayedEvents)
        if (holder->m_nKey == key)
            return holder;
    return nullptr;
}

// Picks the target's holder with the most time left. Since the comparison accepts equality, the
// later entry wins a tie: with timers 0.5, 0.8 and 0.8 the third is returned.
CActorDelayedEvents* CActiveActor::FindDelayedEventsForTarget(int32_t targetId) const
{
    CActorDelayedEvents* best = nullptr;
    float bestTime = -999999.0f;
    for (CActorDelayedEvents* holder : m_DelayedEvents) {
        if (holder->m_nTarget == targetId && holder->m_fTimer >= bestTime) {
            best = holder;
            bestTime = holder->m_fTimer;
        }
    }
    return best;
}

// Fires without removing anything: the schedules and holders stay in their containers and leave
// through Update as usual.
void CActiveActor::FireAllMotionCommands()
{
    for (CActorEventSchedule* schedule : m_Schedules)
        schedule->FireMotionCommands();
    for (CActorDelayedEvents* holder : m_DelayedEvents)
        holder->FireMotionCommands();
}

// For result kinds 18 and 19 out is left untouched, so the caller must look at the return value
// before using it.
bool MakeEffectCommand27(int32_t resultKind, const CActor& target, S_TASK_MESSAGE& out)
{
    if (resultKind == 18 || resultKind == 19)
        return false;
    out = S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 27, target.GetId(), resultKind == 5 ? 1 : 0);
    return true;
}
