/*
 * Supplies the random draws and lattice noise used by the effects. Draws share one
 * reference-counted lock and fill two 256-entry tables, one of scalars and one of vectors. The
 * noise functions hash lattice coordinates, 16 cells per unit, through a fixed permutation into a
 * table and blend or subtract neighbouring entries; the fractal forms add octaves at doubled
 * frequency and halved weight. The matching Ensure function must run before a table is read,
 * because an unfilled table reads as zeros.
 */
#include "Client/3D_Engine/Effect/EffectNoise.h"

#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Effect/EffectMath.h"
#include "Client/3D_Engine/Scene/EngineMath.h"

#include <cmath>

namespace qel2 {

namespace {

CDX9CriticalSection* g_pRandomLock = nullptr;
EffectRandomSource g_pRandomSource = nullptr;

float g_afNoise[256];
bool g_bNoiseReady = false;
S_VECTOR4 g_aVectorNoise[256];
uint8_t g_bVectorNoiseReady = 0;

// A fixed permutation of 0..255.
constexpr int32_t kPermutation[256] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70, 213, 69, 158, 33, 252,
    147, 204, 37, 234, 207, 34, 165, 115, 246, 102, 167, 176, 12, 150, 82, 177,
    62, 220, 4, 67, 65, 72, 85, 71, 57, 193, 181, 60, 20, 121, 32, 223,
    111, 190, 91, 171, 54, 98, 132, 173, 22, 55, 119, 141, 14, 208, 188, 202,
    79, 251, 197, 24, 126, 253, 138, 222, 184, 133, 3, 123, 249, 42, 227, 112,
    76, 120, 172, 11, 92, 77, 240, 241, 248, 154, 2, 26, 18, 9, 1, 195,
    56, 136, 182, 90, 63, 68, 205, 107, 131, 228, 129, 43, 113, 153, 30, 236,
    135, 38, 128, 178, 130, 148, 31, 52, 231, 139, 66, 110, 216, 81, 86, 36,
    41, 109, 198, 15, 159, 6, 232, 245, 217, 161, 162, 194, 224, 50, 219, 243,
    99, 214, 74, 100, 229, 46, 117, 196, 211, 21, 168, 61, 51, 239, 244, 5,
    186, 183, 185, 0, 152, 45, 200, 25, 103, 174, 49, 143, 44, 179, 151, 233,
    96, 47, 149, 97, 180, 75, 16, 83, 164, 64, 247, 29, 53, 94, 80, 101,
    48, 106, 209, 88, 163, 237, 93, 160, 27, 215, 73, 192, 118, 134, 89, 58,
    114, 28, 166, 145, 187, 201, 122, 254, 124, 125, 40, 95, 127, 189, 104, 23,
    206, 191, 87, 140, 78, 146, 35, 238, 230, 13, 226, 169, 84, 212, 17, 7,
    8, 218, 142, 156, 39, 137, 170, 59, 255, 235, 250, 157, 10, 105, 19, 242,
};

// Cube roots of 1, 2 and 4, indexed by the exponent's remainder modulo 3.
constexpr float kCubeRootSteps[3] = {1.0f, 1.2599211f, 1.5874010f};

// The mask accepts any int, so cells wrap round the table: -1 reads entry 255 and 256 reads entry
// 0.
int Perm(int i)
{
    return kPermutation[i & 255];
}

int FloorToInt(float v)
{
    return TruncateToInt(std::floor(v));
}

// Holds the effect random lock for a scope. The pointer is copied on entry so that Leave goes to
// the lock that was entered, even if the global has changed since.
class CRandomLockHold {
public:
    CRandomLockHold() : m_pLock(g_pRandomLock)
    {
        if (m_pLock)
            m_pLock->Enter();
    }
    ~CRandomLockHold()
    {
        if (m_pLock)
            m_pLock->Leave();
    }

private:
    CDX9CriticalSection* m_pLock;
};

} // namespace

bool AcquireEffectRandomLock()
{
    if (g_pRandomLock) {
        g_pRandomLock->AddRefLocked();
        return g_pRandomLock != nullptr;
    }
    CDX9System* system = CDX9System::GetInstance();
    if (!system)
        return false;
    g_pRandomLock = system->CreateCriticalSection();
    return g_pRandomLock != nullptr;
}

void ReleaseEffectRandomLock()
{
    CDX9CriticalSection* lock = g_pRandomLock;
    if (!lock)
        return;
    // The global is cleared before the last reference goes, so later draws find no lock instead of
    // a destroyed one.
    if (lock->GetRefCount() <= 1)
        g_pRandomLock = nullptr;
    lock->ReleaseLocked();
}

bool HasEffectRandomLock()
{
    return g_pRandomLock != nullptr;
}

void SetEffectRandomSource(EffectRandomSource source)
{
    g_pRandomSource = source;
}

int LockedRandom()
{
    CRandomLockHold hold;
    return g_pRandomSource ? g_pRandomSource() : Rand();
}

float RandomSigned()
{
    const int r = LockedRandom();
    return (float(r) / 32767.0f - 0.5f) * 2.0f;
}

// Splits x into m x 2^e with m in 0.5..1, approximates the root of m with a polynomial around
// 0.75, then restores the exponent. For x = 8, m = 0.5 and e = 4, so q = 1 with remainder 1: about
// 0.7937 x 2 x 1.2599 = 2.
float CubeRoot(float x)
{
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    x = std::fabs(x);
    if (x == 0.0f)
        return 0.0f;
    int e = 0;
    const float m = std::frexp(x, &e);
    const float a = m - 0.75f;
    const float b = a * a;
    float c = a * 0.40380457f + 0.9085603f;
    c = c - b * 0.1794687f;
    c = c + (a * b) * 0.13293977f;
    c = c - (b * b) * 0.11816869f;
    // Rounds down for negative exponents too, keeping the table index in 0..2: e = -1 gives q = -1
    // and remainder 2.
    const int q = e < 0 ? (e - 2) / 3 : e / 3;
    c = std::ldexp(c, q);
    return kCubeRootSteps[e - 3 * q] * c * sign;
}

int NoisePermute(int i)
{
    return Perm(i);
}

void FillNoiseTable()
{
    g_bNoiseReady = true;
    for (int i = 0; i < 256; ++i)
        g_afNoise[i] = float(LockedRandom()) / 32767.0f;
}

void EnsureNoiseTable()
{
    if (g_bNoiseReady)
        return;
    // Keeps other locked draws out of the fill. Each draw enters the lock again on this thread, so
    // the lock must be re-entrant.
    CRandomLockHold hold;
    FillNoiseTable();
}

float NoiseTableValue(int i)
{
    return g_afNoise[i & 255];
}

// The weight s has zero slope at both cell ends, so neighbouring cells join smoothly. For x = 0.1,
// a = 1.6, the cell is 1, t = 0.6 and s = 0.648.
float Noise1D(float x)
{
    const float a = 16.0f * x;
    const float f0 = std::floor(a);
    const int i = TruncateToInt(f0);
    const float t = a - f0;
    const float s = (3.0f - 2.0f * t) * t * t;
    return g_afNoise[Perm(i)] * (1.0f - s) + s * g_afNoise[Perm(i + 1)];
}

// The sum is not normalised: with table values in 0..1, three octaves reach up to 1.75. Zero
// octaves give 0.
float FractalNoise(float x, int octaves)
{
    float sum = 0.0f;
    float g = 1.0f;
    for (int k = 0; k < octaves; ++k, g *= 2.0f)
        sum += Noise1D(x * g) / g;
    return sum;
}

float SignedFractalNoise(float x, int octaves)
{
    float sum = 0.0f;
    float g = 1.0f;
    for (int k = 0; k < octaves; ++k, g *= 2.0f)
        sum += (2.0f * Noise1D(x * g) - 1.0f) / g;
    return sum;
}

// Spreads points evenly through the unit ball: the cube root of a uniform draw is the radius, and
// a uniform height z and angle t give the direction.
void FillVectorNoiseTable()
{
    if (g_bVectorNoiseReady)
        return;
    g_bVectorNoiseReady = 1;
    S_VECTOR4 mean = {0.0f, 0.0f, 0.0f, 0.0f};
    for (S_VECTOR4& v : g_aVectorNoise) {
        const float l = CubeRoot(float(LockedRandom()) / 32767.0f);
        const float t = float(LockedRandom()) / 32767.0f * 6.2831855f;
        const float z = (float(LockedRandom()) / 32767.0f - 0.5f) * 2.0f;
        const float w = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
        // The angle goes through the engine's polynomial sine and cosine.
        float s, c;
        SinCos(t, &s, &c);
        v = {l * (w * s), l * (w * c), l * z, 0.0f};
        Vec4AddScaled(&mean, mean, v, 1.0f);
    }
    // mean holds the sum of the 256 entries and the factor is -1/256, so this takes the average
    // off each entry and the table has no net direction.
    for (S_VECTOR4& v : g_aVectorNoise)
        Vec4AddScaled(&v, v, mean, -0.00390625f);
}

void EnsureVectorNoiseTable()
{
    if (g_bVectorNoiseReady)
        return;
    CRandomLockHold hold;
    FillVectorNoiseTable();
}

const S_VECTOR4& VectorNoiseTableValue(int i)
{
    return g_aVectorNoise[i & 255];
}

// Adds the table vectors of the 2^count corners of the cell around the point, each times the
// product of its per-axis weights. The weights are linear, without the smoothing of Noise1D.
S_VECTOR4* VectorNoise(S_VECTOR4* out, const S_VECTOR4& point, int count)
{
    // count indexes the four-entry cell and weight arrays below.
    if (count < 1)
        count = 1;
    if (count > 4)
        count = 4;
    const float p[4] = {point.x, point.y, point.z, point.w};
    int cell[4], current[4];
    float weight[4];
    for (int k = 0; k < count; ++k) {
        const float v = 16.0f * p[k];
        const float fl = std::floor(v);
        cell[k] = TruncateToInt(fl);
        weight[k] = 1.0f - (v - fl);
        current[k] = cell[k];
    }
    S_VECTOR4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < (1 << count); ++c) {
        float w = 1.0f;
        for (int k = 0; k < count; ++k)
            w *= weight[k];
        int index = current[0];
        for (int k = 1; k < count; ++k)
            index = Perm(index) + current[k];
        Vec4AddScaled(&sum, sum, g_aVectorNoise[Perm(index)], w);
        // Steps to the next corner like a binary counter: axes whose bit in c is 1 return to the
        // lower cell and carry, and the first axis with a 0 bit moves up and stops. After c = 1,
        // axis 0 goes back and axis 1 goes up, each flipping its weight.
        for (int k = 0; k < count; ++k) {
            weight[k] = 1.0f - weight[k];
            if (!((c >> k) & 1)) {
                current[k] = cell[k] + 1;
                break;
            }
            current[k] = cell[k];
        }
    }
    *out = sum;
    return out;
}

namespace {

using PointNoise = S_VECTOR4* (*)(S_VECTOR4*, const S_VECTOR4&, int);

// The first octave is added whatever the octave count. out is written last, so it may be the same
// vector as point.
S_VECTOR4* Fractal(S_VECTOR4* out, const S_VECTOR4& point, float amplitude, int octaves, int count, PointNoise noise)
{
    S_VECTOR4 v;
    noise(&v, point, count);
    S_VECTOR4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4AddScaled(&sum, sum, v, amplitude);
    float g = 1.0f;
    float a = amplitude;
    for (int k = 1; k < octaves; ++k) {
        g *= 2.0f;
        a *= 0.5f;
        const S_VECTOR4 scaled = {point.x * g, point.y * g, point.z * g, point.w * g};
        noise(&v, scaled, count);
        Vec4AddScaled(&sum, sum, v, a);
    }
    *out = sum;
    return out;
}

S_VECTOR4* Slope(S_VECTOR4* out, const S_VECTOR4& point, int)
{
    return NoiseSlope4(out, point);
}

float LatticeValue(int x, int y, int z, int w)
{
    return g_afNoise[Perm(w + Perm(x + Perm(y + Perm(z))))];
}

} // namespace

S_VECTOR4* FractalVectorNoise(S_VECTOR4* out, const S_VECTOR4& point, float amplitude, int octaves, int count)
{
    return Fractal(out, point, amplitude, octaves, count, VectorNoise);
}

// Takes forward differences of the scalar table along x, y and z, each blended linearly between
// cells w and w + 1. Position is only floored, so the slope is constant inside a cell, and it is a
// difference per cell of 1/16 unit.
S_VECTOR4* NoiseSlope4(S_VECTOR4* out, const S_VECTOR4& point)
{
    const int X = FloorToInt(16.0f * point.x);
    const int Y = FloorToInt(16.0f * point.y);
    const int Z = FloorToInt(16.0f * point.z);
    const float vw = 16.0f * point.w;
    const int W = FloorToInt(vw);
    const float f = vw - std::floor(vw);
    const float base0 = LatticeValue(X, Y, Z, W);
    const float base1 = LatticeValue(X, Y, Z, W + 1);
    S_VECTOR4 r;
    r.x = f * (LatticeValue(X + 1, Y, Z, W + 1) - base1) + (1.0f - f) * (LatticeValue(X + 1, Y, Z, W) - base0);
    r.y = f * (LatticeValue(X, Y + 1, Z, W + 1) - base1) + (1.0f - f) * (LatticeValue(X, Y + 1, Z, W) - base0);
    r.z = f * (LatticeValue(X, Y, Z + 1, W + 1) - base1) + (1.0f - f) * (LatticeValue(X, Y, Z + 1, W) - base0);
    r.w = 0.0f;
    *out = r;
    return out;
}

S_VECTOR4* FractalNoiseSlope4(S_VECTOR4* out, const S_VECTOR4& point, float amplitude, int octaves)
{
    return Fractal(out, point, amplitude, octaves, 4, Slope);
}

// Only the low 8 bits of the seed count. They shift the starting cell, so neighbouring seeds give
// the same curve displaced by 1/16 in x.
S_VECTOR4* VectorNoise1D(S_VECTOR4* out, float x, uint32_t seed)
{
    const float a = 16.0f * x;
    const float f0 = std::floor(a);
    const int i = int(seed & 255u) + TruncateToInt(f0);
    const float t = a - f0;
    const float s = (3.0f - 2.0f * t) * t * t;
    S_VECTOR4 r = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4AddScaled(&r, r, g_aVectorNoise[Perm(i)], 1.0f - s);
    Vec4AddScaled(&r, r, g_aVectorNoise[Perm(i + 1)], s);
    *out = r;
    return out;
}

S_VECTOR4* FractalVectorNoise1D(S_VECTOR4* out, float x, int octaves, uint32_t seed)
{
    S_VECTOR4 sum;
    VectorNoise1D(&sum, x, seed);
    float g = 1.0f;
    float a = 1.0f;
    for (int k = 1; k < octaves; ++k) {
        a *= 0.5f;
        g *= 2.0f;
        S_VECTOR4 v;
        VectorNoise1D(&v, g * x, seed);
        Vec4AddScaled(&sum, sum, v, a);
    }
    *out = sum;
    return out;
}

} // namespace qel2
