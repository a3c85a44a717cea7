// The ignore controller in the real hub, with an ignore window, buttons, a count label and a
// confirmation box the test registers under 0x70000 | n: adding by name, id or target with the
// local refusals, removal and kind change with their confirmation, the replies' messages and the
// notifications that drive the window.
#include "../../UIManagerTestSupport.h"
#include "../ControllerTestSupport.h"
#include "IgnoreTestSupport.h"

#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/Ignore/IgnoreController.h"
#include "Client/UI/Windows/Ignore/IgnoreListPanel.h"
#include "Client/UI/Windows/Ignore/IgnoreWindow.h"
#include "Client/UI/Controls/UITextView.h"

#include <gtest/gtest.h>

#include <new>

namespace CALYXO_TEST_FILE {

namespace {

// Drives the ignore controller against a fake list, a router probe and a message recorder. Input
// reaches it in two ways: Command hands it a task message directly, while Entry sends a
// bound-control notification through the hub. The outcome is read from the requests the probe
// kept, the messages shown, the controller's pending ids and the state of the window, box and
// buttons. The hub is global and outlives each test, so whatever SetUp registers there has to be
// taken out again in TearDown.
constexpr int32_t kWindowId = 0x7B01;
constexpr int32_t kBoxId = 0x7B02;
// Lies outside the ids Fill hands out: 50 entries end at 0x01000100 + 49 = 0x01000131, so this one
// is never already listed.
constexpr int32_t kOther = 0x01000200;

// The router probe registers itself with the root task when the fixture is constructed, so it is
// already in place when SetUp starts creating the controller and the window.
class IgnoreController : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        ASSERT_TRUE(LoadIgnoreTexts());
        SetUIServices(&messages);
        // The fake source is set before the hub creates the controller, so the controller cannot
        // start out with another one.
        previous = SetIgnoreControllerSource(&source);
        hub.RegisterControllerFactory(CIgnoreController::kControllerId, MakeIgnoreController);
        hub.RegisterControllers();
        controller = dynamic_cast<CIgnoreController*>(hub.GetController(CIgnoreController::kControllerId));
        ASSERT_NE(nullptr, controller);
        window = new CIgnoreWindow(kTaskClassWindow, kWindowId);
        manager.AddChild(window);
        ASSERT_TRUE(window->Build());
        window->Show();
        // The window is bound only after it is built and shown, since binding makes the hub pass
        // over the control. Id 0x0C is left free here; one test binds a count label to it.
        for (int32_t n : {0x01, 0x02, 0x0B, 0x0D, 0x0E})
            hub.Bind(CIgnoreController::Binding(n), window);

        S_UI_MESSAGE_BOX_DESC desc;
        const wchar_t* texts[1] = {L"OK"};
        desc.Init(window, nullptr, L" ", 1, texts);
        box = new CUIMessageBox(kTaskClassWindow, kBoxId, desc);
        manager.AddChild(box);
        box->BuildForShow(false, false);
        box->SetSize(CUIPoint(100.0f, 60.0f));

        field = new CUIEditBox();
        manager.AddChild(field);
        field->Create(20);
        // Building and binding may already have caused messages or requests. Both records start
        // empty, so a test can count from zero.
        messages.messages.clear();
        router.requests.clear();
    }
    void TearDown() override
    {
        // The controls leave the global hub first, while they still exist; the base fixture is
        // torn down last.
        bound.Clear();
        hub.GetRegistry().RemoveControl(window);
        hub.RegisterControllerFactory(CIgnoreController::kControllerId, nullptr);
        // Registering again after the factory is cleared makes the hub apply the change. The fake
        // source stays set until that is done.
        hub.RegisterControllers();
        SetIgnoreControllerSource(previous);
        UnloadTextTable3();
        UIManagerFixture::TearDown();
    }

    void Command(int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0, TaskPayloadWord result = 0)
    {
        // Goes straight to the controller and not through the hub. The result of a reply travels
        // in parameter 6; for a plain command it stays 0.
        S_TASK_MESSAGE msg(kTaskIgnoreController, TASK_KIND_DATA, code, w0, w1);
        msg.anParam[6] = result;
        controller->HandleMessage(msg);
    }
    // A bound-control entry whose owner is the box and whose values name the window or the field.
    void Entry(int32_t n, const CUIElement* value = nullptr)
    {
        if (value == nullptr)
            value = window;
        // The entry holds no pointer, only class code and id, which is why the box, the window and
        // the field are all children of the manager.
        const CUIElement::S_BINDING_ENTRY entry{kTaskClassWindow, kBoxId, CIgnoreController::Binding(n),
                                                {value->GetClassCode(), value->GetId()}};
        hub.NotifyBinding(entry);
    }
    CUITextButton* Button(int32_t n, bool disabled)
    {
        auto* button = bound.Bind(CIgnoreController::Binding(n), new CUITextButton());
        // Set after the bind, so the hub's pass over a newly bound control cannot alter the state
        // the test starts from.
        button->SetDisabled(disabled);
        return button;
    }
    static std::wstring Text(int n, const wchar_t* name = nullptr)
    {
        // Builds what table 3 gives after formatting: Text(913) is "t3:913" and Text(843, L"Ulla")
        // is "t3:843 Ulla".
        return L"t3:" + std::to_wstring(n) + (name ? std::wstring(L" ") + name : L"");
    }
    std::vector<std::pair<int, std::wstring>> Messages() const { return messages.messages; }
    void SelectRow(int row)
    {
        // The refresh comes first so that the rows match the fake. After Fill(3), row 1 is then E1
        // with id 0x01000101.
        window->Refresh();
        window->GetListPanel()->GetList()->SetSelection(row, 0, false);
    }

    CUIControllerManager& hub = g_UIControllerManager;
    CMessageServices messages;
    CBoundControls bound;
    CFakeIgnoreSource source;
    IIgnoreControllerSource* previous = nullptr;
    CIgnoreRouterProbe router;
    CIgnoreController* controller = nullptr;
    CIgnoreWindow* window = nullptr;
    CUIMessageBox* box = nullptr;
    CUIEditBox* field = nullptr;
};

using M = std::vector<std::pair<int, std::wstring>>;

TEST_F(IgnoreController, AddingChecksTheNameTheTargetAndTheListFirst)
{
    // A name travels as its address in a payload word, so these arrays are static and stay valid
    // for as long as the table refers to them.
    static const wchar_t kTavi[] = L"Tavi";
    static const wchar_t kOwn[] = L"Runa";
    static const wchar_t kEmpty[] = L"";
    // In an id case the words are the argument count and the arguments: {2, kOther, 0} is two
    // arguments, the id and 0. In a name case the first argument is an address, so {2, 0, 0} only
    // marks that a request is expected and is not compared. With 3 listed, 0x01000101 is the
    // second entry and is refused with text 841, while id 0 is dropped without a message.
    const struct {
        const char* what;
        int32_t command;
        TaskPayloadWord w0;
        bool hasTarget;
        S_IGNORE_TARGET target;
        int listed;
        std::vector<TaskPayloadWord> words;   // empty: nothing sent
        int32_t request;
        M shown;
    } cases[] = {
        {"a name", CIgnoreController::CMD_ADD, reinterpret_cast<TaskPayloadWord>(kTavi), false, {}, 0,
         {2, 0, 0}, kIgnoreRequestAddByName, {}},
        {"the own name", CIgnoreController::CMD_ADD, reinterpret_cast<TaskPayloadWord>(kOwn), false, {}, 0, {}, 0,
         {{3, Text(913)}}},
        {"an empty name takes the target", CIgnoreController::CMD_ADD, reinterpret_cast<TaskPayloadWord>(kEmpty),
         true, CFakeIgnoreSource::Target(kOther, L"Mira", 2), 0, {2, kOther, 0}, kIgnoreRequestAddById, {}},
        {"no target", CIgnoreController::CMD_ADD, 0, false, {}, 0, {}, 0, {{3, Text(839)}}},
        {"the own character as target", CIgnoreController::CMD_ADD, 0, true,
         CFakeIgnoreSource::Target(7, L"Runa", 1), 0, {}, 0, {{3, Text(913)}}},
        {"a non-player target", CIgnoreController::CMD_ADD, 0, true, CFakeIgnoreSource::Target(9, L"Boar", 3), 0,
         {}, 0, {{3, Text(840)}}},
        {"an id", CIgnoreController::CMD_ADD_BY_ID, kOther, false, {}, 3, {2, kOther, 0}, kIgnoreRequestAddById, {}},
        {"an id already listed", CIgnoreController::CMD_ADD_BY_ID, 0x01000101, false, {}, 3, {}, 0,
         {{3, Text(841)}}},
        {"id 0", CIgnoreController::CMD_ADD_BY_ID, 0, false, {}, 3, {}, 0, {}},
        {"an id with 50 listed", CIgnoreController::CMD_ADD_BY_ID, kOther, false, {}, 50, {}, 0, {{3, Text(842)}}},
        {"a name with 50 listed", CIgnoreController::CMD_ADD_BY_NAME, reinterpret_cast<TaskPayloadWord>(kTavi),
         false, {}, 50, {}, 0, {{3, Text(842)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        source.Fill(c.listed);
        source.hasTarget = c.hasTarget;
        source.target = c.target;
        // Both records are emptied for each case, so a request or message left by the case before
        // cannot satisfy this one.
        router.requests.clear();
        messages.messages.clear();
        Command(c.command, c.w0);
        EXPECT_EQ(c.shown, Messages());
        if (c.words.empty()) {
            EXPECT_TRUE(router.requests.empty());
            continue;
        }
        ASSERT_EQ(1u, router.requests.size());
        EXPECT_EQ(c.request, router.requests[0].id);
        // For a name the probe copied the text while the request was being delivered, so the text
        // is compared instead of the address.
        if (c.request == kIgnoreRequestAddByName) {
            EXPECT_EQ(L"Tavi", router.requests[0].name);
            EXPECT_EQ(CIgnoreController::CMD_ADD_NAME_REPLY, router.requests[0].reply);
        } else {
            EXPECT_EQ(c.words, router.requests[0].words);
            EXPECT_EQ(CIgnoreController::CMD_ADD_ID_REPLY, router.requests[0].reply);
        }
    }
}

TEST_F(IgnoreController, RemovalKindChangeAndListRequestsCarryTheirWords)
{
    // A kind change is given the present kind and sends the opposite: 0 goes out as {2, kOther, 1}
    // and 1 as {2, kOther, 0}. An id of 0 sends nothing, for a removal as well as for a kind
    // change; request 0 marks those rows.
    const struct {
        int32_t command;
        TaskPayloadWord w0, w1;
        int32_t request;
        std::vector<TaskPayloadWord> words;
    } cases[] = {
        {CIgnoreController::CMD_REQUEST_LIST, 0, 0, kIgnoreRequestList, {0}},
        {CIgnoreController::CMD_REMOVE, kOther, 0, kIgnoreRequestRemove, {1, kOther}},
        {CIgnoreController::CMD_REMOVE, 0, 0, 0, {}},
        {CIgnoreController::CMD_CHANGE_KIND, kOther, 0, kIgnoreRequestSetValue, {2, kOther, 1}},
        {CIgnoreController::CMD_CHANGE_KIND, kOther, 1, kIgnoreRequestSetValue, {2, kOther, 0}},
        {CIgnoreController::CMD_CHANGE_KIND, 0, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        router.requests.clear();
        Command(c.command, c.w0, c.w1);
        if (c.request == 0) {
            EXPECT_TRUE(router.requests.empty());
            continue;
        }
        ASSERT_EQ(1u, router.requests.size());
        EXPECT_EQ(c.request, router.requests[0].id);
        EXPECT_EQ(c.words, router.requests[0].words);
    }
}

TEST_F(IgnoreController, WithFiftyEntriesTheAddButtonStaysDisabled)
{
    source.Fill(50);
    // Both buttons start disabled, so finding one enabled later proves that the controller did it.
    CUITextButton* add = Button(0x03, true);
    CUITextButton* other = Button(0x05, true);
    window->Refresh();
    EXPECT_TRUE(window->GetListPanel()->GetAddButton()->IsDisabled());
    Command(CIgnoreController::CMD_ADD_BY_NAME, reinterpret_cast<TaskPayloadWord>(L"Tavi"));
    EXPECT_EQ((M{{3, Text(842)}}), Messages());
    // Cancelling a question enables the buttons again, all but the add button.
    SelectRow(0);
    Entry(0x0C);
    EXPECT_TRUE(add->IsDisabled());
    EXPECT_FALSE(other->IsDisabled());
    EXPECT_TRUE(window->GetListPanel()->GetAddButton()->IsDisabled());

    // The test does not refresh the window here. One entry below the limit of 50, the same
    // notification now enables the add button too.
    source.Fill(49);
    Entry(0x0C);
    EXPECT_FALSE(add->IsDisabled());
}

TEST_F(IgnoreController, RepliesRefreshTheWindowAndNameTheNoticeEntry)
{
    // A result may have no text, and a std::wstring must not be built from null, so null becomes
    // an empty string.
    const auto OrEmpty = [](const wchar_t* text) { return text != nullptr ? text : L""; };
    auto* count = bound.Bind(CIgnoreController::Binding(0x0C), new CUINumberLabel());
    // Result 1 is success: the window refreshes and, except for the list reply, a message of kind
    // 1 names the notice entry. The kind reply picks text 914 or 915 by that entry's kind, 0 or 1.
    // Another result is looked up as an indexed text, shown as message kind 4 when its indexed
    // kind is 2 and as 3 otherwise, and the window stays as it was.
    const struct {
        int32_t command;
        TaskPayloadWord result;
        int32_t noticeKind;
        M shown;
        bool refreshed;
    } cases[] = {
        {CIgnoreController::CMD_LIST_REPLY, 1, 0, {}, true},
        {CIgnoreController::CMD_ADD_ID_REPLY, 1, 0, {{1, Text(843, L"Ulla")}}, true},
        {CIgnoreController::CMD_ADD_NAME_REPLY, 1, 0, {{1, Text(843, L"Ulla")}}, true},
        {CIgnoreController::CMD_REMOVE_REPLY, 1, 0, {{1, Text(846, L"Ulla")}}, true},
        {CIgnoreController::CMD_KIND_REPLY, 1, 0, {{1, Text(914, L"Ulla")}}, true},
        {CIgnoreController::CMD_KIND_REPLY, 1, 1, {{1, Text(915, L"Ulla")}}, true},
        // The requests are answered once: 0 is a request that never went out, shown as a failure.
        {CIgnoreController::CMD_LIST_REPLY, 0, 0, {{GetIndexedKind(0) == 2 ? 4 : 3, OrEmpty(GetIndexedText(0))}}, false},
        {CIgnoreController::CMD_ADD_ID_REPLY, 0, 0, {{GetIndexedKind(0) == 2 ? 4 : 3, OrEmpty(GetIndexedText(0))}}, false},
        {CIgnoreController::CMD_ADD_NAME_REPLY, 0, 0, {{GetIndexedKind(0) == 2 ? 4 : 3, OrEmpty(GetIndexedText(0))}}, false},
        {CIgnoreController::CMD_REMOVE_REPLY, 0, 0, {{GetIndexedKind(0) == 2 ? 4 : 3, OrEmpty(GetIndexedText(0))}}, false},
        {CIgnoreController::CMD_KIND_REPLY, 0, 0, {{GetIndexedKind(0) == 2 ? 4 : 3, OrEmpty(GetIndexedText(0))}}, false},
        {CIgnoreController::CMD_ADD_ID_REPLY, 1800, 0,
         {{GetIndexedKind(1800) == 2 ? 4 : 3, GetIndexedText(1800) ? GetIndexedText(1800) : L""}}, false},
        {CIgnoreController::CMD_REMOVE_REPLY, 1804, 0,
         {{GetIndexedKind(1804) == 2 ? 4 : 3, GetIndexedText(1804) ? GetIndexedText(1804) : L""}}, false},
    };
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // This id is not among the listed ones, so the name in the message can only come from the
        // notice entry.
        source.notice = CFakeIgnoreSource::Entry(0x01000300, L"Ulla", c.noticeKind);
        // The fake grows by one entry per case, so the row counts agree only if this very reply
        // refreshed the window. The six successes bring it to 6 rows; the first failure then has 7
        // in the fake and still 6 in the window.
        source.Fill(++rows);
        messages.messages.clear();
        Command(c.command, 0, 0, c.result);
        EXPECT_EQ(c.shown, Messages());
        const int shown = window->GetListPanel()->GetList()->GetItemCount();
        EXPECT_EQ(c.refreshed, shown == rows) << shown;
        // A change of kind does not alter how many entries there are, so the count label is not
        // required to follow that reply.
        if (c.refreshed && c.command != CIgnoreController::CMD_KIND_REPLY) {
            EXPECT_EQ(rows, static_cast<int>(count->GetNumber()));
        }
    }
}

TEST_F(IgnoreController, AskingARemovalFillsTheBoxAndTheConfirmationSendsIt)
{
    source.Fill(3);
    // Each button answers the pair of ids that enable and disable it.
    CUITextButton* add = Button(0x03, false);
    // One button stands under both ids, so the same object shows the disabling when the question
    // opens and the enabling when it is cancelled.
    hub.Bind(CIgnoreController::Binding(0x04), add);
    CUITextButton* removeButton = Button(0x05, false);
    hub.Bind(CIgnoreController::Binding(0x06), removeButton);
    // Puts the window's centre at 100 + 150 = 250 across and 80 + 100 = 180 down. The expected box
    // position is that point less half the size the box has by then.
    window->SetPosition(CUIPoint(100.0f, 80.0f));
    window->SetSize(CUIPoint(300.0f, 200.0f));
    SelectRow(1);
    // Asking only stores the id and fills the box with the selected row's name; the request waits
    // for the confirmation.
    Entry(0x0B);
    EXPECT_EQ(Text(953, L"E1"), box->GetTextView()->GetText());
    EXPECT_EQ(0x01000101, controller->GetPendingRemoval());
    EXPECT_TRUE(removeButton->IsDisabled());
    EXPECT_TRUE(add->IsDisabled());
    // Centred on the window.
    EXPECT_FLOAT_EQ(100.0f + 150.0f - box->GetSize().x / 2.0f, box->GetPosition().x);
    EXPECT_FLOAT_EQ(80.0f + 100.0f - box->GetSize().y / 2.0f, box->GetPosition().y);

    // Cancelling enables them again and keeps the pending id for the confirmation.
    Entry(0x0C);
    EXPECT_FALSE(removeButton->IsDisabled());
    EXPECT_FALSE(add->IsDisabled());
    EXPECT_EQ(0x01000101, controller->GetPendingRemoval());

    Command(CIgnoreController::CMD_CONFIRM_REMOVAL);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kIgnoreRequestRemove, router.requests[0].id);
    EXPECT_EQ((std::vector<TaskPayloadWord>{1, 0x01000101}), router.requests[0].words);
    // Sending clears the pending id, and that is what leaves the second confirmation without
    // effect.
    EXPECT_EQ(0, controller->GetPendingRemoval());
    // A second confirmation has nothing left to remove.
    Command(CIgnoreController::CMD_CONFIRM_REMOVAL);
    EXPECT_EQ(1u, router.requests.size());
}

TEST_F(IgnoreController, AKindChangeAsksByKindAndIsDroppedWhenTheEntryLeft)
{
    source.Fill(3);   // kinds 0, 1, 0
    // The question follows the entry's present kind, text 845 for 0 and 844 for 1, and the request
    // carries the other kind. E1 has kind 1, so it is asked with 844 and sent as 0.
    const struct {
        int row;
        bool leaves;
        std::wstring asked;
        std::vector<TaskPayloadWord> words;
    } cases[] = {
        {0, false, Text(845, L"E0"), {2, 0x01000100, 1}},
        {1, false, Text(844, L"E1"), {2, 0x01000101, 0}},
        {2, true, Text(845, L"E2"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        router.requests.clear();
        SelectRow(c.row);
        Entry(0x0D);
        EXPECT_EQ(c.asked, box->GetTextView()->GetText());
        EXPECT_EQ(0x01000100 + c.row, controller->GetPendingKindChange());
        // Takes out the last entry, which is E2 only because row 2 is the end of the list. The
        // list is not filled again between cases, so the case that shortens it has to come last.
        if (c.leaves)
            source.entries.pop_back();
        Command(CIgnoreController::CMD_CONFIRM_KIND);
        // The pending id is cleared whether or not a request went out, so a dropped change cannot
        // be confirmed later.
        EXPECT_EQ(0, controller->GetPendingKindChange());
        if (c.words.empty()) {
            EXPECT_TRUE(router.requests.empty());
        } else {
            ASSERT_EQ(1u, router.requests.size());
            EXPECT_EQ(c.words, router.requests[0].words);
        }
    }
}

TEST_F(IgnoreController, TheNameFieldSendsItsTextAndTakesAPlayerTarget)
{
    // Bound under both 0x0F and 0x10 and disabled at first, so the notification for the filled
    // field has to enable it.
    CUITextButton* ok = Button(0x0F, true);
    hub.Bind(CIgnoreController::Binding(0x10), ok);
    field->SetEditText(L"Tavi");
    Entry(0x07, field);
    EXPECT_FALSE(ok->IsDisabled());
    // Notification 0x07 only adjusts the button to the field's text; 0x08 is the one that sends
    // the text as an add by name.
    Entry(0x08, field);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kIgnoreRequestAddByName, router.requests[0].id);
    EXPECT_EQ(L"Tavi", router.requests[0].name);

    source.hasTarget = true;
    source.target = CFakeIgnoreSource::Target(kOther, L"Mira", 2);
    Entry(0x09, field);
    EXPECT_STREQ(L"Mira", field->GetEditText());
    // Actor kind 3 is not accepted as a player. The field is emptied, not left with "Mira", and
    // the button is disabled along with it.
    source.target.nActorKind = 3;
    Entry(0x09, field);
    EXPECT_STREQ(L"", field->GetEditText());
    EXPECT_TRUE(ok->IsDisabled());
    // With the field empty, the same notification that enabled the button before must leave it
    // disabled.
    Entry(0x07, field);
    EXPECT_TRUE(ok->IsDisabled());
}

TEST_F(IgnoreController, ThePanelsOpenAndCloseOnlyWhenTheControllerAsks)
{
    source.Fill(2);
    window->Refresh();
    CIgnoreListPanel* list = window->GetListPanel();
    // The hub's pass over a newly bound control is not forced: the list stays open.
    hub.Bind(CIgnoreController::Binding(0x02), window);
    EXPECT_TRUE(list->IsVisible());
    Entry(0x03);
    EXPECT_TRUE(window->GetInputPanel()->IsVisible());
    EXPECT_TRUE(list->GetAddButton()->IsDisabled());   // busy while the input is open
    // Closing the input ends the busy state, so the list's buttons can be used again.
    Entry(0x0A);
    EXPECT_TRUE(window->GetInputPanel()->IsHidden());
    EXPECT_FALSE(list->GetButtonB()->IsDisabled());
    // The same id 0x02 that left the list open when it was bound closes it when it arrives as a
    // notification.
    Entry(0x02);
    EXPECT_TRUE(list->IsHidden());
    // Calls the controller itself and not the hub, and brings back the list that was just hidden.
    controller->Notify(CIgnoreController::Binding(0x01), 1);
    EXPECT_TRUE(list->IsVisible());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
