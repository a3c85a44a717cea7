/*
 * Carries a character from its first detail reply to its removal. A successful reply fills the
 * base look, state word and conditions field by field, and the model is made only once the details
 * are loaded. The state word then steers opacity, resting, the choice of idle motion and whether
 * actions may start, with the action controller playing the results. Death hands its messages to
 * the killer's pending events or runs them at once, and the per-frame update forces the fall when
 * it does not come in time. Most methods work without a controller or a model and skip the steps
 * that need one.
 */
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/MobileActor/ActionMotions.h"
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Base/TaskMessage.h"

#include <algorithm>
#include <cmath>

namespace {
// The top bit is set, so the constant is negative as int32_t, the form in which it is compared
// with GetId().
constexpr int32_t kGuestId = static_cast<int32_t>(0x818026C7u);
constexpr uint32_t kModelTableId = 0xB1773F98u;
constexpr int32_t kOldestSchedule = 0;
constexpr uint32_t kSkillTableId = 0xCCCDE191u;

// The first two items of the record's appearance forms 1, 2 and 4.
void TakeTwoItems(S_APPEARANCE& look, int16_t first, int16_t second)
{
    // The order is crossed: the first code fills slot 1 and the second fills slot 0.
    look.aEquipment[1].nItemId = ItemCodeToId(static_cast<uint16_t>(first));
    look.aEquipment[0].nItemId = ItemCodeToId(static_cast<uint16_t>(second));
}

uint16_t ClampTo16(int64_t value)
{
    // A record's percentage may be negative or huge; the scale keeps to what 16 bits hold
    // instead of wrapping to a scale near 65535 %.
    return static_cast<uint16_t>(std::max<int64_t>(0, std::min<int64_t>(65535, value)));
}

} // namespace

// Looks the code up in the item table and answers column 32 of its row. A missing table and an
// unknown code both give 0, so callers cannot tell them apart.
uint32_t ItemCodeToId(uint16_t code)
{
    const CDataTable* table = g_DataTableRegistry.GetItemTable();
    if (!table)
        return 0;
    const int32_t key[1] = {code};
    const CTableRowRef row = table->FindRow(key);
    return row.IsValid() ? static_cast<uint32_t>(row.GetInt(32)) : 0u;
}

// The character is its own state interface, and its controller and visual are members, so the
// pointers handed to the base class here lead into this same object and live just as long as it
// does.
CCharacter::CCharacter(int32_t kind, int32_t id) : CMobileActor(kind, id)
{
    Reset();
    m_Controller.SetOwner(this);
    SetActionController(&m_Controller);
    m_nFlags |= ACTOR_FLAG_CHARACTER;
    m_pState = this;
    m_pVisual = &m_Visual;
}

CCharacter::~CCharacter()
{
    // A model that outlives its character must not report to the controller going away.
    if (CActorModel* model = m_Visual.GetModel())
        model->GetMotionController().ClearListener();
    m_Name.ClearText();
    Reset();
}

// Resets only the fields listed here; the look, the conditions and the death timer keep their
// values. The state word gets its own start value, the one Revive also uses.
void CCharacter::Reset()
{
    m_nGauge1 = 0;
    m_nGauge1Max = 0;
    m_nGauge2 = 0;
    m_nGauge2Max = 0;
    m_nDetailByte = 0;
    m_nLocationCode = 0;
    m_nStateWord = kCharacterResetWord;
    m_nEndMark = 0;
}

// Reads the effective appearance, not m_Base directly. Valid slots are 0 to 10; a slot outside
// that range gives 0 instead of reading past the array.
uint32_t CCharacter::GetEffectiveEquipId(int32_t slot) const
{
    if (slot < 0 || slot > 10)
        return 0;
    return GetEffectiveAppearance().aEquipment[slot].nItemId;
}

// The refresh runs even when the flag already had this value. It releases without a fade and then
// creates, so it also asks for a model when there was none.
void CCharacter::SetAppearanceOverride(int32_t on)
{
    if (m_nOverride != on)
        m_nOverride = on;
    m_Visual.Refresh(*this);
}

// Builds the look in two steps: the reply's appearance kind selects which form fills the slots,
// then the two scale values are worked out, by model table for kinds 1, 2 and 4 and by body type
// and sex otherwise.
void CCharacter::ApplyAppearance(const S_RES_2_75& reply, bool guest, S_APPEARANCE& look)
{
    // Starting from a default look keeps values of an earlier reply from surviving in fields that
    // the present form does not carry.
    look = S_APPEARANCE();
    // The guest gets a fixed name and look, and the function returns before any look value of the
    // reply is read.
    if (guest) {
        m_Name.Set(L"Guest", L"Visitor");
        look.nLookSource = 2;
        look.aEquipment[4] = {912, 0};
        look.aEquipment[0].nItemId = 686;
        look.nShapeWeight = 100;
        look.nBodyValue = 100;
        return;
    }
    const uint8_t variant = reply.appearanceKind;
    switch (variant) {
    case 1:
        look.nLookSource = 3;
        // The step through uint16_t drops the sign: -1 becomes 65535, not 4294967295.
        look.aEquipment[4] = {static_cast<uint32_t>(static_cast<uint16_t>(reply.form1A)), reply.form1B};
        TakeTwoItems(look, reply.form1C, reply.form1D);
        break;
    case 2: {
        const uint8_t* b = reply.form2Bytes;
        look.nLookSource = 1;
        look.aEquipment[4] = {static_cast<uint32_t>(static_cast<uint16_t>(reply.form2A)), b[0]};
        look.aEquipment[9] = {b[1], b[2]};
        look.aEquipment[8] = {b[3], b[4]};
        look.aEquipment[10].nValue = b[5];
        look.aEquipment[2].nItemId = b[6];
        look.nLookByteA = b[7];
        TakeTwoItems(look, reply.form2Equip1, reply.form2Equip2);
        break;
    }
    case 3: {
        const uint8_t* b = reply.form3Bytes;
        // Look source 0 is what ApplyCharacterDetails asks for before it accepts the reply's
        // separate equipment list, which fills the slots 0 to 7 that this form leaves empty.
        look.nLookSource = 0;
        look.nSexCode = b[0];
        look.aEquipment[9] = {b[1], b[2]};
        look.aEquipment[8] = {b[3], b[4]};
        look.aEquipment[10].nValue = b[5];
        look.nLookByteB = b[6];
        look.nLookFlag = 1;
        look.nLookByteA = b[7];
        look.nBodyType = b[8];
        break;
    }
    case 4:
        look.nLookSource = 2;
        look.aEquipment[4] = {static_cast<uint32_t>(static_cast<uint16_t>(reply.form4A)), reply.form4B};
        TakeTwoItems(look, reply.form4C, reply.form4D);
        break;
    default: break;
    }
    if (variant == 1 || variant == 2 || variant == 4) {
        const CDataTable* table = g_DataTableRegistry.GetTable(kModelTableId);
        // The key is the slot 4 item of the effective appearance, so the slot has to be filled
        // before this point.
        const int32_t key[1] = {static_cast<int32_t>(GetEffectiveEquipId(4))};
        const CTableRowRef row = table ? table->FindRow(key) : CTableRowRef();
        if (row.IsValid()) {
            // The reply's value is a percentage of the row's. The product is taken in 64 bits so
            // that it cannot overflow before the division: a row value of 120 and a reply of 50
            // give 60.
            look.nShapeWeight = ClampTo16(static_cast<int64_t>(row.GetInt(2)) * reply.lookValue1 / 100);
            look.nBodyValue = ClampTo16(static_cast<int64_t>(row.GetInt(3)) * reply.lookValue2 / 100);
        } else {
            // Without a row the reply's values are used as they are, which equals a row holding
            // 100 in both columns.
            look.nShapeWeight = ClampTo16(reply.lookValue1);
            look.nBodyValue = ClampTo16(reply.lookValue2);
        }
    } else {
        look.nShapeWeight = ClampTo16(reply.lookValue1);
        look.nBodyValue = ComputeBodyValue(GetEffectiveBodyType(), GetEffectiveSex(), reply.lookValue2);
    }
}

// Each block runs only when the reply carries its field, so a partial reply leaves the rest alone.
// The order matters: the look comes before the equipment that depends on its source, and the look
// and state word come before the model made from them. The changed flag is only ever raised in
// this body, not cleared.
void CCharacter::ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed)
{
    CMobileActor::ApplyCharacterDetails(reply, changed);
    if (reply.status != 1) {
        // Details that failed will not come for now: an effect waiting for them would wait for
        // ever.
        DropPendingEffect(GetId());
        return;
    }
    IActionController* controller = GetActionController();
    if (reply.Has(3)) {
        m_nDetailByte = reply.valueA;
        changed = 1;
    }
    const bool guest = GetActorWorld().IsFourthReplayRun() && GetId() == kGuestId;
    if (reply.Has(0)) {
        m_nRadius = static_cast<uint16_t>(reply.lookValue3);
        ApplyAppearance(reply, guest, m_Base);
    }
    if (reply.Has(9))
        SetClassCode(reply.value9);
    // This must follow field 0, which sets the look source. The count is held to 0 to 8 against
    // negative or oversized values, so slots 8 to 10 keep what the appearance form gave them.
    if (reply.Has(10) && GetEffectiveLookSource() == 0) {
        const int32_t n = std::max(0, std::min(reply.equipment.count, 8));
        for (int32_t i = n - 1; i >= 0; --i)
            m_Base.aEquipment[i].nItemId = static_cast<uint32_t>(static_cast<uint16_t>(reply.equipment.values[i]));
    }
    if (reply.Has(8)) {
        m_nLocationCode = static_cast<uint32_t>(reply.worldStamp);
        changed = 1;
    }
    if (reply.Has(18)) {
        // The full flag makes ApplyStatusFlags reset the controller instead of playing a
        // transition from the old word.
        m_nStateWord = 0;
        const uint32_t word = static_cast<uint32_t>(reply.stateWord) | (guest ? 0x300u : 0u);
        ApplyStatusFlags(1, &word);
        // With a low byte of 53 and look source 2 the character is put into the resting bits and a
        // motion of group 281 is started. This comes after ApplyStatusFlags, whose controller
        // reset would otherwise undo the motion.
        if ((word & 0xFFu) == 53 && GetEffectiveLookSource() == 2) {
            m_nStateWord |= 0x300u;
            if (controller) {
                controller->PlayRest(1, 1);
                controller->Play(281, 6, 1, 1);
            }
        }
    }
    // A name beginning with a fullwidth S (0xFF33) or G (0xFF27) gets no model here. The HasModel
    // test keeps later replies from creating a second one.
    const wchar_t first = m_Name.text[0];
    if (AreDetailsLoaded() && first != 0xFF33 && first != 0xFF27 && !m_Visual.HasModel()) {
        // A controller with no motion in channel 0 is given a rest motion before the model is
        // made.
        if (controller && controller->GetGroup(0) == 0)
            controller->PlayRest(2, 0);
        m_Visual.Create(*this);
        // The gate events the character stands in begin again on its new model.
        RestartTouchEvents();
        changed = 1;
    }
    if (reply.Has(19)) {
        // The full list came: from now on the character's conditions are tracked.
        m_nConditionsKnown = 1;
        // The list is cleared even when the reply holds no entries, so an empty list removes the
        // conditions known before.
        m_Conditions.Clear();
        m_nConditionsChanged = 1;
        // The three lists run in parallel, so only as many entries as the shortest one holds are
        // used, and no more than the local arrays can take. Counts of 5, 5 and 3 give 3.
        const int32_t n = std::max(0, std::min({reply.conditionIds.count, reply.conditionValues.count,
                                                reply.conditionBytes.length, CConditionList::kCapacity}));
        uint16_t skillIds[CConditionList::kCapacity] = {};
        uint16_t values[CConditionList::kCapacity] = {};
        for (int32_t i = 0; i < n; ++i) {
            skillIds[i] = static_cast<uint16_t>(reply.conditionIds.values[i]);
            values[i] = static_cast<uint16_t>(reply.conditionValues.values[i]);
        }
        if (n > 0)
            SetConditions(0, nullptr, skillIds, reply.conditionBytes.data, values, static_cast<uint32_t>(n), 2, 1);
    }
    if (reply.Has(21)) {
        if (reply.actionFlag != 0) {
            S_ACTION_COMMAND command;
            command.SetStart(reply.actionValue, GetId());
            StartAction(command, 100.0f, reply.actionByte);
        }
        KeepPendingEffect(reply);
    }
    // Runs after every successful reply, whichever fields it had, and last, so that a model made
    // above already exists.
    PlayPendingEffect();
}

// The death fallback comes last because it reads the controller's motion group, which the
// controller's own update may have just changed.
void CCharacter::Update(float frameTime, CActor& reference)
{
    CMobileActor::Update(frameTime, reference);
    if (IActionController* controller = GetActionController())
        controller->Update(frameTime);
    UpdateDeathFallback(frameTime);
}

// Makes sure a dead character falls. While group 3 is not yet 49, it waits for the schedule that
// Die noted, for at most 2 seconds; if that schedule is gone or was never set, the fall plays at
// once. With steps of 0.5 the calls at 0.5 to 2.0 return, and the one at 2.5 plays it.
void CCharacter::UpdateDeathFallback(float dt)
{
    IActionController* controller = GetActionController();
    if (IsDead() && controller && controller->GetGroup(3) != 49) {
        m_fDeathTimer += dt;
        const S_SCHEDULE_RECORD* record =
            m_nDeathScheduleId != 0 ? FindActorSchedule(static_cast<int32_t>(m_nDeathScheduleId)) : nullptr;
        // Returning here skips the reset at the end, so the timer and schedule id last into the
        // next frame.
        if (m_fDeathTimer <= 2.0f && record)
            return;
        m_nDeathMotionId = 7;
        controller->Play(49, 7, 2, 1);
        // A fall command still waiting in the schedule is taken out so that the same motion does
        // not start a second time. The record's kind tells which class stands behind the untyped
        // pointer, so the casts must match it.
        if (record) {
            if (record->nKind == 0)
                static_cast<CActorEventSchedule*>(record->pSchedule)->RemoveMotionCommand(49, 7, GetId());
            else
                static_cast<CActorDelayedEvents*>(record->pSchedule)->RemoveMotionCommand(49, 7, GetId());
        }
    }
    // Reached when the character is alive, has no controller, is already falling or was just made
    // to fall; the next death then starts from a zero timer.
    m_nDeathScheduleId = 0;
    m_fDeathTimer = 0.0f;
    m_nDeathMotionId = 0;
}

// Sets the death state, then sends the fall and its effects along one of three ways: the killer's
// delayed events for this target, else a schedule of the killer, else at once. The first two note
// the serial that UpdateDeathFallback watches.
void CCharacter::Die(CActor* killer)
{
    CMobileActor::Die(killer);
    // Passing the server flag also clears the resting hold, so it does not outlast the death.
    CCharacter::SetResting(0, 1);
    // Within the bits 0x300 death leaves 0x100, while SetResting leaves 0x300 for resting and
    // 0x200 for standing up.
    m_nStateWord = (m_nStateWord & ~0x200u) | 0x100u;
    m_fDeathTimer = 0.0f;
    m_nDeathScheduleId = 0;
    // Without details the state is still set, but no message is sent and the schedule id stays 0.
    if (!AreDetailsLoaded())
        return;
    IActionController* controller = GetActionController();
    // Motion 13 replaces the usual 7 when channel 0 already plays id 13 or channel 1 plays group
    // 281; without a controller it is 7.
    m_nDeathMotionId = controller && (controller->GetId(0) == 13 || controller->GetGroup(1) == 281) ? 13 : 7;
    // The fall, its effect and the death sound.
    S_TASK_MESSAGE messages[3] = {
        S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, 5, GetId(), 49, m_nDeathMotionId),
        S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 42, GetId()),
    };
    // The third message counts only when the builder filled it; otherwise just the first two are
    // passed on.
    const size_t count = MakeEffectCommand65(GetId(), 8, messages[2]) ? 3 : 2;
    CActiveActor* source = killer ? AsActorKindsExcept5_8_11_12(killer) : nullptr;
    if (CActorDelayedEvents* holder = source ? source->FindDelayedEventsForTarget(GetId()) : nullptr) {
        for (size_t i = 0; i < count; ++i)
            holder->AppendCopy(messages[i]);
        m_nDeathScheduleId = static_cast<uint32_t>(holder->m_nSerial);
    } else if (CActorEventSchedule* schedule = source ? source->FindSchedule(kOldestSchedule) : nullptr) {
        for (size_t i = 0; i < count; ++i)
            schedule->ScheduleAtKeys(messages[i], 2, 0.0f);
        // The fallback watches the schedule that now carries the fall.
        m_nDeathScheduleId = static_cast<uint32_t>(schedule->m_nSerial);
    } else {
        for (size_t i = 0; i < count; ++i)
            ExecuteScheduledMessage(messages[i], 1);
    }
}

void CCharacter::RemoveFromView(int32_t& done)
{
    CMobileActor::RemoveFromView(done);
    // An effect waiting for this character's details would otherwise fire when it comes back into
    // view, long after its action.
    DropPendingEffect(GetId());
    SendEffectCommand(68, GetId());
    if (m_Visual.HasModel())
        m_Visual.Release(*this, 1);
    if (IActionController* controller = GetActionController())
        controller->ClearQueue();
}

// Repeats the steps of RemoveFromView rather than calling it, then adds the leave event, effect
// command 31 and the end of an item offer. A change to the shared steps has to be made in both.
void CCharacter::Leave(int32_t& deleteIt)
{
    CMobileActor::Leave(deleteIt);
    // The details of a character that left may never come: its waiting effect goes now.
    DropPendingEffect(GetId());
    SendEffectCommand(68, GetId());
    if (m_Visual.HasModel())
        m_Visual.Release(*this, 1);
    if (IActionController* controller = GetActionController())
        controller->ClearQueue();
    g_EventBus.Fire(kEventCharacterLeft, 0);
    SendEffectCommand(31, GetId());
    // An item offer from a character that left ends with it.
    if (GetActorWorld().EndOfferFrom(static_cast<uint32_t>(GetId())))
        g_EventBus.Fire(kEventOfferEnded, 0);
}

// Tests the line from the eye to the model's reference point against the terrain, then against the
// collision shapes as a thin line, then as a sweep 20 wide. The answers run opposite ways: true
// from the terrain test means blocked, while 0 from the two queries means blocked.
int32_t CCharacter::IsVisibleFromCamera()
{
    const IActorCamera& camera = GetActorCamera();
    CActorModel* model = m_Visual.GetModel();
    if (!camera.HasCamera() || !model)
        return 0;
    S_VECTOR4 point;
    model->GetReferencePoint(point);
    const S_VECTOR4 eye = camera.GetEye();
    IMapCollision& collision = GetMapCollision();
    if (collision.IntersectTerrainGrid(eye, point, nullptr))
        return 0;
    S_COLLISION_HIT hit = MakeCollisionHit(0, 8, 1, false);
    if (collision.QuerySegment(eye, point, 0.0f, hit) == 0)
        return 0;
    // The hit record is made anew because the sweep uses other settings than the segment query
    // that was just given it.
    hit = MakeCollisionHit(0, 8, 0, true);
    if (collision.QuerySweep(eye, point, 20.0f, hit) == 0)
        return 0;
    return 1;
}

int32_t CCharacter::IsInLineOfSight()
{
    CActor* own = GetActorWorld().FindWorldActor(static_cast<int32_t>(GetActorWorld().OwnPlayerId()));
    CMobileActor* player = own ? AsActorKinds1To17(own) : nullptr;
    if (!player)
        return 0;
    // Without the map's terrain nothing can be said to be in sight.
    IMapCollision& collision = GetMapCollision();
    if (!collision.HasTerrainGrid())
        return 0;
    const S_MILLI_POINT& a = player->m_ServerPosition;
    const S_MILLI_POINT& b = m_ServerPosition;
    // Positions are in thousandths, so this is 10000 units, tested on each axis alone and not as a
    // distance. The differences are taken in 64 bits because two int32_t coordinates of opposite
    // sign can overflow.
    const int64_t limit = 10000000;
    if (std::llabs(static_cast<int64_t>(a.x) - b.x) > limit || std::llabs(static_cast<int64_t>(a.y) - b.y) > limit ||
        std::llabs(static_cast<int64_t>(a.z) - b.z) > limit)
        return 0;
    // Both ends are raised by 150 units so that the line does not run along the ground: a y of
    // 2000 becomes 2 + 150 = 152.
    const S_VECTOR4 from = {a.x * 0.001f, a.y * 0.001f + 150.0f, a.z * 0.001f, 1.0f};
    const S_VECTOR4 to = {b.x * 0.001f, b.y * 0.001f + 150.0f, b.z * 0.001f, 1.0f};
    S_VECTOR4 hitPoint;
    if (collision.IntersectTerrainGrid(from, to, &hitPoint))
        return 0;
    S_COLLISION_HIT hit = MakeCollisionHit(GetId(), player->m_nGroundLayer, 0, player->m_nAllLayers != 0);
    return collision.QueryGround(from, to, hit) != 0 ? 1 : 0;
}

// Answers a percentage, not a 0 to 255 alpha. The state bit is decided first, so the condition
// rows count only while it is clear.
uint8_t CCharacter::GetVisualAlpha() const
{
    if (m_nStateWord & 0x01000000u)
        return IsHostile() ? 30 : 50;
    // Built-in {condition, percent} rows; the smallest percent wins.
    static const int32_t s_aRows[][2] = {{9007, 50}};
    uint8_t alpha = 100;
    for (const auto& row : s_aRows) {
        if (const_cast<CConditionList&>(m_Conditions).Find(row[0]))
            alpha = std::min<uint8_t>(alpha, static_cast<uint8_t>(row[1]));
    }
    return alpha;
}

// Writes the base look directly. The body value comes last because it is computed from the sex and
// body type set above.
void CCharacter::SetFixedLook()
{
    S_APPEARANCE& look = m_Base;
    look.nSexCode = 1;
    look.nBodyType = 1;
    look.nLookByteA = 1;
    look.aEquipment[9] = {1, 1};
    look.aEquipment[8] = {1, 1};
    look.aEquipment[10].nValue = 1;
    m_nMoveSpeed = 0;
    look.nShapeWeight = 50;
    look.nBodyValue = ComputeBodyValue(GetEffectiveBodyType(), GetEffectiveSex(), GetEffectiveBodyValue());
}

// A null word applies the present one again. The word is stored before anything else, since the
// controller, target and opacity steps work from the new value.
void CCharacter::ApplyStatusFlags(int32_t full, const uint32_t* newWord)
{
    const uint32_t old = m_nStateWord;
    if (newWord)
        m_nStateWord = *newWord;
    if (IActionController* controller = GetActionController()) {
        if (full)
            controller->Reset();
        else
            controller->OnStateChange(old, m_nStateWord);
    }
    // A hostile character that carries this bit cannot stay the current target.
    if ((m_nStateWord & 0x01000000u) && IsHostile() && GetActorWorld().GetTargetId(0) == GetId())
        GetActorWorld().ClearTarget();
    m_Visual.SetOpacity(*this, GetVisualAlpha());
    if (m_nStateWord & 0x02000000u)
        SendEffectCommand(62, GetId());
}

// A server call also sets a hold, and while it is nonzero a local request to stand up does
// nothing. After (1, 1), a call of (0, 0) leaves 0x300 in place; only (0, 1) clears the hold and
// leaves 0x200. For a dead character only the hold is recorded.
void CCharacter::SetResting(int32_t resting, int32_t fromServer)
{
    if (fromServer)
        m_nRestingHeld = resting;
    if (IsDead())
        return;
    if (resting)
        m_nStateWord |= 0x300u;
    else if (m_nRestingHeld == 0)
        m_nStateWord = (m_nStateWord & ~0x100u) | 0x200u;
}

// Asks only for other characters at the own location. The result is the own location, the
// character's id or a request serial depending on the branch, so a caller must not take it for a
// serial unchecked.
uint32_t CCharacter::RequestDetails(uint32_t mask)
{
    IActorWorld& world = GetActorWorld();
    if (m_nLocationCode != world.OwnLocation())
        return world.OwnLocation();
    if (static_cast<uint32_t>(GetId()) == world.OwnPlayerId())
        return static_cast<uint32_t>(GetId());
    RecordValueKind10(static_cast<uint32_t>(GetId()));
    const uint16_t serial = world.SendDetailRequest(false, static_cast<uint32_t>(GetId()), mask);
    // Bit 15 means nothing was sent, so there is no reply to file the serial for.
    if ((serial & 0x8000u) == 0)
        world.FileDetailRequest(serial, static_cast<uint32_t>(GetId()));
    return serial;
}

void CCharacter::ResetMoveAndAction(int32_t mode)
{
    // The base version is called by name, so the body turn kept by this class's own
    // SetMoveDirection is left as it is.
    CMobileActor::SetMoveDirection(0);
    m_nStateWord &= ~0x4000u;
    if (IActionController* controller = GetActionController())
        controller->PlayRest(mode, 0);
}

void CCharacter::Revive()
{
    // Replaces the whole word, so bits gathered before the revival are dropped, not merged.
    m_nStateWord = kCharacterResetWord;
    CMobileActor::SetMoveDirection(0);
    m_nStateWord &= ~0x4000u;
    if (IActionController* controller = GetActionController())
        controller->StartReviveFade();
}

// Refuses in postures 1 and 3, with any single bit of the mask set, or while channel 0 plays id 1
// or 7 to 15. A missing controller counts as id 0 and does not refuse.
bool CCharacter::CanStartAction() const
{
    const int32_t posture = GetPosture();
    if (posture == 1 || posture == 3 || (m_nStateWord & 0x227BC000u) != 0)
        return false;
    const IActionController* controller = GetActionController();
    const int32_t id = controller ? controller->GetId(0) : 0;
    return !(id == 1 || (id >= 7 && id <= 15));
}

// Tests only bit 0x8000, so it is looser on the state word than CanStartAction: bit 0x4000 alone
// blocks an action but not a timed state.
bool CCharacter::CanStartTimedState() const
{
    const int32_t posture = GetPosture();
    if (posture == 1 || posture == 3 || (m_nStateWord & 0x8000u) != 0)
        return false;
    const IActionController* controller = GetActionController();
    const int32_t group = controller ? controller->GetGroup(0) : 0;
    const int32_t id = controller ? controller->GetId(0) : 0;
    // The sub-state qualifies only the groups 320 to 324: the rest poses 42 and 43 and no motion
    // at all allow the state whatever the id.
    return group == 0 || group == 42 || group == 43 || (group >= 320 && group <= 324 && id == 6);
}

int32_t CCharacter::SetMoveDirection(int32_t direction)
{
    const int32_t previous = CMobileActor::SetMoveDirection(direction);
    if (!m_Visual.HasModel())
        return previous;
    // Diagonal and sideways moves turn the upper body 44 units against the walking direction.
    const uint8_t code = static_cast<uint8_t>(direction);
    // Only the low byte counts. Codes above 9 leave the turn unchanged, and without a model this
    // point is not reached, so the stored turn stays too.
    if (code <= 5)
        m_nBodyTurn = 0;
    else if (code == 6 || code == 9)
        m_nBodyTurn = 44;
    else if (code == 7 || code == 8)
        m_nBodyTurn = -44;
    else
        return previous;
    if (CActorModel* model = m_Visual.GetModel()) {
        model->SetTurnAngle(static_cast<float>(m_nBodyTurn));
        model->SetHeadLean(static_cast<float>(m_nBodyTurn));
    }
    return previous;
}

// Tries three sources in order: the state bit's fixed motion, the first condition that names a
// motion, then the plain idle. Answers 0 without a controller, 1 for the plain idle and otherwise
// whatever Play answers.
int32_t CCharacter::PlayIdleAction()
{
    IActionController* controller = GetActionController();
    if (!controller)
        return 0;
    if (m_nStateWord & 0x02000000u)
        return controller->Play(36, 15, 2, 0);
    // A condition of the special ranges whose skill row names a motion holds the character in
    // that motion while it lasts.
    if (const CDataTable* skills = g_DataTableRegistry.GetTable(kSkillTableId)) {
        for (int32_t i = 0; i < m_Conditions.GetCount(); ++i) {
            const S_CONDITION* condition = m_Conditions.GetEntry(i);
            const int32_t skillId = condition->nSkillId;
            // Both ranges exclude their ends: 20001 to 20999 and 25001 to 25999 qualify, 20000 and
            // 21000 do not.
            if (!((skillId > 20000 && skillId < 21000) || (skillId > 25000 && skillId < 26000)))
                continue;
            // The lookup below passes the address of a single integer as the key, so a table with
            // more key columns would read past it.
            if (skills->GetKeyColumnCount() != 1)
                break;
            const CTableRowRef row = skills->FindRow(&skillId);
            const int32_t index = row.IsValid() ? row.GetInt(4) : 0;
            if (index == 0)
                continue;
            const S_ACTION_MOTION motion = GetActionMotion(index);
            return controller->Play(motion.nGroup, motion.nId, 2, 0);
        }
    }
    controller->PlayIdle();
    return 1;
}
