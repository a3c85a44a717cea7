#pragma once
// The character make screen (window 0x40010), the user interface of the make scene: the preset
// picker screen first, then the make panel once the preview task has brought the chosen preset
// forward. Escape hands the flow back to the main-menu panel.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CCharacterMakePanel;
class CPresetPickWindow;

class CCharacterMakeWindow : public CUIWindow {
public:
    CCharacterMakeWindow();

    // firstCharacter: 1 when the account has no character yet (the family name is typed then).
    bool Build(TaskPayloadWord firstCharacter);
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CCharacterMakePanel* GetMakePanel() const { return m_pPanel; }
    CPresetPickWindow* GetPicker() const { return m_pPicker; }

private:
    CCharacterMakePanel* m_pPanel = nullptr;
    CPresetPickWindow* m_pPicker = nullptr;
};
