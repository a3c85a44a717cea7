// The system menu over the benchmark start screen on a real window and device under Wine, with
// the window's own mouse and key messages: the main-menu panel builds the system menu and opens
// the start screen as the program does; with the pointer resting on a preset button (whose
// summary then shows), J opens the menu, which stays on top and takes a click on its entry; the
// pointer resting on an entry hovers the entry, not the preset button beneath; with
// the menu's own message box up, its dimmed entries still cover the preset buttons below; with
// the exit question up, J opens no menu over it; the fifth entry asks its question over the dimmed
// menu; a menu that stepped aside for the exit question with its own box up comes back on top,
// and Enter then starts no preset hidden under it.
#include "Client/App/Benchmark/BenchmarkExitWindow.h"
#include "Client/App/Benchmark/BenchmarkStartWindow.h"
#include "Client/App/Benchmark/ImageButton.h"
#include "Client/App/Benchmark/PresetChooserWindow.h"
#include "Client/App/Benchmark/PresetInfoPanel.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuPanel.h"
#include "Client/UI/Windows/SystemMenu/SystemMenuWindow.h"
#include "../../UI/UIDeviceTestSupport.h"
#include "../../UI/Windows/MenuTestSupport.h"
#include "PresetTestSupport.h"
#include "Support/NullReplayHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using presettest::CRecordingTargets;
using presettest::ModeEntry;

// The menu services as far as the start screen needs them: the program's start window.
class CStartScreenServices : public IMainMenuServices {
public:
    CUIWindow* CreateMenuWindow(int32_t id) override
    {
        return id == kTaskBenchmarkStart.nId ? new CBenchmarkStartWindow() : IMainMenuServices::CreateMenuWindow(id);
    }
    bool BuildMenuWindow(CUIWindow* window, int32_t id, TaskPayloadWord argument) override
    {
        if (id != kTaskBenchmarkStart.nId)
            return IMainMenuServices::BuildMenuWindow(window, id, argument);
        static_cast<CBenchmarkStartWindow*>(window)->Build();
        return true;
    }
};

class StartScreenMenuDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        if (HasFatalFailure())
            return;
        // The summary's resolution row names the preset's size, so that each preset's summary differs.
        ASSERT_TRUE(LoadTestTable(1, 432, {}, {{141, {u"options", u"more", u"keys", u"pad", u"confirm"}}},
                                  {{325, u"size %1"}}));
        ASSERT_TRUE(LoadTestTable(3, 1500, {}));
        // Logo and bottom picture of a size that puts the chooser's buttons under the menu's
        // entries, as on the program's screens.
        for (int id : {1821, 2139, 1822, 1823, 1824})
            g_UIImageTable.SetImage(id, uitest::MakeImage(0, 0, 200, 100));
        modes = {ModeEntry(0, 1024, 768), ModeEntry(0, 1280, 1024), ModeEntry(0, 800, 600)};
        g_DisplayModeOptions.labels.assign(modes.size(), L"");
        g_DisplayModeOptions.nCount = static_cast<uint32_t>(modes.size());
        SetPresetDisplayModes(&modes);
        previousServices = SetMainMenuServices(&menuServices);
        CPacketRecorder::Instance().SetHost(&replay);
        previousTargets = SetOptionTargets(&targets);
        panel = new CMainMenuPanel();
        manager.AddChild(panel);
        panel->Build();
        panel->Show();
        Frames(2);
        // The chooser opens with the 1024 preset applied; what counts is what comes after.
        targets.calls.clear();
    }
    void TearDown() override
    {
        SetOptionTargets(previousTargets);
        CPacketRecorder::Instance().StopPlayback();
        CPacketRecorder::Instance().SetHost(nullptr);
        SetMainMenuServices(previousServices);
        SetPresetDisplayModes(nullptr);
        FreeDisplayModeOptions();
        UnloadTextTable1();
        UnloadTextTable3();
        UIDeviceTestBase::TearDown();
    }

    // The start screen's system menu and preset chooser, the chooser shown: a key takes the
    // prompt away and the chooser comes.
    void OpenChooser(CSystemMenuWindow*& menu, CPresetChooserWindow*& chooser)
    {
        auto* start = dynamic_cast<CBenchmarkStartWindow*>(panel->GetChildWindow(MENU_WINDOW_START));
        menu = dynamic_cast<CSystemMenuWindow*>(panel->FindInTree(kTaskSystemMenu.nClassCode, kTaskSystemMenu.nId));
        ASSERT_NE(nullptr, start);
        ASSERT_NE(nullptr, menu);
        ASSERT_NE(nullptr, menu->GetPanel());
        chooser = start->GetChooser();
        ASSERT_NE(nullptr, chooser);
        PostKey(VK_SPACE);
        ASSERT_FALSE(chooser->IsOwnHidden()) << "the chooser did not come";
    }

    // The chooser shown as above, then J opens the system menu's panel over it.
    void OpenMenuOverChooser(CSystemMenuWindow*& menu, CPresetChooserWindow*& chooser)
    {
        ASSERT_NO_FATAL_FAILURE(OpenChooser(menu, chooser));
        PostKey('J');
        ASSERT_TRUE(menu->GetPanel()->IsVisible()) << "J did not open the system menu";
        Frames(5);
    }

    // The start screen's system menu and the chooser already shown.
    void FindChooser(CSystemMenuWindow*& menu, CPresetChooserWindow*& chooser)
    {
        auto* start = dynamic_cast<CBenchmarkStartWindow*>(panel->GetChildWindow(MENU_WINDOW_START));
        menu = dynamic_cast<CSystemMenuWindow*>(panel->FindInTree(kTaskSystemMenu.nClassCode, kTaskSystemMenu.nId));
        ASSERT_NE(nullptr, start);
        ASSERT_NE(nullptr, menu);
        chooser = start->GetChooser();
        ASSERT_NE(nullptr, chooser);
        ASSERT_FALSE(chooser->IsOwnHidden());
    }

    // The texts the preset summary shows, and whether it is shown.
    std::vector<std::wstring> Summary(const CPresetChooserWindow* chooser) const
    {
        const CPresetInfoPanel* info = chooser->GetInfoPanel();
        std::vector<std::wstring> texts{info->IsOwnHidden() ? L"hidden" : L"shown"};
        for (int row = 0; row < CPresetInfoPanel::kRowCount; ++row)
            if (const CUILabel* value = info->GetValueControl(row))
                texts.push_back(value->GetText());
        return texts;
    }

    CStartScreenServices menuServices;
    IMainMenuServices* previousServices = nullptr;
    CRecordingTargets targets;
    IOptionTargets* previousTargets = nullptr;
    testing_support::CNullReplayHost replay;
    CDisplayModeList modes;
    CMainMenuPanel* panel = nullptr;
};

} // namespace

TEST_F(StartScreenMenuDeviceTest, JOverAPresetButtonOpensTheMenuOnTopAndItsEntryStartsNoPreset)
{
    CSystemMenuWindow* menu = nullptr;
    CPresetChooserWindow* chooser = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenChooser(menu, chooser));


    // The pointer rests on the 1024 button, beside where the menu's panel will lie.
    CImageButton* button1024 = chooser->GetButton(CPresetChooserWindow::BUTTON_1024);
    const CUIPoint resting = PointIn(button1024, 0.05f, 0.5f);
    PostMouseMove(resting);
    Frames(3);
    EXPECT_EQ(button1024, CUIElement::GetFocus()) << "hovering did not focus the preset button";
    EXPECT_FALSE(chooser->GetInfoPanel()->IsOwnHidden()) << "hovering did not show the summary";

    PostKey('J');
    CSystemMenuPanel* menuPanel = menu->GetPanel();
    ASSERT_TRUE(menuPanel->IsVisible()) << "J did not open the system menu";
    Frames(5);
    CUITextButton* entry = menuPanel->GetButton(0);
    ASSERT_NE(nullptr, entry);
    const CUIPoint onEntry = PointIn(entry, 0.5f, 0.5f);
    ASSERT_FALSE(menuPanel->ContainsPoint(menuPanel->ConvertPoint(resting, nullptr)))
        << "the resting pointer lies on the menu's panel";
    // What the entry covers: a preset button, which a click would reach if the menu lay below.
    CUIElement* covered = nullptr;
    for (int i = 0; i < CPresetChooserWindow::BUTTON_EXIT; ++i) {
        CImageButton* b = chooser->GetButton(i);
        if (b->ContainsPoint(b->ConvertPoint(onEntry, nullptr)))
            covered = b;
    }
    ASSERT_NE(nullptr, covered) << "no preset button lies under the menu's entry";

    const std::wstring path = SaveArtefact(ReadBackBuffer(), L"start_screen_menu.bmp");
    std::printf("start screen with the system menu saved to %ls\n", path.c_str());
    EXPECT_EQ(entry, manager.FindMouseTarget(onEntry, false)) << "the menu's entry is not on top";

    PostClick(onEntry);
    EXPECT_TRUE(targets.calls.empty()) << "the click applied a preset";
    EXPECT_TRUE(MessageBoxesOf(chooser).empty()) << "the click reached a preset button";
    for (int i = 0; i < CPresetChooserWindow::BUTTON_COUNT; ++i)
        EXPECT_FALSE(chooser->GetButton(i)->GetStateWord() & UI_WORD_DISABLED) << "button " << i;
    EXPECT_EQ(entry, CUIElement::GetFocus()) << "the click did not land on the menu's entry";
    EXPECT_TRUE(menuPanel->IsVisible());
}

// With the menu open, the pointer resting on each entry that lies over a preset button hovers the
// entry, the control a click there hits: the preset under the panel gets neither the focus nor
// its summary, which keeps the preset last pointed at beside the panel.
TEST_F(StartScreenMenuDeviceTest, ThePointerRestingOnAMenuEntryHoversTheEntryAndNotThePresetUnderIt)
{
    CSystemMenuWindow* menu = nullptr;
    CPresetChooserWindow* chooser = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenMenuOverChooser(menu, chooser));
    CSystemMenuPanel* menuPanel = menu->GetPanel();

    int tried = 0;
    for (int i = 0; i <= CSystemMenuPanel::kButtonCount; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        CUITextButton* entry = menuPanel->GetButton(i);
        ASSERT_NE(nullptr, entry);
        const CUIPoint onEntry = PointIn(entry, 0.5f, 0.5f);
        CImageButton* covered = nullptr;
        for (int b = 0; b < CPresetChooserWindow::BUTTON_EXIT; ++b) {
            CImageButton* button = chooser->GetButton(b);
            if (button->ContainsPoint(button->ConvertPoint(onEntry, nullptr)))
                covered = button;
        }
        if (covered == nullptr)
            continue;
        ++tried;
        // Another preset, pointed at where the panel leaves it free, gives the summary first.
        CImageButton* other = nullptr;
        CUIPoint beside;
        for (int b = 0; b < CPresetChooserWindow::BUTTON_EXIT && other == nullptr; ++b) {
            CImageButton* button = chooser->GetButton(b);
            for (float fx = 0.98f; fx > 0.0f && button != covered; fx -= 0.04f)
                if (manager.FindMouseTarget(PointIn(button, fx, 0.5f), false) == button) {
                    other = button;
                    beside = PointIn(button, fx, 0.5f);
                    break;
                }
        }
        ASSERT_NE(nullptr, other) << "no other preset lies beside the panel";
        PostMouseMove(beside);
        ASSERT_EQ(other, CUIElement::GetFocus()) << "pointing beside the panel did not focus the preset";
        const std::vector<std::wstring> summary = Summary(chooser);

        PostMouseMove(onEntry);
        Frames(5); // resting: the frames refresh the position without a move
        EXPECT_EQ(entry, manager.FindMouseTarget(onEntry, false)) << "a click would not hit the entry";
        EXPECT_EQ(entry, CUIElement::GetHovered()) << "the resting pointer does not hover the entry";
        EXPECT_NE(covered, CUIElement::GetFocus()) << "the preset under the panel took the focus";
        EXPECT_EQ(summary, Summary(chooser)) << "the summary shows the preset under the panel";
    }
    EXPECT_GE(tried, 2) << "too few entries lie over a preset button";
    EXPECT_TRUE(targets.calls.empty()) << "resting on the menu applied a preset";
}

TEST_F(StartScreenMenuDeviceTest, AMenuDimmedUnderItsOwnBoxStillCoversThePresetButtons)
{
    CSystemMenuWindow* menu = nullptr;
    CPresetChooserWindow* chooser = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenChooser(menu, chooser));

    // The pointer rests on the 1024 button, J opens the menu over the chooser.
    CImageButton* button1024 = chooser->GetButton(CPresetChooserWindow::BUTTON_1024);
    PostMouseMove(PointIn(button1024, 0.05f, 0.5f));
    PostKey('J');
    CSystemMenuPanel* menuPanel = menu->GetPanel();
    ASSERT_TRUE(menuPanel->IsVisible()) << "J did not open the system menu";
    Frames(5);

    // The gamepad entry: the tool cannot start, so the menu opens its box and is dimmed under it.
    constexpr int kPadEntry = 3;
    ASSERT_EQ(SYSMENU_PAD_TOOL, CSystemMenuPanel::GetButtonCommand(kPadEntry));
    PostClick(PointIn(menuPanel->GetButton(kPadEntry), 0.5f, 0.5f));
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(menu);
    ASSERT_EQ(1u, boxes.size()) << "the gamepad entry opened no box";
    const CUIMessageBox* box = boxes[0];

    // A dimmed entry away from the box with a preset button under it, another than the 1024 one
    // where there is one, so that a hover reaching the chooser would change the summary.
    CUIPoint onEntry;
    CImageButton* covered = nullptr;
    for (int i = 0; i <= CSystemMenuPanel::kButtonCount; ++i) {
        CUITextButton* entry = menuPanel->GetButton(i);
        if (entry == nullptr || i == kPadEntry)
            continue;
        const CUIPoint p = PointIn(entry, 0.5f, 0.5f);
        if (box->ContainsPoint(box->ConvertPoint(p, nullptr)))
            continue;
        EXPECT_EQ(3, entry->GetDisableReason()) << "entry " << i << " is not dimmed by the box alone";
        for (int b = 0; b < CPresetChooserWindow::BUTTON_EXIT; ++b) {
            CImageButton* button = chooser->GetButton(b);
            if (!button->ContainsPoint(button->ConvertPoint(p, nullptr)))
                continue;
            if (covered == nullptr || (covered == button1024 && button != button1024)) {
                covered = button;
                onEntry = p;
            }
        }
    }
    ASSERT_NE(nullptr, covered) << "no dimmed entry lies over a preset button";

    const std::vector<std::wstring> summary = Summary(chooser);
    PostMouseMove(onEntry);
    Frames(3);
    EXPECT_NE(covered, CUIElement::GetFocus()) << "the pointer over a dimmed entry focused the preset button below";
    EXPECT_EQ(summary, Summary(chooser)) << "the pointer over a dimmed entry changed the preset summary";

    PostClick(onEntry);
    EXPECT_TRUE(targets.calls.empty()) << "a click on a dimmed entry applied a preset";
    EXPECT_TRUE(MessageBoxesOf(chooser).empty()) << "a click on a dimmed entry reached a preset button";
    EXPECT_EQ(summary, Summary(chooser)) << "a click on a dimmed entry changed the preset summary";
    EXPECT_EQ(1u, MessageBoxesOf(menu).size()) << "the menu's box went";
}

// With the menu up, a click on the part of a chooser button that the menu leaves free opens the
// chooser's box: the menu closes so that the box shows before a key answers it. Yes to the exit
// question closes the menu for good: J and clicks open nothing over the exit screen.
TEST_F(StartScreenMenuDeviceTest, ABoxOpenedBesideTheOpenMenuClosesTheMenuAndShowsBeforeKeysAnswerIt)
{
    const struct {
        const char* pszRow;
        int nButton;
        bool bNo1280Mode; // the 1280 preset then has no mode and says so
    } cases[] = {{"no mode for the preset", CPresetChooserWindow::BUTTON_1280, true},
                 {"exit question", CPresetChooserWindow::BUTTON_EXIT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszRow);
        CSystemMenuWindow* menu = nullptr;
        CPresetChooserWindow* chooser = nullptr;
        if (&c == &cases[0])
            ASSERT_NO_FATAL_FAILURE(OpenChooser(menu, chooser));
        else
            ASSERT_NO_FATAL_FAILURE(FindChooser(menu, chooser));
        auto* start = dynamic_cast<CBenchmarkStartWindow*>(panel->GetChildWindow(MENU_WINDOW_START));
        CSystemMenuPanel* menuPanel = menu->GetPanel();
        if (c.bNo1280Mode) {
            modes = {ModeEntry(0, 1024, 768), ModeEntry(0, 800, 600)};
            g_DisplayModeOptions.labels.assign(modes.size(), L"");
            g_DisplayModeOptions.nCount = static_cast<uint32_t>(modes.size());
        }
        PostKey('J');
        ASSERT_TRUE(menuPanel->IsVisible()) << "J did not open the system menu";
        Frames(5);

        // A point of the button that no part of the menu covers.
        CImageButton* button = chooser->GetButton(c.nButton);
        CUIPoint uncovered;
        bool found = false;
        for (float fy = 0.1f; fy < 1.0f && !found; fy += 0.2f)
            for (float fx = 0.02f; fx < 1.0f && !found; fx += 0.04f) {
                const CUIPoint p = PointIn(button, fx, fy);
                if (manager.FindMouseTarget(p, false) == button) {
                    uncovered = p;
                    found = true;
                }
            }
        ASSERT_TRUE(found) << "the menu covers the whole button";
        PostClick(uncovered);
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(chooser);
        ASSERT_EQ(1u, boxes.size()) << "the click opened no box";
        CUIMessageBox* box = boxes[0];
        EXPECT_FALSE(menuPanel->IsVisible()) << "the menu stayed over the box";
        for (int i = 0; i < box->GetButtonCount(); ++i)
            EXPECT_EQ(box->GetButton(i), manager.FindMouseTarget(PointIn(box->GetButton(i), 0.5f, 0.5f), false))
                << "something lies over the box's button " << i;
        const std::wstring name = L"start_screen_box_beside_menu_" + std::to_wstring(c.nButton) + L".bmp";
        const std::wstring path = SaveArtefact(ReadBackBuffer(), name.c_str());
        std::printf("the box opened beside the menu saved to %ls\n", path.c_str());
        // J opens no menu over it.
        PostKey('J');
        EXPECT_FALSE(menuPanel->IsVisible()) << "J opened the menu over the box";

        if (c.nButton != CPresetChooserWindow::BUTTON_EXIT) {
            // The message's only button answers Enter.
            PostKey(VK_RETURN);
            EXPECT_TRUE(MessageBoxesOf(chooser).empty()) << "Enter did not answer the box";
            PostKey('J');
            EXPECT_TRUE(menuPanel->IsVisible()) << "J opened no menu once the box was answered";
            continue;
        }
        // Tab and Enter answer Yes: the exit screen comes, and the menu stays closed over it.
        PostKey(VK_TAB);
        PostKey(VK_RETURN);
        ASSERT_NE(nullptr, start->GetExitWindow()) << "Tab and Enter did not answer Yes";
        EXPECT_FALSE(menu->IsVisible());
        PostKey('J');
        EXPECT_FALSE(menuPanel->IsVisible()) << "J opened the menu over the exit screen";
        PostClick(PointIn(menuPanel->GetButton(3), 0.5f, 0.5f));
        EXPECT_TRUE(MessageBoxesOf(menu).empty()) << "the menu's gamepad entry took a click over the exit screen";
    }
}

// The exit question (text 431, Yes and No) is answered after J: No leaves the start screen as it
// was, so J then opens the menu; Yes still exits.
class StartScreenExitQuestionTest : public StartScreenMenuDeviceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartScreenExitQuestionTest, JOpensNoMenuOverTheExitQuestionWhichStillAnswers)
{
    const bool bYes = GetParam();
    CSystemMenuWindow* menu = nullptr;
    CPresetChooserWindow* chooser = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenChooser(menu, chooser));
    auto* start = dynamic_cast<CBenchmarkStartWindow*>(panel->GetChildWindow(MENU_WINDOW_START));
    CSystemMenuPanel* menuPanel = menu->GetPanel();

    PostClick(PointIn(chooser->GetButton(CPresetChooserWindow::BUTTON_EXIT), 0.5f, 0.5f));
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(chooser);
    ASSERT_EQ(1u, boxes.size()) << "the exit button opened no question";
    CUIMessageBox* question = boxes[0];
    ASSERT_EQ(2, question->GetButtonCount());
    // The question is text 431 with the two answers' own captions, Yes first.
    EXPECT_EQ(std::wstring(L"t1:431"), question->GetTextView()->GetText());
    EXPECT_EQ(std::wstring(L"t1:162"), question->GetButton(0)->GetCaption()->GetText());
    EXPECT_EQ(std::wstring(L"t1:163"), question->GetButton(1)->GetCaption()->GetText());

    PostKey('J');
    EXPECT_FALSE(menuPanel->IsVisible()) << "J opened the system menu over the exit question";
    EXPECT_FALSE(question->IsOwnHidden()) << "J took the exit question away";

    PostClick(PointIn(question->GetButton(bYes ? 0 : 1), 0.5f, 0.5f));
    EXPECT_TRUE(MessageBoxesOf(chooser).empty()) << "the answer did not close the question";
    EXPECT_EQ(bYes, start->GetExitWindow() != nullptr) << "the answer did not lead where it says";
    if (!bYes) {
        PostKey('J');
        EXPECT_TRUE(menuPanel->IsVisible()) << "J opened no menu once the question was answered";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, StartScreenExitQuestionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Yes" : "No"; });

// The menu's fifth entry asks its question (title 427, text 426) with the two answers of every
// confirmation: the menu is dimmed under it and J neither closes nor opens anything over it;
// either answer closes the question, the first one sending the acknowledgement, and leaves the
// menu open and live.
TEST_F(StartScreenMenuDeviceTest, TheFifthEntryAsksItsQuestionOverTheDimmedMenu)
{
    CSystemMenuWindow* menu = nullptr;
    CPresetChooserWindow* chooser = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenMenuOverChooser(menu, chooser));
    CSystemMenuPanel* menuPanel = menu->GetPanel();

    constexpr int kConfirmEntry = 4;
    ASSERT_EQ(SYSMENU_CONFIRM, CSystemMenuPanel::GetButtonCommand(kConfirmEntry));
    const struct {
        const char* pszRow;
        int nAnswer;
    } answers[] = {{"first answer", 0}, {"second answer", 1}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.pszRow);
        PostClick(PointIn(menuPanel->GetButton(kConfirmEntry), 0.5f, 0.5f));
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(menu);
        ASSERT_EQ(1u, boxes.size()) << "the fifth entry opened no box";
        CUIMessageBox* box = boxes[0];
        EXPECT_EQ(std::wstring(L"t1:427"), box->GetTitle());
        EXPECT_EQ(std::wstring(L"t1:426"), BoxText(box));
        ASSERT_EQ(2, box->GetButtonCount()) << "the question does not offer both answers";
        EXPECT_EQ(std::wstring(L"t1:162"), box->GetButton(0)->GetCaption()->GetText());
        EXPECT_EQ(std::wstring(L"t1:163"), box->GetButton(1)->GetCaption()->GetText());
        const S_TASK_MESSAGE& first = box->GetDescription().aCommands[0];
        EXPECT_EQ(kTaskSystemMenu.nClassCode, first.nClassCode);
        EXPECT_EQ(kTaskSystemMenu.nId, first.nId);
        EXPECT_EQ(SYSMENU_CONFIRMED, first.nSubId) << "the first answer does not acknowledge to the menu";
        for (int i = 0; i <= CSystemMenuPanel::kButtonCount; ++i)
            EXPECT_EQ(3, menuPanel->GetButton(i)->GetDisableReason()) << "entry " << i << " is not dimmed by the box";
        for (int i = 0; i < box->GetButtonCount(); ++i)
            EXPECT_EQ(box->GetButton(i), manager.FindMouseTarget(PointIn(box->GetButton(i), 0.5f, 0.5f), false))
                << "something lies over the question's button " << i;
        if (a.nAnswer == 0) {
            const std::wstring path = SaveArtefact(ReadBackBuffer(), L"start_screen_menu_confirm_box.bmp");
            std::printf("the menu's question saved to %ls\n", path.c_str());
        }

        PostKey('J');
        EXPECT_TRUE(menuPanel->IsVisible()) << "J closed the menu under its question";
        ASSERT_EQ(1u, MessageBoxesOf(menu).size()) << "J took the question away";

        PostClick(PointIn(box->GetButton(a.nAnswer), 0.5f, 0.5f));
        EXPECT_TRUE(MessageBoxesOf(menu).empty()) << "the answer did not close the question";
        EXPECT_TRUE(menuPanel->IsVisible()) << "the answer closed the menu";
        for (int i = 0; i <= CSystemMenuPanel::kButtonCount; ++i)
            EXPECT_EQ(0, menuPanel->GetButton(i)->GetDisableReason()) << "entry " << i << " stayed dimmed";
        EXPECT_TRUE(targets.calls.empty()) << "the answer applied a preset";
        EXPECT_TRUE(MessageBoxesOf(chooser).empty()) << "the answer reached the chooser";
    }
}

// The menu's own box (the gamepad tool's message, the fifth entry's question) is up when a click
// on the uncovered strip of Exit opens the exit question and the menu steps aside. No; the
// pointer then rests on a preset button that the menu's panel covers, and hovering focuses it.
// J brings the menu back: whatever of the menu shows lies on top, the focus on something of it
// the user sees, and Enter starts no preset hidden under the menu.
class StartScreenMenuBoxAsideTest : public StartScreenMenuDeviceTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartScreenMenuBoxAsideTest, TheMenuComesBackOnTopAndEnterStartsNoPresetUnderIt)
{
    const int entryIndex = GetParam();
    CSystemMenuWindow* menu = nullptr;
    CPresetChooserWindow* chooser = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenMenuOverChooser(menu, chooser));
    CSystemMenuPanel* menuPanel = menu->GetPanel();

    // A point of a preset button under the menu's panel.
    CImageButton* covered = nullptr;
    CUIPoint underPanel;
    for (float fy = 0.05f; fy < 1.0f && covered == nullptr; fy += 0.1f)
        for (float fx = 0.05f; fx < 1.0f && covered == nullptr; fx += 0.1f) {
            const CUIPoint p = PointIn(menuPanel, fx, fy);
            for (int b = 0; b < CPresetChooserWindow::BUTTON_EXIT; ++b) {
                CImageButton* button = chooser->GetButton(b);
                if (button->ContainsPoint(button->ConvertPoint(p, nullptr))) {
                    covered = button;
                    underPanel = p;
                }
            }
        }
    ASSERT_NE(nullptr, covered) << "the panel covers no preset button";

    PostClick(PointIn(menuPanel->GetButton(entryIndex), 0.5f, 0.5f));
    ASSERT_EQ(1u, MessageBoxesOf(menu).size()) << "the entry opened no box";

    // The strip of Exit that no part of the menu covers.
    CImageButton* exitButton = chooser->GetButton(CPresetChooserWindow::BUTTON_EXIT);
    CUIPoint uncovered;
    bool found = false;
    for (float fy = 0.1f; fy < 1.0f && !found; fy += 0.2f)
        for (float fx = 0.02f; fx < 1.0f && !found; fx += 0.04f) {
            const CUIPoint p = PointIn(exitButton, fx, fy);
            if (manager.FindMouseTarget(p, false) == exitButton) {
                uncovered = p;
                found = true;
            }
        }
    ASSERT_TRUE(found) << "the menu covers the whole exit button";
    PostClick(uncovered);
    std::vector<CUIMessageBox*> questions = MessageBoxesOf(chooser);
    ASSERT_EQ(1u, questions.size()) << "the click opened no exit question";
    EXPECT_FALSE(menuPanel->IsVisible()) << "the menu stayed over the exit question";

    PostClick(PointIn(questions[0]->GetButton(1), 0.5f, 0.5f));
    ASSERT_TRUE(MessageBoxesOf(chooser).empty()) << "No did not close the exit question";
    PostMouseMove(underPanel);
    ASSERT_EQ(covered, CUIElement::GetFocus()) << "hovering did not focus the preset button";

    PostKey('J');
    ASSERT_TRUE(menuPanel->IsVisible()) << "J did not bring the menu back";
    Frames(3);
    const std::wstring name = L"start_screen_menu_back_" + std::to_wstring(entryIndex) + L".bmp";
    const std::wstring path = SaveArtefact(ReadBackBuffer(), name.c_str());
    std::printf("the menu back after the exit question saved to %ls\n", path.c_str());
    for (const CUIMessageBox* box : MessageBoxesOf(menu))
        for (int i = 0; i < box->GetButtonCount(); ++i)
            EXPECT_EQ(box->GetButton(i), manager.FindMouseTarget(PointIn(box->GetButton(i), 0.5f, 0.5f), false))
                << "the menu's box came back beneath something, its button " << i;
    CUIElement* focus = CUIElement::GetFocus();
    EXPECT_NE(covered, focus) << "the focus stayed on the preset button under the menu";
    if (focus != nullptr) {
        EXPECT_EQ(focus, manager.FindMouseTarget(PointIn(focus, 0.5f, 0.5f), false))
            << "the focused element lies beneath something";
    }

    PostKey(VK_RETURN);
    EXPECT_TRUE(targets.calls.empty()) << "Enter applied the preset hidden under the menu";
    EXPECT_TRUE(MessageBoxesOf(chooser).empty()) << "Enter reached the chooser under the menu";
}

INSTANTIATE_TEST_SUITE_P(MenuBoxes, StartScreenMenuBoxAsideTest, ::testing::Values(3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 3 ? "GamepadMessage" : "FifthEntryQuestion";
                         });

}  // namespace CALYXO_TEST_FILE
