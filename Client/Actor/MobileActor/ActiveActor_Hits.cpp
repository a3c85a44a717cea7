// CActiveActor: the visible consequences of hits and skills. The messages are timed to the
// attacker's or caster's motion through its event schedules when it still plays the action,
// else sent at once.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorClassRow.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/MrtTable.h"
#include "Client/Data/SkillBook.h"
#include "Client/Base/EffectCommandBuilders.h"

namespace {

constexpr uint32_t kObjectMaterialTable = 0xF5BD1197u;
constexpr uint32_t kSkillHitEffectTable = 0x6620AE8Eu;
constexpr uint32_t kSkillEffectTable = 0xCCCDE191u;
constexpr int32_t kHitEffectValue = 30;

// Effect command 33 with a duration of one second, whatever the mode (the hits give no start and
// end for the timed mode 7, so the shared builder's timing does not apply); none for effect or
// mode 0.
bool EffectCommand33(S_TASK_MESSAGE& out, int32_t actorId, int32_t effect, int32_t mode)
{
    if (effect == 0 || mode == 0)
        return false;
    out = S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 33, actorId, effect, mode, FloatToPayload(1.0f));
    return true;
}

// The row of a table keyed by one value; none without the table or the row.
CTableRowRef FindKeyedRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    // Only one key value is handed over by address, so a table with more key columns is refused
    // before the lookup.
    if (!table || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    return table->FindRow(&key);
}

// The two hit materials of an actor as target.
void TargetMaterials(const CActor& target, uint32_t& first, uint32_t& second)
{
    // Zeroing first means that each early return below reports 0 for both materials: a character
    // without a model, the excluded id classes, or an object without a row.
    first = second = 0;
    CActor& actor = const_cast<CActor&>(target);
    if (AsCharacter(&actor)) {
        if (const CActorModel* model = target.GetModel()) {
            first = model->m_anMaterials[0];
            second = model->m_anMaterials[1];
        }
        return;
    }
    const uint32_t cls = GetActorIdClass(static_cast<uint32_t>(target.GetId()));
    if ((cls >= 324 && cls <= 326) || cls == 336)
        return;
    const CObjectActor* object = AsObjectActor(&actor);
    if (!object)
        return;
    const CTableRowRef row = FindKeyedRow(kObjectMaterialTable, object->m_nClassKey);
    if (row.IsValid()) {
        first = static_cast<uint32_t>(row.GetInt(9));
        second = static_cast<uint32_t>(row.GetInt(10));
    }
}

// Table times count sixtieths of a second, so 90 frames become 1.5 s.
float FramesToSeconds(int32_t frames)
{
    return static_cast<float>(static_cast<uint32_t>(frames)) * (1.0f / 60.0f);
}

// A message slot that may stay empty. The builders' return value goes into bPresent, and SendAll
// and HoldAll skip the slots where it is false.
struct S_HIT_MESSAGE {
    bool bPresent = false;
    S_TASK_MESSAGE msg;
};

void SendAll(S_HIT_MESSAGE* messages, int count)
{
    for (int i = 0; i < count; ++i)
        if (messages[i].bPresent)
            SendTaskMessage(messages[i].msg);
}

void HoldAll(CActorDelayedEvents& holder, const S_HIT_MESSAGE* messages, int count)
{
    for (int i = 0; i < count; ++i)
        if (messages[i].bPresent)
            holder.AppendCopy(messages[i].msg);
}

CActiveActor* FindActiveCharacter(int32_t id)
{
    CActor* actor = GetActorWorld().FindWorldActor(id);
    return actor ? AsCharacter(actor) : nullptr;
}

} // namespace

// Kinds 1 and 5 look up the attacker's first material against the target's second, kind 36 against
// the target's first. Kinds 18 to 20 have fixed effects, and any other kind gives no command. A
// missing attacker or model counts as material 0 and does not cancel the effect.
bool MakeHitEffectCommand(const CActor* attacker, const CActor& target, S_TASK_MESSAGE& out, int32_t resultKind)
{
    uint32_t attackerValue = 0;
    if (attacker)
        if (const CActorModel* model = attacker->GetModel())
            attackerValue = model->m_anMaterials[0];
    uint32_t targetFirst = 0, targetSecond = 0;
    int32_t effect = 0;
    switch (resultKind) {
    case 1:
    case 5:
        TargetMaterials(target, targetFirst, targetSecond);
        effect = static_cast<int32_t>(FindMrtValue(attackerValue, targetSecond));
        break;
    case 36:
        TargetMaterials(target, targetFirst, targetSecond);
        effect = static_cast<int32_t>(FindMrtValue(attackerValue, targetFirst));
        break;
    case 18:
    case 19: effect = 707; break;
    case 20: effect = 705; break;
    default: return false;
    }
    return MakeEffectCommand63(target.GetId(), effect, kHitEffectValue, out);
}

// Builds up to three messages and then picks one route for all of them: the attacker's delayed
// events for this action, else its newest schedule, else sending at once.
void CActiveActor::OnActionHit(int32_t actionId, int32_t attackerId, int32_t resultKind, int16_t value)
{
    IActorWorld& world = GetActorWorld();
    CActiveActor* attacker = FindActiveCharacter(attackerId);

    S_HIT_MESSAGE m[3];
    m[0].bPresent = MakeEffectCommand27(resultKind, *this, m[0].msg);
    m[1].bPresent = MakeHitEffectCommand(attacker, *this, m[1].msg, resultKind);
    // The attacker comes first and the target second here; the notice record in OnSkillHit has
    // them the other way round.
    const int32_t record[7] = {attackerId, GetId(), 0, resultKind, value, 0, 0};
    m[2].bPresent = world.BuildCombatNotice(m[2].msg, 2, record);

    if (attacker) {
        // A holder with the right key but another source or target does not fall back to the
        // schedule: the else branch is skipped and the messages go out at once.
        if (CActorDelayedEvents* holder = attacker->FindDelayedEvents(actionId)) {
            if (holder->m_nSource == attacker->GetId() && holder->m_nTarget == GetId()) {
                holder->m_nResultKind = resultKind;
                holder->m_nValue = value;
                HoldAll(*holder, m, 3);
                return;
            }
        } else if (CActorEventSchedule* schedule = attacker->GetNewestSchedule()) {
            // The newest schedule counts only if it plays this very action against this target and
            // its hit flag is still 0. Otherwise the messages would be tied to the wrong motion.
            if (schedule->m_nKey == actionId && schedule->m_nTarget == GetId() && schedule->m_nHitFlag == 0) {
                if (m[0].bPresent)
                    schedule->ScheduleAtKeys(m[0].msg, 0, 0.0f);
                if (m[1].bPresent)
                    schedule->ScheduleAtKeys(m[1].msg, 0, 0.0f);
                if (m[2].bPresent)
                    schedule->ScheduleAtKeys(m[2].msg, 2, 0.0f);
                return;
            }
        }
    }
    // Reached when the attacker is unknown or not a character, or when neither a holder nor a
    // schedule fits.
    SendAll(m, 3);
}

// Gathers the skill's effects from table rows, then times them by the caster's motion where
// possible. The caster's own effect m0 is kept apart from the five messages about the target
// because it does not wait for the schedule's keys.
void CActiveActor::OnSkillHit(int32_t skillId, int32_t casterId, int32_t resultKind, int32_t value, int16_t value2)
{
    IActorWorld& world = GetActorWorld();
    const CSkillRecord* skill = world.FindSkill(skillId);

    S_HIT_MESSAGE m0;
    const CTableRowRef hitRow = FindKeyedRow(kSkillHitEffectTable, skillId);
    if (hitRow.IsValid() && hitRow.GetInt(9) != 0)
        m0.bPresent = MakeEffectCommand64(casterId, hitRow.GetInt(9), m0.msg);

    const CTableRowRef row = FindKeyedRow(kSkillEffectTable, skillId);
    // Without a row in this table nothing is shown at all: m0 and the combat notice are dropped
    // too.
    if (!row.IsValid())
        return;
    // The delays depend on the class of the actor that is hit. Without a class row all three are 0
    // and the effects start right at the key.
    const CTableRowRef classRow = FindActorClassRow(row.GetInt(0), GetId());
    const float d1 = classRow.IsValid() ? FramesToSeconds(classRow.GetInt(0)) : 0.0f;
    const float d2 = classRow.IsValid() ? FramesToSeconds(classRow.GetInt(4)) : 0.0f;
    const float d3 = classRow.IsValid() ? FramesToSeconds(classRow.GetInt(3)) : 0.0f;

    CActiveActor* caster = FindActiveCharacter(casterId);
    // Each set lists six columns in the same order: effect and mode of the first command 33,
    // effect of the first command 63, then the same three for the second pair.
    static const int32_t s_aDirect[6] = {1, 2, 3, 14, 16, 18};
    static const int32_t s_aAimed[6] = {5, 6, 7, 20, 21, 22};
    static const int32_t s_aKind11[6] = {9, 10, 11, 15, 17, 19};
    const int32_t* columns = nullptr;
    if (resultKind == 1) {
        columns = s_aDirect;
        // If the caster's schedule for this skill is aimed at someone else, this actor is hit on
        // the side and takes the aimed columns, or none when column 17 of the skill's main row is
        // set. Without a schedule the direct columns stay.
        const CActorEventSchedule* aimed = caster ? caster->FindSchedule(skillId) : nullptr;
        if (aimed && aimed->m_nTarget != GetId())
            columns = (skill && skill->GetMainRow().GetInt(17) != 0) ? nullptr : s_aAimed;
    } else if (resultKind == 11) {
        columns = s_aKind11;
    }
    // With no columns chosen the six values stay 0, and EffectCommand33 builds nothing from an
    // effect or mode of 0.
    int32_t c[6] = {};
    if (columns)
        for (int i = 0; i < 6; ++i)
            c[i] = row.GetInt(columns[i]);

    // MA, Ma, MB, Mb, MN in the order they are scheduled.
    S_HIT_MESSAGE m[5];
    m[0].bPresent = EffectCommand33(m[0].msg, GetId(), c[0], c[1]);
    m[1].bPresent = MakeEffectCommand63(GetId(), c[2], kHitEffectValue, m[1].msg);
    m[2].bPresent = EffectCommand33(m[2].msg, GetId(), c[3], c[4]);
    m[3].bPresent = MakeEffectCommand63(GetId(), c[5], kHitEffectValue, m[3].msg);
    const int32_t record[7] = {GetId(), casterId, skillId, value, value2, 0, 0};
    m[4].bPresent = world.BuildCombatNotice(m[4].msg, 4, record);

    bool m0Sent = false;
    // Result kind 2 is never timed to the caster's motion; its messages go straight to the sends
    // at the end.
    if (resultKind != 2 && caster) {
        // A holder for the skill takes everything, m0 included, whatever its target is.
        if (CActorDelayedEvents* holder = caster->FindDelayedEvents(skillId)) {
            holder->m_nResultKind = value;
            holder->m_nValue = value2;
            HoldAll(*holder, &m0, 1);
            HoldAll(*holder, m, 5);
            return;
        }
        if (m0.bPresent) {
            SendTaskMessage(m0.msg);
            // Remembers that m0 is out, so that it is not sent a second time when no schedule fits
            // below.
            m0Sent = true;
        }
        CActorEventSchedule* schedule = caster->FindSchedule(skillId);
        // Kind 11 accepts the schedule even when it is aimed at another actor; the other kinds
        // need this actor as its target.
        if (schedule && (schedule->m_nTarget == GetId() || resultKind == 11)) {
            // In the order of m[0] to m[3]: the two commands 33 wait d1 and d2, while both
            // commands 63 wait d3. A frame count of 30 in the class row gives an offset of 0.5 s.
            const float offsets[4] = {d1, d3, d2, d3};
            for (int i = 0; i < 4; ++i)
                if (m[i].bPresent)
                    schedule->ScheduleAtKeys(m[i].msg, 0, offsets[i]);
            if (m[4].bPresent)
                schedule->ScheduleAtKeys(m[4].msg, 2, 0.0f);
            return;
        }
    }
    if (!m0Sent)
        SendAll(&m0, 1);
    SendAll(m, 5);
}
