/*
 * Holds fixed tables and answers lookups in them: probe offsets chosen by actor id, and colours
 * chosen by a palette and an index. The three colour getters share one table. Each adds its
 * palette's first entry to the index, after InReach has accepted it, and lets Colour convert the
 * bytes. A refused index still fills the outputs with a fixed colour, so they are set whatever is
 * returned.
 */
#include "Client/Data/BuiltInActorTables.h"

namespace {

// Read at the same index, the X and Z arrays give the four corners of a rectangle, so their order
// must match.
constexpr int32_t kProbeXSpecial[4] = {-300000, 300000, -300000, 300000};
constexpr int32_t kProbeXOther[4] = {-400000, 400000, -400000, 400000};
constexpr int32_t kProbeZSpecial[4] = {350000, 350000, -475000, -475000};
constexpr int32_t kProbeZOther[4] = {425000, 425000, -425000, -425000};

// Red, green, blue of A and of B; entries 33 to 44 repeat entries 21 to 32.
constexpr uint8_t kColours[kLookColourCount][6] = {
    {0, 255, 0, 0, 255, 0},         // 0
    {230, 205, 175, 46, 40, 37},    // 1
    {230, 200, 160, 69, 62, 53},    // 2
    {230, 190, 155, 92, 79, 69},    // 3
    {230, 190, 145, 115, 95, 75},   // 4
    {220, 170, 130, 132, 101, 81},  // 5
    {220, 170, 120, 154, 122, 86},  // 6
    {210, 150, 105, 168, 127, 94},  // 7
    {190, 140, 90, 190, 137, 84},   // 8
    {180, 120, 80, 216, 143, 95},   // 9
    {145, 100, 60, 217, 150, 105},  // 10
    {130, 90, 55, 0, 0, 0},         // 11
    {120, 65, 30, 0, 0, 0},         // 12
    {60, 65, 70, 0, 0, 0},          // 13
    {100, 85, 70, 0, 0, 0},         // 14
    {150, 100, 70, 0, 0, 0},        // 15
    {145, 110, 120, 0, 0, 0},       // 16
    {190, 160, 125, 0, 0, 0},       // 17
    {170, 210, 255, 0, 0, 0},       // 18
    {165, 210, 195, 0, 0, 0},       // 19
    {200, 210, 205, 0, 0, 0},       // 20
    {65, 65, 65, 255, 230, 230},    // 21
    {65, 75, 75, 225, 255, 255},    // 22
    {95, 75, 65, 255, 200, 175},    // 23
    {110, 90, 65, 255, 182, 104},   // 24
    {145, 95, 65, 255, 166, 114},   // 25
    {160, 115, 65, 255, 187, 119},  // 26
    {135, 65, 20, 255, 196, 144},   // 27
    {210, 95, 45, 255, 220, 205},   // 28
    {210, 155, 70, 255, 235, 205},  // 29
    {170, 70, 55, 255, 207, 205},   // 30
    {220, 190, 125, 100, 94, 80},   // 31
    {225, 225, 200, 140, 140, 112}, // 32
    {65, 65, 65, 255, 230, 230},    // 33
    {65, 75, 75, 225, 255, 255},    // 34
    {95, 75, 65, 255, 200, 175},    // 35
    {110, 90, 65, 255, 182, 104},   // 36
    {145, 95, 65, 255, 166, 114},   // 37
    {160, 115, 65, 255, 187, 119},  // 38
    {135, 65, 20, 255, 196, 144},   // 39
    {210, 95, 45, 255, 220, 205},   // 40
    {210, 155, 70, 255, 235, 205},  // 41
    {170, 70, 55, 255, 207, 205},   // 42
    {220, 190, 125, 100, 94, 80},   // 43
    {225, 225, 200, 140, 140, 112}, // 44
};

constexpr S_VECTOR4 kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr S_VECTOR4 kBlack = {0.0f, 0.0f, 0.0f, 1.0f};

// which is 0 for the first three bytes and 1 for the last three. Entry 24 with which 1 is 255,
// 182, 104 and gives about (1, 0.714, 0.408) with alpha 1. Nothing is checked here, so callers
// must test the index with InReach first.
S_VECTOR4 Colour(int32_t entry, int which)
{
    const uint8_t* c = kColours[entry] + 3 * which;
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
}

// The ids come with equipment from the server: an id is taken only as far as its palette
// reaches into the table.
bool InReach(int32_t index, int32_t first)
{
    // Subtracting first from the count, instead of adding it to index, keeps a huge index from
    // overflowing.
    return index >= 0 && index < kLookColourCount - first;
}

} // namespace

bool IsSpecialProbeClass(uint32_t actorId)
{
    // The mask ignores bit 30 and the low 23 bits. 0xA2000005 and 0xE2000005 both match, while
    // 0xA2800000 does not, because bit 23 is compared.
    return (actorId & 0xBF800000u) == 0xA2000000u;
}

const int32_t* GetProbeOffsetsX(uint32_t actorId)
{
    return IsSpecialProbeClass(actorId) ? kProbeXSpecial : kProbeXOther;
}

const int32_t* GetProbeOffsetsZ(uint32_t actorId)
{
    return IsSpecialProbeClass(actorId) ? kProbeZSpecial : kProbeZOther;
}

bool GetColourPair1(int32_t index, S_VECTOR4& colour, S_VECTOR4& paired)
{
    if (!InReach(index, kColourPalette1First)) {
        // Both colours fall back to white here, unlike the other two getters, which fall back to
        // black for the main colour.
        colour = kWhite;
        paired = kWhite;
        return false;
    }
    colour = Colour(kColourPalette1First + index, 0);
    paired = Colour(kColourPalette1First + index, 1);
    return true;
}

// Returns only the first colour of the entry; the second three bytes are not used for this
// palette.
bool GetColour2(int32_t index, S_VECTOR4& colour)
{
    if (!InReach(index, kColourPalette2First)) {
        colour = kBlack;
        return false;
    }
    colour = Colour(kColourPalette2First + index, 0);
    return true;
}

bool GetColourPair3(int32_t index, S_VECTOR4& colour, S_VECTOR4& paired)
{
    if (!InReach(index, kColourPalette3First)) {
        // The fallback is mixed, black for the main colour and white for the paired one.
        colour = kBlack;
        paired = kWhite;
        return false;
    }
    colour = Colour(kColourPalette3First + index, 0);
    paired = Colour(kColourPalette3First + index, 1);
    return true;
}
