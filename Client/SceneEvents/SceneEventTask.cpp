/*
 * Turns scene-event notices and schedule calls into pooled events and plays them out over the
 * following updates. NewEvent enters each event in m_Events under its handle and Release takes it
 * out again, which keeps the map and the pool in step. UpdateState counts the events down, and
 * entries that run out come back through PlayMotion, Deliver and FireEvent, which pass them to the
 * world, the task messages or the event bus. Other notice kinds act at once without an event. The
 * world pointer may be null, so it is checked before use.
 */
#include "Client/SceneEvents/SceneEventTask.h"

#include <cstring>

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/GameClock.h"
#include "Client/SceneEvents/SceneEventWorld.h"
#include "Shared/UString/UStringConvert.h"

CSceneEventTask g_SceneEventTask;

namespace {

// Effect commands the scene events and the schedule calls send.
constexpr int32_t kNoticeEffectValue = 30;
constexpr float kSkillEffectTime = 60.0f;
// An actor keeps at most 30 conditions; its list is read into an array of this size and a larger
// count is clamped, so a bad count cannot read past it.
constexpr int kMaxActorSkills = 30;

// Notice times are tenths of a second: 25 gives 2.5.
float Tenths(uint32_t value)
{
    return static_cast<float>(value) * 0.1f;
}

} // namespace

CSceneEventTask::CSceneEventTask() : CStateTask(kTaskSceneEvents)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1005);
}

int32_t CSceneEventTask::NextHandle()
{
    // Wrapping past the largest handle starts again at 1.
    const int64_t next = static_cast<int64_t>(m_nHandleCounter) + 1;
    // The sum is made in 64 bits so that INT32_MAX + 1 does not overflow before the test. The
    // counter is raised before it is handed out, so from its start value 1 the first handle is 2.
    m_nHandleCounter = next > 0 && next <= INT32_MAX ? static_cast<int32_t>(next) : 1;
    return m_nHandleCounter;
}

CSceneEvent* CSceneEventTask::NewEvent(int32_t kind)
{
    // An exhausted pool returns here before a handle is used up.
    CSceneEvent* event = m_Pool.Alloc();
    if (!event)
        return nullptr;
    const int32_t handle = NextHandle();
    event->Init(kind, handle);
    auto placed = m_Events.emplace(handle, event);
    if (!placed.second) {
        // A handle still in use after the counter wrapped: the new event is not made.
        m_Pool.Free(event);
        return nullptr;
    }
    return event;
}

void CSceneEventTask::SetNoticeText(uint32_t owner, const char* text, size_t fieldSize)
{
    // The field need not hold a terminator: convert no further than its end.
    const void* end = std::memchr(text, 0, fieldSize);
    const int bytes = static_cast<int>(end ? static_cast<const char*>(end) - text : fieldSize);
    wchar_t converted[kNoticeTextUnits] = {};
    // At most 1024 units are written, which leaves the last of the 1025 for the terminator.
    Utf8ToUtf16(converted, kNoticeTextUnits - 1, text, bytes);
    converted[kNoticeTextUnits - 1] = 0;
    m_nNoticeOwner = owner;
    // The whole buffer is copied, zero tail included, so nothing of a longer earlier text stays
    // behind.
    std::memcpy(m_szNoticeText, converted, sizeof m_szNoticeText);
    // Fired last, so a listener that reads the text and its owner gets the new ones.
    g_EventBus.Fire(kEventNoticeText, 0);
}

// The text is taken for whatever kind the notice has, also one the switch ignores, and an empty
// text leaves the previous one standing. Kind 5 alone builds a timed sequence; the other handled
// kinds send or play immediately.
void CSceneEventTask::OnSceneEvent(const S_SCENE_EVENT_NOTICE& n)
{
    if (n.szText[0] != 0)
        SetNoticeText(n.nActorId, n.szText, sizeof n.szText);
    const int32_t actor = static_cast<int32_t>(n.nActorId);
    const uint32_t* v = n.anValues;
    S_TASK_MESSAGE msg;
    switch (n.nKind) {
    case 1:
        if (MakeEffectCommand33(actor, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), 1.0f, 0, 0, msg))
            SendTaskMessage(msg);
        break;
    case 2:
        if (MakeEffectCommand63(actor, static_cast<int32_t>(v[0]), kNoticeEffectValue, msg))
            SendTaskMessage(msg);
        break;
    case 3:
        if (m_pWorld)
            m_pWorld->PlayFlatSound(v[0]);
        break;
    case 4: {
        int32_t motion = 0, argument = 0;
        if (m_pWorld && m_pWorld->GetActionRow(static_cast<int32_t>(v[0]), motion, argument))
            m_pWorld->PlayCharacterMotion(n.nActorId, motion, argument);
        break;
    }
    case 5: {
        // Checked before an event is taken, because the sequence holds a counted reference to the
        // actor.
        if (!m_pWorld || !m_pWorld->ActorExists(n.nActorId))
            break;
        CSceneEvent* event = NewEvent(kSceneEventKindSequence);
        if (!event)
            break;
        event->m_nActorId = actor;
        event->m_nSecondId = static_cast<int32_t>(n.nSecondId);
        // Release gives this reference back for events of the sequence kind. It is taken only
        // after NewEvent succeeded, so a failed one leaves the count unchanged.
        m_pWorld->AddSceneEventReference(n.nActorId, 1);
        int32_t motion = 0, argument = 0;
        m_pWorld->GetActionRow(static_cast<int32_t>(v[0]), motion, argument);
        MakeMotionCommand5(actor, motion, argument, msg);
        event->AddEntry(Tenths(v[1]), msg, 1);
        // A command that does not build leaves an empty message, which goes nowhere.
        msg = S_TASK_MESSAGE();
        MakeEffectCommand33(actor, static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]), 1.0f, 0, 0, msg);
        event->AddEntry(Tenths(v[4]), msg, 1);
        msg = S_TASK_MESSAGE();
        MakeEffectCommand63(actor, static_cast<int32_t>(v[5]), kNoticeEffectValue, msg);
        event->AddEntry(Tenths(v[6]), msg, 1);
        break;
    }
    case 8:
        if (MakeEffectCommand37(static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]),
                                static_cast<int32_t>(v[0]), msg))
            SendTaskMessage(msg);
        break;
    case 9:
        // Positions are signed thousandths, read as the placed-effect commands read theirs: as
        // unsigned, a negative coordinate would land about 4.29e6 away.
        if (m_pWorld)
            m_pWorld->PlayPlacedSound(v[0], static_cast<float>(static_cast<int32_t>(v[1])) * 0.001f,
                                  static_cast<float>(static_cast<int32_t>(v[2])) * 0.001f,
                                  static_cast<float>(static_cast<int32_t>(v[3])) * 0.001f);
        break;
    default:
        break;
    }
}

// A delay of 0 fires at the next update and a negative one counts as already fired. The event is
// released when its five seconds are over, so a clearly longer delay is dropped with it. Without a
// free event the call does nothing.
void CSceneEventTask::ScheduleEventFire(float delay, int32_t group, int32_t id)
{
    if (CSceneEvent* event = NewEvent(kSceneEventKindSingle))
        event->AddEventEntry(delay, group, id);
}

void CSceneEventTask::ScheduleEffectCommand31(int32_t actor)
{
    if (CSceneEvent* event = NewEvent(kSceneEventKindSingle))
        event->AddEntry(2.0f, S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 31, actor, 1), 1);
}

void CSceneEventTask::ScheduleEffectCommand53(int32_t id, int32_t x, int32_t y, int32_t z, int32_t time)
{
    if (CSceneEvent* event = NewEvent(kSceneEventKindSingle))
        event->AddEntry(0.05f, S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 53, id, x, y, z, time), 1);
}

// The delay comes in milliseconds, so 1500 becomes 1.5 seconds; the five-second life of the event
// limits it as well.
void CSceneEventTask::ScheduleEffectCommand55(int32_t id, int32_t x, int32_t y, int32_t z, int32_t delayMs)
{
    if (CSceneEvent* event = NewEvent(kSceneEventKindSingle))
        event->AddEntry(static_cast<float>(delayMs) * 0.001f,
                        S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 55, id, x, y, z), 1);
}

// The effect and the motion are independent: a nonzero kind sends its effect even when the action
// is 0 or the character cannot act.
void CSceneEventTask::PlayActorAction(int32_t actor, int32_t action, int32_t kind)
{
    S_TASK_MESSAGE msg;
    if (kind != 0 && MakeEffectCommand65(actor, kind, msg))
        SendTaskMessage(msg);
    if (action == 0 || !m_pWorld)
        return;
    const uint32_t id = static_cast<uint32_t>(actor);
    int32_t motion = 0, argument = 0;
    if (!m_pWorld->CanCharacterAct(id) || !m_pWorld->GetActionRow(action, motion, argument))
        return;
    m_pWorld->PlayCharacterMotion(id, motion, argument);
    // Only motions up to 73 of the own player set the flag; the motion has been handed to the
    // world before that.
    if (motion <= 73 && m_pWorld->IsOwnPlayer(id))
        m_pWorld->SetOwnActionFlag();
}

// Column 5 decides for both effects: when it is 0, column 20 is not applied either. A held skill
// gets neither. The second command is tried even when the first did not build.
void CSceneEventTask::ApplySkillEffects(int32_t actor, int32_t skillId)
{
    int32_t column5 = 0, column20 = 0;
    if (!m_pWorld || !m_pWorld->GetSkillEffects(skillId, column5, column20) || column5 == 0)
        return;
    if (m_pWorld->IsSkillEffectHeld(skillId))
        return;
    S_TASK_MESSAGE msg;
    if (MakeEffectCommand32(actor, skillId, column5, 0, 0, kSkillEffectTime, msg))
        PostTaskMessage(msg);
    if (column20 != 0 && MakeEffectCommand32(actor, skillId, column20, 0, 0, kSkillEffectTime, msg))
        PostTaskMessage(msg);
}

void CSceneEventTask::ApplyAllSkillEffects(int32_t actor)
{
    if (!m_pWorld)
        return;
    int32_t skills[kMaxActorSkills] = {};
    int count = m_pWorld->GetActorSkills(static_cast<uint32_t>(actor), skills, kMaxActorSkills);
    // A count of -1 becomes 0 and one of 45 becomes 30.
    count = count < 0 ? 0 : count > kMaxActorSkills ? kMaxActorSkills : count;
    for (int i = 0; i < count; ++i)
        ApplySkillEffects(actor, skills[i]);
}

void CSceneEventTask::Release(std::map<int32_t, CSceneEvent*>::iterator it)
{
    // The event is read before the erase makes the iterator invalid, and the reference is given
    // back before Free clears the kind and the actor id it depends on.
    CSceneEvent* event = it->second;
    if (event->m_nKind == kSceneEventKindSequence && m_pWorld)
        m_pWorld->AddSceneEventReference(static_cast<uint32_t>(event->m_nActorId), -1);
    m_Events.erase(it);
    m_Pool.Free(event);
}

void CSceneEventTask::UpdateState()
{
    const float dt = g_afFrameDelta[0];
    // Firing may schedule new events: walk by handle, not by a kept iterator.
    for (auto it = m_Events.begin(); it != m_Events.end();) {
        const int32_t handle = it->first;
        CSceneEvent* event = it->second;
        // Life is taken off first but tested only after the timers ran, so an entry set to the
        // full 5.0 seconds still fires in the update that ends the event.
        event->m_fLife -= dt;
        event->UpdateTimers(dt, *this);
        // Firing can change the map, so the handle is looked up again. The pointer is compared
        // too, because after a reset the same number may belong to another event.
        it = m_Events.find(handle);
        if (it != m_Events.end() && it->second == event && event->m_fLife <= 0.0f)
            Release(it);
        // Continues with the next higher handle. An event made while firing normally has a higher
        // one, so it is visited, and loses dt, in this same pass.
        it = m_Events.upper_bound(handle);
    }
}

void CSceneEventTask::ResetEvents()
{
    // Releasing one by one gives back the actor references; ResetAll alone would skip that and
    // leave the map pointing at freed objects.
    while (!m_Events.empty())
        Release(m_Events.begin());
    m_nHandleCounter = 1;
    m_Pool.ResetAll();
    if (m_pWorld)
        m_pWorld->LookUpTables();
}

void CSceneEventTask::Reset()
{
    g_SceneEventTask.ResetEvents();
}

void CSceneEventTask::PlayMotion(const S_TASK_MESSAGE& msg)
{
    if (m_pWorld)
        m_pWorld->PlayCharacterMotion(static_cast<uint32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]),
                                      static_cast<int32_t>(msg.anParam[2]));
}

void CSceneEventTask::Deliver(S_TASK_MESSAGE& msg, bool atOnce)
{
    if (atOnce)
        SendTaskMessage(msg);
    else
        PostTaskMessage(msg);
}

void CSceneEventTask::FireEvent(int32_t group, int32_t id)
{
    g_EventBus.Fire(static_cast<uint32_t>(group), static_cast<uint32_t>(id), 0);
}
