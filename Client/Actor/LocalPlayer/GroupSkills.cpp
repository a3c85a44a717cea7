/*
 * Keeps the local player's three group skill ids in step with one table row. Loading clears first,
 * so a failed lookup leaves no skills and the set flag at 0.
 */
#include "Client/Actor/LocalPlayer/GroupSkills.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"

namespace {

constexpr uint32_t kActionGroupTableId = 0xA86EF228u;
constexpr int kFirstGroupSkillColumn = 11;

} // namespace

void ClearGroupSkills(CLocalPlayer& player)
{
    // The countdowns are ended before the ids are zeroed below, because the ids are what finds the
    // skill entries.
    for (int32_t id : player.m_anGroupSkills) {
        if (CSkillRecord* skill = id != 0 ? GetActorWorld().FindOwnSkill(id) : nullptr) {
            S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(1);
            entry.fCountdown = 0.0f;
            entry.fStart = 0.0f;
            entry.nShared = 0;
        }
    }
    player.m_nGroupSkillsSet = 0;
    for (int32_t& id : player.m_anGroupSkills)
        id = 0;
}

void LoadGroupSkills(CLocalPlayer& player, int32_t key)
{
    ClearGroupSkills(player);
    const CDataTable* table = g_DataTableRegistry.GetTable(kActionGroupTableId);
    // FindRow is handed the address of a single int32_t, so only a table with one key column fits.
    if (!table || table->GetKeyColumnCount() != 1)
        return;
    const CTableRowRef row = table->FindRow(&key);
    if (!row.IsValid())
        return;
    for (int i = 0; i < 3; ++i)
        player.m_anGroupSkills[i] = row.GetInt(kFirstGroupSkillColumn + i);
    player.m_nGroupSkillsSet = 1;
}
