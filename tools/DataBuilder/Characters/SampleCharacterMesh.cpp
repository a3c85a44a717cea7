/*
 * Builds skinned triangle meshes out of swept rings, vertex grids, single triangles and boxes, and
 * packs them into a model's shared vertex and index buffers. Every shape stores its vertices
 * through Add and its triangles through Emit, which takes the winding from the vertex normals, so
 * a shape may list corners in either order but must have its normals settled first. Shapes pile up
 * in one mesh, each starting at the vertex count it finds. AppendSkinMesh then turns skeleton
 * nodes into palette entries and shifts the indices past the vertices the model already holds.
 */
#include "tools/DataBuilder/Characters/SampleCharacterMesh.h"

#include "tools/DataBuilder/Characters/SampleModelBytes.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tools {

namespace {

constexpr float kPi = 3.14159265f;

// A vector of length 1e-8 or less is left as it is, so a zero vector stays zero instead of
// dividing by zero.
void Normalise(float v[3])
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 1e-8f)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

// Right-handed product a x b; `out` must not be the same array as `a` or `b`, since it is written
// while they are still being read.
void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

S_SKIN_RING SkinRing(float x, float y, float z, float rx, float rz, std::uint32_t a, std::uint32_t b, float w, float v)
{
    S_SKIN_RING r;
    r.c[0] = x;
    r.c[1] = y;
    r.c[2] = z;
    r.rx = rx;
    r.rz = rz;
    r.nodeA = a;
    r.nodeB = b;
    r.weightA = w;
    r.v = v;
    return r;
}

// The returned index stays good as the mesh grows, but a pointer from VerticesFrom may not,
// because the push can move the array.
std::uint32_t CSampleCharacterMesh::Add(const S_SKIN_VERTEX& v)
{
    m_Vertices.push_back(v);
    return std::uint32_t(m_Vertices.size() - 1);
}

// All three vertices must already be stored. The face's cross product is compared with the sum of
// their normals, so flipping the normals is enough to turn a face round; a triangle without area
// gives 0 and keeps its order.
void CSampleCharacterMesh::Emit(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const S_SKIN_VERTEX& A = m_Vertices[a];
    const S_SKIN_VERTEX& B = m_Vertices[b];
    const S_SKIN_VERTEX& C = m_Vertices[c];
    float e1[3], e2[3], n[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = B.p[i] - A.p[i];
        e2[i] = C.p[i] - A.p[i];
    }
    Cross(e1, e2, n);
    const float facing = n[0] * (A.n[0] + B.n[0] + C.n[0]) + n[1] * (A.n[1] + B.n[1] + C.n[1]) +
                         n[2] * (A.n[2] + B.n[2] + C.n[2]);
    // Clockwise on screen seen from outside (Direct3D's front faces with the default culling)
    // is the order whose right-handed cross product points inward.
    if (facing > 0.0f)
        std::swap(b, c);
    m_Indices.push_back(a);
    m_Indices.push_back(b);
    m_Indices.push_back(c);
}

// Fewer than two columns or two full rows adds nothing, and an unfinished last row is dropped: 23
// vertices at 5 columns give 4 rows, using 20.
void CSampleCharacterMesh::Sheet(const std::vector<S_SKIN_VERTEX>& grid, std::uint32_t columns, bool twoSided)
{
    if (columns < 2 || grid.size() < 2 * std::size_t(columns))
        return;
    const std::uint32_t rows = std::uint32_t(grid.size() / columns);
    // The lining needs its own vertices because its normals differ; the same index pattern serves
    // both sides, as Emit reverses the triangles for the negated normals.
    for (int side = 0; side < (twoSided ? 2 : 1); ++side) {
        const std::uint32_t first = std::uint32_t(m_Vertices.size());
        for (std::size_t i = 0; i < std::size_t(rows) * columns; ++i) {
            S_SKIN_VERTEX v = grid[i];
            if (side == 1)
                for (float& n : v.n)
                    n = -n;
            Add(v);
        }
        for (std::uint32_t r = 0; r + 1 < rows; ++r)
            for (std::uint32_t c = 0; c + 1 < columns; ++c) {
                const std::uint32_t a = first + r * columns + c;
                Emit(a, a + 1, a + columns);
                Emit(a + 1, a + columns + 1, a + columns);
            }
    }
}

// Works in three passes: a frame (tangent, side, front) for each ring, then the ring vertices,
// then the triangles between rings and the ends. Fewer than two rings or three segments adds
// nothing.
void CSampleCharacterMesh::Tube(const std::vector<S_SKIN_RING>& rings, std::uint32_t segments, float u0, float u1,
                                S_RING_END start, S_RING_END end)
{
    const std::size_t count = rings.size();
    if (count < 2 || segments < 3)
        return;
    const std::uint32_t first = std::uint32_t(m_Vertices.size());
    std::vector<std::array<float, 3>> tangents(count), sides(count), fronts(count);
    for (std::size_t r = 0; r < count; ++r) {
        const S_SKIN_RING& prev = rings[r == 0 ? 0 : r - 1];
        const S_SKIN_RING& next = rings[r + 1 < count ? r + 1 : r];
        // The direction runs between the two neighbouring rings, so a bend is shared evenly; the
        // first and last rings have one neighbour and use themselves as the other.
        float t[3] = {next.c[0] - prev.c[0], next.c[1] - prev.c[1], next.c[2] - prev.c[2]};
        Normalise(t);
        // The front axis is +z for tubes that run up or down and +y for those that run forward,
        // so that a leg, an arm and a foot all have their front where a body's front is.
        const float ref[3] = {0.0f, std::fabs(t[2]) > 0.7f ? 1.0f : 0.0f, std::fabs(t[2]) > 0.7f ? 0.0f : 1.0f};
        // For a tube going straight up, t = (0, 1, 0) and ref = (0, 0, 1) give side (-1, 0, 0) and
        // front (0, 0, 1); the check below then turns the side to +x. Such flips may change the
        // frame's handedness, which does no harm because winding comes from the normals.
        float side[3], front[3];
        Cross(ref, t, side);
        Normalise(side);
        Cross(t, side, front);
        Normalise(front);
        // Keep the side axis on +x so that left and right texture halves do not swap.
        if (side[0] < 0.0f || (side[0] == 0.0f && side[2] < 0.0f))
            for (int i = 0; i < 3; ++i)
                side[i] = -side[i];
        // And the front on +z (or +y when the tube runs along z).
        const float frontDir = std::fabs(t[2]) > 0.7f ? front[1] : front[2];
        if (frontDir < 0.0f)
            for (int i = 0; i < 3; ++i)
                front[i] = -front[i];
        for (int i = 0; i < 3; ++i) {
            tangents[r][i] = t[i];
            sides[r][i] = side[i];
            fronts[r][i] = front[i];
        }
    }
    for (std::size_t r = 0; r < count; ++r) {
        const S_SKIN_RING& ring = rings[r];
        // Each ring has segments + 1 vertices: the last repeats the first one's place with u1
        // instead of u0, so the texture does not run backwards across the seam. The modulo makes
        // both places exactly equal. With 8 segments, k = 0 is the back, 2 the +side, 4 the front,
        // 6 the -side and 8 the back again.
        for (std::uint32_t k = 0; k <= segments; ++k) {
            // From the back round through the front (u's middle) back to the back.
            const float a = -0.5f * kPi + 2.0f * kPi * float(k % segments) / float(segments);
            const float ca = std::cos(a), sa = std::sin(a);
            S_SKIN_VERTEX v = {};
            float n[3];
            for (int i = 0; i < 3; ++i) {
                v.p[i] = ring.c[i] + sides[r][i] * ring.rx * ca + fronts[r][i] * ring.rz * sa;
                // Dividing by the half widths gives the normal of an ellipse rather than the
                // direction from its centre; the 0.01 floor keeps a ring drawn to a point from
                // dividing by zero.
                n[i] = sides[r][i] * ca / (ring.rx > 0.01f ? ring.rx : 0.01f) +
                       fronts[r][i] * sa / (ring.rz > 0.01f ? ring.rz : 0.01f);
            }
            // Lean the normal along the tube where the radius changes, so that tapers shade.
            const S_SKIN_RING& prev = rings[r == 0 ? 0 : r - 1];
            const S_SKIN_RING& next = rings[r + 1 < count ? r + 1 : r];
            float run = 0.0f;
            for (int i = 0; i < 3; ++i)
                run += (next.c[i] - prev.c[i]) * tangents[r][i];
            // Slope is the loss of mean radius per unit of length: shrinking from 10 to 8 over a
            // run of 4 gives 0.5, tilting the normal toward the tube's end. The normal is made
            // unit length first so that this ratio holds.
            const float slope = run > 1e-4f ? -(0.5f * (next.rx + next.rz) - 0.5f * (prev.rx + prev.rz)) / run : 0.0f;
            Normalise(n);
            for (int i = 0; i < 3; ++i)
                n[i] += tangents[r][i] * slope;
            Normalise(n);
            if (m_bInsideOut)
                for (float& c : n)
                    c = -c;
            std::memcpy(v.n, n, sizeof(n));
            v.uv[0] = u0 + (u1 - u0) * float(k) / float(segments);
            v.uv[1] = ring.v;
            v.anNodes[0] = ring.nodeA;
            v.anNodes[1] = ring.nodeB;
            v.weight = ring.weightA;
            Add(v);
        }
    }
    const std::uint32_t row = segments + 1;
    for (std::size_t r = 0; r + 1 < count; ++r)
        for (std::uint32_t k = 0; k < segments; ++k) {
            // a and b lie on this ring, c and d at the same angles on the next; `row` counts the
            // seam vertex too.
            const std::uint32_t a = first + std::uint32_t(r) * row + k;
            const std::uint32_t b = a + 1, c = a + row, d = a + row + 1;
            Emit(a, b, d);
            Emit(a, d, c);
        }
    // Ends: a pole out along the tube (a dome when its depth is not zero), with its own
    // normal; the ring's vertices keep theirs.
    auto cap = [&](std::size_t r, const S_RING_END& e, float sign) {
        if (!e.bClosed)
            return;
        const S_SKIN_RING& ring = rings[r];
        const std::uint32_t ringFirst = first + std::uint32_t(r) * row;
        std::uint32_t inner = ringFirst;
        // The extra ring sits at 0.72 of the radius and 0.7 of the depth, close to a quarter
        // ellipse (0.72² + 0.7² is about 1). A radius of 10 and depth of 5 put it 7.2 from the
        // axis and 3.5 out, with the pole 5 out.
        if (e.depth > 0.0f) {
            // One more ring part of the way out, at 70 % of the radius.
            const std::uint32_t mid = std::uint32_t(m_Vertices.size());
            for (std::uint32_t k = 0; k <= segments; ++k) {
                // Copying the ring's vertex carries its nodes and weight over, so the dome moves
                // with the ring it closes.
                S_SKIN_VERTEX v = m_Vertices[ringFirst + k];
                for (int i = 0; i < 3; ++i) {
                    const float out = v.p[i] - ring.c[i];
                    v.p[i] = ring.c[i] + 0.72f * out + sign * tangents[r][i] * 0.7f * e.depth;
                    v.n[i] = v.n[i] * 0.7f + sign * tangents[r][i] * 0.7f;
                }
                Normalise(v.n);
                v.uv[1] = ring.v + sign * 0.02f;
                Add(v);
            }
            for (std::uint32_t k = 0; k < segments; ++k) {
                Emit(ringFirst + k, ringFirst + k + 1, mid + k + 1);
                Emit(ringFirst + k, mid + k + 1, mid + k);
            }
            inner = mid;
        }
        // With no depth the pole lies at the ring's centre and the fan starts from the ring
        // itself. On an untapered tube the ring's normals point sideways, so the pole's normal
        // decides which way a flat end faces.
        S_SKIN_VERTEX pole = m_Vertices[ringFirst];
        for (int i = 0; i < 3; ++i) {
            pole.p[i] = ring.c[i] + sign * tangents[r][i] * e.depth;
            pole.n[i] = sign * tangents[r][i];
        }
        pole.uv[0] = 0.5f * (u0 + u1);
        pole.uv[1] = ring.v + sign * 0.03f;
        const std::uint32_t p = Add(pole);
        for (std::uint32_t k = 0; k < segments; ++k)
            Emit(inner + k, inner + k + 1, p);
    };
    // Tangents run from the first ring to the last, so outward is against them at the start and
    // along them at the end.
    cap(0, start, -1.0f);
    cap(count - 1, end, 1.0f);
}

void CSampleCharacterMesh::Triangle(const float a[3], const float b[3], const float c[3], const float inside[3],
                                    std::uint32_t node, float u, float v)
{
    float e1[3], e2[3], n[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = b[i] - a[i];
        e2[i] = c[i] - a[i];
    }
    Cross(e1, e2, n);
    Normalise(n);
    float out = 0.0f;
    // Measures the triangle's centre from `inside` along the normal; a negative result means the
    // normal points inward and is turned. The three corners share it, which shades the piece flat.
    for (int i = 0; i < 3; ++i)
        out += n[i] * ((a[i] + b[i] + c[i]) / 3.0f - inside[i]);
    if (out < 0.0f)
        for (int i = 0; i < 3; ++i)
            n[i] = -n[i];
    const float* corners[3] = {a, b, c};
    std::uint32_t ids[3];
    for (int k = 0; k < 3; ++k) {
        S_SKIN_VERTEX s = {};
        std::memcpy(s.p, corners[k], sizeof(s.p));
        std::memcpy(s.n, n, sizeof(s.n));
        s.uv[0] = u;
        s.uv[1] = v;
        s.anNodes[0] = s.anNodes[1] = node;
        s.weight = 1.0f;
        ids[k] = Add(s);
    }
    Emit(ids[0], ids[1], ids[2]);
}

void CSampleCharacterMesh::Box(const float lo[3], const float hi[3], std::uint32_t node, float v0, float v1)
{
    for (int f = 0; f < 6; ++f) {
        std::uint32_t ids[4];
        // Corners are not shared between faces, so each face keeps its own normal and the edges
        // stay hard.
        for (int c = 0; c < 4; ++c) {
            S_SKIN_VERTEX s = {};
            for (int a = 0; a < 3; ++a) {
                s.p[a] = kBoxCorners[f][c][a] ? hi[a] : lo[a];
                s.n[a] = kBoxNormals[f][a];
            }
            s.uv[0] = kBoxUv[c][0];
            s.uv[1] = v0 + (v1 - v0) * kBoxUv[c][1];
            s.anNodes[0] = s.anNodes[1] = node;
            s.weight = 1.0f;
            ids[c] = Add(s);
        }
        Emit(ids[0], ids[2], ids[1]);
        Emit(ids[0], ids[3], ids[2]);
    }
}

std::uint32_t AppendSkinMesh(S_M1G_MODEL& model, const CSampleCharacterMesh& mesh,
                             const std::vector<std::uint32_t>& nodes)
{
    // The bounds start inverted so that the first vertex sets both ends. The stride of 40 is 12
    // for position, 12 for normal, 8 for texture coordinate, 4 for the entries and 4 for the
    // weight, and must match the writes below.
    if (model.vertexBuffers.empty()) {
        model.vertexBuffers.emplace_back();
        model.vertexBuffers[0].nStride = 40;
        model.boundsMin = {1e30f, 1e30f, 1e30f};
        model.boundsMax = {-1e30f, -1e30f, -1e30f};
    }
    if (model.indexBuffers.empty())
        model.indexBuffers.emplace_back();
    S_M1G_VERTEX_BUFFER& vb = model.vertexBuffers[0];
    std::vector<std::uint32_t>& indices = model.indexBuffers[0].indices;
    const std::uint32_t base = vb.nCount;
    // An entry is the node's position in `nodes`: with a list running from 15 to 34, node 17
    // becomes entry 2. A node not listed is reported and falls back to entry 0.
    auto entry = [&nodes](std::uint32_t node) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] == node)
                return std::uint32_t(i);
        std::fprintf(stderr, "character mesh: node %u is not in the palette\n", node);
        return 0u;
    };
    for (const S_SKIN_VERTEX& v : mesh.Vertices()) {
        for (int i = 0; i < 3; ++i) {
            PutFloat(vb.data, v.p[i]);
            model.boundsMin[i] = std::fmin(model.boundsMin[i], v.p[i]);
            model.boundsMax[i] = std::fmax(model.boundsMax[i], v.p[i]);
        }
        for (float n : v.n)
            PutFloat(vb.data, n);
        PutFloat(vb.data, v.uv[0]);
        PutFloat(vb.data, v.uv[1]);
        // A colour read as B, G, R, A bytes: the first entry in blue, the second in green.
        const std::uint32_t a = entry(v.anNodes[0]), b = entry(v.anNodes[1]);
        // Each entry is stored in one byte, so a palette may hold at most 256 entries.
        vb.data.push_back(std::uint8_t(a));
        vb.data.push_back(std::uint8_t(b));
        vb.data.push_back(0);
        vb.data.push_back(0);
        PutFloat(vb.data, v.weight);
    }
    vb.nCount += std::uint32_t(mesh.Vertices().size());
    // Taken before the indices are added, so a caller gets its index count by subtracting this
    // from the new size. Indices are shifted by the earlier vertex count: after 100 vertices, mesh
    // index 5 becomes 105.
    const std::uint32_t firstIndex = std::uint32_t(indices.size());
    for (std::uint32_t i : mesh.Indices())
        indices.push_back(base + i);
    return firstIndex;
}

}  // namespace tools
