// The party controller with the real hub, controls the test registers under the controller's
// binding ids and a fake game source: the member list and its fills, the action buttons, the
// invitation buttons, the requests it sends and the system messages of each party change.
#include "MenuTestSupport.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"
#include "Client/UI/Windows/Party/PartyControllerSource.h"
#include "Client/UI/Windows/Party/PartyInvitationWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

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
    int32_t cls = 2;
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
    bool GetMapName(uint32_t map, wchar_t* name, int units) const override
    {
        auto it = maps.find(map);
        if (it == maps.end() || units < 1)
            return false;
        const std::wstring text = it->second.substr(0, static_cast<size_t>(units - 1));
        std::copy(text.begin(), text.end(), name);
        name[text.size()] = 0;
        return true;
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
        view.nClass = it->second.cls;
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
    bool GetOwnRaidPosition(int& row, int& column) const override
    {
        row = ownRow;
        column = ownColumn;
        return ownRow >= 0;
    }
    int32_t GetRaidSlotId(int row, int column) const override
    {
        return row >= 0 && row < 5 && column >= 0 && column < 5 ? grid[row][column] : 0;
    }
    int32_t GetRaidSlotState(int row, int column) const override
    {
        return row >= 0 && row < 5 && column >= 0 && column < 5 ? gridState[row][column] : 0;
    }
    bool IsPlayerRaidPartyLeader() const override { return raidLeader; }

    int32_t mode = 0;
    int32_t ownMode = 0;
    int32_t slots[5] = {};
    std::map<int32_t, S_FAKE_CHARACTER> characters;
    std::map<uint32_t, std::wstring> maps;
    std::map<int32_t, std::vector<int32_t>> conditions;
    int32_t subjectId = 0;
    int32_t subjectCode = 0;
    std::wstring subjectName;
    int groupChanges = 0;
    int boardRequests = 0;
    int ownRow = -1;
    int ownColumn = -1;
    int32_t grid[5][5] = {};
    int32_t gridState[5][5] = {};
    bool raidLeader = false;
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

// A raid of the own player: its raid party is row 2 of the grid, the own player in the given
// column, the others present members; the own party's slots hold the same row (the party manager
// keeps the own raid party there).
constexpr int32_t kAva = 0x01000401;
constexpr int32_t kBen = 0x01000402;

// In a raid the frames hold the own player first, then the present members of the own raid
// party in column order (an invited place ends them); the leader frame is the frame of the raid
// party's first column, frame 0 when that is the own player; the list entries show the raid
// party's columns below the member count, the levels the character of each column.
TEST_F(PartyControllerTest, ARaidFillsTheFramesFromTheOwnRaidPartyWithTheOwnPlayerFirst)
{
    constexpr int32_t kCid = 0x01000403;
    source.characters[kAva] = {L"Ava", kHere, 31};
    source.characters[kBen] = {L"Ben", kHere, 32};
    source.characters[kCid] = {L"Cid", kHere, 33};
    source.mode = 2;
    source.ownMode = 1;
    std::vector<CUILabel*> entries, levels;
    for (int k = 0; k < 5; ++k) {
        entries.push_back(&Register<CUILabel>(0x06 + k));
        levels.push_back(&Register<CUILabel>(0x0B + k));
    }
    const struct {
        int32_t row[5];
        int32_t state[5];
        int ownColumn;
        int32_t frames[5];
        int leaderFrame;
        const wchar_t* names[5];  // null: hidden
        int32_t levels[5];        // 0: hidden
    } cases[] = {
        {{kAva, kOwn, kBen, kCid, 0}, {1, 1, 1, 2, 0}, 1, {kOwn, kAva, kBen, 0, 0}, 1,
         {L"Ava", L"Runa", L"Ben", nullptr, nullptr}, {31, 24, 32, 33, 0}},
        {{kOwn, kAva, kBen, 0, 0}, {1, 1, 1, 0, 0}, 0, {kOwn, kAva, kBen, 0, 0}, 0,
         {L"Runa", L"Ava", L"Ben", nullptr, nullptr}, {24, 31, 32, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownColumn);
        source.ownRow = 2;
        source.ownColumn = c.ownColumn;
        for (int k = 0; k < 5; ++k) {
            source.grid[2][k] = c.row[k];
            source.gridState[2][k] = c.state[k];
            source.slots[k] = c.state[k] == 1 ? c.row[k] : 0;
        }
        controller.RebuildMemberList();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(c.frames[k], controller.GetFrame(k).id) << k;
        EXPECT_EQ(c.leaderFrame, controller.FindLeaderSlot(2));
        controller.RefreshMemberFrames();
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(c.names[k] != nullptr, entries[k]->IsVisible());
            if (c.names[k] != nullptr) {
                EXPECT_EQ(std::wstring(c.names[k]), entries[k]->GetText());
            }
            EXPECT_EQ(c.levels[k] != 0, levels[k]->IsVisible());
            if (c.levels[k] != 0) {
                EXPECT_EQ(L"t3:379 " + std::to_wstring(c.levels[k]), std::wstring(levels[k]->GetText()));
            }
        }
    }
}

// In a raid a selected member frame offers kick and change of leader only to the raid's leader.
TEST_F(PartyControllerTest, InARaidOnlyTheRaidsLeaderGetsTheMemberActions)
{
    source.characters[kAva] = {L"Ava"};
    source.mode = 2;
    source.ownMode = 1;
    source.ownRow = 0;
    source.ownColumn = 0;
    const int32_t row[5] = {kOwn, kAva, 0, 0, 0};
    for (int k = 0; k < 5; ++k) {
        source.grid[0][k] = row[k];
        source.gridState[0][k] = row[k] != 0 ? 1 : 0;
        source.slots[k] = row[k];
    }
    controller.RebuildMemberList();
    for (bool leader : {true, false}) {
        SCOPED_TRACE(leader);
        source.raidLeader = leader;
        controller.SelectFrame(1);
        EXPECT_EQ(leader ? static_cast<uint32_t>(CPartyController::FLAG_KICK | CPartyController::FLAG_CHANGE_LEADER)
                         : 0u,
                  controller.GetFlags());
    }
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

// Every printable character of size 14 is 7 pixels wide: the glyph cache answers before GDI
// does, so the invitation layout can be checked to the pixel.
constexpr float kGlyph = 7.0f;

void UseFixedMetricFont()
{
    g_UIFont.Reset();
    for (wchar_t ch = 0x20; ch < 0x7F; ++ch)
        g_UIFont.TouchSlot(g_UIFont.AssignSlot(ch, nullptr, 0, 14, 0, 0, static_cast<uint8_t>(kGlyph), 14));
}

struct S_LAYOUT_CASE
{
    int characters;
    float textWidth;  // the view's client width
};

// The window is the text's width plus 36, between 154 and 294 pixels of text; the buttons stand
// 74 apart, centred, 6 pixels under the text; the window ends 31 pixels under the text and is
// centred on the 1024 x 768 screen.
TEST_F(PartyControllerTest, TheInvitationWindowLaysItselfOutAroundItsMessage)
{
    UseFixedMetricFont();
    const S_LAYOUT_CASE cases[] = {{4, 154.0f}, {22, 154.0f}, {30, 210.0f}, {42, 294.0f}, {90, 294.0f}};
    for (const S_LAYOUT_CASE& c : cases) {
        SCOPED_TRACE(c.characters);
        CPartyInvitationWindow window(kTaskClassWindow, 0x4005E);
        CUITextView view;
        CUITextButton accept;
        CUITextButton decline;
        view.SetFontSize(14.0f);
        window.SetParts(&view, &accept, &decline);
        window.SetInvitationMessage(std::wstring(static_cast<size_t>(c.characters), L'x').c_str());
        const float width = c.textWidth + 36.0f;
        EXPECT_EQ(static_cast<int>(c.textWidth), view.GetClientWidth());
        EXPECT_EQ(width, window.GetSize().GetPixelX());
        EXPECT_EQ(10.0f, view.GetPosition().GetPixelX());
        EXPECT_EQ(32.0f, view.GetPosition().GetPixelY());
        const float bottom = 32.0f + view.GetSize().GetPixelY();
        EXPECT_EQ(static_cast<float>((static_cast<int>(width) - 144) / 2), accept.GetPosition().GetPixelX());
        EXPECT_EQ(74.0f, decline.GetPosition().GetPixelX() - accept.GetPosition().GetPixelX());
        EXPECT_EQ(bottom + 6.0f, accept.GetPosition().GetPixelY());
        EXPECT_EQ(bottom + 6.0f, decline.GetPosition().GetPixelY());
        EXPECT_EQ(10.0f + bottom + 31.0f, window.GetSize().GetPixelY());
        EXPECT_EQ(512.0f - width / 2.0f, window.GetPosition().GetPixelX());
        EXPECT_EQ(384.0f - window.GetSize().GetPixelY() / 2.0f, window.GetPosition().GetPixelY());
    }
}

// An empty text or a window without a message view leaves the window as it was.
TEST_F(PartyControllerTest, TheInvitationWindowIgnoresAnEmptyMessage)
{
    CPartyInvitationWindow window(kTaskClassWindow, 0x4005E);
    CUITextView view;
    window.SetSize(CUIPoint(50.0f, 40.0f));
    window.SetInvitationMessage(L"Ida invites you");
    EXPECT_EQ(50.0f, window.GetSize().GetPixelX());
    window.SetParts(&view, nullptr, nullptr);
    window.SetInvitationMessage(L"");
    EXPECT_EQ(50.0f, window.GetSize().GetPixelX());
    EXPECT_TRUE(view.GetText().empty());
}

// A party invitation writes text 6 with the inviter's name into a view under 0x0C0001, and lays
// out the invitation window registered there.
TEST_F(PartyControllerTest, AnInvitationFillsTheMessageViewAndLaysOutTheWindow)
{
    UseFixedMetricFont();
    CUITextView& text = Register<CUITextView>(0x01);
    CPartyInvitationWindow window(kTaskClassWindow, 0x4005E);
    CUITextView view;
    CUITextButton accept;
    CUITextButton decline;
    view.SetFontSize(14.0f);
    window.SetParts(&view, &accept, &decline);
    g_UIControllerManager.Bind(CPartyController::Binding(0x01), &window);
    source.subjectId = 0x01000600;
    source.subjectName = L"Ida";
    Command(CPartyController::CMD_INVITED);
    controller.Notify(CPartyController::Binding(0x01), 0);
    g_UIControllerManager.GetRegistry().RemoveControl(&window);
    EXPECT_EQ(std::wstring(L"t3:6"), text.GetText());
    EXPECT_EQ(std::wstring(L"t3:6"), view.GetText());
    EXPECT_EQ(190.0f, window.GetSize().GetPixelX());
    EXPECT_EQ(23.0f, accept.GetPosition().GetPixelX());
    EXPECT_EQ(97.0f, decline.GetPosition().GetPixelX());
}

// The confirmation box opens centred in its parent window.
TEST_F(PartyControllerTest, TheConfirmationBoxOpensCentredInItsParent)
{
    source.characters[0x01000201] = {L"Tavi"};
    Party({0x01000201});
    controller.RebuildMemberList();
    controller.SelectFrame(1);
    CUIWindow* parent = new CUIWindow(kTaskClassWindow, 0x4005F);
    parent->SetPosition(CUIPoint(100.0f, 50.0f));
    parent->SetSize(CUIPoint(600.0f, 400.0f));
    CUIMessageBox* box = parent->OpenMessageBoxEx(nullptr, L"x", 0, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, box);
    box->SetVisible(false);
    box->SetPosition(CUIPoint(0.0f, 0.0f));
    g_UIControllerManager.Bind(CPartyController::Binding(0x16), box);
    CUIElement::S_BINDING_ENTRY entry{};
    entry.nBindingId = CPartyController::Binding(0x0A);
    controller.OnBoundControl(entry);
    g_UIControllerManager.GetRegistry().RemoveControl(box);
    EXPECT_FALSE(box->IsOwnHidden());
    EXPECT_EQ(100.0f + (600.0f - box->GetSize().GetPixelX()) / 2.0f, box->GetPosition().GetPixelX());
    EXPECT_EQ(50.0f + (400.0f - box->GetSize().GetPixelY()) / 2.0f, box->GetPosition().GetPixelY());
    parent->Destroy();
}

struct S_ICON_CASE
{
    uint32_t location;
    int32_t cls;
    int image;
};

// A member frame's class icon is image 239 + class for classes 1-6 in the same area, and the
// far-away image 246 for a member elsewhere or of a class outside 1-6; always 30 x 28.
TEST_F(PartyControllerTest, TheClassIconFollowsTheClassAndTheArea)
{
    const S_ICON_CASE cases[] = {{kHere, 1, 240}, {kHere, 6, 245}, {kAway, 2, 246}, {kHere, 0, 246}, {kHere, 7, 246}};
    const S_UI_IMAGE saved[2] = {g_UIImageTable.GetImage(240), g_UIImageTable.GetImage(246)};
    for (int id = 240; id <= 246; ++id) {
        S_UI_IMAGE image = g_EmptyUIImage;
        image.x = static_cast<uint16_t>(id);
        image.nWidth = 16;
        image.nHeight = 16;
        image.nTextureId = 0x03040001;
        g_UIImageTable.SetImage(id, image);
    }
    CUIImageButton& icon = Register<CUIImageButton>(0x27 + 1);
    for (const S_ICON_CASE& c : cases) {
        SCOPED_TRACE(c.image);
        source.characters[0x01000201] = {L"Tavi", c.location, 20, 2, c.cls};
        Party({0x01000201});
        controller.RebuildMemberList();
        icon.ClearIcon();
        controller.RefreshMemberFrames();
        controller.UpdateState();
        EXPECT_EQ(c.image, icon.GetIcon().x);
        EXPECT_EQ(30.0f, icon.GetSize().GetPixelX());
        EXPECT_EQ(28.0f, icon.GetSize().GetPixelY());
    }
    for (int id = 240; id <= 246; ++id)
        g_UIImageTable.SetImage(id, g_EmptyUIImage);
    g_UIImageTable.SetImage(240, saved[0]);
    g_UIImageTable.SetImage(246, saved[1]);
}

// The far member's location label shows text 536 with the map table's name of its map and its
// channel; a map without a row leaves the text empty.
TEST_F(PartyControllerTest, TheFarMembersPlaceNamesItsMapFromTheMapTable)
{
    ASSERT_TRUE(LoadTestTable(3, 1500, {379, 536}, {}, {{536, u"%s, channel %d"}}));
    source.characters[0x01000201] = {L"Wendeline", kAway, 27};
    source.maps[kAway >> 20] = L"North harbour";
    Party({0x01000201});
    controller.RebuildMemberList();
    CUILabel& location = Register<CUILabel>(0x40 + 1);
    controller.RefreshMemberFrames();
    controller.UpdateState();
    EXPECT_TRUE(location.IsVisible());
    EXPECT_EQ(std::wstring(L"North harbour, channel 4"), location.GetText());
    source.maps.clear();
    controller.UpdateState();
    EXPECT_EQ(std::wstring(), location.GetText());
}

} // namespace

namespace {

// The controller with the bindings it notifies kept in order.
class CNotifyRecordingParty : public CPartyController {
public:
    void Notify(int32_t bindingId, int force) override
    {
        notified.push_back(bindingId - Binding(0));
        CPartyController::Notify(bindingId, force);
    }
    std::vector<int32_t> notified;
};

class PartyConfirmationTest : public PartyControllerTest {
protected:
    static constexpr int32_t kTavi = 0x01000201;
    static constexpr int32_t kOrin = 0x01000202;

    void SetUp() override
    {
        PartyControllerTest::SetUp();
        source.characters[kTavi] = {L"Tavi"};
        source.characters[kOrin] = {L"Orin"};
        Party({kTavi, kOrin});
        controller.RebuildMemberList();
    }
    // Opens the confirmation of action n (0x08 leave, 0x09 cancel, 0x0A kick, 0x0B leader) for
    // member frame `frame`, as the party window does: the box bound under 0x16 takes the name.
    void Confirm(int32_t n, int frame)
    {
        controller.SelectFrame(frame);
        CUIWindow* parent = new CUIWindow(kTaskClassWindow, 0x4005F);
        parent->SetSize(CUIPoint(600.0f, 400.0f));
        CUIMessageBox* box = parent->OpenMessageBoxEx(nullptr, L"x", 0, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, box);
        g_UIControllerManager.Bind(CPartyController::Binding(0x16), box);
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = CPartyController::Binding(n);
        controller.OnBoundControl(entry);
        g_UIControllerManager.GetRegistry().RemoveControl(box);
        parent->Destroy();
        ASSERT_EQ(CPartyController::Binding(n), controller.GetConfirmAction());
    }
};

struct S_CONFIRM_CASE {
    int32_t action;   // 0x08..0x0B
    int kind;
    const wchar_t* name;
    bool matches;
};

// Kind 2 takes a cancel, 13 any of cancel, kick and leader, 14 a kick or leader of that name;
// every other kind gives false.
TEST_F(PartyConfirmationTest, RaidChangesMatchTheOpenConfirmationCaseByCase)
{
    const S_CONFIRM_CASE cases[] = {
        {0x09, 2, L"", true},      {0x0A, 2, L"Tavi", false}, {0x08, 2, L"", false},
        {0x09, 13, L"", true},     {0x0A, 13, L"", true},     {0x0B, 13, L"", true},  {0x08, 13, L"", false},
        {0x0A, 14, L"Tavi", true}, {0x0B, 14, L"Tavi", true}, {0x0A, 14, L"Orin", false},
        {0x09, 14, L"Tavi", false}, {0x0A, 9, L"Tavi", false}, {0x0A, 0, L"Tavi", false},
    };
    for (const S_CONFIRM_CASE& c : cases) {
        Confirm(c.action, 1);
        EXPECT_EQ(c.matches, controller.ConfirmMatchesRaidChange(c.name, c.kind))
            << std::hex << c.action << std::dec << " kind " << c.kind;
    }
}

// Kinds 12, 14 and 15 also look at the party manager's mode; 16 asks whether the confirmation's
// name still belongs to a present member.
TEST_F(PartyConfirmationTest, RaidEventsMatchTheOpenConfirmationCaseByCase)
{
    struct S_CASE {
        int32_t action;
        int kind;
        int32_t mode;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {0x09, 9, 1, L"", true},      {0x0B, 9, 1, L"", true},       {0x08, 9, 1, L"", false},
        {0x0A, 10, 1, L"Tavi", true}, {0x0B, 10, 1, L"Orin", false}, {0x09, 10, 1, L"Tavi", false},
        {0x08, 12, 2, L"", true},     {0x0B, 12, 0, L"", true},      {0x0A, 12, 1, L"", false},
        {0x08, 14, 1, L"", true},     {0x08, 14, 2, L"", false},     {0x09, 14, 0, L"", false},
        {0x08, 15, 0, L"", true},     {0x08, 15, 1, L"", false},     {0x08, 15, 2, L"", false},
        {0x0A, 16, 1, L"", false},    {0x09, 16, 1, L"", false},     {0x0A, 11, 1, L"Tavi", false},
    };
    for (const S_CASE& c : cases) {
        source.mode = 1;
        Confirm(c.action, 1);
        source.mode = c.mode;
        EXPECT_EQ(c.matches, controller.ConfirmMatchesRaidEvent(c.name, c.kind))
            << std::hex << c.action << std::dec << " kind " << c.kind << " mode " << c.mode;
    }
    // The confirmation names Tavi; once Tavi is no longer a present member, kind 16 matches.
    source.mode = 1;
    Confirm(0x0A, 1);
    EXPECT_FALSE(controller.ConfirmMatchesRaidEvent(L"", 16));
    source.slots[1] = kOrin;
    source.slots[2] = 0;
    EXPECT_TRUE(controller.ConfirmMatchesRaidEvent(L"", 16));
    Confirm(0x0B, 1);   // Orin now
    EXPECT_FALSE(controller.ConfirmMatchesRaidEvent(L"", 16));
    source.characters.erase(kOrin);
    EXPECT_TRUE(controller.ConfirmMatchesRaidEvent(L"", 16));
}

// keep 0 clears every flag and re-notifies the radio binding; keep 1 keeps them; the leave flag
// follows the mode either way, then the four buttons are notified.
TEST_F(PartyControllerTest, ResettingTheActionButtonsKeepsOrClearsTheFlagsAndSetsLeaveByTheMode)
{
    source.characters[0x01000201] = {L"Tavi"};
    Party({0x01000201});
    CNotifyRecordingParty party;
    constexpr uint32_t kSelected = CPartyController::FLAG_KICK | CPartyController::FLAG_CHANGE_LEADER;
    constexpr uint32_t kLeave = CPartyController::FLAG_LEAVE;
    struct S_CASE {
        int keep;
        int32_t mode;
        uint32_t after;
        std::vector<int32_t> notified;
    } cases[] = {
        {0, 1, kLeave, {0x11, 0x12, 0x15, 0x13, 0x14}},
        {0, 0, 0, {0x11, 0x12, 0x15, 0x13, 0x14}},
        {1, 2, kSelected | kLeave, {0x12, 0x15, 0x13, 0x14}},
        {1, 1, kSelected | kLeave, {0x12, 0x15, 0x13, 0x14}},
        {1, 0, kSelected, {0x12, 0x15, 0x13, 0x14}},
    };
    for (const S_CASE& c : cases) {
        source.mode = 1;
        party.RebuildMemberList();
        party.SelectFrame(1);
        ASSERT_EQ(kSelected, party.GetFlags() & kSelected);
        source.mode = c.mode;
        party.notified.clear();
        party.ResetActionButtons(c.keep);
        EXPECT_EQ(c.after, party.GetFlags()) << c.keep << " mode " << c.mode;
        EXPECT_EQ(c.notified, party.notified) << c.keep << " mode " << c.mode;
    }
}

// Hands the binding entry a control fires to the controller hub, as the UI manager's services do.
class CHubServices : public CMessageServices {
public:
    void NotifyBinding(const int32_t* entry12) override
    {
        const CUIElement::S_BINDING_ENTRY entry = CUIElement::S_BINDING_ENTRY::FromWords(entry12);
        g_UIControllerManager.NotifyBinding(entry);
    }
};

// Stands for the formation controller in the hub: keeps the binding ids that reach it.
class CBoundRecorder : public CUIController {
public:
    explicit CBoundRecorder(int32_t id) : CUIController(UI_CONTROLLER_CLASS_CODE, id) {}
    void SubscribeEvents() override {}
    int OnBoundControl(const S_BINDING_ENTRY& entry) override
    {
        bound.push_back(entry.nBindingId);
        return 1;
    }
    void Notify(int32_t, int) override {}
    std::vector<int32_t> bound;
};

// The invitation window (0x0C0000) with its accept (0x0C0002) and decline (0x0C0003) buttons,
// registered in the hub, which holds this controller and a recorder for the formation
// controller. A click on a button answers the open invitation: a party one with this
// controller's request (accept 5128, decline 5124), a raid one through the formation
// controller's 0x0E0001 / 0x0E0002; without an invitation a click reaches nobody. No click
// selects a member frame.
TEST_F(PartyControllerTest, ClicksOnTheInvitationButtonsAnswerTheOpenInvitation)
{
    constexpr int32_t kFormation = 0x50010;
    g_UIControllerManager.RegisterControllers();
    CBoundRecorder formation(kFormation);
    CHubServices hub;
    auto* root = new CRecordingElement(kTaskClassUI, 0x7E);
    // Puts the hub, the services and the registry back however the test ends.
    struct S_RESTORE {
        CUIController* party;
        CUIController* formation;
        IUIServices* services;
        CRecordingElement* root;
        ~S_RESTORE()
        {
            for (CUIElement* e : controls)
                g_UIControllerManager.GetRegistry().RemoveControl(e);
            root->Destroy();
            SetUIServices(services);
            g_UIControllerManager.ReplaceController(0x50010, formation);
            g_UIControllerManager.ReplaceController(CPartyController::kId, party);
        }
        std::vector<CUIElement*> controls;
    } restore{g_UIControllerManager.ReplaceController(CPartyController::kId, &controller),
              g_UIControllerManager.ReplaceController(kFormation, &formation), &services, root, {}};
    SetUIServices(&hub);
    CTaskProbe router(kTaskRequestRouter);

    root->AddStyle(UI_STYLE_ROOT);
    root->SetSize(CUIPoint(1024.0f, 768.0f));
    g_RootTask.AddChild(root);
    auto* window = new CUIWindow(kTaskClassWindow, 0x4005E);
    root->AddChild(window);
    window->SetSize(CUIPoint(200.0f, 100.0f));
    CUITextButton* buttons[2] = {new CUITextButton(), new CUITextButton()};
    for (int i = 0; i < 2; ++i) {
        window->AddChild(buttons[i]);
        buttons[i]->SetPosition(CUIPoint(10.0f + 74.0f * float(i), 60.0f));
        buttons[i]->SetSize(CUIPoint(64.0f, 24.0f));
        buttons[i]->Show();
    }
    window->Show();
    root->UpdateTree();
    restore.controls = {window, buttons[0], buttons[1]};
    g_UIControllerManager.Bind(CPartyController::Binding(0x00), window);
    g_UIControllerManager.Bind(CPartyController::Binding(0x02), buttons[0]);
    g_UIControllerManager.Bind(CPartyController::Binding(0x03), buttons[1]);

    struct S_CASE {
        int32_t command;  // 0: no invitation
        int button;       // 0 accept, 1 decline
        int32_t request;  // request sent, 0 none
        int32_t formationBinding;
    } cases[] = {
        {CPartyController::CMD_INVITED, 0, 5128, -1},
        {CPartyController::CMD_INVITED, 1, 5124, -1},
        {CPartyController::CMD_RAID_INVITED, 0, 0, MakeBindingId(kFormation, 0x01)},
        {CPartyController::CMD_RAID_INVITED, 1, 0, MakeBindingId(kFormation, 0x02)},
        {0, 0, 0, -1},
        {0, 1, 0, -1},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.command * 10 + c.button);
        controller.Activate();
        router.received.clear();
        formation.bound.clear();
        source.subjectId = 0x01000600;
        source.subjectName = L"Ida";
        if (c.command != 0) {
            Command(c.command);
            ASSERT_TRUE(window->IsVisible());
        } else {
            // Without an invitation the buttons are told all the same; shown and enabled by
            // hand, a click must still reach nobody.
            controller.Notify(CPartyController::Binding(0x02 + c.button), 0);
            window->Show();
            buttons[c.button]->SetDisabled(false);
        }
        root->UpdateTree();
        CUITextButton* button = buttons[c.button];
        ASSERT_FALSE(button->IsDisabled());
        const CUIPoint inside(10.0f, 10.0f);
        S_UI_INPUT_EVENT press{};
        press.uKind = uiinput::KIND_LEFT_DOWN;
        CUIElement::DeliverMouseEvent(button, press, inside);
        S_UI_INPUT_EVENT release{};
        release.uKind = uiinput::KIND_LEFT_UP;
        CUIElement::DeliverMouseEvent(button, release, inside);
        EXPECT_EQ(c.request != 0 ? 1 : 0, static_cast<int>(router.received.size()));
        if (c.request != 0 && !router.received.empty()) {
            EXPECT_EQ(c.request, router.received[0].nSubId);
        }
        EXPECT_EQ(c.formationBinding >= 0 ? std::vector<int32_t>{c.formationBinding} : std::vector<int32_t>{},
                  formation.bound);
        EXPECT_EQ(-1, controller.GetSelectedFrame()) << "the click selected a member frame";
        window->Hide();
    }
}

// The member radio group (0x0C0011) loses its selection when the party is dissolved; the leave
// (0x0C0013) and change-leader (0x0C0015) buttons name the raid party's actions in a raid
// (texts 17 and 14) and the party's otherwise (texts 8 and 9).
TEST_F(PartyControllerTest, TheRadioGroupClearsAndTheActionCaptionsFollowThePartyMode)
{
    CUIRadioGroup& group = Register<CUIRadioGroup>(0x11);
    group.CreateButton(L"a");
    group.CreateButton(L"b");
    group.Select(1);
    ASSERT_EQ(1, group.GetSelectedIndex());
    Command(CPartyController::CMD_PARTY_DISSOLVED);
    EXPECT_EQ(-1, group.GetSelectedIndex());

    CUITextButton& leave = Register<CUITextButton>(0x13);
    CUITextButton& leader = Register<CUITextButton>(0x15);
    auto caption = [](const CUITextButton& button) {
        const wchar_t* text = button.GetCaptionText();
        return std::wstring(text != nullptr ? text : L"");
    };
    struct S_CASE {
        int32_t mode;
        const wchar_t* leave;
        const wchar_t* leader;
    } cases[] = {{2, L"t3:17", L"t3:14"}, {1, L"t3:8", L"t3:9"}, {0, L"t3:8", L"t3:9"}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.mode);
        source.mode = c.mode;
        controller.SelectFrame(-1);
        EXPECT_EQ(std::wstring(c.leave), caption(leave));
        EXPECT_EQ(std::wstring(c.leader), caption(leader));
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
