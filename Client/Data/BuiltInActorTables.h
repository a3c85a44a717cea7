#pragma once
// Tables compiled into the program: the ground-probe offsets that align an actor to the slope
// of the terrain, and three colour palettes that character appearance applies to model parts.
#include <cstdint>

// True when (id AND 0xBF800000) equals 0xA2000000.
bool IsSpecialProbeClass(uint32_t actorId);
const int32_t* GetProbeOffsetsX(uint32_t actorId);
const int32_t* GetProbeOffsetsZ(uint32_t actorId);

// Red, green, blue, alpha.
struct S_COLOUR4 {
    float r, g, b, a;
};

constexpr int kColourTable1Size = 12;
constexpr int kColourTable2Size = 8;
constexpr int kColourTable3Size = 25;

// Copy an entry; false (outputs untouched) for an index outside the table.
bool GetColourPair1(int index, S_COLOUR4& colour, S_COLOUR4& paired);
bool GetColour2(int index, S_COLOUR4& colour);
bool GetColourPair3(int index, S_COLOUR4& colour, S_COLOUR4& paired);
