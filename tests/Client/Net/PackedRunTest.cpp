// The packed run: items split by their code's length and delivered one by one in run order.
#include "NetTestSupport.h"

#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category143Items.h"
#include "Client/Net/Messages/Category6.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class PackedRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.SetEventSink(&app);
    }
    void TearDown() override { socket.Close(); }

    int Run(const Bytes& run)
    {
        app.log.clear();
        return socket.Dispatch(run.data(), static_cast<int>(run.size()));
    }

    CCapturingClientSocket socket;
    CLoggingApp app;
};

std::string Handled(const char* categoryAndId, int serial = 0)
{
    return std::string("handle 4 ") + categoryAndId + " 1 serial " + std::to_string(serial);
}

TEST_F(PackedRun, EdgeRunsDeliverTheirItemsInOrder)
{
    struct Case {
        Bytes run;
        int result;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {{253, 1, 0x00, 0x05, 0x10}, 0, {Handled("133/1")}},
        {{253, 5, 6, 21}, 0, {Handled("133/5"), Handled("133/6"), Handled("133/21")}},
        {{253, 5, 42}, -1, {Handled("133/5")}},
        {{253}, 0, {}},
        {{253, 5, 0}, -1, {Handled("133/5")}},
        {{253, 45, 5}, -1, {}},
        {{253, 75}, -1, {}},
        {{253, 255}, -1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.run), c.result);
        EXPECT_EQ(app.log, c.log);
    }
}

TEST_F(PackedRun, FirstItemFieldsAreReadAfterItsCode)
{
    Run({253, 1, 0x00, 0x05, 0x10});
    S_NTF_133_1 item;
    std::memcpy(&item, app.last.data(), sizeof item);
    EXPECT_EQ(item.actorIndex, 5);
    EXPECT_EQ(item.heading, 0x10);
}

TEST_F(PackedRun, CompactReplyBecomesCategorySixReplyWithItsSerial)
{
    EXPECT_EQ(Run({253, 66, 0, 7, 0, 1, 0, 2, 0xFF, 0xFD, 9}), 0);
    EXPECT_EQ(app.log, std::vector<std::string>{Handled("6/26", 7)});
    S_RES_6_26 reply;
    std::memcpy(&reply, app.last.data(), sizeof reply);
    EXPECT_EQ(reply.status, 1);
    EXPECT_EQ(reply.dx, 1);
    EXPECT_EQ(reply.dy, 2);
    EXPECT_EQ(reply.dz, -3);
    EXPECT_EQ(reply.value1, 9);
}

// Item 71 of lists 2, 0 and 3 is 28 bytes; the next item starts right after it.
TEST_F(PackedRun, ListItemLengthFollowsItsCounts)
{
    Bytes run = {253, 71, 0, 0, 0, 1, 2, 0, 0, 0, 10, 0, 0, 0, 11, 0, 3};
    for (int i = 0; i < 3; ++i)
        run.insert(run.end(), {0, 0, 0, static_cast<uint8_t>(20 + i)});
    ASSERT_EQ(run.size(), 1u + 28u);
    run.push_back(5);
    EXPECT_EQ(Run(run), 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{Handled("143/71"), Handled("133/5")}));
}

// A count with the long prefix (0xFD and a uint32) makes the item longer than 8 + 4 x counts: the
// run steps over what the decoder read, so the next item is found whole.
TEST_F(PackedRun, ListItemWithLongCountPrefixIsSteppedOverWhole)
{
    Bytes run = {253, 71, 0, 0, 0, 1, 0xFD, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0};
    run.insert(run.end(), {1, 0x00, 0x05, 0x10});
    EXPECT_EQ(Run(run), 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{Handled("143/71"), Handled("133/1")}));
    S_NTF_133_1 item;
    std::memcpy(&item, app.last.data(), sizeof item);
    EXPECT_EQ(item.actorIndex, 5);
}

TEST_F(PackedRun, ListItemAboveCapacityEndsTheRun)
{
    Bytes run = {253, 5, 71, 0, 0, 0, 1, 9};
    run.resize(run.size() + 9 * 4 + 2, 0);
    run.push_back(6);
    EXPECT_EQ(Run(run), -1);
    EXPECT_EQ(app.log, std::vector<std::string>{Handled("133/5")});
}

// The last item cut short by the end of the record ends the run; the items before it stay
// delivered and nothing is read past the record.
TEST_F(PackedRun, ItemCutShortEndsTheRun)
{
    EXPECT_EQ(Run({253, 5, 2, 0, 1, 0, 0, 0, 1}), -1);
    EXPECT_EQ(app.log, std::vector<std::string>{Handled("133/5")});
}

// Every accepted code with its fixed length (71 with empty lists); each is followed by item 5,
// which is found only when the first item's length is right.
TEST_F(PackedRun, EachItemCodeHasItsFixedLength)
{
    const int lengths[75] = {
        0,  4,  15, 16, 10, 1,  1,  16, 16, 16, 12, 13, 10, 13, 14, 10, 20, 10, 16, 9,  9,  1,  15, 15, 16,
        5,  31, 7,  7,  4,  4,  13, 13, 3,  15, 5,  7,  4,  4,  3,  6,  0,  0,  0,  0,  0,  9,  9,  7,  13,
        5,  8,  5,  7,  3,  3,  10, 12, 12, 9,  9,  3,  10, 12, 9,  6,  10, 5,  7,  9,  16, 8,  4,  20, 29,
    };
    for (int code = 1; code < 75; ++code) {
        if (lengths[code] == 0)
            continue;
        Bytes run(1 + lengths[code], 0);
        run[0] = 253;
        run[1] = static_cast<uint8_t>(code);
        run.push_back(5);
        EXPECT_EQ(Run(run), 0) << "code " << code;
        ASSERT_EQ(app.log.size(), 2u) << "code " << code;
        EXPECT_EQ(app.log[1], Handled("133/5")) << "code " << code;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
