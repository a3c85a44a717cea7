#pragma once
// The preset picker screen of character make (window 0x40025): the eight preset characters stand
// in the 3D scene behind it; the one under the pointer is highlighted and a click chooses it (the
// picker control does the same by keys). It takes input only once the preview task has set the
// scene up.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CPresetPicker;
class CUITextButton;

class CPresetPickWindow : public CUIWindow {
public:
    CPresetPickWindow();

    bool Build();
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;

    CPresetPicker* GetPicker() const { return m_pPicker; }
    CUITextButton* GetBackButton() const { return m_pBack; }

private:
    // The preset under the client point, 0 when none.
    int32_t PickPreset(const S_UI_INPUT_EVENT& ev) const;

    CPresetPicker* m_pPicker = nullptr;
    CUITextButton* m_pBack = nullptr;
};
