#pragma once
// One square cell of a precipitation field: a fixed number of particles generated once per
// placement on the CPU and kept in a vertex stream. Each particle is a quad of four
// vertices carrying the same particle data; the field's vertex program moves them from the
// time, so nothing is rewritten between placements.
#include <cstddef>
#include <cstdint>
#include <memory>

class CPrecipitationField;
namespace qel2 {
class CDX9GraphicsDevice;
class CDX9IndexStream;
class CDX9VertexStream;
} // namespace qel2

// A particle corner as the precipitation programs read it (52 bytes).
struct S_PRECIPITATION_VERTEX {
    float afPosition[3]; // +0  x, y0 (start height), z
    float fTop;          // +12 ground + the height range
    float fPhase;        // +16 0.8 x k / particle count for particle k
    float fRange;        // +20 the height range the particle falls through
    float fSpeed;        // +24 fall speed, units per second
    float fWidth;        // +28 streaks: the width factor; flakes: the size
    float fTexV;         // +32 streaks: texture v of the corner; flakes: the spin angle
    float fSway;         // +36 streaks: 0; flakes: the sway amplitude
    float afCorner[2];   // +40 (-1, -1), (1, -1), (-1, 1), (1, 1)
    uint32_t nColour;    // +48 0xAARRGGBB
};
static_assert(offsetof(S_PRECIPITATION_VERTEX, fSpeed) == 24, "second texture coordinate at 24");
static_assert(offsetof(S_PRECIPITATION_VERTEX, afCorner) == 40, "corner at 40");
static_assert(sizeof(S_PRECIPITATION_VERTEX) == 52, "precipitation vertex is 52 bytes");

constexpr uint32_t kPrecipitationQuadBytes = 4 * sizeof(S_PRECIPITATION_VERTEX); // 208
// The height every particle falls through before it starts over at the top.
constexpr float kPrecipitationHeightRange = 2100.0f;

// Why a cell's last fill could make no buffers.
enum EPrecipitationCellError : int32_t {
    PRECIPITATION_CELL_OK = 0,
    PRECIPITATION_CELL_NO_MEMORY = 1,
    PRECIPITATION_CELL_NO_DEVICE = 3,
    PRECIPITATION_CELL_NO_STREAM = 4,
};

class CPrecipitationCell {
public:
    CPrecipitationCell(const CPrecipitationField* owner, int32_t count);
    ~CPrecipitationCell();
    CPrecipitationCell(const CPrecipitationCell&) = delete;
    CPrecipitationCell& operator=(const CPrecipitationCell&) = delete;

    // Places the cell (x from xEdge to xEdge + size, z from zEdge - size to zEdge) and generates
    // its particles into the vertex stream. 0 when the buffers cannot be made (the reason is
    // kept, the buffers are released and the cell draws nothing until filled again); nothing
    // happens without an owner or with a negative size.
    int Fill(float zEdge, float xEdge, float size);
    // Lets the buffers go; the cell keeps its place.
    void Release();
    // One indexed strip over the cell's quads with the field's index stream, which must already
    // be set on the device; particles is how many quads that stream joins. False without a
    // vertex stream.
    bool Draw(qel2::CDX9GraphicsDevice* device, uint32_t particles) const;

    // Strictly inside the cell's square.
    bool Contains(float x, float z) const
    {
        return x > m_fXEdge && x < m_fXEdge + m_fSize && z > m_fZEdge - m_fSize && z < m_fZEdge;
    }
    float GetXEdge() const { return m_fXEdge; }
    float GetZEdge() const { return m_fZEdge; }
    float GetSize() const { return m_fSize; }
    int32_t GetCount() const { return m_nCount; }
    int32_t GetError() const { return m_nError; }
    bool HasVertexStream() const { return m_pVertexStream != nullptr; }
    // The particles' vertices as last generated (4 x count), or null before a successful fill.
    const S_PRECIPITATION_VERTEX* GetVertices() const { return m_pVertices.get(); }

private:
    bool MakeBuffers();
    // The lowest terrain height at the cell's centre and its four corners.
    float GroundFloor() const;

    float m_fZEdge = 0.0f;
    float m_fXEdge = 0.0f;
    float m_fSize = 0.0f;
    int32_t m_nCount;
    std::unique_ptr<S_PRECIPITATION_VERTEX[]> m_pVertices;
    const CPrecipitationField* m_pOwner;
    qel2::CDX9VertexStream* m_pVertexStream = nullptr;
    int32_t m_nError = PRECIPITATION_CELL_OK;
};
