/*
 * Covers the screen and turns pointer moves and clicks on the preset characters into messages for
 * the preview task. Build leaves the window disabled until MAKE_CMD_PICKER_ENABLE arrives, which
 * enables it and moves the focus to its first focusable control. Pointer and keys share one
 * current preset, held by the picker control: hovering sets it from here, and the arrow keys step
 * it there.
 */
#include "Client/UI/Windows/CharacterMake/PresetPickWindow.h"

#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeScreen.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"
#include "Client/UI/Windows/CharacterMake/PresetPicker.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"

#include <new>

namespace {
constexpr int kTitleImage = 1801;
constexpr int32_t kCaptionText = 73;  // table 2
constexpr int32_t kBackText = 229;    // table 1
} // namespace

CPresetPickWindow::CPresetPickWindow() : CUIWindow(kTaskPresetPick)
{
    RemoveStyle(UI_STYLE_TAB_STOP);
    AddStyle(UI_STYLE_NO_HISTORY | UI_STYLE_MOUSE_TARGET);
}

bool CPresetPickWindow::Build()
{
    const IUIServices& screen = GetUIServices();
    const float width = static_cast<float>(screen.GetScreenWidth());
    const float height = static_cast<float>(screen.GetScreenHeight());
    SetPosition(CUIPoint(0.0f, 0.0f));
    SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));
    SetDisabled(true);

    if (!makescreen::AddShownHead(*this, kTitleImage, kTaskMakePickCaption.nId, kCaptionText))
        return false;

    m_pPicker = new (std::nothrow) CPresetPicker();
    if (m_pPicker == nullptr)
        return false;
    AddChild(m_pPicker);
    m_pPicker->SetPosition(CUIPoint(0.0f, 0.0f));
    m_pPicker->SetSize(CUIPoint(width, height));
    AddToTabOrder(m_pPicker);
    m_pPicker->Show();

    m_pBack = pregame::AddButton(this, pregame::Text1(kBackText), width - 156.0f, height - 56.0f, 96.0f, 24.0f,
                                 MAKE_CMD_BACK);
    return m_pBack != nullptr;
}

int32_t CPresetPickWindow::PickPreset(const S_UI_INPUT_EVENT& ev) const
{
    // Only the eight preset characters stand for a choice here.
    const int32_t id = GetCharacterMakeSource().PickActor(ev.mouse.nX, ev.mouse.nY);
    // Any other id, such as 9, becomes 0, which OnMouse takes as no preset.
    return id >= 1 && id <= CPresetPicker::kPresetCount ? id : 0;
}

// Moves and left presses count as handled even when no preset is under the pointer; other mouse
// events go to the base class.
int CPresetPickWindow::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (ev.uKind == uiinput::KIND_MOVE) {
        const int32_t preset = PickPreset(ev);
        // Moving off a character changes nothing, so the last preset stays current and the arrow
        // keys go on from it.
        if (preset != 0) {
            if (m_pPicker != nullptr)
                m_pPicker->SetPreset(preset);
            PostTaskMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_HOVER_PRESET, preset));
        }
        return 1;
    }
    if (ev.uKind == uiinput::KIND_LEFT_DOWN) {
        // The press looks up the character again instead of using the current preset, so a click
        // beside the characters chooses nothing even while one is highlighted. The window hides
        // only after a choice has been posted.
        const int32_t preset = PickPreset(ev);
        if (preset != 0) {
            PostTaskMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET, preset));
            Hide();
        }
        return 1;
    }
    return CUIWindow::OnMouse(ev, local, nFlag);
}

int CPresetPickWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case MAKE_CMD_BACK:
            // Leaving is left to the main menu task; the window does not hide itself here.
            PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_LEAVE));
            return 1;
        case MAKE_CMD_PICKER_ENABLE:
            // A repeated enable command does nothing, so it cannot pull the focus away from the
            // control the player has moved to.
            if (GetStateWord() & UI_WORD_DISABLED) {
                SetDisabled(false);
                if (CUIElement* first = FindFirstFocusable())
                    SetFocus(first, true);
            }
            return 1;
        default:
            break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}
