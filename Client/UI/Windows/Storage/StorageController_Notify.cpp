// What the storage controller puts into the controls registered under its binding ids. Every case
// acts only on the control types it names and leaves other controls unchanged.
#include "Client/UI/Windows/Storage/StorageController.h"

#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kTypeWindow = 36;
constexpr int kDialogSound = 104;
constexpr float kDialogOffsetX = 10.0f;
constexpr float kDialogOffsetY = 34.0f;
constexpr float kGridWidth = 264.0f;
constexpr float kGridHeight = 420.0f;
constexpr float kListWidth = 504.0f;
constexpr float kListHeight = 378.0f;
constexpr float kButtonShift = 12.0f;
constexpr uint32_t kVerticalResizeStyle = 0x4000;
constexpr int32_t kListEntryKind = 3;
constexpr int32_t kEmptyEntryKey = CStorageController::kSlots;

// Returns null both when the control is no slot and when the slot's button is not an icon button,
// so callers test the result before drawing.
CUIIconButton* IconButtonOf(CUIElement* control)
{
    auto* slot = dynamic_cast<CUISlot*>(control);
    return slot != nullptr ? dynamic_cast<CUIIconButton*>(slot->GetButton()) : nullptr;
}

// The state bit has the opposite sense of the parameter: takes = false sets it, takes = true
// clears it.
void SetTakesInput(CUIElement* control, bool takes)
{
    control->SetStateBits(UI_STATE_MOUSE_TRANSPARENT, !takes);
}

// Moves relative to the current position, so repeated calls add up. Two notifications of 0x40
// without a 0x42 between them leave the control 24 units off, not 12.
void MoveBy(CUIElement* control, float dy)
{
    const CUIPoint& p = control->GetPosition();
    control->SetPosition(CUIPoint(p.GetPixelX(), p.GetPixelY() + dy));
}

} // namespace

// Splits the binding id into a controller part (high 16 bits) and a case number (low 16 bits),
// then applies that case to every control registered under the id. Values are read afresh for each
// control, so a notification carries no data, and the second parameter is ignored.
void CStorageController::Notify(int32_t bindingId, int)
{
    const std::vector<S_UI_BINDING_REF>* found = g_UIControllerManager.GetRegistry().Find(bindingId);
    // Without the high-half test, an id from another group with the same low half would be filled
    // as if it were a storage id.
    if (found == nullptr || (bindingId >> 16) != (Binding(0) >> 16))
        return;
    // A fill may show or hide windows; the list is copied so that it cannot change under the loop.
    const std::vector<S_UI_BINDING_REF> controls = *found;
    const int32_t n = bindingId & 0xFFFF;
    for (const S_UI_BINDING_REF& ref : controls) {
        CUIElement* control = ref.pControl;
        if (control == nullptr)
            continue;
        const int32_t type = control->GetTypeCode();
        // This range is the bounds check for FillSlot, which indexes its arrays untested. It
        // covers 50 ids: 0x01 is slot 0, and 0x32 (50) is slot 49.
        if (n >= 0x01 && n <= 0x32) {
            FillSlot(control, n - 0x01);
        } else if (n == 0x33) {
            FillEmpty(control);
        } else if (n == 0x34 || n == 0x35) {
            // Both ids feed number labels: 0x35 shows the stored money, 0x34 the number of
            // occupied slots. Slots with counts 3, 0 and 1 add 2 to the latter, since a stack
            // counts once whatever its size.
            if (type == UI_CONTROL_NUMBER_LABEL) {
                uint32_t value = Source().GetStoredMoney();
                if (n == 0x34) {
                    value = 0;
                    for (int32_t s = 0; s < kSlots; ++s)
                        value += ReadSlot(s).nCount != 0 ? 1u : 0u;
                }
                static_cast<CUINumberLabel*>(control)->SetUnsignedValue(value);
            }
        } else if (n == 0x36) {
            FillQuantity(control);
        } else if (n == 0x37) {
            // The window follows m_nKeeperId: shown while it is nonzero, hidden while it is 0.
            // Testing the hidden state first means Show and Hide run only on a real change, so
            // repeated notifications do nothing.
            if (type == kTypeWindow) {
                if (m_nKeeperId != 0 && control->IsOwnHidden())
                    control->Show();
                else if (m_nKeeperId == 0 && !control->IsOwnHidden())
                    control->Hide();
            }
        } else if (n == 0x38) {
            control->SetDisabled(m_nClosePending != 0);
        } else if (n == 0x39) {
            // Blocked while a money request is pending and also while a money mode is active, so
            // both must be over before the control is usable again.
            control->SetDisabled(m_nMoneyPending != 0 || m_nMoneyMode != MONEY_NONE);
        } else if (n == 0x3A) {
            if (type == kTypeWindow && !control->IsOwnHidden())
                control->Hide();
        } else if (n == 0x3B || n == 0x3C) {
            if (type == UI_CONTROL_TEXT_BUTTON) {
                const uint32_t stored = Source().GetStoredMoney();
                const uint32_t carried = Source().GetCarriedMoney();
                // Each direction needs money at its source and room below kMoneyLimit at its
                // destination. With 500 stored and 0 carried, 0x3B is enabled and 0x3C disabled;
                // once the carried sum reaches the limit, 0x3B is disabled too.
                const bool enabled = n == 0x3B ? (carried < kMoneyLimit && stored != 0)
                                               : (stored < kMoneyLimit && carried != 0);
                control->SetDisabled(!enabled);
            }
        } else if (n == 0x3D) {
            FillList(control);
        } else if (n == 0x3E) {
            FillListShown(control);
        } else if (n == 0x3F) {
            FillListHidden(control);
        } else if (n == 0x40) {
            // 0x40 and 0x42 are opposite shifts of 12 and must come in pairs, while 0x41 and 0x43
            // set fixed positions and can be repeated freely: (164, 384) for the first and (419,
            // 342) for the second.
            MoveBy(control, kButtonShift);
        } else if (n == 0x41) {
            if (type == UI_CONTROL_TEXT_BUTTON)
                control->SetPosition(CUIPoint(kGridWidth - 100.0f, kGridHeight - 36.0f));
        } else if (n == 0x42) {
            MoveBy(control, -kButtonShift);
        } else if (n == 0x43) {
            if (type == UI_CONTROL_TEXT_BUTTON)
                control->SetPosition(CUIPoint(kListWidth - 85.0f, kListHeight - 36.0f));
        } else if (n == 0x44) {
            control->SetDisabled(false);
        } else if (n == 0x45) {
            control->SetDisabled(true);
        }
    }
}

// Shows one slot either as a list row or as an icon button, depending on the control's type. A
// preview takes precedence over what the slot really holds, and the pending state is applied on
// top of both. The slot must lie within 0 to kSlots - 1.
void CStorageController::FillSlot(CUIElement* control, int32_t slot)
{
    const uint16_t flags = m_auSlotFlags[slot];
    const bool preview = (flags & SLOT_PREVIEW) != 0;
    const bool pending = (flags & SLOT_PENDING) != 0;
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_LIST_VIEW) {
        if (preview) {
            // The row draws its own image as UI image 414 + n, as an icon slot draws item icon n.
            m_ListSource.SetEntry(slot, m_anPreviewIcons[slot], m_anPreviewCounts[slot], m_aPreviewNames[slot].szText);
        } else {
            // The name and record are kept in per-slot members because the list source is handed
            // pointers, and the local view is gone when this call returns.
            S_NAME& shown = m_aShownNames[slot];
            std::copy(std::begin(view.item.szName), std::begin(view.item.szName) + kNameUnits, shown.szText);
            // Exactly kNameUnits characters are copied, with or without a terminator among them,
            // so the element after them has to end the string.
            shown.szText[kNameUnits] = L'\0';
            S_UI_ITEM_RECORD& record = m_aShownRecords[slot];
            record.nItemId = view.bHasItem ? view.item.nItemId : 0;
            record.pszName = shown.szText;
            // Despite its name, this call also fills the row when the slot holds an item; only a
            // null record with count 0 leaves it empty.
            m_ListSource.ClearEntry(slot, view.bHasItem ? &record : nullptr, view.bHasItem ? view.nCount : 0);
        }
        // Set after either branch, so a preview row can be marked pending as well.
        m_ListSource.SetEntryValue(slot, pending ? 0 : 1);
        return;
    }
    if (type != UI_CONTROL_ICON_SLOT)
        return;
    CUIIconButton* button = IconButtonOf(control);
    if (button == nullptr)
        return;
    if (preview)
        button->SetItemIconEx(m_anPreviewIcons[slot], m_anPreviewCounts[slot], 0, false);
    else if (view.bHasItem)
        button->SetItemIcon(view.item.nIconId, view.nCount, view.item.anMarks[0], view.item.anMarks[1], false);
    else
        button->ClearItemIcon();
    // Input and tint are both written on every fill, in either direction; otherwise a slot would
    // stay dimmed and deaf to the mouse after its pending flag is cleared.
    SetTakesInput(control, !pending);
    if (pending)
        button->SetIconTintDimmed();
    else
        button->SetIconTintNormal();
}

void CStorageController::FillEmpty(CUIElement* control)
{
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_LIST_VIEW) {
        // Nothing fixes which key the empty entry takes; ours is kEmptyEntryKey (50), the key the
        // binding ids' numbering gives 0x10033 (0x10001 + key for the slots). It lies past the
        // last slot, so the empty entry never blanks a slot's row, and a drop or a drag that
        // names its key is refused as outside the storage. The entry is added when missing.
        if (!m_ListSource.HasKey(kEmptyEntryKey))
            m_ListSource.AddEntry(kListEntryKind, kEmptyEntryKey);
        // Done for a new entry and an existing one alike, so the row ends up empty whichever way
        // it was found.
        m_ListSource.ClearEntry(kEmptyEntryKey, nullptr, 0);
        m_ListSource.SetEntryValue(kEmptyEntryKey, 1);
        return;
    }
    if (type != UI_CONTROL_ICON_SLOT)
        return;
    if (CUIIconButton* button = IconButtonOf(control)) {
        button->ClearItemIcon();
        button->SetIconTintNormal();
    }
}

// Serves the three parts of the quantity dialog: edit box, icon and window. The dialog counts as
// open while m_nQuantitySlot is a valid slot number; any other value closes the window and clears
// the icon.
void CStorageController::FillQuantity(CUIElement* control)
{
    const bool open = IsSlot(m_nQuantitySlot);
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(m_nQuantitySlot);
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_NUMBER_EDIT_BOX) {
        // The stack size is the upper limit: a slot holding 20 accepts at most 20. When the dialog
        // is closed, the old limit stays in the box until the next opening.
        if (open)
            if (auto* box = dynamic_cast<CUINumberEditBox*>(control))
                box->SetMaxInt(view.nCount);
    } else if (type == UI_CONTROL_ICON_SLOT) {
        if (CUIIconButton* button = IconButtonOf(control)) {
            if (open && view.bHasItem)
                button->SetItemIcon(view.item.nIconId, view.nCount, view.item.anMarks[0], view.item.anMarks[1], false);
            else
                button->ClearItemIcon();
        }
    } else if (type == kTypeWindow) {
        if (open) {
            // The offsets place the window up and to the left of the stored point: (300, 200) puts
            // it at (290, 166). The position is renewed on every notification while open, but the
            // sound plays only when the window goes from hidden to shown.
            control->SetPosition(CUIPoint(m_QuantityPosition.GetPixelX() - kDialogOffsetX,
                                          m_QuantityPosition.GetPixelY() - kDialogOffsetY));
            if (control->IsOwnHidden()) {
                control->Show();
                PlayUISound(kDialogSound, false);
            }
        } else if (!control->IsOwnHidden()) {
            control->Hide();
        }
    }
}

void CStorageController::FillList(CUIElement* control)
{
    if (control->GetTypeCode() != UI_CONTROL_LIST_VIEW)
        return;
    // Clearing also drops the extra empty entry, which is why FillEmpty checks for its key and
    // adds it again. The entries made below are bare; FillSlot supplies their contents under the
    // same keys, 0 to kSlots - 1.
    m_ListSource.Clear();
    static_cast<CUIListView*>(control)->SetDataSource(&m_ListSource);
    m_ListSource.SetKeyBase(0);
    m_ListSource.SetDragValue(DRAG_STORAGE_STACK);
    for (int32_t k = 0; k < kSlots; ++k)
        m_ListSource.AddEntry(kListEntryKind, k);
}

// Shows the list view itself, or gives a collapsed window back the size that FillListHidden
// remembered. A window that is not collapsed is left alone.
void CStorageController::FillListShown(CUIElement* control)
{
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_LIST_VIEW) {
        control->Show();
        return;
    }
    if (type != kTypeWindow)
        return;
    auto* window = static_cast<CUIWindow*>(control);
    if (!(window->GetWindowState() & UI_WINDOW_COLLAPSED))
        return;
    // Reverses the stretch made in FillListHidden. For a remembered size of 504 x 600 the children
    // grow by 240 and 180, the same amounts they lost there.
    window->StretchChildren(static_cast<int>(m_RememberedSize.GetPixelX() - kGridWidth),
                            static_cast<int>(m_RememberedSize.GetPixelY() - kGridHeight));
    window->SetSize(CUIPoint(m_RememberedSize.GetPixelX(), m_RememberedSize.GetPixelY()));
    window->AddStyle(kVerticalResizeStyle);
    window->Layout();
}

// Counterpart of FillListShown: hides a list view, or stores a window's size before changing it.
void CStorageController::FillListHidden(CUIElement* control)
{
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_LIST_VIEW) {
        control->Hide();
        return;
    }
    if (type != kTypeWindow)
        return;
    auto* window = static_cast<CUIWindow*>(control);
    if (!(window->GetWindowState() & UI_WINDOW_COLLAPSED)) {
        const CUIPoint size = window->GetSize();
        // A size of 0 x 0 is not remembered, since restoring it later would shrink the children by
        // the full grid size.
        if (size.GetPixelX() != 0.0f || size.GetPixelY() != 0.0f) {
            window->StretchChildren(static_cast<int>(kGridWidth - size.GetPixelX()),
                                    static_cast<int>(kGridHeight - size.GetPixelY()));
            m_RememberedSize = CUIPoint(size.GetPixelX(), size.GetPixelY());
            window->SetSize(CUIPoint(kListWidth, kListHeight));
            window->SetPosition(window->GetRestorePos());
            window->Layout();
        }
    }
    // Runs for an already collapsed window too, so the resize style is gone in every case.
    window->RemoveStyle(kVerticalResizeStyle);
}
