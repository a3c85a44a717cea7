/*
 * Moves collision shapes through the substeps of a step and keeps cloth particles out of them.
 * InitCollisionMotion splits a shape's path into equal steps, and AdvanceCollisionShape flips
 * between two stored frames so that the current and previous poses are both at hand.
 * CollideClothParticles sweeps particles against that motion and gathers one contact per particle
 * across the shapes, while PushClothParticlesOut moves them along given directions. Each of these
 * two calls advances the enabled shapes by one substep. Tests run in shape space, where a sphere
 * has radius 1, a cylinder has radius 1 and spans x from -1 to 1, and a plane's inside is z below
 * 0.
 */
#include "Client/3D_Engine/Cloth/ClothCollision.h"

#include <cmath>
#include <cstring>

#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Cloth/ClothPacked.h"
#include "Client/3D_Engine/Scene/ModelAttachment.h"

namespace qel2 {

namespace {

S_VECTOR4 Row(const S_MATRIX44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

void OrthonormalPlane(S_MATRIX44* m)
{
    // The rows are copied first because the same matrix is then overwritten. Rebuilding it from z
    // and y drops scale and skew, so local z is a true distance from the plane.
    const S_VECTOR4 z = Row(*m, 2), y = Row(*m, 1), t = Row(*m, 3);
    MatrixFromAxisUpPosition(m, z, y, t);
}

// Uses the transposed inverse of the current frame, which keeps normals perpendicular to the
// surface under uneven scale. It must run after that frame's inverse is set.
void BuildNormalMatrix(S_COLLISION_MOTION* motion)
{
    const S_MATRIX44& inv = motion->frames[motion->frameIndex].inverse;
    S_MATRIX44& n = motion->normalMatrix;
    n = S_MATRIX44{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            n.m[r][c] = inv.m[c][r];
    n.m[3][3] = 1.0f;
}

inline S_VECTOR4 ToLocal(const S_MATRIX44& inverse, const S_VECTOR4& p)
{
    // Sets w to 1 so that the translation always applies, whatever w the caller stored.
    S_VECTOR4 q = {p.x, p.y, p.z, 1.0f};
    return *Vec4Transform(&q, inverse, q);
}

S_VECTOR4 ToWorld(const S_MATRIX44& matrix, const S_VECTOR4& p)
{
    S_VECTOR4 q;
    return *Vec4Transform(&q, matrix, p);
}

float Sq(float x) { return x * x; }

// The shapes' inside measure: inside below 1 (sphere, cylinder) or below 0 (plane); smaller is deeper.
inline float Measure(int32_t kind, const S_VECTOR4& p)
{
    switch (kind) {
    case COLLISION_SPHERE:
        return Sq(p.x) + Sq(p.y) + Sq(p.z);
    case COLLISION_CYLINDER: {
        // The larger of the axial and radial squares decides, so the value is below 1 only when
        // the point is within both the caps and the curved side.
        const float a = Sq(p.x), b = Sq(p.y) + Sq(p.z);
        return a > b ? a : b;
    }
    default:
        return p.z;
    }
}

float Boundary(int32_t kind) { return kind == COLLISION_PLANE ? 0.0f : 1.0f; }

#if defined(CALYXO_CLOTH_PACKED)
// Whether any of positions p[0..3] is inside the shape: ToLocal and Measure lane by lane.
bool FourMayBeInside(int32_t kind, const S_MATRIX44& inverse, float boundary, const S_VECTOR4* p)
{
    __m128 x = packed::Load(p[0]), y = packed::Load(p[1]), z = packed::Load(p[2]), w = packed::Load(p[3]);
    // Turns four points into one register per coordinate; the w register is not used afterwards.
    _MM_TRANSPOSE4_PS(x, y, z, w);
    auto local = [&](int c) {
        const __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(inverse.m[0][c])),
                                               _mm_mul_ps(y, _mm_set1_ps(inverse.m[1][c]))),
                                    _mm_mul_ps(z, _mm_set1_ps(inverse.m[2][c])));
        return _mm_add_ps(t, _mm_set1_ps(inverse.m[3][c]));
    };
    __m128 measure;
    if (kind == COLLISION_SPHERE || kind == COLLISION_CYLINDER) {
        const __m128 lx = local(0), ly = local(1), lz = local(2);
        const __m128 xx = _mm_mul_ps(lx, lx), yz = _mm_add_ps(_mm_mul_ps(ly, ly), _mm_mul_ps(lz, lz));
        // The sphere adds its squares in the same order as Measure and does not reuse yz, so
        // rounding cannot make the two tests disagree at the boundary.
        measure = kind == COLLISION_SPHERE ? _mm_add_ps(_mm_add_ps(xx, _mm_mul_ps(ly, ly)), _mm_mul_ps(lz, lz))
                                           : packed::Select(_mm_cmpgt_ps(xx, yz), xx, yz);
    } else {
        measure = local(2);
    }
    return _mm_movemask_ps(_mm_cmplt_ps(measure, _mm_set1_ps(boundary))) != 0;
}
#endif

// A local point brought to the shape's surface; for the cylinder, cap tells which part.
S_VECTOR4 ToSurface(int32_t kind, const S_VECTOR4& p, bool* cap)
{
    *cap = false;
    switch (kind) {
    case COLLISION_SPHERE: {
        const float l = std::sqrt(Sq(p.x) + Sq(p.y) + Sq(p.z));
        // A point exactly at the centre has no direction and stays there, without a division by
        // zero.
        const float k = l > 0.0f ? 1.0f / l : 0.0f;
        return {p.x * k, p.y * k, p.z * k, p.w};
    }
    case COLLISION_CYLINDER: {
        const float ryz = Sq(p.y) + Sq(p.z);
        // The larger measure marks the nearer part of the surface. (0.2, 0.5, 0) goes to the side
        // at (0.2, 1, 0), and (0.8, 0.5, 0) goes to the cap at (1, 0.5, 0).
        if (ryz > Sq(p.x)) {
            const float r = std::sqrt(ryz);
            return {p.x, p.y / r, p.z / r, p.w};
        }
        *cap = true;
        return {p.x < 0.0f ? -1.0f : 1.0f, p.y, p.z, p.w};
    }
    default:
        return p;
    }
}

bool CollideSwept(int32_t kind, S_PARTICLE_CONTACT* contact, const S_VECTOR4& oldPosition,
                  const S_VECTOR4& newPosition, float friction, const S_COLLISION_MOTION& motion)
{
    const S_COLLISION_FRAME& cur = motion.frames[motion.frameIndex];
    const S_COLLISION_FRAME& prev = motion.frames[motion.frameIndex ^ 1];
    S_VECTOR4 n = ToLocal(cur.inverse, newPosition);
    float limit = 1.0f;
    const bool earlier = contact->position.w != 0.0f;
    if (earlier) {
        const S_VECTOR4 c = ToLocal(cur.inverse, contact->position);
        // The earlier contact may have pushed the particle deeper into this shape than its own new
        // position. Then that point is tested with the full path allowed; otherwise a hit must not
        // come later than the earlier entry.
        if (Measure(kind, c) < Measure(kind, n))
            n = c;
        else
            limit = contact->entry;
    }
    if (!(Measure(kind, n) < Boundary(kind)))
        return false;

    // The old position goes through the previous frame and the new one through the current frame,
    // so the segment between them already contains the shape's own motion and the shape can be
    // treated as still.
    const S_VECTOR4 o = ToLocal(prev.inverse, oldPosition);
    S_VECTOR4 e;
    float a;
    bool cap = false;
    // A particle already on its way out, with an earlier entry before the end of the path, is put
    // on the surface nearest its end point, and no remaining motion is applied.
    if (Measure(kind, n) > Measure(kind, o) && limit < 1.0f) {
        e = ToSurface(kind, n, &cap);
        a = 1.0f;
    } else {
        const S_VECTOR4 s = Vec4Sub(n, o);
        bool cross = true;
        a = 0.0f;
        if (kind == COLLISION_SPHERE) {
            const float ss = Sq(s.x) + Sq(s.y) + Sq(s.z), oo = Sq(o.x) + Sq(o.y) + Sq(o.z);
            const float os = o.x * s.x + o.y * s.y + o.z * s.z;
            // Solves |o + a*s| = 1 for the first crossing. From x = 3 to x = 0.5, ss is 6.25, oo 9
            // and os -7.5, so disc is 6.25 and a is (7.5 - 2.5) / 6.25 = 0.8, which is x = 1.
            const float disc = (1.0f - oo) * ss + os * os;
            if (oo <= 1.0f || ss < 1e-6f || disc < 0.0f) {
                cross = false;
            } else {
                a = (-os - std::sqrt(disc)) / ss;
                const S_VECTOR4 h = Vec4Add(o, Vec4Scale(s, a));
                const float k = 1.0f / std::sqrt(Sq(h.x) + Sq(h.y) + Sq(h.z));
                e = {h.x * k, h.y * k, h.z * k, h.w};
            }
        } else if (kind == COLLISION_CYLINDER) {
            const float ss = Sq(s.y) + Sq(s.z), oo = Sq(o.y) + Sq(o.z);
            const float os = o.y * s.y + o.z * s.z;
            const float disc = (1.0f - oo) * ss + os * os;
            if (Measure(kind, o) <= 1.0f || ss < 1e-6f || disc < 0.0f) {
                cross = false;
            } else {
                a = (-os - std::sqrt(disc)) / ss;
                e = Vec4Add(o, Vec4Scale(s, a));
                // The side was crossed beyond the caps, so the path goes on until it meets the
                // cap. From (2, 0.5, 0) to the origin the side gives a = -1 at x = 4; adding 3 / 2
                // gives a = 0.5 at (1, 0.25, 0).
                if (std::fabs(s.x) > 1e-6f && std::fabs(e.x) > 1.0f) {
                    a += (std::fabs(e.x) - 1.0f) / std::fabs(s.x);
                    e = Vec4Add(o, Vec4Scale(s, a));
                    cap = true;
                }
            }
        } else {
            if (o.z <= 0.0f || s.z > -1e-6f) {
                cross = false;
            } else {
                // Start height over the drop: from z = 2 to z = -2 the plane is met at a = 0.5.
                a = -o.z / s.z;
                e = Vec4Add(o, Vec4Scale(s, a));
            }
        }
        // No usable crossing, for instance because the particle started inside or barely moved. It
        // is placed on the surface from its old position and counted as touching since the start.
        if (!cross) {
            e = ToSurface(kind, o, &cap);
            a = 0.0f;
        } else if (a > limit) {
            return false;
        }
    }
    if (kind == COLLISION_PLANE)
        e.z = 0.0f;

    // The same local point placed by both frames gives the distance the surface itself travelled
    // there during the substep.
    const S_VECTOR4 w0 = ToWorld(prev.matrix, e);
    const S_VECTOR4 w1 = ToWorld(cur.matrix, e);
    const S_VECTOR4 surface = Vec4Sub(w1, w0);

    S_VECTOR4 normal;
    if (kind == COLLISION_PLANE) {
        normal = Row(cur.matrix, 2);
    } else {
        S_VECTOR4 local = {e.x, e.y, e.z, 0.0f};
        if (kind == COLLISION_CYLINDER)
            local = cap ? S_VECTOR4{e.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f, 0.0f} : S_VECTOR4{0.0f, e.y, e.z, 0.0f};
        Vec3TransformNormal(&normal, motion.normalMatrix, local);
    }
    const float nl = std::sqrt(Vec3Dot(normal, normal));
    const float nk = nl > 0.0f ? 1.0f / nl : 0.0f;
    normal = {normal.x * nk, normal.y * nk, normal.z * nk, 0.0f};

    S_VECTOR4 c = Vec4Sub(Vec4Sub(newPosition, oldPosition), surface);
    // c is the particle's movement relative to the surface, and v is the part of it that goes into
    // the surface.
    const float v = -Vec3Dot(c, normal);
    if (v > 0.001f) {
        const float cl = std::sqrt(Vec3Dot(c, c));
        // Keeps less sliding the steeper the impact. A relative move of (3, -4) on a floor has v =
        // 4 and length 5, so friction is multiplied by 1 - 0.64 = 0.36; a head-on hit keeps
        // nothing.
        const float f = 1.0f - Sq(v / cl);
        friction *= f > 0.0f ? f : 0.0f;
    }
    // Cancels movement along the normal in both directions. What remains is scaled by friction,
    // which is the share of sliding kept, and carried along with the surface.
    c = Vec4Add(c, Vec4Scale(normal, v));
    c = Vec4Scale(c, friction);
    c = Vec4Add(surface, c);

    // Only the part of the substep after the entry is still to be travelled.
    float rest = 1.0f - a;
    if (earlier) {
        const S_VECTOR4 m = {contact->normal[0], contact->normal[1], contact->normal[2], 0.0f};
        const float w = -Vec3Dot(m, c);
        // Stops the slide where it would pass through the plane of the earlier contact.
        // Approaching it by 2 with rest 0.5 and a gap of 0.4, rest becomes 0.4 / 2 = 0.2; with no
        // gap left it becomes 0.
        const float gap = Vec3Dot(Vec4Sub(w1, contact->position), m);
        if (w > 1e-6f && w * rest > gap)
            rest = (gap > 0.0f ? gap : 0.0f) / w;
    }
    contact->position = Vec4Add(w1, Vec4Scale(c, rest));
    contact->normal[0] = normal.x;
    contact->normal[1] = normal.y;
    contact->normal[2] = normal.z;
    contact->entry = a;
    contact->displacement = c;
    return true;
}

}  // namespace

void InitCollisionBindingMatrix(S_COLLISION_BINDING* binding, const S_MATRIX44& base)
{
    // Starts from identity and lets the source place the shape's offset by its node. The result,
    // in the space of base, is the start pose of the next InitCollisionMotion.
    S_MATRIX44 node;
    MatrixIdentity(&node);
    binding->source->TransformByNode(binding->shape->node, &node, binding->shape->offset);
    MatrixProduct(&binding->saved, node, base);
    if (binding->shape->kind == COLLISION_PLANE)
        OrthonormalPlane(&binding->saved);
}

void InitCollisionMotion(S_COLLISION_BINDING* binding, uint32_t substeps, float invSubsteps,
                         float substepsPerTime, const S_MATRIX44& base, const S_MATRIX44& shapeMatrix,
                         S_COLLISION_MOTION* motion, int32_t kind)
{
    S_MATRIX44 m;
    MatrixProduct(&m, shapeMatrix, base);
    if (kind == COLLISION_PLANE)
        OrthonormalPlane(&m);
    motion->stepsLeft = int32_t(substeps);
    motion->frameIndex = 0;
    motion->kind = kind;
    // A negative rate marks the motion as disabled for both particle loops. The saved pose is not
    // updated in this case.
    if (!binding->enabled) {
        motion->invSubstepTime = -1.0f;
        return;
    }
    motion->invSubstepTime = substepsPerTime;
    const S_MATRIX44& p = binding->saved;
    motion->frames[0].matrix = p;
    MatrixInverseAffineOrIdentity(&motion->frames[0].inverse, p);
    // Both frames start at the saved pose, so the previous frame is valid from the first advance
    // on.
    motion->frames[1] = motion->frames[0];
    BuildNormalMatrix(motion);
    motion->target = m;
    S_MATRIX44 r;
    MatrixRelativeRotation(&r, m, motion->frames[0].inverse);
    const S_VECTOR4 d = Vec4Sub(Row(m, 3), Row(p, 3));
    // Splits the whole move evenly: 8 units over 4 substeps become 2 per substep. A single substep
    // takes the full rotation and translation.
    if (substeps > 1) {
        MatrixFractionalRotation(&r, &motion->rotationStep, substeps, invSubsteps);
        motion->translationStep = Vec4Scale(d, invSubsteps);
    } else {
        motion->rotationStep = r;
        motion->translationStep = d;
    }
    // Has to come last, since p is a reference to this matrix and the start pose is read through
    // it above.
    binding->saved = m;
}

void AdvanceCollisionShape(S_COLLISION_MOTION* motion)
{
    const S_MATRIX44 old = motion->frames[motion->frameIndex].matrix;
    // The frame that was current becomes the previous one, which CollideSwept reads at frameIndex
    // ^ 1.
    motion->frameIndex ^= 1;
    S_COLLISION_FRAME& f = motion->frames[motion->frameIndex];
    // The last substep takes the target itself, so rounding from the repeated steps does not build
    // up. Further calls hold the shape there.
    if (--motion->stepsLeft <= 0) {
        motion->stepsLeft = 0;
        f.matrix = motion->target;
    } else {
        // Rotation and translation advance separately, so the shape's origin moves in a straight
        // line while it turns.
        MatrixRelativeRotation(&f.matrix, motion->rotationStep, old);
        for (int c = 0; c < 4; ++c)
            f.matrix.m[3][c] = old.m[3][c] + (&motion->translationStep.x)[c];
    }
    MatrixInverseAffineOrIdentity(&f.inverse, f.matrix);
    BuildNormalMatrix(motion);
}

// Moves an inside point along direction to where that line leaves the sphere. The direction need
// not have unit length, but one that is nearly zero in shape space gives no push.
void PushOutOfSphere(S_VECTOR4* position, const S_VECTOR4& direction, const S_COLLISION_MOTION& motion)
{
    const S_COLLISION_FRAME& f = motion.frames[motion.frameIndex];
    S_VECTOR4 p = ToLocal(f.inverse, *position);
    S_VECTOR4 r;
    Vec3TransformNormal(&r, f.inverse, direction);
    const float q = Vec3Dot(p, p);
    if (!(q < 1.0f))
        return;
    const float h = Vec3Dot(r, r);
    if (!(h > 1e-6f))
        return;
    const float l = Vec3Dot(p, r);
    // The larger root of |p + t*r| = 1. For p = (0.5, 0, 0) and r = (2, 0, 0), h is 4, l is 1 and
    // q is 0.25, so t is (2 - 1) / 4 = 0.25 and the point lands on x = 1.
    const float t = (std::sqrt(h * (1.0f - q) + l * l) - l) / h;
    if (!(t > 0.0f))
        return;
    p = {p.x + t * r.x, p.y + t * r.y, p.z + t * r.z, p.w};
    *position = ToWorld(f.matrix, p);
}

void PushOutOfCylinder(S_VECTOR4* position, const S_VECTOR4& direction, const S_COLLISION_MOTION& motion)
{
    const S_COLLISION_FRAME& f = motion.frames[motion.frameIndex];
    const S_VECTOR4 p = ToLocal(f.inverse, *position);
    S_VECTOR4 r;
    Vec3TransformNormal(&r, f.inverse, direction);
    if (!(p.x > -1.0f && p.x < 1.0f))
        return;
    const float q = Sq(p.y) + Sq(p.z);
    // Only the part of the direction across the axis can reach the curved side, so a push running
    // along the axis is ignored.
    const float h = Sq(r.y) + Sq(r.z);
    if (!(h > 1e-6f))
        return;
    const float l = p.y * r.y + p.z * r.z;
    const float d = h * (1.0f - q) + l * l;
    // Outside the curved side only a line that crosses over a chord longer than the radius moves it.
    if (d <= h * 0.25f && q >= 1.0f)
        return;
    const float t = (std::sqrt(d) - l) / h;
    if (!(t > 0.0f))
        return;
    S_VECTOR4 s = {p.x + t * r.x, p.y + t * r.y, p.z + t * r.z, p.w};
    // The exit lies past a cap, so the push ends at the cap. r.x cannot be zero here, since x
    // started between the caps. From x = 0.5 with r.x = 1, k is 0.5.
    if (s.x < -1.0f) {
        const float k = (-1.0f - p.x) / r.x;
        s = {p.x + k * r.x, p.y + k * r.y, p.z + k * r.z, p.w};
    } else if (s.x > 1.0f) {
        const float k = (1.0f - p.x) / r.x;
        s = {p.x + k * r.x, p.y + k * r.y, p.z + k * r.z, p.w};
    }
    *position = ToWorld(f.matrix, s);
}

void PushOutOfPlane(S_VECTOR4* position, const S_VECTOR4& direction, const S_COLLISION_MOTION& motion)
{
    const S_COLLISION_FRAME& f = motion.frames[motion.frameIndex];
    S_VECTOR4 p = ToLocal(f.inverse, *position);
    S_VECTOR4 r;
    Vec3TransformNormal(&r, f.inverse, direction);
    if (!(p.z < 0.0f))
        return;
    // A direction pointing steeply into the plane is reversed; the shallow ones below are raised
    // to 45 degrees. Every branch thus leaves r.z at 0.7071 or more, which bounds the division at
    // the end.
    if (r.z < -0.7071f) {
        r = {-r.x, -r.y, -r.z, r.w};
    } else if (r.z < 0.7071f) {
        const float along = Sq(r.x) + Sq(r.y);
        // No direction along the plane: nothing to turn up to 45 degrees, so no push.
        if (!(along > 0.0f))
            return;
        const float c = 1.0f / along;
        if (r.z < 0.0f) {
            const float k = r.z * c * p.z;
            p = {p.x + k * r.x, p.y + k * r.y, p.z + k * r.z, p.w};
        }
        // Scales the in-plane part to about 0.7071, equal to the new z, so r has unit length at 45
        // degrees: (1, 0, 0) becomes (0.7071, 0, 0.7071).
        const float k = std::sqrt(c * 0.50000966f);
        r = {r.x * k, r.y * k, 0.7071f, r.w};
    }
    // t is negative because p.z is, so subtracting t*r moves the point forward along r to z = 0. A
    // depth of 2 at 45 degrees also shifts it 2 sideways.
    const float t = p.z / r.z;
    p = {p.x - t * r.x, p.y - t * r.y, p.z - t * r.z, p.w};
    *position = ToWorld(f.matrix, p);
}

bool CollideSweptSphere(S_PARTICLE_CONTACT* contact, const S_VECTOR4& o, const S_VECTOR4& n, float friction,
                        const S_COLLISION_MOTION& motion)
{
    return CollideSwept(COLLISION_SPHERE, contact, o, n, friction, motion);
}

bool CollideSweptCylinder(S_PARTICLE_CONTACT* contact, const S_VECTOR4& o, const S_VECTOR4& n, float friction,
                          const S_COLLISION_MOTION& motion)
{
    return CollideSwept(COLLISION_CYLINDER, contact, o, n, friction, motion);
}

bool CollideSweptPlane(S_PARTICLE_CONTACT* contact, const S_VECTOR4& o, const S_VECTOR4& n, float friction,
                       const S_COLLISION_MOTION& motion)
{
    return CollideSwept(COLLISION_PLANE, contact, o, n, friction, motion);
}

// Contacts use the same indices as the particles. Positions are not changed until every shape has
// been swept, so each sweep sees the original path and only the contact passes from shape to
// shape.
void CollideClothParticles(uint32_t first, uint32_t end, S_VECTOR4* oldPositions, S_VECTOR4* newPositions,
                           uint32_t shapeCount, S_COLLISION_MOTION* motions, float friction,
                           S_PARTICLE_CONTACT* contacts)
{
    // A w of zero means no contact yet; leftovers from the last substep would otherwise count as
    // earlier contacts.
    for (uint32_t i = first; i < end; ++i)
        contacts[i].position = {0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t s = 0; s < shapeCount; ++s) {
        S_COLLISION_MOTION& motion = motions[s];
        if (motion.invSubstepTime < 0.0f)
            continue;
        // Must run once per substep even if no particle comes near, or the shape would fall behind
        // its path.
        AdvanceCollisionShape(&motion);
        const int32_t kind = motion.kind;
        if (kind != COLLISION_SPHERE && kind != COLLISION_CYLINDER && kind != COLLISION_PLANE)
            continue;
        // Most particles end a substep outside most shapes: a particle without an earlier contact
        // whose new position is outside is passed over here, with the sweep's own first test.
        const S_MATRIX44& inverse = motion.frames[motion.frameIndex].inverse;
        const float boundary = Boundary(kind);
        uint32_t i = first;
#if defined(CALYXO_CLOTH_PACKED)
        // Four particles at a time, lane by lane the same test: four passed over are skipped
        // together, otherwise each is taken as below.
        for (; i + 4 <= end; i += 4) {
            // A particle with an earlier contact cannot be skipped by its new position alone,
            // because the contact point may lie inside this shape.
            if (contacts[i].position.w == 0.0f && contacts[i + 1].position.w == 0.0f &&
                contacts[i + 2].position.w == 0.0f && contacts[i + 3].position.w == 0.0f &&
                !FourMayBeInside(kind, inverse, boundary, newPositions + i))
                continue;
            for (uint32_t k = i; k < i + 4; ++k) {
                if (contacts[k].position.w == 0.0f && !(Measure(kind, ToLocal(inverse, newPositions[k])) < boundary))
                    continue;
                CollideSwept(kind, &contacts[k], oldPositions[k], newPositions[k], friction, motion);
            }
        }
#endif
        // Takes the one to three particles left over by the groups of four, or the whole range
        // when the packed loop is not built.
        for (; i < end; ++i) {
            if (contacts[i].position.w == 0.0f && !(Measure(kind, ToLocal(inverse, newPositions[i])) < boundary))
                continue;
            CollideSwept(kind, &contacts[i], oldPositions[i], newPositions[i], friction, motion);
        }
    }
    for (uint32_t i = first; i < end; ++i) {
        const S_PARTICLE_CONTACT& c = contacts[i];
        if (c.position.w == 0.0f)
            continue;
        newPositions[i] = {c.position.x, c.position.y, c.position.z, 1.0f};
        // The old position is rewritten so that the difference between the two is the displacement
        // after contact, not the original move into the shape.
        oldPositions[i] = Vec4Sub(newPositions[i], c.displacement);
    }
}

// Unlike the sweep, this writes positions at once, so a later shape works on points already moved
// by the earlier ones and the order of the shapes matters.
void PushClothParticlesOut(uint32_t first, uint32_t end, S_VECTOR4* positions, const S_VECTOR4* directions,
                           uint32_t shapeCount, S_COLLISION_MOTION* motions)
{
    for (uint32_t s = 0; s < shapeCount; ++s) {
        S_COLLISION_MOTION& motion = motions[s];
        if (motion.invSubstepTime < 0.0f)
            continue;
        AdvanceCollisionShape(&motion);
        for (uint32_t i = first; i < end; ++i) {
            switch (motion.kind) {
            case COLLISION_SPHERE:
                PushOutOfSphere(&positions[i], directions[i], motion);
                break;
            case COLLISION_CYLINDER:
                PushOutOfCylinder(&positions[i], directions[i], motion);
                break;
            case COLLISION_PLANE:
                PushOutOfPlane(&positions[i], directions[i], motion);
                break;
            default:
                break;
            }
        }
    }
}

}  // namespace qel2
