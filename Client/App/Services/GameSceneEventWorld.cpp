/*
 * Lets scene events act on the game: it finds actors by id, counts the events that refer to them,
 * starts motions and sounds, and reads action and skill data. LookUpTables stores the action and
 * skill tables in two member pointers that GetActionRow and GetSkillEffects search, so it has to
 * run before them. For an unknown actor, row or skill the queries answer false or 0, and the
 * commands on actors do nothing.
 */
#include "Client/App/Services/GameSceneEventWorld.h"

#include "Client/Actor/PlayerController/PlayerController.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Sound/SoundManager.h"
#include "Shared/StandIn/StandIn.h"

namespace {

constexpr uint32_t kActionTable = 0x6620AE8Eu;
constexpr uint32_t kSkillTable = 0xCCCDE191u;
// The action table's row: keyed by the action number: motion id and motion argument first.
constexpr int kActionMotionColumn = 0;
constexpr int kActionArgumentColumn = 1;

// A row of a table keyed by one column; none for a table with another key shape.
CTableRowRef FindKeyedRow(const CDataTable* table, int32_t key)
{
    // FindRow takes a bare pointer to the key, and a single number is a complete key only when the
    // table has one key column.
    if (!table || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    return table->FindRow(&key);
}

} // namespace

bool CGameSceneEventWorld::ActorExists(uint32_t actorId)
{
    return g_GameStateTask.FindActor(actorId) != nullptr;
}

void CGameSceneEventWorld::AddSceneEventReference(uint32_t actorId, int32_t delta)
{
    // An actor that left before its event ended is not there to lose the reference; one made
    // again under the same id meanwhile never counted it, so the count stops at 0.
    CActor* actor = g_GameStateTask.FindActor(actorId);
    if (!actor)
        return;
    // With a count of 1, a delta of -1 gives 0; a second -1 would give -1 and is held at 0.
    const int32_t count = actor->m_nSceneEventRefs + delta;
    actor->m_nSceneEventRefs = count < 0 ? 0 : count;
}

bool CGameSceneEventWorld::GetActionRow(int32_t action, int32_t& motion, int32_t& argument)
{
    const CTableRowRef row = FindKeyedRow(m_pActionTable, action);
    if (!row.IsValid())
        return false;
    // The outputs are written only once the row is found; on false they keep the caller's values.
    motion = row.GetInt(kActionMotionColumn);
    argument = row.GetInt(kActionArgumentColumn);
    return true;
}

bool CGameSceneEventWorld::CanCharacterAct(uint32_t actorId)
{
    const CCharacter* character = g_GameStateTask.FindCharacter(actorId);
    return character && character->CanStartAction();
}

void CGameSceneEventWorld::PlayCharacterMotion(uint32_t actorId, int32_t motion, int32_t argument)
{
    CCharacter* character = g_GameStateTask.FindCharacter(actorId);
    // An unknown character and a character without a controller both end as null here, so one test
    // covers both.
    if (IActionController* controller = character ? character->GetActionController() : nullptr)
        controller->Play(motion, argument, 2, 0);
}

bool CGameSceneEventWorld::IsOwnPlayer(uint32_t actorId)
{
    const CActor* own = g_GameStateTask.GetPlayer();
    // The test of own comes first because, without an own player, an unknown actor id would
    // compare null with null and count as a match.
    return own && g_GameStateTask.FindActor(actorId) == own;
}

void CGameSceneEventWorld::SetOwnActionFlag()
{
    // No flag is set here in spite of the name; the player controller is asked for a position
    // sync.
    g_PlayerController.RequestPositionSync();
}

void CGameSceneEventWorld::PlayFlatSound(uint32_t soundId)
{
    GetSoundManager().PlayInterfaceSound(soundId);
}

void CGameSceneEventWorld::PlayPlacedSound(uint32_t soundId, float x, float y, float z)
{
    g_SoundManager.PlaySoundAt(soundId, S_VECTOR4{x, y, z, 1.0f}, 1, 30.0f);
}

bool CGameSceneEventWorld::GetSkillEffects(int32_t skillId, int32_t& column5, int32_t& column20)
{
    const CTableRowRef row = FindKeyedRow(m_pSkillTable, skillId);
    if (!row.IsValid())
        return false;
    column5 = row.GetInt(5);
    column20 = row.GetInt(20);
    return true;
}

int CGameSceneEventWorld::GetActorSkills(uint32_t actorId, int32_t* skills, int capacity)
{
    CActor* actor = g_GameStateTask.FindActor(actorId);
    if (actor == nullptr || skills == nullptr)
        return 0;
    // Every actor but kind 16 keeps conditions.
    CActiveActor* active = AsActorKinds1To17(actor);
    // The second cast is tried only when the first finds no match; if both give null there is no
    // condition list to read.
    if (active == nullptr)
        active = AsObjectActor(actor);
    if (active == nullptr)
        return 0;
    int count = 0;
    // The loop ends with the list or when the buffer is full, so a capacity of 0 writes nothing.
    // Entries with skill id 0 take no place: ids 12, 0 and 7 with capacity 2 store 12 and 7 and
    // return 2.
    for (int32_t i = 0; i < active->m_Conditions.GetCount() && count < capacity; ++i) {
        const S_CONDITION* entry = active->m_Conditions.GetEntry(i);
        if (entry != nullptr && entry->nSkillId != 0)
            skills[count++] = entry->nSkillId;
    }
    return count;
}

bool CGameSceneEventWorld::IsSkillEffectHeld(int32_t skillId)
{
    const CSkillRecord* skill = g_GameStateTask.GetSkillBook().FindSkill(static_cast<uint32_t>(skillId));
    // The order matters: the flag is read only after the skill and its main row are known to
    // exist.
    return skill && skill->GetMainRow().IsValid() && skill->GetMainRow().GetFlag(17);
}

void CGameSceneEventWorld::LookUpTables()
{
    // Either pointer may be null if the registry has no such table; FindKeyedRow accepts that and
    // finds no row.
    m_pActionTable = g_DataTableRegistry.GetTable(kActionTable);
    m_pSkillTable = g_DataTableRegistry.GetTable(kSkillTable);
}
