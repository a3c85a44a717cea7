#include "Client/Actor/Models/ActorModelKinds.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/Collision/NearestEdgeCollector.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/PlacedEmitterServices.h"

#include <cfloat>
#include <new>

namespace {
constexpr int32_t kDefaultBodyItem = 13;
constexpr uint32_t kTemplateRowsType1 = 0xB1773F98u;
constexpr uint32_t kTemplateRowsOther = 0xB939142Cu;

// The row of a template number in a data table; invalid without the table or the row.
CTableRowRef TemplateRow(uint32_t tableId, int32_t templateNumber, bool& hasTable)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    hasTable = table != nullptr;
    if (!table)
        return CTableRowRef();
    const int32_t key[1] = {templateNumber};
    return table->FindRow(key);
}

PFN_ACTOR_SOUND s_pfnCueSound = nullptr;

// The motion time of the controller's active player as (previous, current).
void ActiveMotionTimes(const CMotionController& controller, float& previous, float& current)
{
    previous = current = 0.0f;
    int player = -1;
    switch (controller.GetState()) {
    case 1:
    case 2: player = 0; break;
    case 3:
    case 4: player = 1; break;
    case 5:
    case 6: player = 2; break;
    default: return;
    }
    previous = controller.GetPlayer(player).m_fStartTime;
    current = controller.GetPlayer(player).m_fCurrentTime;
}

// The row of a one-column key in a registered table; none without the table or the row.
CTableRowRef KeyedRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    if (!table)
        return CTableRowRef();
    const int32_t keys[1] = {key};
    return table->FindRow(keys);
}
} // namespace

bool GetItemHitKind(int32_t itemId, int32_t& kind)
{
    S_ITEM_ROW row;
    if (!GetActorLookTables().FindItemRow(itemId, row))
        return false;
    kind = row.anWords[6];
    return true;
}

void CCharacterModel::SetWeaponHitKind(int32_t itemId)
{
    int32_t kind = 0;
    if (itemId == 0) {
        m_anHitSoundKinds[0] = 0;
    } else if (GetItemHitKind(itemId, kind)) {
        m_anHitSoundKinds[0] = kind;
    }
    m_anMaterials[0] = static_cast<uint16_t>(m_anHitSoundKinds[0]);
}

void CCharacterModel::SetArmourHitKind(int32_t itemId)
{
    int32_t kind = 0;
    if (GetItemHitKind(itemId == 0 ? kDefaultBodyItem : itemId, kind))
        m_anHitSoundKinds[1] = kind;
    m_anMaterials[1] = static_cast<uint16_t>(m_anHitSoundKinds[1]);
}

void CCharacterModel::SetHandBones()
{
    const int32_t gender = GetLook() ? GetLook()->GetGenderIndex() : 0;
    m_HandSlots.anBones[0] = gender == 1 ? 14 : 12;
    m_HandSlots.anBones[1] = gender == 1 ? 15 : 13;
}

int32_t CPlayerModel::Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                            int32_t shapeWeight)
{
    const int32_t result = CActorModel::Setup(actor, flags, scale, bodyShapes, bodyType, shapeWeight);
    SetHandBones();
    if (CCharacter* character = AsCharacter(&actor)) {
        SetWeaponHitKind(static_cast<int32_t>(character->GetEffectiveEquipId(0)));
        SetArmourHitKind(static_cast<int32_t>(character->GetEffectiveEquipId(4)));
    }
    return result;
}

void CCharacterModel::ApplyHandEffects(int32_t n)
{
    m_HandSlots.SetVariant(n);
    const CTableRowRef row = KeyedRow(kHandEffectTable, n);
    if (!row.IsValid())
        return;
    // The wet-weather columns apply only to a model that stands in the open: at or above the
    // ground the map blocks report under it when asked from the top of the world.
    bool wet = false;
    const int32_t weather = g_EnvironmentTask.GetWeatherKind();
    if (weather == 4 || weather == 5) {
        const S_VECTOR4 probe = {m_vPosition.x, FLT_MAX, m_vPosition.z, 1.0f};
        wet = m_vPosition.y >= GetMapBlockGroundHeight(probe);
    }
    const int32_t first = wet ? 3 : 0;
    m_HandSlots.anSecondWords[0] = row.GetInt(first);
    m_HandSlots.anThirdWords[0] = row.GetInt(first + 1);
    m_HandSlots.anSecondWords[1] = row.GetInt(first);
    m_HandSlots.anThirdWords[1] = row.GetInt(first + 2);
}

void CPlayerModel::GetKindParam(int32_t key, int32_t& out, int32_t& second) const
{
    out = 0;
    second = 0;
    CActor* actor = FindActorForModel(GetActorId());
    const CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return;
    // The style byte is the appearance's look flag byte, 1..8 for the styles the table covers.
    const int32_t style = character->GetEffectiveAppearance().nLookFlag;
    if (style < 1 || style > 8)
        return;
    const CTableRowRef row = KeyedRow(kStyleParamTable, key);
    if (!row.IsValid())
        return;
    const int32_t gender = GetLook() ? GetLook()->GetGenderIndex() : 0;
    out = row.GetInt(gender == 1 ? style - 1 + 8 : style - 1);
}

void COwnPlayerModel::UpdateTransform(float dt, S_RENDER_SCRATCH& scratch)
{
    CActorModel::UpdateTransform(dt, scratch);
    // One ambient emitter per keyed line of the current map block, at the line's point nearest
    // to the player, renewed every frame so that its sound follows the player along the line.
    CNearestEdgeCollector collector;
    collector.Setup(kAmbientEmitterRange, m_vPosition);
    g_MapCollisionManager.QueryBlock(collector, 0, 1);
    IPlacedEmitters& emitters = GetPlacedEmitters();
    for (const auto& entry : collector.GetPoints()) {
        S_AMBIENT_EMITTER_PLACEMENT placement;
        placement.nDefinition = entry.first;
        placement.vPosition = entry.second.vPoint;
        placement.fTime = kLoopingEmitterTime;
        placement.fRadius = kAmbientEmitterRange;
        emitters.PlaceAmbientEmitter(placement);
    }
}

int32_t CNpcModel::Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                         int32_t shapeWeight)
{
    const int32_t result = CActorModel::Setup(actor, flags, scale, bodyShapes, bodyType, shapeWeight);
    if (CActorLook* look = GetLook()) {
        const bool type1 = look->GetModelType() == 1;
        bool hasTable = false;
        const CTableRowRef row = TemplateRow(type1 ? kTemplateRowsType1 : kTemplateRowsOther, look->GetTemplate(), hasTable);
        if (row.IsValid()) {
            m_nLabelBone = row.GetInt(0);
            m_fLabelHeight = static_cast<float>(row.GetInt(1));
            m_anHitSoundKinds[0] = static_cast<int16_t>(row.GetInt(4));
            m_anHitSoundKinds[1] = static_cast<int16_t>(row.GetInt(5));
            m_anMaterials[0] = static_cast<uint16_t>(m_anHitSoundKinds[0]);
            m_anMaterials[1] = static_cast<uint16_t>(m_anHitSoundKinds[1]);
        } else if (hasTable && !type1) {
            m_nLabelBone = 13;
            m_fLabelHeight = 50.0f;
        }
    }
    SetHandBones();
    return result;
}

int32_t CSingleSkinModel::Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                                int32_t shapeWeight)
{
    const int32_t result = CActorModel::Setup(actor, flags, scale, bodyShapes, bodyType, shapeWeight);
    if (CActorLook* look = GetLook()) {
        bool hasTable = false;
        const CTableRowRef row = TemplateRow(kTemplateRowsOther, look->GetTemplate(), hasTable);
        if (row.IsValid()) {
            if (row.GetInt(7) != 0)
                for (int32_t i = 0; i < 4; ++i)
                    m_HandSlots.anBones[i] = row.GetInt(7 + i);
            m_nLabelBone = row.GetInt(0);
            m_fLabelHeight = static_cast<float>(row.GetInt(1));
            m_nCastsShadow = row.GetInt(6) != -1 ? 1 : 0;
            m_anHitSoundKinds[0] = row.GetInt(4);
            m_anHitSoundKinds[1] = row.GetInt(5);
            m_anMaterials[0] = static_cast<uint16_t>(m_anHitSoundKinds[0]);
            m_anMaterials[1] = static_cast<uint16_t>(m_anHitSoundKinds[1]);
        }
        if (row.IsValid() && row.GetInt(7) != 0) {
            const CTableRowRef third = TemplateRow(kSkinWeaponTable, look->GetTemplate(), hasTable);
            if (third.IsValid())
                for (int32_t i = 0; i < 4; ++i)
                    m_HandSlots.anThirdWords[i] = third.GetInt(i);
        }
    }
    m_WeaponRow = CTableRowRef();
    if (CCharacter* character = AsCharacter(&actor)) {
        bool hasTable = false;
        m_WeaponRow = TemplateRow(kSkinWeaponTable, static_cast<int32_t>(character->GetEffectiveEquipId(4)), hasTable);
    }
    return result;
}

void CSingleSkinModel::GetKindParam(int32_t selector, int32_t& out, int32_t& second) const
{
    // The first column of each selector's pair; the second follows it.
    int32_t column = -1;
    switch (selector) {
    case 1: column = 18; break;
    case 2: column = 20; break;
    case 3: column = 22; break;
    case 4: column = 14; break;
    case 5:
    case 6: column = 16; break;
    case 7: column = 10; break;
    case 8: column = 8; break;
    case 27: column = 12; break;
    default: break;
    }
    if (column < 0 || !m_WeaponRow.IsValid()) {
        out = 0;
        return;
    }
    out = m_WeaponRow.GetInt(column);
    second = m_WeaponRow.GetInt(column + 1);
}

CActorModel* CreateCharacterModelOfType(int32_t actorId, int32_t modelType, bool ownPlayer)
{
    switch (modelType) {
    case 0:
        if (ownPlayer)
            return new (std::nothrow) COwnPlayerModel(actorId, MODEL_KIND_OWN_PLAYER);
        return new (std::nothrow) CPlayerModel(actorId, MODEL_KIND_PLAYER);
    case 1:
    case 2: return new (std::nothrow) CNpcModel(actorId, MODEL_KIND_TEMPLATE);
    case 3: return new (std::nothrow) CSingleSkinModel(actorId, MODEL_KIND_SINGLE_SKIN);
    default: return nullptr;
    }
}

bool CSingleSkinModel::IsCuedAction(int32_t action)
{
    return action == 16 || action == 39 || action == 320 || action == 321 || action == 325 || action == 326;
}

void CSingleSkinModel::UpdateTransform(float dt, S_RENDER_SCRATCH& scratch)
{
    CActorModel::UpdateTransform(dt, scratch);
    if (!IsCuedAction(m_CurrentMotion.nGroup))
        m_nSoundPlayed = 0;
}

void CSingleSkinModel::OnNearest()
{
    const int32_t action = m_CurrentMotion.nGroup;
    if (m_nSoundPlayed || !m_WeaponRow.IsValid() || (action != 320 && action != 321))
        return;
    const int32_t sound = m_WeaponRow.GetInt(action == 320 ? 4 : 6);
    const float key = static_cast<float>(m_WeaponRow.GetInt(action == 320 ? 5 : 7)) / 60.0f;
    float previous, current;
    ActiveMotionTimes(GetMotionController(), previous, current);
    if (sound == 0 || !((key == 0.0f && current <= 0.1f) || (previous < key && key < current)))
        return;
    if (s_pfnCueSound)
        s_pfnCueSound(static_cast<uint32_t>(sound), static_cast<uint32_t>(GetActorId()));
    m_nSoundPlayed = 1;
}

void CSingleSkinModel::GetBodyCenter(S_VECTOR4& out) const
{
    S_VECTOR4 lo, hi;
    if (!GetNodeBox(lo, hi, nullptr, 0)) {
        CActorModel::GetBodyCenter(out);
        return;
    }
    out = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, lo.w};
}

void SetActorCueSoundHook(PFN_ACTOR_SOUND hook)
{
    s_pfnCueSound = hook;
}
