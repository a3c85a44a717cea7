#pragma once
// The DirectInput 8 keyboard: its state is polled once per frame for the game's continuous
// actions; it also maps Windows virtual keys to the program's internal key codes.
#include <windows.h>

#include <cstdint>

struct IDirectInput8A;
struct IDirectInputDevice8A;

namespace uikeys {
constexpr int KEY_CODE_COUNT = 145;  // internal codes 1..144, 0 unused
constexpr int CODE_LCTRL = 29;
constexpr int CODE_LSHIFT = 42;
constexpr int CODE_RSHIFT = 54;
constexpr int CODE_RCTRL = 107;
// The DirectInput scan code of an internal key code; 0 for codes out of range.
int ScanCodeOf(int nCode);
} // namespace uikeys

class CUIKeyboard {
public:
    CUIKeyboard();
    ~CUIKeyboard();
    CUIKeyboard(const CUIKeyboard&) = delete;
    CUIKeyboard& operator=(const CUIKeyboard&) = delete;

    static uint8_t MakeModifiers(bool bCtrl, bool bShift, bool bAlt)
    {
        return static_cast<uint8_t>((bShift ? (bCtrl ? 3 : 2) : (bCtrl ? 1 : 0)) | (bAlt ? 4 : 0));
    }

    // 0 on success, else the failing DirectInput result.
    HRESULT Create(IDirectInput8A* pInput, HWND hWnd);
    bool Poll();
    void Release();
    bool HasDevice() const { return m_pDevice != nullptr; }
    // The DirectInput object the device was created from (owned by the input queue's create/release).
    IDirectInput8A* GetDirectInput() const { return m_pInput; }
    void SetDirectInput(IDirectInput8A* pInput) { m_pInput = pInput; }
    HRESULT GetLastPollResult() const { return m_hrLastPoll; }

    int MapVirtualKey(bool bExtended, int nVirtualKey) const;

    // The key is down in the last polled state.
    bool IsKeyDown(int nCode) const;
    // The key is down and not blocked.
    bool IsKeyActive(int nCode) const;
    void ReleaseKey(int nCode);
    void ReleaseKeys(const uint8_t* pCodes, int nCount);
    void Block(int nCode, bool bBlocked);
    void BlockAll();
    void UnblockAll();
    // Sets a key in the state as if the last poll had read it (used where no device is polled).
    void SetKeyDown(int nCode, bool bDown);

private:
    uint8_t m_abState[256];
    int32_t m_anBlocked[uikeys::KEY_CODE_COUNT];
    uint8_t m_abNormalMap[256];
    uint8_t m_abExtendedMap[256];
    IDirectInputDevice8A* m_pDevice = nullptr;
    HRESULT m_hrLastPoll = 0;
    IDirectInput8A* m_pInput = nullptr;
};
