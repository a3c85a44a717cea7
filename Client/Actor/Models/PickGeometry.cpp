/*
 * Answers overlap and ray questions with plain float arithmetic and no shared state. CSegment
 * keeps its bounding sphere in step with its end points by sending each change through Init, and
 * SpheresOverlap relies on that sphere. The other tests take raw vectors and report their results
 * through reference parameters, which are meaningful only when the test returns true.
 */
#include "Client/Actor/Models/PickGeometry.h"

#include <cmath>

namespace {

float Axis(const S_VECTOR4& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

void SetAxis(S_VECTOR4& v, int i, float value)
{
    (i == 0 ? v.x : i == 1 ? v.y : v.z) = value;
}

S_VECTOR4 Sub(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float Dot(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Row vector times matrix: the translation sits in row 3 and is scaled by v.w, so a point needs w
// = 1 to be moved by it.
S_VECTOR4 Transform(const S_MATRIX44& m, const S_VECTOR4& v)
{
    S_VECTOR4 out;
    out.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    out.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    out.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    out.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return out;
}

} // namespace

void CSegment::Init(const S_VECTOR4& a, const S_VECTOR4& b)
{
    vA = a;
    vB = b;
    vCentre = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
    const S_VECTOR4 d = Sub(b, a);
    fHalfLength = std::sqrt(Dot(d, d)) * 0.5f;
}

void CSegment::TransformBox(const S_MATRIX44& m)
{
    const float w = vA.w;
    S_VECTOR4 lo = {}, hi = {};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose between minimum and maximum for each axis:
        // corner 5 (binary 101) takes x and z from vB and y from vA.
        const S_VECTOR4 c = {(corner & 1) ? vB.x : vA.x, (corner & 2) ? vB.y : vA.y, (corner & 4) ? vB.z : vA.z, w};
        const S_VECTOR4 p = Transform(m, c);
        if (corner == 0) {
            // The first corner starts both bounds. Starting from zero would wrongly pull the
            // origin into the new box.
            lo = hi = p;
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            if (Axis(p, i) > Axis(hi, i))
                SetAxis(hi, i, Axis(p, i));
            else if (Axis(p, i) < Axis(lo, i))
                SetAxis(lo, i, Axis(p, i));
        }
    }
    hi.w = lo.w;
    Init(lo, hi);
}

bool SpheresOverlap(const CSegment& a, const CSegment& b)
{
    const S_VECTOR4 d = Sub(a.vCentre, b.vCentre);
    return a.fHalfLength + b.fHalfLength > std::sqrt(Dot(d, d));
}

bool BoxSphereOverlap(const S_VECTOR4& centre, float radius, const S_VECTOR4& boxMin, const S_VECTOR4& boxMax)
{
    // Sums the squared distance over the axes on which the centre lies outside the box. For a box
    // from 0 to 1 and the centre (3, 0.5, 2) this is 4 + 0 + 1 = 5, so a radius of 2 misses and
    // 2.5 overlaps.
    float d = 0.0f;
    for (int i = 2; i >= 0; --i) {
        const float c = Axis(centre, i);
        if (Axis(boxMin, i) > c) {
            const float e = c - Axis(boxMin, i);
            d += e * e;
        } else if (c > Axis(boxMax, i)) {
            const float e = c - Axis(boxMax, i);
            d += e * e;
        }
    }
    return d <= radius * radius;
}

// For each axis on which the origin lies outside, the nearer box plane is a candidate. The one
// reached last is where the ray can enter, and the point there must lie within the box on the
// other axes.
bool IntersectRayBox(const S_PICK_RAY& ray, const S_VECTOR4& boxMin, const S_VECTOR4& boxMax, S_VECTOR4& hit)
{
    bool inside = true;
    bool outside[3] = {false, false, false};
    float candidate[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const float o = Axis(ray.vOrigin, i);
        if (o < Axis(boxMin, i)) {
            candidate[i] = Axis(boxMin, i);
            outside[i] = true;
            inside = false;
        } else if (o > Axis(boxMax, i)) {
            candidate[i] = Axis(boxMax, i);
            outside[i] = true;
            inside = false;
        }
    }
    if (inside) {
        hit = ray.vOrigin;
        hit.w = 1.0f;
        return true;
    }
    float t[3];
    for (int i = 0; i < 3; ++i) {
        const float d = Axis(ray.vDirection, i);
        // An axis that needs no crossing, or that the ray runs parallel to, gets -1 and so loses
        // against any plane ahead. With origin (-2, -1, 0.5), direction (2, 1.5, 0) and a box from
        // 0 to 1, t is 1, 0.67 and -1: x wins and the hit is (0, 0.5, 0.5).
        t[i] = outside[i] && d != 0.0f ? (candidate[i] - Axis(ray.vOrigin, i)) / d : -1.0f;
    }
    int plane = t[2] > t[0] ? 2 : 0;
    if (t[1] > t[plane])
        plane = 1;
    if (t[0] > t[plane])
        plane = 0;
    if (t[plane] < 0.0f)
        return false;
    S_VECTOR4 p = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        if (i == plane) {
            // The plane's own coordinate is copied rather than computed, so rounding cannot put
            // the hit slightly off the face.
            SetAxis(p, i, candidate[i]);
            continue;
        }
        const float c = Axis(ray.vOrigin, i) + t[plane] * Axis(ray.vDirection, i);
        // This also rejects a ray that is parallel to an axis and outside the box there, since its
        // coordinate never changes.
        if (c < Axis(boxMin, i) || c > Axis(boxMax, i))
            return false;
        SetAxis(p, i, c);
    }
    hit = p;
    return true;
}

bool IntersectRayEllipsoid(const S_PICK_RAY& ray, const S_VECTOR4& centre, const S_VECTOR4& halfSizes, float& root1,
                           float& root2)
{
    const S_VECTOR4 o = Sub(ray.vOrigin, centre);
    const S_VECTOR4& d = ray.vDirection;
    const float a2 = halfSizes.x * halfSizes.x, b2 = halfSizes.y * halfSizes.y, c2 = halfSizes.z * halfSizes.z;
    const float bc = b2 * c2, ac = a2 * c2, ab = a2 * b2;
    const float A = d.x * d.x * bc + d.y * d.y * ac + d.z * d.z * ab;
    const float B = 2.0f * (d.x * o.x * bc + d.y * o.y * ac + d.z * o.z * ab);
    // The ellipsoid equation is multiplied by all three squared half sizes, which avoids dividing
    // by any of them.
    const float C = o.x * o.x * bc + o.y * o.y * ac + o.z * o.z * ab - a2 * b2 * c2;
    root1 = 0.0f;
    root2 = 0.0f;
    const float disc = B * B - 4.0f * A * C;
    if (disc < 0.0f)
        return false;
    if (std::fabs(A) < kPickEpsilon) {
        if (std::fabs(B) < kPickEpsilon)
            return false;
        root1 = -C / B;
        return true;
    }
    const float s = std::sqrt(disc);
    // A is positive here, so root1 is the far crossing and root2 the near one. For a unit sphere
    // at the origin and a ray from (-3, 0, 0) along (1, 0, 0), A = 1, B = -6 and C = 8 give root1
    // = 4 and root2 = 2. From inside, only root2 is negative.
    root1 = (s - B) / (2.0f * A);
    root2 = (-B - s) / (2.0f * A);
    return !(root1 < 0.0f && root2 < 0.0f);
}

bool IntersectRayTriangle(const S_PICK_RAY& ray, const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& p2,
                          bool cull, float& t, float& u, float& v)
{
    const S_VECTOR4 e1 = Sub(p1, p0);
    const S_VECTOR4 e2 = Sub(p2, p0);
    const S_VECTOR4 h = Cross(ray.vDirection, e1);
    const float det = Dot(e2, h);
    const S_VECTOR4 s = Sub(ray.vOrigin, p0);
    const S_VECTOR4 q = Cross(s, e2);
    // With culling det is known to be positive, so u and v are compared with det itself and the
    // divisions wait until the hit is certain.
    if (cull) {
        if (det < kPickEpsilon)
            return false;
        const float uu = Dot(s, h);
        if (uu < 0.0f || uu > det)
            return false;
        const float vv = Dot(ray.vDirection, q);
        if (vv < 0.0f || uu + vv > det)
            return false;
        t = Dot(e1, q) / det;
        u = uu / det;
        v = vv / det;
        return true;
    }
    if (std::fabs(det) < kPickEpsilon)
        return false;
    // Here det may be negative, so the division comes first: it cancels the sign and makes the 0
    // to 1 limits valid for both sides of the triangle.
    const float uu = Dot(s, h) / det;
    if (uu < 0.0f || uu > 1.0f)
        return false;
    const float vv = Dot(ray.vDirection, q) / det;
    if (vv < 0.0f || uu + vv > 1.0f)
        return false;
    t = Dot(e1, q) / det;
    u = uu;
    v = vv;
    return true;
}
