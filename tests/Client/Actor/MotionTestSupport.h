/*
 * Lets a motion controller run without motion files. The fake engine makes itself the current
 * engine for its lifetime, so instances must be destroyed in reverse order of construction. A test
 * fills lengths, drives its code, then reads the counts, logged calls and the last written pose;
 * the listener records callbacks in order of arrival.
 */
#pragma once
// A fake motion engine: motions are resource ids with a length each; references are counted and
// every sampler call is logged as (motion id, time, weight; weight 1 for plain samples).
#include "Client/Actor/Models/MotionController.h"
#include "Client/Actor/Models/MotionEngine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct S_SAMPLE_CALL {
    int32_t motion;
    float time;
    float weight;
};

class CFakeMotionEngine : public IMotionEngine {
public:
    CFakeMotionEngine() { m_pPrevious = SetMotionEngine(this); }
    ~CFakeMotionEngine() override { SetMotionEngine(m_pPrevious); }

    MotionHandle AcquireMotion(int32_t id) override
    {
        auto it = lengths.find(id);
        if (it == lengths.end())
            return nullptr;
        ++refs[id];
        // The handle is the id itself cast to a pointer, with nothing allocated behind it. Id 0
        // would therefore look like a failed acquire, so motions need nonzero ids.
        return reinterpret_cast<MotionHandle>(static_cast<intptr_t>(id));
    }
    void AddMotionRef(MotionHandle m) override { ++refs[Id(m)]; }
    void ReleaseMotion(MotionHandle m) override { --refs[Id(m)]; }
    // Indexing the map adds a missing id with length 0, after which AcquireMotion would accept
    // that id.
    float GetMotionLength(MotionHandle m) override { return lengths[Id(m)]; }
    void SampleMotion(MotionHandle m, float time, const S_MOTION_SKELETON& s, S_BONE_POSE* pose) override
    {
        samples.push_back({Id(m), time, 1.0f});
        // Marks each bone with the motion's id, so a written pose shows which motion was sampled
        // last; BlendMotion only logs and leaves the pose alone.
        for (int32_t i = 0; i < s.nBoneCount; ++i)
            pose[i].vTranslation.x = static_cast<float>(Id(m));
    }
    void BlendMotion(MotionHandle m, float time, const S_MOTION_SKELETON&, S_BONE_POSE*, float weight) override
    {
        samples.push_back({Id(m), time, weight});
    }
    void WritePose(const S_MOTION_SKELETON& s, const S_BONE_POSE* pose) override
    {
        ++writes;
        written.assign(pose, pose + s.nBoneCount);
    }

    static int32_t Id(MotionHandle m) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m)); }

    std::map<int32_t, float> lengths;
    std::map<int32_t, int32_t> refs;
    std::vector<S_SAMPLE_CALL> samples;
    std::vector<S_BONE_POSE> written;
    int writes = 0;

private:
    IMotionEngine* m_pPrevious = nullptr;
};

// Logs every callback as a short text.
class CLoggingListener : public IMotionListener {
public:
    explicit CLoggingListener(uint32_t flags = 0xF) : IMotionListener(flags) {}
    void OnMotionStart(int32_t u) override { log.push_back("start " + std::to_string(u)); }
    void OnMotionStop(int32_t u) override { log.push_back("stop " + std::to_string(u)); }
    void OnMotionEnd(int32_t u) override { log.push_back("end " + std::to_string(u)); }
    void OnMotionLoop(int32_t u) override { log.push_back("loop " + std::to_string(u)); }
    void OnMotionEvent(int32_t c, int32_t u) override
    {
        log.push_back("event " + std::to_string(c) + " " + std::to_string(u));
    }
    std::vector<std::string> log;
};
