/*
 * Builds and updates the model of a placed object from its type word, its level and its state.
 * Setup turns the type word into a kind, finds a body row for kind and level, hands a look made
 * from that row to SetLook, then fills the parts: 0 the main piece, 1 the state piece, 2 the
 * carried piece. Later changes come through SetLevel and SetState, which share m_nLevel, m_nState
 * and m_nTypeWord. Setup must have succeeded first, since SetLevel takes the kind from the look.
 */
#include "Client/Actor/Models/ObjectModel.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/GameTableSet.h"

#include <cstring>
#include <new>

namespace {
constexpr int32_t kObjectModelType = 4;
constexpr uint32_t kObjectRowTable = 0xF5BD1197u;

// The three object kinds in table order.
constexpr int32_t kKinds[3] = {1, 3, 10};
// Level to body row key: levels 3 and 5 have no key of their own and use those of 2 and 4.
constexpr int32_t kLevelKeys[CObjectModel::kLevels] = {0, 1, 2, 2, 4, 4, 6, 7};

struct S_PIECE {
    int32_t nModel;
    int32_t nTexture;
};
// Model part 0 by kind and level: the main piece (0: none).
constexpr S_PIECE kMainPieces[3][CObjectModel::kLevels] = {
    {{0, 0},
     {0x01010230, 0x010201EE},
     {0x01010232, 0x010201EF},
     {0x01010232, 0x010201EF},
     {0x01010234, 0x010201F0},
     {0x01010234, 0x010201F0},
     {0x01010237, 0x010201F2},
     {0x0101023A, 0x010201F4}},
    {{0, 0},
     {0x01010248, 0x010201FC},
     {0x0101024A, 0x010201FD},
     {0x0101024A, 0x010201FD},
     {0x0101024C, 0x010201FE},
     {0x0101024C, 0x010201FE},
     {0x0101024F, 0x01020200},
     {0x01010252, 0x01020202}},
    {{0, 0},
     {0x01010323, 0x010201C4},
     {0x01010323, 0x010201C4},
     {0x01010323, 0x010201C4},
     {0x01010323, 0x010201C4},
     {0x01010323, 0x010201C4},
     {0x01010323, 0x010201C4},
     {0x01010323, 0x010201C4}},
};
// Model part 1 by kind for levels 4, 5 and 6: the state piece and its texture in state 2 (the other
// states have no texture). Kind 10 has none.
constexpr S_PIECE kStatePieces[3][3] = {
    {{0x01010235, 0x0102003F}, {0x01010235, 0x0102003F}, {0x01010238, 0x0102003E}},
    {{0x0101024D, 0x0102003F}, {0x0101024D, 0x0102003F}, {0x01010250, 0x0102003F}},
    {{0, 0}, {0, 0}, {0, 0}},
};
// Indexed by kind row; Setup copies the row into the first word of each m_anPairs entry and zeroes
// the second.
constexpr int32_t kPairWords[3][5] = {{5, 6, 7, 8, 9}, {6, 7, 8, 9, 10}, {-1, -1, -1, -1, -1}};

// The kinds' table row: 0, 1, 2, or -1 for no kind.
int32_t KindRow(int32_t kind)
{
    for (int32_t i = 0; i < 3; ++i)
        if (kKinds[i] == kind)
            return i;
    return -1;
}

// The first element of a tagged-table row when it holds at least size bytes.
const uint8_t* FirstElement(const CTaggedTableLeaf* leaf, uint32_t size)
{
    if (!leaf || leaf->GetElementSize() < size || leaf->GetElementCount() == 0)
        return nullptr;
    return leaf->GetElement(0);
}

int32_t ReadI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace

// The template number is the object's kind, which SetLevel reads back. The part set points into
// this look's own m_aParts, so the look must stay where it was allocated.
CObjectLook::CObjectLook(int32_t templateNumber)
{
    m_nModelType = kObjectModelType;
    m_nGender = 0;
    m_nTemplate = templateNumber;
    m_Set.nPartCount = kPartCount;
    m_Set.pParts = m_aParts;
}

void CObjectLook::SetOwner(CObjectModel* model)
{
    m_pModel = model;
    m_pObjectModel = model;
}

// Keeps the pointer rather than a copy, so the row must outlive its use here. The base skin is
// reset first, leaving the model id as its one explicit value.
void CObjectLook::SetBaseRow(const uint8_t* row, uint16_t modelId)
{
    m_Set.pBaseRow = row;
    m_Set.baseSkin = S_SKIN_DESC{};
    m_Set.baseSkin.nModelId = modelId;
}

void CObjectLook::SetWeaponShown(int32_t shown)
{
    if (m_pObjectModel)
        m_pObjectModel->SetAttachedPartShown(shown);
}

CObjectModel::CObjectModel(int32_t actorId, int32_t modelKind, int32_t factoryWord, int32_t typeWord)
    : CActorModel(actorId, modelKind), m_nFactoryWord(factoryWord), m_nTypeWord(typeWord)
{
}

// The carried piece may hang from a node of the body, so it is unlinked and released here, while
// the body member still exists.
CObjectModel::~CObjectModel()
{
    if (CDeferredAttachment* carried = GetPart(2)) {
        if (carried->HasModel()) {
            Unlink(*carried);
            carried->ReleaseResources();
        }
    }
}

// Looks at the low 16 bits only: 0x000100F5 counts as 245 and gives kind 1. Zero means the word is
// not one of the three object types.
int32_t CObjectModel::KindOfType(int32_t typeWord)
{
    switch (static_cast<uint16_t>(typeWord)) {
    case 245: return 1;
    case 247: return 3;
    case 1658: return 10;
    default: return 0;
    }
}

int32_t CObjectModel::LevelKey(int32_t level)
{
    return level >= 0 && level < kLevels ? kLevelKeys[level] : -1;
}

// On false, model and texture are left untouched, so callers set their own defaults. Level 0
// always fails because its table entries are 0.
bool CObjectModel::FindMainPiece(int32_t kind, int32_t level, int32_t& model, int32_t& texture)
{
    const int32_t row = KindRow(kind);
    if (row < 0 || level < 0 || level >= kLevels || kMainPieces[row][level].nModel == 0)
        return false;
    model = kMainPieces[row][level].nModel;
    texture = kMainPieces[row][level].nTexture;
    return true;
}

// Only levels 4 to 6 have entries, hence the index level - 4. Kind 1 at level 6 gives model
// 0x01010238, with texture 0x0102003E in state 2 and texture 0 in other states.
bool CObjectModel::FindStatePiece(int32_t kind, int32_t level, int32_t state, int32_t& model, int32_t& texture)
{
    const int32_t row = KindRow(kind);
    if (row < 0 || level < 4 || level > 6 || kStatePieces[row][level - 4].nModel == 0)
        return false;
    model = kStatePieces[row][level - 4].nModel;
    texture = state == 2 ? kStatePieces[row][level - 4].nTexture : 0;
    return true;
}

// The size check in FirstElement lets callers read a whole S_BODY_METRICS from the result. Null
// when the table set is absent or no fitting row exists.
const uint8_t* CObjectModel::FindBodyRow(int32_t kind, int32_t key)
{
    const CGameTableSet* set = GetActorLookTables().GetTableSet();
    if (!set)
        return nullptr;
    const int32_t keys[4] = {kind, kObjectModelType, 0, key};
    return FirstElement(set->m_Skt.Find4Keys(keys), sizeof(S_BODY_METRICS));
}

// Also hides the part, so whoever links it again must set m_nShown back to 1.
void CObjectModel::Unlink(CDeferredAttachment& part)
{
    part.m_nShown = 0;
    part.Unlink();
}

// Returns 1 when the body was set and 0 otherwise. A failure can come late: the fields assigned
// before it keep their new values.
int32_t CObjectModel::Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                            int32_t shapeWeight)
{
    m_nSetupFlags = flags;
    m_nScale = scale;
    m_nBodyType = bodyType;
    m_nShapeWeight = shapeWeight;
    (void)bodyShapes;
    const uint32_t idClass = GetActorIdClass(static_cast<uint32_t>(actor.GetId()));
    CObjectActor* object = AsObjectActor(&actor);
    if (idClass < 324 || idClass > 326 || !object)
        return 0;
    // The object's model key is its type word; its class key names its row of the object table.
    m_nTypeWord = object->m_nModelKey;
    const int32_t kind = KindOfType(m_nTypeWord);
    if (kind == 0)
        return 0;
    if (const CDataTable* table = g_DataTableRegistry.GetTable(kObjectRowTable)) {
        const int32_t key[1] = {static_cast<int32_t>(object->m_nClassKey)};
        // The key array holds a single value, so a table with another number of key columns is not
        // searched. Without a row the sound kinds and materials stay as they were.
        const CTableRowRef row = table->GetKeyColumnCount() == 1 ? table->FindRow(key) : CTableRowRef();
        if (row.IsValid()) {
            m_anHitSoundKinds[0] = row.GetInt(9);
            m_anHitSoundKinds[1] = row.GetInt(10);
            m_anMaterials[0] = static_cast<uint16_t>(m_anHitSoundKinds[0]);
            m_anMaterials[1] = static_cast<uint16_t>(m_anHitSoundKinds[1]);
        }
    }
    SetLightContext(static_cast<uint32_t>(flags));
    SetScale(scale);

    // The level: one below the object's state, at least 1, lowered to the highest level that
    // has a body row.
    int32_t level = object->m_nObjectState - 1;
    if (level < 1)
        level = 1;
    const uint8_t* row = nullptr;
    // State 6 starts at level 5; if that has no row but level 4 does, the object becomes level 4.
    // States 0 to 2 all start at level 1 and may drop to 0.
    for (; level >= 0; --level)
        if ((row = FindBodyRow(kind, level)) != nullptr)
            break;
    if (!row)
        return 0;
    m_nLevel = level;

    CObjectLook* look = new (std::nothrow) CObjectLook(kind);
    if (!look)
        return 0;
    look->SetOwner(this);
    uint16_t bodyModel;
    std::memcpy(&bodyModel, row, 2);
    look->SetBaseRow(row, bodyModel);
    // Stored before SetCarriedPiece runs, which passes the trail values to this look.
    m_pObjectLook = look;
    // The body is set at once; the three parts start empty and hidden.
    const bool bodySet = SetLook(look);
    for (int32_t i = 0; i < CObjectLook::kPartCount; ++i)
        if (CDeferredAttachment* part = GetPart(i))
            part->m_nShown = 0;
    if (!bodySet)
        return 0;

    SetMainPiece(kind, level);
    // Cannot be -1 here: KindOfType gave 1, 3 or 10, and each of these has a row.
    const int32_t row5 = KindRow(kind);
    for (int32_t i = 0; i < 5; ++i) {
        m_anPairs[i][0] = kPairWords[row5][i];
        m_anPairs[i][1] = 0;
    }
    if (kind == 1)
        SetCarriedPiece();
    return 1;
}

// Does nothing when the table has no piece for the level, so part 0 then keeps what it had. A
// linked part is taken off before its model is replaced.
void CObjectModel::SetMainPiece(int32_t kind, int32_t level)
{
    CDeferredAttachment* part = GetPart(0);
    int32_t model = 0, texture = 0;
    if (!part || kind >= 11 || level >= kLevels || !FindMainPiece(kind, level, model, texture))
        return;
    if (part->GetParentLink())
        Unlink(*part);
    part->SetModelWithCloth(model);
    part->SetTextureDefaultQuality(texture);
    part->LinkToRoot(&m_Body);
    part->m_nShown = 1;
}

void CObjectModel::SetCarriedPiece()
{
    CDeferredAttachment* part = GetPart(2);
    const CGameTableSet* set = GetActorLookTables().GetTableSet();
    if (!part || !set)
        return;
    const int32_t pcpKeys[6] = {999, 1, 40, 1, 0, 0};
    const int32_t pctKeys[7] = {999, 0, 1, 1, 40, 0, 0};
    // The model number is read at offset 4, so the element must hold 8 bytes; the texture number
    // below sits at offset 0 and needs 4.
    const uint8_t* pcp = FirstElement(set->m_Pcp.Find6Keys(pcpKeys), 8);
    const uint8_t* pct = FirstElement(set->m_Pct.Find7Keys(pctKeys), 4);
    int32_t trailModel = 0, trailTexture = 0;
    if (pcp) {
        trailModel = ReadI32(pcp + 4);
        part->SetModel(kModelFileBase + (trailModel & 0xFFFF));
    }
    if (pct) {
        trailTexture = ReadI32(pct);
        part->SetTexture(kTextureFileBase + (trailTexture & 0xFFFF), 0);
    }
    // The carried piece waits unlinked until the look shows it.
    part->m_nShown = 0;
    // The look receives the full table values, while the files above are chosen by their low 16
    // bits; a missing row passes 0.
    if (m_pObjectLook)
        m_pObjectLook->SetTrail(trailModel, trailTexture);
}

void CObjectModel::GetCenterOffset(S_VECTOR4& out) const
{
    out = {0.0f, 0.0f, 0.0f, 1.0f};
}

int32_t CObjectModel::UpdateParts(float dt, S_RENDER_SCRATCH& arena)
{
    return CPartedModel::UpdateParts(dt, arena);
}

// The object's position raised by the height of the main piece's box: a box from y = -1 to 3 adds
// 4. Without a model or box it is the plain position.
void CObjectModel::GetReferencePoint(S_VECTOR4& out) const
{
    float height = 0.0f;
    const CDeferredAttachment* part = GetPart(0);
    S_VECTOR4 lo, hi;
    if (part && part->HasModel() && part->GetModelBox(lo, hi))
        height = hi.y - lo.y;
    out = {m_vPosition.x, m_vPosition.y + height, m_vPosition.z, 1.0f};
}

// The effect mode doubles as the object state, so mode 1 takes the state piece off.
void CObjectModel::SetObjectEffect(int32_t code, int32_t mode)
{
    CActorModel::SetObjectEffect(code, mode);
    SetState(m_nTypeWord, mode);
}

// State 1 means no state piece. The word and state are recorded even when part 1 is absent or the
// level has no piece, so SetLevel can apply them again later.
void CObjectModel::SetState(int32_t typeWord, int32_t state)
{
    m_nTypeWord = typeWord;
    m_nState = state;
    CDeferredAttachment* part = GetPart(1);
    if (!part)
        return;
    int32_t model = 0, texture = 0;
    if (state != 1 && m_nLevel < kLevels && FindStatePiece(KindOfType(typeWord), m_nLevel, state, model, texture)) {
        if (part->GetParentLink())
            Unlink(*part);
        part->SetModelWithCloth(model);
        part->SetTextureDefaultQuality(texture);
        part->LinkToRoot(&m_Body);
        part->m_nShown = 1;
        return;
    }
    // No piece for this state or level: a linked one is removed and its resources released, since
    // a later state loads its model anew.
    if (part->GetParentLink()) {
        Unlink(*part);
        part->ReleaseResources();
    }
}

// Returns the kind, or 0 when there is no look or no body row. Unlike Setup it does not search
// lower levels but maps the level through LevelKey, so level 5 uses row key 4.
int32_t CObjectModel::SetLevel(int32_t level)
{
    // Set before the row lookup, so the new level stays even when 0 is returned; the SetState
    // calls below choose their piece by it.
    m_nLevel = level;
    const int32_t kind = m_pObjectLook ? m_pObjectLook->GetTemplate() : 0;
    const uint8_t* row = m_pObjectLook ? FindBodyRow(kind, LevelKey(level)) : nullptr;
    if (!row)
        return 0;
    uint16_t bodyModel;
    std::memcpy(&bodyModel, row, 2);
    m_pObjectLook->SetBaseRow(row, bodyModel);
    // The state piece comes off while the body changes and is put back for the kept state.
    const int32_t kept = m_nState;
    SetState(m_nTypeWord, 1);
    m_Body.SetModelWithCloth(kModelFileBase + bodyModel);
    SetState(m_nTypeWord, kept);
    SetMainPiece(kind, level);
    return kind;
}

// Repeated calls with the same flag change nothing, as the parent link tells whether the piece is
// on. Hiding keeps its model loaded, so showing it again only needs the link to the carry node.
void CObjectModel::SetAttachedPartShown(int32_t flag)
{
    CDeferredAttachment* part = GetPart(2);
    if (!part)
        return;
    if (flag) {
        if (!part->GetParentLink()) {
            part->LinkToNode(&m_Body, kCarryNode);
            part->m_nShown = 1;
        }
    } else if (part->GetParentLink()) {
        Unlink(*part);
    }
}
