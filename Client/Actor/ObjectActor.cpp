// CObjectActor and its kinds: the commands and cursors they offer, the details and state notices
// they apply, their visibility tests and what they announce when they die.
#include "Client/Actor/ActorClasses.h"

#include <cmath>

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClassRow.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlacedObjects.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/Collision/NearestEdgeVisitor.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/Formats/OgfEntry.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category33.h"

namespace {

// The object tables: the value ids of an object row by variant, and the values of a value id by
// state.
constexpr uint32_t kObjectValueIdTable = 0x3D2260F2u;
constexpr uint32_t kObjectValueTable = 0xA4F55D26u;
// The window controller's commands: show an object's display value, forget the object.
constexpr int32_t kShowObjectValue = 0x6002B;
constexpr int32_t kForgetObjectValue = 0x6002C;
// The highest state with a display value, and the one in which ApplyObjectState makes the actor
// die.
constexpr int32_t kDeadState = 8;
// Id class of the objects that ApplyObjectDetails disables in the map collision manager.
constexpr uint32_t kTrackedObjectClass = 337;

// Both ends count: a range of 5 to 7 accepts 5, 6 and 7.
bool InRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

void SendObjectValueCommand(int32_t subId, int32_t id, int32_t value = 0)
{
    S_TASK_MESSAGE msg(kTaskObjectValues, TASK_KIND_DATA, subId, id, value);
    SendTaskMessage(msg);
}

// The masks are folded only after both are set. A derived constructor calls this again after its
// base has, so the most derived class has the last word.
void SetDetailMasks(CActorDetailTracker& tracker, uint32_t first, uint32_t second)
{
    tracker.SetMask(0, first);
    tracker.SetMask(1, second);
    tracker.FoldMasks();
}

// Unit vector from one point to the other: an offset of (3, 4, 0) gives (0.6, 0.8, 0). Equal
// points give a zero vector instead of a division by zero.
S_VECTOR4 Direction(const S_VECTOR4& from, const S_VECTOR4& to)
{
    S_VECTOR4 d = {to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) {
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    return d;
}

// True when the field's pick ray along the direction hits nothing or hits the actor.
bool PickReachesOrMisses(const S_VECTOR4& direction, int32_t id)
{
    int32_t blockId = 0;
    return GetActorCamera().PickRay(direction, blockId) == 0 || blockId == id;
}

} // namespace

// ---- construction

CObjectActor::CObjectActor(int32_t kind, int32_t id) : CMobileActor(kind, id)
{
    // Both pointers refer to parts of this same object, so they need no release here.
    // CActorKind13_15 later points m_pVisual at its model holder instead.
    m_pState = this;
    m_pVisual = &m_ObjectVisual;
}

CObjectActor::~CObjectActor() = default;

CActorKind9_10::CActorKind9_10(int32_t kind, int32_t id) : CObjectActor(kind, id)
{
    SetDetailMasks(m_Tracker, 0x12F, 0x98D0);
}

CActorKind6::CActorKind6(int32_t kind, int32_t id, bool interactive) : CActorKind9_10(kind, id)
{
    // The offer flags only open the way to a command; GetCursorShape and GetMenuCommands still
    // check state and hostility. Kinds built with false leave both flags as the base set them.
    if (interactive) {
        m_nOffers19 = 1;
        m_nOffers12 = 1;
    }
}

CActorKind11_17::CActorKind11_17(int32_t kind, int32_t id) : CActorKind6(kind, id, false)
{
    SetDetailMasks(m_Tracker, 0x1002F, 0x8A50);
}

CActorKind7::CActorKind7(int32_t id) : CActorKind9_10(7, id)
{
    m_nOffers12 = 1;
    m_nOffers11 = 1;
}

CActorKind4::CActorKind4(int32_t id) : CActorKind9_10(4, id)
{
    m_nOffers19 = 1;
    m_nOffers12 = 1;
    m_nOffers14 = 1;
}

CActorKind13_15::CActorKind13_15(int32_t kind, int32_t id) : CObjectActor(kind, id)
{
    m_nFlags |= ACTOR_FLAG_CHARACTER;
    m_pVisual = &m_ModelVisual;
    // The controller learns its owner before the actor starts to use it.
    m_Controller.SetOwner(this);
    SetActionController(&m_Controller);
    SetDetailMasks(m_Tracker, 0x12C, 0xF8D3);
    m_nOffers19 = 1;
    m_nOffers12 = 1;
    m_nOffers14 = 1;
    m_nOffers13 = 1;
}

// ---- cursor and commands

int32_t CObjectActor::GetCursorShape()
{
    IActorWorld& world = GetActorWorld();
    // The same condition empties the list in GetMenuCommands, so cursor and menu agree.
    if (world.GetCategory33Word() == 1)
        return 1;
    const bool hostile = IsHostile();
    if (world.GetCategory30Phase() != 4 && hostile)
        return 10;
    // This is the test for command 14 in GetMenuCommands; it comes before the check for command 19
    // and does not look at hostility.
    if (m_nOffers14 && m_nVariant == 1 && InRange(m_nObjectState, 5, 8))
        return 12;
    // Shape 11 goes with command 19: a non-hostile actor that offers it, in states 2 to 4. All
    // remaining cases get shape 12.
    if (!m_nOffers19 || hostile || !InRange(m_nObjectState, 2, 4))
        return 12;
    return 11;
}

bool CObjectActor::OffersCommand12() const
{
    if (!m_nOffers12 || IsHostile())
        return false;
    if (m_nObjectState == 6 || m_nObjectState == 7)
        return true;
    // State 5 needs more than 6 and 7 do: the actor must be the target in slot 0 and its first
    // gauge must not be full. A gauge of 80 out of 100 qualifies, 100 out of 100 does not.
    return m_nObjectState == 5 && GetActorWorld().GetTargetId(0) == GetId() && m_nGauge1 < m_nGauge1Max;
}

bool CObjectActor::OffersCommand13() const
{
    if (!m_nOffers13 || !InRange(m_nObjectState, 5, 7))
        return false;
    IActorWorld& world = GetActorWorld();
    const CActor* own = world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId()));
    // The own player must be present in the world and share this actor's second variant; without
    // an own player the command is not offered.
    return own && own->m_nSecondVariant == m_nSecondVariant;
}

// Writes the codes in a fixed order and returns their number, 0 for a null array. The array needs
// room for five: a non-hostile actor in states 5 to 7 can get 11, 22, 12 and 13 plus one code by
// kind or id class. The array's size is not checked here.
int32_t CObjectActor::GetMenuCommands(int32_t* codes)
{
    IActorWorld& world = GetActorWorld();
    if (!codes || world.GetCategory33Word() == 1)
        return 0;
    const bool hostile = IsHostile();
    const bool usable = InRange(m_nObjectState, 5, 7);
    int32_t n = 0;
    if (world.GetCategory30Phase() != 4 && hostile)
        codes[n++] = 1;
    if (m_nOffers11 && !hostile && usable)
        codes[n++] = 11;
    if (m_nOffers22 && !hostile && usable)
        codes[n++] = 22;
    if (OffersCommand12())
        codes[n++] = 12;
    if (m_nOffers19 && !hostile && InRange(m_nObjectState, 2, 4))
        codes[n++] = 19;
    // Command 14 ends the list, so command 13 and the codes by kind or id class are not added
    // after it. A non-hostile actor in state 6 that offers 12 and 14 ends with those two.
    if (m_nOffers14 && m_nVariant == 1 && InRange(m_nObjectState, 5, 8)) {
        codes[n++] = 14;
        return n;
    }
    if (OffersCommand13())
        codes[n++] = 13;
    const uint32_t idClass = GetActorIdClass(static_cast<uint32_t>(GetId()));
    // One code at most comes from this chain, and kind 12 wins over the id class.
    if (GetKind() == 12)
        codes[n++] = 18;
    else if (GetKind() == 18 || idClass == 327)
        codes[n++] = 16;
    else if (idClass == 328)
        codes[n++] = 17;
    return n;
}

// Looks the value up in two steps: the class key's row gives a value id in a column chosen by
// variant, and that id's row gives the value in a column chosen by state. Variant 3 in state 5
// reads column 2, then column 3. Any failed step returns 0, which ShowDisplayValue takes as
// nothing to show.
int32_t CObjectActor::GetDisplayValue() const
{
    const CTableRowRef object = FindRegisteredRow(kObjectValueIdTable, m_nClassKey);
    if (!object.IsValid())
        return 0;
    int32_t column = -1;
    if (GetActorWorld().GetCategory30Kind() == 2) {
        // Second variants 0, 1 and 2 read columns 0, 4 and 5, while variants 1 to 4 of the other
        // branch read columns 0 to 3.
        static const int32_t s_aBySecondVariant[] = {0, 4, 5};
        if (InRange(m_nSecondVariant, 0, 2))
            column = s_aBySecondVariant[m_nSecondVariant];
    } else if (InRange(m_nVariant, 1, 4)) {
        column = m_nVariant - 1;
    }
    if (column < 0)
        return 0;
    const int32_t valueId = object.GetInt(column);
    // An id of -1 marks a variant without values.
    if (valueId == -1)
        return 0;
    const CTableRowRef values = FindRegisteredRow(kObjectValueTable, valueId);
    // States 2 to 8 map to columns 0 to 6; the check keeps the subtraction below from leaving that
    // range.
    if (!values.IsValid() || !InRange(m_nObjectState, 2, kDeadState))
        return 0;
    return values.GetInt(m_nObjectState - 2);
}

void CObjectActor::ShowDisplayValue() const
{
    if (const int32_t value = GetDisplayValue())
        SendObjectValueCommand(kShowObjectValue, GetId(), value);
}

// ---- details, state and leaving

void CObjectActor::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    CMobileActor::ApplyObjectDetails(reply, changed);
    if (reply.status != 1)
        return;
    // Each Has test guards one group of fields, so a reply that lacks a group leaves the stored
    // values untouched.
    if (reply.Has(3)) {
        m_nModelKey = static_cast<uint16_t>(reply.r1);
        m_nClassKey = static_cast<uint16_t>(reply.r2);
    }
    if (reply.Has(5))
        m_nTargetable = reply.q3 & 1;
    if (reply.Has(6))
        m_nObjectState = reply.mode;
    // The reply carries one byte for the extra value.
    if (reply.Has(10))
        m_nExtraValue = reply.marked;
    // Replies may be partial; the display value, effect and model wait until the details count as
    // loaded.
    if (!AreDetailsLoaded())
        return;
    ShowDisplayValue();
    // In state 1 a non-hostile object shows an effect, and the return keeps a model from being
    // created. ApplyObjectState creates the model when the state moves on.
    if (m_nObjectState == 1) {
        if (!IsHostile() && m_pVisual)
            m_pVisual->StartStateEffect(*this, static_cast<uint16_t>(reply.r3), static_cast<uint16_t>(reply.r4));
        return;
    }
    // The model is created once; later replies find it present and do not set changed here.
    if (m_pVisual && !m_pVisual->HasModel()) {
        m_pVisual->Create(*this);
        changed = 1;
    }
    if (GetActorIdClass(static_cast<uint32_t>(GetId())) == kTrackedObjectClass && m_nCollisionShape != 0)
        g_MapCollisionManager.DisableObject(GetId());
}

void CObjectActor::ApplyObjectState(const S_NTF_153_6& notice)
{
    // A notice that arrives before the details is dropped whole, the state included.
    if (!AreDetailsLoaded())
        return;
    const int32_t old = m_nObjectState;
    m_nObjectState = notice.state;
    if (!m_pVisual)
        return;
    // Leaving state 1 ends its effect, creates the model that was held back and makes the actor
    // active in the world. Every other change, including one into state 1, goes to the visual
    // holder.
    if (old == 1 && m_nObjectState != 1) {
        m_pVisual->StopStateEffect(*this);
        if (!m_pVisual->HasModel())
            m_pVisual->Create(*this);
        GetActorWorld().AddWorldActiveActor(this);
    } else {
        // Object actors' holders are object holders (kinds 13 to 15 hold a model holder that
        // derives from them).
        static_cast<CObjectVisual*>(m_pVisual)->ApplyState(*this, *this);
    }
    if (m_nObjectState == kDeadState && AsActorKindsExcept5_8_11_12(this))
        Die(nullptr);
    // ApplyState and Die above still see the old variant. The new one must be in place before
    // ShowDisplayValue, which may choose its column by it.
    m_nVariant = notice.variant;
    // Forgetting comes first, so when the new state has no value the old one does not stay on
    // show.
    SendObjectValueCommand(kForgetObjectValue, GetId());
    ShowDisplayValue();
}

void CObjectActor::RemoveFromView(int32_t& done)
{
    CMobileActor::RemoveFromView(done);
    if (!AreDetailsLoaded())
        SendObjectValueCommand(kForgetObjectValue, GetId());
}

void CObjectActor::Leave(int32_t& deleteIt)
{
    CMobileActor::Leave(deleteIt);
    if (m_pVisual) {
        // The effect is stopped even without a model, since in state 1 the object may have only
        // the effect.
        m_pVisual->StopStateEffect(*this);
        if (m_pVisual->HasModel())
            m_pVisual->Release(*this, 1);
    }
    SendEffectCommand(68, GetId());
    SendObjectValueCommand(kForgetObjectValue, GetId());
}

int32_t CObjectActor::HasVisibleModel()
{
    // Built parts are not enough: the state may place no model, or the model set may be missing.
    const IPlacedObjects& objects = GetPlacedObjects();
    // One placed part with a model is enough; an empty part list gives 0.
    for (const S_PLACED_PART& part : m_PlacedParts)
        if (objects.HasPlacedModel(part.nHandle))
            return 1;
    return 0;
}

void CObjectActor::SendDeathEffect(int32_t effect) const
{
    S_TASK_MESSAGE msg;
    // Nothing is sent when the command cannot be built.
    if (MakeEffectCommand63(GetId(), effect, 0, msg))
        SendTaskMessage(msg);
}

void CActorKind7::Die(CActor* killer)
{
    CActiveActor::Die(killer);
    SendDeathEffect(1006);
}

void CActorKind4::Die(CActor* killer)
{
    CActiveActor::Die(killer);
    SendDeathEffect(1008);
}

void CActorKind12::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    // The byte is stored before the base call, because that call may create the visual, which then
    // finds it already set.
    if (reply.status == 1 && reply.Has(16))
        m_nKind12Byte = reply.q9;
    CObjectActor::ApplyObjectDetails(reply, changed);
}

void CActorKind4::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    // Taken before the base call, so the event fires only for the reply that brings the model into
    // being and not for later ones.
    const bool hadModel = m_pVisual && m_pVisual->HasModel();
    CObjectActor::ApplyObjectDetails(reply, changed);
    if (!hadModel && m_pVisual && m_pVisual->HasModel()) {
        // The object id is set before the event fires, so a listener can already read it.
        GetActorWorld().SetCategory30ObjectId(GetId());
        g_EventBus.Fire(kEventCategory30ObjectShown, 0);
    }
}

// ---- visibility

bool CObjectActor::GetRaisedPoint(S_VECTOR4& point) const
{
    IPlacedObjects& objects = GetPlacedObjects();
    if (!objects.HasGeometryResource())
        return false;
    // Without a shape box the point lies 1 above the position. A box from y 0 to 4 gives half its
    // height plus 1, which is 3; fabs allows for corners in either order.
    float height = 1.0f;
    float boxMin[3];
    float boxMax[3];
    if (GetShapeBox(boxMin, boxMax))
        height = std::fabs(boxMax[1] - boxMin[1]) * 0.5f + 1.0f;
    point = m_vPosition;
    point.y += height;
    point.w = 1.0f;
    return true;
}

bool CObjectActor::GetShapeBox(float boxMin[3], float boxMax[3]) const
{
    size_t size = 0;
    const uint8_t* bytes = GetPlacedObjects().FindGeometryEntry(m_nModelKey, size);
    // A model key without a geometry entry gives false and leaves the corners unread.
    return bytes && COgfEntry(bytes, size).GetBoxCorners(boxMin, boxMax);
}

int32_t CObjectActor::IsPointVisibleFromCamera(const S_VECTOR4& point) const
{
    const IActorCamera& camera = GetActorCamera();
    if (!camera.HasCamera())
        return 0;
    const S_VECTOR4 eye = camera.GetEye();
    // Terrain between the eye and the point hides it, whatever the pick ray would find.
    if (GetMapCollision().IntersectTerrainGrid(eye, point, nullptr))
        return 0;
    return PickReachesOrMisses(Direction(eye, point), GetId()) ? 1 : 0;
}

int32_t CObjectActor::IsPointInLineOfSight(const S_VECTOR4& point) const
{
    CActorModel* own = g_ActorTask.FindPlayerModel();
    if (!own)
        return 0;
    S_VECTOR4 eye;
    own->GetReferencePoint(eye);
    int32_t blockId = 0;
    // Here the ray must hit this very actor. A ray that hits nothing counts as blocked, unlike in
    // IsPointVisibleFromCamera.
    return GetActorCamera().PickRay(Direction(eye, point), blockId) != 0 && blockId == GetId() ? 1 : 0;
}

int32_t CObjectActor::IsVisibleFromCamera()
{
    S_VECTOR4 point;
    return GetRaisedPoint(point) ? IsPointVisibleFromCamera(point) : 0;
}

int32_t CObjectActor::IsInLineOfSight()
{
    S_VECTOR4 point;
    if (!g_ActorTask.FindPlayerModel() || !GetRaisedPoint(point))
        return 0;
    return IsPointInLineOfSight(point);
}

int32_t CActorKind11_17::IsInLineOfSight()
{
    if (!g_ActorTask.FindPlayerModel())
        return 0;
    // Ids with both top bits set pass without a ray test, as long as the player model exists:
    // 0xC0000005 passes, 0x80000005 goes on to the base test.
    if ((static_cast<uint32_t>(GetId()) & 0xC0000000u) == 0xC0000000u)
        return 1;
    return CObjectActor::IsInLineOfSight();
}

// Tests of this kind aim at the block edge point nearest to the given actor instead of a point
// above the centre. A negative best distance means the query found no edge, and the point is then
// left unset.
bool CActorKind4::FindNearestBlockPoint(const CActor& own, S_VECTOR4& point) const
{
    CNearestEdgeVisitor visitor;
    visitor.m_vCentre = own.m_vPosition;
    g_MapCollisionManager.QueryBlock(visitor, GetId(), 0);
    if (visitor.m_fBestDistance < 0.0f)
        return false;
    point = visitor.m_vBestPoint;
    point.w = 1.0f;
    return true;
}

int32_t CActorKind4::IsVisibleFromCamera()
{
    if (!GetActorCamera().HasCamera())
        return 0;
    IActorWorld& world = GetActorWorld();
    const CActor* own = world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId()));
    S_VECTOR4 point;
    // The point is the one nearest to the own player, yet it is tested from the camera's eye.
    if (!own || !FindNearestBlockPoint(*own, point))
        return 0;
    return IsPointVisibleFromCamera(point);
}

int32_t CActorKind4::IsInLineOfSight()
{
    IActorWorld& world = GetActorWorld();
    const CActor* own = world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId()));
    S_VECTOR4 point;
    if (!own || !FindNearestBlockPoint(*own, point))
        return 0;
    if (GetMapCollision().IntersectTerrainGrid(own->m_vPosition, point, nullptr))
        return 0;
    // The ray starts at the own player's position, not at the model's reference point, and a ray
    // that hits nothing counts as clear, unlike in the base class.
    return PickReachesOrMisses(Direction(own->m_vPosition, point), GetId()) ? 1 : 0;
}
