// The band-gauge panel of the category-list controller: which band holds a counter value, the
// band's name, the gauge scaled to the largest bound and the pair value / maximum, with a fake
// code source and the panel registered under the controller's slot binding in the real hub.
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/CodeLevel/BandGaugePanel.h"
#include "Client/UI/Windows/CodeLevel/CategoryListController.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"
#include "Client/UI/Windows/CodeLevel/CounterBands.h"
#include "../../UIManagerTestSupport.h"
#include "../MissionPanelFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Bands 1 [0, 100], 2 [100, 250] (sharing the bound 100 with band 1), 3 [251, 400]; names of
// bands 1 and 2 only.
bool LoadBandTables(bool withBands = true)
{
    // Short name for the integer cell maker, to keep the rows readable. A band row holds its key,
    // then the lower and upper bound, both inclusive.
    auto I = tools::DataCell::MakeInt;
    TableRows tables = {{kCounterBandNameTable,
                         {{{1}, {tools::DataCell::MakeText(u"Low")}}, {{2}, {tools::DataCell::MakeText(u"Middle")}}}}};
    // Leaving the band table out keeps the names loaded, so a test can tell a missing band from a
    // missing name.
    if (withBands)
        tables.push_back({kCounterBandTable, {{{1}, {I(0), I(100)}}, {{2}, {I(100), I(250)}}, {{3}, {I(251), I(400)}}}});
    return LoadTablesAsMaster(tables);
}

// The panel is built over a fake counter source. BuildBandGaugePanel fills parts with the name
// label, gauge and number, through which the tests read what the panel wrote.
class BandGaugePanelTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        ASSERT_TRUE(LoadBandTables());
        previousSource = SetCodeLevelSource(&counters);
        panel = BuildBandGaugePanel(manager, parts);
    }
    // The registry is cleared first because a test may have entered the panel there. The former
    // source returns before the fake, a member of this fixture, is destroyed.
    void TearDown() override
    {
        g_UIControllerManager.GetRegistry().Clear();
        SetCodeLevelSource(previousSource);
        g_DataTableRegistry.Unload();
        UIManagerFixture::TearDown();
    }

    CFakeCounterSource counters;
    ICodeLevelSource* previousSource = nullptr;
    S_BAND_GAUGE_PARTS parts;
    CBandGaugePanel* panel = nullptr;
};

} // namespace

TEST_F(BandGaugePanelTest, AValueFindsTheFirstBandThatHoldsItAndItsName)
{
    // 100 lies in bands 1 and 2, and the first match wins; 101 is the first value that only band 2
    // holds. 300 is in band 3, which has no name row, so its name is empty. 401 and -1 lie outside
    // all bands and give band 0.
    const struct { int32_t value; int32_t band; const wchar_t* name; } cases[] = {
        {0, 1, L"Low"},    {100, 1, L"Low"}, {101, 2, L"Middle"}, {250, 2, L"Middle"},
        {300, 3, L""},     {401, 0, L""},    {-1, 0, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.band, FindCounterBand(c.value)) << c.value;
        EXPECT_EQ(std::wstring(c.name), GetCounterBandName(c.value)) << c.value;
    }
    EXPECT_EQ(400u, GetCounterBandMax());
}

TEST_F(BandGaugePanelTest, ShownValueSetsNameGaugeAndPairEvenOutsideEveryBand)
{
    // 420 is past the largest bound of 400: the name is empty and the gauge stops at 400, but the
    // number still shows 420 beside the maximum of 400.
    const struct { int32_t value; const wchar_t* name; } cases[] = {{100, L"Low"}, {420, L""}};
    for (const auto& c : cases) {
        panel->ShowValue(c.value);
        EXPECT_EQ(std::wstring(c.name), parts.pName->GetText()) << c.value;
        EXPECT_FLOAT_EQ(400.0f, parts.pGauge->GetMaximum()) << c.value;
        // The gauge keeps its value within its maximum.
        EXPECT_FLOAT_EQ(static_cast<float>(c.value < 400 ? c.value : 400), parts.pGauge->GetValue()) << c.value;
        EXPECT_EQ(static_cast<double>(c.value), parts.pNumber->GetNumber()) << c.value;
        EXPECT_EQ(400.0, parts.pNumber->GetSecondNumber()) << c.value;
    }
}

TEST_F(BandGaugePanelTest, TheCounterIndexLowBytePicksTheCounterAndOutsideOneToTwentyFiveShowsZero)
{
    counters.counters = {{5, 120}, {25, 30}};
    // 0x105 has the low byte 5 and shows counter 5, which is 120. 0x100 is not zero as a whole,
    // but its low byte is, so it shows 0; 26 is just past the last counter.
    const struct { int32_t index; double shown; } cases[] = {
        {5, 120.0}, {0x105, 120.0}, {25, 30.0}, {0x100, 0.0}, {26, 0.0},
    };
    for (const auto& c : cases) {
        // The marker -7 makes sure that an expected 0 was written by Refresh and was not there
        // before.
        parts.pNumber->SetValue(-7);
        panel->SetCounterIndex(c.index);
        panel->Refresh();
        EXPECT_EQ(c.shown, parts.pNumber->GetNumber()) << c.index;
    }
    // Index 0 and a missing player leave the panel untouched.
    for (bool player : {true, false}) {
        counters.player = player;
        // The two passes keep the causes apart: index 0 with a player present, then the valid
        // index 5 without a player.
        panel->SetCounterIndex(player ? 0 : 5);
        parts.pNumber->SetValue(-7);
        parts.pName->SetText(L"kept");
        panel->Refresh();
        EXPECT_EQ(-7.0, parts.pNumber->GetNumber()) << player;
        EXPECT_EQ(std::wstring(L"kept"), parts.pName->GetText()) << player;
    }
}

TEST_F(BandGaugePanelTest, TheCategoryListControllerRefreshesTheBandGaugePanelOfItsSlotBinding)
{
    CCategoryListController controller;
    // 260 falls in band 3, the one without a name, so the number changes while the name label is
    // empty.
    counters.counters = {{3, 260}};
    panel->SetCounterIndex(3);
    g_UIControllerManager.GetRegistry().Insert(MakeBindingId(CCategoryListController::kControllerId, 5), panel);
    // The command carries no value. The controller finds the panel under slot binding 5, and the
    // panel reads counter 3 from the source itself.
    controller.OnCommand(S_TASK_MESSAGE(kTaskCategoryListController, TASK_KIND_DATA,
                                        CCategoryListController::CMD_VALUES_CHANGED));
    EXPECT_EQ(260.0, parts.pNumber->GetNumber());
    EXPECT_EQ(std::wstring(L""), parts.pName->GetText());
    EXPECT_EQ(UI_CONTROL_SLOT, panel->GetTypeCode());
}

TEST_F(BandGaugePanelTest, WithoutTheBandTableNoBandHoldsAValueAndTheMaximumIsZero)
{
    // SetUp has already loaded both tables, so they are unloaded before the set without bands is
    // loaded.
    g_DataTableRegistry.Unload();
    ASSERT_TRUE(LoadBandTables(false));
    EXPECT_EQ(0, FindCounterBand(50));
    EXPECT_EQ(std::wstring(L""), GetCounterBandName(50));
    EXPECT_EQ(0u, GetCounterBandMax());
}

}  // namespace CALYXO_TEST_FILE
