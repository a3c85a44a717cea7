/*
 * Gives each test a running UI manager and takes it apart again. The fixture resets the global UI
 * state, installs its own services and links, attaches the input queue and the root task, builds
 * the UI and runs one frame, so tests start from a settled manager. The links answer from plain
 * fields that a test may change at any moment, and log most calls in order. TearDown destroys the
 * manager while the services and links are still installed, and then puts the previous ones back.
 */
#pragma once
// A UI manager of its own for each test, with the program's services, its own input queue and
// links that record what the manager asks of the game around it.
#include "Client/Base/RootTask.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIManagerLinks.h"
#include "Client/UI/UIManagerServices.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/UIWindowHistory.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CFakeManagerLinks : public IUIManagerLinks {
public:
    CUIWindow* CreateMainMenuPanel() override
    {
        calls.push_back("create");
        // Clearing makePanel imitates a panel that cannot be made; the attempt is logged either
        // way.
        return makePanel ? new CMessageRecorder<CUIWindow>(8, 0x40000) : nullptr;
    }
    CUIElement* CreateInfoPopup() override { return nullptr; }
    float GetPlayerLockValue() override { return lockValue; }
    bool CancelMapPlacement() override { return Step("map", placing); }
    bool StopShownCast() override { return Step("cast", casting); }
    bool IsInMatch() override { return Step("match?", inMatch); }
    void RequestLeaveMatch() override { calls.push_back("leave"); }
    bool CancelPlayerState() override { return Step("player", playerState); }
    bool ClearTarget() override { return Step("target", target); }
    void CancelGroupAction() override { calls.push_back("group"); }
    void CancelPendingSkillAction() override { calls.push_back("skill"); }

    // Logs before answering, so a question answered with false still appears in the list.
    bool Step(const char* name, bool answer)
    {
        calls.push_back(name);
        return answer;
    }
    // Puts one space between names: "map" and "cast" become "map cast", and an empty list gives an
    // empty string.
    std::string Joined() const
    {
        std::string s;
        for (const std::string& c : calls)
            s += (s.empty() ? "" : " ") + c;
        return s;
    }

    bool makePanel = true;
    float lockValue = 0.0f;
    bool placing = false, casting = false, inMatch = false, playerState = false, target = false;
    std::vector<std::string> calls;
};

class UIManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Element state, mode and history are global, so leftovers of an earlier test are cleared
        // before anything is built.
        CUIElement::ResetGlobals();
        CUIMode::Get().Reset();
        g_UIWindowHistory.Clear();
        m_pPrevServices = SetUIServices(&services);
        m_pPrevLinks = SetUIManagerLinks(&links);
        manager.SetInput(&input);
        g_RootTask.AddChild(&manager);
        manager.BuildUI();
        manager.Show();
        Frame();
    }
    void TearDown() override
    {
        // Destroyed before the links and services are swapped back, because it may still call them
        // on the way down.
        manager.Destroy();
        g_RootTask.RemoveChild(&manager);
        SetUIManagerLinks(m_pPrevLinks);
        SetUIServices(m_pPrevServices);
        CUIElement::ResetGlobals();
        CUIMode::Get().Reset();
        g_UIWindowHistory.Clear();
    }
    // One update of the manager's whole tree, which also handles the queued input.
    void Frame() { manager.UpdateTree(); }
    // A shown child of the manager covering the given rectangle, ready after one frame.
    template <class T>
    T* AddShown(T* p, float x, float y, float w, float h)
    {
        manager.AddChild(p);
        p->SetPosition(CUIPoint(x, y));
        p->SetSize(CUIPoint(w, h));
        p->Show();
        return p;
    }
    void Mouse(uint8_t kind, int x, int y, int wheel = 0) { input.PushMouseEvent(kind, 0, x, y, wheel); }

    CUIManager manager;
    // Refers to the manager, so it is declared after it and is gone before it.
    CUIManagerServices services{manager};
    CUIInput input;
    CFakeManagerLinks links;

private:
    IUIServices* m_pPrevServices = nullptr;
    IUIManagerLinks* m_pPrevLinks = nullptr;
};
