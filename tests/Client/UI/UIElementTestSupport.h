/*
 * Gives tests elements and services whose only extra behaviour is to remember what reached them.
 * CMessageRecorder stores a message and then passes it to its base class, CRecordingElement does
 * the same for mouse event kinds, and CTestButton adds the firing of a notification on top.
 * CTestServices keeps its popups, sounds and window history in plain lists, so a test can read
 * them directly. Nothing here clears the recorded lists between steps, so tests compare counts or
 * clear them.
 */
#pragma once
// Elements and services for tests of the element tree: elements that record the UI events they
// receive, a push button, and services with a recording popup host, sound and window history.
#include "Client/UI/UIElement.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/UIWindow.h"

#include <algorithm>
#include <vector>

// Keeps every task message the element receives, for counting and inspecting.
template <class BASE>
class CMessageRecorder : public BASE {
public:
    CMessageRecorder(int32_t classCode, int32_t id) : BASE(classCode, id) {}
    explicit CMessageRecorder(S_TASK_ADDRESS address) : BASE(address.nClassCode, address.nId) {}

    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        // The copy is stored before the base class runs, so a message is recorded whatever the
        // base returns for it.
        events.push_back(msg);
        return BASE::HandleMessage(msg);
    }
    int Count(int32_t subId) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [subId](const S_TASK_MESSAGE& m) { return m.nSubId == subId; }));
    }
    // Searches from the newest message back. The pointer is null when none matches and points into
    // the vector, so the next message received may invalidate it.
    const S_TASK_MESSAGE* Last(int32_t subId) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->nSubId == subId)
                return &*it;
        return nullptr;
    }
    std::vector<S_TASK_MESSAGE> events;
};

class CRecordingElement : public CMessageRecorder<CUIElement> {
public:
    CRecordingElement(int32_t classCode, int32_t id) : CMessageRecorder<CUIElement>(classCode, id) {}
    explicit CRecordingElement(S_TASK_ADDRESS address) : CMessageRecorder<CUIElement>(address) {}

    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override
    {
        mouseKinds.push_back(ev.uKind);
        return CUIElement::OnMouse(ev, local, nFlag);
    }
    std::vector<uint8_t> mouseKinds;
};

// A push button: a release over it while it is the pressed element fires notification 0.
class CTestButton : public CRecordingElement {
public:
    CTestButton(int32_t classCode, int32_t id) : CRecordingElement(classCode, id)
    {
        AddStyle(UI_STYLE_MOUSE_TARGET | UI_STYLE_TAB_STOP);
    }
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override
    {
        // The event goes on to the recording base class whether or not the notification fired.
        if (ev.uKind == uiinput::KIND_LEFT_UP && GetPressed() == this && ContainsPoint(local))
            FireNotify(0);
        return CRecordingElement::OnMouse(ev, local, nFlag);
    }
};

class CTestServices : public IUIServices {
public:
    bool IsPopupShown(int kind) const override { return std::find(shown.begin(), shown.end(), kind) != shown.end(); }
    bool ShowPopup(int kind, float x, float y) override
    {
        // A kind is listed once however often it is shown, while the count and the position below
        // are updated on each call.
        if (!IsPopupShown(kind))
            shown.push_back(kind);
        ++showCount;
        lastX = x;
        lastY = y;
        return true;
    }
    void HidePopup(int kind) override { shown.erase(std::remove(shown.begin(), shown.end(), kind), shown.end()); }
    void PlaySound(int id) override { sounds.push_back(id); }
    void RecordWindow(CUIElement* w) override
    {
        // Removing first moves a window recorded twice to the end, so the history holds it once,
        // with the newest last.
        RemoveWindow(w);
        history.push_back(w);
    }
    bool RemoveWindow(CUIElement* w) override
    {
        auto it = std::find(history.begin(), history.end(), w);
        if (it == history.end())
            return false;
        history.erase(it);
        return true;
    }
    // Walks from the most recently recorded window to the oldest and returns the first without a
    // disable reason. The focus output is optional and is set to null when given.
    CUIElement* FindWindowToRestore(CUIElement** ppFocus) override
    {
        if (ppFocus) *ppFocus = nullptr;
        for (auto it = history.rbegin(); it != history.rend(); ++it)
            if ((*it)->GetDisableReason() == 0)
                return *it;
        return nullptr;
    }
    void* GetMainWindowHandle() const override { return mainWindow; }

    std::vector<int> shown;
    std::vector<int> sounds;
    // Holds plain pointers that are not owned. A window must leave the list before it is
    // destroyed, because the search above dereferences them.
    std::vector<CUIElement*> history;
    int showCount = 0;
    float lastX = 0.0f, lastY = 0.0f;
    void* mainWindow = nullptr;
};
