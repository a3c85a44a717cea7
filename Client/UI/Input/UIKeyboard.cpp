/*
 * Reads the keyboard through a DirectInput device into a 256-byte array indexed by scan code, and
 * answers queries made in internal key codes 1 to 144. The table translates a code to its scan
 * code for state queries, while the constructor inverts its virtual-key columns into two arrays
 * for the opposite direction. Create has to succeed before Poll can deliver anything. With a
 * device, each Poll overwrites the state, so edits by ReleaseKey and SetKeyDown last only until
 * the next one. Block flags live in their own array, which polling leaves alone.
 */
#include "Client/UI/Input/UIKeyboard.h"

#ifndef DIRECTINPUT_VERSION
// Has to be defined before dinput.h is included, because that header picks its interface version
// from this macro.
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <dinput.h>

#include <cstring>

namespace {
// Key codes run without gaps but scan codes do not: the two agree up to 83, then code 84 is scan
// code 86. Code 107, for example, is scan code 157 and the extended virtual key 0x11.
struct S_KEY_CODE_ROW {
    uint8_t uScan;       // DirectInput scan code
    uint8_t uVk;         // virtual key, 0 none
    uint8_t uExtended;   // 1: uVk is an extended key
    uint8_t uVk2;        // second, non-extended virtual key, 0 none
};

// Internal key code n is row n - 1; the number after each row is its key code.
const S_KEY_CODE_ROW s_aKeyCodes[144] = {
    {1, 0x1B, 0, 0}, // 1
    {2, 0x31, 0, 0}, // 2
    {3, 0x32, 0, 0}, // 3
    {4, 0x33, 0, 0}, // 4
    {5, 0x34, 0, 0}, // 5
    {6, 0x35, 0, 0}, // 6
    {7, 0x36, 0, 0}, // 7
    {8, 0x37, 0, 0}, // 8
    {9, 0x38, 0, 0}, // 9
    {10, 0x39, 0, 0}, // 10
    {11, 0x30, 0, 0}, // 11
    {12, 0xBD, 0, 0}, // 12
    {13, 0xBB, 0, 0}, // 13
    {14, 0x08, 0, 0}, // 14
    {15, 0x09, 0, 0}, // 15
    {16, 0x51, 0, 0}, // 16
    {17, 0x57, 0, 0}, // 17
    {18, 0x45, 0, 0}, // 18
    {19, 0x52, 0, 0}, // 19
    {20, 0x54, 0, 0}, // 20
    {21, 0x59, 0, 0}, // 21
    {22, 0x55, 0, 0}, // 22
    {23, 0x49, 0, 0}, // 23
    {24, 0x4F, 0, 0}, // 24
    {25, 0x50, 0, 0}, // 25
    {26, 0xDB, 0, 0}, // 26
    {27, 0xDD, 0, 0}, // 27
    {28, 0x0D, 0, 0}, // 28
    {29, 0x11, 0, 0}, // 29
    {30, 0x41, 0, 0}, // 30
    {31, 0x53, 0, 0}, // 31
    {32, 0x44, 0, 0}, // 32
    {33, 0x46, 0, 0}, // 33
    {34, 0x47, 0, 0}, // 34
    {35, 0x48, 0, 0}, // 35
    {36, 0x4A, 0, 0}, // 36
    {37, 0x4B, 0, 0}, // 37
    {38, 0x4C, 0, 0}, // 38
    {39, 0xBA, 0, 0}, // 39
    {40, 0xDE, 0, 0}, // 40
    {41, 0xC0, 0, 0}, // 41
    {42, 0x10, 0, 0}, // 42
    {43, 0xDC, 0, 0}, // 43
    {44, 0x5A, 0, 0}, // 44
    {45, 0x58, 0, 0}, // 45
    {46, 0x43, 0, 0}, // 46
    {47, 0x56, 0, 0}, // 47
    {48, 0x42, 0, 0}, // 48
    {49, 0x4E, 0, 0}, // 49
    {50, 0x4D, 0, 0}, // 50
    {51, 0xBC, 0, 0}, // 51
    {52, 0xBE, 0, 0}, // 52
    {53, 0xBF, 0, 0}, // 53
    {54, 0x10, 0, 0}, // 54
    {55, 0x6A, 0, 0}, // 55
    {56, 0x12, 0, 0}, // 56
    {57, 0x20, 0, 0}, // 57
    {58, 0x14, 0, 0}, // 58
    {59, 0x70, 0, 0}, // 59
    {60, 0x71, 0, 0}, // 60
    {61, 0x72, 0, 0}, // 61
    {62, 0x73, 0, 0}, // 62
    {63, 0x74, 0, 0}, // 63
    {64, 0x75, 0, 0}, // 64
    {65, 0x76, 0, 0}, // 65
    {66, 0x77, 0, 0}, // 66
    {67, 0x78, 0, 0}, // 67
    {68, 0x79, 0, 0}, // 68
    {69, 0x90, 1, 0x90}, // 69
    {70, 0x91, 0, 0}, // 70
    {71, 0x67, 0, 0x24}, // 71
    {72, 0x68, 0, 0x26}, // 72
    {73, 0x69, 0, 0x21}, // 73
    {74, 0x6D, 0, 0}, // 74
    {75, 0x64, 0, 0x25}, // 75
    {76, 0x65, 0, 0x0C}, // 76
    {77, 0x66, 0, 0x27}, // 77
    {78, 0x6B, 0, 0}, // 78
    {79, 0x61, 0, 0x23}, // 79
    {80, 0x62, 0, 0x28}, // 80
    {81, 0x63, 0, 0x22}, // 81
    {82, 0x60, 0, 0x2D}, // 82
    {83, 0x6E, 0, 0x2E}, // 83
    {86, 0xE2, 0, 0}, // 84
    {87, 0x7A, 0, 0}, // 85
    {88, 0x7B, 0, 0}, // 86
    {100, 0x7C, 0, 0}, // 87
    {101, 0x7D, 0, 0}, // 88
    {102, 0x7E, 0, 0}, // 89
    {112, 0x15, 0, 0}, // 90
    {115, 0, 0, 0}, // 91
    {121, 0x1C, 0, 0}, // 92
    {123, 0x1D, 0, 0}, // 93
    {125, 0, 0, 0}, // 94
    {126, 0, 0, 0}, // 95
    {141, 0, 0, 0}, // 96
    {144, 0, 0, 0}, // 97
    {145, 0, 0, 0}, // 98
    {146, 0, 0, 0}, // 99
    {147, 0, 0, 0}, // 100
    {148, 0x19, 0, 0}, // 101
    {149, 0, 0, 0}, // 102
    {150, 0, 0, 0}, // 103
    {151, 0, 0, 0}, // 104
    {153, 0, 0, 0}, // 105
    {156, 0x0D, 1, 0}, // 106
    {157, 0x11, 1, 0}, // 107
    {160, 0, 0, 0}, // 108
    {161, 0, 0, 0}, // 109
    {162, 0, 0, 0}, // 110
    {164, 0, 0, 0}, // 111
    {174, 0, 0, 0}, // 112
    {176, 0, 0, 0}, // 113
    {178, 0, 0, 0}, // 114
    {179, 0, 0, 0}, // 115
    {181, 0x6F, 1, 0}, // 116
    {183, 0x2C, 1, 0}, // 117
    {184, 0x12, 1, 0}, // 118
    {197, 0x13, 0, 0}, // 119
    {199, 0x24, 1, 0}, // 120
    {200, 0x26, 1, 0}, // 121
    {201, 0x21, 1, 0}, // 122
    {203, 0x25, 1, 0}, // 123
    {205, 0x27, 1, 0}, // 124
    {207, 0x23, 1, 0}, // 125
    {208, 0x28, 1, 0}, // 126
    {209, 0x22, 1, 0}, // 127
    {210, 0x2D, 1, 0}, // 128
    {211, 0x2E, 1, 0}, // 129
    {219, 0x5B, 1, 0}, // 130
    {220, 0x5C, 1, 0}, // 131
    {221, 0x5D, 0, 0}, // 132
    {222, 0, 0, 0}, // 133
    {223, 0, 0, 0}, // 134
    {227, 0, 0, 0}, // 135
    {229, 0, 0, 0}, // 136
    {230, 0, 0, 0}, // 137
    {231, 0, 0, 0}, // 138
    {232, 0, 0, 0}, // 139
    {233, 0, 0, 0}, // 140
    {234, 0, 0, 0}, // 141
    {235, 0, 0, 0}, // 142
    {236, 0, 0, 0}, // 143
    {237, 0, 0, 0}, // 144
};
} // namespace

// Returns 0 for a code outside the table. No row has scan code 0, so callers can use 0 as "no such
// key" and need no range check of their own.
int uikeys::ScanCodeOf(int nCode)
{
    if (nCode < 1 || nCode > 144)
        return 0;
    // Code 84 reads index 83 and yields 86.
    return s_aKeyCodes[nCode - 1].uScan;
}

CUIKeyboard::CUIKeyboard()
{
    // The arrays have no initialisers in the class, so they hold garbage until cleared here. In
    // the two maps 0 means "no key code", which works because codes start at 1.
    std::memset(m_abState, 0, sizeof(m_abState));
    std::memset(m_anBlocked, 0, sizeof(m_anBlocked));
    std::memset(m_abNormalMap, 0, sizeof(m_abNormalMap));
    std::memset(m_abExtendedMap, 0, sizeof(m_abExtendedMap));
    // Ascending order, so that when two codes share a virtual key the higher code wins.
    for (int nCode = 1; nCode <= 144; ++nCode) {
        const S_KEY_CODE_ROW& row = s_aKeyCodes[nCode - 1];
        // Virtual key 0x10 belongs to codes 42 and 54, both non-extended, so the normal map ends
        // up with 54.
        if (row.uVk != 0) {
            if (row.uExtended)
                m_abExtendedMap[row.uVk] = static_cast<uint8_t>(nCode);
            else
                m_abNormalMap[row.uVk] = static_cast<uint8_t>(nCode);
        }
        // The second virtual key always goes into the normal map. Row 71 puts 0x67 and 0x24 there,
        // while the extended 0x24 leads to code 120. Row 69 lists 0x90 twice so that both maps
        // return 69.
        if (row.uVk2 != 0)
            m_abNormalMap[row.uVk2] = static_cast<uint8_t>(nCode);
    }
}

CUIKeyboard::~CUIKeyboard()
{
    // The device belongs to DirectInput, which may already be gone at static destruction;
    // ReleaseDirectInput is the orderly way out.
}

// Builds the device in DirectInput's order: create, cooperative level, data format, acquire. It
// does not store pInput; SetDirectInput does that separately.
HRESULT CUIKeyboard::Create(IDirectInput8A* pInput, HWND hWnd)
{
    // Drops a device left from an earlier call, which would otherwise leak when m_pDevice is
    // overwritten. This also happens when pInput turns out to be null.
    Release();
    if (pInput == nullptr)
        return E_POINTER;
    HRESULT hr = pInput->CreateDevice(GUID_SysKeyboard, &m_pDevice, nullptr);
    if (FAILED(hr)) {
        // HasDevice and Poll test this pointer, so it must be null after a failure.
        m_pDevice = nullptr;
        return hr;
    }
    // Foreground means keys are delivered only while hWnd is the active window; non-exclusive
    // leaves the keyboard usable by other programs.
    hr = m_pDevice->SetCooperativeLevel(hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    if (hr == E_NOTIMPL) {
        Release();
        return hr;
    }
    // This format reports one byte per scan code, 256 in all, which is why m_abState has that
    // size. DirectInput refuses to acquire a device that has no data format.
    hr = m_pDevice->SetDataFormat(&c_dfDIKeyboard);
    if (FAILED(hr)) {
        Release();
        return hr;
    }
    // Acquiring fails while the window is in the background; Poll acquires again then.
    m_pDevice->Acquire();
    return 0;
}

// Returns true only if this call read a fresh state. After a failed read it tries to acquire the
// device again but still returns false, so real keys show up at the next Poll at the earliest.
bool CUIKeyboard::Poll()
{
    if (m_pDevice == nullptr) {
        // Any negative HRESULT counts as a failure. The state is not cleared on this path, so keys
        // set through SetKeyDown stay down when there is no device.
        m_hrLastPoll = -1;
        return false;
    }
    std::memset(m_abState, 0, sizeof(m_abState));
    m_hrLastPoll = m_pDevice->GetDeviceState(sizeof(m_abState), m_abState);
    if (SUCCEEDED(m_hrLastPoll))
        return true;
    // Clears whatever the failed read left behind, so that no key seems held while the device is
    // lost.
    std::memset(m_abState, 0, sizeof(m_abState));
    HRESULT hr = m_pDevice->Acquire();
    // Repeats only while the device reports lost input, and at most 1000 times, so a device that
    // stays lost cannot hang the frame. Success or a different error ends the loop at once.
    for (int i = 0; i < 1000 && hr == DIERR_INPUTLOST; ++i)
        hr = m_pDevice->Acquire();
    return false;
}

// Can be called repeatedly, since the pointer is null after the first call. The key state keeps
// its last contents.
void CUIKeyboard::Release()
{
    if (m_pDevice == nullptr)
        return;
    // The device is unacquired while the pointer is still valid, before the reference is given up.
    m_pDevice->Unacquire();
    m_pDevice->Release();
    m_pDevice = nullptr;
}

// Returns 0 when the virtual key has no code or lies outside 0 to 255. The extended flag separates
// keys that share a virtual key: 0x0D gives 28 without it and 106 with it.
int CUIKeyboard::MapVirtualKey(bool bExtended, int nVirtualKey) const
{
    if (nVirtualKey < 0 || nVirtualKey > 255)
        return 0;
    return bExtended ? m_abExtendedMap[nVirtualKey] : m_abNormalMap[nVirtualKey];
}

bool CUIKeyboard::IsKeyDown(int nCode) const
{
    const int nScan = uikeys::ScanCodeOf(nCode);
    // DirectInput marks a held key with the high bit of its byte, so only 0x80 is tested.
    return nScan != 0 && (m_abState[nScan] & 0x80) != 0;
}

bool CUIKeyboard::IsKeyActive(int nCode) const
{
    // IsKeyDown must come first: it is false for codes outside 1 to 144, which keeps the index
    // into m_anBlocked in range.
    return IsKeyDown(nCode) && m_anBlocked[nCode] == 0;
}

// Makes a key read as up until the next Poll; if it is still physically held, that Poll reports it
// down again. Use Block for a lasting effect.
void CUIKeyboard::ReleaseKey(int nCode)
{
    const int nScan = uikeys::ScanCodeOf(nCode);
    if (nScan != 0)
        m_abState[nScan] = 0;
}

// A null array or a count of zero or less does nothing, and codes without a table row are skipped
// by ReleaseKey.
void CUIKeyboard::ReleaseKeys(const uint8_t* pCodes, int nCount)
{
    if (pCodes == nullptr)
        return;
    for (int i = 0; i < nCount; ++i)
        ReleaseKey(pCodes[i]);
}

// Affects IsKeyActive only; IsKeyDown still reports a blocked key. The flag stays until it is
// changed by this method, BlockAll or UnblockAll.
void CUIKeyboard::Block(int nCode, bool bBlocked)
{
    if (nCode >= 0 && nCode < uikeys::KEY_CODE_COUNT)
        m_anBlocked[nCode] = bBlocked ? 1 : 0;
}

void CUIKeyboard::BlockAll()
{
    for (int& n : m_anBlocked)
        n = 1;
}

void CUIKeyboard::UnblockAll()
{
    for (int& n : m_anBlocked)
        n = 0;
}

void CUIKeyboard::SetKeyDown(int nCode, bool bDown)
{
    const int nScan = uikeys::ScanCodeOf(nCode);
    // Writes the same bit DirectInput uses, so IsKeyDown cannot tell the difference.
    if (nScan != 0)
        m_abState[nScan] = bDown ? 0x80 : 0;
}
