// The game state's own player and account: the placement on entering a world, the own actor made
// for its full information, the listed characters, the own timed values and the leaving.
#include "Client/GameState/GameStateTask.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/StateTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/DataTableRegistry.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t kPreviewActorBase = 32;

// The character preview's state, or -1 while there is no preview task.
int32_t PreviewState()
{
    CTaskNode* node = g_RootTask.FindTask(kTaskCharacterPreview);
    const CStateTask* preview = dynamic_cast<const CStateTask*>(node);
    return preview ? preview->GetState() : -1;
}

} // namespace

void CGameStateTask::EnterWorld(uint32_t location, const S_MILLI_POINT& point, uint8_t direction)
{
    m_SkillBook.Clear();
    PurgeActors();
    m_CurrentTarget.Clear();
    m_nOwnLocation = location;
    // The own player's actor, looked up without the replay id mapping.
    if (CActor* ownActor = m_Actors.Find(m_nOwnPlayerId)) {
        if (CLocalPlayer* own = AsLocalPlayer(ownActor))
            own->ApplyPlacement(location, point, static_cast<int8_t>(direction));
    }
    for (const auto& entry : m_Actors)
        entry.second->m_nFlags &= ~ACTOR_FLAG_LISTED;
}

CActor* CGameStateTask::PrepareOwnPlayer()
{
    // A match entry table received before the own player's information stays.
    m_FeatureStates.m_Category30.Reset();
    // The own player's full information starts the dialog states afresh. The deferred notice
    // queue starts afresh too: a notice of the previous session that waits for an answer no
    // window will give (one whose panel is not there) must not hold back this session's prompts.
    m_FeatureStates.m_Category12.Reset();
    m_FeatureStates.m_NoticeQueue.Clear();
    m_FeatureStates.m_Category139Flags.Clear();
    m_FeatureStates.m_Category139Values.Clear();
    m_SkillBook.Build();
    FindOrCreateActor(m_nOwnPlayerId);
    CActor* actor = m_Actors.Find(m_nOwnPlayerId);
    if (actor)
        AddActiveActor(actor);
    return actor;
}

void CGameStateTask::FillOwnDialogStates(const int16_t* entryIds, int32_t entryCount, int32_t firstValue,
                                         const uint8_t* flagIds, int32_t flagCount)
{
    // The record's counts are the server's: never more ids than the record holds.
    const int32_t entries = entryIds ? std::max(0, std::min(entryCount, kOwnEntryIds)) : 0;
    uint16_t ids[kOwnEntryIds] = {};
    for (int32_t i = 0; i < entries; ++i)
        ids[i] = static_cast<uint16_t>(entryIds[i]);
    m_FeatureStates.m_Category12.SetEntriesFromPlayerInfo(ids, entries,
                                                          g_DataTableRegistry.GetTable(kCategory12EntryTableId));
    m_FeatureStates.m_Category139Values.SetFirstOnce(firstValue);
    const int32_t flags = flagIds ? std::max(0, std::min(flagCount, CCategory139Flags::kFlagCount)) : 0;
    int32_t flagList[CCategory139Flags::kFlagCount] = {};
    for (int32_t i = 0; i < flags; ++i)
        flagList[i] = flagIds[i];
    m_FeatureStates.m_Category139Flags.SetFromPlayerInfo(flagList, flags);
}

void CGameStateTask::SetOwnIndex(int32_t index)
{
    if (index >= 1 && index <= 4000)
        m_anIndexTable[index] = m_nOwnPlayerId;
}

void CGameStateTask::ClearListedCharacters()
{
    for (S_LISTED_SLOT& slot : m_aListed) {
        if (slot.nId != 0) {
            RemoveActor(slot.nId);
            slot = S_LISTED_SLOT();
        }
    }
}

CActor* CGameStateTask::SetListedCharacter(int32_t slotNumber, uint32_t id, int32_t value)
{
    if (slotNumber < 1 || slotNumber > kListedSlots)
        return nullptr;
    S_LISTED_SLOT& slot = m_aListed[slotNumber - 1];
    slot.nId = id;
    slot.nValue = value;
    return CreateListedCharacter(id);
}

CActor* CGameStateTask::CreateListedCharacter(uint32_t id)
{
    const int32_t state = PreviewState();
    if (state != 1 && state != 2 && state != 39 && state != 40)
        return nullptr;
    // A second actor under the same id would either leak or leave a stale pointer in the table.
    if (CActor* existing = m_Actors.Find(id))
        return existing;
    CLocalPlayer* actor = new (std::nothrow) CLocalPlayer(static_cast<int32_t>(id));
    if (actor)
        m_Actors.Insert(id, actor);
    return actor;
}

void CGameStateTask::RemoveSpecialActor(int32_t n)
{
    if (n < 0 || n >= kListedSlots || m_aListed[n].nId == 0)
        return;
    for (uint32_t id : {m_aListed[n].nId, kPreviewActorBase + static_cast<uint32_t>(n)}) {
        CCharacter* character = FindCharacter(id);
        if (!character)
            continue;
        if (character->m_pVisual)
            character->m_pVisual->Release(*character, 0);
        RemoveActor(id);
        if (id == m_aListed[n].nId)
            m_aListed[n] = S_LISTED_SLOT();
    }
}

int32_t CGameStateTask::CountSpecialActors() const
{
    int32_t count = 0;
    for (const S_LISTED_SLOT& slot : m_aListed)
        count += slot.nId != 0 ? 1 : 0;
    return count;
}

uint32_t CGameStateTask::GetSpecialActorId(int32_t n) const
{
    return n >= 0 && n < kListedSlots ? m_aListed[n].nId : 0;
}

void CGameStateTask::ApplyOwnStateValue(int32_t value)
{
    CActor* own = GetPlayer();
    if (!own || own->GetKind() != 1)
        return;
    CLocalPlayer* local = static_cast<CLocalPlayer*>(AsPlayerCharacter(own));
    local->SetTimers(static_cast<float>(value));
}

void CGameStateTask::ClearOwnStateValue()
{
    CActor* own = GetPlayer();
    if (!own || own->GetKind() != 1)
        return;
    static_cast<CLocalPlayer*>(AsPlayerCharacter(own))->ClearTimersAndRest();
}

void CGameStateTask::LeaveWorld()
{
    if (CActor* own = GetPlayer())
        if (own->GetKind() == 1)
            static_cast<CLocalPlayer*>(AsPlayerCharacter(own))->ClearTimers();
    // The root cleans the world up (its command 6) once the connection is closed.
    WaitForDisconnectThen(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, 6));
}
