/*
 * Shows the player's code values, the progress between thresholds and which codes are available,
 * in whatever controls are bound to it. Events arrive as commands in OnCommand, which may announce
 * a code and then works out which bindings show it. Notify goes the other way, from a binding
 * number back to a code, and fills each control by its type. The two mappings have to agree: codes
 * 1-6, 51-57 and 101-105 each have a value and a progress binding, and the first group has
 * bindings of its own.
 */
#include "Client/UI/Windows/CodeLevel/CodeLevelController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kCodeNameTable = 0x9E766DBEu;
constexpr uint32_t kFirstGroupNameTable = 0x5D266BF6u;
constexpr uint32_t kThresholdTable = 0xB0DD5D20u;
constexpr int kAnnounceText = 473;
constexpr int kValueText = 379;
constexpr int kProgressText = 521;
constexpr size_t kTextUnits = 1024;
constexpr uint32_t kAvailableColourA = 0xFFFFFFFFu;
constexpr uint32_t kAvailableColourB = 0xFFFFF8D0u;
constexpr uint32_t kUnavailableColour = 0xFF808080u;
// The value bindings 0x00-0x05 list the codes 1-6 in this order.
constexpr int32_t kFirstValueCodes[6] = {2, 1, 3, 4, 6, 5};
// The availability bindings list the codes 51-57, then 101-105.
constexpr int kAvailabilityCodes = 12;

int32_t Binding(int32_t n)
{
    return MakeBindingId(CCodeLevelController::kControllerId, n);
}

// k runs from 0 to 11: 6 gives 57, 7 gives 101 and 11 gives 105.
int32_t AvailabilityCode(int k)
{
    return k < 7 ? 51 + k : 101 + (k - 7);
}

// A row's int column; 0 when the table or the row is missing.
int32_t ThresholdOf(int32_t value, int column, bool& tableFound)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kThresholdTable);
    // Lets the caller tell a missing table from a missing row, since both return 0.
    tableFound = table != nullptr;
    if (!table)
        return 0;
    const int32_t key[1] = {value};
    const CTableRowRef row = table->FindRow(key);
    return row.IsValid() ? row.GetInt(column) : 0;
}

} // namespace

CUIController* MakeCodeLevelController(int32_t)
{
    return new CCodeLevelController();
}

CCodeLevelController::CCodeLevelController() : CUIController(kTaskCodeLevelController.nClassCode, kControllerId)
{
}

void CCodeLevelController::SubscribeEvents()
{
    const struct {
        S_EVENT_ID event;
        int32_t command;
    } rows[] = {
        {kEventSkillCodeByte, CMD_CURRENT_ANNOUNCED},
        {kEventSkillCodeValue, CMD_CURRENT_CHANGED},
        {kEventFirstGroupCodeSet, CMD_FIRST_ANNOUNCED},
        {kEventFirstGroupCodeValue, CMD_FIRST_CHANGED},
        {kEventSkillFlagsChanged, CMD_AVAILABILITY},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(kTaskCodeLevelController, TASK_KIND_DATA, row.command), 1);
}

int CCodeLevelController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    ICodeLevelSource& source = GetCodeLevelSource();
    switch (msg.nSubId) {
    case CMD_CURRENT_ANNOUNCED:
        Announce(source.GetCurrentCode(), false);
        RefreshCode(source.GetCurrentCode());
        break;
    case CMD_CURRENT_CHANGED: RefreshCode(source.GetCurrentCode()); break;
    case CMD_FIRST_ANNOUNCED:
        Announce(source.GetFirstGroupCode(), true);
        RefreshFirstGroup(source.GetFirstGroupCode());
        break;
    case CMD_FIRST_CHANGED: RefreshFirstGroup(source.GetFirstGroupCode()); break;
    case CMD_AVAILABILITY:
        // Two bindings for each of the 12 availability codes, 0x30 to 0x47; all are refreshed
        // because the command does not say which code changed.
        for (int32_t n = 0x30; n <= 0x47; ++n)
            Notify(Binding(n), 0);
        break;
    default: break;
    }
    return 1;
}

void CCodeLevelController::Announce(int32_t code, bool firstGroup)
{
    ICodeLevelSource& source = GetCodeLevelSource();
    if (!source.HasPlayer())
        return;
    // The first group has its own name table, and its announcement gives the value as 0.
    const CDataTable* table = g_DataTableRegistry.GetTable(firstGroup ? kFirstGroupNameTable : kCodeNameTable);
    if (!table)
        return;
    const int32_t key[1] = {code};
    const CTableRowRef row = table->FindRow(key);
    if (!row.IsValid())
        return;
    const std::wstring name = row.GetText(0);
    wchar_t text[kTextUnits] = {};
    FormatText(text, GetText3(kAnnounceText), name.c_str(), firstGroup ? 0 : source.GetCodeValue(code));
    ShowInfo(text, 1);
}

int32_t CCodeLevelController::ValueBinding(int32_t code)
{
    // The inverse of kFirstValueCodes, so the two change together: code 6 maps to binding 0x04,
    // and kFirstValueCodes[4] is 6.
    static const int32_t kByCode[6] = {0x01, 0x00, 0x02, 0x03, 0x05, 0x04};
    if (code >= 1 && code <= 6)
        return kByCode[code - 1];
    if (code >= 51 && code <= 57)
        return 0x0C + (code - 51);
    if (code >= 101 && code <= 105)
        return 0x13 + (code - 101);
    return -1;
}

int32_t CCodeLevelController::ProgressBinding(int32_t code)
{
    const int32_t value = ValueBinding(code);
    if (value < 0)
        return -1;
    // ValueBinding has already refused codes outside the three ranges, so plain upper bounds are
    // enough here. Code 2 gives 0x18 + 0 = 0x18, code 53 gives 0x26 and code 102 gives 0x2C.
    if (code <= 6)
        return 0x18 + value;
    return code <= 57 ? 0x24 + (code - 51) : 0x2B + (code - 101);
}

void CCodeLevelController::RefreshCode(int32_t code)
{
    const int32_t progress = ProgressBinding(code);
    // ProgressBinding is negative exactly when ValueBinding is, so this one test covers both
    // notifications.
    if (progress < 0)
        return;
    Notify(Binding(progress), 0);
    Notify(Binding(ValueBinding(code)), 0);
}

void CCodeLevelController::RefreshFirstGroup(int32_t code)
{
    // Codes 1-6 map straight onto 0x1E-0x23 and 0x06-0x0B, without the reordering ValueBinding
    // uses.
    if (code < 1 || code > 6)
        return;
    Notify(Binding(0x1E + (code - 1)), 0);
    Notify(Binding(0x06 + (code - 1)), 0);
}

void CCodeLevelController::Notify(int32_t bindingId, int)
{
    const std::vector<S_UI_BINDING_REF>* found = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (found == nullptr || (bindingId >> 16) != (Binding(0) >> 16))
        return;
    // Copied so that the loop does not depend on the registry staying unchanged while it fills
    // controls.
    const std::vector<S_UI_BINDING_REF> controls = *found;
    const int32_t n = bindingId & 0xFFFF;
    ICodeLevelSource& source = GetCodeLevelSource();
    for (const S_UI_BINDING_REF& ref : controls) {
        CUIElement* control = ref.pControl;
        if (control == nullptr)
            continue;
        // Each test gives only the upper end of a range, so the branches must stay in rising
        // order. Numbers above 0x47 match none.
        if (n <= 0x05) {
            FillValue(control, source.GetCodeValue(kFirstValueCodes[n]));
        } else if (n <= 0x0B) {
            // The first group's value is always shown as 0.
            FillValue(control, 0);
        } else if (n <= 0x12) {
            FillValue(control, source.GetCodeValue(51 + (n - 0x0C)));
        } else if (n <= 0x17) {
            FillValue(control, source.GetCodeValue(101 + (n - 0x13)));
        } else if (n <= 0x1D) {
            // The last argument is the threshold column: 0 for codes 1-6, 2 for 51-57 and 1 for
            // 101-105.
            FillProgress(control, kFirstValueCodes[n - 0x18], 0);
        } else if (n <= 0x23) {
            // The first group's progress bindings are notified for no control.
        } else if (n <= 0x2A) {
            FillProgress(control, 51 + (n - 0x24), 2);
        } else if (n <= 0x2F) {
            FillProgress(control, 101 + (n - 0x2B), 1);
        } else if (n <= 0x2F + 2 * kAvailabilityCodes) {
            // Binding 0x3F gives k = 15 / 2 = 7, code 101, and its odd offset picks the second
            // style.
            const int k = (n - 0x30) / 2;
            FillAvailability(control, AvailabilityCode(k), ((n - 0x30) % 2) == 0);
        }
    }
}

void CCodeLevelController::FillValue(CUIElement* control, int32_t value)
{
    // The type code decides the cast, so a control's code has to match its class; other types are
    // left alone.
    switch (control->GetTypeCode()) {
    case UI_CONTROL_LABEL: {
        wchar_t text[kTextUnits] = {};
        FormatText(text, GetText3(kValueText), value);
        static_cast<CUILabel*>(control)->SetText(text);
        break;
    }
    case UI_CONTROL_NUMBER_LABEL: static_cast<CUINumberLabel*>(control)->SetValue(value); break;
    case UI_CONTROL_GAUGE:
    case UI_CONTROL_SLIDER: static_cast<CUIGauge*>(control)->SetValue(value); break;
    default: break;
    }
}

void CCodeLevelController::FillProgress(CUIElement* control, int32_t code, int column)
{
    ICodeLevelSource& source = GetCodeLevelSource();
    if (!source.HasPlayer())
        return;
    const int32_t value = source.GetCodeValue(code);
    bool table = false;
    // The value's own row holds the upper threshold and the row before it the lower one. With 300
    // and 100 and a progress of 150, the control shows 50 of 200. A missing row counts as 0.
    const int32_t hi = ThresholdOf(value, column, table);
    if (!table)
        return;
    const int32_t lo = ThresholdOf(value - 1, column, table);
    const int32_t span = hi - lo;
    const int32_t done = source.GetCodeProgress(code) - lo;
    switch (control->GetTypeCode()) {
    case UI_CONTROL_LABEL: {
        wchar_t text[kTextUnits] = {};
        FormatText(text, GetText3(kProgressText), done, span);
        static_cast<CUILabel*>(control)->SetText(text);
        break;
    }
    case UI_CONTROL_NUMBER_LABEL: {
        auto* label = static_cast<CUINumberLabel*>(control);
        label->SetSecondValue(span);
        label->SetValue(done);
        break;
    }
    case UI_CONTROL_GAUGE:
    case UI_CONTROL_SLIDER: {
        auto* gauge = static_cast<CUIGauge*>(control);
        // The maximum goes in first, so the new value is set against the new scale.
        gauge->SetMax(span);
        gauge->SetValue(done);
        break;
    }
    default: break;
    }
}

void CCodeLevelController::FillAvailability(CUIElement* control, int32_t code, bool styleA)
{
    // An image button reacts only in the first style, by being enabled or disabled; a label reacts
    // in both, by colour, with one grey for unavailable.
    const bool available = GetCodeLevelSource().IsCodeAvailable(code);
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_IMAGE_BUTTON && styleA) {
        control->SetDisabled(!available);
    } else if (type == UI_CONTROL_LABEL) {
        const uint32_t colour = available ? (styleA ? kAvailableColourA : kAvailableColourB) : kUnavailableColour;
        static_cast<CUILabel*>(control)->SetTextColour(CColor32::FromArgb(colour));
    }
}
