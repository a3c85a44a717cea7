#pragma once
// The scene-event task (13, 0): turns scene-event notices into short timed sequences (a motion
// and two effects spread over a few seconds) and delays single effect commands and event-bus
// events for other message handlers. Every sequence is a pooled event object that lives five
// seconds; what it has not fired by then is dropped. Main thread only.
#include <cstdint>
#include <map>

#include "Client/SceneEvents/SceneEventPool.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/StateTask.h"

class ISceneEventWorld;

// A scene-event notice as its handler hands it over decoded.
struct S_SCENE_EVENT_NOTICE {
    uint32_t nActorId = 0;
    uint32_t nSecondId = 0;
    char szText[2048] = {};   // UTF-8; need not be terminated within the field
    uint8_t nKind = 0;
    uint32_t anValues[7] = {};  // value1 .. value7
};

class CSceneEventTask : public CStateTask, private ISceneEventSink {
public:
    // The notice text others read (the info popup): 1024 units and the terminator.
    static constexpr int kNoticeTextUnits = 1025;

    CSceneEventTask();
    ~CSceneEventTask() override = default;

    void SetWorld(ISceneEventWorld* world) { m_pWorld = world; }
    ISceneEventWorld* GetWorld() const { return m_pWorld; }

    void OnSceneEvent(const S_SCENE_EVENT_NOTICE& notice);
    void ScheduleEventFire(float delay, int32_t group, int32_t id);
    void ScheduleEventFire(float delay, S_EVENT_ID event)
    {
        ScheduleEventFire(delay, static_cast<int32_t>(event.nGroup), static_cast<int32_t>(event.nEvent));
    }
    void ScheduleEffectCommand31(int32_t actor);
    void ScheduleEffectCommand53(int32_t id, int32_t x, int32_t y, int32_t z, int32_t time);
    void ScheduleEffectCommand55(int32_t id, int32_t x, int32_t y, int32_t z, int32_t delayMs);
    void PlayActorAction(int32_t actor, int32_t action, int32_t kind);
    void ApplySkillEffects(int32_t actor, int32_t skillId);
    // The same for every condition lying on the actor.
    void ApplyAllSkillEffects(int32_t actor);
    // Counter back to 1, every event dropped (their actor references given back), tables looked
    // up again; the blocks are kept.
    void ResetEvents();
    static void Reset();

    int32_t NextHandle();
    size_t GetEventCount() const { return m_Events.size(); }
    const CSceneEventPool& GetPool() const { return m_Pool; }
    const wchar_t* GetNoticeText() const { return m_szNoticeText; }
    uint32_t GetNoticeOwner() const { return m_nNoticeOwner; }

    void UpdateState() override;
    // The task is driven by direct calls only.
    int HandleMessage(const S_TASK_MESSAGE&) override { return 1; }

private:
    // A new event of the kind with its handle entered; null when the pool has none.
    CSceneEvent* NewEvent(int32_t kind);
    void Release(std::map<int32_t, CSceneEvent*>::iterator it);
    void SetNoticeText(uint32_t owner, const char* text, size_t fieldSize);
    // ISceneEventSink
    void PlayMotion(const S_TASK_MESSAGE& msg) override;
    void Deliver(S_TASK_MESSAGE& msg, bool atOnce) override;
    void FireEvent(int32_t group, int32_t id) override;

    std::map<int32_t, CSceneEvent*> m_Events;
    int32_t m_nHandleCounter = 1;
    CSceneEventPool m_Pool;
    ISceneEventWorld* m_pWorld = nullptr;
    uint32_t m_nNoticeOwner = 0;
    wchar_t m_szNoticeText[kNoticeTextUnits] = {};
};

extern CSceneEventTask g_SceneEventTask;
