/*
 * Keeps a square grid of particle cells around the camera and the one index stream they share.
 * MakeCells creates both, but the cells stay empty until Update places them. Update advances the
 * time and, once the eye leaves the centre cell, either shifts the grid and refills only the cells
 * that fell out, or places every cell afresh. Each refill calls back into WriteParticle, where the
 * streak and flake fields choose their own particle values. DrawCells expects the index stream and
 * the programs to be set on the device already.
 */
#include "Client/Visual/Effects/PrecipitationField.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Render/GraphicsTask.h"

namespace {

constexpr int kIndexFormat16 = 1;
constexpr int kStaticBuffer = 0;

} // namespace

CPrecipitationField::CPrecipitationField(float cellSize, int32_t particleCount, float thirdParam)
    : m_fCellSize(cellSize), m_nParticleCount(particleCount), m_fThirdParam(thirdParam)
{
}

CPrecipitationField::~CPrecipitationField()
{
    DestroyCells();
}

float CPrecipitationField::Random()
{
    // The mask keeps 15 bits whatever the library's RAND_MAX is. Both ends can occur: 0 gives 0.0
    // and 32767 gives 1.0.
    return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
}

// Existing cells are kept with the particle count they were made with. A changed count reaches
// them only if DestroyCells runs first.
void CPrecipitationField::MakeCells()
{
    m_fTime = 0.0f;
    MakeIndexStream();
    // A count the indices cannot reach makes cells that stay empty.
    const int32_t count = m_nParticleCount > 0 && m_nParticleCount <= kMaxParticles ? m_nParticleCount : 0;
    for (CPrecipitationCell*& cell : m_apCells) {
        // A failed allocation leaves the slot null, and the loops over the grid skip it.
        if (!cell)
            cell = new (std::nothrow) CPrecipitationCell(this, count);
    }
}

void CPrecipitationField::DestroyCells()
{
    ReleaseIndexStream();
    for (CPrecipitationCell*& cell : m_apCells) {
        delete cell;
        cell = nullptr;
    }
}

void CPrecipitationField::MakeIndexStream()
{
    // Released first, so that an early return leaves no stream and a count of zero, with which no
    // cell draws.
    ReleaseIndexStream();
    const int32_t n = m_nParticleCount;
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (n <= 0 || n > kMaxParticles || !device)
        return;
    // One strip over every quad: 4k .. 4k+3, then 4k+3 and 4k+4 join the next quad through
    // degenerate triangles (the last quad has no joining pair).
    std::vector<uint16_t> indices;
    // Two quads give 0 1 2 3, 3 4, 4 5 6 7, which is 10 indices.
    indices.reserve(static_cast<size_t>(6 * n - 2));
    for (int32_t k = 0; k < n; ++k) {
        // The highest index is 4n - 1 and must fit 16 bits, so kMaxParticles may not exceed 16384.
        for (int32_t i = 0; i < 4; ++i)
            indices.push_back(static_cast<uint16_t>(4 * k + i));
        // The pair makes each quad start at position 6k, an even one, so all quads keep the same
        // winding in the strip.
        if (k + 1 < n) {
            indices.push_back(static_cast<uint16_t>(4 * k + 3));
            indices.push_back(static_cast<uint16_t>(4 * k + 4));
        }
    }
    m_pIndices = device->CreateIndexStream(indices.data(), static_cast<uint32_t>(indices.size() * sizeof(uint16_t)),
                                           kIndexFormat16, kStaticBuffer);
    m_nIndexedParticles = m_pIndices ? static_cast<uint32_t>(n) : 0;
}

void CPrecipitationField::ReleaseIndexStream()
{
    if (m_pIndices)
        m_pIndices->Release();
    m_pIndices = nullptr;
    m_nIndexedParticles = 0;
}

void CPrecipitationField::Update(float dt, const qel2::CCamera* camera)
{
    // The time runs on without a camera, so the fall continues while the grid stays put.
    m_fTime += dt;
    if (!camera)
        return;
    const float ex = camera->vEye.x, ez = camera->vEye.z;
    const CPrecipitationCell* centre = m_apCells[kCentreCell];
    // The usual case: nothing is regenerated while the eye stays in the centre cell. Newly made
    // cells have size 0 and contain no point, so the first update goes on to the full placement
    // below.
    if (centre && centre->Contains(ex, ez))
        return;
    for (int column = 0; column < kGridSize; ++column) {
        for (int row = 0; row < kGridSize; ++row) {
            const CPrecipitationCell* cell = m_apCells[column + kGridSize * row];
            if (cell && cell->Contains(ex, ez)) {
                Recentre(column, row);
                return;
            }
        }
    }
    // The eye left the whole grid: every cell is placed afresh around it. The eye then lies in
    // column 2, row 3, so the next update shifts the grid by one column once more.
    const float d = m_fCellSize;
    for (int column = 0; column < kGridSize; ++column) {
        for (int row = 0; row < kGridSize; ++row) {
            // With the eye at x = 0 and d = 1000, columns 2 and 3 start at -500 and 500. Rows run
            // towards smaller z, and row 3 spans 500 down to -500 around the eye.
            if (CPrecipitationCell* cell = m_apCells[column + kGridSize * row])
                cell->Fill(ez + 3.0f * d + 0.5f * d - row * d, ex - 3.0f * d + 0.5f * d + column * d, d);
        }
    }
}

// Makes the given cell the centre by moving pointers, so cells still within three columns and rows
// keep their particles. When the eye enters column 2, old columns 0 to 5 become 1 to 6, and the
// cells of old column 6 are refilled as column 0.
void CPrecipitationField::Recentre(int column, int row)
{
    CPrecipitationCell* old[kCellCount];
    std::copy(m_apCells, m_apCells + kCellCount, old);
    bool kept[kCellCount] = {};
    bool placed[kCellCount] = {};
    CPrecipitationCell* next[kCellCount] = {};

    const int firstColumn = std::max(0, column - 3), lastColumn = std::min(kGridSize - 1, column + 3);
    const int firstRow = std::max(0, row - 3), lastRow = std::min(kGridSize - 1, row + 3);
    for (int m = firstColumn; m <= lastColumn; ++m) {
        for (int n = firstRow; n <= lastRow; ++n) {
            const int slot = (m - column + 3) + kGridSize * (n - row + 3);
            next[slot] = old[m + kGridSize * n];
            // Marks the slot as settled even when the moved pointer is null, which next alone
            // could not tell from an empty slot.
            placed[slot] = true;
            kept[m + kGridSize * n] = true;
        }
    }

    // Not null: Update found the eye in this cell, and the window above always moves it to the
    // centre slot.
    const CPrecipitationCell* centre = next[kCentreCell];
    // Taken from the placed cell and not from m_fCellSize, which SetParameters may have changed
    // since; the refilled cells must line up with the kept ones.
    const float x = centre->GetXEdge(), z = centre->GetZEdge(), d = centre->GetSize();
    // The cells that left the window, in column order, fill the empty slots in column order.
    int scan = 0;
    // The scan position survives between calls, so each cell is handed out once. There are as many
    // leftover cells as empty slots. Scan position 1 means column 0, row 1.
    auto nextLeft = [&]() -> CPrecipitationCell* {
        for (; scan < kCellCount; ++scan) {
            const int index = (scan / kGridSize) + kGridSize * (scan % kGridSize);
            if (!kept[index]) {
                ++scan;
                return old[index];
            }
        }
        return nullptr;
    };
    for (int c = 0; c < kGridSize; ++c) {
        for (int n = 0; n < kGridSize; ++n) {
            const int slot = c + kGridSize * n;
            if (placed[slot])
                continue;
            CPrecipitationCell* cell = nextLeft();
            next[slot] = cell;
            // Placed relative to the centre: with x = 2000 and d = 1000, column 0 starts at -1000.
            if (cell)
                cell->Fill(z - (n - 3) * d, x + (c - 3) * d, d);
        }
    }
    std::copy(next, next + kCellCount, m_apCells);
}

int CPrecipitationField::DrawCells(qel2::CDX9GraphicsDevice* device) const
{
    int drawn = 0;
    for (const CPrecipitationCell* cell : m_apCells) {
        // A cell whose last fill failed has no stream and is left out until it is placed again.
        if (cell && cell->HasVertexStream() && cell->Draw(device, m_nIndexedParticles))
            ++drawn;
    }
    return drawn;
}

// ---------------------------------------------------------------------------------------------

CStreakField::CStreakField() : CPrecipitationField(1000.0f, 150, 0.31f) {}

void CStreakField::WriteParticle(S_PRECIPITATION_VERTEX quad[4]) const
{
    // Drawn once per particle, because corners with different speeds would pull the quad apart. A
    // random 0 gives the high speed and 1 the low one.
    const float speed = m_fSpeedHigh + Random() * (m_fSpeedLow - m_fSpeedHigh);
    for (int i = 0; i < 4; ++i) {
        quad[i].fSpeed = speed;
        quad[i].fWidth = m_fLengthParam;
        // Texture v is 0 at the lower corners and 1 at the upper ones.
        quad[i].fTexV = i < 2 ? 0.0f : 1.0f;
        quad[i].fSway = 0.0f;
    }
}

CFlakeField::CFlakeField() : CPrecipitationField(kFirstFlakeField.fCellSize, kFirstFlakeField.nParticleCount, 0.625f)
{
}

// The base class reads its own copies of cell size and count. Particles already generated keep
// their old values until their cell is next filled.
void CFlakeField::SetParameters(const S_FLAKE_FIELD_PARAMS& params)
{
    m_Params = params;
    m_fCellSize = params.fCellSize;
    m_nParticleCount = params.nParticleCount;
}

void CFlakeField::WriteParticle(S_PRECIPITATION_VERTEX quad[4]) const
{
    const S_FLAKE_FIELD_PARAMS& p = m_Params;
    // Each range runs from B at random 0 to A at random 1: B = 2, A = 6 and 0.25 give 3. As with
    // streaks, all four corners share the drawn values.
    const float speed = p.fSpeedB + Random() * (p.fSpeedA - p.fSpeedB);
    const float size = p.fSizeB + Random() * (p.fSizeA - p.fSizeB);
    const float spin = Random() * 6.18f;
    const float sway = p.fSwayB + Random() * (p.fSwayA - p.fSwayB);
    for (int i = 0; i < 4; ++i) {
        quad[i].fSpeed = speed;
        quad[i].fWidth = size;
        quad[i].fTexV = spin;
        quad[i].fSway = sway;
    }
}
