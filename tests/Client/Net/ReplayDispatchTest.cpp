// A generated stream of framed records fed to the socket's receive entry in mode 2, as the packet
// player does, produces the expected ordered log of category-handler calls.
#include "NetTestSupport.h"

#include "Client/Net/Messages/Category129.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Appends one record with its uint16 big-endian length.
void Frame(Bytes& stream, const Bytes& record)
{
    stream.push_back(static_cast<uint8_t>(record.size() >> 8));
    stream.push_back(static_cast<uint8_t>(record.size()));
    stream.insert(stream.end(), record.begin(), record.end());
}

Bytes BatchOf(const std::vector<Bytes>& elements)
{
    Bytes b{254};
    for (const Bytes& e : elements)
        Frame(b, e);
    return b;
}

CGameClientSocket* s_pFeedTarget = nullptr;
std::vector<int> s_results;

int FeedOne(vce_conn_t, const uint8_t* data, int length)
{
    s_results.push_back(s_pFeedTarget->OnData(data, length));
    return 0;   // during a replay the result is not used and the stream goes on
}

// Splits the stream with the kit's own length-16 reader and feeds each record to OnData.
void Feed(CGameClientSocket& socket, const Bytes& stream)
{
    s_pFeedTarget = &socket;
    s_results.clear();
    vce_conn_t none;
    vce_conn_clear(&none);
    int pos = 0;
    while (pos < static_cast<int>(stream.size())) {
        const int used = vce_parse_len16(none, stream.data() + pos, static_cast<int>(stream.size()) - pos, FeedOne);
        ASSERT_GT(used, 0);
        pos += used;
    }
}

} // namespace

TEST(ReplayDispatch, StreamReachesCategoryHandlersInOrder)
{
    // Declared before the socket, whose destructor still tells the player to stop recording.
    CFakePlayer player;
    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    CLoggingApp app;
    player.playing = true;
    app.player = &player;
    socket.SetEventSink(&app);
    socket.SetPacketPlayer(&player);
    socket.Pretend(2, 2);

    // Two login requests while the stream plays: serials 2 and 3 are intercepted, none is sent.
    EXPECT_EQ(socket.Request_1_1(1, 2, "acc", "pw", 0), 2);
    EXPECT_EQ(socket.Request_1_1(1, 2, "acc", "pw", 0), 3);

    Bytes stream;
    Frame(stream, {1, 1, 0x00, 0x4D, 0, 1, 0x21});                    // reply 1/1, recorded serial 77
    Frame(stream, {129, 51, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 4});
    Frame(stream, BatchOf({{1, 1, 0x00, 0x4E, 0, 3}, {129, 50}}));    // failed reply, then a notice
    Frame(stream, {35, 0, 0, 0, 1});                                   // ping answer: no handler
    Frame(stream, {255, 1});                                           // control: event 7
    Frame(stream, {7, 0});                                             // refused
    Frame(stream, {150, 1, 0});                                        // refused outside a run
    Frame(stream, {1, 1, 0x00, 0x4F, 0, 1, 0x22});                    // a third reply: no request left
    Frame(stream, {129, 1, 0, 0, 2, 0x72});
    Feed(socket, stream);

    const std::vector<std::string> expect{
        "handle 4 1/1 1 serial 2",
        "handle 4 129/51 1 serial 0",
        "handle 5 1/1 3 serial 3",
        "handle 4 129/50 1 serial 0",
        "event 7 255 0 1",
        "handle 4 1/1 1 serial 0",
        "handle 4 129/1 1 serial 0",
    };
    EXPECT_EQ(app.log, expect);
    EXPECT_EQ(s_results, (std::vector<int>{0, 0, 0, 0, 0, -1, -1, 0, 0}));
    EXPECT_EQ(player.recorded, 9);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(socket.Flush(), 1);
    EXPECT_TRUE(socket.writes.empty());
    socket.Close();
}

TEST(ReplayDispatch, RepliesOfOtherCategoriesKeepTheirQueues)
{
    CFakePlayer player;
    player.playing = true;
    player.OnReplaySend(10, 2, 5);
    player.OnReplaySend(11, 2, 5);
    CLoggingApp app;
    S_MSG_HEADER a{2, 5, 900, 1};
    S_MSG_HEADER b{2, 5, 901, 1};
    S_MSG_HEADER c{129, 5, 902, 1};   // notices keep their (unused) serial
    DispatchServerMessage(4, 2, 5, 1, &a, &player, app);
    DispatchServerMessage(4, 2, 5, 1, &b, &player, app);
    DispatchServerMessage(4, 129, 5, 1, &c, &player, app);
    EXPECT_EQ(DispatchServerMessage(4, 2, 5, 1, nullptr, &player, app), 0);
    EXPECT_EQ(a.serial, 10);
    EXPECT_EQ(b.serial, 11);
    EXPECT_EQ(c.serial, 902);
    EXPECT_EQ(app.log.size(), 3u);

    player.playing = false;
    S_MSG_HEADER live{2, 5, 77, 1};
    player.OnReplaySend(12, 2, 5);
    DispatchServerMessage(4, 2, 5, 1, &live, &player, app);
    EXPECT_EQ(live.serial, 77);
}

}  // namespace CALYXO_TEST_FILE
