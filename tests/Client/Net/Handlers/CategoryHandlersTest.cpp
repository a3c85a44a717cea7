// The category handlers through the handler table: login, character data, chat, world time,
// weather, world and scene-event notices, with the edge cases of their handling.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Net/Handlers/Social/ChatHandlers.h"
#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category139.h"
#include "Client/Net/Messages/Category146.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/Net/Messages/Category34.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "HandlerTestSupport.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::CProtocolRecordWriter;

// Passes written reply and notice records to the handler table and checks what they leave behind
// in the game state, the own player, the chat line and the list of pending requests. A reply test
// normally files a serial first with File, so that the handler can find the request and the node
// asker receives the result. Notices are written without a serial, so what they send is caught by
// event subscriptions that deliver to asker or by recording nodes attached to the root task. Loops
// over cases clear host.calls and asker.received where they count them, because both collect
// across passes.
class CategoryHandlers : public CHandlerTest {
};

// The world-entered placement (129/51) hands the game state the location, the point and the
// direction it carries, and the own player stands there.
TEST_F(CategoryHandlers, EnterWorldNoticePlacesTheOwnPlayerAtItsPoint)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(own, nullptr);
    // The location packs 2 from bit 20 upwards and 1 below it, which gives 2097153. The facing
    // byte 0xF0 is 240 unsigned; read as a signed byte it is 240 - 256 = -16, the heading expected
    // below.
    const Bytes notice =
        CProtocolRecordWriter::Notice(129, 51).I32((2 << 20) | 1).I32(3000).I32(100).I32(-4000).U8(0xF0).Record();
    EXPECT_EQ(1, Receive<S_NTF_129_51>(notice));
    // Comparing the pointer shows that the notice moved the player that already existed and did
    // not put a new one in its place.
    ASSERT_EQ(game->GetPlayer(), own);
    EXPECT_EQ(static_cast<uint32_t>((2 << 20) | 1), game->m_nOwnLocation);
    EXPECT_EQ(static_cast<uint32_t>((2 << 20) | 1), own->m_nLocationCode);
    EXPECT_EQ(3000, own->m_Position.x);
    EXPECT_EQ(100, own->m_Position.y);
    // The z is read from the server position while x and y come from the current one, so the three
    // checks together cover both positions.
    EXPECT_EQ(-4000, own->m_ServerPosition.z);
    EXPECT_EQ(-16, own->m_nHeading);
    EXPECT_EQ(4, own->m_nMovementMode);
}

// The placement is the own player's whole placement: the windows see it changed and the player
// control takes the new positions and facing instead of keeping the last world's.
TEST_F(CategoryHandlers, EnterWorldNoticeGivesThePlayerControlThePointAndFacing)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(own, nullptr);
    // The facing 5, the cleared change mark and the start position {1, 2, 3} all differ from what
    // the notice should leave, so a value the handler failed to write would show up as a mismatch.
    g_PlayerController.SetOwnPositionsAndFacing(0, 0, 0, 5);
    own->m_nChanged = 0;
    own->m_StartPosition = {1, 2, 3};
    const Bytes notice =
        CProtocolRecordWriter::Notice(129, 51).I32((2 << 20) | 1).I32(3000).I32(100).I32(-4000).U8(0xF0).Record();
    EXPECT_EQ(1, Receive<S_NTF_129_51>(notice));
    // The controller holds the facing byte unsigned, 0xF0 = 240, whereas the same byte reads as
    // -16 in the player's heading.
    EXPECT_EQ(0xF0, g_PlayerController.GetFacing());
    EXPECT_EQ(1, own->m_nChanged);
    EXPECT_EQ(3000, own->m_StartPosition.x);
    EXPECT_EQ(-4000, own->m_StartPosition.z);
    // The controller is a global and would carry the facing 0xF0 into whatever runs next, so the
    // facing goes back to 0.
    g_PlayerController.SetOwnPositionsAndFacing(0, 0, 0, 0);
}

// Status 1 is the accepted login: the host hears "login 0 0" and then the account value 7 from the
// reply. With status -5 the host gets the status instead, and the account is reported as 0
// although the record still carries 7. The requester is answered with the plain status in both
// cases.
TEST_F(CategoryHandlers, LoginReplySetsTheSessionAndCompletesTheRequest)
{
    struct Case {
        int16_t status;
        uint8_t value;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, 7, {"login 0 0", "account 7"}},
        {-5, 7, {"login 1 -5", "account 0"}},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        asker.received.clear();
        // Serial 4 can be filed again on the second pass because the reply before it took its
        // entry off the list, which the count of 0 at the end of the pass confirms.
        File(4, 100);
        EXPECT_EQ(1, Receive<S_RES_1_1>(tools::WriteLoginReply(4, c.status, c.value)));
        EXPECT_EQ(c.calls, host.calls) << c.status;
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(c.status, asker.received[0].anParam[kPendingResultParam]);
        EXPECT_EQ(0u, pending.GetCount());
    }
}

TEST_F(CategoryHandlers, OwnPlayerReplyWithStatusZeroStillCompletesAndLeavesTheGameState)
{
    File(6, 101);
    // The refused record is written without any field after its status, so the handler has to
    // decide by the status before it looks for character data.
    const Bytes refused = CProtocolRecordWriter::Reply(2, 4, 6, 0).Record();
    EXPECT_EQ(1, Receive<S_RES_2_4>(refused));
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(0, asker.received[0].anParam[kPendingResultParam]);
    EXPECT_EQ(nullptr, game->GetPlayer());
    EXPECT_TRUE(host.calls.empty());

    tools::OwnPlayerInfo info;
    info.serial = 7;
    info.x = 5000;
    // The own player is made only now, because the refused half of the test needs GetPlayer() to
    // be null. Serial 7 is never filed, yet the host is still told "in-world 1": entering the
    // world does not depend on a pending entry.
    MakeOwn();
    EXPECT_EQ(1, Receive<S_RES_2_4>(tools::WriteOwnPlayerInfoReply(info)));
    EXPECT_EQ(std::vector<std::string>{"in-world 1"}, host.calls);
}

// A refused timed-state start, timed-state end or flags change answers its requester with the
// status. The refused start also shows the status's own text as an error, once, and stops the own
// timer; the other two show nothing and leave the own timer and flags as they were.
TEST_F(CategoryHandlers, RefusedOwnStateRepliesAnswerTheirRequesterWithTheStatus)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(own, nullptr);
    // The number 37 has two unrelated meanings in this test: it is the id of the last reply, 2/37,
    // and also the status that all three replies carry. "result 37" and the delivered result refer
    // to the status.
    const struct {
        uint8_t id;
        std::vector<std::string> calls;
        float timer;
    } cases[] = {
        {5, {"result 37"}, 0.0f},
        {6, {}, 1.0f},
        {37, {}, 1.0f},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        asker.received.clear();
        // The timer and the flags are set anew on each pass, since the 2/5 case stops the timer
        // and would otherwise leave 0 for the cases after it.
        own->m_afTimers[0] = 1.0f;
        own->m_nTitleFlags = 4;
        // The last argument, 10, is the flags value the request asked for. An accepted 2/37 would
        // copy it to the player, so finding 4 afterwards shows that the refusal kept it out.
        File(8, 102, 0, 10);
        CProtocolRecordWriter reply = CProtocolRecordWriter::Reply(2, c.id, 8, 37);
        // The 2/5 record has a 16-bit field after its status, while the other two end there.
        if (c.id == 5)
            reply.I16(0);
        const Bytes failed = reply.Record();
        if (c.id == 5)
            EXPECT_EQ(1, Receive<S_RES_2_5>(failed));
        else if (c.id == 6)
            EXPECT_EQ(1, Receive<S_RES_2_6>(failed));
        else
            EXPECT_EQ(1, Receive<S_RES_2_37>(failed));
        EXPECT_EQ(c.calls, host.calls) << int(c.id);
        ASSERT_EQ(1u, asker.received.size()) << int(c.id);
        EXPECT_EQ(102, asker.received[0].nSubId) << int(c.id);
        EXPECT_EQ(37, asker.received[0].anParam[kPendingResultParam]) << int(c.id);
        EXPECT_EQ(0u, pending.GetCount()) << int(c.id);
        EXPECT_FLOAT_EQ(c.timer, own->m_afTimers[0]) << int(c.id);
        EXPECT_EQ(4u, own->m_nTitleFlags) << int(c.id);
    }
}

// The details written here name no character; the handler learns whom they describe from the
// pending entry with the same serial. Serial 30 was never added, so there is nobody to apply them
// to and the handler returns 0.
TEST_F(CategoryHandlers, DetailReplyForAnUnfiledSerialIsNotHandled)
{
    tools::ActorDetails d;
    d.serial = 30;
    EXPECT_EQ(0, Receive<S_RES_2_75>(tools::WriteActorDetailsReply(d)));
}

TEST_F(CategoryHandlers, DetailReplyNamesTheCharacterItWasAskedFor)
{
    constexpr uint32_t kOther = 0x01000020u;
    MakeOwn();
    ASSERT_NE(nullptr, game->FindOrCreateActor(kOther));
    // The entry ties serial 31 to the other character's id, and this link alone leads the name to
    // that character and not to the own player.
    pending.Add(31, kOther);
    tools::ActorDetails d;
    d.serial = 31;
    d.mask = 1u << 2;
    d.nameFirst = "Mira";
    EXPECT_EQ(1, Receive<S_RES_2_75>(tools::WriteActorDetailsReply(d)));
    EXPECT_EQ(std::wstring(L"Mira"), std::wstring(game->FindCharacter(kOther)->m_Name.text));
    EXPECT_EQ(0u, pending.GetCount());
}

// Counts the releases the missing-actor step asks of a visual holder.
class CReleaseCounter : public IActorVisual {
public:
    int32_t Create(CActor&) override { return 0; }
    // The list records how often a release was asked for and with which fade, so {1} means exactly
    // one call with fade 1. The remaining overrides do nothing, which lets the counter stand in
    // for a real holder without a model.
    int32_t Release(CActor&, int32_t fade) override
    {
        releases.push_back(fade);
        return 0;
    }
    int32_t StartStateEffect(CActor&, uint16_t, uint16_t) override { return 0; }
    int32_t StopStateEffect(CActor&) override { return 0; }
    int32_t SetOpacity(CActor&, int32_t) override { return 0; }
    bool HasModel() const override { return false; }
    void ClearModel() override {}
    std::vector<int32_t> releases;
};

// A detail reply for an id whose actor is not a character: a stranger leaves the game state, a
// place of the own raid group keeps its actor (whose holder is released with fading), a place
// of another raid group does not.
TEST_F(CategoryHandlers, DetailReplyForAMissingCharacterRemovesOnlyActorsOutsideTheOwnRaidGroup)
{
    constexpr uint32_t kOwn = 0x01000001u;
    constexpr uint32_t kOwnGroupMate = 0x01000002u;
    constexpr uint32_t kOtherGroupLeader = 0x01000003u;
    constexpr uint32_t kInOwnGroup = 0xA5800011u;     // objects: never characters
    constexpr uint32_t kInOtherGroup = 0xA5800012u;
    constexpr uint32_t kStranger = 0xA5800013u;
    MakeOwn(kOwn);
    S_RAID_MEMBER_INFO members[3];
    const uint32_t ids[3] = {kOwn, kOwnGroupMate, kOtherGroupLeader};
    // The expectations below treat positions 0 to 2 as the own player's group and 5 and 6 as
    // another one. The two object ids are therefore inserted at 2 and 6 once the raid has been
    // built from its three members.
    const int positions[3] = {0, 1, 5};
    for (int i = 0; i < 3; ++i) {
        members[i].nPosition = positions[i];
        members[i].nId = static_cast<int32_t>(ids[i]);
        members[i].pName = "M";
        members[i].nNameLength = 1;
    }
    const int32_t formations[5] = {};
    CPartyManager& party = game->GetPartyManager();
    ASSERT_TRUE(party.ApplyRaidState(0, members, 3, formations, 5));
    ASSERT_TRUE(party.InsertRaidSlot(static_cast<int32_t>(kInOwnGroup), 2, 1));
    ASSERT_TRUE(party.InsertRaidSlot(static_cast<int32_t>(kInOtherGroup), 6, 1));
    struct S_CASE {
        const char* what;
        uint32_t id;
        bool stays;
    } cases[] = {
        {"a place of the own group", kInOwnGroup, true},
        {"a place of another group", kInOtherGroup, false},
        {"a stranger", kStranger, false},
    };
    uint16_t serial = 60;
    for (const S_CASE& c : cases) {
        CActor* actor = game->FindOrCreateActor(c.id);
        ASSERT_NE(nullptr, actor) << c.what;
        // This is the condition under test: the id has an actor, but that actor is not a
        // character, so the detail reply finds no character to fill.
        ASSERT_EQ(nullptr, game->FindCharacter(c.id)) << c.what;
        CReleaseCounter counter;
        // The actor's own holder is kept aside while the counter takes its place. The counter
        // lives on the stack for one pass, so an actor that stays must get its holder back before
        // the pass ends; a removed actor has nothing left to restore.
        IActorVisual* const holder = actor->m_pVisual;
        actor->m_pVisual = &counter;
        // The serial is raised before use, so the three cases run with 61, 62 and 63.
        pending.Add(++serial, c.id);
        tools::ActorDetails d;
        d.serial = serial;
        EXPECT_EQ(1, Receive<S_RES_2_75>(tools::WriteActorDetailsReply(d))) << c.what;
        CActor* after = game->FindActor(c.id);
        EXPECT_EQ(c.stays, after != nullptr) << c.what;
        // The actor that stays sees one release with fade 1. For the two that are removed the list
        // stays empty, so their removal does not go through Release on the holder.
        EXPECT_EQ(c.stays ? std::vector<int32_t>{1} : std::vector<int32_t>{}, counter.releases) << c.what;
        if (after)
            after->m_pVisual = holder;
        EXPECT_EQ(0u, pending.GetCount()) << c.what;
    }
    EXPECT_NE(nullptr, game->GetPlayer());
}

TEST_F(CategoryHandlers, ObjectDetailRepliesReachTheObjectTheyWereAskedForAndTakeTheRequestOff)
{
    constexpr uint32_t kChest = 0xA5800010u;   // kind 6
    MakeOwn();
    ASSERT_NE(nullptr, game->FindOrCreateActor(kChest));
    struct S_CASE {
        const char* why;
        uint16_t serial;
        int16_t status;
        // In the third case the reply carries serial 43 while the request waits under 44, so the
        // details must not reach the chest and the entry must remain.
        uint16_t filedSerial;
        int32_t key;   // the model key afterwards
    } cases[] = {
        {"filed and answered", 41, 1, 41, 12},
        {"filed and failed", 42, 0, 42, 0},
        {"not filed", 43, 1, 44, 0},
    };
    for (const S_CASE& c : cases) {
        CObjectActor* object = AsObjectActor(game->FindActor(kChest));
        ASSERT_NE(nullptr, object);
        // The key is put back to 0 because the first case leaves 12 in it; without this the failed
        // case could not show that nothing was written.
        object->m_nModelKey = 0;
        pending.Add(c.filedSerial, kChest);
        tools::ObjectDetails d;
        d.serial = c.serial;
        d.status = c.status;
        d.flags = 0x8;
        d.r1 = 12;
        // Unlike the character details of 2/75, this reply counts as handled even when its serial
        // is not filed, so the result is 1 in all three cases.
        EXPECT_EQ(1, Receive<S_RES_33_19>(tools::WriteObjectDetailsReply(d))) << c.why;
        EXPECT_EQ(c.key, object->m_nModelKey) << c.why;
        EXPECT_EQ(c.serial == c.filedSerial ? 0u : 1u, pending.GetCount()) << c.why;
        // The unfiled case leaves its entry 44 waiting, and it has to go before the unasked
        // details below are received.
        pending.Remove(c.filedSerial);
    }
    // Unasked details (serial 0xFFFF) name their object by the record's object id.
    tools::ObjectDetails d;
    d.serial = 0xFFFF;
    // Flag 0x8 accompanies r1, as in the cases above. 0x200 is added here together with the object
    // id, since no pending entry can tell which object is meant.
    d.flags = 0x8 | 0x200;
    d.r1 = 14;
    d.objectId = static_cast<int32_t>(kChest);
    EXPECT_EQ(1, Receive<S_RES_33_19>(tools::WriteObjectDetailsReply(d)));
    EXPECT_EQ(14, AsObjectActor(game->FindActor(kChest))->m_nModelKey);
    EXPECT_EQ(0, game->FindActor(kChest)->m_nDetailValue);
}

TEST_F(CategoryHandlers, FailedListRepliesDropTheirRequestAndLetTheListBeAskedAgain)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(nullptr, own);
    struct Case {
        uint8_t id;
        int32_t code;
    };
    // Each pair is a reply id of category 2 and the code of the list it answers: 2/34 belongs to
    // list 39, and 2/43 to 2/46 belong to 35 to 38 in order.
    const Case cases[] = {{34, 39}, {43, 35}, {44, 36}, {45, 37}, {46, 38}};
    for (const Case& c : cases) {
        // A list's state is 0 before it is asked for, 1 while the request is out and 2 once
        // loaded. A failed reply has to take it from 1 back to 0, because a list left at 1 would
        // look as if its answer were still to come.
        own->m_nListState = 0;
        own->RequestList(c.code);
        ASSERT_EQ(1, own->GetListState(c.code)) << int(c.id);
        File(40, 200);
        const Bytes failed = CProtocolRecordWriter::Reply(2, c.id, 40, 0).Record();
        if (c.id == 34)
            Receive<S_RES_2_34>(failed);
        else if (c.id == 43)
            Receive<S_RES_2_43>(failed);
        else if (c.id == 44)
            Receive<S_RES_2_44>(failed);
        else if (c.id == 45)
            Receive<S_RES_2_45>(failed);
        else
            Receive<S_RES_2_46>(failed);
        EXPECT_EQ(0u, pending.GetCount()) << int(c.id);
        EXPECT_EQ(0, own->GetListState(c.code)) << int(c.id);
    }
    // A list that arrives marks the requested list loaded.
    own->m_nListState = 0;
    own->RequestList(35);
    // Nothing is filed for this reply and its list is empty, yet the state still moves from 1 to
    // 2. An empty list counts as loaded.
    EXPECT_EQ(1, Receive<S_RES_2_43>(tools::WriteInventoryListReply(43, 41, 1, 2, {})));
    EXPECT_EQ(2, own->GetListState(35));
}

TEST_F(CategoryHandlers, FlagsReplySetsTheFlagsTheRequestSent)
{
    CLocalPlayer* own = MakeOwn();
    // The reply holds no more than its status, so the flags must come from the pending entry,
    // whose last argument is the 10 expected on the player.
    File(50, 3092, 3092, 10);
    EXPECT_EQ(1, Receive<S_RES_2_37>(CProtocolRecordWriter::Reply(2, 37, 50, 1).Record()));
    EXPECT_EQ(10u, own->m_nTitleFlags);
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(1, asker.received[0].anParam[kPendingResultParam]);
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(CategoryHandlers, IndexTableRegistersItsActors)
{
    // Each pair is an actor id followed by its index. No actor is made beforehand, so finding
    // 0x01000010 as a character afterwards shows that the reply itself created it.
    EXPECT_EQ(1, Receive<S_RES_2_52>(tools::WriteIndexTableReply(0, {{0x01000010, 10}, {0x01000011, 11}})));
    EXPECT_TRUE(game->IsIndexListReceived());
    EXPECT_EQ(0x01000011u, game->GetIdFromIndex(11));
    EXPECT_NE(nullptr, game->FindCharacter(0x01000010u));
}

// After the index list the own conditions show their effects again: a condition whose skill row
// names an effect has it posted for the own player (held two frames, as every condition effect
// that is shown again).
TEST_F(CategoryHandlers, IndexTableShowsTheOwnConditionsAgain)
{
    constexpr int32_t kSkill = 300;
    tools::DataTableSpec skills;
    std::vector<tools::DataCell> cells(8, tools::DataCell::MakeInt(0));
    // The row for skill 300 has eight cells, all 0 except two. Cell 5 holds 77, the number looked
    // for in parameter 2 of the posted command.
    cells[5] = tools::DataCell::MakeInt(77);   // the effect
    cells[6] = tools::DataCell::MakeInt(2);
    skills.rows.push_back({{kSkill}, cells});
    std::vector<uint8_t> image, master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(skills, image, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0xCCCDE191u, image}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(own, nullptr);
    // The condition must be on the player before the index reply arrives, because the reply shows
    // again what is already there.
    own->m_Conditions.Add(0, kSkill, 1, 30);
    CRecordingNode effects(kTaskEffectCommands, nullptr, "effects");
    Attach(g_RootTask, effects);

    EXPECT_EQ(1, Receive<S_RES_2_52>(tools::WriteIndexTableReply(0, {{0x01000010, 10}})));
    // The table is unloaded before the frames run, so the command can carry 77 only if the effect
    // was looked up while the reply was being handled.
    g_DataTableRegistry.Unload();
    // Four frames are enough for the two-frame hold to pass. Because they run on beyond it, a
    // count of exactly 1 also shows that the command is not repeated on later frames.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    int shown = 0;
    for (const S_TASK_MESSAGE& m : effects.received)
        if (m.nSubId == 32 && m.anParam[0] == static_cast<intptr_t>(own->GetId()) && m.anParam[1] == kSkill &&
            m.anParam[2] == 77)
            ++shown;
    EXPECT_EQ(1, shown);
    effects.Detach();
}

TEST_F(CategoryHandlers, ModeNoticeSetsFlagsByModeAndAlwaysKeepsAmountAndValue)
{
    CLocalPlayer* own = MakeOwn();
    g_EventBus.Subscribe(kEventOwnModeStarted, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 703), 1);
    struct Case {
        uint8_t mode;
        uint8_t flag0, flag1;
        int32_t active;
        size_t events;
    };
    // Mode 4 sets the first flag and fires the event; mode 2 sets both flags and marks the mode
    // active without an event. Modes 0 and 6 leave flags and mark at 0, but the amount and the
    // value are still stored.
    const Case cases[] = {{4, 1, 0, 1, 1}, {0, 0, 0, 0, 0}, {2, 1, 1, 1, 0}, {6, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        own->m_anModeFlags[0] = own->m_anModeFlags[1] = 0;
        own->m_nModeActive = 0;
        asker.received.clear();
        EXPECT_EQ(1, Receive<S_NTF_129_35>(CProtocolRecordWriter::Notice(129, 35).I32(-2).U8(c.mode).U8(9).Record()));
        EXPECT_EQ(c.flag0, own->m_anModeFlags[0]) << int(c.mode);
        EXPECT_EQ(c.flag1, own->m_anModeFlags[1]) << int(c.mode);
        EXPECT_EQ(c.active, own->m_nModeActive) << int(c.mode);
        EXPECT_EQ(9, own->m_nModeValue);
        // The amount is written as -2 and taken as unsigned, 4294967296 - 2 = 4294967294. A float
        // cannot hold that exactly and rounds it to 4294967296, as the literal here does too, so
        // the two sides agree.
        EXPECT_FLOAT_EQ(4294967294.0f, own->m_fModeAmount);
        EXPECT_EQ(c.events, asker.received.size()) << int(c.mode);
    }
}

TEST_F(CategoryHandlers, WorldNoticesWithoutAnActionStillAnswerHandled)
{
    EXPECT_EQ(1, Receive<S_NTF_129_1>(CProtocolRecordWriter::Notice(129, 1).I32(628).Record()));
    g_EventBus.Subscribe(kEventPlayerTextCleared, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 731), 1);
    S_NTF_129_58 inspect;
    ConstructRecord(inspect);
    // The record goes straight to the table with its category and id, without Receive. It is
    // handled, and its visible effect is the cleared-text event, which arrives as 731.
    EXPECT_EQ(1, table.HandleCategory(4, 129, 58, 1, &inspect));
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(731, asker.received[0].nSubId);
    // A category without a row, and an id its list does not know, are not handled.
    EXPECT_EQ(0, table.HandleCategory(4, 200, 1, 1, &inspect));
    // A bare header is passed for id 99, so the lookup has to fail before anything behind the
    // header is read.
    S_MSG_HEADER unknown = {2, 99, 0, 1};
    EXPECT_EQ(0, table.HandleCategory(4, 2, 99, 1, &unknown));
}

TEST_F(CategoryHandlers, StateWordNoticeReachesTheCharacter)
{
    constexpr uint32_t kOther = 0x01000021u;
    MakeOwn();
    ASSERT_NE(nullptr, game->FindOrCreateActor(kOther));
    EXPECT_EQ(1, Receive<S_NTF_129_29>(tools::WriteStateWordNotice(static_cast<int32_t>(kOther), 0x1A02u)));
    EXPECT_EQ(0x1A02u, game->FindCharacter(kOther)->m_nStateWord);
}

TEST_F(CategoryHandlers, WorldTimeReplyWithStatusZeroKeepsTheTimeAndStillAnswers)
{
    // The middle number is the hour. It must still be 4 after the refused reply, which
    // nevertheless answers its requester with status 0.
    game->SetWorldTime(3, 4, 5);
    File(60, 25602);
    EXPECT_EQ(1, Receive<S_RES_24_1>(CProtocolRecordWriter::Reply(24, 1, 60, 0).Record()));
    EXPECT_EQ(4, game->GetGameHour());
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(0, asker.received[0].anParam[kPendingResultParam]);

    // After the serial the writer takes the value 7, the day 100, the minute 30 and then the hour
    // 18, with the minute ahead of the hour. Serial 61 is not filed, and the time is applied all
    // the same.
    EXPECT_EQ(1, Receive<S_RES_24_1>(tools::WriteWorldTimeReply(61, 7, 100, 30, 18)));
    EXPECT_EQ(100, game->GetClockDay());
    EXPECT_EQ(18, game->GetGameHour());
    EXPECT_EQ(30, game->GetGameMinute());
    EXPECT_EQ(7, game->GetWorldTimeValue());
    // Notice 1 leaves value1; notice 2 sets it.
    Receive<S_NTF_146_1>(tools::WriteWorldTimeNotice(101, 10, 6));
    EXPECT_EQ(7, game->GetWorldTimeValue());
    EXPECT_EQ(101, game->GetServerDay());
    // The value 9 is the second argument and the hour 7 the last. The 7 checked just before this
    // was the value kept from the reply, not this hour.
    Receive<S_NTF_146_2>(tools::WriteWorldTimeValueNotice(102, 9, 11, 7));
    EXPECT_EQ(9, game->GetWorldTimeValue());
    EXPECT_EQ(7, game->GetServerHour());
}

TEST_F(CategoryHandlers, WeatherReachesTheGameStateAndTheEnvironmentTask)
{
    CRecordingNode environment{kTaskEnvironment, nullptr, "environment"};
    Attach(g_RootTask, environment);
    File(70, 32770);
    EXPECT_EQ(1, Receive<S_RES_34_1>(tools::WriteWeatherReply(70, 3)));
    EXPECT_EQ(3, game->m_nWeather);
    EXPECT_EQ(1, Receive<S_NTF_151_1>(tools::WriteWeatherNotice(2)));
    EXPECT_EQ(2, game->m_nWeather);
    ASSERT_EQ(2u, environment.received.size());
    // Sub-id and weather are both 3 in the first message but are separate things. The second
    // message, sent for weather 2, shows that parameter 0 follows the weather.
    EXPECT_EQ(3, environment.received[0].nSubId);
    EXPECT_EQ(3, environment.received[0].anParam[0]);
    EXPECT_EQ(2, environment.received[1].anParam[0]);
    // Two weather changes leave one message for the asker: it comes from the filed reply, as the
    // notice answers no request.
    ASSERT_EQ(1u, asker.received.size());
}

// A position word of an effect command: thousandths of a unit as a float.
TaskPayloadWord Thousandths(int32_t v)
{
    // For example, -1500 becomes -1.5 and 250 becomes 0.25. The results are compared as exact
    // payload words, so the factor 0.001f matters: dividing by 1000 could differ in the last bit
    // and fail the comparison.
    return FloatToPayload(static_cast<float>(v) * 0.001f);
}

// Scene events reach the effect-command task as the commands their kinds name; a text goes
// to the notice text with its actor as owner.
TEST_F(CategoryHandlers, SceneEventNoticesSendTheEffectCommandsOfTheirKinds)
{
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};
    Attach(g_RootTask, effects);
    tools::SceneEventNotice sound;
    sound.actorId = 0x01000010;
    sound.kind = 2;
    sound.flags = 1;   // waits for the player only while other notices wait: none here
    sound.values = {1015};
    tools::SceneEventNotice silent;
    // This notice carries three values, but its kind 0 names no command, so they must not lead to
    // one. Its text and actor id are checked in the scene-event task instead.
    silent.actorId = 0x01000010;
    silent.text = "A voice calls.";
    silent.kind = 0;
    silent.values = {1, 2, 3};
    struct Case {
        const char* what;
        Bytes record;
        std::vector<TaskPayloadWord> command;   // sub-id, then p0 to p3; empty: none sent
    };
    // All three records are received as notice 139/39, and the kind inside decides what is sent.
    // The sound, for instance, becomes sub-id 63 with the sound 1015, the actor id, 30 and 0.
    const Case cases[] = {
        {"effect at a place", tools::WriteSceneEffectNotice(103, 4000000, -1500, 250),
         {37, 103, Thousandths(4000000), Thousandths(-1500), Thousandths(250)}},
        {"sound at an actor", tools::WriteSceneEventNotice(sound), {63, 1015, 0x01000010, 30, 0}},
        {"text only", tools::WriteSceneEventNotice(silent), {}},
    };
    for (const Case& c : cases) {
        effects.received.clear();
        EXPECT_EQ(1, Receive<S_NTF_139_39>(c.record)) << c.what;
        if (c.command.empty()) {
            EXPECT_TRUE(effects.received.empty()) << c.what;
            EXPECT_EQ(std::wstring(L"A voice calls."), std::wstring(g_SceneEventTask.GetNoticeText()));
            EXPECT_EQ(0x01000010u, g_SceneEventTask.GetNoticeOwner());
            continue;
        }
        ASSERT_EQ(1u, effects.received.size()) << c.what;
        const S_TASK_MESSAGE& m = effects.received[0];
        EXPECT_EQ(c.command[0], m.nSubId) << c.what;
        // The expected list starts with the sub-id, so parameter i stands at i + 1.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.command[size_t(i) + 1], m.anParam[i]) << c.what << " p" << i;
    }
}

// Chat lines: kind, sender and event by notice id.
TEST_F(CategoryHandlers, ChatLinesNameTheirSendersAndFireTheirEvent)
{
    constexpr uint32_t kTalker = 0x01000030u;
    MakeOwn();
    CActor* talker = game->FindOrCreateActor(kTalker);
    ASSERT_NE(nullptr, talker);
    talker->m_Name.Set(L"Oskar", L"");
    // The sub-id is 800 plus the number subscribed for, so the message the asker receives tells
    // which one fired: 803 stands for 3, 815 for 15.
    for (uint32_t e : {1u, 2u, 3u, 4u, 10u, 14u, 15u, 16u})
        g_EventBus.Subscribe(kEventGroupChatLine, e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 800 + static_cast<int32_t>(e)),
                             1);
    struct Case {
        Bytes record;
        int32_t kind;
        int32_t senderId;
        const wchar_t* name;
        int32_t event;
    };
    // The order of the rows matters at the end: the world chat sets no sender id, so the 77
    // expected there is left over from Ann's line before it. An actor the game does not know gives
    // an empty name and 801 where the known talker gives 803. The twelve letters of "Abcdefghijkl"
    // are cut to nine.
    const Case cases[] = {
        {tools::WriteChatFromActor(1, kTalker, "hi"), 3, static_cast<int32_t>(kTalker), L"Oskar", 803},
        {tools::WriteChatFromActor(2, kTalker, "hi"), 2, static_cast<int32_t>(kTalker), L"Oskar", 802},
        {tools::WriteChatFromActor(3, kTalker, "psst"), 4, static_cast<int32_t>(kTalker), L"Oskar", 804},
        {tools::WriteChatFromActor(1, 0x01000099, "who"), 3, 0x01000099, L"", 801},
        {tools::WriteChatFromActor(7, kTalker, "party"), 6, static_cast<int32_t>(kTalker), L"", 801},
        {tools::WriteChatFromName(13, "Abcdefghijkl", "x"), 4, 0, L"Abcdefghi", 815},
        {tools::WriteSystemChat("sys", true, 5), 14, 5, L"System", 814},
        {tools::WriteNamedChatWithId("Ann", "x", 77), 10, 77, L"Ann", 810},
        {tools::WriteWorldChat("world"), 14, 77, L"WorldMsg", 816},
    };
    for (const Case& c : cases) {
        asker.received.clear();
        // The second byte of a record is its message id, following the category. Receive needs the
        // message type at compile time, so the switch turns the id into one; 14 is the id left for
        // the default branch.
        const uint8_t id = c.record[1];
        int result = 0;
        switch (id) {
        case 1: result = Receive<S_NTF_130_1>(c.record); break;
        case 2: result = Receive<S_NTF_130_2>(c.record); break;
        case 3: result = Receive<S_NTF_130_3>(c.record); break;
        case 7: result = Receive<S_NTF_130_7>(c.record); break;
        case 11: result = Receive<S_NTF_130_11>(c.record); break;
        case 12: result = Receive<S_NTF_130_12>(c.record); break;
        case 13: result = Receive<S_NTF_130_13>(c.record); break;
        default: result = Receive<S_NTF_130_14>(c.record); break;
        }
        EXPECT_EQ(1, result) << int(id);
        const S_CHAT_LINE& line = table.GetChatLine();
        EXPECT_EQ(c.kind, line.kind) << int(id);
        EXPECT_EQ(c.senderId, line.senderId) << int(id);
        EXPECT_EQ(std::wstring(c.name), std::wstring(line.senderName.text)) << int(id);
        ASSERT_EQ(1u, asker.received.size()) << int(id);
        EXPECT_EQ(c.event, asker.received[0].nSubId) << int(id);
    }
}

TEST_F(CategoryHandlers, WhisperFromAnUnknownSenderIsDeclinedWithoutAnEvent)
{
    CRecordingNode router{kTaskRequestRouter, nullptr, "router"};
    Attach(g_RootTask, router);
    g_EventBus.Subscribe(kEventChatWhisper, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 804), 1);
    // The refused-line event is subscribed as well as the whisper event, so an empty asker proves
    // that neither fired. A normal chat line from an unknown sender does fire 801, which sets the
    // whisper apart.
    g_EventBus.Subscribe(kEventChatLineRefused, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 801), 1);
    // No actor was made under 0x01000077, and that is what makes the sender unknown. The refusal
    // goes out as one message to the request router.
    EXPECT_EQ(1, Receive<S_NTF_130_3>(tools::WriteChatFromActor(3, 0x01000077, "psst")));
    EXPECT_TRUE(asker.received.empty());
    ASSERT_EQ(1u, router.received.size());
    EXPECT_EQ(4100, router.received[0].nSubId);
    EXPECT_EQ(0, router.received[0].anParam[2]);
    EXPECT_EQ(1, router.received[0].anParam[3]);
}

TEST_F(CategoryHandlers, AFullChatTextKeepsTwoHundredFiftySixUnitsAndItsTerminator)
{
    g_EventBus.Subscribe(kEventChatSystemLine, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 814), 1);
    // A text of 256 fits exactly, and one of 300 loses its last 44 letters. In both cases index
    // 255 holds a letter and index 256 the terminator, so the buffer needs 257 units.
    for (size_t length : {256u, 300u}) {
        const std::string text(length, 'a');
        Receive<S_NTF_130_11>(tools::WriteSystemChat(text, true, 0));
        const S_CHAT_LINE& line = table.GetChatLine();
        EXPECT_EQ(256u, std::wcslen(line.text)) << length;
        EXPECT_EQ(L'a', line.text[255]);
        EXPECT_EQ(0, line.text[256]);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
