/*
 * Builds the select screen and turns its buttons' commands into messages for the main menu and the
 * preview task. Choosing a slot is passed on to the preview task, and the info panel and buttons
 * then follow whether that slot holds a known character. Confirming and deleting go to the main
 * menu, leaving goes to the preview task. Two selections are in play: the slot window's radio
 * group, read when choosing and confirming, and the preview task's slot, read when deleting.
 */
#include "Client/UI/Windows/CharacterSelect/CharacterSelectWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeScreen.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterSelect/CharacterInfoPanel.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectCommands.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSlotWindow.h"
#include "Client/UI/Windows/CharacterSelect/DeleteCharacterDialog.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"

#include <new>

namespace {

constexpr int kTitleImage = 1802;
constexpr int32_t kCaptionText = 72;  // table 2
constexpr int32_t kNoSlotText = 68;   // table 2
constexpr int32_t kFirstCharText = 86; // table 2
constexpr int kSlotSound = 109;
constexpr int32_t kPreviewLeaveState = 20;
// The caption panel 0x40013.
constexpr int32_t kCaptionId = kTaskMenuCharacterSelect.nId + 8;

} // namespace

CCharacterSelectWindow::CCharacterSelectWindow() : CUIWindow(kTaskMenuCharacterSelect)
{
    RemoveStyle(UI_STYLE_TAB_STOP);
    AddStyle(UI_STYLE_NO_HISTORY);
}

bool CCharacterSelectWindow::Build()
{
    const IUIServices& screen = GetUIServices();
    const float width = static_cast<float>(screen.GetScreenWidth());
    SetPosition(CUIPoint(0.0f, 0.0f));
    SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));

    if (!makescreen::AddShownHead(*this, kTitleImage, kCaptionId, kCaptionText))
        return false;

    m_pSlots = new (std::nothrow) CCharacterSlotWindow();
    if (m_pSlots == nullptr)
        return false;
    AddChild(m_pSlots);
    // This window is passed as the listener, so the slot and command buttons report straight to
    // it.
    if (!m_pSlots->Build(this))
        return false;
    m_pSlots->Show();

    m_pInfo = new (std::nothrow) CCharacterInfoPanel();
    if (m_pInfo == nullptr)
        return false;
    AddChild(m_pInfo);
    if (!m_pInfo->Build())
        return false;
    // The slot window sets its own position and size in its Build, so it must be built before this
    // line. On a 1024 by 768 screen its bottom is 128 + 292 = 420, which puts the info panel at
    // (52, 448).
    const float slotBottom = m_pSlots->GetPosition().GetPixelY() + m_pSlots->GetSize().GetPixelY();
    m_pInfo->SetPosition(CUIPoint(0.05078125f * width, slotBottom + 28.0f));
    m_pInfo->RemoveStyle(UI_STYLE_TAB_STOP);
    // Stays hidden until OnSlotChosen finds a character in the chosen slot.
    m_pInfo->Hide();

    m_pDialog = new (std::nothrow) CDeleteCharacterDialog();
    if (m_pDialog == nullptr)
        return false;
    AddChild(m_pDialog);
    if (!m_pDialog->Build())
        return false;
    m_pDialog->Hide();
    return true;
}

bool CCharacterSelectWindow::IsSlotSelected() const
{
    // Asks the preview task, not the radio group. The dialog is tested as well because both
    // callers use m_pDialog without a check of their own.
    const int32_t slot = g_CharacterPreviewTask.GetSelectedSlot();
    return slot >= 0 && slot <= 2 && m_pDialog != nullptr;
}

void CCharacterSelectWindow::SendMenu(int32_t command, TaskPayloadWord word0)
{
    S_TASK_MESSAGE msg(kTaskMainMenu, TASK_KIND_DATA, command, word0);
    SendTaskMessage(msg);
}

int CCharacterSelectWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case SELECT_CMD_SLOT_CHOSEN:
        OnSlotChosen();
        return 1;
    case SELECT_CMD_OK:
        OnOk();
        return 1;
    case SELECT_CMD_CREATE:
        OnCreate();
        return 1;
    case SELECT_CMD_TO_MAKE:
        // Disabled first: the posted message is handled later, and the screen should take no
        // further command meanwhile.
        SetDisabled(true);
        PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_BACK));
        return 1;
    case SELECT_CMD_DELETE:
        OnDelete();
        return 1;
    case SELECT_CMD_DELETE_NAME:
        OnDeleteName();
        return 1;
    case SELECT_CMD_DELETE_CANCEL:
        // The slot window is shown again along with hiding the dialog; both may be null if Build
        // stopped early.
        if (m_pDialog != nullptr)
            m_pDialog->Hide();
        if (m_pSlots != nullptr)
            m_pSlots->Show();
        return 1;
    case SELECT_CMD_REFRESH:
        if (m_pSlots != nullptr)
            m_pSlots->RefreshSlots();
        return 1;
    case SELECT_CMD_BACK:
        // Leaving is a state change of the preview task, not a command to the main menu.
        PostTaskMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, kPreviewLeaveState));
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}

void CCharacterSelectWindow::OnSlotChosen()
{
    if (m_pSlots == nullptr)
        return;
    const int32_t slot = m_pSlots->GetSelectedSlot();
    if (slot < 0 || slot > 2)
        return;
    // Read before the select message below hands the task its new slot. The sound marks a change
    // between slots only: from no slot to 0 is silent, 0 to 2 plays, 2 to 2 is silent.
    const int32_t previous = g_CharacterPreviewTask.GetSelectedSlot();
    if (previous != CCharacterPreviewTask::kNoSlot && previous != slot)
        PlayUISound(kSlotSound, true);
    // Called directly instead of posted, so the task has handled the selection before the panel
    // and buttons are updated.
    g_CharacterPreviewTask.HandleMessage(
        S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, slot));
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    const uint32_t id = source.GetSlotCharacterId(slot);
    // An id the source does not know counts as an empty slot, just like id 0.
    const bool found = id != 0 && source.HasCharacter(id);
    if (m_pInfo != nullptr) {
        if (found) {
            m_pInfo->Show();
            m_pInfo->Fill(id);
        } else if (m_pInfo->IsVisible()) {
            m_pInfo->Hide();
        }
    }
    // With a character, OK and delete are enabled and create is disabled; without one it is the
    // reverse.
    m_pSlots->EnableButtons(found);
}

void CCharacterSelectWindow::OnOk()
{
    const int32_t slot = m_pSlots != nullptr ? m_pSlots->GetSelectedSlot() : -1;
    // Unsigned: no selection (-1) fails as well.
    if (m_pSlots != nullptr && m_pSlots->GetGroup() != nullptr && static_cast<uint32_t>(slot) <= 2u)
        SendMenu(MENU_SELECT_CHARACTER);
    else
        ShowMessageBox(GetText2(kNoSlotText), -1, 255);
}

void CCharacterSelectWindow::OnCreate()
{
    // With at least one character the make command runs at once. For the very first character a
    // message box is shown instead, and it is given the same command.
    if (GetCharacterPreviewSource().CountSlotCharacters() != 0) {
        HandleMessage(S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, SELECT_CMD_TO_MAKE));
        return;
    }
    ShowMessageBox(GetText2(kFirstCharText), SELECT_CMD_TO_MAKE, 255);
}

void CCharacterSelectWindow::OnDelete()
{
    if (!IsSlotSelected())
        return;
    // Posted, so the dialog below opens without waiting for the preview task to handle it.
    PostTaskMessage(
        S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_DELETE_ASKED));
    m_pDialog->Show();
}

void CCharacterSelectWindow::OnDeleteName()
{
    // Checked again because the name arrives as a separate command, after the dialog was opened,
    // and the selection could have gone meanwhile. It also guards the use of m_pDialog below.
    if (!IsSlotSelected())
        return;
    // Sent at once: the panel hands the text to the preview task while the field still holds it.
    SendMenu(MENU_DELETE_CHARACTER, reinterpret_cast<TaskPayloadWord>(m_pDialog->GetName()));
}
