/*
 * Draws the frames of two targets and an inspection window through numbered binding ids, and sends
 * the spot and inspect requests. Target data is pulled from the source in force into m_Main and
 * m_Second, and m_bMain and m_bSecond say whether those copies may be read. Events from the bus
 * come back as commands to HandleCommand, which updates this state first and then calls Notify;
 * Notify finds the controls bound to an id and has each one drawn from the state. Of the inspected
 * player just the id is kept, and the data is looked up again for each control.
 */
#include "Client/UI/Windows/Target/TargetController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/BoundControl.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"

#include <algorithm>

namespace {

// Notify and OnBoundControl take n back out with & 0xFFFF, so n has to fit in 16 bits.
constexpr int32_t B(int32_t n)
{
    return MakeBindingId(CTargetController::kId, n);
}

// Tables the inspection window reads, keyed by the game state's inspection byte or the player's.
constexpr uint32_t kInspectionTextTableId = 0xD12EA0A9u;
constexpr uint32_t kBadgeTableId = 0xC9179539u;
constexpr uint32_t kRankNameTableId = 0xD4CA5DDCu;
constexpr int kTargetSound = 116;

struct S_TARGET_EVENT {
    S_EVENT_ID event;
    int32_t nCommand;
};
// SubscribeEvents registers one message per row, and the command comes back as nSubId in
// HandleCommand. A new row needs a case there, or its event falls into the default and does
// nothing.
constexpr S_TARGET_EVENT kEvents[] = {
    {kEventTargetSet, CTargetController::CMD_TARGET_CHOSEN},
    {kEventTargetCleared, CTargetController::CMD_TARGET_CLEARED},
    {kEventSecondTargetSet, CTargetController::CMD_SECOND_CHOSEN},
    {kEventSecondTargetCleared, CTargetController::CMD_SECOND_CLEARED},
    {kEventPlayerTextChanged, CTargetController::CMD_INSPECTION_ARRIVED},
    {kEventPlayerTextCleared, CTargetController::CMD_INSPECTION_FAILED},
};

// Actors whose gauge A is a life gauge: kinds 1..15 except 5, 8, 11 and 12.
bool HasGaugeA(const S_TARGET_ACTOR& actor)
{
    const int32_t k = actor.nKind;
    return k >= 1 && k <= 15 && k != 5 && k != 8 && k != 11 && k != 12;
}

// The second target's id of an actor outside the own id ranges hides its level, icon and gauge B.
bool HidesSecondDetails(int32_t id)
{
    // The mask keeps bits 31, 29 and 28 and ignores bit 30. Ids starting with hex digit 8 or C
    // therefore keep their details, while 0x90000000 or 0xA0000000 hides them; an id without the
    // sign bit is not hidden.
    return id < 0 && (static_cast<uint32_t>(id) & 0xB0000000u) != 0x80000000u;
}

// Notify has already dropped null controls, so the pointer is used unchecked. The type code picks
// the class and the cast confirms it; a control of another type is left as it is.
void ShowGauge(CUIElement* control, int32_t value, int32_t maximum)
{
    // The upper bound is applied before the lower one, so a negative maximum still ends at 0. With
    // a maximum of 100, 120 becomes 100 and -5 becomes 0.
    const int32_t clamped = std::max(0, std::min(value, maximum));
    switch (control->GetTypeCode()) {
    case UI_CONTROL_NUMBER_LABEL:
        if (auto* number = dynamic_cast<CUINumberLabel*>(control)) {
            number->SetSecondValue(maximum);
            number->SetValue(clamped);
        }
        break;
    case UI_CONTROL_NUMBER_EDIT_BOX:
        if (auto* edit = dynamic_cast<CUINumberEditBox*>(control))
            edit->SetInt(clamped);
        break;
    case UI_CONTROL_GAUGE:
    case UI_CONTROL_SLIDER:
        if (auto* gauge = dynamic_cast<CUIGauge*>(control)) {
            // The maximum goes in first, so the new value is not paired with the previous target's
            // maximum.
            gauge->SetMax(maximum);
            gauge->SetValue(clamped);
        }
        break;
    default: break;
    }
}

void ShowNumber(CUIElement* control, int32_t value)
{
    if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL))
        number->SetValue(value);
    else if (auto* edit = AsBoundControl<CUINumberEditBox>(control, UI_CONTROL_NUMBER_EDIT_BOX))
        edit->SetInt(value);
}

// Acts on window controls alone; other controls bound to the same id are left untouched.
void ShowWindow(CUIElement* control, bool shown)
{
    if (control->GetTypeCode() != UI_CONTROL_WINDOW)
        return;
    if (!shown) {
        control->Hide();
        return;
    }
    // A real window is shown through RequestShow, and plain Show is the fallback for an element
    // that has the window type code but is no CUIWindow.
    if (auto* window = dynamic_cast<CUIWindow*>(control))
        window->RequestShow();
    else
        control->Show();
}

void SetLabelText(CUIElement* control, const wchar_t* text)
{
    if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL))
        label->SetText(text);
}

// Returns an empty reference for a missing table, so callers test IsValid before reading columns.
// The key column count is checked because exactly one key is handed to FindRow.
CTableRowRef FindByteRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    const int32_t keys[1] = {key};
    return table->FindRow(keys);
}

// Fills the skill popup with effect `index` of an actor and keeps it inside the screen.
void ShowEffectPopup(const S_TARGET_ACTOR& actor, int32_t index)
{
    // Both limits matter: nEffectCount comes from the source, and a count of 40 must still stop at
    // the 30 entries the array has.
    if (index < 0 || index >= std::min(actor.nEffectCount, kTargetEffectCount))
        return;
    auto* popup = dynamic_cast<CSkillInfoPopup*>(g_UIPopupHost.GetPopup(CSkillInfoPopup::kPopupKind));
    if (popup == nullptr)
        return;
    // The popup is filled before its size is read, so the position is worked out from the size it
    // has with this effect.
    popup->Fill(actor.anEffectIds[index], 1);
    const float screenWidth = static_cast<float>(GetUIServices().GetScreenWidth());
    const float screenHeight = static_cast<float>(GetUIServices().GetScreenHeight());
    const CUIPoint pos = popup->GetPosition();
    const CUIPoint size = popup->GetSize();
    // Moves the popup left just as far as needed: at x 900 and 300 wide on a 1024 pixel screen it
    // goes to 724, while at x 500 it stays.
    const float x = std::min(pos.GetPixelX(), screenWidth - size.GetPixelX());
    const float y = std::min(pos.GetPixelY(), screenHeight - size.GetPixelY());
    popup->SetPosition(CUIPoint(x, y));
}

} // namespace

CTargetController::CTargetController() : CUIController(UI_CONTROLLER_CLASS_CODE, kId) {}

// The index counts from 1, so 3 gives 0xFFFF1E1E. Values outside 1..8 give opaque white instead of
// reading past the table.
uint32_t CTargetController::GetNameColour(int32_t index)
{
    static const uint32_t kColours[8] = {0xFFFFFFFFu, 0xFFFF7300u, 0xFFFF1E1Eu, 0xFF40F214u,
                                         0xFF568CFFu, 0xFFF4D400u, 0xFFFFFFFFu, 0xFF40F214u};
    return index >= 1 && index <= 8 ? kColours[index - 1] : 0xFFFFFFFFu;
}

int32_t CTargetController::GetKindIcon(const S_TARGET_ACTOR& actor)
{
    if (actor.IsPlayerCharacter())
        return actor.nClass >= 1 && actor.nClass <= 6 ? 239 + actor.nClass : 246;
    if (actor.nKind == 3)
        return actor.nTypeByte >= 1 && actor.nTypeByte <= 8 ? 1554 + actor.nTypeByte : 0;
    // Takes the top nine bits of the id and drops bit 30. The values 324..326 are the ids
    // 0xA2000000 to 0xA37FFFFF, and they get their icon before the kind is looked at.
    const uint32_t range = (static_cast<uint32_t>(actor.nId) >> 23) & 0x17Fu;
    if (range >= 324 && range <= 326)
        return 1553;
    if (actor.nKind >= 4 && actor.nKind <= 6)
        return 1552;
    return actor.nKind == 12 ? 1551 : 1554;
}

void CTargetController::JoinInspectionTexts(wchar_t* out, size_t capacity, const wchar_t* first,
                                             const wchar_t* second)
{
    if (out == nullptr || capacity == 0)
        return;
    size_t n = 0;
    // The test n + 1 < capacity keeps one place for the terminator. With room for 10, a first text
    // of seven characters leaves two for the second; a null text adds nothing.
    for (const wchar_t* part : {first, second})
        for (int i = 0; part != nullptr && part[i] != 0 && i < kInspectionTextChars && n + 1 < capacity; ++i)
            out[n++] = part[i];
    out[n] = 0;
}

// ---------------------------------------------------------------- lifecycle

void CTargetController::SubscribeEvents()
{
    for (const S_TARGET_EVENT& e : kEvents)
        g_EventBus.Subscribe(e.event, S_TASK_MESSAGE(GetClassCode(), GetId(), TASK_KIND_DATA, e.nCommand), 1);
}

// Forgets the targets and the inspected player of an earlier activation. Resetting
// m_nFirstUpdateDone makes the next UpdateState draw binding 1 again.
void CTargetController::Activate()
{
    CUIController::Activate();
    m_nFirstUpdateDone = 0;
    m_nTextIndex = 0;
    m_bMain = false;
    m_bSecond = false;
    m_nInspectedId = 0;
}

// After a false result the copy may still hold the earlier actor, so every reader has to test the
// flag before using m_Main or m_Second.
void CTargetController::RefreshTargets()
{
    ITargetSource& source = GetTargetSource();
    m_bMain = source.GetTargetActor(0, m_Main);
    m_bSecond = source.GetTargetActor(1, m_Second);
}

void CTargetController::UpdateState()
{
    // Binding 1 shows table texts that do not depend on a target, so one drawing per activation is
    // enough.
    if (m_nFirstUpdateDone == 0) {
        m_nFirstUpdateDone = 1;
        Notify(B(1), 0);
    }
    RefreshTargets();
    // A missing target sends nothing here. The frames are shown and hidden by the set and cleared
    // commands, which notify bindings 0 and 0x0B.
    if (m_bMain) {
        for (const int32_t n : {9, 10, 7, 6})
            Notify(B(n), 0);
        // Level and gauge B are drawn for characters alone, so they are refreshed here just for
        // kinds 1..3; other actors have their name redrawn instead.
        if (m_Main.IsCharacter()) {
            Notify(B(5), 0);
            Notify(B(8), 0);
        } else {
            Notify(B(2), 0);
        }
        Notify(B(4), 0);
        Notify(B(3), 0);
    }
    if (m_bSecond) {
        for (const int32_t n : {0x10, 0x11, 0x12, 0x0F})
            Notify(B(n), 0);
        if (m_Second.IsCharacter()) {
            Notify(B(0x0E), 0);
            Notify(B(0x13), 0);
        } else {
            Notify(B(0x0C), 0);
            Notify(B(0x0D), 0);
        }
    }
}

void CTargetController::SelectTarget(int32_t actorId)
{
    if (actorId != 0)
        GetTargetSource().SelectTarget(actorId);
}

int32_t CTargetController::GetTargetCharacterId() const
{
    // Answers from the copy of the last refresh, without asking the source again.
    return m_bMain && m_Main.IsCharacter() ? m_Main.nId : 0;
}

// ---------------------------------------------------------------- commands

int CTargetController::OnCommand(const S_TASK_MESSAGE& msg)
{
    // Messages of another kind are ignored, yet 1 is returned for them as well.
    if (msg.nKind == TASK_KIND_DATA)
        HandleCommand(msg);
    return 1;
}

void CTargetController::HandleCommand(const S_TASK_MESSAGE& msg)
{
    ITargetSource& source = GetTargetSource();
    switch (msg.nSubId) {
    case CMD_TARGET_CHOSEN:
        if (source.GetMainRecordId() != 0)
            m_bMain = source.GetTargetActor(0, m_Main);
        // The name is drawn before the window is shown, so the frame does not open with the
        // previous target's name.
        Notify(B(2), 0);
        Notify(B(0), 0);
        PlayUISound(kTargetSound, false);
        break;
    case CMD_TARGET_CLEARED:
        // The flag must change before the notification, because binding 0 shows or hides the
        // window by it.
        m_bMain = false;
        Notify(B(0), 0);
        break;
    case CMD_SECOND_CHOSEN:
        m_bSecond = source.GetTargetActor(1, m_Second);
        Notify(B(0x0C), 0);
        Notify(B(0x0D), 0);
        Notify(B(0x0B), 0);
        break;
    case CMD_SECOND_CLEARED:
        m_bSecond = false;
        Notify(B(0x0B), 0);
        break;
    case CMD_INSPECTION_ARRIVED: {
        S_INSPECTED_PLAYER player;
        // Just the id is stored; the refreshes that follow fetch the player through FindInspected.
        // The contents are filled before binding 0x14 shows the window.
        m_nInspectedId = source.FindInspectedPlayer(player) ? player.nId : 0;
        NotifyInspection();
        Notify(B(0x14), 0);
        break;
    }
    case CMD_INSPECTION_FAILED:
        ShowError(GetText3(207), 1);
        // With the id at 0 FindInspected fails, and binding 0x14 then hides the window.
        m_nInspectedId = 0;
        Notify(B(0x14), 0);
        break;
    case CMD_TARGET_SPOT: SendSpot(); break;
    case CMD_INSPECT_TARGET: Inspect(); break;
    case CMD_SPOT_REPLY:
        // Any answer other than 1 is taken as the index of a message text; a code without a text
        // shows nothing.
        if (msg.anParam[6] != 1) {
            const int32_t code = static_cast<int32_t>(msg.anParam[6]);
            if (const wchar_t* text = GetIndexedText(code))
                ShowError(text, GetIndexedKind(code));
        }
        break;
    default: break;
    }
}

// Leaves out the window's own binding 0x14, so that callers can decide when to show or hide it.
// The loop covers the 11 equipment slots, 0x21 to 0x2B.
void CTargetController::NotifyInspection()
{
    for (const int32_t n : {0x15, 0x18, 0x19, 0x16, 0x17, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20})
        Notify(B(n), 0);
    for (int32_t n = 0x21; n <= 0x2B; ++n)
        Notify(B(n), 0);
}

void CTargetController::SendSpot()
{
    ITargetSource& source = GetTargetSource();
    // An empty record is reported to the user, while a target that is no character ends the
    // request silently.
    if (source.GetMainRecordId() == 0) {
        ShowError(GetText3(258), 1);
        return;
    }
    S_TARGET_ACTOR actor;
    if (source.GetMainRecordType() != 1 || !source.GetTargetActor(0, actor) || !actor.IsCharacter())
        return;
    // The router reads the block while the request is sent, before this returns.
    const CRequestBlock block = CRequestBlock().AddWord(actor.nId);
    // The message carries this controller's address and CMD_SPOT_REPLY, so that the answer comes
    // back to HandleCommand.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, REQUEST_SPOT, GetClassCode(), GetId(), CMD_SPOT_REPLY, 1,
                       RequestBlockWord(&block));
    SendTaskMessage(msg);
}

void CTargetController::Inspect()
{
    ITargetSource& source = GetTargetSource();
    S_TARGET_ACTOR actor;
    if (!source.GetTargetActor(0, actor) || !actor.IsPlayerCharacter()) {
        ShowError(GetText3(259), 1);
        return;
    }
    // The id is cleared before the notifications, so the earlier player's name, numbers and
    // equipment are blanked before the new request goes out.
    m_nInspectedId = 0;
    NotifyInspection();
    // The router reads the block {1, id} while the request is sent, before this returns.
    const CRequestBlock block = CRequestBlock().AddWord(actor.nId);
    // The reply command is 0 here: the outcome comes in through the subscribed events, as
    // CMD_INSPECTION_ARRIVED or CMD_INSPECTION_FAILED.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, REQUEST_INSPECT, GetClassCode(), GetId(), 0, 1,
                       RequestBlockWord(&block));
    SendTaskMessage(msg);
    // Uses the id as it stands after sending: 0 hides the window, while a player that arrived in
    // the meantime stays shown.
    Notify(B(0x14), 0);
}

// ---------------------------------------------------------------- bound controls

int CTargetController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // A click may come after the target has gone: every step looks its actor up again.
    RefreshTargets();
    ITargetSource& source = GetTargetSource();
    switch (entry.nBindingId & 0xFFFF) {
    case 0x00:
        // The own player's id is not passed on to the HUD.
        if (m_bMain && m_Main.nId != source.GetOwnPlayerId()) {
            source.NameHudTarget(m_Main.nId);
        }
        break;
    case 0x01:
    case 0x02:
        if (m_bMain)
            ShowEffectPopup(m_Main, entry.anValues[2]);
        // The third entry value is the effect's index; ShowEffectPopup ignores one that is out of
        // range.
        break;
    case 0x03:
    case 0x04:
        if (m_bSecond)
            ShowEffectPopup(m_Second, entry.anValues[2]);
        break;
    case 0x05:
        // A click picks the target just while the interface is in this targeting mode; otherwise
        // it counts as handled and does nothing.
        if (CUIMode::Get().GetMode() == UI_MODE_TARGET_1 && m_bMain && m_Main.nId != 0)
            source.OnTargetChosen(m_Main.nId);
        break;
    case 0x06:
        if (CUIMode::Get().GetMode() == UI_MODE_TARGET_1 && m_bSecond && m_Second.nId != 0)
            source.OnTargetChosen(m_Second.nId);
        break;
    default: return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- refresh cases

void CTargetController::Notify(int32_t bindingId, int /*force*/)
{
    const std::vector<S_UI_BINDING_REF>* list = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (list == nullptr)
        return;
    // Works on a copy of the list, because a refresh can show or hide windows, and a change to the
    // registry during the loop would invalidate iteration over its own vector.
    const std::vector<S_UI_BINDING_REF> refs = *list;
    for (const S_UI_BINDING_REF& ref : refs)
        if (ref.pControl != nullptr)
            RefreshControl(bindingId & 0xFFFF, ref.pControl);
}

void CTargetController::RefreshControl(int32_t n, CUIElement* control)
{
    if (n >= 0x14) {
        RefreshInspection(n, control);
        return;
    }
    // Bindings 0..0x0A belong to the main target and 0x0B..0x13 to the second, so paired cases
    // share one body. For 0x0E, for example, has and actor refer to the second target and the
    // level is drawn.
    const bool main = n <= 0x0A;
    const bool has = main ? m_bMain : m_bSecond;
    const S_TARGET_ACTOR& actor = main ? m_Main : m_Second;
    switch (n) {
    case 0x00:
    case 0x0B: ShowWindow(control, has); return;
    case 0x01:
        if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL)) {
            label->Show();
            wchar_t text[128];
            // Text 107 is the pattern and text 108 + m_nTextIndex its argument; index 0 puts in
            // text 108. The label is fitted after the new text is set.
            FormatText(text, GetText3(107), GetText3(108 + m_nTextIndex));
            label->SetText(text);
            label->FitToText();
        }
        return;
    case 0x02:
    case 0x0C:
        // Without a target the old name stays in the control, since actor may be stale.
        if (!has)
            return;
        if (auto* edit = AsBoundControl<CUIEditBox>(control, UI_CONTROL_EDIT_BOX)) {
            edit->SetEditText(actor.pszName);
        } else if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL)) {
            label->SetText(actor.pszName);
            label->SetTextColour(CColor32::FromArgb(GetNameColour(actor.nNameColour)));
        }
        return;
    case 0x03:
        if (has)
            control->SetPosition(actor.IsCharacter() ? CUIPoint(85, 6) : CUIPoint(65, 6));
        return;
    case 0x04:
    case 0x0D:
        if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL))
            if (has)
                label->SetTextColour(CColor32::FromArgb(GetNameColour(actor.nNameColour)));
        return;
    default: break;
    }
    // The second target's details stay hidden for ids outside the own ranges.
    if (!main && has && HidesSecondDetails(actor.nId) && (n == 0x0E || n == 0x0F || n == 0x13))
        return;
    switch (n) {
    case 0x05:
    case 0x0E:
        if (has && actor.IsCharacter())
            ShowNumber(control, actor.nLevel);
        return;
    case 0x06:
    case 0x0F:
        if (auto* button = AsBoundControl<CUIImageButton>(control, UI_CONTROL_IMAGE_BUTTON)) {
            if (!has)
                return;
            const int32_t icon = GetKindIcon(actor);
            // GetKindIcon gives 0 for a kind 3 actor whose type byte is outside 1..8, and the
            // button must then lose the previous actor's icon.
            if (icon != 0)
                button->SetIconById(icon);
            else
                button->ClearIcon();
        }
        return;
    case 0x07:
    case 0x12:
        // Actors without a life gauge, and an absent target, show a fixed reading: full (1000 of
        // 1000) in the main frame, empty (0 of 1000) in the second.
        if (has && HasGaugeA(actor))
            ShowGauge(control, actor.nGaugeA, actor.nGaugeAMax);
        else
            ShowGauge(control, main ? 1000 : 0, 1000);
        return;
    case 0x08:
    case 0x13:
        if (has && actor.IsCharacter())
            ShowGauge(control, actor.nGaugeB, actor.nGaugeBMax);
        return;
    default: return;   // 0x09, 0x0A, 0x10, 0x11: status-effect grids, which no control is
    }
}

// A stored id is not enough: the player may have left since, so the source is asked each time and
// false counts as no player.
bool CTargetController::FindInspected(S_INSPECTED_PLAYER& out) const
{
    return m_nInspectedId != 0 && GetTargetSource().GetPlayerCharacter(m_nInspectedId, out);
}

void CTargetController::RefreshInspection(int32_t n, CUIElement* control)
{
    S_INSPECTED_PLAYER player;
    const bool has = FindInspected(player);
    // The state is fetched even without a player, so the cases below test has before they show any
    // of it.
    const S_INSPECTION_STATE state = GetTargetSource().GetInspectionState();
    wchar_t text[128];
    switch (n) {
    case 0x14: ShowWindow(control, has); return;
    case 0x15: SetLabelText(control, has ? player.pszName : L""); return;
    case 0x17:
        // Without a player this text keeps its last content, unlike the name, which is emptied.
        if (has) {
            FormatText(text, GetText1(283), player.anBytes[0], player.anBytes[1]);
            SetLabelText(control, text);
        }
        return;
    case 0x18:
        SetLabelText(control, has && player.nWord == 1 ? GetText3(403) : has && player.nWord == 2 ? GetText3(404) : L"");
        return;
    case 0x19:
    case 0x1A:
        if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL))
            number->SetValue(!has ? 0 : n == 0x19 ? player.nLevel : player.nNumber);
        return;
    case 0x1B: {
        const CTableRowRef row = has ? FindByteRow(kInspectionTextTableId, state.nByte) : CTableRowRef();
        if (row.IsValid())
            JoinInspectionTexts(text, 128, row.GetText(0).c_str(), row.GetText(1).c_str());
        else
            FormatText(text, L"--");
        SetLabelText(control, text);
        return;
    }
    case 0x1C:
        if (auto* button = AsBoundControl<CUIImageButton>(control, UI_CONTROL_IMAGE_BUTTON)) {
            if (!has) {
                button->Hide();
                return;
            }
            const CTableRowRef row = FindByteRow(kBadgeTableId, state.nByte);
            // Only 26 badge images follow image 1944: any other value takes the icon value's image.
            const uint32_t value = row.IsValid() ? static_cast<uint32_t>(row.GetInt(0)) : 26u;
            // A row value of 0..25 gives images 1944..1969. A missing row counts as 26 and a
            // negative value turns huge as unsigned, so both fall through to the icon value, where
            // 3 gives 1065. If that is outside 1..4 too, image stays 0 and the button is hidden.
            int32_t image = 0;
            if (value <= 25u)
                image = 1944 + static_cast<int32_t>(value);
            else if (player.nIconValue >= 1 && player.nIconValue <= 4)
                image = 1062 + player.nIconValue;
            if (image != 0) {
                button->SetIconById(image);
                button->Show();
            } else {
                button->ClearIcon();
                button->Hide();
            }
        }
        return;
    case 0x1D: {
        const CTableRowRef row = has ? FindByteRow(kRankNameTableId, player.nRankKey) : CTableRowRef();
        SetLabelText(control, row.IsValid() ? row.GetText(0).c_str() : L"--");
        return;
    }
    case 0x1E:
        SetLabelText(control, has && state.pszText != nullptr && state.pszText[0] != 0 ? state.pszText : GetText3(519));
        return;
    case 0x1F:
        // Values 1..3 give texts 635..637, so 2 shows 636; anything else shows text 519.
        SetLabelText(control, has && state.nValue >= 1 && state.nValue <= 3 ? GetText3(634 + state.nValue) : GetText3(519));
        return;
    case 0x20:
        if (auto* view = AsBoundControl<CUITextView>(control, UI_CONTROL_TEXT_VIEW))
            view->SetText(has ? player.pszProfile : L"");
        return;
    default:
        if (n >= 0x21 && n <= 0x2B)
            FillInspectedSlot(control, n - 0x21, has);
        return;   // 0x16 fills nothing
    }
}

void CTargetController::FillInspectedSlot(CUIElement* control, int32_t index, bool has)
{
    // The bindings show the equipment slots in this order.
    static constexpr int32_t kSlots[11] = {0, 1, 2, 4, 6, 7, 8, 3, 5, 9, 10};
    // The index is checked before it is used on the 11 entries of kSlots.
    if (control->GetTypeCode() != UI_CONTROL_ICON_SLOT || index < 0 || index >= 11)
        return;
    auto* slot = dynamic_cast<CUISlot*>(control);
    auto* button = slot != nullptr ? dynamic_cast<CUIIconButton*>(slot->GetButton()) : nullptr;
    if (button == nullptr)
        return;
    ITargetSource& source = GetTargetSource();
    // Binding order and slot number differ from the fourth entry on: binding 0x24 has index 3 and
    // shows slot 4, while 0x28 has index 7 and shows slot 3.
    const int32_t equipment = kSlots[index];
    S_INSPECTED_ITEM item;
    if (!has || !source.GetInspectedItem(equipment, item)) {
        // An empty slot must drop the icon of the player inspected before.
        button->ClearItemIcon();
        return;
    }
    button->SetItemIcon(item.nIconId, item.nCount, item.anMarks[0], item.anMarks[1], false);
    // The source has flags for slots 0 and 1 alone, so the tint of the other slots is not touched
    // here.
    if (equipment <= 1) {
        int32_t flag0 = 0, flag1 = 0;
        source.GetInspectedSlotFlags(flag0, flag1);
        const int32_t flag = equipment == 0 ? flag0 : flag1;
        button->SetIconTint(CColor32::FromArgb(flag != 0 ? 0x00000000u : CUIIconButton::kMarkColour));
    }
}

// The id argument is ignored, since the constructor passes kId itself. The object comes from new,
// so whoever receives it has to delete it.
CUIController* MakeTargetController(int32_t /*controllerId*/)
{
    return new CTargetController();
}
