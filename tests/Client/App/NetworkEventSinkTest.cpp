/*
 * Drives a network event sink through its setters and through raw events, then checks two things:
 * the state words its getters return and the calls it makes to its overridable reactions. A
 * recording subclass turns those reactions into text, so a comparison covers their order and
 * arguments as well as their number. Table-driven tests prepare a fresh sink for each row, which
 * keeps one row's state out of the next. No socket, timer or server is involved; events are handed
 * in directly, with records passed as the address of a local buffer.
 */
#include "Client/App/NetworkEventSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class RecordingSink : public CNetworkEventSink {
public:
    // Holds dispatches and reports only. The close test takes a non-empty log to mean that a
    // report was made, so heartbeat and socket entries must stay out of it.
    std::vector<std::string> log;
    // The heartbeat and socket calls, apart from the reports.
    std::vector<std::string> session;
    // Nonzero, so that a test can tell a result handed back from the dispatch from the 0 given for
    // a null record.
    int dispatchResult = 7;
    int DispatchServerMessage(int type, int category, int id, int status, intptr_t record) override
    {
        log.push_back("dispatch " + std::to_string(type) + " " + std::to_string(category) + "/" + std::to_string(id) +
                      " " + std::to_string(status));
        return record ? dispatchResult : 0;
    }
    void ReportConnectionError(int kind, int code) override
    {
        log.push_back("error " + std::to_string(kind) + " " + std::to_string(code));
    }
    void ReportDisconnect(int kind, int status) override
    {
        log.push_back("disconnect " + std::to_string(kind) + " " + std::to_string(status));
    }

protected:
    void ArmHeartbeat() override { session.push_back("heartbeat on"); }
    void StopHeartbeat() override { session.push_back("heartbeat off"); }
    void CloseSocket() override { session.push_back("socket closed"); }
};

} // namespace

TEST(NetworkEventSink, ConnectionEventsSetTheConnectionState)
{
    RecordingSink s;
    s.BeginConnection();
    EXPECT_EQ(s.GetConnectionState(), 1);
    s.OnNetworkEvent(NET_EVENT_CONNECTED, 0, 0, 0, 0);
    EXPECT_EQ(s.GetConnectionState(), 3);
    // With first argument 1, the last argument picks the state: 5 leads to state 4, and 0 leads to
    // state 5.
    s.OnNetworkEvent(NET_EVENT_CONTROL, 1, 0, 0, 5);
    EXPECT_EQ(s.GetConnectionState(), 4);
    s.OnNetworkEvent(NET_EVENT_CONTROL, 1, 0, 0, 0);
    EXPECT_EQ(s.GetConnectionState(), 5);
    s.OnNetworkEvent(NET_EVENT_CONNECT_FAILED, 0, 0, 10061, 0);
    EXPECT_EQ(s.GetConnectionState(), 2);
    s.OnNetworkEvent(NET_EVENT_ERROR, 0, 0, 42, 0);
    // Comparing the whole log also proves that the failed connect above changed the state without
    // a report; only the error event made one, with kind 3 and its status as the code.
    EXPECT_EQ(s.log, (std::vector<std::string>{"error 3 42"}));
}

TEST(NetworkEventSink, ClosesAreReportedOnlyWhenNoFlowExpectsThem)
{
    struct Case {
        const char* name;
        int reason;
        void (*prepare)(RecordingSink&);
        // Not the same as the report column: the last row answers 0 and still reports nothing.
        int expected;       // IsCloseExpected's answer
        int closeRequested;
        bool reported;
    } cases[] = {
        {"reason 2, idle", 2, [](RecordingSink& s) { s.SetConnectionState(3); }, 1, 0, false},
        {"reason 7, idle", 7, [](RecordingSink& s) { s.SetConnectionState(3); }, 0, 1, true},
        {"connecting", 7, [](RecordingSink& s) { s.BeginConnection(); }, 1, 1, false},
        {"world reply pending", 7, [](RecordingSink& s) { s.SetWorldReplyPending(); }, 1, 1, false},
        {"secure retry", 9, [](RecordingSink& s) { s.BeginSecureRetry(); }, 1, 1, false},
        {"logged in past state 3", 7,
         [](RecordingSink& s) {
             s.BeginLogin();
             s.SetLoginResult(1, 0); // login state 4
         },
         0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The question goes to a sink of its own because asking it changes state. The two idle
        // rows are prepared alike, yet the close-requested flag is 0 after asking with reason 2
        // and 1 after reason 7. For the same cause the flag must be read after the question.
        RecordingSink probe;
        c.prepare(probe);
        EXPECT_EQ(probe.IsCloseExpected(c.reason), c.expected);
        EXPECT_EQ(probe.IsCloseRequested(), c.closeRequested);

        RecordingSink s;
        c.prepare(s);
        // The close reason travels in the status argument, and a report repeats it as its code:
        // reason 7 gives "error 2 7".
        s.OnNetworkEvent(NET_EVENT_CLOSED, 0, 0, c.reason, 0);
        const bool reported = !s.log.empty();
        EXPECT_EQ(reported, c.reported);
        if (c.reported) {
            EXPECT_EQ(s.log[0], "error 2 " + std::to_string(c.reason));
        }
    }
}

TEST(NetworkEventSink, RecordsGoToTheDispatchAndFailedRepliesReportFirst)
{
    RecordingSink s;
    uint8_t record[8] = {};
    EXPECT_EQ(s.OnNetworkEvent(NET_EVENT_RECORD, 2, 3, 1, reinterpret_cast<intptr_t>(record)), 7);
    EXPECT_EQ(s.OnNetworkEvent(NET_EVENT_FAILED_REPLY, 2, 3, 65, reinterpret_cast<intptr_t>(record)), 7);
    // A null record is still dispatched, and the dispatch's own 0 comes back to the caller.
    EXPECT_EQ(s.OnNetworkEvent(NET_EVENT_RECORD, 2, 3, 1, 0), 0);
    // Three events leave four entries, since the failed reply adds its disconnect report ahead of
    // its dispatch. The dispatch type is 4 for a record and 5 for a failed reply.
    EXPECT_EQ(s.log, (std::vector<std::string>{"dispatch 4 2/3 1", "disconnect 5 65", "dispatch 5 2/3 65",
                                               "dispatch 4 2/3 1"}));
}

TEST(NetworkEventSink, AccountRecordSetsStateAndFlag)
{
    struct Case {
        uint8_t value;
        int state;
        // A nonzero value is not kept raw: 0x05 gives flag 1. The 0 in the 0x80 row is merely the
        // fresh sink's flag, which is why the sequence after the loop starts from a set one.
        int flag;
    } cases[] = {{0x80, 2, 0}, {0x00, 1, 0}, {0x05, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        RecordingSink s;
        s.SetAccountReplyPending();
        uint8_t rec[4] = {c.value};
        s.OnNetworkEvent(NET_EVENT_LOGIN_RECORD, 38, 0, 0, reinterpret_cast<intptr_t>(rec));
        EXPECT_EQ(s.GetAccountState(), c.state);
        EXPECT_EQ(s.GetAccountFlag(), c.flag);
        // The pending reply ends at 2 whichever value the record carries.
        EXPECT_EQ(s.GetAccountReply(), 2);
    }
    // Bit 7 leaves an earlier flag as it was.
    RecordingSink s;
    uint8_t one[1] = {1}, high[1] = {0x80};
    s.OnNetworkEvent(NET_EVENT_LOGIN_RECORD, 38, 0, 0, reinterpret_cast<intptr_t>(one));
    s.OnNetworkEvent(NET_EVENT_LOGIN_RECORD, 38, 0, 0, reinterpret_cast<intptr_t>(high));
    EXPECT_EQ(s.GetAccountState(), 2);
    EXPECT_EQ(s.GetAccountFlag(), 1);
    EXPECT_FALSE(s.IsAccountFlagClear());
    s.ClearAccountState();
    EXPECT_FALSE(s.HasAccountState());
}

TEST(NetworkEventSink, LoginAndSecureStatesFollowTheirSetters)
{
    RecordingSink s;
    s.BeginLogin();
    EXPECT_EQ(s.GetLoginState(), 1);
    EXPECT_FALSE(s.IsConnectionActive());
    s.SetLoginResult(0, 9);
    EXPECT_EQ(s.GetLoginState(), 2);
    EXPECT_EQ(s.GetLoginValue(), 9);
    // No connection event was sent here, so the answer follows the login alone: false in state 1,
    // true in state 2.
    EXPECT_TRUE(s.IsConnectionActive());
    s.SetLoginSuspended(1);
    EXPECT_EQ(s.GetLoginState(), 3);
    s.SetLoginSuspended(0);
    EXPECT_EQ(s.GetLoginState(), 2);
    s.ResetLogin();
    EXPECT_EQ(s.GetLoginState(), 0);

    int32_t v = 0;
    s.BeginSecureConnection();
    EXPECT_EQ(s.GetSecureState(), 1);
    v = 0;
    s.OnNetworkEvent(NET_EVENT_MODE3_RECORD, 10, 0, 0, reinterpret_cast<intptr_t>(&v));
    EXPECT_EQ(s.GetSecureState(), 2);
    EXPECT_EQ(s.GetSecureFlag(), 0);
    // A record of category 11 is reduced to a yes or no: -3 gives result 0, while 2 gives result
    // 1.
    v = -3;
    s.OnNetworkEvent(NET_EVENT_MODE3_RECORD, 11, 0, 0, reinterpret_cast<intptr_t>(&v));
    EXPECT_EQ(s.GetSecureState(), 4);
    EXPECT_EQ(s.GetSecureResult(), 0);
    v = 2;
    s.OnNetworkEvent(NET_EVENT_MODE3_RECORD, 11, 0, 0, reinterpret_cast<intptr_t>(&v));
    EXPECT_EQ(s.GetSecureResult(), 1);
}

TEST(NetworkEventSink, CloseConnectionEndsTheLoginStopsTheHeartbeatAndClosesTheSocket)
{
    const struct Case {
        const char* name;
        void (*prepare)(RecordingSink&);
        int loginReplyLevel;   // left as it was
        int connectionState;   // left as it was
    } cases[] = {
        {"never logged in", [](RecordingSink&) {}, 0, 0},
        {"login begun", [](RecordingSink& s) { s.BeginLogin(); }, 0, 0},
        {"logged in", [](RecordingSink& s) { s.SetLoginResult(0, 4); }, 0, 0},
        {"in the world",
         [](RecordingSink& s) {
             s.BeginConnection();
             s.SetLoginResult(0, 4);
             s.SetLoginSuspended(1);
         },
         0, 1},
        {"login refused", [](RecordingSink& s) { s.SetLoginResult(1, 7); }, 0, 0},
        {"world reply pending", [](RecordingSink& s) { s.SetWorldReplyPending(); }, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink s;
        c.prepare(s);
        // Drops whatever the preparation recorded, so that the comparison below sees only what
        // closing does.
        s.session.clear();
        s.CloseConnection();
        EXPECT_EQ(s.GetLoginState(), 0);
        // The heartbeat must stop before the socket closes, and both calls are made even when no
        // login ever began.
        EXPECT_EQ(s.session, (std::vector<std::string>{"heartbeat off", "socket closed"}));
        // The other words are the game flow's: closing leaves them.
        EXPECT_EQ(s.GetLoginReplyLevel(), c.loginReplyLevel);
        EXPECT_EQ(s.GetConnectionState(), c.connectionState);
    }
}

// The world server's answer to the login: an accepted login needs the password no more, while a
// refused one is tried again on another server with the same texts. The account id stays for the
// login window either way.
TEST(NetworkEventSink, AnAcceptedLoginForgetsThePasswordAndKeepsTheAccountId)
{
    const struct Case {
        int failed;
        int passwordLength;
    } cases[] = {{1, 11}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        RecordingSink s;
        s.SetAccount("SAMPLE", "sample pass");
        s.SetLoginResult(c.failed, 0);
        // One buffer serves both reads, so the account id has to be read last for the text
        // comparison. The returned lengths leave out the terminator: "sample pass" counts 11 and
        // "SAMPLE" counts 6.
        char text[64];
        EXPECT_EQ(s.GetPassword(text, sizeof text), c.passwordLength);
        EXPECT_EQ(s.GetAccountId(text, sizeof text), 6);
        EXPECT_STREQ(text, "SAMPLE");
    }
}

TEST(NetworkEventSink, ResetLoginStopsTheHeartbeatButKeepsTheSocket)
{
    RecordingSink s;
    s.SetLoginResult(0, 1);
    s.session.clear();
    s.ResetLogin();
    EXPECT_EQ(s.GetLoginState(), 0);
    // The exact match is what shows the socket was left open: closing the connection would add a
    // second entry.
    EXPECT_EQ(s.session, (std::vector<std::string>{"heartbeat off"}));
}

}  // namespace CALYXO_TEST_FILE
