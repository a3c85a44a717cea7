/*
 * Generates the particles of one square cell on the CPU and uploads them to a vertex buffer. Fill
 * stores the square, makes the buffers, finds a ground height for each particle and writes its
 * four corners; the owning field then adds speed, width, texture value and sway before everything
 * is copied to the stream. Draw reads only that stream and relies on the owner's index stream
 * being set on the device beforehand. A fill that fails after storing the square releases both
 * buffers, so Draw returns false until a later Fill succeeds.
 */
#include "Client/Visual/Effects/PrecipitationCell.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Effects/PrecipitationField.h"

namespace {

// A managed stream: a cell is written only when it is placed, and its particles must survive a
// device reset, which empties the dynamic streams.
constexpr int kManagedBuffer = 0;
constexpr uint32_t kTriangleStrip = 4;
// Strip order: the first two corners are the lower ones and the last two the upper ones.
// CStreakField::WriteParticle depends on this when it sets texture v by corner number.
constexpr float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};

} // namespace

CPrecipitationCell::CPrecipitationCell(const CPrecipitationField* owner, int32_t count)
    : m_nCount(count), m_pOwner(owner)
{
}

CPrecipitationCell::~CPrecipitationCell()
{
    Release();
}

void CPrecipitationCell::Release()
{
    // Clearing both pointers makes a second call harmless, as when the destructor runs after a
    // failed Fill.
    if (m_pVertexStream)
        m_pVertexStream->Release();
    m_pVertexStream = nullptr;
    m_pVertices.reset();
}

bool CPrecipitationCell::MakeBuffers()
{
    // The field passes 0 for a particle count it cannot index, so such a cell ends here on each
    // fill.
    if (m_nCount <= 0 || m_nCount > CPrecipitationField::kMaxParticles) {
        m_nError = PRECIPITATION_CELL_NO_STREAM;
        return false;
    }
    const size_t vertices = 4 * static_cast<size_t>(m_nCount);
    // The count is fixed at construction, so the array and the stream still fit on a refill: 150
    // particles take 600 vertices, or 31200 bytes.
    if (m_pVertices) {
        std::memset(m_pVertices.get(), 0, vertices * sizeof(S_PRECIPITATION_VERTEX));
    } else {
        m_pVertices.reset(new (std::nothrow) S_PRECIPITATION_VERTEX[vertices]());
        if (!m_pVertices) {
            m_nError = PRECIPITATION_CELL_NO_MEMORY;
            return false;
        }
    }
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device) {
        m_nError = PRECIPITATION_CELL_NO_DEVICE;
        return false;
    }
    if (!m_pVertexStream) {
        m_pVertexStream = device->CreateVertexStream(nullptr, static_cast<uint32_t>(m_nCount) * kPrecipitationQuadBytes,
                                                     kManagedBuffer);
        if (!m_pVertexStream) {
            m_nError = PRECIPITATION_CELL_NO_STREAM;
            return false;
        }
    }
    m_nError = PRECIPITATION_CELL_OK;
    return true;
}

float CPrecipitationCell::GroundFloor() const
{
    const float x0 = m_fXEdge, x1 = m_fXEdge + m_fSize;
    const float z0 = m_fZEdge - m_fSize, z1 = m_fZEdge;
    const float points[5][2] = {{(x0 + x1) * 0.5f, (z0 + z1) * 0.5f}, {x0, z0}, {x1, z0}, {x0, z1}, {x1, z1}};
    float lowest = FLT_MAX;
    for (const auto& p : points)
        lowest = std::min(lowest, GetTerrainHeight(p[0], p[1], nullptr));
    return lowest;
}

int CPrecipitationCell::Fill(float zEdge, float xEdge, float size)
{
    if (!m_pOwner || size < 0.0f)
        return 0;
    // Stored before the buffers are made: GroundFloor reads them, and the grid still needs the
    // cell's place when the fill fails.
    m_fZEdge = zEdge;
    m_fXEdge = xEdge;
    m_fSize = size;
    if (!MakeBuffers()) {
        Release();
        return 0;
    }
    const float floor = GroundFloor();
    const int32_t count = m_nCount;
    for (int32_t k = 0; k < count; ++k) {
        const float x = xEdge + size * CPrecipitationField::Random();
        const float z = zEdge - size * CPrecipitationField::Random();
        // The ground under the particle seen from above (a roof, a bridge or the terrain), never
        // below the lowest terrain around the cell.
        const S_VECTOR4 probe = {x, FLT_MAX, z, 1.0f};
        const float ground = std::max(GetMapBlockGroundHeight(probe), floor);
        // With ground at 100 and a random value of 0.5, the particle starts at 1150 and its top is
        // 2200.
        const float y0 = ground + CPrecipitationField::Random() * kPrecipitationHeightRange;
        S_PRECIPITATION_VERTEX* quad = &m_pVertices[4 * static_cast<size_t>(k)];
        for (int i = 0; i < 4; ++i) {
            S_PRECIPITATION_VERTEX& v = quad[i];
            v.afPosition[0] = x;
            v.afPosition[1] = y0;
            v.afPosition[2] = z;
            v.fTop = ground + kPrecipitationHeightRange;
            // Spreads the phases evenly over 0 to just under 0.8: of 150 particles, number 75 gets
            // 0.4.
            v.fPhase = 0.8f * static_cast<float>(k) / static_cast<float>(count);
            v.fRange = kPrecipitationHeightRange;
            v.afCorner[0] = kCorners[i][0];
            v.afCorner[1] = kCorners[i][1];
            v.nColour = 0xFFFFFFFFu;
        }
        m_pOwner->WriteParticle(quad);
    }

    IDirect3DVertexBuffer9* buffer = m_pVertexStream->GetBuffer();
    void* target = nullptr;
    // Direct3D 9 accepts the discard flag only for dynamic buffers; a managed one is locked
    // without flags.
    const DWORD flags = m_pVertexStream->IsDynamic() ? D3DLOCK_DISCARD : 0;
    if (!buffer || FAILED(buffer->Lock(0, 0, &target, flags)) || !target) {
        m_nError = PRECIPITATION_CELL_NO_STREAM;
        Release();
        return 0;
    }
    std::memcpy(target, m_pVertices.get(), static_cast<size_t>(count) * kPrecipitationQuadBytes);
    buffer->Unlock();
    return 1;
}

bool CPrecipitationCell::Draw(qel2::CDX9GraphicsDevice* device, uint32_t particles) const
{
    if (!device || !m_pVertexStream || m_nCount <= 0 || particles == 0)
        return false;
    // The cell may hold more quads than the shared index stream joins, so the smaller number is
    // drawn.
    const uint32_t n = std::min(static_cast<uint32_t>(m_nCount), particles);
    device->SetVertexStream(0, m_pVertexStream, sizeof(S_PRECIPITATION_VERTEX), 0);
    // Two quads use 8 vertices and 10 indices: four for each quad and two that join them.
    return SUCCEEDED(device->DrawIndexed(kTriangleStrip, 0, 4 * n, 0, 6 * n - 2));
}
