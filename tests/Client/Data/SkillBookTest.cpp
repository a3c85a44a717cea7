// The skill book built from the sample master table: records, level rows, level entries, the
// slots the server reports and their states with and without an own player.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/SkillBook.h"

#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataBuilder/UI/SampleGameTables.h"
#include "tools/DataBuilder/UI/SampleTextsAndTables.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class CTestPlayer : public ISkillBookPlayer {
public:
    bool HasOwnPlayer() const override { return true; }
    uint8_t GetCodeByte(uint8_t category) const override { return category == 2 ? m_nCode2 : 0; }
    int16_t GetBonusValue() const override { return 4; }
    void SubtractPoolValue(uint32_t value) override { m_nPool -= static_cast<int32_t>(value); }
    void PrintSystemMessage(int number, uint32_t value) override { m_Messages.emplace_back(number, value); }

    uint8_t m_nCode2 = 10;
    int32_t m_nPool = 100;
    std::vector<std::pair<int, uint32_t>> m_Messages;
};

class SkillBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::CDataFolderWriter writer(m_Folder.Narrow());
        tools::AddSampleTextsAndTables(writer);
        tools::AddSampleGameTables(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        m_Files.OpenIndexTables(m_Folder.Wide());
        ASSERT_EQ(1, g_DataTableRegistry.Load(m_Files));
        m_Book.Build();
    }
    void TearDown() override
    {
        SetSkillBookPlayer(nullptr);
        m_Book.ClearRecords();
        g_DataTableRegistry.Unload();
    }
    // Slot i of a reply record holds skill ids[i] at level levels[i] with value 10 + i.
    static S_SKILL_LIST_RECORD Reply(uint32_t count, std::vector<std::pair<uint32_t, uint8_t>> slots)
    {
        S_SKILL_LIST_RECORD r{};
        r.nValue = 321;
        r.nCount = count;
        for (uint32_t i = 0; i < kSkillSlotCount; ++i) {
            r.anSkillIds[i] = i < slots.size() ? slots[i].first : 1001;
            r.anEntries[i] = 0x100u | (i < slots.size() ? slots[i].second : 1);
            r.anValues[i] = 10 + i;
        }
        return r;
    }
    datatest::CTempFolder m_Folder;
    CFileDataManager m_Files;
    CSkillBook m_Book;
};

TEST_F(SkillBookTest, RecordsJoinTheFourTablesAndPlaceLevelRowsBySkillKind)
{
    // The four sample skills, the channelled one and the two production skills.
    ASSERT_EQ(7u, m_Book.GetRecordCount());
    const CSkillRecord* slash = m_Book.FindSkill(1001);
    ASSERT_NE(nullptr, slash);
    std::wstring name;
    ASSERT_TRUE(slash->GetNameText(name));
    EXPECT_EQ(L"Slash", name);
    EXPECT_TRUE(slash->m_SecondRow.IsValid());
    // An ordinary skill: level L goes to slot L + 1, so levels 0 and 5 land in slots 1 and 6.
    EXPECT_EQ(0, slash->m_aRows[1].GetByteCol7());
    EXPECT_EQ(40, slash->m_aRows[6].GetByteCol7());
    EXPECT_FALSE(slash->m_aRows[5].IsValid()); // no level-4 row
    EXPECT_EQ(slash->m_aRows[1], slash->GetLevelRow(9));
    EXPECT_FALSE(slash->GetLevelRowOrBase(6).IsValid());
    EXPECT_EQ(slash->m_aRows[4], slash->GetLevelRowOrBase(3));
    EXPECT_FLOAT_EQ(12.0f, slash->GetCol1WithBonus()); // column 0 is set, but no player: bonus 0

    // A single-level skill: its level-1 row lands in slot 1 and serves every level; its
    // level-0 row leaves the main row in place.
    const CSkillRecord* guard = m_Book.FindSkill(1002);
    ASSERT_NE(nullptr, guard);
    EXPECT_EQ(m_Book.FindSkill(1002)->GetMainRow().m_pTable, g_DataTableRegistry.GetTableFD38E805());
    EXPECT_EQ(9, guard->m_aRows[1].GetByteCol7());
    for (uint8_t level : {0, 1, 5, 200})
        EXPECT_EQ(guard->m_aRows[1], guard->GetLevelRowOrBase(level)) << int(level);

    // No text row: a null name.
    const CSkillRecord* silent = m_Book.FindSkill(2002);
    ASSERT_NE(nullptr, silent);
    EXPECT_FALSE(silent->GetNameText(name));
    EXPECT_FALSE(silent->m_SecondRow.IsValid());
    EXPECT_EQ(0, silent->HasLevelEntries()); // column 3 is 10

    // Column 3 = 8: level entry 1 starts used and is always the entry in use.
    CSkillRecord* aid = m_Book.FindSkill(2001);
    ASSERT_NE(nullptr, aid);
    EXPECT_EQ(0, aid->HasLevelEntries());
    EXPECT_EQ(1u, aid->m_aLevels[1].nUsed);
    EXPECT_EQ(&aid->m_aLevels[1], &aid->GetLevelEntry(0));
    EXPECT_EQ(&aid->m_aLevels[1], &aid->GetLevelEntry(4));
    EXPECT_EQ(1, aid->GetTopLevel());
    EXPECT_EQ(1, aid->CountUsedLevels());
    EXPECT_EQ(1u, aid->m_aLevels[0].nRunning);
    EXPECT_EQ(nullptr, m_Book.FindSkill(9999));
}

TEST_F(SkillBookTest, WithoutAnOwnPlayerSlotsStayEmptyAndStatesAreZero)
{
    const S_SKILL_LIST_RECORD reply = Reply(3, {{1001, 1}});
    m_Book.SetSlots(&reply);
    EXPECT_EQ(0u, m_Book.IsSlotsReceived());
    EXPECT_EQ(0u, m_Book.GetSlotSkillId(0));
    EXPECT_EQ(0, m_Book.GetSlotState(0));
}

TEST_F(SkillBookTest, ServerSlotsGiveStatesFromTheLevelRowsAndThePlayersBytes)
{
    CTestPlayer player;
    SetSkillBookPlayer(&player);
    // Slot 0: Slash level 2 (required 10, player's byte 10): 2. Slot 1: Slash level 3
    // (required 15): 3. Slot 2: First Aid, entry 1 used: 1. Slot 3: unknown skill: 0.
    // Slot 4: Slash level 4 has no row: 0.
    const S_SKILL_LIST_RECORD reply = Reply(5, {{1001, 2}, {1001, 3}, {2001, 0}, {4242, 1}, {1001, 4}});
    m_Book.SetSlots(&reply);
    EXPECT_EQ(1u, m_Book.IsSlotsReceived());
    EXPECT_EQ(321u, m_Book.GetServerValue());
    const int expected[5] = {2, 3, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], m_Book.GetStoredSlotState(i)) << i;
        EXPECT_EQ(expected[i], m_Book.GetSlotState(i)) << i;
    }
    EXPECT_EQ(0u, m_Book.GetSlotSkillId(5));
    EXPECT_EQ(3, m_Book.GetSlotLevel(1));
    EXPECT_EQ(11u, m_Book.GetSlotValue(1));
    EXPECT_EQ(0, m_Book.GetSlotState(40));
    EXPECT_EQ(0u, m_Book.GetSlotSkillId(40));
    EXPECT_FLOAT_EQ(16.0f, m_Book.FindSkill(1001)->GetCol1WithBonus());
    EXPECT_FLOAT_EQ(30.0f, m_Book.FindSkill(1002)->GetCol1WithBonus()); // column 0 is 0

    // Using slot 1 marks its level entry and charges the player.
    m_Book.ConsumeSlot(1, true);
    EXPECT_EQ(1, m_Book.GetSlotState(1));
    EXPECT_EQ(3, m_Book.FindSkill(1001)->GetTopLevel());
    EXPECT_EQ(89, player.m_nPool);
    ASSERT_EQ(1u, player.m_Messages.size());
    EXPECT_EQ(169, player.m_Messages[0].first);
    EXPECT_EQ(11u, player.m_Messages[0].second);
    m_Book.ConsumeSlot(40, true);
    EXPECT_EQ(1u, player.m_Messages.size());

    // Clear keeps the records; a rebuild resets their level entries.
    m_Book.Clear();
    EXPECT_EQ(0u, m_Book.GetSlotSkillId(0));
    EXPECT_EQ(7u, m_Book.GetRecordCount());
    m_Book.Build();
    EXPECT_EQ(0, m_Book.FindSkill(1001)->GetTopLevel());
}

TEST_F(SkillBookTest, ACountAboveFortyFillsFortySlots)
{
    CTestPlayer player;
    SetSkillBookPlayer(&player);
    const S_SKILL_LIST_RECORD reply = Reply(1000, {});
    m_Book.SetSlots(&reply);
    EXPECT_EQ(1000u, m_Book.GetSlotCount());
    for (int i = 0; i < kSkillSlotCount; ++i) {
        EXPECT_EQ(1001u, m_Book.GetSlotSkillId(i)) << i;
        EXPECT_EQ(10u + i, m_Book.GetSlotValue(i)) << i;
    }
}

TEST_F(SkillBookTest, AMissingTableLeavesTheBookEmpty)
{
    g_DataTableRegistry.Unload();
    m_Book.Build();
    EXPECT_EQ(0u, m_Book.GetRecordCount());
    EXPECT_EQ(0, m_Book.GetSlotState(0));
}

} // namespace

namespace {

// The columns the skill requests' checks read: each sample skill names a target kind, the
// ordinary skill of class 2 has its range and cast times, and the restriction table has rows.
TEST_F(SkillBookTest, SampleSkillsCarryWhatTheSkillRequestChecksRead)
{
    struct Case {
        uint32_t id;
        uint8_t targetKind;
        int32_t objects;
    };
    for (const Case& c : {Case{1001, 3, 0}, Case{1002, 1, 0}, Case{2001, 2, 1}, Case{2002, 4, 0}}) {
        const CSkillRecord* skill = m_Book.FindSkill(c.id);
        ASSERT_NE(nullptr, skill) << c.id;
        EXPECT_EQ(c.targetKind, skill->GetMainRow().GetByteCol6()) << c.id;
        EXPECT_EQ(c.objects, skill->GetMainRow().GetInt(9)) << c.id;
    }
    const CSkillRecord* slash = m_Book.FindSkill(1001);
    EXPECT_EQ(2, slash->GetMainRow().GetIntCol3());
    EXPECT_EQ(12, slash->GetMainRow().GetInt(1));
    EXPECT_EQ(15, slash->GetLevelRow(1).GetInt(1));
    EXPECT_EQ(2, slash->GetLevelRow(1).GetInt(3));
    const CDataTable* restrictions = g_DataTableRegistry.GetTableB8973A6E();
    ASSERT_NE(nullptr, restrictions);
    const int32_t key = 2;
    EXPECT_EQ(1002, restrictions->FindRow(&key).GetInt(0));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
