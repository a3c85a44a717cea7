/*
 * Keeps paged lists in step with a category combo box and refreshes band-gauge panels when the
 * player's values change. Both paths end in Notify: a choice in the combo notifies the binding of
 * its category, and the values-changed event arrives as a command that notifies the panel binding.
 * Notify then goes through the controls registered under that binding and acts on each by its type
 * code.
 */
#include "Client/UI/Windows/CodeLevel/CategoryListController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/Windows/CodeLevel/BandGaugePanel.h"

#include <vector>

namespace {

constexpr int32_t kCategories = 4;
constexpr int32_t kPanelBinding = 0x05;

int32_t Binding(int32_t n)
{
    return MakeBindingId(CCategoryListController::kControllerId, n);
}

} // namespace

CUIController* MakeCategoryListController(int32_t)
{
    return new CCategoryListController();
}

CCategoryListController::CCategoryListController()
    : CUIController(kTaskCategoryListController.nClassCode, kControllerId)
{
}

void CCategoryListController::SubscribeEvents()
{
    g_EventBus.Subscribe(kEventOwnValuesChanged, S_TASK_MESSAGE(kTaskCategoryListController, TASK_KIND_DATA,
                                                                CMD_VALUES_CHANGED), 1);
}

int CCategoryListController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == CMD_VALUES_CHANGED)
        Notify(Binding(kPanelBinding), 0);
    return 1;
}

int CCategoryListController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // Only a combo bound under number 0 is read; the other numbers need nothing here.
    if ((entry.nBindingId & 0xFFFF) != 0)
        return 1;
    auto* combo = dynamic_cast<CUIComboBox*>(g_RootTask.FindTask(entry.nOwnerClassCode, entry.nOwnerId));
    if (!combo)
        return 1;
    // Entry ids count from 1 and bindings from 0, so category 3 notifies binding 2, which Notify
    // turns back into 3 as n + 1.
    const int32_t category = combo->GetSelectedEntryId();
    if (category >= 1 && category <= kCategories)
        Notify(Binding(category - 1), 0);
    return 1;
}

void CCategoryListController::Notify(int32_t bindingId, int)
{
    const std::vector<S_UI_BINDING_REF>* found = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (found == nullptr || (bindingId >> 16) != (Binding(0) >> 16))
        return;
    // A copy, so the loop keeps its own list should the registry change while controls are being
    // filled.
    const std::vector<S_UI_BINDING_REF> controls = *found;
    const int32_t n = bindingId & 0xFFFF;
    for (const S_UI_BINDING_REF& ref : controls) {
        CUIElement* control = ref.pControl;
        if (control == nullptr)
            continue;
        const int32_t type = control->GetTypeCode();
        // The type code is what the static_cast below relies on.
        if (n < kCategories && type == UI_CONTROL_PAGED_LIST) {
            const CDataTable* table = g_DataTableRegistry.GetTable(kCategoryTable);
            if (!table)
                continue;
            int32_t keys[kMaxEntries] = {};
            int32_t count = 0;
            // Rows are taken in table order and the scan stops at 25 matches, the size of keys.
            for (uint32_t row = 0; row < table->GetRowCount() && count < kMaxEntries; ++row) {
                // The row's key, for the rows whose column 1 names the category.
                const CTableRowRef cells{table, static_cast<int32_t>(row)};
                if (cells.GetInt(1) == n + 1)
                    keys[count++] = table->GetKey(row, 0);
            }
            static_cast<CUIPagedList*>(control)->SetEntries(count, keys, 0, true);
        } else if (n == kPanelBinding && type == UI_CONTROL_SLOT) {
            // Only a band-gauge panel is refreshed; any other slot control stays as it is.
            if (auto* panel = dynamic_cast<CBandGaugePanel*>(control))
                panel->Refresh();
        }
    }
}
