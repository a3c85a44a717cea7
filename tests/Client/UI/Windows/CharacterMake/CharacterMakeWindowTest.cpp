// The character make windows with a fake make source and probes for the main-menu panel: the make
// panel's reveal, menu, choices and card view, the choice list's pages and buttons, the grid keys,
// the name panel's checks and the picker screen.
#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UISlider.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Windows/CharacterMake/CaptionPanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterCardPanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakePanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeWindow.h"
#include "Client/UI/Windows/CharacterMake/ChoiceGridPage.h"
#include "Client/UI/Windows/CharacterMake/ImageStrip.h"
#include "Client/UI/Windows/CharacterMake/LookChoiceWindow.h"
#include "Client/UI/Windows/CharacterMake/NamePanel.h"
#include "Client/UI/Windows/CharacterMake/PresetPickWindow.h"
#include "Client/UI/Windows/CharacterMake/PresetPicker.h"
#include "Client/UI/Windows/CharacterMake/PreviewRotateHandle.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "FakeMakeSource.h"
#include "../MenuTestSupport.h"
#include "../../UIDrawTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Replaces only the screen size. It has to be installed before the window is built if the layout
// is to follow it.
class CSmallScreenServices : public CTestServices {
public:
    int GetScreenWidth() const override { return 800; }
    int GetScreenHeight() const override { return 600; }
};

// Builds the event of a fresh press of one action. The action indexes abActions without a check,
// so it has to be a valid keys::ACTION_ value.
S_UI_INPUT_EVENT KeyEvent(int action)
{
    S_UI_INPUT_EVENT ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.uKind = uiinput::KIND_KEY;
    ev.uFlags = uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED;
    ev.key.abActions[action] = 1;
    return ev;
}

// Sets no flags. nX and nY belong to the event; OnMouse takes its point as a separate argument, so
// a test supplies both.
S_UI_INPUT_EVENT MouseEvent(uint8_t kind, int32_t x, int32_t y)
{
    S_UI_INPUT_EVENT ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.uKind = kind;
    ev.mouse.nX = x;
    ev.mouse.nY = y;
    return ev;
}

class CharacterMakeWindowTest : public ::testing::Test {
protected:
    // Texts, services and source are in place before a window exists, and the globals and the
    // posted queue are emptied so that nothing from an earlier test is counted.
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(1, 430, {}));
        ASSERT_TRUE(LoadTestTable(2, 120, {}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        PostedQueueClear();
        previous = SetCharacterMakeSource(&source);
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
    }
    // The root goes first, while the fake source, the services and the text tables are still
    // installed for the elements below it. Emptying the queue afterwards also drops what the
    // destruction posted.
    void TearDown() override
    {
        root->Destroy();
        PostedQueueClear();
        SetCharacterMakeSource(previous);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
        UnloadTextTable2();
        g_afFrameDelta[0] = 0.0f;
    }
    // The make window with the make panel in place of the picker screen (or the picker screen
    // still up).
    void BuildWindow(TaskPayloadWord firstCharacter = 1, bool makePanelShown = true)
    {
        // The window joins the tree before Build runs. firstCharacter decides the name panel's
        // family part: 1 gives an edit box, 0 a label.
        window = new CCharacterMakeWindow();
        root->AddChild(window);
        ASSERT_TRUE(window->Build(firstCharacter));
        window->Show();
        panel = window->GetMakePanel();
        ASSERT_NE(nullptr, panel);
        if (makePanelShown)
            Command(window, MAKE_CMD_SHOW_MAKE_PANEL);
    }
    // The element's own disabled flag (hidden elements take no input anyway).
    static bool Off(const CUIElement* e) { return (e->GetStateWord() & UI_WORD_DISABLED) != 0; }
    // Hands the message straight to HandleMessage, past the posted queue, so its effect can be
    // checked on the next line.
    void Command(CUIElement* target, int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0,
                 TaskPayloadWord w2 = 0)
    {
        target->HandleMessage(S_TASK_MESSAGE(target->GetAddress(), TASK_KIND_DATA, code, w0, w1, w2));
    }
    // Runs the panel's per-frame update for a number of frames of 0.125 s.
    void RunFrames(int frames)
    {
        // An eighth of a second is exact in binary, so 20 frames are exactly 2.5 s and a test can
        // check on the very frame at which a step is due.
        g_afFrameDelta[0] = 0.125f;
        for (int i = 0; i < frames; ++i)
            panel->UpdateState();
    }
    // Collects matches in queue order and leaves the queue as it is. Class code, id and sub id are
    // compared; the message kind is not.
    std::vector<S_TASK_MESSAGE> Posted(S_TASK_ADDRESS target, int32_t subId) const
    {
        std::vector<S_TASK_MESSAGE> out;
        for (S_POSTED_MESSAGE_NODE* n = PostedQueueBegin(); n != PostedQueueEnd(); n = n->pNext)
            if (n->msg.GetTarget().nClassCode == target.nClassCode && n->msg.nId == target.nId &&
                n->msg.nSubId == subId)
                out.push_back(n->msg);
        return out;
    }
    // With anything but one box the result is a marker such as "<2 boxes>", so a failed comparison
    // shows the count.
    std::wstring OnlyBoxText(CTaskNode* owner)
    {
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(owner);
        return boxes.size() == 1 ? BoxText(boxes[0]) : L"<" + std::to_wstring(boxes.size()) + L" boxes>";
    }
    std::wstring CaptionText() const { return panel->GetCaption()->GetLabel()->GetText(); }

    CTestServices services;
    CSmallScreenServices smallScreen;
    CFakeMakeSource source;
    ICharacterMakeSource* previous = nullptr;
    CRecordingElement* root = nullptr;
    CCharacterMakeWindow* window = nullptr;
    CCharacterMakePanel* panel = nullptr;
    // Sits at the main menu's address and counts what the make panel sends there.
    CTaskProbe menu{kTaskMainMenu};
};

// A choice carries the page, the zero-based entry and a close flag in its three words. The page
// selects the setter, which gets the entry plus one: page 4 with entry 11 gives SetLookColour9
// with 12.
TEST_F(CharacterMakeWindowTest, AChoiceReachesTheSetterOfItsPageWithTheEntryPlusOne)
{
    BuildWindow();
    struct S_CASE {
        int32_t page;
        int32_t entry;
        const char* call;
    };
    // The last two rows overflow a byte: 0x101 + 1 is 0x102, which leaves 2, and 0x1FF + 1 is
    // 0x200, which leaves 0.
    const S_CASE cases[] = {
        {0, 4, "RequestBodyPreset 5"}, {1, 17, "SetLookPart9 18"},    {2, 0, "SetLookPart8 1"},
        {3, 7, "SetLookPart8B 8"},     {4, 11, "SetLookColour9 12"},  {5, 2, "SetLookColour10 3"},
        {6, 9, "SetLookColour8 10"},   {7, 6, "SetLookToneChoice 7"}, {8, 3, "SetVoiceType 4"},
        // The tone choice and the voice take the low byte of the value.
        {7, 0x101, "SetLookToneChoice 2"}, {8, 0x1FF, "SetVoiceType 0"},
    };
    for (const S_CASE& c : cases) {
        source.calls.clear();
        Command(panel, MAKE_CMD_CHOICE, c.page, c.entry, 1);
        ASSERT_EQ(1u, source.calls.size()) << "page " << c.page;
        EXPECT_EQ(c.call, source.calls[0]) << "page " << c.page;
    }
    source.calls.clear();
    Command(panel, MAKE_CMD_CHOICE, 9, 1, 1);
    EXPECT_TRUE(source.calls.empty());
}

// Menu indices count from zero, so 9 is the tenth button. The choice list stays hidden with page
// -1, while the caption changes and the menu is disabled as for a page.
TEST_F(CharacterMakeWindowTest, TheTenthMenuButtonOpensTheNamePanelAndNoPage)
{
    BuildWindow();
    Command(panel, MAKE_CMD_MENU, 9);
    ASSERT_NE(nullptr, panel->GetNamePanel());
    EXPECT_TRUE(panel->GetNamePanel()->IsVisible());
    EXPECT_EQ(-1, panel->GetChoiceList()->GetShownPage());
    EXPECT_TRUE(panel->GetChoiceList()->IsOwnHidden());
    EXPECT_EQ(L"t2:83", CaptionText());
    EXPECT_TRUE(Off(panel->GetMenu()));
    // The name panel's own fields take the make actor's values.
    EXPECT_EQ(L"Mora", std::wstring(panel->GetNamePanel()->GetFamilyEdit()->GetEditText()));
    EXPECT_EQ(4, panel->GetNamePanel()->GetMonthEdit()->GetInt());
    EXPECT_EQ(9, panel->GetNamePanel()->GetDayEdit()->GetInt());
}

// The third word of a choice decides whether the list closes. With 0 the look is applied but the
// menu and the caption stay as they are for the page; with 1 they return to idle, caption row 74.
TEST_F(CharacterMakeWindowTest, AChoiceWithoutCloseKeepsTheMenuDisabledUntilAClosingOne)
{
    BuildWindow();
    Command(panel, MAKE_CMD_PAGE, 4);
    CLookChoiceWindow* list = panel->GetChoiceList();
    EXPECT_EQ(4, list->GetShownPage());
    EXPECT_TRUE(list->IsVisible());
    // Colour 9 of the make actor is 7: entry 6 is selected.
    EXPECT_EQ(6, list->GetPage(4)->GetSelectedEntry());
    EXPECT_EQ(L"t2:78", CaptionText());
    for (CUIElement* control : {static_cast<CUIElement*>(panel->GetMenu()), static_cast<CUIElement*>(panel->GetButtonBar()),
                                static_cast<CUIElement*>(panel->GetHeightSlider())})
        EXPECT_TRUE(Off(control));

    Command(panel, MAKE_CMD_CHOICE, 4, 2, 0);
    EXPECT_EQ(std::vector<std::string>{"SetLookColour9 3"}, source.calls);
    EXPECT_TRUE(Off(panel->GetMenu()));
    EXPECT_EQ(L"t2:78", CaptionText());

    Command(panel, MAKE_CMD_CHOICE, 4, 2, 1);
    EXPECT_FALSE(Off(panel->GetMenu()));
    EXPECT_FALSE(Off(panel->GetButtonBar()));
    EXPECT_EQ(L"t2:74", CaptionText());
}

// A cell click acts as a choice without close, OK as a choice with close. The setter is therefore
// called twice with the same value and has to stand the repeat.
TEST_F(CharacterMakeWindowTest, ACellClickAppliesAtOnceAndOkClosesTheList)
{
    BuildWindow();
    Command(panel, MAKE_CMD_PAGE, 5);
    CChoiceGridPage* page = panel->GetChoiceList()->GetPage(5);
    page->GetCell(3)->Click();
    EXPECT_EQ(std::vector<std::string>{"SetLookColour10 4"}, source.calls);
    EXPECT_TRUE(panel->GetChoiceList()->IsVisible());
    EXPECT_TRUE(Off(panel->GetMenu()));

    source.calls.clear();
    panel->GetChoiceList()->GetOkButton()->Click();
    EXPECT_EQ(std::vector<std::string>{"SetLookColour10 4"}, source.calls);
    EXPECT_TRUE(panel->GetChoiceList()->IsOwnHidden());
    EXPECT_FALSE(Off(panel->GetMenu()));
}

// Cancel sends the initial entry through the usual setter instead of skipping the call, because
// the cell clicks have already been applied.
TEST_F(CharacterMakeWindowTest, CancelReportsTheEntrySelectedWhenThePageOpened)
{
    BuildWindow();
    Command(panel, MAKE_CMD_PAGE, 6);
    CChoiceGridPage* page = panel->GetChoiceList()->GetPage(6);
    // Colour 8 of the make actor is 8: entry 7.
    EXPECT_EQ(7, page->GetInitialSelection());
    // Two clicks tell the possible undo targets apart: the entry before the last click is 2, the
    // entry at opening is 7, and value 8 in the log shows the latter.
    page->GetCell(2)->Click();
    page->GetCell(9)->Click();
    source.calls.clear();
    panel->GetChoiceList()->GetCancelButton()->Click();
    EXPECT_EQ(std::vector<std::string>{"SetLookColour8 8"}, source.calls);
    EXPECT_TRUE(panel->GetChoiceList()->IsOwnHidden());
    EXPECT_FALSE(Off(panel->GetMenu()));
}

// The reveal advances by one step each half second: 4 frames make 0.5 s and step 1, 16 make 2.0 s
// and step 4, 19 make 2.375 s with step 5 still pending, and the 20th makes 2.5 s and step 5.
TEST_F(CharacterMakeWindowTest, TheRevealShowsTheSlidersOnlyAtStepFiveTwoAndAHalfSecondsOn)
{
    BuildWindow(1, false);
    Command(window, MAKE_CMD_SHOW_MAKE_PANEL);
    EXPECT_TRUE(window->GetPicker()->IsOwnHidden());
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(0, panel->GetRevealStep());
    RunFrames(4);
    EXPECT_EQ(1, panel->GetRevealStep());
    EXPECT_TRUE(panel->GetTopStrip()->IsVisible());
    EXPECT_TRUE(panel->GetTitle()->IsOwnHidden());
    RunFrames(4 * 3);
    EXPECT_EQ(4, panel->GetRevealStep());
    EXPECT_TRUE(panel->GetMenu()->IsVisible());
    EXPECT_TRUE(panel->GetButtonBar()->IsVisible());
    RunFrames(3);
    // 2.375 s: still no sliders, caption or toggle.
    EXPECT_TRUE(panel->GetShapeSlider()->IsOwnHidden());
    EXPECT_TRUE(panel->GetHeightSlider()->IsOwnHidden());
    EXPECT_TRUE(panel->GetCaption()->IsOwnHidden());
    EXPECT_TRUE(Off(panel->GetToggle()));
    RunFrames(1);
    EXPECT_EQ(5, panel->GetRevealStep());
    EXPECT_TRUE(panel->GetShapeSlider()->IsVisible());
    EXPECT_TRUE(panel->GetHeightSlider()->IsVisible());
    EXPECT_TRUE(panel->GetCaption()->IsVisible());
    EXPECT_FALSE(Off(panel->GetToggle()));
    EXPECT_EQ(source.shape, static_cast<int32_t>(panel->GetShapeSlider()->GetValue()));
    EXPECT_EQ(source.height, static_cast<int32_t>(panel->GetHeightSlider()->GetValue()));
    RunFrames(4);
    EXPECT_EQ(CCharacterMakePanel::kRevealDone, panel->GetRevealStep());
}

// In the normal view the rotate area takes its left edge from the shape slider and its top from
// the height slider. In card view it starts 36 pixels right of the card's corner and 24 below it,
// and is 72 narrower, which is 36 on each side.
TEST_F(CharacterMakeWindowTest, TheCardToggleMovesTheRotateAreaOntoTheCardAndHidesThePreview)
{
    BuildWindow();
    const CUIPoint areaAt = panel->GetRotateArea()->GetPosition();
    EXPECT_EQ(panel->GetShapeSlider()->GetPosition().GetPixelX(), areaAt.GetPixelX());
    EXPECT_EQ(panel->GetHeightSlider()->GetPosition().GetPixelY(), areaAt.GetPixelY());
    Command(panel, MAKE_CMD_CARD_VIEW);
    EXPECT_TRUE(panel->IsCardView());
    EXPECT_TRUE(panel->GetCard()->IsVisible());
    const CUIPoint cardAt = panel->GetCard()->GetPosition();
    EXPECT_EQ(cardAt.GetPixelX() + 36.0f, panel->GetRotateArea()->GetPosition().GetPixelX());
    EXPECT_EQ(cardAt.GetPixelY() + 24.0f, panel->GetRotateArea()->GetPosition().GetPixelY());
    EXPECT_EQ(CCharacterCardPanel::kWidth - 72.0f, panel->GetRotateArea()->GetSize().GetPixelX());
    Command(panel, MAKE_CMD_CARD_VIEW);
    EXPECT_FALSE(panel->IsCardView());
    EXPECT_TRUE(panel->GetCard()->IsOwnHidden());
    EXPECT_EQ(areaAt.GetPixelX(), panel->GetRotateArea()->GetPosition().GetPixelX());
    EXPECT_EQ((std::vector<std::string>{"SetPreviewHidden 1", "SetPreviewHidden 0"}), source.calls);
}

// The given name is read from the source when the command arrives. It starts empty, so the first
// OK opens a box and sends nothing; once the source has a name, the second OK sends one request.
TEST_F(CharacterMakeWindowTest, OkAsksForTheCreateRequestOnlyWithAGivenName)
{
    BuildWindow();
    Command(panel, MAKE_CMD_OK);
    EXPECT_EQ(0, menu.Count(MENU_PREVIEW_CREATE));
    EXPECT_EQ(L"t2:51", OnlyBoxText(panel));
    source.given = L"Anel";
    Command(panel, MAKE_CMD_OK);
    EXPECT_EQ(1, menu.Count(MENU_PREVIEW_CREATE));
}

// The source is touched only after the name has passed, in the order name, month, day. A refusal
// shows one box and leaves the panel open.
TEST_F(CharacterMakeWindowTest, TheNamePanelChecksTheNameBeforeItSetsNameAndDate)
{
    BuildWindow();
    CNamePanel* names = panel->GetNamePanel();
    struct S_CASE {
        const wchar_t* family;
        const wchar_t* given;
        const wchar_t* box;  // empty: accepted
    };
    // Five letters in the family name are refused and four accepted. Both the plain space and the
    // wide one, U+3000, are refused. The r ends the \x3000 escape because it is no hex digit; a
    // letter from a to f there would become part of the number.
    const S_CASE cases[] = {
        {L"Moras", L"Anel", L"t2:34"},
        {L"Mora", L"Anel", L""},
        {L"Mo\x3000r", L"Anel", L"t2:33"},
        {L"Mora", L"An el", L"t2:33"},
        {L"", L"Anel", L"t2:51"},
        {L"Mora", L"", L"t2:51"},
    };
    for (const S_CASE& c : cases) {
        Command(panel, MAKE_CMD_MENU, 9);
        ASSERT_TRUE(names->IsVisible());
        names->GetFamilyEdit()->SetEditText(c.family);
        names->GetGivenEdit()->SetEditText(c.given);
        source.calls.clear();
        names->GetOkButton()->Click();
        if (c.box[0] == 0) {
            EXPECT_EQ((std::vector<std::string>{"SetName", "SetBirthMonth 4", "SetBirthDay 9"}), source.calls);
            EXPECT_TRUE(names->IsOwnHidden());
            EXPECT_FALSE(Off(panel->GetMenu()));
            EXPECT_EQ(L"Anel", source.given);
        } else {
            EXPECT_EQ(c.box, OnlyBoxText(names)) << c.family << L" " << c.given;
            EXPECT_TRUE(source.calls.empty());
            EXPECT_TRUE(names->IsVisible());
            // OnlyBoxText counts boxes, so one left over would turn the next refusal into "<2
            // boxes>".
            for (CUIMessageBox* box : MessageBoxesOf(names))
                box->Destroy();
            names->Hide();
        }
    }
}

// The date is checked after the name has been stored, and a refused date does not roll the name
// back. Neither date setter is called.
TEST_F(CharacterMakeWindowTest, AnEmptyDateIsRefusedWithTheNameAlreadySet)
{
    BuildWindow();
    CNamePanel* names = panel->GetNamePanel();
    Command(panel, MAKE_CMD_MENU, 9);
    names->GetGivenEdit()->SetEditText(L"Anel");
    names->GetMonthEdit()->Clear();
    names->GetOkButton()->Click();
    EXPECT_EQ(L"t2:89", OnlyBoxText(names));
    EXPECT_EQ(std::vector<std::string>{"SetName"}, source.calls);
    EXPECT_TRUE(names->IsVisible());
}

// February has 28 days, as no year is known. A month outside 1 to 12 gives 31, so the day box
// keeps the widest range until a real month is entered.
TEST_F(CharacterMakeWindowTest, TheMonthLimitsTheDayAndAWrongMonthAllowsThirtyOneDays)
{
    BuildWindow();
    CNamePanel* names = panel->GetNamePanel();
    Command(panel, MAKE_CMD_MENU, 9);
    struct S_CASE {
        int32_t month;
        int32_t lastDay;
    };
    const S_CASE cases[] = {{2, 28}, {4, 30}, {12, 31}, {0, 31}, {13, 31}, {-1, 31}};
    for (const S_CASE& c : cases) {
        EXPECT_EQ(c.lastDay, CNamePanel::DaysInMonth(c.month)) << c.month;
    }
    names->GetMonthEdit()->SetInt(2);
    Command(names, MAKE_CMD_MONTH_CHANGED);
    EXPECT_EQ(1, names->GetDayEdit()->GetMinimum());
    EXPECT_EQ(28, names->GetDayEdit()->GetMaximum());
    names->GetMonthEdit()->Clear();
    Command(names, MAKE_CMD_MONTH_CHANGED);
    EXPECT_EQ(31, names->GetDayEdit()->GetMaximum());
}

// Cancel writes nothing back: the Set filter covers the name and both date setters. It still has
// to undo what opening the panel did to the menu and the caption.
TEST_F(CharacterMakeWindowTest, CancelOnTheNamePanelReEnablesTheMakePanel)
{
    BuildWindow();
    Command(panel, MAKE_CMD_MENU, 9);
    EXPECT_TRUE(Off(panel->GetMenu()));
    panel->GetNamePanel()->GetCancelButton()->Click();
    EXPECT_TRUE(panel->GetNamePanel()->IsOwnHidden());
    EXPECT_FALSE(Off(panel->GetMenu()));
    EXPECT_EQ(L"t2:74", CaptionText());
    EXPECT_TRUE(source.CallsOf("Set").empty());
}

// From 6, down would be 10, past the end, so it stops at the last cell, 9. From 9, down wraps to
// the top of column 1. From 2, up finds no cell in column 2 of the last row and takes 6, one row
// higher.
TEST(ChoiceGridMoves, ArrowKeysWrapOnAPartlyFilledLastRow)
{
    // Ten cells: rows 0-3, 4-7 and 8-9.
    struct S_CASE {
        int32_t from;
        int action;
        int32_t to;
        int32_t result;
    };
    const S_CASE cases[] = {
        {0, keys::ACTION_RIGHT, 1, CChoiceGridPage::MOVE_STEP},
        {3, keys::ACTION_RIGHT, 0, CChoiceGridPage::MOVE_STEP},
        {9, keys::ACTION_RIGHT, 8, CChoiceGridPage::MOVE_STEP},
        {4, keys::ACTION_LEFT, 7, CChoiceGridPage::MOVE_STEP},
        {8, keys::ACTION_LEFT, 9, CChoiceGridPage::MOVE_STEP},
        {5, keys::ACTION_DOWN, 9, CChoiceGridPage::MOVE_STEP},
        {6, keys::ACTION_DOWN, 9, CChoiceGridPage::MOVE_STEP},
        {9, keys::ACTION_DOWN, 1, CChoiceGridPage::MOVE_WRAP},
        {5, keys::ACTION_UP, 1, CChoiceGridPage::MOVE_STEP},
        {1, keys::ACTION_UP, 9, CChoiceGridPage::MOVE_WRAP},
        {2, keys::ACTION_UP, 6, CChoiceGridPage::MOVE_WRAP},
        {2, keys::ACTION_ENTER, 2, CChoiceGridPage::MOVE_NONE},
    };
    for (const S_CASE& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(c.to, CChoiceGridPage::MoveInGrid(c.from, 10, c.action, &result)) << c.from << " " << c.action;
        EXPECT_EQ(c.result, result) << c.from << " " << c.action;
    }
}

// The sound goes with steps, not wraps: up from 0 to 16 is silent, right to 17 plays the focus
// sound. Down from 17 wraps to 1 and scrolls back to the top.
TEST_F(CharacterMakeWindowTest, GridKeysMoveTheSelectionScrollAndSoundOnlyForSteps)
{
    BuildWindow();
    Command(panel, MAKE_CMD_PAGE, 1);
    CChoiceGridPage* page = panel->GetChoiceList()->GetPage(1);
    // The page opens on entry 4, since part 9 of the fake is 5, so the starting cell is set
    // explicitly.
    page->SelectEntry(0);
    services.sounds.clear();
    S_UI_INPUT_EVENT up = KeyEvent(keys::ACTION_UP);
    page->OnKeyInput(up);
    // Eighteen cells: the last row holds 16 and 17; column 0 wraps to 16, scrolled to the bottom.
    EXPECT_EQ(16, page->GetSelectedEntry());
    EXPECT_TRUE(services.sounds.empty());
    EXPECT_GT(page->GetScrollPosition(), 0.0f);
    S_UI_INPUT_EVENT right = KeyEvent(keys::ACTION_RIGHT);
    page->OnKeyInput(right);
    EXPECT_EQ(17, page->GetSelectedEntry());
    EXPECT_EQ(std::vector<int>{UI_SOUND_FOCUS_MOVE}, services.sounds);
    S_UI_INPUT_EVENT down = KeyEvent(keys::ACTION_DOWN);
    page->OnKeyInput(down);
    EXPECT_EQ(1, page->GetSelectedEntry());
    EXPECT_EQ(0.0f, page->GetScrollPosition());
}

// A click here plays the voice and does not set it at once, unlike a click on page 5. Enter plays
// the selected cell again; cell 2 stands for voice 3.
TEST_F(CharacterMakeWindowTest, TheVoicePagePlaysTheVoiceOfTheClickedCell)
{
    BuildWindow();
    Command(panel, MAKE_CMD_PAGE, 8);
    CChoiceGridPage* page = panel->GetChoiceList()->GetPage(8);
    page->GetCell(2)->Click();
    S_UI_INPUT_EVENT confirm = KeyEvent(keys::ACTION_ENTER);
    page->OnKeyInput(confirm);
    EXPECT_EQ((std::vector<std::string>{"PreviewVoice 3", "PreviewVoice 3"}), source.calls);
}

// Both panels are placed from the midpoint between menu and card. The name panel starts 137 pixels
// left of it and keeps the fraction; the list with page 4 starts 124 left and is rounded down to a
// whole pixel.
TEST_F(CharacterMakeWindowTest, ThePanelsOpenBetweenTheMenuAndTheCardOnAWideScreen)
{
    BuildWindow();
    const CUIPoint menuAt = panel->GetMenu()->GetPosition();
    const CUIPoint cardAt = panel->GetCard()->GetPosition();
    const float middle = (menuAt.GetPixelX() + cardAt.GetPixelX()) / 2.0f;
    EXPECT_FLOAT_EQ(middle - 137.0f, panel->GetNamePanel()->GetPosition().GetPixelX());
    EXPECT_FLOAT_EQ(menuAt.GetPixelY(), panel->GetNamePanel()->GetPosition().GetPixelY());
    Command(panel, MAKE_CMD_PAGE, 4);
    EXPECT_FLOAT_EQ(std::floor(middle - 124.0f), panel->GetChoiceList()->GetPosition().GetPixelX());
}

TEST_F(CharacterMakeWindowTest, OnAScreenOf800PixelsTheNamePanelCentresOnHalfTheCardsX)
{
    SetUIServices(&smallScreen);
    BuildWindow();
    const float cardX = panel->GetCard()->GetPosition().GetPixelX();
    // The card is at 800 - 312 - 19.53125 = 468.46875. Half of that less 137 puts the name panel
    // at 97.234375, and the list is rounded down to 97. The menu's position plays no part here.
    EXPECT_FLOAT_EQ(800.0f - 312.0f - 800.0f * 25.0f / 1024.0f, cardX);
    EXPECT_FLOAT_EQ(cardX / 2.0f - 137.0f, panel->GetNamePanel()->GetPosition().GetPixelX());
    Command(panel, MAKE_CMD_PAGE, 8);
    EXPECT_FLOAT_EQ(std::floor(cardX / 2.0f - 137.0f), panel->GetChoiceList()->GetPosition().GetPixelX());
}

// The picker screen appears disabled until the enable command, which also moves the focus to its
// inner picker. A move then highlights what the source's pick returns and a press chooses it, both
// by messages to the preview task.
TEST_F(CharacterMakeWindowTest, ThePickerScreenHighlightsAndChoosesPresetsOnceEnabled)
{
    BuildWindow(1, false);
    CPresetPickWindow* picker = window->GetPicker();
    EXPECT_TRUE(picker->IsVisible());
    EXPECT_TRUE(Off(picker));
    Command(picker, MAKE_CMD_PICKER_ENABLE);
    EXPECT_FALSE(Off(picker));
    EXPECT_EQ(picker->GetPicker(), CUIElement::GetFocus());

    source.picked = 6;
    S_UI_INPUT_EVENT move = MouseEvent(uiinput::KIND_MOVE, 300, 200);
    picker->OnMouse(move, CUIPoint(300.0f, 200.0f), 0);
    EXPECT_EQ(6, picker->GetPicker()->GetPreset());
    ASSERT_EQ(1u, Posted(kTaskCharacterPreview, CCharacterPreviewTask::PREVIEW_OP_HOVER_PRESET).size());
    EXPECT_EQ(6, Posted(kTaskCharacterPreview, CCharacterPreviewTask::PREVIEW_OP_HOVER_PRESET)[0].anParam[0]);
    // An actor that is not a preset is no choice.
    source.picked = 4096;
    S_UI_INPUT_EVENT press = MouseEvent(uiinput::KIND_LEFT_DOWN, 310, 200);
    picker->OnMouse(press, CUIPoint(310.0f, 200.0f), 0);
    EXPECT_TRUE(Posted(kTaskCharacterPreview, CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET).empty());
    source.picked = 2;
    picker->OnMouse(press, CUIPoint(310.0f, 200.0f), 0);
    ASSERT_EQ(1u, Posted(kTaskCharacterPreview, CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET).size());
    EXPECT_EQ(2, Posted(kTaskCharacterPreview, CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET)[0].anParam[0]);
    EXPECT_TRUE(picker->IsOwnHidden());
}

// The picker works here without a window or a parent. The posted queue is global, so it is emptied
// at both ends of the test.
TEST(PresetPickerKeys, CursorKeysWrapBetweenOneAndEightAndConfirmChooses)
{
    PostedQueueClear();
    CPresetPicker picker;
    struct S_CASE {
        int action;
        int32_t from;
        int32_t to;
    };
    const S_CASE cases[] = {{keys::ACTION_RIGHT, 8, 1}, {keys::ACTION_RIGHT, 3, 4}, {keys::ACTION_LEFT, 1, 8},
                            {keys::ACTION_LEFT, 5, 4}};
    for (const S_CASE& c : cases) {
        picker.SetPreset(c.from);
        S_UI_INPUT_EVENT ev = KeyEvent(c.action);
        picker.OnKeyInput(ev);
        EXPECT_EQ(c.to, picker.GetPreset()) << c.from;
    }
    S_UI_INPUT_EVENT confirm = KeyEvent(keys::ACTION_ENTER);
    // Enter chooses the preset left over from the last case, where 5 moved left to 4.
    picker.OnKeyInput(confirm);
    ASSERT_NE(PostedQueueBegin(), PostedQueueEnd());
    EXPECT_EQ(CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET, PostedQueueBegin()->msg.nSubId);
    EXPECT_EQ(4, PostedQueueBegin()->msg.anParam[0]);
    PostedQueueClear();
}

// The expected 153 is 0.6 x 255. The card is dimmed because it is disabled through its parent, so
// the test raises the reset question and checks the disable reason before it draws.
TEST_F(CharacterMakeWindowTest, WhileTheResetQuestionIsUpTheCardDrawsItsImagesAtSixTenthsAlpha)
{
    uitest::CRecordingScope scope;
    for (int id = 1570; id <= 1576; ++id)
        g_UIImageTable.SetImage(id, uitest::MakeImage(0, 0, 16, 16));
    BuildWindow();
    Command(panel, MAKE_CMD_CARD_VIEW);
    CCharacterCardPanel* card = panel->GetCard();
    ASSERT_TRUE(card->IsVisible());
    g_afFrameDelta[0] = 0.125f;
    for (int i = 0; i < CCharacterCardPanel::kSteps; ++i)
        card->UpdateState();
    // The question box blocks the make panel and with it the card.
    Command(panel, MAKE_CMD_RESET);
    ASSERT_NE(0, card->GetDisableReason());
    scope.recorder.quads.clear();
    card->Draw();
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(scope.recorder.quads.empty());
    for (const S_UI_QUAD& quad : scope.recorder.quads)
        EXPECT_EQ(153, quad.aColours[0].a);
}

TEST(CharacterCardOpening, EachStepDrawsItsRunOfFrameImages)
{
    // Each pair is the first and last image of a step. The first stays 0 up to step 3 and is then
    // step - 3; the last climbs to 6 by step 6 and stays there, so step 9 shows image 6 alone.
    const int32_t runs[CCharacterCardPanel::kSteps][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 3}, {1, 4},
                                                          {2, 5}, {3, 6}, {4, 6}, {5, 6}, {6, 6}};
    for (int32_t step = 0; step < CCharacterCardPanel::kSteps; ++step) {
        int32_t first = -1, last = -1;
        CCharacterCardPanel::GetFrameRun(step, &first, &last);
        EXPECT_EQ(runs[step][0], first) << step;
        EXPECT_EQ(runs[step][1], last) << step;
    }
}

// The turn follows the horizontal distance only, at 0.01 radians a pixel: from x 700 to 730 is 30
// pixels, or 0.3.
TEST_F(CharacterMakeWindowTest, TheRotateAreaTurnsTheActorByTheDistanceDraggedWhileItHoldsTheMouse)
{
    BuildWindow();
    CPreviewRotateHandle* area = panel->GetRotateArea();
    EXPECT_EQ(CPreviewRotateHandle::kCursorShape, area->GetAnchorPoint(10, nullptr));
    S_UI_INPUT_EVENT press = MouseEvent(uiinput::KIND_LEFT_DOWN, 700, 300);
    area->OnMouse(press, CUIPoint(10.0f, 10.0f), 0);
    EXPECT_EQ(area, CUIElement::GetCapture());
    S_UI_INPUT_EVENT move = MouseEvent(uiinput::KIND_MOVE, 730, 320);
    area->OnMouse(move, CUIPoint(40.0f, 30.0f), 0);
    // Back at the x of the press the distance is zero and no turn is sent. Measured from the last
    // move instead, it would have been -0.3.
    S_UI_INPUT_EVENT still = MouseEvent(uiinput::KIND_MOVE, 700, 340);
    area->OnMouse(still, CUIPoint(10.0f, 50.0f), 0);
    ASSERT_EQ(1u, source.turns.size());
    EXPECT_FLOAT_EQ(0.3f, source.turns[0]);
    // Losing the capture ends the drag, so the same move that turned the actor before now does
    // nothing.
    Command(area, UI_EVENT_CAPTURE_LOST);
    EXPECT_FALSE(area->IsDragging());
    area->OnMouse(move, CUIPoint(40.0f, 30.0f), 0);
    EXPECT_EQ(1u, source.turns.size());
}

// Making and building are separate calls, and the window is added to the tree between them, as in
// BuildWindow.
TEST_F(CharacterMakeWindowTest, TheMainMenuServicesMakeAndBuildTheMakeWindow)
{
    CUIWindow* made = GetMainMenuServices().CreateMenuWindow(MENU_WINDOW_CHARACTER_MAKE);
    ASSERT_NE(nullptr, dynamic_cast<CCharacterMakeWindow*>(made));
    root->AddChild(made);
    EXPECT_TRUE(GetMainMenuServices().BuildMenuWindow(made, MENU_WINDOW_CHARACTER_MAKE, 0));
    // Not the first character: the family part is the account's, shown as a label.
    CNamePanel* names = static_cast<CCharacterMakeWindow*>(made)->GetMakePanel()->GetNamePanel();
    EXPECT_EQ(nullptr, names->GetFamilyEdit());
    ASSERT_NE(nullptr, names->GetFamilyLabel());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
