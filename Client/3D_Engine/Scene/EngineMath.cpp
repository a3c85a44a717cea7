/*
 * Matrix, vector and quaternion arithmetic for the scene code. Points are row vectors, so
 * translation sits in row 3 and a transform appended to a matrix works on its columns. The
 * inverses come in several strengths: a transpose for rigid matrices, a 3x3 inverse with or
 * without translation, and a full 4x4 one through the adjugate. Several functions copy their input
 * or collect the result in locals first, which lets the output be the same object as the input.
 */
#include "Client/3D_Engine/Scene/EngineMath.h"

#include <cmath>
#include <cstdlib>

namespace qel2 {

namespace {

const S_VECTOR4 kUpVector = {0.0f, 1.0f, 0.0f, 0.0f};

// The vector must not have zero length: 1 / 0 times 0 would leave NaN in the components.
void Normalize3(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float k = 1.0f / length;
    v[0] *= k;
    v[1] *= k;
    v[2] *= k;
}

// out must be a different array from a and b, because out[0] is written before a[0] and b[0] are
// read for the other components.
void Cross3(float out[3], const float a[3], const float b[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

S_MATRIX44* MatrixLookAtRH(S_MATRIX44* out, const S_VECTOR4& eye, const S_VECTOR4& target,
                           const S_VECTOR4& up)
{
    const float e[3] = {eye.x, eye.y, eye.z};
    const float u[3] = {up.x, up.y, up.z};
    // The z axis points from the target back to the eye, so the camera looks along -z. Eye and
    // target must differ, and up must not be parallel to the line between them, or an axis has no
    // length to normalise.
    float z[3] = {eye.x - target.x, eye.y - target.y, eye.z - target.z};
    Normalize3(z);
    float x[3];
    Cross3(x, u, z);
    Normalize3(x);
    float y[3];
    // z and x are unit vectors at right angles, so y needs no normalising.
    Cross3(y, z, x);

    for (int r = 0; r < 3; ++r) {
        out->m[r][0] = x[r];
        out->m[r][1] = y[r];
        out->m[r][2] = z[r];
        out->m[r][3] = 0.0f;
    }
    // Moves the eye to the origin. Eye (0, 0, 5) looking at the origin with up (0, 1, 0) gives row
    // 3 = (0, 0, -5, 1), which puts the target at z = -5.
    out->m[3][0] = -(x[0] * e[0] + x[1] * e[1] + x[2] * e[2]);
    out->m[3][1] = -(y[0] * e[0] + y[1] * e[1] + y[2] * e[2]);
    out->m[3][2] = -(z[0] * e[0] + z[1] * e[1] + z[2] * e[2]);
    out->m[3][3] = 1.0f;
    return out;
}

S_MATRIX44* MatrixPerspectiveFovRH(S_MATRIX44* out, float fovY, float aspect, float zn, float zf)
{
    const float ys = 1.0f / std::tan(fovY * 0.5f);
    *out = S_MATRIX44{};
    out->m[0][0] = ys / aspect;
    out->m[1][1] = ys;
    // Together with m[3][2] this maps the near plane to depth 0 and the far plane to 1 after the
    // division by w = -z. With near 1 and far 101 both elements are -1.01: z = -101 gives 102.01 -
    // 1.01 = 101, and 101 / 101 = 1. Near and far must differ.
    out->m[2][2] = zf / (zn - zf);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}

S_MATRIX44* MatrixOrthoRH(S_MATRIX44* out, float width, float height, float zn, float zf,
                          float zoom)
{
    *out = S_MATRIX44{};
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    // Depth runs linearly here, (z + zn) / (zn - zf), from 0 at the near plane to 1 at the far
    // plane, before w is divided out. A zoom of 2 stores w = 0.5, which doubles x, y and z in that
    // division.
    out->m[2][2] = 1.0f / (zn - zf);
    out->m[3][2] = zn / (zn - zf);
    // A zoom of exactly 1 keeps w = 1 bit for bit instead of going through a division.
    out->m[3][3] = zoom == 1.0f ? 1.0f : 1.0f / zoom;
    return out;
}

// This inverts the rotation only if its rows are orthonormal. Translation is dropped and row 3
// reset, so the caller fills in a position afterwards.
S_MATRIX44* MatrixTransposeRotation(S_MATRIX44* out, const S_MATRIX44& in)
{
    const S_MATRIX44 src = in;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out->m[r][c] = src.m[c][r];
        out->m[r][3] = 0.0f;
    }
    out->m[3][0] = 0.0f;
    out->m[3][1] = 0.0f;
    out->m[3][2] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}

const S_VECTOR4* GetUpVector()
{
    return &kUpVector;
}

}  // namespace qel2

S_MATRIX44* MatrixMultiplyRotationZ(S_MATRIX44* out, const S_MATRIX44& src, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The copy is needed when out and src are the same: column 1 is computed from the old column
    // 0, which has already been overwritten by then.
    const S_MATRIX44 in = src;
    for (int r = 0; r < 4; ++r) {
        // Rotates the x and y parts of each row, which appends the rotation to src. At 90 degrees
        // a row starting (1, 0) becomes (0, 1).
        out->m[r][0] = c * in.m[r][0] - s * in.m[r][1];
        out->m[r][1] = s * in.m[r][0] + c * in.m[r][1];
        out->m[r][2] = in.m[r][2];
        out->m[r][3] = in.m[r][3];
    }
    return out;
}

namespace {

// The sixteen cofactors of m, transposed (the adjugate), into inv; returns the determinant.
float Adjugate44(const S_MATRIX44& in, float inv[16])
{
    // The matrix is read as sixteen flat elements, row * 4 + column, and inv uses the same layout.
    const float* m = &in.m[0][0];

    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Row 0 of the matrix times column 0 of the adjugate is the determinant, so no further
    // products are needed.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

void ScaleInto(S_MATRIX44* out, const float inv[16], float det)
{
    const float k = 1.0f / det;
    float* o = &out->m[0][0];
    for (int i = 0; i < 16; ++i)
        o[i] = inv[i] * k;
}

}  // namespace

// For matrices known to be invertible: the determinant is not tested, and a zero would be divided
// by. InvertMatrix44IfRegular has the test.
S_MATRIX44* InvertMatrix44(S_MATRIX44* out, const S_MATRIX44& in)
{
    float inv[16];
    // inv is passed by address and filled while the arguments are evaluated, so it is complete
    // when ScaleInto reads it.
    ScaleInto(out, inv, Adjugate44(in, inv));
    return out;
}

bool InvertMatrix44IfRegular(S_MATRIX44* out, const S_MATRIX44& in)
{
    float inv[16];
    const float det = Adjugate44(in, inv);
    // Only an exact zero is refused, leaving out untouched; a nearly singular matrix passes and
    // gives very large elements.
    if (det == 0.0f)
        return false;
    ScaleInto(out, inv, det);
    return true;
}

namespace qel2 {

// Valid for rotation plus translation only. A uniform scale of 2 would come out as 2 and not 0.5,
// so scaled matrices need MatrixInverseAffine.
S_MATRIX44* MatrixInverseRigid(S_MATRIX44* out, const S_MATRIX44& in)
{
    const S_MATRIX44 m = in;
    const float t[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out->m[r][c] = m.m[c][r];
        out->m[r][3] = 0.0f;
    }
    // The old translation is negated and carried through the transposed rotation: with no
    // rotation, (1, 2, 3) becomes (-1, -2, -3).
    for (int k = 0; k < 3; ++k)
        out->m[3][k] = -(t[0] * m.m[k][0] + t[1] * m.m[k][1] + t[2] * m.m[k][2]);
    out->m[3][3] = 1.0f;
    return out;
}

}  // namespace qel2

namespace {

// Inverse of the upper 3x3 into inv; false (inv untouched) when |det| is below the bound.
bool Invert3x3(const S_MATRIX44& in, float inv[3][3])
{
    const float a = in.m[0][0], b = in.m[0][1], c = in.m[0][2];
    const float d = in.m[1][0], e = in.m[1][1], f = in.m[1][2];
    const float g = in.m[2][0], h = in.m[2][1], i = in.m[2][2];
    // Cofactors of the first column.
    const float c00 = e * i - f * h;
    const float c01 = c * h - b * i;
    const float c02 = b * f - c * e;
    // Expansion down the first column reuses the three cofactors that also form row 0 of the
    // inverse.
    const float det = a * c00 + d * c01 + g * c02;
    // Both signs are tested so that mirrored matrices, whose determinant is negative, still
    // invert. The determinant follows the cube of a uniform scale: 0.01 gives 0.000001.
    if (det > -kInverseDeterminantBound && det < kInverseDeterminantBound)
        return false;
    const float k = 1.0f / det;
    inv[0][0] = c00 * k;
    inv[0][1] = c01 * k;
    inv[0][2] = c02 * k;
    inv[1][0] = (f * g - d * i) * k;
    inv[1][1] = (a * i - c * g) * k;
    inv[1][2] = (c * d - a * f) * k;
    inv[2][0] = (d * h - e * g) * k;
    inv[2][1] = (b * g - a * h) * k;
    inv[2][2] = (a * e - b * d) * k;
    return true;
}

// Row 3 is left to the caller, which either clears it or computes the translation.
void Store3x3(S_MATRIX44* out, const float inv[3][3])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out->m[r][c] = inv[r][c];
        out->m[r][3] = 0.0f;
    }
}

}  // namespace

S_MATRIX44* MatrixInverse3x3(S_MATRIX44* out, const S_MATRIX44& in)
{
    float inv[3][3];
    // On a refused matrix out keeps its former contents and is returned all the same, so the
    // return value does not tell the two cases apart.
    if (!Invert3x3(in, inv))
        return out;
    Store3x3(out, inv);
    out->m[3][0] = out->m[3][1] = out->m[3][2] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}

S_MATRIX44* MatrixInverseAffine(S_MATRIX44* out, const S_MATRIX44& in)
{
    float inv[3][3];
    if (!Invert3x3(in, inv))
        return out;
    // The translation is saved first because out may be the same matrix as in, and row 3 is
    // overwritten one element at a time.
    const float t[3] = {in.m[3][0], in.m[3][1], in.m[3][2]};
    Store3x3(out, inv);
    for (int c = 0; c < 3; ++c)
        out->m[3][c] = -(t[0] * inv[0][c] + t[1] * inv[1][c] + t[2] * inv[2][c]);
    out->m[3][3] = 1.0f;
    return out;
}

S_MATRIX44* MatrixTranspose(S_MATRIX44* dst, const S_MATRIX44& src)
{
    const S_MATRIX44 m = src;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dst->m[r][c] = m.m[c][r];
    return dst;
}

S_MATRIX44* MatrixMultiplyTranslation(S_MATRIX44* dst, const S_MATRIX44& src, const S_VECTOR4& v)
{
    const float t[3] = {v.x, v.y, v.z};
    for (int r = 0; r < 4; ++r) {
        // In an affine matrix w is 0 for rows 0 to 2 and 1 for row 3, so only the translation row
        // moves. Reading it from the matrix keeps the product right for projections too.
        const float w = src.m[r][3];
        for (int c = 0; c < 3; ++c)
            dst->m[r][c] = src.m[r][c] + w * t[c];
        dst->m[r][3] = w;
    }
    return dst;
}

// The scale is applied after src, so it multiplies whole columns, translation included: (1, 2, 3)
// scaled by 2 becomes (2, 4, 6).
S_MATRIX44* MatrixMultiplyScaling(S_MATRIX44* dst, const S_MATRIX44& src, const S_VECTOR4& v)
{
    const float s[3] = {v.x, v.y, v.z};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            dst->m[r][c] = src.m[r][c] * s[c];
        dst->m[r][3] = src.m[r][3];
    }
    return dst;
}

S_VECTOR4* Vec4AddScaled(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t)
{
    out->x = a.x + b.x * t;
    out->y = a.y + b.y * t;
    out->z = a.z + b.z * t;
    out->w = a.w + b.w * t;
    return out;
}

S_MATRIX44* MatrixFromRotationTranslation(S_MATRIX44* out, const S_VECTOR4& q, const S_VECTOR4& t)
{
    const S_VECTOR4 one = {1.0f, 1.0f, 1.0f, 0.0f};
    return MatrixFromScaleRotationTranslation(out, one, q, t);
}

namespace {

// x (120 - 20 x^2 + x^4) / 120: the sine near 0, good to about 0.5 % at pi / 2.
float PolySine(float x)
{
    const float x2 = x * x;
    return x * (120.0f - 20.0f * x2 + x2 * x2) * (1.0f / 120.0f);
}

// pi / 2 - d (1 + d^2 (1/6 + d^2 (3/40 + d^2 (5/112 + d^2 0.041791946)))): the arc cosine's series.
float PolyArcCosine(float d)
{
    const float d2 = d * d;
    return 1.5707964f - d * (1.0f + d2 * (0.16666667f + d2 * (0.075f + d2 * (0.04464286f + d2 * 0.041791946f))));
}

}  // namespace

// Both inputs are expected to have unit length, because their dot product is taken as the cosine
// of the angle between them. The result is not normalised again: at d = 0.9 and t = 0.5 its length
// is about 0.975.
S_VECTOR4* QuaternionSlerp(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // For practically equal inputs a is returned whatever t is.
    if (d > 0.9999881f && d < 1.0000119f) {
        *out = a;
        return out;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Outside this range the arc is short enough for the plain linear weights. Inside it the angle
    // is at least about 0.45, so the sine divided by below stays well away from 0.
    if (d > -0.9f && d < 0.9f) {
        // The angle of the shorter arc; b's sign is taken care of below.
        const float angle = PolyArcCosine(std::fabs(d));
        // Dividing by the same approximation makes the weights 1 and 0 at the ends of t. For d = 0
        // and t = 0.5 both come to about 0.704.
        const float k = 1.0f / PolySine(angle);
        wa = PolySine(wa * angle) * k;
        wb = PolySine(t * angle) * k;
    }
    // A quaternion and its negative are the same rotation, so turning b's sign takes the shorter
    // way round.
    if (d < 0.0f)
        wb = -wb;
    // All four components are finished before out is written, so out may be a or b.
    const S_VECTOR4 r = {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                         a.w * wa + b.w * wb};
    *out = r;
    return out;
}
