/*
 * Asks the actor world for an actor's detail groups and matches the replies by serial. A sent
 * request moves its groups from wanted to requested, and a reply with their serial moves them to
 * answered, or back to wanted on failure. For the own player nothing is sent or rearmed.
 */
#include "Client/Actor/ActorDetailTracker.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Replay/PacketRecorder.h"

CActorDetailTracker::CActorDetailTracker(uint32_t id)
    : m_nId(id), m_nObjectRequest(IsCharacterId(static_cast<int32_t>(id)) ? 0 : 1)
{
}

bool CActorDetailTracker::IsOwnPlayer() const
{
    return m_nId == GetActorWorld().OwnPlayerId();
}

int32_t CActorDetailTracker::SetMask(int32_t group, uint32_t mask)
{
    if (group == 0 || group == 1) {
        m_anMask[group] = mask;
        m_anState[group] = GROUP_WANTED;
    }
    return group;
}

void CActorDetailTracker::FoldMasks()
{
    // SendFirstRequest sends group 0's mask alone yet can mark both groups as requested, so group
    // 1's bits have to be merged in beforehand.
    if (HasBothTopBits())
        m_anMask[0] |= m_anMask[1];
}

uint16_t CActorDetailTracker::Send(uint32_t mask) const
{
    const uint16_t serial = GetActorWorld().SendDetailRequest(m_nObjectRequest != 0, m_nId, mask);
    if ((serial & 0x8000u) == 0)
        GetActorWorld().FileDetailRequest(serial, m_nId);
    return serial;
}

int CActorDetailTracker::SendFirstRequest()
{
    if (IsOwnPlayer() || !HasBothTopBits() || m_anState[0] != GROUP_WANTED)
        return 1;
    const uint16_t serial = Send(m_anMask[0]);
    m_anSerial[0] = serial;
    if (serial & 0x8000u)
        return 0;
    m_anState[0] = GROUP_REQUESTED;
    if (m_anState[1] == GROUP_WANTED) {
        m_anState[1] = GROUP_REQUESTED;
        m_anSerial[1] = serial;
    }
    return 1;
}

int CActorDetailTracker::SendRequests()
{
    if (IsOwnPlayer())
        return 1;
    const bool first = m_anState[0] == GROUP_WANTED;
    // An answered group 1 is asked for again, while an answered group 0 is left out. With masks
    // 0x1 and 0x4 both due, one request carries 0x5 and both groups share its serial.
    const bool second = m_anState[1] == GROUP_WANTED || m_anState[1] == GROUP_ANSWERED;
    const uint32_t mask = (first ? m_anMask[0] : 0) | (second ? m_anMask[1] : 0);
    if (mask == 0)
        return 1;
    RecordValueKind2(m_nId);
    const uint16_t serial = Send(mask);
    // The states stay untouched on failure, so a later call tries again.
    if (serial & 0x8000u)
        return 0;
    if (first) {
        m_anSerial[0] = serial;
        m_anState[0] = GROUP_REQUESTED;
    }
    if (second) {
        m_anSerial[1] = serial;
        m_anState[1] = GROUP_REQUESTED;
    }
    return 1;
}

int CActorDetailTracker::OnReply(uint16_t serial, int32_t success)
{
    m_nLoaded = 1;
    // A single used group that is not answered clears the loaded flag, so with two used groups it
    // takes both answers.
    for (int g = 0; g < 2; ++g) {
        if (m_anState[g] == GROUP_UNUSED)
            continue;
        if (m_anSerial[g] == serial)
            m_anState[g] = success ? GROUP_ANSWERED : GROUP_WANTED;
        if (m_anState[g] != GROUP_ANSWERED)
            m_nLoaded = 0;
    }
    return 1;
}

int CActorDetailTracker::Rearm()
{
    if (IsOwnPlayer())
        return 1;
    for (int g = 0; g < 2; ++g) {
        if (m_anState[g] != GROUP_UNUSED) {
            m_anSerial[g] = 0;
            m_anState[g] = GROUP_WANTED;
        }
    }
    m_nLoaded = 0;
    return 1;
}

int CActorDetailTracker::RearmSecond()
{
    if (IsOwnPlayer())
        return 1;
    if (m_anState[1] != GROUP_UNUSED) {
        m_anState[1] = GROUP_WANTED;
        m_anSerial[1] = 0;
    }
    // Ids with both top bits set keep their loaded flag while group 1 is fetched again.
    if (!HasBothTopBits())
        m_nLoaded = 0;
    return 1;
}
