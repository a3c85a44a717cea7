// The make panel over the program's own make source: its choices and the name panel reach the make
// actor's look through the character preview task (a fake preview source holds the actor).
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakePanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"
#include "Client/UI/Windows/CharacterMake/ChoiceGridPage.h"
#include "Client/UI/Windows/CharacterMake/LookChoiceWindow.h"
#include "Client/UI/Windows/CharacterMake/NamePanel.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "../CharacterPreview/FakePreviewSource.h"
#include "../MenuTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// A choice or a name entered in the make panel is followed all the way to the look of one actor
// held by a fake preview source. Commands go to the panel, which passes the change through the
// global character preview task to that source, and the tests read the result with Look or from
// the stored names. The source, the actor's look and the make actor's id are set before the panel
// is built, so its pages have an actor to read from.
constexpr uint32_t kMakeActor = 3;

class CharacterMakeLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(1, 430, {}));
        ASSERT_TRUE(LoadTestTable(2, 120, {}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        PostedQueueClear();
        // The preview task is global, so whatever an earlier test left in it is dropped before the
        // fake source goes in.
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        previous = SetCharacterPreviewSource(&source);
        source.characters = {kMakeActor};
        source.looks[kMakeActor] = {};
        source.looks[kMakeActor][LOOK_PART8] = 3;
        source.looks[kMakeActor][LOOK_PART8B] = 1;
        source.looks[kMakeActor][LOOK_COLOUR9] = 2;
        source.names[kMakeActor] = {L"Mora", L"Mora"};
        g_CharacterPreviewTask.SetMakeActorId(static_cast<int32_t>(kMakeActor));
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        panel = new CCharacterMakePanel();
        root->AddChild(panel);
        ASSERT_TRUE(panel->Build(true));
        panel->Show();
    }
    void TearDown() override
    {
        // The tree goes first, while the task, source, services and text tables it was built on
        // are still in place.
        root->Destroy();
        PostedQueueClear();
        g_CharacterPreviewTask.SetMakeActorId(0);
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        // The fake source is a member of the fixture and dies with it, so the global must not keep
        // pointing at it.
        SetCharacterPreviewSource(previous);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
        UnloadTextTable2();
    }
    // Hands the message straight to the element instead of posting it, so its effect can be
    // checked on the next line.
    void Command(CUIElement* target, int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0,
                 TaskPayloadWord w2 = 0)
    {
        target->HandleMessage(S_TASK_MESSAGE(target->GetAddress(), TASK_KIND_DATA, code, w0, w1, w2));
    }
    int32_t Look(int32_t field) { return source.looks[kMakeActor][field]; }

    CTestServices services;
    CFakePreviewSource source;
    ICharacterPreviewSource* previous = nullptr;
    CRecordingElement* root = nullptr;
    CCharacterMakePanel* panel = nullptr;
};

} // namespace

TEST_F(CharacterMakeLookTest, APageOpensOnTheActorsValueAndAChoiceChangesTheActor)
{
    Command(panel, MAKE_CMD_PAGE, 2);
    CChoiceGridPage* page = panel->GetChoiceList()->GetPage(2);
    // Look values count from 1 and entries from 0: the actor's value of 3 is entry 2, and clicking
    // cell 5 stores 6.
    EXPECT_EQ(2, page->GetSelectedEntry());
    page->GetCell(5)->Click();
    EXPECT_EQ(6, Look(LOOK_PART8));
    // Colour 9 refuses 13: entry 12 does not exist on its page, and a value out of range is kept out.
    Command(panel, MAKE_CMD_CHOICE, 4, 12, 1);
    EXPECT_EQ(2, Look(LOOK_COLOUR9));
    // Entry 10 stores 11, which shows that the page does take valid choices and that the refusal
    // before came from the value.
    Command(panel, MAKE_CMD_CHOICE, 4, 10, 1);
    EXPECT_EQ(11, Look(LOOK_COLOUR9));
}

TEST_F(CharacterMakeLookTest, TheNamePanelStoresTheNameAndTheBirthdayOnTheActor)
{
    Command(panel, MAKE_CMD_MENU, 9);
    CNamePanel* names = panel->GetNamePanel();
    ASSERT_TRUE(names->IsVisible());
    EXPECT_EQ(L"Mora", std::wstring(names->GetFamilyEdit()->GetEditText()));
    names->GetGivenEdit()->SetEditText(L"Tisk");
    names->GetMonthEdit()->SetInt(2);
    // The month change is sent by hand after SetInt, and before the day is filled in. Day 28
    // exists in February in any year.
    Command(names, MAKE_CMD_MONTH_CHANGED);
    names->GetDayEdit()->SetInt(28);
    names->GetOkButton()->Click();
    EXPECT_TRUE(names->IsOwnHidden());
    // Family and given name are stored joined in one string: the untouched "Mora" followed by the
    // new "Tisk".
    EXPECT_EQ(L"MoraTisk", source.names[kMakeActor].first);
    EXPECT_EQ(2, Look(LOOK_BIRTH_MONTH));
    EXPECT_EQ(28, Look(LOOK_BIRTH_DAY));
}

}  // namespace CALYXO_TEST_FILE
