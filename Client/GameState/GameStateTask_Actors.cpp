// The game-state task's actor map: lookups under the replay id mapping, creation, removal, the
// server's lists, the active lists and the purge between worlds.
#include "Client/GameState/GameStateTask.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/GameState/WorldEntryServices.h"
#include "Client/Replay/PacketRecorder.h"

#include <algorithm>

namespace {
// Keeps actors in m_Actors, which owns them, while the listed maps and the two active lists hold
// further raw pointers to the same objects. Server messages come in through the index, list and
// leave methods, which find or create an actor and then update these containers. A deleted actor's
// pointer must therefore be gone from the other containers before they are read again. Between
// worlds PurgeActors sets the own player and the party slots aside, sweeps the rest and puts them
// back.
constexpr uint32_t kKeptPartyIds[] = {32, 33, 34};
} // namespace

CActor* CGameStateTask::FindActor(uint32_t id) const
{
    return m_Actors.Find(MapId(id));
}

int32_t CGameStateTask::GetLinkedObjectId() const
{
    return g_PlayerController.GetSteeredId();
}

CActor* CGameStateTask::FindActorByIndex(uint32_t index) const
{
    // The table holds ids already mapped, so the map is asked without mapping them again.
    const uint32_t id = GetIdFromIndex(index);
    // Id 0 marks an empty slot, since ApplyIndexList fills the table with zeros.
    return id != 0 ? m_Actors.Find(id) : nullptr;
}

CCharacter* CGameStateTask::FindCharacter(uint32_t id) const
{
    CActor* actor = FindActor(id);
    return actor ? AsCharacter(actor) : nullptr;
}

CPlayerCharacter* CGameStateTask::FindActorCharacter(uint32_t id) const
{
    CActor* actor = FindActor(id);
    return actor ? AsPlayerCharacter(actor) : nullptr;
}

CActor* CGameStateTask::GetPlayer() const
{
    return m_Actors.Find(m_nOwnPlayerId);
}

// A new actor is stored under the id it reports itself, not under the argument. That id must equal
// the mapped argument, or the next FindActor would miss the actor and a second one would be
// created.
CActor* CGameStateTask::FindOrCreateActor(uint32_t id)
{
    if (CActor* actor = FindActor(id))
        return actor;
    CActor* actor = CreateActorForId(id);
    if (!actor)
        return nullptr;
    m_Actors.Insert(static_cast<uint32_t>(actor->GetId()), actor);
    const uint32_t cls = GetActorIdClass(id);
    // The category-30 list holds 20 ids; later ones are not listed.
    if (cls == 330 || cls == 332)
        m_FeatureStates.m_Category30.AppendId(id);
    return actor;
}

CCharacter* CGameStateTask::FindOrCreateCharacter(uint32_t id)
{
    CActor* actor = FindOrCreateActor(id);
    return actor ? AsCharacter(actor) : nullptr;
}

CPlayerCharacter* CGameStateTask::FindOrCreatePlayerCharacter(uint32_t id)
{
    // Ids with the top bit set are negative here and are refused before the lookup, so 0x80000001
    // neither finds nor creates an actor.
    if (static_cast<int32_t>(id) < 0)
        return nullptr;
    CActor* actor = FindOrCreateActor(id);
    return actor ? AsPlayerCharacter(actor) : nullptr;
}

CActorMap& CGameStateTask::ListedMapFor(uint32_t id)
{
    return IsCharacterId(static_cast<int32_t>(id)) ? *m_pListedCharacters : *m_pListedObjects;
}

void CGameStateTask::RemoveFromActiveLists(CActor* actor)
{
    m_ActiveByDistance.erase(std::remove(m_ActiveByDistance.begin(), m_ActiveByDistance.end(), actor),
                             m_ActiveByDistance.end());
    m_ActiveByDepth.erase(std::remove(m_ActiveByDepth.begin(), m_ActiveByDepth.end(), actor), m_ActiveByDepth.end());
}

// The motion commands fire while the actor still exists. Nothing is unlinked here, so the caller
// must drop the pointer from its containers.
void CGameStateTask::DeleteActor(CActor* actor)
{
    if (CActiveActor* active = AsActorKindsExcept5_8_11_12(actor))
        active->FireAllMotionCommands();
    delete actor;
}

void CGameStateTask::RemoveActor(uint32_t id)
{
    const uint32_t key = MapId(id);
    CActor* actor = m_Actors.Find(key);
    // The own player's actor is taken out only by the purge and the clearing of the state.
    if (!actor || key == m_nOwnPlayerId)
        return;
    if (CActiveActor* active = AsActorKindsExcept5_8_11_12(actor))
        active->FireAllMotionCommands();
    m_ActiveByDistance.erase(std::remove(m_ActiveByDistance.begin(), m_ActiveByDistance.end(), actor),
                             m_ActiveByDistance.end());
    // A pending sort is done before the delete, so the comparison does not meet a freed actor.
    // Erasing one element afterwards keeps the order, so the mark can be cleared.
    if (m_nDepthListStale) {
        std::stable_sort(m_ActiveByDepth.begin(), m_ActiveByDepth.end(), CompareActorCameraDepth);
        m_nDepthListStale = 0;
    }
    m_ActiveByDepth.erase(std::remove(m_ActiveByDepth.begin(), m_ActiveByDepth.end(), actor), m_ActiveByDepth.end());
    // Erase the key the actor was found under, so no entry is left pointing at it.
    m_Actors.Erase(key);
    ListedMapFor(key).Erase(key);
    delete actor;
}

// Duplicates are judged by id, not by pointer. Each list is checked by itself, so an actor present
// in only one is still added to the other.
void CGameStateTask::AddActiveActor(CActor* actor)
{
    if (!actor)
        return;
    auto has = [actor](const std::vector<CActor*>& list) {
        return std::any_of(list.begin(), list.end(), [actor](CActor* a) { return a->GetId() == actor->GetId(); });
    };
    if (!has(m_ActiveByDistance))
        m_ActiveByDistance.push_back(actor);
    if (!has(m_ActiveByDepth))
        m_ActiveByDepth.push_back(actor);
}

// stable_sort keeps the previous order among actors the comparison ranks equal. The reference is
// to the live list, so adding or removing active actors during a walk over it invalidates the
// iterators.
const std::vector<CActor*>& CGameStateTask::GetDepthSortedActors()
{
    if (m_nDepthListStale) {
        std::stable_sort(m_ActiveByDepth.begin(), m_ActiveByDepth.end(), CompareActorCameraDepth);
        m_nDepthListStale = 0;
    }
    return m_ActiveByDepth;
}

void CGameStateTask::RefreshActor(uint32_t id)
{
    if (!m_nIndexListReceived || id == m_nOwnPlayerId)
        return;
    if (CActor* actor = FindOrCreateActor(id)) {
        int32_t changed = 0;
        actor->RefreshDetails(changed);
    }
}

void CGameStateTask::RemoveActorFromView(uint32_t id)
{
    CActor* actor = FindActor(id);
    if (!actor)
        return;
    // The actor decides through this value whether it leaves the active lists; it stays in
    // m_Actors either way.
    int32_t done = 0;
    actor->RemoveFromView(done);
    if (done)
        RemoveFromActiveLists(actor);
}

bool CGameStateTask::IsActorHostile(uint32_t id) const
{
    const CActor* actor = FindActor(id);
    return actor && actor->IsHostile();
}

// Not the plain opposite of IsActorHostile: for an id without an actor both return false.
bool CGameStateTask::IsActorNonHostile(uint32_t id) const
{
    const CActor* actor = FindActor(id);
    return actor && !actor->IsHostile();
}

void CGameStateTask::ClearTargetsFor(uint32_t id)
{
    // Through the selector, so that the server learns of it, the events fire and a chase after
    // the actor ends; a locked target or a clear the server was not told of keeps its record.
    if (static_cast<uint32_t>(m_CurrentTarget.nId) == id)
        m_TargetSelector.ClearTarget();
    if (static_cast<uint32_t>(m_SecondTarget.nId) == id)
        m_TargetSelector.ClearSecondTarget();
}

void CGameStateTask::ApplyIndexEntry(int32_t id, int16_t index)
{
    if (!m_nIndexListReceived)
        return;
    // A negative index becomes large as an unsigned slot, -1 turning into 65535, so the upper
    // bound is what tests it. A slot outside the table stores no id, yet the actor is still given
    // it.
    const uint16_t slot = static_cast<uint16_t>(index);
    if (slot >= 1 && slot < kIndexSlots)
        m_anIndexTable[slot] = static_cast<uint32_t>(id);
    if (CActor* actor = FindOrCreateActor(static_cast<uint32_t>(id)))
        actor->SetIndex(slot);
}

void CGameStateTask::ApplyIndexList(const S_ACTOR_INDEX_LIST& list)
{
    // Set first, because ApplyIndexEntry returns at once while this is 0 and the whole list would
    // be lost.
    m_nIndexListReceived = 1;
    std::fill(std::begin(m_anIndexTable), std::end(m_anIndexTable), 0u);
    // The ids and the indices come as two counted arrays: pair only what both hold.
    const int32_t n = std::max(0, std::min(list.nIdCount, list.nIndexCount));
    // With 5 ids and 3 indices n is 3 and the last two ids are passed over; a negative count gives
    // 0.
    for (int32_t i = 0; i < n; ++i)
        ApplyIndexEntry(list.pIds[i], list.pIndices[i]);
    // Once the world's actors are indexed, the own conditions show their effects again.
    if (CActor* own = m_Actors.Find(m_nOwnPlayerId))
        if (CCharacter* character = AsCharacter(own))
            character->RebuildConditionEffects();
}

void CGameStateTask::AddListedActors(const S_ACTOR_ID_LIST& list)
{
    for (int32_t i = 0; i < list.nCount; ++i) {
        CActor* actor = FindOrCreateActor(static_cast<uint32_t>(list.pIds[i]));
        if (!actor)
            continue;
        const uint32_t key = static_cast<uint32_t>(actor->GetId());
        ListedMapFor(key).Insert(key, actor);
        actor->m_nFlags |= ACTOR_FLAG_LISTED;
    }
}

// Takes actors off the list without deleting them: they stay in m_Actors. The own player's actor
// is skipped entirely and keeps its flag.
void CGameStateTask::RemoveListedActors(const S_ACTOR_ID_LIST& list)
{
    for (int32_t i = 0; i < list.nCount; ++i) {
        const uint32_t id = static_cast<uint32_t>(list.pIds[i]);
        CActor* actor = FindActor(id);
        if (!actor || actor == GetPlayer())
            continue;
        actor->m_nFlags &= ~ACTOR_FLAG_LISTED;
        int32_t done = 0;
        actor->RemoveFromView(done);
        if (done)
            RemoveFromActiveLists(actor);
        ListedMapFor(id).Erase(id);
        ClearTargetsFor(id);
    }
}

// Leave decides through deleteIt whether the actor is deleted. After RemoveActor the pointer is
// dead, so the last two steps work by id alone; they also run when no actor was found, clearing a
// leftover listed entry or target.
void CGameStateTask::OnActorLeft(int32_t id)
{
    const uint32_t uid = static_cast<uint32_t>(id);
    if (CActor* actor = FindActor(uid)) {
        int32_t deleteIt = 0;
        actor->Leave(deleteIt);
        RemoveFromActiveLists(actor);
        if (deleteIt)
            RemoveActor(uid);
    }
    ListedMapFor(uid).Erase(uid);
    ClearTargetsFor(uid);
}

void CGameStateTask::DeleteAllActors()
{
    // Each actor is deleted through the owning map alone; the listed maps share the pointers and
    // are merely emptied. The own player's actor goes too, and no motion commands fire.
    for (auto& entry : m_Actors)
        delete entry.second;
    m_Actors.Clear();
    m_pListedObjects->Clear();
    m_pListedCharacters->Clear();
}

void CGameStateTask::PurgeActors()
{
    m_ActiveByDistance.clear();
    m_ActiveByDepth.clear();
    m_pListedObjects->Clear();
    m_pListedCharacters->Clear();
    // Nothing of the previous world keeps sounding, the kept actors' sounds included.
    GetWorldEntryServices().StopAllActorSounds();

    // Take out the own player's actor (when there is one) and the kept party slots.
    CActor* own = m_Actors.Find(m_nOwnPlayerId);
    // Once erased, the own actor is out of reach of the sweep, and the party slot loop cannot find
    // it and keep it a second time.
    if (own)
        m_Actors.Erase(m_nOwnPlayerId);
    std::vector<CActor*> kept;
    for (uint32_t id : kKeptPartyIds) {
        const uint32_t key = MapId(id);
        CActor* actor = m_Actors.Find(key);
        // Only player characters are set aside; another kind of actor under such an id stays in
        // the map and is swept with the rest.
        if (actor && AsPlayerCharacter(actor)) {
            m_Actors.Erase(key);
            kept.push_back(actor);
        }
    }

    if (!m_Actors.IsEmpty()) {
        CPlayerCharacter* ownCharacter = own ? AsPlayerCharacter(own) : nullptr;
        // Without an own character the membership counts as 0, and everything still in the map is
        // deleted.
        const int32_t membership = ownCharacter ? ownCharacter->GetPartyMembership() : 0;
        if (membership == 0) {
            for (auto& entry : m_Actors)
                DeleteActor(entry.second);
            m_Actors.Clear();
        } else {
            // With a membership, player characters stay if Leave keeps deleteIt at 0; other kinds
            // are deleted outright. Erase returns the next iterator, so only the keeping path
            // advances it.
            for (auto it = m_Actors.begin(); it != m_Actors.end();) {
                CActor* actor = it->second;
                if (AsPlayerCharacter(actor)) {
                    int32_t deleteIt = 0;
                    actor->Leave(deleteIt);
                    if (!deleteIt) {
                        ++it;
                        continue;
                    }
                }
                DeleteActor(actor);
                it = m_Actors.Erase(it);
            }
        }
    }

    for (auto& entry : m_Actors) {
        CPlayerCharacter* pc = AsPlayerCharacter(entry.second);
        if (pc && pc->GetPartyMembership() != 0)
            AddActiveActor(pc);
    }

    if (own) {
        m_Actors.Insert(m_nOwnPlayerId, own);
        AddActiveActor(own);
    }
    for (CActor* actor : kept) {
        m_Actors.Insert(static_cast<uint32_t>(actor->GetId()), actor);
        AddActiveActor(actor);
    }
}
