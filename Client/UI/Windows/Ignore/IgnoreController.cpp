/*
 * Turns ignore-list commands and control events into requests to the router, and turns the replies
 * into messages and control updates. An add, removal or kind change is checked here, then sent by
 * SendRequest with a reply command that brings the answer back through OnCommand. OnBoundControl
 * handles what the windows and buttons report, and Notify passes state changes to the controls
 * bound under a number. Removals and kind changes asked in a box have two steps: Ask stores the
 * entry's id, and the confirming command uses and clears it.
 */
#include "Client/UI/Windows/Ignore/IgnoreController.h"

#include "Client/Base/IgnoreRequests.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/Ignore/IgnoreControllerSource.h"
#include "Client/UI/Windows/Ignore/IgnoreListPanel.h"
#include "Client/UI/Windows/Ignore/IgnoreWindow.h"

#include <cwchar>

namespace {

constexpr int kTextNoTarget = 839;   // text table 3
constexpr int kTextNotAPlayer = 840;
constexpr int kTextAlreadyListed = 841;
constexpr int kTextListFull = 842;
constexpr int kTextAdded = 843;
constexpr int kTextAskWhispersOnly = 844;   // asked for an entry of kind 1
constexpr int kTextAskEverything = 845;     // asked for an entry of kind 0
constexpr int kTextRemoved = 846;
constexpr int kTextOwnCharacter = 913;
constexpr int kTextKind0 = 914;
constexpr int kTextKind1 = 915;
constexpr int kTextAskRemoval = 953;
constexpr int32_t kOwnActorKind = 1;
constexpr int32_t kOtherPlayerKind = 2;
// The router puts a reply's result into the seventh payload word.
constexpr int kReplyResultWord = 6;

bool IsFull()
{
    // A count above the capacity also counts as full.
    return GetIgnoreControllerSource().GetCount() >= IIgnoreControllerSource::kCapacity;
}

void ShowTextError(int textId)
{
    CUIController::ShowError(GetText3(textId), 1);
}

void ShowIndexedError(int code)
{
    CUIController::ShowError(GetIndexedText(code), GetIndexedKind(code));
}

void ShowTextWithName(int textId, const wchar_t* name)
{
    // Without a format text no message is shown; a null name is formatted as an empty one.
    const wchar_t* format = GetText3(textId);
    if (format == nullptr)
        return;
    wchar_t line[UI_TEXT_CAPACITY];
    FormatText(line, format, name != nullptr ? name : L"");
    CUIController::ShowInfo(line, 1);
}

// The first units - 1 units of a text, terminated.
void CopyName(wchar_t* out, int units, const wchar_t* text)
{
    // With units 4, "Alice" becomes "Ali" plus the terminator. A null text gives an empty string.
    // units must be at least 1, because the terminator is written in every case.
    int i = 0;
    for (; text != nullptr && i < units - 1 && text[i] != 0; ++i)
        out[i] = text[i];
    out[i] = 0;
}

template <class T>
T* FindControl(int32_t classCode, int32_t id)
{
    // A null result can mean that the task is of another type as well as that none was found, so
    // callers need only one test.
    return dynamic_cast<T*>(g_RootTask.FindTask(classCode, id));
}

} // namespace

CIgnoreController::CIgnoreController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
}

// ---------------------------------------------------------------- commands

int CIgnoreController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    // Read for every command but meaningful only for replies; the success branches and the range
    // test at the end keep it from affecting the others.
    const TaskPayloadWord result = msg.anParam[kReplyResultWord];
    // 1 success, any other value a failure: the ignore requests are answered once, so 0 means a
    // request that was never sent and is shown like any other code.
    const bool success = result == 1;
    const bool refused = !success;
    // A copy of the entry the reply messages refer to, taken before any notification runs.
    const S_IGNORE_VIEW notice = GetIgnoreControllerSource().GetNoticeEntry();
    switch (msg.nSubId) {
    case CMD_REQUEST_LIST:
        SendRequest(kIgnoreRequestList, CMD_LIST_REPLY, CRequestBlock());
        break;
    case CMD_ADD: {
        // Word 0 carries an address, not text. A null or empty name means that the selected target
        // is to be added instead.
        const auto* name = reinterpret_cast<const wchar_t*>(msg.anParam[0]);
        if (name != nullptr && name[0] != 0)
            AddByName(name);
        else
            AddSelectedTarget();
        break;
    }
    case CMD_ADD_BY_ID:
        AddById(static_cast<int32_t>(msg.anParam[0]));
        break;
    case CMD_ADD_BY_NAME:
        AddByName(reinterpret_cast<const wchar_t*>(msg.anParam[0]));
        break;
    case CMD_REMOVE:
        Remove(static_cast<int32_t>(msg.anParam[0]));
        break;
    case CMD_CHANGE_KIND:
        ChangeKind(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]));
        break;
    case CMD_LIST_REPLY:
        if (success) {
            // 0x0C rewrites the bound count labels and 0x0B refreshes the ignore windows, so both
            // show the list as the reply left it.
            N(0x0C);
            N(0x0B);
        }
        break;
    case CMD_ADD_ID_REPLY:
    case CMD_ADD_NAME_REPLY:
    case CMD_REMOVE_REPLY:
        if (success) {
            N(0x0C);
            N(0x0B);
            ShowTextWithName(msg.nSubId == CMD_REMOVE_REPLY ? kTextRemoved : kTextAdded, notice.szName);
        }
        break;
    case CMD_KIND_REPLY:
        if (success) {
            // A kind change leaves the number of entries as it was, so only the windows are
            // refreshed, not the count labels.
            N(0x0B);
            if (notice.nKind == 0 || notice.nKind == 1)
                ShowTextWithName(notice.nKind == 0 ? kTextKind0 : kTextKind1, notice.szName);
        }
        break;
    case CMD_CONFIRM_REMOVAL:
        // Remove ignores id 0, so clearing the id afterwards makes a second confirmation send
        // nothing.
        Remove(m_nPendingRemoval);
        m_nPendingRemoval = 0;
        break;
    case CMD_CONFIRM_KIND: {
        S_IGNORE_VIEW entry;
        // The entry is looked up again so that the switch starts from its kind at confirmation,
        // not from the kind it had when the question was asked. If it has left the list meanwhile,
        // nothing is sent.
        if (GetIgnoreControllerSource().FindEntry(m_nPendingKindChange, entry))
            ChangeKind(entry.nId, entry.nKind);
        m_nPendingKindChange = 0;
        break;
    }
    default:
        return 1;
    }
    // Relies on the five reply commands being consecutive, 0x60008 to 0x6000C. A new reply command
    // must fall inside this range for its failures to be shown.
    if (refused && msg.nSubId >= CMD_LIST_REPLY && msg.nSubId <= CMD_KIND_REPLY)
        ShowIndexedError(static_cast<int>(result));
    return 1;
}

void CIgnoreController::AddSelectedTarget()
{
    S_IGNORE_TARGET target;
    if (!GetIgnoreControllerSource().GetSelectedTarget(target)) {
        ShowTextError(kTextNoTarget);
        return;
    }
    // Tested before the player check because the own character has a different kind from other
    // players and would otherwise get the "not a player" text.
    if (target.nActorKind == kOwnActorKind) {
        ShowTextError(kTextOwnCharacter);
        return;
    }
    if (target.nActorKind != kOtherPlayerKind) {
        ShowTextError(kTextNotAPlayer);
        return;
    }
    AddById(target.nId);
}

void CIgnoreController::AddById(int32_t id)
{
    // Done before the checks, so the windows close even when the add is refused.
    CloseAddWindows();
    if (id == 0)
        return;
    S_IGNORE_VIEW listed;
    // Comes before the capacity test, so a character already on a full list is reported as listed,
    // not as a full list.
    if (GetIgnoreControllerSource().FindEntry(id, listed)) {
        ShowTextError(kTextAlreadyListed);
        return;
    }
    if (IsFull()) {
        ShowTextError(kTextListFull);
        return;
    }
    SendRequest(kIgnoreRequestAddById, CMD_ADD_ID_REPLY, CRequestBlock().AddWord(id).AddWord(0));
}

void CIgnoreController::AddByName(const wchar_t* name)
{
    CloseAddWindows();
    if (name == nullptr || name[0] == 0)
        return;
    wchar_t own[S_IGNORE_VIEW::kNameUnits] = {};
    // The comparison is exact, including upper and lower case. When the own name is not available
    // the check is skipped.
    if (GetIgnoreControllerSource().GetOwnName(own, S_IGNORE_VIEW::kNameUnits) && std::wcscmp(own, name) == 0) {
        ShowTextError(kTextOwnCharacter);
        return;
    }
    if (IsFull()) {
        ShowTextError(kTextListFull);
        return;
    }
    // The router converts at most 33 bytes of UTF-8 from the name.
    SendRequest(kIgnoreRequestAddByName, CMD_ADD_NAME_REPLY, CRequestBlock().AddAddress(name).AddWord(0));
}

void CIgnoreController::Remove(int32_t id)
{
    CloseAddWindows();
    if (id != 0)
        SendRequest(kIgnoreRequestRemove, CMD_REMOVE_REPLY, CRequestBlock().AddWord(id));
}

void CIgnoreController::ChangeKind(int32_t id, int32_t currentKind)
{
    CloseAddWindows();
    // Takes the kind the entry has now and sends the opposite: 0 sends 1, while 1 or any other
    // value sends 0.
    if (id != 0)
        SendRequest(kIgnoreRequestSetValue, CMD_KIND_REPLY, CRequestBlock().AddWords({id, currentKind == 0 ? 1 : 0}));
}

void CIgnoreController::CloseAddWindows()
{
    // Both numbers close the bound windows that are visible; hidden ones are left alone.
    N(0x12);
    N(0x14);
}

void CIgnoreController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block)
{
    // The controller's own class code and id go along with the reply command, which returns as
    // nSubId in OnCommand. The block is passed by address, and callers build it as a temporary
    // that lasts until this call returns.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, requestId, kTaskIgnoreController.nClassCode,
                       kTaskIgnoreController.nId, replyCommand, 1, RequestBlockWord(&block));
    SendTaskMessage(msg);
}

// ---------------------------------------------------------------- bound controls

int CIgnoreController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // Strips the controller's base from the binding id: 0x70006 becomes 6. These numbers say what
    // a control reported and are separate from those given to N, so 0x06 here is not the 0x06 that
    // disables buttons.
    const int32_t n = entry.nBindingId - Binding(0);
    switch (n) {
    case 0x02:
        N(0x02);
        N(0x0E);
        N(0x12);
        N(0x14);
        break;
    case 0x03:
        N(0x0D);
        break;
    case 0x04:
        N(0x13);
        break;
    case 0x05:
        N(0x11);
        break;
    case 0x06: {
        // The binding may name either a list view or a whole ignore window; for a window its inner
        // list is used.
        auto* found = FindControl<CUIElement>(entry.anValues[0], entry.anValues[1]);
        CUIListView* list = dynamic_cast<CUIListView*>(found);
        if (auto* window = dynamic_cast<CIgnoreWindow*>(found))
            list = window->GetListPanel() != nullptr ? window->GetListPanel()->GetList() : nullptr;
        if (list == nullptr)
            break;
        // An empty list leaves nothing to act on, so the buttons bound under 0x06 and 0x08 are
        // disabled; otherwise 0x05 and 0x07 enable theirs.
        if (list->GetItemCount() == 0) {
            N(0x06);
            N(0x08);
        } else {
            N(0x05);
            N(0x07);
        }
        break;
    }
    case 0x07:
        if (auto* field = FindControl<CUIEditBox>(entry.anValues[0], entry.anValues[1])) {
            const wchar_t* text = field->GetEditText();
            // The button follows the field: 0x0F enables it when there is text, 0x10 disables it
            // when there is none.
            N(text != nullptr && text[0] != 0 ? 0x0F : 0x10);
        }
        break;
    case 0x08:
        if (auto* field = FindControl<CUIEditBox>(entry.anValues[0], entry.anValues[1])) {
            const wchar_t* text = field->GetEditText();
            if (text != nullptr && text[0] != 0) {
                wchar_t name[S_IGNORE_VIEW::kNameUnits];
                // Longer input is cut to kNameUnits - 1 units. The message carries the address of
                // this local copy, which is valid only inside this block, and the input closes
                // after the send.
                CopyName(name, S_IGNORE_VIEW::kNameUnits, text);
                S_TASK_MESSAGE add(kTaskIgnoreController, TASK_KIND_DATA, CMD_ADD_BY_NAME,
                                   reinterpret_cast<TaskPayloadWord>(name));
                SendTaskMessage(add);
                N(0x0E);
            }
        }
        break;
    case 0x09:
        if (auto* field = FindControl<CUIEditBox>(entry.anValues[0], entry.anValues[1])) {
            S_IGNORE_TARGET target;
            // Only another player's name is offered. Any other target, or none, empties the field
            // and disables the button, so the two stay in step.
            if (GetIgnoreControllerSource().GetSelectedTarget(target) && target.nActorKind == kOtherPlayerKind) {
                // Ends the name inside its array even if it fills every unit, because SetEditText
                // gets it as a plain string.
                target.szName[S_IGNORE_TARGET::kNameUnits - 1] = 0;
                field->SetEditText(target.szName);
                N(0x0F);
            } else {
                field->SetEditText(L"");
                N(0x10);
            }
        }
        break;
    case 0x0A:
        N(0x0E);
        break;
    case 0x0B:
    case 0x0D:
        Ask(entry, n == 0x0B);
        break;
    case 0x0C:
    case 0x0E:
        Cancel(entry);
        break;
    default:
        break;
    }
    return 1;
}

void CIgnoreController::Ask(const S_BINDING_ENTRY& entry, bool removal)
{
    // The control's owner is the message box itself, while the binding's values name the ignore
    // window whose selection is asked about. Without a selected entry no id is stored and no
    // control is disabled.
    auto* box = FindControl<CUIMessageBox>(entry.nOwnerClassCode, entry.nOwnerId);
    auto* window = FindControl<CIgnoreWindow>(entry.anValues[0], entry.anValues[1]);
    S_IGNORE_VIEW selected;
    if (box == nullptr || window == nullptr || !window->GetSelectedEntry(selected))
        return;
    int text = kTextAskRemoval;
    // The question describes the switch to come: an entry of kind 0 gets text 845 and one of kind
    // 1 gets text 844. Any other kind gives 0, which leaves the box's message as it is.
    if (!removal)
        text = selected.nKind == 0 ? kTextAskEverything : (selected.nKind == 1 ? kTextAskWhispersOnly : 0);
    if (text != 0 && GetText3(text) != nullptr) {
        wchar_t line[UI_TEXT_CAPACITY];
        FormatText(line, GetText3(text), static_cast<const wchar_t*>(selected.szName));
        box->SetMessage(line);
    }
    (removal ? m_nPendingRemoval : m_nPendingKindChange) = selected.nId;
    // Disables the controls bound under these numbers while the question is open. The first three
    // act on text buttons only, 0x0A on any control.
    N(0x04);
    N(0x06);
    N(0x08);
    N(0x0A);
    CIgnoreWindow::CentreOn(*box, *window);
    box->Layout();
}

void CIgnoreController::Cancel(const S_BINDING_ENTRY& entry)
{
    auto* box = FindControl<CUIMessageBox>(entry.nOwnerClassCode, entry.nOwnerId);
    auto* window = FindControl<CIgnoreWindow>(entry.anValues[0], entry.anValues[1]);
    S_IGNORE_VIEW selected;
    if (box == nullptr || window == nullptr || !window->GetSelectedEntry(selected))
        return;
    // Undoes the disabling done by Ask, except that on a full list the button bound under 0x04 is
    // kept disabled.
    N(IsFull() ? 0x04 : 0x03);
    N(0x09);
    N(0x05);
    N(0x07);
}

// ---------------------------------------------------------------- notifications

void CIgnoreController::Notify(int32_t bindingId, int force)
{
    // Controls are found by binding id, so a number nobody has bound is quietly ignored.
    const std::vector<S_UI_BINDING_REF>* bound = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (bound == nullptr)
        return;
    // Showing and closing windows may bind or unbind controls: walk a copy.
    const std::vector<S_UI_BINDING_REF> controls = *bound;
    for (const S_UI_BINDING_REF& ref : controls)
        if (ref.pControl != nullptr)
            NotifyControl(*ref.pControl, bindingId - Binding(0), force);
}

void CIgnoreController::NotifyControl(CUIElement& control, int32_t n, int force)
{
    const int32_t type = control.GetTypeCode();
    // Set only when both the type code and the real class match; the cases for the ignore window
    // test it for null.
    auto* ignoreWindow = type == CIgnoreWindow::kTypeCode ? dynamic_cast<CIgnoreWindow*>(&control) : nullptr;
    auto* window = dynamic_cast<CUIWindow*>(&control);
    const bool button = type == UI_CONTROL_TEXT_BUTTON;
    switch (n) {
    case 0x01:
    case 0x02:
        // Showing or hiding needs a forced call, which N always makes; an unforced Notify leaves
        // windows as they are but still updates buttons, labels and list contents.
        if (force != 0 && ignoreWindow != nullptr)
            ignoreWindow->ShowList(n == 0x01 ? 1 : 0);
        break;
    case 0x03:
        // Capacity is checked again here, so a request to enable has no effect while the list is
        // full, whoever sends it.
        if (button && !IsFull())
            control.SetDisabled(false);
        break;
    case 0x05:
    case 0x07:
    case 0x0F:
        if (button)
            control.SetDisabled(false);
        break;
    case 0x04:
    case 0x06:
    case 0x08:
    case 0x10:
        if (button)
            control.SetDisabled(true);
        break;
    // Unlike the cases above, this pair is not limited to text buttons and acts on whatever
    // control is bound.
    case 0x09:
        control.SetDisabled(false);
        break;
    case 0x0A:
        control.SetDisabled(true);
        break;
    case 0x0B:
        if (ignoreWindow != nullptr)
            ignoreWindow->Refresh();
        break;
    case 0x0C:
        // Other control types bound under this number are skipped; the count is read afresh for
        // each label.
        if (type == UI_CONTROL_NUMBER_LABEL)
            if (auto* label = dynamic_cast<CUINumberLabel*>(&control))
                label->SetValue(GetIgnoreControllerSource().GetCount());
        break;
    case 0x0D:
    case 0x0E:
        if (force != 0 && ignoreWindow != nullptr)
            ignoreWindow->ShowInput(n == 0x0D ? 1 : 0);
        break;
    case 0x11:
    case 0x13:
        // Only a hidden window is asked to show, so repeating the notification does not send a
        // second request to one already open.
        if (force != 0 && window != nullptr && window->IsHidden())
            window->RequestShow();
        break;
    case 0x12:
    case 0x14:
        if (force != 0 && window != nullptr && window->IsVisible())
            window->RequestClose();
        break;
    default:
        break;
    }
}

CUIController* MakeIgnoreController(int32_t /*controllerId*/)
{
    // The id argument is unused because the constructor sets the controller's fixed id. The caller
    // receives the new object.
    return new CIgnoreController();
}
