// The category-20 replies and the item offer notices, decoded from writer-made bytes and handed to
// the handler table: status values reach the actor, failed selections drop the target, offer
// replies act only on the held offer, and result codes are shown.
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/ScenePlayTable.h"
#include "Client/GameState/OfferInventory.h"
#include "Client/Net/Handlers/TargetsSkills/Category20Handler.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNotices.h"
#include "Client/Net/Messages/Category143Offer.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category20.h"
#include "tools/DataWriters/Messages/TargetMessageWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/ScenePlayTableWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// Feeds replies and notices to the handler table and checks their effects in four places: the
// actor, the current target, the held offer and the pending requests. Messages come back by two
// routes. The asker node receives answers to filed requests and the events a test subscribed to
// with Watch, while the effects node under the root task receives effect commands. Refusal texts
// end up in the showing host's calls. These recorders keep what they got until cleared, so tests
// that loop over cases empty them at the start of each round.
constexpr uint32_t kTalker = 0x01000011u;
constexpr int32_t kOffer = 4242;

// Turns each shown result code into a line in calls, so 2800 becomes "result 2800" and a test can
// count or compare what the player would see.
class CShowingHost : public CRecordingHost {
public:
    void ShowResultText(int code) override { calls.push_back("result " + std::to_string(code)); }
};

class Category20Replies : public CHandlerTest {
protected:
    // The base SetUp comes first because the table, the game and the root task used here belong to
    // the base fixture. The host is then replaced by the one that records result texts.
    void SetUp() override
    {
        CHandlerTest::SetUp();
        table.GetContext().pHost = &showing;
        Attach(g_RootTask, effects);
        talker = game->FindOrCreateActor(kTalker);
        ASSERT_NE(nullptr, talker);
    }
    void TearDown() override
    {
        effects.received.clear();
        CHandlerTest::TearDown();
    }

    CCategory20State& Offer() { return game->GetFeatureStates().m_Category20; }

    // Fills entries 0 and 2 and leaves 1 empty, so a test can take one entry by its index and
    // still have another on offer.
    void HoldOffer()
    {
        S_OFFER_LISTING listing;
        listing.nSourceId = kOffer;
        listing.anItemIds[0] = 1001;
        listing.anCounts[0] = 3;
        listing.anItemIds[2] = 1002;
        listing.anCounts[2] = 1;
        Offer().SetEntries(listing);
        ASSERT_TRUE(Offer().IsFilled());
    }

    // Subscribes the asker to an event with a message carrying subId. When the event fires, that
    // message lands in asker.received, where Got finds it by the same number.
    void Watch(S_EVENT_ID event, int32_t subId) { g_EventBus.Subscribe(event, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, subId), 1); }

    // Compares the sub id alone and looks through everything received so far, so a message from an
    // earlier round would also match.
    bool Got(int32_t subId) const
    {
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId == subId)
                return true;
        return false;
    }

    CShowingHost showing;
    CActor* talker = nullptr;
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};
};

TEST_F(Category20Replies, StatusReplyStoresTheFourValuesInTheActorsOrder)
{
    File(5, 61);
    // The message gives both current values before the actor and both maxima after it, while the
    // actor keeps each value beside its maximum: 100 and 200 go to the first gauge, 30 and 40 to
    // the second.
    EXPECT_EQ(1, Receive<S_RES_20_1>(tools::WriteTargetStatusReply(5, 1, 1, 100, 30, kTalker, {200, 40})));
    CActiveActor* active = AsActorKindsExcept5_8_11_12(talker);
    ASSERT_NE(nullptr, active);
    EXPECT_EQ(100, active->m_nGauge1);
    EXPECT_EQ(200, active->m_nGauge1Max);
    EXPECT_EQ(30, active->m_nGauge2);
    EXPECT_EQ(40, active->m_nGauge2Max);
    EXPECT_EQ(1, active->m_nChanged);
    EXPECT_TRUE(Got(61));
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(Category20Replies, FailedSelectionRepliesDropTheCurrentTarget)
{
    Watch(kEventTargetCleared, 16);
    for (int id : {1, 15}) {
        SCOPED_TRACE(id);
        // Without this, the message from the round for id 1 would satisfy Got(16) in the round for
        // id 15. The target is set again for the same reason, as the first round dropped it.
        asker.received.clear();
        game->m_CurrentTarget.Set(static_cast<int32_t>(kTalker));
        // Status 300 is a failure, since success is 1. No request 6 was filed, so dropping the
        // target does not depend on a pending one.
        const Bytes failed = tools::WriteTargetAnswerReply(static_cast<uint8_t>(id), 6, 300);
        if (id == 1)
            Receive<S_RES_20_1>(failed);
        else
            Receive<S_RES_20_15>(failed);
        EXPECT_EQ(0, game->m_CurrentTarget.nId);
        EXPECT_TRUE(Got(16));
    }
}

TEST_F(Category20Replies, ServersChoiceMakesTheActorTheMainTargetWithItsValues)
{
    MakeOwn();
    Watch(kEventTargetSet, 15);
    // No request with serial 5 is filed here, so the choice takes effect without one.
    EXPECT_EQ(1, Receive<S_RES_20_15>(tools::WriteTargetChoiceReply(5, 1, kTalker, 1, 70, 80, {})));
    EXPECT_EQ(static_cast<int32_t>(kTalker), game->m_CurrentTarget.nId);
    EXPECT_TRUE(Got(15));
    EXPECT_EQ(70, AsActorKindsExcept5_8_11_12(talker)->m_nGauge1);
    EXPECT_EQ(80, AsActorKindsExcept5_8_11_12(talker)->m_nGauge2);
}

// Whatever the answer, the queried actor may be asked again; a refusal is shown.
TEST_F(Category20Replies, StatusQueryReplyClearsTheQueryBitAndShowsARefusal)
{
    for (int16_t status : {int16_t{1}, int16_t{2813}}) {
        SCOPED_TRACE(status);
        showing.calls.clear();
        // A second bit is set next to the query bit to prove that the handler clears just its own
        // and leaves 0x1 standing.
        talker->m_nRequestFlags = ACTOR_REQUEST_QUERY_PENDING | 0x1u;
        // The reply carries only a serial and a status, so the actor whose bit is cleared has to
        // come from the value filed with the request.
        File(7, 62, 0, kTalker);
        Receive<S_RES_20_2>(tools::WriteTargetAnswerReply(2, 7, status));
        EXPECT_EQ(0x1u, talker->m_nRequestFlags);
        EXPECT_EQ(status == 1 ? 0u : 1u, showing.calls.size());
        EXPECT_EQ(0u, pending.GetCount());
    }
}

// Reply 13 plays on the own player the scene event of the value its request kept second (the
// table's row for 4: no action, effect kind 7); only a success with the own player and the
// pending request plays, and a value without a row plays nothing.
TEST_F(Category20Replies, ValueReplyPlaysTheKeptValuesSceneEventOnTheOwnPlayer)
{
    // The one-row table is packed into a master image and loaded into the global registry, which
    // outlives this test; hence the Unload at the end.
    std::vector<uint8_t> plays, master;
    std::string error;
    ASSERT_TRUE(tools::WriteScenePlayTable({{4, 0, 7}}, plays, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{kScenePlayTableId, plays}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    constexpr uint32_t kOwn = 0x01000001u;
    const struct {
        const char* name;
        bool own;
        bool filed;
        int16_t status;
        int32_t value2;
        bool plays;
    } cases[] = {
        {"success", true, true, 1, 4, true},
        {"refused", true, true, 2813, 4, false},
        {"no own player", false, true, 1, 4, false},
        {"no pending request", true, false, 1, 4, false},
        {"value without a row", true, true, 1, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the own player a previous case made, so that "no own player" really runs without
        // one.
        game->SetOwnPlayerId(0);
        if (c.own) {
            ASSERT_NE(nullptr, MakeOwn(kOwn));
        }
        effects.received.clear();
        pending.Clear();
        // The message keeps 4 first and value2 second. In the last case these are 4 and 5, so a
        // handler that looked up the first value would find the row and wrongly play it.
        if (c.filed)
            pending.AddWithMessage(21, 22541, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 65, 4, c.value2), 1);
        EXPECT_EQ(1, Receive<S_RES_20_13>(tools::WriteTargetAnswerReply(13, 21, c.status)));
        if (c.plays) {
            ASSERT_EQ(1u, effects.received.size());
            EXPECT_EQ(65, effects.received[0].nSubId);
            // The first parameter is the effect kind from the table row, the second the actor it
            // plays on.
            EXPECT_EQ(7, static_cast<int32_t>(effects.received[0].anParam[0]));
            EXPECT_EQ(static_cast<int32_t>(kOwn), static_cast<int32_t>(effects.received[0].anParam[1]));
        } else {
            EXPECT_TRUE(effects.received.empty());
        }
        // The request is used up in every case, including the refused one and those that play
        // nothing.
        EXPECT_EQ(0u, pending.GetCount());
    }
    g_DataTableRegistry.Unload();
}

TEST_F(Category20Replies, TextReplyShowsARefusalAndLeavesItsRequestPending)
{
    File(8, 63);
    Receive<S_RES_20_14>(tools::WriteTargetAnswerReply(14, 8, 2800));
    EXPECT_EQ(std::vector<std::string>{"result 2800"}, showing.calls);
    // Replies 1, 2 and 13 remove their request from the store; this refusal leaves it there and
    // sends the asker nothing.
    EXPECT_EQ(1u, pending.GetCount());
    EXPECT_FALSE(Got(63));
}

TEST_F(Category20Replies, OfferEndCodesAre414To423But418)
{
    // The sweep passes both edges and the gap: 413 is no end code, 414 is, 418 is not, 423 is and
    // 424 is not.
    for (int32_t code = 400; code < 440; ++code)
        EXPECT_EQ((code >= 414 && code <= 423 && code != 418), IsOfferEndCode(code)) << code;
}

// Reply 28: 414 ends the offer, 418 does not.
TEST_F(Category20Replies, EndOfferReplyClearsOnlyForAnEndCode)
{
    const struct {
        int16_t status;
        bool cleared;
    } cases[] = {{414, true}, {418, false}, {1, true}};
    // Plain success, status 1, clears the offer just as an end code does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The 418 round leaves the offer filled, so each round starts by emptying it.
        Offer().ClearEntries();
        HoldOffer();
        Receive<S_RES_20_28>(tools::WriteOfferReply(28, 9, c.status, true, kOffer));
        EXPECT_EQ(!c.cleared, Offer().IsFilled());
    }
}

TEST_F(Category20Replies, TakeRepliesActOnlyOnTheHeldOffer)
{
    HoldOffer();
    File(10, 64, 0, 2);   // entry 2 kept
    // The reply names offer 4243 while 4242 is held, so entry 2 must survive even though the
    // request is pending and the status is a success.
    Receive<S_RES_20_25>(tools::WriteOfferReply(25, 10, 1, true, kOffer + 1));
    EXPECT_EQ(1002, Offer().GetEntry(2).nItemId);
    File(11, 64, 0, 2);
    // The reply has no entry number; the handler takes the index 2 from the filed request and
    // empties that entry.
    Receive<S_RES_20_25>(tools::WriteOfferReply(25, 11, 1, true, kOffer));
    EXPECT_EQ(0, Offer().GetEntry(2).nItemId);
    EXPECT_TRUE(effects.received.empty());   // entry 0 is still offered
    // Reply 27 needs no filed request and empties whatever is left. With the last entry gone, the
    // end command goes out carrying the offer's id.
    Receive<S_RES_20_27>(tools::WriteOfferReply(27, 12, 1, true, kOffer));
    EXPECT_FALSE(Offer().HasEntries());
    ASSERT_EQ(1u, effects.received.size());
    EXPECT_EQ(CCategory20State::kOfferEndCommand, effects.received[0].nSubId);
    EXPECT_EQ(kOffer, static_cast<int32_t>(effects.received[0].anParam[0]));
}

TEST_F(Category20Replies, OfferListNoticeFillsTheOfferOnceAndAnnouncesIt)
{
    Watch(kEventOfferListed, 21);
    // Slot 0 is empty on purpose: item 1001 must stay in slot 1 rather than move up to the first
    // free place.
    EXPECT_EQ(1, Receive<S_NTF_143_22>(tools::WriteOfferListNotice(22, kOffer, {0, 1001}, {0, 4}, {0, 2})));
    EXPECT_TRUE(Got(21));
    EXPECT_EQ(static_cast<uint32_t>(kOffer), Offer().GetSourceId());
    EXPECT_EQ(1001, Offer().GetEntry(1).nItemId);
    EXPECT_EQ(0, Offer().GetEntry(0).nItemId);
    // While an offer is held, a second list does not replace it, so the source stays 4242.
    Receive<S_NTF_143_22>(tools::WriteOfferListNotice(22, kOffer + 1, {7}, {1}, {0}));
    EXPECT_EQ(static_cast<uint32_t>(kOffer), Offer().GetSourceId());
}

TEST_F(Category20Replies, OfferEndNoticeForAnotherOfferFiresNothing)
{
    HoldOffer();
    Watch(kEventOfferEnded, 28);
    Receive<S_NTF_143_29>(tools::WriteOfferEndNotice(true, kOffer + 1));
    Receive<S_NTF_143_29>(tools::WriteOfferEndNotice(false, 0));
    EXPECT_TRUE(Offer().IsFilled());
    EXPECT_FALSE(Got(28));
    Receive<S_NTF_143_29>(tools::WriteOfferEndNotice(true, kOffer));
    EXPECT_FALSE(Offer().IsFilled());
    EXPECT_TRUE(Got(28));
}

// A character whose offer is held takes it along when it leaves; another one leaving ends
// nothing.
TEST_F(Category20Replies, ACharacterLeavingEndsTheOfferItHolds)
{
    constexpr uint32_t kOther = 0x01000012u;
    ASSERT_NE(nullptr, game->FindOrCreateActor(kOther));
    S_OFFER_LISTING listing;
    // The offer's source is the talker's own actor id here, and that is what ties the offer to the
    // character that leaves.
    listing.nSourceId = kTalker;
    listing.anItemIds[0] = 1001;
    listing.anCounts[0] = 3;
    Offer().SetEntries(listing);
    ASSERT_TRUE(Offer().IsFilled());
    Watch(kEventOfferEnded, 28);
    S_NTF_153_2 left;
    ConstructRecord(left);
    left.actorId = static_cast<int32_t>(kOther);
    // The handler answers 1 for this character too, so the return value does not tell whether an
    // offer ended.
    EXPECT_EQ(1, table.HandleCategory(4, left.category, left.id, 1, &left));
    EXPECT_TRUE(Offer().IsFilled());
    EXPECT_FALSE(Got(28));
    left.actorId = static_cast<int32_t>(kTalker);
    EXPECT_EQ(1, table.HandleCategory(4, left.category, left.id, 1, &left));
    EXPECT_FALSE(Offer().IsFilled());
    EXPECT_EQ(0u, Offer().GetSourceId());
    EXPECT_TRUE(Got(28));
}

TEST_F(Category20Replies, OfferTakenAtOnceLeavesNoOfferBehind)
{
    Watch(kEventOfferTakenAtOnce, 23);
    // Unlike notice 22, which leaves a filled offer to choose from, notice 23 announces the items
    // and must leave nothing held. The single effect command carries the offer's id.
    Receive<S_NTF_143_23>(tools::WriteOfferListNotice(23, kOffer, {1001, 1002}, {1, 1}, {}));
    EXPECT_TRUE(Got(23));
    EXPECT_FALSE(Offer().IsFilled());
    EXPECT_FALSE(Offer().HasEntries());
    ASSERT_EQ(1u, effects.received.size());
    EXPECT_EQ(kOffer, static_cast<int32_t>(effects.received[0].anParam[0]));
}

// Packed-run item 71 carries notice 22's fields and acts as notice 23: a stale offer is left
// alone only while filled, so the test starts with none and ends with none.
TEST_F(Category20Replies, PackedRunItem71ListsTheOfferAndTakesItAtOnce)
{
    Watch(kEventOfferTakenAtOnce, 23);
    S_NTF_143_71 item = {};
    item.value1 = kOffer;
    item.itemIds.count = 2;
    item.itemIds.values[0] = 1001;
    item.itemIds.values[1] = 1002;
    item.counts.count = 2;
    item.counts.values[0] = 1;
    item.counts.values[1] = 1;
    // The item goes straight to the handler's overload, with no decoding and no table lookup in
    // between.
    EXPECT_EQ(1, CCategory143Handler::Handle(*game, item));
    EXPECT_TRUE(Got(23));
    EXPECT_FALSE(Offer().IsFilled());
    EXPECT_FALSE(Offer().HasEntries());
    ASSERT_EQ(1u, effects.received.size());
    EXPECT_EQ(kOffer, static_cast<int32_t>(effects.received[0].anParam[0]));
}

TEST_F(Category20Replies, EndMarkNoticeMarksTheCharacter)
{
    Watch(kEventActorEndMarked, 20);
    Receive<S_NTF_143_30>(tools::WriteEndMarkNotice(static_cast<int32_t>(kTalker)));
    CCharacter* character = AsCharacter(talker);
    ASSERT_NE(nullptr, character);
    EXPECT_EQ(1, character->m_nEndMark);
    EXPECT_TRUE(Got(20));
    // Reset has to take the mark off again, or a character used anew would still carry it.
    character->Reset();
    EXPECT_EQ(0, character->m_nEndMark);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
