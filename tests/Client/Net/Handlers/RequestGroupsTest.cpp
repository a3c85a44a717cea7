// The request router's groups of the login, the character data, chat, world time and weather:
// what each request sends and the reply it files, and the safe handling of texts and passwords.
#include "../NetTestSupport.h"
#include "HandlerTestSupport.h"
#include "RequestGroupTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/NetRequestTask.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

// The id of the own character in the shared game state. The fixture's TearDown removes this one
// actor, so a test that makes others has to remove them itself.
constexpr uint32_t kOwnId = 0x01000001u;

// These tests work on the process-wide g_GameStateTask and the installed actor world, so whatever
// SetUp or a test changes there has to be undone in TearDown or it reaches the next test.
class RequestGroups : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        m_pWorld = SetActorWorld(&g_GameStateTask);
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        socket.Pretend(2, 1);
        // Messages to the game state's address land in this inbox, while the tests call
        // g_GameStateTask directly for actors and ids.
        Attach(g_RootTask, gameStateInbox);
    }
    void TearDown() override
    {
        // The actor goes while g_GameStateTask is still the installed actor world; the world that
        // was there before comes back only afterwards.
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pWorld);
        pending.Clear();
        CHandlerTest::TearDown();
    }

    // Gives null when no actor could be found or made, so each caller asserts the result before
    // using it. Nothing makes the character in SetUp; a test that needs one calls this first.
    CLocalPlayer* MakeGlobalOwn()
    {
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        CActor* actor = g_GameStateTask.FindOrCreateActor(kOwnId);
        return actor ? AsLocalPlayer(actor) : nullptr;
    }

    // A request message: reply to kAsker, words 2 and 3 and the argument as given.
    static S_TASK_MESSAGE Request(int32_t requestId, TaskPayloadWord w2, TaskPayloadWord w3, TaskPayloadWord w4 = 0)
    {
        // The asker's class code and id fill the first two payload words. What words 2 and 3 mean
        // depends on the request: for 25602 and 32770 they are the reply's kind and sub-id.
        return S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, requestId, kAsker.nClassCode, kAsker.nId, w2, w3, w4);
    }

    CConnectedRouter router;
    CCapturingClientSocket socket;
    CRecordingNode gameStateInbox{kTaskGameState, nullptr, "game-state"};

private:
    // The actor world SetUp replaced, kept so that TearDown can put it back.
    IActorWorld* m_pWorld = nullptr;
};

TEST_F(RequestGroups, FlagsRequestChoosesPartyOrRaidBitsByThePartyMode)
{
    CLocalPlayer* own = MakeGlobalOwn();
    ASSERT_NE(nullptr, own);
    struct Case {
        int32_t partyMode;
        int32_t flags;
        int32_t sent;
    };
    // In the rows with bit 2 set, the router keeps that bit and picks the other by the mode: 6
    // (2+4) becomes 10 (2+8) in party mode 1, and 10 becomes 6 in mode 0. The row with 12 (4+8)
    // lacks bit 2 and comes out as 0.
    const Case cases[] = {{1, 6, 10}, {0, 6, 6}, {1, 12, 0}, {0, 10, 6}};
    for (const Case& c : cases) {
        own->m_nPartyMode = c.partyMode;
        socket.writes.clear();
        const CRequestBlock block = CRequestBlock().AddWord(c.flags);
        router.HandleMessage(Request(3092, 5, 1, RequestBlockWord(&block)));
        ASSERT_EQ(1u, socket.writes.size());
        const Bytes& w = socket.writes[0];
        ASSERT_EQ(6u, w.size());
        EXPECT_EQ(2, w[0]);
        EXPECT_EQ(37, w[1]);
        // The flags travel as two bytes, high first, so 10 arrives as 0 and 10.
        EXPECT_EQ(c.sent, (w[4] << 8) | w[5]) << c.flags << " party " << c.partyMode;
        const uint16_t serial = static_cast<uint16_t>((w[2] << 8) | w[3]);
        ASSERT_NE(nullptr, pending.Find(serial));
        // The filed reply holds the flags as sent, not as asked: asking for 6 in party mode 1
        // files 10.
        EXPECT_EQ(c.sent, pending.Find(serial)->msg.anParam[0]);
    }
}

// Request 3082 sends 2/5 and sets the first timed value only while the own character may start
// the timed state: not dead, resting or acting, and resting in no motion or a pose that allows it.
TEST_F(RequestGroups, TimedStateRequestIsSentOnlyWhenTheOwnCharacterMayStartIt)
{
    CLocalPlayer* own = MakeGlobalOwn();
    ASSERT_NE(nullptr, own);
    IActionController* controller = own->GetActionController();
    ASSERT_NE(nullptr, controller);
    // The state word's second byte separates the cases: 0x19 is dead, 0x1A active and 0x1B
    // resting. 0x9A00 is the active word with bit 15 (0x8000) added. The motion rows all use the
    // active word, so only the motion decides them.
    struct S_CASE {
        const char* what;
        uint32_t stateWord;
        int32_t motionGroup;   // played first when not 0
        int32_t motionId;
        bool sent;
    } cases[] = {
        {"active, no motion", 0x1A00, 0, 0, true},
        {"dead", 0x1900, 0, 0, false},
        {"resting", 0x1B00, 0, 0, false},
        {"acting (bit 15)", 0x9A00, 0, 0, false},
        {"rest pose 42", 0x1A00, 42, 1, true},
        {"rest pose 43", 0x1A00, 43, 9, true},
        {"group 322 in sub-state 6", 0x1A00, 322, 6, true},
        {"group 322 in another sub-state", 0x1A00, 322, 5, false},
        {"group 325 in sub-state 6", 0x1A00, 325, 6, false},
        {"another motion", 0x1A00, 50, 6, false},
    };
    for (const S_CASE& c : cases) {
        // A state word of 0 leaves the reset controller without a motion.
        own->m_nStateWord = 0;
        controller->Reset();
        ASSERT_EQ(0, controller->GetGroup(0)) << c.what;
        if (c.motionGroup != 0) {
            controller->Play(c.motionGroup, c.motionId, 1, 0);
            // Without this check a row such as group 322 in sub-state 6 could pass merely because
            // no motion was playing, which is allowed too.
            ASSERT_EQ(c.motionGroup, controller->GetGroup(0)) << c.what;
            ASSERT_EQ(c.motionId, controller->GetId(0)) << c.what;
        }
        own->m_nStateWord = c.stateWord;
        // Starting from 0 shows that a value of 1 was set by this very request, and that a refused
        // request leaves the timer alone.
        own->m_afTimers[0] = 0.0f;
        socket.writes.clear();
        pending.Clear();
        router.HandleMessage(Request(3082, 5, 1));
        // Asked after the request was handled, so a timer already running at 1 does not change the
        // answer.
        EXPECT_EQ(c.sent, own->CanStartTimedState()) << c.what;
        ASSERT_EQ(c.sent ? 1u : 0u, socket.writes.size()) << c.what;
        EXPECT_FLOAT_EQ(c.sent ? 1.0f : 0.0f, own->m_afTimers[0]) << c.what;
        if (c.sent) {
            EXPECT_EQ((Bytes{2, 5}), Bytes(socket.writes[0].begin(), socket.writes[0].begin() + 2)) << c.what;
            EXPECT_NE(nullptr, pending.Find(static_cast<uint16_t>((socket.writes[0][2] << 8) | socket.writes[0][3])))
                << c.what;
        }
    }
    own->m_nStateWord = 0;
    controller->Reset();
}

TEST_F(RequestGroups, WhispersToTheOwnCharacterSendNothing)
{
    CLocalPlayer* own = MakeGlobalOwn();
    ASSERT_NE(nullptr, own);
    own->m_Name.Set(L"Runa", L"");
    const CRequestBlock byName = CRequestBlock().AddAddress(L"Runa").AddAddress(L"hi");
    router.HandleMessage(Request(4101, 1, 1, RequestBlockWord(&byName)));
    const CRequestBlock byId = CRequestBlock().AddWord(static_cast<int32_t>(kOwnId)).AddAddress(L"hi");
    router.HandleMessage(Request(4100, 1, 1, RequestBlockWord(&byId)));
    // One check covers both whispers, by name and by id. The whisper to Oskar below shows that the
    // same setup does send when the receiver is someone else.
    EXPECT_TRUE(socket.writes.empty());
    // Another name that no character has goes out by name.
    const CRequestBlock other = CRequestBlock().AddAddress(L"Oskar").AddAddress(L"hi");
    router.HandleMessage(Request(4101, 1, 1, RequestBlockWord(&other)));
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(4, socket.writes[0][1]);
}

TEST_F(RequestGroups, ChatWithoutAConnectionReportsToTheGameState)
{
    socket.Pretend(0, 1);
    // With the flag cleared, RequireConnection falls through to the router's own check instead of
    // answering true.
    router.connected = false;
    const CRequestBlock block = CRequestBlock().AddAddress(L"hi");
    router.HandleMessage(Request(4099, 1, 1, RequestBlockWord(&block)));
    EXPECT_TRUE(socket.writes.empty());
    ASSERT_EQ(1u, gameStateInbox.received.size());
    EXPECT_EQ(79999, gameStateInbox.received[0].anParam[0]);
    // Nothing was sent, so no reply may be left waiting under a serial.
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(RequestGroups, WorldTimeAndWeatherRepliesComeBackWithTheAskersKindAndSubId)
{
    // This request writes nothing, so the two writes counted below belong to 25602 and 32770
    // alone.
    router.HandleMessage(Request(25601, 3, 2));
    EXPECT_TRUE(socket.writes.empty());
    router.HandleMessage(Request(25602, TASK_KIND_DATA, 2));
    router.HandleMessage(Request(32770, TASK_KIND_STATE, 1));
    ASSERT_EQ(2u, socket.writes.size());
    EXPECT_EQ((Bytes{24, 1}), Bytes(socket.writes[0].begin(), socket.writes[0].begin() + 2));
    EXPECT_EQ(4u, socket.writes[1].size());
    EXPECT_EQ(34, socket.writes[1][0]);
    for (const Bytes& w : socket.writes) {
        const uint16_t serial = static_cast<uint16_t>((w[2] << 8) | w[3]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kAsker.nClassCode, filed->msg.nClassCode);
        // The two requests ask for different kinds and sub-ids, so a fixed value or a mix-up
        // between them would show. The first byte, 24 or 34, tells which request a write came
        // from.
        EXPECT_EQ(w[0] == 24 ? TASK_KIND_DATA : TASK_KIND_STATE, filed->msg.nKind);
        EXPECT_EQ(w[0] == 24 ? 2 : 1, filed->msg.nSubId);
        EXPECT_EQ(1u, filed->nSendNow);
    }
}

TEST_F(RequestGroups, OwnTextRequestKeepsItsCopyUntilTheReplyDeliversIt)
{
    CLocalPlayer* own = MakeGlobalOwn();
    ASSERT_NE(nullptr, own);
    // The reply's handler runs through the handler table and needs this context to reach the own
    // character.
    table.GetContext().pGameState = &g_GameStateTask;
    const CRequestBlock block = CRequestBlock().AddAddress(L"A quiet evening");
    router.HandleMessage(Request(3098, 26, 0, RequestBlockWord(&block)));
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = static_cast<uint16_t>((socket.writes[0][2] << 8) | socket.writes[0][3]);
    S_PENDING_REQUEST* filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    // Payload word 0 is a bare pointer into the text the pending record owns, so it is good only
    // as long as that text lives.
    EXPECT_EQ(reinterpret_cast<TaskPayloadWord>(filed->pOwnedText.get()), filed->msg.anParam[0]);

    // The reply carries the request's serial, which is how the filed record is found again. Its
    // result 1 is what the asker receives below.
    Receive<S_RES_2_49>(tools::CProtocolRecordWriter::Reply(2, 49, serial, 1).Record());
    EXPECT_EQ(std::wstring(L"A quiet evening"), std::wstring(own->GetText()));
    // Delivered at once although the request asked for a posted reply, while its text lived.
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(1, asker.received[0].anParam[kPendingResultParam]);
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(RequestGroups, LoginPasswordIsWipedOnceSent)
{
    S_REQ_1_1 record;
    ConstructRecord(record, 3);
    SetRequestText(record.accountId, "user");
    SetRequestText(record.password, "secret");
    // Send_1_1 clears the password in the caller's own record, so the record cannot be sent a
    // second time without setting the password again.
    EXPECT_NE(0, socket.Send_1_1(record, 0));
    ASSERT_EQ(1u, socket.writes.size());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record.password);
    // Every byte of the field is checked, since a terminator written at the front alone would
    // leave the rest of the password in memory.
    for (size_t i = 0; i < sizeof record.password; ++i)
        ASSERT_EQ(0, bytes[i]) << i;
    EXPECT_EQ(std::string("user"), record.accountId.text);
}

// Request layouts: field-less requests are the header, texts follow the capacity rule.
TEST_F(RequestGroups, CharacterRequestsEncodeToTheirLayouts)
{
    socket.writes.clear();
    EXPECT_GT(socket.Request_2_5(), 0);
    // Two different bytes make the order visible: the high byte 1 must come first.
    EXPECT_GT(socket.Request_2_37(0x0102), 0);
    EXPECT_GT(socket.Request_2_41(std::string(41, 'x').c_str()), 0);
    // One character over the limit of 41. The text is dropped whole rather than cut, and the call
    // still returns a positive value, so a caller does not learn of it from the result.
    EXPECT_GT(socket.Request_2_41(std::string(42, 'x').c_str()), 0);
    EXPECT_GT(socket.Request_1_1(1, 2, std::string(34, 'a').c_str(), "pw", 9), 0);
    ASSERT_EQ(5u, socket.writes.size());
    EXPECT_EQ(4u, socket.writes[0].size());
    EXPECT_EQ((Bytes{2, 5}), Bytes(socket.writes[0].begin(), socket.writes[0].begin() + 2));
    EXPECT_EQ(6u, socket.writes[1].size());
    EXPECT_EQ(1, socket.writes[1][4]);
    EXPECT_EQ(2, socket.writes[1][5]);
    // Four bytes of header, one length byte and the 41 characters.
    EXPECT_EQ(4u + 1u + 41u, socket.writes[2].size());
    // Only the header and a length byte remain of the request with 42 characters.
    EXPECT_EQ(5u, socket.writes[3].size());
    // The account too long for its field goes out empty; the password still follows.
    const Bytes& login = socket.writes[4];
    // The account's length byte stands at 12, after the header and eight more bytes. As it is 0,
    // the password's length 2 follows directly at 13 and its first letter at 14.
    EXPECT_EQ(0, login[12]);
    EXPECT_EQ(2, login[13]);
    EXPECT_EQ('p', login[14]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
