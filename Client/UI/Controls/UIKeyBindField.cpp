/*
 * Lets the player bind a key by focusing a label and pressing the key. Focus turns on the
 * capturing skin; the first press of a key that is no modifier goes through FindOwner and is then
 * either applied to the field and the pending bindings or reported by a notification. A key in
 * conflict is set aside until ApplyConflictKey takes it. SetKey and ClearKey keep the text, the
 * validity and the display state in step with the stored key.
 */
#include "Client/UI/Controls/UIKeyBindField.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/KeyOptionSource.h"
#include "Client/UI/Input/UIInput.h"

#include <string>

CUIKeyBindField::CUIKeyBindField()
{
    for (S_UI_FRAME_SKIN& skin : m_aSkins)
        skin = GetDefaultFrameSkin();
    InitDefaults();
}

void CUIKeyBindField::InitDefaults()
{
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    SetTextSize(14.0f);
    SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
    SetMaxLength(GetMaxLength());
    m_uKeyCode = 0;
    m_uModifiers = 0;
    m_nBareKeys = 0;
    m_nWhichKey = 1;
    m_nActionId = 0;
    m_nDisplayState = DISPLAY_NORMAL;
    m_nKeySet = 0;
    // A fresh field counts as valid, so it shows the normal skin until SetKey or ClearKey judges
    // its key.
    m_nValid = 1;
}

CKeyBindings& CUIKeyBindField::Bindings() const
{
    // Fields without bindings of their own share the global ones.
    return m_pBindings != nullptr ? *m_pBindings : g_KeyBindings;
}

int CUIKeyBindField::SetBinding(int32_t keySet, int32_t whichKey, int32_t actionId)
{
    m_nKeySet = keySet;
    m_nWhichKey = whichKey;
    m_nActionId = actionId;
    return 1;
}

void CUIKeyBindField::SetSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& capturing,
                               const S_UI_FRAME_SKIN& invalid)
{
    m_aSkins[0] = normal;
    m_aSkins[1] = capturing;
    m_aSkins[2] = invalid;
}

bool CUIKeyBindField::IsValid() const
{
    // Both codes stand for no key, so an empty field is invalid.
    if (m_uKeyCode == 0 || m_uKeyCode == kNoKey)
        return false;
    const IKeyOptionSource* options = Bindings().GetOptionSource();
    // Without an option source both options read as 0, and any real key is accepted.
    const uint8_t keySet = options != nullptr ? options->GetKeySetOption() : 0;
    if (keySet != 1 || CKeyBindings::HasCodeAndModifier(m_uModifiers, m_uKeyCode))
        return true;
    // Set B keeps bare typing keys for chat: only function keys, and numpad keys while the
    // numpad is not used for typing, may be bound alone.
    if (CKeyBindings::IsFunctionKey(m_uKeyCode))
        return true;
    const uint8_t numpad = options != nullptr ? options->GetNumpadOption() : 0;
    return numpad == 0 && CKeyBindings::IsNumpadKey(m_uKeyCode);
}

void CUIKeyBindField::UpdateValidity()
{
    // Only normal and invalid are exchanged here. During a capture the capturing state stays, and
    // HandleMessage picks the state from m_nValid when the focus is lost.
    m_nValid = IsValid() ? 1 : 0;
    if (m_nValid != 0 && m_nDisplayState == DISPLAY_INVALID)
        m_nDisplayState = DISPLAY_NORMAL;
    else if (m_nValid == 0 && m_nDisplayState == DISPLAY_NORMAL)
        m_nDisplayState = DISPLAY_INVALID;
}

bool CUIKeyBindField::SetKey(int code, int modifiers)
{
    // Only the low byte is kept, so a code of -1 also ends up as kNoKey, 255.
    m_uKeyCode = static_cast<uint8_t>(code);
    m_uModifiers = static_cast<uint8_t>(modifiers);
    if (m_uKeyCode == kNoKey) {
        SetText(GetText1(kNoKeyText));
    } else {
        std::wstring text;
        if (m_uModifiers & keys::KEYMOD_CTRL)
            text += GetText3(kCtrlText);
        if (m_uModifiers & keys::KEYMOD_SHIFT)
            text += GetText3(kShiftText);
        if (m_uModifiers & keys::KEYMOD_ALT)
            text += GetText3(kAltText);
        // The joiner is added once, after the last modifier, however many there are.
        if (m_uModifiers & (keys::KEYMOD_CTRL | keys::KEYMOD_SHIFT | keys::KEYMOD_ALT))
            text += GetText3(kJoinerText);
        // A code beyond the name list adds no name, so the text may hold the modifiers alone or be
        // empty.
        if (m_uKeyCode < GetTextParam1(kKeyNames))
            text += GetTextInList1(kKeyNames, m_uKeyCode);
        SetText(text.c_str());
    }
    // A reserved key locks the field, and a later SetKey with another key does not enable it
    // again.
    if (CKeyBindings::IsReservedKey(m_uKeyCode))
        SetDisabled(true);
    UpdateValidity();
    return m_nValid != 0;
}

void CUIKeyBindField::ApplyKey(int code, int modifiers)
{
    // SetKey changes only what the field shows; the next call stores the key in the bindings, even
    // when SetKey finds it invalid.
    SetKey(code, modifiers);
    Bindings().SetPendingKey(m_nKeySet, m_nWhichKey, m_nActionId, code, modifiers);
}

void CUIKeyBindField::ApplyConflictKey()
{
    // Takes the key that OnKeyInput set aside, so it has a meaning only after kNotifyConflict.
    ApplyKey(m_uConflictCode, m_uConflictModifiers);
}

void CUIKeyBindField::ClearKey()
{
    m_uKeyCode = kNoKey;
    m_uModifiers = 0;
    SetText(GetText1(kNoKeyText));
    // The field shows "no key" as code 255; the bindings take key codes up to 144 only and
    // store an empty key as code 0, so that is what the edit copy gets.
    Bindings().SetPendingKey(m_nKeySet, m_nWhichKey, m_nActionId, 0, 0);
    // An empty key is invalid, so this turns a normal field to the invalid skin.
    UpdateValidity();
}

int CUIKeyBindField::FindOwner(int32_t* found, int32_t* actionId, int32_t* whichKey, int modifiers, int code) const
{
    int action = 0, which = 0;
    int result;
    // A result of 0 makes OnKeyInput apply the key. A field for bare keys answers 2 to any
    // modifier without searching, and otherwise reports a conflict only when the search sets its
    // unique flag.
    if (m_nBareKeys == 0) {
        result = Bindings().FindComboOwner(m_nKeySet, modifiers, code, &action, &which);
        // The combination search answers the first action that uses the key.
        if (found) *found = action != 0 ? 1 : 0;
    } else if (modifiers != 0) {
        if (found) *found = 0;
        result = 2;
    } else {
        int unique = 0;
        result = Bindings().FindKeyOwner(m_nKeySet, code, &action, &which, &unique);
        if (found) *found = unique;
    }
    if (actionId) *actionId = action;
    if (whichKey) *whichKey = which;
    return result;
}

void CUIKeyBindField::FireWithKey(int n, int code, int modifiers)
{
    // The key is put into the notification's arguments before firing, so that it travels with it.
    SetNotifyArg(n, 0, code);
    SetNotifyArg(n, 1, modifiers);
    FireNotify(n);
}

void CUIKeyBindField::Draw()
{
    // A state outside 0..2 falls back to the normal skin, which keeps the index inside the array.
    const int state = m_nDisplayState < 0 || m_nDisplayState > 2 ? 0 : m_nDisplayState;
    if (m_aSkins[state].IsValid())
        DrawFrameSkin(m_aSkins[state], CUIPoint(0, 0), GetSize(), CColor32::FromArgb(0xFFFFFFFFu));
    CUILabel::Draw();
}

int CUIKeyBindField::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        if (msg.nSubId == UI_EVENT_FOCUS_GAINED)
            m_nDisplayState = DISPLAY_CAPTURING;
        else if (msg.nSubId == UI_EVENT_FOCUS_LOST)
            m_nDisplayState = m_nValid != 0 ? DISPLAY_NORMAL : DISPLAY_INVALID;
    }
    return CUIControl::HandleMessage(msg);
}

int CUIKeyBindField::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (ev.uKind == uiinput::KIND_RIGHT_UP)
        FireNotify(kNotifyRightRelease);
    return CUIControl::OnMouse(ev, local, nFlag);
}

int CUIKeyBindField::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (!CUIInput::IsKeyEvent(ev.uKind))
        return CUIElement::OnKeyInput(ev);
    const int code = ev.key.uKeyCode;
    const int modifiers = ev.key.uModifiers;
    if (CUIInput::IsFirstPress(ev)) {
        if (CKeyBindings::IsModifierKey(code))
            return CUIElement::OnKeyInput(ev);  // capturing goes on
        // Pressing the key the field already holds stores nothing and notifies nobody, but still
        // ends the capture.
        if (code != m_uKeyCode || modifiers != m_uModifiers) {
            int32_t found = 0, action = 0, which = 0;
            const int r = FindOwner(&found, &action, &which, modifiers, code);
            // The order of these tests matters: a found owner is reported as a conflict before the
            // result codes are looked at. The remaining branches refuse the key and leave the
            // field's own key as it was.
            if (r == 0) {
                ApplyKey(code, modifiers);
                FireNotify(kNotifyAccepted);
            } else if (found != 0) {
                // Everything about the conflict is stored before the notification, so its receiver
                // can call ApplyConflictKey at once.
                m_nConflictAction = action;
                m_nConflictWhich = which;
                m_uConflictCode = static_cast<uint8_t>(code);
                m_uConflictModifiers = static_cast<uint8_t>(modifiers);
                FireNotify(kNotifyConflict);
            } else if (r == 4) {
                FireWithKey(kNotifyTypingKey, code, modifiers);
            } else if (r == 1) {
                FireWithKey(kNotifyBareRefused, code, modifiers);
            } else if (r == 2) {
                FireWithKey(kNotifyBareWithModifiers, code, modifiers);
            } else {
                FireWithKey(kNotifyCannotBind, code, modifiers);
            }
        }
    } else if (!(CUIInput::IsRelease(ev) && CKeyBindings::IsModifierKey(code))) {
        // Repeats and releases of ordinary keys do not end the capture. The release of a modifier
        // goes on below instead, so pressing and releasing Ctrl alone gives up the focus with the
        // key unchanged.
        return CUIElement::OnKeyInput(ev);
    }
    // One key press ends a capture whatever its outcome.
    if (GetFocus() == this)
        KillFocus();
    return CUIElement::OnKeyInput(ev);
}
