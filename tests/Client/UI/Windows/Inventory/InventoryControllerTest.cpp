// The inventory controller over an inventory the test fills: the predictions and the request
// words of the item actions, the replies, the fills of the controls the test registers under
// the controller's binding ids, and the refusals of the checks.
#include "Client/Base/InventoryRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/UserOptionKeySource.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/InfoPopup/InfoItemTooltip.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Options/OptionApply.h"
#include "Client/UI/Windows/Tooltip/ItemPreviewWindow.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"
#include "../../FakeKeyOptions.h"
#include "../../UIManagerTestSupport.h"
#include "../FakeTooltipRecord.h"
#include "../MenuTestSupport.h"
#include "InventoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kId = CInventoryController::kControllerId;

// Tests name a bound control by its low number only; 0x41 stands for the full id 0x080041 under
// this controller.
int32_t Binding(int32_t n)
{
    return MakeBindingId(kId, n);
}

using CFakeSource = inventorytest::CFakeInventorySource;

// What reached the request router, read while the sender's block still lives.
struct S_SENT {
    int32_t nRequest;
    int32_t nReply;
    CRequestBlock block;
    std::vector<uint8_t> list;
};
std::vector<S_SENT> s_Sent;
// Copies the block during delivery, because the sender's block is gone once the send returns. An
// address inside the copied block may no longer be valid by then, so tests read the swap list from
// the list field and never through the block.
void RecordRequest(const S_TASK_MESSAGE& msg)
{
    S_SENT sent{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}, {}};
    if (const CRequestBlock* block = RequestBlockOf(msg)) {
        // The list has one byte for each of the page's 20 cells, hence the fixed length.
        sent.block = *block;
        // The sort's swap list: its address follows the three values.
        if (msg.nSubId == CInventoryController::REQ_SORT && block->Address<uint8_t>(4) != nullptr)
            sent.list.assign(block->Address<uint8_t>(4), block->Address<uint8_t>(4) + 20);
    }
    s_Sent.push_back(sent);
}

struct S_MESSAGE {
    std::wstring text;
    int kind;
};

// The manager's services, with the system messages kept.
class CMessageServices : public CUIManagerServices {
public:
    using CUIManagerServices::CUIManagerServices;
    // A null text is kept as an empty string, so that a test can still count the message and
    // compare its text without a null check.
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        messages.push_back({text != nullptr ? text : L"", kind});
        return 1;
    }
    void PlaySound(int id) override { sounds.push_back(id); }
    std::vector<S_MESSAGE> messages;
    std::vector<int> sounds;
};

// Text n of table 3 reads "t3:n", with " %s" behind the texts that take an item name; table 4
// holds "t4:n" and the result code c names its text c - 2000.
bool LoadTexts()
{
    // Builds every text the tests compare against, so that an expected string tells which table
    // and entry the controller chose. A format with the wrong number of %s would lose the item's
    // name or ask for an argument that was not passed.
    tools::TextTableSpec spec;
    // An id used with an item name has to be listed here; 1241 then becomes "t3:1241 Herb" once
    // the name is filled in.
    const int named[] = {1001, 1002, 1003, 1004, 1122, 1123, 1239, 1240, 1241, 1242, 1445, 1446};
    // The enchant texts take the item's name and the enchant value's text.
    const int twoNamed[] = {1375, 1376};
    // The upper bound has to stay above the highest text the tests expect, which is 1446.
    for (int i = 0; i < 1500; ++i) {
        bool withName = false;
        bool withTwo = false;
        for (int n : named)
            withName = withName || n == i;
        for (int n : twoNamed)
            withTwo = withTwo || n == i;
        spec.strings.push_back(U16("t3:" + std::to_string(i) + (withTwo ? " %s %s" : withName ? " %s" : "")));
        spec.entries.push_back(tools::TextTableEntry{static_cast<uint16_t>(i), 0});
    }
    // The spec above is filled by hand and has no stamp of its own, so the stamp is taken from a
    // spec made for table 3.
    const tools::TextTableSpec stamped = tools::MakeTextTableSpec(3, {});
    for (int k = 0; k < 4; ++k)
        spec.stamp[k] = stamped.stamp[k];
    if (!LoadTextTableImage(3, tools::WriteTextTable(spec)) || !LoadTestTable(4, 100, {}))
        return false;
    // Result codes 2000 to 2099 map to entries 0 to 99 of table 4. A refusal with code 2052
    // therefore reads "t4:52".
    std::vector<tools::TextIndexRecord> index;
    for (int c = 2000; c < 2100; ++c)
        index.push_back({c, c - 2000, 2});
    LoadTextIndexImage(tools::WriteTextIndex(index));
    // Key code k is named "k" and its number, so the tests can read the key code straight from a
    // label: "k2" is code 2.
    std::vector<std::u16string> keyNames;
    for (int k = 0; k < 200; ++k)
        keyNames.push_back(U16("k" + std::to_string(k)));
    return LoadTestTable(1, 300, {}, {{273, keyNames}});
}

class InventoryControllerTest : public UIManagerFixture {
protected:
    // The texts and the inventory source are in place before the controller is activated, because
    // from then on it may read both. The services are exchanged after the base fixture has set its
    // own, and the earlier ones are kept for TearDown.
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        previousServices = SetUIServices(&messages);
        ASSERT_TRUE(LoadTexts());
        previousSource = SetInventoryControllerSource(&source);
        s_Sent.clear();
        router.onMessage = &RecordRequest;
        controller = new CInventoryController();
        controller->Activate();
        // Lets a discard go out without the confirmation dialog; the discard test sets this byte
        // itself.
        g_UserOptions.OptionBytes[45] = 0;
    }
    // The registry holds plain pointers to controls, so it is emptied before the controller and
    // the manager's controls go away. The fake source and services are unhooked here because they
    // are members of this fixture.
    void TearDown() override
    {
        g_UIControllerManager.GetRegistry().Clear();
        delete controller;
        g_UserOptions.OptionBytes[45] = GetDefaultOptionByte(45);
        SetInventoryControllerSource(previousSource);
        SetUIServices(previousServices);
        UnloadTextTable1();
        UnloadTextTable3();
        UnloadTextTable4();
        UnloadTextIndex();
        UIManagerFixture::TearDown();
    }

    using S_BINDING_ENTRY = CUIElement::S_BINDING_ENTRY;
    // Plays the part of a bound control that reports an action to the controller. For cells and
    // quick slots the fourth value is the index within the page or bar: on page 0, index 1 means
    // slot 12, because the bag's slots begin at 11.
    int Entry(int32_t n, std::initializer_list<int32_t> values, int32_t ownerClass = 0, int32_t ownerId = 0)
    {
        S_BINDING_ENTRY entry{ownerClass, ownerId, Binding(n), {}};
        int k = 0;
        for (int32_t v : values)
            entry.anValues[k++] = v;
        return controller->OnBoundControl(entry);
    }
    // Delivers a command or a reply by hand. The result stands in the last word, behind two unused
    // ones, and 1 means success, so a reply sent without it counts as failed.
    int Command(int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0, TaskPayloadWord w2 = 0,
                TaskPayloadWord w3 = 0, TaskPayloadWord result = 0)
    {
        S_TASK_MESSAGE msg(kTaskInventoryController, TASK_KIND_DATA, code, w0, w1, w2, w3, 0, 0, result);
        return controller->OnCommand(msg);
    }
    // Puts a drag straight into the manager, with the controller as its origin. Kind 5 is a whole
    // stack from the bag, 6 a part of a stack and 7 a quick slot, in which case the slot argument
    // is the quick index.
    void Drag(int32_t kind, int32_t slot, int32_t count)
    {
        manager.SetDrag(g_UIImageTable.GetImage(414), kind, slot, count, kTaskInventoryController.nClassCode, kId);
    }
    // The control becomes a child of the manager and is found by its binding id. Some tests insert
    // the same control under a second id, since the controller may reach one window under several.
    template <class T>
    T* Register(int32_t n, T* control)
    {
        manager.AddChild(control);
        g_UIControllerManager.GetRegistry().Insert(Binding(n), control);
        return control;
    }
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value; the test
    // goes on even when the slot could not be created.
    CUIIconSlot* IconSlot(int32_t n)
    {
        auto* slot = new CUIIconSlot();
        EXPECT_TRUE(slot->Create());
        return Register(n, slot);
    }
    // The cast is unchecked, so this is meant for slots whose button really is an icon button,
    // such as those from IconSlot.
    CUIIconButton* Button(CUIIconSlot* slot) { return static_cast<CUIIconButton*>(slot->GetButton()); }
    // Looks for the exact text among all messages kept since the list was last cleared. Finding it
    // says nothing about the order or about how often it was shown.
    bool Shown(const std::wstring& text) const
    {
        for (const S_MESSAGE& m : messages.messages)
            if (m.text == text)
                return true;
        return false;
    }
    int Requests(int32_t id) const
    {
        int n = 0;
        for (const S_SENT& s : s_Sent)
            n += s.nRequest == id ? 1 : 0;
        return n;
    }

    // Slot 11: a material of kind 56 whose column-36 maximum is 5; slot 12: the sword it is used
    // on, its information not loaded yet; an item preview bound to the two-slot panel, hidden.
    // Null when the preview cannot be made.
    CItemPreviewWindow* PutMaterialAndPreview()
    {
        // Turned on together with the preview because both tests that use this helper need records
        // behind the two items. They turn it off again at their end.
        source.previewRecords = true;
        source.Put(11, 77, 1, L"Stone").nKindCode = 56;
        source.previewPairMax[11] = 5;
        source.Put(12, 60, -1, L"Sword");
        // State 0 makes the controller ask for the sword's information when the panel opens; a
        // test sets it to 1 to act as if the information had come.
        source.slots[12].nInfoState = 0;
        // Creation can fail, and the null return lets the calling test stop with its own ASSERT.
        // The panel begins hidden, so that a test can tell when the controller opens it.
        auto* preview = Register(0x4A, new CItemPreviewWindow(kTaskClassWindow, 0x4F006));
        if (!preview->Create())
            return nullptr;
        preview->Hide();
        return preview;
    }

    CMessageServices messages{manager};
    CFakeSource source;
    CInventoryController* controller = nullptr;
    CTaskProbe router{kTaskRequestRouter};
    IUIServices* previousServices = nullptr;
    IInventoryControllerSource* previousSource = nullptr;
};

// ---------------------------------------------------------------- bag notices

// The notices that change the bag's contents end with the skill-slot controller's bag-changed
// step, once each; an equipment change, an item's condition and the money do not.
TEST_F(InventoryControllerTest, BagChangingNoticesRefreshTheSkillListsOnce)
{
    struct S_CASE {
        int32_t command;
        size_t refreshes;
    } cases[] = {
        {CInventoryController::CMD_ITEM_RECEIVED, 1}, {CInventoryController::CMD_ITEM_GROUP, 1},
        {CInventoryController::CMD_ITEM_REMOVED, 1},  {CInventoryController::CMD_EQUIPMENT_CHANGED, 0},
        {CInventoryController::CMD_ITEM_CONDITION, 0}, {CInventoryController::CMD_MONEY_CHANGED, 0},
    };
    for (const S_CASE& c : cases) {
        // The source logs every call it gets, so the entries of the case before, and those from
        // activation, have to go before counting.
        source.calls.clear();
        Command(c.command);
        EXPECT_EQ(c.refreshes, static_cast<size_t>(std::count(source.calls.begin(), source.calls.end(), "skill lists")))
            << std::hex << c.command;
    }
}

// The amount label (0x080041) shows the amount the category-11 state keeps, red while the
// money does not reach it; the money notice refreshes it.
TEST_F(InventoryControllerTest, TheAmountLabelShowsTheKeptAmountRedWhileTheMoneyFallsShort)
{
    auto* label = Register(0x41, new CUINumberLabel());
    struct S_CASE {
        uint32_t money;
        uint32_t fee;
        uint32_t colour;
    } cases[] = {{100, 250, 0xFFFF6C6Cu}, {250, 250, 0xFFFFFFFFu}, {3000000000u, 0, 0xFFFFFFFFu}};
    // Equal money and fee is the boundary and stays white. The amount 3000000000 does not fit a
    // signed 32-bit number, where it would read as -1294967296 and turn the label red even against
    // a fee of 0.
    for (const S_CASE& c : cases) {
        source.money = c.money;
        source.fee = c.fee;
        Command(CInventoryController::CMD_MONEY_CHANGED);
        EXPECT_EQ(static_cast<double>(c.fee), label->GetNumber()) << c.fee;
        EXPECT_EQ(c.colour, label->GetTextColour().ToArgb()) << c.fee;
    }
}

// ---------------------------------------------------------------- item actions

TEST_F(InventoryControllerTest, MovePredictionsFollowTheStackLimitOf99)
{
    using P = CInventoryController;
    // The counts a and b are those of the source and target stacks before the move, and n is how
    // many are moved.
    struct S_CASE {
        const char* name;
        int32_t sourceType, a, targetType, b, n;
        P::S_MOVE_PREVIEW expected;
    };
    // With 97 in the target only 99 - 97 = 2 fit, so moving 5 leaves 3 behind. A full target has
    // no room at all and the two stacks trade places, which gives 99 and 5, just as two different
    // types do. A merge is reported only when the source ends up empty.
    const S_CASE cases[] = {
        {"5 onto 97", 7, 5, 7, 97, 5, {true, false, 3, 99, P::PREVIEW_SOURCE, P::PREVIEW_SOURCE}},
        {"2 onto 97 merges", 7, 2, 7, 97, 2, {true, true, 0, 99, P::PREVIEW_NONE, P::PREVIEW_SOURCE}},
        {"onto a full 99", 7, 5, 7, 99, 5, {true, false, 99, 5, P::PREVIEW_SOURCE, P::PREVIEW_SOURCE}},
        {"another type swaps", 7, 5, 8, 3, 5, {true, false, 3, 5, P::PREVIEW_TARGET, P::PREVIEW_SOURCE}},
        {"a whole stack into an empty cell", 7, 5, 0, 0, 5, {true, false, 0, 5, P::PREVIEW_NONE, P::PREVIEW_SOURCE}},
        {"part of a stack into an empty cell", 7, 5, 0, 0, 2, {true, false, 3, 2, P::PREVIEW_SOURCE, P::PREVIEW_SOURCE}},
        {"nothing moved", 7, 5, 7, 3, 0, {}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const P::S_MOVE_PREVIEW p = P::PredictStackMove(c.sourceType, c.a, c.targetType, c.b, c.n, 99);
        EXPECT_EQ(p.bChanged, c.expected.bChanged);
        EXPECT_EQ(p.bMerged, c.expected.bMerged);
        EXPECT_EQ(p.nSourceCount, c.expected.nSourceCount);
        EXPECT_EQ(p.nTargetCount, c.expected.nTargetCount);
        EXPECT_EQ(p.nSourceShows, c.expected.nSourceShows);
        EXPECT_EQ(p.nTargetShows, c.expected.nTargetShows);
        // The second name must give the same prediction; its target count is compared for each
        // case.
        const P::S_MOVE_PREVIEW alias = P::ComputeMovePreview(c.sourceType, c.a, c.targetType, c.b, c.n, 99);
        EXPECT_EQ(alias.nTargetCount, p.nTargetCount);
    }
}

TEST_F(InventoryControllerTest, DroppingTwoOntoNinetySevenPredictsAFullStackAndShowsTheMergeTextOnSuccess)
{
    source.Put(11, 7, 2, L"Herb");
    source.Put(12, 7, 97, L"Herb");
    Drag(5, 11, 2);
    // The drop lands on index 1 of page 0, which is slot 12.
    EXPECT_EQ(Entry(0x02, {0, 0, 0, 1}), 1);

    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_EQ(s_Sent[0].nRequest, 0x3805);
    // The code under which the answer is to come back, sent along with the request.
    EXPECT_EQ(s_Sent[0].nReply, 0x60005);
    EXPECT_EQ(s_Sent[0].block.Count(), 3);
    // The three words are the source slot, the target slot and the number of items moved.
    EXPECT_EQ(s_Sent[0].block.Word(1), 11);
    EXPECT_EQ(s_Sent[0].block.Word(2), 12);
    EXPECT_EQ(s_Sent[0].block.Word(3), 2);
    EXPECT_EQ(controller->GetPredictedCount(12), 99);
    // The fake's icon numbers are the item type plus 100, so type 7 shows 107. The source cell is
    // predicted empty and shows icon 0.
    EXPECT_EQ(controller->GetPredictedIcon(12), 107);
    EXPECT_EQ(controller->GetPredictedCount(11), 0);
    EXPECT_EQ(controller->GetPredictedIcon(11), 0);
    // Both bits have to be set, in both cells, until the reply arrives; other bits are masked out
    // and do not matter here.
    EXPECT_EQ(controller->GetCellFlags(11) & 0x5, 0x5);
    EXPECT_EQ(controller->GetCellFlags(12) & 0x5, 0x5);
    EXPECT_TRUE(controller->IsMerged());
    EXPECT_EQ(manager.GetDragKind(), 0);

    // The inventory is changed first, as the server's answer would have changed it, because the
    // cells fall back to the inventory's own contents once the reply clears their predictions.
    source.slots[11] = S_INVENTORY_SLOT_VIEW();
    source.slots[12].nCount = 99;
    Command(CInventoryController::CMD_MOVE_REPLY, 11, 12, 0, 0, 1);
    // The merge text depends on the merge noted when the drop was predicted, and the reply uses
    // that note up.
    EXPECT_TRUE(Shown(L"t3:1241 Herb"));
    EXPECT_FALSE(controller->IsMerged());
    EXPECT_EQ(controller->GetCellFlags(11), 0);
    EXPECT_EQ(controller->GetCellFlags(12), 0);
}

TEST_F(InventoryControllerTest, MovesOntoAStackPredictWhatTheServerWillHold)
{
    struct S_CASE {
        const char* name;
        int32_t a, b;
        int32_t source, target;
    };
    // In neither case does the source stack end up empty, so the reply must not show the merge
    // text: 5 onto 97 leaves 3 behind, and 5 onto 99 only exchanges the stacks.
    const S_CASE cases[] = {{"5 onto 97", 5, 97, 3, 99}, {"5 onto a full 99", 5, 99, 99, 5}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        source.Put(11, 7, c.a, L"Herb");
        source.Put(12, 7, c.b, L"Herb");
        s_Sent.clear();
        Drag(5, 11, c.a);
        Entry(0x02, {0, 0, 0, 1});
        EXPECT_EQ(Requests(0x3805), 1);
        EXPECT_EQ(controller->GetPredictedCount(11), c.source);
        EXPECT_EQ(controller->GetPredictedCount(12), c.target);
        EXPECT_FALSE(controller->IsMerged());
        // Ends the wait of both cells, which the next case fills and uses again.
        Command(CInventoryController::CMD_MOVE_REPLY, 11, 12, 0, 0, 1);
        EXPECT_FALSE(Shown(L"t3:1241 Herb"));
    }
}

TEST_F(InventoryControllerTest, DroppingAStackOnItsOwnCellSendsNothingAndOnlyEndsTheDrag)
{
    source.Put(11, 7, 4, L"Herb");
    Drag(5, 11, 4);
    // Picking the stack up marks its cell as picked. The drop below has to take that mark away
    // although no request, and so no reply, will follow.
    Entry(0x01, {0, 0, 0, 0});
    EXPECT_EQ(controller->GetCellFlags(11), CInventoryController::CELL_PICKED);
    Entry(0x02, {0, 0, 0, 0});
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_EQ(controller->GetCellFlags(11), 0);
    EXPECT_EQ(manager.GetDragKind(), 0);
}

TEST_F(InventoryControllerTest, SplittingStartsADragOnlyForACountUpToTheStackAndAlwaysShowsTheSplitText)
{
    source.Put(11, 7, 10, L"Herb");
    auto* box = new CUINumberEditBox();
    manager.AddChild(box);
    ASSERT_TRUE(box->CreateNumber(4));
    struct S_CASE {
        int32_t n;
        int32_t dragKind;
    };
    // The whole stack of 10 becomes an ordinary drag of kind 5 and a part of it a drag of kind 6.
    // The counts 0 and 11 lie just outside the allowed range and start no drag.
    const S_CASE cases[] = {{10, 5}, {4, 6}, {0, 0}, {11, 0}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.n);
        // Without this a drag left from the case before would still be found when a refused count
        // is expected to start none.
        manager.CancelDrag();
        messages.messages.clear();
        // The command carries the address of this point in its last word, so the point has to live
        // until the call returns.
        CUIPoint at(50.0f, 60.0f);
        Command(CInventoryController::CMD_SPLIT_CELL, 0, 0, 0, reinterpret_cast<TaskPayloadWord>(&at));
        EXPECT_EQ(controller->GetSplitSlot(), 11);
        // The box would otherwise keep to its own range. Widening it after the split command lets
        // 0 and 11 through, so that it is the controller's check that decides.
        box->SetRange(-5, 1000);
        box->SetInt(c.n);
        // The controller gets the box's class and id and reads the count from the box itself.
        Entry(0x11, {box->GetClassCode(), box->GetId()});
        EXPECT_EQ(manager.GetDragKind(), c.dragKind);
        if (c.dragKind != 0) {
            EXPECT_EQ(manager.GetDragInfo().nCount, c.n);
        }
        EXPECT_TRUE(Shown(L"t3:1242 Herb"));
        // The split ends whatever the count was, so a refused count does not leave slot 11
        // selected.
        EXPECT_EQ(controller->GetSplitSlot(), -1);
    }
    EXPECT_TRUE(s_Sent.empty());
}

TEST_F(InventoryControllerTest, ItemsOfKind57OrWithTheFlagByteCannotGoIntoAQuickSlot)
{
    // Each of the three items has a different reason to be refused: its kind, its flag byte, or a
    // quick word of 0.
    source.Put(11, 7, 3, L"Herb").nKindCode = 57;
    source.Put(12, 8, 3, L"Potion").nFlagByte = 1;
    source.Put(13, 9, 3, L"Tonic").nQuickWord = 0;
    for (int32_t slot : {11, 12, 13}) {
        SCOPED_TRACE(slot);
        messages.messages.clear();
        Drag(5, slot, 3);
        Entry(0x1D, {0, 0, 0, 1});
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, L"t3:482");
        EXPECT_EQ(messages.messages[0].kind, 4);
        // A refused drop leaves the drag running, so the player can still drop the item elsewhere;
        // the quick slot stays empty.
        EXPECT_EQ(manager.GetDragKind(), 5);
        EXPECT_EQ(controller->GetQuickItemType(1), 0);
    }
    EXPECT_TRUE(s_Sent.empty());
}

TEST_F(InventoryControllerTest, PuttingATrackedTypeIntoAnotherQuickSlotMovesItThere)
{
    // Two stacks of the same type, because a quick slot follows the item type and not one cell.
    source.Put(11, 7, 3, L"Herb");
    source.Put(30, 7, 2, L"Herb");
    Drag(5, 30, 2);
    Entry(0x1D, {0, 0, 0, 0});
    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_EQ(s_Sent[0].nRequest, 0x3807);
    EXPECT_EQ(s_Sent[0].block.Word(1), 30);
    EXPECT_EQ(s_Sent[0].block.Word(2), 0);
    // The total counts both stacks, 3 + 2 = 5. The first slot is 11 although the stack in slot 30
    // was the one dragged.
    EXPECT_EQ(controller->GetQuickTotal(0), 5);
    EXPECT_EQ(controller->GetQuickFirstSlot(0), 11);
    EXPECT_EQ(manager.GetDragKind(), 0);

    // This time the other stack of the same type is dragged. As quick slot 0 already follows type
    // 7, the request moves that entry from 0 to 2 and no second one is made.
    Drag(5, 11, 3);
    Entry(0x1D, {0, 0, 0, 2});
    ASSERT_EQ(s_Sent.size(), 2u);
    EXPECT_EQ(s_Sent[1].nRequest, 0x3809);
    EXPECT_EQ(s_Sent[1].block.Count(), 2);
    EXPECT_EQ(s_Sent[1].block.Word(1), 0);
    EXPECT_EQ(s_Sent[1].block.Word(2), 2);
    EXPECT_EQ(controller->GetQuickItemType(0), 0);
    EXPECT_EQ(controller->GetQuickItemType(2), 7);
    // Slot 30 was not part of the last drag, yet it maps to the new quick index because it holds
    // the tracked type.
    EXPECT_EQ(controller->GetQuickIndexOfSlot(30), 2);
}

// Both ways of sending 0x3809 play UI sound 129: a tracked type put into another quick item slot,
// and two quick item slots exchanged by dragging one onto the other.
TEST_F(InventoryControllerTest, EveryQuickSlotMovePlaysTheQuickSlotSound)
{
    // Quick slot 0 gets type 7 and quick slot 1 gets type 8 before the cases begin.
    source.Put(11, 7, 3, L"Herb");
    source.Put(12, 8, 2, L"Tonic");
    Drag(5, 11, 3);
    Entry(0x1D, {0, 0, 0, 0});
    Drag(5, 12, 2);
    Entry(0x1D, {0, 0, 0, 1});
    const struct {
        const char* name;
        int32_t dragKind;
        int32_t dragged;
        int32_t onto;
        int32_t from;
    } cases[] = {{"tracked type put into another slot", 5, 11, 2, 0}, {"slots exchanged by drag", 7, 1, 0, 1}};
    // The cases build on each other. After the first, type 7 is in quick slot 2 and slot 0 is
    // free; the second then exchanges 1 with 0 and brings type 8 to slot 0, as checked after the
    // loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_Sent.clear();
        messages.sounds.clear();
        Drag(c.dragKind, c.dragged, 1);
        Entry(0x1D, {0, 0, 0, c.onto});
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].nRequest, 0x3809);
        EXPECT_EQ(s_Sent[0].block.Word(1), c.from);
        EXPECT_EQ(s_Sent[0].block.Word(2), c.onto);
        // Comparing the whole list also shows that the sound was played just once and no other
        // with it.
        EXPECT_EQ(messages.sounds, std::vector<int>{129});
    }
    EXPECT_EQ(controller->GetQuickItemType(0), 8);
    EXPECT_EQ(controller->GetQuickItemType(2), 7);
}

// The discard command resets the selection for any slot with a count, an equipment slot too,
// though only a bag slot goes on to the discard.
TEST_F(InventoryControllerTest, TheDiscardCommandResetsTheSelectionEvenForAnEquipmentSlot)
{
    source.Put(11, 7, 10, L"Herb");
    source.Put(3, 40, -1, L"Helm");
    CUIPoint at(50.0f, 60.0f);
    // Opens a split first, so that there is a selection for the discard command to reset.
    Command(CInventoryController::CMD_SPLIT_CELL, 0, 0, 0, reinterpret_cast<TaskPayloadWord>(&at));
    ASSERT_EQ(controller->GetSplitSlot(), 11);
    // The slot to discard travels in word 2; slot 3 is an equipment slot, since the bag begins at
    // 11.
    Command(CInventoryController::CMD_DISCARD_SLOT, 0, 0, 3, reinterpret_cast<TaskPayloadWord>(&at));
    EXPECT_EQ(controller->GetSplitSlot(), -1);
    EXPECT_EQ(controller->GetDiscardSlot(), -1);
    EXPECT_TRUE(s_Sent.empty());
}

TEST_F(InventoryControllerTest, SortingABusyPageOnlyDisablesItsActionsAndASortedPageSendsNothing)
{
    source.Put(11, 7, 3, L"Herb");
    // The page's sort button: disabled under 0x080077 while a cell is busy, enabled under 0x080074.
    CUIElement* actions = Register(0x77, new CUILabel());
    g_UIControllerManager.GetRegistry().Insert(Binding(0x74), actions);
    // Slot 15 is empty, yet one busy cell anywhere on the page is enough to hold the sort back.
    controller->MarkSlotBusy(15);
    Entry(0x2F, {0, 0, 0});
    EXPECT_TRUE(actions->IsDisabled());
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_EQ(controller->GetCellFlags(11), 0);

    controller->ClearSlotBusy(15);
    // The source now reports that sorting would move nothing. No request goes out, and no cell may
    // stay locked, as no reply would come to free it.
    source.sortMoves = false;
    Entry(0x2F, {0, 0, 0});
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_EQ(controller->GetCellFlags(11), 0);

    source.sortMoves = true;
    Entry(0x2F, {0, 0, 0});
    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_EQ(s_Sent[0].nRequest, 0x380E);
    // The words are the page, its first slot and the slot after its last: page 0 covers 11 to 30,
    // so the end is 31.
    EXPECT_EQ(s_Sent[0].block.Word(1), 0);
    EXPECT_EQ(s_Sent[0].block.Word(2), 11);
    EXPECT_EQ(s_Sent[0].block.Word(3), 31);
    ASSERT_EQ(s_Sent[0].list.size(), 20u);
    // The fake hands out a reversed order, 19 first and 0 last, which shows that the list arrives
    // whole and in its order.
    EXPECT_EQ(s_Sent[0].list[0], 19);
    EXPECT_EQ(s_Sent[0].list[19], 0);
    // Slot 30 holds nothing but is locked as well, because the sort may put an item into any cell
    // of the page.
    EXPECT_EQ(controller->GetCellFlags(30) & CInventoryController::CELL_BUSY, CInventoryController::CELL_BUSY);

    Command(CInventoryController::CMD_SORT_REPLY, 0, 0, 0, 0, 1);
    EXPECT_EQ(controller->GetCellFlags(30), 0);
    EXPECT_FALSE(actions->IsDisabled());
}

TEST_F(InventoryControllerTest, ABagGoesIntoSlot9ThenSlot10AndWithBothTakenShowsTheText2052)
{
    struct S_CASE {
        const char* name;
        bool slot9, slot10;
        int32_t expected;
    };
    const S_CASE cases[] = {{"both free", false, false, 9}, {"9 taken", true, false, 10}, {"both taken", true, true, -1}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Both places are emptied first and then filled as the case asks, so no bag is left from
        // the case before.
        source.slots[9] = source.slots[10] = S_INVENTORY_SLOT_VIEW();
        if (c.slot9)
            source.Bag(9, 5);
        if (c.slot10)
            source.Bag(10, 5);
        source.Put(11, 50, -1, L"Pouch").nEquipClass = 10;
        // The slots were changed directly and no reply ended the case before, so the controller is
        // activated anew on the new contents.
        controller->Activate();
        s_Sent.clear();
        messages.messages.clear();
        Command(CInventoryController::CMD_EQUIP_CELL, 0, 0);
        if (c.expected < 0) {
            EXPECT_TRUE(s_Sent.empty());
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, L"t4:52");
        } else {
            ASSERT_EQ(s_Sent.size(), 1u);
            EXPECT_EQ(s_Sent[0].nRequest, 0x3802);
            EXPECT_EQ(s_Sent[0].block.Word(1), 11);
            // The second word is the place chosen: 9 when it is free, otherwise 10.
            EXPECT_EQ(s_Sent[0].block.Word(2), c.expected);
            EXPECT_EQ(controller->GetEquipmentFlags(c.expected), 0x5);
            // The pouch is of type 50 and so shows icon 150, in the equipment slot it is predicted
            // to go to.
            EXPECT_EQ(controller->GetPredictedIcon(c.expected), 150);
        }
    }
}

TEST_F(InventoryControllerTest, ABlockedEquipShowsItsBoxKeepsTheCellBusyAndTheNextEquipClosesIt)
{
    source.Put(11, 60, -1, L"Sword").nEquipClass = 1;
    // Entry 0 is the answer of the equip check for slot 0, the place for equipment class 1.
    source.equipResult[0] = 2053;
    auto* text = Register(0x5A, new CUILabel());
    Command(CInventoryController::CMD_EQUIP_CELL, 0, 0);
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_EQ(controller->GetBlockedKind(), 1);
    EXPECT_STREQ(text->GetText(), L"t3:1345");
    // The cell stays locked while the box is open, although nothing was sent.
    EXPECT_EQ(controller->GetCellFlags(11), CInventoryController::CELL_BUSY);

    // The check now accepts, so the same command closes the box of the first attempt and sends the
    // request, even though the cell was still locked.
    source.equipResult[0] = 1;
    Command(CInventoryController::CMD_EQUIP_CELL, 0, 0);
    EXPECT_EQ(controller->GetBlockedKind(), 0);
    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_EQ(s_Sent[0].nRequest, 0x3802);
    EXPECT_EQ(s_Sent[0].block.Word(2), 0);

    // The reply gives both places back to the inventory and names the worn item.
    source.slots[0] = source.slots[11];
    // The sword now lies in slot 0 and slot 11 is empty, so the reply finds the exchanged state
    // when it names the worn item and frees both places.
    source.slots[11] = S_INVENTORY_SLOT_VIEW();
    Command(CInventoryController::CMD_EQUIP_REPLY, 11, 0, -1, 0, 1);
    EXPECT_EQ(controller->GetCellFlags(11), 0);
    EXPECT_EQ(controller->GetEquipmentFlags(0), 0);
    EXPECT_TRUE(Shown(L"t3:1001 Sword"));
    // Counts this one sound only, since other sounds may have been played on the way.
    EXPECT_EQ(std::count(messages.sounds.begin(), messages.sounds.end(), 130), 1);
}

TEST_F(InventoryControllerTest, ADiscardIsSentAtOnceOrAfterTheDialogAsTheConfirmationOptionSays)
{
    source.Put(11, 7, 4, L"Herb");
    auto* dialog = Register(0x48, new CUIWindow(kTaskClassWindow, 0x4F003));
    CUIPoint at(200.0f, 150.0f);

    // With the default options the discard waits for the dialog.
    ResetUserOptions();
    Command(CInventoryController::CMD_DISCARD_SLOT, 0, 0, 11, reinterpret_cast<TaskPayloadWord>(&at));
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_TRUE(dialog->IsVisible());
    // The dialog opens a little up and left of the point passed in: 200 - 10 = 190 and 150 - 34 =
    // 116.
    EXPECT_FLOAT_EQ(dialog->GetPosition().GetPixelX(), 190.0f);
    EXPECT_FLOAT_EQ(dialog->GetPosition().GetPixelY(), 116.0f);
    // The dialog's confirmation sends the waiting discard, hides the dialog and forgets the slot.
    Entry(0x13, {});
    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_EQ(s_Sent[0].nRequest, 0x3804);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(controller->GetDiscardSlot(), -1);
    // Frees slot 11 for the second half. The fake's inventory is not changed, so the same four
    // items can be discarded again.
    Command(CInventoryController::CMD_DISCARD_REPLY, 11, 0, 0, 0, 1);

    // Byte 45 at 0 sends it at once, whatever the engine byte 176 holds.
    s_Sent.clear();
    g_UserOptions.OptionBytes[45] = 0;
    g_UserOptions.OptionBytes[176] = 1;
    Command(CInventoryController::CMD_DISCARD_SLOT, 0, 0, 11, reinterpret_cast<TaskPayloadWord>(&at));
    ASSERT_EQ(s_Sent.size(), 1u);
    EXPECT_EQ(s_Sent[0].nRequest, 0x3804);
    EXPECT_EQ(s_Sent[0].block.Word(1), 11);
    // A discard takes the whole stack, so the second word is its count of 4.
    EXPECT_EQ(s_Sent[0].block.Word(2), 4);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(controller->GetCellFlags(11), CInventoryController::CELL_BUSY);
    Command(CInventoryController::CMD_DISCARD_REPLY, 11, 0, 0, 0, 1);
    EXPECT_EQ(controller->GetCellFlags(11), 0);
    // TearDown restores only byte 45, so byte 176, changed above, has to be put back here.
    ResetUserOptions();
}

// ---------------------------------------------------------------- bound controls

TEST_F(InventoryControllerTest, PageOneWithCapacitySevenIsTwoRowsHigh)
{
    // A bag worn in slot 9 gives page 1 its cells; here there are seven.
    source.Bag(9, 7);
    EXPECT_EQ(controller->GetPageCapacity(1), 7);
    EXPECT_FLOAT_EQ(CInventoryController::ListHeight(1, 7), 332.0f);
    auto* window = Register(0x46, new CUIWindow(kTaskClassWindow, 0x4F001));
    window->SetMaxSize(CUIPoint(264.0f, 600.0f));
    window->Show();
    controller->Notify(Binding(0x46), 0);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelX(), 264.0f);
    // The grid's height follows the rows in use: two rows need 176, while a page of 20 cells is
    // 272 high in the next test. The maximum height is the one of the list form.
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelY(), 176.0f);
    EXPECT_FLOAT_EQ(window->GetMaxSize().GetPixelY(), 332.0f);
    EXPECT_TRUE(window->IsVisible());
}

// A page window collapsed to its list, resized there by the user, then restored: the grid
// presentation keeps the list's size for the page, returns to the grid size where the window
// stood before the restore and drops the vertical resize; the list presentation brings the kept
// size back.
TEST_F(InventoryControllerTest, TheGridPresentationKeepsTheRestoreSizeAsThePageListSize)
{
    source.Bag(9, 20);
    auto* window = Register(0x72, new CUIWindow(kTaskClassWindow, 0x4F003));
    // One window answers to two ids: a notify for 0x72 asks for the grid form and one for 0x6F for
    // the list form.
    g_UIControllerManager.GetRegistry().Insert(Binding(0x6F), window);
    window->SetWindowOptions(UI_WINDOW_COLLAPSE_BUTTON);
    window->SetMaxSize(CUIPoint(264.0f, 572.0f));
    window->SetSize(CUIPoint(264.0f, 284.0f));
    window->SetPosition(CUIPoint(40.0f, 50.0f));
    window->Show();

    // Never restored yet: the restore size is the zero point and the grid notify changes nothing.
    controller->Notify(Binding(0x72), 0);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelY(), 284.0f);
    // Nothing has been kept for the page yet, so its list size is still the starting value.
    EXPECT_FLOAT_EQ(controller->GetPageListSize(1).GetPixelY(), 284.0f);

    // The command goes to the window itself, so that the window keeps its own collapse state and
    // the controller only reads it.
    window->HandleMessage(S_TASK_MESSAGE(window->GetClassCode(), window->GetId(), TASK_KIND_DATA, UI_CMD_COLLAPSE));
    ASSERT_TRUE(window->GetWindowState() & UI_WINDOW_COLLAPSED);
    controller->Notify(Binding(0x6F), 0);
    EXPECT_TRUE(window->HasStyle(0x4000));
    // Plays the user's resize. The height 400 differs from both the starting 284 and the grid's
    // 272, so each later check shows which size was used.
    window->SetSize(CUIPoint(264.0f, 400.0f));
    // While collapsed the grid notify leaves the list alone.
    controller->Notify(Binding(0x72), 0);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelY(), 400.0f);

    window->HandleMessage(S_TASK_MESSAGE(window->GetClassCode(), window->GetId(), TASK_KIND_DATA, UI_CMD_RESTORE));
    ASSERT_FALSE(window->GetWindowState() & UI_WINDOW_COLLAPSED);
    EXPECT_FLOAT_EQ(window->GetRestoreSize().GetPixelY(), 400.0f);
    // Moves the window after the restore, so that the next notify shows whether it returns to the
    // place it had before, (40, 50).
    window->SetPosition(CUIPoint(100.0f, 120.0f));
    controller->Notify(Binding(0x72), 0);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelX(), 264.0f);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelY(), 272.0f);
    EXPECT_FLOAT_EQ(window->GetPosition().GetPixelX(), 40.0f);
    EXPECT_FLOAT_EQ(window->GetPosition().GetPixelY(), 50.0f);
    EXPECT_FALSE(window->HasStyle(0x4000));
    EXPECT_FLOAT_EQ(controller->GetPageListSize(1).GetPixelX(), 264.0f);
    EXPECT_FLOAT_EQ(controller->GetPageListSize(1).GetPixelY(), 400.0f);
    // The size is kept for each page on its own; page 0 still has the starting height.
    EXPECT_FLOAT_EQ(controller->GetPageListSize(0).GetPixelY(), 284.0f);

    window->HandleMessage(S_TASK_MESSAGE(window->GetClassCode(), window->GetId(), TASK_KIND_DATA, UI_CMD_COLLAPSE));
    controller->Notify(Binding(0x6F), 0);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelY(), 400.0f);
    EXPECT_TRUE(window->HasStyle(0x4000));
}

TEST_F(InventoryControllerTest, APageWithoutABagHasNoCellsAndABagIsNotUnequippedIntoItsOwnPage)
{
    EXPECT_EQ(controller->GetPageCapacity(1), 0);
    auto* window = Register(0x46, new CUIWindow(kTaskClassWindow, 0x4F002));
    window->Show();
    auto* list = Register(0x6C, new CUIListView());
    controller->Notify(Binding(0x46), 0);
    controller->Notify(Binding(0x6C), 0);
    EXPECT_FALSE(window->IsVisible());
    // An empty page still connects its list to the page's source, which simply reports no rows;
    // only the window is hidden.
    ASSERT_EQ(list->GetDataSource(), &controller->GetPageSource(1));
    EXPECT_EQ(controller->GetPageSource(1).GetCount(), 0);

    // Fills page 0 completely, so the only free cells are the five that the bag in slot 9 itself
    // provides. Taking the bag off would remove the very cells it would be put into.
    for (int32_t slot = 11; slot <= 30; ++slot)
        source.Put(slot, 7, 1, L"Herb");
    source.Bag(9, 5);
    Command(CInventoryController::CMD_UNEQUIP_SLOT, 0, 0, 9);
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_TRUE(Shown(L"t3:247"));
}

TEST_F(InventoryControllerTest, ACellNotifyLeavesControlsOfOtherTypesUnchanged)
{
    source.Put(11, 7, 3, L"Herb");
    // The label shares its id with the icon slot below. The notify has to fill the slot and pass
    // over the label, whose type it does not handle.
    auto* label = Register(0x01, new CUILabel());
    label->SetText(L"keep");
    CUIIconSlot* slot = IconSlot(0x01);
    auto* grid = Register(0x45, new CUIControl());
    // A plain control with a foreign type code is bound where the controller expects a window, and
    // another where it expects a list. A notify that did not check the type would cast them
    // wrongly.
    grid->SetTypeCode(25);
    grid->SetSize(CUIPoint(30.0f, 40.0f));
    grid->Show();
    auto* list = Register(0x6E, new CUIControl());
    list->SetTypeCode(25);
    list->Show();

    controller->Notify(Binding(0x01), 0);
    controller->Notify(Binding(0x45), 0);
    controller->Notify(Binding(0x6E), 0);
    // No control is bound to this id, so this notify has nothing to fill and must simply return.
    controller->Notify(Binding(0x71), 0);

    EXPECT_STREQ(label->GetText(), L"keep");
    EXPECT_EQ(Button(slot)->GetItemIconId(), 107);
    EXPECT_EQ(Button(slot)->GetCount(), 3);
    EXPECT_TRUE(grid->IsVisible());
    EXPECT_FLOAT_EQ(grid->GetSize().GetPixelY(), 40.0f);
    EXPECT_TRUE(list->IsVisible());
}

// The equipment-changed notice recolours the first two equipment slots: the tinted pass over the
// icon is clear while the inventory's state flag of the slot is set and the red mark colour while
// it is not.
TEST_F(InventoryControllerTest, TheFirstTwoEquipmentSlotsAreTintedRedWhileTheirStateFlagIsClear)
{
    source.Put(0, 50, -1, L"Sword");
    source.Put(1, 51, -1, L"Shield");
    // The two bindings follow the slot order, 0x4E for slot 0 and 0x4F for slot 1.
    CUIIconSlot* slots[2] = {IconSlot(0x4E), IconSlot(0x4F)};
    const struct {
        int32_t slot;
        bool flag;
        uint32_t tint;
    } cases[] = {
        {0, false, 0x80FF0000u}, {0, true, 0x00000000u}, {1, false, 0x80FF0000u}, {1, true, 0x00000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot * 2 + (c.flag ? 1 : 0));
        source.slotStateFlag[c.slot] = c.flag;
        Command(CInventoryController::CMD_EQUIPMENT_CHANGED);
        EXPECT_EQ(Button(slots[c.slot])->GetIconTint().ToArgb(), c.tint);
        // The icon itself does not depend on the flag: types 50 and 51 give 150 and 151 with
        // either tint.
        EXPECT_EQ(Button(slots[c.slot])->GetItemIconId(), 150 + c.slot);
    }
}

// When the last cooldown ends every cell's sweep stops, also in a cell that shows a prediction
// at that moment.
TEST_F(InventoryControllerTest, WhenTheCooldownsEndThePredictedCellsStopTheirSweepToo)
{
    source.Put(11, 7, 3, L"Herb");
    source.Put(12, 8, 2, L"Salve");
    CUIIconSlot* slots[2] = {IconSlot(0x01), IconSlot(0x02)};
    source.cooldownTotal = 10.0f;
    // Four of ten seconds are left, so both cells have to be sweeping before the end of the
    // cooldown can be tested.
    source.cooldownRemaining = 4.0f;
    controller->UpdateState();
    for (CUIIconSlot* slot : slots)
        ASSERT_GT(Button(slot)->GetSweepSpeed(), 0.0f);

    // Slot 12 now shows a predicted item of another type. A reset that passed over predicted
    // cells, or looked only at the real item, would leave its old sweep running.
    controller->SetPredictedSlot(12, 9, 5, L"Potion");
    source.cooldownTotal = 0.0f;
    controller->UpdateState();
    for (CUIIconSlot* slot : slots)
        EXPECT_EQ(Button(slot)->GetSweepSpeed(), 0.0f);
}

TEST_F(InventoryControllerTest, ListRowsShowTheItemOrThePredictionAndDisableBusyCells)
{
    source.Put(11, 7, 3, L"Herb");
    auto* list = Register(0x6B, new CUIListView());
    controller->Notify(Binding(0x6B), 0);
    CUIKeyedEntrySource& rows = controller->GetPageSource(0);
    ASSERT_EQ(list->GetDataSource(), &rows);
    ASSERT_EQ(rows.GetCount(), 20);
    EXPECT_EQ(rows.GetEntryId(0), 11);
    // Binds the list to the id of the first cell as well, so that the list can be found when slot
    // 11 is refreshed.
    g_UIControllerManager.GetRegistry().Insert(Binding(0x01), list);

    controller->RefreshSlot(11);
    // Rows are found by slot number. The pointer is kept for the checks after the prediction,
    // which changes this same row.
    const CUIKeyedEntrySource::S_ENTRY* row = rows.FindEntryByKey(11);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->pItem, nullptr);
    EXPECT_EQ(row->pItem->nItemId, 7);
    EXPECT_STREQ(row->pItem->pszName, L"Herb");
    EXPECT_EQ(row->nNumber, 3);
    // A cell that waits for nothing is enabled; the prediction below turns this to 0, so that a
    // cell still waiting for its reply cannot be used from the list.
    EXPECT_EQ(row->nEnabled, 1);

    controller->SetPredictedSlot(11, 9, 5, L"Potion");
    EXPECT_EQ(row->nCustom, 1);
    EXPECT_EQ(row->nOwnImage, 9);
    // The row draws the same UI image as an icon slot showing icon 9.
    int32_t style = 0;
    EXPECT_EQ(rows.GetCell(0, 0, &style), 414 + 9);
    EXPECT_EQ(row->nOwnNumber, 5);
    EXPECT_STREQ(row->awcText, L"Potion");
    EXPECT_EQ(row->nEnabled, 0);
}

TEST_F(InventoryControllerTest, QuickSlotKeyTextsChangeOnlyAfterTheKeyBindingsChange)
{
    CFakeKeyOptions options;
    g_KeyBindings.SetOptionSource(&options);
    g_KeyBindings.LoadDefaults();
    g_KeyBindings.ApplyOptions();
    // Takes the notice raised by the setup above. Otherwise the first update would find it and
    // overwrite the label too early.
    g_KeyBindings.TakeChangedNotice2();
    auto* label = Register(0x64, new CUILabel());
    label->SetText(L"keep");

    controller->UpdateState();
    EXPECT_STREQ(label->GetText(), L"keep");

    // Applying the options again raises the notice, even though no key has changed, and the next
    // update then writes the text.
    g_KeyBindings.ApplyOptions();
    controller->UpdateState();
    // Action 140 is Shift+1 in key set A: the Shift text, then the name of key code 2.
    EXPECT_STREQ(label->GetText(), L"t3:510k2");
    // The option source is a local object, so the global key bindings must let go of it before the
    // test returns.
    g_KeyBindings.SetOptionSource(nullptr);
}

// Switching from key set A to B through the options' apply raises each of the four changed
// notices once, and the quick slot key texts then name the keys of set B.
TEST_F(InventoryControllerTest, AKeySetSwitchThroughTheOptionsRenamesTheQuickSlotKeys)
{
    // The key bindings and the option byte are global, so both are saved here and put back at the
    // end for the tests that follow.
    IKeyOptionSource* previousOptions = g_KeyBindings.GetOptionSource();
    uint8_t& keySet = g_UserOptions.OptionBytes[CUserOptionKeySource::KEY_SET_OPTION];
    const uint8_t previousSet = keySet;
    g_KeyBindings.SetOptionSource(&g_UserOptionKeySource);
    g_KeyBindings.ResetAllToDefaults();
    keySet = 0;
    ApplyKeySetMode(0);
    auto* label = Register(0x64, new CUILabel());
    controller->UpdateState();
    // Action 140 is Shift+1 in set A and Ctrl+Shift+1 in set B.
    EXPECT_STREQ(label->GetText(), L"t3:510k2");
    // Pointers to the four take functions, so that a loop can check them by number.
    bool (CKeyBindings::*const notices[4])() = {&CKeyBindings::TakeChangedNotice0, &CKeyBindings::TakeChangedNotice1,
                                                &CKeyBindings::TakeChangedNotice2, &CKeyBindings::TakeChangedNotice3};
    // Empties all four notices, so that what is found afterwards comes from the switch alone.
    for (auto take : notices)
        (g_KeyBindings.*take)();

    keySet = 1;
    ApplyKeySetMode(0);
    EXPECT_EQ(1, g_KeyBindings.GetCurrentSet());
    // Notice 2 is left out because the controller's update takes it; the last check shows that it
    // is then gone. Taking each of the others twice shows that a take clears the notice.
    for (int n : {0, 1, 3}) {
        EXPECT_TRUE((g_KeyBindings.*notices[n])()) << n;
        EXPECT_FALSE((g_KeyBindings.*notices[n])()) << n;
    }
    controller->UpdateState();
    EXPECT_STREQ(label->GetText(), L"t3:509t3:510k2");
    EXPECT_FALSE(g_KeyBindings.TakeChangedNotice2());

    // The set is applied again while the option source that reads this byte is still connected;
    // only then is the earlier source put back.
    keySet = previousSet;
    ApplyKeySetMode(0);
    g_KeyBindings.SetOptionSource(previousOptions);
}

// ---------------------------------------------------------------- refusals and no-ops

TEST_F(InventoryControllerTest, ABusyCellRefusesAUseWithTheTextOfCode2001AndTakesNoInput)
{
    source.Put(11, 7, 3, L"Herb");
    CUIIconSlot* slot = IconSlot(0x01);
    controller->MarkSlotBusy(11);
    Entry(0x06, {0, 0, 0, 0});
    // The refusal comes before the inventory is asked to use anything, so the source has logged no
    // call.
    EXPECT_TRUE(source.calls.empty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, L"t4:1");
    // The locked cell also lets the mouse pass through, so a click cannot reach it; clearing the
    // mark below takes this back.
    EXPECT_TRUE(slot->GetStateBits() & UI_STATE_MOUSE_TRANSPARENT);

    controller->ClearSlotBusy(11);
    Entry(0x06, {0, 0, 0, 0});
    ASSERT_EQ(source.calls.size(), 1u);
    EXPECT_EQ(source.calls[0], "use");
    EXPECT_FALSE(slot->GetStateBits() & UI_STATE_MOUSE_TRANSPARENT);
}

TEST_F(InventoryControllerTest, TheSlashCommandUseitemChangesNothing)
{
    // Gives quick slot 0 a usable item, so that the command with 0 would have something to use if
    // it acted at all.
    source.Put(11, 7, 3, L"Herb");
    Drag(5, 11, 3);
    Entry(0x1D, {0, 0, 0, 0});
    s_Sent.clear();
    messages.messages.clear();
    // Covers a filled quick slot, an empty one and two numbers outside the four quick slots. Each
    // is answered with 1, as a command that was handled.
    for (TaskPayloadWord n : {0, 1, 4, 9}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Command(CInventoryController::CMD_INVENTORY_USEITEM, n), 1);
    }
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(source.calls.empty());
    EXPECT_EQ(controller->GetCellFlags(11), 0);
}

// ---------------------------------------------------------------- values from outside

TEST_F(InventoryControllerTest, BagTooltipsCompareAsTheTooltipCompareOptionSays)
{
    // Bytes 179 and 48 always hold opposite values here, so a function that read 179 would give
    // the wrong answer both times.
    g_UserOptions.OptionBytes[179] = 1;
    g_UserOptions.OptionBytes[48] = 0;
    EXPECT_EQ(CInventoryController::GetBagTooltipCompare(), 0);
    g_UserOptions.OptionBytes[179] = 0;
    g_UserOptions.OptionBytes[48] = 1;
    EXPECT_EQ(CInventoryController::GetBagTooltipCompare(), 1);
    g_UserOptions.OptionBytes[48] = 0;
}

TEST_F(InventoryControllerTest, PredictedNamesAreCutTo32UnitsAndTerminated)
{
    const std::wstring longName(40, L'x');
    controller->SetBagSlotPreview(20, 5, 2, longName.c_str());
    // Of the 40 characters passed in 32 are kept, and reading the name back as a string works only
    // if a terminator follows them.
    EXPECT_EQ(std::wstring(controller->GetPredictedName(20)), std::wstring(32, L'x'));
    EXPECT_EQ(controller->GetCellFlags(20), CInventoryController::CELL_BUSY | CInventoryController::CELL_PREDICTED);
    // Clearing the preview removes the busy mark along with the prediction, without any reply.
    controller->ClearBagSlotPreview(20);
    EXPECT_EQ(controller->GetCellFlags(20), 0);
}

TEST_F(InventoryControllerTest, AQuickIndexOutsideZeroToThreeIsIgnored)
{
    source.Put(11, 7, 3, L"Herb");
    // The values just below and just above the range, and the largest 32-bit number, which would
    // overflow if 1 were added before the check.
    for (int32_t q : {-1, 4, 0x7FFFFFFF}) {
        SCOPED_TRACE(q);
        Drag(5, 11, 3);
        Entry(0x1D, {0, 0, 0, q});
        EXPECT_TRUE(s_Sent.empty());
        // The ignored drop leaves the drag as it was; no quick slot takes it.
        EXPECT_EQ(manager.GetDragKind(), 5);
    }
    // The highest valid index, dropped with the drag left from the last ignored case.
    Entry(0x1D, {0, 0, 0, 3});
    EXPECT_EQ(Requests(0x3807), 1);
    EXPECT_EQ(controller->GetQuickItemType(3), 7);
}

} // namespace

// ---------------------------------------------------------------- the enchant box

// The item names and enchant value texts the enchant box reads.
bool LoadEnchantTables()
{
    using tools::DataCell;
    std::string error;
    // One row each: item type 60 is named "Sword" and enchant value 3 reads "+3". Other values
    // have no row, which the test below uses for its value 2.
    tools::DataTableSpec names, values;
    names.rows.push_back({{60}, {DataCell::MakeText(u"Sword")}});
    values.rows.push_back({{3}, {DataCell::MakeText(u"+3")}});
    std::vector<uint8_t> a, b, master;
    // Each step runs only when the one before it succeeded, so a failed write is never loaded and
    // the test stops at its ASSERT.
    return tools::WriteDataTable(names, a, error) && tools::WriteDataTable(values, b, error) &&
           tools::WriteMasterTable({{0x8D04AE52u, a}, {0xEC37AF07u, b}}, master, error) &&
           g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// A stone of enchant value 3 or 99 used on the sword: the box names the sword (and the value's
// text), its OK button enchants both cells and its cancel button only unlocks the window.
TEST_F(InventoryControllerTest, TheEnchantBoxButtonsConfirmOrCancelTheEnchant)
{
    ASSERT_TRUE(LoadEnchantTables());
    struct S_CASE {
        const char* name;
        int32_t value;
        int button;
        const wchar_t* boxText;
        const wchar_t* doneText;
    };
    // Value 99 has texts of its own that take only the item's name. Value 2 has no text in the
    // table, so the second place stays empty and a trailing space remains.
    const S_CASE cases[] = {
        {"value 3, OK", 3, 0, L"t3:1375 Sword +3", L"t3:1376 Sword +3"},
        {"value 99, OK", 99, 0, L"t3:1445 Sword", L"t3:1446 Sword"},
        {"value 3, cancel", 3, 1, L"t3:1375 Sword +3", nullptr},
        // A value without a text still opens the box, so that the locked window can be answered.
        {"value 2 without a text, cancel", 2, 1, L"t3:1375 Sword ", nullptr},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the bindings of the case before, so the controller finds only the window and box
        // made for this one.
        g_UIControllerManager.GetRegistry().Clear();
        s_Sent.clear();
        messages.messages.clear();
        S_INVENTORY_ITEM& stone = source.Put(11, 77, 1, L"Stone");
        stone.nKindCode = 59;
        stone.nEnchantValue = c.value;
        source.Put(12, 60, -1, L"Sword");
        auto* window = Register(0x7D, new CUIWindow(kTaskClassWindow, 0x4F004));
        // The controller locks and unlocks the window under two ids; one window stands for both.
        g_UIControllerManager.GetRegistry().Insert(Binding(0x7E), window);
        window->Show();
        S_UI_MESSAGE_BOX_DESC desc;
        const wchar_t* const buttons[2] = {L"OK", L"Cancel"};
        desc.Init(nullptr, nullptr, L"-", 2, buttons);
        auto* box = Register(0x7C, new CUIMessageBox(kTaskClassWindow, 0x4F005, desc));
        // The box is built first and hidden afterwards, so its buttons exist and the check further
        // down sees the controller open it.
        box->BuildForShow(false, false);
        box->Hide();

        // Using the stone sends nothing yet. It starts the choice of a target and remembers slot
        // 11; the next entry then picks slot 12.
        Entry(0x06, {0, 0, 0, 0});
        EXPECT_EQ(controller->GetTargetModeSlot(), 11);
        Entry(0x07, {0, 0, 0, 1});
        EXPECT_TRUE(window->IsDisabled());
        EXPECT_FALSE(box->IsOwnHidden());
        EXPECT_EQ(BoxText(box), c.boxText);
        // Takes the message the button would send, after the controller has filled it in. Passing
        // it on by hand replaces the click and also proves that it is addressed to this
        // controller.
        const S_TASK_MESSAGE& pressed = box->GetDescription().aCommands[c.button];
        EXPECT_EQ(pressed.nClassCode, kTaskInventoryController.nClassCode);
        EXPECT_EQ(pressed.nId, kTaskInventoryController.nId);
        EXPECT_TRUE(s_Sent.empty());

        controller->OnCommand(pressed);
        EXPECT_FALSE(window->IsDisabled());
        // A cancelled case ends here: no request was sent, so there is no reply to deliver and no
        // cell to free.
        if (c.doneText == nullptr) {
            EXPECT_TRUE(s_Sent.empty());
            EXPECT_EQ(controller->GetCellFlags(11), 0);
            continue;
        }
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].nRequest, 0x380C);
        EXPECT_EQ(s_Sent[0].block.Count(), 3);
        EXPECT_EQ(s_Sent[0].block.Word(1), 11);
        EXPECT_EQ(s_Sent[0].block.Word(2), 12);
        // Word 3 tells the two uses of this request apart: 1 for an enchant, 0 for a combine in
        // the next test. The reply below carries the same 1.
        EXPECT_EQ(s_Sent[0].block.Word(3), 1);
        EXPECT_EQ(controller->GetCellFlags(11), CInventoryController::CELL_BUSY);
        EXPECT_EQ(controller->GetCellFlags(12), CInventoryController::CELL_BUSY);

        Command(CInventoryController::CMD_COMBINE_REPLY, 11, 12, 1, 0, 1);
        EXPECT_EQ(controller->GetCellFlags(11), 0);
        EXPECT_EQ(controller->GetCellFlags(12), 0);
        EXPECT_TRUE(Shown(c.doneText));
    }
    // The registry is global, so the two small tables are removed for the tests that follow.
    g_DataTableRegistry.Unload();
}

// ---------------------------------------------------------------- combining

// A material of kind 56 in slot 11 used on the item in slot 12. A refused combine check shows its
// text (5810 silently) and opens nothing. An accepted one asks for the information the slots lack,
// locks the window and opens the item preview, whose OK checks again: a refusal keeps the panel
// (2044 silently), an acceptance closes it and sends the combine request with both cells busy.
TEST_F(InventoryControllerTest, AMaterialCombinesOnlyWhileTheCombineCheckAccepts)
{
    struct S_CASE {
        const char* name;
        int32_t atClick;
        int32_t atOk;
        std::vector<std::wstring> errors;
        bool sent;
    };
    // Both checks can refuse, with or without a text. Code 2010 maps to "t4:10", while 5810 at the
    // click and 2044 at OK must show nothing.
    const S_CASE cases[] = {
        {"refused at the click", 2010, 1, {L"t4:10"}, false},
        {"refused silently at the click", 5810, 1, {}, false},
        {"refused at OK", 1, 2010, {L"t4:10"}, false},
        {"refused silently at OK", 1, 2044, {}, false},
        {"accepted", 1, 1, {}, true},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        g_UIControllerManager.GetRegistry().Clear();
        s_Sent.clear();
        messages.messages.clear();
        auto* window = Register(0x7D, new CUIWindow(kTaskClassWindow, 0x4F004));
        window->Show();
        CItemPreviewWindow* preview = PutMaterialAndPreview();
        ASSERT_NE(nullptr, preview);

        // The fake gives this answer to every combine check, so the value is exchanged between the
        // click and the OK.
        source.combineResult = c.atClick;
        Entry(0x06, {0, 0, 0, 0});
        ASSERT_EQ(controller->GetTargetModeSlot(), 11);
        Entry(0x07, {0, 0, 0, 1});
        if (c.atClick != 1) {
            EXPECT_EQ(0, controller->GetCombineMode());
            EXPECT_TRUE(s_Sent.empty());
            EXPECT_FALSE(window->IsDisabled());
            EXPECT_TRUE(preview->IsOwnHidden());
        } else {
            EXPECT_EQ(1, controller->GetCombineMode());
            // Only the target lacks its information (the short one: it has no equipment class).
            ASSERT_EQ(s_Sent.size(), 1u);
            // This request asks for the target's information only; an item with an equipment class
            // uses the long request instead, as the worn helm does in the last test.
            EXPECT_EQ(s_Sent[0].nRequest, 0x380A);
            EXPECT_EQ(s_Sent[0].block.Word(1), 12);
            EXPECT_TRUE(window->IsDisabled());
            EXPECT_FALSE(preview->IsOwnHidden());
            // Drops the information request, so that the checks after OK count the combine request
            // alone.
            s_Sent.clear();
            source.combineResult = c.atOk;
            Entry(0x0A, {});
        }
        EXPECT_EQ(c.errors.size(), messages.messages.size());
        // The loop stops at the shorter of the two lists, so a wrong number of messages is
        // reported above and not read past the end.
        for (size_t i = 0; i < c.errors.size() && i < messages.messages.size(); ++i)
            EXPECT_EQ(c.errors[i], messages.messages[i].text);
        if (!c.sent) {
            EXPECT_TRUE(s_Sent.empty());
            // A refusal at OK leaves the combine mode on, so the next case starts while it is
            // still set.
            EXPECT_EQ(c.atClick == 1 ? 1 : 0, controller->GetCombineMode());
            continue;
        }
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].nRequest, 0x380C);
        EXPECT_EQ(s_Sent[0].block.Word(1), 11);
        EXPECT_EQ(s_Sent[0].block.Word(2), 12);
        EXPECT_EQ(s_Sent[0].block.Word(3), 0);
        EXPECT_EQ(controller->GetCellFlags(11), CInventoryController::CELL_BUSY);
        EXPECT_EQ(controller->GetCellFlags(12), CInventoryController::CELL_BUSY);
        EXPECT_EQ(0, controller->GetCombineMode());
        EXPECT_TRUE(preview->IsOwnHidden());
    }
    source.previewRecords = false;
}

// The item preview bound to the two-slot panel shows the second slot's item (the target) as the
// first (the modifier) would change it: only the header while the target's information is still
// missing, the differences once the information reply has loaded it; cancelling hides it.
TEST_F(InventoryControllerTest, TheItemPreviewIsFilledWithBothSelectedItems)
{
    CItemPreviewWindow* preview = PutMaterialAndPreview();
    ASSERT_NE(nullptr, preview);

    Entry(0x06, {0, 0, 0, 0});
    Entry(0x07, {0, 0, 0, 1});
    ASSERT_EQ(1, controller->GetCombineMode());
    EXPECT_FALSE(preview->IsOwnHidden());
    EXPECT_STREQ(L"Sword", preview->GetNameLabel()->GetText());
    EXPECT_TRUE(preview->GetTrailingCaption()->IsOwnHidden());
    // OK stays disabled as long as the target's information has not come, because the differences
    // cannot be shown before that.
    EXPECT_TRUE(preview->GetButton(0)->IsDisabled());

    // The slot is marked as loaded before the reply is delivered, since the reply makes the
    // controller fill the panel from the slot's present state.
    source.slots[12].nInfoState = 1;
    Command(CInventoryController::CMD_INFO_REPLY, 12, 0, 0, 0, 1);
    EXPECT_STREQ(L"Sword", preview->GetNameLabel()->GetText());
    EXPECT_FALSE(preview->GetTrailingCaption()->IsOwnHidden());
    EXPECT_FALSE(preview->GetButton(0)->IsDisabled());
    // The modifier's column-36 maximum shows as the difference.
    EXPECT_FALSE(preview->GetPair36Difference()->IsOwnHidden());

    Entry(0x0C, {});
    EXPECT_EQ(0, controller->GetCombineMode());
    EXPECT_TRUE(preview->IsOwnHidden());
    source.previewRecords = false;
}

TEST_F(InventoryControllerTest, AComparisonItemIsTheItemWornInTheSlotOfItsEquipmentType)
{
    source.Put(2, 710, 1, L"Helm");
    source.Put(8, 780, 1, L"Boots");
    const struct {
        int32_t type;
        int32_t slot;
        int32_t worn;
    } cases[] = {
        {3, 2, 710}, {9, 8, 780}, {1, 0, 0}, {0, -1, 0}, {10, -1, 0}, {-1, -1, 0},
    };
    // Equipment type t is worn in slot t - 1, so type 3 looks in slot 2 and type 9 in slot 8.
    // Types outside 1 to 9 have no slot. Type 1 has slot 0, but nothing is worn there, so its item
    // id is 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const CFakeTooltipRecord item(900, c.type);
        controller->SetCompareItem(&item);
        EXPECT_EQ(c.slot, controller->GetCompareSlot());
        EXPECT_EQ(c.worn, controller->GetCompareItemId());
    }
    // No item leaves no comparison.
    const CFakeTooltipRecord helm(901, 3);
    // Sets a real comparison first, so that the null item has something to clear.
    controller->SetCompareItem(&helm);
    controller->SetCompareItem(nullptr);
    EXPECT_EQ(-1, controller->GetCompareSlot());
    EXPECT_EQ(0, controller->GetCompareItemId());
}

// Tooltip sources whose records are items worn in equipment slot type - 1 = 2 (a helm).
class CHelmSources : public ITooltipSources {
public:
    // Passed on to the built-in sources, like the other calls here; only the creation of records
    // is replaced.
    ITooltipItemWindow* CreateItemWindow(float size, int32_t title, int32_t id) override
    {
        return GetBuiltInTooltipSources().CreateItemWindow(size, title, id);
    }
    ITooltipSkillWindow* CreateSkillWindow(float size, int32_t title, int32_t id) override
    {
        return GetBuiltInTooltipSources().CreateSkillWindow(size, title, id);
    }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        // Every id gives a record of equipment type 3, so the tooltip's item always compares with
        // slot 2, whichever id the prompt shows.
        return std::make_unique<CFakeTooltipRecord>(itemId, 3);
    }
    const ITooltipItemRecord* GetWornItem(int32_t slot, int32_t* state) override
    {
        return GetBuiltInTooltipSources().GetWornItem(slot, state);
    }
    bool HasSkill(uint32_t skillId) override { return GetBuiltInTooltipSources().HasSkill(skillId); }
};

// An item slot of a server prompt (0x4001A, 0x4001F) shows the item's tooltip, and the item worn
// in the same equipment slot gets its information asked for when it lacks it, so that the
// tooltip can compare the two; a worn item with its information is not asked for again.
TEST_F(InventoryControllerTest, AnInfoPromptsItemSlotAsksForTheWornItemsMissingInformation)
{
    // The equipment class makes the controller ask with the long request, and state 0 below makes
    // it ask at all.
    source.Put(2, 710, 1, L"Helm").nEquipClass = 3;
    source.slots[2].nInfoState = 0;
    CHelmSources sources;
    ITooltipSources* previousSources = SetTooltipSources(&sources);
    auto* popup = new CTooltipPopup();
    ASSERT_EQ(1, popup->Create(CTooltipPopup::kTextSize));
    CUIElement* previousPopup = g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
    g_UIControllerManager.RegisterControllers();
    // The tooltip finds the controller through the global manager, so the test's own controller
    // takes the registered one's place.
    CUIController* previous = g_UIControllerManager.ReplaceController(kId, controller);
    s_Sent.clear();
    ShowInfoItemTooltip(1, 101);
    EXPECT_EQ(1, Requests(CInventoryController::REQ_LONG_INFO));
    EXPECT_EQ(1u, s_Sent.size());
    // A plain check is used because an ASSERT would leave the test here, with its controller,
    // popup and local sources still installed in the globals.
    if (!s_Sent.empty()) {
        EXPECT_EQ(2, s_Sent[0].block.Word(1));  // the helm's slot
    }
    s_Sent.clear();
    source.slots[2].nInfoState = 1;
    // The same tooltip again, now with the helm's information loaded; nothing may be sent this
    // time.
    ShowInfoItemTooltip(1, 101);
    EXPECT_TRUE(s_Sent.empty());
    // The test's controller is taken out before TearDown deletes it, the popup leaves its host
    // before it is destroyed, and the sources go back last because the replacement is a local
    // object.
    g_UIControllerManager.ReplaceController(kId, previous);
    g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, previousPopup);
    popup->Destroy();
    SetTooltipSources(previousSources);
}

}  // namespace CALYXO_TEST_FILE
