// The entry tracker with the real hub, an entry list, trackers and windows the tests register
// under its binding ids, a fake category-12 state, and the field map controller's boards for the
// target markers: notices with and without a bound control, the five-box limit, pairs that run
// out, removal and focus, confirmation boxes, requests, the markers of the focused entry (and
// that none a board refuses outlives the call), the effect on the own player when an entry is
// finished, the item tooltip's comparison flag, and the detail panel with its count and time parts.
#include "EntryTrackerTestSupport.h"
#include "HeapBlockCounter.h"
#include "../FakeTooltipRecord.h"

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/EntryTracker/EntryCountPanel.h"
#include "Client/UI/Windows/EntryTracker/EntryDetailPanel.h"
#include "Client/UI/Windows/EntryTracker/EntryList.h"
#include "Client/UI/Windows/EntryTracker/EntryTimePanel.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerController.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerPanel.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/FieldMap/MapBoard.h"
#include "Client/UI/Windows/FieldMap/MarkerEntry.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "Client/UI/UIPopupHost.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/MapBoardTableWriters.h"
#include "tools/DataWriters/Tables/MapTableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using C = CEntryTrackerController;

// Ids under which LoadTables files its hand-made tables in the master image. The map info, map
// object and object name tables take their ids from the included headers instead.
constexpr uint32_t kKindTable = 0x2FEC2A68u;
constexpr uint32_t kStepTable = 0x8B97EB24u;
constexpr uint32_t kMapNameTable = 0xCDA78613u;
constexpr uint32_t kMapTable = 0x6B09FF94u;
constexpr int kMapImage = 600;
// The one kind that has a row in the kind table. AddEntry uses it by default; a test that wants an
// entry of an unknown kind passes another number, such as 99.
constexpr int32_t kKind = 4;

tools::DataCell Int(int32_t v)
{
    return tools::DataCell::MakeInt(v);
}

tools::DataCell Text(const std::u16string& v)
{
    return tools::DataCell::MakeText(v);
}

// Step rows keyed 1..: {step, group, eight target keys, eight more}.
std::vector<uint8_t> StepTable(const std::vector<std::vector<int32_t>>& rows)
{
    tools::DataTableSpec spec;
    // Row keys count up by position and are separate from the step number in the first cell, so
    // the order of the rows passed in decides the keys.
    int32_t key = 1;
    for (const std::vector<int32_t>& r : rows) {
        tools::DataRow row;
        row.keys = {key++};
        // Each row is brought to 18 cells: step, group and sixteen target keys. Short input is
        // filled with 0, so {3, 5, 14} becomes 3, 5, 14 and fifteen zeros; values past the
        // eighteenth would be dropped.
        for (int c = 0; c < 18; ++c)
            row.cells.push_back(Int(c < static_cast<int>(r.size()) ? r[static_cast<size_t>(c)] : 0));
        spec.rows.push_back(row);
    }
    std::vector<uint8_t> out;
    std::string error;
    // EXPECT is needed here because the ASSERT macros return without a value and so do not compile
    // in a function that returns a vector. After a failed write the test goes on with whatever is
    // in out and is reported as failed.
    EXPECT_TRUE(tools::WriteDataTable(spec, out, error)) << error;
    return out;
}

// Builds a table with one text cell per row and, when second is not negative, an integer cell
// after it that is the same in all rows. The kind table is made with 3 there; the map name table
// leaves the default -1 and has text alone.
std::vector<uint8_t> TextTable(const std::vector<std::pair<int32_t, std::u16string>>& rows, int32_t second = -1)
{
    tools::DataTableSpec spec;
    for (const auto& r : rows) {
        tools::DataRow row;
        row.keys = {r.first};
        row.cells = {Text(r.second)};
        if (second >= 0)
            row.cells.push_back(Int(second));
        spec.rows.push_back(row);
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::WriteDataTable(spec, out, error)) << error;
    return out;
}

// Boards 1 and 2 (400 x 300 pixels over 10000 x 10000 world units). Targets: 10 on board 1 with
// its second id 2, 11 on board 1 alone (second id equal to the first), 12 on board 1 with the
// second id 1 as well, 13 whose first board (map 30 -> info key 9) does not exist, 14 placed
// outside board 1's grid. Steps: step 1 of group 5 lists 10 and 13; step 2 lists 11 and 12;
// step 3 lists 14.
void LoadTables()
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    // Reused by the writers below. emplace_back copies it into the list, so a later write does not
    // alter a table already stored.
    std::vector<uint8_t> t;
    std::string error;
    tables.emplace_back(kKindTable, TextTable({{kKind, u"Tasks"}}, 3));
    // Both boards share one image, so a target's position gives the same pixels on either of them.
    // There is no row 9, which is what makes target 13's first board missing.
    ASSERT_TRUE(tools::WriteMapInfoTable({{1, kMapImage, 0, 0, 100, 100}, {2, kMapImage, 0, 0, 100, 100}}, t, error))
        << error;
    tables.emplace_back(kMapInfoTableId, t);
    // The rows are keyed with the same numbers as the targets. The last value is the info key of
    // the first board: 1 for 10, 11, 12 and 14, and 9 for 13.
    ASSERT_TRUE(tools::WriteMapTable({{10, 0, 1}, {11, 0, 1}, {12, 0, 1}, {13, 0, 9}, {14, 0, 1}}, t, error)) << error;
    tables.emplace_back(kMapTable, t);
    // Each row holds key, second board id, marker kind and the two map coordinates, in thousandths
    // of a world unit. Target 10 at 5000000, 2500000 stands at 5000, 2500 of 10000, which is pixel
    // 200, 75 on a 400 x 300 board. Target 14 at 20000000 is at 20000, twice the board's width.
    ASSERT_TRUE(tools::WriteMapObjectTable({{10, 2, 3, 5000000, 2500000, 1, 0},
                                            {11, 1, 3, 1000000, 1000000, 1, 0},
                                            {12, 1, 3, 2000000, 2000000, 1, 0},
                                            {13, 2, 3, 1000000, 1000000, 1, 0},
                                            {14, 2, 3, 20000000, 1000000, 1, 0}},
                                           t, error))
        << error;
    tables.emplace_back(kMapObjectTableId, t);
    // Targets 12, 13 and 14 get no name row. The marker test reads the name of target 10.
    ASSERT_TRUE(tools::WriteMapObjectNameTable({{10, u"Mill"}, {11, u"Well"}}, t, error)) << error;
    tables.emplace_back(kMapObjectNameTableId, t);
    tables.emplace_back(kStepTable, StepTable({{1, 5, 10, 13}, {2, 5, 11, 12}, {3, 5, 14}}));
    // The board names that the announcements carry: a marker announced by board 2 gives the line
    // with "South", one announced by board 1 the line with "North".
    tables.emplace_back(kMapNameTable, TextTable({{1, u"North"}, {2, u"South"}}));
    std::vector<uint8_t> master;
    // The master image packs all the tables above, so it is written last. Loading returns 1 on
    // success, and the controllers read their rows from the registry afterwards.
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
}

// Puts the fakes into process-wide hooks (entry source, UI services, image table, controller
// factories, data tables) and undoes this in TearDown, so one test does not leak into the next.
// Tests drive the controller through Command and Event and then read the outcome from source,
// services, router and the bound controls.
class EntryTrackerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests expect a text to read "t3:", the row number and then the suffix given here
        // with its values filled in. Row 806 with 2 and 5 gives "t3:806 2 5", so an expected
        // string shows both which row was used and with what arguments.
        ASSERT_TRUE(LoadFormattedTable(3, 1500, {{806, " %d %d"}, {1172, " %s"}, {1284, " %d"}, {1368, " %s"}}));
        LoadTables();
        // The 400 x 300 size is what turns world units into marker pixels in the expected
        // positions, so changing it changes those numbers too.
        S_UI_IMAGE image = g_EmptyUIImage;
        image.nWidth = 400;
        image.nHeight = 300;
        image.nTextureId = 1;
        // The image table is global, so the entry that was there is kept and put back in TearDown.
        m_SavedImage = g_UIImageTable.GetImage(kMapImage);
        g_UIImageTable.SetImage(kMapImage, image);
        m_pPreviousSource = SetEntryTrackerSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        // Both factories have to be in place before RegisterControllers, because the two lookups
        // after it expect the controllers to exist already.
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, MakeEntryTrackerController);
        g_UIControllerManager.RegisterControllerFactory(CFieldMapController::kId, MakeFieldMapController);
        g_UIControllerManager.RegisterControllers();
        controller = FindEntryTrackerController();
        map = FindFieldMapController();
        ASSERT_NE(nullptr, controller);
        ASSERT_NE(nullptr, map);
        map->Activate();
        controller->Activate();
    }
    void TearDown() override
    {
        // The root task was given plain pointers to these controls, so they are taken out before
        // controls.Clear() lets the controls go.
        for (CTaskNode* node : m_Registered)
            g_RootTask.Unregister(node);
        controls.Clear();
        map->Deactivate();
        // With null factories in place, the second RegisterControllers call leaves the manager
        // without this fixture's two factories. The controller and map pointers must not be used
        // after this.
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllerFactory(CFieldMapController::kId, nullptr);
        g_UIControllerManager.RegisterControllers();
        // The previous services and source go back in before the fixture's own fakes are destroyed
        // with it, so the globals do not point at dead objects.
        SetUIServices(m_pPreviousServices);
        SetEntryTrackerSource(m_pPreviousSource);
        g_UIImageTable.SetImage(kMapImage, m_SavedImage);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
    }
    // Hands the controller a data message directly, without a queue, so its effects can be checked
    // as soon as this returns. Word 6 is the status of a reply: 1, the default, stands for success
    // and 0 for a failed one.
    void Command(int32_t command, int32_t w0 = 0, int32_t w1 = 0, int32_t status = 1)
    {
        S_TASK_MESSAGE msg(controller->GetAddress(), TASK_KIND_DATA, command, w0, w1);
        msg.anParam[6] = status;
        controller->OnCommand(msg);
    }
    // Calls the controller as a bound control would when it fires. Controls travel as class code
    // and id, not as pointers, and a missing one is written as -1 for both. For the confirmation
    // boxes, first is the box and second is the list.
    void Event(int32_t n, int32_t value1 = 0, int32_t value2 = 0, const CUIElement* first = nullptr,
               const CUIElement* second = nullptr)
    {
        CUIElement::S_BINDING_ENTRY entry = {UI_CONTROLLER_CLASS_CODE, C::kControllerId, C::Binding(n), {}};
        entry.anValues[C::VALUE_FIRST_CLASS] = first ? first->GetClassCode() : -1;
        entry.anValues[C::VALUE_FIRST_ID] = first ? first->GetId() : -1;
        entry.anValues[C::VALUE_SECOND_CLASS] = second ? second->GetClassCode() : -1;
        entry.anValues[C::VALUE_SECOND_ID] = second ? second->GetId() : -1;
        entry.anValues[C::VALUE_1] = value1;
        entry.anValues[C::VALUE_2] = value2;
        controller->OnBoundControl(entry);
    }
    // An entry list bound for adding, selection and removal.
    CEntryList* BindList()
    {
        // Size and position matter to the focus test: the list spans 100 to 300 across and 50 to
        // 350 down, so its centre is at 200, 200.
        auto* list = controls.Bind(C::Binding(C::B_NEW_ENTRY), new CEntryList());
        list->SetSize(CUIPoint(200.0f, 300.0f));
        list->SetPosition(CUIPoint(100.0f, 50.0f));
        list->SetEntrySize(CUIPoint(180.0f, 14.0f));
        // One list serves all these bindings. It goes through controls.Bind once and gets the
        // further bindings from the manager directly.
        for (int32_t n : {C::B_TAKE_SELECTION, C::B_TAKE_SELECTION_2, C::B_REMOVE_ENTRY, C::B_CLEAR_SELECTION})
            g_UIControllerManager.Bind(C::Binding(n), list);
        // Events name the list by class code and id, so it is made known to the root task as well.
        // Keeping it in m_Registered is what makes TearDown take it out again.
        g_RootTask.Register(list);
        m_Registered.push_back(list);
        return list;
    }
    // Plays one arrival: the entry is put into the source, its id is left in newEntry, and the
    // notice makes the controller fetch that id. The name uses the decimal id, so 0xC001 is called
    // "Entry 49153".
    void AddEntry(int32_t id, int32_t kind = kKind)
    {
        source.Add(id, kind, (L"Entry " + std::to_wstring(id)).c_str());
        source.newEntry = id;
        Command(C::CMD_ENTRY_ADDED);
    }
    // Gives null when the entry is not listed, or when the listed item is of another type. Tests
    // that are not sure of the entry check for null first.
    CEntryListItem* Item(CEntryList* list, int32_t id) { return dynamic_cast<CEntryListItem*>(list->FindEntry(id)); }
    // A missing board counts as 0, the same as a board without markers, so a count of 0 does not
    // prove that the board exists.
    size_t AddedMarkers(int32_t board) const
    {
        const CMapBoard* b = map->FindBoard(board);
        return b != nullptr ? b->GetAddedObjects().size() : 0;
    }

    CFakeEntryTrackerSource source;
    CHubServices services;
    CBoundControls controls;
    CRequestRecorder router;
    // Both pointers are looked up in SetUp and are not owned here; nothing in the fixture deletes
    // them.
    C* controller = nullptr;
    CFieldMapController* map = nullptr;

    // Controls that a test registered with the root task by hand. A test that registers another
    // one has to add it here, or the root task keeps a pointer to it after the test.
    std::vector<CTaskNode*> m_Registered;

private:
    // What SetUp replaced in the globals, kept so that TearDown can put it back.
    IEntryTrackerSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
    S_UI_IMAGE m_SavedImage = g_EmptyUIImage;
};

TEST_F(EntryTrackerControllerTest, NoticesWithoutABoundControlChangeNothing)
{
    source.Add(5, kKind, L"Five");
    // The same known id is pending for all four notices and is focused as well, so a notice that
    // was handled by mistake would show as an id reset to 0, a lost focus, a banner or a track.
    source.newEntry = source.announced = source.removed2 = source.removed3 = 5;
    source.focused = 5;
    for (int32_t command : {C::CMD_ENTRY_ADDED, C::CMD_ENTRY_ANNOUNCED, C::CMD_ENTRY_REMOVED_2, C::CMD_ENTRY_REMOVED_3})
        Command(command);
    EXPECT_TRUE(source.banners.empty());
    EXPECT_TRUE(source.music.empty());
    // Without a bound control the pending ids are not even fetched, so they stay for a later
    // notice.
    EXPECT_EQ(5, source.newEntry);
    EXPECT_EQ(5, source.announced);
    EXPECT_EQ(5, source.removed2);
    EXPECT_EQ(5, source.removed3);
    EXPECT_EQ(5, source.focused);
    EXPECT_EQ(0u, AddedMarkers(1));
}

// Runs the three notices through one table. The member pointer picks the pending id each notice
// reads, and the vectors hold the exact banner and track numbers, so an extra banner or track
// fails the case as well.
TEST_F(EntryTrackerControllerTest, BoundNoticesShowTheirBannerAndPlayTheirTrack)
{
    const struct {
        int32_t binding;
        int32_t command;
        int32_t CFakeEntryTrackerSource::*id;
        std::vector<int32_t> banners;
        std::vector<int32_t> music;
    } cases[] = {
        {C::B_ANNOUNCED, C::CMD_ENTRY_ANNOUNCED, &CFakeEntryTrackerSource::announced, {2074}, {51}},
        {C::B_REMOVED_3, C::CMD_ENTRY_REMOVED_3, &CFakeEntryTrackerSource::removed3, {}, {52}},
        {C::B_REMOVED_2, C::CMD_ENTRY_REMOVED_2, &CFakeEntryTrackerSource::removed2, {1857}, {53}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding);
        source.banners.clear();
        source.music.clear();
        // Controls of earlier cases stay bound. This does not disturb later cases, since each
        // sends its own command and the ids of the others are already taken.
        controls.Bind(C::Binding(c.binding), new CUIControl());
        // Entry 9 was never added to the source, so the banner and the track depend on a pending
        // id and not on a known entry.
        source.*c.id = 9;
        Command(c.command);
        EXPECT_EQ(c.banners, source.banners);
        EXPECT_EQ(c.music, source.music);
        EXPECT_EQ(0, source.*c.id) << "the id is taken";
        // A second notice without an id shows and plays nothing.
        Command(c.command);
        EXPECT_EQ(c.music.size(), source.music.size());
    }
}

TEST_F(EntryTrackerControllerTest, AnAddedEntryIsListedCheckedAndAsksItsDetailsOnce)
{
    CEntryList* list = BindList();
    auto* count = controls.Bind(C::Binding(C::B_ENTRY_COUNT), new CUINumberLabel());
    // This one notice has to list the item, check its box, give it tracker slot 0 and send both
    // requests; everything below is a result of it.
    AddEntry(0xC001);
    CEntryListItem* item = Item(list, 0xC001);
    ASSERT_NE(nullptr, item);
    EXPECT_STREQ(L"Entry 49153", item->GetLabel());
    // The item is grouped by its kind, and the header's caption comes from the row of kind 4 in
    // the kind table.
    EXPECT_STREQ(L"Tasks", item->GetGroup()->pHeader->GetCaptionText());
    EXPECT_TRUE(item->IsBoxChecked());
    EXPECT_EQ(1.0, count->GetNumber());
    // Checking took tracker slot 0 and asked 0x3C07 and 0x3C2D with the entry and the slot.
    EXPECT_EQ(0, source.GetTrackerSlot(0xC001));
    // State 1 means that the details were asked for and have not arrived. The detail panel tests
    // set 2 for details that are there.
    EXPECT_EQ(1, source.entries[0xC001].nDetailsState);
    // Exactly two requests: a second round for the same entry would make the count 4.
    ASSERT_EQ(2u, router.requests.size());
    EXPECT_EQ(C::REQUEST_SLOT, router.requests[0].id);
    EXPECT_EQ(C::REPLY_SLOT, router.requests[0].reply);
    EXPECT_EQ((std::vector<int32_t>{0xC001, 0}), router.requests[0].args);
    EXPECT_EQ(C::REQUEST_TRACKER, router.requests[1].id);
    EXPECT_EQ((std::vector<int32_t>{0xC001, 0}), router.requests[1].args);
    // The item is bound under its pair's bindings.
    const int32_t pair = source.FindPairIndex(0xC001);
    // The pair index is added to the base binding, so a negative one has to stop the test before
    // the registry is asked for the wrong binding.
    ASSERT_GE(pair, 0);
    EXPECT_EQ(1u, g_UIControllerManager.GetRegistry().ControlsOf(C::Binding(C::B_ITEM_CHECK + pair)).size());
    EXPECT_EQ(1u, g_UIControllerManager.GetRegistry().ControlsOf(C::Binding(C::B_ITEM_CLEAR + pair)).size());
}

TEST_F(EntryTrackerControllerTest, AnEntryOfAKindWithoutARowIsNotListed)
{
    CEntryList* list = BindList();
    // The id is fetched before the kind is looked up, so the notice uses it up although no item is
    // made.
    AddEntry(0xC002, 99);
    EXPECT_EQ(nullptr, list->FindEntry(0xC002));
    EXPECT_EQ(0, source.newEntry) << "the id was taken";
}

TEST_F(EntryTrackerControllerTest, FiveBoxesAtMostAreCheckedAndTheOthersAreDisabledUntilOneIsCleared)
{
    CEntryList* list = BindList();
    // Entries 0xC001 to 0xC005 take tracker slots 0 to 4. The sixth finds none free and stays
    // unchecked with slot -1.
    for (int32_t id = 0xC001; id <= 0xC006; ++id)
        AddEntry(id);
    int checked = 0;
    for (int32_t id = 0xC001; id <= 0xC006; ++id)
        checked += Item(list, id)->IsBoxChecked() ? 1 : 0;
    EXPECT_EQ(5, checked);
    CEntryListItem* sixth = Item(list, 0xC006);
    EXPECT_FALSE(sixth->IsBoxChecked());
    EXPECT_FALSE(sixth->IsBoxEnabled());
    EXPECT_EQ(-1, source.GetTrackerSlot(0xC006));
    // Clearing a box releases its slot and enables the unchecked boxes again; the next entry
    // added takes the freed slot, and with five checked the others are disabled once more.
    Item(list, 0xC002)->SetBoxChecked(false);
    // 0xC002 was the second entry added and held slot 1, so slot 1 is now the single free one.
    EXPECT_EQ(-1, source.GetTrackerSlot(0xC002));
    // A free slot enables the waiting boxes but does not check them. That is why the slot is still
    // there for 0xC007 below.
    EXPECT_TRUE(sixth->IsBoxEnabled());
    EXPECT_TRUE(Item(list, 0xC002)->IsBoxEnabled());
    AddEntry(0xC007);
    EXPECT_TRUE(Item(list, 0xC007)->IsBoxChecked());
    EXPECT_EQ(1, source.GetTrackerSlot(0xC007)) << "the lowest free slot";
    // 0xC007 brings the count back to five, so both unchecked boxes, the one cleared by hand and
    // the sixth, are disabled again.
    EXPECT_FALSE(Item(list, 0xC002)->IsBoxEnabled());
    EXPECT_FALSE(sixth->IsBoxEnabled());
}

// An entry added again while listed toggles its box; the unchecked boxes follow the new count.
// The entry has progress, so that checking it again keeps its box checked.
TEST_F(EntryTrackerControllerTest, AnEntryAddedAgainTogglesItsBoxAndTheUncheckedBoxesFollow)
{
    CEntryList* list = BindList();
    for (int32_t id = 0xC001; id <= 0xC006; ++id)
        AddEntry(id);
    // This must be set before the loop below, whose second pass checks the box again and expects
    // it to stay checked.
    source.entries[0xC001].nProgress = 1;
    CEntryListItem* first = Item(list, 0xC001);
    CEntryListItem* sixth = Item(list, 0xC006);
    ASSERT_FALSE(sixth->IsBoxEnabled());
    // Starting from five checked boxes, the first repeat clears the box of 0xC001 and leaves four,
    // so the sixth box is enabled. The second repeat checks it again, which makes five and
    // disables the sixth.
    const struct {
        bool firstChecked;
        bool othersEnabled;
    } steps[] = {{false, true}, {true, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.firstChecked);
        AddEntry(0xC001);
        // The same item object has to come back: the repeat works on the listed item and does not
        // make a new one.
        EXPECT_EQ(first, Item(list, 0xC001)) << "listed once";
        EXPECT_EQ(step.firstChecked, first->IsBoxChecked());
        EXPECT_EQ(step.othersEnabled, sixth->IsBoxEnabled());
    }
    // At the limit the unchecked boxes are disabled and the checked ones are not; otherwise no box
    // could be cleared to free a slot.
    EXPECT_TRUE(first->IsBoxEnabled());
}

TEST_F(EntryTrackerControllerTest, WithAllTwentyPairsUsedAnAddedItemIsBoundToNothing)
{
    CEntryList* list = BindList();
    // A pair holds an entry id and its tracker slot, with -1 for no slot. Filling all of them with
    // other entries leaves no pair for the new one, while the tracker slots themselves are still
    // free.
    for (int i = 0; i < CFakeEntryTrackerSource::kPairs; ++i)
        source.pairs[i] = {0xD000 + i, -1};
    AddEntry(0xC00A);
    CEntryListItem* item = Item(list, 0xC00A);
    ASSERT_NE(nullptr, item);
    const CUIBindingRegistry& registry = g_UIControllerManager.GetRegistry();
    // A pair index of -1 would have bound it under the removal binding 0x0D0013.
    for (CUIElement* c : registry.ControlsOf(C::Binding(C::B_REMOVE_ENTRY)))
        EXPECT_NE(static_cast<CUIElement*>(item), c);
    // Looks through the whole check and clear ranges, since an item bound under the wrong index
    // would turn up at another entry's binding.
    for (int i = 0; i < C::kPairs; ++i) {
        for (CUIElement* c : registry.ControlsOf(C::Binding(C::B_ITEM_CHECK + i)))
            EXPECT_NE(static_cast<CUIElement*>(item), c);
        for (CUIElement* c : registry.ControlsOf(C::Binding(C::B_ITEM_CLEAR + i)))
            EXPECT_NE(static_cast<CUIElement*>(item), c);
    }
    EXPECT_EQ(-1, source.FindPairIndex(0xC00A));
}

TEST_F(EntryTrackerControllerTest, RemovingTheFocusedEntryClearsTheFocusAndItsMarkers)
{
    CEntryList* list = BindList();
    controls.Bind(C::Binding(C::B_REMOVED_3), new CUIControl());
    controls.Bind(C::Binding(C::B_MARK_TARGETS_SAME), new CUIControl());
    // The entry added below is the first one checked and so gets tracker slot 0. The panel
    // therefore has to be bound at the hide binding plus 0 to be the one that disappears.
    auto* tracker = controls.Bind(C::Binding(C::B_TRACKER_HIDE + 0), new CEntryTrackerPanel());
    tracker->Show();
    AddEntry(0xC001);
    // Step 2 of group 5 lists targets 11 and 12. Each has one marker on board 1 and none on board
    // 2, which gives the 2 asserted before the removal.
    source.entries[0xC001].nStep = 2;
    source.entries[0xC001].nGroup = 5;
    source.focused = 0xC001;
    controller->MarkTargets();
    ASSERT_EQ(2u, AddedMarkers(1));
    source.removed3 = 0xC001;
    // One notice has to undo everything that hangs on the entry: the focus, the markers, the list
    // item, its pair and the visible tracker panel.
    Command(C::CMD_ENTRY_REMOVED_3);
    EXPECT_EQ(0, source.focused);
    EXPECT_EQ(0u, AddedMarkers(1));
    EXPECT_EQ(nullptr, list->FindEntry(0xC001));
    EXPECT_EQ(-1, source.FindPairIndex(0xC001));
    EXPECT_FALSE(tracker->IsVisible()) << "its tracker slot was hidden";
    // The id is still remembered after the entry has left the list, the pairs and the focus.
    EXPECT_EQ(0xC001, controller->GetLastRemoved());
}

// An entry added after a removal takes the removed item's freed control id, lower than the
// others': it is listed first, not last.
TEST_F(EntryTrackerControllerTest, ListItemsStandInAscendingOrderOfTheirControlIds)
{
    CEntryList* list = BindList();
    controls.Bind(C::Binding(C::B_REMOVED_3), new CUIControl());
    for (int32_t id : {0xC001, 0xC002, 0xC003})
        AddEntry(id);
    source.removed3 = 0xC001;
    Command(C::CMD_ENTRY_REMOVED_3);
    ASSERT_EQ(nullptr, list->FindEntry(0xC001));
    AddEntry(0xC004);
    // The order checked below means something only if the new item really got a lower control id,
    // so this is asserted first.
    ASSERT_LT(Item(list, 0xC004)->GetId(), Item(list, 0xC002)->GetId()) << "the freed id is taken again";
    std::vector<int32_t> keys;
    for (const CUIKeyedListItem* item : Item(list, 0xC004)->GetGroup()->entries)
        keys.push_back(item->GetKey());
    // 0xC004 was added last but stands first. Sorting by entry id would give C002, C003, C004, and
    // so would the order of arrival.
    EXPECT_EQ((std::vector<int32_t>{0xC004, 0xC002, 0xC003}), keys);
    // Expanded, the group shows the new entry above the others.
    Item(list, 0xC004)->GetGroup()->pHeader->SetChecked(true);
    // Positions are set when the list is arranged, so this has to come after the group is expanded
    // and before the pixels are compared.
    list->Arrange();
    EXPECT_LT(Item(list, 0xC004)->GetPosition().GetPixelY(), Item(list, 0xC002)->GetPosition().GetPixelY());
}

TEST_F(EntryTrackerControllerTest, FocusingTheFocusedEntryNeedsNoConfirmation)
{
    CEntryList* list = BindList();
    auto* box = new CUIControl();
    controls.Bind(C::Binding(0x7F), box);
    g_RootTask.Register(box);
    m_Registered.push_back(box);
    box->SetSize(CUIPoint(100.0f, 40.0f));
    box->Show();
    AddEntry(0xC001);
    AddEntry(0xC002);
    source.focused = 0xC001;
    list->SelectEntry(0xC001);
    // The selected entry already has the focus, so there is nothing to confirm: the box is hidden
    // again and no entry is left pending.
    Event(C::B_FOCUS_BOX, 0, 0, box, list);
    EXPECT_TRUE(box->IsOwnHidden());
    EXPECT_EQ(0xC001, source.focused);
    EXPECT_EQ(0, controller->GetPendingEntry());
    EXPECT_EQ(0, controller->GetBoxOpen());

    // Another entry asks first: the box is centred on the list with the focused entry's name.
    box->Show();
    list->SelectEntry(0xC002);
    Event(C::B_FOCUS_BOX, 0, 0, box, list);
    EXPECT_EQ(0xC002, controller->GetPendingEntry());
    EXPECT_EQ(1, controller->GetBoxOpen());
    EXPECT_EQ(0xC001, source.focused);
    // The text names the entry that is about to lose the focus, 0xC001, and not the pending
    // 0xC002.
    EXPECT_EQ(L"t3:1172 Entry 49153", controller->GetBoxText());
    // The list's centre is at 200, 200. With a box of 100 x 40 the corner comes to 200 - 50 = 150
    // across and 200 - 20 = 180 down. The size is read back from the box, so the check holds for
    // the size the box really has.
    EXPECT_FLOAT_EQ(100.0f + 100.0f - box->GetSize().GetPixelX() / 2.0f, box->GetPosition().GetPixelX());
    EXPECT_FLOAT_EQ(50.0f + 150.0f - box->GetSize().GetPixelY() / 2.0f, box->GetPosition().GetPixelY());
    // The focus moves on this command and not before. The pending entry is used up, so it is 0
    // afterwards.
    Command(C::CMD_CONFIRM_FOCUS);
    EXPECT_EQ(0xC002, source.focused);
    EXPECT_EQ(0, controller->GetPendingEntry());
}

TEST_F(EntryTrackerControllerTest, TheOpenRequestGoesOutForThePendingEntry)
{
    CEntryList* list = BindList();
    auto* box = new CUIControl();
    g_RootTask.Register(box);
    m_Registered.push_back(box);
    controls.Bind(C::Binding(0x7F), box);
    AddEntry(0xC003);
    // Adding the entry has already sent the slot and tracker requests. They are dropped here so
    // that the counts below cover the confirmation alone.
    router.requests.clear();
    list->SelectEntry(0xC003);
    Event(C::B_OPEN_BOX, 0, 0, box, list);
    EXPECT_EQ(0xC003, controller->GetPendingEntry());
    Command(C::CMD_CONFIRM_OPEN);
    ASSERT_EQ(1, router.Count(C::REQUEST_DETAILS));
    EXPECT_EQ((std::vector<int32_t>{0xC003}), router.requests.back().args);
    EXPECT_EQ(C::REPLY_DETAILS, router.requests.back().reply);
    EXPECT_EQ(0, controller->GetPendingEntry());
    // Nothing is asked for entry 0.
    Command(C::CMD_REQUEST_DETAILS, 0);
    Command(C::CMD_REQUEST_GROUP, 0);
    // Still the one request sent by the confirmation.
    EXPECT_EQ(1u, router.requests.size());
    Command(C::CMD_REQUEST_GROUP, 42);
    EXPECT_EQ(1, router.Count(C::REQUEST_GROUP));
}

TEST_F(EntryTrackerControllerTest, TargetMarkersFollowTheBoardsTheTablesName)
{
    const struct {
        const char* name;
        int32_t step;
        size_t board1;
        size_t board2;
        std::vector<std::wstring> announced;
    } cases[] = {
        // Target 10: one marker on each board, announced by its second id; target 13's first
        // board is missing, so it places nothing and is not announced.
        {"missing first board", 1, 1, 1, {L"t3:1368 South"}},
        // Targets 11 and 12: one board each time (second id equal to the first), announced once.
        {"equal second ids", 2, 2, 0, {L"t3:1368 North"}},
        // Target 14 lies outside board 1: the refused marker is freed and nothing is announced.
        {"refused first marker", 3, 0, 0, {}},
    };
    // The boards are not cleared between the cases, so MarkTargets has to remove the markers of
    // the case before. After the first case board 2 holds one marker, and the second case expects
    // 0 there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        // Adding the entry again under the same id gives access to its record, where the case sets
        // its own step.
        source.Add(0xC001, kKind, L"Focused").nStep = c.step;
        source.entries[0xC001].nGroup = 5;
        source.focused = 0xC001;
        controller->MarkTargets();
        EXPECT_EQ(c.board1, AddedMarkers(1));
        EXPECT_EQ(c.board2, AddedMarkers(2));
        std::vector<std::wstring> lines;
        for (const auto& m : services.messages)
            lines.push_back(m.second);
        // The whole list is compared, so a line announced twice, as targets 11 and 12 could cause
        // with the same board name, fails the case.
        EXPECT_EQ(c.announced, lines);
    }
    // The marker carries the target's kind, type 5, its name and its map position.
    source.entries[0xC001].nStep = 1;
    // In step 1 target 10 is the only one that places a marker, so the first object on board 1 is
    // known to be its marker.
    controller->MarkTargets();
    const CMarkerEntry& marker = *map->FindBoard(1)->GetAddedObjects().front();
    EXPECT_EQ(5, marker.GetType());
    EXPECT_EQ(3, marker.GetKind());
    EXPECT_STREQ(L"Mill", marker.GetName());
    // Target 10 lies at 5000 of 10000 across and 2500 of 10000 down: 0.5 x 400 = 200 and 0.25 x
    // 300 = 75.
    EXPECT_FLOAT_EQ(200.0f, marker.GetX());
    EXPECT_FLOAT_EQ(75.0f, marker.GetY());
    // Without a focus every marker goes.
    source.focused = 0;
    // With focus 0 the call places nothing and still clears both boards, which held one marker
    // each.
    controller->MarkTargets();
    EXPECT_EQ(0u, AddedMarkers(1));
    EXPECT_EQ(0u, AddedMarkers(2));
}

TEST_F(EntryTrackerControllerTest, TheTrackerReplyShowsTheEntryOfTheSlot)
{
    // The same panel is bound for showing and for filling of slot 2, so one reply has to make it
    // visible and also give it its title.
    auto* shown = controls.Bind(C::Binding(C::B_TRACKER_SHOW + 2), new CEntryTrackerPanel());
    g_UIControllerManager.Bind(C::Binding(C::B_TRACKER_FILL + 2), shown);
    shown->Hide();
    source.Add(0xC004, kKind, L"Tracked");
    // The pair index, 3, and the tracker slot, 2, differ on purpose: code that mixed them up would
    // look at the wrong pair or the wrong panel.
    source.pairs[3] = {0xC004, 2};
    Command(C::REPLY_TRACKER, 0xC004, 2, 0);
    EXPECT_TRUE(shown->IsOwnHidden()) << "a failed reply changes nothing";
    Command(C::REPLY_TRACKER, 0xC004, 2, 1);
    EXPECT_FALSE(shown->IsOwnHidden());
    EXPECT_STREQ(L"Tracked", shown->GetTitle());
    EXPECT_EQ(0xC004, source.GetTrackedEntry(2));
}

TEST_F(EntryTrackerControllerTest, TheGroupListIsRefilledFromTheChosenGroupOrAskedFor)
{
    source.groups[7] = {0xC001, 0xC003};
    // Group 7 is known to the source, so the list is filled at once, in the order in which the
    // source holds the ids.
    controller->GetListSource().Refill(7);
    EXPECT_EQ((std::vector<int32_t>{0xC001, 0xC003}), controller->GetListSource().GetIds());
    EXPECT_EQ(2, controller->GetListSource().GetCount());
    EXPECT_EQ(0xC003, controller->GetListSource().GetEntryId(1));
    // Index 2 is one past the end of the two ids and gives 0, which stands for no entry, instead
    // of reading beyond the list.
    EXPECT_EQ(0, controller->GetListSource().GetEntryId(2));
    // Refilling from a group the source does not know drops the ids of group 7, so the list does
    // not go on showing the old group.
    controller->GetListSource().Refill(8);
    EXPECT_TRUE(controller->GetListSource().GetIds().empty());
}

TEST_F(EntryTrackerControllerTest, MarkersTheBoardsRefuseDoNotOutliveThePlacing)
{
    // The column made counts markers allocated during the call, and placed counts those the call
    // reports as put on a board. The two differ when a board refuses a marker, as in the last case
    // with 2 made and 0 placed.
    const struct {
        const char* name;
        int32_t target;
        int32_t placed;
        int made;
        size_t board1;
        size_t board2;
    } cases[] = {
        // Target 10: a marker on each board, both held there.
        {"both added", 10, 2, 2, 1, 1},
        // Target 11: one board (the second id equals the first).
        {"one board", 11, 1, 1, 1, 0},
        // Target 14 lies outside board 1 and names board 2 as well: both markers are made, board 1
        // refuses the first, and the second, never offered to board 2, goes too.
        {"first refused", 14, 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Markers of the case before are removed before the watch starts, so that neither they nor
        // their release enter the counts.
        for (int32_t board : {1, 2})
            map->FindBoard(board)->ClearAddedObjects();
        // Blocks are picked out by the size of a marker. The watch covers little more than the one
        // call, so that other blocks of this size are unlikely to be counted.
        heapblocks::Watch(sizeof(CMarkerEntry));
        const int32_t placed = controller->PlaceTargetMarkers(c.target);
        // The live blocks are read while the watch is still on; the number made is read after it
        // has stopped.
        const std::vector<const void*> live = heapblocks::Live();
        heapblocks::Stop();
        EXPECT_EQ(c.placed, placed);
        EXPECT_EQ(c.board1, AddedMarkers(1));
        EXPECT_EQ(c.board2, AddedMarkers(2));
        EXPECT_EQ(c.made, heapblocks::CountMade());
        // Every marker made that is still alive is one a board holds.
        std::vector<const void*> held;
        for (int32_t board : {1, 2})
            for (const auto& marker : map->FindBoard(board)->GetAddedObjects())
                held.push_back(marker.get());
        // Equal sizes, together with the search below, make the two sets the same: no marker is
        // left over and none that a board holds has been freed.
        EXPECT_EQ(held.size(), live.size());
        for (const void* block : live)
            EXPECT_TRUE(std::find(held.begin(), held.end(), block) != held.end()) << "a marker no board holds lives on";
    }
}

// The effect-command task of the graphics task, recording what reaches it.
class CEffectCommandRecorder : public CTaskNode {
public:
    // The recorder answers at the effect task's address for as long as it lives. Declaring it as a
    // local in the test is enough to add it and to take it out again.
    CEffectCommandRecorder() : CTaskNode(kTaskEffectCommands) { g_RootTask.Register(this); }
    ~CEffectCommandRecorder() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // The message is copied, so its words can still be checked after the sender's message has
        // gone.
        messages.push_back(msg);
        return 1;
    }
    std::vector<S_TASK_MESSAGE> messages;
};

// Sends the three notices and counts what arrives at the effect task: just notice 2 with an own
// player present leads to a command.
TEST_F(EntryTrackerControllerTest, AFinishedEntrySendsEffect3038ToTheOwnPlayer)
{
    CEffectCommandRecorder effects;
    const struct {
        const char* name;
        int32_t binding;
        int32_t command;
        int32_t CFakeEntryTrackerSource::*id;
        bool ownPlayer;
        bool effect;
    } cases[] = {
        {"finished (notice 2)", C::B_REMOVED_2, C::CMD_ENTRY_REMOVED_2, &CFakeEntryTrackerSource::removed2, true, true},
        {"finished without an own player", C::B_REMOVED_2, C::CMD_ENTRY_REMOVED_2, &CFakeEntryTrackerSource::removed2,
         false, false},
        {"removed (notice 3)", C::B_REMOVED_3, C::CMD_ENTRY_REMOVED_3, &CFakeEntryTrackerSource::removed3, true, false},
        {"announced (notice 1)", C::B_ANNOUNCED, C::CMD_ENTRY_ANNOUNCED, &CFakeEntryTrackerSource::announced, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.messages.clear();
        // Removes the control of the case before, so that the notice under test is the only one
        // with a binding.
        controls.Clear();
        controls.Bind(C::Binding(c.binding), new CUIControl());
        source.hasOwnPlayer = c.ownPlayer;
        source.*c.id = 9;
        Command(c.command);
        // The exact count also catches an effect sent twice. It has to be an ASSERT, since the
        // first message is read right after it.
        ASSERT_EQ(c.effect ? 1u : 0u, effects.messages.size());
        if (!c.effect)
            continue;
        // Command 32 with the words (own player, 0, 3038, 1, 8) and 5 seconds.
        const S_TASK_MESSAGE& m = effects.messages[0];
        EXPECT_EQ(TASK_KIND_DATA, m.nKind);
        EXPECT_EQ(32, m.nSubId);
        const int32_t words[5] = {static_cast<int32_t>(m.anParam[0]), static_cast<int32_t>(m.anParam[1]),
                                  static_cast<int32_t>(m.anParam[2]), static_cast<int32_t>(m.anParam[3]),
                                  static_cast<int32_t>(m.anParam[4])};
        // 77 is the id that the fake source gives for the own player.
        EXPECT_EQ((std::vector<int32_t>{77, 0, 3038, 1, 8}), std::vector<int32_t>(words, words + 5));
        // The duration travels as a float inside an integer parameter word, so it has to be
        // converted back and not read as a number.
        EXPECT_FLOAT_EQ(5.0f, PayloadToFloat(m.anParam[5]));
    }
    // Without a bound control the notice changes nothing, the effect included.
    effects.messages.clear();
    controls.Clear();
    source.hasOwnPlayer = true;
    source.removed2 = 9;
    Command(C::CMD_ENTRY_REMOVED_2);
    EXPECT_TRUE(effects.messages.empty());
}

// Item windows that are plain controls; every item record is worn in equipment slot 1 (type 2).
constexpr int32_t kWornType = 2;

// One class serves as both item window and skill window. The body builders do nothing and the
// title height is a fixed 14, so the popup can run in full while the test looks at its state and
// not at its drawing.
class CTooltipWindow : public CUIControl, public ITooltipItemWindow, public ITooltipSkillWindow {
public:
    // The two child controls are made by their member initialisers, which run before this body, so
    // they exist when they are added.
    CTooltipWindow()
    {
        AddChild(m_pFrame);
        AddChild(m_pTitle);
    }
    CUIElement* GetWindow() override { return this; }
    CUIElement* GetFrame() override { return m_pFrame; }
    CUIElement* GetTitleLabel() override { return m_pTitle; }
    float FitTitleLabel() override { return 14.0f; }
    void BuildBody(const ITooltipItemRecord&) override {}
    void BuildEquipmentBody(const ITooltipItemRecord&, const ITooltipItemRecord*, const ITooltipItemRecord*) override {}
    void BuildNameOnly(const ITooltipItemRecord&) override {}

private:
    CUIControl* m_pFrame = new CUIControl();
    CUIControl* m_pTitle = new CUIControl();
};

// Supplies the popup with windows and item records, and writes down which equipment slots it asks
// about. That log shows whether a comparison was tried at all, beyond what the popup reports
// itself.
class CTooltipTestSources : public ITooltipSources {
public:
    ITooltipItemWindow* CreateItemWindow(float, int32_t, int32_t) override { return new CTooltipWindow(); }
    ITooltipSkillWindow* CreateSkillWindow(float, int32_t, int32_t) override { return new CTooltipWindow(); }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        return std::make_unique<CFakeTooltipRecord>(itemId, kWornType);
    }
    // Returns the same worn item for whatever slot is asked, so the slot number in the log is the
    // part that carries information.
    const ITooltipItemRecord* GetWornItem(int32_t slot, int32_t* stateWord) override
    {
        wornAsked.push_back(slot);
        *stateWord = 1;
        return &worn;
    }
    bool HasSkill(uint32_t) override { return false; }

    CFakeTooltipRecord worn{300, kWornType};
    std::vector<int32_t> wornAsked;
};

TEST_F(EntryTrackerControllerTest, TheItemTooltipComparesAsTheTooltipCompareOptionSays)
{
    CTooltipTestSources sources;
    // The sources object is a local, so the previous one must be put back before the test ends.
    ITooltipSources* previousSources = SetTooltipSources(&sources);
    auto* popup = new CTooltipPopup();
    ASSERT_EQ(1, popup->Create(CTooltipPopup::kTextSize));
    CUIElement* previousPopup = g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
    ResetUserOptions();
    // The mode is the same in all cases, which leaves the comparison byte as the one setting that
    // matters.
    g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = 3;
    // Byte 179 (the music volume) differs from byte 48 each time: only byte 48 may decide.
    const struct {
        uint8_t byte48;
        uint8_t byte179;
        bool compared;
    } cases[] = {{1, 0, true}, {0, 1, false}, {0, 200, false}};
    // With byte 48 at 1 the popup asks for the worn item and reports slot 1. With 0 it reports -1
    // and asks for nothing, even when byte 179 is 1 or 200.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte48));
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipCompareOption] = c.byte48;
        g_UserOptions.OptionBytes[179] = c.byte179;
        sources.wornAsked.clear();
        // The first value becomes the popup's id and the second is the item id, here 200; a second
        // value of 0 means no item.
        Event(C::B_ITEM_TOOLTIP, 5, 200);
        EXPECT_FALSE(popup->IsOwnHidden());
        EXPECT_EQ(5u, popup->GetId());
        EXPECT_EQ(c.compared ? 1 : -1, popup->GetComparedSlot());
        EXPECT_EQ(c.compared ? std::vector<int32_t>{1} : std::vector<int32_t>{}, sources.wornAsked);
    }
    // Without an item id the popup is hidden.
    Event(C::B_ITEM_TOOLTIP, 5, 0);
    EXPECT_TRUE(popup->IsOwnHidden());
    ResetUserOptions();
    // The previous popup goes back into the host before this one is destroyed, so the host does
    // not hold a destroyed popup in between.
    g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, previousPopup);
    popup->Destroy();
    SetTooltipSources(previousSources);
}

// A detail panel bound for filling, scrolling and clearing, with a count part and a time part
// bound to the bag-changed binding (and the time part to the time binding). The parts are the
// panel's children: they leave the registry with it.
class EntryDetailTest : public EntryTrackerControllerTest {
protected:
    // The entry added in SetUp. As the first one it gets its box checked, which sets its details
    // state to 1 until SetUp raises it to 2.
    static constexpr int32_t kEntry = 0xC001;

    void SetUp() override
    {
        EntryTrackerControllerTest::SetUp();
        list = BindList();
        panel = controls.Bind(C::Binding(C::B_DETAIL_FILL), new CEntryDetailPanel(kTaskClassWindow, 0x7E01));
        // The height of 60 is less than the filled content needs, which gives the scrolling test
        // something to scroll.
        panel->SetSize(CUIPoint(220.0f, 60.0f));
        panel->Build();
        panel->Show();
        for (int32_t n : {C::B_DETAIL_TOP, C::B_DETAIL_CLEAR})
            g_UIControllerManager.Bind(C::Binding(n), panel);
        // SetPart makes these children of the panel, so they are not passed to controls.Bind. They
        // are bound through the manager, and TearDown has to unbind them itself.
        counts = new CEntryCountPanel();
        time = new CEntryTimePanel();
        ASSERT_TRUE(panel->SetPart(0, counts));
        ASSERT_TRUE(panel->SetPart(1, time));
        for (CUIElement* part : {static_cast<CUIElement*>(counts), static_cast<CUIElement*>(time)})
            g_UIControllerManager.Bind(C::Binding(C::B_BAG_CHANGED), part);
        g_UIControllerManager.Bind(C::Binding(C::B_TIME), time);

        // Conditions: carry 3 of item 500, a met flag, an unmet flag, carry 1 of item 501.
        AddEntry(kEntry);
        S_TRACKED_ENTRY& e = source.entries[kEntry];
        // Code 20 is a condition to carry an item and code 30 a plain flag. The four arrays are
        // read side by side, so index 0 means 3 of item 500 and index 1 a flag that is met.
        const uint8_t codes[] = {20, 30, 30, 20};
        const int32_t items[] = {500, 0, 0, 501};
        const uint8_t required[] = {3, 0, 0, 1};
        const uint8_t met[] = {0, 1, 0, 0};
        for (int i = 0; i < 4; ++i) {
            e.auConditionCodes[i] = codes[i];
            e.anItemIds[i] = items[i];
            e.auRequiredCounts[i] = required[i];
            e.auMet[i] = met[i];
        }
        e.fTime = 125.5f;
        // Set after AddEntry, which left the state at 1. State 2 means that the details have
        // arrived; without it the panel would stay empty.
        e.nDetailsState = 2;
        // The bags hold 2 of the 3 needed of item 500, which is too few, and 4 of item 501 where 1
        // is enough. This gives one unfinished and one finished count row.
        source.itemCounts = {{500, 2}, {501, 4}};
    }
    void TearDown() override
    {
        // The parts are bound by hand, so they are taken out of the registry before the base
        // TearDown lets the panel and its children go.
        g_UIControllerManager.GetRegistry().RemoveControl(counts);
        g_UIControllerManager.GetRegistry().RemoveControl(time);
        EntryTrackerControllerTest::TearDown();
    }
    // Selecting in the list does not reach the controller by itself; the notification makes it
    // take over the selection. A key of -1 selects nothing and sets the current entry to 0.
    void Select(int32_t key)
    {
        list->SelectEntry(key);
        controller->Notify(C::Binding(C::B_TAKE_SELECTION), 1);
    }
    // A condition row keeps both its numbers in one label: the count reached is the first and the
    // count needed is the second.
    static double Progress(const CUIEntryPanel* row) { return row->GetProgress()->GetNumber(); }
    static double Goal(const CUIEntryPanel* row) { return row->GetProgress()->GetSecondNumber(); }

    CEntryList* list = nullptr;
    CEntryDetailPanel* panel = nullptr;
    CEntryCountPanel* counts = nullptr;
    CEntryTimePanel* time = nullptr;
};

TEST_F(EntryDetailTest, TheSelectedEntryFillsTheTitleAndThePartsStackedFromTheTop)
{
    Select(kEntry);
    ASSERT_EQ(kEntry, controller->GetCurrentEntry());
    EXPECT_STREQ(L"Entry 49153", panel->GetTitle()->GetText());
    EXPECT_TRUE(panel->GetTitle()->IsVisible());
    // The count part: one label per item to carry, each the bags' count.
    ASSERT_EQ(2, counts->GetItemCount());
    EXPECT_EQ(500, counts->GetItemId(0));
    EXPECT_EQ(501, counts->GetItemId(1));
    EXPECT_EQ(2.0, counts->GetCountLabel(0)->GetNumber());
    EXPECT_EQ(4.0, counts->GetCountLabel(1)->GetNumber());
    EXPECT_FALSE(counts->GetCountLabel(2)->IsVisible());
    // The time part: the time, then a row per item count and per met flag.
    EXPECT_STREQ(L"t3:806 2 5", time->GetTimeLabel()->GetText());
    EXPECT_EQ(2.0, Progress(time->GetRow(0)));
    EXPECT_EQ(3.0, Goal(time->GetRow(0)));
    // Count rows have style 1 while too few are carried and 2 when there are enough: 2 of 3 gives
    // 1, and 4 of 1 gives 2. Flag rows have 1 when met and 0 when not, so style 1 means different
    // things in the two sorts of row.
    EXPECT_EQ(1, time->GetRow(0)->GetStyle());
    EXPECT_EQ(1, time->GetRow(1)->GetStyle());
    EXPECT_EQ(0, time->GetRow(2)->GetStyle());
    // The progress shows what is carried, 4, and is not cut down to the 1 that is needed.
    EXPECT_EQ(4.0, Progress(time->GetRow(3)));
    EXPECT_EQ(2, time->GetRow(3)->GetStyle());
    for (int i = 0; i < CEntryTimePanel::kRows; ++i)
        EXPECT_EQ(i < 4, time->GetRow(i)->IsVisible()) << i;
    // Stacked: the title, the count part below it, the time part below that; the content height
    // is the sum of the three.
    const float title = panel->GetTitle()->GetSize().GetPixelY();
    const float countHeight = counts->GetSize().GetPixelY();
    // The height follows the two items shown and not the number of labels the part has.
    EXPECT_FLOAT_EQ(2.0f * CEntryCountPanel::kRowHeight, countHeight);
    EXPECT_FLOAT_EQ(title, counts->GetPosition().GetPixelY());
    EXPECT_FLOAT_EQ(title + countHeight, time->GetPosition().GetPixelY());
    // Four rows and the time line above them, so the part has to be taller than four lines.
    EXPECT_GT(time->GetSize().GetPixelY(), 4.0f * CEntryTimePanel::kLineHeight);
    EXPECT_FLOAT_EQ(title + countHeight + time->GetSize().GetPixelY(), panel->GetContentHeight());
}

TEST_F(EntryDetailTest, AnEntryWithoutItsDetailsAndAClearedSelectionLeaveThePanelEmpty)
{
    Select(kEntry);
    // Makes sure that the panel was filled, so that the emptiness checked below is the work of the
    // next fill.
    ASSERT_TRUE(counts->IsVisible());
    // Details asked but not yet arrived: the panel is emptied and stays so.
    source.entries[kEntry].nDetailsState = 1;
    // The entry is still selected. The fill itself has to see that the details are missing and
    // empty the panel, the ids held by the parts included.
    controller->Notify(C::Binding(C::B_DETAIL_FILL), 1);
    EXPECT_STREQ(L"", panel->GetTitle()->GetText());
    EXPECT_FALSE(panel->GetTitle()->IsVisible());
    EXPECT_FALSE(counts->IsVisible());
    EXPECT_FALSE(time->IsVisible());
    EXPECT_EQ(0, counts->GetItemCount());
    EXPECT_EQ(0, time->GetEntryId());
    EXPECT_FLOAT_EQ(0.0f, panel->GetContentHeight());
    // Filled again, then the selection goes: 0x000B clears the panel.
    source.entries[kEntry].nDetailsState = 2;
    controller->Notify(C::Binding(C::B_DETAIL_FILL), 1);
    ASSERT_TRUE(counts->IsVisible());
    // Clearing the selection reaches the panel through its clear binding, although the details in
    // the source are still complete.
    Select(-1);
    EXPECT_EQ(0, controller->GetCurrentEntry());
    EXPECT_FALSE(panel->GetTitle()->IsVisible());
    EXPECT_FALSE(counts->IsVisible());
    EXPECT_FLOAT_EQ(0.0f, panel->GetContentHeight());
    // Without a current entry the fill changes nothing.
    panel->GetTitle()->SetText(L"kept");
    controller->Notify(C::Binding(C::B_DETAIL_FILL), 1);
    EXPECT_STREQ(L"kept", panel->GetTitle()->GetText());
}

TEST_F(EntryDetailTest, TheDetailPanelScrollsBackToItsTop)
{
    Select(kEntry);
    panel->ScrollTo(28.0f);
    // Confirms that the panel really moved; otherwise the return to 0 would prove nothing.
    ASSERT_GT(panel->GetScrollPosition(), 0.0f);
    controller->Notify(C::Binding(C::B_DETAIL_TOP), 1);
    EXPECT_FLOAT_EQ(0.0f, panel->GetScrollPosition());
}

TEST_F(EntryDetailTest, ABagChangeRecountsTheItemsAndTheConditionRows)
{
    Select(kEntry);
    // Both counts cross their limits in opposite directions: item 500 goes from 2 to the 3 needed,
    // and item 501 from 4 to 0 where 1 is needed.
    source.itemCounts = {{500, 3}, {501, 0}};
    source.entries[kEntry].auMet[2] = 1;
    // This single notification has to refresh both parts, as both are bound to it. The entry is
    // not selected again.
    controller->Notify(C::Binding(C::B_BAG_CHANGED), 1);
    EXPECT_EQ(3.0, counts->GetCountLabel(0)->GetNumber());
    EXPECT_EQ(0.0, counts->GetCountLabel(1)->GetNumber());
    EXPECT_EQ(3.0, Progress(time->GetRow(0)));
    // 3 of 3 is enough, so the row changes from style 1 to 2. Row 3 goes the other way with 0 of
    // 1, and the flag in row 2 goes from 0 to 1.
    EXPECT_EQ(2, time->GetRow(0)->GetStyle());
    EXPECT_EQ(1, time->GetRow(2)->GetStyle());
    EXPECT_EQ(0.0, Progress(time->GetRow(3)));
    EXPECT_EQ(1, time->GetRow(3)->GetStyle());
}

TEST_F(EntryDetailTest, TheTimeBindingShowsTheEntrysMinutesAndSeconds)
{
    struct S_CASE {
        float seconds;
        const wchar_t* text;
    };
    // Fractions are cut off and not rounded: 3599.9 gives 59 minutes 59 seconds and 0.5 gives 0.
    // Times below zero are shown as 0 0.
    const S_CASE cases[] = {{61.0f, L"t3:806 1 1"}, {3599.9f, L"t3:806 59 59"}, {0.5f, L"t3:806 0 0"},
                            {-4.0f, L"t3:806 0 0"}};
    Select(kEntry);
    for (const S_CASE& c : cases) {
        source.entries[kEntry].fTime = c.seconds;
        // The new time shows up without a refill of the panel: the time binding alone makes the
        // time part read it from the entry.
        controller->Notify(C::Binding(C::B_TIME), 1);
        EXPECT_STREQ(c.text, time->GetTimeLabel()->GetText()) << c.seconds;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
