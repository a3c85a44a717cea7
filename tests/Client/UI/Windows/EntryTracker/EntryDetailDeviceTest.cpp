// The entry tracker's detail panel on a real device under Wine with the sample sheet and the
// sample texts: the selected entry's title over its count part (the bags' count of each item to
// carry) and its time part (minutes and seconds, the item counts against the counts asked for,
// the met and unmet markers), filled through the tracker's bindings. The frame is kept as a BMP
// (the path is printed) and checked at the parts' rectangles.
#include "../../PopupTextsSupport.h"
#include "../../UIDeviceTestSupport.h"
#include "EntryTrackerTestSupport.h"

#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/EntryTracker/EntryCountPanel.h"
#include "Client/UI/Windows/EntryTracker/EntryDetailPanel.h"
#include "Client/UI/Windows/EntryTracker/EntryList.h"
#include "Client/UI/Windows/EntryTracker/EntryTimePanel.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using C = CEntryTrackerController;

constexpr int32_t kEntry = 0xC001;
// A shield of (205, 245, 75) on the sample sheet, used as the condition marker.
constexpr int kMarkerImage = 1949;

class EntryDetailDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(popuptest::LoadPopupTexts({{806, u"%d min %d s"}}));
        m_pPrevSource = SetEntryTrackerSource(&source);
        UIDeviceTestBase::SetUp();
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, MakeEntryTrackerController);
        g_UIControllerManager.RegisterControllers();
        controller = FindEntryTrackerController();
        ASSERT_NE(nullptr, controller);
        controller->Activate();
    }
    void TearDown() override
    {
        for (CUIElement* c : m_Bound)
            g_UIControllerManager.GetRegistry().RemoveControl(c);
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        UIDeviceTestBase::TearDown();
        SetEntryTrackerSource(m_pPrevSource);
        popuptest::UnloadPopupTexts();
    }
    void Bind(int32_t n, CUIElement* control)
    {
        g_UIControllerManager.Bind(C::Binding(n), control);
        m_Bound.push_back(control);
    }

    CFakeEntryTrackerSource source;
    C* controller = nullptr;

private:
    IEntryTrackerSource* m_pPrevSource = nullptr;
    std::vector<CUIElement*> m_Bound;
};

} // namespace

TEST_F(EntryDetailDeviceTest, TheDetailPanelDrawsTheEntrysCountAndTimeParts)
{
    S_TRACKED_ENTRY& e = source.Add(kEntry, 4, L"Clear the old mill");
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
    e.fTime = 125.0f;
    e.nDetailsState = 2;
    source.itemCounts = {{500, 2}, {501, 4}};

    // The entry list whose selection makes the entry current.
    auto* list = new CEntryList();
    manager.AddChild(list);
    list->SetPosition(CUIPoint(400.0f, 20.0f));
    list->SetSize(CUIPoint(200.0f, 100.0f));
    list->SetEntrySize(CUIPoint(180.0f, 14.0f));
    list->AddEntry(L"Tasks", kEntry, 0, 1);
    Bind(C::B_TAKE_SELECTION, list);

    auto* panel = new CEntryDetailPanel(kTaskClassWindow, 0x7E02);
    manager.AddChild(panel);
    panel->SetPosition(CUIPoint(20.0f, 20.0f));
    panel->SetSize(CUIPoint(240.0f, 220.0f));
    panel->Build();
    panel->Show();
    auto* counts = new CEntryCountPanel();
    auto* time = new CEntryTimePanel();
    ASSERT_TRUE(panel->SetPart(0, counts));
    ASSERT_TRUE(panel->SetPart(1, time));
    time->SetMarkerImage(g_UIImageTable.GetImage(kMarkerImage));
    for (int32_t n : {C::B_DETAIL_FILL, C::B_DETAIL_TOP, C::B_DETAIL_CLEAR})
        Bind(n, panel);
    Bind(C::B_BAG_CHANGED, counts);
    Bind(C::B_BAG_CHANGED, time);
    Bind(C::B_TIME, time);

    list->SelectEntry(kEntry);
    controller->Notify(C::Binding(C::B_TAKE_SELECTION), 1);
    controller->Notify(C::Binding(C::B_TIME), 1);
    Frame();
    Frame();
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveArtefact(px, L"entry_detail_panel.bmp");
    std::printf("entry detail panel frame saved to %ls\n", path.c_str());

    auto white = [](S_RGB c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    ASSERT_TRUE(panel->GetTitle()->IsVisible());
    EXPECT_TRUE(AnyPixelIn(px, panel->GetTitle(), white));
    EXPECT_STREQ(L"2 min 5 s", time->GetTimeLabel()->GetText());
    EXPECT_TRUE(AnyPixelIn(px, time->GetTimeLabel(), white));
    // The bags' counts of items 500 and 501.
    ASSERT_EQ(2, counts->GetItemCount());
    EXPECT_TRUE(AnyPixelIn(px, counts->GetCountLabel(0), white));
    EXPECT_TRUE(AnyPixelIn(px, counts->GetCountLabel(1), white));
    EXPECT_FALSE(counts->GetCountLabel(2)->IsVisible());
    // Item 501 is carried as often as asked: its count pair takes the done colour (224, 255, 99);
    // item 500 is not, and stays white.
    auto done = [](S_RGB c) { return c.r > 190 && c.g > 235 && c.b > 60 && c.b < 140; };
    EXPECT_TRUE(AnyPixelIn(px, time->GetRow(3)->GetProgress(), done));
    EXPECT_FALSE(AnyPixelIn(px, time->GetRow(0)->GetProgress(), done));
    EXPECT_TRUE(AnyPixelIn(px, time->GetRow(0)->GetProgress(), white));
    // The met marker is drawn in full; the unmet one at half strength over the dark background.
    auto full = [](S_RGB c) { return c.r > 180 && c.g > 220 && c.b < 110; };
    auto faded = [](S_RGB c) { return c.g > 100 && c.g < 180 && c.b < 90; };
    EXPECT_TRUE(AnyPixelIn(px, time->GetMarker(1), full));
    EXPECT_FALSE(AnyPixelIn(px, time->GetMarker(2), full));
    EXPECT_TRUE(AnyPixelIn(px, time->GetMarker(2), faded));
    // Rows without a condition draw nothing: below the four rows the panel shows the background.
    const CUIPoint below = time->GetScreenPosition();
    const int y0 = int(below.y + time->GetSize().y) + 2;
    EXPECT_EQ(0, CountPixels(px, int(below.x), y0, 200, 20, [](S_RGB c) { return c.g > 100; }));
}

}  // namespace CALYXO_TEST_FILE
