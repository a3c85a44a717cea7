/*
 * Turns a character's equipment into part records for its model, and keeps the held weapons right
 * as motions change. The CCharacterLook methods hold the weapon logic shared by the looks, and the
 * CPlayerLook methods add clothes, hair, face and weighted hand links. Item rows give the keys for
 * two tagged tables, one for models (PCP) and one for textures (PCT), and a part needs both.
 * Setters change m_aParts, collect changed parts in a mask and pass it to RefreshParts. OnMotion
 * records what a motion wants; Update then shows or hides the weapons.
 */
#include "Client/Actor/Looks/PlayerLook.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/GameTableSet.h"
#include "Client/Data/ModelDataResources.h"

#include <cstring>

namespace {
// Stance by weapon kind 15..35.
constexpr int32_t kStances[21] = {2, 6, 7, 8, 10, 4, 5, 2, 4, 2, 2, 2, 5, 4, 5, 2, 4, 2, 2, 2, 9};
// Body style -> (part 11 shown, part 12 shown).
constexpr int32_t kBodyStyles[5][2] = {{1, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 0}};
// The five link nodes of each hand by gender: [hand 0 left, 1 right][gender].
constexpr int32_t kLinkNodes[2][2][5] = {
    {{36, 34, 59, 3, 6}, {38, 36, 61, 3, 6}},
    {{38, 33, 3, 36, 34}, {40, 35, 3, 38, 36}},
};
// Weapon scale of stance 5 by gender and body type 0..4; 1.0 for the other stances.
constexpr float kStance5Scale[2][5] = {{1.0f, 1.0f, 0.95f, 1.05f, 0.93f}, {1.0f, 1.1f, 1.07f, 1.13f, 1.13f}};
// Indexed by m_nGender and applied in each stance, on top of the stance 5 factor.
constexpr float kGenderFactor[2] = {1.0f, 0.92f};
// Default items of the required slots that may be taken off.
constexpr int32_t kDefaultBody = 13;
constexpr int32_t kDefaultHand = 15;
constexpr int32_t kDefaultLeg = 16;

int32_t ReadI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

const uint8_t* FirstEntry(const CTaggedTableLeaf* leaf)
{
    return leaf ? leaf->GetElement(0) : nullptr;
}

bool IsWeaponKind(int32_t kind)
{
    return kind >= 15 && kind <= 45;
}

// The skin of a PCP entry {style, model id} and a PCT entry {six texture ids}: the list flag and
// the ids up to the first 0.
S_SKIN_DESC SkinFromEntries(const uint8_t* pcp, const uint8_t* pct)
{
    S_SKIN_DESC skin = {};
    skin.nModelId = static_cast<uint16_t>(ReadI32(pcp + 4));
    uint16_t count = 0;
    for (int i = 0; i < 6; ++i) {
        const int32_t id = ReadI32(pct + 4 * i);
        if (id == 0)
            break;
        skin.anTextureIds[count++] = static_cast<uint16_t>(id);
    }
    // Bit 0 is the list flag and the count starts at bit 1, so three textures give 7.
    skin.nCountWord = static_cast<uint16_t>(1u | (static_cast<uint32_t>(count) << 1));
    return skin;
}

S_SKIN_DESC SingleSkin(int32_t modelId, int32_t textureId)
{
    S_SKIN_DESC skin = {};
    skin.nModelId = static_cast<uint16_t>(modelId);
    // A count of one with the list flag clear.
    skin.nCountWord = 2;
    skin.anTextureIds[0] = static_cast<uint16_t>(textureId);
    return skin;
}
} // namespace

// Kind 15 gives 2, kind 16 gives 6 and kind 35 gives 9; anything outside 15..35 gives 1.
int32_t GetWeaponStance(int32_t kind)
{
    // Kinds 36..45 count as weapons but have no stance of their own.
    return kind >= 15 && kind <= 35 ? kStances[kind - 15] : 1;
}

// ---- shared by the character looks

const CGameTableSet* CCharacterLook::Tables() const
{
    return GetActorLookTables().GetTableSet();
}

// Clears the presence bit alone. The skin and the weapon kind stay, so callers that drop a weapon
// for good use ClearWeaponPart.
void CCharacterLook::SetNotPresent(int32_t part, uint32_t& mask)
{
    if (part < 0 || part >= kMaxParts)
        return;
    m_aParts[part].nFlags &= ~kPartPresent;
    mask |= PartChanged(part);
}

void CCharacterLook::ClearWeaponPart(int32_t part, uint32_t& mask)
{
    SetNotPresent(part, mask);
    if (part == PART_LEFT_WEAPON)
        m_nLeftKind = kNoWeapon;
    else if (part == PART_RIGHT_WEAPON)
        m_nRightKind = kNoWeapon;
}

// Picks the words of the normal or the drawn form, looks up both tables and passes the ids on. A
// missing row becomes id 0, which the SetWeaponPart versions take as "no weapon to show".
bool CCharacterLook::SetWeaponFromRow(int32_t part, const S_ITEM_ROW& row, bool drawn, uint32_t& mask)
{
    const int32_t variant = row.anWords[drawn ? 11 : 4];
    const int32_t kind = row.anWords[drawn ? 8 : 1];
    const int32_t number = row.anWords[drawn ? 10 : 3];
    const int32_t pcpKeys[6] = {999, variant, kind, number, 0, 0};
    // The two tables order their keys differently: the kind is the third key for models and the
    // fifth for textures. Weapons use group 999 and gender 0 for everyone.
    const int32_t pctKeys[7] = {999, 0, number, variant, kind, 0, 0};
    const CGameTableSet* set = Tables();
    const uint8_t* pcp = set ? FirstEntry(set->m_Pcp.Find6Keys(pcpKeys)) : nullptr;
    const uint8_t* pct = set ? FirstEntry(set->m_Pct.Find7Keys(pctKeys)) : nullptr;
    return SetWeaponPart(part, pcpKeys, kind, pcp ? ReadI32(pcp + 4) : 0, pct ? ReadI32(pct) : 0, mask);
}

bool CCharacterLook::ApplyWeapons(CCharacter& character)
{
    uint32_t mask = 0;
    // Both hands are emptied first, so a weapon that is not set again below disappears. The mask
    // carries this to the single refresh at the end.
    ClearWeaponPart(PART_LEFT_WEAPON, mask);
    ClearWeaponPart(PART_RIGHT_WEAPON, mask);
    // Kept because GetStance and SetWeaponShown look the item rows up again later. Index 0 is the
    // right-hand item.
    m_anHandItems[0] = static_cast<int32_t>(character.GetEffectiveEquipId(0));
    m_anHandItems[1] = static_cast<int32_t>(character.GetEffectiveEquipId(1));
    IActorLookTables& tables = GetActorLookTables();
    S_ITEM_ROW right, left;
    const bool hasRight = tables.FindItemRow(m_anHandItems[0], right);
    const bool hasLeft = tables.FindItemRow(m_anHandItems[1], left);
    bool rightResult = false;
    if (hasRight) {
        const int32_t kind = right.anWords[1];
        // Kind 16 is equipped in hand 0 but carried in the left part. Its drawn form enters the
        // right part through SetWeaponShown.
        if (kind == 16) {
            rightResult = SetWeaponFromRow(PART_LEFT_WEAPON, right, false, mask);
        } else {
            rightResult = SetWeaponFromRow(PART_RIGHT_WEAPON, right, false, mask);
            // A row with word 0 set to 1 also fills the left part with its drawn form, kind 17
            // excepted. The call stands before the && so that the left part is set even when the
            // right one failed.
            if (right.anWords[0] == 1 && kind != 17)
                rightResult = SetWeaponFromRow(PART_LEFT_WEAPON, right, true, mask) && rightResult;
        }
    } else {
        // An empty hand counts as success, an item id without a row as failure.
        rightResult = m_anHandItems[0] == 0;
    }
    bool result;
    if (!hasLeft) {
        result = m_anHandItems[1] == 0 ? true : rightResult;
    } else {
        // From hand 1 only kind 25 gets a part. It replaces a drawn form that hand 0 may have put
        // there.
        const bool shown = left.anWords[1] == 25 && SetWeaponFromRow(PART_LEFT_WEAPON, left, false, mask);
        result = shown && rightResult;
    }
    RefreshParts(mask);
    return result;
}

void CCharacterLook::SetWeaponShown(int32_t shown)
{
    S_ITEM_ROW right;
    if (shown) {
        if (!GetActorLookTables().FindItemRow(m_anHandItems[0], right) || right.anWords[1] != 16)
            return;
        // Already showing the drawn form: nothing to load again (this runs every frame).
        if (IsPartPresent(PART_RIGHT_WEAPON) && m_nRightKind == right.anWords[8])
            return;
        uint32_t mask = 0;
        if (SetWeaponFromRow(PART_RIGHT_WEAPON, right, true, mask)) {
            RefreshParts(mask);
            // Taken after the load, since SetWeaponFromRow has just written the skin these ids
            // come from.
            m_nTrailModel = kModelFileBase + m_aParts[PART_RIGHT_WEAPON].skin.nModelId;
            m_nTrailTexture = kTextureFileBase + m_aParts[PART_RIGHT_WEAPON].skin.anTextureIds[0];
        }
        return;
    }
    // A left kind of 16 tells that the right part holds the drawn form, so other weapons are not
    // touched here.
    if (m_nLeftKind == 16 && IsPartPresent(PART_RIGHT_WEAPON)) {
        uint32_t mask = 0;
        ClearWeaponPart(PART_RIGHT_WEAPON, mask);
        RefreshParts(mask);
    }
}

// ---- player look

CPlayerLook::CPlayerLook()
{
    m_Set.nPartCount = kMaxParts;
    m_Set.pParts = m_aParts;
}

bool CPlayerLook::Init(CActorModel& model, CCharacter& character)
{
    m_pModel = &model;
    m_nModelType = 0;
    m_nTemplate = 0;
    // Sex 1 becomes gender index 0 and every other value index 1. The index goes into table keys
    // and the two-entry arrays above.
    m_nGender = character.GetEffectiveSex() == 1 ? 0 : 1;
    m_nLookByte = character.GetEffectiveLookByte();
    model.KeepLook(this);
    const CGameTableSet* set = Tables();
    const int32_t baseKeys[4] = {0, 0, m_nGender, 0};
    const CTaggedTableLeaf* base = set ? set->m_Skt.Find4Keys(baseKeys) : nullptr;
    const uint8_t* metrics = FirstEntry(base);
    if (!metrics)
        return false;
    m_Set.pBaseRow = metrics;
    uint16_t baseModel;
    std::memcpy(&baseModel, metrics, 2);
    m_Set.baseSkin = S_SKIN_DESC{};
    m_Set.baseSkin.nModelId = baseModel;
    m_Set.nPartCount = kMaxParts;

    const S_APPEARANCE& look = character.GetEffectiveAppearance();
    bool ok = true;
    // A slot that fails only lowers the result; the remaining slots still load.
    for (int32_t slot = 0; slot <= 10; ++slot) {
        if (slot == PART_BRACER)
            continue;
        // Maps a part slot to its appearance entry: slot 0 reads entry 9 and slot 4 reads entry 0.
        // Entry 11 lies past the range used here and is skipped.
        static constexpr int32_t kEntryOfSlot[11] = {9, 8, 4, 1, 0, 2, 3, 5, 11, 6, 7};
        const int32_t entry = kEntryOfSlot[slot];
        if (entry > 10)
            continue;
        if (!SetSlotItem(slot, static_cast<int32_t>(look.aEquipment[entry].nItemId),
                         static_cast<int32_t>(look.aEquipment[entry].nValue)))
            ok = false;
    }
    if (!SetFace(static_cast<int32_t>(look.aEquipment[8].nItemId), look.nLookByteA))
        ok = false;
    // Follows the slots because a cap may have changed m_nHairMode, which selects the hair rows.
    if (!SetHair(static_cast<int32_t>(look.aEquipment[9].nItemId)))
        ok = false;
    ApplyWeapons(character);

    // Colour channels and skin colour sets of the parts.
    auto flags = [this](int32_t part, uint32_t channels, uint32_t colourSet) {
        // Only the channel bits and the top four bits are replaced, so the presence and shown bits
        // set while loading survive.
        m_aParts[part].nFlags = (m_aParts[part].nFlags & ~(kPartChannel0 | kPartChannel1 | kPartChannel2 | 0xF0000000u)) |
                                channels | (colourSet << 28);
    };
    flags(PART_HAIR, kPartChannel1, 1);
    flags(PART_FACE, kPartChannel0 | kPartChannel1 | kPartChannel2, 0);
    for (int32_t p : {PART_BODY, PART_HAND, PART_LEG, PART_HAND_HALF, PART_LEG_HALF})
        flags(p, kPartChannel0, 0);
    for (int32_t p = PART_LEFT_WEAPON; p <= PART_BRACER; ++p)
        flags(p, 0, 3);

    if (!model.SetLook(this))
        ok = false;
    // Colours go on after SetLook has given the parts to the model.
    SetColour0(static_cast<int32_t>(look.aEquipment[8].nValue));
    SetColour1(static_cast<int32_t>(look.aEquipment[9].nValue));
    SetColour2(static_cast<int32_t>(look.aEquipment[10].nValue));
    return ok;
}

// Body, hand and leg must always have something on: item 0 becomes their default item, and a
// failed load returns false. The other slots may stay empty, so they return true even when the
// item has no row.
bool CPlayerLook::SetSlotItem(int32_t slot, int32_t item, int32_t colour)
{
    // Hair and face come with SetHair and SetFace, the weapons with ApplyWeapons.
    if (slot == PART_HAIR || slot == PART_FACE || slot == PART_LEFT_WEAPON || slot == PART_RIGHT_WEAPON)
        return true;
    const bool required = slot == PART_BODY || slot == PART_HAND || slot == PART_LEG;
    if (item == 0) {
        if (slot == PART_BODY)
            item = kDefaultBody;
        else if (slot == PART_HAND)
            item = kDefaultHand;
        else if (slot == PART_LEG)
            item = kDefaultLeg;
    }
    S_ITEM_ROW row;
    if (item == 0 || !GetActorLookTables().FindItemRow(item, row))
        return !required;
    return SetEquip(row, colour) || !required;
}

bool CPlayerLook::SetPartSkin(int32_t part, const uint8_t* pcp, const uint8_t* pct, uint32_t& mask)
{
    S_PART_RECORD& record = m_aParts[part];
    record.skin = SkinFromEntries(pcp, pct);
    record.nAttachKind = ATTACH_ROOT;
    record.nParam1 = 0;
    record.nFlags |= kPartPresent | kPartShown;
    // True for the body and for hands, legs and their halves. The flag is cleared for the rest
    // because the record may still carry it from earlier use.
    const bool mustLoad = part == PART_BODY || (part >= PART_HAND && part <= PART_LEG_HALF);
    if (mustLoad)
        record.nFlags |= kPartHoldsParts;
    else
        record.nFlags &= ~kPartHoldsParts;
    // The first word of the model entry is the body style. ApplyVisibility reads it, so the skin
    // must be set before visibility is worked out.
    if (part == PART_BODY)
        m_nBodyStyle = ReadI32(pcp);
    mask |= PartChanged(part);
    return true;
}

// Cap styles 1, 2 and 3 select hair modes 1, 2 and 0, where 0 means no hair. Another style keeps
// the current mode.
void CPlayerLook::ApplyHairRule(int32_t capStyle, uint32_t& mask)
{
    int32_t mode = m_nHairMode;
    if (capStyle == 1)
        mode = 1;
    else if (capStyle == 2)
        mode = 2;
    else if (capStyle == 3)
        mode = 0;
    // Hair is reloaded only on a real change. The mode is stored first because SetHair builds its
    // keys from it.
    if (mode != m_nHairMode) {
        m_nHairMode = mode;
        SetHair(m_nHairItem);
        mask |= PartChanged(PART_HAIR);
    }
}

void CPlayerLook::ApplyVisibility(uint32_t& mask)
{
    // Armour that is not of groups 1..10 hides cape, bracer, hands and legs with their halves;
    // the body style hides the halves it covers. A style the table does not cover hides nothing.
    const bool hidden = (m_nState & kLookArmourHidden) != 0;
    // Guards the index into kBodyStyles. Style 1, for example, hides the hand half and shows the
    // leg half, while style 3 hides both.
    const bool styled = m_nBodyStyle >= 0 && m_nBodyStyle <= 4;
    for (int32_t p = PART_CAPE; p <= PART_LEG_HALF; ++p) {
        if (!IsPartPresent(p))
            continue;
        bool shown = !hidden;
        if (p == PART_HAND_HALF && styled)
            shown = shown && kBodyStyles[m_nBodyStyle][0] != 0;
        if (p == PART_LEG_HALF && styled)
            shown = shown && kBodyStyles[m_nBodyStyle][1] != 0;
        const uint32_t before = m_aParts[p].nFlags;
        m_aParts[p].nFlags = shown ? (before | kPartShown) : (before & ~kPartShown);
        // The mask has two bits per part, and a change of visibility sets the upper one: part 11
        // gives 2 << 22, which is bit 23. Parts whose flags did not change add nothing.
        if (m_aParts[p].nFlags != before)
            mask |= 2u << (2 * p);
    }
}

// Reuses the item's keys with only the kind swapped for the half's part number. An item without
// rows for a half loses the old half, and SetEquip ignores the result, so the item still counts as
// put on.
bool CPlayerLook::SetSecondHalf(int32_t kind, const int32_t* pcpKeys, const int32_t* pctKeys, uint32_t& mask)
{
    const int32_t half = kind == PART_HAND ? PART_HAND_HALF : PART_LEG_HALF;
    int32_t pcp2[6], pct2[7];
    std::memcpy(pcp2, pcpKeys, sizeof(pcp2));
    std::memcpy(pct2, pctKeys, sizeof(pct2));
    // The kind sits at index 2 in the model keys and at index 4 in the texture keys.
    pcp2[2] = half;
    pct2[4] = half;
    const CGameTableSet* set = Tables();
    const uint8_t* pcp = set ? FirstEntry(set->m_Pcp.Find6Keys(pcp2)) : nullptr;
    const uint8_t* pct = set ? FirstEntry(set->m_Pct.Find7Keys(pct2)) : nullptr;
    if (pcp && pct)
        return SetPartSkin(half, pcp, pct, mask);
    SetNotPresent(half, mask);
    return false;
}

// Puts one clothing item on the part named by its kind; kinds other than the body and cap..leg are
// refused. Hair, halves and visibility can all depend on the new item, so they are brought up to
// date before the refresh.
bool CPlayerLook::SetEquip(const S_ITEM_ROW& row, int32_t colour)
{
    const int32_t kind = row.anWords[1];
    if (kind != PART_BODY && (kind < PART_CAP || kind > PART_LEG))
        return false;
    const int32_t group = row.anWords[2];
    const int32_t number = row.anWords[3];
    const int32_t variant = row.anWords[4];
    // The group 0 body takes its tone from the character's look byte, and all other items take the
    // colour passed in.
    const int32_t tone = (group == 0 && kind == PART_BODY) ? m_nLookByte : colour;
    const int32_t pcpKeys[6] = {group, variant, kind, number, 0, m_nGender};
    const int32_t pctKeys[7] = {group, m_nGender, number, variant, kind, 0, tone};
    const CGameTableSet* set = Tables();
    const uint8_t* pcp = set ? FirstEntry(set->m_Pcp.Find6Keys(pcpKeys)) : nullptr;
    const uint8_t* pct = set ? FirstEntry(set->m_Pct.Find7Keys(pctKeys)) : nullptr;
    uint32_t mask = 0;
    bool result = true;
    if (pcp && pct) {
        SetPartSkin(kind, pcp, pct, mask);
        if (kind == PART_CAP)
            ApplyHairRule(ReadI32(pcp), mask);
        if (kind == PART_BODY) {
            if (group >= 1 && group <= 10)
                m_nState &= ~kLookArmourHidden;
            else
                m_nState |= kLookArmourHidden;
        }
        if (kind == PART_HAND || kind == PART_LEG)
            SetSecondHalf(kind, pcpKeys, pctKeys, mask);
    } else if (kind == PART_CAP && number == 1) {
        // A cap with number 1 and no rows is accepted as a cap that shows nothing: hair returns to
        // mode 1 and the cap part goes away.
        m_nHairMode = 1;
        SetHair(m_nHairItem);
        SetNotPresent(PART_CAP, mask);
    } else {
        SetNotPresent(kind, mask);
        result = false;
    }
    // Runs after failed loads too, since a part that was just removed must be left out of the
    // visibility pass.
    ApplyVisibility(mask);
    RefreshParts(mask);
    return result;
}

bool CPlayerLook::SetHair(int32_t item)
{
    // Remembered even while hair is hidden, so that a later cap change can bring the same hair
    // back.
    m_nHairItem = item;
    uint32_t mask = PartChanged(PART_HAIR);
    bool result = true;
    // Having no hair is a valid result, so mode 0 still returns true.
    if (m_nHairMode == 0) {
        m_aParts[PART_HAIR].nFlags &= ~kPartPresent;
    } else {
        const int32_t pcpKeys[6] = {999, item, 0, 0, m_nHairMode, m_nGender};
        const int32_t pctKeys[7] = {999, m_nGender, 0, item, 0, m_nHairMode, 0};
        const CGameTableSet* set = Tables();
        const uint8_t* pcp = set ? FirstEntry(set->m_Pcp.Find6Keys(pcpKeys)) : nullptr;
        const uint8_t* pct = set ? FirstEntry(set->m_Pct.Find7Keys(pctKeys)) : nullptr;
        S_PART_RECORD& record = m_aParts[PART_HAIR];
        if (pcp && pct) {
            record.skin = SingleSkin(ReadI32(pcp + 4), ReadI32(pct));
            record.nAttachKind = ATTACH_ROOT;
            record.nFlags |= kPartPresent | kPartShown | kPartHoldsParts;
        } else {
            record.nFlags &= ~kPartPresent;
            result = false;
        }
    }
    RefreshParts(mask);
    return result;
}

bool CPlayerLook::SetFace(int32_t item, int32_t lookByte)
{
    // Faces live in groups from 800 up: item 3 uses group 803, with the look byte as variant and 1
    // as kind.
    const int32_t pcpKeys[6] = {800 + item, lookByte, 1, 0, 0, m_nGender};
    const int32_t pctKeys[7] = {800 + item, m_nGender, 0, lookByte, 1, 0, 0};
    const CGameTableSet* set = Tables();
    const uint8_t* pcp = set ? FirstEntry(set->m_Pcp.Find6Keys(pcpKeys)) : nullptr;
    const uint8_t* pct = set ? FirstEntry(set->m_Pct.Find7Keys(pctKeys)) : nullptr;
    S_PART_RECORD& record = m_aParts[PART_FACE];
    bool result = true;
    if (pcp && pct) {
        record.skin = SingleSkin(ReadI32(pcp + 4), ReadI32(pct));
        record.nAttachKind = ATTACH_ROOT;
        record.nFlags |= kPartPresent | kPartShown | kPartHoldsParts;
    } else {
        record.nFlags &= ~kPartPresent;
        result = false;
    }
    RefreshParts(PartChanged(PART_FACE));
    return result;
}

// Takes either a part slot or a weapon kind in the same argument. Body, hand and leg return to
// their default items, weapon kinds clear the part that carries them, and other slots are emptied.
// Numbers that are neither return true without any change.
bool CPlayerLook::RemoveItem(int32_t slotOrKind, int32_t flag)
{
    uint32_t mask = 0;
    if (slotOrKind == PART_BODY || slotOrKind == PART_HAND || slotOrKind == PART_LEG) {
        const int32_t item = slotOrKind == PART_BODY ? kDefaultBody : slotOrKind == PART_HAND ? kDefaultHand : kDefaultLeg;
        S_ITEM_ROW row;
        if (!GetActorLookTables().FindItemRow(item, row))
            return false;
        // Without the default item's part row there is nothing to put back: the part stays.
        const int32_t pcpKeys[6] = {row.anWords[2], row.anWords[4], row.anWords[1], row.anWords[3], 0, m_nGender};
        const CGameTableSet* set = Tables();
        if (!set || !set->m_Pcp.Find6Keys(pcpKeys))
            return false;
        // Word 5 of the default item's row supplies its colour.
        return SetEquip(row, row.anWords[5]);
    }
    if (IsWeaponKind(slotOrKind)) {
        // These two kinds are carried in the left part, the others in the right.
        if (slotOrKind == 16 || slotOrKind == 25) {
            SetNotPresent(PART_LEFT_WEAPON, mask);
        } else {
            SetNotPresent(PART_RIGHT_WEAPON, mask);
            // Flag 1 also drops the left part, for weapons that fill both hands.
            if (flag == 1)
                SetNotPresent(PART_LEFT_WEAPON, mask);
        }
        RefreshParts(mask);
        return true;
    }
    if (slotOrKind < 0 || slotOrKind >= kMaxParts)
        return true;
    SetNotPresent(slotOrKind, mask);
    if (slotOrKind == PART_CAP) {
        // Without a cap, hair goes back to mode 1. SetHair refreshes the hair itself, so the mask
        // here covers only the cap.
        m_nHairMode = 1;
        SetHair(m_nHairItem);
    }
    RefreshParts(mask);
    return true;
}

// Records the kind before checking the ids, so the kind is known even for a weapon that cannot be
// shown. The link scale depends on GetStance, which reads m_anHandItems, so those must be set
// first.
bool CPlayerLook::SetWeaponPart(int32_t part, const int32_t pcpKeys[6], int32_t kind, int32_t modelId,
                                int32_t textureId, uint32_t& mask)
{
    if (part == PART_RIGHT_WEAPON) {
        m_nRightKind = kind;
        std::memcpy(m_anRightKeys, pcpKeys, sizeof(m_anRightKeys));
        // A copy for OnMotion, which puts it back after a tool motion. With model id 0 the hand is
        // left empty then.
        m_SavedRight = SingleSkin(modelId, textureId);
    } else if (part == PART_LEFT_WEAPON) {
        m_nLeftKind = kind;
    }
    bool result = false;
    S_PART_RECORD& record = m_aParts[part];
    if (modelId != 0 && textureId != 0) {
        record.skin = SingleSkin(modelId, textureId);
        SetWeightedLink(part);
        record.nFlags = (record.nFlags | kPartPresent | kPartShown) & ~kPartHoldsParts;
        result = true;
    } else {
        record.nFlags &= ~kPartPresent;
    }
    mask |= PartChanged(part);
    // A new weapon starts with no visible past, and its visibility is taken from the motion
    // playing now.
    m_nState &= ~kLookWeaponsWereVisible;
    if (WeaponsVisibleInCurrentMotion())
        m_nState |= kLookWeaponsVisible;
    else
        m_nState &= ~kLookWeaponsVisible;
    return result;
}

// While the tool is in the right hand, that part, its kind and the saved skin are all left alone.
void CPlayerLook::ClearWeaponPart(int32_t part, uint32_t& mask)
{
    if (part == PART_LEFT_WEAPON) {
        SetNotPresent(part, mask);
        m_nLeftKind = kNoWeapon;
    } else if (part == PART_RIGHT_WEAPON && !(m_nState & kLookToolInHand)) {
        SetNotPresent(part, mask);
        m_nRightKind = kNoWeapon;
        m_SavedRight = S_SKIN_DESC{};
    }
}

// Ties a weapon to five body nodes with separate position and rotation weights. The record points
// into m_afWeights, so UpdateLinkWeights can change the weights later without linking again.
void CPlayerLook::SetWeightedLink(int32_t part)
{
    // Here the left hand is 0, the reverse of m_anHandItems. The left uses weight sets 0 and 1,
    // the right sets 2 and 3.
    const int32_t hand = part == PART_LEFT_WEAPON ? 0 : 1;
    S_PART_RECORD& record = m_aParts[part];
    record.nAttachKind = ATTACH_WEIGHTED;
    record.nParam1 = 5;
    record.fLinkScale = GetWeaponScale();
    record.pBones = kLinkNodes[hand][m_nGender];
    record.pPositionWeights = m_afWeights[2 * hand];
    record.pRotationWeights = m_afWeights[2 * hand + 1];
    UpdateLinkWeights();
}

// Without a model there is no motion that could hide the weapons, so they count as visible.
bool CPlayerLook::WeaponsVisibleInCurrentMotion() const
{
    if (!m_pModel)
        return true;
    const S_MOTION_STATE& m = m_pModel->m_CurrentMotion;
    return (GetActorLookTables().GetMotionFlags(m.nGroup, m.nId, m.nVariant) & 2) == 0;
}

float CPlayerLook::GetMotionTime() const
{
    if (!m_pModel)
        return 0.0f;
    const CMotionController& controller = m_pModel->GetMotionController();
    // Each pair of controller states reads the clock of one player: 1 and 2 the first, 3 and 4 the
    // second, 5 and 6 the third.
    switch (controller.GetState()) {
    case 1:
    case 2: return controller.GetPlayer(0).m_fCurrentTime;
    case 3:
    case 4: return controller.GetPlayer(1).m_fCurrentTime;
    case 5:
    case 6: return controller.GetPlayer(2).m_fCurrentTime;
    default: return 0.0f;
    }
}

// Works out the link weights for the current motion time from at most three keys. Before the first
// key and after the last the nearest key holds; between two keys the weights are mixed linearly.
// With no usable key the previous weights stay.
void CPlayerLook::UpdateLinkWeights()
{
    const int32_t count = m_nLinkKeyCount;
    if (count <= 0)
        return;
    S_WAPT_RECORD keys[3];
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Found records are packed together, so an id without a record leaves no gap. The count
        // must not pass 3, the size of keys; OnMotion keeps to that.
        if (GetActorLookTables().FindLinkKey(m_anLinkKeys[i], keys[found]))
            ++found;
    }
    if (found == 0)
        return;
    const float t = GetMotionTime();
    const float* sets[4];
    float mixed[4][5];
    auto take = [&sets](const S_WAPT_RECORD& r) {
        sets[0] = r.afA;
        sets[1] = r.afB;
        sets[2] = r.afC;
        sets[3] = r.afD;
    };
    if (found == 1 || t <= keys[0].fPosition) {
        take(keys[0]);
    } else if (t >= keys[found - 1].fPosition) {
        take(keys[found - 1]);
    } else {
        int32_t i = 0;
        // Expects keys in rising position. With keys at 0, 10 and 30 and a time of 15, i stops at
        // 1 and f becomes 5 / 20 = 0.25.
        while (i + 1 < found - 1 && t >= keys[i + 1].fPosition)
            ++i;
        const float span = keys[i + 1].fPosition - keys[i].fPosition;
        const float f = span > 0.0f ? (t - keys[i].fPosition) / span : 0.0f;
        const float* a[4] = {keys[i].afA, keys[i].afB, keys[i].afC, keys[i].afD};
        const float* b[4] = {keys[i + 1].afA, keys[i + 1].afB, keys[i + 1].afC, keys[i + 1].afD};
        for (int s = 0; s < 4; ++s) {
            for (int k = 0; k < 5; ++k)
                mixed[s][k] = a[s][k] + (b[s][k] - a[s][k]) * f;
            sets[s] = mixed[s];
        }
    }
    // Copied because sets points at locals, while the part records keep pointing at m_afWeights.
    for (int s = 0; s < 4; ++s)
        std::memcpy(m_afWeights[s], sets[s], sizeof(m_afWeights[s]));
}

// Kind 16 is excluded because it may fill both parts with a single weapon.
int32_t CPlayerLook::IsDualReady() const
{
    return m_nLeftKind != 16 && IsPartPresent(PART_LEFT_WEAPON) && IsPartPresent(PART_RIGHT_WEAPON) ? 1 : 0;
}

// Decides from the item rows of both hands, not from what is currently shown, except for the
// IsDualReady test.
int32_t CPlayerLook::GetStance() const
{
    IActorLookTables& tables = GetActorLookTables();
    S_ITEM_ROW r, l;
    const bool hasR = tables.FindItemRow(m_anHandItems[0], r);
    const bool hasL = tables.FindItemRow(m_anHandItems[1], l);
    if (hasR && hasL) {
        const int32_t kr = r.anWords[1], kl = l.anWords[1];
        // Two one-handed weapons of stance 2, such as kinds 15 and 22, give the paired stance 3.
        // Any other pair gives 1.
        if (IsWeaponKind(kr) && IsWeaponKind(kl) && GetWeaponStance(kr) == 2 && kl != 25 &&
            GetWeaponStance(kl) == GetWeaponStance(kr))
            return 3;
        return 1;
    }
    if (hasR) {
        const int32_t kr = r.anWords[1];
        if (!IsWeaponKind(kr))
            return 1;
        // One item can fill both hands through its drawn form, and that also counts as a pair.
        if (IsDualReady())
            return 3;
        const int32_t s = GetWeaponStance(kr);
        // Stance 8, which kind 18 has in the table, is not in this list and becomes 1.
        return (s == 2 || s == 4 || s == 5 || s == 6 || s == 7 || s == 9 || s == 10) ? s : 1;
    }
    if (hasL)
        return l.anWords[1] == 16 ? 6 : 1;
    // With no item row for either hand, gender index 1 has its own stance, 10.
    return m_nGender == 1 ? 10 : 1;
}

// Multiplies the model scale, the body's width scale, the stance 5 factor and the gender factor.
// With the first two at 1, stance 5, gender 1 and body type 2 give 1.07 * 0.92 = 0.9844.
float CPlayerLook::GetWeaponScale() const
{
    float scale = m_pModel && m_pModel->m_fModelScale != 0.0f ? m_pModel->m_fModelScale : 1.0f;
    if (const S_BODY_METRICS* metrics = GetMetrics())
        scale *= metrics->fScaleXZ;
    const int32_t stance = GetStance();
    const int32_t bodyType = m_pModel ? m_pModel->m_nBodyType : 0;
    // A body type outside the table scales by 1.
    if (stance == 5 && bodyType >= 0 && bodyType <= 4)
        scale *= kStance5Scale[m_nGender][bodyType];
    return scale * kGenderFactor[m_nGender];
}

// Takes the new motion's link keys, swaps the tool in or out of the right hand and notes whether
// weapons may be seen. A null entry keeps the previous keys.
void CPlayerLook::OnMotion(const S_MOTION_STATE& motion, const S_MOTION_QUERY&, const uint8_t* entry)
{
    if (entry) {
        // Three link keys fit; a larger count in the entry is cut to them.
        const int32_t count = entry[5];
        // Byte 5 is the count and the 16-bit ids follow from byte 6. All three are copied, but
        // only the first m_nLinkKeyCount are used.
        m_nLinkKeyCount = count < 3 ? count : 3;
        for (int32_t i = 0; i < 3; ++i)
            std::memcpy(&m_anLinkKeys[i], entry + 6 + 2 * i, 2);
    }
    uint32_t mask = 0;
    const int32_t action = motion.nGroup;
    if (action == 36 || action == 390 || action == 391) {
        // Going from one tool motion to another changes nothing, as the tool is already linked.
        if (!(m_nState & kLookToolInHand)) {
            m_aParts[PART_RIGHT_WEAPON].skin = SingleSkin(kToolModel, kToolTexture);
            SetWeightedLink(PART_RIGHT_WEAPON);
            m_aParts[PART_RIGHT_WEAPON].nFlags |= kPartPresent | kPartShown;
            m_nState |= kLookToolInHand;
            mask |= PartChanged(PART_RIGHT_WEAPON);
        }
    } else if (m_nState & kLookToolInHand) {
        S_PART_RECORD& right = m_aParts[PART_RIGHT_WEAPON];
        // Leaving the tool motions restores the saved weapon, or empties the hand if there was
        // none. The link is set again because its scale and weights may have changed.
        if (m_SavedRight.nModelId != 0) {
            right.skin = m_SavedRight;
            SetWeightedLink(PART_RIGHT_WEAPON);
            right.nFlags |= kPartPresent | kPartShown;
        } else {
            right.nFlags &= ~kPartPresent;
        }
        if (m_nLeftKind != kNoWeapon && IsPartPresent(PART_LEFT_WEAPON))
            m_aParts[PART_LEFT_WEAPON].nFlags |= kPartShown;
        m_nState &= ~kLookToolInHand;
        mask |= PartChanged(PART_RIGHT_WEAPON) | PartChanged(PART_LEFT_WEAPON);
    }
    RefreshParts(mask);
    // The old visibility must be saved before the new one is written, since Update needs both.
    if (m_nState & kLookWeaponsVisible)
        m_nState |= kLookWeaponsWereVisible;
    else
        m_nState &= ~kLookWeaponsWereVisible;
    if ((GetActorLookTables().GetMotionFlags(motion.nGroup, motion.nId, motion.nVariant) & 2) == 0)
        m_nState |= kLookWeaponsVisible;
    else
        m_nState &= ~kLookWeaponsVisible;
}

// Brings the shown flags in line with the visibility OnMotion recorded, refreshing only when a
// flag changed.
void CPlayerLook::Update(float)
{
    const bool anyShown = IsPartShown(PART_LEFT_WEAPON) || IsPartShown(PART_RIGHT_WEAPON);
    const bool visible = (m_nState & kLookWeaponsVisible) != 0;
    uint32_t mask = 0;
    auto show = [this, &mask](int32_t p, bool on) {
        if (!IsPartPresent(p))
            return;
        const uint32_t before = m_aParts[p].nFlags;
        m_aParts[p].nFlags = on ? (before | kPartShown) : (before & ~kPartShown);
        if (before != m_aParts[p].nFlags)
            mask |= 2u << (2 * p);
    };
    if (anyShown && !visible) {
        show(PART_LEFT_WEAPON, false);
        // The tool stays in the right hand even in a motion that hides weapons.
        if (!(m_nState & kLookToolInHand))
            show(PART_RIGHT_WEAPON, false);
    } else if (!anyShown && visible) {
        const int32_t state = m_pModel ? m_pModel->GetMotionController().GetState() : 0;
        // If the previous motion hid the weapons, they stay hidden while the controller is in
        // states 3..6 and appear on the first update after that.
        if (!(state >= 3 && state <= 6 && !(m_nState & kLookWeaponsWereVisible))) {
            show(PART_LEFT_WEAPON, true);
            show(PART_RIGHT_WEAPON, true);
        }
    }
    if (mask)
        RefreshParts(mask);
    // Motion time moves on between calls, so the weights of shown weapons are worked out anew each
    // time.
    if (IsPartShown(PART_LEFT_WEAPON) || IsPartShown(PART_RIGHT_WEAPON))
        UpdateLinkWeights();
}
