/*
 * Applies the server's replies to skill requests to the own player, then completes the request
 * filed under the reply's serial. The Handle overloads mostly pass the reply and its status to one
 * of four shared templates, which differ in how they find the skill and its target. A template
 * looks up the pending request and the player, takes what the client asked for from the request's
 * kept words, and changes the player's timing or slots. The kept words are read before Complete is
 * called, and completion also happens when the player or the request is missing.
 */
#include "Client/Net/Handlers/TargetsSkills/SkillActionReplies.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseOutcome.h"
#include "Client/Net/PendingRequests.h"

namespace {

// Compared with the received status; another value counts as a refusal, and its number is passed
// on unchanged to Complete.
constexpr int kStatusOk = 1;

// The request the reply answers and the player it acts on; both null-safe.
struct S_SKILL_REPLY_SCOPE
{
    S_HANDLER_CONTEXT& context;
    const S_PENDING_REQUEST* pending;
    CLocalPlayer* player;

    // An absent pending table and an unknown serial both leave pending null, so a reply that
    // matches nothing is harmless until Kept is called.
    S_SKILL_REPLY_SCOPE(S_HANDLER_CONTEXT& c, uint16_t serial)
        : context(c), pending(c.pPending ? c.pPending->Find(serial) : nullptr), player(c.OwnLocalPlayer())
    {
    }
    // Must hold before Kept or player is used, because neither pointer is tested again there.
    bool Ready() const { return pending && player; }
    // Word 0..3 of the kept reply message: the request's context.
    int32_t Kept(int word) const { return static_cast<int32_t>(pending->msg.anParam[word]); }
};

// Replies 1 to 3: the skill of the kept slot in the current set, aimed as the request was.
template <class R>
int HandleSlotUse(S_HANDLER_CONTEXT& context, const R& reply, int32_t status)
{
    const S_SKILL_REPLY_SCOPE scope(context, reply.serial);
    if (scope.Ready()) {
        CLocalPlayer& player = *scope.player;
        // The request keeps just the slot number, so skill and level are what that slot holds when
        // the reply arrives.
        const int32_t slot = scope.Kept(0);
        const int32_t skillId = player.GetSlotSkillId(slot);
        const uint8_t level = player.GetSlotSkillLevel(slot);
        if (status == kStatusOk) {
            // Reply 1 aims at the player's own id, reply 2 at the id kept in word 1, and reply 3
            // at no actor, which is id 0.
            const int32_t target = R::kId == 1 ? player.GetId() : (R::kId == 2 ? scope.Kept(1) : 0);
            ApplySkillUse(player, skillId, level, target, reply.value1, reply.value2, APPLY_OWN_REQUEST);
        } else {
            // Only a use on the kept target (reply 2) walks on toward it when out of range.
            RefuseSkillUse(player, skillId, true, R::kId == 2 && status == kSkillUseOutOfRange);
        }
    }
    // Outside the Ready test, so the request is answered with the status even when nothing could
    // be applied to a player.
    context.Complete(reply.serial, status);
    return 1;
}

// Replies 24 and 25: the skill of the kept index of the three-entry skill table, level 1.
template <class R>
int HandleGroupSkillUse(S_HANDLER_CONTEXT& context, const R& reply, int32_t status)
{
    const S_SKILL_REPLY_SCOPE scope(context, reply.serial);
    if (scope.Ready()) {
        CLocalPlayer& player = *scope.player;
        const int32_t skillId = player.GetGroupSkill(scope.Kept(0));
        // Reply 24 aims at the id in word 1, reply 25 at id 0. A refusal cancels the use whatever
        // the status is, so out of range gets no special treatment as it does for reply 2.
        if (status == kStatusOk)
            ApplySkillUse(player, skillId, 1, R::kId == 24 ? scope.Kept(1) : 0, reply.value1, reply.value2,
                          APPLY_BY_SERVER);
        else
            CancelSkillUse(player, skillId);
    }
    context.Complete(reply.serial, status);
    return 1;
}

// Tells HandleSkillUseById where the target id comes from, since the reply type is not consulted
// there.
enum EKeptTarget
{
    // The player's own id.
    TARGET_OWN,
    // The id kept in word 1 of the request.
    TARGET_KEPT,
    // No actor: the target id is passed as 0.
    TARGET_POINT,
};

// Replies 26 to 31: a skill used by id (kept in word 0), level 1.
template <class R>
int HandleSkillUseById(S_HANDLER_CONTEXT& context, const R& reply, int32_t status, EKeptTarget aim, int32_t mode)
{
    const S_SKILL_REPLY_SCOPE scope(context, reply.serial);
    // A refusal changes nothing on the player here, unlike the slot and group replies; it just
    // completes the request with the refusing status.
    if (status == kStatusOk && scope.Ready()) {
        CLocalPlayer& player = *scope.player;
        // With TARGET_KEPT and kept words 500 and 77, skill 500 is applied at level 1 to actor 77;
        // with TARGET_OWN word 1 is not read.
        const int32_t target = aim == TARGET_OWN ? player.GetId() : (aim == TARGET_KEPT ? scope.Kept(1) : 0);
        ApplySkillUse(player, scope.Kept(0), 1, target, reply.value1, reply.value2, mode);
    }
    context.Complete(reply.serial, status);
    return 1;
}

// Replies 4 to 10 and 35: a slot edit the server took changes the player's slot sets.
template <class R, class F>
int HandleSlotEdit(S_HANDLER_CONTEXT& context, const R& reply, int32_t status, F edit)
{
    const S_SKILL_REPLY_SCOPE scope(context, reply.serial);
    // The edit runs after the Ready test, so the lambdas below may use the player and the kept
    // words without checks of their own.
    if (status == kStatusOk && scope.Ready())
        edit(scope);
    context.Complete(reply.serial, status);
    return 1;
}

} // namespace

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_1& reply)
{
    // The template reads R::kId, so the type of the reply alone decides the target for replies 1
    // to 3.
    return HandleSlotUse(context, reply, received.status);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_2& reply)
{
    return HandleSlotUse(context, reply, received.status);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_3& reply)
{
    return HandleSlotUse(context, reply, received.status);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_4& reply)
{
    // Touches no slot and needs no player: the status goes straight to the waiting request.
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_5& reply)
{
    return HandleSlotEdit(context, reply, received.status, [](const S_SKILL_REPLY_SCOPE& s) {
        // The request keeps skill, slot and level in that order while SetSlotSkill takes the slot
        // first. Kept words 500, 3 and 2 put skill 500 at level 2 into slot 3.
        s.player->SetSlotSkill(s.Kept(1), s.Kept(0), static_cast<uint8_t>(s.Kept(2)));
    });
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_6& reply)
{
    // Emptying a slot means storing skill 0 at level 0; the slot is in word 1, as for reply 5.
    return HandleSlotEdit(context, reply, received.status,
                          [](const S_SKILL_REPLY_SCOPE& s) { s.player->SetSlotSkill(s.Kept(1), 0, 0); });
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_7& reply)
{
    return HandleSlotEdit(context, reply, received.status, [](const S_SKILL_REPLY_SCOPE& s) {
        // The set was checked before the request went out; a page the player does not have is
        // still never taken.
        const int32_t set = s.Kept(0);
        // Tested as a 32-bit value before narrowing, because the cast to a byte would turn 256
        // into page 0.
        if (set >= 0 && set < CLocalPlayer::kSlotPages)
            s.player->m_nSlotPage = static_cast<uint8_t>(set);
    });
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_10& reply)
{
    return HandleSlotEdit(context, reply, received.status,
                          [](const S_SKILL_REPLY_SCOPE& s) { s.player->SwapSlots(s.Kept(0), s.Kept(1)); });
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_35& reply)
{
    return HandleSlotEdit(context, reply, received.status, [](const S_SKILL_REPLY_SCOPE& s) {
        // Ready covers the request and the player but not the game state, which holds the skill
        // book.
        if (!s.context.pGameState)
            return;
        CSkillBook& book = s.context.pGameState->GetSkillBook();
        const int32_t skillId = s.Kept(0);
        const uint8_t level = static_cast<uint8_t>(s.Kept(1));
        CSkillRecord* skill = book.FindSkill(static_cast<uint32_t>(skillId));
        if (!skill)
            return;
        // Set before the entry is tested, so the skill counts as last changed even if its level
        // was already unlearned.
        book.SetLastChangedSkill(static_cast<uint32_t>(skillId), level);
        S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(level);
        // Slots are cleared only when the level was still marked as used. If notice 72 has already
        // set the mark to 0, this step is skipped.
        if (entry.nUsed != 0) {
            entry.nUsed = 0;
            s.player->ClearSkillFromSlots(skillId, level);
        }
    });
}

// Answers no request of the client: whatever waits under its serial keeps waiting.
int CCategory29Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_RES_29_19&)
{
    return 1;
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_24& reply)
{
    return HandleGroupSkillUse(context, reply, received.status);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_25& reply)
{
    return HandleGroupSkillUse(context, reply, received.status);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_26& reply)
{
    // Replies 26, 27 and 28 differ just in their aim: own player, kept target, point. Replies 29,
    // 30 and 31 repeat the three aims with APPLY_BY_SERVER instead of APPLY_OWN_REQUEST.
    return HandleSkillUseById(context, reply, received.status, TARGET_OWN, APPLY_OWN_REQUEST);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_27& reply)
{
    return HandleSkillUseById(context, reply, received.status, TARGET_KEPT, APPLY_OWN_REQUEST);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_28& reply)
{
    return HandleSkillUseById(context, reply, received.status, TARGET_POINT, APPLY_OWN_REQUEST);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_29& reply)
{
    return HandleSkillUseById(context, reply, received.status, TARGET_OWN, APPLY_BY_SERVER);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_30& reply)
{
    return HandleSkillUseById(context, reply, received.status, TARGET_KEPT, APPLY_BY_SERVER);
}

int CCategory29Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_29_31& reply)
{
    return HandleSkillUseById(context, reply, received.status, TARGET_POINT, APPLY_BY_SERVER);
}
