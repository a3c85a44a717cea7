#pragma once
// Motion playback of one model: one motion at a time with cross-fades of 0.08 s (a second may
// start during the first), timed events, a listener told of starts, stops, ends and loops, and
// overlay layers mixed over the result. Update advances time and queues pose commands;
// ExecuteCommands (when the model is drawn) samples, blends and writes the pose through the
// installed motion engine, using one shared scratch pose.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Client/Actor/Models/MotionEngine.h"

class CMotionLayer;

// Receives the controller's callbacks; the first four only when the flags word has their bit.
class IMotionListener {
public:
    enum : uint32_t { ON_START = 0x1, ON_STOP = 0x2, ON_END = 0x4, ON_LOOP = 0x8 };

    explicit IMotionListener(uint32_t flags = 0) : m_nFlags(flags) {}
    virtual ~IMotionListener() = default;
    virtual void OnMotionStart(int32_t /*user*/) {}
    virtual void OnMotionStop(int32_t /*user*/) {}
    virtual void OnMotionEnd(int32_t /*user*/) {}
    virtual void OnMotionLoop(int32_t /*user*/) {}
    virtual void OnMotionEvent(int32_t /*code*/, int32_t /*user*/) {}

    uint32_t m_nFlags;
};

struct S_MOTION_EVENT {
    float fTime;
    int32_t nCode;
};

// A counted reference to one motion of the engine.
class CMotionRef {
public:
    CMotionRef() = default;
    CMotionRef(const CMotionRef&) = delete;
    CMotionRef& operator=(const CMotionRef&) = delete;
    ~CMotionRef() { Release(); }

    bool Acquire(int32_t resourceId);
    void Assign(const CMotionRef& other);
    void Release();
    float GetLength() const;
    MotionHandle Get() const { return m_pMotion; }

private:
    MotionHandle m_pMotion = nullptr;
};

class CMotionPlayer {
public:
    static constexpr int kMaxEvents = 8;

    void Start(const CMotionRef& motion, int32_t user, int32_t loop, float startTime, int32_t eventCount,
               const S_MOTION_EVENT* events);
    void SetEvents(int32_t count, const S_MOTION_EVENT* events);
    void FireEvents(IMotionListener* listener) const;
    void WrapTime();
    void WrapTime(float length);
    bool IsAtEnd() const;
    float GetProgress() const;
    void CopyFrom(const CMotionPlayer& other);
    void Advance(float dt);

    CMotionRef m_Motion;
    float m_fStartTime = 0.0f;
    float m_fCurrentTime = 0.0f;
    int32_t m_nUser = 0;
    struct S_ENTRY {
        float fTime;
        int32_t nCode;
        int32_t nActive;
    } m_aEvents[kMaxEvents] = {};
    int32_t m_nLoop = 1;
};

class CMotionCommand {
public:
    virtual void Execute() = 0;
    virtual int32_t IsRelease() const { return 0; }
    virtual ~CMotionCommand() = default;

    // Commands are made and deleted every frame by every controller; they come from a free list
    // of equal blocks kept by this class (main thread only) instead of the general heap.
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);
};

class CMotionController {
public:
    static constexpr float kCrossFadeTime = 0.08f;
    // The scratch pose holds this many bones; larger skeletons are refused.
    static constexpr int32_t kScratchBones = 256;

    CMotionController() = default;
    CMotionController(const CMotionController&) = delete;
    CMotionController& operator=(const CMotionController&) = delete;
    virtual ~CMotionController();
    // Non-zero makes Update use a frame time of 0.
    virtual int32_t IsTimeFrozen() { return 0; }

    bool Play(int32_t motionId, int32_t crossFade, int32_t loop, int32_t user, int32_t eventCount,
              const S_MOTION_EVENT* events);
    void Update(const S_MOTION_SKELETON& target, float dt);
    void ExecuteCommands();
    void FlushCommands(int32_t release);
    CMotionLayer* AddLayer(int32_t motionId, int32_t loop, float fadeIn, float fadeOut, const S_MOTION_SKELETON& skeleton,
                           const int32_t* boneWeights);
    bool FadeOutLayer(CMotionLayer* layer);
    bool HasLayer(const CMotionLayer* layer) const;
    float GetProgress() const;
    void SetListener(IMotionListener* listener) { m_pListener = listener; }
    void ClearListener() { m_pListener = nullptr; }
    void ApplyLayers(const S_MOTION_SKELETON& target, S_BONE_POSE* pose, float dt);

    int32_t GetState() const { return m_nState; }
    float GetFadeTime() const { return m_fFadeTime; }
    const CMotionPlayer& GetPlayer(int i) const { return i == 0 ? m_A : i == 1 ? m_B : m_C; }
    const std::vector<CMotionCommand*>& GetCommands() const { return m_Commands; }
    const std::vector<CMotionLayer*>& GetLayers() const { return m_Layers; }

    static S_BONE_POSE* GetScratchPose();
    static bool FitsScratch(const S_MOTION_SKELETON& skeleton)
    {
        return skeleton.nBoneCount >= 0 && skeleton.nBoneCount <= kScratchBones;
    }

private:
    void Notify(uint32_t bit, void (IMotionListener::*call)(int32_t), int32_t user);
    void Finish(CMotionPlayer& from);
    void Queue(CMotionCommand* command);

    IMotionListener* m_pListener = nullptr;
    int32_t m_nState = 0;
    CMotionPlayer m_A, m_B, m_C;
    float m_fFadeTime = 0.0f;
    float m_fFrozenWeight = 0.0f;
    std::vector<CMotionCommand*> m_Commands;
    std::vector<CMotionLayer*> m_Layers;
};
