// The actor task's picks: which actor's model lies under a screen ray, nearest by camera
// distance, through the models' name rectangles or their pick shapes (box or ellipsoid).
#include "Client/Actor/ActorTask.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorWorld.h"

#include <algorithm>
#include <cmath>

namespace {
float Axis(const S_VECTOR4& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

bool IntersectBox(const S_VECTOR4& boxMin, const S_VECTOR4& boxMax, const S_VECTOR4& origin,
                  const S_VECTOR4& direction, S_VECTOR4& hit)
{
    bool inside = true;
    float candidate[3] = {};
    bool onSide[3] = {};
    for (int i = 0; i < 3; ++i) {
        const float o = Axis(origin, i);
        if (o < Axis(boxMin, i)) {
            candidate[i] = Axis(boxMin, i);
            onSide[i] = true;
            inside = false;
        } else if (o > Axis(boxMax, i)) {
            candidate[i] = Axis(boxMax, i);
            onSide[i] = true;
            inside = false;
        }
    }
    if (inside) {
        hit = origin;
        hit.w = 1.0f;
        return true;
    }
    // The largest entry parameter among the planes on the origin's side decides.
    int plane = -1;
    float best = -1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = Axis(direction, i);
        if (!onSide[i] || d == 0.0f)
            continue;
        const float t = (candidate[i] - Axis(origin, i)) / d;
        if (t > best) {
            best = t;
            plane = i;
        }
    }
    if (plane < 0 || best < 0.0f)
        return false;
    float p[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = i == plane ? candidate[i] : Axis(origin, i) + Axis(direction, i) * best;
        if (i != plane && (p[i] < Axis(boxMin, i) || p[i] > Axis(boxMax, i)))
            return false;
    }
    hit = {p[0], p[1], p[2], 1.0f};
    return true;
}

bool IntersectEllipsoid(const S_PICK_SHAPE& shape, const S_VECTOR4& origin, const S_VECTOR4& direction,
                        S_VECTOR4& hit)
{
    // Into the ellipsoid's frame: the inverse of a rotation is its transpose.
    const float rel[3] = {origin.x - shape.vCentre.x, origin.y - shape.vCentre.y, origin.z - shape.vCentre.z};
    const float dir[3] = {direction.x, direction.y, direction.z};
    float o[3];
    float d[3];
    for (int r = 0; r < 3; ++r) {
        o[r] = 0.0f;
        d[r] = 0.0f;
        for (int c = 0; c < 3; ++c) {
            o[r] += shape.afFrame[r][c] * rel[c];
            d[r] += shape.afFrame[r][c] * dir[c];
        }
        if (shape.afAxes[r] <= 0.0f)
            return false;
        o[r] /= shape.afAxes[r];
        d[r] /= shape.afAxes[r];
    }
    const float a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float b = 2.0f * (o[0] * d[0] + o[1] * d[1] + o[2] * d[2]);
    const float c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - 1.0f;
    const float disc = b * b - 4.0f * a * c;
    if (a == 0.0f || disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    const float t1 = (-b - root) / (2.0f * a);
    const float t2 = (-b + root) / (2.0f * a);
    const float t = std::min(t1, t2);
    hit = {origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t, 1.0f};
    return true;
}
} // namespace

bool IntersectPickShape(const S_PICK_SHAPE& shape, const S_VECTOR4& origin, const S_VECTOR4& direction,
                        S_VECTOR4& hit)
{
    if (shape.nKind == 0)
        return IntersectBox(shape.vMin, shape.vMax, origin, direction, hit);
    if (shape.nKind == 1)
        return IntersectEllipsoid(shape, origin, direction, hit);
    return false;
}

int32_t CActorTask::TestModelPick(const S_VECTOR4&, const S_VECTOR4& origin, const S_VECTOR4& direction,
                                  const CActorModel& model, S_PICK_HIT& out) const
{
    const int32_t id = model.GetActorId();
    if (!model.m_nVisible || IsSpecialModelId(id))
        return 0;
    const int32_t own = static_cast<int32_t>(GetActorWorld().OwnPlayerId());
    if (own != 0 && id == own)
        return 0;
    // Name rectangles come with the overhead texts, which models do not draw yet.
    S_PICK_SHAPE shape;
    if (!model.BuildPickShape(shape))
        return 0;
    S_VECTOR4 hit;
    if (!IntersectPickShape(shape, origin, direction, hit))
        return 0;
    out.nId = id;
    out.vPoint = hit;
    return 1;
}

int32_t CActorTask::PickModel(const S_VECTOR4& screenPoint, const S_VECTOR4& direction, int32_t& id,
                              S_VECTOR4& point) const
{
    const IActorCamera& camera = GetActorCamera();
    if (!camera.HasCamera())
        return 0;
    const S_VECTOR4 eye = camera.GetEye();
    const float far = camera.GetFarDistance();
    std::vector<const CActorModel*> near;
    near.reserve(m_Models.size());
    for (const auto& entry : m_Models)
        if (entry.second->m_fCameraDistance < far)
            near.push_back(entry.second);
    std::stable_sort(near.begin(), near.end(), [](const CActorModel* a, const CActorModel* b) {
        return a->m_fCameraDistance < b->m_fCameraDistance;
    });
    for (const CActorModel* model : near) {
        S_PICK_HIT hit;
        if (TestModelPick(screenPoint, eye, direction, *model, hit)) {
            id = hit.nId;
            point = hit.vPoint;
            return 1;
        }
    }
    return 0;
}

int32_t CActorTask::PickModels(const S_VECTOR4& screenPoint, const S_VECTOR4& direction, int32_t ids[kMaxPicks],
                               uint32_t& count, S_VECTOR4 points[kMaxPicks]) const
{
    const IActorCamera& camera = GetActorCamera();
    if (!camera.HasCamera())
        return 0;
    const S_VECTOR4 eye = camera.GetEye();
    float held[kMaxPicks];
    for (int i = 0; i < kMaxPicks; ++i) {
        held[i] = camera.GetFarDistance();
        ids[i] = 0;
    }
    count = 0;
    for (const auto& entry : m_Models) {
        const CActorModel& model = *entry.second;
        const float distance = model.m_fCameraDistance;
        if (count >= kMaxPicks && distance > held[kMaxPicks - 1])
            continue;
        S_PICK_HIT hit;
        if (!TestModelPick(screenPoint, eye, direction, model, hit))
            continue;
        int slot = 0;
        while (slot < kMaxPicks && ids[slot] != 0 && held[slot] <= distance)
            ++slot;
        if (slot >= kMaxPicks)
            continue;
        for (int i = kMaxPicks - 1; i > slot; --i) {
            ids[i] = ids[i - 1];
            points[i] = points[i - 1];
            held[i] = held[i - 1];
        }
        ids[slot] = hit.nId;
        points[slot] = hit.vPoint;
        held[slot] = distance;
        if (count < kMaxPicks)
            ++count;
    }
    return ids[0] != 0 ? 1 : 0;
}
