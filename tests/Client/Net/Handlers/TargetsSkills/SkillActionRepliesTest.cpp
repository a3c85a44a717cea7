// The replies to the own player's skill uses (of a slot, and of an item used on a target) and slot
// set edits: what each changes on the player with the context its request kept, and which
// requests they complete.
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/Net/Messages/Category28.h"
#include "Client/Net/Messages/Category29.h"
#include "tools/DataWriters/Messages/InventoryMessageWriters.h"
#include "tools/DataWriters/Messages/SkillActionWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Drives the reply handlers for the own player's skills from the request to its outcome. A test
// files a pending request under a serial with up to four context words, then delivers an encoded
// reply that carries the same serial and a status. The handler is expected to join the two: the
// reply says whether the use was taken, and the kept words say which slot, skill or target it was
// about. Results are read from the own player, the skill book, the global player controller and
// the message the asker receives. The tables must be loaded and the skill book built before a test
// starts, which the fixture does.
constexpr uint32_t kOwnId = 0x01000001u;
// The top bit is set, so this id becomes negative as int32_t. Context words and the action's
// nValue hold it in that signed form, hence the casts wherever it is filed or compared.
constexpr uint32_t kCreature = 0x80000010u;
constexpr int32_t kSkill = 601;    // a skill on a target, range 300
constexpr int32_t kOther = 602;    // another skill in a slot
constexpr int32_t kSharedWait = 4; // the level rows' column 3

// Gives each test two skills with levels 0 to 3, an own player and one creature. The player
// controller and the table registry are globals that outlive the fixture, so they have to be reset
// after each test.
class SkillActionReplies : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        using tools::DataCell;
        std::string error;
        std::vector<uint8_t> skills, levels, empty, master;
        tools::DataTableSpec skillSpec;
        for (int32_t id : {kSkill, kOther})
            skillSpec.rows.push_back({{id},
                                      {DataCell::MakeInt(0), DataCell::MakeInt(300), DataCell::MakeInt(0),
                                       DataCell::MakeInt(1), DataCell::MakeInt(0), DataCell::MakeInt(0),
                                       DataCell::MakeByte(3)}});
        ASSERT_TRUE(tools::WriteDataTable(skillSpec, skills, error)) << error;
        tools::DataTableSpec levelSpec;
        // Level rows are keyed by skill id and level together. The cells after the key count from
        // 0: cell 1 holds the cast time in tenths (20 is 2.0 seconds) and cell 3 the shared wait.
        levelSpec.keyColumns = 2;
        for (int32_t id : {kSkill, kOther})
            for (int32_t level = 0; level <= 3; ++level)
                levelSpec.rows.push_back({{id, level},
                                          {DataCell::MakeInt(0), DataCell::MakeInt(20), DataCell::MakeInt(0),
                                           DataCell::MakeInt(kSharedWait)}});
        ASSERT_TRUE(tools::WriteDataTable(levelSpec, levels, error)) << error;
        tools::DataTableSpec emptySpec;
        // A single zero row under key 0 fills the last two tables of the master image, so neither
        // adds anything for skills 601 and 602.
        emptySpec.rows = {{{0}, {DataCell::MakeInt(0)}}};
        ASSERT_TRUE(tools::WriteDataTable(emptySpec, empty, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable(
                        {{0xFD38E805u, skills}, {0x4CCE3371u, levels}, {0xE3347FA5u, empty}, {0x9E766DBEu, empty}},
                        master, error))
            << error;
        // The tables have to be in the registry before the skill book is built from them. Entry
        // relies on the result, as it looks the skills up in the book.
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        game->GetSkillBook().Build();
        own = MakeOwn(kOwnId);
        ASSERT_NE(nullptr, own);
        creature = game->FindOrCreateActor(kCreature);
        ASSERT_NE(nullptr, creature);
    }
    void TearDown() override
    {
        // Some tests finish with the controller still in its action state. Without this the next
        // test would start in that state, since the controller is shared.
        g_PlayerController.CancelState();
        g_DataTableRegistry.Unload();
        CHandlerTest::TearDown();
    }

    // Returns a reference into the skill book, so a test can change the entry as well as read it.
    // The lookup is not checked for null: use it only with kSkill or kOther and levels 0 to 3.
    S_SKILL_LEVEL_ENTRY& Entry(int32_t id, uint8_t level)
    {
        return game->GetSkillBook().FindSkill(static_cast<uint32_t>(id))->GetLevelEntry(level);
    }
    // The request of a serial as group 28 files it: the asker's reply with its context words.
    void FileRequest(uint16_t serial, TaskPayloadWord w0, TaskPayloadWord w1 = 0, TaskPayloadWord w2 = 0,
                     TaskPayloadWord w3 = 0)
    {
        pending.AddWithMessage(serial, 28672, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 7, w0, w1, w2, w3), 1);
    }
    // The status comes back in word 6 of the asker's message, clear of the context words 0 to 3.
    // With no message received the result is -1, which is none of the statuses used here.
    int32_t LastResult() const
    {
        return asker.received.empty() ? -1 : static_cast<int32_t>(asker.received.back().anParam[6]);
    }

    CLocalPlayer* own = nullptr;
    CActor* creature = nullptr;
};

TEST_F(SkillActionReplies, SlotAssignGoesIntoTheSetCurrentWhenTheReplyArrives)
{
    // The kept words are skill, slot and level. The set is not among them, which is why the
    // handler has to take the one current on arrival.
    FileRequest(11, kSkill, 4, 3);
    own->m_nSlotPage = 5;   // the set changed while the request was out
    // The writer takes the reply's id, the request's serial and the status; status 1 means taken.
    EXPECT_EQ(1, Receive<S_RES_29_5>(tools::WriteSkillStatusReply(5, 11, 1)));
    EXPECT_EQ(kSkill, own->m_anSlotSkills[5][4]);
    EXPECT_EQ(3, own->m_anSlotLevels[5][4]);
    EXPECT_EQ(0, own->m_anSlotSkills[0][4]);
    EXPECT_EQ(1, LastResult());
    EXPECT_EQ(nullptr, pending.Find(11));
    // A refused assignment changes nothing and passes its status on.
    FileRequest(12, kOther, 6, 1);
    EXPECT_EQ(1, Receive<S_RES_29_5>(tools::WriteSkillStatusReply(5, 12, 2806)));
    EXPECT_EQ(0, own->m_anSlotSkills[5][6]);
    EXPECT_EQ(2806, LastResult());
}

TEST_F(SkillActionReplies, SlotClearSwapAndSetSwitch)
{
    own->SetSlotSkill(1, kSkill, 2);
    own->SetSlotSkill(2, kOther, 1);
    // Laid out like an assignment, with skill 0 and slot 1. Slot 1 is therefore emptied through
    // word 1, not word 0.
    FileRequest(20, 0, 1, 0);
    Receive<S_RES_29_6>(tools::WriteSkillStatusReply(6, 20, 1));
    EXPECT_EQ(0, own->GetSlotSkillId(1));
    own->SetSlotSkill(1, kSkill, 2);
    // For a swap the two words are the two slots. Slot 1 was filled again just before, so both
    // hold a skill and the level can be seen to move along with its skill.
    FileRequest(21, 1, 2);
    Receive<S_RES_29_10>(tools::WriteSkillStatusReply(10, 21, 1));
    EXPECT_EQ(kOther, own->GetSlotSkillId(1));
    EXPECT_EQ(kSkill, own->GetSlotSkillId(2));
    EXPECT_EQ(2, own->GetSlotSkillLevel(2));
    FileRequest(22, 7);
    Receive<S_RES_29_7>(tools::WriteSkillStatusReply(7, 22, 1));
    EXPECT_EQ(7, own->m_nSlotPage);
    FileRequest(23, 3);
    Receive<S_RES_29_7>(tools::WriteSkillStatusReply(7, 23, 2801));
    EXPECT_EQ(7, own->m_nSlotPage);
    // The refused switch counts too: a refusal changes no set but still completes its request.
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(SkillActionReplies, OutOfRangeOnATargetCancelsAndApproachesOtherRefusalsEndTheActionState)
{
    game->m_CurrentTarget.Set(static_cast<int32_t>(kCreature));
    // At x 900 the creature stands well beyond the skill's range of 300, so there is a way to walk
    // after an out-of-range answer.
    creature->m_vPosition = {900.0f, 0.0f, 0.0f, 1.0f};
    own->SetSlotSkill(0, kSkill, 1);
    struct Case {
        int16_t status;
        int32_t stateAfter;
        bool approaching;
    };
    const Case cases[] = {{2813, PLAYER_STATE_ACTION, true}, {2800, PLAYER_STATE_NONE, false}};
    uint16_t serial = 30;
    for (const Case& c : cases) {
        // The first case leaves the player approaching in movement mode 13. Unless stopped here,
        // that mode would carry over and fail the second case, which expects no approach.
        own->StopMoving();
        g_PlayerController.StartAction(kSkill, 1, 300.0f, 1, 0);
        ASSERT_EQ(PLAYER_STATE_ACTION, g_PlayerController.GetState()) << c.status;
        // Starts from a nonzero cast, so that the zeros checked below can only come from the
        // refusal.
        own->m_fCastTime = 2.0f;
        own->m_fCastCountdown = 2.0f;
        FileRequest(serial, 0, static_cast<int32_t>(kCreature));
        EXPECT_EQ(1, Receive<S_RES_29_2>(tools::WriteSkillUseReply(2, serial, c.status, 0, 0)));
        EXPECT_EQ(0.0f, own->m_fCastTime) << c.status;
        EXPECT_EQ(0.0f, own->m_fCastCountdown) << c.status;
        EXPECT_EQ(c.stateAfter, g_PlayerController.GetState()) << c.status;
        EXPECT_EQ(c.approaching, own->m_nMovementMode == 13) << c.status;
        EXPECT_EQ(c.status, LastResult());
        ++serial;
    }
}

// An item used on a target (reply 28/5, its request kept the slot, the target, the item's skill
// and level) answers as a use of that skill: taken, the skill runs for its own cast time (the
// level row's 20 tenths); refused, the cast is undone and the item skill forgotten, and out of
// range the player walks on toward the target while any other refusal ends the action state.
TEST_F(SkillActionReplies, ItemUseOnATargetTakesTheSkillsCastTimeOrUndoesIt)
{
    game->m_CurrentTarget.Set(static_cast<int32_t>(kCreature));
    creature->m_vPosition = {900.0f, 0.0f, 0.0f, 1.0f};
    struct Case {
        int16_t status;
        float castTime;
        int32_t stateAfter;
        bool approaching;
        int32_t itemSkill;
    };
    const Case cases[] = {
        {1, 2.0f, PLAYER_STATE_ACTION, false, kSkill},
        {2813, 0.0f, PLAYER_STATE_ACTION, true, 0},
        {2800, 0.0f, PLAYER_STATE_NONE, false, 0},
    };
    uint16_t serial = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        own->StopMoving();
        own->SetCurrentAction(S_ACTION_COMMAND());
        g_PlayerController.StartAction(kSkill, 2, 300.0f, 1, 0);
        ASSERT_EQ(PLAYER_STATE_ACTION, g_PlayerController.GetState());
        // 5 seconds differs from both possible outcomes, 2.0 when taken and 0.0 when refused, so a
        // handler that left the cast alone would fail in every case.
        own->m_fCastTime = 5.0f;
        own->m_fCastCountdown = 5.0f;
        game->GetInventory().SetPendingUse(kSkill);
        FileRequest(serial, 14, static_cast<int32_t>(kCreature), kSkill, 2);
        EXPECT_EQ(1, Receive<S_RES_28_5>(tools::WriteItemStatusReply(5, serial, c.status)));
        EXPECT_FLOAT_EQ(c.castTime, own->m_fCastTime);
        EXPECT_FLOAT_EQ(c.castTime, own->m_fCastCountdown);
        // Only a taken use sets the current action. Its skill and level come from kept words 2 and
        // 3 and its target from word 1; the slot in word 0 plays no part in it.
        if (c.status == 1) {
            EXPECT_EQ(kSkill, own->GetCurrentAction().nActionId);
            EXPECT_EQ(2, own->GetCurrentAction().nSubId);
            EXPECT_EQ(static_cast<int32_t>(kCreature), own->GetCurrentAction().nValue);
        }
        EXPECT_EQ(c.stateAfter, g_PlayerController.GetState());
        EXPECT_EQ(c.approaching, own->m_nMovementMode == 13);
        EXPECT_EQ(c.itemSkill, game->GetInventory().GetPendingUse());
        EXPECT_EQ(c.status, LastResult());
        // The taken and out-of-range cases leave the action state running, so it is ended before
        // the next case starts its own.
        g_PlayerController.CancelState();
        ++serial;
    }
}

TEST_F(SkillActionReplies, OutOfRangeOnAnotherSlotUseEndsTheActionStateToo)
{
    game->m_CurrentTarget.Set(static_cast<int32_t>(kCreature));
    own->SetSlotSkill(0, kSkill, 1);
    g_PlayerController.StartAction(kSkill, 1, 300.0f, 1, 0);
    // Only the slot is kept here. The same status 2813 that makes reply 2 approach its target just
    // ends the action state for reply 1, even with a current target set.
    FileRequest(40, 0);
    Receive<S_RES_29_1>(tools::WriteSkillUseReply(1, 40, 2813, 0, 0));
    EXPECT_EQ(PLAYER_STATE_NONE, g_PlayerController.GetState());
}

TEST_F(SkillActionReplies, TakenSlotUseStartsTheTimingOnThePlayer)
{
    own->SetSlotSkill(0, kSkill, 2);
    own->SetSlotSkill(1, kOther, 1);
    FileRequest(50, 0, static_cast<int32_t>(kCreature));
    // Here the cast time comes from the reply, not from the level row: 15 tenths give 1.5 seconds,
    // where the row's 20 would give 2.0. The kept slot 0 leads to the skill and its level 2.
    EXPECT_EQ(1, Receive<S_RES_29_2>(tools::WriteSkillUseReply(2, 50, 1, 15, 9)));
    EXPECT_FLOAT_EQ(1.5f, own->m_fCastTime);
    EXPECT_FLOAT_EQ(1.5f, own->m_fCastCountdown);
    const S_ACTION_COMMAND& action = own->GetCurrentAction();
    EXPECT_EQ(kSkill, action.nActionId);
    EXPECT_EQ(2, action.nSubId);
    EXPECT_EQ(static_cast<int32_t>(kCreature), action.nValue);
    // The used level waits value2 (longer than the shared wait); the other slot takes the shared wait.
    EXPECT_FLOAT_EQ(9.0f, Entry(kSkill, 2).fCountdown);
    EXPECT_FLOAT_EQ(kSharedWait, Entry(kOther, 1).fCountdown);
    EXPECT_EQ(1, LastResult());
}

// Replies 27 and 30 (the answer to sub-ids 29 and 30) both apply the kept skill at level 1 on the
// kept target; 29 and 26 aim at the own player.
TEST_F(SkillActionReplies, SkillsByIdApplyAtLevelOneOnTheKeptAim)
{
    struct Case {
        uint8_t id;
        int32_t expectedTarget;
    };
    const Case cases[] = {{27, static_cast<int32_t>(kCreature)}, {30, static_cast<int32_t>(kCreature)},
                          {26, static_cast<int32_t>(kOwnId)}, {29, static_cast<int32_t>(kOwnId)},
                          {28, 0}, {31, 0}};
    uint16_t serial = 60;
    for (const Case& c : cases) {
        // Cast time and action are cleared for each reply, so values left by the previous one
        // cannot satisfy the checks.
        own->m_fCastTime = 0.0f;
        own->SetCurrentAction(S_ACTION_COMMAND());
        // Each reply gets the same request with the creature as target. An aim at the own player,
        // or at 0 for replies 28 and 31, therefore follows from the reply's id alone.
        FileRequest(serial, kOther, static_cast<int32_t>(kCreature));
        const Bytes bytes = tools::WriteSkillUseReply(c.id, serial, 1, 30, 0);
        int handled = 0;
        // The record type is a template argument, fixed at compile time, so the id in the table
        // has to be turned into a type here. The default branch serves 31.
        switch (c.id) {
        case 26: handled = Receive<S_RES_29_26>(bytes); break;
        case 27: handled = Receive<S_RES_29_27>(bytes); break;
        case 28: handled = Receive<S_RES_29_28>(bytes); break;
        case 29: handled = Receive<S_RES_29_29>(bytes); break;
        case 30: handled = Receive<S_RES_29_30>(bytes); break;
        default: handled = Receive<S_RES_29_31>(bytes); break;
        }
        EXPECT_EQ(1, handled) << int(c.id);
        EXPECT_EQ(kOther, own->GetCurrentAction().nActionId) << int(c.id);
        EXPECT_EQ(1, own->GetCurrentAction().nSubId) << int(c.id);
        EXPECT_EQ(c.expectedTarget, own->GetCurrentAction().nValue) << int(c.id);
        EXPECT_FLOAT_EQ(3.0f, own->m_fCastTime) << int(c.id);
        EXPECT_EQ(nullptr, pending.Find(serial));
        ++serial;
    }
    // A refusal of a skill by id changes nothing on the player.
    own->m_fCastTime = 0.0f;
    FileRequest(serial, kOther, static_cast<int32_t>(kCreature));
    // The refusal still carries 30 tenths; a handler that ignored the status would set a cast time
    // of 3.0.
    Receive<S_RES_29_30>(tools::WriteSkillUseReply(30, serial, 2811, 30, 0));
    EXPECT_EQ(0.0f, own->m_fCastTime);
    EXPECT_EQ(2811, LastResult());
}

TEST_F(SkillActionReplies, UnlearnClearsTheLearnedMarkAndTheSkillFromEverySet)
{
    Entry(kSkill, 2).nUsed = 1;
    own->SetSlotSkill(3, kSkill, 2);
    own->SetSlotSkill(4, kSkill, 1);
    // SetSlotSkill writes to the current set, so the set is switched to 6 for one slot and then
    // back to 0. Clearing that slot later shows that the handler also reaches sets that are not
    // current.
    own->m_nSlotPage = 6;
    own->SetSlotSkill(0, kSkill, 2);
    own->m_nSlotPage = 0;
    FileRequest(70, kSkill, 2);
    EXPECT_EQ(1, Receive<S_RES_29_35>(tools::WriteSkillStatusReply(35, 70, 1)));
    EXPECT_EQ(0u, Entry(kSkill, 2).nUsed);
    EXPECT_EQ(0, own->m_anSlotSkills[0][3]);
    EXPECT_EQ(kSkill, own->m_anSlotSkills[0][4]) << "another level stays";
    EXPECT_EQ(0, own->m_anSlotSkills[6][0]);
    EXPECT_EQ(static_cast<uint32_t>(kSkill), game->GetSkillBook().GetLastChangedSkill());
    EXPECT_EQ(2, game->GetSkillBook().GetLastChangedLevel());
}

TEST_F(SkillActionReplies, ValueReplyLeavesItsPendingRequest)
{
    FileRequest(80, 1);
    // This reply is handled, yet the request stays filed and the asker hears nothing, unlike the
    // other replies in these tests.
    EXPECT_EQ(1, Receive<S_RES_29_19>(tools::WriteSkillValueReply(80, 1, 42)));
    EXPECT_NE(nullptr, pending.Find(80));
    EXPECT_TRUE(asker.received.empty());
    // A reply without a pending request still answers 1 and changes nothing.
    own->SetSlotSkill(0, kSkill, 1);
    // Serial 81 was never filed, so no slot is known. Otherwise the taken status with 15 tenths
    // would have set a cast time of 1.5.
    EXPECT_EQ(1, Receive<S_RES_29_1>(tools::WriteSkillUseReply(1, 81, 1, 15, 9)));
    EXPECT_EQ(0.0f, own->m_fCastTime);
}

TEST_F(SkillActionReplies, IndexedSkillRepliesUseTheKeptIndexAtLevelOne)
{
    own->m_anGroupSkills[1] = kOther;
    // Word 0 is an index into m_anGroupSkills, not a skill id: index 1 leads to kOther.
    FileRequest(90, 1, static_cast<int32_t>(kCreature));
    Receive<S_RES_29_24>(tools::WriteSkillUseReply(24, 90, 1, 10, 0));
    EXPECT_EQ(kOther, own->GetCurrentAction().nActionId);
    EXPECT_EQ(static_cast<int32_t>(kCreature), own->GetCurrentAction().nValue);
    EXPECT_FLOAT_EQ(1.0f, own->m_fCastTime);
    FileRequest(91, 1);
    // The cast time is still 1.0 from the reply before, so the zero that follows shows this
    // refusal undoing it.
    Receive<S_RES_29_25>(tools::WriteSkillUseReply(25, 91, 2803, 0, 0));
    EXPECT_EQ(0.0f, own->m_fCastTime);
    EXPECT_EQ(2803, LastResult());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
