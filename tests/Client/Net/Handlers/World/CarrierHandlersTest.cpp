// The seated objects: the category-33 replies and the notices 153/5 to 153/17 on the category-33
// state and the carriers, the state's own operations, and the request router's group 31.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/Category33State.h"
#include "Client/Net/Handlers/World/CarrierEffects.h"
#include "Client/Net/Handlers/World/CarrierRequests.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "tools/DataWriters/Messages/CarrierMessageWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Feeds written carrier records to the handlers and checks what each one leaves in the category-33
// state, in the carrier's and player's own fields, in the pending requests and in the recorded
// messages. The asker node receives both the bus events and the held replies, told apart by
// sub-id, while the effects node collects the effect commands. Tests about the own object call
// Board first, because a carrier's notices reach the state only while the state names that
// carrier. A reply is matched to its request by serial, so the request is filed before the reply
// arrives. The group 31 tests run the other way, from a routed message to the bytes written on the
// socket.
constexpr int32_t kGroup31 = 31 * 1024;
constexpr int32_t kReplySubId = 55;
constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kOtherPlayer = 0x01000020u;
// Ids of classes 324 and 325: carriers of kinds 13 and 14.
constexpr uint32_t kCarrier13 = 0xA2000052u;
constexpr uint32_t kCarrier14 = 0xA2800053u;

class CarrierHandlers : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        Attach(g_RootTask, effects);
        MakeOwn(kOwnId);
        game->FindOrCreateActor(kOtherPlayer);
        game->FindOrCreateActor(kCarrier13);
        game->FindOrCreateActor(kCarrier14);
        // Each event is delivered to the asker under sub-id 3200 plus its number, so event 6
        // arrives as 3206. That keeps the events apart from the held replies, which arrive under
        // kReplySubId, 55.
        const S_EVENT_ID events[] = {kEventCarrierBoarded, kEventCarrierSeatTaken, kEventCarrierSeatLeft,
                                     kEventCarrierOccupant, kEventCarrierPhase2, kEventCarrierPhase3,
                                     kEventCarrierPhase4, kEventCarrierPhase1};
        for (const S_EVENT_ID& e : events)
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 3200 + e.nEvent), 1);
    }
    void TearDown() override
    {
        // The bus is global, so these subscriptions would outlive the test. The next SetUp would
        // add them again, and one event would then be recorded twice.
        g_EventBus.Clear();
        effects.received.clear();
        CRequestGroupTest::TearDown();
    }

    CCategory33State& State() { return game->GetFeatureStates().m_Category33; }
    // The id must name an existing actor of the right class, because the result of the cast is
    // dereferenced unchecked. The same holds for Player.
    CActorKind13_15& Carrier(uint32_t id) { return *AsActorKind13_15(game->FindActor(id)); }
    CPlayerCharacter& Player(uint32_t id) { return *AsPlayerCharacter(game->FindActor(id)); }
    // The events fired, as (32, n) -> n, in order.
    std::vector<int32_t> Events()
    {
        // Only sub-ids from 3200 to 3299 count as events, so a held reply in the same list is
        // skipped. The order of arrival is kept, and the tests compare it too.
        std::vector<int32_t> events;
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId >= 3200 && m.nSubId < 3300)
                events.push_back(m.nSubId - 3200);
        return events;
    }
    std::vector<int32_t> EffectSubIds()
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& m : effects.received)
            ids.push_back(m.nSubId);
        return ids;
    }
    // Empties only the recorded messages. The category-33 state keeps its values; State().Clear()
    // is the call that resets those.
    void Clear()
    {
        asker.received.clear();
        effects.received.clear();
    }
    // The own player sits on seat 0 of the kind-13 carrier.
    void Board()
    {
        // Only the object id is set and the other fields keep their defaults. The carrier has not
        // been put in another phase, so the state comes out active and in phase 1, which the tests
        // that board rely on.
        tools::CarrierEntry entry;
        entry.objectId = static_cast<int32_t>(kCarrier13);
        Receive<S_NTF_153_9>(tools::WriteCarrierEntryNotice(entry));
        // Drops what the entry itself fired, so that a test sees only the messages caused by its
        // own records.
        Clear();
    }

    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};
};

} // namespace

TEST_F(CarrierHandlers, EntryNoticeSeatsTheOwnPlayerAndTakesTheCarriersPhase)
{
    // The carrier must be in phase 2 before the notice arrives, because the state copies its phase
    // from the carrier on entry. That is where phase 2 and event 6 below come from.
    Carrier(kCarrier13).SetOperatingState2(6, 6);
    Carrier(kCarrier13).SetRider(static_cast<int32_t>(kOtherPlayer), 3);
    tools::CarrierEntry entry;
    entry.objectId = static_cast<int32_t>(kCarrier13);
    entry.value1 = 11;
    entry.value2 = 12;
    // The slot and the seat are different things: slot 3 picks the seat whose rider becomes the
    // state's occupant, here the other player, while seat 0 is where the own player is put.
    entry.slot = 3;
    entry.seat = 0;
    entry.value3 = 42;
    entry.time1 = 5;
    entry.time2 = 7;
    entry.value4 = 9;
    EXPECT_EQ(1, Receive<S_NTF_153_9>(tools::WriteCarrierEntryNotice(entry)));
    EXPECT_EQ(1, State().m_nActive);
    EXPECT_EQ(2, State().m_nPhase);
    EXPECT_EQ(static_cast<int32_t>(kCarrier13), State().m_nObjectId);
    EXPECT_EQ(static_cast<int32_t>(kOtherPlayer), State().m_nOccupantId);
    // The two times are scaled by 100, so 5 becomes 500 and 7 becomes 700, while value4 becomes a
    // float unscaled.
    EXPECT_FLOAT_EQ(500.0f, State().m_fTime1);
    EXPECT_FLOAT_EQ(700.0f, State().m_fTime2);
    EXPECT_FLOAT_EQ(9.0f, State().m_fValue4);
    EXPECT_EQ(42, Carrier(kCarrier13).m_nSeatValue);
    EXPECT_EQ(static_cast<int32_t>(kOwnId), Carrier(kCarrier13).m_anRiders[0]);
    EXPECT_EQ(static_cast<int32_t>(kCarrier13), Player(kOwnId).m_nCarrierId);
    EXPECT_EQ(0, Player(kOwnId).m_nSeat);
    // Event 2 reports the entry and event 6 the phase taken from the carrier, in that order.
    EXPECT_EQ(std::vector<int32_t>({2, 6}), Events());
    EXPECT_EQ(2, State().CountOccupants());
    EXPECT_EQ(static_cast<int32_t>(kOtherPlayer), State().GetSeatOccupant(3));
}

// A seat above 9 is refused: the occupant stays 0 and the state still enters (phase 1 for a
// carrier in another phase).
TEST_F(CarrierHandlers, EntryOnASeatAboveNineLeavesTheOccupantZero)
{
    tools::CarrierEntry entry;
    entry.objectId = static_cast<int32_t>(kCarrier13);
    entry.seat = 10;
    // Seat 0 has no rider and the refused seat 10 adds none, so the occupant read through slot 0
    // is 0.
    entry.slot = 0;
    Receive<S_NTF_153_9>(tools::WriteCarrierEntryNotice(entry));
    EXPECT_EQ(1, State().m_nActive);
    EXPECT_EQ(1, State().m_nPhase);
    EXPECT_EQ(0, State().m_nOccupantId);
    EXPECT_EQ(0, Player(kOwnId).m_nCarrierId);
    EXPECT_EQ(0, State().CountOccupants());
}

// The seat table has ten seats; the low byte of a larger number names none of them.
TEST_F(CarrierHandlers, SeatOccupantOfASeatAboveNineIsZero)
{
    Board();
    // Fills all ten seats on the carrier itself, replacing the own player that Board put on seat
    // 0. The state is not told, so the lookups below have to read the riders through the carrier.
    for (int32_t seat = 0; seat < 10; ++seat)
        Carrier(kCarrier13).SetRider(static_cast<int32_t>(0x01000100 + seat), static_cast<uint8_t>(seat));
    const struct {
        int32_t seat;
        int32_t occupant;
    } cases[] = {{0, 0x01000100}, {9, 0x01000109}, {10, 0}, {255, 0}, {0x105, 0x01000105}};
    // The lookup keeps only the low byte of the number and then checks it against the ten seats.
    // 0x105 becomes 5 and finds 0x01000105, while 10 and 255 are unchanged by the cut, lie above 9
    // and give 0.
    for (const auto& c : cases)
        EXPECT_EQ(c.occupant, State().GetSeatOccupant(c.seat)) << c.seat;
    EXPECT_EQ(10, State().CountOccupants());
    // A cleared state no longer names a carrier, so both queries give 0 although ten riders were
    // set a moment ago.
    State().Clear();
    EXPECT_EQ(0, State().GetSeatOccupant(0));
    EXPECT_EQ(0, State().CountOccupants());
}

// Phase 2 of another object moves that object and sends its effect, but the state and its
// events stay.
TEST_F(CarrierHandlers, PhaseTwoOfAnotherObjectChangesOnlyThatObject)
{
    Board();
    EXPECT_EQ(1, Receive<S_NTF_153_13>(tools::WriteCarrierPhase2Notice(static_cast<int32_t>(kCarrier14), 8)));
    EXPECT_EQ(2, Carrier(kCarrier14).GetOperatingState());
    EXPECT_EQ(8, Carrier(kCarrier14).m_nOperatingA);
    EXPECT_EQ(std::vector<int32_t>({kCarrierEffectPhase2}), EffectSubIds());
    EXPECT_EQ(static_cast<int32_t>(kCarrier14), static_cast<int32_t>(effects.received[0].anParam[0]));
    EXPECT_EQ(1, State().m_nPhase);
    EXPECT_TRUE(Events().empty());
    // On the own object the state follows with its event.
    Receive<S_NTF_153_13>(tools::WriteCarrierPhase2Notice(static_cast<int32_t>(kCarrier13), 4));
    EXPECT_EQ(2, State().m_nPhase);
    EXPECT_EQ(4, State().m_nPhaseB);
    // A single 6 is expected: the notice for the other carrier fired nothing, and only the own
    // object's notice raised the event.
    EXPECT_EQ(std::vector<int32_t>({6}), Events());
}

// The notice ids do not follow the phase numbers: 153/14 sets phase 3, 153/8 phase 4 and 153/15
// phase 1. Each moves the state, and the events 7, 8 and 9 show the order in which they came.
TEST_F(CarrierHandlers, PhaseNoticesOfTheOwnObjectSetThePhaseAndFire)
{
    Board();
    const int32_t own = static_cast<int32_t>(kCarrier13);
    Receive<S_NTF_153_14>(tools::WriteCarrierObjectNotice(14, own));
    EXPECT_EQ(3, State().m_nPhase);
    EXPECT_EQ(3, Carrier(kCarrier13).GetOperatingState());
    Receive<S_NTF_153_8>(tools::WriteCarrierPhase4Notice(own, 0, 0, 5));
    EXPECT_EQ(4, State().m_nPhase);
    EXPECT_EQ(5, State().m_nPhaseA);
    Receive<S_NTF_153_15>(tools::WriteCarrierObjectNotice(15, own));
    EXPECT_EQ(1, State().m_nPhase);
    // Going back to phase 1 also resets the value that phase 4 had stored, here from 5 to 0.
    EXPECT_EQ(0, State().m_nPhaseA);
    EXPECT_EQ(std::vector<int32_t>({7, 8, 9}), Events());
}

// A reply's phase reaches the state, the held reply and the carrier; the effect of phase 4 comes
// only for a carrier of kind 14.
TEST_F(CarrierHandlers, PhaseFourReplySendsItsEffectOnlyForKindFourteen)
{
    const struct {
        uint32_t carrier;
        std::vector<int32_t> effects;
    } cases[] = {{kCarrier13, {}}, {kCarrier14, {kCarrierEffectPhase4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carrier);
        // The cases share one fixture, so the state must let go of the previous carrier before the
        // next entry.
        State().Clear();
        tools::CarrierEntry entry;
        entry.objectId = static_cast<int32_t>(c.carrier);
        entry.seat = 1;
        Receive<S_NTF_153_9>(tools::WriteCarrierEntryNotice(entry));
        Clear();
        File(21, kReplySubId);
        EXPECT_EQ(1, Receive<S_RES_33_8>(tools::WriteCarrierPhase4Reply(21, 1, 3, 17)));
        EXPECT_EQ(4, State().m_nPhase);
        EXPECT_EQ(17, State().m_nPhaseA);
        EXPECT_EQ(4, Carrier(c.carrier).GetOperatingState());
        EXPECT_EQ(c.effects, EffectSubIds());
        // Exactly one message arrives, the held reply. Unlike the notice 153/8, the reply does not
        // also fire the phase 4 event, which would make it two.
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(17, static_cast<int32_t>(asker.received[0].anParam[0]));
        EXPECT_EQ(17, static_cast<int32_t>(asker.received[0].anParam[1]));
        // Word 6 of a delivered reply carries the result, here the 1 written into the record.
        // Words 0 and 1 both carry the value 17.
        EXPECT_EQ(1, static_cast<int32_t>(asker.received[0].anParam[6]));
    }
}

// The asker gets its answer in both halves while the phase stays as it was: first because no
// carrier is occupied, then because the result is 0.
TEST_F(CarrierHandlers, PhaseReplyWithoutAnOccupiedObjectOnlyCompletes)
{
    File(22, kReplySubId);
    EXPECT_EQ(1, Receive<S_RES_33_7>(tools::WriteCarrierPhase2Reply(22, 1, 4)));
    EXPECT_EQ(0, State().m_nPhase);
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(0, static_cast<int32_t>(asker.received[0].anParam[0]));
    File(23, kReplySubId);
    // Board also empties the asker's list, so the count of 1 below covers only the second reply.
    Board();
    File(23, kReplySubId);
    // With result 0 the state keeps phase 1 from boarding instead of moving to 2, and the 0 is
    // passed on in word 6.
    EXPECT_EQ(1, Receive<S_RES_33_7>(tools::WriteCarrierPhase2Reply(23, 0, 4)));
    EXPECT_EQ(1, State().m_nPhase);
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(0, static_cast<int32_t>(asker.received[0].anParam[6]));
}

// The reply carries only a serial and a status. The new occupant's id comes from the first word of
// the message filed with the request, so without that record there is nothing to apply and the
// handler returns 0.
TEST_F(CarrierHandlers, OccupantReplyTakesTheHeldValueAndNeedsItsRequest)
{
    Board();
    EXPECT_EQ(0, Receive<S_RES_33_11>(tools::WriteCarrierStatusReply(11, 30, 1)));
    // The same serial, 30, now has a request behind it, so the identical reply returns 1, sets the
    // occupant to 0x01000077 and uses up the record.
    pending.AddWithMessage(30, 0, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kReplySubId, 0x01000077), 1);
    EXPECT_EQ(1, Receive<S_RES_33_11>(tools::WriteCarrierStatusReply(11, 30, 1)));
    EXPECT_EQ(0x01000077, State().m_nOccupantId);
    EXPECT_EQ(nullptr, pending.Find(30));
}

// Leaving has to undo both sides of the link: the carrier's rider entry goes to 0, and the
// player's carrier id goes to 0 with seat -1, since 0 is a real seat.
TEST_F(CarrierHandlers, LeaveReplyClearsTheStateAndFreesTheSeat)
{
    Board();
    File(31, kReplySubId);
    EXPECT_EQ(1, Receive<S_RES_33_12>(tools::WriteCarrierStatusReply(12, 31, 1)));
    EXPECT_EQ(0, State().m_nActive);
    EXPECT_EQ(0, State().m_nObjectId);
    EXPECT_EQ(0, Carrier(kCarrier13).m_anRiders[0]);
    EXPECT_EQ(0, Player(kOwnId).m_nCarrierId);
    EXPECT_EQ(-1, Player(kOwnId).m_nSeat);
    // Only the held reply arrives. The leave event 4 belongs to the notice 153/12 and is not fired
    // here.
    ASSERT_EQ(1u, asker.received.size());
}

// Another rider leaving the own object fires (32, 4) and keeps the state; the own player leaving
// clears it.
TEST_F(CarrierHandlers, SeatNoticesOfOtherRidersKeepTheState)
{
    Board();
    const int32_t own = static_cast<int32_t>(kCarrier13);
    EXPECT_EQ(1, Receive<S_NTF_153_10>(tools::WriteCarrierSeatNotice(own, static_cast<int32_t>(kOtherPlayer), 1)));
    EXPECT_EQ(static_cast<int32_t>(kOtherPlayer), Carrier(kCarrier13).m_anRiders[1]);
    EXPECT_EQ(1, Player(kOtherPlayer).m_nSeat);
    Receive<S_NTF_153_11>(tools::WriteCarrierOccupantNotice(static_cast<int32_t>(kOtherPlayer)));
    EXPECT_EQ(static_cast<int32_t>(kOtherPlayer), State().m_nOccupantId);
    Receive<S_NTF_153_12>(tools::WriteCarrierLeaveNotice(own, static_cast<int32_t>(kOtherPlayer), 0, 0, 0, 0));
    EXPECT_EQ(0, Carrier(kCarrier13).m_anRiders[1]);
    EXPECT_EQ(-1, Player(kOtherPlayer).m_nSeat);
    EXPECT_EQ(1, State().m_nActive);
    Receive<S_NTF_153_12>(tools::WriteCarrierLeaveNotice(own, static_cast<int32_t>(kOwnId), 0, 0, 0, 0));
    EXPECT_EQ(0, State().m_nActive);
    // The seat notice gives 3, the occupant notice 5 and each leave 4. The own player's leave
    // still fires its event although it clears the state.
    EXPECT_EQ(std::vector<int32_t>({3, 5, 4, 4}), Events());
}

// For a kind-13 carrier the set-off does two things: it moves carrier and state to phase 4 and
// queues two scene events.
TEST_F(CarrierHandlers, SetOffOfAKindThirteenObjectSchedulesItsShotAndArrival)
{
    Board();
    // The scene event task is global, so the test compares against the count at this point instead
    // of assuming an empty queue.
    const size_t before = g_SceneEventTask.GetEventCount();
    Receive<S_NTF_153_17>(tools::WriteCarrierSetOffNotice(static_cast<int32_t>(kCarrier13), 600000, 0, -1500, 8000, 3));
    EXPECT_EQ(4, State().m_nPhase);
    EXPECT_EQ(4, Carrier(kCarrier13).GetOperatingState());
    EXPECT_EQ(before + 2, g_SceneEventTask.GetEventCount());
    EXPECT_EQ(std::vector<int32_t>({8}), Events());
    // A kind-14 object only changes its phase.
    Receive<S_NTF_153_17>(tools::WriteCarrierSetOffNotice(static_cast<int32_t>(kCarrier14), 1000, 0, 0, 10, 3));
    EXPECT_EQ(4, Carrier(kCarrier14).GetOperatingState());
    EXPECT_EQ(before + 2, g_SceneEventTask.GetEventCount());
    // Removes the two queued events, which would otherwise stay in the global task for later
    // tests.
    g_SceneEventTask.ResetEvents();
}

// Nobody has boarded here: these notices act on the named carrier or pass straight on as an
// effect, without needing the category-33 state.
TEST_F(CarrierHandlers, FlagValueAndHitNoticesReachTheirTargets)
{
    Receive<S_NTF_153_5>(tools::WriteActorFlagValueNotice(static_cast<int32_t>(kCarrier13), 250));
    EXPECT_EQ(250, Carrier(kCarrier13).m_nGauge1);
    EXPECT_EQ(1, Carrier(kCarrier13).m_nConditionsChanged);
    Receive<S_NTF_153_16>(tools::WriteCarrierHitNotice(7, 8));
    // This is an assertion that stops the test, because the next lines index the first recorded
    // effect.
    ASSERT_EQ(std::vector<int32_t>({kCarrierEffectHit}), EffectSubIds());
    EXPECT_EQ(7, static_cast<int32_t>(effects.received[0].anParam[0]));
    EXPECT_EQ(8, static_cast<int32_t>(effects.received[0].anParam[1]));
}

// Details sent unasked (serial 0xFFFF) for an id that names no actor change nothing.
TEST_F(CarrierHandlers, UnaskedDetailsForNoActorDoNothing)
{
    tools::ObjectDetails d;
    d.serial = 0xFFFF;
    d.flags = 0x200 | 0x4000;
    d.objectId = static_cast<int32_t>(0xA2000099u);
    d.phase = 2;
    EXPECT_EQ(1, Receive<S_RES_33_19>(tools::WriteObjectDetailsReply(d)));
    EXPECT_EQ(nullptr, game->FindActor(0xA2000099u));
    // The same unasked record with a known id does apply, which shows that the missing actor alone
    // stopped the first one. The handler returns 1 both times.
    d.objectId = static_cast<int32_t>(kCarrier14);
    EXPECT_EQ(1, Receive<S_RES_33_19>(tools::WriteObjectDetailsReply(d)));
    EXPECT_EQ(2, Carrier(kCarrier14).GetOperatingState());
}

// Each case checks both halves of a request: the bytes on the socket, and the record that lets the
// later reply find the asker.
TEST_F(CarrierHandlers, GroupThirtyOneSendsItsRequestsAndFilesTheirReplies)
{
    const struct {
        const char* what;
        int32_t sub;
        int32_t args[3];
        // The expected bytes are built by a function because the serial is chosen during sending.
        // It is read back from the written record and then put into the expected one.
        Bytes (*expected)(uint16_t serial);
        TaskPayloadWord first;
    } cases[] = {
        {"33/12", 4, {0, 0, 0}, [](uint16_t s) { return tools::WriteCarrierEmptyRequest(12, s); }, 0},
        {"33/11", 5, {9, 0, 0}, [](uint16_t s) { return tools::WriteCarrierValueRequest(11, s, 9); }, 9},
        {"33/7", 6, {0, 0, 0}, [](uint16_t s) { return tools::WriteCarrierEmptyRequest(7, s); }, 0},
        {"33/8", 8, {4, 0, 0}, [](uint16_t s) { return tools::WriteCarrierValueRequest(8, s, 4); }, 4},
        {"33/17", 10, {1, 2, 3}, [](uint16_t s) { return tools::WriteCarrierSetOffRequest(s, 1, 2, 3); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CRequestBlock block = CRequestBlock().AddWords({c.args[0], c.args[1], c.args[2]});
        socket.writes.clear();
        SendBlock(kGroup31 + c.sub, &block, kReplySubId);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        // The block's first word is kept in the filed message. For 33/11 that is the 9, the value
        // its reply later takes as the occupant.
        EXPECT_EQ(c.first, filed->msg.anParam[0]);
    }
}

// A request that needs its block, a reply sub-id of 0 or an unknown sub-id answers at once with
// 4400 and files nothing.
TEST_F(CarrierHandlers, GroupThirtyOneFailuresAnswerAtOnce)
{
    const CRequestBlock block = CRequestBlock().AddWords({1, 2, 3});
    const struct {
        int32_t sub;
        const CRequestBlock* block;
        int32_t reply;
        // Sub-id 6 needs no block, so with reply sub-id 0 its request still goes out, hence one
        // write, but it is not filed and the asker gets the failure. The other three fail before
        // anything is written.
        size_t writes;
    } cases[] = {{5, nullptr, kReplySubId, 0}, {10, nullptr, kReplySubId, 0}, {6, &block, 0, 1}, {7, &block, kReplySubId, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        socket.writes.clear();
        asker.received.clear();
        SendBlock(kGroup31 + c.sub, c.block, c.reply);
        EXPECT_EQ(c.writes, socket.writes.size());
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(kCarrierRequestFailed, static_cast<int32_t>(asker.received[0].anParam[6]));
        EXPECT_EQ(0, static_cast<int32_t>(asker.received[0].anParam[0]));
    }
    EXPECT_EQ(0u, pending.GetCount());
}

// The detail request files the object id under its serial; the reply applies the details and
// takes the record away without delivering anything.
TEST_F(CarrierHandlers, GroupThirtyOneDetailRequestIsTakenByItsReply)
{
    // Payload words 0 and 1 carry the object id and the wanted groups, not a reply address.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, kGroup31 + 12);
    request.anParam[0] = static_cast<TaskPayloadWord>(kCarrier13);
    request.anParam[1] = 0x4000;
    router.HandleMessage(request);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    const S_PENDING_REQUEST* filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    // The record keeps the carrier's id, and the reply below sets no object id of its own, so this
    // value is what leads the details to the carrier.
    EXPECT_EQ(kCarrier13, filed->nValue);
    tools::ObjectDetails d;
    d.serial = serial;
    // Flag 0x4000 marks the group that holds the phase, the same group the request asked for in
    // word 1.
    d.flags = 0x4000;
    d.phase = 3;
    EXPECT_EQ(1, Receive<S_RES_33_19>(tools::WriteObjectDetailsReply(d)));
    EXPECT_EQ(3, Carrier(kCarrier13).GetOperatingState());
    EXPECT_EQ(0u, pending.GetCount());
    EXPECT_TRUE(asker.received.empty());
}

// The live socket takes the category-33 replies, the object details among them, and the seated
// objects' notices; other ids of the two categories are refused.
TEST_F(CarrierHandlers, LiveSocketTakesTheCarrierRecords)
{
    tools::ObjectDetails details;
    details.flags = 0x40;
    details.mode = 1;
    tools::CarrierEntry entry;
    const std::vector<Bytes> taken = {
        tools::WriteObjectDetailsReply(details),
        tools::WriteCarrierPhase2Reply(1, 1, 2),
        tools::WriteCarrierStatusReply(12, 1, 1),
        tools::WriteCarrierSetOffReply(1, 1, 1, 2, 3, 4, 5),
        tools::WriteCarrierEntryNotice(entry),
        tools::WriteCarrierSetOffNotice(1, 2, 3, 4, 5, 6),
    };
    // Dispatch returns 0 for a record it takes and -1 for one it refuses. The first two bytes,
    // category and id, are printed to name a failing record.
    for (const Bytes& bytes : taken)
        EXPECT_EQ(0, socket.Dispatch(bytes.data(), static_cast<int>(bytes.size()))) << int(bytes[0]) << "/" << int(bytes[1]);
    const uint8_t unknownReply[] = {33, 9, 0, 1, 0, 1};
    const uint8_t unknownNotice[] = {153, 7, 0, 0, 0, 1};
    EXPECT_EQ(-1, socket.Dispatch(unknownReply, 6));
    EXPECT_EQ(-1, socket.Dispatch(unknownNotice, 6));
}

}  // namespace CALYXO_TEST_FILE
