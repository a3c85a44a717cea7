// Option pages and windows: reset masks, bytes outside a row's range, the drop-down's own copy
// of its items, the presets' apply order, the backup that Cancel restores, and the rows' help
// texts under the pointer.
#include "Client/Data/UserOptions.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Client/UI/Windows/Options/OptionApply.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Windows/Options/OptionControls.h"
#include "Client/UI/Windows/Options/OptionListWindow.h"
#include "Client/UI/Windows/Options/OptionPage.h"
#include "Client/UI/Windows/Options/OptionWindow.h"
#include "Client/UI/UIPanel.h"
#include "MenuTestSupport.h"
#include "../UIManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Checks the option pages and windows against a recorder that stands in for the code applying
// settings. A test prepares the global option block, builds a page or a whole window, drives it
// through control calls or messages, then compares the option bytes with the ordered list of
// recorded calls. Block, display mode list, UI services and apply targets are global state, so the
// fixtures put them in a known condition before building and reset or hand them back afterwards.
// Building and opening can themselves record calls, so several tests clear the list just before
// the step they measure. A second fixture runs a window under a UI manager to follow real mouse
// events.
class CRecordingTargets : public IOptionTargets {
public:
    // The tests compare these labels as plain text, so a label changed here must change in their
    // expected lists as well.
    void ApplyRendererLevel() override { calls.push_back("167"); }
    void ApplyRenderFlag() override { calls.push_back("168"); }
    void ApplyGraphicsQuality() override { calls.push_back("173"); }
    void ApplyLevelMember() override { calls.push_back("174"); }
    void ApplyWorldSwitch() override { calls.push_back("175"); }
    void ApplyEngineSetting() override { calls.push_back("176"); }
    void ApplyModuleDrawing() override { calls.push_back("177"); }
    void ApplyGamma() override { calls.push_back("gamma"); }
    void ApplyOptionalEffects() override { calls.push_back("171"); }
    void ApplyEffectCount() override { calls.push_back("172"); }
    void ApplyActorRange() override { calls.push_back("170"); }
    void ApplyMusic() override { calls.push_back("music"); }
    // The group number becomes part of the label, so group 1 is recorded as "group1" and can be
    // counted apart from the other groups.
    void ApplySoundGroup(int group) override { calls.push_back("group" + std::to_string(group)); }
    void ApplyDisplayMode() override { calls.push_back("mode"); }
    int Count(const std::string& name) const
    {
        // Counts exact matches since the last clear; a label that was not recorded gives 0.
        int n = 0;
        for (const std::string& c : calls)
            n += c == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
};

class OptionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        // The tests rely on the values this reset leaves, for example 50 in byte 166 and 100 in
        // byte 5, so it has to run before a page binds to the block.
        ResetUserOptions();
        FreeDisplayModeOptions();
        g_DisplayModeOptions.nSelected = 0;
        // Keeps the targets installed before, because TearDown must put them back: the recorder is
        // a member of the fixture and dies with it.
        previous = SetOptionTargets(&targets);
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        // Copied after the reset, so the backup starts out equal to the current options. Taken
        // earlier, it would carry over whatever a previous test left in the block.
        std::memcpy(&backup, &g_UserOptions, sizeof(backup));
    }
    void TearDown() override
    {
        // The element tree goes first, while the services, the targets and the backup its windows
        // were given still exist. The global pointers to fixture members are replaced only after
        // that.
        root->Destroy();
        SetOptionTargets(previous);
        FreeDisplayModeOptions();
        ResetUserOptions();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
    }
    // A page built inside a plain window, as an option window holds it.
    COptionPage* BuildPage(int page)
    {
        // The page number is added to the id, so page 1 sits in window 0x71 and page 5 in 0x75.
        // Building the same page twice in one test gives two holders with the same id.
        CUIWindow* holder = new CUIWindow(kTaskClassWindow, 0x70 + page);
        root->AddChild(holder);
        COptionPage* p = new COptionPage(page);
        holder->AddChild(p);
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer. A failed build is therefore recorded and the page is returned all the same.
        EXPECT_TRUE(p->Build());
        return p;
    }
    COptionWindow* BuildWindow(S_TASK_ADDRESS address, int32_t kind)
    {
        // The window gets the address of the fixture's backup, not a copy, so the fixture must
        // outlive the window.
        COptionWindow* w = new COptionWindow(address, kind, &backup);
        root->AddChild(w);
        EXPECT_TRUE(w->Build());
        return w;
    }
    // Calls the handler directly instead of queueing the message, so a test can check the outcome
    // on its next line.
    void Send(COptionWindow* w, int32_t command) { w->HandleMessage(S_TASK_MESSAGE(w->GetAddress(), TASK_KIND_DATA, command)); }
    void SetModes(const std::vector<std::wstring>& labels)
    {
        // Replaces the labels and keeps the count equal to their number. The selected index is
        // left alone, so a test that needs another one sets it itself.
        g_DisplayModeOptions.labels = labels;
        g_DisplayModeOptions.nCount = static_cast<uint32_t>(labels.size());
    }

    CTestServices services;
    CRecordingTargets targets;
    IOptionTargets* previous = nullptr;
    CRecordingElement* root = nullptr;
    S_USER_OPTIONS backup = {};
};

TEST_F(OptionWindowTest, ResettingAPageSetsTheBoxesFromItsMasksNotFromTheDefaults)
{
    COptionPage* keys = BuildPage(2);
    keys->ResetControls();
    // Points into the live block, so the later comparisons through it see what the second page's
    // reset writes.
    const uint8_t* b = g_UserOptions.OptionBytes;
    // The end of each range is exclusive: these are bytes 19 to 23, and the next check covers 24
    // to 28, where only byte 28 is expected to be 1.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0}), std::vector<uint8_t>(b + 19, b + 24));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 1}), std::vector<uint8_t>(b + 24, b + 29));

    // Zeroed before the page is built, so the six ones expected in bytes 180 to 185 cannot be left
    // over from the option reset.
    std::memset(g_UserOptions.OptionBytes + 180, 0, 6);
    COptionPage* sound = BuildPage(8);
    // Drops the calls recorded while building, so the "group1" found below comes from resetting
    // the controls.
    targets.calls.clear();
    sound->ResetControls();
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1, 1, 1}), std::vector<uint8_t>(b + 180, b + 186));
    EXPECT_GT(targets.Count("group1"), 0);
}

TEST_F(OptionWindowTest, BindingKeepsAZeroSliderByteAndClampsOneAboveTheRange)
{
    // Both bytes are set before the pages exist because binding is what is tested: 0 must survive
    // as it is, while 250 must come back as 100 in the block as well as in the control.
    g_UserOptions.OptionBytes[9] = 0;
    g_UserOptions.OptionBytes[165] = 250;
    COptionPage* general = BuildPage(1);
    COptionPage* display = BuildPage(5);
    EXPECT_EQ(0, g_UserOptions.OptionBytes[9]);
    EXPECT_EQ(0, general->GetRowControl(4)->GetShownValue());
    EXPECT_EQ(100, g_UserOptions.OptionBytes[165]);
    EXPECT_EQ(100, display->GetRowControl(1)->GetShownValue());
}

TEST_F(OptionWindowTest, ADropDownMovedBackIsNotCommittedAndWithoutModesItLeavesItsByteAlone)
{
    SetModes({L"800 x 600", L"1024 x 768", L"1280 x 1024"});
    COptionPage* page = BuildPage(5);
    auto* combo = dynamic_cast<COptionComboBox*>(page->GetRowControl(0));
    ASSERT_NE(nullptr, combo);
    ASSERT_EQ(3, combo->GetItemCount());
    // SetUp left mode 0 selected, so going to 2 and back to 0 ends where the page started, and the
    // commit must not apply a mode.
    combo->Select(2);
    combo->Select(0);
    page->Commit();
    EXPECT_EQ(0, targets.Count("mode"));
    combo->Select(2);
    page->Commit();
    EXPECT_EQ(1, targets.Count("mode"));
    EXPECT_EQ(2, g_DisplayModeOptions.nSelected);

    FreeDisplayModeOptions();
    // With no modes in the list, 7 is no valid index, so a commit that wrote a selection from the
    // empty drop-down would show up as a changed value.
    g_DisplayModeOptions.nSelected = 7;
    COptionPage* empty = BuildPage(5);
    EXPECT_EQ(0, dynamic_cast<COptionComboBox*>(empty->GetRowControl(0))->GetItemCount());
    empty->Commit();
    EXPECT_EQ(7, g_DisplayModeOptions.nSelected);
}

TEST_F(OptionWindowTest, TheDropDownKeepsItsOwnItemsUntilTheWindowRebinds)
{
    SetModes({L"800 x 600", L"1024 x 768"});
    COptionWindow* window = BuildWindow(kTaskDisplayOptions, COptionWindow::KIND_GRAPHICS);
    // The window counts its own pages from 0. Page 0 of the graphics window has the same rows as
    // page 5 built alone: the modes in row 0, byte 165 in row 1.
    auto* combo = dynamic_cast<COptionComboBox*>(window->GetPage(0)->GetRowControl(0));
    ASSERT_NE(nullptr, combo);
    // Changes the global list behind the open drop-down. It must still show two items, and only
    // the rebind message below brings it down to the single new one.
    SetModes({L"640 x 480"});
    ASSERT_EQ(2, combo->GetItemCount());
    EXPECT_EQ(L"1024 x 768", combo->GetItemText(1));
    Send(window, OPTWIN_REBIND);
    ASSERT_EQ(1, combo->GetItemCount());
    EXPECT_EQ(L"640 x 480", combo->GetItemText(0));
}

TEST_F(OptionWindowTest, PresetsApplyTheModeThenTheirBytesInOrderAndChoiceRowsApplyAtCreation)
{
    ApplyPresetOptions();
    // Compares the whole list, so an extra, missing or reordered call fails. The display mode has
    // to come before the numbered settings.
    EXPECT_EQ((std::vector<std::string>{"mode", "167", "168", "170", "172", "173", "174", "175", "176", "177"}),
              targets.calls);
    targets.calls.clear();
    // Nothing is committed or reset here, so the five calls expected below come from building the
    // page alone.
    BuildPage(6);
    EXPECT_EQ((std::vector<std::string>{"173", "174", "175", "176", "177"}), targets.calls);
}

TEST_F(OptionWindowTest, ALiveSliderAppliesAtOnceAndCancelRestoresAndAppliesTheByteAgain)
{
    COptionWindow* window = BuildWindow(kTaskDisplayOptions, COptionWindow::KIND_GRAPHICS);
    Send(window, UI_CMD_OPEN);
    auto* gamma = dynamic_cast<COptionSlider*>(window->GetPage(0)->GetRowControl(2));
    ASSERT_NE(nullptr, gamma);
    // Calls made while building and opening are dropped, so the counts below start from the slider
    // change.
    targets.calls.clear();
    gamma->SetValue(30);
    EXPECT_EQ(30, g_UserOptions.OptionBytes[166]);
    EXPECT_EQ(1, targets.Count("gamma"));
    EXPECT_FALSE(window->GetApplyButton()->IsDisabled());
    // Closing without OK acts as Cancel: byte 166 goes from 30 back to 50, and the gamma is
    // applied a second time so that the running setting matches the byte again. The slider must
    // follow too.
    Send(window, UI_CMD_CLOSE);
    EXPECT_EQ(50, g_UserOptions.OptionBytes[166]);
    EXPECT_EQ(2, targets.Count("gamma"));
    EXPECT_EQ(50, gamma->GetValue());
}

TEST_F(OptionWindowTest, OkWritesTheNonLiveRowsAndTheRestoreOnClosingKeepsThem)
{
    COptionWindow* window = BuildWindow(kTaskGeneralOptions, COptionWindow::KIND_GENERAL);
    Send(window, UI_CMD_OPEN);
    auto* slider = dynamic_cast<COptionSlider*>(window->GetPage(1)->GetRowControl(0));
    ASSERT_NE(nullptr, slider);
    slider->SetValue(150);
    // This row is not live, so the byte keeps its 100 although the slider already stands at 150.
    EXPECT_EQ(100, g_UserOptions.OptionBytes[5]);
    Send(window, OPTWIN_OK);
    EXPECT_EQ(150, g_UserOptions.OptionBytes[5]);
    // Closing restores the backup, as in the Cancel test. The 150 survives only if OK has brought
    // the backup up to date with the accepted values.
    Send(window, UI_CMD_CLOSE);
    EXPECT_EQ(150, g_UserOptions.OptionBytes[5]);
}

TEST_F(OptionWindowTest, CancelAfterAPresetKeepsThePresetsBytes)
{
    COptionWindow* window = BuildWindow(kTaskDisplayOptions, COptionWindow::KIND_GRAPHICS);
    // The start screen's preset writes the block while the window is closed.
    g_UserOptions.OptionBytes[167] = 2;
    g_UserOptions.OptionBytes[173] = 3;
    // Opened after the bytes were written, so the state that closing returns to has to include
    // them. A restore from an older copy would undo the preset.
    Send(window, UI_CMD_OPEN);
    Send(window, UI_CMD_CLOSE);
    EXPECT_EQ(2, g_UserOptions.OptionBytes[167]);
    EXPECT_EQ(3, g_UserOptions.OptionBytes[173]);
}

TEST_F(OptionWindowTest, PageZeroPresetsSetTheRowsAndDisableRowTwo)
{
    COptionWindow* window = BuildWindow(kTaskGeneralOptions, COptionWindow::KIND_GENERAL);
    Send(window, UI_CMD_OPEN);
    COptionPage* page = window->GetPage(0);
    // One line for each preset, one column for each row. Presets 1 to 3 differ only in rows 0 and
    // 1; row 2 shows 2 in all of them, even where it is disabled.
    const int expected[3][5] = {{1, 1, 2, 1, 1}, {0, 0, 2, 1, 1}, {1, 0, 2, 1, 1}};
    for (int preset = 1; preset <= 3; ++preset) {
        window->ApplyPage0Preset(preset);
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(expected[preset - 1][row], page->GetRowControl(row)->GetShownValue());
        // Row 2 is disabled by presets 1 and 3 and enabled by preset 2, so the loop also checks
        // that it is released and then locked again.
        EXPECT_EQ(preset != 2, page->GetRowControl(2)->GetElement()->IsDisabled());
    }
    // Not live: the bytes wait for Apply.
    EXPECT_EQ(1, g_UserOptions.OptionBytes[1]);
    // Preset 3 was the last one applied, and row 1 is the only row it sets to 0. Byte 1 changes
    // from 1 to 0 only now.
    Send(window, OPTWIN_APPLY);
    EXPECT_EQ(0, g_UserOptions.OptionBytes[1]);
}

TEST_F(OptionWindowTest, TheSliderRowStepsPressesAndStaysInsideItsRange)
{
    COptionWindow* window = BuildWindow(kTaskDisplayOptions, COptionWindow::KIND_GRAPHICS);
    Send(window, UI_CMD_OPEN);
    auto* brightness = dynamic_cast<COptionSlider*>(window->GetPage(0)->GetRowControl(1));
    ASSERT_NE(nullptr, brightness);
    // The arrows step the live byte; a step past the end leaves it where it is.
    brightness->HandleMessage(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, CUISlider::kStepUpEvent));
    EXPECT_EQ(51, g_UserOptions.OptionBytes[165]);
    brightness->SetValue(100);
    // At the maximum of 100 the step reports false, and the byte must not run past the range.
    EXPECT_FALSE(brightness->StepUp());
    EXPECT_EQ(100, g_UserOptions.OptionBytes[165]);
    // A press at the track's start gives the minimum, one at its end the maximum.
    const float start = brightness->GetButtonSize().GetPixelX() + brightness->GetGap() + 7.0f;
    // The press lies 7 pixels right of where the track begins, and the thumb's left edge must then
    // stand exactly at that beginning. Byte 165 gets 1 here, not 0, as that is the slider's
    // minimum.
    ASSERT_TRUE(brightness->PressAt(CUIPoint(start, 10.0f)));
    EXPECT_EQ(1, g_UserOptions.OptionBytes[165]);
    EXPECT_EQ(brightness->GetButtonSize().GetPixelX() + brightness->GetGap(), brightness->GetThumbLeft());
    ASSERT_TRUE(brightness->PressAt(CUIPoint(start + brightness->GetTrackLength(), 10.0f)));
    EXPECT_EQ(100, g_UserOptions.OptionBytes[165]);
    EXPECT_EQ(100.0, brightness->GetNumberLabel()->GetNumber());
    // The thumb stays between the arrows.
    EXPECT_LE(brightness->GetThumbLeft() + COptionSlider::kThumbWidth,
              COptionSlider::kWidth - brightness->GetButtonSize().GetPixelX() - brightness->GetGap());
}

TEST_F(OptionWindowTest, TheListWindowOpensCheckedTogglesOnAClickAndClosesOnOk)
{
    COptionWindow* general = BuildWindow(kTaskGeneralOptions, COptionWindow::KIND_GENERAL);
    COptionWindow* graphics = BuildWindow(kTaskDisplayOptions, COptionWindow::KIND_GRAPHICS);
    // Only the general window has a list window, so code that asks for it must be ready for null
    // with the graphics kind.
    EXPECT_EQ(nullptr, graphics->GetListWindow());
    COptionListWindow* list = general->GetListWindow();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(COptionListWindow::kEntryCount, list->GetEntryCount());
    EXPECT_EQ(3, list->GetList()->GetGroupCount());
    Send(general, UI_CMD_OPEN);
    EXPECT_FALSE(list->IsVisible());

    // The page's list button opens it with every box checked.
    list->GetTopBox()->SetChecked(false);
    // The top box and one entry are unchecked while the list is hidden, so finding every box
    // checked afterwards shows that opening sets them again.
    list->GetEntry(4)->GetBox()->SetChecked(false);
    Send(general, OPTWIN_LIST);
    ASSERT_TRUE(list->IsVisible());
    EXPECT_TRUE(list->GetTopBox()->IsChecked());
    for (int i = 0; i < list->GetEntryCount(); ++i)
        EXPECT_TRUE(list->GetEntry(i)->GetBox()->IsChecked()) << "entry " << i;

    // A click on an entry toggles its box, a second click toggles it back.
    COptionListEntry* entry = list->GetEntry(18);
    // Fires the entry's notification directly in place of a mouse click. Besides toggling the box
    // it selects the entry, whose key here equals its index, 18.
    entry->FireNotify(0);
    EXPECT_FALSE(entry->GetBox()->IsChecked());
    EXPECT_EQ(18, list->GetList()->GetSelectedKey());
    entry->FireNotify(0);
    EXPECT_TRUE(entry->GetBox()->IsChecked());

    // OK reaches the option window, which closes the list and stays open itself.
    list->HandleMessage(S_TASK_MESSAGE(kTaskOptionList, TASK_KIND_DATA, COptionListWindow::kOkCommand));
    EXPECT_FALSE(list->IsVisible());
    EXPECT_TRUE(general->IsVisible());
}

// The general option window open in a UI manager of its own, fed with mouse events as the
// program's main window feeds it.
class OptionLabelHelpTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        // The texts are loaded before the window is built so that its row labels and choices have
        // something to show. The test needs a label with a width above zero to point at.
        ASSERT_TRUE(LoadTestTable(1, 430, {},
                                  {{kOptionLabelList, {u"Sight", u"Names", u"Shadows", u"Trails", u"Glow"}},
                                   {151, {u"off", u"on"}},
                                   {153, {u"near", u"far"}},
                                   {154, {u"low", u"mid", u"high"}}}));
        ResetUserOptions();
        // Every printable character 7 pixels wide from the glyph cache, with no device to
        // measure text: labels are as wide as their texts.
        g_UIFont.Reset();
        // Covers 0x20 to 0x7E, so the label "Sight" measures 5 x 7 = 35 pixels. A character
        // outside this range would have no prepared glyph.
        for (wchar_t ch = 0x20; ch < 0x7F; ++ch)
            g_UIFont.TouchSlot(g_UIFont.AssignSlot(ch, nullptr, 0, 14, 0, 0, 7, 14));
        previous = SetOptionTargets(&targets);
        // The frame time is a global that the test overwrites, so TearDown needs the old value to
        // put back.
        savedDelta = g_afFrameDelta[0];
        window = new COptionWindow(kTaskGeneralOptions, COptionWindow::KIND_GENERAL, &backup);
        manager.AddChild(window);
        ASSERT_TRUE(window->Build());
        window->HandleMessage(S_TASK_MESSAGE(window->GetAddress(), TASK_KIND_DATA, UI_CMD_OPEN));
        Frame();
        ASSERT_TRUE(window->IsVisible());
        // The test points at a label of page 0, which can only be hit while that page is the one
        // shown.
        ASSERT_EQ(0, window->GetShownPage());
    }
    void TearDown() override
    {
        g_afFrameDelta[0] = savedDelta;
        g_UIFont.Reset();
        SetOptionTargets(previous);
        ResetUserOptions();
        UnloadTextTable1();
        UIManagerFixture::TearDown();
    }
    // The window's client point at a fraction of the element's size.
    static void Centre(const CUIElement* e, int& x, int& y, float fx = 0.5f)
    {
        const CUIPoint p = e->GetScreenPosition();
        // The fraction applies to the width only, the height always uses the middle, and the cast
        // drops decimals. An element at x = 100 that is 35 wide gives 100 + 17.5, so 117.
        x = int(p.x + fx * e->GetSize().GetPixelX());
        y = int(p.y + 0.5f * e->GetSize().GetPixelY());
    }

    CRecordingTargets targets;
    IOptionTargets* previous = nullptr;
    S_USER_OPTIONS backup = {};
    COptionWindow* window = nullptr;
    float savedDelta = 0.0f;
};

// The pointer moved onto a row's label and resting there shows the row's help text (text 246 of
// text table 1 for the first row of page 0) in the text popup once the tooltip delay has passed.
// A press on the label changes neither the focus nor the row's choice; a click on the row's
// second choice still selects it and takes the focus.
TEST_F(OptionLabelHelpTest, ThePointerRestingOnARowLabelShowsTheRowsHelpText)
{
    COptionPage* page = window->GetPage(0);
    ASSERT_NE(nullptr, page);
    CUILabel* label = page->GetRowLabel(0);
    ASSERT_NE(nullptr, label);
    ASSERT_GT(label->GetSize().GetPixelX(), 0.0f);
    auto* choice = dynamic_cast<COptionRadioGroup*>(page->GetRowControl(0));
    ASSERT_NE(nullptr, choice);
    auto* text = dynamic_cast<CUITextPopup*>(g_UIPopupHost.GetPopup(1));
    ASSERT_NE(nullptr, text);

    int x = 0, y = 0;
    Centre(label, x, y);
    // Each frame now counts as 0.25. The first one must be too short for the tooltip delay; with
    // the four that follow, the total of 1.25 must be enough.
    g_afFrameDelta[0] = 0.25f;
    Mouse(uiinput::KIND_MOVE, x, y);
    Frame();
    EXPECT_FALSE(services.IsPopupShown(1)) << "the help text shows before the delay";
    for (int i = 0; i < 4; ++i)
        Frame();  // the resting pointer: one position refresh a frame
    ASSERT_TRUE(services.IsPopupShown(1)) << "the resting pointer shows no help text";
    EXPECT_EQ(CUIElement::GetTooltipElement(), label);
    EXPECT_EQ(std::wstring(L"t1:246"), text->GetText());

    // Focus and choice are read before the press, so the checks below compare with the actual
    // state and need no assumption about which choice is the default.
    CUIElement* const focus = CUIElement::GetFocus();
    const int chosen = choice->GetSelectedIndex();
    Mouse(uiinput::KIND_LEFT_DOWN, x, y);
    Mouse(uiinput::KIND_LEFT_UP, x, y);
    Frame();
    EXPECT_FALSE(services.IsPopupShown(1)) << "a press keeps the help text";
    EXPECT_EQ(focus, CUIElement::GetFocus());
    EXPECT_EQ(chosen, choice->GetSelectedIndex());
    EXPECT_TRUE(window->IsVisible());

    // The row has two choices, so 1 - chosen is always the other one: 0 gives 1 and 1 gives 0.
    CUIElement* other = choice->GetMember(1 - chosen);
    ASSERT_NE(nullptr, other);
    Centre(other, x, y, 0.25f);
    // The pointer is moved onto the choice before the button goes down, as with a real mouse;
    // until then it still rests on the label.
    Mouse(uiinput::KIND_MOVE, x, y);
    Mouse(uiinput::KIND_LEFT_DOWN, x, y);
    Mouse(uiinput::KIND_LEFT_UP, x, y);
    Frame();
    EXPECT_EQ(1 - chosen, choice->GetSelectedIndex()) << "the click on the row's choice was lost";
}

} // namespace

}  // namespace CALYXO_TEST_FILE
