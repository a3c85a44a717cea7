// Each sender of a request with a parameter block, driven along its own path (a controller's
// command, bound control or operation, the player control's step, or a handler's automatic answer),
// into the real request router standing at (12, 0) in the task tree: the record that reaches the
// socket carries the values the sender gave, and the reply context filed under its serial carries
// them as the router read them. (The player control's status query carries no block: the router
// asks for the current target.)
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Data/UserOptions.h"
#include "Client/GameState/Category11State.h"
#include "Client/Net/Handlers/PartyRaid/RaidHandlers.h"
#include "Client/Net/Messages/Category131.h"
#include "Client/Net/Messages/Category132.h"
#include "Client/Net/Messages/Category136.h"
#include "Client/Net/Messages/Category138.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/FieldMap/MapBoard.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusSource.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"
#include "Client/UI/Windows/Target/TargetController.h"
#include "Client/UI/Windows/Target/TargetSource.h"
#include "Client/UI/Windows/TargetAction/Controller50005.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "Client/UI/Windows/Trade/TradeController.h"
#include "Client/UI/Windows/Trade/TradeControllerSource.h"
#include "tools/DataWriters/Messages/ClanMessageWriters.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"
#include "tools/DataWriters/Messages/PartyMessageWriters.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/RaidMessageWriters.h"
#include "tools/DataWriters/Messages/SkillActionWriters.h"
#include "tools/DataWriters/Messages/TimerMessageWriters.h"
#include "tools/DataWriters/Messages/TradeMessageWriters.h"
#include "../../Actor/ModelVisualTestSupport.h"
#include "../../UI/Windows/CharacterPreview/FakePreviewSource.h"
#include "../../UI/Windows/Inventory/InventoryTestSupport.h"
#include "../../UI/Windows/SkillSlots/SkillSlotTestSupport.h"
#include "../../UI/Windows/Trade/TradeTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using inventorytest::CFakeInventorySource;
using skilltest::CFakeSlotSource;
using skilltest::CRecordingNeighbours;
using skilltest::CRecordingServices;
using tradetest::CFakeTrade;

constexpr int32_t kOwnId = 100;         // the skill slot source's own actor
constexpr int32_t kBookCounter = 0x2A;  // the skill book's counter when the list arrived
constexpr int32_t kBagSlot = 14;        // bag page 0, index 3
constexpr int32_t kStranger = 0x01000077;
constexpr uint32_t kOwnPlayer = 0x01000001u;  // the game state's own player
constexpr uint32_t kListedCharacter = 0x5103;  // the account's character in slot 1
// The option byte that asks before a discard (0: the discard goes out at once).
constexpr int kDiscardConfirmOption = 45;

// A request's head on the wire: category, id and serial, high byte first.
tools::CProtocolRecordWriter Head(uint8_t category, uint8_t id, uint16_t serial)
{
    tools::CProtocolRecordWriter w = tools::CProtocolRecordWriter::Notice(category, id);
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// The trade grid's own slot that holds an item.
constexpr int32_t kTradeSlot = 5;

// The target window's first target: a player character.
class CPlayerTarget : public ITargetSource {
public:
    bool GetTargetActor(int which, S_TARGET_ACTOR& out) override
    {
        if (which != 0)
            return false;
        out.nId = kStranger;
        out.nKind = 1;
        out.pszName = L"Stranger";
        return true;
    }
};

// The own player as the status window sees it, greeting "hello".
class COwnStatus : public IPlayerStatusSource {
public:
    const S_PLAYER_STATUS* FindOwnPlayer() override { return &player; }
    S_PLAYER_STATUS player = [] {
        S_PLAYER_STATUS p;
        p.nId = kOwnId;
        p.pszName = L"Own";
        p.pszGreeting = L"hello";
        return p;
    }();
};

// The status window's controller (7, 0x50002).
constexpr S_TASK_ADDRESS kPlayerStatus{kTaskClassWindowController, 0x50002};

// The senders and their neighbours are public: the table's steps reach them.
class RequestSenders : public CRequestGroupTest {
public:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        // The router answers at its address in the task tree, as in the game.
        Attach(g_RootTask, router);
        table.GetContext().pGameState = &g_GameStateTask;
        host.messageWindow = false;
        ASSERT_TRUE(LoadTestTable(3, 1300, {}));
        m_pPrevServices = SetUIServices(&services);
        m_pPrevSlots = SetSkillSlotControllerSource(&slots);
        m_pPrevNeighbours = SetSkillSlotNeighbours(&neighbours);
        // The own player is a player character with one item on sale, priced 40.
        grid.Put(0, kTradeSlot, pricedItem.nPage, pricedItem.nSlot, 40);
        grid.own = S_TRADE_PLAYER{kStranger, 1, {}};
        grid.other = S_TRADE_PLAYER{};
        m_pPrevTrade = SetTradeControllerSource(&grid);
        m_pPrevTarget = SetTargetSource(&target);
        m_pPrevStatus = SetPlayerStatusSource(&status);
        slots.ready = true;
        slots.counter = kBookCounter;
        neighbours.bag.insert(kBagSlot);
        skillSlots.Activate();
        g_RootTask.Register(&recipePanel);
        recipePanel.Show();
        greeting.Create(40);
        g_RootTask.Register(&greeting);
        m_pPrevInventory = SetInventoryControllerSource(&bag);
        m_pPrevPreview = SetCharacterPreviewSource(&account);
        m_nKeptDiscardOption = g_UserOptions.OptionBytes[kDiscardConfirmOption];
        g_UserOptions.OptionBytes[kDiscardConfirmOption] = 0;
        // Page 1 of the bag has seven cells (the bag worn in equipment slot 9); page 2 holds a helm
        // and a stack of seven herbs.
        bag.Bag(9, 7);
        bag.Put(kHelmSlot, 60, -1, L"Helm").nEquipClass = 3;
        bag.Put(kHerbSlot, 7, 7, L"Herb");
        inventory.Activate();
        account.ids[1] = kListedCharacter;
        account.characters = {kListedCharacter};
    }
    void TearDown() override
    {
        LeaveWorld();
        g_GameStateTask.GetInventory().m_nEquipmentMode = 0;
        g_CharacterPreviewTask.ForgetAccount();
        g_UserOptions.OptionBytes[kDiscardConfirmOption] = m_nKeptDiscardOption;
        SetCharacterPreviewSource(m_pPrevPreview);
        SetInventoryControllerSource(m_pPrevInventory);
        g_RootTask.Unregister(&greeting);
        g_RootTask.Unregister(&recipePanel);
        g_GameStateTask.GetCategory11State().Clear();
        SetPlayerStatusSource(m_pPrevStatus);
        SetTargetSource(m_pPrevTarget);
        SetTradeControllerSource(m_pPrevTrade);
        SetSkillSlotNeighbours(m_pPrevNeighbours);
        SetSkillSlotControllerSource(m_pPrevSlots);
        SetUIServices(m_pPrevServices);
        UnloadTextTable3();
        CRequestGroupTest::TearDown();
    }

    // A bound control's entry for a controller, naming the control at the address given.
    static CUIElement::S_BINDING_ENTRY Entry(int32_t bindingId, const CTaskNode* control = nullptr)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = bindingId;
        if (control) {
            entry.anValues[0] = control->GetClassCode();
            entry.anValues[1] = control->GetId();
        }
        return entry;
    }

    // A notice through the handler table, as the dispatch hands it on.
    template <class R>
    void Notice(const Bytes& bytes)
    {
        Receive<R>(bytes);
    }

    // The recipe window's start: record 7 of key 70 on a target of kind key 4, window value 9.
    void StartRecipe()
    {
        CController50005::S_ACTION_RECORD record;
        record.nId = 7;
        record.nKey = 70;
        record.nRowKey = 1;
        record.nLevel = 1;
        recipes.SetRecords({record});
        recipes.SetSelectedRecordKey(70);
        recipes.SetTargetKindKey(4);
        recipes.SetWindowValue(9);
        recipes.OnBoundControl(Entry(0x030001, &recipePanel));
    }

    // A chain of three markers, 1 -> 2 -> 3, dragged by marker 2.
    void MoveChain()
    {
        chainBoard.SetupGrid(500.0f, 500.0f);
        const struct {
            uint8_t key;
            int32_t prev;
            float x;
        } markers[] = {{1, 0, 100.0f}, {2, 1, 200.0f}, {3, 2, 300.0f}};
        for (const auto& m : markers) {
            S_MARKER_DESC desc;
            desc.key = m.key;
            desc.prevKey = m.prev;
            desc.x = m.x;
            desc.y = 100.0f;
            ASSERT_NE(nullptr, chainBoard.AddMarker(desc));
        }
        fieldMap.GetBoards().SendChainMove(chainBoard.FindMarker(2));
    }

    void Greet()
    {
        greeting.SetEditText(L"new words");
        playerStatus.FindPlayer();
        playerStatus.OnBoundControl(Entry(3, &greeting));
    }

    // A command to the inventory controller, as its windows and menus send it.
    void InventoryCommand(int32_t command, TaskPayloadWord w0, TaskPayloadWord w1, TaskPayloadWord w2 = 0)
    {
        inventory.OnCommand(S_TASK_MESSAGE(kTaskInventoryController, TASK_KIND_DATA, command, w0, w1, w2));
    }

    // The sort button of bag page 1.
    void SortPageOne()
    {
        CUIElement::S_BINDING_ENTRY entry = Entry(MakeBindingId(CInventoryController::kControllerId, 0x30));
        entry.anValues[2] = 1;
        inventory.OnBoundControl(entry);
    }

    // The character select window: slot 1 chosen, then its delete confirmed with the typed name.
    void DeleteListedCharacter()
    {
        g_CharacterPreviewTask.HandleMessage(
            S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 1));
        g_CharacterPreviewTask.HandleMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA,
                                                            CCharacterPreviewTask::PREVIEW_OP_DELETE,
                                                            reinterpret_cast<TaskPayloadWord>(L"Brynja")));
    }

    // The own player and its current target stand on one spot of the game state's world, so the
    // approach the player control starts arrives at its first step.
    void ApproachTarget()
    {
        m_pPrevWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.SetOwnPlayerId(kOwnPlayer);
        CActor* own = g_GameStateTask.FindOrCreateActor(kOwnPlayer);
        CActor* stranger = g_GameStateTask.FindOrCreateActor(static_cast<uint32_t>(kStranger));
        if (!own || !stranger) {
            ADD_FAILURE() << "the game state made no actors";
            LeaveWorld();
            return;
        }
        own->m_pVisual = &ownVisual;
        stranger->m_nFlags |= ACTOR_FLAG_LISTED;
        g_GameStateTask.m_CurrentTarget.Set(kStranger);
        CPlayerController control;
        control.Reset();
        control.ApproachTarget(0);
        control.StepOwnPlayer(1.0f / 30.0f);
        LeaveWorld();
    }
    void LeaveWorld()
    {
        if (CActor* own = g_GameStateTask.FindActor(kOwnPlayer))
            own->m_pVisual = nullptr;
        g_GameStateTask.m_CurrentTarget.Clear();
        g_GameStateTask.SetOwnPlayerId(0);
        g_GameStateTask.RemoveActor(static_cast<uint32_t>(kStranger));
        g_GameStateTask.RemoveActor(kOwnPlayer);
        if (m_pPrevWorld)
            SetActorWorld(m_pPrevWorld);
        m_pPrevWorld = nullptr;
    }

    static constexpr int32_t kHelmSlot = 54;  // bag page 2, cell 3
    static constexpr int32_t kHerbSlot = 56;  // bag page 2, cell 5

    CRecordingServices services;
    CFakeSlotSource slots;
    CRecordingNeighbours neighbours;
    CFakeTrade grid;
    S_TRADE_POSITION pricedItem{2, 13};  // the item on sale: bag page 2, slot 13
    CPlayerTarget target;
    COwnStatus status;
    CSkillSlotController skillSlots;
    CController50005 recipes;
    CUIWindow recipePanel{kTaskClassPanel, 0x30077};
    CFieldMapController fieldMap;
    CMapBoard chainBoard;
    CTradeController trade;
    CTargetController targetWindow;
    CPlayerStatusController playerStatus;
    CUIEditBox greeting;
    CFakeInventorySource bag;
    CInventoryController inventory;
    CPartyController party;
    CFakePreviewSource account;
    CActorModel ownModel{1, 0};
    CModelVisual ownVisual{&ownModel};

private:
    IInventoryControllerSource* m_pPrevInventory = nullptr;
    ICharacterPreviewSource* m_pPrevPreview = nullptr;
    IActorWorld* m_pPrevWorld = nullptr;
    uint8_t m_nKeptDiscardOption = 0;
    IUIServices* m_pPrevServices = nullptr;
    ISkillSlotControllerSource* m_pPrevSlots = nullptr;
    ISkillSlotNeighbours* m_pPrevNeighbours = nullptr;
    ITradeControllerSource* m_pPrevTrade = nullptr;
    ITargetSource* m_pPrevTarget = nullptr;
    IPlayerStatusSource* m_pPrevStatus = nullptr;
};

// What one sender's request must come to. The reply target is the sender's own address (none for
// the automatic answers); context holds payload words 0 to 3 of the filed reply.
struct S_SENDER_CASE {
    const char* what;
    std::function<void(RequestSenders&)> send;
    std::function<Bytes(uint16_t serial)> record;
    bool filed;
    S_TASK_ADDRESS replyTarget;
    int32_t replySubId;
    std::function<std::vector<TaskPayloadWord>(RequestSenders&, const S_PENDING_REQUEST&)> context;
};

std::function<std::vector<TaskPayloadWord>(RequestSenders&, const S_PENDING_REQUEST&)>
Words(std::vector<TaskPayloadWord> words)
{
    return [words](RequestSenders&, const S_PENDING_REQUEST&) { return words; };
}

} // namespace

TEST_F(RequestSenders, EachSenderSendsItsValuesAndFilesThemAsItsReplyContext)
{
    const S_SENDER_CASE cases[] = {
        {"skill list reset 0x3427 (group 13)",
         [](RequestSenders& t) {
             t.skillSlots.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x6000A));
             t.skillSlots.OnBoundControl(RequestSenders::Entry(0x110000));
         },
         [](uint16_t s) { return tools::WriteTradeOneRequest(41, s, kBookCounter); }, true, kTaskSkillSlots, 0x60018,
         Words({kBookCounter, 0, 0, 0})},
        {"skill slot bag use 0x3806 (group 14)", [](RequestSenders& t) { t.skillSlots.UseItemSkill(kBagSlot, 0, 0); },
         [](uint16_t s) { return Head(28, 5, s).I32(3).I16(0).I32(kOwnId).Record(); }, true, kTaskSkillSlots, 0x60016,
         Words({kBagSlot, kOwnId, 0, 0})},
        {"skill slot stop 0x7005 (group 28)", [](RequestSenders& t) { t.skillSlots.RequestStopCast(); },
         [](uint16_t s) { return tools::WriteSkillOneValueRequest(4, s, 0); }, true, kTaskSkillSlots, 0x60010,
         Words({0, 0, 0, 0})},
        {"recipe start 0x8402 (group 33)", [](RequestSenders& t) { t.StartRecipe(); },
         [](uint16_t s) { return tools::WriteTimerStartRequest(s, 4, 7, 9); }, true, kTaskTargetAction, 0x60003,
         Words({4, 7, 9, 0})},
        {"marker chain move 15390 (group 15)", [](RequestSenders& t) { t.MoveChain(); },
         [](uint16_t s) { return tools::WritePositionsRequest(s, {{2, 200, 100}, {1, 100, 100}, {3, 300, 100}}, 11); },
         true, S_TASK_ADDRESS{kTaskClassWindowController, kFieldMapControllerId}, FIELD_MAP_REPLY_CHAIN_MOVED,
         Words({2, 0, 0, 0})},
        {"sale price 0x3428 (group 13)",
         [](RequestSenders& t) {
             t.trade.OnCommand(S_TASK_MESSAGE(kTaskTradeController, TASK_KIND_DATA, CTradeController::CMD_SET_PRICE,
                                              reinterpret_cast<TaskPayloadWord>(&t.pricedItem), 55));
         },
         [](uint16_t s) { return tools::WriteGridPriceRequest(s, 2, 13, 55); }, true, kTaskTradeController,
         CTradeController::CMD_PRICE_REPLY,
         [](RequestSenders& t, const S_PENDING_REQUEST& filed) {
             // The key that went out travels with the request as well.
             uint32_t kept[2] = {};
             std::memcpy(kept, filed.anList, sizeof kept);
             EXPECT_EQ(2u, kept[0]);
             EXPECT_EQ(13u, kept[1]);
             return std::vector<TaskPayloadWord>{reinterpret_cast<TaskPayloadWord>(&t.pricedItem), 55, 0, 0};
         }},
        {"own sale 0x3429 (group 13)",
         [](RequestSenders& t) {
             t.trade.OnCommand(S_TASK_MESSAGE(kTaskTradeController, TASK_KIND_DATA, CTradeController::CMD_OPEN_OWN));
         },
         [](uint16_t s) { return tools::WriteTradeOneRequest(46, s, kStranger); }, true, kTaskTradeController,
         CTradeController::CMD_OPEN_OWN_REPLY, Words({kStranger, 0, 0, 0})},
        {"bag record 0x380F (group 14)",
         [](RequestSenders& t) {
             t.trade.OnCommand(S_TASK_MESSAGE(kTaskTradeController, TASK_KIND_DATA, CTradeController::CMD_ITEM_RECORD,
                                              0, 0, kTradeSlot));
         },
         // The 64-bit value, high word first: the slot, then the page.
         [](uint16_t s) { return Head(28, 19, s).I32(13).I32(2).Record(); }, true, kTaskTradeController,
         CTradeController::CMD_ITEM_RECORD_REPLY, Words({0, 0, 0, 0})},
        {"target inspection 0xC1E (group 3)",
         [](RequestSenders& t) {
             t.targetWindow.OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, CTargetController::CMD_INSPECT_TARGET));
         },
         [](uint16_t s) { return Head(2, 58, s).I32(kStranger).Record(); }, false, kTaskTargetInfoController, 0,
         Words({})},
        {"greeting 3098 (group 3)", [](RequestSenders& t) { t.Greet(); },
         [](uint16_t s) { return Head(2, 49, s).Text("new words").Record(); }, true, kPlayerStatus,
         CPlayerStatusController::CMD_GREETING_REPLY,
         [](RequestSenders&, const S_PENDING_REQUEST& filed) {
             // Word 0 is the request's own copy of the text, owned by the pending record.
             EXPECT_EQ(std::wstring(L"new words"), filed.pOwnedText.get());
             return std::vector<TaskPayloadWord>{reinterpret_cast<TaskPayloadWord>(filed.pOwnedText.get()), 0, 0, 0};
         }},
        {"party invitation declined 5124 (group 5)",
         [](RequestSenders& t) {
             t.Notice<S_NTF_131_1>(tools::WritePartyIdNotice(1, kStranger));
         },
         [](uint16_t s) { return tools::WritePartyDeclineRequest(s, kStranger, 254); }, false, kTaskNone, 0, Words({})},
        {"raid invitation declined 6149 (group 6)",
         [](RequestSenders& t) {
             t.Notice<S_NTF_132_3>(tools::WriteRaidValueNotice(3, kStranger));
         },
         [](uint16_t s) { return tools::WriteRaidIdByteRequest(5, s, kStranger, 254); }, false, kTaskNone, 0,
         Words({})},
        {"raid offer answer 6169 (group 6)", [](RequestSenders&) { SendRaidOfferAnswer(kStranger, 3); },
         [](uint16_t s) { return tools::WriteRaidIdByteRequest(12, s, kStranger, 3); }, false, kTaskNone, 0, Words({})},
        {"clan invitation declined 10247 (group 10)",
         [](RequestSenders& t) {
             t.Notice<S_NTF_136_5>(tools::WriteClanInviteNotice("Ulla", "Harbour"));
         },
         [](uint16_t s) { return tools::WriteClanAnswerRequest(s, 254); }, false, kTaskNone, 0, Words({})},
        {"trade request refused 13315 (group 13)",
         [](RequestSenders& t) {
             t.Notice<S_NTF_138_1>(tools::WriteTradeOneNotice(1, kStranger));
         },
         [](uint16_t s) { return tools::WriteTradeByteRequest(2, s, kStranger, 0); }, true, kTaskNone, 0,
         Words({0, 0, 0, 0})},
        {"status query 22530 on arriving at the current target (group 22)",
         [](RequestSenders& t) { t.ApproachTarget(); },
         [](uint16_t s) { return Head(20, 2, s).I32(kStranger).Record(); }, true, kTaskNone, 0,
         Words({kStranger, 0, 0, 0})},
        {"equip 0x3802 from a bag cell (group 14)",
         [](RequestSenders& t) {
             g_GameStateTask.GetInventory().m_nEquipmentMode = 1;
             t.InventoryCommand(CInventoryController::CMD_EQUIP_CELL, 2, 3);
         },
         // Bag slot 54 as (index 3, page 2), then equipment slot 2 (the helm's class 3).
         [](uint16_t s) { return Head(28, 1, s).I32(3).I16(2).I32(2).Record(); }, true, kTaskInventoryController,
         CInventoryController::CMD_EQUIP_REPLY, Words({RequestSenders::kHelmSlot, 2, 1, 0})},
        {"discard 0x3804 of a whole stack (group 14)",
         [](RequestSenders& t) {
             t.InventoryCommand(CInventoryController::CMD_DISCARD_SLOT, 0, 0, RequestSenders::kHerbSlot);
         },
         [](uint16_t s) { return Head(28, 3, s).I32(5).I16(2).I32(7).Record(); }, true, kTaskInventoryController,
         CInventoryController::CMD_DISCARD_REPLY, Words({RequestSenders::kHerbSlot, 7, 0, 0})},
        {"page sort 0x380E (group 14)", [](RequestSenders& t) { t.SortPageOne(); },
         // Page 1, then its seven cells' new order.
         [](uint16_t s) { return Head(28, 17, s).U8(1).Bytes({6, 5, 4, 3, 2, 1, 0}).Record(); }, true,
         kTaskInventoryController, CInventoryController::CMD_SORT_REPLY,
         [](RequestSenders& t, const S_PENDING_REQUEST& filed) {
             // Page 1, its first slot 31 and end slot 38 (seven cells), and as word 3 the
             // controller's own swap list; the order that went out travels with the request too.
             EXPECT_NE(nullptr, t.bag.sortList);
             const std::vector<uint8_t> kept(filed.anList, filed.anList + 8);
             EXPECT_EQ((std::vector<uint8_t>{6, 5, 4, 3, 2, 1, 0, 0}), kept);
             return std::vector<TaskPayloadWord>{1, 31, 38, reinterpret_cast<TaskPayloadWord>(t.bag.sortList)};
         }},
        {"party invitation by name 5123 (group 5)",
         [](RequestSenders& t) {
             t.party.OnCommand(S_TASK_MESSAGE(kTaskPartyController, TASK_KIND_DATA, CPartyController::CMD_INVITE_WORD,
                                              reinterpret_cast<TaskPayloadWord>(L"Ragnhild\x00F3ttir")));
         },
         [](uint16_t s) { return tools::WritePartyNameRequest(s, "Ragnhild\xC3\xB3ttir"); }, true,
         kTaskPartyController, CPartyController::REPLY_INVITE_BY_NAME,
         [](RequestSenders&, const S_PENDING_REQUEST& filed) {
             // Word 0 is the request's own copy of the name's first nine units.
             if (!filed.pOwnedText)
                 return std::vector<TaskPayloadWord>{};
             EXPECT_EQ(std::wstring(L"Ragnhild\x00F3"), filed.pOwnedText.get());
             return std::vector<TaskPayloadWord>{reinterpret_cast<TaskPayloadWord>(filed.pOwnedText.get()), 0, 0, 0};
         }},
        {"character delete 3080 (group 3)", [](RequestSenders& t) { t.DeleteListedCharacter(); },
         [](uint16_t s) { return Head(2, 3, s).I32(static_cast<int32_t>(kListedCharacter)).Text("Brynja").Record(); },
         true, kTaskCharacterPreview, CCharacterPreviewTask::PREVIEW_OP_DELETE_REPLY, Words({0, 0, 0, 0})},
    };
    for (const S_SENDER_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        socket.writes.clear();
        pending.Clear();
        c.send(*this);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.record(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        if (!c.filed) {
            EXPECT_EQ(nullptr, filed);
            continue;
        }
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(c.replyTarget.nClassCode, filed->msg.nClassCode);
        EXPECT_EQ(c.replyTarget.nId, filed->msg.nId);
        EXPECT_EQ(c.replySubId, filed->msg.nSubId);
        const std::vector<TaskPayloadWord> words = c.context(*this, *filed);
        ASSERT_EQ(4u, words.size());
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(words[static_cast<size_t>(k)], filed->msg.anParam[k]) << "payload word " << k;
    }
}

}  // namespace CALYXO_TEST_FILE
