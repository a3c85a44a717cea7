// Skill use and slot set records (category 29): every wrapper puts its arguments into the wire
// order of its request, cut to the fields' widths; the parser takes exactly the replies of the
// category.
#include "NetTestSupport.h"

#include "Client/Net/Messages/Category29.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/SkillActionWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using tools::CProtocolRecordWriter;

// Fixture that joins a capturing socket to a logging sink, so a test can look at both directions:
// what a request wrapper writes lands in socket.writes, and what the parser makes of a received
// record lands in app.log and app.last.
class SkillActionRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed Init ends SetUp with a fatal failure, and the test body is then skipped;
        // TearDown still runs.
        ASSERT_EQ(socket.Init(), 1);
        socket.SetEventSink(&app);
        socket.Pretend(2, 1);   // login mode writes each record at once
    }
    // Closes while app, the socket's event sink, still exists: members are destroyed in reverse
    // order, so app goes before socket.
    void TearDown() override { socket.Close(); }

    // Feeds one record to the parser and returns its result: 0 for a record it took, even one
    // delivered as failed, and -1 for one it rejects. The log is emptied first, so its size
    // afterwards counts this record's events alone.
    int Received(const Bytes& data)
    {
        app.log.clear();
        return socket.Dispatch(data.data(), static_cast<int>(data.size()));
    }

    CCapturingClientSocket socket;
    CLoggingApp app;
};

TEST_F(SkillActionRecords, EveryWrapperWritesItsRequestInWireOrder)
{
    // expected is a function of the serial because the serial is known only once send has returned
    // it.
    struct Case {
        const char* name;
        std::function<int(CGameClientSocket&)> send;
        std::function<Bytes(uint16_t)> expected;
    };
    // The same skill and point in both orders: 28 puts the skill 258 before the coordinates, 31
    // after them.
    const int32_t point28[4] = {258, 1000, -2000, 3000};
    const int32_t point31[4] = {1000, -2000, 3000, 258};
    // Arguments are chosen so that a swap or a wrong width shows. Request 5 gets level 0x103 and
    // must write 3, its low byte, with slot 14 moved ahead of it; request 4 cuts 0x12345 to
    // 0x2345. The skill 258 is 0x102, which a one-byte field would turn into 2.
    const Case cases[] = {
        {"1", [](CGameClientSocket& s) { return s.Request_29_1(14); },
         [](uint16_t n) { return tools::WriteSkillOneValueRequest(1, n, 14); }},
        {"2", [](CGameClientSocket& s) { return s.Request_29_2(3, 0x01000010); },
         [](uint16_t n) { return tools::WriteSkillSlotTargetRequest(n, 3, 0x01000010); }},
        {"3", [](CGameClientSocket& s) { return s.Request_29_3(4, 1000, -2000, 3000); },
         [](uint16_t n) { return tools::WriteSkillSlotPointRequest(n, 4, 1000, -2000, 3000); }},
        {"4 keeps the low 16 bits", [](CGameClientSocket& s) { return s.Request_29_4(0x12345); },
         [](uint16_t n) { return tools::WriteSkillOneValueRequest(4, n, 0x2345); }},
        {"5 takes skill, level, slot", [](CGameClientSocket& s) { return s.Request_29_5(258, 0x103, 14); },
         [](uint16_t n) { return tools::WriteSkillSlotAssignRequest(n, 258, 14, 3); }},
        {"6", [](CGameClientSocket& s) { return s.Request_29_6(7); },
         [](uint16_t n) { return tools::WriteSkillOneValueRequest(6, n, 7); }},
        {"7", [](CGameClientSocket& s) { return s.Request_29_7(7); },
         [](uint16_t n) { return tools::WriteSkillWordRequest(7, n, 7); }},
        {"10", [](CGameClientSocket& s) { return s.Request_29_10(2, 9); },
         [](uint16_t n) { return tools::WriteSkillSwapRequest(n, 2, 9); }},
        {"24 takes index, target", [](CGameClientSocket& s) { return s.Request_29_24(2, 9); },
         [](uint16_t n) { return tools::WriteSkillIndexTargetRequest(n, 9, 2); }},
        {"25 takes index, point", [](CGameClientSocket& s) { return s.Request_29_25(1, 1000, -2000, 3000); },
         [](uint16_t n) { return tools::WriteSkillIndexPointRequest(n, 1000, -2000, 3000, 1); }},
        {"26", [](CGameClientSocket& s) { return s.Request_29_26(258); },
         [](uint16_t n) { return tools::WriteSkillWordRequest(26, n, 258); }},
        {"27 skill first", [](CGameClientSocket& s) { return s.Request_29_27(7, 9); },
         [](uint16_t n) { return tools::WriteSkillTwoWordRequest(27, n, 7, 9); }},
        {"28 skill first", [](CGameClientSocket& s) { return s.Request_29_28(258, 1000, -2000, 3000); },
         [&point28](uint16_t n) { return tools::WriteSkillFourWordRequest(28, n, point28); }},
        {"30 target first", [](CGameClientSocket& s) { return s.Request_29_30(7, 9); },
         [](uint16_t n) { return tools::WriteSkillTwoWordRequest(30, n, 9, 7); }},
        {"31 point first", [](CGameClientSocket& s) { return s.Request_29_31(258, 1000, -2000, 3000); },
         [&point31](uint16_t n) { return tools::WriteSkillFourWordRequest(31, n, point31); }},
        {"35", [](CGameClientSocket& s) { return s.Request_29_35(258, 2); },
         [](uint16_t n) { return tools::WriteSkillUnlearnRequest(n, 258, 2); }},
    };
    for (const Case& c : cases) {
        socket.writes.clear();
        const int serial = c.send(socket);
        // Checked before the cast below, which would turn a failure's -1 into the serial 65535.
        ASSERT_GT(serial, 0) << c.name;
        ASSERT_EQ(1u, socket.writes.size()) << c.name;
        EXPECT_EQ(c.expected(static_cast<uint16_t>(serial)), socket.writes[0]) << c.name;
    }
}

TEST_F(SkillActionRecords, AWrapperWhoseSendFailsGivesMinusOne)
{
    socket.refuseWrites = true;
    EXPECT_EQ(-1, socket.Request_29_30(7, 9));
}

TEST_F(SkillActionRecords, TheParserTakesExactlyTheRepliesOfTheCategory)
{
    for (int id = 0; id < 40; ++id) {
        // With the ids of statusOnly and 19 this makes 18 accepted ids; the other 22 below 40,
        // such as 0, 8 and 20, must be rejected.
        const bool twoValues = (id >= 1 && id <= 3) || (id >= 24 && id <= 31);
        const bool statusOnly = id == 4 || id == 5 || id == 6 || id == 7 || id == 10 || id == 35;
        const bool accepted = twoValues || statusOnly || id == 19;
        auto w = CProtocolRecordWriter::Reply(29, static_cast<uint8_t>(id), 3, 1);
        // The values have to be there: a reply that ends too early is still delivered, but as
        // event 5 instead of the event 4 expected below.
        if (twoValues)
            w.I32(15).I32(30);
        if (id == 19)
            w.I32(42);
        // A rejected id gives -1 and also leaves the log empty, so the sink never hears of it.
        EXPECT_EQ(accepted ? 0 : -1, Received(w.Record())) << id;
        ASSERT_EQ(accepted ? 1u : 0u, app.log.size()) << id;
        if (accepted) {
            EXPECT_EQ("handle 4 29/" + std::to_string(id) + " 1 serial 3", app.log[0]);
        }
    }
}

TEST_F(SkillActionRecords, RefusedUseIsDeliveredAsAFailedReplyWithoutValues)
{
    // Serial 8 and the refusing status 2813 reach the sink unchanged, while the values 15 and 30
    // given to the writer must read as 0.
    EXPECT_EQ(0, Received(tools::WriteSkillUseReply(1, 8, 2813, 15, 30)));
    ASSERT_EQ(1u, app.log.size());
    EXPECT_EQ("handle 5 29/1 2813 serial 8", app.log[0]);
    S_RES_29_1 r;
    std::memcpy(&r, app.last.data(), sizeof r);
    EXPECT_EQ(0, r.value1);
    EXPECT_EQ(0, r.value2);
}

// A reply 19 cut after its status fails its decode: it goes on as a failed reply, value 0.
TEST_F(SkillActionRecords, ShortValueReplyGoesOnAsFailed)
{
    // The record carries status 1, yet the sink gets 0 in its place, and Dispatch still returns 0.
    EXPECT_EQ(0, Received(tools::WriteSkillStatusReply(19, 8, 1)));
    ASSERT_EQ(1u, app.log.size());
    EXPECT_EQ("handle 5 29/19 0 serial 8", app.log[0]);
    S_RES_29_19 r;
    std::memcpy(&r, app.last.data(), sizeof r);
    EXPECT_EQ(0, r.value1);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
