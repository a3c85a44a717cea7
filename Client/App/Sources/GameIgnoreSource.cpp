/*
 * Serves the ignore controller and window from the ignore list in the game state's feature states,
 * copying each entry into a view struct. Entries are reached by position, by id or as the list's
 * last entry, and the selected target is read through the shared social lookup.
 */
#include "Client/App/Sources/GameIgnoreSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/App/Services/GameSocialLookups.h"
#include "Client/GameState/GameStateTask.h"

namespace {

CGameIgnoreSource s_Source;

CIgnoreList& List()
{
    return g_GameStateTask.GetFeatureStates().m_IgnoreList;
}

// The view is a copy, so it stays usable after the list changes. The entry's flag becomes the
// view's kind.
S_IGNORE_VIEW ViewOf(const S_IGNORE_ENTRY& entry)
{
    S_IGNORE_VIEW view;
    CopySocialName(view.szName, S_IGNORE_VIEW::kNameUnits, entry.szName, kListNameUsed);
    view.nId = entry.nId;
    view.nKind = entry.nFlag;
    return view;
}

} // namespace

int CGameIgnoreSource::GetCount()
{
    return List().GetCount();
}

bool CGameIgnoreSource::GetEntry(int position, S_IGNORE_VIEW& out)
{
    // Valid positions run from 0 to count - 1; with an empty list each position fails and out
    // stays as it was.
    if (position < 0 || position >= List().GetCount())
        return false;
    out = ViewOf(List().GetEntry(position));
    return true;
}

bool CGameIgnoreSource::FindEntry(int32_t id, S_IGNORE_VIEW& out)
{
    const S_IGNORE_ENTRY* entry = List().Find(id);
    if (entry == nullptr)
        return false;
    out = ViewOf(*entry);
    return true;
}

// Reads the entry the list remembers as its last one, without a search by id or position.
S_IGNORE_VIEW CGameIgnoreSource::GetNoticeEntry()
{
    return ViewOf(List().GetLastEntry());
}

bool CGameIgnoreSource::GetOwnName(wchar_t* out, int capacity)
{
    return GetOwnPlayerName(out, capacity);
}

bool CGameIgnoreSource::GetSelectedTarget(S_IGNORE_TARGET& out)
{
    int32_t id = 0;
    const CCharacter* character = GetFirstTargetCharacter(id);
    if (character == nullptr)
        return false;
    out = S_IGNORE_TARGET();
    CopySocialName(out.szName, S_IGNORE_TARGET::kNameUnits, character->m_Name.text, S_CHAR_NAME::kMaxUsed);
    out.nId = id;
    // The actor's kind number is passed on as it is, leaving it to the controller to decide which
    // kinds can be ignored.
    out.nActorKind = character->GetKind();
    return true;
}

void InstallGameIgnoreSource()
{
    SetIgnoreControllerSource(&s_Source);
}

void RemoveGameIgnoreSource()
{
    SetIgnoreControllerSource(nullptr);
}
