// The replay host's set-up of the benchmark world: the recorded player becomes the own player, and
// the match record starts afresh while a match entry table received before it stays.
#include "Client/App/BenchmarkReplayHost.h"
#include "Client/Data/FileDataManager.h"
#include "Client/GameState/Category30Manager.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/PendingRequests.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

class BenchmarkWorldSetUp : public CTaskTreeTest {
protected:
    void TearDown() override
    {
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(0);
        CTaskTreeTest::TearDown();
    }
};

} // namespace

TEST_F(BenchmarkWorldSetUp, KeepsTheMatchEntryTableAndResetsTheMatchRecord)
{
    constexpr uint32_t kRecorded = 0x01000007u;
    CCategory30Manager& match = g_GameStateTask.GetFeatureStates().m_Category30;
    match.BeginEntries();
    ASSERT_TRUE(match.AddEntry(61, 1, 2, 3));
    match.m_nPhase = 4;
    ASSERT_TRUE(match.AppendId(5));

    CFileDataManager files;
    CGameClientSocket socket;
    CPendingRequests pending;
    CBenchmarkReplayHost host(files, socket, pending);
    host.PrepareBenchmarkWorld(kRecorded);

    EXPECT_EQ(kRecorded, g_GameStateTask.GetOwnPlayerId());
    ASSERT_EQ(1, match.GetEntryCount());
    EXPECT_EQ(61, match.GetEntry(0)->nEntryId);
    EXPECT_EQ(0, match.m_nPhase);
    EXPECT_EQ(0, match.GetIdCount());
}

}  // namespace CALYXO_TEST_FILE
