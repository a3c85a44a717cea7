#pragma once
// One queued mouse or key event of the user interface.
#include <cstdint>

namespace uiinput {
// Event kinds.
constexpr uint8_t KIND_MOVE = 0;
constexpr uint8_t KIND_POSITION = 1;
constexpr uint8_t KIND_LEFT_DOWN = 2;
constexpr uint8_t KIND_LEFT_UP = 3;
constexpr uint8_t KIND_LEFT_DOUBLE = 4;
constexpr uint8_t KIND_RIGHT_DOWN = 5;
constexpr uint8_t KIND_RIGHT_UP = 6;
constexpr uint8_t KIND_RIGHT_DOUBLE = 7;
constexpr uint8_t KIND_MIDDLE_DOWN = 8;
constexpr uint8_t KIND_MIDDLE_UP = 9;
constexpr uint8_t KIND_MIDDLE_DOUBLE = 10;
constexpr uint8_t KIND_WHEEL = 11;
constexpr uint8_t KIND_KEY = 14;
constexpr uint8_t KIND_KEY_TICK = 15;

// Event flags.
constexpr uint8_t FLAG_FIRST_PRESS = 0x01;
constexpr uint8_t FLAG_PRESSED = 0x04;
constexpr uint8_t FLAG_RELEASED = 0x08;
constexpr uint8_t FLAG_IME = 0x10;
constexpr uint8_t FLAG_HANDLED = 0x40;
constexpr uint8_t FLAG_MARKED = 0x80;  // read by edit boxes, never set here

// Buttons word of a mouse event.
constexpr uint16_t BUTTON_CTRL = 0x01;
constexpr uint16_t BUTTON_SHIFT = 0x02;
constexpr uint16_t BUTTON_LEFT_HELD = 0x04;
constexpr uint16_t BUTTON_RIGHT_HELD = 0x08;
constexpr uint16_t BUTTON_MIDDLE_HELD = 0x10;

constexpr int ACTION_BYTES = 180;
} // namespace uiinput

struct S_UI_MOUSE_BODY {
    uint16_t uButtons;  // Ctrl bit 0, Shift bit 1; moves add the held buttons as bits 2..4
    int32_t nX;         // client pixels
    int32_t nY;
    int32_t nWheel;     // notches, positive away from the user
};

struct S_UI_KEY_BODY {
    uint8_t abActions[uiinput::ACTION_BYTES];  // non-zero: the key combination triggers action id i
    uint8_t uModifiers;                        // bit 0 Ctrl, bit 1 Shift, bit 2 Alt
    uint8_t uVirtualKey;
    uint8_t uKeyCode;                          // internal key code 1..144, 0 none
    uint16_t uChar;                            // UTF-16 unit, 0 none
};

struct S_UI_INPUT_EVENT {
    uint8_t uKind;
    uint8_t uFlags;
    union {
        S_UI_MOUSE_BODY mouse;
        S_UI_KEY_BODY key;
    };
};
