// The field map's and the category-30 map's sources over the game state's actors: the side
// number, side value, sub-area and kind-3 type byte the field map's dots compare, the own state
// bits the pings test, the own side value the category-30 map marks entries with, and the
// application's clock sample the field map ages its pings, positions and icons by.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Sources/GameFieldMapSource.h"
#include "Client/App/Sources/GameMatchMapSource.h"
#include "Client/Base/GameClock.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kPlayerId = 0x01000002u;
constexpr uint32_t kNpcId = 0x80000005u;

class GameMapSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        InstallGameFieldMapSource();
        InstallGameMatchMapSource();
    }
    void TearDown() override
    {
        RemoveGameFieldMapSource();
        RemoveGameMatchMapSource();
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pPreviousWorld);
    }
    static CActor* Make(uint32_t id)
    {
        g_GameStateTask.FindOrCreateActor(id);
        return g_GameStateTask.FindActor(id);
    }

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

TEST_F(GameMapSources, ActorsCarryTheirSideNumberSideValueAndNpcType)
{
    CActor* player = Make(kPlayerId);
    CActor* npc = Make(kNpcId);
    ASSERT_NE(nullptr, player);
    ASSERT_NE(nullptr, AsCharacterKind3(npc));
    player->m_nSecondVariant = 2;
    player->m_nVariant = 3;
    AsCharacter(player)->m_nEventSlot = 19;
    AsCharacterKind3(npc)->m_nTypeByte = 4;
    AsCharacterKind3(npc)->m_nSecondTypeByte = 9;
    npc->m_nSecondVariant = 1;
    npc->m_nVariant = 4;

    const struct {
        uint32_t id;
        int32_t side, allegiance, typeWord, subArea;
    } cases[] = {{kPlayerId, 2, 3, 0, 19}, {kNpcId, 1, 4, 4, 0}};
    for (const auto& c : cases) {
        S_FIELD_MAP_ACTOR view;
        ASSERT_TRUE(GetFieldMapSource().FindActor(static_cast<int32_t>(c.id), view)) << c.id;
        EXPECT_EQ(c.side, view.nSide) << c.id;
        EXPECT_EQ(c.allegiance, view.nAllegiance) << c.id;
        EXPECT_EQ(c.typeWord, view.nTypeWord) << c.id;
        EXPECT_EQ(c.subArea, view.nSubArea) << c.id;
    }
}

TEST_F(GameMapSources, TheOwnCharacterGivesItsSidesAndStateBits)
{
    CActor* own = Make(kOwnId);
    ASSERT_NE(nullptr, AsCharacter(own));
    own->m_nSecondVariant = 1;
    own->m_nVariant = 2;
    AsCharacter(own)->m_nStateWord = 0x0100u;
    AsCharacter(own)->m_nEventSlot = 19;
    S_FIELD_MAP_OWN view;
    ASSERT_TRUE(GetFieldMapSource().GetOwn(view));
    EXPECT_EQ(1, view.nSide);
    EXPECT_EQ(2, view.nAllegiance);
    EXPECT_EQ(0x0100u, view.nStateBits & 0x300u);
    EXPECT_EQ(19, view.nSubArea);
    EXPECT_EQ(2, GetMatchMapSource().GetOwnSide());
}

TEST_F(GameMapSources, WithoutAnOwnCharacterThereIsNoOwnSide)
{
    S_FIELD_MAP_OWN view;
    EXPECT_FALSE(GetFieldMapSource().GetOwn(view));
    EXPECT_EQ(0, GetMatchMapSource().GetOwnSide());
}

// The take button's raid rule asks for column 0 of the own raid party, the release on a group
// change for the leader of the raid: a raid of two parties (rows) led from row 0.
TEST_F(GameMapSources, TheRaidColumnAndTheRaidLeadComeFromThePartyManager)
{
    const struct {
        int ownPosition;
        bool column0, leads;
        const char* why;
    } cases[] = {{0, true, true, "the head of the leading row"},
                 {5, true, false, "the head of the second row"},
                 {1, false, false, "a member of the leading row"},
                 {6, false, false, "a member of the second row"}};
    for (const auto& c : cases) {
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        Make(kOwnId);
        // The own character at its position, the others filling the remaining places.
        const int positions[] = {0, 1, 5, 6};
        std::vector<S_RAID_MEMBER_INFO> entries;
        int32_t other = static_cast<int32_t>(kPlayerId);
        for (int position : positions) {
            S_RAID_MEMBER_INFO e;
            e.nPosition = position;
            e.nId = position == c.ownPosition ? static_cast<int32_t>(kOwnId) : other++;
            e.pName = "M";
            e.nNameLength = 1;
            entries.push_back(e);
        }
        const int32_t formations[5] = {};
        ASSERT_TRUE(g_GameStateTask.GetPartyManager().ApplyRaidState(0, entries.data(), static_cast<int>(entries.size()),
                                                                     formations, 5))
            << c.why;
        EXPECT_EQ(c.column0, GetFieldMapSource().IsRaidColumn0()) << c.why;
        EXPECT_EQ(c.leads, GetFieldMapSource().LeadsRaidParty()) << c.why;
    }
}

TEST_F(GameMapSources, OutsideARaidTheOwnCharacterHasNoRaidColumnAndLeadsNoRaidParty)
{
    Make(kOwnId);
    EXPECT_FALSE(GetFieldMapSource().IsRaidColumn0());
    EXPECT_FALSE(GetFieldMapSource().LeadsRaidParty());
}

TEST_F(GameMapSources, TheFieldMapTimeIsTheApplicationsClockSample)
{
    const uint32_t saved = GetAppTimeMs();
    // Samples far from the system's tick count, and one about to wrap.
    const uint32_t samples[] = {0u, 12345u, 0xFFFFFF00u};
    for (uint32_t sample : samples) {
        SetAppTimeMs(sample);
        EXPECT_EQ(GetFieldMapSource().GetTimeMs(), sample);
    }
    SetAppTimeMs(saved);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
