#pragma once
// The user option block: byte-sized options at fixed positions, the display mode, the key
// words and the controller assignment record. It starts every run from built-in defaults and
// is never stored. Only data: whoever changes the block tells the block's users (the key
// bindings, the resolution option, the device) itself.
#include "Client/Base/DisplaySettings.h"

#include <cstddef>
#include <cstdint>

constexpr int kOptionByteCount = 305;
constexpr int kOptionTableASize = 165;
constexpr int kOptionTableBSize = 140;
constexpr int kKeyWordCount = 180;
constexpr int kPadAssignSize = 792;

// The byte at offset 320 means "full screen" (1) here: every writer of the block (the start-up
// copy of the display settings, the resolution option and the presets) stores "not windowed".
#pragma pack(push, 1)
struct S_USER_OPTIONS {
    uint8_t OptionBytes[kOptionByteCount];  // +0    tables A (0..164) and B (165..304)
    uint8_t Reserved305[3];                 // +305  not touched
    int32_t DisplayHeight;                  // +308
    int32_t DisplayWidth;                   // +312
    int32_t DisplayFormat;                  // +316  Direct3D format number
    uint8_t FullScreen;                     // +320  written as a 32-bit 1 at reset, read as a byte
    uint8_t FullScreenHigh[3];              // +321  the upper bytes of that 32-bit write
    uint32_t KeyWords1[kKeyWordCount];      // +324
    uint32_t KeyWords2[kKeyWordCount];      // +1044
    uint8_t PadAssign[kPadAssignSize];      // +1764
};
#pragma pack(pop)
static_assert(sizeof(S_USER_OPTIONS) == 2556, "the user option block is 2556 bytes");
static_assert(offsetof(S_USER_OPTIONS, FullScreen) == 320, "full-screen flag at 320");
static_assert(offsetof(S_USER_OPTIONS, PadAssign) == 1764, "pad assignment at 1764");

extern S_USER_OPTIONS g_UserOptions;
// 1 once the display fields have been taken from the current display settings (InitDisplayOptions).
extern int32_t g_nOptionsReady;

void SeedRandom();
// The built-in defaults. The key bindings keep their own defaults: the caller resets them too.
void ResetUserOptions();
// The built-in default of option byte `index` (0 outside 0..304).
uint8_t GetDefaultOptionByte(int index);
// Takes the display fields from the current display settings (when given), then sets the
// start-up switches.
void InitDisplayOptions(const CDisplaySettings* current);

// The actor display range of option byte 170: 30..500.
uint32_t ComputeActorRange(uint8_t value);
// The range of the current option byte 170, handed to the range sink as well.
uint32_t ApplyActorRangeOption();
// Where ApplyActorRangeOption hands the range (the actor task's draw cap, installed at game
// set-up); null hands it nowhere.
using ActorRangeSink = void (*)(uint32_t range);
void SetActorRangeSink(ActorRangeSink sink);

int MapGraphicsOptionA();
int MapGraphicsOptionB();
// Switch value 2 gives level 0, 1 gives 1, anything else 2.
int MapLoadLevel(int switchValue);

