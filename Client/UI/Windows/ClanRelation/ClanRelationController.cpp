/*
 * Turns activated controls into clan relation requests, and turns replies and game events into
 * messages and control refreshes. A control enters through OnBoundControl, which reads the
 * relation state from the source, sends a request to the router and has Notify disable the buttons
 * concerned. Replies and bus events both arrive as commands in OnCommand, which reports the
 * outcome and notifies the bindings whose contents changed. Notify looks up the controls under a
 * binding id and acts by their type, so no window pointers are kept here. The game data stays in
 * the source; the controller holds only four flags.
 */
#include "Client/UI/Windows/ClanRelation/ClanRelationController.h"

#include "Client/Base/ClanRelationRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationControllerSource.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationDeclareWindow.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationFlagsPanel.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationWindow.h"
#include "Client/UI/Windows/Commands/WideSpace.h"
#include "Client/UI/Windows/MatchMap/Controller5001C.h"

#include <cwchar>

namespace {

constexpr int kTextUnits = 1024;
// Replies carry the result in the last payload word.
constexpr int kResultWord = 6;

// Texts of text table 3.
enum : int32_t {
    T_DECLARED = 721,
    T_NAMED = 722,
    T_CANCELLED = 723,
    T_ENDED_FIRST = 724,
    T_NAMED_STATE3 = 725,
    T_ANSWERED = 726,
    T_ENDED_SECOND = 727,
    T_WITHDRAWN = 728,
    T_WIDE_SPACE = 729,
    T_MEMBER_KEY = 780,
    T_VALUE_SET = 784,
    T_VALUE_CLEAR = 785,
};

// Shortens the binding ids below: B(0x0E) is 0x12000E, and subtracting B(0) from that id gives
// 0x0E back.
constexpr int32_t B(int32_t n)
{
    return CClanRelationController::Binding(n);
}

bool IsEmpty(const wchar_t* text)
{
    return !text || text[0] == 0;
}

// Lets a text lookup that found nothing go on to the formatting and message calls as an empty
// text, not as a null pointer.
const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

IClanRelationControllerSource& Source()
{
    return GetClanRelationControllerSource();
}

// The text a bound label or edit box holds.
const wchar_t* TextOf(CTaskNode* node)
{
    // A node that is neither an edit box nor a label gives null, on which the set-text case of
    // OnBoundControl sends nothing.
    if (auto* edit = dynamic_cast<CUIEditBox*>(node))
        return edit->GetEditText();
    if (auto* label = dynamic_cast<CUILabel*>(node))
        return label->GetText();
    return nullptr;
}

} // namespace

CClanRelationController::CClanRelationController() : CUIController(UI_CONTROLLER_CLASS_CODE, kId) {}

// Gives null for another controller's id; otherwise the caller receives a newly allocated
// controller.
CUIController* MakeClanRelationController(int32_t controllerId)
{
    return controllerId == CClanRelationController::kId ? new CClanRelationController() : nullptr;
}

// ---------------------------------------------------------------- life cycle

void CClanRelationController::SubscribeEvents()
{
    // Each event becomes a data message to this controller with the command as its sub-id, so
    // events run through the same switch in OnCommand as request replies. A new event needs a row
    // here and a case there.
    const struct { S_EVENT_ID event; int32_t command; } rows[] = {
        {kEventRelationCounts, CMD_COUNTS},         {kEventRelationMemberKey, CMD_MEMBER_KEY},
        {kEventRelationState, CMD_STATE},           {kEventRelationLoaded, CMD_RELATION},
        {kEventRelationDeclared, CMD_DECLARED},     {kEventRelationNamed, CMD_NAMED},
        {kEventRelationCancelled, CMD_CANCELLED},   {kEventRelationRefusedBy, CMD_REFUSED_BY},
        {kEventRelationNamedState3, CMD_NAMED_STATE3}, {kEventRelationAnswered, CMD_ANSWERED},
        {kEventRelationCleared, CMD_CLEARED},       {kEventRelationWithdrawn, CMD_WITHDRAWN},
        {kEventRelationValue, CMD_VALUE},           {kEventRelationEnded, CMD_ENDED},
        {kEventRelationSummaries, CMD_SUMMARIES},   {kEventRelationTextCleared, CMD_TEXT_CLEARED},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(GetClassCode(), GetId(), TASK_KIND_DATA, row.command), 1);
}

// Every activation starts from scratch: with m_nFirstOpen back at 1, the next Open with a clan
// asks for the whole overview again.
void CClanRelationController::Activate()
{
    CUIController::Activate();
    m_nFirstOpen = 1;
    m_nWindowOpen = 0;
    m_nWindowShown = 0;
    m_nListDirty = 0;
}

// ---------------------------------------------------------------- helpers

void CClanRelationController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock* block)
{
    // The router reads the block before the send returns.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, UI_CONTROLLER_CLASS_CODE, kId, replyCommand,
                           1, RequestBlockWord(block));
    SendTaskMessage(request);
}

// Names no reply command, unlike SendRequest, so the message gives the router no command to answer
// with. What it brings has to reach the controller through the subscribed events.
void CClanRelationController::SendWithoutReply(int32_t requestId)
{
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId);
    SendTaskMessage(request);
}

void CClanRelationController::ErrorStep(int32_t code)
{
    if (code == kSilentResult)
        return;
    ShowError(OrEmpty(GetIndexedText(code)), GetIndexedKind(code));
}

// Shows nothing when either name is null or empty, so a notice cannot appear with a gap where a
// name belongs. Callers can therefore pass the source's names without testing them first.
void CClanRelationController::NameMessage(int32_t textId, const wchar_t* first, const wchar_t* second)
{
    if (IsEmpty(first) || IsEmpty(second))
        return;
    wchar_t text[kTextUnits] = {};
    FormatText(text, OrEmpty(GetText3(textId)), first, second);
    ShowInfo(text, 1);
}

void CClanRelationController::NameMessage(int32_t textId, const wchar_t* name)
{
    if (IsEmpty(name))
        return;
    wchar_t text[kTextUnits] = {};
    FormatText(text, OrEmpty(GetText3(textId)), name);
    ShowInfo(text, 1);
}

// Notifies in the order of the list, with the same force for each id. Force is 0 unless the caller
// gives one.
void CClanRelationController::NotifyAll(std::initializer_list<int32_t> ns, int force)
{
    for (int32_t n : ns)
        Notify(B(n), force);
}

// Brings the display in line with the current state. States 1 and 2 need the relation's data, so
// they ask for it; 4 to 6 redraw the status alone, 0 and 3 the declaration as well, and other
// values do nothing.
void CClanRelationController::RefreshStep()
{
    const int32_t step = Source().GetState();
    if (step == 1 || step == 2) {
        // With the window closed nothing is fetched here; Open asks later if the source still
        // flags a waiting step.
        if (m_nWindowOpen)
            SendWithoutReply(kRelationRequestRelation);
    } else if (step >= 4 && step <= 6) {
        Notify(B(B_STATUS), 0);
    } else if (step == 0 || step == 3) {
        NotifyAll({B_DECLARATION, B_STATUS});
    }
}

// ---------------------------------------------------------------- operations

void CClanRelationController::Open()
{
    const IClanRelationControllerSource& source = Source();
    // Leaving before m_nFirstOpen is touched matters: a player without a clan does not use up the
    // first opening, so the overview is still requested once there is a clan.
    if (!source.HasClan())
        return;
    if (m_nFirstOpen) {
        RequestRelations();
        m_nFirstOpen = 0;
        return;
    }
    // The two tests are independent, so one opening can send both requests, one or none.
    if (source.GetTextChanged())
        SendRequest(kRelationRequestText, REPLY_TEXT, nullptr);
    if (source.GetStateFlag() && source.GetState() != 0)
        SendWithoutReply(kRelationRequestRelation);
}

void CClanRelationController::RequestRelations()
{
    SendRequest(kRelationRequestOverview, REPLY_OVERVIEW, nullptr);
}

int32_t CClanRelationController::IsWindowShown()
{
    // Notify runs at once and stores the answer in m_nWindowShown, so the field is current on the
    // next line if a declaration window is bound. If several are bound, the last one decides.
    Notify(B(B_WINDOW_SHOWN), 0);
    return m_nWindowShown;
}

// Checks the form locally before anything is sent: a name must be entered, it must hold no wide
// space, and the source must allow the target. The first check that fails ends the call, and an
// empty name does so without a message.
void CClanRelationController::Declare(CUIElement& form)
{
    auto* declare = dynamic_cast<CClanRelationDeclareWindow*>(&form);
    const wchar_t* name = declare ? declare->GetEnteredName() : nullptr;
    if (IsEmpty(name))
        return;
    if (HasWideSpace(name)) {
        ShowError(OrEmpty(GetText3(T_WIDE_SPACE)), 1);
        return;
    }
    const IClanRelationControllerSource& source = Source();
    // The answer is 1 or the id of a refusal text, which is why it can go straight to ErrorStep.
    // With the default source it is 1020, so no request leaves without a clan.
    const int32_t check = source.CheckTarget(source.FindClanIdByName(name));
    if (check != 1) {
        ErrorStep(check);
        return;
    }
    // The block carries the address of the name, not its characters, so the edit box text must
    // stay unchanged until SendRequest returns. The second choice is cut to 16 bits and the third
    // to 8; a third choice of 40 passes unchanged. The order of the words is part of the request.
    const CRequestBlock block = CRequestBlock()
                                    .AddAddress(name)
                                    .AddWord(declare->GetChoiceValue(0))
                                    .AddWord(declare->GetChoiceValue(1) & 0xFFFF)
                                    .AddWord(declare->GetChoiceValue(2) & 0xFF);
    SendRequest(kRelationRequestByName, REPLY_DECLARE, &block);
    NotifyAll({B_DIALOG_CLOSE_DECLARE, B_DIALOG});
}

// ---------------------------------------------------------------- commands

int CClanRelationController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIController::OnCommand(msg);
    // Only the reply cases use this word; the event cases take their data from the source.
    const auto result = static_cast<int32_t>(msg.anParam[kResultWord]);
    IClanRelationControllerSource& source = Source();
    const wchar_t* own = source.GetOwnName();
    switch (msg.nSubId) {
    case REPLY_OVERVIEW:
        if (result == 1) {
            Notify(B(B_COUNTS), 1);
            Notify(B(B_DECLARATION), 1);
            Notify(B(B_STATUS), 1);
        } else {
            ErrorStep(result);
        }
        return 1;
    case REPLY_SET_TEXT:
        if (result != 1)
            ErrorStep(result);
        // Redrawn after a failure too, so that the window shows the text the source holds and not
        // the one that was refused.
        Notify(B(B_DECLARATION), 0);
        return 1;
    case REPLY_CLEAR_TEXT:
        if (result == 1) {
            Notify(B(B_DECLARATION), 0);
        } else {
            ErrorStep(result);
            // Enabling ids lie five above the disabling ones: clearing the text disables 0x04 and
            // 0x05, and 0x09 and 0x0A enable. The second is enabled here only when clearing
            // failed; the first follows below on either result.
            Notify(B(0x0A), 0);
        }
        Notify(B(B_ENABLE_FIRST), 0);
        return 1;
    case REPLY_TEXT:
        if (result == 1)
            Notify(B(B_DECLARATION), 0);
        else
            ErrorStep(result);
        return 1;
    case REPLY_END:
        // The status is redrawn whatever the result. The message uses the previous clan's name,
        // since that is the one the source keeps once a relation has ended.
        Notify(B(B_STATUS), 0);
        if (result == 1)
            NameMessage(T_CANCELLED, own, source.GetPreviousClanName());
        else
            ErrorStep(result);
        return CUIController::OnCommand(msg);
    case REPLY_ANSWER:
        if (result == 1) {
            NameMessage(T_ANSWERED, own, source.GetTargetClanName());
        } else {
            // The waiting step must be forgotten before the notifications below, because the
            // windows they redraw may read the flag.
            if (result == kStepWithdrawn)
                source.ClearStateFlag();
            ErrorStep(result);
        }
        NotifyAll({B_DECLARATION, B_STATUS});
        return CUIController::OnCommand(msg);
    case REPLY_WITHDRAW:
        Notify(B(B_STATUS), 0);
        if (result == 1)
            NameMessage(T_WITHDRAWN, own, source.GetPreviousClanName());
        else
            ErrorStep(result);
        return CUIController::OnCommand(msg);
    case REPLY_DECLARE_A:
    case REPLY_DECLARE:
        Notify(B(B_STATUS), 0);
        if (result == 1)
            NameMessage(T_DECLARED, own, source.GetTargetClanName());
        else
            ErrorStep(result);
        return 1;
    case REPLY_LIST:
        if (result != 1)
            ErrorStep(result);
        // The reply and the summaries event can come in either order. Both test the pending flag,
        // so the buttons under 0x0D come back only when the list request is finished.
        if (source.IsListRequestPending() == 0)
            Notify(B(0x0D), 0);
        return 1;
    case CMD_SUMMARIES:
        if (source.IsListRequestPending() == 0)
            Notify(B(0x0D), 0);
        return 1;
    case CMD_COUNTS:
        Notify(B(B_COUNTS), 0);
        return 1;
    case CMD_MEMBER_KEY:
        NameMessage(T_MEMBER_KEY, source.GetMemberName());
        // Fetches the text at once only while the window is open; otherwise Open asks for it if
        // the source reports a changed text.
        if (m_nWindowOpen)
            SendRequest(kRelationRequestText, REPLY_TEXT, nullptr);
        return 1;
    case CMD_STATE:
        RefreshStep();
        return 1;
    case CMD_RELATION:
        m_nListDirty = 0;
        Notify(B(B_STATUS), 0);
        return CUIController::OnCommand(msg);
    case CMD_DECLARED:
        NameMessage(T_DECLARED, source.GetMemberName(), source.GetTargetClanName());
        return 1;
    case CMD_NAMED:
        NameMessage(T_NAMED, source.GetPlayerName(), source.GetTargetClanName());
        return 1;
    case CMD_CANCELLED:
        NameMessage(T_CANCELLED, source.GetMemberName(), source.GetTargetClanName());
        return 1;
    case CMD_REFUSED_BY:
        NameMessage(T_ENDED_FIRST, source.GetTargetClanName());
        return 1;
    case CMD_NAMED_STATE3:
        NameMessage(T_NAMED_STATE3, source.GetPlayerName(), source.GetTargetClanName());
        Notify(B(B_DECLARATION), 0);
        return 1;
    case CMD_ANSWERED:
        NameMessage(T_ANSWERED, source.GetMemberName(), source.GetTargetClanName());
        Notify(B(B_DECLARATION), 0);
        return 1;
    case CMD_CLEARED:
        NameMessage(T_ENDED_SECOND, source.GetTargetClanName());
        return 1;
    case CMD_WITHDRAWN:
        NameMessage(T_WITHDRAWN, source.GetMemberName(), source.GetTargetClanName());
        return 1;
    case CMD_VALUE:
        RefreshStep();
        ShowInfo(OrEmpty(GetText3(source.GetRelationValue() != 0 ? T_VALUE_SET : T_VALUE_CLEAR)), 1);
        return CUIController::OnCommand(msg);
    case CMD_ENDED:
        RefreshStep();
        if (!IsEmpty(source.GetPreviousClanName())) {
            // Code 5431 has no text of its own, so the state before the ending picks the message:
            // 1 gives T_ENDED_FIRST, 2 gives T_ENDED_SECOND. Code 5425 shows its own text, and any
            // other code shows nothing.
            if (source.GetEndCode() == kSilentResult) {
                if (source.GetPreviousState() == 1)
                    NameMessage(T_ENDED_FIRST, source.GetPreviousClanName());
                else if (source.GetPreviousState() == 2)
                    NameMessage(T_ENDED_SECOND, source.GetPreviousClanName());
            } else if (source.GetEndCode() == kStepWithdrawn) {
                ErrorStep(kStepWithdrawn);
            }
        }
        return CUIController::OnCommand(msg);
    case CMD_TEXT_CLEARED:
        Notify(B(B_DECLARATION), 0);
        return CUIController::OnCommand(msg);
    default:
        return CUIController::OnCommand(msg);
    }
}

// ---------------------------------------------------------------- bound controls

// The category-30 map controller watches the panel that opened its information page: the dialog's
// owner closing there closes that page's sub-window too.
void CClanRelationController::HandOwnerToMatchMap(int32_t ownerId)
{
    CUIController* map = g_UIControllerManager.GetController(CController5001C::kControllerId);
    if (map == nullptr)
        return;
    // Starts zeroed so that only the binding id and the owner id carry a value. The entry is a
    // local passed by a direct call, not by a message.
    S_BINDING_ENTRY handed = {};
    handed.nBindingId = CController5001C::Binding(0x05);
    handed.anValues[1] = ownerId;
    map->OnBoundControl(handed);
}

int CClanRelationController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // The owner is looked up by class and id because it may be gone by now; the entry then counts
    // as handled.
    CTaskNode* node = g_RootTask.FindTask(entry.nOwnerClassCode, entry.nOwnerId);
    if (!node)
        return 1;
    IClanRelationControllerSource& source = Source();
    const int32_t step = source.GetState();
    // The same numbers mean something else here than in Notify. Here they say which control acted,
    // there which controls to update: 0x03 withdraws or ends a relation here, but scrolls the list
    // to its top there.
    switch (entry.nBindingId - B(0)) {
    case B_COUNTS:
        Notify(B(B_DIALOG_OPEN_INPUT), 0);
        break;
    case B_DECLARATION:
        // Without a text or a pending change there is nothing to clear, so no request goes out and
        // the buttons stay enabled.
        if (source.GetTextChanged() || source.GetTextFlag()) {
            SendRequest(kRelationRequestClearText, REPLY_CLEAR_TEXT, nullptr);
            NotifyAll({B_FLAGS, B_DECLARE});
        }
        break;
    case B_STATUS:
        // Only state 1 sends an answer. State 0 has no relation to answer and just notifies two
        // bindings; in other states the control does nothing.
        if (step == 0) {
            NotifyAll({B_DIALOG_OPEN_DECLARE, B_LIST});
        } else if (step == 1) {
            SendRequest(kRelationRequestAnswer, REPLY_ANSWER, nullptr);
            Notify(B(B_DIALOG), 0);
        }
        break;
    case B_LIST:
        // The state decides how the relation is left: 1 withdraws it, 2 ends it. In other states
        // there is nothing to leave.
        if (step == 1 || step == 2) {
            if (step == 1)
                SendRequest(kRelationRequestWithdraw, REPLY_WITHDRAW, nullptr);
            else
                SendRequest(kRelationRequestEnd, REPLY_END, nullptr);
            // As an update, id 0x07 disables the text buttons bound to it, which keeps a second
            // request from being sent through them.
            Notify(B(B_SET_TEXT), 0);
        }
        break;
    case B_FLAGS: {
        auto* panel = dynamic_cast<CClanRelationFlagsPanel*>(node);
        const int32_t kind = panel ? panel->GetFlags() : 0;
        // With no flag chosen there is no list to ask for. Otherwise the low byte travels in the
        // block, so flags of 0x05 are sent as 5.
        if (kind != 0) {
            const CRequestBlock block = CRequestBlock().AddWord(kind & 0xFF);
            SendRequest(kRelationRequestList, REPLY_LIST, &block);
            // Disables the buttons under 0x08 until the list has arrived, when 0x0D enables again,
            // and scrolls the list to its top.
            NotifyAll({B_DISABLE_LAST, B_LIST});
        }
        break;
    }
    case B_DECLARE:
        if (auto* element = dynamic_cast<CUIElement*>(node))
            Declare(*element);
        break;
    case B_DIALOG:
        Notify(B(B_DIALOG_CLOSE_DECLARE), 0);
        HandOwnerToMatchMap(entry.nOwnerId);
        break;
    case B_SET_TEXT: {
        const wchar_t* text = TextOf(node);
        if (!text)
            break;
        // Saves a request when the entered text equals the current one. The comparison counts only
        // if a text is set and no change is pending, as the source's copy may otherwise be out of
        // date.
        if (source.GetTextFlag() && !source.GetTextChanged() && std::wcscmp(text, source.GetText()) == 0) {
            Notify(B(B_DIALOG_CLOSE_INPUT), 0);
            break;
        }
        // Holds only the address of the control's text, so the request must be sent before
        // anything alters that control.
        const CRequestBlock block = CRequestBlock().AddAddress(text);
        SendRequest(kRelationRequestSetText, REPLY_SET_TEXT, &block);
        NotifyAll({B_DIALOG_CLOSE_INPUT, B_FLAGS, B_DECLARE});
        break;
    }
    case B_DISABLE_LAST:
        Notify(B(B_DIALOG_CLOSE_INPUT), 0);
        break;
    case B_ENABLE_FIRST:
        // Has to come before the test, which reads the m_nWindowShown that this call refreshes.
        Notify(B(B_WINDOW_SHOWN), 0);
        if (m_nWindowShown)
            Notify(B(B_CLOSE_DECLARE_WINDOW), 0);
        break;
    default:
        break;
    }
    return 1;
}

// The window cases follow the relation windows' own type codes: 42 is the relation window and 43
// the declaration window (not a list panel and the relation window, as the binding ids alone
// might suggest), since those classes define the codes. 0x120013 (close) and 0x120014 (shown) act
// on the declaration window, which SetDialogState relies on to learn whether a declaration is
// under way.
void CClanRelationController::Notify(int32_t bindingId, int force)
{
    const int32_t n = bindingId - B(0);
    // Ids outside 0x00 to 0x14 are ignored, and so is an id that has no controls bound to it.
    if (n < B_COUNTS || n > B_WINDOW_SHOWN)
        return;
    const std::vector<S_UI_BINDING_REF>* bound = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (!bound)
        return;
    // A window case may notify further bindings; walk a copy so that nothing it does moves the list.
    const std::vector<S_UI_BINDING_REF> controls = *bound;
    for (const S_UI_BINDING_REF& ref : controls) {
        CUIElement& control = *ref.pControl;
        const int32_t type = control.GetTypeCode();
        // The type code selects the class and the cast confirms it. If the two disagree the
        // pointer stays null and the window cases are skipped.
        auto* relation = type == CClanRelationWindow::kTypeCode ? dynamic_cast<CClanRelationWindow*>(&control) : nullptr;
        auto* declare =
            type == CClanRelationDeclareWindow::kTypeCode ? dynamic_cast<CClanRelationDeclareWindow*>(&control) : nullptr;
        if (n == B_LIST && type == UI_CONTROL_LIST_VIEW) {
            auto& list = static_cast<CUIListView&>(control);
            list.ScrollToRow(0);
            list.SetControlStateBits(UI_LIST_NO_SELECTION_FRAME, true);
        } else if (type == UI_CONTROL_TEXT_BUTTON && n >= B_FLAGS && n <= B_DISABLE_LAST) {
            // Covers 0x04 to 0x08; the next branch enables for 0x09 to 0x0D. Only text buttons
            // react, so a window bound to one of these ids is left alone.
            control.SetDisabled(true);
        } else if (type == UI_CONTROL_TEXT_BUTTON && n >= B_ENABLE_FIRST && n <= B_ENABLE_LAST) {
            control.SetDisabled(false);
        } else if (relation != nullptr) {
            switch (n) {
            case B_COUNTS: relation->ShowCounts(); break;
            case B_DECLARATION: relation->ShowDeclaration(); break;
            case B_STATUS: relation->ShowStatus(); break;
            case B_DIALOG_OPEN_DECLARE:
            case B_DIALOG_OPEN_INPUT:
            case B_DIALOG_CLOSE_DECLARE:
            case B_DIALOG_CLOSE_INPUT:
                // 0x12000E..0x120011: (open, which) = (1, 1), (1, 0), (0, 1), (0, 0).
                if (force)
                    relation->SetDialogState(n <= B_DIALOG_OPEN_INPUT ? 1 : 0, (n - B_DIALOG_OPEN_DECLARE) % 2 == 0 ? 1 : 0);
                break;
            default: break;
            }
        } else if (declare != nullptr) {
            // Opening and closing need a nonzero force, while the shown query works without it.
            // That lets IsWindowShown ask with force 0 and move no window.
            if (n == B_DECLARE_WINDOW && force)
                declare->Open();
            else if (n == B_CLOSE_DECLARE_WINDOW && force)
                declare->RequestClose();
            else if (n == B_WINDOW_SHOWN)
                m_nWindowShown = declare->IsVisible() ? 1 : 0;
        }
    }
}
