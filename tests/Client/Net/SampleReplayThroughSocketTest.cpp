// The sample data's first recorded run, played by the application's packet player into the game
// socket's receive entry (through the socket's poll), reaches the category handlers in order.
#include "NetTestSupport.h"

#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace CALYXO_TEST_FILE {


namespace {

class CReplayHost : public testing_support::CNullReplayHost
{
public:
    CReplayHost() { nowMs = 1000; }
    CGameClientSocket* socket = nullptr;
    int run = 0;
    bool served = false;
    std::vector<int> results;
    std::vector<int> categories;

    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        // The first stream the player asks for (the one of the run it is at) is the run under
        // test; the runs after it are not played.
        if (fileId < CPacketRecorder::kFirstStreamId || fileId > CPacketRecorder::kFirstStreamId + 6 || served)
            return false;
        served = true;
        bytes = tools::SampleReplayStream(run);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        results.push_back(socket->OnData(data, static_cast<int>(length)));
        categories.push_back(length > 0 ? data[0] : 0);
    }
};

// Plays the sample run through the socket's poll until the stream ends; the world entry's three
// requests are made first, answered locally, and their replies come when the stream holds them.
void PlayRun(int run, CCapturingClientSocket& socket, CLoggingApp& app, CReplayHost& host, CAppPacketPlayerLink& link)
{
    ASSERT_EQ(socket.Init(), 1);
    app.player = &link;
    socket.SetEventSink(&app);
    socket.SetPacketPlayer(&link);
    socket.Pretend(2, 2);
    host.socket = &socket;
    host.run = run;
    CPacketRecorder& player = CPacketRecorder::Instance();
    player.SetHost(&host);
    ASSERT_EQ(StartPacketPlayback(), 1);
    ASSERT_TRUE(IsPacketPlaying());
    // Requests made while the stream plays are answered locally and never reach the kit.
    EXPECT_EQ(socket.Request_24_1(), 2);
    EXPECT_EQ(socket.Request_34_1(), 3);
    EXPECT_EQ(socket.Request_2_52(), 4);
    for (int step = 0; step < 400 && IsPacketPlaying(); ++step) {
        host.nowMs += 200;
        socket.Flush();
        socket.Poll(0);
    }
    StopPacketPlayback();
    // The stream's end moved the player on to the next run: back to the first for other tests.
    player.ResetBenchmark();
    player.SetHost(nullptr);
    EXPECT_TRUE(socket.writes.empty());
}

} // namespace

TEST(SampleReplayThroughSocket, FirstRunReachesHandlersInRecordedOrder)
{
    // Declared before the socket, whose destructor still tells the link to stop recording.
    CAppPacketPlayerLink link;
    CCapturingClientSocket socket;
    CLoggingApp app;
    CReplayHost host;
    PlayRun(0, socket, app, host, link);

    ASSERT_GE(app.log.size(), 20u);
    const std::vector<std::string> opening(app.log.begin(), app.log.begin() + 19);
    // The own player's data and its skill slot sets first, then the held-back replies in the stream's order, the
    // talkers', the dog's and the chest's details, the greeting with the server's errand, then the
    // shown actors.
    EXPECT_EQ(opening, (std::vector<std::string>{
                           "handle 4 2/4 1 serial 0",
                           "handle 4 2/34 1 serial 0",
                           "handle 4 34/1 1 serial 3",
                           "handle 4 24/1 1 serial 2",
                           "handle 4 2/52 1 serial 4",
                           "handle 4 2/75 1 serial 0",
                           "handle 4 2/75 1 serial 0",
                           "handle 4 2/75 1 serial 0",
                           "handle 4 2/75 1 serial 0",
                           "handle 4 33/19 1 serial 0",
                           "handle 4 129/50 1 serial 0",
                           "handle 4 129/51 1 serial 0",
                           "handle 4 146/1 1 serial 0",
                           "handle 4 130/11 1 serial 0",
                           "handle 4 139/18 1 serial 0",
                           "handle 4 139/1 1 serial 0",
                           "handle 4 153/3 1 serial 0",
                           "handle 4 153/3 1 serial 0",
                           "handle 4 153/3 1 serial 0",
                       }));
    // The visitor leaves in the last packed run; the server closes its prompt just before the
    // time moves on.
    const auto left = std::find(app.log.begin(), app.log.end(), "handle 4 153/2 1 serial 0");
    ASSERT_NE(left, app.log.end());
    EXPECT_LT(left - app.log.begin(), static_cast<std::ptrdiff_t>(app.log.size()) - 3);
    EXPECT_EQ(app.log[app.log.size() - 3], "handle 4 139/3 1 serial 0");
    EXPECT_EQ(app.log[app.log.size() - 2], "handle 4 146/2 1 serial 0");
    EXPECT_EQ(app.log.back(), "handle 4 130/11 1 serial 0");
    // Packed runs deliver many items for one received record, and every run parses whole.
    EXPECT_LT(host.results.size(), app.log.size());
    // Every record is taken, but the character details (category 2), whose parser comes with
    // the character data handling.
    for (size_t i = 0; i < host.results.size(); ++i)
        if (host.categories[i] != 2) {
            EXPECT_EQ(host.results[i], 0) << "record " << i << " of category " << host.categories[i];
        }
    socket.Close();
}

// The third run is a match: its records reach the match handlers in the stream's order, from the
// record through the talkers' sides and the start to the entries, the result and the end.
TEST(SampleReplayThroughSocket, ThirdRunMatchReachesItsHandlersInRecordedOrder)
{
    // Declared before the socket, whose destructor still tells the link to stop recording.
    CAppPacketPlayerLink link;
    CCapturingClientSocket socket;
    CLoggingApp app;
    CReplayHost host;
    PlayRun(2, socket, app, host, link);

    std::vector<std::string> match;
    for (const std::string& line : app.log)
        if (line.find(" 152/") != std::string::npos || line.find(" 157/") != std::string::npos ||
            line.find(" 153/18 ") != std::string::npos)
            match.push_back(line);
    ASSERT_GE(match.size(), 8u);
    const std::vector<std::string> opening(match.begin(), match.begin() + 5);
    EXPECT_EQ(opening, (std::vector<std::string>{
                           "handle 4 152/13 1 serial 0",
                           "handle 4 153/18 1 serial 0",
                           "handle 4 153/18 1 serial 0",
                           "handle 4 153/18 1 serial 0",
                           "handle 4 152/12 1 serial 0",
                       }));
    EXPECT_EQ(match[match.size() - 3], "handle 4 152/24 1 serial 0");
    EXPECT_EQ(match[match.size() - 2], "handle 4 152/19 1 serial 0");
    EXPECT_EQ(match.back(), "handle 4 152/12 1 serial 0");
    for (const char* seen : {"handle 4 152/11 1 serial 0", "handle 4 152/20 1 serial 0", "handle 4 152/45 1 serial 0",
                             "handle 4 152/38 1 serial 0", "handle 4 157/15 1 serial 0", "handle 4 152/21 1 serial 0"})
        EXPECT_NE(std::find(match.begin(), match.end(), seen), match.end()) << seen;
    for (size_t i = 0; i < host.results.size(); ++i)
        if (host.categories[i] != 2) {
            EXPECT_EQ(host.results[i], 0) << "record " << i << " of category " << host.categories[i];
        }
    socket.Close();
}

// The third run's trade notices reach their handlers in the stream's order: the request to trade,
// the second talker's sale title, the offered list and its close.
TEST(SampleReplayThroughSocket, ThirdRunTradeNoticesReachTheirHandlersInOrder)
{
    // Declared before the socket, whose destructor still tells the link to stop recording.
    CAppPacketPlayerLink link;
    CCapturingClientSocket socket;
    CLoggingApp app;
    CReplayHost host;
    PlayRun(2, socket, app, host, link);

    std::vector<std::string> trade;
    for (const std::string& line : app.log)
        if (line.find(" 138/") != std::string::npos)
            trade.push_back(line);
    EXPECT_EQ(trade, (std::vector<std::string>{
                         "handle 4 138/1 1 serial 0",
                         "handle 4 138/51 1 serial 0",
                         "handle 4 138/11 1 serial 0",
                         "handle 4 138/21 1 serial 0",
                     }));
    socket.Close();
}

}  // namespace CALYXO_TEST_FILE
