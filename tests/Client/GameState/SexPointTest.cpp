// The attachment-point tests of a player character's sex, over the game state's actors (so the
// replayed player's id reaches the own player).
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/SexPoints.h"

#include "GameStateTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwn = 0x00000100u;
constexpr uint32_t kOther = 0x00000200u;
// No test creates an actor under this id, so a match through it has to come from the own player.
constexpr uint32_t kRecorded = 0x01000001u;

TEST_F(CGameStateFixture, SexPointsFollowTheEffectiveSexCode)
{
    task->SetOwnPlayerId(kOwn);
    CCharacter* pc = task->FindOrCreateCharacter(kOther);
    ASSERT_NE(pc, nullptr);
    pc->m_Base.nLookSource = 0;
    // The matching index moves with the sex code: 36 for A and 38 for B with code 1, 38 and 40
    // with code 2. Index 38 therefore tells the two codes apart.
    const struct {
        int32_t sex;
        int32_t index;
        bool a, b;
    } cases[] = {
        {1, 36, true, false}, {1, 38, false, true}, {2, 38, true, false}, {2, 40, false, true},
        {0, 0, true, true}, {0, 36, false, false},
        {3, 0, false, false}, {-1, 0, false, false}, {7, 40, false, false},   // codes outside 0..2
    };
    for (const auto& c : cases) {
        pc->m_Base.nSexCode = c.sex;
        EXPECT_EQ(c.a, MatchesSexPointA(static_cast<int32_t>(kOther), c.index)) << c.sex << "/" << c.index;
        EXPECT_EQ(c.b, MatchesSexPointB(static_cast<int32_t>(kOther), c.index)) << c.sex << "/" << c.index;
    }
    // The override's sex while it is on.
    pc->m_Base.nSexCode = 1;
    // Copying the base keeps look source 0, so only the sex differs. Base code 1 fails A at 38, as
    // the table shows, so a match there proves the override's code 2 is read.
    pc->m_Override = pc->m_Base;
    pc->m_Override.nSexCode = 2;
    pc->m_nOverride = 1;
    EXPECT_TRUE(MatchesSexPointA(static_cast<int32_t>(kOther), 38));
    // Look source 2 has no body points.
    pc->m_Override.nLookSource = 2;
    // Sex code 2 and index 38 matched just above, and the base look source is still 0, so the
    // refusal comes from the override's look source.
    EXPECT_FALSE(MatchesSexPointA(static_cast<int32_t>(kOther), 38));
}

TEST_F(CGameStateFixture, OnlyPlayerCharactersHaveSexPoints)
{
    task->SetOwnPlayerId(kOwn);
    CCharacter* npc = task->FindOrCreateCharacter(0x81000005u);   // kind 3
    ASSERT_NE(npc, nullptr);
    npc->m_Base.nLookSource = 0;
    // Code 0 with index 0 matches both points on a player character, which leaves the actor's kind
    // as the reason for the refusal.
    npc->m_Base.nSexCode = 0;
    EXPECT_FALSE(MatchesSexPointA(static_cast<int32_t>(0x81000005u), 0));
    EXPECT_FALSE(MatchesSexPointB(static_cast<int32_t>(0x12345u), 0)) << "no actor";
}

TEST_F(CGameStateFixture, TheReplayedPlayerIdIsTestedOnTheOwnPlayer)
{
    CRecordedPlayer replay(kRecorded);
    ASSERT_TRUE(replay.started);
    task->SetOwnPlayerId(kOwn);
    CCharacter* own = task->FindOrCreateCharacter(kOwn);
    ASSERT_NE(own, nullptr);
    own->m_Base.nLookSource = 0;
    own->m_Base.nSexCode = 1;
    EXPECT_TRUE(MatchesSexPointA(static_cast<int32_t>(kRecorded), 36));
    EXPECT_TRUE(MatchesSexPointB(static_cast<int32_t>(kRecorded), 38));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
