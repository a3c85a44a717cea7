// CCategory143Handler: the packed-run items of what actors do to each other. The actors play
// what happens through their own action, hit, condition and pose operations; the notice window
// hears of strikes, defeats, skill results and effects.
#include "Client/Net/Handlers/TargetsSkills/TargetNotices.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorEventSchedule.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/ScenePlayTable.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/HudNotice.h"
#include "Client/Net/Handlers/TargetsSkills/CharacterActions.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseHandler.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNoticeServices.h"
#include "Client/SceneEvents/SceneEventTask.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kNoticeStrike = 2;
constexpr int32_t kNoticeDefeat = 3;
constexpr int32_t kNoticeSkillResult = 4;
constexpr int32_t kNoticeConditionApplied = 6;
constexpr int32_t kNoticeConditionEnded = 7;
constexpr int32_t kConditionCutShort = 24;   // the condition still had time left
constexpr int32_t kConditionRanOut = 25;

constexpr int32_t kMoneyGainText = 166;
constexpr int32_t kMoneyLossText = 169;

constexpr int32_t kKind3EffectCommand = 27;
constexpr float kSkillEffectTime = 60.0f;

void Fire(S_EVENT_ID event)
{
    g_EventBus.Fire(event, 0);
}

CTableRowRef FindRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    // Only a table keyed by one column may be searched with one key.
    return table && table->GetKeyColumnCount() == 1 ? table->FindRow(&key) : CTableRowRef{};
}

// Source strikes target: both must be there with their details, else nothing happens (0).
int ApplyAttackNotice(const CGameStateTask& gameState, int16_t a, int16_t b, int16_t value, uint8_t byte)
{
    CActiveActor* source = FindIndexedActor(gameState, a);
    CActiveActor* target = FindIndexedActor(gameState, b);
    if (!source || !target || !source->AreDetailsLoaded() || !target->AreDetailsLoaded())
        return 0;
    source->OnActionStart(0, target->GetId(), 0);
    ReceivePlainResult(*target, source->GetId(), byte, value);
    const int32_t block[7] = {source->GetId(), target->GetId(), 0, byte, value, 0, 0};
    SendNoticeMessage(kNoticeStrike, block, true);
    return 1;
}

// The counter saturates at its range: a server value never wraps it around.
int32_t AddMoney(int32_t money, int32_t change)
{
    const int64_t sum = static_cast<int64_t>(money) + change;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int SetPose(const CGameStateTask& gameState, int16_t index, int32_t seated, S_EVENT_ID event)
{
    CActiveActor* actor = FindIndexedActor(gameState, index);
    if (CCharacter* character = actor ? AsCharacter(actor) : nullptr)
        character->SetResting(seated, 1);
    Fire(event);
    return 1;
}

// A skill's end effect over the target, run at once as a one-entry schedule would run it.
void RunSkillEndEffect(int32_t targetId, int32_t skillId)
{
    const CTableRowRef castRow = FindRow(kSkillEffectTableId, skillId);
    const CTableRowRef resultRow = FindRow(kSkillResultTableId, skillId);
    if (!castRow.IsValid() || !resultRow.IsValid())
        return;
    S_TASK_MESSAGE msg;
    const int32_t effect = resultRow.GetInt(20);
    if (effect == 0 || !MakeEffectCommand32(targetId, skillId, effect, 0, 0, kSkillEffectTime, msg))
        return;
    ExecuteScheduledMessage(msg, 1);
}

} // namespace

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_51& notice)
{
    if (ApplyAttackNotice(gameState, notice.a, notice.b, notice.value, notice.value2))
        Fire(kEventCombatNotice);
    return 1;
}

// The second 16-bit value is carried but not read.
int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_62& notice)
{
    if (ApplyAttackNotice(gameState, notice.a, notice.b, notice.value, notice.value3))
        Fire(kEventCombatNotice);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask&, const S_NTF_143_63&)
{
    Fire(kEventCombatNotice);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_52& notice)
{
    CActiveActor* source = FindIndexedActor(gameState, notice.a);
    CActiveActor* target = FindIndexedActor(gameState, notice.b);
    const int32_t sourceId = static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.a)));
    const int32_t targetId = static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.b)));
    if (source && target)
        source->OnKill(*target);
    if (target)
        target->Die(source);
    const int32_t block[7] = {sourceId, targetId, 0, 0, 0, 0, 0};
    SendNoticeMessage(kNoticeDefeat, block, true);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_53& notice)
{
    CActor* own = gameState.GetPlayer();
    CLocalPlayer* player = own ? AsLocalPlayer(own) : nullptr;
    if (!player)
        return 1;
    player->m_nMoney = AddMoney(player->m_nMoney, notice.value2);
    if (notice.value2 != 0) {
        const int64_t amount = notice.value2 > 0 ? notice.value2 : -static_cast<int64_t>(notice.value2);
        GetTargetNoticeServices().PrintActorSystemMessage(
            notice.value2 > 0 ? kMoneyGainText : kMoneyLossText, player->m_Name.text,
            static_cast<int32_t>(amount > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                               : amount));
    }
    Fire(kEventMoneyChanged);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_54& notice)
{
    return SetPose(gameState, notice.a, 1, kEventActorSeated);
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_55& notice)
{
    return SetPose(gameState, notice.a, 0, kEventActorStood);
}

// Item 56: a, b, skill id, result value, result kind.
int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_56& notice)
{
    const int32_t sourceId = static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.a)));
    const int32_t targetId = static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.b)));
    if (CActiveActor* target = FindIndexedActor(gameState, notice.b))
        ReceiveSkillResult(*target, notice.value, sourceId, 1, notice.value3, notice.value2);
    const int32_t block[7] = {sourceId, targetId, notice.value, notice.value3, notice.value2, 0, 0};
    SendNoticeMessage(kNoticeSkillResult, block, true);
    return 1;
}

// Item 57: a, b, an unread byte, the result value and the skill id.
int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_57& notice)
{
    if (CActiveActor* target = FindIndexedActor(gameState, notice.b)) {
        const int32_t sourceId = static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.a)));
        ReceiveSkillResult(*target, notice.value3, sourceId, 2, 1, notice.value2);
    }
    return 1;
}

// Item 58: a, b, skill id, duration, level, condition type, slot: the condition is put on b.
int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_58& notice)
{
    CActiveActor* target = FindIndexedActor(gameState, notice.b);
    if (target && target->m_nConditionsKnown != 0) {
        const int32_t sourceId = static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.a)));
        const int32_t slot = notice.value5;
        const uint16_t skillId = static_cast<uint16_t>(notice.value);
        const uint8_t level = notice.value3;
        const uint16_t duration = static_cast<uint16_t>(notice.value2);
        target->SetConditions(sourceId, &slot, &skillId, &level, &duration, 1, notice.value4, 1);
        const int32_t block[7] = {0, target->GetId(), notice.value, 0, 0, 0, 0};
        SendNoticeMessage(kNoticeConditionApplied, block, true);
    }
    Fire(kEventConditionApplied);
    return 1;
}

// Item 59: a, b, skill id, level, slot: the skill's condition on b ends, with the skill's end
// effect over b when the skill shows one.
int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_59& notice)
{
    CActiveActor* target = FindIndexedActor(gameState, notice.b);
    if (target && target->m_nConditionsKnown != 0) {
        const int32_t sourceId = static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.a)));
        const CSkillRecord* skill = gameState.GetSkillBook().FindSkill(static_cast<uint16_t>(notice.skillId));
        if (skill && skill->GetMainRow().GetInt(17) != 0) {
            // The skill's beam from the source to b ends with the condition.
            const S_EFFECT_COMMAND45 beamEnd = {{sourceId, target->GetId(), 0, 0, 0, 0}, 0.0f, 0};
            SendEffectCommand45(beamEnd);
            RunSkillEndEffect(target->GetId(), notice.skillId);
        }
        if (const S_CONDITION* entry = target->m_Conditions.Find(notice.skillId)) {
            const int32_t block[7] = {0, target->GetId(), notice.skillId,
                                      entry->fRemaining > 0.0f ? kConditionCutShort : kConditionRanOut, 0, 0, 0};
            SendNoticeMessage(kNoticeConditionEnded, block, true);
        }
        const int32_t slot = notice.value;
        const uint16_t skillId = static_cast<uint16_t>(notice.skillId);
        const uint8_t level = notice.level;
        const uint16_t noDuration = 0;
        target->SetConditions(sourceId, &slot, &skillId, &level, &noDuration, 1, 0, 0);
    }
    Fire(kEventSkillEffectEnded);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_61& notice)
{
    CActiveActor* actor = FindIndexedActor(gameState, notice.a);
    S_TASK_MESSAGE msg;
    if (actor && actor->GetKind() == 3 && MakeEffectCommand65(actor->GetId(), kKind3EffectCommand, msg))
        SendTaskMessage(msg);
    return 1;
}

// Item 60: a, b and a scene-play value. The current chat line names the pair (b's id in the first
// 32 bits of the sender-name field) and a's character plays the value's scene event; nothing for
// the own player.
int CCategory143Notices::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_143_60& notice)
{
    if (!context.pGameState)
        return 0;
    const CGameStateTask& gameState = *context.pGameState;
    const uint32_t sourceId = gameState.GetIdFromIndex(static_cast<uint16_t>(notice.a));
    if (sourceId == gameState.GetOwnPlayerId())
        return 1;
    const int32_t partnerId =
        notice.b == 0 ? 0 : static_cast<int32_t>(gameState.GetIdFromIndex(static_cast<uint16_t>(notice.b)));
    context.chatLine.kind = notice.value;
    context.chatLine.senderId = static_cast<int32_t>(sourceId);
    static_assert(sizeof(context.chatLine.senderName.text) >= sizeof(partnerId), "the name field holds an id");
    std::memcpy(context.chatLine.senderName.text, &partnerId, sizeof(partnerId));
    CActor* actor = sourceId != 0 ? gameState.FindActor(sourceId) : nullptr;
    if (actor && AsCharacter(actor)) {
        const S_SCENE_PLAY play = FindScenePlay(g_DataTableRegistry.GetTableCE383613(), notice.value);
        g_SceneEventTask.PlayActorAction(static_cast<int32_t>(sourceId), play.nEvent, play.nKind);
    }
    Fire(kEventScenePlayed);
    return 1;
}
