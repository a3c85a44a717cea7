// CSkillSlotController: arranging the slot set by drag and drop, the bag items that cast a skill,
// and the replies of the slot requests.
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotSource.h"

#include <string>

namespace {

// Each request is sent together with the id its reply comes back under, for example 0x7006 with
// 0x60011. The cases of OnReply spell these reply ids as plain numbers, so a changed id must be
// changed there too.
constexpr int32_t kRequestPut = 0x7006;
constexpr int32_t kRequestClear = 0x7007;
constexpr int32_t kRequestMove = 0x700B;
constexpr int32_t kReplyPut = 0x60011;
constexpr int32_t kReplyClear = 0x60012;
constexpr int32_t kReplyMove = 0x60015;
constexpr int32_t kRequestBagUse = 0x3806;
constexpr int32_t kReplyBagUse = 0x60016;

constexpr int32_t kBindingSetIndex = 0x110000;
constexpr int32_t kBindingRefreshCells = 0x11001E;
constexpr int32_t kBindingTotal = 0x110020;

constexpr int32_t kSoundUse = 101;
constexpr int32_t kSoundPut = 123;
constexpr int32_t kSoundClear = 149;
constexpr int32_t kSoundBagUse = 126;
constexpr int32_t kTextPut = 1235;
constexpr int32_t kTextClear = 1236;
constexpr int32_t kTextFirstLevel = 1179;
constexpr int32_t kPlayerStateUse = 6;
// Inclusive: FindItemSkill accepts bag slots 0 to 70.
constexpr int32_t kLastBagSlot = 70;
constexpr int32_t kItemKindSelf = 57;

bool IsSkillEntryDrag(int32_t kind)
{
    return kind == 12 || kind == 13;
}

bool IsPositionDrag(int32_t kind)
{
    return kind == 14 || kind == 15;
}

// The two rows are positions 0-9 and 10-14. Positions 10 and 14 both fail the test against 10, so
// they match; 3 and 12 differ. Moves are limited to one row, which keeps passive skills out of 0-9
// and the others out of 10-14.
bool SameRow(int a, int b)
{
    return (a < CSkillSlotController::kMainCount) == (b < CSkillSlotController::kMainCount);
}

bool IsPassive(const CSkillRecord& record)
{
    return record.GetMainRow().IsFlagCol5();
}

} // namespace

// Skill and level must both match, so another level of a slotted skill counts as not slotted. An
// empty position reads as skill 0, so a caller that looks for a real skill must rule out id 0
// first.
int CSkillSlotController::FindSlotted(uint32_t skillId, uint8_t level) const
{
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    for (int p = 0; p < kPositionCount; ++p)
        if (source.GetSetSkillId(p) == skillId && source.GetSetSkillLevel(p) == level)
            return p;
    return -1;
}

// Shows the dropped skill before the server has answered. The preview value is -1 when the skill
// book or the record is missing. Both flags stay set until the put or move reply clears them in
// OnReply. The position indexes the arrays unchecked, so callers pass 0-14.
void CSkillSlotController::ShowPreview(int position, uint32_t skillId, uint8_t /*level*/)
{
    CSkillBook* book = GetSkillSlotControllerSource().GetSkillBook();
    const CSkillRecord* record = book != nullptr ? book->FindSkill(skillId) : nullptr;
    m_anPreview[position] = record != nullptr ? record->GetMainRow().GetInt(2) : -1;
    m_abFlags[position] |= kFlagPreview | kFlagChangePending;
    NotifyPosition(position);
}

// Turns the held drag into one request: a skill entry not yet slotted is put, a slotted one is
// moved, and a dragged position is moved. The set itself is not changed here; flags and previews
// bridge the time until the reply. While m_nWaiting is set a drop is ignored, so a second change
// cannot overlap the first.
void CSkillSlotController::DropOn(int position, const S_BINDING_ENTRY& /*entry*/)
{
    if (m_nWaiting || position < 0 || position >= kPositionCount)
        return;
    int32_t kind = 0;
    int32_t value = 0;
    GetDrag(kind, value);
    if (IsSkillEntryDrag(kind)) {
        // The drag value packs the level into the top byte and the skill id into the lower 24
        // bits: 0x030004D2 is skill 1234 at level 3. The unsigned cast before the shift keeps
        // levels of 128 and above from being sign-extended.
        const uint32_t skillId = static_cast<uint32_t>(value) & 0xFFFFFFu;
        const uint8_t level = static_cast<uint8_t>(static_cast<uint32_t>(value) >> 24);
        CSkillBook* book = GetSkillSlotControllerSource().GetSkillBook();
        const CSkillRecord* record = book != nullptr ? book->FindSkill(skillId) : nullptr;
        const int from = FindSlotted(skillId, level);
        if (from < 0) {
            // A passive skill belongs in 10-14, every other skill in 0-9.
            if (record == nullptr || IsPassive(*record) != (position >= kMainCount))
                return;
            ShowPreview(position, skillId, level);
            EndDrag();
            const int32_t params[3] = {static_cast<int32_t>(skillId), level, position};
            SendRequest(kRequestPut, kReplyPut, params, 3);
            m_nWaiting = 1;
            return;
        }
        // Dropped on the position that already holds it: the drag ends and nothing is sent.
        if (from == position) {
            EndDrag();
            return;
        }
        if (!SameRow(from, position))
            return;
        ShowPreview(position, skillId, level);
        // The old position is marked as changing but gets no preview, since its final content is
        // known once the move is answered.
        m_abFlags[from] |= kFlagChangePending;
        NotifyPosition(from);
        EndDrag();
        const int32_t params[2] = {from, position};
        SendRequest(kRequestMove, kReplyMove, params, 2);
        m_nWaiting = 1;
        return;
    }
    if (IsPositionDrag(kind)) {
        const int from = value;
        // A dragged value that names no position ends the drag. A position that no longer holds a
        // skill is moved all the same: the server answers for it.
        if (from < 0 || from >= kPositionCount) {
            EndDrag();
            return;
        }
        if (from == position || !SameRow(from, position))
            return;
        const int32_t preview = m_anPreview[from];
        m_anPreview[from] = m_anPreview[position];
        m_anPreview[position] = preview;
        // Both ends show a preview, because a move can exchange two filled positions. The move
        // reply names both positions and clears these flags on each.
        m_abFlags[from] |= kFlagPreview | kFlagChangePending;
        m_abFlags[position] |= kFlagPreview | kFlagChangePending;
        NotifyPosition(from);
        NotifyPosition(position);
        EndDrag();
        const int32_t params[2] = {from, position};
        SendRequest(kRequestMove, kReplyMove, params, 2);
        m_nWaiting = 1;
    }
}

// Empties one position by request. The skill stays in the set until the server agrees, so the
// position is just marked as changing and no preview is drawn. An empty position returns early, as
// there is nothing to clear.
void CSkillSlotController::ClearPosition(int position)
{
    if (m_nWaiting || position < 0 || position >= kPositionCount)
        return;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    const uint32_t skillId = source.GetSetSkillId(position);
    if (skillId == 0)
        return;
    m_abFlags[position] |= kFlagChangePending;
    NotifyPosition(position);
    int32_t kind = 0;
    int32_t value = 0;
    GetDrag(kind, value);
    if (kind != 0)
        EndDrag();
    // The request names skill, level and position, the same three values in the same order as a
    // put.
    const int32_t params[3] = {static_cast<int32_t>(skillId), source.GetSetSkillLevel(position), position};
    SendRequest(kRequestClear, kReplyClear, params, 3);
    m_nWaiting = 1;
}

// Puts a skill into the lowest free position of its own row: with 0-2 taken, an active skill goes
// to 3, while a passive one starts looking at 10. A skill already slotted at this level is left
// alone, and a full row ends the loop with nothing sent.
void CSkillSlotController::AddToFreePosition(uint32_t skillId, uint8_t level)
{
    if (m_nWaiting || skillId == 0 || FindSlotted(skillId, level) >= 0)
        return;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    CSkillBook* book = source.GetSkillBook();
    const CSkillRecord* record = book != nullptr ? book->FindSkill(skillId) : nullptr;
    if (record == nullptr)
        return;
    const bool passive = IsPassive(*record);
    const int first = passive ? kMainCount : 0;
    const int last = passive ? kPositionCount - 1 : kMainCount - 1;
    for (int p = first; p <= last; ++p) {
        if (source.GetSetSkillId(p) != 0)
            continue;
        ShowPreview(p, skillId, level);
        const int32_t params[3] = {static_cast<int32_t>(skillId), level, p};
        SendRequest(kRequestPut, kReplyPut, params, 3);
        m_nWaiting = 1;
        return;
    }
}

// ---------------------------------------------------------------- replies

void CSkillSlotController::OnReply(const S_TASK_MESSAGE& msg)
{
    // Word 6 of the payload holds the result in each case handled here; 1 is success and other
    // values are passed on as error codes.
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    const bool success = result == 1;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    switch (msg.nSubId) {
    case 0x6000D:
    case 0x6000E:
    case 0x6000F: {
        m_nWaiting = 0;
        const int position = static_cast<int32_t>(msg.anParam[0]);
        // The position comes from the message, so it is range-checked before it indexes the flags.
        if (position >= 0 && position < kPositionCount)
            m_abFlags[position] &= static_cast<uint8_t>(~(kFlagUseSent | kFlagChangePending));
        NotifyPositions(0, kPositionCount - 1);
        if (success) {
            PlayUISound(kSoundUse, true);
            S_SKILL_SLOT_ACTOR own;
            S_SKILL_REF skill;
            // The cast gauge starts when the own actor still has cast time left; a skill that
            // takes effect at once gets the sound alone. Positions 10-14 start no cast.
            if (source.GetOwnActor(own) && own.fCastRemaining > 0.0f && GetPositionSkill(position, skill) &&
                position < kMainCount) {
                SetFlagOn(position, kFlagCast, 0, kMainCount - 1);
                ShowCast(static_cast<int32_t>(skill.nSkillId), 0);
            }
        } else {
            // A refused use must also take the player out of the use state, but another state
            // entered in the meantime is left as it is.
            if (source.GetPlayerState() == kPlayerStateUse)
                source.EndPlayerUseState();
            ShowResultError(result, position);
        }
        return;
    }
    // A stop-cast reply leaves m_nWaiting alone. On refusal the cast stays shown and the error is
    // reported.
    case 0x60010:
        if (success)
            EndCast(false, true);
        else
            ShowResultError(result, 0);
        return;
    case 0x60011:
    case 0x60012: {
        m_nWaiting = 0;
        const bool put = msg.nSubId == 0x60011;
        // Both replies carry (skill, position, level).
        const uint32_t skillId = static_cast<uint32_t>(msg.anParam[0]);
        const int position = static_cast<int32_t>(msg.anParam[1]);
        const uint8_t level = static_cast<uint8_t>(msg.anParam[2]);
        if (position >= 0 && position < kPositionCount) {
            // Done for success and failure alike: after a refused put the position goes back to
            // showing what the set really holds.
            m_abFlags[position] &= static_cast<uint8_t>(~(kFlagChangePending | kFlagPreview));
            NotifyPosition(position);
        }
        if (!success) {
            ShowResultError(result, 0);
            return;
        }
        PlayUISound(put ? kSoundPut : kSoundClear, true);
        Notify(kBindingRefreshCells, 0);
        Notify(kBindingTotal, 0);
        CSkillBook* book = source.GetSkillBook();
        if (const CSkillRecord* record = book != nullptr ? book->FindSkill(skillId) : nullptr) {
            std::wstring name;
            record->GetNameText(name);
            // Level texts are consecutive from 1179, so level 3 takes text 1181. Level 0 would
            // reach the text before the first one and is skipped, as are passive skills, which are
            // named without a level. The separate buffer is needed because the format reads from
            // name while it writes.
            if (!IsPassive(*record) && level != 0) {
                wchar_t withLevel[256];
                FormatText(withLevel, 256, GetText3(kTextFirstLevel + level - 1), name.c_str());
                name = withLevel;
            }
            wchar_t out[512];
            FormatText(out, 512, GetText3(put ? kTextPut : kTextClear), name.c_str());
            ShowInfo(out, 1);
        }
        return;
    }
    // This reply concerns the whole set and names no position, so the pending mark goes from all
    // fifteen. The set index, cells and total are read again on success, as the shown set may then
    // be a different one.
    case 0x60013:
        m_nWaiting = 0;
        for (int p = 0; p < kPositionCount; ++p)
            m_abFlags[p] &= static_cast<uint8_t>(~kFlagChangePending);
        NotifyPositions(0, kPositionCount - 1);
        if (success) {
            Notify(kBindingSetIndex, 0);
            Notify(kBindingRefreshCells, 0);
            Notify(kBindingTotal, 0);
        } else {
            ShowResultError(result, 0);
        }
        return;
    case 0x60015: {
        m_nWaiting = 0;
        // Words 0 and 1 are the two ends of the move, in the order they were sent.
        for (int i = 0; i < 2; ++i) {
            const int position = static_cast<int32_t>(msg.anParam[i]);
            if (position >= 0 && position < kPositionCount) {
                m_abFlags[position] &= static_cast<uint8_t>(~(kFlagChangePending | kFlagPreview));
                NotifyPosition(position);
            }
        }
        if (success)
            PlayUISound(kSoundPut, true);
        else
            ShowResultError(result, 0);
        return;
    }
    case 0x60016: {
        m_nWaiting = 0;
        const int32_t bagSlot = static_cast<int32_t>(msg.anParam[0]);
        ISkillSlotNeighbours& neighbours = GetSkillSlotNeighbours();
        // The in-use mark set by SendBagUse comes off before the result is tested, so a refused
        // item becomes available again.
        neighbours.ClearSlotInUse(bagSlot);
        if (!success) {
            // These three results end the use without an error message.
            if (result != 2033 && result != 2044 && result != 2047)
                neighbours.ShowResultError(result);
            return;
        }
        PlayUISound(kSoundBagUse, true);
        S_SKILL_SLOT_ACTOR own;
        const int32_t skillId = static_cast<int32_t>(msg.anParam[2]);
        CSkillBook* book = source.GetSkillBook();
        // With a known skill the item's cast is shown and the slot is handed over as pending.
        // Otherwise no cast follows, so the slot is refreshed and the quick items are recounted
        // right away.
        if (source.GetOwnActor(own) && skillId != 0 && book != nullptr &&
            book->FindSkill(static_cast<uint32_t>(skillId)) != nullptr) {
            ShowCast(skillId, 1);
            neighbours.SetPendingSlot(bagSlot);
        } else {
            neighbours.RefreshSlot(bagSlot);
            neighbours.RecountQuickItems();
        }
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------- bag items with a skill

void CSkillSlotController::SendBagUse(int32_t bagSlot, int32_t targetId)
{
    GetSkillSlotNeighbours().MarkSlotInUse(bagSlot);
    const int32_t params[2] = {bagSlot, targetId};
    SendRequest(kRequestBagUse, kReplyBagUse, params, 2);
    m_nWaiting = 1;
}

void CSkillSlotController::UseBagOnSelf(int32_t bagSlot)
{
    S_SKILL_SLOT_ACTOR own;
    GetSkillSlotControllerSource().GetOwnActor(own);
    SendBagUse(bagSlot, own.nId);
}

// Enters target picking for a bag item and records what the pick is for, so that the item can be
// used once a target is chosen. The record must not be null, which ITEM_SKILL_FOUND guarantees.
void CSkillSlotController::BagPick(int32_t bagSlot, const S_SKILL_REF& skill, int32_t mode, float range)
{
    const int32_t icon = skill.pRecord->GetLevelRowOrBase(skill.nLevel).GetInt(4);
    CUIMode& uiMode = CUIMode::Get();
    uiMode.SetArgs(icon, 0.0f, range, 0.0f);
    uiMode.Set(static_cast<uint16_t>(mode), true);
    m_nPendingValue = bagSlot;
    m_nPendingKind = kPendingBag;
    m_nPendingSkill = static_cast<int32_t>(skill.nSkillId);
    m_nPendingIcon = icon;
    m_nPendingMode = mode;
    // The pending fields hold one pick at a time, so a pick begun from a skill slot loses its flag
    // when the bag item takes over.
    ClearFlag(kFlagPick, 0, kMainCount - 1);
    // The target kind and range are passed on for UI_MODE_TARGET_1; picks in UI_MODE_TARGET_2 are
    // started with range 0 and need neither.
    if (mode == UI_MODE_TARGET_1)
        GetSkillSlotControllerSource().SetPendingTargetAction(skill.pRecord->GetMainRow().GetByteCol6(), range);
}

// The skill reference is complete on ITEM_SKILL_FOUND alone. A self use returns before it is
// written, and a failed lookup can leave it with a null record, so callers test the result first.
CSkillSlotController::EItemSkill CSkillSlotController::FindItemSkill(int32_t bagSlot, int32_t skillId, int32_t level,
                                                                   S_SKILL_REF& skill)
{
    if (m_nWaiting || bagSlot < 0 || bagSlot > kLastBagSlot || !CanAct())
        return ITEM_SKILL_NONE;
    int32_t kindWord = 0;
    if (!GetSkillSlotNeighbours().GetBagItem(bagSlot, kindWord))
        return ITEM_SKILL_NONE;
    if (kindWord == kItemKindSelf || skillId == 0)
        return ITEM_SKILL_SELF;
    CSkillBook* book = GetSkillSlotControllerSource().GetSkillBook();
    skill.nSkillId = static_cast<uint32_t>(skillId);
    skill.nLevel = static_cast<uint8_t>(level);
    skill.pRecord = book != nullptr ? book->FindSkill(skill.nSkillId) : nullptr;
    if (skill.pRecord == nullptr || !skill.pRecord->GetLevelRowOrBase(skill.nLevel).IsValid())
        return ITEM_SKILL_NONE;
    return ITEM_SKILL_FOUND;
}

// Uses the item against the current target where the skill's target kind allows it, and otherwise
// asks for a pick. The UI mode is cancelled after FindItemSkill has accepted, so a refused use
// does not disturb a pick in progress.
void CSkillSlotController::UseItemSkill(int32_t bagSlot, int32_t skillId, int32_t level)
{
    S_SKILL_REF skill;
    const EItemSkill found = FindItemSkill(bagSlot, skillId, level, skill);
    if (found == ITEM_SKILL_NONE)
        return;
    if (found == ITEM_SKILL_SELF) {
        CUIMode::Get().Cancel();
        UseBagOnSelf(bagSlot);
        return;
    }
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    CUIMode::Get().Cancel();
    S_SKILL_SLOT_ACTOR own;
    source.GetOwnActor(own);
    const int32_t target = source.GetCurrentTarget();
    const float range = skill.pRecord->GetCol1WithBonus();
    // Starts the approach without sending the bag use. m_nApproachPosition holds the bag slot
    // here, not a slot position, so it can exceed 14. Mode 4 is used for the own character and
    // mode 3 for another target; the message carries that choice as 1 or 0.
    auto walk = [&](int32_t mode) {
        m_nApproachPosition = bagSlot;
        m_nApproachMode = mode;
        const TaskPayloadWord rangeWord = FloatToPayload(range);
        S_TASK_MESSAGE msg(kTaskPlayerControl, TASK_KIND_DATA, 8, skillId, level, mode == 4 ? 1 : 0, 1,
                                       rangeWord);
        SendTaskMessage(msg);
    };
    switch (skill.pRecord->GetMainRow().GetByteCol6()) {
    case 1:
        // A self skill whose level value is above 0 goes through the player control; otherwise the
        // item is used at once.
        if (skill.pRecord->GetLevelRowOrBase(skill.nLevel).GetInt(1) > 0)
            walk(4);
        else
            UseBagOnSelf(bagSlot);
        break;
    case 4:
        BagPick(bagSlot, skill, UI_MODE_TARGET_2, 0.0f);
        break;
    // Kind 2 accepts oneself or a target that is not hostile. With no target or a hostile one the
    // player has to pick.
    case 2:
        if (target == 0)
            BagPick(bagSlot, skill, UI_MODE_TARGET_1, range);
        else if (target == own.nId)
            walk(4);
        else if (!source.IsHostile(target))
            walk(3);
        else
            BagPick(bagSlot, skill, UI_MODE_TARGET_1, range);
        break;
    // The reverse of kind 2: a hostile target other than oneself is approached, anything else
    // leads to a pick.
    case 3:
        if (target != 0 && target != own.nId && source.IsHostile(target))
            walk(3);
        else
            BagPick(bagSlot, skill, UI_MODE_TARGET_1, range);
        break;
    // Any current target will do, hostile or not.
    case 5:
        if (target != 0)
            walk(3);
        else
            BagPick(bagSlot, skill, UI_MODE_TARGET_1, range);
        break;
    default:
        break;
    }
}

// Unlike UseItemSkill, this ignores the current target and does not walk: kind 1 is used on
// oneself, kind 4 picks in UI_MODE_TARGET_2, and every other kind picks a target within the
// skill's range.
void CSkillSlotController::BeginItemSkillTargeting(int32_t bagSlot, int32_t skillId, int32_t level)
{
    S_SKILL_REF skill;
    const EItemSkill found = FindItemSkill(bagSlot, skillId, level, skill);
    if (found == ITEM_SKILL_NONE)
        return;
    if (found == ITEM_SKILL_SELF) {
        UseBagOnSelf(bagSlot);
        return;
    }
    const int32_t kind = skill.pRecord->GetMainRow().GetByteCol6();
    if (kind == 1)
        UseBagOnSelf(bagSlot);
    else if (kind == 4)
        BagPick(bagSlot, skill, UI_MODE_TARGET_2, 0.0f);
    else
        BagPick(bagSlot, skill, UI_MODE_TARGET_1, skill.pRecord->GetCol1WithBonus());
}
