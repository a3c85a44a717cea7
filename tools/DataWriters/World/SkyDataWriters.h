#pragma once
// Writers of the sky's data files: the environment table ("SZF " 0x020B0000 | n, 45188 bytes),
// the moon day table (0x0404000D, 360 records of 1256 bytes) and the star points (0x0404000C).
// Every field goes at the offset the format gives, counted from the start of the file.
#include "tools/DataWriters/DataFileWriters.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h" // FloatBits

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

// The whole environment table. Items are 32-bit: colours 0xAARRGGBB, floats as floats.
struct S_ENV_TABLE_DESC {
    std::uint32_t nWord = 0;                                                 // file +8
    // Eight-slot groups G0..G19: [group][slot][hour] raw items (floats through FloatBits).
    std::array<std::array<std::array<std::uint32_t, 24>, 8>, 20> groups{};
    std::array<std::uint8_t, 76> unread13056{};                              // payload +13056
    std::array<std::array<float, 24>, 56> lightPathRows{};                  // payload +15436
    struct S_GRADIENT {
        std::uint32_t anHours[12][2] = {};
        std::uint32_t anColours[12][4] = {};
    };
    std::array<S_GRADIENT, 7> gradients{};                                   // payload +20812
    std::uint32_t nUnread22828 = 0;
    std::array<std::array<float, 7>, 4> weatherRows{};                       // [row][weather index]
    // Seven-slot groups, [weather index][...]: S0, S1, S3, S4, S6 hourly items; S2 506 floats;
    // S5 168 floats.
    std::array<std::array<std::uint32_t, 24>, 7> s0{}, s1{}, s3{}, s4{}, s6{};
    std::array<std::array<float, 506>, 7> s2{};
    std::array<std::array<float, 168>, 7> s5{};
};
Bytes BuildEnvironmentTable(const S_ENV_TABLE_DESC& desc);

// One day of the moon table.
struct S_MOON_DAY_DESC {
    std::int16_t nTexture = 0;
    std::array<std::array<float, 3>, 96> path{};
    std::array<std::uint8_t, 96> alpha{};
    float fAngle = 0.0f;
};
// Writes exactly the records given (360 make a valid table).
Bytes BuildMoonTable(const std::vector<S_MOON_DAY_DESC>& days);

// One star: position, point size, colour (0xAABBGGRR), four floats of per-star data.
struct S_STAR_DESC {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float fSize = 1.0f;
    std::uint32_t nColour = 0xFFFFFFFFu;
    std::array<float, 4> data{};
};
// The count word, then the stars; countWord overrides the written count when not negative.
Bytes BuildStarPoints(const std::vector<S_STAR_DESC>& stars, std::int64_t countWord = -1);

} // namespace tools
