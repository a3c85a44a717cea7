// The mission panels on a real device under Wine with the sample sheet: the score window of
// three entries coloured by their kinds and the empty one with its notice, the link list with its
// two titled lists, and a band-gauge panel at 120 of 400. Each frame is kept as a BMP under
// artefacts/ (the paths are printed) and checked at a few pixels.
#include "../../UIDeviceTestSupport.h"
#include "../MenuTestSupport.h"
#include "../MissionPanelFixtures.h"
#include "MissionPanelTestSupport.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"
#include "Client/UI/Windows/CodeLevel/CounterBands.h"
#include "Client/UI/Windows/RaidMission/Category38Window.h"
#include "Client/UI/Windows/RaidMission/LinkListWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using namespace missionpanels;

// Draws the mission windows on a device and counts pixels of an expected colour inside the
// rectangle of a control. The fixture loads the tables and installs the fake sources before the
// device base starts. Each test then adds its windows to the manager, fills and shows them, and
// takes one picture through Shot, after which the checks read that picture together with the
// controls' state. This constant is the colour expected of a window's inner frame.
constexpr uint32_t kFrameColour = 0xFF203040u;

class MissionPanelsDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        // These entries get readable words, since the checks look for the coloured pixels of the
        // drawn text.
        ASSERT_TRUE(LoadTestTable(3, 1400, {}, {}, {{1092, u"done"}, {1377, u"open"}, {1264, u"Goals"}, {1265, u"Risks"}}));
        ASSERT_TRUE(LoadTestTable(1, 400, {}, {{387, {u"-", u"Next", u"Then"}}}, {{363, u"%s/%s"}}));
        // Band 1 runs from 0 to 100 and band 2 from 101 to 400, so the counter value 120 belongs
        // to "Middle".
        const TableRows bands = {{kCounterBandTable, {{{1}, {I(0), I(100)}}, {{2}, {I(101), I(400)}}}},
                                 {kCounterBandNameTable, {{{1}, {T(u"Low")}}, {{2}, {T(u"Middle")}}}}};
        counters.counters = {{4, 120}};
        // The band tables go in together with the panel tables because all of them are loaded as
        // one master table in a single call.
        ASSERT_TRUE(LoadPanelTables(bands));
        m_pPrevSource = SetRaidMissionSource(&source);
        m_pPrevCounters = SetCodeLevelSource(&counters);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        // The device base ends first, while the sources and tables its windows were filled from
        // are still in place.
        UIDeviceTestBase::TearDown();
        SetCodeLevelSource(m_pPrevCounters);
        SetRaidMissionSource(m_pPrevSource);
        g_DataTableRegistry.Unload();
        UnloadTextTable1();
        UnloadTextTable3();
    }
    // Returns the window as its own type, so that the caller can go on to SetParts and Fill
    // without a cast.
    template <class W>
    W* AddWindow(W* window, float x, float y)
    {
        manager.AddChild(window);
        window->SetPosition(CUIPoint(x, y));
        window->SetOverlaySkin(g_UIImageTable.GetFrameSkin(119));
        return window;
    }
    // Runs two frames before drawing, so that the windows just shown have been updated. The
    // picture is saved before the caller checks anything, which leaves it to look at when a check
    // fails.
    std::vector<uint32_t> Shot(const wchar_t* name)
    {
        Frames(2);
        const std::vector<uint32_t> px = Draw();
        const std::wstring path = SaveArtefact(px, name);
        std::printf("mission panel frame saved to %ls\n", path.c_str());
        return px;
    }
    // Compares red, green and blue separately, both limits included, and ignores alpha. With
    // 0xFF568CFF and a tolerance of 40, red may lie between 46 and 126.
    static std::function<bool(S_RGB)> Near(uint32_t argb, int tolerance = 24)
    {
        return [argb, tolerance](S_RGB c) {
            return std::abs(c.r - int((argb >> 16) & 0xFF)) <= tolerance &&
                   std::abs(c.g - int((argb >> 8) & 0xFF)) <= tolerance && std::abs(c.b - int(argb & 0xFF)) <= tolerance;
        };
    }
    static int PixelsIn(const std::vector<uint32_t>& px, const CUIElement* e, const std::function<bool(S_RGB)>& test)
    {
        // The screen position is needed because the picture covers the whole screen, while a
        // control's own position is relative to its parent.
        const CUIPoint p = e->GetScreenPosition();
        return CountPixels(px, int(p.x), int(p.y), int(e->GetSize().x), int(e->GetSize().y), test);
    }

    CFakePanelSource source;
    CFakeCounterSource counters;

private:
    IRaidMissionSource* m_pPrevSource = nullptr;
    ICodeLevelSource* m_pPrevCounters = nullptr;
};

} // namespace

TEST_F(MissionPanelsDeviceTest, TheScoreWindowColoursItsEntriesByKindAndTheEmptyOneShowsItsNotice)
{
    auto* window = AddWindow(new CCategory38Window(kTaskClassWindow, 0x40070), 30, 30);
    S_MISSION_WINDOW_PARTS parts;
    // Four panels for three entries leave one spare, so the count of shown panels below comes from
    // the entries and not from the stack's size.
    BuildMissionWindowParts(*window, 4, parts);
    window->SetParts(parts.pFrame, parts.pStack, parts.pNotice);
    source.entries = {{11, 1}, {12, 2}, {13, 3}};
    // Show-all is needed here: without it the entries of kinds 1 and 2 would be left out.
    window->Fill(true);
    window->Show();
    auto* empty = AddWindow(new CCategory38Window(kTaskClassWindow, 0x40071), 30, 300);
    S_MISSION_WINDOW_PARTS emptyParts;
    BuildMissionWindowParts(*empty, 2, emptyParts);
    empty->SetParts(emptyParts.pFrame, emptyParts.pStack, emptyParts.pNotice);
    // Both windows share one source. The first was filled before the entries were emptied and
    // keeps its three panels.
    source.entries = {};
    empty->Fill(false);
    empty->Show();
    const std::vector<uint32_t> px = Shot(L"mission_score_window.bmp");

    ASSERT_EQ(3u, parts.pStack->GetShownCount());
    // The frame's own colour beside the stack and the state texts in blue (done) and red (open).
    EXPECT_GT(PixelsIn(px, parts.pFrame, Near(kFrameColour, 6)), 100);
    EXPECT_GT(PixelsIn(px, parts.panels[0]->GetStateLabel(), Near(0xFF568CFFu, 40)), 3);
    EXPECT_GT(PixelsIn(px, parts.panels[1]->GetStateLabel(), Near(0xFFFF6C6Cu, 40)), 3);
    // Kind 3 has no state text, so its label must not show the blue of a finished entry.
    EXPECT_EQ(0, PixelsIn(px, parts.panels[2]->GetStateLabel(), Near(0xFF568CFFu, 40)));
    // The descriptions take the entry's colour too: blue, red, and white for other kinds.
    const uint32_t textColours[] = {0xFF568CFFu, 0xFFFF6C6Cu, 0xFFFFFFFFu};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(PixelsIn(px, parts.texts[i], Near(textColours[i], 40)), 3) << i;
    // The empty window: a frame of 224 x 34 and the notice in white.
    EXPECT_FLOAT_EQ(224.0f, emptyParts.pFrame->GetSize().x);
    // The frame covers 224 * 34 = 7616 pixels, so the limit of 1000 leaves ample room for the
    // notice drawn over it.
    EXPECT_GT(PixelsIn(px, emptyParts.pFrame, Near(kFrameColour, 6)), 1000);
    EXPECT_GT(PixelsIn(px, emptyParts.pNotice, Near(0xFFFFFFFFu, 40)), 10);
}

TEST_F(MissionPanelsDeviceTest, TheLinkListTitlesItsTwoListsInGold)
{
    auto* window = AddWindow(new CLinkListWindow(kTaskClassWindow, 0x40072), 40, 40);
    S_MISSION_WINDOW_PARTS parts;
    BuildMissionWindowParts(*window, 4, parts);
    window->SetParts(parts.pFrame, parts.pStack);
    // Mission 7 has link key 40, which leads to rows 201 and 203 for the first list and 202 for
    // the second. Row 206 is of kind 3 and 205 has no row, so three panels are shown.
    source.missionKey = 7;
    window->Fill();
    window->Show();
    const std::vector<uint32_t> px = Shot(L"mission_link_list.bmp");

    ASSERT_EQ(3u, parts.pStack->GetShownCount());
    EXPECT_GT(PixelsIn(px, parts.pFrame, Near(kFrameColour, 6)), 100);
    for (size_t i = 0; i < 3; ++i) {
        // The second panel has a title too, "Next" from list 387, so all three titles are checked
        // for gold.
        EXPECT_GT(PixelsIn(px, parts.panels[i]->GetTitle(), Near(0xFFFFDB83u, 40)), 3) << i;
        EXPECT_GT(PixelsIn(px, parts.texts[i], Near(0xFFFFFFFFu, 40)), 3) << i;
    }
    EXPECT_FALSE(parts.panels[3]->IsVisible());
}

TEST_F(MissionPanelsDeviceTest, TheBandGaugeFillsItsShareAndNamesTheBand)
{
    auto* window = AddWindow(new CUIWindow(kTaskClassWindow, 0x40073), 40, 40);
    window->SetSize(CUIPoint(240, 80));
    S_BAND_GAUGE_PARTS parts;
    CBandGaugePanel* panel = BuildBandGaugePanel(*window, parts);
    panel->SetPosition(CUIPoint(20, 24));
    // At a width of 120 pixels, a share of 120 of 400 fills 36 of them. The strip checked from 2
    // to 12 lies inside the filled part, the one from 106 to 116 outside.
    parts.pGauge->SetSizeAndLayout(CUIPoint(120, 12));
    parts.pGauge->SetOrientation(1);
    parts.pGauge->SetControlColour(0xFF00C000u);
    // The gauge's own text is switched off so that it cannot cover the pixels counted below.
    parts.pGauge->SetTextVisible(0);
    // Index 4 is the counter the fixture set to 120; it has to be chosen before Refresh.
    panel->SetCounterIndex(4);
    panel->Refresh();
    window->Show();
    const std::vector<uint32_t> px = Shot(L"mission_band_gauge.bmp");

    EXPECT_EQ(std::wstring(L"Middle"), parts.pName->GetText());
    EXPECT_GT(PixelsIn(px, parts.pName, Near(0xFFFFFFFFu, 40)), 10);
    EXPECT_GT(PixelsIn(px, parts.pNumber, Near(0xFFFFFFFFu, 60)), 10);
    // 120 of 400: the left tenth of the bar is filled green, its right tenth not.
    const CUIPoint g = parts.pGauge->GetScreenPosition();
    auto green = [](S_RGB c) { return c.g > 120 && c.r < 80 && c.b < 80; };
    EXPECT_GT(CountPixels(px, int(g.x) + 2, int(g.y) + 2, 10, 8, green), 20);
    EXPECT_EQ(0, CountPixels(px, int(g.x) + 106, int(g.y) + 2, 10, 8, green));
}

}  // namespace CALYXO_TEST_FILE
