// The formation source over the game state, behind the real formation controller: the match word
// the formation panel's buttons depend on is the category-30 state's match state, a member cell
// clicked while a skill waits for its target gets that skill, and the panel check boxes follow the visibility of their HUD panels.
// With the request router and the raid handlers as well: a group removal's reply closes the
// confirmation that the removal made stale, and each reply shows the name and refreshes the row
// its handler sends.
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Sources/GameFormationSource.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/Handlers/RequestGroupTestSupport.h"
#include "Client/Net/Messages/Category132.h"
#include "Client/Net/Messages/Category5.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/ControllerTestSupport.h"
#include "Client/UI/Windows/Formation/FormationController.h"
#include "WaitingPick.h"
#include "tools/DataWriters/Messages/RaidMessageWriters.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;
constexpr int32_t kMemberId = 0x01000002;
constexpr uint32_t kHere = 0x00300001u;

class GameFormationSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUIMode::Get().Reset();
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.m_nOwnLocation = kHere;
        g_GameStateTask.FindOrCreateActor(kOwnId);
        InstallGameFormationSource();
    }
    void TearDown() override
    {
        RemoveGameFormationSource();
        g_GameStateTask.GetFeatureStates().m_Category30.m_nPhase = 0;
        g_GameStateTask.ClearGameState();
        g_GameStateTask.RemoveActor(static_cast<uint32_t>(kMemberId));
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.m_nOwnLocation = 0;
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pPreviousWorld);
        CUIMode::Get().Reset();
    }
    // A raid of the own character (row 0, column 0) and one member beside it, both here.
    void Raid()
    {
        std::vector<S_RAID_MEMBER_INFO> entries(2);
        entries[0].nPosition = 0;
        entries[0].nId = static_cast<int32_t>(kOwnId);
        entries[1].nPosition = 1;
        entries[1].nId = kMemberId;
        for (S_RAID_MEMBER_INFO& e : entries) {
            e.nLocation = static_cast<int32_t>(kHere);
            e.pName = "M";
            e.nNameLength = 1;
        }
        const int32_t formations[5] = {};
        ASSERT_TRUE(g_GameStateTask.GetPartyManager().ApplyRaidState(0, entries.data(), 2, formations, 5));
    }
    // A click on the member card of row 0, column 1.
    void ClickMemberCell(CFormationController& formation)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = MakeBindingId(CFormationController::kControllerId, CFormationController::A_CELL + 1);
        formation.OnBoundControl(entry);
    }

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

TEST_F(GameFormationSourceTest, TheMatchWordIsTheCategory30MatchState)
{
    for (int32_t state : {0, 1, 2, 5}) {
        g_GameStateTask.GetFeatureStates().m_Category30.m_nPhase = state;
        EXPECT_EQ(state, GetFormationSource().GetMatchWord()) << state;
    }
}

TEST_F(GameFormationSourceTest, AMemberCellClickedWhileASkillWaitsForItsTargetGetsTheSkill)
{
    Raid();
    CWaitingPick pick(static_cast<int32_t>(kOwnId));
    ASSERT_TRUE(pick.Start());
    EXPECT_EQ(1, GetFormationSource().GetUIMode());
    CFormationController formation;
    ClickMemberCell(formation);
    EXPECT_EQ(CWaitingPick::UseOn(kMemberId), pick.Sent());
    EXPECT_FALSE(pick.IsWaiting());
    EXPECT_EQ(0, g_GameStateTask.m_CurrentTarget.nId) << "a pick does not select";
}

TEST_F(GameFormationSourceTest, ThePanelCheckBoxesFollowTheirHudPanelsVisibility)
{
    CUIWindow panel(kTaskHudFormationPanels.nClassCode, kTaskHudFormationPanels.nId + 2);
    g_RootTask.Register(&panel);
    panel.Show();
    const bool shown[3] = {GetFormationSource().IsHudPanelVisible(1), GetFormationSource().IsHudPanelVisible(2),
                           GetFormationSource().IsHudPanelVisible(3)};
    panel.Hide();
    const bool hidden = GetFormationSource().IsHudPanelVisible(2);
    g_RootTask.Unregister(&panel);
    EXPECT_FALSE(shown[0]) << "no panel of its own";
    EXPECT_TRUE(shown[1]);
    EXPECT_FALSE(shown[2]) << "no panel of its own";
    EXPECT_FALSE(hidden);
}

} // namespace

namespace {

using C = CFormationController;

tools::S_RAID_MEMBER_FIELDS Seat(int row, int column, int32_t id, const char* name)
{
    tools::S_RAID_MEMBER_FIELDS m;
    m.position = static_cast<uint8_t>(row * 5 + column);
    m.id = id;
    m.location = static_cast<int32_t>(kHere);
    m.level = 10;
    m.name = name;
    return m;
}

// The program's reply path around the formation controller: its requests reach the request
// router on a connected socket, the server's raid records go through the handler table into the
// game state's raid, and the replies and raid events reach the controller in the hub by its
// address. Its confirmation box is bound under 0x0E000A (open) and 0x0E000B (close); text n of
// table 3 reads "t3:<n>", with the name after it for the texts that name a member, and the
// messages shown are kept.
class FormationReplyTest : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        ASSERT_TRUE(LoadFormattedTable(3, 600, {{59, " %s"}, {68, " %s"}, {70, " %s"}, {75, " %s"}}));
        m_pPreviousServices = SetUIServices(&services);
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        table.GetContext().pGameState = &g_GameStateTask;
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOwnId);
        g_GameStateTask.m_nOwnLocation = kHere;
        InstallGameFormationSource();
        Attach(g_RootTask, router);
        g_RootTask.AddChild(&g_UIControllerManager);
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, MakeFormationController);
        g_UIControllerManager.RegisterControllers();
        formation = FindFormationController();
        ASSERT_NE(nullptr, formation);
        formation->Activate();
        parent = new CUIWindow(kTaskClassWindow, 0x4005F);
        parent->SetSize(CUIPoint(600.0f, 400.0f));
        box = parent->OpenMessageBoxEx(nullptr, L"x", 0, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, box);
        g_UIControllerManager.Bind(C::Binding(C::B_CONFIRM), box);
        g_UIControllerManager.Bind(C::Binding(C::B_CONFIRM_CLOSE), box);
    }
    void TearDown() override
    {
        if (box)
            g_UIControllerManager.GetRegistry().RemoveControl(box);
        if (parent)
            parent->Destroy();
        if (formation)
            formation->Deactivate();
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        if (g_RootTask.HasChild(&g_UIControllerManager))
            g_RootTask.RemoveChild(&g_UIControllerManager);
        RemoveGameFormationSource();
        EndRaid();
        g_GameStateTask.ClearGameState();
        g_GameStateTask.m_nOwnLocation = 0;
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pPreviousWorld);
        SetUIServices(m_pPreviousServices);
        UnloadTextTable3();
        CRequestGroupTest::TearDown();
    }
    // The own player heads group 0 beside Tavi; Brin heads group 1 beside Cato, Dana group 2
    // beside Edda.
    void Raid()
    {
        ASSERT_EQ(1, Receive<S_NTF_132_24>(tools::WriteRaidStateNotice(
                         0, 6,
                         {Seat(0, 0, static_cast<int32_t>(kOwnId), "Runa"), Seat(0, 1, 0x01000201, "Tavi"),
                          Seat(1, 0, 0x01000301, "Brin"), Seat(1, 1, 0x01000302, "Cato"),
                          Seat(2, 0, 0x01000401, "Dana"), Seat(2, 1, 0x01000402, "Edda")},
                         {0, 0, 0, 0, 0})));
    }
    void EndRaid()
    {
        Party().DisbandRaid();
        Party().ReleasePartyMembers();
        Party().ResetParty();
    }
    CPartyManager& Party() { return g_GameStateTask.GetPartyManager(); }
    // The user selects the cell and presses the action's button: the box opens for its member.
    void Ask(int32_t action, int row, int column)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = C::Binding(C::A_SELECT_ROW + row);
        entry.anValues[3] = column;
        formation->OnBoundControl(entry);
        entry = CUIElement::S_BINDING_ENTRY{};
        entry.nBindingId = C::Binding(action);
        formation->OnBoundControl(entry);
        ASSERT_FALSE(box->IsOwnHidden());
    }

    CFormationController* formation = nullptr;
    CUIWindow* parent = nullptr;
    CUIMessageBox* box = nullptr;
    CMessageServices services;

private:
    IActorWorld* m_pPreviousWorld = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

// Group 1's removal is confirmed and sent; while it waits, a second confirmation opens. The reply
// (the group has left the grid when it comes) closes that box when it asks to make a member head
// or to kick one who is no longer in the grid, or to remove the group the reply names; a failed
// reply closes nothing, even when the box's member has left meanwhile.
TEST_F(FormationReplyTest, AGroupRemovalReplyClosesTheConfirmationItMadeStale)
{
    const struct {
        const char* what;
        int32_t action;
        int row;
        int column;
        int16_t status;
        bool memberLeaves;
        bool closes;
    } cases[] = {
        {"head, gone with the group", C::B_HEAD, 1, 1, 1, false, true},
        {"kick, gone with the group", C::B_KICK, 1, 1, 1, false, true},
        {"head, still in the grid", C::B_HEAD, 2, 1, 1, false, false},
        {"kick, still in the grid", C::B_KICK, 0, 1, 1, false, false},
        {"group removal, the reply's head", C::B_REMOVE_GROUP, 1, 0, 1, false, true},
        {"group removal, another head", C::B_REMOVE_GROUP, 2, 0, 1, false, false},
        {"failed reply, kick of a member who left", C::B_KICK, 1, 1, 2617, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Raid());
        socket.writes.clear();
        ASSERT_NO_FATAL_FAILURE(Ask(C::B_REMOVE_GROUP, 1, 0));
        S_TASK_MESSAGE confirm(kTaskFormationController, TASK_KIND_DATA, C::CMD_CONFIRM);
        SendTaskMessage(confirm);
        ASSERT_EQ(1u, socket.writes.size());
        box->SetVisible(false);  // the box's own button closes it
        ASSERT_NO_FATAL_FAILURE(Ask(c.action, c.row, c.column));
        if (c.memberLeaves) {
            ASSERT_TRUE(Party().RemoveRaidSlot(c.row, c.column, true));
        }
        Receive<S_RES_5_STATUS<20>>(tools::WriteRaidStatusReply(20, SerialOf(socket.writes[0]), c.status));
        EXPECT_EQ(c.status == 1 ? 0 : 0x01000301, Party().GetGridMemberId(1, 0));
        EXPECT_EQ(c.closes, box->IsOwnHidden());
        box->SetVisible(false);
        EndRaid();
    }
}

// Each reply reads what its handler sends: the text it shows names the character the reply is
// about (an invitation of a character: that character's own name), the row it changed is
// refreshed (an invitation's: the row its places were reserved in), and a cancelled invitation
// or a kick closes the confirmation that named the same character, a group's removal the one that
// named its head; the character found for an id enters the request list under its name.
TEST_F(FormationReplyTest, EachReplyShowsTheNameAndRefreshesTheRowItsHandlerSends)
{
    constexpr int32_t kFenn = 0x01000501;  // a character near by, outside the raid
    constexpr int32_t kGwen = 0x01000601;
    constexpr int32_t kHale = 0x01000701;
    constexpr uint8_t kRow2Column2 = 12;
    const auto serial = [this] { return SerialOf(socket.writes.back()); };
    const auto confirm = [this](int32_t action, int row, int column) {
        ASSERT_NO_FATAL_FAILURE(Ask(action, row, column));
        S_TASK_MESSAGE yes(kTaskFormationController, TASK_KIND_DATA, C::CMD_CONFIRM);
        SendTaskMessage(yes);
    };
    // Fenn invited into row 2, two places from column 2.
    const auto askInvite = [this] { formation->InviteCharacter(kFenn); };
    const auto answerInvite = [&] { Receive<S_RES_5_3>(tools::WriteRaidReserveReply(serial(), 1, kRow2Column2, 2)); };
    const struct {
        const char* what;
        std::function<void()> ask;     // the request goes out
        std::function<void()> answer;  // the server's reply comes in
        std::vector<std::wstring> shown;
        int row;  // the row refreshed, -1 none
        bool closes;
        const wchar_t* entry;  // the request list's new entry, null none
    } cases[] = {
        {"invite of a character", askInvite, answerInvite, {L"t3:59 Fenn"}, 2, false, nullptr},
        {"invite by name",
         [&] { formation->InviteByName(L"Gwen"); },
         [&] { Receive<S_RES_5_4>(tools::WriteRaidReserveByNameReply(serial(), 1, kGwen, kRow2Column2, 2)); },
         {L"t3:59 Gwen"}, 2, false, nullptr},
        {"cancel of an invitation",
         [&] {
             askInvite();
             answerInvite();
             confirm(C::B_CANCEL, 2, 2);
         },
         [&] { Receive<S_RES_5_STATUS<6>>(tools::WriteRaidStatusReply(6, serial(), 1)); }, {L"t3:75 Fenn"}, 2, true,
         nullptr},
        {"kick", [&] { confirm(C::B_KICK, 1, 1); },
         [&] { Receive<S_RES_5_STATUS<19>>(tools::WriteRaidStatusReply(19, serial(), 1)); }, {L"t3:68 Cato"}, 1, true,
         nullptr},
        {"removal of a group, named by its head", [&] { confirm(C::B_REMOVE_GROUP, 1, 0); },
         [&] { Receive<S_RES_5_STATUS<20>>(tools::WriteRaidStatusReply(20, serial(), 1)); }, {L"t3:70 Brin"}, 1, true,
         nullptr},
        {"a character asked for by id",
         [] {
             S_TASK_MESSAGE ask(kTaskFormationController, TASK_KIND_DATA, C::CMD_ASK_ID, kHale);
             SendTaskMessage(ask);
         },
         [&] { Receive<S_RES_5_7>(tools::WriteRaidCharacterReply(7, serial(), 1, kHale, "Hale")); }, {}, -1, false,
         L"Hale"},
    };
    // The name label of each row's first cell: a refresh gives it its member's name, or hides it.
    CBoundControls controls;
    CUILabel* heads[C::kRows];
    for (int r = 0; r < C::kRows; ++r)
        heads[r] = controls.Bind(C::Binding(C::B_NAME + r * C::kColumns), new CUILabel());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Raid());
        CPlayerCharacter* fenn = g_GameStateTask.FindOrCreatePlayerCharacter(static_cast<uint32_t>(kFenn));
        ASSERT_NE(nullptr, fenn);
        std::wcsncpy(fenn->m_Name.text, L"Fenn", 5);
        CPlayerCharacter* own = AsPlayerCharacter(g_GameStateTask.GetPlayer());
        ASSERT_NE(nullptr, own);
        own->SetPartyMembership(1);  // an invitation by name is sent from a raid
        socket.writes.clear();
        c.ask();
        ASSERT_FALSE(socket.writes.empty());
        for (CUILabel* head : heads) {
            head->SetText(L"?");
            head->SetVisible(true);
        }
        box->SetVisible(true);  // a confirmation is open when the reply comes
        services.messages.clear();
        const size_t entries = formation->GetRequests()->Size();
        c.answer();
        std::vector<std::wstring> shown;
        for (const auto& m : services.messages)
            shown.push_back(m.second);
        EXPECT_EQ(c.shown, shown);
        for (int r = 0; r < C::kRows; ++r)
            EXPECT_EQ(r == c.row, heads[r]->IsOwnHidden() || std::wstring(heads[r]->GetText()) != L"?") << "row " << r;
        EXPECT_EQ(c.closes, box->IsOwnHidden());
        CFormationEntryList& requests = *formation->GetRequests();
        ASSERT_EQ(entries + (c.entry ? 1 : 0), requests.Size());
        if (c.entry) {
            EXPECT_EQ(std::wstring(c.entry), requests.At(entries).szText);
            EXPECT_EQ(kHale, requests.At(entries).nId);
        }
        box->SetVisible(false);
        EndRaid();
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
