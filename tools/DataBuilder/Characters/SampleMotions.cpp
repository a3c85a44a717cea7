#include "tools/DataBuilder/Characters/SampleMotions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "tools/DataBuilder/Characters/SampleCreatures.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

namespace tools {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kKeys = 16;  // keys per cycle

// Body nodes the motions drive (the body's node index table names each node by its number).
enum : std::uint32_t {
    kRoot = 0, kHips = 1, kSpine = 2, kChest = 3, kNeck = 4, kHead = 5,
    kLeftArm = 7, kLeftForearm = 8, kLeftHand = 9, kRightArm = 11, kRightForearm = 12, kRightHand = 13,
    kLeftThigh = 14, kLeftKnee = 15, kLeftFoot = 16, kRightThigh = 18, kRightKnee = 19, kRightFoot = 20,
};

// Bind heights of the hips and the chest above their parents.
constexpr float kHipsHeight = 95.0f;
constexpr float kChestOffset = 20.0f;

using FAngle = std::function<float(float)>;

// Curves through kKeys + 1 keys of f(phase) over one period: cyclic for a loop, clamped at
// both ends for a motion played once.
S_A1G_CURVE Sampled(float period, const FAngle& f, bool cyclic)
{
    std::vector<float> times, values;
    for (int k = 0; k <= kKeys; ++k) {
        const float phase = float(k) / float(kKeys);
        times.push_back(period * phase);
        values.push_back(f(cyclic && k == kKeys ? 0.0f : phase));
    }
    return FitCubicCurve(times, values, cyclic);
}

S_A1G_CURVE Cyclic(float period, const FAngle& f)
{
    return Sampled(period, f, true);
}

// A rotation about a unit axis (x, y and z angles applied as one small-angle axis), as the
// curves x, y, z, w of its quaternion.
void AddRotation(S_A1G_CHANNEL& c, float period, const FAngle& ax, const FAngle& ay, const FAngle& az, bool cyclic)
{
    auto component = [ax, ay, az](int i) {
        return [ax, ay, az, i](float p) {
            const float v[3] = {ax(p), ay(p), az(p)};
            const float angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (i == 3)
                return std::cos(0.5f * angle);
            return angle > 1e-6f ? v[i] / angle * std::sin(0.5f * angle) : 0.0f;
        };
    };
    for (int i = 0; i < 4; ++i)
        c.curves.push_back(Sampled(period, component(i), cyclic));
}

void AddRotation(S_A1G_CHANNEL& c, float period, const float axis[3], const FAngle& angle)
{
    const float x = axis[0], y = axis[1], z = axis[2];
    AddRotation(c, period, [angle, x](float p) { return x * angle(p); }, [angle, y](float p) { return y * angle(p); },
                [angle, z](float p) { return z * angle(p); }, true);
}

void AddConstants(S_A1G_CHANNEL& c, float period, std::initializer_list<float> values)
{
    for (float v : values)
        c.curves.push_back(ConstantCurve(v, period));
}

// A kind-2 channel: a rotation about an axis.
S_A1G_CHANNEL Swing(std::uint32_t node, float period, const float axis[3], const FAngle& angle)
{
    S_A1G_CHANNEL c;
    c.nNode = node;
    c.nKind = 2;
    AddRotation(c, period, axis, angle);
    return c;
}

// A kind-2 channel of three angles (about x, y and z).
S_A1G_CHANNEL Turn(std::uint32_t node, float period, const FAngle& ax, const FAngle& ay, const FAngle& az,
                   bool cyclic = true)
{
    S_A1G_CHANNEL c;
    c.nNode = node;
    c.nKind = 2;
    AddRotation(c, period, ax, ay, az, cyclic);
    return c;
}

// A kind-4 channel: three angles and a translation (x and z fixed, y a curve).
S_A1G_CHANNEL TurnAndLift(std::uint32_t node, float period, const FAngle& ax, const FAngle& ay, const FAngle& az,
                          float x, const FAngle& y, float z, bool cyclic = true)
{
    S_A1G_CHANNEL c;
    c.nNode = node;
    c.nKind = 4;
    AddRotation(c, period, ax, ay, az, cyclic);
    c.curves.push_back(ConstantCurve(x, period));
    c.curves.push_back(Sampled(period, y, cyclic));
    c.curves.push_back(ConstantCurve(z, period));
    return c;
}

FAngle Constant(float v)
{
    return [v](float) { return v; };
}

FAngle Wave(float amplitude, float shift, float base = 0.0f, float cycles = 1.0f)
{
    return [amplitude, shift, base, cycles](float p) { return base + amplitude * std::sin(kTwoPi * (cycles * p + shift)); };
}

// 0 -> 1 -> 0 over [a, d], rising smoothly over [a, b] and falling over [c, d]: the envelope of
// a gesture played once.
float Envelope(float p, float a, float b, float c, float d)
{
    auto smooth = [](float t) {
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        return t * t * (3.0f - 2.0f * t);
    };
    if (p <= a || p >= d)
        return 0.0f;
    if (p < b)
        return smooth((p - a) / (b - a));
    if (p <= c)
        return 1.0f;
    return 1.0f - smooth((p - c) / (d - c));
}

const float kAxisX[3] = {1, 0, 0};
const float kAxisY[3] = {0, 1, 0};

// Arms hang a little away from the body and bent at the elbow (a positive angle about z turns
// the left arm out, a negative angle about x brings a hand forward).
constexpr float kArmOut = 0.09f;
constexpr float kElbowRest = -0.18f;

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
    chest.curves.push_back(Cyclic(period, [](float p) { return kChestOffset + 0.5f * std::sin(kTwoPi * p); }));
    chest.curves.push_back(ConstantCurve(0.0f, period));
    m.channels.push_back(chest);
    // A slow head turn of 25 degrees each way.
    m.channels.push_back(Swing(kHead, period, kAxisY, [](float p) { return 0.44f * std::sin(kTwoPi * p); }));
    // Relaxed arms that sway a little with the breath.
    m.channels.push_back(Turn(kLeftArm, period, Wave(0.03f, 0.25f), Constant(0.0f), Constant(kArmOut)));
    m.channels.push_back(Turn(kRightArm, period, Wave(0.03f, 0.25f), Constant(0.0f), Constant(-kArmOut)));
    m.channels.push_back(Turn(kLeftForearm, period, Wave(0.03f, 0.0f, kElbowRest), Constant(0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(kRightForearm, period, Wave(0.03f, 0.5f, kElbowRest), Constant(0.0f), Constant(0.0f)));
    return m;
}

// A stride cycle: `swing` the thigh amplitude, `knee` the most a knee bends in its swing, `arm`
// the arms' swing, `elbow` their bend, `lean` the body's forward lean, `bob` the pelvis's rise
// over its lowest height `low`.
S_A1G_MOTION Stride(float period, float swing, float knee, float arm, float elbow, float lean, float bob, float low)
{
    S_A1G_MOTION m;
    m.fDuration = period;
    // Thighs: a positive angle about x swings the leg back.
    m.channels.push_back(Swing(kLeftThigh, period, kAxisX, Wave(swing, 0.0f)));
    m.channels.push_back(Swing(kRightThigh, period, kAxisX, Wave(swing, 0.5f)));
    // Knees bend only backward (a positive angle), most while the leg swings forward.
    auto kneeBend = [knee](float shift) {
        return [knee, shift](float p) {
            const float c = std::cos(kTwoPi * (p + shift));
            return knee * 0.5f * (1.0f + c) * (0.25f + 0.75f * 0.5f * (1.0f + c)) + 0.05f;
        };
    };
    m.channels.push_back(Swing(kLeftKnee, period, kAxisX, kneeBend(0.0f)));
    m.channels.push_back(Swing(kRightKnee, period, kAxisX, kneeBend(0.5f)));
    // Feet roll with the step.
    m.channels.push_back(Swing(kLeftFoot, period, kAxisX, Wave(0.25f, 0.3f)));
    m.channels.push_back(Swing(kRightFoot, period, kAxisX, Wave(0.25f, 0.8f)));
    // Arms swing against the legs, elbows bent.
    m.channels.push_back(Turn(kLeftArm, period, Wave(arm, 0.5f), Constant(0.0f), Constant(kArmOut)));
    m.channels.push_back(Turn(kRightArm, period, Wave(arm, 0.0f), Constant(0.0f), Constant(-kArmOut)));
    m.channels.push_back(Turn(kLeftForearm, period, Wave(0.15f, 0.5f, elbow), Constant(0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(kRightForearm, period, Wave(0.15f, 0.0f, elbow), Constant(0.0f), Constant(0.0f)));
    // The chest leans forward and turns against the hips; the head keeps looking ahead.
    m.channels.push_back(Turn(kSpine, period, Constant(lean), Wave(-0.08f, 0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(kHead, period, Constant(-0.6f * lean), Wave(0.06f, 0.0f), Constant(0.0f)));
    // Pelvis: scale 1, a little sway about y, and a bob twice per stride cycle (kind 6).
    S_A1G_CHANNEL hips;
    hips.nNode = kHips;
    hips.nKind = 6;
    AddConstants(hips, period, {1.0f, 1.0f, 1.0f});
    AddRotation(hips, period, kAxisY, Wave(0.1f, 0.0f));
    hips.curves.push_back(ConstantCurve(0.0f, period));
    hips.curves.push_back(Cyclic(period, [bob, low](float p) { return low + bob * 0.5f * (1.0f - std::cos(2.0f * kTwoPi * p)); }));
    hips.curves.push_back(ConstantCurve(0.0f, period));
    m.channels.push_back(hips);
    return m;
}

S_A1G_MOTION Walk()
{
    return Stride(1.0f, 0.5f, 0.75f, 0.35f, -0.3f, 0.05f, 2.0f, kHipsHeight);
}

S_A1G_MOTION Run()
{
    return Stride(0.66f, 0.8f, 1.5f, 0.6f, -1.3f, 0.22f, 4.0f, kHipsHeight - 4.0f);
}

// Turning on the spot: small alternating steps and the hips swaying round.
S_A1G_MOTION TurnInPlace()
{
    const float period = 0.8f;
    S_A1G_MOTION m;
    m.fDuration = period;
    auto lift = [](float shift) {
        return [shift](float p) {
            const float s = std::sin(kTwoPi * (p + shift));
            return s > 0.0f ? -0.35f * s : 0.0f;
        };
    };
    auto knee = [](float shift) {
        return [shift](float p) {
            const float s = std::sin(kTwoPi * (p + shift));
            return s > 0.0f ? 0.7f * s : 0.0f;
        };
    };
    m.channels.push_back(Swing(kLeftThigh, period, kAxisX, lift(0.0f)));
    m.channels.push_back(Swing(kRightThigh, period, kAxisX, lift(0.5f)));
    m.channels.push_back(Swing(kLeftKnee, period, kAxisX, knee(0.0f)));
    m.channels.push_back(Swing(kRightKnee, period, kAxisX, knee(0.5f)));
    m.channels.push_back(Turn(kLeftArm, period, Wave(0.1f, 0.5f), Constant(0.0f), Constant(kArmOut)));
    m.channels.push_back(Turn(kRightArm, period, Wave(0.1f, 0.0f), Constant(0.0f), Constant(-kArmOut)));
    m.channels.push_back(Swing(kHips, period, kAxisY, Wave(0.15f, 0.0f)));
    return m;
}

// Talking: the right hand comes up and gestures, the left follows a little, the head nods.
S_A1G_MOTION Talk()
{
    const float d = 3.0f;
    S_A1G_MOTION m;
    m.fDuration = d;
    auto e = [](float p) { return Envelope(p, 0.0f, 0.15f, 0.85f, 1.0f); };
    m.channels.push_back(Turn(
        kRightArm, d, [e](float p) { return -0.35f * e(p) + 0.08f * e(p) * std::sin(kTwoPi * 3.0f * p); },
        Constant(0.0f), [e](float p) { return -kArmOut - 0.25f * e(p); }, false));
    m.channels.push_back(Turn(
        kRightForearm, d, [e](float p) { return kElbowRest - 1.1f * e(p) + 0.25f * e(p) * std::sin(kTwoPi * 4.0f * p); },
        [e](float p) { return 0.4f * e(p); }, Constant(0.0f), false));
    m.channels.push_back(Turn(kRightHand, d, Constant(0.0f), [e](float p) { return 0.6f * e(p) * std::sin(kTwoPi * 2.0f * p); },
                              Constant(0.0f), false));
    m.channels.push_back(Turn(
        kLeftForearm, d, [e](float p) { return kElbowRest - 0.5f * e(p) * (0.5f + 0.5f * std::sin(kTwoPi * 2.0f * p)); },
        Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(kLeftArm, d, Constant(0.0f), Constant(0.0f), Constant(kArmOut), false));
    m.channels.push_back(Turn(kHead, d, [e](float p) { return 0.12f * e(p) * std::sin(kTwoPi * 5.0f * p); },
                              [e](float p) { return 0.15f * e(p) * std::sin(kTwoPi * 1.5f * p); }, Constant(0.0f), false));
    m.channels.push_back(Turn(kChest, d, Constant(0.0f), [e](float p) { return 0.1f * e(p) * std::sin(kTwoPi * p); },
                              Constant(0.0f), false));
    return m;
}

// Casting: both arms rise forward and open, the chest leans back and the head looks up, then
// everything settles.
S_A1G_MOTION Cast()
{
    const float d = 2.2f;
    S_A1G_MOTION m;
    m.fDuration = d;
    auto e = [](float p) { return Envelope(p, 0.0f, 0.35f, 0.7f, 1.0f); };
    auto open = [](float p) { return Envelope(p, 0.3f, 0.5f, 0.7f, 0.95f); };
    m.channels.push_back(Turn(kLeftArm, d, [e](float p) { return -1.5f * e(p); }, Constant(0.0f),
                              [open](float p) { return kArmOut + 0.7f * open(p); }, false));
    m.channels.push_back(Turn(kRightArm, d, [e](float p) { return -1.5f * e(p); }, Constant(0.0f),
                              [open](float p) { return -kArmOut - 0.7f * open(p); }, false));
    m.channels.push_back(Turn(kLeftForearm, d, [e](float p) { return kElbowRest - 0.3f * e(p); }, Constant(0.0f),
                              Constant(0.0f), false));
    m.channels.push_back(Turn(kRightForearm, d, [e](float p) { return kElbowRest - 0.3f * e(p); }, Constant(0.0f),
                              Constant(0.0f), false));
    m.channels.push_back(Turn(kChest, d, [e](float p) { return -0.15f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(kHead, d, [e](float p) { return -0.25f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    return m;
}

// Striking: the right arm winds up over the shoulder with the chest turned away, steps in with
// the left foot and cuts down across the body.
S_A1G_MOTION Strike()
{
    const float d = 1.4f;
    S_A1G_MOTION m;
    m.fDuration = d;
    // Wind-up 0..0.35, cut 0.35..0.55, follow-through and back to rest.
    auto windUp = [](float p) { return Envelope(p, 0.0f, 0.35f, 0.38f, 0.55f); };
    auto cut = [](float p) { return Envelope(p, 0.35f, 0.5f, 0.6f, 1.0f); };
    m.channels.push_back(Turn(kRightArm, d, [windUp, cut](float p) { return -2.5f * windUp(p) - 0.9f * cut(p); },
                              Constant(0.0f), [windUp](float p) { return -kArmOut - 0.4f * windUp(p); }, false));
    m.channels.push_back(Turn(kRightForearm, d, [windUp](float p) { return kElbowRest - 0.9f * windUp(p); },
                              Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(kChest, d, [cut](float p) { return 0.2f * cut(p); },
                              [windUp, cut](float p) { return 0.45f * windUp(p) - 0.35f * cut(p); }, Constant(0.0f), false));
    m.channels.push_back(Turn(kLeftArm, d, [windUp](float p) { return -0.6f * windUp(p); }, Constant(0.0f),
                              Constant(kArmOut), false));
    m.channels.push_back(Turn(kLeftThigh, d, [cut](float p) { return -0.45f * cut(p); }, Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(kLeftKnee, d, [cut](float p) { return 0.5f * cut(p); }, Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(kRightThigh, d, [cut](float p) { return 0.25f * cut(p); }, Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(TurnAndLift(kHips, d, Constant(0.0f), [windUp, cut](float p) { return 0.15f * windUp(p) - 0.1f * cut(p); },
                                     Constant(0.0f), 0.0f, [cut](float p) { return kHipsHeight - 5.0f * cut(p); }, 0.0f, false));
    return m;
}

// Sitting on the ground, knees drawn up, forearms on the knees, breathing.
S_A1G_MOTION Sit()
{
    const float period = 3.0f;
    S_A1G_MOTION m;
    m.fDuration = period;
    m.channels.push_back(TurnAndLift(kHips, period, Constant(0.0f), Constant(0.0f), Constant(0.0f), 0.0f,
                                     Wave(0.3f, 0.0f, 14.0f), 0.0f));
    for (std::uint32_t thigh : {kLeftThigh, kRightThigh})
        m.channels.push_back(Turn(thigh, period, Constant(-1.9f), Constant(0.0f),
                                  Constant(thigh == kLeftThigh ? 0.18f : -0.18f)));
    for (std::uint32_t knee : {kLeftKnee, kRightKnee})
        m.channels.push_back(Turn(knee, period, Constant(1.35f), Constant(0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(kSpine, period, Wave(0.03f, 0.0f, 0.3f), Constant(0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(kHead, period, Constant(-0.2f), Wave(0.2f, 0.0f, 0.0f, 1.0f), Constant(0.0f)));
    m.channels.push_back(Turn(kLeftArm, period, Constant(-0.75f), Constant(0.0f), Constant(0.15f)));
    m.channels.push_back(Turn(kRightArm, period, Constant(-0.75f), Constant(0.0f), Constant(-0.15f)));
    m.channels.push_back(Turn(kLeftForearm, period, Constant(-0.5f), Constant(0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(kRightForearm, period, Constant(-0.5f), Constant(0.0f), Constant(0.0f)));
    return m;
}

// Motions played once that end in a pose held for the rest of the motion: the curves run
// through the given keys and stay flat from the last key on.
S_A1G_CURVE Held(const std::vector<float>& times, const std::vector<float>& values, float duration)
{
    std::vector<float> t = times, v = values;
    t.push_back(t.back() + 0.3f);
    v.push_back(v.back());
    t.push_back(duration);
    v.push_back(v.back());
    return FitCubicCurve(t, v, false);
}

// Looking around: the head and chest turn well to the left, then to the right, and back, the
// weight shifting from foot to foot.
S_A1G_MOTION LookAround()
{
    const float d = 3.6f;
    S_A1G_MOTION m;
    m.fDuration = d;
    auto e = [](float p) { return Envelope(p, 0.0f, 0.12f, 0.88f, 1.0f); };
    auto turn = [e](float p) { return e(p) * std::sin(kTwoPi * 0.5f * std::min(1.0f, p * 1.15f) * 2.0f); };
    m.channels.push_back(Turn(kHead, d, [e](float p) { return -0.1f * e(p); }, [turn](float p) { return 0.85f * turn(p); },
                              Constant(0.0f), false));
    m.channels.push_back(Turn(kChest, d, Constant(0.0f), [turn](float p) { return 0.3f * turn(p); }, Constant(0.0f), false));
    m.channels.push_back(Turn(kHips, d, Constant(0.0f), [turn](float p) { return 0.1f * turn(p); },
                              [turn](float p) { return 0.04f * turn(p); }, false));
    // The right hand comes up to shade the eyes while the head is turned.
    auto shade = [](float p) { return Envelope(p, 0.1f, 0.3f, 0.7f, 0.9f); };
    m.channels.push_back(Turn(kRightArm, d, [shade](float p) { return -1.2f * shade(p); }, Constant(0.0f),
                              [shade](float p) { return -kArmOut - 0.5f * shade(p); }, false));
    m.channels.push_back(Turn(kRightForearm, d, [shade](float p) { return kElbowRest - 1.9f * shade(p); },
                              [shade](float p) { return -0.5f * shade(p); }, Constant(0.0f), false));
    m.channels.push_back(Turn(kLeftArm, d, Constant(0.0f), Constant(0.0f), Constant(kArmOut), false));
    return m;
}

// Stretching: both arms go up over the head, the back arches and the head tips back, then
// everything comes down again.
S_A1G_MOTION Stretch()
{
    const float d = 3.2f;
    S_A1G_MOTION m;
    m.fDuration = d;
    auto e = [](float p) { return Envelope(p, 0.0f, 0.35f, 0.65f, 1.0f); };
    for (int side : {1, -1}) {
        const float s = float(side);
        m.channels.push_back(Turn(side > 0 ? kLeftArm : kRightArm, d, [e](float p) { return -2.7f * e(p); },
                                  Constant(0.0f), [e, s](float p) { return s * (kArmOut + 0.25f * e(p)); }, false));
        m.channels.push_back(Turn(side > 0 ? kLeftForearm : kRightForearm, d,
                                  [e](float p) { return kElbowRest * (1.0f - e(p)) - 0.3f * e(p); }, Constant(0.0f),
                                  Constant(0.0f), false));
    }
    m.channels.push_back(Turn(kChest, d, [e](float p) { return -0.22f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(kSpine, d, [e](float p) { return -0.1f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(kHead, d, [e](float p) { return -0.35f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    return m;
}

// Dying: the knees give, the body falls backward about the feet and lies on its back, arms
// flung out and the head turned aside. The motion loops as its action does, so the fall takes
// the first 1.3 s and the body then lies still for the rest of its 40 s.
S_A1G_MOTION Death()
{
    const float d = 40.0f;
    S_A1G_MOTION m;
    m.fDuration = d;
    const std::vector<float> keys = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.15f, 1.3f};
    auto held = [&keys, d](const std::vector<float>& values) { return Held(keys, values, d); };
    auto rotation = [&](std::uint32_t node, std::uint32_t kind, const std::vector<float>& ax, const std::vector<float>& ay,
                        const std::vector<float>& az) {
        S_A1G_CHANNEL c;
        c.nNode = node;
        c.nKind = kind;
        std::vector<float> q[4];
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const float v[3] = {ax[k], ay[k], az[k]};
            const float angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int i = 0; i < 3; ++i)
                q[i].push_back(angle > 1e-6f ? v[i] / angle * std::sin(0.5f * angle) : 0.0f);
            q[3].push_back(std::cos(0.5f * angle));
        }
        for (int i = 0; i < 4; ++i)
            c.curves.push_back(held(q[i]));
        return c;
    };
    const std::vector<float> zero(keys.size(), 0.0f);
    // The whole body turns back about the feet (the root) and comes to rest a few units up, on
    // the thickness of the back.
    S_A1G_CHANNEL root = rotation(kRoot, 4, {0.0f, -0.02f, -0.12f, -0.45f, -1.05f, -1.5f, -1.47f}, zero,
                                  {0.0f, 0.0f, 0.02f, 0.05f, 0.08f, 0.1f, 0.1f});
    root.curves.push_back(ConstantCurve(0.0f, d));
    root.curves.push_back(held({0.0f, 0.0f, 0.0f, 0.5f, 2.0f, 4.0f, 4.0f}));
    root.curves.push_back(ConstantCurve(0.0f, d));
    m.channels.push_back(root);
    // The knees buckle first, then straighten a little on the ground.
    for (std::uint32_t thigh : {kLeftThigh, kRightThigh})
        m.channels.push_back(rotation(thigh, 2, {0.0f, -0.35f, -0.55f, -0.5f, -0.3f, -0.2f, -0.2f}, zero,
                                      thigh == kLeftThigh ? std::vector<float>{0, 0, 0.05f, 0.1f, 0.15f, 0.18f, 0.18f}
                                                          : std::vector<float>{0, 0, -0.05f, -0.1f, -0.15f, -0.12f, -0.12f}));
    for (std::uint32_t knee : {kLeftKnee, kRightKnee})
        m.channels.push_back(rotation(knee, 2, {0.0f, 0.6f, 0.9f, 0.8f, 0.5f, 0.35f, knee == kLeftKnee ? 0.4f : 0.25f}, zero,
                                      zero));
    // Arms fly out to the sides and fall open.
    for (int side : {1, -1}) {
        const float s = float(side);
        m.channels.push_back(rotation(side > 0 ? kLeftArm : kRightArm, 2, {0.0f, -0.3f, -0.6f, -0.5f, -0.3f, -0.2f, -0.2f},
                                      zero, {s * kArmOut, s * 0.3f, s * 0.7f, s * 1.0f, s * 1.2f, s * 1.25f, s * 1.25f}));
        m.channels.push_back(rotation(side > 0 ? kLeftForearm : kRightForearm, 2,
                                      {kElbowRest, -0.3f, -0.4f, -0.3f, -0.2f, -0.25f, -0.25f}, zero, zero));
    }
    m.channels.push_back(rotation(kHead, 2, {0.0f, 0.1f, 0.2f, 0.15f, -0.1f, -0.05f, -0.05f},
                                  {0.0f, 0.0f, 0.1f, 0.3f, 0.6f, 0.8f, 0.8f}, zero));
    m.channels.push_back(rotation(kChest, 2, {0.0f, 0.1f, 0.15f, 0.05f, -0.05f, 0.0f, 0.0f}, zero, zero));
    return m;
}

// The four-legged animals (SampleCreatures.h): both share the skeleton, so one set of motions
// serves the wolf and the deer. Only rotations move them, so that their different heights stay.
namespace creature {

constexpr std::uint32_t kLegs[4] = {CREATURE_FRONT_LEFT, CREATURE_FRONT_RIGHT, CREATURE_BACK_LEFT,
                                    CREATURE_BACK_RIGHT};

// Standing: breathing, the head turning slowly, the tail and the ears moving a little.
S_A1G_MOTION Idle()
{
    const float period = 3.0f;
    S_A1G_MOTION m;
    m.fDuration = period;
    S_A1G_CHANNEL root;
    root.nNode = CREATURE_ROOT;
    m.channels.push_back(root);
    m.channels.push_back(Swing(CREATURE_CHEST, period, kAxisX, Wave(0.025f, 0.0f, 0.0f, 2.0f)));
    m.channels.push_back(Turn(CREATURE_NECK, period, Wave(0.05f, 0.2f), Wave(0.3f, 0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(CREATURE_HEAD, period, Wave(0.06f, 0.6f), Wave(0.15f, 0.1f), Constant(0.0f)));
    m.channels.push_back(Turn(CREATURE_TAIL, period, Constant(0.0f), Wave(0.15f, 0.0f, 0.0f, 2.0f), Constant(0.0f)));
    m.channels.push_back(Swing(CREATURE_TAIL + 1, period, kAxisY, Wave(0.2f, 0.2f, 0.0f, 2.0f)));
    m.channels.push_back(Turn(CREATURE_LEFT_EAR, period, Wave(0.1f, 0.0f, 0.0f, 3.0f), Constant(0.0f), Constant(0.0f)));
    m.channels.push_back(Turn(CREATURE_RIGHT_EAR, period, Wave(0.1f, 0.4f, 0.0f, 3.0f), Constant(0.0f), Constant(0.0f)));
    return m;
}

// A gait cycle: each leg swings about its shoulder or hip (a positive angle about x swings it
// back) with the phase given, and bends below the joint while it swings forward (the front
// elbow folds the paw back, the hock folds it forward). The spine flexes with `flex`.
S_A1G_MOTION Gait(float period, float swing, float bend, const float phases[4], float flex)
{
    S_A1G_MOTION m;
    m.fDuration = period;
    for (int leg = 0; leg < 4; ++leg) {
        const std::uint32_t top = kLegs[leg];
        const float phase = phases[leg];
        const float sign = leg < 2 ? 1.0f : -1.0f;
        m.channels.push_back(Swing(top, period, kAxisX, Wave(swing, phase)));
        m.channels.push_back(Swing(top + 1, period, kAxisX, [bend, phase, sign](float p) {
            const float c = std::cos(kTwoPi * (p + phase));
            return sign * bend * 0.5f * (1.0f + c);
        }));
        m.channels.push_back(Swing(top + 2, period, kAxisX, Wave(0.3f * swing, phase + 0.3f)));
    }
    m.channels.push_back(Swing(CREATURE_SPINE, period, kAxisX, Wave(flex, 0.0f, 0.0f, 2.0f)));
    m.channels.push_back(Turn(CREATURE_CHEST, period, Wave(0.5f * flex, 0.5f, 0.0f, 2.0f), Wave(0.04f, 0.0f),
                              Constant(0.0f)));
    m.channels.push_back(Swing(CREATURE_NECK, period, kAxisX, Wave(0.06f + flex, 0.25f, 0.0f, 2.0f)));
    m.channels.push_back(Turn(CREATURE_TAIL, period, Constant(-0.15f), Wave(0.2f, 0.0f), Constant(0.0f)));
    m.channels.push_back(Swing(CREATURE_TAIL + 1, period, kAxisY, Wave(0.25f, 0.25f)));
    return m;
}

S_A1G_MOTION Walk()
{
    // Diagonal pairs: the left front with the right hind, then the other pair.
    const float phases[4] = {0.0f, 0.5f, 0.5f, 0.0f};
    return Gait(1.1f, 0.38f, 0.7f, phases, 0.02f);
}

S_A1G_MOTION Run()
{
    // A bounding run: the front legs nearly together, the hind legs half a cycle later.
    const float phases[4] = {0.0f, 0.08f, 0.5f, 0.58f};
    return Gait(0.55f, 0.65f, 1.1f, phases, 0.12f);
}

// Sniffing the ground: the neck and head come down, the nose works, then they come up again.
S_A1G_MOTION Sniff()
{
    const float d = 3.0f;
    S_A1G_MOTION m;
    m.fDuration = d;
    auto e = [](float p) { return Envelope(p, 0.0f, 0.25f, 0.75f, 1.0f); };
    m.channels.push_back(Turn(CREATURE_NECK, d, [e](float p) { return 1.0f * e(p); },
                              [e](float p) { return 0.2f * e(p) * std::sin(kTwoPi * 1.5f * p); }, Constant(0.0f), false));
    m.channels.push_back(Turn(CREATURE_HEAD, d, [e](float p) { return 0.5f * e(p) + 0.08f * e(p) * std::sin(kTwoPi * 8.0f * p); },
                              Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(CREATURE_CHEST, d, [e](float p) { return 0.08f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    for (std::uint32_t leg : {kLegs[0], kLegs[1]})
        m.channels.push_back(Turn(leg, d, [e](float p) { return -0.12f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    m.channels.push_back(Turn(CREATURE_TAIL, d, Constant(0.0f), [e](float p) { return 0.3f * e(p) * std::sin(kTwoPi * 3.0f * p); },
                              Constant(0.0f), false));
    return m;
}

// Looking round: the head turns far to one side, ears up, then to the other, and back.
S_A1G_MOTION LookRound()
{
    const float d = 3.4f;
    S_A1G_MOTION m;
    m.fDuration = d;
    auto e = [](float p) { return Envelope(p, 0.0f, 0.15f, 0.85f, 1.0f); };
    auto turn = [e](float p) { return e(p) * std::sin(kTwoPi * std::min(1.0f, p * 1.1f)); };
    m.channels.push_back(Turn(CREATURE_NECK, d, [e](float p) { return -0.25f * e(p); },
                              [turn](float p) { return 0.8f * turn(p); }, Constant(0.0f), false));
    m.channels.push_back(Turn(CREATURE_HEAD, d, [e](float p) { return -0.15f * e(p); },
                              [turn](float p) { return 0.35f * turn(p); }, [turn](float p) { return 0.1f * turn(p); }, false));
    m.channels.push_back(Turn(CREATURE_CHEST, d, Constant(0.0f), [turn](float p) { return 0.12f * turn(p); }, Constant(0.0f), false));
    for (std::uint32_t ear : {std::uint32_t(CREATURE_LEFT_EAR), std::uint32_t(CREATURE_RIGHT_EAR)})
        m.channels.push_back(Turn(ear, d, [e](float p) { return -0.3f * e(p); }, Constant(0.0f), Constant(0.0f), false));
    return m;
}

// Shaking the coat: the body rolls quickly from side to side, head and tail following, and
// settles.
S_A1G_MOTION Shake()
{
    const float d = 1.8f;
    S_A1G_MOTION m;
    m.fDuration = d;
    auto e = [](float p) { return Envelope(p, 0.0f, 0.15f, 0.45f, 1.0f); };
    auto roll = [e](float amplitude, float shift) {
        return [e, amplitude, shift](float p) { return amplitude * e(p) * std::sin(kTwoPi * (7.0f * p + shift)); };
    };
    m.channels.push_back(Turn(CREATURE_CHEST, d, Constant(0.0f), roll(0.1f, 0.0f), roll(0.3f, 0.0f), false));
    m.channels.push_back(Turn(CREATURE_SPINE, d, Constant(0.0f), Constant(0.0f), roll(0.2f, 0.15f), false));
    m.channels.push_back(Turn(CREATURE_NECK, d, Constant(0.0f), roll(0.3f, 0.3f), roll(0.25f, 0.25f), false));
    m.channels.push_back(Turn(CREATURE_TAIL, d, Constant(0.0f), roll(0.5f, 0.4f), Constant(0.0f), false));
    for (std::uint32_t ear : {std::uint32_t(CREATURE_LEFT_EAR), std::uint32_t(CREATURE_RIGHT_EAR)})
        m.channels.push_back(Turn(ear, d, Constant(0.0f), Constant(0.0f), roll(0.4f, 0.5f), false));
    return m;
}

// Dying: the legs give, the body rolls onto its side and lies still, the head down and the
// legs limp. As with people, the fall takes the first 1.4 s of a 40 s motion.
S_A1G_MOTION Death()
{
    const float d = 40.0f;
    S_A1G_MOTION m;
    m.fDuration = d;
    const std::vector<float> keys = {0.0f, 0.3f, 0.6f, 0.9f, 1.15f, 1.4f};
    auto angle = [&keys, d](std::uint32_t node, std::uint32_t kind, const float axis[3], const std::vector<float>& a) {
        S_A1G_CHANNEL c;
        c.nNode = node;
        c.nKind = kind;
        std::vector<float> q[4];
        for (float v : a) {
            for (int i = 0; i < 3; ++i)
                q[i].push_back(axis[i] * std::sin(0.5f * v));
            q[3].push_back(std::cos(0.5f * v));
        }
        for (int i = 0; i < 4; ++i)
            c.curves.push_back(Held(keys, q[i], d));
        return c;
    };
    const float axisZ[3] = {0, 0, 1};
    // The roll about the feet onto the right flank; the root rises by the flank's thickness.
    S_A1G_CHANNEL root = angle(CREATURE_ROOT, 4, axisZ, {0.0f, 0.05f, 0.3f, 0.9f, 1.5f, 1.45f});
    root.curves.push_back(ConstantCurve(0.0f, d));
    root.curves.push_back(Held(keys, {0.0f, -4.0f, -6.0f, -2.0f, 10.0f, 12.0f}, d));
    root.curves.push_back(ConstantCurve(0.0f, d));
    m.channels.push_back(root);
    // The legs fold as the body sinks and stretch out limp once it lies.
    for (int leg = 0; leg < 4; ++leg) {
        const float sign = leg < 2 ? -1.0f : 1.0f;
        m.channels.push_back(angle(kLegs[leg], 2, kAxisX, {0.0f, sign * 0.3f, sign * 0.5f, sign * 0.3f, sign * 0.15f,
                                                             sign * (0.2f + 0.1f * float(leg % 2))}));
        m.channels.push_back(angle(kLegs[leg] + 1, 2, kAxisX, {0.0f, -sign * 0.6f, -sign * 0.9f, -sign * 0.5f,
                                                                 -sign * 0.3f, -sign * 0.35f}));
    }
    // The neck and head sink to the ground; the tail falls slack.
    m.channels.push_back(angle(CREATURE_NECK, 2, kAxisX, {0.0f, 0.2f, 0.5f, 0.6f, 0.45f, 0.5f}));
    m.channels.push_back(angle(CREATURE_HEAD, 2, kAxisX, {0.0f, 0.1f, 0.3f, 0.4f, 0.3f, 0.35f}));
    m.channels.push_back(angle(CREATURE_TAIL, 2, kAxisX, {0.0f, 0.2f, 0.4f, 0.5f, 0.5f, 0.5f}));
    m.channels.push_back(angle(CREATURE_LEFT_EAR, 2, kAxisX, {0.0f, 0.2f, 0.5f, 0.7f, 0.8f, 0.8f}));
    m.channels.push_back(angle(CREATURE_RIGHT_EAR, 2, kAxisX, {0.0f, 0.2f, 0.5f, 0.7f, 0.8f, 0.8f}));
    return m;
}

}  // namespace creature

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
    motions.emplace_back(kSampleRunMotionId, Run());
    motions.emplace_back(kSampleTurnMotionId, TurnInPlace());
    motions.emplace_back(kSampleTalkMotionId, Talk());
    motions.emplace_back(kSampleCastMotionId, Cast());
    motions.emplace_back(kSampleStrikeMotionId, Strike());
    motions.emplace_back(kSampleSitMotionId, Sit());
    motions.emplace_back(kSampleLookAroundMotionId, LookAround());
    motions.emplace_back(kSampleStretchMotionId, Stretch());
    motions.emplace_back(kSampleDeathMotionId, Death());
    motions.emplace_back(kSampleCreatureIdleMotionId, creature::Idle());
    motions.emplace_back(kSampleCreatureWalkMotionId, creature::Walk());
    motions.emplace_back(kSampleCreatureRunMotionId, creature::Run());
    motions.emplace_back(kSampleCreatureSniffMotionId, creature::Sniff());
    motions.emplace_back(kSampleCreatureLookMotionId, creature::LookRound());
    motions.emplace_back(kSampleCreatureShakeMotionId, creature::Shake());
    motions.emplace_back(kSampleCreatureDeathMotionId, creature::Death());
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
