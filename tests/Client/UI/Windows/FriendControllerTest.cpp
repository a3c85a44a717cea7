// The friend controller in the real hub, with a friend window the test binds under 0x50000 | n:
// adding a friend by name or as the target with its local refusals, the group change and the
// group renames from the window, the replies' texts and the notices it passes to the windows.
#include "../UIManagerTestSupport.h"
#include "FriendTestSupport.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Windows/Friend/Controller50008.h"
#include "Client/UI/Windows/Friend/FriendController.h"
#include "Client/UI/Windows/Friend/FriendGroupEditPanel.h"
#include "Client/UI/Windows/Friend/FriendListPanel.h"
#include "Client/UI/Windows/Friend/FriendWindow.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// The window is created with this id and Bound names it again in its entries; the two must agree
// for a notification to concern this window.
constexpr int32_t kWindowId = 0x7A01;

class FriendController : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        ASSERT_TRUE(LoadFriendTexts());
        SetUIServices(&messages);
        // The former source is kept for TearDown, because the new one is a member of this fixture.
        previous = SetFriendListSource(&source);
        // The controller subscribes when the table is built: from an empty bus, once.
        g_EventBus.Clear();
        // One factory serves both of the other ids, so the hub holds two CController50008 objects
        // next to the friend controller.
        hub.RegisterControllerFactory(kTaskFriendController.nId, MakeFriendController);
        hub.RegisterControllerFactory(kTaskController50008.nId, MakeController50008);
        hub.RegisterControllerFactory(kTaskController50016.nId, MakeController50008);
        hub.RegisterControllers();
        // The cast gives null if the hub has nothing, or another type, under this id; the first
        // test checks for that.
        controller = dynamic_cast<CFriendController*>(hub.GetController(kTaskFriendController.nId));
        window = new CFriendWindow(kTaskClassWindow, kWindowId);
        manager.AddChild(window);
        window->Build();
        window->Show();
        // All ids from 1 to 0x14 go to the same window, so any of those notifications can be
        // raised through Bound.
        for (int32_t n = 1; n <= 0x14; ++n)
            hub.Bind(CFriendController::Binding(n), window);
        // Binding notifies each id once, as the hub fills a newly bound control: the texts of
        // that first pass are not what the tests look at.
        messages.messages.clear();
        router.requests.clear();
    }
    void TearDown() override
    {
        // The window leaves the registry while the controllers still exist. After that the
        // factories of the whole id range are cleared and the table is built again, so that no
        // friend controller reaches the next test through the global hub.
        hub.GetRegistry().RemoveControl(window);
        for (int32_t id = UI_CONTROLLER_FIRST_ID; id <= UI_CONTROLLER_LAST_ID; ++id)
            hub.RegisterControllerFactory(id, nullptr);
        hub.RegisterControllers();
        SetFriendListSource(previous);
        // Drops the subscriptions made when the table was built; they would otherwise stay on the
        // global bus.
        g_EventBus.Clear();
        UnloadTextTable3();
        UIManagerFixture::TearDown();
    }

    // Hands the message straight to the controller, so its effects can be checked as soon as the
    // call returns. The result code of a reply travels in word 6, while w0 carries the argument of
    // a command, such as the address of a name.
    void Command(int32_t code, TaskPayloadWord result = 0, TaskPayloadWord w0 = 0)
    {
        S_TASK_MESSAGE msg(kTaskFriendController, TASK_KIND_DATA, code, w0);
        msg.anParam[6] = result;
        controller->HandleMessage(msg);
    }
    // Raises the notification for binding n as if it came from the test's window, and returns the
    // hub's answer.
    int Bound(int32_t n)
    {
        const CUIElement::S_BINDING_ENTRY entry{kTaskClassWindow, kWindowId, CFriendController::Binding(n),
                                                {kTaskClassWindow, kWindowId}};
        return hub.NotifyBinding(entry);
    }
    // Builds the text the loaded table should produce: Text(757, L"Pia") is "t3:757 Pia" and
    // Text(912) is "t3:912". The kind that CMessageServices appends, such as " #1", is added by
    // the caller.
    std::wstring Text(int n, const wchar_t* name = nullptr) const
    {
        std::wstring t = L"t3:" + std::to_wstring(n);
        if (name)
            t += std::wstring(L" ") + name;
        return t;
    }

    // The hub is a global shared by all tests, which is why TearDown has to empty it.
    CUIControllerManager& hub = g_UIControllerManager;
    CMessageServices<CTestServices> messages;
    CFakeFriendSource source;
    IFriendListSource* previous = nullptr;
    CRouterProbe router;
    CFriendController* controller = nullptr;
    CFriendWindow* window = nullptr;
};

TEST_F(FriendController, TakesItsIdAndController50008TakesTheOtherTwo)
{
    ASSERT_NE(nullptr, controller);
    // The two objects are checked one by one under their own ids: each answers the command with 1,
    // and its update flag follows Activate and Deactivate.
    for (int32_t id : {kTaskController50008.nId, kTaskController50016.nId}) {
        auto* other = dynamic_cast<CController50008*>(hub.GetController(id));
        ASSERT_NE(nullptr, other) << std::hex << id;
        EXPECT_EQ(1, other->OnCommand(S_TASK_MESSAGE(kTaskClassWindowController, id, TASK_KIND_DATA, 0x60002)));
        other->Activate();
        EXPECT_TRUE(other->GetFlags() & TASK_FLAG_UPDATE);
        other->Deactivate();
        EXPECT_FALSE(other->GetFlags() & TASK_FLAG_UPDATE);
    }
}

// Each row ends in either one request or one message, never both. The rows with a request leave
// the message empty, and the refusals have request 0.
TEST_F(FriendController, AddingChecksTheTargetAndTheNameFirst)
{
    S_FRIEND_TARGET other;
    CFakeFriendSource::Copy(other.szName, S_FRIEND_TARGET::kNameUnits, L"Mira");
    other.nId = 0x01000010;
    // Keeps the id of the other target and changes only the name to the source's own name, so the
    // refusal of this row rests on the name and not on the id.
    S_FRIEND_TARGET self = other;
    CFakeFriendSource::Copy(self.szName, S_FRIEND_TARGET::kNameUnits, L"Runa");
    S_FRIEND_TARGET kind3 = other;
    kind3.bKind3 = 1;
    // The names are passed as addresses inside a payload word, so they are arrays that stay in
    // place through the whole loop.
    static const wchar_t kEmpty[] = L"";
    static const wchar_t kOwn[] = L"Runa";
    static const wchar_t kOther[] = L"Tavi";
    // The last row works out its expected kind from the indexed table: a text of indexed kind 2 is
    // shown as kind 4, any other as kind 3.
    const struct {
        const char* what;
        int32_t command;
        const wchar_t* name;
        bool blocked, hasTarget;
        S_FRIEND_TARGET target;
        int32_t request;          // 0: nothing sent
        std::wstring message;     // the system message shown, if any
    } cases[] = {
        {"an empty name takes the target", CFriendController::CMD_ADD_NAMED, kEmpty, false, true, other,
         kFriendRequestAddById, L""},
        {"the menu's add takes the target", CFriendController::CMD_ADD_TARGET, nullptr, false, true, other,
         kFriendRequestAddById, L""},
        {"a name", CFriendController::CMD_ADD_NAMED, kOther, false, false, other, kFriendRequestAddByName, L""},
        {"the own name", CFriendController::CMD_ADD_NAMED, kOwn, false, false, other, 0, Text(912) + L" #3"},
        {"the own character as target", CFriendController::CMD_ADD_TARGET, nullptr, false, true, self, 0,
         Text(912) + L" #3"},
        {"no target", CFriendController::CMD_ADD_TARGET, nullptr, false, false, other, 0, Text(253) + L" #3"},
        {"a kind-3 target", CFriendController::CMD_ADD_TARGET, nullptr, false, true, kind3, 0, Text(790) + L" #3"},
        {"an add under way", CFriendController::CMD_ADD_NAMED, kOther, true, false, other, 0,
         std::wstring(GetIndexedText(1403)) + L" #" + std::to_wstring(GetIndexedKind(1403) == 2 ? 4 : 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both recorders are emptied for each row, so that what is counted below belongs to this
        // command alone.
        router.requests.clear();
        messages.messages.clear();
        source.blocked = c.blocked;
        source.hasTarget = c.hasTarget;
        source.target = c.target;
        // A null name becomes payload word 0, which is what the rows for the menu's add send.
        Command(c.command, 0, reinterpret_cast<TaskPayloadWord>(c.name));
        if (c.request == 0) {
            EXPECT_TRUE(router.requests.empty());
        } else {
            ASSERT_EQ(1u, router.requests.size());
            EXPECT_EQ(c.request, router.requests[0].id);
            EXPECT_EQ(CFriendController::CMD_ADD_REPLY, router.requests[0].reply);
            // The first word is the block's parameter count, so two words mean one parameter: the
            // target's id or the address of the name.
            ASSERT_EQ(2u, router.requests[0].words.size());
            EXPECT_EQ(1, router.requests[0].words[0]);
            // An id can be compared directly. For a name the word is only an address, so the text
            // the probe copied is compared instead.
            if (c.request == kFriendRequestAddById)
                EXPECT_EQ(other.nId, router.requests[0].words[1]);
            else
                EXPECT_EQ((std::vector<std::wstring>{kOther}), router.requests[0].texts);
        }
        if (c.message.empty())
            EXPECT_TRUE(messages.messages.empty());
        else
            EXPECT_EQ(std::vector<std::wstring>{c.message}, messages.messages);
    }
}

// Ada starts in group 2. Choosing 2 again must send nothing and leave the panel open, while
// choosing 3 sends one request and closes it.
TEST_F(FriendController, GroupChangeSendsOnlyForAnotherGroup)
{
    source.friends = {CFakeFriendSource::Friend(41, L"Ada", 2, 1)};
    // The list has to hold entry 41 before it can be selected.
    window->RebuildList();
    ASSERT_NE(nullptr, window->GetGroupChoice());
    window->GetListPanel()->GetList()->SelectEntry(41);
    ASSERT_EQ(41, window->GetSelectedKey());
    for (int group : {2, 3}) {
        SCOPED_TRACE(group);
        router.requests.clear();
        window->GetGroupChoicePanel()->Show();
        window->GetGroupChoice()->Select(group);
        Bound(0x03);
        // The current key is taken over from the selection in both rounds, even when no request
        // follows.
        EXPECT_EQ(41, window->m_nCurrentKey);
        if (group == 2) {
            EXPECT_TRUE(router.requests.empty());
            EXPECT_TRUE(window->GetGroupChoicePanel()->IsVisible());
        } else {
            ASSERT_EQ(1u, router.requests.size());
            EXPECT_EQ(kFriendRequestMove, router.requests[0].id);
            // Parameter count 2, then the new group 3 and the friend's key 41.
            EXPECT_EQ((std::vector<TaskPayloadWord>{2, 3, 41}), router.requests[0].words);
            EXPECT_FALSE(window->GetGroupChoicePanel()->IsVisible());
        }
    }
}

TEST_F(FriendController, RenamesAreSentOnlyWhenThereAreAnyAndThePanelClosesEitherWay)
{
    CFriendGroupEditPanel* panel = window->GetGroupEditPanel();
    ASSERT_NE(nullptr, panel);
    for (bool renamed : {false, true}) {
        SCOPED_TRACE(renamed);
        router.requests.clear();
        // All fields start with the names the source already has, so without a further edit
        // nothing differs. The second round changes only field 1, from "Guild" to "Crafters".
        for (int g = 0; g < 5; ++g)
            panel->GetField(g)->SetEditText(source.groupNames[g].c_str());
        if (renamed)
            panel->GetField(1)->SetEditText(L"Crafters");
        panel->Show();
        Bound(0x04);
        EXPECT_FALSE(panel->IsVisible());
        if (!renamed) {
            EXPECT_TRUE(router.requests.empty());
        } else {
            ASSERT_EQ(1u, router.requests.size());
            EXPECT_EQ(kFriendRequestRename, router.requests[0].id);
            // Two parameters make up one rename: the group number, here 1, and the address of its
            // new name, which the probe has stored as text.
            EXPECT_EQ(2, router.requests[0].words[0]);
            EXPECT_EQ(1, router.requests[0].words[1]);
            EXPECT_EQ((std::vector<std::wstring>{L"Crafters"}), router.requests[0].texts);
        }
    }
}

// Result 1 gives only the text with the name. Result 1411 gives the failure text 755 first and
// then the same text with the name, so the order of the two messages is checked as well.
TEST_F(FriendController, AnswerReplyShowsItsTexts)
{
    // The name in the expected texts comes from the source's notice friend, not from the message.
    CFakeFriendSource::Copy(source.notice.szName, S_FRIEND_VIEW::kNameUnits, L"Pia");
    const struct {
        TaskPayloadWord result;
        std::vector<std::wstring> shown;
    } cases[] = {
        {1, {Text(757, L"Pia") + L" #1"}},
        {1411, {Text(755) + L" #1", Text(757, L"Pia") + L" #1"}},
        // The second answer of a refusal: nothing was sent, so no failure is shown for it.
        {0, {Text(757, L"Pia") + L" #1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        messages.messages.clear();
        Command(CFriendController::CMD_ANSWER_REPLY, c.result);
        EXPECT_EQ(c.shown, messages.messages);
    }
}

// The removal and the two commands that no request answers show every result other than 1; their
// failure texts are system messages.
TEST_F(FriendController, RepliesAnsweredOnceShowEveryFailure)
{
    // 0 and 1411 must give the same text here, unlike the answer reply, where 0 shows no failure.
    const struct {
        int32_t command;
        TaskPayloadWord result;
        std::vector<std::wstring> shown;
    } cases[] = {
        {CFriendController::CMD_REMOVE_REPLY, 0, {Text(756) + L" #1"}},
        {CFriendController::CMD_REMOVE_REPLY, 1411, {Text(756) + L" #1"}},
        {CFriendController::CMD_NAME_INPUT_DONE, 0, {Text(753) + L" #1"}},
        {CFriendController::CMD_NAME_INPUT_DONE, 1411, {Text(753) + L" #1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.command << std::dec << " " << c.result);
        messages.messages.clear();
        Command(c.command, c.result);
        EXPECT_EQ(c.shown, messages.messages);
    }
    // The group change shows the indexed error of any code, 0 among them.
    messages.messages.clear();
    Command(CFriendController::CMD_GROUP_CHANGE_DONE, 0);
    // Only the number of messages is checked, not the wording.
    EXPECT_EQ(1u, messages.messages.size());
}

// The order of the replies is the point: 1402 shows its message, and the 0 that follows must not
// add a second one.
TEST_F(FriendController, RefusedAddShowsTheRefusalOnceAndTakesTheLaterZeroAsNothingSent)
{
    Command(CFriendController::CMD_ADD_REPLY, 1402);
    Command(CFriendController::CMD_ADD_REPLY, 0);
    ASSERT_EQ(1u, messages.messages.size());
    // Position 0 means that the message starts with the indexed text; the kind appended after it
    // is left open.
    EXPECT_EQ(0u, messages.messages[0].find(GetIndexedText(1402)));
}

TEST_F(FriendController, RemovalByAFriendShowsTheNameAndRebuildsTheList)
{
    source.friends = {CFakeFriendSource::Friend(41, L"Ada", 0, 1), CFakeFriendSource::Friend(42, L"Bo", 1, 1)};
    window->RebuildList();
    // The friend leaves the source after the list was built, and the test does not rebuild the
    // window itself. Entry 42 can therefore only vanish through the event.
    source.friends.pop_back();
    // The removed friend is no longer in the list, so the name for the message has to come from
    // the notice.
    source.notice = CFakeFriendSource::Friend(42, L"Bo", 1, 1);
    g_EventBus.Fire(kEventFriendRemovedPlayer, 0);
    EXPECT_EQ(std::vector<std::wstring>{Text(1449, L"Bo") + L" #1"}, messages.messages);
    EXPECT_EQ(nullptr, window->GetListPanel()->GetList()->FindEntry(42));
    EXPECT_NE(nullptr, window->GetListPanel()->GetList()->FindEntry(41));
}

// The list was not rebuilt after Ada was put into the source, so the presence of entry 41 shows
// whether the event reached the window. It stays missing while m_nBusy is 1 and appears when the
// same event comes again with 0.
TEST_F(FriendController, BusyWindowIsLeftAlone)
{
    source.friends = {CFakeFriendSource::Friend(41, L"Ada", 0, 1)};
    source.notice = source.friends[0];
    window->m_nBusy = 1;
    g_EventBus.Fire(kEventFriendCameOnline, 0);
    EXPECT_EQ(nullptr, window->GetListPanel()->GetList()->FindEntry(41));
    window->m_nBusy = 0;
    g_EventBus.Fire(kEventFriendCameOnline, 0);
    EXPECT_NE(nullptr, window->GetListPanel()->GetList()->FindEntry(41));
}

// Follows one request from its arrival to its withdrawal: the event opens the dialog, the command
// closes it, and the only message in the whole course is "t3:794 Quill" of kind 1.
TEST_F(FriendController, RequestReceivedShowsTheRequestDialog)
{
    source.notice = CFakeFriendSource::Friend(90, L"Quill", 0, 0);
    g_EventBus.Fire(kEventFriendAskedByName, 0);
    ASSERT_NE(nullptr, window->GetRequestDialog());
    EXPECT_TRUE(window->GetRequestDialog()->IsVisible());
    Command(CFriendController::CMD_ASK_WITHDRAWN);
    EXPECT_FALSE(window->GetRequestDialog()->IsVisible());
    EXPECT_EQ(std::vector<std::wstring>{Text(794, L"Quill") + L" #1"}, messages.messages);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
