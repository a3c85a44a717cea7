/*
 * Holds the arithmetic behind the clouds, the stars and the sky gradient, without touching the
 * device. The range-checked cloud setters keep the old value on bad input. For the stars, Advance
 * moves the clear factor and SetVisibility multiplies it by a night curve, so Advance goes first
 * if new weather is to count in the same frame. BuildGradientTexels blends the table's colours
 * down the hours and then across the bands, using MixColour for both.
 */
#include "Client/Render/Sky/SkyLayers.h"

#include <cmath>

void S_CLOUD_LAYER::SetGeometry(float capAngle, int32_t segments, float radius)
{
    // The bound is two float steps below the float nearest 0.776984, which the mesh build itself
    // still accepts.
    if (!(capAngle >= 0.0f && capAngle <= 0.776983976f) || segments < 1)
        return;
    fCapAngle = capAngle;
    nSegments = segments;
    // The cap's rim is to lie radius away from the axis, so the sphere is larger than that: angle
    // 0.392857 with radius 1 gives 2.612. The centre drops by 99 % of the rim's height, here
    // 2.389. The mesh is not rebuilt; BuildMesh has to follow a new angle or segment count.
    const float scaled = radius / std::sin(capAngle);
    fRadius = scaled;
    fCentreOffset = -(std::cos(capAngle) * scaled * 0.99f);
}

void S_CLOUD_LAYER::SetRadius(float radius)
{
    if (!(radius > 0.0f))
        return;
    const float scaled = radius / std::sin(fCapAngle);
    fRadius = scaled;
    // The share is 0.985 here against 0.99 in SetGeometry, so whichever ran last decides the
    // offset. The mesh stays valid, as it lies on the unit sphere.
    fCentreOffset = -(std::cos(fCapAngle) * scaled * 0.985f);
}

void S_CLOUD_LAYER::SetWind(float angle)
{
    fWindAngle = angle;
    // Both factors start at 0, so Scroll moves nothing until a wind is set.
    fWindCos = std::cos(angle);
    fWindSin = std::sin(angle);
}

bool S_CLOUD_LAYER::SetCover(float value)
{
    // The negated range also turns NaN away.
    if (!(value >= 0.0f && value <= 1.0f))
        return false;
    fCover = value;
    return true;
}

bool S_CLOUD_LAYER::SetDensity(float value)
{
    if (!(value >= 0.0f && value < 1.0f))
        return false;
    fDensity = value;
    return true;
}

void S_CLOUD_LAYER::Scroll(float& u, float& v) const
{
    u += fWindCos * fFrameDelta * fScrollSpeed;
    v += fWindSin * fFrameDelta * fScrollSpeed;
    // Dropping whole units keeps long-running offsets small and precise: -1.25 becomes -0.25.
    u -= std::trunc(u);
    v -= std::trunc(v);
}

void S_STAR_FIELD::Advance(float dt, int32_t weatherKind)
{
    fTime += dt;
    // 20000 x 22/7: the twinkle's period.
    if (fTime > 62857.145f)
        fTime -= 62857.145f;
    const float step = 0.066667f * dt;
    if (weatherKind == 1) {
        fClearFactor = fClearFactor >= 1.0f ? 1.0f : fClearFactor + step;
        if (fClearFactor > 1.0f)
            fClearFactor = 1.0f;
    } else {
        fClearFactor = fClearFactor <= 0.0f ? 0.0f : fClearFactor - step;
        if (fClearFactor < 0.0f)
            fClearFactor = 0.0f;
    }
}

void S_STAR_FIELD::SetVisibility(float t)
{
    const float x = t * 24.0f;
    // Hour 0 here is 06:00 on the clock, so 12 and 13 are the evening ramp, 22 and 23 the morning
    // one. t = 0.53125 gives 12.75 and night 0.375. t = 1 gives hour 24, which matches no branch
    // and leaves 0.
    const int h = static_cast<int>(x);
    const float f = x - static_cast<float>(h);
    float night = 0.0f;
    if (h < 12)
        night = 0.0f;
    else if (h == 12)
        night = f * 0.5f;
    else if (h == 13)
        night = 0.5f + f * 0.5f;
    else if (h <= 21)
        night = 1.0f;
    else if (h == 22)
        night = 0.5f + (1.0f - f) * 0.5f;
    else if (h == 23)
        night = (1.0f - f) * 0.5f;
    fVisibility = fClearFactor * night;
}

uint32_t MixColour(uint32_t a, uint32_t b, float s)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = static_cast<float>((a >> shift) & 0xFF);
        const float y = static_cast<float>((b >> shift) & 0xFF);
        // Needs s within 0 to 1 to stay in byte range; 0 and 255 at s = 0.5 give 127.
        out |= (static_cast<uint32_t>((1.0f - s) * x + s * y) & 0xFF) << shift;
    }
    return out;
}

void BuildGradientTexels(const S_ENVIRONMENT_TABLE& table, uint32_t* out, int w)
{
    if (w < 0 || w > 6)
        return;
    const S_SKY_GRADIENT_RECORD& record = table.GetGradient(w);
    uint32_t A[24][24] = {};
    for (int b = 0; b < kGradientBands; ++b) {
        const int c = kGradientBandColumns[b];
        // Parse keeps both hour indices inside the 24 rows with second >= first; clamped again
        // here so that a table filled some other way cannot reach past the array.
        const int F = static_cast<int>(record.anHours[b][0] > 23 ? 23 : record.anHours[b][0]);
        int S = static_cast<int>(record.anHours[b][1] > 23 ? 23 : record.anHours[b][1]);
        if (S < F)
            S = F;
        const uint32_t* col = record.anColours[b];
        A[0][c] = col[0];
        // The key rows are 0, F, S and 23. With F = 6 and S = 18, row 3 lies halfway between the
        // first two colours. F = 0 skips the loop and so the division by zero.
        for (int i = 1; i <= F; ++i)
            A[i][c] = MixColour(col[0], col[1], static_cast<float>(i) / static_cast<float>(F));
        if (S >= F + 1)
            for (int i = F + 1; i <= S; ++i)
                A[i][c] = MixColour(col[1], col[2], static_cast<float>(i - F) / static_cast<float>(S - F));
        // With S = 23 no rows remain and the fourth colour goes unused.
        if (S + 1 <= 23)
            for (int i = S + 1; i <= 23; ++i)
                A[i][c] = MixColour(col[2], col[3], static_cast<float>(i - S) / static_cast<float>(23 - S));
    }
    // Reads the finished band columns, so it has to run after the loop over the bands.
    for (int p = 0; p + 1 < kGradientBands; ++p) {
        const int e = kGradientBandColumns[p];
        const int f = kGradientBandColumns[p + 1];
        for (int row = 0; row < 24; ++row)
            for (int c = e + 1; c < f; ++c)
                A[row][c] = MixColour(A[row][e], A[row][f], static_cast<float>(c - e) / static_cast<float>(f - e));
    }
    // Pads 24 x 24 to 32 x 32: rows 24 to 31 repeat the last hour, columns 24 to 31 repeat columns
    // 0 to 7, and the corner where both meet takes one colour.
    for (int y = 0; y < 32; ++y) {
        const int r = y < 24 ? y : 23;
        for (int x = 0; x < 24; ++x)
            out[y * 32 + x] = A[r][x];
        for (int x = 24; x < 32; ++x)
            out[y * 32 + x] = y < 24 ? A[r][x - 24] : A[23][23];
    }
}
