// The category-30 map controller with the real hub, controls the test registers under its binding
// ids, a fake category-30 state and marker tables written with the table writer: markers per
// matching row, positions by running number per pair, the selected entry's times, the faint frame
// of kinds 4-6, the marker bindings that stop at index 20, the requests and the information page.
#include "../ControllerTestSupport.h"
#include "../../UIDrawTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/MatchMap/Controller5001C.h"
#include "Client/UI/Windows/MatchMap/MatchMapPanels.h"
#include "Client/UI/Windows/MatchMap/MatchMapSource.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/MatchMapTableWriters.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using C = CController5001C;

class CFakeMatchMapSource : public IMatchMapSource {
public:
    int32_t GetEntryCount() const override { return static_cast<int32_t>(entries.size()); }
    bool GetEntry(int32_t index, S_MATCH_MAP_ENTRY& entry) const override
    {
        if (index < 0 || index >= GetEntryCount())
            return false;
        entry = entries[static_cast<size_t>(index)];
        return true;
    }
    int32_t GetLastChangedEntry() const override { return lastChanged; }
    void SetEntryKind(int32_t id, uint16_t kind) override
    {
        if (S_MATCH_MAP_ENTRY* e = Find(id))
            e->nKind = kind;
    }
    void SetEntrySideSelector(int32_t id, int32_t selector) override
    {
        if (S_MATCH_MAP_ENTRY* e = Find(id))
            e->nSideSelector = selector;
    }
    int32_t GetOwnSide() const override { return ownSide; }

    S_MATCH_MAP_ENTRY* Find(int32_t id)
    {
        for (S_MATCH_MAP_ENTRY& e : entries)
            if (e.nId == id)
                return &e;
        return nullptr;
    }
    static S_MATCH_MAP_ENTRY Make(int32_t id, uint16_t kind, uint16_t a, uint16_t b)
    {
        S_MATCH_MAP_ENTRY e;
        e.nId = id;
        e.nKind = kind;
        e.nSideA = a;
        e.nSideB = b;
        return e;
    }

    std::vector<S_MATCH_MAP_ENTRY> entries;
    int32_t lastChanged = 0;
    int32_t ownSide = 0;
};

class CRouterRecorder : public CTaskNode {
public:
    CRouterRecorder() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRouterRecorder() override { g_RootTask.Unregister(this); }
    struct S_REQUEST {
        int32_t id;
        int32_t reply;
        int32_t value;
    };
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        const CRequestBlock* block = RequestBlockOf(msg);
        requests.push_back({msg.nSubId, static_cast<int32_t>(msg.anParam[2]), block ? block->Word(1) : -1});
        return 1;
    }
    std::vector<S_REQUEST> requests;
};

// Marker rows: pair {2, 3} kind 1 twice (two markers for one entry), {2, 4} kind 4, {3, 4} kind 2.
// Positions: pair {2, 3} numbers 1 and 2, pair {2, 4} number 1, the shared number of other pairs
// for {3, 4} and {4, 3}.
void LoadMarkerTables()
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t;
    std::string error;
    ASSERT_TRUE(tools::WriteMatchMarkerTable({{1, 3, 2, 3, 0, 1}, {2, 4, 2, 3, 0, 1}, {3, 5, 2, 4, 0, 4},
                                              {4, 6, 3, 4, 0, 2}, {5, 7, 2, 3, 1, 1}},
                                             t, error))
        << error;
    tables.emplace_back(tools::kMatchMarkerTableId, t);
    ASSERT_TRUE(tools::WriteMatchMarkerPositionTable({{1, 2, 3, 1, 100, 10}, {2, 3, 2, 2, 200, 20}, {3, 2, 4, 1, 300, 30},
                                                      {4, 3, 4, 1, 400, 40}, {5, 4, 3, 2, 500, 50}},
                                                     t, error))
        << error;
    tables.emplace_back(tools::kMatchMarkerPositionTableId, t);
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
}

class Controller5001CTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadFormattedTable(3, 1400, {{1194, " %d:%d"}, {1195, " %d"}, {1198, " %d"}, {1199, " %d:%d"}}));
        LoadMarkerTables();
        m_pPreviousSource = SetMatchMapSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, MakeController5001C);
        g_UIControllerManager.RegisterControllers();
        controller = FindController5001C();
        ASSERT_NE(nullptr, controller);
        controller->Activate();
    }
    void TearDown() override
    {
        controls.Clear();
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        SetUIServices(m_pPreviousServices);
        SetMatchMapSource(m_pPreviousSource);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
    }
    void Command(int32_t command, TaskPayloadWord word0 = 0, int32_t status = 1)
    {
        S_TASK_MESSAGE msg(controller->GetAddress(), TASK_KIND_DATA, command, word0);
        msg.anParam[6] = status;
        controller->OnCommand(msg);
    }
    void Click(int32_t n, int32_t v1, int32_t v2, int32_t v3)
    {
        CUIElement::S_BINDING_ENTRY entry = {UI_CONTROLLER_CLASS_CODE, C::kControllerId, C::Binding(n), {UI_CONTROLLER_CLASS_CODE, v1, v2, v3}};
        controller->OnBoundControl(entry);
    }
    CMatchMarker* BindMarker(int32_t index)
    {
        auto* marker = new CMatchMarker();
        controls.Bind(C::Binding(0x14 + index), marker);
        g_UIControllerManager.Bind(C::Binding(0x29 + index), marker);
        g_UIControllerManager.Bind(C::Binding(0x53 + index), marker);
        return marker;
    }

    CFakeMatchMapSource source;
    CMessageServices services;
    CBoundControls controls;
    CRouterRecorder router;
    C* controller = nullptr;

private:
    IMatchMapSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

TEST_F(Controller5001CTest, WithoutAnEntryTheEntriesEventKeepsThePreviousMarkers)
{
    CMatchMarker* marker = BindMarker(0);
    source.entries = {CFakeMatchMapSource::Make(7, 2, 3, 4)};
    Command(C::CMD_ENTRIES);
    ASSERT_EQ(1u, controller->GetMarkers().size());
    EXPECT_TRUE(marker->IsVisible());
    EXPECT_EQ(7, marker->GetEntryId());
    source.entries.clear();
    Command(C::CMD_ENTRIES);
    EXPECT_EQ(1u, controller->GetMarkers().size());
    EXPECT_TRUE(marker->IsVisible());
}

TEST_F(Controller5001CTest, AnEntryMatchingTwoRowsGivesTwoMarkersOfTheSameEntry)
{
    source.entries = {CFakeMatchMapSource::Make(5, 1, 2, 3)};
    controller->RebuildMarkers();
    ASSERT_EQ(2u, controller->GetMarkers().size());
    EXPECT_EQ(5, controller->GetMarkers()[0].nEntryId);
    EXPECT_EQ(5, controller->GetMarkers()[1].nEntryId);
    // The rows' images come from the icon table by column 0.
    EXPECT_EQ(GetIconImageA(3), controller->GetMarkers()[0].nMarkerImage);
    EXPECT_EQ(GetIconImageA(4), controller->GetMarkers()[1].nMarkerImage);
}

TEST_F(Controller5001CTest, RunningNumbersArePerPairAndSharedByOtherPairs)
{
    // Entry 1 {2, 3} takes numbers 1 and 2 of its pair (two rows); {2, 4} number 1 of its own;
    // {3, 4} the shared number 1, {4, 3} (no marker row of its own order) nothing.
    source.entries = {CFakeMatchMapSource::Make(1, 1, 2, 3), CFakeMatchMapSource::Make(2, 4, 2, 4),
                      CFakeMatchMapSource::Make(3, 2, 3, 4)};
    controller->RebuildMarkers();
    const struct {
        int32_t entry;
        float x;
        float y;
    } expected[] = {{1, 100.0f, 10.0f}, {1, 200.0f, 20.0f}, {2, 300.0f, 30.0f}, {3, 400.0f, 40.0f}};
    ASSERT_EQ(4u, controller->GetMarkers().size());
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].entry, controller->GetMarkers()[i].nEntryId);
        EXPECT_FLOAT_EQ(expected[i].x, controller->GetMarkers()[i].x);
        EXPECT_FLOAT_EQ(expected[i].y, controller->GetMarkers()[i].y);
    }
}

TEST_F(Controller5001CTest, TimeAShowsSecondsBelowAMinuteAndMinutesFromSixtySeconds)
{
    auto* time = controls.Bind(C::Binding(0x0B), new CUILabel());
    const struct {
        uint16_t seconds;
        const wchar_t* text;
    } cases[] = {{59, L"t3:1195 59"}, {60, L"t3:1194 1:0"}, {125, L"t3:1194 2:5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        S_MATCH_MAP_ENTRY e = CFakeMatchMapSource::Make(9, 4, 2, 4);
        e.nTimeA = c.seconds;
        source.entries = {e};
        controller->Activate();
        controller->RebuildMarkers();
        controller->Notify(C::Binding(0x0B), 1);
        EXPECT_EQ(std::wstring(L"t3:1193"), time->GetText());
        // The first selection asks for the details; the reply shows them.
        Click(0x02, C::kControllerId, 0, 9);
        ASSERT_FALSE(router.requests.empty());
        EXPECT_EQ(C::REQUEST_DETAILS, router.requests.back().id);
        EXPECT_EQ(9, router.requests.back().value);
        Command(C::REPLY_DETAILS, 9);
        EXPECT_EQ(std::wstring(c.text), time->GetText());
    }
}

// The frame is the first thing a marker draws: faint for kinds 4-6, white for the others, and
// white again on a marker that showed kind 4 before.
TEST_F(Controller5001CTest, MarkersOfKindsFourToSixAreDrawnWithTheFaintColour)
{
    uitest::CRecordingScope scope;
    for (int image : {2044, 2045})
        g_UIImageTable.SetImage(image, uitest::MakeImage(0, 0, 30, 26));
    CMatchMarker* first = BindMarker(0);
    CMatchMarker* second = BindMarker(1);
    auto frameColour = [&scope](CMatchMarker* marker) {
        scope.recorder.quads.clear();
        marker->Draw();
        return scope.recorder.quads.empty() ? 0u : scope.recorder.quads.front().aColours[0].ToArgb();
    };
    source.entries = {CFakeMatchMapSource::Make(1, 4, 2, 4), CFakeMatchMapSource::Make(2, 2, 3, 4)};
    controller->RebuildMarkers();
    EXPECT_EQ(0x80000000u, frameColour(first));
    EXPECT_EQ(0xFFFFFFFFu, frameColour(second));
    EXPECT_FLOAT_EQ(30.0f, first->GetFrameImageSize().x);
    EXPECT_FLOAT_EQ(-2.0f, first->GetFrameImageOffset().x);
    // The marker's click selects its entry through binding 0x1A0002 with (7, 0x5001C, i, id).
    const CUIElement::S_BINDING_ENTRY& slot = second->GetNotifyBinding(0);
    EXPECT_EQ(C::Binding(0x02), slot.nBindingId);
    EXPECT_EQ(1, slot.anValues[2]);
    EXPECT_EQ(2, slot.anValues[3]);
    // Rebuilt with a kind-2 entry in its place, the first marker's frame is white again.
    source.entries = {CFakeMatchMapSource::Make(2, 2, 3, 4)};
    controller->RebuildMarkers();
    EXPECT_EQ(0xFFFFFFFFu, frameColour(first));
}

TEST_F(Controller5001CTest, MarkerBindingsStopAtIndexTwentyWhileTheListGrows)
{
    // 22 entries of pair {2, 4} and kind 4: one marker each, the list is longer than the
    // bindings' 21 records.
    for (int i = 0; i < 22; ++i)
        source.entries.push_back(CFakeMatchMapSource::Make(100 + i, 4, 2, 4));
    CMatchMarker* last = BindMarker(20);
    // A control under the first id past the placing range belongs to the hiding range.
    auto* beyond = new CMatchMarker();
    controls.Bind(C::Binding(0x14 + 21), beyond);
    beyond->SetEntryId(-1);
    controller->RebuildMarkers();
    EXPECT_EQ(22u, controller->GetMarkers().size());
    EXPECT_EQ(120, last->GetEntryId());
    EXPECT_EQ(-1, beyond->GetEntryId());
    EXPECT_FALSE(beyond->IsVisible());

    // The panel sorts only indexes 0-20: marker 21 keeps its place although its key is lowest.
    auto* panel = controls.Bind(C::Binding(0x10), new CMatchMarkerPanel());
    g_UIControllerManager.Bind(C::Binding(0x0E), panel);
    std::vector<CMatchMarker*> markers;
    for (int i = 0; i < 22; ++i) {
        auto* m = new CMatchMarker();
        m->SetPosition(CUIPoint(100.0f - i, 0.0f));
        m->SetEntryId(100 + i);
        panel->AddMarker(m);
        markers.push_back(m);
    }
    controller->Notify(C::Binding(0x0E), 1);
    controller->Notify(C::Binding(0x10), 1);
    EXPECT_EQ(22, panel->GetMarkerCount());
    EXPECT_EQ(markers[20], panel->GetMarker(0));
    EXPECT_EQ(markers[0], panel->GetMarker(20));
    EXPECT_EQ(markers[21], panel->GetMarker(21));
    for (CMatchMarker* m : markers)
        delete m;
}

TEST_F(Controller5001CTest, TheChoiceRequestCarriesTheSelectedEntryAndItsReplyClosesTheWindow)
{
    source.entries = {CFakeMatchMapSource::Make(4, 1, 2, 3)};
    controller->RebuildMarkers();
    Click(0x02, C::kControllerId, 0, 4);
    Click(0x03, 0, 0, 0);
    ASSERT_EQ(2u, router.requests.size());
    EXPECT_EQ(C::REQUEST_CHOICE, router.requests[1].id);
    EXPECT_EQ(C::REPLY_CHOICE, router.requests[1].reply);
    EXPECT_EQ(4, router.requests[1].value);
}

TEST_F(Controller5001CTest, TheOwnSideMarksTheEntryBySideOfTheSelection)
{
    source.entries = {CFakeMatchMapSource::Make(4, 1, 2, 3), CFakeMatchMapSource::Make(6, 1, 3, 4)};
    controller->RebuildMarkers();
    Click(0x02, C::kControllerId, 0, 4);
    const struct {
        int32_t own;
        int32_t selector;
    } cases[] = {{2, 1}, {3, 2}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        source.Find(6)->nSideSelector = 0;
        source.ownSide = c.own;
        controller->MarkOwnSide(6);
        EXPECT_EQ(c.selector, source.Find(6)->nSideSelector);
    }
}


// Mission 5: name and first text of list C, mission key 9 with numbers 70 (side 1), 80 (side 2)
// and 90 and list key 4; the list rows name text rows 11 (side 2), 12 (side 1) and 13 (side 2);
// key 9 has the short code and the map image of icon code 1, 400 x 200 pixels.
void LoadMissionTables()
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t;
    std::string error;
    auto table = [&](uint32_t id, std::vector<tools::DataRow> rows) {
        tools::DataTableSpec spec;
        spec.rows = std::move(rows);
        ASSERT_TRUE(tools::WriteDataTable(spec, t, error)) << error;
        tables.emplace_back(id, t);
    };
    using tools::DataCell;
    table(0x3099A864u, {{{5}, {DataCell::MakeText(u"Twin Fords"), DataCell::MakeText(u"Hold both fords.")}}});
    std::vector<DataCell> mission(10, DataCell::MakeInt(0));
    mission[1] = DataCell::MakeInt(9);
    mission[6] = DataCell::MakeInt(4);
    mission[7] = DataCell::MakeInt(70);
    mission[8] = DataCell::MakeInt(80);
    mission[9] = DataCell::MakeInt(90);
    table(0x5A1D3C79u, {{{5}, mission}});
    ASSERT_TRUE(tools::WriteMissionListTable({{1, 4, 11}, {2, 4, 12}, {3, 7, 12}, {4, 4, 13}}, t, error)) << error;
    tables.emplace_back(tools::kMissionListTableId, t);
    auto text = [](int32_t key, int32_t side, const char16_t* a, const char16_t* b) {
        return tools::DataRow{{key}, {DataCell::MakeInt(side), DataCell::MakeText(a), DataCell::MakeText(b)}};
    };
    table(0xEC16E2FAu, {text(11, 2, u"A11", u"B11"), text(12, 1, u"A12", u"B12"), text(13, 2, u"A13", u"B13")});
    table(0xCDA78613u, {{{9}, {DataCell::MakeText(u"TF-09")}}});
    table(0x6B059D58u, {{{9}, {DataCell::MakeInt(1), DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(0),
                               DataCell::MakeInt(0)}}});
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
}

TEST_F(Controller5001CTest, TheInformationPageShowsTheSelectedEntrysMissionForItsSide)
{
    LoadMissionTables();
    const int mapImage = GetIconImageB(1);
    ASSERT_GE(mapImage, 0);
    const S_UI_IMAGE saved = g_UIImageTable.GetImage(mapImage);
    S_UI_IMAGE image = g_EmptyUIImage;
    image.nWidth = 400;
    image.nHeight = 200;
    image.nTextureId = 1;
    g_UIImageTable.SetImage(mapImage, image);
    auto* page = controls.Bind(C::Binding(0x7D), new CMatchTextListPanel());
    page->SetVisible(false);
    auto* listA = controls.Bind(C::Binding(0x86), new CMatchTextListPanel());
    auto* listB = controls.Bind(C::Binding(0x87), new CMatchTextListPanel());
    auto* map = controls.Bind(C::Binding(0x81), new CUIImage());
    S_MATCH_MAP_ENTRY e = CFakeMatchMapSource::Make(3, 1, 2, 3);
    e.nMissionId = 5;
    e.nSideSelector = 2;
    wcscpy(e.szName, L"Ford");
    source.entries = {e};
    controller->RebuildMarkers();
    Click(0x02, C::kControllerId, 0, 3);
    Click(0x04, C::PANEL_SELECTED_ENTRY, 0, 0);
    g_UIImageTable.SetImage(mapImage, saved);
    EXPECT_EQ(5, controller->GetMissionId());
    EXPECT_EQ(2, controller->GetMissionSide());
    const C::S_MISSION_INFO& info = controller->GetInfo();
    EXPECT_EQ(std::wstring(L"Twin Fords"), info.name);
    EXPECT_EQ(std::wstring(L"TF-09"), info.code);
    EXPECT_EQ(80, info.nNumber1);
    EXPECT_EQ(90, info.nNumber2);
    EXPECT_EQ(std::vector<std::wstring>({L"A11", L"A13"}), listA->GetTexts());
    EXPECT_EQ(std::vector<std::wstring>({L"B12"}), listB->GetTexts());
    // 400 x 200 into the 268 square: 134 units high, 67 from the top.
    EXPECT_FLOAT_EQ(0.0f, info.fMapOffsetX);
    EXPECT_FLOAT_EQ(67.0f, info.fMapOffsetY);
    EXPECT_FLOAT_EQ(268.0f, map->GetSize().x);
    EXPECT_FLOAT_EQ(134.0f, map->GetSize().y);
    EXPECT_TRUE(page->IsVisible());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
