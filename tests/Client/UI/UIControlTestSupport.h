#pragma once
// Fixture of the control tests: a root element with recording services, a fresh control-id
// pool, a settable frame delta, and mouse events delivered straight to a control.
#include "Client/Base/GameClock.h"
#include "Client/UI/UIControl.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

class UIControlTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        ResetUISoundFlags();
        CUIControl::ResetIdMap();
        g_afFrameDelta[0] = 0.0f;
        root = new CRecordingElement(kTaskUIManager);
        root->AddStyle(UI_STYLE_ROOT);
        root->SetSize(CUIPoint(1024.0f, 768.0f));
        listener = new CRecordingElement(kTaskClassWindow, 0x400F0);
        root->AddChild(listener);
    }
    void TearDown() override
    {
        root->Destroy();
        CUIElement::ResetGlobals();
        CUIControl::ResetIdMap();
        SetUIServices(nullptr);
        g_afFrameDelta[0] = 0.0f;
    }
    template <class T>
    T* Add(T* control, float x, float y, float w, float h, CUIElement* parent = nullptr)
    {
        (parent != nullptr ? parent : root)->AddChild(control);
        control->SetPosition(CUIPoint(x, y));
        control->SetSize(CUIPoint(w, h));
        control->SetListener(listener);
        return control;
    }
    // One update walk with the given frame delta.
    void Frame(float dt = 0.0f)
    {
        g_afFrameDelta[0] = dt;
        root->UpdateTree();
    }
    static int Mouse(CUIElement* target, uint8_t kind, float x, float y)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = kind;
        return CUIElement::DeliverMouseEvent(target, ev, CUIPoint(x, y));
    }
    int CountSound(int id) const { return static_cast<int>(std::count(services.sounds.begin(), services.sounds.end(), id)); }

    CTestServices services;
    CRecordingElement* root = nullptr;
    CRecordingElement* listener = nullptr;
};
