// The request router's group 22: the status query and its pending bit, the target call's two
// second interval, the text request's cut, the offer requests, the window opener, and the
// re-report of a moving target with the slot states it refreshes.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Base/GameClock.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/TargetsSkills/Category20Handler.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/Handlers/TargetsSkills/TargetRequests.h"
#include "Client/Net/Messages/Category131.h"
#include "Client/Net/Messages/Category20.h"
#include "Client/Net/NetRequestTask.h"
#include "tools/DataWriters/Messages/PartyMessageWriters.h"
#include "tools/DataWriters/Messages/TargetMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kTalker = 0x01000011u;
// An object actor whose id has both top bits set (id class 331).
constexpr uint32_t kMovingObject = 0xE5800001u;
// One of id class 330, whose target position the target record stores itself.
constexpr uint32_t kMovingBlock = 0xE5000001u;
constexpr int32_t kBase = 22528;

class CFakeParty : public IPartyTargetCall {
public:
    int32_t GetMemberSlot(uint32_t) override { return 3; }
    bool GetLastCallTime(uint32_t& ms) override
    {
        ms = last;
        return called;
    }
    void SetLastCallTime(uint32_t ms) override
    {
        last = ms;
        called = true;
    }
    uint32_t last = 0;
    bool called = false;
};

class TargetRequests : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        m_pWorld = SetActorWorld(&g_GameStateTask);
        m_pParty = InstallPartyTargetCall(&party);
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        socket.Pretend(2, 1);
        Attach(g_RootTask, effects);
        Attach(g_RootTask, playerControl);
        Attach(g_RootTask, ignoreController);
        Attach(g_RootTask, tradeController);
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOwnId);
        talker = g_GameStateTask.FindOrCreateActor(kTalker);
        ASSERT_NE(nullptr, talker);
        table.GetContext().pGameState = &g_GameStateTask;
    }
    void TearDown() override
    {
        g_GameStateTask.m_CurrentTarget.Clear();
        g_GameStateTask.GetFeatureStates().m_Category20.ClearEntries();
        g_GameStateTask.RemoveActor(kTalker);
        g_GameStateTask.RemoveActor(kMovingObject);
        g_GameStateTask.RemoveActor(kMovingBlock);
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.SetOwnPlayerId(0);
        InstallPartyTargetCall(m_pParty);
        SetActorWorld(m_pWorld);
        pending.Clear();
        CHandlerTest::TearDown();
    }

    // A group-22 request: reply to kAsker with the sub-id given, at once, the block as argument.
    void Send(int32_t subId, int32_t replySubId, const CRequestBlock* block = nullptr)
    {
        router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kBase + subId, kAsker.nClassCode,
                                            kAsker.nId, replySubId, 1, RequestBlockWord(block)));
    }

    static uint16_t SerialOf(const Bytes& w) { return static_cast<uint16_t>((w[2] << 8) | w[3]); }

    CNetRequestTask router;
    CCapturingClientSocket socket;
    CFakeParty party;
    CActor* talker = nullptr;
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};
    CRecordingNode playerControl{kTaskPlayerControl, nullptr, "player-control"};
    CRecordingNode ignoreController{kTaskIgnoreController, nullptr, "ignore"};
    CRecordingNode tradeController{kTaskTradeController, nullptr, "trade"};

private:
    IActorWorld* m_pWorld = nullptr;
    IPartyTargetCall* m_pParty = nullptr;
};

TEST_F(TargetRequests, StatusQueryMarksTheActorOnlyOnceTheRequestWentOut)
{
    const CRequestBlock block = CRequestBlock().AddWords({static_cast<int32_t>(kTalker), 0, 0});
    // A query that could not go out leaves the actor unmarked and nothing filed.
    socket.refuseWrites = true;
    Send(2, 0, &block);
    EXPECT_EQ(0u, talker->m_nRequestFlags & ACTOR_REQUEST_QUERY_PENDING);
    EXPECT_EQ(0u, pending.GetCount());
    socket.refuseWrites = false;

    // Filed whatever the reply sub-id; while it is pending no second query goes out.
    Send(2, 0, &block);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ((Bytes{0x14, 0x02}), Bytes(socket.writes[0].begin(), socket.writes[0].begin() + 2));
    EXPECT_NE(0u, talker->m_nRequestFlags & ACTOR_REQUEST_QUERY_PENDING);
    EXPECT_EQ(1u, pending.GetCount());
    Send(2, 0, &block);
    EXPECT_EQ(1u, socket.writes.size());

    // The reply, whatever its status, lets the actor be asked again.
    Receive<S_RES_20_2>(tools::WriteTargetAnswerReply(2, SerialOf(socket.writes[0]), 2813));
    EXPECT_EQ(0u, talker->m_nRequestFlags & ACTOR_REQUEST_QUERY_PENDING);
    Send(2, 0, &block);
    EXPECT_EQ(2u, socket.writes.size());
}

TEST_F(TargetRequests, StatusQueryWithoutABlockAsksForTheCurrentTarget)
{
    g_GameStateTask.m_CurrentTarget.Set(static_cast<int32_t>(kTalker));
    Send(2, 5);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ((Bytes{0x14, 0x02, 0x00, 0x02, 0x01, 0x00, 0x00, 0x11}), socket.writes[0]);
    const S_PENDING_REQUEST* filed = pending.Find(2);
    ASSERT_NE(nullptr, filed);
    EXPECT_EQ(static_cast<int32_t>(kTalker), static_cast<int32_t>(filed->msg.anParam[0]));
}

// Twice within 2000 ms: one call; exactly 2000 ms after the first, the second goes out.
TEST_F(TargetRequests, TargetCallGoesOutOncePerTwoSeconds)
{
    g_GameStateTask.m_CurrentTarget.Set(static_cast<int32_t>(kTalker));
    g_EventBus.Subscribe(kEventTargetCalled, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 19), 1);
    const struct {
        uint32_t ms;
        size_t calls;
    } steps[] = {{10000, 1}, {11999, 1}, {12000, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.ms);
        SetAppTimeMs(step.ms);
        Send(19, 7);
        EXPECT_EQ(step.calls, socket.writes.size());
        EXPECT_EQ(step.calls, effects.received.size());
    }
    const S_TASK_MESSAGE& mark = effects.received.back();
    EXPECT_EQ(kTargetCallCommand, mark.nSubId);
    EXPECT_EQ(3, static_cast<int32_t>(mark.anParam[0]));
    EXPECT_EQ(static_cast<int32_t>(kOwnId), static_cast<int32_t>(mark.anParam[1]));
    EXPECT_EQ(static_cast<int32_t>(kTalker), static_cast<int32_t>(mark.anParam[2]));
    EXPECT_EQ((Bytes{0x14, 0x27}), Bytes(socket.writes[1].begin(), socket.writes[1].begin() + 2));
    EXPECT_EQ(2u, asker.received.size());   // the event, once per call
    EXPECT_EQ(2u, pending.GetCount());
}

// The own party's manager keeps the time of the last call: a party that ends forgets it, so the
// next call goes out at once.
TEST_F(TargetRequests, TargetCallWaitEndsWithTheParty)
{
    InstallPartyTargetCall(nullptr);
    table.GetContext().pGameState = &g_GameStateTask;
    g_GameStateTask.m_CurrentTarget.Set(static_cast<int32_t>(kTalker));
    SetAppTimeMs(10000);
    Send(19, 7);
    EXPECT_EQ(1u, socket.writes.size());
    SetAppTimeMs(10500);
    Send(19, 7);
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(1, Receive<S_NTF_131_6>(tools::WritePartyDissolvedNotice()));
    SetAppTimeMs(10600);
    Send(19, 7);
    EXPECT_EQ(2u, socket.writes.size());
    g_GameStateTask.GetPartyManager().ResetParty();
}

TEST_F(TargetRequests, TargetCallWithoutATargetSendsNothing)
{
    SetAppTimeMs(50000);
    Send(19, 7);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_TRUE(effects.received.empty());
    EXPECT_FALSE(party.called);
}

// The UTF-16 text becomes at most 1024 bytes of UTF-8, cut before a character that would not
// fit whole, and terminated.
TEST_F(TargetRequests, TextRequestCutsAtACharacterBoundary)
{
    std::wstring text(1023, L'a');
    text += L'\x3042';   // three bytes in UTF-8: 1026 in all, so it does not fit
    const CRequestBlock block = CRequestBlock().AddAddress(text.c_str());
    Send(14, 0, &block);
    ASSERT_EQ(1u, socket.writes.size());
    const Bytes& w = socket.writes[0];
    ASSERT_EQ(4u + 5u + 1023u, w.size());
    EXPECT_EQ((Bytes{0xFD, 0x00, 0x00, 0x03, 0xFF}), Bytes(w.begin() + 4, w.begin() + 9));
    EXPECT_EQ(1u, pending.GetCount());   // filed whatever the reply sub-id
}

TEST_F(TargetRequests, OfferRequestsCarryTheHeldOfferAndKeepTheirEntry)
{
    S_OFFER_LISTING listing;
    listing.nSourceId = 4242;
    listing.anItemIds[1] = 1001;
    listing.anCounts[1] = 2;
    g_GameStateTask.GetFeatureStates().m_Category20.SetEntries(listing);
    const CRequestBlock take = CRequestBlock().AddWords({1, 0, 0});
    const CRequestBlock toSlot = CRequestBlock().AddWords({1, 52, 0});   // bag slot 52: page 2, index 1
    Send(24, 5, &take);
    Send(25, 5, &toSlot);
    Send(26, 5);
    Send(27, 5, &take);
    Send(26, 0);   // no reply wanted: sent, not filed
    ASSERT_EQ(5u, socket.writes.size());
    EXPECT_EQ((Bytes{0x14, 0x19, 0x00, 0x02, 0, 0, 0x10, 0x92, 0, 0, 0, 1}), socket.writes[0]);
    EXPECT_EQ((Bytes{0x14, 0x1A, 0x00, 0x03, 0, 0, 0x10, 0x92, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2}), socket.writes[1]);
    EXPECT_EQ((Bytes{0x14, 0x1B, 0x00, 0x04, 0, 0, 0x10, 0x92}), socket.writes[2]);
    EXPECT_EQ((Bytes{0x14, 0x1C, 0x00, 0x05, 0, 0, 0x10, 0x92}), socket.writes[3]);
    EXPECT_EQ(4u, pending.GetCount());
    const S_PENDING_REQUEST* filed = pending.Find(3);
    ASSERT_NE(nullptr, filed);
    EXPECT_EQ(1, static_cast<int32_t>(filed->msg.anParam[0]));
    EXPECT_EQ(52, static_cast<int32_t>(filed->msg.anParam[1]));

    // The reply to the take into slot 52 takes the kept entry there.
    Receive<S_RES_20_26>(tools::WriteOfferReply(26, 3, 1, true, 4242));
    EXPECT_FALSE(g_GameStateTask.GetFeatureStates().m_Category20.HasEntries());
}

TEST_F(TargetRequests, WindowOpenerSendsByTypeAndNothingOutsideOneTo23)
{
    for (int32_t type : {0, 24, -1})
        EXPECT_EQ(-1, router.OpenWindowOfType(type));
    EXPECT_TRUE(playerControl.received.empty());
    EXPECT_TRUE(ignoreController.received.empty());
    EXPECT_TRUE(tradeController.received.empty());

    EXPECT_EQ(-1, router.OpenWindowOfType(15));
    ASSERT_EQ(1u, playerControl.received.size());
    EXPECT_EQ(kOpenWindowCommand, playerControl.received[0].nSubId);
    EXPECT_EQ(15, static_cast<int32_t>(playerControl.received[0].anParam[0]));

    EXPECT_EQ(-1, router.OpenWindowOfType(2));
    ASSERT_EQ(1u, ignoreController.received.size());
    EXPECT_EQ(0x60003, ignoreController.received[0].nSubId);
    EXPECT_EQ(-1, router.OpenWindowOfType(23));
    ASSERT_EQ(1u, tradeController.received.size());
    EXPECT_EQ(0x6000C, tradeController.received[0].nSubId);

    // Through the router: sub-id 3 with the type in the block's second word, nothing filed.
    const CRequestBlock block = CRequestBlock().AddWords({1, 0, 0});
    Send(3, 5, &block);
    EXPECT_EQ(2u, playerControl.received.size());
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(0u, pending.GetCount());
}

// A moving target that is not reported again has its position put back as the target record
// puts positions back: an object of id class 330 keeps its recorded position in whole units,
// every other target takes its actor's position again. Both for a move of exactly 10.0 units
// and for a report that cannot be sent.
TEST_F(TargetRequests, AnUnreportedMovingTargetsPositionIsPutBackByItsIdClass)
{
    const struct {
        const char* what;
        uint32_t id;
        bool sendFails;
        S_VECTOR4 actor;
        float expected[3];
    } cases[] = {
        {"class 330, exactly ten", kMovingBlock, false, {106.75f, 0.5f, 208.25f, 1.0f}, {100.0f, 0.0f, 200.0f}},
        {"class 331, exactly ten", kMovingObject, false, {106.75f, 0.5f, 208.25f, 1.0f}, {106.75f, 0.5f, 208.25f}},
        {"class 330, send fails", kMovingBlock, true, {150.0f, 0.0f, 200.0f, 1.0f}, {100.0f, 0.0f, 200.0f}},
        {"class 331, send fails", kMovingObject, true, {150.0f, 0.0f, 200.0f, 1.0f}, {150.0f, 0.0f, 200.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CActor* object = g_GameStateTask.FindOrCreateActor(c.id);
        ASSERT_NE(nullptr, object);
        S_TARGET& target = g_GameStateTask.m_CurrentTarget;
        target.Set(static_cast<int32_t>(c.id));
        ASSERT_EQ(static_cast<int32_t>(c.id), target.nId);
        target.afPosition[0] = 100.75f;
        target.afPosition[1] = 0.5f;
        target.afPosition[2] = 200.25f;
        object->m_vPosition = c.actor;
        socket.Pretend(c.sendFails ? 3 : 2, 1);
        RefreshTargetPosition(router, g_GameStateTask);
        EXPECT_TRUE(socket.writes.empty());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.expected[i], target.afPosition[i]) << i;
    }
}

// A target that moved exactly 10.0 units is not reported; one that moved farther is reported at
// its new position.
TEST_F(TargetRequests, MovingTargetIsReportedOnlyBeyondTenUnits)
{
    CActor* object = g_GameStateTask.FindOrCreateActor(kMovingObject);
    ASSERT_NE(nullptr, object);
    S_TARGET& target = g_GameStateTask.m_CurrentTarget;
    target.Set(static_cast<int32_t>(kMovingObject));
    ASSERT_EQ(static_cast<int32_t>(kMovingObject), target.nId);
    target.afPosition[0] = 100.0f;
    target.afPosition[1] = 0.0f;
    target.afPosition[2] = 200.0f;

    object->m_vPosition = {106.0f, 0.0f, 208.0f, 1.0f};   // 6, 8: exactly 10
    RefreshTargetPosition(router, g_GameStateTask);
    EXPECT_TRUE(socket.writes.empty());
    // The next move is measured from the recorded position.
    target.afPosition[0] = 100.0f;
    target.afPosition[2] = 200.0f;

    object->m_vPosition = {106.5f, 0.0f, 208.0f, 1.0f};
    RefreshTargetPosition(router, g_GameStateTask);
    ASSERT_EQ(1u, socket.writes.size());
    const Bytes expected = {0x14, 0x01, 0x00, 0x02, 0x01,      // request 20/1, serial 2, mode 1
                            0xE5, 0x80, 0x00, 0x01,            // the target
                            0x00, 0x01, 0xA0, 0x04,            // x 106500
                            0x00, 0x00, 0x00, 0x00,            // y 0
                            0x00, 0x03, 0x2C, 0x80};           // z 208000
    EXPECT_EQ(expected, socket.writes[0]);
    EXPECT_EQ(106.5f, target.afPosition[0]);

    // An ordinary id is never re-reported.
    target.Set(static_cast<int32_t>(kTalker));
    talker->m_vPosition = {5000.0f, 0.0f, 0.0f, 1.0f};
    RefreshTargetPosition(router, g_GameStateTask);
    EXPECT_EQ(1u, socket.writes.size());
}

// After a moving target's refresh the own slots' states are worked out again at once (a skill
// without table rows comes out unusable, and the stale refused bit goes); a target that is not
// re-reported leaves them alone.
TEST_F(TargetRequests, MovingTargetRefreshWorksOutTheSlotStatesAgain)
{
    constexpr uint32_t kSkill = 1001;
    CSkillBook& book = g_GameStateTask.GetSkillBook();
    book.AddRecord(kSkill, CTableRowRef(), CTableRowRef(), CTableRowRef());
    S_SKILL_LEVEL_ENTRY& entry = book.FindSkill(kSkill)->GetLevelEntry(1);
    CLocalPlayer* own = AsLocalPlayer(g_GameStateTask.GetPlayer());
    ASSERT_NE(nullptr, own);
    const int32_t ids[15] = {static_cast<int32_t>(kSkill)};
    const uint8_t levels[15] = {1};
    own->SetSlotPage(0, ids, levels);
    ASSERT_NE(nullptr, g_GameStateTask.FindOrCreateActor(kMovingObject));

    const struct {
        uint32_t target;
        uint32_t flags;
    } cases[] = {{kTalker, 0x08u}, {kMovingObject, 0x01u}};
    for (const auto& c : cases) {
        entry.nWord5 = 0x08u;
        g_GameStateTask.m_CurrentTarget.Set(static_cast<int32_t>(c.target));
        RefreshTargetPosition(router, g_GameStateTask);
        EXPECT_EQ(c.flags, entry.nWord5) << std::hex << c.target;
    }
    book.ClearRecords();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
