/*
 * Builds the character model for a model type and adds each kind's own set-up after the shared
 * CActorModel::Setup. Player models take their hit sound kinds from equipped items; template and
 * single-skin models read them, with the label bone and height, from the table row of the look's
 * template number. A hit kind is kept twice, in m_anHitSoundKinds and as 16 bits in m_anMaterials,
 * and the two are written together. The own player's model also places ambient emitters on each
 * transform update.
 */
#include "Client/Actor/ActorModelKinds.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorLook.h"
#include "Client/Actor/CollisionManager.h"
#include "Client/Actor/LookTables.h"
#include "Client/Actor/MapCollision.h"
#include "Client/Actor/NearestEdgeCollector.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Render/PlacedEmitterServices.h"

#include <new>

namespace {
constexpr int32_t kDefaultBodyItem = 13;
constexpr uint32_t kTemplateRowsType1 = 0xB1773F98u;
constexpr uint32_t kTemplateRowsOther = 0xB939142Cu;

// The row of a template number in a data table; invalid without the table or the row.
CTableRowRef TemplateRow(uint32_t tableId, int32_t templateNumber, bool& hasTable)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    // Reported apart from the row, so that a caller can tell an absent table from a number without
    // a row; CNpcModel::Setup uses its fallback label only in the second case.
    hasTable = table != nullptr;
    if (!table)
        return CTableRowRef();
    const int32_t key[1] = {templateNumber};
    return table->FindRow(key);
}
} // namespace

bool GetItemHitKind(int32_t itemId, int32_t& kind)
{
    // Without a row kind is left untouched, so a caller must give it a value first or read it only
    // on true.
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
    // Runs on every path, so the material agrees with the kind even after a failed look-up. The
    // cast keeps the low 16 bits: a kind of -1 is stored as 65535.
    m_anMaterials[0] = static_cast<uint16_t>(m_anHitSoundKinds[0]);
}

void CCharacterModel::SetArmourHitKind(int32_t itemId)
{
    int32_t kind = 0;
    // An empty slot is not kind 0 here, unlike the weapon: item 0 is looked up as item 13 and gets
    // that row's kind.
    if (GetItemHitKind(itemId == 0 ? kDefaultBodyItem : itemId, kind))
        m_anHitSoundKinds[1] = kind;
    m_anMaterials[1] = static_cast<uint16_t>(m_anHitSoundKinds[1]);
}

void CCharacterModel::SetHandBones()
{
    // A model without a look counts as gender index 0 and gets bones 12 and 13.
    const int32_t gender = GetLook() ? GetLook()->GetGenderIndex() : 0;
    m_HandSlots.anBones[0] = gender == 1 ? 14 : 12;
    m_HandSlots.anBones[1] = gender == 1 ? 15 : 13;
}

int32_t CPlayerModel::Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                            int32_t shapeWeight)
{
    // The base result is only handed back at the end; the steps below run whatever it is.
    const int32_t result = CActorModel::Setup(actor, flags, scale, bodyShapes, bodyType, shapeWeight);
    SetHandBones();
    // An actor that is not a character keeps its hit kinds. Slot 0 supplies the weapon item and
    // slot 4 the armour item.
    if (CCharacter* character = AsCharacter(&actor)) {
        SetWeaponHitKind(static_cast<int32_t>(character->GetEffectiveEquipId(0)));
        SetArmourHitKind(static_cast<int32_t>(character->GetEffectiveEquipId(4)));
    }
    return result;
}

void COwnPlayerModel::UpdateTransform(float dt, S_RENDER_SCRATCH& scratch)
{
    CActorModel::UpdateTransform(dt, scratch);
    // One ambient emitter per keyed line of the current map block, at the line's point nearest
    // to the player, renewed every frame so that its sound follows the player along the line.
    CNearestEdgeCollector collector;
    // The base update has run by now, so the search is centred on the position it leaves. The same
    // range limits the search and serves as each emitter's radius below.
    collector.Setup(kAmbientEmitterRange, m_vPosition);
    g_MapCollisionManager.QueryBlock(collector, 0, 1);
    IPlacedEmitters& emitters = GetPlacedEmitters();
    for (const auto& entry : collector.GetPoints()) {
        S_AMBIENT_EMITTER_PLACEMENT placement;
        // The key of a collected point doubles as the emitter's definition number.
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
        // Model type 1 has a table of its own; other types share the one that single-skin models
        // read too.
        const CTableRowRef row = TemplateRow(type1 ? kTemplateRowsType1 : kTemplateRowsOther, look->GetTemplate(), hasTable);
        if (row.IsValid()) {
            m_nLabelBone = row.GetInt(0);
            m_fLabelHeight = static_cast<float>(row.GetInt(1));
            // The cell is cut to a signed 16-bit value: 65535 becomes kind -1, and the material
            // line below turns it back into 65535.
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
            // Column 7 decides for all four hand slots: if it is 0, columns 8 to 10 are not read
            // and the bones stay as they were. The gender bones are not set for this kind.
            if (row.GetInt(7) != 0)
                for (int32_t i = 0; i < 4; ++i)
                    m_HandSlots.anBones[i] = row.GetInt(7 + i);
            m_nLabelBone = row.GetInt(0);
            m_fLabelHeight = static_cast<float>(row.GetInt(1));
            // Only -1 turns the shadow off; a 0 in column 6 still casts one.
            m_nCastsShadow = row.GetInt(6) != -1 ? 1 : 0;
            m_anHitSoundKinds[0] = row.GetInt(4);
            m_anHitSoundKinds[1] = row.GetInt(5);
            m_anMaterials[0] = static_cast<uint16_t>(m_anHitSoundKinds[0]);
            m_anMaterials[1] = static_cast<uint16_t>(m_anHitSoundKinds[1]);
        }
    }
    return result;
}

// The caller owns the new model and must still call Setup on it. The own-player flag matters for
// model type 0 alone.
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
