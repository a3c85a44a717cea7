// Received records through the whole receive road: the client socket's parsers, the application's
// dispatch and the category handler table acting on a game state of its own (seed mode 0); the
// login server's records (mode 1) and the third server's (mode 2) through their parsers.
#include "RobustnessFormats.h"

#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Net/PendingRequests.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"
#include "tools/DataWriters/Messages/Category16MessageWriters.h"
#include "tools/DataWriters/Messages/PartyMessageWriters.h"
#include "tools/DataWriters/Messages/StorageMessageWriters.h"
#include "tools/DataWriters/Messages/TradeMessageWriters.h"
#include "tools/DataWriters/Messages/RaidMessageWriters.h"
#include "tools/DataWriters/Messages/ClanMessageWriters.h"
#include "tools/DataWriters/Messages/ClanRelationMessageWriters.h"
#include "tools/DataWriters/Messages/FriendMessageWriters.h"
#include "tools/DataWriters/Messages/IgnoreMessageWriters.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/InventoryMessageWriters.h"
#include "tools/DataWriters/Messages/LocationListMessageWriters.h"
#include "tools/DataWriters/Messages/LoginServerScript.h"
#include "tools/DataWriters/Messages/LoginServerWriters.h"
#include "tools/DataWriters/Messages/CarrierMessageWriters.h"
#include "tools/DataWriters/Messages/MatchMessageWriters.h"
#include "tools/DataWriters/Messages/OwnNoticeWriters.h"
#include "tools/DataWriters/Messages/TimerMessageWriters.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/SkillActionWriters.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"
#include "tools/DataWriters/Messages/TargetMessageWriters.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

namespace robust {

namespace {

class CHandlingSink : public INetEventSink, public IDeferredNoticeSink {
public:
    CHandlingSink()
    {
        S_HANDLER_CONTEXT& context = table.GetContext();
        context.pGameState = &game;
        context.pPending = &pending;
        game.GetFeatureStates().m_NoticeQueue.SetSink(this);
    }
    // Held notices come back through the same dispatch.
    int Redeliver(int type, int category, int id, int status, void* record) override
    {
        return DispatchServerMessage(type, category, id, status, static_cast<S_MSG_HEADER*>(record), nullptr, table);
    }
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        ++events;
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), nullptr,
                                         table);
        return 0;
    }
    // Each case starts from the same state: a known own player and one other character.
    void Reset()
    {
        game.ClearGameState();
        pending.Clear();
        game.SetOwnPlayerId(0x01000001u);
        game.FindOrCreateActor(0x01000001u);
        game.FindOrCreateActor(0x01000010u);
        pending.Add(5, 0x01000010u);
    }

    long long events = 0;
    CGameStateTask game;
    CPendingRequests pending;
    CCategoryHandlerTable table;
};

CHandlingSink& HandlingSink()
{
    static CHandlingSink s_Sink;
    return s_Sink;
}

class CHandlingSocket : public CGameClientSocket {
public:
    void Ready(int mode) { SetModeForTest(mode); }
};

// The own stats with a field in each half and the optional pair.
tools::OwnStats SampleOwnStats()
{
    tools::OwnStats s;
    s.mask = (1u << 4) | (1u << 9) | (1u << 22);
    s.value6 = 40;
    s.stat[1] = 3;
    s.stat[11] = 4;
    s.bonus0 = 1;
    s.bonus[2] = 2;
    s.bonus[9] = 5;
    return s;
}

// The other character inspected with two equipment entries, the last without its value30.
tools::InspectNotice SampleInspection()
{
    tools::InspectNotice n;
    n.actorId = 0x01000010;
    n.text2 = "chat";
    n.text3 = "hello";
    tools::InspectEntry e;
    e.slot = 3;
    e.count = 1;
    e.itemId = 5;
    e.name = "Blade";
    n.entries = {e, e};
    n.entries[1].slot = 4;
    n.entries[1].withValue30 = false;
    n.withSex = false;
    return n;
}

// The own appearance of kind 3 with its equipment ids and the name parts.
tools::OwnAppearance SampleAppearance()
{
    tools::OwnAppearance a;
    a.mask = 0x1 | 0x4 | 0x8 | 0x20;
    a.kind = 3;
    a.value1 = 90;
    a.value2 = 50;
    a.equipment = {1, 2, 3};
    a.nameFirst = "Mira";
    a.nameSecond = "Vale";
    return a;
}

} // namespace

SFormat MessageHandlingFormat()
{
    SFormat f;
    f.name = "handlers";
    using W = tools::CProtocolRecordWriter;
    const std::vector<SField> head = {{2, 1, false}, {6, 1, false}, {6, 4, true}};
    tools::ActorDetails d;
    d.serial = 5;
    d.mask = 0x1FFFFF;
    d.appearanceKind = 3;
    d.nameFirst = "Mira";
    d.equipment = {1, 2};
    const std::vector<Bytes> records = {
        tools::WriteLoginReply(1, 1, 7),
        tools::WriteWeatherReply(2, 3),
        tools::WriteWeatherNotice(1),
        tools::WriteWorldTimeReply(3, 7, 100, 30, 18),
        tools::WriteWorldTimeValueNotice(100, 7, 30, 18),
        tools::WriteIndexTableReply(4, {{0x01000001, 1}, {0x01000010, 10}}),
        tools::WriteInventoryListReply(43, 6, 1, 2, {tools::InventoryEntry{}}),
        tools::WriteInventoryListReply(44, 6, 0, 0, {tools::InventoryEntry{}}),
        tools::WriteActorDetailsReply(d),
        tools::WriteChatFromActor(1, 0x01000010, "hello"),
        tools::WriteChatFromActor(3, 0x01000077, "psst"),
        tools::WriteChatFromName(4, "Ann", "hi"),
        tools::WriteSystemChat("sys", true, 5),
        tools::WriteNamedChatWithId("Ann", "x", 7),
        tools::WriteStateWordNotice(0x01000010, 0x1A00),
        W::Notice(129, 35).I32(5).U8(4).U8(1).Record(),
        W::Notice(129, 47).I32(0x01000010).I32(0x2001F).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).Record(),
        W::Notice(129, 61).I16(10).Record(),
        W::Notice(129, 64).I32(0x01000010).Text("Lene").Text("").Record(),
        W::Notice(129, 71).Text("notice").Record(),
        tools::WriteOwnModeNotice(20, 1, 3),
        tools::WriteOwnValuesNotice({0x5F, 1, 2, 3, 4, 2, 0, 3, 15}),
        tools::WriteSubAreaNotice(),
        tools::WriteModeEndNotice(0x01000010),
        tools::WriteSessionCodeNotice(640),
        tools::WriteOwnStatsNotice(SampleOwnStats()),
        tools::WriteInspectNotice(SampleInspection()),
        tools::WritePointMarkerNotice(1, 115600000, 0, 38000000),
        tools::WriteOwnAppearanceNotice(SampleAppearance()),
        W::Notice(129, 66).I32(0x01000010).I32(9).U8(1).Record(),
        W::Reply(2, 37, 8, 1).Record(),
        W::Reply(2, 5, 9, 1).I16(4).Record(),
        tools::WriteSceneEffectNotice(101, 4000000, 1500000, 4000000),
        tools::WriteSceneEventNotice({0x01000010, 2, "A voice calls.", 5, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}),
        tools::WriteTargetNoticeWithTail(0x01000010, 400, 300, 500, 600, 1, 2, 3),
        tools::WriteTargetNotice(0x01000010, 1, 2),
        tools::WriteAttackStoppedNotice(0x01000010),
        tools::WriteActionTargetClearedNotice(),
        tools::WriteActorLineNotice(10, "Over here!"),
        tools::WriteActorItemNotice(0x01000010, 686, -1),
        tools::WriteSignalNotice(3),
        tools::WriteTargetCallNotice(0x01000010, 2),
        tools::WriteTargetFixedNotice(0x01000010),
        tools::WriteTargetReleasedNotice(),
        tools::WriteServerTextNotice("The gates close at dusk."),
    };
    for (const Bytes& r : records)
        f.seeds.push_back({r, head, 0});
    // The skill use and slot set replies under serial 5, which the reset state has pending: the
    // id, the status and the values a record carries are worth mutating.
    const std::vector<SField> skillFields = {{1, 1, false}, {4, 2, true}, {6, 4, true}, {10, 4, true}};
    for (const Bytes& r : {tools::WriteSkillUseReply(1, 5, 1, 15, 30), tools::WriteSkillUseReply(2, 5, 2813, 0, 0),
                           tools::WriteSkillUseReply(24, 5, 1, 10, 4), tools::WriteSkillUseReply(30, 5, 1, 20, 8),
                           tools::WriteSkillValueReply(5, 1, 42), tools::WriteSkillStatusReply(5, 5, 1),
                           tools::WriteSkillStatusReply(7, 5, 1), tools::WriteSkillStatusReply(10, 5, 1),
                           tools::WriteSkillStatusReply(35, 5, 1)}) {
        std::vector<SField> fields;
        for (const SField& field : skillFields)
            if (field.offset + field.width <= r.size())
                fields.push_back(field);
        f.seeds.push_back({r, fields, 0});
    }
    // The item replies under serial 5 and the item notices: ids, statuses, slots, counts and the
    // group count are worth mutating.
    tools::S_BAG_ITEM_DESC bagItem;
    bagItem.index = 2;
    bagItem.count = 3;
    bagItem.itemId = 106;
    const std::vector<SField> itemFields = {{1, 1, false}, {2, 4, true}, {4, 2, true}, {6, 4, true}, {10, 2, true}};
    for (const Bytes& r : {tools::WriteItemStatusReply(4, 5, 1), tools::WriteItemStatusReply(17, 5, 1),
                           tools::WriteItemDetailsReply(5, 1, {1, 2, 3, 4, 5}, "x", true, 6, 7),
                           tools::WriteItemValueReply(5, 1, 1, 2),
                           tools::WriteEquipmentChangeNotice(0x01000010, 103, 0, 1, 2),
                           tools::WriteBagItemNotice(bagItem, true, 1), tools::WriteLongItemNotice(bagItem, {}, 0, 1),
                           tools::WriteItemRemovalNotice(2, 0, 1, 1), tools::WriteItemGroupNotice(1, {bagItem}, 2),
                           tools::WriteItemConditionNotice(0, 2, 50, 100)}) {
        std::vector<SField> fields;
        for (const SField& field : itemFields)
            if (field.offset + field.width <= r.size())
                fields.push_back(field);
        f.seeds.push_back({r, fields, 0});
    }
    // Dialog prompts, the marker board's entries and board, and the replies of category 12 under
    // serial 5: ids, counts and the bytes that decide their layouts are worth mutating.
    const std::vector<tools::S_MARKER_ENTRY_DESC> board = {{1, 10, 20, 1, 0, 2, "A", "Pier"},
                                                           {2, 30, 40, 2, 1, 0, "B", ""}};
    const std::vector<Bytes> dialogRecords = {
        tools::WriteEntryNotice(18, int16_t(0xC001)),
        tools::WriteEntryDetailNotice(int16_t(0xC001), 2, 2, "a", "b", "c", {{1, 2}}, {{3, 4}}),
        tools::WriteMessageNotice("Hello", "", 0),
        tools::WritePromptNotice(12, "Help?", "Yes|No"),
        tools::WriteAnswerNotice(0, 9),
        tools::WriteByteNotice(16, 7),
        tools::WriteShortsNotice(23, {1, 2, 3, 4, 5}),
        tools::WriteBoardNotice(1, 2, board),
        tools::WritePositionsNotice(board, true, 4),
        tools::WriteBlockNotice({1, 2, 3}),
        tools::WriteOneRowNotice(1, 2, "A", "Pier"),
        tools::WriteTextListNotice("Pick", 3, {{"one", 0x0701}, {"two", 0x0402}}),
        tools::WritePairListNotice("Pairs", {{1, 2}, {3, 4}}),
        tools::WriteValueSheetNotice(0, "Sheet", {7, 5, 2, 0, 0, 1, 3, 0}, {{1, 2}, {2, 1}}, 0, 0),
        tools::WriteSlotNotice(true, int16_t(0xC001), 2, 3, 1),
        tools::WriteFinishedIdsNotice(7, {1, 2, 3}),
        tools::WriteConditionsNotice(int16_t(0xC001), {{"x", 20, 5, 2}, {"y", 30, 0, 1}}),
        tools::WriteEntryNotice(3, int16_t(0xC001)),
        tools::WriteEntryDetailReply(5, 1, int16_t(0xC001), 3, 2, "a", "b", "c", {{1, 2}}, {}),
        tools::WriteBoardReply(5, 1, 1, 2, board),
        tools::WriteDialogStatusReply(36, 5, 1),
    };
    // Each record with the fields of the list that lie inside it.
    auto addSeeds = [&f](const std::vector<Bytes>& seedRecords, const std::vector<SField>& worthMutating) {
        for (const Bytes& r : seedRecords) {
            std::vector<SField> fields;
            for (const SField& field : worthMutating)
                if (field.offset + field.width <= r.size())
                    fields.push_back(field);
            f.seeds.push_back({r, fields, 0});
        }
    };
    addSeeds(dialogRecords, {{1, 1, false}, {2, 1, false}, {6, 4, true}, {8, 4, true}, {12, 4, true}});
    // The replies of categories 16 and 17 under serial 5, the notices of category 142 and a world
    // text: the status, the values and the text counts are worth mutating.
    const std::vector<Bytes> category16Records = {
        tools::WriteCategory16ValuesReply(5, 1, 2, 10, 20, "A note."),
        tools::WriteCategory16ValueReply(5, 1, 7),
        tools::WriteCategory16StatusReply(2, 5, 5202),
        tools::WriteCategory16StatusReply(3, 5, 4),
        tools::WriteCategory17Reply(5, 1),
        tools::WriteNamedMessageNotice("Harbour watch", "Gates close at dusk."),
        tools::WritePlainMessageNotice("The tide turns."),
        tools::WriteWorldChat("world"),
    };
    addSeeds(category16Records, {{1, 1, false}, {2, 1, false}, {4, 2, true}, {6, 4, true}, {18, 1, false}});
    // The party replies under serial 5 and the party notices: the ids, the list counts (at +2),
    // slots and the first entry's values and name count are worth mutating.
    tools::S_PARTY_MEMBER_FIELDS member;
    member.id = 0x01000010;
    member.level = 3;
    member.location = 0x00100001;
    member.gauge1 = member.gauge1Max = 50;
    member.classCode = 2;
    member.name = "Pia";
    const std::vector<Bytes> partyRecords = {
        tools::WritePartyInviteByNameReply(5, 1, 0x01000010),
        tools::WritePartyStatusReply(10, 5, 1),
        tools::WritePartyIdNotice(1, 0x01000010),
        tools::WritePartyNamedInviteNotice(0x01000010, "Ida"),
        tools::WritePartyListNotice(2, {member, member}),
        tools::WritePartyJoinNotice(1, member),
        tools::WritePartyIdNotice(9, 0x01000010),
        tools::WritePartyLocationNotice(0x01000010, 7),
        tools::WritePartyStatusNotice(1, {member}),
    };
    addSeeds(partyRecords, {{1, 1, false}, {2, 4, true}, {6, 4, true}, {10, 4, true}, {38, 1, false}});
    // The storage's replies under serial 5 and its notices: the list's count (+14, four bytes),
    // the first entry's slot byte (+28), the item notice's and the emptied slot (+2) are worth
    // mutating.
    tools::S_STORED_ITEM_FIELDS stored;
    stored.slot = 3;
    stored.itemId = 101;
    stored.count = 250;
    const std::vector<Bytes> storageRecords = {
        tools::WriteStorageDetailsReply(5, 1, {1, 2, 3, 4, 5, 6, 7}, "ok", true),
        tools::WriteStorageStatusReply(34, 5, 1),
        tools::WriteStorageListNotice(7, 12500, 0, 2, {stored, stored}),
        tools::WriteStorageItemNotice(7, 20, 106, {}, "", true, 1),
        tools::WriteStorageSlotEmptiedNotice(2, true, 0),
        tools::WriteStorageClosedNotice(),
    };
    addSeeds(storageRecords, {{2, 4, true}, {14, 4, true}, {28, 1, false}});
    // The trade's replies under serial 5 and its notices: the characters and offer slots (+2, +6),
    // the grid's and the pairs' counts (+7, +10) and the offered list's array counts are worth
    // mutating.
    tools::S_TRADE_GRID_FIELDS gridEntry;
    gridEntry.keyLow = 0x11;
    gridEntry.itemId = 106;
    gridEntry.count = 5;
    gridEntry.price = 40;
    const std::vector<Bytes> tradeRecords = {
        tools::WriteTradeStatusReply(2, 5, 1),
        tools::WriteTradeSaleReply(5, 1, 100),
        tools::WriteTradeCountPairsReply(5, 1, 9, 2, {{1, 2}, {3, 4}}),
        tools::WriteGridReply(5, 1, "Hi", 2, {gridEntry, gridEntry}),
        tools::WriteGridDetailsReply(5, 1, {1, 2, 3}, "x", true, 4),
        tools::WriteTradeOneNotice(1, 0x01000010),
        tools::WriteTradeAnswerNotice(0x01000010, 2),
        tools::WriteTradeTwoNotice(6, 0x01000010, 3),
        tools::WritePartnerItemNotice(0x01000010, 3, 4, 106, {}, ""),
        tools::WriteOfferedListNotice(0x01000010, {106, 107}, {20, 50}, {200, 250}, {0, 0}),
        tools::WriteSkillSlotsNotice(1, {5, 6}, {1, 1}, {1, 2}),
        tools::WriteTradeEmptyNotice(21),
        tools::WriteGridTitleNotice(10, "Sale"),
    };
    addSeeds(tradeRecords, {{2, 4, true}, {6, 4, true}, {7, 4, true}, {10, 4, true}});
    // The raid replies under serial 5 and the raid notices: the ids, positions, list counts and
    // the formation keys' count are worth mutating.
    tools::S_RAID_MEMBER_FIELDS raidMember;
    raidMember.position = 1;
    raidMember.id = 0x01000010;
    raidMember.location = 0x00100001;
    raidMember.level = 3;
    raidMember.name = "Pia";
    const std::vector<Bytes> raidRecords = {
        tools::WriteRaidStateNotice(0, 2, {raidMember, raidMember}, {0, 1, 0, 0, 0}),
        tools::WriteRaidJoinNotice(5, 1, {member}),
        tools::WriteRaidMoveNotice(0x01000010, 0, 1, 7),
        tools::WriteRaidStatusNotice(1, {1}, {member}),
        tools::WriteRaidIdByteNotice(43, 1, 0),
        tools::WriteRaidIdByteNotice(16, 0x01000010, 1),
        tools::WriteRaidReserveReply(5, 1, 7, 3),
        tools::WriteRaidCharacterReply(7, 5, 1, 0x01000010, "Ida"),
    };
    addSeeds(raidRecords, {{1, 1, false}, {2, 1, false}, {3, 4, true}, {6, 1, false}, {7, 4, true}});
    // The clan replies under serial 5 and the clan notices: the ids, the id and entry counts (+10
    // and +6), ranks, states and the names' counts are worth mutating.
    tools::S_CLAN_MEMBER_FIELDS clanMember;
    clanMember.id = 0x01000010;
    clanMember.value = 4;
    clanMember.rank = 3;
    clanMember.status = 2;
    clanMember.name = "Oda";
    const std::vector<Bytes> clanRecords = {
        tools::WriteClanMemberIdsReply(5, 1, 1, 2, {0x01000010, 0x01000011}, true, "hi"),
        tools::WriteClanMemberPageReply(5, 1, 2, {clanMember, clanMember}),
        tools::WriteClanStatusPageReply(5, 1, 1, {clanMember}),
        tools::WriteClanStatusCheckReply(5, 1, 1, 3, 4),
        tools::WriteClanNameReply(5, 1, "Reef"),
        tools::WriteClanFoundReply(5, 1, 7),
        tools::WriteClanStatusReply(11, 5, 1),
        tools::WriteClanInviteNotice("Ida", "Reef"),
        tools::WriteClanJoinedNotice(clanMember),
        tools::WriteClanRankNotice(8, 0x01000010, 2),
        tools::WriteClanValueNotice(10, 0x01000010),
        tools::WriteClanStateNotice(1),
        tools::WriteClanNameCodeNotice("Ida", 254),
    };
    addSeeds(clanRecords, {{1, 1, false}, {2, 4, true}, {6, 4, true}, {10, 1, false}, {15, 1, false}});
    // The clan relation replies under serial 5 and its notices: the id and summary counts (+6),
    // the state byte, the texts' counts and the optional trailing fields are worth mutating.
    const int32_t relationValues[4] = {1, 2, 3, 4};
    tools::RelationInfo relation;
    relation.state = 1;
    relation.clanName = "Oak";
    relation.clanId = 33;
    const std::vector<Bytes> relationRecords = {
        tools::WriteRelationOverviewReply(5, 1, relationValues, 0x82, "Calm"),
        tools::WriteRelationReply(5, 1, relation),
        tools::WriteRelationIdsReply(5, 1, {11, 12, 13}),
        tools::WriteRelationSummariesReply(5, 1, {{11, "Oak", 1, 2, 3, 4, "t"}, {12, "", 0, 0, 0, 0, ""}}),
        tools::WriteRelationByIdReply(5, 1, true, 2),
        tools::WriteRelationByNameReply(5, 1, 44, true, 1),
        tools::WriteRelationTextReply(5, 1, 1, "Calm"),
        tools::WriteRelationCountsNotice(relationValues),
        tools::WriteRelationStateNotice(2),
        tools::WriteRelationKeyClanNotice(11, 0x01000010, "Oak"),
        tools::WriteRelationNamesNotice(14, "Ida", "Oak"),
        tools::WriteRelationEndNotice("Oak", true, 5431),
    };
    addSeeds(relationRecords, {{1, 1, false}, {2, 1, false}, {6, 4, true}, {6, 1, false}, {7, 1, false}});
    // The friend list's replies and notices: the id array's count (+6), the page counts (+6, four
    // bytes), the first entry's online and group bytes and the names' counts are worth mutating.
    tools::FriendDetail detail;
    detail.id = 0x01000010;
    detail.online = 1;
    detail.group = 2;
    detail.values = {7, 1, 30};
    detail.name = "Mira";
    tools::FriendStatus status;
    status.id = 0x01000010;
    status.online = 1;
    status.values = {7, 1, 30};
    f.seeds.push_back({tools::WriteFriendIdListReply(5, 1, {0x01000010, 0x01000011}), {{6, 1, false}, {10, 1, false}}, 0});
    f.seeds.push_back({tools::WriteFriendDetailsReply(5, 1, {detail, detail}),
                       {{6, 4, true}, {14, 1, false}, {15, 1, false}, {22, 1, false}}, 0});
    f.seeds.push_back({tools::WriteFriendStatusPageReply(5, 1, {status, status}), {{6, 4, true}, {14, 1, false}}, 0});
    f.seeds.push_back({tools::WriteFriendGroupNamesReply(5, 1, {"Harbour", "", "Guild"}), {{6, 4, true}, {10, 1, false}}, 0});
    f.seeds.push_back({tools::WriteFriendAcceptReply(5, 1, 1, {7, 1, 30}), {{6, 1, false}}, 0});
    f.seeds.push_back({tools::WriteFriendAskedByNameNotice(0x01000041, "Quill"), {{6, 1, false}}, 0});
    f.seeds.push_back({tools::WriteFriendOnlineNotice(0x01000010, 7, 30), head, 0});
    f.seeds.push_back({tools::WriteFriendIdNotice(6, 0x01000010), head, 0});
    // The ignore list's replies: the list's count (+6, four bytes), the first name's count (+14)
    // and the value bytes are worth mutating.
    f.seeds.push_back({tools::WriteIgnoreListReply(5, 1, {{0x01000010, "Mira", 0}, {0x01000011, "", 1}}),
                       {{6, 4, true}, {14, 1, false}, {19, 1, false}}, 0});
    f.seeds.push_back({tools::WriteIgnoreCharacterReply(3, 5, 1, {0x01000010, "Mira", 1}), {{10, 1, false}, {15, 1, false}}, 0});
    f.seeds.push_back({tools::WriteIgnoreCharacterReply(5, 5, 1, {0x01000010, "", 1}), {{10, 1, false}, {11, 1, false}}, 0});
    f.seeds.push_back({tools::WriteIgnoreRemoveReply(5, 1, 0x01000010), head, 0});
    // Target and item offer replies and notices, with the counts and offer ids worth mutating.
    const std::vector<Bytes> targetRecords = {
        tools::WriteTargetStatusReply(5, 1, 1, 10, 20, 0x01000010, {30, 40}),
        tools::WriteTargetChoiceReply(5, 1, 0x01000010, 1, 10, 20, {30, 40}),
        tools::WriteTargetAnswerReply(2, 5, 2813),
        tools::WriteOfferReply(26, 5, 1, true, 42),
        tools::WriteOfferReply(28, 5, 414, false, 0),
        tools::WriteOfferEndNotice(true, 42),
        tools::WriteEndMarkNotice(0x01000010),
    };
    for (const Bytes& r : targetRecords)
        f.seeds.push_back({r, head, 0});
    // The match: its replies under serial 5, its notices with their kind bytes and list counts,
    // the category-38 registration's records and an actor's side.
    tools::MatchRecord record;
    record.kind = 1;
    record.name = "Ridge";
    record.tag1 = {1, 2};
    tools::MatchEvent place;
    place.kind = 4;
    place.name1 = "North";
    tools::MatchEntryLine line;
    line.kind = 1;
    line.entryId = 7;
    line.subKind = 1;
    line.name = "Brann";
    tools::RegistrationBlock block;
    block.values = {1, 2};
    tools::MatchEntryDetails details;
    details.name = "Ada";
    const std::vector<Bytes> matchRecords = {
        tools::WriteAreaReply(5, 1, 100, 50, 1, 2),
        tools::WriteMatchValueReply(30, 3, 5, 1, 0x01000010),
        tools::WriteMatchPairsReply(5, 1, 0, 1, 2),
        tools::WriteEntryDetailsReply(5, 1, details),
        tools::WriteMatchRecordNotice(record),
        tools::WriteMatchEventNotice(place),
        tools::WriteMatchEntriesNotice({{7, 1, 2, 3}, {8, 4, 5, 6}}),
        tools::WriteMatchEntryLineNotice(line),
        tools::WriteMatchSecondsNotice(1, 2, 3),
        tools::WriteRegistrationMembersNotice({{0, 0x01000010, 1, 2, 0, 0}, {0, 9, 1, 2, 0, 0}}),
        tools::WriteRegistrationBlockNotice(block),
        tools::WriteRegistrationIdListReply(5, 1, {1, 2, 3}),
        tools::WriteRegistrationPageReply(5, 1, {{1, 3, "P", 1}, {2, 42, "Q", 2}}),
        tools::WriteRegistrationStateReply(5, 1, 2, 3, 4),
        tools::WriteRegistrationNotice3(true, 5),
        tools::WriteRegistrationStateNotice(0),
        tools::WriteActorSideNotice(0x01000010, 2, 1, 2),
    };
    addSeeds(matchRecords, {{1, 1, false}, {2, 1, false}, {2, 4, true}, {6, 4, true}, {22, 1, false}});
    // The seated objects: the phase replies under serial 5 and the seat and phase notices, with
    // the seat, slot and optional tail worth mutating.
    tools::CarrierEntry entry;
    entry.objectId = static_cast<int32_t>(0xA2000054u);
    entry.seat = 1;
    entry.slot = 1;
    const std::vector<Bytes> carrierRecords = {
        tools::WriteCarrierPhase2Reply(5, 1, 3),
        tools::WriteCarrierPhase4Reply(5, 1, 1, 3),
        tools::WriteCarrierStatusReply(12, 5, 1),
        tools::WriteCarrierSetOffReply(5, 1, 1000, 0, -1000, 800, 2),
        tools::WriteActorFlagValueNotice(0x01000010, 7),
        tools::WriteCarrierPhase4Notice(entry.objectId, 0, 0, 3),
        tools::WriteCarrierEntryNotice(entry),
        tools::WriteCarrierSeatNotice(entry.objectId, 0x01000010, 2),
        tools::WriteCarrierOccupantNotice(0x01000010),
        tools::WriteCarrierLeaveNotice(entry.objectId, 0x01000010, 1, 2, 3, 4),
        tools::WriteCarrierPhase2Notice(entry.objectId, 3),
        tools::WriteCarrierObjectNotice(14, entry.objectId),
        tools::WriteCarrierHitNotice(1, 2),
        tools::WriteCarrierSetOffNotice(entry.objectId, 1000, 0, 1000, 500, 3),
    };
    addSeeds(carrierRecords, {{1, 1, false}, {2, 4, true}, {6, 4, true}, {10, 1, false}, {15, 1, false}});
    // The timer's replies and notices, with and without their optional tails.
    const std::vector<Bytes> timerRecords = {
        tools::WriteTimerStartReply(5, 1, 30),          tools::WriteTimerStopReply(5, 1),
        tools::WriteTimerSetNotice(1, 2, 3, true, 4),   tools::WriteTimerSetNotice(1, 2, 3, false, 0),
        tools::WriteTimerClearNotice(true, 7),          tools::WriteTimerBareNotice(4),
    };
    addSeeds(timerRecords, {{1, 1, false}, {2, 4, true}, {10, 1, false}});
    // The location list's replies: its code list, a fetch (whose batches go to a router that is
    // not there), a batch of records and a detail reply, with the counts worth mutating.
    tools::LocationEntry location;
    location.e1 = 3;
    location.name1 = "Ford";
    location.name2 = "Shallow";
    const std::vector<Bytes> locationRecords = {
        tools::WriteLocationCodesReply(5, 1, {0x00100001, 0x00200002}),
        tools::WriteLocationFetchReply(5, 1, {0x00100001, 0x00200002, 7}, 2),
        tools::WriteLocationRecordsReply(5, 1, 0, {location, location}),
        tools::WriteLocationDetailReply(5, 1, "Ford", "Shallow water"),
    };
    addSeeds(locationRecords, {{1, 1, false}, {4, 2, true}, {6, 1, false}, {10, 4, true}, {40, 1, false}});
    const Bytes offer = tools::WriteOfferListNotice(22, 42, {1001, 1002, 0, 7}, {1, 99, 0, 2}, {3, 4, 5, 6});
    f.seeds.push_back({offer, {{2, 4, true}, {6, 1, false}, {23, 1, false}, {40, 1, false}}, 0});
    Bytes takenAtOnce = offer;
    takenAtOnce[1] = 23;
    f.seeds.push_back({takenAtOnce, {{6, 1, false}, {23, 1, false}}, 0});
    W world;
    world.U8(30).I16(7).I16(-3).I32(99).Bytes({'N', 'o'}).U8(200).Bytes({'h'}).I16(-5).U8(2).I16(12).Bytes({1}).U8(4);
    f.seeds.push_back({world.Record(), {{1, 2, true}, {9, 1, false}, {13, 1, false}}, 1});
    f.seeds.push_back({W().U8(31).I16(3).Record(), {{1, 2, true}}, 1});
    W result;
    result.U8(34).I32(1).I32(2).I32(1).U8(2).U8(1).Bytes({1, 2, 3}).Bytes({'a'}).Bytes({'b'});
    f.seeds.push_back({result.Record(), {{13, 1, false}, {15, 1, false}, {15, 4, true}}, 1});
    f.seeds.push_back({Bytes{10, 0, 0, 0, 1, 0, 0, 0, 0}, {{5, 4, true}}, 2});
    // The sample login server's records and the secure replies, as their writers make them.
    for (const Bytes& r : tools::SampleLoginServerScript(7001, 7002))
        f.seeds.push_back({r, {{1, 2, true}, {13, 1, false}, {14, 1, false}}, 1});
    f.seeds.push_back({tools::WriteSecureReply(10, 1, 5), {{5, 4, true}}, 2});
    f.seeds.push_back({tools::WriteSecureReply(11, 1, -1), {{5, 4, true}}, 2});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CHandlingSink& sink = HandlingSink();
        static CHandlingSocket* socket = [] {
            auto* s = new CHandlingSocket();
            s->SetEventSink(&HandlingSink());
            return s;
        }();
        // The world-entered notice starts a packet recording outside a replay: not fed here.
        if (n >= 2 && p[0] == 129 && p[1] == 50)
            return;
        sink.Reset();
        const long long before = sink.events;
        socket->Ready((variant & 0xFF) == 0 ? 2 : ((variant & 0xFF) == 1 ? 1 : 3));
        socket->OnData(p, static_cast<int>(n));
        result.accepted = sink.events > before;
    };
    // The actors go before the process's statics do (see SFormat::finish).
    f.finish = [] { HandlingSink().game.ClearGameState(); };
    return f;
}

} // namespace robust
