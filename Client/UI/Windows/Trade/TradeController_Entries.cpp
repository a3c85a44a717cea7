// What the trade controller does for its bound controls: the entries a control sends under its
// binding id and what each binding id fills. The first control of an entry is the one its first
// two values name, the second is the entry's owner; e1 and e2 are its third and fourth values.
// Every fill acts only on the control types it names and leaves other controls unchanged.
#include "Client/UI/Windows/Trade/TradeController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITradeItemPanel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"
#include "Client/Base/RootTask.h"

#include <cwchar>
#include <vector>

namespace {

constexpr int32_t kTextEditHint = 1330;
constexpr int32_t kTextCardOrdinal = 1442;
constexpr int32_t kPanelBusy = 0x300CE;
constexpr int32_t kPanelPicking = 0x300C8;
constexpr int32_t kHoverCommand = 0x5007C;
constexpr int32_t kItemPanelId = 9;
constexpr int32_t kChatNameCommand = 0x5005F;
constexpr int32_t kTradeNameCommand = 0x5005C;
constexpr int32_t kTitleUnits = 10;
constexpr int32_t kCardTextUnits = 128;

void Post(S_TASK_MESSAGE msg)
{
    SendTaskMessage(msg);
}

// Null when no such task exists or it is not a UI element. The entry cases rely on this: CentreOn,
// ShowSlotCard and the casts accept null and then do nothing.
CUIElement* ElementOf(int32_t classCode, int32_t id)
{
    return dynamic_cast<CUIElement*>(g_RootTask.FindTask(classCode, id));
}

// Windows are opened and closed by their window commands, so that they play their open and
// close sounds and a window class sees the command.
void SendWindowCommand(CUIElement* control, int32_t command)
{
    control->HandleMessage(S_TASK_MESSAGE(control->GetClassCode(), control->GetId(), TASK_KIND_DATA, command));
}

// The hidden check keeps an open window from getting the open command, and playing its sound, a
// second time.
void ShowWindow(CUIElement* control)
{
    if (control->GetTypeCode() == UI_CONTROL_WINDOW && control->IsOwnHidden())
        SendWindowCommand(control, UI_CMD_OPEN);
}

void CloseWindow(CUIElement* control)
{
    if (control->GetTypeCode() == UI_CONTROL_WINDOW && !control->IsOwnHidden())
        SendWindowCommand(control, UI_CMD_CLOSE);
}

// Puts the middle of the control on the middle of the other element. With the other at x 100 and
// 400 wide and the control 200 wide, x becomes 100 + (400 - 200) / 2 = 200.
void CentreOn(CUIElement* control, const CUIElement* on)
{
    if (control == nullptr || on == nullptr)
        return;
    const CUIPoint& p = on->GetPosition();
    const CUIPoint& s = on->GetSize();
    const CUIPoint& own = control->GetSize();
    control->SetPosition(CUIPoint(p.GetPixelX() + (s.GetPixelX() - own.GetPixelX()) / 2.0f,
                                  p.GetPixelY() + (s.GetPixelY() - own.GetPixelY()) / 2.0f));
    control->Layout();
}

void SetLabel(CUIElement* control, const wchar_t* text)
{
    if (control->GetTypeCode() == UI_CONTROL_LABEL)
        static_cast<CUILabel*>(control)->SetText(text != nullptr ? text : L"");
}

} // namespace

bool CTradeController::SelectedItemPriced(CUIPagedList* list) const
{
    S_TRADE_SLOT_VIEW view;
    return list != nullptr && Source().GetSlot(0, list->GetSelectedEntry(), view) && view.bHasItem &&
           view.nPrice != 0;
}

// Fills 0x0D and 0x0F enable, 0x0E and 0x10 disable. A selected item enables 0x0D whatever its
// price, but 0x0F only when it has one.
void CTradeController::RefreshButtons(CUIPagedList* list)
{
    if (list != nullptr && list->HasSelection()) {
        Notify(Binding(0x0D), 1);
        Notify(Binding(SelectedItemPriced(list) ? 0x0F : 0x10), 1);
    } else {
        NotifyAll({0x0E, 0x10});
    }
}

// Rebuilds the own list in display order, then looks for the remembered item by its bag position,
// because its index may have changed. The buttons are set last, from the resulting selection and
// the two HUD panels.
void CTradeController::RefreshOwnList(CUIPagedList* list)
{
    int32_t order[ITradeControllerSource::kSlots] = {};
    const int32_t count = Source().GetDisplayOrder(0, order);
    list->SetEntries(count, order, -1, false);
    bool reselected = false;
    if (OwnSelected()) {
        const S_TRADE_POSITION selected{static_cast<uint32_t>(m_nSelectedPage), static_cast<uint32_t>(m_nSelectedSlot)};
        // k is an index in display order, not a slot number. With the order {4, 9, 2} and the
        // remembered item in slot 9, entry 1 is selected.
        for (int32_t k = 0; k < count && !reselected; ++k) {
            S_TRADE_SLOT_VIEW view;
            if (Source().GetSlot(0, order[k], view) && view.position == selected) {
                list->ClearSelection();
                list->ScrollToPage(k);
                list->Select(k, true);
                reselected = true;
            }
        }
    }
    const bool busy = Source().IsHudPanelVisible(kPanelBusy);
    const bool picking = Source().IsHudPanelVisible(kPanelPicking);
    // Reached when nothing is remembered or when the remembered item is no longer on the side; the
    // windows bound under 0x1A are then closed.
    if (!reselected) {
        Notify(Binding(0x1A), 1);
        if (!picking && !busy)
            Notify(Binding(0x0B), 1);
    }
    // Without a selection the item buttons are disabled and 0x09 is enabled unless kPanelBusy is
    // visible. With a selection they are enabled only if no item is remembered and neither panel
    // is visible; in the remaining cases everything is disabled.
    if (!list->HasSelection()) {
        NotifyAll({0x0E, 0x10, busy ? 0x0A : 0x09});
    } else if (!OwnSelected() && !picking && !busy) {
        Notify(Binding(0x0D), 1);
        NotifyAll({SelectedItemPriced(list) ? 0x0F : 0x10, 0x09});
    } else {
        NotifyAll({0x0E, 0x10, 0x0A});
    }
}

// The card is hidden first, so that it stays hidden for slot -1 or an empty slot, and is shown
// only once its parts are filled.
void CTradeController::ShowSlotCard(CUIElement* card, int32_t side, int32_t slot)
{
    if (card == nullptr)
        return;
    card->Hide();
    S_TRADE_SLOT_VIEW view;
    if (slot == -1 || !Source().GetSlot(side, slot, view) || !view.bHasItem)
        return;
    // The item's ordinal among the side's priced items, in display order (1-based).
    int32_t order[ITradeControllerSource::kSlots] = {};
    const int32_t count = Source().GetDisplayOrder(side, order);
    // For slots in the order {4, 9, 2} with prices 100, 0 and 50, slot 2 gets ordinal 2, since
    // slot 9 is skipped. For slot 9 itself the loop runs to the end, but its ordinal is not used
    // because the text is made only for a priced item.
    int32_t ordinal = 0;
    for (int32_t k = 0; k < count; ++k) {
        S_TRADE_SLOT_VIEW other;
        if (Source().GetSlot(side, order[k], other) && other.bHasItem && other.nPrice != 0) {
            ++ordinal;
            if (order[k] == slot)
                break;
        }
    }
    wchar_t ordinalText[kCardTextUnits] = {};
    if (view.nPrice != 0)
        FormatText(ordinalText, kCardTextUnits, GetText3(kTextCardOrdinal), ordinal);
    if (auto* panel = dynamic_cast<CUITradeItemPanel*>(card)) {
        CUISlot* cell = panel->GetSlotPart();
        if (auto* button = cell != nullptr ? dynamic_cast<CUIIconButton*>(cell->GetButton()) : nullptr)
            button->SetItemIcon(view.nItemId, view.nCount, view.anValues[0], view.anValues[1], false);
        // The parts hold other things than their names say: the name part shows the ordinal, the
        // detail part the item's name and the count part the price. The item count goes to the
        // icon above.
        if (panel->GetNamePart() != nullptr)
            panel->GetNamePart()->SetText(ordinalText);
        if (panel->GetDetailPart() != nullptr)
            panel->GetDetailPart()->SetText(view.szName);
        if (panel->GetCountPart() != nullptr)
            panel->GetCountPart()->SetUnsignedValue(static_cast<uint32_t>(view.nPrice));
        panel->SetLabelColour(view.nPrice != 0 ? kPricedColour : kUnpricedColour);
    }
    card->Show();
}

// ---------------------------------------------------------------- entries

int CTradeController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // Ids of other controllers and unknown entries answer 0, handled ones 1. The low half is an
    // entry number here but a fill number in Notify, and the two are separate: entry 0x02 ends the
    // own sale, while fill 0x02 closes windows.
    if ((entry.nBindingId >> 16) != (Binding(0) >> 16))
        return 0;
    const int32_t* v = entry.anValues;
    CUIElement* first = ElementOf(v[0], v[1]);
    CUIElement* second = ElementOf(entry.nOwnerClassCode, entry.nOwnerId);
    const int32_t e1 = v[2];
    const int32_t e2 = v[3];
    auto* firstList = dynamic_cast<CUIPagedList*>(first);
    auto* secondList = dynamic_cast<CUIPagedList*>(second);
    switch (entry.nBindingId & 0xFFFF) {
    // Fill 0x03 runs CMD_OPEN_OWN. The own side is then emptied and its list rebuilt, so that
    // items of an earlier sale do not stay on show until the reply.
    case 0x01:
        Notify(Binding(0x03), 1);
        Source().ClearSide(0);
        NotifyAll({0x05, 0x06, 0x09, 0x1A, 0x0B, 0x17, 0x1C});
        break;
    // Fill 0x04 sends the close request, unless m_nClosing is set, before the own side is emptied.
    case 0x02:
        NotifyAll({0x09, 0x1A, 0x0B, 0x17, 0x1C});
        Notify(Binding(0x04), 1);
        Source().ClearSide(0);
        NotifyAll({0x05, 0x06});
        break;
    case 0x03: RefreshButtons(firstList); break;
    case 0x04:
        if (e2 != -1 && firstList != nullptr) {
            firstList->Select(e1, true);
            CUISlot* cell = firstList->GetSelectedCell();
            // The message carries the addresses of these points, so they are static and stay valid
            // after this entry returns. The next hover overwrites them; without a selected cell
            // they keep their last values.
            static CUIPoint s_Position;
            static CUIPoint s_Size;
            if (cell != nullptr) {
                s_Position = cell->GetScreenPosition();
                s_Size = cell->GetSize();
            }
            Post(S_TASK_MESSAGE(kTaskHudItemPanel, TASK_KIND_DATA, kHoverCommand, kItemPanelId, 0, e1, e2,
                                           reinterpret_cast<TaskPayloadWord>(&s_Position),
                                           reinterpret_cast<TaskPayloadWord>(&s_Size), 0));
        }
        break;
    // The card entries 0x06 and 0x0E carry the slot in e1, whereas the click entries 0x07 and 0x0F
    // carry it in e2.
    case 0x06: ShowSlotCard(first, 0, e1); break;
    case 0x0E: ShowSlotCard(first, 1, e1); break;
    case 0x07:
    case 0x0F:
        if (e2 != -1 && e1 >= 0)
            ClickOffered((entry.nBindingId & 0xFFFF) == 0x0F ? 1 : 0, e2);
        break;
    case 0x08: NotifyAll({0x0C, 0x0A, 0x0E, 0x10, 0x16, 0x18}); break;
    case 0x09: Notify(Binding(0x19), 1); break;
    case 0x0A:
        if (secondList != nullptr)
            ClearPrice(secondList->GetSelectedEntry());
        break;
    case 0x0C:
        // The offer is closed only from a window that has its sale part. The cast goes sideways
        // from the element to the interface, so any other control gives null. The side is emptied
        // before fill 0x14 redraws the cells.
        if (auto* sale = dynamic_cast<ITradeSaleWindow*>(first); sale != nullptr && sale->GetSalePart() != nullptr) {
            RunCommand(CMD_CLOSE_OTHER);
            g_EventBus.Fire(kEventPromptClose, 0);
            Source().ClearSide(1);
            Notify(Binding(0x14), 1);
        }
        break;
    case 0x10:
    case 0x11: {
        S_TRADE_PLAYER other;
        const bool chat = (entry.nBindingId & 0xFFFF) == 0x10;
        if (!Source().GetOtherPlayer(other) || other.nKind == 0 || (chat && other.nKind != 2))
            break;
        // Static because the message carries its address. wcsncpy writes no terminator when the
        // name fills all 32 units, hence the explicit one.
        static wchar_t s_szName[S_TRADE_PLAYER::kNameUnits + 1];
        std::wcsncpy(s_szName, other.szName, S_TRADE_PLAYER::kNameUnits);
        s_szName[S_TRADE_PLAYER::kNameUnits] = L'\0';
        Post(S_TASK_MESSAGE(chat ? kTaskHudTextPanel : kTaskHudPanel30033, TASK_KIND_DATA,
                                       chat ? kChatNameCommand : kTradeNameCommand,
                                       reinterpret_cast<TaskPayloadWord>(s_szName)));
        break;
    }
    case 0x12: Notify(Binding(0x12), 1); break;
    case 0x13: CentreOn(first, second); break;
    case 0x14:
        if (auto* edit = dynamic_cast<CUIEditBox*>(first)) {
            if (e1 != 0) {
                edit->SetEditText(GetText3(kTextEditHint));
            } else {
                // The array is zeroed and one unit longer than the copy, so a text of 14 units
                // becomes its first 10 and stays terminated. The title is stored first because
                // CMD_SEND_TITLE reads it back from the source.
                wchar_t title[kTitleUnits + 1] = {};
                std::wcsncpy(title, edit->GetEditText() != nullptr ? edit->GetEditText() : L"", kTitleUnits);
                Source().SetSaleTitle(title);
                RunCommand(CMD_SEND_TITLE);
            }
        }
        break;
    case 0x15: NotifyAll({0x0B, 0x09, 0x06}); break;
    // Starts the price edit of the selected item: its price goes into the number box and its bag
    // position is remembered. While OwnSelected holds, refreshes of the own list keep the item
    // buttons disabled.
    case 0x16:
        if (secondList != nullptr && secondList->HasSelection()) {
            S_TRADE_SLOT_VIEW view;
            if (!Source().GetSlot(0, secondList->GetSelectedEntry(), view) || !view.bHasItem)
                break;
            if (auto* number = dynamic_cast<CUINumberEditBox*>(first))
                number->SetInt(view.nPrice);
            NotifyAll({0x0A, 0x0C, 0x0E, 0x10});
            m_nSelectedPage = static_cast<int32_t>(view.position.nPage);
            m_nSelectedSlot = static_cast<int32_t>(view.position.nSlot);
            CentreOn(first, secondList->GetParent());
        }
        break;
    case 0x17:
        m_nSelectedPage = 0;
        m_nSelectedSlot = 0;
        break;
    case 0x18:
        if (secondList != nullptr && secondList->HasSelection()) {
            S_TRADE_SLOT_VIEW view;
            if (!Source().GetSlot(0, secondList->GetSelectedEntry(), view) || !view.bHasItem)
                break;
            NotifyAll({0x0E, 0x10, 0x0C});
            // The view is local, so the price command gets the address of the source's own pair.
            // e2 is the new price.
            S_TRADE_POSITION* current = Source().SetCurrentPair(view.position);
            RunCommand(CMD_SET_PRICE, reinterpret_cast<TaskPayloadWord>(current), e2);
        }
        break;
    case 0x19:
        RefreshButtons(firstList);
        NotifyAll({0x0B, 0x09});
        break;
    case 0x1A:
        CentreOn(first, second);
        NotifyAll({0x17, 0x1A, 0x0A, 0x0C, 0x0E, 0x10});
        break;
    case 0x1B: Notify(Binding(0x02), 1); break;
    default: return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- fills

void CTradeController::Notify(int32_t bindingId, int force)
{
    // Calls can nest: fill 0x05, for example, notifies the button bindings from inside this loop.
    const std::vector<S_UI_BINDING_REF>* found = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (found == nullptr || (bindingId >> 16) != (Binding(0) >> 16))
        return;
    // A fill may show or hide windows; the list is copied so that it cannot change under the loop.
    const std::vector<S_UI_BINDING_REF> controls = *found;
    for (const S_UI_BINDING_REF& ref : controls)
        if (ref.pControl != nullptr)
            FillControl(ref.pControl, bindingId & 0xFFFF, force);
}

// With force 0, fills 0x03 and 0x04 and those that open or close windows by command do nothing of
// their own; labels, lists and enabled states are filled either way.
void CTradeController::FillControl(CUIElement* control, int32_t n, int force)
{
    auto* list = control->GetTypeCode() == UI_CONTROL_PAGED_LIST ? static_cast<CUIPagedList*>(control) : nullptr;
    switch (n) {
    case 0x01:
        if (control->IsOwnHidden())
            control->Show();
        else
            control->Hide();
        break;
    // Clearing m_nClosing lets a later fill 0x04 send the close request again after an earlier
    // sale was refused or ended.
    case 0x03:
        if (force) {
            RunCommand(CMD_OPEN_OWN);
            m_nClosing = 0;
        }
        break;
    case 0x04:
        // A link other than 0 marks a sale part still to be closed. It is reset afterwards, so a
        // repeated notify does nothing, and the request is left out when the sale was refused or
        // has ended.
        if (force && control->GetLinkedObject() != 0) {
            if (m_nClosing == 0)
                RunCommand(CMD_CLOSE_OWN);
            control->SetLinkedObject(0);
        }
        break;
    case 0x05:
        if (list != nullptr)
            RefreshOwnList(list);
        break;
    case 0x06:
        if (list != nullptr) {
            const bool quiet = !Source().IsHudPanelVisible(kPanelPicking) && !Source().IsHudPanelVisible(kPanelBusy);
            // The item buttons are enabled only with an item selected, none remembered for a price
            // edit and both panels hidden. The cells are redrawn in either case.
            if (list->HasSelection() && !OwnSelected() && quiet) {
                Notify(Binding(0x0D), 1);
                Notify(Binding(SelectedItemPriced(list) ? 0x0F : 0x10), 1);
            } else {
                NotifyAll({0x0E, 0x10});
            }
            list->RefreshCells();
        }
        break;
    case 0x07:
        // A hidden control is not given the focus, and one that already has it is not given it
        // again.
        if (control->IsVisible() && CUIElement::GetFocus() != control)
            CUIElement::SetFocus(control, true);
        break;
    case 0x08:
    case 0x18: SetLabel(control, Source().GetOwnConfirmedTitle()); break;
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0F: control->SetDisabled(false); break;
    case 0x0A:
    case 0x0C:
    case 0x0E:
    case 0x10: control->SetDisabled(true); break;
    case 0x11:
    case 0x16:
    case 0x19:
    case 0x1B:
        if (force)
            ShowWindow(control);
        break;
    case 0x02:
    case 0x12:
    case 0x17:
    case 0x1A:
    case 0x1C:
        if (force)
            CloseWindow(control);
        break;
    case 0x13:
        if (list != nullptr) {
            int32_t order[ITradeControllerSource::kSlots] = {};
            const int32_t count = Source().GetDisplayOrder(1, order);
            list->SetEntries(count, order, -1, true);
        }
        break;
    case 0x14:
        if (list != nullptr)
            list->RefreshCells();
        break;
    case 0x15: {
        S_TRADE_PLAYER other;
        // A title is shown only for a player of kind 2; otherwise the empty text removes the last
        // one.
        SetLabel(control, Source().GetOtherPlayer(other) && other.nKind == 2 ? Source().GetOtherTitle() : L"");
        break;
    }
    default: break;
    }
}
