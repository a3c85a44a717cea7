// The formation controller with the real hub, controls the test registers under its binding ids,
// a fake raid grid and the request router's place: the invite check, cell selection, ticking,
// reserved blocks, the offer list's blink and names, and the raid requests it sends.
#include "FormationTestSupport.h"

#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Windows/Formation/FormationMemberCard.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/Windows/Party/PartyControllerSource.h"
#include "Client/UI/Windows/RaidMission/Controller5001D.h"

namespace CALYXO_TEST_FILE {

namespace {

using C = CFormationController;

TEST_F(FormationFixture, AFurtherInviteIsRefusedOnlyAboveTwentyFourMembers)
{
    OwnHeadsGroup0();
    const struct { int32_t members; int32_t code; } cases[] = {{23, 1}, {24, 1}, {25, 2619}, {30, 2619}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        source.raidMembers = c.members;
        EXPECT_EQ(c.code, formation->CheckInvite(0x01000999));
    }
    // Members already standing in the grid and the own player have their own codes.
    source.raidMembers = 10;
    EXPECT_EQ(2613, formation->CheckInvite(0x01000201));
    EXPECT_EQ(2412, formation->CheckInvite(kOwnId));
}

TEST_F(FormationFixture, SelectingACellSetsTheMoveBitsOfTheHead)
{
    OwnHeadsGroup0();
    source.Put(0, 3, 0x01000203, L"", 3);
    const struct { int row; int column; uint32_t bits; } cases[] = {
        {0, 0, 0},
        {0, 1, C::BIT_KICK | C::BIT_CANCEL},
        {1, 1, C::BIT_KICK | C::BIT_CANCEL | C::BIT_REMOVE_GROUP},
        {0, 3, C::BIT_HEAD},
        {2, 2, 0},
    };
    const uint32_t moveBits = C::BIT_HEAD | C::BIT_KICK | C::BIT_CANCEL | C::BIT_REMOVE_GROUP;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row * 5 + c.column);
        formation->SelectCell(c.row, c.column);
        EXPECT_EQ(c.bits, formation->GetActionBits() & moveBits);
    }
    // Somebody else heads the group: no move bits at all.
    source.Put(0, 0, 0x01000200, L"Other");
    source.Put(0, 4, kOwnId, L"Runa");
    formation->Rebuild();
    formation->SelectCell(1, 1);
    EXPECT_EQ(0u, formation->GetActionBits() & moveBits);
}

TEST_F(FormationFixture, TickingAFifthMemberDisablesTheUntickedBoxes)
{
    OwnHeadsGroup0();
    source.Put(1, 2, 0x01000303, L"Dana");
    source.Put(1, 3, 0x01000304, L"Edda");
    std::vector<CUICheckBox*> boxes;
    for (int cell = 0; cell < 10; ++cell)
        boxes.push_back(controls.Bind(C::Binding(C::B_TICK_BOX + cell), new CUICheckBox()));
    const int ticked[] = {0, 1, 2, 5, 6};
    for (int i = 0; i < 4; ++i)
        formation->TickMember(ticked[i], true);
    EXPECT_FALSE(boxes[7]->IsDisabled());
    formation->TickMember(ticked[4], true);
    EXPECT_EQ(5u, formation->GetTicked().size());
    for (int cell = 0; cell < 10; ++cell) {
        SCOPED_TRACE(cell);
        const bool isTicked = cell == 0 || cell == 1 || cell == 2 || cell == 5 || cell == 6;
        EXPECT_EQ(!isTicked, boxes[static_cast<size_t>(cell)]->IsDisabled());
    }
    // A sixth tick is refused.
    formation->TickMember(7, true);
    EXPECT_EQ(5u, formation->GetTicked().size());
}

// The windows bound under the start and the two leave actions follow the party mode one way
// each: the start window is shown in mode 1 and left alone otherwise; the leave windows are
// hidden outside mode 1 and left alone in it.
TEST_F(FormationFixture, TheActionWindowsFollowThePartyModeOneWayEach)
{
    auto* start = controls.Bind(C::Binding(C::B_START), new CUIWindow(kTaskNone));
    auto* leaveGroup = controls.Bind(C::Binding(C::B_LEAVE_GROUP), new CUIWindow(kTaskNone));
    auto* leave = controls.Bind(C::Binding(C::B_LEAVE), new CUIWindow(kTaskNone));
    const struct {
        int32_t mode;
        bool before;
        bool start;
        bool leave;
    } cases[] = {
        {1, false, true, false},
        {1, true, true, true},
        {2, true, true, false},
        {2, false, false, false},
        {0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", shown before " << c.before);
        source.ownMode = c.mode;
        for (CUIWindow* window : {start, leaveGroup, leave})
            window->SetVisible(c.before);
        OwnHeadsGroup0();
        EXPECT_EQ(c.start, start->IsVisible());
        EXPECT_EQ(c.leave, leaveGroup->IsVisible());
        EXPECT_EQ(c.leave, leave->IsVisible());
    }
}

TEST_F(FormationFixture, AReservedBlockOfThreeCountsItsSlots)
{
    OwnHeadsGroup0();
    source.Put(2, 1, 0, L"", 3);
    source.Put(2, 2, 0, L"", 4);
    source.Put(2, 3, 0, L"", 4);
    EXPECT_EQ(L"t3:1454 1", formation->GetReservedText(2, 1));
    EXPECT_EQ(L"t3:1454 2", formation->GetReservedText(2, 2));
    EXPECT_EQ(L"t3:1454 3", formation->GetReservedText(2, 3));
    EXPECT_EQ(L"", formation->GetReservedText(2, 0));
}

TEST_F(FormationFixture, TheMemberCardsShowTheirCellsBySlotState)
{
    std::vector<CFormationMemberCard*> cards;
    std::vector<CFormationMemberCard*> selected;
    for (int cell = 0; cell < 10; ++cell) {
        cards.push_back(controls.Bind(C::Binding(C::B_CARD + cell), new CFormationMemberCard()));
        selected.push_back(controls.Bind(C::Binding(C::B_SELECTED + cell), new CFormationMemberCard()));
    }
    source.Put(0, 3, 0x01000203, L"Ilka", 2);
    source.Put(1, 2, 0, L"", 3);
    source.Put(1, 3, 0, L"", 4);
    OwnHeadsGroup0();
    formation->TickMember(1, true);
    formation->Rebuild();
    const uint32_t green = 0xFF00FF00u, white = 0xFFFFFFFFu, grey = 0xFF808080u;
    const struct {
        int cell;
        const wchar_t* name;
        uint32_t colour;
        bool rest;
        bool ticked;
    } cases[] = {
        {0, L"Runa", green, true, false},    // the head of the own group
        {1, L"Tavi", white, true, true},     // ticked into the list
        {3, L"Ilka", grey, false, false},    // a slot not taken yet
        {5, L"Brin", white, true, false},    // the head of another group
        {7, L"t3:1454 1", grey, false, false},
        {8, L"t3:1454 2", grey, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        CFormationMemberCard* card = cards[static_cast<size_t>(c.cell)];
        EXPECT_STREQ(c.name, card->GetNameLabel()->GetText());
        EXPECT_EQ(c.colour, card->GetNameLabel()->GetTextColour().ToArgb());
        EXPECT_FALSE(card->GetNameLabel()->IsOwnHidden());
        EXPECT_EQ(!c.rest, card->GetRankLabel()->IsOwnHidden());
        EXPECT_EQ(!c.rest, card->GetCheckBox()->IsOwnHidden());
        EXPECT_EQ(c.ticked, card->GetCheckBox()->IsChecked());
    }
    // An empty slot hides the card's parts.
    EXPECT_TRUE(cards[4]->GetNameLabel()->IsOwnHidden());
    EXPECT_TRUE(cards[4]->GetCheckBox()->IsOwnHidden());

    formation->SelectCell(1, 1);
    for (int cell = 0; cell < 10; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(cell == 6, selected[static_cast<size_t>(cell)]->IsCardSelected());
    }
}

TEST_F(FormationFixture, NameAndRankOfAMemberElsewhereAreGrey)
{
    auto* name = controls.Bind(C::Binding(C::B_NAME + 1), new CUILabel());
    auto* rank = controls.Bind(C::Binding(C::B_RANK + 1), new CUINumberLabel());
    auto* hereRank = controls.Bind(C::Binding(C::B_RANK + 2), new CUINumberLabel());
    OwnHeadsGroup0();
    source.cells[0][1].location = kHereLocation + 1;
    formation->Rebuild();
    EXPECT_EQ(0xFF808080u, name->GetTextColour().ToArgb());
    EXPECT_EQ(0xFF808080u, rank->GetTextColour().ToArgb());
    EXPECT_EQ(0xFFFFFFFFu, hereRank->GetTextColour().ToArgb());
}

TEST_F(FormationFixture, AnOfferBlinksForOneSecondAndKeepsEightUnitsOfItsName)
{
    auto* blink = controls.Bind(C::Binding(C::B_BLINK), new CUIImageButton());
    CUIElement::S_BINDING_ENTRY open = {};
    open.nBindingId = C::Binding(C::A_WINDOW_OPEN);
    formation->OnBoundControl(open);
    source.subjectId = 0x01000401;
    source.subjectA = 3;
    source.subjectName = L"Bartholomew";
    formation->OnCommand(S_TASK_MESSAGE(kTaskFormationController, TASK_KIND_DATA, C::CMD_OFFER));
    ASSERT_EQ(1u, formation->GetOffers()->Size());
    EXPECT_EQ(std::wstring(L"Bartholo"), formation->GetOffers()->At(0).szText);
    EXPECT_EQ(0, formation->GetOffers()->At(0).szText[8]);
    EXPECT_EQ(std::vector<std::wstring>{L"t3:464 Bartholo"}, Messages(1));
    EXPECT_TRUE(blink->IsVisible());
    EXPECT_TRUE(blink->IsBlinking());
    SetAppTimeMs(2000);
    formation->UpdateState();
    EXPECT_TRUE(formation->IsBlinking());
    SetAppTimeMs(2002);
    formation->UpdateState();
    EXPECT_FALSE(formation->IsBlinking());
    EXPECT_FALSE(blink->IsBlinking());
}

TEST_F(FormationFixture, RemovingOneselfIsRefusedAndNotSent)
{
    OwnHeadsGroup0();
    formation->RunNameAction(C::B_KICK, L"runa");
    EXPECT_TRUE(router.requests.empty());
    EXPECT_EQ(1u, Messages(3).size());
    // Another member of the own group goes out as request 6158 with its cell.
    formation->RunNameAction(C::B_KICK, L"Sefa");
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(6158, router.requests[0].id);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), router.requests[0].args);
}

TEST_F(FormationFixture, RaidRequestsGoOutWithTheirReplies)
{
    OwnHeadsGroup0();
    formation->LeaveOwnRaidParty();
    formation->LeaveRaid();
    formation->RunNameAction(C::B_REMOVE_GROUP, L"Cato");
    formation->RunNameAction(C::B_HEAD, L"Tavi");
    const struct { int32_t id; int32_t reply; std::vector<int32_t> args; } expected[] = {
        {6154, C::REPLY_LEAVE_GROUP, {}},
        {6155, C::REPLY_LEAVE, {}},
        {6159, C::REPLY_REMOVE_GROUP, {1}},
        {6157, C::REPLY_HEAD, {0, 1}},
    };
    ASSERT_EQ(4u, router.requests.size());
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].id, router.requests[i].id);
        EXPECT_EQ(expected[i].reply, router.requests[i].reply);
        EXPECT_EQ(expected[i].args, router.requests[i].args);
    }
    // Outside a raid the leave commands show 2616 and send nothing.
    source.partyMode = 1;
    formation->LeaveRaid();
    EXPECT_EQ(4u, router.requests.size());
}

TEST_F(FormationFixture, AStartRequestIsNotSentTwiceWhileOutstanding)
{
    OwnHeadsGroup0();
    CUIElement::S_BINDING_ENTRY start = {};
    start.nBindingId = C::Binding(C::B_START);
    formation->OnBoundControl(start);
    formation->OnCommand(S_TASK_MESSAGE(kTaskFormationController, TASK_KIND_DATA, C::CMD_CONFIRM));
    formation->OnCommand(S_TASK_MESSAGE(kTaskFormationController, TASK_KIND_DATA, C::CMD_CONFIRM));
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(6151, router.requests[0].id);
    EXPECT_TRUE(formation->IsRequestPending());
    S_TASK_MESSAGE reply(kTaskFormationController, TASK_KIND_DATA, C::REPLY_START);
    reply.anParam[6] = 1;
    formation->OnCommand(reply);
    EXPECT_FALSE(formation->IsRequestPending());
}

TEST_F(FormationFixture, ChangeCInTheFormationLetsAGroupHeadLeaveAndNamesAnUnnamedMember)
{
    // The own player stands second in group 0: leaving is not offered.
    source.Put(0, 0, 0x01000201, L"Tavi");
    source.Put(0, 1, kOwnId, L"Runa");
    source.ownGroup = 0;
    formation->Rebuild();
    ASSERT_EQ(0u, formation->GetActionBits() & C::BIT_LEAVE);
    // The change made the own player the head of group 0; its notice names no one.
    source.cells[0][1] = S_FAKE_CELL();
    source.Put(0, 0, kOwnId, L"Runa");
    source.subjectName.clear();
    services.messages.clear();
    formation->OnCommand(S_TASK_MESSAGE(kTaskFormationController, TASK_KIND_DATA, C::CMD_CHANGE_C));
    EXPECT_NE(0u, formation->GetActionBits() & C::BIT_LEAVE);
    EXPECT_EQ(std::vector<std::wstring>{L"t3:68 t3:508"}, Messages(1));
}

// The reply to our own head change names the group's head whoever it is, also while the grid
// still shows the own player there; the notice of a new head congratulates a head (text 71).
TEST_F(FormationFixture, TheHeadChangeReplyAlwaysNamesTheHead)
{
    const struct {
        const char* why;
        int ownColumn;
        const wchar_t* head;   // at (0, 0) unless the own player is there; null: nobody
        std::wstring reply;
        std::wstring notice;
    } cases[] = {
        {"the own player heads the group", 0, nullptr, L"t3:72 Runa", L"t3:71"},
        {"another member heads the group", 1, L"Tavi", L"t3:72 Tavi", L"t3:72 Tavi"},
        {"the group has no head", 1, nullptr, L"t3:72 t3:508", L"t3:72 t3:508"},
    };
    for (const auto& c : cases) {
        for (const int32_t command : {int32_t(C::REPLY_HEAD), int32_t(C::CMD_NEW_HEAD)}) {
            SCOPED_TRACE(std::string(c.why) + (command == C::REPLY_HEAD ? ", reply" : ", notice"));
            for (auto& row : source.cells)
                for (auto& cell : row)
                    cell = S_FAKE_CELL();
            source.Put(0, c.ownColumn, kOwnId, L"Runa");
            if (c.head != nullptr)
                source.Put(0, 0, 0x01000201, c.head);
            source.ownGroup = 0;
            formation->Rebuild();
            services.messages.clear();
            S_TASK_MESSAGE msg(kTaskFormationController, TASK_KIND_DATA, command);
            msg.anParam[6] = 1;
            formation->OnCommand(msg);
            EXPECT_EQ(std::vector<std::wstring>{command == C::REPLY_HEAD ? c.reply : c.notice}, Messages(1));
        }
    }
}

TEST_F(FormationFixture, AFailedRequestGoneReplyShowsItsCode)
{
    S_TASK_MESSAGE reply(kTaskFormationController, TASK_KIND_DATA, C::REPLY_REQUEST_GONE);
    reply.anParam[6] = 2622;
    formation->OnCommand(reply);
    EXPECT_TRUE(services.messages.empty());
    reply.anParam[6] = 2628;
    formation->OnCommand(reply);
    EXPECT_EQ(std::vector<std::wstring>{L"t3:506"}, Messages(3));
    reply.anParam[6] = 1;
    formation->OnCommand(reply);
    EXPECT_EQ(1u, services.messages.size());
}

} // namespace

namespace {

// A rebuilt formation asks the raid mission controller's request for the application's state;
// without that controller in the hub nothing extra goes out.
TEST_F(FormationFixture, ARebuildAsksForTheMissionApplicationState)
{
    OwnHeadsGroup0();
    EXPECT_TRUE(router.requests.empty());
    g_UIControllerManager.RegisterControllerFactory(CController5001D::kControllerId, MakeController5001D);
    g_UIControllerManager.RegisterControllers();
    formation = FindFormationController();
    ASSERT_NE(nullptr, formation);
    formation->Rebuild();
    g_UIControllerManager.RegisterControllerFactory(CController5001D::kControllerId, nullptr);
    g_UIControllerManager.RegisterControllers();
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(0x8808, router.requests[0].id);
    EXPECT_EQ(CController5001D::REPLY_STATUS, router.requests[0].reply);
}

} // namespace

namespace {

// The party controller beside the formation controllers, with its confirmation box bound under
// 0x0C0017 (the binding that closes it).
class FormationPartyConfirmTest : public FormationFixture {
protected:
    void SetUp() override
    {
        g_UIControllerManager.RegisterControllerFactory(CPartyController::kId, MakePartyController);
        FormationFixture::SetUp();
        party = dynamic_cast<CPartyController*>(g_UIControllerManager.GetController(CPartyController::kId));
        ASSERT_NE(nullptr, party);
        party->Activate();
        parent = new CUIWindow(kTaskClassWindow, 0x4005F);
        parent->SetSize(CUIPoint(600.0f, 400.0f));
        box = parent->OpenMessageBoxEx(nullptr, L"x", 0, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, box);
        g_UIControllerManager.Bind(CPartyController::Binding(0x17), box);
    }
    void TearDown() override
    {
        if (box)
            g_UIControllerManager.GetRegistry().RemoveControl(box);
        if (parent)
            parent->Destroy();
        g_UIControllerManager.RegisterControllerFactory(CPartyController::kId, nullptr);
        FormationFixture::TearDown();
    }
    // The party window's action n (0x0C0000 + n) asks for confirmation; its box is open.
    void OpenConfirmation(int32_t n)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = CPartyController::Binding(n);
        party->OnBoundControl(entry);
        ASSERT_EQ(CPartyController::Binding(n), party->GetConfirmAction());
        box->SetVisible(true);
    }

    CPartyController* party = nullptr;
    CUIWindow* parent = nullptr;
    CUIMessageBox* box = nullptr;
};

// With the party in mode 0, the raid events and replies close the party's confirmation when it
// concerns them: (10, 12) any of leave..leader, (10, 9) only cancel..leader, (10, 8) and reply
// 0x6001E always, reply 0x6001A a cancel, changes C and D outside the formation a leave, the
// group exchange a kick or leader whose member is gone.
TEST_F(FormationPartyConfirmTest, RaidEventsCloseThePartyConfirmationTheyConcern)
{
    const struct {
        int32_t action;          // 0x08 leave, 0x09 cancel, 0x0A kick
        int32_t command;
        int32_t formationMode;   // 2: the formation is up
        bool closes;
    } cases[] = {
        {0x08, C::CMD_RAID_DISSOLVED, 2, true},       {0x08, C::CMD_RAID_STATE, 2, false},
        {0x09, C::CMD_RAID_STATE, 2, true},           {0x08, C::CMD_MEMBERS_JOINED, 2, true},
        {0x08, C::CMD_CHANGE_C, 0, true},             {0x08, C::CMD_CHANGE_C, 2, false},
        {0x08, C::CMD_CHANGE_D, 0, true},             {0x08, C::CMD_CHANGE_D, 2, false},
        {0x08, C::CMD_EXCHANGE, 2, false},            {0x0A, C::CMD_EXCHANGE, 2, true},
        {0x08, C::REPLY_LEAVE_GROUP, 2, true},        {0x08, C::REPLY_LEAVE, 2, false},
        {0x09, C::REPLY_LEAVE_GROUP_START, 2, true},  {0x08, C::REPLY_LEAVE_GROUP_START, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.action << " " << c.command << std::dec << " "
                                          << c.formationMode);
        source.partyMode = c.formationMode;
        OpenConfirmation(c.action);
        S_TASK_MESSAGE msg(kTaskFormationController, TASK_KIND_DATA, c.command);
        msg.anParam[6] = 1;
        formation->OnCommand(msg);
        EXPECT_EQ(c.closes, box->IsOwnHidden());
    }
}

// A party source whose last notice names an inviter.
class CInviterSource : public IPartyControllerSource {
public:
    const wchar_t* GetSubject(int32_t& id, int32_t& code) const override
    {
        id = inviter;
        code = 0;
        return L"Brin";
    }
    int32_t inviter = 0;
};

// Accepting and declining a raid invitation answer the inviter by id; without an inviter nothing
// goes out.
TEST_F(FormationPartyConfirmTest, TheRaidInvitationIsAnsweredWithTheInvitersId)
{
    CInviterSource inviter;
    IPartyControllerSource* previous = SetPartyControllerSource(&inviter);
    const auto press = [&](int32_t n) {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = C::Binding(n);
        formation->OnBoundControl(entry);
    };
    press(C::B_ACCEPT);
    press(C::B_DECLINE);
    const size_t withoutInviter = router.requests.size();
    inviter.inviter = 0x01000301;
    party->OnCommand(S_TASK_MESSAGE(kTaskPartyController, TASK_KIND_DATA, CPartyController::CMD_RAID_INVITED));
    press(C::B_ACCEPT);
    press(C::B_DECLINE);
    SetPartyControllerSource(previous);
    EXPECT_EQ(0u, withoutInviter);
    ASSERT_EQ(2u, router.requests.size());
    EXPECT_EQ(6152, router.requests[0].id);
    EXPECT_EQ(C::REPLY_ACCEPT, router.requests[0].reply);
    EXPECT_EQ((std::vector<int32_t>{0x01000301}), router.requests[0].args);
    EXPECT_EQ(6149, router.requests[1].id);
    EXPECT_EQ(C::REPLY_DECLINE, router.requests[1].reply);
    EXPECT_EQ((std::vector<int32_t>{0x01000301, 0}), router.requests[1].args);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
