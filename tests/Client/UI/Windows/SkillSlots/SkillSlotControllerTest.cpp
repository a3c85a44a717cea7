/*
 * Drives one CSkillSlotController through the inputs it gets at run time (task commands,
 * bound-control events, target picks and the frame step) and checks the requests, slot flags,
 * messages and HUD notices that result. The fixture puts fakes in place of the controller's
 * source, neighbours and UI services, and a probe task takes the place of the request router, so a
 * request sent by the controller ends up in SeenRequests(). A test then plays the server by
 * sending the reply command itself. The seen requests, the UI mode, the control registry and the
 * installed sources are shared by the whole process, so they are cleared or put back around each
 * test. Loops over cases call Activate() first, so that a wait or pick left by one case does not
 * reach the next.
 */
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/Windows/Party/PartyControllerSource.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "SkillSlotTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace skilltest;

constexpr int32_t kSelfSkill = 1003;     // target kind 1
constexpr int32_t kFriendlySkill = 1001; // target kind 2
constexpr int32_t kHostileSkill = 1002;  // target kind 3
constexpr int32_t kPassiveSkill = 2001;  // passive, target kind 1
constexpr int32_t kFreeSkill = 1004;     // target kind 1, not slotted
// Only kEnemy is entered in source.hostile by SetUp(), so 200 is a valid pick for the friendly
// skill, while 300 is refused with text 253.
constexpr int32_t kFriend = 200;
constexpr int32_t kEnemy = 300;

// The controller with the UI manager's drag replaced by a recorded one, and the bindings it
// notifies kept in order.
class CTestSlotController : public CSkillSlotController {
public:
    // Notes the id and still runs the base method, so registered controls are served as usual
    // while a test reads back which bindings were notified and in what order.
    void Notify(int32_t bindingId, int force) override
    {
        notified.push_back(bindingId);
        CSkillSlotController::Notify(bindingId, force);
    }
    int32_t dragKind = 0;
    int32_t dragValue = 0;
    int endedDrags = 0;
    std::vector<int32_t> notified;

protected:
    // The controller asks for the current drag through this virtual, so a test stages a drag just
    // by setting dragKind and dragValue before it sends the drop event.
    void GetDrag(int32_t& kind, int32_t& value) const override
    {
        kind = dragKind;
        value = dragValue;
    }
    // Clears the staged drag as well as counting it. A test that drops twice therefore has to set
    // dragKind and dragValue again before the second drop.
    void EndDrag() override
    {
        ++endedDrags;
        dragKind = 0;
        dragValue = 0;
    }
};

// Shared set-up for the controller tests. The controller is declared after the three fakes, so it
// is destroyed before them, and the owned controls are destroyed first of all because they are
// declared last among the public-facing members.
class SkillSlotControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUIMode::Get().Reset();
        SeenRequests().clear();
        router = std::make_unique<CTaskProbe>(kTaskRequestRouter);
        router->onMessage = &CopyRequest;
        ASSERT_TRUE(LoadTestTable(3, 1300, {}));
        ASSERT_TRUE(LoadSkills(Skills(), source.book));
        m_pPrevSource = SetSkillSlotControllerSource(&source);
        m_pPrevNeighbours = SetSkillSlotNeighbours(&neighbours);
        m_pPrevServices = SetUIServices(&services);
        // Positions 0, 1 and 2 hold one skill of each target kind 1, 2 and 3, and position 11 on
        // the second row holds the passive one. The tests refer to these positions by number and
        // count on 4 and 5 being empty.
        source.Slot(0, kSelfSkill);
        source.Slot(1, kFriendlySkill);
        source.Slot(2, kHostileSkill);
        source.Slot(11, kPassiveSkill);
        source.hostile = {kEnemy};
        // Activation comes last, when the tables, the fakes and the filled slots are in place, so
        // the controller starts from the complete set-up.
        controller.Activate();
    }
    void TearDown() override
    {
        // The registry was given plain pointers while the fixture owns the controls. They have to
        // leave the registry here, because the vector deletes them after TearDown() and the
        // registry outlives the test.
        for (auto& control : controls)
            g_UIControllerManager.GetRegistry().RemoveControl(control.get());
        SetUIServices(m_pPrevServices);
        SetSkillSlotNeighbours(m_pPrevNeighbours);
        SetSkillSlotControllerSource(m_pPrevSource);
        source.book.ClearRecords();
        g_DataTableRegistry.Unload();
        CUIMode::Get().Reset();
    }
    virtual std::vector<S_TEST_SKILL> Skills()
    {
        // A row is the id, the type, the passive flag and the target kind, followed by a list in
        // braces. The types matter to the totals test: three skills have type 1, kFreeSkill has
        // type 2 and the passive skill has type 20.
        return {{kFriendlySkill, 1, 0, 2, {1}}, {kHostileSkill, 1, 0, 3, {1}}, {kSelfSkill, 1, 0, 1, {1}},
                {kFreeSkill, 2, 0, 1, {1}}, {kPassiveSkill, 20, 1, 1, {1}}};
    }
    // Creates a control, keeps its ownership in the fixture and enters it under the binding id.
    // The returned pointer stays valid when more controls are registered, since a growing vector
    // moves the owning pointers and not the controls.
    template <class T>
    T* Register(int32_t bindingId)
    {
        controls.push_back(std::make_unique<T>());
        T* control = static_cast<T*>(controls.back().get());
        g_UIControllerManager.GetRegistry().Insert(bindingId, control);
        return control;
    }
    // The last argument lands in payload word 6, not word 3; words 3 to 5 are sent as 0. Replies
    // carry their result there, so Command(0x6000D, 0, 0, 0, 1) is a reply with result 1.
    void Command(int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0, TaskPayloadWord w2 = 0,
                 TaskPayloadWord w6 = 0)
    {
        controller.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, code, w0, w1, w2, 0, 0, 0, w6));
    }
    // Fills in only the binding id and value 3, which carries the position. Values 0 and 1 stay 0,
    // so tests in which the controller must find the control that asked build the entry
    // themselves.
    void Control(int32_t bindingId, int32_t value3)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = bindingId;
        entry.anValues[3] = value3;
        controller.OnBoundControl(entry);
    }
    // The requests seen as (sub-id, parameters).
    std::vector<std::vector<int32_t>> Requests() const
    {
        std::vector<std::vector<int32_t>> out;
        // Flattens a request into its sub-id followed by its parameters. The first word of a block
        // is the number of parameters and is skipped: request 0x7003 with block {2, 1, 200}
        // becomes {0x7003, 1, 200}. A request without a block yields the sub-id alone, and the
        // check is needed because begin() + 1 is not valid on an empty vector.
        for (const S_SEEN_REQUEST& r : SeenRequests()) {
            std::vector<int32_t> row = {r.msg.nSubId};
            if (!r.block.empty())
                row.insert(row.end(), r.block.begin() + 1, r.block.end());
            out.push_back(row);
        }
        return out;
    }
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> out;
        for (const auto& m : services.messages)
            out.push_back(m.first);
        return out;
    }

    CFakeSlotSource source;
    CRecordingNeighbours neighbours;
    CRecordingServices services;
    CTestSlotController controller;
    std::unique_ptr<CTaskProbe> router;
    std::vector<std::unique_ptr<CUIElement>> controls;

private:
    ISkillSlotControllerSource* m_pPrevSource = nullptr;
    ISkillSlotNeighbours* m_pPrevNeighbours = nullptr;
    IUIServices* m_pPrevServices = nullptr;
};

// ---------------------------------------------------------------- drag and drop

struct S_DROP_CASE {
    const char* name;
    // In the table below, kinds 12 and 13 come with a packed skill and level in dragValue, while
    // kinds 14 and 15 come with the position the drag started from.
    int32_t dragKind;
    int32_t dragValue;
    int32_t position;
    std::vector<std::vector<int32_t>> requests;
    // 0 means the drop was not taken and the drag goes on; 1 means the controller finished it,
    // whether or not a request was sent.
    int endedDrags;
};

// Puts the level in the top 8 bits and the id in the lower 24, so skill 1004 at level 1 is
// 0x010003EC. An id of 2^24 or more would run into the level bits.
uint32_t Packed(int32_t id, int level) { return (static_cast<uint32_t>(level) << 24) | static_cast<uint32_t>(id); }

// Covers the rules of a drop. A skill or position that would change rows is refused and the drag
// stays alive. A skill that has no slot yet is sent as 0x7006 with id, level and position, while
// one already slotted becomes a move 0x700B from its old position to the new one: skill 1002 sits
// on 2, so dropping it on 7 gives {2, 7}. Dropping a skill on the position it already holds ends
// the drag silently, but a dragged position dropped onto itself leaves the drag running.
TEST_F(SkillSlotControllerTest, DropsFollowTheRowsAndTheSlotsAlreadyHeld)
{
    const S_DROP_CASE cases[] = {
        {"passive skill on a main position", 12, static_cast<int32_t>(Packed(kPassiveSkill + 0, 2)), 3, {}, 0},
        {"main skill on the second row", 12, static_cast<int32_t>(Packed(kFreeSkill, 1)), 12, {}, 0},
        {"free main skill on an empty main position", 13, static_cast<int32_t>(Packed(kFreeSkill, 1)), 4,
         {{0x7006, kFreeSkill, 1, 4}}, 1},
        {"slotted skill on its own position", 12, static_cast<int32_t>(Packed(kHostileSkill, 1)), 2, {}, 1},
        {"slotted skill to another main position", 12, static_cast<int32_t>(Packed(kHostileSkill, 1)), 7,
         {{0x700B, 2, 7}}, 1},
        {"slotted main skill to the second row", 12, static_cast<int32_t>(Packed(kHostileSkill, 1)), 13, {}, 0},
        {"slotted passive skill within its row", 12, static_cast<int32_t>(Packed(kPassiveSkill, 1)), 14,
         {{0x700B, 11, 14}}, 1},
        {"position onto itself", 14, 2, 2, {}, 0},
        {"position to the other row", 15, 2, 12, {}, 0},
        {"position swapped within its row", 14, 2, 5, {{0x700B, 2, 5}}, 1},
    };
    for (const S_DROP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted drop leaves the controller waiting for a reply that this loop never sends,
        // so the state is reset before the next case.
        controller.Activate();
        SeenRequests().clear();
        controller.endedDrags = 0;
        controller.dragKind = c.dragKind;
        controller.dragValue = c.dragValue;
        Control(0x110007, c.position);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(controller.endedDrags, c.endedDrags);
    }
}

TEST_F(SkillSlotControllerTest, ADropOfANewSkillShowsItsPreviewUntilTheReply)
{
    controller.dragKind = 12;
    controller.dragValue = static_cast<int32_t>(Packed(kFreeSkill, 1));
    Control(0x110007, 4);
    // Until the server answers, the target position shows the dragged skill's icon as a preview
    // and carries the change-pending flag, and the controller counts as waiting.
    EXPECT_EQ(controller.GetSlotFlags(4), CSkillSlotController::kFlagPreview | CSkillSlotController::kFlagChangePending);
    EXPECT_EQ(controller.GetPreviewIcon(4), IconOf(kFreeSkill));
    EXPECT_EQ(controller.IsWaiting(), 1);
    // The reply names the skill in word 0 and the position in word 1, with result 1 in word 6. It
    // has to drop both flags and the wait, even though the fake source still holds nothing at
    // position 4.
    Command(0x60011, kFreeSkill, 4, 1, 1);
    EXPECT_EQ(controller.GetSlotFlags(4), 0);
    EXPECT_EQ(controller.IsWaiting(), 0);
}

// A dragged position is moved whether or not it still holds a skill (the server answers for
// it); a dragged value that names no position only ends the drag.
TEST_F(SkillSlotControllerTest, ADraggedPositionMovesEvenWhenEmptyAndAValueOutsideThePositionsEndsTheDrag)
{
    // 40 and -1 name no position, so they send nothing and leave slot 3 without flags. Position 5
    // is a valid but empty one and still sends the move {5, 3}. The drag ends in all three cases,
    // unlike a drop refused for changing rows.
    const struct {
        int32_t from;
        std::vector<std::vector<int32_t>> requests;
        uint8_t flags;
    } cases[] = {{40, {}, 0},
                 {-1, {}, 0},
                 {5, {{0x700B, 5, 3}}, CSkillSlotController::kFlagPreview | CSkillSlotController::kFlagChangePending}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        controller.Activate();
        SeenRequests().clear();
        controller.endedDrags = 0;
        controller.dragKind = 14;
        controller.dragValue = c.from;
        Control(0x110007, 3);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(controller.endedDrags, 1);
        EXPECT_EQ(controller.GetSlotFlags(3), c.flags);
    }
}

// ---------------------------------------------------------------- use

struct S_USE_CASE {
    const char* name;
    bool command; // command with the position in word 2, else control event
    int32_t code;
    int32_t value;
    std::vector<std::vector<int32_t>> requests;
};

// Position 11 holds the passive skill, so a normal use of it sends nothing through either route.
// The offcast route sends 0x7002 with the bare position, for the second row too. Events bring the
// position in value 3 of the entry, commands in payload word 2.
TEST_F(SkillSlotControllerTest, UsesReachTheirPositionsAsEachSourceAllows)
{
    const S_USE_CASE cases[] = {
        {"normal use of a second-row position (event)", false, 0x11000B, 11, {}},
        {"normal use of a second-row position (command)", true, 0x6001D, 11, {}},
        {"offcast event on a second-row position", false, 0x11000C, 11, {{0x7002, 11}}},
        {"offcast event on a main position", false, 0x11000C, 0, {{0x7002, 0}}},
        {"offcast command on a main position", true, 0x6001E, 0, {{0x7002, 0}}},
    };
    for (const S_USE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        controller.Activate();
        SeenRequests().clear();
        if (c.command)
            Command(c.code, 0, 0, c.value);
        else
            Control(c.code, c.value);
        EXPECT_EQ(Requests(), c.requests);
    }
}

TEST_F(SkillSlotControllerTest, TheOffcastSlashWordCountsFromOneAndTakesZeroAsOne)
{
    for (int32_t n : {1, 0}) {
        SCOPED_TRACE(n);
        controller.Activate();
        SeenRequests().clear();
        // This command carries its number in word 0. Number 1 means position 0, and number 0 is
        // taken as 1, so both send {0x7002, 0}.
        Command(0x60021, n);
        EXPECT_EQ(Requests(), (std::vector<std::vector<int32_t>>{{0x7002, 0}}));
    }
}

TEST_F(SkillSlotControllerTest, AFriendlySkillWithoutTargetStartsAPickThatNeedsSomeone)
{
    CTaskProbe hud(kTaskHudTargetPanel);
    // No target is selected in the fake source, so the use cannot be sent yet. The controller
    // switches the UI to target mode with the skill's cursor and remembers position 1 as the
    // pending slot.
    Command(0x6001D, 0, 0, 1);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(CUIMode::Get().GetMode(), UI_MODE_TARGET_1);
    EXPECT_EQ(CUIMode::Get().GetArgInt(), CursorOf(kFriendlySkill, 1));
    EXPECT_EQ(controller.GetPendingKind(), CSkillSlotController::kPendingSlot);
    EXPECT_EQ(controller.GetPendingValue(), 1);
    EXPECT_EQ(controller.GetSlotFlags(1), CSkillSlotController::kFlagPick);
    EXPECT_EQ(hud.Count(0x5004C), 1);
    EXPECT_EQ(source.pendingActions, (std::vector<int32_t>{2}));

    // Picking nobody and picking an enemy both give text 253 and send no request. No new use
    // command stands between the two, so both refusals answer the same pick, and after the second
    // one the pick is over.
    controller.OnTargetChosen(0);
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"t3:253"}));
    EXPECT_TRUE(Requests().empty());

    controller.OnTargetChosen(kEnemy);
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"t3:253", L"t3:253"}));
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(controller.GetPendingKind(), CSkillSlotController::kPendingNone);
}

TEST_F(SkillSlotControllerTest, APickedFriendGetsTheSkillAndBecomesTheTarget)
{
    Command(0x6001D, 0, 0, 1);
    // An accepted pick goes out as 0x7003 with the position and the chosen id. It also selects
    // that actor, leaves the target mode and turns the slot's pick flag into the use-sent flag,
    // which stands until a reply arrives.
    controller.OnTargetChosen(kFriend);
    EXPECT_EQ(Requests(), (std::vector<std::vector<int32_t>>{{0x7003, 1, kFriend}}));
    EXPECT_EQ(source.selected, (std::vector<int32_t>{kFriend}));
    EXPECT_EQ(controller.GetSlotFlags(1), CSkillSlotController::kFlagUseSent);
    EXPECT_EQ(CUIMode::Get().GetMode(), UI_MODE_NONE);
    EXPECT_EQ(controller.IsWaiting(), 1);
}

// The status card's own-player button (player-status binding 4), clicked while a pick waits,
// aims the picked skill at the own player.
TEST_F(SkillSlotControllerTest, TheStatusCardsSelfButtonTakesAWaitingPickForTheOwnPlayer)
{
    class COwnStatus : public IPlayerStatusSource {
    public:
        const S_PLAYER_STATUS* FindOwnPlayer() override { return &player; }
        S_PLAYER_STATUS player;
    } status;
    // The card's player gets the id of the slot source's own actor, so the id found in the request
    // can be compared with source.own.nId.
    status.player.nId = source.own.nId;
    status.player.pszName = L"Own";
    status.player.pszGreeting = L"";
    IPlayerStatusSource* previousSource = SetPlayerStatusSource(&status);
    g_UIControllerManager.RegisterControllers();
    // The status card reaches the slot controller through the manager, so the fixture's instance
    // has to stand there in place of the registered one. The swap comes after
    // RegisterControllers(), which provides the controller that is replaced.
    CUIController* previous = g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, &controller);
    Command(0x6001D, 0, 0, 1);
    ASSERT_EQ(CUIMode::Get().GetMode(), UI_MODE_TARGET_1);
    CPlayerStatusController card;
    card.FindPlayer();
    CUIElement::S_BINDING_ENTRY entry{};
    entry.nBindingId = 4;
    card.OnBoundControl(entry);
    // The manager must not keep a pointer to the fixture's controller, which is destroyed at the
    // end of the test, so the previous one goes back before the results are checked.
    g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, previous);
    SetPlayerStatusSource(previousSource);
    EXPECT_EQ(Requests(), (std::vector<std::vector<int32_t>>{{0x7003, 1, source.own.nId}}));
    EXPECT_EQ(controller.GetPendingKind(), CSkillSlotController::kPendingNone);
}

// A click on a party member's frame while a skill waits for its target aims the skill at that
// member instead of making the member the current target.
TEST_F(SkillSlotControllerTest, APartyMembersFrameTakesAWaitingPick)
{
    class CParty : public IPartyControllerSource {
    public:
        int32_t GetPartyMode() const override { return 1; }
        int32_t GetOwnGroupMode() const override { return 2; }
        int32_t GetOwnPlayerId() const override { return own; }
        // Slot 0 is the own player, slot 1 is kFriend and the other slots are empty, which matches
        // the count of two members.
        int32_t GetPartySlotId(int slot) const override { return slot == 0 ? own : (slot == 1 ? kFriend : 0); }
        int CountPartyMembers() const override { return 2; }
        bool FindCharacter(int32_t id, S_PARTY_CHARACTER_VIEW& view) const override
        {
            view = S_PARTY_CHARACTER_VIEW();
            view.nId = id;
            view.pName = L"Member";
            return id == own || id == kFriend;
        }
        void SelectTarget(int32_t id) override { selected.push_back(id); }
        int32_t own = 0;
        std::vector<int32_t> selected;
    } party;
    party.own = source.own.nId;
    IPartyControllerSource* previousParty = SetPartyControllerSource(&party);
    g_UIControllerManager.RegisterControllers();
    CUIController* previous = g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, &controller);
    CPartyController frames;
    frames.Activate();
    frames.RebuildMemberList();
    Command(0x6001D, 0, 0, 1);  // the friendly skill of position 1 waits for its target
    ASSERT_EQ(CUIMode::Get().GetMode(), UI_MODE_TARGET_1);
    CUIElement::S_BINDING_ENTRY entry{};
    // The + 1 addresses the frame of party slot 1, where the fake party puts kFriend, so the
    // request is expected to carry id 200.
    entry.nBindingId = CPartyController::Binding(0x03 + 1);
    frames.OnBoundControl(entry);
    g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, previous);
    SetPartyControllerSource(previousParty);
    EXPECT_EQ(Requests(), (std::vector<std::vector<int32_t>>{{0x7003, 1, kFriend}}));
    EXPECT_TRUE(party.selected.empty());
    // Without a waiting pick the same click selects the member.
    SetPartyControllerSource(&party);
    // The first click used up the pick, and the manager again holds the previous controller, so
    // nothing claims this click and it ends in SelectTarget(). The party source is installed again
    // first because the frames read it during the event.
    frames.OnBoundControl(entry);
    SetPartyControllerSource(previousParty);
    EXPECT_EQ(party.selected, (std::vector<int32_t>{kFriend}));
}

// A pick runs the can-act test first: without the own actor it stays open and nothing is sent.
// A picked id goes to the server as it is, even for an actor this client no longer knows; only a
// slot emptied while the pick ran ends it without a request.
TEST_F(SkillSlotControllerTest, APickNeedsTheCanActTestAndSendsThePickedIdWhateverItNames)
{
    constexpr int32_t kGone = 400;  // an id no actor of this client has
    struct S_CASE {
        const char* name;
        void (*change)(CFakeSlotSource&);
        int32_t picked;
        std::vector<std::vector<int32_t>> requests;
        int32_t pendingKind;
    } const cases[] = {
        {"picked actor unknown here", [](CFakeSlotSource&) {}, kGone, {{0x7003, 1, kGone}},
         CSkillSlotController::kPendingNone},
        {"slot cleared", [](CFakeSlotSource& s) { s.Slot(1, 0, 0); }, kFriend, {}, CSkillSlotController::kPendingNone},
        {"own actor left", [](CFakeSlotSource& s) { s.hasOwn = false; }, kFriend, {},
         CSkillSlotController::kPendingSlot},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change the shared source, so the slot and the own actor are restored before
        // the next pick starts. Without this the pick could not begin after the case that empties
        // position 1.
        source.Slot(1, kFriendlySkill);
        source.hasOwn = true;
        controller.Activate();
        CUIMode::Get().Reset();
        Command(0x6001D, 0, 0, 1);
        ASSERT_EQ(controller.GetPendingKind(), CSkillSlotController::kPendingSlot);
        // The change is made while the pick is open, so the controller first meets it in
        // OnTargetChosen(). An emptied slot ends the pick, whereas a missing own actor keeps it
        // pending for another try.
        c.change(source);
        services.messages.clear();
        SeenRequests().clear();
        controller.OnTargetChosen(c.picked);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(controller.GetPendingKind(), c.pendingKind);
    }
}

TEST_F(SkillSlotControllerTest, AHostileTargetIsWalkedToBeforeTheUse)
{
    CTaskProbe player(kTaskPlayerControl);
    // With an enemy already selected no pick is needed. The controller instead sends the player
    // control task message 8 with the skill id and marks position 2 as approaching. The request
    // 0x7003 goes out only when OnApproachReached() reports the arrival.
    source.target = kEnemy;
    Command(0x6001D, 0, 0, 2);
    ASSERT_EQ(player.Count(8), 1);
    EXPECT_EQ(player.received[0].anParam[0], kHostileSkill);
    EXPECT_EQ(controller.GetApproachPosition(), 2);
    EXPECT_EQ(controller.GetSlotFlags(2), CSkillSlotController::kFlagApproach);
    EXPECT_TRUE(Requests().empty());
    controller.OnApproachReached(kEnemy);
    EXPECT_EQ(Requests(), (std::vector<std::vector<int32_t>>{{0x7003, 2, kEnemy}}));
    EXPECT_EQ(controller.GetSlotFlags(2), CSkillSlotController::kFlagUseSent);
}

TEST_F(SkillSlotControllerTest, TheUseRequestsCarryTheReplyAddressAndAParameterBlock)
{
    Command(0x6001E, 0, 0, 0);
    // With no selected target the friendly skill goes through a pick, which makes the second
    // request one that carries both a position and a target id.
    source.target = 0;
    controller.Activate();
    Command(0x6001D, 0, 0, 1);
    controller.OnTargetChosen(kFriend);
    ASSERT_EQ(SeenRequests().size(), 2u);
    // The requests are 0x7002 and 0x7003 in decimal. Words 0 to 2 tell the router where to send
    // the answer: the slot task's class code and id, then the reply code. A block starts with its
    // parameter count, so {1, 0} is one parameter, position 0, and {2, 1, 200} is position 1 and
    // target 200.
    const struct {
        int32_t request;
        int32_t reply;
        std::vector<int32_t> block;
    } expected[] = {{28674, 0x6000D, {1, 0}}, {28675, 0x6000E, {2, 1, kFriend}}};
    for (size_t i = 0; i < 2; ++i) {
        const S_SEEN_REQUEST& seen = SeenRequests()[i];
        EXPECT_EQ(seen.msg.GetTarget(), kTaskRequestRouter);
        EXPECT_EQ(seen.msg.nKind, TASK_KIND_DATA);
        EXPECT_EQ(seen.msg.nSubId, expected[i].request);
        EXPECT_EQ(seen.msg.anParam[0], kTaskSkillSlots.nClassCode);
        EXPECT_EQ(seen.msg.anParam[1], kTaskSkillSlots.nId);
        EXPECT_EQ(seen.msg.anParam[2], expected[i].reply);
        EXPECT_EQ(seen.msg.anParam[3], 1);
        EXPECT_EQ(seen.msg.anParam[5], 0);
        EXPECT_EQ(seen.msg.anParam[6], 0);
        EXPECT_EQ(seen.block, expected[i].block);
    }
}

TEST_F(SkillSlotControllerTest, ACastShownAfterAUseEndsWithItsReplyOrEvent)
{
    // The cast data is set before the reply arrives, because a successful reply shows a cast when
    // the own actor has one running, here with 1.5 of 2.0 still left.
    source.own.fCastTime = 2.0f;
    source.own.fCastRemaining = 1.5f;
    Command(0x6001E, 0, 0, 0);
    Command(0x6000D, 0, 0, 0, 1);
    EXPECT_TRUE(controller.IsCastShown());
    EXPECT_EQ(controller.GetCastSkill(), kSelfSkill);
    EXPECT_EQ(controller.GetSlotFlags(0), CSkillSlotController::kFlagCast);
    controller.RequestStopCast();
    EXPECT_EQ(Requests().back(), (std::vector<int32_t>{0x7005, 0}));
    // Asking to stop only sends 0x7005; the cast display and its slot flag are taken away by this
    // event with result 1.
    Command(0x60010, 0, 0, 0, 1);
    EXPECT_FALSE(controller.IsCastShown());
    EXPECT_EQ(controller.GetSlotFlags(0), 0);
}

TEST_F(SkillSlotControllerTest, AFailedUseEndsThePlayersUseStateAndShowsTheCode)
{
    // Result 1 leaves the player's state at 6 and shows no message. Result 5 is a failure, which
    // sets the state back to 0 and shows the one message counted at the end.
    source.playerState = 6;
    Command(0x6001E, 0, 0, 0);
    Command(0x6000D, 0, 0, 0, 1);
    EXPECT_EQ(source.playerState, 6);
    Command(0x6001E, 0, 0, 0);
    Command(0x6000D, 0, 0, 0, 5);
    EXPECT_EQ(source.playerState, 0);
    EXPECT_EQ(services.messages.size(), 1u);
}

TEST_F(SkillSlotControllerTest, ThePositionAndKeyBindingsLeaveEveryControlAsItWas)
{
    std::vector<CUILabel*> labels;
    // Puts a label on each of the 26 bindings from 0x110001 to 0x11001A. Even ids also get type
    // code 26, so controls with and without it are both covered.
    for (int32_t id = 0x110001; id <= 0x11001A; ++id) {
        CUILabel* label = Register<CUILabel>(id);
        label->SetText(L"kept");
        if (id % 2 == 0)
            label->SetTypeCode(26);
        labels.push_back(label);
    }
    // Runs a drop and a use with their replies, then the refresh commands and a frame step, so the
    // bindings are exercised by several routes before the labels are compared.
    controller.dragKind = 12;
    controller.dragValue = static_cast<int32_t>(Packed(kFreeSkill, 1));
    Control(0x110007, 4);
    Command(0x60011, kFreeSkill, 4, 1, 1);
    Command(0x6001E, 0, 0, 0);
    Command(0x6000D, 0, 0, 0, 1);
    Command(0x60005);
    Command(0x60013, 0, 0, 0, 1);
    controller.RefreshSlotTotals();
    controller.UpdateState();
    for (CUILabel* label : labels) {
        EXPECT_STREQ(label->GetText(), L"kept");
        EXPECT_TRUE(label->IsVisible());
    }
}

// The frame step takes the first consumer's key-binding notice (and only that one) and
// notifies the main slots' key labels 0x110010-0x110019 once per change.
TEST_F(SkillSlotControllerTest, TheFrameStepTakesTheFirstKeyNoticeAndRenotifiesTheKeyLabels)
{
    g_KeyBindings.Rebuild();
    // Forgets what was notified before this point, so the list holds only what the frame step
    // adds.
    controller.notified.clear();
    controller.UpdateState();
    std::vector<int32_t> keys;
    for (int32_t id = 0x110010; id <= 0x110019; ++id)
        keys.push_back(id);
    EXPECT_EQ(controller.notified, keys);
    // Taking a notice also clears it, so false here proves that the frame step has already
    // consumed the first one. The second frame step then has nothing to announce.
    EXPECT_FALSE(g_KeyBindings.TakeChangedNotice0());
    controller.notified.clear();
    controller.UpdateState();
    EXPECT_TRUE(controller.notified.empty());
    // The other three notices must still be up, since each belongs to a different consumer and the
    // controller may take only its own. The loop calls the three methods through member pointers.
    for (bool (CKeyBindings::*take)() :
         {&CKeyBindings::TakeChangedNotice1, &CKeyBindings::TakeChangedNotice2, &CKeyBindings::TakeChangedNotice3})
        EXPECT_TRUE((g_KeyBindings.*take)());
}

// A paged list under 0x11001E has its cells refreshed; under 0x11001F its selection is cleared
// and the HUD skill panel told to clear (kind 10).
TEST_F(SkillSlotControllerTest, PagedListsUnderTheCellAndSelectionBindingsAreRefreshedAndCleared)
{
    S_COUNTED_LIST<3> shown;
    const int32_t ids[2] = {static_cast<int32_t>(Packed(kSelfSkill, 1)), static_cast<int32_t>(Packed(kFreeSkill, 1))};
    shown.list.SetEntries(2, ids, 0, true);
    shown.list.Select(1, false);
    // The same list stands under both bindings, so one object shows both effects: a refresh
    // touches its three cells and keeps entry 1 selected, and command 0x60005 then clears the
    // selection to -1.
    g_UIControllerManager.GetRegistry().Insert(0x11001E, &shown.list);
    g_UIControllerManager.GetRegistry().Insert(0x11001F, &shown.list);
    CTaskProbe hud(kTaskHudSkillPanel);
    const int before = shown.Refreshes();
    controller.RefreshSlotTotals();
    EXPECT_EQ(shown.Refreshes(), before + 3);
    EXPECT_EQ(shown.list.GetSelectedIndex(), 1);
    Command(0x60005);
    // The list is a local variable, so the registry has to let go of it before the test can
    // return, including through the ASSERT below.
    g_UIControllerManager.GetRegistry().RemoveControl(&shown.list);
    EXPECT_EQ(shown.list.GetSelectedIndex(), -1);
    ASSERT_EQ(hud.Count(0x5007D), 1);
    EXPECT_EQ(static_cast<int32_t>(hud.received.back().anParam[0]), 10);
}

// The learned message (text 475) names the skill in its level text, a passive skill too; only
// the slot messages leave a passive skill's level off.
TEST_F(SkillSlotControllerTest, TheLearnedMessageNamesTheLevelOfEverySkill)
{
    ASSERT_TRUE(LoadTestTable(3, 1300, {}, {}, {{475, u"learned %s"}, {1179, u"L1 %s"}, {1180, u"L2 %s"}}));
    const struct {
        int32_t skill;
        uint8_t level;
        const wchar_t* message;
    } cases[] = {{kPassiveSkill, 2, L"learned L2 skill 2001"}, {kSelfSkill, 1, L"learned L1 skill 1003"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skill);
        services.messages.clear();
        // The command carries no words; the skill and level come from the last change noted in the
        // book. Level 2 of skill 2001 picks text 1180, giving "L2 skill 2001", which then goes
        // into text 475.
        source.book.SetLastChangedSkill(static_cast<uint32_t>(c.skill), c.level);
        Command(0x60004);
        EXPECT_EQ(Messages(), (std::vector<std::wstring>{c.message}));
    }
}

TEST_F(SkillSlotControllerTest, TheTotalCountsLearnedLevelsOfTheListedCategories)
{
    CUINumberLabel* total = Register<CUINumberLabel>(0x110020);
    CUINumberLabel* set = Register<CUINumberLabel>(0x110000);
    // The set index counts from 0 and the display from 1, so index 3 shows as 4.
    source.setIndex = 3;
    controller.RefreshCodeBindings();
    Command(0x60013, 0, 0, 0, 1);
    // Types 1-6 (four skills) and the passive one; type 20 counts only as passive.
    EXPECT_EQ(total->GetNumber(), 5.0);
    EXPECT_EQ(set->GetNumber(), 4.0);
}

TEST_F(SkillSlotControllerTest, ABagItemSkillPicksItsTargetAndKeepsTheCellInUse)
{
    // Only cell 5 counts as holding an item. The calls for cells 6 and 71 are therefore ignored
    // and leave no pick behind.
    neighbours.bag = {5};
    controller.UseItemSkill(6, kFriendlySkill, 1);
    controller.UseItemSkill(71, kFriendlySkill, 1);
    EXPECT_EQ(controller.GetPendingKind(), CSkillSlotController::kPendingNone);
    controller.UseItemSkill(5, kFriendlySkill, 1);
    EXPECT_EQ(controller.GetPendingKind(), CSkillSlotController::kPendingBag);
    EXPECT_EQ(controller.GetPendingValue(), 5);
    EXPECT_EQ(CUIMode::Get().GetMode(), UI_MODE_TARGET_1);
    controller.OnTargetChosen(kFriend);
    EXPECT_EQ(Requests(), (std::vector<std::vector<int32_t>>{{0x3806, 5, kFriend}}));
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"use 5"}));
    EXPECT_EQ(controller.GetPendingKind(), CSkillSlotController::kPendingNone);
    // The cell is marked in use when the request is sent and stays so until this reply, which
    // names the cell in word 0. It is then freed and refreshed, and the bag is recounted, in that
    // order.
    Command(0x60016, 5, 0, 0, 1);
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"use 5", "free 5", "refresh 5", "recount"}));
}

// ---------------------------------------------------------------- event (29, 23)

TEST_F(SkillSlotControllerTest, TheSkillNoticePassesOnAtMostTheRecordsTenEntries)
{
    S_SKILL_SLOT_NOTICE notice;
    notice.nFirstActor = 11;
    notice.nSecondActor = 22;
    notice.nValue = 7;
    for (int i = 0; i < 10; ++i)
        notice.anEntries[i] = static_cast<int16_t>(40 + i);
    for (uint32_t count : {0u, 2u, 10u, 11u, 0xFFFFu}) {
        SCOPED_TRACE(count);
        source.notices.clear();
        notice.nCount = count;
        // The command's word 0 is the address of the record, which only has to live until the call
        // returns.
        Command(0x60009, reinterpret_cast<TaskPayloadWord>(&notice));
        // A count above 10 is dropped as a whole and not cut down to 10, so 11 and 0xFFFF pass on
        // nothing. With a count of 2 the notices are {11, 22, 11, 7, 40} and {11, 22, 11, 7, 41};
        // the third number is the first actor again.
        const size_t expected = count <= 10 ? count : 0;
        ASSERT_EQ(source.notices.size(), expected);
        for (size_t i = 0; i < expected; ++i)
            EXPECT_EQ(source.notices[i], (std::vector<int32_t>{11, 22, 11, 7, static_cast<int32_t>(40 + i)}));
    }
}

// ---------------------------------------------------------------- information and pick-up

// The information of a position (0x110009) fills the skill card with the position's skill and
// level, puts it beside the control that asked and tells the HUD panel the kind and position; a
// position without a skill hides the card and tells the panel nothing.
TEST_F(SkillSlotControllerTest, APositionsInformationShowsTheCardBesideItsControl)
{
    ResetUserOptions();
    g_UserOptions.OptionBytes[CSkillInfoCard::kDetailOption] = 1;
    CSkillInfoCard card;
    ASSERT_EQ(1, card.Build());
    // The controller finds the card through the popup host, so this local card is installed for
    // the test and the previous popup is put back at the end.
    CUIElement* previous = g_UIPopupHost.SetPopup(CSkillInfoCard::kPopupKind, &card);
    CUISlot slot;
    slot.SetPosition(CUIPoint(100.0f, 50.0f));
    slot.SetSize(CUIPoint(32.0f, 32.0f));
    // Registration lets the controller find the slot again from the class code and id in the
    // entry, which is how it learns where to put the card.
    g_RootTask.Register(&slot);
    CTaskProbe hud(kTaskHudSkillPanel);
    const struct {
        int32_t position;
        bool shown;
        int32_t kind;
        const wchar_t* name;  // a passive skill's name stands as it is
    } cases[] = {{1, true, 11, nullptr}, {11, true, 12, L"skill 2001"}, {5, false, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        hud.received.clear();
        card.Show(source.book.FindSkill(kSelfSkill), 1);  // the card is up before each entry
        // Moving the card to the corner first makes sure that the place checked below was set by
        // this entry. The slot starts at x 100 and is 32 wide, so the card belongs at x 132, level
        // with the slot's top at 50.
        card.SetPosition(CUIPoint(0.0f, 0.0f));
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = 0x110009;
        entry.anValues[0] = slot.GetClassCode();
        entry.anValues[1] = slot.GetId();
        entry.anValues[3] = c.position;
        controller.OnBoundControl(entry);
        EXPECT_EQ(c.shown, !card.IsOwnHidden());
        if (!c.shown) {
            EXPECT_TRUE(hud.received.empty());
            continue;
        }
        if (c.name != nullptr) {
            EXPECT_EQ(std::wstring(c.name), std::wstring(card.GetNameLabel()->GetText()));
        }
        EXPECT_FLOAT_EQ(132.0f, card.GetPosition().GetPixelX());
        EXPECT_FLOAT_EQ(50.0f, card.GetPosition().GetPixelY());
        ASSERT_EQ(1u, hud.received.size());
        EXPECT_EQ(0x50084, hud.received[0].nSubId);
        EXPECT_EQ(c.kind, static_cast<int32_t>(hud.received[0].anParam[0]));
        EXPECT_EQ(c.position, static_cast<int32_t>(hud.received[0].anParam[1]));
    }
    g_RootTask.Unregister(&slot);
    g_UIPopupHost.SetPopup(CSkillInfoCard::kPopupKind, previous);
    ResetUserOptions();
}

// Picking a position up from a slot grid (0x11000D) or a single slot control (0x11000E) hands
// the HUD panel the skill, its level and position with the screen rectangle of the cell: the
// grid's cell of that position, or the slot control itself.
TEST_F(SkillSlotControllerTest, APickedUpPositionHandsTheHudPanelItsCellsRectangle)
{
    CUISlotGrid grid;
    ASSERT_TRUE(grid.Create(15, 5, 14, 0));
    grid.SetPosition(CUIPoint(200.0f, 400.0f));
    grid.SetCellSize(CUIPoint(32.0f, 32.0f));
    grid.LayoutCells();
    CUISlot single;
    single.SetPosition(CUIPoint(40.0f, 300.0f));
    single.SetSize(CUIPoint(36.0f, 34.0f));
    g_RootTask.Register(&grid);
    g_RootTask.Register(&single);
    CTaskProbe hud(kTaskHudSkillPanel);
    // Static, so that the handler can write to them without capturing anything.
    static CUIPoint s_Pos;
    static CUIPoint s_Size;
    hud.onMessage = [](const S_TASK_MESSAGE& msg) {
        // The rectangle lives only while the message is handled.
        if (msg.nSubId == 0x5007C && msg.anParam[4] != 0 && msg.anParam[5] != 0) {
            // Words 4 and 5 are addresses of the position and the size, so the values are copied
            // here and not read from the recorded message afterwards.
            s_Pos = *reinterpret_cast<const CUIPoint*>(msg.anParam[4]);
            s_Size = *reinterpret_cast<const CUIPoint*>(msg.anParam[5]);
        }
    };
    const CUIPoint gridCell = grid.GetCell(2)->GetScreenPosition();
    // The cell must not share the grid's own x of 200, or the test could not tell the cell's
    // rectangle from the grid's corner.
    ASSERT_NE(gridCell.x, 200.0f);
    const struct {
        int32_t binding;
        const CUIElement* control;
        int32_t position;
        float x, y, w, h;
        int32_t kind;
    } cases[] = {{0x11000D, &grid, 2, gridCell.x, gridCell.y, 32.0f, 32.0f, 11},
                 {0x11000E, &single, 11, 40.0f, 300.0f, 36.0f, 34.0f, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding);
        hud.received.clear();
        // No cell has these values, so a rectangle left from the previous case cannot satisfy the
        // checks.
        s_Pos = CUIPoint(-1.0f, -1.0f);
        s_Size = CUIPoint(-1.0f, -1.0f);
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = c.binding;
        entry.anValues[0] = c.control->GetClassCode();
        entry.anValues[1] = c.control->GetId();
        entry.anValues[3] = c.position;
        controller.OnBoundControl(entry);
        ASSERT_EQ(1u, hud.received.size());
        const S_TASK_MESSAGE& msg = hud.received[0];
        EXPECT_EQ(0x5007C, msg.nSubId);
        EXPECT_EQ(c.kind, static_cast<int32_t>(msg.anParam[0]));
        EXPECT_EQ(static_cast<int32_t>(source.skills[c.position]), static_cast<int32_t>(msg.anParam[1]));
        EXPECT_EQ(1, static_cast<int32_t>(msg.anParam[2]));
        EXPECT_EQ(c.position, static_cast<int32_t>(msg.anParam[3]));
        EXPECT_FLOAT_EQ(c.x, s_Pos.x);
        EXPECT_FLOAT_EQ(c.y, s_Pos.y);
        EXPECT_FLOAT_EQ(c.w, s_Size.x);
        EXPECT_FLOAT_EQ(c.h, s_Size.y);
    }
    // Both controls are locals, so the root task has to forget them before they go out of scope.
    g_RootTask.Unregister(&single);
    g_RootTask.Unregister(&grid);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
