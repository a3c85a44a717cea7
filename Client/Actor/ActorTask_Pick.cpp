// The actor task's picks: which actor's model lies under a screen ray, nearest by camera
// distance, through the models' name rectangles or their pick shapes (box or ellipsoid).
#include "Client/Actor/ActorTask.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Models/PickGeometry.h"

#include <algorithm>

namespace {
PFN_NAME_HIT_TEST s_pfnNameHitTest = nullptr;
} // namespace

void SetModelNameHitTest(PFN_NAME_HIT_TEST test)
{
    s_pfnNameHitTest = test;
}

bool IntersectPickShape(const S_PICK_SHAPE& shape, const S_VECTOR4& origin, const S_VECTOR4& direction,
                        S_VECTOR4& hit)
{
    // A kind-0 shape is tested in world space with its corners as they are; the ellipsoid below
    // needs the ray moved into its own frame.
    if (shape.nKind == 0)
        return IntersectRayBox({origin, direction}, shape.vMin, shape.vMax, hit);
    if (shape.nKind != 1)
        return false;
    const S_VECTOR4& h = shape.vHalfSizes;
    // Written as a negation so that a NaN half size is refused along with zero and negative ones.
    if (!(h.x > 0.0f && h.y > 0.0f && h.z > 0.0f))
        return false;
    // The ellipsoid's centre is the shape's centre moved by the offset along the shape's own
    // axes; the ray goes into that frame (the axes are orthonormal rows).
    const S_VECTOR4* axes = shape.avAxes;
    const float offset[3] = {shape.vOffset.x, shape.vOffset.y, shape.vOffset.z};
    S_VECTOR4 centre = shape.vCentre;
    for (int i = 0; i < 3; ++i) {
        centre.x += offset[i] * axes[i].x;
        centre.y += offset[i] * axes[i].y;
        centre.z += offset[i] * axes[i].z;
    }
    const S_VECTOR4 rel = {origin.x - centre.x, origin.y - centre.y, origin.z - centre.z, 0.0f};
    S_PICK_RAY local = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    float* o[3] = {&local.vOrigin.x, &local.vOrigin.y, &local.vOrigin.z};
    float* d[3] = {&local.vDirection.x, &local.vDirection.y, &local.vDirection.z};
    // Dot products with the axes rotate the ray into the ellipsoid's frame. The direction is not
    // normalised, and orthonormal axes keep its length.
    for (int i = 0; i < 3; ++i) {
        *o[i] = axes[i].x * rel.x + axes[i].y * rel.y + axes[i].z * rel.z;
        *d[i] = axes[i].x * direction.x + axes[i].y * direction.y + axes[i].z * direction.z;
    }
    // The two roots are ray parameters: 3 and 7 give t 3, while -2 and 5, with the origin inside,
    // give 5.
    float r1 = 0.0f, r2 = 0.0f;
    if (!IntersectRayEllipsoid(local, {0.0f, 0.0f, 0.0f, 1.0f}, h, r1, r2))
        return false;
    // The nearest surface point ahead of the origin.
    const float t = r1 < 0.0f ? r2 : r2 < 0.0f ? r1 : std::min(r1, r2);
    // The rotation keeps lengths, so the t found in the local frame applies unchanged to the world
    // ray and the hit needs no transform back.
    hit = {origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t, 1.0f};
    return true;
}

// Runs the cheap refusals first, then the name rectangles, then the pick shape. It writes out only
// on a hit.
int32_t CActorTask::TestModelPick(const S_VECTOR4& screenPoint, const S_VECTOR4& origin, const S_VECTOR4& direction,
                                  CActorModel& model, S_PICK_HIT& out) const
{
    const int32_t id = model.GetActorId();
    if (!model.m_nVisible || IsSpecialModelId(id))
        return 0;
    // The own player's model is picked only while a pending action looks for friendly players.
    const IActorWorld& world = GetActorWorld();
    const int32_t own = static_cast<int32_t>(world.OwnPlayerId());
    if (own != 0 && id == own && world.GetTargetSelectorMode() != 2)
        return 0;
    // A click on the name over the model picks it, at the top of the model above node 1.
    S_VECTOR4 node1;
    // When the name is hit but node 1 has no position, the test falls through to the pick shape.
    if (s_pfnNameHitTest &&
        s_pfnNameHitTest(static_cast<int32_t>(screenPoint.x), static_cast<int32_t>(screenPoint.y), id) &&
        model.GetNode1Position(node1)) {
        out.nId = id;
        // This point is built from the model and need not lie on the ray.
        out.vPoint = {node1.x, model.GetHeight(1) + model.m_vPosition.y, node1.z, 1.0f};
        return 1;
    }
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

// Tests the models by rising camera distance and stops at the first hit, so the winner is the
// nearest model and not necessarily the nearest hit point. The distances are those stored by the
// last range pass. On 0, id and point stay untouched.
int32_t CActorTask::PickModel(const S_VECTOR4& screenPoint, const S_VECTOR4& direction, int32_t& id,
                              S_VECTOR4& point) const
{
    const IActorCamera& camera = GetActorCamera();
    if (!camera.HasCamera())
        return 0;
    const S_VECTOR4 eye = camera.GetEye();
    const float farDistance = camera.GetFarDistance();
    std::vector<CActorModel*> inRange;
    inRange.reserve(m_Models.size());
    for (const auto& entry : m_Models)
        if (entry.second->m_fCameraDistance < farDistance)
            inRange.push_back(entry.second);
    std::stable_sort(inRange.begin(), inRange.end(), [](const CActorModel* a, const CActorModel* b) {
        return a->m_fCameraDistance < b->m_fCameraDistance;
    });
    for (CActorModel* model : inRange) {
        S_PICK_HIT hit;
        if (TestModelPick(screenPoint, eye, direction, *model, hit)) {
            id = hit.nId;
            point = hit.vPoint;
            return 1;
        }
    }
    return 0;
}

// Fills the arrays by insertion, sorted by the models' camera distance. An id of 0 marks a free
// slot. Without a camera it returns before writing to any output, so callers must check the result
// first.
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
        CActorModel& model = *entry.second;
        const float distance = model.m_fCameraDistance;
        // Once ten are held, a model farther than the last one cannot enter, which saves its pick
        // test.
        if (count >= kMaxPicks && distance > held[kMaxPicks - 1])
            continue;
        S_PICK_HIT hit;
        if (!TestModelPick(screenPoint, eye, direction, model, hit))
            continue;
        int slot = 0;
        // Passes over nearer and equally distant entries, so ties stay in id order. With 100, 200,
        // 200 and 400 held, a new 200 goes to slot 3 and the 400 moves to slot 4.
        while (slot < kMaxPicks && ids[slot] != 0 && held[slot] <= distance)
            ++slot;
        if (slot >= kMaxPicks)
            continue;
        // Moves from the end backwards so no entry is overwritten before it is copied; when all
        // ten are in use the last one falls out.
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
