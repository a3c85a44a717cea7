// The clan relation controller with the real hub's registry, buttons and a list view the test
// registers under the controller's binding ids, a fake relation source and a probe at the request
// router: the requests it sends, the system message of each relation step, and what its notifies
// change (and leave alone).
#include "ClanRelationTestSupport.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationFlagsPanel.h"
#include "Client/UI/Windows/MatchMap/Controller5001C.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using C = CClanRelationController;

// The fixture puts a real controller between fakes: a test sets fields of source, then drives the
// controller through Command (a reply), Bound (a control report), Notify or the global event bus,
// and reads the outcome from services.messages and router.requests. Source, services, task tree
// and bindings are global state, so what SetUp installs, TearDown has to take out again.
class ClanRelationControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once and the test body is not run, since without
        // the texts the message checks would mean nothing.
        ASSERT_TRUE(LoadRelationTexts());
        // Both setters hand back what was installed before, which TearDown needs to restore it.
        // They come before Activate so that the controller already meets the fakes there.
        m_pPreviousSource = SetClanRelationControllerSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        controller.Activate();
        // Events reach the controller by its address.
        g_RootTask.Register(&controller);
    }
    void TearDown() override
    {
        // The registry holds raw pointers from Bind, while the controls are freed later, when the
        // fixture is destroyed. They are taken out here so that no binding points at a freed
        // control in the next test.
        for (auto& control : controls)
            g_UIControllerManager.GetRegistry().RemoveControl(control.get());
        for (CTaskNode* node : registered)
            g_RootTask.Unregister(node);
        g_RootTask.Unregister(&controller);
        SetUIServices(m_pPreviousServices);
        SetClanRelationControllerSource(m_pPreviousSource);
        // Tests that call SubscribeEvents attach the controller to the global bus. The bus is
        // emptied before the controller goes away with the fixture.
        g_EventBus.Clear();
    }
    template <class T>
    T& Register(int32_t n, std::unique_ptr<T> control)
    {
        // The reference is taken before the move, which leaves control empty. It stays valid when
        // the vector grows, because the vector moves the owning pointers and not the controls
        // themselves.
        T& c = *control;
        controls.push_back(std::move(control));
        g_UIControllerManager.Bind(C::Binding(n), &c);
        return c;
    }
    template <class T>
    T& Register(int32_t n)
    {
        return Register<T>(n, std::make_unique<T>());
    }
    // Builds the task message with which a server reply reaches the controller; result travels in
    // the last argument. The default 1 takes the success path, and a code such as 5405 takes the
    // error path.
    void Command(int32_t command, int32_t result = 1)
    {
        controller.OnCommand(S_TASK_MESSAGE(UI_CONTROLLER_CLASS_CODE, C::kId, TASK_KIND_DATA, command, 0, 0, 0, 0, 0, 0, result));
    }
    // A bound-control entry from `owner`, which the controller finds in the task tree.
    void Bound(int32_t n, CUIElement& owner)
    {
        // Registers an owner once even if a test reports it repeatedly, as the text test does with
        // its edit box. The address is compared too, so another node with the same class and id
        // does not count as this owner.
        if (g_RootTask.FindTask(owner.GetClassCode(), owner.GetId()) != &owner) {
            g_RootTask.Register(&owner);
            registered.push_back(&owner);
        }
        // The entry starts zeroed, so the controller sees 0 in the fields not set below.
        CUIElement::S_BINDING_ENTRY entry = {};
        entry.nOwnerClassCode = owner.GetClassCode();
        entry.nOwnerId = owner.GetId();
        entry.nBindingId = C::Binding(n);
        controller.OnBoundControl(entry);
    }
    // Returns copies in the order shown, so a test can check sequence as well as wording. The
    // tests here ask for kind 1 (relation notices) and kind 3 (result code texts).
    std::vector<std::wstring> Messages(int kind) const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : services.messages)
            if (m.first == kind)
                texts.push_back(m.second);
        return texts;
    }

    CFakeRelationSource source;
    CRelationMessages services;
    CClanRelationController controller;
    // Registers itself in the task tree on construction, before SetUp runs, so requests are
    // recorded from Activate onwards.
    CRelationRouterProbe router;
    std::vector<std::unique_ptr<CUIElement>> controls;
    // Does not own its nodes; it lists what Bound added to the task tree, so that TearDown can
    // unregister it.
    std::vector<CTaskNode*> registered;

private:
    IClanRelationControllerSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

// Member, target and player get three different names, so a message that takes the wrong one or
// swaps two of them fails. Text 721 takes member and target, 722 player and target, 780 the member
// alone and 785 none.
TEST_F(ClanRelationControllerTest, EachRelationNoticeShowsItsMessage)
{
    controller.SubscribeEvents();
    source.member = L"Nils";
    source.target = L"Oak";
    source.player = L"Edric";
    const struct { S_EVENT_ID event; const wchar_t* message; } cases[] = {
        {kEventRelationDeclared, L"t3:721 Nils Oak"},   {kEventRelationNamed, L"t3:722 Edric Oak"},
        {kEventRelationCancelled, L"t3:723 Nils Oak"},  {kEventRelationRefusedBy, L"t3:724 Oak"},
        {kEventRelationNamedState3, L"t3:725 Edric Oak"}, {kEventRelationAnswered, L"t3:726 Nils Oak"},
        {kEventRelationCleared, L"t3:727 Oak"},         {kEventRelationWithdrawn, L"t3:728 Nils Oak"},
        {kEventRelationMemberKey, L"t3:780 Nils"},      {kEventRelationValue, L"t3:785"},
    };
    std::vector<std::wstring> expected;
    for (const auto& c : cases) {
        g_EventBus.Fire(c.event, 0);
        expected.push_back(c.message);
    }
    EXPECT_EQ(expected, Messages(1));
    // A message whose name is missing is skipped.
    services.messages.clear();
    // Only the member is emptied and the target is still Oak, so one missing name out of two is
    // enough to suppress the message.
    source.member.clear();
    g_EventBus.Fire(kEventRelationDeclared, 0);
    EXPECT_TRUE(services.messages.empty());
}

// Here the first name is Runa, the source's own name, whereas the declared event takes the member
// name. The failing reply 5405 goes through the text index to number 5 of table 4, hence t4:5.
TEST_F(ClanRelationControllerTest, BothDeclarationRepliesBehaveAlike)
{
    source.target = L"Oak";
    for (int32_t command : {C::REPLY_DECLARE_A, C::REPLY_DECLARE}) {
        services.messages.clear();
        Command(command);
        Command(command, 5405);
        EXPECT_EQ(std::vector<std::wstring>{L"t3:721 Runa Oak"}, Messages(1));
        EXPECT_EQ(std::vector<std::wstring>{L"t4:5"}, Messages(3));
    }
}

// The index also covers 5431 and would give t4:31, so the silence comes from the controller and
// not from a missing text. Code 5400 on the same reply shows that other errors are still reported.
TEST_F(ClanRelationControllerTest, TheErrorStepLeaves5431Silent)
{
    Command(C::REPLY_OVERVIEW, 5431);
    EXPECT_TRUE(services.messages.empty());
    Command(C::REPLY_OVERVIEW, 5400);
    EXPECT_EQ(std::vector<std::wstring>{L"t4:0"}, Messages(3));
}

// The fake clears stateFlag only through ClearStateFlag, so a 0 proves that the controller called
// it. The flag is then set again to show that another failure, 5412, leaves the waiting step
// alone.
TEST_F(ClanRelationControllerTest, AWithdrawnAnswerForgetsTheWaitingStepBeforeItsMessage)
{
    source.stateFlag = 1;
    Command(C::REPLY_ANSWER, C::kStepWithdrawn);
    EXPECT_EQ(0, source.stateFlag);
    EXPECT_EQ(std::vector<std::wstring>{L"t4:25"}, Messages(3));
    source.stateFlag = 1;
    Command(C::REPLY_ANSWER, 5412);
    EXPECT_EQ(1, source.stateFlag);
}

TEST_F(ClanRelationControllerTest, AskingForTheSameTextAgainSendsNothing)
{
    source.textFlag = 1;
    source.text = L"Calm";
    auto label = std::make_unique<CUIEditBox>();
    label->Create(21);
    // The box is made by hand and passed in, because Create has to run before it is bound and
    // filled.
    CUIEditBox& field = Register<CUIEditBox>(C::B_SET_TEXT, std::move(label));
    field.SetEditText(L"Calm");
    Bound(C::B_SET_TEXT, field);
    EXPECT_TRUE(router.requests.empty());
    // Once the text changed on the server, or with another text, the request goes out.
    source.textChanged = 1;
    Bound(C::B_SET_TEXT, field);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kRelationRequestSetText, router.requests[0].id);
    EXPECT_EQ(C::REPLY_SET_TEXT, router.requests[0].reply);
    EXPECT_EQ(L"Calm", router.requests[0].text);
}

// The requests are not cleared between the three opens, so the list covers them all: nothing
// without a clan, and the overview once in total although the window opens twice with a clan.
TEST_F(ClanRelationControllerTest, OpeningAsksForTheOverviewFirstThenForWhatChanged)
{
    source.inClan = false;
    controller.Open();
    EXPECT_TRUE(router.requests.empty());
    source.inClan = true;
    controller.Open();
    source.textChanged = 1;
    source.stateFlag = 1;
    source.state = 2;
    controller.Open();
    EXPECT_EQ((std::vector<int32_t>{kRelationRequestOverview, kRelationRequestText, kRelationRequestRelation}),
              router.Ids());
    // The relation request wants no reply: its payload is all zero.
    EXPECT_EQ(0, router.requests[2].reply);
    EXPECT_TRUE(router.requests[2].words.empty());
}

TEST_F(ClanRelationControllerTest, ButtonsAndTheListFollowTheirBindingsOnly)
{
    CUITextButton& disabledByFlags = Register<CUITextButton>(C::B_FLAGS);
    CUITextButton& enabledBy9 = Register<CUITextButton>(C::B_ENABLE_FIRST);
    // Starts disabled so that the later check proves the notify enabled it; a new button would
    // pass without any effect.
    enabledBy9.SetDisabled(true);
    CUITextButton& beyond = Register<CUITextButton>(0x15);
    CUIListView& list = Register<CUIListView>(C::B_LIST);
    controller.Notify(C::Binding(C::B_FLAGS), 0);
    controller.Notify(C::Binding(C::B_ENABLE_FIRST), 0);
    controller.Notify(C::Binding(C::B_LIST), 0);
    // Forced with 1, yet the button under 0x15 must stay enabled, which shows that force does not
    // widen the set of bindings the controller acts on.
    controller.Notify(C::Binding(0x15), 1);
    EXPECT_TRUE(disabledByFlags.IsDisabled());
    EXPECT_FALSE(enabledBy9.IsDisabled());
    EXPECT_TRUE(list.HasControlState(UI_LIST_NO_SELECTION_FRAME));
    EXPECT_FALSE(beyond.IsDisabled());
}

// The window cases act on the relation window (42) and the declaration window (43) themselves: a
// label that carries one of their type codes under their bindings stays as it was, even when
// forced, and counts as no shown declaration window.
TEST_F(ClanRelationControllerTest, AControlOfType42Or43IsLeftUnchanged)
{
    for (int32_t type : {42, 43}) {
        for (int32_t n : {C::B_COUNTS, C::B_FLAGS, C::B_DIALOG_OPEN_DECLARE, C::B_DECLARE_WINDOW,
                          C::B_CLOSE_DECLARE_WINDOW, C::B_WINDOW_SHOWN}) {
            auto control = std::make_unique<CUILabel>();
            // The type code claims a window while the object is still a plain label, so code that
            // trusted the number and cast the control would work on the wrong class.
            control->SetTypeCode(type);
            control->SetText(L"kept");
            CUILabel& label = Register<CUILabel>(n, std::move(control));
            controller.Notify(C::Binding(n), 1);
            EXPECT_STREQ(L"kept", label.GetText());
            EXPECT_FALSE(label.IsDisabled());
            EXPECT_TRUE(label.IsVisible());
        }
    }
    // By now twelve labels, two types under six bindings, have been bound and are visible,
    // including those under B_WINDOW_SHOWN, and still none counts as the window.
    EXPECT_EQ(0, controller.IsWindowShown());
}

TEST_F(ClanRelationControllerTest, TheFlagsPanelAsksForTheListWithItsKinds)
{
    auto panel = std::make_unique<CClanRelationFlagsPanel>(UI_CONTROLLER_CLASS_CODE, 0x7F0001);
    panel->Build();
    CClanRelationFlagsPanel& flags = *panel;
    // Ownership moves to the fixture so that the panel outlives its entry in the task tree; flags
    // was taken first because panel is empty afterwards.
    controls.push_back(std::move(panel));
    Bound(C::B_FLAGS, flags);
    // With no box checked there is no kind to ask for, so no request is sent. Checking box 2 alone
    // then gives the single word 16.
    EXPECT_TRUE(router.requests.empty());
    flags.GetBox(2)->SetCheckValue(1);
    Bound(C::B_FLAGS, flags);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kRelationRequestList, router.requests[0].id);
    EXPECT_EQ(C::REPLY_LIST, router.requests[0].reply);
    EXPECT_EQ(std::vector<TaskPayloadWord>{16}, router.requests[0].words);
}

TEST_F(ClanRelationControllerTest, TheEndingNoticeNamesTheClanByTheDirection)
{
    controller.SubscribeEvents();
    source.previousClan = L"Oak";
    // 5431 is the code the error step keeps silent, so the loop looks at the direction alone: 1
    // gives text 724, 2 gives 727, and 3 gives no notice.
    source.endCode = 5431;
    const struct { int32_t direction; std::vector<std::wstring> info; } cases[] = {
        {1, {L"t3:724 Oak"}}, {2, {L"t3:727 Oak"}}, {3, {}}};
    for (const auto& c : cases) {
        services.messages.clear();
        source.previousState = c.direction;
        g_EventBus.Fire(kEventRelationEnded, 0);
        EXPECT_EQ(c.info, Messages(1)) << c.direction;
    }
    services.messages.clear();
    // With an end code that does have a text, the same event reports it as kind 3: 5425 becomes
    // t4:25.
    source.endCode = 5425;
    g_EventBus.Fire(kEventRelationEnded, 0);
    EXPECT_EQ(std::vector<std::wstring>{L"t4:25"}, Messages(3));
}

} // namespace

// The category-30 map controller hears the dialog's owner id: it closes its information page's
// sub-window only when that owner is the panel that opened the page.
class CRecordingMatchMap : public CController5001C {
public:
    // Records the binding instead of acting on it, while OnBoundControl stays the real one, so the
    // test sees the decision without needing the page's controls.
    void Notify(int32_t bindingId, int /*force*/) override { notified.push_back(bindingId); }
    std::vector<int32_t> notified;
};

TEST_F(ClanRelationControllerTest, TheDialogHandsItsOwnerToTheMatchMapController)
{
    g_UIControllerManager.RegisterControllers();
    CRecordingMatchMap map;
    // The manager must already hold a controller under this id, hence RegisterControllers first.
    // The previous one is kept because map is a local object and must be replaced again before it
    // goes out of scope.
    CUIController* previous = g_UIControllerManager.ReplaceController(CController5001C::kControllerId, &map);
    ASSERT_NE(nullptr, previous);
    CUIElement::S_BINDING_ENTRY opened = {};
    opened.nBindingId = CController5001C::Binding(0x04);
    // Tells the map controller that panel 0x30072 opened the page. Notifies caused by the opening
    // itself are cleared below so that they do not count.
    opened.anValues[1] = 0x30072;
    map.OnBoundControl(opened);
    map.notified.clear();

    // The two owners share a class and differ only in id, so the id alone decides: 0x30071 causes
    // nothing, 0x30072 causes the notify of 0x7E.
    CUIElement other(kTaskClassControl, 0x30071), opener(kTaskClassControl, 0x30072);
    Bound(C::B_DIALOG, other);
    EXPECT_TRUE(map.notified.empty());
    Bound(C::B_DIALOG, opener);
    EXPECT_EQ(std::vector<int32_t>{CController5001C::Binding(0x7E)}, map.notified);
    g_UIControllerManager.ReplaceController(CController5001C::kControllerId, previous);
}

}  // namespace CALYXO_TEST_FILE
