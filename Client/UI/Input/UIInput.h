#pragma once
// The queue between the main window and the user interface: the window pushes every mouse and
// key message as an event, the UI manager pops and routes them once per frame. Key events carry
// the set of actions their key combination triggers, so handlers ask for actions, not keys.
#include "Client/UI/Input/UIInputEvent.h"
#include "Client/UI/Input/UIKeyboard.h"

#include <windows.h>

#include <cstdint>
#include <list>

class CKeyBindings;

class CUIInput {
public:
    // The bindings that give each key event its actions; null uses the program's own.
    explicit CUIInput(CKeyBindings* pBindings = nullptr);
    ~CUIInput();
    CUIInput(const CUIInput&) = delete;
    CUIInput& operator=(const CUIInput&) = delete;

    // Filling the queue (the main window).
    void PushMouseEvent(uint8_t uKind, uint16_t uButtons, int nX, int nY, int nWheel);
    bool OnKeyMessage(UINT uMessage, int nVirtualKey, uint16_t uChar, bool bExtended, bool bPreviousDown,
                      bool bCtrl, bool bShift, bool bAlt, bool bThroughIme);
    void PushKeyEvent(uint8_t uKind, uint8_t uFlags, int nVirtualKey, int nKeyCode, uint16_t uChar, uint8_t uModifiers);
    void PushPositionEvent();

    // Draining (the UI manager).
    bool HasEventKind(uint8_t uKind) const;
    bool PopEvent(S_UI_INPUT_EVENT* pEvent);
    int GetEventCount() const { return static_cast<int>(m_Queue.size()); }
    bool PollKeyboard();

    // Tests on an event.
    static bool IsActionDown(const S_UI_INPUT_EVENT& ev, int nAction);
    static bool IsActionPressed(const S_UI_INPUT_EVENT& ev, int nAction);
    static bool IsKeyDown(const S_UI_INPUT_EVENT& ev, int nKeyCode);
    static bool IsKeyPressed(const S_UI_INPUT_EVENT& ev, int nKeyCode);
    bool IsShiftDown(const S_UI_INPUT_EVENT& ev) const;
    bool IsCtrlDown(const S_UI_INPUT_EVENT& ev) const;
    static bool IsMouseEvent(uint8_t uKind) { return uKind < 13; }
    static bool IsKeyEvent(uint8_t uKind) { return uKind == uiinput::KIND_KEY || uKind == uiinput::KIND_KEY_TICK; }
    static bool IsFirstPress(const S_UI_INPUT_EVENT& ev) { return (ev.uFlags & uiinput::FLAG_FIRST_PRESS) != 0; }
    static bool IsRelease(const S_UI_INPUT_EVENT& ev) { return (ev.uFlags & uiinput::FLAG_RELEASED) != 0; }
    static bool IsImeKey(const S_UI_INPUT_EVENT& ev) { return (ev.uFlags & uiinput::FLAG_IME) != 0; }
    static bool IsMarked(const S_UI_INPUT_EVENT& ev) { return (ev.uFlags & uiinput::FLAG_MARKED) != 0; }
    static bool IsNumpadEvent(const S_UI_INPUT_EVENT& ev);

    // Consuming.
    void MarkHandled(S_UI_INPUT_EVENT& ev);
    void ConsumeAction(S_UI_INPUT_EVENT& ev, int nAction);
    void ReleaseActionKeys(int nCount, const int* pActions);

    // Continuous actions from the DirectInput state.
    bool IsActionHeld(int nAction) const;
    bool GetActionPadValue(int nAction, float* pfValue) const;
    void BlockKeysExceptNumpad();
    void BlockAllKeys() { m_Keyboard.BlockAll(); }
    void UnblockAllKeys() { m_Keyboard.UnblockAll(); }

    // Cursor position and warp.
    void SetCursorWarp(int nX, int nY);
    void ApplyCursorWarp();
    void SetCursorEnabled(bool bEnabled);
    int GetLastX() const { return m_nLastX; }
    int GetLastY() const { return m_nLastY; }

    // DirectInput.
    bool CreateDirectInput(HINSTANCE hInstance, HWND hWnd);
    void ReleaseDirectInput();

    CUIKeyboard& GetKeyboard() { return m_Keyboard; }
    const CUIKeyboard& GetKeyboard() const { return m_Keyboard; }
    CKeyBindings& GetBindings() const;

private:
    void ReleaseActionKeys(int nAction);

    CKeyBindings* m_pBindings;
    std::list<S_UI_INPUT_EVENT> m_Queue;
    int32_t m_nLastX = 0;
    int32_t m_nLastY = 0;
    int32_t m_nWarpX = 0;
    int32_t m_nWarpY = 0;
    HWND m_hWnd = nullptr;
    CUIKeyboard m_Keyboard;
};

// The program's one input queue.
extern CUIInput g_UIInput;
