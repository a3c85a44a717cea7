#include "tools/DataBuilder/SampleMotions.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

namespace tools {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kKeys = 16;  // keys per cycle

// Body nodes the motions drive (the body's node index table names each node by its number).
enum : std::uint32_t {
    kRoot = 0, kHips = 1, kChest = 3, kHead = 5, kLeftArm = 7, kRightArm = 11,
    kLeftThigh = 14, kLeftKnee = 15, kRightThigh = 18, kRightKnee = 19,
};

// Cyclic curves through kKeys + 1 keys of f(phase) over one period.
S_A1G_CURVE Cyclic(float period, const std::function<float(float)>& f)
{
    std::vector<float> times, values;
    for (int k = 0; k <= kKeys; ++k) {
        const float phase = float(k) / float(kKeys);
        times.push_back(period * phase);
        values.push_back(f(k == kKeys ? 0.0f : phase));
    }
    return FitCubicCurve(times, values, true);
}

// Rotation curves x, y, z, w of an angle about an axis.
void AddRotation(S_A1G_CHANNEL& c, float period, const float axis[3], const std::function<float(float)>& angle)
{
    for (int i = 0; i < 3; ++i) {
        const float a = axis[i];
        c.curves.push_back(Cyclic(period, [&angle, a](float p) { return a * std::sin(0.5f * angle(p)); }));
    }
    c.curves.push_back(Cyclic(period, [&angle](float p) { return std::cos(0.5f * angle(p)); }));
}

void AddConstants(S_A1G_CHANNEL& c, float period, std::initializer_list<float> values)
{
    for (float v : values)
        c.curves.push_back(ConstantCurve(v, period));
}

// A kind-2 channel: a rotation about an axis.
S_A1G_CHANNEL Swing(std::uint32_t node, float period, const float axis[3], const std::function<float(float)>& angle)
{
    S_A1G_CHANNEL c;
    c.nNode = node;
    c.nKind = 2;
    AddRotation(c, period, axis, angle);
    return c;
}

const float kAxisX[3] = {1, 0, 0};
const float kAxisY[3] = {0, 1, 0};

S_A1G_MOTION Idle()
{
    const float period = 2.0f;
    S_A1G_MOTION m;
    m.fDuration = period;
    S_A1G_CHANNEL root;  // kind 0: the root stays at rest
    root.nNode = kRoot;
    m.channels.push_back(root);
    // Breathing: the chest rocks 2 degrees and rises half a unit (kind 4).
    S_A1G_CHANNEL chest;
    chest.nNode = kChest;
    chest.nKind = 4;
    AddRotation(chest, period, kAxisX, [](float p) { return 0.035f * std::sin(kTwoPi * p); });
    chest.curves.push_back(ConstantCurve(0.0f, period));
    chest.curves.push_back(Cyclic(period, [](float p) { return 20.0f + 0.5f * std::sin(kTwoPi * p); }));
    chest.curves.push_back(ConstantCurve(0.0f, period));
    m.channels.push_back(chest);
    // A slow head turn of 25 degrees each way.
    m.channels.push_back(Swing(kHead, period, kAxisY, [](float p) { return 0.44f * std::sin(kTwoPi * p); }));
    return m;
}

S_A1G_MOTION Walk()
{
    const float period = 1.0f;
    S_A1G_MOTION m;
    m.fDuration = period;
    auto wave = [](float amplitude, float shift) {
        return [amplitude, shift](float p) { return amplitude * std::sin(kTwoPi * (p + shift)); };
    };
    m.channels.push_back(Swing(kLeftThigh, period, kAxisX, wave(0.5f, 0.0f)));
    m.channels.push_back(Swing(kRightThigh, period, kAxisX, wave(0.5f, 0.5f)));
    // Knees bend backwards only.
    m.channels.push_back(Swing(kLeftKnee, period, kAxisX, [](float p) { return -0.35f * (1.0f - std::cos(kTwoPi * p)); }));
    m.channels.push_back(Swing(kRightKnee, period, kAxisX, [](float p) { return -0.35f * (1.0f + std::cos(kTwoPi * p)); }));
    m.channels.push_back(Swing(kLeftArm, period, kAxisX, wave(0.4f, 0.5f)));
    m.channels.push_back(Swing(kRightArm, period, kAxisX, wave(0.4f, 0.0f)));
    // Pelvis: scale 1, a little sway about y, and a bob of 2 units twice per step cycle (kind 6).
    S_A1G_CHANNEL hips;
    hips.nNode = kHips;
    hips.nKind = 6;
    AddConstants(hips, period, {1.0f, 1.0f, 1.0f});
    AddRotation(hips, period, kAxisY, wave(0.1f, 0.0f));
    hips.curves.push_back(ConstantCurve(0.0f, period));
    hips.curves.push_back(Cyclic(period, [](float p) { return 95.0f + 1.0f - std::cos(2.0f * kTwoPi * p); }));
    hips.curves.push_back(ConstantCurve(0.0f, period));
    m.channels.push_back(hips);
    return m;
}

// A marker's one node: a sway about y and a bob up and down (kind 4: rotation, translation).
S_A1G_MOTION MarkerBob(float period, float sway, float bob)
{
    S_A1G_MOTION m;
    m.fDuration = period;
    S_A1G_CHANNEL node;
    node.nNode = kRoot;
    node.nKind = 4;
    AddRotation(node, period, kAxisY, [sway](float p) { return sway * std::sin(kTwoPi * p); });
    node.curves.push_back(ConstantCurve(0.0f, period));
    node.curves.push_back(Cyclic(period, [bob](float p) { return bob * std::sin(kTwoPi * p); }));
    node.curves.push_back(ConstantCurve(0.0f, period));
    m.channels.push_back(node);
    return m;
}

}  // namespace

std::vector<std::pair<std::uint32_t, S_A1G_MOTION>> SampleMotionSources()
{
    std::vector<std::pair<std::uint32_t, S_A1G_MOTION>> motions;
    motions.emplace_back(kSampleIdleMotionId, Idle());
    motions.emplace_back(kSampleWalkMotionId, Walk());
    for (std::uint32_t id : kSampleMarkerMotionIds) {
        const bool turning = id >= 0x01030037;
        motions.emplace_back(id, turning ? MarkerBob(1.0f, 0.3f, 6.0f) : MarkerBob(2.0f, 0.5f, 3.0f));
    }
    return motions;
}

void AddSampleMotions(CDataFolderWriter& writer)
{
    for (const auto& m : SampleMotionSources())
        if (!writer.AddFile(m.first, WriteMotionFile(m.second)))
            std::fprintf(stderr, "cannot add motion file %08X\n", m.first);
}

}  // namespace tools
