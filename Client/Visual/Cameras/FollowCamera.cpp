#include "Client/Visual/Cameras/FollowCamera.h"

#include <cmath>

#include "Client/Actor/Models/ActorModels.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Data/UserOptions.h"
#include "Client/GameState/ActorLookup.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/GraphicsState.h"
#include "Client/Replay/SceneScript.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kEpsilon = 1.1920929e-5f;

constexpr float kDeg30 = 0.5235988f;
constexpr float kDeg45 = 0.7853982f;
constexpr float kDeg45_5 = 0.7941248f;
constexpr float kDeg60 = 1.0471976f;
constexpr float kDeg87_5 = 1.527163f;
constexpr float kDeg10 = 0.17453292f;

// Position of the view-distance option in the user option block.
constexpr int kViewDistanceOption = 169;
// Surface code of water at a point.
constexpr uint16_t kWaterSurface = 451;

float WrapOnce(float a)
{
    if (a >= kPi)
        a -= kTwoPi;
    else if (a < -kPi)
        a += kTwoPi;
    return a;
}

float WrapAll(float a)
{
    while (a > kPi)
        a -= kTwoPi;
    while (a < -kPi)
        a += kTwoPi;
    return a;
}

void AddScaled(S_VECTOR4& p, const S_VECTOR4& v, float k)
{
    p.x += v.x * k;
    p.y += v.y * k;
    p.z += v.z * k;
}

float Length3(const S_VECTOR4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

struct S_VIEW_LIMITS {
    int32_t nMode;
    float fMinDistance, fMaxDistance, fMinPitch, fMaxPitch;
};

const S_VIEW_LIMITS kViewModes[] = {
    {122, 1.0f, 16000.0f, -kDeg30, kDeg45_5},
    {123, 1.0f, 16000.0f, -kDeg60, kDeg87_5},
    {124, 10.0f, 1600.0f, -kDeg60, kDeg87_5},
    {125, 10.0f, 500.0f, -kDeg30, kDeg45},
    {127, 10.0f, 1000.0f, -kDeg60, kDeg87_5},
    {128, 10.0f, 1000.0f, -kDeg60, kDeg87_5},
};

// The hook at the end of each update that follows a model: the scene script's camera program
// may replace eye and target; the camera's matrices are then rebuilt (forced) and its frustum.
void ApplySceneCamera(CGameCamera* camera, float frameSeconds)
{
    GetSceneScript().ApplyCamera(camera->vEye, camera->vTarget, frameSeconds);
    camera->UpdateMatrices(true, true);
    camera->UpdateFrustum(1);
}

} // namespace

int32_t CFollowCamera::s_nTurnFirstStep = 0;
float CFollowCamera::s_fTurnDirection = 0.0f;
float CFollowCamera::s_fTurnGoalYaw = 0.0f;

CFollowCamera::CFollowCamera(float pitch, float distance)
{
    Reset(pitch, distance);
}

CFollowCamera::~CFollowCamera() = default;

void CFollowCamera::Reset(float pitch, float distance)
{
    m_fPitch = m_fPitchUsed = pitch;
    m_fYaw = m_fYawUsed = 0.0f;
    if (!(distance >= m_fMinDistance && distance <= m_fMaxDistance))
        distance = m_fMinDistance + (m_fMaxDistance - m_fMinDistance) * 0.5f;
    m_fDistanceUsed = m_fDistance = m_fSavedDistance = distance;
}

void CFollowCamera::Rotate(float pitchDelta, float yawDelta)
{
    m_fPitch = WrapAll(m_fPitch + pitchDelta);
    if (m_fPitch < m_fMinPitch)
        m_fPitch = m_fMinPitch;
    else if (m_fPitch > m_fMaxPitch)
        m_fPitch = m_fMaxPitch;
    m_fYaw = WrapAll(m_fYaw + yawDelta);
}

void CFollowCamera::Zoom(float delta, int32_t, int32_t)
{
    m_fDistance -= delta;
    if (m_fDistance < m_fMinDistance)
        m_fDistance = m_fMinDistance;
    else if (m_fDistance > m_fMaxDistance)
        m_fDistance = m_fMaxDistance;
}

int32_t CFollowCamera::SetTarget(int32_t id, int32_t flag)
{
    m_nTargetId = id;
    if (flag == 0) {
        const float factor = m_fFollowFactor;
        m_fFollowFactor = 1.0f;
        Update(0.0f);
        m_fFollowFactor = factor;
    }
    return 1;
}

void CFollowCamera::SetUserPair(int32_t a, int32_t b)
{
    m_anUserPair[0] = a;
    m_anUserPair[1] = b;
}

int32_t CFollowCamera::GetUserPairFirst()
{
    return m_anUserPair[0];
}

int32_t CFollowCamera::GetUserPairSecond()
{
    return m_anUserPair[1];
}

void CFollowCamera::SetAutoRotate(int32_t on)
{
    m_nAutoRotateOn = on;
}

int32_t CFollowCamera::StartAutoRotate(float speed)
{
    s_fTurnDirection = 0.0f;
    s_nTurnFirstStep = 1;
    s_fTurnGoalYaw = 0.0f;
    m_nAutoRotateOn = 1;
    m_fAutoRotateSpeed = speed;
    return 1;
}

int32_t CFollowCamera::IsAutoRotating()
{
    return m_nAutoRotateOn;
}

void CFollowCamera::SetViewMode(int32_t mode)
{
    if (m_nLocked || mode == m_nViewMode)
        return;
    for (const S_VIEW_LIMITS& v : kViewModes) {
        if (v.nMode == mode) {
            m_fMinDistance = v.fMinDistance;
            m_fMaxDistance = v.fMaxDistance;
            m_fMinPitch = v.fMinPitch;
            m_fMaxPitch = v.fMaxPitch;
            break;
        }
    }
    if (m_nViewMode == VIEW_NONE)
        m_fSavedDistance = m_fDistance;
    m_nViewMode = mode;
}

void CFollowCamera::SetLimits(float minDistance, float maxDistance, float minPitch, float maxPitch)
{
    if (m_nLocked || m_nViewMode == VIEW_NONE)
        return;
    m_nViewMode = VIEW_EXPLICIT;
    m_fMinDistance = minDistance;
    m_fMaxDistance = maxDistance;
    m_fMinPitch = minPitch;
    m_fMaxPitch = maxPitch;
    if (m_fSavedDistance > maxDistance)
        m_fSavedDistance = maxDistance;
    if (m_fSavedDistance < minDistance)
        m_fSavedDistance = minDistance;
}

void CFollowCamera::LockView()
{
    m_nLocked = 1;
    m_fMinDistance = 500.0f;
    m_fMaxDistance = 3200.0f;
    m_fMinPitch = -kDeg10;
    m_fMaxPitch = kDeg87_5;
}

void CFollowCamera::ResetView()
{
    m_nLocked = 0;
    m_nViewMode = VIEW_EXPLICIT;
    m_fMinDistance = 1.0f;
    m_fMaxDistance = 16000.0f;
    m_fMinPitch = -kDeg60;
    m_fMaxPitch = kDeg87_5;
}

void CFollowCamera::SetOrbit(float yaw, float pitch, float distance)
{
    m_fYaw = m_fYawUsed = yaw;
    m_fPitch = m_fPitchUsed = pitch;
    m_fDistance = m_fDistanceUsed = distance;
}

float CFollowCamera::DistanceFactorOf(uint8_t viewDistance)
{
    // The single-precision 0.3 widened to double, and 100 times it: 50 gives 0.85.
    const double v = viewDistance;
    return static_cast<float>((0.30000001192092896 * v + 100.0 - 30.000001192092896) / 100.0);
}

int32_t CFollowCamera::Update(float dt)
{
    // The clip range scaled by the view-distance option.
    m_fDistanceFactor = DistanceFactorOf(g_UserOptions.OptionBytes[kViewDistanceOption]);
    if (IsBenchmarkFinished())
        dt = 1.0f / 30.0f;
    ApplyClipRange();

    // The followed model; a target whose model is gone is dropped and the camera stays.
    const S_VECTOR4 oldEye = vEye;
    S_ACTOR_MODEL_POSE model = {};
    const bool hasModel = m_nTargetId != 0 && GetActorModels().FindModel(m_nTargetId, model);
    if (m_nTargetId != 0 && !hasModel)
        m_nTargetId = 0;
    if (hasModel) {
        // The target moves to the model; the movement delta is weighted by the follow factor.
        const S_VECTOR4& p = model.vReferencePoint;
        const float f = m_fFollowFactor;
        const S_VECTOR4 delta = {(vTarget.x * (1.0f - f) + p.x * f) - vTarget.x,
                                 (vTarget.y * (1.0f - f) + p.y * f) - vTarget.y,
                                 (vTarget.z * (1.0f - f) + p.z * f) - vTarget.z, 0.0f};
        vTarget = p;

        // Distance and pitch outside their limits move towards them and stop there.
        if (m_fMinDistance > m_fDistance) {
            m_fDistance += 1000.0f * dt;
            if (m_fDistance > m_fMinDistance)
                m_fDistance = m_fMinDistance;
            else if (m_fDistance > m_fMaxDistance)
                m_fDistance = m_fMaxDistance;
        }
        if (m_fDistance > m_fMaxDistance) {
            m_fDistance -= 1000.0f * dt;
            if (m_fDistance < m_fMaxDistance)
                m_fDistance = m_fMaxDistance;
            else if (m_fDistance < m_fMinDistance)
                m_fDistance = m_fMinDistance;
        }
        if (m_fMinPitch > m_fPitch) {
            m_fPitch += kHalfPi * dt;
            if (m_fPitch > m_fMinPitch)
                m_fPitch = m_fMinPitch;
            else if (m_fPitch > m_fMaxPitch)
                m_fPitch = m_fMaxPitch;
        }
        if (m_fPitch > m_fMaxPitch) {
            m_fPitch -= kHalfPi * dt;
            if (m_fPitch < m_fMaxPitch)
                m_fPitch = m_fMaxPitch;
            else if (m_fPitch < m_fMinPitch)
                m_fPitch = m_fMinPitch;
        }

        // The eye is placed at the requested distance and pitch.
        m_fDistanceUsed = m_fDistance;
        m_fPitchUsed = m_fPitch;

        // The automatic turn behind the model.
        if (m_nAutoRotateOn) {
            if (s_nTurnFirstStep) {
                const S_VECTOR4& d = model.vTurnedFacing;
                s_fTurnGoalYaw = std::atan2(d.z, d.x) - kHalfPi;
                if (s_fTurnGoalYaw < -kPi)
                    s_fTurnGoalYaw += kTwoPi;
                s_nTurnFirstStep = 0;
                s_fTurnDirection = WrapOnce(m_fYawUsed - s_fTurnGoalYaw);
            }
            const float diff = WrapOnce(m_fYawUsed - s_fTurnGoalYaw);
            const float step = dt * m_fAutoRotateSpeed * kTwoPi;
            bool done;
            if (s_fTurnDirection < 0.0f) {
                m_fYawUsed += step;
                while (m_fYawUsed > kPi)
                    m_fYawUsed -= kTwoPi;
                done = m_fAutoRotateSpeed <= 0.0f || diff + step >= 0.0f;
            } else {
                m_fYawUsed -= step;
                while (m_fYawUsed < -kPi)
                    m_fYawUsed += kTwoPi;
                done = m_fAutoRotateSpeed <= 0.0f || diff - step <= 0.0f;
            }
            if (done)
                m_fYawUsed = s_fTurnGoalYaw;
            // A move of 3 units or more on any axis counts as moving.
            const bool movedTarget = std::fabs(delta.x) >= 3.0f || std::fabs(delta.y) >= 3.0f || std::fabs(delta.z) >= 3.0f;
            if ((m_nStopTurnOnMove && movedTarget) || done)
                m_nAutoRotateOn = 0;
            m_fYaw = s_fTurnGoalYaw;
        } else {
            m_fYawUsed = m_fYaw;
        }

        // The eye on its orbit; a vertical view keeps a small horizontal offset.
        const float sinPitch = std::sin(m_fPitchUsed);
        float cosPitch = std::cos(m_fPitchUsed);
        const float sinYaw = std::sin(m_fYawUsed);
        const float cosYaw = std::cos(m_fYawUsed);
        if (m_fDistanceUsed < 10.0f)
            m_fDistanceUsed = 10.0f;
        if (std::fabs(cosPitch) < kEpsilon)
            cosPitch = 0.001f;
        const float h = cosPitch * m_fDistanceUsed;
        vEye.x = vTarget.x + h * sinYaw;
        vEye.z = vTarget.z - h * cosYaw;
        vEye.y = vTarget.y + m_fDistanceUsed * sinPitch;

        // The eye correction needs a view, the actor record, and no replay running.
        S_VECTOR4 view = {vTarget.x - vEye.x, vTarget.y - vEye.y, vTarget.z - vEye.z, 0.0f};
        const float viewSq = view.x * view.x + view.y * view.y + view.z * view.z;
        S_ACTOR_PLACEMENT actor = {};
        if (std::fabs(viewSq) > kEpsilon && GetActorLookup().FindActor(m_nTargetId, actor) && !IsPacketPlaying()) {
            Vec4NormalizeXYZ(&view, view);
            const int32_t layer = IsCharacterId(m_nTargetId) ? actor.nGroundLayer : 8;
            CorrectEye(view, layer, actor.vPosition.y);
        }

        // A horizontally degenerate view moves the target off the eye; then the scene
        // script's camera program and the matrices.
        const float hx = vTarget.x - vEye.x;
        const float hz = vTarget.z - vEye.z;
        if (std::fabs(hx * hx + hz * hz) <= kEpsilon) {
            vTarget.x += view.x;
            vTarget.y += view.y;
            vTarget.z += view.z;
        }
        ApplySceneCamera(this, dt);
    }

    // The camera counts as moved when the eye went more than 10 units.
    const float mx = vEye.x - oldEye.x;
    const float my = vEye.y - oldEye.y;
    const float mz = vEye.z - oldEye.z;
    m_nMoved = (mx * mx + my * my + mz * mz) > 100.0f ? 1 : 0;
    return m_nMoved;
}

void CFollowCamera::CorrectEye(const S_VECTOR4& view, int32_t layer, float actorY)
{
    const int32_t skipId = IsActorKind13_15Id(m_nTargetId) ? m_nTargetId : 0;
    const uint8_t actorLayer = static_cast<uint8_t>(layer);
    auto makeHit = [&](bool anyLayer) { return MakeCollisionHit(skipId, actorLayer, 0, anyLayer); };
    IMapCollision& collision = GetMapCollision();

    // The target steps 2 units on along the view, away from the eye, unless the ground is in
    // the way; then it steps back and ends 2 units from where it was, towards the eye.
    const S_VECTOR4 t0 = vTarget;
    AddScaled(vTarget, view, 2.0f);
    {
        S_COLLISION_HIT hit = makeHit(true);
        if (collision.QueryGround(t0, vTarget, hit) == 0)
            AddScaled(vTarget, view, -4.0f);
    }

    // Above the ground when the actor stands below the target, and above water.
    if (actorY < vTarget.y) {
        S_COLLISION_HIT hit = makeHit(true);
        const float ground = collision.GetGroundHeight(vEye, 0, 1, hit, nullptr) + 60.0f;
        if (vEye.y < ground)
            vEye.y = ground;
    }
    {
        S_COLLISION_HIT hit = makeHit(true);
        const S_VECTOR4 at = {vEye.x, vEye.y, vEye.z, 0.0f};
        collision.QueryPoint(at, hit);
        const int32_t count = hit.touch.nCount < kCollisionTouchMax ? hit.touch.nCount : kCollisionTouchMax;
        for (int32_t i = 0; i < count; ++i) {
            if (hit.touch.anSurfaceIds[i] == kWaterSurface) {
                const float water = GetGraphicsState().GetWaterLevel() + 60.0f;
                if (vEye.y < water)
                    vEye.y = water;
                break;
            }
        }
    }

    // The eye comes in front of whatever lies between it and the target.
    const S_VECTOR4 T = vTarget;
    const S_VECTOR4 E = vEye;
    bool slid = false;
    float best;
    const S_COLLISION_HIT* last = nullptr;

    auto slide = [&](const S_VECTOR4& base, const S_COLLISION_HIT& hit, const S_VECTOR4& from, float lift) {
        const S_VECTOR4 v = {T.x - from.x, T.y - from.y, T.z - from.z, 0.0f};
        const float vv = Vec3Dot(v, v);
        const float q = vv != 0.0f ? Vec3Dot(v, hit.vDirection) / vv : 0.0f;
        float s = Length3(v) * hit.fT - 2.0f;
        if (s < 0.0f)
            s = 0.0f;
        else if (s > 45.0f)
            s = 45.0f;
        const float k = std::fabs(s * q);
        vEye.x = base.x + k * v.x;
        vEye.y = base.y + k * v.y + lift;
        vEye.z = base.z + k * v.z;
    };
    auto groundRule = [&](float lift) {
        S_COLLISION_HIT hit = makeHit(true);
        const float ground = collision.GetGroundHeight(vEye, 0, 1, hit, nullptr) + 60.0f;
        if (vEye.y < ground)
            vEye.y = ground;
        else
            vEye.y -= lift;
    };
    auto placeAtSweep = [&](const S_COLLISION_HIT& hit) {
        vEye.x = hit.vPoint.x + 0.01f * hit.vDirection.x;
        vEye.y = hit.vPoint.y + 0.01f * hit.vDirection.y + 1.0f;
        vEye.z = hit.vPoint.z + 0.01f * hit.vDirection.z;
    };

    // The swept sphere, on any layer and then on the actor's layer alone.
    S_COLLISION_HIT sweep = makeHit(true);
    if (collision.QuerySweep(T, E, 45.0f, sweep) == 0) {
        placeAtSweep(sweep);
        slid = true;
    }
    best = sweep.fT;
    last = &sweep;
    S_COLLISION_HIT sweepLayer = makeHit(false);
    if (sweep.nPiece != actorLayer) {
        last = &sweepLayer;
        if (collision.QuerySweep(T, E, 45.0f, sweepLayer) == 0 && sweepLayer.fT < best) {
            placeAtSweep(sweepLayer);
            best = sweepLayer.fT;
            slid = true;
        }
    }
    // The ground along the view, likewise; it wins only when nearer than the sweep's hit.
    S_COLLISION_HIT ground = makeHit(true);
    last = &ground;
    if (collision.QueryGround(T, E, ground) == 0 && ground.fT < best) {
        slide(ground.vPoint, ground, E, 1.0f);
        best = ground.fT;
        slid = true;
    }
    S_COLLISION_HIT groundLayer = makeHit(false);
    if (ground.nPiece != actorLayer) {
        last = &groundLayer;
        if (collision.QueryGround(T, E, groundLayer) == 0 && groundLayer.fT < best) {
            slide(groundLayer.vPoint, groundLayer, E, 1.0f);
            best = groundLayer.fT;
            slid = true;
        }
    }
    // A moved eye stays 60 above the ground, else loses the lift its placement added.
    if (slid)
        groundRule(1.0f);
    // The terrain grid has only a hit point; the slide takes the rest from the last query.
    S_VECTOR4 gridHit;
    if (collision.IntersectTerrainGrid(T, vEye, &gridHit)) {
        slide(gridHit, *last, E, 1.0f);
        groundRule(1.0f);
    }
    // A thin segment on layer 0 alone, with a lift of 3.
    S_COLLISION_HIT segment = MakeCollisionHit(skipId, 0, 1, false);
    const S_VECTOR4 eyeNow = vEye;
    if (collision.QuerySegment(T, eyeNow, 0.0f, segment) == 0) {
        slide(segment.vPoint, segment, eyeNow, 3.0f);
        groundRule(3.0f);
    }
}
