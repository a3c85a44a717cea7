// Two measurements, each printed beside its reference in one run:
// - the game state's actor map (pooled nodes) against a plain std::map: insert, find and erase of
//   4000 actor ids, repeated;
// - 500 motion controllers, each playing a looping motion with two overlay layers, stepped and
//   drawn every frame on a fake sampler of fixed cost, against the same number of bare sampler
//   calls (three samples and one write per controller and frame, through the installed engine).
//   After one warm-up round of each, the two sides take turns over many short rounds of the given
//   frames (which side goes first alternates), each timed the same way. The figure is the ratio
//   of the two sides' best rounds; the median of the ratios of rounds taken side by side is
//   printed beside it, as a check that load from other programs did not decide it.
// Usage: bench_ActorBench [map rounds] [frames per round] [rounds]
#include "Client/Actor/Models/MotionController.h"
#include "Client/Actor/Models/MotionLayer.h"
#include "Client/GameState/ActorMap.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

double NowSeconds()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

volatile float g_fSink = 0.0f;

// A fixed amount of arithmetic per bone and sample (a key search and an interpolation would
// cost about as much), standing for the engine's sampler.
void FixedCost(S_BONE_POSE* pose, int32_t bones, float time)
{
    for (int32_t i = 0; i < bones; ++i) {
        float v = time;
        for (int k = 0; k < 32; ++k)
            v = v * 1.0001f + 0.5f;
        pose[i].vTranslation.x = v;
    }
    g_fSink = g_fSink + pose[0].vTranslation.x;
}

class CFixedCostEngine : public IMotionEngine {
public:
    MotionHandle AcquireMotion(int32_t id) override { return reinterpret_cast<MotionHandle>(static_cast<intptr_t>(id)); }
    float GetMotionLength(MotionHandle) override { return 2.0f; }
    void SampleMotion(MotionHandle, float time, const S_MOTION_SKELETON& s, S_BONE_POSE* pose) override
    {
        FixedCost(pose, s.nBoneCount, time);
    }
    void BlendMotion(MotionHandle, float time, const S_MOTION_SKELETON& s, S_BONE_POSE* pose, float) override
    {
        FixedCost(pose, s.nBoneCount, time);
    }
    void WritePose(const S_MOTION_SKELETON& s, const S_BONE_POSE* pose) override
    {
        g_fSink = g_fSink + pose[s.nBoneCount - 1].vTranslation.x;
    }
};

template <class Map>
double MapRounds(int rounds, const std::vector<uint32_t>& ids)
{
    const double start = NowSeconds();
    for (int r = 0; r < rounds; ++r) {
        Map map;
        for (uint32_t id : ids)
            map.Insert(id, nullptr);
        for (uint32_t id : ids)
            g_fSink = g_fSink + (map.Find(id) ? 0.0f : 1.0f);
        for (uint32_t id : ids)
            map.Erase(id);
    }
    return NowSeconds() - start;
}

struct CStdActorMap {
    std::map<uint32_t, void*> tree;
    void Insert(uint32_t id, void* v) { tree[id] = v; }
    void* Find(uint32_t id) const
    {
        auto it = tree.find(id);
        return it == tree.end() ? nullptr : it->second;
    }
    void Erase(uint32_t id) { tree.erase(id); }
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 25;
    const int motionRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 240;

    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 4000; ++i)
        ids.push_back((i * 2654435761u) ^ 0x80000000u);   // spread over the id space
    const double pooled = MapRounds<CActorMap>(rounds, ids);
    const double plain = MapRounds<CStdActorMap>(rounds, ids);
    std::printf("actor map, 4000 ids x %d rounds: CActorMap %.3f ms/round, std::map %.3f ms/round (%.2fx)\n", rounds,
                pooled * 1000.0 / rounds, plain * 1000.0 / rounds, pooled / plain);

    CFixedCostEngine engine;
    SetMotionEngine(&engine);
    constexpr int kControllers = 500;
    constexpr int32_t kBones = 40;
    std::vector<int16_t> boneMap(kBones);
    std::vector<int32_t> weights(1 + kBones);
    weights[0] = kBones;
    for (int32_t i = 0; i < kBones; ++i) {
        boneMap[i] = static_cast<int16_t>(i);
        const float w = 0.5f;
        std::memcpy(&weights[1 + i], &w, sizeof w);
    }
    S_MOTION_SKELETON skeleton;
    skeleton.nBoneCount = kBones;
    skeleton.nBoneMapCount = kBones;
    skeleton.pBoneMap = boneMap.data();
    std::vector<std::unique_ptr<CMotionController>> controllers;
    for (int i = 0; i < kControllers; ++i) {
        controllers.push_back(std::make_unique<CMotionController>());
        controllers.back()->Play(1, 0, 1, i, 0, nullptr);
        controllers.back()->AddLayer(2, 1, 0.2f, 0.2f, skeleton, weights.data());
        controllers.back()->AddLayer(3, 1, 0.2f, 0.2f, skeleton, weights.data());
    }
    const float dt = 1.0f / 60.0f;
    // The bare calls go through the installed engine, as the controllers' calls must: called on
    // the local object they would be devirtualised and the fixed cost inlined into this loop,
    // which no sampler in another source file allows.
    IMotionEngine& installed = GetMotionEngine();
    S_BONE_POSE* pose = CMotionController::GetScratchPose();
    MotionHandle motion = installed.AcquireMotion(1);
    float t = 0.0f;
    auto drivenRound = [&] {
        const double start = NowSeconds();
        for (int f = 0; f < frames; ++f) {
            for (auto& c : controllers) {
                c->Update(skeleton, dt);
                c->ExecuteCommands();
            }
        }
        return NowSeconds() - start;
    };
    auto bareRound = [&] {
        const double start = NowSeconds();
        for (int f = 0; f < frames; ++f) {
            t += dt;
            for (int i = 0; i < kControllers; ++i) {
                installed.SampleMotion(motion, t, skeleton, pose);
                installed.SampleMotion(motion, t, skeleton, pose);
                installed.SampleMotion(motion, t, skeleton, pose);
                installed.WritePose(skeleton, pose);
            }
        }
        return NowSeconds() - start;
    };
    // The first round of each side fills caches and the command blocks' free list; it is not
    // counted. Then the sides take turns, the first side alternating, so that load from other
    // programs on the machine falls on neither side more than the other, and each keeps its best
    // round.
    drivenRound();
    bareRound();
    double driven = 1e30;
    double bare = 1e30;
    std::vector<double> pairRatios;
    for (int round = 0; round < motionRounds; ++round) {
        double d, b;
        if (round % 2 == 0) {
            d = drivenRound();
            b = bareRound();
        } else {
            b = bareRound();
            d = drivenRound();
        }
        driven = std::min(driven, d);
        bare = std::min(bare, b);
        pairRatios.push_back(d / b);
    }
    std::sort(pairRatios.begin(), pairRatios.end());
    const double medianRatio = pairRatios[pairRatios.size() / 2];
    controllers.clear();
    SetMotionEngine(nullptr);
    std::printf("motion, %d controllers x 2 layers, best of %d rounds of %d frames: controllers %.3f ms/frame, bare "
                "sampler %.3f ms/frame (%.2fx; median of side-by-side rounds %.2fx)\n",
                kControllers, motionRounds, frames, driven * 1000.0 / frames, bare * 1000.0 / frames, driven / bare,
                medianRatio);
    return 0;
}
