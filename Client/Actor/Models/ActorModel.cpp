/*
 * Holds an actor model's state and passes appearance changes on to the look it owns. Setup stores
 * the settings, makes the light context, obtains a look and then blends the body scales by the
 * look's gender. A look is either kept through KeepLook or applied with its part set through
 * SetLook, and both free the old parts before the old look. The remaining methods set the values
 * for distance, facing, opacity, shadow, shake and placement.
 */
#include "Client/Actor/Models/ActorModel.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Actor/Looks/BodyShapeTables.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Data/BuiltInActorTables.h"
#include "Client/Actor/Models/MotionEngine.h"
#include "Client/Render/GraphicsTask.h"

#include <cmath>

namespace {
// A refused index leaves the slot as it was. With a count of 10 and an offset of 100, index 3
// stores 103.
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

CActorLook* CModelAppearance::OwnerLook() const
{
    return m_pOwner ? m_pOwner->GetLook() : nullptr;
}

// The slot keeps the index shifted into its palette, while the look receives the plain index. The
// answer is 1 for an index in range even when there is no look to colour.
int32_t CModelAppearance::SetColorPairA(int32_t index)
{
    const int32_t taken = TakeIndex(index, kColourPalette1Ids, kColourPalette1First, m_nPairIndex);
    if (taken && OwnerLook())
        OwnerLook()->SetColour0(index);
    return taken;
}

// Shares its slot with SetColorPairA, so the later of the two calls decides the stored index; the
// look keeps them as separate colours.
int32_t CModelAppearance::SetColorPairB(int32_t index)
{
    const int32_t taken = TakeIndex(index, kColourPalette3Ids, kColourPalette3First, m_nPairIndex);
    if (taken && OwnerLook())
        OwnerLook()->SetColour1(index);
    return taken;
}

int32_t CModelAppearance::SetColor(int32_t index)
{
    const int32_t taken = TakeIndex(index, kColourPalette2Ids, kColourPalette2First, m_nColorIndex);
    if (taken && OwnerLook())
        OwnerLook()->SetColour2(index);
    return taken;
}

// Answers 0 without a look, for a code that has no item row, or when the look refuses the item.
int32_t CModelAppearance::ApplyEntryWithValue(int32_t code, int32_t value)
{
    CActorLook* look = OwnerLook();
    S_ITEM_ROW row;
    if (!look || !GetActorLookTables().FindItemRow(code, row))
        return 0;
    return look->SetEquip(row, value) ? 1 : 0;
}

int32_t CModelAppearance::ApplyTypeCode(int32_t type, int32_t code)
{
    CActorLook* look = OwnerLook();
    return look && look->RemoveItem(type, code) ? 1 : 0;
}

// Weapons are applied against the character itself, so the actor is looked up in the world by the
// model's id. Without that actor, or if it is no character, nothing is applied.
int32_t CModelAppearance::ApplyWhole(int32_t)
{
    CActorLook* look = OwnerLook();
    CActor* actor = m_pOwner ? GetActorWorld().FindWorldActor(m_pOwner->GetActorId()) : nullptr;
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    return look && character && look->ApplyWeapons(*character) ? 1 : 0;
}

int32_t CModelAppearance::ApplyPartA(int32_t a, int32_t)
{
    CActorLook* look = OwnerLook();
    return look && look->SetHair(a) ? 1 : 0;
}

int32_t CModelAppearance::ApplyPartB(int32_t a, int32_t b)
{
    CActorLook* look = OwnerLook();
    return look && look->SetFace(a, b) ? 1 : 0;
}

// Without a camera the model counts as farthest away, at the last distance level.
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

float CModelPlacement::SetCameraDistance(const S_VECTOR4& eye, float farDistance)
{
    return MeasureFrom(m_vPosition, eye, farDistance);
}

// Stores the true distance but returns its square. The level divides the far distance into 1024
// steps and is capped at 1023: distance 50 with far 200 gives 256. A far distance of zero or less
// gives 1023 and avoids the division.
float CModelPlacement::MeasureFrom(const S_VECTOR4& point, const S_VECTOR4& eye, float farDistance)
{
    const float dx = point.x - eye.x;
    const float dy = point.y - eye.y;
    const float dz = point.z - eye.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    m_fCameraDistance = std::sqrt(squared);
    const float level = farDistance > 0.0f ? m_fCameraDistance / farDistance * 1024.0f : 1023.0f;
    m_nDistanceLevel = level >= 1023.0f ? 1023u : static_cast<uint32_t>(level);
    return squared;
}

int32_t g_nShowAllActors = 1;

CActorModel::CActorModel(int32_t actorId, int32_t modelKind) : m_nActorId(actorId)
{
    m_nModelKind = modelKind;
    // The appearance reaches the look through this pointer, so it must be set before a colour or
    // item can arrive there.
    m_Appearance.SetOwner(this);
}

CActorModel::~CActorModel()
{
    // The parts go before the look that owns their records.
    FreeParts();
    m_ColorFades.Clear();
    ReleaseLook();
    m_LightSet.GetContextRef().Release();
}

// The model owns its look. Clearing the pointer makes a second call harmless.
void CActorModel::ReleaseLook()
{
    delete m_pLook;
    m_pLook = nullptr;
}

// The four settings are stored before the first check, so they stay changed even when the set-up
// fails.
int32_t CActorModel::Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                           int32_t shapeWeight)
{
    m_nSetupFlags = flags;
    m_nScale = scale;
    m_nBodyType = bodyType;
    m_nShapeWeight = shapeWeight;
    if (!AsCharacter(&actor))
        return 0;
    SetLightContext(static_cast<uint32_t>(flags));
    SetScale(scale);
    // The program's looks register with the model themselves; a look a test factory hands back
    // is applied here. A look that cannot be made or initialised fails the set-up.
    CActorLook* look = GetActorLookFactory().CreateLook(actor, *this);
    // A look equal to m_pLook has already been kept during its creation and must not be applied
    // again.
    if (!look || (look != m_pLook && !SetLook(look)))
        return 0;
    // Has to follow the look, because the tables are chosen by the look's gender index; without a
    // look that would be 0.
    SetBodyShape(bodyShapes, bodyType, shapeWeight);
    m_anHitSoundKinds[0] = m_anHitSoundKinds[1] = 0;
    return 1;
}

// Takes ownership without applying a part set, which SetLook does. The parts are freed first
// because they use records owned by the old look.
void CActorModel::KeepLook(CActorLook* look)
{
    if (look == m_pLook)
        return;
    FreeParts();
    ReleaseLook();
    m_pLook = look;
}

// Passing the look already held skips the replacement but applies its part set again. If the part
// set fails, the model still owns the look, so the caller must not delete it.
bool CActorModel::SetLook(CActorLook* look)
{
    if (look != m_pLook) {
        FreeParts();
        ReleaseLook();
        m_pLook = look;
    }
    if (!m_pLook)
        return false;
    const S_PART_SET* set = m_pLook->GetPartSet();
    if (!ApplyPartSet(set))
        return false;
    BindSceneContext(GetLightContext());
    return true;
}

const S_BODY_METRICS* CActorModel::GetBodyRow() const
{
    return m_pPartSet ? static_cast<const S_BODY_METRICS*>(m_pPartSet->pBaseRow) : nullptr;
}

bool CActorModel::SetLightContext(uint32_t lightSet)
{
    // The model's own context for the light key; the answer is whether the light set's own
    // context could be made.
    CSceneModel::SetLightContext(lightSet);
    // The old reference goes before the new context is made, so after a failure the light set
    // holds none.
    m_LightSet.GetContextRef().Release();
    S_LIGHT_HANDLE handle;
    if (!CreateDefaultContext(g_GraphicsTask.GetScene(), handle))
        return false;
    m_LightSet.GetContextRef() = handle.Ref;
    return true;
}

void CActorModel::SetAttachPreset(int32_t preset)
{
    m_nAttachPreset = preset;
    m_LightSet.SetLightPreset(preset, g_GraphicsTask.GetShading());
}

int32_t CActorModel::SetBodyShape(const void* data, int32_t bodyType, int32_t weight)
{
    m_nBodyType = bodyType;
    m_nShapeWeight = weight;
    // The weight is a percentage: 50 blends at 0.5.
    m_fBodySize = static_cast<float>(weight) * 0.01f;
    // Without tables given, the installed ones (the actor task's).
    const CBodyShapeTables* tables =
        data ? static_cast<const CBodyShapeTables*>(data) : GetActorLookTables().GetBodyShapes();
    const int32_t gender = m_pLook ? m_pLook->GetGenderIndex() : 0;
    const int32_t count = tables ? tables->GetEntryCount(gender, bodyType) : 0;
    // No tables or no entries for this body type is a valid result: the scales are emptied, the
    // special bones set to -1, and the answer is still 1.
    if (count <= 0) {
        m_BodyScales.clear();
        m_SpecialBones = S_SPECIAL_NODE_SLOTS{{-1, -1}, {-1, -1}};
        return 1;
    }
    // Every entry starts at scale 1, and the vector has its full size before Blend receives a raw
    // pointer to it.
    m_BodyScales.assign(static_cast<size_t>(count), S_VECTOR4{1.0f, 1.0f, 1.0f, 1.0f});
    tables->Blend(gender, bodyType, m_fBodySize, m_BodyScales.data(), count, m_SpecialBones);
    return 1;
}

void CActorModel::SetScale(int32_t percent)
{
    // Percent to factor, from the low 16 bits read as a signed number: 120 gives 1.2.
    m_fModelScale = static_cast<float>(static_cast<int16_t>(percent)) * 0.01f;
}

// Kept in radians but taken and returned in degrees, so a caller can hand the result back to
// restore the old angle.
float CActorModel::SetTurnAngle(float degrees)
{
    const float previous = m_fTurnAngle * 57.29578f;
    m_fTurnAngle = degrees * kDegrees;
    return previous;
}

S_VECTOR4 CActorModel::GetTurnedFacing() const
{
    // Without a turn the facing keeps its height; a turned facing is always level. Facing +z has
    // yaw 0, and a turn of 90 degrees makes it (-1, 0, 0).
    if (std::fabs(m_fTurnAngle) < kEpsilon)
        return {m_vFacing.x, m_vFacing.y, m_vFacing.z, 0.0f};
    // Yaw of the facing (atan2(z, x) - pi/2), turned, back to a direction (-sin a, 0, cos a).
    float yaw = std::atan2(m_vFacing.z, m_vFacing.x) - 1.5707964f;
    // Subtracting the quarter turn can take the angle below -pi, so it is brought back by a full
    // turn.
    if (yaw < -3.1415927f)
        yaw += 6.2831855f;
    const float a = yaw + m_fTurnAngle;
    return {-std::sin(a), 0.0f, std::cos(a), 0.0f};
}

// Told from the skeleton at the current detail level: 62 nodes mean 1, any other count 0.
int32_t CActorModel::GetGenderIndex() const
{
    const uint32_t nodes = m_Body.GetLevelNodeCount(m_Body.GetLevel());
    return nodes == 62 ? 1 : 0;
}

// The bone number depends on the skeleton, 12 or 10. A lean of 20 degrees puts 15 into slot 3, and
// slot 1 adds a fixed angle of -4 or -6 degrees.
void CActorModel::SetHeadLean(float degrees)
{
    const int32_t gender = GetGenderIndex();
    const int32_t head = gender == 1 ? 12 : 10;
    if (std::fabs(degrees) >= kEpsilon) {
        m_Bones.SetSlotRotation1(1, (gender == 1 ? -4.0f : -6.0f) * kDegrees, head);
        m_Bones.SetSlotRotation2(2, 0.0f, head);
        m_Bones.SetSlotRotation3(3, degrees * 0.75f * kDegrees, head);
    } else {
        // A lean of about zero sets all three slots to angle 0 and bone -1, so the fixed angle of
        // slot 1 goes too.
        for (int32_t slot = 1; slot <= 3; ++slot)
            m_Bones.SetSlotRotation1(slot, 0.0f, -1);
    }
}

// Element 0 is the weight of the old target in element 1. At 1 the strength still reads as the old
// target, so the change begins without a jump.
void CActorModel::SetShadowStrength(float v)
{
    m_afShadowBlend[1] = m_afShadowBlend[2];
    m_afShadowBlend[2] = v;
    m_afShadowBlend[0] = 1.0f;
}

float CActorModel::GetShadowStrength() const
{
    // Going from 0.2 to 0.8 with the weight down to 0.25 gives 0.75 * 0.8 + 0.25 * 0.2 = 0.65.
    return (1.0f - m_afShadowBlend[0]) * m_afShadowBlend[2] + m_afShadowBlend[0] * m_afShadowBlend[1];
}

// A new hit replaces a running shake: elapsed time returns to 0, the sign to positive and the
// phase to a full period.
void CActorModel::StartHitShake(float amplitude, int32_t mode, float duration, float period)
{
    m_fShakeAmplitude = amplitude;
    m_nShakeMode = mode;
    m_fShakeDuration = duration;
    m_nShakeActive = 1;
    m_fShakeElapsed = 0.0f;
    m_fShakeSign = 1.0f;
    m_fShakePeriod = period;
    m_fShakePhase = period;
}

void CActorModel::SetGlowOverride(int32_t on, const S_VECTOR4& colour)
{
    m_nGlowOverride = on;
    // The colour and the ambient light are written only when switching on; switching off changes
    // the flag alone.
    if (on) {
        m_vGlowColour = colour;
        m_LightSet.SetAmbient(colour);
    }
}

void CActorModel::SetLookAtTarget(int32_t id, int32_t mode)
{
    m_anLookAt[0] = id;
    m_anLookAt[1] = mode;
}

// Applies the current part set again, but only for a shown body when it or one of its parts still
// has requests pending. Load mode is 0 during the pass and 1 afterwards.
void CActorModel::ReapplyParts()
{
    if (!m_Body.m_nShown || !m_pPartSet)
        return;
    bool pending = m_Body.HasPendingRequests();
    for (const auto& part : m_Parts)
        pending = pending || part->HasPendingRequests();
    if (!pending)
        return;
    const S_PART_SET* set = m_pPartSet;
    m_nLoadMode = 0;
    ApplyPartSet(set);
    BindSceneContext(GetLightContext());
    m_nLoadMode = 1;
}

// New models are fully opaque and released ones fully clear. Shown sets the target to the present
// alpha, so no fade remains; other states leave the opacity alone.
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

// Setting the target too keeps a fade from pulling the alpha away again.
void CActorModel::SetAlpha(float alpha)
{
    m_fAlpha = alpha;
    m_fTargetOpacity = alpha;
}

void CActorModel::SetDetailFlags(int32_t farFlag, int32_t opaquePass)
{
    // The comparison needs the old flag, so it comes before the assignment. A change marks the
    // transform dirty, and an unchanged flag does not clear that mark.
    m_nFarChanged = farFlag != m_nFar ? 1 : 0;
    if (m_nFarChanged)
        m_nTransformDirty = 1;
    m_nFar = farFlag;
    m_nOpaquePass = opaquePass;
}

void CActorModel::SetPlacement(float x, float y, float z, int8_t heading)
{
    m_vPosition = {x, y, z, 1.0f};
    // Heading units are 2 degrees; 0 faces +z, -45 faces +x.
    const float angle = -static_cast<float>(heading) * 3.14159265f / 90.0f;
    // Heading 30 is an angle of -60 degrees and faces about (-0.87, 0, 0.5).
    m_vFacing = {std::sin(angle), 0.0f, std::cos(angle), 1.0f};
}
