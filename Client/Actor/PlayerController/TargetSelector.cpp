/*
 * Chooses the player's current target and the second target of a pending action, and keeps both
 * records in step with the server. A choice made here is sent as a request first, and the matching
 * event fires only once the send has succeeded; a choice arriving in a reply goes straight into
 * the record. Stepping through targets collects candidates from the world's actor lists, picks one
 * relative to the present target and hands it to the ordinary selection methods. A nonzero m_nMode
 * redirects that stepping to the second target and limits it to m_fRange.
 */
#include "Client/Actor/PlayerController/TargetSelector.h"

#include <cmath>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/Collision/NearestEdgeVisitor.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Base/TaskNode.h"
#include "Client/Data/UserOptions.h"
#include "Client/Net/GameClientSocket.h"

namespace {

// The pending action kind of a ground point.
constexpr int32_t kPendingGroundPoint = 2;

bool IsCharacterIdValue(int32_t id)
{
    // The mask ignores bit 30, so a negative id counts when its top hex digit is 8 or C. Zero
    // passes too, unlike in S_TARGET::Set.
    const uint32_t u = static_cast<uint32_t>(id);
    return id >= 0 || (u & 0xB0000000u) == 0x80000000u;
}

bool IsKind13_15Class(int32_t id)
{
    const uint32_t c = GetActorIdClass(static_cast<uint32_t>(id));
    return c >= 324 && c <= 326;
}

bool IsObjectIdValue(int32_t id)
{
    const uint32_t u = static_cast<uint32_t>(id);
    const uint32_t c = GetActorIdClass(u);
    return (u & 0xB0000000u) == 0xA0000000u && !(c >= 324 && c <= 326) && c != 336;
}

bool IsDeadCharacter(const CCharacter* c)
{
    // Both bits are compared: 0x100 alone means dead, while 0x300 does not.
    return c && (c->m_nStateWord & 0x300u) == 0x100u;
}

// An actor other than a character is a target as an object actor whose targetable word is set,
// or by its id class 324 to 326.
bool IsTargetableObject(CActor& actor)
{
    const CObjectActor* object = AsObjectActor(&actor);
    return (object && object->m_nTargetable != 0) || IsKind13_15Class(actor.GetId());
}

bool IsOwnId(int32_t id)
{
    // The zero test keeps an empty record from matching an own player id that is still 0.
    return id != 0 && static_cast<uint32_t>(id) == GetActorWorld().OwnPlayerId();
}

void Fire(S_EVENT_ID event)
{
    g_EventBus.Fire(event.nGroup, event.nEvent, 0);
}

} // namespace

// The records are held by reference and must outlive the selector.
CTargetSelector::CTargetSelector(S_TARGET& current, S_TARGET& second) : m_Current(current), m_Second(second) {}

void CTargetSelector::Clear()
{
    // Resets only the selection mode and locks; both target records keep their contents and no
    // request is sent. The pending point also stays, but kind 0 makes it unreadable.
    m_nMode = 0;
    m_fRange = 0.0f;
    m_nLocked = 0;
    m_nPendingKind = 0;
}

bool CTargetSelector::IsCurrentTarget(int32_t id) const
{
    return m_Current.nId != 0 && m_Current.nId == id;
}

bool CTargetSelector::IsCurrentTargetActor(const CActor* actor) const
{
    return actor && IsCurrentTarget(actor->GetId());
}

bool CTargetSelector::IsSecondTarget(int32_t id) const
{
    return m_Second.nId != 0 && m_Second.nId == id;
}

void CTargetSelector::RefreshTarget(S_TARGET& target, const CActor* actor, const CActor* own)
{
    // Without an actor the record keeps its last known position and distance.
    if (!actor)
        return;
    S_VECTOR4 position = actor->m_vPosition;
    // Objects of id class 330 are aimed at the nearest edge of their collision block.
    if ((static_cast<uint32_t>(target.nId) & 0xBF800000u) == 0xA5000000u && own) {
        CNearestEdgeVisitor visitor;
        visitor.m_vCentre = own->m_vPosition;
        g_MapCollisionManager.QueryBlock(visitor, target.nId, 0);
        // A negative best distance means no edge was found, and the actor's own position is used.
        if (visitor.m_fBestDistance >= 0.0f)
            position = visitor.m_vBestPoint;
    }
    target.afPosition[0] = position.x;
    target.afPosition[1] = position.y;
    target.afPosition[2] = position.z;
    // The position is already stored here; only the distance needs the own player.
    if (!own)
        return;
    const float dx = position.x - own->m_vPosition.x;
    const float dz = position.z - own->m_vPosition.z;
    // Height is left out, so a target straight above the player has distance 0.
    target.fDistance = std::sqrt(dx * dx + dz * dz);
}

void CTargetSelector::UpdateDistance(S_TARGET& target)
{
    IActorWorld& world = GetActorWorld();
    const CActor* actor = target.nId != 0 ? world.FindWorldActor(target.nId) : nullptr;
    RefreshTarget(target, actor, world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId())));
}

bool CTargetSelector::SendSelect(int32_t kind, const S_TARGET& target)
{
    // Callers treat a missing socket like a failed send and do not keep the new choice.
    if (!m_pSocket)
        return false;
    if (kind == 2)
        return m_pSocket->Request_20_1_Secondary(target.nId) > 0;
    // The position goes out in thousandths, 12.5 as 12500, so the record must be refreshed before
    // this call. The second target's request carries the id alone.
    return m_pSocket->Request_20_1(target.nId, static_cast<int32_t>(target.afPosition[0] * 1000.0f),
                                   static_cast<int32_t>(target.afPosition[1] * 1000.0f),
                                   static_cast<int32_t>(target.afPosition[2] * 1000.0f)) > 0;
}

bool CTargetSelector::SendClear(int32_t kind)
{
    if (!m_pSocket)
        return false;
    return (kind == 2 ? m_pSocket->Request_20_16_Secondary() : m_pSocket->Request_20_16()) > 0;
}

int32_t CTargetSelector::SelectActor(CActor* actor)
{
    if (!actor || m_nLocked)
        return 0;
    const int32_t id = actor->GetId();
    const int32_t previous = m_Current.nId;
    if (IsCharacterIdValue(id)) {
        // Choosing the current character again sends nothing and fires nothing.
        if (IsCurrentTarget(id))
            return 0;
        // The record is filled before sending because SendSelect reads the id and position from
        // it. If the send fails, the previous id is set and refreshed again; a previous id of 0
        // clears the record.
        m_Current.Set(id);
        UpdateDistance(m_Current);
        if (SendSelect(1, m_Current)) {
            IActorWorld& world = GetActorWorld();
            if (!world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId())))
                return 0;
            Fire(kEventTargetSet);
            // Set keeps nEngaged, so an ongoing attack carries over to the new target only if that
            // one is hostile and not dead.
            if (m_Current.nEngaged)
                m_Current.nEngaged = (actor->IsHostile() && !IsDeadCharacter(AsCharacter(actor))) ? 1 : 0;
        } else {
            m_Current.Set(previous);
            UpdateDistance(m_Current);
        }
        return 1;
    }
    if (!IsTargetableObject(*actor))
        return 0;
    m_Current.Set(id);
    UpdateDistance(m_Current);
    if (!SendSelect(1, m_Current)) {
        m_Current.Set(previous);
        UpdateDistance(m_Current);
        return 0;
    }
    // Unlike a character, an object already selected is sent again, with its position freshly
    // measured, but no event fires.
    if (id == previous)
        return 0;
    Fire(kEventTargetSet);
    return 1;
}

int32_t CTargetSelector::SelectById(int32_t id)
{
    return SelectActor(GetActorWorld().FindWorldActor(id));
}

void CTargetSelector::ClearTarget()
{
    // The request comes first: if it cannot be sent, the target stays selected.
    if (m_nLocked || m_Current.nId == 0 || !SendClear(1))
        return;
    const int32_t state = g_PlayerController.GetState();
    // These three states are cancelled while the record still holds the target; other states
    // continue.
    if (state == PLAYER_STATE_APPROACH || state == PLAYER_STATE_ATTACK_FOLLOW || state == PLAYER_STATE_ACTION)
        g_PlayerController.CancelState();
    m_Current.Clear();
    Fire(kEventTargetCleared);
    IActorWorld& world = GetActorWorld();
    CActor* own = world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId()));
    if (CLocalPlayer* local = own ? AsLocalPlayer(own) : nullptr)
        local->ClearEngagedTarget();
}

int32_t CTargetSelector::SelectSecondTarget(CActor* actor)
{
    if (actor) {
        const int32_t id = actor->GetId();
        // Characters and the classes 324 to 326 qualify whether hostile or not; other objects must
        // be hostile.
        const bool allowed = IsCharacterIdValue(id) || (IsObjectIdValue(id) && actor->IsHostile()) ||
                             IsKind13_15Class(id);
        if (actor->m_fReferenceDistance <= m_fRange && allowed) {
            // A probe with just the id is enough for the second target's request, and m_Second
            // stays untouched until the send succeeds.
            S_TARGET probe;
            probe.nId = id;
            if (SendSelect(2, probe) && id != m_Second.nId) {
                m_Second.Set(id);
                Fire(kEventSecondTargetSet);
                return 1;
            }
        }
    }
    // Reached with no actor, one out of range or not allowed, a failed send, or the id already
    // held. The record is emptied without a clear request or event.
    m_Second.Clear();
    return 0;
}

void CTargetSelector::ClearSecondTarget()
{
    if (m_Second.nId != 0 && SendClear(2)) {
        m_Second.Clear();
        Fire(kEventSecondTargetCleared);
    }
}

void CTargetSelector::CheckSecondTarget()
{
    if (m_Second.nId == 0)
        return;
    const CActor* actor = GetActorWorld().FindWorldActor(m_Second.nId);
    // The second target lives only while an action is pending and its actor exists within range.
    if (m_nMode != 0 && actor && actor->m_fReferenceDistance <= m_fRange)
        return;
    ClearSecondTarget();
}

void CTargetSelector::Tick(float dt)
{
    S_TARGET* records[2] = {&m_Current, &m_Second};
    for (S_TARGET* record : records) {
        if (record->fTimer < 0.0f)
            continue;
        record->fTimer -= dt;
        // A timer of 1.5 with steps of 0.5 expires on the third tick, since exactly 0 counts as
        // expired. Setting it to -1 makes the refresh message go out once per Set.
        if (record->fTimer > 0.0f)
            continue;
        record->fTimer = -1.0f;
        S_TASK_MESSAGE refresh(kTaskActors, TASK_KIND_DATA, 22, record->nId);
        PostTaskMessage(refresh);
    }
}

int32_t CTargetSelector::SelectFromReply(int32_t id, int32_t kind)
{
    IActorWorld& world = GetActorWorld();
    // Nothing is applied until the own player exists in the world.
    if (id == 0 || !world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId())))
        return 0;
    CActor* actor = world.FindWorldActor(id);
    if (!actor)
        return 0;
    if (kind == 2) {
        // No request is sent from here, as the choice comes from a reply. If the record already
        // holds the id, the event is skipped but the result is still 1.
        if (!IsSecondTarget(actor->GetId())) {
            m_Second.Set(actor->GetId());
            Fire(kEventSecondTargetSet);
        }
        return 1;
    }
    if (kind == 1) {
        if (!IsCurrentTarget(actor->GetId())) {
            m_Current.Set(actor->GetId());
            UpdateDistance(m_Current);
            Fire(kEventTargetSet);
        }
        return 1;
    }
    return 0;
}

void CTargetSelector::SetPendingAction(int32_t mode, float range)
{
    // The old second target is dropped before the new mode and range are stored, and both must be
    // stored before SelectNext, which reads them. Mode 0 ends the action without choosing
    // anything.
    ClearSecondTarget();
    m_nPendingKind = 0;
    m_fRange = range;
    m_nMode = mode;
    if (mode != 0)
        SelectNext(0, 0, kCandidateAll);
}

void CTargetSelector::SetPendingGroundPoint(const S_VECTOR4& point)
{
    // Must follow SetPendingAction, which resets the kind and would discard the point.
    m_nPendingKind = kPendingGroundPoint;
    m_vPendingPoint = {point.x, point.y, point.z, 1.0f};
}

bool CTargetSelector::GetPendingGroundPoint(S_VECTOR4& point) const
{
    if (m_nPendingKind != kPendingGroundPoint)
        return false;
    point = m_vPendingPoint;
    return true;
}

bool CTargetSelector::IsCandidate(CActor& actor, int32_t filter) const
{
    const int32_t kind = actor.GetKind();
    // Kind 1 passes whatever the filter and the dead-character option say.
    if (kind == 1)
        return true;
    CCharacter* character = AsCharacter(&actor);
    const bool hostile = actor.IsHostile();
    // Corpses carry no corpse word yet: no kind-3 corpse is kept by the dead-character rule.
    const bool corpse = false;
    if (IsDeadCharacter(character)) {
        // Option value 0 drops dead characters, 1 drops only the hostile dead, and other values
        // leave them to the filter below.
        const uint8_t rule = g_UserOptions.OptionBytes[50];
        if (rule == 0 && !(kind == 3 && corpse))
            return false;
        if (rule == 1 && hostile && !(kind == 3 && corpse))
            return false;
    }
    if ((filter & kCandidateHostile) && character && (kind == 2 || kind == 3) && hostile)
        return true;
    if ((filter & kCandidateFriendlyPlayer) && kind == 2 && !hostile)
        return true;
    if ((filter & kCandidateFriendlyNpc) && kind == 3 && !hostile)
        return true;
    if ((filter & kCandidateObject) && (IsObjectIdValue(actor.GetId()) || IsKind13_15Class(actor.GetId())))
        return true;
    if ((filter & kCandidateCorpse) && kind == 3 && IsDeadCharacter(character) && corpse)
        return true;
    return false;
}

void CTargetSelector::CollectCandidates(std::vector<CActor*>& out, int32_t depthSorted, int32_t filter) const
{
    out.clear();
    IActorWorld& world = GetActorWorld();
    const std::vector<CActor*>* list = depthSorted ? world.GetWorldDepthSortedActors() : world.GetWorldActiveActors();
    if (!list)
        return;
    for (CActor* actor : *list) {
        if (!actor)
            continue;
        if (AsObjectActor(actor) && !IsTargetableObject(*actor))
            continue;
        if (!actor->HasVisibleModel() || actor->m_fReferenceDistance > kCandidateRange)
            continue;
        // The pending action's range applies on top of kCandidateRange, so the smaller of the two
        // decides.
        if (m_nMode != 0 && actor->m_fReferenceDistance > m_fRange)
            continue;
        if (IsCandidate(*actor, filter))
            out.push_back(actor);
    }
}

CActor* CTargetSelector::PickNext(int32_t direction, const std::vector<CActor*>& list, int32_t depthSorted) const
{
    if (list.empty())
        return nullptr;
    const int32_t count = static_cast<int32_t>(list.size());
    int32_t reference = m_nMode != 0 ? m_Second.nId : m_Current.nId;
    const bool ownAllowed = m_nMode == 2;
    bool fromOwn = false;
    // With no target yet, a depth-sorted walk starts at the own player's place in the list, so the
    // first pick is a neighbour in depth order. Mode 2 is excepted because there the own player
    // may be picked.
    if (reference == 0 && depthSorted == 1 && m_nMode != 2) {
        if (count < 2)
            return nullptr;
        reference = static_cast<int32_t>(GetActorWorld().OwnPlayerId());
        fromOwn = true;
    }
    int32_t position = 0;
    bool found = false;
    if (reference != 0 && (direction != 0 || fromOwn)) {
        for (int32_t i = 0; i < count && !found; ++i) {
            if (list[i]->GetId() != reference)
                continue;
            if (IsOwnId(reference) && !(m_nMode == 2 || depthSorted))
                continue;
            position = i;
            found = true;
        }
    }
    // With no starting place, forward stepping begins at the first entry itself. Backward stepping
    // keeps -1 and so begins at the last entry: with 5 candidates, position 0 - 1 wraps to 4.
    if (!found && direction != -1)
        direction = 0;
    const auto takeable = [&](CActor* actor) {
        return actor->IsVisibleFromCamera() && (ownAllowed || !IsOwnId(actor->GetId()));
    };
    // When the walk starts from the own player, this test rejects that entry and the loop moves on
    // to the next.
    if (direction == 0 && takeable(list[position]))
        return list[position];
    const int32_t step = direction >= 0 ? 1 : -1;
    // Running up to count makes the last try the starting entry itself, so a lone visible target
    // is returned again rather than nothing.
    for (int32_t n = 1; n <= count; ++n) {
        // The second modulo is needed because % keeps the sign of a negative left side.
        const int32_t i = ((position + step * n) % count + count) % count;
        if (takeable(list[i]))
            return list[i];
    }
    return nullptr;
}

int32_t CTargetSelector::SelectNext(int32_t direction, int32_t depthSorted, int32_t filter)
{
    // The lock protects the current target only; a pending action can still choose its second
    // target.
    if (m_nLocked && m_nMode == 0)
        return 0;
    // Modes 2 and 3 override the caller's filter: friendly players for 2, hostile characters for
    // 3.
    if (m_nMode == 2)
        filter = kCandidateFriendlyPlayer;
    else if (m_nMode == 3)
        filter = kCandidateHostile;
    const int32_t reference = m_nMode != 0 ? m_Second.nId : m_Current.nId;
    std::vector<CActor*> candidates;
    CollectCandidates(candidates, depthSorted, filter);
    CActor* picked = PickNext(direction, candidates, depthSorted);
    if (!picked)
        return 0;
    // Picking the same actor again must not reach SelectSecondTarget, which would empty the record
    // for an id it already holds.
    if (picked->GetId() != reference) {
        if (m_nMode != 0)
            SelectSecondTarget(picked);
        else
            SelectActor(picked);
    }
    // Reports that a candidate was found, even if it was already the target or its request failed.
    return 1;
}

void CTargetSelector::SetLocked(int32_t locked)
{
    // While nonzero, SelectActor and ClearTarget do nothing, but SelectFromReply still changes the
    // current target.
    m_nLocked = locked;
}
