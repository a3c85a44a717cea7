/*
 * Builds the look of a template character from its appearance numbers and keeps its weapon parts
 * in step with the motion. Init finds the base row first, then fills the part records, hands them
 * to the model and applies the colours last. Weapons arrive through the shared ApplyWeapons, which
 * calls back into SetWeaponPart here. The part records hold pointers to this object's node and
 * weight arrays, so the look must stay in place while the model uses them.
 */
#include "Client/Actor/Looks/NpcLook.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/GameTableSet.h"

#include <cstring>

namespace {
constexpr int32_t kNpcParts = 6;

int32_t ReadI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace

CNpcLook::CNpcLook()
{
    m_Set.nPartCount = kNpcParts;
    m_Set.pParts = m_aParts;
}

bool CNpcLook::Init(CActorModel& model, CCharacter& character)
{
    m_pModel = &model;
    const S_APPEARANCE& look = character.GetEffectiveAppearance();
    const int32_t n = static_cast<int32_t>(look.aEquipment[4].nItemId);
    const int32_t v = static_cast<int32_t>(look.aEquipment[4].nValue);
    m_nTemplate = n;
    m_nGender = 0;
    // Templates up to 99 are model type 1 and those from 100 are type 2. The type is also the
    // second key of the base row.
    m_nModelType = n > 99 ? 2 : 1;
    // Comes before the table lookup, so the model has been given this look even when Init returns
    // false.
    model.KeepLook(this);
    const CGameTableSet* set = Tables();
    const int32_t baseKeys[4] = {n, m_nModelType, 0, 0};
    const CTaggedTableLeaf* base = set ? set->m_Skt.Find4Keys(baseKeys) : nullptr;
    const uint8_t* metrics = base ? base->GetElement(0) : nullptr;
    if (!metrics)
        return false;
    // The row is kept by pointer, not copied, so its table must stay loaded as long as this look
    // is used.
    m_Set.pBaseRow = metrics;
    uint16_t baseModel;
    std::memcpy(&baseModel, metrics, 2);
    m_Set.baseSkin = S_SKIN_DESC{};
    m_Set.baseSkin.nModelId = baseModel;
    m_Set.nPartCount = kNpcParts;
    const S_BODY_METRICS* body = static_cast<const S_BODY_METRICS*>(m_Set.pBaseRow);
    // Must be read before ApplyWeapons, because the weapon parts link to these nodes.
    m_anWeaponNodes[0] = body->anWeaponNodes[0];
    m_anWeaponNodes[1] = body->anWeaponNodes[1];

    // A variant without rows falls back to variant 0. The result is not part of what Init returns.
    if (!SetNpcPart(0, static_cast<int32_t>(look.aEquipment[9].nItemId), v))
        SetNpcPart(0, static_cast<int32_t>(look.aEquipment[9].nItemId), 0);
    SetNpcPart(1, static_cast<int32_t>(look.aEquipment[8].nItemId), 0);
    SetNpcPart(2, n, v);
    SetNpcPart(5, static_cast<int32_t>(look.aEquipment[2].nItemId), 0);
    ApplyWeapons(character);

    auto flags = [this](int32_t part, uint32_t channels, uint32_t colourSet) {
        // Replaces the channel bits and the top four bits and leaves the presence bits as the part
        // setters left them. Colour set 3 becomes 0x30000000.
        m_aParts[part].nFlags = (m_aParts[part].nFlags & ~(kPartChannel0 | kPartChannel1 | kPartChannel2 | 0xF0000000u)) |
                                channels | (colourSet << 28);
    };
    flags(0, kPartChannel1, 1);
    flags(1, kPartChannel0 | kPartChannel1 | kPartChannel2, 0);
    flags(2, kPartChannel0, 0);
    for (int32_t p = 3; p <= 5; ++p)
        flags(p, 0, 3);
    const bool applied = model.SetLook(this);
    for (int32_t entry = 8; entry <= 10; ++entry) {
        const int32_t colour = static_cast<int32_t>(look.aEquipment[entry].nValue);
        // Only 1..12 are applied; with any other value that channel is left alone.
        if (colour < 1 || colour > 12)
            continue;
        if (entry == 8)
            SetColour0(colour);
        else if (entry == 9)
            SetColour1(colour);
        else
            SetColour2(colour);
    }
    return applied;
}

// Looks up a model row by number and part and a texture row by the same keys plus the variant.
// Both must exist, otherwise the part is marked not present and its old skin stays in the record.
bool CNpcLook::SetNpcPart(int32_t part, int32_t number, int32_t variant)
{
    if (part < 0 || part >= kNpcParts)
        return false;
    S_PART_RECORD& record = m_aParts[part];
    const CGameTableSet* set = Tables();
    const int32_t modelKeys[2] = {number, part};
    const int32_t textureKeys[3] = {number, part, variant};
    const CTaggedTableLeaf* modelRow = set ? set->m_Npc2.Find2Keys(modelKeys) : nullptr;
    const CTaggedTableLeaf* textureRow = set ? set->m_Npct.Find3Keys(textureKeys) : nullptr;
    const uint8_t* modelEntry = modelRow ? modelRow->GetElement(0) : nullptr;
    const uint8_t* textureEntry = textureRow ? textureRow->GetElement(0) : nullptr;
    if (!modelEntry || !textureEntry) {
        record.nFlags &= ~kPartPresent;
        return false;
    }
    S_SKIN_DESC skin = {};
    uint16_t modelId;
    std::memcpy(&modelId, modelEntry, 2);
    skin.nModelId = modelId;
    // A first word other than 0 means a list of up to six texture ids follows, ended early by an
    // id of 0.
    if (ReadI32(textureEntry) != 0) {
        uint16_t count = 0;
        for (int i = 0; i < 6; ++i) {
            const int32_t id = ReadI32(textureEntry + 4 + 4 * i);
            if (id == 0)
                break;
            skin.anTextureIds[count++] = static_cast<uint16_t>(id);
        }
        // Bit 0 marks a list and the count sits above it: three ids give 1 | 6 = 7. The single
        // texture below uses 2, a count of one without the list bit.
        skin.nCountWord = static_cast<uint16_t>(1u | (static_cast<uint32_t>(count) << 1));
    } else {
        skin.nCountWord = 2;
        skin.anTextureIds[0] = static_cast<uint16_t>(ReadI32(textureEntry + 4));
    }
    record.skin = skin;
    if (part == 3 || part == 4) {
        record.nAttachKind = ATTACH_NODE;
        record.nParam1 = m_anWeaponNodes[part == 3 ? 0 : 1];
    } else {
        record.nAttachKind = ATTACH_ROOT;
        record.nParam1 = 0;
    }
    record.nFlags |= kPartPresent | kPartShown | kPartHoldsParts;
    return true;
}

bool CNpcLook::SetWeaponPart(int32_t part, const int32_t*, int32_t kind, int32_t modelId, int32_t textureId,
                             uint32_t& mask)
{
    if (part == 4)
        m_nRightKind = kind;
    else if (part == 3)
        m_nLeftKind = kind;
    S_PART_RECORD& record = m_aParts[part];
    // Marked before the ids are checked, so that a weapon that goes away is refreshed as well.
    mask |= PartChanged(part);
    if (modelId == 0 || textureId == 0) {
        record.nFlags &= ~kPartPresent;
        return false;
    }
    record.skin = S_SKIN_DESC{};
    record.skin.nModelId = static_cast<uint16_t>(modelId);
    record.skin.nCountWord = 2;
    record.skin.anTextureIds[0] = static_cast<uint16_t>(textureId);
    record.nAttachKind = ATTACH_WEIGHTED;
    record.nParam1 = 1;
    record.fLinkScale = GetWeaponScale();
    // One node with weight 1 ties the weapon fully to that node, for position and rotation alike.
    record.pBones = &m_anWeaponNodes[part == 3 ? 0 : 1];
    record.pPositionWeights = &m_afOne[0];
    record.pRotationWeights = &m_afOne[1];
    record.nFlags = (record.nFlags | kPartPresent | kPartShown) & ~kPartHoldsParts;
    return true;
}

float CNpcLook::GetWeaponScale() const
{
    // A model scale of 0 counts as 1, so the weapon does not shrink to nothing.
    float scale = m_pModel && m_pModel->m_fModelScale != 0.0f ? m_pModel->m_fModelScale : 1.0f;
    if (const S_BODY_METRICS* metrics = GetMetrics())
        scale *= metrics->fScaleY * metrics->fScaleXZ;
    return scale;
}

void CNpcLook::OnMotion(const S_MOTION_STATE& motion, const S_MOTION_QUERY&, const uint8_t*)
{
    // Only templates 100..899 switch weapons by motion: variant 1 shows them and the other
    // variants hide them.
    if (m_nModelType != 2 || m_nTemplate >= 900)
        return;
    uint32_t mask = 0;
    for (int32_t p : {3, 4}) {
        if (!IsPartPresent(p))
            continue;
        if (motion.nVariant == 1)
            m_aParts[p].nFlags |= kPartShown;
        else
            m_aParts[p].nFlags &= ~kPartShown;
        mask |= PartChanged(p);
    }
    RefreshParts(mask);
}
