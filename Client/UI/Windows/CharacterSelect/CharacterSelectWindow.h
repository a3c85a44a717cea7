#pragma once
// The character select screen (window 0x4000B), the user interface of the select scene: the slot
// list, the chosen character's info panel and the deletion dialog over the whole screen. The
// characters themselves stand in the scene the preview task runs; this window sends it commands.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CCaptionPanel;
class CCharacterInfoPanel;
class CCharacterSlotWindow;
class CDeleteCharacterDialog;
class CImageStrip;

class CCharacterSelectWindow : public CUIWindow {
public:
    CCharacterSelectWindow();

    // Builds the strips, the title image, the caption, the slot window, the info panel and the
    // dialog, stopping at the first that cannot be made; false then.
    bool Build();
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CCharacterSlotWindow* GetSlotWindow() const { return m_pSlots; }
    CCharacterInfoPanel* GetInfoPanel() const { return m_pInfo; }
    CDeleteCharacterDialog* GetDeleteDialog() const { return m_pDialog; }

private:
    void OnSlotChosen();
    void OnOk();
    void OnCreate();
    void OnDelete();
    void OnDeleteName();
    void SendMenu(int32_t command, TaskPayloadWord word0 = 0);
    bool IsSlotSelected() const;

    CCharacterSlotWindow* m_pSlots = nullptr;
    CDeleteCharacterDialog* m_pDialog = nullptr;
    CCharacterInfoPanel* m_pInfo = nullptr;
};
