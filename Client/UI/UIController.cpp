/*
 * Keeps the window controllers in a table and routes control bindings to them. The upper 16 bits
 * of a binding id are the table index, so Bind and NotifyBinding find the controller directly,
 * while the registry records which controls share an id. RegisterControllers fills the table and
 * has to run before bindings can reach a controller. The objects are held in s_aMade across
 * builds, so a rebuild reuses each one unless the factory for its slot has changed.
 */
#include "Client/UI/UIController.h"

#include "Client/UI/UIManager.h"
#include "Shared/StandIn/StandIn.h"

#include <algorithm>
#include <new>

CUIControllerManager g_UIControllerManager;

namespace {
// The controller of a window whose feature has registered no controller class; it holds its place
// in the table so that table index = id - 0x50002.
class CStandInController : public CUIController {
public:
    explicit CStandInController(int32_t id) : CUIController(UI_CONTROLLER_CLASS_CODE, id) {}
    void SubscribeEvents() override
    {
        CALYXO_STAND_IN("window controllers 0x5000B and 0x50012: their class has no defined behaviour, they subscribe to nothing and fill nothing");
    }
    int OnBoundControl(const S_BINDING_ENTRY& /*entry*/) override { return 0; }
    void Notify(int32_t /*bindingId*/, int /*force*/) override {}
};

CUIController* MakeStandIn(int32_t id)
{
    return new CStandInController(id);
}

// The controllers made so far, by table index, with the factory that made each: like the window
// objects they serve they live as long as the program, and one is made again only when another
// factory takes over its id.
struct S_MADE_CONTROLLER {
    CUIController* pController;
    UIControllerFactory pfnMadeBy;
};
// Static storage starts zeroed, so a null pController marks a slot for which nothing has been made
// yet.
S_MADE_CONTROLLER s_aMade[UI_CONTROLLER_COUNT];

// Returns the controller already made for this slot if the same factory made it; otherwise makes a
// new one and deletes the old.
CUIController* GetProgramController(int index, UIControllerFactory registered)
{
    const UIControllerFactory factory = registered ? registered : MakeStandIn;
    S_MADE_CONTROLLER& made = s_aMade[index];
    if (made.pController != nullptr && made.pfnMadeBy == factory)
        return made.pController;
    CUIController* controller = factory(UI_CONTROLLER_FIRST_ID + index);
    // A registered factory that yields null is replaced by MakeStandIn. The inner call passes null
    // for the factory, so the recursion goes one level deep at most.
    if (controller == nullptr)
        return registered ? GetProgramController(index, nullptr) : nullptr;
    if (made.pController != nullptr) {
        // The old controller must leave its parent before it is deleted, or the parent would keep
        // a dangling child.
        if (made.pController->GetParent() != nullptr)
            made.pController->Detach();
        delete made.pController;
    }
    made = S_MADE_CONTROLLER{controller, factory};
    return controller;
}
} // namespace

CUIController::CUIController(int32_t classCode, int32_t controllerId) : CStateTask(classCode, controllerId)
{
    ClearFlags(TASK_FLAG_UPDATE);
    SetFlags(TASK_FLAG_DRAW | TASK_FLAG_KEPT | TASK_FLAG_HIDDEN);
}

void CUIController::ShowInfo(const wchar_t* text, int type)
{
    CUIManager::GetBuilt().ShowInfo(text, type, false);
}

void CUIController::ShowError(const wchar_t* text, int type)
{
    CUIManager::GetBuilt().ShowError(text, type, false);
}

// ---------------------------------------------------------------- registry

int32_t CUIBindingRegistry::Insert(int32_t bindingId, CUIElement* pControl)
{
    if (pControl == nullptr)
        return -1;
    std::vector<S_UI_BINDING_REF>& list = m_Lists[bindingId];
    // Binding the same control to the same id again adds no second entry but still counts as
    // success. RemoveControl relies on this when it erases one entry per list.
    const bool known = std::any_of(list.begin(), list.end(), [&](const S_UI_BINDING_REF& r) {
        return r.pControl == pControl && r.nBindingId == bindingId;
    });
    if (!known)
        list.push_back(S_UI_BINDING_REF{pControl, bindingId});
    return bindingId;
}

// The pointer leads into the map, and RemoveControl erases a list that becomes empty, so it must
// not be kept across such a call.
const std::vector<S_UI_BINDING_REF>* CUIBindingRegistry::Find(int32_t bindingId) const
{
    auto it = m_Lists.find(bindingId);
    return it != m_Lists.end() ? &it->second : nullptr;
}

// Returns a copy, so the caller can bind or remove controls while walking the result.
std::vector<CUIElement*> CUIBindingRegistry::ControlsOf(int32_t bindingId) const
{
    std::vector<CUIElement*> controls;
    if (const std::vector<S_UI_BINDING_REF>* refs = Find(bindingId))
        for (const S_UI_BINDING_REF& ref : *refs)
            controls.push_back(ref.pControl);
    return controls;
}

void CUIBindingRegistry::RemoveControl(CUIElement* pControl)
{
    // A control can be bound under several ids, so every list is searched. The loop header does
    // not advance because erase already returns the next position.
    for (auto it = m_Lists.begin(); it != m_Lists.end();) {
        std::vector<S_UI_BINDING_REF>& list = it->second;
        auto ref = std::find_if(list.begin(), list.end(), [&](const S_UI_BINDING_REF& r) { return r.pControl == pControl; });
        if (ref != list.end())
            list.erase(ref);
        if (list.empty())
            it = m_Lists.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------- hub

CUIControllerManager::CUIControllerManager() : CUIWindow(UI_CONTROLLER_CLASS_CODE, UI_CONTROLLER_HUB_ID)
{
    AddStyle(UI_STYLE_MODAL_HOST);
    SetFlags(TASK_FLAG_KEPT);
}

CUIControllerManager::~CUIControllerManager()
{
    m_Registry.Clear();
    // Drops the pointers only; the table does not delete the controllers.
    m_Table.clear();
}

bool CUIControllerManager::RegisterControllerFactory(int32_t controllerId, UIControllerFactory factory)
{
    const int32_t index = controllerId - UI_CONTROLLER_FIRST_ID;
    if (index < 0 || index >= UI_CONTROLLER_COUNT)
        return false;
    // Takes effect at the next RegisterControllers; a null factory puts the slot back to
    // MakeStandIn. Id 0x5000B, for example, is index 9.
    m_apfnFactories[index] = factory;
    return true;
}

UIControllerFactory CUIControllerManager::GetControllerFactory(int32_t controllerId) const
{
    const int32_t index = controllerId - UI_CONTROLLER_FIRST_ID;
    return index >= 0 && index < UI_CONTROLLER_COUNT ? m_apfnFactories[index] : nullptr;
}

void CUIControllerManager::RegisterControllers()
{
    // A second build starts from an empty table.
    for (CUIController* p : m_Table)
        if (HasChild(p))
            RemoveChild(p);
    m_Table.clear();
    for (int i = 0; i < UI_CONTROLLER_COUNT; ++i) {
        CUIController* p = GetProgramController(i, m_apfnFactories[i]);
        // A reused controller may still hang under a parent from an earlier build, so it is taken
        // out before being added here.
        if (p->GetParent() != nullptr)
            p->Detach();
        AddChild(p);
        p->SubscribeEvents();
        // Pushing in index order keeps the position equal to the id's offset. While a controller
        // runs its own SubscribeEvents it is not in the table yet, so GetController returns null
        // for it and Bind does not notify it.
        m_Table.push_back(p);
    }
}

// Swaps one table entry and returns the old controller without a parent. SubscribeEvents is not
// called on the new one. An old controller that came from GetProgramController is still recorded
// in s_aMade and may be used by the next build, so the caller must not delete it.
CUIController* CUIControllerManager::ReplaceController(int32_t controllerId, CUIController* pController)
{
    const int32_t index = controllerId - UI_CONTROLLER_FIRST_ID;
    if (index < 0 || index >= static_cast<int32_t>(m_Table.size()) || pController == nullptr)
        return nullptr;
    CUIController* pOld = m_Table[index];
    if (HasChild(pOld))
        RemoveChild(pOld);
    m_Table[index] = pController;
    AddChild(pController);
    return pOld;
}

CUIController* CUIControllerManager::GetController(int32_t controllerId) const
{
    const int32_t index = controllerId - UI_CONTROLLER_FIRST_ID;
    if (index < 0 || index >= static_cast<int32_t>(m_Table.size()))
        return nullptr;
    return m_Table[index];
}

int32_t CUIControllerManager::Bind(int32_t bindingId, CUIElement* pControl)
{
    // Registered before the controller is notified, so that a lookup made from Notify already
    // finds the control. The entry also stays when no controller matches the index.
    const int32_t result = m_Registry.Insert(bindingId, pControl);
    if (result < 0)
        return result;
    // Binding id 0x30005 gives index 3, which is the controller with id 0x50005.
    const int32_t index = bindingId >> 16;
    if (!m_Table.empty() && index >= 0 && index < static_cast<int32_t>(m_Table.size())) {
        pControl->SetBindingId(bindingId);
        m_Table[index]->Notify(bindingId, 0);
    }
    return bindingId;
}

int32_t CUIControllerManager::NotifyBinding(const CUIElement::S_BINDING_ENTRY& entry)
{
    // Negative ids go straight back to the caller, which is why the index below needs no lower
    // bound check.
    if (entry.nBindingId < 0)
        return entry.nBindingId;
    const int32_t index = entry.nBindingId >> 16;
    if (index < static_cast<int32_t>(m_Table.size()))
        return m_Table[index]->OnBoundControl(entry);
    return 0;
}

int CUIControllerManager::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == UI_EVENT_HUB_SWALLOWED)
        return 1;
    return CUIWindow::HandleMessage(msg);
}

void CUIControllerManager::OnDestroy()
{
    // All controllers are deactivated while the children and the table are still complete, before
    // the first one is removed.
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* p = dynamic_cast<CUIController*>(GetChildAt(i)))
            p->Deactivate();
    ClearFlags(TASK_FLAG_UPDATE);
    // Unhooks the table's controllers first, which leaves the loop below with children that are
    // not in the table.
    for (CUIController* p : m_Table) {
        if (HasChild(p))
            RemoveChild(p);
        p->Destroy();
    }
    // Takes child 0 each time because the list shrinks as it goes. A child still attached after
    // Destroy is removed explicitly, or the loop would not end.
    while (GetChildCount() > 0) {
        CTaskNode* pChild = GetChildAt(0);
        pChild->Destroy();
        if (HasChild(pChild))
            RemoveChild(pChild);
    }
}
