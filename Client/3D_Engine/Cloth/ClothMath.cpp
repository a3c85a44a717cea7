/*
 * Does the rotation and small linear algebra arithmetic of the cloth simulation, keeping no state
 * between calls. Matrices become quaternions, where a turn can be halved or raised to a fraction,
 * and then become matrices again; MatrixFractionalRotation runs that whole path. The conversions
 * share one sign convention, so a change to one has to be mirrored in the others. Functions that
 * normalise a vector expect it to have some length.
 */
#include "Client/3D_Engine/Cloth/ClothMath.h"

#include <cmath>

#include "Client/3D_Engine/Scene/EngineMath.h"

namespace qel2 {

namespace {

constexpr float kSmall = 1.1920929e-5f;

S_VECTOR4 Row(const S_MATRIX44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

void SetRow(S_MATRIX44* m, int r, const S_VECTOR4& v, float w)
{
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = w;
}

S_VECTOR4 Normalized3(const S_VECTOR4& v)
{
    // A zero vector would divide by zero here and come out as NaN, so callers pass vectors that
    // have a direction.
    const float k = 1.0f / std::sqrt(Vec3Dot(v, v));
    return {v.x * k, v.y * k, v.z * k, 0.0f};
}

}  // namespace

float ReciprocalSqrt(float x) { return 1.0f / std::sqrt(x); }

S_VECTOR4* Vec4ScaledDifference(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t)
{
    *out = {a.x - b.x * t, a.y - b.y * t, a.z - b.z * t, a.w - b.w * t};
    return out;
}

S_MATRIX44* MatrixProduct(S_MATRIX44* out, const S_MATRIX44& first, const S_MATRIX44& second)
{
    // The product is gathered in a local because later elements still read the inputs, either of
    // which may be out.
    S_MATRIX44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = first.m[i][0] * second.m[0][j] + first.m[i][1] * second.m[1][j] +
                        first.m[i][2] * second.m[2][j] + first.m[i][3] * second.m[3][j];
    *out = r;
    return out;
}

S_MATRIX44* MatrixIdentity(S_MATRIX44* out)
{
    *out = S_MATRIX44{};
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
    return out;
}

S_MATRIX44* MatrixInverseAffineOrIdentity(S_MATRIX44* out, const S_MATRIX44& in)
{
    S_MATRIX44 r;
    // The identity is stored first, so it is what remains if the inversion writes nothing.
    MatrixIdentity(&r);
    MatrixInverseAffine(&r, in);
    *out = r;
    return out;
}

S_MATRIX44* MatrixFromAxisUpPosition(S_MATRIX44* out, const S_VECTOR4& axis, const S_VECTOR4& up,
                                     const S_VECTOR4& position)
{
    const S_VECTOR4 z = Normalized3(axis);
    // up must not be parallel to axis, or this cross product is zero and has no direction. Row 1
    // needs no normalising, being the cross product of two perpendicular unit vectors.
    const S_VECTOR4 x = Normalized3(Vec3Cross(up, z));
    const S_VECTOR4 y = Vec3Cross(z, x);
    const S_VECTOR4 p = position;
    SetRow(out, 0, x, 0.0f);
    SetRow(out, 1, y, 0.0f);
    SetRow(out, 2, z, 0.0f);
    SetRow(out, 3, p, 1.0f);
    return out;
}

S_VECTOR4* MatrixToQuaternion(S_VECTOR4* out, const S_MATRIX44& m)
{
    const float m00 = m.m[0][0], m11 = m.m[1][1], m22 = m.m[2][2];
    const float trace = m00 + m11 + m22;
    float x, y, z, w;
    // Each branch takes the root of a component that is at least about 0.5 for a rotation, so the
    // division by it stays well conditioned. A quarter turn about z has trace 1: w = 0.7071, k =
    // 0.3536 and z = (1 - (-1)) * k = 0.7071.
    if (trace > 0.0f) {
        w = std::sqrt(trace + 1.0f) * 0.5f;
        const float k = 0.25f / w;
        x = (m.m[1][2] - m.m[2][1]) * k;
        y = (m.m[2][0] - m.m[0][2]) * k;
        z = (m.m[0][1] - m.m[1][0]) * k;
    } else if (m00 >= m11 && m00 >= m22) {
        x = std::sqrt(m00 - m11 - m22 + 1.0f) * 0.5f;
        const float k = 0.25f / x;
        y = (m.m[0][1] + m.m[1][0]) * k;
        z = (m.m[0][2] + m.m[2][0]) * k;
        w = (m.m[1][2] - m.m[2][1]) * k;
    } else if (m11 >= m22) {
        y = std::sqrt(m11 - m00 - m22 + 1.0f) * 0.5f;
        const float k = 0.25f / y;
        x = (m.m[0][1] + m.m[1][0]) * k;
        z = (m.m[1][2] + m.m[2][1]) * k;
        w = (m.m[2][0] - m.m[0][2]) * k;
    } else {
        z = std::sqrt(m22 - m00 - m11 + 1.0f) * 0.5f;
        const float k = 0.25f / z;
        x = (m.m[0][2] + m.m[2][0]) * k;
        y = (m.m[1][2] + m.m[2][1]) * k;
        w = (m.m[0][1] - m.m[1][0]) * k;
    }
    *out = {x, y, z, w};
    return out;
}

void SolveTridiagonal(S_TRIDIAG_ROW* rows, uint32_t n)
{
    if (n == 0)
        return;
    // Forward elimination scales each row to a unit diagonal that is implied and not stored, and
    // it overwrites super. With no pivoting, the reduced diagonals must stay away from zero. Rows
    // (diag 2, super 1, rhs 3) and (sub 1, diag 2, rhs 3) reduce to rhs 1.5 and 1.
    float m = 1.0f / rows[0].diag;
    rows[0].super *= m;
    rows[0].rhs *= m;
    for (uint32_t k = 1; k < n; ++k) {
        m = 1.0f / (rows[k].diag - rows[k].sub * rows[k - 1].super);
        rows[k].super *= m;
        rows[k].rhs = (rows[k].rhs - rows[k].sub * rows[k - 1].rhs) * m;
    }
    // Back substitution starts at row n - 2, since the last rhs is already solved; n = 1 skips the
    // loop. In the example above, row 0 becomes 1.5 - 0.5 * 1 = 1.
    for (uint32_t k = n - 1; k-- > 0;)
        rows[k].rhs -= rows[k].super * rows[k + 1].rhs;
}

S_VECTOR4* QuatRotateVector(S_VECTOR4* out, const S_VECTOR4& q, const S_VECTOR4& v)
{
    // Expands q v q* into cross and dot products without building a matrix. q must be of unit
    // length, as the result is otherwise scaled by its squared length.
    const S_VECTOR4 qv = {q.x, q.y, q.z, 0.0f};
    const S_VECTOR4 c = Vec3Cross(qv, v);
    const S_VECTOR4 t = {q.w * v.x + c.x, q.w * v.y + c.y, q.w * v.z + c.z, 0.0f};
    const float s = Vec3Dot(qv, v);
    const S_VECTOR4 c2 = Vec3Cross(qv, t);
    *out = {q.w * t.x + c2.x + s * q.x, q.w * t.y + c2.y + s * q.y, q.w * t.z + c2.z + s * q.z, v.w};
    return out;
}

namespace {

// Gives a half turn (w = 0) about an axis perpendicular to a, for when the two vectors themselves
// define no axis. Crossing with the axis of a's smallest component keeps the product long: at
// least 0.816 for a unit a. For a = (0, 0, 1) the axis picked is y and the result is (1, 0, 0, 0).
S_VECTOR4 HalfTurn(const S_VECTOR4& a)
{
    // The coordinate axis on which a is smallest; on ties the later axis wins.
    const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    int axis = ay <= ax ? 1 : 0;
    const float smaller = axis == 1 ? ay : ax;
    if (az <= smaller)
        axis = 2;
    S_VECTOR4 e = {0.0f, 0.0f, 0.0f, 0.0f};
    (&e.x)[axis] = 1.0f;
    const S_VECTOR4 n = Normalized3(Vec3Cross(e, a));
    return {n.x, n.y, n.z, 0.0f};
}

}  // namespace

S_VECTOR4* QuatShortestArc(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b)
{
    const float d = Vec3Dot(a, b);
    const S_VECTOR4 c = Vec3Cross(a, b);
    if (d > 1.0f) {
        *out = {0.0f, 0.0f, 0.0f, 1.0f};
        return out;
    }
    // With almost no cross product the vectors are parallel or opposite, and the sign of the dot
    // product tells which.
    const bool tiny = c.x > -kSmall && c.x < kSmall && c.y > -kSmall && c.y < kSmall && c.z > -kSmall && c.z < kSmall;
    if (tiny) {
        *out = d >= 0.0f ? S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f} : HalfTurn(a);
        return out;
    }
    // Near opposite vectors m below approaches 0 and k grows without bound, so the perpendicular
    // half turn is used instead.
    if (d < -1.0f || d <= -0.9999881f) {
        *out = HalfTurn(a);
        return out;
    }
    // m is the cosine of half the angle. The cross product's length is sin(t) = 2 sin(t/2)
    // cos(t/2), so dividing by 2m leaves sin(t/2); a right angle gives m = k = 0.7071.
    const float m = std::sqrt((d + 1.0f) * 0.5f);
    const float k = 1.0f / (2.0f * m);
    *out = {c.x * k, c.y * k, c.z * k, m};
    return out;
}

S_MATRIX44* MatrixTwistRows(S_MATRIX44* dst, const S_MATRIX44& src, float s, float c)
{
    // All four rows are read before the first write, which lets dst be src.
    const S_VECTOR4 r0 = Row(src, 0), r1 = Row(src, 1), r2 = Row(src, 2), r3 = Row(src, 3);
    SetRow(dst, 0, r0, 0.0f);
    SetRow(dst, 1, Vec4Add(Vec4Scale(r1, c), Vec4Scale(r2, s)), 0.0f);
    SetRow(dst, 2, Vec4Sub(Vec4Scale(r2, c), Vec4Scale(r1, s)), 0.0f);
    SetRow(dst, 3, r3, 1.0f);
    return dst;
}

S_MATRIX44* MatrixTwistRowsKeepTranslation(S_MATRIX44* dst, const S_MATRIX44& src, float c, float s)
{
    // Saved before the call, because dst may be src and MatrixTwistRows sets the last component to
    // 1.
    const S_VECTOR4 r3 = Row(src, 3);
    MatrixTwistRows(dst, src, s, c);
    SetRow(dst, 3, r3, r3.w);
    return dst;
}

void Vec4SubScaled(S_VECTOR4* v, const S_VECTOR4& s, float x)
{
    v->x -= x * s.x;
    v->y -= x * s.y;
    v->z -= x * s.z;
    v->w -= x * s.w;
}

S_VECTOR4* QuatPower(S_VECTOR4* out, const S_VECTOR4& q, float x)
{
    const float r = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (r < kSmall) {
        *out = q;
        return out;
    }
    // atan2 yields half the rotation angle even if q is slightly off unit length. For 60 degrees
    // about z and x = 0.5, half is 30 degrees, scaled to 15, giving z = 0.2588 and w = 0.9659: a
    // turn of 30 degrees.
    const float half = std::atan2(r, q.w);
    float s = 0.0f, c = 1.0f;
    SinCos(x * half, &s, &c);
    const float k = s / r;
    *out = {q.x * k, q.y * k, q.z * k, c};
    return out;
}

S_MATRIX44* MatrixRelativeRotation(S_MATRIX44* out, const S_MATRIX44& a, const S_MATRIX44& b)
{
    S_MATRIX44 r = S_MATRIX44{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = b.m[i][0] * a.m[0][j] + b.m[i][1] * a.m[1][j] + b.m[i][2] * a.m[2][j];
    r.m[3][3] = 1.0f;
    *out = r;
    return out;
}

S_MATRIX44* MatrixFromQuaternion(S_MATRIX44* out, const S_VECTOR4& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    *out = S_MATRIX44{};
    // Holds for unit quaternions only. The signs pair with MatrixToQuaternion: m01 - m10 is 4zw
    // here, and that function divides it by 4w.
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[1][1] = 1.0f - 2.0f * (z * z + x * x);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    out->m[0][1] = 2.0f * (x * y + z * w);
    out->m[1][0] = 2.0f * (x * y - z * w);
    out->m[0][2] = 2.0f * (x * z - y * w);
    out->m[2][0] = 2.0f * (x * z + y * w);
    out->m[1][2] = 2.0f * (y * z + x * w);
    out->m[2][1] = 2.0f * (y * z - x * w);
    out->m[3][3] = 1.0f;
    return out;
}

S_MATRIX44* MatrixOrthonormalizeRows(S_MATRIX44* out, const S_VECTOR4& z, const S_VECTOR4& y)
{
    // Row 2 keeps its direction exactly while row 1 gives way, so y only has to be roughly
    // perpendicular to z and must not be parallel to it.
    const S_VECTOR4 r2 = Normalized3(z);
    const S_VECTOR4 r0 = Normalized3(Vec3Cross(y, z));
    const S_VECTOR4 r1 = Vec3Cross(r2, r0);
    SetRow(out, 0, r0, 0.0f);
    SetRow(out, 1, r1, 0.0f);
    SetRow(out, 2, r2, 0.0f);
    SetRow(out, 3, S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
    return out;
}

S_MATRIX44* MatrixFractionalRotation(S_MATRIX44* rotation, S_MATRIX44* out, uint32_t n, float invN)
{
    const S_VECTOR4 z = Row(*rotation, 2), y = Row(*rotation, 1);
    MatrixOrthonormalizeRows(rotation, z, y);
    S_VECTOR4 q;
    MatrixToQuaternion(&q, *rotation);
    // v is the squared sine of the half angle; at 1e-6 or less the turn is under about 0.002
    // radians and is answered with the identity.
    const float v = q.x * q.x + q.y * q.y + q.z * q.z;
    if (v > 1e-6f) {
        // Rounding can push v to 1 or above, where the root for w would fail; the vector part is
        // rescaled and w becomes 0.
        if (1.0f - v <= 0.0f) {
            const float k = 1.0f / std::sqrt(v);
            q = {q.x * k, q.y * k, q.z * k, 0.0f};
        } else {
            q.w = std::sqrt(1.0f - v);
        }
        // Half-angle formulas avoid trigonometry for the square root: a half turn about z, (0, 0,
        // 1, 0), becomes (0, 0, 0.7071, 0.7071). For other n only invN sets the fraction, so the
        // caller must keep it equal to 1 / n.
        if (n == 2) {
            float h = std::sqrt((q.w + 1.0f) * 0.5f);
            float k;
            if (h > 1e-6f) {
                k = 0.5f / h;
            } else {
                k = 0.70710677f;
                h = 0.70710677f;
            }
            q = {q.x * k, q.y * k, q.z * k, h};
        } else {
            QuatPower(&q, q, invN);
        }
    } else {
        q = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    return MatrixFromQuaternion(out, q);
}

S_VECTOR4* MatrixToRotationVector(S_VECTOR4* out, const S_MATRIX44& m)
{
    // For an angle t, a is 4 cos²(t/2) and u has length 2 sin(t). The middle branch gives length
    // pi - 2 cos(t/2) and the last one 2 tan(t/2); both are about 1.5674 at a = 2.478, so the
    // result does not jump there.
    const float a = m.m[0][0] + m.m[1][1] + m.m[2][2] + 1.0f;
    const S_VECTOR4 u = {m.m[1][2] - m.m[2][1], m.m[2][0] - m.m[0][2], m.m[0][1] - m.m[1][0], 0.0f};
    float k;
    if (a < 1e-6f) {
        // A half turn: u carries only the axis direction. A zero u (an exact half turn, whose
        // antisymmetric part vanishes) has no axis to give and answers zero.
        const float l = Vec3Dot(u, u);
        k = l > 0.0f ? 3.1415927f / std::sqrt(l) : 0.0f;
    } else if (a < 2.478f) {
        const float r = std::sqrt(a);
        k = (3.1415927f - r) / std::sqrt(a * (4.0f - a));
    } else {
        k = 2.0f / a;
    }
    *out = {u.x * k, u.y * k, u.z * k, 0.0f};
    return out;
}

S_VECTOR4* Vec4RemoveInwardComponent(S_VECTOR4* out, const S_VECTOR4& n, const S_VECTOR4& v)
{
    // n must be a unit vector. With n = (0, 1, 0) and v = (3, -2, 0), k is -2 and the result is
    // (3, 0, 0); a v pointing along n passes unchanged.
    const float k = Vec3Dot(n, v);
    if (k < 0.0f)
        *out = {v.x - k * n.x, v.y - k * n.y, v.z - k * n.z, v.w - k * n.w};
    else
        *out = v;
    return out;
}

}  // namespace qel2
