#pragma once
// The event schedules: the ready task messages through which an action's visible consequences
// are released at the key times of its motion (kind 0), or all together when one timer runs out
// (kind 1). Both kinds are registered by serial in one global map. Main thread only.
#include <cstdint>
#include <vector>

#include "Client/Base/TaskMessage.h"

class CActorScheduleBase;

// The motion a schedule plays.
struct S_MOTION_STATE {
    int32_t nGroup = 0;
    int32_t nId = 0;        // 0: the schedule has no motion
    int32_t nVariant = 2;
    int32_t anExtra[2] = {};

    void Reset() { *this = S_MOTION_STATE(); }
};

// One timed message of a kind-0 schedule.
struct S_TIMED_MESSAGE {
    float fDelay = 0.0f;     // seconds still to wait; -1.0 once executed
    int32_t nSendFlag = 0;   // 1 sends at once, 0 posts the message
    S_TASK_MESSAGE msg;
};

// A record of the global schedule map.
struct S_SCHEDULE_RECORD {
    int32_t nKind;                 // 0 action schedule, 1 delayed events
    CActorScheduleBase* pSchedule;
};

// An actor motion command: addressed to the actor task (4, 4), kind 3, sub-id 4 or 5.
bool IsActorMotionCommand(const S_TASK_MESSAGE& msg);
// Plays an actor motion command on the actor it names (0 when that actor is missing or cannot
// move); any other message is sent at once (sendFlag 1) or posted.
int ExecuteScheduledMessage(S_TASK_MESSAGE& msg, int32_t sendFlag);

// The map record of a serial, or null.
const S_SCHEDULE_RECORD* FindActorSchedule(int32_t serial);
// The number of registered schedules of both kinds.
size_t CountActorSchedules();
// Sets the serial counter (tests of its wrap-around).
void SetActorScheduleSerialCounter(int32_t value);

class CActorScheduleBase {
public:
    CActorScheduleBase(const CActorScheduleBase&) = delete;
    CActorScheduleBase& operator=(const CActorScheduleBase&) = delete;
    virtual ~CActorScheduleBase();

    int32_t m_nSerial = 0;
    int32_t m_nKey = 0;      // the action or skill id
    int32_t m_nSource = 0;   // the acting actor
    int32_t m_nTarget = 0;   // the actor acted upon

protected:
    explicit CActorScheduleBase(int32_t kind);
};

// Kind 0: one queued action of an actor.
class CActorEventSchedule : public CActorScheduleBase {
public:
    static constexpr int kMaxKeys = 16;

    CActorEventSchedule();

    void SetMotion(int32_t actorId, int32_t group, int32_t id, int32_t variant);
    void Schedule(float delay, const S_TASK_MESSAGE& msg, int32_t sendFlag);
    void ScheduleAtKeys(const S_TASK_MESSAGE& msg, int32_t type, float offset);
    void AppendTimed(const S_TIMED_MESSAGE& timed) { m_TimedMessages.push_back(timed); }
    bool IsIdle() const;
    void FireMotionCommands();
    bool RemoveMotionCommand(int32_t group, int32_t id, int32_t actorId);
    bool RemoveEffectCommands(const S_TASK_MESSAGE& msg);
    void ScheduleFromMotion(int32_t start);
    void Update(float dt);
    // Finished: every key time passed (or none read) with nothing pending, or the lifetime used up.
    bool IsFinished() const;

    int32_t m_anFillWords[3] = {};
    float m_fElapsed = 0.0f;
    float m_fLifetime = 0.0f;    // 0 until the motion starts, 5.0 then, -1.0 once used up
    uint16_t m_nHitFlag = 0;
    std::vector<S_TIMED_MESSAGE> m_TimedMessages;
    S_MOTION_STATE m_Motion;
    int32_t m_nMotionActor = 0;
    int32_t m_nMotionMode = 0;
    int32_t m_nKeyCount = 0;
    int32_t m_nKeyIndex = 0;
    float m_afKeyTimes[kMaxKeys] = {};
    float m_fMotionLength = 0.0f;

private:
    void ReadKeyTimes(const float (&tables)[2][16]);
};

// Kind 1: messages released all together when the timer runs out.
class CActorDelayedEvents : public CActorScheduleBase {
public:
    CActorDelayedEvents();

    void AppendCopy(const S_TASK_MESSAGE& msg) { m_HeldMessages.push_back(msg); }
    void Update(float dt);
    void FireMotionCommands();
    bool RemoveMotionCommand(int32_t group, int32_t id, int32_t actorId);
    bool RemoveEffectCommands(const S_TASK_MESSAGE& msg);

    int32_t m_anWords[3] = {};
    int32_t m_nResultKind = 0;
    int32_t m_nValue = 0;
    float m_fTimer = 0.0f;       // seconds until release; -1.0 once released
    std::vector<S_TASK_MESSAGE> m_HeldMessages;
};
