#include "tools/DataBuilder/World/SampleSky.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/World/SkyDataWriters.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

namespace tools {

namespace {

constexpr double kPi = 3.14159265358979;

struct S_RGB {
    double r, g, b;
};

S_RGB Mix(const S_RGB& a, const S_RGB& b, double s)
{
    return {a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s};
}

std::uint32_t Argb(const S_RGB& c, double alpha = 255.0)
{
    auto byte = [](double v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// How much daylight an hourly item has: hour index h counts from 06:00.
double Daylight(int h)
{
    const int hour = (h + 6) % 24;
    if (hour >= 8 && hour < 17)
        return 1.0;
    if (hour >= 6 && hour < 8)
        return 0.4 + 0.3 * (hour - 6);
    if (hour >= 17 && hour < 20)
        return 1.0 - 0.3 * (hour - 16);
    return 0.0;
}

// Dusk and dawn: warm light around 06:00 and 18:00.
double Warmth(int h)
{
    const int hour = (h + 6) % 24;
    if (hour == 6 || hour == 18)
        return 1.0;
    if (hour == 7 || hour == 17 || hour == 19)
        return 0.5;
    return 0.0;
}

// How far an hour belongs to the bright day (07:00 to 17:00), where the lights, fog and tone take
// their day values; dawn, dusk and night keep the twilight ramp of Daylight.
double DayWeight(int h)
{
    const int hour = (h + 6) % 24;
    if (hour >= 8 && hour < 17)
        return 1.0;
    if (hour == 7 || hour == 17)
        return 0.75;
    return 0.0;
}

// The sun's strength over the bright day: the morning and the late afternoon a little softer
// than midday.
double DayStrength(int h)
{
    static const double kStrength[24] = {1.0,  0.84, 0.88, 0.91, 0.95, 0.98, 1.0, 1.0, 1.0, 1.0, 0.98, 0.92,
                                         1.0,  1.0,  1.0,  1.0,  1.0,  1.0,  1.0, 1.0, 1.0, 1.0, 1.0,  1.0};
    return kStrength[h];
}

// Weather kinds by weather index: 0 clear, 1 cloudy, 2..4 rain, 5 snow, 6 never selected.
double Gloom(int w)
{
    static const double kGloom[7] = {0.0, 0.25, 0.45, 0.55, 0.65, 0.3, 0.0};
    return kGloom[w];
}

// A colour greyed and dimmed by the weather; snow brightens it towards white by day.
S_RGB Weathered(S_RGB c, int w, int h)
{
    const double grey = (c.r + c.g + c.b) / 3.0;
    const double gloom = Gloom(w);
    c = Mix(c, {grey, grey, grey}, gloom);
    const double dim = 1.0 - 0.5 * gloom;
    if (w == 5)
        c = Mix(c, {230, 235, 245}, 0.2 * Daylight(h));
    return {c.r * dim, c.g * dim, c.b * dim};
}

// An hourly colour of a weather index on the twilight ramp: day and night colours mixed by the
// daylight, warmed at dawn and dusk, greyed and dimmed by the weather.
S_RGB TwilightColour(const S_RGB& day, const S_RGB& night, int w, int h, const S_RGB& warm = {255, 150, 90})
{
    S_RGB c = Mix(night, day, Daylight(h));
    c = Mix(c, warm, 0.35 * Warmth(h) * (1.0 - Gloom(w)));
    return Weathered(c, w, h);
}

std::uint32_t HourColour(const S_RGB& day, const S_RGB& night, int w, int h)
{
    return Argb(TwilightColour(day, night, w, h));
}

// The keys of a light: its colour in the bright day, and the day and night colours of the
// twilight ramp that dawn, dusk and night follow. The twilight ramp's warm light at 06:00 and
// 18:00 is as bright as a whole day would be, so the bright day has colours of its own: a sun
// that, doubled by the environment shading, lights level ground to about white together with the
// sky's hemisphere light. Textures keep their tone at midday, and in the HDR chain (whose star
// streaks take every channel exposed above 1) sunlit ground stays below the streak threshold.
struct S_LIGHT_KEYS {
    S_RGB day;
    S_RGB twilightDay;
    S_RGB night;
};

std::uint32_t LightColour(const S_LIGHT_KEYS& k, int w, int h)
{
    const S_RGB low = TwilightColour(k.twilightDay, k.night, w, h);
    const double s = DayStrength(h);
    // Early and late in the bright day the light keeps a little of the dawn's warmth.
    const double warm = 0.5 * Warmth(h) * (1.0 - Gloom(w));
    const S_RGB tinted = {k.day.r * s * (1.0 + 0.12 * warm), k.day.g * s, k.day.b * s * (1.0 - 0.15 * warm)};
    return Argb(Mix(low, Weathered(tinted, w, h), DayWeight(h)));
}

// A value of the bright day blended over its twilight ramp.
float DayValue(double twilight, double day, int h)
{
    return static_cast<float>(twilight + (day - twilight) * DayWeight(h));
}

// The slot of weather index w in an eight-slot group (index 5, snow, reads slot 6).
int EightSlot(int w)
{
    static const int kSlots[7] = {0, 1, 2, 3, 4, 6, 5};
    return kSlots[w];
}

S_ENV_TABLE_DESC SampleEnvironment(int zone)
{
    S_ENV_TABLE_DESC d;
    d.nWord = static_cast<std::uint32_t>(zone);
    // The second zone's light is a little warmer.
    const double warmer = zone == 1 ? 10.0 : 0.0;
    for (int w = 0; w < 7; ++w) {
        const int slot = EightSlot(w);
        for (int h = 0; h < 24; ++h) {
            auto set = [&](int group, const S_RGB& day, const S_RGB& night) {
                d.groups[group][slot][h] = HourColour(day, night, w, h);
            };
            auto light = [&](int group, const S_LIGHT_KEYS& keys) { d.groups[group][slot][h] = LightColour(keys, w, h); };
            light(0, {{100 + warmer / 2, 98, 92}, {235 + warmer, 225, 200}, {50, 60, 95}}); // key light
            light(1, {{48, 52, 62}, {110, 120, 140}, {25, 30, 50}});                          // its counter light
            light(2, {{96, 94, 88}, {200, 195, 180}, {45, 50, 80}});
            light(3, {{44, 49, 60}, {90, 100, 120}, {20, 25, 45}});
            light(8, {{88, 98, 116}, {150, 170, 200}, {30, 35, 60}});                       // hemisphere sky
            light(9, {{54, 49, 40}, {90, 80, 60}, {15, 15, 20}});                            // hemisphere ground
            light(10, {{240, 226, 192}, {255, 235, 190}, {0, 0, 0}});                         // sun glow
            set(11, {250, 250, 255}, {70, 75, 95});                                           // clouds
            light(12, {{84, 94, 112}, {140, 155, 185}, {30, 35, 55}});
            light(13, {{52, 47, 38}, {85, 75, 60}, {15, 15, 20}});
            // Scatter fog: its alpha is the haze's distance factor (per 10000 units of depth):
            // thick in the dusk and night air, thin on a clear day and growing with the weather.
            const double haze = 255.0 * (1.0 - DayWeight(h) * (0.7 - 0.6 * Gloom(w)));
            d.groups[14][slot][h] = Argb(TwilightColour({170, 185, 210}, {20, 25, 40}, w, h), haze);
            set(19, {180, 190, 215}, {25, 30, 50});                                           // in-scatter
            // The fog: near in the dusk and night, at the far end of the view on a bright day,
            // closer with the weather.
            const double fogScale = 1.0 - 0.5 * Gloom(w);
            d.groups[15][slot][h] = FloatBits(static_cast<float>(DayValue(600.0, 4000.0, h) * fogScale));   // fog start
            d.groups[16][slot][h] = FloatBits(static_cast<float>(DayValue(6000.0, 28000.0, h) * fogScale)); // fog end
            d.groups[17][slot][h] = FloatBits(static_cast<float>(0.2 + 0.5 * Gloom(w)));
            d.groups[18][slot][h] = FloatBits(static_cast<float>(0.4 + 0.4 * Daylight(h)));
            // The effects' ambient, all the light lit effects get: near white in the bright day,
            // as their colours are made for, and dimmer in the night without losing them.
            d.s0[w][h] = HourColour({240, 240, 245}, {80, 85, 110}, w, h);
            d.s1[w][h] = HourColour({175, 190, 215}, {20, 25, 40}, w, h);
            d.s3[w][h] = FloatBits(static_cast<float>(0.5 + 0.5 * Daylight(h)));
            d.s4[w][h] = FloatBits(static_cast<float>(0.6 + 0.4 * Daylight(h)));
            d.s6[w][h] = HourColour({90, 95, 105}, {20, 22, 35}, w, h);
            // Post-effect tone rows: the bright-pass scale (96), threshold (72) and bloom weight
            // (432), and the HDR chain's most exposure (288). In the dark hours a low threshold
            // lets lamps and effects glow and the exposure may rise to show the scene; by day
            // only what is brighter than sunlit ground blooms and the exposure stays at 1, so the
            // day neither blooms nor streaks into white. The most exposure is also what the
            // adapted exposure climbs to while a run loads behind a black screen, and it comes
            // down only a little every frame: the dark hours' 2.2 rather than more keeps the
            // first frames of the run after the night from washing out on a slow machine.
            d.s2[w][72 + h] = DayValue(0.15, 0.85, h);
            d.s2[w][96 + h] = DayValue(0.6 + 0.1 * Daylight(h), 0.5, h);
            d.s2[w][288 + h] = DayValue(2.2, 1.0, h);
            d.s2[w][432 + h] = DayValue(0.15, 0.1, h);
            // Waving cycle, wind and the water rows.
            d.s5[w][3 * h] = 1500.0f;
            d.s5[w][3 * h + 2] = 1600.0f;
            d.s5[w][72 + h] = static_cast<float>(0.3 + Gloom(w));
            d.s5[w][96 + h] = 500.0f;
            d.s5[w][120 + h] = 750.0f;
            d.s5[w][144 + h] = 6.0f;
        }
        // Cloud cover, density, wind angle and scroll speed of the weather.
        static const float kCover[7] = {0.35f, 0.6f, 0.8f, 0.9f, 0.95f, 0.7f, 0.5f};
        static const float kDensity[7] = {0.3f, 0.55f, 0.75f, 0.85f, 0.9f, 0.6f, 0.5f};
        d.weatherRows[0][w] = kCover[w];
        d.weatherRows[1][w] = kDensity[w];
        d.weatherRows[2][w] = 0.6f + 0.1f * w;
        d.weatherRows[3][w] = 0.004f + 0.003f * w;
    }
    // The sun path's elevations (stored negated), and the two light paths'.
    for (int h = 0; h < 24; ++h) {
        const double day = 70.0 * std::sin(kPi * h / 12.0);
        const double night = 40.0 * std::sin(kPi * (h - 12) / 12.0);
        d.lightPathRows[0][h] = static_cast<float>(-(h < 12 ? day : night));
        d.lightPathRows[4][h] = -50.0f;
        d.lightPathRows[6][h] = -30.0f;
    }
    // Gradients: column 0 the zenith, 12 the horizon, below it the ground haze. Each band ramps
    // linearly between its four colours: the morning sky at 06:00 into the day sky at 16:00 (so
    // the bright hours are blue, the morning a little paler), the sunset at 18:00, and from
    // there into the night colour, reached at 05:00.
    for (int w = 0; w < 7; ++w) {
        for (int b = 0; b < 12; ++b) {
            static const int kColumns[12] = {0, 1, 3, 6, 9, 11, 12, 13, 14, 18, 22, 23};
            const double up = 1.0 - (kColumns[b] > 12 ? 1.0 : kColumns[b] / 12.0); // 1 at the zenith
            const S_RGB morning = Mix({214, 212, 210}, {82, 126, 204}, up);
            const S_RGB day = Mix({190, 210, 235}, {66, 118, 206}, up);
            const S_RGB late = Mix({250, 190, 140}, {70, 110, 190}, up);
            const S_RGB night = Mix({25, 30, 55}, {5, 8, 22}, up);
            const double gloom = Gloom(w);
            auto weather = [gloom](const S_RGB& c) {
                const double grey = (c.r + c.g + c.b) / 3.0;
                const S_RGB g = Mix(c, {grey, grey, grey}, gloom);
                return S_RGB{g.r * (1.0 - 0.55 * gloom), g.g * (1.0 - 0.55 * gloom), g.b * (1.0 - 0.55 * gloom)};
            };
            d.gradients[w].anHours[b][0] = 10;
            d.gradients[w].anHours[b][1] = 12;
            d.gradients[w].anColours[b][0] = Argb(weather(morning));
            d.gradients[w].anColours[b][1] = Argb(weather(day));
            d.gradients[w].anColours[b][2] = Argb(weather(late));
            d.gradients[w].anColours[b][3] = Argb(weather(night));
        }
    }
    return d;
}

// A soft round sprite of size x size pixels in the given colour, alpha falling off to the edge.
std::vector<S_RGBA> Disc(std::uint32_t size, S_RGBA colour, double hardness, double shade = 0.0)
{
    std::vector<S_RGBA> px(size * size);
    const double c = (size - 1) / 2.0;
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            const double dx = (x - c) / c, dy = (y - c) / c;
            const double d = std::sqrt(dx * dx + dy * dy);
            double a = d >= 1.0 ? 0.0 : std::pow(1.0 - d, hardness);
            // The moon's phase: a shadow sweeping across the disc.
            if (shade != 0.0 && dx * (shade > 0 ? 1 : -1) > 1.0 - 2.0 * std::fabs(shade))
                a *= 0.1;
            px[y * size + x] = {colour.r, colour.g, colour.b, static_cast<std::uint8_t>(255.0 * (a > 1 ? 1 : a))};
        }
    return px;
}

// Cloud puffs: a tiling pattern of soft blobs whose alpha the cover and the texture set give.
std::vector<S_RGBA> Clouds(std::uint32_t size, int seed, double amount)
{
    std::vector<S_RGBA> px(size * size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            double v = 0.0;
            for (int k = 1; k <= 4; ++k) {
                const double f = 2.0 * kPi * k / size;
                v += std::sin(x * f + seed * 1.7 * k) * std::cos(y * f * 1.3 + seed * 0.9 + k) / k;
            }
            double a = (v * 0.5 + 0.5) * amount;
            a = a < 0 ? 0 : (a > 1 ? 1 : a);
            const std::uint8_t shade = static_cast<std::uint8_t>(235 + 20 * a);
            px[y * size + x] = {shade, shade, shade, static_cast<std::uint8_t>(255.0 * a)};
        }
    return px;
}

// A lens-flare sprite: the flare is added by the measured sun visibility (destination alpha),
// not by its own alpha, so colour and alpha both fade out to black at the edge. ring 0 is a
// soft disc; a ring above 0 puts the brightest part at that fraction of the radius.
std::vector<S_RGBA> FlareImage(std::uint32_t size, double ring, double width)
{
    std::vector<S_RGBA> px(size * size);
    const double c = (size - 1) / 2.0;
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            const double dx = (x - c) / c, dy = (y - c) / c;
            const double d = std::sqrt(dx * dx + dy * dy);
            double i = 0.0;
            if (d < 1.0)
                i = ring > 0.0 ? std::exp(-((d - ring) * (d - ring)) / (width * width)) * (1.0 - d) * 2.0
                               : std::pow(1.0 - d, width);
            i = i > 1.0 ? 1.0 : i;
            const std::uint8_t v = static_cast<std::uint8_t>(255.0 * i);
            px[y * size + x] = {v, v, v, v};
        }
    return px;
}

bool AddSet(CDataFolderWriter& writer, std::uint32_t id, const std::vector<std::vector<S_RGBA>>& images,
            std::uint32_t log2, std::string& error)
{
    std::vector<S_GT1G_TEXTURE> set;
    for (const auto& image : images) {
        S_GT1G_TEXTURE t;
        if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, image, log2, log2, 1, t, error))
            return false;
        set.push_back(t);
    }
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile(set, 400, file, error))
        return false;
    if (!writer.AddFile(id, file)) {
        error = "cannot add a sky texture set";
        return false;
    }
    return true;
}

bool AddSkyTextures(CDataFolderWriter& writer, std::string& error)
{
    // Moon phases 0..3: full, waning, new-ish, waxing.
    std::vector<std::vector<S_RGBA>> moons;
    const double shades[4] = {0.0, 0.35, -0.45, -0.2};
    for (double s : shades)
        moons.push_back(Disc(64, {235, 235, 220, 255}, 0.25, s));
    return AddSet(writer, 0x04040005u, moons, 6, error) &&
           AddSet(writer, 0x04040010u, {Clouds(128, 1, 0.9), Clouds(128, 2, 1.6)}, 7, error) &&
           AddSet(writer, 0x04040002u, {Clouds(128, 3, 1.3)}, 7, error) &&
           AddSet(writer, 0x0404000Bu, {Disc(16, {255, 255, 255, 255}, 1.5)}, 4, error) &&
           // The lens flare's five sprites: a glow, a halo ring, a soft disc, a small hard disc
           // and a thin ring.
           AddSet(writer, 0x04040004u,
                  {FlareImage(64, 0.0, 2.0), FlareImage(64, 0.75, 0.12), FlareImage(64, 0.0, 0.8),
                   FlareImage(64, 0.0, 0.35), FlareImage(64, 0.85, 0.06)},
                  6, error) &&
           // The blob shadow under characters: a soft dark disc.
           AddSet(writer, 0x04040011u, {Disc(32, {0, 0, 0, 255}, 1.2)}, 5, error);
}

std::vector<S_STAR_DESC> SampleStars()
{
    std::vector<S_STAR_DESC> stars;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    while (stars.size() < 400) {
        const double x = next() * 2 - 1, y = next(), z = next() * 2 - 1;
        const double len = std::sqrt(x * x + y * y + z * z);
        if (len < 0.2 || len > 1.0 || y / len < 0.1)
            continue;
        S_STAR_DESC s;
        s.x = static_cast<float>(x / len * 0.95);
        s.y = static_cast<float>(y / len * 0.95);
        s.z = static_cast<float>(z / len * 0.95);
        s.fSize = static_cast<float>(1.5 + 2.5 * next());
        const std::uint32_t bright = 150 + static_cast<std::uint32_t>(105 * next());
        s.nColour = 0xFF000000u | bright << 16 | bright << 8 | bright; // 0xAABBGGRR, grey
        s.data = {static_cast<float>(next() * 6.28), static_cast<float>(0.5 + next()), 0.0f, 0.0f};
        stars.push_back(s);
    }
    return stars;
}

} // namespace

void AddSampleSky(CDataFolderWriter& writer)
{
    // One environment per zone: zone 997's backdrop reads table 0, the runs' zone table 1.
    for (int zone = 0; zone < 2; ++zone)
        writer.AddFile(0x020B0000u | static_cast<std::uint32_t>(zone), BuildEnvironmentTable(SampleEnvironment(zone)));
    std::vector<S_MOON_DAY_DESC> days(360);
    for (int d = 0; d < 360; ++d) {
        days[d].nTexture = static_cast<std::int16_t>((d / 7) % 4);
        days[d].fAngle = static_cast<float>(0.3 * std::sin(d * 0.1));
    }
    writer.AddFile(0x0404000Du, BuildMoonTable(days));
    writer.AddFile(0x0404000Cu, BuildStarPoints(SampleStars()));
    std::string error;
    if (!AddSkyTextures(writer, error))
        std::fprintf(stderr, "sample sky: %s\n", error.c_str());
}

} // namespace tools
