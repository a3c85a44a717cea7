// The macro controller in the real hub: the macro store's bounded fields, the line player with a
// manual clock and a chat panel stand-in at (9, 0x30009) that keeps every played line, the slot
// table's pages and slot numbers, and the messages of assigning and clearing slots.
#include "../../UIManagerTestSupport.h"
#include "../ControllerTestSupport.h"

#include "Client/Base/GameClock.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Windows/Macro/MacroController.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// A task at an address that keeps the text of every command it receives.
class CTextProbe : public CTaskNode {
public:
    // Registering in the constructor means a probe receives commands from its declaration on and
    // stops when it goes out of scope. The `chat` member therefore listens for the whole life of
    // the fixture, while a probe local to a test is gone before `TearDown` runs.
    explicit CTextProbe(S_TASK_ADDRESS address) : CTaskNode(address.nClassCode, address.nId) { g_RootTask.Register(this); }
    ~CTextProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // The first payload word is read as a text pointer only under sub id 0x5007C; for other
        // sub ids, or a null pointer, an empty string is kept. Copying into a `std::wstring` keeps
        // the record readable after the sender's buffer has changed or gone.
        const auto* text = reinterpret_cast<const wchar_t*>(msg.anParam[0]);
        received.push_back({msg.nSubId, msg.nSubId == 0x5007C && text ? text : L""});
        return 1;
    }
    std::vector<std::pair<int32_t, std::wstring>> received;
};

class MacroController : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        // Table 1: "/" starts commands; list 206 and 207 name the words a macro may not send.
        std::vector<std::u16string> texts1(300, u"");
        texts1[165] = u"/";
        tools::TextTableSpec spec1 = tools::MakeTextTableSpec(1, texts1);
        // A list entry is the index of its first string and a count, so the index must be taken
        // before the strings are pushed. If the table holds N strings here, list 206 covers N and
        // N+1, and list 207 starts at N+2 with one word.
        spec1.entries[206] = {static_cast<uint16_t>(spec1.strings.size()), 2};
        spec1.strings.push_back(u"quit");
        spec1.strings.push_back(u"exit");
        spec1.entries[207] = {static_cast<uint16_t>(spec1.strings.size()), 1};
        spec1.strings.push_back(u"logout");
        ASSERT_TRUE(LoadTextTableImage(1, tools::WriteTextTable(spec1)));
        // Table 3: "t3:n", the slot messages with their argument, and the two characters a macro
        // line may not start with.
        std::vector<std::u16string> texts3;
        for (int i = 0; i < 1500; ++i)
            texts3.push_back(ToU16("t3:" + std::to_string(i)));
        texts3[686] = u"#;";
        // These two texts take the macro's name as their argument, so assigning a macro named
        // "Two" gives "t3:1237 Two" and clearing it gives "t3:1238 Two".
        for (int i : {1237, 1238})
            texts3[i] += u" %s";
        for (int i : {1419, 1420})
            texts3[i] += u" %d";
        ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts3))));
        SetUIServices(&messages);
        // The macros and the saved page are static and outlive the controller, so values left by
        // an earlier test are wiped here. The saved page must be reset before `Activate`, which
        // reads it to choose the first page.
        for (int i = 0; i < CMacroController::kMacroCount; ++i)
            CMacroController::SetMacro(i, nullptr, nullptr, 0, 0);
        CMacroController::SetSavedPage(0);
        SetAppTimeMs(1000);
        // The factory has to be in place before `RegisterControllers`, because the lookup below
        // expects a controller made by it. `TearDown` repeats the two calls with a null factory.
        g_UIControllerManager.RegisterControllerFactory(kTaskMacroController.nId, MakeMacroController);
        g_UIControllerManager.RegisterControllers();
        controller = dynamic_cast<CMacroController*>(g_UIControllerManager.GetController(kTaskMacroController.nId));
        ASSERT_NE(nullptr, controller);
        controller->Activate();
        // Cleared after `Activate`, so that the exact comparisons of messages and sounds in the
        // tests see only what the tests themselves cause.
        messages.messages.clear();
        messages.sounds.clear();
    }
    void TearDown() override
    {
        bound.Clear();
        g_UIManager.SetHudRoot(nullptr);
        g_UIControllerManager.RegisterControllerFactory(kTaskMacroController.nId, nullptr);
        g_UIControllerManager.RegisterControllers();
        CMacroController::SetSavedPage(0);
        UnloadTextTable1();
        UnloadTextTable3();
        UIManagerFixture::TearDown();
    }

    void Command(int32_t code, TaskPayloadWord w0, TaskPayloadWord w1 = 0)
    {
        controller->HandleMessage(S_TASK_MESSAGE(kTaskMacroController, TASK_KIND_DATA, code, w0, w1));
    }
    // Calls the controller's binding handler directly, without a control or a message in between.
    // The parameters after the number land in value slots 2 and 3, and the rest of the entry stays
    // zero.
    void Entry(int32_t n, int32_t value2 = 0, int32_t value3 = 0)
    {
        CUIElement::S_BINDING_ENTRY entry = {};
        entry.nBindingId = CMacroController::Binding(n);
        entry.anValues[2] = value2;
        entry.anValues[3] = value3;
        controller->OnBoundControl(entry);
    }
    // One frame after ms milliseconds.
    void Frame(uint32_t ms)
    {
        // The clock moves before the update, so the controller sees the new time in the same
        // frame. `SetUp` starts it at 1000, which makes the first `Frame(1)` run at 1001.
        SetAppTimeMs(GetAppTimeMs() + ms);
        controller->UpdateState();
    }
    // Takes the text of everything the chat probe received, whatever its sub id. A command other
    // than a played line would appear as an empty string, so the line counts in the tests also
    // rule out stray commands.
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> out;
        for (const auto& r : chat.received)
            out.push_back(r.second);
        return out;
    }
    static void Define(int index, std::vector<const wchar_t*> lines, const wchar_t* name = L"M")
    {
        // The index counts from zero, while CMD_USE_MACRO takes a number from one: the macro
        // defined at index 4 is started with 5.
        CMacroController::SetMacro(index, name, lines.data(), static_cast<int>(lines.size()), 3);
    }

    CMessageServices messages;
    CBoundControls bound;
    CMacroController* controller = nullptr;
    CTextProbe chat{kTaskHudTextPanel};
};

TEST_F(MacroController, WaitAboveSixtyWaitsSixtySecondsAndWaitZeroPlaysOnTheNextFrame)
{
    Define(0, {L"/wait 100", L"after a minute", L"/wait 0", L"next frame"});
    Command(CMacroController::CMD_USE_MACRO, 1);
    Frame(1);
    ASSERT_EQ(std::vector<std::wstring>{L"/wait 100"}, Lines());
    // The chat panel turns the slash command into the controller's command.
    Command(CMacroController::CMD_WAIT, 100);
    // The wait is given in seconds and capped at 60, so 100 becomes 60 x 1000 = 60000 ms.
    EXPECT_EQ(60000, controller->GetWaitMs());
    // The wait began at 1001. This frame runs at 61001, exactly 60000 ms later, and still plays
    // nothing; the frame at 61002 plays the next line. The wait ends only once more than its
    // length has passed.
    Frame(60000);
    EXPECT_EQ(1u, Lines().size());
    Frame(1);
    ASSERT_EQ(2u, Lines().size());
    EXPECT_EQ(L"after a minute", Lines()[1]);
    // This frame plays the third line, "/wait 0", as plain text. The command sent after it stands
    // for the chat panel's answer, and the following frame already plays line four.
    Frame(1);
    Command(CMacroController::CMD_WAIT, 0);
    Frame(1);
    ASSERT_EQ(4u, Lines().size());
    EXPECT_EQ(L"next frame", Lines()[3]);
    // The fifth line is empty: one more step and the macro is done.
    Frame(1);
    EXPECT_EQ(4u, Lines().size());
    EXPECT_EQ(CMacroController::kIdleLine, controller->GetRunningLine());
}

TEST_F(MacroController, RefusedAndEmptyLinesPlayNothingAndTheNextStepPlaysTheFollowingLine)
{
    // A command is refused by its word alone, so "/quit now" is stopped although an argument
    // follows. The same word without the slash, "logout", is ordinary chat and is played.
    const struct {
        const wchar_t* line;
        bool played;
    } cases[] = {
        {L"", false},         {L"#note", false},   {L";note", false},   {L"/logout", false},
        {L"/quit now", false}, {L"/exit", false},   {L"/say hi", true},  {L"logout", true},
        {L"hello", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + std::wcslen(c.line)));
        chat.received.clear();
        Define(4, {c.line, L"second"});
        // Starting the macro again begins at its first line, even though the pass before ended
        // after only two steps.
        Command(CMacroController::CMD_USE_MACRO, 5);
        Frame(1);
        EXPECT_EQ(c.played ? std::vector<std::wstring>{c.line} : std::vector<std::wstring>{}, Lines());
        // A refused or empty line still uses up its own frame: "second" comes on the second frame
        // in all the cases, not on the first in place of the skipped line.
        Frame(1);
        ASSERT_FALSE(Lines().empty());
        EXPECT_EQ(L"second", Lines().back());
    }
}

TEST_F(MacroController, MacroNumbersOutsideOneToHundredStartNothing)
{
    // 0 and 101 lie just outside the valid numbers 1 to 100, and -1 covers a negative number.
    for (int32_t number : {0, 101, -1}) {
        Command(CMacroController::CMD_USE_MACRO, number);
        EXPECT_EQ(CMacroController::kIdleLine, controller->GetRunningLine()) << number;
    }
}

TEST_F(MacroController, NamesAndLinesAreCutAndTerminated)
{
    const std::wstring longLine(200, L'x');
    const wchar_t* lines[] = {longLine.c_str()};
    CMacroController::SetMacro(9, L"ABCDEFGHIJKL", lines, 1, 7);
    const S_MACRO* macro = CMacroController::GetMacro(9);
    EXPECT_STREQ(L"ABCDEFGH", macro->szName);
    EXPECT_EQ(std::wstring(128, L'x'), macro->aszLines[0]);
    EXPECT_EQ(7, macro->nIcon);
    // Unlike the numbers of CMD_USE_MACRO, these are indexes from 0 to 99, so 100 is already out
    // of range and gives null.
    EXPECT_EQ(nullptr, CMacroController::GetMacro(100));
    EXPECT_EQ(nullptr, CMacroController::GetMacro(-1));
}

TEST_F(MacroController, ASavedPageOfZeroStartsOnPageOneAndSlotsStayInTheTable)
{
    // Activation shows page 1 for a saved 0 but does not write the 1 back.
    EXPECT_EQ(0, CMacroController::GetSavedPage());
    EXPECT_EQ(1, controller->GetPage());
    Define(2, {L"hi"}, L"Two");
    Command(CMacroController::CMD_PUT_IN_FREE, 0, 2);
    // `GetSlotAt` takes an index into the whole table and `GetSlot` a position on the current
    // page. On page 1 the two agree.
    EXPECT_EQ(2, controller->GetSlotAt(0));
    EXPECT_EQ(2, controller->GetSlot(0));
    Command(CMacroController::CMD_CLEAR_SLOT, 0, 0);
    EXPECT_EQ(CMacroController::kEmptySlot, controller->GetSlotAt(0));
    EXPECT_EQ((std::vector<std::pair<int, std::wstring>>{{1, L"t3:1237 Two"}, {1, L"t3:1238 Two"}}), messages.messages);
}

TEST_F(MacroController, SlotNumbersOutsideTheirRangeAreIgnored)
{
    // Only macro index 5 is stored, in the first free slot. The indexes 100 and -1 name no macro
    // and must not use up slot 1.
    Command(CMacroController::CMD_PUT_IN_FREE, 0, 5);
    Command(CMacroController::CMD_PUT_IN_FREE, 0, 100);
    Command(CMacroController::CMD_PUT_IN_FREE, 0, -1);
    ASSERT_EQ(5, controller->GetSlotAt(0));
    EXPECT_EQ(CMacroController::kEmptySlot, controller->GetSlotAt(1));
    messages.messages.clear();
    messages.sounds.clear();
    // Positions on a page run from 0 to 9. On page 1 a position of 10 would reach the first slot
    // of page 2 if it were simply added to the page's start, so it has to be refused before any
    // lookup.
    for (int32_t slot : {-1, 10, -10}) {
        Command(CMacroController::CMD_CLEAR_SLOT, 0, slot);
        Command(CMacroController::CMD_RUN_SLOT, 0, slot);
        EXPECT_EQ(CMacroController::kEmptySlot, controller->GetSlot(slot)) << slot;
    }
    EXPECT_EQ(5, controller->GetSlotAt(0));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.sounds.empty());
}

TEST_F(MacroController, PagesWrapBetweenOneAndTenAndAreSaved)
{
    // Binding 0x07 steps one page back, from 1 round to 10, and 0x08 one page forward, from 10
    // round to 1. Both save the new page.
    Entry(0x07);
    EXPECT_EQ(10, controller->GetPage());
    EXPECT_EQ(10, CMacroController::GetSavedPage());
    Entry(0x08);
    EXPECT_EQ(1, controller->GetPage());
    EXPECT_EQ(1, CMacroController::GetSavedPage());
    // "macroset" changes the page but not the saved one.
    Command(CMacroController::CMD_SET_PAGE, 4);
    EXPECT_EQ(4, controller->GetPage());
    EXPECT_EQ(1, CMacroController::GetSavedPage());
    Command(CMacroController::CMD_SET_PAGE, 11);
    EXPECT_EQ(4, controller->GetPage());
    // The next activation starts on the saved page.
    controller->Activate();
    EXPECT_EQ(1, controller->GetPage());
}

TEST_F(MacroController, APageLabelBoundToTheBarShowsTheCurrentPage)
{
    auto* label = bound.Bind(CMacroController::Binding(0), new CUINumberLabel());
    label->SetTypeCode(8);
    // The label is bound before the page changes, so the 10 read back shows that paging refreshes
    // bound controls.
    Entry(0x07);
    S_TASK_MESSAGE value;
    label->GetValue(value);
    EXPECT_EQ(10, static_cast<int32_t>(value.anParam[0]));
}

TEST_F(MacroController, WithEveryOneHundredSlotsFilledTheFirstFreeSlotIsNowhere)
{
    // The free slots are filled in table order, so slot i receives macro i and slot 99 ends with
    // macro 99. The page follows the slot just filled: 99 / 10 + 1 = 10.
    for (int i = 0; i < CMacroController::kSlotCount; ++i)
        Command(CMacroController::CMD_PUT_IN_FREE, 0, i % CMacroController::kMacroCount);
    EXPECT_EQ(99, controller->GetSlotAt(99));
    EXPECT_EQ(10, controller->GetPage());
    messages.messages.clear();
    messages.sounds.clear();
    // With no free slot the command leaves the table as it was and gives neither message nor
    // sound.
    Command(CMacroController::CMD_PUT_IN_FREE, 0, 7);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.sounds.empty());
    EXPECT_EQ(0, controller->GetSlotAt(0));
}

TEST_F(MacroController, ASlotRunsOnlyWithTheSlotPanelAndAnEmptySlotStartsNothing)
{
    Define(0, {L"first"});
    Command(CMacroController::CMD_PUT_IN_FREE, 0, 0);
    messages.sounds.clear();
    // Without the slot panel and the in-game interface nothing happens.
    Command(CMacroController::CMD_USE_SLOT, 1);
    EXPECT_TRUE(messages.sounds.empty());
    EXPECT_EQ(CMacroController::kIdleLine, controller->GetRunningLine());

    // The probe only has to exist at the slot panel's address. Together with the HUD root set
    // below it meets the condition that failed above.
    CTextProbe slotPanel{kTaskHudMacroSlotPanel};
    g_UIManager.SetHudRoot(&manager);
    // Slot numbers count from 1 here, so 3 is the empty slot at index 2. The sound is played
    // although no macro starts.
    Command(CMacroController::CMD_USE_SLOT, 3);
    EXPECT_EQ(std::vector<int>{101}, messages.sounds);
    EXPECT_EQ(CMacroController::kIdleLine, controller->GetRunningLine());
    Command(CMacroController::CMD_USE_SLOT, 1);
    EXPECT_EQ(1, controller->GetRunningLine());
    EXPECT_EQ(0, controller->GetRunningMacro());
    Frame(1);
    EXPECT_EQ(std::vector<std::wstring>{L"first"}, Lines());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
