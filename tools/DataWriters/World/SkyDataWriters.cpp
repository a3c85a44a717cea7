/*
 * Lays out three sky files as flat byte buffers: the environment table, the moon day table and the
 * star points. Each builder allocates its whole file zero-filled, then writes descriptor fields at
 * fixed offsets, so bytes that no field covers stay zero. The builders share no state, and the
 * order of their writes does not matter because the fields do not overlap.
 */
#include "tools/DataWriters/World/SkyDataWriters.h"

#include <cstring>

namespace tools {

namespace {

// Stores v low byte first whatever the host's byte order: 0x020B0000 becomes 00 00 0B 02. The
// buffer must already reach at + 4, since nothing here grows it.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutF(Bytes& b, std::size_t at, float f)
{
    Put32(b, at, FloatBits(f));
}

} // namespace

Bytes BuildEnvironmentTable(const S_ENV_TABLE_DESC& d)
{
    // 12 header bytes and a 45176-byte payload. The blocks below tile the payload without gaps,
    // the last ending at 44504 + 7 * 96 = 45176, so resizing one would move all that follow.
    Bytes b(45188, 0);
    std::memcpy(b.data(), "SZF ", 4);
    std::memcpy(b.data() + 4, "0111", 4);
    Put32(b, 8, d.nWord);
    const std::size_t P = 12; // payload start
    for (std::size_t g = 0; g < 20; ++g) {
        // Groups 0 to 16 end at 768 * 17 = 13056, where 76 raw bytes push groups 17 to 19 on to
        // 13132. Group 18 thus starts at payload offset 13900.
        const std::size_t base = P + (g < 17 ? 768 * g : 13132 + 768 * (g - 17));
        for (std::size_t s = 0; s < 8; ++s)
            for (std::size_t h = 0; h < 24; ++h)
                Put32(b, base + 96 * s + 4 * h, d.groups[g][s][h]);
    }
    std::memcpy(b.data() + P + 13056, d.unread13056.data(), 76);
    for (std::size_t r = 0; r < 56; ++r)
        for (std::size_t h = 0; h < 24; ++h)
            PutF(b, P + 15436 + 96 * r + 4 * h, d.lightPathRows[r][h]);
    for (std::size_t w = 0; w < 7; ++w) {
        // 288 bytes per gradient: 12 hour pairs (96 bytes), then 12 rows of four colours (192
        // bytes).
        const std::size_t base = P + 20812 + 288 * w;
        for (std::size_t band = 0; band < 12; ++band) {
            Put32(b, base + 8 * band, d.gradients[w].anHours[band][0]);
            Put32(b, base + 8 * band + 4, d.gradients[w].anHours[band][1]);
            for (std::size_t c = 0; c < 4; ++c)
                Put32(b, base + 96 + 16 * band + 4 * c, d.gradients[w].anColours[band][c]);
        }
    }
    Put32(b, P + 22828, d.nUnread22828);
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t w = 0; w < 7; ++w)
            PutF(b, P + 22832 + 28 * r + 4 * w, d.weatherRows[r][w]);
    for (std::size_t w = 0; w < 7; ++w) {
        for (std::size_t h = 0; h < 24; ++h) {
            Put32(b, P + 22944 + 96 * w + 4 * h, d.s0[w][h]);
            Put32(b, P + 23616 + 96 * w + 4 * h, d.s1[w][h]);
            Put32(b, P + 38456 + 96 * w + 4 * h, d.s3[w][h]);
            Put32(b, P + 39128 + 96 * w + 4 * h, d.s4[w][h]);
            Put32(b, P + 44504 + 96 * w + 4 * h, d.s6[w][h]);
        }
        for (std::size_t i = 0; i < 506; ++i)
            PutF(b, P + 24288 + 2024 * w + 4 * i, d.s2[w][i]);
        for (std::size_t i = 0; i < 168; ++i)
            PutF(b, P + 39800 + 672 * w + 4 * i, d.s5[w][i]);
    }
    return b;
}

Bytes BuildMoonTable(const std::vector<S_MOON_DAY_DESC>& days)
{
    Bytes b(1256 * days.size(), 0);
    for (std::size_t i = 0; i < days.size(); ++i) {
        const std::size_t r = 1256 * i;
        const S_MOON_DAY_DESC& d = days[i];
        // The texture number takes two bytes, low byte first; bytes 2 and 3 stay zero and the path
        // starts at 4.
        b[r] = static_cast<std::uint8_t>(d.nTexture & 0xFF);
        b[r + 1] = static_cast<std::uint8_t>((d.nTexture >> 8) & 0xFF);
        for (std::size_t k = 0; k < 96; ++k)
            for (std::size_t c = 0; c < 3; ++c)
                PutF(b, r + 4 + 12 * k + 4 * c, d.path[k][c]);
        for (std::size_t k = 0; k < 96; ++k)
            b[r + 1156 + k] = d.alpha[k];
        PutF(b, r + 1252, d.fAngle);
    }
    return b;
}

Bytes BuildStarPoints(const std::vector<S_STAR_DESC>& stars, std::int64_t countWord)
{
    Bytes b(4 + 36 * stars.size(), 0);
    // The override changes only this word, not the number of records written. Its 64-bit type
    // leaves the full 32-bit range usable beside the negative default.
    Put32(b, 0, countWord >= 0 ? static_cast<std::uint32_t>(countWord) : static_cast<std::uint32_t>(stars.size()));
    for (std::size_t i = 0; i < stars.size(); ++i) {
        const std::size_t r = 4 + 36 * i;
        const S_STAR_DESC& s = stars[i];
        PutF(b, r, s.x);
        PutF(b, r + 4, s.y);
        PutF(b, r + 8, s.z);
        PutF(b, r + 12, s.fSize);
        Put32(b, r + 16, s.nColour);
        for (std::size_t k = 0; k < 4; ++k)
            PutF(b, r + 20 + 4 * k, s.data[k]);
    }
    return b;
}

} // namespace tools
