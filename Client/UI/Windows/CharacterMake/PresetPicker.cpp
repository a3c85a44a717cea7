/*
 * Keeps the current preset and reports it to the preview task. The arrow keys or the pick window
 * change the number, and Draw posts it, so a key step needs no highlight message of its own.
 */
#include "Client/UI/Windows/CharacterMake/PresetPicker.h"

#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"

CPresetPicker::CPresetPicker()
{
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TO_PARENT);
}

void CPresetPicker::SetPreset(int32_t preset)
{
    // A value out of range is ignored and the old preset stays, which keeps the number within 1 to
    // 8.
    if (preset >= 1 && preset <= kPresetCount)
        m_nPreset = preset;
}

void CPresetPicker::Draw()
{
    PostTaskMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_HIGHLIGHT_PRESET, m_nPreset));
}

int CPresetPicker::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (CUIInput::IsActionDown(ev, keys::ACTION_RIGHT)) {
        m_nPreset = m_nPreset >= kPresetCount ? 1 : m_nPreset + 1;
    } else if (CUIInput::IsActionDown(ev, keys::ACTION_LEFT)) {
        m_nPreset = m_nPreset <= 1 ? kPresetCount : m_nPreset - 1;
    } else if (CUIInput::IsActionDown(ev, keys::ACTION_ENTER)) {
        PostTaskMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET, m_nPreset));
    } else {
        return CUIControl::OnKeyInput(ev);
    }
    // Reached by the arrow and confirm keys only; other keys have already gone to the base class.
    ev.uFlags |= uiinput::FLAG_HANDLED;
    return 1;
}
