/*
 * Lays out collision pieces as little-endian bytes in a growing buffer. BuildCollisionMesh writes
 * the file header and offset table, then appends the block that BuildCollisionPiece returns for
 * each piece. That function takes the x/z bounding box of every triangle and edge, lets BuildNode
 * sort their indices into a quadtree, and writes the sections in a fixed order, noting each one's
 * offset in the header. The nodes come last because they point at the lists written before them.
 */
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tools {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes into bytes that already exist; the caller resizes the buffer first.
void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutFloat(Bytes& b, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}

void Align4(Bytes& b)
{
    while (b.size() % 4 != 0)
        b.push_back(0);
}

struct S_RECT {
    float x0, z0, x1, z1;
};

// Borders count as overlap, so a triangle lying on the line between two cells is listed in both.
// Only bounding boxes are compared, so a slanted triangle can also be listed in a cell it doesn't
// reach.
bool Overlaps(const S_RECT& r, float minX, float minZ, float maxX, float maxZ)
{
    return maxX >= r.x0 && minX <= r.x1 && maxZ >= r.z0 && minZ <= r.z1;
}

struct S_BUILD {
    const S_COLLISION_PIECE_DESC* pPiece;
    std::array<float, 3> origin;
    std::array<float, 3> extent;
    int cells;
    std::vector<std::array<float, 4>> triBoxes;  // minX, minZ, maxX, maxZ
    std::vector<std::array<float, 4>> edgeBoxes;
};

// A node before layout: type, children (inner) or lists (leaf).
struct S_TREE_NODE {
    // 0 is empty, 1 a leaf, 2 an inner node.
    std::uint8_t nType = 0;
    // Index of the first of four consecutive children; stays -1 for empty nodes and leaves.
    int firstChild = -1;
    std::vector<std::uint16_t> triangles;
    std::vector<std::uint16_t> edges;
};

// Builds the subtree over cells [cx, cx + span) x [cz, cz + span) at depth k into nodes[at].
void BuildNode(const S_BUILD& s, std::vector<S_TREE_NODE>& nodes, int at, int cx, int cz, int span, int k, int depth)
{
    const float w = s.extent[0] / s.cells, d = s.extent[2] / s.cells;
    const S_RECT r = {s.origin[0] + cx * w, s.origin[2] + cz * d, s.origin[0] + (cx + span) * w,
                      s.origin[2] + (cz + span) * d};
    std::vector<std::uint16_t> tris, edges;
    for (std::size_t i = 0; i < s.triBoxes.size(); ++i) {
        const auto& bx = s.triBoxes[i];
        if (Overlaps(r, bx[0], bx[1], bx[2], bx[3]))
            tris.push_back(static_cast<std::uint16_t>(i));
    }
    for (std::size_t i = 0; i < s.edgeBoxes.size(); ++i) {
        const auto& bx = s.edgeBoxes[i];
        if (Overlaps(r, bx[0], bx[1], bx[2], bx[3]))
            edges.push_back(static_cast<std::uint16_t>(i));
    }
    // An empty area ends here at any depth, so the tree goes deep only where there is geometry.
    if (tris.empty() && edges.empty()) {
        nodes[at].nType = 0;
        return;
    }
    if (k == depth) {
        nodes[at].nType = 1;
        nodes[at].triangles = tris;
        nodes[at].edges = edges;
        return;
    }
    nodes[at].nType = 2;
    // The four children are reserved together before any recursion, so they stay consecutive and
    // firstChild alone finds them. The resize may move the array, so nodes are reached by index
    // and no reference is kept across it.
    const int first = static_cast<int>(nodes.size());
    nodes[at].firstChild = first;
    nodes.resize(nodes.size() + 4);
    const int half = span / 2;
    // Bit 0 of c steps in x, bit 1 in z: with span 4 at cell (0, 0), child 2 covers cells 0 to 1
    // in x and 2 to 3 in z.
    for (int c = 0; c < 4; ++c)
        BuildNode(s, nodes, first + c, cx + (c & 1) * half, cz + (c >> 1) * half, half, k + 1, depth);
}

} // namespace

Bytes BuildCollisionPiece(const S_COLLISION_PIECE_DESC& piece)
{
    S_BUILD s;
    s.pPiece = &piece;
    s.origin = piece.origin;
    s.extent = piece.extent;
    // Only an all-zero extent is replaced, and the given origin with it; any other box is used as
    // it stands.
    if (s.extent[0] == 0.0f && s.extent[1] == 0.0f && s.extent[2] == 0.0f && !piece.vertices.empty()) {
        std::array<float, 3> lo = piece.vertices[0], hi = piece.vertices[0];
        for (const auto& v : piece.vertices) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], v[i]);
                hi[i] = std::max(hi[i], v[i]);
            }
        }
        s.origin = lo;
        for (int i = 0; i < 3; ++i)
            s.extent[i] = hi[i] - lo[i];
        // A piece flat in x or z would otherwise get cells of zero width. Height needs no minimum,
        // as the tree divides only x and z.
        s.extent[0] = std::max(s.extent[0], 1.0f);
        s.extent[2] = std::max(s.extent[2], 1.0f);
    }
    // Depth 3 gives an 8 x 8 grid, and halving a span of 8 reaches single cells exactly at depth
    // 3.
    s.cells = 1 << piece.nDepth;
    auto box = [&](std::initializer_list<std::uint16_t> idx) {
        // Starts inside out, so the first vertex sets all four sides.
        std::array<float, 4> b = {1e30f, 1e30f, -1e30f, -1e30f};
        for (std::uint16_t i : idx) {
            const auto& v = piece.vertices[i];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        }
        return b;
    };
    for (const auto& t : piece.triangles)
        s.triBoxes.push_back(box({t.vertices[0], t.vertices[1], t.vertices[2]}));
    for (const auto& e : piece.edges)
        s.edgeBoxes.push_back(box({e.nA, e.nB}));
    std::vector<S_TREE_NODE> nodes(1);
    BuildNode(s, nodes, 0, 0, 0, s.cells, 0, piece.nDepth);

    Bytes b(0x3C, 0);
    std::memcpy(b.data(), "QTC2", 4);
    Put16(b, 0x08, static_cast<std::uint16_t>(piece.nIndex));
    Put16(b, 0x0A, static_cast<std::uint16_t>(piece.nDepth));
    for (int i = 0; i < 3; ++i) {
        PutFloat(b, 0x24 + 4 * i, s.origin[i]);
        PutFloat(b, 0x30 + 4 * i, s.extent[i]);
    }
    // Vertices.
    Put32(b, 0x0C, static_cast<std::uint32_t>(b.size()));
    for (const auto& v : piece.vertices) {
        const std::size_t at = b.size();
        b.resize(at + 12);
        for (int i = 0; i < 3; ++i)
            PutFloat(b, at + 4 * i, v[i]);
    }
    // Triangles.
    Put32(b, 0x10, static_cast<std::uint32_t>(b.size()));
    for (const auto& t : piece.triangles) {
        const std::size_t at = b.size();
        b.resize(at + 24);
        Put16(b, at + 0, t.nSurfaceId);
        // Kind 3 with walls on sides 0 and 2 (nWalls 5) packs to 0x53.
        b[at + 2] = static_cast<std::uint8_t>((t.nKind & 0x0F) | (t.nWalls << 4));
        b[at + 3] = t.nShared;
        for (int i = 0; i < 3; ++i)
            Put16(b, at + 4 + 2 * i, t.vertices[i]);
        Put16(b, at + 10, t.nSurfaceValue);
        std::array<float, 3> n = t.normal;
        if (!t.bNormalGiven) {
            const auto& a = piece.vertices[t.vertices[0]];
            const auto& p = piece.vertices[t.vertices[1]];
            const auto& c = piece.vertices[t.vertices[2]];
            const float ux = p[0] - a[0], uy = p[1] - a[1], uz = p[2] - a[2];
            const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
            // Cross product of the two sides leaving the first corner: (0,0,0), (0,0,1), (1,0,0)
            // give (0,1,0). A triangle without area ends up with a zero normal instead of a
            // division by zero.
            n = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& f : n)
                f = len > 0.0f ? f / len : 0.0f;
        }
        for (int i = 0; i < 3; ++i)
            PutFloat(b, at + 12 + 4 * i, n[i]);
    }
    // Triangle lists.
    Put32(b, 0x14, static_cast<std::uint32_t>(b.size()));
    std::vector<std::uint32_t> triList(nodes.size(), 0), edgeList(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].nType != 1)
            continue;
        triList[i] = static_cast<std::uint32_t>(b.size());
        // A 16-bit count, then 16-bit indices: three triangles take 8 bytes. The lists are packed
        // without gaps and padded only after the last one.
        b.resize(b.size() + 2 + 2 * nodes[i].triangles.size());
        Put16(b, triList[i], static_cast<std::uint16_t>(nodes[i].triangles.size()));
        for (std::size_t k = 0; k < nodes[i].triangles.size(); ++k)
            Put16(b, triList[i] + 2 + 2 * k, nodes[i].triangles[k]);
    }
    Align4(b);
    // Edges.
    Put32(b, 0x18, static_cast<std::uint32_t>(b.size()));
    for (const auto& e : piece.edges) {
        const std::size_t at = b.size();
        b.resize(at + 8);
        Put16(b, at + 0, e.nKey);
        Put16(b, at + 2, e.nA);
        Put16(b, at + 4, e.nB);
        Put16(b, at + 6, e.nFlags);
    }
    // Edge lists.
    Put32(b, 0x1C, static_cast<std::uint32_t>(b.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].nType != 1)
            continue;
        // A leaf without edges still gets a list, a bare zero count, so both of its offsets are
        // set.
        edgeList[i] = static_cast<std::uint32_t>(b.size());
        b.resize(b.size() + 2 + 2 * nodes[i].edges.size());
        Put16(b, edgeList[i], static_cast<std::uint16_t>(nodes[i].edges.size()));
        for (std::size_t k = 0; k < nodes[i].edges.size(); ++k)
            Put16(b, edgeList[i] + 2 + 2 * k, nodes[i].edges[k]);
    }
    Align4(b);
    // Nodes, numbered in array order; children groups follow their parents.
    const std::uint32_t nodeOffset = static_cast<std::uint32_t>(b.size());
    Put32(b, 0x20, nodeOffset);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::size_t at = b.size();
        b.resize(at + 12);
        b[at + 1] = nodes[i].nType;
        Put16(b, at + 2, static_cast<std::uint16_t>(i));
        // Records have a fixed 12 bytes, so a child's place follows from its index before it is
        // written: firstChild 5 stands at nodeOffset + 60. Empty nodes keep both words zero.
        if (nodes[i].nType == 2)
            Put32(b, at + 4, nodeOffset + 12 * static_cast<std::uint32_t>(nodes[i].firstChild));
        else if (nodes[i].nType == 1) {
            Put32(b, at + 4, triList[i]);
            Put32(b, at + 8, edgeList[i]);
        }
    }
    Put32(b, 0x04, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes BuildCollisionMesh(const std::vector<S_COLLISION_PIECE_DESC>& pieces)
{
    Bytes b(0x18 + 4 * pieces.size(), 0);
    std::memcpy(b.data(), "QTP2", 4);
    std::memcpy(b.data() + 4, "0001", 4);
    Put32(b, 0x0C, static_cast<std::uint32_t>(pieces.size()));
    Align4(b);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Counted from the start of the file, while offsets inside a piece count from the piece,
        // so its bytes hold wherever the block is placed.
        Put32(b, 0x18 + 4 * i, static_cast<std::uint32_t>(b.size()));
        const Bytes p = BuildCollisionPiece(pieces[i]);
        b.insert(b.end(), p.begin(), p.end());
        Align4(b);
    }
    return b;
}

} // namespace tools
