// The skill book over the game state's own player: the slot states from the local player's code
// bytes, the range bonus, and the money a used slot costs; without an own player nothing.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Services/GameSkillBookPlayer.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/GameStateTask.h"
#include "tools/DataBuilder/UI/SampleGameTables.h"
#include "tools/DataBuilder/UI/SampleTextsAndTables.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kSlash = 1001;     // ordinary skill; level 2 needs code byte 10 of category 2, level 3 needs 15
constexpr uint32_t kFirstAid = 2001;  // its level entry 1 starts used

class GameSkillBookPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        m_Folder = std::filesystem::path(base) / (L"calyxo_skillbook_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
        std::filesystem::create_directories(m_Folder, ec);
        tools::CDataFolderWriter writer(m_Folder.string());
        tools::AddSampleTextsAndTables(writer);
        tools::AddSampleGameTables(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        m_Files.OpenIndexTables(m_Folder.wstring());
        ASSERT_EQ(1, g_DataTableRegistry.Load(m_Files));
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        SetSkillBookPlayer(&m_Player);
        g_GameStateTask.GetSkillBook().Build();
    }
    void TearDown() override
    {
        SetSkillBookPlayer(nullptr);
        g_GameStateTask.GetSkillBook().Clear();
        g_GameStateTask.GetSkillBook().ClearRecords();
        // The own player's actor leaves only once it is no longer the own player.
        g_GameStateTask.SetOwnPlayerId(0);
        g_GameStateTask.RemoveActor(kOwnId);
        SetActorWorld(m_pPreviousWorld);
        g_DataTableRegistry.Unload();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }
    // The own player as the game state makes it: the local player of the own id.
    CLocalPlayer* MakeOwnPlayer()
    {
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        CActor* actor = g_GameStateTask.FindOrCreateActor(kOwnId);
        return actor ? AsLocalPlayer(actor) : nullptr;
    }
    // A skill-list reply: slot i holds slots[i] (skill, level) with the value 10 + i.
    static S_SKILL_LIST_RECORD Reply(std::vector<std::pair<uint32_t, uint8_t>> slots)
    {
        S_SKILL_LIST_RECORD r{};
        r.nValue = 7;
        r.nCount = static_cast<uint32_t>(slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            r.anSkillIds[i] = slots[i].first;
            r.anEntries[i] = 0x100u | slots[i].second;
            r.anValues[i] = static_cast<uint32_t>(10 + i);
        }
        return r;
    }

    std::filesystem::path m_Folder;
    CFileDataManager m_Files;
    CGameSkillBookPlayer m_Player;
    IActorWorld* m_pPreviousWorld = nullptr;
};

} // namespace

TEST_F(GameSkillBookPlayerTest, SlotStatesCompareTheLevelRowsWithTheOwnPlayersCodeBytes)
{
    const struct Case {
        const char* name;
        uint8_t codeByte;   // the own player's byte for category code 2
        uint32_t skill;
        uint8_t level;
        int state;
    } cases[] = {
        {"level 2 needs 10, the player has 10: usable", 10, kSlash, 2, 2},
        {"level 2 needs 10, the player has 9: above the player", 9, kSlash, 2, 3},
        {"level 3 needs 15, the player has 15", 15, kSlash, 3, 2},
        {"level 3 needs 15, the player has 14", 14, kSlash, 3, 3},
        {"a used level entry", 0, kFirstAid, 0, 1},
        {"a skill without a record", 10, 4242, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLocalPlayer* own = MakeOwnPlayer();
        ASSERT_NE(own, nullptr);
        own->m_anCodeBytes[MapCategoryCode(2)] = c.codeByte;
        CSkillBook& book = g_GameStateTask.GetSkillBook();
        book.Clear();
        const S_SKILL_LIST_RECORD reply = Reply({{c.skill, c.level}});
        book.SetSlots(&reply);
        EXPECT_EQ(book.IsSlotsReceived(), 1u);
        EXPECT_EQ(book.GetSlotSkillId(0), c.skill);
        EXPECT_EQ(book.GetStoredSlotState(0), c.state);
        EXPECT_EQ(book.GetSlotState(0), c.state);
    }
}

TEST_F(GameSkillBookPlayerTest, WithoutTheOwnPlayerInTheActorMapTheBookTakesNoSlots)
{
    g_GameStateTask.SetOwnPlayerId(kOwnId);   // the id alone: no actor yet
    CSkillBook& book = g_GameStateTask.GetSkillBook();
    const S_SKILL_LIST_RECORD reply = Reply({{kSlash, 2}});
    book.SetSlots(&reply);
    EXPECT_EQ(book.IsSlotsReceived(), 0u);
    EXPECT_EQ(book.GetSlotSkillId(0), 0u);
    EXPECT_FALSE(m_Player.HasOwnPlayer());
    EXPECT_EQ(m_Player.GetCodeByte(2), 0);
}

TEST_F(GameSkillBookPlayerTest, AUsedSlotCostsTheOwnPlayersMoneyAndTheRangeTakesItsBonus)
{
    CLocalPlayer* own = MakeOwnPlayer();
    ASSERT_NE(own, nullptr);
    own->m_anCodeBytes[MapCategoryCode(2)] = 20;
    own->m_nMoney = 100;
    own->m_nRangeBonus = 4;
    CSkillBook& book = g_GameStateTask.GetSkillBook();
    const S_SKILL_LIST_RECORD reply = Reply({{kSlash, 2}, {kSlash, 3}});
    book.SetSlots(&reply);
    book.ConsumeSlot(1, true);
    EXPECT_EQ(own->m_nMoney, 89);
    EXPECT_EQ(book.GetSlotState(1), 1);
    // Slash's column 1 is 12 and its column 0 is set: the bonus is added.
    EXPECT_FLOAT_EQ(book.FindSkill(kSlash)->GetCol1WithBonus(), 16.0f);
    // A slot above 39 costs nothing.
    book.ConsumeSlot(40, true);
    EXPECT_EQ(own->m_nMoney, 89);
}

}  // namespace CALYXO_TEST_FILE
