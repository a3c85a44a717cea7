/*
 * Keeps a placed object's distance, fades, flags and list of drawables current, and hands its
 * parts to the renderer. UpdateDistance stores the distance in m_State, and the fade and flag
 * methods read it from there, so it has to run first in a frame. UpdateSizeClassFade sets the fade
 * target that StepFade then approaches. The field model's Update turns the detail flag into a part
 * level, which rebuilds m_Draw, a list of pointers into drawables that the parts own.
 */
#include "Client/Visual/Field/PlacedObject.h"

#include <cmath>

#include "Client/3D_Engine/Scene/Camera.h"

namespace {

struct S_SIZE_CLASS {
    float fVolume;      // largest volume of the class
    float fHidden;      // hidden from this distance; negative: never fades
    float fFadeStart;
};
// Indexed by size class, so the rows must stay in the order of kSizeClassSmall and
// kSizeClassLarge, and by rising volume because SizeClassOf takes the first match.
constexpr S_SIZE_CLASS kSizeClasses[2] = {
    {kSizeClassSmallVolume, kSizeClassHidden, kSizeClassFadeStart},
    {kSizeClassLargeVolume, -1.0f, -1.0f},
};

} // namespace

CPlacedObject::CPlacedObject() : CModelObject(kModelObjectPlaced), m_Model(*this)
{
    // Until the first UpdateDistance the object counts as out of reach, so the distance tests
    // treat it as hidden or far.
    m_State.fDistance = FLT_MAX;
    m_State.nSizeClass = kSizeClassLarge;
}

CPlacedObject::~CPlacedObject()
{
    DestroyParts();
}

std::int32_t CPlacedObject::SizeClassOf(float volume)
{
    if (std::fabs(volume) < kFlatVolume)
        return kSizeClassLarge;
    for (std::int32_t c = 0; c < 2; ++c)
        if (!(kSizeClasses[c].fVolume < volume))
            return c;
    return kSizeClassLarge;
}

void CPlacedObject::UpdateDistance(const S_FIELD_VIEW* view)
{
    // A view range of 0 (or one that is not a number) has no level to divide into.
    if (!m_pSource || !view || !(view->fRange > 0.0f)) {
        m_State.fDistance = FLT_MAX;
        m_nLevel = kMaxDetailLevel;
        return;
    }
    const float dx = m_pSource->afCentre[0] - view->fX;
    const float dz = m_pSource->afCentre[2] - view->fZ;
    const float d = std::sqrt(dx * dx + dz * dz);
    m_State.fDistance = d;
    // For example, 2500 away with a range of 10000 gives level 256.
    const float level = d / view->fRange * 1024.0f;
    // The negated test also catches a level that is not a number, whose conversion to an integer
    // would be undefined. At exactly the view range the level would be 1024 and is held at 1023.
    m_nLevel = level >= static_cast<float>(kMaxDetailLevel) || !(level >= 0.0f) ? kMaxDetailLevel
                                                                              : static_cast<std::uint32_t>(level);
}

int CPlacedObject::UpdateSizeClassFade()
{
    const std::int32_t c = m_State.nSizeClass;
    // Guards the table index, as SetSizeClass stores any value.
    if (c < 0 || c > 1)
        return 0;
    const float s = kSizeClasses[c].fHidden;
    const float e = kSizeClasses[c].fFadeStart;
    if (s < 0.0f)
        return 0;
    const float d = m_State.fDistance;
    if (d >= s)
        return 1;
    if (d > e) {
        // Falls from 1 at the fade start to 0 at the hide distance. At 10450 in the small class it
        // is 11797500 / 22990000, about 0.51.
        const float fade = (s * s - d * d) / (s * s - e * e);
        // Value and target are set together, so StepFade has nothing left to move and the fade
        // follows the distance directly. In the near branch only the target changes, and the value
        // climbs to it over time.
        m_State.fFadeAlpha = fade;
        m_State.fFadeTarget = fade;
    } else {
        m_State.fFadeTarget = 1.0f;
    }
    return 0;
}

int CPlacedObject::UpdateFarFade(float farDistance)
{
    const float d = m_State.fDistance;
    if (d >= farDistance)
        return 1;
    const float start = 0.9f * farDistance;
    // With a far distance of 1000 the fade begins at 900, and at 950 the factor is 97500 / 190000,
    // about 0.51.
    m_fFarFade = d > start ? (farDistance * farDistance - d * d) / (farDistance * farDistance - start * start) : 1.0f;
    return 0;
}

void CPlacedObject::UpdateDetailFlag(float distance)
{
    // The factor 1.3 applies to squares, so the band is narrower than in UpdateNearFlag: for a
    // distance of 1000 the flag clears below 1000 and sets above about 1140, not 1300.
    const float d2 = m_State.fDistance * m_State.fDistance;
    const float limit2 = distance * distance;
    if (limit2 > d2)
        m_bDetail = false;
    else if (d2 > 1.3f * limit2)
        m_bDetail = true;
}

void CPlacedObject::UpdateNearFlag(float distance)
{
    const float d = m_State.fDistance;
    if (distance > d)
        m_bNear = false;
    else if (d > 1.3f * distance)
        m_bNear = true;
}

void CPlacedObject::StepFade(float seconds)
{
    // A negative or invalid time gives no step. The clamps below stop at the target: 0.9 with a
    // step of 0.2 towards 1 ends at 1, not 1.1.
    const float step = seconds > 0.0f ? seconds * kPlacedFadeRate : 0.0f;
    float& value = m_State.fFadeAlpha;
    const float target = m_State.fFadeTarget;
    if (value < target)
        value = value + step < target ? value + step : target;
    else if (value > target)
        value = value - step > target ? value - step : target;
}

bool CPlacedObject::Submit(float time, const PartHandOver& handOver)
{
    // The index is tested before it is decremented, so the unsigned counter never wraps and an
    // object without parts goes straight to the base step.
    for (std::size_t i = m_Parts.size(); i-- > 0;) {
        CPlacedObjectPart& part = *m_Parts[i];
        if (!part.IsLoaded())
            return false;
        if (!part.HasMeshes())
            continue;
        UpdateNearFlag(g_FieldRenderState.fNearDistance);
        if (!handOver(part, part.GetInstanceBuffer(), part.GetInstanceNodeCount(), m_bNear))
            return false;
    }
    return SubmitBase(time);
}

void CPlacedObject::AddPart(std::unique_ptr<CPlacedObjectPart> part)
{
    if (!part)
        return;
    // The level is chosen before the drawables are read, because a part lists only those of its
    // current level. A part added late thus matches the ones already there.
    part->SelectLevel(m_nPartLevel);
    for (std::uint32_t i = 0; i < part->GetDrawCount(); ++i)
        m_Draw.push_back(part->GetDraw(i));
    // Objects with water surfaces are drawn by the water pass, after the water targets exist.
    if (part->DrawsWater())
        m_State.nSpecialCode = 1;
    // Moving the pointer leaves the part itself in place, so the drawable addresses just stored in
    // m_Draw stay valid.
    m_Parts.push_back(std::move(part));
}

void CPlacedObject::SelectPartLevel(std::uint32_t level)
{
    if (level == m_nPartLevel)
        return;
    m_nPartLevel = level;
    // The old pointers belong to the previous level, so the list is rebuilt from all parts in
    // their order.
    m_Draw.clear();
    for (const auto& part : m_Parts) {
        part->SelectLevel(level);
        for (std::uint32_t i = 0; i < part->GetDrawCount(); ++i)
            m_Draw.push_back(part->GetDraw(i));
    }
}

void CPlacedObject::DestroyParts()
{
    // The drawables live inside the parts, so the pointers to them go first.
    m_Draw.clear();
    m_Parts.clear();
}

CPlacedObjectPart* CPlacedObject::GetPart(std::int32_t i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < m_Parts.size() ? m_Parts[static_cast<std::size_t>(i)].get()
                                                                    : nullptr;
}

void CPlacedObject::CFieldModel::GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin,
                                           S_VECTOR4& boxMax) const
{
    const S_OBJECT_RECORD* r = m_Owner.m_pSource;
    if (!r) {
        // Without a record the bounds shrink to a point at the origin.
        centre = boxMin = boxMax = S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
        radius = 0.0f;
        return;
    }
    centre = S_VECTOR4{r->afCentre[0], r->afCentre[1], r->afCentre[2], 1.0f};
    radius = r->fHalfDiagonal;
    boxMin = S_VECTOR4{r->afBoxMin[0], r->afBoxMin[1], r->afBoxMin[2], 1.0f};
    boxMax = S_VECTOR4{r->afBoxMax[0], r->afBoxMax[1], r->afBoxMax[2], 1.0f};
}

void CPlacedObject::CFieldModel::UpdateDistance(const qel2::CCamera& camera)
{
    // The camera's far plane serves as the view range, so level 1023 is reached at about that
    // distance.
    const S_FIELD_VIEW view = {camera.vEye.x, camera.vEye.z, camera.fFar};
    m_Owner.UpdateDistance(&view);
}

void CPlacedObject::CFieldModel::Update(float seconds)
{
    m_Owner.StepFade(seconds);
    // The flag must be settled before the level is picked from it on the next line. The flag's
    // hysteresis keeps an object near the limit from rebuilding its drawables every frame.
    m_Owner.UpdateDetailFlag(g_FieldRenderState.fDetailDistance);
    m_Owner.SelectPartLevel(m_Owner.m_bDetail ? 1u : 0u);
    m_Owner.UpdateFarFade(g_FieldRenderState.fFarFadeDistance);
    // Stays true for an object without parts.
    bool loaded = true;
    for (const auto& part : m_Owner.m_Parts)
        loaded = loaded && part->IsLoaded();
    m_Owner.m_State.bAllPartsLoaded = loaded;
}
