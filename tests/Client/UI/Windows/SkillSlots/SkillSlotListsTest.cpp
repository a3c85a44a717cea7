#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "SkillSlotTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace skilltest;

class CBookPlayer : public ISkillBookPlayer {
public:
    bool HasOwnPlayer() const override { return true; }
    uint8_t GetCodeByte(uint8_t /*category*/) const override { return 0; }
    int16_t GetBonusValue() const override { return 0; }
    void SubtractPoolValue(uint32_t /*value*/) override {}
    void PrintSystemMessage(int /*number*/, uint32_t /*value*/) override {}
};

// The controller with the bindings it notifies kept in order.
class CNotifyRecorder : public CSkillSlotController {
public:
    void Notify(int32_t bindingId, int force) override
    {
        notified.push_back(bindingId);
        CSkillSlotController::Notify(bindingId, force);
    }
    std::vector<int32_t> notified;
};

class SkillSlotListsTest : public ::testing::Test {
protected:
    void Load(const std::vector<S_TEST_SKILL>& skills)
    {
        ASSERT_TRUE(LoadTestTable(3, 1300, {1096}));
        ASSERT_TRUE(LoadSkills(skills, source.book));
        m_pPrevSource = SetSkillSlotControllerSource(&source);
        m_pPrevServices = SetUIServices(&services);
        m_pPrevPlayer = GetSkillBookPlayer();
        SetSkillBookPlayer(&player);
        controller.Activate();
    }
    void TearDown() override
    {
        for (auto& control : controls)
            g_UIControllerManager.GetRegistry().RemoveControl(control.get());
        SetSkillBookPlayer(m_pPrevPlayer);
        SetUIServices(m_pPrevServices);
        SetSkillSlotControllerSource(m_pPrevSource);
        source.book.ClearRecords();
        g_DataTableRegistry.Unload();
    }
    std::vector<uint32_t> Entries(int list) const
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < controller.GetListCount(list); ++i)
            out.push_back(controller.GetListEntry(list, i));
        return out;
    }
    CUILabel* Label(int32_t bindingId)
    {
        controls.push_back(std::make_unique<CUILabel>());
        g_UIControllerManager.GetRegistry().Insert(bindingId, controls.back().get());
        return static_cast<CUILabel*>(controls.back().get());
    }

    CFakeSlotSource source;
    CRecordingServices services;
    CBookPlayer player;
    CNotifyRecorder controller;
    std::vector<std::unique_ptr<CUIElement>> controls;

private:
    ISkillSlotControllerSource* m_pPrevSource = nullptr;
    IUIServices* m_pPrevServices = nullptr;
    ISkillBookPlayer* m_pPrevPlayer = nullptr;
};

uint32_t Packed(int32_t id, int level) { return (static_cast<uint32_t>(level) << 24) | static_cast<uint32_t>(id); }

TEST_F(SkillSlotListsTest, TheFourthListsFirstFilterPicksItsTypeAndShowsAllOutsideOneToFour)
{
    Load({{5101, 101, 0, 1, {1}}, {5102, 102, 0, 1, {1}}, {5103, 103, 0, 1, {1}}, {5104, 104, 0, 1, {1}},
          {5105, 105, 0, 1, {1}}});
    const std::vector<uint32_t> all = {Packed(5101, 1), Packed(5102, 1), Packed(5103, 1), Packed(5104, 1),
                                       Packed(5105, 1)};
    const struct {
        int32_t filter;
        std::vector<uint32_t> entries;
    } cases[] = {{0, all},
                 {1, {Packed(5101, 1)}},
                 {2, {Packed(5102, 1)}},
                 {3, {Packed(5104, 1)}},
                 {4, {Packed(5105, 1)}},
                 {5, all},
                 {-1, all}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        controller.SetFilterA(3, c.filter);
        EXPECT_EQ(Entries(3), c.entries);
        EXPECT_EQ(controller.GetListTotal(3), 5);
    }
}

TEST_F(SkillSlotListsTest, AListKeepsItsFirst200EntriesInSortOrderAndCountsThemAll)
{
    std::vector<S_TEST_SKILL> skills;
    // 205 skills of type 2 learned at levels 1 and 2: 410 entries, sorted by the order column.
    for (int i = 0; i < 205; ++i)
        skills.push_back({3000 + i, 2, 0, 1, {1, 2}, 1000 - i});
    Load(skills);
    EXPECT_EQ(controller.GetListCount(0), 200);
    EXPECT_EQ(controller.GetListTotal(0), 410);
    // The highest id has the lowest order; its two levels come first, level 1 before level 2.
    EXPECT_EQ(controller.GetListEntry(0, 0), Packed(3204, 1));
    EXPECT_EQ(controller.GetListEntry(0, 1), Packed(3204, 2));
    EXPECT_EQ(controller.GetListEntry(0, 199), Packed(3105, 2));
    CUILabel* count = Label(0x110025);
    controller.SetFilterA(0, 0);
    EXPECT_STREQ(count->GetText(), L"t3:1096 200");
}

TEST_F(SkillSlotListsTest, TheSecondFilterOfTheOtherListsChangesNothing)
{
    Load({{6001, 3, 0, 1, {1}, 0, {1, 1, 1, 1, 1, 1, 1}}, {6002, 20, 1, 1, {1, 2}}, {6003, 52, 0, 1, {1}},
          {6004, 104, 0, 1, {3}}});
    std::vector<uint32_t> before[4];
    for (int k = 0; k < 4; ++k)
        before[k] = Entries(k);
    EXPECT_EQ(before[1], (std::vector<uint32_t>{Packed(6002, 1), Packed(6002, 2)}));
    for (int list = 1; list < 4; ++list)
        for (int32_t value : {1, 2, 5}) {
            SCOPED_TRACE(list * 10 + value);
            controller.SetFilterB(list, value);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(Entries(k), before[k]);
        }
}

TEST_F(SkillSlotListsTest, TheFirstListsSecondFilterTestsTheKindLevels)
{
    // Kind level bytes 1..7: skill 7001 reaches level 2 in kind 3 and has no kind 7 level.
    Load({{7001, 1, 0, 1, {1, 2, 3}, 0, {0, 0, 2, 0, 0, 0, 0}}, {7002, 2, 0, 1, {1}, 1, {1, 1, 1, 1, 1, 1, 1}}});
    source.kindF = 3;
    source.kindG = 0;
    controller.SetFilterB(0, 1);
    EXPECT_EQ(Entries(0), (std::vector<uint32_t>{Packed(7001, 1), Packed(7001, 2)}));
    controller.SetFilterB(0, 4); // kind byte 3
    EXPECT_EQ(Entries(0), (std::vector<uint32_t>{Packed(7001, 1), Packed(7001, 2), Packed(7002, 1)}));
    controller.SetFilterB(0, 2); // kind byte 1
    EXPECT_EQ(Entries(0), (std::vector<uint32_t>{Packed(7002, 1)}));
    EXPECT_EQ(controller.GetListTotal(0), 4);
}

TEST_F(SkillSlotListsTest, ASlotCountOfZeroOrAbove40EmptiesTheLearnedLists)
{
    Load({{8001, 1, 0, 1, {1}}, {8002, 20, 1, 1, {1}}});
    const struct {
        uint32_t count;
        int active;
        int passive;
    } cases[] = {{0, 0, 0}, {2, 1, 1}, {40, 1, 1}, {41, 0, 0}, {0xFFFFFFFFu, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        S_SKILL_LIST_RECORD record{};
        record.nCount = c.count;
        record.anSkillIds[0] = 8001;
        record.anSkillIds[1] = 8002;
        record.anEntries[0] = 1;
        record.anEntries[1] = 1;
        source.book.SetSlots(&record);
        int32_t rows[40] = {};
        EXPECT_EQ(controller.BuildLearnedList(false, rows, 40), c.active);
        EXPECT_EQ(controller.BuildLearnedList(true, rows, 40), c.passive);
    }
}

// A list entry's information shows the skill card (popup kind 4) and tells the HUD skill panel
// the entry kind (13 for types 51-57, else 10) and the row; an entry without a record hides the
// card and tells the panel nothing.
TEST_F(SkillSlotListsTest, ListEntryInformationShowsTheCardAndTellsTheHudPanelKindAndRow)
{
    Load({{8001, 1, 0, 1, {1}}, {8003, 52, 0, 1, {2}}});
    ResetUserOptions();
    g_UserOptions.OptionBytes[CSkillInfoCard::kDetailOption] = 1;
    CSkillInfoCard card;
    ASSERT_EQ(1, card.Build());
    CUIElement* previous = g_UIPopupHost.SetPopup(CSkillInfoCard::kPopupKind, &card);
    CTaskProbe hud(kTaskHudSkillPanel);
    const struct {
        uint32_t packed;
        int32_t row;
        bool shown;
        int32_t kind;
    } cases[] = {{Packed(8001, 1), 4, true, 10}, {Packed(8003, 2), 7, true, 13}, {Packed(8999, 1), 2, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packed);
        hud.received.clear();
        card.Show(source.book.FindSkill(8001), 1);  // the card is up before each entry
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = 0x11000F;
        entry.anValues[2] = c.row;
        entry.anValues[3] = static_cast<int32_t>(c.packed);
        controller.OnBoundControl(entry);
        EXPECT_EQ(c.shown, !card.IsOwnHidden());
        if (!c.shown) {
            EXPECT_TRUE(hud.received.empty());
            continue;
        }
        ASSERT_EQ(1u, hud.received.size());
        EXPECT_EQ(0x50084, hud.received[0].nSubId);
        EXPECT_EQ(c.kind, static_cast<int32_t>(hud.received[0].anParam[0]));
        EXPECT_EQ(c.row, static_cast<int32_t>(hud.received[0].anParam[1]));
    }
    g_UIPopupHost.SetPopup(CSkillInfoCard::kPopupKind, previous);
    ResetUserOptions();
}

// Picking up an entry with a level focuses and selects its row in the firing list and hands the
// HUD skill panel the skill, level, row and the cell's screen rectangle; an entry of level 0 or
// of an unknown skill does nothing; clearing the selection (0x110012) clears the list's row.
TEST_F(SkillSlotListsTest, PickingUpAnEntrySelectsItsRowAndHandsTheCellToTheHudPanel)
{
    Load({{8001, 1, 0, 1, {1}}, {8003, 52, 0, 1, {2}}});
    CUISlot cells[4];
    for (int i = 0; i < 4; ++i) {
        cells[i].SetPosition(CUIPoint(10.0f + 40.0f * i, 20.0f));
        cells[i].SetSize(CUIPoint(32.0f, 32.0f));
    }
    CUIPagedList list;
    list.Configure({&cells[0], &cells[1], &cells[2], &cells[3]}, 1, 4, true, nullptr);
    const int32_t ids[3] = {static_cast<int32_t>(Packed(8001, 1)), static_cast<int32_t>(Packed(8003, 2)), 0};
    list.SetEntries(3, ids, 0, true);
    g_RootTask.Register(&list);
    CTaskProbe hud(kTaskHudSkillPanel);
    CUIPoint seenPos, seenSize;
    static CUIPoint* s_pPos = nullptr;
    static CUIPoint* s_pSize = nullptr;
    s_pPos = &seenPos;
    s_pSize = &seenSize;
    hud.onMessage = [](const S_TASK_MESSAGE& msg) {
        // The rectangle lives only while the message is handled.
        if (msg.nSubId == 0x5007C) {
            *s_pPos = *reinterpret_cast<const CUIPoint*>(msg.anParam[4]);
            *s_pSize = *reinterpret_cast<const CUIPoint*>(msg.anParam[5]);
        }
    };
    auto fire = [&](int32_t binding, uint32_t packed, int32_t row) {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = binding;
        entry.anValues[0] = list.GetClassCode();
        entry.anValues[1] = list.GetId();
        entry.anValues[2] = row;
        entry.anValues[3] = static_cast<int32_t>(packed);
        controller.OnBoundControl(entry);
    };
    const struct {
        uint32_t packed;
        int32_t row;
        int32_t selected;  // -1: nothing sent, nothing selected
        int32_t kind;
    } cases[] = {{Packed(8003, 2), 1, 1, 13}, {Packed(8001, 1), 0, 0, 10}, {Packed(8001, 0), 2, -1, 0},
                 {Packed(8999, 1), 2, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packed);
        list.ClearSelection();
        hud.received.clear();
        fire(0x110010, c.packed, c.row);
        EXPECT_EQ(c.selected, list.GetSelectedIndex());
        if (c.selected < 0) {
            EXPECT_TRUE(hud.received.empty());
            continue;
        }
        EXPECT_EQ(&list, CUIElement::GetFocus());
        ASSERT_EQ(1u, hud.received.size());
        const S_TASK_MESSAGE& msg = hud.received[0];
        EXPECT_EQ(0x5007C, msg.nSubId);
        EXPECT_EQ(c.kind, static_cast<int32_t>(msg.anParam[0]));
        EXPECT_EQ(static_cast<int32_t>(c.packed & 0xFFFFFF), static_cast<int32_t>(msg.anParam[1]));
        EXPECT_EQ(static_cast<int32_t>(c.packed >> 24), static_cast<int32_t>(msg.anParam[2]));
        EXPECT_EQ(c.row, static_cast<int32_t>(msg.anParam[3]));
        EXPECT_FLOAT_EQ(10.0f + 40.0f * c.row, seenPos.x);
        EXPECT_FLOAT_EQ(32.0f, seenSize.y);
    }
    fire(0x110012, 0, 0);
    EXPECT_EQ(-1, list.GetSelectedIndex());
    ASSERT_FALSE(hud.received.empty());
    EXPECT_EQ(0x5007D, hud.received.back().nSubId);
    CUIElement::KillFocus();
    g_RootTask.Unregister(&list);
}

} // namespace

namespace {

// The inventory's bag-changed step: with the first list's kind filter on, the lists are built
// again from the current kinds and the total notified; otherwise only the cells are refreshed.
TEST_F(SkillSlotListsTest, ABagChangeRebuildsTheListsOnlyWhileTheFirstListFiltersByKind)
{
    Load({{7001, 1, 0, 1, {1, 2, 3}, 0, {0, 0, 2, 0, 0, 0, 0}}, {7002, 2, 0, 1, {1}, 1, {1, 1, 1, 1, 1, 1, 1}}});
    CNotifyRecorder& recorder = controller;
    const auto entries = [&recorder]() {
        std::vector<uint32_t> out;
        for (int i = 0; i < recorder.GetListCount(0); ++i)
            out.push_back(recorder.GetListEntry(0, i));
        return out;
    };
    source.kindF = 3;
    source.kindG = 0;
    recorder.SetFilterB(0, 1);
    ASSERT_EQ(entries(), (std::vector<uint32_t>{Packed(7001, 1), Packed(7001, 2)}));
    // The kinds change with the equipment; the lists follow at the bag change.
    source.kindF = 1;
    source.kindG = 7;
    recorder.notified.clear();
    recorder.OnBagChanged();
    EXPECT_EQ(entries(), (std::vector<uint32_t>{Packed(7002, 1)}));
    EXPECT_NE(std::find(recorder.notified.begin(), recorder.notified.end(), 0x110020), recorder.notified.end());
    EXPECT_EQ(std::find(recorder.notified.begin(), recorder.notified.end(), 0x11001E), recorder.notified.end());

    recorder.SetFilterB(0, 0);
    recorder.notified.clear();
    recorder.OnBagChanged();
    EXPECT_EQ(recorder.notified, std::vector<int32_t>{0x11001E});
}

// A change of the learned-skill window's tab (0x110006, the new tab as the entry's index) is
// kept and refreshes both learned lists, the new tab's list last, then the details; the same tab
// again refreshes nothing, and a negative index keeps no tab.
TEST_F(SkillSlotListsTest, ATabChangeRefreshesBothListsTheNewTabsLastThenTheDetails)
{
    Load({{7001, 1, 0, 1, {1}}});
    const struct {
        int32_t index;
        int32_t tab;
        std::vector<int32_t> notified;
    } cases[] = {{1, 1, {0x110034, 0x110035, 0x110030}},
                 {1, 1, {}},
                 {0, 0, {0x110035, 0x110034, 0x110030}},
                 {-3, -1, {0x110034, 0x110035, 0x110030}},
                 {-1, -1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        controller.notified.clear();
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = 0x110006;
        entry.anValues[2] = c.index;
        controller.OnBoundControl(entry);
        EXPECT_EQ(c.tab, controller.GetTab());
        EXPECT_EQ(c.notified, controller.notified);
    }
}

// A successful reply 0x60017 ends with the inventory controller refreshing its money and fee
// displays; a failed one shows its code instead.
TEST_F(SkillSlotListsTest, ASuccessfulBookReplyRefreshesTheInventorysMoney)
{
    Load({{7001, 1, 0, 1, {1}}});
    CRecordingNeighbours neighbours;
    ISkillSlotNeighbours* previous = SetSkillSlotNeighbours(&neighbours);
    for (int32_t result : {1, 5}) {
        SCOPED_TRACE(result);
        neighbours.calls.clear();
        controller.notified.clear();
        controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x60017, 0, 0, 0, 0, 0, 0, result));
        if (result == 1) {
            EXPECT_EQ(std::vector<std::string>{"money"}, neighbours.calls);
            ASSERT_FALSE(controller.notified.empty());
            EXPECT_EQ(0x110030, controller.notified.back());
        } else {
            EXPECT_TRUE(neighbours.calls.empty());
        }
    }
    SetSkillSlotNeighbours(previous);
}

// The paged lists of the skill window are filled from the controller: a category list takes its
// packed entries, the learned-skill lists take the skill book's slots (while the book is ready)
// with their first row selected again, and the book's cells are refreshed while it is ready.
TEST_F(SkillSlotListsTest, TheSkillWindowsPagedListsAreFilledFromTheLists)
{
    Load({{8001, 1, 0, 1, {1, 2}}, {8002, 20, 1, 1, {1}}, {8004, 2, 0, 1, {1}, 1}});
    S_SKILL_LIST_RECORD slots{};
    slots.nCount = 3;
    const uint32_t slotSkills[3] = {8002, 8004, 8001};
    for (int i = 0; i < 3; ++i) {
        slots.anSkillIds[i] = slotSkills[i];
        slots.anEntries[i] = 1;
    }
    source.book.SetSlots(&slots);
    S_COUNTED_LIST<4> category, active, passive, cells;
    const struct {
        int32_t binding;
        CUIPagedList* list;
    } bound[] = {{0x110029, &category.list}, {0x110034, &active.list}, {0x110035, &passive.list},
                 {0x110033, &cells.list}};
    for (const auto& b : bound)
        g_UIControllerManager.GetRegistry().Insert(b.binding, b.list);

    // Not ready: the learned-skill lists and the book's cells are left alone.
    controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x6000A));
    controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x60004));
    EXPECT_EQ(active.list.GetEntryCount(), 0);
    EXPECT_EQ(cells.Refreshes(), 0);
    ASSERT_EQ(category.list.GetEntryCount(), 3);
    const uint32_t categoryEntries[3] = {Packed(8001, 1), Packed(8001, 2), Packed(8004, 1)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<uint32_t>(category.cells[i].entry), categoryEntries[i]) << i;

    source.ready = true;
    controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x6000A));
    controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x60004));
    EXPECT_EQ(cells.Refreshes(), 4);
    // Active rows by the order column, then id: slot 2 (8001, order 0) before slot 1 (8004).
    ASSERT_EQ(active.list.GetEntryCount(), 2);
    EXPECT_EQ(active.cells[0].entry, 2);
    EXPECT_EQ(active.cells[1].entry, 1);
    EXPECT_EQ(active.list.GetSelectedIndex(), 0);
    ASSERT_EQ(passive.list.GetEntryCount(), 1);
    EXPECT_EQ(passive.cells[0].entry, 0);
    EXPECT_EQ(passive.list.GetSelectedIndex(), 0);
    for (const auto& b : bound)
        g_UIControllerManager.GetRegistry().RemoveControl(b.list);
}

// The tab binding selects the tab member's tab on the tab control: the book's arrival turns the
// learned-skill window back to its first tab. The selection this makes is reported on the tab
// control's binding 0x110006 but is not taken as the user's change: a tab control of one tab
// bound while the second tab is the member's shows its one tab, and the member stays.
TEST_F(SkillSlotListsTest, TheTabBindingSelectsTheMembersTabWithoutTakingItAsTheUsersChange)
{
    Load({{7001, 1, 0, 1, {1}}});
    g_UIControllerManager.RegisterControllers();
    CUIController* previous = g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, &controller);
    CUITabControl tabs;
    tabs.AddTab(L"active", nullptr);
    tabs.AddTab(L"passive", nullptr);
    tabs.GetGroup()->SetNotifyBinding(CUIRadioGroup::kNotifySelection, 0x110006, nullptr);
    CUITabControl single;
    single.AddTab(L"only", nullptr);
    single.GetGroup()->SetNotifyBinding(CUIRadioGroup::kNotifySelection, 0x110006, nullptr);
    // The user picks the second tab; the group reports it.
    tabs.SelectTab(1);
    const int32_t tabAfterPick = controller.GetTab();
    g_UIControllerManager.GetRegistry().Insert(0x110031, &tabs);
    controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x6000A));
    const int32_t shownAfterArrival = tabs.GetGroup()->GetSelectedIndex();
    const int32_t tabAfterArrival = controller.GetTab();
    tabs.SelectTab(1);
    g_UIControllerManager.GetRegistry().RemoveControl(&tabs);
    controller.notified.clear();
    g_UIControllerManager.Bind(0x110031, &single);
    g_UIControllerManager.GetRegistry().RemoveControl(&single);
    g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, previous);
    EXPECT_EQ(tabAfterPick, 1);
    EXPECT_EQ(shownAfterArrival, 0);
    EXPECT_EQ(tabAfterArrival, 0);
    EXPECT_EQ(single.GetGroup()->GetSelectedIndex(), 0);
    EXPECT_EQ(controller.GetTab(), 1);
    EXPECT_EQ(controller.notified, (std::vector<int32_t>{0x110031}));
}

// An enabled window under 0x11002F hands the focus to its first control; the details binding
// shows 0 in the normal (white) colour in its number labels.
TEST_F(SkillSlotListsTest, AnEnabledWindowFocusesItsFirstControlAndTheDetailsNumberTurnsWhite)
{
    Load({{7001, 1, 0, 1, {1}}});
    CUITextButton button;
    CUIWindow window(kTaskClassWindow, 0x4F0A1);
    CUIElement* first = &button;
    window.AddChild(first);
    window.AddToTabOrder(first);
    window.Show();
    first->Show();
    window.SetDisabled(true);
    CUINumberLabel number;
    number.SetValue(70);
    number.SetTextColour(CColor32::FromArgb(0xFFFF6C6Cu));
    g_UIControllerManager.GetRegistry().Insert(0x11002F, &window);
    g_UIControllerManager.GetRegistry().Insert(0x110030, &number);
    controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x6000B));
    g_UIControllerManager.GetRegistry().RemoveControl(&window);
    g_UIControllerManager.GetRegistry().RemoveControl(&number);
    EXPECT_FALSE(window.IsDisabled());
    EXPECT_EQ(CUIElement::GetFocus(), first);
    CUIElement::KillFocus();
    // 0x110002 (the active filter) ends with the details.
    CUIElement::S_BINDING_ENTRY entry{};
    entry.nBindingId = 0x110002;
    g_UIControllerManager.GetRegistry().Insert(0x110030, &number);
    controller.OnBoundControl(entry);
    g_UIControllerManager.GetRegistry().RemoveControl(&number);
    EXPECT_EQ(number.GetNumber(), 0.0);
    EXPECT_EQ(number.GetTextColour().ToArgb(), 0xFFFFFFFFu);
}

// The point balance goes to number labels only.
TEST_F(SkillSlotListsTest, PointsShowInANumberLabelAndLeaveOtherControlsAlone)
{
    Load({{7001, 1, 0, 1, {1}}});
    source.points = 345;
    CUINumberLabel number;
    controller.ShowPoints(&number);
    EXPECT_EQ(345.0, number.GetNumber());
    CUILabel label;
    label.SetText(L"kept");
    controller.ShowPoints(&label);
    EXPECT_STREQ(L"kept", label.GetText());
    controller.ShowPoints(nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
