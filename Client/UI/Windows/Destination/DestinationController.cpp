/*
 * Runs the choice of a travel destination: which points can be picked, what is shown of the
 * current and the selected one, and the confirm request. Messages and bound controls change the
 * selected point or the marker positions, then notify binding numbers; Notify passes each bound
 * control to Fill, which reads that state and the destination source. Fills can notify further
 * bindings, as when a displayed fare enables the confirm control, so the order of notifications
 * matters. Confirming sends the point to the request router, and a reply other than 1 is shown as
 * an error.
 */
#include "Client/UI/Windows/Destination/DestinationController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Destination/DestinationPoint.h"
#include "Client/UI/Windows/Destination/DestinationPopup.h"
#include "Client/UI/Windows/Destination/DestinationSource.h"

#include <new>
#include <string>

namespace {

constexpr uint32_t kDestinationTable = 0x2FDD64AEu;
constexpr int kFirstPictureImage = 1062;

// The member is matched by its interface, not its type code. 0 stands for no destination, for a
// null member as well.
int32_t PointOf(const CUIElement* member)
{
    const auto* point = dynamic_cast<const IDestinationPoint*>(member);
    return point != nullptr ? point->GetDestinationId() : 0;
}

} // namespace

CDestinationController::CDestinationController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId) {}

CUIController* MakeDestinationController(int32_t controllerId)
{
    // Null comes back for a foreign id and also when the allocation fails.
    return controllerId == CDestinationController::kControllerId ? new (std::nothrow) CDestinationController() : nullptr;
}

CDestinationController* FindDestinationController()
{
    return dynamic_cast<CDestinationController*>(g_UIControllerManager.GetController(CDestinationController::kControllerId));
}

void CDestinationController::SubscribeEvents()
{
    g_EventBus.Subscribe(kEventNoticeCurrent, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_POINTS_CHANGED), 1);
}

int CDestinationController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    case CMD_CONFIRM: {
        const int32_t point = static_cast<int32_t>(msg.anParam[0]);
        // With nothing selected no request goes out, but the selection is still cleared and the
        // window closed below.
        if (point != 0) {
            // The router reads the block before the send returns: the count, then the point.
            const CRequestBlock block = CRequestBlock().AddWord(point);
            S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, REQUEST_DESTINATION, GetClassCode(), GetId(),
                                   REPLY_CONFIRM, 1, RequestBlockWord(&block));
            SendTaskMessage(request);
        }
        NotifyN(B_CLEAR_SELECTION);
        NotifyN(B_CLOSE_WINDOW);
        break;
    }
    case REPLY_CONFIRM: {
        // Status 1 passes silently. Any other status serves as the index of the message text and
        // its kind; a missing text becomes an empty string, and kinds other than 2 are shown as 1.
        const int32_t status = static_cast<int32_t>(msg.anParam[6]);
        if (status != 1) {
            const wchar_t* text = GetIndexedText(status);
            ShowError(text != nullptr ? text : L"", GetIndexedKind(status) == 2 ? 2 : 1);
        }
        break;
    }
    case CMD_POINTS_CHANGED:
        // Clearing comes before B_POINTS because RefreshPoints preselects a member only while its
        // group has no selection.
        NotifyN(B_CLEAR_SELECTION);
        NotifyN(B_SHOW_WINDOW);
        NotifyN(B_CURRENT_1);
        NotifyN(B_CURRENT_2);
        NotifyN(B_POINTS);
        break;
    default:
        break;
    }
    return 1;
}

int CDestinationController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    switch (entry.nBindingId - Binding(0)) {
    case B_CHOSEN:
        Choose(entry);
        break;
    case B_ROOT_COMMAND:
        GetDestinationSource().RequestRootPanelCommandOnce();
        break;
    case B_POPUP:
        // The entry names its control by task class and id, so it is looked up again here; if that
        // gives no UI element, no popup is shown.
        if (auto* control = dynamic_cast<CUIElement*>(
                g_RootTask.FindTask(entry.anValues[VALUE_FIRST_CLASS], entry.anValues[VALUE_FIRST_ID])))
            ShowDestinationPopup(*control);
        break;
    default:
        break;
    }
    return 1;
}

void CDestinationController::Choose(const S_BINDING_ENTRY& entry)
{
    // Stored before the notifications, since the B_SELECTED fills read it.
    m_nSelectedPoint = entry.anValues[VALUE_1];
    // Confirm is disabled before the selected point is redrawn: ShowPoint enables it again when
    // the fare is affordable. In the reverse order it would end up disabled even then.
    NotifyN(B_CONFIRM_DISABLE);
    NotifyN(B_SELECTED_1);
    NotifyN(B_SELECTED_2);
    NotifyN(B_SELECTED_3);
    auto* control =
        dynamic_cast<CUIElement*>(g_RootTask.FindTask(entry.anValues[VALUE_FIRST_CLASS], entry.anValues[VALUE_FIRST_ID]));
    if (control == nullptr)
        return;
    // Only a check box moves the marker; for another control the last anchor stays in use, though
    // the popup still opens.
    if (auto* box = dynamic_cast<CUICheckBox*>(control))
        m_SelectedMarker = box->GetAnchor();
    NotifyN(B_SELECTED_MARKER);
    ShowDestinationPopup(*control);
}

void CDestinationController::Notify(int32_t bindingId, int force)
{
    const int32_t n = bindingId - Binding(0);
    // A controller's bindings span 0x10000 numbers; ids outside this block belong elsewhere and
    // are dropped.
    if (n < 0 || n > 0xFFFF)
        return;
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(bindingId))
        Fill(*control, n, force);
}

void CDestinationController::Fill(CUIElement& control, int32_t n, int force)
{
    // These casts serve as type tests: group and window are null for other controls, and the cases
    // below then do nothing with them.
    auto* group = dynamic_cast<CUIRadioGroup*>(&control);
    auto* window = control.GetTypeCode() == UI_CONTROL_WINDOW ? dynamic_cast<CUIWindow*>(&control) : nullptr;
    // The binding number itself carries the verdict: notifying B_POINT_AVAILABLE + 7 shows and
    // enables the controls of point 7, and B_POINT_UNAVAILABLE + 7 hides and disables the controls
    // bound there. No state is read, so the last notification wins.
    if (n >= B_POINT_AVAILABLE && n < B_POINT_AVAILABLE + kPointBindings) {
        control.Show();
        control.SetDisabled(false);
        return;
    }
    if (n >= B_POINT_UNAVAILABLE && n < B_POINT_UNAVAILABLE + kPointBindings) {
        control.Hide();
        control.SetDisabled(true);
        return;
    }
    switch (n) {
    case B_POINTS:
        if (force && group != nullptr)
            RefreshPoints(*group);
        break;
    case B_CURRENT_MARKER:
        control.SetPosition(m_CurrentMarker);
        break;
    case B_SELECTED_MARKER:
        control.SetPosition(m_SelectedMarker);
        break;
    case B_CURRENT_1:
    case B_CURRENT_2:
        ShowPoint(control, GetDestinationSource().GetCurrentPoint());
        break;
    case B_SELECTED_1:
    case B_SELECTED_2:
    case B_SELECTED_3:
        ShowPoint(control, m_nSelectedPoint);
        break;
    case B_CONFIRM_ENABLE:
    case B_CONFIRM_DISABLE:
        control.SetDisabled(n == B_CONFIRM_DISABLE);
        break;
    case B_SHOW_WINDOW:
        if (force && window != nullptr && window->IsOwnHidden()) {
            window->RequestShow();
            const IUIServices& services = GetUIServices();
            const CUIPoint& size = window->GetSize();
            // Centred only when it goes from hidden to shown, so a window already open keeps its
            // place. On a screen 1024 wide, a window of 300 gets x = 362.
            window->SetPosition(CUIPoint((services.GetScreenWidth() - size.GetPixelX()) / 2.0f,
                                         (services.GetScreenHeight() - size.GetPixelY()) / 2.0f));
        }
        break;
    case B_CLOSE_WINDOW:
        if (force && window != nullptr && !window->IsOwnHidden())
            window->RequestClose();
        break;
    case B_CLEAR_SELECTION:
        if (group != nullptr)
            ClearSelection(*group);
        break;
    default:
        break;
    }
}

void CDestinationController::ClearSelection(CUIRadioGroup& group)
{
    // Zeroed before the notifications, because point 0 makes ShowPoint hide the picture, empty the
    // name and show a fare of 0. It also keeps the confirm control disabled, as point 0 has no
    // fare that could enable it.
    m_nSelectedPoint = 0;
    group.Select(-1);
    NotifyN(B_CONFIRM_DISABLE);
    NotifyN(B_SELECTED_1);
    NotifyN(B_SELECTED_2);
    NotifyN(B_SELECTED_3);
}

void CDestinationController::RefreshPoints(CUIRadioGroup& group)
{
    const IDestinationSource& source = GetDestinationSource();
    const CDataTable* table = g_DataTableRegistry.GetTable(kDestinationTable);
    if (table == nullptr)
        return;
    const int32_t current = source.GetCurrentPoint();
    // The table supplies only the number of members to visit, capped at kMaxPoints. Which point a
    // member stands for comes from the member itself, not from the row with its index.
    const int count = static_cast<int>(table->GetRowCount()) < kMaxPoints ? static_cast<int>(table->GetRowCount())
                                                                           : kMaxPoints;
    for (int i = 0; i < count; ++i) {
        CUIRadioButton* member = group.GetMember(i);
        if (member == nullptr)
            continue;
        const int32_t b = PointOf(member);
        // The visibility bindings cover ids 0-49: a point outside them (id 50 included) is never
        // offered, since no control could show or hide it.
        const bool bindable = b >= 0 && b < kPointBindings;
        // The current point is never offered as a destination: it falls to the unavailable branch
        // along with the unknown points.
        if (bindable && source.IsPointKnown(b) && b != current) {
            NotifyN(B_POINT_AVAILABLE + b);
            // Only the first available member in group order is preselected; an existing selection
            // is left alone.
            if (group.GetSelected() == nullptr)
                group.Select(i);
        } else if (bindable) {
            NotifyN(B_POINT_UNAVAILABLE + b);
        }
        // Both markers start at the current point's anchor; Choose later moves the selected one.
        // Id 0 is excluded because PointOf also returns it for members without a destination.
        if (b == current && b != 0) {
            m_CurrentMarker = member->GetAnchor();
            m_SelectedMarker = m_CurrentMarker;
        }
    }
    NotifyN(B_CURRENT_MARKER);
}

void CDestinationController::ShowPoint(CUIElement& control, int32_t point)
{
    const IDestinationSource& source = GetDestinationSource();
    switch (control.GetTypeCode()) {
    case UI_CONTROL_IMAGE:
        if (auto* image = dynamic_cast<CUIImage*>(&control)) {
            // Point 0 skips the lookup and gives an invalid row, so no selection and an unknown
            // point both hide the image.
            const CTableRowRef row = point != 0 ? FindKeyedTableRow(kDestinationTable, point) : CTableRowRef();
            if (row.IsValid()) {
                image->Show();
                // Column 0 is an offset from the first picture: a cell of 5 gives image 1067.
                image->SetImageById(row.GetInt(0) + kFirstPictureImage);
            } else {
                image->Hide();
            }
        }
        break;
    case UI_CONTROL_LABEL:
        if (auto* label = dynamic_cast<CUILabel*>(&control)) {
            std::wstring name;
            // The name is cleared on failure too, so the label does not depend on what a failed
            // lookup left in the string.
            if (point == 0 || !source.GetPointName(point, name))
                name.clear();
            label->SetText(name.c_str());
        }
        break;
    case UI_CONTROL_NUMBER_LABEL:
        if (auto* number = dynamic_cast<CUINumberLabel*>(&control)) {
            int64_t money = 0;
            // -1 marks a fare that cannot be given, because either the target or the current point
            // is 0. The label then shows 0, keeps its colour and does not enable confirm.
            const int32_t fare = point != 0 && source.GetCurrentPoint() != 0 ? source.GetFare(point) : -1;
            if (fare >= 0 && source.GetOwnMoney(money)) {
                // Money equal to the fare is enough: 500 against 500 enables confirm, 499 gives
                // the warning colour. B_CONFIRM_ENABLE is notified nowhere else in this class, so
                // confirming depends on a bound number label being filled here.
                if (money < fare) {
                    number->SetControlColour(kWarningColour);
                } else {
                    number->SetControlColour(kPlainColour);
                    NotifyN(B_CONFIRM_ENABLE);
                }
                number->SetValue(fare);
            } else {
                number->SetValue(0);
            }
        }
        break;
    default:
        break;
    }
}
