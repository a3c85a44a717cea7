// The own player's item requests (group 14 of the request router) and the handling of their
// replies (category 28) and of the item notices (category 149).
#include "Client/Net/NetTestSupport.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "Client/Net/Handlers/RequestGroupTestSupport.h"
#include "Client/Net/NetEventSink.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/Net/Handlers/Items/InventoryGroup.h"
#include "Client/Net/Messages/Category149.h"
#include "Client/Net/Messages/Category28.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Messages/InventoryMessageWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/ItemTableWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Sends the own player's item requests through the router to a capturing socket, and feeds replies
// and notices through the handler table into the inventory of g_GameStateTask. A reply finds its
// request by the serial in bytes 2 and 3 of the written packet, under which the request was filed
// in the pending requests. The asker node collects completed requests, under sub-id 7, and the
// subscribed events, under 901 and up, in one list, so the order of arrival matters to the checks.
// Inventory and actors live in a global game state that outlasts a test, so TearDown has to empty
// them.
constexpr int32_t kBase = 14 * 1024;
constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kTalker = 0x01000011u;

// Hands what the socket decoded to the handler table, as the application's sink does.
class CTableSink : public INetEventSink {
public:
    explicit CTableSink(CCategoryHandlerTable& table) : m_Table(table) {}
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        // Counted before the table sees the message, so a message the socket dropped (count
        // unchanged) can be told from one a handler refused.
        ++delivered;
        return m_Table.HandleCategory(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload));
    }
    int delivered = 0;

private:
    CCategoryHandlerTable& m_Table;
};

class InventoryRequests : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        // The base SetUp has just installed its own game state as the actor world. This replaces
        // it and keeps the former pointer, which TearDown must put back before the base restores
        // the world that preceded both.
        m_pWorld = SetActorWorld(&g_GameStateTask);
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        socket.Pretend(2, 1);
        socket.SetEventSink(&sink);
        Attach(g_RootTask, actors);
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOwnId);
        // The handlers write to the context's game state while Inventory() reads g_GameStateTask,
        // so both have to be the same object. It must follow the base SetUp, which points the
        // context at its own game.
        table.GetContext().pGameState = &g_GameStateTask;
        // The two sub-ids tell the events apart in the asker's list: 901 for a refused notice, 902
        // for a change of the own player's equipment.
        g_EventBus.Subscribe(kEventInventoryRefused, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 901), 1);
        g_EventBus.Subscribe(kEventOwnEquipmentChanged, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 902), 1);
    }
    void TearDown() override
    {
        // Subscriptions go first, so nothing the clean-up below does can reach the asker through
        // the event bus.
        g_EventBus.Clear();
        Inventory().Clear();
        Inventory().Reset();
        // One test creates this character; for the others the id is absent and the call has
        // nothing to remove.
        g_GameStateTask.RemoveActor(kTalker);
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pWorld);
        pending.Clear();
        CHandlerTest::TearDown();
    }

    CInventory& Inventory() { return g_GameStateTask.GetInventory(); }
    // Writes the slot directly, without a request or notice. The slot must be one that EditSlot
    // accepts, because the pointer is used unchecked. A count of -1 stands for a single item that
    // does not stack.
    void Put(int32_t slot, int32_t itemId, int32_t count)
    {
        S_ITEM_SLOT* s = Inventory().EditSlot(slot);
        s->pItem = MakeItem(itemId);
        s->nCount = count;
    }
    // A group-14 request: reply to kAsker with sub-id 7, at once, the block as argument.
    void Send(int32_t subId, const CRequestBlock& block)
    {
        // The block travels by address and the request is handled during this call, which is why
        // the tests can pass a temporary: it lives until the full expression ends.
        router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, kBase + subId, kAsker.nClassCode,
                                            kAsker.nId, 7, 1, RequestBlockWord(&block)));
    }
    // The serial is big-endian: bytes 0x01, 0x05 give 0x0105, which is 261. The packet must hold
    // at least four bytes.
    static uint16_t SerialOf(const Bytes& w) { return static_cast<uint16_t>((w[2] << 8) | w[3]); }
    // Reads the newest message whatever its sub-id, so an event that arrives after the reply would
    // be read instead. With nothing received the answer is 0.
    int32_t LastResult() const
    {
        return asker.received.empty() ? 0 : static_cast<int32_t>(asker.received.back().anParam[kPendingResultParam]);
    }

    CConnectedRouter router;
    CCapturingClientSocket socket;
    CTableSink sink{table};
    CRecordingNode actors{kTaskActors, nullptr, "actors"};

private:
    IActorWorld* m_pWorld = nullptr;
};

TEST_F(InventoryRequests, AMoveGoesOutAsItsCategory28Bytes)
{
    // From slot 14 (page 0, index 3) to slot 38 (page 1, index 7), count 2.
    Send(INVENTORY_REQ_MOVE, CRequestBlock().AddWords({14, 38, 2}));
    ASSERT_EQ(1u, socket.writes.size());
    const Bytes& w = socket.writes[0];
    // Category 0x1C (28) and id 4 come first, then the serial, copied from the packet because it
    // is assigned at run time. The source goes out as index 3 and page 0 in four bytes each, the
    // target as index 7 and page 1 in two bytes each, then the count in four. The slot numbers fit
    // 11 + 20 * page + index: 14 is 11 + 3, and 38 is 11 + 20 + 7.
    const Bytes expected = {0x1C, 0x04, w[2], w[3], 0, 0, 0, 3, 0, 0, 0, 0, 0, 7, 0, 1, 0, 0, 0, 2};
    EXPECT_EQ(expected, w);
    EXPECT_EQ(1u, pending.GetCount());
}

// The slot's nMark holds back a second question. It may become 2 only once the packet is out; set
// earlier, a refused write would leave the slot waiting for a reply that cannot come, and the
// later request would be held back too.
TEST_F(InventoryRequests, DetailsAreAskedOnceAndOnlyWhenTheRequestWentOut)
{
    Put(12, 106, 3);
    const CRequestBlock block = CRequestBlock().AddWord(12);
    // Refused by the socket: the slot does not wait for details.
    socket.refuseWrites = true;
    Send(INVENTORY_REQ_DETAILS, block);
    EXPECT_EQ(0, Inventory().GetSlot(12).nMark);
    socket.refuseWrites = false;
    Send(INVENTORY_REQ_DETAILS, block);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(2, Inventory().GetSlot(12).nMark);
    // While it waits (state 2) nothing more is sent.
    Send(INVENTORY_REQ_DETAILS, block);
    EXPECT_EQ(1u, socket.writes.size());
}

TEST_F(InventoryRequests, DetailsOfASlotOutsideTheInventoryAnswer2033)
{
    Send(INVENTORY_REQ_LONG_DETAILS, CRequestBlock().AddWord(80));
    // The refusal is produced on the client's side: no packet leaves, yet the asker still gets a
    // completed request, with 2033 as its result.
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(2033, LastResult());
}

TEST_F(InventoryRequests, ATextIsCutToSixtyNineBytesOnACharacterBoundary)
{
    // The limit counts bytes, not characters. The cut falls after 34 + 4 + 31 = 69 bytes, inside
    // the run of b's; a cut after 69 characters would keep 71 bytes.
    std::wstring text(34, L'a');
    text += std::wstring(2, L'\u00E9');   // two bytes each: 34 + 4 = 38
    text += std::wstring(40, L'b');       // 78 bytes in all
    Send(INVENTORY_REQ_TEXT, CRequestBlock().AddAddress(text.c_str()));
    ASSERT_EQ(1u, socket.writes.size());
    const Bytes& w = socket.writes[0];
    ASSERT_GE(w.size(), 5u);
    // Five bytes precede the text: category, id, the two of the serial and the length byte w[4],
    // which must agree with the bytes that follow.
    EXPECT_EQ(69u, w.size() - 5);
    EXPECT_EQ(69, w[4]);
}

TEST_F(InventoryRequests, TheOrderReplyAppliesTheListThatWentOut)
{
    Put(11, 106, 3);
    Put(12, 107, 4);
    // Entry 0 names position 1 and entry 1 names itself. The expected outcome is an exchange, 107
    // in slot 11 and 106 in slot 12, not two copies of 107. The end slot 13 is exclusive, so two
    // entries cover the range.
    uint8_t order[2] = {1, 1};
    // Page 0, slots 11 to 13, the list's address in word 4.
    Send(INVENTORY_REQ_ORDER, CRequestBlock().AddWords({0, 11, 13}).AddAddress(order));
    ASSERT_EQ(1u, socket.writes.size());
    const S_PENDING_REQUEST* filed = pending.Find(SerialOf(socket.writes[0]));
    ASSERT_NE(nullptr, filed);
    EXPECT_EQ(11, filed->msg.anParam[1]);
    EXPECT_EQ(13, filed->msg.anParam[2]);
    // The filed message still carries the requester's address, so the order that went out has to
    // be kept apart from this word for the reply to apply it.
    EXPECT_EQ(reinterpret_cast<TaskPayloadWord>(order), filed->msg.anParam[3]);
    // The buffer now reads {0, 1}, which leaves both positions as they are. If the reply read it,
    // slot 11 would still hold 106.
    order[0] = 0;   // the requester's buffer changes before the reply
    Receive<S_RES_28_17>(tools::WriteItemStatusReply(17, SerialOf(socket.writes[0]), 1));
    EXPECT_EQ(107, Inventory().GetSlot(11).ItemId());
    EXPECT_EQ(106, Inventory().GetSlot(12).ItemId());
}

// The trade controller's bag-position request: the position goes out as the 64-bit value (page in
// the low word, slot in the high one, written high word first) and the reply's two values, the
// page and the slot, come back as words 0 and 1.
TEST_F(InventoryRequests, TheValueRequestSendsThePositionAndItsReplyCarriesPageAndSlot)
{
    const int32_t position[2] = {2, 13};
    Send(INVENTORY_REQ_VALUE, CRequestBlock().AddAddress(position));
    ASSERT_EQ(1u, socket.writes.size());
    const Bytes& w = socket.writes[0];
    // 0x13 is id 19. The value is (13 << 32) | 2, so the slot's four bytes come before the page's.
    const Bytes expected = {0x1C, 0x13, w[2], w[3], 0, 0, 0, 13, 0, 0, 0, 2};
    EXPECT_EQ(expected, w);
    Receive<S_RES_28_19>(tools::WriteItemValueReply(SerialOf(w), 1, 2, 13));
    ASSERT_EQ(1u, asker.received.size());
    const S_TASK_MESSAGE& reply = asker.received[0];
    EXPECT_EQ(7, reply.nSubId);
    EXPECT_EQ(2, static_cast<int32_t>(reply.anParam[0]));
    EXPECT_EQ(13, static_cast<int32_t>(reply.anParam[1]));
    EXPECT_EQ(1, LastResult());
}

TEST_F(InventoryRequests, AMoveReplyOfStatus2012MovesAnd2014DoesNot)
{
    g_GameStateTask.FindOrCreatePlayerCharacter(0x4000);
    struct Case { int16_t status; int32_t word2; int32_t slot0Item; };
    // Both statuses differ from 1, so Receive delivers both as event type 5. The handler has to
    // look at the status itself to decide whether the item moves.
    for (const Case& c : {Case{2014, 0, 0}, Case{2012, -1, 101}}) {
        Inventory().Clear();
        Put(15, 101, -1);
        // Filed by hand, with source slot 15 and target slot 0 in words 0 and 1. The reply is
        // written with just an id, a serial and a status, so the slots must come from here. Word 2
        // is filed as 1 and comes back replaced, by 0 or -1.
        pending.AddWithMessage(5, kBase + 2, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 7, 15, 0, 1), 1);
        Receive<S_RES_28_1>(tools::WriteItemStatusReply(1, 5, c.status));
        ASSERT_FALSE(asker.received.empty());
        EXPECT_EQ(c.word2, static_cast<int32_t>(asker.received.back().anParam[2])) << c.status;
        EXPECT_EQ(c.slot0Item, Inventory().GetSlot(0).ItemId()) << c.status;
    }
    g_GameStateTask.RemoveActor(0x4000);
}

TEST_F(InventoryRequests, AQuickSlotReplyNamingSlotFourCompletesWith2000)
{
    // Word 1 of the filed message is the 4 that decides the outcome: the reply arrives with status
    // 1, but the asker is given 2000.
    pending.AddWithMessage(6, kBase + 7, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 7, 12, 4), 1);
    Receive<S_RES_28_9>(tools::WriteItemStatusReply(9, 6, 1));
    EXPECT_EQ(2000, LastResult());
}

TEST_F(InventoryRequests, AnotherPlayersEquipmentChangeFiresNoEventAndAFailedOneFiresOne)
{
    CActor* talker = g_GameStateTask.FindOrCreatePlayerCharacter(kTalker);
    ASSERT_NE(nullptr, talker);
    // The character exists but is not the own player, so neither 902 nor the refusal 901 is
    // expected.
    Receive<S_NTF_149_1>(tools::WriteEquipmentChangeNotice(static_cast<int32_t>(kTalker), 103, 0, 1, 2));
    EXPECT_TRUE(asker.received.empty());
    // A removal on a character the client does not know fails.
    Receive<S_NTF_149_1>(tools::WriteEquipmentChangeNotice(0x01000099, 103, 0, 1, 2));
    ASSERT_EQ(1u, asker.received.size());
    EXPECT_EQ(901, asker.received.back().nSubId);
}

TEST_F(InventoryRequests, ANoticeOfNineItemsIsDroppedByTheSocket)
{
    std::vector<tools::S_BAG_ITEM_DESC> items(9);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].index = static_cast<uint8_t>(i);
        items[i].count = 1;
        items[i].itemId = 106;
    }
    const Bytes nine = tools::WriteItemGroupNotice(9, items, 2);
    // Passed to the socket rather than to Receive, because the limit of eight is enforced while
    // the socket decodes; Receive would go around it.
    socket.Dispatch(nine.data(), static_cast<int>(nine.size()));
    EXPECT_EQ(0, sink.delivered);
    EXPECT_EQ(0, Inventory().GetSlot(11).nCount);
    // Eight go through and fill their places.
    items.pop_back();
    const Bytes eight = tools::WriteItemGroupNotice(8, items, 2);
    socket.Dispatch(eight.data(), static_cast<int>(eight.size()));
    EXPECT_EQ(1, sink.delivered);
    // Index 7, the last of the eight, lands in slot 11 + 7 = 18.
    EXPECT_EQ(106, Inventory().GetSlot(18).ItemId());
}

// A used item's removal notice (reason 1) starts the item's cooldown group first: a removal the
// count refuses still starts it, and an item whose kind has no group is removed all the same.
TEST_F(InventoryRequests, AUsedItemStartsItsCooldownEvenWhenTheCountIsRefused)
{
    constexpr int32_t kPotion = 106;   // stacks; kind 6, cooldown group 1 of 30 s
    constexpr int32_t kHerb = 107;     // stacks; kind 56, no cooldown group
    constexpr int32_t kRing = 109;     // single; kind 6
    std::string error;
    tools::DataTableSpec itemSpec, kindSpec;
    for (const auto& r : {std::pair<int32_t, int32_t>{kPotion, 6}, {kHerb, 56}, {kRing, 6}}) {
        tools::S_ITEM_ROW_DESC row;
        row.itemId = r.first;
        row.kindId = r.second;
        row.stackable = r.first == kRing ? 0 : 1;
        row.condition = 100;
        itemSpec.rows.push_back(tools::ItemRow(row));
    }
    for (const tools::S_ITEM_KIND_ROW_DESC& k :
         std::vector<tools::S_ITEM_KIND_ROW_DESC>{{6, 0, 0, 1, 30, 60}, {56, 0, 0, 0, 0, 70}})
        kindSpec.rows.push_back(tools::ItemKindRow(k));
    std::vector<uint8_t> items, kinds, master;
    ASSERT_TRUE(tools::WriteDataTable(itemSpec, items, error)) << error;
    ASSERT_TRUE(tools::WriteDataTable(kindSpec, kinds, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0x03433C54u, items}, {0xAF162A77u, kinds}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    // A failed ASSERT returns from the test at once. The destructor still unloads the global
    // registry then, so these tables do not reach later tests.
    struct S_UNLOAD {
        ~S_UNLOAD() { g_DataTableRegistry.Unload(); }
    } unload;
    g_EventBus.Subscribe(kEventItemRemoved, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 903), 1);

    // Event 901 means refused, with the held count unchanged; 903 means removed. The cooldown
    // column follows the reason and the item's kind, not the outcome: the herb row isolates a kind
    // without a group, and the last row a reason other than 1.
    const struct {
        const char* name;
        int32_t itemId, held;
        int16_t count, reason;
        int32_t event, heldAfter;
        float cooldown;
    } cases[] = {
        {"more than the stack holds", kPotion, 2, 3, 1, 901, 2, 30.0f},
        {"a count of 0", kPotion, 2, 0, 1, 901, 2, 30.0f},
        {"two of a single item", kRing, -1, 2, 1, 901, -1, 30.0f},
        {"one used", kPotion, 2, 1, 1, 903, 1, 30.0f},
        {"one used of a kind without a group", kHerb, 2, 1, 1, 903, 1, 0.0f},
        {"one removed for another reason", kPotion, 2, 1, 3, 903, 1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stack and cooldown both have to start afresh: the herb case expects 0 right after a case
        // that left 30 s running.
        Inventory().Clear();
        Inventory().Reset();
        asker.received.clear();
        Put(11, c.itemId, c.held);
        // Page 0 and index 0 address slot 11, which Put has just filled.
        Receive<S_NTF_149_8>(tools::WriteItemRemovalNotice(0, 0, c.count, c.reason));
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(c.event, asker.received.back().nSubId);
        EXPECT_EQ(c.heldAfter, Inventory().GetSlot(11).nCount);
        EXPECT_FLOAT_EQ(c.cooldown, Inventory().GetCooldown(1));
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
