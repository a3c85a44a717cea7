// The trade controller over a trade grid the test fills, with controls the test registers under
// its binding ids in the hub's registry: opening a sale, pricing, buying, the bag record reply,
// the slot card and the enabled and disabled buttons, observing the fills and the request bytes.
#include "Client/Base/InventoryRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TradeRequests.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITradeItemPanel.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "Client/UI/Windows/Trade/TradeController.h"
#include "../../UIManagerTestSupport.h"
#include "../MenuTestSupport.h"
#include "TradeTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using C = CTradeController;

// Register, Entry and Notify all take their ids from here, so a control registered under a row
// number is the one the controller finds when it looks up the same row.
int32_t Binding(int32_t n)
{
    return MakeBindingId(C::kControllerId, n);
}

using tradetest::CFakeTrade;

// What reached the request router, read while the sender's block still lives.
struct S_SENT {
    // The request's own id, followed by the command its reply is to come back as, which travels in
    // the third message parameter.
    int32_t nRequest;
    int32_t nReply;
    CRequestBlock block;
    S_TRADE_POSITION key;   // what the first parameter points to
};
// Kept at file level because RecordRequest is a free function with no access to the fixture; SetUp
// and many tests clear it to count only what follows.
std::vector<S_SENT> s_Sent;
void RecordRequest(const S_TASK_MESSAGE& msg)
{
    // A message without a request block is recorded too, with an empty block and an empty key, so
    // the counts include it.
    S_SENT sent{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}, {}};
    if (const CRequestBlock* block = RequestBlockOf(msg)) {
        sent.block = *block;
        // Only these three requests point to a bag position with their first parameter. An open
        // request holds a player id there and a title request a text, so following either as a
        // position would read the wrong type.
        const bool keyed =
            msg.nSubId == C::REQ_ITEM_RECORD || msg.nSubId == C::REQ_SET_PRICE || msg.nSubId == C::REQ_BUY;
        // The position itself is copied, since the pointer may lead to storage that changes later,
        // such as the fake's current pair, which the next SetCurrentPair overwrites.
        if (keyed && block->Address<S_TRADE_POSITION>(1) != nullptr)
            sent.key = *block->Address<S_TRADE_POSITION>(1);
    }
    s_Sent.push_back(sent);
}

// A sale window of the test, with or without its sale part.
class CSaleWindow : public CUIWindow, public ITradeSaleWindow {
public:
    // The part stays null until a test sets it, which gives a window that implements the sale
    // interface but has no sale part.
    explicit CSaleWindow(int32_t id) : CUIWindow(kTaskClassWindow, id) {}
    CUIElement* GetSalePart() override { return part; }
    CUIElement* part = nullptr;
};

// Puts a fresh controller between two fakes: trade answers its questions about the game, and
// router receives its requests. Tests drive it through Entry, Command or controller->Notify, then
// look at s_Sent, at the fake's fields and at the registered controls.
class TradeControllerTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        // The fake is in place before the controller is constructed and activated, so neither step
        // can reach another source. The former source is kept for TearDown to put back.
        previousSource = SetTradeControllerSource(&trade);
        s_Sent.clear();
        router.onMessage = &RecordRequest;
        controller = new CTradeController();
        controller->Activate();
    }
    void TearDown() override
    {
        // The registry holds plain pointers to the controls of the test, so it is emptied before
        // the controller and the base fixture's objects go away.
        g_UIControllerManager.GetRegistry().Clear();
        delete controller;
        SetTradeControllerSource(previousSource);
        UIManagerFixture::TearDown();
    }

    using S_BINDING_ENTRY = CUIElement::S_BINDING_ENTRY;
    // Fills the entry's values from index 0 and leaves the rest zero, so {code, id} is the same as
    // {code, id, 0, 0}. The entry names no task as its control; tests that need a control pass its
    // class code and id as the first two values. The list must not be longer than anValues.
    int Entry(int32_t n, std::initializer_list<int32_t> values)
    {
        S_BINDING_ENTRY entry{kTaskNone.nClassCode, kTaskNone.nId, Binding(n), {}};
        int k = 0;
        for (int32_t v : values)
            entry.anValues[k++] = v;
        return controller->OnBoundControl(entry);
    }
    // Builds the data message a reply or user command arrives as: w0 to w2 are the first three
    // parameters and status is the last one. In these tests status 1 is a success and 2005 a
    // failure.
    int Command(int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0, TaskPayloadWord w2 = 0,
                TaskPayloadWord status = 0)
    {
        S_TASK_MESSAGE msg(kTaskTradeController, TASK_KIND_DATA, code, w0, w1, w2, 0, 0, 0, status);
        return controller->OnCommand(msg);
    }
    // Makes the control known twice: to the manager as a child, and to the registry under the
    // binding id by which the controller looks it up. The typed pointer comes back so a test can
    // create and keep the control in one line.
    template <class T>
    T* Register(int32_t n, T* control)
    {
        manager.AddChild(control);
        g_UIControllerManager.GetRegistry().Insert(Binding(n), control);
        return control;
    }
    int Requests(int32_t id) const
    {
        int n = 0;
        for (const S_SENT& s : s_Sent)
            n += s.nRequest == id ? 1 : 0;
        return n;
    }
    // Searches from the newest request backwards. The pointer leads into s_Sent, so it holds only
    // until the next request is recorded or the list is cleared.
    const S_SENT* Last(int32_t id) const
    {
        for (auto it = s_Sent.rbegin(); it != s_Sent.rend(); ++it)
            if (it->nRequest == id)
                return &*it;
        return nullptr;
    }

    CFakeTrade trade;
    CTradeController* controller = nullptr;
    // Takes the request router's task id, so the requests the controller sends end up in
    // RecordRequest.
    CTaskProbe router{kTaskRequestRouter};
    ITradeControllerSource* previousSource = nullptr;
};

} // namespace

TEST_F(TradeControllerTest, APriceChangeAsksOnlyForADifferentPriceOfAnOwnItem)
{
    trade.Put(0, 3, 1, 4, 250);
    // Side 1 is the other player's: the same kind of slot, but its price must not be changeable
    // from here.
    trade.Put(1, 5, 2, 6, 90);
    auto* button = Register(0x09, new CUIControl());
    // Starts disabled so that the refresh in the rows that ask nothing shows as the button
    // becoming enabled.
    button->SetDisabled(true);
    const struct {
        uint32_t page, slot;
        int32_t price;
        bool asks;
    } cases[] = {
        {1, 4, 300, true},    // own item, new price
        {1, 4, 250, false},   // the price it already has
        {2, 6, 300, false},   // the other side's item
        {0, 9, 300, false},   // nothing there
    };
    for (const auto& c : cases) {
        // Gives each row its own number in a failure message: 300 + 104 = 404, 250 + 104 = 354,
        // 300 + 204 = 504 and 300 + 9 = 309.
        SCOPED_TRACE(c.price + static_cast<int32_t>(c.page * 100 + c.slot));
        s_Sent.clear();
        // A non-empty pair beforehand, so that finding it empty afterwards proves it was cleared.
        trade.current = S_TRADE_POSITION{5, 5};
        S_TRADE_POSITION position{c.page, c.slot};
        // The command carries the address of the position, not its value, so the local must live
        // until the call returns. The price goes in the second word.
        Command(C::CMD_SET_PRICE, reinterpret_cast<TaskPayloadWord>(&position), c.price);
        ASSERT_EQ(c.asks ? 1 : 0, Requests(C::REQ_SET_PRICE));
        if (c.asks) {
            EXPECT_EQ(C::CMD_PRICE_REPLY, s_Sent[0].nReply);
            EXPECT_EQ(2, s_Sent[0].block.Count());
            EXPECT_TRUE(s_Sent[0].key == position);
            EXPECT_EQ(c.price, s_Sent[0].block.Word(2));
        } else {
            // Nothing asked: the pair and the selection are cleared and the buttons refreshed.
            EXPECT_TRUE(trade.current.IsEmpty());
            EXPECT_EQ(0, controller->GetSelectedPage());
            EXPECT_EQ(0, controller->GetSelectedSlot());
            EXPECT_FALSE(button->IsDisabled());
            // Disabled again, or the next row would pass on the state this one left.
            button->SetDisabled(true);
        }
    }
}

TEST_F(TradeControllerTest, ClearingAPriceAsksForPriceZeroAtTheSlotsBagPosition)
{
    trade.Put(0, 2, 2, 11, 40);
    // The third word is the slot number on the own side. Slot 2 holds the item from bag page 2,
    // slot 11, and that position is what the request must name.
    Command(C::CMD_CLEAR_PRICE, 0, 0, 2);
    const S_SENT* sent = Last(C::REQ_SET_PRICE);
    ASSERT_NE(nullptr, sent);
    EXPECT_TRUE(sent->key == (S_TRADE_POSITION{2, 11}));
    EXPECT_EQ(0, sent->block.Word(2));
    s_Sent.clear();
    // A negative slot means none, and no request may go out for it.
    Command(C::CMD_CLEAR_PRICE, 0, 0, -1);
    EXPECT_TRUE(s_Sent.empty());
}

TEST_F(TradeControllerTest, ABuyClickTakesAPendingPairUntilAllTwentyAreUsed)
{
    trade.Put(1, 4, 1, 7, 60);
    // The fourth value is the slot on the other player's side, here slot 4 with the item of bag
    // position {1, 7}.
    Entry(0x0F, {0, 0, 0, 4});
    const S_SENT* sent = Last(C::REQ_BUY);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(C::CMD_BUY_REPLY, sent->nReply);
    EXPECT_TRUE(sent->key == (S_TRADE_POSITION{1, 7}));
    // The second parameter names the seller, which is player 8 in the fake.
    EXPECT_EQ(trade.other.nId, sent->block.Word(2));
    // The click has moved the slot from state 0 to 2, and that state makes the second click below
    // a pending buy.
    EXPECT_EQ(2, trade.slots[1][4].nState);

    // A pending buy only hides the tooltip; with all pairs in use a new buy sends nothing.
    s_Sent.clear();
    Entry(0x0F, {0, 0, 0, 4});
    EXPECT_TRUE(s_Sent.empty());
    // Fills every entry with a different non-empty position, so AddPendingPair finds no room and
    // returns null for the next buy.
    for (int32_t n = 0; n < ITradeControllerSource::kPairs; ++n)
        trade.pairs[n] = S_TRADE_POSITION{9, static_cast<uint32_t>(n + 1)};
    trade.Put(1, 6, 2, 3, 80);
    Entry(0x0F, {0, 0, 0, 6});
    EXPECT_TRUE(s_Sent.empty());
    // The slot must keep state 0: marking it before the pair was secured would leave it pending
    // with no reply to come.
    EXPECT_EQ(0, trade.slots[1][6].nState);

    // The reply frees the pair again.
    trade.pairs[0] = S_TRADE_POSITION{1, 7};
    // The reply hands back the address of the position it answers, and status 1 reports success.
    // Entry 0 was set to {1, 7} just before, because the loop above had overwritten the pair of
    // the first buy.
    Command(C::CMD_BUY_REPLY, reinterpret_cast<TaskPayloadWord>(&trade.pairs[0]), 0, 0, 1);
    EXPECT_TRUE(trade.pairs[0].IsEmpty());
}

TEST_F(TradeControllerTest, ABuyClickMakesTheBoughtItemTheInventorysComparisonItem)
{
    // The fixture creates only the trade controller, so the inventory's factory is registered here
    // for FindInventoryController to have something to find.
    g_UIControllerManager.RegisterControllerFactory(CInventoryController::kControllerId, MakeInventoryController);
    g_UIControllerManager.RegisterControllers();
    CInventoryController* inventory = FindInventoryController();
    ASSERT_NE(nullptr, inventory);
    inventory->Activate();
    // Without an equipment type the fake makes no tooltip records, and there would be nothing to
    // compare. The type must be set before the clicks.
    trade.recordType = 4;
    trade.Put(1, 4, 1, 7, 60);
    // State 1 makes this an item whose click sends no buy, unlike slot 4 in state 0.
    trade.Put(1, 5, 1, 8, 70, 1);
    // A click on an item that only shows its tooltip compares nothing.
    Entry(0x0F, {0, 0, 0, 5});
    EXPECT_EQ(-1, inventory->GetCompareSlot());
    // The buy click compares the bought item (equipment type 4) with equipment slot 3.
    Entry(0x0F, {0, 0, 0, 4});
    ASSERT_EQ(1, Requests(C::REQ_BUY));
    // Read before the factory is removed and the controllers are registered again, so the final
    // check does not depend on the inventory controller still existing.
    const int32_t compared = inventory->GetCompareSlot();
    g_UIControllerManager.RegisterControllerFactory(CInventoryController::kControllerId, nullptr);
    g_UIControllerManager.RegisterControllers();
    EXPECT_EQ(3, compared);
}

TEST_F(TradeControllerTest, OpeningASaleAsksOnlyForAPlayerCharacter)
{
    // Kinds 1 and 2 count as player characters. The rows 0, 3 and 4 cover both sides of that
    // range.
    const struct {
        int32_t kind;
        bool asks;
    } cases[] = {{1, true}, {2, true}, {0, false}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        s_Sent.clear();
        trade.target = S_TRADE_PLAYER{31, c.kind, {}};
        Command(C::CMD_OPEN_OTHER);
        ASSERT_EQ(c.asks ? 1 : 0, Requests(C::REQ_OPEN));
        if (c.asks) {
            EXPECT_EQ(C::CMD_OPEN_OTHER_REPLY, s_Sent[0].nReply);
            EXPECT_EQ(31, s_Sent[0].block.Word(1));
        }
    }
    s_Sent.clear();
    // With no target selected there is nobody to ask about, while opening the own sale still works
    // because it takes its id from the own player, 7 in the fake.
    trade.target = S_TRADE_PLAYER();
    Command(C::CMD_OPEN_OTHER);
    EXPECT_TRUE(s_Sent.empty());
    Command(C::CMD_OPEN_OWN);
    ASSERT_EQ(1, Requests(C::REQ_OPEN));
    EXPECT_EQ(C::CMD_OPEN_OWN_REPLY, s_Sent[0].nReply);
    EXPECT_EQ(trade.own.nId, s_Sent[0].block.Word(1));
}

// A failed own open closes the sale window (0x02) and marks the sale closing; the next open clears
// the mark and asks again.
TEST_F(TradeControllerTest, AFailedOwnOpenMarksTheSaleClosingAndTheNextOpenClearsIt)
{
    // Shown first, and checked to be so, so that the hidden state after the failed reply can only
    // come from that reply.
    auto* window = Register(0x02, new CUIWindow(kTaskClassWindow, 0x7E02));
    window->Show();
    ASSERT_FALSE(window->IsOwnHidden());
    Command(C::CMD_OPEN_OWN_REPLY, 0, 0, 0, 2005);
    EXPECT_TRUE(controller->IsClosing());
    EXPECT_TRUE(window->IsOwnHidden());
    auto* opener = Register(0x03, new CUIControl());
    // The value 1 makes this a forced notification, which acts as the user's open; the failed
    // reply's mark has to be gone before the new request is sent.
    controller->Notify(Binding(0x03), 1);
    EXPECT_FALSE(controller->IsClosing());
    EXPECT_EQ(1, Requests(C::REQ_OPEN));
    (void)opener;
}

TEST_F(TradeControllerTest, TheBagRecordReplyReachesTheInventoryOnlyForRealBagPositions)
{
    // Takes the inventory controller's task id and collects what the trade controller forwards to
    // it.
    CTaskProbe inventory{kTaskInventoryController};
    // Pages run from 0 to 2 and slots from 0 to 19. The rows test both corners, {0, 0} and {2,
    // 19}, then one step outside on each side: page 3, slot 20, page -1 and slot -1. The last row
    // has a valid position but a status other than 1.
    const struct {
        int32_t page, slot, status;
        bool forwards;
    } cases[] = {
        {0, 0, 1, true},   {2, 19, 1, true},   {1, 7, 1, true},   {3, 0, 1, false},
        {0, 20, 1, false}, {-1, 5, 1, false},  {1, -1, 1, false}, {1, 7, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page * 100 + c.slot);
        // The probe collects across rows, so it is emptied for received[0] to be this row's
        // message.
        inventory.received.clear();
        Command(C::CMD_ITEM_RECORD_REPLY, c.page, c.slot, 0, c.status);
        ASSERT_EQ(c.forwards ? 1 : 0, inventory.Count(0x6001C));
        if (c.forwards) {
            EXPECT_EQ(c.page, static_cast<int32_t>(inventory.received[0].anParam[0]));
            EXPECT_EQ(c.slot, static_cast<int32_t>(inventory.received[0].anParam[1]));
        }
    }
}

TEST_F(TradeControllerTest, TheBagRecordRequestCarriesTheOwnSlotsBagPosition)
{
    trade.Put(0, 8, 2, 17, 10);
    // Slot 8 goes in the third word and comes out as the bag position of its item, page 2, slot
    // 17.
    Command(C::CMD_ITEM_RECORD, 0, 0, 8);
    const S_SENT* sent = Last(C::REQ_ITEM_RECORD);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(C::CMD_ITEM_RECORD_REPLY, sent->nReply);
    EXPECT_TRUE(sent->key == (S_TRADE_POSITION{2, 17}));
}

TEST_F(TradeControllerTest, TheSlotCardShowsThePricedAndTheUnpricedLook)
{
    auto* card = new CUITradeItemPanel();
    manager.AddChild(card);
    auto* cell = new CUISlot();
    auto* ordinal = new CUILabel();
    auto* name = new CUILabel();
    auto* fourth = new CUILabel();
    auto* price = new CUINumberLabel();
    for (CUIElement* part : std::initializer_list<CUIElement*>{cell, ordinal, name, fourth, price})
        card->AddChild(part);
    // The card gets its parts by role, in this order, besides having them as children; a swap here
    // would put the name into another label.
    card->SetParts(cell, ordinal, name, fourth, price);
    trade.Put(0, 1, 1, 1, 70);
    trade.Put(0, 2, 1, 2, 0);
    trade.Put(0, 3, 1, 3, 45);
    // The unpriced slot 2 stands between two priced ones, so the colour and the ordinal must
    // change in both directions on one and the same card.
    const struct {
        int32_t slot;
        uint32_t colour;
        uint32_t price;
        bool ordinalShown;
    } cases[] = {{3, C::kPricedColour, 45, true}, {2, C::kUnpricedColour, 0, false}, {1, C::kPricedColour, 70, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        // Hidden before each row, so that its being visible afterwards is the work of the entry.
        card->Hide();
        // The first two values name the card by class code and id, the third is the slot on the
        // own side.
        Entry(0x06, {card->GetClassCode(), card->GetId(), c.slot, 0});
        EXPECT_TRUE(card->IsVisible());
        EXPECT_EQ(c.colour, name->GetControlColour().ToArgb());
        EXPECT_EQ(c.colour, price->GetControlColour().ToArgb());
        EXPECT_STREQ(L"Lamp", name->GetText());
        EXPECT_EQ(c.ordinalShown, ordinal->GetText()[0] != L'\0');
    }
    // No slot: the card stays hidden.
    Entry(0x06, {card->GetClassCode(), card->GetId(), -1, 0});
    // The last row left the card shown, so this also proves that an entry without a slot hides it.
    EXPECT_FALSE(card->IsVisible());
}

TEST_F(TradeControllerTest, NotifiesEnableDisableAndToggleByBinding)
{
    // The odd rows from 0x09 to 0x0F enable their control, the even ones from 0x0A to 0x10 disable
    // it.
    const struct {
        int32_t n;
        bool disabled;
    } cases[] = {{0x09, false}, {0x0B, false}, {0x0D, false}, {0x0F, false},
                 {0x0A, true},  {0x0C, true},  {0x0E, true},  {0x10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        auto* control = Register(c.n, new CUIControl());
        // Starts in the opposite state, so a notification that did nothing would fail the row.
        control->SetDisabled(!c.disabled);
        controller->Notify(Binding(c.n), 0);
        EXPECT_EQ(c.disabled, control->IsDisabled());
    }
    // Row 0x01 flips visibility instead of setting it, hence two calls: the first hides the
    // control, the second shows it again.
    auto* toggled = Register(0x01, new CUIControl());
    toggled->Show();
    controller->Notify(Binding(0x01), 0);
    EXPECT_FALSE(toggled->IsVisible());
    controller->Notify(Binding(0x01), 0);
    EXPECT_TRUE(toggled->IsVisible());
}

TEST_F(TradeControllerTest, ASuccessfulOpenOfAnotherPlayersSaleShowsItsOfferWindow)
{
    auto* offer = Register(0x11, new CUIWindow(kTaskClassWindow, 0x7E11));
    offer->Hide();
    // The failed reply comes first, while the window is still hidden; after the successful one it
    // could no longer show that a failure opens nothing.
    Command(C::CMD_OPEN_OTHER_REPLY, 0, 0, 0, 2005);
    EXPECT_FALSE(offer->IsVisible());
    Command(C::CMD_OPEN_OTHER_REPLY, 0, 0, 0, 1);
    EXPECT_TRUE(offer->IsVisible());
}

TEST_F(TradeControllerTest, TheSaleEntriesShowAndCloseTheirWindows)
{
    const int32_t rows[] = {0x16, 0x17, 0x1A, 0x1C};
    CUIWindow* windows[4] = {};
    // The row number also makes the window ids distinct: row 0x16 gets 0x7E16.
    for (int k = 0; k < 4; ++k)
        windows[k] = Register(rows[k], new CUIWindow(kTaskClassWindow, 0x7E00 + rows[k]));
    // Entries that close windows start with all four shown, so the ones left open stand out: 0x01
    // and 0x02 leave only row 0x16, and 0x1A leaves 0x16 and 0x1C. Entry 0x08 starts with all
    // hidden and must show row 0x16 alone.
    const struct {
        int32_t entry;
        bool shownBefore;
        bool shownAfter[4];   // the windows of rows 0x16, 0x17, 0x1A, 0x1C
    } cases[] = {
        {0x01, true, {true, false, false, false}},
        {0x02, true, {true, false, false, false}},
        {0x08, false, {true, false, false, false}},
        {0x1A, true, {true, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        for (CUIWindow* w : windows)
            w->SetVisible(c.shownBefore);
        Entry(c.entry, {0, 0, 0, 0});
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.shownAfter[k], windows[k]->IsVisible()) << rows[k];
    }
    // The hub's first fill of a newly bound window is not forced: it neither shows nor closes it.
    windows[0]->Hide();
    windows[1]->Show();
    // The value 0 is the unforced case; the sound test below passes 1 to the same rows and expects
    // them to open and close.
    controller->Notify(Binding(0x16), 0);
    controller->Notify(Binding(0x17), 0);
    EXPECT_FALSE(windows[0]->IsVisible());
    EXPECT_TRUE(windows[1]->IsVisible());
}

// At file level because the sound player is a plain function that cannot reach the fixture.
std::vector<int> s_Sounds;
void RecordSound(int soundId)
{
    s_Sounds.push_back(soundId);
}

TEST_F(TradeControllerTest, TheSaleWindowsOpenAndCloseWithTheirWindowSounds)
{
    s_Sounds.clear();
    services.SetSoundPlayer(&RecordSound);
    auto* opened = Register(0x16, new CUIWindow(kTaskClassWindow, 0x7E16));
    auto* closed = Register(0x17, new CUIWindow(kTaskClassWindow, 0x7E17));
    // Each window starts in the opposite state, so both notifications cause a real change and with
    // it a sound.
    opened->Hide();
    closed->Show();
    ResetUISoundFlags();
    controller->Notify(Binding(0x16), 1);
    // Reset before each step, so that the flags set by the opening sound cannot affect the closing
    // one.
    ResetUISoundFlags();
    controller->Notify(Binding(0x17), 1);
    // The recorder is taken out before the checks, so nothing that happens during teardown is
    // recorded.
    services.SetSoundPlayer(nullptr);
    EXPECT_TRUE(opened->IsVisible());
    EXPECT_FALSE(closed->IsVisible());
    EXPECT_EQ(s_Sounds, (std::vector<int>{UI_SOUND_WINDOW_OPEN, UI_SOUND_WINDOW_CLOSE}));
}

TEST_F(TradeControllerTest, OnlyAWindowWithItsSalePartClosesTheOtherOffer)
{
    auto* withPart = new CSaleWindow(0x7E21);
    manager.AddChild(withPart);
    withPart->part = new CUIControl();
    withPart->AddChild(withPart->part);
    auto* withoutPart = new CSaleWindow(0x7E22);
    manager.AddChild(withoutPart);
    auto* plain = new CUIControl();
    manager.AddChild(plain);
    // Two ways of having no sale part: a window with the sale interface that returns null, and a
    // control without the interface. Neither may send a request or clear the other side.
    for (CUIElement* e : std::initializer_list<CUIElement*>{withoutPart, plain}) {
        Entry(0x0C, {e->GetClassCode(), e->GetId()});
        EXPECT_TRUE(s_Sent.empty());
        EXPECT_EQ(0, trade.cleared[1]);
    }
    Entry(0x0C, {withPart->GetClassCode(), withPart->GetId()});
    EXPECT_EQ(1, Requests(C::REQ_CLOSE_OTHER));
    // The fake counts ClearSide calls, so 1 means the other side was cleared exactly once, and
    // only for the window with its part.
    EXPECT_EQ(1, trade.cleared[1]);
}

TEST_F(TradeControllerTest, TheSaleTitleEditSendsTheTitleRequest)
{
    auto* edit = new CUIEditBox();
    manager.AddChild(edit);
    ASSERT_TRUE(edit->Create(40));
    // Longer than the ten characters the sale title keeps, so the request shows the cut.
    edit->SetEditText(L"Cheap lamps for all");
    Entry(0x14, {edit->GetClassCode(), edit->GetId(), 0, 0});
    const S_SENT* sent = Last(C::REQ_TITLE);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(C::CMD_TITLE_REPLY, sent->nReply);
    // The first ten characters of the edit text, counting the space. The block holds an address
    // that is read here after Entry has returned, so the text must outlive the call.
    EXPECT_STREQ(L"Cheap lamp", sent->block.Address<wchar_t>(1));
}

}  // namespace CALYXO_TEST_FILE
