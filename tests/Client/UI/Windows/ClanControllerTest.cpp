// The clan controller with the real hub, controls the test registers under the controller's
// binding ids, a fake game source and a probe at the request router: the requests it sends, the
// checks that stop them, the member-list guard, the confirmation and the system message of each
// clan notice.
#include "MenuTestSupport.h"

#include "Client/Base/ClanRelationRequests.h"
#include "Client/Base/ClanRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanController.h"
#include "Client/UI/Windows/Clan/ClanControllerSource.h"
#include "Client/UI/Windows/Clan/ClanCreateWindow.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The own player is also among the fake's characters, so inviting by the own name finds somebody
// and is refused for being oneself, not for being unknown.
constexpr int32_t kOwn = 0x01000100;
// A window tells its notification 8 when it hides.
constexpr int kWindowHiddenNotify = 8;

struct S_FAKE_MEMBER
{
    int32_t id;
    std::wstring name;
    int32_t rank;
    int32_t status;
};

// Answers the controller from fields the test sets. The checks look at inClan alone and ignore the
// id, so a refusal by rank cannot come from here. Members and characters are separate lists:
// member actions look a name up in the first, invitations in the second.
class CFakeClanSource : public IClanControllerSource {
public:
    bool HasClan() const override { return inClan; }
    int32_t GetRank() const override { return rank; }
    const wchar_t* GetClanName() const override { return L"Harbourwat"; }
    const wchar_t* GetInfoName() const override { return infoName.c_str(); }
    int32_t GetInfoValue() const override { return infoValue; }
    int GetMemberCount() const override { return static_cast<int>(members.size()); }
    bool GetMember(int index, S_CLAN_MEMBER_VIEW& view) const override
    {
        if (index < 0 || index >= GetMemberCount())
            return false;
        const S_FAKE_MEMBER& m = members[static_cast<size_t>(index)];
        // The view's two value fields are not written; the caller keeps whatever they held.
        view.nId = m.id;
        view.pName = m.name.c_str();
        view.nRank = m.rank;
        view.nStatus = m.status;
        return true;
    }
    // Takes the first exact match and leaves the view alone when there is none. It does not look
    // at inClan, so a member is still found after the clan is gone.
    bool FindMemberByName(const wchar_t* name, S_CLAN_MEMBER_VIEW& view) const override
    {
        for (int i = 0; i < GetMemberCount(); ++i)
            if (members[static_cast<size_t>(i)].name == name)
                return GetMember(i, view);
        return false;
    }
    int32_t CheckPromote(int32_t) const override { return inClan ? 1 : kNoClan; }
    int32_t CheckDemote(int32_t) const override { return inClan ? 1 : kNoClan; }
    int32_t CheckChangeLeader(int32_t) const override { return inClan ? 1 : kNoClan; }
    int32_t CheckKick(int32_t) const override { return inClan ? 1 : kNoClan; }
    int32_t CheckLeave() const override { return inClan ? 1 : kNoClan; }
    int32_t GetOwnPlayerId() const override { return kOwn; }
    const wchar_t* GetOwnName() const override { return L"Runa"; }
    bool FindCharacterByName(const wchar_t* name, S_CLAN_CHARACTER_VIEW& view) const override
    {
        // The map is walked in id order, so of two characters with one name the lower id is found.
        for (const auto& c : characters)
            if (c.second == name) {
                view.nId = c.first;
                view.nKind = KindOf(c.first);
                view.pName = c.second.c_str();
                return true;
            }
        return false;
    }
    bool GetTargetCharacter(S_CLAN_CHARACTER_VIEW& view) const override
    {
        auto it = characters.find(target);
        // Target 0 stands for no target. An id that is not among the characters counts as none as
        // well.
        if (target == 0 || it == characters.end())
            return false;
        view.nId = target;
        view.nKind = KindOf(target);
        view.pName = it->second.c_str();
        return true;
    }

    // Characters are other players (actor kind 2) unless the test gives them another kind.
    int32_t KindOf(int32_t id) const
    {
        auto it = kinds.find(id);
        return it != kinds.end() ? it->second : 2;
    }

    // Holds only the exceptions; an id without an entry has kind 2.
    std::map<int32_t, int32_t> kinds;
    bool inClan = true;
    int32_t rank = 1;
    std::wstring infoName;
    int32_t infoValue = 0;
    std::vector<S_FAKE_MEMBER> members;
    std::map<int32_t, std::wstring> characters;
    int32_t target = 0;
};

// Keeps each system message with its kind for the tests to read back, and can lead control
// notifications to the controller under test. Without a controller set, which is the usual state,
// notifications are dropped.
class CMessageServices : public CTestServices {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        // A null text is kept as an empty one, so the message still counts.
        messages.push_back({kind, text ? text : L""});
        return 0;
    }
    // A control's notification entry goes to the test's controller, as the hub would send it.
    void NotifyBinding(const int32_t* entry12) override
    {
        if (pController == nullptr || entry12 == nullptr)
            return;
        // The raw words are turned back into an entry because OnBoundControl takes the structured
        // form.
        const CUIElement::S_BINDING_ENTRY entry = CUIElement::S_BINDING_ENTRY::FromWords(entry12);
        pController->OnBoundControl(entry);
    }
    std::vector<std::pair<int, std::wstring>> messages;
    CUIController* pController = nullptr;
};

// The request router's place: each request with its block's words.
class CClanRouterProbe : public CTaskNode {
public:
    // Registering under the router's task id is what makes the controller's requests arrive here;
    // the destructor takes the probe out again before the next test brings its own.
    CClanRouterProbe() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CClanRouterProbe() override { g_RootTask.Unregister(this); }
    struct S_REQUEST
    {
        int32_t id;
        int32_t reply;
        TaskPayloadWord d1;
        std::wstring name;
    };
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // The third parameter carries the command the reply is to come back as. Word and name keep
        // their defaults of 0 and empty when the request has no block.
        S_REQUEST r{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), 0, L""};
        if (const CRequestBlock* block = RequestBlockOf(msg)) {
            r.d1 = block->Word(1);
            // Only this request is known to carry an address there, so the name is read for no
            // other. It is copied at once, so the kept request does not depend on the sender's
            // block.
            if (msg.nSubId == kClanRequestInviteByName)
                r.name = block->Address<wchar_t>(1);
        }
        requests.push_back(r);
        return 1;
    }
    std::vector<S_REQUEST> requests;
};

// The HUD's clan panel: counts the clan-changed commands it is sent.
class CClanPanelProbe : public CTaskNode {
public:
    CClanPanelProbe() : CTaskNode(kTaskHudClanPanel) { g_RootTask.Register(this); }
    ~CClanPanelProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // Other messages to the panel are accepted without being counted.
        if (msg.nKind == TASK_KIND_DATA && msg.nSubId == 0x50082)
            ++told;
        return 1;
    }
    int told = 0;
};

// Table 3 as "t3:N", with " %s" for each name the text takes; table 4 as "t4:N" with the index
// naming text N for message id N.
bool LoadClanTexts()
{
    // How many names each text takes; a number that is not listed gets none. Text 650 becomes
    // "t3:650 %s %s" and shows as "t3:650 Yara t3:636" once filled in.
    const std::map<int, int> names = {{646, 1}, {649, 2}, {650, 2}, {652, 2}, {654, 1}, {656, 1},
                                      {658, 1}, {659, 1}, {660, 1}, {661, 1}, {1461, 1}, {639, 1}};
    tools::TextTableSpec spec;
    for (int i = 0; i < 1500; ++i) {
        std::string text = "t3:" + std::to_string(i);
        auto it = names.find(i);
        for (int k = 0; it != names.end() && k < it->second; ++k)
            text += " %s";
        spec.strings.push_back(U16(text));
        spec.entries.push_back(tools::TextTableEntry{static_cast<uint16_t>(i), 0});
    }
    // The table is put together by hand, so its stamp is borrowed from an empty one made for table
    // 3.
    const tools::TextTableSpec stamped = tools::MakeTextTableSpec(3, {});
    for (int k = 0; k < 4; ++k)
        spec.stamp[k] = stamped.stamp[k];
    if (!LoadTextTableImage(3, tools::WriteTextTable(spec)) || !LoadTestTable(4, 1400, {}))
        return false;
    std::vector<tools::TextIndexRecord> index;
    // Ids from 250 to 1399 lead to the text of the same number, which is why an expected "t4:1044"
    // names the message id directly. A test that needs a message outside this range has to widen
    // it.
    for (int c = 250; c < 1400; ++c)
        index.push_back({c, c, 1});
    LoadTextIndexImage(tools::WriteTextIndex(index));
    return true;
}

// Puts the fake source, the recording services and the two probes around a real controller. Input
// goes in through Command, as a notice, a typed word or a reply, or through Bound, as a click on a
// bound control. Results are read from Messages, router.requests and panel.told. The source,
// services, event bus and clock are global and are put back in TearDown.
class ClanControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadClanTexts());
        m_pPreviousSource = SetClanControllerSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        // Corin is entry 0 with rank 3 and status 2, Yara entry 1 with rank 2 and status 1. The
        // confirmation test selects them by these positions.
        source.members = {{0x01000201, L"Corin", 3, 2}, {0x01000202, L"Yara", 2, 1}};
        source.characters = {{kOwn, L"Runa"}, {0x01000301, L"Tamsin"}};
        controller.Activate();
    }
    void TearDown() override
    {
        // The registry holds plain pointers, so the controls leave it before the vector destroys
        // them.
        for (auto& control : controls)
            g_UIControllerManager.GetRegistry().RemoveControl(control.get());
        SetUIServices(m_pPreviousServices);
        SetClanControllerSource(m_pPreviousSource);
        g_EventBus.Clear();
        // The member-list test moves the clock far ahead; the next test must not start there.
        SetAppTimeMs(0);
    }
    template <class C>
    C& Register(int32_t n)
    {
        // The vector owns the control, and the reference stays valid when more are added, because
        // only the pointers move. The cast back is sound since the element was just made as a C.
        controls.push_back(std::make_unique<C>());
        C& control = static_cast<C&>(*controls.back());
        g_UIControllerManager.Bind(CClanController::Binding(n), &control);
        return control;
    }
    // For the word commands p0 is the address of a name, so the caller's string has to live until
    // the call returns. Status 1 marks a reply as successful, and every test here leaves it so.
    void Command(int32_t command, TaskPayloadWord p0 = 0, int32_t status = 1)
    {
        controller.OnCommand(S_TASK_MESSAGE(kTaskClanController, TASK_KIND_DATA, command, p0, 0, 0, 0, 0, 0, status));
    }
    void Bound(int32_t n, int32_t selected = -1)
    {
        CUIElement::S_BINDING_ENTRY entry = {};
        entry.nBindingId = CClanController::Binding(n);
        // The same place in which the clan window's buttons carry the selected member's entry
        // index; -1 means no selection.
        entry.anValues[2] = selected;
        controller.OnBoundControl(entry);
    }
    // Kind 1 holds the ordinary notices and kind 3 the errors. The list grows over the whole test
    // unless the test clears services.messages.
    std::vector<std::wstring> Messages(int kind)
    {
        std::vector<std::wstring> texts;
        for (const auto& m : services.messages)
            if (m.first == kind)
                texts.push_back(m.second);
        return texts;
    }

    CFakeClanSource source;
    CMessageServices services;
    CClanController controller;
    CClanRouterProbe router;
    CClanPanelProbe panel;
    std::vector<std::unique_ptr<CUIElement>> controls;

private:
    IClanControllerSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

// Each notice of the run shows its system message, in order.
TEST_F(ClanControllerTest, EachClanNoticeShowsItsMessage)
{
    source.infoName = L"Hallvard";
    Command(CClanController::CMD_MEMBER_JOINED);
    source.infoName = L"Yara";
    // The new rank arrives as a number and is shown as a text of its own: 2 gives t3:636 behind
    // the name.
    source.infoValue = 2;
    Command(CClanController::CMD_RANK_RAISED);
    source.infoName = L"Welda";
    source.infoValue = 3;
    Command(CClanController::CMD_NAME_CODE);
    source.infoName = L"Ysolde";
    Command(CClanController::CMD_NAME);
    source.infoName = L"Orrin";
    Command(CClanController::CMD_MEMBER_LEFT);
    // Runa is the own player's name, so the lowering is told with text 653, which takes no name,
    // instead of one that names the member.
    source.infoName = L"Runa";
    source.infoValue = 3;
    Command(CClanController::CMD_RANK_LOWERED);
    EXPECT_EQ((std::vector<std::wstring>{L"t3:660 Hallvard", L"t3:650 Yara t3:636", L"t3:659 Welda",
                                         L"t3:1461 Ysolde", L"t3:654 Orrin", L"t3:653"}),
              Messages(1));
    // Only two of the six notices are passed on to the HUD's panel.
    EXPECT_EQ(2, panel.told);
}

// A member action by a name the list does not hold shows its refusal and sends nothing.
TEST_F(ClanControllerTest, AMemberActionByAnUnknownNameIsRefused)
{
    const struct { int32_t command; const wchar_t* error; } cases[] = {
        {CClanController::CMD_PROMOTE_WORD, L"t4:1044"},
        {CClanController::CMD_DEMOTE_WORD, L"t4:1048"},
        {CClanController::CMD_CHANGE_LEADER_WORD, L"t4:1040"},
        {CClanController::CMD_KICK_WORD, L"t4:1051"},
    };
    const std::wstring nobody = L"Nobody";
    for (const auto& c : cases) {
        // Each case is compared with the complete error list, so the one before must be gone.
        services.messages.clear();
        Command(c.command, reinterpret_cast<TaskPayloadWord>(nobody.c_str()));
        EXPECT_EQ(std::vector<std::wstring>{c.error}, Messages(3));
    }
    EXPECT_TRUE(router.requests.empty());

    const std::wstring corin = L"Corin";
    // The counterpart with a known name: the word is turned into the member's id, and the request
    // carries that id and the command for its reply.
    Command(CClanController::CMD_KICK_WORD, reinterpret_cast<TaskPayloadWord>(corin.c_str()));
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestExpel, router.requests[0].id);
    EXPECT_EQ(CClanController::REPLY_KICK, router.requests[0].reply);
    EXPECT_EQ(0x01000201, router.requests[0].d1);

    // Corin is still in the fake's list, so error 1020 comes from the missing clan and not from
    // the name.
    source.inClan = false;
    services.messages.clear();
    Command(CClanController::CMD_KICK_WORD, reinterpret_cast<TaskPayloadWord>(corin.c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"t4:1020"}, Messages(3));
}

TEST_F(ClanControllerTest, InvitingNeedsACharacterOtherThanTheOwn)
{
    // With neither a name nor a target there is nobody to invite, which gives text 253.
    Command(CClanController::CMD_INVITE_WORD);
    EXPECT_EQ(std::vector<std::wstring>{L"t3:253"}, Messages(3));
    const std::wstring own = L"Runa";
    Command(CClanController::CMD_INVITE_WORD, reinterpret_cast<TaskPayloadWord>(own.c_str()));
    // The first error is still in the list, as nothing was cleared in between.
    EXPECT_EQ((std::vector<std::wstring>{L"t3:253", L"t3:1316"}), Messages(3));
    EXPECT_TRUE(router.requests.empty());

    // A known character goes by id, an unknown name by name.
    const std::wstring tamsin = L"Tamsin";
    // Tamsin is among the fake's characters, so her id goes out; Stranger is not and is sent as a
    // name for the same command.
    Command(CClanController::CMD_INVITE_WORD, reinterpret_cast<TaskPayloadWord>(tamsin.c_str()));
    const std::wstring stranger = L"Stranger";
    Command(CClanController::CMD_INVITE_WORD, reinterpret_cast<TaskPayloadWord>(stranger.c_str()));
    // Without a word the current target is taken, and its id is sent as if it had been named.
    source.target = 0x01000301;
    Command(CClanController::CMD_INVITE_WORD);
    ASSERT_EQ(3u, router.requests.size());
    EXPECT_EQ(kClanRequestInvite, router.requests[0].id);
    EXPECT_EQ(0x01000301, router.requests[0].d1);
    EXPECT_EQ(kClanRequestInviteByName, router.requests[1].id);
    EXPECT_EQ(L"Stranger", router.requests[1].name);
    EXPECT_EQ(kClanRequestInvite, router.requests[2].id);
}

// A character of actor kind 3 is invited when the user names it, and refused as the target.
TEST_F(ClanControllerTest, ACharacterOfKindThreeIsInvitedByNameButNotAsTheTarget)
{
    source.characters[0x01000401] = L"Warden";
    // The kind matters only on the way through the target. By name the same character goes out
    // with its id and without an error; as the target it gives text 1317.
    source.kinds[0x01000401] = 3;
    const std::wstring warden = L"Warden";
    Command(CClanController::CMD_INVITE_WORD, reinterpret_cast<TaskPayloadWord>(warden.c_str()));
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestInvite, router.requests[0].id);
    EXPECT_EQ(CClanController::REPLY_INVITE, router.requests[0].reply);
    EXPECT_EQ(0x01000401, router.requests[0].d1);
    EXPECT_TRUE(Messages(3).empty());

    source.target = 0x01000401;
    Command(CClanController::CMD_INVITE_WORD);
    // Still the single request from the invitation by name.
    EXPECT_EQ(1u, router.requests.size());
    EXPECT_EQ(std::vector<std::wstring>{L"t3:1317"}, Messages(3));
}

// A name with an ideographic space is refused before anything goes out.
TEST_F(ClanControllerTest, NamesWithAnIdeographicSpaceSendNothing)
{
    // A hex escape takes in every hex digit that follows it. It ends here because w is none; a
    // name going on with a letter from a to f would give a different character.
    const std::wstring spaced = L"Harbour\x3000watch";
    Command(CClanController::CMD_INVITE_WORD, reinterpret_cast<TaskPayloadWord>(spaced.c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"t4:1058"}, Messages(3));
    // Founding is tried from outside a clan, so the refusal of the spaced name cannot be put down
    // to already having one.
    source.inClan = false;
    controller.Found(spaced.c_str(), 1);
    EXPECT_TRUE(router.requests.empty());
    // Only the low byte of the emblem goes into the request: 0x105 becomes 5.
    controller.Found(L"Harbourwatch", 0x105);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestFound, router.requests[0].id);
    EXPECT_EQ(5, router.requests[0].d1);
}

// The member list is asked for at most once in 30000 ms.
TEST_F(ClanControllerTest, TheMemberListIsAskedForOnceIn30Seconds)
{
    // The second try comes 29999 ms after the first and is dropped, the third 30001 ms after it
    // and goes out. The exact limit of 30000 is not tried.
    SetAppTimeMs(100000);
    Bound(CClanController::B_LIST_REQUEST);
    SetAppTimeMs(129999);
    Bound(CClanController::B_LIST_REQUEST);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestStatusCheck, router.requests[0].id);
    // The dropped try must not move the remembered time. If it did, the try at 130001 would be
    // only 2 ms late and be dropped too.
    EXPECT_EQ(100000u, controller.GetLastListRequest());
    SetAppTimeMs(130001);
    Bound(CClanController::B_LIST_REQUEST);
    EXPECT_EQ(2u, router.requests.size());
    // At 200000 the wait is long over, so it is the missing clan that stops this one.
    source.inClan = false;
    SetAppTimeMs(200000);
    Bound(CClanController::B_LIST_REQUEST);
    EXPECT_EQ(2u, router.requests.size());
}

TEST_F(ClanControllerTest, ACancelledConfirmationSendsNothing)
{
    // Entry 0 is Corin. The click only remembers the action and the member's id; a request goes
    // out on B_CONFIRM_YES and not before.
    Bound(CClanController::B_PROMOTE, 0);
    EXPECT_EQ(CClanController::B_PROMOTE, controller.GetPendingAction());
    EXPECT_EQ(0x01000201, controller.GetMemberId());
    wchar_t title[64];
    wchar_t text[64];
    // Title and question are built from the pending action, so they have to be asked for before
    // the answer clears it.
    controller.GetConfirmation(title, 64, text, 64);
    EXPECT_STREQ(L"t3:1012", title);
    EXPECT_STREQ(L"t3:639 Corin", text);
    Bound(CClanController::B_CONFIRM_NO);
    EXPECT_EQ(0, controller.GetPendingAction());
    EXPECT_TRUE(router.requests.empty());

    // Entry 1 is Yara, who has rank 2; lowering her is sent as the request for rank 3 with her id.
    Bound(CClanController::B_DEMOTE, 1);
    Bound(CClanController::B_CONFIRM_YES);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(kClanRequestRank3, router.requests[0].id);
    EXPECT_EQ(0x01000202, router.requests[0].d1);
}

// The action buttons are disabled while their request runs and the answer buttons enabled.
TEST_F(ClanControllerTest, ButtonsFollowTheirBindingRanges)
{
    CUITextButton& promote = Register<CUITextButton>(CClanController::B_PROMOTE);
    CUITextButton& yes = Register<CUITextButton>(CClanController::B_CONFIRM_YES);
    // Starts out disabled, so that being enabled after the reply is a visible change.
    yes.SetDisabled(true);
    const std::wstring corin = L"Corin";
    Command(CClanController::CMD_PROMOTE_WORD, reinterpret_cast<TaskPayloadWord>(corin.c_str()));
    EXPECT_TRUE(promote.IsDisabled());
    Command(CClanController::REPLY_PROMOTE);
    EXPECT_FALSE(yes.IsDisabled());
}

// A successful join reply while in a clan lets the clan relation controller of the hub ask for the
// clan's relations (request 30722) once; outside a clan nothing goes out.
TEST_F(ClanControllerTest, AJoinReplyInAClanAsksForTheClanRelations)
{
    // The hub makes its controllers from registered factories, so the factory comes first and
    // RegisterControllers after it.
    g_UIControllerManager.RegisterControllerFactory(CClanRelationController::kId, MakeClanRelationController);
    g_UIControllerManager.RegisterControllers();
    ASSERT_NE(nullptr, dynamic_cast<CClanRelationController*>(
                           g_UIControllerManager.GetController(CClanRelationController::kId)));
    const struct {
        bool inClan;
        size_t requests;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inClan);
        // The router also keeps the previous case's request, which would spoil the count for the
        // case outside a clan.
        router.requests.clear();
        services.messages.clear();
        source.inClan = c.inClan;
        Command(CClanController::REPLY_ACCEPT);
        // The joining message appears in both cases, since the fake gives its clan name whether or
        // not inClan is set.
        EXPECT_EQ(std::vector<std::wstring>{L"t3:661 Harbourwat"}, Messages(1));
        // Has to stop the test on a wrong count, because the lines below read the first request.
        ASSERT_EQ(c.requests, router.requests.size());
        if (c.requests != 0) {
            EXPECT_EQ(kRelationRequestOverview, router.requests[0].id);
            EXPECT_EQ(CClanRelationController::REPLY_OVERVIEW, router.requests[0].reply);
        }
    }
    // The hub is shared by all tests, so the factory is taken back and the controllers are
    // registered anew without it.
    g_UIControllerManager.RegisterControllerFactory(CClanRelationController::kId, nullptr);
    g_UIControllerManager.RegisterControllers();
}

// Cancelling the creation window withdraws the founding once: a creation window that tells the
// closing entry (0x20010) when it hides would otherwise ask for the withdrawal a second time, as
// that entry does whenever no action is pending. The founding reply closes the window without
// any withdrawal.
TEST_F(ClanControllerTest, ClosingTheCreationWindowWithdrawsOnlyWhenNothingIsPending)
{
    source.inClan = false;
    // Lets the window's hide notification reach the controller while a command is still being
    // handled, which is the nesting this test is about.
    services.pController = &controller;
    CClanCreateWindow create(kTaskClassWindow, 0x7A44);
    create.Build();
    create.Bind();
    // Names the window as the sender by class code and id; the other seven words are zero.
    const int32_t self[9] = {create.GetClassCode(), create.GetId()};
    create.SetNotifyBinding(kWindowHiddenNotify, CClanController::Binding(CClanController::B_CLOSE_WINDOWS), self);
    const struct {
        const char* name;
        int32_t entry;    // the entry handled, or 0 for a successful founding reply
        size_t withdrawals;
    } cases[] = {
        {"cancel button", CClanController::B_WITHDRAW, 1},
        {"founding reply", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router.requests.clear();
        // The case before left the window closed, and a window that is already hidden would have
        // nothing to tell.
        create.Show();
        if (c.entry != 0)
            Bound(c.entry);
        else
            Command(CClanController::REPLY_FOUND);
        EXPECT_FALSE(create.IsVisible());
        // Counts withdrawals only, so other requests do not matter. The cancel button must give
        // exactly 1: its own, with none added by the hide notification that comes back in.
        size_t withdrawals = 0;
        for (const auto& r : router.requests)
            withdrawals += r.id == kClanRequestWithdraw ? 1 : 0;
        EXPECT_EQ(c.withdrawals, withdrawals);
        EXPECT_EQ(0, controller.GetPendingAction());
    }
    create.Unbind();
    // The creation window is destroyed when the test returns; with no controller set, anything it
    // still tells goes nowhere.
    services.pController = nullptr;
}

// Results 1009 and 1021 are silent; others show their text as an error.
TEST_F(ClanControllerTest, TheClanErrorRuleKeepsTwoResultsSilent)
{
    // All three results are shown before the list is compared, so a text for either of the first
    // two would turn up as an extra entry ahead of 1031.
    controller.ShowClanError(1009);
    controller.ShowClanError(1021);
    controller.ShowClanError(1031);
    EXPECT_EQ(std::vector<std::wstring>{L"t4:1031"}, Messages(3));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
