/*
 * Answers the field map controller's questions by copying values out of the global game state task
 * into plain view structs. Nothing is cached: each call reads the state as it is at that moment,
 * so two calls in a row can differ. Actors go through one helper that flattens the class hierarchy
 * into a single struct, and both notice readers draw on the same category-12 record. One static
 * object serves as the source, and it answers the controller only between the install and the
 * remove call.
 */
#include "Client/App/Sources/GameFieldMapSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/GameClock.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Sound/SoundManager.h"

#include <algorithm>
#include <cwchar>

namespace {

CGameFieldMapSource s_Source;

// The map number a location code names.
constexpr int kMapShift = 20;

// Flattens an actor into the map's struct. Each cast below fills the fields only that class has;
// for an actor of another class they keep the struct's defaults, so bPlayer tells whether
// nGroupMode and nLocation were filled.
S_FIELD_MAP_ACTOR ViewOf(const CActor& actor)
{
    S_FIELD_MAP_ACTOR view;
    view.nId = actor.GetId();
    view.nKind = actor.GetKind();
    view.x = actor.m_vPosition.x;
    view.z = actor.m_vPosition.z;
    // The side byte is the actor's side number (1 or 2), the allegiance word its side value.
    view.nSide = actor.m_nSecondVariant;
    view.nAllegiance = actor.m_nVariant;
    // The cast helpers are handed a non-const pointer, hence the const_cast; the actor is only
    // read through it.
    CActor* mutableActor = const_cast<CActor*>(&actor);
    if (const CCharacter* character = AsCharacter(mutableActor))
        view.nSubArea = character->GetSubArea();
    if (const CCharacterKind3* npc = AsCharacterKind3(mutableActor))
        view.nTypeWord = npc->m_nTypeByte;
    if (const CPlayerCharacter* player = AsPlayerCharacter(mutableActor)) {
        view.bPlayer = true;
        view.nGroupMode = player->GetPartyMembership();
        view.nLocation = player->m_nLocationCode;
    }
    return view;
}

// One record feeds both GetNotice and GetBoardNotice. Its fields have no fixed meaning of their
// own: m_nValue1 is read as a position id by the one and as a board id by the other.
const CCategory12List& NoticeRecord()
{
    return g_GameStateTask.GetFeatureStates().m_Category12List;
}

} // namespace

// Fails and leaves own untouched while there is no own actor. Otherwise the struct is reset first,
// so fields of a skipped class branch don't keep values from an earlier call.
bool CGameFieldMapSource::GetOwn(S_FIELD_MAP_OWN& own) const
{
    CActor* actor = g_GameStateTask.GetPlayer();
    if (actor == nullptr)
        return false;
    own = S_FIELD_MAP_OWN();
    own.nId = static_cast<int32_t>(g_GameStateTask.GetOwnPlayerId());
    own.nFacing = actor->m_nHeading;
    own.x = actor->m_vPosition.x;
    own.z = actor->m_vPosition.z;
    // The location comes from the game state task, not from the actor as in ViewOf, so it is
    // filled even if the actor is not a player character.
    own.nLocation = g_GameStateTask.m_nOwnLocation;
    // The map number sits above the low 20 bits: location 0x00300005 gives map 3.
    own.nMap = static_cast<int32_t>(own.nLocation >> kMapShift);
    own.nSide = actor->m_nSecondVariant;
    own.nAllegiance = actor->m_nVariant;
    if (const CCharacter* character = AsCharacter(actor)) {
        own.nStateBits = character->m_nStateWord;
        own.nSubArea = character->GetSubArea();
    }
    if (const CPlayerCharacter* player = AsPlayerCharacter(actor)) {
        own.nGroupMode = player->GetPartyMembership();
        own.name = player->m_Name.text;
    }
    return true;
}

bool CGameFieldMapSource::GetCurrentMap(int32_t& map) const
{
    // Location 0 counts as no location; map is then left as the caller had it.
    if (g_GameStateTask.m_nOwnLocation == 0)
        return false;
    map = static_cast<int32_t>(g_GameStateTask.m_nOwnLocation >> kMapShift);
    return true;
}

// Both outputs are written even when the result is false, in which case id is 0.
bool CGameFieldMapSource::GetTarget(int32_t& id, int32_t& type) const
{
    id = g_GameStateTask.m_CurrentTarget.nId;
    type = g_GameStateTask.m_CurrentTarget.nType;
    return id != 0;
}

void CGameFieldMapSource::GetActors(std::vector<S_FIELD_MAP_ACTOR>& actors) const
{
    actors.clear();
    // Map entries can hold a null actor, so each is tested before it is dereferenced.
    for (const auto& entry : g_GameStateTask.GetActorMap())
        if (entry.second != nullptr)
            actors.push_back(ViewOf(*entry.second));
}

bool CGameFieldMapSource::FindActor(int32_t id, S_FIELD_MAP_ACTOR& actor) const
{
    const CActor* found = g_GameStateTask.FindActor(static_cast<uint32_t>(id));
    if (found == nullptr)
        return false;
    actor = ViewOf(*found);
    return true;
}

bool CGameFieldMapSource::IsCategory30Active() const
{
    return g_GameStateTask.GetFeatureStates().m_Category30.IsBattle();
}

// Copies the object whether or not category 30 is active; IsCategory30Active answers that
// separately. Only elements 0 and 2 of the position are used, as x and z on the flat map.
S_FIELD_MAP_OBJECT CGameFieldMapSource::GetCategory30Object() const
{
    const CCategory30Manager& match = g_GameStateTask.GetFeatureStates().m_Category30;
    S_FIELD_MAP_OBJECT object;
    object.nId = match.m_nObjectId;
    object.x = match.m_afPosition[0];
    object.z = match.m_afPosition[2];
    object.nKindWord = match.m_Event.nKind;
    object.nCellRow = match.m_Event.nE1;
    object.nCellColumn = match.m_Event.nE2;
    return object;
}

// Fills the point, area and position readings side by side from the same record, without deciding
// which one applies. The point and the area share pair A and m_nValue3. With A = (10, 20) and B =
// (30, 40) the point is (10, 20) and the area is {10, 20, 30, 40}.
S_FIELD_MAP_NOTICE CGameFieldMapSource::GetNotice() const
{
    const CCategory12List& record = NoticeRecord();
    S_FIELD_MAP_NOTICE notice;
    notice.afPoint[0] = record.m_afPointA[0];
    notice.afPoint[1] = record.m_afPointA[1];
    notice.nPointId = record.m_nValue3;
    notice.afArea[0] = record.m_afPointA[0];
    notice.afArea[1] = record.m_afPointA[1];
    notice.afArea[2] = record.m_afPointB[0];
    notice.afArea[3] = record.m_afPointB[1];
    notice.nAreaId = record.m_nValue3;
    notice.nPositionId = record.m_nValue1;
    // Scaled to thousandths and cut toward zero by the cast: 12.5 becomes 12500.
    notice.nPositionX = static_cast<int32_t>(record.m_afPointC[0] * 1000.0f);
    notice.nPositionZ = static_cast<int32_t>(record.m_afPointC[1] * 1000.0f);
    return notice;
}

void CGameFieldMapSource::GetBoardNotice(S_MARKER_NOTICE& notice) const
{
    const CCategory12List& record = NoticeRecord();
    notice = S_MARKER_NOTICE();
    notice.boardId = record.m_nValue1;
    notice.editorId = record.m_nValue2;
    // The stored row count is forced into 0..kRows, so the loop can't index past the record's
    // arrays. The loop tests kMaxMarkers as well, because that constant bounds the markers on the
    // board.
    notice.count = std::clamp<int32_t>(record.m_nRowCount, 0, CCategory12List::kRows);
    notice.commonKind = record.m_nG;
    for (int i = 0; i < notice.count && i < CMapBoard::kMaxMarkers; ++i) {
        S_MARKER_NOTICE_ENTRY& e = notice.entries[i];
        e.key = record.m_anA[i];
        e.kind = record.m_anD[i];
        e.prevKey = record.m_anE[i];
        e.nextKey = record.m_anF[i];
        e.x = record.m_anB[i];
        e.y = record.m_anC[i];
        e.letter[0] = record.m_szCode[i][0];
        // wcsncpy adds no terminator when the source fills the limit, so the last unit must still
        // be zero from the reset at the top.
        std::wcsncpy(e.name, record.m_szName[i], CMarkerEntry::kNameUnits - 1);
    }
}

// Only group modes 1 and 2 are looked up, and id 0 never matches. The name is read from the
// member's actor, so a member without one gives false and leaves name unchanged.
bool CGameFieldMapSource::FindGroupMemberName(int32_t groupMode, int32_t id, std::wstring& name) const
{
    if (id == 0 || (groupMode != 1 && groupMode != 2))
        return false;
    const CPlayerCharacter* member = g_GameStateTask.GetPartyManager().FindMemberActor(id);
    if (member == nullptr)
        return false;
    name = member->m_Name.text;
    return true;
}

bool CGameFieldMapSource::IsPartyLeader() const
{
    return g_GameStateTask.GetPartyManager().IsPlayerLeader();
}

bool CGameFieldMapSource::IsRaidColumn0() const
{
    // The raid grid's place is the column of the own raid party (its row).
    int row = -1;
    // Both values are outputs of the lookup. Place is compared only if the lookup succeeds, so an
    // own player outside the raid grid gives false.
    int place = -1;
    return g_GameStateTask.GetPartyManager().GetOwnRaidPosition(row, place) && place == 0;
}

bool CGameFieldMapSource::LeadsRaidParty() const
{
    return g_GameStateTask.GetPartyManager().IsPlayerRaidPartyLeader();
}

uint32_t CGameFieldMapSource::GetTimeMs() const
{
    // Pings, positions and icons age by the application's clock sample, as every timer does.
    return GetAppTimeMs();
}

void CGameFieldMapSource::PlayUISound(int32_t soundId)
{
    GetSoundManager().PlayInterfaceSound(static_cast<uint32_t>(soundId));
}

// Hands over a pointer to the static object, so the controller can keep it without owning it.
void InstallGameFieldMapSource()
{
    SetFieldMapSource(&s_Source);
}

void RemoveGameFieldMapSource()
{
    SetFieldMapSource(nullptr);
}
