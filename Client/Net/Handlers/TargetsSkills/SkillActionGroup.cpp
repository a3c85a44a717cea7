// The request router's group 28: the own player's skill uses and slot set edits. Each request is
// checked against the client's copy of the player's state first; a refused request never reaches
// the network and its asker gets the reply message at once with the text id of the refusal.
#include "Client/Net/Handlers/TargetsSkills/SkillActionGroup.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/VectorMath.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/OfferInventory.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"

namespace {

// The group's first id is 28 * 1024 = 28672, so sub-id 2 arrives as 28674.
constexpr int32_t kGroupFirstId = 28 * 1024;
// The three limits are inclusive: slots run from 0 to 14, sets from 0 to 7 and group skill indexes
// from 0 to 2.
constexpr int32_t kLastSlot = 14;
constexpr int32_t kLastSet = 7;
constexpr int32_t kLastGroupSkill = 2;

// Target kinds of a skill (main row column 6).
constexpr uint8_t kTargetSelf = 1;
constexpr uint8_t kTargetAnyActor = 2;
// This kind passes the same check as the one above but also needs a target that is hostile.
constexpr uint8_t kTargetHostile = 3;
constexpr uint8_t kTargetPoint = 4;

// State word bits of the player.
constexpr uint32_t kPostureBits = 0x300;
// The posture is a two-bit field, so it is compared as a whole; testing this bit alone would also
// match 0x300.
constexpr uint32_t kPostureDown = 0x100;
constexpr uint32_t kActing = 0x8000;
// Six bits (16, 17, 19, 20, 22 and 23); any one of them set blocks a skill.
constexpr uint32_t kBlockingStates = 0xDB0000;
constexpr uint32_t kHeldState = 0x2000000;

// Returns null both when there is no player actor and when the actor is not of the local player
// class.
CLocalPlayer* OwnLocalPlayer()
{
    CActor* own = g_GameStateTask.GetPlayer();
    return own ? AsLocalPlayer(own) : nullptr;
}

const CSkillRecord* FindBookSkill(int32_t skillId)
{
    return g_GameStateTask.GetSkillBook().FindSkill(static_cast<uint32_t>(skillId));
}

// The level a skill used by id is checked with: its top level, 0 when it is not in the book.
uint8_t TopLevelOf(int32_t skillId)
{
    const CSkillRecord* skill = FindBookSkill(skillId);
    // The 0 for a missing skill is never used to read a level entry, because the checks refuse a
    // skill that is not in the book first.
    return skill ? static_cast<uint8_t>(skill->GetTopLevel()) : 0;
}

// The flags are the low byte of the level entry's word, so the answer of a check can differ
// between two levels of the same skill.
uint32_t UseFlags(const CSkillRecord& skill, uint8_t level)
{
    return skill.GetLevelEntry(level).nWord5 & 0xFFu;
}

bool IsDown(uint32_t state)
{
    return (state & kPostureBits) == kPostureDown;
}

// Only codes 1, 6 and 7 stop a slot or set edit; any other code lets it pass. CheckUnlearn is
// stricter and stops on every code but 0.
int BlockCodeResult(const CLocalPlayer& player)
{
    switch (player.GetActionBlockCode()) {
    case 1: return SKILL_RESTING;
    case 6: return SKILL_COUNTING_DOWN;
    case 7: return SKILL_ACTING;
    default: return SKILL_OK;
    }
}

int32_t Low16(int32_t word)
{
    // Going through unsigned makes the result run from 0 to 65535: -1 becomes 65535, which the
    // slot limit then refuses, and 0x10003 becomes 3.
    return static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFFFu);
}

int32_t LowByte(int32_t word)
{
    return static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFu);
}

// The point of the block (floats in words 2, 3 and 4) in thousandths, truncated toward zero.
void PointInMilli(const CRequestBlock& block, int32_t milli[3])
{
    // For example 1.5 becomes 1500 and -0.0015 becomes -1.
    const S_VECTOR4 point = {block.Float(2), block.Float(3), block.Float(4), 1.0f};
    Vec3ToMilli(&milli[0], &milli[1], &milli[2], point);
}

// What one request came to: the check's result, the serial of the send, and the cast it starts.
struct S_SKILL_SEND
{
    // The defaults describe a request that was not sent: refused, and with a serial that fails the
    // test for a positive one at the end of HandleGroup28.
    int result = SKILL_REFUSED;
    int serial = -1;
    bool cast = false;
    int32_t skillId = 0;
    uint8_t level = 0;
    int32_t castTarget = 0;
};

} // namespace

// Checks a skill the player uses on itself. The rules run in a fixed order and the first one that
// fails decides the text the asker gets, so moving a rule changes the message when several apply.
// The level picks the flags that are tested.
int CNetRequestTask::CheckSelfSkillRules(const CSkillRecord& skill, uint8_t level, const CLocalPlayer& player)
{
    const CTableRowRef& main = skill.GetMainRow();
    const uint32_t flags = UseFlags(skill, level);
    const uint32_t state = player.m_nStateWord;
    // The row must be known to be valid before its column is read, so the order of these two tests
    // matters.
    if (!main.IsValid() || main.GetByteCol6() != kTargetSelf)
        return SKILL_REFUSED;
    if (IsDown(state))
        return SKILL_DOWN;
    if (flags & kSkillFlagCountingDown)
        return SKILL_COUNTING_DOWN;
    if (state & kBlockingStates)
        return SKILL_STATE_BLOCKED;
    if (player.m_nLinkedActorId != 0)
        return SKILL_BOUND;
    // This waits on the player's own cast countdown, while the counting down flag above belongs to
    // the skill's level entry.
    if (player.m_fCastCountdown > 0.0f)
        return SKILL_WAITING;
    if (flags & kSkillFlagUnusable)
        return SKILL_UNUSABLE;
    if (flags & kSkillFlagRefused)
        return SKILL_REFUSED;
    if (flags & kSkillFlagGaugeLow)
        return SKILL_GAUGE_LOW;
    if (state & kActing)
        return SKILL_ACTING;
    if (state & kHeldState)
        return SKILL_STATE_HELD;
    if (flags & kSkillFlagTypeDisabled)
        return SKILL_TYPE_DISABLED;
    if (player.HasConditionIn25000s())
        return SKILL_CONDITION_25000S;
    if (player.HasConditionIn20000s())
        return SKILL_CONDITION_20000S;
    // Only rows in this range go on to the restriction table; every other skill has passed by now.
    if (!main.IsCol3In101To105())
        return SKILL_OK;
    // Both posture bits set is a posture of its own, different from being down, which was ruled
    // out above.
    if ((state & kPostureBits) == kPostureBits)
        return SKILL_RESTRICTED_SEATED;
    const CDataTable* restrictions = g_DataTableRegistry.GetTableB8973A6E();
    // A missing table restricts nothing, whereas a table without a row for the player's key
    // refuses the skill below.
    if (!restrictions)
        return SKILL_OK;
    // A table keyed by more than the one key has no row for it.
    const int32_t key = player.m_nRestrictionKey;
    const CTableRowRef row = restrictions->GetKeyColumnCount() == 1 ? restrictions->FindRow(&key) : CTableRowRef();
    if (!row.IsValid())
        return SKILL_NO_RESTRICTION_ROW;
    // A 0 in column 1 limits the player to the one skill in column 0. With a row of 500 and 0,
    // skill 500 passes and 501 is refused; with 500 and 1, both pass.
    if (row.GetInt(1) == 0 && static_cast<uint32_t>(row.GetInt(0)) != skill.m_nSkillId)
        return SKILL_RESTRICTED;
    return SKILL_OK;
}

// Checks a skill used on another actor or on any actor the player picked. The player's own state
// and the skill's flags are judged first, then range, then what kind of actor the target is, and
// last the player's conditions and the line of sight. As in the self check, the first failing rule
// gives the result.
int CNetRequestTask::CheckTargetSkillRules(const CSkillRecord& skill, uint8_t level, const CLocalPlayer& player,
                                           CActor& target)
{
    const CTableRowRef& main = skill.GetMainRow();
    const uint32_t flags = UseFlags(skill, level);
    const uint32_t state = player.m_nStateWord;
    const uint8_t kind = main.GetByteCol6();
    if (!main.IsValid() || (kind != kTargetAnyActor && kind != kTargetHostile))
        return SKILL_REFUSED;
    if (IsDown(state))
        return SKILL_DOWN;
    if (flags & kSkillFlagCountingDown)
        return SKILL_COUNTING_DOWN;
    if (state & kBlockingStates)
        return SKILL_STATE_BLOCKED;
    if (player.m_fCastCountdown > 0.0f)
        return SKILL_WAITING;
    if (flags & kSkillFlagUnusable)
        return SKILL_UNUSABLE;
    if (flags & kSkillFlagRefused)
        return SKILL_REFUSED;
    if (flags & kSkillFlagGaugeLow)
        return SKILL_GAUGE_LOW;
    // Unlike a self skill, a targeted one cannot be used while the mover is in this state.
    if (player.IsMoverInState8())
        return SKILL_MOVING;
    if (state & kActing)
        return SKILL_ACTING;
    if (state & kHeldState)
        return SKILL_STATE_HELD;
    if (flags & kSkillFlagTypeDisabled)
        return SKILL_TYPE_DISABLED;
    if (player.m_nLinkedActorId != 0)
        return SKILL_BOUND;
    // The flag describes the current target only, so for any other actor the distance has to be
    // measured here. A distance equal to the skill's range still passes: range 10 reaches an actor
    // at 10 but not one at 10.5.
    if (target.GetId() == g_GameStateTask.m_CurrentTarget.nId) {
        // The slot state already says whether the current target is in range.
        if (flags & kSkillFlagOutOfRange)
            return SKILL_OUT_OF_RANGE;
    } else if (skill.GetCol1WithBonus() < player.HorizontalDistanceTo(target)) {
        return SKILL_OUT_OF_RANGE;
    }
    // Object actors can be targeted only by skills whose column 9 is not 0.
    if (AsObjectActor(&target) && main.GetInt(9) == 0)
        return SKILL_OBJECT_TARGET;
    if (kind == kTargetHostile && !target.IsHostile())
        return SKILL_NOT_HOSTILE;
    // The variant and sight rules concern player characters; for other actors the cast gives null
    // and both are skipped.
    CPlayerCharacter* character = AsPlayerCharacter(&target);
    if (character && character->m_nVariant != player.m_nVariant)
        return SKILL_REFUSED;
    if (player.HasConditionIn25000s())
        return SKILL_CONDITION_25000S;
    if (player.HasConditionIn20000s())
        return SKILL_CONDITION_20000S;
    // The own player is always in its own sight.
    if (character && character != &player && !character->IsInLineOfSight())
        return SKILL_NOT_IN_SIGHT;
    return SKILL_OK;
}

// Checks a skill aimed at a point. It is not given the point, so the distance is not judged here,
// and there is no target actor to test. The blocking states come before the countdown flag, the
// reverse of the other two checks, so with both present the asker is told about the state.
int CNetRequestTask::CheckPositionSkillRules(const CSkillRecord& skill, uint8_t level, const CLocalPlayer& player)
{
    const CTableRowRef& main = skill.GetMainRow();
    const uint32_t flags = UseFlags(skill, level);
    const uint32_t state = player.m_nStateWord;
    if (!main.IsValid() || main.GetByteCol6() != kTargetPoint)
        return SKILL_REFUSED;
    if (IsDown(state))
        return SKILL_DOWN;
    if (state & kBlockingStates)
        return SKILL_STATE_BLOCKED;
    if (flags & kSkillFlagCountingDown)
        return SKILL_COUNTING_DOWN;
    if (flags & kSkillFlagUnusable)
        return SKILL_UNUSABLE;
    if (flags & kSkillFlagGaugeLow)
        return SKILL_GAUGE_LOW;
    if (player.IsMoverInState8())
        return SKILL_MOVING;
    if (state & kActing)
        return SKILL_ACTING;
    if (state & kHeldState)
        return SKILL_STATE_HELD;
    if (player.m_nLinkedActorId != 0)
        return SKILL_BOUND;
    if (player.HasConditionIn25000s())
        return SKILL_CONDITION_25000S;
    if (player.HasConditionIn20000s())
        return SKILL_CONDITION_20000S;
    return SKILL_OK;
}

// Runs the self check or the target check and, when it passes, also stores the skill as the
// player's current action. It is therefore not a pure query and should be called only for a real
// request. A self value other than 0 makes targetId irrelevant: the command then names the
// player's own id.
int CNetRequestTask::CheckTargetedSkill(CLocalPlayer* player, int32_t skillId, uint8_t level, int32_t targetId,
                                        int32_t self)
{
    const CSkillRecord* skill = FindBookSkill(skillId);
    if (!skill || !player)
        return SKILL_REFUSED;
    int result = SKILL_REFUSED;
    int32_t commandTarget = targetId;
    if (self != 0) {
        result = CheckSelfSkillRules(*skill, level, *player);
        commandTarget = player->GetId();
    } else {
        // The target must be an actor the client knows at this moment, or the request is refused
        // before any rule is tried.
        CActor* target = g_GameStateTask.FindActor(static_cast<uint32_t>(targetId));
        if (!target)
            return SKILL_REFUSED;
        result = CheckTargetSkillRules(*skill, level, *player, *target);
    }
    if (result == SKILL_OK) {
        S_ACTION_COMMAND command;
        player->SetCurrentAction(command.SetType2(skillId, level, commandTarget));
    }
    return result;
}

// Like CheckTargetedSkill, a pass also sets the player's current action, here with target 0
// because a point has no actor.
int CNetRequestTask::CheckPositionSkill(CLocalPlayer* player, int32_t skillId, uint8_t level)
{
    const CSkillRecord* skill = FindBookSkill(skillId);
    if (!skill || !player)
        return SKILL_REFUSED;
    const int result = CheckPositionSkillRules(*skill, level, *player);
    if (result == SKILL_OK) {
        S_ACTION_COMMAND command;
        player->SetCurrentAction(command.SetType2(skillId, level, 0));
    }
    return result;
}

int CNetRequestTask::CheckSlotAssign(int32_t skillId, int32_t slot)
{
    const CLocalPlayer* player = OwnLocalPlayer();
    if (!player)
        return SKILL_REFUSED;
    // The unsigned comparison covers both ends at once: -1 becomes 4294967295 and fails just as 15
    // does.
    if (static_cast<uint32_t>(slot) > static_cast<uint32_t>(kLastSlot) || !FindBookSkill(skillId))
        return SKILL_REFUSED;
    return BlockCodeResult(*player);
}

int CNetRequestTask::CheckSlotClear(int32_t slot)
{
    const CLocalPlayer* player = OwnLocalPlayer();
    if (!player)
        return SKILL_REFUSED;
    const int32_t skillId = player->GetSlotSkillId(slot);
    // A slot that holds no skill of the book has nothing to clear and is refused. Otherwise the
    // assign check is reused for the slot limit and the block code.
    if (!FindBookSkill(skillId))
        return SKILL_REFUSED;
    return CheckSlotAssign(skillId, slot);
}

int CNetRequestTask::CheckSetSwitch(int32_t set)
{
    const CLocalPlayer* player = OwnLocalPlayer();
    // As with slots, the unsigned comparison also refuses a negative set.
    if (!player || static_cast<uint32_t>(set) > static_cast<uint32_t>(kLastSet))
        return SKILL_REFUSED;
    return BlockCodeResult(*player);
}

int CNetRequestTask::CheckUnlearn(int32_t skillId)
{
    const CLocalPlayer* player = OwnLocalPlayer();
    if (!player || skillId == 0 || !FindBookSkill(skillId))
        return SKILL_REFUSED;
    // Any block code stops unlearning, and all of them give the same text.
    if (player->GetActionBlockCode() != 0)
        return SKILL_UNLEARN_BLOCKED;
    // Unlearning needs at least one free bag slot on top of the other rules.
    return GetOfferInventory().FindFreeBagSlot() == IOfferInventory::kNoFreeSlot ? SKILL_BAG_FULL : SKILL_OK;
}

// Handles one request of the group from start to end. The sub-id is filtered, the words are read
// from the block, and the matching check runs; only on a pass does the socket send. Each case also
// copies the request's words into the reply so the asker can match it. After a send the reply is
// registered under the serial and waits for the server; in every other case it goes out at once
// with the result in word 6.
void CNetRequestTask::HandleGroup28(const S_TASK_MESSAGE& msg)
{
    const int32_t subId = msg.nSubId - kGroupFirstId;
    switch (subId) {
    // Sub-ids outside this list end here without a reply. A new sub-id has to be added both here
    // and to the switch that handles it.
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11: case 12:
    case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
        break;
    default:
        return;
    }
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    const CRequestBlock* block = RequestBlockOf(msg);
    if (!block) {
        reply.anParam[6] = SKILL_REFUSED;
        SendTaskMessage(reply);
        return;
    }
    // The words as the table names them (a point's floats as their 32-bit patterns).
    const int32_t d[5] = {0, block->Word(1), block->Word(2), block->Word(3), block->Word(4)};
    // The socket may be null; the checks still run then, and the serial stays at -1.
    CGameClientSocket* socket = GetSocket();
    S_SKILL_SEND send;
    int32_t point[3] = {0, 0, 0};
    // These requests send the point to the server in thousandths, while their replies carry the
    // original float patterns back.
    const bool usesPoint = subId == 4 || subId == 25 || subId == 28 || subId == 31;
    if (usesPoint)
        PointInMilli(*block, point);

    // An index of the three-entry skill table beyond its end is refused before anything is read.
    if ((subId == 24 || subId == 25) && Low16(d[1]) > kLastGroupSkill) {
        // The reply repeats the refused index so that the asker can tell which entry was meant.
        reply.anParam[0] = Low16(d[1]);
        reply.anParam[6] = SKILL_REFUSED;
        SendTaskMessage(reply);
        return;
    }
    CLocalPlayer* player = nullptr;
    // The remaining sub-ids either fetch the player inside their own check or, as 5 and 11 do,
    // need none.
    const bool needsPlayer = (subId >= 2 && subId <= 4) || subId >= 24;
    if (needsPlayer) {
        player = OwnLocalPlayer();
        if (!player) {
            reply.anParam[6] = SKILL_REFUSED;
            SendTaskMessage(reply);
            return;
        }
    }

    switch (subId) {
    case 2:
    case 3:
    case 4: {
        const int32_t slot = Low16(d[1]);
        // The slot supplies both skill and level, so the request sends the slot number instead of
        // the skill.
        send.skillId = player->GetSlotSkillId(slot);
        send.level = player->GetSlotSkillLevel(slot);
        send.cast = true;
        reply.anParam[0] = slot;
        if (subId == 2) {
            send.result = CheckTargetedSkill(player, send.skillId, send.level, 0, 1);
            // A self skill starts its cast on the player, matching the command the check has
            // stored.
            send.castTarget = player->GetId();
            if (send.result == SKILL_OK && socket)
                send.serial = socket->Request_29_1(slot);
        } else if (subId == 3) {
            send.result = CheckTargetedSkill(player, send.skillId, send.level, d[2], 0);
            send.castTarget = d[2];
            reply.anParam[1] = d[2];
            if (send.result == SKILL_OK && socket)
                send.serial = socket->Request_29_2(slot, d[2]);
        } else {
            // The cast target stays 0 here, the same value CheckPositionSkill puts into its
            // command.
            send.result = CheckPositionSkill(player, send.skillId, send.level);
            reply.anParam[1] = d[2];
            reply.anParam[2] = d[3];
            reply.anParam[3] = d[4];
            if (send.result == SKILL_OK && socket)
                send.serial = socket->Request_29_3(slot, point[0], point[1], point[2]);
        }
        break;
    }
    // This request has no check, so it starts as passed; if it cannot be registered as sent, the
    // code after the switch turns it into a refusal.
    case 5:
        send.result = SKILL_OK;
        reply.anParam[0] = Low16(d[1]);
        if (socket)
            send.serial = socket->Request_29_4(Low16(d[1]));
        break;
    case 6:
    case 7: {
        // Sub-id 6 puts the skill into the slot, 7 empties the slot; both answer with the same words.
        const int32_t level = LowByte(d[2]);
        const int32_t slot = Low16(d[3]);
        // Clearing uses only the slot; the skill id and level of the request are then just
        // repeated in the reply.
        send.result = subId == 6 ? CheckSlotAssign(d[1], slot) : CheckSlotClear(slot);
        reply.anParam[0] = d[1];
        reply.anParam[1] = slot;
        reply.anParam[2] = level;
        if (send.result == SKILL_OK && socket)
            send.serial = subId == 6 ? socket->Request_29_5(d[1], level, slot) : socket->Request_29_6(slot);
        break;
    }
    case 8:
        send.result = CheckSetSwitch(d[1]);
        reply.anParam[0] = d[1];
        if (send.result == SKILL_OK && socket)
            send.serial = socket->Request_29_7(d[1]);
        break;
    case 11:
        send.result = SKILL_OK;
        reply.anParam[0] = Low16(d[1]);
        reply.anParam[1] = Low16(d[2]);
        if (socket)
            send.serial = socket->Request_29_10(Low16(d[1]), Low16(d[2]));
        break;
    case 12: {
        const int32_t level = LowByte(d[2]);
        send.result = CheckUnlearn(d[1]);
        reply.anParam[0] = d[1];
        reply.anParam[1] = level;
        if (send.result == SKILL_OK && socket)
            send.serial = socket->Request_29_35(d[1], level);
        break;
    }
    case 24:
    case 25: {
        // The index was held to 2 at most before the switch, and masking rules out a negative one,
        // so it lies within the three entries.
        const int32_t index = Low16(d[1]);
        send.skillId = player->GetGroupSkill(index);
        // Group skills are always checked and cast at level 1.
        send.level = 1;
        send.cast = true;
        send.castTarget = player->GetId();
        reply.anParam[0] = index;
        if (subId == 24) {
            const int32_t self = d[3];
            send.result = CheckTargetedSkill(player, send.skillId, 1, d[2], self);
            // The reply names the actor the check really used, which is the player's own id when
            // self is set.
            reply.anParam[1] = self != 0 ? player->GetId() : d[2];
            if (send.result == SKILL_OK && socket)
                send.serial = socket->Request_29_24(index, d[2]);
        } else {
            send.result = CheckPositionSkill(player, send.skillId, 1);
            reply.anParam[1] = d[2];
            reply.anParam[2] = d[3];
            reply.anParam[3] = d[4];
            if (send.result == SKILL_OK && socket)
                send.serial = socket->Request_29_25(index, point[0], point[1], point[2]);
        }
        break;
    }
    case 26:
        // Skills used by id, here and in the cases below, leave the cast flag off, so the client
        // starts no cast for them when the request is sent.
        send.result = CheckTargetedSkill(player, d[1], TopLevelOf(d[1]), 0, 1);
        reply.anParam[0] = d[1];
        if (send.result == SKILL_OK && socket)
            send.serial = socket->Request_29_26(d[1]);
        break;
    case 27:
        send.result = CheckTargetedSkill(player, d[1], TopLevelOf(d[1]), d[2], 0);
        reply.anParam[0] = d[1];
        reply.anParam[1] = d[2];
        if (send.result == SKILL_OK && socket)
            send.serial = socket->Request_29_27(d[1], d[2]);
        break;
    case 28:
    case 31: {
        // Sub-id 31 names its skill by the low 16 bits of the word.
        const int32_t skillId = subId == 31 ? Low16(d[1]) : d[1];
        send.result = CheckPositionSkill(player, skillId, TopLevelOf(skillId));
        reply.anParam[0] = skillId;
        reply.anParam[1] = d[2];
        reply.anParam[2] = d[3];
        reply.anParam[3] = d[4];
        // Both sub-ids share the check and the reply and differ only in the request that carries
        // them.
        if (send.result == SKILL_OK && socket)
            send.serial = subId == 28 ? socket->Request_29_28(skillId, point[0], point[1], point[2])
                                      : socket->Request_29_31(skillId, point[0], point[1], point[2]);
        break;
    }
    // The two sub-ids are treated alike: level 1, the same check and the same request to the
    // server.
    case 29:
    case 30: {
        const int32_t self = d[3];
        send.result = CheckTargetedSkill(player, d[1], 1, d[2], self);
        reply.anParam[0] = d[1];
        reply.anParam[1] = self != 0 ? player->GetId() : d[2];
        if (send.result == SKILL_OK && socket)
            send.serial = socket->Request_29_30(d[1], d[2]);
        break;
    }
    default:
        return;
    }

    // A reply can wait for the server only if the check passed, the send gave a positive serial,
    // the asker expects a reply message and there is a table to keep it in.
    if (send.result == SKILL_OK && send.serial > 0 && reply.nSubId > 0 && GetPendingRequests()) {
        // The cast begins on the client as soon as the request is out, without waiting for the
        // server. Only the slot and group skills (2 to 4, 24 and 25) set this flag.
        if (send.cast && player) {
            S_ACTION_COMMAND command;
            command.Clear();
            player->StartCast(command.SetType2(send.skillId, send.level, send.castTarget));
        }
        // From here the reply belongs to the pending request, so returning keeps it from also
        // being sent now.
        RegisterReply(send.serial, msg, reply);
        return;
    }
    // The two requests without a check have nothing else to report when they were not sent.
    if (subId == 5 || subId == 11)
        send.result = SKILL_REFUSED;
    // Word 6 holds the result in every reply sent from here; words 0 to 3 repeat what was asked.
    reply.anParam[6] = send.result;
    SendTaskMessage(reply);
}
