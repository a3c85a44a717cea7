// Model instances: motions sampled into the pose records, replacing or blending.
#include <algorithm>
#include <cmath>

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"

namespace qel2 {

namespace {

// Curves of a kind, in order: which of scale (3), rotation (3 or 4) and translation (3) it has.
struct S_KIND_LAYOUT {
    bool bScale;
    int nRotation;
    bool bTranslation;
};
// The row index is the channel kind, and the curves a row asks for must add up to that kind's
// entry in kCurveCounts, by which CheckMotionBlock bounds the curve descriptors: kind 6 reads 3 +
// 4 + 3 = 10.
constexpr S_KIND_LAYOUT kKindLayouts[kMotionKinds] = {
    {false, 0, false}, {false, 3, false}, {false, 4, false}, {false, 3, true},
    {false, 4, true},  {true, 3, true},   {true, 4, true},
};

// The sampled pose of one node: rest values where the kind has no curve.
void SampleNode(const CMotionData& motion, const S_MOTION_TABLE_ENTRY& entry, const S_MODEL_NODE& rest,
                float t, S_POSE* out)
{
    const S_KIND_LAYOUT& layout = kKindLayouts[motion.GetChannelKind(entry)];
    // Runs on through scale, rotation and translation, so the order of the three parts below is
    // the order of curves in the channel. Kind 4 has no scale: rotation takes curves 0 to 3,
    // translation 4 to 6.
    uint32_t curve = 0;
    for (int c = 0; c < 3; ++c)
        out->afScale[c] = layout.bScale ? motion.EvaluateCurve(entry, curve++, t) : rest.afScale[c];
    out->nScaleWord = 1;
    float* q = out->afRotation;
    if (layout.nRotation == 0) {
        for (int c = 0; c < 4; ++c)
            q[c] = rest.afRotation[c];
    } else {
        for (int c = 0; c < layout.nRotation; ++c)
            q[c] = motion.EvaluateCurve(entry, curve++, t);
        // Components are evaluated one by one, so four of them need not come out at unit length.
        // With three, w is zero or positive, and the clamp gives 0 instead of NaN when the squares
        // sum past 1.
        if (layout.nRotation == 4) {
            const float k = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            for (int c = 0; c < 4; ++c)
                q[c] *= k;
        } else {
            // Three curves: w is what makes the quaternion unit length.
            q[3] = std::sqrt(std::max(0.0f, 1.0f - q[0] * q[0] - q[1] * q[1] - q[2] * q[2]));
        }
    }
    for (int c = 0; c < 3; ++c)
        out->afTranslation[c] = layout.bTranslation ? motion.EvaluateCurve(entry, curve++, t) : rest.afTranslation[c];
    out->afTranslation[3] = rest.fExtra;
}

}  // namespace

// Hands f the stored pose and the new sample of each node the motion reaches; other nodes keep
// their pose. Two entries that map to one node are both applied, in table order.
template <class F>
void CModelInstance::ForEachSample(uint32_t tableIndex, const CMotionData* motion, float time, F&& f)
{
    if (!motion || tableIndex != 0 || !m_pSkeleton)
        return;
    const float t = std::min(std::max(time, 0.0f), motion->GetDuration());
    const uint32_t entries = motion->GetEntryCount();
    for (uint32_t e = 0; e < entries; ++e) {
        const S_MOTION_TABLE_ENTRY& entry = *motion->GetEntry(e);
        // Node ids outside this skeleton's table, or mapping to no node, are skipped.
        const int32_t node = MapIndex(entry.nNode);
        if (node < 0)
            continue;
        S_POSE sampled;
        SampleNode(*motion, entry, m_pNodes[node], t, &sampled);
        f(m_Pose[node], sampled);
    }
}

void CModelInstance::SampleMotion(uint32_t tableIndex, const CMotionData* motion, float time)
{
    ForEachSample(tableIndex, motion, time, [](S_POSE& pose, const S_POSE& sampled) { pose = sampled; });
}

// Mixes into what the pose records already hold, so the order of calls matters: two blends at
// weight 0.5 leave a quarter of the base pose.
void CModelInstance::BlendMotion(uint32_t tableIndex, const CMotionData* motion, float time, float weight)
{
    const float keep = 1.0f - weight;
    ForEachSample(tableIndex, motion, time, [keep, weight](S_POSE& pose, const S_POSE& sampled) {
        for (int c = 0; c < 3; ++c)
            pose.afScale[c] = pose.afScale[c] * keep + sampled.afScale[c] * weight;
        pose.nScaleWord = 1;
        for (int c = 0; c < 4; ++c)
            pose.afTranslation[c] = pose.afTranslation[c] * keep + sampled.afTranslation[c] * weight;
        const S_VECTOR4 a = {pose.afRotation[0], pose.afRotation[1], pose.afRotation[2], pose.afRotation[3]};
        const S_VECTOR4 b = {sampled.afRotation[0], sampled.afRotation[1], sampled.afRotation[2], sampled.afRotation[3]};
        S_VECTOR4 r;
        // Mixing the components linearly would shorten the quaternion between two different
        // rotations.
        QuaternionSlerp(&r, a, b, weight);
        pose.afRotation[0] = r.x;
        pose.afRotation[1] = r.y;
        pose.afRotation[2] = r.z;
        pose.afRotation[3] = r.w;
    });
}

}  // namespace qel2
