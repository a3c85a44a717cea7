/*
 * Computes a cloth's inner forces and holds the lengths of its links. CheckClothRecord has to
 * accept a record before the rest runs, because building the chains follows neighbour indices
 * without testing them. Springs are built from the rest pose and then add forces from the current
 * positions, velocities and normals. Chains lie back to back in caller memory; to solve one, its
 * links are measured on the positions, put into a tridiagonal system, and the solution is moved
 * onto positions or velocities. Scalar and packed paths do the same arithmetic, so a change to one
 * belongs in the other too.
 */
#include "Client/3D_Engine/Cloth/ClothConstraints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Client/3D_Engine/Cloth/ClothPacked.h"

namespace qel2 {

namespace {

// Serves two purposes: added under the square roots of the springs it keeps their divisions finite
// when two particles coincide, and in the chain links it is the squared length (a length of 0.001)
// below which no unit direction is formed.
constexpr float kEpsilon = 1e-6f;

// The springs measure several distances per substep: kept inline so that each is a few
// instructions in place rather than a call.
[[gnu::always_inline]] inline float Distance(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return Vec3Length(Vec4Sub(a, b));
}

// An index of -1 means no neighbour and is accepted; anything lower, or n and above, is not.
bool InRange(int32_t index, uint32_t n) { return index >= -1 && index < int32_t(n); }

// Steps from start along one direction until -1; false when the walk does not end within n.
bool WalkEnds(const S_CLOTH_NEIGHBOUR* nb, uint32_t n, int32_t start, bool down, uint32_t* links)
{
    // A walk that visits no particle twice has at most n - 1 links, so a count above n proves a
    // loop. With n = 3 and the loop 0, 1, 0 the count reaches 4 on the fourth step and the walk
    // fails; *links is then left unwritten.
    uint32_t count = 0;
    for (int32_t i = start;;) {
        const int32_t next = down ? nb[i].down : nb[i].right;
        if (next < 0)
            break;
        if (++count > n)
            return false;
        i = next;
    }
    *links = count;
    return true;
}

// Leaves w alone, so a correction never disturbs the fourth component of a position or velocity.
void MoveXYZ(S_VECTOR4* p, const S_VECTOR4& dir, float k)
{
    p->x += dir.x * k;
    p->y += dir.y * k;
    p->z += dir.z * k;
}

// Writes each chain as a header followed directly by its links, and returns the first byte after
// the last chain so that another group can be appended there. Only start and rest are filled in;
// direction, error and coupling stay zero until the links are measured. The walk has no step limit
// and relies on the checked record to end.
uint8_t* BuildChains(uint8_t* out, uint32_t count, uint32_t fixedCount, const S_CLOTH_NEIGHBOUR* nb,
                     const int32_t* starts, bool down)
{
    for (uint32_t c = 0; c < count; ++c) {
        S_CLOTH_CHAIN* chain = reinterpret_cast<S_CLOTH_CHAIN*>(out);
        S_CLOTH_LINK* links = ChainLinks(chain);
        const int32_t s = starts[c];
        int32_t i = s;
        int32_t k = 0;
        for (;;) {
            const int32_t next = down ? nb[i].down : nb[i].right;
            if (next < 0)
                break;
            links[k] = S_CLOTH_LINK{};
            links[k].start = i;
            links[k].rest = down ? nb[i].restDown : nb[i].restRight;
            ++k;
            i = next;
        }
        // A link stores only its first particle, so the particle ending the chain is kept in the
        // header. Walking 0, 5, 9 with two fixed particles gives linkCount 2, starts 0 and 5, last
        // 9 and flags 1.
        chain->linkCount = k;
        chain->last = i;
        // Bit 1 marks a pinned first particle and bit 2 a pinned last one; the fixed particles are
        // those with the lowest indices, below fixedCount. Particles between the ends have no
        // flag, so the solvers treat them as free.
        chain->flags = (uint32_t(s) < fixedCount ? 1 : 0) | (uint32_t(i) < fixedCount ? 2 : 0);
        chain->pad = 0;
        out = reinterpret_cast<uint8_t*>(links + k);
    }
    return out;
}

// A link ends where the following link starts; the final link ends at the header's last particle.
int32_t NextOf(const S_CLOTH_CHAIN* chain, const S_CLOTH_LINK* links, int32_t k)
{
    return k + 1 < chain->linkCount ? links[k + 1].start : chain->last;
}

// Applies the multipliers of the solved rows to the particles of a chain (x, y, z only). The
// chain helpers here run per chain and substep on chains of a few links, so they are inline in
// the solvers rather than calls.
[[gnu::always_inline]] inline void ApplyMultipliers(S_CLOTH_CHAIN* chain, S_VECTOR4* p, const S_TRIDIAG_ROW* rows)
{
    const S_CLOTH_LINK* links = ChainLinks(chain);
    const int32_t n = chain->linkCount;
    if (!(chain->flags & 1))
        MoveXYZ(&p[links[0].start], links[0].dir, rows[0].rhs);
    // An inner particle belongs to two links: a positive multiplier of the link after it pulls it
    // forward, and that of the link before it pulls it back. A positive value therefore shortens
    // its own link from both ends.
    for (int32_t k = 1; k < n; ++k) {
        S_VECTOR4& q = p[links[k].start];
        MoveXYZ(&q, links[k].dir, rows[k].rhs);
        MoveXYZ(&q, links[k - 1].dir, -rows[k - 1].rhs);
    }
    if (!(chain->flags & 2))
        MoveXYZ(&p[chain->last], links[n - 1].dir, -rows[n - 1].rhs);
}

// The rows state how the multipliers change the link lengths when all free particles weigh the
// same. A link with two free ends shortens by twice its multiplier, hence 2 on the diagonal, and
// neighbouring links influence each other through their shared particle by minus the dot product
// of their directions.
[[gnu::always_inline]] inline void FillRows(const S_CLOTH_CHAIN* chain, S_TRIDIAG_ROW* rows)
{
    const S_CLOTH_LINK* links = ChainLinks(const_cast<S_CLOTH_CHAIN*>(chain));
    const int32_t n = chain->linkCount;
    for (int32_t k = 0; k < n; ++k) {
        rows[k].sub = k > 0 ? links[k - 1].coupling : 0.0f;
        rows[k].super = k + 1 < n ? links[k].coupling : 0.0f;
        rows[k].diag = 2.0f;
    }
    // A pinned end takes no part of the correction, which drops the diagonal from 2 to 1. Callers
    // send only chains of two or more links here, so the two ends are different rows and each
    // loses at most one.
    if (chain->flags & 1)
        rows[0].diag = 1.0f;
    if (chain->flags & 2)
        rows[n - 1].diag = 1.0f;
}

// Refreshes the direction, error and coupling of every link from the given positions. The
// single-chain solvers use these stored values without measuring again, so this has to run after
// the particles move and before a solve.
[[gnu::always_inline]] inline void UpdateLinks(S_CLOTH_CHAIN* chain, const S_VECTOR4* p)
{
    S_CLOTH_LINK* links = ChainLinks(chain);
    const int32_t n = chain->linkCount;
    for (int32_t k = 0; k < n; ++k) {
        S_CLOTH_LINK& link = links[k];
        const S_VECTOR4 dv = Vec4Sub(p[NextOf(chain, links, k)], p[link.start]);
        const float q = Vec3Dot(dv, dv);
        float length;
        // The test is on the squared length: 1e-6 corresponds to a length of 0.001. Dividing by
        // anything much shorter would blow rounding noise up into a full-length direction.
        if (q > kEpsilon) {
            length = std::sqrt(q);
            link.dir = Vec4Scale(dv, 1.0f / length);
        } else {
            // Deliberately the squared length: below the threshold the link keeps its difference.
            link.dir = dv;
            length = q;
        }
        // Positive when the link is longer than at rest and negative when compressed; the position
        // solve corrects both signs, while the stretch limit reacts only to positive ones.
        link.error = length - link.rest;
    }
    // Needs all directions first, hence a loop of its own. The last link's coupling is not
    // written, and FillRows does not read it.
    for (int32_t k = 0; k + 1 < n; ++k)
        links[k].coupling = -Vec3Dot(links[k].dir, links[k + 1].dir);
}

[[gnu::always_inline]] inline void SetW1(S_VECTOR4* p)
{
    // Comparing bytes makes every value other than exactly 1.0f count as different, including a
    // NaN.
    const float one = 1.0f;
    if (std::memcmp(&p->w, &one, sizeof(float)) != 0)
        p->w = 1.0f;
}

[[gnu::always_inline]] inline bool LimitStretch(S_CLOTH_CHAIN* chain, S_VECTOR4* p, float limit)
{
    S_CLOTH_LINK* links = ChainLinks(chain);
    const int32_t n = chain->linkCount;
    bool moved = false;
    for (int32_t k = 0; k < n; ++k) {
        S_CLOTH_LINK& link = links[k];
        // The first link past the limit starts the correction, and from there on every link is
        // laid out again, even one that was within the limit, because its first particle has just
        // moved. With rest 2 and limit 0.1 the error has to exceed 0.2, so a length of 2.3
        // triggers it and 2.1 does not.
        if (!moved && !(link.error > limit * link.rest))
            continue;
        moved = true;
        const int32_t next = NextOf(chain, links, k);
        // The start is read after its own move, so displacement carries down the chain, while the
        // direction is the one measured earlier. Each link treated this way ends at exactly its
        // rest length, up to rounding.
        p[next] = Vec4Add(p[link.start], Vec4Scale(link.dir, link.rest));
        if (k + 1 < n)
            link.error = 0.0f;
    }
    // Positions usually have w = 1 already; only a different w is written, so that the next
    // chains' whole-vector reads of these particles find no pending 4-byte store.
    SetW1(&p[links[0].start]);
    for (int32_t k = 0; k < n; ++k)
        SetW1(&p[NextOf(chain, links, k)]);
    return moved;
}

// One link: the end that is not pinned takes the correction (the first end is tested first).
void SolveOneLink(S_CLOTH_CHAIN* chain, S_VECTOR4* p, float amount, bool velocity)
{
    // Gives what the one-row system would: amount divided by 2 on each side when both ends are
    // free, or the whole amount on the free end when the other is pinned. An error of 0.4 thus
    // moves two free ends 0.2 towards each other.
    const S_CLOTH_LINK& link = ChainLinks(chain)[0];
    if (chain->flags & 1) {
        MoveXYZ(&p[chain->last], link.dir, -amount);
    } else if (chain->flags & 2) {
        MoveXYZ(&p[link.start], link.dir, amount);
    } else {
        MoveXYZ(&p[link.start], link.dir, amount * 0.5f);
        MoveXYZ(&p[chain->last], link.dir, -amount * 0.5f);
    }
    (void)velocity;
}

}  // namespace

// Gatekeeper for the neighbour table and chain starts. Once it returns true, every neighbour is -1
// or a valid particle, every chain start is valid and has at least one link, and every chain walk
// ends. The builders and solvers depend on all of these without testing them again.
bool CheckClothRecord(const S_CLOTH_RECORD& record)
{
    const S_CLOTH_DATA& d = *record.data;
    const uint32_t n = d.particleCount;
    if (n > kMaxClothParticles || d.fixedCount > n)
        return false;
    const S_CLOTH_NEIGHBOUR* nb = record.neighbours;
    for (uint32_t i = 0; i < n; ++i) {
        if (!InRange(nb[i].left, n) || !InRange(nb[i].right, n) || !InRange(nb[i].up, n) || !InRange(nb[i].down, n))
            return false;
    }
    // Added in 64 bits so that two large 32-bit counts cannot wrap to a small total and leave
    // chains unchecked.
    const uint64_t chains = uint64_t(d.verticalChainCount) + d.horizontalChainCount;
    for (uint64_t c = 0; c < chains; ++c) {
        const int32_t s = record.chainStarts[c];
        if (s < 0 || s >= int32_t(n))
            return false;
        // chainStarts lists the vertical chains first and the horizontal ones after them; the
        // position in the list alone decides which neighbour link a chain follows.
        const bool down = c < d.verticalChainCount;
        uint32_t links = 0;
        // A start with no onward neighbour would make a chain of zero links, and the solvers read
        // the first and last link of every chain.
        if ((down ? nb[s].down : nb[s].right) < 0 || !WalkEnds(nb, n, s, down, &links))
            return false;
    }
    return true;
}

// Stiffness is divided by the rest distance between the outer ends, so those ends must not
// coincide at rest, and damping follows from the result. Stiffness 8 over a distance of 4 gives k
// = 2 and c = 2. The indices are narrowed to 16 bits and have to fit.
void InitBendSpring(S_CLOTH_BEND_SPRING* spring, int32_t a, int32_t b, int32_t mid, const S_VECTOR4* rest,
                    float stiffness)
{
    spring->a = int16_t(a);
    spring->b = int16_t(b);
    spring->mid = int16_t(mid);
    spring->pad = 0;
    spring->k = stiffness / Distance(rest[b], rest[a]);
    spring->c = std::sqrt(2.0f * spring->k);
}

// Each factor is the mean of the two sides meeting at a particle divided by the diagonal facing
// it: the right-down diagonal for corner and diagonal, the other one for right and down. On a unit
// square all four are 1 / 1.414, about 0.707. Both diagonals need a non-zero rest length.
void InitShearSpring(S_CLOTH_SHEAR_SPRING* spring, int32_t corner, int32_t right, int32_t down, int32_t diagonal,
                     const S_VECTOR4* rest, float stiffness)
{
    const S_VECTOR4 &p = rest[corner], &r = rest[right], &d = rest[down], &q = rest[diagonal];
    const float l1 = Distance(q, p);
    const float l2 = Distance(d, r);
    spring->corner = int16_t(corner);
    spring->right = int16_t(right);
    spring->down = int16_t(down);
    spring->diagonal = int16_t(diagonal);
    spring->fCorner = (Distance(r, p) + Distance(d, p)) * 0.5f / l2;
    spring->fRight = (Distance(q, r) + Distance(p, r)) * 0.5f / l1;
    spring->fDown = (Distance(q, d) + Distance(p, d)) * 0.5f / l1;
    spring->fDiagonal = (Distance(r, q) + Distance(d, q)) * 0.5f / l2;
    const float a = 0.5f / l1, b = 0.5f / l2;
    // Both diagonals share one stiffness, taken from the longer of them. With diagonals of 2 and 4
    // and stiffness 8, a = 0.25 and b = 0.125, so k = 1 and c is about 1.41.
    spring->k = stiffness * (a < b ? a : b);
    spring->c = std::sqrt(2.0f * spring->k);
}

void InitAttachSpring(S_CLOTH_ATTACH_SPRING* spring, int32_t pin, int32_t free, int32_t sideA, int32_t sideB,
                      float k, float c)
{
    spring->pin = uint16_t(pin);
    spring->free = uint16_t(free);
    spring->sideA = uint16_t(sideA);
    spring->sideB = uint16_t(sideB);
    spring->k = k;
    spring->c = c;
}

// Finds the fourth particle of the cell whose corner is i, or -1 when there is no complete cell.
// On a regular grid, going right then down and going down then right reach the same particle; the
// later tests choose one where the two paths part.
int32_t FindShearDiagonal(const S_CLOTH_NEIGHBOUR* nb, uint32_t n, int32_t i)
{
    const int32_t r = nb[i].right, d = nb[i].down;
    if (r < 0 || d < 0)
        return -1;
    const int32_t rd = nb[r].down, dR = nb[d].right;
    if (rd < 0 || dR < 0)
        return -1;
    // When the paths disagree, the right-then-down particle is taken if it has a left neighbour,
    // and otherwise the down-then-right particle if it has an up neighbour. Failing both, the
    // search moves right along the lower row.
    if (rd == dR || nb[rd].left != -1)
        return rd;
    if (nb[dR].up != -1)
        return dR;
    // Along dR's row to the first particle with an up neighbour; the checked record ends every
    // row walk within n steps.
    int32_t j = dR;
    for (uint32_t steps = 0; steps <= n; ++steps) {
        j = nb[j].right;
        if (j < 0)
            return -1;
        if (nb[j].up != -1)
            return j;
    }
    return -1;
}

namespace {

// Adds one spring that holds a free particle at its angle to a pinned one. A missing free
// neighbour is replaced by the one on the opposite side, and a missing side neighbour by the pin
// itself, which still gives a side vector. With neither candidate of a kind there is no spring.
void BuildAttach(const S_CLOTH_RECORD& record, S_CLOTH_SPRINGS* s, int32_t pin, int32_t sideA, int32_t sideB,
                 int32_t altFree, int32_t free, float stiffness)
{
    if (free == -1) {
        if (altFree == -1)
            return;
        free = altFree;
    }
    if (sideA == -1) {
        if (sideB == -1)
            return;
        sideA = pin;
    } else if (sideB == -1) {
        sideB = pin;
    }
    // A neighbour that is itself pinned cannot be driven by forces, so the pair gets no spring.
    if (uint32_t(free) < record.data->fixedCount)
        return;
    const S_VECTOR4* rest = record.restPositions;
    const float k = stiffness / Distance(rest[free], rest[pin]);
    const float c = std::sqrt(4.0f * k);
    // The same cross product is formed again when the force is applied. Swapping the sides here if
    // it points against the anchor's normal makes the two agree in the rest pose, so the spring
    // does not try to turn the cloth over.
    const S_VECTOR4 n = Vec3Cross(Vec4Sub(rest[free], rest[pin]), Vec4Sub(rest[sideB], rest[sideA]));
    const float* an = record.anchorFrames[pin].normal;
    if (an[0] * n.x + an[1] * n.y + an[2] * n.z < 0.0f) {
        const int32_t t = sideA;
        sideA = sideB;
        sideB = t;
    }
    // A null array means counting only. The count still goes up, and through the same branches as
    // a filling run, so the two totals match.
    if (s->attach)
        InitAttachSpring(&s->attach[s->attachCount], pin, free, sideA, sideB, k, c);
    ++s->attachCount;
}

}  // namespace

// Can be run with null arrays to learn the counts and again with arrays of those sizes to fill
// them; each run starts its counts from zero. A stiffness of zero or less leaves out the springs
// that depend on it.
void BuildClothSprings(const S_CLOTH_RECORD& record, S_CLOTH_SPRINGS* s)
{
    const S_CLOTH_DATA& d = *record.data;
    const S_CLOTH_NEIGHBOUR* nb = record.neighbours;
    const S_VECTOR4* rest = record.restPositions;
    const float kh = d.bendStiffnessH * kClothStiffnessScale;
    const float kv = d.bendStiffnessV * kClothStiffnessScale;
    const float ks = d.shearStiffness * kClothStiffnessScale;
    s->bendCount = s->shearCount = s->attachCount = 0;
    // Only free particles become the middle of a bend spring or the corner of a shear cell. Their
    // neighbours may still be pinned, so a spring can reach into the fixed part.
    for (uint32_t u = d.fixedCount; u < d.particleCount; ++u) {
        const int32_t i = int32_t(u);
        // Bending is measured across a particle, so both opposite neighbours must exist; particles
        // on the cloth's edge get no spring in that direction.
        if (kh > 0.0f && nb[i].left >= 0 && nb[i].right >= 0) {
            if (s->bend)
                InitBendSpring(&s->bend[s->bendCount], nb[i].left, nb[i].right, i, rest, kh);
            ++s->bendCount;
        }
        if (kv > 0.0f && nb[i].up >= 0 && nb[i].down >= 0) {
            if (s->bend)
                InitBendSpring(&s->bend[s->bendCount], nb[i].up, nb[i].down, i, rest, kv);
            ++s->bendCount;
        }
        if (d.shearStiffness > 0.0f) {
            const int32_t q = FindShearDiagonal(nb, d.particleCount, i);
            if (q >= 0) {
                if (s->shear)
                    InitShearSpring(&s->shear[s->shearCount], i, nb[i].right, nb[i].down, q, rest, ks);
                ++s->shearCount;
            }
        }
    }
    if (!d.attachSprings)
        return;
    for (uint32_t u = 0; u < d.fixedCount; ++u) {
        const int32_t j = int32_t(u);
        // Vertical stiffness ties a pin to the particle below it, or above it if there is none,
        // with left and right as the sides. The horizontal call prefers the left neighbour and
        // takes up and down as the sides.
        if (kv > 0.0f)
            BuildAttach(record, s, j, nb[j].left, nb[j].right, nb[j].up, nb[j].down, kv);
        if (kh > 0.0f)
            BuildAttach(record, s, j, nb[j].up, nb[j].down, nb[j].right, nb[j].left, kh);
    }
}

namespace {

// The two spring kinds that run per free particle and substep, inline in the spring loop.
[[gnu::always_inline]] inline void BendForce(const S_CLOTH_BEND_SPRING& s, S_VECTOR4* f, const S_VECTOR4* p,
                                             const S_VECTOR4* v)
{
    // Compares the way from a to b through the middle particle with the straight distance. Flat
    // cloth gives zero and a fold gives a positive stretch that pushes a and b apart. With the
    // middle 1 away from both and the ends 1.6 apart, stretch is 0.4 and the force 0.4 k before
    // damping.
    const S_VECTOR4 e = Vec4Sub(p[s.a], p[s.b]);
    const float l = std::sqrt(Vec3Dot(e, e) + kEpsilon);
    const S_VECTOR4 u = Vec4Scale(e, 1.0f / l);
    const float stretch = (Distance(p[s.mid], p[s.a]) + Distance(p[s.mid], p[s.b])) - l;
    // Damping acts only on the relative velocity along the line between the ends, so the spring
    // does not slow rotation or common motion. Both ends get equal and opposite forces.
    const float k = stretch * s.k - Vec3Dot(Vec4Sub(v[s.a], v[s.b]), u) * s.c;
    Vec4AddScaledInPlace(&f[s.a], u, k);
    Vec4AddScaledInPlace(&f[s.b], u, -k);
}

}  // namespace

void ApplyBendSpring(const S_CLOTH_BEND_SPRING& s, S_VECTOR4* f, const S_VECTOR4* p, const S_VECTOR4* v)
{
    BendForce(s, f, p, v);
}

namespace {

// The shear spring's two diagonal forces from the lengths of its four sides (right-diagonal,
// down-diagonal, right-corner, down-corner), however they were measured.
[[gnu::always_inline]] inline void ShearForceFromSides(const S_CLOTH_SHEAR_SPRING& s, float rq, float dq, float rc,
                                                       float dc, S_VECTOR4* f, const S_VECTOR4* p, const S_VECTOR4* v)
{
    const S_VECTOR4 &pc = p[s.corner], &pr = p[s.right], &pd = p[s.down], &pq = p[s.diagonal];
    const S_VECTOR4 uv = Vec4Sub(pc, pq);
    const float lenU = std::sqrt(Vec3Dot(uv, uv) + kEpsilon);
    const S_VECTOR4 u = Vec4Scale(uv, 1.0f / lenU);
    // The length that the diagonal is compared with is built from the four sides as they are now,
    // not from a stored rest length, so it grows and shrinks with them.
    const float t1 = (dq + rq) * s.fDiagonal + (rc + dc) * s.fCorner;
    const float f1 = (t1 - lenU) * s.k - Vec3Dot(Vec4Sub(v[s.corner], v[s.diagonal]), u) * s.c;
    Vec4AddScaledInPlace(&f[s.corner], u, f1);
    Vec4AddScaledInPlace(&f[s.diagonal], u, -f1);

    // The second pair uses the factors of its own two ends. It reads positions and velocities but
    // not the forces just added, so the order of the pairs matters only for the rounding of the
    // sums, which the packed version keeps the same.
    const S_VECTOR4 zv = Vec4Sub(pr, pd);
    const float lenZ = std::sqrt(Vec3Dot(zv, zv) + kEpsilon);
    const S_VECTOR4 z = Vec4Scale(zv, 1.0f / lenZ);
    const float t2 = (rq + rc) * s.fRight + (dq + dc) * s.fDown;
    const float f2 = (t2 - lenZ) * s.k - Vec3Dot(Vec4Sub(v[s.right], v[s.down]), z) * s.c;
    Vec4AddScaledInPlace(&f[s.right], z, f2);
    Vec4AddScaledInPlace(&f[s.down], z, -f2);
}

[[gnu::always_inline]] inline void ShearForce(const S_CLOTH_SHEAR_SPRING& s, S_VECTOR4* f, const S_VECTOR4* p,
                                              const S_VECTOR4* v)
{
    // The four distances are passed in the order right-diagonal, down-diagonal, right-corner,
    // down-corner. BuildClothSides stores its side numbers in that same order.
    const S_VECTOR4 &pc = p[s.corner], &pr = p[s.right], &pd = p[s.down], &pq = p[s.diagonal];
    ShearForceFromSides(s, Distance(pr, pq), Distance(pd, pq), Distance(pr, pc), Distance(pd, pc), f, p, v);
}

}  // namespace

void ApplyShearSpring(const S_CLOTH_SHEAR_SPRING& s, S_VECTOR4* f, const S_VECTOR4* p, const S_VECTOR4* v)
{
    ShearForce(s, f, p, v);
}

// Turns the free particle around the pin until the surface normal n agrees with the pin's normal.
// Because e is at right angles to n, the double cross product reduces to -g (e . pinNormal) n: a
// free end that has risen to the normal's side is pushed back along n, and one that has sunk is
// pushed up.
void ApplyAttachSpring(const S_CLOTH_ATTACH_SPRING& s, S_VECTOR4* f, const S_VECTOR4* p, const S_VECTOR4* v,
                       const S_VECTOR4* normals)
{
    const S_VECTOR4 e = Vec4Sub(p[s.free], p[s.pin]);
    const S_VECTOR4 side = Vec4Sub(p[s.sideB], p[s.sideA]);
    const S_VECTOR4 es = Vec3Cross(e, side);
    const S_VECTOR4 n = Vec4Scale(es, 1.0f / std::sqrt(Vec3Dot(es, es) + kEpsilon));
    const S_VECTOR4& pinNormal = normals[s.pin];
    // With normals at 90 degrees the divisor is about 1 and g about k. With opposite normals the
    // sum goes to 0 and the epsilon caps g at 1000 k, while w shrinks to zero as well. The
    // absolute value covers rounding that takes the sum slightly below zero.
    const float g = s.k / std::sqrt(std::fabs(Vec3Dot(n, pinNormal) + 1.0f) + kEpsilon);
    const S_VECTOR4 w = Vec3Cross(n, pinNormal);
    const S_VECTOR4 ew = Vec3Cross(e, w);
    const S_VECTOR4 dv = Vec4Sub(v[s.free], v[s.pin]);
    // Unlike the bend and shear springs, the damping here works against the whole relative
    // velocity, not just its part along one direction.
    const S_VECTOR4 force = Vec4Sub(Vec4Scale(ew, -g), Vec4Scale(dv, s.c));
    f[s.free] = Vec4Add(f[s.free], force);
    f[s.pin] = Vec4Sub(f[s.pin], force);
}

// Neighbouring springs share many sides. This lists each distinct side once and lets the springs
// refer to it by number, so each length is measured once per pass. The bend and shear arrays must
// be filled first. If an output array is missing, sideCount stays 0 and ApplyClothSprings measures
// per spring instead.
void BuildClothSides(S_CLOTH_SPRINGS* s)
{
    s->sideCount = 0;
    if (!s->sides || !s->bendSides || !s->shearSides)
        return;
    std::unordered_map<uint32_t, uint32_t> known;
    auto side = [&](int32_t a, int32_t b) {
        const uint32_t lo = uint32_t(std::min(a, b)), hi = uint32_t(std::max(a, b));
        // The smaller index goes into the upper half of the key, so the pairs (3, 7) and (7, 3)
        // both give 3 << 16 | 7. An insert that finds the key keeps the old number; a new key
        // takes the current sideCount, which is then advanced.
        const auto found = known.emplace((lo << 16) | hi, s->sideCount);
        if (found.second)
            s->sides[s->sideCount++] = S_CLOTH_SIDE{int16_t(a), int16_t(b)};
        return found.first->second;
    };
    for (uint32_t i = 0; i < s->bendCount; ++i) {
        const S_CLOTH_BEND_SPRING& b = s->bend[i];
        s->bendSides[2 * i] = side(b.mid, b.a);
        s->bendSides[2 * i + 1] = side(b.mid, b.b);
    }
    for (uint32_t i = 0; i < s->shearCount; ++i) {
        const S_CLOTH_SHEAR_SPRING& q = s->shear[i];
        s->shearSides[4 * i] = side(q.right, q.diagonal);
        s->shearSides[4 * i + 1] = side(q.down, q.diagonal);
        s->shearSides[4 * i + 2] = side(q.right, q.corner);
        s->shearSides[4 * i + 3] = side(q.down, q.corner);
    }
}

namespace {

// The current length of every side. A distance does not depend on the order of its two
// particles: the differences only change sign, and their squares are the same.
void MeasureSides(const S_CLOTH_SPRINGS& s, const S_VECTOR4* p, float* lengths)
{
    uint32_t first = 0;
#if defined(CALYXO_CLOTH_PACKED)
    // Takes full groups only. With 10 sides, 0-3 and 4-7 are measured here, and 8 and 9 fall to
    // the loop below.
    for (; first + 4 <= s.sideCount; first += 4) {
        const S_CLOTH_SIDE* e = s.sides + first;
        const __m128 q = packed::LengthSq4(_mm_sub_ps(packed::Load(p[e[0].a]), packed::Load(p[e[0].b])),
                                           _mm_sub_ps(packed::Load(p[e[1].a]), packed::Load(p[e[1].b])),
                                           _mm_sub_ps(packed::Load(p[e[2].a]), packed::Load(p[e[2].b])),
                                           _mm_sub_ps(packed::Load(p[e[3].a]), packed::Load(p[e[3].b])));
        _mm_storeu_ps(lengths + first, _mm_sqrt_ps(q));
    }
#endif
    for (uint32_t i = first; i < s.sideCount; ++i)
        lengths[i] = Distance(p[s.sides[i].a], p[s.sides[i].b]);
}

// BendForce and ShearForce with the side lengths measured beforehand.
[[gnu::always_inline]] inline void BendForceMeasured(const S_CLOTH_BEND_SPRING& s, const uint32_t* sides,
                                                     const float* lengths, S_VECTOR4* f, const S_VECTOR4* p,
                                                     const S_VECTOR4* v)
{
    // Repeats BendForce step by step with the two measured sides in place of its distance calls;
    // sides[0] is the middle to a, sides[1] the middle to b.
    const S_VECTOR4 e = Vec4Sub(p[s.a], p[s.b]);
    const float l = std::sqrt(Vec3Dot(e, e) + kEpsilon);
    const S_VECTOR4 u = Vec4Scale(e, 1.0f / l);
    const float stretch = (lengths[sides[0]] + lengths[sides[1]]) - l;
    const float k = stretch * s.k - Vec3Dot(Vec4Sub(v[s.a], v[s.b]), u) * s.c;
    Vec4AddScaledInPlace(&f[s.a], u, k);
    Vec4AddScaledInPlace(&f[s.b], u, -k);
}

[[gnu::always_inline]] inline void ShearForceMeasured(const S_CLOTH_SHEAR_SPRING& s, const uint32_t* sides,
                                                      const float* lengths, S_VECTOR4* f, const S_VECTOR4* p,
                                                      const S_VECTOR4* v)
{
    ShearForceFromSides(s, lengths[sides[0]], lengths[sides[1]], lengths[sides[2]], lengths[sides[3]], f, p, v);
}

#if defined(CALYXO_CLOTH_PACKED)
// The unit directions u = e / sqrt(|e|^2 + 1e-6) of four particle pairs e = P[a] - P[b], their
// lengths and the relative velocities along them ((V[a] - V[b]) . u), lane by lane as the
// scalar springs compute them.
struct S_FOUR_DIRECTIONS {
    // Each u[i] is the whole vector of pair i, while length and along hold one value per pair,
    // with pair i in lane i.
    __m128 u[4];
    __m128 length;
    __m128 along;
};

[[gnu::always_inline]] inline void FourDirections(const S_VECTOR4* p, const S_VECTOR4* v, int32_t a0, int32_t b0,
                                                  int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t a3,
                                                  int32_t b3, S_FOUR_DIRECTIONS* out)
{
    // Each register first holds the difference of one pair; the transpose turns them into all x,
    // all y, all z and all w. So ex means pair 0 before that line and the four x values after it.
    __m128 ex = _mm_sub_ps(packed::Load(p[a0]), packed::Load(p[b0]));
    __m128 ey = _mm_sub_ps(packed::Load(p[a1]), packed::Load(p[b1]));
    __m128 ez = _mm_sub_ps(packed::Load(p[a2]), packed::Load(p[b2]));
    __m128 ew = _mm_sub_ps(packed::Load(p[a3]), packed::Load(p[b3]));
    _MM_TRANSPOSE4_PS(ex, ey, ez, ew);
    // w stays out of the squared length, as in Vec3Dot, but is scaled along with the rest so that
    // the direction carries it as the scalar one does.
    const __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
    const __m128 length = _mm_sqrt_ps(_mm_add_ps(q, _mm_set1_ps(kEpsilon)));
    const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), length);
    __m128 ux = _mm_mul_ps(ex, inv), uy = _mm_mul_ps(ey, inv), uz = _mm_mul_ps(ez, inv), uw = _mm_mul_ps(ew, inv);
    __m128 dx = _mm_sub_ps(packed::Load(v[a0]), packed::Load(v[b0]));
    __m128 dy = _mm_sub_ps(packed::Load(v[a1]), packed::Load(v[b1]));
    __m128 dz = _mm_sub_ps(packed::Load(v[a2]), packed::Load(v[b2]));
    __m128 dw = _mm_sub_ps(packed::Load(v[a3]), packed::Load(v[b3]));
    _MM_TRANSPOSE4_PS(dx, dy, dz, dw);
    out->along = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, ux), _mm_mul_ps(dy, uy)), _mm_mul_ps(dz, uz));
    out->length = length;
    // Transposed back, so that each register again is the full direction of one pair and can be
    // added to a force vector directly.
    _MM_TRANSPOSE4_PS(ux, uy, uz, uw);
    out->u[0] = ux;
    out->u[1] = uy;
    out->u[2] = uz;
    out->u[3] = uw;
}

// _mm_set_ps takes the highest lane first; the reversed arguments put a in lane 0.
inline __m128 Gather(float a, float b, float c, float d) { return _mm_set_ps(d, c, b, a); }

// f[a] += u k; f[b] += u (-k), for lane I of k.
template <int I>
[[gnu::always_inline]] inline void AddPair(S_VECTOR4* f, int32_t a, int32_t b, __m128 u, __m128 k)
{
    // The force on a is stored before that on b is loaded, and both are loaded fresh, so pairs
    // sharing a particle add up correctly. The xor with -0.0f flips the sign bit, which is exact
    // negation.
    const __m128 t = packed::Broadcast<I>(k);
    packed::Store(&f[a], _mm_add_ps(packed::Load(f[a]), _mm_mul_ps(u, t)));
    packed::Store(&f[b], _mm_add_ps(packed::Load(f[b]), _mm_mul_ps(u, _mm_xor_ps(t, _mm_set1_ps(-0.0f)))));
}

// Bend springs i .. i+3: the forces computed four at a time, then added in spring order.
void FourBendForces(const S_CLOTH_BEND_SPRING* s, const uint32_t* sides, const float* lengths, S_VECTOR4* f,
                    const S_VECTOR4* p, const S_VECTOR4* v)
{
    // Computing four springs ahead is allowed because the forces depend on positions and
    // velocities only, never on the force array being written.
    S_FOUR_DIRECTIONS d;
    FourDirections(p, v, s[0].a, s[0].b, s[1].a, s[1].b, s[2].a, s[2].b, s[3].a, s[3].b, &d);
    // Each spring owns two consecutive side numbers, so the first sides of four springs sit at 0,
    // 2, 4, 6 and the second ones at 1, 3, 5, 7.
    const __m128 sideA = Gather(lengths[sides[0]], lengths[sides[2]], lengths[sides[4]], lengths[sides[6]]);
    const __m128 sideB = Gather(lengths[sides[1]], lengths[sides[3]], lengths[sides[5]], lengths[sides[7]]);
    const __m128 stretch = _mm_sub_ps(_mm_add_ps(sideA, sideB), d.length);
    const __m128 k = _mm_sub_ps(_mm_mul_ps(stretch, Gather(s[0].k, s[1].k, s[2].k, s[3].k)),
                                _mm_mul_ps(d.along, Gather(s[0].c, s[1].c, s[2].c, s[3].c)));
    AddPair<0>(f, s[0].a, s[0].b, d.u[0], k);
    AddPair<1>(f, s[1].a, s[1].b, d.u[1], k);
    AddPair<2>(f, s[2].a, s[2].b, d.u[2], k);
    AddPair<3>(f, s[3].a, s[3].b, d.u[3], k);
}

// Shear springs i .. i+3 likewise (per spring: the first diagonal, then the second).
void FourShearForces(const S_CLOTH_SHEAR_SPRING* s, const uint32_t* sides, const float* lengths, S_VECTOR4* f,
                     const S_VECTOR4* p, const S_VECTOR4* v)
{
    S_FOUR_DIRECTIONS u, z;
    FourDirections(p, v, s[0].corner, s[0].diagonal, s[1].corner, s[1].diagonal, s[2].corner, s[2].diagonal,
                   s[3].corner, s[3].diagonal, &u);
    FourDirections(p, v, s[0].right, s[0].down, s[1].right, s[1].down, s[2].right, s[2].down, s[3].right,
                   s[3].down, &z);
    // Here each spring owns four consecutive side numbers, in the order rq, dq, rc, dc, which
    // gives strides of four.
    const __m128 rq = Gather(lengths[sides[0]], lengths[sides[4]], lengths[sides[8]], lengths[sides[12]]);
    const __m128 dq = Gather(lengths[sides[1]], lengths[sides[5]], lengths[sides[9]], lengths[sides[13]]);
    const __m128 rc = Gather(lengths[sides[2]], lengths[sides[6]], lengths[sides[10]], lengths[sides[14]]);
    const __m128 dc = Gather(lengths[sides[3]], lengths[sides[7]], lengths[sides[11]], lengths[sides[15]]);
    const __m128 k = Gather(s[0].k, s[1].k, s[2].k, s[3].k), c = Gather(s[0].c, s[1].c, s[2].c, s[3].c);
    const __m128 fDiagonal = Gather(s[0].fDiagonal, s[1].fDiagonal, s[2].fDiagonal, s[3].fDiagonal);
    const __m128 fCorner = Gather(s[0].fCorner, s[1].fCorner, s[2].fCorner, s[3].fCorner);
    const __m128 fRight = Gather(s[0].fRight, s[1].fRight, s[2].fRight, s[3].fRight);
    const __m128 fDown = Gather(s[0].fDown, s[1].fDown, s[2].fDown, s[3].fDown);
    const __m128 t1 = _mm_add_ps(_mm_mul_ps(_mm_add_ps(dq, rq), fDiagonal), _mm_mul_ps(_mm_add_ps(rc, dc), fCorner));
    const __m128 f1 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(t1, u.length), k), _mm_mul_ps(u.along, c));
    const __m128 t2 = _mm_add_ps(_mm_mul_ps(_mm_add_ps(rq, rc), fRight), _mm_mul_ps(_mm_add_ps(dq, dc), fDown));
    const __m128 f2 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(t2, z.length), k), _mm_mul_ps(z.along, c));
    // Added spring by spring and not diagonal by diagonal: float sums depend on their order, and
    // this is the order of the scalar loop.
    AddPair<0>(f, s[0].corner, s[0].diagonal, u.u[0], f1);
    AddPair<0>(f, s[0].right, s[0].down, z.u[0], f2);
    AddPair<1>(f, s[1].corner, s[1].diagonal, u.u[1], f1);
    AddPair<1>(f, s[1].right, s[1].down, z.u[1], f2);
    AddPair<2>(f, s[2].corner, s[2].diagonal, u.u[2], f1);
    AddPair<2>(f, s[2].right, s[2].down, z.u[2], f2);
    AddPair<3>(f, s[3].corner, s[3].diagonal, u.u[3], f1);
    AddPair<3>(f, s[3].right, s[3].down, z.u[3], f2);
}
#endif

}  // namespace

// Adds onto the forces already present and clears nothing. The normals are used by the attach
// springs only, so those of the pinned particles must be current. sideLengths is scratch with room
// for sideCount floats; passing null selects the path that measures every spring by itself.
void ApplyClothSprings(const S_CLOTH_SPRINGS& springs, S_VECTOR4* forces, const S_VECTOR4* positions,
                       const S_VECTOR4* velocities, const S_VECTOR4* normals, float* sideLengths)
{
    if (sideLengths && springs.sides && springs.sideCount) {
        MeasureSides(springs, positions, sideLengths);
        uint32_t i = 0;
#if defined(CALYXO_CLOTH_PACKED)
        for (; i + 4 <= springs.bendCount; i += 4)
            FourBendForces(springs.bend + i, springs.bendSides + 2 * i, sideLengths, forces, positions, velocities);
#endif
        // Takes the up to three springs left by the groups of four; without the packed build, i is
        // still 0 and this loop handles them all.
        for (; i < springs.bendCount; ++i)
            BendForceMeasured(springs.bend[i], springs.bendSides + 2 * i, sideLengths, forces, positions, velocities);
        i = 0;
#if defined(CALYXO_CLOTH_PACKED)
        for (; i + 4 <= springs.shearCount; i += 4)
            FourShearForces(springs.shear + i, springs.shearSides + 4 * i, sideLengths, forces, positions,
                            velocities);
#endif
        for (; i < springs.shearCount; ++i)
            ShearForceMeasured(springs.shear[i], springs.shearSides + 4 * i, sideLengths, forces, positions,
                               velocities);
    } else {
        for (uint32_t i = 0; i < springs.bendCount; ++i)
            BendForce(springs.bend[i], forces, positions, velocities);
        for (uint32_t i = 0; i < springs.shearCount; ++i)
            ShearForce(springs.shear[i], forces, positions, velocities);
    }
    for (uint32_t i = 0; i < springs.attachCount; ++i)
        ApplyAttachSpring(springs.attach[i], forces, positions, velocities, normals);
}

// The normal is (down - up) x (right - left), normalised. A missing neighbour is replaced by the
// particle itself, which gives a one-sided difference at edges. With right along +x and down along
// -y at spacing 1, an inner particle gets (0, -2, 0) x (2, 0, 0) = (0, 0, 4), so the normal is (0,
// 0, 1). Only normals first .. end-1 are written.
void ComputeClothNormals(uint32_t first, uint32_t end, S_VECTOR4* normals, const S_VECTOR4* p,
                         const S_CLOTH_NEIGHBOUR* nb)
{
#if defined(CALYXO_CLOTH_PACKED)
    // Four particles at a time, lane by lane the operations of the loop below.
    for (; first + 4 <= end; first += 4) {
        __m128 a[4], b[4];
        for (int j = 0; j < 4; ++j) {
            const int32_t i = int32_t(first) + j;
            const int32_t l = nb[i].left >= 0 ? nb[i].left : i, r = nb[i].right >= 0 ? nb[i].right : i;
            const int32_t up = nb[i].up >= 0 ? nb[i].up : i, dn = nb[i].down >= 0 ? nb[i].down : i;
            a[j] = _mm_sub_ps(packed::Load(p[dn]), packed::Load(p[up]));
            b[j] = _mm_sub_ps(packed::Load(p[r]), packed::Load(p[l]));
        }
        _MM_TRANSPOSE4_PS(a[0], a[1], a[2], a[3]);
        _MM_TRANSPOSE4_PS(b[0], b[1], b[2], b[3]);
        __m128 cx = _mm_sub_ps(_mm_mul_ps(a[1], b[2]), _mm_mul_ps(a[2], b[1]));
        __m128 cy = _mm_sub_ps(_mm_mul_ps(a[2], b[0]), _mm_mul_ps(a[0], b[2]));
        __m128 cz = _mm_sub_ps(_mm_mul_ps(a[0], b[1]), _mm_mul_ps(a[1], b[0]));
        const __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, cx), _mm_mul_ps(cy, cy)), _mm_mul_ps(cz, cz));
        // For a zero cross product the division gives infinity, and the comparison mask then
        // clears that lane to 0, matching the scalar loop's choice of k = 0.
        const __m128 k = _mm_and_ps(_mm_cmpgt_ps(q, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(q)));
        cx = _mm_mul_ps(cx, k);
        cy = _mm_mul_ps(cy, k);
        cz = _mm_mul_ps(cz, k);
        __m128 w = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(cx, cy, cz, w);
        packed::Store(&normals[first], cx);
        packed::Store(&normals[first + 1], cy);
        packed::Store(&normals[first + 2], cz);
        packed::Store(&normals[first + 3], w);
    }
#endif
    for (uint32_t u = first; u < end; ++u) {
        const int32_t i = int32_t(u);
        const int32_t l = nb[i].left >= 0 ? nb[i].left : i, r = nb[i].right >= 0 ? nb[i].right : i;
        const int32_t up = nb[i].up >= 0 ? nb[i].up : i, dn = nb[i].down >= 0 ? nb[i].down : i;
        const S_VECTOR4 c = Vec3Cross(Vec4Sub(p[dn], p[up]), Vec4Sub(p[r], p[l]));
        const float q = Vec3Dot(c, c);
        // A particle whose neighbour differences are parallel or zero has no normal.
        const float k = q > 0.0f ? 1.0f / std::sqrt(q) : 0.0f;
        normals[i] = {c.x * k, c.y * k, c.z * k, 0.0f};
    }
}

// Returns the bytes BuildChains will write for both groups, and in rowBytes the scratch that the
// longest single chain needs. It repeats the same walks on a checked record, so the sizes agree
// with the build.
uint32_t MeasureClothChains(const S_CLOTH_RECORD& record, uint32_t* rowBytes)
{
    const S_CLOTH_DATA& d = *record.data;
    const uint64_t chains = uint64_t(d.verticalChainCount) + d.horizontalChainCount;
    uint64_t bytes = 0;
    uint32_t longest = 0;
    for (uint64_t c = 0; c < chains; ++c) {
        uint32_t links = 0;
        WalkEnds(record.neighbours, d.particleCount, record.chainStarts[c], c < d.verticalChainCount, &links);
        bytes += sizeof(S_CLOTH_CHAIN) + uint64_t(links) * sizeof(S_CLOTH_LINK);
        if (links > longest)
            longest = links;
    }
    *rowBytes = longest * uint32_t(sizeof(S_TRIDIAG_ROW));
    // The total is summed in 64 bits and capped, since a plain cast of a larger sum would wrap to
    // a small, plausible-looking size.
    return bytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : uint32_t(bytes);
}

// The returned pointer is the place for the horizontal group if both are to lie back to back in
// one buffer.
uint8_t* BuildVerticalChains(uint8_t* out, uint32_t count, uint32_t fixedCount, const S_CLOTH_NEIGHBOUR* nb,
                             const int32_t* starts)
{
    return BuildChains(out, count, fixedCount, nb, starts, true);
}

uint8_t* BuildHorizontalChains(uint8_t* out, uint32_t count, uint32_t fixedCount, const S_CLOTH_NEIGHBOUR* nb,
                               const int32_t* starts)
{
    return BuildChains(out, count, fixedCount, nb, starts, false);
}

void UpdateChainLinks(S_CLOTH_CHAIN* chain, const S_VECTOR4* p) { UpdateLinks(chain, p); }

// Needs links measured on these positions. Take a straight chain of two links with its first end
// pinned, couplings -1 and errors 0.1 and 0. The rows 1, -1 and -1, 2 give multipliers 0.2 and
// 0.1; the middle moves by 0.1 - 0.2 = -0.1 and the end by -0.1. The first link loses its excess
// and the second keeps its length.
void SolveChainPositions(S_CLOTH_CHAIN* chain, S_VECTOR4* p, S_TRIDIAG_ROW* rows)
{
    const S_CLOTH_LINK* links = ChainLinks(chain);
    const int32_t n = chain->linkCount;
    if (n == 1) {
        SolveOneLink(chain, p, links[0].error, false);
        return;
    }
    FillRows(chain, rows);
    for (int32_t k = 0; k < n; ++k)
        rows[k].rhs = links[k].error;
    SolveTridiagonal(rows, uint32_t(n));
    ApplyMultipliers(chain, p, rows);
}

// The same system applied to velocities: the right side is how fast each link is lengthening, and
// the solution removes that motion while leaving movement across the links alone. Directions are
// those last measured on the positions.
void SolveChainVelocities(S_CLOTH_CHAIN* chain, S_VECTOR4* v, S_TRIDIAG_ROW* rows)
{
    const S_CLOTH_LINK* links = ChainLinks(chain);
    const int32_t n = chain->linkCount;
    if (n == 1) {
        const float rhs = Vec3Dot(Vec4Sub(v[chain->last], v[links[0].start]), links[0].dir);
        SolveOneLink(chain, v, rhs, true);
        return;
    }
    FillRows(chain, rows);
    for (int32_t k = 0; k < n; ++k)
        rows[k].rhs = Vec3Dot(Vec4Sub(v[NextOf(chain, links, k)], v[links[k].start]), links[k].dir);
    SolveTridiagonal(rows, uint32_t(n));
    ApplyMultipliers(chain, v, rows);
}

bool LimitChainStretch(S_CLOTH_CHAIN* chain, S_VECTOR4* p, float limit) { return LimitStretch(chain, p, limit); }

namespace {

#if !defined(CALYXO_CLOTH_PACKED)
// The Thomas algorithm over up to kClothChainBatch systems at once, each in the order and with
// the operations of SolveTridiagonal, so that every system's solution is the same.
void SolveTridiagonalBatch(S_TRIDIAG_ROW* const* systems, const uint32_t* sizes, uint32_t count)
{
    uint32_t most = 0;
    for (uint32_t j = 0; j < count; ++j) {
        S_TRIDIAG_ROW* rows = systems[j];
        const float m = 1.0f / rows[0].diag;
        rows[0].super *= m;
        rows[0].rhs *= m;
        most = sizes[j] > most ? sizes[j] : most;
    }
    // Goes row by row over all systems instead of finishing one at a time. A system only ever
    // reads its own previous row, so the interleaving changes no result, and shorter ones simply
    // drop out once k reaches their size.
    for (uint32_t k = 1; k < most; ++k) {
        for (uint32_t j = 0; j < count; ++j) {
            if (k >= sizes[j])
                continue;
            S_TRIDIAG_ROW* rows = systems[j];
            const float m = 1.0f / (rows[k].diag - rows[k].sub * rows[k - 1].super);
            rows[k].super *= m;
            rows[k].rhs = (rows[k].rhs - rows[k].sub * rows[k - 1].rhs) * m;
        }
    }
    for (uint32_t k = most - 1; k-- > 0;) {
        for (uint32_t j = 0; j < count; ++j) {
            // After the forward pass the last row of a system already holds its solution, so
            // substitution starts one row above it.
            if (k + 1 >= sizes[j])
                continue;
            S_TRIDIAG_ROW* rows = systems[j];
            rows[k].rhs -= rows[k].super * rows[k + 1].rhs;
        }
    }
}

#endif

#if defined(CALYXO_CLOTH_PACKED)
// Chains of one link count side by side, four lanes to a group, lane by lane the operations of
// UpdateLinks, FillRows, SolveTridiagonal and ApplyMultipliers, so that every chain gives the
// bits it gives alone. Per link index and group: the links' directions (x, y, z) and the rows
// (sub and rhs as measured, then super and rhs after the forward pass, then rhs solved).
struct S_FOUR_LINKS {
    float sub[4];
    float rhs[4];
    float super[4];
    float dx[4];
    float dy[4];
    float dz[4];
    float dw[4];    // the velocities pass only
    float error[4]; // the velocities pass only
};
// The two groups alternate in the scratch rows: link k of group 0 is at index 2k and that of group
// 1 at 2k + 1. Stepping to the next link of the same group therefore always means adding
// kChainGroups.
constexpr uint32_t kChainGroups = 2;
static_assert(kChainGroups * 4 == kClothChainBatch, "two groups of four lanes make a batch");
// The caller's scratch is given in S_TRIDIAG_ROW units and reinterpreted here, so a change to
// either struct must keep the two sizes per link equal.
static_assert(kChainGroups * sizeof(S_FOUR_LINKS) == kClothChainRowsPerLink * sizeof(S_TRIDIAG_ROW),
              "the rows a batch has per link");

// Gives all-one bits in each chosen lane, with a in lane 0, since _mm_set_epi32 also lists the
// highest lane first.
inline __m128 LaneMask(bool a, bool b, bool c, bool d)
{
    return _mm_castsi128_ps(_mm_set_epi32(d ? -1 : 0, c ? -1 : 0, b ? -1 : 0, a ? -1 : 0));
}

// Four chains of n links in the lanes of a group; lanes past `real` repeat the group's first
// chain, compute what it computes and store no particle.
struct S_FOUR_CHAINS {
    S_CLOTH_CHAIN* chain[4];
    S_CLOTH_LINK* links[4];
    uint32_t real;
    __m128 moveFirst; // lanes whose first particle is free
    __m128 moveLast;
};

// Pointing unused lanes at the first chain lets every later step load valid particles without a
// special case.
void SetUpLanes(S_FOUR_CHAINS* g, S_CLOTH_CHAIN* const* chains, uint32_t real)
{
    g->real = real;
    for (uint32_t j = 0; j < 4; ++j) {
        g->chain[j] = chains[j < real ? j : 0];
        g->links[j] = ChainLinks(g->chain[j]);
    }
    const int32_t f0 = g->chain[0]->flags, f1 = g->chain[1]->flags, f2 = g->chain[2]->flags, f3 = g->chain[3]->flags;
    g->moveFirst = LaneMask(!(f0 & 1), !(f1 & 1), !(f2 & 1), !(f3 & 1));
    g->moveLast = LaneMask(!(f0 & 2), !(f1 & 2), !(f2 & 2), !(f3 & 2));
}

// The particle at position i (0 .. n) along the chain of lane j.
inline int32_t ChainParticle(const S_FOUR_CHAINS& g, uint32_t j, int32_t i, int32_t n)
{
    return i < n ? g.links[j][i].start : g.chain[j]->last;
}

// The four lanes' vectors of particles a0..a3 minus those of b0..b3, as x, y, z, w rows.
[[gnu::always_inline]] inline void FourDifferences(const S_VECTOR4* p, const int32_t* a, const int32_t* b, __m128* x,
                                                   __m128* y, __m128* z, __m128* w)
{
    *x = _mm_sub_ps(packed::Load(p[a[0]]), packed::Load(p[b[0]]));
    *y = _mm_sub_ps(packed::Load(p[a[1]]), packed::Load(p[b[1]]));
    *z = _mm_sub_ps(packed::Load(p[a[2]]), packed::Load(p[b[2]]));
    *w = _mm_sub_ps(packed::Load(p[a[3]]), packed::Load(p[b[3]]));
    _MM_TRANSPOSE4_PS(*x, *y, *z, *w);
}

// Every link of the group measured on p (UpdateLinks), with the rows' sub and rhs (the error,
// or with v the relative velocity along the link). The velocities pass also keeps each link's w
// direction and error and answers the lanes (bits 0-3) with a link past the stretch limit.
uint32_t MeasureFourChains(const S_FOUR_CHAINS& g, int32_t n, const S_VECTOR4* p, const S_VECTOR4* v,
                           S_FOUR_LINKS* rows, float limit)
{
    __m128 stretched = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f), epsilon = _mm_set1_ps(kEpsilon), sign = _mm_set1_ps(-0.0f);
    // Each row's sub is minus the dot product of this link's direction with the previous one, so
    // one pass is enough: the value UpdateLinks stores as the coupling of link k - 1 appears here
    // as the sub of row k.
    __m128 dx0 = _mm_setzero_ps(), dy0 = dx0, dz0 = dx0; // the link before
    for (int32_t k = 0; k < n; ++k, rows += kChainGroups) {
        int32_t from[4], to[4];
        float rest[4];
        for (uint32_t j = 0; j < 4; ++j) {
            from[j] = g.links[j][k].start;
            to[j] = ChainParticle(g, j, k + 1, n);
            rest[j] = g.links[j][k].rest;
        }
        __m128 x, y, z, w;
        FourDifferences(p, to, from, &x, &y, &z, &w);
        const __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
        // Below the threshold a link keeps its difference and its squared length.
        const __m128 measured = _mm_cmpgt_ps(q, epsilon);
        const __m128 length = _mm_sqrt_ps(q);
        // Lanes with zero length divide by zero here; Select then drops those results and keeps
        // the raw difference.
        const __m128 inverse = _mm_div_ps(one, length);
        const __m128 dx = packed::Select(measured, _mm_mul_ps(x, inverse), x);
        const __m128 dy = packed::Select(measured, _mm_mul_ps(y, inverse), y);
        const __m128 dz = packed::Select(measured, _mm_mul_ps(z, inverse), z);
        const __m128 error = _mm_sub_ps(packed::Select(measured, length, q), _mm_loadu_ps(rest));
        __m128 rhs = error;
        if (v) {
            __m128 a, b, c, d;
            FourDifferences(v, to, from, &a, &b, &c, &d);
            rhs = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, dx), _mm_mul_ps(b, dy)), _mm_mul_ps(c, dz));
            _mm_storeu_ps(rows->dw, packed::Select(measured, _mm_mul_ps(w, inverse), w));
            _mm_storeu_ps(rows->error, error);
            // LimitStretch's test, link.error > limit * link.rest.
            stretched = _mm_or_ps(stretched, _mm_cmpgt_ps(error, _mm_mul_ps(_mm_set1_ps(limit), _mm_loadu_ps(rest))));
        }
        const __m128 coupling =
            k > 0 ? _mm_xor_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx0, dx), _mm_mul_ps(dy0, dy)), _mm_mul_ps(dz0, dz)), sign)
                  : _mm_setzero_ps();
        _mm_storeu_ps(rows->sub, coupling);
        _mm_storeu_ps(rows->rhs, rhs);
        _mm_storeu_ps(rows->dx, dx);
        _mm_storeu_ps(rows->dy, dy);
        _mm_storeu_ps(rows->dz, dz);
        dx0 = dx;
        dy0 = dy;
        dz0 = dz;
    }
    // Unused lanes repeat chain 0 and would report its stretch under numbers of their own. With
    // three real chains the mask is 7, which leaves bits 0 to 2.
    return uint32_t(_mm_movemask_ps(stretched)) & ((1u << g.real) - 1u);
}

// Row k of n in the forward pass (super and rhs of row k - 1 in super1 and rhs1): its diagonal
// from the pinned ends, its super the next row's sub.
[[gnu::always_inline]] inline void EliminateRow(const S_FOUR_CHAINS& g, int32_t k, int32_t n, S_FOUR_LINKS* row,
                                                __m128* super1, __m128* rhs1)
{
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 diag = _mm_set1_ps(2.0f);
    // Both end tests can use plain selects because n is at least 2, so the first and last row
    // never coincide and no diagonal is reduced twice.
    if (k == 0)
        diag = packed::Select(g.moveFirst, diag, one);
    if (k == n - 1)
        diag = packed::Select(g.moveLast, diag, one);
    // The matrix is symmetric, so the value above the diagonal is the sub of the next row of the
    // same group. The forward pass overwrites super and rhs but not sub, so that value is still as
    // measured.
    const __m128 super = k + 1 < n ? _mm_loadu_ps(row[kChainGroups].sub) : _mm_setzero_ps();
    const __m128 rhs = _mm_loadu_ps(row->rhs);
    __m128 m;
    if (k == 0) {
        m = _mm_div_ps(one, diag);
        *rhs1 = _mm_mul_ps(rhs, m);
    } else {
        const __m128 sub = _mm_loadu_ps(row->sub);
        m = _mm_div_ps(one, _mm_sub_ps(diag, _mm_mul_ps(sub, *super1)));
        *rhs1 = _mm_mul_ps(_mm_sub_ps(rhs, _mm_mul_ps(sub, *rhs1)), m);
    }
    *super1 = _mm_mul_ps(super, m);
    _mm_storeu_ps(row->super, *super1);
    _mm_storeu_ps(row->rhs, *rhs1);
}

// Row k in the backward pass (the solved rhs of row k + 1 in rhs1).
[[gnu::always_inline]] inline void SubstituteRow(S_FOUR_LINKS* row, __m128* rhs1)
{
    *rhs1 = _mm_sub_ps(_mm_loadu_ps(row->rhs), _mm_mul_ps(_mm_loadu_ps(row->super), *rhs1));
    _mm_storeu_ps(row->rhs, *rhs1);
}

// The multipliers on the group's particles (x, y, z only): each moves along the link after it,
// then back along the link before it; a pinned end does not move.
void ApplyFourChains(const S_FOUR_CHAINS& g, int32_t n, S_VECTOR4* p, const S_FOUR_LINKS* rows)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    // There is one more particle than there are links. The four lanes are loaded together and
    // stored together, so the chains of a group must not share a particle, or one lane's store
    // would discard another's correction.
    for (int32_t i = 0; i <= n; ++i) {
        int32_t at[4];
        for (uint32_t j = 0; j < 4; ++j)
            at[j] = ChainParticle(g, j, i, n);
        __m128 x = packed::Load(p[at[0]]), y = packed::Load(p[at[1]]), z = packed::Load(p[at[2]]),
               w = packed::Load(p[at[3]]);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        if (i < n) {
            const S_FOUR_LINKS& r = rows[kChainGroups * i];
            const __m128 k = _mm_loadu_ps(r.rhs);
            __m128 mx = _mm_add_ps(x, _mm_mul_ps(_mm_loadu_ps(r.dx), k));
            __m128 my = _mm_add_ps(y, _mm_mul_ps(_mm_loadu_ps(r.dy), k));
            __m128 mz = _mm_add_ps(z, _mm_mul_ps(_mm_loadu_ps(r.dz), k));
            // The move is computed for all lanes and then undone where the first particle is
            // pinned; the same happens at the last position.
            if (i == 0) {
                mx = packed::Select(g.moveFirst, mx, x);
                my = packed::Select(g.moveFirst, my, y);
                mz = packed::Select(g.moveFirst, mz, z);
            }
            x = mx;
            y = my;
            z = mz;
        }
        if (i > 0) {
            const S_FOUR_LINKS& r = rows[kChainGroups * (i - 1)];
            const __m128 k = _mm_xor_ps(_mm_loadu_ps(r.rhs), sign);
            __m128 mx = _mm_add_ps(x, _mm_mul_ps(_mm_loadu_ps(r.dx), k));
            __m128 my = _mm_add_ps(y, _mm_mul_ps(_mm_loadu_ps(r.dy), k));
            __m128 mz = _mm_add_ps(z, _mm_mul_ps(_mm_loadu_ps(r.dz), k));
            if (i == n) {
                mx = packed::Select(g.moveLast, mx, x);
                my = packed::Select(g.moveLast, my, y);
                mz = packed::Select(g.moveLast, mz, z);
            }
            x = mx;
            y = my;
            z = mz;
        }
        _MM_TRANSPOSE4_PS(x, y, z, w);
        packed::Store(&p[at[0]], x);
        if (g.real > 1)
            packed::Store(&p[at[1]], y);
        if (g.real > 2)
            packed::Store(&p[at[2]], z);
        if (g.real > 3)
            packed::Store(&p[at[3]], w);
    }
}

// chains[0 .. width) (one to eight, all of n >= 2 links) side by side in two groups of lanes,
// whose forward and backward passes overlap. velocities null is the positions pass; the
// velocities pass then limits each chain's stretch.
void SolveChainBatch(S_CLOTH_CHAIN* const* chains, uint32_t width, int32_t n, S_VECTOR4* p, S_VECTOR4* v,
                     S_TRIDIAG_ROW* scratch, float limit)
{
    S_FOUR_LINKS* rows = reinterpret_cast<S_FOUR_LINKS*>(scratch);
    S_FOUR_CHAINS g0, g1;
    // Up to four chains fit the first group; the second is set up and solved only for a fifth
    // chain and beyond.
    const bool two = width > 4;
    SetUpLanes(&g0, chains, two ? 4 : width);
    uint32_t stretched = MeasureFourChains(g0, n, p, v, rows, limit);
    if (two) {
        SetUpLanes(&g1, chains + 4, width - 4);
        // The second group's answers move to bits 4 to 7, so bit j stands for chains[j] in the
        // loop over the batch below.
        stretched |= MeasureFourChains(g1, n, p, v, rows + 1, limit) << 4;
    }
    __m128 s0 = _mm_setzero_ps(), r0 = s0, s1 = s0, r1 = s0;
    for (int32_t k = 0; k < n; ++k) {
        EliminateRow(g0, k, n, rows + kChainGroups * k, &s0, &r0);
        if (two)
            EliminateRow(g1, k, n, rows + kChainGroups * k + 1, &s1, &r1);
    }
    // Starts at the second-last row with r0 and r1 still holding the last row's result from the
    // forward pass, which is already solved. Nothing may change them between the two loops.
    for (int32_t k = n - 2; k >= 0; --k) {
        SubstituteRow(rows + kChainGroups * k, &r0);
        if (two)
            SubstituteRow(rows + kChainGroups * k + 1, &r1);
    }
    S_VECTOR4* target = v ? v : p;
    ApplyFourChains(g0, n, target, rows);
    if (two)
        ApplyFourChains(g1, n, target, rows + 1);
    // The positions pass leaves here with its measures only in the scratch rows; the links in the
    // chains keep their older directions and errors.
    if (!v)
        return;
    // A chain with no link past the limit only has its w set (LimitStretch finds nothing to
    // move); the others get their links' measures, then the limit.
    for (uint32_t j = 0; j < width; ++j) {
        S_CLOTH_CHAIN* chain = chains[j];
        S_CLOTH_LINK* links = ChainLinks(chain);
        if (stretched & (1u << j)) {
            // The group is j / 4 and the lane j % 4. Chain 6 begins at rows + 1, lane 2, and steps
            // over the other group's rows.
            const S_FOUR_LINKS* row = rows + j / 4;
            for (int32_t k = 0; k < n; ++k, row += kChainGroups) {
                const uint32_t lane = j % 4;
                links[k].dir = {row->dx[lane], row->dy[lane], row->dz[lane], row->dw[lane]};
                links[k].error = row->error[lane];
            }
            // Works on the positions even though this pass solved velocities, using the directions
            // and errors measured before the solve.
            LimitStretch(chain, p, limit);
            continue;
        }
        SetW1(&p[links[0].start]);
        for (int32_t k = 0; k < n; ++k)
            SetW1(&p[NextOf(chain, links, k)]);
    }
}
#endif

// Solves the chains of a group in batches; velocities null is the positions pass.
S_CLOTH_CHAIN* SolveChainGroup(S_CLOTH_CHAIN* first, uint32_t count, S_VECTOR4* positions, S_VECTOR4* velocities,
                               S_TRIDIAG_ROW* rows, uint32_t longest, float limit)
{
    S_VECTOR4* target = velocities ? velocities : positions;
    S_CLOTH_CHAIN* chain = first;
#if defined(CALYXO_CLOTH_PACKED)
    // Up to a batch of chains of one link count (two or more) at a time; one-link chains alone
    // as they come.
    S_CLOTH_CHAIN* lanes[kClothChainBatch];
    uint32_t width = 0;
    auto solveLanes = [&] {
        SolveChainBatch(lanes, width, lanes[0]->linkCount, positions, velocities, rows, limit);
        width = 0;
    };
    for (uint32_t done = 0; done < count; ++done, chain = NextChain(chain)) {
        if (chain->linkCount > 1) {
            // A batch shares a single link count, so a chain of a different length first sends off
            // those waiting. Runs of equally long chains therefore fill the lanes best.
            if (width && chain->linkCount != lanes[0]->linkCount)
                solveLanes();
            lanes[width++] = chain;
            if (width == kClothChainBatch)
                solveLanes();
            continue;
        }
        // Solved at once, possibly ahead of earlier chains still waiting in the lanes. That
        // changes nothing as long as the chains of a group share no particle.
        UpdateLinks(chain, positions);
        const S_CLOTH_LINK& link = ChainLinks(chain)[0];
        const float amount =
            velocities ? Vec3Dot(Vec4Sub(velocities[chain->last], velocities[link.start]), link.dir) : link.error;
        SolveOneLink(chain, target, amount, velocities != nullptr);
        if (velocities)
            LimitStretch(chain, positions, limit);
    }
    // The last chains rarely fill a whole batch; without this they would stay unsolved.
    if (width)
        solveLanes();
    (void)longest;
#else
    for (uint32_t done = 0; done < count;) {
        S_CLOTH_CHAIN* batch[kClothChainBatch];
        S_TRIDIAG_ROW* systems[kClothChainBatch];
        uint32_t sizes[kClothChainBatch];
        uint32_t width = 0, solved = 0;
        for (; done < count && width < kClothChainBatch; ++done, chain = NextChain(chain)) {
            // All chains of the batch are measured before any is corrected, so a particle shared
            // by two of them would be measured without the other's correction. Groups have to be
            // disjoint for this to equal solving one after another.
            UpdateLinks(chain, positions);
            const S_CLOTH_LINK* links = ChainLinks(chain);
            const int32_t n = chain->linkCount;
            batch[width++] = chain;
            if (n == 1)
                continue;
            // Slots are numbered by position in the batch, not by solved system, so a one-link
            // chain leaves its slot unused and the index j finds the right rows again when the
            // multipliers are applied.
            S_TRIDIAG_ROW* own = rows + size_t(width - 1) * longest;
            FillRows(chain, own);
            for (int32_t k = 0; k < n; ++k)
                own[k].rhs = velocities ? Vec3Dot(Vec4Sub(velocities[NextOf(chain, links, k)],
                                                          velocities[links[k].start]),
                                                  links[k].dir)
                                        : links[k].error;
            systems[solved] = own;
            sizes[solved++] = uint32_t(n);
        }
        SolveTridiagonalBatch(systems, sizes, solved);
        for (uint32_t j = 0; j < width; ++j) {
            S_CLOTH_CHAIN* c = batch[j];
            const S_CLOTH_LINK* links = ChainLinks(c);
            if (c->linkCount == 1) {
                const float amount = velocities
                                         ? Vec3Dot(Vec4Sub(velocities[c->last], velocities[links[0].start]), links[0].dir)
                                         : links[0].error;
                SolveOneLink(c, target, amount, velocities != nullptr);
            } else {
                ApplyMultipliers(c, target, rows + size_t(j) * longest);
            }
            if (velocities)
                LimitStretch(c, positions, limit);
        }
    }
#endif
    // By now chain has stepped past the last one solved, which is where a group stored right
    // behind this one begins.
    return chain;
}

} // namespace

S_CLOTH_CHAIN* SolveChainGroupPositions(S_CLOTH_CHAIN* first, uint32_t count, S_VECTOR4* positions,
                                        S_TRIDIAG_ROW* rows, uint32_t longest)
{
    // The limit is read only when velocities are given, so 0 has no effect here.
    return SolveChainGroup(first, count, positions, nullptr, rows, longest, 0.0f);
}

// Solves the velocities along links measured on the positions, then limits the stretch of the
// positions, so both arrays change.
S_CLOTH_CHAIN* SolveChainGroupVelocities(S_CLOTH_CHAIN* first, uint32_t count, S_VECTOR4* positions,
                                         S_VECTOR4* velocities, S_TRIDIAG_ROW* rows, uint32_t longest, float limit)
{
    return SolveChainGroup(first, count, positions, velocities, rows, longest, limit);
}

// Tells whether the chains within each direction are free of shared particles, the condition under
// which batched solving gives the results of solving one by one. Vertical chains 0, 3, 6 and 1, 4,
// 6 meet in 6 and give false.
bool ClothChainGroupsDisjoint(const S_CLOTH_RECORD& record)
{
    const S_CLOTH_DATA& d = *record.data;
    const S_CLOTH_NEIGHBOUR* nb = record.neighbours;
    std::vector<uint8_t> seen(d.particleCount);
    for (int group = 0; group < 2; ++group) {
        const bool down = group == 0;
        const uint32_t first = down ? 0 : d.verticalChainCount;
        const uint32_t count = down ? d.verticalChainCount : d.horizontalChainCount;
        // Cleared for each direction, because a vertical and a horizontal chain may cross; the two
        // groups are tested separately.
        std::fill(seen.begin(), seen.end(), uint8_t(0));
        for (uint32_t c = first; c < first + count; ++c) {
            // The checked record ends every walk within the particle count.
            int32_t i = record.chainStarts[c];
            for (uint32_t steps = 0; i >= 0 && steps <= d.particleCount; ++steps) {
                if (seen[size_t(i)])
                    return false;
                seen[size_t(i)] = 1;
                i = down ? nb[i].down : nb[i].right;
            }
        }
    }
    return true;
}

}  // namespace qel2
