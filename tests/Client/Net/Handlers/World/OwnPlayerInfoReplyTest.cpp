// The own player's full information (reply 2/4) through the handler table: it starts the match
// record afresh but keeps a match entry table that arrived before it.
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/GameState/Category30Manager.h"
#include "Client/Net/Messages/Category2.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

class OwnPlayerInfoReply : public CHandlerTest {};

} // namespace

TEST_F(OwnPlayerInfoReply, KeepsTheMatchEntryTableAndResetsTheMatchRecord)
{
    constexpr uint32_t kOwn = 0x01000001u;
    game->SetOwnPlayerId(kOwn);
    CCategory30Manager& match = game->GetFeatureStates().m_Category30;
    match.BeginEntries();
    ASSERT_TRUE(match.AddEntry(51, 1, 2, 3));
    match.m_nPhase = 2;
    match.m_nSubjectId = 9;
    ASSERT_TRUE(match.AppendId(8));

    tools::OwnPlayerInfo info;
    info.sex = 1;
    info.bodyType = 1;
    info.nameFirst = "Runa";
    info.ownIndex = 1;
    EXPECT_EQ(1, Receive<S_RES_2_4>(tools::WriteOwnPlayerInfoReply(info)));

    ASSERT_NE(nullptr, game->FindActor(kOwn)) << "the information was applied";
    ASSERT_EQ(1, match.GetEntryCount());
    EXPECT_EQ(51, match.GetEntry(0)->nEntryId);
    EXPECT_EQ(0, match.m_nPhase);
    EXPECT_EQ(0, match.m_nSubjectId);
    EXPECT_EQ(0, match.GetIdCount());
}

}  // namespace CALYXO_TEST_FILE
