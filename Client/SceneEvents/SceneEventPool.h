#pragma once
// The timed event objects of the scene-event task and the pool they come from: blocks of 256
// objects made on demand, each block keeping its own free list by index.
#include <cstdint>

#include "Client/Base/TaskMessage.h"

// What a timed entry does when its time comes.
enum ESceneEventAction : int32_t {
    SCENE_EVENT_SEND_MESSAGE = 0,
    SCENE_EVENT_FIRE_EVENT = 1,
};

// Kinds of event object.
constexpr int32_t kSceneEventKindSequence = 3;   // a sequence from a scene-event notice
constexpr int32_t kSceneEventKindSingle = 12;    // one scheduled action

struct S_SCENE_EVENT_ENTRY {
    float fTime = -1.0f;            // seconds left; negative: fired or unused
    S_TASK_MESSAGE msg;
    int32_t nEventGroup = 0;
    int32_t nEventId = 0;
    int32_t nSendAtOnce = 1;
    int32_t nAction = SCENE_EVENT_SEND_MESSAGE;
};

// What a fired entry asks of the world around the task.
class ISceneEventSink {
public:
    virtual ~ISceneEventSink() = default;
    // A motion command (sub-id 4 or 5 to the actor task): the character plays the motion.
    virtual void PlayMotion(const S_TASK_MESSAGE& msg) = 0;
    virtual void Deliver(S_TASK_MESSAGE& msg, bool atOnce) = 0;
    virtual void FireEvent(int32_t group, int32_t id) = 0;
};

class CSceneEvent {
public:
    static constexpr int kEntries = 16;
    static constexpr float kLife = 5.0f;

    void Init(int32_t kind, int32_t handle);
    // Adds a message entry; false when all sixteen are taken.
    bool AddEntry(float time, const S_TASK_MESSAGE& msg, int32_t sendAtOnce);
    bool AddEventEntry(float time, int32_t group, int32_t id);
    // Counts every entry down by dt, last to first, and fires those that run out.
    void UpdateTimers(float dt, ISceneEventSink& sink);
    void FireEntry(S_SCENE_EVENT_ENTRY& entry, ISceneEventSink& sink);
    // Returns the object to the state of a fresh block: entries unused, parameters cleared.
    void Clear();

    int32_t m_nNextFree = -1;
    int32_t m_nInUse = 0;
    int32_t m_nEntryCount = 0;
    S_SCENE_EVENT_ENTRY m_aEntries[kEntries];
    int32_t m_nActorId = 0;
    int32_t m_nSecondId = 0;
    int32_t m_anParams[5] = {};
    int32_t m_nHandle = 0;
    float m_fLife = 0.0f;
    int32_t m_nDone = 0;
    int32_t m_nKind = 0;
};

class CSceneEventPool {
public:
    static constexpr int kBlockSize = 256;
    // A flood of notices cannot take more than this many blocks (4096 objects, far above the
    // handful a few seconds of play keep alive); past it allocation fails.
    static constexpr int kMaxBlocks = 16;

    CSceneEventPool() = default;
    ~CSceneEventPool();
    CSceneEventPool(const CSceneEventPool&) = delete;
    CSceneEventPool& operator=(const CSceneEventPool&) = delete;

    // A free object marked in use; null when every block is full and no block may be added.
    CSceneEvent* Alloc();
    void Free(CSceneEvent* object);
    // Frees every object and keeps the blocks.
    void ResetAll();
    int GetBlockCount() const;
    int GetFreeCount() const;

private:
    struct S_BLOCK {
        CSceneEvent aObjects[kBlockSize];
        int32_t nSize = kBlockSize;
        int32_t nFirstFree = 0;
        S_BLOCK* pNext = nullptr;
        int32_t nFreeCount = kBlockSize;
    };
    static void InitBlock(S_BLOCK& block);

    S_BLOCK* m_pFirst = nullptr;
};
