/*
 * Joins four registry tables into one record per skill id and keeps the 40 skill slots that the
 * server reports. Build comes before SetSlots: it empties the slots, and SetSlots needs the
 * records to work out each slot's state. Used flags live in the records, so a rebuild loses them.
 * Slot calls reach the own player through an installed interface, which answers that there is no
 * player until one is set. Level rows sit one place after their level, because place 0 holds the
 * main row.
 */
#include "Client/Data/SkillBook.h"

#include "Client/Data/DataTableRegistry.h"

namespace {

// Until the game set-up installs the own player's answer, there is no player.
class CNoSkillBookPlayer : public ISkillBookPlayer {
public:
    bool HasOwnPlayer() const override { return false; }
    uint8_t GetCodeByte(uint8_t) const override { return 0; }
    int16_t GetBonusValue() const override { return 0; }
    void SubtractPoolValue(uint32_t) override {}
    void PrintSystemMessage(int, uint32_t) override {}
};

CNoSkillBookPlayer s_NoPlayer;
// Never null, so the callers use it without a check.
ISkillBookPlayer* s_pPlayer = &s_NoPlayer;

constexpr int kSkillUsedMessage = 169;

} // namespace

// The object is not owned here and must outlive its installation; null puts the answer without a
// player back.
void SetSkillBookPlayer(ISkillBookPlayer* player)
{
    s_pPlayer = player ? player : &s_NoPlayer;
}

ISkillBookPlayer* GetSkillBookPlayer()
{
    return s_pPlayer;
}

CTableRowRef CSkillRecord::GetLevelRow(uint8_t level) const
{
    return level > 5 ? m_aRows[1] : m_aRows[level + 1];
}

CTableRowRef CSkillRecord::GetLevelRowOrBase(uint8_t level) const
{
    // Build puts the level 1 row of a flagged skill in place 1, so whatever level is asked for
    // reads that same row.
    if (GetMainRow().IsFlagCol5())
        return m_aRows[1];
    if (level > 5)
        return CTableRowRef();
    return m_aRows[level + 1];
}

int CSkillRecord::HasLevelEntries() const
{
    // A record without a valid main row counts as having level entries.
    if (!GetMainRow().IsValid())
        return 1;
    const int32_t category = GetMainRow().GetInt(3);
    return category == 10 || category == 8 ? 0 : 1;
}

S_SKILL_LEVEL_ENTRY& CSkillRecord::GetLevelEntry(uint8_t level)
{
    // Skills of category 8 or 10 share entry 1 for all levels, so a flag set at one level shows at
    // each.
    if (!HasLevelEntries())
        return m_aLevels[1];
    // Level 0 and levels above 5 share entry 0: a write through the reference for level 9 changes
    // the entry of level 0.
    return level >= 1 && level <= 5 ? m_aLevels[level] : m_aLevels[0];
}

const S_SKILL_LEVEL_ENTRY& CSkillRecord::GetLevelEntry(uint8_t level) const
{
    // The other overload changes nothing itself, so casting const away here only shares its choice
    // of entry.
    return const_cast<CSkillRecord*>(this)->GetLevelEntry(level);
}

int CSkillRecord::GetTopLevel() const
{
    // A result of 0 can mean that only level 0 is used or that none is.
    for (int level = 5; level >= 0; --level)
        if (m_aLevels[level].nUsed)
            return level;
    return 0;
}

int CSkillRecord::CountUsedLevels() const
{
    int count = 0;
    // Entry 0 is not counted, unlike in GetTopLevel: with levels 0, 1 and 3 used the count is 2
    // and the top level 3.
    for (int level = 1; level <= 5; ++level)
        if (m_aLevels[level].nUsed)
            ++count;
    return count;
}

float CSkillRecord::GetCol1WithBonus() const
{
    const CTableRowRef& main = GetMainRow();
    if (!main.IsValid())
        return 0.0f;
    float value = static_cast<float>(main.GetInt(1));
    // The bonus is signed and can lower the value: 100 with a bonus of -20 gives 80.
    if (main.GetInt(0) != 0)
        value += static_cast<float>(GetSkillBookPlayer()->GetBonusValue());
    return value;
}

bool CSkillRecord::GetNameText(std::wstring& name) const
{
    if (!m_TextRow.IsValid())
        return false;
    name = m_TextRow.GetText(0);
    return true;
}

bool CSkillRecord::GetDescriptionText(std::wstring& description) const
{
    if (!m_TextRow.IsValid())
        return false;
    description = m_TextRow.GetText(1);
    return true;
}

void CSkillBook::Clear()
{
    // The records and the last changed skill are left alone.
    m_nSlotsReceived = 0;
    m_nServerValue = 0;
    m_nSlotCount = 0;
    for (int i = 0; i < kSkillSlotCount; ++i) {
        m_anSkillIds[i] = 0;
        m_anValues[i] = 0;
        m_anEntries[i] = 0;
        m_abSlotStates[i] = 0;
    }
}

// Pointers from FindSkill stay valid while other records are added, but not past this call.
void CSkillBook::DeleteRecords(bool)
{
    // The map owns its records, so emptying it always frees them.
    m_Records.clear();
}

void CSkillBook::AddRecord(uint32_t skillId, const CTableRowRef& main, const CTableRowRef& text,
                           const CTableRowRef& second)
{
    // The first record of an id wins; a repeated one is dropped and the used flags of the first
    // survive.
    if (FindSkill(skillId))
        return;
    auto record = std::make_unique<CSkillRecord>();
    record->m_aRows[0] = main;
    record->m_TextRow = text;
    record->m_SecondRow = second;
    record->m_nSkillId = skillId;
    // A category 8 skill starts out used, and since GetLevelEntry sends all its levels to entry 1,
    // each level reads as used.
    if (main.IsValid() && main.GetInt(3) == 8)
        record->m_aLevels[1].nUsed = 1;
    m_Records.emplace(skillId, std::move(record));
}

CSkillRecord* CSkillBook::FindSkill(uint32_t skillId)
{
    const auto it = m_Records.find(skillId);
    return it == m_Records.end() ? nullptr : it->second.get();
}

const CSkillRecord* CSkillBook::FindSkill(uint32_t skillId) const
{
    return const_cast<CSkillBook*>(this)->FindSkill(skillId);
}

void CSkillBook::Build()
{
    Clear();
    DeleteRecords(true);
    const CDataTable* skills = g_DataTableRegistry.GetTable(kSkillTableId);
    const CDataTable* levels = g_DataTableRegistry.GetTable(kSkillLevelTableId);
    const CDataTable* texts = g_DataTableRegistry.GetTable(kSkillTextTableId);
    const CDataTable* seconds = g_DataTableRegistry.GetTable(kSkillSecondTableId);
    // All four tables are needed; if one is absent the book stays empty, as the old contents are
    // already gone.
    if (!skills || !levels || !texts || !seconds)
        return;
    // Tables searched by one key only; a table with another key layout gives no rows.
    auto rowOf = [](const CDataTable* table, int32_t id) {
        return table->GetKeyColumnCount() == 1 ? table->FindRow(&id) : CTableRowRef();
    };
    for (uint32_t i = 0; i < skills->GetRowCount(); ++i) {
        const int32_t id = skills->GetKey(i, 0);
        AddRecord(static_cast<uint32_t>(id), CTableRowRef{skills, static_cast<int32_t>(i)}, rowOf(texts, id),
                  rowOf(seconds, id));
    }
    // Without a second key column there is no level to read, so the records keep just their main,
    // text and second rows.
    if (levels->GetKeyColumnCount() < 2)
        return;
    for (uint32_t i = 0; i < levels->GetRowCount(); ++i) {
        const uint32_t id = static_cast<uint32_t>(levels->GetKey(i, 0));
        const uint8_t level = static_cast<uint8_t>(levels->GetKey(i, 1));
        CSkillRecord* record = FindSkill(id);
        // Level 5 fills the last of the seven places, so a higher level would write past the
        // array.
        if (level > 5 || !record)
            continue;
        const CTableRowRef row{levels, static_cast<int32_t>(i)};
        if (record->GetMainRow().IsValid() && record->GetMainRow().IsFlagCol5()) {
            // A single-level skill keeps its main row: a level-0 row is ignored.
            if (level >= 1)
                record->m_aRows[level] = row;
        } else {
            record->m_aRows[level + 1] = row;
        }
    }
}

uint32_t CSkillBook::GetSlotSkillId(int slot) const
{
    return slot >= 0 && slot < kSkillSlotCount ? m_anSkillIds[slot] : 0;
}

uint32_t CSkillBook::GetSlotValue(int slot) const
{
    return slot >= 0 && slot < kSkillSlotCount ? m_anValues[slot] : 0;
}

uint8_t CSkillBook::GetSlotLevel(int slot) const
{
    // The level is the low byte of the entry: 0x0103 gives level 3.
    return slot >= 0 && slot < kSkillSlotCount ? static_cast<uint8_t>(m_anEntries[slot]) : 0;
}

int CSkillBook::RowState(const CTableRowRef& row, const ISkillBookPlayer& player)
{
    if (!row.IsValid())
        return 0;
    // Equal bytes are enough: a row asking for 10 gives 3 against a player's 9 and 2 against 10.
    return row.GetByteCol7() > player.GetCodeByte(row.GetByteCol8()) ? 3 : 2;
}

void CSkillBook::SetSlots(const S_SKILL_LIST_RECORD* record)
{
    const ISkillBookPlayer& player = *GetSkillBookPlayer();
    // Without an own player the whole reply is dropped, so it has to come after the player exists.
    if (!record || !player.HasOwnPlayer())
        return;
    m_nSlotsReceived = 1;
    m_nServerValue = record->nValue;
    m_nSlotCount = record->nCount;
    // Only the copy is limited to the arrays: a count of 50 is stored as 50 while 40 slots are
    // filled.
    const uint32_t count = record->nCount < kSkillSlotCount ? record->nCount : kSkillSlotCount;
    for (uint32_t i = 0; i < count; ++i) {
        m_anSkillIds[i] = record->anSkillIds[i];
        m_anValues[i] = record->anValues[i];
        m_anEntries[i] = record->anEntries[i];
        const CSkillRecord* skill = FindSkill(m_anSkillIds[i]);
        if (!skill)
            continue;
        const uint8_t level = static_cast<uint8_t>(m_anEntries[i]);
        // The used flag comes before the row check, so a used level gives 1 whatever the player's
        // byte is.
        if (skill->GetLevelEntry(level).nUsed) {
            m_abSlotStates[i] = 1;
            continue;
        }
        const CTableRowRef row = skill->GetLevelRowOrBase(level);
        if (row.IsValid())
            m_abSlotStates[i] = static_cast<uint8_t>(RowState(row, player));
    }
}

// Works the state out afresh from the player's present bytes, while GetStoredSlotState returns the
// one saved by SetSlots or ConsumeSlot.
int CSkillBook::GetSlotState(int slot) const
{
    const ISkillBookPlayer& player = *GetSkillBookPlayer();
    if (!player.HasOwnPlayer() || slot < 0 || slot >= kSkillSlotCount)
        return 0;
    const CSkillRecord* skill = FindSkill(m_anSkillIds[slot]);
    if (!skill)
        return 0;
    const uint8_t level = GetSlotLevel(slot);
    if (skill->GetLevelEntry(level).nUsed)
        return 1;
    return RowState(skill->GetLevelRowOrBase(level), player);
}

void CSkillBook::ConsumeSlot(int slot, bool mark)
{
    if (slot < 0 || slot >= kSkillSlotCount)
        return;
    // Marking sets both the record's flag, which GetSlotState reads, and the stored state, so the
    // two agree. The pool is charged and the message printed with or without it.
    if (mark) {
        if (CSkillRecord* skill = FindSkill(m_anSkillIds[slot]))
            skill->GetLevelEntry(GetSlotLevel(slot)).nUsed = 1;
        m_abSlotStates[slot] = 1;
    }
    ISkillBookPlayer& player = *GetSkillBookPlayer();
    if (player.HasOwnPlayer()) {
        player.SubtractPoolValue(m_anValues[slot]);
        player.PrintSystemMessage(kSkillUsedMessage, m_anValues[slot]);
    }
}
