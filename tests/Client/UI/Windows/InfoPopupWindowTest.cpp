// The info popup hub: prompts built from the record (choice strings cut on a copy, at most
// eight buttons), rotating ids, the requests its answers send, the pending answer sent once,
// and failed replies reported as system messages.
#include "Client/Base/EventBus.h"
#include "Client/Base/RequestBlock.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupWindow.h"
#include "MenuTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Feeds the hub from public fields, so a test sets what the next prompt or answer will read. The
// pointers it returns point into these strings and last only until the field is assigned again.
class CFakeSource : public IInfoPopupSource {
public:
    const wchar_t* GetPromptText() override { return prompt.c_str(); }
    const wchar_t* GetChoiceString() override { return hasChoices ? choices.c_str() : nullptr; }
    // Reading the answer also clears it, so a second take gives 0. The pending-answer test depends
    // on this to see 42 first and 0 after it.
    int32_t TakePendingAnswer() override
    {
        const int32_t a = pending;
        pending = 0;
        return a;
    }
    bool IsNoticeQueueActive() override { return active; }
    void AdvanceNoticeQueue() override { ++advances; }
    CInfoPopupContent* CreateContent(int, int32_t) override { return nullptr; }

    std::wstring prompt = L"question";
    std::wstring choices;
    bool hasChoices = true;
    int32_t pending = 0;
    bool active = false;
    int advances = 0;
};

class CMessageServices : public CTestServices {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        messages.push_back(kind);
        return 1;
    }
    std::vector<int> messages;
};

// The router keeps the request's parameter word 1 as it arrives.
std::vector<TaskPayloadWord> s_RequestValues;
// A free function has no fixture to reach, so it writes to a vector at file level, which SetUp
// empties for each test. The value -1 marks a message that came without a request block.
void RecordRequest(const S_TASK_MESSAGE& msg)
{
    const CRequestBlock* block = RequestBlockOf(msg);
    s_RequestValues.push_back(block != nullptr ? block->Word(1) : -1);
}

class InfoPopupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table must reach past entry 272, because the OK button's caption is read from there.
        ASSERT_TRUE(LoadTestTable(1, 300, {}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        previous = SetInfoPopupSource(&source);
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        hub = new CInfoPopupWindow();
        root->AddChild(hub);
        hub->Show();
        hub->Init();
        s_RequestValues.clear();
        router.onMessage = &RecordRequest;
    }
    // The hub is destroyed before its parent. The earlier source is put back because the fake is a
    // member of the fixture and dies with it.
    void TearDown() override
    {
        hub->Destroy();
        root->Destroy();
        delete hub;
        g_EventBus.Clear();
        SetInfoPopupSource(previous);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
    }
    // Calls the hub's handler directly, without the task queue. The result of a reply travels in
    // parameter 6, where 1 means success.
    int Send(int32_t command, TaskPayloadWord w0 = 0, TaskPayloadWord result = 0)
    {
        S_TASK_MESSAGE msg(kTaskInfoPopup, TASK_KIND_DATA, command, w0);
        msg.anParam[6] = result;
        return hub->HandleMessage(msg);
    }
    // Gives null both when no prompt is open and when the current one is not a message box, so one
    // null check in a test covers both.
    CUIMessageBox* Prompt() const { return dynamic_cast<CUIMessageBox*>(hub->GetCurrentPrompt()); }

    CMessageServices services;
    CFakeSource source;
    IInfoPopupSource* previous = nullptr;
    CRecordingElement* root = nullptr;
    CInfoPopupWindow* hub = nullptr;
    CTaskProbe router{kTaskRequestRouter};
    CTaskProbe hud{kTaskHudTargetPanel};
};

TEST_F(InfoPopupWindowTest, ChoiceStringsBecomeButtonsCutOnACopy)
{
    struct S_CASE {
        const wchar_t* choices;
        std::vector<std::wstring> buttons;
    };
    // The empty string still makes one button, with an empty caption. Of the ten choices the last
    // two are dropped, as eight is the limit.
    const S_CASE cases[] = {
        {L"yes", {L"yes"}},
        {L"", {L""}},
        {L"a|b|c", {L"a", L"b", L"c"}},
        {L"1|2|3|4|5|6|7|8|9|10", {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.choices, c.choices + wcslen(c.choices)));
        source.choices = c.choices;
        g_EventBus.Fire(kEventPromptChoices, 0);
        CUIMessageBox* box = Prompt();
        ASSERT_NE(nullptr, box);
        // An id is a rotating number times 8 plus a base, so only the remainder stays the same
        // from case to case: 11 % 8 = 3, while the plain prompt's base 10 would give 2.
        EXPECT_EQ(3, box->GetId() % 8); // base 11: a choice box
        ASSERT_EQ(static_cast<int>(c.buttons.size()), box->GetDescription().nButtonCount);
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(c.buttons[i], std::wstring(box->GetButton(static_cast<int>(i))->GetCaptionText()));
            // All choice buttons send the same command. Which one was pressed arrives separately
            // in word 0, as the answer test below shows.
            EXPECT_EQ(0x40012, box->GetDescription().aCommands[i].nSubId);
        }
        // The record's own string is left whole.
        EXPECT_EQ(std::wstring(c.choices), source.choices);
    }
}

TEST_F(InfoPopupWindowTest, APlainPromptHasOneOkButtonThatAdvancesTheQueue)
{
    g_EventBus.Fire(kEventPromptMessage, 0);
    CUIMessageBox* box = Prompt();
    ASSERT_NE(nullptr, box);
    // The rotating number is 1 for a new hub's first prompt, which gives 18.
    EXPECT_EQ(1 * 8 + 10, box->GetId());
    ASSERT_EQ(1, box->GetButtonCount());
    EXPECT_EQ(std::wstring(L"t1:272"), box->GetButton(0)->GetCaptionText());
    EXPECT_EQ(0x40011, box->GetDescription().aCommands[0].nSubId);
    Send(0x40011);
    EXPECT_EQ(nullptr, hub->GetCurrentPrompt());
    EXPECT_EQ(1, source.advances);
    EXPECT_EQ(1, hud.Count(0x5004C));
}

TEST_F(InfoPopupWindowTest, ThePendingAnswerIsSentOnceAndOnlyWhileTheQueueIsActive)
{
    source.pending = 42;
    g_EventBus.Fire(kEventPromptMessage, 0);
    Send(0x40021);
    EXPECT_NE(nullptr, hub->GetCurrentPrompt()); // inactive: nothing happens
    EXPECT_TRUE(router.received.empty());
    source.active = true;
    Send(0x40021);
    EXPECT_EQ(nullptr, hub->GetCurrentPrompt());
    // The answer was taken by the send before, yet this one still goes out, now with the value 0.
    // That is why two requests arrive, and "once" refers to the 42.
    Send(0x40021);
    ASSERT_EQ(2u, router.received.size());
    EXPECT_EQ(0x3C0E, router.received[0].nSubId);
    EXPECT_EQ(0x4002A, router.received[0].anParam[2]);
    EXPECT_EQ((std::vector<TaskPayloadWord>{42, 0}), s_RequestValues);
}

TEST_F(InfoPopupWindowTest, AnAnswerBecomesARequestWithTheChosenButtonPlusOne)
{
    source.choices = L"a|b";
    g_EventBus.Fire(kEventPromptChoices, 0);
    // Button indices count from 0 and the request's value from 1, so index 1 goes out as 2.
    Send(0x40012, 1);
    ASSERT_EQ(1u, router.received.size());
    EXPECT_EQ(0x3C0B, router.received[0].nSubId);
    EXPECT_EQ(6, router.received[0].anParam[0]);
    EXPECT_EQ(9, router.received[0].anParam[1]);
    // The command under which the reply comes back to the hub; the last test delivers such a reply
    // by hand.
    EXPECT_EQ(0x40024, router.received[0].anParam[2]);
    EXPECT_EQ(2, s_RequestValues[0]);
    EXPECT_EQ(nullptr, hub->GetCurrentPrompt());
}

TEST_F(InfoPopupWindowTest, TheThirteenthPromptReusesTheFirstId)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 13; ++i) {
        g_EventBus.Fire(kEventPromptMessage, 0);
        ASSERT_NE(nullptr, hub->GetCurrentPrompt());
        ids.push_back(hub->GetCurrentPrompt()->GetId());
    }
    // The rotating number has twelve values. With base 10 the ids are 18, 26 and so on, and the
    // bound of 105 keeps the number at 11 or less, since 12 * 8 + 10 would be 106.
    EXPECT_EQ(ids[0], ids[12]);
    for (int i = 1; i < 12; ++i)
        EXPECT_NE(ids[0], ids[i]);
    for (int32_t id : ids) {
        EXPECT_GE(id, 10);
        EXPECT_LE(id, 105);
    }
}

TEST_F(InfoPopupWindowTest, AFailedReplyIsASystemMessageAndSuccessIsSilent)
{
    Send(0x40024, 0, 1);
    EXPECT_TRUE(services.messages.empty());
    // Any result but success counts as a failure here: 5 is reported, while the 1 above left the
    // list empty.
    Send(0x40026, 0, 5);
    EXPECT_EQ(1u, services.messages.size());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
