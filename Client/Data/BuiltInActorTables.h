#pragma once
// Tables compiled into the program: the ground-probe offsets that align an actor to the slope
// of the terrain, and the colour table that character appearance applies to model parts.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

// True when (id AND 0xBF800000) equals 0xA2000000.
bool IsSpecialProbeClass(uint32_t actorId);
const int32_t* GetProbeOffsetsX(uint32_t actorId);
const int32_t* GetProbeOffsetsZ(uint32_t actorId);

// The colours: one table of 45 A colours with a parallel table of 45 B colours (red, green,
// blue as n / 255, alpha 1), read as three palettes. Palette 1 (hair and skin with their shadow
// colours) starts at entry 0, palette 2 (single colours) at entry 12 and palette 3 (with paired
// colours; its entries 13 to 24 repeat 1 to 12) at entry 20. The look's colour channels read
// them with ids from the server: channel 0 through palette 1 with ids 0..44, channel 2 through
// palette 2 with ids 0..32 and channel 1 through palette 3 with ids 0..24, which is as far as
// each palette reaches into the one table.
constexpr int kLookColourCount = 45;
constexpr int kColourPalette1First = 0;
constexpr int kColourPalette2First = 12;
constexpr int kColourPalette3First = 20;
constexpr int kColourPalette1Ids = kLookColourCount - kColourPalette1First;
constexpr int kColourPalette2Ids = kLookColourCount - kColourPalette2First;
constexpr int kColourPalette3Ids = kLookColourCount - kColourPalette3First;

// Copy the colours of an id. An id outside the palette's reach gives the colours a model part
// starts with before any is applied (palette 1: white and white; palette 3: black and white;
// palette 2: black) and false.
bool GetColourPair1(int32_t index, S_VECTOR4& colour, S_VECTOR4& paired);
bool GetColour2(int32_t index, S_VECTOR4& colour);
bool GetColourPair3(int32_t index, S_VECTOR4& colour, S_VECTOR4& paired);
