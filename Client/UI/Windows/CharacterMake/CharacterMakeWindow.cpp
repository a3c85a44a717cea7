/*
 * Holds the two stages of character making as child windows, and switches from one to the other on
 * command. Build makes both up front, with the picker shown and the make panel hidden. A data
 * message later swaps them, and another sends the player back by posting to the main menu. Other
 * messages go to the base window.
 */
#include "Client/UI/Windows/CharacterMake/CharacterMakeWindow.h"

#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakePanel.h"
#include "Client/UI/Windows/CharacterMake/PresetPickWindow.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"

#include <new>

CCharacterMakeWindow::CCharacterMakeWindow() : CUIWindow(kTaskMenuCharacterMake)
{
    RemoveStyle(UI_STYLE_TAB_STOP);
    AddStyle(UI_STYLE_NO_HISTORY);
}

bool CCharacterMakeWindow::Build(TaskPayloadWord firstCharacter)
{
    SetPosition(CUIPoint(0.0f, 0.0f));
    SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));
    m_pPanel = new (std::nothrow) CCharacterMakePanel();
    if (m_pPanel == nullptr)
        return false;
    AddChild(m_pPanel);
    // Just the value 1 makes the family name editable; any other payload counts as an account that
    // already has a character.
    if (!m_pPanel->Build(firstCharacter == 1))
        return false;
    m_pPanel->Hide();
    m_pPicker = new (std::nothrow) CPresetPickWindow();
    if (m_pPicker == nullptr)
        return false;
    AddChild(m_pPicker);
    if (!m_pPicker->Build())
        return false;
    m_pPicker->Show();
    return true;
}

int CCharacterMakeWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case MAKE_CMD_BACK:
            PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_LEAVE));
            return 1;
        case MAKE_CMD_SHOW_MAKE_PANEL:
            // Each child is tested because Build can stop early and leave the picker, or both,
            // null.
            if (m_pPicker != nullptr)
                m_pPicker->Hide();
            if (m_pPanel != nullptr)
                m_pPanel->Show();
            return 1;
        default:
            break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}
