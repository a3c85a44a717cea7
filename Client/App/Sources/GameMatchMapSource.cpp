/*
 * Feeds the category-30 state to the map controller and passes match handler calls on to
 * controller 5001C. The source half copies entries out of the manager into plain view records and
 * writes kinds and side selectors back by entry id. The windows half looks the controller up on
 * every call, so it works whether or not the controller exists at that moment. Neither object
 * holds data of its own, and both are reached through the pointers that the install function hands
 * out.
 */
#include "Client/App/Sources/GameMatchMapSource.h"

#include "Client/Actor/Actor.h"
#include "Client/App/Services/GameHudPanels.h"
#include "Client/GameState/Category30Manager.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/Windows/MatchMap/Controller5001C.h"

#include <algorithm>
#include <cstring>

namespace {

CGameMatchMapSource s_Source;
CGameMatchMapWindows s_Windows;

CCategory30Manager& Match()
{
    return g_GameStateTask.GetFeatureStates().m_Category30;
}

} // namespace

int32_t CGameMatchMapSource::GetEntryCount() const
{
    return Match().GetEntryCount();
}

// The index is a position in the manager's list, while the setters below take entry ids. When the
// manager has no entry there, the result is false and the caller's record stays untouched.
bool CGameMatchMapSource::GetEntry(int32_t index, S_MATCH_MAP_ENTRY& entry) const
{
    const S_MATCH_ENTRY* e = Match().GetEntry(index);
    if (e == nullptr)
        return false;
    const S_MATCH_ENTRY_DETAIL& d = e->Detail;
    entry = S_MATCH_MAP_ENTRY();
    entry.nId = e->nEntryId;
    entry.nKind = e->nB1;
    entry.nSideA = e->nB2;
    entry.nSideB = e->nB3;
    entry.nDetailKind = d.nEntryState;
    // The casts to uint16_t keep the low 16 bits and drop the sign, so a stored -1 becomes 65535.
    entry.nMissionId = static_cast<uint16_t>(d.anD1to4[0]);
    entry.nTimeA = static_cast<uint16_t>(d.anD1to4[1]);
    entry.nTimeB = static_cast<uint16_t>(d.anD1to4[2]);
    for (int i = 0; i < 4; ++i)
        entry.anValues[i] = d.anT[i];
    entry.nCount1 = static_cast<uint16_t>(d.anD5to8[0]);
    entry.nCount2 = static_cast<uint16_t>(d.anD5to8[1]);
    // The name takes the 15 units of the block and the spare unit after them.
    std::copy(std::begin(d.szName), std::end(d.szName), entry.szName);
    entry.szName[15] = static_cast<wchar_t>(d.nSpare);
    // Written after both name copies, so a name that brings no terminator of its own still ends
    // here.
    entry.szName[S_MATCH_MAP_ENTRY::kNameUnits] = 0;
    entry.nState = d.nE1;
    entry.nSideSelector = d.nMark;
    entry.nNumber1 = d.nE2;
    entry.nNumber2 = d.nE3;
    return true;
}

int32_t CGameMatchMapSource::GetLastChangedEntry() const
{
    return Match().m_nLastChangedEntry;
}

// Changes the value that GetEntry returns as nKind; an id the manager does not know is ignored.
void CGameMatchMapSource::SetEntryKind(int32_t entryId, uint16_t kind)
{
    if (S_MATCH_ENTRY* e = Match().FindEntry(entryId))
        e->nB1 = kind;
}

void CGameMatchMapSource::SetEntryDetailKind(int32_t entryId, uint16_t kind)
{
    if (S_MATCH_ENTRY_DETAIL* d = Match().GetEntryData(entryId))
        d->nEntryState = kind;
}

void CGameMatchMapSource::SetEntrySideSelector(int32_t entryId, int32_t selector)
{
    Match().SetEntryMark(entryId, selector);
}

// The own character's side value: the side of the category-30 pairs (2-4) its side's actors take.
int32_t CGameMatchMapSource::GetOwnSide() const
{
    const CActor* own = g_GameStateTask.GetPlayer();
    // 0 stands for a missing own actor and lies outside the sides 2 to 4.
    return own != nullptr ? own->m_nVariant : 0;
}

bool CGameMatchMapSource::IsEntryWindowHidden() const
{
    // The HUD window that lists the category-30 entries; while it exists and is hidden, entry
    // changes leave the markers alone.
    constexpr int32_t kEntryListWindow = 0x300BB;
    return CGameHudPanels::IsPanelHidden(kEntryListWindow);
}

bool CGameMatchMapWindows::GetSelectedEntry(int32_t& entryId)
{
    const CController5001C* controller = FindController5001C();
    // Entry id 0 means no selection, so a missing controller and an empty selection both give
    // false, with entryId set to 0.
    entryId = controller != nullptr ? controller->GetSelectedEntry() : 0;
    return entryId != 0;
}

void CGameMatchMapWindows::PostEntryLine(const char* name, int32_t /*nameLength*/, int32_t subKind, int32_t number,
                                         int32_t rowKey)
{
    if (CController5001C* controller = FindController5001C())
        controller->PostChatLine(name, subKind, number, rowKey);
}

void CGameMatchMapWindows::RefreshEntryMark(int32_t entryId)
{
    if (CController5001C* controller = FindController5001C())
        controller->MarkOwnSide(entryId);
}

void InstallGameMatchMapSource()
{
    // Both objects are static, so the receivers get plain pointers and own nothing.
    SetMatchMapSource(&s_Source);
    InstallMatchWindows(&s_Windows);
}

void RemoveGameMatchMapSource()
{
    SetMatchMapSource(nullptr);
    InstallMatchWindows(nullptr);
}
