#pragma once
// Window controllers and data binding: each game window has a controller (7, 0x500NN) that
// subscribes to game events and keeps the window's controls filled. Controls reach their
// controller through binding entries on their notification slots; controllers reach controls
// registered under a binding id. The hub (7, 0x50000) owns the controller table and the registry.
#include "Client/Base/StateTask.h"
#include "Client/UI/UIWindow.h"

#include <cstdint>
#include <map>
#include <vector>

constexpr int32_t UI_CONTROLLER_CLASS_CODE = 7;
constexpr int32_t UI_CONTROLLER_FIRST_ID = 0x50002;
constexpr int32_t UI_CONTROLLER_LAST_ID = 0x5001F;
constexpr int UI_CONTROLLER_COUNT = UI_CONTROLLER_LAST_ID - UI_CONTROLLER_FIRST_ID + 1;
constexpr int32_t UI_CONTROLLER_HUB_ID = 0x50000;
// The UI event that the hub swallows.
constexpr int32_t UI_EVENT_HUB_SWALLOWED = 0x10019;

// The binding id of value n of a controller.
constexpr int32_t MakeBindingId(int32_t controllerId, int32_t n)
{
    return ((controllerId - UI_CONTROLLER_FIRST_ID) << 16) | n;
}

class CUIController : public CStateTask {
public:
    using S_BINDING_ENTRY = CUIElement::S_BINDING_ENTRY;

    CUIController(int32_t classCode, int32_t controllerId);
    ~CUIController() override = default;

    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override { return OnCommand(msg); }
    virtual int OnCommand(const S_TASK_MESSAGE& /*msg*/) { return 1; }
    virtual void SubscribeEvents() = 0;
    virtual void Activate() { SetFlags(TASK_FLAG_UPDATE); }
    virtual void Deactivate() { ClearFlags(TASK_FLAG_UPDATE); }
    virtual int OnBoundControl(const S_BINDING_ENTRY& entry) = 0;
    virtual void Notify(int32_t bindingId, int force) = 0;

    // System messages on the UI manager: ShowInfo types 1/2 as kinds 1/2, ShowError as 3/4 with
    // the error sound.
    static void ShowInfo(const wchar_t* text, int type);
    static void ShowError(const wchar_t* text, int type);
};

struct S_UI_BINDING_REF {
    CUIElement* pControl;
    int32_t nBindingId;
};

class CUIBindingRegistry {
public:
    // -1 for a null control; otherwise the binding id.
    int32_t Insert(int32_t bindingId, CUIElement* pControl);
    const std::vector<S_UI_BINDING_REF>* Find(int32_t bindingId) const;
    // A copy of the controls bound under the id (none when the id has none): filling a control may
    // bind or remove others, which would change the registry's own list under a loop.
    std::vector<CUIElement*> ControlsOf(int32_t bindingId) const;
    void RemoveControl(CUIElement* pControl);
    void Clear() { m_Lists.clear(); }
    size_t GetIdCount() const { return m_Lists.size(); }

private:
    std::map<int32_t, std::vector<S_UI_BINDING_REF>> m_Lists;
};

// Makes the controller of a window id. What it returns lives as long as the program (controllers
// are kept task nodes); null leaves the id to the stand-in.
using UIControllerFactory = CUIController* (*)(int32_t controllerId);

class CUIControllerManager : public CUIWindow {
public:
    CUIControllerManager();
    ~CUIControllerManager() override;

    // A window's feature registers its controller class for its id at game set-up, before the
    // UI is built; null takes the registration back. False for an id outside 0x50002..0x5001F.
    bool RegisterControllerFactory(int32_t controllerId, UIControllerFactory factory);
    // The factory registered for an id; null while the stand-in answers for it.
    UIControllerFactory GetControllerFactory(int32_t controllerId) const;
    // Adds every controller 0x50002..0x5001F in order: table index = id - 0x50002. Each id gets
    // the controller its registered factory makes (made once, and again only when another
    // factory is registered), every other id the stand-in that subscribes to nothing and fills
    // nothing.
    void RegisterControllers();
    int32_t Bind(int32_t bindingId, CUIElement* pControl);
    int32_t NotifyBinding(const CUIElement::S_BINDING_ENTRY& entry);
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;

    CUIController* GetController(int32_t controllerId) const;
    int GetControllerCount() const { return static_cast<int>(m_Table.size()); }
    CUIBindingRegistry& GetRegistry() { return m_Registry; }
    // Replaces a controller of the table (tests and controllers built later); null when the id is
    // not in the table.
    CUIController* ReplaceController(int32_t controllerId, CUIController* pController);

private:
    std::vector<CUIController*> m_Table;
    CUIBindingRegistry m_Registry;
    UIControllerFactory m_apfnFactories[UI_CONTROLLER_COUNT] = {};
};

// The cell value of a text-and-image column points to this: the text, and the UI image drawn
// after it.
struct S_UI_TEXT_IMAGE_CELL {
    const wchar_t* pText;
    int32_t nImageId;
};

// A row source of list, grid and slot controls; the owner of a list keeps it.
class IUIDataSource {
public:
    virtual ~IUIDataSource() = default;
    virtual int32_t GetCount() = 0;
    virtual int32_t GetColumnCount() = 0;
    // 0 text, 1 image, 2 text and image; other values: the column is not drawn.
    virtual int32_t GetColumnKind(int32_t column) = 0;
    virtual intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) = 0;
    virtual float GetCellWidth(int32_t /*column*/) { return 0.0f; }
    virtual int32_t GetEntryId(int32_t /*row*/) { return 0; }
    virtual void SetRowEnabled(int32_t /*row*/, bool /*enabled*/) {}
    virtual bool IsRowEnabled(int32_t /*row*/) { return true; }
    virtual int32_t Reserved(int32_t /*row*/) { return 0; }
    virtual void Clear() {}
    virtual int32_t GetDragImage(int32_t /*row*/) { return -1; }
    virtual int32_t GetDragData(int32_t /*row*/) { return 0; }
    virtual bool CanDrag(int32_t /*row*/) { return true; }
};

extern CUIControllerManager g_UIControllerManager;
