// The party controller with the real hub, controls the test registers under the controller's
// binding ids and a fake game source: the member list and its fills, the action buttons, the
// invitation buttons, the requests it sends and the system messages of each party change.
#include "MenuTestSupport.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"
#include "Client/UI/Windows/Party/PartyControllerSource.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kOwn = 0x01000100;
constexpr uint32_t kHere = 0x00300001;
constexpr uint32_t kAway = 0x00500004;

struct S_FAKE_CHARACTER
{
    std::wstring name;
    uint32_t location = kHere;
    int32_t level = 10;
    int32_t kind = 2;
};

class CFakePartySource : public IPartyControllerSource {
public:
    int32_t GetPartyMode() const override { return mode; }
    int32_t GetOwnGroupMode() const override { return ownMode; }
    int32_t GetOwnPlayerId() const override { return kOwn; }
    uint32_t GetOwnLocation() const override { return kHere; }
    int32_t GetPartySlotId(int slot) const override { return slot >= 0 && slot < 5 ? slots[slot] : 0; }
    int CountPartyMembers() const override
    {
        int n = 0;
        for (int32_t id : slots)
            n += id != 0 ? 1 : 0;
        return n;
    }
    bool FindCharacter(int32_t id, S_PARTY_CHARACTER_VIEW& view) const override
    {
        auto it = characters.find(id);
        if (it == characters.end())
            return false;
        view = S_PARTY_CHARACTER_VIEW();
        view.nId = id;
        view.nKind = it->second.kind;
        view.pName = it->second.name.c_str();
        view.nLevel = it->second.level;
        view.nLocation = it->second.location;
        view.nGauge1 = 70;
        view.nGauge1Max = 100;
        view.nClass = 2;
        view.bDetailsLoaded = true;
        return true;
    }
    int32_t GetConditionSkill(int32_t id, int32_t index) const override
    {
        auto it = conditions.find(id);
        if (it == conditions.end() || index < 0 || index >= static_cast<int32_t>(it->second.size()))
            return 0;
        return it->second[static_cast<size_t>(index)];
    }
    const wchar_t* GetSubject(int32_t& id, int32_t& code) const override
    {
        id = subjectId;
        code = subjectCode;
        return subjectName.c_str();
    }
    void OnGroupChanged() override { ++groupChanges; }
    void RequestBoard() override { ++boardRequests; }

    int32_t mode = 0;
    int32_t ownMode = 0;
    int32_t slots[5] = {};
    std::map<int32_t, S_FAKE_CHARACTER> characters;
    std::map<int32_t, std::vector<int32_t>> conditions;
    int32_t subjectId = 0;
    int32_t subjectCode = 0;
    std::wstring subjectName;
    int groupChanges = 0;
    int boardRequests = 0;
};

// Keeps the system messages the controller shows.
class CMessageServices : public CTestServices {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        messages.push_back({kind, text ? text : L""});
        return 0;
    }
    std::vector<std::pair<int, std::wstring>> messages;
};

class PartyControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(3, 1500, {379, 536}));
        m_pPreviousSource = SetPartyControllerSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        source.characters[kOwn] = {L"Runa", kHere, 24};
        controller.Activate();
    }
    void TearDown() override
    {
        for (auto& control : controls)
            g_UIControllerManager.GetRegistry().RemoveControl(control.get());
        SetUIServices(m_pPreviousServices);
        SetPartyControllerSource(m_pPreviousSource);
        g_EventBus.Clear();
    }
    template <class C>
    C& Register(int32_t n)
    {
        controls.push_back(std::make_unique<C>());
        C& control = static_cast<C&>(*controls.back());
        g_UIControllerManager.Bind(CPartyController::Binding(n), &control);
        return control;
    }
    void Command(int32_t command, TaskPayloadWord p0 = 0, TaskPayloadWord p1 = 0, int32_t status = 1)
    {
        controller.OnCommand(S_TASK_MESSAGE(kTaskPartyController, TASK_KIND_DATA, command, p0, p1, 0, 0, 0, 0, status));
    }
    std::vector<std::wstring> Infos()
    {
        std::vector<std::wstring> texts;
        for (const auto& m : services.messages)
            if (m.first == 1)
                texts.push_back(m.second);
        return texts;
    }
    int Errors() const
    {
        int n = 0;
        for (const auto& m : services.messages)
            n += m.first == 3 ? 1 : 0;
        return n;
    }
    // A party of the own player (leader) and the members given.
    void Party(std::vector<int32_t> members)
    {
        source.mode = 1;
        source.ownMode = 2;
        source.slots[0] = kOwn;
        for (size_t i = 0; i < members.size(); ++i)
            source.slots[i + 1] = members[i];
    }

    CFakePartySource source;
    CMessageServices services;
    CPartyController controller;
    std::vector<std::unique_ptr<CUIElement>> controls;

private:
    IPartyControllerSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

TEST_F(PartyControllerTest, EachPartyChangeShowsItsMessageInOrder)
{
    source.characters[0x01000201] = {L"Tavi"};
    source.characters[0x01000203] = {L"Sefa"};
    Party({0x01000201});
    Command(CPartyController::CMD_PARTY_FORMED);
    EXPECT_EQ(1, source.groupChanges);
    EXPECT_EQ(1, source.boardRequests);
    source.slots[2] = 0x01000203;
    source.subjectName = L"Sefa";
    Command(CPartyController::CMD_MEMBER_JOINED);
    source.slots[0] = 0x01000201;
    source.slots[1] = kOwn;
    Command(CPartyController::CMD_LEADER_CHANGED);
    source.subjectName = L"Sefa";
    source.slots[2] = 0;
    Command(CPartyController::CMD_MEMBER_LEFT);
    EXPECT_EQ((std::vector<std::wstring>{L"t3:48", L"t3:39", L"t3:47", L"t3:43"}), Infos());
    // Another leader: only the leave button stays.
    EXPECT_EQ(static_cast<uint32_t>(CPartyController::FLAG_LEAVE), controller.GetFlags());
}

TEST_F(PartyControllerTest, WithoutAGroupTheListShowsTheOwnNameAndInviteesInGrey)
{
    std::vector<CUILabel*> entries;
    for (int k = 0; k < 5; ++k)
        entries.push_back(&Register<CUILabel>(0x06 + k));
    const wchar_t* names[] = {L"Anna", L"Bert", L"Cleo", L"Dora", L"Emil"};
    for (int i = 0; i < 5; ++i) {
        source.characters[0x01000300 + i] = {names[i]};
        Command(CPartyController::REPLY_INVITE, 0x01000300 + i);
    }
    // The fifth could not be sent: the check refuses more than four pending.
    EXPECT_EQ(5u, controller.GetPendingInvitees().size());
    source.ownMode = 0;
    controller.RefreshMemberFrames();
    for (int k = 1; k < 5; ++k)
        controller.Notify(CPartyController::Binding(0x06 + k), 0);
    controller.Notify(CPartyController::Binding(0x06), 0);
    EXPECT_EQ(std::wstring(L"Runa"), entries[0]->GetText());
    EXPECT_EQ(0xFFu, entries[0]->GetTextColour().b);
    for (int k = 1; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::wstring(names[k - 1]), entries[k]->GetText());
        EXPECT_EQ(0x80, entries[k]->GetTextColour().r);
        EXPECT_TRUE(entries[k]->IsVisible());
    }
}

TEST_F(PartyControllerTest, InviteChecksGiveTheirCodesInOrder)
{
    S_PARTY_CHARACTER_VIEW target;
    target.nId = 0x01000400;
    target.nKind = 3;
    EXPECT_EQ(2416, controller.CheckInviteTarget(target));
    target.nKind = 2;
    target.nId = kOwn;
    EXPECT_EQ(2412, controller.CheckInviteTarget(target));
    // Someone else leads: only the leader invites.
    Party({0x01000201});
    source.slots[0] = 0x01000201;
    source.slots[1] = kOwn;
    source.characters[0x01000201] = {L"Tavi"};
    controller.RebuildMemberList();
    target.nId = 0x01000400;
    EXPECT_EQ(2408, controller.CheckInviteTarget(target));
    // Leading a party of two with three pending: no room.
    source.slots[0] = kOwn;
    source.slots[1] = 0x01000201;
    controller.RebuildMemberList();
    for (int i = 0; i < 3; ++i) {
        source.characters[0x01000500 + i] = {L"P"};
        Command(CPartyController::REPLY_INVITE, 0x01000500 + i);
    }
    EXPECT_EQ(2409, controller.CheckInviteTarget(target));
    target.nId = 0x01000500;
    source.slots[1] = 0;
    EXPECT_EQ(2404, controller.CheckInviteTarget(target));
    target.nId = 0x01000201;
    source.slots[1] = 0x01000201;
    source.slots[2] = 0;
    Command(CPartyController::REPLY_CANCEL_INVITE, 0x01000500);
    EXPECT_EQ(2405, controller.CheckInviteTarget(target));
}

TEST_F(PartyControllerTest, NameCommandsRefuseInARaidAndForStrangers)
{
    const size_t before = services.messages.size();
    Party({});
    controller.KickMemberByName(L"Nobody");          // 2419
    source.mode = 2;
    controller.ChangeLeaderByName(L"Nobody");        // 2420
    controller.CancelInvitationByName(L"");          // 2403
    EXPECT_EQ(3, Errors());
    EXPECT_EQ(before + 3, services.messages.size());
}

TEST_F(PartyControllerTest, TheLeaderSlotIsZeroForTheOwnLeadAndForNoLeader)
{
    EXPECT_EQ(0, controller.FindLeaderSlot(1));
    Party({0x01000201});
    source.characters[0x01000201] = {L"Tavi"};
    controller.RebuildMemberList();
    EXPECT_EQ(0, controller.FindLeaderSlot(1));
    source.slots[0] = 0x01000201;
    source.slots[1] = kOwn;
    controller.RebuildMemberList();
    EXPECT_EQ(1, controller.FindLeaderSlot(1));
}

TEST_F(PartyControllerTest, AFarMemberShowsGreyEmptyGaugesAndItsLocation)
{
    source.characters[0x01000201] = {L"Wendeline", kAway, 27};
    Party({0x01000201});
    controller.RebuildMemberList();
    CUILabel& name = Register<CUILabel>(0x1D + 1);
    CUIGauge& gauge = Register<CUIGauge>(0x2C + 1);
    CUILabel& location = Register<CUILabel>(0x40 + 1);
    CUISlotGrid& grid = Register<CUISlotGrid>(0x36 + 1);
    gauge.SetMax(100);
    gauge.SetValue(55);
    const bool gridVisible = grid.IsVisible();
    // The refresh names the frame; every frame's update recolours it and fills the rest.
    controller.RefreshMemberFrames();
    controller.UpdateState();
    EXPECT_EQ(std::wstring(L"Wendeline"), name.GetText());
    EXPECT_EQ(0x80, name.GetTextColour().r);
    EXPECT_EQ(0.0f, gauge.GetValue());
    EXPECT_EQ(100.0f, gauge.GetMaximum());
    EXPECT_TRUE(location.IsVisible());
    // A slot grid under a status binding is left alone.
    EXPECT_EQ(gridVisible, grid.IsVisible());
}

TEST_F(PartyControllerTest, DecliningDisablesBothButtonsUntilTheReply)
{
    CUITextButton& accept = Register<CUITextButton>(0x04);
    CUITextButton& decline = Register<CUITextButton>(0x05);
    source.subjectId = 0x01000600;
    source.subjectName = L"Ida";
    Command(CPartyController::CMD_INVITED);
    EXPECT_EQ(0x01000600, controller.GetInviterId());
    EXPECT_EQ(std::wstring(L"Ida"), controller.GetInviterName());
    controller.DeclineInvitation();
    EXPECT_TRUE(accept.IsDisabled());
    EXPECT_TRUE(decline.IsDisabled());
    Command(CPartyController::REPLY_DECLINE);
    EXPECT_FALSE(accept.IsDisabled());
    EXPECT_FALSE(decline.IsDisabled());
    EXPECT_EQ(0, controller.GetInviterId());
}

TEST_F(PartyControllerTest, SelectingAMemberAsLeaderEnablesKickAndChangeLeader)
{
    source.characters[0x01000201] = {L"Tavi"};
    Party({0x01000201});
    controller.RebuildMemberList();
    controller.SelectFrame(1);
    EXPECT_EQ(static_cast<uint32_t>(CPartyController::FLAG_KICK | CPartyController::FLAG_CHANGE_LEADER),
              controller.GetFlags());
    controller.SelectFrame(0);
    EXPECT_EQ(0u, controller.GetFlags());
}

// A click on a member frame's status icon (0x0C000C, 0x0C000D: frame, entry) fills the skill
// popup (kind 5) with that condition's skill while the own character is in a group; an entry the
// member lacks, an empty frame or no group leave it alone.
TEST_F(PartyControllerTest, AStatusIconClickShowsItsConditionInTheSkillPopup)
{
    source.characters[0x01000201] = {L"Wendeline", kHere, 27};
    source.conditions[0x01000201] = {3001, 3002};
    CSkillInfoPopup popup;
    ASSERT_EQ(1, popup.Build());
    CUIElement* previous = g_UIPopupHost.SetPopup(CSkillInfoPopup::kPopupKind, &popup);
    const struct {
        int32_t ownMode, binding, frame, index, skill;
    } cases[] = {{2, 0x0C, 1, 1, 3002}, {2, 0x0D, 1, 0, 3001}, {1, 0x0C, 1, 0, 3001},
                 {2, 0x0C, 1, 2, 0},    {2, 0x0C, 3, 0, 0},    {0, 0x0C, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownMode * 100 + c.frame * 10 + c.index);
        Party({0x01000201});
        source.ownMode = c.ownMode;
        controller.RebuildMemberList();
        popup.Fill(0, 0);
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = CPartyController::Binding(c.binding);
        entry.anValues[0] = c.frame;
        entry.anValues[1] = c.index;
        controller.OnBoundControl(entry);
        EXPECT_EQ(c.skill, popup.GetSkillId());
    }
    g_UIPopupHost.SetPopup(CSkillInfoPopup::kPopupKind, previous);
}

} // namespace
