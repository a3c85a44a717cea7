// The own player's full information, the character list, the listed-character slots, the own
// timed values and the skill slot pages, applied to a game state of the test's own.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Handlers/World/OwnPlayerReplies.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Base/RootTask.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include "Client/GameState/GameStateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Drives the own player's reply handling against the fixture's own game state. Records are either
// built field by field or written as bytes by the message writers and decoded, then applied
// through COwnPlayerReplies or dispatched through a socket and the handler table. The expectations
// then read the actor, the task's index and slot tables and the feature states. The player
// controller, the data table registry and the root task are globals shared by the tests, so
// fixtures that load tables or attach nodes undo that in TearDown. The own player id has to be set
// before an information record is applied.
constexpr uint32_t kOwn = 0x00000100u;

// The length leaves out the terminator, while the copy includes it. N is not compared with the
// text, so a caller must pass text that fits t.text with its terminator.
template <int N>
void SetText(S_UTF8<N>& t, const char* text)
{
    t.length = static_cast<int32_t>(std::strlen(text));
    std::memcpy(t.text, text, static_cast<size_t>(t.length) + 1);
}

// Gives nearly every field a different value, so a field stored in the wrong member shows up as a
// wrong number. Tests that need a bad count or index change the returned copy.
S_RES_2_4 OwnInfo()
{
    S_RES_2_4 r;
    ConstructRecord(r, 1, 1);
    SetText(r.nameFirst, "Ada");
    SetText(r.nameSecond, "Stone");
    r.x = 1000;
    r.y = -2500;
    r.z = 7000;
    r.direction = 20;
    r.money = 5000;
    r.moveSpeed = 320;
    r.gauges[0] = 40;
    r.gauges[1] = 30;
    r.gauges[2] = 100;
    r.gauges[3] = 90;
    // Sets bits on both sides of bit 20, giving 0x100003, so losing either part on the way to the
    // actor or the task fails the comparison.
    r.worldStamp = (1 << 20) | 3;
    r.value1 = 0x55;
    r.sex = 2;
    r.bodyType = 1;
    r.bodyWord = 100;
    // Look bytes 0 to 6 become 10 to 16, so an expected value minus 10 names the byte it came
    // from.
    for (int i = 0; i < 7; ++i)
        r.lookBytes[i] = static_cast<uint8_t>(10 + i);
    r.codeValues.count = 18;
    r.codeBytes.length = 18;
    for (int i = 0; i < 18; ++i) {
        r.codeValues.values[i] = 1000 + i;
        r.codeBytes.data[i] = static_cast<uint8_t>(i + 1);
    }
    SetText(r.text11, "short-text-longer-than-ten");
    SetText(r.ownText, "own text");
    SetText(r.titleText, "Title");
    r.block25.length = 25;
    for (int i = 0; i < 25; ++i)
        r.block25.data[i] = static_cast<uint8_t>(i);
    r.ownIndex = 12;
    return r;
}

TEST_F(CGameStateFixture, OwnPlayerInfoFillsTheOwnActor)
{
    task->SetOwnPlayerId(kOwn);
    // The controller is global and may hold a facing from earlier; zeroing it means the 20
    // expected at the end can only come from the applied record.
    g_PlayerController.SetOwnPositionsAndFacing(0, 0, 0, 0);
    COwnPlayerReplies::ApplyInfo(*task, OwnInfo());
    CActor* actor = task->GetPlayer();
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(1, actor->GetKind());
    // The cast to the local-player class relies on the kind checked just above.
    CLocalPlayer& own = static_cast<CLocalPlayer&>(*AsPlayerCharacter(actor));
    // Both ways of joining the two parts pass, with or without a space.
    EXPECT_TRUE(own.HasName(L"Ada Stone") || own.HasName(L"AdaStone")) << "the name from its two parts";
    // The actor keeps several positions from one record; each of the three is checked on a
    // different axis, which covers x, y and z as well.
    EXPECT_EQ(1000, own.m_Position.x);
    EXPECT_EQ(-2500, own.m_ServerPosition.y);
    EXPECT_EQ(7000, own.m_StartPosition.z);
    // The float position is the integer one divided by 1000, so 7000 becomes 7.0.
    EXPECT_FLOAT_EQ(7.0f, own.m_vPosition.z);
    EXPECT_EQ(20, own.m_nHeading);
    EXPECT_EQ(5000, own.m_nMoney);
    EXPECT_EQ(320u, own.m_nMoveSpeed);
    // The record holds both current values first and then both maxima: gauges 0 and 2 belong to
    // the first gauge, 1 and 3 to the second.
    EXPECT_EQ(40, own.m_nGauge1);
    EXPECT_EQ(30, own.m_nGauge2);
    EXPECT_EQ(100, own.m_nGauge1Max);
    EXPECT_EQ(90, own.m_nGauge2Max);
    EXPECT_EQ(static_cast<uint32_t>((1 << 20) | 3), own.m_nLocationCode);
    EXPECT_EQ(static_cast<uint32_t>((1 << 20) | 3), task->m_nOwnLocation);
    EXPECT_EQ(0x55u, own.m_nDetailByte);
    EXPECT_EQ(2, own.m_Base.nSexCode);
    EXPECT_EQ(0, own.m_Base.nLookSource);
    EXPECT_EQ(10u, own.m_Base.aEquipment[9].nItemId);
    EXPECT_EQ(11u, own.m_Base.aEquipment[9].nValue);
    // The order turns round here: slot 9 takes item id then value from bytes 0 and 1, but slot 8
    // takes value then item id from bytes 2 and 3.
    EXPECT_EQ(12u, own.m_Base.aEquipment[8].nValue);
    EXPECT_EQ(13u, own.m_Base.aEquipment[8].nItemId);
    EXPECT_EQ(14, own.m_Base.nLookFlag);
    EXPECT_EQ(15, own.m_Base.nLookByteA);
    EXPECT_EQ(16u, own.m_Base.aEquipment[10].nValue);
    // The expectation calls the same function, so this checks that body type, sex and body word
    // arrive in the right argument order, not the formula itself.
    EXPECT_EQ(ComputeBodyValue(1, 2, 100), own.m_Base.nBodyValue);
    EXPECT_EQ(1017, own.m_anCodeValues[17]);
    EXPECT_EQ(18, own.m_anCodeBytes[17]);
    // Set although OwnInfo fills in no conditions: applying the information is enough to make them
    // known.
    EXPECT_EQ(1, own.m_nConditionsKnown);
    EXPECT_EQ(std::wstring(L"short-text"), own.m_szShortText) << "at most 10 units";
    EXPECT_EQ(std::wstring(L"own text"), own.GetText());
    EXPECT_EQ(std::wstring(L"Title"), own.GetTitle());
    // The block is kept whole; its last byte is also the variant.
    EXPECT_EQ(23, own.m_anStatBlock[23]);
    EXPECT_EQ(24, own.m_anStatBlock[24]);
    EXPECT_EQ(24, own.m_nVariant);
    // The player control starts its key movement from the record's heading.
    EXPECT_EQ(20, g_PlayerController.GetFacing());
    EXPECT_EQ(kOwn, task->GetIdFromIndex(12));
}

TEST_F(CGameStateFixture, OwnPlayerInfoBoundsItsCountsAndTheOwnIndex)
{
    task->SetOwnPlayerId(kOwn);
    // Counts beyond 18 codes and 30 conditions are cut there (the record's arrays end there).
    S_RES_2_4 r = OwnInfo();
    r.codeValues.count = 25;
    r.codeBytes.length = 25;
    r.conditionIds.count = 40;
    r.conditionValues.count = 40;
    r.conditionBytes.length = 40;
    // The five -1 values have no expectation of their own; applying the record only has to get
    // through them.
    r.list5.count = 5;
    for (int i = 0; i < 5; ++i)
        r.list5.values[i] = -1;
    // One past the last index that is entered, so the lookup below must give 0, the result for no
    // actor.
    r.ownIndex = 4001;
    COwnPlayerReplies::ApplyInfo(*task, r);
    CLocalPlayer& own = static_cast<CLocalPlayer&>(*AsPlayerCharacter(task->GetPlayer()));
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(1000 + i, own.m_anCodeValues[i]);
        EXPECT_EQ(i + 1, own.m_anCodeBytes[i]);
    }
    EXPECT_EQ(0u, task->GetIdFromIndex(4001));

    // Index 4000 is the last one entered; 0 enters nothing.
    r = OwnInfo();
    r.ownIndex = 4000;
    COwnPlayerReplies::ApplyInfo(*task, r);
    EXPECT_EQ(kOwn, task->GetIdFromIndex(4000));
    r.ownIndex = 0;
    COwnPlayerReplies::ApplyInfo(*task, r);
    EXPECT_EQ(0u, task->GetIdFromIndex(0));
}

// The own player's information with the board entries, the first category-139 value and flags:
// written by the record writer, decoded by the codec and applied over the entry table.
class OwnDialogListsTest : public CGameStateFixture {
protected:
    // The base fixture comes first because it provides the task used at the end.
    void SetUp() override
    {
        CGameStateFixture::SetUp();
        using tools::DataCell;
        std::string error;
        std::vector<uint8_t> entries, master;
        tools::DataTableSpec spec;
        // The cells are, in order, the entry's tableValue0, a number not checked here, the name
        // and the group key. Row 2 therefore gives 10, "Lost net" and 9.
        spec.rows = {{{1}, {DataCell::MakeInt(20), DataCell::MakeInt(1), DataCell::MakeText(u"Harbour errand"),
                            DataCell::MakeInt(7)}},
                     {{2}, {DataCell::MakeInt(10), DataCell::MakeInt(2), DataCell::MakeText(u"Lost net"),
                            DataCell::MakeInt(9)}}};
        ASSERT_TRUE(tools::WriteDataTable(spec, entries, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{kCategory12EntryTableId, entries}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        task->SetOwnPlayerId(kOwn);
    }
    // The registry is global, so the rows are unloaded here; otherwise they would still be there
    // for the next test.
    void TearDown() override
    {
        g_DataTableRegistry.Unload();
        CGameStateFixture::TearDown();
    }
    // Goes through bytes instead of filling the record directly, so the writer and the decoder
    // must agree on the layout before anything is applied.
    static S_RES_2_4 Written(const std::vector<int16_t>& ids, uint8_t firstValue, const std::vector<uint8_t>& flags)
    {
        tools::OwnPlayerInfo info;
        info.serial = 3;
        info.sex = 1;
        info.bodyType = 1;
        info.nameFirst = "Runa";
        info.list = ids;
        info.value50 = firstValue;
        info.bytes59 = flags;
        info.ownIndex = 1;
        const std::vector<uint8_t> bytes = tools::WriteOwnPlayerInfoReply(info);
        S_RES_2_4 r;
        ConstructRecord(r);
        // A fatal ASSERT can't be used in a function that returns a value, so a failed decode is
        // reported and the test goes on with the record as it stands.
        EXPECT_EQ(MSG_OK, DecodeRecord(r, bytes.data(), static_cast<int>(bytes.size())));
        return r;
    }
    CCategory12State& Entries() { return task->GetFeatureStates().m_Category12; }
    // Keeps the list's order, so comparisons check position as well as content.
    std::vector<uint32_t> EntryIds()
    {
        std::vector<uint32_t> ids;
        for (int i = 0; i < Entries().GetEntryCount(); ++i)
            ids.push_back(Entries().GetEntryAt(i)->entryId);
        return ids;
    }
};

TEST_F(OwnDialogListsTest, TheListedIdsBecomeEntriesNamedByTheirTableRowsOncePerId)
{
    // As int16_t this is -16383. The entry id must still come out as 0xC001, so it has to be
    // widened without its sign; sign extension would give 0xFFFFC001.
    const int16_t errand = static_cast<int16_t>(0xC001);
    const int16_t net = static_cast<int16_t>(0xC002);
    // The id net comes first and last; the repeat is dropped and the first one keeps its place.
    COwnPlayerReplies::ApplyInfo(*task, Written({net, 0x0005, errand, net}, 0, {}));
    EXPECT_EQ((std::vector<uint32_t>{0xC002u, 0x0005u, 0xC001u}), EntryIds());
    const S_CATEGORY12_ENTRY* first = Entries().GetEntryAt(0);
    EXPECT_EQ(std::wstring(L"Lost net"), first->name);
    EXPECT_EQ(10, first->tableValue0);
    EXPECT_EQ(9, first->groupKey);
    EXPECT_EQ(std::wstring(L""), Entries().GetEntryAt(1)->name) << "an id below 0xC000 names no row";
    EXPECT_EQ(std::wstring(L"Harbour errand"), Entries().GetEntryAt(2)->name);
    EXPECT_EQ(0, Entries().m_nLastAdded) << "listed entries are not added by a notice";

    // The next information starts the list afresh.
    COwnPlayerReplies::ApplyInfo(*task, Written({errand}, 0, {}));
    EXPECT_EQ((std::vector<uint32_t>{0xC001u}), EntryIds());
    COwnPlayerReplies::ApplyInfo(*task, Written({}, 0, {}));
    EXPECT_TRUE(EntryIds().empty());
}

TEST_F(OwnDialogListsTest, TheByteAfterTheListAndTheFlagIdsFillTheCategory139States)
{
    // Flag ids 0 and 51 lie just outside the accepted range of 1 to 50 and must leave nothing set,
    // while 50 is the last that counts. The order of the ids does not matter.
    COwnPlayerReplies::ApplyInfo(*task, Written({}, 6, {3, 0, 51, 50, 7}));
    const CFeatureStates& states = task->GetFeatureStates();
    EXPECT_EQ(6, states.m_Category139Values.m_nFirst);
    for (int32_t id = 0; id <= 51; ++id)
        EXPECT_EQ(id == 3 || id == 7 || id == 50, states.m_Category139Flags.IsSet(id)) << id;

    // Every information replaces both: the first value is cleared before it is set once.
    COwnPlayerReplies::ApplyInfo(*task, Written({}, 2, {1}));
    EXPECT_EQ(2, states.m_Category139Values.m_nFirst);
    EXPECT_TRUE(states.m_Category139Flags.IsSet(1));
    EXPECT_FALSE(states.m_Category139Flags.IsSet(3));
}

TEST_F(OwnDialogListsTest, ACountBeyondTheRecordsListTakesOnlyTheIdsItHolds)
{
    S_RES_2_4 r = Written({}, 0, {});
    // Far more than the 20 ids the record holds. The last one taken is 0x100 + 19 = 0x113.
    r.listCount = 1000;
    for (int i = 0; i < 20; ++i)
        r.list[i] = static_cast<int16_t>(0x100 + i);
    // Raised to 400 although no flags were written; applying the record only has to cope with it.
    r.bytes59.length = 400;
    COwnPlayerReplies::ApplyInfo(*task, r);
    EXPECT_EQ(20, Entries().GetEntryCount());
    EXPECT_EQ(0x113u, Entries().GetEntryAt(19)->entryId);
    // A negative count is taken as an empty list, which still clears the 20 entries from before.
    r.listCount = -4;
    COwnPlayerReplies::ApplyInfo(*task, r);
    EXPECT_EQ(0, Entries().GetEntryCount());
}

// Carries just the preview task's id and a chosen state, the two things that decide whether a
// listed character may be created.
class CPreviewNode : public CStateTask {
public:
    explicit CPreviewNode(int16_t state) : CStateTask(kTaskCharacterPreview) { m_nState = state; }
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE&) override { return 1; }
};

// Entry i gets id 0x300 + i and slot i + 1. The count is stored as given even when it exceeds the
// entries filled, which lets a test claim more characters than the record can hold.
S_RES_2_7 CharacterList(int32_t count)
{
    S_RES_2_7 r;
    ConstructRecord(r, 2, 1);
    r.count = count;
    for (int32_t i = 0; i < count && i < S_RES_2_7::kMaxEntries; ++i) {
        S_CHARACTER_LIST_ENTRY& e = r.entries[i];
        e.characterId = 0x300 + i;
        e.slot = static_cast<uint8_t>(i + 1);
        e.value = 70 + i;
        e.locationCode = 9;
        e.detailValue = 4;
        // Byte 0 is the sex code and byte 7 the body type, as the list test checks.
        e.lookBytes[0] = 1;
        e.lookBytes[7] = 2;
        e.equipment[0] = 5;   // item id 5: column 32 = 4101
        e.equipment[1] = 6;   // no row
        SetText(e.nameFirst, "Hal");
    }
    return r;
}

class CharacterListTest : public CGameStateFixture {
protected:
    void SetUp() override
    {
        CGameStateFixture::SetUp();
        using tools::DataCell;
        std::string error;
        std::vector<uint8_t> items, master;
        tools::DataTableSpec itemSpec;
        // Columns 0 to 31 are zero fillers, so the next cell pushed becomes column 32, where the
        // item's equipment id is looked up.
        std::vector<DataCell> cells(32, DataCell::MakeInt(0));
        cells.push_back(DataCell::MakeInt(4101));
        itemSpec.rows = {{{5}, cells}};
        ASSERT_TRUE(tools::WriteDataTable(itemSpec, items, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{0x03433C54u, items}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        preview.SetFlags(TASK_FLAG_KEPT);
        // Listed characters are created only while a preview node in a suitable state hangs under
        // the root task; this one has state 1.
        g_RootTask.AddChild(&preview);
    }
    void TearDown() override
    {
        // The node is a member of the fixture, so it must leave the global root task before the
        // fixture is destroyed.
        preview.Detach();
        g_DataTableRegistry.Unload();
        CGameStateFixture::TearDown();
    }
    CPreviewNode preview{1};
};

TEST_F(CharacterListTest, TheListFillsAtMostThreeSlotsByTheirSlotNumbers)
{
    // The record holds the three character-select places; a count above them takes only those.
    S_RES_2_7 r = CharacterList(5);
    r.entries[1].slot = 4;   // ignored
    COwnPlayerReplies::ApplyCharacterList(*task, r);
    EXPECT_EQ(2, task->CountSpecialActors());
    // Slot numbers start at 1 and places at 0: slot 1 fills place 0 and slot 3 fills place 2.
    // Place 1 stays empty because its entry now names slot 4.
    EXPECT_EQ(0x300u, task->GetSpecialActorId(0));
    EXPECT_EQ(0u, task->GetSpecialActorId(1));
    EXPECT_EQ(0x302u, task->GetSpecialActorId(2));
    EXPECT_EQ(0u, task->GetSpecialActorId(3));
    EXPECT_EQ(nullptr, task->FindActor(0x303));
    CCharacter* listed = task->FindCharacter(0x300);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(1, listed->GetKind()) << "a character of the local-player class";
    EXPECT_EQ(1, listed->m_Base.nSexCode);
    EXPECT_EQ(2, listed->m_Base.nBodyType);
    // The first equipment entry lands in slot 2, not as item id 5 but as the 4101 from its table
    // row. Item 6 has no row, so slot 3 gets 0.
    EXPECT_EQ(4101u, listed->m_Base.aEquipment[2].nItemId);
    EXPECT_EQ(0u, listed->m_Base.aEquipment[3].nItemId);
    EXPECT_EQ(9u, listed->m_nLocationCode);
    EXPECT_EQ(nullptr, task->FindActor(0x301));

    // A new list removes the listed characters first.
    COwnPlayerReplies::ApplyCharacterList(*task, CharacterList(1));
    EXPECT_EQ(1, task->CountSpecialActors());
    EXPECT_EQ(nullptr, task->FindActor(0x302));

    // Slot 3 and beyond do nothing; slot 0 takes its character out.
    task->RemoveSpecialActor(3);
    EXPECT_EQ(1, task->CountSpecialActors());
    task->RemoveSpecialActor(0);
    EXPECT_EQ(0, task->CountSpecialActors());
    EXPECT_EQ(nullptr, task->FindActor(0x300));
}

// Hands every received record to a handler table over the test's game state.
class CTableSink : public INetEventSink {
public:
    // Only the address is kept, so the game state must outlive the sink.
    explicit CTableSink(CGameStateTask& game) { m_Table.GetContext().pGameState = &game; }
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        // The payload is cast to a message header only for these two event types; for others it is
        // left untouched and 0 is returned.
        if (type != NET_EVENT_RECORD && type != NET_EVENT_FAILED_REPLY)
            return 0;
        return m_Table.HandleCategory(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload));
    }

private:
    CCategoryHandlerTable m_Table;
};

TEST_F(CharacterListTest, AReceivedListLongerThanThreeFillsTheSlotsFromItsFirstThreeEntries)
{
    std::vector<tools::CharacterListEntry> entries(4);
    const uint32_t ids[4] = {0x300, 0x301, 0x302, 0x303};
    // Out of order on purpose: entry 0 goes to place 1 and entry 2 to place 0, so the place
    // follows the slot number and not the position in the list.
    const uint8_t slots[4] = {2, 4, 1, 3};
    for (int i = 0; i < 4; ++i) {
        entries[i].characterId = static_cast<int32_t>(ids[i]);
        entries[i].slot = slots[i];
        entries[i].nameFirst = "Hal";
        entries[i].lookBytes[0] = 1;
    }
    const std::vector<uint8_t> reply = tools::WriteCharacterListReply(7, entries);
    // Declared before the socket that is given its address, so it is destroyed after it.
    CTableSink sink(*task);
    CGameClientSocket socket;
    socket.SetEventSink(&sink);
    ASSERT_EQ(0, socket.Dispatch(reply.data(), static_cast<int>(reply.size())));

    // The fourth entry is past the three the client uses; the second names no place.
    EXPECT_EQ(2, task->CountSpecialActors());
    EXPECT_EQ(0x302u, task->GetSpecialActorId(0));
    EXPECT_EQ(0x300u, task->GetSpecialActorId(1));
    EXPECT_EQ(0u, task->GetSpecialActorId(2));
    EXPECT_NE(nullptr, task->FindCharacter(0x300));
    EXPECT_EQ(nullptr, task->FindActor(0x303));
}

TEST_F(CharacterListTest, NoListedCharacterIsMadeOutsideThePreviewStates)
{
    // The states directly around the two accepted pairs, 1 to 2 and 39 to 40.
    for (int16_t state : {0, 3, 38, 41}) {
        CPreviewNode other(state);
        // The fixture's node has state 1, which would permit creation, so it is taken out while
        // the other node is tried.
        preview.Detach();
        g_RootTask.AddChild(&other);
        EXPECT_EQ(nullptr, task->CreateListedCharacter(0x310)) << state;
        // The node is local to this pass and must be detached before it goes out of scope.
        other.Detach();
        g_RootTask.AddChild(&preview);
    }
    for (int16_t state : {1, 2, 39, 40}) {
        CPreviewNode other(state);
        preview.Detach();
        g_RootTask.AddChild(&other);
        // Each state uses its own id, from 0x321 to 0x348, so no pass can be satisfied by a
        // character made in an earlier one.
        EXPECT_NE(nullptr, task->CreateListedCharacter(0x320u + static_cast<uint32_t>(state))) << state;
        other.Detach();
        g_RootTask.AddChild(&preview);
    }
}

TEST_F(CGameStateFixture, TimedValuesAndSkillSlotsGoToTheOwnPlayer)
{
    task->SetOwnPlayerId(kOwn);
    // No information record is applied in this test, so the own actor is created directly before
    // GetPlayer is used.
    ASSERT_NE(task->FindOrCreateActor(kOwn), nullptr);
    CLocalPlayer& own = static_cast<CLocalPlayer&>(*AsPlayerCharacter(task->GetPlayer()));
    S_RES_2_5 value;
    ConstructRecord(value, 3, 1);
    value.value = 45;
    task->ApplyOwnStateValue(value.value);
    // One received value starts both timers.
    EXPECT_FLOAT_EQ(45.0f, own.m_afTimers[0]);
    EXPECT_FLOAT_EQ(45.0f, own.m_afTimers[1]);
    task->ClearOwnStateValue();
    EXPECT_FLOAT_EQ(0.0f, own.m_afTimers[1]);

    S_RES_2_34 slots;
    ConstructRecord(slots, 4, 1);
    slots.page = 2;
    slots.pageSkills[2].count = 15;
    slots.pageLevels[2].length = 15;
    for (int i = 0; i < 15; ++i) {
        slots.pageSkills[2].values[i] = 500 + i;
        // Levels repeat 0 to 4, so slot 14 has level 14 % 5 = 4 beside skill 500 + 14 = 514.
        slots.pageLevels[2].data[i] = static_cast<uint8_t>(i % 5);
    }
    slots.bytes7.length = 7;
    slots.bytes7.data[6] = 9;
    slots.bytes5.length = 5;
    slots.bytes5.data[4] = 8;
    COwnPlayerReplies::ApplySkillSlots(*task, slots);
    EXPECT_EQ(2, own.m_nSlotPage);
    EXPECT_EQ(514, own.GetSlotSkillId(14));
    EXPECT_EQ(4, own.GetSlotSkillLevel(14));
    // The page holds 15 slots, so index 15 is one past the end and reads as 0.
    EXPECT_EQ(0, own.GetSlotSkillId(15));
    // Checking the last byte of each block shows that it was copied to its full length.
    EXPECT_EQ(9, own.m_anBytes7[6]);
    EXPECT_EQ(8, own.m_anBytes5[4]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
