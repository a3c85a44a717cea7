/*
 * Turns two events and the form's reset into forced notifies, which Fill applies to every control
 * on the binding. Events come back as data messages to OnCommand: a placed player updates the
 * combo box, a fetch step stores the search form. A reset arrives through OnBoundControl and
 * stores the form after clearing the game's values.
 */
#include "Client/UI/Windows/Search/Controller50011.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Search/SearchForm.h"
#include "Client/UI/Windows/Search/SearchSettings.h"
#include "Client/UI/Windows/Search/SearchSource.h"

#include <vector>

CController50011::CController50011() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId) {}

CUIController* MakeController50011(int32_t controllerId)
{
    return controllerId == CController50011::kControllerId ? new CController50011() : nullptr;
}

void CController50011::SubscribeEvents()
{
    // The message given here is what the bus delivers later; its sub id is what OnCommand tells
    // the two events apart by.
    g_EventBus.Subscribe(kEventOwnPlayerPlaced, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_PLAYER_PLACED), 1);
    g_EventBus.Subscribe(kEventLocationFetchStep, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_FETCH_STEP), 1);
}

int CController50011::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    if (msg.nSubId == CMD_PLAYER_PLACED)
        Notify(Binding(B_COMBO), 1);
    else if (msg.nSubId == CMD_FETCH_STEP)
        Notify(Binding(B_STORE), 1);
    return 1;
}

int CController50011::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // The reset clears the game's values before the form is stored again.
    if (entry.nBindingId == Binding(B_STORE)) {
        GetSearchSource().ClearSearchValues();
        Notify(Binding(B_OPEN_AND_STORE), 1);
    }
    return 1;
}

int32_t CController50011::GetCurrentMapClass()
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kMapTable);
    // FindRow gets a single key below, so a table with more key columns is refused.
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return -1;
    // The map key is the top 12 bits of the location code. The unsigned cast keeps a set top bit
    // from being extended: 0x80100000 gives 0x801, not a negative key.
    const int32_t map = static_cast<int32_t>(static_cast<uint32_t>(GetSearchSource().GetGlobalLocationCode()) >> 20);
    const CTableRowRef row = table->FindRow(&map);
    return row.IsValid() ? row.GetInt(0) : -1;
}

void CController50011::Fill(CUIElement& control, int32_t n)
{
    const int32_t type = control.GetTypeCode();
    if (n == B_COMBO && type == UI_CONTROL_COMBO_BOX) {
        const int32_t mapClass = GetCurrentMapClass();
        // An unknown map yields -1, which leaves the combo box enabled.
        control.SetDisabled(mapClass == 4 || mapClass == 5);
        return;
    }
    if ((n != B_STORE && n != B_OPEN_AND_STORE) || type != UI_CONTROL_WINDOW)
        return;
    auto* window = dynamic_cast<ISearchFormWindow*>(&control);
    CSearchForm* form = window != nullptr ? window->GetSearchForm() : nullptr;
    if (form == nullptr)
        return;
    // Only the reset path opens the sub-window, and does so before the store; without a sub-window
    // the form is stored all the same.
    if (n == B_OPEN_AND_STORE)
        if (CUIWindow* sub = window->GetSearchSubWindow())
            sub->HandleMessage(S_TASK_MESSAGE(sub->GetClassCode(), sub->GetId(), TASK_KIND_DATA, UI_CMD_OPEN));
    form->Store(g_SearchSettings, GetSearchSource().GetSearchAllowed());
}

void CController50011::Notify(int32_t bindingId, int force)
{
    if (!force)
        return;
    // Subtracting Binding(0) recovers the small number that Fill compares with the B_ values.
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(bindingId))
        if (control != nullptr)
            Fill(*control, bindingId - Binding(0));
}
