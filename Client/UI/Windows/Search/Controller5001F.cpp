/*
 * Runs a paged text window and an entry info window through numbered bindings. OnCommand and
 * OnBoundControl update the search source and then notify bindings, and Fill turns each notify
 * into a change on the bound controls. The mode, page and selected entry live in the search
 * source, so they must be set before the notify that shows them. Closing the paged window may send
 * a request, whose reply comes back to OnCommand.
 */
#include "Client/UI/Windows/Search/Controller5001F.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Search/EntryInfoPanel.h"
#include "Client/UI/Windows/Search/SearchSource.h"

#include <vector>

namespace {

constexpr int32_t B(int32_t n)
{
    return CController5001F::Binding(n);
}

} // namespace

CController5001F::CController5001F() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId) {}

CUIController* MakeController5001F(int32_t controllerId)
{
    return controllerId == CController5001F::kControllerId ? new CController5001F() : nullptr;
}

int32_t CController5001F::GetPageCount()
{
    // Only mode 1 has pages. In other modes the count is 0, so no page text is set and stepping
    // forward is refused.
    return GetSearchSource().GetPagedMode() == 1 ? GetTextParam3(kPageList) : 0;
}

void CController5001F::SubscribeEvents()
{
    g_EventBus.Subscribe(kEventNoticeIndex, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_MODE), 1);
    g_EventBus.Subscribe(kEventNoticeCounter, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_SELECTION), 1);
}

void CController5001F::NotifyAll(std::initializer_list<int32_t> ns)
{
    for (int32_t n : ns)
        Notify(B(n), 1);
}

int CController5001F::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    case CMD_SEND_CLOSED:
        // The parameter is the paged mode being closed; 0 means there is nothing to report.
        if (msg.anParam[0] != 0) {
            // The router reads the block before the send returns: the count, then the value.
            const CRequestBlock block = CRequestBlock().AddWord(static_cast<int32_t>(msg.anParam[0]));
            // Carries this controller's own class code, id and REPLY_CLOSED, so that the answer
            // arrives in the case below.
            S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, kRequestClosed, GetClassCode(), GetId(),
                                   REPLY_CLOSED, 1, RequestBlockWord(&block));
            SendTaskMessage(request);
        }
        break;
    case REPLY_CLOSED: {
        const int32_t result = static_cast<int32_t>(msg.anParam[6]);
        // Result 1 is success and stays silent; another result is shown as an error, with empty
        // text when it has no entry.
        if (result != 1) {
            const wchar_t* text = GetIndexedText(result);
            ShowError(text != nullptr ? text : L"", GetIndexedKind(result) == 2 ? 2 : 1);
        }
        break;
    }
    case CMD_MODE:
        // Mode 1 shows the paged window and then fills its page; other modes open the entry window
        // and then fill in the selected entry.
        if (GetSearchSource().GetPagedMode() == 1)
            NotifyAll({0x0A, 0x07});
        else
            NotifyAll({0x0C, 0x0D});
        break;
    case CMD_SELECTION:
        NotifyAll({0x0C, 0x0D});
        break;
    default:
        break;
    }
    return 1;
}

int CController5001F::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    ISearchSource& source = GetSearchSource();
    // Read before the switch, so closing still has the old mode after the source is reset.
    const int32_t mode = source.GetPagedMode();
    const int32_t page = source.GetPageIndex();
    switch (entry.nBindingId - B(0)) {
    case 0x01:
        // Pages count from 0. At page 0 there is nothing to step back to, so the back controls are
        // only disabled again.
        if (mode != 0 && page > 0) {
            source.SetPageIndex(page - 1);
            Notify(B(0x07), 1);
        } else {
            Notify(B(0x04), 1);
        }
        break;
    case 0x02:
        // With 3 pages, page 1 moves on to 2; at page 2 the test 3 < 3 fails and the forward
        // controls are disabled.
        if (mode != 0 && page + 1 < GetPageCount()) {
            source.SetPageIndex(page + 1);
            Notify(B(0x07), 1);
        } else {
            Notify(B(0x06), 1);
        }
        break;
    case 0x03: {
        // Closing with the check box cleared tells the server nothing but still closes.
        auto* box = dynamic_cast<CUIControl*>(g_RootTask.FindTask(entry.nOwnerClassCode, entry.nOwnerId));
        // An owner that is not a control counts as checked, so the request is still sent.
        if (box == nullptr || box->IsChecked())
            OnCommand(S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_SEND_CLOSED, mode));
        // Binding 0x0B hides the window and 0x02 clears the check mark, so the box has to be read
        // before this.
        NotifyAll({0x0B, 0x02});
        source.SetPagedMode(0);
        source.SetPageIndex(0);
        break;
    }
    case 0x05:
    case 0x06: {
        // The selection is stored first because the fill of 0x0D reads it back from the source.
        if (auto* list = dynamic_cast<CUIListView*>(g_RootTask.FindTask(entry.nOwnerClassCode, entry.nOwnerId)))
            source.SetSelectedEntry(list->GetEntryId(entry.anValues[2]));
        // Entry 0x05 also opens the info window; 0x06 only refreshes its content.
        if (entry.nBindingId == B(0x05))
            Notify(B(0x0C), 1);
        Notify(B(0x0D), 1);
        break;
    }
    default:
        break;
    }
    return 1;
}

void CController5001F::FillPage(CUIElement& control)
{
    const int32_t mode = GetSearchSource().GetPagedMode();
    if (mode == 0)
        return;
    const int32_t page = GetSearchSource().GetPageIndex();
    const int32_t pages = GetPageCount();
    // The type code check is what makes the static_cast valid, and the range check keeps the list
    // index within the pages.
    if (control.GetTypeCode() == UI_CONTROL_TEXT_VIEW && page >= 0 && page < pages)
        static_cast<CUITextView&>(control).SetText(GetListText3(kPageList, page));
    // Sets the step controls from the page: of 3 pages, page 0 notifies 0x04 and 0x05 (back off,
    // forward on), page 2 notifies 0x03 and 0x06. None of these leads back to 0x07, so the nested
    // notifies end here.
    Notify(B(page > 0 ? 0x03 : 0x04), 1);
    Notify(B(page + 1 < pages ? 0x05 : 0x06), 1);
}

void CController5001F::Fill(CUIElement& control, int32_t n, bool forced)
{
    auto* asControl = dynamic_cast<CUIControl*>(&control);
    switch (n) {
    case 0x01:
    case 0x02:
        if (asControl != nullptr)
            asControl->SetChecked(n == 0x01);
        break;
    case 0x03:
    case 0x05:
        control.SetDisabled(false);
        break;
    case 0x04:
    case 0x06:
        control.SetDisabled(true);
        break;
    case 0x07: FillPage(control); break;
    case 0x08: control.SetVisible(true); break;
    case 0x09: control.SetVisible(false); break;
    case 0x0A:
        // A window already visible is left alone, so a repeated notify neither moves it back to
        // the centre nor replays the sound.
        if (forced && !control.IsVisible()) {
            control.Show();
            const CUIPoint size = control.GetSize();
            // Half of the free space goes on each side: a window 400 wide on a screen of 1024
            // starts at 312.
            control.SetPosition(CUIPoint(0.5f * (static_cast<float>(g_UIRenderer.GetScreenWidth()) - size.GetPixelX()),
                                         0.5f * (static_cast<float>(g_UIRenderer.GetScreenHeight()) - size.GetPixelY())));
            PlayUISound(kSoundShow, false);
        }
        break;
    case 0x0B:
        if (forced && control.IsVisible()) {
            control.Hide();
            PlayUISound(kSoundHide, false);
        }
        break;
    case 0x0C:
        // The open message goes only to a hidden window, so choosing another entry does not reopen
        // one already showing.
        if (forced && !control.IsVisible())
            control.HandleMessage(S_TASK_MESSAGE(control.GetClassCode(), control.GetId(), TASK_KIND_DATA, UI_CMD_OPEN));
        break;
    case 0x0D:
        if (auto* holder = dynamic_cast<IEntryInfoHolder*>(&control))
            if (CEntryInfoPanel* panel = holder->GetEntryInfoPanel())
                panel->ShowEntry(g_DataTableRegistry, GetSearchSource().GetSelectedEntry());
        break;
    default:
        break;
    }
}

// Unforced notifies still reach Fill, but showing, hiding and opening (0x0A to 0x0C) act only when
// forced.
void CController5001F::Notify(int32_t bindingId, int force)
{
    // The page fill notifies the page buttons, so the list is walked as it was at the start (a copy).
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(bindingId))
        if (control != nullptr)
            Fill(*control, bindingId - B(0), force != 0);
}
