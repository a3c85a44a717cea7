#pragma once
// Smooth skinned meshes of the sample characters: rings swept along a path (limbs, torso,
// neck, head, a helmet's dome, a blade) with rounded or flat ends, and small solid pieces. Every
// vertex follows up to two skeleton nodes with weights that sum to one; the model that takes the
// mesh maps the nodes to its palette entries.
#include <cstdint>
#include <vector>

namespace tools {

struct S_M1G_MODEL;

// One vertex: position, unit normal, texture coordinate, two skeleton nodes and the first one's
// weight (the second takes the rest).
struct S_SKIN_VERTEX {
    float p[3];
    float n[3];
    float uv[2];
    std::uint32_t anNodes[2];
    float weight;
};

// One ring of a swept surface: its centre, half widths along the ring's side axis (x for a
// tube that runs up or down, x as well for one that runs forward) and its front axis (z for a
// tube that runs up or down, y for one that runs forward), the nodes it follows and its v.
struct S_SKIN_RING {
    float c[3];
    float rx, rz;
    std::uint32_t nodeA, nodeB;
    float weightA;
    float v;
};

// A ring centred on (x, y, z) that follows node a with weight w and node b with the rest.
S_SKIN_RING SkinRing(float x, float y, float z, float rx, float rz, std::uint32_t a, std::uint32_t b, float w, float v);

// A rounded end: none, a pole at the ring's centre (flat), or a dome that reaches out `depth`
// along the tube.
struct S_RING_END {
    bool bClosed = false;
    float depth = 0.0f;
};

class CSampleCharacterMesh {
public:
    // A tube through the rings (at least two), `segments` vertices round each, its texture's u
    // running from u0 to u1 with the front of the tube at their middle.
    void Tube(const std::vector<S_SKIN_RING>& rings, std::uint32_t segments, float u0, float u1,
              S_RING_END start = {}, S_RING_END end = {});
    // While set, tubes face inward (their inside shows: the lining of a skirt).
    void SetInsideOut(bool on) { m_bInsideOut = on; }
    // A triangle of one node, facing away from `inside`.
    void Triangle(const float a[3], const float b[3], const float c[3], const float inside[3], std::uint32_t node,
                  float u, float v);
    // A box of one node (for small hard pieces: a guard, a buckle), texture v from v0 to v1.
    void Box(const float lo[3], const float hi[3], std::uint32_t node, float v0, float v1);
    // A sheet through a grid of vertices given row by row (`columns` a row), facing the way
    // their normals point; with `twoSided` a copy with the normals turned round faces the other
    // way (a cape's lining).
    void Sheet(const std::vector<S_SKIN_VERTEX>& grid, std::uint32_t columns, bool twoSided);

    const std::vector<S_SKIN_VERTEX>& Vertices() const { return m_Vertices; }
    // For reshaping what was added (a slanted hairline, a bent blade): vertices from `first` on.
    S_SKIN_VERTEX* VerticesFrom(std::uint32_t first) { return m_Vertices.data() + first; }
    std::uint32_t VertexCount() const { return std::uint32_t(m_Vertices.size()); }
    const std::vector<std::uint32_t>& Indices() const { return m_Indices; }
    std::uint32_t TriangleCount() const { return std::uint32_t(m_Indices.size() / 3); }

private:
    std::uint32_t Add(const S_SKIN_VERTEX& v);
    // Adds the triangle turned clockwise as seen from the side its vertex normals face.
    void Emit(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    std::vector<S_SKIN_VERTEX> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    bool m_bInsideOut = false;
};

// Writes the mesh into `model` as one more vertex stream section: appends its vertices (40
// bytes: position, normal, texture coordinate, the two palette entries in the blue and green
// bytes of a colour, the first weight) to vertex buffer 0 and its indices to index buffer 0,
// with `palette` mapping each node to its palette entry. Returns the first index it wrote; the
// bounds of the model grow to take the mesh.
std::uint32_t AppendSkinMesh(S_M1G_MODEL& model, const CSampleCharacterMesh& mesh,
                             const std::vector<std::uint32_t>& nodes);

}  // namespace tools
