// The character make screens on a real device under Wine with the sample sheet: the picker
// screen, the make panel after its reveal, a page of variant characters, a page of colour
// swatches and the name panel. Each frame is kept as a BMP (the path is printed) and checked at a
// few places.
#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UISlider.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/CharacterMake/CaptionPanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakePanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeWindow.h"
#include "Client/UI/Windows/CharacterMake/ChoiceGridPage.h"
#include "Client/UI/Windows/CharacterMake/LookChoiceWindow.h"
#include "Client/UI/Windows/CharacterMake/NamePanel.h"
#include "Client/UI/Windows/CharacterMake/PresetPickWindow.h"
#include "FakeMakeSource.h"
#include "../MenuTestSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

class CharacterMakeDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(1, 430, {}, {}, {{0, u"OK"}, {229, u"Back"}, {428, u"Cancel"}}));
        ASSERT_TRUE(LoadTestTable(2, 120, {}, {},
                                  {{30, u"Family name"}, {31, u"Given name"}, {41, u"Body"}, {36, u"Part 1"}, {38, u"Part 2"}, {107, u"Part 3"},
                                   {37, u"Colour 1"}, {39, u"Colour 2"}, {40, u"Colour 3"}, {84, u"Tone"},
                                   {42, u"Voice"}, {76, u"Choose part 1."}, {78, u"Choose colour 1."},
                                   {83, u"Enter the name and the birthday."},
                                   {43, u"Birthday"}, {44, u"Month"}, {45, u"Day"}, {46, u"Name"},
                                   {47, u"Reset"}, {73, u"Choose a character."}, {74, u"Shape the character."}}));
        previous = SetCharacterMakeSource(&source);
        source.given = L"Anel";
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        SetCharacterMakeSource(previous);
        UnloadTextTable1();
        UnloadTextTable2();
    }
    CCharacterMakeWindow* BuildWindow()
    {
        auto* window = new CCharacterMakeWindow();
        manager.AddChild(window);
        EXPECT_TRUE(window->Build(1));
        window->Show();
        return window;
    }
    // Runs the make panel's reveal to its end in frames of 0.125 s.
    void Reveal(CCharacterMakeWindow* window)
    {
        window->HandleMessage(S_TASK_MESSAGE(kTaskMenuCharacterMake, TASK_KIND_DATA, MAKE_CMD_SHOW_MAKE_PANEL));
        g_afFrameDelta[0] = 0.125f;
        Frames(30);
        g_afFrameDelta[0] = 1.0f / 60.0f;
        Frames(2);
    }
    // The make panel after its reveal, given one command (a page or a menu button), kept as a BMP.
    std::vector<uint32_t> RevealAndShoot(CCharacterMakePanel*& panel, int32_t command, int32_t w0, const wchar_t* name,
                                         const char* what)
    {
        CCharacterMakeWindow* window = BuildWindow();
        Reveal(window);
        panel = window->GetMakePanel();
        panel->HandleMessage(S_TASK_MESSAGE(kTaskMakePanel, TASK_KIND_DATA, command, w0));
        Frames(3);
        return Shot(name, what);
    }
    std::vector<uint32_t> Shot(const wchar_t* name, const char* what)
    {
        const std::vector<uint32_t> px = Draw();
        const std::wstring path = SaveArtefact(px, name);
        std::printf("%s saved to %ls\n", what, path.c_str());
        return px;
    }
    static bool IsClear(S_RGB c) { return c.r == 0x30 && c.g == 0x30 && c.b == 0x30; }

    CFakeMakeSource source;
    ICharacterMakeSource* previous = nullptr;
};

auto kLight = [](S_RGB c) { return c.r > 170 && c.g > 170 && c.b > 170; };

} // namespace

TEST_F(CharacterMakeDeviceTest, ThePickerScreenShowsItsTitleCaptionAndBackButton)
{
    CCharacterMakeWindow* window = BuildWindow();
    window->GetPicker()->HandleMessage(S_TASK_MESSAGE(kTaskPresetPick, TASK_KIND_DATA, MAKE_CMD_PICKER_ENABLE));
    Frames(30);
    const std::vector<uint32_t> px = Shot(L"make_picker.bmp", "preset picker screen");
    EXPECT_FALSE(window->GetPicker()->IsDisabled());
    // The title plate at (12, 3) and the light caption text near the top middle.
    EXPECT_GT(CountPixels(px, 12, 3, 276, 40, [](S_RGB c) { return !IsClear(c); }), 276 * 40 / 2);
    EXPECT_GT(CountPixels(px, kWidth / 4, 12, kWidth / 2, 24, kLight), 20) << "no caption text";
    EXPECT_TRUE(AnyPixelIn(px, window->GetPicker()->GetBackButton(), kLight)) << "no back button caption";
}

TEST_F(CharacterMakeDeviceTest, TheMakePanelAfterItsRevealShowsMenuBarSlidersAndCaption)
{
    CCharacterMakeWindow* window = BuildWindow();
    Reveal(window);
    CCharacterMakePanel* panel = window->GetMakePanel();
    ASSERT_EQ(CCharacterMakePanel::kRevealDone, panel->GetRevealStep());
    const std::vector<uint32_t> px = Shot(L"make_panel.bmp", "make panel after the reveal");
    for (int i = 0; i < CCharacterMakePanel::kMenuButtons; ++i)
        EXPECT_TRUE(AnyPixelIn(px, panel->GetMenuButton(i), kLight)) << "menu button " << i << " shows no text";
    // On the test device's 640 x 480 screen the menu covers the bar's left end and the shape slider
    // its right end, as the placements by screen fractions give; the card toggle stands clear.
    EXPECT_TRUE(AnyPixelIn(px, panel->GetToggle(), [](S_RGB c) { return c.r > 150 && c.g > 100 && c.b < 120; }))
        << "no card toggle";
    // The sliders' tracks (image 1602) differ from the clear colour.
    EXPECT_TRUE(AnyPixelIn(px, panel->GetHeightSlider(), [](S_RGB c) { return !IsClear(c); }));
    EXPECT_TRUE(AnyPixelIn(px, panel->GetShapeSlider(), [](S_RGB c) { return !IsClear(c); }));
    EXPECT_TRUE(AnyPixelIn(px, panel->GetCaption(), kLight)) << "no caption text";
}

TEST_F(CharacterMakeDeviceTest, AModelPageShowsItsButtonsWithTheChosenOneMarked)
{
    CCharacterMakePanel* panel = nullptr;
    const std::vector<uint32_t> px = RevealAndShoot(panel, MAKE_CMD_PAGE, 1, L"make_model_page.bmp", "model page");
    CChoiceGridPage* page = panel->GetChoiceList()->GetPage(1);
    ASSERT_TRUE(page->IsVisible());
    // Part 1 of the make actor is 5: cell 4 carries the chosen skin (22, the light blue rim).
    EXPECT_EQ(4, page->GetSelectedEntry());
    auto blue = [](S_RGB c) { return c.b > 200 && c.g > 150 && c.r < 170; };
    EXPECT_TRUE(AnyPixelIn(px, page->GetCell(4), blue)) << "the chosen cell is not marked";
    EXPECT_FALSE(AnyPixelIn(px, page->GetCell(0), blue)) << "a cell not chosen is marked";
    // The viewport background 1812 fills the other cells.
    EXPECT_TRUE(AnyPixelIn(px, page->GetCell(1), [](S_RGB c) { return !IsClear(c); }));
}

TEST_F(CharacterMakeDeviceTest, ASwatchPageShowsEachColour)
{
    CCharacterMakePanel* panel = nullptr;
    const std::vector<uint32_t> px = RevealAndShoot(panel, MAKE_CMD_PAGE, 4, L"make_swatch_page.bmp", "swatch page");
    CChoiceGridPage* page = panel->GetChoiceList()->GetPage(4);
    ASSERT_TRUE(page->IsVisible());
    // The first swatch is a light yellow, the last of the twelve nearly black.
    const CUIPoint first = page->GetDisplay(0)->GetScreenPosition();
    const S_RGB a = At(px, int(first.x) + 15, int(first.y) + 15);
    EXPECT_GT(a.r, 200);
    EXPECT_GT(a.g, 180);
    const CUIPoint last = page->GetDisplay(11)->GetScreenPosition();
    const S_RGB b = At(px, int(last.x) + 15, int(last.y) + 15);
    EXPECT_LT(b.r, 80);
}

TEST_F(CharacterMakeDeviceTest, TheNamePanelShowsItsLabelsAndTheActorsName)
{
    CCharacterMakePanel* panel = nullptr;
    const std::vector<uint32_t> px = RevealAndShoot(panel, MAKE_CMD_MENU, 9, L"make_name_panel.bmp", "name panel");
    CNamePanel* names = panel->GetNamePanel();
    ASSERT_TRUE(names->IsVisible());
    EXPECT_EQ(L"Anel", std::wstring(names->GetGivenEdit()->GetEditText()));
    EXPECT_TRUE(AnyPixelIn(px, names->GetFamilyEdit(), kLight)) << "the family name is not drawn";
    EXPECT_TRUE(AnyPixelIn(px, names->GetGivenEdit(), kLight)) << "the given name is not drawn";
    EXPECT_TRUE(AnyPixelIn(px, names->GetOkButton(), kLight));
}

}  // namespace CALYXO_TEST_FILE
