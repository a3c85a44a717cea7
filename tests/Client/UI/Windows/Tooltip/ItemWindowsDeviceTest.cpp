// The item windows drawn on the real UI device with the sample UI sheet: the tooltip popup's item
// windows in modes 2 and 3 (an equipment item compared with the worn one) and the item preview
// window of a fixture pair, checked by pixels and kept as BMPs under artefacts/ beside the test
// program (the paths are printed).
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Tooltip/ItemPreviewWindow.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipWindow.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "ItemTooltipTestSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using namespace itemtiptest;

// The worn sword the shown one is compared with: lower attack, the same speed.
std::unique_ptr<CTestItem> MakeSword(int32_t attack, uint32_t id)
{
    // Both swords share speed, column 20 and the effect, so the comparison differs in attack and
    // the strength derived from it: attack 12 gives strength 3 and attack 10 gives 1. The result
    // belongs to the caller.
    auto item = std::make_unique<CTestItem>();
    item->id = id;
    item->detail[0] = 1;
    item->detail[1] = 1;
    item->columns[19] = attack;
    item->columns[20] = 6;
    item->columns[18] = 25;
    item->columns[23] = attack - 9;  // strength: 3 for the shown sword, 1 for the worn one
    // The same effect key on both swords, so the effect section has no different effect to mark.
    item->columns[37] = kEffectKey;
    item->columns[38] = 5;
    item->pairs[1][0] = 90;
    item->pairs[1][1] = 100;
    return item;
}

// Supplies the popup with the real item windows but with test data: one worn sword in slot 0,
// records made on demand, and an empty skill window. Pixels therefore come from the real layout
// code while the items stay fixed.
class CDeviceSources : public ITooltipSources {
public:
    // Owned here and handed out as a plain pointer by GetWornItem, so this object must stay alive
    // while the popup uses it.
    std::unique_ptr<CTestItem> worn = MakeSword(10, 111);

    ITooltipItemWindow* CreateItemWindow(float fontSize, int32_t titleText, int32_t windowId) override
    {
        // Forwards to the built-in sources, which is why the test may cast the popup's item
        // windows to CItemTooltipWindow.
        return GetBuiltInTooltipSources().CreateItemWindow(fontSize, titleText, windowId);
    }
    ITooltipSkillWindow* CreateSkillWindow(float, int32_t, int32_t) override { return new CEmptySkillWindow(); }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        // The worn id gives the weaker sword again; any other id gives the stronger one with
        // attack 12.
        auto record = itemId == worn->id ? MakeSword(10, itemId) : MakeSword(12, itemId);
        return record;
    }
    const ITooltipItemRecord* GetWornItem(int32_t slot, int32_t* stateWord) override
    {
        // Slot 0 reports state 1 and the rest report 0 with no item. A caller that does not want
        // the state may pass null.
        if (stateWord != nullptr)
            *stateWord = slot == 0 ? 1 : 0;
        return slot == 0 ? worn.get() : nullptr;
    }
    bool HasSkill(uint32_t) override { return false; }
};

// The back buffer's clear colour, matched exactly: a pixel of this colour counts as one that
// nothing was drawn on.
bool IsClear(const S_RGB& c) { return c.r == 0x30 && c.g == 0x30 && c.b == 0x30; }
bool IsGreenText(const S_RGB& c) { return c.g > 150 && c.r < 110 && c.b < 110; }
// Ranges around the orange used for raised values: 255, 140, 86 passes all four limits. Pure white
// fails on green and blue, so ordinary text is not counted.
bool IsOrangeText(const S_RGB& c) { return c.r > 180 && c.g > 80 && c.g < 190 && c.b < 140; }
bool IsBright(const S_RGB& c) { return c.r > 180 && c.g > 180 && c.b > 180; }

// Fixture for drawing on the device. The sources and the context are installed in SetUp, before a
// test creates a popup or window, and MakePopup adds the popup and a slot for the tests that need
// them.
class ItemWindowsDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so this one has to check
        // and stop by itself.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(LoadItemTooltipTexts());
        ASSERT_TRUE(LoadItemTooltipTables());
        ResetUserOptions();
        // Set after the reset, which would otherwise undo it. It makes ShowItemTooltip ask for the
        // comparison with the worn sword.
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipCompareOption] = 1;
        m_pPrevSources = SetTooltipSources(&sources);
        m_pPrevContext = SetItemTooltipContext(&context);
    }
    void TearDown() override
    {
        // Tests that never called MakePopup have no saved popup, and putting back the null here
        // would drop whatever the host had.
        if (m_bPopupSet)
            g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, m_pPrevPopup);
        SetItemTooltipContext(m_pPrevContext);
        SetTooltipSources(m_pPrevSources);
        ResetUserOptions();
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
        // The device goes last, after the globals that refer to this fixture have been put back.
        UIDeviceTestBase::TearDown();
    }
    // Call at most once per test: a second call would overwrite the saved previous popup with the
    // first one made here.
    CTooltipPopup* MakePopup()
    {
        auto* popup = new CTooltipPopup();
        manager.AddChild(popup);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the popup.
        EXPECT_EQ(1, popup->Create(CTooltipPopup::kTextSize));
        m_pPrevPopup = g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
        m_bPopupSet = true;
        // A bare control standing in for an item slot. Its popup kind links it to the tooltip that
        // was just registered with the host.
        slot = new CUIControl();
        manager.AddChild(slot);
        slot->SetPosition(CUIPoint(20.0f, 20.0f));
        slot->SetSize(CUIPoint(32.0f, 32.0f));
        slot->SetPopupKind(CTooltipPopup::kPopupKind);
        slot->Show();
        Frames(1);
        return popup;
    }
    // The pointer comes to rest on the slot: the popup host shows kind 3 beside it.
    void Hover(CTooltipPopup* popup)
    {
        // Hidden first so that each mode starts from a closed tooltip; the keyboard path then
        // shows it without any mouse input.
        popup->Hide();
        slot->ShowTooltipByKeyboard();
    }

    CUIControl* slot = nullptr;

    // Installed by address in SetUp; TearDown removes both before the members are destroyed.
    CDeviceSources sources;
    CTestContext context;

private:
    ITooltipSources* m_pPrevSources = nullptr;
    IItemTooltipContext* m_pPrevContext = nullptr;
    CUIElement* m_pPrevPopup = nullptr;
    bool m_bPopupSet = false;
};

TEST_F(ItemWindowsDeviceTest, TheTooltipDrawsItsItemWindowsInModesTwoAndThree)
{
    CTooltipPopup* popup = MakePopup();
    const struct {
        int mode;
        const wchar_t* file;
    } modes[] = {{2, L"item-tooltip-mode2.bmp"}, {3, L"item-tooltip-mode3.bmp"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        // The mode is set before the tooltip is shown, since the body is laid out when it is
        // shown.
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = static_cast<uint8_t>(m.mode);
        // Kept alive to the end of the pass, through the drawing and the checks, as the popup
        // receives a plain pointer.
        const std::unique_ptr<CTestItem> shown = MakeSword(12, 101);
        Hover(popup);
        ASSERT_EQ(1, CTooltipPopup::ShowItemTooltip(0, 0, shown.get()));
        Frames(3);
        // Window A shows the item under the pointer and window B the worn one.
        auto* a = static_cast<CItemTooltipWindow*>(popup->GetItemWindowA());
        auto* b = static_cast<CItemTooltipWindow*>(popup->GetItemWindowB());
        ASSERT_TRUE(b->IsVisible()) << "the worn item is compared";
        const std::vector<uint32_t> px = ReadBackBuffer();
        // Saved before the pixel checks, so the picture is there to look at when one of them
        // fails.
        const std::wstring path = SaveArtefact(px, m.file);
        std::printf("item tooltip, mode %d: %ls\n", m.mode, path.c_str());

        // Both windows have to pass the same checks, each measured from its own frame on screen.
        for (CItemTooltipWindow* w : {a, b}) {
            const CUIPoint frame = w->GetFrameWindow()->GetScreenPosition();
            const int fx = int(frame.GetPixelX()), fy = int(frame.GetPixelY());
            const int fw = int(w->GetFrameWindow()->GetSize().GetPixelX());
            const int fh = int(w->GetFrameWindow()->GetSize().GetPixelY());
            // The fixed width of the bodies in modes 2 and 3, independent of the texts.
            EXPECT_EQ(286, fw);
            // The frame skin covers the frame: no clear pixel inside it.
            EXPECT_EQ(0, CountPixels(px, fx + 2, fy + 2, fw - 4, fh - 4, IsClear));
            // The green subtitle is drawn where its label stands.
            const CUIPoint sub = w->GetSubtitleLabel()->GetScreenPosition();
            // Asks for more than 5 matching pixels in a 60 by 14 area: enough to show that text
            // was drawn there without tying the test to exact glyph shapes.
            EXPECT_GT(CountPixels(px, int(sub.GetPixelX()), int(sub.GetPixelY()), 60, 14, IsGreenText), 5);
            // White text in the name line.
            const CUIPoint name = w->GetNameLabel()->GetScreenPosition();
            EXPECT_GT(CountPixels(px, int(name.GetPixelX()), int(name.GetPixelY()), 50, 14, IsBright), 5);
        }
        // Window A's strength (3) is above the worn sword's 1: it is orange.
        ASSERT_EQ(std::wstring(L"Strength"), a->GetStatRow(2).pCaption->GetText());
        // The limit is lower here than for the other labels because the value is a very short
        // text.
        const CUIPoint value = a->GetStatRow(2).pValue->GetScreenPosition();
        EXPECT_GT(CountPixels(px, int(value.GetPixelX()), int(value.GetPixelY()), 20, 14, IsOrangeText), 3);
        // Nothing is drawn beyond window B.
        const CUIPoint bPos = b->GetFrameWindow()->GetScreenPosition();
        // Starts 4 pixels past window B's 286-pixel frame. The 20 by 40 area from there must be
        // entirely in the clear colour.
        const int right = int(bPos.GetPixelX()) + 286 + 4;
        EXPECT_EQ(0, CountPixels(px, right, int(bPos.GetPixelY()) + 10, 20, 40, [](const S_RGB& c) { return !IsClear(c); }));
        // The pair-34 value belongs to mode 3; mode 2 leaves it hidden.
        EXPECT_EQ(m.mode == 3, a->GetDetailPanel().pPair34Value->IsVisible());
    }
}

// Fills the preview with a target item and a modifier whose columns act as percentages, then
// checks the coloured differences. It uses no popup, so TearDown leaves the host alone.
TEST_F(ItemWindowsDeviceTest, ThePreviewWindowDrawsAFixturePair)
{
    auto* window = new CItemPreviewWindow(kTaskClassWindow, 0x40070);
    manager.AddChild(window);
    ASSERT_TRUE(window->Create());
    window->SetPosition(CUIPoint(30.0f, 30.0f));
    window->Show();
    CTestItem target, modifier;
    target.detail[1] = 2;
    // Speed in tenths, 2.5. Together with the modifier's 108 it gives 27 tenths, the rise of 0.2
    // checked below.
    target.columns[18] = 25;
    target.columns[21] = 7;
    target.columns[23] = 4;
    target.pairs[0][0] = 3;
    target.pairs[0][1] = 10;
    target.pairs[1][0] = 80;
    target.pairs[1][1] = 100;
    // 100 is the neutral percentage, so columns 17 to 31 change nothing until the two lines below
    // set their own values.
    for (int c = 17; c <= 31; ++c)
        modifier.columns[c] = 100;
    modifier.columns[18] = 108;
    // Half of defence 7 is 3.5, and the window shows a loss of 3.
    modifier.columns[21] = 50;
    modifier.columns[37] = kEffectKey;
    modifier.columns[38] = 4;
    window->Fill(1, &modifier, &target);
    Frames(3);
    const std::vector<uint32_t> px = ReadBackBuffer();
    const std::wstring path = SaveArtefact(px, L"item-preview.bmp");
    std::printf("item preview: %ls\n", path.c_str());

    const CUIPoint origin = window->GetScreenPosition();
    const int wx = int(origin.GetPixelX()), wy = int(origin.GetPixelY());
    const int ww = int(window->GetSize().GetPixelX()), wh = int(window->GetSize().GetPixelY());
    // Taken 2 pixels inside the edge on all sides, so the border does not matter. A single clear
    // pixel would be a hole in the window's skin.
    EXPECT_EQ(0, CountPixels(px, wx + 2, wy + 2, ww - 4, wh - 4, IsClear));
    // Speed 2.5 goes up by 0.2: its difference is orange; defence 7 loses 3: blue.
    const CItemPreviewWindow::S_ROW& speed = window->GetRow(1);
    const CItemPreviewWindow::S_ROW& defence = window->GetRow(4);
    // Checked before counting pixels: with a hidden label the counts would fail without saying
    // why.
    ASSERT_TRUE(speed.pDifference->IsVisible());
    ASSERT_TRUE(defence.pDifference->IsVisible());
    const CUIPoint up = speed.pDifference->GetScreenPosition();
    EXPECT_GT(CountPixels(px, int(up.GetPixelX()), int(up.GetPixelY()), 40, 14, IsOrangeText), 5);
    const CUIPoint down = defence.pDifference->GetScreenPosition();
    // Accepts strong blue with little red and green, so neither white text nor the orange of a
    // raised value can pass.
    EXPECT_GT(CountPixels(px, int(down.GetPixelX()), int(down.GetPixelY()), 30, 14,
                    [](const S_RGB& c) { return c.b > 180 && c.r < 90 && c.g < 90; }),
              5);
    // The modifier's effect section is orange.
    const CUIPoint effect = window->GetSection(1).pName->GetScreenPosition();
    EXPECT_GT(CountPixels(px, int(effect.GetPixelX()), int(effect.GetPixelY()), 50, 14, IsOrangeText), 5);
    // Outside the window the frame is clear.
    EXPECT_TRUE(IsClear(At(px, wx + ww + 5, wy + 10)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
