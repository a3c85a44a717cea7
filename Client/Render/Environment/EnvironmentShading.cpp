/*
 * Fills the scene's shading record, first with fixed start-up values and then from hourly keys. An
 * evaluation turns the day fraction into two neighbouring hours and a fraction, and a key reader
 * interpolates each entry between those hours and mixes it with the previous key set. The results
 * become directional lights, hemisphere lights, fog, and wave and water terms, while twilight,
 * brightness and tone values go to a separate output. Entries absent from the current set are
 * replaced by constants, so an evaluation also works without any keys.
 */
#include "Client/Render/Environment/EnvironmentShading.h"

#include "Client/Render/Environment/EnvironmentTable.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Clears the whole record first, so fields not named below, such as the spare fog words, start at
// zero.
void SetEnvironmentShadingDefaults(S_ENVIRONMENT_SHADING& e)
{
    std::memset(&e, 0, sizeof(e));
    const S_VECTOR4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    const S_VECTOR4 down = {0.0f, -1.0f, 0.0f, 0.0f};
    const S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    // Light straight down and straight up, twice; then two slanted pairs.
    for (int i : {0, 2})
        e.aDirLights[i] = {down, white};
    for (int i : {1, 3})
        e.aDirLights[i] = {up, white};
    for (int i : {4, 6})
        e.aDirLights[i] = {{0.707f, -0.707f, 0.0f, 0.0f}, white};
    for (int i : {5, 7})
        e.aDirLights[i] = {{-0.707f, -0.707f, 0.0f, 0.0f}, white};
    // Stored as difference and sum, this stands for an upper colour of (0.5, 0, 0) and a lower one
    // of (0, 0, 0.5): each is half of the sum plus or minus the difference.
    const S_HEMI_LIGHT hemi = {up, {0.5f, 0.0f, -0.5f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}};
    e.HemiLight0 = hemi;
    e.HemiLight1 = hemi;
    e.vPointOffset0 = {0.0f, 0.0f, 0.0f, 1.0f};
    e.vPointOffset1 = {0.0f, 0.0f, 0.0f, 1.0f};
    e.vSunColour = white;
    e.vCloudColour = white;
    e.fFogDensity = 0.5f;
    e.fInScatterStrength = 1.0f;
    e.vInScatterColour = {0.8f, 0.8f, 0.8f, 0.5f};
    e.vAmbientColour0 = white;
    e.vAmbientColour1 = {0.0f, 0.0f, 0.0f, 0.0f};
    e.Fog.vColour = {0.0f, 0.0f, 0.0f, 1.0f};
    e.Fog.nMode = 1;
    e.Fog.fStart = 0.0f;
    e.Fog.fEnd = 100000.0f;
    e.vScatterFogColour = {0.0f, 0.0f, 0.0f, 1.0f};
    e.vWavingCycle = {1500.0f, 0.0f, 1600.0f, 0.0f};
    e.fWavingWind = 0.0f;
    // These are reciprocals, as in EvaluateEnvironmentShading: 0.002 is 1/500 and 0.001334 is
    // about 1/750.
    e.vWaterColourScale = {0.002f, 0.002f, 0.001334f, 0.001334f};
    e.fWaterAnimPeriod = 6.0f;
    e.fWaterLevel = 0.0f;
    for (float& f : e.afFar)
        f = 10000.0f;
    e.nScattering = 1;
    e.nLastFlag = 1;
}

namespace {

struct S_HOUR {
    int h;
    int n;
    float f;
};

S_HOUR HourOf(float t)
{
    S_HOUR hour;
    hour.h = static_cast<int>(t * 24.0f);
    if (hour.h < 0)
        hour.h = 0;
    if (hour.h > 23)
        hour.h = 23;
    hour.n = hour.h + 1 == 24 ? 0 : hour.h + 1;
    hour.f = t * 24.0f - static_cast<float>(hour.h);
    return hour;
}

float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Unpacks to red, green, blue, alpha order, although alpha is the top byte of the word.
S_VECTOR4 ColourOf(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

S_VECTOR4 Lerp(const S_VECTOR4& a, const S_VECTOR4& b, float s)
{
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s, a.w + (b.w - a.w) * s};
}

S_VECTOR4 Mix(const S_VECTOR4& previous, const S_VECTOR4& current, float b)
{
    return {(1.0f - b) * previous.x + b * current.x, (1.0f - b) * previous.y + b * current.y,
            (1.0f - b) * previous.z + b * current.z, (1.0f - b) * previous.w + b * current.w};
}

// Reads one key of the current set, blended with the previous set where it has the entry.
class CKeyReader {
public:
    CKeyReader(const S_ENVIRONMENT_EVAL_INPUT& in, S_HOUR hour) : m_In(in), m_Hour(hour) {}

    // Looks at the current set only. The readers below use the entry's pointer without a test, so
    // this has to be asked first.
    bool Has(int e) const { return m_In.pKeys && m_In.pKeys->apKeys[e]; }

    S_VECTOR4 Colour(int e) const
    {
        return Blend(e, [this](const uint32_t* k) {
            return Lerp(ColourOf(k[m_Hour.h]), ColourOf(k[m_Hour.n]), m_Hour.f);
        });
    }
    // A float row of 24 hourly items starting at item `row` of the entry's array.
    float Float(int e, int row = 0) const
    {
        // The value travels in the x of a vector so that Blend can serve floats and colours alike.
        // With row 96 at hour 5, items 101 and 102 are read.
        return Blend(e, [this, row](const uint32_t* k) {
                   const float v = (1.0f - m_Hour.f) * AsFloat(k[row + m_Hour.h]) + m_Hour.f * AsFloat(k[row + m_Hour.n]);
                   return S_VECTOR4{v, 0.0f, 0.0f, 0.0f};
               }).x;
    }
    S_VECTOR4 Triple(int e) const
    {
        // The triples lie one after another by hour, so hour 5 is at items 15 to 17 and all 24
        // hours take 72 items.
        return Blend(e, [this](const uint32_t* k) {
            const S_VECTOR4 a = {AsFloat(k[3 * m_Hour.h]), AsFloat(k[3 * m_Hour.h + 1]), AsFloat(k[3 * m_Hour.h + 2]), 0.0f};
            const S_VECTOR4 b = {AsFloat(k[3 * m_Hour.n]), AsFloat(k[3 * m_Hour.n + 1]), AsFloat(k[3 * m_Hour.n + 2]), 0.0f};
            return Lerp(a, b, m_Hour.f);
        });
    }

private:
    // Evaluates the entry at the same hour in both sets, then mixes the two results. fBlend is the
    // weight of the current set: 1 ignores the previous one. If the previous set lacks the entry,
    // the current value is used whole, whatever the weight.
    template <typename F> S_VECTOR4 Blend(int e, F value) const
    {
        const S_VECTOR4 current = value(m_In.pKeys->apKeys[e]);
        const uint32_t* previous = m_In.pPrevious ? m_In.pPrevious->apKeys[e] : nullptr;
        if (!previous)
            return current;
        return Mix(value(previous), current, m_In.fBlend);
    }

    // Held by reference, so the input must outlive the reader.
    const S_ENVIRONMENT_EVAL_INPUT& m_In;
    S_HOUR m_Hour;
};

S_VECTOR4 Doubled(const S_VECTOR4& c)
{
    return {c.x * 2.0f, c.y * 2.0f, c.z * 2.0f, c.w};
}

// Neither difference nor sum is halved, so two white colours give a sum of 2. Only the upper
// colour's alpha is kept.
S_HEMI_LIGHT HemiOf(const S_VECTOR4& upper, const S_VECTOR4& lower)
{
    S_HEMI_LIGHT hemi;
    hemi.vAxis = {0.0f, 1.0f, 0.0f, 1.0f};
    hemi.vDifference = {upper.x - lower.x, upper.y - lower.y, upper.z - lower.z, upper.w};
    hemi.vSum = {upper.x + lower.x, upper.y + lower.y, upper.z + lower.z, upper.w};
    return hemi;
}

// Negates the interpolated table direction, without normalising it. The indices are not checked,
// so the caller must keep them inside the table; without a table the light points straight down.
S_VECTOR4 NegatedLerp(const float (*path)[3], int i0, int i1, float q)
{
    if (!path)
        return {0.0f, -1.0f, 0.0f, 0.0f};
    return {-(path[i0][0] + (path[i1][0] - path[i0][0]) * q), -(path[i0][1] + (path[i1][1] - path[i0][1]) * q),
            -(path[i0][2] + (path[i1][2] - path[i0][2]) * q), 0.0f};
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// The record must already hold valid values, because some are kept: the point offsets' x, y and z,
// the far distances, the water level and sometimes the water colour scale.
void EvaluateEnvironmentShading(S_ENVIRONMENT_SHADING& e, const S_ENVIRONMENT_EVAL_INPUT& in, S_ENVIRONMENT_EVAL_OUTPUT& out)
{
    const S_VECTOR4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    const S_VECTOR4 red = {1.0f, 0.0f, 0.0f, 1.0f};
    const S_HOUR hour = HourOf(in.fDayFraction);
    const CKeyReader keys(in, hour);
    const int h = hour.h;
    const float f = hour.f;

    e.vPointOffset0.w = 1.0f;
    e.vPointOffset1.w = 1.0f;

    // The first key pair: the sun light and its counter light.
    S_VECTOR4 colourA = white;
    S_VECTOR4 colourB = white;
    if (keys.Has(0) && keys.Has(1)) {
        colourA = keys.Colour(0);
        colourB = keys.Colour(1);
    }
    S_VECTOR4 d = {-in.vSun.x, -in.vSun.y, -in.vSun.z, 0.0f};
    // From hour 12 on, y keeps its sign here and the branches below turn x and z back, so the
    // first light gets the direction of vSun itself; before noon it gets the opposite.
    if (h > 11)
        d.y = in.vSun.y;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero vector is left as it is, which avoids dividing by zero.
    if (length > 0.0f) {
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    const S_VECTOR4 mirrored = {-d.x, d.y, -d.z, 0.0f};
    S_VECTOR4 second = d;
    float twilight = 0.0f;
    // Twilight rises through hours 11 and 23 and falls through hours 12 and 0, so it peaks at noon
    // and midnight: half past 23 gives 0.5. In those four hours the two lights differ in their use
    // of the mirrored direction.
    if (h == 0) {
        twilight = 1.0f - f;
    } else if (h <= 10) {
        second = mirrored;
    } else if (h == 11) {
        twilight = f;
    } else if (h == 12) {
        d = mirrored;
        twilight = 1.0f - f;
    } else if (h <= 22) {
        second = mirrored;
        d = mirrored;
    } else {
        d = mirrored;
        twilight = f;
    }
    out.fTwilight = Clamp01(twilight);
    // The sun light fades out as it nears the horizon.
    if (d.y > -0.05f) {
        colourA = {0.0f, 0.0f, 0.0f, 0.0f};
    } else if (d.y > -0.15f && d.y < -0.05f) {
        // Runs from 1 at -0.15 down to 0 at -0.05, so a y of -0.1 halves the colour. Only the
        // first light is faded.
        const float s = 1.0f - (d.y + 0.15f) / 0.1f;
        colourA = {colourA.x * s, colourA.y * s, colourA.z * s, colourA.w * s};
    }
    e.aDirLights[0] = {d, Doubled(colourA)};
    e.aDirLights[1] = {second, Doubled(colourB)};
    e.aDirLights[2] = e.aDirLights[0];
    e.aDirLights[3] = e.aDirLights[1];

    // The second key pair along the two light paths.
    S_VECTOR4 colourA2 = white;
    S_VECTOR4 colourB2 = white;
    if (keys.Has(2) && keys.Has(3)) {
        colourA2 = keys.Colour(2);
        colourB2 = keys.Colour(3);
    }
    e.aDirLights[4] = {NegatedLerp(in.pLightPath1, in.nPathIndex0, in.nPathIndex1, in.fPathFraction), Doubled(colourA2)};
    e.aDirLights[5] = {NegatedLerp(in.pLightPath2, in.nPathIndex0, in.nPathIndex1, in.fPathFraction), Doubled(colourB2)};
    e.aDirLights[6] = e.aDirLights[4];
    e.aDirLights[7] = e.aDirLights[5];

    e.HemiLight0 = keys.Has(8) && keys.Has(9) ? HemiOf(keys.Colour(8), keys.Colour(9)) : HemiOf(white, white);
    e.vSunColour = keys.Has(10) ? keys.Colour(10) : white;
    e.vCloudColour = keys.Has(11) ? keys.Colour(11) : white;
    e.HemiLight1 = keys.Has(12) && keys.Has(13) ? HemiOf(keys.Colour(12), keys.Colour(13)) : HemiOf(white, white);
    e.vScatterFogColour = keys.Has(16) ? keys.Colour(16) : white;
    e.fFogDensity = keys.Has(17) ? keys.Float(17) : 0.5f;
    e.fInScatterStrength = keys.Has(18) ? keys.Float(18) : 0.5f;
    e.vInScatterColour = keys.Has(19) ? keys.Colour(19) : red;
    e.vAmbientColour0 = keys.Has(20) ? keys.Colour(20) : red;
    // The fog is taken from the keys only when start, end and colour are all there, so keyed and
    // fixed values are never combined.
    if (keys.Has(14) && keys.Has(15) && keys.Has(21)) {
        e.Fog.vColour = keys.Colour(21);
        e.Fog.nMode = 1;
        e.Fog.fStart = keys.Float(14);
        e.Fog.fEnd = keys.Float(15);
    } else {
        e.Fog.vColour = red;
        e.Fog.nMode = 1;
        e.Fog.fStart = 100.0f;
        e.Fog.fEnd = 100.0f;
    }
    if (keys.Has(22)) {
        // Entry 22 is read as rows of 24 hourly floats, so item 96 begins its fifth row and item
        // 72 its fourth. The tone order is not the row order.
        out.afTone[0] = keys.Float(22, 96);
        out.afTone[1] = keys.Float(22, 72);
        out.afTone[2] = keys.Float(22, 432);
        out.afTone[3] = keys.Float(22, 288);
    } else {
        out.afTone[0] = 0.7f;
        out.afTone[1] = 0.15f;
        out.afTone[2] = 0.15f;
        out.afTone[3] = 3.0f;
    }
    out.fSkyBrightness = Clamp01(keys.Has(23) ? keys.Float(23) : 1.0f);
    out.fSecondaryBrightness = Clamp01(keys.Has(24) ? keys.Float(24) : 1.0f);
    float a = 0.0f;
    float b = 0.0f;
    if (keys.Has(25)) {
        // The triples fill items 0 to 71 of entry 25; the single rows follow at 72, 96, 120 and
        // 144.
        const S_VECTOR4 cycle = keys.Triple(25);
        e.vWavingCycle = {cycle.x, cycle.y, cycle.z, 0.0f};
        e.fWavingWind = keys.Float(25, 72);
        a = keys.Float(25, 96);
        b = keys.Float(25, 120);
        e.fWaterAnimPeriod = keys.Float(25, 144);
    } else {
        e.vWavingCycle = {1.0f, 0.0f, 0.0f, 0.0f};
        e.fWavingWind = 0.5f;
        e.fWaterAnimPeriod = 0.0f;
    }
    // Both divisors must be clear of zero. Without entry 25 they are still 0, so the scale from
    // the frame before stays.
    if (std::fabs(a) >= 0.0011920929f && std::fabs(b) >= 0.0011920929f)
        e.vWaterColourScale = {1.0f / a, 1.0f / a, 1.0f / b, 1.0f / b};
    e.vAmbientColour1 = keys.Has(26) ? keys.Colour(26) : white;
}
