/*
 * Applies the server's detail replies to an actor and refreshes the two distances by which actors
 * are sorted. A reply carries flag bits, and a field whose bit is clear keeps its old value.
 * Replies, requests and rearming all pass through the tracker. Update writes the camera depth and
 * the reference distance that the two predicates at the end compare, so a sort is only as fresh as
 * the last Update.
 */
#include "Client/Actor/Actor.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/Base/TaskMessage.h"

#include <cmath>

CActor::CActor(int32_t kind, int32_t id) : m_Tracker(static_cast<uint32_t>(id)), m_nKind(kind), m_nId(id) {}

CActor::~CActor()
{
    // The companions belong to their owners; the pointers are only forgotten.
    m_pState = nullptr;
    m_pVisual = nullptr;
}

void CActor::UpdateCameraDepth()
{
    // When the projection fails, the depth of the last successful call stays, so the sort key is
    // then an old one.
    float depth = 0.0f;
    if (GetActorWorld().ProjectCameraDepth(m_vPosition, depth))
        m_fCameraDepth = depth;
}

void CActor::Update(float, CActor& reference)
{
    UpdateCameraDepth();
    m_fReferenceDistance = DistanceTo(reference);
}

void CActor::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    // The tracker hears of a failed reply too, so this comes before the early return; any status
    // but 1 is passed on as 0.
    m_Tracker.OnReply(reply.serial, reply.status == 1 ? 1 : 0);
    if (reply.status != 1) {
        changed = 0;
        return;
    }
    if (reply.Has(0))
        Vec4FromMilli(&m_vPosition, reply.x, reply.y, reply.z);
    if (reply.Has(1))
        m_nHeading = static_cast<int8_t>(reply.q1);
    if (reply.Has(2)) {
        // A negative length counts as 0, so SetFromParts never gets one.
        const int length = reply.name.length < 0 ? 0 : reply.name.length;
        m_Name.SetFromParts(reply.name.text, length, "", 0);
    }
    if (reply.Has(4))
        m_nVariant = reply.sideValue;
    if (reply.Has(9))
        m_nDetailValue = reply.objectId;
    if (reply.Has(11))
        m_nRelation = reply.relation;
    if (reply.Has(15))
        m_nSecondVariant = reply.sideNumber;
    // The marker byte comes with every successful reply, whatever its flags; the bit-10 byte
    // of the same name is the object actor's own value and does not decide this bit.
    if (reply.q11 != 0)
        m_nFlags |= ACTOR_FLAG_MARKED;
    else
        m_nFlags &= ~ACTOR_FLAG_MARKED;
}

void CActor::ApplyCharacterDetails(const S_RES_2_75& reply, int32_t&)
{
    m_Tracker.OnReply(reply.serial, reply.status == 1 ? 1 : 0);
    if (reply.Has(2)) {
        const int first = reply.nameFirst.length < 0 ? 0 : reply.nameFirst.length;
        const int second = reply.nameSecond.length < 0 ? 0 : reply.nameSecond.length;
        m_Name.SetFromParts(reply.nameFirst.text, first, reply.nameSecond.text, second);
    }
    if (reply.Has(13))
        m_nVariant = reply.value13;
    if (reply.Has(12))
        m_nRelation = reply.relation;
    if (reply.Has(14))
        m_nSecondVariant = reply.value14;
}

void CActor::RefreshDetails(int32_t& changed)
{
    changed = 0;
    m_Tracker.SendRequests();
}

void CActor::RemoveFromView(int32_t& done)
{
    m_Tracker.RearmSecond();
    // Ids with both top bits set stop here: 0xC0000001 leaves `done` untouched, while 0x80000001
    // goes on. The tracker has been rearmed in either case.
    if ((static_cast<uint32_t>(m_nId) & 0xC0000000u) == 0xC0000000u)
        return;
    if (!m_pVisual)
        return;
    if (m_pVisual->HasModel())
        m_pVisual->Release(*this, 1);
    // The effects bound to the actor end.
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 68, m_nId);
    SendTaskMessage(msg);
    done = 1;
}

void CActor::SetIndex(uint16_t index)
{
    m_nIndex = index;
    m_Tracker.SendFirstRequest();
}

void CActor::Leave(int32_t& deleteIt)
{
    // Leave only asks for the deletion through `deleteIt`; the caller has to carry it out.
    m_Tracker.Rearm();
    m_nIndex = 0;
    deleteIt = 1;
}

bool CActor::IsHostile() const
{
    // Kind 1, the local player, is never hostile, whatever its relation says.
    return m_nKind != 1 && (m_nRelation == 2 || m_nRelation == 3);
}

bool CActor::HasName(const wchar_t* text) const
{
    return WideEquals(m_Name.text, text);
}

float CActor::DistanceTo(const CActor& other) const
{
    const float dx = m_vPosition.x - other.m_vPosition.x;
    const float dy = m_vPosition.y - other.m_vPosition.y;
    const float dz = m_vPosition.z - other.m_vPosition.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float CActor::HorizontalDistanceTo(const CActor& other) const
{
    // Height is left out: differences of 3, 10 and 4 in x, y and z give 5 here, but about 11.2 in
    // DistanceTo.
    const float dx = m_vPosition.x - other.m_vPosition.x;
    const float dz = m_vPosition.z - other.m_vPosition.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool WideEquals(const wchar_t* a, const wchar_t* b)
{
    // The terminator takes part in the comparison, so "ab" and "abc" differ at the third character
    // and neither text is read past its end. Both pointers must be non-null.
    for (;; ++a, ++b) {
        if (*a != *b)
            return false;
        if (*a == 0)
            return true;
    }
}

bool CompareActorDistance(const CActor* a, const CActor* b)
{
    // Strictly greater, so equal distances answer false both ways, as a standard sort requires.
    return b->m_fReferenceDistance > a->m_fReferenceDistance;
}

bool CompareActorCameraDepth(const CActor* a, const CActor* b)
{
    return b->m_fCameraDepth > a->m_fCameraDepth;
}
