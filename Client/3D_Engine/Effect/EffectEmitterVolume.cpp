/*
 * Picks random points in or on emitter shapes, measures the shapes and tests points against them.
 * A shape is a record with a kind, a matrix and a run of float parameters whose meaning depends on
 * the kind. Raw data goes through ValidateEmitterVolume first; Bind then marks the record usable
 * and Precompute fills the derived parameters that sampling, measuring and containment read.
 * Shapes are sampled in their own frame, with y as the axis and azimuth running from +z toward +x,
 * and are then placed by the matrix.
 */
#include "EffectEmitterVolume.h"

#include "EffectNoise.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kFullTurn = 6.2831736f;
constexpr float kFullBand = 1.9999881f;

// dim is the shape's dimension, params the number of floats stored, and inputs the number of
// leading floats that must be supplied. Where params is larger, Precompute writes the rest: the
// disc sector has 4 inputs and derives parameters 4 to 6.
struct SKindInfo {
    int dim;
    int params;
    int inputs;
};
const SKindInfo kKinds[kEmitterVolumeKindCount] = {
    {3, 11, 6}, {3, 3, 3}, {3, 8, 5}, {2, 7, 5}, {2, 7, 4}, {2, 2, 2},
    {2, 4, 4}, {2, 7, 5}, {1, 3, 3}, {1, 1, 1}, {0, 0, 0},
};

float Draw() { return float(LockedRandom()) / 32767.0f; }

// Its absolute value is the factor by which the matrix scales a volume.
float Det3(const S_MATRIX44& m)
{
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}
float RowLength(const S_MATRIX44& m, int r)
{
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}
// sqrt(max(0, 1 - c^2)): a NaN band gives 0, as fmax would; 1 - c^2 is never -0.
float SinCosBand(float c)
{
    const float d = 1.0f - c * c;
    return std::sqrt(d > 0.0f ? d : 0.0f);
}

// The azimuth limits: start tangent t0, end tangent t1.
bool SectorTest(float x, float z, float th0, float th1, float t0, float t1)
{
    const float span = th1 - th0;
    // A full turn has no limits to test, and its start and end lines would coincide.
    if (span >= kFullTurn)
        return true;
    const float a0 = ReduceAngleByPi(th0);
    const float a1 = ReduceAngleByPi(th1);
    // Each limit is a line through the axis, and the angle decides which side of it counts.
    // Multiplying by z instead of dividing avoids a special case at z = 0. For limits 0 and pi/4
    // the tangents are 0 and 1, so the point x = 1, z = 2 passes both tests.
    const bool s = std::fabs(a0) < kHalfPi ? x >= z * t0 : x <= z * t0;
    const bool e = std::fabs(a1) < kHalfPi ? x <= z * t1 : x >= z * t1;
    // A sector narrower than half a turn is the overlap of the two half-planes; a wider one is
    // their union.
    return span < kPi ? (s && e) : (s || e);
}

// The row must match the kind, so a record whose row is still 0, or whose kind was changed without
// another Bind, is treated as unbound.
bool Bound(const S_EMITTER_VOLUME* v)
{
    return v->nKind >= 0 && v->nKind < kEmitterVolumeKindCount && v->nRow == v->nKind + 1;
}

} // namespace

// Removes whole multiples of pi in one step, which leaves the tangent unchanged: 7.0 loses 2 pi
// and becomes about 0.717. Infinity and NaN are returned as they are.
float ReduceAngleByPi(float a)
{
    if (!std::isfinite(a))
        return a;
    double r = a;
    if (r < -kPi)
        r += kPi * std::ceil((-double(kPi) - r) / kPi);
    else if (r > kPi)
        r -= kPi * std::ceil((r - double(kPi)) / kPi);
    // The last two tests catch a result that rounding has left just outside the range.
    float f = float(r);
    if (f < -kPi)
        f += kPi;
    if (f > kPi)
        f -= kPi;
    return f;
}

int EmitterVolumeParamCount(int32_t kind)
{
    return kind >= 0 && kind < kEmitterVolumeKindCount ? kKinds[kind].params : 0;
}

int32_t S_EMITTER_VOLUME::Bind(S_EMITTER_VOLUME* record)
{
    if (record->nKind < 0 || record->nKind >= kEmitterVolumeKindCount)
        return record->nRow = 0;
    return record->nRow = record->nKind + 1;
}

// Writes only the size, kind and row. The caller must supply the matrix, whose last row is the
// point Sample returns.
void S_EMITTER_VOLUME::InitPoint(void* memory)
{
    S_EMITTER_VOLUME* v = static_cast<S_EMITTER_VOLUME*>(memory);
    v->nSize = 80;
    v->nKind = EV_POINT;
    v->nRow = EV_POINT + 1;
}

int S_EMITTER_VOLUME::GetDimension() const { return Bound(this) ? kKinds[nKind].dim : 0; }
int S_EMITTER_VOLUME::GetParamCount() const { return Bound(this) ? kKinds[nKind].params : 0; }
int S_EMITTER_VOLUME::GetInputParamCount() const { return Bound(this) ? kKinds[nKind].inputs : 0; }

// Gives a volume, an area or a length according to the shape's dimension, 1 for a point and 0 for
// an unbound record. Sector kinds use derived parameters, so Precompute must have run.
float S_EMITTER_VOLUME::GetMeasure() const
{
    if (!Bound(this))
        return 0.0f;
    const float* p = Params();
    const S_MATRIX44& m = matrix;
    switch (nKind) {
    // The difference of cubed radii times the cosine band times the azimuth span, over 3. A full
    // unit sphere gives 1 x 2 x 2 pi / 3, about 4.19.
    case EV_SPHERE_SECTOR: return std::fabs(Det3(m) * p[6] * (p[8] - p[7]) * (p[3] - p[2]) / 3.0f);
    case EV_BOX: return std::fabs(Det3(m) * p[0] * p[1] * p[2]);
    case EV_CYLINDER_SECTOR: return std::fabs(Det3(m) * p[4] * p[5] * (p[3] - p[2]) * 0.5f);
    case EV_SPHERE_SURFACE: return p[0] * p[0] * std::fabs((p[6] - p[5]) * (p[2] - p[1]));
    // The disc lies in the xz plane, so the lengths of matrix rows 0 and 2 scale its area.
    case EV_DISC_SECTOR: return std::fabs(RowLength(m, 0) * RowLength(m, 2) * p[4] * (p[3] - p[2]) * 0.5f);
    case EV_RECTANGLE: return std::fabs(RowLength(m, 0) * RowLength(m, 2) * p[0] * p[1]);
    case EV_CYLINDER_SURFACE: return std::fabs((p[2] - p[1]) * p[3] * p[0]);
    case EV_CONE_SURFACE: return std::fabs(std::sin(p[4]) * p[5] * (p[3] - p[2]) * 0.5f);
    case EV_ARC: return std::fabs((p[2] - p[1]) * p[0]);
    case EV_LINE: return RowLength(m, 1) * p[0];
    default: return 1.0f;
    }
}

namespace {

// The sphere surface's point for its two draws (azimuth, then height), in the volume's own frame.
inline void SphereSurfaceLocal(const float* p, float u, float v, float* outX, float* outY, float* outZ)
{
    const float th = p[1] + u * (p[2] - p[1]);
    // The cosine of the polar angle is spread evenly, not the angle itself. Bands of equal cosine
    // width have equal area on a sphere, so points do not crowd at the poles.
    const float c = p[5] + v * (p[6] - p[5]);
    const float s = SinCosBand(c);
    *outX = p[0] * s * std::sin(th), *outY = p[0] * c, *outZ = p[0] * s * std::cos(th);
}

// A point of the volume's own frame placed by its matrix.
inline void Place(const S_MATRIX44& m, float x, float y, float z, S_VECTOR4* out)
{
    *out = {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
            x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]};
}

// A point of a volume kind other than the point in the volume's own frame. Kept apart from
// Sample, so that a point volume does not pay for the registers the kinds' arithmetic takes.
[[gnu::noinline]] void SampleLocal(int32_t kind, const float* p, float* outX, float* outY, float* outZ)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    switch (kind) {
    case EV_SPHERE_SECTOR: {
        const float th = p[2] + Draw() * (p[3] - p[2]);
        const float c = p[7] + Draw() * (p[8] - p[7]);
        const float s = SinCosBand(c);
        const float q = p[0] / p[1];
        const float k = q * q * q;
        // Volume grows with the cube of the radius, so the cube is drawn evenly and its root
        // taken. For radii 1 and 2, k is 0.125, and a draw of 0.5 gives 2 x cbrt(0.5625), about
        // 1.65.
        const float r = p[1] * CubeRoot(k + (1.0f - k) * Draw());
        x = r * s * std::sin(th), y = r * c, z = r * s * std::cos(th);
        break;
    }
    case EV_BOX: {
        // Parameters are full edge lengths, and subtracting 0.5 centres the box on its origin.
        x = (Draw() - 0.5f) * p[0];
        y = (Draw() - 0.5f) * p[1];
        z = (Draw() - 0.5f) * p[2];
        break;
    }
    case EV_CYLINDER_SECTOR: {
        const float th = p[2] + Draw() * (p[3] - p[2]);
        y = (Draw() - 0.5f) * p[4];
        // Area grows with the square of the radius, so the square is drawn evenly. With inner
        // radius 0 and p[5] = 4, a draw of 0.25 gives radius 1.
        const float r = std::sqrt(p[0] * p[0] + Draw() * p[5]);
        x = r * std::sin(th), z = r * std::cos(th);
        break;
    }
    case EV_SPHERE_SURFACE: {
        // Drawn into named variables because C++ does not fix the order in which function
        // arguments are evaluated; the azimuth must take the first draw, as it does in
        // DrawSphereSurface.
        const float u = Draw();
        const float v = Draw();
        SphereSurfaceLocal(p, u, v, &x, &y, &z);
        break;
    }
    case EV_DISC_SECTOR: {
        const float th = p[2] + Draw() * (p[3] - p[2]);
        const float r = std::sqrt(p[0] * p[0] + Draw() * p[4]);
        x = r * std::sin(th), z = r * std::cos(th);
        break;
    }
    case EV_RECTANGLE: {
        x = (Draw() - 0.5f) * p[0];
        z = (Draw() - 0.5f) * p[1];
        break;
    }
    case EV_CYLINDER_SURFACE: {
        const float th = p[1] + Draw() * (p[2] - p[1]);
        y = (Draw() - 0.5f) * p[3];
        x = p[0] * std::sin(th), z = p[0] * std::cos(th);
        break;
    }
    case EV_CONE_SURFACE: {
        const float th = p[2] + Draw() * (p[3] - p[2]);
        const float c = p[6];
        const float s = SinCosBand(c);
        // This radius is the distance from the apex along the slope; the fixed angle then splits
        // it into height and distance from the axis.
        const float r = std::sqrt(p[0] * p[0] + Draw() * p[5]);
        x = r * s * std::sin(th), y = r * c, z = r * s * std::cos(th);
        break;
    }
    case EV_ARC: {
        const float th = p[1] + Draw() * (p[2] - p[1]);
        x = p[0] * std::sin(th), z = p[0] * std::cos(th);
        break;
    }
    case EV_LINE: y = (Draw() - 0.5f) * p[0]; break;
    default: break;
    }
    *outX = x, *outY = y, *outZ = z;
}

} // namespace

void S_EMITTER_VOLUME::Sample(S_VECTOR4* out) const
{
    // An unbound record leaves the output untouched and uses no random numbers.
    if (!Bound(this))
        return;
    if (nKind == EV_POINT) {
        std::memcpy(out, matrix.m[3], 16);
        return;
    }
    float x, y, z;
    SampleLocal(nKind, Params(), &x, &y, &z);
    Place(matrix, x, y, z, out);
}

// Takes the two random numbers without computing the point, so SphereSurfacePoint can do the
// arithmetic later and arrive at the point Sample would have given for the same draws.
bool S_EMITTER_VOLUME::DrawSphereSurface(float* draws) const
{
    if (!Bound(this) || nKind != EV_SPHERE_SURFACE)
        return false;
    draws[0] = Draw();
    draws[1] = Draw();
    return true;
}

void S_EMITTER_VOLUME::SphereSurfacePoint(const float* draws, S_VECTOR4* out) const
{
    // Nothing is checked here: the draws must come from a successful DrawSphereSurface on this
    // record, otherwise another kind's parameters would be read as a sphere's.
    float x, y, z;
    SphereSurfaceLocal(Params(), draws[0], draws[1], &x, &y, &z);
    Place(matrix, x, y, z, out);
}

void S_EMITTER_VOLUME::SampleMany(uint32_t n, S_VECTOR4* out) const
{
    for (uint32_t i = 0; i < n; ++i)
        Sample(out + i);
}

// The point is compared in the volume's own frame; the matrix is not applied, so the caller must
// transform a world point first. Kinds without a case give false.
bool S_EMITTER_VOLUME::Contains(const S_VECTOR4& pt) const
{
    if (!Bound(this))
        return false;
    const float* p = Params();
    const float x = pt.x, y = pt.y, z = pt.z;
    switch (nKind) {
    case EV_SPHERE_SECTOR: {
        const float d2 = x * x + y * y + z * z;
        // Comparing squares saves a root, and the negated form rejects NaN. The radial limits
        // include their boundary, unlike the box and rectangle tests.
        if (!(p[0] * p[0] <= d2 && d2 <= p[1] * p[1]))
            return false;
        if (!(p[8] - p[7] >= kFullBand)) {
            const float g = std::sqrt(d2);
            // A point's height is its distance times the cosine of its polar angle. At distance 2
            // with cosine limits 0 and 1, y must lie between 0 and 2.
            if (!(g * p[7] <= y && y <= g * p[8]))
                return false;
        }
        return SectorTest(x, z, p[2], p[3], p[10], p[9]);
    }
    case EV_BOX: return std::fabs(x) < p[0] / 2 && std::fabs(y) < p[1] / 2 && std::fabs(z) < p[2] / 2;
    case EV_CYLINDER_SECTOR: {
        if (!(-p[4] / 2 <= y && y <= p[4] / 2))
            return false;
        const float d2 = x * x + z * z;
        if (!(p[0] * p[0] <= d2 && d2 <= p[1] * p[1]))
            return false;
        return SectorTest(x, z, p[2], p[3], p[7], p[6]);
    }
    case EV_DISC_SECTOR: {
        const float d2 = x * x + z * z;
        if (!(p[0] * p[0] <= d2 && d2 <= p[1] * p[1]))
            return false;
        return SectorTest(x, z, p[2], p[3], p[6], p[5]);
    }
    case EV_RECTANGLE: return std::fabs(x) < p[0] / 2 && std::fabs(z) < p[1] / 2;
    case EV_LINE: return std::fabs(y) < p[0] / 2;
    default: return false;
    }
}

// Reads only input parameters and writes only derived ones, so it can be repeated, and must be
// whenever an input changes.
void S_EMITTER_VOLUME::Precompute()
{
    if (!Bound(this))
        return;
    float* p = Params();
    switch (nKind) {
    case EV_SPHERE_SECTOR:
        p[6] = p[1] * p[1] * p[1] - p[0] * p[0] * p[0];
        // Cosine falls as the polar angle grows from 0 to pi, so the larger angle p[5] supplies
        // the lower limit and p[4] the upper.
        p[7] = std::cos(p[5]);
        p[8] = std::cos(p[4]);
        p[9] = std::tan(p[3]);
        p[10] = std::tan(p[2]);
        break;
    case EV_CYLINDER_SECTOR:
        p[5] = p[1] * p[1] - p[0] * p[0];
        p[6] = std::tan(p[3]);
        p[7] = std::tan(p[2]);
        break;
    case EV_SPHERE_SURFACE:
        p[5] = std::cos(p[4]);
        p[6] = std::cos(p[3]);
        break;
    case EV_DISC_SECTOR:
        p[4] = p[1] * p[1] - p[0] * p[0];
        p[5] = std::tan(p[3]);
        p[6] = std::tan(p[2]);
        break;
    case EV_CONE_SURFACE:
        p[5] = p[1] * p[1] - p[0] * p[0];
        p[6] = std::cos(p[4]);
        break;
    default: break;
    }
}

// Returns the record's stated size, or 0 when it is refused. It only checks: the record still
// needs Bind before use.
uint32_t ValidateEmitterVolume(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    // The sum is made in 64 bits so that a huge offset cannot wrap round and appear to fit.
    if (!image || (offset & 3u) || uint64_t(offset) + kEmitterVolumeHeaderSize > imageSize)
        return 0;
    int32_t size, kind;
    std::memcpy(&size, image + offset, 4);
    std::memcpy(&kind, image + offset + 4, 4);
    if (kind < 0 || kind >= kEmitterVolumeKindCount)
        return 0;
    const uint64_t need = kEmitterVolumeHeaderSize + 4u * uint64_t(kKinds[kind].params);
    // The sign is tested before the conversions to unsigned. A size above the minimum is accepted
    // as long as the record ends inside the image.
    if (size < 0 || uint64_t(size) < need || uint64_t(offset) + uint32_t(size) > imageSize)
        return 0;
    return uint32_t(size);
}

bool SampleBoundVolume(const uint8_t* object, uint32_t available, S_VECTOR4* out)
{
    if (!object || available < kEmitterVolumeHeaderSize || (reinterpret_cast<uintptr_t>(object) & 3u))
        return false;
    const S_EMITTER_VOLUME* v = reinterpret_cast<const S_EMITTER_VOLUME*>(object);
    // The bound test comes first because it proves the kind is a valid table index. True is
    // returned only after a point has been written.
    if (!Bound(v) || available < kEmitterVolumeHeaderSize + 4u * uint32_t(kKinds[v->nKind].params))
        return false;
    v->Sample(out);
    return true;
}

} // namespace qel2
