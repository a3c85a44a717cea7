// The actor model's frame: distance and level code, update, transform (pose, head turn, ground
// fit and placement, cloth, parts, fade rule, tint flash, hit shake) and the pass submission.
#include "Client/Actor/Models/ActorModel.h"

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Replay/PacketRecorder.h"

#include <cmath>
#include <cstring>

namespace {
constexpr float kPi = 3.1415927f;
// Serves both as the distance below which a close model vanishes and as the length of the ramp
// after it.
constexpr float kFadeNear = 150.0f;
// Ground probes start this far above the model, so that terrain rising above its feet is still
// found below the start point.
constexpr float kGroundProbeRise = 250.0f;
constexpr float kDetailDistance = 2500.0f;

// Both ends belong to the range. SetCameraDistance pins these ids to level 0.
bool IsSpecialId(int32_t id)
{
    return id >= 256 && id <= 16385;
}

float GroundBelow(float x, float y, float z, S_VECTOR4* normal)
{
    S_COLLISION_HIT hit = MakeCollisionHit(0, 0, 0, false);
    return GetMapCollision().GetGroundHeight({x, y, z, 1.0f}, 0, 1, hit, normal);
}

// Node tables of the ground fit of template looks (look model type 3); other looks use all nodes.
struct S_FIT_NODES {
    int32_t nTemplate;
    // Entries of anNodes in use. The rest are zero-filled and would otherwise be read as node 0.
    int32_t nCount;
    int32_t anNodes[39];
};
const S_FIT_NODES kFitNodes[] = {
    {30, 22, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 30, 31, 34, 36}},
    {68, 22, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 38, 39, 40, 42}},
    {39, 39, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
              20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 44, 45, 47, 48, 49, 50}},
};
} // namespace

// The level is overridden after the measurement so that it has the last word for special ids. Draw
// later uses the level as its queue bucket.
float CActorModel::SetCameraDistance(const S_VECTOR4& eye, float farDistance)
{
    S_VECTOR4 reference;
    GetReferencePoint(reference);
    const float squared = MeasureFrom(reference, eye, farDistance);
    if (IsSpecialId(m_nActorId))
        m_nDistanceLevel = 0;
    return squared;
}

void CActorModel::Update(float dt)
{
    ++m_nUpdates;
    // The model steps only with its engine model and inside its light context; without them it
    // keeps its state (and is not drawn).
    if (!m_Body.HasModel())
        return;
    // Dropped before the light context is checked, so a model that steps no further does not hold
    // on to old matrices. UpdateTransform builds them again.
    m_Body.DropNodeMatrices();
    if (!m_LightSet.GetContextRef().Get())
        return;
    m_LightSet.Update(dt, g_GraphicsTask.GetShading());
    UpdateFadeAlpha(dt);
    UpdateGlowPulse(dt);
    // Element 0 is the remaining blend and element 3 its loss per second; the clamp stops a long
    // frame from leaving it negative.
    if (m_afShadowBlend[0] > 0.0f) {
        m_afShadowBlend[0] -= m_afShadowBlend[3] * dt;
        if (m_afShadowBlend[0] < 0.0f)
            m_afShadowBlend[0] = 0.0f;
    }
    UpdateTimedFlag(dt);
    // Without a skeleton the controller only advances its clock and events; an idle controller
    // with nothing queued has nothing to do.
    if (m_Motion.GetState() == 0 && m_Motion.GetCommands().empty())
        return;
    S_MOTION_SKELETON skeleton;
    if (qel2::CModelInstance* pose = m_Body.GetPoseInstance()) {
        skeleton.nBoneCount = static_cast<int32_t>(pose->GetNodeCount());
        skeleton.pEngineSkeleton = pose;
    }
    // The speed factor applies to the motion clock only; the fades and pulses above run on the
    // plain frame time.
    m_Motion.Update(skeleton, dt * m_fMotionSpeed);
}

void CActorModel::SkipUpdate()
{
    ++m_nSkips;
    if (!m_Motion.GetCommands().empty())
        m_Motion.FlushCommands(1);
}

// Combines the model's own switch with a distance rule for other actors. Ids from 1 to 16385 and
// the own player skip that rule. Another actor with id 20000 at distance 3000 gets 0 in mode 0,
// but the model's own switch in mode 1; modes other than 0 and 1 turn it off for such actors. The
// result drives the cloth in UpdateTransform.
int32_t CActorModel::IsDetailActive() const
{
    const uint32_t own = GetActorWorld().OwnPlayerId();
    const bool other = (m_nActorId == 0 || m_nActorId > 16385) && static_cast<uint32_t>(m_nActorId) != own;
    if (other) {
        const int mode = g_SceneRenderTask.GetDetailMode();
        const bool active = (mode == 0 && m_fCameraDistance <= kDetailDistance) || mode == 1;
        if (!active)
            return 0;
    }
    return m_nDetailEnabled;
}

// The weapon's visibility is decided again on each call, before the base class steps the parts, so
// that the parts are updated with the current state.
int32_t CActorModel::UpdateParts(float dt, S_RENDER_SCRATCH& arena)
{
    if (m_pLook)
        m_pLook->SetWeaponShown(IsWeaponOut());
    return CPartedModel::UpdateParts(dt, arena);
}

// Returns -1 when the head cannot be turned. For types 0 and 1 the node follows from the skeleton
// size, the 60-node skeleton having it two places lower, the same shift that GestureMask uses.
int32_t CActorModel::GetHeadTurnNode() const
{
    if (!m_pLook)
        return -1;
    const int32_t type = m_pLook->GetModelType();
    if (type == 2)
        return 9;
    if (type == 0 || type == 1) {
        const uint32_t nodes = m_Body.GetLevelNodeCount(m_Body.GetLevel());
        return nodes == 62 ? 12 : nodes == 60 ? 10 : -1;
    }
    return -1;
}

void CActorModel::TakeLookAtTarget()
{
    // The own player's model looks at the own current target (its type as the mode); the models
    // of kind-3 characters look at the own player (its actor kind as the mode); others at none.
    IActorWorld& world = GetActorWorld();
    const int32_t own = static_cast<int32_t>(world.OwnPlayerId());
    const CActor* ownActor = own != 0 ? world.FindWorldActor(own) : nullptr;
    if (!ownActor) {
        SetLookAtTarget(0, 0);
        return;
    }
    int32_t id = m_nActorId;
    // In a replay the model of the recorded player is treated as the own player and follows the
    // own target record.
    const uint32_t recorded = GetReplayPlayerId();
    if (recorded != 0 && static_cast<uint32_t>(id) == recorded)
        id = own;
    if (id == own) {
        const S_TARGET* target = world.GetTargetRecord(0);
        SetLookAtTarget(target ? target->nId : 0, target ? target->nType : 0);
        return;
    }
    const CActor* actor = world.FindWorldActor(id);
    if (actor && actor->GetKind() == 3)
        SetLookAtTarget(own, ownActor->GetKind());
    else
        SetLookAtTarget(0, 0);
}

// Chooses a wanted yaw from the look-at target, then moves m_fHeadYaw towards it, or back to 0, at
// a limited speed. The result goes into bone slot 4, which UpdateTransform applies right
// afterwards, so this has to run before ApplyNodeTransforms.
void CActorModel::TurnHead(float dt)
{
    TakeLookAtTarget();
    const int32_t head = GetHeadTurnNode();
    if (head < 0)
        return;
    bool turning = false;
    float wanted = 0.0f;
    const int32_t action = m_CurrentMotion.nGroup;
    // Turning needs a target other than the model itself, look-at mode 1 and a current motion of
    // group 42 or 43. In other cases the head swings back to the centre.
    if (m_anLookAt[0] != 0 && m_anLookAt[0] != m_nActorId && m_anLookAt[1] == 1 && (action == 42 || action == 43)) {
        CActor* target = GetActorWorld().FindWorldActor(m_anLookAt[0]);
        const CActorModel* model = target ? target->GetModel() : nullptr;
        if (model) {
            const S_VECTOR4 d = {model->m_vPosition.x - m_vPosition.x, 0.0f, model->m_vPosition.z - m_vPosition.z, 0.0f};
            // A target straight above or below has no horizontal direction to turn towards.
            if (d.x * d.x + d.z * d.z >= kEpsilon) {
                wanted = SignedAngleXZ(d, m_vFacing);
                // The limit is 40 degrees to either side. A target outside it is not followed up
                // to the limit; the head returns to the centre instead.
                turning = std::fabs(wanted) < 0.6981317f;
            }
        }
    }
    if (turning) {
        // Half a turn per second, so a frame of 1/60 s moves the head by at most 3 degrees.
        // Landing exactly on the wanted yaw once it is within one step avoids trembling around it.
        const float step = kPi * dt;
        const float delta = wanted - m_fHeadYaw;
        m_fHeadYaw = std::fabs(delta) <= step ? wanted : m_fHeadYaw + (delta > 0.0f ? step : -step);
        m_Bones.SetSlotRotation3(4, m_fHeadYaw, head);
        return;
    }
    // Once the yaw is practically 0 the slot is given node -1, so that it no longer names the
    // head.
    if (std::fabs(m_fHeadYaw) < kEpsilon) {
        m_fHeadYaw = 0.0f;
        m_Bones.SetSlotRotation3(4, 0.0f, -1);
        return;
    }
    // The way back is slower, 54 degrees per second.
    const float step = 0.3f * kPi * dt;
    const float next = m_fHeadYaw > 0.0f ? m_fHeadYaw - step : m_fHeadYaw + step;
    // A change of sign means the step went past the centre. With yaw 0.01 and a step of 0.0157 the
    // next value would be -0.0057, so 0 is taken, and the following frame releases the slot.
    m_fHeadYaw = (next > 0.0f) != (m_fHeadYaw > 0.0f) ? 0.0f : next;
    m_Bones.SetSlotRotation3(4, m_fHeadYaw, head);
}

// Probes the ground at the four corners of the rectangle and derives a mean height and normal from
// those that lie close enough to the reference height. On failure height and normal stay
// untouched, so the caller's values survive.
bool CActorModel::FitGround(const S_GROUND_RECT& rect, float startHeight, float referenceHeight, float tolerance,
                            float& height, S_VECTOR4& normal)
{
    // Half axes with an equal x or an equal z part are refused; this includes a rectangle shrunk
    // to a point, whose corners would coincide.
    if (rect.afAxisA[0] == rect.afAxisB[0] || rect.afAxisA[1] == rect.afAxisB[1])
        return false;
    // The corners run round the edge, so neighbours in the array are neighbours on the ground and
    // the cross products below point the same way. On flat ground the world-aligned box of
    // placement mode 1 gives (0, 1, 0) at each corner.
    const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    S_VECTOR4 corners[4];
    int n = 0;
    for (const auto& s : signs) {
        const float x = rect.afCentre[0] + s[0] * rect.afAxisA[0] + s[1] * rect.afAxisB[0];
        const float z = rect.afCentre[1] + s[0] * rect.afAxisA[1] + s[1] * rect.afAxisB[1];
        const float h = GroundBelow(x, startHeight, z, nullptr);
        // A corner over a ledge or on top of a wall would tilt the model wildly, so it is dropped
        // instead of averaged in.
        if (std::fabs(h - referenceHeight) <= tolerance)
            corners[n++] = {x, h, z, 1.0f};
    }
    // Three points are the least that define a plane.
    if (n < 3)
        return false;
    S_VECTOR4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < n; ++i) {
        const S_VECTOR4& c = corners[i];
        const S_VECTOR4& next = corners[(i + 1) % n];
        // Adding n before the modulo keeps the index of the first corner's predecessor from going
        // negative.
        const S_VECTOR4& prev = corners[(i + n - 1) % n];
        const S_VECTOR4 a = {next.x - c.x, next.y - c.y, next.z - c.z, 0.0f};
        const S_VECTOR4 b = {prev.x - c.x, prev.y - c.y, prev.z - c.z, 0.0f};
        S_VECTOR4 cross = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
        Vec4NormalizeXYZ(&cross, cross);
        sum.x += cross.x;
        sum.y += cross.y;
        sum.z += cross.z;
    }
    // The mean of unit normals is not normalised again and is shorter than 1 where the corners
    // disagree.
    normal = {sum.x / n, sum.y / n, sum.z / n, 0.0f};
    // The centre counts twice. With 10 at the centre and corners at 13, 13, 10 and 10 the height
    // is (20 + 46) / 6 = 11.
    float total = 2.0f * GroundBelow(rect.afCentre[0], startHeight, rect.afCentre[1], nullptr);
    for (int i = 0; i < n; ++i)
        total += corners[i].y;
    height = total / static_cast<float>(n + 2);
    return true;
}

// Builds the ground rectangle for the placement mode and passes it to FitGround. Apart from the
// early exit without nodes, the pivot is set even when the fit fails, and Place then uses it
// together with its fallback height.
bool CActorModel::FitGroundForMode(S_VECTOR4& pivot, float& height, S_VECTOR4& normal)
{
    // Node positions in model space: the body is posed at the origin (facing +z, up +y) with its
    // scale, then its matrices are put back.
    const uint32_t n = m_Body.GetLevelNodeCount(m_Body.GetLevel());
    S_MATRIX44* nodes = m_Body.GetNodeMatrices();
    if (!nodes || n == 0)
        return false;
    // SetTransform below overwrites the node matrices, while Place still needs the ones posed for
    // this frame.
    m_SavedNodes.assign(nodes, nodes + n);
    m_Body.SetTransform({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                        {0.0f, 1.0f, 0.0f, 0.0f}, GetScaleVector(), m_BodyScales.data(),
                        static_cast<uint32_t>(m_BodyScales.size()), 1, 0, 0, nullptr);
    S_GROUND_RECT rect;
    float tolerance = 50.0f;
    if (m_nPlacementMode == 1) {
        // Half the side of a square whose corners lie 49.5 from the model: 49.5 / 1.414 is about
        // 35. It stays aligned to the world axes, whatever the facing.
        const float h = 49.5f / std::sqrt(2.0f);
        rect = {{m_vPosition.x, m_vPosition.z}, {h, 0.0f}, {0.0f, h}};
        pivot = {0.0f, 0.0f, 0.0f, 1.0f};
        if (n > 1)
            pivot = {nodes[1].m[3][0], 0.0f, nodes[1].m[3][2], 1.0f};
    } else {
        const S_FIT_NODES* table = nullptr;
        if (m_pLook && m_pLook->GetModelType() == 3)
            for (const S_FIT_NODES& t : kFitNodes)
                if (t.nTemplate == m_pLook->GetTemplate())
                    table = &t;
        S_VECTOR4 lo = {FLT_MAX, FLT_MAX, FLT_MAX, 1.0f}, hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
        const int32_t count = table ? table->nCount : static_cast<int32_t>(n);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t node = table ? table->anNodes[i] : i;
            // A table may name nodes that the current level does not have; these are passed over
            // instead of read beyond the array.
            if (node < 0 || static_cast<uint32_t>(node) >= n)
                continue;
            const float p[3] = {nodes[node].m[3][0], nodes[node].m[3][1], nodes[node].m[3][2]};
            lo = {std::fmin(lo.x, p[0]), std::fmin(lo.y, p[1]), std::fmin(lo.z, p[2]), 1.0f};
            hi = {std::fmax(hi.x, p[0]), std::fmax(hi.y, p[1]), std::fmax(hi.z, p[2]), 1.0f};
        }
        const S_VECTOR4 centre = {(lo.x + hi.x) * 0.5f, 0.0f, (lo.z + hi.z) * 0.5f, 1.0f};
        pivot = centre;
        // The scale is 1 here because the node positions already carry the body's scale from the
        // pose above.
        const S_MATRIX44 world = CModelAttachment::BuildPlacementMatrix(
            m_vPosition, {0.0f, 0.0f, 0.0f, 1.0f}, m_vFacing, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 0, 0);
        S_VECTOR4 c, a, b;
        Vec4Transform(&c, world, centre);
        // The half sides are directions and must not pick up the translation that the centre
        // needs.
        Vec3TransformNormal(&a, world, {(hi.x - lo.x) * 0.5f, 0.0f, 0.0f, 0.0f});
        Vec3TransformNormal(&b, world, {0.0f, 0.0f, (hi.z - lo.z) * 0.5f, 0.0f});
        rect = {{c.x, c.z}, {a.x, a.z}, {b.x, b.z}};
        // The allowed height difference grows with the model: a box of 120 by 80 accepts corners
        // up to 120 above or below it.
        tolerance = std::fmax(hi.x - lo.x, hi.z - lo.z);
    }
    // Restored before FitGround runs, so that a failed fit also leaves the frame's matrices in
    // place.
    for (uint32_t i = 0; i < n; ++i)
        nodes[i] = m_SavedNodes[i];
    return FitGround(rect, m_vPosition.y + kGroundProbeRise, m_vPosition.y, tolerance, height, normal);
}

// Gives the body its final transform for the frame. Modes 1 and 2 take height and up vector from
// the ground, other modes use the stored ones. The work is done on copies: m_vPosition keeps its
// own height, and the next fit starts again from it.
void CActorModel::Place()
{
    S_VECTOR4 position = m_vPosition;
    S_VECTOR4 pivot = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 up = m_vUp;
    if (m_nPlacementMode == 1 || m_nPlacementMode == 2) {
        float height = position.y;
        S_VECTOR4 normal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (!FitGroundForMode(pivot, height, normal)) {
            // The fit falls back to the ground straight below. With no ground there the model keeps
            // its height; taking the no-ground value would drop it out of sight.
            normal = {0.0f, 1.0f, 0.0f, 0.0f};
            const float h = GroundBelow(position.x, position.y + kGroundProbeRise, position.z, &normal);
            if (h > kNoGroundHeight)
                height = h;
        }
        position.y = height;
        up = normal;
    }
    m_Body.SetTransform(position, pivot, m_vFacing, up, GetScaleVector(), m_BodyScales.data(),
                        static_cast<uint32_t>(m_BodyScales.size()), 1, m_anTiltFlags[0], m_anTiltFlags[1],
                        &m_SpecialBones);
}

// Sets the opacity from the camera distance. Models that are not plain get a fixed 0.5, and a
// released model is left alone so that its fade-out is not overwritten.
void CActorModel::ApplyFadeRule()
{
    if (GetLifeState() == MODEL_LIFE_RELEASED)
        return;
    const uint32_t own = GetActorWorld().OwnPlayerId();
    const bool plain = g_nShowAllActors != 0 || (own != 0 && static_cast<uint32_t>(m_nActorId) == own) ||
                       (m_pLook && m_pLook->GetTemplate() == 405);
    float v = 0.5f;
    if (plain) {
        const int32_t slot = GetActorCamera().GetCameraSlot();
        // Close to the camera the model fades out, except in camera slots 1 to 3. At distance 100
        // the value is 0, at 225 it is half of m_fAlpha and at 300 the whole of it.
        if (m_fCameraDistance < m_fFadeDistance && !(slot >= 1 && slot <= 3)) {
            v = m_fCameraDistance < kFadeNear ? 0.0f : (m_fCameraDistance - kFadeNear) / kFadeNear * m_fAlpha;
        } else {
            // Only the target is set here, so the current opacity is not made to jump.
            m_fTargetOpacity = m_fAlpha;
            return;
        }
    }
    // Setting both values makes the change immediate and leaves no fade running, so a new model
    // counts as shown at once.
    m_fOpacity = m_fTargetOpacity = v;
    if (GetLifeState() == MODEL_LIFE_NEW)
        SetLifeState(MODEL_LIFE_SHOWN);
}

void CActorModel::ApplyTint(float dt)
{
    // Body and parts receive the same evaluated colour, so they flash together. Without an active
    // fade the tint is cleared on each call, which also covers parts added since the last one.
    if (m_ColorFades.IsActive()) {
        float rgba[4];
        m_ColorFades.Evaluate(dt, rgba);
        const S_VECTOR4 colour = {rgba[0], rgba[1], rgba[2], rgba[3]};
        m_Body.SetTintColour(1, &colour);
        for (auto& part : m_Parts)
            part->SetTintColour(1, &colour);
        return;
    }
    m_Body.SetTintColour(0);
    for (auto& part : m_Parts)
        part->SetTintColour(0);
}

void CActorModel::StepHitShake(float dt)
{
    if (!m_nShakeActive)
        return;
    m_fShakeElapsed += dt;
    // Frame times summed in single precision overshoot a whole duration by a few ulps; that
    // rounding does not end the shake a step early.
    if (m_fShakeElapsed > m_fShakeDuration * (1.0f + 1.0e-5f)) {
        m_fShakeElapsed = m_fShakeDuration;
        m_nShakeActive = 0;
        // Node -1 detaches the slot, so no offset remains after the shake.
        m_Bones.SetSlotOffset(0, 0.0f, 0.0f, 0.0f, -1);
        return;
    }
    // The offset changes once per period and holds its last value in between.
    m_fShakePhase += dt;
    if (m_fShakePhase < m_fShakePeriod)
        return;
    // The remainder is kept so that the rhythm does not depend on the frame rate: with a period of
    // 0.05 a phase of 0.07 becomes 0.02. A period of 0 changes the offset on each frame and must
    // not reach fmod, which would return NaN.
    m_fShakePhase = m_fShakePeriod > 0.0f ? std::fmod(m_fShakePhase, m_fShakePeriod) : 0.0f;
    const float ratio = m_fShakeDuration > 0.0f ? m_fShakeElapsed / m_fShakeDuration : 0.0f;
    // The half sine swells and dies away over the duration. With amplitude 8 the offset is about
    // 5.7 after a quarter of the time, 8 halfway and close to 0 at the end; the sign flips after
    // each step to swing to the other side.
    const float s = FastSin(kPi * ratio) * m_fShakeAmplitude * m_fShakeSign;
    m_fShakeSign = -m_fShakeSign;
    S_VECTOR4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
    S_MATRIX44 view;
    if (m_nShakeMode == 0 && GetActorCamera().GetViewMatrix(view)) {
        // Camera space to model space; a singular model-view (a model scaled to 0) gives no offset.
        S_MATRIX44 modelView, inverse;
        MatMul(&modelView, m_Body.GetWorldMatrix(), view);
        if (InvertMatrix44IfRegular(&inverse, modelView))
            Vec3TransformNormal(&offset, inverse, {s, 0.0f, 0.0f, 0.0f});
    }
    // Modes other than 0, or a missing view matrix, store a zero offset. The bone list has already
    // been applied in this frame, so a new offset shows from the next UpdateTransform on.
    m_Bones.SetSlotOffset(0, offset.x, offset.y, offset.z, 0);
}

// Runs the model's frame in a fixed order: node matrices are built, motion commands pose them,
// head turn and bone slots adjust them, and only then does Place fit the result to the ground.
// Later steps such as parts, markers and hand slots read the placed body, so moving them up would
// give them old positions.
void CActorModel::UpdateTransform(float dt, S_RENDER_SCRATCH& scratch)
{
    ++m_nTransforms;
    if (!m_Body.HasModel())
        return;
    if (!m_Body.PrepareFrame(m_nFar, scratch))
        return;
    m_Body.BuildNodeMatrices();
    if (!m_Motion.GetCommands().empty())
        m_Motion.ExecuteCommands();
    TurnHead(dt);
    m_Body.ApplyNodeTransforms(m_Bones.GetList());
    Place();
    m_Body.SetClothActive(IsDetailActive(), dt, m_nTransformDirty);
    if (m_pLook)
        m_pLook->Update(dt);
    UpdateParts(dt, scratch);
    S_MATRIX44 viewProjection;
    const int32_t slot = GetActorCamera().GetCameraSlot();
    if (slot >= 1 && slot <= 6 && GetActorCamera().GetViewProjection(viewProjection))
        Vec4Transform(&m_vProjected, viewProjection, m_vPosition);
    UpdateMarkerOffset();
    auto* context = m_LightSet.GetContextRef().As<qel2::CSceneContext>();
    // A model whose light set has no scene context of its own type is given the general light
    // context.
    BindSceneContext(context ? context : GetLightContext());
    // Tested before ApplyFadeRule, which may change the target opacity for this frame.
    if (GetLifeState() == MODEL_LIFE_NEW && m_fOpacity == m_fTargetOpacity) {
        SetLifeState(MODEL_LIFE_SHOWN);
    }
    ApplyFadeRule();
    if (!m_nGlowOverride) {
        const float v = GetGlowValue();
        m_vGlowColour = {v, v, v, 1.0f};
        m_LightSet.SetAmbient(m_vGlowColour);
    }
    UpdateIdleGestures(dt);
    ApplyTint(dt);
    // Far models skip behaviour and hand slots. Near ones run the behaviour first, so it sees the
    // hand points of the previous update.
    if (!m_nFar)
        RunBehaviour(dt);
    StepHitShake(dt);
    if (!m_nFar)
        m_HandSlots.Update(m_Body, dt);
}

namespace {
// Lets the behaviour look up part matrices without knowing the body. It holds only a reference, so
// it must not outlive the body; RunBehaviour keeps it on the stack for a single call.
class CBodyParts : public IModelParts {
public:
    explicit CBodyParts(const CModelAttachment& body) : m_Body(body) {}
    const S_MATRIX44* FindPartMatrix(int32_t index) const override { return GetPartMatrix(m_Body, index); }

private:
    const CModelAttachment& m_Body;
};
} // namespace

void CActorModel::RunBehaviour(float dt)
{
    const CBodyParts parts(m_Body);
    S_BEHAVIOUR_FRAME frame;
    frame.vPosition = m_vPosition;
    frame.pOrientation = &m_vFacing;
    frame.nActorId = m_nActorId;
    frame.nOwnPlayer = static_cast<uint32_t>(m_nActorId) == GetActorWorld().OwnPlayerId() ? 1 : 0;
    frame.fWaterLevel = g_GraphicsTask.GetWaterLevel();
    const CMotionPlayer& player = m_Motion.GetPlayer(0);
    frame.nPlayingA = m_Motion.GetState() == 2 ? 1 : 0;
    frame.fPreviousTime = player.m_fStartTime;
    frame.fCurrentTime = player.m_fCurrentTime;
    frame.fMotionLength = player.m_Motion.GetLength();
    // The motion id is the first two bytes of the table entry, copied bytewise because the entry
    // is a plain byte pointer.
    if (m_pMotionEntry) {
        uint16_t id;
        std::memcpy(&id, m_pMotionEntry, sizeof(id));
        frame.nMotionId = id;
    }
    frame.pEntries = &m_HandSlots;
    // Points at a local object, so the behaviour may use it only during the Update call below.
    frame.pParts = &parts;
    frame.pEffects = g_GraphicsTask.GetEffectHost();
    m_Behaviour.Update(frame, dt);
}

void CActorModel::SetGroundKind(int32_t kind)
{
    SetHandEffects(kind);
    m_Behaviour.SetGroundKind(kind);
}

void CActorModel::UpdateMarkerOffset()
{
    // Cleared first, so that each early return leaves no offset.
    m_vMarkerOffset = {0.0f, 0.0f, 0.0f, 1.0f};
    const CActor* actor = GetActorWorld().FindWorldActor(m_nActorId);
    CMarkerRenderModule* markers = g_SceneRenderTask.GetMarkers();
    if (!actor || actor->GetKind() != 3 || !markers)
        return;
    // The cast relies on the kind 3 test above.
    const int32_t type = static_cast<const CCharacter*>(actor)->m_nMarkerType;
    S_VECTOR4 head;
    GetHeadPoint(head);
    if (!markers->AddHeadMarker(type, head))
        return;
    m_vMarkerOffset = {0.0f, 50.0f, 0.0f, 1.0f};
    if (type == 4) {
        // The effect-command task learns where this marker stands.
        S_TASK_MESSAGE message(kTaskEffectCommands, 3, 48, m_nActorId, FloatToPayload(head.x), FloatToPayload(head.y),
                               FloatToPayload(head.z), 0, 0, 0);
        SendTaskMessage(message);
    }
}

void S_HAND_SLOTS::Update(const CModelAttachment& body, float /*dt*/)
{
    // A slot whose node is missing is marked as not held but keeps its last point, so readers have
    // to check anHeld first.
    for (int i = 0; i < 4; ++i) {
        const S_MATRIX44* node = anBones[i] >= 0 ? body.FindNodeMatrix(anBones[i]) : nullptr;
        anHeld[i] = node ? 1 : 0;
        if (node)
            avPoints[i] = {node->m[3][0], node->m[3][1], node->m[3][2], 1.0f};
    }
}

// Decides what each pass submits. A solid model goes into pass 1 or pass 8, never both, as
// m_nOpaquePass selects. Pass 4 draws only while a colour fade runs, pass 3 is left to the base
// class, and other cases, including a model that is not solid in pass 1 or 8, reach the final call
// with kSubmitNothing.
int32_t CActorModel::Draw(int32_t pass, int32_t& budget, CRenderQueue& queue)
{
    const bool solid = IsSolid();
    const int32_t bucket = static_cast<int32_t>(m_nDistanceLevel);
    if ((pass == 1 && solid && m_nOpaquePass) || (pass == 8 && solid && !m_nOpaquePass)) {
        SetDrawAlpha(1.0f);
        return SubmitParts(queue, bucket, 0, budget);
    }
    if (pass == 4)
        return m_ColorFades.IsActive() ? SubmitParts(queue, 0, 0, budget) : 1;
    if (pass == 3)
        return CSceneModel::Draw(pass, budget, queue);
    return SubmitParts(queue, bucket, kSubmitNothing, budget);
}
