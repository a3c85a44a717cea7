/*
 * Walks an actor along a curve whose segments sit in a ring of three, with a read index for the
 * segment being walked and a write index for the newest one. Init fills two segments from five
 * points; each AddPoint shifts the point window by one and builds one more. Update advances the
 * clock, moves the read index on and places the owner, its model and its collision object. A
 * segment with profile 0 holds the clock until SetRunning is called.
 */
#include "Client/Actor/MobileActor/SplinePath.h"

#include <cmath>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlacedObjects.h"
#include "Client/Actor/PlayerController/PositionSync.h"

namespace {

// Neighbouring segments share a bit: with flags 4, segment 0 gets profile 2 and segment 1 gets
// profile 0. The lower bit wins when both are set.
int32_t ProfileFromFlags(uint8_t flags, int32_t segment)
{
    if (flags & (1u << (segment + 1)))
        return 0;
    if (flags & (1u << (segment + 2)))
        return 2;
    return 1;
}

// The curve runs in whole units, as the speeds do; the points come in thousandths.
S_VECTOR4 ToUnits(int32_t x, int32_t y, int32_t z)
{
    return {static_cast<float>(x) * 0.001f, static_cast<float>(y) * 0.001f, static_cast<float>(z) * 0.001f, 1.0f};
}

} // namespace

// Takes four window points in a row, so with a window of five firstPoint may only be 0 or 1.
void CSplinePath::Build(int32_t segment, int32_t firstPoint, int32_t profile)
{
    CCurveSegment& s = m_aSegments[segment];
    s.Init(m_aWindow[firstPoint], m_aWindow[firstPoint + 1], m_aWindow[firstPoint + 2], m_aWindow[firstPoint + 3]);
    s.BuildTiming(m_anParameters[0], m_anParameters[1], m_anParameters[2], m_anParameters[3], profile);
}

// The two segments overlap in three points, 0 to 3 and 1 to 4. The third slot stays unbuilt until
// the first AddPoint.
void CSplinePath::Init(const S_SPLINE_PATH_START& start)
{
    for (int i = 0; i < 5; ++i)
        m_aWindow[i] = ToUnits(start.anPoints[i][0], start.anPoints[i][1], start.anPoints[i][2]);
    for (int i = 0; i < 4; ++i)
        m_anParameters[i] = start.anParameters[i];
    m_nRead = 0;
    m_nWrite = 1;
    m_fTime = static_cast<float>(start.nTimeTenths) * 0.1f;
    m_fSpeed = 1.0f;
    Build(0, 0, ProfileFromFlags(start.nFlags, 0));
    Build(1, 1, ProfileFromFlags(start.nFlags, 1));
    // A path that begins with a wait has walked nothing yet, so the time sent with it is dropped.
    if (m_aSegments[0].GetProfile() == 0) {
        m_nState = kWaiting;
        m_fTime = 0.0f;
    } else {
        m_nState = kRunning;
    }
}

void CSplinePath::AddPoint(int32_t x, int32_t y, int32_t z, int32_t profile)
{
    // The oldest point falls out, and the new segment is built from the last four.
    for (int i = 0; i < 4; ++i)
        m_aWindow[i] = m_aWindow[i + 1];
    m_aWindow[4] = ToUnits(x, y, z);
    m_nWrite = (m_nWrite + 1) % 3;
    // The ring is full and the new segment needs the slot being walked. With read 0 and write 2,
    // the next point makes write 0, so playback jumps to the start of segment 1 before slot 0 is
    // rebuilt.
    if (m_nWrite == m_nRead) {
        m_fTime = 0.0f;
        m_fSpeed = 1.0f;
        m_nRead = (m_nRead + 1) % 3;
        m_nState = m_aSegments[m_nRead].GetProfile() == 0 ? kWaiting : kRunning;
    }
    Build(m_nWrite, 1, profile);
    // With two segments queued behind the current one, playback speeds up so that the rest of this
    // one and the next take only the next one's duration. If both last 2 and 1 has been walked,
    // the speed is (2 + 1) / 2 = 1.5.
    if ((m_nWrite + 1) % 3 == m_nRead) {
        const CCurveSegment& current = m_aSegments[m_nRead];
        const CCurveSegment& next = m_aSegments[(m_nRead + 1) % 3];
        if (next.GetDuration() > 0.0f)
            m_fSpeed = (next.GetDuration() + (current.GetDuration() - m_fTime)) / next.GetDuration();
    }
}

S_VECTOR4 CSplinePath::GetPoint() const
{
    const CCurveSegment& s = m_aSegments[m_nRead];
    return s.PointAt(s.ParamAtTime(m_fTime));
}

void CSplinePath::Update(float frameDelta)
{
    if (m_nState != kWaiting) {
        // On the newest segment the speed drops by a tenth per call, 1.0, 0.9, 0.81, but not below
        // 0.5, which gives further points time to arrive.
        if (m_nRead == m_nWrite)
            m_fSpeed = m_fSpeed * 0.9f < 0.5f ? 0.5f : m_fSpeed * 0.9f;
        m_fTime += m_fSpeed * frameDelta;
        const float duration = m_aSegments[m_nRead].GetDuration();
        if (m_fTime >= duration) {
            // The overshoot carries into the next segment: 2.1 in a segment of 2.0 starts the next
            // at 0.1. A segment that waits discards it.
            m_fTime -= duration;
            m_nRead = (m_nRead + 1) % 3;
            if (m_aSegments[m_nRead].GetProfile() == 0) {
                m_nState = kWaiting;
                m_fSpeed = 1.0f;
                m_fTime = 0.0f;
            }
        }
    }
    // The clock above runs without an owner; a waiting path still places its owner each call.
    if (!m_pOwner)
        return;
    const CCurveSegment& s = m_aSegments[m_nRead];
    const float t = s.ParamAtTime(m_fTime);
    const S_VECTOR4 point = s.PointAt(t);
    m_pOwner->m_vPosition = {point.x, point.y, point.z, 1.0f};
    m_pOwner->m_Position.x = static_cast<int32_t>(point.x * 1000.0f);
    m_pOwner->m_Position.y = static_cast<int32_t>(point.y * 1000.0f);
    m_pOwner->m_Position.z = static_cast<int32_t>(point.z * 1000.0f);
    const S_VECTOR4 tangent = s.TangentAt(t);
    // The heading byte is the tangent's direction truncated to whole units, with no fraction:
    // the collision angle and the riders read the byte, and a fraction kept from an earlier
    // turn would be added back by the next one.
    if (tangent.x != 0.0f || tangent.z != 0.0f) {
        m_pOwner->m_nHeading = static_cast<int8_t>(HeadingIndexFromDeltaF(tangent.x, tangent.z) - 90);
        m_pOwner->m_fHeadingFraction = 0.0f;
    }
    CActorModel* model = (m_pOwner->m_nFlags & ACTOR_FLAG_CHARACTER) ? m_pOwner->GetModel() : nullptr;
    if (!model)
        return;
    // The model walks with the actor, faces along the curve and leans with it; a carrier's
    // collision block goes along.
    model->m_vPosition = m_pOwner->m_vPosition;
    const float length = std::sqrt(tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z);
    // A zero tangent cannot be normalised; the model then keeps its facing and up vector.
    if (length > 0.0f) {
        const S_VECTOR4 f = {tangent.x / length, tangent.y / length, tangent.z / length, 0.0f};
        model->m_vFacing = {f.x, f.y, f.z, 1.0f};
        // (f x (0, 1, 0)) x f
        S_VECTOR4 up = {-f.x * f.y, f.x * f.x + f.z * f.z, -f.z * f.y, 0.0f};
        const float upLength = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
        // Climbing along (0.6, 0.8, 0) gives up (-0.8, 0.6, 0). A vertical tangent gives a zero
        // vector here, and the last up vector is kept.
        if (upLength > 0.0f)
            model->m_vUp = {up.x / upLength, up.y / upLength, up.z / upLength, 0.0f};
    }
    // Uses the heading byte set above, in units of 2 degrees and with the sign reversed: -45
    // becomes a quarter turn of +1.57 radians.
    GetPlacedObjects().MoveCollisionObject(m_pOwner->GetId(), point.x, point.y, point.z,
                                           -static_cast<float>(m_pOwner->m_nHeading) * 3.14159265f / 90.0f);
}
