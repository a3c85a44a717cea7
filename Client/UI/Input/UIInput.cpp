/*
 * Queues mouse and key messages as events in arrival order and answers questions about them. A key
 * event gets its actions from the bindings when it is pushed, and handlers test these until one
 * marks the event handled, after which the action and key tests fail for it. Held actions come
 * instead from the polled state in m_Keyboard, so consuming an event also releases keys there. A
 * cursor warp is pending between SetCursorWarp and ApplyCursorWarp, and mouse positions are
 * shifted in the meantime.
 */
#include "Client/UI/Input/UIInput.h"

#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/UIServices.h"

#ifndef DIRECTINPUT_VERSION
// Has to be defined before dinput.h, which picks its interface declarations by this value.
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <dinput.h>

#include <cstring>

CUIInput g_UIInput;

CUIInput::CUIInput(CKeyBindings* pBindings) : m_pBindings(pBindings) {}

CUIInput::~CUIInput() = default;

// Resolved at each call, so constructing the global queue does not touch g_KeyBindings, whose
// construction order is not fixed.
CKeyBindings& CUIInput::GetBindings() const
{
    return m_pBindings != nullptr ? *m_pBindings : g_KeyBindings;
}

void CUIInput::PushMouseEvent(uint8_t uKind, uint16_t uButtons, int nX, int nY, int nWheel)
{
    // While a warp is pending the real cursor is still at the old place. After a warp from (100,
    // 50) to (300, 200) the offsets are (200, 150), so a move reported at (100, 50) becomes (300,
    // 200) and is dropped as a repeat.
    nX += m_nWarpX;
    nY += m_nWarpY;
    // Only moves update the last position; clicks and wheel events are queued even at an unchanged
    // position.
    if (uKind == uiinput::KIND_MOVE) {
        if (nX == m_nLastX && nY == m_nLastY)
            return;
        m_nLastX = nX;
        m_nLastY = nY;
    }
    S_UI_INPUT_EVENT ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.uKind = uKind;
    ev.mouse.uButtons = uButtons;
    ev.mouse.nX = nX;
    ev.mouse.nY = nY;
    ev.mouse.nWheel = nWheel;
    m_Queue.push_back(ev);
}

// Queues an event in every case; the return value is separate from that. A key press returns true
// only with the IME flag, a release returns false, and any other message returns true except for a
// numpad key that came through the input method with the numpad option off.
bool CUIInput::OnKeyMessage(UINT uMessage, int nVirtualKey, uint16_t uChar, bool bExtended, bool bPreviousDown,
                            bool bCtrl, bool bShift, bool bAlt, bool bThroughIme)
{
    const int nCode = m_Keyboard.MapVirtualKey(bExtended, nVirtualKey);
    uint8_t uFlags = 0;
    bool bResult = true;
    if (bThroughIme) {
        if (GetBindings().IsNumpadOptionSet() || !CKeyBindings::IsNumpadKey(nCode))
            uFlags |= uiinput::FLAG_IME;
        else
            bResult = false;
    }
    if (uMessage == WM_KEYDOWN || uMessage == WM_SYSKEYDOWN) {
        uFlags |= uiinput::FLAG_PRESSED;
        // Auto-repeat has the key already down, so it gets the pressed flag without the
        // first-press flag. This is what separates IsActionDown from IsActionPressed.
        if (!bPreviousDown)
            uFlags |= uiinput::FLAG_FIRST_PRESS;
        bResult = (uFlags & uiinput::FLAG_IME) != 0;
    } else if (uMessage == WM_KEYUP || uMessage == WM_SYSKEYUP) {
        uFlags |= uiinput::FLAG_RELEASED;
        bResult = false;
    }
    PushKeyEvent(uiinput::KIND_KEY, uFlags, nVirtualKey, nCode, uChar, CUIKeyboard::MakeModifiers(bCtrl, bShift, bAlt));
    return bResult;
}

void CUIInput::PushKeyEvent(uint8_t uKind, uint8_t uFlags, int nVirtualKey, int nKeyCode, uint16_t uChar,
                            uint8_t uModifiers)
{
    S_UI_INPUT_EVENT ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.uKind = uKind;
    ev.uFlags = uFlags;
    ev.key.uModifiers = uModifiers;
    ev.key.uVirtualKey = static_cast<uint8_t>(nVirtualKey);
    ev.key.uKeyCode = static_cast<uint8_t>(nKeyCode);
    ev.key.uChar = uChar;
    // The actions are copied, so a later change of bindings does not alter queued events. Without
    // a binding the array stays all zero from the memset.
    if (const uint8_t* pActions = GetBindings().GetActionsForKey(nKeyCode, uModifiers))
        std::memcpy(ev.key.abActions, pActions, uiinput::ACTION_BYTES);
    m_Queue.push_back(ev);
}

void CUIInput::PushPositionEvent()
{
    S_UI_INPUT_EVENT ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.uKind = uiinput::KIND_POSITION;
    ev.mouse.nX = m_nLastX + m_nWarpX;
    ev.mouse.nY = m_nLastY + m_nWarpY;
    m_Queue.push_back(ev);
}

bool CUIInput::HasEventKind(uint8_t uKind) const
{
    for (const S_UI_INPUT_EVENT& ev : m_Queue)
        if (ev.uKind == uKind)
            return true;
    return false;
}

bool CUIInput::PopEvent(S_UI_INPUT_EVENT* pEvent)
{
    if (m_Queue.empty())
        return false;
    // A null pointer discards the front event.
    if (pEvent != nullptr)
        *pEvent = m_Queue.front();
    m_Queue.pop_front();
    return true;
}

bool CUIInput::PollKeyboard()
{
    return m_Keyboard.Poll();
}

namespace {
bool IsHandled(const S_UI_INPUT_EVENT& ev) { return (ev.uFlags & uiinput::FLAG_HANDLED) != 0; }
bool HasAction(const S_UI_INPUT_EVENT& ev, int nAction)
{
    // The kind is tested first because the action bytes share a union with the mouse body; the
    // range test keeps a bad action id from reading past the array.
    return CUIInput::IsKeyEvent(ev.uKind) && nAction >= 0 && nAction < uiinput::ACTION_BYTES &&
           ev.key.abActions[nAction] != 0;
}
} // namespace

bool CUIInput::IsActionDown(const S_UI_INPUT_EVENT& ev, int nAction)
{
    return !IsHandled(ev) && (ev.uFlags & uiinput::FLAG_FIRST_PRESS) && HasAction(ev, nAction);
}

bool CUIInput::IsActionPressed(const S_UI_INPUT_EVENT& ev, int nAction)
{
    return !IsHandled(ev) && (ev.uFlags & uiinput::FLAG_PRESSED) && HasAction(ev, nAction);
}

bool CUIInput::IsKeyDown(const S_UI_INPUT_EVENT& ev, int nKeyCode)
{
    return !IsHandled(ev) && (ev.uFlags & uiinput::FLAG_FIRST_PRESS) && IsKeyEvent(ev.uKind) &&
           ev.key.uKeyCode == nKeyCode;
}

bool CUIInput::IsKeyPressed(const S_UI_INPUT_EVENT& ev, int nKeyCode)
{
    return !IsHandled(ev) && (ev.uFlags & uiinput::FLAG_PRESSED) && IsKeyEvent(ev.uKind) &&
           ev.key.uKeyCode == nKeyCode;
}

bool CUIInput::IsShiftDown(const S_UI_INPUT_EVENT& ev) const
{
    // A key message carries the modifiers it was sent with; mouse and tick events fall back on the
    // polled keyboard.
    if (ev.uKind == uiinput::KIND_KEY)
        return (ev.key.uModifiers & 0x2) != 0;
    return m_Keyboard.IsKeyDown(uikeys::CODE_LSHIFT) || m_Keyboard.IsKeyDown(uikeys::CODE_RSHIFT);
}

bool CUIInput::IsCtrlDown(const S_UI_INPUT_EVENT& ev) const
{
    if (ev.uKind == uiinput::KIND_KEY)
        return (ev.key.uModifiers & 0x1) != 0;
    return m_Keyboard.IsKeyDown(uikeys::CODE_LCTRL) || m_Keyboard.IsKeyDown(uikeys::CODE_RCTRL);
}

bool CUIInput::IsNumpadEvent(const S_UI_INPUT_EVENT& ev)
{
    return IsKeyEvent(ev.uKind) && CKeyBindings::IsNumpadKey(ev.key.uKeyCode);
}

void CUIInput::MarkHandled(S_UI_INPUT_EVENT& ev)
{
    ev.uFlags |= uiinput::FLAG_HANDLED;
    // Key code 0 means no key, so there is nothing to release.
    if (ev.uKind == uiinput::KIND_KEY && ev.key.uKeyCode != 0)
        m_Keyboard.ReleaseKey(ev.key.uKeyCode);
}

void CUIInput::ReleaseActionKeys(int nAction)
{
    int nCount = 0;
    const uint8_t* pCodes = GetBindings().GetActionKeyCodes(nAction, &nCount);
    m_Keyboard.ReleaseKeys(pCodes, nCount);
}

// A tick event stands for no single key, so all keys bound to the action are released and the
// event stays unhandled, leaving its other actions readable. A key event is marked handled only if
// it carries the action.
void CUIInput::ConsumeAction(S_UI_INPUT_EVENT& ev, int nAction)
{
    if (ev.uKind == uiinput::KIND_KEY_TICK) {
        ReleaseActionKeys(nAction);
    } else if (ev.uKind == uiinput::KIND_KEY && HasAction(ev, nAction)) {
        MarkHandled(ev);
    }
}

void CUIInput::ReleaseActionKeys(int nCount, const int* pActions)
{
    if (pActions == nullptr)
        return;
    for (int i = 0; i < nCount; ++i)
        ReleaseActionKeys(pActions[i]);
}

bool CUIInput::IsActionHeld(int nAction) const
{
    int nCount = 0;
    const uint8_t* pCodes = GetBindings().GetActionKeyCodes(nAction, &nCount);
    // One active key is enough when several are bound to the action.
    for (int i = 0; pCodes != nullptr && i < nCount; ++i)
        if (m_Keyboard.IsKeyActive(pCodes[i]))
            return true;
    // The pad list is consulted too, but this program reads no pad input.
    float fValue = 0.0f;
    return GetActionPadValue(nAction, &fValue);
}

bool CUIInput::GetActionPadValue(int nAction, float* pfValue) const
{
    (void)nAction;
    if (pfValue != nullptr)
        *pfValue = 0.0f;
    return false;  // no pad input is read
}

void CUIInput::BlockKeysExceptNumpad()
{
    // Numpad keys are passed false rather than skipped, so each key code gets its block state set
    // here.
    for (int nCode = 0; nCode < uikeys::KEY_CODE_COUNT; ++nCode)
        m_Keyboard.Block(nCode, !CKeyBindings::IsNumpadKey(nCode));
}

void CUIInput::SetCursorWarp(int nX, int nY)
{
    // The offsets must be taken before the last position is overwritten, or they would be zero.
    // GetLastX and GetLastY report the target from here on, before the real cursor moves.
    m_nWarpX = nX - m_nLastX;
    m_nWarpY = nY - m_nLastY;
    m_nLastX = nX;
    m_nLastY = nY;
}

void CUIInput::ApplyCursorWarp()
{
    if (m_nWarpX == 0 && m_nWarpY == 0)
        return;
    // The stored position is in client pixels, while SetCursorPos takes screen coordinates.
    POINT pt = {m_nLastX, m_nLastY};
    if (m_hWnd != nullptr && ClientToScreen(m_hWnd, &pt)) {
        SetCursorPos(pt.x, pt.y);
        GetUIServices().SyncCursorPosition();
    }
    // Cleared even if the cursor could not be moved, as left-over offsets would shift every later
    // mouse event.
    m_nWarpX = 0;
    m_nWarpY = 0;
}

void CUIInput::SetCursorEnabled(bool bEnabled)
{
    GetUIServices().SetCursorEnabled(bEnabled);
}

bool CUIInput::CreateDirectInput(HINSTANCE hInstance, HWND hWnd)
{
    ReleaseDirectInput();
    IDirectInput8A* pInput = nullptr;
    if (FAILED(DirectInput8Create(hInstance, 0x800, IID_IDirectInput8A, reinterpret_cast<void**>(&pInput), nullptr)) ||
        pInput == nullptr)
        return false;
    // The keyboard object holds the interface pointer, and ReleaseDirectInput gets it from there.
    // It is stored before Create, so it can still be released after Create fails; Create returns 0
    // on success.
    m_Keyboard.SetDirectInput(pInput);
    m_hWnd = hWnd;
    if (m_Keyboard.Create(pInput, hWnd) != 0) {
        m_Keyboard.Release();
        return false;
    }
    return true;
}

void CUIInput::ReleaseDirectInput()
{
    // The keyboard is released before the interface it was created from. Clearing the pointer
    // afterwards keeps a second call from releasing the interface twice.
    m_Keyboard.Release();
    if (IDirectInput8A* pInput = m_Keyboard.GetDirectInput()) {
        pInput->Release();
        m_Keyboard.SetDirectInput(nullptr);
    }
}
