// The match handlers: the category-152 notices on the match record and its entry table, the
// category-30 replies on the open area, and the request router's group 29.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"
#include "Client/Actor/PlacedObjectsTestSupport.h"
#include "Support/GroundFixture.h"

#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/Matches/MatchRequests.h"
#include "Client/Net/Messages/Category152.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category30.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Messages/ActorPathWriters.h"
#include "tools/DataWriters/Messages/MatchMessageWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <array>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Request ids are the group number times 1024 plus an index, so group 29 begins at 29696. The
// literal ids filed by hand in the tests below follow from it: 29716 is index 20, 29718 is index
// 22 and 29721 is index 25.
constexpr int32_t kGroup29 = 29 * 1024;
// The sub id under which the asker wants its reply. Group 29 has to carry it into the pending
// request, which the test of that group checks.
constexpr int32_t kReplySubId = 77;
// An object actor of kind 4 (id class 330) and a character.
constexpr uint32_t kObjectId = 0xA5000001u;
constexpr uint32_t kCharacterId = 0x01000050u;

// The effect-command task: reads the area's two pairs while the message is delivered.
class CAreaReceiver : public CTaskNode {
public:
    // Takes the address of the effect-command task, so that once the node is attached under
    // g_RootTask the messages meant for that task land here.
    CAreaReceiver() : CTaskNode(kTaskEffectCommands.nClassCode, kTaskEffectCommands.nId) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // Recorded before the payload is looked at, so a message whose first word is 0 still
        // counts as delivered while read and kind keep what an earlier message left.
        subIds.push_back(msg.nSubId);
        if (msg.anParam[0] != 0) {
            // Words 1 and 2 hold the addresses of two float pairs, not the floats themselves. The
            // four values are copied here because the pairs need not outlive the delivery.
            const float* size = reinterpret_cast<const float*>(msg.anParam[1]);
            const float* values = reinterpret_cast<const float*>(msg.anParam[2]);
            read = {size[0], size[1], values[0], values[1]};
            kind = static_cast<int32_t>(msg.anParam[3]);
        }
        return 1;
    }
    std::vector<int32_t> subIds;
    std::vector<float> read;
    // Stays -1 until a message with a nonzero first word arrives. That keeps "nothing delivered"
    // apart from kind 0, which is a result the tests expect.
    int32_t kind = -1;
};

// Fixture that feeds wire notices and replies to the handlers and then looks at two parts of the
// game's feature states: the match record with its entry table, and the session of the open area.
// Replies find their request by serial, so a test files the request first unless its absence is
// the point.
class MatchHandlers : public CRequestGroupTest {
protected:
    CCategory30Manager& Match() { return game->GetFeatureStates().m_Category30; }
    CCategory30Session& Session() { return game->GetFeatureStates().m_Category30Session; }

    // Lists the ids in table order, so a comparison with the result checks the order of the
    // entries as well as which ones are present.
    std::vector<int32_t> EntryIds()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < Match().GetEntryCount(); ++i)
            ids.push_back(Match().GetEntry(i)->nEntryId);
        return ids;
    }
    // Routes an event to the asker under a sub id of the caller's choice. When several events are
    // subscribed, the sub id of a received message tells which one fired.
    void SubscribeAsker(S_EVENT_ID event, int32_t subId)
    {
        g_EventBus.Subscribe(event, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, subId), 1);
    }
    void TearDown() override
    {
        // The bus is shared by all tests of the program, so subscriptions left here would still
        // point at this fixture's asker in the next test.
        g_EventBus.Clear();
        CRequestGroupTest::TearDown();
    }
};

// Builds n entries with ids 1 to n in rising order. The second field repeats the id as a byte and
// would wrap from 256 on; the tests stay at 25 or below.
std::vector<tools::MatchEntryItem> Items(int n)
{
    std::vector<tools::MatchEntryItem> items;
    for (int i = 1; i <= n; ++i)
        items.push_back({i, static_cast<uint8_t>(i), 0, 0});
    return items;
}

} // namespace

// The table takes the notice's first 20 entries from the 20th down and stops at 19.
TEST_F(MatchHandlers, EntriesNoticeKeepsItsEntriesInReverseOrderUpToNineteen)
{
    // With 25 sent, entries 21 to 25 are passed over and the walk from 20 down reaches its 19th
    // entry at id 2, so id 1 is dropped as well. With 5 sent neither limit is met and just the
    // order changes.
    const struct {
        int sent;
        std::vector<int32_t> kept;
    } cases[] = {
        {25, {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
        {5, {5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // The notice queue hands the notice on and then waits for a prompt: each case starts idle.
        game->GetFeatureStates().m_NoticeQueue.Clear();
        EXPECT_EQ(1, Receive<S_NTF_152_24>(tools::WriteMatchEntriesNotice(Items(c.sent))));
        // The second case also shows that a notice replaces the table: after 19 entries, the 5 new
        // ones stand alone.
        EXPECT_EQ(c.kept, EntryIds());
    }
}

TEST_F(MatchHandlers, EntryLineOfSubKindSixForAnUnknownIdAddsTheEntry)
{
    Receive<S_NTF_152_24>(tools::WriteMatchEntriesNotice(Items(2)));
    tools::MatchEntryLine line;
    line.kind = 1;
    line.entryId = 40;
    line.subKind = 6;
    line.b2 = 3;
    line.name = "Vale";
    EXPECT_EQ(1, Receive<S_NTF_152_45>(tools::WriteMatchEntryLineNotice(line)));
    // The new entry goes to the end, behind the 2, 1 that the notice left in reverse order. Adding
    // it does not count as a change, so the last changed entry reads -1.
    EXPECT_EQ(std::vector<int32_t>({2, 1, 40}), EntryIds());
    EXPECT_EQ(-1, Match().m_nLastChangedEntry);
    // The same line for a listed entry removes it; the last entry takes its place.
    line.entryId = 2;
    Receive<S_NTF_152_45>(tools::WriteMatchEntryLineNotice(line));
    // Removing index 0 of {2, 1, 40} moves 40 into the gap and gives {40, 1}. The order is not
    // kept, so an index held across a removal may name another entry afterwards.
    EXPECT_EQ(std::vector<int32_t>({40, 1}), EntryIds());
    line.entryId = 1;
    line.subKind = 2;
    // Sub kind 2 for a listed entry updates it in place: entry 1 stays at index 1, its nB1 goes
    // from the 1 that Items gave it to 2, and its id becomes the last changed entry.
    Receive<S_NTF_152_45>(tools::WriteMatchEntryLineNotice(line));
    EXPECT_EQ(1, Match().m_nLastChangedEntry);
    EXPECT_EQ(2, Match().GetEntry(1)->nB1);
}

// Kinds 2 and 3 name an actor that may not be known: the notice still takes its subject.
TEST_F(MatchHandlers, EventNamingAnUnknownActorKeepsItsSubject)
{
    for (uint8_t kind : {2, 3}) {
        SCOPED_TRACE(kind);
        tools::MatchEvent e;
        e.kind = kind;
        // The value differs per kind, 0x7002 and then 0x7003, so the second pass cannot succeed on
        // the subject left by the first.
        e.value = 0x7000 + kind;
        EXPECT_EQ(1, Receive<S_NTF_152_21>(tools::WriteMatchEventNotice(e)));
        EXPECT_EQ(e.value, Match().m_nSubjectId);
    }
}

TEST_F(MatchHandlers, EventOfKindFiveChangesNothingAndFiresNothing)
{
    // Each event gets sub id 100 plus its index here. kEventMatchEvent is the last, at index 5,
    // and therefore arrives as 105.
    const S_EVENT_ID events[] = {kEventMatchSubject, kEventMatchSideChanged, kEventMatchObjectMarked,
                                 kEventMatchPlace,   kEventMatchKind6,       kEventMatchEvent};
    for (int i = 0; i < 6; ++i)
        SubscribeAsker(events[i], 100 + i);
    // Marker values that differ from everything in the notice, so any write by kind 5 would show.
    Match().m_nSubjectId = 12;
    Match().m_Event.nKind = 9;
    tools::MatchEvent e;
    e.kind = 5;
    e.value = 44;
    e.k5 = 3;
    EXPECT_EQ(1, Receive<S_NTF_152_21>(tools::WriteMatchEventNotice(e)));
    EXPECT_EQ(12, Match().m_nSubjectId);
    EXPECT_EQ(9, Match().m_Event.nKind);
    EXPECT_TRUE(asker.received.empty());
    // The same event with another kind is the counter-check: kind 20 is recorded, with the value
    // 44 still set from above going to nE1, x to nE2 and z to nE4.
    e.kind = 20;
    e.x = 7;
    e.z = 8;
    Receive<S_NTF_152_21>(tools::WriteMatchEventNotice(e));
    EXPECT_EQ(20, Match().m_Event.nKind);
    EXPECT_EQ(44, Match().m_Event.nE1);
    EXPECT_EQ(7, Match().m_Event.nE2);
    EXPECT_EQ(8, Match().m_Event.nE4);
    // One message in total, from both notices: kind 20 fires the general event and none of the
    // five more specific ones.
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(105, asker.received[0].nSubId);
}

TEST_F(MatchHandlers, EntryStateTakesOnlyTheListedValues)
{
    Receive<S_NTF_152_24>(tools::WriteMatchEntriesNotice(Items(1)));
    // Refused values are mixed in after accepted ones, so a refusal has a nonzero state to
    // preserve: 3 and 0 must leave the 2 in place, and 7 must leave the 4.
    for (int32_t state : {1, 2, 3, 0, 4, 7, 6}) {
        const uint16_t before = Match().GetEntryData(1)->nEntryState;
        // The first argument is the entry's id, not its index: the table holds a single entry,
        // which sits at index 0 and has id 1.
        Match().SetEntryState(1, state);
        const bool taken = state == 1 || state == 2 || state == 4 || state == 5 || state == 6;
        EXPECT_EQ(taken ? state : before, Match().GetEntryData(1)->nEntryState) << state;
    }
}

// Names that fill their fields keep every unit and still end with a terminator.
TEST_F(MatchHandlers, NamesThatFillTheirFieldsAreKeptWholeAndTerminated)
{
    tools::MatchEvent e;
    e.kind = 6;
    e.name1 = std::string(17, 'a');
    // Longer than the side name can hold: 20 characters go in and the first 17 come out, while the
    // first name fits exactly.
    e.name2 = std::string(20, 'b');
    Receive<S_NTF_152_21>(tools::WriteMatchEventNotice(e));
    // Building the wstring from the pointer reads up to the terminator. A missing one would run
    // into the memory behind the name and break the comparison.
    EXPECT_EQ(std::wstring(17, L'a'), std::wstring(Match().GetSideName(0)));
    EXPECT_EQ(std::wstring(17, L'b'), std::wstring(Match().GetSideName(1)));
    tools::MatchRecord r;
    r.kind = 1;
    r.name = std::string(16, 'n');
    Receive<S_NTF_152_13>(tools::WriteMatchRecordNotice(r));
    EXPECT_EQ(std::wstring(16, L'n'), std::wstring(Match().GetName()));
}

TEST_F(MatchHandlers, MatchRecordMakesABattleOfItsKindAndSidesTheOwnPlayer)
{
    CLocalPlayer* own = MakeOwn();
    // The own player has to exist before the record arrives, because the record's own value is
    // stored on that actor.
    ASSERT_NE(nullptr, own);
    tools::MatchRecord r;
    r.kind = 2;
    r.ownValue = 1;
    r.am = 2;
    r.bm = 3;
    r.countdown = 1800;
    r.time2 = 3000;
    r.a1 = 4;
    Receive<S_NTF_152_13>(tools::WriteMatchRecordNotice(r));
    EXPECT_EQ(1, own->m_nSecondVariant);
    // Times travel in tenths of a second and are kept as float seconds: 1800 becomes 180 and 3000
    // becomes 300.
    EXPECT_FLOAT_EQ(180.0f, Match().m_fCountdown);
    EXPECT_FLOAT_EQ(300.0f, Match().m_fTime2);
    EXPECT_EQ(3, Match().m_aSides[1].nValue);
    EXPECT_EQ(4, Match().m_aSides[0].nS1);
    // The record alone does not start a battle. It takes the phase notice with phase 2 on top of
    // it.
    EXPECT_FALSE(Match().IsBattle());
    Receive<S_NTF_152_12>(tools::WriteMatchPhaseNotice(2));
    EXPECT_TRUE(Match().IsBattle());
    EXPECT_EQ(2, Match().GetBattleMode());
    Match().TickCountdown(0.5f);
    EXPECT_FLOAT_EQ(179.5f, Match().m_fCountdown);
    // The step is larger than the 179.5 seconds left, so the countdown stops at exactly 0 instead
    // of going negative.
    Match().TickCountdown(500.0f);
    EXPECT_EQ(0.0f, Match().m_fCountdown);
    // The result notice moves the match to phase 4 by itself, without a phase notice, and stores
    // its first number in m_nValue1.
    Receive<S_NTF_152_19>(tools::WriteMatchResultNotice(3, 1));
    EXPECT_EQ(4, Match().m_nPhase);
    EXPECT_EQ(3, Match().m_nValue1);
}

TEST_F(MatchHandlers, SideNoticeGivesTheActorItsSide)
{
    game->FindOrCreateActor(0x01000050u);
    // After the id come the variant, the relation and the second variant. The three numbers
    // differ, so swapped fields would be noticed.
    EXPECT_EQ(1, Receive<S_NTF_153_18>(tools::WriteActorSideNotice(0x01000050, 4, 1, 2)));
    CActor* actor = game->FindActor(0x01000050u);
    ASSERT_NE(nullptr, actor);
    EXPECT_EQ(4, actor->m_nVariant);
    EXPECT_EQ(1, actor->m_nRelation);
    EXPECT_EQ(2, actor->m_nSecondVariant);
    // The side notice also makes the actor the subject of the match, as the event notices of kinds
    // 2 and 3 do.
    EXPECT_EQ(0x01000050, Match().m_nSubjectId);
}

TEST_F(MatchHandlers, AreaReplyWhoseRequestIsGoneLeavesTheAreaClosed)
{
    CAreaReceiver effects;
    Attach(g_RootTask, effects);
    // Nothing was filed under serial 9, so the reply has no area key and nobody to answer. The
    // handler still reports the message as handled, and neither the session nor the effect task is
    // touched.
    EXPECT_EQ(1, Receive<S_RES_30_1>(tools::WriteAreaReply(9, 1, 100, 50, 2, 3)));
    EXPECT_EQ(0, Session().m_nState);
    EXPECT_TRUE(effects.subIds.empty());
    EXPECT_TRUE(asker.received.empty());
}

// The effect-command task reads both pairs during the call: they are never posted.
TEST_F(MatchHandlers, AreaReplyOpensTheAreaAndTheEffectTaskReadsItsPairsAtOnce)
{
    CAreaReceiver effects;
    Attach(g_RootTask, effects);
    // The arguments are the serial, the sub id for the answer, the request id and the first
    // payload word. Serial 9 must match the reply's, and the 300 becomes the area key.
    File(9, 0x6001F, 29716, 300);
    EXPECT_EQ(1, Receive<S_RES_30_1>(tools::WriteAreaReply(9, 1, 100, 50, 2, 3)));
    EXPECT_EQ(1, Session().m_nState);
    EXPECT_EQ(1, Session().m_nMode);
    EXPECT_EQ(300, Session().m_nAreaKey);
    // The width and height of the reply are enlarged by 4 percent: 100 becomes 104, and the 50 in
    // the next check becomes 52. The second pair, 2 and 3, is passed on unscaled.
    EXPECT_FLOAT_EQ(104.0f, Session().m_fWidth);
    ASSERT_EQ(std::vector<int32_t>({49}), effects.subIds);
    EXPECT_EQ(std::vector<float>({100 * 1.04f, 50 * 1.04f, 2.0f, 3.0f}), effects.read);
    // This test loads no area table, and the kind comes out as 0, just as it does for a key
    // without a row.
    EXPECT_EQ(0, effects.kind);
    ASSERT_EQ(1u, asker.received.size());
    // Payload word 6 carries the outcome to the asker: 1 here, or kMatchRequestFailed when a
    // request could not be made.
    EXPECT_EQ(1, static_cast<int32_t>(asker.received[0].anParam[6]));
    // Closing with a value: state 0 and the effect stopped.
    File(10, kReplySubId, 29718);
    Receive<S_RES_30_3>(tools::WriteMatchValueReply(30, 3, 10, 1, 0x0100002A));
    EXPECT_EQ(0, Session().m_nState);
    EXPECT_EQ(0x0100002A, Session().m_nSubjectId);
    // Starting and stopping the effect use the same sub id 49, so the stop shows up as a second
    // 49.
    EXPECT_EQ(std::vector<int32_t>({49, 49}), effects.subIds);
}

// The area key is the request's 16-bit key as it was written: keys of 0x8000 and above find
// their row of the area table like the others.
TEST_F(MatchHandlers, AreaReplyFindsTheAreaKindOfEverySixteenBitKey)
{
    std::string error;
    tools::DataTableSpec spec;
    for (const auto& row : {std::pair<int32_t, int32_t>{0x0123, 3}, {0x8001, 5}, {0xFFFF, 6}}) {
        // The area kind is the last of a row's eight cells. The others stay 0, so reading a wrong
        // column gives kind 0 and fails.
        std::vector<tools::DataCell> cells(8, tools::DataCell::MakeInt(0));
        cells[7] = tools::DataCell::MakeInt(row.second);
        spec.rows.push_back({{row.first}, cells});
    }
    std::vector<uint8_t> areas, master;
    ASSERT_TRUE(tools::WriteDataTable(spec, areas, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{CCategory30Session::kAreaTable, areas}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    // Unloads the shared registry on leaving the scope, also when a later failure ends the test
    // early. Otherwise other tests would find this area table.
    struct S_UNLOAD {
        ~S_UNLOAD() { g_DataTableRegistry.Unload(); }
    } unload;
    CAreaReceiver effects;
    Attach(g_RootTask, effects);

    // A word wider than 16 bits is cut: 0x38001 gives key 0x8001 and kind 5. Sign extension would
    // turn 0x8001 into -32767, which matches neither the expected key nor a row. 0x7000 has no row
    // and gives kind 0.
    const struct {
        TaskPayloadWord word;   // the first payload word of the filed request
        int32_t key, kind;
    } cases[] = {{0x0123, 0x0123, 3}, {0x8001, 0x8001, 5}, {0xFFFF, 0xFFFF, 6}, {0x38001, 0x8001, 5}, {0x7000, 0x7000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts each case with a closed session and an unset kind, so a key or kind left by the
        // previous case cannot pass for the new one.
        Session().Reset();
        effects.kind = -1;
        File(9, 0x6001F, 29716, c.word);
        EXPECT_EQ(1, Receive<S_RES_30_1>(tools::WriteAreaReply(9, 1, 100, 50, 2, 3)));
        EXPECT_EQ(c.key, Session().m_nAreaKey);
        EXPECT_EQ(c.kind, Session().m_nAreaKind);
        EXPECT_EQ(c.kind, effects.kind);
    }
}

// The open area makes the own player take the area bytes of its terrain cell again; a reply
// that opens nothing leaves its bytes alone.
TEST_F(MatchHandlers, AreaReplyThatOpensTheAreaReappliesTheOwnPlayersTerrainCell)
{
    // A terrain of 8 x 8 coarse blocks of 64 units, each holding the area bytes (7, 9, 12, 0).
    testing_support::CGroundFixture ground;
    tools::S_TCF_DESC d;
    // 128 cells per side need 129 heights per side, since heights belong to the cell corners.
    // Flags are counted per cell.
    d.nRows = d.nColumns = 128;
    d.heights.assign(129 * 129, 0);
    d.flags.assign(128 * 128, 0);
    d.nCoarseRows = d.nCoarseColumns = 8;
    d.coarseBlocks.assign(64, tools::Bytes{7, 9, 12, 0});
    ground.Files()[kTcfGroup + 2] = tools::BuildTcf(d);
    // Selects the terrain file stored above under kTcfGroup + 2; the two numbers have to agree.
    g_CurrentMapNumbers.nTcfNumber = 2;

    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(nullptr, own);
    // Positions are in thousandths of a unit, so this is x 200, z 50. All blocks hold the same
    // bytes, so it matters just that the point lies on the terrain.
    own->m_Position = {200000, 0, 50000};
    const struct {
        const char* what;
        bool filed;
        int16_t status;
        std::array<uint8_t, 4> codes;
    } cases[] = {
        {"opened", true, 1, {7, 9, 12, 0}},
        {"request gone", false, 1, {0, 0, 0, 0}},
        {"refused", true, 2, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the area bytes and the slot back to 0. Without this the 7, 9, 12 of the first case
        // would still be there when the next two expect no change.
        own->ClearGroundEvents();
        own->m_nEventSlot = 0;
        // The second case relies on the first reply having used up serial 9: the same serial comes
        // in again and must find no request.
        if (c.filed)
            File(9, 0x6001F, 29716, 300);
        EXPECT_EQ(1, Receive<S_RES_30_1>(tools::WriteAreaReply(9, c.status, 100, 50, 2, 3)));
        EXPECT_EQ(c.codes, (std::array<uint8_t, 4>{own->m_anAreaCodes[0], own->m_anAreaCodes[1],
                                                   own->m_anAreaCodes[2], own->m_anAreaCodes[3]}));
        // The cell's third byte begins the own player's event slot.
        EXPECT_EQ(c.codes[2], own->m_nEventSlot);
    }
}

// Side changes reach an object actor's holder: its group-4 parts show the new side value.
TEST_F(MatchHandlers, SideChangesOfAnObjectActorRefreshItsHolder)
{
    CFakePlacedObjects placed;
    // Side values 3 and 5 differ from each other and from the 4 in the side notice, so the state
    // shown tells which source was used.
    Match().m_aSides[0].nValue = 3;
    Match().m_aSides[1].nValue = 5;
    game->FindOrCreateActor(kObjectId);
    CObjectActor* object = AsObjectActor(game->FindActor(kObjectId));
    ASSERT_NE(nullptr, object);
    // One part of group 4 (the side mark) and one of group 1 that side changes leave alone.
    object->m_PlacedParts = {{21, 0, 4}, {22, 0, 1}};

    // The part shows the side value minus 1: 4 gives state 3, side 1's value 3 gives 2, and side
    // 2's value 5 gives 4. The order matters, because the third case turns the object back from
    // where the second left it.
    const struct {
        const char* what;
        Bytes notice;
        std::vector<std::pair<int32_t, int32_t>> states;
    } cases[] = {
        {"153/18 side value 4", tools::WriteActorSideNotice(static_cast<int32_t>(kObjectId), 4, 1, 2), {{21, 3}}},
        // Kind 2 turns the object to the other side (first side 1, then 2) and its side's value.
        {"152/21 kind 2 to side 1", {}, {{21, 2}}},
        {"152/21 kind 2 to side 2", {}, {{21, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        placed.states.clear();
        // An empty notice marks the cases that send the kind 2 event instead.
        if (!c.notice.empty()) {
            EXPECT_EQ(1, Receive<S_NTF_153_18>(c.notice));
        } else {
            tools::MatchEvent e;
            e.kind = 2;
            e.value = static_cast<int32_t>(kObjectId);
            EXPECT_EQ(1, Receive<S_NTF_152_21>(tools::WriteMatchEventNotice(e)));
        }
        // The whole list is compared, so a state set on part 22 would fail the test too.
        EXPECT_EQ(c.states, placed.states);
    }
}

// The subject the closing reply names shows its state effect in the session: state 2 while the
// effect runs, back to 0 when the object leaves its special state. Another object's effect
// leaves the session alone, and so does a stop while the area is open.
TEST_F(MatchHandlers, TheSubjectsStateEffectShowsInTheSessionWhileItRuns)
{
    CFakePlacedObjects placed;
    constexpr uint32_t kOtherObject = 0xA5000002u;
    game->FindOrCreateActor(kObjectId);
    game->FindOrCreateActor(kOtherObject);
    CObjectActor* object = AsObjectActor(game->FindActor(kObjectId));
    CObjectActor* other = AsObjectActor(game->FindActor(kOtherObject));
    ASSERT_NE(nullptr, object);
    ASSERT_NE(nullptr, other);
    // The closing reply comes first, as it is what names the subject. An effect started before it
    // would have no subject to match.
    File(10, kReplySubId, 29718);
    Receive<S_RES_30_3>(tools::WriteMatchValueReply(30, 3, 10, 1, static_cast<int32_t>(kObjectId)));
    ASSERT_EQ(static_cast<int32_t>(kObjectId), Session().m_nSubjectId);
    ASSERT_EQ(0, Session().m_nState);

    for (CObjectActor* o : {object, other}) {
        o->m_Tracker.SetLoaded();
        o->m_nObjectState = 1;
    }
    // The other object's effect goes first, while the session is at 0, so a missing check of the
    // subject would show as a 2.
    ASSERT_EQ(1, other->m_pVisual->StartStateEffect(*other, 3, 4));
    EXPECT_EQ(0, Session().m_nState);
    ASSERT_EQ(1, object->m_pVisual->StartStateEffect(*object, 3, 4));
    EXPECT_EQ(2, Session().m_nState);
    // Ends the other object's special state while the subject's effect still runs; the session
    // must stay at 2 until the subject's own notice below.
    EXPECT_EQ(1, Receive<S_NTF_153_6>(tools::WriteObjectStateNotice(static_cast<int32_t>(kOtherObject), 5, 1)));
    EXPECT_EQ(2, Session().m_nState);
    EXPECT_EQ(1, Receive<S_NTF_153_6>(tools::WriteObjectStateNotice(static_cast<int32_t>(kObjectId), 5, 1)));
    EXPECT_EQ(0, object->m_nStateEffectHandle);
    EXPECT_EQ(0, Session().m_nState);

    ASSERT_EQ(1, object->m_pVisual->StartStateEffect(*object, 3, 4));
    // Puts the session into the open state by hand while the effect runs. The stop must not reset
    // it to 0, which would close an area that is still in use.
    Session().m_nState = 1;
    ASSERT_EQ(1, object->m_pVisual->StopStateEffect(*object));
    EXPECT_EQ(1, Session().m_nState);
}

// A character's side notice has no holder to refresh.// A character's side notice has no holder to refresh.
TEST_F(MatchHandlers, SideNoticeOfACharacterTouchesNoPlacedObject)
{
    CFakePlacedObjects placed;
    game->FindOrCreateActor(kCharacterId);
    // The same numbers as in the object actor's case; the difference lies in the id, which belongs
    // to a character.
    EXPECT_EQ(1, Receive<S_NTF_153_18>(tools::WriteActorSideNotice(static_cast<int32_t>(kCharacterId), 4, 1, 2)));
    EXPECT_TRUE(placed.states.empty());
    EXPECT_TRUE(placed.alphas.empty());
}

TEST_F(MatchHandlers, PairsReplyInPhaseZeroKeepsThePairsAndStillCompletes)
{
    // A marker that differs from the 8 and 9 of the reply. No phase is set before the first reply,
    // so the match is still in phase 0.
    Match().m_nPair1 = 5;
    File(11, kReplySubId, 29721);
    EXPECT_EQ(1, Receive<S_RES_30_7>(tools::WriteMatchPairsReply(11, 1, 0, 8, 9)));
    EXPECT_EQ(5, Match().m_nPair1);
    ASSERT_EQ(1u, asker.received.size());
    // The pairs are dropped but the request still completes with 1, so the asker is not left
    // waiting.
    EXPECT_EQ(1, static_cast<int32_t>(asker.received[0].anParam[6]));
    Match().m_nPhase = 2;
    // The first reply has used up serial 11, so the repeat in phase 2 needs a request of its own.
    File(12, kReplySubId, 29721);
    Receive<S_RES_30_7>(tools::WriteMatchPairsReply(12, 1, 0, 8, 9));
    EXPECT_EQ(8, Match().m_nPair1);
    EXPECT_EQ(9, Match().m_nPair2);
}

TEST_F(MatchHandlers, Group29SendsEachRequestAndFilesItsReply)
{
    // Each row gives the argument, the packet expected and the first payload word filed for the
    // reply. For 30/1 the argument 0x1012C is cut to its low 16 bits, 0x012C or 300, both on the
    // wire and in the filed word. 30/26 sends its 9 but files 0.
    const struct {
        const char* what;
        int32_t requestId;
        int32_t argument;
        // A function rather than fixed bytes, because the serial is known only once the request
        // has been sent.
        Bytes (*expected)(uint16_t serial);
        TaskPayloadWord first;
    } cases[] = {
        {"30/18", kGroup29 + 12, 0, [](uint16_t s) { return tools::WriteMatchEmptyRequest(30, 18, s); }, 0},
        {"30/1", kGroup29 + 20, 0x1012C, [](uint16_t s) { return tools::WriteAreaRequest(s, 300); }, 300},
        {"30/2", kGroup29 + 21, 0, [](uint16_t s) { return tools::WriteMatchEmptyRequest(30, 2, s); }, 0},
        {"30/3", kGroup29 + 22, 0, [](uint16_t s) { return tools::WriteMatchEmptyRequest(30, 3, s); }, 0},
        {"30/5", kGroup29 + 23, 7, [](uint16_t s) { return tools::WriteMatchValueRequest(5, s, 7); }, 7},
        {"30/6", kGroup29 + 24, 8, [](uint16_t s) { return tools::WriteMatchValueRequest(6, s, 8); }, 8},
        {"30/7", kGroup29 + 25, 0, [](uint16_t s) { return tools::WriteMatchEmptyRequest(30, 7, s); }, 0},
        {"30/22", kGroup29 + 28, 0, [](uint16_t s) { return tools::WriteMatchEmptyRequest(30, 22, s); }, 0},
        {"30/25", kGroup29 + 29, 40, [](uint16_t s) { return tools::WriteMatchValueRequest(25, s, 40); }, 40},
        {"30/26", kGroup29 + 30, 9, [](uint16_t s) { return tools::WriteMatchValueRequest(26, s, 9); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CRequestBlock block = CRequestBlock().AddWords({c.argument, 0, 0});
        socket.writes.clear();
        SendBlock(c.requestId, &block, kReplySubId);
        ASSERT_EQ(1u, socket.writes.size());
        // The serial is read back from the packet, then used both to build the expected bytes and
        // to find the filed request. This ties the two together: a reply with that serial will
        // reach this asker.
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        EXPECT_EQ(c.first, filed->msg.anParam[0]);
    }
}

TEST_F(MatchHandlers, AreaRequestWithoutArgumentsAnswersAtOnceWith3400)
{
    // Without a block there is no area key to send. The failure goes straight to the asker under
    // its own sub id, and nothing is filed, since no reply would ever come to remove it.
    SendBlock(kGroup29 + 20, nullptr, kReplySubId);
    EXPECT_TRUE(socket.writes.empty());
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(kReplySubId, asker.received[0].nSubId);
    EXPECT_EQ(kMatchRequestFailed, static_cast<int32_t>(asker.received[0].anParam[6]));
    EXPECT_EQ(0u, pending.GetCount());
}

}  // namespace CALYXO_TEST_FILE
