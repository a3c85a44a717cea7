/*
 * Fills the controls bound to the own player's status and turns clicks on them into requests,
 * popups and choice boxes. Bus events and request replies arrive in OnCommand, HandleCommand maps
 * them to binding numbers, and Notify hands the controls registered under a number to
 * RefreshControl, which holds the case for it. UpdateState looks the player up before it
 * refreshes, because the stat displays read m_pPlayer. The numbers in OnBoundControl are a
 * separate set from those of Notify: click 5 opens a confirmation, while refresh 5 writes a gauge
 * value.
 */
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/BoundControl.h"
#include "Client/UI/Windows/PlayerStatus/RequestConfirmPanel.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include <cwchar>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kOrange = 0xFFFF8C56u;
// The badge table (column 0: the badge image after 1944) and the rank-name table.
constexpr uint32_t kBadgeTableId = 0xC9179539u;
constexpr uint32_t kRankNameTableId = 0xD4CA5DDCu;
// Stat values end at this x and their bonuses at the next one, so both columns line up on the
// right whatever the length of the text.
constexpr float kStatRightEdge = 142.0f;
constexpr float kBonusRightEdge = 198.0f;
// Type codes of the choice panels and of the condition grid; no control class of the program
// carries them.
constexpr int32_t kChoicePanelType = 49;
constexpr int32_t kChoiceListType = 50;
constexpr int32_t kConditionGridType = 29;
// The party controller's bindings that RefreshAll and AnnounceRank ask it to refresh.
constexpr int32_t kPartyBindingName = 0x0C0006;
constexpr int32_t kPartyBindingRank = 0x0C000B;
// The rank announcement's picture and sound.
constexpr int32_t kRankImage = 1856;
constexpr int kRankSound = 120;

// The five events the controller hears, with the command each sends it.
struct S_STATUS_EVENT {
    // The bus sends the command back as the sub-id of a data message, which is how OnCommand tells
    // the events apart.
    S_EVENT_ID event;
    int32_t nCommand;
};
constexpr S_STATUS_EVENT kEvents[] = {
    {kEventOwnModeDelayed, CPlayerStatusController::CMD_REFRESH_COUNTDOWN},
    {kEventOwnLinkChanged, CPlayerStatusController::CMD_NAMED_ACTOR},
    {kEventOwnModeStarted, CPlayerStatusController::CMD_MODE_STARTED},
    {kEventOwnDetailChanged, CPlayerStatusController::CMD_ANNOUNCE_RANK},
    {kEventOwnValuesChanged, CPlayerStatusController::CMD_BADGES},
};

// Tenths bonuses: 4, 6, 10 and 11.
bool CountsTenths(int32_t bonus)
{
    return bonus == 4 || bonus == 6 || bonus == 10 || bonus == 11;
}

// The bonus shown by bindings 25..37.
constexpr int32_t kBonusOfBinding[13] = {2, 4, 8, 6, 12, 7, 5, 9, 11, 13, 10, 1, 0};

// The stat bindings 13..22: bonus index and whether the stat counts tenths.
struct S_STAT_BINDING {
    // Indexes both anStats and the bonus lookup, so a value and its colour come from the same
    // stat.
    int32_t nBonus;
    bool bTenths;
};
// The index is the binding minus 13: binding 15 gives {6, true}, stat 6 divided by ten. The flags
// agree with CountsTenths, which the bonus column uses, so a change to one needs the same change
// in the other.
constexpr S_STAT_BINDING kStatBindings[10] = {
    {4, true}, {8, false}, {6, true}, {12, false}, {7, false},
    {5, false}, {9, false}, {11, true}, {13, false}, {10, true},
};

// Has to run after the text is set, because the label is first fitted to it and its width is then
// subtracted. A text 30 pixels wide with its edge at 142 starts at 112; the vertical position is
// kept.
void PlaceRightEdge(CUILabel* label, float x)
{
    label->FitToText();
    const CUIPoint pos = label->GetPosition();
    label->SetPosition(CUIPoint(x - label->GetSize().GetPixelX(), pos.GetPixelY()));
}

void CentreOnScreen(CUIElement* control)
{
    control->SetPositionAligned(CUIPoint(0.5f, 0.5f, CUIPoint::UNIT_SCREEN), 0.5f, 0.5f);
}

// Pair display of a gauge pair in a number label, a number edit box, a gauge or a slider.
void ShowGaugePair(CUIElement* control, int32_t current, int32_t maximum, CColor32 colour, bool secondColourOnly)
{
    // The type of the bound control decides the form of display, so one binding can serve a
    // number, an edit box or a bar. A control of another type is left as it is.
    if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL)) {
        number->SetSecondValue(maximum);
        number->SetValue(current);
        // Binding 4 passes true and so colours just the second number, the maximum; binding 3
        // passes false and sets the text colour instead.
        if (secondColourOnly)
            number->SetSecondColour(colour);
        else
            number->SetTextColour(colour);
    } else if (auto* edit = AsBoundControl<CUINumberEditBox>(control, UI_CONTROL_NUMBER_EDIT_BOX)) {
        // An edit box holds a single number, so the maximum is dropped here.
        edit->SetInt(current);
        edit->SetTextColour(colour);
    } else if (control != nullptr &&
               (control->GetTypeCode() == UI_CONTROL_GAUGE || control->GetTypeCode() == UI_CONTROL_SLIDER)) {
        if (auto* gauge = dynamic_cast<CUIGauge*>(control)) {
            // The new maximum goes in first, so the value is not set against the previous one.
            gauge->SetMax(maximum);
            gauge->SetValue(current);
        }
    }
}

// Without a skill lookup no condition is known, and every cell of a grid is hidden.
class CUnknownEffectSkills : public IUIEffectSkills {
public:
    bool GetEffectSkill(int32_t, int32_t*, int32_t*) const override { return false; }
};

void SetTextButtonEnabled(CUIElement* control, bool enabled)
{
    // A control of another kind gives null and is skipped, so a binding may mix text buttons with
    // other controls.
    if (auto* button = AsBoundControl<CUITextButton>(control, UI_CONTROL_TEXT_BUTTON))
        button->SetDisabled(!enabled);
}

} // namespace

CPlayerStatusController::CPlayerStatusController() : CUIController(UI_CONTROLLER_CLASS_CODE, kId) {}

// Zero is white; otherwise a negative value is blue and a positive one orange, with bonus 4
// reversed. So -5 on bonus 8 and +5 on bonus 4 both come out blue. Just the sign matters, which
// lets ShowStatBonusText pass 1 or -1.
CColor32 CPlayerStatusController::GetStatColor(int32_t bonus, int32_t value)
{
    if (value == 0)
        return CColor32::FromArgb(kWhite);
    const bool negative = value < 0;
    // Bonus 4 counts the other way round: a positive bonus is the bad one.
    const bool blue = bonus == 4 ? !negative : negative;
    return CColor32::FromArgb(blue ? kBlue : kOrange);
}

void CPlayerStatusController::FormatCountdown(wchar_t* out, size_t capacity, float countdown)
{
    // Both conversions cut off fractions: 125.7 gives 2 minutes, and the remaining 5.7 gives 5
    // seconds.
    const int32_t minutes = static_cast<int32_t>(countdown / 60.0f);
    const int32_t seconds = static_cast<int32_t>(countdown - 60.0f * static_cast<float>(minutes));
    FormatText(out, capacity, GetText3(806), minutes > 0 ? minutes : 0, seconds);
}

// ---------------------------------------------------------------- lifecycle

void CPlayerStatusController::SubscribeEvents()
{
    m_pPlayer = nullptr;
    m_szNameCache[0] = 0;
    for (const S_STATUS_EVENT& e : kEvents)
        g_EventBus.Subscribe(e.event, S_TASK_MESSAGE(GetClassCode(), GetId(), TASK_KIND_DATA, e.nCommand), 1);
}

void CPlayerStatusController::Activate()
{
    CUIController::Activate();
    m_pPlayer = nullptr;
    // An empty cache marks name and rank as not shown yet, so the next RefreshAll fills them
    // again.
    m_szNameCache[0] = 0;
}

void CPlayerStatusController::FindPlayer()
{
    // The pointer is borrowed from the source and is not freed here; it is null when there is no
    // own player.
    m_pPlayer = GetPlayerStatusSource().FindOwnPlayer();
}

void CPlayerStatusController::UpdateState()
{
    FindPlayer();
    // An id of 0 counts as no player. The controls then keep what they showed last.
    if (m_pPlayer == nullptr || m_pPlayer->nId == 0)
        return;
    RefreshAll();
    // Binding 38 is the countdown label and 47 the message box with the seconds left. Both have to
    // follow the running time, so they are refreshed with each update while the state field is 1.
    if (m_pPlayer != nullptr && m_pPlayer->GetStateField() == 1) {
        Notify(38, 0);
        Notify(47, 0);
    }
}

void CPlayerStatusController::RefreshAll()
{
    // Binding 0 fills the cache when a control takes the name, so this block repeats until that
    // has happened and is then skipped. Later rank changes come through AnnounceRank instead.
    if (m_szNameCache[0] == 0) {
        Notify(0, 0);
        Notify(1, 0);
        GetPlayerStatusSource().NotifyPartyBinding(kPartyBindingName);
        GetPlayerStatusSource().NotifyPartyBinding(kPartyBindingRank);
    }
    // The first row of the status card shows binding 5 over binding 3's place: 5 goes first.
    for (const int32_t n : {2, 3, 5, 4, 6})
        Notify(n, 0);
    // The bindings from 38 up are left out: countdown, choice boxes, badges and greeting have
    // their own triggers in UpdateState, the commands and the click handlers.
    for (int32_t n = 8; n <= 37; ++n)
        Notify(n, 0);
}

void CPlayerStatusController::CacheName(const wchar_t* name)
{
    // Only its being empty is ever tested; a longer name is cut to the cache.
    size_t i = 0;
    // The i + 1 leaves room for the terminator. A null name ends the loop at once and leaves the
    // cache empty, which makes RefreshAll try again.
    for (; name != nullptr && name[i] != 0 && i + 1 < size_t(kPlayerStatusNameCacheUnits); ++i)
        m_szNameCache[i] = name[i];
    m_szNameCache[i] = 0;
}

// ---------------------------------------------------------------- accessors

int32_t CPlayerStatusController::GetPartyMode() const
{
    // -1 keeps a missing player apart from party mode 0, which is a real value that AnnounceRank
    // tests for.
    return m_pPlayer != nullptr ? m_pPlayer->nPartyMode : -1;
}

bool CPlayerStatusController::GetPlayerState1() const
{
    return m_pPlayer != nullptr && m_pPlayer->GetStateField() == 1;
}

int32_t CPlayerStatusController::GetPlayerId() const
{
    return m_pPlayer != nullptr ? m_pPlayer->nId : 0;
}

const wchar_t* CPlayerStatusController::GetPlayerName() const
{
    return m_pPlayer != nullptr ? m_pPlayer->pszName : nullptr;
}

uint8_t CPlayerStatusController::GetPlayerByte48() const
{
    // Just the low byte is passed on, so a badge class of 0x104 would read as 4.
    return m_pPlayer != nullptr ? static_cast<uint8_t>(m_pPlayer->nBadgeClass & 0xFF) : 0;
}

int32_t CPlayerStatusController::GetPlayerAreaCode() const
{
    return m_pPlayer != nullptr ? m_pPlayer->nLocationCode : 0;
}

uint32_t CPlayerStatusController::GetCurrentMapId() const
{
    // The map number sits above bit 20: 0x00500003 gives 5. The cast to unsigned comes before the
    // shift, so a set top bit is not spread into the result.
    return static_cast<uint32_t>(GetPlayerStatusSource().GetGlobalLocationCode()) >> 20;
}

int32_t CPlayerStatusController::GetCurrentAreaIndex() const
{
    // The low 14 bits of the same code: 0x00500003 gives 3. Bits 14 to 19 are used by neither
    // accessor.
    return GetPlayerStatusSource().GetGlobalLocationCode() & 0x3FFF;
}

float CPlayerStatusController::GetPlayerByte46() const
{
    return m_pPlayer != nullptr ? static_cast<float>(m_pPlayer->nSignedByte) : 0.0f;
}

int32_t CPlayerStatusController::GetPlayerMarkCode() const
{
    return m_pPlayer != nullptr ? m_pPlayer->nMarkCode : 0;
}

int32_t CPlayerStatusController::GetPlayerRank() const
{
    return m_pPlayer != nullptr ? m_pPlayer->nRank : 0;
}

// ---------------------------------------------------------------- commands

int CPlayerStatusController::OnCommand(const S_TASK_MESSAGE& msg)
{
    // Messages of other kinds are dropped, yet the answer is 1 for them as well.
    if (msg.nKind == TASK_KIND_DATA)
        HandleCommand(msg.nSubId, msg.anParam[0]);
    return 1;
}

// Runs for messages and also directly from the click handlers, which makes a clicked command and a
// received one behave alike. CMD_SHOW_CONFIRM is the one case that reads word0.
void CPlayerStatusController::HandleCommand(int32_t command, TaskPayloadWord word0)
{
    switch (command) {
    case CMD_REFRESH_COUNTDOWN:
        // The countdown label and the choice button are brought up to date before binding 50 shows
        // the choice box.
        for (const int32_t n : {38, 39, 8, 50})
            Notify(n, 0);
        RefreshAll();
        break;
    case CMD_NAMED_ACTOR: Notify(57, 0); break;
    case CMD_MODE_STARTED:
        // Binding 52 opens the message box; the other three take the choice panels away.
        for (const int32_t n : {52, 51, 49, 55})
            Notify(n, 0);
        break;
    case CMD_ANNOUNCE_RANK: AnnounceRank(); break;
    case CMD_BADGES:
        // The event comes right after the values were stored, and PlayerFor looks the record up
        // again for these five, so they do not wait for the next UpdateState.
        for (int32_t n = 59; n <= 63; ++n)
            Notify(n, 0);
        break;
    case CMD_GREETING_REPLY: Notify(65, 0); break;
    case CMD_REQUEST_3113: SendRequest(REQUEST_3113, CMD_REPLY_3113, 0); break;
    case CMD_REQUEST_3114: SendRequest(REQUEST_3114, CMD_REPLY_3114, 0); break;
    case CMD_REQUEST_3115:
        // The choice boxes close before the request goes out and do not wait for its reply.
        Notify(51, 0);
        Notify(55, 0);
        SendRequest(REQUEST_3115, CMD_REPLY_3115, 0);
        break;
    case CMD_REPLY_3113:
    case CMD_REPLY_3114:
    // The three replies are handled alike: the target is cleared and the payload is not read.
    case CMD_REPLY_3115: GetPlayerStatusSource().ClearTarget(); break;
    case CMD_SHOW_CONFIRM: ShowConfirmPanel(static_cast<int32_t>(word0)); break;
    case CMD_CANCEL_CHOICE:
        // The nested command hides the boxes of 51 and 55 and sends the request. The loop below
        // then adds 53 and 58, which hide message boxes; for panels that are already hidden, the
        // repeated 51 and 55 change nothing.
        HandleCommand(CMD_REQUEST_3115, 0);
        for (const int32_t n : {51, 53, 55, 58})
            Notify(n, 0);
        break;
    case CMD_HIDE_CHOICE_BOX: Notify(58, 0); break;
    default: break;
    }
}

// The message names this controller as sender together with replyCommand, so the answer comes back
// through OnCommand under that command.
void CPlayerStatusController::SendRequest(int32_t request, int32_t replyCommand, TaskPayloadWord data)
{
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, request, GetClassCode(), GetId(), replyCommand, 1, data);
    SendTaskMessage(msg);
}

// ---------------------------------------------------------------- bound controls

int CPlayerStatusController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // The value that counts depends on the click: 3 is the index of a condition, 0 and 1 are the
    // task address of the edit box, and 2 is the command to confirm or run. Ids without a case
    // return 0.
    switch (entry.nBindingId) {
    case 1:
    case 2: ShowConditionInfo(entry.anValues[3]); break;
    case 3: SubmitText(entry.anValues[0], entry.anValues[1]); break;
    case 4: SelectSelf(); break;
    case 5: OpenConfirm(entry.anValues[2]); break;
    case 6: RunConfirmed(entry.anValues[2]); break;
    case 7:
        // Hides the choice boxes of 55 before the panels of 48 come up, so the two are not left
        // open together.
        Notify(55, 0);
        Notify(48, 0);
        break;
    case 8: HandleCommand(CMD_CANCEL_CHOICE, 0); break;
    case 9: Notify(58, 0); break;
    default: return 0;
    }
    return 1;
}

void CPlayerStatusController::ShowConditionInfo(int32_t index)
{
    const S_UI_EFFECT_ENTRY* entry = m_pPlayer != nullptr ? m_pPlayer->GetCondition(index) : nullptr;
    // Without a player or a condition at this index the popup stays as it is.
    if (entry == nullptr)
        return;
    auto* popup = dynamic_cast<CSkillInfoPopup*>(g_UIPopupHost.GetPopup(CSkillInfoPopup::kPopupKind));
    if (popup == nullptr)
        return;
    // Filled and shown before it is measured, so the size read below belongs to the new content.
    popup->Fill(entry->nEffectId, 0);
    popup->Show();
    const float screenWidth = static_cast<float>(GetUIServices().GetScreenWidth());
    const float screenHeight = static_cast<float>(GetUIServices().GetScreenHeight());
    const CUIPoint pos = popup->GetPosition();
    const CUIPoint size = popup->GetSize();
    float x = pos.GetPixelX();
    float y = pos.GetPixelY();
    // Moves the popup back inside the right and bottom edges. On a screen 1024 wide, a popup 200
    // wide at x = 900 goes to 824.
    if (x + size.GetPixelX() > screenWidth)
        x = screenWidth - size.GetPixelX();
    if (y + size.GetPixelY() > screenHeight)
        y = screenHeight - size.GetPixelY();
    popup->SetPosition(CUIPoint(x, y));
}

void CPlayerStatusController::SubmitText(int32_t classCode, int32_t id)
{
    // The click carries the address of the edit box and not a pointer, so the box is looked up
    // again. The cast turns both a missing task and one of another kind into null, which the
    // single test below covers.
    CTaskNode* node = g_RootTask.FindTask(classCode, id);
    auto* edit = dynamic_cast<CUIEditBox*>(node);
    if (m_pPlayer == nullptr || edit == nullptr)
        return;
    const wchar_t* text = edit->GetEditText();
    // A missing greeting counts as an empty one, so submitting an empty box for a player without a
    // greeting sends nothing.
    const wchar_t* greeting = m_pPlayer->pszGreeting != nullptr ? m_pPlayer->pszGreeting : L"";
    if (std::wcscmp(text != nullptr ? text : L"", greeting) == 0)
        return;
    // The router reads the block {1, text} while the request is sent, before this returns.
    const CRequestBlock block = CRequestBlock().AddAddress(text);
    SendRequest(REQUEST_GREETING, CMD_GREETING_REPLY, RequestBlockWord(&block));
    // Locks the greeting controls while the request is under way. The reply runs binding 65, which
    // enables the controls bound to it again.
    Notify(64, 0);
    Notify(66, 0);
}

void CPlayerStatusController::SelectSelf()
{
    if (m_pPlayer == nullptr)
        return;
    IPlayerStatusSource& source = GetPlayerStatusSource();
    if (CUIMode::Get().GetMode() == UI_MODE_TARGET_1) {
        // A skill or item waits for its target: the own player becomes it.
        if (CSkillSlotController* slots = FindSkillSlotController())
            slots->OnTargetChosen(m_pPlayer->nId);
    } else if (source.GetTargetId() != m_pPlayer->nId) {
        source.SelectTarget(m_pPlayer->nId);
    }
}

// While the category 30 state is not 0, just nChoiceFlag2 counts; at 0 either flag is enough. With
// nChoiceFlag1 = 1 and nChoiceFlag2 = 0 the answer is therefore true at state 0 and false at any
// other. ShowChoiceBox uses it to pick between bindings 40 and 41.
bool CPlayerStatusController::AllowsChoice() const
{
    if (m_pPlayer == nullptr)
        return false;
    if (GetPlayerStatusSource().GetCategory30State() != 0)
        return m_pPlayer->nChoiceFlag2 != 0;
    return m_pPlayer->nChoiceFlag1 != 0 || m_pPlayer->nChoiceFlag2 != 0;
}

// The command is value 2 of the clicked control's binding entry. It is not run here: the first
// panel is hidden, the confirm box is shown, and the panel is filled for that command.
void CPlayerStatusController::OpenConfirm(int32_t command)
{
    Notify(49, 0);
    Notify(54, 0);
    HandleCommand(CMD_SHOW_CONFIRM, command);
}

void CPlayerStatusController::RunConfirmed(int32_t command)
{
    Notify(51, 0);
    Notify(55, 0);
    // The message boxes of 58 are closed just at state 0; at any other state they stay open while
    // the command runs.
    if (GetPlayerStatusSource().GetCategory30State() == 0)
        Notify(58, 0);
    HandleCommand(command, 0);
}

void CPlayerStatusController::ShowConfirmPanel(int32_t command)
{
    auto* panel = dynamic_cast<CRequestConfirmPanel*>(g_RootTask.FindTask(kTaskHudConfirmPanel));
    // Looked up anew, so the panel gets the present nChoiceFlag2 and can be filled even when the
    // last UpdateState found no player.
    const S_PLAYER_STATUS* player = GetPlayerStatusSource().FindOwnPlayer();
    if (panel == nullptr || player == nullptr)
        return;
    panel->Fill(command, GetPlayerStatusSource().GetCategory30State() != 0, player->nChoiceFlag2 != 0);
}

void CPlayerStatusController::AnnounceRank()
{
    // This lookup also refills the record that m_pPlayer points to, which is why Notify(1) below
    // shows the new rank although it reads m_pPlayer.
    const S_PLAYER_STATUS* player = GetPlayerStatusSource().FindOwnPlayer();
    if (player == nullptr)
        return;
    wchar_t text[256];
    FormatText(text, GetText3(472), player->nRank);
    ShowInfo(text, 1);
    Notify(1, 0);
    // The party controller's rank binding is refreshed from here just in party mode 0; without a
    // known player it is skipped.
    if (m_pPlayer != nullptr && m_pPlayer->nPartyMode == 0)
        GetPlayerStatusSource().NotifyPartyBinding(kPartyBindingRank);
    GetPlayerStatusSource().ShowScreenImage(kRankImage);
    PlayUISound(kRankSound, true);
}

// ---------------------------------------------------------------- refresh cases

void CPlayerStatusController::Notify(int32_t bindingId, int /*force*/)
{
    const std::vector<S_UI_BINDING_REF>* list = g_UIControllerManager.GetRegistry().Find(bindingId);
    // A binding without controls ends here, before PlayerFor costs a lookup.
    if (list == nullptr)
        return;
    const S_PLAYER_STATUS* player = PlayerFor(bindingId);
    // A case may bind or unbind controls (a message box shown or hidden): walk a copy.
    const std::vector<S_UI_BINDING_REF> refs = *list;
    for (const S_UI_BINDING_REF& ref : refs)
        RefreshControl(bindingId, ref.pControl, player);
}

const S_PLAYER_STATUS* CPlayerStatusController::PlayerFor(int32_t n)
{
    // The source hands out one copy of the own player's record, which every lookup refills. The
    // cases that the game's events run in the middle of a frame, right after the game stored what
    // they show, look again instead of reading what the frame's lookup copied.
    switch (n) {
    case 57:
    case 58:
    case 59:
    case 65:
        // These take the game's own player, found or not by the last lookup.
        return GetPlayerStatusSource().FindOwnPlayer();
    case 60:
    case 61:
    case 62:
    case 63:
        // A null pointer is left null, so the badge numbers stay untouched until UpdateState has
        // found a player.
        if (m_pPlayer != nullptr)
            m_pPlayer = GetPlayerStatusSource().FindOwnPlayer();
        return m_pPlayer;
    default: return m_pPlayer;
    }
}

// Reads m_pPlayer without a check. That holds because RefreshControl comes here with a non-null
// player, and for bindings 13 to 22 PlayerFor returns m_pPlayer itself. A new caller has to keep
// to that.
void CPlayerStatusController::ShowStatValue(CUIElement* control, int32_t bonus, bool tenths)
{
    auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL);
    if (number == nullptr)
        return;
    const int32_t stat = m_pPlayer->anStats[bonus];
    // Stat 4 is taken as an unsigned 16-bit number, so 125 shows as 12.5 and a set top bit counts
    // as a large value. The other stats show 0 when they are negative.
    if (bonus == 4)
        number->SetFloatValue(static_cast<float>(static_cast<uint16_t>(stat)) / 10.0f);
    else if (tenths)
        number->SetFloatValue(stat < 0 ? 0.0f : static_cast<float>(stat) / 10.0f);
    else
        number->SetValue(stat < 0 ? 0 : stat);
    PlaceRightEdge(number, kStatRightEdge);
    // The colour follows the bonus and not the stat, so a raised or lowered stat stands out in the
    // value column too.
    number->SetTextColour(GetStatColor(bonus, m_pPlayer->GetStatBonus(bonus)));
}

// Has the same precondition as ShowStatValue: m_pPlayer must not be null. It picks a text by sign,
// so negative, positive and zero bonuses each have their own format.
void CPlayerStatusController::ShowStatBonusText(CUILabel* label, int32_t bonus)
{
    const int32_t b = m_pPlayer->GetStatBonus(bonus);
    wchar_t text[128];
    bool zero = false;
    bool negative = false;
    if (CountsTenths(bonus)) {
        // A bonus of 15 becomes 1.5 and takes text 1126, -15 takes 1125. The smallest step, 1,
        // divides to exactly 0.1f, so it passes the >= test and does not fall into the zero text.
        const float v = static_cast<float>(b) / 10.0f;
        if (v <= -0.1f)
            FormatText(text, GetText3(1125), static_cast<double>(v));
        else if (v >= 0.1f)
            FormatText(text, GetText3(1126), static_cast<double>(v));
        else
            FormatText(text, GetText3(1132));
        zero = v > -0.1f && v < 0.1f;
        negative = v < 0.0f;
    } else {
        if (b < 0)
            FormatText(text, GetText3(1127), b);
        else if (b > 0)
            FormatText(text, GetText3(1128), b);
        else
            FormatText(text, GetText3(1132));
        zero = b == 0;
        negative = b < 0;
    }
    label->SetText(text);
    // Just the sign is handed on, since GetStatColor looks at nothing more.
    label->SetTextColour(zero ? CColor32::FromArgb(kWhite) : GetStatColor(bonus, negative ? -1 : 1));
    PlaceRightEdge(label, kBonusRightEdge);
}

void CPlayerStatusController::ShowChoiceBox(CUIElement* control)
{
    const int32_t type = control->GetTypeCode();
    if (type == kChoicePanelType) {
        // A panel that is already open is left alone, so a repeated countdown event does not reset
        // its buttons.
        if (!control->IsOwnHidden())
            return;
        // These nested refreshes enable text buttons and hide message boxes. Their cases do not
        // notify further, so the recursion ends there.
        for (const int32_t n : {40, 42, 53})
            Notify(n, 0);
        if (!control->IsVisible())
            control->Show();
        // Comes after the general enabling above, so that binding 41 can turn its buttons off
        // again when the choice is not allowed.
        Notify(AllowsChoice() ? 40 : 41, 0);
        CentreOnScreen(control);
        control->Show();
    } else if (type == kChoiceListType) {
        if (control->IsOwnHidden()) {
            Notify(44, 0);
            control->Show();
        }
        // Unlike the panel, the list is centred again even when it was already open.
        CentreOnScreen(control);
    }
}

void CPlayerStatusController::HideChoiceBox(CUIElement* control)
{
    const int32_t type = control->GetTypeCode();
    if (type == kChoicePanelType) {
        if (control->IsOwnHidden())
            return;
        // The counterpart of bindings 40 and 42 in ShowChoiceBox: the buttons are disabled before
        // the panel disappears. A panel that is already hidden returned above.
        Notify(41, 0);
        Notify(43, 0);
        control->Hide();
    } else if (type == kChoiceListType) {
        if (!control->IsOwnHidden()) {
            // Undoes binding 44, which enabled the list's buttons when it was shown.
            Notify(45, 0);
            control->Hide();
        }
        CentreOnScreen(control);
    }
}

// Works in three steps: cases that need no player, cases that read p, and the two stat ranges at
// the end. A control whose type does not fit its case is skipped, so a wrong binding shows nothing
// instead of failing. For a new case, decide first whether it must work without a player, and put
// it before or after the null test accordingly.
void CPlayerStatusController::RefreshControl(int32_t n, CUIElement* control, const S_PLAYER_STATUS* p)
{
    if (control == nullptr)
        return;
    const int32_t type = control->GetTypeCode();
    // The cases that need no player.
    switch (n) {
    case 9:
        if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL)) {
            // Hidden first, so a state outside 1 to 6 leaves no old text on screen. Inside the
            // range the text ids run from 286 to 291: state 3 shows 288.
            label->Hide();
            const int32_t state = GetPlayerStatusSource().GetPlayerControllerState();
            if (state >= 1 && state <= 6) {
                label->SetText(GetText3(285 + state));
                label->Show();
            }
            label->FitToText();
        }
        return;
    case 40:
    case 42:
    case 44: SetTextButtonEnabled(control, true); return;
    case 41:
    case 43:
    case 45: SetTextButtonEnabled(control, false); return;
    case 48:
    case 49:
        if (type == kChoicePanelType) {
            // Binding 48 shows the panel and 49 hides it; both centre it afterwards.
            if (n == 48)
                control->Show();
            else
                control->Hide();
            CentreOnScreen(control);
        }
        return;
    case 51:
    case 55: HideChoiceBox(control); return;
    case 52:
        if (type == UI_CONTROL_MESSAGE_BOX && control->IsOwnHidden())
            control->Show();
        return;
    case 53:
        if (type == UI_CONTROL_MESSAGE_BOX && !control->IsOwnHidden())
            control->Hide();
        return;
    case 64:
        if (type == UI_CONTROL_TEXT_VIEW || type == UI_CONTROL_TEXT_BUTTON)
            control->SetDisabled(true);
        return;
    case 66: SetTextButtonEnabled(control, false); return;
    default: break;
    }
    if (p == nullptr)
        return;
    switch (n) {
    case 0:
        if (auto* edit = AsBoundControl<CUIEditBox>(control, UI_CONTROL_EDIT_BOX))
            edit->SetEditText(p->pszName);
        else if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL))
            label->SetText(p->pszName);
        else
            return;
        // Reached when an edit box or a label took the name. Any other control returns before
        // this, so the cache stays empty and RefreshAll tries again.
        CacheName(p->pszName);
        return;
    case 1:
        if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL))
            number->SetValue(p->nRank);
        else if (auto* edit = AsBoundControl<CUINumberEditBox>(control, UI_CONTROL_NUMBER_EDIT_BOX))
            edit->SetInt(p->nRank);
        return;
    case 2:
        if (auto* button = AsBoundControl<CUIImageButton>(control, UI_CONTROL_IMAGE_BUTTON))
            button->SetIconById(GetMarkImage(p->nMarkCode));
        return;
    // Gauge 1 takes its colour from bonus 1 and gauge 2, in the next case, from bonus 0; bindings
    // 23 and 24 use the same pairing for the maxima.
    case 3: ShowGaugePair(control, p->nGauge1, p->nGauge1Max, GetStatColor(1, p->GetStatBonus(1)), false); return;
    case 4: ShowGaugePair(control, p->nGauge2, p->nGauge2Max, GetStatColor(0, p->GetStatBonus(0)), true); return;
    case 5:
        if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL)) {
            wchar_t text[64];
            FormatText(text, GetText3(1114), p->nGauge1);
            number->SetText(text);
        }
        return;
    case 6:
        if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL))
            number->SetValue(p->nGauge2);
        return;
    case 8: {
        const bool on = p->nAlertFlag != 0;
        control->SetVisible(on);
        if (auto* button = AsBoundControl<CUIImageButton>(control, UI_CONTROL_IMAGE_BUTTON)) {
            // This case runs with each RefreshAll, so the blink is started and stopped just on a
            // change; otherwise a running blink would be started again with every refresh.
            if (on && !button->IsBlinking())
                button->StartBlink(1.0f, CColor32(0, 0, 0, 0), CColor32(0, 0, 0, 255));
            else if (!on && button->IsBlinking())
                button->StopBlink();
        }
        return;
    }
    case 10:
    case 11:
        if (auto* grid = dynamic_cast<CUISlotGrid*>(control)) {
            // The cast alone would let in other slot grids, so the type code is tested as well.
            if (type != kConditionGridType)
                return;
            const IUIEffectSkills* skills = GetPlayerStatusSource().GetConditionSkills();
            const CUnknownEffectSkills unknown;
            // Bindings 10 and 11 read the same condition list and differ just in this selector, 1
            // or 0.
            grid->ShowItems(p->Conditions, n == 10 ? 1 : 0, skills != nullptr ? *skills : unknown);
        }
        return;
    case 12:
        if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL)) {
            wchar_t text[64];
            // The second number is the sum of both parts: 20 and 5 show as 20 and 25.
            FormatText(text, GetText3(523), static_cast<int32_t>(p->uStatA),
                       static_cast<int32_t>(p->uStatA) + static_cast<int32_t>(p->uStatB));
            label->SetText(text);
            PlaceRightEdge(label, kStatRightEdge);
            label->SetTextColour(GetStatColor(2, p->GetStatBonus(2)));
        }
        return;
    case 23:
    case 24:
        if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL)) {
            number->SetValue(n == 23 ? p->nGauge1Max : p->nGauge2Max);
            PlaceRightEdge(number, kStatRightEdge);
            const int32_t bonus = n == 23 ? 1 : 0;
            number->SetTextColour(GetStatColor(bonus, p->GetStatBonus(bonus)));
        }
        return;
    case 38:
        if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL)) {
            // Once the countdown is 0 or less, the label keeps its last text.
            if (p->fCountdown > 0.0f) {
                wchar_t text[64];
                FormatCountdown(text, 64, p->fCountdown);
                label->SetText(text);
            }
        }
        return;
    case 39:
        if (auto* button = AsBoundControl<CUITextButton>(control, UI_CONTROL_TEXT_BUTTON)) {
            // Value 2 of the entry: the command that bindings 5 and 6 read back.
            button->SetNotifyBindingArg(6, 0, CMD_REQUEST_3114);
            // The caption depends on nChoiceFlag2, but the command stored above is the same for
            // both.
            button->SetCaption(GetText3(p->nChoiceFlag2 == 0 ? 369 : 370));
        }
        return;
    case 47:
        if (auto* box = AsBoundControl<CUIMessageBox>(control, UI_CONTROL_MESSAGE_BOX)) {
            // UpdateState comes here again and again, so a box that is not visible is left without
            // formatting any text.
            if (!box->IsVisible())
                return;
            if (p->fCountdown > 0.0f) {
                wchar_t text[64];
                // Fractions are cut off, so 12.9 shows as 12. When the time is up, binding 53
                // hides the message boxes bound to it.
                FormatText(text, GetText3(1032), static_cast<int32_t>(p->fCountdown));
                box->SetMessage(text);
            } else {
                Notify(53, 0);
            }
        }
        return;
    case 50:
    case 54: ShowChoiceBox(control); return;
    case 57:
        if (auto* box = AsBoundControl<CUIMessageBox>(control, UI_CONTROL_MESSAGE_BOX)) {
            // Acts just while the box is hidden, so an open box keeps the text it was opened with.
            if (p->fCountdown > 0.0f && box->IsOwnHidden()) {
                // Both an id of 0 and an actor whose name is not found give null, which picks the
                // text without a name.
                const wchar_t* name =
                    p->nNamedActorId != 0 ? GetPlayerStatusSource().FindCharacterName(p->nNamedActorId) : nullptr;
                wchar_t text[128];
                if (name != nullptr)
                    FormatText(text, GetText3(1216), name);
                else
                    FormatText(text, GetText3(807));
                box->SetMessage(text);
                box->Show();
            }
        }
        return;
    case 58:
        if (type == UI_CONTROL_MESSAGE_BOX && !control->IsOwnHidden())
            control->Hide();
        return;
    case 59:
        if (auto* image = dynamic_cast<CUIImage*>(control)) {
            if (type != UI_CONTROL_IMAGE)
                return;
            // 0 stands for no badge chosen yet. The table badge is tried first, then the class
            // badge, then the empty image.
            int32_t badge = 0;
            if (p->nBadgeKey != 0) {
                const CDataTable* table = g_DataTableRegistry.GetTable(kBadgeTableId);
                // The key array has one element, so a table with another number of key columns
                // must not be searched with it.
                const int32_t key[1] = {p->nBadgeKey};
                const CTableRowRef row = table != nullptr && table->GetKeyColumnCount() == 1 ? table->FindRow(key)
                                                                                              : CTableRowRef();
                // Only 26 badge images follow image 1944: any other value takes the class badge.
                const uint32_t value = row.IsValid() ? static_cast<uint32_t>(row.GetInt(0)) : 26u;
                // A value of 3 gives image 1947. A missing row was set to 26 above, and a negative
                // entry becomes a large number through the unsigned cast, so this one test turns
                // both away.
                if (value <= 25u)
                    badge = 1944 + static_cast<int32_t>(value);
            }
            // Classes 1 to 4 give images 1063 to 1066.
            if (badge == 0 && p->nBadgeClass >= 1 && p->nBadgeClass <= 4)
                badge = 1062 + p->nBadgeClass;
            // The empty image replaces an earlier badge, which would otherwise stay visible when
            // there is none or its image cannot be set.
            if (badge == 0 || !image->SetImageById(badge))
                image->SetImage(g_EmptyUIImage);
        }
        return;
    case 60:
    case 61:
    case 63:
        // The numbers do not follow the order of the fields: 60 reads uBadgeE, 61 uBadgeD and 63
        // uBadgeF.
        if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL))
            number->SetValue(n == 60 ? p->uBadgeE : n == 61 ? p->uBadgeD : p->uBadgeF);
        return;
    case 62:
        if (auto* number = AsBoundControl<CUINumberLabel>(control, UI_CONTROL_NUMBER_LABEL)) {
            const CDataTable* table = g_DataTableRegistry.GetTable(kRankNameTableId);
            // Without the table the label keeps its text; with the table but no matching row it
            // takes text 385.
            if (table == nullptr)
                return;
            const int32_t key[1] = {p->nBadgeKey2};
            const CTableRowRef row = table->GetKeyColumnCount() == 1 ? table->FindRow(key) : CTableRowRef();
            wchar_t text[128];
            if (row.IsValid())
                FormatText(text, GetText3(522), row.GetText(0).c_str());
            else
                FormatText(text, GetText3(385));
            number->SetText(text);
            number->FitToText();
        }
        return;
    case 65:
        if (auto* view = AsBoundControl<CUITextView>(control, UI_CONTROL_TEXT_VIEW)) {
            // The greeting is written before the view is enabled again, which ends the lock that
            // SubmitText set through binding 64.
            view->SetText(p->pszGreeting);
            view->SetDisabled(false);
        } else {
            SetTextButtonEnabled(control, true);
        }
        return;
    default: break;
    }
    // The limits have to match the table sizes: 13 to 22 index the ten stat rows and 25 to 37 the
    // thirteen bonus entries. Binding 27 reads entry 2, which is bonus 8.
    if (n >= 13 && n <= 22) {
        const S_STAT_BINDING& stat = kStatBindings[n - 13];
        ShowStatValue(control, stat.nBonus, stat.bTenths);
    } else if (n >= 25 && n <= 37) {
        if (auto* label = AsBoundControl<CUILabel>(control, UI_CONTROL_LABEL))
            ShowStatBonusText(label, kBonusOfBinding[n - 25]);
    }
}

// The id is not used, because the constructor sets kId itself. The object is made with new and
// handed to the caller.
CUIController* MakePlayerStatusController(int32_t /*controllerId*/)
{
    return new CPlayerStatusController();
}
