/*
 * Applies the server's category 150 notices about skills and actions to characters, the skill
 * book, the own player's slots and codes, and the effect displays. A Handle overload wraps the
 * game state in a short-lived CSkillUse, which turns the 16-bit actor indexes of a notice into ids
 * and actors. Casts, actions and their ends then become action commands, while effects, sounds and
 * on-screen results leave as task messages. Where a handler also fires an event, it does so after
 * the state has changed, so listeners read the new values.
 */
#include "Client/Net/Handlers/TargetsSkills/SkillUseHandler.h"

#include "Client/Actor/ActorClassRow.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Net/Handlers/TargetsSkills/CharacterActions.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseServices.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/HudNotice.h"
#include "Client/Net/Messages/Category150.h"

namespace {

// The notice types sent with a seven-word block. In the blocks built here word 0 is the acting
// character, word 1 the target or 0, word 2 the skill id and word 3 a value.
constexpr int32_t kNoticePlainResult = 2;
constexpr int32_t kNoticeSkillResult = 4;
constexpr int32_t kNoticeActionEnd = 8;

template <class R>
const R& As(const S_MSG_HEADER* record)
{
    return *static_cast<const R*>(record);
}

void Fire(S_EVENT_ID event, TaskPayloadWord parameter = 0)
{
    g_EventBus.Fire(event, parameter);
}

CTableRowRef FindRow(uint32_t tableId, int32_t key)
{
    // A missing table yields an empty row reference, so callers test the row and need no separate
    // test for the table.
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    return table ? table->FindRow(&key) : CTableRowRef{};
}

// The effect displays' commands, sent at once when their builders accept them: a timed effect on
// an actor (the value picks the point set; 5 seconds, or for point set 7 the time between start
// and end less half a second) and an actor's sound.
void SendTimedEffect(int32_t actorId, int32_t effect, int32_t value, float start, float end)
{
    S_TASK_MESSAGE msg;
    // Id 0 stands for an index that resolved to nobody. It is tested first, so no command is built
    // for it, and the message is sent only if the builder filled it.
    if (actorId != 0 && MakeEffectCommand33(actorId, effect, value, 5.0f, start, end, msg))
        SendTaskMessage(msg);
}

void SendActorSound(int32_t actorId, int32_t sound)
{
    S_TASK_MESSAGE msg;
    if (actorId != 0 && MakeEffectCommand63(actorId, sound, 30, msg))
        SendTaskMessage(msg);
}

// Clears every slot of the eight slot pages holding the skill at that level; nothing for id 0 or
// level 0.
void RemoveSkillFromSlots(CLocalPlayer& player, int32_t skillId, uint8_t level)
{
    // An empty slot holds skill 0 at level 0, so searching for those values would match the empty
    // slots.
    if (skillId == 0 || level == 0)
        return;
    // Walks the arrays of all pages directly, because the skill may sit on a page that is not the
    // current one.
    for (int page = 0; page < CLocalPlayer::kSlotPages; ++page)
        for (int slot = 0; slot < CLocalPlayer::kSlotsPerPage; ++slot)
            if (player.m_anSlotSkills[page][slot] == skillId && player.m_anSlotLevels[page][slot] == level) {
                // Skill and level are cleared together, as a slot is matched by the pair.
                player.m_anSlotSkills[page][slot] = 0;
                player.m_anSlotLevels[page][slot] = 0;
            }
}

// Built on the stack for a single notice. It keeps a reference to the game state and no state of
// its own, so it must not outlive the call.
class CSkillUse {
public:
    explicit CSkillUse(CGameStateTask& gameState) : m_GameState(gameState) {}

    // Gives 0 when the index has no id; the senders of effects and sounds rely on that value to
    // skip.
    int32_t Id(uint16_t index) const { return static_cast<int32_t>(m_GameState.GetIdFromIndex(index)); }
    // Null both for an index without an id and for an id that FindCharacter does not find.
    CCharacter* Character(uint16_t index) const
    {
        const uint32_t id = m_GameState.GetIdFromIndex(index);
        return id != 0 ? m_GameState.FindCharacter(id) : nullptr;
    }
    // Null while there is no player actor, so callers test the result before use.
    CLocalPlayer* OwnPlayer() const
    {
        CActor* player = m_GameState.GetPlayer();
        return player ? AsLocalPlayer(player) : nullptr;
    }
    // The null test comes first; without it a null actor would count as the own player whenever
    // the game state has no player.
    bool IsOwnPlayer(const CActor* actor) const { return actor && actor == m_GameState.GetPlayer(); }

    void ActionEnd(const S_NTF_150_36& r);
    int SkillLevel(int id, uint16_t skillId, uint8_t level);
    void ActionResult(const S_NTF_150_49& r);
    void CodeFlag(const S_NTF_150_65& r);
    void EffectDisplay(const S_NTF_150_64& r);

    CGameStateTask& m_GameState;
};

// Needs both the own player and a skill the book knows, otherwise nothing ends. Column 17 of the
// skill's main row then picks one of two endings: 0 ends the player's action by command, another
// value stops the running effects and sends no EndAction.
void CSkillUse::ActionEnd(const S_NTF_150_36& r)
{
    CLocalPlayer* player = OwnPlayer();
    const CSkillRecord* skill = m_GameState.GetSkillBook().FindSkill(r.skillId);
    if (!player || !skill)
        return;
    S_ACTION_COMMAND command;
    command.nType = 3;
    command.nActionId = r.skillId;
    command.nValue = Id(r.targetIndex);
    if (skill->GetMainRow().GetInt(17) == 0) {
        EndAction(*player, command, 0);
        return;
    }
    // The channelled beam from caster to target ends: the block with the add word 0.
    const S_EFFECT_COMMAND45 beamEnd = {{Id(r.casterIndex), Id(r.targetIndex), 0, 0, 0, 0}, 0.0f, 0};
    SendEffectCommand45(beamEnd);
    // The effect row is required to exist but is not read; the looping effect's id comes from
    // column 20 of the result row.
    const CTableRowRef effectRow = FindRow(kSkillEffectTableId, r.skillId);
    const CTableRowRef resultRow = FindRow(kSkillResultTableId, r.skillId);
    if (!effectRow.IsValid() || !resultRow.IsValid())
        return;
    // The looping effect of the skill's column 20 ends with the action: a remove, whose time the
    // task does not read.
    S_TASK_MESSAGE msg;
    const int32_t caster = Id(r.casterIndex);
    if (caster != 0 && MakeEffectCommand32(caster, r.skillId, resultRow.GetInt(20), 0, 0, 60.0f, msg))
        SendTaskMessage(msg);
}

// Item 72 first clears the own player's slots holding the level, whether or not the book knows
// the skill.
int CSkillUse::SkillLevel(int id, uint16_t skillId, uint8_t level)
{
    if (id == 72) {
        if (CLocalPlayer* player = OwnPlayer())
            RemoveSkillFromSlots(*player, skillId, level);
    }
    CSkillBook& book = m_GameState.GetSkillBook();
    CSkillRecord* skill = book.FindSkill(skillId);
    // An unknown skill has no level entry to change, so no event is fired, yet the notice still
    // counts as handled.
    if (!skill)
        return 1;
    S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(level);
    // The id is the notice number: 38 marks the level as learned with 1, and 72 marks it as
    // forgotten with 0.
    const uint32_t learned = id == 38 ? 1u : 0u;
    // A repeated notice stops here with 0, before the last changed skill is set and before an
    // event fires.
    if (entry.nUsed == learned)
        return 0;
    entry.nUsed = learned;
    book.SetLastChangedSkill(skillId, level);
    Fire(id == 38 ? kEventSkillLearned : kEventSkillForgotten);
    return 1;
}

// Kind 0 is a plain action's result and counts only without a skill id; kinds 1, 2 and 11 are a
// skill's; other kinds change nothing.
void CSkillUse::ActionResult(const S_NTF_150_49& r)
{
    // Both indexes become ids first, because the block for the display needs the source id even
    // though just the target has to exist as an actor.
    const int32_t source = Id(r.sourceIndex);
    const int32_t targetId = Id(r.targetIndex);
    int32_t block[7] = {source, targetId, r.skillId, r.value, r.value2, 0, 0};
    CActor* target = targetId != 0 ? m_GameState.FindActor(static_cast<uint32_t>(targetId)) : nullptr;
    if (!target)
        return;
    // Null for the actor kinds the cast excludes. Such a target receives no result itself, but the
    // notice for the display is still sent.
    CActiveActor* narrowed = AsActorKindsExcept5_8_11_12(target);
    if (r.kind == 0) {
        if (r.skillId != 0)
            return;
        if (narrowed)
            ReceivePlainResult(*narrowed, source, r.value, r.value2);
        SendNoticeMessage(kNoticePlainResult, block, true);
    } else if (r.kind == 1 || r.kind == 2 || r.kind == 11) {
        if (narrowed)
            ReceiveSkillResult(*narrowed, r.skillId, source, r.kind, r.value, r.value2);
        SendNoticeMessage(kNoticeSkillResult, block, true);
    }
}

void CSkillUse::CodeFlag(const S_NTF_150_65& r)
{
    CLocalPlayer* player = OwnPlayer();
    if (!player)
        return;
    // The code range picks the array and its offset gives the index: 101 to 105 become 0 to 4 and
    // 51 to 57 become 0 to 6, so code 103 sets entry 2 of the first array.
    if (r.code >= 101 && r.code <= 105) {
        player->SetByte5(r.code - 101, r.flag);
        GetSkillUseServices().RefreshCodeBindings();
    } else if (r.code >= 51 && r.code <= 57) {
        player->SetByte7(r.code - 51, r.flag);
        GetSkillUseServices().RefreshCodeBindings();
    }
    // Fires for codes outside both ranges too, although no flag was stored for them.
    Fire(kEventSkillFlagsChanged, r.code);
}

void CSkillUse::EffectDisplay(const S_NTF_150_64& r)
{
    const int32_t actor = Id(r.actorIndex);
    const int32_t target = Id(r.targetIndex);
    // Modes 1 and 11 share a row of the result table but read different columns. Effects play on
    // the target and sounds on the actor. Mode 1 sends both effects before its sounds, whereas
    // mode 11 puts the sound of column 11 between its two effects.
    if (r.mode == 1 || r.mode == 11) {
        const CTableRowRef row = FindRow(kSkillResultTableId, r.effectKey);
        if (!row.IsValid())
            return;
        const bool first = r.mode == 1;
        SendTimedEffect(target, row.GetInt(first ? 1 : 9), row.GetInt(first ? 2 : 10), 0.0f, 0.0f);
        if (!first)
            SendActorSound(actor, row.GetInt(11));
        SendTimedEffect(target, row.GetInt(first ? 14 : 15), row.GetInt(first ? 16 : 17), 0.0f, 0.0f);
        if (first)
            SendActorSound(actor, row.GetInt(3));
        SendActorSound(actor, row.GetInt(first ? 18 : 19));
    } else if (r.mode == 10) {
        // Mode 10 reads the effect table instead and places effects and sounds on the actor; the
        // target is not used. The actor must exist because its class row is looked up next.
        const CTableRowRef row = FindRow(kSkillEffectTableId, r.effectKey);
        if (!row.IsValid() || !m_GameState.FindActor(static_cast<uint32_t>(actor)))
            return;
        // The actor's class row times the effects: columns 0, 1, 4 and 5 in frames of 1/60 s.
        const CTableRowRef classRow = FindActorClassRow(row.GetInt(19), actor);
        // Stays at zero when the actor has no class row, so the effects are still sent, with start
        // and end both 0.
        float times[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (classRow.IsValid()) {
            const int32_t columns[4] = {0, 1, 4, 5};
            // A column value of 90 becomes 1.5 seconds. Entries 0 and 1 are start and end of the
            // first effect, entries 2 and 3 those of the second.
            for (int i = 0; i < 4; ++i)
                times[i] = static_cast<float>(static_cast<uint32_t>(classRow.GetInt(columns[i]))) / 60.0f;
        }
        SendTimedEffect(actor, row.GetInt(4), row.GetInt(20), times[0], times[1]);
        SendTimedEffect(actor, row.GetInt(14), row.GetInt(13), times[2], times[3]);
        SendActorSound(actor, row.GetInt(5));
        SendActorSound(actor, row.GetInt(15));
    }
}

} // namespace

// The result indexes the player's code arrays. A negative one means the code has no entry, so
// callers must test it before indexing.
int32_t CodeTableEntry(int32_t code)
{
    return MapCategoryCode(code);
}

namespace {

// Builds the command handed to an actor. The handlers below use type 2 to begin a cast, 3 to end
// an action and 4 to perform one; value carries the target id and stays 0 where there is none.
S_ACTION_COMMAND Command(int32_t type, int32_t skillId, int32_t value = 0)
{
    S_ACTION_COMMAND command;
    command.nType = static_cast<uint8_t>(type);
    command.nActionId = skillId;
    command.nValue = value;
    return command;
}

} // namespace

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_33& notice)
{
    if (CLocalPlayer* player = CSkillUse(gameState).OwnPlayer())
        EndAction(*player, Command(3, notice.skillId), 0);
    // Fires whether or not there was a player to end the action on.
    Fire(kEventSkillActionChanged);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask&, const S_NTF_150_34&)
{
    Fire(kEventSkillActionChanged);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_35& notice)
{
    CSkillUse use(gameState);
    if (CLocalPlayer* player = use.OwnPlayer())
        PerformAction(*player, Command(4, notice.skillId, use.Id(notice.targetIndex)), 0, 0, 0, 0);
    Fire(kEventSkillActionChanged);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_36& notice)
{
    // ActionEnd may return early without ending anything; the event after it fires regardless.
    CSkillUse(gameState).ActionEnd(notice);
    Fire(kEventSkillActionEnded);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_38& notice)
{
    // Passes on the result of SkillLevel, so a level that is already learned makes this handler
    // return 0 rather than 1.
    return CSkillUse(gameState).SkillLevel(38, notice.skillId, notice.level);
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_72& notice)
{
    return CSkillUse(gameState).SkillLevel(72, notice.skillId, notice.level);
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_39& notice)
{
    const int32_t entry = CodeTableEntry(notice.code);
    if (CLocalPlayer* player = CSkillUse(gameState).OwnPlayer()) {
        // A code without an entry stores no byte, but it still becomes the current code and is
        // sent with the event.
        if (entry >= 0)
            player->m_anCodeBytes[entry] = notice.value;
        player->m_nCurrentCode = notice.code;
    }
    Fire(kEventSkillCodeByte, notice.code);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_40& notice)
{
    const int32_t entry = CodeTableEntry(notice.code);
    if (CLocalPlayer* player = CSkillUse(gameState).OwnPlayer()) {
        // Same rule as for notice 39, with the value going into the other code array.
        if (entry >= 0)
            player->m_anCodeValues[entry] = notice.value;
        // The code-level window refreshes the last changed code on this event.
        player->m_nCurrentCode = notice.code;
    }
    Fire(kEventSkillCodeValue, notice.code);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_46& notice)
{
    CSkillUse use(gameState);
    // Works for a character of any player, not just the own one; the cast time is converted to
    // float without scaling.
    if (CCharacter* caster = use.Character(notice.casterIndex))
        BeginCast(*caster, Command(2, notice.skillId, use.Id(notice.targetIndex)), static_cast<float>(notice.castTime),
                  notice.mode);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_47& notice)
{
    CSkillUse use(gameState);
    CCharacter* actor = use.Character(notice.actorIndex);
    if (!actor)
        return 1;
    // Skill id 0 marks a plain action, which has no skill to put in a command and so takes the
    // separate call.
    if (notice.skillId != 0)
        PerformAction(*actor, Command(4, notice.skillId, use.Id(notice.targetIndex)), 0, 0, 0, notice.value);
    else
        PerformPlainAction(*actor, use.Id(notice.targetIndex), notice.value);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_48& notice)
{
    CSkillUse use(gameState);
    CCharacter* actor = use.Character(notice.actorIndex);
    // Without a skill id there is no action to name in the end command, so neither the command nor
    // the display notice is sent.
    if (!actor || notice.skillId == 0)
        return 1;
    EndAction(*actor, Command(3, notice.skillId), 0);
    const int32_t block[7] = {actor->GetId(), 0, notice.skillId, notice.value, 0, 0, 0};
    SendNoticeMessage(kNoticeActionEnd, block, true);
    // The display notice goes out for any character, but the event is kept to the own player's
    // actions.
    if (use.IsOwnPlayer(actor))
        Fire(kEventSkillActionEnded);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_49& notice)
{
    CSkillUse(gameState).ActionResult(notice);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_50& notice)
{
    // Stored before the event, which carries the same value, so a listener may use either.
    gameState.m_nSkillNoticeValue = notice.value;
    Fire(kEventSkillNoticeValue, gameState.m_nSkillNoticeValue);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_64& notice)
{
    CSkillUse(gameState).EffectDisplay(notice);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_65& notice)
{
    CSkillUse use(gameState);
    if (use.OwnPlayer())
        use.CodeFlag(notice);
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask& gameState, const S_NTF_150_73& notice)
{
    CSkillUse use(gameState);
    CCharacter* actor = use.Character(notice.actorIndex);
    if (actor && notice.skillId != 0) {
        // No target is given, so the command's value stays 0, and the sub id is set separately
        // because Command does not take it.
        S_ACTION_COMMAND command = Command(4, notice.skillId);
        command.nSubId = notice.subId;
        // The notice's value1 goes last, in the place where notice 47 passes its value; value2 to
        // value4 fill the three arguments that are 0 there.
        PerformAction(*actor, command, notice.value2, notice.value3, notice.value4, notice.value1);
    }
    return 1;
}

int CCategory150Handler::Handle(CGameStateTask&, const S_NTF_150_74& notice)
{
    // The event carries the address of the notice, not a copy, so a listener must read it while
    // the notice still exists.
    Fire(kEventSkillNotice74, reinterpret_cast<TaskPayloadWord>(&notice));
    return 1;
}
