#pragma once
// The precipitation fields of the effect-command task: a 7 x 7 grid of square cells of falling
// particles kept around the camera. Particles are generated once per cell placement; all
// motion happens in the field's vertex program. When the camera leaves the centre cell the grid
// shifts: the cells still inside the 7 x 7 window keep their particles, the others move to the
// new edge and are refilled. Fast vertical streaks (rain) and slow swaying flakes (snow) differ
// only in the per-particle values and the constants their draw objects set.
#include <cstdint>

#include "Client/Visual/Effects/PrecipitationCell.h"

namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
class CDX9IndexStream;
} // namespace qel2

class CPrecipitationField {
public:
    static constexpr int kGridSize = 7;
    static constexpr int kCellCount = kGridSize * kGridSize;
    static constexpr int kCentreCell = 3 + kGridSize * 3;
    // The most particles a cell may hold: 16-bit indices must reach all four corners of each.
    static constexpr int32_t kMaxParticles = 16384;

    CPrecipitationField(float cellSize, int32_t particleCount, float thirdParam);
    virtual ~CPrecipitationField();
    CPrecipitationField(const CPrecipitationField&) = delete;
    CPrecipitationField& operator=(const CPrecipitationField&) = delete;

    // Time 0; (re)makes the field's index stream for its particle count and every missing cell
    // (placed at 0 with no size, so the first Update fills them all).
    void MakeCells();
    // Releases the index stream and every cell with its buffers.
    void DestroyCells();
    // Advances the time and keeps the grid around the camera's eye.
    void Update(float dt, const qel2::CCamera* camera);

    void SetIntensity(float intensity) { m_fIntensity = intensity; }
    float GetIntensity() const { return m_fIntensity; }
    float GetTime() const { return m_fTime; }
    float GetCellSize() const { return m_fCellSize; }
    int32_t GetParticleCount() const { return m_nParticleCount; }
    float GetThirdParam() const { return m_fThirdParam; }
    // The cell of slot column + 7 x row (null when it could not be made or before MakeCells).
    CPrecipitationCell* GetCell(int index) const
    {
        return index >= 0 && index < kCellCount ? m_apCells[index] : nullptr;
    }

    // The field's own strip indices and how many quads they join. Each field keeps its own, so a
    // field never draws more quads than its indices cover, whichever field was made last.
    qel2::CDX9IndexStream* GetIndexStream() const { return m_pIndices; }
    uint32_t GetIndexedParticles() const { return m_nIndexedParticles; }
    // Draws every cell that has a vertex stream; the caller has set the field's index stream,
    // declaration, programs and texture. The number of cells drawn.
    int DrawCells(qel2::CDX9GraphicsDevice* device) const;

    // Writes the class's own values of one particle (fall speed, width or size, texture v or
    // spin angle, sway) into its four vertices, which already hold the shared ones.
    virtual void WriteParticle(S_PRECIPITATION_VERTEX quad[4]) const = 0;

    // A fresh random value in 0..1 for each particle value.
    static float Random();

protected:
    float m_fCellSize;
    int32_t m_nParticleCount;
    float m_fTime = 0.0f;
    float m_fIntensity = 1.0f;
    float m_fThirdParam;

private:
    // The cell at (column, row) becomes the centre; cells that leave the window are refilled at
    // the new edge.
    void Recentre(int column, int row);
    void MakeIndexStream();
    void ReleaseIndexStream();

    CPrecipitationCell* m_apCells[kCellCount] = {};
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    uint32_t m_nIndexedParticles = 0;
};

// Rain: fast vertical streaks drawn additively.
class CStreakField : public CPrecipitationField {
public:
    CStreakField();
    ~CStreakField() override = default;
    void WriteParticle(S_PRECIPITATION_VERTEX quad[4]) const override;

    float GetStreakParam() const { return m_fStreakParam; }
    float GetLengthParam() const { return m_fLengthParam; }
    float GetSpeedLow() const { return m_fSpeedLow; }
    float GetSpeedHigh() const { return m_fSpeedHigh; }

private:
    float m_fStreakParam = 120.0f;
    float m_fLengthParam = 0.01f;
    float m_fSpeedLow = 4000.0f;
    float m_fSpeedHigh = 4200.0f;
};

// The values a flake field generates its particles from. Each range runs from its B value
// (r = 0) to its A value (r = 1).
struct S_FLAKE_FIELD_PARAMS {
    float fCellSize;
    float fFlakeParam;
    int32_t nParticleCount;
    float fSpeedA, fSpeedB;
    float fSizeA, fSizeB;
    float fSwayA, fSwayB;
    float afColour[4];
};

// The first flake field's values (the class defaults) and the second one's.
constexpr S_FLAKE_FIELD_PARAMS kFirstFlakeField = {1000.0f, 4.5f,  150,  150.0f, 220.0f, 6.0f, 0.8f,
                                                   50.0f,   10.0f, {1.0f, 1.0f, 1.0f, 1.0f}};
constexpr S_FLAKE_FIELD_PARAMS kSecondFlakeField = {500.0f, 1.1f,  150,  30.0f, 10.0f, 1.0f, 0.5f,
                                                    50.0f,  10.0f, {0.6f, 0.6f, 0.6f, 1.0f}};

// Snow: slow flakes with a size, a sway and a spin.
class CFlakeField : public CPrecipitationField {
public:
    CFlakeField();
    ~CFlakeField() override = default;
    // Takes effect for cells made afterwards; set before MakeCells.
    void SetParameters(const S_FLAKE_FIELD_PARAMS& params);
    const S_FLAKE_FIELD_PARAMS& GetParameters() const { return m_Params; }
    void WriteParticle(S_PRECIPITATION_VERTEX quad[4]) const override;

    float GetFlakeParam() const { return m_Params.fFlakeParam; }
    const float* GetColour() const { return m_Params.afColour; }

private:
    S_FLAKE_FIELD_PARAMS m_Params = kFirstFlakeField;
};
