/*
 * Turns slot presses, target picks and bus events into use requests to the server, and refreshes
 * the bound controls as the slot state changes. Messages enter through OnCommand and control
 * events through OnBoundControl; Notify carries state back out to the controls. A press goes
 * through UseMain, which either approaches the target (WalkIntoRange, later OnApproachReached) or
 * asks for one (StartPick, later OnTargetChosen), and both ways end in SendUse. The approach and
 * pending fields remember the slot between those steps, and m_nWaiting, set once a use is sent,
 * holds back further ordinary uses.
 */
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotSource.h"

#include <string>

namespace {

constexpr int32_t kBindingSetIndex = 0x110000;
// A position's binding is this value plus the position, so position 3 is notified as 0x110004.
constexpr int32_t kBindingFirstPosition = 0x110001;
constexpr int32_t kBindingFirstKey = 0x110010;   // the main slots' key labels, 0x110010-0x110019
constexpr int32_t kBindingLastSlotCode = 0x11001A; // the last binding that fills type code 26 only
constexpr int32_t kBindingCastGauge = 0x11001B;
constexpr int32_t kBindingCastName = 0x11001C;
constexpr int32_t kBindingCastShown = 0x11001D;
constexpr int32_t kBindingRefreshCells = 0x11001E;
constexpr int32_t kBindingClearSelection = 0x11001F;
constexpr int32_t kBindingTotal = 0x110020;
constexpr int32_t kBindingTargetActionList = 0x03000C;

// The event -> command subscriptions, in their order.
struct S_SLOT_SUBSCRIPTION {
    S_EVENT_ID event;
    int32_t nCommand;
};
// Each number becomes the sub id of the message that OnCommand receives. 0x60002, 0x60003, 0x6000A
// and 0x6000B have no case of their own there and pass on to OnListCommand.
constexpr S_SLOT_SUBSCRIPTION kSubscriptions[] = {
    {kEventSkillUse13, 0x60002},         {kEventSkillUse14, 0x60003},
    {kEventSkillLearned, 0x60004},       {kEventSkillForgotten, 0x60005},
    {kEventSkillActionChanged, 0x60006}, {kEventSkillActionEnded, 0x60007},
    {kEventSkillNoticeValue, 0x60008},   {kEventSkillNotice74, 0x60009},
    {kEventSkillBookArrived, 0x6000A},   {kEventSkillBookChanged, 0x6000B},
};

// Requests and their replies.
constexpr int32_t kRequestUse = 0x7002;
constexpr int32_t kRequestUseAt = 0x7003;
constexpr int32_t kRequestStop = 0x7005;
constexpr int32_t kReplyUse = 0x6000D;
constexpr int32_t kReplyUseAt = 0x6000E;
constexpr int32_t kReplyStop = 0x60010;
constexpr int32_t kRequestBagUse = 0x3806;
constexpr int32_t kReplyBagUse = 0x60016;

// Target kinds of a skill (byte column 6 of its main row).
constexpr int32_t kTargetSelf = 1;
constexpr int32_t kTargetFriendly = 2;
constexpr int32_t kTargetHostile = 3;
constexpr int32_t kTargetArea = 4;
constexpr int32_t kTargetAny = 5;

// What to do on arrival.
constexpr int32_t kApproachUseAt = 1;
// In the two bag modes m_nApproachPosition is handed to SendBagUse and so holds a bag slot, not a
// skill slot position.
constexpr int32_t kApproachBagAt = 3;
constexpr int32_t kApproachBagSelf = 4;
constexpr int32_t kApproachUse = 5;

constexpr int32_t kPlayerStateUse = 6;
constexpr int32_t kPlayerCommandApproach = 8;
constexpr int32_t kHudPickUnit = 0x5004C;
constexpr int32_t kHudPickArea = 0x5004B;
constexpr int32_t kHudShowEntry = 0x50084;
constexpr int32_t kNoticeType = 11;
constexpr int32_t kSoundUse = 101;
constexpr int32_t kSoundLearned = 122;
constexpr int32_t kLastBagSlot = 70;
constexpr int32_t kNoticeEntries = 10;

constexpr int32_t kTextRecast = 252;
constexpr int32_t kTextNoTarget = 253;
constexpr int32_t kTextLearned = 475;
constexpr int32_t kTextFirstLevel = 1179;
constexpr int32_t kTextSkillName = 2827;

// Both ends count: 10001 and 11000 are inside, 10000 and 11001 are not. EndCast takes its usable
// or cooldown step for these ids only.
bool IsFormationSkill(int32_t id)
{
    return id >= 10001 && id <= 11000;
}

int32_t TargetKind(const CSkillRecord& record)
{
    return record.GetMainRow().GetByteCol6();
}

float SkillRange(const CSkillRecord& record)
{
    return record.GetCol1WithBonus();
}

void SendTo(S_TASK_MESSAGE msg)
{
    SendTaskMessage(msg);
}

// The control a binding entry came from: its values 0 and 1 hold the control's pair.
CUIElement* FindFiringControl(const CUIElement::S_BINDING_ENTRY& entry)
{
    return dynamic_cast<CUIElement*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
}

// Asks for both the type code and the class: a control with the right code but another class gives
// null, as does a null control, so one test of the result is enough.
template <class T>
T* As(CUIElement* control, int32_t typeCode)
{
    return control != nullptr && control->GetTypeCode() == typeCode ? dynamic_cast<T*>(control) : nullptr;
}

// The skill's name formatted into its level text; a level of 0 has no level text.
std::wstring NameWithLevel(const CSkillRecord& record, uint8_t level)
{
    std::wstring name;
    record.GetNameText(name);
    if (level == 0)
        return name;
    wchar_t out[256];
    // The level texts start at 1179 for level 1, so level 5 uses text 1183. Level 0 would point at
    // the text before the first, which is why it returned above.
    FormatText(out, 256, GetText3(kTextFirstLevel + level - 1), name.c_str());
    return out;
}

} // namespace

CSkillSlotController::CSkillSlotController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
    Reset();
}

// Goes back to idle: no reply awaited, no pick, no approach and no cast. Positions are reset to -1
// because 0 is a real slot. The flags are zeroed directly and not through SetFlagOn, so this loop
// notifies no control.
void CSkillSlotController::Reset()
{
    m_nWaiting = 0;
    for (int p = 0; p < kPositionCount; ++p) {
        m_abFlags[p] = 0;
        m_anPreview[p] = 0;
    }
    m_nPendingValue = -1;
    m_nPendingKind = kPendingNone;
    m_nPendingMode = 0;
    m_nPendingIcon = 0;
    m_nApproachPosition = -1;
    m_nApproachMode = 0;
    m_nCastSkill = 0;
    m_nCastFromItem = 0;
    ResetLists();
}

void CSkillSlotController::SubscribeEvents()
{
    for (const S_SLOT_SUBSCRIPTION& s : kSubscriptions)
        g_EventBus.Subscribe(s.event, S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, s.nCommand), 1);
}

// Reset has to run before RebuildLists, because it ends by resetting the lists that RebuildLists
// then fills.
void CSkillSlotController::Activate()
{
    CUIController::Activate();
    Reset();
    RebuildLists();
}

// A position outside the slots reads as having no flags, so callers need no range check of their
// own.
uint8_t CSkillSlotController::GetSlotFlags(int position) const
{
    return position >= 0 && position < kPositionCount ? m_abFlags[position] : 0;
}

int32_t CSkillSlotController::GetPreviewIcon(int position) const
{
    return position >= 0 && position < kPositionCount ? m_anPreview[position] : 0;
}

void CSkillSlotController::GetDrag(int32_t& kind, int32_t& value) const
{
    const S_UI_DRAG_INFO drag = g_UIManager.GetDragInfo();
    kind = drag.nKind;
    value = drag.nValue;
}

void CSkillSlotController::EndDrag()
{
    g_UIManager.CancelDrag();
}

// ---------------------------------------------------------------- requests and messages

void CSkillSlotController::SendRequest(int32_t request, int32_t reply, const int32_t* params, int32_t count)
{
    // The router reads the block during the call, so it may live on this stack.
    const CRequestBlock block = CRequestBlock().AddWords(params, count);
    // The message names this controller's own address and the reply number, so the answer comes
    // back to OnCommand under that number, for example 0x6000D after a plain use, and goes on to
    // OnReply.
    SendTo(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, request, kTaskSkillSlots.nClassCode, kTaskSkillSlots.nId,
                          reply, 1, RequestBlockWord(&block), 0, 0));
}

void CSkillSlotController::ShowErrorText(int textId, int kind)
{
    ShowError(GetText3(textId), kind);
}

// Code 1 shows nothing. Code 2827 is the one text that takes a skill name, read from the given
// position and left blank when that position is empty; other codes show their text unchanged.
void CSkillSlotController::ShowResultError(int32_t code, int position)
{
    if (code == 1)
        return;
    if (code == kTextSkillName) {
        std::wstring name;
        S_SKILL_REF skill;
        if (GetPositionSkill(position, skill))
            skill.pRecord->GetNameText(name);
        wchar_t out[512];
        FormatText(out, 512, GetIndexedText(kTextSkillName), name.c_str());
        ShowError(out, GetIndexedKind(kTextSkillName));
        return;
    }
    ShowError(GetIndexedText(code), GetIndexedKind(code));
}

// ---------------------------------------------------------------- positions

bool CSkillSlotController::GetPositionSkill(int position, S_SKILL_REF& out) const
{
    // A position out of range returns before out is written, so out must not be read after this
    // false result.
    if (position < 0 || position >= kPositionCount)
        return false;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    out.nSkillId = source.GetSetSkillId(position);
    out.nLevel = source.GetSetSkillLevel(position);
    CSkillBook* book = source.GetSkillBook();
    // A true result means only that the position holds a skill id. The record stays null when
    // there is no book or the book does not know the id, so test pRecord before using it.
    out.pRecord = book != nullptr && out.nSkillId != 0 ? book->FindSkill(out.nSkillId) : nullptr;
    return out.nSkillId != 0;
}

void CSkillSlotController::NotifyPosition(int position)
{
    if (position >= 0 && position < kPositionCount)
        Notify(kBindingFirstPosition + position, 0);
}

void CSkillSlotController::NotifyPositions(int first, int last)
{
    for (int p = first; p <= last; ++p)
        NotifyPosition(p);
}

// Makes position the only one from first to last that carries the flag, and notifies just those
// whose flags really changed. With slot 5 marked, moving the mark to slot 2 over 0 to 9 notifies 2
// and 5 only. Other flags of the same slots stay. The bounds are not checked here and must lie
// inside the flag array.
void CSkillSlotController::SetFlagOn(int position, uint8_t flag, int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const uint8_t before = m_abFlags[p];
        if (p == position)
            m_abFlags[p] |= flag;
        else
            m_abFlags[p] &= static_cast<uint8_t>(~flag);
        if (m_abFlags[p] != before)
            NotifyPosition(p);
    }
}

void CSkillSlotController::ClearFlag(uint8_t flag, int first, int last)
{
    // No position equals -1, so the loop takes the clearing branch for the whole range.
    SetFlagOn(-1, flag, first, last);
}

// ---------------------------------------------------------------- use

bool CSkillSlotController::CanAct()
{
    S_SKILL_SLOT_ACTOR own;
    // Without an own actor the answer is no, and no error is shown.
    if (!GetSkillSlotControllerSource().GetOwnActor(own))
        return false;
    // Only the first matching reason is shown. A player with the 0x8000 state bit and
    // bCondition20000 both set gets error 2803, not 433.
    int error = 0;
    if ((own.nStateWord & 0x8000u) != 0 || own.bControllerLocked)
        error = 2803;
    else if (own.bCondition25000)
        error = 434;
    else if (own.bCondition20000)
        error = 433;
    if (error == 0)
        return true;
    ShowError(GetIndexedText(error), GetIndexedKind(error));
    return false;
}

// True means that the skill's level is barred and the error has already been shown, so callers
// just return. The bits are tested in the order 0x04, 0x01, 0x10: flags of 0x11 give error 2810,
// not 2809. The record must not be null.
bool CSkillSlotController::LevelFlagError(const S_SKILL_REF& skill)
{
    const uint8_t flags = static_cast<uint8_t>(skill.pRecord->GetLevelEntry(skill.nLevel).nWord5);
    int error = 0;
    if (flags & 0x04)
        error = 2806;
    else if (flags & 0x01)
        error = 2810;
    else if (flags & 0x10)
        error = 2809;
    if (error == 0)
        return false;
    ShowError(GetIndexedText(error), GetIndexedKind(error));
    return true;
}

// Starts the use of a main slot. With offcast set the current target is ignored and UseOffcast
// takes over; otherwise the skill's target kind and the current target decide between approaching
// at once and asking for a pick.
void CSkillSlotController::UseMain(int position, bool offcast)
{
    S_SKILL_REF skill;
    // CanAct stands last because it shows an error when it refuses: pressing an empty slot stays
    // silent.
    if (position < 0 || position >= kMainCount || !GetPositionSkill(position, skill) || !CanAct())
        return;
    // The running mode is cancelled before the record and recast tests, so a press that ends in
    // the recast error has still ended an earlier pick.
    CUIMode::Get().Cancel();
    if (skill.pRecord == nullptr || !skill.pRecord->GetLevelRowOrBase(skill.nLevel).IsValid())
        return;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    S_SKILL_SLOT_ACTOR own;
    source.GetOwnActor(own);
    if (own.fRecast > 0.0f) {
        ShowErrorText(kTextRecast, 1);
        return;
    }
    // This branch leaves before the m_nWaiting test, which applies only to the ordinary use below.
    if (offcast) {
        UseOffcast(position);
        return;
    }
    if (m_nWaiting)
        return;
    const int32_t target = source.GetCurrentTarget();
    const bool hasTarget = target != 0;
    // The player counts as friendly to itself without IsHostile being asked; with no target at all
    // the value is false.
    const bool friendly = hasTarget && (target == own.nId || !source.IsHostile(target));
    switch (TargetKind(*skill.pRecord)) {
    case kTargetSelf:
        // The own id as target sets the self word of the approach message. On arrival kApproachUse
        // then sends the request without a target id.
        WalkIntoRange(position, skill, kApproachUse, own.nId);
        break;
    case kTargetArea:
        StartPick(position, skill, UI_MODE_TARGET_2);
        break;
    case kTargetFriendly:
        // A hostile or missing current target is no error for a friendly skill: the player is
        // asked to pick another one. The hostile case below works the same way the other way
        // round.
        if (friendly)
            WalkIntoRange(position, skill, kApproachUseAt, target);
        else
            StartPick(position, skill, UI_MODE_TARGET_1);
        break;
    case kTargetHostile:
        if (hasTarget && target != own.nId && source.IsHostile(target))
            WalkIntoRange(position, skill, kApproachUseAt, target);
        else
            StartPick(position, skill, UI_MODE_TARGET_1);
        break;
    case kTargetAny:
        if (hasTarget)
            WalkIntoRange(position, skill, kApproachUseAt, target);
        else
            StartPick(position, skill, UI_MODE_TARGET_1);
        break;
    default:
        break;
    }
}

// Works without the current target: a self skill is sent at once with no approach, an area skill
// opens an area pick, and each other kind opens a unit pick.
void CSkillSlotController::UseOffcast(int position)
{
    S_SKILL_REF skill;
    if (!GetPositionSkill(position, skill) || skill.pRecord == nullptr)
        return;
    switch (TargetKind(*skill.pRecord)) {
    case kTargetSelf:
        SendUse(position, 0);
        break;
    case kTargetArea:
        StartPick(position, skill, UI_MODE_TARGET_2);
        break;
    default:
        StartPick(position, skill, UI_MODE_TARGET_1);
        break;
    }
}

// Asks the player control to bring the player within the skill's range and returns; the use
// request goes out only when OnApproachReached is called. A barred level or a blocked actor ends
// it with an error before any state is changed.
void CSkillSlotController::WalkIntoRange(int position, const S_SKILL_REF& skill, int32_t mode, int32_t targetId)
{
    if (LevelFlagError(skill))
        return;
    S_SKILL_SLOT_ACTOR own;
    GetSkillSlotControllerSource().GetOwnActor(own);
    if (own.bBlocked) {
        ShowError(GetIndexedText(2837), GetIndexedKind(2837));
        return;
    }
    // Position and mode are stored before the message goes out, so OnApproachReached finds them
    // even if arrival is reported during the call.
    m_nApproachPosition = position;
    m_nApproachMode = mode;
    // There is one approach at a time, so marking this slot also takes the mark off whichever slot
    // had it before.
    SetFlagOn(position, kFlagApproach, 0, kPositionCount - 1);
    const float range = SkillRange(*skill.pRecord);
    const TaskPayloadWord rangeWord = FloatToPayload(range);
    SendTo(S_TASK_MESSAGE(kTaskPlayerControl, TASK_KIND_DATA, kPlayerCommandApproach, static_cast<int32_t>(skill.nSkillId),
                          skill.nLevel, targetId == own.nId ? 1 : 0, 0, rangeWord));
}

// Opens a pick for the slot: a unit pick with UI_MODE_TARGET_1, an area pick with
// UI_MODE_TARGET_2. The choice is kept in the pending fields until OnTargetChosen reads them or
// CancelPendingAction drops them. A refused pick leaves an earlier one as it was, since both error
// checks come before the mode is touched.
void CSkillSlotController::StartPick(int position, const S_SKILL_REF& skill, int32_t mode)
{
    if (LevelFlagError(skill))
        return;
    S_SKILL_SLOT_ACTOR own;
    GetSkillSlotControllerSource().GetOwnActor(own);
    if (own.nStateWord & 0x8000u) {
        ShowError(GetIndexedText(2803), GetIndexedKind(2803));
        return;
    }
    // The mode changes first: leaving another pick's mode cancels that pick, not this one.
    const int32_t icon = skill.pRecord->GetLevelRowOrBase(skill.nLevel).GetInt(4);
    const float range = SkillRange(*skill.pRecord);
    CUIMode& uiMode = CUIMode::Get();
    uiMode.SetArgs(icon, 0.0f, range, 0.0f);
    uiMode.Set(static_cast<uint16_t>(mode), true);
    m_nPendingValue = position;
    m_nPendingKind = kPendingSlot;
    m_nPendingIcon = icon;
    m_nPendingMode = mode;
    SetFlagOn(position, kFlagPick, 0, kMainCount - 1);
    // Only a unit pick gives the source a target kind and a range; CancelPendingAction sets both
    // back to 0.
    if (mode == UI_MODE_TARGET_1)
        GetSkillSlotControllerSource().SetPendingTargetAction(TargetKind(*skill.pRecord), range);
    SendTo(S_TASK_MESSAGE(kTaskHudTargetPanel, TASK_KIND_DATA, mode == UI_MODE_TARGET_1 ? kHudPickUnit : kHudPickArea));
}

// Ends a pick of either kind, slot or bag. With none pending m_nPendingMode is 0 and the UI mode
// is left alone, so a use that never needed a pick can call this too. The main slots are all
// notified, whether or not their mark changed.
void CSkillSlotController::CancelPendingAction()
{
    if (m_nPendingMode != 0)
        CUIMode::Get().Clear(static_cast<uint16_t>(m_nPendingMode));
    GetSkillSlotControllerSource().SetPendingTargetAction(0, 0.0f);
    m_nPendingMode = 0;
    m_nPendingValue = -1;
    m_nPendingKind = kPendingNone;
    for (int p = 0; p < kMainCount; ++p) {
        m_abFlags[p] &= static_cast<uint8_t>(~kFlagPick);
        NotifyPosition(p);
    }
}

// A targetId of 0 means no target and sends request 0x7002 with the position alone; another id
// sends 0x7003 with position and target. Both then set the waiting flag, end a pending pick and
// mark the slot as sent.
void CSkillSlotController::SendUse(int position, int32_t targetId)
{
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    if (targetId != 0) {
        const int32_t params[2] = {position, targetId};
        SendRequest(kRequestUseAt, kReplyUseAt, params, 2);
        // The skill's target becomes the current target only when there was none; a target the
        // player already has is kept.
        if (source.GetCurrentTarget() == 0)
            source.SelectTarget(targetId);
    } else {
        const int32_t params[1] = {position};
        SendRequest(kRequestUse, kReplyUse, params, 1);
    }
    m_nWaiting = 1;
    CancelPendingAction();
    // The request has gone out by now; this check only keeps the flag write inside the array.
    if (position >= 0 && position < kPositionCount) {
        m_abFlags[position] |= kFlagUseSent;
        NotifyPosition(position);
    }
}

// Second half of WalkIntoRange: sends what the stored mode asks for. The caller's targetId matters
// only in the two modes that use on a target; a plain use sends none and a bag use on oneself
// sends the own id.
void CSkillSlotController::OnApproachReached(int32_t targetId)
{
    // The marks are cleared here without a notice. In the skill modes SendUse then notifies the
    // main slots through CancelPendingAction.
    for (int p = 0; p < kMainCount; ++p)
        m_abFlags[p] &= static_cast<uint8_t>(~kFlagApproach);
    S_SKILL_SLOT_ACTOR own;
    GetSkillSlotControllerSource().GetOwnActor(own);
    switch (m_nApproachMode) {
    case kApproachUseAt:
        SendUse(m_nApproachPosition, targetId);
        break;
    case kApproachUse:
        SendUse(m_nApproachPosition, 0);
        break;
    case kApproachBagAt:
        SendBagUse(m_nApproachPosition, targetId);
        break;
    case kApproachBagSelf:
        SendBagUse(m_nApproachPosition, own.nId);
        break;
    default:
        break;
    }
}

// Second half of StartPick, for slots and bag items alike. It works out how the chosen actor
// stands to the player and checks that against the skill's target kind. Choosing nobody (id 0)
// shows an error but leaves the pick open, so the player can choose again.
void CSkillSlotController::OnTargetChosen(int32_t targetId)
{
    // The picked id goes to the server as it is, even when that actor has left meanwhile: the
    // server answers for it.
    if (!CanAct())
        return;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    S_SKILL_SLOT_ACTOR own;
    source.GetOwnActor(own);
    // Id 0 is neither friendly nor hostile, and the player's own id is friendly whatever IsHostile
    // would say.
    const bool friendly = targetId != 0 && (targetId == own.nId || !source.IsHostile(targetId));
    const bool hostile = targetId != 0 && targetId != own.nId && source.IsHostile(targetId);
    if (m_nPendingKind == kPendingSlot) {
        // Copied to a local because CancelPendingAction below sets m_nPendingValue back to -1
        // before the position is used.
        const int position = m_nPendingValue;
        if (position < 0 || position >= kMainCount)
            return;
        if (targetId == 0) {
            ShowErrorText(kTextNoTarget, 2);
            return;
        }
        CancelPendingAction();
        if (m_nWaiting)
            return;
        // The slot may have been cleared while the pick ran: then the pick just ends.
        S_SKILL_REF skill;
        if (!GetPositionSkill(position, skill) || skill.pRecord == nullptr)
            return;
        // Tested again although UseMain did so before the pick: the recast time may have changed
        // while the player was choosing.
        if (own.fRecast > 0.0f) {
            ShowErrorText(kTextRecast, 1);
            return;
        }
        const int32_t kind = TargetKind(*skill.pRecord);
        bool accepted = false;
        // An area skill accepts no actor, so it falls through to the no-target error, while an
        // unknown kind returns without one. A friendly skill on a hostile actor also gets the
        // error, and the pick is already closed by then.
        switch (kind) {
        case kTargetFriendly: accepted = friendly; break;
        case kTargetHostile: accepted = hostile; break;
        case kTargetAny: accepted = true; break;
        case kTargetArea: break;
        default: return;
        }
        if (accepted)
            SendUse(position, targetId);
        else
            ShowErrorText(kTextNoTarget, 2);
        return;
    }
    if (m_nPendingKind == kPendingBag) {
        const int32_t bagSlot = m_nPendingValue;
        if (targetId == 0) {
            ShowErrorText(kTextNoTarget, 2);
            return;
        }
        // Here the bag pick stays open while a reply is awaited, whereas the slot branch above has
        // already closed its pick at this point.
        if (m_nWaiting)
            return;
        // The item's skill decides; an item that left its cell while the pick ran ends the pick.
        int32_t kindWord = 0;
        CSkillBook* book = source.GetSkillBook();
        const CSkillRecord* record = nullptr;
        // Bag slots 0 to 70 are accepted. GetBagItem only has to confirm that the cell holds an
        // item; kindWord is not read afterwards, and the skill comes from m_nPendingSkill.
        if (bagSlot >= 0 && bagSlot <= kLastBagSlot && GetSkillSlotNeighbours().GetBagItem(bagSlot, kindWord) &&
            book != nullptr)
            record = book->FindSkill(static_cast<uint32_t>(m_nPendingSkill));
        if (record == nullptr) {
            CancelPendingAction();
            return;
        }
        // 0 stands for refused: a hostile item on a friendly actor leaves it at 0 and ends in the
        // error. A self item goes to the player whichever actor was chosen.
        int32_t target = 0;
        switch (TargetKind(*record)) {
        case kTargetSelf: target = own.nId; break;
        case kTargetFriendly: target = friendly ? targetId : 0; break;
        case kTargetHostile: target = hostile ? targetId : 0; break;
        case kTargetAny: target = targetId; break;
        case kTargetArea: break;
        default:
            CancelPendingAction();
            return;
        }
        if (target == 0) {
            ShowErrorText(kTextNoTarget, 2);
            CancelPendingAction();
            return;
        }
        SendBagUse(bagSlot, target);
        CancelPendingAction();
    }
}

void CSkillSlotController::RequestStopCast()
{
    const int32_t params[1] = {0};
    SendRequest(kRequestStop, kReplyStop, params, 1);
}

void CSkillSlotController::RefreshSlotTotals()
{
    Notify(kBindingRefreshCells, 0);
    Notify(kBindingTotal, 0);
}

void CSkillSlotController::RefreshCodeBindings()
{
    Notify(kBindingRefreshCells, 0);
    Notify(kBindingTotal, 0);
}

// ---------------------------------------------------------------- cast display

void CSkillSlotController::ShowCast(int32_t skillId, int32_t fromItem)
{
    // Both fields are set before the notices, because filling the name label reads m_nCastSkill.
    m_nCastSkill = skillId;
    m_nCastFromItem = fromItem;
    Notify(kBindingCastGauge, 0);
    Notify(kBindingCastName, 0);
    Notify(kBindingCastShown, 0);
}

// Ends the cast on display; without one it returns, so a second end event has no effect. Command
// 0x60006 calls it with (true, false), which puts a formation skill on cooldown, and 0x60007 with
// (false, true), which marks it usable. fromEvent17 matters only for a cast from an item.
void CSkillSlotController::EndCast(bool fromEvent17, bool markUsable)
{
    if (m_nCastSkill == 0)
        return;
    ISkillSlotNeighbours& neighbours = GetSkillSlotNeighbours();
    if (IsFormationSkill(m_nCastSkill)) {
        if (markUsable)
            neighbours.MarkSkillUsable(m_nCastSkill);
        else
            neighbours.PrepareSkillCooldown(m_nCastSkill);
    }
    // A cast from an item is cleared at the neighbours; a cast from a slot loses its mark on the
    // main slots here.
    if (m_nCastFromItem)
        neighbours.ClearPendingSlot(fromEvent17);
    else
        ClearFlag(kFlagCast, 0, kMainCount - 1);
    // Cleared only after the steps above have read the id and the item word, and before the
    // notice, whose fill asks whether a cast is still shown.
    m_nCastSkill = 0;
    m_nCastFromItem = 0;
    Notify(kBindingCastShown, 0);
}

void CSkillSlotController::UpdateState()
{
    // The slot key labels are this controller's key names: it takes the first consumer's notice.
    if (g_KeyBindings.TakeChangedNotice0())
        for (int32_t id = kBindingFirstKey; id < kBindingFirstKey + kMainCount; ++id)
            Notify(id, 0);
    // The gauge value is worked out from the actor's remaining cast time at each fill, so it moves
    // only if it is notified on each update.
    if (IsCastShown())
        Notify(kBindingCastGauge, 0);
}

// ---------------------------------------------------------------- event (29, 23)

void CSkillSlotController::OnNotice(TaskPayloadWord parameter)
{
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    S_SKILL_SLOT_NOTICE notice;
    // A notice that cannot be read is dropped without a message.
    if (!source.ReadNotice(parameter, notice))
        return;
    // The count is the server's: more than the record's ten entries passes nothing on.
    if (notice.nCount > static_cast<uint32_t>(kNoticeEntries))
        return;
    for (uint32_t i = 0; i < notice.nCount; ++i) {
        // One message goes out per entry: a count of 3 sends three that differ only in their
        // fourth word. The second actor comes before the first one here.
        const int32_t words[5] = {notice.nSecondActor, notice.nFirstActor, notice.nValue, notice.anEntries[i], 0};
        source.SendNotice(kNoticeType, words);
    }
}

// ---------------------------------------------------------------- commands

int CSkillSlotController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    S_SKILL_SLOT_ACTOR own;
    switch (msg.nSubId) {
    case 0x60004: {
        // The lists are rebuilt first, so the notices further down work on the new content.
        RebuildLists();
        CSkillBook* book = source.GetSkillBook();
        const CSkillRecord* record = book != nullptr ? book->FindSkill(book->GetLastChangedSkill()) : nullptr;
        if (record != nullptr) {
            // Text column 10 set: the name stands without its level. Passive skills carry
            // their level here too; only the slot messages leave it off for them.
            std::wstring name;
            if (record->m_TextRow.GetFlag(10))
                record->GetNameText(name);
            else
                name = NameWithLevel(*record, book->GetLastChangedLevel());
            wchar_t out[512];
            FormatText(out, 512, GetText3(kTextLearned), name.c_str());
            ShowInfo(out, 1);
        }
        PlayUISound(kSoundLearned, true);
        Notify(kBindingClearSelection, 0);
        Notify(kBindingTotal, 0);
        Notify(0x110033, 0);
        // The target action controller has a list binding of its own, which is notified only if
        // that controller exists.
        if (CUIController* action = g_UIControllerManager.GetController(kTaskTargetAction.nId))
            action->Notify(kBindingTargetActionList, 0);
        return 1;
    }
    case 0x60005:
        RebuildLists();
        Notify(kBindingClearSelection, 0);
        Notify(kBindingTotal, 0);
        // Any position may have held the forgotten skill, so all of them are notified.
        NotifyPositions(0, kPositionCount - 1);
        return 1;
    case 0x60006:
        EndCast(true, false);
        return 1;
    case 0x60007:
        // An end event that arrives while the own actor still has cast time left is ignored, so it
        // cannot hide a cast that is running. With no own actor the display always ends.
        if (!source.GetOwnActor(own) || own.fCastRemaining <= 0.0f)
            EndCast(false, true);
        return 1;
    case 0x60008: {
        // The skill error code the skill message handler stored rides in payload word 0.
        ShowResultError(static_cast<int32_t>(msg.anParam[0]), 0);
        return 1;
    }
    case 0x60009:
        OnNotice(msg.anParam[0]);
        return 1;
    case 0x6000C:
        RequestStopCast();
        return 1;
    // This command and the next carry the position in payload word 2 and differ only in the
    // offcast argument.
    case 0x6001D:
        UseMain(static_cast<int32_t>(msg.anParam[2]), false);
        return 1;
    case 0x6001E:
        UseMain(static_cast<int32_t>(msg.anParam[2]), true);
        return 1;
    case 0x60021: {
        // This command counts the slots from 1: a value of 3 uses position 2. Zero and negative
        // values use position 0.
        const int32_t n = static_cast<int32_t>(msg.anParam[0]);
        UseMain(n > 0 ? n - 1 : 0, true);
        return 1;
    }
    case 0x6001F:
    case 0x60020:
        ClearPosition(static_cast<int32_t>(msg.anParam[2]));
        return 1;
    case 0x6001B:
        AddToFreePosition(static_cast<uint32_t>(msg.anParam[0]), static_cast<uint8_t>(msg.anParam[1]));
        return 1;
    case 0x6000D: case 0x6000E: case 0x6000F: case 0x60010: case 0x60011: case 0x60012: case 0x60013:
    case 0x60015: case 0x60016:
        OnReply(msg);
        return 1;
    default:
        OnListCommand(msg);
        return 1;
    }
}

// ---------------------------------------------------------------- control events

int CSkillSlotController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // Not range-checked at this point: UseMain and GetPositionSkill refuse positions outside the
    // slots themselves.
    const int32_t position = entry.anValues[3];
    switch (entry.nBindingId) {
    case 0x110007:
        DropOn(position, entry);
        return 1;
    case 0x110008:
        ClearPosition(position);
        return 1;
    case 0x110009: {
        // The skill card shows the position's skill beside the control that asked, and the HUD
        // panel learns the position; an empty position hides the card.
        S_SKILL_REF skill;
        if (!GetPositionSkill(position, skill) || skill.pRecord == nullptr) {
            g_UIPopupHost.Hide(CSkillInfoCard::kPopupKind);
            return 1;
        }
        if (auto* card = dynamic_cast<CSkillInfoCard*>(g_UIPopupHost.GetPopup(CSkillInfoCard::kPopupKind))) {
            card->Show(skill.pRecord, skill.nLevel);
            card->PlaceBeside(FindFiringControl(entry));
        }
        // The word before the position is 11 for a main slot and 12 for the positions after them.
        SendTo(S_TASK_MESSAGE(kTaskHudSkillPanel, TASK_KIND_DATA, kHudShowEntry, position < kMainCount ? 11 : 12,
                              position));
        return 1;
    }
    case 0x11000B:
        UseMain(position, false);
        return 1;
    case 0x11000C: {
        int32_t kind = 0;
        int32_t value = 0;
        GetDrag(kind, value);
        // Nothing is used while a reply is awaited or something is being dragged (kind not 0).
        // Unlike UseMain, this path takes every position and not just the main slots.
        if (m_nWaiting || kind != 0 || position < 0 || position >= kPositionCount)
            return 1;
        UseOffcast(position);
        return 1;
    }
    case 0x11000D:
    case 0x11000E: {
        // The HUD panel gets the skill with the screen rectangle of the cell it was picked up
        // from: the grid's cell of the position, or the single slot control itself. The
        // rectangle lives only while the message is handled.
        S_SKILL_REF skill;
        // Only the skill id and level are sent, so a skill without a record in the book passes
        // too.
        if (!GetPositionSkill(position, skill))
            return 1;
        const CUIElement* cell = FindFiringControl(entry);
        if (const auto* grid = dynamic_cast<const CUISlotGrid*>(cell))
            cell = grid->GetCell(position);
        CUIPoint pos;
        CUIPoint size;
        if (cell != nullptr) {
            pos = cell->GetScreenPosition();
            size = cell->GetSize();
        }
        SendTo(S_TASK_MESSAGE(kTaskHudSkillPanel, TASK_KIND_DATA, 0x5007C, position < kMainCount ? 11 : 12,
                              static_cast<int32_t>(skill.nSkillId), skill.nLevel, position,
                              reinterpret_cast<TaskPayloadWord>(&pos), reinterpret_cast<TaskPayloadWord>(&size)));
        return 1;
    }
    default:
        OnListControl(entry);
        return 1;
    }
}

// ---------------------------------------------------------------- notify

void CSkillSlotController::Notify(int32_t bindingId, int /*force*/)
{
    // An id with no control bound to it ends here, so the rest of the class can notify without
    // knowing which windows are open.
    const std::vector<S_UI_BINDING_REF>* controls = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (controls == nullptr)
        return;
    ISkillSlotControllerSource& source = GetSkillSlotControllerSource();
    // Copied: a fill may change the registry.
    const std::vector<S_UI_BINDING_REF> list = *controls;
    for (const S_UI_BINDING_REF& ref : list) {
        CUIElement* control = ref.pControl;
        if (control == nullptr)
            continue;
        const int32_t type = control->GetTypeCode();
        switch (bindingId) {
        case kBindingSetIndex:
            // Sets count from 0 inside and from 1 on screen: index 0 shows as 1.
            if (CUINumberLabel* label = As<CUINumberLabel>(control, 8))
                label->SetValue(source.GetSetIndex() + 1);
            break;
        case kBindingCastGauge:
            if (type == 14 || type == 15) {
                if (CUIGauge* gauge = dynamic_cast<CUIGauge*>(control)) {
                    S_SKILL_SLOT_ACTOR own;
                    source.GetOwnActor(own);
                    gauge->SetMaxFloat(own.fCastTime);
                    // The gauge fills as the cast runs: with a cast time of 3.0 and 1.0 remaining
                    // it stands at 2.0. Nothing remaining shows it full.
                    gauge->SetValueFloat(own.fCastRemaining > 0.0f ? own.fCastTime - own.fCastRemaining : own.fCastTime);
                }
            }
            break;
        case kBindingCastName:
            if (CUILabel* label = As<CUILabel>(control, 4)) {
                std::wstring name;
                CSkillBook* book = source.GetSkillBook();
                if (const CSkillRecord* record = book != nullptr && m_nCastSkill != 0
                                                    ? book->FindSkill(static_cast<uint32_t>(m_nCastSkill))
                                                    : nullptr)
                    record->GetNameText(name);
                // Set even when no cast or no record was found: the empty name then replaces the
                // old one.
                label->SetText(name.c_str());
            }
            break;
        case kBindingCastShown:
            if (IsCastShown())
                control->Show();
            else
                control->Hide();
            break;
        case kBindingRefreshCells:
            if (CUIPagedList* list = As<CUIPagedList>(control, UI_CONTROL_PAGED_LIST))
                list->RefreshCells();
            break;
        case kBindingClearSelection:
            if (CUIPagedList* list = As<CUIPagedList>(control, UI_CONTROL_PAGED_LIST)) {
                list->ClearSelection();
                // Sent once for each paged list that was cleared, so several bound lists send
                // several messages.
                SendTo(S_TASK_MESSAGE(kTaskHudSkillPanel, TASK_KIND_DATA, 0x5007D, 10));
            }
            break;
        case kBindingTotal:
            if (CUINumberLabel* label = As<CUINumberLabel>(control, 8)) {
                // Stays 0 when there is no book, and the label then shows 0.
                int32_t total = 0;
                if (CSkillBook* book = source.GetSkillBook()) {
                    book->ForEachRecord([&total](const CSkillRecord& record) {
                        const CTableRowRef& main = record.GetMainRow();
                        // One passing test is enough for a record to count; records that pass none
                        // of the four add nothing to the total.
                        if (!(main.IsCol3In1To6() || main.IsCol3In51To57() || main.IsCol3In101To105() ||
                              main.IsFlagCol5()))
                            return;
                        total += record.CountUsedLevels();
                    });
                }
                label->SetValue(total);
            }
            break;
        default:
            // Positions and key labels (0x110001-0x11001A) fill a slot control of type code 26,
            // which no control here is.
            if (bindingId >= kBindingFirstPosition && bindingId <= kBindingLastSlotCode)
                break;
            // Ids without a case above go to the list code, such as 0x110033, which the learned
            // command notifies.
            NotifyLists(bindingId, control);
            break;
        }
    }
}

CUIController* MakeSkillSlotController(int32_t /*controllerId*/)
{
    return new CSkillSlotController();
}

// Gives null while no controller is registered under this id or when the registered one has
// another class, so test the result before use.
CSkillSlotController* FindSkillSlotController()
{
    return dynamic_cast<CSkillSlotController*>(g_UIControllerManager.GetController(kTaskSkillSlots.nId));
}
