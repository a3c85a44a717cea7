// The player-status controller 0x50002 on a fake own player: marks, the player controller's state
// label, stats and their bonus texts and colours, the countdown texts, the confirm panel's fill,
// the greeting request and its bytes, the bounded name cache, the refresh order and the rank
// announcement.
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/PlayerStatus/RequestConfirmPanel.h"
#include "Client/UI/Windows/Popups/PopupWindowMaker.h"
#include "../MenuTestSupport.h"
#include "../ControllerTestSupport.h"
#include "../../StatusGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using statusgridtest::CFakeEffectSkills;
using statusgridtest::CStatusGrid;

// Answers the controller from plain fields instead of the game: a test sets the fields before a
// refresh, and the two calls that act on the game, SelectTarget and ShowScreenImage, only write
// down what they were given.
class CFakeStatusSource : public IPlayerStatusSource {
public:
    const S_PLAYER_STATUS* FindOwnPlayer() override { return hasPlayer ? &player : nullptr; }
    int32_t GetPlayerControllerState() override { return controllerState; }
    int32_t GetGlobalLocationCode() override { return location; }
    int32_t GetCategory30State() override { return category30; }
    const wchar_t* FindCharacterName(int32_t id) override { return id == 77 ? L"Named" : nullptr; }
    int32_t GetTargetId() override { return targetId; }
    void SelectTarget(int32_t id) override { selected = id; }
    const IUIEffectSkills* GetConditionSkills() override { return &skills; }
    void ShowScreenImage(int32_t imageId) override { images.push_back(imageId); }

    S_PLAYER_STATUS player;
    CFakeEffectSkills skills;
    bool hasPlayer = true;
    int32_t controllerState = 0;
    int32_t location = 0;
    int32_t category30 = 0;
    int32_t targetId = 0;
    int32_t selected = 0;
    std::vector<int32_t> images;
};

// The confirm panel as the popup maker builds it, under an element of the task tree.
class CConfirmPanelInTree {
public:
    // The manager joins the task tree before the panels are built below it. The maker is a
    // temporary and the panel outlives it, being a child of the manager. panel is null if nothing
    // is found under that class code and id or the cast fails, so the tests assert it before use.
    CConfirmPanelInTree()
    {
        g_RootTask.AddChild(&m_Manager);
        CPopupWindowMaker().BuildHudPanels(&m_Manager);
        panel = dynamic_cast<CRequestConfirmPanel*>(m_Manager.FindInTree(kTaskHudConfirmPanel.nClassCode,
                                                                         kTaskHudConfirmPanel.nId));
    }
    ~CConfirmPanelInTree()
    {
        // m_Manager is a member, not a heap object, so the root task must drop its pointer before
        // the member dies. The panels built below it are destroyed first, while the manager still
        // hangs in the tree.
        m_Manager.DestroyChildren(0);
        g_RootTask.RemoveChild(&m_Manager);
    }
    std::vector<std::wstring> Labels() const
    {
        std::vector<std::wstring> out;
        for (int i = 0; i < CRequestConfirmPanel::kLabelCount; ++i)
            out.push_back(panel->GetLabel(i)->GetText());
        return out;
    }

    CRequestConfirmPanel* panel = nullptr;

private:
    CUIElement m_Manager{kTaskClassWindow, 0x7A90};
};

// What the router received: the message and the greeting block's words.
struct S_SENT_REQUEST {
    S_TASK_MESSAGE msg;
    int32_t nCount;
    std::wstring text;
};
// A free function does the recording and has no fixture at hand, so the list stands at namespace
// level. It outlives a test, and SetUp empties it to keep one test's requests out of the next
// one's counts.
std::vector<S_SENT_REQUEST> s_Requests;
void RecordGreeting(const S_TASK_MESSAGE& msg)
{
    // A message without a block is recorded with count -1, which cannot be taken for a block of
    // count 0, and a null text becomes the empty string because a std::wstring must not be built
    // from a null pointer.
    const CRequestBlock* block = RequestBlockOf(msg);
    const wchar_t* text = block != nullptr ? block->Address<wchar_t>(1) : nullptr;
    s_Requests.push_back({msg, block != nullptr ? block->Count() : -1, text != nullptr ? text : L""});
}

std::wstring W(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

uint32_t Argb(CColor32 c)
{
    // Alpha takes the top byte, then red, green and blue, so 0xFF0000FF is opaque blue. The casts
    // to uint32_t come before the shifts because 255 shifted left by 24 does not fit a signed int.
    return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// Puts the controller between fakes: the source supplies the player, the services collect messages
// and sounds, and the router probe passes sent requests to RecordGreeting. Tests bind controls
// under binding ids and then read what the controller wrote into them.
class PlayerStatusControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts load as their table and id, followed by the listed format if there is one: id 523
        // with 5 and 8 reads "t3:523 5/8", while id 809, not listed, reads "t3:809". An expected
        // string thus names the very text the controller chose.
        ASSERT_TRUE(LoadFormattedTable(3, 1300, {{523, " %d/%d"}, {806, " %d:%d"}, {1032, " %d"}, {1114, " %d"},
                                                 {1125, " %.1f"}, {1126, " %.1f"}, {1127, " %d"}, {1128, " %d"},
                                                 {1216, " %s"}, {815, " %d"}, {816, " %d"}, {472, " %d"}}));
        SetUIServices(&services);
        previous = SetPlayerStatusSource(&source);
        source.player.nId = 5;
        source.player.pszName = L"Own";
        source.player.pszGreeting = L"hello";
        s_Requests.clear();
        router.onMessage = &RecordGreeting;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the bound controls go while the source, the
        // services and the texts are still in place.
        controls.Clear();
        SetPlayerStatusSource(previous);
        SetUIServices(nullptr);
        UnloadTextTable3();
    }
    // Looks the player up and runs one binding's refresh.
    void Refresh(int32_t n)
    {
        controller.FindPlayer();
        controller.Notify(n, 0);
    }

    CMessageServices services;
    CFakeStatusSource source;
    IPlayerStatusSource* previous = nullptr;
    CPlayerStatusController controller;
    CBoundControls controls;
    CTaskProbe router{kTaskRequestRouter};
};

// Codes 1 to 6 give image 239 plus the code, so 1 gives 240 and 6 gives 245. The codes next to the
// range, 0 and 7, and the negative one give 246.
TEST(PlayerStatusMarks, MarkCodesOneToSixShowTheirImageAndOthersTheFallback)
{
    struct S_CASE {
        int32_t code;
        int32_t image;
    } cases[] = {{0, 246}, {1, 240}, {6, 245}, {7, 246}, {-1, 246}};
    for (const S_CASE& c : cases)
        EXPECT_EQ(c.image, CPlayerStatusController::GetMarkImage(c.code)) << c.code;
}

// For states 1 to 6 the text id is 285 plus the state: 1 shows text 286 and 6 shows 291. States 0
// and 7 lie just outside and must neither show the label nor touch its text.
TEST_F(PlayerStatusControllerTest, ControllerStatesOutsideOneToSixHideTheLabelAndKeepItsText)
{
    struct S_CASE {
        int32_t state;
        bool shown;
        std::wstring text;
    } cases[] = {{0, false, L"old"}, {7, false, L"old"}, {1, true, L"t3:286"}, {6, true, L"t3:291"}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.state);
        controls.Clear();
        auto* label = controls.Bind(9, new CUILabel());
        label->SetText(L"old");
        source.controllerState = c.state;
        // No player is needed for this binding.
        source.hasPlayer = c.state != 0;
        Refresh(9);
        EXPECT_EQ(c.shown, !label->IsOwnHidden());
        EXPECT_EQ(c.text, label->GetText());
    }
}

// Stat 4 is held in tenths, so 25 is shown as 2.5, while stat 12 is shown as it is, 40. The two
// negative stats are raised to 0 before they are shown.
TEST_F(PlayerStatusControllerTest, NegativeStatsShowZeroAndTenthsShowOneDecimal)
{
    source.player.anStats[8] = -5;
    source.player.anStats[6] = -3;
    source.player.anStats[4] = 25;
    source.player.anStats[12] = 40;
    // Binding 12 shows A against the sum of both: 5 and 3 give "5/8".
    source.player.uStatA = 5;
    source.player.uStatB = 3;
    struct S_CASE {
        int32_t binding;
        double value;
    } cases[] = {{14, 0.0}, {15, 0.0}, {13, 2.5}, {16, 40.0}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.binding);
        auto* number = controls.Bind(c.binding, new CUINumberLabel());
        Refresh(c.binding);
        EXPECT_NEAR(c.value, number->GetNumber(), 1e-6);
        // Right edge at x 142.
        EXPECT_NEAR(142.0f, number->GetPosition().GetPixelX() + number->GetSize().GetPixelX(), 0.01f);
    }
    auto* label = controls.Bind(12, new CUILabel());
    Refresh(12);
    EXPECT_EQ(W("t3:523 5/8"), label->GetText());
}

// The sign picks the text and the colour: below zero texts 1127 or 1125 in blue, above zero 1128
// or 1126 in orange, at zero text 1132 in white. Binding 25 shows whole numbers, 26 and 28 show
// tenths, so a stored 12 reads 1.2. For bonus 4 only the colours change places; its text ids still
// follow the sign.
TEST_F(PlayerStatusControllerTest, BonusTextsAndColoursFollowTheSignWithBonusFourSwapped)
{
    struct S_CASE {
        int32_t binding;
        int32_t bonus;
        int32_t stored;
        std::wstring text;
        uint32_t colour;
    } cases[] = {
        {25, 2, -1, L"t3:1127 -1", 0xFF0000FFu},
        {25, 2, 3, L"t3:1128 3", 0xFFFF8C56u},
        {25, 2, 0, L"t3:1132", 0xFFFFFFFFu},
        {26, 4, 1, L"t3:1126 0.1", 0xFF0000FFu},
        {26, 4, -1, L"t3:1125 -0.1", 0xFFFF8C56u},
        {28, 6, 0, L"t3:1132", 0xFFFFFFFFu},
        {28, 6, -1, L"t3:1125 -0.1", 0xFF0000FFu},
        {28, 6, 12, L"t3:1126 1.2", 0xFFFF8C56u},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.binding * 100 + c.stored);
        controls.Clear();
        auto* label = controls.Bind(c.binding, new CUILabel());
        source.player.anBonuses[c.bonus] = c.stored;
        Refresh(c.binding);
        EXPECT_EQ(c.text, label->GetText());
        EXPECT_EQ(c.colour, Argb(label->GetTextColour()));
        EXPECT_NEAR(198.0f, label->GetPosition().GetPixelX() + label->GetSize().GetPixelX(), 0.01f);
    }
    EXPECT_EQ(0xFF0000FFu, Argb(CPlayerStatusController::GetStatColor(3, -1)));
}

TEST_F(PlayerStatusControllerTest, CountdownTextsShowWholeMinutesAndSeconds)
{
    struct S_CASE {
        float countdown;
        std::wstring text;
    } cases[] = {{59.9f, L"t3:806 0:59"}, {125.5f, L"t3:806 2:5"}, {60.0f, L"t3:806 1:0"}, {0.0f, L"kept"}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.countdown);
        controls.Clear();
        auto* label = controls.Bind(38, new CUILabel());
        label->SetText(L"kept");
        source.player.fCountdown = c.countdown;
        Refresh(38);
        EXPECT_EQ(c.text, label->GetText());
    }
}

// The popup maker builds the confirm panel hidden under the manager, where command 0x6000E finds
// it: the request's text and the cost row of the request and the choice state in its labels, and
// the command in value 2 of its confirm control's entry 6.
TEST_F(PlayerStatusControllerTest, ConfirmPanelTakesTheCostRowOfTheRequestAndChoiceState)
{
    CConfirmPanelInTree tree;
    ASSERT_NE(nullptr, tree.panel);
    EXPECT_TRUE(tree.panel->IsOwnHidden());
    const std::wstring none = L"t3:954";
    struct S_CASE {
        int32_t command;
        int32_t flag2;
        int32_t category30;
        std::wstring text;
        std::vector<std::wstring> labels;
    } cases[] = {
        {0x60009, 0, 0, L"t3:809", {L"t3:815 300", L"t3:816 50", L"t3:816 50", L"t3:816 50"}},
        {0x60009, 1, 0, L"t3:809", {none, none, none, none}},
        {0x60008, 0, 1, L"t3:810", {L"t3:815 30", L"t3:816 10", L"t3:816 10", none}},
        {0x60008, 0, 0, L"t3:810", {L"t3:815 75", L"t3:816 10", L"t3:816 10", none}},
        // Any other command leaves the text and takes the first row.
        {0x12345, 1, 1, L"t3:810", {L"t3:815 30", L"t3:816 10", L"t3:816 10", none}},
    };
    // The cases share one panel and must run in this order: the last one has a command without a
    // text of its own and expects text 810 left by the case before it. For 0x60008, category30
    // state 1 turns the first cost from 75 into 30; for 0x60009, nChoiceFlag2 set to 1 empties all
    // four labels of their costs.
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.command * 10 + c.flag2);
        source.player.nChoiceFlag2 = c.flag2;
        source.category30 = c.category30;
        // No FindPlayer comes before this, so the command has to look the player up itself.
        controller.OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA,
                                            CPlayerStatusController::CMD_SHOW_CONFIRM, c.command));
        EXPECT_EQ(c.command, tree.panel->GetConfirmControl()->GetNotifyBinding(6).anValues[2]);
        EXPECT_EQ(c.text, tree.panel->GetTextView()->GetText());
        EXPECT_EQ(c.labels, tree.Labels());
    }
    // Without a player the panel is left alone.
    source.hasPlayer = false;
    controller.OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA,
                                        CPlayerStatusController::CMD_SHOW_CONFIRM, 0x60009));
    EXPECT_EQ(0x12345, tree.panel->GetConfirmControl()->GetNotifyBinding(6).anValues[2]);
}

// Binding 39 puts command 0x60009 into value 2 of the button's entry 6, the value that the
// confirmation (binding 5) reads: the click fills the confirm panel for request 3114.
TEST_F(PlayerStatusControllerTest, TheChoiceButtonConfirmsCommand60009)
{
    CConfirmPanelInTree tree;
    ASSERT_NE(nullptr, tree.panel);
    // Destroyed at the end with the caption the refresh gives it.
    auto* button = new CUITextButton();
    g_UIControllerManager.Bind(39, button);
    button->SetNotifyBindingId(6, 5);
    Refresh(39);
    // Taken by value: the button is destroyed below, before the entry is handed to the controller
    // as the click.
    const CUIElement::S_BINDING_ENTRY entry = button->GetNotifyBinding(6);
    EXPECT_EQ(CPlayerStatusController::CMD_REQUEST_3114, entry.anValues[2]);
    EXPECT_EQ(L"t3:369", std::wstring(button->GetCaptionText()));
    // The registry keeps the pointer, so the control must leave it before Destroy ends the
    // control's life.
    g_UIControllerManager.GetRegistry().RemoveControl(button);
    button->Destroy();
    controller.OnBoundControl(entry);
    const CUIElement::S_BINDING_ENTRY confirm = tree.panel->GetConfirmControl()->GetNotifyBinding(6);
    EXPECT_EQ(0x60009, confirm.anValues[2]);
    EXPECT_EQ(L"t3:809", tree.panel->GetTextView()->GetText());
    // The confirm control hands the command back to the controller, which sends request 3114.
    EXPECT_EQ(6, confirm.nBindingId);
    s_Requests.clear();
    controller.OnBoundControl(confirm);
    ASSERT_EQ(1u, s_Requests.size());
    EXPECT_EQ(3114, s_Requests[0].msg.nSubId);
}

// Bindings 10 and 11 show the player's conditions of the second and the first kind in a bound
// condition grid (type code 29); a plain slot grid (type code 23) is left as it is.
TEST_F(PlayerStatusControllerTest, TheConditionGridsShowTheConditionsOfTheirKind)
{
    // Pairs of effect id and kind. Id 9999 below has no kind here and must appear in neither grid,
    // and the ids of one kind keep the order of the player's list: 3001 before 3003.
    source.skills.kinds = {{3001, 2}, {3002, 1}, {3003, 2}};
    const int32_t ids[] = {3001, 3002, 9999, 3003};
    for (int i = 0; i < 4; ++i) {
        source.player.Conditions.aEntries[i].nEffectId = ids[i];
        source.player.Conditions.aEntries[i].fValue = 12.0f;
    }
    source.player.Conditions.nCount = 4;
    const struct {
        int32_t binding, typeCode;
        std::vector<int32_t> shown;
    } cases[] = {{10, 29, {3001, 3003}}, {11, 29, {3002}}, {10, 23, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding * 100 + c.typeCode);
        auto* grid = new CStatusGrid(c.typeCode);
        ASSERT_TRUE(grid->Create(6, 6, 0, 0));
        grid->HideAllCells();
        g_UIControllerManager.Bind(c.binding, grid);
        Refresh(c.binding);
        EXPECT_EQ(c.shown, grid->ShownIds());
        g_UIControllerManager.GetRegistry().RemoveControl(grid);
        grid->Destroy();
    }
}

TEST_F(PlayerStatusControllerTest, AnUnchangedGreetingSendsNothingAndAChangedOneSendsRequest3098)
{
    auto* edit = new CUIEditBox();
    edit->Create(40);
    // OnBoundControl gets no pointer to the edit box, only the class code and id in the entry's
    // values 0 and 1, so the box has to be registered for the controller to find it.
    g_RootTask.Register(edit);
    auto* view = controls.Bind(64, new CUITextButton());
    auto* button = controls.Bind(66, new CUITextButton());
    edit->SetEditText(L"hello");
    controller.FindPlayer();
    CUIElement::S_BINDING_ENTRY entry{};
    entry.nBindingId = 3;
    entry.anValues[0] = edit->GetClassCode();
    entry.anValues[1] = edit->GetId();
    controller.OnBoundControl(entry);
    EXPECT_TRUE(s_Requests.empty());
    EXPECT_FALSE(view->IsDisabled());
    EXPECT_FALSE(button->IsDisabled());

    edit->SetEditText(L"new words");
    controller.OnBoundControl(entry);
    ASSERT_EQ(1u, s_Requests.size());
    const S_TASK_MESSAGE& m = s_Requests[0].msg;
    EXPECT_EQ(TASK_KIND_DATA, m.nKind);
    EXPECT_EQ(3098, m.nSubId);
    EXPECT_EQ(kTaskClassWindowController, m.anParam[0]);
    EXPECT_EQ(0x50002, m.anParam[1]);
    EXPECT_EQ(0x60007, m.anParam[2]);
    EXPECT_EQ(1, m.anParam[3]);
    EXPECT_EQ(1, s_Requests[0].nCount);
    EXPECT_EQ(L"new words", s_Requests[0].text);
    EXPECT_TRUE(view->IsDisabled());
    EXPECT_TRUE(button->IsDisabled());
    // Out of the root task first, which would otherwise keep the address of a deleted box.
    g_RootTask.Unregister(edit);
    delete edit;
}

TEST_F(PlayerStatusControllerTest, TheNameCacheKeepsAtMostEightUnitsOfALongName)
{
    const std::wstring longName(30, L'N');
    source.player.pszName = longName.c_str();
    auto* label = controls.Bind(0, new CUILabel());
    controller.FindPlayer();
    controller.RefreshAll();
    EXPECT_EQ(longName, label->GetText());
    EXPECT_EQ(std::wstring(8, L'N'), controller.GetNameCache());
    // From now on RefreshAll leaves the name alone.
    label->SetText(L"x");
    controller.RefreshAll();
    EXPECT_EQ(L"x", std::wstring(label->GetText()));
}

TEST_F(PlayerStatusControllerTest, RefreshAllNotifiesBindingFiveBeforeFour)
{
    source.player.nGauge1 = 40;
    source.player.nGauge1Max = 50;
    source.player.nGauge2 = 7;
    source.player.nGauge2Max = 9;
    // One label is bound under both ids, so the later of the two notifications decides what it
    // shows and the order can be read from the label.
    auto* shared = controls.Bind(5, new CUINumberLabel());
    g_UIControllerManager.Bind(4, shared);
    controller.FindPlayer();
    controller.RefreshAll();
    // Binding 4's pair display came last and holds the label.
    EXPECT_TRUE(shared->IsPairShown());
    EXPECT_EQ(std::wstring::npos, std::wstring(shared->GetText()).find(L"t3:1114"));
    EXPECT_NEAR(7.0, shared->GetNumber(), 1e-9);
    EXPECT_NEAR(9.0, shared->GetSecondNumber(), 1e-9);
}

// The frame update fills the status card and prints nothing on the standard output.
TEST_F(PlayerStatusControllerTest, TheFrameUpdateFillsTheCardQuietly)
{
    source.player.nGauge1 = 40;
    source.player.nGauge1Max = 50;
    auto* first = controls.Bind(3, new CUINumberLabel());
    testing::internal::CaptureStdout();
    // UpdateState finds the player itself, as no FindPlayer comes before it, and the second call
    // must read the gauge anew to reach 30.
    controller.UpdateState();
    source.player.nGauge1 = 30;
    controller.UpdateState();
    // Anything still in the stdio buffer must be pushed out before the capture is read, or it
    // would be missed.
    std::fflush(stdout);
    EXPECT_EQ(std::string(), testing::internal::GetCapturedStdout());
    EXPECT_NEAR(30.0, first->GetNumber(), 1e-9);
}

TEST_F(PlayerStatusControllerTest, AccessorsAnswerTheirDefaultsWithoutAPlayer)
{
    source.hasPlayer = false;
    controller.FindPlayer();
    EXPECT_EQ(-1, controller.GetPartyMode());
    EXPECT_EQ(0, controller.GetPlayerId());
    EXPECT_EQ(nullptr, controller.GetPlayerName());
    EXPECT_EQ(0.0f, controller.GetPlayerByte46());
    // The lookup is repeated after the fields are set, since the accessors answer for the player
    // that FindPlayer found.
    source.hasPlayer = true;
    source.player.nPartyMode = 2;
    source.player.uStateWord = 0x100;
    controller.FindPlayer();
    EXPECT_EQ(2, controller.GetPartyMode());
    EXPECT_TRUE(controller.GetPlayerState1());
    EXPECT_EQ(5, controller.GetPlayerId());
}

// The map number is the global location code's bits 20 and up, the area index its low 14 bits;
// both answer without a player.
TEST_F(PlayerStatusControllerTest, TheCurrentMapIdIsTheLocationCodeShiftedRightByTwenty)
{
    // 0x12345678 splits into map 0x123 and area 0x1678, the low 14 bits of 0x5678. Bits 14 to 19
    // belong to neither: 0x000FFFFF is map 0, area 0x3FFF. 0xFFF00002 has the top bit set and must
    // give 0xFFF, so the shift has to work on an unsigned value, as a signed one would carry the
    // sign down.
    struct Case {
        uint32_t code;
        uint32_t map;
        int32_t area;
    };
    const Case cases[] = {
        {0x00000000u, 0u, 0},         {0x00100000u, 1u, 0},      {0x00103FFFu, 1u, 0x3FFF},
        {0x000FFFFFu, 0u, 0x3FFF},    {0x12345678u, 0x123u, 0x1678}, {0x0C804001u, 0xC8u, 1},
        {0xFFF00002u, 0xFFFu, 2},
    };
    for (bool withPlayer : {false, true}) {
        source.hasPlayer = withPlayer;
        // A decoy: taken from the player, the map would be 0x7FF, which no case expects.
        source.player.nLocationCode = 0x7FF00000;
        controller.FindPlayer();
        for (const Case& c : cases) {
            source.location = static_cast<int32_t>(c.code);
            EXPECT_EQ(c.map, controller.GetCurrentMapId()) << std::hex << c.code;
            EXPECT_EQ(c.area, controller.GetCurrentAreaIndex()) << std::hex << c.code;
        }
    }
}

// The rank announcement: text 472 with the rank as an information, the rank label, picture 1856
// over the screen and then sound 120.
TEST_F(PlayerStatusControllerTest, TheRankAnnouncementShowsItsPictureAndPlaysItsSound)
{
    source.player.nRank = 12;
    auto* rank = controls.Bind(1, new CUINumberLabel());
    controller.FindPlayer();
    controller.OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, CPlayerStatusController::CMD_ANNOUNCE_RANK));
    ASSERT_EQ(1u, services.messages.size());
    EXPECT_EQ(1, services.messages[0].first);
    EXPECT_EQ(W("t3:472 12"), services.messages[0].second);
    EXPECT_NEAR(12.0, rank->GetNumber(), 1e-9);
    EXPECT_EQ(std::vector<int32_t>{1856}, source.images);
    EXPECT_EQ(std::vector<int>{120}, services.sounds);
}

TEST_F(PlayerStatusControllerTest, SelectSelfSelectsTheOwnPlayerUnlessItIsTheTarget)
{
    CUIElement::S_BINDING_ENTRY entry{};
    entry.nBindingId = 4;
    controller.FindPlayer();
    controller.OnBoundControl(entry);
    EXPECT_EQ(5, source.selected);
    // Reset to 0, so that 0 at the end shows SelectTarget was not called when player 5 already is
    // the target.
    source.selected = 0;
    source.targetId = 5;
    controller.OnBoundControl(entry);
    EXPECT_EQ(0, source.selected);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
