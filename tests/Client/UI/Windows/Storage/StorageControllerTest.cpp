// The storage controller over a storage the test fills, with controls the test registers under
// its binding ids in the hub's registry: the drags and drops and their requests, the quantity
// dialog, the money buttons, the sort, the replies and their sounds, the failures and the tooltip.
#include "Client/Base/RequestBlock.h"
#include "Client/Base/StorageRequests.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Storage/StorageController.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"
#include "../../UIManagerTestSupport.h"
#include "../FakeTooltipRecord.h"
#include "../MenuTestSupport.h"
#include "../Tooltip/ItemTooltipTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using C = CStorageController;
constexpr int32_t kId = C::kControllerId;
// The fake source reports this keeper, and the tests expect it back as the first word of the
// requests that name a keeper.
constexpr int32_t kKeeper = 77;

// Joins the controller id and a control number into the id the registry uses; number 0x33 gives
// the 0x10033 named in the tests below.
int32_t Binding(int32_t n)
{
    return MakeBindingId(kId, n);
}

using CRecord = CFakeTooltipRecord;

// Fifty slots and two purses held in public fields. A test changes them directly and then sends
// the controller a command or binding entry, since nothing here notifies the controller of a
// change.
class CFakeStorage : public IStorageControllerSource {
public:
    CFakeStorage()
    {
        for (S_INVENTORY_SLOT_VIEW& s : slots)
            s = S_INVENTORY_SLOT_VIEW();
    }
    // Replaces the whole slot, so an equipment class has to be set after this call. The icon is
    // the item id plus 100: item 7 shows icon 107. With infoState 0 a hover asks for the details
    // first, with 1 they count as present.
    void Put(int32_t slot, int32_t itemId, int32_t count, int32_t infoState = 1)
    {
        S_INVENTORY_SLOT_VIEW& s = slots[slot];
        s = S_INVENTORY_SLOT_VIEW();
        s.nCount = count;
        s.nInfoState = infoState;
        s.bHasItem = true;
        s.item.nItemId = itemId;
        s.item.nIconId = itemId + 100;
        std::wcsncpy(s.item.szName, L"Herb", S_INVENTORY_ITEM::kNameUnits);
    }
    bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) override
    {
        // Slots run from 0 to 49. Outside that range the view is left untouched and the result is
        // false.
        if (slot < 0 || slot >= 50)
            return false;
        out = slots[slot];
        return true;
    }
    bool IsOpen() override { return open; }
    int32_t GetKeeperId() override { return kKeeper; }
    int32_t GetChangedSlot() override { return changed; }
    uint32_t GetStoredMoney() override { return stored; }
    uint32_t GetCarriedMoney() override { return carried; }
    // This and the other checks ignore their arguments and share one answer; the default 1 lets
    // the request go out.
    int32_t CheckDeposit(int32_t, int32_t, int32_t) override { return check; }
    int32_t CheckDepositAuto(int32_t) override { return check; }
    int32_t CheckWithdraw(int32_t, int32_t, int32_t) override { return check; }
    int32_t CheckWithdrawAuto(int32_t) override { return check; }
    int32_t CheckMove(int32_t, int32_t, int32_t) override { return check; }
    int32_t CheckMoneyDeposit(uint32_t) override { return check; }
    int32_t CheckMoneyWithdraw(uint32_t) override { return check; }
    bool SortSlots(uint8_t* order) override
    {
        // Writes just the first byte of the order, which is enough for tests that look at the sort
        // request and not at the resulting arrangement.
        order[0] = 1;
        return true;
    }
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t slot) override
    {
        // No record for an empty slot or one out of range. Otherwise the record carries the item
        // id and equipment class, the two values the tooltip tests vary.
        if (slot < 0 || slot >= 50 || !slots[slot].bHasItem)
            return nullptr;
        const S_INVENTORY_ITEM& item = slots[slot].item;
        return std::make_unique<CRecord>(static_cast<uint32_t>(item.nItemId), item.nEquipClass);
    }
    int GetTooltipCompare() override { return 0; }

    S_INVENTORY_SLOT_VIEW slots[50];
    bool open = true;
    int32_t changed = 0;
    uint32_t stored = 100;
    uint32_t carried = 100;
    int32_t check = 1;
};

// An item window of the tooltip popup that counts what it was asked to build.
class CCountingItemWindow : public CUIControl, public ITooltipItemWindow {
public:
    // The frame and title are plain controls, there so that the popup gets real elements from
    // GetFrame and GetTitleLabel.
    CCountingItemWindow()
    {
        m_pFrame = new CUIControl();
        m_pTitle = new CUIControl();
        AddChild(m_pFrame);
        AddChild(m_pTitle);
    }
    CUIElement* GetWindow() override { return this; }
    CUIElement* GetFrame() override { return m_pFrame; }
    CUIElement* GetTitleLabel() override { return m_pTitle; }
    float FitTitleLabel() override { return 0.0f; }
    void BuildBody(const ITooltipItemRecord& item) override { Built(item, bodies); }
    void BuildEquipmentBody(const ITooltipItemRecord& item, const ITooltipItemRecord*,
                            const ITooltipItemRecord*) override
    {
        Built(item, equipmentBodies);
    }
    void BuildNameOnly(const ITooltipItemRecord& item) override { Built(item, names); }

    int names = 0;
    int bodies = 0;
    int equipmentBodies = 0;
    uint32_t lastItem = 0;

private:
    // Common end of the three build calls: raises the counter it was handed, notes the item and
    // gives the frame a fixed 40 by 20 size, so the layout does not depend on text.
    void Built(const ITooltipItemRecord& item, int& counter)
    {
        ++counter;
        lastItem = item.GetItemId();
        m_pFrame->SetSize(CUIPoint(40.0f, 20.0f));
    }

    CUIControl* m_pFrame = nullptr;
    CUIControl* m_pTitle = nullptr;
};

// Counting item windows (window A is the first made), records of their id, nothing worn.
class CTooltipSources : public ITooltipSources {
public:
    ITooltipItemWindow* CreateItemWindow(float, int32_t, int32_t) override
    {
        auto* window = new CCountingItemWindow();
        // Later windows do not replace the first, so windowA stays the one whose counters the
        // tests read.
        if (windowA == nullptr)
            windowA = window;
        return window;
    }
    ITooltipSkillWindow* CreateSkillWindow(float, int32_t, int32_t) override
    {
        return new itemtiptest::CEmptySkillWindow();
    }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        return std::make_unique<CRecord>(itemId, 0);
    }
    const ITooltipItemRecord* GetWornItem(int32_t, int32_t* state) override
    {
        *state = 0;
        return nullptr;
    }
    bool HasSkill(uint32_t) override { return false; }

    CCountingItemWindow* windowA = nullptr;
};

// What reached the request router, read while the sender's block still lives.
struct S_SENT {
    int32_t nRequest;
    // The third parameter word of a request holds the command code under which the reply is to
    // come back.
    int32_t nReply;
    // A copy of the block, readable after the sender's own is gone. Address parameters inside it
    // are copied as addresses, not with what they point to.
    CRequestBlock block;
};
// Shared by the tests of this file, hence cleared in SetUp and again in Open.
std::vector<S_SENT> s_Sent;
// Installed as the router probe's message hook. A message without a block is still recorded, with
// an empty block.
void RecordRequest(const S_TASK_MESSAGE& msg)
{
    S_SENT sent{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}};
    if (const CRequestBlock* block = RequestBlockOf(msg))
        sent.block = *block;
    s_Sent.push_back(sent);
}

// Records messages and sounds in place of showing or playing them. Entry i of messages belongs to
// entry i of kinds.
class CMessageServices : public CUIManagerServices {
public:
    using CUIManagerServices::CUIManagerServices;
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        messages.push_back(text != nullptr ? text : L"");
        kinds.push_back(kind);
        return 1;
    }
    void PlaySound(int id) override { sounds.push_back(id); }
    std::vector<std::wstring> messages;
    std::vector<int> kinds;
    std::vector<int> sounds;
};

// Text n of table 3 reads "t3:n"; result code c names text c - 2000 of table 4 ("t4:<c - 2000>").
bool LoadTexts()
{
    if (!LoadTestTable(3, 600, {}) || !LoadTestTable(4, 1200, {}))
        return false;
    std::vector<tools::TextIndexRecord> index;
    // Covers codes 2000 to 3199, which map to texts 0 to 1199 and so fit the 1200 texts loaded for
    // table 4. Code 3090 names text 1090.
    for (int c = 2000; c < 3200; ++c)
        index.push_back({c, c - 2000, 2});
    LoadTextIndexImage(tools::WriteTextIndex(index));
    return true;
}

// Puts the controller between a fake storage and a recording router. Tests act through Entry for
// control input and Command for messages and replies, then read s_Sent, the messages and the
// controller's state.
class StorageControllerTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        // The service and source setters return what was installed before; TearDown puts both back
        // so that later tests do not reach this fixture's members.
        previousServices = SetUIServices(&messages);
        ASSERT_TRUE(LoadTexts());
        previousSource = SetStorageControllerSource(&storage);
        s_Sent.clear();
        router.onMessage = &RecordRequest;
        // Created after the texts, services and source are in place, so whatever it reads from its
        // start on comes from the fakes.
        controller = new CStorageController();
        controller->Activate();
    }
    void TearDown() override
    {
        // The registry holds plain pointers to the test's controls, so it is emptied before the
        // controller and the base fixture's objects go away.
        g_UIControllerManager.GetRegistry().Clear();
        delete controller;
        SetStorageControllerSource(previousSource);
        SetUIServices(previousServices);
        UnloadTextTable3();
        UnloadTextTable4();
        UnloadTextIndex();
        UIManagerFixture::TearDown();
    }

    using S_BINDING_ENTRY = CUIElement::S_BINDING_ENTRY;
    // Delivers a binding entry as if control n had sent it. Values fill anValues from index 0 and
    // the rest stay 0, so {0, 0, 0, 3} puts 3 in the fourth value. The list must not be longer
    // than that array.
    int Entry(int32_t n, std::initializer_list<int32_t> values, int32_t ownerClass = 0, int32_t ownerId = 0)
    {
        S_BINDING_ENTRY entry{ownerClass, ownerId, Binding(n), {}};
        int k = 0;
        for (int32_t v : values)
            entry.anValues[k++] = v;
        return controller->OnBoundControl(entry);
    }
    int Command(int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0, TaskPayloadWord w2 = 0,
                TaskPayloadWord w3 = 0, TaskPayloadWord result = 0)
    {
        // The result sits in the seventh payload word, behind two zero words, which is where the
        // reply handlers find it.
        S_TASK_MESSAGE msg(kTaskStorageController, TASK_KIND_DATA, code, w0, w1, w2, w3, 0, 0, result);
        return controller->OnCommand(msg);
    }
    // Starts a drag that names this controller as its origin, as if the player had picked up count
    // items from the slot. A drop is then simulated with Entry(0x02, ...).
    void Drag(int32_t kind, int32_t slot, int32_t count)
    {
        manager.SetDrag(g_UIImageTable.GetImage(414), kind, slot, count, kTaskStorageController.nClassCode, kId);
    }
    template <class T>
    T* Register(int32_t n, T* control)
    {
        // The control needs both places: the manager's tree as its parent, and the registry so
        // that the controller finds it by binding id.
        manager.AddChild(control);
        g_UIControllerManager.GetRegistry().Insert(Binding(n), control);
        return control;
    }
    CUIIconSlot* IconSlot(int32_t n)
    {
        auto* slot = new CUIIconSlot();
        // Created before it is registered, because the tests use the slot's inner button straight
        // away.
        EXPECT_TRUE(slot->Create());
        return Register(n, slot);
    }
    // Counts the recorded requests of one kind; requests of other kinds do not disturb the result.
    int Requests(int32_t id) const
    {
        int n = 0;
        for (const S_SENT& s : s_Sent)
            n += s.nRequest == id ? 1 : 0;
        return n;
    }
    void Open()
    {
        Command(C::CMD_OPEN);
        // Drops whatever opening sent, so that s_Sent[0] is the first request caused by the test's
        // own action.
        s_Sent.clear();
    }
    // A number box that the confirm entry names by its task address.
    CUINumberEditBox* QuantityBox(int32_t value)
    {
        auto* box = new CUINumberEditBox();
        manager.AddChild(box);
        EXPECT_TRUE(box->CreateNumber(4));
        // The range reaches below 0 and far above the stack of 20, so the box itself accepts the 0
        // and 21 that the controller has to refuse.
        box->SetRange(-5, 1000);
        box->SetInt(value);
        return box;
    }

    // Built on the base fixture's manager, which exists already because base classes are
    // constructed before members.
    CMessageServices messages{manager};
    CFakeStorage storage;
    CStorageController* controller = nullptr;
    CTaskProbe router{kTaskRequestRouter};
    IUIServices* previousServices = nullptr;
    IStorageControllerSource* previousSource = nullptr;
};

} // namespace

TEST_F(StorageControllerTest, OpenTakesTheKeeperAndCloseRequestWaitsForTheNotice)
{
    Open();
    EXPECT_EQ(kKeeper, controller->GetKeeperId());
    // Entry 0x00 asks to close. The keeper stays known until the close command arrives, which the
    // checks before and after CMD_CLOSE tell apart.
    Entry(0x00, {});
    ASSERT_EQ(1, Requests(kStorageRequestClose));
    EXPECT_EQ(C::CMD_CLOSE_REPLY, s_Sent[0].nReply);
    EXPECT_EQ(kKeeper, s_Sent[0].block.Word(1));
    EXPECT_TRUE(controller->IsCloseRequestPending());
    EXPECT_EQ(kKeeper, controller->GetKeeperId());
    Command(C::CMD_CLOSE);
    EXPECT_EQ(0, controller->GetKeeperId());
}

TEST_F(StorageControllerTest, DroppingAStackOnItsOwnSlotOnlyEndsTheDrag)
{
    Open();
    storage.Put(3, 7, 20);
    Drag(C::DRAG_STORAGE_STACK, 3, 20);
    // The fourth value of entry 0x02 is the slot dropped on, here the same slot 3 the drag came
    // from.
    Entry(0x02, {0, 0, 0, 3});
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_FALSE(manager.IsDragging());
    EXPECT_EQ(0, controller->GetSlotFlags(3));
}

TEST_F(StorageControllerTest, MovingPartOfAStackPredictsBothSlotsAndSendsTheMove)
{
    Open();
    storage.Put(3, 7, 20);
    Drag(C::DRAG_STORAGE_PART, 3, 5);
    // Drops 5 of the 20 items on the empty slot 4. The request carries keeper, source slot, target
    // slot and count in words 1 to 4.
    Entry(0x02, {0, 0, 0, 4});
    ASSERT_EQ(1, Requests(kStorageRequestMove));
    EXPECT_EQ(kKeeper, s_Sent[0].block.Word(1));
    EXPECT_EQ(3, s_Sent[0].block.Word(2));
    EXPECT_EQ(4, s_Sent[0].block.Word(3));
    EXPECT_EQ(5, s_Sent[0].block.Word(4));
    // The result is shown before any reply: 20 - 5 = 15 stay in slot 3 and 5 appear in slot 4. The
    // fake storage itself is unchanged, so these numbers come from the controller's preview.
    EXPECT_EQ(15, controller->GetPreviewCount(3));
    EXPECT_EQ(5, controller->GetPreviewCount(4));
    EXPECT_EQ(C::SLOT_PENDING | C::SLOT_PREVIEW, controller->GetSlotFlags(4));
    EXPECT_FALSE(manager.IsDragging());
}

// In the list presentation a previewed slot's row draws the previewed item's icon, the same UI
// image an icon slot draws for it, and the moved stack's count and name.
TEST_F(StorageControllerTest, ListRowsOfPreviewedSlotsDrawThePreviewedIcon)
{
    auto* list = Register(0x3D, new CUIListView());
    // Notifying binding 0x3D attaches the controller's row source to the list and fills it with
    // one row for each of the 50 slots.
    controller->Notify(Binding(0x3D), 0);
    CUIKeyedEntrySource& rows = controller->GetListSource();
    ASSERT_EQ(list->GetDataSource(), &rows);
    ASSERT_EQ(rows.GetCount(), 50);
    // Slot n is bound to 0x01 + n. The list is entered under the ids of slots 3 and 4 so that a
    // refresh of those slots also reaches their rows.
    g_UIControllerManager.GetRegistry().Insert(Binding(0x01 + 3), list);
    g_UIControllerManager.GetRegistry().Insert(Binding(0x01 + 4), list);
    // A second control under the same id as the list: one refresh of slot 4 has to update the row
    // and the icon cell alike.
    CUIIconSlot* cell = IconSlot(0x01 + 4);
    Open();
    storage.Put(3, 7, 20);
    Drag(C::DRAG_STORAGE_PART, 3, 5);
    Entry(0x02, {0, 0, 0, 4});
    ASSERT_EQ(1, Requests(kStorageRequestMove));
    ASSERT_EQ(107, controller->GetPreviewIcon(4));
    const struct {
        int32_t slot;
        int32_t count;
        const wchar_t* name;
    } cases[] = {{3, 15, L""}, {4, 5, L"Herb"}};
    // The source row keeps its icon with the remaining 15 and no name, while the target row takes
    // icon, count 5 and name of the moved part.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const CUIKeyedEntrySource::S_ENTRY* row = rows.FindEntryByKey(c.slot);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nCustom, 1);
        EXPECT_EQ(row->nOwnImage, 107);
        int32_t style = 0;
        // The cell image is the item icon counted from image 414, so icon 107 is image 521.
        EXPECT_EQ(rows.GetCell(c.slot, 0, &style), 414 + 107);
        EXPECT_EQ(row->nOwnNumber, c.count);
        EXPECT_STREQ(row->awcText, c.name);
        // Both rows are disabled as long as the move waits for its reply.
        EXPECT_EQ(row->nEnabled, 0);
    }
    EXPECT_EQ(static_cast<CUIIconButton*>(cell->GetButton())->GetItemIconId(), 107);
}

TEST_F(StorageControllerTest, QuantityDialogOpensOnlyForStacksAndDragsWhatItConfirms)
{
    Open();
    storage.Put(1, 7, 1);
    // The third value is the slot. A single item has nothing to split, so no dialog opens for it.
    Entry(0x10, {0, 0, 1, 0, 0, 50, 60});
    EXPECT_EQ(-1, controller->GetQuantitySlot());

    storage.Put(2, 7, 20);
    struct S_CASE {
        int32_t n;
        bool drags;
        // With 20 items in the slot, 0 and 21 are out of range and start no drag, 20 drags the
        // whole stack and 7 drags a part.
        int32_t kind;
    } cases[] = {{0, false, 0}, {21, false, 0}, {20, true, C::DRAG_STORAGE_STACK}, {7, true, C::DRAG_STORAGE_PART}};
    CUINumberEditBox* box = QuantityBox(0);
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.n);
        // Ends the drag a previous case may have left, which would otherwise make IsDragging true
        // for a refused amount.
        manager.CancelDrag();
        Entry(0x10, {0, 0, 2, 0, 0, 50, 60});
        ASSERT_EQ(2, controller->GetQuantitySlot());
        box->SetInt(c.n);
        // The confirm entry carries the box's class code and id in place of the number; the
        // controller finds the box through them and reads the amount itself.
        Entry(0x06, {box->GetClassCode(), box->GetId()});
        // The dialog's slot is released whether or not the amount was accepted.
        EXPECT_EQ(-1, controller->GetQuantitySlot());
        EXPECT_EQ(c.drags, manager.IsDragging());
        if (c.drags) {
            EXPECT_EQ(c.kind, manager.GetDragInfo().nKind);
            EXPECT_EQ(c.n, manager.GetDragInfo().nCount);
        }
    }
}

TEST_F(StorageControllerTest, SlotsFromCommandWordsOutsideTheStorageOpenNothing)
{
    Open();
    storage.Put(0, 7, 20);
    CUIPoint where(10.0f, 10.0f);
    // Just below the first slot, just past the last one, and the largest 32-bit value.
    for (TaskPayloadWord slot : {TaskPayloadWord{-1}, TaskPayloadWord{50}, TaskPayloadWord{0x7FFFFFFF}}) {
        SCOPED_TRACE(slot);
        // The slot is the second word and the fourth is the address of a point, which stays alive
        // because where is a local of the test.
        Command(C::CMD_OPEN_QUANTITY, 0, slot, 0, reinterpret_cast<TaskPayloadWord>(&where));
        EXPECT_EQ(-1, controller->GetQuantitySlot());
        Command(C::CMD_WITHDRAW_AUTO, 0, slot);
        EXPECT_TRUE(s_Sent.empty());
    }
    // The same command with slot 0 does open the dialog, so the refusals above come from the slot
    // number and not from the other words.
    Command(C::CMD_OPEN_QUANTITY, 0, 0, 0, reinterpret_cast<TaskPayloadWord>(&where));
    EXPECT_EQ(0, controller->GetQuantitySlot());
}

TEST_F(StorageControllerTest, SortIsRefusedWhileASlotIsPending)
{
    Open();
    storage.Put(0, 7, 20);
    auto* sortButton = Register(0x45, new CUITextButton());
    // An unanswered move from slot 0 to slot 1 leaves both slots pending, which is the state the
    // sort has to refuse.
    Drag(C::DRAG_STORAGE_PART, 0, 5);
    Entry(0x02, {0, 0, 0, 1});
    // Removes the move request, so that after its reply the sort is found at s_Sent[0].
    s_Sent.clear();
    Entry(0x15, {});
    EXPECT_EQ(0, Requests(kStorageRequestSort));
    EXPECT_TRUE(sortButton->IsDisabled());

    // After the move's reply the sort goes out with all slots pending.
    Command(C::CMD_MOVE_REPLY, 0, 1, 5, 0, 1);
    Entry(0x15, {});
    ASSERT_EQ(1, Requests(kStorageRequestSort));
    // Words 1 and 2 are 0 and 50, matching the 50 slots, and word 3 is the address of the order
    // bytes. The recorded block holds just that address, so the test checks it for null and does
    // not read through it.
    EXPECT_EQ(0, s_Sent[0].block.Word(1));
    EXPECT_EQ(50, s_Sent[0].block.Word(2));
    EXPECT_NE(nullptr, s_Sent[0].block.Address<uint8_t>(3));
    EXPECT_TRUE(controller->IsAnySlotPending());
    // A single successful sort reply releases the pending state of all the slots at once.
    Command(C::CMD_SORT_REPLY, 0, 0, 0, 0, 1);
    EXPECT_FALSE(controller->IsAnySlotPending());
}

TEST_F(StorageControllerTest, MoveReplyPlaysTheDropSoundWhateverTheResultAndTheDepositOnlyOnSuccess)
{
    Open();
    struct S_CASE {
        int32_t command;
        int32_t result;
        bool sound;
    } cases[] = {{C::CMD_MOVE_REPLY, 1, true},     {C::CMD_MOVE_REPLY, 3000, true},
                 {C::CMD_DEPOSIT_REPLY, 1, true},  {C::CMD_DEPOSIT_REPLY, 3000, false},
                 {C::CMD_WITHDRAW_REPLY, 1, true}, {C::CMD_WITHDRAW_REPLY, 3000, false}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.command);
        SCOPED_TRACE(c.result);
        // Sounds pile up across commands, so each case starts from an empty list.
        messages.sounds.clear();
        Command(c.command, 11, 1, 1, 0, c.result);
        int drops = 0;
        // Only sound 129 is counted; a failed reply may play others without affecting the result.
        for (int id : messages.sounds)
            drops += id == 129 ? 1 : 0;
        EXPECT_EQ(c.sound ? 1 : 0, drops);
    }
}

TEST_F(StorageControllerTest, MoneyButtonsFollowTheLimitsOfBothPurses)
{
    auto* withdraw = Register(0x3B, new CUITextButton());
    auto* deposit = Register(0x3C, new CUITextButton());
    // A button needs money on its paying side and room on the receiving side. Carrying 999999999
    // blocks the withdrawal, storing that much blocks the deposit, and an empty purse blocks the
    // button that takes from it.
    struct S_CASE {
        uint32_t stored, carried;
        bool withdrawEnabled, depositEnabled;
    } cases[] = {
        {100, 100, true, true},
        {100, 999999999u, false, true},
        {999999999u, 100, true, false},
        {0, 100, false, true},
        {100, 0, true, false},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.stored);
        SCOPED_TRACE(c.carried);
        storage.stored = c.stored;
        storage.carried = c.carried;
        // Changing the fake's purses does not reach the buttons by itself; Notify makes the
        // controller set each one again from the current amounts.
        controller->Notify(Binding(0x3B), 0);
        controller->Notify(Binding(0x3C), 0);
        EXPECT_EQ(c.withdrawEnabled, !withdraw->IsDisabled());
        EXPECT_EQ(c.depositEnabled, !deposit->IsDisabled());
    }
}

TEST_F(StorageControllerTest, AFailureAfterTheCloseClosesTheViewSilently)
{
    Open();
    storage.open = false;
    // 3090 is a failure code that does have a text, so an empty message list shows that the closed
    // storage kept it quiet.
    Command(C::CMD_MOVE_REPLY, 0, 1, 1, 0, 3090);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(0, controller->GetKeeperId());

    // While open the same failure shows text 486 followed by the code's own text.
    Open();
    storage.open = true;
    Command(C::CMD_MOVE_REPLY, 0, 1, 1, 0, 3090);
    ASSERT_EQ(1u, messages.messages.size());
    // Table 3's text 486 comes first, then text 3090 - 2000 = 1090 of table 4, joined without a
    // separator into one message.
    EXPECT_EQ(L"t3:486t4:1090", messages.messages[0]);
}

TEST_F(StorageControllerTest, FullBagAndFullStorageShowTheirOwnTextAndSilentCodesNothing)
{
    Open();
    // Codes 2018 and 3082 show texts 18 and 1082 alone, without the general text in front. 3080
    // and 2004 add nothing, so four replies leave two messages.
    for (int32_t code : {2018, 3082, 3080, 2004}) {
        SCOPED_TRACE(code);
        Command(C::CMD_DEPOSIT_AUTO_REPLY, 11, 0, 0, 0, code);
    }
    ASSERT_EQ(2u, messages.messages.size());
    EXPECT_EQ(L"t4:18", messages.messages[0]);
    EXPECT_EQ(L"t4:1082", messages.messages[1]);
}

TEST_F(StorageControllerTest, AControlOn10033AlwaysShowsAnEmptySlot)
{
    // Slot 0 is filled so that a control wrongly showing a real slot would end up with icon 107
    // and not 0.
    storage.Put(0, 7, 20);
    CUIIconSlot* slot = IconSlot(0x33);
    auto* button = static_cast<CUIIconButton*>(slot->GetButton());
    // Gives the button an icon beforehand, so the 0 below proves that Notify cleared it and not
    // that it was empty from the start.
    button->SetItemIcon(5, 3, 0, 0, false);
    controller->Notify(Binding(0x33), 0);
    EXPECT_EQ(0, button->GetItemIconId());
}

// A list view on 0x10033 gets the entry of key 50, one past the last slot, as a plain empty row
// in the normal state, whatever it showed before; the slots' rows keep what they show.
TEST_F(StorageControllerTest, AListViewOn10033AlwaysGetsAnEmptyEntry)
{
    storage.Put(0, 7, 20);
    auto* list = Register(0x3D, new CUIListView());
    controller->Notify(Binding(0x3D), 0);
    CUIKeyedEntrySource& rows = controller->GetListSource();
    ASSERT_EQ(list->GetDataSource(), &rows);
    g_UIControllerManager.GetRegistry().Insert(Binding(0x01), list);
    // Fills the row of slot 0, which must still show its item and count of 20 after the empty
    // entry is added.
    controller->Notify(Binding(0x01), 0);
    // This second list view is given no source of its own here. The entry for key 50 is looked for
    // in the controller's shared row source.
    Register(0x33, new CUIListView());
    for (const char* why : {"first fill", "after the entry showed something"}) {
        SCOPED_TRACE(why);
        controller->Notify(Binding(0x33), 0);
        // The 50 slot rows plus the one for key 50. It is still 51 on the second pass, so the
        // existing entry is reused and not added again.
        EXPECT_EQ(rows.GetCount(), 51);
        const CUIKeyedEntrySource::S_ENTRY* row = rows.FindEntryByKey(50);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->pItem, nullptr);
        EXPECT_EQ(row->nNumber, 0);
        EXPECT_EQ(row->nCustom, 0);
        EXPECT_STREQ(row->awcText, L"");
        EXPECT_EQ(row->nEnabled, 1);
        int32_t style = 0;
        // No image at all, where a filled row would give 414 plus its icon.
        EXPECT_EQ(rows.GetCell(50, 0, &style), -1);
        const CUIKeyedEntrySource::S_ENTRY* slot0 = rows.FindEntryByKey(0);
        ASSERT_NE(slot0, nullptr);
        ASSERT_NE(slot0->pItem, nullptr);
        EXPECT_EQ(slot0->nNumber, 20);
        // Puts an icon, a count and a name into the entry and then changes its value, so the
        // second pass has to reset a used entry and not just create a blank one.
        rows.SetEntry(50, 107, 5, L"Herb");
        rows.SetEntryValue(50, 0);
    }
}

TEST_F(StorageControllerTest, MoneyConfirmSendsTheAmountOfItsMode)
{
    Open();
    // Entry 0x0A chooses the deposit mode, and entry 0x0C confirms with the amount in its fourth
    // value.
    Entry(0x0A, {0, 0});
    EXPECT_EQ(C::MONEY_DEPOSIT, controller->GetMoneyMode());
    Entry(0x0C, {0, 0, 0, 60});
    ASSERT_EQ(1, Requests(kStorageRequestMoneyIn));
    EXPECT_EQ(60, s_Sent[0].block.Word(2));
    EXPECT_TRUE(controller->IsMoneyRequestPending());
    // The mode is dropped as soon as the request is sent, while the pending mark stays until the
    // reply. The two states therefore have to be checked separately.
    EXPECT_EQ(C::MONEY_NONE, controller->GetMoneyMode());
    Command(C::CMD_MONEY_IN_REPLY, 0, 0, 0, 0, 1);
    EXPECT_FALSE(controller->IsMoneyRequestPending());
}

namespace {

// The same controller with the popup host's tooltip popup over counting item windows, and the
// TooltipMode option at "basic" so that the popup shows.
class StorageTooltipTest : public StorageControllerTest {
protected:
    void SetUp() override
    {
        StorageControllerTest::SetUp();
        previousMode = g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption];
        // The option is a global shared with other tests, so its old value is kept above and
        // written back in TearDown.
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = 2;
        // Has to come before Create, which asks the sources for its item windows; windowA is still
        // null until then.
        previousSources = SetTooltipSources(&sources);
        popup = new CTooltipPopup();
        ASSERT_EQ(1, popup->Create(CTooltipPopup::kTextSize));
        ASSERT_NE(nullptr, sources.windowA);
        previousPopup = g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
    }
    void TearDown() override
    {
        // The host gets its earlier popup back before this one is destroyed, so it does not keep
        // pointing at a destroyed popup. The base TearDown runs last, as its SetUp ran first.
        g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, previousPopup);
        popup->Destroy();
        SetTooltipSources(previousSources);
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = previousMode;
        StorageControllerTest::TearDown();
    }
    CCountingItemWindow& WindowA() { return *sources.windowA; }

    CTooltipSources sources;
    CTooltipPopup* popup = nullptr;
    ITooltipSources* previousSources = nullptr;
    CUIElement* previousPopup = nullptr;
    uint8_t previousMode = 0;
};

} // namespace

TEST_F(StorageTooltipTest, FirstHoverShowsTheNameAndAsksOnceThenTheReplyShowsTheDetails)
{
    // An item with an equipment class asks for the full details and gets the equipment body, one
    // with class 0 takes the plain pair. The cases also cover the grid's and the list's hover
    // entries.
    struct S_CASE {
        const char* what;
        int32_t entry;
        int32_t equipClass;
        int32_t request;
        bool equipmentBody;
    } cases[] = {
        {"plain item, grid entry", 0x04, 0, kStorageRequestDetails, false},
        {"equipment, list entry", 0x12, 3, kStorageRequestFullDetails, true},
    };
    constexpr int32_t kSlot = 6;
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        storage.Put(kSlot, 7, 1, 0);
        // Set after Put, which resets the whole slot.
        storage.slots[kSlot].item.nEquipClass = c.equipClass;
        CCountingItemWindow& a = WindowA();
        // The popup and its window serve both cases, so the counts of the first are wiped before
        // the second.
        a.names = a.bodies = a.equipmentBodies = 0;
        // The two entries place the slot differently: fourth value for 0x04, third value for 0x12.
        const auto hover = [&] {
            if (c.entry == 0x04)
                Entry(0x04, {0, 0, 0, kSlot});
            else
                Entry(0x12, {0, 0, kSlot});
        };

        // No details yet: the name only, and one request for them.
        hover();
        EXPECT_FALSE(popup->IsOwnHidden());
        EXPECT_EQ(3, popup->GetKind());
        EXPECT_EQ(static_cast<uint32_t>(kSlot), popup->GetId());
        EXPECT_EQ(1, a.names);
        // Neither body is built while the details are missing, so the popup shows no incomplete
        // item data.
        EXPECT_EQ(0, a.bodies + a.equipmentBodies);
        EXPECT_EQ(7u, a.lastItem);
        ASSERT_EQ(1u, s_Sent.size());
        EXPECT_EQ(c.request, s_Sent[0].nRequest);
        EXPECT_EQ(C::CMD_DETAIL_REPLY, s_Sent[0].nReply);
        EXPECT_EQ(kKeeper, s_Sent[0].block.Word(1));
        EXPECT_EQ(kSlot, s_Sent[0].block.Word(2));

        // The router marked the slot asked: hovering again shows the name and asks nothing.
        storage.slots[kSlot].nInfoState = 2;
        hover();
        EXPECT_EQ(2, a.names);
        EXPECT_EQ(1u, s_Sent.size());

        // The details arrive: the reply shows the full tooltip of the shown slot.
        storage.slots[kSlot].nInfoState = 1;
        // The reply's first word is the slot. No new hover is needed, because the popup still
        // shows that slot.
        Command(C::CMD_DETAIL_REPLY, kSlot, 0, 0, 0, 1);
        EXPECT_FALSE(popup->IsOwnHidden());
        EXPECT_EQ(2, a.names);
        EXPECT_EQ(c.equipmentBody ? 0 : 1, a.bodies);
        EXPECT_EQ(c.equipmentBody ? 1 : 0, a.equipmentBodies);
        EXPECT_EQ(1u, s_Sent.size());
        // Closes the view so that the next case opens from a clean state; Open then clears the
        // recorded requests.
        Command(C::CMD_CLOSE);
    }
}

TEST_F(StorageTooltipTest, DetailReplyForAnotherSlotOrAHiddenPopupLeavesThePopupAlone)
{
    Open();
    storage.Put(2, 7, 1, 0);
    // Slot 3 already has its details, so the different slot number is what keeps the reply from
    // building a body.
    storage.Put(3, 8, 1, 1);
    Entry(0x04, {0, 0, 0, 2});
    CCountingItemWindow& a = WindowA();
    ASSERT_EQ(1, a.names);

    Command(C::CMD_DETAIL_REPLY, 3, 0, 0, 0, 1);
    EXPECT_EQ(0, a.bodies);
    EXPECT_EQ(static_cast<uint32_t>(2), popup->GetId());

    popup->Hide();
    // Now the details are there and the slot matches, which leaves the hidden popup as the reason
    // that nothing is built or shown.
    storage.slots[2].nInfoState = 1;
    Command(C::CMD_DETAIL_REPLY, 2, 0, 0, 0, 1);
    EXPECT_EQ(0, a.bodies);
    EXPECT_TRUE(popup->IsOwnHidden());
}

// After an item reply the shown tooltip goes back beside the hovered control (its top-right
// corner), wherever the pointer is.
TEST_F(StorageTooltipTest, TheItemRepliesPlaceTheShownTooltipBesideTheHoveredControlAgain)
{
    // On the screen: the popup keeps to the screen beside its hovered control.
    const CUIPoint away(40.0f, 60.0f);
    // Every reply that changes items is tried; the detail reply is left out because it must not
    // move the popup, as the loop checks.
    const int32_t replies[] = {C::CMD_DEPOSIT_REPLY,      C::CMD_WITHDRAW_REPLY, C::CMD_DEPOSIT_AUTO_REPLY,
                               C::CMD_WITHDRAW_AUTO_REPLY, C::CMD_MOVE_REPLY,     C::CMD_SORT_REPLY};
    // The hovered grid cell: 32 x 32 at (300, 200), away from the pointer.
    CUIControl cell;
    cell.SetPosition(CUIPoint(300.0f, 200.0f));
    cell.SetSize(CUIPoint(32.0f, 32.0f));
    CUIElement* previousTooltip = g_UIGlobals.pTooltip;
    // The popup takes its place from this global control. The cell is a local of the test, so the
    // old pointer is put back before the function ends.
    g_UIGlobals.pTooltip = &cell;
    Open();
    storage.Put(2, 7, 1, 1);
    for (int32_t reply : replies) {
        SCOPED_TRACE(reply);
        Entry(0x04, {0, 0, 0, 2});
        ASSERT_FALSE(popup->IsOwnHidden());
        // Moves the popup off its place, so the position checked after the reply can only come
        // from a new placement.
        popup->SetPosition(away);
        // Showing a slot's tooltip and the detail reply leave the popup where it stands.
        Entry(0x04, {0, 0, 0, 2});
        Command(C::CMD_DETAIL_REPLY, 2, 0, 0, 0, 1);
        EXPECT_EQ(away.GetPixelX(), popup->GetPosition().GetPixelX());
        EXPECT_EQ(away.GetPixelY(), popup->GetPosition().GetPixelY());
        Command(reply, 11, 12, 1, 0, 1);
        EXPECT_FALSE(popup->IsOwnHidden());
        // The cell's right edge is 300 + 32 = 332 and its top is 200, so the popup's corner meets
        // the cell's top-right corner.
        EXPECT_EQ(332.0f, popup->GetPosition().GetPixelX());
        EXPECT_EQ(200.0f, popup->GetPosition().GetPixelY());
    }
    g_UIGlobals.pTooltip = previousTooltip;
}

TEST_F(StorageTooltipTest, TheFullTooltipMakesTheItemTheInventorysComparisonItem)
{
    // The inventory controller is not part of the base fixture, so its factory is registered and
    // the controllers are built again before it can be found.
    g_UIControllerManager.RegisterControllerFactory(CInventoryController::kControllerId, MakeInventoryController);
    g_UIControllerManager.RegisterControllers();
    CInventoryController* inventory = FindInventoryController();
    ASSERT_NE(nullptr, inventory);
    inventory->Activate();
    Open();
    storage.Put(4, 7, 1, 1);
    storage.slots[4].item.nEquipClass = 3;
    Entry(0x04, {0, 0, 0, 4});
    // Read into a local first, because the inventory pointer is not to be used once the
    // controllers are registered again without its factory.
    const int32_t compared = inventory->GetCompareSlot();
    // Removes the factory before the check, so the global controller manager is restored even when
    // the expectation fails.
    g_UIControllerManager.RegisterControllerFactory(CInventoryController::kControllerId, nullptr);
    g_UIControllerManager.RegisterControllers();
    // Equipment type 3 is compared with equipment slot 2.
    EXPECT_EQ(2, compared);
}

}  // namespace CALYXO_TEST_FILE
