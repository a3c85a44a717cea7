/*
 * Keeps a compact table of the occupied equipment slots and draws it through numbered bindings.
 * Rebuild reads the slots from the code-level source, packs them into rows without gaps and
 * notifies the bindings; Notify then fills the bound controls from the stored rows, never from the
 * source. A value-changed message takes the short path: it updates the current value of the row
 * that holds the slot and redraws just its number. Stored rows and counts therefore have to be up
 * to date before a notification goes out.
 */
#include "Client/UI/Windows/CodeLevel/EquipmentValueController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"

#include <vector>

namespace {

constexpr int32_t kTypeWindow = 36;
constexpr uint32_t kWarningColour = 0xFFFF0000u;
constexpr uint32_t kPlainColour = 0xFFFFFFFFu;
constexpr float kLineHeight = 21.0f;
constexpr float kImageWidth = 162.0f;
constexpr float kWindowWidth = 177.0f;
constexpr float kWindowExtra = 40.0f;
constexpr size_t kTextUnits = 256;

int32_t Binding(int32_t n)
{
    return MakeBindingId(CEquipmentValueController::kControllerId, n);
}

// The caption text of an equipment slot: slots 0-8 texts 1102-1110, slot 9 text 1112, slot 10
// text 1111, an empty row text 0.
int CaptionText(int32_t slot)
{
    // The last two captions are crossed over: slot 9 takes 1112 and slot 10 takes 1111, so 1102 +
    // slot holds only up to slot 8.
    if (slot >= 0 && slot <= 8)
        return 1102 + slot;
    if (slot == 9)
        return 1112;
    return slot == 10 ? 1111 : 0;
}

} // namespace

CUIController* MakeEquipmentValueController(int32_t)
{
    return new CEquipmentValueController();
}

CEquipmentValueController* FindEquipmentValueController()
{
    return dynamic_cast<CEquipmentValueController*>(
        g_UIControllerManager.GetController(CEquipmentValueController::kControllerId));
}

CEquipmentValueController::CEquipmentValueController()
    : CUIController(kTaskEquipmentValueController.nClassCode, kControllerId)
{
}

void CEquipmentValueController::SubscribeEvents()
{
    g_EventBus.Subscribe(kEventItemCondition, S_TASK_MESSAGE(kTaskEquipmentValueController, TASK_KIND_DATA,
                                                             CMD_VALUE_CHANGED), 1);
}

void CEquipmentValueController::Activate()
{
    CUIController::Activate();
    m_nUsedRows = 0;
    // One line even without rows, the same floor that Rebuild keeps, so the background never
    // shrinks to nothing.
    m_nLines = 1;
}

int CEquipmentValueController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA || msg.nSubId != CMD_VALUE_CHANGED)
        return 1;
    ICodeLevelSource& source = GetCodeLevelSource();
    // The message is only a trigger; the slot is asked from the source. -1 and inventory slots
    // from 11 up have no row here and are ignored.
    const int32_t slot = source.GetChangedInventorySlot();
    if (slot < 0 || slot >= kEquipmentSlots)
        return 1;
    for (int row = 0; row < kRows; ++row) {
        if (m_aRows[row].nSlot != slot)
            continue;
        int32_t current = 0, maximum = 0;
        // Only the current value is taken over. The maximum stays the one Rebuild stored, and a
        // slot that reports nothing keeps its last value.
        if (source.GetEquipmentValues(slot, current, maximum))
            m_aRows[row].nCurrent = current;
        Notify(Binding(0x0C + row), 0);
    }
    return 1;
}

// Each row owns three bindings, 0x0C apart: row 2 uses 0x02, 0x0E and 0x1A.
void CEquipmentValueController::NotifyRow(int row)
{
    Notify(Binding(row), 0);
    Notify(Binding(0x0C + row), 0);
    Notify(Binding(0x18 + row), 0);
}

void CEquipmentValueController::Rebuild()
{
    ICodeLevelSource& source = GetCodeLevelSource();
    m_nUsedRows = 0;
    m_nLines = 0;
    for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
        int32_t current = 0, maximum = 0;
        if (!source.GetEquipmentValues(slot, current, maximum))
            continue;
        const int row = static_cast<int>(m_nUsedRows);
        // The row is stored before NotifyRow because Notify reads it from m_aRows. Eleven slots at
        // most get here, so the index stays below kRows.
        m_aRows[row] = S_ROW{slot, current, maximum};
        NotifyRow(row);
        // Rows go two to a line: the first, third, ... row opens a line.
        if (m_nUsedRows % 2 == 0)
            ++m_nLines;
        // Raised only after the parity test, which needs this row's own index: five items open
        // lines at rows 0, 2 and 4, which makes 3 lines.
        ++m_nUsedRows;
    }
    // The leftover rows go back to slot -1, which makes Notify hide their controls; without this,
    // rows of items since removed would stay visible.
    for (int row = static_cast<int>(m_nUsedRows); row < kRows; ++row) {
        m_aRows[row] = S_ROW();
        NotifyRow(row);
    }
    if (m_nLines == 0)
        m_nLines = 1;
    // Sent last, since the background height and the empty-table label depend on the final counts.
    Notify(Binding(0x24), 0);
    Notify(Binding(0x25), 0);
}

void CEquipmentValueController::Notify(int32_t bindingId, int)
{
    const std::vector<S_UI_BINDING_REF>* found = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (found == nullptr || (bindingId >> 16) != (Binding(0) >> 16))
        return;
    // The loop runs over a copy, so it does not rely on the registry's own vector staying
    // unchanged while controls are shown, hidden or resized.
    const std::vector<S_UI_BINDING_REF> controls = *found;
    const int32_t n = bindingId & 0xFFFF;
    for (const S_UI_BINDING_REF& ref : controls) {
        CUIElement* control = ref.pControl;
        if (control == nullptr)
            continue;
        const int32_t type = control->GetTypeCode();
        // The ranges are tested in rising order, so each test needs only its upper end: 0x00-0x0B,
        // 0x0C-0x17, 0x18-0x23, then the single numbers 0x24 and 0x25.
        if (n < kRows) {
            const S_ROW& row = m_aRows[n];
            if (type == UI_CONTROL_LABEL) {
                wchar_t text[kTextUnits] = {};
                FormatText(text, GetText3(CaptionText(row.nSlot)));
                static_cast<CUILabel*>(control)->SetText(text);
            }
            if (row.nSlot >= 0)
                control->Show();
            else
                control->Hide();
        } else if (n < 0x0C + kRows) {
            const S_ROW& row = m_aRows[n - 0x0C];
            if (type == UI_CONTROL_NUMBER_LABEL) {
                auto* label = static_cast<CUINumberLabel*>(control);
                // The colour test below multiplies in 64 bits, which avoids both rounding and
                // overflow. With a maximum of 50, a current value of 15 takes the warning colour
                // (150 <= 150) and 16 the plain one. A maximum of 0 leaves the colour as it was.
                label->SetValue(row.nCurrent);
                // At most 30 % of the maximum takes the warning colour.
                if (row.nMaximum > 0)
                    label->SetTextColour(CColor32::FromArgb(
                        static_cast<int64_t>(row.nCurrent) * 10 <= static_cast<int64_t>(row.nMaximum) * 3 ? kWarningColour
                                                                                                            : kPlainColour));
            }
            if (row.nSlot >= 0)
                control->Show();
            else
                control->Hide();
        } else if (n < 0x18 + kRows) {
            if (m_aRows[n - 0x18].nSlot >= 0)
                control->Show();
            else
                control->Hide();
        } else if (n == 0x24) {
            // Eleven items fill 6 lines: 6 * 21 + 4 = 130 for the image, and 170 for the window
            // around it.
            const float height = static_cast<float>(m_nLines) * kLineHeight + 4.0f;
            if (type == UI_CONTROL_IMAGE)
                control->SetSize(CUIPoint(kImageWidth, height));
            else if (type == kTypeWindow)
                control->SetSize(CUIPoint(kWindowWidth, height + kWindowExtra));
        } else if (n == 0x25) {
            if (type == UI_CONTROL_LABEL) {
                if (m_nUsedRows == 0)
                    control->Show();
                else
                    control->Hide();
            }
        }
    }
}
