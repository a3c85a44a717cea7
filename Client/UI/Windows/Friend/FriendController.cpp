/*
 * Sends the friend list's requests and brings the friend windows up to date with the answers.
 * Window actions enter through OnBoundControl and commands through OnCommand; a request goes to
 * the request router together with the command its reply should carry. Replies and subscribed
 * friend events come back to OnCommand, which turns them into binding ids, and Notify applies an
 * id to the bound friend windows that are not busy. The friend concerned is read from the source's
 * current notice or from a key kept in the window, so these keys must be set before the request
 * and kept until its reply.
 */
#include "Client/UI/Windows/Friend/FriendController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/FriendRequests.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/Friend/FriendGroupEditPanel.h"
#include "Client/UI/Windows/Friend/FriendListSource.h"
#include "Client/UI/Windows/Friend/FriendWindow.h"

#include <cwchar>

namespace {

// These ids are read with GetText3, except the one marked for table 4. Those shown with a name are
// format strings that receive the name as their argument.
constexpr int kTextAddFailed = 753;
constexpr int kTextAnswerFailed = 755;
constexpr int kTextRemoveFailed = 756;
constexpr int kTextAnswerSent = 757;
constexpr int kTextOwnAskRefused = 758;
constexpr int kTextAddedByName = 793;
constexpr int kTextAskWithdrawn = 794;
constexpr int kTextFriendChanged = 795;
constexpr int kTextRefusedByClient = 388;   // text table 4
constexpr int kTextNoTarget = 253;
constexpr int kTextNotThatKind = 790;
constexpr int kTextOwnName = 912;
constexpr int kTextRemovedPlayer = 1449;
// Buffers for a short name need one unit more than this for the terminator.
constexpr int kShortNameUnits = 8;
constexpr int32_t kRefusedByClient = -2;
// The router puts a reply's result into the seventh payload word.
constexpr int kReplyResultWord = 6;

// The codes the router answers with: 1 success, 0 nothing was sent, any other a message id.
bool IsSuccess(TaskPayloadWord result)
{
    return result == 1;
}

// The router answers a request it refuses twice: first with the refusal's code, then, as nothing
// was sent, with 0. For the replies of requests that the friend list checks, the 0 is that
// second answer and stays silent, so a refusal is shown once.
bool IsSecondAnswer(TaskPayloadWord result)
{
    return result == 0;
}

// A null name is formatted as an empty string.
void ShowTextWithName(int textId, const wchar_t* name)
{
    wchar_t line[UI_TEXT_CAPACITY];
    FormatText(line, GetText3(textId), name ? name : L"");
    CUIController::ShowInfo(line, 1);
}

void ShowIndexedError(int code)
{
    CUIController::ShowError(GetIndexedText(code), GetIndexedKind(code));
}

void ShowTextError(int textId)
{
    CUIController::ShowError(GetText3(textId), 1);
}

void ShowTextInfo(int textId)
{
    CUIController::ShowInfo(GetText3(textId), 1);
}

// A null or hidden dialog is left alone, so cases can call this without knowing whether the dialog
// is open.
void CloseWhenShown(CUIElement* dialog)
{
    if (dialog != nullptr && dialog->IsVisible())
        CFriendWindow::CloseDialog(dialog);
}

// The first n units of a text, terminated.
void CopyShort(wchar_t* out, const wchar_t* text, int n)
{
    // Writes at most n + 1 units, so `out` must have room for the terminator as well. With n = 8 a
    // ten-letter name keeps its first eight letters, and a null text gives an empty string.
    int i = 0;
    for (; text && i < n && text[i] != 0; ++i)
        out[i] = text[i];
    out[i] = 0;
}

} // namespace

CFriendController::CFriendController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
}

void CFriendController::SubscribeEvents()
{
    struct S_SUBSCRIPTION {
        S_EVENT_ID event;
        int32_t command;
    };
    // Being asked in view and being asked by name both become CMD_ASKED, so the windows treat them
    // alike. The table is static, and each row becomes a data message to this controller.
    static const S_SUBSCRIPTION kSubscriptions[] = {
        {kEventFriendAskedInView, CMD_ASKED},          {kEventFriendAskedByName, CMD_ASKED},
        {kEventFriendOwnAskAccepted, CMD_OWN_ASK_ACCEPTED}, {kEventFriendOwnAskAnswered, CMD_OWN_ASK_ANSWERED},
        {kEventFriendAskWithdrawn, CMD_ASK_WITHDRAWN}, {kEventFriendRemovedPlayer, CMD_REMOVED_PLAYER},
        {kEventFriendWentOffline, CMD_WENT_OFFLINE},   {kEventFriendCameOnline, CMD_CAME_ONLINE},
    };
    for (const S_SUBSCRIPTION& s : kSubscriptions)
        g_EventBus.Subscribe(s.event, S_TASK_MESSAGE(kTaskFriendController, TASK_KIND_DATA, s.command), 1);
}

int CFriendController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    // The word is read for every command but holds a result only for replies; the event and add
    // commands do not use it.
    const TaskPayloadWord result = msg.anParam[kReplyResultWord];
    switch (msg.nSubId) {
    case CMD_ADD_TARGET:
        AddSelectedTarget();
        break;
    case CMD_ADD_NAMED: {
        // The first payload word carries the address of the name, which must stay valid while the
        // message is handled. A null or empty name falls back to the selected target.
        const auto* name = reinterpret_cast<const wchar_t*>(msg.anParam[0]);
        if (name != nullptr && name[0] != 0)
            AddByName(name);
        else
            AddSelectedTarget();
        break;
    }
    case CMD_TOGGLE_LIST:
        Notify(Binding(0x14), 0);
        break;
    case CMD_GROUP_CHANGE_DONE:
        if (IsSuccess(result))
            Notify(Binding(0x03), 0);
        else
            ShowIndexedError(static_cast<int>(result));
        break;
    case CMD_NAME_INPUT_DONE:
        if (IsSuccess(result))
            Notify(Binding(0x05), 0);
        else
            ShowTextInfo(kTextAddFailed);
        break;
    case CMD_ADD_REPLY:
        // Result 1 opens the information for the added friend, 0 stays silent, and any other
        // value, such as 1403, is looked up as an indexed message.
        if (IsSuccess(result))
            Notify(Binding(0x12), 0);
        else if (!IsSecondAnswer(result))
            ShowIndexedError(static_cast<int>(result));
        break;
    case CMD_ANSWER_REPLY:
        if (!IsSuccess(result) && !IsSecondAnswer(result))
            ShowTextInfo(kTextAnswerFailed);
        Notify(Binding(0x0B), 0);
        break;
    case CMD_REMOVE_REPLY:
        // The removal is not checked before it is sent: the router answers it once, and 0 means
        // that it could not be sent.
        if (IsSuccess(result)) {
            Notify(Binding(0x08), 0);
        } else {
            ShowTextInfo(kTextRemoveFailed);
            Notify(Binding(0x09), 0);
        }
        break;
    case CMD_REMOVED_PLAYER:
        // The name comes from the source's notice friend; the message itself is not read for it.
        ShowTextWithName(kTextRemovedPlayer, GetFriendListSource().GetNoticeFriend().szName);
        Notify(Binding(0x02), 0);
        break;
    default:
        NotifyOnly(msg.nSubId);
        break;
    }
    return 1;
}

void CFriendController::NotifyOnly(int32_t command)
{
    // The commands that only pass a change on to the windows.
    static const struct {
        int32_t command;
        int32_t binding;
    } kRows[] = {
        {CMD_MOVE_REPLY, 0x11},       {CMD_RENAME_REPLY, 0x13}, {CMD_ASKED, 0x01},
        {CMD_OWN_ASK_ACCEPTED, 0x04}, {CMD_OWN_ASK_ANSWERED, 0x0C}, {CMD_WENT_OFFLINE, 0x0D},
        {CMD_CAME_ONLINE, 0x0E},      {CMD_ASK_WITHDRAWN, 0x0F},
    };
    // A command without a row ends here without any effect, which makes this the catch-all for
    // unknown sub-ids.
    for (const auto& row : kRows)
        if (row.command == command)
            Notify(Binding(row.binding), 0);
}

void CFriendController::AddSelectedTarget()
{
    IFriendListSource& source = GetFriendListSource();
    // The checks run in a fixed order and the first that fails ends the attempt: adding blocked,
    // own name not available, no target, the own character, the refused kind. A missing own name
    // gives no message, because without it the own character could not be recognised.
    if (source.IsAddBlocked()) {
        ShowIndexedError(1403);
        return;
    }
    wchar_t own[S_FRIEND_VIEW::kNameUnits] = {};
    if (!source.GetOwnName(own, S_FRIEND_VIEW::kNameUnits))
        return;
    S_FRIEND_TARGET target;
    if (!source.GetSelectedTarget(target)) {
        ShowError(GetText3(kTextNoTarget), 1);
        return;
    }
    if (std::wcscmp(target.szName, own) == 0) {
        ShowTextError(kTextOwnName);
        return;
    }
    if (target.bKind3) {
        ShowTextError(kTextNotThatKind);
        return;
    }
    // A target without an id is dropped silently; no request goes out and so no reply follows.
    if (target.nId != 0) {
        SendRequest(kFriendRequestAddById, CMD_ADD_REPLY, CRequestBlock().AddWord(target.nId));
    }
}

void CFriendController::AddByName(const wchar_t* name)
{
    IFriendListSource& source = GetFriendListSource();
    if (source.IsAddBlocked()) {
        ShowIndexedError(1403);
        return;
    }
    wchar_t own[S_FRIEND_VIEW::kNameUnits] = {};
    if (!source.GetOwnName(own, S_FRIEND_VIEW::kNameUnits))
        return;
    // The comparison is exact, including upper and lower case.
    if (std::wcscmp(name, own) == 0) {
        ShowTextError(kTextOwnName);
        return;
    }
    // The name is handed over by pointer, so the caller's buffer must live at least until this
    // call returns.
    SendRequest(kFriendRequestAddByName, CMD_ADD_REPLY, CRequestBlock().AddAddress(name));
}

void CFriendController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block)
{
    // A reply command of 0 means that no answer is wanted: the reply address is then filled with
    // zeros instead of this controller's.
    const bool reply = replyCommand != 0;
    // The message receives the block's address. Callers pass temporaries, which end with the
    // calling statement, so the block must not be used after this call.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, requestId, reply ? kTaskFriendController.nClassCode : 0,
                       reply ? kTaskFriendController.nId : 0, replyCommand, 1, RequestBlockWord(&block));
    SendTaskMessage(msg);
}

int CFriendController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // The entry's first two values identify the window's task. If it is gone or is no friend
    // window the answer is 0; otherwise it is 1, even when the case had nothing to do.
    auto* window = dynamic_cast<CFriendWindow*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
    if (window == nullptr)
        return 0;
    switch (entry.nBindingId) {
    case Binding(0x01):
        SendRequest(kFriendRequestStatusPass, 0, CRequestBlock());
        break;
    case Binding(0x03): {
        const int32_t friendId = window->GetSelectedKey();
        if (friendId == 0 || window->GetGroupChoicePanel() == nullptr || window->GetGroupChoice() == nullptr)
            break;
        // The key is stored before the request goes out, because the reply's handler (0x11)
        // updates the entry under m_nCurrentKey.
        window->m_nCurrentKey = friendId;
        const int32_t group = window->GetGroupChoice()->GetSelectedEntryId();
        S_FRIEND_VIEW friendView;
        // Choosing the group the friend is already in sends nothing and leaves the panel open, as
        // does a friend the source no longer knows.
        if (GetFriendListSource().FindFriend(friendId, friendView) && friendView.nGroup != group) {
            SendRequest(kFriendRequestMove, CMD_MOVE_REPLY, CRequestBlock().AddWord(group).AddWord(friendId));
            CFriendWindow::CloseDialog(window->GetGroupChoicePanel());
        }
        break;
    }
    case Binding(0x04): {
        CFriendGroupEditPanel* panel = window->GetGroupEditPanel();
        if (panel == nullptr)
            break;
        const std::vector<S_FRIEND_GROUP_RENAME_ENTRY>& renames = panel->CollectRenames();
        // The count word says 2 x renames: the (group, name) pairs follow it.
        CRequestBlock block;
        int pairs = 0;
        for (const S_FRIEND_GROUP_RENAME_ENTRY& rename : renames) {
            // A block has a fixed number of pairs; renames past kFriendRenamesPerBlock are not
            // part of the request.
            if (pairs >= kFriendRenamesPerBlock)
                break;
            block.AddWord(rename.nGroup).AddAddress(rename.szNewName);
            ++pairs;
        }
        // The block is built from a list the panel hands out by reference, so it is sent before
        // the panel is closed. With no renames the panel just closes.
        if (pairs > 0)
            SendRequest(kFriendRequestRename, CMD_RENAME_REPLY, block);
        CFriendWindow::CloseDialog(panel);
        break;
    }
    case Binding(0x05): {
        const wchar_t* input = window->GetInputText();
        // An empty input sends nothing, but the input panel is closed below all the same.
        if (input != nullptr && input[0] != 0) {
            wchar_t name[kShortNameUnits + 1];
            CopyShort(name, input, kShortNameUnits);
            AddByName(name);
        }
        if (window->GetNameInputPanel() != nullptr)
            CFriendWindow::CloseDialog(window->GetNameInputPanel());
        break;
    }
    default:
        break;
    }
    return 1;
}

void CFriendController::Notify(int32_t bindingId, int /*force*/)
{
    const std::vector<S_UI_BINDING_REF>* bound = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (bound == nullptr)
        return;
    // A notification may close dialogs or send requests whose replies bind or unbind windows:
    // walk a copy.
    const std::vector<S_UI_BINDING_REF> windows = *bound;
    for (const S_UI_BINDING_REF& ref : windows) {
        auto* window = dynamic_cast<CFriendWindow*>(ref.pControl);
        // A busy window misses the notification, which is not kept for later.
        if (window != nullptr && window->m_nBusy == 0)
            NotifyWindow(*window, bindingId);
    }
}

void CFriendController::NotifyWindow(CFriendWindow& window, int32_t bindingId)
{
    IFriendListSource& source = GetFriendListSource();
    // The cases rely on the notice still belonging to the event or reply being handled. The
    // function runs once per bound window, so with two windows each case is carried out twice.
    const S_FRIEND_VIEW notice = source.GetNoticeFriend();
    switch (bindingId) {
    case Binding(0x01):
        window.ShowRequest(notice.szName);
        break;
    case Binding(0x02):
        // The list is rebuilt only in a window that has a request dialog, whether or not that
        // dialog is open.
        if (window.GetRequestDialog() != nullptr) {
            CloseWhenShown(window.GetRequestDialog());
            window.RebuildList();
        }
        break;
    case Binding(0x03):
        CloseWhenShown(window.GetRequestDialog());
        window.UpdateEntry(notice.nId);
        ShowTextWithName(kTextFriendChanged, notice.szName);
        break;
    case Binding(0x04): {
        CloseWhenShown(window.GetInfoDialog());
        // Adding is enabled again even if the friend is not found below; only the entry and the
        // text depend on the lookup.
        window.SetAddDisabled(0);
        S_FRIEND_VIEW found;
        if (source.FindFriend(notice.nId, found)) {
            window.UpdateEntry(found.nId);
            ShowTextWithName(kTextFriendChanged, found.szName);
        }
        break;
    }
    case Binding(0x05): {
        wchar_t name[kShortNameUnits + 1] = {};
        // The size passed includes the terminator: 9 units for a name of up to 8.
        source.GetNoticeShortName(name, kShortNameUnits + 1);
        ShowTextWithName(kTextAddedByName, name);
        if (window.GetInfoDialog() != nullptr) {
            CloseWhenShown(window.GetInfoDialog());
            window.SetAddDisabled(0);
        }
        break;
    }
    case Binding(0x06):
        if (window.GetInfoDialog() != nullptr) {
            CloseWhenShown(window.GetInfoDialog());
            window.SetAddDisabled(0);
        }
        break;
    case Binding(0x07):
        // A key of 0 means that no removal is pending, and then the dialog only closes. The key is
        // not cleared here because the reply's handler (0x08) compares it with the notice.
        if (window.m_nPendingKey != 0) {
            SendRequest(kFriendRequestRemove, CMD_REMOVE_REPLY, CRequestBlock().AddWord(window.m_nPendingKey));
        }
        CloseWhenShown(window.GetRemovalDialog());
        break;
    case Binding(0x08):
        window.SetAddDisabled(0);
        if (window.GetRemovalDialog() != nullptr) {
            CloseWhenShown(window.GetRemovalDialog());
            // The reply must name the friend whose removal is pending, and the text appears only
            // when RemovePendingEntry answers 1, so a notice about someone else removes nothing.
            if (notice.nId == window.m_nPendingKey && window.RemovePendingEntry() == 1)
                ShowTextWithName(kTextRemovedPlayer, notice.szName);
        }
        break;
    case Binding(0x09):
        window.SetAddDisabled(0);
        CloseWhenShown(window.GetRemovalDialog());
        break;
    case Binding(0x0A):
        if (window.GetRequestDialog() != nullptr) {
            CloseWhenShown(window.GetRequestDialog());
            SendRequest(kFriendRequestAnswer, CMD_ANSWER_REPLY, CRequestBlock().AddWord(0));
        }
        break;
    case Binding(0x0B):
        ShowTextWithName(kTextAnswerSent, notice.szName);
        break;
    case Binding(0x0C): {
        wchar_t name[kShortNameUnits + 1] = {};
        source.GetNoticeShortName(name, kShortNameUnits + 1);
        wchar_t line[UI_TEXT_CAPACITY];
        // The notice value picks the wording: -2 takes text 388 through GetText4, any other value
        // text 758 through GetText3. Both are formatted with the short name.
        const wchar_t* format =
            source.GetNoticeValue() == kRefusedByClient ? GetText4(kTextRefusedByClient) : GetText3(kTextOwnAskRefused);
        FormatText(line, format, name);
        ShowInfo(line, 1);
        if (window.GetInfoDialog() != nullptr) {
            CloseWhenShown(window.GetInfoDialog());
            window.SetAddDisabled(0);
        }
        break;
    }
    case Binding(0x0D):
        // The entry is taken out first and updated again only when the window shows offline
        // friends; otherwise it stays out of the list.
        window.RemoveEntry(notice.nId);
        if (window.IsShowingOffline())
            window.UpdateEntry(notice.nId);
        break;
    case Binding(0x0E):
        // Unlike the offline case, the update follows the removal without a condition.
        window.RemoveEntry(notice.nId);
        window.UpdateEntry(notice.nId);
        break;
    case Binding(0x0F):
        ShowTextWithName(kTextAskWithdrawn, notice.szName);
        CloseWhenShown(window.GetRequestDialog());
        break;
    case Binding(0x10):
        CloseWhenShown(window.GetRequestDialog());
        break;
    case Binding(0x11):
        // The friend moved is the one stored when the request was sent, not the notice friend, so
        // a later choice in the window must not overwrite m_nCurrentKey before the reply.
        window.RemoveEntry(window.m_nCurrentKey);
        window.UpdateEntry(window.m_nCurrentKey);
        break;
    case Binding(0x12):
        window.ShowAdded(notice.szName);
        if (window.GetInfoDialog() != nullptr) {
            if (window.GetInfoDialog()->IsHidden())
                window.GetInfoDialog()->Show();
            // Adding stays disabled while the request is open. The handlers that call
            // SetAddDisabled(0), such as 0x04 for acceptance and 0x0C for a refusal, enable it
            // again.
            window.SetAddDisabled(1);
        }
        break;
    case Binding(0x13):
        if (window.GetGroupEditPanel() != nullptr) {
            CFriendWindow::CloseDialog(window.GetGroupEditPanel());
            // The groups are removed before the list is rebuilt, so that the rebuild does not
            // start from the old ones. A window without an edit panel is left unchanged.
            window.RemoveGroups();
            window.RebuildList();
        }
        break;
    case Binding(0x14):
        window.ToggleList();
        break;
    default:
        break;
    }
}

// The requested id is ignored, since the constructor always uses kControllerId; the factory must
// be registered for that id only.
CUIController* MakeFriendController(int32_t /*controllerId*/)
{
    return new CFriendController();
}
