/*
 * Keeps the state of an actor model that has no body: colour choices, camera distance, opacity,
 * placement and queued motion. A frame runs either Update, which fades the opacity and advances
 * the motion controller, or SkipUpdate, which flushes queued motion commands instead.
 * UpdateTransform then executes commands still waiting in the queue. SetLifeState and SetAlpha
 * mostly set targets, which StepOpacity approaches over later frames.
 */
#include "Client/Actor/ActorModel.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/MotionEngine.h"

#include <cmath>

namespace {
// A refused index leaves the slot at its last accepted value. SetColorPairB(24) stores 44, the
// last table entry, while 25 is refused.
int32_t TakeIndex(int32_t index, int32_t count, int32_t offset, int32_t& slot)
{
    // The senders are meant to keep to the range; an index outside it would read past the
    // colour tables, so it is refused.
    if (index < 0 || index >= count)
        return 0;
    slot = index + offset;
    return 1;
}
} // namespace

int32_t CModelAppearance::SetColorPairA(int32_t index)
{
    return TakeIndex(index, kColorTableSize, 0, m_nPairIndex);
}

int32_t CModelAppearance::SetColorPairB(int32_t index)
{
    return TakeIndex(index, kColorTableSize - 20, 20, m_nPairIndex);
}

int32_t CModelAppearance::SetColor(int32_t index)
{
    return TakeIndex(index, kColorTableSize - 12, 12, m_nColorIndex);
}

void CModelPlacement::UpdateCameraDistance(const IActorCamera* camera)
{
    if (!camera || !camera->HasCamera()) {
        m_fCameraDistance = FLT_MAX;
        m_nDistanceLevel = 1023;
        return;
    }
    const S_VECTOR4 eye = camera->GetEye();
    SetCameraDistance(eye, camera->GetFarDistance());
}

// With a far distance of 3200, a model 800 away gets level 256. The limit is tested before the
// cast, so a huge quotient is never converted to an integer; a far distance of 0 or less gives
// 1023 without dividing.
float CModelPlacement::SetCameraDistance(const S_VECTOR4& eye, float far)
{
    const float dx = m_vPosition.x - eye.x;
    const float dy = m_vPosition.y - eye.y;
    const float dz = m_vPosition.z - eye.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    m_fCameraDistance = std::sqrt(squared);
    const float level = far > 0.0f ? m_fCameraDistance / far * 1024.0f : 1023.0f;
    m_nDistanceLevel = level >= 1023.0f ? 1023u : static_cast<uint32_t>(level);
    return squared;
}

CActorModel::CActorModel(int32_t actorId, int32_t modelKind) : m_nActorId(actorId)
{
    m_nModelKind = modelKind;
}

CActorModel::~CActorModel() = default;

int32_t CActorModel::Setup(CActor&, int32_t flags, int32_t scale, const void*, int32_t bodyType, int32_t shapeWeight)
{
    m_nSetupFlags = flags;
    m_nScale = scale;
    m_nBodyType = bodyType;
    m_nShapeWeight = shapeWeight;
    return 1;
}

int32_t CActorModel::SetBodyShape(const void*, int32_t bodyType, int32_t weight)
{
    m_nBodyType = bodyType;
    m_nShapeWeight = weight;
    return 1;
}

// A step of 0.1 seconds moves the opacity by 0.2. The min and max stop it exactly at the target,
// and a negative dt counts as 0, so it cannot move away from it.
void CActorModel::StepOpacity(float dt)
{
    const float step = kFadeRate * (dt > 0.0f ? dt : 0.0f);
    if (m_fOpacity < m_fTargetOpacity)
        m_fOpacity = std::fmin(m_fTargetOpacity, m_fOpacity + step);
    else if (m_fOpacity > m_fTargetOpacity)
        m_fOpacity = std::fmax(m_fTargetOpacity, m_fOpacity - step);
}

void CActorModel::Update(float dt)
{
    ++m_nUpdates;
    StepOpacity(dt);
    // Without a skeleton the controller only advances its clock and events; an idle controller
    // with nothing queued has nothing to do.
    if (m_Motion.GetState() == 0 && m_Motion.GetCommands().empty())
        return;
    // One empty skeleton serves all models, as it is constant and holds nothing of their own.
    static const S_MOTION_SKELETON s_NoSkeleton;
    m_Motion.Update(s_NoSkeleton, dt);
}

void CActorModel::SkipUpdate()
{
    ++m_nSkips;
    StepOpacity(0.0f);
    if (!m_Motion.GetCommands().empty())
        m_Motion.FlushCommands(1);
}

void CActorModel::UpdateTransform(float, S_RENDER_SCRATCH&)
{
    ++m_nTransforms;
    if (!m_Motion.GetCommands().empty())
        m_Motion.ExecuteCommands();
}

void CActorModel::GetReferencePoint(S_VECTOR4& out) const
{
    out = m_vPosition;
    out.y += GetHeight(1) * 0.5f;
    out.w = 1.0f;
}

// m_fOpacity is left alone here, so a change shows as a fade: from 1 to the released target of 0
// takes half a second of updates.
void CActorModel::SetLifeState(int32_t state)
{
    m_nLifeState = state;
    if (state == MODEL_LIFE_NEW) {
        m_fAlpha = 1.0f;
        m_fTargetOpacity = 1.0f;
    } else if (state == MODEL_LIFE_SHOWN) {
        m_fTargetOpacity = m_fAlpha;
    } else if (state == MODEL_LIFE_RELEASED) {
        m_fAlpha = 0.0f;
        m_fTargetOpacity = 0.0f;
    }
}

void CActorModel::SetAlpha(float alpha)
{
    m_fAlpha = alpha;
    m_fTargetOpacity = alpha;
}

void CActorModel::SetDetailFlags(int32_t far, int32_t near)
{
    // Compared before m_nFar is overwritten. A second call with the same value clears the flag
    // again, so it marks only a change made by the latest call.
    m_nFarChanged = far != m_nFar ? 1 : 0;
    m_nFar = far;
    m_nNear = near;
}

void CActorModel::SetPlacement(float x, float y, float z, int8_t heading)
{
    m_vPosition = {x, y, z, 1.0f};
    // Heading units are 2 degrees; 0 faces +z, -45 faces +x.
    const float angle = -static_cast<float>(heading) * 3.14159265f / 90.0f;
    m_vFacing = {std::sin(angle), 0.0f, std::cos(angle), 1.0f};
}

// The motion info changes only when the motion is found. FindMotion finds none in this base, so a
// derived model must override it for this to return 1.
int32_t CActorModel::PlayActionMotion(int32_t group, int32_t id, int32_t mode, int32_t /*user*/)
{
    if (!FindMotion(group, id, mode))
        return 0;
    m_anMotionInfo[0] = group;
    m_anMotionInfo[1] = id;
    m_anMotionInfo[2] = mode;
    return 1;
}
