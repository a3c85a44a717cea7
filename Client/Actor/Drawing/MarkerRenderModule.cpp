/*
 * Decides which markers appear in a frame, where they stand, and their size and turn, and leaves
 * loading and drawing to the host. Nothing is drawn until Init has succeeded. AddHeadMarker
 * collects requests; DrawMarkers then handles the target, selection, ground point and head markers
 * in that order and empties the list, so a head marker must be requested again for each frame. The
 * turning angles and the bob phase are kept in the module and advance by the host's frame time
 * inside the draw steps.
 */
#include "Client/Actor/Drawing/MarkerRenderModule.h"

#include <cmath>

#include "Client/Actor/Actor.h"
#include "Client/Actor/PlayerController/TargetRecord.h"

namespace {

constexpr float kQuarterTurnPerSecond = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kDistanceFactor = 0.000025f;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

float Distance(const S_VECTOR4& a, const S_VECTOR4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The growth with distance shared by the marker scale and the raised object marker:
// 1 at the eye, 25 at 40000 units.
float Growth(float distance)
{
    // At 4000 units f is 0.1 and the growth 0.9 + 2.5 = 3.4. There is no upper limit: it goes on
    // rising beyond 40000 units.
    const float f = distance * kDistanceFactor;
    return 1.0f - f + 25.0f * f;
}

// The head-marker model of a marker type 1..4.
int32_t HeadInstance(int32_t type)
{
    // The numbering runs backwards: type 3 takes the first head model and type 1 the third. Type 4
    // is the default case, as AddHeadMarker admits nothing outside 1..4.
    switch (type) {
    case 3: return MARKER_HEAD_FIRST;
    case 2: return MARKER_HEAD_FIRST + 1;
    case 1: return MARKER_HEAD_FIRST + 2;
    default: return MARKER_HEAD_FIRST + 3;
    }
}

} // namespace

CGameMarkerRenderModule::~CGameMarkerRenderModule()
{
    Release();
}

bool CGameMarkerRenderModule::Init()
{
    // A second Init keeps what the first loaded.
    if (!m_bLoaded)
        m_bLoaded = m_Host.LoadMarkers();
    return m_bLoaded;
}

void CGameMarkerRenderModule::Release()
{
    // The destructor calls this too, so the flag keeps the host from being asked to release the
    // same load twice.
    if (m_bLoaded)
        m_Host.ReleaseMarkers();
    m_bLoaded = false;
    m_Heads.clear();
}

bool CGameMarkerRenderModule::AddHeadMarker(int32_t markerType, const S_VECTOR4& position)
{
    // A request beyond the limit is refused, and the markers already in the list stay.
    if (markerType < 1 || markerType > 4 || static_cast<int32_t>(m_Heads.size()) >= kMaxHeadMarkers)
        return false;
    m_Heads.push_back({markerType, position});
    return true;
}

// Half the growth: 0.5 at the eye, 1.7 at 4000 units and 12.5 at 40000, which offsets part of the
// shrinking by perspective.
float CGameMarkerRenderModule::MarkerScale(float distance)
{
    return Growth(distance) * 0.5f;
}

// Scales, turns about the vertical y axis, then moves; the position sits in the last row, as row
// vectors need. With scale 2 and a quarter turn, the first row becomes (0, 0, -2).
S_MATRIX44 CGameMarkerRenderModule::MarkerMatrix(float scale, float angle, const S_VECTOR4& position)
{
    const float c = std::cos(angle), s = std::sin(angle);
    S_MATRIX44 m;
    const float rows[4][4] = {
        {scale * c, 0.0f, -scale * s, 0.0f},
        {0.0f, scale, 0.0f, 0.0f},
        {scale * s, 0.0f, scale * c, 0.0f},
        {position.x, position.y, position.z, 1.0f},
    };
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            m.m[r][k] = rows[r][k];
    return m;
}

void CGameMarkerRenderModule::DrawMarkers(int32_t cameraSlot)
{
    if (m_bLoaded) {
        DrawTargetMarker(cameraSlot);
        DrawSelectionMarker(cameraSlot);
        DrawGroundPointMarker(cameraSlot);
        DrawHeadMarkers(cameraSlot);
    }
    // Whatever was asked for this frame has had its one draw (or none without models).
    m_Heads.clear();
}

void CGameMarkerRenderModule::DrawTurning(int32_t instance, const S_VECTOR4& position, float eyeDistance,
                                          int32_t cameraSlot)
{
    // The target and selection markers share this angle. It grows by a quarter turn per second of
    // frame time and starts again from zero once past a half turn.
    m_fTurn += m_Host.GetFrameDelta() * kQuarterTurnPerSecond;
    if (m_fTurn > kHalfTurn)
        m_fTurn = 0.0f;
    const S_MATRIX44 matrix = MarkerMatrix(MarkerScale(eyeDistance), m_fTurn, position);
    m_Host.DrawMarker(instance, matrix, MARKER_LIGHTS_TARGET, kMarkerStateValue, cameraSlot);
}

// Places the marker of a target that is not a character. Kinds 4 and 8 use the target's own
// position and kind 7 a shifted one; other kinds need one of two target types and a box to stand
// on. The point is written before these tests, so it means nothing when the result is false.
bool CGameMarkerRenderModule::TargetPoint(const S_TARGET& target, const CActor& actor, const S_VECTOR4& eye,
                                          S_VECTOR4& point)
{
    point = target.GetPositionVec4();
    switch (actor.GetKind()) {
    case 4:
    case 8:
        return true;
    case 7: {
        // Pulled towards the eye so that the marker stands in front of the large object.
        const float d = Distance(eye, point);
        if (d > 0.0f) {
            // The share of the way to the eye that makes 500 units: 0.25 at a distance of 2000.
            // The test above avoids a division by zero.
            const float k = 500.0f / d;
            point.x += (eye.x - point.x) * k;
            point.y += (eye.y - point.y) * k;
            point.z += (eye.z - point.z) * k;
        }
        return true;
    }
    default:
        break;
    }
    if (target.nType != TARGET_TYPE_OBJECT && target.nType != TARGET_TYPE_KIND13_15)
        return false;
    float height = 0.0f;
    if (!m_Host.GetObjectBoxHeight(actor, height))
        return false;
    point.y += height;
    // A marked actor's marker is raised further, and more so with distance: 3.4 * 25 = 85 units
    // when the actor is 4000 from the eye.
    if (actor.m_nFlags & ACTOR_FLAG_MARKED)
        point.y += Growth(Distance(eye, actor.m_vPosition)) * 25.0f;
    return true;
}

void CGameMarkerRenderModule::DrawTargetMarker(int32_t cameraSlot)
{
    const S_TARGET* target = m_Host.GetTarget(0);
    if (!target || target->nId == 0)
        return;
    // A target that is also the selection shows the selection marker only.
    const S_TARGET* selection = m_Host.GetTarget(1);
    if (selection && selection->nId == target->nId)
        return;
    CActor* actor = m_Host.FindActor(target->nId);
    if (!actor)
        return;
    // Being engaged outranks hostility: an engaged hostile target gets the engaged model.
    const int32_t instance =
        target->nEngaged ? MARKER_ENGAGED_TARGET : actor->IsHostile() ? MARKER_HOSTILE_TARGET : MARKER_OTHER_TARGET;
    S_VECTOR4 eye;
    if (!m_Host.IsMarkerLoaded(instance) || !m_Host.GetCameraEye(cameraSlot, eye))
        return;
    S_VECTOR4 point;
    if (target->nType == TARGET_TYPE_CHARACTER) {
        if (!m_Host.GetCharacterMarkerPoint(target->nId, point))
            return;
    } else if (!TargetPoint(*target, *actor, eye, point)) {
        return;
    }
    DrawTurning(instance, point, Distance(eye, point), cameraSlot);
}

void CGameMarkerRenderModule::DrawSelectionMarker(int32_t cameraSlot)
{
    const S_TARGET* selection = m_Host.GetTarget(1);
    if (!selection || selection->nId == 0 || selection->nType != TARGET_TYPE_CHARACTER)
        return;
    S_VECTOR4 eye, point;
    if (!m_Host.IsMarkerLoaded(MARKER_SELECTION) || !m_Host.GetCameraEye(cameraSlot, eye) ||
        !m_Host.GetCharacterMarkerPoint(selection->nId, point))
        return;
    DrawTurning(MARKER_SELECTION, point, Distance(eye, point), cameraSlot);
}

void CGameMarkerRenderModule::DrawGroundPointMarker(int32_t cameraSlot)
{
    S_VECTOR4 point;
    if (!m_Host.GetPendingGroundPoint(point) || !m_Host.IsMarkerLoaded(MARKER_GROUND_POINT))
        return;
    // The phase runs -60..60, so its size bobs 0..60..0 once a second.
    m_fBob += m_Host.GetFrameDelta() * 120.0f;
    // Going from 60 to -60 leaves the absolute value alone, so the height does not jump: 61
    // becomes -59, and the marker stands 79 above the point. It moves between 20 and 80.
    if (m_fBob >= 60.0f)
        m_fBob -= 120.0f;
    const S_VECTOR4 at = {point.x, point.y + 20.0f + std::fabs(m_fBob), point.z, 1.0f};
    m_Host.DrawMarker(MARKER_GROUND_POINT, MarkerMatrix(1.5f, 0.0f, at), MARKER_LIGHTS_GROUND, kMarkerStateValue,
                      cameraSlot);
}

void CGameMarkerRenderModule::DrawHeadMarkers(int32_t cameraSlot)
{
    for (int32_t i = MARKER_HEAD_FIRST; i < MARKER_INSTANCE_COUNT; ++i)
        if (!m_Host.IsMarkerLoaded(i))
            return;
    // Counted in degrees, 60 per second, so a full turn takes six seconds. The head markers of one
    // pass share the angle and turn in step.
    m_fHeadTurn += m_Host.GetFrameDelta() * 60.0f;
    if (m_fHeadTurn >= 360.0f)
        m_fHeadTurn -= 360.0f;
    for (const S_HEAD_MARKER& head : m_Heads) {
        const S_MATRIX44 matrix = MarkerMatrix(2.0f, m_fHeadTurn * kDegreesToRadians, head.vPosition);
        m_Host.DrawMarker(HeadInstance(head.nType), matrix, MARKER_LIGHTS_HEAD, kHeadMarkerStateValue, cameraSlot);
    }
}
