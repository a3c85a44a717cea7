/*
 * Connects the entry tracker to the category 12 state, which holds the entries, their tracker
 * slots and the ids of recent changes. The tracker collects those ids through the Take calls,
 * reads an entry's details with GetEntry, and manages slots and pairs through calls that the state
 * carries out. Item counts, the own player id, the full-screen image and the music come from other
 * parts of the client. Apart from an optional game state pointer, all data lives in the state, so
 * changes made here are seen by its other users.
 */
#include "Client/App/Sources/GameEntryTrackerSource.h"

#include "Client/App/FullScreenImage.h"
#include "Client/GameState/Dialogs/Category12State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Sound/SoundManager.h"

#include <algorithm>
#include <cwchar>

namespace {

CGameEntryTrackerSource s_Source;

// Reads an id and resets it to 0, so each recorded change is delivered once and 0 means there is
// nothing new. The field holds a single id: whatever was stored last before the call is what the
// caller gets.
int32_t Take(int32_t& value)
{
    const int32_t id = value;
    value = 0;
    return id;
}

// Guards the tracked entry array, which is indexed directly by the two methods that use this.
bool IsSlot(int32_t slot)
{
    return slot >= 0 && slot < CCategory12State::kTrackerSlots;
}

} // namespace

CGameStateTask& CGameEntryTrackerSource::Game() const
{
    return m_pGame != nullptr ? *m_pGame : g_GameStateTask;
}

CCategory12State& CGameEntryTrackerSource::State() const
{
    // Returns a changeable reference even from const methods, which is why the const getters and
    // the setters can share it.
    return Game().GetFeatureStates().m_Category12;
}

int32_t CGameEntryTrackerSource::GetEntryCount() const
{
    return State().GetEntryCount();
}

// The entry record's fields as the tracker names them: the group word is the entry table's group
// key, the kind its column 1 value, the step the first detail byte, the progress the number of
// conditions; codes, item ids and required counts are the conditions' kinds, values and targets.
bool CGameEntryTrackerSource::GetEntry(int32_t id, S_TRACKED_ENTRY& entry) const
{
    // Id 0 stands for no entry and is rejected without a lookup. On failure the caller's record is
    // not touched.
    const S_CATEGORY12_ENTRY* e = id != 0 ? State().FindEntry(id) : nullptr;
    if (e == nullptr)
        return false;
    // Starts from a fresh record, so nothing remains from an entry the caller read into it
    // earlier.
    entry = S_TRACKED_ENTRY();
    entry.nId = static_cast<int32_t>(e->entryId);
    entry.nGroup = e->groupKey;
    entry.nKind = e->tableValue1;
    entry.nStep = e->byteA;
    entry.nProgress = e->conditionCount;
    std::wcsncpy(entry.szName, e->name, S_TRACKED_ENTRY::kNameUnits);
    // wcsncpy writes no terminator when the name fills all kNameUnits characters, so the end is
    // set by hand. The buffer therefore needs kNameUnits + 1 characters.
    entry.szName[S_TRACKED_ENTRY::kNameUnits] = 0;
    for (int i = 0; i < S_TRACKED_ENTRY::kConditions; ++i) {
        entry.auConditionCodes[i] = e->conditionKinds[i];
        entry.anItemIds[i] = e->conditionValues[i];
        entry.auRequiredCounts[i] = e->conditionTargets[i];
        // The met flags are stored from the highest bit down: condition 0 is 0x80, condition 1 is
        // 0x40, condition 2 is 0x20. Flags of 0xA0 therefore mark conditions 0 and 2 as met.
        entry.auMet[i] = (e->conditionFlags & (0x80u >> i)) != 0 ? 1 : 0;
    }
    entry.fTime = e->fValue;
    entry.nDetailsState = e->fillState;
    return true;
}

void CGameEntryTrackerSource::SetDetailsState(int32_t id, int32_t state)
{
    // An id without an entry is ignored. The value written here is what GetEntry later returns as
    // nDetailsState.
    if (S_CATEGORY12_ENTRY* e = State().FindEntry(id))
        e->fillState = state;
}

int32_t CGameEntryTrackerSource::TakeNewEntry()
{
    return Take(State().m_nLastAdded);
}

int32_t CGameEntryTrackerSource::TakeAnnouncedEntry()
{
    return Take(State().m_nLastUpdated);
}

int32_t CGameEntryTrackerSource::TakeRemovedEntry3()
{
    // The two removal calls read different fields: this one takes the last removed id,
    // TakeRemovedEntry2 the last finished one. Taking one leaves the other pending.
    return Take(State().m_nLastRemoved);
}

int32_t CGameEntryTrackerSource::TakeRemovedEntry2()
{
    return Take(State().m_nLastFinished);
}

int32_t CGameEntryTrackerSource::TakeChangedEntry()
{
    return Take(State().m_nLastChanged);
}

int32_t CGameEntryTrackerSource::GetFocusedEntry() const
{
    return State().m_nFocusedEntry;
}

void CGameEntryTrackerSource::SetFocusedEntry(int32_t id)
{
    State().m_nFocusedEntry = id;
}

int32_t CGameEntryTrackerSource::GetTrackerSlot(int32_t id) const
{
    return State().GetTrackerSlot(id);
}

int32_t CGameEntryTrackerSource::FindPairBySlot(int32_t slot) const
{
    return State().FindPairBySlot(slot);
}

int32_t CGameEntryTrackerSource::FindPairIndex(int32_t id) const
{
    return State().FindPairIndex(id);
}

int32_t CGameEntryTrackerSource::GetEntryBySlot(int32_t slot) const
{
    return State().GetEntryBySlot(slot);
}

int32_t CGameEntryTrackerSource::AddPair(int32_t id)
{
    return State().AddPair(id);
}

int32_t CGameEntryTrackerSource::AssignTrackerSlot(int32_t id)
{
    return State().AssignTrackerSlot(id);
}

void CGameEntryTrackerSource::ReleaseTrackerSlot(int32_t id)
{
    State().ReleaseTrackerSlot(id);
}

void CGameEntryTrackerSource::DropPair(int32_t id)
{
    State().DropPair(id);
}

void CGameEntryTrackerSource::SetTrackedEntry(int32_t slot, int32_t id)
{
    // A slot out of range is ignored here and reads as 0 in GetTrackedEntry, the same value as a
    // slot holding id 0.
    if (IsSlot(slot))
        State().m_anTrackedEntries[slot] = id;
}

int32_t CGameEntryTrackerSource::GetTrackedEntry(int32_t slot) const
{
    return IsSlot(slot) ? State().m_anTrackedEntries[slot] : 0;
}

void CGameEntryTrackerSource::SetLastGroupKey(int32_t key)
{
    State().m_nLastGroupKey = key;
}

int32_t CGameEntryTrackerSource::GetGroupFlag(int32_t key) const
{
    return State().GetFinishedFlag(static_cast<uint32_t>(key));
}

bool CGameEntryTrackerSource::GetGroupList(int32_t key, std::vector<int32_t>& ids) const
{
    const std::vector<uint16_t>* list = State().GetFinishedIds(static_cast<uint32_t>(key));
    if (list == nullptr)
        return false;
    // The ids are appended and widened from 16 to 32 bits. The vector is not cleared, so a caller
    // that reuses it must empty it first. False means the group has no list, while an empty list
    // still gives true.
    ids.insert(ids.end(), list->begin(), list->end());
    return true;
}

int32_t CGameEntryTrackerSource::CountItem(int32_t itemId) const
{
    return Game().GetInventory().CountItem(itemId);
}

bool CGameEntryTrackerSource::GetOwnPlayerId(int32_t& id) const
{
    // Tests for the player first, so the id is written only while an own character exists;
    // otherwise the caller's variable keeps its value.
    if (Game().GetPlayer() == nullptr)
        return false;
    id = static_cast<int32_t>(Game().GetOwnPlayerId());
    return true;
}

void CGameEntryTrackerSource::ShowBanner(int32_t imageId)
{
    ShowFullScreenUIImage(imageId);
}

void CGameEntryTrackerSource::PlayMusicLocked(int32_t track)
{
    // The manager's wrapper enters its lock only when it has one and leaves it before returning.
    g_SoundManager.PlaySlot3Music(static_cast<uint32_t>(track));
}

void InstallGameEntryTrackerSource()
{
    // The tracker receives a pointer to the static instance, which works on the global game state
    // because it was built without one of its own.
    SetEntryTrackerSource(&s_Source);
}

void RemoveGameEntryTrackerSource()
{
    SetEntryTrackerSource(nullptr);
}
